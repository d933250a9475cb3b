// PSL nodes: the operator table, constructors, accessors, shape queries and
// the classification of PSL formulas.

#include "korvu/core/parser/psl/pslNode.h"

#include <cstdio>

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/compile/compileTypes.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/printers/MasterPrinter.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/StreamMgr.h"
#include "korvu/core/utils/UStringMgr.h"
#include "korvu/core/utils/invalid_code.h"
#include "korvu/core/utils/utils_env.h"

// ---------------------------------------------------------------------------
// Operator table: one row per grammar token, searched in order.

namespace {
struct PslOpRow {
  int token;
  int psl;
  int core;  // -1: no core counterpart
};

const PslOpRow kPslOps[] = {
    // Core kinds used unchanged inside PSL trees.
    {380, COMMA, COMMA},
    {357, BOOLEAN, BOOLEAN},
    {270, CONTEXT, CONTEXT},
    {372, DOT, DOT},
    {283, ATOM, ATOM},
    {281, ARRAY, ARRAY},
    {266, TRUE, TRUE},
    {267, FALSE, FALSE},
    {262, NUMBER, NUMBER},
    {263, NUMBER_REAL, NUMBER_REAL},
    {269, NUMBER_SIGNED_WORD, NUMBER_SIGNED_WORD},
    {268, NUMBER_UNSIGNED_WORD, NUMBER_UNSIGNED_WORD},
    {483, CAST_BOOL, CAST_BOOL},
    {491, CAST_WORD1, CAST_WORD1},
    {484, WRESIZE, WRESIZE},
    {487, UWCONST, UWCONST},
    {490, SWCONST, SWCONST},
    {485, WSIZEOF, WSIZEOF},
    {486, CAST_TOINT, CAST_TOINT},
    {492, CAST_SIGNED, CAST_SIGNED},
    {493, CAST_UNSIGNED, CAST_UNSIGNED},
    {494, EXTEND, EXTEND},
    {495, BIT_SELECTION, BIT_SELECTION},
    {451, XNOR, XNOR},
    {279, CONCATENATION, CONCATENATION},
    {465, LSHIFT, LSHIFT},
    {466, RSHIFT, RSHIFT},
    {489, UMINUS, UMINUS},
    {471, MINUS, MINUS},
    {470, PLUS, PLUS},
    {436, UNION, UNION},
    {435, SETIN, SETIN},
    {472, TIMES, TIMES},
    {473, DIVIDE, DIVIDE},
    {474, MOD, MOD},
    {460, EQUAL, EQUAL},
    {456, EQUAL, EQUAL},
    {457, NOTEQUAL, NOTEQUAL},
    {463, LT, LT},
    {464, LE, LE},
    {461, GT, GT},
    {462, GE, GE},
    {282, CONS, CONS},
    {358, CASE, CASE},
    {438, COLON, COLON},
    {476, NOT, NOT},
    {454, AND, AND},
    {444, OR, OR},
    {450, XOR, XOR},
    {443, IFF, IFF},
    {442, IMPLIES, IMPLIES},
    {424, F, F},
    {421, G, G},
    {425, U, U},
    {286, X, X},
    {284, FAILURE, FAILURE},
    {431, AX, AX},
    {428, EX, EX},
    {430, AG, AG},
    {427, EG, EG},
    {432, AF, AF},
    {429, EF, EF},
    {434, EU, EU},
    {433, AU, AU},
    // PSL kinds.
    {273, PSL_SERE, -1},
    {274, PSL_SERECONCAT, -1},
    {275, PSL_SEREFUSION, -1},
    {276, PSL_SERECOMPOUND, -1},
    {277, PSL_SEREREPEATED, -1},
    {279, PSL_CONCATENATION, -1},
    {280, PSL_REPLPROP, -1},
    {339, PSL_INF, -1},
    {351, PSL_FORALL, -1},
    {352, PSL_FORANY, -1},
    {370, PSL_PIPEMINUSGT, -1},
    {373, PSL_DIAMONDMINUSGT, -1},
    {371, PSL_PIPEEQGT, -1},
    {385, PSL_ALWAYS, G},
    {386, PSL_NEVER, -1},
    {387, PSL_EVENTUALLYBANG, F},
    {388, PSL_WITHINBANG, -1},
    {389, PSL_WITHIN, -1},
    {390, PSL_WITHINBANG_, -1},
    {391, PSL_WITHIN_, -1},
    {392, PSL_WHILENOTBANG, -1},
    {393, PSL_WHILENOT, -1},
    {394, PSL_WHILENOTBANG_, -1},
    {395, PSL_WHILENOT_, -1},
    {396, PSL_NEXT_EVENT_ABANG, -1},
    {397, PSL_NEXT_EVENT_A, -1},
    {398, PSL_NEXT_EVENT_EBANG, -1},
    {399, PSL_NEXT_EVENT_E, -1},
    {400, PSL_NEXT_EVENTBANG, -1},
    {401, PSL_NEXT_EVENT, -1},
    {402, PSL_NEXT_ABANG, -1},
    {403, PSL_NEXT_EBANG, -1},
    {404, PSL_NEXT_A, -1},
    {405, PSL_NEXT_E, -1},
    {406, PSL_NEXTBANG, X},
    {407, PSL_NEXT, X},
    {409, PSL_BEFOREBANG, -1},
    {410, PSL_BEFORE, -1},
    {411, PSL_BEFOREBANG_, -1},
    {412, PSL_BEFORE_, -1},
    {413, PSL_UNTILBANG, U},
    {414, PSL_UNTIL, U},
    {415, PSL_UNTILBANG_, -1},
    {416, PSL_UNTIL_, -1},
    {417, PSL_ABORT, -1},
    {422, PSL_XBANG, X},
    {423, PSL_X, X},
    {426, PSL_W, -1},
    {440, PSL_OR, -1},
    {441, PSL_AND, -1},
    {446, PSL_WORD_OR, OR},
    {449, PSL_CARET, XOR},
    {478, PSL_LBSPLAT, -1},
    {479, PSL_LBEQ, -1},
    {480, PSL_LBMINUSGT, -1},
    {481, PSL_LBPLUSRB, -1},
    {477, PSL_TILDE, NOT},
    {369, PSL_RANGE, TWODOTS},
    {285, PSL_ITE, -1},
    {467, PSL_BITSELECTION, PSL_BITSELECTION},
};

}  // namespace

int psl_conv_op(KorvuEnv_ptr env, PslOpConvType type, int op) {
  if (type > PSL2TOK)
    ErrorMgr_internal_error(node_env_error_mgr(env), "PSL_OP_CONV: invalid conversion type.\n");
  for (const PslOpRow& row : kPslOps) {
    const int key = type == SMV2PSL || type == SMV2CORE ? row.token : row.psl;
    if (key != op) continue;
    switch (type) {
      case SMV2PSL:
        return row.psl;
      case SMV2CORE:
        if (row.core == -1)
          ErrorMgr_internal_error(node_env_error_mgr(env), "PSL_OP_CONV: unknown token.\n");
        return row.core;
      case PSL2SMV:
        return row.core;
      case PSL2PSL:
        return row.psl;
      default:
        return row.token;
    }
  }
  StreamMgr_print_error(node_env_streams(env), "psl_conv_op: operator type not supported \"%d\"\n",
                        op);
  ErrorMgr_internal_error(node_env_error_mgr(env), "Invalid operator.");
}

// ---------------------------------------------------------------------------
// Constructors

PslNode_ptr psl_new_node(NodeMgr_ptr nodemgr, PslOp op, PslNode_ptr left, PslNode_ptr right) {
  return NodeMgr_find_node(nodemgr, op, left, right);
}
PslNode_ptr PslNode_new_context(NodeMgr_ptr nodemgr, PslNode_ptr context, PslNode_ptr body) {
  return psl_new_node(nodemgr, CONTEXT, context, body);
}
PslNode_ptr psl_node_make_true(NodeMgr_ptr nodemgr) {
  return psl_new_node(nodemgr, TRUE, nullptr, nullptr);
}
PslNode_ptr psl_node_make_false(NodeMgr_ptr nodemgr) {
  return psl_new_node(nodemgr, FALSE, nullptr, nullptr);
}
PslNode_ptr psl_node_make_number(NodeMgr_ptr nodemgr, int value) {
  return psl_new_node(nodemgr, NUMBER, NODE_FROM_INT(value), nullptr);
}
PslNode_ptr psl_node_make_case(NodeMgr_ptr nodemgr, PslNode_ptr cond, PslNode_ptr then,
                               PslNode_ptr rest) {
  return psl_new_node(nodemgr, CASE, psl_new_node(nodemgr, COLON, cond, then), rest);
}
PslNode_ptr psl_node_make_failure(KorvuEnv_ptr env, const char* message, int kind) {
  NodeMgr_ptr nodemgr = node_env_node_mgr(env);
  UStringMgr_ptr strings = utils_env_string_mgr(env);
  node_ptr text = reinterpret_cast<node_ptr>(UStringMgr_find_string(strings, message));
  return psl_new_node(nodemgr, FAILURE, psl_new_node(nodemgr, COLON, text, NODE_FROM_INT(kind)),
                      nullptr);
}
PslNode_ptr psl_node_make_extended_next(NodeMgr_ptr nodemgr, PslOp op, PslNode_ptr expr,
                                        PslNode_ptr when, PslNode_ptr condition) {
  return psl_new_node(nodemgr, op, expr, psl_new_node(nodemgr, COLON, when, condition));
}
PslNode_ptr psl_node_make_sere_propositional(NodeMgr_ptr nodemgr, PslNode_ptr expr) {
  return psl_new_node(nodemgr, PSL_SERE, expr, nullptr);
}
PslNode_ptr psl_node_make_sere_concat(NodeMgr_ptr nodemgr, PslNode_ptr a, PslNode_ptr b) {
  return psl_new_node(nodemgr, PSL_SERECONCAT, a, b);
}
PslNode_ptr psl_node_make_sere_star(NodeMgr_ptr nodemgr, PslNode_ptr s) {
  return psl_new_node(nodemgr, PSL_SEREREPEATED, psl_new_node(nodemgr, PSL_LBSPLAT, s, nullptr),
                      nullptr);
}
PslNode_ptr psl_node_make_sere_2ampersand(NodeMgr_ptr nodemgr, PslNode_ptr a, PslNode_ptr b) {
  return psl_node_make_sere_compound(nodemgr, a, PSL_AND, b);
}
PslNode_ptr psl_node_make_sere_compound(NodeMgr_ptr nodemgr, PslNode_ptr a, PslOp op,
                                        PslNode_ptr b) {
  return psl_new_node(nodemgr, PSL_SERECOMPOUND, psl_new_node(nodemgr, op, a, b), nullptr);
}
PslNode_ptr psl_node_make_cons(NodeMgr_ptr nodemgr, PslNode_ptr elem, PslNode_ptr next) {
  return psl_new_node(nodemgr, CONS, elem, next);
}
PslNode_ptr psl_node_make_cons_new(NodeMgr_ptr nodemgr, PslNode_ptr elem, PslNode_ptr next) {
  return NodeMgr_new_node(nodemgr, CONS, elem, next);
}

// ---------------------------------------------------------------------------
// Accessors

PslOp psl_node_get_op(PslNode_ptr n) {
  return node_get_type(n);
}
PslNode_ptr psl_node_get_left(PslNode_ptr n) {
  return car(n);
}
PslNode_ptr psl_node_get_right(PslNode_ptr n) {
  return cdr(n);
}
void psl_node_set_left(PslNode_ptr n, PslNode_ptr l) {
  setcar(n, l);
}
void psl_node_set_right(PslNode_ptr n, PslNode_ptr r) {
  setcdr(n, r);
}
PslNode_ptr psl_node_suffix_implication_get_premise(PslNode_ptr e) {
  return car(car(e));
}
PslNode_ptr psl_node_suffix_implication_get_consequence(PslNode_ptr e) {
  return cdr(car(e));
}
PslNode_ptr psl_node_get_case_cond(PslNode_ptr e) {
  return car(car(e));
}
PslNode_ptr psl_node_get_case_then(PslNode_ptr e) {
  return cdr(car(e));
}
PslNode_ptr psl_node_get_case_next(PslNode_ptr e) {
  return cdr(e);
}
PslNode_ptr psl_node_get_ite_cond(PslNode_ptr e) {
  return car(car(e));
}
PslNode_ptr psl_node_get_ite_then(PslNode_ptr e) {
  return cdr(car(e));
}
PslNode_ptr psl_node_get_ite_else(PslNode_ptr e) {
  return cdr(e);
}
PslNode_ptr psl_node_repl_prop_get_replicator(PslNode_ptr e) {
  return car(e);
}
PslNode_ptr psl_node_repl_prop_get_property(PslNode_ptr e) {
  return cdr(e);
}
PslNode_ptr psl_node_get_replicator_id(PslNode_ptr e) {
  return car(e);
}
PslNode_ptr psl_node_get_replicator_range(PslNode_ptr e) {
  return car(cdr(e));
}
PslNode_ptr psl_node_get_replicator_value_set(PslNode_ptr e) {
  return cdr(cdr(e));
}
PslNode_ptr psl_node_range_get_low(PslNode_ptr e) {
  return car(e);
}
PslNode_ptr psl_node_range_get_high(PslNode_ptr e) {
  return cdr(e);
}
int psl_node_number_get_value(PslNode_ptr e) {
  return node_get_int(e);
}
PslNode_ptr psl_node_extended_next_get_expr(PslNode_ptr e) {
  return car(e);
}
PslNode_ptr psl_node_extended_next_get_when(PslNode_ptr e) {
  return cdr(e) == nullptr ? nullptr : car(cdr(e));
}
PslNode_ptr psl_node_extended_next_get_condition(PslNode_ptr e) {
  return cdr(e) == nullptr ? nullptr : cdr(cdr(e));
}
PslNode_ptr psl_node_sere_star_get_count(PslNode_ptr e) {
  return cdr(e);
}
PslNode_ptr psl_node_sere_repeated_get_count(PslNode_ptr e) {
  return cdr(e);
}
PslOp psl_node_sere_repeated_get_op(PslNode_ptr e) {
  return node_get_type(car(e));
}
PslNode_ptr psl_node_sere_star_get_starred(PslNode_ptr e) {
  return car(car(e));
}

static PslNode_ptr strip_braces(PslNode_ptr e) {
  while (e != nullptr && node_get_type(e) == PSL_SERE) e = car(e);
  return e;
}

PslNode_ptr psl_node_sere_repeated_get_expr(PslNode_ptr e) {
  return strip_braces(car(car(e)));
}
PslNode_ptr psl_node_sere_propositional_get_expr(PslNode_ptr e) {
  return strip_braces(e);
}
PslNode_ptr psl_node_sere_compound_get_left(PslNode_ptr e) {
  return car(car(e));
}
PslNode_ptr psl_node_sere_compound_get_right(PslNode_ptr e) {
  return cdr(car(e));
}
PslNode_ptr psl_node_cons_get_element(PslNode_ptr e) {
  return car(e);
}
PslNode_ptr psl_node_cons_get_next(PslNode_ptr e) {
  return cdr(e);
}
PslNode_ptr psl_node_cons_reverse(PslNode_ptr e) {
  return reverse(e);
}

// ---------------------------------------------------------------------------
// Kind tests

static bool kind_is(PslNode_ptr e, int kind) {
  return e != nullptr && node_get_type(e) == kind;
}
static bool kind_in(PslNode_ptr e, int low, int high) {
  return e != nullptr && node_get_type(e) >= low && node_get_type(e) <= high;
}

bool psl_node_is_sere(PslNode_ptr e) {
  return kind_in(e, PSL_SERE, PSL_SEREREPEATED);
}
bool psl_node_is_serebrackets(PslNode_ptr e) {
  return kind_is(e, PSL_SERE);
}
bool psl_node_sere_is_repeated(PslNode_ptr e) {
  return kind_is(e, PSL_SEREREPEATED);
}
bool psl_node_is_sere_compound_binary(PslNode_ptr e) {
  return kind_is(e, PSL_SERECOMPOUND);
}
bool psl_node_sere_is_2ampersand(PslNode_ptr e) {
  return kind_is(e, PSL_SERECOMPOUND) && kind_is(car(e), PSL_AND);
}
static bool repeated_with(PslNode_ptr e, int op) {
  return kind_is(e, PSL_SEREREPEATED) && kind_is(car(e), op);
}
bool psl_node_sere_is_star(PslNode_ptr e) {
  return repeated_with(e, PSL_LBSPLAT);
}
bool psl_node_sere_is_stareq(PslNode_ptr e) {
  return repeated_with(e, PSL_LBEQ);
}
bool psl_node_sere_is_starminusgt(PslNode_ptr e) {
  return repeated_with(e, PSL_LBMINUSGT);
}
bool psl_node_sere_is_plus(PslNode_ptr e) {
  return repeated_with(e, PSL_LBPLUSRB);
}
bool psl_node_sere_is_star_count(PslNode_ptr e) {
  return psl_node_sere_is_star(e) && cdr(e) != nullptr;
}
bool psl_node_sere_is_star_count_zero(PslNode_ptr e) {
  return psl_node_sere_is_star_count(e) && kind_is(cdr(e), NUMBER) && node_get_int(cdr(e)) == 0;
}
static bool standalone(PslNode_ptr e, int op) {
  return repeated_with(e, op) && strip_braces(car(car(e))) == nullptr;
}
bool psl_node_sere_is_standalone_star(PslNode_ptr e) {
  return standalone(e, PSL_LBSPLAT);
}
bool psl_node_sere_is_standalone_plus(PslNode_ptr e) {
  return standalone(e, PSL_LBPLUSRB);
}
bool psl_node_is_suffix_implication(PslNode_ptr e) {
  return kind_is(e, PSL_PIPEMINUSGT) || kind_is(e, PSL_PIPEEQGT);
}
bool psl_node_is_suffix_implication_weak(PslNode_ptr e) {
  return psl_node_is_suffix_implication(e) && cdr(e) == nullptr;
}
bool psl_node_is_suffix_implication_strong(PslNode_ptr e) {
  return psl_node_is_suffix_implication(e) && kind_is(cdr(e), NOT);
}
bool psl_node_is_extended_next(PslNode_ptr e) {
  return kind_in(e, PSL_NEXT_EVENT_ABANG, PSL_NEXT) || kind_is(e, PSL_XBANG) || kind_is(e, PSL_X);
}
bool psl_node_is_true(PslNode_ptr e) {
  return kind_is(e, TRUE);
}
bool psl_node_is_false(PslNode_ptr e) {
  return kind_is(e, FALSE);
}
bool psl_node_is_number(PslNode_ptr e) {
  return kind_is(e, NUMBER);
}
bool psl_node_is_word_number(PslNode_ptr e) {
  return kind_is(e, NUMBER_UNSIGNED_WORD) || kind_is(e, NUMBER_SIGNED_WORD);
}
bool psl_node_is_boolean_type(PslNode_ptr e) {
  return kind_is(e, BOOLEAN);
}
bool psl_node_is_infinite(PslNode_ptr e) {
  return kind_is(e, PSL_INF);
}
bool psl_node_is_cons(PslNode_ptr e) {
  return kind_is(e, CONS);
}
bool psl_node_is_range(PslNode_ptr e) {
  return kind_is(e, PSL_RANGE);
}
bool psl_node_is_ite(PslNode_ptr e) {
  return kind_is(e, PSL_ITE) && kind_is(car(e), COLON);
}
bool psl_node_is_case(PslNode_ptr e) {
  return kind_is(e, CASE) && kind_is(car(e), COLON);
}
bool psl_node_is_repl_prop(PslNode_ptr e) {
  return kind_is(e, PSL_REPLPROP);
}
bool psl_node_is_replicator(PslNode_ptr e) {
  return (kind_is(e, PSL_FORALL) || kind_is(e, PSL_FORANY)) && kind_is(cdr(e), SETIN);
}
bool psl_node_is_boolean_layer_operator(int kind) {
  return (kind >= EQUAL && kind <= UMINUS) || kind == LSHIFT || kind == RSHIFT ||
         (kind >= BIT_SELECTION && kind <= EXTEND) || (kind >= UWCONST && kind <= CAST_TOINT);
}

bool psl_node_is_leaf(PslNode_ptr e) {
  if (e == nullptr) return true;
  switch (node_get_type(e)) {
    case FAILURE:
    case FALSE:
    case TRUE:
    case ATOM:
    case NUMBER:
      return true;
    default:
      return kind_in(e, NUMBER_UNSIGNED_WORD, NUMBER_EXP);
  }
}
bool psl_node_is_id(PslNode_ptr e) {
  return kind_is(e, ARRAY) || kind_is(e, ATOM) || kind_is(e, DOT);
}
bool psl_node_is_atomic(PslNode_ptr e) {
  if (e == nullptr) return false;
  switch (node_get_type(e)) {
    case FAILURE:
    case ARRAY:
    case FALSE:
    case TRUE:
    case ATOM:
    case NUMBER:
    case DOT:
      return true;
    default:
      return kind_in(e, NUMBER_UNSIGNED_WORD, NUMBER_EXP);
  }
}

// ---------------------------------------------------------------------------
// SERE shapes

static PslNode_ptr through_one_brace(PslNode_ptr e, int kind) {
  if (kind_is(e, PSL_SERE) && kind_is(car(e), kind)) return car(e);
  return e;
}

bool psl_node_sere_is_concat(PslNode_ptr e) {
  return kind_is(through_one_brace(e, PSL_SERECONCAT), PSL_SERECONCAT);
}
bool psl_node_sere_is_fusion(PslNode_ptr e) {
  return kind_is(through_one_brace(e, PSL_SEREFUSION), PSL_SEREFUSION);
}
PslNode_ptr psl_node_sere_concat_get_left(PslNode_ptr e) {
  return car(through_one_brace(e, PSL_SERECONCAT));
}
PslNode_ptr psl_node_sere_concat_get_right(PslNode_ptr e) {
  return cdr(through_one_brace(e, PSL_SERECONCAT));
}
PslNode_ptr psl_node_sere_fusion_get_left(PslNode_ptr e) {
  return car(through_one_brace(e, PSL_SEREFUSION));
}
PslNode_ptr psl_node_sere_fusion_get_right(PslNode_ptr e) {
  return cdr(through_one_brace(e, PSL_SEREFUSION));
}
PslNode_ptr psl_node_sere_concat_get_leftmost(PslNode_ptr e) {
  while (psl_node_sere_is_concat(e)) e = psl_node_sere_concat_get_left(e);
  return e;
}
PslNode_ptr psl_node_sere_concat_get_rightmost(PslNode_ptr e) {
  while (psl_node_sere_is_concat(e)) e = psl_node_sere_concat_get_right(e);
  return e;
}
PslNode_ptr psl_node_sere_concat_cut_leftmost(NodeMgr_ptr nodemgr, PslNode_ptr e) {
  if (!psl_node_sere_is_concat(e)) return nullptr;
  PslNode_ptr left = psl_node_sere_concat_get_left(e);
  PslNode_ptr right = psl_node_sere_concat_get_right(e);
  if (!psl_node_sere_is_concat(left)) return right;
  return psl_node_make_sere_concat(nodemgr, psl_node_sere_concat_cut_leftmost(nodemgr, left),
                                   right);
}
bool psl_node_sere_is_or(PslNode_ptr e) {
  e = through_one_brace(e, PSL_SERECOMPOUND);
  return kind_is(e, PSL_SERECOMPOUND) && kind_is(car(e), OR);
}
bool psl_node_sere_is_propositional(PslNode_ptr e) {
  if (!kind_is(e, PSL_SERE)) return false;
  e = strip_braces(e);
  return !psl_node_is_sere(e) && PslNode_is_propositional(e);
}
bool psl_node_sere_is_trans_propositional(PslNode_ptr e) {
  if (!kind_is(e, PSL_SERE)) return false;
  e = strip_braces(e);
  return !psl_node_is_sere(e) && PslNode_is_trans_propositional(e);
}
bool psl_node_is_propstar(PslNode_ptr e) {
  e = strip_braces(e);
  if (!psl_node_sere_is_star(e)) return false;
  PslNode_ptr operand = strip_braces(car(car(e)));
  return operand != nullptr && PslNode_is_propositional(operand);
}

static bool contains_hole(PslNode_ptr e) {
  if (e == nullptr || psl_node_is_atomic(e)) return false;
  const int kind = node_get_type(e);
  if (kind == PSL_UNTILBANG || kind == PSL_XBANG || kind == PSL_EVENTUALLYBANG) return true;
  return contains_hole(car(e)) || contains_hole(cdr(e));
}

// A braced element that is no SERE itself.
static bool is_braced_leaf(PslNode_ptr e) {
  return kind_is(e, PSL_SERE) && !psl_node_is_sere(car(e));
}

static bool concat_fusion(PslNode_ptr e, bool holes_free, bool fusion_allowed) {
  if (is_braced_leaf(e)) return !holes_free || !contains_hole(car(e));
  if (kind_is(e, PSL_SERE)) {
    if (fusion_allowed) return concat_fusion(car(e), holes_free, true);
    // braces around a SERE inside a plain concatenation
    return concat_fusion(car(e), holes_free, kind_is(car(e), PSL_SEREFUSION));
  }
  if (kind_is(e, PSL_SERECONCAT) || (fusion_allowed && kind_is(e, PSL_SEREFUSION))) {
    return concat_fusion(car(e), holes_free, fusion_allowed) &&
           concat_fusion(cdr(e), holes_free, fusion_allowed);
  }
  return false;
}

bool psl_node_sere_is_concat_fusion(PslNode_ptr e) {
  return concat_fusion(e, false, true);
}
bool psl_node_sere_is_concat_fusion_holes_free(PslNode_ptr e) {
  return concat_fusion(e, true, true);
}
bool psl_node_sere_is_concat_holes_free(PslNode_ptr e) {
  return concat_fusion(e, true, false);
}

// ---------------------------------------------------------------------------
// Other operations

bool psl_node_is_id_equal(PslNode_ptr a, PslNode_ptr b) {
  if (a == b) return true;
  if (a == nullptr || b == nullptr) return false;
  if (node_get_type(a) != node_get_type(b)) return false;
  switch (node_get_type(a)) {
    case ATOM:
    case NUMBER:
      return car(a) == car(b);
    case ARRAY:
      return psl_node_is_id_equal(car(a), car(b)) && psl_node_is_id_equal(cdr(a), cdr(b));
    case DOT:
      if (!psl_node_is_id_equal(car(a), car(b))) return false;
      if (cdr(a) == nullptr && cdr(b) == nullptr) return true;
      return psl_node_is_id_equal(cdr(a), cdr(b));
    default:
      printf("psl_node_is_id_equal: operator type not supported \"%d\"\n", node_get_type(a));
      UTIL_REACHED_INVALID_CODE();
  }
}

bool psl_node_is_num_equal(PslNode_ptr a, PslNode_ptr b) {
  return car(a) == car(b);
}

PslOp psl_node_get_replicator_join_op(PslNode_ptr e) {
  if (kind_is(e, PSL_FORALL)) return AND;
  if (kind_is(e, PSL_FORANY)) return OR;
  UTIL_REACHED_INVALID_CODE();
}

PslNode_ptr psl_node_get_replicator_normalized_value_set(KorvuEnv_ptr env, PslNode_ptr rep) {
  NodeMgr_ptr nodemgr = node_env_node_mgr(env);
  ErrorMgr_ptr errors = node_env_error_mgr(env);
  StreamMgr_ptr streams = node_env_streams(env);
  if (psl_node_get_replicator_range(rep) != nullptr) {
    StreamMgr_print_error(streams,
                          "psl_node_get_replicator_normalized_value_set: Replicator range not yet "
                          "handled.\n");
    ErrorMgr_error_psl_not_supported_feature(errors);
  }
  PslNode_ptr set = psl_node_get_replicator_value_set(rep);
  if (set == nullptr) return nullptr;
  if (psl_node_is_boolean_type(set)) {
    return NodeMgr_cons(nodemgr, psl_node_make_false(nodemgr),
                        NodeMgr_cons(nodemgr, psl_node_make_true(nodemgr), nullptr));
  }
  node_ptr values = nullptr;  // newest first while collecting
  long long listed = 0;       // values a range has added so far
  for (PslNode_ptr l = set; l != nullptr; l = cdr(l)) {
    PslNode_ptr v = car(l);
    switch (node_get_type(v)) {
      case ATOM:
      case NUMBER:
      case DOT:
        values = NodeMgr_cons(nodemgr, v, values);
        break;
      case BOOLEAN:
        values = NodeMgr_cons(nodemgr, psl_node_make_true(nodemgr), values);
        values = NodeMgr_cons(nodemgr, psl_node_make_false(nodemgr), values);
        break;
      case PSL_RANGE: {
        PslNode_ptr low = psl_node_range_get_low(v);
        PslNode_ptr high = psl_node_range_get_high(v);
        if (!psl_node_is_number(low) || !psl_node_is_number(high)) {
          free_list(nodemgr, values);
          ErrorMgr_error_psl_not_supported_feature_next_number(errors);
        }
        const int lo = psl_node_number_get_value(low);
        const int hi = psl_node_number_get_value(high);
        if (hi < lo) {
          free_list(nodemgr, values);
          StreamMgr_nprint_error(streams, node_env_wff_printer(env), "Error in: %N\n", v);
          ErrorMgr_error_invalid_numeric_value(errors, hi,
                                               "Range with high bound greater than low bound.");
        }
        // Every value instantiates the replicated property once, so a value
        // set is held to the values a range type may have; counted wide, as
        // the highest value may be the largest int.
        const long long count = static_cast<long long>(hi) - lo + 1;
        if (listed + count > COMPILE_MAX_RANGE_VALUES) {
          free_list(nodemgr, values);
          korvu_yylineno = node_get_lineno(v);
          StreamMgr_nprint_error(streams, node_env_wff_printer(env),
                                 "Range of '%N' too large: %lld values\n",
                                 psl_node_get_replicator_id(rep), listed + count);
          ErrorMgr_rpterr(errors, "Maximum allowed is %d values", COMPILE_MAX_RANGE_VALUES);
        }
        for (long long i = lo; i <= hi; ++i) {
          values =
              NodeMgr_cons(nodemgr, psl_node_make_number(nodemgr, static_cast<int>(i)), values);
        }
        listed += count;
        break;
      }
      default:
        // A value that is an expression is the user's mistake, not ours: the
        // command fails instead of the whole program.
        free_list(nodemgr, values);
        StreamMgr_print_error(streams,
                              "psl_node_get_replicator_normalized_value_set: expression not "
                              "supported \"%d\"\n",
                              node_get_type(v));
        ErrorMgr_error_psl_not_supported_feature(errors);
    }
  }
  return reverse(values);
}

PslNode_ptr psl_node_context_to_main_context(NodeMgr_ptr nodemgr, PslNode_ptr context) {
  if (context == nullptr) return nullptr;
  switch (node_get_type(context)) {
    case ATOM:
      return psl_new_node(nodemgr, DOT, nullptr, context);
    case ARRAY:
    case DOT:
      return psl_new_node(nodemgr, node_get_type(context),
                          psl_node_context_to_main_context(nodemgr, car(context)), cdr(context));
    default:
      printf("psl_node_context_to_mainc_ontext: undefined token \"%d\"\n", node_get_type(context));
      UTIL_REACHED_INVALID_CODE();
  }
}

// Braces that enclose a non-propositional SERE do not count.
static PslNode_ptr strip_sere_braces(PslNode_ptr e) {
  while (kind_is(e, PSL_SERE) && psl_node_is_sere(car(e))) e = car(e);
  return e;
}

static bool equal_up_to_braces(PslNode_ptr a, PslNode_ptr b) {
  return a == b || strip_sere_braces(a) == strip_sere_braces(b);
}

PslNode_ptr psl_node_prune(NodeMgr_ptr nodemgr, PslNode_ptr tree, PslNode_ptr part) {
  if (tree == nullptr) return nullptr;
  if (equal_up_to_braces(tree, part)) return nullptr;
  if (psl_node_sere_is_propositional(tree) || psl_node_is_leaf(tree)) return tree;
  if (equal_up_to_braces(car(tree), part)) return cdr(tree);
  if (equal_up_to_braces(cdr(tree), part)) return car(tree);
  return psl_new_node(nodemgr, node_get_type(tree), psl_node_prune(nodemgr, car(tree), part),
                      psl_node_prune(nodemgr, cdr(tree), part));
}

// x ; (x ; (... ; x)), n >= 1 copies.
static PslNode_ptr sere_power(NodeMgr_ptr nodemgr, PslNode_ptr x, int n) {
  PslNode_ptr res = x;
  for (int i = 1; i < n; ++i) res = psl_node_make_sere_concat(nodemgr, x, res);
  return res;
}

PslNode_ptr psl_node_sere_remove_star_count(NodeMgr_ptr nodemgr, PslNode_ptr e) {
  if (e == nullptr) return nullptr;
  if (psl_node_is_leaf(e) || psl_node_is_id(e) || psl_node_sere_is_trans_propositional(e)) {
    return e;
  }
  if (kind_is(e, PSL_SEREREPEATED) && cdr(e) == nullptr) return e;
  if (kind_is(e, PSL_SERE)) return psl_node_sere_remove_star_count(nodemgr, car(e));
  if (psl_node_sere_is_star_count(e) && !psl_node_sere_is_star_count_zero(e)) {
    PslNode_ptr count = cdr(e);
    PslNode_ptr x = car(car(e)) == nullptr
                        ? psl_node_make_sere_propositional(nodemgr, psl_node_make_true(nodemgr))
                        : psl_node_sere_remove_star_count(nodemgr, car(car(e)));
    if (psl_node_is_number(count)) {
      const int n = psl_node_number_get_value(count);
      if (n > 0) return sere_power(nodemgr, x, n);
    } else if (psl_node_is_range(count)) {
      const int lo = psl_node_number_get_value(psl_node_range_get_low(count));
      PslNode_ptr res = lo > 0 ? sere_power(nodemgr, x, lo)
                               : psl_new_node(nodemgr, PSL_SEREREPEATED,
                                              psl_new_node(nodemgr, PSL_LBSPLAT,
                                                           psl_node_make_true(nodemgr), nullptr),
                                              psl_node_make_number(nodemgr, 0));
      PslNode_ptr high = psl_node_range_get_high(count);
      // An open range lo..inf repeats x at least lo times: x^lo ; x[*].
      if (psl_node_is_infinite(high)) {
        PslNode_ptr more = psl_node_make_sere_star(nodemgr, x);
        return lo > 0 ? psl_node_make_sere_concat(nodemgr, res, more) : more;
      }
      for (int i = lo + 1; i <= psl_node_number_get_value(high); ++i) {
        res = psl_node_make_sere_compound(nodemgr, res, OR, sere_power(nodemgr, x, i));
      }
      return res;
    }
  }
  return psl_new_node(nodemgr, node_get_type(e), psl_node_sere_remove_star_count(nodemgr, car(e)),
                      psl_node_sere_remove_star_count(nodemgr, cdr(e)));
}

// ---------------------------------------------------------------------------
// Classification

bool psl_node_is_propositional(PslNode_ptr e, bool is_next_allowed) {
  if (e == nullptr || psl_node_is_atomic(e)) return true;
  const int kind = node_get_type(e);
  switch (kind) {
    case EQDEF:
    case PSL_EQEQ:
      return true;
    case IMPLIES:
    case IFF:
    case OR:
    case XOR:
    case AND:
    case PSL_WORD_OR:
    case PSL_CARET:
      return psl_node_is_propositional(car(e), is_next_allowed) &&
             psl_node_is_propositional(cdr(e), is_next_allowed);
    case NOT:
    case PSL_TILDE:
      return psl_node_is_propositional(car(e), is_next_allowed);
    case CONTEXT:
    case PSL_REPLPROP:
      return psl_node_is_propositional(cdr(e), is_next_allowed);
    case CASE:
    case PSL_ITE:
      return psl_node_is_propositional(car(car(e)), is_next_allowed) &&
             psl_node_is_propositional(cdr(car(e)), is_next_allowed) &&
             psl_node_is_propositional(cdr(e), is_next_allowed);
    case NEXT:
      return is_next_allowed && psl_node_is_propositional(car(e), false);
    case SMALLINIT:
      return psl_node_is_propositional(car(e), false);
    default:
      return kind >= EQUAL && kind <= DIVIDE;
  }
}

bool PslNode_is_propositional(PslNode_ptr e) {
  return psl_node_is_propositional(e, false);
}
bool PslNode_is_trans_propositional(PslNode_ptr e) {
  return psl_node_is_propositional(e, true);
}

// Every operand of the arithmetic operators is searched, PLUS and MINUS
// included: a next() on either side makes the expression transitional.
bool PslNode_propositional_contains_next(PslNode_ptr e) {
  if (e == nullptr || psl_node_is_atomic(e)) return false;
  const int kind = node_get_type(e);
  switch (kind) {
    case NEXT:
      return true;
    case CONTEXT:
    case PSL_REPLPROP:
      return PslNode_propositional_contains_next(cdr(e));
    case CASE:
    case PSL_ITE:
      return PslNode_propositional_contains_next(car(car(e))) ||
             PslNode_propositional_contains_next(cdr(car(e))) ||
             PslNode_propositional_contains_next(cdr(e));
    case NOT:
    case PSL_TILDE:
      return PslNode_propositional_contains_next(car(e));
    case IMPLIES:
    case IFF:
    case OR:
    case XOR:
    case AND:
    case PSL_WORD_OR:
    case PSL_CARET:
    case PSL_EQEQ:
      return PslNode_propositional_contains_next(car(e)) ||
             PslNode_propositional_contains_next(cdr(e));
    default:
      if (kind >= EQUAL && kind <= DIVIDE) {
        return PslNode_propositional_contains_next(car(e)) ||
               PslNode_propositional_contains_next(cdr(e));
      }
      return false;
  }
}

static bool is_obe_ltl_leaf(PslNode_ptr e) {
  switch (node_get_type(e)) {
    case FAILURE:
    case ARRAY:
    case FALSE:
    case TRUE:
    case ATOM:
    case NUMBER:
    case DOT:
    case PSL_EQEQ:
      return true;
    default:
      // No temporal operator can occur below these.
      return psl_node_is_boolean_layer_operator(node_get_type(e));
  }
}

bool PslNode_is_ltl(PslNode_ptr e) {
  if (e == nullptr) return true;
  const int kind = node_get_type(e);
  if (kind == EU || kind == AU || (kind >= EX && kind <= AG)) return false;
  if (is_obe_ltl_leaf(e)) return true;
  switch (kind) {
    case CASE:
    case PSL_ITE:
      return PslNode_is_ltl(car(car(e))) && PslNode_is_ltl(cdr(car(e))) && PslNode_is_ltl(cdr(e));
    case CONTEXT:
    case PSL_REPLPROP:
      return PslNode_is_ltl(cdr(e));
    case IMPLIES:
    case IFF:
    case OR:
    case XOR:
    case AND:
    case U:
    case PSL_W:
    case PSL_WORD_OR:
    case PSL_CARET:
      return PslNode_is_ltl(car(e)) && PslNode_is_ltl(cdr(e));
    case NOT:
    case G:
    case F:
    case PSL_ALWAYS:
    case PSL_NEVER:
    case PSL_EVENTUALLYBANG:
    case PSL_TILDE:
      return PslNode_is_ltl(car(e));
    default:
      break;
  }
  if (kind >= PSL_BEFOREBANG && kind <= PSL_UNTIL_)
    return PslNode_is_ltl(car(e)) && PslNode_is_ltl(cdr(e));
  if (kind == X || psl_node_is_extended_next(e)) {
    if (!PslNode_is_ltl(car(e))) return false;
    PslNode_ptr condition = psl_node_extended_next_get_condition(e);
    if (condition != nullptr && !PslNode_is_ltl(condition)) return false;
    PslNode_ptr when = psl_node_extended_next_get_when(e);
    return when == nullptr || psl_node_is_range(when) || PslNode_is_ltl(when);
  }
  return false;
}

bool PslNode_is_obe(PslNode_ptr e) {
  if (e == nullptr) return true;
  const int kind = node_get_type(e);
  if (kind == U || kind == X || kind == G || kind == F) return false;
  if (kind >= PSL_ALWAYS && kind <= PSL_W) return false;
  if (is_obe_ltl_leaf(e)) return true;
  switch (kind) {
    case EU:
    case AU:
    case IMPLIES:
    case IFF:
    case OR:
    case XOR:
    case XNOR:
    case AND:
    case PSL_WORD_OR:
    case PSL_CARET:
      return PslNode_is_obe(car(e)) && PslNode_is_obe(cdr(e));
    case CONTEXT:
    case PSL_REPLPROP:
      return PslNode_is_obe(cdr(e));
    case CASE:
    case PSL_ITE:
      return PslNode_is_obe(car(car(e))) && PslNode_is_obe(cdr(car(e))) && PslNode_is_obe(cdr(e));
    case NOT:
    case EX:
    case AX:
    case EF:
    case AF:
    case EG:
    case AG:
    case PSL_TILDE:
      return PslNode_is_obe(car(e));
    default:
      return false;
  }
}

static bool unsupported(KorvuEnv_ptr env, PslNode_ptr e, const char* message) {
  StreamMgr_nprint_error(node_env_streams(env), node_env_wff_printer(env), "In PSL expression '%N",
                         e);
  StreamMgr_print_error(node_env_streams(env), "%s", message);
  return false;
}

static void require_number(KorvuEnv_ptr env, PslNode_ptr shown, PslNode_ptr n) {
  if (psl_node_is_number(n)) return;
  StreamMgr_nprint_error(node_env_streams(env), node_env_wff_printer(env), "In expression %N",
                         shown);
  ErrorMgr_error_expected_number(node_env_error_mgr(env));
}

bool PslNode_is_handled_psl(KorvuEnv_ptr env, PslNode_ptr e) {
  for (;;) {
    if (e == nullptr || PslNode_is_propositional(e)) return true;
    const int kind = node_get_type(e);
    if (kind == EU || kind == AU || (kind >= EX && kind <= AG)) return false;
    if (psl_node_is_suffix_implication_weak(e)) {
      return unsupported(env, e, "'\nWeak suffix implications are not currently supported.\n");
    }
    if ((kind >= PSL_WITHINBANG && kind <= PSL_WHILENOT_) || kind == PSL_ABORT) {
      return unsupported(env, e, "'\nPSL operator not currently supported.\n");
    }
    if (psl_node_is_extended_next(e)) {
      PslNode_ptr operand = psl_node_extended_next_get_expr(e);
      PslNode_ptr condition = psl_node_extended_next_get_condition(e);
      PslNode_ptr when = psl_node_extended_next_get_when(e);
      if (operand == nullptr || !PslNode_is_handled_psl(env, operand) ||
          (condition != nullptr && !PslNode_is_propositional(condition))) {
        return unsupported(env, e, "'\nPSL next expression contains an unsupported feature.\n");
      }
      if (psl_node_is_range(when)) {
        if (!psl_node_is_number(car(when)) || !psl_node_is_number(cdr(when))) {
          require_number(env, when, nullptr);
        }
      }
    } else if (psl_node_is_suffix_implication_strong(e)) {
      PslNode_ptr premise = psl_node_suffix_implication_get_premise(e);
      if (!psl_node_is_unbound_star_free(env, premise)) {
        return unsupported(env, e,
                           "'\nPremise in suffix implication contains an unsupported feature.\n");
      }
      if (!PslNode_is_handled_psl(env, premise)) return false;
      e = psl_node_suffix_implication_get_consequence(e);
      continue;
    } else if (psl_node_is_sere(e)) {
      if (psl_node_is_handled_sere(env, e, true)) return true;
      return unsupported(env, e, "'\nPSL SERE expression contains an unsupported feature.\n");
    }
    if (!PslNode_is_handled_psl(env, car(e))) return false;
    e = cdr(e);
  }
}

bool psl_node_is_handled_sere(KorvuEnv_ptr env, PslNode_ptr e, bool toplevel) {
  while (e != nullptr) {
    if (PslNode_is_propositional(e)) return true;
    switch (node_get_type(e)) {
      case PSL_SERE:
        e = car(e);
        continue;
      case PSL_SERECONCAT:
        if (toplevel && !psl_node_is_emptystar_free(car(e)) &&
            !psl_node_is_emptystar_free(cdr(e))) {
          return false;
        }
        if (!psl_node_is_handled_sere(env, car(e), false)) return false;
        e = cdr(e);
        toplevel = false;
        continue;
      case PSL_SEREFUSION:
        return psl_node_is_handled_sere(env, car(e), false) &&
               psl_node_is_handled_sere(env, cdr(e), false) && psl_node_is_emptystar_free(car(e)) &&
               psl_node_is_emptystar_free(cdr(e));
      case PSL_SERECOMPOUND: {
        PslNode_ptr left = psl_node_sere_compound_get_left(e);
        PslNode_ptr right = psl_node_sere_compound_get_right(e);
        const int op = node_get_type(car(e));
        if (op == OR) {
          if (!toplevel) {
            if (!psl_node_is_handled_sere(env, left, false)) return false;
            e = right;
            continue;
          }
          if (!psl_node_is_emptystar_free(left) || !psl_node_is_emptystar_free(right)) return false;
          return psl_node_is_handled_sere(env, left, true) &&
                 psl_node_is_handled_sere(env, right, true);
        }
        if (op != AND && op != PSL_AND &&
            (!psl_node_is_emptystar_free(left) || !psl_node_is_emptystar_free(right))) {
          return false;
        }
        if (!psl_node_is_star_free(left) || !psl_node_is_star_free(right)) return false;
        if (!psl_node_is_handled_sere(env, left, toplevel)) return false;
        e = right;
        continue;
      }
      case PSL_SEREREPEATED:
        return psl_node_is_handled_star(env, e, toplevel);
      default:
        return false;
    }
  }
  return false;
}

bool psl_node_is_handled_star(KorvuEnv_ptr env, PslNode_ptr e, bool toplevel) {
  const int op = psl_node_sere_repeated_get_op(e);
  PslNode_ptr count = psl_node_sere_repeated_get_count(e);
  PslNode_ptr expr = psl_node_sere_repeated_get_expr(e);
  if (op == PSL_LBSPLAT && count != nullptr) {
    require_number(env, count, count);
    if (psl_node_number_get_value(count) < 1) return false;
    return expr != nullptr && psl_node_is_handled_sere(env, car(car(e)), toplevel);
  }
  if (op == PSL_LBEQ || op == PSL_LBMINUSGT) return false;
  if (op == PSL_LBSPLAT && toplevel) return false;
  return expr == nullptr || PslNode_is_propositional(expr);
}

bool psl_node_is_unbound_star_free(KorvuEnv_ptr env, PslNode_ptr e) {
  if (e == nullptr || psl_node_is_atomic(e)) return true;
  if (psl_node_sere_is_repeated(e)) {
    if (!psl_node_sere_is_star_count(e)) return false;
    require_number(env, psl_node_sere_repeated_get_count(e), psl_node_sere_repeated_get_count(e));
  }
  return psl_node_is_unbound_star_free(env, car(e)) && psl_node_is_unbound_star_free(env, cdr(e));
}

bool psl_node_is_emptystar_free(PslNode_ptr e) {
  if (e == nullptr || psl_node_is_atomic(e)) return true;
  if (psl_node_sere_is_plus(e)) return true;
  if (psl_node_sere_is_star(e)) return cdr(e) != nullptr;
  if (kind_is(e, PSL_SERECONCAT)) {
    return psl_node_is_emptystar_free(car(e)) || psl_node_is_emptystar_free(cdr(e));
  }
  return psl_node_is_emptystar_free(car(e)) && psl_node_is_emptystar_free(cdr(e));
}

bool psl_node_is_star_free(PslNode_ptr e) {
  if (e == nullptr || psl_node_is_atomic(e)) return true;
  if (psl_node_sere_is_repeated(e)) return false;
  return psl_node_is_star_free(car(e)) && psl_node_is_star_free(cdr(e));
}
