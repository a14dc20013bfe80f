// The Windows x64 entry of generated interfaces and the re-invocation of a
// frame, as the framework defines them. A stub jumps to kv_entree_windows_x64
// with the concentrator in R10, the method index in the low half of R11 and
// the floating-point register mask in the high half.
//
// The frame lies just below the return address (result slot at entry RSP -
// 16, saved RBP at - 8, return address, then the caller's home area), and the
// four register arguments are spilled into the home area: all arguments are
// then contiguous from frame offset 24.
//
// TraiterAppel is reached through kv_appel_windows_x64, compiled code of
// this machine's convention. Under System V it may change RSI, RDI and XMM6
// to XMM15, which the Windows convention keeps, so the entry saves and
// restores them, and its unwind information says where they are (in the
// Windows build the callee keeps them itself; the saves cost little).

#include "invocation/AssembleurX64.inc"

  .text

// Spills argument N into its home-area word (frame offset 24 + 8N, entry
// RSP + 8 + 8N): from XMM N when bit N of the mask in AL is set, else from
// its integer register REG.
.macro RANGER_ARGUMENT n, reg
  testb $(1 << \n), %al
  jz 1f
  movq %xmm\n, 240+8*\n(%rbp)
  jmp 2f
1:
  movq %\reg, 240+8*\n(%rbp)
2:
.endm

KV_DEBUT_FONCTION kv_entree_windows_x64
  KV_EMPILER rbp
  KV_RESERVER 224
  movq %rsp, %rbp
  // result slot: the caller's RAX until TraiterAppel says otherwise
  movq %rax, 216(%rsp)
  KV_SAUVER rdi, 208
  KV_SAUVER rsi, 200
  KV_SAUVER_XMM xmm6, 32
  KV_SAUVER_XMM xmm7, 48
  KV_SAUVER_XMM xmm8, 64
  KV_SAUVER_XMM xmm9, 80
  KV_SAUVER_XMM xmm10, 96
  KV_SAUVER_XMM xmm11, 112
  KV_SAUVER_XMM xmm12, 128
  KV_SAUVER_XMM xmm13, 144
  KV_SAUVER_XMM xmm14, 160
  KV_SAUVER_XMM xmm15, 176
  KV_FIN_PROLOGUE
  // the home area, by the mask
  movq %r11, %rax
  shrq $32, %rax
  RANGER_ARGUMENT 0, rcx
  RANGER_ARGUMENT 1, rdx
  RANGER_ARGUMENT 2, r8
  RANGER_ARGUMENT 3, r9
  // RSP to RSP + 31 stay free: the home area of a Windows x64 callee
  movq %r10, KV_HOTE_ARG0
  movl %r11d, KV_HOTE_ARG1D
  leaq 216(%rbp), KV_HOTE_ARG2
  KV_HOTE_APPEL(kv_appel_windows_x64)
  movaps 32(%rbp), %xmm6
  movaps 48(%rbp), %xmm7
  movaps 64(%rbp), %xmm8
  movaps 80(%rbp), %xmm9
  movaps 96(%rbp), %xmm10
  movaps 112(%rbp), %xmm11
  movaps 128(%rbp), %xmm12
  movaps 144(%rbp), %xmm13
  movaps 160(%rbp), %xmm14
  movaps 176(%rbp), %xmm15
  movq 200(%rbp), %rsi
  movq 208(%rbp), %rdi
  movq 216(%rbp), %rax
  KV_LIBERER 224
  KV_DEPILER rbp
  ret
KV_FIN_FONCTION kv_entree_windows_x64

// kv_invoquer_windows_x64(appel): from the record at appel (PlanAppel.h:
// fonction, arguments, taille, premier, second), copies taille bytes (a
// multiple of 16, at least 32) of arguments to the stack, puts second, when
// not null, in argument 1, loads the four register arguments both in their
// integer register and in XMM0 to XMM3 (the callee reads the one its
// signature names), puts premier (the target, or a hidden result address
// that the compiler passes before it) in RCX and calls
// the function, a Windows x64 one: it keeps RBX, RBP, RSI, RDI, R12 to R15
// and XMM6 to XMM15, which this routine does not touch either, so it keeps
// them for a caller of either convention.
KV_DEBUT_FONCTION kv_invoquer_windows_x64
  KV_CADRE_RBP
  KV_FIN_PROLOGUE
  movq KV_HOTE_ARG0, %r9
  movq 0(%r9), %r11
  movq 8(%r9), %r8
  movq 16(%r9), %rdx
  movq 24(%r9), %r10
  movq 32(%r9), %r9
  subq %rdx, %rsp
  xorl %eax, %eax
1:
  cmpq %rdx, %rax
  jae 2f
  movq (%r8,%rax), %rcx
  movq %rcx, (%rsp,%rax)
  addq $8, %rax
  jmp 1b
2:
  testq %r9, %r9
  jz 3f
  movq %r9, 8(%rsp)
3:
  movq 8(%rsp), %rdx
  movq 16(%rsp), %r8
  movq 24(%rsp), %r9
  movq 0(%rsp), %xmm0
  movq 8(%rsp), %xmm1
  movq 16(%rsp), %xmm2
  movq 24(%rsp), %xmm3
  movq %r10, %rcx
  call *%r11
  KV_RETOUR_CADRE_RBP
KV_FIN_FONCTION kv_invoquer_windows_x64

KV_FIN_SOURCE
