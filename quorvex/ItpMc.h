// Interpolation-based model checking: for growing bounds k, the reached set
// R (the initial states widened by interpolants) is asked for a k-step path
// into the bad window; a refutation's interpolant over-approximates the
// successors of R, and the property holds once an interpolant adds nothing
// to R.
#ifndef QUORVEX_ITPMC_H
#define QUORVEX_ITPMC_H

#include <vector>

#include "quorvex/ItpEngine.h"

namespace quorvex {

class ItpMc : public ItpEngine {
 public:
  ItpMc(const Options& opts, Model* model, uint64_t prop_index);

  int prove() override;
  Stats get_stats() override;

 private:
  void reset_itp();
  int finite_run(int k);
  void extract_cex(int k);
  literal interpolant(uint64_t root, const std::vector<int>& b_groups);

  int g_reach, g_bad, g_trans;
  int num_resets;
};

}  // namespace quorvex

#endif
