// Shrinks the lemmas of a successful linearization refinement to those
// whose instances (an initial lemma at step 0, a transition lemma at every
// step 0..k) the path formula still needs to be unsatisfiable, read off one
// unsatisfiable core over one assumption label per lemma. Lives for one
// refinement; everything but its solver is borrowed.
#ifndef IC3SMT_LINEARIZATION_AXIOMSREDUCER_H
#define IC3SMT_LINEARIZATION_AXIOMSREDUCER_H

#include <memory>
#include <string>
#include <vector>

#include "smtsolver/terms/TermBank.h"

namespace brox {
class Environment;
class Logger;
class TermManager;
}  // namespace brox

namespace brox::ic3 {

class OptionsManager;
class Unroller;

// The Boolean constant of that name, the reducers' assumption labels.
const Term_* make_label(TermManager* tm, const std::string& name);
// Checks env under every label as a positive assumption and tells, per
// label, whether it is in the unsatisfiable core; raises Prover::error with
// code -1 and `failure` when the check is not unsatisfiable.
std::vector<bool> labels_in_core(brox::Environment& env, const TermList& labels,
                                 const char* failure);

class AxiomsReducer {
 public:
  AxiomsReducer(Logger* logger, OptionsManager* options, TermManager* term_manager,
                Unroller* unroller);
  ~AxiomsReducer();

  // Appends the kept lemmas, in input order, to the two output lists.
  // Raises Prover::error (code -1) when the instances and the path formula
  // are not unsatisfiable together; the outputs are then untouched.
  void operator()(const Term_* path_formula, unsigned k, const TermList& init_lemmas,
                  const TermList& trans_lemmas, TermList& kept_init, TermList& kept_trans);
  const Term_* create_assumption_label(unsigned index);

 private:
  Logger* logger;
  TermManager* term_manager;
  OptionsManager* options;
  Unroller* unroller;
  std::unique_ptr<brox::Environment> env;
};

}  // namespace brox::ic3

#endif
