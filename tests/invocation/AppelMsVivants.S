// kv_test_appel_ms_vivants(fonction RDI, this RSI, apres RDX): sets RSI, RDI
// and XMM6 to XMM15 to known values, calls the function as a Windows x64 one
// with this in RCX, and stores what those registers hold afterwards at apres
// (RSI, RDI, then the low halves of XMM6 to XMM15): the values a caller of
// that convention keeps live across a call.

#include "invocation/AssembleurX64.inc"

  .text

KV_DEBUT_FONCTION kv_test_appel_ms_vivants
  KV_CADRE_RBP
  subq $48, %rsp
  movq %rdx, 32(%rsp)
  movq %rdi, %rax
  movq %rsi, %rcx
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
  KV_RETOUR_CADRE_RBP
KV_FIN_FONCTION kv_test_appel_ms_vivants

  .section .note.GNU-stack,"",@progbits
