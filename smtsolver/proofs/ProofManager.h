// Exports the refutation of an unsatisfiable check as a graph of numbered
// nodes: term leaves (atoms, negated atoms, other terms a theory names) and
// inner nodes with a rule name and ordered children. Shared sub-proofs are
// exported once. The manager owns every exported node and frees them all
// when it is destroyed; it holds a reference on the root and on every proof
// node in its cache. Theory parts come from the theory manager.
#ifndef SMTSOLVER_PROOFS_PROOFMANAGER_H
#define SMTSOLVER_PROOFS_PROOFMANAGER_H

#include <cstdint>
#include <vector>

#include "smtsolver/foundation/Hashtable.h"

namespace brox {

class DpllSolver;
class Term_;
class TermManager;
class TheoryManager;
namespace proof {
class Proof;
}

// Made only by a ProofManager; users read it and never free it.
class ExternalProof {
 public:
  uint64_t get_id() const { return id; }
  bool is_term() const { return (term_or_arity & 1) != 0; }
  const Term_* get_term() const {
    return is_term() ? reinterpret_cast<const Term_*>(term_or_arity & ~uint64_t(1)) : nullptr;
  }
  const char* get_name() const { return is_term() ? nullptr : name; }
  uint64_t get_arity() const { return is_term() ? 0 : term_or_arity >> 1; }
  ExternalProof* get_child(uint64_t i) const {
    return i < get_arity() ? reinterpret_cast<ExternalProof* const*>(this + 1)[i] : nullptr;
  }

 private:
  friend class ProofManager;
  ExternalProof() = default;
  uint64_t id;
  uint64_t term_or_arity;  // a tagged term pointer, or the arity shifted left by one
  const char* name;        // the children follow
};

class ProofManager {
 public:
  // Nothing is owned but the exported nodes; `root` must not be null.
  ProofManager(TermManager* term_manager, DpllSolver* solver, TheoryManager* theory_manager,
               proof::Proof* root);
  ~ProofManager();
  ProofManager(const ProofManager&) = delete;
  ProofManager& operator=(const ProofManager&) = delete;

  // The exported root; the first call exports the whole proof.
  ExternalProof* get();
  ExternalProof* find_in_cache(proof::Proof* p) const;
  // Takes one reference on `p`.
  void store_in_cache(proof::Proof* p, ExternalProof* node);
  ExternalProof* get_term_proof(const Term_* t);
  // `name` must outlive the manager (a string literal).
  ExternalProof* new_ExternalProof(const char* name, uint64_t n, ExternalProof* const* children);

 private:
  ExternalProof* allocate(uint64_t children);
  ExternalProof* lit_leaf(int32_t lit);

  TermManager* term_manager;
  DpllSolver* solver;
  TheoryManager* theory_manager;
  proof::Proof* root;
  uint64_t next_id = 1;
  hsh::HashMap<proof::Proof*, ExternalProof*> proof_cache;
  hsh::HashMap<const Term_*, ExternalProof*> term_cache;
  std::vector<ExternalProof*> nodes;
};

}  // namespace brox

#endif
