// Optimization engines: strategies that drive one or several searches to
// their optima by checks of the optimizing environment. A range of searches
// is a pair of positions into a list of search pointers that the caller
// owns; engines never take ownership of searches.
//
// Results of every check: 1 satisfiable (with the optima the engine
// reached), 0 unsatisfiable, -1 unknown. Solver exceptions and interruptions
// pass to the caller with the environment's backtrack depth restored.
#ifndef SMTSOLVER_OPT_ENGINE_H
#define SMTSOLVER_OPT_ENGINE_H

#include <cstddef>
#include <functional>

#include "smtsolver/opt/OptNotify.h"

namespace brox {

class ModelStore;
class TermManager;

namespace opt {

class OptEnvironment;

class Engine : public OptNotify {
 public:
  // The environment is not owned and outlives the engine.
  explicit Engine(OptEnvironment* env);
  ~Engine() override { reset_model(); }

  virtual void reset() = 0;
  virtual bool should_handle(OptSearch* const*) { return false; }
  virtual int check(OptSearch* const* first, OptSearch* const* last) = 0;
  int check(OptSearch* const* position) { return check(position, position + 1); }

  // Releases the saved model.
  void reset_model();
  // Makes the saved model the environment's current one (the environment
  // has no model when none is saved).
  void restore_model();

 protected:
  // Holds `store`, which already carries the reference given to the engine.
  void hold_model(ModelStore* store);
  // Holds the environment's current model, computing it when needed.
  void save_current_model();
  // Holds the model the search stored.
  void save_search_model(OptSearch* s);
  // The term's value in the environment's current model.
  const Term_* model_value(const Term_* t);
  // Pops the environment's backtrack points down to `depth`.
  void pop_to(size_t depth);
  // Runs `body`. When an interruption or a solver exception leaves it: the
  // environment is marked interrupted (for an interruption), popped down to
  // `depth`, `undo` runs (told whether it was an interruption), and the
  // exception passes on.
  int unwinding(size_t depth, const std::function<int()>& body,
                const std::function<void(bool)>& undo);
  // Runs the search under a backtrack point of its own: -1 when the solver
  // is disabled; the depth is restored also when an exception leaves, and
  // after an interruption the environment is marked and given the best
  // model. Afterwards the saved model becomes the environment's (`keep`),
  // or is released.
  int guarded_check(const std::function<int()>& search, bool keep);

  OptEnvironment* env;
  TermManager* manager;
  // One reference, or null.
  ModelStore* saved_model = nullptr;
};

// The lexicographic engines: they keep the best model found, and leave it
// as the environment's model after a check.
class LexEngine : public Engine {
 public:
  using Engine::Engine;

  void reset() override { reset_model(); }
};

}  // namespace opt
}  // namespace brox

#endif
