// Shrinks a Boolean assignment (literals whose conjunction implies a
// formula) to a subset that still implies it, read off one unsatisfiable
// core of ¬F under one implication label per literal. Its solver has a term
// manager of its own: the caller's terms are copied in and never changed.
#ifndef IC3SMT_LINEARIZATION_ASSIGNMENTREDUCER_H
#define IC3SMT_LINEARIZATION_ASSIGNMENTREDUCER_H

#include <memory>

#include "smtsolver/terms/TermBank.h"

namespace brox {
class Environment;
class Logger;
class TermManager;
}  // namespace brox

namespace brox::ic3 {

class OptionsManager;

class AssignmentReducer {
 public:
  AssignmentReducer(Logger* logger, OptionsManager* options, TermManager* term_manager);
  ~AssignmentReducer();

  // Appends the kept literals (the caller's terms), in input order. Raises
  // Prover::error (code -1) when the assignment does not imply F; `kept` is
  // then untouched.
  void operator()(const Term_* formula, const TermList& assignment, TermList& kept);
  // A label of the reducer's own term manager; valid after the first call.
  const Term_* create_assumption_label(unsigned index);

 private:
  Logger* logger;
  OptionsManager* options;
  TermManager* term_manager;
  std::unique_ptr<brox::Environment> env;
};

}  // namespace brox::ic3

#endif
