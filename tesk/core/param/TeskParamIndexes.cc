/*
 * Manages the index variables that parametric connections, contracts and refinements bind:
 * collects them from a component, defines them in a symbol table layer or takes them out again,
 * and renames them across a whole specification. Collection returns a set that the caller
 * releases; the add and remove functions build that set anew on each call and pass every member to
 * one action. Renaming walks the components with one IndexRenamer each, drawing names from a
 * counter held by the specification, while a single name list and an optional fresh-to-original
 * table are shared by all of them. That table later lets an expression be turned back to the names
 * the model was written with.
 */
#include <algorithm>
#include <cstdio>
#include <unordered_map>
#include <vector>

#include "korvu/core/compile/symb_table/SymbLayer.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/utils/NodeList.h"
#include "korvu/core/utils/Olist.h"
#include "tesk/core/TeskSpec.h"
#include "tesk/core/TeskComponent.h"
#include "tesk/core/parser/tesk_node_kinds.h"
#include "tesk/core/param/IterationBound.h"
#include "tesk/core/param/ParamTeskConnection.h"
#include "tesk/core/param/ParamTeskContract.h"
#include "tesk/core/param/TeskParamExprResolver.h"
#include "tesk/core/param/TeskParamUtil.h"
#include "tesk/core/teskInt.h"
#include "tesk/core/utils/TeskNode.h"
#include "tesk/core/utils/TeskSymbTable.h"

// Defines the index as the constant 1 in the named layer, so that expressions over it meet a
// declared symbol. The 1 does not reflect the range the index runs over.
void TeskParamUtil_add_index_var_to_symbtable(SymbTable_ptr st, const char* layer_name,
                                              node_ptr index_var) {
  NodeMgr_ptr nodes = node_env_node_mgr(node_env_of(st));
  node_ptr name = TeskSymbTable_resolve_symbol(st, index_var, nullptr);
  SymbLayer_declare_define(SymbTable_get_layer(st, layer_name), name, nullptr,
                           NodeMgr_find_node(nodes, NUMBER, NODE_FROM_INT(1), nullptr));
}

void TeskParamUtil_remove_index_var_from_symbtable(SymbTable_ptr st, const char* layer_name,
                                                   node_ptr index_var) {
  // Resolved exactly as when it was added, without a context, so both calls reach the same symbol;
  // the layer name must be the same as well.
  node_ptr name = TeskSymbTable_resolve_symbol(st, index_var, nullptr);
  SymbLayer_remove_define(SymbTable_get_layer(st, layer_name), name);
}

namespace {

// A single range is CONS(lower relation, upper relation): 0 <= i < n is CONS(LE(0, i), LT(i, n)).
// Testing the lower relation is enough to tell it from a for clause, whose car is a list.
bool is_range(node_ptr n) {
  return n != nullptr && node_get_type(n) == CONS && car(n) != nullptr &&
         (node_get_type(car(n)) == LT || node_get_type(car(n)) == LE);
}

// The index variables of a range, or of each range of a for clause
// CONS(list of ranges, nil); as shared atoms when asked.
Set_t add_range_indexes(NodeMgr_ptr nodes, Set_t set, node_ptr ranges, bool as_atom) {
  if (ranges == nullptr) return set;
  if (!is_range(ranges)) {
    for (node_ptr l = car(ranges); l != nullptr; l = cdr(l)) {
      set = add_range_indexes(nodes, set, car(l), as_atom);
    }
    return set;
  }
  // The index is the right operand of the lower relation: from LE(0, i) this takes i.
  node_ptr index = cdr(car(ranges));
  return Set_AddMember(set, as_atom ? NodeMgr_find_atom(nodes, index) : index);
}

Set_t add_refiner_indexes(NodeMgr_ptr nodes, Set_t set, Set_t refiners, bool as_atom) {
  for (Set_Iterator_t it = Set_GetFirstIter(refiners); !Set_IsEndIter(it);
       it = Set_GetNextIter(it)) {
    node_ptr item = static_cast<node_ptr>(Set_GetMember(refiners, it));
    // Only a body element carries a range in its cdr; a plain reference binds no index. A body
    // without a range has a null cdr, which adds nothing.
    if (item != nullptr && node_get_type(item) == TESK_PARAM_REFINEDBY_BODY) {
      set = add_range_indexes(nodes, set, cdr(item), as_atom);
    }
  }
  return set;
}

}  // namespace

// Returns a new set that the caller must release. Being a set, it holds an index node shared by
// several connections once, so that node reaches an action once.
Set_t TeskParamUtil_get_all_indexes_from_component(const TeskComponent_ptr component) {
  KorvuEnv_ptr env = node_env_of(component);
  NodeMgr_ptr nodes = node_env_node_mgr(env);
  Set_t set = Set_MakeEmpty();
  Olist_ptr connections = TeskComponent_get_param_connections(component);
  for (Oiter c = Olist_first(connections); !Oiter_is_end(c); c = Oiter_next(c)) {
    Olist_ptr bounds =
        ParamTeskConnection_get_iteration_bounds(PARAM_TESK_CONNECTION(Oiter_element(c)));
    for (Oiter b = Olist_first(bounds); !Oiter_is_end(b); b = Oiter_next(b)) {
      set = Set_AddMember(set, IterationBound_get_index_var(ITERATION_BOUND(Oiter_element(b))));
    }
  }
  Olist_ptr contracts = TeskComponent_get_param_contracts(component);
  for (Oiter c = Olist_first(contracts); !Oiter_is_end(c); c = Oiter_next(c)) {
    IterationBound_ptr bound =
        ParamTeskContract_get_iteration_bound(PARAM_TESK_CONTRACT(Oiter_element(c)));
    // A parametric contract may have no iteration bound, and then it contributes no index.
    if (bound != nullptr) set = Set_AddMember(set, IterationBound_get_index_var(bound));
  }
  // Parametric refinements are keyed by CONS(name, CONS(CONS(index, guard), range)).
  hash_ptr param_refines = TeskComponent_get_param_refine_assoc(component);
  for (node_ptr header : tesk_assoc_keys(param_refines)) {
    // The first cdr drops the name and the second drops the (index, guard) pair, which leaves the
    // range.
    set = add_range_indexes(nodes, set, cdr(cdr(header)), true);
    set = add_refiner_indexes(nodes, set, static_cast<Set_t>(find_assoc(param_refines, header)),
                              true);
  }
  // These entries are keyed by a plain contract name with no range of its own, so only the
  // refining elements can bind indexes here.
  hash_ptr refines = TeskComponent_get_refine_assoc(component);
  for (node_ptr name : tesk_assoc_keys(refines)) {
    set = add_refiner_indexes(nodes, set, static_cast<Set_t>(find_assoc(refines, name)), false);
  }
  return set;
}

namespace {

// A refused declaration unwinds through the error manager: the set is
// released on the way out.
struct OwnedSet {
  Set_t set;
  // Releases without any check, so an OwnedSet must not be copied: two copies would release the
  // same set twice.
  ~OwnedSet() { Set_ReleaseSet(set); }
};

void for_each_member(Set_t set, SymbTable_ptr st, const char* layer_name,
                     void (*action)(SymbTable_ptr, const char*, node_ptr)) {
  for (Set_Iterator_t it = Set_GetFirstIter(set); !Set_IsEndIter(it); it = Set_GetNextIter(it)) {
    action(st, layer_name, static_cast<node_ptr>(Set_GetMember(set, it)));
  }
}

}  // namespace

// The indexes are read from the component as it stands at the call. Adding and removing therefore
// match only if no renaming happens in between; otherwise the removal would look for the new names
// and leave the old ones defined.
static void for_each_index(TeskComponent_ptr component,
                           void (*action)(SymbTable_ptr, const char*, node_ptr)) {
  OwnedSet indexes{TeskParamUtil_get_all_indexes_from_component(component)};
  for_each_member(indexes.set, TeskComponent_get_symb_table(component),
                  TESK_COMPONENT_INTERNAL_LAYER, action);
}

void TeskParamUtil_add_all_indexes_to_component_symbtable(TeskComponent_ptr component) {
  for_each_index(component, TeskParamUtil_add_index_var_to_symbtable);
}

void TeskParamUtil_remove_all_indexes_to_component_symbtable(TeskComponent_ptr component) {
  for_each_index(component, TeskParamUtil_remove_index_var_from_symbtable);
}

static void for_each_bound_index(SymbTable_ptr st, const char* layer_name,
                                 ParamTeskConnection_ptr connection,
                                 void (*action)(SymbTable_ptr, const char*, node_ptr)) {
  Olist_ptr bounds = ParamTeskConnection_get_iteration_bounds(connection);
  OLIST_FOREACH(bounds, it) {
    action(st, layer_name, IterationBound_get_index_var(ITERATION_BOUND(Oiter_element(it))));
  }
}

// Two groups of names are defined: the indexes of the connection's own bounds, and those bound by
// iterative operators inside its right side.
void TeskParamUtil_add_param_connection_indexes_to_symbtable(SymbTable_ptr st,
                                                             const char* layer_name,
                                                             ParamTeskConnection_ptr connection) {
  for_each_bound_index(st, layer_name, connection, TeskParamUtil_add_index_var_to_symbtable);
  OwnedSet iterative{TeskNode_get_it_index_vars_from_formula(
      node_env_node_mgr(node_env_of(connection)), ParamTeskConnection_get_right_side(connection))};
  for_each_member(iterative.set, st, layer_name, TeskParamUtil_add_index_var_to_symbtable);
}

// Undoes the matching add, and so needs the same layer and a connection whose bounds and right
// side have not been changed since.
void TeskParamUtil_remove_param_connection_indexes_from_symbtable(
    SymbTable_ptr st, const char* layer_name, ParamTeskConnection_ptr connection) {
  for_each_bound_index(st, layer_name, connection, TeskParamUtil_remove_index_var_from_symbtable);
  node_ptr right = ParamTeskConnection_get_right_side(connection);
  if (!TeskNode_contains_iteratives_nodes(right)) return;
  OwnedSet iterative{
      TeskNode_get_it_index_vars_from_formula(node_env_node_mgr(node_env_of(connection)), right)};
  for_each_member(iterative.set, st, layer_name, TeskParamUtil_remove_index_var_from_symbtable);
}

// Parses nothing: it returns the index variable node that the bound already holds.
node_ptr TeskParamUtil_parse_iter_bound(IterationBound_ptr bound) {
  return IterationBound_get_index_var(bound);
}

// Draws numbers until one gives an undeclared name; if __index_4 is declared, the next number is
// tried. The name is not declared here, so two calls differ only because the counter moves on, not
// because of the symbol table.
node_ptr TeskParamUtil_fresh_index_name(TeskSpec_ptr spec, TeskComponent_ptr component) {
  SymbTable_ptr st = TeskComponent_get_symb_table(component);
  while (true) {
    // The prefix takes 8 characters, a 64-bit number at most 20 and the terminator 1: 29 in all,
    // which fits.
    char text[32];
    snprintf(text, sizeof(text), "__index_%lu", TeskSpec_next_index_number(spec));
    node_ptr name = SymbTable_get_symbol_from_str(st, text);
    if (SymbTable_is_symbol_declared(st, name)) continue;
    // The declaration test uses the symbol as the table gives it, but callers get the bare name: a
    // DOT node is stripped of its context.
    return name != nullptr && node_get_type(name) == DOT ? cdr(name) : name;
  }
}

namespace {

// The renaming of one component. The name list and the table are borrowed and outlive it; the
// table may be null when nobody needs the original names.
struct IndexRenamer {
  TeskSpec_ptr spec;
  TeskComponent_ptr component;
  KorvuEnv_ptr env;
  NodeMgr_ptr nodes;
  NodeList_ptr names;
  hash_ptr originals;

  node_ptr fresh_name(node_ptr original) {
    node_ptr name = TeskParamUtil_fresh_index_name(spec, component);
    NodeList_append(names, name);
    // Keyed by the fresh name, since many fresh names may stand for the same original i.
    if (originals != nullptr) insert_assoc(originals, name, original);
    return name;
  }

  node_ptr rename_iteratives(node_ptr formula) {
    return TeskParamExprResolver_rename_iterative_nodes(spec, component, formula, names, originals);
  }

  // A fresh name for the index of the range, or of each range of a for
  // clause, substituted throughout the element.
  node_ptr rename_range_indexes(node_ptr element, node_ptr ranges) {
    if (ranges == nullptr) return element;
    if (!is_range(ranges)) {
      // The ranges come from the element as it was on entry, while the substitutions pile up in
      // element, so each index is still found under its old name.
      for (node_ptr l = car(ranges); l != nullptr; l = cdr(l)) {
        element = rename_range_indexes(element, car(l));
      }
      return element;
    }
    node_ptr index = cdr(car(ranges));
    // The substitution covers the reference, the guard and the range together: c[i] over 0 <= i <
    // n becomes c[__index_7] over 0 <= __index_7 < n.
    return TeskNode_substitute(nodes, element, index, fresh_name(index));
  }

  // A new set of the refining elements, each ranged one with fresh indexes.
  Set_t rename_refiners(Set_t refiners) {
    // The argument set is only read; its release is left to the caller or to the component call
    // that replaces it.
    Set_t renamed = Set_MakeEmpty();
    for (Set_Iterator_t it = Set_GetFirstIter(refiners); !Set_IsEndIter(it);
         it = Set_GetNextIter(it)) {
      node_ptr item = static_cast<node_ptr>(Set_GetMember(refiners, it));
      if (item != nullptr && node_get_type(item) == TESK_PARAM_REFINEDBY_BODY &&
          cdr(item) != nullptr) {
        // Normalised before its range is read, so that the index to replace comes from the same
        // form of the element that is searched.
        item = tesk_normalize(env, item);
        item = rename_range_indexes(item, cdr(item));
      }
      renamed = Set_AddMember(renamed, item);
    }
    return renamed;
  }

  void rename_connections() {
    OLIST_FOREACH(TeskComponent_get_param_connections(component), c) {
      ParamTeskConnection_ptr connection = PARAM_TESK_CONNECTION(Oiter_element(c));
      OLIST_FOREACH(ParamTeskConnection_get_iteration_bounds(connection), b) {
        node_ptr old_name = IterationBound_get_index_var(ITERATION_BOUND(Oiter_element(b)));
        ParamTeskConnection_rename_index_var(connection, old_name, fresh_name(old_name));
      }
      // Fetched only after the bounds are renamed: a right side taken before the loop would be
      // written back below without those renames.
      node_ptr right = ParamTeskConnection_get_right_side(connection);
      if (TeskNode_contains_iteratives_nodes(right)) {
        ParamTeskConnection_set_right_side(connection, rename_iteratives(right));
      }
    }
  }

  void rename_param_contracts() {
    OLIST_FOREACH(TeskComponent_get_param_contracts(component), c) {
      ParamTeskContract_ptr contract = PARAM_TESK_CONTRACT(Oiter_element(c));
      IterationBound_ptr bound = ParamTeskContract_get_iteration_bound(contract);
      if (bound == nullptr) continue;
      node_ptr old_name = tesk_normalize(env, IterationBound_get_index_var(bound));
      node_ptr new_name = fresh_name(old_name);
      // Looked up before the contract is renamed, because the table key still holds the old index
      // and the contract's header node must match it.
      node_ptr header = TeskComponent_get_param_refinement_header(
          component, ParamTeskContract_get_header_node(contract));
      ParamTeskContract_rename_index_var(contract, new_name);
      // No header means that the contract is not refined, so renaming the contract itself is
      // enough.
      if (header == nullptr) continue;
      Set_t refiners = TeskComponent_get_param_contract_refinement(component, header);
      // The refiners may use the contract's index, so they get the same new name rather than one
      // of their own. The set is completed before the old entry, which holds the refiners being
      // read, is removed.
      Set_t renamed = Set_MakeEmpty();
      for (Set_Iterator_t it = Set_GetFirstIter(refiners); !Set_IsEndIter(it);
           it = Set_GetNextIter(it)) {
        node_ptr item = tesk_normalize(env, static_cast<node_ptr>(Set_GetMember(refiners, it)));
        renamed = Set_AddMember(renamed, TeskNode_substitute(nodes, item, old_name, new_name));
      }
      // The header keeps its own guard, over the new name.
      TeskComponent_remove_param_refinedby(component, header);
      // The index is part of the key, so the entry has to be added under a new header instead of
      // being updated in place. The component takes over the renamed set.
      TeskComponent_add_param_refinedby(
          component,
          NodeMgr_find_node(nodes, CONS, car(header),
                            TeskNode_substitute(nodes, cdr(header), old_name, new_name)),
          renamed);
    }
  }

  // The keys of a refinement table in the order the component declares
  // the refined contracts, not the table's: the fresh names then follow
  // the model and not where its nodes lie in memory.
  std::vector<node_ptr> in_declaration_order(hash_ptr table, bool headers) {
    std::unordered_map<node_ptr, size_t> position;
    OLIST_FOREACH(TeskComponent_get_contract_list(component), c) {
      // The size is read before the insertion, so positions count from 0: plain contracts A and B
      // get 0 and 1, and a first parametric contract gets 2. A repeated id keeps its first
      // position.
      position.emplace(tesk_normalize(env, TeskContract_get_id(TESK_CONTRACT(Oiter_element(c)))),
                       position.size());
    }
    OLIST_FOREACH(TeskComponent_get_param_contracts(component), c) {
      position.emplace(
          tesk_normalize(env, ParamTeskContract_get_id(PARAM_TESK_CONTRACT(Oiter_element(c)))),
          position.size());
    }
    // A header key starts with the contract's name, hence the car. A key that matches no declared
    // contract ranks after all the others.
    auto rank = [&](node_ptr key) {
      auto it = position.find(tesk_normalize(env, headers ? car(key) : key));
      return it != position.end() ? it->second : position.size();
    };
    std::vector<node_ptr> keys = tesk_assoc_keys(table);
    std::stable_sort(keys.begin(), keys.end(),
                     [&](node_ptr a, node_ptr b) { return rank(a) < rank(b); });
    return keys;
  }

  void rename_refinement_tables() {
    hash_ptr param_refines = TeskComponent_get_param_refine_assoc(component);
    // The keys are a copy made before the loop, so entries can be replaced while it runs.
    for (node_ptr header : in_declaration_order(param_refines, true)) {
      Set_t refiners = static_cast<Set_t>(find_assoc(param_refines, header));
      // Releases the set it replaces.
      TeskComponent_add_param_refinedby(component, header, rename_refiners(refiners));
    }
    hash_ptr refines = TeskComponent_get_refine_assoc(component);
    for (node_ptr name : in_declaration_order(refines, false)) {
      Set_t refiners = static_cast<Set_t>(find_assoc(refines, name));
      TeskComponent_update_refinedby(component, name, rename_refiners(refiners));
      // Unlike the parametric call above, this update leaves the old set to the caller. It is
      // released only now because rename_refiners reads it first.
      Set_ReleaseSet(refiners);
    }
  }

  void rename_contracts() {
    OLIST_FOREACH(TeskComponent_get_contract_list(component), c) {
      TeskContract_ptr contract = static_cast<TeskContract_ptr>(Oiter_element(c));
      node_ptr assumption = TeskContract_get_assumption(contract);
      // A side given as an assertion is skipped here; assertion formulas are rewritten by
      // rename_assertions.
      if (!TeskContract_is_assumption_assertion(contract) &&
          TeskNode_contains_iteratives_nodes(assumption)) {
        TeskContract_set_assumption(contract, rename_iteratives(assumption));
      }
      node_ptr guarantee = TeskContract_get_guarantee(contract);
      if (!TeskContract_is_guarantee_assertion(contract) &&
          TeskNode_contains_iteratives_nodes(guarantee)) {
        TeskContract_set_guarantee(contract, rename_iteratives(guarantee));
      }
    }
  }

  // Assertions are LTLSPEC(definition(name, formula), _).
  void rename_assertions(Olist_ptr assertions, bool interface) {
    OLIST_FOREACH(assertions, it) {
      node_ptr assertion = static_cast<node_ptr>(Oiter_element(it));
      node_ptr definition = car(assertion);
      if (definition == nullptr || !TeskNode_contains_iteratives_nodes(cdr(definition))) continue;
      // The rebuilt nodes keep the line numbers of the ones they replace, so the assertion can
      // still be traced to its place in the source.
      const int line = node_get_lineno(assertion);
      node_ptr renamed = NodeMgr_new_lined_node(
          nodes, node_get_type(assertion),
          NodeMgr_new_lined_node(nodes, node_get_type(definition), car(definition),
                                 rename_iteratives(cdr(definition)), node_get_lineno(definition)),
          cdr(assertion), line);
      // The formula is held both in this list and by the component under the assertion's name;
      // both are replaced, or they would disagree on the index names.
      Oiter_set_element(it, renamed);
      TeskComponent_set_assertion(component, car(definition), renamed, interface);
    }
  }

  void rename_plain_connections() {
    // Copied first, since updating a connection may alter the list being walked.
    std::vector<node_ptr> connections;
    OLIST_FOREACH(TeskComponent_get_connection_list(component), it) {
      connections.push_back(static_cast<node_ptr>(Oiter_element(it)));
    }
    for (node_ptr connection : connections) {
      if (!TeskNode_contains_iteratives_nodes(cdr(connection))) continue;
      TeskComponent_update_connection(component, car(connection),
                                      rename_iteratives(cdr(connection)));
    }
  }
};

}  // namespace

// Returns a new list of every fresh name drawn, owned by the caller. Repeated calls rename the
// earlier fresh names again, so with the same table one name can lead to another.
NodeList_ptr TeskParamUtil_rename_all_indexes(TeskSpec_ptr spec, hash_ptr originals) {
  KorvuEnv_ptr env = node_env_of(spec);
  NodeList_ptr names = NodeList_create();
  TeskSpecIter_ptr it = TeskSpecIter_create(spec, 1);
  for (; !TeskSpecIter_is_end(it); TeskSpecIter_next(it)) {
    IndexRenamer renamer{spec,     TeskSpecIter_get_element(it), env, node_env_node_mgr(env), names,
                         originals};
    // The connections and contracts go first; the refinement tables follow, since their headers
    // and refiners must already carry the contracts' new index names.
    renamer.rename_connections();
    renamer.rename_param_contracts();
    renamer.rename_refinement_tables();
    renamer.rename_contracts();
    renamer.rename_assertions(TeskComponent_get_ltlspec_list(renamer.component), true);
    renamer.rename_assertions(TeskComponent_get_ltlspec_ref_list(renamer.component), false);
    renamer.rename_plain_connections();
  }
  TeskSpecIter_destroy(it);
  return names;
}

node_ptr TeskParamUtil_restore_index_names(NodeMgr_ptr nodes, hash_ptr originals, node_ptr expr) {
  if (originals == nullptr || expr == nullptr) return expr;
  std::vector<node_ptr> fresh = tesk_assoc_keys(originals);
  std::vector<node_ptr> first;
  first.reserve(fresh.size());
  // A name renamed again by a later check leads back through the earlier
  // fresh name; each name is drawn once, so the chain ends.
  for (node_ptr name : fresh) {
    node_ptr original = name;
    // With __index_9 mapped to __index_2 and that to i, step 0 reaches __index_2, step 1 reaches i
    // and step 2 finds no entry and stops. The step limit ends the walk whatever the table holds.
    for (size_t step = 0; step <= fresh.size(); ++step) {
      auto* earlier = static_cast<node_ptr>(find_assoc(originals, original));
      if (earlier == nullptr) break;
      original = earlier;
    }
    first.push_back(original);
  }
  // The two arrays run in parallel, each fresh name paired directly with its first original.
  // Several may map to the same i, so the restored expression no longer tells those indexes apart.
  return TeskNode_substitute_in_order(nodes, expr, fresh.data(), first.data(), fresh.size());
}
