// The core solver with clause-database simplification before search:
// bounded variable elimination, backward subsumption, self-subsuming
// resolution, optional asymmetric branching, and model extension.
#ifndef CDCLSAT_SIMPSOLVER_H
#define CDCLSAT_SIMPSOLVER_H

#include "cdclsat/Queue.h"
#include "cdclsat/Solver.h"

namespace Cdcl {

// Adds occurrence lists and literal counts to the core solver, so that clauses can be found by
// variable and the clause set shrunk before search. Clauses enter through addClause_(), which
// indexes and queues them; eliminate() works through the queue and the heap; solve_() runs it,
// searches, and then completes the model. The index is kept up only while useSimplification holds.
class SimpSolver : public Solver {
 public:
  SimpSolver();
  ~SimpSolver() override;
  void garbageCollect() override;

  Var newVar(lbool upol = l_Undef, bool dvar = true);
  void releaseVar(Lit l);
  bool addClause_(vec<Lit>& ps);
  bool substitute(Var v, Lit x);

  // A frozen variable is never eliminated.
  void setFrozen(Var v, bool b);
  bool isEliminated(Var v) const { return eliminated[v]; }

  bool eliminate(bool turnOffElim = false);
  lbool solve_(bool doSimp = true, bool turnOffSimp = false);

  // Parameters.
  int grow;
  int clauseLim;
  int subsumptionLim;
  double simpGarbageFrac;
  bool useAsymm;
  bool useRcheck;
  bool useElim;
  bool extendModelEnabled;

  // Statistics.
  int merges;
  int asymmLits;
  int eliminatedVars;

  struct ElimLt {
    const LMap<int>& nOcc;
    explicit ElimLt(const LMap<int>& no) : nOcc(no) {}
    // Bounds the number of resolvents: 3 positive and 4 negative occurrences cost 12. The operands
    // are widened first, so the product cannot overflow an int.
    uint64_t cost(Var x) const { return uint64_t(nOcc[mkLit(x)]) * uint64_t(nOcc[~mkLit(x)]); }
    bool operator()(Var x, Var y) const { return cost(x) < cost(y); }
  };

  struct ClauseDeleted {
    const ClauseAllocator& ca;
    explicit ClauseDeleted(const ClauseAllocator& _ca) : ca(_ca) {}
    // Mark 1 is what removeClause() leaves on a dropped clause.
    bool operator()(const ClauseRef& cr) const { return ca[cr].mark() == 1; }
  };

  // Solver state.
  bool useSimplification;
  Var maxSimpVar;
  // Groups of literals, each followed by its length, with the eliminated variable's literal first;
  // extendModel() reads them from the back.
  vec<uint32_t> elimClauses;
  IntMap<Var, char> touched;
  vec<Var> touchedVars;  // the variables with touched set, each once
  OccLists<Var, vec<ClauseRef>, ClauseDeleted> occurs;
  LMap<int> nOcc;
  Heap<Var, ElimLt> elimHeap;
  Queue<ClauseRef> subsumptionQueue;
  IntMap<Var, char> frozen;
  IntMap<Var, char> eliminated;
  // Trail entries below this index have already been used as unit subsumers.
  int bwdsubAssigns;
  int nTouched;
  ClauseRef bwdsubTmpUnit;

  // Internal operations.
  bool asymm(Var v, ClauseRef cr);
  bool asymmVar(Var v);
  void updateElimHeap(Var v) {
    if (elimHeap.inHeap(v) || (!frozen[v] && !isEliminated(v) && value(v) == l_Undef))
      elimHeap.update(v);
  }
  void gatherTouchedClauses();
  bool merge(const Clause& ps, const Clause& qs, Var v, vec<Lit>& outClause);
  bool merge(const Clause& ps, const Clause& qs, Var v, int& size);
  bool backwardSubsumptionCheck(bool verbose = false);
  bool eliminateVar(Var v);
  void extendModel();
  void removeClause(ClauseRef cr);
  bool strengthenClause(ClauseRef cr, Lit l);
  bool implied(const vec<Lit>& c);
  void relocAll(ClauseAllocator& to);
};

}  // namespace Cdcl

#endif
