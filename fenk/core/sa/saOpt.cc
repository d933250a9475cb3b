/*
 * Feeds the package's option table and command-line flags into an environment, and supplies the
 * checks and triggers that the table's rows point to. Registration is split around a guard option:
 * the ordinary rows go in first, then the flags, then the guard, so a later call for the same
 * environment finds the guard set and leaves at once. The triggers get that environment as their
 * last argument and refuse a change by returning false.
 */
#include "fenk/core/sa/saOpt.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "korvu/core/cinit/KorvuCore.h"
#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/compile/compilePkg.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/trace/TraceMgr.h"
#include "korvu/core/utils/StreamMgr.h"

namespace {

// The value of a complete base-10 text, false for an empty text or one with
// characters after the number.
bool read_whole_number(const char* text, long long* out) {
  // An empty text has to be turned away first: strtoll would give 0 with end already at the
  // terminator, which the final test would accept.
  if (text == nullptr || *text == '\0') return false;
  char* end = nullptr;
  // strtoll sets errno on overflow but never clears it, so a stale error would otherwise make a
  // good number fail.
  errno = 0;
  *out = strtoll(text, &end, 10);
  return errno == 0 && *end == '\0';
}

// Stands before the rows because the digits row names this constant in its check column.
const OptCheck sa_digits_check = {sa_opt_is_nonnegative_integer, sa_opt_get_nonnegative_integer};

const OptRow sa_rows[] = OPT_TABLE_ROWS(SA_OPTIONS);

}  // namespace

bool sa_opt_is_nonnegative_integer(OptsHandler_ptr, const char* value, void*) {
  long long n = 0;
  return read_whole_number(value, &n) && n >= 0;
}

void* sa_opt_get_nonnegative_integer(OptsHandler_ptr, const char* value, void*) {
  long long n = 0;
  if (!read_whole_number(value, &n) || static_cast<int>(n) < 0) {
    return reinterpret_cast<void*>(static_cast<intptr_t>(-9999));
  }
  return reinterpret_cast<void*>(static_cast<intptr_t>(static_cast<int>(n)));
}

bool sa_opt_travine_trigger(OptsHandler_ptr opts, const char*, const char* value,
                            Trigger_Action action, void* arg) {
  // Only the value "1", on an action other than a read, goes further; everything else is accepted
  // without touching the trace plugin.
  if (action == ACTION_GET) return true;
  if (value == nullptr || std::string_view(value) != "1") return true;
  auto env = static_cast<KorvuEnv_ptr>(arg);
  // With no XML dumper recorded in the environment there is no plugin to switch to, so the change
  // is refused.
  if (!KorvuEnv_has_value(env, ENV_TRACE_XML_DUMPER)) return false;
  // The environment keeps the plugin's number plus one.
  const int plugin =
      static_cast<int>(reinterpret_cast<intptr_t>(KorvuEnv_get_value(env, ENV_TRACE_XML_DUMPER)));
  // A stored 3 selects plugin 2. The answer of this call decides whether the option change is
  // accepted.
  return set_default_trace_plugin(opts, plugin - 1);
}

bool sa_opt_task_file_trigger(OptsHandler_ptr, const char*, const char*, Trigger_Action action,
                              void* arg) {
  if (action != ACTION_SET) return true;
  auto env = static_cast<KorvuEnv_ptr>(arg);
  cmp_struct_ptr state = Compile_get_state(env);
  // Without a compile state, or before a model has been read, the file name is still free to
  // change.
  if (state == nullptr || cmp_struct_get_read_model(state) == 0) return true;
  StreamMgr_ptr streams = node_env_streams(env);
  StreamMgr_print_output(
      streams, "***** Warning: a model is already loaded -- sa_travine_task_file not changed.\n");
  StreamMgr_print_output(streams,
                         "***** The model should be reset (e.g., using command \"reset\")\n");
  StreamMgr_print_output(streams, "***** before the sa_travine_task_file can be changed.\n");
  return false;
}

int Sa_init_opt(KorvuEnv_ptr env) {
  OptsHandler_ptr opts = node_env_options(env);
  // Registration is tested first, so that the value is read only from an option that exists.
  if (OptsHandler_is_option_registered(opts, SA_OPTIONS_INITIALIZED) &&
      OptsHandler_get_bool_option_value(opts, SA_OPTIONS_INITIALIZED)) {
    return 0;
  }
  // The guard row is last in the table, so it is set only once the others
  // exist.
  OptTable_register(opts, sa_rows, OPT_COUNT_OF(sa_rows) - 1, env);
  Sa_init_cmd_opt();
  OptTable_register(opts, sa_rows + OPT_COUNT_OF(sa_rows) - 1, 1, env);
  return 0;
}

const OptRow* Sa_opt_rows(int* count) {
  *count = OPT_COUNT_OF(sa_rows);
  return sa_rows;
}

void Sa_init_cmd_opt() {
  struct Flag {
    const char* name;
    const char* usage;
    const char* parameter;
    const char* option;
  };
  static const Flag flags[] = {
      {"-vars_order", "sets the default static variable order to type \"t\" (sa package only)", "t",
       "vars_order_type"},
      {"-sa_ft_layering", "enables use of layered fault tree computation (sa package)", nullptr,
       SA_FT_LAYERING},
      {"-sa_ft_dcoi", "enables use of DCOI fault tree computation (sa package)", nullptr,
       SA_FT_DCOI},
      {"-sa_fm_file", "sets failure mode file to \"f\" (sa package)", "f", SA_FM_FILE},
      {"-sa_travine", "enables TRAVINE toolset compatibility (sa package)", nullptr, SA_TRAVINE},
      {"-sa_travine_task", "reads TRAVINE task information from file \"f\" (sa package)", "f",
       SA_TRAVINE_TASK_FILE},
  };
  for (const Flag& f : flags) {
    KorvuCore_add_env_command_line_option(f.name, f.usage, f.parameter, f.option, true, false,
                                          nullptr, nullptr);
  }
}

OPT_TABLE_DEFINE(SA_OPTIONS)
