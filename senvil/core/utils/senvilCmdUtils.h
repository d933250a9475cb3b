// The messages of the hybrid pipeline's steps: a step that must run before,
// or one that has already run (steps are the compile-status bits 1, 2, 4,
// 16 and 32; any other value is unreachable code), the reading of a
// bounded-model-checking bound, and the selection of the property a
// command works on, from the hybrid property database.
//
// Messages go to the error stream. Selected properties belong to the
// database.
#ifndef SENVIL_CORE_UTILS_SENVIL_CMD_UTILS_H
#define SENVIL_CORE_UTILS_SENVIL_CMD_UTILS_H

typedef struct KorvuEnv_TAG* KorvuEnv_ptr;
typedef struct Prop_TAG* Prop_ptr;

void senvil_cmd_utils_missing_step_error(KorvuEnv_ptr env, unsigned step);
void senvil_cmd_utils_already_performed_step_error(KorvuEnv_ptr env, unsigned step);
// True with the bound stored when the text is a non-negative integer.
bool senvil_cmd_utils_read_bmc_bound(KorvuEnv_ptr env, const char* text, int* bound);

// The property of option 'P' (a name), 'p' (a formula, added to the
// database with the required type) or 'n' (an index): 5 with *prop set and
// *selected raised, else 0 after a message (the required step missing, a
// property already selected, none found, or one of a type other than the
// required one; type 101 takes any). Another letter is unreachable code.
int senvil_cmd_utils_parse_prop_opt(KorvuEnv_ptr env, int type, char letter, const char* text,
                                    Prop_ptr* prop, bool* selected, unsigned step);
// The lookups alone, without messages of their own: null when none.
Prop_ptr senvil_cmd_utils_parse_prop_numb_opt(KorvuEnv_ptr env, const char* text);
Prop_ptr senvil_cmd_utils_parse_prop_str_opt(KorvuEnv_ptr env, const char* text, int type);
Prop_ptr senvil_cmd_utils_parse_prop_name_str_opt(KorvuEnv_ptr env, const char* text);

#endif
