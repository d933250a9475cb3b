// Start-up and shut-down of the safety layer on an environment (its entry
// in the start-up table), and the check a safety analysis runs before it
// starts.
#ifndef FENK_CORE_FENK_H
#define FENK_CORE_FENK_H

typedef struct KorvuEnv_TAG* KorvuEnv_ptr;

// Starts the safety-assessment, diagnosability and fault-extension
// packages, then the Mosgrin, synthesis and Tulk hooks.
void FENK_init(KorvuEnv_ptr env);
// Stops it: the exact reverse of FENK_init.
void FENK_quit(KorvuEnv_ptr env);
// FENK_quit then FENK_init; the options keep their values.
void FENK_reset(KorvuEnv_ptr env);

// Registers the package's options (once per environment).
void Sa_Init(KorvuEnv_ptr env);
// Stops the task-file monitors and forgets the task information read from
// the task file.
void Sa_End(KorvuEnv_ptr env);

// Engine kinds of CheckModelBuilt.
#define SA_ENGINE_BDD 0
#define SA_ENGINE_BMC 1
#define SA_ENGINE_SMT 2

// 0 when an analysis with the engine kind may start: the model it needs is
// built (with model_flag, kind 0 checks the built model only) and the task
// file reads; 1 otherwise, the reason printed on the error stream. Then the
// future, history and guess monitors asked for are added for the kind, in
// that order (their errors end the command through the error manager).
int CheckModelBuilt(KorvuEnv_ptr env, int kind, bool model_flag, bool history = false,
                    bool future = false, bool guess = false);

#endif
