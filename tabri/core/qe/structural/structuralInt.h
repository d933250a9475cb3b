// The structural engine's context, elimination environments, expression
// helpers and simplifications, shared by its sources.
//
// Expressions may hold QE_BDD leaves, each holding one reference to its BDD
// of the context's BDD encoder: copies (Structural_expr_dup) take one more
// per leaf, Structural_expr_free gives them back.
#ifndef TABRI_CORE_QE_STRUCTURAL_STRUCTURAL_INT_H
#define TABRI_CORE_QE_STRUCTURAL_STRUCTURAL_INT_H

#include <string>
#include <unordered_map>
#include <vector>

#include "korvu/core/dd/dd.h"
#include "korvu/core/set/Set.h"
#include "korvu/core/utils/NodeList.h"
#include "korvu/core/utils/node_fwd.h"
#include "tabri/core/qe/structural/structuralElim.h"

typedef struct BddEnc_TAG* BddEnc_ptr;
typedef struct BroxEnc_TAG* BroxEnc_ptr;
typedef struct SymbTable_TAG* SymbTable_ptr;
typedef struct KorvuEnv_TAG* KorvuEnv_ptr;

struct StructuralContext {
  bool assume_untimed;
  QeStructuralOptions options;
  BddEnc_ptr bdd_enc;
  std::vector<const char*> layer_names;            // not owned: the symbol table's
  BroxEnc_ptr brox_enc;                            // owned
  std::unordered_map<node_ptr, Set_t> occurring;   // frozen sets, owned
  std::unordered_map<node_ptr, node_ptr> results;  // eliminated sub-problems
  std::unordered_map<node_ptr, bool> simplified;
  int memo_hits = 0;
  int blocking_depth = 0;  // open d'Agostino blocking assertions
  // Sampling: the variable named by the split text (a DOT node) and its
  // comma-separated values, the split text's variables and one equality of
  // the pivot with each value. All empty without a split text.
  node_ptr pivot_var = nullptr;
  std::string pivot_values;
  std::vector<node_ptr> split_vars;
  std::vector<node_ptr> split_values;
  int sampling_depth = 0;  // open samplings of the low-level engine
};

// split and pivot_values may be null: no sampling.
StructuralContext* StructuralContext_create(BddEnc_ptr enc, const char* split,
                                            const char* pivot_values, bool assume_untimed,
                                            QeStructuralOptions opts);
void StructuralContext_destroy(StructuralContext* self);
KorvuEnv_ptr StructuralContext_env(StructuralContext* self);
SymbTable_ptr StructuralContext_get_symb_table(StructuralContext* self);
bool StructuralContext_get_option_hybrid(StructuralContext* self);
bool StructuralContext_get_option_brox_exist_elim(StructuralContext* self);
bool StructuralContext_use_solver(StructuralContext* self);
// Frozen, owned by the context.
Set_t StructuralContext_occurring(StructuralContext* self, node_ptr e);
bool StructuralContext_is_var(StructuralContext* self, node_ptr e);
node_ptr StructuralContext_next_to_leaves(StructuralContext* self, node_ptr e, bool next);

// What one elimination step asserts, mirrored into the SMT encoder when
// use_solver is set.
struct StructuralElimEnv {
  std::vector<node_ptr> assertions;
  std::vector<size_t> marks;
  BroxEnc_ptr enc;
  bool use_solver;
};

void StructuralElimEnv_assert(StructuralElimEnv* self, node_ptr e);
void StructuralElimEnv_push(StructuralElimEnv* self);
void StructuralElimEnv_pop(StructuralElimEnv* self);
void StructuralElimEnv_reset(StructuralElimEnv* self);
node_ptr StructuralElimEnv_get_asserted_conjunction(StructuralElimEnv* self);

bool node_is_terminal(node_ptr e);
node_ptr Structural_expr_dup(StructuralContext* ctx, node_ptr e);
void Structural_expr_free(StructuralContext* ctx, node_ptr e);
node_ptr _expr_remove_bdd_leaves(StructuralContext* ctx, node_ptr e);
bool _no_bdd_nodes(node_ptr e);
bdd_ptr _expr_to_bdd(StructuralContext* ctx, node_ptr e);
node_ptr reduce(StructuralContext* ctx, node_ptr e);
node_ptr Structural_bdd_leaf(StructuralContext* ctx, bdd_ptr b);  // takes the reference

// Simplifications.
node_ptr Structural_Simplify(StructuralContext* ctx, node_ptr e);
node_ptr structuralWff2Nnf(StructuralContext* ctx, node_ptr e);
// [free part, cluster, cluster, ...]
std::vector<node_ptr> Structural_Add_indep_conjs(StructuralContext* ctx, Set_t quantified,
                                                 node_ptr formula);
node_ptr remove_easiest(StructuralContext* ctx, std::vector<node_ptr>& list);
node_ptr Structural_LL_Simplify(StructuralContext* ctx, node_ptr formula);
bool ExprIsQuantifierFree(node_ptr e);
// The merged quantifier-free disjunct first, then the quantified ones.
std::vector<node_ptr> ExtractTopLevelDisjuncts(StructuralContext* ctx, node_ptr disjunction);
// The variables of a QE_EXISTS list.
Set_t structural_bound_vars(node_ptr list);

node_ptr Structural_EliminateQuantifiers(StructuralContext* ctx, node_ptr formula);
// Qe_Structural_quantifier_elimination with a split text and pivot values
// (either may be null).
node_ptr Structural_quantifier_elimination_sampled(KorvuEnv_ptr env, node_ptr formula,
                                                   const char* split, const char* pivot_values,
                                                   QeStructuralOptions opts);
node_ptr Structural_LowLevel_QuantElim(StructuralContext* ctx, node_ptr formula);

#endif
