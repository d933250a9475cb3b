// Normal forms of PSL formulas: simplifying Boolean constructors, the SERE
// normal form, the rewriting of suffix operators into temporal formulas and
// the separated normal form (SONF) whose premises are cut at fresh
// variables "__date07_P<n>".
//
// Formulas are hash-consed PSL nodes (owned by the node manager); results
// are shared nodes and nothing is freed. The rewritings memoise in the
// environment's tables "sere_memoizing_hash",
// "suffix_operator_memoizing_hash" and
// "sonf_replace_var_normalize_memoizing_hash", which must exist (the PSL
// translation package creates them). A one-pass rewriting clears its changed
// flag on entry and sets it when a rule fired; callers repeat it until the
// flag stays clear.
#ifndef TABRI_CORE_SUGAR_SUGAR_KORVU_DATE07_H
#define TABRI_CORE_SUGAR_SUGAR_KORVU_DATE07_H

#include "korvu/core/parser/psl/pslNode.h"
#include "korvu/core/utils/list.h"

typedef struct KorvuEnv_TAG* KorvuEnv_ptr;
typedef struct Set_TAG* Set_t;

PslNode_ptr Psl_make_and(NodeMgr_ptr nm, PslNode_ptr p, PslNode_ptr q);
PslNode_ptr Psl_make_or(NodeMgr_ptr nm, PslNode_ptr p, PslNode_ptr q);
PslNode_ptr Psl_make_not(NodeMgr_ptr nm, PslNode_ptr p);
PslNode_ptr Psl_make_imply(NodeMgr_ptr nm, PslNode_ptr p, PslNode_ptr q);

void sere_memoize_init(KorvuEnv_ptr env);
void sere_memoize_quit(KorvuEnv_ptr env);
void sere_memoize(KorvuEnv_ptr env, PslNode_ptr key, PslNode_ptr value);
PslNode_ptr sere_memoized(KorvuEnv_ptr env, PslNode_ptr key);
void suffix_operator_memoize_init(KorvuEnv_ptr env);
void suffix_operator_memoize_quit(KorvuEnv_ptr env);
void suffix_operator_memoize(KorvuEnv_ptr env, PslNode_ptr key, PslNode_ptr value);
PslNode_ptr suffix_operator_memoized(KorvuEnv_ptr env, PslNode_ptr key);
void sonf_replace_var_normalize_memoize_init(KorvuEnv_ptr env);
void sonf_replace_var_normalize_memoize_quit(KorvuEnv_ptr env);
void sonf_replace_var_normalize_memoize(KorvuEnv_ptr env, PslNode_ptr key, PslNode_ptr value);
PslNode_ptr sonf_replace_var_normalize_memoized(KorvuEnv_ptr env, PslNode_ptr key);

// SERE normal form. Every call of the one-pass rewriting writes a trace line
// (error stream and standard output).
PslNode_ptr PSL_rewrite_sere(KorvuEnv_ptr env, PslNode_ptr sere);
PslNode_ptr PSL_sere_rewrite_1(KorvuEnv_ptr env, PslNode_ptr sere, char* changed);
bool psl_sere_contain_empty(PslNode_ptr sere);
// The number of cycles every match takes, -1 when not fixed.
int psl_sere_compute_length(KorvuEnv_ptr env, PslNode_ptr sere);
bool psl_node_is_equal(PslNode_ptr p, PslNode_ptr q);
// The chain without its head (left_mode) or tail element.
PslNode_ptr psl_node_prune_date07(NodeMgr_ptr nm, PslNode_ptr q, PslNode_ptr element,
                                  bool left_mode);
// The Boolean head (left_mode) or tail of a chain of concatenations and
// fusions, or null.
PslNode_ptr PSL_sere_rewrite_1_is_concat_fusion(PslNode_ptr sere, bool left_mode);
int PSL_sere_rewrite_1_get_op(PslNode_ptr chain, PslNode_ptr element, bool left_mode);
// The propositional star heading a chain, or null.
PslNode_ptr PSL_sere_rewrite_1_is_concat_fusion_prop_star(PslNode_ptr sere);

// One pass of the suffix-operator rewriting. |=> is read as {r ; TRUE} |->.
PslNode_ptr PSL_suffix_operators_rewrite_1(KorvuEnv_ptr env, PslNode_ptr f, char* changed);

// One pass of the SONF rewriting; every fresh or memoised variable a rule
// uses is appended (in core form) to new_vars.
PslNode_ptr PSL_sonf_rewrite_1(KorvuEnv_ptr env, PslNode_ptr f, lsList new_vars, char* changed);
// Appends the SONF conjuncts of f to sonf and the others, in core LTL, to
// ltl. A conjunct of another shape is refused through the error manager.
void PSL_sonf_extract_sonf_ltl(KorvuEnv_ptr env, PslNode_ptr f, lsList ltl, lsList sonf);
bool psl_node_is_sonf(PslNode_ptr f);
PslNode_ptr PslNormalize_date_make_new_variable(KorvuEnv_ptr env);
// The identifiers of f in core form; the caller frees the set.
Set_t psl_SONFextract_atoms_date07(KorvuEnv_ptr env, PslNode_ptr f);

#endif
