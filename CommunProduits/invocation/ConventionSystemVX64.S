// The System V x86-64 entry of generated interfaces and the re-invocation of
// a frame. A stub jumps to kv_entree_systemv_x64 with the concentrator in R10
// and the method index in the low half of R11, the caller's arguments still
// in their registers and on its stack. Built only where the compiler follows
// System V (ELF objects); see ConcentrateurDInterface.h.

#include "invocation/AssembleurX64.inc"

  .text

// Writes the frame's first words below its saved RBP (the caller's RAX as
// the result slot, RBP, the return address), with room for 32 positions.
//
// Short way, when R11's high half is not 0: the call lies in RDI and in some
// of RSI, XMM0, RDX, XMM1, RCX, XMM2, R8, XMM3, and each 4 bits of that half,
// from bit 0 in this order, give the position the register carries (15:
// none, its word goes past the positions). Each register is stored straight
// into its position and TraiterAppel is called from here: no word is stored
// to be read back, one call less. A call with one integer and one
// floating-point argument at most, the most common, stops after two.
//
// Otherwise saves RDI, RSI, RDX, RCX, R8, R9 and the low halves of XMM0 to
// XMM7 right below the saved RBP, so that they, RBP, the return address and
// the caller's stack arguments are one run of words, and hands that run and
// the frame to kv_appel_systemv_x64. RAX is the result slot either way.
#define CADRE 0
#define POSITIONS 24
#define MOTS 288
// Stores REG at the position in the low 4 bits of EAX, then moves to the
// next 4 bits; TMP is a register already stored.
.macro POSER reg, tmp
  movl %eax, %e\tmp
  andl $15, %e\tmp
  movq %\reg, CADRE+POSITIONS(%rsp,%r\tmp,8)
  shrl $4, %eax
.endm
KV_DEBUT_FONCTION kv_entree_systemv_x64
  KV_CADRE_RBP
  KV_FIN_PROLOGUE
  subq $400, %rsp
  movq %rax, CADRE+0(%rsp)
  movq 0(%rbp), %rax
  movq %rax, CADRE+8(%rsp)
  movq 8(%rbp), %rax
  movq %rax, CADRE+16(%rsp)
  movq %r11, %rax
  shrq $32, %rax
  jz .Lpar_c
  movq %rdi, CADRE+POSITIONS(%rsp)
  POSER rsi, di
  POSER xmm0, si
  cmpl $0xFFFFFF, %eax
  jne .Lplus
.Lappel:
  movq %r10, %rdi
  movl %r11d, %esi
  leaq CADRE(%rsp), %rdx
  movq (%r10), %rax
  addq kv_decalage_traiter_appel(%rip), %rax
  call *(%rax)
  .cfi_remember_state
  movq CADRE+0(%rsp), %rax
  KV_RETOUR_CADRE_RBP
  .cfi_restore_state
.Lplus:
  POSER rdx, si
  POSER xmm1, si
  POSER rcx, si
  POSER xmm2, si
  POSER r8, si
  POSER xmm3, si
  jmp .Lappel
.Lpar_c:
  movq %rdi, MOTS+0(%rsp)
  movq %rsi, MOTS+8(%rsp)
  movq %rdx, MOTS+16(%rsp)
  movq %rcx, MOTS+24(%rsp)
  movq %r8, MOTS+32(%rsp)
  movq %r9, MOTS+40(%rsp)
  movq %xmm0, MOTS+48(%rsp)
  movq %xmm1, MOTS+56(%rsp)
  movq %xmm2, MOTS+64(%rsp)
  movq %xmm3, MOTS+72(%rsp)
  movq %xmm4, MOTS+80(%rsp)
  movq %xmm5, MOTS+88(%rsp)
  movq %xmm6, MOTS+96(%rsp)
  movq %xmm7, MOTS+104(%rsp)
  movq %r10, %rdi
  movl %r11d, %esi
  leaq MOTS(%rsp), %rdx
  leaq CADRE(%rsp), %rcx
  call kv_appel_systemv_x64@PLT
  movq CADRE+0(%rsp), %rax
  KV_RETOUR_CADRE_RBP
KV_FIN_FONCTION kv_entree_systemv_x64
#undef CADRE
#undef POSITIONS
#undef MOTS

// Loads the argument registers from the words at R10, laid out as the entry
// saves them.
.macro CHARGER_REGISTRES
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
.endm

// kv_invoquer_systemv_x64(fonction RDI, registres RSI, pile RDX, mots RCX):
// copies the stack words, loads the registers as the entry saved them and
// calls the function.
KV_DEBUT_FONCTION kv_invoquer_systemv_x64
  KV_CADRE_RBP
  KV_FIN_PROLOGUE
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
  CHARGER_REGISTRES
  call *%r11
  KV_RETOUR_CADRE_RBP
KV_FIN_FONCTION kv_invoquer_systemv_x64

// The same for a call without stack words, as a tail jump: the function
// returns straight to our caller, and no frame of ours is ever on the stack.
// (fonction RDI, registres RSI), registers laid out as the entry saves them.
// A multicast calls it once per subscriber, so it loads only what the method
// uses: the registers lie in the words in the order RDI, RSI, RDX, RCX, R8,
// R9, XMM0 to XMM7, and the loads run from the highest word down. Entry e of
// kv_chargeurs_registres_systemv_x64 loads words e + 1 down to 0 (e from 0,
// RDI and RSI, to 12, every register); registers it leaves out hold junk the
// method does not read.
KV_DEBUT_FONCTION kv_invoquer_registres_systemv_x64
.Lcharger13:
  movq 104(%rsi), %xmm7
.Lcharger12:
  movq 96(%rsi), %xmm6
.Lcharger11:
  movq 88(%rsi), %xmm5
.Lcharger10:
  movq 80(%rsi), %xmm4
.Lcharger9:
  movq 72(%rsi), %xmm3
.Lcharger8:
  movq 64(%rsi), %xmm2
.Lcharger7:
  movq 56(%rsi), %xmm1
.Lcharger6:
  movq 48(%rsi), %xmm0
.Lcharger5:
  movq 40(%rsi), %r9
.Lcharger4:
  movq 32(%rsi), %r8
.Lcharger3:
  movq 24(%rsi), %rcx
.Lcharger2:
  movq 16(%rsi), %rdx
.Lcharger1:
  movq %rdi, %r11
  movq 0(%rsi), %rdi
  movq 8(%rsi), %rsi
  jmp *%r11
KV_FIN_FONCTION kv_invoquer_registres_systemv_x64

  .section .data.rel.ro,"aw"
  .p2align 3
  .globl kv_chargeurs_registres_systemv_x64
  .type kv_chargeurs_registres_systemv_x64, @object
kv_chargeurs_registres_systemv_x64:
.irp mot, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13
  .quad .Lcharger\mot
.endr
  .size kv_chargeurs_registres_systemv_x64, .-kv_chargeurs_registres_systemv_x64
  .text

KV_FIN_SOURCE
