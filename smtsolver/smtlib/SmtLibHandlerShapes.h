// What the operator handler files share to give each operator a class of its
// own over common argument shapes.
#ifndef SMTSOLVER_SMTLIB_SMTLIBHANDLERSHAPES_H
#define SMTSOLVER_SMTLIB_SMTLIBHANDLERSHAPES_H

#include <algorithm>
#include <cstddef>

namespace brox {

// An operator's name as a template argument, so that each handler class
// carries the name its count errors report.
template <size_t N>
struct OpName {
  constexpr OpName(const char (&s)[N]) { std::copy_n(s, N, text); }
  char text[N];
};

}  // namespace brox

#endif
