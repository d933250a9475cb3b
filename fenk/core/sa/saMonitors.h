// Monitor variables that some safety analyses read the faults of a run
// through, added to the model on demand from the task information:
// history variables (true once their fault has occurred), future variables
// (true when their fault occurs now or later) and guess variables (one
// frozen Boolean per observable). Each monitor is declared in a module of
// its own, flattened into a layer of the model class, and conjoined into
// the environment's machines for the engine kind asked for (SA_ENGINE_BDD,
// SA_ENGINE_BMC or SA_ENGINE_SMT).
//
// The monitors are process-wide, as the task information they come from:
// they are built once per life of the safety package (the history and the
// future monitor share one module and layer: whichever runs first builds
// it) and installed once per engine kind. The merged machines belong to
// the environment. Errors (a fault mode that cannot be monitored) are
// printed and end the command through the error manager.
#ifndef FENK_CORE_SA_SAMONITORS_H
#define FENK_CORE_SA_SAMONITORS_H

typedef struct KorvuEnv_TAG* KorvuEnv_ptr;

void TRAVINE_add_history_vars(KorvuEnv_ptr env, int kind);
void TRAVINE_add_future_vars(KorvuEnv_ptr env, int kind);
void TRAVINE_add_guess_vars(KorvuEnv_ptr env, int kind);
bool TRAVINE_history_vars_added(int kind);
bool TRAVINE_future_vars_added(int kind);
bool TRAVINE_guess_vars_added(int kind);
// Destroys the monitors' own machines and forgets every mark, so that the
// next call builds them again (the layers stay in the symbol table; the
// future names keep counting, so rebuilt monitors get fresh names).
void TRAVINE_monitors_quit();

#endif
