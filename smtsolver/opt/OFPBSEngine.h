// A floating-point objective optimized over the IEEE bit pattern of its
// value, one bit at a time from the sign down under assumptions on guards
// equivalent to the bits, steered by an attractor: a target pattern (an
// infinity, the largest finite magnitude below a forced exponent, a zero)
// that moves when a bit cannot take its target value. Index 0 is the sign,
// 1 .. e the exponent, e + 1 .. e + m the significand, most significant
// first.
#ifndef SMTSOLVER_OPT_OFPBSENGINE_H
#define SMTSOLVER_OPT_OFPBSENGINE_H

#include <cstdint>
#include <vector>

#include "smtsolver/opt/FpBitEngine.h"
#include "smtsolver/opt/Objective.h"

namespace brox::opt {

class OFPBSEngine : public FpBitEngine {
 public:
  // The attractor's target: 0 negative infinity, 1 the most negative finite
  // value below the forced exponent, 2 negative zero, 3 positive zero, 4 the
  // largest finite value below the forced exponent, 5 positive infinity,
  // 6 stop.
  struct attractor {
    int32_t type = 6;
  };

  using FpBitEngine::FpBitEngine;

  // Floating-point objectives, with `opt_fp_engine` 1.
  bool should_handle(OptSearch* const* position) override { return takes(position, 1); }
  int do_ofpbs_search(OptSearch* const* position);
  // One guard per bit, asserted equivalent to it; the number of bits.
  uint64_t do_init_search(OptSearch* s, uint64_t e, uint64_t m, std::vector<const Term_*>& guards);
  static int32_t init_expected_values(std::vector<bool>& expected, opt::goal goal, uint64_t e,
                                      uint64_t m);
  // Bit i cannot take its expected value and keeps b; whether the
  // attractor moved.
  static bool update_expected_values(std::vector<bool>& expected, attractor& a, bool b, uint64_t i,
                                     uint64_t e, uint64_t m);
  void do_set_polarity_and_branching(const std::vector<const Term_*>& guards,
                                     const std::vector<bool>& expected, size_t from, uint64_t e,
                                     int32_t type);

 protected:
  int search(OptSearch* const* position) override { return do_ofpbs_search(position); }
};

}  // namespace brox::opt

#endif
