#include "smtsolver/opt/PBSum.h"

#include "smtsolver/opt/OptEnvironment.h"
#include "smtsolver/terms/TermManager.h"

namespace brox::opt {

PBSum::PBSum(OptEnvironment* env, const Term_* identifier)
    : env(env), manager(env->get_term_manager()), identifier(identifier) {}

void PBSum::push() {
  marks.emplace_back(pairs.size(), sum);
}

void PBSum::pop() {
  if (marks.empty()) return;
  pairs.resize(marks.back().first);
  sum = marks.back().second;
  marks.pop_back();
}

bool PBSum::is_positive_weight(const Term_* w) const {
  return manager->make_leq(manager->make_number(0), w) == manager->true_term;
}

const Term_* PBSum::pending_definition() const {
  return manager->make_equal(identifier, sum != nullptr ? sum : manager->make_number(0));
}

void PBSum::assert_soft_formula(const Term_* formula, const Term_* c) {
  if (!manager->is_subtype(formula->get_type(), manager->bool_type)) {
    throw Environment::error("assert_soft: soft clause must be of Boolean type");
  }
  if (!manager->is_subtype(c->get_type(), manager->rat_type)) {
    throw Environment::error("assert_soft: all weights must be of Real or Int type");
  }
  if (manager->number_values.find(c->get_symbol()) == manager->number_values.end()) {
    throw Environment::error("assert_soft: weight must be a constant value");
  }
  if (manager->make_equal(c, manager->make_number(0)) == manager->true_term ||
      formula == manager->true_term) {
    return;
  }
  // The penalty: c when the formula is false, 0 when it holds, and the
  // literal is the formula itself.
  const Term_* w = manager->make_constant(manager->make_unique_symbol(".pb_w_", c->get_type()));
  const Term_* b = formula;
  const Term_* atom = b;
  while (atom->get_symbol() == manager->not_symbol) atom = atom->get_child(0);
  if (atom->get_arity() == 0 && atom != manager->true_term && atom != manager->false_term) {
    env->add_preferred_for_branching(atom, l_Undef);
  }
  const Term_* zero = manager->make_number(0);
  const bool positive = is_positive_weight(c);
  const Term_* paid = positive ? manager->make_leq(c, w) : manager->make_leq(w, c);
  const Term_* free = positive ? manager->make_leq(w, zero) : manager->make_leq(zero, w);
  const Term_* bounds =
      positive ? manager->make_and(manager->make_leq(w, c), manager->make_leq(zero, w))
               : manager->make_and(manager->make_leq(c, w), manager->make_leq(w, zero));
  const Term_* f =
      manager->make_and(manager->make_or(b, paid), manager->make_or(manager->make_not(b), free));
  f = manager->make_and(f, manager->make_or(manager->make_not(paid), manager->make_not(free)));
  env->assert_formula(manager->make_and(f, bounds));
  pairs.emplace_back(b, c);
  sum = sum == nullptr ? w : manager->make_plus(sum, w);
}

}  // namespace brox::opt
