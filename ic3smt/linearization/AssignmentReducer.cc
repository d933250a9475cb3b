/*
 * Finds which literals of an assignment are needed to imply a formula by refuting the formula's
 * negation with each literal switched on by its own label. The solver is built on the first call
 * and emptied on later ones. Labels and literals are matched by position alone, so both lists must
 * keep the same order.
 */
#include "ic3smt/linearization/AssignmentReducer.h"

#include <string>

#include "ic3smt/linearization/AxiomsReducer.h"
#include "ic3smt/options/OptionsManager.h"
#include "smtsolver/api/Environment.h"
#include "smtsolver/foundation/Logger.h"
#include "smtsolver/terms/TermManager.h"

namespace brox::ic3 {

AssignmentReducer::AssignmentReducer(Logger* logger, OptionsManager* options,
                                     TermManager* term_manager)
    : logger(logger), options(options), term_manager(term_manager) {}

AssignmentReducer::~AssignmentReducer() = default;

const Term_* AssignmentReducer::create_assumption_label(unsigned index) {
  return make_label(env->get_term_manager(), ".am" + std::to_string(index));
}

void AssignmentReducer::operator()(const Term_* formula, const TermList& assignment,
                                   TermList& kept) {
  if (env == nullptr) {
    env = std::make_unique<brox::Environment>(options->quendleopts(OptionsManager::SOLVER).config,
                                              false);
  } else {
    env->reset_assertions();
  }
  TermManager* own = env->get_term_manager();
  // The literals imply the formula exactly when they cannot hold together with its negation.
  env->assert_formula(own->make_not(own->copy_term(term_manager, formula)));
  TermList labels;
  for (const Term_* a : assignment) {
    labels.push_back(create_assumption_label(labels.size()));
    const Term_* copy = own->copy_term(term_manager, a);
    // One direction suffices: an assumed label forces its literal, while a label outside the core
    // demands nothing.
    env->assert_formula(own->make_or(own->make_not(labels.back()), copy));
  }
  const std::vector<bool> keep =
      labels_in_core(*env, labels, "Linearization refinement: Assignment Reducer failed ");
  // The list may already hold entries from the caller, so the log subtracts them.
  const size_t before = kept.size();
  for (size_t j = 0; j < assignment.size(); ++j) {
    if (keep[j]) kept.push_back(assignment[j]);
  }
  (*logger)("IC3") << loglevel(4) << "Linearization Refiner: Reduced boolean assignments from "
                   << assignment.size() << " to " << kept.size() - before << endlog;
}

}  // namespace brox::ic3
