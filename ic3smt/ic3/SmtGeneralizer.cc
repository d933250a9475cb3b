/*
 * Answers one-step reachability queries on cubes and turns the interpolant of an unreachable one
 * into a wider cube. A query runs from begin_compute through add_init or add_frame_cube to
 * compute, then end_compute, which drops all that was asserted since. The frame has to be complete
 * before compute, since is_unreachable switches the current group to the cube's.
 */
#include "ic3smt/ic3/SmtGeneralizer.h"

#include "ic3smt/model/ModelManager.h"
#include "ic3smt/options/OptionsManager.h"
#include "smtsolver/api/Environment.h"
#include "smtsolver/terms/TermManager.h"

namespace brox::ic3 {

SmtGeneralizer::SmtGeneralizer(ModelManager* mm, OptionsManager* om)
    : mm(mm), om(om), trans(mm->trans()), init(mm->init()) {
  om->quendleopts(OptionsManager::ITPGEN).config.copy_to(config);
  // Set before the environment is built from this configuration.
  config.interpolation = true;
  env = std::make_unique<brox::Environment>(config, mm->get_term_manager(), false);
  trans_group = env->new_interpolation_group();
  env->set_interpolation_group(trans_group);
  env->assert_formula(trans);
}

SmtGeneralizer::~SmtGeneralizer() = default;

void SmtGeneralizer::add_constraints(const Term_* init_constraint, const Term_* trans_constraint) {
  // Only the term grows here; add_init asserts it in the queries that start from the initial
  // states.
  init = mm->get_term_manager()->make_and(init, init_constraint);
  // Between queries nothing but the transition group is in use.
  env->set_interpolation_group(trans_group);
  env->assert_formula(trans_constraint);
}

void SmtGeneralizer::begin_compute() {
  env->push_backtrack_point();
  frame_group = env->new_interpolation_group();
  env->set_interpolation_group(frame_group);
}

void SmtGeneralizer::add_init() {
  env->assert_formula(init);
}

void SmtGeneralizer::add_frame_cube(const Cube& cube) {
  env->assert_formula(cube2term(cube, true, false));
}

void SmtGeneralizer::end_compute() {
  env->pop_backtrack_point();
}

// For {x, not y} this gives x and not y, or its negation, the clause that blocks the cube; an
// empty cube gives true, negated false.
const Term_* SmtGeneralizer::cube2term(const Cube& cube, bool negate, bool next) {
  TermManager* tm = mm->get_term_manager();
  const Term_* r = tm->true_term;
  for (TheoryLit l : cube) {
    const Term_* a = next ? mm->next(l.atom()) : l.atom();
    r = tm->make_and(r, l.negative() ? tm->make_not(a) : a);
  }
  return negate ? tm->make_not(r) : r;
}

bool SmtGeneralizer::compute(const Cube& cube, Cube& out) {
  // Reset first, so that an early return doesn't leave the previous query's answer in
  // last_unreachable.
  unreachable = false;
  if (!om->ic3smt.cubegen_use_itp || cube.empty()) return false;
  const Term_* itp = interpolant(cube);
  return itp != nullptr && term2cube(itp, true, out);
}

bool SmtGeneralizer::is_unreachable(const Cube& cube) {
  cube_group = env->new_interpolation_group();
  env->set_interpolation_group(cube_group);
  env->assert_formula(cube2term(cube, false, true));
  // Any answer other than 0 counts as reachable, so an undecided check never widens a cube.
  unreachable = env->check() == 0;
  return unreachable;
}

bool SmtGeneralizer::is_unreachable_alone(const Cube& cube) {
  env->push_backtrack_point();
  env->assert_formula(cube2term(cube, true, false));
  env->assert_formula(cube2term(cube, false, true));
  // Kept local: last_unreachable still reports the last is_unreachable or compute.
  const bool r = env->check() == 0;
  env->pop_backtrack_point();
  return r;
}

const Term_* SmtGeneralizer::interpolant(const Cube& cube) {
  if (!is_unreachable(cube)) return nullptr;
  try {
    // With the cube's group as the first side, the cube implies the interpolant, which contradicts
    // frame and transition.
    return env->get_interpolant({cube_group});
  } catch (const Exception&) {
    return nullptr;
  }
}

bool SmtGeneralizer::term2cube(const Term_* t, bool to_current, Cube& out) {
  out.clear();
  auto current = [](void* m, const Term_* a) { return static_cast<ModelManager*>(m)->cur(a); };
  // The unary plus makes the captureless lambda a plain function pointer, so mm travels as the
  // context argument.
  return cube_of_conjunction(mm->get_term_manager(), t, out, to_current ? +current : nullptr, mm);
}

}  // namespace brox::ic3
