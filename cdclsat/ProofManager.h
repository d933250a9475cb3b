// Resolution proofs of a proof-logging solver: a leaf per input clause, a
// resolution chain per learnt clause, shared and reference counted, and the
// refutation of the last unsatisfiable answer.
#ifndef CDCLSAT_PROOFMANAGER_H
#define CDCLSAT_PROOFMANAGER_H

#include <cstdint>
#include <cstdio>

#include "cdclsat/Map.h"
#include "cdclsat/Solver.h"
#include "cdclsat/SolverTypes.h"

namespace Cdcl {

struct ProofHash {
  uint32_t operator()(ProofNode p) const { return uint32_t(reinterpret_cast<uintptr_t>(p)); }
};

class ProofManager {
 public:
  typedef Map<uint32_t, ProofNode, Hash<uint32_t>, Equal<uint32_t>> ClauseProofMap;

  explicit ProofManager(Solver* s);
  ~ProofManager();

  void reset();

  ProofNode mkLeaf(ClauseRef cr);
  ProofNode mkRes(const vec<int>& pivots, const vec<ProofNode>& antes);
  ProofNode ref(ProofNode p);
  void unref(ProofNode p);

  bool leaf(ProofNode p) const;
  const Clause* cls(ProofNode p) const;
  int size(ProofNode p) const;
  // Unique over the manager's life: a node freed and another made at the
  // same address have different serials, so callers that remember facts
  // about nodes across solves can tell a live node from a reused address.
  uint64_t serial(ProofNode p) const;
  int pivot(ProofNode p, int i) const;
  ProofNode ante(ProofNode p, int i) const;

  void store(ClauseRef cr, ProofNode p) { clauseProofs->insert(cr, p); }
  ProofNode lookup(ClauseRef cr) const { return (*clauseProofs)[cr]; }
  bool remove(ClauseRef cr);
  bool shared(ClauseRef cr) const;

  void beginUpdate();
  void update(ClauseRef newRef, ClauseRef oldRef);
  // Relocates the clauses of every entry not moved by update() yet: proof
  // leaves that left the solver's lists must stay readable after collection.
  void updateRemaining(ClauseAllocator& from, ClauseAllocator& to);
  void endUpdate();

  void buildRefutation(ClauseRef cr);
  bool toTrace(FILE* out) const;

  bool debugCheckProof(ProofNode p, const vec<Lit>& expected) const;
  bool debugCheckReasons() const;

  Solver* solver;
  ProofNode refutation;
  ClauseProofMap* clauseProofs;
  ClauseProofMap* updatedProofs;

 private:
  uint64_t lastSerial;

  ProofManager(const ProofManager&) = delete;
  ProofManager& operator=(const ProofManager&) = delete;
};

}  // namespace Cdcl

#endif
