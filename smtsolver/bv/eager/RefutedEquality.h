// An interface equality that the bits refute, held by an eager engine (bit
// vectors or floating point, whose bits live in the main search) until the
// core takes the conflict: the explanation of the equality and, when an
// assignment of its proxy refutes it, the negation of the proxy.
#ifndef SMTSOLVER_BV_EAGER_REFUTEDEQUALITY_H
#define SMTSOLVER_BV_EAGER_REFUTEDEQUALITY_H

#include <vector>

#include "smtsolver/dpll/TheoryLit.h"

namespace brox {
class TheoryEq;
}

namespace brox::bv::eager {

class EagerClauseSink;

class RefutedEquality {
 public:
  RefutedEquality() = default;
  RefutedEquality(const RefutedEquality&) = delete;
  RefutedEquality& operator=(const RefutedEquality&) = delete;
  ~RefutedEquality() { clear(); }

  // Takes the copy, in place of any earlier one; proxy is the literal whose
  // value refutes it, empty for sides that can never be equal.
  void set(TheoryEq* copy, TheoryLit proxy = TheoryLit());
  void clear();
  bool is_set() const { return eq != nullptr; }
  bool has_proxy() const { return !proxy.empty(); }
  // False while a refutation stands; one whose proxy is no longer false
  // in the sink's solver is dropped.
  bool check(const EagerClauseSink& sink);
  // Appends the conflict to out and drops the refutation; nothing without
  // one.
  void get_conflict(std::vector<TheoryLit>& out);

 private:
  TheoryEq* eq = nullptr;
  TheoryLit proxy;
};

}  // namespace brox::bv::eager

#endif
