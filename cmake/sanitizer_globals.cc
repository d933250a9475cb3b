// Linked into every executable of the gcc sanitizer tree (CMakeLists.txt).
//
// gcc gives the address sanitizer's redzones and records not only to the
// program's globals but also to the undefined-behaviour sanitizer's own
// data: a record per check site and per type it names, 95% of the
// 300,000 globals an executable registers. Registering them costs every
// process some 40 ms of its start (a list node each, page by page) and
// exit, more than many tests take. Nothing but the sanitizer runtime
// reads that data, so these globals skip the registration, and their
// redzones are poisoned directly instead: every byte that was poisoned
// still is, and an access there still stops the process (reported as
// use-after-poison). The program's own globals register as before.

#include <dlfcn.h>

#include <cstddef>
#include <cstdint>

namespace {

// The record the instrumentation emits for each global (the runtime's
// interface since gcc 7).
struct AsanGlobal {
  uintptr_t beg;
  uintptr_t size;
  uintptr_t size_with_redzone;
  const char* name;
  const char* module_name;
  uintptr_t has_dynamic_init;
  void* location;
  uintptr_t odr_indicator;
};

using Registration = void (*)(AsanGlobal*, uintptr_t);

// The undefined-behaviour sanitizer's data: its check records and type
// descriptors, assembler-local names. Compared here, not by strncmp: the
// sanitizer's checking version of it would cost as much as the rest.
bool sanitizer_data(const AsanGlobal& g) {
  static constexpr char kPrefix[] = "*.Lubsan_";
  for (size_t i = 0; i + 1 < sizeof kPrefix; ++i) {
    if (g.name[i] != kPrefix[i]) return false;
  }
  return true;
}

Registration runtime(const char* name) {
  return reinterpret_cast<Registration>(dlsym(RTLD_NEXT, name));
}

// Hands the runs of program globals in [globals, globals + n) to the
// runtime's function, and each sanitizer datum to skip.
template <typename Skip>
void split(AsanGlobal* globals, uintptr_t n, Registration real, Skip skip) {
  uintptr_t start = 0;
  for (uintptr_t i = 0; i < n; ++i) {
    if (!sanitizer_data(globals[i])) continue;
    if (i > start) real(globals + start, i - start);
    skip(globals[i]);
    start = i + 1;
  }
  if (n > start) real(globals + start, n - start);
}

}  // namespace

extern "C" {

void __asan_poison_memory_region(void const volatile* addr, size_t size);

void __asan_register_globals(AsanGlobal* globals, uintptr_t n) {
  static const Registration real = runtime("__asan_register_globals");
  split(globals, n, real, [](const AsanGlobal& g) {
    __asan_poison_memory_region(reinterpret_cast<void*>(g.beg + g.size),
                                g.size_with_redzone - g.size);
  });
}

void __asan_unregister_globals(AsanGlobal* globals, uintptr_t n) {
  static const Registration real = runtime("__asan_unregister_globals");
  split(globals, n, real, [](const AsanGlobal&) {});
}

}  // extern "C"
