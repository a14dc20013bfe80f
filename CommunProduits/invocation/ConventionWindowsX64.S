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
// this machine's convention, which may change RSI, RDI and XMM6 to XMM15: the
// Windows convention keeps them, so the entry saves and restores them, and
// its unwind information says where they are.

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
  pushq %rbp
  .cfi_def_cfa_offset 16
  .cfi_offset %rbp, -16
  subq $224, %rsp
  .cfi_def_cfa_offset 240
  movq %rsp, %rbp
  // result slot: the caller's RAX until TraiterAppel says otherwise
  movq %rax, 216(%rbp)
  movq %rdi, 208(%rbp)
  .cfi_offset %rdi, -32
  movq %rsi, 200(%rbp)
  .cfi_offset %rsi, -40
  movaps %xmm6, 32(%rbp)
  .cfi_offset %xmm6, -208
  movaps %xmm7, 48(%rbp)
  .cfi_offset %xmm7, -192
  movaps %xmm8, 64(%rbp)
  .cfi_offset %xmm8, -176
  movaps %xmm9, 80(%rbp)
  .cfi_offset %xmm9, -160
  movaps %xmm10, 96(%rbp)
  .cfi_offset %xmm10, -144
  movaps %xmm11, 112(%rbp)
  .cfi_offset %xmm11, -128
  movaps %xmm12, 128(%rbp)
  .cfi_offset %xmm12, -112
  movaps %xmm13, 144(%rbp)
  .cfi_offset %xmm13, -96
  movaps %xmm14, 160(%rbp)
  .cfi_offset %xmm14, -80
  movaps %xmm15, 176(%rbp)
  .cfi_offset %xmm15, -64
  // the home area, by the mask
  movq %r11, %rax
  shrq $32, %rax
  RANGER_ARGUMENT 0, rcx
  RANGER_ARGUMENT 1, rdx
  RANGER_ARGUMENT 2, r8
  RANGER_ARGUMENT 3, r9
  movq %r10, %rdi
  movl %r11d, %esi
  leaq 216(%rbp), %rdx
  call kv_appel_windows_x64@PLT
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
  addq $224, %rsp
  .cfi_def_cfa_offset 16
  popq %rbp
  .cfi_def_cfa_offset 8
  ret
KV_FIN_FONCTION kv_entree_windows_x64

// kv_invoquer_windows_x64(fonction RDI, arguments RSI, taille RDX, cible RCX,
// resultat R8): copies taille bytes (a multiple of 16, at least 32) of
// arguments to the stack, puts resultat, when not null, in argument 1 (the
// hidden result address), loads the four register arguments both in their integer register and
// in XMM0 to XMM3 (the callee reads the one its signature names), puts the
// target in RCX and calls the function, a Windows x64 one: it keeps RBX, RBP,
// RSI, RDI and R12 to R15 as this convention wants.
KV_DEBUT_FONCTION kv_invoquer_windows_x64
  KV_CADRE_RBP
  movq %rdi, %r11
  movq %rcx, %r10
  subq %rdx, %rsp
  xorl %eax, %eax
1:
  cmpq %rdx, %rax
  jae 2f
  movq (%rsi,%rax), %rcx
  movq %rcx, (%rsp,%rax)
  addq $8, %rax
  jmp 1b
2:
  testq %r8, %r8
  jz 3f
  movq %r8, 8(%rsp)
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

  .section .note.GNU-stack,"",@progbits
