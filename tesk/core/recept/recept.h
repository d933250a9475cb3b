// Start and stop of the receptiveness package, and its two commands.
#ifndef TESK_CORE_RECEPT_RECEPT_H
#define TESK_CORE_RECEPT_RECEPT_H

#include "korvu/core/cinit/KorvuEnv.h"

typedef struct TeskComponent_TAG* TeskComponent_ptr;
typedef struct TeskContract_TAG* TeskContract_ptr;

// The package keeps only the internal commands' uncontrollables, which
// the quit function releases.
void Recept_init(KorvuEnv_ptr env);
void Recept_quit(KorvuEnv_ptr env);

// Registers `_recept_edit_uncontrollables` and `_recept_check_receptiveness`
// (reentrant), and removes them; the removal is true when both went.
void Recept_init_cmd(KorvuEnv_ptr env);
bool Recept_quit_cmd(KorvuEnv_ptr env);

// The receptiveness test is not in this version yet: both commands say so
// and fail.
int CommandEditUnControllables(KorvuEnv_ptr env, int argc, char** argv);
int CommandCheckReceptiveness(KorvuEnv_ptr env, int argc, char** argv);

// Checks that the implementation held by the component's environment
// answers every input the contract's assumption allows, for the contract
// or, when it is null, for each contract of the component; one line per
// contract.
void TeskReceptiveness_check_contract(TeskComponent_ptr component, TeskContract_ptr contract);
void TeskReceptiveness_check(TeskComponent_ptr component);

#endif
