// The semantic values of the PSL grammar and the builders that make PSL
// trees while checking the class of every operand.
#ifndef KORVU_CORE_PARSER_PSL_PSL_EXPR_H
#define KORVU_CORE_PARSER_PSL_PSL_EXPR_H

#include "korvu/core/parser/psl/pslNode.h"

enum PslExprClass {
  SC_NUM_EXPR = 0,
  SC_BOOL_EXPR = 1,
  SC_WORD_EXPR = 2,
  SC_IDENTIFIER = 3,
  SC_NUM_BOOL_WORD_EXPR = 4,
  SC_NUM_BOOL_EXPR = 5,
  SC_BOOL_WORD_EXPR = 6,
  SC_NUM_WORD_EXPR = 7,
  SC_PROPERTY = 8,
  SC_FL_PROPERTY = 9,
  SC_OBE_PROPERTY = 10,
  SC_SEQUENCE = 11,
  SC_REPLICATOR = 12,
  SC_NONE = 13,
  SC_RANGE = 14,
  SC_LIST = 15,
  SC_NUM_RANGE = 16,
};

struct PslExpr {
  PslExprClass klass;
  PslNode_ptr psl_node;
};

const char* psl_expr_class_name(int klass);
void psl_expr_require_klass(KorvuEnv_ptr env, PslExprClass klass, PslNode_ptr node,
                            PslExprClass expected);

PslExpr psl_expr_make_unary_op(KorvuEnv_ptr env, int op, PslExpr a, PslExprClass required,
                               PslExprClass result);
PslExpr psl_expr_make_binary_op(KorvuEnv_ptr env, PslExpr a, int op, PslExpr b,
                                PslExprClass required, PslExprClass result);
PslExpr psl_expr_make_binary_mixed_op(KorvuEnv_ptr env, PslExpr a, int op, PslExpr b,
                                      PslExprClass required_a, PslExprClass required_b,
                                      PslExprClass result);
PslExpr psl_expr_make_extended_next_op(KorvuEnv_ptr env, int op, PslExpr f, PslExpr when,
                                       PslExpr condition);
PslExpr psl_expr_make_empty();
PslExpr psl_expr_make_replicator(KorvuEnv_ptr env, int op, PslExpr id, PslExpr range,
                                 PslExpr value_set);
PslExpr psl_expr_make_replicated_property(KorvuEnv_ptr env, PslExpr replicator, PslExpr p);
PslExpr psl_expr_make_atom(KorvuEnv_ptr env, const char* text);
PslExpr psl_expr_make_id(KorvuEnv_ptr env, PslExpr prefix, PslExpr name);
PslExpr psl_expr_make_id_array(KorvuEnv_ptr env, PslExpr prefix, PslExpr index);
PslExpr psl_expr_make_context(KorvuEnv_ptr env, PslExpr id, PslExpr property);
PslExpr psl_expr_make_true(KorvuEnv_ptr env);
PslExpr psl_expr_make_false(KorvuEnv_ptr env);
PslExpr psl_expr_make_inf(KorvuEnv_ptr env);
PslExpr psl_expr_make_boolean_type(KorvuEnv_ptr env);
PslExpr psl_expr_make_boolean_value(KorvuEnv_ptr env, int token);
PslExpr psl_expr_make_failure(KorvuEnv_ptr env, const char* message, int kind);
PslExpr psl_expr_make_number(KorvuEnv_ptr env, int value);
PslExpr psl_expr_make_base_number(KorvuEnv_ptr env, char* text);
PslExpr psl_expr_make_real_number(KorvuEnv_ptr env, const char* text);
PslExpr psl_expr_make_word_number(KorvuEnv_ptr env, const char* text);
PslExpr psl_expr_make_range(KorvuEnv_ptr env, PslExpr low, PslExpr high);
PslExpr psl_expr_make_case(KorvuEnv_ptr env, PslExpr cond, PslExpr then, PslExpr rest);
PslExpr psl_expr_make_ite(KorvuEnv_ptr env, PslExpr cond, PslExpr then, PslExpr other);
PslExpr psl_expr_make_suffix_implication_weak(KorvuEnv_ptr env, PslExpr s, int op, PslExpr p);
PslExpr psl_expr_make_suffix_implication_strong(KorvuEnv_ptr env, PslExpr s, int op, PslExpr p);
PslExpr psl_expr_make_within(KorvuEnv_ptr env, int op, PslExpr s, PslExpr b, PslExpr s2);
PslExpr psl_expr_make_whilenot(KorvuEnv_ptr env, int op, PslExpr b, PslExpr s);
PslExpr psl_expr_make_abort(KorvuEnv_ptr env, PslExpr f, PslExpr b);
PslExpr psl_expr_make_sere(KorvuEnv_ptr env, PslExpr s);
PslExpr psl_expr_make_sere_concat(KorvuEnv_ptr env, PslExpr a, PslExpr b);
PslExpr psl_expr_make_sere_fusion(KorvuEnv_ptr env, PslExpr a, PslExpr b);
PslExpr psl_expr_make_sere_compound_binary_op(KorvuEnv_ptr env, PslExpr a, int op, PslExpr b);
PslExpr psl_expr_make_repeated_sere(KorvuEnv_ptr env, int op, PslExpr s, PslExpr count);
PslExpr psl_expr_make_cons(KorvuEnv_ptr env, PslExpr e, PslExpr rest);
PslExpr psl_expr_make_cons_new(KorvuEnv_ptr env, PslExpr e, PslExpr rest);
PslExpr psl_expr_make_concatenation(KorvuEnv_ptr env, PslExpr list);
PslExpr psl_expr_make_multiple_concatenation(KorvuEnv_ptr env, PslExpr n, PslExpr list);
PslExpr psl_expr_make_obe_unary(KorvuEnv_ptr env, int op, PslExpr f);
PslExpr psl_expr_make_obe_binary(KorvuEnv_ptr env, PslExpr f, int op, PslExpr g);
PslExpr psl_expr_make_bit_selection(KorvuEnv_ptr env, PslExpr w, PslExpr h, PslExpr l);
PslExpr psl_expr_make_word_concatenation(KorvuEnv_ptr env, PslExpr a, PslExpr b);

// Reported on the error stream with the line of the property in the input.
void psl_yyerror(const char* fmt, ...);
int psl_error();

#endif
