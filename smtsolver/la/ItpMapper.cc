/*
 * Translates between constraint ids and literals, and between variable ids and terms, for
 * interpolation. The sign of an id picks the table in to_lit and to_term: negative ids are fake
 * and found only in the maps that new_fake_constraint and get_fake_variable fill. The reverse
 * lookups try the linear mapper first and answer 0 when nothing is known.
 */
#include "smtsolver/la/ItpMapper.h"

#include "smtsolver/dpll/InterfaceEquality.h"
#include "smtsolver/dpll/TheoryEq.h"
#include "smtsolver/la/Interpolator.h"

namespace brox::la {

const Term_* LaItpMapper::interface_equality(int constraint) const {
  auto it = interface_eqs.find(constraint);
  if (it == interface_eqs.end()) return nullptr;
  return make_interface_equality(term_manager, it->second->left, it->second->right);
}

LinearTerm LaItpMapper::linear_term(int constraint) {
  if (constraint >= 0 && !linear_mapper->constraint_to_lit(constraint).empty()) {
    return linear_mapper->linear_term(constraint);
  }
  const Term_* eq = interface_equality(constraint);
  if (eq == nullptr) throw Interpolator::error("unknown constraint in the ItpMapper");
  // The id stands for the equality itself, so its linear form is built unnegated.
  return linear_mapper->make_linear(eq, false);
}

LinearTerm LaItpMapper::make_linear(TheoryLit l) {
  return linear_mapper->make_linear(l.atom(), l.negative());
}

int LaItpMapper::to_constraint(TheoryLit l) {
  const int c = linear_mapper->lit_to_constraint(l);
  if (c != 0) return c;
  auto it = fake_constraints.find(l);
  return it == fake_constraints.end() ? 0 : it->second;
}

TheoryLit LaItpMapper::to_lit(int constraint) {
  // The zero hypothesis -1 has no entry, since fake ids start at -2, and so gives the empty
  // literal.
  if (constraint < 0) {
    auto it = fake_constraint_lits.find(constraint);
    return it == fake_constraint_lits.end() ? TheoryLit() : it->second;
  }
  const TheoryLit l = linear_mapper->constraint_to_lit(constraint);
  if (!l.empty()) return l;
  const Term_* eq = interface_equality(constraint);
  return eq == nullptr ? TheoryLit() : TheoryLit(eq);
}

const Term_* LaItpMapper::to_term(int var) {
  if (var >= 0) return linear_mapper->term(var);
  auto it = fake_var_terms.find(var);
  return it == fake_var_terms.end() ? nullptr : it->second;
}

int LaItpMapper::to_variable(const Term_* t, bool with_fakes) {
  const int v = linear_mapper->variable(t, true);
  if (v != 0 || !with_fakes) return v;
  auto it = fake_vars.find(t);
  return it == fake_vars.end() ? 0 : it->second;
}

int LaItpMapper::new_fake_constraint(TheoryLit l) {
  const int id = next_fake_constraint--;
  fake_constraint_lits[id] = l;
  // The first id stays the literal's answer in to_constraint. Two calls with one new literal
  // return -2 and -3: to_lit maps both back to it, to_constraint gives -2.
  if (!fake_constraints.contains(l)) fake_constraints[l] = id;
  return id;
}

int LaItpMapper::get_fake_variable(const Term_* t) {
  auto it = fake_vars.find(t);
  // Unlike fake constraints, a term keeps one fake variable, so repeated requests agree and
  // to_term inverts them.
  if (it != fake_vars.end()) return it->second;
  const int v = next_fake_var--;
  fake_var_terms[v] = t;
  fake_vars[t] = v;
  return v;
}

}  // namespace brox::la
