// The core options: Opt_Pkg_init creates the environment's options handler
// and registers them; the accessors below spare other packages from spelling
// option names.
#ifndef KORVU_CORE_OPT_OPT_H
#define KORVU_CORE_OPT_OPT_H

#include <cstdio>

#include "korvu/core/opt/OptsHandler.h"

typedef struct KorvuEnv_TAG* KorvuEnv_ptr;

void Opt_Pkg_init(KorvuEnv_ptr env);
void Opt_Pkg_deinit(KorvuEnv_ptr env);

// Services of the layers above the options package that the core options'
// checks and triggers use. Each layer installs its own when it starts; while
// a hook is missing its layer does not exist, and the trigger has nothing
// to act on.
typedef struct OptHooks_TAG {
  // Decision-diagram manager of the environment: switch automatic
  // reordering on with a method code, or off.
  void (*dd_autodyn_enable)(KorvuEnv_ptr env, int method);
  void (*dd_autodyn_disable)(KorvuEnv_ptr env);
  // Trace manager: make the plugin the default; false when it is refused.
  bool (*trace_set_default_plugin)(KorvuEnv_ptr env, int plugin);
  // SAT layer: the canonical name of a solver or null; the list of solvers.
  const char* (*sat_normalize_name)(const char* name);
  void (*sat_print_available)(FILE* file);
  // New string listing the available solvers.
  char* (*sat_available_solvers)();
  // Start-up: the program file of a preprocessor (new string) or null.
  char* (*preprocessor_filename)(KorvuEnv_ptr env, const char* name);
  // Start-up: the library directory (new string), for "open_path".
  char* (*obtain_library)();
} OptHooks;

OptHooks* Opt_get_hooks();

#define OPT_QUIET_MODE "quiet_mode"
#define OPT_BACKWARD_COMPATIBILITY "backward_compatibility"
#define OPT_TYPE_CHECKING_WARNING_ON "type_checking_warning_on"
#define OPT_CHECK_FSM "check_fsm"
#define OPT_IGNORE_SPEC "ignore_spec"
#define OPT_IGNORE_COMPUTE "ignore_compute"
#define OPT_IGNORE_LTLSPEC "ignore_ltlspec"
#define OPT_IGNORE_PSLSPEC "ignore_pslspec"
#define OPT_IGNORE_INVAR "ignore_invar"
#define OPT_FORWARD_SEARCH "forward_search"
#define OPT_LTL_TABLEAU_FORWARD_SEARCH "ltl_tableau_forward_search"
#define OPT_USE_REACHABLE_STATES "use_reachable_states"
#define OPT_PRINT_REACHABLE "print_reachable"
#define OPT_ENABLE_REORDER "enable_reorder"
#define OPT_DYNAMIC_REORDER "dynamic_reorder"
#define OPT_ENABLE_SEXP2BDD_CACHING "enable_sexp2bdd_caching"
#define OPT_BATCH "batch"
#define OPT_IWLS95PREORDER "iwls95preorder"
#define OPT_AFFINITY "affinity"
#define OPT_APPEND_CLUSTERS "append_clusters"
#define OPT_IGNORE_INIT_FILE "ignore_init_file"
#define OPT_AG_ONLY_SEARCH "ag_only_search"
#define OPT_CONE_OF_INFLUENCE "cone_of_influence"
#define OPT_LIST_PROPERTIES "list_properties"
#define OPT_USE_FAIR_STATES "use_fair_states"
#define OPT_COUNTER_EXAMPLES "counter_examples"
#define OPT_BDD_ENCODE_WORD_BITS "bdd_encode_word_bits"
#define OPT_ON_FAILURE_SCRIPT_QUITS "on_failure_script_quits"
#define OPT_WRITE_ORDER_DUMPS_BITS "write_order_dumps_bits"
#define OPT_USE_ANSI_C_DIV_OP "use_ansi_c_div_op"
#define OPT_SEXP_INLINING "sexp_inlining"
#define OPT_RBC_INLINING "rbc_inlining"
#define OPT_RBC_INLINING_LAZY "rbc_inlining_lazy"
#define OPT_TRACES_SHOW_DEFINES "traces_show_defines"
#define OPT_TRACES_SHOW_DEFINES_WITH_NEXT "traces_show_defines_with_next"
#define OPT_DAGGIFIER_ENABLED "daggifier_enabled"
#define OPT_DAGGIFIER_STATISTICS "daggifier_statistics"
#define OPT_USE_COI_SIZE_SORTING "use_coi_size_sorting"
#define OPT_DISABLE_SYNTACTIC_CHECKS "disable_syntactic_checks"
#define OPT_KEEP_SINGLE_VALUE_VARS "keep_single_value_vars"
#define OPT_LTL2SMV_SINGLE_JUSTICE "ltl2smv_single_justice"
#define OPT_BOOLEAN_CONVERSION_USES_PREDICATE_NORMALIZATION \
  "boolean_conversion_uses_predicate_normalization"
#define OPT_EXPAND_WORDARRAYS "expand_wordarrays"
#define OPT_PROGRAM_NAME "program_name"
#define OPT_PROGRAM_PATH "program_path"
#define OPT_INPUT_FILE "input_file"
#define OPT_PP_CPP_PATH "pp_cpp_path"
#define OPT_PP_M4_PATH "pp_m4_path"
#define OPT_SCRIPT_FILE "script_file"
#define OPT_INPUT_ORDER_FILE "input_order_file"
#define OPT_OUTPUT_ORDER_FILE "output_order_file"
#define OPT_TRANS_ORDER_FILE "trans_order_file"
#define OPT_OUTPUT_FLATTEN_MODEL_FILE "output_flatten_model_file"
#define OPT_OUTPUT_BOOLEAN_MODEL_FILE "output_boolean_model_file"
#define OPT_TRACES_HIDING_PREFIX "traces_hiding_prefix"
#define OPT_TRACES_REGEXP "traces_regexp"
#define OPT_SAT_SOLVER "sat_solver"
#define OPT_OUTPUT_WORD_FORMAT "output_word_format"
#define OPT_VERBOSE_LEVEL "verbose_level"
#define OPT_DEFAULT_TRACE_PLUGIN "default_trace_plugin"
#define OPT_SHOWN_STATES "shown_states"
#define OPT_CONJ_PART_THRESHOLD "conj_part_threshold"
#define OPT_IMAGE_CLUSTER_SIZE "image_cluster_size"
#define OPT_PROP_NO "prop_no"
#define OPT_CHECK_INVAR_BDDBMC_THRESHOLD "check_invar_bddbmc_threshold"
#define OPT_DAGGIFIER_COUNTER_THRESHOLD "daggifier_counter_threshold"
#define OPT_DAGGIFIER_DEPTH_THRESHOLD "daggifier_depth_threshold"
#define OPT_DEFAULT_SIMULATION_STEPS "default_simulation_steps"
#define OPT_REORDER_METHOD "reorder_method"
#define OPT_PARTITION_METHOD "partition_method"
#define OPT_PROP_PRINT_METHOD "prop_print_method"
#define OPT_VARS_ORDER_TYPE "vars_order_type"
#define OPT_BDD_STATIC_ORDER_HEURISTICS "bdd_static_order_heuristics"
#define OPT_RBC_RBC2CNF_ALGORITHM "rbc_rbc2cnf_algorithm"
#define OPT_CHECK_INVAR_STRATEGY "check_invar_strategy"
#define OPT_CHECK_INVAR_FORWARD_BACKWARD_HEURISTIC "check_invar_forward_backward_heuristic"
#define OPT_CHECK_INVAR_BDDBMC_HEURISTIC "check_invar_bddbmc_heuristic"
#define OPT_OREG_JUSTICE_EMPTINESS_BDD_ALGORITHM "oreg_justice_emptiness_bdd_algorithm"

bool set_quiet_mode(OptsHandler_ptr opts);
bool unset_quiet_mode(OptsHandler_ptr opts);
bool opt_get_quiet_mode(OptsHandler_ptr opts);
bool set_backward_comp(OptsHandler_ptr opts);
bool unset_backward_comp(OptsHandler_ptr opts);
bool opt_backward_comp(OptsHandler_ptr opts);
bool set_type_checking_warning_on(OptsHandler_ptr opts);
bool unset_type_checking_warning_on(OptsHandler_ptr opts);
bool opt_type_checking_warning_on(OptsHandler_ptr opts);
bool set_check_fsm(OptsHandler_ptr opts);
bool unset_check_fsm(OptsHandler_ptr opts);
bool opt_check_fsm(OptsHandler_ptr opts);
bool set_ignore_spec(OptsHandler_ptr opts);
bool unset_ignore_spec(OptsHandler_ptr opts);
bool opt_ignore_spec(OptsHandler_ptr opts);
bool set_ignore_compute(OptsHandler_ptr opts);
bool unset_ignore_compute(OptsHandler_ptr opts);
bool opt_ignore_compute(OptsHandler_ptr opts);
bool set_ignore_ltlspec(OptsHandler_ptr opts);
bool unset_ignore_ltlspec(OptsHandler_ptr opts);
bool opt_ignore_ltlspec(OptsHandler_ptr opts);
bool set_ignore_pslspec(OptsHandler_ptr opts);
bool unset_ignore_pslspec(OptsHandler_ptr opts);
bool opt_ignore_pslspec(OptsHandler_ptr opts);
bool set_ignore_invar(OptsHandler_ptr opts);
bool unset_ignore_invar(OptsHandler_ptr opts);
bool opt_ignore_invar(OptsHandler_ptr opts);
bool set_forward_search(OptsHandler_ptr opts);
bool unset_forward_search(OptsHandler_ptr opts);
bool opt_forward_search(OptsHandler_ptr opts);
bool set_ltl_tableau_forward_search(OptsHandler_ptr opts);
bool unset_ltl_tableau_forward_search(OptsHandler_ptr opts);
bool opt_ltl_tableau_forward_search(OptsHandler_ptr opts);
bool set_use_reachable_states(OptsHandler_ptr opts);
bool unset_use_reachable_states(OptsHandler_ptr opts);
bool opt_use_reachable_states(OptsHandler_ptr opts);
bool set_print_reachable(OptsHandler_ptr opts);
bool unset_print_reachable(OptsHandler_ptr opts);
bool opt_print_reachable(OptsHandler_ptr opts);
bool set_reorder(OptsHandler_ptr opts);
bool unset_reorder(OptsHandler_ptr opts);
bool opt_reorder(OptsHandler_ptr opts);
bool set_dynamic_reorder(OptsHandler_ptr opts);
bool unset_dynamic_reorder(OptsHandler_ptr opts);
bool opt_dynamic_reorder(OptsHandler_ptr opts);
bool set_enable_sexp2bdd_caching(OptsHandler_ptr opts);
bool unset_enable_sexp2bdd_caching(OptsHandler_ptr opts);
bool opt_enable_sexp2bdd_caching(OptsHandler_ptr opts);
bool set_batch(OptsHandler_ptr opts);
bool unset_batch(OptsHandler_ptr opts);
bool opt_batch(OptsHandler_ptr opts);
bool set_iwls95_preorder(OptsHandler_ptr opts);
bool unset_iwls95_preorder(OptsHandler_ptr opts);
bool opt_iwls95_preorder(OptsHandler_ptr opts);
bool set_affinity(OptsHandler_ptr opts);
bool unset_affinity(OptsHandler_ptr opts);
bool opt_affinity(OptsHandler_ptr opts);
bool set_append_clusters(OptsHandler_ptr opts);
bool unset_append_clusters(OptsHandler_ptr opts);
bool opt_append_clusters(OptsHandler_ptr opts);
bool set_ignore_init_file(OptsHandler_ptr opts);
bool unset_ignore_init_file(OptsHandler_ptr opts);
bool opt_ignore_init_file(OptsHandler_ptr opts);
bool set_ag_only(OptsHandler_ptr opts);
bool unset_ag_only(OptsHandler_ptr opts);
bool opt_ag_only(OptsHandler_ptr opts);
bool set_cone_of_influence(OptsHandler_ptr opts);
bool unset_cone_of_influence(OptsHandler_ptr opts);
bool opt_cone_of_influence(OptsHandler_ptr opts);
bool set_list_properties(OptsHandler_ptr opts);
bool unset_list_properties(OptsHandler_ptr opts);
bool opt_list_properties(OptsHandler_ptr opts);
bool set_use_fair_states(OptsHandler_ptr opts);
bool unset_use_fair_states(OptsHandler_ptr opts);
bool opt_use_fair_states(OptsHandler_ptr opts);
bool set_counter_examples(OptsHandler_ptr opts);
bool unset_counter_examples(OptsHandler_ptr opts);
bool opt_counter_examples(OptsHandler_ptr opts);
bool set_bdd_encoding_word_bits(OptsHandler_ptr opts);
bool unset_bdd_encoding_word_bits(OptsHandler_ptr opts);
bool opt_bdd_encoding_word_bits(OptsHandler_ptr opts);
bool set_on_failure_script_quits(OptsHandler_ptr opts);
bool unset_on_failure_script_quits(OptsHandler_ptr opts);
bool opt_on_failure_script_quits(OptsHandler_ptr opts);
bool set_write_order_dumps_bits(OptsHandler_ptr opts);
bool unset_write_order_dumps_bits(OptsHandler_ptr opts);
bool opt_write_order_dumps_bits(OptsHandler_ptr opts);
bool unset_use_ansi_c_div_op(OptsHandler_ptr opts);
bool opt_use_ansi_c_div_op(OptsHandler_ptr opts);
bool set_symb_inlining(OptsHandler_ptr opts);
bool unset_symb_inlining(OptsHandler_ptr opts);
bool opt_symb_inlining(OptsHandler_ptr opts);
bool set_rbc_inlining(OptsHandler_ptr opts);
bool unset_rbc_inlining(OptsHandler_ptr opts);
bool opt_rbc_inlining(OptsHandler_ptr opts);
bool set_rbc_inlining_lazy(OptsHandler_ptr opts);
bool unset_rbc_inlining_lazy(OptsHandler_ptr opts);
bool opt_rbc_inlining_lazy(OptsHandler_ptr opts);
bool set_show_defines_in_traces(OptsHandler_ptr opts);
bool unset_show_defines_in_traces(OptsHandler_ptr opts);
bool opt_show_defines_in_traces(OptsHandler_ptr opts);
bool set_show_defines_with_next(OptsHandler_ptr opts);
bool unset_show_defines_with_next(OptsHandler_ptr opts);
bool opt_show_defines_with_next(OptsHandler_ptr opts);
bool opt_enable_daggifier(OptsHandler_ptr opts);
bool opt_disable_daggifier(OptsHandler_ptr opts);
bool opt_is_daggifier_enabled(OptsHandler_ptr opts);
bool set_daggifier_statistics(OptsHandler_ptr opts);
bool unset_daggifier_statistics(OptsHandler_ptr opts);
bool opt_get_daggifier_statistics(OptsHandler_ptr opts);
bool set_use_coi_size_sorting(OptsHandler_ptr opts);
bool unset_use_coi_size_sorting(OptsHandler_ptr opts);
bool opt_use_coi_size_sorting(OptsHandler_ptr opts);
bool opt_disable_syntactic_checks(OptsHandler_ptr opts);
bool opt_enable_syntactic_checks(OptsHandler_ptr opts);
bool opt_syntactic_checks_disabled(OptsHandler_ptr opts);
bool set_keep_single_value_vars(OptsHandler_ptr opts);
bool unset_keep_single_value_vars(OptsHandler_ptr opts);
bool opt_keep_single_value_vars(OptsHandler_ptr opts);
bool set_ltl2smv_single_justice(OptsHandler_ptr opts);
bool unset_ltl2smv_single_justice(OptsHandler_ptr opts);
bool opt_ltl2smv_single_justice(OptsHandler_ptr opts);
bool set_boolconv_uses_prednorm(OptsHandler_ptr opts);
bool unset_boolconv_uses_prednorm(OptsHandler_ptr opts);
bool opt_boolconv_uses_prednorm(OptsHandler_ptr opts);
bool set_expand_wordarrays(OptsHandler_ptr opts);
bool unset_expand_wordarrays(OptsHandler_ptr opts);
bool opt_expand_wordarrays(OptsHandler_ptr opts);
bool set_pgm_name(OptsHandler_ptr opts, const char* value);
bool reset_pgm_name(OptsHandler_ptr opts);
char* get_pgm_name(OptsHandler_ptr opts);
bool set_pgm_path(OptsHandler_ptr opts, const char* value);
bool reset_pgm_path(OptsHandler_ptr opts);
char* get_pgm_path(OptsHandler_ptr opts);
bool set_input_file(OptsHandler_ptr opts, const char* value);
bool reset_input_file(OptsHandler_ptr opts);
char* get_input_file(OptsHandler_ptr opts);
bool set_pp_cpp_path(OptsHandler_ptr opts, const char* value);
bool reset_pp_cpp_path(OptsHandler_ptr opts);
char* get_pp_cpp_path(OptsHandler_ptr opts);
bool set_pp_m4_path(OptsHandler_ptr opts, const char* value);
bool reset_pp_m4_path(OptsHandler_ptr opts);
char* get_pp_m4_path(OptsHandler_ptr opts);
bool set_script_file(OptsHandler_ptr opts, const char* value);
bool reset_script_file(OptsHandler_ptr opts);
char* get_script_file(OptsHandler_ptr opts);
bool set_input_order_file(OptsHandler_ptr opts, const char* value);
bool reset_input_order_file(OptsHandler_ptr opts);
char* get_input_order_file(OptsHandler_ptr opts);
bool set_output_order_file(OptsHandler_ptr opts, const char* value);
bool reset_output_order_file(OptsHandler_ptr opts);
char* get_output_order_file(OptsHandler_ptr opts);
bool set_trans_order_file(OptsHandler_ptr opts, const char* value);
bool reset_trans_order_file(OptsHandler_ptr opts);
char* get_trans_order_file(OptsHandler_ptr opts);
bool set_output_flatten_model_file(OptsHandler_ptr opts, const char* value);
bool reset_output_flatten_model_file(OptsHandler_ptr opts);
char* get_output_flatten_model_file(OptsHandler_ptr opts);
bool set_output_boolean_model_file(OptsHandler_ptr opts, const char* value);
bool reset_output_boolean_model_file(OptsHandler_ptr opts);
char* get_output_boolean_model_file(OptsHandler_ptr opts);
bool set_traces_hiding_prefix(OptsHandler_ptr opts, const char* value);
char* opt_traces_hiding_prefix(OptsHandler_ptr opts);
bool set_traces_regexp(OptsHandler_ptr opts, const char* value);
char* opt_traces_regexp(OptsHandler_ptr opts);
bool set_sat_solver(OptsHandler_ptr opts, const char* value);
char* get_sat_solver(OptsHandler_ptr opts);
bool set_output_word_format(OptsHandler_ptr opts, int value);
int get_output_word_format(OptsHandler_ptr opts);
bool set_verbose_level(OptsHandler_ptr opts, int value);
int get_verbose_level(OptsHandler_ptr opts);
bool set_default_trace_plugin(OptsHandler_ptr opts, int value);
int get_default_trace_plugin(OptsHandler_ptr opts);
bool set_shown_states_level(OptsHandler_ptr opts, int value);
int opt_shown_states_level(OptsHandler_ptr opts);
bool set_conj_part_threshold(OptsHandler_ptr opts, int value);
bool reset_conj_part_threshold(OptsHandler_ptr opts);
int get_conj_part_threshold(OptsHandler_ptr opts);
bool set_image_cluster_size(OptsHandler_ptr opts, int value);
bool reset_image_cluster_size(OptsHandler_ptr opts);
int get_image_cluster_size(OptsHandler_ptr opts);
bool set_prop_no(OptsHandler_ptr opts, int value);
int get_prop_no(OptsHandler_ptr opts);
bool set_check_invar_bddbmc_heuristic_threshold(OptsHandler_ptr opts, int value);
int opt_check_invar_bddbmc_heuristic_threshold(OptsHandler_ptr opts);
bool opt_set_daggifier_counter_threshold(OptsHandler_ptr opts, int value);
int opt_get_daggifier_counter_threshold(OptsHandler_ptr opts);
bool opt_set_daggifier_depth_threshold(OptsHandler_ptr opts, int value);
int opt_get_daggifier_depth_threshold(OptsHandler_ptr opts);
bool set_default_simulation_steps(OptsHandler_ptr opts, int value);
bool reset_default_simulation_steps(OptsHandler_ptr opts);
int get_default_simulation_steps(OptsHandler_ptr opts);
bool set_reorder_method(OptsHandler_ptr opts, int code);
int get_reorder_method(OptsHandler_ptr opts);
bool set_partition_method(OptsHandler_ptr opts, int code);
int get_partition_method(OptsHandler_ptr opts);
bool reset_partitioning_method(OptsHandler_ptr opts);
int get_prop_print_method(OptsHandler_ptr opts);
bool reset_prop_print_method(OptsHandler_ptr opts);
bool set_vars_order_type(OptsHandler_ptr opts, int code);
int get_vars_order_type(OptsHandler_ptr opts);
bool set_bdd_static_order_heuristics(OptsHandler_ptr opts, int code);
int get_bdd_static_order_heuristics(OptsHandler_ptr opts);
bool set_rbc2cnf_algorithm(OptsHandler_ptr opts, int code);
int get_rbc2cnf_algorithm(OptsHandler_ptr opts);
bool unset_rbc2cnf_algorithm(OptsHandler_ptr opts);
bool set_check_invar_strategy(OptsHandler_ptr opts, int code);
int opt_check_invar_strategy(OptsHandler_ptr opts);
bool set_check_invar_fb_heuristic(OptsHandler_ptr opts, int code);
int opt_check_invar_fb_heuristic(OptsHandler_ptr opts);
bool set_check_invar_bddbmc_heuristic(OptsHandler_ptr opts, int code);
int opt_check_invar_bddbmc_heuristic(OptsHandler_ptr opts);
bool set_oreg_justice_emptiness_bdd_algorithm(OptsHandler_ptr opts, int code);
int get_oreg_justice_emptiness_bdd_algorithm(OptsHandler_ptr opts);
bool reset_oreg_justice_emptiness_bdd_algorithm(OptsHandler_ptr opts);

// An empty text sets ""; any other is filtered to the preprocessors that
// exist and the filtered list is set.
bool set_pp_list(OptsHandler_ptr opts, const char* text, KorvuEnv_ptr env);
char* get_pp_list(OptsHandler_ptr opts);
bool is_default_order_file(OptsHandler_ptr opts);
bool opt_trans_order_file(OptsHandler_ptr opts);
bool opt_verbose_level_eq(OptsHandler_ptr opts, int level);
bool opt_verbose_level_gt(OptsHandler_ptr opts, int level);
bool opt_verbose_level_ge(OptsHandler_ptr opts, int level);
bool opt_verbose_level_lt(OptsHandler_ptr opts, int level);
bool opt_verbose_level_le(OptsHandler_ptr opts, int level);
bool set_monolithic(OptsHandler_ptr opts);
bool set_conj_partitioning(OptsHandler_ptr opts);
bool set_iwls95cp_partitioning(OptsHandler_ptr opts);
bool opt_monolithic(OptsHandler_ptr opts);
bool opt_conj_partitioning(OptsHandler_ptr opts);
bool opt_iwls95cp_partitioning(OptsHandler_ptr opts);
void print_partition_method(FILE* output_stream);
bool set_prop_print_method(OptsHandler_ptr opts, const char* text);
const char* opt_check_invar_strategy_to_string(int code);
const char* opt_check_invar_fb_heuristic_to_string(int code);
const char* opt_check_invar_bddbmc_heuristic_to_string(int code);
const char* opt_check_invar_strategy_as_string(OptsHandler_ptr opts);
const char* opt_check_invar_fb_heuristic_as_string(OptsHandler_ptr opts);
const char* opt_check_invar_bddbmc_heuristic_as_string(OptsHandler_ptr opts);

// Splits the list at white space and keeps the preprocessors whose program
// exists; a new string of the kept names joined by single blanks.
char* remove_non_existant_pps(KorvuEnv_ptr env, const char* pp_list);

#endif
