// The param package: teaches the environment's infix and s-expression
// printers and its flattener the parameter-synthesis problem kinds.
#ifndef TABRI_CORE_PSYNTH_PARAM_PARAM_H
#define TABRI_CORE_PSYNTH_PARAM_PARAM_H

typedef struct KorvuEnv_TAG* KorvuEnv_ptr;

void Param_init(KorvuEnv_ptr env);
// Unregisters and destroys "PSynth Flattener" and both "PSynth Printer"s.
void Param_quit(KorvuEnv_ptr env);
void Param_reset(KorvuEnv_ptr env);

#endif
