// A floating-point objective optimized over the IEEE bit pattern of its
// value, one bit a step from the sign down: each step tests a pivot
// pattern, and asserts that the value is no worse than the pivot or, when
// that has no model, worse than it. NaN is excluded once a first model
// exists (it stands as the result only when nothing else is feasible).
#ifndef SMTSOLVER_OPT_OFPBLSENGINE_H
#define SMTSOLVER_OPT_OFPBLSENGINE_H

#include <gmpxx.h>

#include <cstdint>

#include "smtsolver/opt/FpBitEngine.h"
#include "smtsolver/opt/Objective.h"

namespace brox::opt {

class OFPBLSEngine : public FpBitEngine {
 public:
  using FpBitEngine::FpBitEngine;

  // Floating-point objectives, with `opt_fp_engine` 2.
  bool should_handle(OptSearch* const* position) override { return takes(position, 2); }
  int do_ofpbls_search(OptSearch* const* position);
  // The pivot of step i (the IEEE bit e + m - i decided), e exponent and m
  // significand bits; `refuted` when the previous pivot had no model.
  static void update_fp_piv(opt::goal goal, mpz_class& pivot, uint64_t e, uint64_t m, uint64_t i,
                            bool refuted);

 protected:
  int search(OptSearch* const* position) override { return do_ofpbls_search(position); }
};

}  // namespace brox::opt

#endif
