/*
 * Turns the solver's model into cubes of equalities, one step at a time. The unroller's timed
 * copies serve only to look values up; the literals are written over the untimed terms. The
 * constructor gathers the function applications once for add_applications() to use at each step,
 * and the model must be available before values are read.
 */
#include "ic3smt/provers/TraceValues.h"

#include <algorithm>

#include "ic3smt/core/IC3SatSolver.h"
#include "ic3smt/core/Unroller.h"
#include "ic3smt/model/ModelManager.h"
#include "smtsolver/terms/TermManager.h"

namespace brox::ic3 {

TraceValues::TraceValues(ModelManager* model, IC3SatSolver* solver, Unroller* unroller)
    : tm(model->get_term_manager()), solver(solver), unroller(unroller) {
  model->get_init_uninterpreted_functions(init_ufs);
  model->get_trans_uninterpreted_functions(trans_ufs, true);
  // A transcendental function's value is fixed by its argument's, and the
  // solver sees it only in its own operators: it has no value to read.
  const auto transcendental = [&](const Term_* a) {
    return model->is_transcendental(a->get_symbol());
  };
  std::erase_if(init_ufs, transcendental);
  std::erase_if(trans_ufs, transcendental);
  // Step 0 writes both lists, so a shared application would appear twice. The binary search needs
  // trans_ufs sorted by term_lt, an order the erasure above preserves.
  std::erase_if(init_ufs, [&](const Term_* a) {
    return std::binary_search(trans_ufs.begin(), trans_ufs.end(), a, term_lt);
  });
}

void TraceValues::add(const TermList& terms, Cube& cube, int step) {
  for (const Term_* t : terms) {
    const Term_* val = solver->get_smt_model_value(unroller->at_time(t, step));
    if (val != nullptr) cube.push_back(literal_of(tm, make_value_equal(tm, t, val)));
  }
}

void TraceValues::add_applications(Cube& cube, int step) {
  auto add_values = [&](const TermList& apps) {
    for (const Term_* a : apps) {
      const Term_* val = solver->get_smt_model_value(unroller->at_time(a, step));
      if (val != nullptr) {
        // With x = 3 at this step and f(x) = 7, the literal is f(3) = 7.
        cube.push_back(literal_of(tm, make_value_equal(tm, eval_in_model(a, step), val)));
      }
    }
  };
  if (step == 0) add_values(init_ufs);
  add_values(trans_ufs);
}

const Term_* TraceValues::eval_in_model(const Term_* t, int step) {
  const Symbol* s = t->get_symbol();
  // Nested applications stay applications: with x = 3, f(g(x)) becomes f(g(3)). Other terms are
  // replaced whole by their value.
  if (s->get_arity() > 0 && tm->is_uninterpreted_function(s)) {
    TermList args;
    for (size_t i = 0; i < t->get_arity(); ++i)
      args.push_back(eval_in_model(t->get_child(i), step));
    return tm->make_uninterpreted_function(s, args);
  }
  return solver->get_smt_model_value(unroller->at_time(t, step));
}

}  // namespace brox::ic3
