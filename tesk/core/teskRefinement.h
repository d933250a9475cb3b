// Proof obligations of contract refinement. A contract refined by contracts
// of the subcomponents gives one implementation obligation (the
// subcontracts' guarantees do not imply its guarantee) and one environment
// obligation per subcontract (its assumption and the other guarantees do
// not imply that subcontract's assumption). Each is a temporal formula over
// the refined component that is satisfiable exactly when that part of the
// refinement fails.
#ifndef TESK_CORE_TESK_REFINEMENT_H
#define TESK_CORE_TESK_REFINEMENT_H

#include <cstdio>
#include <vector>

#include "korvu/core/set/Set.h"
#include "korvu/core/utils/Olist.h"
#include "tesk/core/TeskComponent.h"
#include "tesk/core/TeskContract.h"
#include "tesk/core/TeskSpec.h"

// Kinds of obligation.
enum {
  TESK_PO_IMPLEMENTATION = 1,
  TESK_PO_ENVIRONMENT = 2,
};

// What names the file of one obligation: the refined contract, the
// subcontract (null for an implementation obligation), the kind letter
// ("i" or "e") and the kyv file name.
struct TeskProofObligInfo {
  TeskContract_ptr contract;
  TeskContract_ptr subcontract;
  const char* kind;
  const char* kyv_model;
};

// New contracts, one per refiner of the contract in the order of its
// refinement set: identifier the refiner's dotted name, assumption and
// normalized guarantee lifted into the component's names. The caller
// destroys each contract and the list. Empty when the contract is not
// refined; a refiner whose instance path names no subcomponent ends the
// command ("Error: sub component not defined: ").
Olist_ptr TeskRefinement_get_subcontracts_contextualized(TeskSpec_ptr spec,
                                                         TeskComponent_ptr component,
                                                         TeskContract_ptr contract);
// The same for the leaves of nested refinements (refiners that are refined
// themselves are replaced by theirs, with the full instance path); leaves
// receives the leaf references.
Olist_ptr TeskRefinement_get_leaf_subcontracts_contextualized(TeskSpec_ptr spec,
                                                              TeskComponent_ptr component,
                                                              TeskContract_ptr contract,
                                                              Set_t* leaves);
// Leaf subcontracts carry the stuttering of the refined component only, so
// below a synchronous one they would lose that of an asynchronous composite
// on the way. The instance path (from component) of the first such
// composite the contract's refinement passes through, or null: always null
// for an asynchronous component.
node_ptr TeskRefinement_async_composite_above_leaves(TeskSpec_ptr spec, TeskComponent_ptr component,
                                                     TeskContract_ptr contract);

// The obligations. instance is the instance path of the component in the
// whole architecture (null for the component on its own); subcontracts is
// a list made by the functions above, subcontract one of its elements.
node_ptr TeskRefinement_build_PO_implementation(TeskSpec_ptr spec, TeskComponent_ptr component,
                                                TeskContract_ptr contract, node_ptr instance,
                                                Olist_ptr subcontracts);
node_ptr TeskRefinement_build_PO_environment(TeskSpec_ptr spec, TeskComponent_ptr component,
                                             TeskContract_ptr contract,
                                             TeskContract_ptr subcontract, node_ptr instance,
                                             Olist_ptr subcontracts);

// component.contract_imp, or component.contract_env_<subcontract> for an
// environment obligation; the instance path replaces the component's name
// when given.
node_ptr TeskRefinement_construct_proof_oblig_name_prop(TeskSpec_ptr spec,
                                                        TeskComponent_ptr component,
                                                        TeskContract_ptr contract,
                                                        TeskContract_ptr subcontract,
                                                        node_ptr instance, int kind);
// Registers the obligation as a proof-obligation property of the contract
// property database; returns its index.
int TeskRefinement_add_proof_oblig_property(TeskSpec_ptr spec, node_ptr obligation,
                                            TeskComponent_ptr component, TeskContract_ptr contract,
                                            TeskContract_ptr subcontract, node_ptr instance,
                                            int kind);
// Registers it and records the check's result code (1 UNKNOWN, 2 BOUND_OK,
// 3 NOT_OK, 4 OK, 5 INCONSISTENT) on that very property; a NOT_OK takes
// the trace manager's last trace unless no_trace is set.
void TeskRefinement_prepare_and_add_proof_oblig_prop(TeskSpec_ptr spec, node_ptr obligation,
                                                     TeskComponent_ptr component,
                                                     TeskContract_ptr contract,
                                                     TeskContract_ptr subcontract, int kind,
                                                     node_ptr instance, int code, bool no_trace);

// Obligation files. Both refuse an existing file ("Error: will not
// overwrite file '%s'.\n", ending the command) and end the command when the
// file cannot be created. *path receives the file name (the caller frees
// it). prefix_counter.ext, then the counter goes up by one:
FILE* TeskRefinement_open_file_with_counter(KorvuEnv_ptr env, const char* prefix, unsigned* counter,
                                            const char* ext, char** path);
// kyv_component_contract_i.ext or kyv_component_contract_e_subcontract.ext:
FILE* TeskRefinement_open_file_for_proof_obligation(TeskSpec_ptr spec, TeskComponent_ptr component,
                                                    const char* ext, char** path,
                                                    const TeskProofObligInfo* info);

// The (plain) contract names of one component type that refine a contract.
struct TeskRefinementGroup {
  node_ptr type_name;
  std::vector<node_ptr> contracts;  // in the refinement's order, each once
};
// The refiners of the contract grouped by component type, the types in the
// declaration order of their first subcomponent: a walk over them visits
// the types in the same order in every build, as the tree walk does.
std::vector<TeskRefinementGroup> TeskRefinement_get_contract_refinement_grouped_by_comp_type(
    TeskSpec_ptr spec, TeskComponent_ptr component, TeskContract_ptr contract);

// The symbol table of a composite component's refinement problem: a copy of
// the component's table, layer by layer, without the ports that connections
// define, and with every define's body flattened and connected. The caller
// destroys it (TeskSymbTable_destroy).
SymbTable_ptr Tesk_Refinement_compute_symb_table(TeskComponent_ptr component);

#endif
