// Interpolation-based model checking: for growing bounds k, the reached set
// R (the initial states widened by interpolants) is asked for a k-step path
// into the bad window; a refutation's interpolant over-approximates the
// successors of R, and the property holds once an interpolant adds nothing
// to R.
#ifndef QUORVEX_ITPMC_H
#define QUORVEX_ITPMC_H

#include <memory>
#include <vector>

#include "quorvex/Interpolation.h"
#include "quorvex/Options.h"
#include "quorvex/Prover.h"

namespace quorvex {

class CnfConv;
class SatSolver;
class SatSolverFactory;

class ItpMc : public Prover {
 public:
  ItpMc(const Options& opts, Model* model, uint64_t prop_index);
  ~ItpMc() override;

  int prove() override;
  Stats get_stats() override;
  bool set_search_bound_callback(const SearchBoundCallback* cb) override {
    search_bound_callback = cb;
    return true;
  }
  int get_counterexample_trace(Rows* out) override;
  // No inductive invariant is produced.
  bool get_final_invariant(Rows*) override { return false; }

 private:
  literal setup_init_trans();
  void reset_itp();
  int finite_run(int k);
  void extract_cex(bool use_itp, int k);
  literal interpolant(uint64_t root, const std::vector<int>& b_groups);

  Options options;
  Model* model;
  uint64_t prop_index;
  literal init, trans, bad;
  SatSolverFactory* factory;
  std::unique_ptr<SatSolver> itp_solver;
  std::unique_ptr<SatSolver> plain_solver;
  std::unique_ptr<CnfConv> plain_conv;
  std::unique_ptr<ItpManager> itp_mgr;
  std::unique_ptr<ItpUnroll> unroller;
  int result;
  std::vector<SatLit> assumptions;
  int g_reach, g_bad, g_trans;
  const SearchBoundCallback* search_bound_callback;
  Rows cex;
  int verbosity;
  int reached_depth;
  int num_interpolants;
  int num_resets;
  double prove_time, clausify_time, solve_time, itp_time;
};

}  // namespace quorvex

#endif
