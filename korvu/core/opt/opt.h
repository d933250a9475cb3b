// The core options: Opt_Pkg_init creates the environment's options handler
// and registers them; the accessors below spare other packages from spelling
// option names.
#ifndef KORVU_CORE_OPT_OPT_H
#define KORVU_CORE_OPT_OPT_H

#include <cstdio>

#include "korvu/core/opt/OptTable.h"
#include "korvu/core/opt/OptsHandler.h"

// An opaque pointer: users of this header can pass an environment along without including its
// definition, and only code that includes KorvuEnv.h works with what is inside.
typedef struct KorvuEnv_TAG* KorvuEnv_ptr;

// Needs a live environment and must run before any accessor below, since they all take the handler
// it creates. The library directory is asked for once, during this call, so a hook installed later
// no longer affects the default of "open_path". The preprocessor list is still empty when it
// returns.
void Opt_Pkg_init(KorvuEnv_ptr env);
// Ends the life of the handler: every OptsHandler_ptr taken from this environment is dangling
// afterwards, so packages that still read options have to be shut down first. If the environment
// holds no handler, nothing is destroyed.
void Opt_Pkg_deinit(KorvuEnv_ptr env);

// Services of the layers above the options package that the core options'
// checks and triggers use. Each layer installs its own when it starts; while
// a hook is missing its layer does not exist, and the trigger has nothing
// to act on.
typedef struct OptHooks_TAG {
  // Decision-diagram manager of the environment: switch automatic
  // reordering on with a method code, or off.
  void (*dd_autodyn_enable)(KorvuEnv_ptr env, int method);
  // Install it together with dd_autodyn_enable: the triggers test only that one for null before
  // they call either. It can be called when reordering is already off, for instance when the
  // method is changed while "dynamic_reorder" is 0.
  void (*dd_autodyn_disable)(KorvuEnv_ptr env);
  // Trace manager: make the plugin the default; false when it is refused.
  bool (*trace_set_default_plugin)(KorvuEnv_ptr env, int plugin);
  // SAT layer: the canonical name of a solver or null; the list of solvers.
  const char* (*sat_normalize_name)(const char* name);
  // Writes to a stream that stays the caller's. The check of "sat_solver" passes the error stream
  // here after it has refused a name, and skips the listing if this hook is null.
  void (*sat_print_available)(FILE* file);
  // New string listing the available solvers.
  char* (*sat_available_solvers)();
  // Start-up: the program file of a preprocessor (new string) or null.
  char* (*preprocessor_filename)(KorvuEnv_ptr env, const char* name);
  // Start-up: the library directory (new string), for "open_path".
  char* (*obtain_library)();
} OptHooks;

// Gives the one structure shared by all environments of the process, never null and not to be
// freed. A layer fills in its own members and leaves the others alone. Install a hook before the
// options that use it are set: a "reorder_method" set earlier is stored without reaching the
// decision-diagram manager, and a "sat_solver" set earlier is not checked.
OptHooks* Opt_get_hooks();

// The core options, in registration order (see OptTable.h for the
// columns). "open_path" is registered before them: its default is built
// from the library directory at start-up.
// clang-format off
#define KORVU_CORE_OPTIONS(X) \
  X(TEXT, OPT_PROGRAM_NAME, "program_name", "Korvu", false, NONE, NONE, NONE, set_pgm_name, NONE, reset_pgm_name, get_pgm_name) \
  X(TEXT, OPT_PROGRAM_PATH, "program_path", nullptr, false, NONE, NONE, NONE, set_pgm_path, NONE, reset_pgm_path, get_pgm_path) \
  X(TEXT, OPT_INPUT_FILE, "input_file", nullptr, true, NONE, NONE, NONE, set_input_file, NONE, reset_input_file, get_input_file) \
  X(TEXT, OPT_PP_CPP_PATH, "pp_cpp_path", nullptr, true, NONE, NONE, opt_pp_cpp_path_trigger, set_pp_cpp_path, NONE, reset_pp_cpp_path, get_pp_cpp_path) \
  X(TEXT, OPT_PP_M4_PATH, "pp_m4_path", nullptr, true, NONE, NONE, opt_pp_m4_path_trigger, set_pp_m4_path, NONE, reset_pp_m4_path, get_pp_m4_path) \
  X(TEXT, OPT_SCRIPT_FILE, "script_file", nullptr, false, NONE, NONE, opt_script_file_trigger, set_script_file, NONE, reset_script_file, get_script_file) \
  X(BOOL, OPT_QUIET_MODE, "quiet_mode", false, false, NONE, NONE, NONE, set_quiet_mode, unset_quiet_mode, NONE, opt_get_quiet_mode) \
  X(TEXT, OPT_INPUT_ORDER_FILE, "input_order_file", nullptr, true, NONE, NONE, NONE, set_input_order_file, NONE, reset_input_order_file, get_input_order_file) \
  X(TEXT, OPT_OUTPUT_ORDER_FILE, "output_order_file", "temp.ord", true, NONE, NONE, NONE, set_output_order_file, NONE, reset_output_order_file, get_output_order_file) \
  X(TEXT, OPT_TRANS_ORDER_FILE, "trans_order_file", nullptr, true, NONE, NONE, opt_trans_order_file_trigger, set_trans_order_file, NONE, reset_trans_order_file, get_trans_order_file) \
  X(TEXT, OPT_OUTPUT_FLATTEN_MODEL_FILE, "output_flatten_model_file", nullptr, true, NONE, NONE, NONE, set_output_flatten_model_file, NONE, reset_output_flatten_model_file, get_output_flatten_model_file) \
  X(TEXT, OPT_OUTPUT_BOOLEAN_MODEL_FILE, "output_boolean_model_file", nullptr, true, NONE, NONE, NONE, set_output_boolean_model_file, NONE, reset_output_boolean_model_file, get_output_boolean_model_file) \
  X(INT, OPT_OUTPUT_WORD_FORMAT, "output_word_format", 10, true, NONE, word_format_check, NONE, set_output_word_format, NONE, NONE, get_output_word_format) \
  X(BOOL, OPT_BACKWARD_COMPATIBILITY, "backward_compatibility", false, true, NONE, NONE, NONE, set_backward_comp, unset_backward_comp, NONE, opt_backward_comp) \
  X(BOOL, OPT_TYPE_CHECKING_WARNING_ON, "type_checking_warning_on", true, true, NONE, NONE, NONE, set_type_checking_warning_on, unset_type_checking_warning_on, NONE, opt_type_checking_warning_on) \
  X(INT, OPT_VERBOSE_LEVEL, "verbose_level", 0, true, NONE, NONE, NONE, set_verbose_level, NONE, NONE, get_verbose_level) \
  X(INT, OPT_DEFAULT_TRACE_PLUGIN, "default_trace_plugin", 0, true, NONE, NONE, opt_trace_plugin_trigger, set_default_trace_plugin, NONE, NONE, get_default_trace_plugin) \
  X(TEXT, OPT_RUN_CPP, "run_cpp", "", false, NONE, NONE, opt_run_cpp_trigger, NONE, NONE, NONE, NONE) \
  X(TEXT, OPT_PP_LIST, "pp_list", "", true, NONE, NONE, opt_pp_list_trigger, NONE, NONE, NONE, get_pp_list) \
  X(INT, OPT_SHOWN_STATES, "shown_states", 25, true, NONE, shown_states_check, NONE, set_shown_states_level, NONE, NONE, opt_shown_states_level) \
  X(BOOL, OPT_CHECK_FSM, "check_fsm", false, true, NONE, NONE, NONE, set_check_fsm, unset_check_fsm, NONE, opt_check_fsm) \
  X(BOOL, OPT_IGNORE_SPEC, "ignore_spec", false, false, NONE, NONE, NONE, set_ignore_spec, unset_ignore_spec, NONE, opt_ignore_spec) \
  X(BOOL, OPT_IGNORE_COMPUTE, "ignore_compute", false, false, NONE, NONE, NONE, set_ignore_compute, unset_ignore_compute, NONE, opt_ignore_compute) \
  X(BOOL, OPT_IGNORE_LTLSPEC, "ignore_ltlspec", false, false, NONE, NONE, NONE, set_ignore_ltlspec, unset_ignore_ltlspec, NONE, opt_ignore_ltlspec) \
  X(BOOL, OPT_IGNORE_PSLSPEC, "ignore_pslspec", false, false, NONE, NONE, NONE, set_ignore_pslspec, unset_ignore_pslspec, NONE, opt_ignore_pslspec) \
  X(BOOL, OPT_IGNORE_INVAR, "ignore_invar", false, false, NONE, NONE, NONE, set_ignore_invar, unset_ignore_invar, NONE, opt_ignore_invar) \
  X(BOOL, OPT_FORWARD_SEARCH, "forward_search", true, true, NONE, NONE, opt_set_reachable_states_trigger, set_forward_search, unset_forward_search, NONE, opt_forward_search) \
  X(BOOL, OPT_LTL_TABLEAU_FORWARD_SEARCH, "ltl_tableau_forward_search", false, true, NONE, NONE, NONE, set_ltl_tableau_forward_search, unset_ltl_tableau_forward_search, NONE, opt_ltl_tableau_forward_search) \
  X(BOOL, OPT_USE_REACHABLE_STATES, "use_reachable_states", true, false, NONE, NONE, NONE, set_use_reachable_states, unset_use_reachable_states, NONE, opt_use_reachable_states) \
  X(BOOL, OPT_PRINT_REACHABLE, "print_reachable", false, false, NONE, NONE, opt_set_reachable_states_trigger, set_print_reachable, unset_print_reachable, NONE, opt_print_reachable) \
  X(BOOL, OPT_ENABLE_REORDER, "enable_reorder", false, false, NONE, NONE, opt_dynamic_reorder_trigger, set_reorder, unset_reorder, NONE, opt_reorder) \
  X(ENUM, OPT_REORDER_METHOD, "reorder_method", "sift", true, reorder_methods, NONE, opt_reorder_method_trigger, NONE, NONE, NONE, get_reorder_method) \
  X(BOOL, OPT_DYNAMIC_REORDER, "dynamic_reorder", false, true, NONE, NONE, opt_dynamic_reorder_trigger, set_dynamic_reorder, unset_dynamic_reorder, NONE, opt_dynamic_reorder) \
  X(BOOL, OPT_ENABLE_SEXP2BDD_CACHING, "enable_sexp2bdd_caching", true, true, NONE, NONE, NONE, set_enable_sexp2bdd_caching, unset_enable_sexp2bdd_caching, NONE, opt_enable_sexp2bdd_caching) \
  X(BOOL, OPT_BATCH, "batch", true, false, NONE, NONE, NONE, set_batch, unset_batch, NONE, opt_batch) \
  X(ENUM, OPT_PARTITION_METHOD, "partition_method", "Threshold", true, partition_methods, NONE, NONE, set_partition_method, NONE, reset_partitioning_method, get_partition_method) \
  X(INT, OPT_CONJ_PART_THRESHOLD, "conj_part_threshold", 1000, true, NONE, NONE, NONE, set_conj_part_threshold, NONE, reset_conj_part_threshold, get_conj_part_threshold) \
  X(INT, OPT_IMAGE_CLUSTER_SIZE, "image_cluster_size", 1000, true, NONE, NONE, NONE, set_image_cluster_size, NONE, reset_image_cluster_size, get_image_cluster_size) \
  X(BOOL, OPT_IWLS95PREORDER, "iwls95preorder", false, true, NONE, NONE, NONE, set_iwls95_preorder, unset_iwls95_preorder, NONE, opt_iwls95_preorder) \
  X(BOOL, OPT_AFFINITY, "affinity", true, true, NONE, NONE, NONE, set_affinity, unset_affinity, NONE, opt_affinity) \
  X(BOOL, OPT_APPEND_CLUSTERS, "append_clusters", true, false, NONE, NONE, NONE, set_append_clusters, unset_append_clusters, NONE, opt_append_clusters) \
  X(BOOL, OPT_IGNORE_INIT_FILE, "ignore_init_file", false, true, NONE, NONE, NONE, set_ignore_init_file, unset_ignore_init_file, NONE, opt_ignore_init_file) \
  X(BOOL, OPT_AG_ONLY_SEARCH, "ag_only_search", false, true, NONE, NONE, NONE, set_ag_only, unset_ag_only, NONE, opt_ag_only) \
  X(BOOL, OPT_CONE_OF_INFLUENCE, "cone_of_influence", false, true, NONE, NONE, NONE, set_cone_of_influence, unset_cone_of_influence, NONE, opt_cone_of_influence) \
  X(BOOL, OPT_LIST_PROPERTIES, "list_properties", false, false, NONE, NONE, NONE, set_list_properties, unset_list_properties, NONE, opt_list_properties) \
  X(ENUM, OPT_PROP_PRINT_METHOD, "prop_print_method", "formula", true, prop_print_methods, NONE, NONE, NONE, NONE, reset_prop_print_method, get_prop_print_method) \
  X(INT, OPT_PROP_NO, "prop_no", -1, false, NONE, NONE, NONE, set_prop_no, NONE, NONE, get_prop_no) \
  X(BOOL, OPT_USE_FAIR_STATES, "use_fair_states", true, false, NONE, NONE, NONE, set_use_fair_states, unset_use_fair_states, NONE, opt_use_fair_states) \
  X(BOOL, OPT_COUNTER_EXAMPLES, "counter_examples", true, true, NONE, NONE, NONE, set_counter_examples, unset_counter_examples, NONE, opt_counter_examples) \
  X(TEXT, OPT_TRACES_HIDING_PREFIX, "traces_hiding_prefix", "__", true, NONE, NONE, NONE, set_traces_hiding_prefix, NONE, NONE, opt_traces_hiding_prefix) \
  X(BOOL, OPT_BDD_ENCODE_WORD_BITS, "bdd_encode_word_bits", true, false, NONE, NONE, NONE, set_bdd_encoding_word_bits, unset_bdd_encoding_word_bits, NONE, opt_bdd_encoding_word_bits) \
  X(TEXT, OPT_TRACES_REGEXP, "traces_regexp", nullptr, true, NONE, NONE, opt_traces_regexp_trigger, set_traces_regexp, NONE, NONE, opt_traces_regexp) \
  X(BOOL, OPT_ON_FAILURE_SCRIPT_QUITS, "on_failure_script_quits", false, true, NONE, NONE, NONE, set_on_failure_script_quits, unset_on_failure_script_quits, NONE, opt_on_failure_script_quits) \
  X(BOOL, OPT_WRITE_ORDER_DUMPS_BITS, "write_order_dumps_bits", true, true, NONE, NONE, NONE, set_write_order_dumps_bits, unset_write_order_dumps_bits, NONE, opt_write_order_dumps_bits) \
  X(BOOL, OPT_USE_ANSI_C_DIV_OP, "use_ansi_c_div_op", true, false, NONE, NONE, NONE, NONE, unset_use_ansi_c_div_op, NONE, opt_use_ansi_c_div_op) \
  X(ENUM, OPT_VARS_ORDER_TYPE, "vars_order_type", "inputs_before_bi", true, vars_order_types, NONE, NONE, set_vars_order_type, NONE, NONE, get_vars_order_type) \
  X(ENUM, OPT_BDD_STATIC_ORDER_HEURISTICS, "bdd_static_order_heuristics", "basic", true, static_order_heuristics, NONE, NONE, set_bdd_static_order_heuristics, NONE, NONE, get_bdd_static_order_heuristics) \
  X(BOOL, OPT_SEXP_INLINING, "sexp_inlining", false, true, NONE, NONE, NONE, set_symb_inlining, unset_symb_inlining, NONE, opt_symb_inlining) \
  X(ENUM, OPT_RBC_RBC2CNF_ALGORITHM, "rbc_rbc2cnf_algorithm", "sheridan", true, rbc2cnf_algorithms, NONE, NONE, set_rbc2cnf_algorithm, NONE, unset_rbc2cnf_algorithm, get_rbc2cnf_algorithm) \
  X(BOOL, OPT_RBC_INLINING, "rbc_inlining", true, true, NONE, NONE, NONE, set_rbc_inlining, unset_rbc_inlining, NONE, opt_rbc_inlining) \
  X(BOOL, OPT_RBC_INLINING_LAZY, "rbc_inlining_lazy", false, false, NONE, NONE, opt_rbc_inlining_lazy_trigger, set_rbc_inlining_lazy, unset_rbc_inlining_lazy, NONE, opt_rbc_inlining_lazy) \
  X(TEXT, OPT_SAT_SOLVER, "sat_solver", "CdclSat", true, NONE, sat_solver_check, NONE, set_sat_solver, NONE, NONE, get_sat_solver) \
  X(BOOL, OPT_TRACES_SHOW_DEFINES, "traces_show_defines", true, true, NONE, NONE, NONE, set_show_defines_in_traces, unset_show_defines_in_traces, NONE, opt_show_defines_in_traces) \
  X(BOOL, OPT_TRACES_SHOW_DEFINES_WITH_NEXT, "traces_show_defines_with_next", true, true, NONE, NONE, NONE, set_show_defines_with_next, unset_show_defines_with_next, NONE, opt_show_defines_with_next) \
  X(ENUM, OPT_CHECK_INVAR_STRATEGY, "check_invar_strategy", "forward", true, invar_strategies, NONE, NONE, set_check_invar_strategy, NONE, NONE, opt_check_invar_strategy) \
  X(ENUM, OPT_CHECK_INVAR_FORWARD_BACKWARD_HEURISTIC, "check_invar_forward_backward_heuristic", "zigzag", true, invar_fb_heuristics, NONE, NONE, set_check_invar_fb_heuristic, NONE, NONE, opt_check_invar_fb_heuristic) \
  X(ENUM, OPT_CHECK_INVAR_BDDBMC_HEURISTIC, "check_invar_bddbmc_heuristic", "steps", true, invar_bddbmc_heuristics, NONE, NONE, set_check_invar_bddbmc_heuristic, NONE, NONE, opt_check_invar_bddbmc_heuristic) \
  X(INT, OPT_CHECK_INVAR_BDDBMC_THRESHOLD, "check_invar_bddbmc_threshold", 10, true, NONE, NONE, NONE, set_check_invar_bddbmc_heuristic_threshold, NONE, NONE, opt_check_invar_bddbmc_heuristic_threshold) \
  X(BOOL, OPT_DAGGIFIER_ENABLED, "daggifier_enabled", true, true, NONE, NONE, NONE, opt_enable_daggifier, opt_disable_daggifier, NONE, opt_is_daggifier_enabled) \
  X(INT, OPT_DAGGIFIER_COUNTER_THRESHOLD, "daggifier_counter_threshold", 3, true, NONE, NONE, NONE, opt_set_daggifier_counter_threshold, NONE, NONE, opt_get_daggifier_counter_threshold) \
  X(INT, OPT_DAGGIFIER_DEPTH_THRESHOLD, "daggifier_depth_threshold", 2, true, NONE, NONE, NONE, opt_set_daggifier_depth_threshold, NONE, NONE, opt_get_daggifier_depth_threshold) \
  X(BOOL, OPT_DAGGIFIER_STATISTICS, "daggifier_statistics", false, true, NONE, NONE, NONE, set_daggifier_statistics, unset_daggifier_statistics, NONE, opt_get_daggifier_statistics) \
  X(ENUM, OPT_OREG_JUSTICE_EMPTINESS_BDD_ALGORITHM, "oreg_justice_emptiness_bdd_algorithm", "EL_bwd", true, justice_algorithms, NONE, NONE, set_oreg_justice_emptiness_bdd_algorithm, NONE, reset_oreg_justice_emptiness_bdd_algorithm, get_oreg_justice_emptiness_bdd_algorithm) \
  X(BOOL, OPT_USE_COI_SIZE_SORTING, "use_coi_size_sorting", true, true, NONE, NONE, NONE, set_use_coi_size_sorting, unset_use_coi_size_sorting, NONE, opt_use_coi_size_sorting) \
  X(BOOL, OPT_DISABLE_SYNTACTIC_CHECKS, "disable_syntactic_checks", false, true, NONE, NONE, NONE, opt_disable_syntactic_checks, opt_enable_syntactic_checks, NONE, opt_syntactic_checks_disabled) \
  X(BOOL, OPT_KEEP_SINGLE_VALUE_VARS, "keep_single_value_vars", false, true, NONE, NONE, NONE, set_keep_single_value_vars, unset_keep_single_value_vars, NONE, opt_keep_single_value_vars) \
  X(INT, OPT_DEFAULT_SIMULATION_STEPS, "default_simulation_steps", 10, true, NONE, NONE, NONE, set_default_simulation_steps, NONE, reset_default_simulation_steps, get_default_simulation_steps) \
  X(BOOL, OPT_LTL2SMV_SINGLE_JUSTICE, "ltl2smv_single_justice", false, true, NONE, NONE, NONE, set_ltl2smv_single_justice, NONE, unset_ltl2smv_single_justice, opt_ltl2smv_single_justice) \
  X(BOOL, OPT_BOOLEAN_CONVERSION_USES_PREDICATE_NORMALIZATION, "boolean_conversion_uses_predicate_normalization", false, true, NONE, NONE, NONE, set_boolconv_uses_prednorm, NONE, unset_boolconv_uses_prednorm, opt_boolconv_uses_prednorm) \
  X(BOOL, OPT_EXPAND_WORDARRAYS, "expand_wordarrays", false, true, NONE, NONE, NONE, set_expand_wordarrays, NONE, unset_expand_wordarrays, opt_expand_wordarrays)
// clang-format on

OPT_TABLE_DECLARE(KORVU_CORE_OPTIONS)

// The rows of the table, for walks over every core option.
const OptRow* Opt_core_rows(int* count);

// Accessors beyond the table's pattern.
bool set_reorder_method(OptsHandler_ptr opts, int code);
// Takes one of the texts "name", "index", "truncated" or "formula", not the code that
// get_prop_print_method returns. The result tells whether the handler took the value.
bool set_prop_print_method(OptsHandler_ptr opts, const char* text);

// An empty text sets ""; any other is filtered to the preprocessors that
// exist and the filtered list is set.
bool set_pp_list(OptsHandler_ptr opts, const char* text, KorvuEnv_ptr env);
// True while "output_order_file" is "temp.ord", whether by default or because someone set that
// same name; false for a null name. It cannot tell a user's choice from the default.
bool is_default_order_file(OptsHandler_ptr opts);
// Tells whether an order file for the transition clusters has been named; get_trans_order_file
// gives the name itself. The option defaults to null, so the answer is false until it is set. An
// empty name is not null and would count as given.
bool opt_trans_order_file(OptsHandler_ptr opts);
// This and the next four compare the current "verbose_level" with the given level, reading the
// option on every call, so a change takes effect at once. The level defaults to 0, so here only 0
// matches at first.
bool opt_verbose_level_eq(OptsHandler_ptr opts, int level);
// Strict: with the verbose level at 2, a level of 1 gives true and a level of 2 gives false.
// Asking for more than 0 therefore means "the user wants some output".
bool opt_verbose_level_gt(OptsHandler_ptr opts, int level);
// Includes the level itself: with the verbose level at 2, both 1 and 2 give true and 3 gives
// false. Guarding a message with level 1 has the same effect as asking opt_verbose_level_gt for 0.
bool opt_verbose_level_ge(OptsHandler_ptr opts, int level);
// The exact opposite of opt_verbose_level_ge for the same level, so one of the two holds at any
// moment. At the default of 0, a level of 1 gives true.
bool opt_verbose_level_lt(OptsHandler_ptr opts, int level);
// The exact opposite of opt_verbose_level_gt. Nothing limits the option to positive numbers here,
// so a negative verbose level also passes the test against 0.
bool opt_verbose_level_le(OptsHandler_ptr opts, int level);
// This setter and the two after it write the same option, "partition_method", so each replaces the
// choice made by the others. A caller that wants only a temporary change must read
// get_partition_method first and put the old method back.
bool set_monolithic(OptsHandler_ptr opts);
// Selects "Threshold", which is also the default, so on a fresh handler it leaves the method as it
// was. The cluster limit is a separate option, "conj_part_threshold", and is not touched.
bool set_conj_partitioning(OptsHandler_ptr opts);
// Selects "Iwls95CP". Only the method changes: related options such as "image_cluster_size" and
// "iwls95preorder" keep their values and have to be set on their own.
bool set_iwls95cp_partitioning(OptsHandler_ptr opts);
// The three tests read one stored code, so at most one of them is true at a time. This one answers
// for code 0 and is false on a fresh handler.
bool opt_monolithic(OptsHandler_ptr opts);
// True for code 1. As the default "Threshold" has that code, this is the test that holds until
// another method is chosen.
bool opt_conj_partitioning(OptsHandler_ptr opts);
// True for code 2, that is, after set_iwls95cp_partitioning or after the option was set to
// "Iwls95CP" by its name.
bool opt_iwls95cp_partitioning(OptsHandler_ptr opts);
// Writes the names on one line, separated by commas and without a newline, so the caller can place
// them inside a longer message and has to end the line itself. The stream must be open for writing
// and is not closed.
void print_partition_method(FILE* output_stream);
// Translates a strategy code as returned by opt_check_invar_strategy, for example 2 into
// "forward-backward" and 3 into "bdd-bmc". It needs no handler, so it also serves for a code that
// is not the current setting.
const char* opt_check_invar_strategy_to_string(int code);
// For codes of the forward-backward heuristic only: 0 is "zigzag" and 1 is "smallest". The three
// heuristics and strategies number their values from 0 independently, so a code handed to the
// wrong function yields a plausible but false name.
const char* opt_check_invar_fb_heuristic_to_string(int code);
// For codes of "check_invar_bddbmc_heuristic": 0 is "steps" and 1 is "size". The threshold that
// goes with it is a number in its own option and has no text form here.
const char* opt_check_invar_bddbmc_heuristic_to_string(int code);
// Name of the strategy in force now, read from the handler and then translated; "forward" on a
// fresh handler. Use it for messages, and compare codes instead of texts when a decision depends
// on the strategy.
const char* opt_check_invar_strategy_as_string(OptsHandler_ptr opts);
// Name of the current forward-backward heuristic, "zigzag" by default. It reports the option
// whatever the strategy is, so a result does not mean that the heuristic is in use.
const char* opt_check_invar_fb_heuristic_as_string(OptsHandler_ptr opts);
// Name of the current heuristic for the "bdd-bmc" strategy, "steps" by default. Like the one
// above, it does not look at which strategy is selected.
const char* opt_check_invar_bddbmc_heuristic_as_string(OptsHandler_ptr opts);

// Splits the list at white space and keeps the preprocessors whose program
// exists; a new string of the kept names joined by single blanks.
char* remove_non_existant_pps(KorvuEnv_ptr env, const char* pp_list);

#endif
