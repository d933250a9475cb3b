// One PSL satisfiability check: the property under its path quantifier,
// its Boolean abstraction (every maximal propositional or temporal
// subformula replaced by a fresh atom, the atoms declared as state
// variables of the layer "__BAPSL_BA_BA_LAYER"), the CPU-time budgets of
// the searches, and the search over the prime implicants of the
// abstraction.
//
// Ownership: the object owns its lists, tables, arrays, layer and
// statistics; the property and the environment's encodings are only used.
// The getters return the object's own fields. Failure: an unexpected
// operator fails the caller through the error manager.
#ifndef TABRI_CORE_BAPSL_BAPSL_BA_H
#define TABRI_CORE_BAPSL_BAPSL_BA_H

#include "korvu/core/utils/array.h"
#include "korvu/core/utils/assoc.h"
#include "korvu/core/utils/list.h"
#include "korvu/core/utils/node_fwd.h"

typedef struct KorvuEnv_TAG* KorvuEnv_ptr;
typedef struct Prop_TAG* Prop_ptr;
typedef struct BaPsl_Ba_TAG* BaPsl_Ba_ptr;

#define BAPSL_BA_LAYER_NAME "__BAPSL_BA_BA_LAYER"

BaPsl_Ba_ptr BaPsl_Ba_create(KorvuEnv_ptr env);
void BaPsl_Ba_destroy(BaPsl_Ba_ptr self);

// formula becomes CONTEXT(c, NOT body) under the universal quantifier.
void BaPsl_Ba_set_psl_prop(BaPsl_Ba_ptr self, Prop_ptr prop);
// 1 universal, 0 existential.
void BaPsl_Ba_set_path_quantifier(BaPsl_Ba_ptr self, int quantifier);

void BaPsl_Ba_reset_timer(BaPsl_Ba_ptr self);
double BaPsl_Ba_get_elapsed_time(BaPsl_Ba_ptr self);
// A budget of t seconds is kept as t plus 1%, rounded up; 0 is none.
void BaPsl_Ba_set_timeouts(BaPsl_Ba_ptr self, unsigned construction, unsigned search);
void BaPsl_Ba_set_construction_timeout(BaPsl_Ba_ptr self, unsigned seconds);
void BaPsl_Ba_set_search_timeout(BaPsl_Ba_ptr self, unsigned seconds);
unsigned BaPsl_Ba_get_construction_timeout(BaPsl_Ba_ptr self);
unsigned BaPsl_Ba_get_search_timeout(BaPsl_Ba_ptr self);
// Applies a budget to the process's CPU time. When it runs out, the
// operating system's signal only marks the search as interrupted: the
// search ends at its next poll point with an undecided result.
void BaPsl_Ba_activate_construction_timeout(BaPsl_Ba_ptr self);
void BaPsl_Ba_activate_search_timeout(BaPsl_Ba_ptr self);
// Lifts the budget (the soft limit back to the hard one); true when the
// budget ran out since it was applied.
bool BaPsl_Ba_reset_timeout();

void BaPsl_Ba_generate_ba(BaPsl_Ba_ptr self);
node_ptr BaPsl_Ba_get_formula(BaPsl_Ba_ptr self);
node_ptr BaPsl_Ba_get_ba_formula(BaPsl_Ba_ptr self);
lsList BaPsl_Ba_get_ba_sat_atoms(BaPsl_Ba_ptr self);
lsList BaPsl_Ba_get_ba_theory_atoms(BaPsl_Ba_ptr self);
hash_ptr BaPsl_Ba_get_ba_map_atom_expr(BaPsl_Ba_ptr self);
hash_ptr BaPsl_Ba_get_ba_map_expr_atom(BaPsl_Ba_ptr self);
// The prime implicants the last check examined: literal pair lists
// (CONS cells of COLON(atom, 1 or 0)) and their PSL formulas; null before.
array_t* BaPsl_Ba_get_ba_prime_implicants(BaPsl_Ba_ptr self);
array_t* BaPsl_Ba_get_psl_prime_implicants(BaPsl_Ba_ptr self);

// 1 satisfiable, 0 unsatisfiable, -1 undecided (a budget ran out or a
// search failed).
int BaPsl_Ba_check(BaPsl_Ba_ptr self, bool use_bdd, bool feedback, bool date07, bool normalise,
                   bool ltl_modules, bool autlib);
int BaPsl_Ba_check_noba(BaPsl_Ba_ptr self, bool use_bdd, bool date07, bool normalise,
                        bool ltl_modules, bool autlib);

// Prints the statistics of the recorded prime implicants on the error
// stream (computed once).
void BaPsl_Ba_print_stat(BaPsl_Ba_ptr self);

#endif
