/*
 * Selects the lemmas that suffice to make a path formula unsatisfiable. Each lemma is tied to a
 * label at the time steps where it applies, and one check assumes all labels at once. The labels
 * in the resulting core decide which lemmas are appended to the output lists. The core is not
 * minimised further, so a kept lemma may still be redundant.
 */
#include "ic3smt/linearization/AxiomsReducer.h"

#include <string>

#include "ic3smt/core/Prover.h"
#include "ic3smt/core/Unroller.h"
#include "ic3smt/options/OptionsManager.h"
#include "smtsolver/api/Environment.h"
#include "smtsolver/foundation/Logger.h"
#include "smtsolver/terms/TermManager.h"

namespace brox::ic3 {

const Term_* make_label(TermManager* tm, const std::string& name) {
  return tm->make_constant(tm->make_symbol(name, tm->bool_type));
}

// Element i of the result tells whether label i is in the core. The labels must be plain atoms,
// since the core is compared by atom and the sign is ignored.
std::vector<bool> labels_in_core(brox::Environment& env, const TermList& labels,
                                 const char* failure) {
  const std::vector<TheoryLit> assumptions(labels.begin(), labels.end());
  // Result 0 is the unsatisfiable case, the only one with a core to read; any other result throws
  // before the callers touch their output lists.
  if (env.check_with_assumptions(assumptions) != 0) throw Prover::error(failure, -1);
  hsh::HashSet<const Term_*> core;
  for (TheoryLit l : env.get_unsat_assumptions()) core.insert(l.atom());
  std::vector<bool> in_core;
  for (const Term_* l : labels) in_core.push_back(core.contains(l));
  return in_core;
}

AxiomsReducer::AxiomsReducer(Logger* logger, OptionsManager* options, TermManager* term_manager,
                             Unroller* unroller)
    : logger(logger), term_manager(term_manager), options(options), unroller(unroller) {}

AxiomsReducer::~AxiomsReducer() = default;

const Term_* AxiomsReducer::create_assumption_label(unsigned index) {
  return make_label(term_manager, ".lm" + std::to_string(index));
}

void AxiomsReducer::operator()(const Term_* path_formula, unsigned k, const TermList& init_lemmas,
                               const TermList& trans_lemmas, TermList& kept_init,
                               TermList& kept_trans) {
  TermManager* tm = term_manager;
  if (env == nullptr) {
    env = std::make_unique<brox::Environment>(options->quendleopts(OptionsManager::SOLVER).config,
                                              tm, false);
  } else {
    // Label names restart at index 0 on each call, so definitions from the previous call must go
    // first.
    env->reset_assertions();
  }
  env->assert_formula(path_formula);
  TermList labels;
  for (const Term_* a : init_lemmas) {
    labels.push_back(create_assumption_label(labels.size()));
    env->assert_formula(tm->make_iff(labels.back(), unroller->at_time(a, 0)));
  }
  for (const Term_* a : trans_lemmas) {
    const Term_* all = unroller->at_time(a, 0);
    // A transition lemma gets one label for all its instances: with k = 2 it stands for the lemma
    // at times 0, 1 and 2, kept or dropped as a whole.
    for (unsigned i = 1; i <= k; ++i) all = tm->make_and(all, unroller->at_time(a, i));
    labels.push_back(create_assumption_label(labels.size()));
    env->assert_formula(tm->make_iff(labels.back(), all));
  }
  const std::vector<bool> keep =
      labels_in_core(*env, labels, "Linearization refinement failure: Axiom Reducer failed ");
  const size_t before_init = kept_init.size();
  const size_t before_trans = kept_trans.size();
  for (size_t j = 0; j < init_lemmas.size(); ++j) {
    if (keep[j]) kept_init.push_back(init_lemmas[j]);
  }
  for (size_t j = 0; j < trans_lemmas.size(); ++j) {
    // Labels of transition lemmas follow those of the initial ones: with 2 initial lemmas,
    // transition lemma 1 reads keep[3].
    if (keep[init_lemmas.size() + j]) kept_trans.push_back(trans_lemmas[j]);
  }
  (*logger)("IC3") << loglevel(4) << "Linearization Refiner: Reduced axioms init|trans from "
                   << init_lemmas.size() << "|" << trans_lemmas.size() << " to "
                   << kept_init.size() - before_init << "|" << kept_trans.size() - before_trans
                   << endlog;
}

}  // namespace brox::ic3
