/*
 * Shrinks a list of candidate predicates by repeated solver checks under assumptions, keeping
 * those whose labels turn up in the unsatisfiable core. The overload taking a set of known
 * predicates only joins their equivalences and hands over to the other one, which builds the query
 * and runs the loop. The environment lives as long as the object and is reset at the start of each
 * run, while its terms come from the model's term manager.
 */
#include "ic3smt/abstraction/PredRefMinimizer.h"

#include <string>

#include "ic3smt/abstraction/SmtAbstractor.h"
#include "ic3smt/core/Unroller.h"
#include "ic3smt/model/ModelManager.h"
#include "ic3smt/options/OptionsManager.h"
#include "smtsolver/api/Environment.h"
#include "smtsolver/terms/TermManager.h"

namespace brox::ic3 {

PredRefMinimizer::PredRefMinimizer(ModelManager* model, OptionsManager* options,
                                   SmtAbstractor* abstractor, Unroller* unroller)
    : model(model),
      options(options),
      abstractor(abstractor),
      unroller(unroller),
      env(std::make_unique<brox::Environment>(options->quendleopts(OptionsManager::SOLVER).config,
                                              model->get_term_manager(), false)) {}

PredRefMinimizer::~PredRefMinimizer() = default;

// The name depends on the index alone, so later runs use the same names again; the reset before
// each query drops the clauses that earlier runs attached to them.
const Term_* PredRefMinimizer::create_assumption_label(int index) {
  TermManager* tm = model->get_term_manager();
  return tm->make_constant(tm->make_symbol(".al" + std::to_string(index), tm->bool_type));
}

bool PredRefMinimizer::operator()(const CubeList& trace, const Term_* trans, const TermSet& known,
                                  TermList& candidates) {
  TermManager* tm = model->get_term_manager();
  const Term_* eqs = tm->true_term;
  for (const Term_* p : known) eqs = tm->make_and(eqs, predicate_equivalence(abstractor, p));
  return (*this)(trace, trans, eqs, candidates);
}

bool PredRefMinimizer::operator()(const CubeList& trace, const Term_* trans,
                                  const Term_* predicate_eqs, TermList& candidates) {
  TermManager* tm = model->get_term_manager();
  env->reset_assertions();
  const Term_* abstract_trans = abstractor->abstract(trans);
  const int n = static_cast<int>(trace.size());
  for (int i = 0; i < n; ++i) {
    for (TheoryLit l : trace[i]) env->assert_formula(unroller->at_time(lit_term(tm, l), i));
    // The last cube has no outgoing step: with three cubes, the cubes hold at times 0, 1 and 2,
    // the transitions at 0 and 1.
    if (i < n - 1) {
      env->assert_formula(unroller->at_time(abstract_trans, i));
      env->assert_formula(unroller->at_time(predicate_eqs, i));
    }
  }
  std::vector<TheoryLit> labels;
  for (size_t j = 0; j < candidates.size(); ++j) {
    const Term_* l = create_assumption_label(static_cast<int>(j));
    const Term_* e = predicate_equivalence(abstractor, candidates[j]);
    // One label guards the candidate's equivalence at all n - 1 steps, so a candidate is kept or
    // dropped as a whole.
    for (int k = 1; k < n; ++k) {
      // The step's copy before the negation, whatever the compiler's order.
      const Term_* e_k = unroller->at_time(e, k - 1);
      env->assert_formula(tm->make_or(tm->make_not(l), e_k));
    }
    labels.emplace_back(l);
  }
  const int64_t max_iter = options->ic3abs.refine_minimize_preds_maxiter;
  const int64_t max_fail = options->ic3abs.refine_minimize_preds_maxfail;
  if (max_iter == 0 || max_fail == 0) return true;
  // With neither count bounded, a check whose core does not shrink the list
  // would be repeated for ever on the same query: one such check ends it.
  const int64_t fail_bound = max_iter < 0 && max_fail < 0 ? 1 : max_fail;
  const std::vector<TheoryLit> assumptions = labels;
  int64_t iterations = 0, fails = 0;
  for (;;) {
    // A false return can follow earlier rounds that already shortened the caller's list.
    if (env->check_with_assumptions(assumptions) != 0) return false;
    TermSet core;
    for (TheoryLit l : env->get_unsat_assumptions()) core.insert(l.atom());
    if (core.size() < labels.size()) {
      TermList kept;
      std::vector<TheoryLit> kept_labels;
      for (size_t j = 0; j < labels.size(); ++j) {
        if (core.contains(labels[j].atom())) {
          kept.push_back(candidates[j]);
          kept_labels.push_back(labels[j]);
        }
      }
      // Leaving before the swap keeps the list as it was instead of emptying it.
      if (kept.empty()) return true;
      candidates.swap(kept);
      labels.swap(kept_labels);
    } else {
      ++fails;
    }
    ++iterations;
    // Negative bounds are ignored: with max_iter 5 and max_fail -1, fail_bound stays -1 and the
    // fifth check ends the loop.
    if ((max_iter > 0 && iterations >= max_iter) || (fail_bound > 0 && fails >= fail_bound)) {
      return true;
    }
  }
}

}  // namespace brox::ic3
