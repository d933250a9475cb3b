// Interpolation sequences: for growing depths k, a refuted k-step query to a
// bad state is split at every frame into a sequence of interpolants, which
// strengthen per-depth over-approximations of the reachable states; the
// property holds once one of them lies inside the union of those before.
#ifndef QUORVEX_ITPSEQ_H
#define QUORVEX_ITPSEQ_H

#include <memory>
#include <vector>

#include "quorvex/Interpolation.h"
#include "quorvex/Options.h"
#include "quorvex/Prover.h"

namespace quorvex {

class CnfConv;
class SatSolver;
class SatSolverFactory;

class ItpSeq : public Prover {
 public:
  ItpSeq(const Options& opts, Model* model, uint64_t prop_index);
  ~ItpSeq() override;

  int prove() override;
  Stats get_stats() override;
  bool set_search_bound_callback(const SearchBoundCallback* cb) override {
    search_bound_callback = cb;
    return true;
  }
  int get_counterexample_trace(Rows* out) override;
  bool get_final_invariant(Rows*) override { return false; }

 private:
  bool update_reachable(int k);
  bool fixpoint();
  void extract_cex(int k);
  SatLit clausify_in(literal f, int group);

  Options options;
  Model* model;
  uint64_t prop_index;
  literal init, trans, bad;
  SatSolverFactory* factory;
  std::unique_ptr<SatSolver> itp_solver;
  std::unique_ptr<SatSolver> plain_solver;
  std::unique_ptr<CnfConv> plain_conv;
  std::unique_ptr<ItpUnroll> unroller;
  std::unique_ptr<ItpManager> itp_mgr;
  int result;
  std::vector<SatLit> assumptions;
  const SearchBoundCallback* search_bound_callback;
  std::vector<literal> reach;
  std::vector<int> groups;
  Rows cex;
  int verbosity;
  int reached_depth;
  int num_sat_checks, num_fixpoint_checks, num_interpolants;
  double prove_time, clausify_time, solve_time, itp_time, fixpoint_time;
};

}  // namespace quorvex

#endif
