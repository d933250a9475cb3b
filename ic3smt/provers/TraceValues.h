// What the bounded provers write into a counterexample trace: variable
// values and uninterpreted-function applications read off the solver's
// model at each step, as literals over the untimed terms.
#ifndef IC3SMT_PROVERS_TRACEVALUES_H
#define IC3SMT_PROVERS_TRACEVALUES_H

#include "ic3smt/core/Common.h"

namespace brox::ic3 {

class IC3SatSolver;
class ModelManager;
class Unroller;

class TraceValues {
 public:
  // The applications of the initial formula that the transition formula
  // (or the properties) lacks, and those of the transition formula; none
  // of a transcendental function.
  TraceValues(ModelManager* model, IC3SatSolver* solver, Unroller* unroller);

  // The literal term = value for each term whose copy at the step has a
  // model value.
  void add(const TermList& terms, Cube& cube, int step);
  // The applications' values: those of the initial formula at step 0 only.
  void add_applications(Cube& cube, int step);
  // The model value of the term's copy at the step; applications of
  // uninterpreted functions rebuilt over their arguments' values.
  const Term_* eval_in_model(const Term_* t, int step);

 private:
  TermManager* tm;
  IC3SatSolver* solver;
  Unroller* unroller;
  TermList init_ufs, trans_ufs;
};

}  // namespace brox::ic3

#endif
