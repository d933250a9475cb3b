/*
 * Turns a term, or a list of terms to bound, into a search with its objective, choosing the
 * arithmetic, floating-point or bit-vector kind by the term's sort. Minmax and maxmin are first
 * reduced to a single new constant with bounding constraints, then take the same path as minimize
 * and maximize. The constraints are not asserted here: they travel inside the objective. The
 * caller receives the search with its first reference.
 */
#include "smtsolver/opt/OptSearchFactory.h"

#include "smtsolver/foundation/Exception.h"
#include "smtsolver/operations/TermSimplifications.h"
#include "smtsolver/opt/BvOptSearch.h"
#include "smtsolver/opt/FpOptSearch.h"
#include "smtsolver/opt/LaOptSearch.h"
#include "smtsolver/opt/OptEnvironment.h"
#include "smtsolver/preprocessing/ToplevelPropagator.h"
#include "smtsolver/terms/TermManager.h"

namespace brox::opt {

namespace {

// Names the cost variables of unnamed objectives; process-wide, as the
// names must not repeat across environments sharing a term manager.
uint32_t cost_var_counter = 0;

}  // namespace

// The true term is read through the manager member, so manager has to be declared, and thus
// initialized, before true_term.
OptSearchFactory::OptSearchFactory(OptEnvironment* env)
    : env(env), manager(env->get_term_manager()), true_term(manager->true_term) {}

OptSearch* OptSearchFactory::make_minimize(const Term_* term, const std::string& name,
                                           bool is_signed) {
  return do_make_optsearch(minimize, term, name, is_signed, true_term);
}

OptSearch* OptSearchFactory::make_maximize(const Term_* term, const std::string& name,
                                           bool is_signed) {
  return do_make_optsearch(maximize, term, name, is_signed, true_term);
}

OptSearch* OptSearchFactory::make_minmax(const std::vector<const Term_*>& terms,
                                         const std::string& name, bool is_signed) {
  return make_bounding(minimize, terms, name, is_signed);
}

OptSearch* OptSearchFactory::make_maxmin(const std::vector<const Term_*>& terms,
                                         const std::string& name, bool is_signed) {
  return make_bounding(maximize, terms, name, is_signed);
}

bool OptSearchFactory::have_compatible_type(const DataType* sort,
                                            const std::vector<const Term_*>& terms) const {
  return common_type(sort, terms) != nullptr;
}

// Starts from the given sort and widens it to rat_type when a rational term does not fit: for an
// Int term followed by a Real one, starting from Int, the result is Real. Any other misfit gives
// null.
const DataType* OptSearchFactory::common_type(const DataType* sort,
                                              const std::vector<const Term_*>& terms) const {
  for (const Term_* t : terms) {
    if (manager->is_subtype(t->get_type(), sort)) continue;
    if (t->get_type() != manager->rat_type) return nullptr;
    sort = manager->rat_type;
  }
  return sort;
}

// Minimizing a constant c with t <= c for each term yields the largest term, and maximizing with c
// <= t the smallest: for 3, 7 and 5, minmax gives 7 and maxmin 3. The bounds alone would let c lie
// further out; the optimization makes it tight.
OptSearch* OptSearchFactory::make_bounding(opt::goal goal, const std::vector<const Term_*>& terms,
                                           const std::string& name, bool is_signed) {
  const std::string kind = goal == minimize ? "minmax" : "maxmin";
  // Has to precede the call of front, which needs an element.
  if (terms.empty()) throw Exception(kind + " objective: empty list of terms");
  const DataType* sort = common_type(terms.front()->get_type(), terms);
  if (sort == nullptr) {
    throw Exception(kind + " terms must have the same type: use conversion operators");
  }
  const Term_* c = manager->make_constant(manager->make_unique_symbol(kind, sort));
  // For bit-vectors the signedness decides the order: the 4-bit value 1111 is 15 unsigned but -1
  // signed, so the same terms can have a different maximum.
  const auto le = [&](const Term_* a, const Term_* b) {
    if (termsimpl::is_bv_sort(manager, sort)) {
      return is_signed ? manager->make_bv_sle(a, b) : manager->make_bv_ule(a, b);
    }
    if (termsimpl::is_fp_sort(manager, sort)) return manager->make_fp_le(a, b);
    return manager->make_leq(a, b);
  };
  const Term_* constraint = true_term;
  for (const Term_* t : terms) {
    constraint = manager->make_and(constraint, goal == minimize ? le(t, c) : le(c, t));
  }
  return do_make_optsearch(goal, c, name, is_signed, constraint);
}

// A given name is used as it is; unnamed objectives get .cost0, .cost1 and so on, and only these
// advance the counter.
const Term_* OptSearchFactory::make_cost_var(const DataType* sort, const std::string& name) {
  if (!name.empty()) return manager->make_constant(manager->make_symbol(name, sort));
  const std::string fresh = ".cost" + std::to_string(cost_var_counter++);
  return manager->make_constant(manager->make_symbol(fresh, sort));
}

OptSearch* OptSearchFactory::do_make_optsearch(opt::goal goal, const Term_* term,
                                               const std::string& name, bool is_signed,
                                               const Term_* constraint) {
  const DataType* sort = term->get_type();
  const bool arithmetic = sort == manager->int_type || sort == manager->rat_type;
  const bool bv = termsimpl::is_bv_sort(manager, sort);
  const IEEEFloat::format* fp = manager->get_fp_format(sort);
  // Checked before the cost constant is made, so a rejected term uses up no name. It also
  // guarantees that the last branch below sees a bit-vector.
  if (!arithmetic && !bv && fp == nullptr) throw Exception("unsupported objective type");
  const Term_* cost = make_cost_var(sort, name);
  // Kept even when the search works on the user's own constant, so that the cost constant equals
  // the objective's value in every model. For minmax and maxmin the bounds are already in the
  // constraint.
  constraint = manager->make_and(constraint, manager->make_equal(cost, term));
  // Minimizing an Int constant x searches on x itself, while x + y, or a bit-vector constant, is
  // searched through the cost constant.
  const bool user_constant = manager->is_constant(term->get_symbol());
  // An arithmetic bound is best stated on a user's constant itself; a
  // bit-vector or floating-point one on a constant of its own, whose bits
  // the engines hint.
  const Term_* variable = arithmetic && user_constant ? term : cost;
  // There may be no propagator, as preprocessing can run without one.
  if (ToplevelPropagator* p = env->get_toplevel_propagator(); p != nullptr) {
    p->set_protected(term);
    p->set_protected(variable);
  }
  OptSearch* search = nullptr;
  if (arithmetic) {
    search = new LaOptSearch(env, std::make_unique<LaObjective>(goal, term, variable, constraint));
  } else if (fp != nullptr) {
    search =
        new FpOptSearch(env, std::make_unique<FpObjective>(goal, term, variable, constraint, *fp,
                                                           FpObjective::best_value_of(goal, *fp)));
  } else {
    const uint64_t width = manager->get_width_from_type(sort->get_component(1));
    search = new BvOptSearch(
        env, std::make_unique<BvObjective>(goal, term, variable, constraint, is_signed, width,
                                           BvObjective::lower_sentinel_of(is_signed, width),
                                           BvObjective::upper_sentinel_of(is_signed, width),
                                           BvObjective::best_value_of(goal, is_signed, width)));
  }
  // Gives searches made after the handler was set the same handler; without one, the search keeps
  // its null default.
  if (model_handler != nullptr) search->set_partial_model_handler(model_handler);
  return search;
}

}  // namespace brox::opt
