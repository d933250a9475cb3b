/*
 * Provides what the engines share: one counted reference to the best model, and a search run under
 * its own backtrack point. `guarded_check` drops the old model, runs the search, pops, and then
 * installs or releases what the search saved.
 */
#include "smtsolver/opt/Engine.h"

#include "smtsolver/foundation/TerminationTest.h"
#include "smtsolver/opt/OptEnvironment.h"
#include "smtsolver/opt/OptSearch.h"

namespace brox::opt {

Engine::Engine(OptEnvironment* env) : env(env), manager(env->get_term_manager()) {}

void Engine::reset_model() {
  if (saved_model != nullptr && --saved_model->refcount == 0) delete saved_model;
  saved_model = nullptr;
}

void Engine::hold_model(ModelStore* store) {
  reset_model();
  saved_model = store;
}

void Engine::save_current_model() {
  hold_model(env->build_model_store(false));
}

void Engine::save_search_model(OptSearch* s) {
  ModelStore* store = s->get_model();
  // Counted before the old model is released: the search may return the very model already held,
  // which would otherwise be deleted.
  if (store != nullptr) ++store->refcount;
  hold_model(store);
}

void Engine::restore_model() {
  env->reset_model();
  if (saved_model != nullptr) env->set_current_model(saved_model);
}

const Term_* Engine::model_value(const Term_* t) {
  return env->get_model_value(t);
}

void Engine::pop_to(size_t depth) {
  while (env->num_backtrack_points() > depth) env->pop_backtrack_point();
}

int Engine::unwinding(size_t depth, const std::function<int()>& body,
                      const std::function<void(bool)>& undo) {
  try {
    return body();
  } catch (const TerminationTest::terminated&) {
    env->mark_interrupted();
    pop_to(depth);
    undo(true);
    throw;
  } catch (const Exception&) {
    pop_to(depth);
    undo(false);
    throw;
  }
}

int Engine::guarded_check(const std::function<int()>& search, bool keep) {
  // Taken before the push, so unwinding also removes the search's own point.
  const size_t depth = env->num_backtrack_points();
  // Returns before the saved model is dropped, so an earlier one survives.
  if (!env->get_configuration().solver_enabled) return -1;
  reset_model();
  return unwinding(
      depth,
      [&] {
        env->push_backtrack_point();
        const int result = search();
        env->pop_backtrack_point();
        if (keep) {
          restore_model();
        } else {
          reset_model();
        }
        return result;
      },
      [&](bool interrupted) {
        // An interruption installs the best model so far even without `keep`.
        if (interrupted && saved_model != nullptr) restore_model();
      });
}

}  // namespace brox::opt
