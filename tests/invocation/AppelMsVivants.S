// kv_test_appel_ms_vivants(fonction, this, apres), called as this machine's
// compiled code: sets RSI, RDI and XMM6 to XMM15 to known values, calls the
// function as a Windows x64 one with this in RCX, and stores what those
// registers hold afterwards at apres (RSI, RDI, then the low halves of XMM6
// to XMM15): the values a caller of that convention keeps live across a call.
// Its own caller's values of those registers are saved and given back, since
// a Windows x64 caller counts on them too.

#include "invocation/AssembleurX64.inc"

  .text

KV_DEBUT_FONCTION kv_test_appel_ms_vivants
  KV_EMPILER rsi
  KV_EMPILER rdi
  KV_RESERVER 216
  KV_SAUVER_XMM xmm6, 48
  KV_SAUVER_XMM xmm7, 64
  KV_SAUVER_XMM xmm8, 80
  KV_SAUVER_XMM xmm9, 96
  KV_SAUVER_XMM xmm10, 112
  KV_SAUVER_XMM xmm11, 128
  KV_SAUVER_XMM xmm12, 144
  KV_SAUVER_XMM xmm13, 160
  KV_SAUVER_XMM xmm14, 176
  KV_SAUVER_XMM xmm15, 192
  KV_FIN_PROLOGUE
  // RSP to RSP + 31: the callee's home area
  movq KV_HOTE_ARG2, 32(%rsp)
  movq KV_HOTE_ARG0, %rax
  movq KV_HOTE_ARG1, %rcx
  movabsq $0x5151515151515151, %rsi
  movabsq $0xD1D1D1D1D1D1D1D1, %rdi
  movabsq $0x0606060606060606, %rdx
  movq %rdx, %xmm6
  movabsq $0x0707070707070707, %rdx
  movq %rdx, %xmm7
  movabsq $0x0808080808080808, %rdx
  movq %rdx, %xmm8
  movabsq $0x0909090909090909, %rdx
  movq %rdx, %xmm9
  movabsq $0x1010101010101010, %rdx
  movq %rdx, %xmm10
  movabsq $0x1111111111111111, %rdx
  movq %rdx, %xmm11
  movabsq $0x1212121212121212, %rdx
  movq %rdx, %xmm12
  movabsq $0x1313131313131313, %rdx
  movq %rdx, %xmm13
  movabsq $0x1414141414141414, %rdx
  movq %rdx, %xmm14
  movabsq $0x1515151515151515, %rdx
  movq %rdx, %xmm15
  call *%rax
  movq 32(%rsp), %rdx
  movq %rsi, 0(%rdx)
  movq %rdi, 8(%rdx)
  movq %xmm6, 16(%rdx)
  movq %xmm7, 24(%rdx)
  movq %xmm8, 32(%rdx)
  movq %xmm9, 40(%rdx)
  movq %xmm10, 48(%rdx)
  movq %xmm11, 56(%rdx)
  movq %xmm12, 64(%rdx)
  movq %xmm13, 72(%rdx)
  movq %xmm14, 80(%rdx)
  movq %xmm15, 88(%rdx)
  movaps 48(%rsp), %xmm6
  movaps 64(%rsp), %xmm7
  movaps 80(%rsp), %xmm8
  movaps 96(%rsp), %xmm9
  movaps 112(%rsp), %xmm10
  movaps 128(%rsp), %xmm11
  movaps 144(%rsp), %xmm12
  movaps 160(%rsp), %xmm13
  movaps 176(%rsp), %xmm14
  movaps 192(%rsp), %xmm15
  KV_LIBERER 216
  KV_DEPILER rdi
  KV_DEPILER rsi
  ret
KV_FIN_FONCTION kv_test_appel_ms_vivants

KV_FIN_SOURCE
