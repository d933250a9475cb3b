// A bit-vector objective optimized bit by bit, most significant first: a
// value is better the longer its leading bits agree with the objective's
// best value. Each bit is fixed by an assumption on a guard equivalent to
// it; a bit that disagrees with the best value costs one check, which
// either finds a better model or fixes the bit to its current value.
#ifndef SMTSOLVER_OPT_OBVBSENGINE_H
#define SMTSOLVER_OPT_OBVBSENGINE_H

#include <cstdint>
#include <vector>

#include "smtsolver/opt/Engine.h"

namespace brox::opt {

class OBVBSEngine : public Engine {
 public:
  using Engine::check;
  using Engine::Engine;

  void reset() override { reset_model(); }
  // Bit-vector objectives, with `opt_bv_engine` 2.
  bool should_handle(OptSearch* const* position) override;
  // Optimizes the first search of the range.
  int check(OptSearch* const* first, OptSearch* const* last) override;
  int do_obvbs_search(OptSearch* const* position);
  // One guard per bit, most significant first, asserted equivalent to the
  // bit; the expected bits are those of the best value. The width.
  uint64_t do_init_search(OptSearch* s, std::vector<const Term_*>& guards,
                          std::vector<bool>& expected);
  void do_set_polarity_and_branching(const std::vector<const Term_*>& guards,
                                     const std::vector<bool>& expected, size_t from);
  // The current model's value of the search variable becomes the
  // search's candidate, which it takes as one satisfied step.
  void do_store_solution(OptSearch* s);
};

}  // namespace brox::opt

#endif
