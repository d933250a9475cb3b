// The messages of the hybrid pipeline's steps: a step that must run before,
// or one that has already run (steps are the compile-status bits 1, 2, 4,
// 16 and 32; any other value is unreachable code), and the reading of a
// bounded-model-checking bound.
#ifndef SENVIL_CORE_UTILS_SENVIL_CMD_UTILS_H
#define SENVIL_CORE_UTILS_SENVIL_CMD_UTILS_H

typedef struct KorvuEnv_TAG* KorvuEnv_ptr;

void senvil_cmd_utils_missing_step_error(KorvuEnv_ptr env, unsigned step);
void senvil_cmd_utils_already_performed_step_error(KorvuEnv_ptr env, unsigned step);
// True with the bound stored when the text is a non-negative integer.
bool senvil_cmd_utils_read_bmc_bound(KorvuEnv_ptr env, const char* text, int* bound);

#endif
