// The state-machine package: its start-up and shut-down have nothing to do
// (the builder is created by the compilation package).
#ifndef KORVU_CORE_FSM_FSM_H
#define KORVU_CORE_FSM_FSM_H

typedef struct KorvuEnv_TAG* KorvuEnv_ptr;

void Fsm_init(KorvuEnv_ptr env);
void Fsm_quit(KorvuEnv_ptr env);

#endif
