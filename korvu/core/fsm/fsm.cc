/*
 * Both hooks are empty and leave the environment they receive untouched.
 */
#include "korvu/core/fsm/fsm.h"

void Fsm_init(KorvuEnv_ptr) {}

void Fsm_quit(KorvuEnv_ptr) {}
