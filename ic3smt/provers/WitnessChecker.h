// Re-checks a decided property's stored witness with a fresh solver
// environment: an invariant must contain the initial states, be closed
// under the transition relation and imply the property; a trace must be a
// run that ends in a state violating it, and a lasso of a liveness property
// a run whose last state repeats its loop-back state with the property
// false somewhere in the loop. Solver errors propagate.
#ifndef IC3SMT_PROVERS_WITNESSCHECKER_H
#define IC3SMT_PROVERS_WITNESSCHECKER_H

#include <cstddef>
#include <cstdint>

#include "ic3smt/core/Common.h"

namespace brox {
class Environment;
}

namespace brox::ic3 {

class ModelManager;
class IC3SolverFactory;
class Unroller;

class WitnessChecker {
 public:
  // With as_loaded the witness is one of the system as it was loaded (a
  // witness translated back through the model's transformations); without,
  // one of the model in its current form (a prover's own trace).
  WitnessChecker(ModelManager* model, IC3SolverFactory* factory, bool as_loaded = false)
      : model(model), factory(factory), as_loaded(as_loaded) {}

  // A liveness property that holds has an invariant over its safety
  // encoding, not over the loaded system: it is checked as an invariant of
  // the model in its current form (which holds the encoding) for
  // `live_bound`, the safety property it proves, and passes unchecked when
  // that is null. The diverging variables of a lasso need not repeat.
  // `depth` is that of an invariant (see check_safe).
  bool check(size_t prop_idx, const TermList& diverging = {}, int32_t depth = 1,
             const Term_* live_bound = nullptr);
  // With a depth d > 1 the clauses need only be d-inductive: no run of fewer
  // than d steps from an initial state leaves them, and d + 1 pairwise
  // distinct states of which the first d satisfy them cannot lead out of
  // them.
  bool check_safe(size_t prop_idx, const CubeList& clauses, int32_t depth = 1);
  // The same for the safety property `prop`, a formula over the model.
  bool check_safe_for(const Term_* prop, const CubeList& clauses, int32_t depth = 1);
  // The claim of k-induction over the implicit abstraction by the given
  // predicates (terms of the model in its current form): the property is
  // `depth`-inductive for the system in which a step may reach any state
  // that agrees on every predicate with a real successor, with the states
  // of a path told apart by the predicates, and no run of up to `depth`
  // steps of it leaves the property. That system contains every run
  // of the model, so the property holds on the model too. The claim is
  // the one the abstract proof made: two states of one abstract state may
  // well be different states of the model, and the model itself need not
  // be k-inductive at that depth.
  bool check_abstract_induction(size_t prop_idx, int32_t depth, const TermList& preds);
  // An empty trace is no counterexample.
  bool check_unsafe(size_t prop_idx, const CubeList& trace);
  bool check_lasso(size_t prop_idx, const CubeList& trace, int32_t loop,
                   const TermList& diverging = {});

 private:
  const Term_* init() const;
  const Term_* trans() const;
  const Term_* property(size_t i) const;
  const TermList& statevars() const;
  void assert_formula(brox::Environment& env, const Term_* f) const;
  // Some state variable has different values at steps i and j.
  const Term_* states_differ(Unroller& u, int i, int j) const;

  ModelManager* model;
  IC3SolverFactory* factory;
  bool as_loaded;
};

}  // namespace brox::ic3

#endif
