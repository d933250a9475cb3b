// Re-checks a decided property's stored witness with a fresh solver
// environment: an invariant must contain the initial states, be closed
// under the transition relation and imply the property; a trace must be a
// run that ends in a state violating it. Solver errors propagate.
#ifndef IC3SMT_PROVERS_WITNESSCHECKER_H
#define IC3SMT_PROVERS_WITNESSCHECKER_H

#include <cstddef>

#include "ic3smt/core/Common.h"

namespace brox::ic3 {

class ModelManager;
class IC3SolverFactory;

class WitnessChecker {
 public:
  WitnessChecker(ModelManager* model, IC3SolverFactory* factory) : model(model), factory(factory) {}

  bool check(size_t prop_idx);
  bool check_safe(size_t prop_idx, const CubeList& clauses);
  // An empty trace is no counterexample.
  bool check_unsafe(size_t prop_idx, const CubeList& trace);

 private:
  ModelManager* model;
  IC3SolverFactory* factory;
};

}  // namespace brox::ic3

#endif
