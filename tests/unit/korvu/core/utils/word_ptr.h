// A small number as the opaque pointer the containers store, so a test can
// fill a table or list with known keys and values.
#ifndef TESTS_UNIT_KORVU_CORE_UTILS_WORD_PTR_H
#define TESTS_UNIT_KORVU_CORE_UTILS_WORD_PTR_H

#include <cstdint>

namespace utils_test {

inline void* P(uintptr_t n) {
  return reinterpret_cast<void*>(n);
}

}  // namespace utils_test

#endif  // TESTS_UNIT_KORVU_CORE_UTILS_WORD_PTR_H
