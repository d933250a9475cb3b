/*
 * Keeps one polarity per term and widens it to both when a term turns up the other way. Each
 * change leaves a frame on the trail, so popping a backtrack point restores the earlier table
 * exactly.
 */
#include "smtsolver/preprocessing/PolarityChecker.h"

#include "smtsolver/terms/TermManager.h"

namespace brox {

namespace {

Polarity flip(Polarity p) {
  if (p == POL_POSITIVE) return POL_NEGATIVE;
  if (p == POL_NEGATIVE) return POL_POSITIVE;
  return p;
}

}  // namespace

// One lookup: assumptions bring the same literals back at every check.
Polarity PolarityChecker::update_polarity(const Term_* t, Polarity p) {
  auto it = polarities.find(t);
  if (it == polarities.end()) {
    trail.push_back({1, t});
    polarities.insert({t, p});
    return p;
  }
  // The frame's kind holds the old polarity, which is all the undo needs: a positive entry met
  // negatively leaves kind 2 and becomes POL_BOTH.
  Polarity& q = it->second;
  if (q == POL_NEGATIVE) {
    if (p != POL_NEGATIVE) {
      trail.push_back({3, t});
      q = POL_BOTH;
    }
  } else if (q == POL_POSITIVE) {
    if (p != POL_POSITIVE) {
      trail.push_back({2, t});
      q = POL_BOTH;
    }
  } else {
    q = POL_BOTH;
  }
  return q;
}

// Records the atom alone; unlike add_formula, it does not descend into operands.
void PolarityChecker::add_literal(const Term_* atom, bool negated) {
  if (is_enabled) update_polarity(atom, negated ? POL_NEGATIVE : POL_POSITIVE);
}

void PolarityChecker::add_formula(const Term_* f) {
  if (!is_enabled) return;
  work.clear();
  work.emplace_back(f, POL_POSITIVE);
  while (!work.empty()) {
    const auto [t, p] = work.back();
    work.pop_back();
    auto it = polarities.find(t);
    // A merge that changes nothing is not expanded again.
    if (it != polarities.end() && (it->second == POL_BOTH || it->second == p)) continue;
    // Operands receive the merged polarity q, not p: a conjunction first seen positively and now
    // negatively passes POL_BOTH down.
    const Polarity q = update_polarity(t, p);
    if (t->get_type() != mgr->bool_type) continue;
    const Symbol* s = t->get_symbol();
    if (s == mgr->and_symbol || s == mgr->or_symbol) {
      work.emplace_back(t->get_child(0), q);
      work.emplace_back(t->get_child(1), q);
    } else if (s == mgr->not_symbol) {
      work.emplace_back(t->get_child(0), flip(q));
    } else if (s == mgr->iff_symbol) {
      // Each side of a <-> b occurs both plain and negated in (~a | b) & (~b | a), whatever the
      // polarity above.
      work.emplace_back(t->get_child(0), POL_BOTH);
      work.emplace_back(t->get_child(1), POL_BOTH);
    }
  }
}

Polarity PolarityChecker::operator()(const Term_* t) const {
  if (t->get_type() != mgr->bool_type) {
    throw error("polarity information is meaningful only for terms of type Bool");
  }
  auto it = polarities.find(t);
  return it == polarities.end() ? POL_NONE : it->second;
}

// Newest first matters: a term entered and then widened since the point is first set back, then
// erased. The other order would insert it again.
void PolarityChecker::pop_backtrack_point() {
  while (!trail.empty()) {
    const UndoFrame f = trail.back();
    trail.pop_back();
    switch (f.kind) {
      case 0:
        return;
      case 1:
        polarities.erase(f.term);
        break;
      case 2:
        polarities[f.term] = POL_POSITIVE;
        break;
      case 3:
        polarities[f.term] = POL_NEGATIVE;
        break;
      default:
        break;
    }
  }
}

}  // namespace brox
