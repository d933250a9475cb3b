// Conflict analysis and learnt-clause minimisation of the core solver. In
// proof mode top-level literals stay in play and every resolution step is
// recorded, so that each learnt clause has a complete derivation.
#include "cdclsat/ProofManager.h"
#include "cdclsat/Solver.h"
#include "cdclsat/Sort.h"

namespace Cdcl {

namespace {
// seenUndef must stay 0, because analyze and analyzeFinal test a mark as a truth value.
enum { seenUndef = 0, seenSource = 1, seenRemovable = 2, seenFailed = 3 };
}

// Resolves the conflict clause with reasons, newest assignment first, until a single literal of
// the current level is left. outLearnt must arrive empty; the asserting literal ends up at index
// 0.
ProofNode Solver::analyze(ClauseRef confl, vec<Lit>& outLearnt, int& outBtlevel) {
  int pathC = 0;
  Lit p = lit_Undef;

  outLearnt.push();  // room for the asserting literal
  int index = trail.size() - 1;
  if (proofEnabled) {
    proofPivots.clear();
    proofAntecedents.clear();
    proofAntecedents.push(proofManager->ref(proofManager->lookup(confl)));
  }

  do {
    Clause& c = arena[confl];
    if (c.learnt()) claBumpActivity(c);

    // A reason clause holds its implied literal at index 0, the one being resolved on, so only the
    // conflict clause is read from 0.
    for (int j = (p == lit_Undef) ? 0 : 1; j < c.size(); j++) {
      Lit q = c[j];
      Var vq = var(q);
      if (seen[vq] || (!proofEnabled && level(vq) == 0)) continue;
      varBumpActivity(vq);
      seen[vq] = seenSource;
      if (level(vq) >= decisionLevel())
        pathC++;
      else
        outLearnt.push(q);
    }

    while (!seen[var(trail[index--])]) {
    }
    p = trail[index + 1];
    confl = reason(var(p));
    seen[var(p)] = seenUndef;
    pathC--;
    // The last literal is kept, not resolved on: with two current-level literals in the conflict
    // and none added by the first reason, pathC goes 2, 1, 0 and one pivot is recorded.
    if (proofEnabled && pathC > 0 && confl != CRef_Undef) {
      proofPivots.push(var(p));
      proofAntecedents.push(proofManager->ref(proofManager->lookup(confl)));
    }
  } while (pathC > 0);
  outLearnt[0] = ~p;

  // In proof mode the list first gathers only the literals to resolve away; the kept ones join it
  // afterwards, just to have their marks cleared.
  if (proofEnabled)
    analyzeToClear.clear();
  else
    outLearnt.copyTo(analyzeToClear);

  int i, j;
  if (ccminMode == 2) {
    for (i = j = 1; i < outLearnt.size(); i++)
      if (reason(var(outLearnt[i])) == CRef_Undef || !litRedundant(outLearnt[i]))
        outLearnt[j++] = outLearnt[i];
  } else if (ccminMode == 1) {
    // Drops a literal when the other literals of its reason are all marked. Dropped literals keep
    // their marks, so later ones may still lean on them.
    for (i = j = 1; i < outLearnt.size(); i++) {
      Var x = var(outLearnt[i]);
      if (reason(x) == CRef_Undef) {
        outLearnt[j++] = outLearnt[i];
        continue;
      }
      const Clause& c = arena[reason(x)];
      bool keep = false;
      for (int k = 1; k < c.size(); k++)
        if (!seen[var(c[k])] && (proofEnabled || level(var(c[k])) > 0)) {
          keep = true;
          break;
        }
      if (keep)
        outLearnt[j++] = outLearnt[i];
      else if (proofEnabled)
        analyzeToClear.push(outLearnt[i]);
    }
  } else
    i = j = outLearnt.size();

  maxLiterals += outLearnt.size();
  outLearnt.shrink(i - j);
  totLiterals += outLearnt.size();

  if (proofEnabled) {
    // Resolve away the dropped literals, latest assignment first, so that
    // each reason's other literals are in the clause or resolved later.
    sort(analyzeToClear, analyze_ccmin_lt(trailPos));
    for (int k = 0; k < analyzeToClear.size(); k++) {
      Var x = var(analyzeToClear[k]);
      if (seen[x] == seenFailed) continue;
      proofPivots.push(x);
      proofAntecedents.push(proofManager->ref(proofManager->lookup(reason(x))));
    }
    for (int k = 0; k < outLearnt.size(); k++) analyzeToClear.push(outLearnt[k]);
  }

  if (outLearnt.size() == 1)
    outBtlevel = 0;
  else {
    // The highest level among the other literals is the backjump level, where all of them are
    // still false. Levels 9, 2, 5, 3 become 9, 5, 2, 3 and outBtlevel is 5.
    int maxI = 1;
    for (int k = 2; k < outLearnt.size(); k++)
      if (level(var(outLearnt[k])) > level(var(outLearnt[maxI]))) maxI = k;
    Lit tmp = outLearnt[maxI];
    outLearnt[maxI] = outLearnt[1];
    outLearnt[1] = tmp;
    outBtlevel = level(var(tmp));
  }

  for (int k = 0; k < analyzeToClear.size(); k++) seen[var(analyzeToClear[k])] = seenUndef;

  if (!proofEnabled) return nullptr;
  // Without a pivot nothing was resolved, so the conflict clause's own node stands for the learnt
  // clause.
  if (proofPivots.size() == 0) return proofAntecedents[0];
  return proofManager->mkRes(proofPivots, proofAntecedents);
}

// Depth-first search through reasons with an explicit stack; p must have a reason. True means that
// every branch ends in covered literals, so p can be dropped.
bool Solver::litRedundant(Lit p) {
  analyzeStack.clear();
  int top = analyzeToClear.size();
  const Clause* c = &arena[reason(var(p))];
  Lit cur = p;
  uint32_t i = 1;

  for (;;) {
    if (i < uint32_t(c->size())) {
      Lit l = (*c)[i];
      Var vl = var(l);
      if ((!proofEnabled && level(vl) == 0) || seen[vl] == seenSource ||
          seen[vl] == seenRemovable) {
        i++;
        continue;
      }
      // A decision or a known failure cannot be covered. The literals on the stack depend on it,
      // so the unmarked ones become failed and later searches stop early there.
      if (reason(vl) == CRef_Undef || seen[vl] == seenFailed) {
        analyzeStack.push(ShrinkStackElem(0, cur));
        for (int k = 0; k < analyzeStack.size(); k++) {
          Var v = var(analyzeStack[k].l);
          if (seen[v] == seenUndef) {
            seen[v] = seenFailed;
            analyzeToClear.push(analyzeStack[k].l);
          }
        }
        // In proof mode the literals found removable during this failed
        // search are not resolved away (their parent stays in the clause).
        if (proofEnabled)
          for (int k = top; k < analyzeToClear.size(); k++)
            seen[var(analyzeToClear[k])] = seenFailed;
        return false;
      }
      analyzeStack.push(ShrinkStackElem(i, cur));
      cur = l;
      c = &arena[reason(vl)];
      i = 1;
      continue;
    }

    if (seen[var(cur)] == seenUndef) {
      seen[var(cur)] = seenRemovable;
      analyzeToClear.push(cur);
    }
    if (analyzeStack.size() == 0) {
      // p still carries seenSource from analyze, so the step above did not list it, yet the proof
      // must resolve it away.
      if (proofEnabled) analyzeToClear.push(p);
      return true;
    }
    i = analyzeStack.last().i + 1;
    cur = analyzeStack.last().l;
    c = &arena[reason(var(cur))];
    analyzeStack.pop();
  }
}

// Collects p and the negation of each decision reached by following reasons back from p.
void Solver::analyzeFinal(Lit p, LSet& outConflict) {
  outConflict.clear();
  outConflict.insert(p);
  if (decisionLevel() == 0) return;

  seen[var(p)] = 1;
  for (int i = trail.size() - 1; i >= trailLim[0]; i--) {
    Var x = var(trail[i]);
    if (!seen[x]) continue;
    if (reason(x) == CRef_Undef) {
      outConflict.insert(~trail[i]);
      if (proofEnabled) {
        // The assumption enters the proof as a one-literal input clause.
        addTmp.clear();
        addTmp.push(trail[i]);
        ClauseRef cr = arena.alloc(addTmp, false);
        proofManager->store(cr, proofManager->mkLeaf(cr));
        varData[x].reason = cr;
      }
    } else {
      const Clause& c = arena[reason(x)];
      // Level 0 variables lie below trailLim[0], where this loop would not reach them to clear the
      // mark again.
      for (int j = 1; j < c.size(); j++)
        if (level(var(c[j])) > 0) seen[var(c[j])] = 1;
    }
    seen[x] = 0;
  }
  // Needed when p was assigned at level 0, which the loop does not visit.
  seen[var(p)] = 0;
}

}  // namespace Cdcl
