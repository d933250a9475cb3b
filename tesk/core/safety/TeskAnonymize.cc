#include "tesk/core/safety/TeskAnonymize.h"

#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "korvu/core/compile/compileUtil.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/hrc/HrcNode.h"
#include "korvu/core/node/anonymizers/NodeAnonymizerBase.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/set/Set.h"
#include "tesk/core/TeskAsync.h"
#include "tesk/core/TeskOperation.h"
#include "tesk/core/TeskValidationProp.h"
#include "tesk/core/parser/tesk_node_kinds.h"
#include "tesk/core/teskInt.h"
#include "tesk/core/utils/TeskNode.h"
#include "tesk/core/utils/TeskUtils.h"

namespace {

// Returns the contracts' given identifiers in declaration order.
std::vector<node_ptr> anonymize_contracts(TeskComponent_ptr c, NodeAnonymizerBase_ptr a) {
  hash_ptr table = new_assoc();
  std::vector<node_ptr> given;
  OLIST_FOREACH(TeskComponent_get_contract_list(c), it) {
    auto* contract = TESK_CONTRACT(Oiter_element(it));
    given.push_back(TeskContract_get_id(contract));
    TeskContract_set_id(contract, NodeAnonymizerBase_map_expr(a, TeskContract_get_id(contract)));
    TeskContract_set_assumption(
        contract, NodeAnonymizerBase_map_expr(a, TeskContract_get_assumption(contract)));
    TeskContract_set_guarantee(
        contract, NodeAnonymizerBase_map_expr(a, TeskContract_get_guarantee(contract)));
    insert_assoc(table, TeskContract_get_id(contract), contract);
  }
  TeskComponent_set_contract_assoc(c, table);
  return given;
}

// The keys of a table in the order of the given names, then any others.
// A table keyed by nodes is walked in the order of their addresses, which
// differ from one build and one run to the next; the anonymizer numbers
// the names in the order it is asked, and the written copy with it.
std::vector<node_ptr> keys_in_order(hash_ptr table, const std::vector<node_ptr>& order) {
  // Membership by the keys themselves: a value may be null (direction 0,
  // an empty set of members).
  const std::vector<node_ptr> all = tesk_assoc_keys(table);
  std::unordered_set<node_ptr> left(all.begin(), all.end());
  std::vector<node_ptr> keys;
  for (node_ptr key : order) {
    if (left.erase(key) != 0) keys.push_back(key);
  }
  for (node_ptr key : all) {
    if (left.count(key) != 0) keys.push_back(key);
  }
  return keys;
}

// The stutter ports that an asynchronous composition gives its
// subcomponent types are the checker's own: the written copy must not
// declare them (reading it back declares them again, and a declared one
// would be a port of the user's that no one drives), and the map holds only
// the user's names. A component's table also holds them under the
// instances of its subcomponents. A port of the user's that bears the
// stutter variable's name is renamed as any other.
Set_t stutter_symbols(TeskSpec_ptr spec, TeskComponent_ptr c) {
  Set_t symbols = Set_MakeEmpty();
  if (!TeskSpec_are_stutter_vars_declared(spec)) return symbols;
  SymbTable_ptr st = TeskComponent_get_symb_table(c);
  SymbTableIter it;
  for (SymbTable_gen_iter(st, &it, STT_ALL); !SymbTable_iter_is_end(st, &it);
       SymbTable_iter_next(st, &it)) {
    node_ptr symbol = SymbTable_iter_get_symbol(st, &it);
    if (TeskAsync_is_declared_stutter_symbol(spec, c, symbol)) {
      symbols = Set_AddMember(symbols, symbol);
    }
  }
  return symbols;
}

void anonymize_directions(TeskComponent_ptr c, Set_t stutter, NodeAnonymizerBase_ptr a) {
  hash_ptr old = TeskComponent_get_port_direction_hash(c);
  hash_ptr table = new_assoc();
  // The ports in the order they are declared, as the symbol table keeps
  // them.
  std::vector<node_ptr> declared;
  SymbTable_ptr st = TeskComponent_get_symb_table(c);
  SymbTableIter it;
  for (SymbTable_gen_iter(st, &it, STT_ALL); !SymbTable_iter_is_end(st, &it);
       SymbTable_iter_next(st, &it)) {
    declared.push_back(SymbTable_iter_get_symbol(st, &it));
  }
  for (node_ptr port : keys_in_order(old, declared)) {
    if (Set_IsMember(stutter, port)) continue;
    insert_assoc(table, NodeAnonymizerBase_map_expr(a, port), find_assoc(old, port));
  }
  TeskComponent_set_port_direction_hash(c, table);
  free_assoc(old);
}

void anonymize_operations(TeskComponent_ptr c, NodeAnonymizerBase_ptr a) {
  hash_ptr table = new_assoc();
  // The list keeps the operations themselves, in declaration order (the
  // table's order follows addresses and changed the written model).
  Olist_ptr ops = Olist_create();
  OLIST_FOREACH(TeskComponent_get_operation_list(c), it) {
    auto* op = static_cast<TeskOperation_ptr>(Oiter_element(it));
    TeskOperation_set_name(op, NodeAnonymizerBase_map_expr(a, TeskOperation_get_name(op)));
    TeskOperation_set_return_type(
        op, NodeAnonymizerBase_map_expr(a, TeskOperation_get_return_type(op)));
    Olist_append(ops, op);
    insert_assoc(table, TeskOperation_get_name(op), op);
  }
  TeskComponent_set_operation_list(c, ops);
  TeskComponent_set_operation_assoc(c, table);
}

void anonymize_subs(KorvuEnv_ptr env, TeskComponent_ptr c, NodeAnonymizerBase_ptr a) {
  hash_ptr table = new_assoc();
  Olist_ptr list = Olist_create();
  NodeMgr_ptr nodes = node_env_node_mgr(env);
  // Declaration order, as the list has it: the table's follows addresses.
  OLIST_FOREACH(TeskComponent_get_sub_list(c), it) {
    auto* sub = static_cast<node_ptr>(Oiter_element(it));
    node_ptr i = NodeAnonymizerBase_map_expr(a, tesk_normalize(env, car(sub)));
    node_ptr t = NodeAnonymizerBase_map_expr(a, tesk_normalize(env, cdr(sub)));
    Olist_append(list, NodeMgr_find_node(nodes, TESK_SUB, i, t));
    insert_assoc(table, i, t);
  }
  TeskComponent_set_sub_list(c, list);
  TeskComponent_set_sub_type(c, table);
}

void anonymize_connections(KorvuEnv_ptr env, TeskComponent_ptr c, NodeAnonymizerBase_ptr a) {
  hash_ptr old = TeskComponent_get_connection_assoc(c);
  hash_ptr table = new_assoc();
  Olist_ptr list = Olist_create();
  OLIST_FOREACH(TeskComponent_get_connection_list(c), it) {
    auto* connection = static_cast<node_ptr>(Oiter_element(it));
    node_ptr port = NodeAnonymizerBase_map_expr(a, car(connection));
    node_ptr source = NodeAnonymizerBase_map_expr(a, cdr(connection));
    Olist_append(list, NodeMgr_new_lined_node(node_env_node_mgr(env), TESK_CONNECTION, port, source,
                                              node_get_lineno(connection)));
    insert_assoc(table, port, source);
  }
  TeskComponent_set_connection_list(c, list);
  TeskComponent_set_connection_assoc(c, table);
  free_assoc(old);
}

void anonymize_refinements(TeskComponent_ptr c, const std::vector<node_ptr>& contracts,
                           NodeAnonymizerBase_ptr a) {
  hash_ptr old = TeskComponent_get_refine_assoc(c);
  hash_ptr table = new_assoc();
  for (node_ptr contract : keys_in_order(old, contracts)) {
    Set_t members = Set_MakeEmpty();
    for (node_ptr member : tesk_set_members(static_cast<Set_t>(find_assoc(old, contract))))
      members = Set_AddMember(members, NodeAnonymizerBase_map_expr(a, member));
    insert_assoc(table, NodeAnonymizerBase_map_expr(a, contract), members);
  }
  TeskComponent_set_refine_assoc(c, table);
}

void anonymize_behaviour(HrcNode_ptr behaviour, NodeAnonymizerBase_ptr a) {
  TeskUtils_map_behaviour_exprs(behaviour,
                                [a](node_ptr e) { return NodeAnonymizerBase_map_expr(a, e); });
}

// A property reference (c.GUARANTEE, sub.c.ASSUMPTION, ...) keeps its
// last part, the keyword that says which formula of the contract it names:
// mapped, the written copy would name parts no contract has. The
// references may stand anywhere in an assertion's formula. A node shared
// by several operands (nested max and min repeat theirs) is mapped once:
// followed along every path, forty of them made 2^40 visits.
node_ptr map_formula(KorvuEnv_ptr env, NodeAnonymizerBase_ptr a, node_ptr f,
                     std::unordered_map<node_ptr, node_ptr>& done) {
  if (f == nullptr || node_is_leaf(f)) return NodeAnonymizerBase_map_expr(a, f);
  const auto found = done.find(f);
  if (found != done.end()) return found->second;
  const int kind = node_get_type(f);
  if (kind == DOT) {
    for (const char* part : {"ASSUMPTION", "GUARANTEE", "NORM_GUARANTEE"}) {
      if (cdr(f) == sym_intern(env, part)) {
        return NodeMgr_find_node(node_env_node_mgr(env), DOT,
                                 NodeAnonymizerBase_map_expr(a, car(f)), cdr(f));
      }
    }
  }
  if (kind == ATOM || kind == DOT || kind == ARRAY || kind == BIT)
    return NodeAnonymizerBase_map_expr(a, f);
  // The anonymizer numbers the names it meets first in the order it is
  // asked: the left operand before the right one, as they are written, and
  // not in the order a compiler picks for the arguments of one call.
  node_ptr left = map_formula(env, a, car(f), done);
  node_ptr right = map_formula(env, a, cdr(f), done);
  node_ptr mapped = NodeMgr_find_node(node_env_node_mgr(env), kind, left, right);
  done.emplace(f, mapped);
  return mapped;
}

node_ptr map_formula(KorvuEnv_ptr env, NodeAnonymizerBase_ptr a, node_ptr f) {
  std::unordered_map<node_ptr, node_ptr> done;
  return map_formula(env, a, f, done);
}

// The validation properties are shared with the component copied: new
// ones replace them.
void anonymize_validation_props(KorvuEnv_ptr env, TeskComponent_ptr c, NodeAnonymizerBase_ptr a,
                                node_ptr system) {
  std::vector<TeskValidationProp_ptr> props;
  for (node_ptr key : TeskComponent_get_validation_prop_keys(c)) {
    auto* v = static_cast<TeskValidationProp_ptr>(
        find_assoc(TeskComponent_get_validation_props_assoc(c), key));
    Olist_ptr names = Olist_create();
    OLIST_FOREACH(TeskValidationProp_get_props(v), it)
    Olist_append(names, map_formula(env, a, static_cast<node_ptr>(Oiter_element(it))));
    // One name after the other (see map_formula): the property's, its
    // component's, then those its assertion meets first.
    node_ptr id = NodeAnonymizerBase_map_expr(a, TeskValidationProp_get_prop_id(v));
    node_ptr component = TeskValidationProp_get_comp_id(v);
    if (component != system) component = NodeAnonymizerBase_map_expr(a, component);
    node_ptr assertion = map_formula(env, a, TeskValidationProp_get_assertion(v));
    props.push_back(TeskValidationProp_create(env, id, component, names, assertion,
                                              TeskValidationProp_get_validation_type(v)));
  }
  TeskComponent_clear_validation_props(c);
  for (TeskValidationProp_ptr v : props) TeskComponent_add_validation_prop(c, v);
}

// The assertions of the interface and of the refinement name the user's
// ports and their own names like any formula: kept, the written copy would
// leak them and name ports it no longer declares. An assertion is a node
// over its definition (name, formula).
void anonymize_assertions(KorvuEnv_ptr env, TeskComponent_ptr c, NodeAnonymizerBase_ptr a) {
  NodeMgr_ptr nodes = node_env_node_mgr(env);
  std::vector<std::pair<node_ptr, bool>> assertions;
  for (const bool refinement : {false, true}) {
    Olist_ptr list =
        refinement ? TeskComponent_get_ltlspec_ref_list(c) : TeskComponent_get_ltlspec_list(c);
    OLIST_FOREACH(list, it) {
      auto* assertion = static_cast<node_ptr>(Oiter_element(it));
      node_ptr definition = car(assertion);
      // Its name before its formula (see map_formula).
      node_ptr name = NodeAnonymizerBase_map_expr(a, car(definition));
      node_ptr formula = map_formula(env, a, cdr(definition));
      node_ptr mapped = NodeMgr_find_node(nodes, node_get_type(definition), name, formula);
      assertions.emplace_back(
          NodeMgr_find_node(nodes, node_get_type(assertion), mapped, cdr(assertion)), refinement);
    }
  }
  TeskComponent_clear_ltlspecs(c);
  for (const auto& [assertion, refinement] : assertions)
    TeskComponent_add_ltlspec(c, assertion, refinement);
}

}  // namespace

TeskSpec_ptr Tesk_Anonymize_spec(TeskSpec_ptr spec, NodeAnonymizerBase_ptr anonymizer) {
  KorvuEnv_ptr env = node_env_of(spec);
  TeskSpec_ptr copy = TeskSpec_copy(spec);
  hash_ptr components = new_assoc();
  node_ptr system = sym_intern(env, "system");
  OLIST_FOREACH(TeskSpec_get_component_list(copy), it) {
    auto* c = TESK_COMPONENT(Oiter_element(it));
    if (TeskComponent_get_name(c) != system)
      TeskComponent_set_name(c, NodeAnonymizerBase_map_expr(anonymizer, TeskComponent_get_name(c)));
    const std::vector<node_ptr> contracts = anonymize_contracts(c, anonymizer);
    Set_t stutter = stutter_symbols(spec, c);
    anonymize_directions(c, stutter, anonymizer);
    anonymize_operations(c, anonymizer);
    TeskComponent_set_symb_table(
        c, SymbTable_anonymize(TeskComponent_get_symb_table(c), stutter, anonymizer));
    Set_ReleaseSet(stutter);
    anonymize_subs(env, c, anonymizer);
    anonymize_connections(env, c, anonymizer);
    anonymize_refinements(c, contracts, anonymizer);
    TeskComponent_set_constraint(
        c, NodeAnonymizerBase_map_expr(anonymizer, TeskComponent_get_constraint(c)));
    anonymize_validation_props(env, c, anonymizer, system);
    anonymize_assertions(env, c, anonymizer);
    if (TeskComponent_has_behaviour(c))
      anonymize_behaviour(TeskComponent_get_behaviour(c), anonymizer);
    insert_assoc(components, TeskComponent_get_name(c), c);
  }
  hash_ptr old = TeskSpec_get_component_assoc(copy);
  TeskSpec_set_component_assoc(copy, components);
  free_assoc(old);
  return copy;
}
