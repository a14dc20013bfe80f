#pragma once

// Makes the system refuse every new event (eventfd) of the calling process
// with EMFILE, as when no descriptor is left, for good: for a child process.
// A seccomp filter rather than a lowered descriptor limit, since the
// sanitizers need descriptors of their own (a pipe to check that memory is
// readable) and would report false errors without them.

#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>

#include <cerrno>
#include <cstddef>
#include <iterator>
#include <stdexcept>

namespace kv::tests {

inline void RefuserEvenementsSysteme() {
  sock_filter filtre[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, AUDIT_ARCH_X86_64, 0, 3),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_eventfd2, 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (EMFILE & SECCOMP_RET_DATA)),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  sock_fprog programme{static_cast<unsigned short>(std::size(filtre)), filtre};
  if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 ||
      prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &programme) != 0) {
    throw std::runtime_error("filtre seccomp refusé");
  }
}

}  // namespace kv::tests
