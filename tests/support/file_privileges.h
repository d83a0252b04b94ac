// Root passes every permission check on files through two capabilities:
// overriding the permission bits (CAP_DAC_OVERRIDE) and reading and
// searching any directory (CAP_DAC_READ_SEARCH). Tests of files that cannot
// be read or written take them away, so that they run as root too.
#pragma once

#include <linux/capability.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdint>

namespace test_support {

constexpr uint32_t kFilePrivileges =
    (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH);

inline bool GetCapabilities(__user_cap_data_struct (&data)[2]) {
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  return syscall(SYS_capget, &header, data) == 0;
}

inline bool SetCapabilities(__user_cap_data_struct (&data)[2]) {
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  return syscall(SYS_capset, &header, data) == 0;
}

// While it lives, this thread (and a child it forks) obeys the permission
// bits: the two capabilities leave the effective set and come back from the
// permitted set at the end.
class WithoutFilePrivileges {
 public:
  WithoutFilePrivileges() {
    if (!GetCapabilities(saved_)) return;
    __user_cap_data_struct lowered[2] = {saved_[0], saved_[1]};
    lowered[0].effective &= ~kFilePrivileges;
    changed_ = SetCapabilities(lowered);
  }
  ~WithoutFilePrivileges() {
    if (changed_) SetCapabilities(saved_);
  }
  WithoutFilePrivileges(const WithoutFilePrivileges&) = delete;
  WithoutFilePrivileges& operator=(const WithoutFilePrivileges&) = delete;

 private:
  __user_cap_data_struct saved_[2]{};
  bool changed_ = false;
};

// For a child between fork and exec: a program run as root gets every
// capability in the bounding set back at exec, so the two leave that set.
// Without CAP_SETPCAP (any other user) this fails, and nothing is needed.
inline void DropFilePrivilegesForExec() {
  prctl(PR_CAPBSET_DROP, CAP_DAC_OVERRIDE, 0, 0, 0);
  prctl(PR_CAPBSET_DROP, CAP_DAC_READ_SEARCH, 0, 0, 0);
}

}  // namespace test_support
