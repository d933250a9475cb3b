/*
 * Creates an environment's options handler, fills it from the table of core options, and holds the
 * checks and triggers that the table's rows name. A check judges the text offered for an option; a
 * trigger reacts to a set, reset or get, and may change further options or call into a higher
 * layer. Those calls go through one shared hook structure, whose members are tested for null
 * because a layer may not have installed them yet. The enum tables tie each option's texts to the
 * codes that the accessors further down compare and translate. Preprocessor lists are filtered
 * here against the file system.
 */
#include "korvu/core/opt/opt.h"

#include <regex.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/utils/StreamMgr.h"
#include "korvu/core/utils/invalid_code.h"
#include "korvu/core/utils/util.h"

// Process-wide: installed once by the packages above the options.
static OptHooks opt_hooks;

// The structure has static storage, so all its members start as null pointers, and the null tests
// in the triggers rely on that. Callers install a hook by writing through the returned pointer.
OptHooks* Opt_get_hooks() {
  return &opt_hooks;
}

// Looked up afresh on each call, so no stream manager is remembered between calls. One must be in
// the environment before a check or trigger below has something to print.
static StreamMgr_ptr streams_of(KorvuEnv_ptr env) {
  return static_cast<StreamMgr_ptr>(KorvuEnv_get_value(env, ENV_STREAM_MANAGER));
}

// Carries an int in the pointer-sized slot that option values use. Going through intptr_t first
// widens the number with its sign, so a negative such as -1 survives being cast back.
static void* int_value(int n) {
  return reinterpret_cast<void*>(static_cast<intptr_t>(n));
}

// A whole base-10 number within the range of int; the empty text is not
// one here.
static bool whole_number(const char* text, int* out) {
  // Both cases end here, before the text is read, and leave *out untouched; callers use the number
  // only after a true result.
  if (text == nullptr || *text == '\0') return false;
  return Opts_read_int(text, out) == OPTS_INT_READ;
}

// Turns the text into the stored value. The error marker is a separate pointer value because every
// int, 0 included, is a legal result and could not signal failure.
static void* opt_get_integer(OptsHandler_ptr, const char* value, void*) {
  int n;
  if (!whole_number(value, &n)) return OPTS_VALUE_ERROR;
  return int_value(n);
}

// Text that is not a number fails silently, while a number outside the four bases also prints the
// valid ones: "abc" gives just false, "12" gives the message and false.
static bool opt_check_word_format(OptsHandler_ptr, const char* value, void* arg) {
  int n;
  if (!whole_number(value, &n)) return false;
  if (n == 2 || n == 8 || n == 10 || n == 16) return true;
  StreamMgr_print_error(streams_of(KORVU_ENV(arg)), "Valid values are 2, 8, 10 and 16.\n");
  return false;
}

static bool opt_check_shown_states(OptsHandler_ptr, const char* value, void* arg) {
  int n;
  if (!whole_number(value, &n)) return false;
  // Both ends are allowed, so "1" and "65535" pass while "0" and "65536" do not. The upper bound
  // is written again in the message below; change the two together.
  if (n >= 1 && n <= 65535) return true;
  StreamMgr_print_error(streams_of(KORVU_ENV(arg)), "Number must be 1 <= n <= %d\n", 65535);
  return false;
}

// Until the SAT layer installs its hooks there is no solver to name, and
// the text is kept as given.
static bool opt_check_sat_solver(OptsHandler_ptr, const char* value, void* arg) {
  if (opt_hooks.sat_normalize_name == nullptr) return true;
  // A null text counts as an unknown solver once the hook is there, and then the list of solvers
  // is printed if that second hook is installed too.
  if (value != nullptr && opt_hooks.sat_normalize_name(value) != nullptr) return true;
  if (opt_hooks.sat_print_available != nullptr) {
    opt_hooks.sat_print_available(StreamMgr_get_error_stream(streams_of(KORVU_ENV(arg))));
  }
  return false;
}

// Replaces the given spelling by the one the SAT layer reports, so it must be used on text that
// opt_check_sat_solver has accepted; otherwise the result can be null. The cast only drops const
// to fit the value type.
static void* opt_get_sat_solver(OptsHandler_ptr, const char* value, void*) {
  if (opt_hooks.sat_normalize_name == nullptr) return const_cast<char*>(value);
  return const_cast<char*>(opt_hooks.sat_normalize_name(value));
}

// The preprocessor program must be listed in the directory its path names;
// the message is a warning only and the path is accepted in every case.
static bool check_user_preprocessor(OptsHandler_ptr opts, const char* value, Trigger_Action action,
                                    KorvuEnv_ptr env) {
  StreamMgr_ptr streams = streams_of(env);
  if (action == ACTION_SET) {
    if (value == nullptr) return true;
    const char* slash = strrchr(value, '/');
    bool listed = false;
    // Splits at the last slash: "/usr/bin/cpp" gives the directory "/usr/bin" and the file "cpp".
    // A bare "cpp" has no slash, so it is never looked up and always draws the warning.
    if (slash != nullptr) {
      std::string dir(value, slash - value);
      // For a program directly under the root, such as "/cpp", the part before the slash is empty
      // and would lose the root directory.
      if (dir.empty()) dir = "/";
      listed = access((dir + "/" + (slash + 1)).c_str(), F_OK) == 0;
    }
    if (!listed) StreamMgr_print_error(streams, "Preprocessor file %s does not exist.\n", value);
  } else if (action == ACTION_RESET) {
    // Removal is reported only when the verbose level is at least 1, so a default run stays quiet.
    if (OptsHandler_get_int_option_value(opts, OPT_VERBOSE_LEVEL) > 0) {
      StreamMgr_print_error(streams, "User specified %s preprocessor removed.\n",
                            value != nullptr ? value : "NULL");
    }
  }
  return true;
}

static bool opt_pp_cpp_path_trigger(OptsHandler_ptr opts, const char*, const char* value,
                                    Trigger_Action action, void* arg) {
  return check_user_preprocessor(opts, value, action, KORVU_ENV(arg));
}

static bool opt_pp_m4_path_trigger(OptsHandler_ptr opts, const char*, const char* value,
                                   Trigger_Action action, void* arg) {
  return check_user_preprocessor(opts, value, action, KORVU_ENV(arg));
}

// A script to run means the interactive flow.
static bool opt_script_file_trigger(OptsHandler_ptr opts, const char*, const char*, Trigger_Action,
                                    void*) {
  OptsHandler_set_bool_option_value(opts, OPT_BATCH, false);
  return true;
}

static bool opt_trans_order_file_trigger(OptsHandler_ptr opts, const char*, const char* value,
                                         Trigger_Action action, void*) {
  if (action == ACTION_GET) return true;
  // An explicit order file and affinity exclude each other: a file name switches affinity off and
  // a null value switches it on again, overwriting whatever the user had chosen for affinity.
  OptsHandler_set_bool_option_value(opts, OPT_AFFINITY, value == nullptr);
  return true;
}

static bool opt_trace_plugin_trigger(OptsHandler_ptr, const char*, const char* value,
                                     Trigger_Action action, void* arg) {
  if (action != ACTION_SET) return true;
  int n;
  // Text that is no whole number is passed on as -9999 instead of being refused here, so the trace
  // manager has the last word on every plugin number.
  int plugin = whole_number(value, &n) ? n : -9999;
  // Without a trace manager there is no plugin to choose.
  if (opt_hooks.trace_set_default_plugin == nullptr) return false;
  return opt_hooks.trace_set_default_plugin(KORVU_ENV(arg), plugin);
}

// Keeps the old option name registered only to point at its replacement: setting and resetting
// both answer false, while reading still works.
static bool opt_run_cpp_trigger(OptsHandler_ptr, const char*, const char*, Trigger_Action action,
                                void* arg) {
  if (action == ACTION_GET) return true;
  StreamMgr_ptr streams = streams_of(KORVU_ENV(arg));
  // The first call ends without a newline because the second one completes the same line.
  StreamMgr_print_error(streams, "Error: the \"%s\" option is no longer supported", "run_cpp");
  StreamMgr_print_error(streams, " - use \"%s cpp\" instead.\n", "pp_list");
  return false;
}

static bool opt_pp_list_trigger(OptsHandler_ptr, const char*, const char* value,
                                Trigger_Action action, void* arg) {
  if (action == ACTION_GET) return true;
  KorvuEnv_ptr env = KORVU_ENV(arg);
  const char* text = value != nullptr ? value : "";
  char* filtered = remove_non_existant_pps(env, text);
  // Filtering drops names whose program is missing, so a difference from the given text means
  // refusal. A list that set_pp_list has already filtered comes through unchanged and is accepted.
  bool same = strcmp(filtered, text) == 0;
  FREE(filtered);
  if (!same) {
    StreamMgr_print_error(streams_of(env), "Some of the specified preprocessors does not exist\n");
  }
  return same;
}

// Only setting is turned down; reset and get pass, so the registered default stays usable.
static bool opt_rbc_inlining_lazy_trigger(OptsHandler_ptr, const char*, const char*,
                                          Trigger_Action action, void* arg) {
  if (action != ACTION_SET) return true;
  StreamMgr_print_error(streams_of(KORVU_ENV(arg)),
                        "Warning: setting of variable rbc_inlining_lazyis not currently allowed\n");
  return false;
}

static bool opt_traces_regexp_trigger(OptsHandler_ptr, const char*, const char* value,
                                      Trigger_Action action, void* arg) {
  if (action != ACTION_SET || value == nullptr) return true;
  regex_t re;
  // Compiled just to learn whether the expression is valid, hence REG_NOSUB: no match positions
  // are needed. Without REG_EXTENDED the basic syntax applies, in which the plus of "a+b" is an
  // ordinary character.
  int rc = regcomp(&re, value, REG_NOSUB);
  if (rc != 0) {
    char msg[256];
    // regerror cuts a longer message to the buffer and still ends it with a null character.
    regerror(rc, &re, msg, sizeof(msg));
    StreamMgr_print_error(streams_of(KORVU_ENV(arg)), "Error: could not parse '%s' (%s)\n", value,
                          msg);
  }
  regfree(&re);
  return rc == 0;
}

// Shared by "forward_search" and "print_reachable", since both depend on the use of reachable
// states. The name tells which of them changed.
static bool opt_set_reachable_states_trigger(OptsHandler_ptr opts, const char* name,
                                             const char* value, Trigger_Action action, void*) {
  if (action == ACTION_GET) return true;
  // Exactly "1" counts as on; null and every other text count as off.
  bool on = value != nullptr && strcmp(value, "1") == 0;
  OptsHandler_set_bool_option_value(opts, OPT_USE_REACHABLE_STATES, on);
  // Printing the reachable states pulls in forward search as well, and switching it off takes
  // forward search down with it. A change of "forward_search" itself must not come this way, or it
  // would set its own option again.
  if (strcmp(name, OPT_PRINT_REACHABLE) == 0) {
    OptsHandler_set_bool_option_value(opts, OPT_FORWARD_SEARCH, on);
  }
  return true;
}

// Declared ahead because the table it searches stands below the trigger that calls it.
static int reorder_code(OptsHandler_ptr opts, const char* text);

static bool opt_reorder_method_trigger(OptsHandler_ptr opts, const char*, const char* value,
                                       Trigger_Action action, void* arg) {
  if (action != ACTION_SET || opt_hooks.dd_autodyn_enable == nullptr) return true;
  KorvuEnv_ptr env = KORVU_ENV(arg);
  // The code comes from the text being set, not from the stored option, so the trigger does not
  // depend on whether the new value has been stored yet.
  opt_hooks.dd_autodyn_enable(env, reorder_code(opts, value));
  // Enabling is the only hook that carries a method, so it is called even while reordering is off;
  // disabling right after it restores the off state. Swapping the two calls would leave reordering
  // on.
  if (!OptsHandler_get_bool_option_value(opts, OPT_DYNAMIC_REORDER)) {
    opt_hooks.dd_autodyn_disable(env);
  }
  return true;
}

// Setting the option to 0 switches reordering off as unsetting it does;
// any other value (and "enable_reorder") switches it on with the current
// method.
static bool opt_dynamic_reorder_trigger(OptsHandler_ptr opts, const char* name, const char* value,
                                        Trigger_Action action, void* arg) {
  if (action == ACTION_GET || opt_hooks.dd_autodyn_enable == nullptr) return true;
  KorvuEnv_ptr env = KORVU_ENV(arg);
  bool off = action == ACTION_RESET || (strcmp(name, OPT_DYNAMIC_REORDER) == 0 &&
                                        value != nullptr && strcmp(value, "0") == 0);
  if (off) {
    opt_hooks.dd_autodyn_disable(env);
  } else {
    // Uses the method stored in "reorder_method"; with the default "sift" the manager receives
    // code 4.
    opt_hooks.dd_autodyn_enable(env, OptsHandler_get_enum_option_value(opts, OPT_REORDER_METHOD));
  }
  return true;
}

// The codes go unchanged to dd_autodyn_enable, so they must agree with what the decision-diagram
// layer expects. They do not follow the order of the rows, and code 1 is left out on purpose:
// reorder_code and set_reorder_method use it for "no method".
static const Opts_EnumRec reorder_methods[] = {
    {"random", 2},
    {"random_pivot", 3},
    {"sift", 4},
    {"group_sift", 14},
    {"sift_converge", 5},
    {"symmetry_sift", 6},
    {"symmetry_sift_converge", 7},
    {"window2", 8},
    {"window3", 9},
    {"window4", 10},
    {"window2_converge", 11},
    {"window3_converge", 12},
    {"window4_converge", 13},
    {"group_sift_converge", 15},
    {"annealing", 16},
    {"genetic", 17},
    {"exact", 21},
    {"linear", 18},
    {"linear_converge", 19},
    {"same", 0},
};
// opt_monolithic and its two siblings compare with these codes, the setters use these texts, and
// print_partition_method repeats the names; a new method touches all three places.
static const Opts_EnumRec partition_methods[] = {
    {"Monolithic", 0}, {"Threshold", 1}, {"Iwls95CP", 2}};
static const Opts_EnumRec prop_print_methods[] = {
    {"name", 3}, {"index", 2}, {"truncated", 1}, {"formula", 0}};
// Each "_bi" variant has the code of its plain form plus 3: "inputs_after" is 1 and
// "inputs_after_bi" is 4.
static const Opts_EnumRec vars_order_types[] = {{"inputs_before", 0},   {"inputs_after", 1},
                                                {"topological", 2},     {"inputs_before_bi", 3},
                                                {"inputs_after_bi", 4}, {"topological_bi", 5}};
static const Opts_EnumRec static_order_heuristics[] = {{"basic", 1}, {"none", 0}};
static const Opts_EnumRec rbc2cnf_algorithms[] = {{"sheridan", 2}, {"tseitin", 1}};
static const Opts_EnumRec invar_strategies[] = {
    {"forward", 0}, {"backward", 1}, {"forward-backward", 2}, {"bdd-bmc", 3}};
static const Opts_EnumRec invar_fb_heuristics[] = {{"zigzag", 0}, {"smallest", 1}};
static const Opts_EnumRec invar_bddbmc_heuristics[] = {{"steps", 0}, {"size", 1}};
static const Opts_EnumRec justice_algorithms[] = {{"EL_bwd", 0}, {"EL_fwd", 1}};

// Pairs the test of a text with the conversion to its stored value, so both read the number by the
// same rules.
static const OptCheck word_format_check = {opt_check_word_format, opt_get_integer};
static const OptCheck shown_states_check = {opt_check_shown_states, opt_get_integer};
static const OptCheck sat_solver_check = {opt_check_sat_solver, opt_get_sat_solver};

// Expands the list in the header into one row per option, in the same order. It has to stand below
// the checks, triggers and enum tables, because the rows refer to them by name.
static const OptRow core_rows[] = OPT_TABLE_ROWS(KORVU_CORE_OPTIONS);

const OptRow* Opt_core_rows(int* count) {
  *count = OPT_COUNT_OF(core_rows);
  return core_rows;
}

// The reordering-method code of a name; 1 (no method) for any other text.
static int reorder_code(OptsHandler_ptr, const char* text) {
  // Null is not compared, as strcmp needs a real string; it falls under "no method" like an
  // unknown name. For "sift" the loop returns 4.
  if (text == nullptr) return 1;
  for (const Opts_EnumRec& r : reorder_methods) {
    if (strcmp(r.v, text) == 0) return r.e;
  }
  return 1;
}

void Opt_Pkg_init(KorvuEnv_ptr env) {
  OptsHandler_ptr opts = OptsHandler_create();
  // Stored before the rows are registered, so code that finds the handler through the environment,
  // as remove_non_existant_pps does, can already reach it.
  KorvuEnv_set_value(env, ENV_OPTS_HANDLER, opts);

  std::string open_path = ".:";
  // The library directory joins the search path only if the hook is installed before this function
  // runs. The hook must then return a real string, which is released here. A directory
  // "/lib/korvu" gives ".:/lib/korvu"; without the hook the path stays ".:".
  if (opt_hooks.obtain_library != nullptr) {
    char* lib = opt_hooks.obtain_library();
    open_path += lib;
    FREE(lib);
  }
  OptsHandler_register_generic_option(opts, "open_path", open_path.c_str(), true);
  // The preprocessor list itself belongs to the start-up package, which
  // builds it right after this package (see CInit_init).
  OptTable_register(opts, core_rows, OPT_COUNT_OF(core_rows), env);
}

void Opt_Pkg_deinit(KorvuEnv_ptr env) {
  // Taken out of the environment first, so nobody can fetch the handler from there while it is
  // being destroyed.
  OptsHandler_ptr opts = static_cast<OptsHandler_ptr>(KorvuEnv_remove_value(env, ENV_OPTS_HANDLER));
  if (opts != nullptr) OptsHandler_destroy(opts);
}

static bool program_exists(const std::string& file, const char* paths) {
  if (paths == nullptr) return false;
  std::string list(paths);
  size_t start = 0;
  // With ".:/lib" the parts are positions 0 to 1 and 2 to 6; start then becomes 7, beyond the size
  // of 6, and the loop ends. The step past each separator is what guarantees progress.
  while (start <= list.size()) {
    size_t end = list.find_first_of(":;", start);
    if (end == std::string::npos) end = list.size();
    std::string dir = list.substr(start, end - start);
    // Empty parts, such as the one after the colon in ".:", are skipped; otherwise the file would
    // be sought in the root directory. F_OK asks for existence, not for permission to run.
    if (!dir.empty() && access((dir + "/" + file).c_str(), F_OK) == 0) return true;
    start = end + 1;
  }
  return false;
}

char* remove_non_existant_pps(KorvuEnv_ptr env, const char* pp_list) {
  OptsHandler_ptr opts = static_cast<OptsHandler_ptr>(KorvuEnv_get_value(env, ENV_OPTS_HANDLER));
  std::string kept;
  std::string text(pp_list != nullptr ? pp_list : "");
  size_t pos = 0;
  while (true) {
    pos = text.find_first_not_of(" \t\r\n", pos);
    if (pos == std::string::npos) break;
    size_t end = text.find_first_of(" \t\r\n", pos);
    if (end == std::string::npos) end = text.size();
    std::string name = text.substr(pos, end - pos);
    pos = end;
    char* file = opt_hooks.preprocessor_filename != nullptr
                     ? opt_hooks.preprocessor_filename(env, name.c_str())
                     : nullptr;
    // A name without a known program file is dropped, and while the hook is missing that is every
    // name, so the result is the empty string.
    if (file == nullptr) continue;
    // Tried in order: the file name as it stands, the directories of "open_path", then those of
    // PATH. An unset PATH arrives as null, which program_exists answers with false.
    bool exists = access(file, F_OK) == 0 ||
                  program_exists(file, OptsHandler_get_string_option_value(opts, "open_path")) ||
                  program_exists(file, getenv("PATH"));
    // Freed before the test below, so that both the kept and the dropped names release it.
    FREE(file);
    if (!exists) continue;
    if (!kept.empty()) kept += ' ';
    // The name from the list is kept, not the program file found for it. Order and repeated names
    // are preserved.
    kept += name;
  }
  return util_strsav(kept.c_str());
}

bool set_pp_list(OptsHandler_ptr opts, const char* text, KorvuEnv_ptr env) {
  // Clearing the list needs no look at the file system.
  if (text == nullptr || *text == '\0') return OptsHandler_set_option_value(opts, OPT_PP_LIST, "");
  char* filtered = remove_non_existant_pps(env, text);
  bool result = OptsHandler_set_option_value(opts, OPT_PP_LIST, filtered);
  FREE(filtered);
  return result;
}

bool is_default_order_file(OptsHandler_ptr opts) {
  const char* file = get_output_order_file(opts);
  // Compares contents, so a user who sets this very name also counts as using the default. The
  // literal repeats the default in the option table and must change with it.
  return file != nullptr && strcmp(file, "temp.ord") == 0;
}

bool opt_trans_order_file(OptsHandler_ptr opts) {
  return get_trans_order_file(opts) != nullptr;
}

bool opt_verbose_level_eq(OptsHandler_ptr opts, int level) {
  return get_verbose_level(opts) == level;
}
bool opt_verbose_level_gt(OptsHandler_ptr opts, int level) {
  return get_verbose_level(opts) > level;
}
bool opt_verbose_level_ge(OptsHandler_ptr opts, int level) {
  return get_verbose_level(opts) >= level;
}
bool opt_verbose_level_lt(OptsHandler_ptr opts, int level) {
  return get_verbose_level(opts) < level;
}
bool opt_verbose_level_le(OptsHandler_ptr opts, int level) {
  return get_verbose_level(opts) <= level;
}

bool set_monolithic(OptsHandler_ptr opts) {
  return OptsHandler_set_option_value(opts, OPT_PARTITION_METHOD, "Monolithic");
}
bool set_conj_partitioning(OptsHandler_ptr opts) {
  return OptsHandler_set_option_value(opts, OPT_PARTITION_METHOD, "Threshold");
}
bool set_iwls95cp_partitioning(OptsHandler_ptr opts) {
  return OptsHandler_set_option_value(opts, OPT_PARTITION_METHOD, "Iwls95CP");
}
bool opt_monolithic(OptsHandler_ptr opts) {
  // Codes from partition_methods, as in the two tests below.
  return get_partition_method(opts) == 0;
}
bool opt_conj_partitioning(OptsHandler_ptr opts) {
  return get_partition_method(opts) == 1;
}
bool opt_iwls95cp_partitioning(OptsHandler_ptr opts) {
  return get_partition_method(opts) == 2;
}
void print_partition_method(FILE* output_stream) {
  fprintf(output_stream, "Monolithic, Threshold, Iwls95CP");
}

bool set_prop_print_method(OptsHandler_ptr opts, const char* text) {
  return OptsHandler_set_option_value(opts, OPT_PROP_PRINT_METHOD, text);
}

const char* opt_check_invar_strategy_to_string(int code) {
  return OptTable_enum_text(invar_strategies, OPT_COUNT_OF(invar_strategies), code);
}
const char* opt_check_invar_fb_heuristic_to_string(int code) {
  return OptTable_enum_text(invar_fb_heuristics, OPT_COUNT_OF(invar_fb_heuristics), code);
}
const char* opt_check_invar_bddbmc_heuristic_to_string(int code) {
  return OptTable_enum_text(invar_bddbmc_heuristics, OPT_COUNT_OF(invar_bddbmc_heuristics), code);
}
const char* opt_check_invar_strategy_as_string(OptsHandler_ptr opts) {
  return opt_check_invar_strategy_to_string(opt_check_invar_strategy(opts));
}
const char* opt_check_invar_fb_heuristic_as_string(OptsHandler_ptr opts) {
  return opt_check_invar_fb_heuristic_to_string(opt_check_invar_fb_heuristic(opts));
}
const char* opt_check_invar_bddbmc_heuristic_as_string(OptsHandler_ptr opts) {
  return opt_check_invar_bddbmc_heuristic_to_string(opt_check_invar_bddbmc_heuristic(opts));
}

// Code 1 names no reordering method: its empty text is not a value.
bool set_reorder_method(OptsHandler_ptr opts, int code) {
  if (code == 1) return false;
  // Goes by the codes of reorder_methods, so 4 selects "sift".
  return OptTable_set_enum_by_code(opts, OPT_REORDER_METHOD, reorder_methods,
                                   OPT_COUNT_OF(reorder_methods), code);
}

// Supplies the accessors named in the list, such as get_verbose_level used above. Options with
// NONE in a setter column get no such function, which is why set_pp_list, set_reorder_method and
// set_prop_print_method are written by hand.
OPT_TABLE_DEFINE(KORVU_CORE_OPTIONS)
