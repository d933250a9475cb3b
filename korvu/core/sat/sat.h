// The factory of SAT solvers by name.
#ifndef KORVU_CORE_SAT_SAT_H
#define KORVU_CORE_SAT_SAT_H

#include <cstdio>

#include "korvu/core/sat/SatIncSolver.h"
#include "korvu/core/sat/SatSolver.h"

SatSolver_ptr Sat_CreateNonIncSolver(KorvuEnv_ptr env, const char* satSolver);
SatIncSolver_ptr Sat_CreateIncSolver(KorvuEnv_ptr env, const char* satSolver);
SatSolver_ptr Sat_CreateNonIncProofSolver(KorvuEnv_ptr env, const char* satSolver);
SatIncSolver_ptr Sat_CreateIncProofSolver(KorvuEnv_ptr env, const char* satSolver);

// "CdclSat" for a name equal to it ignoring letter case, otherwise null.
const char* Sat_NormalizeSatSolverName(const char* solverName);
void Sat_PrintAvailableSolvers(FILE* file);
// A new string: each available name followed by a blank.
char* Sat_GetAvailableSolversString();

// Lets the options package check and normalise the option "sat_solver"
// (called once at start-up).
void Sat_install_option_hooks();

#endif
