// The typed errors and warnings: one operation per condition that several
// packages report, so that each is reported in the same words everywhere.
#include <cstdint>
#include <cstdio>

#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/ErrorMgr_private.h"
#include "korvu/core/utils/NodeList.h"
#include "korvu/core/utils/StreamMgr.h"
#include "korvu/core/utils/utils.h"

namespace {
// These two values are compared with what the node_kind hook returns, so they have to equal the
// kinds that the node package gives to its next and initial-value nodes. If they drift apart, the
// assignment errors below still work but take the general branch and print the whole target
// instead of its variable.
constexpr int kNextKind = 212;
constexpr int kSmallInitKind = 213;

// The opening starts with a newline and so stands clear of an unfinished line before it. The
// closing has no newline in front, so the text of a warning has to end with one, or the closing
// line is glued to its last words.
const char* const kWarningOpening = "\n********   WARNING   ********\n";
const char* const kWarningClosing = "******** END WARNING ********\n";

// Reads the hook at every call, because packages install their entries at start-up. A missing hook
// or a null node gives -1, which equals neither kind constant above, so callers fall through to
// their general wording instead of calling through a null pointer.
int node_kind(node_ptr n) {
  ErrorMgrHooks* hooks = ErrorMgr_hooks();
  return hooks->node_kind != nullptr && n != nullptr ? hooks->node_kind(n) : -1;
}

// Null comes back both for a missing hook and for a null node, so a caller cannot tell these apart
// from a node without a left child. The result is only handed on for printing here.
node_ptr node_left(node_ptr n) {
  ErrorMgrHooks* hooks = ErrorMgr_hooks();
  return hooks->node_left != nullptr && n != nullptr ? hooks->node_left(n) : nullptr;
}

// Parse-time error: the frame's start, text, node, text, then the finish.
[[noreturn]] void framed(ErrorMgr_ptr self, const char* before, node_ptr n,
                         const char* after = "") {
  // The order is fixed: the start prints the place of the error, the text follows it, and the
  // finish leaves by exception or by ending the process. Nothing after the finish runs, which is
  // what lets every caller be declared noreturn without a return path of its own.
  ErrorMgr_start_parsing_err(self);
  // The text is passed as the format itself, with no arguments behind it. Any percent sign in
  // before or after would be taken as a conversion, so callers pass fixed wording here and leave
  // variable text to the functions that print it through %s.
  error_mgr_print(self, before);
  error_mgr_print_node(self, n);
  error_mgr_print(self, after);
  ErrorMgr_finish_parsing_err(self);
}

// The frame's start, text and node, a newline, and the exit without the
// context stack.
[[noreturn]] void framed_no_stack(ErrorMgr_ptr self, const char* before, node_ptr n) {
  // Same opening as framed, but it leaves through ErrorMgr_korvu_exit directly, so the definitions
  // being processed are not listed. The newline has to be printed here because the finish that
  // otherwise ends the message is skipped.
  ErrorMgr_start_parsing_err(self);
  error_mgr_print(self, before);
  error_mgr_print_node(self, n);
  error_mgr_print(self, "\n");
  // Status 1 counts only when no recovery point is in force. Otherwise the newest point catches
  // the exception and the status is dropped.
  ErrorMgr_korvu_exit(self, 1);
}

// For conditions that have no node to show. As in framed, the text serves as the format and must
// hold no conversions.
[[noreturn]] void framed_text(ErrorMgr_ptr self, const char* text) {
  ErrorMgr_start_parsing_err(self);
  error_mgr_print(self, text);
  ErrorMgr_finish_parsing_err(self);
}

void open_warning(ErrorMgr_ptr self, const char* first_text) {
  // The flush comes before the opening line so that output still held back is not written in the
  // middle of the warning or after it.
  error_mgr_flush(self);
  error_mgr_print(self, kWarningOpening);
  // The first text is printed as a format without arguments, so a warning that needs a node or a
  // number prints it in a separate call after this one.
  error_mgr_print(self, first_text);
}

void close_warning(ErrorMgr_ptr self) {
  error_mgr_print(self, kWarningClosing);
}

// Covers warnings whose whole body is one fixed text. That text must end with a newline, since the
// closing line follows at once.
void fsm_empty_warning(ErrorMgr_ptr self, const char* text) {
  open_warning(self, text);
  close_warning(self);
}

// The line of a FAILURE node as the line warnings print it.
int failure_line(ErrorMgr_ptr self, node_ptr failure) {
  return ErrorMgr_failure_get_lineno(self, failure);
}
}  // namespace

// ---------------------------------------------------------------------------
// Errors about expressions

void ErrorMgr_error_multiple_substitution(ErrorMgr_ptr self, node_ptr n) {
  framed(self, "Multiple substitution for ", n);
}

// Does no range test of its own: the caller has already found the index outside. Both bounds count
// as allowed, so index 8 with low 0 and high 7 prints "array index has value 8 which is outside of
// allowed range [0, 7]".
void ErrorMgr_error_array_out_of_bounds(ErrorMgr_ptr self, int index, int low, int high) {
  ErrorMgr_start_parsing_err(self);
  error_mgr_print(self, "array index has value %d which is outside of allowed range [%d, %d]\n",
                  index, low, high);
  ErrorMgr_finish_parsing_err(self);
}

void ErrorMgr_error_lhs_of_index_is_not_array(ErrorMgr_ptr self) {
  framed_text(self, "left hand side of index sub-scripting is not an array");
}

void ErrorMgr_error_div_by_zero(ErrorMgr_ptr self, node_ptr n) {
  framed(self, "Division by zero: ", n);
}

void ErrorMgr_error_div_by_nonconst(ErrorMgr_ptr self, node_ptr n) {
  framed(self, "Division by non constant expression: ", n);
}

void ErrorMgr_error_mod_by_nonword(ErrorMgr_ptr self, node_ptr n) {
  framed(self, "Division by non word expression: ", n);
}

void ErrorMgr_type_error(ErrorMgr_ptr self, node_ptr n) {
  ErrorMgr_start_parsing_err(self);
  // %N is the error manager's own conversion and takes a node_ptr, which plain printf does not
  // know. It lets a node stand inside the text without a separate call to error_mgr_print_node.
  error_mgr_print(self, "type error: value = %N", n);
  ErrorMgr_finish_parsing_err(self);
}

void ErrorMgr_range_error(ErrorMgr_ptr self, node_ptr value, node_ptr var) {
  ErrorMgr_start_parsing_err(self);
  // The two nodes are matched to the conversions by position, value first and variable second.
  // Swapping them would still compile, as both are node_ptr, but would turn the message round.
  error_mgr_print(self, "cannot assign value %N to variable %N", value, var);
  ErrorMgr_finish_parsing_err(self);
}

void ErrorMgr_error_multiple_assignment(ErrorMgr_ptr self, node_ptr n) {
  framed(self, "multiply assigned: ", n);
}

// The caller decides that the range is empty, and the bounds are printed as given: low 5 and high
// 2 for x read "empty range type 5..2 for x".
void ErrorMgr_error_empty_range(ErrorMgr_ptr self, node_ptr n, int low, int high) {
  ErrorMgr_start_parsing_err(self);
  error_mgr_print(self, "empty range type %d..%d for ", low, high);
  error_mgr_print_node(self, n);
  ErrorMgr_finish_parsing_err(self);
}

// This error and the three after it about extend, resize and toint leave without the context
// stack, while the width errors that follow them go through framed and its finish.
void ErrorMgr_error_not_word_wsizeof(ErrorMgr_ptr self, node_ptr n) {
  framed_no_stack(self, "sizeof operator applied to a non-word operand: ", n);
}

void ErrorMgr_error_not_constant_extend_width(ErrorMgr_ptr self, node_ptr n) {
  framed_no_stack(self, "extend expression with non constant size specifier: ", n);
}

void ErrorMgr_error_not_constant_resize_width(ErrorMgr_ptr self, node_ptr n) {
  framed_no_stack(self, "resize expression with non constant size specifier: ", n);
}

void ErrorMgr_error_not_constant_wtoint(ErrorMgr_ptr self, node_ptr n) {
  framed_no_stack(self, "toint expression with non constant argument: ", n);
}

// The node stands in the middle of the sentence here, so the text after it brings its own leading
// blank. Without that blank the name would run into the next word.
void ErrorMgr_error_not_constant_width_of_word_type(ErrorMgr_ptr self, node_ptr n) {
  framed(self, "the width of a word variable ", n, " is not a constant");
}

void ErrorMgr_error_not_constant_width_of_word_array_type(ErrorMgr_ptr self, node_ptr n) {
  framed(self, "at least one of the width of the Word Array variable ", n, " is not a constant");
}

void ErrorMgr_error_not_constant_width_of_array_type(ErrorMgr_ptr self, node_ptr n) {
  framed(self, "at least one of the width of the Array variable ", n, " is not a constant");
}

void ErrorMgr_error_not_constant_number_expression(ErrorMgr_ptr self, node_ptr n) {
  framed(self, "the expression ", n, " is not a constant number expression");
}

void ErrorMgr_error_wrong_word_operand(ErrorMgr_ptr self, const char* msg, node_ptr n) {
  ErrorMgr_start_parsing_err(self);
  // The message comes from the caller, so it goes through %s and not as the format. A percent sign
  // in it is then printed as it stands.
  error_mgr_print(self, "Error: %s\n", msg);
  error_mgr_print_node(self, n);
  ErrorMgr_finish_parsing_err(self);
}

void ErrorMgr_error_not_proper_number(ErrorMgr_ptr self, const char* op, node_ptr n) {
  ErrorMgr_start_parsing_err(self);
  error_mgr_print(self, "not suitable constant for operator '%s' : ", op);
  error_mgr_print_node(self, n);
  ErrorMgr_finish_parsing_err(self);
}

// Reports two operands in one message, for an operator where the pair is at fault and naming one
// alone would mislead. The operator's name is text and goes through %s.
void ErrorMgr_error_not_proper_numbers(ErrorMgr_ptr self, const char* op, node_ptr n1,
                                       node_ptr n2) {
  ErrorMgr_start_parsing_err(self);
  error_mgr_print(self, "not suitable constants for operator '%s' : ", op);
  error_mgr_print_node(self, n1);
  error_mgr_print(self, " and ");
  error_mgr_print_node(self, n2);
  ErrorMgr_finish_parsing_err(self);
}

void ErrorMgr_error_invalid_subrange(ErrorMgr_ptr self, node_ptr n) {
  framed(self, "Invalid subrange: ", n);
}

void ErrorMgr_error_invalid_bool_cast(ErrorMgr_ptr self, node_ptr n) {
  framed(self, "Invalid boolean cast (Expected word1, boolean or integer expression): ", n);
}

// The limits in the message are the widths whose values fit a 32-bit signed integer: 31 unsigned
// bits reach 2147483647, while 32 unsigned bits would reach 4294967295. The caller tests the
// width; this only reports it.
void ErrorMgr_error_out_of_bounds_word_toint_cast(ErrorMgr_ptr self, node_ptr n) {
  framed(self,
         "Invalid word to int cast. (Max word width is 32 for signed words, 31 for unsigned "
         "words): ",
         n);
}

void ErrorMgr_error_invalid_toint_cast(ErrorMgr_ptr self, node_ptr n) {
  framed(self, "Invalid integer cast (Expected word, boolean or integer expression): ", n);
}

void ErrorMgr_error_invalid_count_operator(ErrorMgr_ptr self, node_ptr n) {
  framed(self, "Expected boolean expressions in count operator: ", n);
}

void ErrorMgr_error_invalid_enum_value(ErrorMgr_ptr self, node_ptr n) {
  framed(self, "Invalid enumerative value: ", n);
}

void ErrorMgr_error_type_system_violation(ErrorMgr_ptr self) {
  // The line is reset before the frame starts, because the start prints the place of the error.
  // Setting it afterwards would leave whatever line the scanner had last reached in the header.
  error_mgr_set_scanner_line(self, 0);
  framed_text(self, "Type System Violation detected\n");
}

void ErrorMgr_error_expected_number(ErrorMgr_ptr self) {
  framed_text(self, "A number was expected but not found.\n");
}

void ErrorMgr_error_invalid_numeric_value(ErrorMgr_ptr self, int value, const char* reason) {
  ErrorMgr_start_parsing_err(self);
  error_mgr_print(self, "Error: invalid numeric value: %d\n", value);
  // The reason is optional: with null the message ends after the value. It must not be passed on
  // as null, since %s needs a real string.
  if (reason != nullptr) error_mgr_print(self, "%s\n", reason);
  ErrorMgr_finish_parsing_err(self);
}

void ErrorMgr_error_not_supported_feature(ErrorMgr_ptr self, const char* msg) {
  ErrorMgr_start_parsing_err(self);
  error_mgr_print(self,
                  "Error: unsupported feature.\n"
                  "The requested feature has not been implemented yet:\n ");
  error_mgr_print(self, "%s\n", msg);
  ErrorMgr_finish_parsing_err(self);
}

// ---------------------------------------------------------------------------
// Errors about declarations and assignments

void ErrorMgr_error_ambiguous(ErrorMgr_ptr self, node_ptr n) {
  framed(self, "\"", n, "\" ambiguous");
}

void ErrorMgr_error_undefined(ErrorMgr_ptr self, node_ptr n) {
  framed(self, "\"", n, "\" undefined");
}

void ErrorMgr_error_shadowing(ErrorMgr_ptr self, node_ptr n) {
  framed(self, "multiple declaration of identifier (previously declared as parameter): ", n);
}

void ErrorMgr_error_redefining(ErrorMgr_ptr self, node_ptr n) {
  framed(self, "multiple declaration of identifier: ", n);
}

void ErrorMgr_error_redefining_operational_symbol(ErrorMgr_ptr self, node_ptr n) {
  framed(self, "operational symbol \"", n, "\" is redefined by a user");
}

void ErrorMgr_error_redefining_input_var(ErrorMgr_ptr self, node_ptr n) {
  framed(self, "redefining or assigning input variable \"", n, "\"");
}

void ErrorMgr_error_reassigning(ErrorMgr_ptr self, node_ptr n) {
  framed(self, "variable is assigned more than once: ", n);
}

void ErrorMgr_error_assign_both(ErrorMgr_ptr self, node_ptr first, node_ptr second, int first_line,
                                int second_line) {
  // Must precede the start of the frame. By the time two assignments are compared, the scanner's
  // counter need not point at either of them.
  error_mgr_set_scanner_line(self, first_line);
  ErrorMgr_start_parsing_err(self);
  error_mgr_print(self, "assigned ");
  error_mgr_print_node(self, first);
  error_mgr_print(self, ", line %d: assigned ", second_line);
  error_mgr_print_node(self, second);
  ErrorMgr_finish_parsing_err(self);
}

// The target may be a bare variable or one wrapped in an initial-value or next node. For a wrapped
// one the left child is the variable itself, so the message quotes the name and tells the kind of
// assignment in words.
void ErrorMgr_error_assign_input_var(ErrorMgr_ptr self, node_ptr target) {
  switch (node_kind(target)) {
    // The cases need no break because framed does not return. Replacing it in one case with
    // something that returns would let control fall into the next message.
    case kSmallInitKind:
      framed(self, "illegal assignment of initial value to input variable \"", node_left(target),
             "\"");
    case kNextKind:
      framed(self, "illegal assignment of next value to input variable \"", node_left(target),
             "\"");
    default:
      framed(self, "illegal assignment of value to input variable \"", target, "\"");
  }
}

void ErrorMgr_error_assign_frozen_var(ErrorMgr_ptr self, node_ptr target) {
  // Only a next node is unwrapped. Other targets are printed whole, and this also holds when the
  // kind is unknown because the hook is missing or the node is null.
  node_ptr var = node_kind(target) == kNextKind ? node_left(target) : target;
  framed(self, "illegal assignment to frozen variable \"", var,
         "\". Assignment of an initial value only is allowed.");
}

void ErrorMgr_error_assign_expected_var(ErrorMgr_ptr self, node_ptr n) {
  framed(self, "A variable is expected in left-hand-side of assignment:\n", n);
}

void ErrorMgr_error_circular(ErrorMgr_ptr self, node_ptr n) {
  framed(self, "recursively defined: ", n);
}

void ErrorMgr_error_too_many_vars(ErrorMgr_ptr self) {
  framed_text(self, "too many variables");
}

void ErrorMgr_error_game_definition_contains_input_vars(ErrorMgr_ptr self, node_ptr n) {
  framed(self, "The game difinition contains an input variable: ", n);
}

void ErrorMgr_error_property_contains_input_vars(ErrorMgr_ptr self, Prop_ptr prop) {
  ErrorMgr_start_parsing_err(self);
  error_mgr_print(self, "Property contains input variables:\n");
  ErrorMgrHooks* hooks = ErrorMgr_hooks();
  // The property is written by the hook straight to the error stream, between the heading and the
  // finish. With the hook null the heading stands alone, and the error is still raised.
  if (hooks->print_prop_db != nullptr) hooks->print_prop_db(prop, error_mgr_err_ostream(self));
  ErrorMgr_finish_parsing_err(self);
}

// The node is what is assigned to, placed inside the sentence. The next, INVAR and INIT variants
// below put the expression on a line of its own after the text.
void ErrorMgr_error_assign_exp_contains_input_vars(ErrorMgr_ptr self, node_ptr n) {
  framed(self, "Assignment of ", n, " contains input variables, which is not allowed.");
}

void ErrorMgr_error_next_exp_contains_input_vars(ErrorMgr_ptr self, node_ptr n) {
  framed(self, "\"next\" expression contains input variables:\n", n);
}

void ErrorMgr_error_invar_exp_contains_input_vars(ErrorMgr_ptr self, node_ptr n) {
  framed(self, "INVAR expression contains input variables:\n", n);
}

void ErrorMgr_error_init_exp_contains_input_vars(ErrorMgr_ptr self, node_ptr n) {
  framed(self, "INIT expression contains input variables:\n", n);
}

void ErrorMgr_error_second_player_var(ErrorMgr_ptr self, node_ptr n) {
  framed(self,
         "Prohibited use of a variable of the second player in the expressions of the first "
         "player : ",
         n);
}

void ErrorMgr_error_second_player_next_var(ErrorMgr_ptr self, node_ptr n) {
  framed(self,
         "Prohibited use of a (next-state) variable of the second player in the expressions of "
         "the first player : ",
         n);
}

// ---------------------------------------------------------------------------
// Errors about variable-order and identifier-list files

void ErrorMgr_error_unknown_var_in_order_file(ErrorMgr_ptr self, node_ptr n) {
  ErrorMgr_start_parsing_err(self);
  error_mgr_print(self, "unknown variable in order file :%N", n);
  ErrorMgr_finish_parsing_err(self);
}

// The fatal twin of ErrorMgr_warning_var_appear_twice_in_order_file. This one leaves through the
// finish, the other returns, so the caller's choice decides whether reading the order file can go
// on.
void ErrorMgr_error_var_appear_twice_in_order_file(ErrorMgr_ptr self, node_ptr n) {
  ErrorMgr_start_parsing_err(self);
  error_mgr_print(self, "variable appears twice in order file:%N", n);
  ErrorMgr_finish_parsing_err(self);
}

void ErrorMgr_error_var_not_in_order_file(ErrorMgr_ptr self, node_ptr n) {
  ErrorMgr_start_parsing_err(self);
  error_mgr_print(self, "not in order file: %N", n);
  ErrorMgr_finish_parsing_err(self);
}

// ---------------------------------------------------------------------------
// PSL errors

void ErrorMgr_error_psl_not_supported_feature(ErrorMgr_ptr self) {
  framed_text(self, "The specified PSL property requires features that are not implemented yet.\n");
}

void ErrorMgr_error_psl_not_supported_feature_next_number(ErrorMgr_ptr self) {
  // The specific reason is printed before the general PSL error opens its frame, so it appears
  // ahead of the place of the error. It has to come first because the call below does not return.
  error_mgr_print(self, "expr in next*[expr] must be a constant positive integer number.\n");
  ErrorMgr_error_psl_not_supported_feature(self);
}

void ErrorMgr_error_psl_repeated_replicator_id(ErrorMgr_ptr self) {
  framed_text(self, "Nested forall contains an ID that is already used by an outer forall.\n");
}

// ---------------------------------------------------------------------------
// Errors outside models

void ErrorMgr_error_out_of_memory(ErrorMgr_ptr self, size_t size) {
  // Flushing first puts earlier output ahead of the banner. No frame is opened, as running out of
  // memory belongs to no line of the input.
  error_mgr_flush(self);
  error_mgr_print(self,
                  "\n##################################################\n"
                  "### Out of memory allocating %lu bytes\n"
                  "##################################################\n",
                  static_cast<unsigned long>(size));
  ErrorMgr_korvu_exit(self, 1);
}

void ErrorMgr_error_unknown_preprocessor(ErrorMgr_ptr self, const char* name) {
  error_mgr_print(self, "Unknown preprocessor: %s\n", name);
  ErrorMgr_korvu_exit(self, 1);
}

void ErrorMgr_error_set_preprocessor(ErrorMgr_ptr self, const char* name, bool is_warning) {
  error_mgr_print(self, "Preprocessor file %s does not exist.\n", name);
  // This is why the function is not declared noreturn: as a warning it comes back and the caller
  // goes on, otherwise it leaves with status 1 or to the newest recovery point.
  if (!is_warning) ErrorMgr_korvu_exit(self, 1);
}

void ErrorMgr_error_file_not_found(ErrorMgr_ptr self, const char* filename) {
  error_mgr_print(self, "Error: file '%s' not found.\n", filename);
  ErrorMgr_korvu_exit(self, 1);
}

// The test and the message sit here so that ErrorMgr_refuse_directory and readers that fail by
// their result use the same words. False means nothing was printed and the caller may try to open
// the path.
bool ErrorMgr_report_directory(ErrorMgr_ptr self, const char* path) {
  if (!Utils_is_directory(path)) return false;
  error_mgr_print(self, "cannot read '%s': is a directory\n", path);
  return true;
}

void ErrorMgr_refuse_directory(ErrorMgr_ptr self, const char* path) {
  if (ErrorMgr_report_directory(self, path)) ErrorMgr_korvu_exit(self, 1);
}

void ErrorMgr_error_file_clobbering(ErrorMgr_ptr self, const char* filename) {
  error_mgr_print(self, "Error: will not overwrite file '%s'.\n", filename);
  ErrorMgr_korvu_exit(self, 1);
}

// Prints and returns, so the caller must fail the command itself. Null means there is no text to
// quote and selects the second message, which keeps a null pointer away from %s.
void ErrorMgr_error_invalid_number(ErrorMgr_ptr self, const char* text) {
  if (text != nullptr) {
    error_mgr_print(self, "Error: string \"%s\" is not valid. An integer was expected.\n", text);
  } else {
    error_mgr_print(self, "Error: you have given an empty string when integer was expected.\n");
  }
}

void ErrorMgr_error_bmc_invalid_k_l(ErrorMgr_ptr self, int length, int loopback) {
  char loop_text[16];
  ErrorMgrHooks* hooks = ErrorMgr_hooks();
  // The hook can show a loopback as a symbol such as "*" or "X". Without it the plain number is
  // printed, so the message stays usable before the BMC package has installed its entry.
  if (hooks->bmc_loop_to_text != nullptr) {
    hooks->bmc_loop_to_text(loopback, loop_text, sizeof(loop_text));
  } else {
    // The buffer has room for any 32-bit integer: -2147483648 takes 11 characters and the
    // terminator makes 12 of the 16. The check after it ends the process should the write fail.
    int chars = snprintf(loop_text, sizeof(loop_text), "%d", loopback);
    SNPRINTF_CHECK(chars, sizeof(loop_text));
  }
  error_mgr_print(self, "Error: length=%d and loopback=%s are not compatible.\n", length,
                  loop_text);
}

void ErrorMgr_error_property_already_specified(ErrorMgr_ptr self) {
  error_mgr_print(self,
                  "Error: It is not possible to specify multiple properties to be checked \n"
                  "      using \"-p <formula>\" and/or \"-n <property_idx>\" options\n\n");
}

// ---------------------------------------------------------------------------
// Warnings

void ErrorMgr_warning_case_not_exhaustive(ErrorMgr_ptr self, node_ptr failure) {
  error_mgr_print(self,
                  "Warning: at line %d CASE expression might contain not exhaustive conditions.\n"
                  "Use the BDD-based engine to check all CASEs as current version cannot check\n"
                  "exhaustivity of boolean CASEs by using Bounded Model Checking.\n\n",
                  failure_line(self, failure));
}

void ErrorMgr_warning_possible_div_by_zero(ErrorMgr_ptr self, node_ptr failure) {
  error_mgr_print(self, "Warning: at line %d expression might contain a division by zero.\n\n",
                  failure_line(self, failure));
}

void ErrorMgr_warning_possible_array_out_of_bounds(ErrorMgr_ptr self, node_ptr failure) {
  error_mgr_print(
      self, "Warning: at line %d expression might result in array subscripting out of bounds.\n\n",
      failure_line(self, failure));
}

// Uses the wording of ErrorMgr_range_error without the frame and returns. The two texts should be
// changed together, so that a condition reads alike whether it is fatal or not.
void ErrorMgr_range_warning(ErrorMgr_ptr self, node_ptr value, node_ptr var) {
  error_mgr_print(self, "Warning: ");
  error_mgr_print(self, "cannot assign value %N to variable %N", value, var);
  error_mgr_print(self, "\n");
}

void ErrorMgr_warning_processes_deprecated(ErrorMgr_ptr self) {
  error_mgr_print(self,
                  "WARNING *** Processes are still supported, but deprecated.      ***\n"
                  "WARNING *** In the future processes may be no longer supported. ***\n\n");
}

void ErrorMgr_warning_var_appear_twice_in_order_file(ErrorMgr_ptr self, node_ptr n) {
  open_warning(self, "");
  error_mgr_print(self, "variable appears twice in order file:%N", n);
}

void ErrorMgr_warning_id_appears_twice_in_idlist_file(ErrorMgr_ptr self, node_ptr n) {
  open_warning(self, "");
  error_mgr_print(self, "ID appears twice in id list file :%N\n", n);
}

// The reverse of ErrorMgr_warning_missing_variable: here the name is in the ordering file but not
// in the model. Nothing is removed here; the caller does the ignoring that the text announces.
void ErrorMgr_warning_variable_not_declared(ErrorMgr_ptr self, node_ptr n) {
  open_warning(self, "The variable: ");
  error_mgr_print_node(self, n);
  error_mgr_print(self,
                  "\nhas not been declared in the source file,\n"
                  "but it appear in the input ordering file.\n"
                  "Ignoring it.\n");
  close_warning(self);
}

void ErrorMgr_warning_missing_variable(ErrorMgr_ptr self, node_ptr n) {
  open_warning(self, "The variable: ");
  error_mgr_print_node(self, n);
  error_mgr_print(self,
                  "\nhas not been specified in the ordering file.\n"
                  "It has been positioned at the end of the ordering.\n");
  close_warning(self);
}

void ErrorMgr_warning_missing_variables(ErrorMgr_ptr self, NodeList_ptr vars) {
  // Chooses the wording by count: 0 prints nothing, 1 uses the singular warning with the first
  // element, and 2 or more list the names inside one plural warning instead of repeating the frame
  // for each variable.
  const uint64_t count = NodeList_get_length(vars);
  // An empty list reports nothing: no variable is missing.
  if (count == 0) return;
  if (count == 1) {
    ErrorMgr_warning_missing_variable(self,
                                      NodeList_get_elem_at(vars, NodeList_get_first_iter(vars)));
    return;
  }
  open_warning(self, "The variables: ");
  FILE* file = error_mgr_err_file(self);
  // The list printer writes to a FILE, not to the error stream object, hence the separate lookup.
  // With no file the names are left out, but the rest of the warning is still printed and closed.
  if (file != nullptr) NodeList_print_nodes(vars, error_mgr_wff_printer(self), file);
  error_mgr_print(self,
                  "\nhave not been specified in the ordering file.\n"
                  "They have been positioned at the end of the ordering.\n");
  close_warning(self);
}

void ErrorMgr_warning_non_ag_only_spec(ErrorMgr_ptr self, Prop_ptr prop) {
  open_warning(self, "The ");
  ErrorMgrHooks* hooks = ErrorMgr_hooks();
  if (hooks->print_spec != nullptr) {
    // The hook supplies the word "specification", the property and a blank, which continue the
    // "The " already printed. The print method comes from the user's option, with 0 as the
    // fallback.
    hooks->print_spec(error_mgr_err_ostream(self), prop,
                      error_mgr_int_option(self, "prop_print_method", 0));
  }
  error_mgr_print(self, "\nis not an AG-only formula: Skipped\n");
  close_warning(self);
}

void ErrorMgr_warning_ag_only_without_reachables(ErrorMgr_ptr self) {
  fsm_empty_warning(self,
                    "AG-only requires the calculation of reachable states to be effective.\n"
                    "Since reeachable states have not been computed, the standard algorithm\n"
                    "will be used instead. \n");
}

void ErrorMgr_warning_fsm_init_empty(ErrorMgr_ptr self) {
  // Tested before anything is printed, so a disabled tag suppresses the frame as well. A tag
  // nobody has set counts as enabled. The other state-set warnings below consult no tag and print
  // at each call.
  if (!ErrorMgr_is_tag_enabled(self, "fsm_init_empty")) return;
  fsm_empty_warning(self,
                    "The initial states set of the finite state machine is empty.\n"
                    "This might make results of model checking not trustable.\n");
}

void ErrorMgr_warning_fsm_invar_empty(ErrorMgr_ptr self) {
  fsm_empty_warning(self,
                    "The states set of the finite state machine is empty.\n"
                    "This might make results of model checking not trustable.\n");
}

void ErrorMgr_warning_fsm_fairness_empty(ErrorMgr_ptr self) {
  fsm_empty_warning(self,
                    "Fair states set of the finite state machine is empty.\n"
                    "This might make results of model checking not trustable.\n");
}

// Covers the case where initial and fair states may each be non-empty but share no state, which
// the separate warnings for either set would not report.
void ErrorMgr_warning_fsm_init_and_fairness_empty(ErrorMgr_ptr self) {
  fsm_empty_warning(self,
                    "The intersection of initial set of states and the set of fair states"
                    " of the finite state machine is empty.\n"
                    "This might make results of model checking not trustable.\n");
}

// Only prints: storing the property at the given index, which the text promises, is up to the
// caller. The index must therefore be the one the property really receives.
void ErrorMgr_warning_psl_not_supported_feature(ErrorMgr_ptr self, node_ptr n, int index) {
  open_warning(self, "The following PSL property:\n");
  error_mgr_print_node(self, n);
  error_mgr_print(self,
                  "\nrequires features that are not yet available.\n"
                  "The property will be inserted in the properties database at index %d,\n"
                  "but the user will be not allowed to perform any model checking on it.\n"
                  "Furthermore, no type nor definitions checking will be performed\n"
                  "on this property.\n",
                  index);
  close_warning(self);
}
