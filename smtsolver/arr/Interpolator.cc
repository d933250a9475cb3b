/*
 * Turns the proof of an array lemma into an interpolant by asking which side of the A/B partition
 * its atoms belong to. The proof's class decides which atoms are gathered, and these go to one of
 * two trivial-interpolant overloads, for a premise with an optional conclusion or for a list of
 * literals. If the atoms fit on one side, the answer is a constant; if they divide between A and
 * B, the negated lemma is split and handed to eq_subst. Failure is reported by throwing, not by a
 * null result.
 */
#include "smtsolver/arr/Interpolator.h"

#include <typeinfo>

#include "smtsolver/arr/ArrProof.h"
#include "smtsolver/terms/TermManager.h"

namespace brox::arr {

// UNKNOWN has two sources: an atom that is itself neither, or a clash of sides. Folding 0, 2, 1
// gives 0 and then 4, so callers must ask for each atom's status again before splitting.
int Interpolator::get_common_status(int a, int b) {
  if (a == AB_MIXED || b == AB_MIXED) return AB_MIXED;
  if (a == UNKNOWN || b == UNKNOWN) return UNKNOWN;
  if (a == AB_COMMON) return b;
  if (b == AB_COMMON) return a;
  return a == b ? a : UNKNOWN;
}

const Term_* Interpolator::get_interpolant(const StatusFn& status, const EqSubstFn& eq_subst,
                                           const LemmaProof* proof) {
  if (const auto* w = dynamic_cast<const WriteProof*>(proof)) {
    const bool saved = manager->simplify_enabled;
    // With simplification on, the read of a write at its own index could fold to the written
    // element, leaving a trivial equation with no read in it. The flag is shared through the
    // manager, so it is restored on the throwing path too.
    manager->simplify_enabled = false;
    const Term_* r;
    try {
      r = manager->make_array_read(w->write, w->index);
    } catch (...) {
      manager->simplify_enabled = saved;
      throw;
    }
    manager->simplify_enabled = saved;
    const Term_* e = manager->make_equal(r, w->write->get_child(2));
    return get_trivial_interpolant(status, eq_subst, e, nullptr);
  }
  if (const auto* c = dynamic_cast<const ConstProof*>(proof)) {
    return get_trivial_interpolant(status, eq_subst, c->premise, c->conclusion);
  }
  if (const auto* r = dynamic_cast<const RoWProof*>(proof)) {
    return get_trivial_interpolant(status, eq_subst, r->literals);
  }
  if (dynamic_cast<const ExtProof*>(proof) != nullptr) {
    throw error("unsupported proof type arr::ExtProof");
  }
  throw error(std::string("unknown proof type: ") + typeid(*proof).name());
}

const Term_* Interpolator::get_trivial_interpolant(const StatusFn& status,
                                                   const EqSubstFn& eq_subst, const Term_* p,
                                                   const Term_* q) {
  const int sp = status(p);
  const int sq = q != nullptr ? status(q) : AB_COMMON;
  const int s = q != nullptr ? get_common_status(sp, sq) : sp;
  // The refuted literals all lie in B, so A need contribute nothing: true. In the A-local or
  // common case they contradict A's side alone: false.
  if (s == B_LOCAL) return manager->true_term;
  if (s == AB_MIXED) throw error("uncolorable atom found in Array proof");
  if (s == A_LOCAL || s == AB_COMMON) return manager->false_term;
  if (q != nullptr) {
    // The lemma is (not p) or q: what it refutes is p together with not q,
    // and those are the literals the sides must be split into.
    std::vector<TheoryLit> a;
    std::vector<TheoryLit> b;
    size_t placed = 0;
    for (auto [lit, st] : {std::pair{TheoryLit(p), sp}, std::pair{TheoryLit(q, true), sq}}) {
      if (st == A_LOCAL) {
        a.push_back(lit);
        ++placed;
      } else if (st == B_LOCAL) {
        b.push_back(lit);
        ++placed;
      }
    }
    // Reached with 2 only when p and q are local to opposite sides; an atom of status 4 is not
    // placed, and the throw below follows.
    if (placed == 2) {
      if (const Term_* r = eq_subst(a, b)) return r;
    }
  }
  throw error("uncolored atom found in Array proof");
}

const Term_* Interpolator::get_trivial_interpolant(const StatusFn& status,
                                                   const EqSubstFn& eq_subst,
                                                   const std::vector<TheoryLit>& literals) {
  // Needs at least one literal.
  int s = status(literals[0].atom());
  bool split = s == UNKNOWN;
  for (size_t i = 1; i < literals.size() && !split; ++i) {
    s = get_common_status(s, status(literals[i].atom()));
    // Stopping here may leave a later mixed atom unseen; the placing loop below then clears `all`,
    // and the call still throws.
    if (s == UNKNOWN) split = true;
    if (s == AB_MIXED) throw error("uncolorable atom found in Array proof");
  }
  if (!split) {
    if (s == A_LOCAL || s == AB_COMMON) return manager->false_term;
    if (s == B_LOCAL) return manager->true_term;
  }
  std::vector<TheoryLit> a;
  std::vector<TheoryLit> b;
  bool all = true;
  for (TheoryLit l : literals) {
    const int st = status(l.atom());
    if (st == A_LOCAL) {
      // The lemma is a disjunction, so its refutation is the conjunction of the negated literals.
      a.push_back(~l);
    } else if (st == B_LOCAL) {
      b.push_back(~l);
    } else {
      all = false;
    }
  }
  if (all) {
    if (const Term_* r = eq_subst(a, b)) return r;
  }
  throw error("uncolorable Array proof");
}

}  // namespace brox::arr
