/*
 * Builds the terms and literals that lemma generators assemble into clauses, and judges those
 * clauses against the current model. Comparisons pass through make_literal, which moves negations
 * into the literal's sign, so value can evaluate the bare atom and apply the sign last. The
 * generation tests build on value, while fold looks only at the constant atoms and needs no model.
 */
#include "smtsolver/na/AxiomsProvider.h"

#include "smtsolver/terms/NoSimplify.h"
#include "smtsolver/terms/SymbolTag.h"
#include "smtsolver/terms/TermManager.h"

namespace brox::na {

const Term_* AxiomsProvider::make_mul(const Term_* a, const Term_* b) {
  // The guard must stay in scope across make_times, or the product could be simplified.
  NoSimplify off(manager);
  return manager->make_times(a, b);
}

const Term_* AxiomsProvider::make_neg(const Term_* t) {
  const SymbolTag::tag tag = manager->get_tag(t->get_symbol());
  if (tag == SymbolTag::PLUS) {
    // Negation is pushed into both summands, so -(2*x + y) becomes (-2)*x + (-1)*y.
    return manager->make_plus(make_neg(t->get_child(0)), make_neg(t->get_child(1)));
  }
  if (tag == SymbolTag::TIMES && manager->number_values.contains(t->get_child(0)->get_symbol())) {
    const Term_* n = make_neg(t->get_child(0));
    return make_mul(n, t->get_child(1));
  }
  return manager->make_times(manager->make_number(-1), t);
}

const Term_* AxiomsProvider::number(const QNumber& q) {
  return manager->make_number(q);
}

const Term_* AxiomsProvider::make_secant(const Term_* x, const QNumber& a, const QNumber& fa,
                                         const QNumber& b, const QNumber& fb) {
  // Through (0, 1) and (2, 5), k = 2 and r = 1.
  const QNumber k = (fb - fa) / (b - a);
  const QNumber r = fa - k * a;
  return manager->make_plus(manager->make_times(number(k), x), number(r));
}

TheoryLit make_literal(TermManager* m, const Term_* t) {
  bool negative = false;
  // Each NOT flips the sign, so a double negation ends as a positive literal.
  while (m->get_tag(t->get_symbol()) == SymbolTag::NOT) {
    negative = !negative;
    t = t->get_child(0);
  }
  return TheoryLit(t, negative);
}

TheoryLit AxiomsProvider::leq(const Term_* a, const Term_* b) {
  return make_literal(manager, manager->make_leq(a, b));
}

TheoryLit AxiomsProvider::eq(const Term_* a, const Term_* b) {
  return make_literal(manager, manager->make_equal(a, b));
}

Truth AxiomsProvider::value(TheoryLit l) {
  const Term_* atom = l.atom();
  // Atoms other than LEQ and binary EQ stay undefined.
  Truth t = Truth::UNDEF;
  if (atom == manager->true_term) {
    t = Truth::TRUE;
  } else if (atom == manager->false_term) {
    t = Truth::FALSE;
  } else {
    const SymbolTag::tag tag = manager->get_tag(atom->get_symbol());
    if (tag == SymbolTag::LEQ) {
      t = evaluator->cmp_model(atom->get_child(0), atom->get_child(1), la::LinearTerm::LEQ, false);
    } else if (tag == SymbolTag::EQ && atom->get_arity() == 2) {
      t = evaluator->cmp_model(atom->get_child(0), atom->get_child(1), la::LinearTerm::EQ, false);
    }
  }
  return l.negative() ? negate(t) : t;
}

bool AxiomsProvider::default_test(std::initializer_list<Truth> values) {
  int undefined = 0;
  for (Truth t : values) {
    if (t == Truth::TRUE) return false;
    // {FALSE, UNDEF} passes, {UNDEF, UNDEF} does not; an empty list passes.
    if (t == Truth::UNDEF && ++undefined > 1) return false;
  }
  return true;
}

bool AxiomsProvider::default_test(const Clause& lits) {
  int undefined = 0;
  for (TheoryLit l : lits) {
    const Truth t = value(l);
    if (t == Truth::TRUE) return false;
    if (t == Truth::UNDEF && ++undefined > 1) return false;
  }
  return true;
}

bool AxiomsProvider::fold(const Clause& lits, Clause& folded) const {
  folded.clear();
  for (TheoryLit l : lits) {
    const Term_* atom = l.atom();
    if (atom == manager->true_term || atom == manager->false_term) {
      // A constant literal holds when its atom and sign disagree: a negated false satisfies the
      // clause, a negated true is skipped. On this return folded may hold a partial clause.
      if ((atom == manager->true_term) != l.negative()) return false;
      continue;
    }
    folded.push_back(l);
  }
  // If every literal was constantly false, folded is empty here and still counts as success.
  return true;
}

}  // namespace brox::na
