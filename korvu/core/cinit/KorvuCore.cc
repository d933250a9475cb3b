/*
 * Starts, resets and stops the core in an environment, and runs a program on top of it, either as
 * a batch check or as an interactive session. A process-wide record holds the program's names and
 * banner texts plus two replaceable functions, while packages and the start-up table of extra init
 * and quit functions belong to an environment. KorvuCore_init brings up the packages, then the
 * commands, then the extra functions, and KorvuCore_quit undoes this with the extra functions
 * first. KorvuCore_main runs the main flow on a large-stack thread: it parses the command line,
 * then calls the batch function or loops on the built-in source command. The default batch
 * function reads and flattens the model, writes the requested dumps and hands over to the BMC or
 * the BDD steps, whose BatchEnd result becomes the exit status.
 */
#include "korvu/core/cinit/KorvuCore.h"

#include <pthread.h>
#include <unistd.h>

#include <cctype>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/bmc/bmc.h"
#include "korvu/core/bmc/bmcBmc.h"
#include "korvu/core/bmc/bmcCheck.h"
#include "korvu/core/bmc/bmcUtils.h"
#include "korvu/core/cinit/cinitInt.h"
#include "korvu/core/compile/compileFlatten.h"
#include "korvu/core/compile/compileInspect.h"
#include "korvu/core/compile/compilePkg.h"
#include "korvu/core/compile/compileUtil.h"
#include "korvu/core/compile/compileWrite.h"
#include "korvu/core/compile/compile_env.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/dd/dd.h"
#include "korvu/core/dd/dd_env.h"
#include "korvu/core/enc/bdd/BddEnc.h"
#include "korvu/core/enc/enc.h"
#include "korvu/core/enc/enc_env.h"
#include "korvu/core/fsm/bdd/BddFsm.h"
#include "korvu/core/fsm/fsm.h"
#include "korvu/core/fsm/fsm_env.h"
#include "korvu/core/hrc/hrc.h"
#include "korvu/core/node/node.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/parser/parser.h"
#include "korvu/core/prob/probPkg.h"
#include "korvu/core/prob/prob_env.h"
#include "korvu/core/prob/prop/PropDbAccessor.h"
#include "korvu/core/sat/sat.h"
#include "korvu/core/trace/TraceMgr.h"
#include "korvu/core/set/Set.h"
#include "korvu/core/simulate/simulate.h"
#include "korvu/core/trace/trace_env.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/ErrorMgr_private.h"
#include "korvu/core/utils/Logger.h"
#include "korvu/core/utils/StreamMgr.h"
#include "korvu/core/utils/UStringMgr.h"
#include "korvu/core/utils/WordNumberMgr.h"
#include "korvu/core/utils/invalid_code.h"
#include "korvu/core/utils/NodeList.h"
#include "korvu/core/utils/util.h"
#include "korvu/core/utils/utils.h"
#include "korvu/core/wff/wff.h"
#include "korvu/shell/cmd/cmd.h"

// The core's own identity, which a program overrides with its own.
static const char* const KORVU_VERSION = "1.0.0";
static const char* const KORVU_BUILD_DATE = "Thu Dec 17 00:00:00 2026";
static const char* const KORVU_EMAIL = "korvu-users@localhost";
static const char* const KORVU_WEBSITE = "http://localhost/korvu";
// Used when the library variable is not set.
static const char* const KORVU_DEFAULT_LIBRARY = "/usr/local/share/korvu";

// Keys of the values this code keeps in the environment. The table and its length are separate
// entries, so they have to be set and removed together.
#define INIT_FUNS "_korvu_core_init_funs_"
#define INIT_FUNS_NUM "_korvu_core_init_funs_num_"
#define CORE_INIT_FLAG "_korvu_core_init_"
#define PREPROCESSORS_LIST "preprocessors_list"

// Process-wide: the program's name, version, prompt and banner, the same
// for every environment.
static KorvuCoreData* core_data = nullptr;

// Created on first use, so setters and getters work in any order, also before KorvuCore_init_data.
// After free_core_data the next call makes a new record without the earlier texts.
KorvuCoreData* korvu_core_data() {
  if (core_data == nullptr) {
    core_data = new KorvuCoreData();
  }
  return core_data;
}

// The record owns a copy of each text. The old copy is freed before the new one is made, so text
// must not point to the field's own string, for instance one obtained from the matching getter.
static void store(char*& field, const char* text) {
  FREE(field);
  field = util_strsav(text);
}

// Fills in the core's own identity. A program calls its setters after this, since a second call
// here puts the defaults back over them.
void KorvuCore_init_data() {
  KorvuCoreData* d = korvu_core_data();
  KorvuCore_set_tool_name("Korvu");
  store(d->tool_version, KORVU_VERSION);
  store(d->build_date, KORVU_BUILD_DATE);
  store(d->prompt, "Korvu > ");
  store(d->email, KORVU_EMAIL);
  store(d->website, KORVU_WEBSITE);
  std::string bug = std::string("Please report bugs to <") + KORVU_EMAIL + ">";
  store(d->bug_report_message, bug.c_str());
  store(d->linked_addons, "travine");
  store(d->library_name, "Korvu");
  store(d->library_version, KORVU_VERSION);
  store(d->library_build_date, KORVU_BUILD_DATE);
  store(d->library_email, KORVU_EMAIL);
  store(d->library_website, KORVU_WEBSITE);
  store(d->library_bug_report_message, bug.c_str());
  d->banner_fun = CInit_BannerPrint;
  d->batch_fun = CInit_batch_main;
}

// Also derives the name of the start-up file from the tool name, in lower case: "Korvu" gives
// ".korvurc". The name must not be null, as it is walked character by character.
void KorvuCore_set_tool_name(const char* name) {
  KorvuCoreData* d = korvu_core_data();
  store(d->tool_name, name);
  std::string rc = ".";
  for (const char* p = name; *p != '\0'; ++p) rc += static_cast<char>(tolower(*p));
  rc += "rc";
  store(d->rc_file_name, rc.c_str());
}

void KorvuCore_set_tool_version(const char* v) {
  store(korvu_core_data()->tool_version, v);
}
void KorvuCore_set_build_date(const char* v) {
  store(korvu_core_data()->build_date, v);
}
void KorvuCore_set_prompt_string(const char* v) {
  store(korvu_core_data()->prompt, v);
}
void KorvuCore_set_email(const char* v) {
  store(korvu_core_data()->email, v);
}
void KorvuCore_set_website(const char* v) {
  store(korvu_core_data()->website, v);
}
void KorvuCore_set_bug_report_message(const char* v) {
  store(korvu_core_data()->bug_report_message, v);
}
void KorvuCore_set_linked_addons(const char* v) {
  store(korvu_core_data()->linked_addons, v);
}
void KorvuCore_set_library_name(const char* v) {
  store(korvu_core_data()->library_name, v);
}
void KorvuCore_set_library_build_date(const char* v) {
  store(korvu_core_data()->library_build_date, v);
}
void KorvuCore_set_library_email(const char* v) {
  store(korvu_core_data()->library_email, v);
}
void KorvuCore_set_library_website(const char* v) {
  store(korvu_core_data()->library_website, v);
}
// The main flow calls this function in batch and in interactive mode alike, unless quiet mode is
// on.
void KorvuCore_set_banner_print_fun(FP_V_F fun) {
  korvu_core_data()->banner_fun = fun;
}
// The main flow reports status 0 once this function returns, so a batch function that wants to
// signal failure has to end the program itself, as CInit_batch_main does.
void KorvuCore_set_batch_fun(FP_V_E fun) {
  korvu_core_data()->batch_fun = fun;
}

// Like the getters below, returns the record's own string, not a copy. It stays valid until the
// matching setter runs or the core data is freed.
const char* KorvuCore_get_tool_name() {
  return korvu_core_data()->tool_name;
}
const char* KorvuCore_get_tool_rc_file_name() {
  return korvu_core_data()->rc_file_name;
}
const char* KorvuCore_get_tool_version() {
  return korvu_core_data()->tool_version;
}
const char* KorvuCore_get_build_date() {
  return korvu_core_data()->build_date;
}
const char* KorvuCore_get_prompt_string() {
  return korvu_core_data()->prompt;
}
const char* KorvuCore_get_email() {
  return korvu_core_data()->email;
}
const char* KorvuCore_get_website() {
  return korvu_core_data()->website;
}
const char* KorvuCore_get_bug_report_message() {
  return korvu_core_data()->bug_report_message;
}
const char* KorvuCore_get_linked_addons() {
  return korvu_core_data()->linked_addons;
}
const char* KorvuCore_get_library_name() {
  return korvu_core_data()->library_name;
}
const char* KorvuCore_get_library_version() {
  return korvu_core_data()->library_version;
}
const char* KorvuCore_get_library_build_date() {
  return korvu_core_data()->library_build_date;
}
const char* KorvuCore_get_library_email() {
  return korvu_core_data()->library_email;
}
const char* KorvuCore_get_library_website() {
  return korvu_core_data()->library_website;
}
const char* KorvuCore_get_library_bug_report_message() {
  return korvu_core_data()->library_bug_report_message;
}

// Frees the record with its strings and the command-line options attached to it. Resetting the
// pointer matters because hooks may still ask for a text later: they then get a new, unfilled
// record instead of freed memory.
static void free_core_data() {
  KorvuCoreData* d = core_data;
  if (d == nullptr) return;
  cinit_free_cmd_line_options(d);
  // A string field added to the record has to be listed here as well, or its copy is leaked.
  for (char** f : {&d->tool_name, &d->rc_file_name, &d->tool_version, &d->build_date, &d->prompt,
                   &d->email, &d->website, &d->bug_report_message, &d->linked_addons,
                   &d->library_name, &d->library_version, &d->library_build_date, &d->library_email,
                   &d->library_website, &d->library_bug_report_message}) {
    FREE(*f);
  }
  delete d;
  core_data = nullptr;
}

// The start-up table, as stored in the environment.
struct InitQuitPair {
  // Run in table order at start-up and again after a reset.
  FP_V_E init;
  // Run in reverse table order, so a package stops before the ones that started ahead of it.
  FP_V_E quit;
};

static InitQuitPair** init_funs(KorvuEnv_ptr env, int* count) {
  *count = static_cast<int>(reinterpret_cast<intptr_t>(KorvuEnv_get_value(env, INIT_FUNS_NUM)));
  // The table stays owned by the environment until KorvuCore_quit_extended frees it. The count is
  // kept in the pointer value itself, so it has no memory of its own to free.
  return static_cast<InitQuitPair**>(KorvuEnv_get_value(env, INIT_FUNS));
}

static void run_inits(KorvuEnv_ptr env) {
  int count;
  InitQuitPair** pairs = init_funs(env, &count);
  for (int i = 0; i < count; ++i) pairs[i]->init(env);
}

// Walks backwards: with the pairs A, B, C started in that order, the quits run as C, B, A.
static void run_quits(KorvuEnv_ptr env) {
  int count;
  InitQuitPair** pairs = init_funs(env, &count);
  for (int i = count - 1; i >= 0; --i) pairs[i]->quit(env);
}

// Services of the start-up package that the layers below it call back.
static char* preprocessor_filename_hook(KorvuEnv_ptr env, const char* name) {
  // Hands out a copy, because get_preprocessor_filename returns text that belongs to the
  // preprocessor list or to the options.
  return util_strsav(get_preprocessor_filename(env, name));
}

// Before the decision-diagram package starts there is no reordering to
// switch.
static void dd_autodyn_enable_hook(KorvuEnv_ptr env, int method) {
  if (dd_env_dd_mgr(env) != nullptr) dd_autodyn_enable(dd_env_dd_mgr(env), method);
}

static void dd_autodyn_disable_hook(KorvuEnv_ptr env) {
  if (dd_env_dd_mgr(env) != nullptr) dd_autodyn_disable(dd_env_dd_mgr(env));
}

static bool trace_plugin_hook(KorvuEnv_ptr env, int plugin) {
  TraceMgr_ptr traces = trace_env_trace_mgr(env);
  // Before the trace package has started there is no manager to ask, and the choice is refused.
  return traces != nullptr && TracePkg_set_default_trace_plugin(traces, plugin);
}

static node_ptr conslist_add_hook(KorvuEnv_ptr env, node_ptr list, node_ptr element) {
  return Node_conslist_add(node_env_node_mgr(env), list, element);
}

static bool model_is_read_hook(KorvuEnv_ptr env) {
  cmp_struct_ptr state = Compile_get_state(env);
  // Without a compiler state no model can have been read, which makes this callable before
  // Compile_init.
  return state != nullptr && cmp_struct_get_read_model(state) != 0;
}

// Installs the callbacks through which lower layers reach this code and the packages above them.
// The hook tables are not tied to an environment; the hooks that need a package take the
// environment and look the package up when called, which is why they can be installed before any
// package exists.
static void install_hooks() {
  OptHooks* opt = Opt_get_hooks();
  opt->obtain_library = CInit_KorvuObtainLibrary;
  opt->preprocessor_filename = preprocessor_filename_hook;
  opt->sat_available_solvers = Sat_GetAvailableSolversString;
  opt->dd_autodyn_enable = dd_autodyn_enable_hook;
  opt->dd_autodyn_disable = dd_autodyn_disable_hook;
  opt->trace_set_default_plugin = trace_plugin_hook;
  Sat_install_option_hooks();
  OptsHandlerNodeHooks* nodes = OptsHandler_node_hooks();
  nodes->atom = sym_intern;
  nodes->list_add = conslist_add_hook;
  ErrorMgr_hooks()->bug_report_message = KorvuCore_get_bug_report_message;
  Cmd_model_is_read = model_is_read_hook;
}

// Copies the caller's table into the environment, since it is needed again by every reset and by
// the final quit. The extra functions run last, when the core packages and the commands are
// already available to them.
void KorvuCore_init(KorvuEnv_ptr env, FP_V_E funs[][2], int count) {
  if (count > 0) {
    InitQuitPair** pairs = ALLOC(InitQuitPair*, count);
    for (int i = 0; i < count; ++i) {
      // Each pair is its own allocation; KorvuCore_quit_extended frees the pairs one by one and
      // then the array.
      pairs[i] = ALLOC(InitQuitPair, 1);
      pairs[i]->init = funs[i][0];
      pairs[i]->quit = funs[i][1];
    }
    KorvuEnv_set_value(env, INIT_FUNS, pairs);
    KorvuEnv_set_value(env, INIT_FUNS_NUM, reinterpret_cast<void*>(static_cast<intptr_t>(count)));
  }
  CInit_init(env);
  Cmd_Init(env);
  run_inits(env);
  // Set after all the inits have run, so an init function still sees the core as not started.
  KorvuEnv_set_flag(env, CORE_INIT_FLAG, true);
}

void KorvuCore_quit(KorvuEnv_ptr env) {
  KorvuCore_quit_extended(env, false);
}

// Stops the core in the reverse order of KorvuCore_init. With keep_core_data the names and banner
// texts survive, for a process that goes on to use another environment.
void KorvuCore_quit_extended(KorvuEnv_ptr env, bool keep_core_data) {
  // Has to come before the table is freed below, because it reads the pairs from it.
  run_quits(env);
  int count;
  InitQuitPair** pairs = init_funs(env, &count);
  for (int i = 0; i < count; ++i) FREE(pairs[i]);
  if (pairs != nullptr) FREE(pairs);
  KorvuEnv_remove_value(env, INIT_FUNS);
  KorvuEnv_remove_value(env, INIT_FUNS_NUM);
  Cmd_End(env);
  CInit_end(env);
  // Freed after the packages have stopped, as the error manager's hook takes the bug report text
  // from this record.
  if (!keep_core_data) free_core_data();
  KorvuEnv_set_flag(env, CORE_INIT_FLAG, false);
}

void KorvuCore_copy_options(KorvuEnv_ptr src, KorvuEnv_ptr dst) {
  OptsHandler_ptr from = node_env_options(src);
  OptsHandler_ptr to = node_env_options(dst);
  OptsHandler_copy_except(from, to, OPT_DEFAULT_TRACE_PLUGIN);
  // Setting a plugin dst lacks would be refused with an error the user
  // never caused; dst's traces are shown through src's plugins anyway.
  const int plugin = get_default_trace_plugin(from);
  // The index has to name a plugin dst really has: with three plugins there, 0 to 2 can be taken
  // over, while 3 leaves dst with its own choice.
  TraceMgr_ptr traces = trace_env_trace_mgr(dst);
  if (plugin == get_default_trace_plugin(to) || traces == nullptr ||
      plugin >= TraceMgr_get_plugin_size(traces)) {
    return;
  }
  set_default_trace_plugin(to, plugin);
}

// Tears down and rebuilds what depends on a model. Streams, logger, strings, options,
// preprocessors, error manager and commands are left running, so option values survive and the two
// pointers fetched here stay usable throughout.
void KorvuCore_reset(KorvuEnv_ptr env) {
  OptsHandler_ptr opts = node_env_options(env);
  Logger_ptr logger = node_env_logger(env);
  Logger_vlog(logger, opts, 2, "Shutting down the system...\n");
  // Undone at the end under the same test, so the verbose level has to be the same at both places
  // or the indentation stays shifted.
  if (opt_verbose_level_gt(opts, 1)) Logger_inc_indent_size(logger);
  // The extra functions stop before the core packages they may use, and start again after those
  // are back.
  run_quits(env);
  CInit_reset_first(env);
  Logger_vlog(logger, opts, 2, "Shutdown completed, rebooting the system...\n");
  CInit_reset_last(env);
  run_inits(env);
  Logger_vlog(logger, opts, 2, "The system is now up and ready\n");
  if (opt_verbose_level_gt(opts, 1)) Logger_dec_indent_size(logger);
}

// The part down to Error_init is left alone by a reset. From node_pkg_init on, the packages are
// stopped and started again by CInit_reset_first and CInit_reset_last, except that Bmc_init_opt
// and Utils_pkg_init are not repeated. A package added here therefore needs a place in CInit_end,
// and usually in both reset functions too.
void CInit_init(KorvuEnv_ptr env) {
  // First of all, so that the option and error packages started below find their callbacks in
  // place.
  install_hooks();
  init_memory();
  Cmd_close_history_file();
  Stream_init(env);
  Logger_init(env);
  init_string(env);
  Opt_Pkg_init(env);
  init_preprocessors(env);
  Error_init(env);
  node_pkg_init(env);
  set_pkg_init();
  WordNumber_init(env);
  ProbPkg_init(env);
  Parser_Init(env);
  Hrc_init(env);
  WffPkg_init(env);
  Compile_init(env);
  Dd_init(env);
  Enc_init_encodings(env);
  Fsm_init(env);
  Bmc_init_opt(env);
  TracePkg_init(env);
  Utils_pkg_init(env);
  Simulate_Pkg_init(env);
}

// Packages that may hold decision diagrams or nodes stop before Dd_quit and node_pkg_quit, because
// a diagram is released through its manager.
void CInit_end(KorvuEnv_ptr env) {
  Utils_pkg_quit(env);
  TracePkg_quit(env);
  ProbPkg_quit(env);
  Bmc_Quit(env);
  Enc_quit_encodings(env);
  WffPkg_quit(env);
  Parser_Quit(env);
  Compile_quit(env);
  Hrc_quit(env);
  Simulate_Pkg_quit(env);
  Dd_quit(env);
  WordNumber_quit(env);
  set_pkg_quit();
  node_pkg_quit(env);
  // Read now, since the options are gone by the time the message is printed. The message itself
  // waits until the packages are down, but has to come before Stream_quit.
  bool verbose = opt_verbose_level_gt(node_env_options(env), 0);
  Error_quit(env);
  quit_preprocessors(env);
  Opt_Pkg_deinit(env);
  quit_string(env);
  if (verbose) StreamMgr_print_error(node_env_streams(env), "\nSuccessful termination\n");
  Cmd_close_history_file();
  Logger_quit(env);
  Stream_quit(env);
}

// First half of a reset, to be followed by CInit_reset_last. In between there is no node manager
// and no diagram manager, so nothing that uses nodes or BDDs may run.
void CInit_reset_first(KorvuEnv_ptr env) {
  TracePkg_quit(env);
  ProbPkg_quit(env);
  Bmc_Quit(env);
  Simulate_Pkg_quit(env);
  Fsm_quit(env);
  Enc_quit_encodings(env);
  Compile_quit(env);
  WffPkg_quit(env);
  Hrc_quit(env);
  Parser_Quit(env);
  Logger_vlog(node_env_logger(env), node_env_options(env), 3, "Clearing DD and node packages....");
  Dd_quit(env);
  WordNumber_quit(env);
  set_pkg_quit();
  node_pkg_quit(env);
  Logger_vlog(node_env_logger(env), node_env_options(env), 3, "Done\n");
}

// Second half of a reset: starts again the model packages that CInit_reset_first stopped,
// beginning with the nodes on which the later ones build.
void CInit_reset_last(KorvuEnv_ptr env) {
  node_pkg_init(env);
  set_pkg_init();
  WordNumber_init(env);
  Logger_ptr logger = node_env_logger(env);
  OptsHandler_ptr opts = node_env_options(env);
  Logger_vlog(logger, opts, 3, "Restarting the compiler....\n");
  Parser_Init(env);
  Hrc_init(env);
  WffPkg_init(env);
  Compile_init(env);
  Logger_vlog(logger, opts, 3, "Done\n");
  Logger_vlog(logger, opts, 3, "Restarting the DD manager....");
  Dd_init(env);
  // Dd_init makes a new manager that knows nothing of the earlier setting, while the option has
  // survived the reset. Without this line the two would disagree.
  if (opt_dynamic_reorder(opts)) dd_autodyn_enable(dd_env_dd_mgr(env), get_reorder_method(opts));
  Enc_init_encodings(env);
  Fsm_init(env);
  ProbPkg_init(env);
  TracePkg_init(env);
  Simulate_Pkg_init(env);
  Logger_vlog(logger, opts, 3, "Done\n");
}

bool CInit_print_tool_compilation_mode() {
  return true;
}

// The directory comes from a variable named after the tool, so a program with its own name gets
// its own variable: "Korvu" looks up KORVU_LIBRARY_PATH.
char* CInit_KorvuObtainLibrary() {
  // The option hook outlives the tool data once the core has quit; without
  // a tool name there is no variable to look up.
  const char* name = KorvuCore_get_tool_name();
  if (name == nullptr) return util_tilde_expand(KORVU_DEFAULT_LIBRARY);
  std::string var;
  for (const char* p = name; *p != '\0'; ++p) {
    var += static_cast<char>(toupper(*p));
  }
  var += "_LIBRARY_PATH";
  const char* value = getenv(var.c_str());
  // A variable set to an empty text still counts as set and takes precedence over the default.
  return util_tilde_expand(value != nullptr ? value : KORVU_DEFAULT_LIBRARY);
}

// Returns a new string. Name, version and build date must have been set, since a std::string
// cannot be built from a null pointer.
char* CInit_KorvuReadVersion() {
  std::string v = std::string(KorvuCore_get_tool_name()) + " " + KorvuCore_get_tool_version() +
                  " (compiled on " + KorvuCore_get_build_date() + ")";
  return util_strsav(v.c_str());
}

void CInit_BannerPrint(FILE* file) {
  fprintf(file, "*** This is %s %s (compiled on %s)\n", KorvuCore_get_tool_name(),
          KorvuCore_get_tool_version(), KorvuCore_get_build_date());
  const char* addons = KorvuCore_get_linked_addons();
  // The line is left out when there are no addons, whether the text is null or empty.
  if (addons != nullptr && *addons != '\0') fprintf(file, "*** Enabled addons are: %s\n", addons);
  fprintf(file, "*** For more information on %s see <%s>\n", KorvuCore_get_tool_name(),
          KorvuCore_get_website());
  fprintf(file, "*** or email to <%s>.\n", KorvuCore_get_email());
  fprintf(file, "*** %s\n\n", KorvuCore_get_bug_report_message());
  fprintf(file, "*** Copyright (c) 2026, the Korvu developers.\n\n");
}

void CInit_BannerPrintLibrary(FILE* file) {
  CInit_BannerPrint(file);
  CInit_BannerPrint_korvu_library(file);
}

void CInit_BannerPrint_korvu_library(FILE* file) {
  fprintf(file, "*** This version of %s is linked to %s %s.\n", KorvuCore_get_tool_name(),
          KorvuCore_get_library_name(), KorvuCore_get_library_version());
  fprintf(file, "*** For more information on %s see <%s>\n", KorvuCore_get_library_name(),
          KorvuCore_get_library_website());
  fprintf(file, "*** or email to <%s>.\n", KorvuCore_get_library_email());
  fprintf(file, "*** Copyright (c) 2026, the Korvu developers.\n\n");
}

void CInit_BannerPrint_bddpkg(FILE* file) {
  fprintf(file, "*** This version of %s is linked to the bddpkg library version %s\n",
          KorvuCore_get_tool_name(), "1.0.0");
  fprintf(file, "*** Copyright (c) 2026, the bddpkg developers.\n\n");
  // With a null argument this flushes all open output streams of the process, not just file.
  fflush(nullptr);
}

void CInit_BannerPrint_cdclsat(FILE* file) {
  fprintf(file, "*** This version of %s is linked to the CdclSat SAT solver. \n",
          KorvuCore_get_tool_name());
  fprintf(file, "*** See the solver's page in the documentation of %s.\n",
          KorvuCore_get_tool_name());
  fprintf(file, "*** Copyright (c) 2026, the CdclSat developers.\n");
  fprintf(file, "*** CdclSat is part of %s and distributed with it.\n\n",
          KorvuCore_get_tool_name());
  fflush(nullptr);
}

void CInit_BannerPrint_extsat(FILE* file) {
  static const char* const lines[] = {
      "WARNING *** This version of %s is linked to a further SAT solver,       ***",
      "WARNING *** which is distributed under its own license terms. Please    ***",
      "WARNING *** read them before using that solver, and do not pass this    ***",
      "WARNING *** build on without them. The solver is selected only when the ***",
      "WARNING *** option sat_solver names it; every other engine works with   ***",
      "WARNING *** the built-in solver. See the documentation of the option    ***",
      "WARNING *** sat_solver for the names of the available solvers.          ***",
  };
  std::string first = "WARNING *** This version of %s is linked to the extsat SAT";
  // Pads the tool name to 13 characters so that the closing stars of this line fall in the same
  // column for shorter names. "Korvu" has 5 letters and gets 8 blanks; a name of 13 or more gets
  // none and pushes the stars to the right.
  int pad = 13 - static_cast<int>(strlen(KorvuCore_get_tool_name()));
  for (int i = 0; i < pad; ++i) first += ' ';
  first += " ***\n";
  fprintf(file, first.c_str(), KorvuCore_get_tool_name());
  for (const char* line : lines) {
    // Each entry serves as a format string. Just the first one has a %s; for the others the
    // surplus argument is ignored. A literal percent sign in an entry would have to be doubled.
    fprintf(file, line, KorvuCore_get_tool_name());
    fprintf(file, "\n");
  }
  fprintf(file, "WARNING *** %s ***\n\n", std::string(60, '*').c_str());
}

// How the steps of the batch run ended: the run is complete, or it ends
// with status 1, after "Aborting batch mode" or after a message of its own.
enum class BatchEnd { finished, aborted, failed };

// An invalid index fails with the message; the property otherwise.
static Prop_ptr batch_numbered_prop(KorvuEnv_ptr env, int index) {
  PropDbAccessor_ptr props = prob_env_prop_db(env);
  if (!ProblemDbAccessor_is_index_valid(PROBLEM_DB_ACCESSOR(props), index)) {
    StreamMgr_print_error(node_env_streams(env), "Error: \"%d\" is not a valid property index\n",
                          index);
    return nullptr;
  }
  return PropDbAccessor_get_prop_at_index(props, index);
}

using BatchFile = std::unique_ptr<FILE, int (*)(FILE*)>;

// The file is closed also when writing ends in an error.
static BatchFile batch_open_output(KorvuEnv_ptr env, const char* name) {
  // Opening for writing empties an existing file at once, so a step that fails later leaves an
  // empty or partial file behind. A null file is not passed to fclose by the pointer.
  BatchFile file(fopen(name, "w"), fclose);
  if (file == nullptr) {
    StreamMgr_print_error(node_env_streams(env), "Unable to open file \"%s\".\n", name);
  }
  return file;
}

// A failed close loses written text, so it fails the step.
static bool batch_close_output(BatchFile& file) {
  // Gives up ownership before closing, as the destructor would otherwise close the file a second
  // time. The pointer must not be null here.
  return fclose(file.release()) == 0;
}

static BatchEnd batch_write_flat_model(KorvuEnv_ptr env, const char* name) {
  BatchFile out = batch_open_output(env, name);
  if (out == nullptr) return BatchEnd::aborted;
  SymbTable_ptr st = compile_env_symb_table(env);
  auto* fh = compile_env_flat_hierarchy(env);
  array_t* layers = SymbTable_get_class_layer_names(st, nullptr);
  Compile_WriteFlattenModel(env, out.get(), st, layers, "MODULE main", fh, true);
  return batch_close_output(out) ? BatchEnd::finished : BatchEnd::aborted;
}

static BatchEnd batch_write_bool_model(KorvuEnv_ptr env, const char* name) {
  BatchFile out = batch_open_output(env, name);
  if (out == nullptr) return BatchEnd::aborted;
  // The file is opened before this build, so a name that cannot be written ends the step before
  // the costlier work starts.
  if (Compile_create_boolean_model(env) != 0) return BatchEnd::aborted;
  if (Compile_write_model_flat_bool(env, name, out.get()) != 0) return BatchEnd::aborted;
  return batch_close_output(out) ? BatchEnd::finished : BatchEnd::aborted;
}

// One property by bounded model checking; true when the engine ran.
static bool batch_bmc_check(KorvuEnv_ptr env, Prop_ptr prop, int k, int loop) {
  // The bound and the loop are passed on for LTL and PSL; the invariant check takes neither. Other
  // types must not get here, and batch_bmc makes sure of that on both of its paths. The result
  // tells whether the check could be carried out, not whether the property holds.
  switch (Prop_get_type(prop)) {
    case Prop_Ltl:
      return Bmc_GenSolveLtl(env, prop, k, loop, true, true, BMC_DUMP_NONE, nullptr) == 0;
    case Prop_Psl:
      return Bmc_Gen_check_psl_property(env, prop, false, false, false, k, loop) == 0;
    case Prop_Invar:
      return Bmc_GenSolveInvar(env, prop, true, BMC_DUMP_NONE, nullptr) == 0;
    default:
      UTIL_REACHED_INVALID_CODE();
  }
}

// A type without an ignore option counts as not ignored.
static bool batch_kind_ignored(OptsHandler_ptr opts, Prop_Type type) {
  switch (type) {
    case Prop_Ctl:
      return opt_ignore_spec(opts);
    case Prop_Compute:
      return opt_ignore_compute(opts);
    case Prop_Ltl:
      return opt_ignore_ltlspec(opts);
    case Prop_Psl:
      return opt_ignore_pslspec(opts);
    case Prop_Invar:
      return opt_ignore_invar(opts);
    default:
      return false;
  }
}

// Neither engine checks totality itself, and they read a state without
// successors differently (no path through it for BDDs, a finite path for
// BMC), so the same property can get different verdicts: say so.
static void batch_warn_not_total(KorvuEnv_ptr env) {
  StreamMgr_print_error(node_env_streams(env),
                        "Warning: the transition relation is not total: some states have no "
                        "successor.\n");
}

// BMC mode builds no BDD machine, so SAT searches for a state without
// successor. Choice: the search stops after this many refuted candidates
// (a deterministic counter refutes one state per round) and then says
// nothing: the warning is printed only for a state actually found.
static constexpr int kTotalityRounds = 64;

static void batch_bmc_check_total(KorvuEnv_ptr env) {
  auto* be_fsm = fsm_env_be_fsm(env);
  // Anything but 1 stays silent. A counter with 100 states, each with a successor, uses up its 64
  // rounds without an answer, and no conclusion is drawn from that.
  if (Bmc_find_state_without_successor(env, be_fsm, kTotalityRounds) == 1) {
    batch_warn_not_total(env);
  }
}

// Prepares the boolean model and the BMC package, looks for states without successor, then checks
// either the one property chosen by number or all LTL, PSL and INVAR properties that are not
// ignored.
static BatchEnd batch_bmc(KorvuEnv_ptr env) {
  OptsHandler_ptr opts = node_env_options(env);
  Logger_ptr logger = node_env_logger(env);
  Logger_vlog(logger, opts, 1, "Entering BMC mode...\n");
  // The model may already have been built for the boolean dump, in which case it is not built
  // again.
  if (!cmp_struct_get_build_bool_model(Compile_get_state(env)) &&
      Compile_create_boolean_model(env) != 0) {
    return BatchEnd::aborted;
  }
  if (Bmc_Pkg_bmc_setup(env, false) != 0) return BatchEnd::aborted;
  // Setup does not have to leave a machine in the environment, and the search needs one.
  if (KorvuEnv_has_value(env, ENV_BE_FSM)) batch_bmc_check_total(env);
  const int k = get_bmc_pb_length(opts);
  int outcome = BMC_OUTCOME_SUCCESS;
  const int loop = Bmc_Utils_ConvertLoopFromString(get_bmc_pb_loop(opts), &outcome);
  if (outcome != BMC_OUTCOME_SUCCESS) return BatchEnd::aborted;

  const int index = get_prop_no(opts);
  // The value -1 means that no property number was given.
  if (index != -1) {
    Logger_vlog(logger, opts, 1, "Verifying property %d...\n", index);
    Prop_ptr prop = batch_numbered_prop(env, index);
    // The message about the index has been printed, so the run ends as failed, which avoids a
    // second message about aborting.
    if (prop == nullptr) return BatchEnd::failed;
    const Prop_Type type = Prop_get_type(prop);
    if (type != Prop_Ltl && type != Prop_Psl && type != Prop_Invar) {
      StreamMgr_print_error(node_env_streams(env),
                            "Error: only LTL, PSL and INVAR properties can be checked in BMC "
                            "mode\n");
      return BatchEnd::failed;
    }
    // Ignoring the chosen property is a completed run with status 0, not an error.
    if (batch_kind_ignored(opts, type)) return BatchEnd::finished;
    return batch_bmc_check(env, prop, k, loop) ? BatchEnd::finished : BatchEnd::aborted;
  }

  static const struct {
    Prop_Type type;
    const char* message;
  } kinds[] = {{Prop_Ltl, "Verifying the LTL properties...\n"},
               {Prop_Psl, "Verifying the PSL properties...\n"},
               {Prop_Invar, "Verifying the INVAR properties...\n"}};
  for (const auto& kind : kinds) {
    if (batch_kind_ignored(opts, kind.type)) continue;
    Logger_vlog(logger, opts, 1, "%s", kind.message);
    // Freed however a check ends (an error in one leaves by an exception).
    const std::unique_ptr<NodeList_TAG, void (*)(NodeList_ptr)> props(
        PropDbAccessor_get_props_of_type(prob_env_prop_db(env), kind.type), NodeList_destroy);
    NODE_LIST_FOREACH(props.get(), iter) {
      Prop_ptr prop = PROP(NodeList_get_elem_at(props.get(), iter));
      // Only the PSL properties of the LTL subset have a bounded check.
      if (kind.type == Prop_Psl && !Prop_is_psl_ltl(prop)) continue;
      // A check that could not be carried out ends the run at once; the remaining properties and
      // kinds are not tried.
      if (!batch_bmc_check(env, prop, k, loop)) return BatchEnd::aborted;
    }
  }
  return BatchEnd::finished;
}

// Optional reports after the BDD checks: usage figures, a final reordering with the resulting
// variable order, and the reachable states.
static BatchEnd batch_statistics(KorvuEnv_ptr env) {
  OptsHandler_ptr opts = node_env_options(env);
  StreamMgr_ptr streams = node_env_streams(env);
  FILE* out = StreamMgr_get_output_stream(streams);
  const bool verbose = opt_verbose_level_gt(opts, 0);
  if (verbose) Compile_print_usage(env, out);
  if (opt_reorder(opts)) {
    StreamMgr_print_output(streams, "\n========= starting reordering ============\n");
    dd_reorder(dd_env_dd_mgr(env), get_reorder_method(opts), 10);
    StreamMgr_print_output(streams, "\n========= after reordering ============\n");
    if (verbose) Compile_print_usage(env, out);
    BddEnc_ptr enc = enc_env_bdd_encoder(env);
    const int kind = opt_write_order_dumps_bits(opts) ? 1 : 0;
    // Written after the reordering, so the file holds the new order and can serve as the starting
    // order of a later run.
    if (BddEnc_write_var_ordering(enc, get_output_order_file(opts), kind) != 0) {
      return BatchEnd::aborted;
    }
  }
  if (opt_print_reachable(opts)) {
    // With cone of influence reduction batch_bdd has not built the machine of the whole model, so
    // there is nothing here whose reachable states could be counted.
    if (opt_cone_of_influence(opts)) {
      StreamMgr_print_error(streams,
                            "WARNING: Statistics of reachable states is not currently available\n"
                            "in batch mode if cone of influence reduction has been enabled.\n");
      return BatchEnd::aborted;
    }
    BddFsm_print_reachable_states_info(fsm_env_bdd_fsm(env), false, false, false, out);
  }
  return BatchEnd::finished;
}

// Builds the machine, tests it for states without successor, checks the properties and ends with
// the statistics. With cone of influence reduction the build is skipped, and with it each step
// that needs the whole machine.
static BatchEnd batch_bdd(KorvuEnv_ptr env) {
  OptsHandler_ptr opts = node_env_options(env);
  const bool coi = opt_cone_of_influence(opts);
  if (coi) {
    Logger_vlog(node_env_logger(env), opts, 1,
                "Construction of BDD model is delayed due to use of COI\n");
  } else if (Compile_build_model(env, -1) != 0) {
    return BatchEnd::aborted;
  }
  if (opt_check_fsm(opts)) {
    if (coi) {
      StreamMgr_print_error(node_env_streams(env),
                            "WARNING: Check for totality of the transition relation cannot "
                            "currently\nperformed in batch mode if the cone of influence "
                            "reduction has been enabled.\n");
      // The warning above already tells the user why the run stops, so the end is failed rather
      // than aborted.
      return BatchEnd::failed;
    }
    BddFsm_check_machine(fsm_env_bdd_fsm(env));
  } else if (!coi) {
    BddFsm_ptr fsm = fsm_env_bdd_fsm(env);
    // Without the check option, a cheaper test still warns about dead ends. The set is a reference
    // held by this function and is released below.
    bdd_ptr dead_ends = BddFsm_get_not_successor_states(fsm);
    if (!bdd_is_false(dd_env_dd_mgr(env), dead_ends)) batch_warn_not_total(env);
    bdd_free(dd_env_dd_mgr(env), dead_ends);
  }

  PropDbAccessor_ptr props = prob_env_prop_db(env);
  int failures = 0;
  const int index = get_prop_no(opts);
  if (index == -1) {
    for (Prop_Type type : {Prop_Ctl, Prop_Compute, Prop_Ltl, Prop_Psl, Prop_Invar}) {
      if (!batch_kind_ignored(opts, type)) {
        // Results are collected instead of ending the loop, so one failing kind does not keep the
        // others from being checked: results 0, 1, 0, 0, 0 leave 1, and the run is aborted after
        // the last kind.
        failures |= PropDbAccessor_check_property(props, type, nullptr, -1);
      }
    }
  } else {
    // A number naming no property would otherwise check nothing and pass.
    if (batch_numbered_prop(env, index) == nullptr) return BatchEnd::failed;
    // The index alone selects the property, which is why the type is left open.
    failures = PropDbAccessor_check_property(props, Prop_NoType, nullptr, index);
  }
  if (failures != 0) return BatchEnd::aborted;
  return batch_statistics(env);
}

// The steps of the batch run, under the run's recovery point.
static BatchEnd batch_steps(KorvuEnv_ptr env) {
  OptsHandler_ptr opts = node_env_options(env);
  StreamMgr_ptr streams = node_env_streams(env);
  if (get_input_file(opts) == nullptr) {
    StreamMgr_print_error(streams, "Input file is (null). You must set the input file before.\n");
    return BatchEnd::aborted;
  }
  if (Parser_read_model(env, nullptr) != 0) return BatchEnd::aborted;
  if (CompileFlatten_flatten_smv(env, true) != 0) return BatchEnd::aborted;
  // A listing needs the flattened properties but no encoding, so it comes before the costlier
  // steps and ends the run.
  if (opt_list_properties(opts)) {
    const int shown = PropDbAccessor_show_property(
        prob_env_prop_db(env), false, PROP_PRINT_FMT_TABULAR, Prop_NoType, Prop_NoStatus, -1,
        StreamMgr_get_output_stream(streams));
    return shown == 0 ? BatchEnd::finished : BatchEnd::aborted;
  }
  if (Compile_encode_variables(env, get_input_order_file(opts), false) != 0 ||
      Compile_create_flat_model(env) != 0) {
    return BatchEnd::aborted;
  }
  if (const char* name = get_output_flatten_model_file(opts); name != nullptr) {
    // A dump does not replace the checks: after a successful one the run goes on.
    if (BatchEnd end = batch_write_flat_model(env, name); end != BatchEnd::finished) return end;
  }
  if (const char* name = get_output_boolean_model_file(opts); name != nullptr) {
    if (BatchEnd end = batch_write_bool_model(env, name); end != BatchEnd::finished) return end;
  }
  return opt_bmc_mode(opts) ? batch_bmc(env) : batch_bdd(env);
}

// Turns the end of the steps into the exit status: finished gives 0, aborted gives 1 with the
// closing message, and failed gives 1 without it, as its cause has already been reported.
int CInit_batch_run(KorvuEnv_ptr env) {
  ErrorMgr_ptr errors = node_env_error_mgr(env);
  StreamMgr_ptr streams = node_env_streams(env);
  ErrorMgr_reset_long_jmp(errors);
  BatchEnd end = BatchEnd::aborted;
  // An error inside the steps leaves them before end is assigned and makes the protected call
  // return false.
  if (!ErrorMgr_protect(errors, [&] { end = batch_steps(env); })) {
    // An error has printed its own message: only an interrupt is a signal.
    if (ErrorMgr_returned_by_interrupt(errors)) {
      StreamMgr_print_error(streams, "\n%s terminated by a signal\n", KorvuCore_get_tool_name());
    }
    end = BatchEnd::aborted;
  }
  if (end == BatchEnd::finished) return 0;
  if (end == BatchEnd::aborted) StreamMgr_print_error(streams, "\nAborting batch mode\n");
  return 1;
}

// The core's default batch run, for programs that keep the core's batch
// function.
void CInit_batch_main(KorvuEnv_ptr env) {
  const int status = CInit_batch_run(env);
  // Returning would let the main flow report status 0, so an unsuccessful run leaves the program
  // from here.
  if (status != 0) ErrorMgr_korvu_exit(node_env_error_mgr(env), status);
}

// Preprocessors: {name, file name, command line}, ended by nulls.
struct Preprocessor {
  // Key for look-ups; a null name marks the end of the list. The three strings are separate
  // allocations owned by the list.
  char* name;
  // First word of the command line, such as "cc" for "cc -E -x c".
  char* file;
  char* call;
};

static Preprocessor* preprocessors(KorvuEnv_ptr env) {
  return static_cast<Preprocessor*>(KorvuEnv_get_value(env, PREPROCESSORS_LIST));
}

// Returns a new string holding the text up to the first blank, or the whole line when it has none.
// A program path that contains a blank is cut there.
static char* first_word(const char* line) {
  const char* blank = strchr(line, ' ');
  std::string word = blank == nullptr ? std::string(line) : std::string(line, blank - line);
  return util_strsav(word.c_str());
}

// The CPP variable replaces the whole default command including its options: set to "gcc -E" it
// gives the file name "gcc" and the call "gcc -E".
void init_preprocessors(KorvuEnv_ptr env) {
  const char* cpp = getenv("CPP");
#if defined(__linux__)
  // The options make the compiler driver stop after preprocessing and treat the input as C
  // whatever its file suffix.
  const char* cpp_call = cpp != nullptr ? cpp : "cc -E -x c";
#else
  const char* cpp_call = cpp != nullptr ? cpp : "cpp -xc";
#endif
  // Two entries and the terminator. A further preprocessor needs a larger allocation and has to go
  // before the null entry, where the loops stop.
  Preprocessor* list = ALLOC(Preprocessor, 3);
  list[0] = {util_strsav("cpp"), first_word(cpp_call), util_strsav(cpp_call)};
  list[1] = {util_strsav("m4"), util_strsav("m4"), util_strsav("m4")};
  list[2] = {nullptr, nullptr, nullptr};
  KorvuEnv_set_value(env, PREPROCESSORS_LIST, list);
}

void quit_preprocessors(KorvuEnv_ptr env) {
  // Taking the list out of the environment first means that a look-up made later cannot reach the
  // freed entries.
  Preprocessor* list = static_cast<Preprocessor*>(KorvuEnv_remove_value(env, PREPROCESSORS_LIST));
  if (list == nullptr) return;
  for (Preprocessor* p = list; p->name != nullptr; ++p) {
    FREE(p->name);
    FREE(p->file);
    FREE(p->call);
  }
  FREE(list);
}

// The user's path for the preprocessor, when one is set; a path set to a
// missing file is an error.
static const char* user_preprocessor(KorvuEnv_ptr env, const char* name) {
  OptsHandler_ptr opts = node_env_options(env);
  const char* path = nullptr;
  // Compares just the beginning of the name, so a longer name that starts with "cpp" gets the
  // user's cpp path too.
  if (strncmp(name, "cpp", 3) == 0) {
    path = get_pp_cpp_path(opts);
  } else if (strncmp(name, "m4", 2) == 0) {
    path = get_pp_m4_path(opts);
  }
  if (path == nullptr) return nullptr;
  // Tests that the file exists, not that it can be executed.
  if (access(path, F_OK) != 0) {
    ErrorMgr_error_set_preprocessor(node_env_error_mgr(env), path, false);
  }
  return path;
}

const char* get_preprocessor_call(KorvuEnv_ptr env, const char* name) {
  const char* user = user_preprocessor(env, name);
  // The user's path is the complete command: the default options such as "-E -x c" are not added
  // to it. The result, like the one from the list, is not the caller's to free; a name found
  // nowhere gives null.
  if (user != nullptr) return user;
  for (Preprocessor* p = preprocessors(env); p != nullptr && p->name != nullptr; ++p) {
    if (strcmp(p->name, name) == 0) return p->call;
  }
  return nullptr;
}

const char* get_preprocessor_filename(KorvuEnv_ptr env, const char* name) {
  const char* user = user_preprocessor(env, name);
  if (user != nullptr) {
    const char* slash = strrchr(user, '/');
    // Reduces the path to its last component: "/usr/local/bin/m4" gives "m4", and a path without a
    // slash is returned whole.
    return slash != nullptr ? slash + 1 : user;
  }
  for (Preprocessor* p = preprocessors(env); p != nullptr && p->name != nullptr; ++p) {
    if (strcmp(p->name, name) == 0) return p->file;
  }
  return nullptr;
}

int get_preprocessors_num(KorvuEnv_ptr env) {
  int n = 0;
  // The terminating entry is not counted, so the list made by init_preprocessors gives 2; without
  // a list the result is 0.
  for (Preprocessor* p = preprocessors(env); p != nullptr && p->name != nullptr; ++p) ++n;
  return n;
}

// Returns a new string in which each name is followed by a blank, the last one included: "cpp m4
// ".
char* get_preprocessor_names(KorvuEnv_ptr env) {
  std::string names;
  for (Preprocessor* p = preprocessors(env); p != nullptr && p->name != nullptr; ++p) {
    names += p->name;
    names += ' ';
  }
  return util_strsav(names.c_str());
}

// Runs the built-in "source" with the given arguments. The script and the
// prompt loop must not go through the user's aliases: "alias source echo"
// would otherwise turn the prompt into an endless echo.
static int run_source(KorvuEnv_ptr env, std::initializer_list<const char*> args) {
  // The words are copied because the command takes modifiable strings, which literals are not.
  std::vector<char*> argv{util_strsav("source")};
  for (const char* arg : args) argv.push_back(util_strsav(arg));
  argv.push_back(nullptr);
  // The closing null is not counted: the arguments "-ip" and "-" give argc 3 and a vector of four
  // entries.
  int argc = static_cast<int>(argv.size()) - 1;
  int code = com_dispatch(env, argc, argv.data());
  for (int i = 0; i < argc; ++i) FREE(argv[i]);
  return code;
}

// Returns false when the source command ended with code -4 and true in the other cases; the exit
// status goes out through status in both. Batch mode, a command line that ends the run and a
// missing script all return before any prompt appears.
static bool korvu_core_main_flow(KorvuEnv_ptr env, int argc, const char** argv, int* status) {
  OptsHandler_ptr opts = node_env_options(env);
  StreamMgr_ptr streams = node_env_streams(env);
  *status = 0;
  set_pgm_path(opts, argv[0]);

  int parsed = cinit_parse_cmd_line(env, argc, argv);
  // Any nonzero result ends the run and becomes the exit status unchanged.
  if (parsed != 0) {
    *status = parsed;
    return true;
  }

  FILE* out = StreamMgr_get_output_stream(streams);
  if (opt_batch(opts)) {
    if (!opt_get_quiet_mode(opts)) korvu_core_data()->banner_fun(out);
    Logger_vlog(node_env_logger(env), opts, 1, "Starting the batch interaction.\n");
    korvu_core_data()->batch_fun(env);
    *status = 0;
    return true;
  }
  if (!opt_get_quiet_mode(opts)) korvu_core_data()->banner_fun(out);
  // The user's start-up file comes before the script, so its settings are in force there and the
  // script can override them.
  if (!opt_ignore_init_file(opts)) Cmd_Misc_KorvurcSource(env);

  int code;
  const char* script = get_script_file(opts);
  if (script != nullptr) {
    if (access(script, F_OK) != 0) {
      StreamMgr_print_error(streams, "No such file or directory. Exiting...\n");
      *status = -1;
      return true;
    }
    // A script that ends with a code of 0 or more is followed by the prompt loop below; a negative
    // code ends the session without a prompt.
    code = run_source(env, {script});
  } else {
    code = run_source(env, {"-ip", "-"});
  }
  while (code >= 0) code = run_source(env, {"-ip", "-"});

  // Negative codes end the session: -4 gives status 0 and the result false, -3 and -5 give status
  // -1, and the other ones give status 0.
  if (code == -4) {
    *status = 0;
    return false;
  }
  *status = (code == -3 || code == -5) ? -1 : 0;
  return true;
}

namespace {

struct MainFlowCall {
  std::function<void()> body;
  // Carries an exception from the thread to the caller; null when the body returned normally.
  std::exception_ptr error;
  sigset_t signals;  // the caller's mask, restored in the thread
};

// A new thread inherits the mask of its creator, which has everything blocked at that moment, so
// the caller's own mask is put back before the body runs.
void* run_main_flow_call(void* arg) {
  auto* call = static_cast<MainFlowCall*>(arg);
  pthread_sigmask(SIG_SETMASK, &call->signals, nullptr);
  try {
    call->body();
  } catch (...) {
    // An exception that left the start function would terminate the process, so it is stored here
    // and thrown again in the calling thread.
    call->error = std::current_exception();
  }
  return nullptr;
}

// Machine-written models nest expressions thousands deep, and the parser's
// walks, the flattener, the type checker and the encoders recurse on them:
// the main flow runs on a thread whose stack is reserved large (pages are
// committed only as they are used). The calling thread blocks the signals
// meanwhile, so an interrupt reaches the thread that polls for it.
}  // namespace

// Runs body to its end before returning, on a separate thread when one can be made and otherwise
// directly. Its exceptions reach the caller either way.
void KorvuCore_run_on_large_stack(const std::function<void()>& body) {
  // One gibibyte of reserved address space with 64-bit pointers, 256 mebibytes with 32-bit ones,
  // where the address space itself is scarce.
  constexpr size_t kStackBytes = sizeof(void*) >= 8 ? size_t{1} << 30 : size_t{256} << 20;
  MainFlowCall call{body, nullptr, {}};
  sigset_t all;
  sigfillset(&all);
  pthread_attr_t attr;
  pthread_t thread;
  bool started = false;
  if (pthread_attr_init(&attr) == 0) {
    // The signals are blocked before the thread exists, so none can reach this thread in between.
    // The old mask is saved in call, from where both threads restore it.
    if (pthread_attr_setstacksize(&attr, kStackBytes) == 0 &&
        pthread_sigmask(SIG_BLOCK, &all, &call.signals) == 0) {
      started = pthread_create(&thread, &attr, run_main_flow_call, &call) == 0;
      // The thread works on call, which lives on this stack, so the function must not go on before
      // the thread has ended.
      if (started) pthread_join(thread, nullptr);
      // Needed also when no thread was created, or the fallback below would run with all signals
      // blocked.
      pthread_sigmask(SIG_SETMASK, &call.signals, nullptr);
    }
    pthread_attr_destroy(&attr);
  }
  if (!started) {
    body();  // no thread to be had: the ordinary stack
    return;
  }
  // Thrown only after the mask and the attributes have been restored, so the caller's error
  // handling finds its usual state.
  if (call.error) std::rethrow_exception(call.error);
}

bool KorvuCore_main(KorvuEnv_ptr env, int argc, const char** argv, int* status) {
  bool result = true;
  // Capturing by reference works because the call returns only after the flow has ended; result
  // and status are then complete and visible to this thread.
  KorvuCore_run_on_large_stack([&] { result = korvu_core_main_flow(env, argc, argv, status); });
  return result;
}
