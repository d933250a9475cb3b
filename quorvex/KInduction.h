// Proves or refutes invariant properties by k-induction: one incremental
// solver holds a single unrolling for both the base case and the step case,
// and states forced apart by simple-path constraints only when the step
// case's model makes two of them equal.
#ifndef QUORVEX_KINDUCTION_H
#define QUORVEX_KINDUCTION_H

#include <cstdint>

#include "quorvex/Options.h"
#include "quorvex/Prover.h"
#include "quorvex/SatTypes.h"

namespace quorvex {

class BmcCnfUnroll;
class Model;
class SatSolver;
class SatSolverFactory;

class KInduction : public Prover {
 public:
  KInduction(const Options& opts, Model* model, uint64_t prop_index);

  int prove() override;
  Stats get_stats() override;
  bool set_search_bound_callback(const SearchBoundCallback* cb) override {
    search_bound_callback = cb;
    return true;
  }
  int get_counterexample_trace(Rows* out) override;
  // No certificate is kept: the k-inductive property is not a clause list.
  bool get_final_invariant(Rows*) override { return false; }
  bool gives_invariant() const override { return false; }

 private:
  int search(SatSolver& solver, BmcCnfUnroll& unroll, SatLit init);
  bool add_simple_path_constraints(SatSolver& solver, BmcCnfUnroll& unroll, int k);
  void extract_cex(SatSolver& solver, BmcCnfUnroll& unroll, int k);

  Options options;
  Model* model;
  uint64_t prop_index;
  SatSolverFactory* factory;
  const SearchBoundCallback* search_bound_callback;
  Rows trace;
  int verbosity;
  int max_depth;
  int64_t depth;
  int64_t num_simple_path_constraints;
  double prove_time;
  double clausify_time;
  double base_time;
  double step_time;
  double preprocess_time;
};

}  // namespace quorvex

#endif
