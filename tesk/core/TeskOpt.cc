/*
 * Registers the package's options from one table, which also supplies the values read where
 * nothing was registered. Initialisation works on the options handler of an environment and
 * attaches the triggers with that environment as their user data; the command-line flags are added
 * separately and refer to the options by name. Once registered, an option is read from the
 * handler, and the table's default no longer counts. The triggers carry a change further, into a
 * message or into the environment's time domain.
 */
#include "tesk/core/TeskOpt.h"

#include <cstring>

#include "korvu/core/cinit/KorvuCore.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/utils/StreamMgr.h"
#include "korvu/core/utils/invalid_code.h"
#include "tesk/core/teskInt.h"

namespace {

// trigger is null for an option whose change needs no further action.
struct TeskOption {
  const char* name;
  bool default_value;
  bool is_public;
  Opts_TriggerFnType trigger;
};

// TESK_INITIALIZED doubles as the mark that registration is done: its default is true, so
// registering it makes the next TeskOpt_init_opt return early. It stands last, so the mark appears
// only after the other options exist.
const TeskOption tesk_options[] = {
    {TESK_TYPE_CHECKING_KEEP_GOING, true, true, nullptr},
    {TESK_MAKE_WARNINGS_ERRORS, false, true, tesk_opt_make_warnings_errors_trigger},
    {TESK_IGNORE_WARNINGS, false, false, nullptr},
    {TESK_DISCRETE_TIME, false, true, nullptr},
    {TESK_TIMED, false, true, tesk_opt_timed_trigger},
    {TESK_OLD_SMV_FORMAT, false, true, nullptr},
    {TESK_ASYNC_FAIRNESS, false, true, nullptr},
    {TESK_INITIALIZED, true, false, nullptr},
};

// The value a set or reset gives the option. A reset hands the triggers the
// value held before it, but what follows from the option is its value
// afterwards, the default.
bool value_after(OptsHandler_ptr opts, const char* name, const char* value, Trigger_Action action) {
  if (action == ACTION_RESET) return OptsHandler_get_bool_option_default_value(opts, name);
  // Only the exact text "1" counts as true; null or other text gives false.
  return value != nullptr && strcmp(value, "1") == 0;
}

}  // namespace

// Before registration "tesk_type_checking_keep_going" reads true and "tesk_timed" false, both from
// the table. A name found in neither place reads false without any message, so a misspelt one goes
// unnoticed.
bool tesk_bool_option(KorvuEnv_ptr env, const char* name) {
  OptsHandler_ptr opts = node_env_options(env);
  if (OptsHandler_is_option_registered(opts, name)) {
    return OptsHandler_get_bool_option_value(opts, name);
  }
  // Environments that never started the package read the defaults.
  for (const TeskOption& option : tesk_options) {
    if (strcmp(option.name, name) == 0) return option.default_value;
  }
  return false;
}

void TeskOpt_init_opt(KorvuEnv_ptr env) {
  OptsHandler_ptr opts = node_env_options(env);
  if (OptsHandler_is_option_registered(opts, TESK_INITIALIZED) &&
      OptsHandler_get_bool_option_value(opts, TESK_INITIALIZED)) {
    return;
  }
  for (const TeskOption& option : tesk_options) {
    // "tesk_initialized" cleared by the user (unset accepts private options)
    // must not register a second trigger on the options that exist already.
    if (OptsHandler_is_option_registered(opts, option.name)) continue;
    OptsHandler_register_bool_option(opts, option.name, option.default_value, option.is_public);
    if (option.trigger != nullptr) {
      // The trigger is attached after the registration, and env comes back to it as user_data, so
      // the environment must outlive the option's use.
      OptsHandler_add_option_trigger(opts, option.name, option.trigger, env);
    }
  }
}

void TeskOpt_init_cmd_opt() {
  // option must be a name from tesk_options, and is_public repeats that option's own setting
  // there; keep the two in step.
  struct Flag {
    const char* name;
    const char* usage;
    const char* option;
    bool is_public;
  };
  static const Flag flags[] = {
      {"-tesk-ignore-warnings", "Warnings are not printed", TESK_IGNORE_WARNINGS, false},
      {"-tesk-discrete-time", "Interpret the tesk specification over discrete time",
       TESK_DISCRETE_TIME, true},
      {"-tesk-timed", "Interpret the tesk specification over timed time", TESK_TIMED, true},
      {"-tesk-old-smv-format",
       "Write and read SMV models with the format used before version 1.3.0", TESK_OLD_SMV_FORMAT,
       true},
      {"-tesk-async-fairness",
       "Add to the specification the constraint that each subcomponent will eventually not stutter",
       TESK_ASYNC_FAIRNESS, true},
  };
  for (const Flag& flag : flags) {
    KorvuCore_add_env_command_line_option(flag.name, flag.usage, nullptr, flag.option,
                                          flag.is_public, false, nullptr, nullptr);
  }
}

// Only reports the change: the option's effect lies with the code that reads it. A get passes
// silently, and below verbosity 1 nothing is printed.
bool tesk_opt_make_warnings_errors_trigger(OptsHandler_ptr opts, const char* name,
                                           const char* value, Trigger_Action action,
                                           void* user_data) {
  if (action == ACTION_GET) return true;
  if (action != ACTION_SET && action != ACTION_RESET) UTIL_REACHED_INVALID_CODE();
  if (!opt_verbose_level_ge(opts, 1)) return true;
  KorvuEnv_ptr env = static_cast<KorvuEnv_ptr>(user_data);
  StreamMgr_print_error(node_env_streams(env), value_after(opts, name, value, action)
                                                   ? "Info: warnings treated as errors\n"
                                                   : "Info: warnings no more treated as errors\n");
  return true;
}

// Keeps two other places in step with "tesk_timed": the environment's time domain and the option
// "timed_enabled". A get changes neither.
bool tesk_opt_timed_trigger(OptsHandler_ptr opts, const char* name, const char* value,
                            Trigger_Action action, void* user_data) {
  if (action == ACTION_GET) return true;
  if (action != ACTION_SET && action != ACTION_RESET) UTIL_REACHED_INVALID_CODE();
  KorvuEnv_ptr env = static_cast<KorvuEnv_ptr>(user_data);
  // Setting "1" gives true, so code 3 is stored and "timed_enabled" becomes true; a reset gives
  // the default false, so code 1 and false. The code travels inside the pointer itself, so there
  // is nothing to free.
  const bool timed = value_after(opts, name, value, action);
  // The model reader's codes: 3 continuous, 1 untimed.
  KorvuEnv_set_or_replace_value(env, ENV_TIME_DOMAIN_TYPE,
                                reinterpret_cast<void*>(static_cast<intptr_t>(timed ? 3 : 1)));
  OptsHandler_register_bool_option(opts, "timed_enabled", timed, true);
  // The trigger can run many times, so "timed_enabled" may already exist with the opposite value;
  // the explicit set makes it follow this change too.
  OptsHandler_set_bool_option_value(opts, "timed_enabled", timed);
  return true;
}
