// Incremental SAT solvers: the group operations dispatch to the
// implementation; solving with groups is timed and logged.
#include "korvu/core/sat/SatIncSolver_private.h"

#include "korvu/core/utils/invalid_code.h"

namespace {

// The group operations go through function pointers in the solver record. sat_inc_solver_init
// points them at stubs that reach invalid code, and a concrete solver then overwrites them, so a
// stub runs only where an override is absent. The two solve calls pack their arguments and pass
// through sat_solver_timed_solve, which drops the cached model and conflicts before the
// implementation runs.
void sat_inc_solver_finalize(Object_ptr, void*) {
  UTIL_REACHED_INVALID_CODE();
}
SatSolverGroup base_create_group(const SatIncSolver_ptr) {
  UTIL_REACHED_INVALID_CODE();
}
void base_destroy_group(const SatIncSolver_ptr, SatSolverGroup) {
  UTIL_REACHED_INVALID_CODE();
}
void base_move_to_permanent(const SatIncSolver_ptr, SatSolverGroup) {
  UTIL_REACHED_INVALID_CODE();
}
SatSolverResult base_solve_groups(const SatIncSolver_ptr, const Olist_ptr) {
  UTIL_REACHED_INVALID_CODE();
}

// Carries a group solve through the single void* that sat_solver_timed_solve hands on. It can live
// on the caller's stack because the callback has finished when that call returns.
struct GroupsArgs {
  SatIncSolver_ptr self;
  Olist_ptr groups;
  bool without;
};

SatSolverResult solve_with_groups(void* arg) {
  GroupsArgs* a = static_cast<GroupsArgs*>(arg);
  return a->without ? a->self->solve_without_groups(a->self, a->groups)
                    : a->self->solve_groups(a->self, a->groups);
}

}  // namespace

// The parent goes first: sat_solver_init installs its own finalize stub, which would otherwise
// replace the one set here. A subclass must likewise call this before it installs its own
// pointers.
void sat_inc_solver_init(SatIncSolver_ptr self, KorvuEnv_ptr env, const char* name) {
  sat_solver_init(SAT_SOLVER(self), env, name);
  OBJECT(self)->finalize = sat_inc_solver_finalize;
  self->create_group = base_create_group;
  self->destroy_group = base_destroy_group;
  self->move_to_permanent_and_destroy_group = base_move_to_permanent;
  self->solve_groups = base_solve_groups;
  // Both solve pointers have the same signature, so one stub serves the two.
  self->solve_without_groups = base_solve_groups;
}

void sat_inc_solver_deinit(SatIncSolver_ptr self) {
  sat_solver_deinit(SAT_SOLVER(self));
}

void SatIncSolver_destroy(SatIncSolver_ptr self) {
  SatSolver_destroy(SAT_SOLVER(self));
}

SatSolverGroup SatIncSolver_create_group(const SatIncSolver_ptr self) {
  return self->create_group(self);
}

void SatIncSolver_destroy_group(const SatIncSolver_ptr self, SatSolverGroup group) {
  self->destroy_group(self, group);
}

void SatIncSolver_move_to_permanent_and_destroy_group(const SatIncSolver_ptr self,
                                                      SatSolverGroup group) {
  self->move_to_permanent_and_destroy_group(self, group);
}

SatSolverResult SatIncSolver_solve_groups(const SatIncSolver_ptr self, const Olist_ptr groups) {
  GroupsArgs args{self, groups, false};
  return sat_solver_timed_solve(SAT_SOLVER(self), solve_with_groups, &args);
}

SatSolverResult SatIncSolver_solve_without_groups(const SatIncSolver_ptr self,
                                                  const Olist_ptr groups) {
  GroupsArgs args{self, groups, true};
  return sat_solver_timed_solve(SAT_SOLVER(self), solve_with_groups, &args);
}
