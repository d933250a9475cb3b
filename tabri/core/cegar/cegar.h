// Counterexample-guided abstraction refinement: a property of the model
// is checked on predicate abstractions (built by the environment's
// abstraction manager, model-checked with BDDs in the abstract
// environment); an abstract counterexample is checked on the concrete
// model with the SMT solver, refuting the property when genuine and adding
// predicates when spurious.
//
// The verdict is recorded in the concrete property database: True (proved
// on an abstraction), False (a genuine counterexample, registered as the
// property's trace when counterexamples are on), or unchanged (the
// iteration bound was reached or a refinement found nothing new). The
// predicates and mirrors found stay in the manager.
#ifndef TABRI_CORE_CEGAR_CEGAR_H
#define TABRI_CORE_CEGAR_CEGAR_H

#include "tabri/core/abstraction/abstraction.h"

typedef struct KorvuEnv_TAG* KorvuEnv_ptr;
typedef struct OptsHandler_TAG* OptsHandler_ptr;
typedef struct AbstractionMgr_TAG* AbstractionMgr_ptr;

#define CEGAR_OPT_REFINEMENT "cegar.refinement"

struct CegarOpts {
  AbstractionOpts abstraction;
  int refinement;  // RefbroxMode
};

void Cegar_init(KorvuEnv_ptr env);
void Cegar_quit(KorvuEnv_ptr env);
void cegar_init_opts(OptsHandler_ptr opts);
void cegar_quit_opts(OptsHandler_ptr opts);

CegarOpts* Cegar_get_default(CegarOpts* out, KorvuEnv_ptr env);
CegarOpts* Cegar_get_opts(CegarOpts* out, OptsHandler_ptr opts);

// Checks the property at prop_index of the concrete property database. A
// negative bound never stops the loop. 1 when the model or the property is
// refused before the loop starts (with a message on the error stream),
// else 0; errors of the abstraction, checkers and solver come back through
// the error manager.
int Cegar_loop(AbstractionMgr_ptr mgr, int prop_index, int bound, CegarOpts opts);

#endif
