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

  .text

  .globl kv_entree_windows_x64
  .type kv_entree_windows_x64, @function
  .p2align 4
kv_entree_windows_x64:
  .cfi_startproc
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
  // home area (frame offset 24 on, entry RSP + 8): argument k from XMM k
  // when bit k of the mask is set, else from its integer register
  movq %r11, %rax
  shrq $32, %rax
  testb $1, %al
  jz 1f
  movq %xmm0, 240(%rbp)
  jmp 2f
1:
  movq %rcx, 240(%rbp)
2:
  testb $2, %al
  jz 1f
  movq %xmm1, 248(%rbp)
  jmp 2f
1:
  movq %rdx, 248(%rbp)
2:
  testb $4, %al
  jz 1f
  movq %xmm2, 256(%rbp)
  jmp 2f
1:
  movq %r8, 256(%rbp)
2:
  testb $8, %al
  jz 1f
  movq %xmm3, 264(%rbp)
  jmp 2f
1:
  movq %r9, 264(%rbp)
2:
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
  .cfi_endproc
  .size kv_entree_windows_x64, .-kv_entree_windows_x64

// kv_invoquer_windows_x64(fonction RDI, arguments RSI, taille RDX, cible RCX,
// resultat R8): copies taille bytes (a multiple of 16, at least 32) of
// arguments to the stack, puts resultat, when not null, in argument 1 (the
// hidden result address), loads the four register arguments both in their integer register and
// in XMM0 to XMM3 (the callee reads the one its signature names), puts the
// target in RCX and calls the function, a Windows x64 one: it keeps RBX, RBP,
// RSI, RDI and R12 to R15 as this convention wants.
  .globl kv_invoquer_windows_x64
  .type kv_invoquer_windows_x64, @function
  .p2align 4
kv_invoquer_windows_x64:
  .cfi_startproc
  pushq %rbp
  .cfi_def_cfa_offset 16
  .cfi_offset %rbp, -16
  movq %rsp, %rbp
  .cfi_def_cfa_register %rbp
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
  leave
  .cfi_def_cfa %rsp, 8
  ret
  .cfi_endproc
  .size kv_invoquer_windows_x64, .-kv_invoquer_windows_x64

  .section .note.GNU-stack,"",@progbits
