// The SatIncSolver record and the routines subclasses chain to.
#ifndef KORVU_CORE_SAT_SAT_INC_SOLVER_PRIVATE_H
#define KORVU_CORE_SAT_SAT_INC_SOLVER_PRIVATE_H

#include "korvu/core/sat/SatIncSolver.h"
#include "korvu/core/sat/SatSolver_private.h"

// Defines the operations that an incremental solver adds to SatSolver_TAG as function pointers;
// each takes the solver itself first, from which an implementation reaches its own record by a
// cast.
typedef SatSolverGroup (*SatIncSolver_create_group_fn)(const SatIncSolver_ptr);
typedef void (*SatIncSolver_destroy_group_fn)(const SatIncSolver_ptr, SatSolverGroup);
typedef void (*SatIncSolver_move_to_permanent_and_destroy_group_fn)(const SatIncSolver_ptr,
                                                                    SatSolverGroup);
typedef SatSolverResult (*SatIncSolver_solve_groups_fn)(const SatIncSolver_ptr, const Olist_ptr);
typedef SatSolverResult (*SatIncSolver_solve_without_groups_fn)(const SatIncSolver_ptr,
                                                                const Olist_ptr);

struct SatIncSolver_TAG {
  // Must stay the first member: SAT_SOLVER and SAT_INC_SOLVER are plain reinterpret_casts, so the
  // parent record and this one have to share an address.
  SatSolver_TAG __parent__;
  SatIncSolver_create_group_fn create_group;
  SatIncSolver_destroy_group_fn destroy_group;
  SatIncSolver_move_to_permanent_and_destroy_group_fn move_to_permanent_and_destroy_group;
  SatIncSolver_solve_groups_fn solve_groups;
  SatIncSolver_solve_without_groups_fn solve_without_groups;
};

void sat_inc_solver_init(SatIncSolver_ptr self, KorvuEnv_ptr env, const char* name);
void sat_inc_solver_deinit(SatIncSolver_ptr self);

#endif
