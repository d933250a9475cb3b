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
  // The fixpoint checks of one sequence, asked of a solver of its own that
  // is kept from check to check until rebuilt (see refresh).
  struct ContainmentSolver {
    std::unique_ptr<SatSolver> solver;
    std::unique_ptr<CnfConv> conv;
  };

  // Whether some element of the sequence lies inside the union of those
  // before it.
  bool fixpoint(bool forward);

  std::vector<literal> fwd, bwd;
  ContainmentSolver fwd_fix, bwd_fix;
  // How often a containment solver was replaced by a fresh one.
  int num_fixpoint_rebuilds;

 private:
  literal moved(literal f, int frame);
  bool no_model(literal query);
  int find_strengthen();
  void iter_ls(int j, bool after_global);
  bool glb_strengthen();
  void refresh(ContainmentSolver& c, const std::vector<literal>& seq);
  // The nodes of the sequence's cone that conv has a variable for.
  size_t encoded_in_cone(CnfConv& conv, const std::vector<literal>& seq);
  void extract_cex(int k);
  void reset_loc();
  void reset_glb();
  bool solve_pair(literal f, literal b);
  literal interpolant_at(ItpManager& mgr, SatSolver& s, const std::vector<int>& b_groups,
                         int frame);
  SatLit glb_clausify(literal f, int group);
  // An element conjoined with an interpolant, collapsed: the elements are
  // formulas over frame variables, so they have their own collapse.
  literal strengthened(literal element, literal itp);

  literal t0;
  std::unique_ptr<ItpManager> glb_mgr;
  std::unique_ptr<SatSolver> glb_solver;
  int g_trans, g_fwd, g_bwd;
  std::vector<int> glb_groups;
  int num_fixpoint_checks, num_loc_strengthen, num_glb_strengthen;
  double fixpoint_time;
  AigCollapse frame_collapser;
  AigManager::SeenMap cone_seen;
  std::vector<literal> cone_stack;
};

}  // namespace quorvex

#endif
