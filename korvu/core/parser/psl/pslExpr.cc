// The PSL expression builders: each checks the classes of its operands and
// builds the hash-consed PSL node of the construct.

#include "korvu/core/parser/psl/pslExpr.h"

#include <climits>
#include <cstdarg>
#include <cstdio>

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/parser/parserInt.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/StreamMgr.h"
#include "korvu/core/utils/UStringMgr.h"
#include "korvu/core/utils/WordNumberMgr.h"
#include "korvu/core/utils/invalid_code.h"
#include "korvu/core/utils/utils_env.h"

namespace {

// Grammar tokens the builders use as operators.
enum {
  TOK_REAL = 263,
  TOK_TRUE = 266,
  TOK_FALSE = 267,
  TOK_UWORD = 268,
  TOK_SWORD = 269,
  TOK_SERE = 273,
  TOK_SERECONCAT = 274,
  TOK_SEREFUSION = 275,
  TOK_SEREREPEATED = 277,
  TOK_CONCATENATION = 279,
  TOK_REPLPROP = 280,
  TOK_ARRAY = 281,
  TOK_ATOM = 283,
  TOK_ITE = 285,
  TOK_INF = 339,
  TOK_RANGE = 369,
  TOK_DOT = 372,
  TOK_COMMA = 380,
  TOK_BOOLEAN = 357,
  TOK_ABORT = 417,
  TOK_SETIN = 435,
  TOK_COLON = 438,
  TOK_EQEQ = 456,
  TOK_NOTEQ = 457,
  TOK_EQ = 460,
  TOK_SELECT = 467,
  TOK_PLUS = 470,
  TOK_MINUS = 471,
  TOK_NOT = 476,
  TOK_UMINUS = 489,
};

PslNode_ptr N(KorvuEnv_ptr env, int token, PslNode_ptr a, PslNode_ptr b) {
  return psl_new_node(node_env_node_mgr(env), psl_conv_op(env, SMV2PSL, token), a, b);
}

PslExpr mk(PslExprClass klass, PslNode_ptr node) {
  return PslExpr{klass, node};
}

void require(KorvuEnv_ptr env, PslExpr e, PslExprClass expected) {
  psl_expr_require_klass(env, e.klass, e.psl_node, expected);
}

bool is_zero_one(PslNode_ptr n) {
  return psl_node_is_number(n) && (node_get_int(n) == 0 || node_get_int(n) == 1);
}

bool in_b(int k) {
  switch (k) {
    case SC_BOOL_EXPR:
    case SC_IDENTIFIER:
    case SC_NUM_BOOL_WORD_EXPR:
    case SC_NUM_BOOL_EXPR:
    case SC_BOOL_WORD_EXPR:
    case SC_PROPERTY:
    case SC_FL_PROPERTY:
    case SC_OBE_PROPERTY:
      return true;
    default:
      return false;
  }
}

bool accepts(int actual, PslNode_ptr node, int expected) {
  switch (expected) {
    case SC_NUM_EXPR:
      return actual == SC_NUM_EXPR || actual == SC_IDENTIFIER;
    case SC_BOOL_EXPR:
      return in_b(actual) || is_zero_one(node);
    case SC_WORD_EXPR:
      return actual == SC_WORD_EXPR || actual == SC_IDENTIFIER || actual == SC_NUM_WORD_EXPR;
    case SC_IDENTIFIER:
      return actual == SC_IDENTIFIER;
    case SC_NUM_BOOL_WORD_EXPR:
      return (actual >= SC_NUM_EXPR && actual <= SC_OBE_PROPERTY) || is_zero_one(node);
    case SC_NUM_BOOL_EXPR:
      return actual == SC_NUM_EXPR || in_b(actual) || is_zero_one(node);
    case SC_BOOL_WORD_EXPR:
      return actual == SC_WORD_EXPR || actual == SC_NUM_WORD_EXPR || in_b(actual) ||
             is_zero_one(node);
    case SC_NUM_WORD_EXPR:
      return actual == SC_NUM_EXPR || actual == SC_WORD_EXPR || actual == SC_IDENTIFIER ||
             actual == SC_BOOL_WORD_EXPR || actual == SC_NUM_WORD_EXPR;
    case SC_PROPERTY:
      return actual == SC_BOOL_EXPR || actual == SC_IDENTIFIER || actual == SC_BOOL_WORD_EXPR ||
             actual == SC_PROPERTY || actual == SC_FL_PROPERTY || actual == SC_OBE_PROPERTY;
    case SC_FL_PROPERTY:
      return actual == SC_BOOL_EXPR || actual == SC_IDENTIFIER || actual == SC_BOOL_WORD_EXPR ||
             actual == SC_FL_PROPERTY || actual == SC_SEQUENCE;
    case SC_OBE_PROPERTY:
      return actual == SC_BOOL_EXPR || actual == SC_IDENTIFIER || actual == SC_BOOL_WORD_EXPR ||
             actual == SC_OBE_PROPERTY;
    case SC_SEQUENCE:
      return actual == SC_SEQUENCE ||
             ((in_b(actual) || is_zero_one(node)) && PslNode_is_propositional(node));
    case SC_REPLICATOR:
    case SC_RANGE:
    case SC_LIST:
      return actual == expected;
    case SC_NUM_RANGE:
      return actual == SC_NUM_EXPR || actual == SC_IDENTIFIER || actual == SC_RANGE ||
             actual == SC_NUM_RANGE;
    default:
      return false;
  }
}

// The FL-property operands of equality operators are rejected apart.
void check_equality(KorvuEnv_ptr env, int op, PslExpr a, PslExpr b) {
  if (op != TOK_EQEQ && op != TOK_NOTEQ && op != TOK_EQ) return;
  if (a.klass != SC_FL_PROPERTY && b.klass != SC_FL_PROPERTY) return;
  StreamMgr_print_error(node_env_streams(env),
                        "\nType error: unexpected expression type '%s', used with operator '=' or "
                        "'!=' or '=='.",
                        psl_expr_class_name(SC_FL_PROPERTY));
  ErrorMgr_korvu_exit(node_env_error_mgr(env), 1);
}

}  // namespace

const char* psl_expr_class_name(int klass) {
  static const char* const names[] = {"Numeric",
                                      "Boolean",
                                      "Word",
                                      "Identifier",
                                      "Numeric or Boolean or Word",
                                      "Numeric or Boolean",
                                      "Boolean or Word",
                                      "Numeric or Word",
                                      "Property",
                                      "FL Property",
                                      "OBE Property",
                                      "Sequence",
                                      "Replicator",
                                      "None",
                                      "Range",
                                      "List",
                                      "Numeric or Range"};
  if (klass < 0 || klass > SC_NUM_RANGE) return "Unknown";
  return names[klass];
}

// Every part of the message goes to the error stream, so it reads in one
// piece wherever that stream is sent.
void psl_expr_require_klass(KorvuEnv_ptr env, PslExprClass klass, PslNode_ptr node,
                            PslExprClass expected) {
  if (accepts(klass, node, expected)) return;
  StreamMgr_print_error(node_env_streams(env), "\nType error: expected '%s', got '%s' instead.\n",
                        psl_expr_class_name(expected), psl_expr_class_name(klass));
  psl_yyerror("wrong type.");
  ErrorMgr_korvu_exit(node_env_error_mgr(env), 1);
}

// The model's line of the PSL scanner's current one. The model's count
// stops at INT_MAX (a line directive may name any number), and so does this.
static int psl_model_line() {
  const long long line = static_cast<long long>(korvu_yylineno) + psl_yylineno - 1;
  return line > INT_MAX ? INT_MAX : static_cast<int>(line);
}

void psl_yyerror(const char* fmt, ...) {
  StreamMgr_ptr s = node_env_streams(psl_parser_env);
  StreamMgr_print_error(s, "PSL parse error line %d: ", psl_model_line());
  char buffer[1024];
  va_list args;
  va_start(args, fmt);
  vsnprintf(buffer, sizeof buffer, fmt, args);
  va_end(args);
  StreamMgr_print_error(s, "%s\n", buffer);
}

int psl_error() {
  StreamMgr_print_error(node_env_streams(psl_parser_env), "PSL parse error line %d: \n",
                        psl_model_line());
  return 1;
}

PslExpr psl_expr_make_unary_op(KorvuEnv_ptr env, int op, PslExpr a, PslExprClass required,
                               PslExprClass result) {
  require(env, a, required);
  if (op == TOK_PLUS) return mk(result, a.psl_node);
  return mk(result, N(env, op == TOK_MINUS ? TOK_UMINUS : op, a.psl_node, nullptr));
}

PslExpr psl_expr_make_binary_op(KorvuEnv_ptr env, PslExpr a, int op, PslExpr b,
                                PslExprClass required, PslExprClass result) {
  return psl_expr_make_binary_mixed_op(env, a, op, b, required, required, result);
}

PslExpr psl_expr_make_binary_mixed_op(KorvuEnv_ptr env, PslExpr a, int op, PslExpr b,
                                      PslExprClass required_a, PslExprClass required_b,
                                      PslExprClass result) {
  require(env, a, required_a);
  require(env, b, required_b);
  check_equality(env, op, a, b);
  return mk(result, N(env, op, a.psl_node, b.psl_node));
}

PslExpr psl_expr_make_extended_next_op(KorvuEnv_ptr env, int op, PslExpr f, PslExpr when,
                                       PslExpr condition) {
  if (condition.psl_node != nullptr) require(env, condition, SC_BOOL_EXPR);
  return mk(f.klass, N(env, op, f.psl_node, N(env, TOK_COLON, when.psl_node, condition.psl_node)));
}

PslExpr psl_expr_make_empty() {
  return mk(SC_NONE, nullptr);
}

PslExpr psl_expr_make_replicator(KorvuEnv_ptr env, int op, PslExpr id, PslExpr range,
                                 PslExpr value_set) {
  return mk(SC_REPLICATOR,
            N(env, op, id.psl_node, N(env, TOK_SETIN, range.psl_node, value_set.psl_node)));
}

PslExpr psl_expr_make_replicated_property(KorvuEnv_ptr env, PslExpr replicator, PslExpr p) {
  require(env, replicator, SC_REPLICATOR);
  require(env, p, SC_PROPERTY);
  return mk(p.klass, N(env, TOK_REPLPROP, replicator.psl_node, p.psl_node));
}

PslExpr psl_expr_make_atom(KorvuEnv_ptr env, const char* text) {
  UStringMgr_ptr strings = utils_env_string_mgr(env);
  return mk(
      SC_IDENTIFIER,
      N(env, TOK_ATOM, reinterpret_cast<node_ptr>(UStringMgr_find_string(strings, text)), nullptr));
}

PslExpr psl_expr_make_id(KorvuEnv_ptr env, PslExpr prefix, PslExpr name) {
  return mk(SC_IDENTIFIER, N(env, TOK_DOT, prefix.psl_node, name.psl_node));
}

PslExpr psl_expr_make_id_array(KorvuEnv_ptr env, PslExpr prefix, PslExpr index) {
  require(env, prefix, SC_IDENTIFIER);
  require(env, index, SC_NUM_WORD_EXPR);
  return mk(SC_IDENTIFIER, N(env, TOK_ARRAY, prefix.psl_node, index.psl_node));
}

PslExpr psl_expr_make_context(KorvuEnv_ptr env, PslExpr id, PslExpr property) {
  require(env, id, SC_IDENTIFIER);
  NodeMgr_ptr nm = node_env_node_mgr(env);
  return mk(SC_IDENTIFIER,
            PslNode_new_context(nm, psl_node_context_to_main_context(nm, id.psl_node),
                                property.psl_node));
}

PslExpr psl_expr_make_true(KorvuEnv_ptr env) {
  return mk(SC_BOOL_EXPR, psl_node_make_true(node_env_node_mgr(env)));
}
PslExpr psl_expr_make_false(KorvuEnv_ptr env) {
  return mk(SC_BOOL_EXPR, psl_node_make_false(node_env_node_mgr(env)));
}
PslExpr psl_expr_make_inf(KorvuEnv_ptr env) {
  return mk(SC_NUM_EXPR, N(env, TOK_INF, nullptr, nullptr));
}
PslExpr psl_expr_make_boolean_type(KorvuEnv_ptr env) {
  return mk(SC_NONE, N(env, TOK_BOOLEAN, nullptr, nullptr));
}
PslExpr psl_expr_make_boolean_value(KorvuEnv_ptr env, int token) {
  return mk(SC_BOOL_EXPR, N(env, token == TOK_TRUE ? TOK_TRUE : TOK_FALSE, nullptr, nullptr));
}
PslExpr psl_expr_make_failure(KorvuEnv_ptr env, const char* message, int kind) {
  return mk(SC_BOOL_EXPR, psl_node_make_failure(env, message, kind));
}
PslExpr psl_expr_make_number(KorvuEnv_ptr env, int value) {
  return mk(SC_NUM_EXPR, psl_node_make_number(node_env_node_mgr(env), value));
}
PslExpr psl_expr_make_base_number(KorvuEnv_ptr, char*) {
  UTIL_REACHED_INVALID_CODE();
}

PslExpr psl_expr_make_real_number(KorvuEnv_ptr env, const char* text) {
  UStringMgr_ptr strings = utils_env_string_mgr(env);
  return mk(
      SC_NUM_EXPR,
      N(env, TOK_REAL, reinterpret_cast<node_ptr>(UStringMgr_find_string(strings, text)), nullptr));
}

PslExpr psl_expr_make_word_number(KorvuEnv_ptr env, const char* text) {
  WordNumberMgr_ptr words = utils_env_word_number_mgr(env);
  const char* message = nullptr;
  WordNumber_ptr w = WordNumberMgr_parsed_string_to_word_number(words, text, &message);
  if (w == nullptr)
    ErrorMgr_rpterr(node_env_error_mgr(env), "%s", message != nullptr ? message : text);
  return mk(SC_WORD_EXPR,
            N(env, text[1] == 's' ? TOK_SWORD : TOK_UWORD, reinterpret_cast<node_ptr>(w), nullptr));
}

PslExpr psl_expr_make_range(KorvuEnv_ptr env, PslExpr low, PslExpr high) {
  require(env, low, SC_NUM_EXPR);
  require(env, high, SC_NUM_EXPR);
  return mk(SC_RANGE, N(env, TOK_RANGE, low.psl_node, high.psl_node));
}

PslExpr psl_expr_make_case(KorvuEnv_ptr env, PslExpr cond, PslExpr then, PslExpr rest) {
  require(env, cond, SC_BOOL_EXPR);
  require(env, then, SC_NUM_BOOL_WORD_EXPR);
  return mk(then.klass, psl_node_make_case(node_env_node_mgr(env), cond.psl_node, then.psl_node,
                                           rest.psl_node));
}

PslExpr psl_expr_make_ite(KorvuEnv_ptr env, PslExpr cond, PslExpr then, PslExpr other) {
  require(env, cond, SC_BOOL_EXPR);
  require(env, then, SC_NUM_BOOL_WORD_EXPR);
  require(env, other, SC_NUM_BOOL_WORD_EXPR);
  return mk(then.klass,
            N(env, TOK_ITE, N(env, TOK_COLON, cond.psl_node, then.psl_node), other.psl_node));
}

PslExpr psl_expr_make_suffix_implication_weak(KorvuEnv_ptr env, PslExpr s, int op, PslExpr p) {
  require(env, s, SC_SEQUENCE);
  require(env, p, SC_FL_PROPERTY);
  return mk(SC_FL_PROPERTY, N(env, op, N(env, TOK_COLON, s.psl_node, p.psl_node), nullptr));
}

PslExpr psl_expr_make_suffix_implication_strong(KorvuEnv_ptr env, PslExpr s, int op, PslExpr p) {
  require(env, s, SC_SEQUENCE);
  require(env, p, SC_FL_PROPERTY);
  return mk(SC_FL_PROPERTY, N(env, op, N(env, TOK_COLON, s.psl_node, p.psl_node),
                              N(env, TOK_NOT, nullptr, nullptr)));
}

PslExpr psl_expr_make_within(KorvuEnv_ptr env, int op, PslExpr s, PslExpr b, PslExpr s2) {
  require(env, s, SC_SEQUENCE);
  require(env, b, SC_BOOL_EXPR);
  require(env, s2, SC_SEQUENCE);
  return mk(SC_FL_PROPERTY, N(env, op, N(env, TOK_COMMA, s.psl_node, b.psl_node), s2.psl_node));
}

PslExpr psl_expr_make_whilenot(KorvuEnv_ptr env, int op, PslExpr b, PslExpr s) {
  require(env, b, SC_BOOL_EXPR);
  require(env, s, SC_SEQUENCE);
  return mk(SC_FL_PROPERTY, N(env, op, b.psl_node, s.psl_node));
}

PslExpr psl_expr_make_abort(KorvuEnv_ptr env, PslExpr f, PslExpr b) {
  require(env, f, SC_FL_PROPERTY);
  require(env, b, SC_BOOL_EXPR);
  return mk(SC_FL_PROPERTY, N(env, TOK_ABORT, f.psl_node, b.psl_node));
}

PslExpr psl_expr_make_sere(KorvuEnv_ptr env, PslExpr s) {
  require(env, s, SC_SEQUENCE);
  return mk(SC_SEQUENCE, N(env, TOK_SERE, s.psl_node, nullptr));
}

PslExpr psl_expr_make_sere_concat(KorvuEnv_ptr env, PslExpr a, PslExpr b) {
  require(env, a, SC_SEQUENCE);
  require(env, b, SC_SEQUENCE);
  return mk(SC_SEQUENCE, N(env, TOK_SERECONCAT, a.psl_node, b.psl_node));
}

PslExpr psl_expr_make_sere_fusion(KorvuEnv_ptr env, PslExpr a, PslExpr b) {
  require(env, a, SC_SEQUENCE);
  require(env, b, SC_SEQUENCE);
  return mk(SC_SEQUENCE, N(env, TOK_SEREFUSION, a.psl_node, b.psl_node));
}

PslExpr psl_expr_make_sere_compound_binary_op(KorvuEnv_ptr env, PslExpr a, int op, PslExpr b) {
  require(env, a, SC_SEQUENCE);
  require(env, b, SC_SEQUENCE);
  return mk(SC_SEQUENCE, psl_node_make_sere_compound(node_env_node_mgr(env), a.psl_node,
                                                     psl_conv_op(env, SMV2PSL, op), b.psl_node));
}

PslExpr psl_expr_make_repeated_sere(KorvuEnv_ptr env, int op, PslExpr s, PslExpr count) {
  if (s.psl_node != nullptr) require(env, s, SC_SEQUENCE);
  if (count.psl_node != nullptr) require(env, count, SC_NUM_RANGE);
  return mk(SC_SEQUENCE, N(env, TOK_SEREREPEATED, N(env, op, s.psl_node, nullptr), count.psl_node));
}

PslExpr psl_expr_make_cons(KorvuEnv_ptr env, PslExpr e, PslExpr rest) {
  return mk(SC_LIST, psl_node_make_cons(node_env_node_mgr(env), e.psl_node, rest.psl_node));
}

PslExpr psl_expr_make_cons_new(KorvuEnv_ptr env, PslExpr e, PslExpr rest) {
  return mk(SC_LIST, psl_node_make_cons_new(node_env_node_mgr(env), e.psl_node, rest.psl_node));
}

PslExpr psl_expr_make_concatenation(KorvuEnv_ptr env, PslExpr list) {
  require(env, list, SC_LIST);
  return mk(SC_LIST, N(env, TOK_CONCATENATION, list.psl_node, nullptr));
}

PslExpr psl_expr_make_multiple_concatenation(KorvuEnv_ptr env, PslExpr n, PslExpr list) {
  require(env, list, SC_LIST);
  return mk(SC_LIST, N(env, TOK_CONCATENATION, list.psl_node, n.psl_node));
}

PslExpr psl_expr_make_obe_unary(KorvuEnv_ptr env, int op, PslExpr f) {
  require(env, f, SC_OBE_PROPERTY);
  return mk(SC_OBE_PROPERTY, N(env, op, f.psl_node, nullptr));
}

PslExpr psl_expr_make_obe_binary(KorvuEnv_ptr env, PslExpr f, int op, PslExpr g) {
  require(env, f, SC_OBE_PROPERTY);
  require(env, g, SC_OBE_PROPERTY);
  return mk(SC_OBE_PROPERTY, N(env, op, f.psl_node, g.psl_node));
}

PslExpr psl_expr_make_bit_selection(KorvuEnv_ptr env, PslExpr w, PslExpr h, PslExpr l) {
  require(env, w, SC_WORD_EXPR);
  require(env, h, SC_NUM_WORD_EXPR);
  require(env, l, SC_NUM_WORD_EXPR);
  return mk(SC_WORD_EXPR,
            N(env, TOK_SELECT, w.psl_node, N(env, TOK_COLON, h.psl_node, l.psl_node)));
}

PslExpr psl_expr_make_word_concatenation(KorvuEnv_ptr env, PslExpr a, PslExpr b) {
  require(env, a, SC_WORD_EXPR);
  require(env, b, SC_NUM_WORD_EXPR);
  return mk(SC_WORD_EXPR, N(env, TOK_CONCATENATION, a.psl_node, b.psl_node));
}
