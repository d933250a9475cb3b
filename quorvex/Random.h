// The library's pseudo-random generator: a 48-bit linear congruential
// sequence, so that runs are reproducible from the "-seed" value.
#ifndef QUORVEX_RANDOM_H
#define QUORVEX_RANDOM_H

#include <cstdint>

namespace quorvex {

class Random {
 public:
  explicit Random(uint32_t seed = 0) : state_(seed) {}
  void seed(uint32_t s) { state_ = s; }
  // Bits 16 to 47 of the next state.
  uint32_t operator()() {
    state_ = (state_ * 25214903917ull + 11) & ((uint64_t(1) << 48) - 1);
    return uint32_t(state_ >> 16);
  }
  uint32_t operator()(uint32_t bound) { return (*this)() % bound; }

 private:
  uint64_t state_;
};

}  // namespace quorvex

#endif
