/*
 * Decides satisfiability by conflict-driven clause learning over one clause arena. newVar() and
 * addClause_() build the problem at the top level; solve_() calls search() with a conflict
 * allowance per restart, and search() alternates propagate() with learning, backjumping and
 * branching. Watchers, reasons and clause lists refer to clauses by arena reference, so relocAll()
 * must rewrite them when a collection moves the clauses. In proof mode units are stored as clauses
 * too, and a removed clause can stay allocated. Once ok is false, adding clauses and solving fail
 * at once.
 */
#include "cdclsat/Solver.h"

#include <climits>
#include <cmath>
#include <cstdlib>

#include "cdclsat/Options.h"
#include "cdclsat/ProofManager.h"
#include "cdclsat/Sort.h"
#include "cdclsat/System.h"

namespace Cdcl {

namespace {
// Many solvers hold only a handful of clauses and live for one query, so the
// clause arena starts small and grows geometrically as clauses arrive.
const uint32_t initialArenaWords = 1024;
}  // namespace

Solver::Solver(bool proof)
    : verbosity(0),
      varDecay(opt_var_decay),
      clauseDecay(opt_clause_decay),
      randomVarFreq(opt_random_var_freq),
      randomSeed(opt_random_seed),
      lubyRestart(opt_luby_restart),
      ccminMode(opt_ccmin_mode),
      phaseSaving(opt_phase_saving),
      randomPolarity(false),
      defaultPolarity(l_Undef),
      randomInitActivity(opt_rnd_init_act),
      garbageFrac(opt_garbage_frac),
      minLearntsLimit(opt_min_learnts_lim),
      restartFirst(opt_restart_first),
      restartInc(opt_restart_inc),
      learntSizeFactor(1.0 / 3.0),
      learntSizeInc(1.1),
      learntSizeAdjustStart(100),
      learntSizeAdjustInc(1.5),
      solves(0),
      starts(0),
      decisions(0),
      rndDecisions(0),
      propagations(0),
      conflicts(0),
      decVars(0),
      numClauses(0),
      numLearnts(0),
      clausesLiterals(0),
      learntsLiterals(0),
      maxLiterals(0),
      totLiterals(0),
      watches(WatcherDeleted(arena)),
      orderHeap(VarOrderLt(activity)),
      ok(true),
      clauseInc(1),
      varInc(1),
      qhead(0),
      simpDbAssigns(-1),
      simpDbProps(0),
      progress(0),
      pruneSatisfied(true),
      nextVar(0),
      arena(initialArenaWords),
      proofEnabled(proof),
      proofManager(nullptr),
      maxLearnts(0),
      learntSizeAdjustConfl(0),
      learntSizeAdjustCnt(0),
      conflictBudget(-1),
      propagationBudget(-1),
      decisionBudget(-1),
      asynchInterrupt(false) {
  // Saved phases would make the branching sign depend on search history;
  // callers rely on the polarity they ask for.
  phaseSaving = 0;
  if (proofEnabled) proofManager = new ProofManager(this);
}

Solver::~Solver() {
  delete proofManager;
}

Var Solver::newVar(lbool upol, bool dvar) {
  Var v;
  // simplify() frees an index only after taking its variable off the trail.
  if (freeVars.size() > 0) {
    v = freeVars.last();
    freeVars.pop();
  } else
    v = nextVar++;

  watches.init(mkLit(v, false));
  watches.init(mkLit(v, true));
  assigns.insert(v, l_Undef);
  varData.insert(v, mkVarData(CRef_Undef, 0));
  activity.insert(v, randomInitActivity ? drand(randomSeed) * 0.00001 : 0);
  seen.insert(v, 0);
  // Without another preference, sign 1 makes branching try the variable as false first.
  polarity.insert(v, 1);
  userPolarity.insert(v, upol);
  decision.reserve(v);
  if (proofEnabled) trailPos.insert(v, -1);
  // A variable is on the trail at most once, so this much room is enough.
  trail.capacity(v + 1);
  setDecisionVar(v, dvar);
  return v;
}

void Solver::setDecisionVar(Var v, bool b) {
  // Counting only real changes keeps decVars right when the flag is set twice.
  if (b && !decision[v])
    decVars++;
  else if (!b && decision[v])
    decVars--;
  decision[v] = b;
  insertVarOrder(v);
}

void Solver::releaseVar(Lit l) {
  if (value(l) != l_Undef) return;
  addTmp.clear();
  addTmp.push(l);
  addClause_(addTmp);
  // In proof mode the clauses of the variable stay allocated and watched
  // (they are proof leaves or reasons), so handing its index out again would
  // let them constrain the new variable: the index is retired instead.
  if (!proofEnabled) releasedVars.push(var(l));
}

bool Solver::addClause_(vec<Lit>& ps) {
  checkDeclared(ps);
  if (!ok) return false;

  // Sorting puts equal and opposite literals side by side, so comparing with the last kept literal
  // p is enough: for a, a, ~a the second a is dropped and ~a ends the call as a tautology. In
  // proof mode literals false at the top level are kept.
  sort(ps);
  Lit p = lit_Undef;
  int i, j;
  for (i = j = 0; i < ps.size(); i++) {
    if (value(ps[i]) == l_True || ps[i] == ~p) return true;
    if (ps[i] != p && (proofEnabled || value(ps[i]) != l_False)) ps[j++] = p = ps[i];
  }
  ps.shrink(i - j);

  if (ps.size() == 0) {
    // Nothing to derive the empty clause from: a refutation left over from
    // an earlier answer must not pass for this one.
    if (proofEnabled) proofManager->reset();
    return ok = false;
  }

  if (!proofEnabled) {
    if (ps.size() == 1) {
      // Outside proof mode a unit lives only on the trail.
      uncheckedEnqueue(ps[0]);
      return ok = (propagate() == CRef_Undef);
    }
    ClauseRef cr = arena.alloc(ps, false);
    clauses.push(cr);
    attachClause(cr);
    return true;
  }

  ClauseRef cr = arena.alloc(ps, false);
  proofManager->store(cr, proofManager->mkLeaf(cr));
  clauses.push(cr);

  // A unit has no second literal to watch, so it is stored but not attached, and serves as the
  // reason of its literal.
  if (ps.size() == 1) {
    if (value(ps[0]) == l_Undef) {
      uncheckedEnqueue(ps[0], cr);
      ClauseRef confl = propagate();
      if (confl == CRef_Undef) return true;
      buildRefutation(confl);
    } else
      buildRefutation(cr);
    return ok = false;
  }

  Clause& c = arena[cr];
  // Brings up to two literals that are not false to the front, where the watches go: with a and b
  // false, (a b c d) becomes (c d a b).
  for (int pos = 0; pos < 2; pos++) {
    if (value(c[pos]) != l_False) continue;
    for (int k = pos + 1; k < c.size(); k++)
      if (value(c[k]) != l_False) {
        Lit tmp = c[pos];
        c[pos] = c[k];
        c[k] = tmp;
        break;
      }
  }
  // The first literal is still false only if all of them are.
  if (value(c[0]) == l_False) {
    buildRefutation(cr);
    return ok = false;
  }
  // The clause is watched even when it is unit at the top level, so that
  // the attachment counters match what removal later subtracts.
  attachClause(cr);
  // With the second literal false, c[0] is the only one left that can satisfy the clause, so it is
  // propagated.
  if (value(c[1]) != l_False) return ok;
  uncheckedEnqueue(c[0], cr);
  ClauseRef confl = propagate();
  if (confl != CRef_Undef) {
    buildRefutation(confl);
    ok = false;
  }
  return ok;
}

void Solver::attachClause(ClauseRef cr) {
  const Clause& c = arena[cr];
  // Lists are indexed by the negated literal: when p becomes true, watches[p] holds the clauses in
  // which ~p has just become false. The other watched literal serves as blocker.
  watches[~c[0]].push(Watcher(cr, c[1]));
  watches[~c[1]].push(Watcher(cr, c[0]));
  if (c.learnt()) {
    numLearnts++;
    learntsLiterals += c.size();
  } else {
    numClauses++;
    clausesLiterals += c.size();
  }
}

void Solver::detachClause(ClauseRef cr, bool strict) {
  const Clause& c = arena[cr];
  // The strict form scans both lists now; the lazy one only smudges them.
  if (strict) {
    remove(watches[~c[0]], Watcher(cr, c[1]));
    remove(watches[~c[1]], Watcher(cr, c[0]));
  } else {
    watches.smudge(~c[0]);
    watches.smudge(~c[1]);
  }
  if (c.learnt()) {
    numLearnts--;
    learntsLiterals -= c.size();
  } else {
    numClauses--;
    clausesLiterals -= c.size();
  }
}

bool Solver::locked(ClauseRef cr) const {
  const Clause& c = arena[cr];
  Var v = var(c[0]);
  // propagate() leaves the implied literal at c[0], so one reason is enough to check. Outside
  // proof mode cancelUntil() does not clear reasons, so the literal must also be true.
  return reason(v) == cr && (proofEnabled || value(c[0]) == l_True);
}

void Solver::removeClause(ClauseRef cr) {
  Clause& c = arena[cr];
  if (c.size() >= 2) detachClause(cr);
  // In proof mode a clause that is a reason, or that remove() does not release, is detached but
  // stays allocated.
  if (proofEnabled) {
    if (reason(var(c[0])) == cr) return;
    if (!proofManager->remove(cr)) return;
  }
  // Otherwise the reason would name freed memory.
  if (locked(cr)) varData[var(c[0])].reason = CRef_Undef;
  c.mark(1);
  arena.free(cr);
}

bool Solver::satisfied(const Clause& c) const {
  for (int i = 0; i < c.size(); i++)
    if (value(c[i]) == l_True) return true;
  return false;
}

void Solver::cancelUntil(int lvl) {
  if (decisionLevel() <= lvl) return;
  for (int c = trail.size() - 1; c >= trailLim[lvl]; c--) {
    Var x = var(trail[c]);
    assigns[x] = l_Undef;
    if (proofEnabled) {
      varData[x].reason = CRef_Undef;
      trailPos[x] = -1;
    }
    // At 2 every undone sign is saved, at 1 only those set after the latest decision.
    if (phaseSaving > 1 || (phaseSaving == 1 && c > trailLim.last())) polarity[x] = sign(trail[c]);
    // pickBranchLit() pops variables, so an unassigned one must be put back.
    insertVarOrder(x);
  }
  qhead = trailLim[lvl];
  trail.shrink(trail.size() - trailLim[lvl]);
  trailLim.shrink(trailLim.size() - lvl);
}

Lit Solver::pickBranchLit() {
  Var next = var_Undef;
  for (int i = 0; i < preferred.size(); i++)
    if (value(preferred[i]) == l_Undef) {
      next = preferred[i];
      break;
    }

  // A random pick stays in the heap and may already be assigned; the loop below then replaces it.
  if (next == var_Undef && drand(randomSeed) < randomVarFreq && !orderHeap.empty()) {
    next = orderHeap[irand(randomSeed, orderHeap.size())];
    if (value(next) == l_Undef && decision[next]) rndDecisions++;
  }

  while (next == var_Undef || value(next) != l_Undef || !decision[next]) {
    if (orderHeap.empty()) return lit_Undef;
    next = orderHeap.removeMin();
  }

  lbool pol = userPolarity[next];
  if (pol == l_Undef) pol = defaultPolarity;
  // The second argument is the sign, so l_True asks for the negative literal.
  if (pol != l_Undef) return mkLit(next, pol == l_True);
  if (randomPolarity) return mkLit(next, drand(randomSeed) < 0.5);
  return mkLit(next, polarity[next]);
}

ClauseRef Solver::propagate() {
  ClauseRef confl = CRef_Undef;
  int numProps = 0;
  // Local copies of the value table and the arena base: enqueuing writes
  // bytes, which the compiler must otherwise assume may alias every field,
  // reloading them on each watcher. Neither moves while propagating.
  const lbool* const vals = assigns.begin();
  uint32_t* const mem = reinterpret_cast<uint32_t*>(arena.lea(0));
  auto valueOf = [vals](Lit l) { return vals[var(l)] ^ sign(l); };

  while (qhead < trail.size()) {
    Lit p = trail[qhead++];
    Lit falseLit = ~p;
    vec<Watcher>& ws = watches.lookup(p);
    Watcher *i, *j, *end;
    numProps++;

    // i reads and j writes: kept watchers are compacted in place, and one that moves to another
    // list is simply not copied.
    for (i = j = ws.begin(), end = i + ws.size(); i != end;) {
      // A true blocker satisfies the clause without touching it.
      Lit blocker = i->blocker;
      if (valueOf(blocker) == l_True) {
        *j++ = *i++;
        continue;
      }

      ClauseRef cr = i->cref;
      Clause& c = *reinterpret_cast<Clause*>(mem + cr);
      // Puts the false literal second, so that c[0] is the one to propagate; locked() relies on
      // this.
      if (c[0] == falseLit) {
        c[0] = c[1];
        c[1] = falseLit;
      }
      i++;

      Lit first = c[0];
      Watcher w(cr, first);
      if (first != blocker && valueOf(first) == l_True) {
        *j++ = w;
        continue;
      }

      Lit* lits = &c[0];
      Lit* stop = lits + c.size();
      Lit* k = lits + 2;
      while (k != stop && valueOf(*k) == l_False) k++;
      if (k != stop) {
        lits[1] = *k;
        *k = falseLit;
        // Never the list being walked: lits[1] is not false, while the literal watched through ws
        // is.
        watches[~lits[1]].push(w);
        continue;
      }

      *j++ = w;
      // On a conflict the remaining watchers must still be copied, or the shrink below would lose
      // them; moving qhead to the end stops the outer loop.
      if (valueOf(first) == l_False) {
        confl = cr;
        qhead = trail.size();
        while (i < end) *j++ = *i++;
      } else
        uncheckedEnqueue(first, cr);
    }
    ws.shrink_(int(i - j));
  }
  propagations += numProps;
  simpDbProps -= numProps;
  return confl;
}

void Solver::varBumpActivity(Var v, double inc) {
  // Scaling the activities and the increment by one factor keeps their order, so the heap stays
  // valid, and avoids overflow.
  if ((activity[v] += inc) > 1e100) {
    for (int i = 0; i < nVars(); i++) activity[i] *= 1e-100;
    varInc *= 1e-100;
  }
  if (orderHeap.inHeap(v)) orderHeap.decrease(v);
}

void Solver::claBumpActivity(Clause& c) {
  c.setActivity(float(c.activity() + clauseInc));
  // The limit is lower than for variables because a float ends near 3.4e38.
  if (c.activity() > 1e20) {
    for (int i = 0; i < learnts.size(); i++) {
      Clause& l = arena[learnts[i]];
      l.setActivity(float(l.activity() * 1e-20));
    }
    clauseInc *= 1e-20;
  }
}

namespace {

struct reduceDB_lt {
  ClauseAllocator& ca;
  explicit reduceDB_lt(ClauseAllocator& ca_) : ca(ca_) {}
  bool operator()(ClauseRef x, ClauseRef y) const {
    // Longer clauses sort ahead of two-literal ones and among themselves by rising activity, so
    // the half that reduceDB() may drop comes first.
    return ca[x].size() > 2 && (ca[y].size() == 2 || ca[x].activity() < ca[y].activity());
  }
};

}  // namespace

void Solver::reduceDB() {
  // Clauses in the second half go too if their activity is below this: an increment of 1 over 1000
  // clauses gives 0.001.
  double extraLim = clauseInc / learnts.size();
  sort(learnts, reduceDB_lt(arena));
  int i, j;
  for (i = j = 0; i < learnts.size(); i++) {
    ClauseRef cr = learnts[i];
    const Clause& c = arena[cr];
    // A one-literal learnt clause that is no reason stands for an assumption
    // that failed in an earlier solve (proof mode): it takes no further part
    // in search, and keeping it would grow the list, and the cost of every
    // reduction, with each solve. Its proof leaf stays with the proof manager.
    bool reducible = c.size() > 2 && (i < learnts.size() / 2 || c.activity() < extraLim);
    if ((reducible || c.size() == 1) && !locked(cr))
      removeClause(cr);
    else
      learnts[j++] = cr;
  }
  learnts.shrink(i - j);
  checkGarbage();
}

void Solver::removeSatisfied(vec<ClauseRef>& cs) {
  int i, j;
  for (i = j = 0; i < cs.size(); i++) {
    Clause& c = arena[cs[i]];
    if (satisfied(c)) {
      removeClause(cs[i]);
      continue;
    }
    // Trimming starts at index 2 because the first two literals are watched. Stepping k back has
    // the literal just moved in tested as well. In proof mode the clause must keep the literals
    // its proof was recorded for.
    if (!proofEnabled)
      for (int k = 2; k < c.size(); k++)
        if (value(c[k]) == l_False) {
          c[k--] = c[c.size() - 1];
          c.pop();
        }
    cs[j++] = cs[i];
  }
  cs.shrink(i - j);
}

void Solver::rebuildOrderHeap() {
  // Every unassigned decision variable is in the heap (the search relies on
  // it to find them all), so the heap alone holds the ones to keep; sorted
  // they come in the order of a walk over all variables. Walking the heap
  // costs what is left to decide, not every variable assigned at the top
  // level by earlier calls.
  vec<Var> vs;
  for (int i = 0; i < orderHeap.size(); i++) {
    const Var v = orderHeap[i];
    if (decision[v] && value(v) == l_Undef) vs.push(v);
  }
  sort(vs);
  orderHeap.build(vs);
}

bool Solver::simplify() {
  if (!ok) return false;
  ClauseRef confl = propagate();
  if (confl != CRef_Undef) {
    buildRefutation(confl);
    return ok = false;
  }

  // Nothing to gain without new top-level assignments, and not yet due while simpDbProps is
  // positive.
  if (nAssigns() == simpDbAssigns || simpDbProps > 0) return true;

  removeSatisfied(learnts);
  if (pruneSatisfied) {
    removeSatisfied(clauses);

    // The released variables may leave the trail only after both clause lists have been pruned of
    // them; then newVar() can hand out their indices again. seen is a scratch flag here and is
    // cleared afterwards.
    if (releasedVars.size() > 0) {
      for (int i = 0; i < releasedVars.size(); i++) seen[releasedVars[i]] = 1;
      int i, j;
      for (i = j = 0; i < trail.size(); i++)
        if (!seen[var(trail[i])]) trail[j++] = trail[i];
      trail.shrink(i - j);
      qhead = trail.size();
      for (int k = 0; k < releasedVars.size(); k++) seen[releasedVars[k]] = 0;
      for (int k = 0; k < releasedVars.size(); k++) freeVars.push(releasedVars[k]);
      releasedVars.clear();
    }
  }
  checkGarbage();
  rebuildOrderHeap();

  simpDbAssigns = nAssigns();
  // propagate() counts this down, so the next cleanup waits for about as many propagations as
  // there are literals now.
  simpDbProps = int64_t(clausesLiterals + learntsLiterals);
  return true;
}

void Solver::buildRefutation(ClauseRef cr) {
  if (proofEnabled) proofManager->buildRefutation(cr);
}

lbool Solver::search(int nofConflicts) {
  int backtrackLevel;
  int conflictC = 0;
  vec<Lit> learntClause;
  starts++;

  for (;;) {
    ClauseRef confl = propagate();
    if (confl != CRef_Undef) {
      conflicts++;
      conflictC++;
      // No decision is left to undo, so the clauses themselves are contradictory. conflict stays
      // empty, which makes solve_() clear ok.
      if (decisionLevel() == 0) {
        buildRefutation(confl);
        return l_False;
      }

      learntClause.clear();
      ProofNode pn = analyze(confl, learntClause, backtrackLevel);
      cancelUntil(backtrackLevel);

      // In proof mode even a learnt unit becomes a clause, unwatched, so that its derivation can
      // be stored under a reference.
      if (!proofEnabled && learntClause.size() == 1) {
        uncheckedEnqueue(learntClause[0]);
      } else {
        ClauseRef cr = arena.alloc(learntClause, true);
        learnts.push(cr);
        if (learntClause.size() >= 2) {
          attachClause(cr);
          claBumpActivity(arena[cr]);
        }
        uncheckedEnqueue(learntClause[0], cr);
        if (proofEnabled) proofManager->store(cr, pn);
      }

      varDecayActivity();
      claDecayActivity();

      // With the constructor's values the limit on learnt clauses rises by a tenth at conflicts
      // 100, 250 and 475, as the interval grows from 100 to 150 to 225.
      if (--learntSizeAdjustCnt == 0) {
        learntSizeAdjustConfl *= learntSizeAdjustInc;
        learntSizeAdjustCnt = int(learntSizeAdjustConfl);
        maxLearnts *= learntSizeInc;
        if (verbosity >= 1)
          printf("| %9d | %7d %8d %8d | %8d %8d %6.0f | %6.3f %% |\n", int(conflicts),
                 int(decVars) - (trailLim.size() == 0 ? trail.size() : trailLim[0]), nClauses(),
                 int(clausesLiterals), int(maxLearnts), nLearnts(),
                 double(learntsLiterals) / nLearnts(), progressEstimate() * 100);
      }
      continue;
    }

    // l_Undef makes solve_() restart, or give up if the budget is spent.
    if ((nofConflicts >= 0 && conflictC >= nofConflicts) || !withinBudget()) {
      progress = progressEstimate();
      cancelUntil(0);
      return l_Undef;
    }

    if (decisionLevel() == 0 && !simplify()) return l_False;

    // A learnt clause that is a reason cannot be dropped, and each assigned variable may have one,
    // so that many are allowed on top.
    if (learnts.size() - nAssigns() >= maxLearnts) reduceDB();

    Lit next = lit_Undef;
    // The assumption at index i owns decision level i + 1. One that is already true still opens an
    // empty level to keep this match, and after a backjump the loop places the missing ones again.
    while (decisionLevel() < assumptions.size()) {
      Lit p = assumptions[decisionLevel()];
      if (value(p) == l_True) {
        newDecisionLevel();
      } else if (value(p) == l_False) {
        // A nonempty conflict tells solve_() that only the assumptions failed, so ok stays set and
        // the solver can be asked again.
        analyzeFinal(~p, conflict);
        if (proofEnabled) {
          // The failed assumption enters the proof as a one-literal leaf, from which the
          // refutation starts.
          addTmp.clear();
          addTmp.push(p);
          ClauseRef cr = arena.alloc(addTmp, true);
          proofManager->store(cr, proofManager->mkLeaf(cr));
          learnts.push(cr);
          buildRefutation(cr);
        }
        return l_False;
      } else {
        next = p;
        break;
      }
    }

    if (next == lit_Undef) {
      decisions++;
      next = pickBranchLit();
      if (next == lit_Undef) return l_True;
    }
    newDecisionLevel();
    uncheckedEnqueue(next);
  }
}

double Solver::progressEstimate() const {
  double prog = 0;
  // Each level weighs 1/nVars of the one before: of 10 variables, 5 set at level 0 and 5 at level
  // 1 give (5 + 0.5) / 10 = 0.55.
  double F = 1.0 / nVars();
  for (int i = 0; i <= decisionLevel(); i++) {
    int beg = i == 0 ? 0 : trailLim[i - 1];
    int end = i == decisionLevel() ? trail.size() : trailLim[i];
    prog += pow(F, i) * (end - beg);
  }
  return prog / nVars();
}

// Finds the shortest run of length 2^k - 1 that covers x, then descends into the part holding x.
// For y = 2, x from 0 to 6 gives 1, 1, 2, 1, 1, 2, 4; x = 3 goes from size 7 to 3 to 1 and yields
// 2^0.
double luby(double y, int x) {
  int size, seq;
  for (size = 1, seq = 0; size < x + 1; seq++, size = 2 * size + 1) {
  }
  while (size - 1 != x) {
    size = (size - 1) >> 1;
    seq--;
    x = x % size;
  }
  return pow(y, seq);
}

static void printRule() {
  printf("===============================================================================\n");
}

lbool Solver::solve_() {
  model.clear();
  conflict.clear();
  if (!ok) return l_False;
  if (proofEnabled) proofManager->reset();

  solves++;
  // A third of the clauses by default: 9000 clauses allow 3000 learnt ones, unless minLearntsLimit
  // is higher.
  maxLearnts = nClauses() * learntSizeFactor;
  if (maxLearnts < minLearntsLimit) maxLearnts = minLearntsLimit;
  learntSizeAdjustConfl = learntSizeAdjustStart;
  learntSizeAdjustCnt = int(learntSizeAdjustConfl);
  lbool status = l_Undef;

  if (verbosity >= 1) {
    printf("============================[ Search Statistics ]==============================\n");
    printf("| Conflicts |          ORIGINAL         |          LEARNT          | Progress |\n");
    printf("|           |    Vars  Clauses Literals |    Limit  Clauses Lit/Cl |          |\n");
    printRule();
  }

  for (int currRestarts = 0; status == l_Undef; currRestarts++) {
    double restBase = lubyRestart ? luby(restartInc, currRestarts) : pow(restartInc, currRestarts);
    double allowance = restBase * restartFirst;  // large factors saturate
    status = search(allowance >= double(INT_MAX) ? INT_MAX : int(allowance));
    // Without this test a spent budget would keep the loop going, since search() returns l_Undef
    // each time.
    if (!withinBudget()) break;
  }

  if (verbosity >= 1) printRule();

  if (status == l_True) {
    model.growTo(nVars());
    // Copied before cancelUntil(0) below undoes the assignment.
    for (int i = 0; i < nVars(); i++) model[i] = value(i);
  } else if (status == l_False && conflict.size() == 0)
    ok = false;

  cancelUntil(0);
  return status;
}

bool Solver::implies(const vec<Lit>& assumps, vec<Lit>& out) {
  // Tries the assumptions on one temporary level. On success out holds only what propagation
  // added, not the assumptions; on false it is left as it was. True means that propagation found
  // no conflict, not that a model exists.
  trailLim.push(trail.size());
  for (int i = 0; i < assumps.size(); i++) {
    Lit a = assumps[i];
    if (value(a) == l_False) {
      cancelUntil(0);
      return false;
    }
    if (value(a) == l_Undef) uncheckedEnqueue(a);
  }

  int trailBefore = trail.size();
  bool ret = true;
  if (propagate() == CRef_Undef) {
    out.clear();
    for (int j = trailBefore; j < trail.size(); j++) out.push(trail[j]);
  } else
    ret = false;

  cancelUntil(0);
  return ret;
}

void Solver::relocAll(ClauseAllocator& to) {
  if (proofEnabled) proofManager->beginUpdate();

  // Cleaned first, so that watchers of dropped clauses are not relocated.
  watches.cleanAll();
  for (int v = 0; v < nVars(); v++)
    for (int s = 0; s < 2; s++) {
      vec<Watcher>& ws = watches[mkLit(v, s)];
      for (int j = 0; j < ws.size(); j++) arena.reloc(ws[j].cref, to);
    }

  for (int i = 0; i < trail.size(); i++) {
    Var v = var(trail[i]);
    ClauseRef r = reason(v);
    if (r == CRef_Undef) continue;
    // Outside proof mode a stale reason of a top-level literal may point to
    // freed memory; only reasons still in use are carried over.
    if (proofEnabled || arena[r].reloced() || locked(r)) arena.reloc(varData[v].reason, to);
  }

  for (vec<ClauseRef>* list : {&learnts, &clauses}) {
    vec<ClauseRef>& cs = *list;
    int i, j;
    for (i = j = 0; i < cs.size(); i++) {
      if (isRemoved(cs[i])) continue;
      ClauseRef old = cs[i];
      arena.reloc(cs[i], to);
      // Proof entries are keyed by reference, so a move must be reported with both the new and the
      // old one.
      if (proofEnabled) proofManager->update(cs[i], old);
      cs[j++] = cs[i];
    }
    cs.shrink(i - j);
  }

  if (proofEnabled) {
    proofManager->updateRemaining(arena, to);
    proofManager->endUpdate();
  }
}

void Solver::garbageCollect() {
  ClauseAllocator to(arena.size() > arena.wasted() ? arena.size() - arena.wasted() : 1);
  relocAll(to);
  if (verbosity >= 2)
    printf("|  Garbage collection:   %12d bytes => %12d bytes             |\n",
           int(arena.size() * ClauseAllocator::Unit_Size),
           int(to.size() * ClauseAllocator::Unit_Size));
  // Until here the old arena must stay intact, because relocation reads the clauses from it.
  to.moveTo(arena);
}

void Solver::checkGarbage(double gf) {
  // A collection also walks the watch lists of every variable and the trail:
  // waste below a share of the variables does not pay for it. Without that
  // floor a solver whose clauses are mostly satisfied at the top level (an
  // unrolling that propagates to its end) collects at every call, each time
  // over all its variables.
  const double waste = arena.wasted();
  // With gf 0.2, 3000 wasted of 10000 words pass the first test, but with 20000 variables the
  // second asks for more than 4000.
  if (waste > arena.size() * gf && waste > nVars() * gf) garbageCollect();
}

void Solver::toDimacs(const char* file, const vec<Lit>& assumps) {
  FILE* f = fopen(file, "w");
  if (f == nullptr) throw Error(std::string("could not open file ") + file);
  toDimacs(f, assumps);
  fclose(f);
}

void Solver::toDimacs(FILE* f, const vec<Lit>& assumps) {
  if (!ok) {
    // Two opposite units stand for any contradictory clause set.
    fprintf(f, "p cnf 1 2\n1 0\n-1 0\n");
    return;
  }

  vec<Var> map;
  Var max = 0;
  // Numbers variables by first use, so the output has no gaps: if only variables 7 and 3 occur, in
  // that order, they are printed as 1 and 2.
  auto mapVar = [&](Var x) {
    if (map.size() <= x || map[x] == -1) {
      map.growTo(x + 1, -1);
      map[x] = max++;
    }
    return map[x];
  };

  // The header needs the variable and clause counts up front, so this pass must skip the same
  // clauses and literals as the one that prints.
  int cnt = 0;
  for (int i = 0; i < clauses.size(); i++) {
    const Clause& c = arena[clauses[i]];
    if (satisfied(c)) continue;
    cnt++;
    for (int j = 0; j < c.size(); j++)
      if (value(c[j]) != l_False) mapVar(var(c[j]));
  }
  for (int i = 0; i < assumps.size(); i++) mapVar(var(assumps[i]));
  // Each assumption is written as a unit clause.
  cnt += assumps.size();

  fprintf(f, "p cnf %d %d\n", max, cnt);

  for (int i = 0; i < assumps.size(); i++)
    fprintf(f, "%s%d 0\n", sign(assumps[i]) ? "-" : "", mapVar(var(assumps[i])) + 1);

  for (int i = 0; i < clauses.size(); i++) {
    const Clause& c = arena[clauses[i]];
    if (satisfied(c)) continue;
    for (int j = 0; j < c.size(); j++)
      if (value(c[j]) != l_False) fprintf(f, "%s%d ", sign(c[j]) ? "-" : "", mapVar(var(c[j])) + 1);
    fprintf(f, "0\n");
  }

  if (verbosity > 0) printf("Wrote DIMACS with %d variables and %d clauses.\n", max, cnt);
}

void Solver::printStats() const {
  double cpu = cpuTime();
  double mem = memUsedPeak();
  printf("restarts              : %llu\n", (unsigned long long)starts);
  printf("conflicts             : %-12llu   (%.0f /sec)\n", (unsigned long long)conflicts,
         conflicts / cpu);
  printf("decisions             : %-12llu   (%4.2f %% random) (%.0f /sec)\n",
         (unsigned long long)decisions, (float)rndDecisions * 100 / (float)decisions,
         decisions / cpu);
  printf("propagations          : %-12llu   (%.0f /sec)\n", (unsigned long long)propagations,
         propagations / cpu);
  printf("conflict literals     : %-12llu   (%4.2f %% deleted)\n", (unsigned long long)totLiterals,
         (maxLiterals - totLiterals) * 100 / (double)maxLiterals);
  if (mem != 0) printf("Memory used           : %.2f MB\n", mem);
  printf("CPU time              : %g s\n", cpu);
}

}  // namespace Cdcl
