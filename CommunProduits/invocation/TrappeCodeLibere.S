// Where a released stub jumps, whatever the convention of its caller, with
// the caller's return address on top of the stack: raises the exception of a
// call through freed code, which the unwinder carries back to the call. RSI
// and RDI are kept for callers of the Windows convention, which count on
// them, when the raising code follows System V; the 32 bytes at RSP are the
// home area that a Windows x64 callee may use.

#include "invocation/AssembleurX64.inc"

  .text

KV_DEBUT_FONCTION kv_trappe_code_libere
  KV_EMPILER rsi
  KV_EMPILER rdi
  KV_RESERVER 40
  KV_FIN_PROLOGUE
  KV_HOTE_APPEL(kv_lever_code_libere)
  ud2
KV_FIN_FONCTION kv_trappe_code_libere

KV_FIN_SOURCE
