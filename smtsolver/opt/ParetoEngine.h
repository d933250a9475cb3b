// Pareto optimization: a check answers one Pareto-optimal point of all
// objectives (no other model is at least as good in every objective and
// better in one), and further checks answer further points, each not
// dominated by the earlier ones, until none is left (0). In callback mode
// one check hands every point to the handler instead. Any assertion,
// objective, soft formula, push or pop in between starts a new
// enumeration.
//
// `ParetoGiaEngine` improves a model until nothing dominates it (guided
// improvement); `ParetoLexEngine` finds each point by a lexicographic
// optimization under the cuts of the points found, and treats arithmetic
// objectives whose optimum is unbounded apart.
#ifndef SMTSOLVER_OPT_PARETOENGINE_H
#define SMTSOLVER_OPT_PARETOENGINE_H

#include <random>
#include <vector>

#include "smtsolver/opt/Engine.h"

namespace brox {

class OptModelFoundHook;

namespace opt {

class ParetoEngine : public Engine {
 public:
  using Engine::check;
  explicit ParetoEngine(OptEnvironment* env);

  // Not owned; null clears it.
  void set_pareto_model_handler(const OptModelFoundHook* h) { handler = h; }
  // -1 with the solver disabled or an unknown `opt_pareto_mode`.
  int check(OptSearch* const* first, OptSearch* const* last) override;
  void reset() override { restart(); }

  void notify_check() override;
  void notify_assert_formula(const Term_*) override { restart(); }
  void notify_assert_objective(OptSearch*) override { restart(); }
  void notify_assert_soft_formula(const Term_*, const Term_*, const char*) override { restart(); }
  void notify_push_backtrack_point() override { restart(); }
  void notify_pop_backtrack_point() override { restart(); }

  // One more point, 0 when none is left.
  virtual int do_check_incremental(OptSearch* const* first, OptSearch* const* last) = 0;
  // Every point to the handler ("pareto optimizer: pareto handler was not
  // set." without one): 1 once the handler declines or the points are
  // exhausted (then with the searches reset).
  int do_check_callback(OptSearch* const* first, OptSearch* const* last);

 protected:
  // Starts a new enumeration.
  virtual void restart();
  void shuffle(std::vector<OptSearch*>& list);
  // The value of the search variable in the environment's current model.
  const Term_* current_value(OptSearch* s);
  // Resets the searches and lets each take one satisfied step.
  static void reset_limited(std::vector<OptSearch*>& list);

  bool restarting = true;
  const Term_* pareto_cut;
  const OptModelFoundHook* handler = nullptr;
  std::mt19937 random;
};

class ParetoGiaEngine : public ParetoEngine {
 public:
  using ParetoEngine::ParetoEngine;

  int do_check_incremental(OptSearch* const* first, OptSearch* const* last) override;
  int do_first_pareto_search_step(std::vector<OptSearch*>& list);
  int do_pareto_search_step(std::vector<OptSearch*>& list);
  // Demands a dominating model until none exists; false when an
  // optimization answered unknown.
  bool do_find_pareto_front_model(std::vector<OptSearch*>& list);
  // Extends the no-worse cut (from true) and the some-better cut (from
  // false) over the current model.
  void get_search_cuts(const std::vector<OptSearch*>& list, const Term_*& none_worse,
                       const Term_*& some_better);
  // Leaves the searches reporting the point (1), unsat (0) or reset (-1).
  void restore_objectives(OptSearch* const* first, OptSearch* const* last, int status);
};

class ParetoLexEngine : public ParetoEngine {
 public:
  using ParetoEngine::ParetoEngine;

  int do_check_incremental(OptSearch* const* first, OptSearch* const* last) override;
  int do_first_pareto_search_step(OptSearch* const* first, OptSearch* const* last);
  int do_find_pareto_front_model(OptSearch* const* first, OptSearch* const* last);
  // Throws unless the search ended optimal.
  static void validate_box_optimize_result(OptSearch* s);
  // Over the current model; `skip_unbounded` leaves out the objectives
  // whose optimum is unbounded.
  const Term_* get_some_better_cut(OptSearch* const* first, OptSearch* const* last,
                                   bool skip_unbounded);
  // False when it covers no objective.
  const Term_* get_none_worse_cut(OptSearch* const* first, OptSearch* const* last,
                                  bool skip_unbounded);

 protected:
  void restart() override;

 private:
  // Asserts the cut, optimizes in the order under a backtrack point of its
  // own and keeps the model found; "pareto engine: unsat when sat was
  // expected." when the cut leaves no model.
  int optimize_under(const Term_* cut, OptSearch* const* first, OptSearch* const* last,
                     std::vector<OptSearch*>& order);

  std::vector<OptSearch*> bounded;
  std::vector<OptSearch*> unbounded;
};

}  // namespace opt
}  // namespace brox

#endif
