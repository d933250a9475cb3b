// Options of the safety-assessment package, their command-line flags and
// accessors.
#ifndef FENK_CORE_SA_SAOPT_H
#define FENK_CORE_SA_SAOPT_H

#include "korvu/core/opt/OptTable.h"

typedef struct KorvuEnv_TAG* KorvuEnv_ptr;

bool sa_opt_travine_trigger(OptsHandler_ptr opts, const char* name, const char* value,
                            Trigger_Action action, void* env);
bool sa_opt_task_file_trigger(OptsHandler_ptr opts, const char* name, const char* value,
                              Trigger_Action action, void* env);
// Accepts a non-empty text read completely as a non-negative base-10 number.
bool sa_opt_is_nonnegative_integer(OptsHandler_ptr opts, const char* value, void* arg);
// The number of such a text; -9999 for an empty, negative or trailing text.
void* sa_opt_get_nonnegative_integer(OptsHandler_ptr opts, const char* value, void* arg);

// The package's options (see korvu/core/opt/OptTable.h for the columns).
// clang-format off
#define SA_OPTIONS(X) \
  X(BOOL, SA_FT_LAYERING, "sa_ft_layering", false, true, NONE, NONE, NONE, set_sa_ft_layering, unset_sa_ft_layering, NONE, opt_sa_ft_layering) \
  X(BOOL, SA_FT_DCOI, "sa_ft_dcoi", false, true, NONE, NONE, NONE, set_sa_ft_dcoi, unset_sa_ft_dcoi, NONE, opt_sa_ft_dcoi) \
  X(TEXT, SA_FM_FILE, "sa_fm_file", "", true, NONE, NONE, NONE, set_sa_fm_file, NONE, reset_sa_fm_file, get_sa_fm_file) \
  X(BOOL, SA_TRAVINE, "sa_travine", false, true, NONE, NONE, sa_opt_travine_trigger, set_sa_travine, unset_sa_travine, NONE, opt_sa_travine) \
  X(TEXT, SA_TRAVINE_TASK_FILE, "sa_travine_task_file", nullptr, true, NONE, NONE, sa_opt_task_file_trigger, set_sa_travine_task_file, NONE, reset_sa_travine_task_file, get_sa_travine_task_file) \
  X(INT, SA_PRINT_PROBABILITY_DIGITS, "sa_print_probability_digits", 2, true, NONE, sa_digits_check, NONE, NONE, NONE, NONE, get_sa_print_probability_digits) \
  X(BOOL, SA_OPTIONS_INITIALIZED, "__sa_options_initialized__", true, false, NONE, NONE, NONE, NONE, NONE, NONE, NONE)
// clang-format on

OPT_TABLE_DECLARE(SA_OPTIONS)

// Registers the options and their command-line flags once per environment;
// later calls keep the options and their values. Returns 0.
int Sa_init_opt(KorvuEnv_ptr env);
// The rows of the table, for walks over every option of the package.
const OptRow* Sa_opt_rows(int* count);
// Registers the command-line flags of the package.
void Sa_init_cmd_opt();

#endif
