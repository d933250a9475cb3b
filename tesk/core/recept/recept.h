// Start and stop of the receptiveness package, and its two commands.
#ifndef TESK_CORE_RECEPT_RECEPT_H
#define TESK_CORE_RECEPT_RECEPT_H

#include "korvu/core/cinit/KorvuEnv.h"

// Both do nothing: the package keeps no state of its own in an environment.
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

#endif
