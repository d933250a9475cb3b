// The SAT solver of the model layers over the CDCL solver's flat interface:
// CNF variables mapped to solver variables, clause groups and interpolation
// groups through control variables, and interpolants from the solver's
// resolution proofs by McMillan's rules.
#ifndef KORVU_CORE_SAT_SOLVERS_SAT_CDCL_H
#define KORVU_CORE_SAT_SOLVERS_SAT_CDCL_H

#include "korvu/core/sat/SatIncSolver.h"

typedef struct SatCdcl_TAG* SatCdcl_ptr;

#define SAT_CDCL(x) (reinterpret_cast<SatCdcl_ptr>(x))

// A proof flag of 1 gives the proof-logging solver (needed for
// interpolants), 0 the variable-eliminating one.
SatCdcl_ptr SatCdcl_create(KorvuEnv_ptr env, const char* name, int proof);
void SatCdcl_destroy(SatCdcl_ptr self);

#endif
