// The factory of SAT solvers: "CdclSat" (letter case ignored) is the only
// solver available.
#include "korvu/core/sat/sat.h"

#include <strings.h>

#include "korvu/core/opt/opt.h"
#include "korvu/core/sat/SatSolver_private.h"
#include "korvu/core/sat/solvers/SatCdcl.h"
#include "korvu/core/utils/util.h"

namespace {

// The four factory functions go through create, which logs the attempt, checks the name and builds
// a SatCdcl; they differ in log text, proof flag and returned type. An unknown name gives null,
// which callers must check. The same name check is handed to the options package as a hook, so
// both places accept the same names.
const char* const kSolverName = "CdclSat";

SatIncSolver_ptr create(KorvuEnv_ptr env, const char* name, int proof, const char* creating,
                        const char* created) {
  sat_log_env(env, creating, name);
  SatIncSolver_ptr solver = nullptr;
  if (Sat_NormalizeSatSolverName(name) != nullptr) {
    // The solver gets the canonical spelling while the log lines keep the caller's: "cdclsat"
    // yields a solver named "CdclSat".
    solver = SAT_INC_SOLVER(SatCdcl_create(env, kSolverName, proof));
  }
  if (solver != nullptr) {
    sat_log_env(env, created, name);
  } else {
    sat_log_env(env, "Failed: '%s' is not available\n", name);
  }
  return solver;
}

}  // namespace

SatSolver_ptr Sat_CreateNonIncSolver(KorvuEnv_ptr env, const char* satSolver) {
  // The object is an incremental solver seen through its parent type; a null result stays null
  // through the cast.
  return SAT_SOLVER(create(env, satSolver, 0, "Creating a SAT solver instance '%s' ...\n",
                           "Created an SAT solver instance '%s'\n"));
}

SatIncSolver_ptr Sat_CreateIncSolver(KorvuEnv_ptr env, const char* satSolver) {
  return create(env, satSolver, 0, "Creating an incremental SAT solver instance '%s'...\n",
                "Created an incremental SAT solver instance '%s'\n");
}

SatSolver_ptr Sat_CreateNonIncProofSolver(KorvuEnv_ptr env, const char* satSolver) {
  return SAT_SOLVER(create(env, satSolver, 1, "Creating a SAT solver instance '%s' ...\n",
                           "Created an SAT solver instance '%s'\n"));
}

SatIncSolver_ptr Sat_CreateIncProofSolver(KorvuEnv_ptr env, const char* satSolver) {
  return create(env, satSolver, 1, "Creating an incremental SAT solver instance '%s'...\n",
                "Created an incremental SAT solver instance '%s'\n");
}

// Returns the shared constant, not a copy, so the result must not be freed.
const char* Sat_NormalizeSatSolverName(const char* solverName) {
  if (solverName != nullptr && strcasecmp(solverName, kSolverName) == 0) return kSolverName;
  return nullptr;
}

void Sat_PrintAvailableSolvers(FILE* file) {
  fprintf(file, "The available SAT solvers are: ");
  fprintf(file, "%s ", kSolverName);
  fprintf(file, "\n");
}

char* Sat_GetAvailableSolversString() {
  char text[64];
  // "CdclSat " takes 9 of the 64 bytes with its terminator; a longer text would be cut off.
  snprintf(text, sizeof(text), "%s ", kSolverName);
  return util_strsav(text);
}

void Sat_install_option_hooks() {
  OptHooks* hooks = Opt_get_hooks();
  hooks->sat_normalize_name = Sat_NormalizeSatSolverName;
  hooks->sat_print_available = Sat_PrintAvailableSolvers;
}
