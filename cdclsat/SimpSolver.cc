/*
 * Shrinks the clause set before search and repairs the model afterwards. addClause_() enters a
 * kept clause in the occurrence lists, the literal counts and the subsumption queue. eliminate()
 * alternates between backwardSubsumptionCheck(), which drains that queue, and eliminateVar(),
 * which replaces a variable's clauses by their resolvents and so refills it. Part of the replaced
 * clauses goes to elimClauses, from which extendModel() later derives the variable's value. Once
 * eliminate() has turned simplification off, the occurrence data is gone and clauses pass straight
 * to the core solver.
 */
#include "cdclsat/SimpSolver.h"

#include <cmath>

#include "cdclsat/Options.h"
#include "cdclsat/Sort.h"

namespace Cdcl {

static const char* const kSimp = "SIMP";

// Process-wide: the defaults every new solver reads.
BoolOption opt_use_asymm(kSimp, "asymm", "Shrink clauses by asymmetric branching.", false);
BoolOption opt_use_rcheck(kSimp, "rcheck", "Check if a clause is already implied. (costly)", false);
BoolOption opt_use_elim(kSimp, "elim", "Perform variable elimination.", true);
IntOption opt_grow(kSimp, "grow",
                   "Allow a variable elimination step to grow by a number of clauses.", 0);
IntOption opt_clause_lim(kSimp, "cl-lim",
                         "Variables are not eliminated if it produces a resolvent with a length "
                         "above this limit. -1 means no limit",
                         20, IntRange(-1, INT32_MAX));
IntOption opt_subsumption_lim(kSimp, "sub-lim",
                              "Do not check if subsumption against a clause larger than this. -1 "
                              "means no limit.",
                              1000, IntRange(-1, INT32_MAX));
DoubleOption opt_simp_garbage_frac(kSimp, "simp-gc-frac",
                                   "The fraction of wasted memory allowed before a garbage "
                                   "collection is triggered during simplification.",
                                   0.5, DoubleRange(0, false, HUGE_VAL, false));

SimpSolver::SimpSolver()
    : Solver(false),
      grow(opt_grow),
      clauseLim(opt_clause_lim),
      subsumptionLim(opt_subsumption_lim),
      simpGarbageFrac(opt_simp_garbage_frac),
      useAsymm(opt_use_asymm),
      useRcheck(opt_use_rcheck),
      useElim(opt_use_elim),
      extendModelEnabled(true),
      merges(0),
      asymmLits(0),
      eliminatedVars(0),
      useSimplification(true),
      maxSimpVar(0),
      occurs(ClauseDeleted(arena)),
      elimHeap(ElimLt(nOcc)),
      bwdsubAssigns(0),
      nTouched(0) {
  vec<Lit> dummy(1, lit_Undef);
  arena.extra_clause_field = true;  // every clause carries its abstraction
  // A one-literal clause that backwardSubsumptionCheck() overwrites with a top-level unit, so that
  // units can subsume too. It is allocated after the flag above is set because calcAbstraction()
  // needs the extra field.
  bwdsubTmpUnit = arena.alloc(dummy);
  // Pruning also trims false literals in place, which would put the occurrence lists and nOcc out
  // of step; eliminate() turns it on when those are released.
  pruneSatisfied = false;
}

SimpSolver::~SimpSolver() {}

Var SimpSolver::newVar(lbool upol, bool dvar) {
  Var v = Solver::newVar(upol, dvar);
  frozen.insert(v, 0);
  eliminated.insert(v, 0);
  if (useSimplification) {
    // The counts must exist before the heap insertion, whose ordering reads them.
    nOcc.insert(mkLit(v), 0);
    nOcc.insert(~mkLit(v), 0);
    occurs.init(v);
    touched.insert(v, 0);
    elimHeap.insert(v);
  }
  return v;
}

void SimpSolver::releaseVar(Lit l) {
  if (value(l) != l_Undef) return;
  // Occurrence lists and the elimination record may still name earlier
  // variables, so only variables newer than all that simplification has seen
  // are recycled.
  if (!useSimplification && var(l) >= maxSimpVar) {
    Solver::releaseVar(l);
    return;
  }
  // A unit clause fixes the variable but leaves its index in use.
  addTmp.clear();
  addTmp.push(l);
  Solver::addClause_(addTmp);
}

void SimpSolver::setFrozen(Var v, bool b) {
  frozen[v] = char(b);
  if (useSimplification && !b) updateElimHeap(v);
}

lbool SimpSolver::solve_(bool doSimp, bool turnOffSimp) {
  vec<Var> extraFrozen;
  lbool result = l_True;

  doSimp &= useSimplification;
  if (doSimp) {
    // Assumption variables must survive elimination.
    for (int i = 0; i < assumptions.size(); i++) {
      Var v = var(assumptions[i]);
      if (!frozen[v]) {
        // Only variables that were not frozen before are recorded, so the caller's own freezes
        // outlast the call.
        setFrozen(v, true);
        extraFrozen.push(v);
      }
    }
    result = lbool(eliminate(turnOffSimp));
  }

  if (result == l_True)
    result = Solver::solve_();
  else {
    // No search ran: the previous answer's model and conflict are void.
    model.clear();
    conflict.clear();
    if (verbosity >= 1)
      printf("===============================================================================\n");
  }

  // The search does not branch on eliminated variables; their values come from the clauses stored
  // at elimination.
  if (result == l_True && extendModelEnabled) extendModel();

  if (doSimp)
    for (int i = 0; i < extraFrozen.size(); i++) setFrozen(extraFrozen[i], false);

  return result;
}

bool SimpSolver::addClause_(vec<Lit>& ps) {
  checkDeclared(ps);
  int nclauses = clauses.size();

  if (useRcheck && implied(ps)) return true;
  if (!Solver::addClause_(ps)) return false;

  // The count grows by one only if the clause was kept with two or more literals; satisfied
  // clauses, tautologies and units leave nothing to index.
  if (useSimplification && clauses.size() == nclauses + 1) {
    ClauseRef cr = clauses.last();
    const Clause& c = arena[cr];
    subsumptionQueue.insert(cr);
    for (int i = 0; i < c.size(); i++) {
      occurs[var(c[i])].push(cr);
      nOcc[c[i]]++;
      // The flag lets a variable into touchedVars once, while nTouched counts literals and is only
      // compared with zero.
      if (!touched[var(c[i])]) touchedVars.push(var(c[i]));
      touched[var(c[i])] = 1;
      nTouched++;
      if (elimHeap.inHeap(var(c[i]))) elimHeap.update(var(c[i]));
    }
  }
  return true;
}

void SimpSolver::removeClause(ClauseRef cr) {
  const Clause& c = arena[cr];
  // The counts change at once; the occurrence lists are only smudged, and ClauseDeleted tells the
  // dropped clauses apart later.
  if (useSimplification)
    for (int i = 0; i < c.size(); i++) {
      nOcc[c[i]]--;
      updateElimHeap(var(c[i]));
      occurs.smudge(var(c[i]));
    }
  Solver::removeClause(cr);
}

bool SimpSolver::strengthenClause(ClauseRef cr, Lit l) {
  Clause& c = arena[cr];
  subsumptionQueue.insert(cr);

  // Two literals leave a unit, which cannot be watched: the clause is removed and the remaining
  // literal enqueued below. Removal comes first because it needs both literals for the counts and
  // watches.
  if (c.size() == 2) {
    removeClause(cr);
    c.strengthen(l);
  } else {
    // The clause lives on, so its old watchers must go at once, and before the change, because the
    // watch lists are found through c[0] and c[1].
    detachClause(cr, true);
    c.strengthen(l);
    attachClause(cr);
    remove(occurs[var(l)], cr);
    nOcc[l]--;
    updateElimHeap(var(l));
  }

  return c.size() == 1 ? enqueue(c[0]) && propagate() == CRef_Undef : true;
}

// The resolvent of two clauses on v: the smaller clause's other literals that
// are not in the larger one, then the larger clause's other literals. Writes
// them to out when given, counts them in size; false for a tautology.
static bool resolvent(const Clause& ps_, const Clause& qs_, Var v, vec<Lit>* out, int& size) {
  bool psSmallest = ps_.size() < qs_.size();
  const Clause& ps = psSmallest ? qs_ : ps_;  // the larger clause
  const Clause& qs = psSmallest ? ps_ : qs_;  // the smaller clause

  // The larger clause loses only v. For (v a b) and (~v b c) the size starts at 2, b adds nothing
  // and c makes it 3.
  size = ps.size() - 1;
  for (int i = 0; i < qs.size(); i++) {
    if (var(qs[i]) == v) continue;
    bool inPs = false;
    for (int j = 0; j < ps.size(); j++)
      if (var(ps[j]) == var(qs[i])) {
        if (ps[j] == ~qs[i]) return false;
        inPs = true;
        break;
      }
    if (inPs) continue;
    size++;
    if (out) out->push(qs[i]);
  }
  if (out)
    for (int i = 0; i < ps.size(); i++)
      if (var(ps[i]) != v) out->push(ps[i]);
  return true;
}

bool SimpSolver::merge(const Clause& ps, const Clause& qs, Var v, vec<Lit>& outClause) {
  merges++;
  outClause.clear();
  int size;
  return resolvent(ps, qs, v, &outClause, size);
}

bool SimpSolver::merge(const Clause& ps, const Clause& qs, Var v, int& size) {
  merges++;
  return resolvent(ps, qs, v, nullptr, size);
}

void SimpSolver::gatherTouchedClauses() {
  if (nTouched == 0) return;

  // Mark 2 tags queued clauses, so one reached through several variables is inserted once. The
  // tags are cleared below, since other code skips a clause with a nonzero mark.
  for (int i = 0; i < subsumptionQueue.size(); i++)
    if (arena[subsumptionQueue[i]].mark() == 0) arena[subsumptionQueue[i]].mark(2);

  // In variable order, as a scan of every variable would visit them; the
  // list keeps the cost to the variables touched since the last call, which
  // an incremental user adding a few clauses between solves relies on.
  sort(touchedVars);
  for (int i = 0; i < touchedVars.size(); i++) {
    const Var v = touchedVars[i];
    const vec<ClauseRef>& cs = occurs.lookup(v);
    for (int j = 0; j < cs.size(); j++)
      if (arena[cs[j]].mark() == 0) {
        subsumptionQueue.insert(cs[j]);
        arena[cs[j]].mark(2);
      }
    touched[v] = 0;
  }
  touchedVars.clear();

  for (int i = 0; i < subsumptionQueue.size(); i++)
    if (arena[subsumptionQueue[i]].mark() == 2) arena[subsumptionQueue[i]].mark(0);

  nTouched = 0;
}

bool SimpSolver::implied(const vec<Lit>& c) {
  // Assumes the negation of the clause on a temporary level; a conflict, or a literal already
  // true, shows that it follows.
  trailLim.push(trail.size());
  for (int i = 0; i < c.size(); i++) {
    if (value(c[i]) == l_True) {
      cancelUntil(0);
      return true;
    }
    if (value(c[i]) != l_False) uncheckedEnqueue(~c[i]);
  }
  bool result = propagate() != CRef_Undef;
  cancelUntil(0);
  return result;
}

bool SimpSolver::backwardSubsumptionCheck(bool verbose) {
  int cnt = 0;
  int subsumed = 0;
  int deletedLiterals = 0;

  while (subsumptionQueue.size() > 0 || bwdsubAssigns < trail.size()) {
    // Counting the whole trail as done lets the loop in eliminate() end after an interrupt.
    if (asynchInterrupt) {
      subsumptionQueue.clear();
      bwdsubAssigns = trail.size();
      break;
    }

    // With an empty queue, subsume with the next top-level unit instead.
    if (subsumptionQueue.size() == 0 && bwdsubAssigns < trail.size()) {
      Lit l = trail[bwdsubAssigns++];
      arena[bwdsubTmpUnit][0] = l;
      arena[bwdsubTmpUnit].calcAbstraction();
      subsumptionQueue.insert(bwdsubTmpUnit);
    }

    ClauseRef cr = subsumptionQueue.peek();
    subsumptionQueue.pop();
    Clause& c = arena[cr];
    if (c.mark()) continue;

    if (verbose && verbosity >= 2 && cnt++ % 1000 == 0)
      printf("subsumption left: %10d (%10d subsumed, %10d deleted literals)\r",
             subsumptionQueue.size(), subsumed, deletedLiterals);

    // A clause that c subsumes or strengthens contains every variable of c, so searching the
    // shortest occurrence list is enough.
    Var best = var(c[0]);
    for (int i = 1; i < c.size(); i++)
      if (occurs[var(c[i])].size() < occurs[best].size()) best = var(c[i]);

    vec<ClauseRef>& cs = occurs.lookup(best);
    for (int j = 0; j < cs.size(); j++) {
      if (c.mark()) break;
      ClauseRef d = cs[j];
      if (arena[d].mark() || d == cr) continue;
      if (subsumptionLim != -1 && arena[d].size() >= subsumptionLim) continue;
      // lit_Undef means that c subsumes d. Another literal l means that only ~l in d stands in the
      // way and can be resolved out: (a b) turns (a ~b x) into (a x).
      Lit l = c.subsumes(arena[d]);
      if (l == lit_Undef) {
        subsumed++;
        removeClause(d);
      } else if (l != lit_Error) {
        deletedLiterals++;
        if (!strengthenClause(d, ~l)) return false;
        // The clause left this very list: look at the same position again.
        if (var(l) == best) j--;
      }
    }
  }
  return true;
}

bool SimpSolver::asymm(Var v, ClauseRef cr) {
  Clause& c = arena[cr];
  if (c.mark() || satisfied(c)) return true;

  trailLim.push(trail.size());
  // Ends as the literal of v or one already false at the top level. If the negated others
  // conflict, it can go: for (v a b), a conflict under ~a and ~b proves (a b).
  Lit l = lit_Undef;
  for (int i = 0; i < c.size(); i++)
    if (var(c[i]) != v && value(c[i]) != l_False)
      uncheckedEnqueue(~c[i]);
    else
      l = c[i];

  if (propagate() != CRef_Undef) {
    // The temporary level must be undone first, since strengthenClause() may enqueue a unit for
    // good.
    cancelUntil(0);
    asymmLits++;
    if (!strengthenClause(cr, l)) return false;
  } else
    cancelUntil(0);
  return true;
}

bool SimpSolver::asymmVar(Var v) {
  const vec<ClauseRef>& cls = occurs.lookup(v);
  if (value(v) != l_Undef || cls.size() == 0) return true;
  for (int i = 0; i < cls.size(); i++)
    if (!asymm(v, cls[i])) return false;
  return backwardSubsumptionCheck();
}

static void mkElimClause(vec<uint32_t>& elimclauses, Lit x) {
  elimclauses.push(uint32_t(toInt(x)));
  elimclauses.push(1);
}

// For v, the clause (a v b) is stored as v a b 3.
static void mkElimClause(vec<uint32_t>& elimclauses, Var v, const Clause& c) {
  int first = elimclauses.size();
  int vPos = -1;
  for (int i = 0; i < c.size(); i++) {
    elimclauses.push(uint32_t(toInt(c[i])));
    if (var(c[i]) == v) vPos = i + first;
  }
  // The eliminated variable's literal goes first.
  uint32_t tmp = elimclauses[vPos];
  elimclauses[vPos] = elimclauses[first];
  elimclauses[first] = tmp;
  elimclauses.push(uint32_t(c.size()));
}

bool SimpSolver::eliminateVar(Var v) {
  const vec<ClauseRef>& cls = occurs.lookup(v);
  vec<ClauseRef> pos, neg;
  for (int i = 0; i < cls.size(); i++) {
    const Clause& c = arena[cls[i]];
    bool positive = false;
    for (int k = 0; k < c.size(); k++)
      if (c[k] == mkLit(v)) {
        positive = true;
        break;
      }
    (positive ? pos : neg).push(cls[i]);
  }

  // Give up when elimination would add too many or too long clauses.
  int cnt = 0;
  int clauseSize = 0;
  // The limit is the old clause count plus grow: 2 positive and 3 negative clauses with grow 0
  // allow five resolvents, and a sixth gives up. No clause has been changed by then, so returning
  // true just keeps the variable.
  for (int i = 0; i < pos.size(); i++)
    for (int j = 0; j < neg.size(); j++)
      if (merge(arena[pos[i]], arena[neg[j]], v, clauseSize) &&
          (++cnt > cls.size() + grow || (clauseLim != -1 && clauseSize > clauseLim)))
        return true;

  // Set before the removals, whose updateElimHeap() calls would otherwise put v back in the heap.
  eliminated[v] = 1;
  setDecisionVar(v, false);
  eliminatedVars++;

  // Only the smaller side is stored, then a unit as default. Read from the back, the default
  // applies first and a stored clause may flip it: with 3 positive clauses and 1 negative, v
  // starts true and turns false if the negative clause needs it.
  if (pos.size() > neg.size()) {
    for (int i = 0; i < neg.size(); i++) mkElimClause(elimClauses, v, arena[neg[i]]);
    mkElimClause(elimClauses, mkLit(v));
  } else {
    for (int i = 0; i < pos.size(); i++) mkElimClause(elimClauses, v, arena[pos[i]]);
    mkElimClause(elimClauses, ~mkLit(v));
  }

  // The removed clauses are still read for the resolvents below, so no garbage collection may come
  // in between.
  for (int i = 0; i < cls.size(); i++) removeClause(cls[i]);

  vec<Lit>& resolvent = addTmp;
  for (int i = 0; i < pos.size(); i++)
    for (int j = 0; j < neg.size(); j++)
      if (merge(arena[pos[i]], arena[neg[j]], v, resolvent) && !addClause_(resolvent)) return false;

  occurs[v].clear(true);
  if (watches[mkLit(v)].size() == 0) watches[mkLit(v)].clear(true);
  if (watches[~mkLit(v)].size() == 0) watches[~mkLit(v)].clear(true);

  return backwardSubsumptionCheck();
}

bool SimpSolver::substitute(Var v, Lit x) {
  if (!ok) return false;

  eliminated[v] = 1;
  setDecisionVar(v, false);
  const vec<ClauseRef>& cls = occurs.lookup(v);

  vec<Lit>& subst = addTmp;
  for (int i = 0; i < cls.size(); i++) {
    const Clause& c = arena[cls[i]];
    subst.clear();
    for (int j = 0; j < c.size(); j++) {
      Lit p = c[j];
      // The sign carries over: with x = ~a, v becomes ~a and ~v becomes a.
      subst.push(var(p) == v ? x ^ sign(p) : p);
    }
    removeClause(cls[i]);
    if (!addClause_(subst)) return ok = false;
  }
  return true;
}

void SimpSolver::extendModel() {
  int i, j;
  // Groups are read newest first, because a clause stored early may contain variables eliminated
  // later. For v a b 3, v is set only if a and b are both false.
  for (i = elimClauses.size() - 1; i > 0; i -= j) {
    bool satisfiedByOthers = false;
    for (j = int(elimClauses[i--]); j > 1; j--, i--)
      if (modelValue(toLit(int(elimClauses[i]))) != l_False) {
        satisfiedByOthers = true;  // i - j is then the end of the previous group
        break;
      }
    if (satisfiedByOthers) continue;
    Lit x = toLit(int(elimClauses[i]));
    model[var(x)] = lbool(!sign(x));
  }
}

bool SimpSolver::eliminate(bool turnOffElim) {
  if (!simplify()) return false;
  if (!useSimplification) return true;

  // Each step can make work for another: resolvents enter the queue, units the trail, and removals
  // put variables back in the heap.
  while (nTouched > 0 || bwdsubAssigns < trail.size() || elimHeap.size() > 0) {
    gatherTouchedClauses();

    if ((subsumptionQueue.size() > 0 || bwdsubAssigns < trail.size()) &&
        !backwardSubsumptionCheck(true)) {
      ok = false;
      break;
    }

    if (asynchInterrupt) {
      elimHeap.clear();
      break;
    }

    bool failed = false;
    for (int cnt = 0; !elimHeap.empty(); cnt++) {
      Var elim = elimHeap.removeMin();
      if (asynchInterrupt) break;
      if (isEliminated(elim) || value(elim) != l_Undef) continue;

      if (verbosity >= 2 && cnt % 100 == 0) printf("elimination left: %10d\r", elimHeap.size());

      if (useAsymm) {
        // Temporarily frozen so that asymmetric branching cannot eliminate it.
        char wasFrozen = frozen[elim];
        frozen[elim] = 1;
        if (!asymmVar(elim)) {
          failed = true;
          break;
        }
        frozen[elim] = wasFrozen;
      }

      // The value is tested again because asymmVar() may have fixed the variable.
      if (useElim && value(elim) == l_Undef && !frozen[elim] && !eliminateVar(elim)) {
        failed = true;
        break;
      }
      checkGarbage(simpGarbageFrac);
    }
    if (failed) {
      ok = false;
      break;
    }
  }

  if (turnOffElim) {
    touched.clear(true);
    touchedVars.clear(true);
    occurs.clear(true);
    nOcc.clear(true);
    elimHeap.clear(true);
    subsumptionQueue.clear(true);

    // These precede the collection below: relocAll() must skip the lists just released, and the
    // new arena copies extra_clause_field.
    useSimplification = false;
    pruneSatisfied = true;
    arena.extra_clause_field = false;
    // Variables below this index may still be named in elimClauses, so releaseVar() does not
    // recycle them.
    maxSimpVar = nVars();

    rebuildOrderHeap();
    garbageCollect();
  } else
    checkGarbage();

  if (verbosity >= 1 && elimClauses.size() > 0)
    printf("|  Eliminated clauses:     %10.2f Mb                                      |\n",
           double(elimClauses.size()) * sizeof(uint32_t) / (1024 * 1024));

  return ok;
}

void SimpSolver::relocAll(ClauseAllocator& to) {
  if (!useSimplification) return;

  for (int v = 0; v < nVars(); v++) {
    vec<ClauseRef>& cs = occurs.lookup(v);
    for (int j = 0; j < cs.size(); j++) arena.reloc(cs[j], to);
  }

  // Cycles the queue once, reinserting live clauses under their new references; counting from the
  // original size keeps the loop off its own insertions.
  for (int i = subsumptionQueue.size(); i > 0; i--) {
    ClauseRef cr = subsumptionQueue.peek();
    subsumptionQueue.pop();
    if (arena[cr].mark()) continue;
    arena.reloc(cr, to);
    subsumptionQueue.insert(cr);
  }

  arena.reloc(bwdsubTmpUnit, to);
}

void SimpSolver::garbageCollect() {
  ClauseAllocator to(arena.size() > arena.wasted() ? arena.size() - arena.wasted() : 1);
  to.extra_clause_field = arena.extra_clause_field;
  relocAll(to);
  Solver::relocAll(to);
  if (verbosity >= 2)
    printf("|  Garbage collection:   %12d bytes => %12d bytes             |\n",
           int(arena.size() * ClauseAllocator::Unit_Size),
           int(to.size() * ClauseAllocator::Unit_Size));
  to.moveTo(arena);
}

}  // namespace Cdcl
