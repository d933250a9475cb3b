// The searches of a satisfiability check and the translators they hand to
// the tableau construction; package-internal.
#ifndef TABRI_CORE_BAPSL_BAPSL_BA_SEARCH_H
#define TABRI_CORE_BAPSL_BAPSL_BA_SEARCH_H

#include "korvu/core/utils/node_fwd.h"
#include "tabri/core/bapsl/BaPsl_Ba.h"

typedef struct SymbTable_TAG* SymbTable_ptr;
struct BdpNode;
typedef BdpNode* bdd_ptr;

struct BaPslSearchSettings {
  bool date07;
  bool normalise;
  bool ltl_modules;
  bool autlib;
};

// The module "ltl_spec_<n>" of the SONF text of f (its parse tree; the
// model's parse tree is kept). A refusal of the normal form fails the
// caller.
node_ptr bapsl_sugar_psl2smv(KorvuEnv_ptr env, unsigned n, node_ptr f, bool date07, bool normalise,
                             bool ltl_modules, bool autlib);
node_ptr bapsl_sugar_psl2smv_monolithic(SymbTable_ptr st, unsigned n, node_ptr f);
node_ptr bapsl_sugar_psl2smv_autlib_monolithic(SymbTable_ptr st, unsigned n, node_ptr f);
node_ptr bapsl_sugar_psl2smv_not_nol(SymbTable_ptr st, unsigned n, node_ptr f);
node_ptr bapsl_sugar_psl2smv_autlib_not_nol(SymbTable_ptr st, unsigned n, node_ptr f);
node_ptr bapsl_sugar_psl2smv_not_l(SymbTable_ptr st, unsigned n, node_ptr f);
node_ptr bapsl_sugar_psl2smv_autlib_not_l(SymbTable_ptr st, unsigned n, node_ptr f);
node_ptr bapsl_sugar_psl2smv_t_nol(SymbTable_ptr st, unsigned n, node_ptr f);
node_ptr bapsl_sugar_psl2smv_autlib_t_nol(SymbTable_ptr st, unsigned n, node_ptr f);

// The fair initial states of f (CONTEXT(c, body)) in *out (the caller's).
// 0 decided; 1 when a budget ended the construction (no out).
int bapsl_ba_compute_fair_states_pi_bdds(BaPsl_Ba_ptr self, node_ptr f, bdd_ptr* out,
                                         const BaPslSearchSettings& s);
// The same by SAT bounded model checking up to bound k with the
// completeness check: 0 decided (*out TRUE when a fair path exists, else
// FALSE, or with assumptions the negation of the conflict over the atoms
// of pairs), 1 undecided, 2 failed. The search's layers are gone after it.
int bapsl_ba_compute_fair_states_pi_sat(BaPsl_Ba_ptr self, node_ptr f, bdd_ptr* out, bool add_atoms,
                                        node_ptr pairs, bool with_assumptions,
                                        const BaPslSearchSettings& s, int k);

// The literal pair list of a cube over the abstraction's atoms.
node_ptr bapsl_ba_convert_pi_bdd_to_listpairs(BaPsl_Ba_ptr self, bdd_ptr cube);
// CONTEXT(c, the conjunction of the pairs' subformulas), each guarded by its
// literal with atoms.
node_ptr bapsl_ba_convert_pi_listpairs_to_pslnode(BaPsl_Ba_ptr self, node_ptr pairs,
                                                  bool with_atoms);

#endif
