// A floating-point objective optimized over the IEEE bit pattern of its
// value, one bit a step from the sign down: each step tests a pivot
// pattern, and asserts that the value is no worse than the pivot or, when
// that has no model, worse than it. NaN is excluded once a first model
// exists (it stands as the result only when nothing else is feasible).
#ifndef SMTSOLVER_OPT_OFPBLSENGINE_H
#define SMTSOLVER_OPT_OFPBLSENGINE_H

#include <gmpxx.h>

#include <cstdint>

#include "smtsolver/opt/Engine.h"
#include "smtsolver/opt/Objective.h"

namespace brox::opt {

class OFPBLSEngine : public Engine {
 public:
  using Engine::check;
  using Engine::Engine;

  void reset() override { reset_model(); }
  // Floating-point objectives, with `opt_fp_engine` 2.
  bool should_handle(OptSearch* const* position) override;
  // Optimizes the first search of the range.
  int check(OptSearch* const* first, OptSearch* const* last) override;
  int do_ofpbls_search(OptSearch* const* position);
  // The pivot of step i (the IEEE bit e + m - i decided), e exponent and m
  // significand bits; `refuted` when the previous pivot had no model.
  static void update_fp_piv(opt::goal goal, mpz_class& pivot, uint64_t e, uint64_t m, uint64_t i,
                            bool refuted);

 private:
  // The current model's value becomes the search's candidate and step, and
  // its model the saved one.
  void store_solution(OptSearch* s);
  // After the first model: asserts that the objective is no NaN; when the
  // model's value was one, checks again. 1 or -1 when the search is over,
  // 0 to go on.
  int exclude_nan(OptSearch* s, uint64_t e, uint64_t m);
};

}  // namespace brox::opt

#endif
