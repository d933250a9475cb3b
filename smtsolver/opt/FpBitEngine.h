// What the two bit-level engines of floating-point objectives share: the
// storing of a model's value as a satisfied step, and the exclusion of NaN
// once a first model exists.
#ifndef SMTSOLVER_OPT_FPBITENGINE_H
#define SMTSOLVER_OPT_FPBITENGINE_H

#include <cstdint>

#include "smtsolver/opt/Engine.h"

namespace brox::opt {

class FpBitEngine : public Engine {
 public:
  using Engine::check;
  using Engine::Engine;

  void reset() override { reset_model(); }
  // Optimizes the first search of the range.
  int check(OptSearch* const* first, OptSearch* const* last) override;

 protected:
  virtual int search(OptSearch* const* position) = 0;
  // Whether the objective is floating point and `opt_fp_engine` names the
  // engine.
  bool takes(OptSearch* const* position, int engine) const;
  // The current model's value becomes the search's candidate and step, and
  // its model the saved one.
  void store_solution(OptSearch* s);
  // After the first model: asserts that the objective is no NaN; when the
  // model's value was one, checks again (only NaN feasible: the NaN model
  // stands). 1 or -1 when the search is over, 0 to go on.
  int exclude_nan(OptSearch* s, uint64_t e, uint64_t m);
  // The first check and its model: 1 or -1 when the search is over (0
  // when unsatisfiable, the search marked), 2 to go on.
  int first_model(OptSearch* s, uint64_t e, uint64_t m);
};

}  // namespace brox::opt

#endif
