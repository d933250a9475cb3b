// Rewritings of process formulas used by the hybrid networks and
// translations: variables of one process put at explicit times, shifted
// time indices, leaf substitution, implication chains distributed over a
// conjunction, membership as a disjunction, equalities a value set rules
// out, and inlining. Results belong to
// the node manager; arguments stay the caller's.
#ifndef SENVIL_CORE_UTILS_SENVIL_EXPR_UTILS_H
#define SENVIL_CORE_UTILS_SENVIL_EXPR_UTILS_H

#include <cstdio>

#include "korvu/core/node/node.h"
#include "korvu/core/set/Set.h"
#include "korvu/core/utils/assoc.h"

typedef struct KorvuEnv_TAG* KorvuEnv_ptr;
typedef struct SymbTable_TAG* SymbTable_ptr;
typedef struct FlatHierarchy_TAG* FlatHierarchy_ptr;
typedef struct PropDbAccessor_TAG* PropDbAccessor_ptr;
typedef struct SexpFsm_TAG* SexpFsm_ptr;
typedef struct array_t array_t;
typedef struct BroxEnc_TAG* BroxEnc_ptr;

// The names of the context (normalised prefix of a DOT) at the time;
// next(e) shifts e one step later.
node_ptr sen_vil_utils_expr_attime_context(KorvuEnv_ptr env, node_ptr expr, node_ptr context,
                                           int time);
// FALSE or-ed with (expr = v) for each member v, built without the table.
node_ptr sen_vil_utils_gen_disj_eq_var(KorvuEnv_ptr env, node_ptr expr, Set_t values);
// a1 -> (a2 -> ... -> c) becomes the conjunction of (a1 & a2 & ... -> g)
// over the conjuncts g of c; anything else is returned unchanged.
node_ptr sen_vil_utils_push_implications(KorvuEnv_ptr env, node_ptr formula);
// The time map's keys and values are times plus one (no entry is zero):
// x at t becomes x at v-1 when key t+1 maps to v > 0.
node_ptr senvil_utils_retime_expr(KorvuEnv_ptr env, node_ptr expr, hash_ptr time_map);
// Leaves (and DOT, ARRAY and whole ATTIME nodes) replaced by their entry.
node_ptr senvil_utils_replace_expr(KorvuEnv_ptr env, node_ptr expr, hash_ptr replacements);
// Frame conditions: next(x) = x, next(b) <-> b for a Boolean, the
// conjunction over the elements of an array (null for an empty range). The
// type is that of the name (the variable qualified by the context when
// qualify is set); the formula is over the unqualified variable. A type
// with no frame condition is a model error naming the variable.
node_ptr sen_vil_utils_create_fc_rec(SymbTable_ptr st, node_ptr type_name, node_ptr var);
node_ptr sen_vil_utils_create_fc(node_ptr var, node_ptr context, bool qualify, SymbTable_ptr st);
// TRUE for no variable; guard -> conjunction when a guard is given and the
// conjunction is not TRUE.
node_ptr sen_vil_utils_create_fc_from_set(node_ptr context, bool qualify, SymbTable_ptr st,
                                          Set_t vars, node_ptr guard);
// The conjunction of (y at t1) = (y at t2) (<-> for Booleans) over every
// scalar element y of the variables, through their frame conditions over
// the environment's symbol table.
node_ptr sen_vil_utils_encode_var_eq_set(KorvuEnv_ptr env, Set_t vars, int t1, int t2);
// The formula with every equality between a variable that has an entry in
// the value-set map (variable -> Set of values; Booleans hold TRUE and
// FALSE) and a constant outside that set replaced by FALSE, which the
// simplifying constructors then propagate. Bounds of bounded CTL operators
// are kept as they are.
node_ptr sen_vil_utils_simplify_formula(SymbTable_ptr st, hash_ptr values, node_ptr formula);
// The symbol table's inliner, without a fixpoint limit.
node_ptr sen_vil_utils_inline_expr(SymbTable_ptr st, node_ptr expr);
// The expression conjoined with the legal-code masks of the finite
// variables it uses (each at the times it occurs), normalised through the
// SMT encoder, with its time indices removed, normalised again and
// inlined over the symbol table of the encoder's BDD encoder: an untimed
// formula over the variables and their bits.
node_ptr sen_vil_utils_inline_untimed_expr_with_bits(BroxEnc_ptr enc, node_ptr expr);

// Flat hierarchies and their machines. The copy is the caller's; it shares
// the symbol table and holds the same init, invar, trans, input and
// assignments.
FlatHierarchy_ptr sen_vil_utils_copy_hierarchy(FlatHierarchy_ptr hierarchy);
// Adds to the hierarchy's variables those its init, invar and trans use
// (every kind, times dropped), the variables assigned in its first
// assignment entry, and the members of the set, which is released.
void sen_vil_utils_declare_hierarchy_vars(KorvuEnv_ptr env, FlatHierarchy_ptr hierarchy,
                                          Set_t vars);
// The database's properties (those its accessor sees), in database order,
// in front of the hierarchy's CTL, LTL and invariant lists. A property of
// another type fails the command naming its type.
void sen_vil_utils_copy_prop_to_hierarchy(KorvuEnv_ptr env, PropDbAccessor_ptr db,
                                          FlatHierarchy_ptr hierarchy);
// The machine's hierarchy as a flat model under "MODULE main", over every
// layer of its symbol table, or over the given layers with the database's
// properties added to a copy of the hierarchy when a database is given.
void sen_vil_utils_print_sexpfsm(SexpFsm_ptr fsm, FILE* out);
void sen_vil_utils_print_sexpfsm_with_properties(KorvuEnv_ptr env, SymbTable_ptr st,
                                                 const array_t* layer_names, SexpFsm_ptr fsm,
                                                 FILE* out, PropDbAccessor_ptr db);

#endif
