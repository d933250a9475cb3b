// Options of the SMT package and the small helpers that the encoder's
// translations share: integer codes of solver types and the solver term of
// an exponent constant.
#ifndef TABRI_CORE_QUENDLE_QUENDLE_OPT_H
#define TABRI_CORE_QUENDLE_QUENDLE_OPT_H

#include "korvu/core/opt/OptTable.h"
#include "korvu/core/utils/node_fwd.h"
#include "smtsolver/api/quendle.h"

typedef struct KorvuEnv_TAG* KorvuEnv_ptr;

// Codes of "brox_dump_format".
#define BROX_DUMP_SMTLIB1 1
#define BROX_DUMP_SMTLIB2 2

// The package's options (see korvu/core/opt/OptTable.h for the columns);
// "brox_constant_array_expand_type" lives with the encoder (quendle.cc).
// clang-format off
#define QUENDLE_OPTIONS(X) \
  X(BOOL, BROX_NATIVE_WORD_SUPPORT, "brox_native_word_support", true, true, NONE, NONE, NONE, set_brox_native_word_support, unset_brox_native_word_support, NONE, opt_brox_native_word_support) \
  X(ENUM, BROX_DUMP_FORMAT, "brox_dump_format", "smtlib2", true, dump_formats, NONE, NONE, set_brox_dump_format, NONE, reset_brox_dump_format, get_brox_dump_format) \
  X(BOOL, BROX_OPTIONS_INITIALIZED, "__brox_options_initialized__", true, false, NONE, NONE, NONE, NONE, NONE, NONE, NONE) \
  X(BOOL, BROX_DUMP_FRAC_AS_FLOAT, "brox_dump_frac_as_float", false, true, NONE, NONE, NONE, set_brox_dump_frac_as_float, unset_brox_dump_frac_as_float, NONE, opt_brox_dump_frac_as_float)
// clang-format on

OPT_TABLE_DECLARE(QUENDLE_OPTIONS)

// The rows of the table, for walks over every option of the package.
const OptRow* Quendle_opt_rows(int* count);

#define BROX_CONSTANT_ARRAY_EXPAND_TYPE "brox_constant_array_expand_type"

// Registers the package's options, and the core's BMC options, once per
// options handler.
void Quendle_init_opt(KorvuEnv_ptr env);

// Boolean 0, integer 2, rational 3, bit-vector of width w: w + 5, anything
// else (arrays included) 1. Back from a code, 1, 4 and 5 (and negative
// codes) give the error type.
int brox_type_to_enum(brox_env env, brox_type type);
brox_type brox_enum_to_type(brox_env env, int code);

// The solver term of a NUMBER_EXP constant: mantissa times ten to the
// exponent, exactly. The error term when the solver refuses a part.
brox_term brox_term_make_exp_number(KorvuEnv_ptr env, brox_env solver, node_ptr number);

#endif
