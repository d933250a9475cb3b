// The error manager: fatal errors, warnings and recovery points of one
// environment, stored under "+&_error_manager".
//
// Recovery points unwind with C++ exceptions, not with non-local jumps: a
// jump over C++ frames would skip their destructors. Where an error "returns
// to the newest recovery point", ErrorMgr_korvu_exit releases that point and
// throws one internal exception type (ErrorMgrRecovery); the protected region
// that set the point catches it (ErrorMgr_protect), so every frame in
// between is unwound properly. The interrupt handler never throws: it only
// sets a flag (ErrorMgr_request_interrupt), which the command loop and long
// loops poll (ErrorMgr_check_interrupt) and turn into the same unwinding.
// As the handler returns normally, the signal mask is restored by the
// system and no point needs to save it.
// What the user sees is unchanged: the messages, status 1 for the failed
// command, and with no recovery point in force the process ends with the
// given status. At most 20 points may be in force; asking for a 21st is an
// internal error reported to the 20th.
#ifndef KORVU_CORE_UTILS_ERROR_MGR_H
#define KORVU_CORE_UTILS_ERROR_MGR_H

#include <cstddef>
#include <cstdio>
#include <string>

#include "korvu/core/utils/OStream.h"
#include "korvu/core/utils/node_fwd.h"

typedef struct KorvuEnv_TAG* KorvuEnv_ptr;
typedef struct ErrorMgr_TAG* ErrorMgr_ptr;
typedef struct StreamMgr_TAG* StreamMgr_ptr;
typedef struct UStringMgr_TAG* UStringMgr_ptr;
typedef struct OptsHandler_TAG* OptsHandler_ptr;
typedef struct Prop_TAG* Prop_ptr;
typedef struct NodeList_TAG* NodeList_ptr;

#define ERROR_MGR(x) (reinterpret_cast<ErrorMgr_ptr>(x))

#define ERROR_MGR_MAX_RECOVERY_POINTS 20

// Thrown by the error manager towards the newest recovery point. It is not
// a std::exception on purpose: handlers for ordinary exceptions must not
// swallow it.
struct ErrorMgrRecovery {
  int slot;  // the recovery point being returned to
};

// Failure kinds carried by FAILURE nodes.
enum FailureKind {
  FAILURE_DIV_BY_ZERO = 0,
  FAILURE_CASE_NOT_EXHAUSTIVE = 1,
  FAILURE_ARRAY_OUT_OF_BOUNDS = 2,
  FAILURE_UNSPECIFIED = 3,
};

// What the error manager needs of the layers above it. Each package
// installs its own entries at start-up; an entry left null makes the
// dependent part of a message print nothing (node accessors answer as for a
// node that is no FAILURE node, at line 0).
struct ErrorMgrHooks {
  int (*node_kind)(node_ptr node);
  node_ptr (*node_left)(node_ptr node);
  node_ptr (*node_right)(node_ptr node);
  int (*node_line)(node_ptr node);
  // Hash-consing constructor of the environment's node manager.
  node_ptr (*find_node)(void* node_mgr, int kind, node_ptr left, node_ptr right);
  // The model-language scanner's line counter.
  int* scanner_line;
  // What a check of formulas the program built itself is about (say "in the
  // check of component c"), or null. Such formulas come from no input line:
  // while it is set and no file is being read, the error frames name it in
  // place of "file ...: line ...".
  const char* subject;
  const char* (*bug_report_message)();
  // A property's database line in tabular form.
  void (*print_prop_db)(Prop_ptr prop, OStream_ptr stream);
  // "specification ", the property in the given print method, and a blank.
  void (*print_spec)(OStream_ptr stream, Prop_ptr prop, int method);
  // Writes a BMC loopback as text ("*", "X" or the number).
  void (*bmc_loop_to_text)(int loopback, char* buffer, size_t size);
};

ErrorMgrHooks* ErrorMgr_hooks();

// ---------------------------------------------------------------------------
// Life cycle and services

void Error_init(KorvuEnv_ptr env);
void Error_quit(KorvuEnv_ptr env);
ErrorMgr_ptr ErrorMgr_create(KorvuEnv_ptr env);
void ErrorMgr_destroy(ErrorMgr_ptr self);

StreamMgr_ptr ErrorMgr_get_stream_manager(ErrorMgr_ptr self);
UStringMgr_ptr ErrorMgr_get_string_manager(ErrorMgr_ptr self);
OptsHandler_ptr ErrorMgr_get_options_handler(ErrorMgr_ptr self);
void ErrorMgr_set_the_node(ErrorMgr_ptr self, node_ptr node);
node_ptr ErrorMgr_get_the_node(ErrorMgr_ptr self);

// ---------------------------------------------------------------------------
// Recovery points

// Takes the next recovery point and returns its slot.
int ErrorMgr_new_long_jmp(ErrorMgr_ptr self);
// The protected region ended normally.
void ErrorMgr_cancel_long_jmp(ErrorMgr_ptr self);
// Returns to the newest recovery point; does nothing with none in force.
void ErrorMgr_long_jmp(ErrorMgr_ptr self);
void ErrorMgr_reset_long_jmp(ErrorMgr_ptr self);

// Releases every point above slot: the region that owns slot is left.
void error_mgr_release_long_jmp(ErrorMgr_ptr self, int slot);

// Runs work under a new recovery point. True when it completed; false when
// an error returned to this point (the point is already released, and the
// caller runs its failure branch).
template <typename Work>
bool ErrorMgr_protect(ErrorMgr_ptr self, Work&& work) {
  const int slot = ErrorMgr_new_long_jmp(self);
  try {
    work();
  } catch (const ErrorMgrRecovery&) {
    error_mgr_release_long_jmp(self, slot);
    return false;
  } catch (...) {
    error_mgr_release_long_jmp(self, slot);
    throw;
  }
  error_mgr_release_long_jmp(self, slot);
  return true;
}

// Interrupts. The first is async-signal-safe and is all a signal handler
// may call; the second, polled by the command loop and long loops, returns
// to the newest recovery point when an interrupt is pending.
void ErrorMgr_request_interrupt();
bool ErrorMgr_interrupt_pending();
void ErrorMgr_check_interrupt(ErrorMgr_ptr self);

// ---------------------------------------------------------------------------
// Exits and framing

// With a recovery point in force returns there (the status is dropped);
// otherwise ends the process with the status.
[[noreturn]] void ErrorMgr_korvu_exit(ErrorMgr_ptr self, int status);
// What ErrorMgr_korvu_exit prints and flushes before it ends the process:
// for a program that ends the run with the status in another way.
void ErrorMgr_korvu_exit_notice(ErrorMgr_ptr self, int status);
void ErrorMgr_error_msg(ErrorMgr_ptr self, const char* fmt, ...);
void ErrorMgr_warning_msg(ErrorMgr_ptr self, const char* fmt, ...);
[[noreturn]] void ErrorMgr_internal_error(ErrorMgr_ptr self, const char* fmt, ...);
void ErrorMgr_start_parsing_err(ErrorMgr_ptr self);
// The subject of the hooks when no file is being read (the option
// "input_file" unset), else null: the place an error header names instead
// of an input file and line.
const char* ErrorMgr_built_subject(ErrorMgr_ptr self);
// Whether a subject scope is in force, whatever file is being read.
bool ErrorMgr_has_subject(ErrorMgr_ptr self);
// Sets the subject of the hooks for its life and puts the previous one
// back: scopes nest, the newest names the errors.
class ErrorMgrSubjectScope {
 public:
  explicit ErrorMgrSubjectScope(std::string text);
  ~ErrorMgrSubjectScope();
  ErrorMgrSubjectScope(const ErrorMgrSubjectScope&) = delete;
  ErrorMgrSubjectScope& operator=(const ErrorMgrSubjectScope&) = delete;

 private:
  std::string text_;
  const char* saved_;
};
[[noreturn]] void ErrorMgr_finish_parsing_err(ErrorMgr_ptr self);
[[noreturn]] void ErrorMgr_rpterr(ErrorMgr_ptr self, const char* fmt, ...);
[[noreturn]] void ErrorMgr_rpterr_node(ErrorMgr_ptr self, node_ptr node, const char* fmt, ...);
void ErrorMgr_print_io_atom_stack(ErrorMgr_ptr self);

// Context stack (definitions being processed, innermost on top).
void ErrorMgr_io_atom_push(ErrorMgr_ptr self, node_ptr node);
node_ptr ErrorMgr_io_atom_pop(ErrorMgr_ptr self);
node_ptr ErrorMgr_io_atom_head(ErrorMgr_ptr self);
bool ErrorMgr_io_atom_is_empty(ErrorMgr_ptr self);

// FAILURE nodes.
node_ptr ErrorMgr_failure_make(ErrorMgr_ptr self, const char* msg, FailureKind kind, int line);
const char* ErrorMgr_failure_get_msg(ErrorMgr_ptr self, node_ptr failure);
FailureKind ErrorMgr_failure_get_kind(ErrorMgr_ptr self, node_ptr failure);
int ErrorMgr_failure_get_lineno(ErrorMgr_ptr self, node_ptr failure);
[[noreturn]] void ErrorMgr_report_failure_node(ErrorMgr_ptr self, node_ptr failure);
void ErrorMgr_warning_failure_node(ErrorMgr_ptr self, node_ptr failure);

// Warning tags: a tagged warning prints while its tag is unknown or enabled.
void ErrorMgr_disable_tag(ErrorMgr_ptr self, const char* tag);
void ErrorMgr_enable_tag(ErrorMgr_ptr self, const char* tag);
bool ErrorMgr_is_tag_enabled(ErrorMgr_ptr self, const char* tag);

// Formatting into a fixed buffer that failed ends the process with status 5:
// chars is what snprintf returned for a buffer of size bytes.
void error_check_buffer_write(int chars, size_t size, const char* file, int line,
                              const char* function);
#define SNPRINTF_CHECK(chars, size) \
  error_check_buffer_write((chars), (size), __FILE__, __LINE__, __func__)

// ---------------------------------------------------------------------------
// Typed errors and warnings. Unless marked, each is a parse-time error that
// never returns.

[[noreturn]] void ErrorMgr_error_multiple_substitution(ErrorMgr_ptr self, node_ptr n);
[[noreturn]] void ErrorMgr_error_array_out_of_bounds(ErrorMgr_ptr self, int index, int low,
                                                     int high);
[[noreturn]] void ErrorMgr_error_lhs_of_index_is_not_array(ErrorMgr_ptr self);
[[noreturn]] void ErrorMgr_error_div_by_zero(ErrorMgr_ptr self, node_ptr n);
[[noreturn]] void ErrorMgr_error_div_by_nonconst(ErrorMgr_ptr self, node_ptr n);
[[noreturn]] void ErrorMgr_error_mod_by_nonword(ErrorMgr_ptr self, node_ptr n);
[[noreturn]] void ErrorMgr_type_error(ErrorMgr_ptr self, node_ptr n);
[[noreturn]] void ErrorMgr_range_error(ErrorMgr_ptr self, node_ptr value, node_ptr var);
[[noreturn]] void ErrorMgr_error_multiple_assignment(ErrorMgr_ptr self, node_ptr n);
[[noreturn]] void ErrorMgr_error_empty_range(ErrorMgr_ptr self, node_ptr n, int low, int high);
[[noreturn]] void ErrorMgr_error_not_word_wsizeof(ErrorMgr_ptr self, node_ptr n);
[[noreturn]] void ErrorMgr_error_not_constant_extend_width(ErrorMgr_ptr self, node_ptr n);
[[noreturn]] void ErrorMgr_error_not_constant_resize_width(ErrorMgr_ptr self, node_ptr n);
[[noreturn]] void ErrorMgr_error_not_constant_wtoint(ErrorMgr_ptr self, node_ptr n);
[[noreturn]] void ErrorMgr_error_not_constant_width_of_word_type(ErrorMgr_ptr self, node_ptr n);
[[noreturn]] void ErrorMgr_error_not_constant_width_of_word_array_type(ErrorMgr_ptr self,
                                                                       node_ptr n);
[[noreturn]] void ErrorMgr_error_not_constant_width_of_array_type(ErrorMgr_ptr self, node_ptr n);
[[noreturn]] void ErrorMgr_error_not_constant_number_expression(ErrorMgr_ptr self, node_ptr n);
[[noreturn]] void ErrorMgr_error_wrong_word_operand(ErrorMgr_ptr self, const char* msg, node_ptr n);
[[noreturn]] void ErrorMgr_error_not_proper_number(ErrorMgr_ptr self, const char* op, node_ptr n);
[[noreturn]] void ErrorMgr_error_not_proper_numbers(ErrorMgr_ptr self, const char* op, node_ptr n1,
                                                    node_ptr n2);
[[noreturn]] void ErrorMgr_error_invalid_subrange(ErrorMgr_ptr self, node_ptr n);
[[noreturn]] void ErrorMgr_error_invalid_bool_cast(ErrorMgr_ptr self, node_ptr n);
[[noreturn]] void ErrorMgr_error_out_of_bounds_word_toint_cast(ErrorMgr_ptr self, node_ptr n);
[[noreturn]] void ErrorMgr_error_invalid_toint_cast(ErrorMgr_ptr self, node_ptr n);
[[noreturn]] void ErrorMgr_error_invalid_count_operator(ErrorMgr_ptr self, node_ptr n);
[[noreturn]] void ErrorMgr_error_invalid_enum_value(ErrorMgr_ptr self, node_ptr n);
[[noreturn]] void ErrorMgr_error_type_system_violation(ErrorMgr_ptr self);
[[noreturn]] void ErrorMgr_error_expected_number(ErrorMgr_ptr self);
[[noreturn]] void ErrorMgr_error_invalid_numeric_value(ErrorMgr_ptr self, int value,
                                                       const char* reason);
[[noreturn]] void ErrorMgr_error_not_supported_feature(ErrorMgr_ptr self, const char* msg);

[[noreturn]] void ErrorMgr_error_ambiguous(ErrorMgr_ptr self, node_ptr n);
[[noreturn]] void ErrorMgr_error_undefined(ErrorMgr_ptr self, node_ptr n);
[[noreturn]] void ErrorMgr_error_shadowing(ErrorMgr_ptr self, node_ptr n);
[[noreturn]] void ErrorMgr_error_redefining(ErrorMgr_ptr self, node_ptr n);
[[noreturn]] void ErrorMgr_error_redefining_operational_symbol(ErrorMgr_ptr self, node_ptr n);
[[noreturn]] void ErrorMgr_error_redefining_input_var(ErrorMgr_ptr self, node_ptr n);
[[noreturn]] void ErrorMgr_error_reassigning(ErrorMgr_ptr self, node_ptr n);
[[noreturn]] void ErrorMgr_error_assign_both(ErrorMgr_ptr self, node_ptr first, node_ptr second,
                                             int first_line, int second_line);
[[noreturn]] void ErrorMgr_error_assign_input_var(ErrorMgr_ptr self, node_ptr target);
[[noreturn]] void ErrorMgr_error_assign_frozen_var(ErrorMgr_ptr self, node_ptr target);
[[noreturn]] void ErrorMgr_error_assign_expected_var(ErrorMgr_ptr self, node_ptr n);
[[noreturn]] void ErrorMgr_error_circular(ErrorMgr_ptr self, node_ptr n);
[[noreturn]] void ErrorMgr_error_too_many_vars(ErrorMgr_ptr self);
[[noreturn]] void ErrorMgr_error_game_definition_contains_input_vars(ErrorMgr_ptr self, node_ptr n);
[[noreturn]] void ErrorMgr_error_property_contains_input_vars(ErrorMgr_ptr self, Prop_ptr prop);
[[noreturn]] void ErrorMgr_error_assign_exp_contains_input_vars(ErrorMgr_ptr self, node_ptr n);
[[noreturn]] void ErrorMgr_error_next_exp_contains_input_vars(ErrorMgr_ptr self, node_ptr n);
[[noreturn]] void ErrorMgr_error_invar_exp_contains_input_vars(ErrorMgr_ptr self, node_ptr n);
[[noreturn]] void ErrorMgr_error_init_exp_contains_input_vars(ErrorMgr_ptr self, node_ptr n);
[[noreturn]] void ErrorMgr_error_second_player_var(ErrorMgr_ptr self, node_ptr n);
[[noreturn]] void ErrorMgr_error_second_player_next_var(ErrorMgr_ptr self, node_ptr n);

[[noreturn]] void ErrorMgr_error_unknown_var_in_order_file(ErrorMgr_ptr self, node_ptr n);
[[noreturn]] void ErrorMgr_error_var_appear_twice_in_order_file(ErrorMgr_ptr self, node_ptr n);
[[noreturn]] void ErrorMgr_error_var_not_in_order_file(ErrorMgr_ptr self, node_ptr n);

[[noreturn]] void ErrorMgr_error_psl_not_supported_feature(ErrorMgr_ptr self);
[[noreturn]] void ErrorMgr_error_psl_not_supported_feature_next_number(ErrorMgr_ptr self);
[[noreturn]] void ErrorMgr_error_psl_repeated_replicator_id(ErrorMgr_ptr self);

// Errors outside models: the message alone, then the exit (status 1).
[[noreturn]] void ErrorMgr_error_out_of_memory(ErrorMgr_ptr self, size_t size);
[[noreturn]] void ErrorMgr_error_unknown_preprocessor(ErrorMgr_ptr self, const char* name);
// Returns after the message when is_warning is true.
void ErrorMgr_error_set_preprocessor(ErrorMgr_ptr self, const char* name, bool is_warning);
[[noreturn]] void ErrorMgr_error_file_not_found(ErrorMgr_ptr self, const char* filename);
[[noreturn]] void ErrorMgr_error_file_clobbering(ErrorMgr_ptr self, const char* filename);
// Every reader's check before it opens its input: a directory is refused
// with "cannot read 'PATH': is a directory" and the exit (status 1). The C
// library opens a directory for reading and fails only at the first read,
// which a generated scanner takes for a fatal error ending the program.
// Returns when path is null or names no directory.
void ErrorMgr_refuse_directory(ErrorMgr_ptr self, const char* path);
// The same message without the exit, for readers that fail by their
// result: true when path names a directory.
bool ErrorMgr_report_directory(ErrorMgr_ptr self, const char* path);

// Messages that return.
void ErrorMgr_error_invalid_number(ErrorMgr_ptr self, const char* text);
void ErrorMgr_error_bmc_invalid_k_l(ErrorMgr_ptr self, int length, int loopback);
void ErrorMgr_error_property_already_specified(ErrorMgr_ptr self);

void ErrorMgr_warning_case_not_exhaustive(ErrorMgr_ptr self, node_ptr failure);
void ErrorMgr_warning_possible_div_by_zero(ErrorMgr_ptr self, node_ptr failure);
void ErrorMgr_warning_possible_array_out_of_bounds(ErrorMgr_ptr self, node_ptr failure);
void ErrorMgr_range_warning(ErrorMgr_ptr self, node_ptr value, node_ptr var);
void ErrorMgr_warning_processes_deprecated(ErrorMgr_ptr self);
void ErrorMgr_warning_var_appear_twice_in_order_file(ErrorMgr_ptr self, node_ptr n);
void ErrorMgr_warning_id_appears_twice_in_idlist_file(ErrorMgr_ptr self, node_ptr n);

void ErrorMgr_warning_variable_not_declared(ErrorMgr_ptr self, node_ptr n);
void ErrorMgr_warning_missing_variable(ErrorMgr_ptr self, node_ptr n);
void ErrorMgr_warning_missing_variables(ErrorMgr_ptr self, NodeList_ptr vars);
void ErrorMgr_warning_non_ag_only_spec(ErrorMgr_ptr self, Prop_ptr prop);
void ErrorMgr_warning_ag_only_without_reachables(ErrorMgr_ptr self);
void ErrorMgr_warning_fsm_init_empty(ErrorMgr_ptr self);
void ErrorMgr_warning_fsm_invar_empty(ErrorMgr_ptr self);
void ErrorMgr_warning_fsm_fairness_empty(ErrorMgr_ptr self);
void ErrorMgr_warning_fsm_init_and_fairness_empty(ErrorMgr_ptr self);
void ErrorMgr_warning_psl_not_supported_feature(ErrorMgr_ptr self, node_ptr n, int index);

#endif
