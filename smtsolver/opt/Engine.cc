#include "smtsolver/opt/Engine.h"

#include "smtsolver/foundation/TerminationTest.h"
#include "smtsolver/opt/OptEnvironment.h"

namespace brox::opt {

Engine::Engine(OptEnvironment* env) : env(env), manager(env->get_term_manager()) {}

void LexEngine::reset_model() {
  if (saved_model != nullptr && --saved_model->refcount == 0) delete saved_model;
  saved_model = nullptr;
}

void LexEngine::hold_model(ModelStore* store) {
  reset_model();
  saved_model = store;
}

void LexEngine::restore_model() {
  env->reset_model();
  if (saved_model != nullptr) env->set_current_model(saved_model);
}

int LexEngine::guarded_check(const std::function<int()>& search) {
  const size_t depth = env->num_backtrack_points();
  reset_model();
  if (!env->get_configuration().solver_enabled) return -1;
  const auto unwind = [&] {
    while (env->num_backtrack_points() > depth) env->pop_backtrack_point();
  };
  try {
    env->push_backtrack_point();
    const int result = search();
    env->pop_backtrack_point();
    restore_model();
    return result;
  } catch (const TerminationTest::terminated&) {
    env->mark_interrupted();
    unwind();
    if (saved_model != nullptr) restore_model();
    throw;
  } catch (const Exception&) {
    unwind();
    throw;
  }
}

}  // namespace brox::opt
