/*
 * Turns the refinement of a contract into LTL proof obligations and keeps their verdicts as
 * properties. The refining contracts are first gathered, directly or down to the leaves, and
 * rewritten over the names of the composing component. The builders conjoin those copies into one
 * formula that has a model when the refinement step fails, then add stuttering, constraint,
 * connections and, if asked, the instance prefix. The finished formula is named, wrapped and added
 * to the property database, with or without a verdict. The rest names output files, groups
 * refiners by component type and derives a symbol table with connections applied.
 */
#include "tesk/core/teskRefinement.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <utility>
#include <vector>

#include "korvu/core/compile/compile.h"
#include "korvu/core/compile/compileUtil.h"
#include "korvu/core/compile/symb_table/SymbLayer.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/compile/symb_table/compile_services.h"
#include "korvu/core/trace/trace_env.h"
#include "korvu/core/utils/NodeList.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/printers/MasterPrinter.h"
#include "korvu/core/node/node_kinds.h"
#include "korvu/core/prob/prop/Prop.h"
#include "korvu/core/trace/Trace.h"
#include "korvu/core/trace/TraceMgr.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/Logger.h"
#include "korvu/core/utils/assoc.h"
#include "korvu/core/utils/invalid_code.h"
#include "korvu/core/utils/util.h"
#include "korvu/core/wff/ExprMgr.h"
#include "korvu/core/wff/wff_env.h"
#include "tesk/core/TeskAsync.h"
#include "tesk/core/TeskMessages.h"
#include "tesk/core/TeskSpecProps.h"
#include "tesk/core/prop/TeskProp.h"
#include "tesk/core/prop/TeskPropDbAccessor.h"
#include "tesk/core/teskInt.h"
#include "tesk/core/utils/TeskNode.h"

namespace {

KorvuEnv_ptr env_of(TeskSpec_ptr spec) {
  return node_env_of(spec);
}

// Two log calls make one entry: the caller's name first, then the formula. fmt must therefore hold
// exactly one %N and no other conversion, since formula is the sole argument passed for it.
void log_formula(KorvuEnv_ptr env, int level, const char* me, const char* fmt, node_ptr formula) {
  Logger_ptr logger = tesk_logger(env);
  OptsHandler_ptr opts = node_env_options(env);
  Logger_vnlog(logger, node_env_wff_printer(env), opts, level, "%s: ", me);
  Logger_vnlog(logger, node_env_wff_printer(env), opts, level, fmt, formula);
}

// sprint_node hands back a heap buffer; it is copied into the string and freed here, so callers
// have nothing to release.
std::string printed(KorvuEnv_ptr env, node_ptr expr) {
  char* text = sprint_node(node_env_wff_printer(env), expr);
  std::string result(text);
  FREE(text);
  return result;
}

// The component type reached through an instance path; a path that names
// no subcomponent ends the command.
TeskComponent_ptr type_at(TeskSpec_ptr spec, TeskComponent_ptr component, node_ptr path) {
  TeskComponent_ptr type = TeskSpec_get_subsubcomponent_by_symbol(spec, component, path);
  if (type == nullptr) {
    Tesk_warning_or_error_message(env_of(spec), 0, "Error: sub component not defined: %N\n", path);
  }
  return type;
}

// Appends to list a fresh contract for each reference, with assumption and guarantee moved from
// the names of the refiner's type to those of component. The reference a.b.g splits into the path
// a.b and the contract name g. The new contracts belong to the list, and if a path cannot be
// resolved halfway through, those already appended stay there for the caller to destroy.
void or_get_subcontracts_contextualized(TeskSpec_ptr spec, TeskComponent_ptr component,
                                        Set_t references, Olist_ptr list) {
  KorvuEnv_ptr env = env_of(spec);
  SymbTable_ptr st = TeskComponent_get_symb_table(component);
  const bool async = TeskComponent_is_async(component);
  for (node_ptr reference : tesk_set_members(references)) {
    node_ptr path = TeskNode_pop_context(env, reference);
    node_ptr name = TeskNode_uncontextualize_symbol(env, reference);
    TeskComponent_ptr type = type_at(spec, component, path);
    TeskContract_ptr sub = TeskComponent_get_contract(type, name);
    // The normalized guarantee is what gets stored as the plain guarantee of the copy.
    // TeskRefinement_build_PO_environment depends on this when it reads the guarantee without
    // normalizing it; the assumption is carried over as it is.
    node_ptr guarantee = TeskContract_get_norm_guarantee(sub);
    node_ptr assumption = TeskContract_get_assumption(sub);
    // A path with no context of its own names a direct subcomponent: for a.g the path is a and
    // this is true, for a.b.g the path is a.b and it is false.
    const bool one_level = TeskNode_pop_context(env, path) == nullptr;
    // A direct subcomponent is rewritten before prefixing, while the formulas still use the names
    // of its own type. Deeper refiners are rewritten after prefixing, because that rewriting is
    // given component and needs formulas over its names. Swapping either with the prefixing step
    // would hand it names from the wrong scope.
    if (async && one_level) {
      guarantee = TeskAsync_rewrite_with_stuttering(type, guarantee);
      assumption = TeskAsync_rewrite_with_stuttering(type, assumption);
    }
    guarantee = TeskComponent_prefix_comp_vars(guarantee, type, path, st);
    assumption = TeskComponent_prefix_comp_vars(assumption, type, path, st);
    if (async && !one_level) {
      guarantee = TeskAsync_rewrite_with_stuttering_whole_arch(spec, component, guarantee);
      assumption = TeskAsync_rewrite_with_stuttering_whole_arch(spec, component, assumption);
    }
    TeskContract_ptr contextualized = TeskContract_create(env);
    // The full reference serves as id, so two instances refined by the same contract of one type
    // stay distinct, as a.g and b.g. The environment obligation finds its subcontract by this id
    // and is named after it.
    TeskContract_set_id(contextualized, reference);
    TeskContract_set_assumption(contextualized, assumption);
    TeskContract_set_guarantee(contextualized, guarantee);
    Olist_append(list, contextualized);
  }
}

// Follows refinements downwards until a contract has no refinement of its own and adds that one to
// leaves under its full path. If g is refined by a.h, and h in the type of a by b.k, the first
// call descends with prefix a and the nested call adds a.b.k. Being a set, leaves holds a contract
// reached along two ways once. It is passed by pointer because adding a member may yield a new
// set.
void or_accorpate_refby_rec(TeskSpec_ptr spec, TeskComponent_ptr component, Set_t references,
                            node_ptr prefix, Set_t* leaves) {
  KorvuEnv_ptr env = env_of(spec);
  for (node_ptr reference : tesk_set_members(references)) {
    node_ptr path = TeskNode_pop_context(env, reference);
    node_ptr name = TeskNode_uncontextualize_symbol(env, reference);
    TeskComponent_ptr type = type_at(spec, component, path);
    TeskContract_ptr sub = TeskComponent_get_contract(type, name);
    Set_t nested = sub == nullptr ? nullptr : TeskComponent_get_contract_refinement(type, sub);
    if (nested == nullptr || Set_IsEmpty(nested)) {
      *leaves = Set_AddMember(*leaves, TeskNode_concat_contexts(env, prefix, reference));
    } else {
      // References in nested are relative to type, so the search continues there while prefix
      // grows by path; without it the leaves could not be resolved from the starting component.
      or_accorpate_refby_rec(spec, type, nested, TeskNode_concat_contexts(env, prefix, path),
                             leaves);
    }
  }
}

// The first refiner on the way to the leaves whose component is itself an
// asynchronous composite, as its full instance path; null when there is none.
node_ptr or_async_above_leaves(TeskSpec_ptr spec, TeskComponent_ptr component, Set_t references,
                               node_ptr prefix) {
  KorvuEnv_ptr env = env_of(spec);
  for (node_ptr reference : tesk_set_members(references)) {
    node_ptr path = TeskNode_pop_context(env, reference);
    TeskComponent_ptr type = type_at(spec, component, path);
    TeskContract_ptr sub =
        TeskComponent_get_contract(type, TeskNode_uncontextualize_symbol(env, reference));
    Set_t nested = sub == nullptr ? nullptr : TeskComponent_get_contract_refinement(type, sub);
    // A refiner without a refinement is a leaf and is passed over even if its component is
    // asynchronous: what counts is a composite standing between the start and the leaves.
    if (nested == nullptr || Set_IsEmpty(nested)) continue;
    node_ptr full = TeskNode_concat_contexts(env, prefix, path);
    // Tested before descending, so on any one branch the outermost asynchronous composite is
    // reported. Branches are tried in the order of the set.
    if (TeskComponent_is_async(type)) return full;
    node_ptr below = or_async_above_leaves(spec, type, nested, full);
    if (below != nullptr) return below;
  }
  return nullptr;
}

// Stuttering and constraint, then connections and the instance prefix: the
// steps both obligations end with.
node_ptr finish_obligation(TeskSpec_ptr spec, TeskComponent_ptr component, node_ptr formula) {
  // The constraint is conjoined after the stuttering rewrite, so it enters the obligation
  // unchanged. For a component that is not asynchronous the constraint is the sole addition.
  KorvuEnv_ptr env = env_of(spec);
  if (TeskComponent_is_async(component)) {
    formula = TeskAsync_apply_stuttering(spec, component, formula);
  }
  return ExprMgr_and(wff_env_expr_mgr(env), formula, TeskComponent_get_constraint(component));
}

node_ptr apply_context(TeskSpec_ptr spec, TeskComponent_ptr component, node_ptr formula,
                       node_ptr instance) {
  // Connections go first, while the formula still speaks of the component's own ports; once
  // prefixed with the instance, those names would no longer match. With a null instance the result
  // stays in the component's names.
  formula = TeskComponent_apply_connection(component, formula);
  if (instance == nullptr) return formula;
  // Seen from the system the component's refinement layer is hidden: its
  // defines are spelled out and its behaviour variables go under the
  // instance without the system's table.
  TeskComponent_ptr system = TeskSpec_get_system_component(spec);
  return TeskComponent_prefix_comp_and_refinement_vars(formula, component, system, instance,
                                                       TeskComponent_get_symb_table(system));
}

// Opens a new file for writing, refusing one that exists.
FILE* open_new_file(KorvuEnv_ptr env, const std::string& name, char** path) {
  *path = nullptr;
  // O_EXCL together with O_CREAT makes the existence test and the creation one step: if the name
  // is taken, open fails with EEXIST and the old contents are untouched.
  const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
  if (fd < 0) {
    if (errno == EEXIST) {
      Tesk_warning_or_error_message(env, 0, "Error: will not overwrite file '%s'.\n", name.c_str());
    }
    // Any other failure, such as a missing directory, arrives here without a message. The exit
    // must not return, because the code below goes on to use fd.
    ErrorMgr_korvu_exit(node_env_error_mgr(env), 1);
  }
  FILE* file = fdopen(fd, "w");
  if (file == nullptr) {
    // A failed fdopen does not take over the descriptor, so it is closed by hand. After a success
    // the stream owns it, and closing the stream closes both.
    close(fd);
    ErrorMgr_korvu_exit(node_env_error_mgr(env), 1);
  }
  *path = util_strsav(name.c_str());
  return file;
}

}  // namespace

// The caller owns the returned list and the contracts in it. A contract without a refinement gives
// an empty list, not null.
Olist_ptr TeskRefinement_get_subcontracts_contextualized(TeskSpec_ptr spec,
                                                         TeskComponent_ptr component,
                                                         TeskContract_ptr contract) {
  Olist_ptr list = Olist_create();
  Set_t references = TeskComponent_get_contract_refinement(component, contract);
  if (references == nullptr) return list;
  try {
    or_get_subcontracts_contextualized(spec, component, references, list);
  } catch (...) {
    // An exception can arrive after some contracts were made. They are destroyed before the list,
    // which would otherwise be the last thing pointing to them, and the error is passed on.
    OLIST_FOREACH(list, it) TeskContract_destroy(TESK_CONTRACT(Oiter_element(it)));
    Olist_destroy(list);
    throw;
  }
  return list;
}

// Works in two passes: collect the leaf references as paths from component, then contextualize
// them just like direct references. leaves is read as well as written, so the caller must pass an
// initialized set and keeps ownership of it, also when an error is thrown.
Olist_ptr TeskRefinement_get_leaf_subcontracts_contextualized(TeskSpec_ptr spec,
                                                              TeskComponent_ptr component,
                                                              TeskContract_ptr contract,
                                                              Set_t* leaves) {
  Olist_ptr list = Olist_create();
  Set_t references = TeskComponent_get_contract_refinement(component, contract);
  if (references == nullptr) return list;
  try {
    or_accorpate_refby_rec(spec, component, references, nullptr, leaves);
    // The contextualization covers the full content of leaves, including members that were there
    // before the call; start from an empty set to get the leaves of this contract alone.
    if (!Set_IsEmpty(*leaves)) or_get_subcontracts_contextualized(spec, component, *leaves, list);
  } catch (...) {
    OLIST_FOREACH(list, it) TeskContract_destroy(TESK_CONTRACT(Oiter_element(it)));
    Olist_destroy(list);
    throw;
  }
  return list;
}

node_ptr TeskRefinement_async_composite_above_leaves(TeskSpec_ptr spec, TeskComponent_ptr component,
                                                     TeskContract_ptr contract) {
  // An asynchronous starting component gets null at once; for it, refiners deeper than one level
  // receive the whole-architecture stuttering when they are contextualized.
  if (TeskComponent_is_async(component)) return nullptr;
  Set_t references = TeskComponent_get_contract_refinement(component, contract);
  if (references == nullptr || Set_IsEmpty(references)) return nullptr;
  return or_async_above_leaves(spec, component, references, nullptr);
}

// Builds the negated claim that the refiners together imply the contract. With two refiners it is
// TRUE & N1 & N2 & !N, where N1, N2 and N are the normalized guarantees, so a model is a behaviour
// in which the refiners keep their contracts and this one is broken. subcontracts must already be
// contextualized to component.
node_ptr TeskRefinement_build_PO_implementation(TeskSpec_ptr spec, TeskComponent_ptr component,
                                                TeskContract_ptr contract, node_ptr instance,
                                                Olist_ptr subcontracts) {
  static const char* const me = "TeskRefinement_build_PO_implementation";
  KorvuEnv_ptr env = env_of(spec);
  ExprMgr_ptr exprs = wff_env_expr_mgr(env);
  node_ptr own = TeskContract_get_norm_guarantee(contract);
  log_formula(env, 3, me, "A -> G:\n%N\n", own);
  node_ptr obligation = ExprMgr_true(exprs);
  OLIST_FOREACH(subcontracts, it) {
    // The guarantee stored in a contextualized contract is already normalized. Where the normal
    // form is A -> G, normalizing again gives A -> (A -> G), which is logically the same.
    node_ptr g = TeskContract_get_norm_guarantee(TESK_CONTRACT(Oiter_element(it)));
    log_formula(env, 3, me, "G_i:\n%N\n", g);
    obligation = ExprMgr_and(exprs, obligation, g);
  }
  // With an empty list the conjunction is still TRUE here, and the obligation comes down to the
  // negated guarantee of the contract itself.
  obligation = ExprMgr_and(exprs, obligation, ExprMgr_not(exprs, own));
  obligation = finish_obligation(spec, component, obligation);
  log_formula(env, 3, me, "\nProof obligation before applying connections:\n%N\n", obligation);
  obligation = apply_context(spec, component, obligation, instance);
  log_formula(env, 2, me, "\nProof obligation:\n%N\n", obligation);
  return obligation;
}

// Builds the negated claim that the assumption of one refiner is met by its surroundings. For s1
// among s1, s2 and s3 it is G2 & G3 & A & !A1: the siblings keep their guarantees, the contract's
// assumption holds, and yet that of s1 fails.
node_ptr TeskRefinement_build_PO_environment(TeskSpec_ptr spec, TeskComponent_ptr component,
                                             TeskContract_ptr contract,
                                             TeskContract_ptr subcontract, node_ptr instance,
                                             Olist_ptr subcontracts) {
  static const char* const me = "TeskRefinement_build_PO_environment";
  KorvuEnv_ptr env = env_of(spec);
  ExprMgr_ptr exprs = wff_env_expr_mgr(env);
  node_ptr obligation = ExprMgr_true(exprs);
  node_ptr target = TeskContract_get_id(subcontract);
  OLIST_FOREACH(subcontracts, it) {
    TeskContract_ptr other = TESK_CONTRACT(Oiter_element(it));
    // The refiner's own guarantee is left out, as it must not help to establish the assumption it
    // rests on. Ids are compared as node pointers, so subcontract should come from the same
    // contextualized list.
    if (TeskContract_get_id(other) == target) continue;
    // Already the normalized guarantee of the refiner.
    obligation = ExprMgr_and(exprs, obligation, TeskContract_get_guarantee(other));
  }
  obligation = ExprMgr_and(exprs, obligation, TeskContract_get_assumption(contract));
  obligation =
      ExprMgr_and(exprs, obligation, ExprMgr_not(exprs, TeskContract_get_assumption(subcontract)));
  obligation = finish_obligation(spec, component, obligation);
  log_formula(env, 3, me, "\nProof obligation:\n%N\n", obligation);
  obligation = apply_context(spec, component, obligation, instance);
  log_formula(env, 2, me, "\nProof obligation after defined substitutions:\n%N", obligation);
  return obligation;
}

// Names follow from context, contract and kind. A contract g of component C gives C.g_imp for the
// implementation; an environment obligation has g_env_ followed by the printed id of the
// subcontract in place of g_imp. subcontract is not read for the implementation kind.
node_ptr TeskRefinement_construct_proof_oblig_name_prop(TeskSpec_ptr spec,
                                                        TeskComponent_ptr component,
                                                        TeskContract_ptr contract,
                                                        TeskContract_ptr subcontract,
                                                        node_ptr instance, int kind) {
  KorvuEnv_ptr env = env_of(spec);
  node_ptr id = TeskContract_get_id(contract);
  node_ptr atom = nullptr;
  if (kind == TESK_PO_IMPLEMENTATION) {
    atom = Compile_Util_symbol_from_expr(env, id, "", "_imp");
  } else {
    node_ptr head = Compile_Util_symbol_from_expr(env, id, "", "_env_");
    atom = Compile_Util_symbol_from_expr(env, head, "",
                                         printed(env, TeskContract_get_id(subcontract)).c_str());
  }
  // The instance takes precedence over the type name, so obligations for two instances of one
  // component type get different names.
  node_ptr context = instance != nullptr ? instance : TeskComponent_get_name(component);
  node_ptr dotted = NodeMgr_find_node(node_env_node_mgr(env), DOT, context, atom);
  return CompileFlatten_concat_contexts(env, nullptr, dotted);
}

// The steps shared by both ways of adding an obligation. It returns the wrapper itself, not a
// name, so that a caller can update exactly the property it has just added.
static TeskProp_ptr add_proof_oblig_prop(TeskSpec_ptr spec, node_ptr obligation,
                                         TeskComponent_ptr component, TeskContract_ptr contract,
                                         TeskContract_ptr subcontract, node_ptr instance,
                                         int kind) {
  KorvuEnv_ptr env = env_of(spec);
  node_ptr name = TeskRefinement_construct_proof_oblig_name_prop(spec, component, contract,
                                                                 subcontract, instance, kind);
  Prop_ptr prop = Prop_create_partial(env, obligation, Prop_Ltl);
  Prop_set_name(prop, name);
  // The wrapper takes its number from the index of the Prop it carries, so the Prop has to exist
  // first.
  TeskProp_ptr wrapped = TeskProp_create(env, static_cast<unsigned>(Prop_get_index(prop)),
                                         component, TESK_PROP_PROOF_OBLIGATION, prop);
  TeskProp_set_contract(wrapped, contract);
  // The database keeps the copy; the contextualized subcontract does not
  // outlive the check.
  if (kind == TESK_PO_ENVIRONMENT)
    TeskProp_set_subcontract(wrapped, TeskContract_copy(subcontract));
  TeskPropDbAccessor_add(TeskPropDbAccessor_of(env), wrapped);
  return wrapped;
}

// Adds the obligation without recording a verdict and returns the id by which the property can be
// addressed later.
int TeskRefinement_add_proof_oblig_property(TeskSpec_ptr spec, node_ptr obligation,
                                            TeskComponent_ptr component, TeskContract_ptr contract,
                                            TeskContract_ptr subcontract, node_ptr instance,
                                            int kind) {
  return static_cast<int>(TeskProp_get_prop_id(
      add_proof_oblig_prop(spec, obligation, component, contract, subcontract, instance, kind)));
}

// Records an obligation that has already been checked. code selects the status: 1 unknown, 2 no
// violation up to the bound, 3 violated, 4 proved, 5 inconsistent; anything else is treated as a
// programming error before a property is created.
void TeskRefinement_prepare_and_add_proof_oblig_prop(TeskSpec_ptr spec, node_ptr obligation,
                                                     TeskComponent_ptr component,
                                                     TeskContract_ptr contract,
                                                     TeskContract_ptr subcontract, int kind,
                                                     node_ptr instance, int code, bool no_trace) {
  KorvuEnv_ptr env = env_of(spec);
  unsigned status = 0;
  int trace = -1;
  switch (code) {
    case 1:
      status = TESK_PROP_UNKNOWN;
      break;
    case 2:
      status = TESK_PROP_BOUND_OK;
      break;
    case 3: {
      status = TESK_PROP_NOT_OK;
      // The newest trace in the manager is taken as the counterexample, so this must run before
      // another trace is registered: with 4 traces, the one at index 3 is used. With no_trace set
      // or an empty manager, trace stays -1.
      TraceMgr_ptr traces = trace_env_trace_mgr(env);
      const int size = TraceMgr_get_size(traces);
      if (!no_trace && size > 0)
        trace = Trace_get_id(TraceMgr_get_trace_at_index(traces, size - 1));
      break;
    }
    case 4:
      status = TESK_PROP_OK;
      break;
    case 5:
      status = TESK_PROP_INCONSISTENT;
      break;
    default:
      UTIL_REACHED_INVALID_CODE();
  }
  // The property just added, not an older one of the same name: checking an
  // obligation again adds a namesake.
  TeskProp_ptr prop =
      add_proof_oblig_prop(spec, obligation, component, contract, subcontract, instance, kind);
  TeskSpec_update_prop(spec, prop, status, trace, false);
}

// Builds prefix_counter followed by ext: prefix po, counter 3 and ext .txt give po_3.txt, and
// counter becomes 4. The counter moves on after the file is open, so a failed attempt does not use
// up a number. A name already taken is refused, not skipped. path receives a copy of the name that
// the caller must free.
FILE* TeskRefinement_open_file_with_counter(KorvuEnv_ptr env, const char* prefix, unsigned* counter,
                                            const char* ext, char** path) {
  const std::string name = std::string(prefix) + "_" + std::to_string(*counter) + ext;
  FILE* file = open_new_file(env, name, path);
  *counter += 1;
  return file;
}

// Joins model, component, contract and kind with underscores: m, C, g and kind e with subcontract
// s give m_C_g_e_s plus ext. A null model leaves the name starting with an underscore.
FILE* TeskRefinement_open_file_for_proof_obligation(TeskSpec_ptr spec, TeskComponent_ptr component,
                                                    const char* ext, char** path,
                                                    const TeskProofObligInfo* info) {
  KorvuEnv_ptr env = env_of(spec);
  std::string name = std::string(info->kyv_model != nullptr ? info->kyv_model : "") + "_" +
                     printed(env, TeskComponent_get_name(component)) + "_" +
                     printed(env, TeskContract_get_id(info->contract)) + "_" + info->kind;
  // info->subcontract is read for kind e alone, so it may be null for other kinds.
  if (std::string(info->kind) == "e") {
    name += "_" + printed(env, TeskContract_get_id(info->subcontract));
  }
  return open_new_file(env, name + ext, path);
}

// Lists, per component type, the contracts that take part in the refinement, regardless of
// instance. With a and b of type T, c of type U and the references a.g, b.g and c.h, the result is
// T with g and U with h.
std::vector<TeskRefinementGroup> TeskRefinement_get_contract_refinement_grouped_by_comp_type(
    TeskSpec_ptr spec, TeskComponent_ptr component, TeskContract_ptr contract) {
  KorvuEnv_ptr env = env_of(spec);
  std::vector<TeskRefinementGroup> groups;
  Set_t references = TeskComponent_get_contract_refinement(component, contract);
  if (references == nullptr) return groups;
  std::vector<std::pair<node_ptr, node_ptr>> refiners;  // type name, contract name
  for (node_ptr reference : tesk_set_members(references)) {
    TeskComponent_ptr type =
        TeskSpec_get_subcomponent(spec, component, TeskNode_pop_context(env, reference));
    // A reference whose path does not lead to a subcomponent is dropped silently, unlike in
    // type_at, which reports an error.
    if (type == nullptr) continue;
    refiners.push_back(
        {TeskComponent_get_name(type), TeskNode_uncontextualize_expr(env, reference)});
  }
  // Walking the subcomponent list, not the reference set, puts the groups in the order in which
  // the types first occur there.
  OLIST_FOREACH(TeskComponent_get_sub_list(component), it) {
    TeskComponent_ptr type =
        TeskSpec_get_subcomponent(spec, component, car(static_cast<node_ptr>(Oiter_element(it))));
    if (type == nullptr) continue;
    node_ptr type_name = TeskComponent_get_name(type);
    bool grouped = false;
    for (const TeskRefinementGroup& group : groups)
      grouped = grouped || group.type_name == type_name;
    // A second instance of a type already grouped adds nothing, since the first one collected the
    // refiners of all instances of that type.
    if (grouped) continue;
    TeskRefinementGroup group{type_name, {}};
    for (const auto& [refiner_type, name] : refiners) {
      if (refiner_type != type_name) continue;
      // The same contract may be referenced through several instances of the type; it is listed
      // once.
      if (std::find(group.contracts.begin(), group.contracts.end(), name) ==
          group.contracts.end()) {
        group.contracts.push_back(name);
      }
    }
    // A type without refiners gets no group, so callers never see an empty one.
    if (!group.contracts.empty()) groups.push_back(std::move(group));
  }
  return groups;
}

SymbTable_ptr Tesk_Refinement_compute_symb_table(TeskComponent_ptr component) {
  SymbTable_ptr st = TeskComponent_get_symb_table(component);
  KorvuEnv_ptr env = node_env_of(st);
  hash_ptr connections = TeskComponent_get_connection_assoc(component);
  // The connected ports are replaced by their sources; the defines are
  // declared below with their connected bodies.
  Set_t left_out = Set_MakeEmpty();
  std::vector<std::pair<const char*, node_ptr>> defines;
  NodeList_ptr layers = SymbTable_get_layers(st);
  for (ListIter_ptr it = NodeList_get_first_iter(layers); !ListIter_is_end(it);
       it = ListIter_get_next(it)) {
    SymbLayer_ptr layer = SYMB_LAYER(NodeList_get_elem_at(layers, it));
    SymbLayerIter iter;
    for (SymbLayer_gen_iter(layer, &iter, STT_ALL); !SymbLayer_iter_is_end(layer, &iter);
         SymbLayer_iter_next(layer, &iter)) {
      node_ptr sym = SymbLayer_iter_get_symbol(layer, &iter);
      // Connection keys carry no nil context, so it is stripped from the symbol before the lookup.
      // This test precedes the one for defines: a connected symbol that is also a define is
      // dropped and not declared again.
      if (find_assoc(connections, TeskNode_remove_nil_context_from_expr(env, sym)) != nullptr) {
        Logger_vnlog(tesk_logger(env), node_env_wff_printer(env), node_env_options(env), 3,
                     "Skipped lhs connection symbol %N\n", sym);
        left_out = Set_AddMember(left_out, sym);
      } else if (SymbTable_is_symbol_define(st, sym)) {
        // The layer name is kept with the symbol so that the define returns to the layer of the
        // same name in the copy.
        defines.push_back({SymbLayer_get_name(layer), sym});
        left_out = Set_AddMember(left_out, sym);
      }
    }
  }
  SymbTable_ptr copy = SymbTable_copy(st, left_out);
  Set_ReleaseSet(left_out);
  for (const auto& [layer_name, sym] : defines) {
    // This call and the body lookup address the component's own table; the copy has no entry for
    // the symbol until the declaration below adds it.
    CompileSvc_remove_symbol_info(st, sym);
    node_ptr body = TeskComponent_apply_connection(
        component,
        TeskNode_remove_nil_context_from_expr(env, SymbTable_get_define_flatten_body(st, sym)));
    SymbLayer_declare_define(SymbTable_get_layer(copy, layer_name), sym, nullptr, body);
  }
  return copy;
}
