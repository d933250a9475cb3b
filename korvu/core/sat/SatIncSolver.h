// Incremental SAT solvers: clause groups that can be created, retracted or
// made permanent, and solving with chosen groups.
#ifndef KORVU_CORE_SAT_SAT_INC_SOLVER_H
#define KORVU_CORE_SAT_SAT_INC_SOLVER_H

#include "korvu/core/sat/SatSolver.h"

typedef struct SatIncSolver_TAG* SatIncSolver_ptr;

#define SAT_INC_SOLVER(x) (reinterpret_cast<SatIncSolver_ptr>(x))

void SatIncSolver_destroy(SatIncSolver_ptr self);
SatSolverGroup SatIncSolver_create_group(const SatIncSolver_ptr self);
void SatIncSolver_destroy_group(const SatIncSolver_ptr self, SatSolverGroup group);
void SatIncSolver_move_to_permanent_and_destroy_group(const SatIncSolver_ptr self,
                                                      SatSolverGroup group);
SatSolverResult SatIncSolver_solve_groups(const SatIncSolver_ptr self, const Olist_ptr groups);
SatSolverResult SatIncSolver_solve_without_groups(const SatIncSolver_ptr self,
                                                  const Olist_ptr groups);

#endif
