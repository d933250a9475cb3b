// Runs a test's work on a thread with a small stack, so that a walk nesting
// one call per level of a long chain overflows it at a depth that is cheap
// to build, as it would the large stack of a session on a huge model.
#ifndef TESTS_UNIT_SMALL_STACK_H
#define TESTS_UNIT_SMALL_STACK_H

#include <pthread.h>

#include <functional>

// True when the thread ran f to its end.
inline bool run_on_small_stack(const std::function<void()>& f) {
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, 512 << 10);
  pthread_t thread;
  auto body = [](void* arg) -> void* {
    (*static_cast<const std::function<void()>*>(arg))();
    return nullptr;
  };
  const bool started =
      pthread_create(&thread, &attr, body, const_cast<std::function<void()>*>(&f)) == 0;
  pthread_attr_destroy(&attr);
  return started && pthread_join(thread, nullptr) == 0;
}

#endif
