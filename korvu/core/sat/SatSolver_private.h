// The SatSolver record and the routines subclasses chain to.
#ifndef KORVU_CORE_SAT_SAT_SOLVER_PRIVATE_H
#define KORVU_CORE_SAT_SAT_SOLVER_PRIVATE_H

#include "korvu/core/sat/SatSolver.h"
#include "korvu/core/utils/EnvObject_private.h"

typedef void (*SatSolver_add_fn)(const SatSolver_ptr, const Be_Cnf_ptr, SatSolverGroup);
typedef void (*SatSolver_set_polarity_fn)(const SatSolver_ptr, const Be_Cnf_ptr, int,
                                          SatSolverGroup);
typedef void (*SatSolver_set_preferred_variables_fn)(const SatSolver_ptr, const Slist_ptr);
typedef void (*SatSolver_clear_preferred_variables_fn)(const SatSolver_ptr);
typedef SatSolverResult (*SatSolver_solve_all_groups_fn)(const SatSolver_ptr);
typedef SatSolverResult (*SatSolver_solve_all_groups_assume_fn)(const SatSolver_ptr, Slist_ptr);
typedef Slist_ptr (*SatSolver_make_model_fn)(const SatSolver_ptr);
typedef int (*SatSolver_get_cnf_var_fn)(const SatSolver_ptr, int);
typedef Slist_ptr (*SatSolver_get_conflicts_fn)(const SatSolver_ptr);
typedef void (*SatSolver_set_random_mode_fn)(SatSolver_ptr, double);
typedef void (*SatSolver_set_polarity_mode_fn)(SatSolver_ptr, int);
typedef int (*SatSolver_get_polarity_mode_fn)(const SatSolver_ptr);
typedef SatSolverGroup (*SatSolver_curr_itp_group_fn)(SatSolver_ptr);
typedef SatSolverGroup (*SatSolver_new_itp_group_fn)(SatSolver_ptr);
typedef void* (*SatSolver_extract_interpolant_fn)(SatSolver_ptr, int, SatSolverGroup*,
                                                  SatItpBuilder*, void*);

struct SatSolver_TAG {
  EnvObject_TAG __parent__;
  char* name;
  long solvingTime;
  Slist_ptr model;                // cached, or null
  Slist_ptr conflict;             // cached, or null
  Olist_ptr existingGroups;       // the permanent group first
  Olist_ptr unsatisfiableGroups;  // groups known to hold the false constant
  bool interpolation;

  SatSolver_add_fn add;
  SatSolver_set_polarity_fn set_polarity;
  SatSolver_set_preferred_variables_fn set_preferred_variables;
  SatSolver_clear_preferred_variables_fn clear_preferred_variables;
  SatSolver_solve_all_groups_fn solve_all_groups;
  SatSolver_solve_all_groups_assume_fn solve_all_groups_assume;
  SatSolver_make_model_fn make_model;
  SatSolver_get_cnf_var_fn get_cnf_var;
  SatSolver_get_conflicts_fn get_conflicts;
  SatSolver_set_random_mode_fn set_random_mode;
  SatSolver_set_polarity_mode_fn set_polarity_mode;
  SatSolver_get_polarity_mode_fn get_polarity_mode;
  SatSolver_curr_itp_group_fn curr_itp_group;
  SatSolver_new_itp_group_fn new_itp_group;
  SatSolver_extract_interpolant_fn extract_interpolant;
};

void sat_solver_init(SatSolver_ptr self, KorvuEnv_ptr env, const char* name);
void sat_solver_deinit(SatSolver_ptr self);

// Drops the cached model and conflict list.
void sat_solver_drop_caches(SatSolver_ptr self);
// Runs a solve operation with the timing and the log lines around it.
SatSolverResult sat_solver_timed_solve(SatSolver_ptr self, SatSolverResult (*solve)(void*),
                                       void* arg);
// Log when "verbose_level" exceeds 0.
void sat_log_env(KorvuEnv_ptr env, const char* fmt, ...);
void sat_solver_log(SatSolver_ptr self, const char* fmt, ...);

// Removes the first occurrence of a group from a group list.
void sat_solver_remove_group(Olist_ptr groups, SatSolverGroup group);

#endif
