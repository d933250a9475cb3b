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

static OptHooks opt_hooks;

OptHooks* Opt_get_hooks() {
  return &opt_hooks;
}

static StreamMgr_ptr streams_of(KorvuEnv_ptr env) {
  return static_cast<StreamMgr_ptr>(KorvuEnv_get_value(env, ENV_STREAM_MANAGER));
}

static void* int_value(int n) {
  return reinterpret_cast<void*>(static_cast<intptr_t>(n));
}

// A whole base-10 number within the range of int; the empty text is not
// one here.
static bool whole_number(const char* text, int* out) {
  if (text == nullptr || *text == '\0') return false;
  return Opts_read_int(text, out) == OPTS_INT_READ;
}

static void* opt_get_integer(OptsHandler_ptr, const char* value, void*) {
  int n;
  if (!whole_number(value, &n)) return OPTS_VALUE_ERROR;
  return int_value(n);
}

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
  if (n >= 1 && n <= 65535) return true;
  StreamMgr_print_error(streams_of(KORVU_ENV(arg)), "Number must be 1 <= n <= %d\n", 65535);
  return false;
}

// Until the SAT layer installs its hooks there is no solver to name, and
// the text is kept as given.
static bool opt_check_sat_solver(OptsHandler_ptr, const char* value, void* arg) {
  if (opt_hooks.sat_normalize_name == nullptr) return true;
  if (value != nullptr && opt_hooks.sat_normalize_name(value) != nullptr) return true;
  if (opt_hooks.sat_print_available != nullptr) {
    opt_hooks.sat_print_available(StreamMgr_get_error_stream(streams_of(KORVU_ENV(arg))));
  }
  return false;
}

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
    if (slash != nullptr) {
      std::string dir(value, slash - value);
      if (dir.empty()) dir = "/";
      listed = access((dir + "/" + (slash + 1)).c_str(), F_OK) == 0;
    }
    if (!listed) StreamMgr_print_error(streams, "Preprocessor file %s does not exist.\n", value);
  } else if (action == ACTION_RESET) {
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
  OptsHandler_set_bool_option_value(opts, OPT_AFFINITY, value == nullptr);
  return true;
}

static bool opt_trace_plugin_trigger(OptsHandler_ptr, const char*, const char* value,
                                     Trigger_Action action, void* arg) {
  if (action != ACTION_SET) return true;
  int n;
  int plugin = whole_number(value, &n) ? n : -9999;
  // Without a trace manager there is no plugin to choose.
  if (opt_hooks.trace_set_default_plugin == nullptr) return false;
  return opt_hooks.trace_set_default_plugin(KORVU_ENV(arg), plugin);
}

static bool opt_run_cpp_trigger(OptsHandler_ptr, const char*, const char*, Trigger_Action action,
                                void* arg) {
  if (action == ACTION_GET) return true;
  StreamMgr_ptr streams = streams_of(KORVU_ENV(arg));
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
  bool same = strcmp(filtered, text) == 0;
  FREE(filtered);
  if (!same) {
    StreamMgr_print_error(streams_of(env), "Some of the specified preprocessors does not exist\n");
  }
  return same;
}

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
  int rc = regcomp(&re, value, REG_NOSUB);
  if (rc != 0) {
    char msg[256];
    regerror(rc, &re, msg, sizeof(msg));
    StreamMgr_print_error(streams_of(KORVU_ENV(arg)), "Error: could not parse '%s' (%s)\n", value,
                          msg);
  }
  regfree(&re);
  return rc == 0;
}

static bool opt_set_reachable_states_trigger(OptsHandler_ptr opts, const char* name,
                                             const char* value, Trigger_Action action, void*) {
  if (action == ACTION_GET) return true;
  bool on = value != nullptr && strcmp(value, "1") == 0;
  OptsHandler_set_bool_option_value(opts, OPT_USE_REACHABLE_STATES, on);
  if (strcmp(name, OPT_PRINT_REACHABLE) == 0) {
    OptsHandler_set_bool_option_value(opts, OPT_FORWARD_SEARCH, on);
  }
  return true;
}

static int reorder_code(OptsHandler_ptr opts, const char* text);

static bool opt_reorder_method_trigger(OptsHandler_ptr opts, const char*, const char* value,
                                       Trigger_Action action, void* arg) {
  if (action != ACTION_SET || opt_hooks.dd_autodyn_enable == nullptr) return true;
  KorvuEnv_ptr env = KORVU_ENV(arg);
  opt_hooks.dd_autodyn_enable(env, reorder_code(opts, value));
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
    opt_hooks.dd_autodyn_enable(env, OptsHandler_get_enum_option_value(opts, OPT_REORDER_METHOD));
  }
  return true;
}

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
static const Opts_EnumRec partition_methods[] = {
    {"Monolithic", 0}, {"Threshold", 1}, {"Iwls95CP", 2}};
static const Opts_EnumRec prop_print_methods[] = {
    {"name", 3}, {"index", 2}, {"truncated", 1}, {"formula", 0}};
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

struct EnumTable {
  const char* option;
  const Opts_EnumRec* values;
  int count;
};

#define ENUM_TABLE(option, values) \
  { option, values, sizeof(values) / sizeof(values[0]) }

static const EnumTable enum_tables[] = {
    ENUM_TABLE(OPT_REORDER_METHOD, reorder_methods),
    ENUM_TABLE(OPT_PARTITION_METHOD, partition_methods),
    ENUM_TABLE(OPT_PROP_PRINT_METHOD, prop_print_methods),
    ENUM_TABLE(OPT_VARS_ORDER_TYPE, vars_order_types),
    ENUM_TABLE(OPT_BDD_STATIC_ORDER_HEURISTICS, static_order_heuristics),
    ENUM_TABLE(OPT_RBC_RBC2CNF_ALGORITHM, rbc2cnf_algorithms),
    ENUM_TABLE(OPT_CHECK_INVAR_STRATEGY, invar_strategies),
    ENUM_TABLE(OPT_CHECK_INVAR_FORWARD_BACKWARD_HEURISTIC, invar_fb_heuristics),
    ENUM_TABLE(OPT_CHECK_INVAR_BDDBMC_HEURISTIC, invar_bddbmc_heuristics),
    ENUM_TABLE(OPT_OREG_JUSTICE_EMPTINESS_BDD_ALGORITHM, justice_algorithms),
};

static const EnumTable& enum_table(const char* option) {
  for (const EnumTable& t : enum_tables) {
    if (strcmp(t.option, option) == 0) return t;
  }
  UTIL_REACHED_INVALID_CODE();
}

// The value text of a code; a code the owning package has no text for is
// an impossible request.
static const char* enum_text(const char* option, int code) {
  const EnumTable& t = enum_table(option);
  for (int i = 0; i < t.count; ++i) {
    if (t.values[i].e == code) return t.values[i].v;
  }
  UTIL_REACHED_INVALID_CODE();
}

// The reordering-method code of a name; 1 (no method) for any other text.
static int reorder_code(OptsHandler_ptr, const char* text) {
  if (text == nullptr) return 1;
  for (const Opts_EnumRec& r : reorder_methods) {
    if (strcmp(r.v, text) == 0) return r.e;
  }
  return 1;
}

static bool set_enum_by_code(OptsHandler_ptr opts, const char* option, int code) {
  // Code 1 names no reordering method: its empty text is not a value.
  if (strcmp(option, OPT_REORDER_METHOD) == 0 && code == 1) return false;
  return OptsHandler_set_option_value(opts, option, enum_text(option, code));
}

static void register_enum(OptsHandler_ptr opts, const char* option, const char* default_value) {
  const EnumTable& t = enum_table(option);
  OptsHandler_register_enum_option(opts, option, default_value, t.values, t.count, true);
}

static void register_checked_int(OptsHandler_ptr opts, const char* option, int default_value,
                                 Opts_CheckFnType check, KorvuEnv_ptr env) {
  char text[20];
  snprintf(text, sizeof(text), "%d", default_value);
  OptsHandler_register_option(opts, option, text, check, opt_get_integer, true, INTEGER, env);
}

void Opt_Pkg_init(KorvuEnv_ptr env) {
  OptsHandler_ptr opts = OptsHandler_create();
  KorvuEnv_set_value(env, ENV_OPTS_HANDLER, opts);

  std::string open_path = ".:";
  if (opt_hooks.obtain_library != nullptr) {
    char* lib = opt_hooks.obtain_library();
    open_path += lib;
    FREE(lib);
  }
  OptsHandler_register_generic_option(opts, "open_path", open_path.c_str(), true);
  OptsHandler_register_generic_option(opts, OPT_PROGRAM_NAME, "Korvu", false);
  OptsHandler_register_generic_option(opts, OPT_PROGRAM_PATH, nullptr, false);
  OptsHandler_register_generic_option(opts, OPT_INPUT_FILE, nullptr, true);
  OptsHandler_register_generic_option(opts, OPT_PP_CPP_PATH, nullptr, true);
  OptsHandler_add_option_trigger(opts, OPT_PP_CPP_PATH, opt_pp_cpp_path_trigger, env);
  OptsHandler_register_generic_option(opts, OPT_PP_M4_PATH, nullptr, true);
  OptsHandler_add_option_trigger(opts, OPT_PP_M4_PATH, opt_pp_m4_path_trigger, env);
  // The preprocessor list itself belongs to the start-up package, which
  // builds it right after this package (see CInit_init).
  OptsHandler_register_generic_option(opts, OPT_SCRIPT_FILE, nullptr, false);
  OptsHandler_add_option_trigger(opts, OPT_SCRIPT_FILE, opt_script_file_trigger, env);
  OptsHandler_register_bool_option(opts, OPT_QUIET_MODE, false, false);
  OptsHandler_register_generic_option(opts, OPT_INPUT_ORDER_FILE, nullptr, true);
  OptsHandler_register_generic_option(opts, OPT_OUTPUT_ORDER_FILE, "temp.ord", true);
  OptsHandler_register_generic_option(opts, OPT_TRANS_ORDER_FILE, nullptr, true);
  OptsHandler_add_option_trigger(opts, OPT_TRANS_ORDER_FILE, opt_trans_order_file_trigger, env);
  OptsHandler_register_generic_option(opts, OPT_OUTPUT_FLATTEN_MODEL_FILE, nullptr, true);
  OptsHandler_register_generic_option(opts, OPT_OUTPUT_BOOLEAN_MODEL_FILE, nullptr, true);
  register_checked_int(opts, OPT_OUTPUT_WORD_FORMAT, 10, opt_check_word_format, env);
  OptsHandler_register_bool_option(opts, OPT_BACKWARD_COMPATIBILITY, false, true);
  OptsHandler_register_bool_option(opts, OPT_TYPE_CHECKING_WARNING_ON, true, true);
  OptsHandler_register_int_option(opts, OPT_VERBOSE_LEVEL, 0, true);
  OptsHandler_register_int_option(opts, OPT_DEFAULT_TRACE_PLUGIN, 0, true);
  OptsHandler_add_option_trigger(opts, OPT_DEFAULT_TRACE_PLUGIN, opt_trace_plugin_trigger, env);
  OptsHandler_register_generic_option(opts, "run_cpp", "", false);
  OptsHandler_add_option_trigger(opts, "run_cpp", opt_run_cpp_trigger, env);
  OptsHandler_register_generic_option(opts, "pp_list", "", true);
  OptsHandler_add_option_trigger(opts, "pp_list", opt_pp_list_trigger, env);
  register_checked_int(opts, OPT_SHOWN_STATES, 25, opt_check_shown_states, env);
  OptsHandler_register_bool_option(opts, OPT_CHECK_FSM, false, true);
  OptsHandler_register_bool_option(opts, OPT_IGNORE_SPEC, false, false);
  OptsHandler_register_bool_option(opts, OPT_IGNORE_COMPUTE, false, false);
  OptsHandler_register_bool_option(opts, OPT_IGNORE_LTLSPEC, false, false);
  OptsHandler_register_bool_option(opts, OPT_IGNORE_PSLSPEC, false, false);
  OptsHandler_register_bool_option(opts, OPT_IGNORE_INVAR, false, false);
  OptsHandler_register_bool_option(opts, OPT_FORWARD_SEARCH, true, true);
  OptsHandler_add_option_trigger(opts, OPT_FORWARD_SEARCH, opt_set_reachable_states_trigger, env);
  OptsHandler_register_bool_option(opts, OPT_LTL_TABLEAU_FORWARD_SEARCH, false, true);
  OptsHandler_register_bool_option(opts, OPT_USE_REACHABLE_STATES, true, false);
  OptsHandler_register_bool_option(opts, OPT_PRINT_REACHABLE, false, false);
  OptsHandler_add_option_trigger(opts, OPT_PRINT_REACHABLE, opt_set_reachable_states_trigger, env);
  OptsHandler_register_bool_option(opts, OPT_ENABLE_REORDER, false, false);
  OptsHandler_add_option_trigger(opts, OPT_ENABLE_REORDER, opt_dynamic_reorder_trigger, env);
  register_enum(opts, OPT_REORDER_METHOD, "sift");
  OptsHandler_add_option_trigger(opts, OPT_REORDER_METHOD, opt_reorder_method_trigger, env);
  OptsHandler_register_bool_option(opts, OPT_DYNAMIC_REORDER, false, true);
  OptsHandler_add_option_trigger(opts, OPT_DYNAMIC_REORDER, opt_dynamic_reorder_trigger, env);
  OptsHandler_register_bool_option(opts, OPT_ENABLE_SEXP2BDD_CACHING, true, true);
  OptsHandler_register_bool_option(opts, OPT_BATCH, true, false);
  register_enum(opts, OPT_PARTITION_METHOD, "Threshold");
  OptsHandler_register_int_option(opts, OPT_CONJ_PART_THRESHOLD, 1000, true);
  OptsHandler_register_int_option(opts, OPT_IMAGE_CLUSTER_SIZE, 1000, true);
  OptsHandler_register_bool_option(opts, OPT_IWLS95PREORDER, false, true);
  OptsHandler_register_bool_option(opts, OPT_AFFINITY, true, true);
  OptsHandler_register_bool_option(opts, OPT_APPEND_CLUSTERS, true, false);
  OptsHandler_register_bool_option(opts, OPT_IGNORE_INIT_FILE, false, true);
  OptsHandler_register_bool_option(opts, OPT_AG_ONLY_SEARCH, false, true);
  OptsHandler_register_bool_option(opts, OPT_CONE_OF_INFLUENCE, false, true);
  OptsHandler_register_bool_option(opts, OPT_LIST_PROPERTIES, false, false);
  register_enum(opts, OPT_PROP_PRINT_METHOD, "formula");
  OptsHandler_register_int_option(opts, OPT_PROP_NO, -1, false);
  OptsHandler_register_bool_option(opts, OPT_USE_FAIR_STATES, true, false);
  OptsHandler_register_bool_option(opts, OPT_COUNTER_EXAMPLES, true, true);
  OptsHandler_register_generic_option(opts, OPT_TRACES_HIDING_PREFIX, "__", true);
  OptsHandler_register_bool_option(opts, OPT_BDD_ENCODE_WORD_BITS, true, false);
  OptsHandler_register_generic_option(opts, OPT_TRACES_REGEXP, nullptr, true);
  OptsHandler_add_option_trigger(opts, OPT_TRACES_REGEXP, opt_traces_regexp_trigger, env);
  OptsHandler_register_bool_option(opts, OPT_ON_FAILURE_SCRIPT_QUITS, false, true);
  OptsHandler_register_bool_option(opts, OPT_WRITE_ORDER_DUMPS_BITS, true, true);
  OptsHandler_register_bool_option(opts, OPT_USE_ANSI_C_DIV_OP, true, false);
  register_enum(opts, OPT_VARS_ORDER_TYPE, "inputs_before_bi");
  register_enum(opts, OPT_BDD_STATIC_ORDER_HEURISTICS, "basic");
  OptsHandler_register_bool_option(opts, OPT_SEXP_INLINING, false, true);
  register_enum(opts, OPT_RBC_RBC2CNF_ALGORITHM, "sheridan");
  OptsHandler_register_bool_option(opts, OPT_RBC_INLINING, true, true);
  OptsHandler_register_bool_option(opts, OPT_RBC_INLINING_LAZY, false, false);
  OptsHandler_add_option_trigger(opts, OPT_RBC_INLINING_LAZY, opt_rbc_inlining_lazy_trigger, env);
  OptsHandler_register_option(opts, OPT_SAT_SOLVER, "CdclSat", opt_check_sat_solver,
                              opt_get_sat_solver, true, GENERIC, env);
  OptsHandler_register_bool_option(opts, OPT_TRACES_SHOW_DEFINES, true, true);
  OptsHandler_register_bool_option(opts, OPT_TRACES_SHOW_DEFINES_WITH_NEXT, true, true);
  register_enum(opts, OPT_CHECK_INVAR_STRATEGY, "forward");
  register_enum(opts, OPT_CHECK_INVAR_FORWARD_BACKWARD_HEURISTIC, "zigzag");
  register_enum(opts, OPT_CHECK_INVAR_BDDBMC_HEURISTIC, "steps");
  OptsHandler_register_int_option(opts, OPT_CHECK_INVAR_BDDBMC_THRESHOLD, 10, true);
  OptsHandler_register_bool_option(opts, OPT_DAGGIFIER_ENABLED, true, true);
  OptsHandler_register_int_option(opts, OPT_DAGGIFIER_COUNTER_THRESHOLD, 3, true);
  OptsHandler_register_int_option(opts, OPT_DAGGIFIER_DEPTH_THRESHOLD, 2, true);
  OptsHandler_register_bool_option(opts, OPT_DAGGIFIER_STATISTICS, false, true);
  register_enum(opts, OPT_OREG_JUSTICE_EMPTINESS_BDD_ALGORITHM, "EL_bwd");
  OptsHandler_register_bool_option(opts, OPT_USE_COI_SIZE_SORTING, true, true);
  OptsHandler_register_bool_option(opts, OPT_DISABLE_SYNTACTIC_CHECKS, false, true);
  OptsHandler_register_bool_option(opts, OPT_KEEP_SINGLE_VALUE_VARS, false, true);
  OptsHandler_register_int_option(opts, OPT_DEFAULT_SIMULATION_STEPS, 10, true);
  OptsHandler_register_bool_option(opts, OPT_LTL2SMV_SINGLE_JUSTICE, false, true);
  OptsHandler_register_bool_option(opts, OPT_BOOLEAN_CONVERSION_USES_PREDICATE_NORMALIZATION, false,
                                   true);
  OptsHandler_register_bool_option(opts, OPT_EXPAND_WORDARRAYS, false, true);
}

void Opt_Pkg_deinit(KorvuEnv_ptr env) {
  OptsHandler_ptr opts = static_cast<OptsHandler_ptr>(KorvuEnv_remove_value(env, ENV_OPTS_HANDLER));
  if (opts != nullptr) OptsHandler_destroy(opts);
}

static bool program_exists(const std::string& file, const char* paths) {
  if (paths == nullptr) return false;
  std::string list(paths);
  size_t start = 0;
  while (start <= list.size()) {
    size_t end = list.find_first_of(":;", start);
    if (end == std::string::npos) end = list.size();
    std::string dir = list.substr(start, end - start);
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
    if (file == nullptr) continue;
    bool exists = access(file, F_OK) == 0 ||
                  program_exists(file, OptsHandler_get_string_option_value(opts, "open_path")) ||
                  program_exists(file, getenv("PATH"));
    FREE(file);
    if (!exists) continue;
    if (!kept.empty()) kept += ' ';
    kept += name;
  }
  return util_strsav(kept.c_str());
}

bool set_pp_list(OptsHandler_ptr opts, const char* text, KorvuEnv_ptr env) {
  if (text == nullptr || *text == '\0') return OptsHandler_set_option_value(opts, "pp_list", "");
  char* filtered = remove_non_existant_pps(env, text);
  bool result = OptsHandler_set_option_value(opts, "pp_list", filtered);
  FREE(filtered);
  return result;
}

char* get_pp_list(OptsHandler_ptr opts) {
  return OptsHandler_get_string_option_value(opts, "pp_list");
}

bool is_default_order_file(OptsHandler_ptr opts) {
  const char* file = get_output_order_file(opts);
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
  return enum_text(OPT_CHECK_INVAR_STRATEGY, code);
}
const char* opt_check_invar_fb_heuristic_to_string(int code) {
  return enum_text(OPT_CHECK_INVAR_FORWARD_BACKWARD_HEURISTIC, code);
}
const char* opt_check_invar_bddbmc_heuristic_to_string(int code) {
  return enum_text(OPT_CHECK_INVAR_BDDBMC_HEURISTIC, code);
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

bool set_quiet_mode(OptsHandler_ptr opts) {
  return OptsHandler_set_bool_option_value(opts, OPT_QUIET_MODE, true);
}
bool unset_quiet_mode(OptsHandler_ptr opts) {
  return OptsHandler_set_bool_option_value(opts, OPT_QUIET_MODE, false);
}
bool opt_get_quiet_mode(OptsHandler_ptr opts) {
  return OptsHandler_get_bool_option_value(opts, OPT_QUIET_MODE);
}
bool set_backward_comp(OptsHandler_ptr opts) {
  return OptsHandler_set_bool_option_value(opts, OPT_BACKWARD_COMPATIBILITY, true);
}
bool unset_backward_comp(OptsHandler_ptr opts) {
  return OptsHandler_set_bool_option_value(opts, OPT_BACKWARD_COMPATIBILITY, false);
}
bool opt_backward_comp(OptsHandler_ptr opts) {
  return OptsHandler_get_bool_option_value(opts, OPT_BACKWARD_COMPATIBILITY);
}
bool set_type_checking_warning_on(OptsHandler_ptr opts) {
  return OptsHandler_set_bool_option_value(opts, OPT_TYPE_CHECKING_WARNING_ON, true);
}
bool unset_type_checking_warning_on(OptsHandler_ptr opts) {
  return OptsHandler_set_bool_option_value(opts, OPT_TYPE_CHECKING_WARNING_ON, false);
}
bool opt_type_checking_warning_on(OptsHandler_ptr opts) {
  return OptsHandler_get_bool_option_value(opts, OPT_TYPE_CHECKING_WARNING_ON);
}
bool set_check_fsm(OptsHandler_ptr opts) {
  return OptsHandler_set_bool_option_value(opts, OPT_CHECK_FSM, true);
}
bool unset_check_fsm(OptsHandler_ptr opts) {
  return OptsHandler_set_bool_option_value(opts, OPT_CHECK_FSM, false);
}
bool opt_check_fsm(OptsHandler_ptr opts) {
  return OptsHandler_get_bool_option_value(opts, OPT_CHECK_FSM);
}
bool set_ignore_spec(OptsHandler_ptr opts) {
  return OptsHandler_set_bool_option_value(opts, OPT_IGNORE_SPEC, true);
}
bool unset_ignore_spec(OptsHandler_ptr opts) {
  return OptsHandler_set_bool_option_value(opts, OPT_IGNORE_SPEC, false);
}
bool opt_ignore_spec(OptsHandler_ptr opts) {
  return OptsHandler_get_bool_option_value(opts, OPT_IGNORE_SPEC);
}
bool set_ignore_compute(OptsHandler_ptr opts) {
  return OptsHandler_set_bool_option_value(opts, OPT_IGNORE_COMPUTE, true);
}
bool unset_ignore_compute(OptsHandler_ptr opts) {
  return OptsHandler_set_bool_option_value(opts, OPT_IGNORE_COMPUTE, false);
}
bool opt_ignore_compute(OptsHandler_ptr opts) {
  return OptsHandler_get_bool_option_value(opts, OPT_IGNORE_COMPUTE);
}
bool set_ignore_ltlspec(OptsHandler_ptr opts) {
  return OptsHandler_set_bool_option_value(opts, OPT_IGNORE_LTLSPEC, true);
}
bool unset_ignore_ltlspec(OptsHandler_ptr opts) {
  return OptsHandler_set_bool_option_value(opts, OPT_IGNORE_LTLSPEC, false);
}
bool opt_ignore_ltlspec(OptsHandler_ptr opts) {
  return OptsHandler_get_bool_option_value(opts, OPT_IGNORE_LTLSPEC);
}
bool set_ignore_pslspec(OptsHandler_ptr opts) {
  return OptsHandler_set_bool_option_value(opts, OPT_IGNORE_PSLSPEC, true);
}
bool unset_ignore_pslspec(OptsHandler_ptr opts) {
  return OptsHandler_set_bool_option_value(opts, OPT_IGNORE_PSLSPEC, false);
}
bool opt_ignore_pslspec(OptsHandler_ptr opts) {
  return OptsHandler_get_bool_option_value(opts, OPT_IGNORE_PSLSPEC);
}
bool set_ignore_invar(OptsHandler_ptr opts) {
  return OptsHandler_set_bool_option_value(opts, OPT_IGNORE_INVAR, true);
}
bool unset_ignore_invar(OptsHandler_ptr opts) {
  return OptsHandler_set_bool_option_value(opts, OPT_IGNORE_INVAR, false);
}
bool opt_ignore_invar(OptsHandler_ptr opts) {
  return OptsHandler_get_bool_option_value(opts, OPT_IGNORE_INVAR);
}
bool set_forward_search(OptsHandler_ptr opts) {
  return OptsHandler_set_bool_option_value(opts, OPT_FORWARD_SEARCH, true);
}
bool unset_forward_search(OptsHandler_ptr opts) {
  return OptsHandler_set_bool_option_value(opts, OPT_FORWARD_SEARCH, false);
}
bool opt_forward_search(OptsHandler_ptr opts) {
  return OptsHandler_get_bool_option_value(opts, OPT_FORWARD_SEARCH);
}
bool set_ltl_tableau_forward_search(OptsHandler_ptr opts) {
  return OptsHandler_set_bool_option_value(opts, OPT_LTL_TABLEAU_FORWARD_SEARCH, true);
}
bool unset_ltl_tableau_forward_search(OptsHandler_ptr opts) {
  return OptsHandler_set_bool_option_value(opts, OPT_LTL_TABLEAU_FORWARD_SEARCH, false);
}
bool opt_ltl_tableau_forward_search(OptsHandler_ptr opts) {
  return OptsHandler_get_bool_option_value(opts, OPT_LTL_TABLEAU_FORWARD_SEARCH);
}
bool set_use_reachable_states(OptsHandler_ptr opts) {
  return OptsHandler_set_bool_option_value(opts, OPT_USE_REACHABLE_STATES, true);
}
bool unset_use_reachable_states(OptsHandler_ptr opts) {
  return OptsHandler_set_bool_option_value(opts, OPT_USE_REACHABLE_STATES, false);
}
bool opt_use_reachable_states(OptsHandler_ptr opts) {
  return OptsHandler_get_bool_option_value(opts, OPT_USE_REACHABLE_STATES);
}
bool set_print_reachable(OptsHandler_ptr opts) {
  return OptsHandler_set_bool_option_value(opts, OPT_PRINT_REACHABLE, true);
}
bool unset_print_reachable(OptsHandler_ptr opts) {
  return OptsHandler_set_bool_option_value(opts, OPT_PRINT_REACHABLE, false);
}
bool opt_print_reachable(OptsHandler_ptr opts) {
  return OptsHandler_get_bool_option_value(opts, OPT_PRINT_REACHABLE);
}
bool set_reorder(OptsHandler_ptr opts) {
  return OptsHandler_set_bool_option_value(opts, OPT_ENABLE_REORDER, true);
}
bool unset_reorder(OptsHandler_ptr opts) {
  return OptsHandler_set_bool_option_value(opts, OPT_ENABLE_REORDER, false);
}
bool opt_reorder(OptsHandler_ptr opts) {
  return OptsHandler_get_bool_option_value(opts, OPT_ENABLE_REORDER);
}
bool set_dynamic_reorder(OptsHandler_ptr opts) {
  return OptsHandler_set_bool_option_value(opts, OPT_DYNAMIC_REORDER, true);
}
bool unset_dynamic_reorder(OptsHandler_ptr opts) {
  return OptsHandler_set_bool_option_value(opts, OPT_DYNAMIC_REORDER, false);
}
bool opt_dynamic_reorder(OptsHandler_ptr opts) {
  return OptsHandler_get_bool_option_value(opts, OPT_DYNAMIC_REORDER);
}
bool set_enable_sexp2bdd_caching(OptsHandler_ptr opts) {
  return OptsHandler_set_bool_option_value(opts, OPT_ENABLE_SEXP2BDD_CACHING, true);
}
bool unset_enable_sexp2bdd_caching(OptsHandler_ptr opts) {
  return OptsHandler_set_bool_option_value(opts, OPT_ENABLE_SEXP2BDD_CACHING, false);
}
bool opt_enable_sexp2bdd_caching(OptsHandler_ptr opts) {
  return OptsHandler_get_bool_option_value(opts, OPT_ENABLE_SEXP2BDD_CACHING);
}
bool set_batch(OptsHandler_ptr opts) {
  return OptsHandler_set_bool_option_value(opts, OPT_BATCH, true);
}
bool unset_batch(OptsHandler_ptr opts) {
  return OptsHandler_set_bool_option_value(opts, OPT_BATCH, false);
}
bool opt_batch(OptsHandler_ptr opts) {
  return OptsHandler_get_bool_option_value(opts, OPT_BATCH);
}
bool set_iwls95_preorder(OptsHandler_ptr opts) {
  return OptsHandler_set_bool_option_value(opts, OPT_IWLS95PREORDER, true);
}
bool unset_iwls95_preorder(OptsHandler_ptr opts) {
  return OptsHandler_set_bool_option_value(opts, OPT_IWLS95PREORDER, false);
}
bool opt_iwls95_preorder(OptsHandler_ptr opts) {
  return OptsHandler_get_bool_option_value(opts, OPT_IWLS95PREORDER);
}
bool set_affinity(OptsHandler_ptr opts) {
  return OptsHandler_set_bool_option_value(opts, OPT_AFFINITY, true);
}
bool unset_affinity(OptsHandler_ptr opts) {
  return OptsHandler_set_bool_option_value(opts, OPT_AFFINITY, false);
}
bool opt_affinity(OptsHandler_ptr opts) {
  return OptsHandler_get_bool_option_value(opts, OPT_AFFINITY);
}
bool set_append_clusters(OptsHandler_ptr opts) {
  return OptsHandler_set_bool_option_value(opts, OPT_APPEND_CLUSTERS, true);
}
bool unset_append_clusters(OptsHandler_ptr opts) {
  return OptsHandler_set_bool_option_value(opts, OPT_APPEND_CLUSTERS, false);
}
bool opt_append_clusters(OptsHandler_ptr opts) {
  return OptsHandler_get_bool_option_value(opts, OPT_APPEND_CLUSTERS);
}
bool set_ignore_init_file(OptsHandler_ptr opts) {
  return OptsHandler_set_bool_option_value(opts, OPT_IGNORE_INIT_FILE, true);
}
bool unset_ignore_init_file(OptsHandler_ptr opts) {
  return OptsHandler_set_bool_option_value(opts, OPT_IGNORE_INIT_FILE, false);
}
bool opt_ignore_init_file(OptsHandler_ptr opts) {
  return OptsHandler_get_bool_option_value(opts, OPT_IGNORE_INIT_FILE);
}
bool set_ag_only(OptsHandler_ptr opts) {
  return OptsHandler_set_bool_option_value(opts, OPT_AG_ONLY_SEARCH, true);
}
bool unset_ag_only(OptsHandler_ptr opts) {
  return OptsHandler_set_bool_option_value(opts, OPT_AG_ONLY_SEARCH, false);
}
bool opt_ag_only(OptsHandler_ptr opts) {
  return OptsHandler_get_bool_option_value(opts, OPT_AG_ONLY_SEARCH);
}
bool set_cone_of_influence(OptsHandler_ptr opts) {
  return OptsHandler_set_bool_option_value(opts, OPT_CONE_OF_INFLUENCE, true);
}
bool unset_cone_of_influence(OptsHandler_ptr opts) {
  return OptsHandler_set_bool_option_value(opts, OPT_CONE_OF_INFLUENCE, false);
}
bool opt_cone_of_influence(OptsHandler_ptr opts) {
  return OptsHandler_get_bool_option_value(opts, OPT_CONE_OF_INFLUENCE);
}
bool set_list_properties(OptsHandler_ptr opts) {
  return OptsHandler_set_bool_option_value(opts, OPT_LIST_PROPERTIES, true);
}
bool unset_list_properties(OptsHandler_ptr opts) {
  return OptsHandler_set_bool_option_value(opts, OPT_LIST_PROPERTIES, false);
}
bool opt_list_properties(OptsHandler_ptr opts) {
  return OptsHandler_get_bool_option_value(opts, OPT_LIST_PROPERTIES);
}
bool set_use_fair_states(OptsHandler_ptr opts) {
  return OptsHandler_set_bool_option_value(opts, OPT_USE_FAIR_STATES, true);
}
bool unset_use_fair_states(OptsHandler_ptr opts) {
  return OptsHandler_set_bool_option_value(opts, OPT_USE_FAIR_STATES, false);
}
bool opt_use_fair_states(OptsHandler_ptr opts) {
  return OptsHandler_get_bool_option_value(opts, OPT_USE_FAIR_STATES);
}
bool set_counter_examples(OptsHandler_ptr opts) {
  return OptsHandler_set_bool_option_value(opts, OPT_COUNTER_EXAMPLES, true);
}
bool unset_counter_examples(OptsHandler_ptr opts) {
  return OptsHandler_set_bool_option_value(opts, OPT_COUNTER_EXAMPLES, false);
}
bool opt_counter_examples(OptsHandler_ptr opts) {
  return OptsHandler_get_bool_option_value(opts, OPT_COUNTER_EXAMPLES);
}
bool set_bdd_encoding_word_bits(OptsHandler_ptr opts) {
  return OptsHandler_set_bool_option_value(opts, OPT_BDD_ENCODE_WORD_BITS, true);
}
bool unset_bdd_encoding_word_bits(OptsHandler_ptr opts) {
  return OptsHandler_set_bool_option_value(opts, OPT_BDD_ENCODE_WORD_BITS, false);
}
bool opt_bdd_encoding_word_bits(OptsHandler_ptr opts) {
  return OptsHandler_get_bool_option_value(opts, OPT_BDD_ENCODE_WORD_BITS);
}
bool set_on_failure_script_quits(OptsHandler_ptr opts) {
  return OptsHandler_set_bool_option_value(opts, OPT_ON_FAILURE_SCRIPT_QUITS, true);
}
bool unset_on_failure_script_quits(OptsHandler_ptr opts) {
  return OptsHandler_set_bool_option_value(opts, OPT_ON_FAILURE_SCRIPT_QUITS, false);
}
bool opt_on_failure_script_quits(OptsHandler_ptr opts) {
  return OptsHandler_get_bool_option_value(opts, OPT_ON_FAILURE_SCRIPT_QUITS);
}
bool set_write_order_dumps_bits(OptsHandler_ptr opts) {
  return OptsHandler_set_bool_option_value(opts, OPT_WRITE_ORDER_DUMPS_BITS, true);
}
bool unset_write_order_dumps_bits(OptsHandler_ptr opts) {
  return OptsHandler_set_bool_option_value(opts, OPT_WRITE_ORDER_DUMPS_BITS, false);
}
bool opt_write_order_dumps_bits(OptsHandler_ptr opts) {
  return OptsHandler_get_bool_option_value(opts, OPT_WRITE_ORDER_DUMPS_BITS);
}
bool unset_use_ansi_c_div_op(OptsHandler_ptr opts) {
  return OptsHandler_set_bool_option_value(opts, OPT_USE_ANSI_C_DIV_OP, false);
}
bool opt_use_ansi_c_div_op(OptsHandler_ptr opts) {
  return OptsHandler_get_bool_option_value(opts, OPT_USE_ANSI_C_DIV_OP);
}
bool set_symb_inlining(OptsHandler_ptr opts) {
  return OptsHandler_set_bool_option_value(opts, OPT_SEXP_INLINING, true);
}
bool unset_symb_inlining(OptsHandler_ptr opts) {
  return OptsHandler_set_bool_option_value(opts, OPT_SEXP_INLINING, false);
}
bool opt_symb_inlining(OptsHandler_ptr opts) {
  return OptsHandler_get_bool_option_value(opts, OPT_SEXP_INLINING);
}
bool set_rbc_inlining(OptsHandler_ptr opts) {
  return OptsHandler_set_bool_option_value(opts, OPT_RBC_INLINING, true);
}
bool unset_rbc_inlining(OptsHandler_ptr opts) {
  return OptsHandler_set_bool_option_value(opts, OPT_RBC_INLINING, false);
}
bool opt_rbc_inlining(OptsHandler_ptr opts) {
  return OptsHandler_get_bool_option_value(opts, OPT_RBC_INLINING);
}
bool set_rbc_inlining_lazy(OptsHandler_ptr opts) {
  return OptsHandler_set_bool_option_value(opts, OPT_RBC_INLINING_LAZY, true);
}
bool unset_rbc_inlining_lazy(OptsHandler_ptr opts) {
  return OptsHandler_set_bool_option_value(opts, OPT_RBC_INLINING_LAZY, false);
}
bool opt_rbc_inlining_lazy(OptsHandler_ptr opts) {
  return OptsHandler_get_bool_option_value(opts, OPT_RBC_INLINING_LAZY);
}
bool set_show_defines_in_traces(OptsHandler_ptr opts) {
  return OptsHandler_set_bool_option_value(opts, OPT_TRACES_SHOW_DEFINES, true);
}
bool unset_show_defines_in_traces(OptsHandler_ptr opts) {
  return OptsHandler_set_bool_option_value(opts, OPT_TRACES_SHOW_DEFINES, false);
}
bool opt_show_defines_in_traces(OptsHandler_ptr opts) {
  return OptsHandler_get_bool_option_value(opts, OPT_TRACES_SHOW_DEFINES);
}
bool set_show_defines_with_next(OptsHandler_ptr opts) {
  return OptsHandler_set_bool_option_value(opts, OPT_TRACES_SHOW_DEFINES_WITH_NEXT, true);
}
bool unset_show_defines_with_next(OptsHandler_ptr opts) {
  return OptsHandler_set_bool_option_value(opts, OPT_TRACES_SHOW_DEFINES_WITH_NEXT, false);
}
bool opt_show_defines_with_next(OptsHandler_ptr opts) {
  return OptsHandler_get_bool_option_value(opts, OPT_TRACES_SHOW_DEFINES_WITH_NEXT);
}
bool opt_enable_daggifier(OptsHandler_ptr opts) {
  return OptsHandler_set_bool_option_value(opts, OPT_DAGGIFIER_ENABLED, true);
}
bool opt_disable_daggifier(OptsHandler_ptr opts) {
  return OptsHandler_set_bool_option_value(opts, OPT_DAGGIFIER_ENABLED, false);
}
bool opt_is_daggifier_enabled(OptsHandler_ptr opts) {
  return OptsHandler_get_bool_option_value(opts, OPT_DAGGIFIER_ENABLED);
}
bool set_daggifier_statistics(OptsHandler_ptr opts) {
  return OptsHandler_set_bool_option_value(opts, OPT_DAGGIFIER_STATISTICS, true);
}
bool unset_daggifier_statistics(OptsHandler_ptr opts) {
  return OptsHandler_set_bool_option_value(opts, OPT_DAGGIFIER_STATISTICS, false);
}
bool opt_get_daggifier_statistics(OptsHandler_ptr opts) {
  return OptsHandler_get_bool_option_value(opts, OPT_DAGGIFIER_STATISTICS);
}
bool set_use_coi_size_sorting(OptsHandler_ptr opts) {
  return OptsHandler_set_bool_option_value(opts, OPT_USE_COI_SIZE_SORTING, true);
}
bool unset_use_coi_size_sorting(OptsHandler_ptr opts) {
  return OptsHandler_set_bool_option_value(opts, OPT_USE_COI_SIZE_SORTING, false);
}
bool opt_use_coi_size_sorting(OptsHandler_ptr opts) {
  return OptsHandler_get_bool_option_value(opts, OPT_USE_COI_SIZE_SORTING);
}
bool opt_disable_syntactic_checks(OptsHandler_ptr opts) {
  return OptsHandler_set_bool_option_value(opts, OPT_DISABLE_SYNTACTIC_CHECKS, true);
}
bool opt_enable_syntactic_checks(OptsHandler_ptr opts) {
  return OptsHandler_set_bool_option_value(opts, OPT_DISABLE_SYNTACTIC_CHECKS, false);
}
bool opt_syntactic_checks_disabled(OptsHandler_ptr opts) {
  return OptsHandler_get_bool_option_value(opts, OPT_DISABLE_SYNTACTIC_CHECKS);
}
bool set_keep_single_value_vars(OptsHandler_ptr opts) {
  return OptsHandler_set_bool_option_value(opts, OPT_KEEP_SINGLE_VALUE_VARS, true);
}
bool unset_keep_single_value_vars(OptsHandler_ptr opts) {
  return OptsHandler_set_bool_option_value(opts, OPT_KEEP_SINGLE_VALUE_VARS, false);
}
bool opt_keep_single_value_vars(OptsHandler_ptr opts) {
  return OptsHandler_get_bool_option_value(opts, OPT_KEEP_SINGLE_VALUE_VARS);
}
bool set_ltl2smv_single_justice(OptsHandler_ptr opts) {
  return OptsHandler_set_bool_option_value(opts, OPT_LTL2SMV_SINGLE_JUSTICE, true);
}
bool unset_ltl2smv_single_justice(OptsHandler_ptr opts) {
  return OptsHandler_reset_option_value(opts, OPT_LTL2SMV_SINGLE_JUSTICE);
}
bool opt_ltl2smv_single_justice(OptsHandler_ptr opts) {
  return OptsHandler_get_bool_option_value(opts, OPT_LTL2SMV_SINGLE_JUSTICE);
}
bool set_boolconv_uses_prednorm(OptsHandler_ptr opts) {
  return OptsHandler_set_bool_option_value(
      opts, OPT_BOOLEAN_CONVERSION_USES_PREDICATE_NORMALIZATION, true);
}
bool unset_boolconv_uses_prednorm(OptsHandler_ptr opts) {
  return OptsHandler_reset_option_value(opts, OPT_BOOLEAN_CONVERSION_USES_PREDICATE_NORMALIZATION);
}
bool opt_boolconv_uses_prednorm(OptsHandler_ptr opts) {
  return OptsHandler_get_bool_option_value(opts,
                                           OPT_BOOLEAN_CONVERSION_USES_PREDICATE_NORMALIZATION);
}
bool set_expand_wordarrays(OptsHandler_ptr opts) {
  return OptsHandler_set_bool_option_value(opts, OPT_EXPAND_WORDARRAYS, true);
}
bool unset_expand_wordarrays(OptsHandler_ptr opts) {
  return OptsHandler_reset_option_value(opts, OPT_EXPAND_WORDARRAYS);
}
bool opt_expand_wordarrays(OptsHandler_ptr opts) {
  return OptsHandler_get_bool_option_value(opts, OPT_EXPAND_WORDARRAYS);
}
bool set_pgm_name(OptsHandler_ptr opts, const char* value) {
  return OptsHandler_set_option_value(opts, OPT_PROGRAM_NAME, value);
}
bool reset_pgm_name(OptsHandler_ptr opts) {
  return OptsHandler_reset_option_value(opts, OPT_PROGRAM_NAME);
}
char* get_pgm_name(OptsHandler_ptr opts) {
  return OptsHandler_get_string_option_value(opts, OPT_PROGRAM_NAME);
}
bool set_pgm_path(OptsHandler_ptr opts, const char* value) {
  return OptsHandler_set_option_value(opts, OPT_PROGRAM_PATH, value);
}
bool reset_pgm_path(OptsHandler_ptr opts) {
  return OptsHandler_reset_option_value(opts, OPT_PROGRAM_PATH);
}
char* get_pgm_path(OptsHandler_ptr opts) {
  return OptsHandler_get_string_option_value(opts, OPT_PROGRAM_PATH);
}
bool set_input_file(OptsHandler_ptr opts, const char* value) {
  return OptsHandler_set_option_value(opts, OPT_INPUT_FILE, value);
}
bool reset_input_file(OptsHandler_ptr opts) {
  return OptsHandler_reset_option_value(opts, OPT_INPUT_FILE);
}
char* get_input_file(OptsHandler_ptr opts) {
  return OptsHandler_get_string_option_value(opts, OPT_INPUT_FILE);
}
bool set_pp_cpp_path(OptsHandler_ptr opts, const char* value) {
  return OptsHandler_set_option_value(opts, OPT_PP_CPP_PATH, value);
}
bool reset_pp_cpp_path(OptsHandler_ptr opts) {
  return OptsHandler_reset_option_value(opts, OPT_PP_CPP_PATH);
}
char* get_pp_cpp_path(OptsHandler_ptr opts) {
  return OptsHandler_get_string_option_value(opts, OPT_PP_CPP_PATH);
}
bool set_pp_m4_path(OptsHandler_ptr opts, const char* value) {
  return OptsHandler_set_option_value(opts, OPT_PP_M4_PATH, value);
}
bool reset_pp_m4_path(OptsHandler_ptr opts) {
  return OptsHandler_reset_option_value(opts, OPT_PP_M4_PATH);
}
char* get_pp_m4_path(OptsHandler_ptr opts) {
  return OptsHandler_get_string_option_value(opts, OPT_PP_M4_PATH);
}
bool set_script_file(OptsHandler_ptr opts, const char* value) {
  return OptsHandler_set_option_value(opts, OPT_SCRIPT_FILE, value);
}
bool reset_script_file(OptsHandler_ptr opts) {
  return OptsHandler_reset_option_value(opts, OPT_SCRIPT_FILE);
}
char* get_script_file(OptsHandler_ptr opts) {
  return OptsHandler_get_string_option_value(opts, OPT_SCRIPT_FILE);
}
bool set_input_order_file(OptsHandler_ptr opts, const char* value) {
  return OptsHandler_set_option_value(opts, OPT_INPUT_ORDER_FILE, value);
}
bool reset_input_order_file(OptsHandler_ptr opts) {
  return OptsHandler_reset_option_value(opts, OPT_INPUT_ORDER_FILE);
}
char* get_input_order_file(OptsHandler_ptr opts) {
  return OptsHandler_get_string_option_value(opts, OPT_INPUT_ORDER_FILE);
}
bool set_output_order_file(OptsHandler_ptr opts, const char* value) {
  return OptsHandler_set_option_value(opts, OPT_OUTPUT_ORDER_FILE, value);
}
bool reset_output_order_file(OptsHandler_ptr opts) {
  return OptsHandler_reset_option_value(opts, OPT_OUTPUT_ORDER_FILE);
}
char* get_output_order_file(OptsHandler_ptr opts) {
  return OptsHandler_get_string_option_value(opts, OPT_OUTPUT_ORDER_FILE);
}
bool set_trans_order_file(OptsHandler_ptr opts, const char* value) {
  return OptsHandler_set_option_value(opts, OPT_TRANS_ORDER_FILE, value);
}
bool reset_trans_order_file(OptsHandler_ptr opts) {
  return OptsHandler_reset_option_value(opts, OPT_TRANS_ORDER_FILE);
}
char* get_trans_order_file(OptsHandler_ptr opts) {
  return OptsHandler_get_string_option_value(opts, OPT_TRANS_ORDER_FILE);
}
bool set_output_flatten_model_file(OptsHandler_ptr opts, const char* value) {
  return OptsHandler_set_option_value(opts, OPT_OUTPUT_FLATTEN_MODEL_FILE, value);
}
bool reset_output_flatten_model_file(OptsHandler_ptr opts) {
  return OptsHandler_reset_option_value(opts, OPT_OUTPUT_FLATTEN_MODEL_FILE);
}
char* get_output_flatten_model_file(OptsHandler_ptr opts) {
  return OptsHandler_get_string_option_value(opts, OPT_OUTPUT_FLATTEN_MODEL_FILE);
}
bool set_output_boolean_model_file(OptsHandler_ptr opts, const char* value) {
  return OptsHandler_set_option_value(opts, OPT_OUTPUT_BOOLEAN_MODEL_FILE, value);
}
bool reset_output_boolean_model_file(OptsHandler_ptr opts) {
  return OptsHandler_reset_option_value(opts, OPT_OUTPUT_BOOLEAN_MODEL_FILE);
}
char* get_output_boolean_model_file(OptsHandler_ptr opts) {
  return OptsHandler_get_string_option_value(opts, OPT_OUTPUT_BOOLEAN_MODEL_FILE);
}
bool set_traces_hiding_prefix(OptsHandler_ptr opts, const char* value) {
  return OptsHandler_set_option_value(opts, OPT_TRACES_HIDING_PREFIX, value);
}
char* opt_traces_hiding_prefix(OptsHandler_ptr opts) {
  return OptsHandler_get_string_option_value(opts, OPT_TRACES_HIDING_PREFIX);
}
bool set_traces_regexp(OptsHandler_ptr opts, const char* value) {
  return OptsHandler_set_option_value(opts, OPT_TRACES_REGEXP, value);
}
char* opt_traces_regexp(OptsHandler_ptr opts) {
  return OptsHandler_get_string_option_value(opts, OPT_TRACES_REGEXP);
}
bool set_sat_solver(OptsHandler_ptr opts, const char* value) {
  return OptsHandler_set_option_value(opts, OPT_SAT_SOLVER, value);
}
char* get_sat_solver(OptsHandler_ptr opts) {
  return OptsHandler_get_string_option_value(opts, OPT_SAT_SOLVER);
}
bool set_output_word_format(OptsHandler_ptr opts, int value) {
  return OptsHandler_set_int_option_value(opts, OPT_OUTPUT_WORD_FORMAT, value);
}
int get_output_word_format(OptsHandler_ptr opts) {
  return OptsHandler_get_int_option_value(opts, OPT_OUTPUT_WORD_FORMAT);
}
bool set_verbose_level(OptsHandler_ptr opts, int value) {
  return OptsHandler_set_int_option_value(opts, OPT_VERBOSE_LEVEL, value);
}
int get_verbose_level(OptsHandler_ptr opts) {
  return OptsHandler_get_int_option_value(opts, OPT_VERBOSE_LEVEL);
}
bool set_default_trace_plugin(OptsHandler_ptr opts, int value) {
  return OptsHandler_set_int_option_value(opts, OPT_DEFAULT_TRACE_PLUGIN, value);
}
int get_default_trace_plugin(OptsHandler_ptr opts) {
  return OptsHandler_get_int_option_value(opts, OPT_DEFAULT_TRACE_PLUGIN);
}
bool set_shown_states_level(OptsHandler_ptr opts, int value) {
  return OptsHandler_set_int_option_value(opts, OPT_SHOWN_STATES, value);
}
int opt_shown_states_level(OptsHandler_ptr opts) {
  return OptsHandler_get_int_option_value(opts, OPT_SHOWN_STATES);
}
bool set_conj_part_threshold(OptsHandler_ptr opts, int value) {
  return OptsHandler_set_int_option_value(opts, OPT_CONJ_PART_THRESHOLD, value);
}
bool reset_conj_part_threshold(OptsHandler_ptr opts) {
  return OptsHandler_reset_option_value(opts, OPT_CONJ_PART_THRESHOLD);
}
int get_conj_part_threshold(OptsHandler_ptr opts) {
  return OptsHandler_get_int_option_value(opts, OPT_CONJ_PART_THRESHOLD);
}
bool set_image_cluster_size(OptsHandler_ptr opts, int value) {
  return OptsHandler_set_int_option_value(opts, OPT_IMAGE_CLUSTER_SIZE, value);
}
bool reset_image_cluster_size(OptsHandler_ptr opts) {
  return OptsHandler_reset_option_value(opts, OPT_IMAGE_CLUSTER_SIZE);
}
int get_image_cluster_size(OptsHandler_ptr opts) {
  return OptsHandler_get_int_option_value(opts, OPT_IMAGE_CLUSTER_SIZE);
}
bool set_prop_no(OptsHandler_ptr opts, int value) {
  return OptsHandler_set_int_option_value(opts, OPT_PROP_NO, value);
}
int get_prop_no(OptsHandler_ptr opts) {
  return OptsHandler_get_int_option_value(opts, OPT_PROP_NO);
}
bool set_check_invar_bddbmc_heuristic_threshold(OptsHandler_ptr opts, int value) {
  return OptsHandler_set_int_option_value(opts, OPT_CHECK_INVAR_BDDBMC_THRESHOLD, value);
}
int opt_check_invar_bddbmc_heuristic_threshold(OptsHandler_ptr opts) {
  return OptsHandler_get_int_option_value(opts, OPT_CHECK_INVAR_BDDBMC_THRESHOLD);
}
bool opt_set_daggifier_counter_threshold(OptsHandler_ptr opts, int value) {
  return OptsHandler_set_int_option_value(opts, OPT_DAGGIFIER_COUNTER_THRESHOLD, value);
}
int opt_get_daggifier_counter_threshold(OptsHandler_ptr opts) {
  return OptsHandler_get_int_option_value(opts, OPT_DAGGIFIER_COUNTER_THRESHOLD);
}
bool opt_set_daggifier_depth_threshold(OptsHandler_ptr opts, int value) {
  return OptsHandler_set_int_option_value(opts, OPT_DAGGIFIER_DEPTH_THRESHOLD, value);
}
int opt_get_daggifier_depth_threshold(OptsHandler_ptr opts) {
  return OptsHandler_get_int_option_value(opts, OPT_DAGGIFIER_DEPTH_THRESHOLD);
}
bool set_default_simulation_steps(OptsHandler_ptr opts, int value) {
  return OptsHandler_set_int_option_value(opts, OPT_DEFAULT_SIMULATION_STEPS, value);
}
bool reset_default_simulation_steps(OptsHandler_ptr opts) {
  return OptsHandler_reset_option_value(opts, OPT_DEFAULT_SIMULATION_STEPS);
}
int get_default_simulation_steps(OptsHandler_ptr opts) {
  return OptsHandler_get_int_option_value(opts, OPT_DEFAULT_SIMULATION_STEPS);
}
bool set_reorder_method(OptsHandler_ptr opts, int code) {
  return set_enum_by_code(opts, OPT_REORDER_METHOD, code);
}
int get_reorder_method(OptsHandler_ptr opts) {
  return OptsHandler_get_enum_option_value(opts, OPT_REORDER_METHOD);
}
bool set_partition_method(OptsHandler_ptr opts, int code) {
  return set_enum_by_code(opts, OPT_PARTITION_METHOD, code);
}
int get_partition_method(OptsHandler_ptr opts) {
  return OptsHandler_get_enum_option_value(opts, OPT_PARTITION_METHOD);
}
bool reset_partitioning_method(OptsHandler_ptr opts) {
  return OptsHandler_reset_option_value(opts, OPT_PARTITION_METHOD);
}
int get_prop_print_method(OptsHandler_ptr opts) {
  return OptsHandler_get_enum_option_value(opts, OPT_PROP_PRINT_METHOD);
}
bool reset_prop_print_method(OptsHandler_ptr opts) {
  return OptsHandler_reset_option_value(opts, OPT_PROP_PRINT_METHOD);
}
bool set_vars_order_type(OptsHandler_ptr opts, int code) {
  return set_enum_by_code(opts, OPT_VARS_ORDER_TYPE, code);
}
int get_vars_order_type(OptsHandler_ptr opts) {
  return OptsHandler_get_enum_option_value(opts, OPT_VARS_ORDER_TYPE);
}
bool set_bdd_static_order_heuristics(OptsHandler_ptr opts, int code) {
  return set_enum_by_code(opts, OPT_BDD_STATIC_ORDER_HEURISTICS, code);
}
int get_bdd_static_order_heuristics(OptsHandler_ptr opts) {
  return OptsHandler_get_enum_option_value(opts, OPT_BDD_STATIC_ORDER_HEURISTICS);
}
bool set_rbc2cnf_algorithm(OptsHandler_ptr opts, int code) {
  return set_enum_by_code(opts, OPT_RBC_RBC2CNF_ALGORITHM, code);
}
int get_rbc2cnf_algorithm(OptsHandler_ptr opts) {
  return OptsHandler_get_enum_option_value(opts, OPT_RBC_RBC2CNF_ALGORITHM);
}
bool unset_rbc2cnf_algorithm(OptsHandler_ptr opts) {
  return OptsHandler_reset_option_value(opts, OPT_RBC_RBC2CNF_ALGORITHM);
}
bool set_check_invar_strategy(OptsHandler_ptr opts, int code) {
  return set_enum_by_code(opts, OPT_CHECK_INVAR_STRATEGY, code);
}
int opt_check_invar_strategy(OptsHandler_ptr opts) {
  return OptsHandler_get_enum_option_value(opts, OPT_CHECK_INVAR_STRATEGY);
}
bool set_check_invar_fb_heuristic(OptsHandler_ptr opts, int code) {
  return set_enum_by_code(opts, OPT_CHECK_INVAR_FORWARD_BACKWARD_HEURISTIC, code);
}
int opt_check_invar_fb_heuristic(OptsHandler_ptr opts) {
  return OptsHandler_get_enum_option_value(opts, OPT_CHECK_INVAR_FORWARD_BACKWARD_HEURISTIC);
}
bool set_check_invar_bddbmc_heuristic(OptsHandler_ptr opts, int code) {
  return set_enum_by_code(opts, OPT_CHECK_INVAR_BDDBMC_HEURISTIC, code);
}
int opt_check_invar_bddbmc_heuristic(OptsHandler_ptr opts) {
  return OptsHandler_get_enum_option_value(opts, OPT_CHECK_INVAR_BDDBMC_HEURISTIC);
}
bool set_oreg_justice_emptiness_bdd_algorithm(OptsHandler_ptr opts, int code) {
  return set_enum_by_code(opts, OPT_OREG_JUSTICE_EMPTINESS_BDD_ALGORITHM, code);
}
int get_oreg_justice_emptiness_bdd_algorithm(OptsHandler_ptr opts) {
  return OptsHandler_get_enum_option_value(opts, OPT_OREG_JUSTICE_EMPTINESS_BDD_ALGORITHM);
}
bool reset_oreg_justice_emptiness_bdd_algorithm(OptsHandler_ptr opts) {
  return OptsHandler_reset_option_value(opts, OPT_OREG_JUSTICE_EMPTINESS_BDD_ALGORITHM);
}
