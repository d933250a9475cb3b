// Literals and truth values of the library's SAT interface.
#ifndef QUORVEX_SATTYPES_H
#define QUORVEX_SATTYPES_H

#include <cstddef>
#include <cstdint>
#include <unordered_set>

namespace quorvex {

// DIMACS form: variable v (from 1) is v, its negation -v; 0 is no literal.
typedef int32_t SatLit;
const SatLit satLit_Undef = 0;
const int satVar_Undef = 0;

enum SatValue { SatValue_Undef = 0, SatValue_False = 1, SatValue_True = 2 };

struct Hasher {
  size_t operator()(SatLit l) const { return size_t(l); }
};

typedef std::unordered_set<SatLit, Hasher> SatLitSet;

}  // namespace quorvex

#endif
