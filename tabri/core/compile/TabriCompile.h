// The theory-language check of the extended layer: which background theory
// a state machine needs beyond the theories an engine supports. Engines ask
// it before they start, to refuse models they cannot handle.
#ifndef TABRI_CORE_COMPILE_TABRI_COMPILE_H
#define TABRI_CORE_COMPILE_TABRI_COMPILE_H

#include "korvu/core/cinit/KorvuEnv.h"

typedef struct SexpFsm_TAG* SexpFsm_ptr;

// Theory codes; an allowed mask is an OR of them. 8 allows integers or
// reals, but not both in one model.
enum TabriFlagTheoryType {
  TABRI_THEORY_NONE = 0,
  TABRI_THEORY_BOOLEAN = 1,
  TABRI_THEORY_LIA = 2,
  TABRI_THEORY_LRA = 4,
  TABRI_THEORY_LIA_LRA = 8,
  TABRI_THEORY_BV = 16,
  TABRI_THEORY_UF = 32,
  TABRI_THEORY_AR = 64,
};

// 0 when every type of the machine's variables and functions lies within
// the allowed mask, else the code of the first theory found outside it (in
// the order of the table's type tags). A clock in an untimed model, an
// unknown time domain or a type of no theory is an internal error.
int Tabri_compile_check_theory_fsm_language(KorvuEnv_ptr env, SexpFsm_ptr fsm, int allowed);
// The same check, under the name used in front of the SMT IC3 engine.
int Tabri_compile_check_theory_fsm_constraints(KorvuEnv_ptr env, SexpFsm_ptr fsm, int allowed);
// Run the check and, when a theory is outside the mask, print "FSM language
// is not compatible with expected types: found unexpected <explanation>"
// on the error stream and return 1; otherwise 0.
int Tabri_compile_check_theory_fsm_language_report(KorvuEnv_ptr env, SexpFsm_ptr fsm, int allowed);
int Tabri_compile_check_theory_fsm_constraints_report(KorvuEnv_ptr env, SexpFsm_ptr fsm,
                                                      int allowed);

// The text of a code; null for a code of no theory.
const char* TabriFlagTheoryType_to_explanation(int code);

// Installs the extended type checkers, type-in-expression, dependency,
// flattening and predicate walkers in place of the core ones; the core
// compile services must be in place. Quit removes the flattener and the
// predicate walkers; the checkers and the dependency walker stay as long
// as the services that hold them. Neither puts a core walker back.
void TabriCompilePkg_init(KorvuEnv_ptr env);
void TabriCompilePkg_quit(KorvuEnv_ptr env);

#endif
