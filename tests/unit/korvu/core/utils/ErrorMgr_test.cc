/*
 * Checks the error manager's message texts, its recovery points and its FAILURE nodes without the
 * layers above it. Hooks and node printers are filled with small fakes that work on FakeNode
 * objects, and the error stream goes to a temporary file that take_error_text() reads and empties.
 * Most reports run inside ErrorMgr_protect, which returns true when its body completes and false
 * when an error unwinds to it. The fakes keep their state in file-level variables, so SetUp and
 * TearDown have to reset these between tests.
 */
#include "korvu/core/utils/ErrorMgr.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/opt/OptsHandler.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/utils/Logger.h"
#include "korvu/core/utils/NodeList.h"
#include "korvu/core/utils/StreamMgr.h"
#include "korvu/core/utils/UStringMgr.h"
#include "korvu/core/utils/UtilsIO.h"
#include "korvu/core/utils/util.h"
#include "korvu/core/node/node_env.h"

namespace {

constexpr int kFailure = 133;
constexpr int kColon = 158;
// The kind decides the wording for input variables: this one gives "next value", kSmallInit gives
// "initial value", and an atom gives plain "value".
constexpr int kNext = 212;
constexpr int kSmallInit = 213;
constexpr int kAtom = 165;

// Stand-ins for the expression nodes, the property and the node list of the
// layers above: just enough for the messages to print them.
struct FakeNode {
  int kind;
  node_ptr left;
  node_ptr right;
  // Printed as "at line N" for an entry of the context stack; 0 stands for no line.
  int line;
  // Holds the full text to print. The printers do not compose it from the children, so a next node
  // carries "next(x.y)" itself.
  std::string name;
};

// Valid just for pointers that came from make_node, as the cast checks nothing.
FakeNode* as_fake(node_ptr n) {
  return reinterpret_cast<FakeNode*>(n);
}

// Nodes are handed out by address. A deque does not move its elements on push_back, so earlier
// pointers stay good; a vector could move them.
std::deque<FakeNode> node_pool;
// Maps a kind and two children to the one node made for them, which gives find_node its sharing.
std::map<std::tuple<int, node_ptr, node_ptr>, node_ptr> shared_nodes;
// Plays the scanner's current line. The manager gets its address, so it both reads the value and
// changes it, for instance to 0 or to a failure's line.
int scanner_line = 0;

// Makes a new node on each call, even for equal arguments. Sharing happens in the find_node hook
// alone.
node_ptr make_node(int kind, node_ptr left, node_ptr right, int line, const std::string& name) {
  node_pool.push_back(FakeNode{kind, left, right, line, name});
  return reinterpret_cast<node_ptr>(&node_pool.back());
}

node_ptr atom(const std::string& name, int line = 0) {
  return make_node(kAtom, nullptr, nullptr, line, name);
}

std::string node_text(node_ptr n) {
  if (n == nullptr) return "(null)";
  return as_fake(n)->name;
}

ErrorMgrHooks fake_hooks() {
  // Clearing the structure leaves the hooks that are not set here, such as subject, null.
  ErrorMgrHooks h = {};
  // These lambdas capture nothing, which is why the pool, the map and the line are file-level
  // variables.
  h.node_kind = [](node_ptr n) { return as_fake(n)->kind; };
  h.node_left = [](node_ptr n) { return as_fake(n)->left; };
  h.node_right = [](node_ptr n) { return as_fake(n)->right; };
  h.node_line = [](node_ptr n) { return as_fake(n)->line; };
  // Returns the existing node for a key, or makes and records one. The line is not part of the
  // key, so it stays as it was when the node was first made.
  h.find_node = [](void*, int kind, node_ptr left, node_ptr right) {
    auto key = std::make_tuple(kind, left, right);
    auto it = shared_nodes.find(key);
    if (it != shared_nodes.end()) return it->second;
    node_ptr n = make_node(kind, left, right, scanner_line, "FAILURE");
    shared_nodes[key] = n;
    return n;
  };
  h.scanner_line = &scanner_line;
  h.bug_report_message = []() -> const char* { return "Please report this."; };
  h.print_prop_db = [](Prop_ptr, OStream_ptr s) { OStream_printf(s, "0 : AG p [Invar]\n"); };
  h.print_spec = [](OStream_ptr s, Prop_ptr, int method) {
    OStream_printf(s, "specification AG p (method %d) ", method);
  };
  h.bmc_loop_to_text = [](int loop, char* buffer, size_t size) {
    // The table case with loopback -1 prints "*" through this. The temporary from to_string lives
    // until the call is over, and snprintf keeps within size.
    snprintf(buffer, size, "%s",
             loop == -1   ? "*"
             : loop == -2 ? "X"
                          : std::to_string(loop).c_str());
  };
  return h;
}

MasterPrinter_ptr fake_printer() {
  // An arbitrary non-null value. It is not dereferenced here, since the fake node printers ignore
  // their first argument.
  return reinterpret_cast<MasterPrinter_ptr>(0x20);
}

// Builds an environment with streams, logger, strings, options and the error manager. The raw
// pointers below are borrowed from it and are of no use after TearDown.
class ErrorMgrTest : public testing::Test {
 protected:
  void SetUp() override {
    *ErrorMgr_hooks() = fake_hooks();
    // This printer returns a fresh copy because the string from node_text is gone when the
    // statement ends. The one for files turns the result of fputs into 1 for success and 0 for
    // failure.
    UtilsIO_set_node_printers(
        [](MasterPrinter_ptr, node_ptr n) { return util_strsav(node_text(n).c_str()); },
        [](MasterPrinter_ptr, FILE* f, node_ptr n) -> int {
          return fputs(node_text(n).c_str(), f) >= 0;
        });
    // An earlier test may have left a line behind, which would then appear in the message frames.
    scanner_line = 0;
    env = KorvuEnv_create();
    Stream_init(env);
    Logger_init(env);
    init_string(env);
    Opt_Pkg_init(env);
    Error_init(env);
    KorvuEnv_set_value(env, ENV_WFF_PRINTER, fake_printer());
    streams = node_env_streams(env);
    // Temporary files in place of the real streams let the tests read back what was written.
    StreamMgr_set_error_stream(streams, tmpfile());
    StreamMgr_set_output_stream(streams, tmpfile());
    mgr = node_env_error_mgr(env);
    opts = node_env_options(env);
  }

  void TearDown() override {
    // The services go down in the reverse of their order in SetUp, and the environment that holds
    // them goes last.
    KorvuEnv_remove_value(env, ENV_WFF_PRINTER);
    Error_quit(env);
    Opt_Pkg_deinit(env);
    quit_string(env);
    Logger_quit(env);
    Stream_quit(env);
    KorvuEnv_destroy(env);
    UtilsIO_set_node_printers(nullptr, nullptr);
    *ErrorMgr_hooks() = ErrorMgrHooks{};
    // The map holds pointers into the pool, so the two are cleared together. An entry left behind
    // would hand a later test a node that no longer exists.
    shared_nodes.clear();
    node_pool.clear();
  }

  // Everything written on the error stream since the last call.
  std::string take_error_text() {
    FILE* f = StreamMgr_get_error_stream(streams);
    // Pending output has to reach the file before its size and content mean anything.
    fflush(f);
    std::string text;
    rewind(f);
    char buffer[4096];
    size_t got;
    while ((got = fread(buffer, 1, sizeof(buffer), f)) > 0) text.append(buffer, got);
    // Both steps are needed. Without the rewind the next message would start at the old offset and
    // leave a gap of null bytes; without the truncation old text would be read again.
    rewind(f);
    EXPECT_EQ(ftruncate(fileno(f), 0), 0);
    return text;
  }

  KorvuEnv_ptr env = nullptr;
  StreamMgr_ptr streams = nullptr;
  ErrorMgr_ptr mgr = nullptr;
  OptsHandler_ptr opts = nullptr;
};

// ---------------------------------------------------------------------------
// Every fixed text, through its operation.

enum Ending { Pos, Pn, X, M, W };

// One row of the message table: a label for failures, the call to make, how the report ends, and
// the text without its frame.
struct MessageCase {
  const char* name;
  std::function<void(ErrorMgr_ptr)> report;
  // Settles both the frame around the text and whether the call comes back. Reports marked M or W
  // return, and the others unwind to the recovery point.
  Ending ending;
  std::string text;
};

// Kept apart from kClose because the two warnings about names that appear twice print the opening
// line without the closing one. Those rows are marked M and add kOpen themselves.
const std::string kOpen = "\n********   WARNING   ********\n";
const std::string kClose = "******** END WARNING ********\n";

std::string expected_output(const MessageCase& c) {
  switch (c.ending) {
    case Pos:
      return "\nfile stdin: " + c.text + "\n";
    // The result is the same as for Pos because the context stack is empty in the table test. With
    // entries on it, the circular-definition error (Pos) prints them and the sizeof error (Pn)
    // does not.
    case Pn:
      return "\nfile stdin: " + c.text + "\n";
    case W:
      return kOpen + c.text + kClose;
    case X:
    case M:
      // These two kinds print the text with no frame at all.
      break;
  }
  return c.text;
}

// Runs each row in its own recovery point and compares the whole output, so a changed space or
// newline in a message fails.
TEST_F(ErrorMgrTest, EveryTypedMessageHasItsFixedTextAndEnding) {
  node_ptr n = atom("x.y");
  node_ptr n2 = atom("z");
  // The messages about input and frozen variables name the child, x.y, and not the whole init or
  // next expression.
  node_ptr init_x = make_node(kSmallInit, n, nullptr, 0, "init(x.y)");
  node_ptr next_x = make_node(kNext, n, nullptr, 0, "next(x.y)");
  // One FAILURE node serves three different warnings. They print its line, 12, while its own
  // message and kind do not show.
  node_ptr fail = ErrorMgr_failure_make(mgr, "Division by zero", FAILURE_DIV_BY_ZERO, 12);
  // An arbitrary address. The hooks that receive the property ignore it and print fixed text.
  Prop_ptr prop = reinterpret_cast<Prop_ptr>(0x30);
  // Lists of two, one and no elements reach the plural wording, the singular wording and the case
  // where nothing is printed.
  NodeList_ptr two = NodeList_create();
  NodeList_append(two, n);
  NodeList_append(two, n2);
  NodeList_ptr one = NodeList_create_from_element(n2);
  NodeList_ptr none = NodeList_create();

  const std::vector<MessageCase> cases = {
      {"multiple_substitution", [&](ErrorMgr_ptr m) { ErrorMgr_error_multiple_substitution(m, n); },
       Pos, "Multiple substitution for x.y"},
      {"array_out_of_bounds",
       [&](ErrorMgr_ptr m) { ErrorMgr_error_array_out_of_bounds(m, 9, 0, 3); }, Pos,
       "array index has value 9 which is outside of allowed range [0, 3]\n"},
      {"lhs_not_array", [&](ErrorMgr_ptr m) { ErrorMgr_error_lhs_of_index_is_not_array(m); }, Pos,
       "left hand side of index sub-scripting is not an array"},
      {"div_by_zero", [&](ErrorMgr_ptr m) { ErrorMgr_error_div_by_zero(m, n); }, Pos,
       "Division by zero: x.y"},
      {"div_by_nonconst", [&](ErrorMgr_ptr m) { ErrorMgr_error_div_by_nonconst(m, n); }, Pos,
       "Division by non constant expression: x.y"},
      {"mod_by_nonword", [&](ErrorMgr_ptr m) { ErrorMgr_error_mod_by_nonword(m, n); }, Pos,
       "Division by non word expression: x.y"},
      {"type_error", [&](ErrorMgr_ptr m) { ErrorMgr_type_error(m, n); }, Pos,
       "type error: value = x.y"},
      {"range_error", [&](ErrorMgr_ptr m) { ErrorMgr_range_error(m, n2, n); }, Pos,
       "cannot assign value z to variable x.y"},
      {"multiple_assignment", [&](ErrorMgr_ptr m) { ErrorMgr_error_multiple_assignment(m, n); },
       Pos, "multiply assigned: x.y"},
      {"empty_range", [&](ErrorMgr_ptr m) { ErrorMgr_error_empty_range(m, n, 5, 2); }, Pos,
       "empty range type 5..2 for x.y"},
      {"not_word_wsizeof", [&](ErrorMgr_ptr m) { ErrorMgr_error_not_word_wsizeof(m, n); }, Pn,
       "sizeof operator applied to a non-word operand: x.y"},
      {"extend_width", [&](ErrorMgr_ptr m) { ErrorMgr_error_not_constant_extend_width(m, n); }, Pn,
       "extend expression with non constant size specifier: x.y"},
      {"resize_width", [&](ErrorMgr_ptr m) { ErrorMgr_error_not_constant_resize_width(m, n); }, Pn,
       "resize expression with non constant size specifier: x.y"},
      {"wtoint", [&](ErrorMgr_ptr m) { ErrorMgr_error_not_constant_wtoint(m, n); }, Pn,
       "toint expression with non constant argument: x.y"},
      {"width_of_word",
       [&](ErrorMgr_ptr m) { ErrorMgr_error_not_constant_width_of_word_type(m, n); }, Pos,
       "the width of a word variable x.y is not a constant"},
      {"width_of_word_array",
       [&](ErrorMgr_ptr m) { ErrorMgr_error_not_constant_width_of_word_array_type(m, n); }, Pos,
       "at least one of the width of the Word Array variable x.y is not a constant"},
      {"width_of_array",
       [&](ErrorMgr_ptr m) { ErrorMgr_error_not_constant_width_of_array_type(m, n); }, Pos,
       "at least one of the width of the Array variable x.y is not a constant"},
      {"constant_number",
       [&](ErrorMgr_ptr m) { ErrorMgr_error_not_constant_number_expression(m, n); }, Pos,
       "the expression x.y is not a constant number expression"},
      {"wrong_word_operand",
       [&](ErrorMgr_ptr m) { ErrorMgr_error_wrong_word_operand(m, "bad operand", n); }, Pos,
       "Error: bad operand\nx.y"},
      {"not_proper_number", [&](ErrorMgr_ptr m) { ErrorMgr_error_not_proper_number(m, "<<", n); },
       Pos, "not suitable constant for operator '<<' : x.y"},
      {"not_proper_numbers",
       [&](ErrorMgr_ptr m) { ErrorMgr_error_not_proper_numbers(m, "mod", n, n2); }, Pos,
       "not suitable constants for operator 'mod' : x.y and z"},
      {"invalid_subrange", [&](ErrorMgr_ptr m) { ErrorMgr_error_invalid_subrange(m, n); }, Pos,
       "Invalid subrange: x.y"},
      {"invalid_bool_cast", [&](ErrorMgr_ptr m) { ErrorMgr_error_invalid_bool_cast(m, n); }, Pos,
       "Invalid boolean cast (Expected word1, boolean or integer expression): x.y"},
      {"word_toint_cast",
       [&](ErrorMgr_ptr m) { ErrorMgr_error_out_of_bounds_word_toint_cast(m, n); }, Pos,
       "Invalid word to int cast. (Max word width is 32 for signed words, 31 for unsigned words): "
       "x.y"},
      {"invalid_toint_cast", [&](ErrorMgr_ptr m) { ErrorMgr_error_invalid_toint_cast(m, n); }, Pos,
       "Invalid integer cast (Expected word, boolean or integer expression): x.y"},
      {"count_operator", [&](ErrorMgr_ptr m) { ErrorMgr_error_invalid_count_operator(m, n); }, Pos,
       "Expected boolean expressions in count operator: x.y"},
      {"enum_value", [&](ErrorMgr_ptr m) { ErrorMgr_error_invalid_enum_value(m, n); }, Pos,
       "Invalid enumerative value: x.y"},
      {"type_system_violation",
       [&](ErrorMgr_ptr m) {
         scanner_line = 40;
         ErrorMgr_error_type_system_violation(m);
       },
       Pos, "Type System Violation detected\n"},
      {"expected_number", [&](ErrorMgr_ptr m) { ErrorMgr_error_expected_number(m); }, Pos,
       "A number was expected but not found.\n"},
      {"numeric_value",
       [&](ErrorMgr_ptr m) { ErrorMgr_error_invalid_numeric_value(m, -4, "must be positive"); },
       Pos, "Error: invalid numeric value: -4\nmust be positive\n"},
      {"numeric_value_no_reason",
       [&](ErrorMgr_ptr m) { ErrorMgr_error_invalid_numeric_value(m, 7, nullptr); }, Pos,
       "Error: invalid numeric value: 7\n"},
      {"not_supported_feature",
       [&](ErrorMgr_ptr m) { ErrorMgr_error_not_supported_feature(m, "reals"); }, Pos,
       "Error: unsupported feature.\nThe requested feature has not been implemented yet:\n "
       "reals\n"},
      {"ambiguous", [&](ErrorMgr_ptr m) { ErrorMgr_error_ambiguous(m, n); }, Pos,
       "\"x.y\" ambiguous"},
      {"undefined", [&](ErrorMgr_ptr m) { ErrorMgr_error_undefined(m, n); }, Pos,
       "\"x.y\" undefined"},
      {"shadowing", [&](ErrorMgr_ptr m) { ErrorMgr_error_shadowing(m, n); }, Pos,
       "multiple declaration of identifier (previously declared as parameter): x.y"},
      {"redefining", [&](ErrorMgr_ptr m) { ErrorMgr_error_redefining(m, n); }, Pos,
       "multiple declaration of identifier: x.y"},
      {"redefining_operational",
       [&](ErrorMgr_ptr m) { ErrorMgr_error_redefining_operational_symbol(m, n); }, Pos,
       "operational symbol \"x.y\" is redefined by a user"},
      {"redefining_input_var", [&](ErrorMgr_ptr m) { ErrorMgr_error_redefining_input_var(m, n); },
       Pos, "redefining or assigning input variable \"x.y\""},
      {"reassigning", [&](ErrorMgr_ptr m) { ErrorMgr_error_reassigning(m, n); }, Pos,
       "variable is assigned more than once: x.y"},
      {"assign_both", [&](ErrorMgr_ptr m) { ErrorMgr_error_assign_both(m, n, n2, 3, 8); }, Pos,
       "line 3: assigned x.y, line 8: assigned z"},
      {"assign_input_init", [&](ErrorMgr_ptr m) { ErrorMgr_error_assign_input_var(m, init_x); },
       Pos, "illegal assignment of initial value to input variable \"x.y\""},
      {"assign_input_next", [&](ErrorMgr_ptr m) { ErrorMgr_error_assign_input_var(m, next_x); },
       Pos, "illegal assignment of next value to input variable \"x.y\""},
      {"assign_input_plain", [&](ErrorMgr_ptr m) { ErrorMgr_error_assign_input_var(m, n); }, Pos,
       "illegal assignment of value to input variable \"x.y\""},
      {"assign_frozen_next", [&](ErrorMgr_ptr m) { ErrorMgr_error_assign_frozen_var(m, next_x); },
       Pos,
       "illegal assignment to frozen variable \"x.y\". Assignment of an initial value only is "
       "allowed."},
      {"assign_frozen_plain", [&](ErrorMgr_ptr m) { ErrorMgr_error_assign_frozen_var(m, n2); }, Pos,
       "illegal assignment to frozen variable \"z\". Assignment of an initial value only is "
       "allowed."},
      {"assign_expected_var", [&](ErrorMgr_ptr m) { ErrorMgr_error_assign_expected_var(m, n); },
       Pos, "A variable is expected in left-hand-side of assignment:\nx.y"},
      {"circular", [&](ErrorMgr_ptr m) { ErrorMgr_error_circular(m, n); }, Pos,
       "recursively defined: x.y"},
      {"too_many_vars", [&](ErrorMgr_ptr m) { ErrorMgr_error_too_many_vars(m); }, Pos,
       "too many variables"},
      {"game_input_vars",
       [&](ErrorMgr_ptr m) { ErrorMgr_error_game_definition_contains_input_vars(m, n); }, Pos,
       "The game difinition contains an input variable: x.y"},
      {"property_input_vars",
       [&](ErrorMgr_ptr m) { ErrorMgr_error_property_contains_input_vars(m, prop); }, Pos,
       "Property contains input variables:\n0 : AG p [Invar]\n"},
      {"assign_exp_input_vars",
       [&](ErrorMgr_ptr m) { ErrorMgr_error_assign_exp_contains_input_vars(m, n); }, Pos,
       "Assignment of x.y contains input variables, which is not allowed."},
      {"next_exp_input_vars",
       [&](ErrorMgr_ptr m) { ErrorMgr_error_next_exp_contains_input_vars(m, n); }, Pos,
       "\"next\" expression contains input variables:\nx.y"},
      {"invar_exp_input_vars",
       [&](ErrorMgr_ptr m) { ErrorMgr_error_invar_exp_contains_input_vars(m, n); }, Pos,
       "INVAR expression contains input variables:\nx.y"},
      {"init_exp_input_vars",
       [&](ErrorMgr_ptr m) { ErrorMgr_error_init_exp_contains_input_vars(m, n); }, Pos,
       "INIT expression contains input variables:\nx.y"},
      {"second_player_var", [&](ErrorMgr_ptr m) { ErrorMgr_error_second_player_var(m, n); }, Pos,
       "Prohibited use of a variable of the second player in the expressions of the first player : "
       "x.y"},
      {"second_player_next_var",
       [&](ErrorMgr_ptr m) { ErrorMgr_error_second_player_next_var(m, n); }, Pos,
       "Prohibited use of a (next-state) variable of the second player in the expressions of the "
       "first player : x.y"},
      {"unknown_var_in_order",
       [&](ErrorMgr_ptr m) { ErrorMgr_error_unknown_var_in_order_file(m, n); }, Pos,
       "unknown variable in order file :x.y"},
      {"var_twice_in_order",
       [&](ErrorMgr_ptr m) { ErrorMgr_error_var_appear_twice_in_order_file(m, n); }, Pos,
       "variable appears twice in order file:x.y"},
      {"var_not_in_order", [&](ErrorMgr_ptr m) { ErrorMgr_error_var_not_in_order_file(m, n); }, Pos,
       "not in order file: x.y"},
      {"psl_not_supported", [&](ErrorMgr_ptr m) { ErrorMgr_error_psl_not_supported_feature(m); },
       Pos, "The specified PSL property requires features that are not implemented yet.\n"},
      {"psl_repeated_replicator",
       [&](ErrorMgr_ptr m) { ErrorMgr_error_psl_repeated_replicator_id(m); }, Pos,
       "Nested forall contains an ID that is already used by an outer forall.\n"},
      {"out_of_memory", [&](ErrorMgr_ptr m) { ErrorMgr_error_out_of_memory(m, 4096); }, X,
       "\n##################################################\n### Out of memory allocating 4096 "
       "bytes\n##################################################\n"},
      {"unknown_preprocessor",
       [&](ErrorMgr_ptr m) { ErrorMgr_error_unknown_preprocessor(m, "m5"); }, X,
       "Unknown preprocessor: m5\n"},
      {"set_preprocessor",
       [&](ErrorMgr_ptr m) { ErrorMgr_error_set_preprocessor(m, "/no/cpp", false); }, X,
       "Preprocessor file /no/cpp does not exist.\n"},
      {"set_preprocessor_warning",
       [&](ErrorMgr_ptr m) { ErrorMgr_error_set_preprocessor(m, "/no/cpp", true); }, M,
       "Preprocessor file /no/cpp does not exist.\n"},
      {"file_not_found", [&](ErrorMgr_ptr m) { ErrorMgr_error_file_not_found(m, "a.smv"); }, X,
       "Error: file 'a.smv' not found.\n"},
      {"file_clobbering", [&](ErrorMgr_ptr m) { ErrorMgr_error_file_clobbering(m, "a.smv"); }, X,
       "Error: will not overwrite file 'a.smv'.\n"},
      {"invalid_number", [&](ErrorMgr_ptr m) { ErrorMgr_error_invalid_number(m, "12a"); }, M,
       "Error: string \"12a\" is not valid. An integer was expected.\n"},
      {"invalid_number_null", [&](ErrorMgr_ptr m) { ErrorMgr_error_invalid_number(m, nullptr); }, M,
       "Error: you have given an empty string when integer was expected.\n"},
      {"bmc_invalid_k_l", [&](ErrorMgr_ptr m) { ErrorMgr_error_bmc_invalid_k_l(m, 3, -1); }, M,
       "Error: length=3 and loopback=* are not compatible.\n"},
      {"property_already_specified",
       [&](ErrorMgr_ptr m) { ErrorMgr_error_property_already_specified(m); }, M,
       "Error: It is not possible to specify multiple properties to be checked \n      using \"-p "
       "<formula>\" and/or \"-n <property_idx>\" options\n\n"},
      {"case_not_exhaustive",
       [&](ErrorMgr_ptr m) { ErrorMgr_warning_case_not_exhaustive(m, fail); }, M,
       "Warning: at line 12 CASE expression might contain not exhaustive conditions.\nUse the "
       "BDD-based engine to check all CASEs as current version cannot check\nexhaustivity of "
       "boolean CASEs by using Bounded Model Checking.\n\n"},
      {"possible_div_by_zero",
       [&](ErrorMgr_ptr m) { ErrorMgr_warning_possible_div_by_zero(m, fail); }, M,
       "Warning: at line 12 expression might contain a division by zero.\n\n"},
      {"possible_out_of_bounds",
       [&](ErrorMgr_ptr m) { ErrorMgr_warning_possible_array_out_of_bounds(m, fail); }, M,
       "Warning: at line 12 expression might result in array subscripting out of bounds.\n\n"},
      {"range_warning", [&](ErrorMgr_ptr m) { ErrorMgr_range_warning(m, n2, n); }, M,
       "Warning: cannot assign value z to variable x.y\n"},
      {"processes_deprecated", [&](ErrorMgr_ptr m) { ErrorMgr_warning_processes_deprecated(m); }, M,
       "WARNING *** Processes are still supported, but deprecated.      ***\nWARNING *** In the "
       "future processes may be no longer supported. ***\n\n"},
      {"warn_var_twice_in_order",
       [&](ErrorMgr_ptr m) { ErrorMgr_warning_var_appear_twice_in_order_file(m, n); }, M,
       kOpen + "variable appears twice in order file:x.y"},
      {"warn_id_twice_in_idlist",
       [&](ErrorMgr_ptr m) { ErrorMgr_warning_id_appears_twice_in_idlist_file(m, n); }, M,
       kOpen + "ID appears twice in id list file :x.y\n"},
      {"variable_not_declared",
       [&](ErrorMgr_ptr m) { ErrorMgr_warning_variable_not_declared(m, n); }, W,
       "The variable: x.y\nhas not been declared in the source file,\nbut it appear in the input "
       "ordering file.\nIgnoring it.\n"},
      {"missing_variable", [&](ErrorMgr_ptr m) { ErrorMgr_warning_missing_variable(m, n); }, W,
       "The variable: x.y\nhas not been specified in the ordering file.\nIt has been positioned at "
       "the end of the ordering.\n"},
      {"missing_variables_one", [&](ErrorMgr_ptr m) { ErrorMgr_warning_missing_variables(m, one); },
       W,
       "The variable: z\nhas not been specified in the ordering file.\nIt has been positioned at "
       "the end of the ordering.\n"},
      {"missing_variables_two", [&](ErrorMgr_ptr m) { ErrorMgr_warning_missing_variables(m, two); },
       W,
       "The variables: x.y z \nhave not been specified in the ordering file.\nThey have been "
       "positioned at the end of the ordering.\n"},
      {"missing_variables_none",
       [&](ErrorMgr_ptr m) { ErrorMgr_warning_missing_variables(m, none); }, M, ""},
      {"non_ag_only_spec", [&](ErrorMgr_ptr m) { ErrorMgr_warning_non_ag_only_spec(m, prop); }, W,
       "The specification AG p (method 0) \nis not an AG-only formula: Skipped\n"},
      {"ag_only_without_reachables",
       [&](ErrorMgr_ptr m) { ErrorMgr_warning_ag_only_without_reachables(m); }, W,
       "AG-only requires the calculation of reachable states to be effective.\nSince reeachable "
       "states have not been computed, the standard algorithm\nwill be used instead. \n"},
      {"fsm_init_empty", [&](ErrorMgr_ptr m) { ErrorMgr_warning_fsm_init_empty(m); }, W,
       "The initial states set of the finite state machine is empty.\nThis might make results of "
       "model checking not trustable.\n"},
      {"fsm_invar_empty", [&](ErrorMgr_ptr m) { ErrorMgr_warning_fsm_invar_empty(m); }, W,
       "The states set of the finite state machine is empty.\nThis might make results of model "
       "checking not trustable.\n"},
      {"fsm_fairness_empty", [&](ErrorMgr_ptr m) { ErrorMgr_warning_fsm_fairness_empty(m); }, W,
       "Fair states set of the finite state machine is empty.\nThis might make results of model "
       "checking not trustable.\n"},
      {"fsm_init_and_fairness_empty",
       [&](ErrorMgr_ptr m) { ErrorMgr_warning_fsm_init_and_fairness_empty(m); }, W,
       "The intersection of initial set of states and the set of fair states of the finite state "
       "machine is empty.\nThis might make results of model checking not trustable.\n"},
      {"psl_not_supported_warning",
       [&](ErrorMgr_ptr m) { ErrorMgr_warning_psl_not_supported_feature(m, n, 4); }, W,
       "The following PSL property:\nx.y\nrequires features that are not yet available.\nThe "
       "property will be inserted in the properties database at index 4,\nbut the user will be not "
       "allowed to perform any model checking on it.\nFurthermore, no type nor definitions "
       "checking will be performed\non this property.\n"},
  };

  for (const MessageCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A row may leave a line behind, and the next frame would then contain "line N:".
    scanner_line = 0;
    // The recovery point keeps a report that ends in an exit from ending the test process.
    const bool returned = ErrorMgr_protect(mgr, [&] { c.report(mgr); });
    EXPECT_EQ(returned, c.ending == M || c.ending == W);
    // Reading also empties the stream, so each row is compared with its own output.
    EXPECT_EQ(take_error_text(), expected_output(c));
  }
  // The lists are destroyed after the loop, because the rows hold references to them and not
  // copies.
  NodeList_destroy(none);
  NodeList_destroy(one);
  NodeList_destroy(two);
}

TEST_F(ErrorMgrTest, PslNextNumberPrintsItsLineBeforeTheFrame) {
  EXPECT_FALSE(
      ErrorMgr_protect(mgr, [&] { ErrorMgr_error_psl_not_supported_feature_next_number(mgr); }));
  // The message ends in a newline of its own and the frame adds another, hence the empty line at
  // the end.
  EXPECT_EQ(take_error_text(),
            "expr in next*[expr] must be a constant positive integer number.\n"
            "\nfile stdin: The specified PSL property requires features that are not "
            "implemented yet.\n\n");
}

// The frame names the input file and the scanner line; the full-frame
// errors print (and empty) the context stack, the short ones do not.
TEST_F(ErrorMgrTest, ParseTimeFrameWithFileLineAndContext) {
  OptsHandler_set_option_value(opts, "input_file", "model.smv");
  scanner_line = 17;
  // Entries are printed from the top of the stack, so inner comes before outer. Just outer has a
  // line number other than 0 and gets the "at line" part.
  ErrorMgr_io_atom_push(mgr, atom("outer", 4));
  ErrorMgr_io_atom_push(mgr, atom("inner", 0));
  EXPECT_FALSE(ErrorMgr_protect(mgr, [&] { ErrorMgr_error_circular(mgr, atom("d")); }));
  EXPECT_EQ(take_error_text(),
            "\nfile model.smv: line 17: recursively defined: d\n"
            "in definition of inner\n"
            "in definition of outer at line 4\n");
  EXPECT_TRUE(ErrorMgr_io_atom_is_empty(mgr));

  ErrorMgr_io_atom_push(mgr, atom("kept"));
  EXPECT_FALSE(ErrorMgr_protect(mgr, [&] { ErrorMgr_error_not_word_wsizeof(mgr, atom("w")); }));
  EXPECT_EQ(take_error_text(),
            "\nfile model.smv: line 17: sizeof operator applied to a non-word operand: w\n");
  // The short frame has left the entry in place.
  EXPECT_FALSE(ErrorMgr_io_atom_is_empty(mgr));
}

// A formula the program built comes from no file: while a subject is set the
// frame names it in place of "file stdin" and the scanner's stale line; a
// file being read still gets its name and line.
TEST_F(ErrorMgrTest, ParseTimeFrameNamesTheSubjectOfABuiltFormula) {
  // TearDown replaces the whole hook structure, so the subject does not reach the next test.
  ErrorMgr_hooks()->subject = "in the check of component s";
  scanner_line = 1;
  EXPECT_FALSE(ErrorMgr_protect(mgr, [&] { ErrorMgr_rpterr(mgr, "too deep"); }));
  EXPECT_EQ(take_error_text(), "\nin the check of component s: too deep\n");
  EXPECT_FALSE(ErrorMgr_protect(mgr, [&] { ErrorMgr_error_type_system_violation(mgr); }));
  EXPECT_EQ(take_error_text(), "\nin the check of component s: Type System Violation detected\n\n");

  OptsHandler_set_option_value(opts, "input_file", "model.smv");
  scanner_line = 3;
  // The subject is still set in the hooks, but it is not used once an input file is named.
  EXPECT_EQ(ErrorMgr_built_subject(mgr), nullptr);
  EXPECT_FALSE(ErrorMgr_protect(mgr, [&] { ErrorMgr_rpterr(mgr, "too deep"); }));
  EXPECT_EQ(take_error_text(), "\nfile model.smv: line 3: too deep\n");
}

TEST_F(ErrorMgrTest, TypeSystemViolationReportsNoLine) {
  scanner_line = 9;
  EXPECT_FALSE(ErrorMgr_protect(mgr, [&] { ErrorMgr_error_type_system_violation(mgr); }));
  EXPECT_EQ(take_error_text(), "\nfile stdin: Type System Violation detected\n\n");
  EXPECT_EQ(scanner_line, 0);
}

TEST_F(ErrorMgrTest, RpterrWithAnEmptyFormatRunsOnlyTheFinish) {
  ErrorMgr_io_atom_push(mgr, atom("def"));
  EXPECT_FALSE(ErrorMgr_protect(mgr, [&] { ErrorMgr_rpterr(mgr, ""); }));
  // An empty format skips the "file stdin" frame. What remains is a newline and the context stack,
  // which is emptied on the way, so the next message comes without it.
  EXPECT_EQ(take_error_text(), "\nin definition of def\n");
  EXPECT_FALSE(ErrorMgr_protect(mgr, [&] { ErrorMgr_rpterr(mgr, "bad %s", "thing"); }));
  EXPECT_EQ(take_error_text(), "\nfile stdin: bad thing\n");
  // The formatted text comes first and the node is printed after it.
  EXPECT_FALSE(ErrorMgr_protect(mgr, [&] { ErrorMgr_rpterr_node(mgr, atom("n"), "at %d: ", 2); }));
  EXPECT_EQ(take_error_text(), "\nfile stdin: at 2: n\n");
}

TEST_F(ErrorMgrTest, PlainMessagesAndInternalErrors) {
  ErrorMgr_error_msg(mgr, "plain %d\n", 1);
  // Plain messages and warnings return to the caller, so both texts are collected by one read. The
  // banner goes before and after the warning.
  ErrorMgr_warning_msg(mgr, "careful %s", "now");
  EXPECT_EQ(take_error_text(), "plain 1\n\n\n*** Warning *** \ncareful now\n*** Warning *** \n\n");
  EXPECT_FALSE(ErrorMgr_protect(mgr, [&] { ErrorMgr_internal_error(mgr, "broken %d", 3); }));
  // The third line comes from the bug_report_message hook. The rest is the manager's own text.
  EXPECT_EQ(take_error_text(),
            "\n\n*** internal error *** \nbroken 3\nPlease report this.\n"
            "Send a copy of this output and your input.\n");
}

TEST_F(ErrorMgrTest, EmptyContextStackIsAnInternalError) {
  // Looking at the head of an empty stack gives the same text as popping it, so one check serves
  // both.
  for (auto op : {ErrorMgr_io_atom_head, ErrorMgr_io_atom_pop}) {
    EXPECT_FALSE(ErrorMgr_protect(mgr, [&] { op(mgr); }));
    EXPECT_NE(take_error_text().find("io_atom_pop: stack empty"), std::string::npos);
  }
  node_ptr a = atom("a");
  node_ptr b = atom("b");
  ErrorMgr_io_atom_push(mgr, a);
  ErrorMgr_io_atom_push(mgr, b);
  // Reading the head leaves the entry on the stack, so the pop after it returns the same node.
  EXPECT_EQ(ErrorMgr_io_atom_head(mgr), b);
  EXPECT_EQ(ErrorMgr_io_atom_pop(mgr), b);
  EXPECT_EQ(ErrorMgr_io_atom_pop(mgr), a);
  EXPECT_TRUE(ErrorMgr_io_atom_is_empty(mgr));
}

// ---------------------------------------------------------------------------
// Recovery points

TEST_F(ErrorMgrTest, NestedRegionsCatchInnermostFirst) {
  std::vector<std::string> events;
  const bool outer = ErrorMgr_protect(mgr, [&] {
    const bool inner = ErrorMgr_protect(mgr, [&] {
      // With a recovery point in force the status does not end the process. Control goes to the
      // end of the inner region, and the line after the call is skipped.
      ErrorMgr_korvu_exit(mgr, 3);
      events.push_back("not reached");
    });
    events.push_back(inner ? "inner completed" : "inner failed");
    // The outer point is still in force.
    ErrorMgr_korvu_exit(mgr, 1);
  });
  events.push_back(outer ? "outer completed" : "outer failed");
  // The inner failure is recorded before the outer one: the first error is spent on the inner
  // region, and the second finds just the outer one left.
  EXPECT_EQ(events, (std::vector<std::string>{"inner failed", "outer failed"}));
  // No point is left: long_jmp does nothing.
  ErrorMgr_long_jmp(mgr);
  // After two errors the manager still opens a new region normally.
  EXPECT_TRUE(ErrorMgr_protect(mgr, [] {}));
}

// Unwinding runs the destructors of the abandoned frames.
TEST_F(ErrorMgrTest, UnwindingRunsDestructors) {
  int destroyed = 0;
  // Counts its own destruction, so the test can tell whether the abandoned frame was unwound or
  // merely jumped over.
  struct Guard {
    int* count;
    ~Guard() { ++*count; }
  };
  EXPECT_FALSE(ErrorMgr_protect(mgr, [&] {
    Guard g{&destroyed};
    ErrorMgr_long_jmp(mgr);
  }));
  EXPECT_EQ(destroyed, 1);
}

// Opens the regions level..depth, one inside the other, and runs innermost
// in the deepest; true when the outermost of them completed.
bool nested(ErrorMgr_ptr mgr, int level, int depth, const std::function<void()>& innermost) {
  return ErrorMgr_protect(mgr, [&] {
    if (level < depth) {
      EXPECT_TRUE(nested(mgr, level + 1, depth, innermost));
    } else {
      innermost();
    }
  });
}

TEST_F(ErrorMgrTest, TwentyNestedPointsWorkAndATwentyFirstIsRefused) {
  // Twenty points in force; an error in the 20th lands there only.
  EXPECT_TRUE(nested(mgr, 1, 19, [&] {
    // This region comes on top of the 19 opened by nested, which makes it the 20th. The enclosing
    // ones complete, so the error went no further.
    EXPECT_FALSE(ErrorMgr_protect(mgr, [&] { ErrorMgr_korvu_exit(mgr, 1); }));
  }));
  // Leaving a region through ErrorMgr_korvu_exit writes nothing by itself here.
  EXPECT_EQ(take_error_text(), "");

  // Asking for a 21st is an internal error reported to the 20th.
  bool granted = false;
  // Again 19 regions from nested, then the 20th, which has to catch the refusal of the one inside
  // it.
  EXPECT_TRUE(nested(mgr, 1, 19, [&] {
    EXPECT_FALSE(ErrorMgr_protect(mgr, [&] {
      // The request itself fails, so the body that would set granted does not run and the line
      // below is not reached.
      ErrorMgr_protect(mgr, [&] { granted = true; });
      ADD_FAILURE() << "the 21st point was granted";
    }));
  }));
  EXPECT_FALSE(granted);
  EXPECT_NE(take_error_text().find("*** internal error *** \nErrorMgr: at most 20 nested recovery "
                                   "points are supported"),
            std::string::npos);
  // Everything was released on the way out.
  ErrorMgr_long_jmp(mgr);
  EXPECT_TRUE(ErrorMgr_protect(mgr, [] {}));
}

TEST_F(ErrorMgrTest, InterruptsUnwindWhenPolled) {
  ErrorMgr_check_interrupt(mgr);  // nothing pending: no effect
  bool after = false;
  EXPECT_FALSE(ErrorMgr_protect(mgr, [&] {
    // The handler only records the interrupt.
    auto previous = signal(SIGINT, [](int) { ErrorMgr_request_interrupt(); });
    // raise returns after the handler has run, so the request is already recorded on the next
    // line.
    raise(SIGINT);
    // The previous handler is put back right away, so that later signals are treated as before the
    // test.
    signal(SIGINT, previous);
    // The interrupt is pending but nothing has been unwound. That happens when
    // ErrorMgr_check_interrupt polls for it.
    EXPECT_TRUE(ErrorMgr_interrupt_pending());
    ErrorMgr_check_interrupt(mgr);
    after = true;
  }));
  EXPECT_FALSE(after);
  // Polling has consumed the request. If it stayed pending, the next poll in this process would
  // unwind as well.
  EXPECT_FALSE(ErrorMgr_interrupt_pending());
}

TEST_F(ErrorMgrTest, OtherExceptionsReleaseThePoint) {
  // An exception that is not the manager's own passes through the region to the caller and is not
  // turned into a false result.
  EXPECT_THROW(ErrorMgr_protect(mgr, [] { throw 42; }), int);
  // The point was released: with none in force long_jmp returns.
  ErrorMgr_long_jmp(mgr);
  // Getting this far is the result, since the call above came back.
  SUCCEED();
}

TEST_F(ErrorMgrTest, ResetDropsEveryPoint) {
  EXPECT_TRUE(ErrorMgr_protect(mgr, [&] {
    // The region's own point is dropped while its body is still running. The body then completes,
    // so ErrorMgr_protect has to return true even though its point is gone.
    ErrorMgr_reset_long_jmp(mgr);
    ErrorMgr_long_jmp(mgr);  // none in force any more: returns
  }));
}

using ErrorMgrDeathTest = ErrorMgrTest;

// GoogleTest runs suites whose name ends in DeathTest before the others. The alias gives that name
// to the same fixture.
TEST_F(ErrorMgrDeathTest, WithoutRecoveryPointTheProcessEndsWithTheStatus) {
  // EXPECT_EXIT matches what the child process writes to stderr, so messages must go there and not
  // to the temporary file.
  StreamMgr_set_error_stream(streams, stderr);
  // With the default verbosity the exit prints nothing, so the pattern accepts just empty output.
  // The exit happens in a child process, and the test goes on.
  EXPECT_EXIT(ErrorMgr_korvu_exit(mgr, 3), testing::ExitedWithCode(3), "^$");
  // From verbosity 1 the exit line is printed, headed by the program name.
  OptsHandler_set_int_option_value(opts, "verbose_level", 1);
  OptsHandler_set_option_value(opts, "program_name", "tesk");
  EXPECT_EXIT(ErrorMgr_korvu_exit(mgr, 3), testing::ExitedWithCode(3), "^tesk: exit\\(3\\)\n$");
  // A reported error ends with status 1, and its text comes before the exit line.
  EXPECT_EXIT(ErrorMgr_error_file_not_found(mgr, "m.smv"), testing::ExitedWithCode(1),
              "Error: file 'm.smv' not found.\ntesk: exit\\(1\\)\n");
}

TEST_F(ErrorMgrDeathTest, FixedBufferFailuresEndWithStatusFive) {
  // snprintf returns the length without the terminator, so 10 characters do not fit in a buffer of
  // 10. The message is matched although the manager's error stream is still the temporary file.
  EXPECT_EXIT(SNPRINTF_CHECK(10, 10), testing::ExitedWithCode(5),
              ":[0-9]+:.*: String buffer overflow");
  // A negative length is how snprintf reports an error, and it gets a text of its own.
  EXPECT_EXIT(SNPRINTF_CHECK(-1, 10), testing::ExitedWithCode(5),
              ":[0-9]+:.*: Error in buffer writing");
  // Nine characters and the terminator just fit. This call runs in the test process itself and has
  // to return.
  SNPRINTF_CHECK(9, 10);
}

// ---------------------------------------------------------------------------
// FAILURE nodes and tags

TEST_F(ErrorMgrTest, FailureNodesAreSharedAndReadBack) {
  node_ptr f =
      ErrorMgr_failure_make(mgr, "array access out of bounds", FAILURE_ARRAY_OUT_OF_BOUNDS, 21);
  EXPECT_EQ(
      ErrorMgr_failure_make(mgr, "array access out of bounds", FAILURE_ARRAY_OUT_OF_BOUNDS, 21), f);
  // The line is part of a failure's identity. The lookup key is a kind and two children, so
  // message, failure kind and line must all be carried by these.
  EXPECT_NE(
      ErrorMgr_failure_make(mgr, "array access out of bounds", FAILURE_ARRAY_OUT_OF_BOUNDS, 22), f);
  EXPECT_STREQ(ErrorMgr_failure_get_msg(mgr, f), "array access out of bounds");
  EXPECT_EQ(ErrorMgr_failure_get_kind(mgr, f), FAILURE_ARRAY_OUT_OF_BOUNDS);
  EXPECT_EQ(ErrorMgr_failure_get_lineno(mgr, f), 21);

  // The getters accept a node that is not a FAILURE and answer with default values.
  node_ptr plain = atom("p");
  EXPECT_STREQ(ErrorMgr_failure_get_msg(mgr, plain), "Unknown");
  EXPECT_EQ(ErrorMgr_failure_get_kind(mgr, plain), FAILURE_UNSPECIFIED);

  // The warning form prints the node and returns, while the report form below prints a frame and
  // unwinds.
  ErrorMgr_warning_failure_node(mgr, f);
  EXPECT_EQ(take_error_text(), "WARNING: line: 21: array access out of bounds\n");

  EXPECT_FALSE(ErrorMgr_protect(mgr, [&] { ErrorMgr_report_failure_node(mgr, f); }));
  EXPECT_EQ(take_error_text(), "\nfile stdin: line 21: array access out of bounds\n\n");
  EXPECT_EQ(scanner_line, 21);
}

TEST_F(ErrorMgrTest, TaggedWarningFollowsItsTag) {
  // Enabling a tag that was not disabled before changes nothing, and the warning is printed with
  // or without it.
  ErrorMgr_enable_tag(mgr, "fsm_init_empty");  // unknown: stays unknown, still prints
  ErrorMgr_warning_fsm_init_empty(mgr);
  EXPECT_NE(take_error_text(), "");
  ErrorMgr_disable_tag(mgr, "fsm_init_empty");
  ErrorMgr_warning_fsm_init_empty(mgr);
  // Once its tag is disabled the warning still returns normally but writes nothing at all.
  // Enabling the tag brings the text back.
  EXPECT_EQ(take_error_text(), "");
  ErrorMgr_enable_tag(mgr, "fsm_init_empty");
  ErrorMgr_warning_fsm_init_empty(mgr);
  EXPECT_NE(take_error_text(), "");
}

TEST_F(ErrorMgrTest, ServicesAndSubjectNode) {
  EXPECT_EQ(ErrorMgr_get_stream_manager(mgr), streams);
  EXPECT_EQ(ErrorMgr_get_options_handler(mgr), opts);
  // The fixture keeps no pointer to the string manager, so the expected one is fetched from the
  // environment.
  EXPECT_EQ(ErrorMgr_get_string_manager(mgr), KorvuEnv_get_value(env, ENV_STRING_MGR));
  // The subject node starts out null in a new manager, and the setter's pointer comes back
  // unchanged.
  EXPECT_EQ(ErrorMgr_get_the_node(mgr), nullptr);
  node_ptr n = atom("s");
  ErrorMgr_set_the_node(mgr, n);
  EXPECT_EQ(ErrorMgr_get_the_node(mgr), n);
}

}  // namespace
