// A bit-vector objective handed to the DPLL search itself, through its
// optimization hook, with linear steps and the objective's bits preferred
// and hinted while it runs. The DPLL solver of this system has no such
// hook: every check ends with its "unimplemented", the settings and the
// backtrack depth restored.
#ifndef SMTSOLVER_OPT_OBVWAENGINE_H
#define SMTSOLVER_OPT_OBVWAENGINE_H

#include "smtsolver/opt/Engine.h"

namespace brox::opt {

class OBVWAEngine : public Engine {
 public:
  using Engine::check;
  using Engine::Engine;

  void reset() override {}
  // Bit-vector objectives, with `opt_bv_engine` 1.
  bool should_handle(OptSearch* const* position) override;
  // Optimizes the first search of the range.
  int check(OptSearch* const* first, OptSearch* const* last) override;
  int do_obvwa_search(OptSearch* const* position);
};

}  // namespace brox::opt

#endif
