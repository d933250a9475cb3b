// Options of the SMT package and the small helpers that the encoder's
// translations share: integer codes of solver types and the solver term of
// an exponent constant.
#ifndef TABRI_CORE_QUENDLE_QUENDLE_OPT_H
#define TABRI_CORE_QUENDLE_QUENDLE_OPT_H

#include "korvu/core/utils/node_fwd.h"
#include "smtsolver/api/quendle.h"

typedef struct KorvuEnv_TAG* KorvuEnv_ptr;
typedef struct OptsHandler_TAG* OptsHandler_ptr;

#define BROX_NATIVE_WORD_SUPPORT "brox_native_word_support"
#define BROX_DUMP_FORMAT "brox_dump_format"
#define BROX_OPTIONS_INITIALIZED "__brox_options_initialized__"
#define BROX_DUMP_FRAC_AS_FLOAT "brox_dump_frac_as_float"
#define BROX_CONSTANT_ARRAY_EXPAND_TYPE "brox_constant_array_expand_type"

// Codes of "brox_dump_format".
#define BROX_DUMP_SMTLIB1 1
#define BROX_DUMP_SMTLIB2 2

// Registers the package's options, and the core's BMC options, once per
// options handler.
void Quendle_init_opt(KorvuEnv_ptr env);

bool opt_brox_native_word_support(OptsHandler_ptr opts);
void set_brox_native_word_support(OptsHandler_ptr opts);
void unset_brox_native_word_support(OptsHandler_ptr opts);

int get_brox_dump_format(OptsHandler_ptr opts);
// Any code but BROX_DUMP_SMTLIB1 or BROX_DUMP_SMTLIB2 is an internal error.
void set_brox_dump_format(OptsHandler_ptr opts, int code);
void reset_brox_dump_format(OptsHandler_ptr opts);

bool opt_brox_dump_frac_as_float(OptsHandler_ptr opts);
void set_brox_dump_frac_as_float(OptsHandler_ptr opts);
void unset_brox_dump_frac_as_float(OptsHandler_ptr opts);

// Boolean 0, integer 2, rational 3, bit-vector of width w: w + 5, anything
// else (arrays included) 1. Back from a code, 1, 4 and 5 (and negative
// codes) give the error type.
int brox_type_to_enum(brox_env env, brox_type type);
brox_type brox_enum_to_type(brox_env env, int code);

// The solver term of a NUMBER_EXP constant: mantissa times ten to the
// exponent, exactly. The error term when the solver refuses a part.
brox_term brox_term_make_exp_number(KorvuEnv_ptr env, brox_env solver, node_ptr number);

#endif
