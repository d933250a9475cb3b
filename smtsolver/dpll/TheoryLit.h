// The literal that crosses the boundary between the search and the theory
// solvers: one word holding the atom's address, bit 0 set for the negative
// literal. Terms are at least 2-aligned, so bit 0 of an address is free; the
// word 0 is the empty literal. Tables key literals by the word itself, so an
// atom and its negation are different keys; they hash by the atom's
// structure.
#ifndef SMTSOLVER_DPLL_THEORYLIT_H
#define SMTSOLVER_DPLL_THEORYLIT_H

#include <cstdint>

#include "smtsolver/foundation/Hashtable.h"
#include "smtsolver/foundation/Logger.h"

namespace brox {

class Term_;

class TheoryLit {
 public:
  constexpr TheoryLit() = default;
  explicit TheoryLit(const Term_* atom, bool negative = false)
      : word_(static_cast<uint64_t>(reinterpret_cast<uintptr_t>(atom)) | (negative ? 1u : 0u)) {}
  static constexpr TheoryLit from_word(uint64_t w) {
    TheoryLit l;
    l.word_ = w;
    return l;
  }

  uint64_t word() const { return word_; }
  const Term_* atom() const {
    return reinterpret_cast<const Term_*>(static_cast<uintptr_t>(word_ & ~uint64_t(1)));
  }
  bool negative() const { return (word_ & 1) != 0; }
  bool empty() const { return word_ == 0; }
  TheoryLit operator~() const { return from_word(word_ ^ 1); }
  // By the atom's structural hash, not its address: tables of literals are
  // then walked in the same order whatever else was allocated before.
  uint64_t hash() const {
    return empty() ? 0 : (hsh::hash<const Term_*>()(atom()) << 1) | (word_ & 1);
  }
  bool operator==(const TheoryLit&) const = default;

  // The atom pointer with the negation bit, as the logger prints literals.
  outtlit out(TermManager* mgr) const {
    return outtlit(mgr, reinterpret_cast<const Term_*>(static_cast<uintptr_t>(word_)));
  }

 private:
  uint64_t word_ = 0;
};

namespace hsh {
template <>
struct hash<TheoryLit> {
  uint64_t operator()(const TheoryLit& l) const { return l.hash(); }
};
}  // namespace hsh

}  // namespace brox

#endif
