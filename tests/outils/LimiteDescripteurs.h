#pragma once

// Makes every new file descriptor of the process fail with EMFILE while it
// lives: the soft limit is lowered to the lowest free descriptor, below which
// all are in use. The other threads of the test must not open anything.

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace kv::tests {

class TLimiteDescripteurs {
 public:
  TLimiteDescripteurs() {
    getrlimit(RLIMIT_NOFILE, &FAvant);
    const int libre = fcntl(0, F_DUPFD, 0);
    close(libre);
    rlimit limite = FAvant;
    limite.rlim_cur = static_cast<rlim_t>(libre);
    setrlimit(RLIMIT_NOFILE, &limite);
  }
  ~TLimiteDescripteurs() { setrlimit(RLIMIT_NOFILE, &FAvant); }
  TLimiteDescripteurs(const TLimiteDescripteurs&) = delete;
  TLimiteDescripteurs& operator=(const TLimiteDescripteurs&) = delete;

 private:
  rlimit FAvant{};
};

}  // namespace kv::tests
