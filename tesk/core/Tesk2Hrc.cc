#include "tesk/core/Tesk2Hrc.h"

#include <cstdarg>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "korvu/core/compile/compileUtil.h"
#include "korvu/core/compile/symb_table/NFunction.h"
#include "korvu/core/compile/symb_table/ResolveSymbol.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/compile/symb_table/SymbType.h"
#include "korvu/core/hrc/dumpers/HrcDumper.h"
#include "korvu/core/hrc/hrc.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/OStream.h"
#include "korvu/core/utils/StreamMgr.h"
#include "korvu/core/utils/UStringMgr.h"
#include "korvu/core/utils/invalid_code.h"
#include "korvu/core/utils/util.h"
#include "tesk/core/Tesk2Hrc_private.h"
#include "tesk/core/TeskEvent.h"
#include "tesk/core/TeskImplementation.h"
#include "tesk/core/TeskOpt.h"
#include "tesk/core/TeskSyntacticCheck.h"
#include "tesk/core/TeskTimeDomain.h"
#include "tesk/core/teskInt.h"
#include "tesk/core/utils/TeskCompSymbIter.h"
#include "tesk/core/utils/TeskNode.h"
#include "senvil/core/hrc/SenvilHrcNode.h"
#include "senvil/core/hrc/dumpers/HrcDumperZemo.h"
#include "senvil/core/parser/SenvilNodeKinds.h"
#include "tabri/core/hrc/dumpers/TabriHrcDumperSmv.h"
#include "tabri/core/time/dumpers/TimedHrcDumper.h"

// ---------------------------------------------------------------------------
// Shared helpers

KorvuEnv_ptr t2h_env(const Tesk2Hrc_ptr self) {
  return node_env_of(self->spec);
}

NodeMgr_ptr t2h_nmgr(const Tesk2Hrc_ptr self) {
  return node_env_node_mgr(t2h_env(self));
}

node_ptr t2h_atom(Tesk2Hrc_ptr self, const std::string& text) {
  return sym_intern(t2h_env(self), text.c_str());
}

std::string t2h_sprint(Tesk2Hrc_ptr self, node_ptr n) {
  char* text = sprint_node(node_env_wff_printer(t2h_env(self)), n);
  std::string result = text != nullptr ? text : "";
  FREE(text);
  return result;
}

node_ptr t2h_no_nil(Tesk2Hrc_ptr self, node_ptr expr) {
  return TeskNode_remove_nil_context_from_expr(t2h_env(self), expr);
}

// Hierarchy nodes own the pairs of their declaration lists.
node_ptr t2h_pair(Tesk2Hrc_ptr self, node_ptr left, node_ptr right) {
  return NodeMgr_new_node(t2h_nmgr(self), CONS, left, right);
}

// The type node of a symbol type, as a declaration reads it: the type node
// of a function holds its arguments last first, a declaration takes them
// in order.
node_ptr t2h_type_node(Tesk2Hrc_ptr self, SymbType_ptr type) {
  NodeMgr_ptr nmgr = t2h_nmgr(self);
  node_ptr node = SymbType_to_node(type, nmgr);
  if (node == nullptr || node_get_type(node) != NFUNCTION_TYPE) return node;
  return NodeMgr_find_node(nmgr, NFUNCTION_TYPE, reverse_ns(nmgr, car(node)), cdr(node));
}

void t2h_debug(Tesk2Hrc_ptr self, const char* fmt, ...) {
  KorvuEnv_ptr env = t2h_env(self);
  if (!opt_verbose_level_gt(node_env_options(env), 4)) return;
  OStream_ptr err = StreamMgr_get_error_ostream(node_env_streams(env));
  va_list args;
  va_start(args, fmt);
  OStream_nvprintf(err, node_env_wff_printer(env), fmt, args);
  va_end(args);
  OStream_printf(err, "\n");
}

void t2h_event_elements(Tesk2Hrc_ptr self, node_ptr name, node_ptr type,
                        std::vector<node_ptr>* out) {
  if (type == nullptr || node_get_type(type) != ARRAY_TYPE) {
    out->push_back(name);
    return;
  }
  NodeMgr_ptr nmgr = t2h_nmgr(self);
  const int lower = node_get_int(car(car(type)));
  const int upper = node_get_int(cdr(car(type)));
  for (int i = lower; i <= upper; ++i) {
    node_ptr index = NodeMgr_find_node(nmgr, NUMBER, NODE_FROM_INT(i), nullptr);
    t2h_event_elements(self, NodeMgr_find_node(nmgr, ARRAY, name, index), cdr(type), out);
  }
}

void t2h_add_event_variable(Tesk2Hrc_ptr self, HrcNode_ptr module, node_ptr name, node_ptr type) {
  HrcNode_add_input_variable(module, t2h_pair(self, name, type));
  if (TeskTimeDomain_get_time_domain(t2h_env(self)) != TESK_TIME_DOMAIN_TIMED) return;
  // An event occurs at an instant: it labels discrete transitions only,
  // never a time elapse, as in hybrid time. The untimed model leaves its
  // inputs free on elapses, so the event makes the transition urgent.
  std::vector<node_ptr> elements;
  t2h_event_elements(self, name, type, &elements);
  for (node_ptr e : elements) HrcNode_add_urgent_expr(module, e);
}

bool t2h_hybrid(Tesk2Hrc_ptr self) {
  return TeskTimeDomain_get_time_domain(t2h_env(self)) == TESK_TIME_DOMAIN_HYBRID;
}

// In hybrid time modules are the hybrid layer's nodes, which also hold
// the HRELTL properties.
HrcNode_ptr t2h_new_module(Tesk2Hrc_ptr self, node_ptr name) {
  KorvuEnv_ptr env = t2h_env(self);
  HrcNode_ptr module = t2h_hybrid(self) ? HRC_NODE(SenvilHrcNode_create(env)) : HrcNode_create(env);
  HrcNode_set_name(module, name);
  return module;
}

// A property node as the readers build it: (formula, name), LTLSPEC in
// discrete and timed time, HRELTLSPEC in hybrid time.
void t2h_add_property(Tesk2Hrc_ptr self, HrcNode_ptr module, node_ptr formula, node_ptr name) {
  NodeMgr_ptr nmgr = t2h_nmgr(self);
  if (t2h_hybrid(self) && SenvilHrcNode_is_hybrid(module)) {
    SenvilHrcNode_add_hreltl_property_expr(SENVIL_HRC_NODE(module),
                                           NodeMgr_find_node(nmgr, HRELTLSPEC, formula, name));
  } else {
    HrcNode_add_ltl_property_expr(module, NodeMgr_find_node(nmgr, LTLSPEC, formula, name));
  }
}

void t2h_keep_enum_values(Tesk2Hrc_ptr self, HrcNode_ptr module, node_ptr type) {
  if (type == nullptr) return;
  if (node_get_type(type) == ARRAY_TYPE) {
    t2h_keep_enum_values(self, module, cdr(type));
    return;
  }
  if (node_get_type(type) != SCALAR) return;
  for (node_ptr v = car(type); v != nullptr; v = cdr(v)) {
    if (node_get_type(car(v)) == ATOM) {
      HrcNode_add_constants(module, NodeMgr_find_node(t2h_nmgr(self), CONS, car(v), nullptr));
    }
  }
}

bool t2h_remove_var(Tesk2Hrc_ptr self, HrcNode_ptr module, node_ptr name) {
  for (int kind : {VAR, IVAR, FROZENVAR}) {
    node_ptr pair = HrcNode_find_var(module, name, kind);
    if (pair == nullptr) continue;
    if (kind == VAR) HrcNode_remove_state_variable(module, pair);
    if (kind == IVAR) HrcNode_remove_input_variable(module, pair);
    if (kind == FROZENVAR) HrcNode_remove_frozen_variable(module, pair);
    // The values of its enumeration stay declared: the definition that
    // takes the variable's place may name them.
    t2h_keep_enum_values(self, module, cdr(pair));
    NodeMgr_free_node(t2h_nmgr(self), pair);
    return true;
  }
  return false;
}

TeskComponent_ptr tesk2hrc_hrc_to_tesk_component(Tesk2Hrc_ptr self, HrcNode_ptr module) {
  node_ptr name = HrcNode_get_name(module);
  if (name == t2h_atom(self, "main")) return TeskSpec_get_system_component(self->spec);
  return TeskSpec_get_component(self->spec, name);
}

HrcNode_ptr t2h_built_node(Tesk2Hrc_ptr self, TeskComponent_ptr component,
                           HrcNode_ptr (*build)(Tesk2Hrc_ptr, TeskComponent_ptr)) {
  auto it = self->built_nodes.find(component);
  if (it != self->built_nodes.end()) return it->second;
  HrcNode_ptr module = build(self, component);
  self->built_nodes.emplace(component, module);
  return module;
}

namespace {

// Iterates over the symbols of a component, releasing the iterator also
// when a step ends through the error manager.
template <typename Visit>
void for_each_symbol(TeskComponent_ptr component, uint32_t layers, uint32_t kinds, Visit&& visit) {
  for (node_ptr symbol : TeskCompSymbIter_symbols(component, layers, kinds)) visit(symbol);
}

bool old_format(Tesk2Hrc_ptr self) {
  return tesk_bool_option(t2h_env(self), TESK_OLD_SMV_FORMAT);
}

node_ptr boolean_type(Tesk2Hrc_ptr self) {
  return NodeMgr_find_node(t2h_nmgr(self), BOOLEAN, nullptr, nullptr);
}

node_ptr symbol_type_node(Tesk2Hrc_ptr self, TeskComponent_ptr component, node_ptr name) {
  return t2h_type_node(self, TeskComponent_get_symbol_type(component, name));
}

// The type an event is declared with: Boolean, or an array of Booleans of
// the port's bounds for an array of events.
node_ptr event_type_of(Tesk2Hrc_ptr self, node_ptr type) {
  if (type == nullptr || node_get_type(type) != ARRAY_TYPE) return boolean_type(self);
  return NodeMgr_find_node(t2h_nmgr(self), ARRAY_TYPE, car(type), event_type_of(self, cdr(type)));
}

node_ptr event_type_node(Tesk2Hrc_ptr self, TeskComponent_ptr component, node_ptr name) {
  return event_type_of(self, symbol_type_node(self, component, name));
}

void add_named_properties(Tesk2Hrc_ptr self, HrcNode_ptr module, Olist_ptr list) {
  for (Oiter it = Olist_first(list); !Oiter_is_end(it); it = Oiter_next(it)) {
    node_ptr named = car(static_cast<node_ptr>(Oiter_element(it)));
    t2h_add_property(self, module, cdr(named), car(named));
  }
}

// A contract's named formula, LTLSPEC(formula, name).
void add_contract_property(Tesk2Hrc_ptr self, HrcNode_ptr module, node_ptr named) {
  if (!t2h_hybrid(self) || !SenvilHrcNode_is_hybrid(module)) {
    HrcNode_add_ltl_property_expr(module, named);
    return;
  }
  t2h_add_property(self, module, car(named), cdr(named));
}

TeskComponent_ptr target(Tesk2Hrc_ptr self) {
  return TeskSpec_get_component(self->spec, self->component_name);
}

// Runs a syntactic check with every warning made an error; a failure ends
// the build after the message. The option gets its value back either way.
void checked_or_fail(Tesk2Hrc_ptr self, const char* message, bool with_connections) {
  KorvuEnv_ptr env = t2h_env(self);
  OptsHandler_ptr opts = node_env_options(env);
  const bool saved = tesk_bool_option(env, TESK_MAKE_WARNINGS_ERRORS);
  OptsHandler_set_bool_option_value(opts, TESK_MAKE_WARNINGS_ERRORS, true);
  const bool ok = ErrorMgr_protect(node_env_error_mgr(env), [&] {
    TeskSyntacticCheck_connection_direction(self->spec);
    if (with_connections) TeskSyntacticCheck_connection(self->spec);
  });
  OptsHandler_set_bool_option_value(opts, TESK_MAKE_WARNINGS_ERRORS, saved);
  if (ok) return;
  StreamMgr_print_error(node_env_streams(env), "%s", message);
  ErrorMgr_korvu_exit(node_env_error_mgr(env), 1);
}

void tesk2hrc_check_prerequisites(Tesk2Hrc_ptr self) {
  if (TeskComponent_is_leaf(target(self)) &&
      TeskTimeDomain_get_time_domain(t2h_env(self)) == TESK_TIME_DOMAIN_HYBRID) {
    return;
  }
  checked_or_fail(self, "the verification cannot be performed until the warnings are resolved\n",
                  false);
}

// The component a module was built for: the system hierarchy of a target
// inside it has the system's module at its root, whose ports the target's
// table does not declare.
TeskComponent_ptr module_component(Tesk2Hrc_ptr self, HrcNode_ptr module) {
  TeskComponent_ptr component = TeskSpec_get_component(self->spec, HrcNode_get_name(module));
  return component != nullptr ? component : target(self);
}

// The kind of a formal parameter, as the table of the module's component
// has it, becomes a variable of the module itself.
void declare_formal_as_var(Tesk2Hrc_ptr self, TeskComponent_ptr component, HrcNode_ptr module,
                           node_ptr formal) {
  SymbTable_ptr st = TeskComponent_get_symb_table(component);
  node_ptr name = ResolveSymbol_get_resolved_name(SymbTable_resolve_symbol(st, formal, nullptr));
  NodeMgr_ptr nmgr = t2h_nmgr(self);
  if (SymbTable_is_symbol_function(st, name)) {
    // The whole signature: its return type alone declared a function whose
    // type is no function type, and the encoders stopped on it.
    node_ptr type = t2h_type_node(self, SymbTable_get_function_type(st, name));
    HrcNode_add_frozen_function(module, t2h_pair(self, formal, type));
    return;
  }
  const bool array = SymbTable_is_symbol_variable_array(st, name);
  node_ptr type = SymbType_to_node(
      array ? SymbTable_get_variable_array_type(st, name) : SymbTable_get_var_type(st, name), nmgr);
  if (array ? SymbTable_is_symbol_state_var_array(st, name)
            : SymbTable_is_symbol_state_var(st, name)) {
    HrcNode_add_state_variable(module, t2h_pair(self, formal, type));
  } else if (array ? SymbTable_is_symbol_input_var_array(st, name)
                   : SymbTable_is_symbol_input_var(st, name)) {
    t2h_add_event_variable(self, module, formal, type);
  } else if (array ? SymbTable_is_symbol_frozen_var_array(st, name)
                   : SymbTable_is_symbol_frozen_var(st, name)) {
    HrcNode_add_frozen_variable(module, t2h_pair(self, formal, type));
  } else {
    UTIL_REACHED_INVALID_CODE();
  }
}

HrcNode_ptr new_main(Tesk2Hrc_ptr self, HrcNode_ptr module) {
  HrcNode_ptr main = t2h_new_module(self, t2h_atom(self, "main"));
  HrcNode_set_instance_name(
      module, TeskImplementation_instance_name_of(t2h_env(self), HrcNode_get_name(module)));
  HrcNode_link_nodes(main, module);
  return main;
}

// Every input of the component becomes a free variable of its own module.
// as_main: the module itself is "main", with no instance name.
HrcNode_ptr embed_empty(Tesk2Hrc_ptr self, HrcNode_ptr module, bool as_main) {
  HrcNode_ptr result = module;
  TeskComponent_ptr component = module_component(self, module);
  if (as_main) {
    HrcNode_set_name(module, t2h_atom(self, "main"));
  } else {
    result = new_main(self, module);
  }
  for (Oiter it = HrcNode_get_formal_parameters_iter(module); !Oiter_is_end(it);
       it = Oiter_next(it)) {
    declare_formal_as_var(self, component, module, car(static_cast<node_ptr>(Oiter_element(it))));
  }
  HrcNode_replace_formal_parameters(module, Olist_create());
  return result;
}

// In hybrid time a problem is a network whose main node declares no
// continuous variable and takes no timed event: only a named process does.
// The component's module is therefore an instance there in the old format
// too, which then shapes only the models written and read.
bool module_is_main(KorvuEnv_ptr env) {
  return tesk_bool_option(env, TESK_OLD_SMV_FORMAT) &&
         TeskTimeDomain_get_time_domain(env) != TESK_TIME_DOMAIN_HYBRID;
}

HrcNode_ptr tesk2hrc_embed_into_empty_env(Tesk2Hrc_ptr self, HrcNode_ptr module) {
  return embed_empty(self, module, module_is_main(t2h_env(self)));
}

// "main" declares the component's inputs, passes them to its instance and
// defines its other symbols as those of the instance.
HrcNode_ptr tesk2hrc_embed_into_enviroment(Tesk2Hrc_ptr self, HrcNode_ptr module) {
  if (t2h_hybrid(self) || old_format(self)) return tesk2hrc_embed_into_empty_env(self, module);
  TeskComponent_ptr component = module_component(self, module);
  HrcNode_ptr main = new_main(self, module);
  NodeMgr_ptr nmgr = t2h_nmgr(self);
  node_ptr instance = HrcNode_get_instance_name(module);
  for_each_symbol(component, TESK_ITER_LAYER_INTERFACE, TESK_ITER_ALL, [&](node_ptr symbol) {
    node_ptr name = t2h_no_nil(self, symbol);
    if (TeskComponent_is_symbol_define(component, symbol)) {
      HrcNode_add_define(
          main,
          t2h_pair(self, name, t2h_no_nil(self, TeskComponent_get_define_body(component, symbol))));
      return;
    }
    if (TeskComponent_is_symbol_array_var_element(component, symbol)) return;
    node_ptr type = symbol_type_node(self, component, symbol);
    if (type != nullptr && node_get_type(type) == SCALAR) {
      // The printer writes enumerations in reverse list order.
      type = NodeMgr_find_node(nmgr, SCALAR, reverse_ns(nmgr, car(type)), nullptr);
    }
    if (!TeskComponent_is_input_symbol(component, symbol)) {
      HrcNode_add_define(main, t2h_pair(self, name, NodeMgr_find_node(nmgr, DOT, instance, name)));
      return;
    }
    SymbTable_ptr st = TeskComponent_get_symb_table(component);
    node_ptr resolved =
        ResolveSymbol_get_resolved_name(SymbTable_resolve_symbol(st, symbol, nullptr));
    if (TeskEvent_is_symbol_event(component, symbol)) {
      t2h_add_event_variable(self, main, name, event_type_node(self, component, symbol));
    } else if (SymbTable_is_symbol_function(st, resolved)) {
      HrcNode_add_frozen_function(main, t2h_pair(self, name, type));
    } else if (SymbTable_is_symbol_frozen_var(st, resolved) ||
               SymbTable_is_symbol_frozen_var_array(st, resolved)) {
      HrcNode_add_frozen_variable(main, t2h_pair(self, name, type));
    } else {
      HrcNode_add_state_variable(main, t2h_pair(self, name, type));
    }
    HrcNode_add_actual_parameter(module, t2h_pair(self, name, nullptr));
  });
  return main;
}

HrcNode_ptr keep_product(Tesk2Hrc_ptr self, HrcNode_ptr root) {
  // A build releases the previous product: nobody else holds it.
  if (self->hrc_node != nullptr) HrcNode_destroy_recur(self->hrc_node);
  self->hrc_node = root;
  return HrcNode_recursive_copy(root);
}

HrcNode_ptr system_root(Tesk2Hrc_ptr self) {
  TeskComponent_ptr component = target(self);
  HrcNode_ptr root = nullptr;
  if (TeskComponent_is_leaf(component)) {
    root = tesk2hrc_component2hrc(self, component);
    t2h_declare_refinement_defines(self, component, root);
  } else {
    root = t2h_tesk2hrcnode_rec(self, TeskSpec_get_system_component(self->spec));
    t2h_stutter_parameter_everywhere(self, root);
  }
  HrcNode_set_symbol_table(root, nullptr);
  return root;
}

void tesk2hrc_finalize(Object_ptr object, void*) {
  Tesk2Hrc_ptr self = reinterpret_cast<Tesk2Hrc_ptr>(object);
  for (auto& [component, module] : self->built_nodes) HrcNode_destroy_recur(module);
  if (self->component2impl != nullptr) free_assoc(self->component2impl);
  if (self->hrc_node != nullptr) HrcNode_destroy_recur(self->hrc_node);
  object_deinit(object);
  delete self;
}

}  // namespace

node_ptr Tesk2Hrc_component_context(KorvuEnv_ptr env, TeskComponent_ptr component) {
  if (module_is_main(env)) return nullptr;
  return NodeMgr_find_node(node_env_node_mgr(env), DOT, nullptr,
                           TeskImplementation_get_module_instance_name(env, component));
}

// ---------------------------------------------------------------------------
// Modules of single components

HrcNode_ptr tesk2hrc_component2hrc(Tesk2Hrc_ptr self, TeskComponent_ptr component) {
  HrcNode_ptr module = t2h_new_module(self, TeskComponent_get_name(component));
  for_each_symbol(component, TESK_ITER_LAYER_INTERFACE, TESK_ITER_ALL, [&](node_ptr symbol) {
    node_ptr name = t2h_no_nil(self, symbol);
    if (TeskComponent_is_symbol_define(component, symbol)) {
      HrcNode_add_define(
          module,
          t2h_pair(self, name, t2h_no_nil(self, TeskComponent_get_define_body(component, symbol))));
    } else if (TeskComponent_is_symbol_array_var_element(component, symbol)) {
      return;
    } else if (TeskComponent_is_input_symbol(component, symbol)) {
      HrcNode_add_formal_parameter(module, t2h_pair(self, name, nullptr));
      // A formal parameter has no type: the values of its enumeration,
      // which the module's defines may name, are declared apart.
      t2h_keep_enum_values(self, module, symbol_type_node(self, component, symbol));
    } else if (TeskEvent_is_symbol_event(component, symbol)) {
      t2h_add_event_variable(self, module, name, event_type_node(self, component, symbol));
    } else {
      HrcNode_add_state_variable(module,
                                 t2h_pair(self, name, symbol_type_node(self, component, symbol)));
    }
  });
  add_named_properties(self, module, TeskComponent_get_ltlspec_list(component));
  add_named_properties(self, module, TeskComponent_get_ltlspec_ref_list(component));
  Olist_ptr contracts = TeskComponent_get_contract_list(component);
  for (Oiter it = Olist_first(contracts); self->process_contracts && !Oiter_is_end(it);
       it = Oiter_next(it)) {
    TeskContract_ptr contract = static_cast<TeskContract_ptr>(Oiter_element(it));
    add_contract_property(self, module, TeskContract_get_named_assumption(contract));
    add_contract_property(self, module, TeskContract_get_named_guarantee(contract));
    add_contract_property(self, module, TeskContract_get_named_norm_guarantee(contract));
  }
  for (Oiter it = Olist_first(contracts); self->process_norm_guarantee && !Oiter_is_end(it);
       it = Oiter_next(it)) {
    add_contract_property(
        self, module,
        TeskContract_get_named_norm_guarantee(static_cast<TeskContract_ptr>(Oiter_element(it))));
  }
  return module;
}

void t2h_declare_refinement_defines(Tesk2Hrc_ptr self, TeskComponent_ptr component,
                                    HrcNode_ptr module) {
  for_each_symbol(component, TESK_ITER_LAYER_REFINEMENT, TESK_ITER_DEFINES, [&](node_ptr symbol) {
    HrcNode_add_define(
        module, t2h_pair(self, t2h_no_nil(self, symbol),
                         t2h_no_nil(self, TeskComponent_get_define_body(component, symbol))));
  });
}

void t2h_process_behaviour(Tesk2Hrc_ptr self, TeskComponent_ptr component, HrcNode_ptr module) {
  // The refinement's defines may be read by connections, the constraint and
  // validation properties whether or not a behaviour is written, so the module
  // declares them in every case.
  t2h_declare_refinement_defines(self, component, module);
  if (!TeskComponent_has_behaviour(component)) return;
  HrcNode_ptr behaviour = TeskComponent_get_behaviour(component);
  for (Oiter it = HrcNode_get_state_variables_iter(behaviour); !Oiter_is_end(it);
       it = Oiter_next(it)) {
    node_ptr pair = static_cast<node_ptr>(Oiter_element(it));
    HrcNode_add_state_variable(module, t2h_pair(self, car(pair), cdr(pair)));
  }
  for (Oiter it = HrcNode_get_init_exprs_iter(behaviour); !Oiter_is_end(it); it = Oiter_next(it)) {
    HrcNode_add_init_expr(module, static_cast<node_ptr>(Oiter_element(it)));
  }
  for (Oiter it = HrcNode_get_trans_exprs_iter(behaviour); !Oiter_is_end(it); it = Oiter_next(it)) {
    HrcNode_add_trans_expr(module, static_cast<node_ptr>(Oiter_element(it)));
  }
  for (Oiter it = HrcNode_get_invar_exprs_iter(behaviour); !Oiter_is_end(it); it = Oiter_next(it)) {
    HrcNode_add_invar_expr(module, static_cast<node_ptr>(Oiter_element(it)));
  }
  for (Oiter it = HrcNode_get_justice_exprs_iter(behaviour); !Oiter_is_end(it);
       it = Oiter_next(it)) {
    HrcNode_add_justice_expr(module, static_cast<node_ptr>(Oiter_element(it)));
  }
}

// ---------------------------------------------------------------------------
// Interface

Tesk2Hrc_ptr Tesk2Hrc_create(TeskSpec_ptr spec, node_ptr component_name) {
  Tesk2Hrc_ptr self = new Tesk2Hrc_TAG();
  object_init(OBJECT(self));
  OBJECT(self)->finalize = tesk2hrc_finalize;
  self->spec = spec;
  self->component2impl = nullptr;
  self->component_name = component_name != TESK2HRC_SYSTEM_COMPONENT
                             ? component_name
                             : TeskComponent_get_name(TeskSpec_get_system(spec));
  self->hrc_node = nullptr;
  self->process_contracts = false;
  self->process_norm_guarantee = false;
  self->formulas = 0;
  return self;
}

void Tesk2Hrc_destroy(Tesk2Hrc_ptr self) {
  Object_destroy(OBJECT(self), nullptr);
}

void Tesk2Hrc_set_process_contracts(Tesk2Hrc_ptr self) {
  self->process_contracts = true;
}
void Tesk2Hrc_unset_process_contracts(Tesk2Hrc_ptr self) {
  self->process_contracts = false;
}
bool Tesk2Hrc_is_process_contracts(const Tesk2Hrc_ptr self) {
  return self->process_contracts;
}
void Tesk2Hrc_set_process_norm_guarantee(Tesk2Hrc_ptr self) {
  self->process_norm_guarantee = true;
}

void Tesk2Hrc_set_component2impl_file(Tesk2Hrc_ptr self, hash_ptr map) {
  if (self->component2impl != nullptr && self->component2impl != map) {
    free_assoc(self->component2impl);
  }
  self->component2impl = map;
}

hash_ptr Tesk2Hrc_get_component2impl_file(const Tesk2Hrc_ptr self) {
  return self->component2impl;
}

HrcNode_ptr Tesk2Hrc_build_refinement_problem_hrc(Tesk2Hrc_ptr self) {
  self->formulas = 0;
  tesk2hrc_check_prerequisites(self);
  TeskComponent_ptr component = target(self);
  HrcNode_ptr module = tesk2hrc_component2hrc(self, component);
  try {
    if (!TeskComponent_is_leaf(component)) {
      for (Oiter it = Olist_first(TeskComponent_get_sub_list(component)); !Oiter_is_end(it);
           it = Oiter_next(it)) {
        node_ptr sub = static_cast<node_ptr>(Oiter_element(it));
        TeskComponent_ptr type = TeskSpec_get_subcomponent(self->spec, component, car(sub));
        HrcNode_ptr child = HrcNode_copy(t2h_built_node(self, type, tesk2hrc_component2hrc));
        HrcNode_link_nodes(module, child);
        HrcNode_set_instance_name(child, t2h_no_nil(self, car(sub)));
      }
      t2h_process_behaviour(self, component, module);
      t2h_process_define(self, component, module);
    } else {
      // A leaf's refinement may hold defines read by its constraint and its
      // validation properties, which the checks add to this problem.
      t2h_declare_refinement_defines(self, component, module);
    }
    return keep_product(self, tesk2hrc_embed_into_empty_env(self, module));
  } catch (...) {
    HrcNode_destroy_recur(HrcNode_get_root(module));
    throw;
  }
}

HrcNode_ptr Tesk2Hrc_build_interface_problem_hrc(Tesk2Hrc_ptr self) {
  self->formulas = 0;
  tesk2hrc_check_prerequisites(self);
  HrcNode_ptr module = tesk2hrc_component2hrc(self, target(self));
  return keep_product(self, tesk2hrc_embed_into_empty_env(self, module));
}

HrcNode_ptr Tesk2Hrc_do(Tesk2Hrc_ptr self) {
  self->formulas = 0;
  tesk2hrc_check_prerequisites(self);
  return keep_product(self, system_root(self));
}

HrcNode_ptr Tesk2Hrc_get_hrc_node(Tesk2Hrc_ptr self) {
  self->formulas = 0;
  checked_or_fail(self,
                  "the computation of the implementation(s) cannot be performed until the warnings "
                  "are resolved\n",
                  old_format(self));
  HrcNode_ptr root = system_root(self);
  if (self->hrc_node != nullptr) HrcNode_destroy_recur(self->hrc_node);
  self->hrc_node = root;
  HrcNode_ptr placed = tesk2hrc_embed_into_enviroment(self, HrcNode_recursive_copy(root));
  return placed;
}

namespace {

// The timed model reader takes event clocks in properties only. A define
// of a written module that holds one, itself or through the defines its
// body names, is left out of the module and replaced by its body in the
// module's properties; the checks expand such defines in the same way
// before they rewrite the clocks.
class ClockedDefines {
 public:
  ClockedDefines(NodeMgr_ptr nmgr, HrcNode_ptr module) : nmgr_(nmgr) {
    for (Oiter it = HrcNode_get_defines_iter(module); !Oiter_is_end(it); it = Oiter_next(it)) {
      node_ptr pair = static_cast<node_ptr>(Oiter_element(it));
      bodies_.emplace(car(pair), cdr(pair));
    }
    for (const auto& [name, body] : bodies_) {
      if (TeskNode_find_time_flow_operator(nullptr, expand(body), nullptr) != nullptr) {
        clocked_.insert(name);
      }
    }
  }

  bool empty() const { return clocked_.empty(); }
  bool holds(node_ptr name) const { return clocked_.count(name) != 0; }

  // expr with every define of the module that holds a clock replaced by its
  // body, expanded in turn. Each node is expanded once: max, min, abs and ?:
  // name their operands twice, and nested calls would be expanded once per
  // path.
  node_ptr expand(node_ptr expr) {
    if (expr == nullptr || node_is_leaf(expr)) return expr;
    if (auto done = expanded_.find(expr); done != expanded_.end()) return done->second;
    node_ptr result = expand_once(expr);
    expanded_.emplace(expr, result);
    return result;
  }

 private:
  node_ptr expand_once(node_ptr expr) {
    if (auto it = bodies_.find(expr); it != bodies_.end()) {
      node_ptr body = expand(it->second);
      return TeskNode_find_time_flow_operator(nullptr, body, nullptr) != nullptr ? body : expr;
    }
    const int kind = node_get_type(expr);
    if (kind == ATOM) return expr;
    // The last name of a dotted name is no name of this module.
    const bool right_is_name = kind == DOT && cdr(expr) != nullptr &&
                               (node_get_type(cdr(expr)) == ATOM || node_is_leaf(cdr(expr)));
    node_ptr left = expand(car(expr));
    node_ptr right = right_is_name ? cdr(expr) : expand(cdr(expr));
    if (left == car(expr) && right == cdr(expr)) return expr;
    return NodeMgr_find_node(nmgr_, kind, left, right);
  }

  NodeMgr_ptr nmgr_;
  std::unordered_map<node_ptr, node_ptr> bodies_;
  std::unordered_map<node_ptr, node_ptr> expanded_;
  std::unordered_set<node_ptr> clocked_;
};

void leave_out_clocked_defines(NodeMgr_ptr nmgr, HrcNode_ptr module) {
  ClockedDefines clocked(nmgr, module);
  if (!clocked.empty()) {
    // The module owns its define pairs: the kept ones are copied.
    Olist_ptr kept = Olist_create();
    for (Oiter it = HrcNode_get_defines_iter(module); !Oiter_is_end(it); it = Oiter_next(it)) {
      node_ptr pair = static_cast<node_ptr>(Oiter_element(it));
      if (clocked.holds(car(pair))) continue;
      Olist_append(kept, NodeMgr_new_node(nmgr, node_get_type(pair), car(pair), cdr(pair)));
    }
    HrcNode_replace_defines(module, kept);
    Olist_ptr properties = Olist_create();
    for (Oiter it = HrcNode_get_ltl_properties_iter(module); !Oiter_is_end(it);
         it = Oiter_next(it)) {
      node_ptr p = static_cast<node_ptr>(Oiter_element(it));
      node_ptr formula = clocked.expand(car(p));
      Olist_append(properties, formula == car(p)
                                   ? p
                                   : NodeMgr_find_node(nmgr, node_get_type(p), formula, cdr(p)));
    }
    HrcNode_replace_ltl_properties(module, properties);
  }
  for (Siter c = Slist_first(HrcNode_get_child_hrc_nodes(module)); !Siter_is_end(c);
       c = Siter_next(c)) {
    leave_out_clocked_defines(nmgr, static_cast<HrcNode_ptr>(Siter_element(c)));
  }
}

}  // namespace

int Tesk2Hrc_dump(Tesk2Hrc_ptr self, FILE* out) {
  if (self->hrc_node == nullptr) return 1;
  KorvuEnv_ptr env = t2h_env(self);
  const int domain = TeskTimeDomain_get_time_domain(env);
  if (domain != TESK_TIME_DOMAIN_DISCRETE && domain != TESK_TIME_DOMAIN_HYBRID &&
      domain != TESK_TIME_DOMAIN_TIMED) {
    UTIL_REACHED_INVALID_CODE();
  }
  const bool hybrid = domain == TESK_TIME_DOMAIN_HYBRID;
  // A timed model is written with its time domain, its clocks and its
  // URGENT constraints. The dumper owns the file from here on, so that the
  // file is closed once whatever fails below.
  HrcDumper_ptr dumper = hybrid                             ? HrcDumperZemo_create(env, out)
                         : domain == TESK_TIME_DOMAIN_TIMED ? TimedHrcDumperSmv_create(env, out)
                                                            : TabriHrcDumperSmv_create(env, out);
  HrcNode_ptr placed = nullptr;
  try {
    HrcNode_ptr copy = HrcNode_recursive_copy(self->hrc_node);
    placed = hybrid && old_format(self) ? embed_empty(self, copy, true)
                                        : tesk2hrc_embed_into_enviroment(self, copy);
    if (domain == TESK_TIME_DOMAIN_TIMED) leave_out_clocked_defines(node_env_node_mgr(env), placed);
    if (hybrid) {
      SenvilHrc_DumpModel(SENVIL_HRC_NODE(placed), dumper);
    } else {
      Hrc_DumpModel(placed, dumper);
    }
  } catch (...) {
    HrcDumper_destroy(dumper);
    if (placed != nullptr) HrcNode_destroy_recur(placed);
    throw;
  }
  const bool written = fflush(out) == 0 && ferror(out) == 0;
  HrcDumper_destroy(dumper);
  HrcNode_destroy_recur(placed);
  return written ? 0 : 2;
}
