// IC3 on a localisation abstraction: only the latches visible in a frame
// follow their next-state functions there, the others may take any next
// value. Abstract counterexamples are checked on the concrete model (by a
// backward bounded check or by a concrete IC3 run); spurious ones make more
// latches visible.
#ifndef QUORVEX_ABSIC3_H
#define QUORVEX_ABSIC3_H

#include <unordered_set>
#include <vector>

#include "quorvex/IC3.h"

namespace quorvex {

class BmcCnfSink;

class AbsIC3 : public IC3 {
 public:
  AbsIC3(const Options& opts, Model* model, uint64_t prop_idx);
  ~AbsIC3() override;

  Stats get_stats() override;

 protected:
  void new_frame() override;
  void get_next(const Cube& cube, std::vector<literal>& out, uint64_t frame) override;
  bool is_cex(ProofObligationQueue& queue) override;
  int extend_k_liveness() override;

 private:
  typedef std::unordered_set<literal> LatchSet;

  enum class BmcCheck { Confirmed, Refined, NothingLearnt };

  bool refine_cex(const ProofObligation& o);
  bool refine_cex_bmc(const ProofObligation& o);
  // The bounded check of the obligation's chain: a concrete run confirms it,
  // otherwise the core's latches become visible where it needs them. The
  // frames prune the search, but a frame blocked through a later step's
  // finer abstraction may rule out the run the abstraction took, and only
  // the check without them is sure to name a latch.
  BmcCheck check_cex_bmc(const ProofObligation& o, bool with_frames);
  // Makes the latches of each cube of the chain visible at the step that
  // leads to it; false when all were.
  bool make_chain_visible(const ProofObligation& o);
  bool refine_cex_ic3(const ProofObligation& o);
  bool refine_cex_ic3_frames();
  literal get_frame_formula(const std::vector<std::vector<FrameCube>>& fr, uint64_t first,
                            bool primed);
  void init_bmc_sink();
  void refine_bmc_add_frame(SatSolver& solver, CnfConv& conv, uint64_t k);
  // Latch i becomes visible in frame f and every later one.
  void make_visible(literal latch, uint64_t f);

  std::vector<LatchSet> visible;
  BmcCnfSink* sink;
  std::vector<SatLit> equiv_lits;
  uint64_t num_refinements;
  double refinement_time;
};

}  // namespace quorvex

#endif
