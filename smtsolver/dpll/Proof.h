// Reference-counted proof nodes. A node starts with one reference, owned by
// whoever made it; constructors adopt the references they are given and
// never take one of their own. Kinds are told apart by their dynamic type.
#ifndef SMTSOLVER_DPLL_PROOF_H
#define SMTSOLVER_DPLL_PROOF_H

#include <cstdint>

namespace brox {

class TheorySolver;

namespace proof {

class Proof {
 public:
  Proof() = default;
  Proof(const Proof&) = delete;
  Proof& operator=(const Proof&) = delete;
  virtual ~Proof() = default;

  int32_t refcount = 1;
};

// Takes one more reference; null is allowed.
inline Proof* ref(Proof* p) {
  if (p != nullptr) ++p->refcount;
  return p;
}

// Drops one reference and deletes the node with the last; null is allowed.
inline void unref(Proof* p) {
  if (p != nullptr && --p->refcount == 0) delete p;
}

}  // namespace proof

namespace dpll::proof {

// A theory's reason for a conflict, an implication or a lemma: the solver
// that made it (not owned, null for the cardinality checker) and its own
// proof (one owned reference, may be null).
class TheoryProof : public brox::proof::Proof {
 public:
  TheoryProof(TheorySolver* solver, brox::proof::Proof* proof) : solver(solver), proof(proof) {}
  ~TheoryProof() override { brox::proof::unref(proof); }

  TheorySolver* solver;
  brox::proof::Proof* proof;
};

}  // namespace dpll::proof

}  // namespace brox

#endif
