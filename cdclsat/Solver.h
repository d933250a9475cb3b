// The core conflict-driven clause-learning SAT solver, with optional
// resolution-proof logging, preferred decision variables and a solver-wide
// default polarity.
#ifndef CDCLSAT_SOLVER_H
#define CDCLSAT_SOLVER_H

#include <cstdint>
#include <cstdio>

#include "cdclsat/Heap.h"
#include "cdclsat/SolverTypes.h"
#include "cdclsat/Vec.h"

namespace Cdcl {

// Keeps the state of a clause-learning search and the small steps that change it consistently. A
// literal enters the assignment through enqueue(), which first handles literals that already have
// a value, or directly through uncheckedEnqueue(), which records value, reason, level and trail
// slot together. newDecisionLevel() notes where the trail stands, so it has to run before the
// decision literal is enqueued. Clauses live in one arena, and the clause lists, watchers and
// reasons hold only references into it, so these must be rewritten together whenever clauses move.
class ProofManager;

// Thrown by addClause_ for a literal whose variable was never created; the
// clause set is left unchanged.
class UndeclaredVariable {};

// A proof node: the untyped address of a leaf or resolution node.
typedef void* ProofNode;

class Solver {
 public:
  struct VarData {
    ClauseRef reason;
    int level;
  };
  static inline VarData mkVarData(ClauseRef cr, int l) {
    VarData d = {cr, l};
    return d;
  }

  struct Watcher {
    ClauseRef cref;
    Lit blocker;
    Watcher(ClauseRef cr, Lit p) : cref(cr), blocker(p) {}
    // Compares the clause alone, so a Watcher built with an arbitrary blocker still matches the
    // list entry for that clause.
    bool operator==(const Watcher& w) const { return cref == w.cref; }
    bool operator!=(const Watcher& w) const { return cref != w.cref; }
  };

  struct WatcherDeleted {
    const ClauseAllocator& ca;
    explicit WatcherDeleted(const ClauseAllocator& _ca) : ca(_ca) {}
    // Reads the clause header in the arena, so a removed clause must stay readable there until the
    // watch lists naming it have been cleaned.
    bool operator()(const Watcher& w) const { return ca[w.cref].mark() == 1; }
  };

  struct VarOrderLt {
    const IntMap<Var, double>& activity;
    // Higher activity sorts first. The comparison reads the live map through a reference, so a
    // variable whose activity changes while it is in the heap has to be repositioned there.
    bool operator()(Var x, Var y) const { return activity[x] > activity[y]; }
    explicit VarOrderLt(const IntMap<Var, double>& act) : activity(act) {}
  };

  struct ShrinkStackElem {
    uint32_t i;
    Lit l;
    ShrinkStackElem(uint32_t _i, Lit _l) : i(_i), l(_l) {}
  };

  // Orders literals by trail position, latest first.
  struct analyze_ccmin_lt {
    const IntMap<Var, int>& trailPos;
    explicit analyze_ccmin_lt(const IntMap<Var, int>& tp) : trailPos(tp) {}
    bool operator()(Lit x, Lit y) const { return trailPos[var(x)] > trailPos[var(y)]; }
  };

  explicit Solver(bool proof = false);
  virtual ~Solver();
  virtual void garbageCollect();

  // Building the clause set.
  Var newVar(lbool upol = l_Undef, bool dvar = true);
  void releaseVar(Lit l);
  // Throws UndeclaredVariable when a literal's variable is not below nVars().
  bool addClause_(vec<Lit>& ps);
  void addPreferred(Var v) { preferred.push(v); }
  void clearPreferred() { preferred.clear(); }

  // Solving.
  bool simplify();
  lbool solve_();
  bool implies(const vec<Lit>& assumps, vec<Lit>& out);
  bool okay() const { return ok; }
  // Set by the flat interface when an operation ran out of memory: the
  // clause set may then be incomplete, so every later answer is an error.
  bool outOfMemory = false;

  // Diagnostics.
  void toDimacs(FILE* f, const vec<Lit>& assumps);
  void toDimacs(const char* file, const vec<Lit>& assumps);
  void toDimacs(const char* file) {
    vec<Lit> as;
    toDimacs(file, as);
  }
  void printStats() const;

  // Variable mode and accessors.
  void setDecisionVar(Var v, bool b);
  lbool value(Var x) const { return assigns[x]; }
  // The map stores the value of the positive literal; the sign flips it. An undefined value stays
  // undefined under the flip.
  lbool value(Lit p) const { return assigns[var(p)] ^ sign(p); }
  lbool modelValue(Var x) const { return model[x]; }
  lbool modelValue(Lit p) const { return model[var(p)] ^ sign(p); }
  int nAssigns() const { return trail.size(); }
  int nClauses() const { return int(numClauses); }
  int nLearnts() const { return int(numLearnts); }
  int nVars() const { return nextVar; }
  void checkDeclared(const vec<Lit>& ps) const {
    // The test for a negative x also catches lit_Undef and lit_Error.
    for (int i = 0; i < ps.size(); i++)
      if (ps[i].x < 0 || var(ps[i]) >= nextVar) throw UndeclaredVariable();
  }
  // Subtracts only the literals fixed at level 0, which are the whole trail while no decision is
  // open and the first trailLim[0] entries otherwise. With decVars 10 and trailLim[0] 3 the result
  // is 7, however long the trail has grown since.
  int nFreeVars() const {
    return int(decVars) - int(trailLim.size() == 0 ? trail.size() : trailLim[0]);
  }
  int decisionLevel() const { return trailLim.size(); }
  ClauseRef reason(Var x) const { return varData[x].reason; }
  int level(Var x) const { return varData[x].level; }
  void interrupt() { asynchInterrupt = true; }
  void clearInterrupt() { asynchInterrupt = false; }
  void budgetOff() { conflictBudget = propagationBudget = decisionBudget = -1; }
  // A negative budget means no limit. Budgets are compared with the running counters themselves:
  // with conflictBudget 100 the answer is still true at 99 conflicts and false at 100. A pending
  // interrupt overrides them all.
  bool withinBudget() const {
    return !asynchInterrupt && (conflictBudget < 0 || conflicts < uint64_t(conflictBudget)) &&
           (propagationBudget < 0 || propagations < uint64_t(propagationBudget)) &&
           (decisionBudget < 0 || decisions < uint64_t(decisionBudget));
  }

  // Output of the last solve.
  vec<lbool> model;
  LSet conflict;

  // Parameters.
  int verbosity;
  double varDecay;
  double clauseDecay;
  double randomVarFreq;
  double randomSeed;
  bool lubyRestart;
  int ccminMode;
  int phaseSaving;
  bool randomPolarity;
  lbool defaultPolarity;
  bool randomInitActivity;
  double garbageFrac;
  int minLearntsLimit;
  int restartFirst;
  double restartInc;
  double learntSizeFactor;
  double learntSizeInc;
  int learntSizeAdjustStart;
  double learntSizeAdjustInc;

  // Statistics.
  uint64_t solves, starts, decisions, rndDecisions, propagations, conflicts;
  uint64_t decVars, numClauses, numLearnts, clausesLiterals, learntsLiterals, maxLiterals,
      totLiterals;

  // Solver state.
  vec<ClauseRef> clauses;
  vec<ClauseRef> learnts;
  vec<Lit> trail;
  vec<int> trailLim;
  vec<Lit> assumptions;
  IntMap<Var, double> activity;
  IntMap<Var, lbool> assigns;
  IntMap<Var, char> polarity;
  IntMap<Var, lbool> userPolarity;
  IntMap<Var, char> decision;
  IntMap<Var, int> trailPos;
  IntMap<Var, VarData> varData;
  OccLists<Lit, vec<Watcher>, WatcherDeleted, MkIndexLit> watches;
  Heap<Var, VarOrderLt> orderHeap;
  bool ok;
  double clauseInc;
  double varInc;
  int qhead;
  int simpDbAssigns;
  int64_t simpDbProps;
  double progress;
  bool pruneSatisfied;
  Var nextVar;
  ClauseAllocator arena;
  vec<Var> preferred;
  vec<Var> releasedVars;
  vec<Var> freeVars;
  bool proofEnabled;
  ProofManager* proofManager;
  vec<int> proofPivots;
  vec<ProofNode> proofAntecedents;
  IntMap<Var, char> seen;
  vec<ShrinkStackElem> analyzeStack;
  vec<Lit> analyzeToClear;
  vec<Lit> addTmp;
  double maxLearnts;
  double learntSizeAdjustConfl;
  int learntSizeAdjustCnt;
  int64_t conflictBudget;
  int64_t propagationBudget;
  int64_t decisionBudget;
  bool asynchInterrupt;

  // Internal operations.
  void insertVarOrder(Var x) {
    // The heap must hold a variable at most once, and non-decision variables stay out of it.
    if (!orderHeap.inHeap(x) && decision[x]) orderHeap.insert(x);
  }
  Lit pickBranchLit();
  // trailLim[k] is the trail index where level k + 1 begins. After three level-0 literals this
  // pushes 3, and the next literal enqueued lands in trail[3] with level 1.
  void newDecisionLevel() { trailLim.push(trail.size()); }
  // The caller must know that p is unassigned; nothing here checks it. Leaving out the clause
  // records CRef_Undef, meaning that no clause forced the literal.
  void uncheckedEnqueue(Lit p, ClauseRef from = CRef_Undef) {
    Var x = var(p);
    assigns[x] = lbool(!sign(p));
    varData[x] = mkVarData(from, decisionLevel());
    // Taken before the push, so the number is the slot p is about to fill. Without proof logging
    // trailPos is not updated here, and ordering by analyze_ccmin_lt would use stale positions.
    if (proofEnabled) trailPos[x] = trail.size();
    trail.push_(p);
  }
  // An already true literal succeeds and keeps its earlier reason and level; a false one returns
  // false, which signals a conflict to the caller.
  bool enqueue(Lit p, ClauseRef from = CRef_Undef) {
    return value(p) != l_Undef ? value(p) != l_False : (uncheckedEnqueue(p, from), true);
  }
  ClauseRef propagate();
  void cancelUntil(int level);
  ProofNode analyze(ClauseRef confl, vec<Lit>& outLearnt, int& outBtlevel);
  void analyzeFinal(Lit p, LSet& outConflict);
  bool litRedundant(Lit p);
  lbool search(int nofConflicts);
  void reduceDB();
  void removeSatisfied(vec<ClauseRef>& cs);
  void rebuildOrderHeap();
  double progressEstimate() const;

  // Raises the increment instead of lowering every activity, which gives the same relative order
  // at constant cost. A decay of 0.5 doubles the weight of later bumps.
  void varDecayActivity() { varInc *= (1 / varDecay); }
  void varBumpActivity(Var v, double inc);
  void varBumpActivity(Var v) { varBumpActivity(v, varInc); }
  void claDecayActivity() { clauseInc *= (1 / clauseDecay); }
  void claBumpActivity(Clause& c);

  void attachClause(ClauseRef cr);
  void detachClause(ClauseRef cr, bool strict = false);
  void removeClause(ClauseRef cr);
  bool isRemoved(ClauseRef cr) const { return arena[cr].mark() == 1; }
  bool locked(ClauseRef cr) const;
  bool satisfied(const Clause& c) const;

  void relocAll(ClauseAllocator& to);
  void checkGarbage(double gf);
  void checkGarbage() { checkGarbage(garbageFrac); }

  // Multiplies the seed and reduces it modulo 2147483647, returning a fraction of that modulus. A
  // whole seed below the modulus keeps the product under 2^53, so the double arithmetic stays
  // exact. A seed of 0 would stay 0 forever. From seed 1 the first result is about 0.00065, which
  // irand() with size 10 turns into 0.
  static double drand(double& seed) {
    seed *= 1389796;
    int q = int(seed / 2147483647);
    seed -= double(q) * 2147483647;
    return seed / 2147483647;
  }
  static int irand(double& seed, int size) { return int(drand(seed) * size); }

 private:
  // A memberwise copy would share the proofManager pointer and leave the copy's heap order and
  // watch predicate referring to the original's activity map and arena.
  Solver(const Solver&) = delete;
  Solver& operator=(const Solver&) = delete;
  void buildRefutation(ClauseRef cr);
};

// The Luby sequence scaled by y: 1, 1, 2, 1, 1, 2, 4, ... for y = 2.
double luby(double y, int x);

}  // namespace Cdcl

#endif
