/*
 * Turns soft formulas into penalty terms and defines the identifier as their total.
 * assert_soft_formula checks a pair, lets the subclass encode it through do_push_soft_clause and
 * records it; pending_definition then equates the identifier with the running total. The simple
 * sum asserts each penalty's constraints at once, while the composite sum shares circuits among
 * formulas of equal weight and hands over their formulas with the definition.
 */
#include "smtsolver/opt/PBSum.h"

#include "smtsolver/opt/Circuit.h"
#include "smtsolver/opt/OptEnvironment.h"
#include "smtsolver/preprocessing/ToplevelPropagator.h"
#include "smtsolver/terms/TermManager.h"

namespace brox::opt {

PBSum::PBSum(OptEnvironment* env, const Term_* identifier)
    : env(env), manager(env->get_term_manager()), identifier(identifier) {}

PBSum::~PBSum() = default;

void PBSum::push() {
  // The total is saved beside the count, so pop() can restore it without subtracting terms.
  marks.emplace_back(pairs.size(), sum);
}

void PBSum::pop() {
  if (marks.empty()) return;
  while (pairs.size() > marks.back().first) {
    // Newest first, and before the pair is dropped: the composite sum finds the circuit by the
    // pair's weight and removes that circuit's last clause.
    do_pop_soft_clause(pairs.back());
    pairs.pop_back();
  }
  sum = marks.back().second;
  marks.pop_back();
}

bool PBSum::is_positive_weight(const Term_* w) const {
  // Relies on make_leq folding two numbers to true_term, hence the check for a constant weight in
  // assert_soft_formula.
  return manager->make_leq(manager->make_number(0), w) == manager->true_term;
}

void PBSum::add_to_sum(const Term_* t) {
  sum = sum == nullptr ? t : manager->make_plus(sum, t);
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
  // Neither a zero weight nor a true formula can add a cost, so nothing is encoded or recorded.
  if (manager->make_equal(c, manager->make_number(0)) == manager->true_term ||
      formula == manager->true_term) {
    return;
  }
  // The literal is the formula itself.
  const Term_* atom = formula;
  while (atom->get_symbol() == manager->not_symbol) atom = atom->get_child(0);
  // With negations stripped, not p makes p preferred for branching; compound formulas and the two
  // truth constants are passed over.
  if (atom->get_arity() == 0 && atom != manager->true_term && atom != manager->false_term) {
    env->add_preferred_for_branching(atom, l_Undef);
  }
  const Pair pair(formula, c);
  do_push_soft_clause(pair);
  pairs.push_back(pair);
}

const Term_* PBSimpleSum::pending_definition() {
  return manager->make_equal(identifier, sum != nullptr ? sum : manager->make_number(0));
}

void PBSimpleSum::do_push_soft_clause(const Pair& pair) {
  const auto [b, c] = pair;
  // The penalty: c when the literal is false, 0 when it holds.
  const Term_* w = manager->make_constant(manager->make_unique_symbol(".pb_w_", c->get_type()));
  const Term_* zero = manager->make_number(0);
  // For weight 5, w lies in 0..5, paid is 5 <= w and free is w <= 0, so a false b forces 5 and a
  // true b forces 0. For weight -2 the comparisons turn round and w lies in -2..0.
  const bool positive = is_positive_weight(c);
  const Term_* paid = positive ? manager->make_leq(c, w) : manager->make_leq(w, c);
  const Term_* free = positive ? manager->make_leq(w, zero) : manager->make_leq(zero, w);
  const Term_* bounds =
      positive ? manager->make_and(manager->make_leq(w, c), manager->make_leq(zero, w))
               : manager->make_and(manager->make_leq(c, w), manager->make_leq(w, zero));
  const Term_* f =
      manager->make_and(manager->make_or(b, paid), manager->make_or(manager->make_not(b), free));
  // Follows from the arithmetic, as c is not 0, but as a clause it shows the Boolean search
  // directly that both cannot hold.
  f = manager->make_and(f, manager->make_or(manager->make_not(paid), manager->make_not(free)));
  env->assert_formula(manager->make_and(f, bounds));
  add_to_sum(w);
}

PBCompositeSum::PBCompositeSum(OptEnvironment* env, const Term_* identifier, bool sorting,
                               int limit)
    : PBSum(env, identifier), sorting(sorting), limit(limit) {}

PBCompositeSum::~PBCompositeSum() = default;

std::vector<std::unique_ptr<Circuit>>& PBCompositeSum::circuits_of(const Term_* weight) {
  // Creates an empty list for a weight seen for the first time.
  return by_weight[weight->get_id()];
}

Circuit* PBCompositeSum::new_circuit(const Term_* c) {
  const Term_* o = manager->make_constant(manager->make_unique_symbol(".pb_circ_", c->get_type()));
  // The output stays in the total and is mentioned by definitions asserted later, so it is
  // protected where a propagator exists.
  if (ToplevelPropagator* p = env->get_toplevel_propagator()) p->set_protected(o);
  // Added once per circuit: later formulas of this weight change the circuit and leave the total
  // as it is.
  add_to_sum(o);
  auto& list = circuits_of(c);
  if (sorting) {
    list.push_back(std::make_unique<CardConstr>(env, o, c));
  } else {
    list.push_back(std::make_unique<SeqCounter>(env, o, c));
  }
  return list.back().get();
}

// A circuit counts the violated soft formulas of its weight.
void PBCompositeSum::do_push_soft_clause(const Pair& pair) {
  const auto [literal, c] = pair;
  auto& list = circuits_of(c);
  Circuit* circuit = list.empty() ? nullptr : list.back().get();
  // Tested before the clause goes in: with limit 2, a circuit of size 2 still takes it and one of
  // size 3 makes way for a new circuit. A limit of 0 or less, or sorting, keeps one circuit per
  // weight.
  const bool full =
      !sorting && limit > 0 && circuit != nullptr && circuit->size() > static_cast<size_t>(limit);
  if (circuit == nullptr || full) circuit = new_circuit(c);
  circuit->push_clause(manager->make_not(literal));
}

void PBCompositeSum::do_pop_soft_clause(const Pair& pair) {
  auto found = by_weight.find(pair.second->get_id());
  if (found == by_weight.end() || found->second.empty()) return;
  auto& list = found->second;
  // New clauses go to the last circuit, so undoing in reverse order finds the newest clause there.
  list.back()->pop_clause();
  // An emptied circuit goes away, and its output leaves the total when pop() restores the saved
  // sum.
  if (list.back()->is_empty()) list.pop_back();
  if (list.empty()) by_weight.erase(found);
}

const Term_* PBCompositeSum::pending_definition() {
  const Term_* out =
      manager->make_equal(identifier, sum != nullptr ? sum : manager->make_number(0));
  for (auto& [weight, list] : by_weight) {
    for (auto& circuit : list) {
      const Term_* formula = nullptr;
      // The formula is used only if the circuit reports one; the equality is returned even when
      // none does.
      if (circuit->has_pending_push(formula)) out = manager->make_and(out, formula);
    }
  }
  return out;
}

}  // namespace brox::opt
