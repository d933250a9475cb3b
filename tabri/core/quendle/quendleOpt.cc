/*
 * Registers the SMT package's option rows with an environment's options handler, and converts
 * solver types to integer codes and back, and exponent constants to solver terms. Registration and
 * the row accessor share one constant table, expanded from the QUENDLE_OPTIONS macro. The
 * conversions keep no state and work in the solver environment passed to them.
 */
#include "tabri/core/quendle/quendleOpt.h"

#include <cstring>
#include <string>

#include "korvu/core/bmc/bmc.h"
#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/printers/MasterPrinter.h"
#include "korvu/core/utils/invalid_code.h"
#include "korvu/core/utils/util.h"
#include "korvu/core/utils/utils.h"

namespace {

const Opts_EnumRec dump_formats[] = {{"smtlib1", BROX_DUMP_SMTLIB1},
                                     {"smtlib2", BROX_DUMP_SMTLIB2}};

const OptRow quendle_rows[] = OPT_TABLE_ROWS(QUENDLE_OPTIONS);

}  // namespace

void Quendle_init_opt(KorvuEnv_ptr env) {
  OptsHandler_ptr opts = node_env_options(env);
  // The flag tested is itself a row of the table, so registering the table once makes later calls
  // skip it. Its presence is checked first, so an unregistered option is not read.
  if (!(OptsHandler_is_option_registered(opts, BROX_OPTIONS_INITIALIZED) &&
        OptsHandler_get_bool_option_value(opts, BROX_OPTIONS_INITIALIZED))) {
    OptTable_register(opts, quendle_rows, OPT_COUNT_OF(quendle_rows), env);
  }
  Bmc_init_opt(env);
}

OPT_TABLE_DEFINE(QUENDLE_OPTIONS)

const OptRow* Quendle_opt_rows(int* count) {
  *count = OPT_COUNT_OF(quendle_rows);
  return quendle_rows;
}

int brox_type_to_enum(brox_env env, brox_type type) {
  size_t width = 0;
  if (BROX_ERROR_TYPE(type)) return 1;
  if (brox_is_bool_type(env, type) == 1) return 0;
  if (brox_is_integer_type(env, type) == 1) return 2;
  if (brox_is_rational_type(env, type) == 1) return 3;
  // Width 8 gives 13, and brox_enum_to_type(13) gives width 8 back. The smallest width, 1, gives
  // 6, which is clear of the codes above.
  if (brox_is_bv_type(env, type, &width) == 1) return static_cast<int>(width) + 5;
  return 1;
}

brox_type brox_enum_to_type(brox_env env, int code) {
  switch (code) {
    case 0:
      return brox_get_bool_type(env);
    case 2:
      return brox_get_integer_type(env);
    case 3:
      return brox_get_rational_type(env);
    default:
      if (code >= 6) return brox_get_bv_type(env, static_cast<size_t>(code - 5));
      return brox_type{nullptr};
  }
}

brox_term brox_term_make_exp_number(KorvuEnv_ptr env, brox_env solver, node_ptr number) {
  auto* printer = node_env_wff_printer(env);
  char* printed = sprint_node(printer, number);
  const std::string text = printed;
  MMfree(printed);
  size_t e = text.find('e');
  if (e == std::string::npos) e = text.find('E');
  if (e == std::string::npos) return brox_make_number(solver, text.c_str());
  int exponent = 0;
  if (util_str2int(text.c_str() + e + 1, &exponent) != 0) return brox_term{nullptr};
  // Ten to the exponent as an exact fraction: "1" followed by zeros, or
  // "1/1" followed by zeros for a negative exponent.
  const size_t zeros =
      exponent < 0 ? -static_cast<size_t>(exponent) : static_cast<size_t>(exponent);
  // For "2.5e3" the product is 2.5 times 1000; for "2.5e-3" it is 2.5 times 1/1000, so no rounding
  // enters.
  const std::string power = (exponent < 0 ? "1/1" : "1") + std::string(zeros, '0');
  const std::string mantissa = text.substr(0, e);
  return brox_make_times(solver, brox_make_number(solver, mantissa.c_str()),
                         brox_make_number(solver, power.c_str()));
}
