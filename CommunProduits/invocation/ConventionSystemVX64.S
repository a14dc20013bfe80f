// The System V x86-64 entry of generated interfaces and the re-invocation of
// a frame. A stub jumps to kv_entree_systemv_x64 with the concentrator in R10
// and the method index in the low half of R11, the caller's arguments still
// in their registers and on its stack.

  .text

// Saves RDI, RSI, RDX, RCX, R8, R9 and the low halves of XMM0 to XMM7 right
// below the saved RBP, so that they, RBP, the return address and the
// caller's stack arguments are one run of words, and hands that run and the
// caller's RAX to kv_appel_systemv_x64, whose answer is returned in RAX.
  .globl kv_entree_systemv_x64
  .type kv_entree_systemv_x64, @function
  .p2align 4
kv_entree_systemv_x64:
  .cfi_startproc
  pushq %rbp
  .cfi_def_cfa_offset 16
  .cfi_offset %rbp, -16
  movq %rsp, %rbp
  .cfi_def_cfa_register %rbp
  subq $112, %rsp
  movq %rdi, 0(%rsp)
  movq %rsi, 8(%rsp)
  movq %rdx, 16(%rsp)
  movq %rcx, 24(%rsp)
  movq %r8, 32(%rsp)
  movq %r9, 40(%rsp)
  movq %xmm0, 48(%rsp)
  movq %xmm1, 56(%rsp)
  movq %xmm2, 64(%rsp)
  movq %xmm3, 72(%rsp)
  movq %xmm4, 80(%rsp)
  movq %xmm5, 88(%rsp)
  movq %xmm6, 96(%rsp)
  movq %xmm7, 104(%rsp)
  movq %r10, %rdi
  movl %r11d, %esi
  movq %rsp, %rdx
  movq %rax, %rcx
  call kv_appel_systemv_x64@PLT
  leave
  .cfi_def_cfa %rsp, 8
  ret
  .cfi_endproc
  .size kv_entree_systemv_x64, .-kv_entree_systemv_x64

// kv_invoquer_systemv_x64(fonction RDI, registres RSI, pile RDX, mots RCX):
// copies the stack words, loads the registers as the entry saved them and
// calls the function.
  .globl kv_invoquer_systemv_x64
  .type kv_invoquer_systemv_x64, @function
  .p2align 4
kv_invoquer_systemv_x64:
  .cfi_startproc
  pushq %rbp
  .cfi_def_cfa_offset 16
  .cfi_offset %rbp, -16
  movq %rsp, %rbp
  .cfi_def_cfa_register %rbp
  movq %rdi, %r11
  movq %rsi, %r10
  leaq 15(,%rcx,8), %rax
  andq $-16, %rax
  subq %rax, %rsp
  xorl %eax, %eax
1:
  cmpq %rcx, %rax
  jae 2f
  movq (%rdx,%rax,8), %rdi
  movq %rdi, (%rsp,%rax,8)
  incq %rax
  jmp 1b
2:
  movq 48(%r10), %xmm0
  movq 56(%r10), %xmm1
  movq 64(%r10), %xmm2
  movq 72(%r10), %xmm3
  movq 80(%r10), %xmm4
  movq 88(%r10), %xmm5
  movq 96(%r10), %xmm6
  movq 104(%r10), %xmm7
  movq 0(%r10), %rdi
  movq 8(%r10), %rsi
  movq 16(%r10), %rdx
  movq 24(%r10), %rcx
  movq 32(%r10), %r8
  movq 40(%r10), %r9
  call *%r11
  leave
  .cfi_def_cfa %rsp, 8
  ret
  .cfi_endproc
  .size kv_invoquer_systemv_x64, .-kv_invoquer_systemv_x64

// kv_invoquer_registres_systemv_x64(fonction RDI, registres RSI): the same
// for a call without stack words, as a tail jump: the function returns
// straight to our caller, and no frame of ours is ever on the stack.
  .globl kv_invoquer_registres_systemv_x64
  .type kv_invoquer_registres_systemv_x64, @function
  .p2align 4
kv_invoquer_registres_systemv_x64:
  .cfi_startproc
  movq %rdi, %r11
  movq %rsi, %r10
  movq 48(%r10), %xmm0
  movq 56(%r10), %xmm1
  movq 64(%r10), %xmm2
  movq 72(%r10), %xmm3
  movq 80(%r10), %xmm4
  movq 88(%r10), %xmm5
  movq 96(%r10), %xmm6
  movq 104(%r10), %xmm7
  movq 0(%r10), %rdi
  movq 8(%r10), %rsi
  movq 16(%r10), %rdx
  movq 24(%r10), %rcx
  movq 32(%r10), %r8
  movq 40(%r10), %r9
  jmp *%r11
  .cfi_endproc
  .size kv_invoquer_registres_systemv_x64, .-kv_invoquer_registres_systemv_x64

// Where a released stub jumps, with the caller's return address on top of
// the stack: raises the exception of a call through freed code, which the
// unwinder carries back to the call. RSI and RDI are kept for callers of the
// Windows convention, which count on them.
  .globl kv_trappe_code_libere
  .type kv_trappe_code_libere, @function
  .p2align 4
kv_trappe_code_libere:
  .cfi_startproc
  pushq %rsi
  .cfi_def_cfa_offset 16
  .cfi_offset %rsi, -16
  pushq %rdi
  .cfi_def_cfa_offset 24
  .cfi_offset %rdi, -24
  subq $8, %rsp
  .cfi_def_cfa_offset 32
  call kv_lever_code_libere@PLT
  ud2
  .cfi_endproc
  .size kv_trappe_code_libere, .-kv_trappe_code_libere

  .section .note.GNU-stack,"",@progbits
