// Dual approximated reachability: a forward sequence over-approximating
// the states reachable in 0, 1, 2, ... steps and a backward sequence
// over-approximating those reaching a bad state, strengthened by one-step
// interpolants where a pair is already apart and by interpolation
// sequences of a bounded unrolling where none is; the property holds once
// one element of either sequence lies inside the union of those before it.
#ifndef QUORVEX_ITPDAR_H
#define QUORVEX_ITPDAR_H

#include <memory>
#include <vector>

#include "quorvex/Interpolation.h"
#include "quorvex/Options.h"
#include "quorvex/Prover.h"

namespace quorvex {

class CnfConv;
class SatSolver;
class SatSolverFactory;

class ItpDar : public Prover {
 public:
  ItpDar(const Options& opts, Model* model, uint64_t prop_index);
  ~ItpDar() override;

  int prove() override;
  Stats get_stats() override;
  bool set_search_bound_callback(const SearchBoundCallback* cb) override {
    search_bound_callback = cb;
    return true;
  }
  int get_counterexample_trace(Rows* out) override;
  bool get_final_invariant(Rows*) override { return false; }

 private:
  literal setup_init_trans();
  int find_strengthen();
  void iter_ls(int j, bool after_global);
  bool glb_strengthen();
  bool fixpoint(bool forward);
  void extract_cex(int k);
  void reset_loc();
  void reset_glb();
  bool solve_pair(literal f, literal b);
  literal interpolant_at(ItpManager& mgr, SatSolver& s, const std::vector<int>& b_groups,
                         int frame);
  SatLit glb_clausify(literal f, int group);

  Options options;
  Model* model;
  uint64_t prop_index;
  literal init, trans, bad, t0;
  SatSolverFactory* factory;
  std::unique_ptr<SatSolver> itp_solver;
  std::unique_ptr<SatSolver> plain_solver;
  std::unique_ptr<CnfConv> plain_conv;
  std::unique_ptr<ItpManager> itp_mgr;
  std::unique_ptr<ItpUnroll> unroller;
  std::unique_ptr<ItpManager> glb_mgr;
  std::unique_ptr<SatSolver> glb_solver;
  int result;
  std::vector<SatLit> assumptions;
  const SearchBoundCallback* search_bound_callback;
  std::vector<literal> fwd, bwd;
  int g_trans, g_fwd, g_bwd;
  std::vector<int> glb_groups;
  Rows cex;
  int verbosity;
  int reached_depth;
  int num_sat_checks, num_fixpoint_checks, num_loc_strengthen, num_glb_strengthen, num_interpolants;
  double prove_time, clausify_time, solve_time, itp_time, fixpoint_time;
};

}  // namespace quorvex

#endif
