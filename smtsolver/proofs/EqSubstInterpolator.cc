/*
 * Computes an interpolant by rewriting one side's literals until they are all common. The A
 * literals are tried first, then the B literals with the result negated. Each try closes the
 * equalities under congruence, replaces local constants by common class roots, and repeats while
 * substitution yields new equalities. Null means that neither side could be rewritten.
 */
#include "smtsolver/proofs/EqSubstInterpolator.h"

#include "smtsolver/euf/Solver.h"
#include "smtsolver/preprocessing/ToplevelPropagator.h"
#include "smtsolver/proofs/TheoryAtomClassifier.h"
#include "smtsolver/terms/TermManager.h"

namespace brox::itp {

// Leaves the preferred root in x: a numeral first, then a common term, then the larger class.
// inline_equalities skips classes whose root is not common, so this order decides which local
// constants can go.
void EqSubstItpRootSelector::operator()(euf::EqNode*& x, euf::EqNode*& y) {
  if (x->kind() != euf::EqNode::TERM) {
    if (x->class_size() < y->class_size()) std::swap(x, y);
    return;
  }
  auto numeral = [this](const euf::EqNode* n) {
    return term_manager->number_values.contains(n->term->get_symbol());
  };
  if (numeral(x)) return;
  if (numeral(y)) {
    std::swap(x, y);
    return;
  }
  const bool cx = classifier->classify(x->term, false) == TheoryAtomClassifier::AB_COMMON;
  const bool cy =
      y->term != nullptr && classifier->classify(y->term, false) == TheoryAtomClassifier::AB_COMMON;
  if (cx == cy) {
    if (x->class_size() < y->class_size()) std::swap(x, y);
  } else if (cy) {
    std::swap(x, y);
  }
}

bool EqSubstInterpolator::common(const Term_* t) const {
  return classifier->classify(t, false) == TheoryAtomClassifier::AB_COMMON;
}

bool EqSubstInterpolator::as_constant(const Term_* t) const {
  return term_manager->is_constant(t->get_symbol()) || term_manager->is_term_ite(t->get_symbol());
}

const Term_* EqSubstInterpolator::get_interpolant(const std::vector<TheoryLit>& a_lits,
                                                  const std::vector<TheoryLit>& b_lits) {
  if (const Term_* r = inline_equalities(a_lits)) return r;
  const Term_* r = inline_equalities(b_lits);
  // r follows from the B literals, so its negation is the form that A implies.
  return r == nullptr ? nullptr : term_manager->make_not(r);
}

const Term_* EqSubstInterpolator::inline_equalities(const std::vector<TheoryLit>& lits) {
  TermManager* m = term_manager;
  EqSubstItpRootSelector selector(m, classifier);
  euf::Solver engine(m);
  engine.root_selector = &selector;
  engine.deduction_level = 0;
  ToplevelPropagator propagator(m, nullptr, false, true);
  hsh::HashSet<const Term_*> equalities;
  auto is_eq = [m](const Term_* t) { return m->equality_symbol_set.contains(t->get_symbol()); };
  for (const TheoryLit& l : lits) {
    if (!l.negative() && is_eq(l.atom())) equalities.insert(l.atom());
  }
  engine.push_checkpoint();
  for (;;) {
    // Undoes the previous round; the checkpoint pushed before the loop gives the first round
    // something to pop.
    engine.backtrack(1);
    engine.push_checkpoint();
    for (const Term_* e : equalities) {
      engine.tell_atom(e);
      engine.push_constraint(e, true);
    }
    if (!engine.check()) return m->false_term;
    TermList reps;
    engine.get_all_representatives(&reps);
    TermList q;
    TermList from;
    TermList to;
    for (const Term_* r : reps) {
      if (r->get_symbol()->get_output_type() == m->bool_type || !common(r)) continue;
      TermList members;
      engine.get_congruence_class(r, members);
      for (const Term_* t : members) {
        if (t == r) continue;
        if (common(t)) {
          // Keeps what common terms owe to a local one: with x local, x = a and x = b give a = b.
          q.push_back(m->make_equal(r, t));
        } else if (as_constant(t) && !propagator.occurs(t, r, false)) {
          // The occurs test bars replacing c by a root such as f(c), which would bring c back.
          from.push_back(t);
          to.push_back(r);
        }
      }
    }
    const Term_* itp = m->true_term;
    for (const Term_* e : q) itp = m->make_and(itp, e);
    bool grown = false;
    for (const TheoryLit& l : lits) {
      const Term_* f = l.negative() ? m->make_not(l.atom()) : l.atom();
      if (common(f)) {
        if (itp != nullptr) itp = m->make_and(itp, f);
        continue;
      }
      const Term_* g = m->substitute(f, from, to);
      if (g != f && is_eq(g) && equalities.insert(g).second) grown = true;
      // Once null, itp stays null for this round, yet the loop goes on collecting equalities for
      // the next.
      itp = itp != nullptr && common(g) ? m->make_and(itp, g) : nullptr;
    }
    if (itp != nullptr) return itp;
    if (!grown) return nullptr;
  }
}

}  // namespace brox::itp
