/*
 * Works out which parameters of each component type determine the architecture, and answers
 * questions about them. The results sit in a table held by the instantiator, from a type's name to
 * a set of parameter atoms. Pairs from a collector are entered first; recognition then walks the
 * component types from the system down and, on the way back up, marks each parent parameter that
 * feeds a marked parameter of a child. The order matters, because recognition only spreads what
 * the table already holds. The queries then read the same table.
 */
#include "tesk/core/param/TeskArchParamHandler.h"

#include <unordered_set>

#include "korvu/core/node/node_env.h"
#include "korvu/core/utils/Olist.h"
#include "tesk/core/TeskComponent.h"
#include "tesk/core/TeskSpec.h"
#include "tesk/core/param/ParamTeskConnection.h"
#include "tesk/core/param/TeskInstantiator.h"
#include "tesk/core/param/TeskParamUtil.h"
#include "tesk/core/teskInt.h"
#include "tesk/core/utils/TeskNode.h"

namespace {

// Every instance of a type shares the type's entry: the name before
// instantiation, else the current one.
node_ptr type_key(const TeskComponent_ptr component) {
  node_ptr original = TeskComponent_get_original_name(component);
  return original != nullptr ? original : TeskComponent_get_name(component);
}

// Brings a name to the one form used in the table, a bare atom. A name that still has a context or
// an index after the nil context is removed gives null, and callers treat that as not a parameter.
node_ptr param_atom(KorvuEnv_ptr env, node_ptr name) {
  node_ptr key = tesk_normalize(env, TeskNode_remove_nil_context_from_expr(env, name));
  if (key == nullptr || node_get_type(key) != ATOM) return nullptr;
  return key;
}

// Adding a member may yield a different set pointer, and the table must then hold the new one; if
// the pointer is unchanged, the entry is already right. Adding the same parameter twice is
// harmless.
void add_parameter(hash_ptr table, node_ptr type, node_ptr atom) {
  auto* set = static_cast<Set_t>(find_assoc(table, type));
  Set_t grown = Set_AddMember(set, atom);
  if (grown != set) insert_assoc(table, type, grown);
}

// State of one recognition run. The visited set holds type keys, not components, so several
// instances of one type are walked once.
struct Recognizer {
  TeskInstantiator_ptr inst;
  TeskSpec_ptr spec;
  KorvuEnv_ptr env;
  std::unordered_set<node_ptr> visited;

  // Subcomponent types are walked first, all of them: a parameter that
  // feeds a grandchild's architecture parameter through a child must be
  // known in the child before the parent's connections are looked at,
  // whether or not the parent connects the child's parameter.
  void walk(TeskComponent_ptr component) {
    // Marked before descending, so a type met again, through another parent or from feed, returns
    // at once.
    if (!visited.insert(type_key(component)).second) return;
    Set_t types = TeskComponent_get_sub_component_types(component);
    for (Set_Iterator_t it = Set_GetFirstIter(types); !Set_IsEndIter(it);
         it = Set_GetNextIter(it)) {
      TeskComponent_ptr sub = TeskSpec_get_component(spec, Set_GetMember(types, it));
      if (sub != nullptr) walk(sub);
    }
    // The set of types was handed over by the component and is released here, unlike the parameter
    // sets read from the table, which stay the table's.
    Set_ReleaseSet(types);
    // Feeding reads the child's entry and adds to this type's, so one pass over both kinds of
    // connection is enough. If G's n is marked and C connects g.n := M, M is marked in C; when P
    // connects c.M := N, N is then marked in P.
    OLIST_FOREACH(TeskComponent_get_param_connections(component), it) {
      auto* connection = PARAM_TESK_CONNECTION(Oiter_element(it));
      feed(component, ParamTeskConnection_get_left_side(connection),
           ParamTeskConnection_get_right_side(connection));
    }
    OLIST_FOREACH(TeskComponent_get_connection_list(component), it) {
      auto* connection = static_cast<node_ptr>(Oiter_element(it));
      feed(component, car(connection), cdr(connection));
    }
  }

  // Handles one connection whose left side is a parameter of a subcomponent; other connections are
  // ignored. The right side matters only if that parameter is already marked for the child's type.
  void feed(TeskComponent_ptr component, node_ptr left, node_ptr right) {
    if (!TeskParamUtil_is_subcomp_parameter(spec, component, left)) return;
    TeskComponent_ptr sub = TeskParamUtil_get_param_subcomp(spec, component, car(left));
    if (sub == nullptr) return;
    // Does nothing for a type already visited, and otherwise makes sure the child's entry is
    // filled before it is consulted.
    walk(sub);
    node_ptr name = TeskNode_get_uncontextualized_expr(node_env_node_mgr(env), left);
    if (!TeskArchParamHandler_is_an_arch_parameter(inst, sub, name)) return;
    Set_t vars = Set_MakeEmpty();
    tesk_utils_get_vars_on_expr(env, right, &vars);
    // Each parameter in the expression is marked, not just one: N + M marks both, while a constant
    // marks none. Ports and other variables are skipped, as only the component's own parameters
    // can be passed on.
    for (Set_Iterator_t it = Set_GetFirstIter(vars); !Set_IsEndIter(it); it = Set_GetNextIter(it)) {
      node_ptr var = Set_GetMember(vars, it);
      if (!TeskComponent_is_symbol_declared(component, var) ||
          !TeskComponent_is_symbol_parameter(component, var)) {
        continue;
      }
      node_ptr atom = param_atom(env, var);
      if (atom != nullptr) {
        add_parameter(TeskInstantiator_get_arch_param_assoc(inst), type_key(component), atom);
      }
    }
    Set_ReleaseSet(vars);
  }
};

}  // namespace

// Each pair is a type in the car and a parameter in the cdr, stored as given. They must already
// match what type_key and param_atom produce, or later lookups will miss them.
void TeskArchParamHandler_add_arch_parameters_from_collector(TeskInstantiator_ptr inst,
                                                             Set_t pairs) {
  hash_ptr table = TeskInstantiator_get_arch_param_assoc(inst);
  for (Set_Iterator_t it = Set_GetFirstIter(pairs); !Set_IsEndIter(it); it = Set_GetNextIter(it)) {
    node_ptr pair = Set_GetMember(pairs, it);
    add_parameter(table, car(pair), cdr(pair));
  }
}

// Without a specification or a system component the table stays as it is. Only types reached from
// the system are walked, and entries are added but not removed.
void TeskArchParamHandler_recognize_arch_parameters(TeskInstantiator_ptr inst) {
  TeskSpec_ptr spec = TeskInstantiator_get_tesk_spec(inst);
  if (spec == nullptr || TeskSpec_get_system(spec) == nullptr) return;
  Recognizer recognizer{inst, spec, node_env_of(spec), {}};
  recognizer.walk(TeskSpec_get_system(spec));
}

bool TeskArchParamHandler_is_an_arch_parameter(TeskInstantiator_ptr inst,
                                               const TeskComponent_ptr component, node_ptr symbol) {
  node_ptr atom = param_atom(node_env_of(component), symbol);
  return atom != nullptr &&
         Set_IsMember(TeskArchParamHandler_get_component_arch_parameters(inst, component), atom);
}

hash_ptr TeskArchParamHandler_get_arch_param_assoc(TeskInstantiator_ptr inst) {
  return TeskInstantiator_get_arch_param_assoc(inst);
}

// The set belongs to the table, so callers must not release it.
Set_t TeskArchParamHandler_get_component_arch_parameters(TeskInstantiator_ptr inst,
                                                         const TeskComponent_ptr component) {
  return static_cast<Set_t>(
      find_assoc(TeskInstantiator_get_arch_param_assoc(inst), type_key(component)));
}

bool TeskArchParamHandler_is_component_parametric(TeskInstantiator_ptr inst,
                                                  const TeskComponent_ptr component) {
  return !Set_IsEmpty(TeskArchParamHandler_get_component_arch_parameters(inst, component));
}

// Parameters are looked up by type but reported per component, as DOT(component name, parameter).
// If two instances share N and only one has a value for it, just the other is listed. The
// instantiator must have a specification, and the caller owns the returned set.
Set_t TeskArchParamHandler_get_non_instantiated_parameters(TeskInstantiator_ptr inst) {
  TeskSpec_ptr spec = TeskInstantiator_get_tesk_spec(inst);
  NodeMgr_ptr nodes = node_env_node_mgr(node_env_of(spec));
  Set_t missing = Set_MakeEmpty();
  TeskSpecIter_ptr it = TeskSpecIter_create(spec, 1);
  for (; !TeskSpecIter_is_end(it); TeskSpecIter_next(it)) {
    TeskComponent_ptr component = TeskSpecIter_get_element(it);
    Set_t params = TeskArchParamHandler_get_component_arch_parameters(inst, component);
    for (Set_Iterator_t p = Set_GetFirstIter(params); !Set_IsEndIter(p); p = Set_GetNextIter(p)) {
      node_ptr param = Set_GetMember(params, p);
      if (TeskComponent_get_arch_parameter_value(component, param) != nullptr) continue;
      missing = Set_AddMember(
          missing, NodeMgr_find_node(nodes, DOT, TeskComponent_get_name(component), param));
    }
  }
  TeskSpecIter_destroy(it);
  return missing;
}
