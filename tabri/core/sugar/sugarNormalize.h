// The normalized PSL record handed from the normalisation of a PSL property
// to its printers, and small helpers over PSL expression nodes.
//
// Ownership: the record and its lists belong to whoever created it; the
// setters replace a field without freeing the old value, and the nodes are
// hash-consed (owned by the node manager).
#ifndef TABRI_CORE_SUGAR_SUGAR_NORMALIZE_H
#define TABRI_CORE_SUGAR_SUGAR_NORMALIZE_H

#include <cstdio>

#include "korvu/core/parser/psl/pslNode.h"
#include "korvu/core/utils/list.h"

typedef struct MasterPrinter_TAG* MasterPrinter_ptr;
typedef struct KorvuEnv_TAG* KorvuEnv_ptr;

typedef struct normalized_psl_TAG {
  node_ptr ltl;
  lsList ltls;
  lsList psl;
  lsList new_symbols;
} normalized_psl;
typedef normalized_psl* normalized_psl_ptr;

normalized_psl_ptr normalized_psl_create();
// Frees the record and its lists; the formulas are shared nodes.
void normalized_psl_destroy(normalized_psl_ptr self);
void normalized_psl_set_ltl(normalized_psl_ptr self, node_ptr ltl);
node_ptr normalized_psl_get_ltl(normalized_psl_ptr self);
void normalized_psl_set_ltls(normalized_psl_ptr self, lsList ltls);
void normalized_psl_add_ltls(normalized_psl_ptr self, node_ptr ltl);
lsList normalized_psl_get_ltls(normalized_psl_ptr self);
void normalized_psl_set_psl(normalized_psl_ptr self, lsList psl);
void normalized_psl_add_psl(normalized_psl_ptr self, PslNode_ptr psl);
lsList normalized_psl_get_psl(normalized_psl_ptr self);
void normalized_psl_set_new_symbols(normalized_psl_ptr self, lsList symbols);
void normalized_psl_add_new_symbol(normalized_psl_ptr self, node_ptr symbol);
lsList normalized_psl_get_new_symbols(normalized_psl_ptr self);

// The printer's result (nonzero on success).
int PslNode_print(FILE* out, MasterPrinter_ptr printer, PslNode_ptr expr);

// Suffix expressions: |->, <>-> and |=> over COLON(premise, consequence).
bool psl_node_is_suffix_expression(PslNode_ptr expr);
PslNode_ptr psl_node_suffix_expression_get_premise(PslNode_ptr expr);
PslNode_ptr psl_node_suffix_expression_get_consequence(PslNode_ptr expr);

// A node of op converted by psl_conv_op(type): a PSL node for PSL2PSL, a
// core node for PSL2SMV.
node_ptr psl_conv_new_node(NodeMgr_ptr nm, PslOpConvType type, PslOp op, node_ptr left,
                           node_ptr right);

// The expression with negations pushed down to atoms, equalities and
// inequalities; negated suffix expressions become their duals and SEREs
// standing as formulas become suffix conjunctions with TRUE. A negated
// operator without a dual here (|=>, weak until, before, ...) is refused:
// "PslNNF: operator type not supported" goes to the error stream and the
// caller's recovery point receives the failure.
PslNode_ptr PslNNF(NodeMgr_ptr nm, PslNode_ptr expr);

// Splits a PSL expression (normally in negation normal form) into an LTL
// formula over fresh variables "_PN_<n>", their LTL side conditions and the
// PSL formulas always (v -> {premise} op d) that need automata. A new record
// the caller owns, or null for a null expression. Operators the split does
// not take are refused through the error manager, naming them.
normalized_psl_ptr PslNormalize_fmcad(KorvuEnv_ptr env, PslNode_ptr expr);
// The interned atom "_PN_<n>".
node_ptr PslNormalize_fmcad_make_new_variable(KorvuEnv_ptr env, int n);
void replace_var_normalize_memoize_init(KorvuEnv_ptr env);
void replace_var_normalize_memoize_quit(KorvuEnv_ptr env);

#endif
