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

#include "quorvex/ItpEngine.h"

namespace quorvex {

class ItpDar : public ItpEngine {
 public:
  ItpDar(const Options& opts, Model* model, uint64_t prop_index);
  ~ItpDar() override;

  int prove() override;
  Stats get_stats() override;

  // Self-checks of the sequences after or during a run, each one query on a
  // fresh solver; no proof path calls them. n is the sum of the pair's
  // indexes in the local check and the last index of the forward sequence
  // in the global one. An index outside the sequences fails the check.
  //
  // I (moved to frame 1, or 0 backward) interpolates F_i and T_0 against
  // B_(n-i) (backward: B_i and T_0 against F_(n-i)).
  bool debug_check_loc_itp(int n, int i, literal itp, bool backward);
  // I at frame k interpolates the first k steps from the initial states
  // against the steps k ... j-1 into B_(n-j+1) at frame j.
  bool debug_check_glb_itp(int n, int k, int j, literal itp);
  // The sequence starts at the initial (bad) states, each element holds the
  // successors (predecessors) of the one before, and no later element meets
  // the bad (initial) states.
  bool debug_check_rs(bool backward);

 protected:
  // Whether some element of the sequence lies inside the union of those
  // before it.
  bool fixpoint(bool forward);

  std::vector<literal> fwd, bwd;
  // Each sequence has its own: the other's variables would be as much dead
  // weight to its checks.
  ContainmentSolver fwd_fix, bwd_fix;

 private:
  literal moved(literal f, int frame);
  bool no_model(literal query);
  int find_strengthen();
  void iter_ls(int j, bool after_global);
  bool glb_strengthen();
  void extract_cex(int k);
  void reset_loc();
  void reset_glb();
  bool solve_pair(literal f, literal b);
  literal interpolant_at(ItpManager& mgr, SatSolver& s, const std::vector<int>& b_groups,
                         int frame);
  SatLit glb_clausify(literal f, int group);
  // Element i of seq conjoined with an interpolant, collapsed: the elements
  // are formulas over frame variables, so they have their own collapse.
  // failed is the sequence's record for strengthen_element.
  void strengthen(std::vector<literal>& seq, std::vector<uint64_t>& failed, size_t i, literal itp);

  literal t0;
  std::unique_ptr<ItpManager> glb_mgr;
  std::unique_ptr<SatSolver> glb_solver;
  int g_trans, g_fwd, g_bwd;
  std::vector<int> glb_groups;
  int num_fixpoint_checks, num_loc_strengthen, num_glb_strengthen;
  double fixpoint_time;
  AigCollapse frame_collapser;
  std::vector<uint64_t> fwd_failed, bwd_failed;
};

}  // namespace quorvex

#endif
