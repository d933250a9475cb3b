// The SAT-solver interface of the model layers: CNF records added to clause
// groups, formula literals forced true or false, solving with all groups or
// under assumptions, models, conflicts and interpolants.
#ifndef KORVU_CORE_SAT_SAT_SOLVER_H
#define KORVU_CORE_SAT_SAT_SOLVER_H

#include "korvu/core/be/be.h"
#include "korvu/core/utils/EnvObject.h"

typedef struct SatSolver_TAG* SatSolver_ptr;
typedef struct Olist_TAG* Olist_ptr;

#define SAT_SOLVER(x) (reinterpret_cast<SatSolver_ptr>(x))

// A clause group; the permanent group is -1 and always exists.
typedef int SatSolverGroup;
#define SAT_SOLVER_PERMANENT_GROUP (-1)

typedef enum SatSolverResult_TAG {
  SAT_SOLVER_INTERNAL_ERROR = -1,
  SAT_SOLVER_TIMEOUT = 0,
  SAT_SOLVER_MEMOUT = 1,
  SAT_SOLVER_SATISFIABLE_PROBLEM = 2,
  SAT_SOLVER_UNSATISFIABLE_PROBLEM = 3,
} SatSolverResult;

// Builds an interpolant in the client's representation; each function gets
// the builder data as its last argument. The variable function receives a
// solver variable (map it with SatSolver_get_cnf_var).
typedef struct SatItpBuilder_TAG {
  void* (*make_false)(void* data);
  void* (*make_true)(void* data);
  void* (*make_and)(void* a, void* b, void* data);
  void* (*make_or)(void* a, void* b, void* data);
  void* (*make_not)(void* a, void* data);
  void* (*make_var)(int solver_var, void* data);
} SatItpBuilder;

void SatSolver_destroy(SatSolver_ptr self);
const char* SatSolver_get_name(const SatSolver_ptr self);
long SatSolver_get_last_solving_time(const SatSolver_ptr self);
SatSolverGroup SatSolver_get_permanent_group(const SatSolver_ptr self);

void SatSolver_add(const SatSolver_ptr self, const Be_Cnf_ptr cnfProb, SatSolverGroup group);
void SatSolver_set_polarity(const SatSolver_ptr self, const Be_Cnf_ptr cnfProb, int polarity,
                            SatSolverGroup group);
void SatSolver_set_preferred_variables(const SatSolver_ptr self, const Slist_ptr cnfVars);
void SatSolver_clear_preferred_variables(const SatSolver_ptr self);

SatSolverResult SatSolver_solve_all_groups(const SatSolver_ptr self);
SatSolverResult SatSolver_solve_all_groups_assume(const SatSolver_ptr self, Slist_ptr assumptions);
// Lists owned by the solver, valid until the next solve.
Slist_ptr SatSolver_get_model(const SatSolver_ptr self);
Slist_ptr SatSolver_get_conflicts(const SatSolver_ptr self);
int SatSolver_get_cnf_var(const SatSolver_ptr self, int var);

void SatSolver_set_random_mode(SatSolver_ptr self, double seed);
void SatSolver_set_polarity_mode(SatSolver_ptr self, int mode);
int SatSolver_get_polarity_mode(const SatSolver_ptr self);

SatSolverGroup SatSolver_curr_itp_group(SatSolver_ptr self);
SatSolverGroup SatSolver_new_itp_group(SatSolver_ptr self);
void* SatSolver_extract_interpolant(SatSolver_ptr self, int nof_ga_groups,
                                    SatSolverGroup* ga_groups, SatItpBuilder* builder,
                                    void* builder_data);

#endif
