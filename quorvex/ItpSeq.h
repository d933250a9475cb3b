// Interpolation sequences: for growing depths k, a refuted k-step query to a
// bad state is split at every frame into a sequence of interpolants, which
// strengthen per-depth over-approximations of the reachable states; the
// property holds once one of them lies inside the union of those before.
#ifndef QUORVEX_ITPSEQ_H
#define QUORVEX_ITPSEQ_H

#include <vector>

#include "quorvex/ItpEngine.h"

namespace quorvex {

class ItpSeq : public ItpEngine {
 public:
  ItpSeq(const Options& opts, Model* model, uint64_t prop_index);

  int prove() override;
  Stats get_stats() override;

  // Self-check of one element R of the sequence, not called by the proof
  // loop: the initial states lie in R, R meets no bad state, and every
  // transition (under the invariant constraint) from R stays in R.
  bool debug_check_invar(size_t index);

 protected:
  std::vector<literal> reach;
  // Every bound strengthens the elements in place: their checks go to a
  // solver that drops the formulas they replaced (see refresh).
  ContainmentSolver fix;

  // Whether some element of the sequence lies inside the union of those
  // before it.
  bool fixpoint();

 private:
  bool update_reachable(int k);
  SatLit clausify_in(literal f, int group);

  std::vector<int> groups;
  // By element: see strengthen_element.
  std::vector<uint64_t> reach_failed;
  int num_fixpoint_checks;
  double fixpoint_time;
};

}  // namespace quorvex

#endif
