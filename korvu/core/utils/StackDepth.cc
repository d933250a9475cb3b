#include "korvu/core/utils/StackDepth.h"

#include <pthread.h>

#include <cstddef>
#include <cstdint>

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/utils/ErrorMgr.h"

namespace {

// The lowest address a walk may reach before it is stopped; stacks grow
// downwards on every platform we build for. Learnt once per thread.
struct StackFloor {
  bool known = false;
  uintptr_t floor = 0;
};

thread_local StackFloor stack_floor;

uintptr_t learn_floor() {
  uintptr_t floor = 0;
  pthread_attr_t attr;
  if (pthread_getattr_np(pthread_self(), &attr) == 0) {
    void* low = nullptr;
    size_t size = 0;
    if (pthread_attr_getstack(&attr, &low, &size) == 0 && low != nullptr) {
      floor = reinterpret_cast<uintptr_t>(low) + size / 4;
#if defined(__SANITIZE_ADDRESS__)
      // The address sanitizer cannot clear its marks from more than 64 MiB
      // of stack unwound at once (it then reports errors that are not
      // there): in its builds a walk stops before that depth.
      constexpr size_t kSanitizerUnwind = size_t{56} << 20;
      const uintptr_t top = reinterpret_cast<uintptr_t>(low) + size;
      if (size > kSanitizerUnwind && top - kSanitizerUnwind > floor) floor = top - kSanitizerUnwind;
#endif
    }
    pthread_attr_destroy(&attr);
  }
  return floor;
}

}  // namespace

bool StackDepth_nearly_exhausted() {
  if (!stack_floor.known) {
    stack_floor.floor = learn_floor();
    stack_floor.known = true;
  }
  // The frame address, not a local's: the address sanitizer may move locals
  // to a heap-allocated fake stack.
  return reinterpret_cast<uintptr_t>(__builtin_frame_address(0)) < stack_floor.floor;
}

void StackDepth_check(KorvuEnv_ptr env) {
  if (StackDepth_nearly_exhausted()) StackDepth_refuse(env);
}

void StackDepth_refuse(KorvuEnv_ptr env) {
  ErrorMgr_rpterr(static_cast<ErrorMgr_ptr>(KorvuEnv_get_value(env, ENV_ERROR_MANAGER)),
                  "expression nested too deeply");
}
