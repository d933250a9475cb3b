// Tightening of contract refinements: Boolean selectors guard parts of the
// parent contract's assumption and of the subcontracts' guarantees (top-down,
// weakening) or of the parent's guarantee and the subcontracts' assumptions
// (bottom-up, strengthening); the region of selector values under which
// every proof obligation of the refinement stays unsatisfiable gives, per
// minimal selector set, a tightened refinement that still holds. And the
// command scripts that tighten every refined contract and check the results.
#ifndef TESK_CORE_SAFETY_TESK_TIGHTEN_CONTRACT_REFINEM_H
#define TESK_CORE_SAFETY_TESK_TIGHTEN_CONTRACT_REFINEM_H

#include "korvu/core/node/node.h"
#include "korvu/core/utils/assoc.h"
#include "korvu/core/utils/Olist.h"

typedef struct TeskSpec_TAG* TeskSpec_ptr;
typedef struct TeskComponent_TAG* TeskComponent_ptr;
typedef struct TeskContract_TAG* TeskContract_ptr;
typedef struct SymbTable_TAG* SymbTable_ptr;
typedef struct NodeList_TAG* NodeList_ptr;
typedef struct TightenContractRefinemDumper_TAG* TightenContractRefinemDumper_ptr;

enum { TESK_TIGHTEN_TOP_DOWN = 0, TESK_TIGHTEN_BOTTOM_UP = 1 };

// The parametric weakening and strengthening of a formula: every selector
// created is appended to *params (created when null); none is declared.
// Past 350 selectors the formula is returned unrewritten.
node_ptr fweaken(KorvuEnv_ptr env, SymbTable_ptr st, node_ptr formula, NodeList_ptr* params);
node_ptr fstrengthen(KorvuEnv_ptr env, SymbTable_ptr st, node_ptr formula, NodeList_ptr* params);

// Tightens the refinement of the component's (refined) contract in the
// mode; with shared, also keeps the refinements of the component's other
// contracts that share a subcontract with it. Results go to the output
// stream and the dumper (the caller's). With a file prefix (may be null),
// the specification with the n-th tightened refinement (the parent
// contract and the subcontracts as reported) is written in kyv syntax to
// the prefix followed by n and ".kyv", n from 1; with nothing to tighten,
// the specification as it stands is the first. Errors end the command
// through the error manager; otherwise 0.
int TeskTightenContractRefinem_tighten_contract(TeskSpec_ptr spec, TeskContract_ptr contract,
                                                TeskComponent_ptr component, int mode, bool shared,
                                                TightenContractRefinemDumper_ptr dumper,
                                                const char* tightened_prefix);

// The implementation obligation and one environment obligation per
// subcontract that is no constant; a new list (the caller's) of formulas.
Olist_ptr construct_POs(KorvuEnv_ptr env, TeskSpec_ptr spec, TeskComponent_ptr component,
                        TeskContract_ptr contract, Olist_ptr subcontracts);
// The component's other contracts whose refinement shares a member with
// the contract's, in the component's contract order; a new list.
Olist_ptr get_contracts_with_share_sub_contracts(TeskSpec_ptr spec, TeskContract_ptr contract,
                                                 TeskComponent_ptr component);

// Writes "test_<prefix>_<top_down|bottom_up>_<contract>_at_<component>.cmd"
// for every contract refined in the system component and, recursively, in
// its refined subcomponent types. A file that cannot be written ends the
// command through the error manager.
void TeskTightenContractRefinem_generate_script(TeskSpec_ptr spec, const char* prefix, bool shared);

// Expression helpers. The stutter guards of asynchronous components taken
// out (null when nothing remains); every dotted name replaced by its last
// part; every symbol of the table (variable to fresh name) renamed.
node_ptr remove_internal_symbols(KorvuEnv_ptr env, node_ptr formula);
node_ptr remove_prefix_comp_vars(KorvuEnv_ptr env, node_ptr formula);
node_ptr rename_formula_with_fresh_symbols_rec(KorvuEnv_ptr env, node_ptr formula, hash_ptr table);

#endif
