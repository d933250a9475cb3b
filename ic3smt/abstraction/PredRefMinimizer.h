// Shrinks the candidate predicates of a refinement to those an abstract
// counterexample needs to be ruled out: the trace is unrolled under the
// implicit abstraction with the known predicates' equivalences, each
// candidate's equivalences behind an assumption label ".al<index>", and the
// candidates whose labels the unsatisfiable core keeps survive. Solver
// errors pass through.
#ifndef IC3SMT_ABSTRACTION_PREDREFMINIMIZER_H
#define IC3SMT_ABSTRACTION_PREDREFMINIMIZER_H

#include <memory>

#include "ic3smt/abstraction/SmtAbsRefiner.h"

namespace brox {
class Environment;
}

namespace brox::ic3 {

class PredRefMinimizer {
 public:
  // All borrowed.
  PredRefMinimizer(ModelManager* model, OptionsManager* options, SmtAbstractor* abstractor,
                   Unroller* unroller);
  ~PredRefMinimizer();
  PredRefMinimizer(const PredRefMinimizer&) = delete;
  PredRefMinimizer& operator=(const PredRefMinimizer&) = delete;

  // True when the candidates (perhaps fewer now) rule the trace out, or when
  // the options ask for no check; false when the trace is not ruled out.
  bool operator()(const CubeList& trace, const Term_* trans, const Term_* predicate_eqs,
                  TermList& candidates);
  bool operator()(const CubeList& trace, const Term_* trans, const TermSet& known,
                  TermList& candidates);
  const Term_* create_assumption_label(int index);

 private:
  ModelManager* model;
  OptionsManager* options;
  SmtAbstractor* abstractor;
  Unroller* unroller;
  std::unique_ptr<brox::Environment> env;
};

}  // namespace brox::ic3

#endif
