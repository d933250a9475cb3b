// PSL formulas: ordinary node trees over the core kinds plus the PSL kinds
// 1000-1061, with the table that maps grammar tokens, PSL kinds and core
// kinds onto each other, the constructors, accessors and the predicates
// that decide which PSL features are supported.
#ifndef KORVU_CORE_PARSER_PSL_PSL_NODE_H
#define KORVU_CORE_PARSER_PSL_PSL_NODE_H

#include "korvu/core/node/node.h"

// This is an alias rather than a distinct type, so PSL formulas and core nodes mix without a cast.
// The compiler will not flag a tree that still holds PSL kinds when it is passed to code that
// expects core kinds only.
typedef node_ptr PslNode_ptr;
// As a plain int, one value can hold a PSL kind, a core kind or a grammar token. The type does not
// record which numbering it is in, so a caller has to know that before comparing it or passing it
// to psl_conv_op.
typedef int PslOp;

// These values share the kind field of ordinary nodes with the core kinds, so the two ranges must
// not overlap. The numbers are written out by hand: a new kind needs an unused number, and
// PSL_NODE_LAST has to move with it.
enum PslKind {
  // Lower bound of the range. No operator here uses 1000 itself; the first one, PSL_SERE, is 1001.
  PSL_NODE_FIRST = 1000,
  PSL_SERE = 1001,
  PSL_SERECONCAT = 1002,
  PSL_SEREFUSION = 1003,
  PSL_SERECOMPOUND = 1004,
  PSL_SEREREPEATED = 1005,
  PSL_CONCATENATION = 1006,
  PSL_REPLPROP = 1007,
  PSL_INF = 1008,
  PSL_FORALL = 1009,
  PSL_FORANY = 1010,
  PSL_PIPEMINUSGT = 1011,
  PSL_DIAMONDMINUSGT = 1012,
  PSL_PIPEEQGT = 1013,
  PSL_ALWAYS = 1014,
  PSL_NEVER = 1015,
  PSL_EVENTUALLYBANG = 1016,
  PSL_WITHINBANG = 1017,
  PSL_WITHIN = 1018,
  PSL_WITHINBANG_ = 1019,
  PSL_WITHIN_ = 1020,
  PSL_WHILENOTBANG = 1021,
  PSL_WHILENOT = 1022,
  PSL_WHILENOTBANG_ = 1023,
  PSL_WHILENOT_ = 1024,
  // Related kinds are not laid out in one pattern, so do not derive one from another by
  // arithmetic. Adding 1 to PSL_NEXT_EVENT_ABANG (1025) gives PSL_NEXT_EVENT_A (1026), but adding
  // 1 to PSL_NEXT_ABANG (1031) gives PSL_NEXT_EBANG (1032), and PSL_NEXT_A is only reached at
  // 1033.
  PSL_NEXT_EVENT_ABANG = 1025,
  PSL_NEXT_EVENT_A = 1026,
  PSL_NEXT_EVENT_EBANG = 1027,
  PSL_NEXT_EVENT_E = 1028,
  PSL_NEXT_EVENTBANG = 1029,
  PSL_NEXT_EVENT = 1030,
  PSL_NEXT_ABANG = 1031,
  PSL_NEXT_EBANG = 1032,
  PSL_NEXT_A = 1033,
  PSL_NEXT_E = 1034,
  PSL_NEXTBANG = 1035,
  PSL_NEXT = 1036,
  PSL_BEFOREBANG = 1037,
  PSL_BEFORE = 1038,
  PSL_BEFOREBANG_ = 1039,
  PSL_BEFORE_ = 1040,
  PSL_UNTILBANG = 1041,
  PSL_UNTIL = 1042,
  PSL_UNTILBANG_ = 1043,
  PSL_UNTIL_ = 1044,
  PSL_ABORT = 1045,
  PSL_XBANG = 1046,
  PSL_X = 1047,
  PSL_W = 1048,
  PSL_OR = 1049,
  PSL_AND = 1050,
  PSL_WORD_OR = 1051,
  PSL_CARET = 1052,
  PSL_LBSPLAT = 1053,
  PSL_LBEQ = 1054,
  PSL_LBMINUSGT = 1055,
  PSL_LBPLUSRB = 1056,
  PSL_TILDE = 1057,
  PSL_EQEQ = 1058,
  PSL_RANGE = 1059,
  PSL_ITE = 1060,
  PSL_BITSELECTION = 1061,
  // Deliberately equal to PSL_BITSELECTION, which makes the upper bound inclusive: a range test
  // needs <=, not <. A switch cannot list both names, since they would be duplicate case labels.
  PSL_NODE_LAST = 1061,
};

// Operator-table conversions.
enum PslOpConvType {
  // The source numbering is the grammar's, so an operator that is already a PSL kind must not be
  // converted with this type.
  SMV2PSL = 0,   // grammar token to PSL kind
  SMV2CORE = 1,  // grammar token to core kind
  // Not the inverse of SMV2PSL: the result is a core kind, not a grammar token. Test for -1 before
  // using the result as a node kind, because -1 names no operator.
  PSL2SMV = 2,   // PSL kind to core kind (-1 when there is none)
  PSL2PSL = 3,
  PSL2TOK = 4,
};

// The same integer can mean different operators under different types, so op must already be in
// the source numbering that type names. Going from a grammar token to a core kind can be done in
// one step with SMV2CORE, or in two with SMV2PSL followed by PSL2SMV, where the second step may
// yield -1.
int psl_conv_op(KorvuEnv_ptr env, PslOpConvType type, int op);

// Returns the same pointer: no kind is translated and no node is built. Turning PSL operators into
// core ones is the work of PslNode_convert_psl_to_core.
inline node_ptr PslNode_convert_to_node_ptr(PslNode_ptr e) {
  return e;
}
// The reverse view, equally free of work: both pointers name one node, so a change made through
// either is seen through the other.
inline PslNode_ptr PslNode_convert_from_node_ptr(node_ptr e) {
  return e;
}

// Constructors (hash-consed unless said otherwise).
PslNode_ptr psl_new_node(NodeMgr_ptr nodemgr, PslOp op, PslNode_ptr left, PslNode_ptr right);
// Hash-consing means that equal arguments yield the same node, so structurally equal trees built
// this way can be compared by pointer.
PslNode_ptr PslNode_new_context(NodeMgr_ptr nodemgr, PslNode_ptr context, PslNode_ptr body);
PslNode_ptr psl_node_make_true(NodeMgr_ptr nodemgr);
PslNode_ptr psl_node_make_false(NodeMgr_ptr nodemgr);
PslNode_ptr psl_node_make_number(NodeMgr_ptr nodemgr, int value);
// A chain of cases is built from the inside out, as rest must exist before the call: for two
// branches, make the second case first and pass it as rest of the first.
PslNode_ptr psl_node_make_case(NodeMgr_ptr nodemgr, PslNode_ptr cond, PslNode_ptr then,
                               PslNode_ptr rest);
// Takes the environment where the neighbouring constructors take only a node manager.
PslNode_ptr psl_node_make_failure(KorvuEnv_ptr env, const char* message, int kind);
PslNode_ptr psl_node_make_extended_next(NodeMgr_ptr nodemgr, PslOp op, PslNode_ptr expr,
                                        PslNode_ptr when, PslNode_ptr condition);
PslNode_ptr psl_node_make_sere_propositional(NodeMgr_ptr nodemgr, PslNode_ptr expr);
PslNode_ptr psl_node_make_sere_concat(NodeMgr_ptr nodemgr, PslNode_ptr a, PslNode_ptr b);
PslNode_ptr psl_node_make_sere_star(NodeMgr_ptr nodemgr, PslNode_ptr s);
PslNode_ptr psl_node_make_sere_2ampersand(NodeMgr_ptr nodemgr, PslNode_ptr a, PslNode_ptr b);
// The operator stands between its operands here, while psl_new_node and
// psl_node_make_extended_next take it ahead of them.
PslNode_ptr psl_node_make_sere_compound(NodeMgr_ptr nodemgr, PslNode_ptr a, PslOp op,
                                        PslNode_ptr b);
PslNode_ptr psl_node_make_cons(NodeMgr_ptr nodemgr, PslNode_ptr elem, PslNode_ptr next);
// Same signature as psl_node_make_cons, so the compiler cannot catch one being used for the other.
// The choice matters wherever code relies on equal lists being the same node.
PslNode_ptr psl_node_make_cons_new(NodeMgr_ptr nodemgr, PslNode_ptr elem, PslNode_ptr next);

// Accessors.
PslOp psl_node_get_op(PslNode_ptr n);
PslNode_ptr psl_node_get_left(PslNode_ptr n);
PslNode_ptr psl_node_get_right(PslNode_ptr n);
// Changes the node in place. A hash-consed node may be part of several formulas at once, and each
// of them would see the new child, so use the setters only on nodes known not to be shared.
void psl_node_set_left(PslNode_ptr n, PslNode_ptr l);
void psl_node_set_right(PslNode_ptr n, PslNode_ptr r);
PslNode_ptr psl_node_suffix_implication_get_premise(PslNode_ptr e);
PslNode_ptr psl_node_suffix_implication_get_consequence(PslNode_ptr e);
PslNode_ptr psl_node_get_case_cond(PslNode_ptr e);
PslNode_ptr psl_node_get_case_then(PslNode_ptr e);
PslNode_ptr psl_node_get_case_next(PslNode_ptr e);
PslNode_ptr psl_node_get_ite_cond(PslNode_ptr e);
PslNode_ptr psl_node_get_ite_then(PslNode_ptr e);
PslNode_ptr psl_node_get_ite_else(PslNode_ptr e);
PslNode_ptr psl_node_repl_prop_get_replicator(PslNode_ptr e);
PslNode_ptr psl_node_repl_prop_get_property(PslNode_ptr e);
// A replicator and the property that contains it have the same C++ type, so nothing but the
// caller's care ensures that the right one of the two is passed to these accessors.
PslNode_ptr psl_node_get_replicator_id(PslNode_ptr e);
PslNode_ptr psl_node_get_replicator_range(PslNode_ptr e);
PslNode_ptr psl_node_get_replicator_value_set(PslNode_ptr e);
PslNode_ptr psl_node_range_get_low(PslNode_ptr e);
PslNode_ptr psl_node_range_get_high(PslNode_ptr e);
int psl_node_number_get_value(PslNode_ptr e);
PslNode_ptr psl_node_extended_next_get_expr(PslNode_ptr e);
PslNode_ptr psl_node_extended_next_get_when(PslNode_ptr e);
PslNode_ptr psl_node_extended_next_get_condition(PslNode_ptr e);
PslNode_ptr psl_node_sere_star_get_count(PslNode_ptr e);
PslNode_ptr psl_node_sere_repeated_get_count(PslNode_ptr e);
PslOp psl_node_sere_repeated_get_op(PslNode_ptr e);
PslNode_ptr psl_node_sere_star_get_starred(PslNode_ptr e);
PslNode_ptr psl_node_sere_repeated_get_expr(PslNode_ptr e);
PslNode_ptr psl_node_sere_propositional_get_expr(PslNode_ptr e);
PslNode_ptr psl_node_sere_compound_get_left(PslNode_ptr e);
PslNode_ptr psl_node_sere_compound_get_right(PslNode_ptr e);
PslNode_ptr psl_node_cons_get_element(PslNode_ptr e);
PslNode_ptr psl_node_cons_get_next(PslNode_ptr e);
PslNode_ptr psl_node_cons_reverse(PslNode_ptr e);

// Kind tests.
bool psl_node_is_sere(PslNode_ptr e);
bool psl_node_is_serebrackets(PslNode_ptr e);
bool psl_node_sere_is_repeated(PslNode_ptr e);
bool psl_node_is_sere_compound_binary(PslNode_ptr e);
bool psl_node_sere_is_2ampersand(PslNode_ptr e);
bool psl_node_sere_is_star(PslNode_ptr e);
bool psl_node_sere_is_stareq(PslNode_ptr e);
bool psl_node_sere_is_starminusgt(PslNode_ptr e);
bool psl_node_sere_is_plus(PslNode_ptr e);
bool psl_node_sere_is_star_count(PslNode_ptr e);
// Zero counts can outlast psl_node_sere_remove_star_count: it turns x[*0:1] into TRUE[*0] | x, so
// code that runs after the expansion still meets a zero repetition.
bool psl_node_sere_is_star_count_zero(PslNode_ptr e);
bool psl_node_sere_is_standalone_star(PslNode_ptr e);
bool psl_node_sere_is_standalone_plus(PslNode_ptr e);
bool psl_node_is_suffix_implication(PslNode_ptr e);
bool psl_node_is_suffix_implication_weak(PslNode_ptr e);
bool psl_node_is_suffix_implication_strong(PslNode_ptr e);
bool psl_node_is_extended_next(PslNode_ptr e);
bool psl_node_is_true(PslNode_ptr e);
bool psl_node_is_false(PslNode_ptr e);
bool psl_node_is_number(PslNode_ptr e);
bool psl_node_is_word_number(PslNode_ptr e);
bool psl_node_is_boolean_type(PslNode_ptr e);
bool psl_node_is_infinite(PslNode_ptr e);
bool psl_node_is_cons(PslNode_ptr e);
bool psl_node_is_range(PslNode_ptr e);
bool psl_node_is_ite(PslNode_ptr e);
bool psl_node_is_case(PslNode_ptr e);
bool psl_node_is_repl_prop(PslNode_ptr e);
bool psl_node_is_replicator(PslNode_ptr e);
bool psl_node_is_leaf(PslNode_ptr e);
// Arithmetic, relations, sets, shifts, word selection, casts and word
// constants: the operators of a Boolean layer beyond the connectives.
bool psl_node_is_boolean_layer_operator(int kind);
bool psl_node_is_id(PslNode_ptr e);
bool psl_node_is_atomic(PslNode_ptr e);

// SERE shapes.
bool psl_node_sere_is_concat(PslNode_ptr e);
bool psl_node_sere_is_fusion(PslNode_ptr e);
PslNode_ptr psl_node_sere_concat_get_left(PslNode_ptr e);
PslNode_ptr psl_node_sere_concat_get_right(PslNode_ptr e);
PslNode_ptr psl_node_sere_fusion_get_left(PslNode_ptr e);
PslNode_ptr psl_node_sere_fusion_get_right(PslNode_ptr e);
PslNode_ptr psl_node_sere_concat_get_leftmost(PslNode_ptr e);
PslNode_ptr psl_node_sere_concat_get_rightmost(PslNode_ptr e);
// Unlike psl_node_sere_concat_get_leftmost, this takes a node manager, which lets it build a new
// tree. Callers need to carry on with the returned node instead of e.
PslNode_ptr psl_node_sere_concat_cut_leftmost(NodeMgr_ptr nodemgr, PslNode_ptr e);
bool psl_node_sere_is_or(PslNode_ptr e);
bool psl_node_sere_is_propositional(PslNode_ptr e);
bool psl_node_sere_is_trans_propositional(PslNode_ptr e);
bool psl_node_is_propstar(PslNode_ptr e);
bool psl_node_sere_is_concat_fusion(PslNode_ptr e);
bool psl_node_sere_is_concat_fusion_holes_free(PslNode_ptr e);
bool psl_node_sere_is_concat_holes_free(PslNode_ptr e);

// Other operations.
bool psl_node_is_id_equal(PslNode_ptr a, PslNode_ptr b);
bool psl_node_is_num_equal(PslNode_ptr a, PslNode_ptr b);
PslOp psl_node_get_replicator_join_op(PslNode_ptr e);
PslNode_ptr psl_node_get_replicator_normalized_value_set(KorvuEnv_ptr env, PslNode_ptr rep);
PslNode_ptr psl_node_context_to_main_context(NodeMgr_ptr nodemgr, PslNode_ptr context);
PslNode_ptr psl_node_prune(NodeMgr_ptr nodemgr, PslNode_ptr tree, PslNode_ptr part);
// The SERE with counted repetitions expanded (x[*3] is x ; (x ; x),
// x[*1:2] is x | (x ; x), x[*0:1] is TRUE[*0] | x) and braces around
// non-propositional parts removed; uncounted repetitions are kept whole.
PslNode_ptr psl_node_sere_remove_star_count(NodeMgr_ptr nodemgr, PslNode_ptr e);

// Classification.
bool psl_node_is_propositional(PslNode_ptr e, bool is_next_allowed);
// Has no is_next_allowed argument, unlike psl_node_is_propositional; a caller that needs to choose
// how next is treated has to use that function.
bool PslNode_is_propositional(PslNode_ptr e);
bool PslNode_is_trans_propositional(PslNode_ptr e);
bool PslNode_propositional_contains_next(PslNode_ptr e);
bool PslNode_is_ltl(PslNode_ptr e);
bool PslNode_is_obe(PslNode_ptr e);
bool PslNode_is_handled_psl(KorvuEnv_ptr env, PslNode_ptr e);
// The toplevel flag makes the answer depend on where the SERE stands, so a result obtained for a
// nested SERE should not be reused for the same node at the top.
bool psl_node_is_handled_sere(KorvuEnv_ptr env, PslNode_ptr e, bool toplevel);
bool psl_node_is_handled_star(KorvuEnv_ptr env, PslNode_ptr e, bool toplevel);
bool psl_node_is_unbound_star_free(KorvuEnv_ptr env, PslNode_ptr e);
bool psl_node_is_emptystar_free(PslNode_ptr e);
bool psl_node_is_star_free(PslNode_ptr e);

// Conversion to core formulas.
node_ptr PslNode_convert_psl_to_core(KorvuEnv_ptr env, PslNode_ptr expr);
PslNode_ptr PslNode_remove_forall_replicators(KorvuEnv_ptr env, PslNode_ptr expr);
PslNode_ptr PslNode_remove_sere(KorvuEnv_ptr env, PslNode_ptr e);
// The type is the selector psl_conv_op takes, so it has to match the operators already in expr:
// SMV2PSL and SMV2CORE read grammar tokens, while PSL2SMV reads PSL kinds.
PslNode_ptr PslNode_pslltl2ltl(KorvuEnv_ptr env, PslNode_ptr expr, PslOpConvType type);
PslNode_ptr PslNode_pslobe2ctl(KorvuEnv_ptr env, PslNode_ptr expr);
PslNode_ptr PslNode_convert_id(KorvuEnv_ptr env, PslNode_ptr id, PslOpConvType type);

#endif
