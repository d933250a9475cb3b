// Each objective of a range optimized on its own ("box" optimization): every
// objective gets its own optimum, possibly in a different model. An
// objective goes first to the first specialized engine that takes it; an
// arithmetic objective over linear assertions is optimized exactly (the
// generic search needs the DPLL solver's optimization hooks); the others
// are left to the generic search inside the DPLL search, by
// `opt_box_engine`. An unsatisfiable answer marks every later objective
// unsat without a search (floating-point objectives excepted, whose
// unsatisfiability may come from NaN exclusion).
#ifndef SMTSOLVER_OPT_BOXENGINE_H
#define SMTSOLVER_OPT_BOXENGINE_H

#include <cstdint>
#include <random>
#include <vector>

#include "smtsolver/opt/Engine.h"

namespace brox::opt {

class BoxEngine : public Engine {
 public:
  using Engine::check;
  explicit BoxEngine(OptEnvironment* env);

  void reset() override { reset_model(); }
  int check(OptSearch* const* first, OptSearch* const* last) override;
  int do_box_search(OptSearch* const* first, OptSearch* const* last);
  // Throws when the floating-point engine that would take the objective
  // cannot run under the theory settings.
  void check_config_is_supported(OptSearch* const* position);
  // One check with every objective of the list set on the DPLL search.
  int do_box_dpll_search(std::vector<OptSearch*>& list, bool shuffle);
  // Checks with one objective at a time set on the DPLL search; `limit`
  // satisfied steps per turn (0: to its end).
  int do_incr_dpll_search(std::vector<OptSearch*>& list, uint64_t limit, bool shuffle);
  // The first search that should continue after the limit is imposed, or
  // null.
  OptSearch* next_objective(std::vector<OptSearch*>& list, uint64_t limit, bool shuffle);

 private:
  // An Int or Real objective that no specialized engine takes, over linear
  // assertions: its exact optimum (result 1, 0 or -1), and true. False for
  // any other.
  bool optimize_exactly(OptSearch* const* position, int& result);
  // An Int objective of any other form (over ite, uninterpreted functions)
  // in a logic without the non-linear solver, which the generic search
  // needs: optimized in one search that demands a better value at every
  // model (result 1, 0, or -1 once a value passes the infinity bound),
  // and true. False for any other.
  bool optimize_in_search(OptSearch* const* position, int& result);
  void shuffle(std::vector<OptSearch*>& list);

  std::mt19937 random;
};

}  // namespace brox::opt

#endif
