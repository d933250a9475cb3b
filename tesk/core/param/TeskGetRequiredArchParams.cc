#include "tesk/core/param/TeskGetRequiredArchParams.h"

#include "korvu/core/compile/compile.h"
#include "tesk/core/TeskComponent.h"
#include "tesk/core/TeskSpec.h"
#include "tesk/core/param/TeskArchParamHandler.h"
#include "tesk/core/param/TeskInstantiator.h"
#include "tesk/core/param/TeskParamFileHandler.h"
#include "tesk/core/param/TeskParamUtil.h"
#include "tesk/core/utils/TeskNode.h"
#include "tesk/core/teskInt.h"

namespace {

// The parameter under the handler's current path.
node_ptr qualified(TeskInstantiator_ptr inst, node_ptr parameter) {
  KorvuEnv_ptr env = node_env_of(inst);
  node_ptr path = TeskParamFileHandler_get_context(TeskInstantiator_get_param_file_handler(inst));
  if (path == nullptr) return tesk_normalize(env, parameter);
  return tesk_normalize(env, CompileFlatten_concat_contexts(env, path, parameter));
}

// One path element visited with the component type below it.
template <typename Visit>
void under(TeskInstantiator_ptr inst, node_ptr element, Visit&& visit) {
  TeskParamFileHandler_ptr handler = TeskInstantiator_get_param_file_handler(inst);
  TeskParamFileHandler_add_instance_to_context(handler, element);
  try {
    visit();
  } catch (...) {
    TeskParamFileHandler_pop_context(handler);
    throw;
  }
  TeskParamFileHandler_pop_context(handler);
}

// A run of array elements inst[first] .. inst[last] of one type.
struct Run {
  node_ptr array = nullptr;  // null: no run pending
  node_ptr type = nullptr;
  int first = 0;
  int last = 0;
};

bool is_array_element(node_ptr instance) {
  return node_get_type(instance) == ARRAY && cdr(instance) != nullptr &&
         node_get_type(cdr(instance)) == NUMBER;
}

}  // namespace

void TeskGetRequiredArchParams_get_required_parameters(TeskInstantiator_ptr inst,
                                                       TeskComponent_ptr component, Set_t* out) {
  KorvuEnv_ptr env = node_env_of(inst);
  NodeMgr_ptr nodes = node_env_node_mgr(env);
  TeskSpec_ptr spec = TeskInstantiator_get_tesk_spec(inst);
  Set_t own = TeskArchParamHandler_get_component_arch_parameters(inst, component);
  for (node_ptr parameter : tesk_set_members(own)) {
    *out = Set_AddMember(*out, qualified(inst, parameter));
  }

  auto visit = [&](node_ptr element, node_ptr type_name) {
    TeskComponent_ptr type = TeskSpec_get_component(spec, tesk_normalize(env, type_name));
    if (type == nullptr) return;
    under(inst, element,
          [&] { TeskGetRequiredArchParams_get_required_parameters(inst, type, out); });
  };
  Run run;
  auto flush = [&] {
    if (run.array == nullptr) return;
    node_ptr index =
        run.first == run.last
            ? NodeMgr_find_node(nodes, NUMBER, NODE_FROM_INT(run.first), nullptr)
            : NodeMgr_find_node(nodes, TWODOTS,
                                NodeMgr_find_node(nodes, NUMBER, NODE_FROM_INT(run.first), nullptr),
                                NodeMgr_find_node(nodes, NUMBER, NODE_FROM_INT(run.last), nullptr));
    visit(NodeMgr_find_node(nodes, ARRAY, run.array, index), run.type);
    run.array = nullptr;
  };
  for (node_ptr decl : tesk_olist_items<node_ptr>(TeskComponent_get_sub_list(component))) {
    node_ptr instance = car(decl);
    node_ptr type_name = cdr(decl);
    if (!is_array_element(instance)) {
      flush();
      visit(instance, type_name);
      continue;
    }
    const int index = node_get_int(cdr(instance));
    if (run.array == car(instance) && run.type == type_name && index == run.last + 1) {
      run.last = index;
      continue;
    }
    flush();
    run = Run{car(instance), type_name, index, index};
  }
  flush();
}

namespace {

// Drops from the not-found set every parameter that received a value in
// the instance tree below the component, and every parameter of a
// subcomponent that one of its connections still gives (a constant one was
// consumed as a value). The instantiator marks the latter as not required
// only where it defines a type, not for later instances that share the
// type, so each instance path is looked at here.
void resolve_not_found_parameters(TeskInstantiator_ptr inst, TeskComponent_ptr component) {
  TeskParamFileHandler_ptr handler = TeskInstantiator_get_param_file_handler(inst);
  TeskSpec_ptr spec = TeskInstantiator_get_tesk_spec(inst);
  NodeMgr_ptr nodes = node_env_node_mgr(node_env_of(inst));
  for (node_ptr parameter : tesk_assoc_keys(TeskComponent_get_arch_parameter_assoc(component))) {
    TeskParamFileHandler_remove_from_not_founds(handler, qualified(inst, parameter));
  }
  for (node_ptr connection :
       tesk_olist_items<node_ptr>(TeskComponent_get_connection_list(component))) {
    node_ptr left = car(connection);
    if (!TeskParamUtil_is_subcomp_parameter(spec, component, left)) continue;
    TeskComponent_ptr sub = TeskParamUtil_get_param_subcomp(spec, component, car(left));
    if (sub != nullptr && TeskArchParamHandler_is_an_arch_parameter(
                              inst, sub, TeskNode_get_uncontextualized_expr(nodes, left))) {
      TeskParamFileHandler_remove_from_not_founds(handler, qualified(inst, left));
    }
  }
  for (node_ptr instance : tesk_assoc_keys(TeskComponent_get_sub_type(component))) {
    TeskComponent_ptr sub = TeskSpec_get_subcomponent(spec, component, instance);
    if (sub == nullptr) continue;
    under(inst, instance, [&] { resolve_not_found_parameters(inst, sub); });
  }
}

}  // namespace

void TeskGetRequiredArchParams_print_not_found_parameters(TeskInstantiator_ptr inst, FILE* out,
                                                          bool compact) {
  TeskParamFileHandler_ptr handler = TeskInstantiator_get_param_file_handler(inst);
  TeskComponent_ptr system = TeskSpec_get_system(TeskInstantiator_get_tesk_spec(inst));
  Set_t required = Set_MakeEmpty();
  if (system != nullptr) {
    TeskGetRequiredArchParams_get_required_parameters(inst, system, &required);
  }
  TeskParamFileHandler_set_not_found_parameters(handler, required);
  // The required set groups array elements into ranges (s[0..3].m) while a
  // connection marks one concrete instance path (s[2].m) as not required:
  // removing it splits the range instead of missing it.
  for (node_ptr parameter :
       tesk_set_members(TeskParamFileHandler_get_not_required_parameters(handler))) {
    TeskParamFileHandler_remove_from_not_founds(handler, parameter);
  }
  if (system != nullptr) resolve_not_found_parameters(inst, system);
  TeskParamFileHandler_print_not_found_parameters(handler, out, compact);
}
