#include "tesk/core/param/TeskInstantiator.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "korvu/core/compile/compileUtil.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/utils/EnvObject_private.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/Olist.h"
#include "korvu/core/utils/StreamMgr.h"
#include "korvu/core/utils/util.h"
#include "tesk/core/TeskComponent.h"
#include "tesk/core/TeskMessages.h"
#include "tesk/core/TeskParamSyntacticCheck.h"
#include "tesk/core/TeskSpec.h"
#include "tesk/core/param/ArchParameterCollector.h"
#include "tesk/core/param/TeskAssignmentsCollector.h"
#include "tesk/core/param/TeskAssignmentsGetter.h"
#include "tesk/core/param/TeskArchParamHandler.h"
#include "tesk/core/param/TeskParamCompDefiner.h"
#include "tesk/core/param/TeskParamExprResolver.h"
#include "tesk/core/param/TeskParamFileHandler.h"
#include "tesk/core/param/TeskParamUtil.h"
#include "tesk/core/parser/tesk_node_kinds.h"
#include "tesk/core/teskInt.h"
#include "tesk/core/utils/TeskCompSymbIter.h"
#include "tesk/core/utils/TeskNode.h"

struct TeskInstantiator_TAG {
  EnvObject_TAG __parent__;
  TeskSpec_ptr tesk_spec;
  TeskParamFileHandler_ptr param_file_handler;
  hash_ptr arch_param_assoc;    // type name -> Set of parameters (owned)
  hash_ptr partial_comp_cache;  // CONS(type name, unique assignment) -> component (owned)
  // Type name before instantiation -> (unique assignment -> instance type).
  std::unordered_map<node_ptr, std::unordered_map<node_ptr, TeskComponent_ptr>>*
      complete_comp_cache;
  // Type name -> untouched copy of the type (owned), taken when the type is
  // first met as a subcomponent.
  std::unordered_map<node_ptr, TeskComponent_ptr>* visited;
  // Type name -> number of extra instance types made so far.
  std::unordered_map<node_ptr, long>* instance_counter;
  // Types being instantiated on the current descent.
  std::unordered_set<node_ptr>* path;
  // Normalised names of the types the system reaches in the contract model
  // before instantiation, through any subcomponent whatever its guard or
  // size; null until an instantiation starts.
  std::unordered_set<node_ptr>* reached_before;
};

namespace {

enum st_retval release_set(void*, void* value, void*) {
  Set_ReleaseSet(static_cast<Set_t>(value));
  return ST_DELETE;
}

enum st_retval destroy_component(void*, void* value, void*) {
  TeskComponent_destroy(TESK_COMPONENT(value));
  return ST_DELETE;
}

void clear_visited(TeskInstantiator_ptr self) {
  for (auto& [name, copy] : *self->visited) {
    if (copy != nullptr) TeskComponent_destroy(copy);
  }
  self->visited->clear();
  self->instance_counter->clear();
}

void instantiator_finalize(Object_ptr object, void*) {
  TeskInstantiator_ptr self = TESK_INSTANTIATOR(object);
  TeskParamFileHandler_destroy(self->param_file_handler);
  if (self->tesk_spec != nullptr) TeskSpec_destroy(self->tesk_spec);
  clear_assoc_and_free_entries(self->arch_param_assoc, release_set);
  free_assoc(self->arch_param_assoc);
  clear_assoc_and_free_entries(self->partial_comp_cache, destroy_component);
  free_assoc(self->partial_comp_cache);
  clear_visited(self);
  delete self->complete_comp_cache;
  delete self->visited;
  delete self->instance_counter;
  delete self->path;
  delete self->reached_before;
  env_object_deinit(ENV_OBJECT(self));
  MMfree(self);
}

struct InstanceAssocFree {
  void operator()(st_table* table) const { free_assoc(table); }
};
using AssocGuard = std::unique_ptr<st_table, InstanceAssocFree>;

struct ComponentDestroy {
  void operator()(TeskComponent_TAG* c) const { TeskComponent_destroy(c); }
};

// EQDEF(parameter, value) of every parameter of the order that the table
// holds a value for, each put in front of the list. The table is keyed by
// node addresses, so its own order differs from build to build: the order
// comes from the parameters' declaration (or the order the user gave the
// values), and the assignments written next to an instantiated model read
// alike everywhere.
node_ptr join_assoc_with_assignments(KorvuEnv_ptr env, hash_ptr table, Set_t order, node_ptr list) {
  NodeMgr_ptr nodes = node_env_node_mgr(env);
  std::unordered_set<node_ptr> joined;
  for (node_ptr member : tesk_set_members(order)) {
    node_ptr parameter = tesk_normalize(env, member);
    auto* value = static_cast<node_ptr>(find_assoc(table, parameter));
    if (value == nullptr || !joined.insert(parameter).second) continue;
    list = NodeMgr_find_node(nodes, CONS, NodeMgr_find_node(nodes, EQDEF, parameter, value), list);
  }
  return list;
}

bool is_constant(node_ptr n) {
  if (n == nullptr) return false;
  const int kind = node_get_type(n);
  return kind == NUMBER || kind == TRUE || kind == FALSE || kind == BOOLEAN;
}

node_ptr component_type_key(const TeskComponent_ptr component) {
  node_ptr original = TeskComponent_get_original_name(component);
  return original != nullptr ? original : TeskComponent_get_name(component);
}

struct Instantiation {
  TeskInstantiator_ptr self;
  KorvuEnv_ptr env;
  NodeMgr_ptr nodes;

  // Type key -> whether a type below it has architecture parameters: two
  // instances of such a type may differ below where their own values agree.
  std::unordered_map<node_ptr, bool> below;

  TeskSpec_ptr spec() { return self->tesk_spec; }

  bool varies(TeskComponent_ptr type) {
    return TeskArchParamHandler_is_component_parametric(self, type) || varies_below(type);
  }

  // Whether a type below this one, at any depth, has architecture
  // parameters.
  bool varies_below(TeskComponent_ptr type) {
    node_ptr key = component_type_key(type);
    auto [found, fresh] = below.emplace(key, false);
    if (!fresh) return found->second;
    bool result = false;
    Set_t types = TeskComponent_get_sub_component_types(type);
    for (Set_Iterator_t it = Set_GetFirstIter(types); !result && !Set_IsEndIter(it);
         it = Set_GetNextIter(it)) {
      TeskComponent_ptr sub = TeskSpec_get_component(spec(), Set_GetMember(types, it));
      result = sub != nullptr && varies(sub);
    }
    Set_ReleaseSet(types);
    below[key] = result;
    return result;
  }

  // The instance's own values and the instance types its subcomponents
  // were given: equal for two instances of one type exactly when they
  // define the same component.
  node_ptr complete_assignment(TeskComponent_ptr instance, node_ptr assignment) {
    node_ptr subs = nullptr;
    OLIST_FOREACH(TeskComponent_get_sub_list(instance), it) {
      auto* decl = static_cast<node_ptr>(Oiter_element(it));
      subs = NodeMgr_find_node(nodes, CONS,
                               NodeMgr_find_node(nodes, CONS, tesk_normalize(env, car(decl)),
                                                 tesk_normalize(env, cdr(decl))),
                               subs);
    }
    return NodeMgr_find_node(
        nodes, CONS,
        TeskParamUtil_get_unique_assignment(self, instance, tesk_normalize(env, assignment)), subs);
  }

  // The next free numbered name of the type: T_1, T_2, ...; a number whose
  // name a component type of the contract model already has is skipped.
  node_ptr next_instance_name(node_ptr type_name) {
    char* base = sprint_node(node_env_wff_printer(env), type_name);
    const std::string text = base != nullptr ? base : "";
    MMfree(base);
    long& counter = (*self->instance_counter)[type_name];
    for (;;) {
      node_ptr name =
          tesk_normalize(env, sym_intern(env, (text + "_" + std::to_string(counter)).c_str()));
      if (TeskSpec_get_component(spec(), name) == nullptr) return name;
      ++counter;
    }
  }

  TeskComponent_ptr instantiate_component(TeskComponent_ptr type, node_ptr assignment) {
    node_ptr key = component_type_key(type);
    if (!self->path->insert(key).second) {
      Tesk_warning_or_error_message(env, 0, "Error: circular definition of component %N.\n", key);
    }
    struct Leave {
      std::unordered_set<node_ptr>* path;
      node_ptr key;
      ~Leave() { path->erase(key); }
    } leave{self->path, key};
    // Asked before the type gives way to its instance.
    const bool deep = varies_below(type);

    // A type without architecture parameters is defined once: its
    // definition becomes the instance itself. A cached definition and a
    // copy of it held twice the memory of a large specification.
    const bool parametric = TeskArchParamHandler_is_component_parametric(self, type);
    std::unique_ptr<TeskComponent_TAG, ComponentDestroy> owned(
        parametric ? nullptr : TeskParamCompDefiner_define_component_once(self, type, assignment));
    TeskComponent_ptr defined =
        parametric ? TeskParamCompDefiner_define_component(self, type, assignment) : owned.get();
    AssocGuard values(TeskInstantiator_get_params_value_from_connections(self, defined));
    TeskComponent_ptr instance = parametric ? TeskComponent_copy(defined) : owned.release();

    node_ptr type_name = TeskComponent_get_name(type);
    auto counted = self->instance_counter->find(type_name);
    const bool extra = counted != self->instance_counter->end();
    if (extra) {
      TeskComponent_set_name(instance, next_instance_name(type_name));
    } else {
      const bool was_system = TeskSpec_get_system(spec()) == type;
      TeskSpec_remove_component(spec(), type);
      if (was_system) TeskSpec_set_system(spec(), instance);
    }
    TeskSpec_add_component(spec(), instance);
    if (!extra) TeskComponent_destroy(type);

    auto& instances = (*self->complete_comp_cache)[component_type_key(instance)];
    if (!deep) {
      instances[TeskParamUtil_get_unique_assignment(self, instance,
                                                    tesk_normalize(env, assignment))] = instance;
    }

    std::vector<Oiter> subs;
    OLIST_FOREACH(TeskComponent_get_sub_list(instance), it) subs.push_back(it);
    for (Oiter it : subs) instantiate_sub(instance, it, values.get());
    if (!deep) return instance;

    // Known only now that the subcomponents have their instance types: an
    // equal instance made before stands for this one.
    auto [twin, fresh] = instances.emplace(complete_assignment(instance, assignment), instance);
    if (fresh) return instance;
    TeskSpec_remove_component(spec(), instance);
    TeskComponent_destroy(instance);
    --(*self->instance_counter)[type_name];
    return twin->second;
  }

  // One subcomponent declaration TESK_SUB(instance, type name) of the
  // component: the instance's type is instantiated (or found) for the
  // values the assignments and the component's connections give it.
  void instantiate_sub(TeskComponent_ptr component, Oiter it, hash_ptr connected) {
    TeskParamFileHandler_ptr handler = self->param_file_handler;
    auto* decl = static_cast<node_ptr>(Oiter_element(it));
    node_ptr inst = tesk_normalize(env, car(decl));
    node_ptr type_name = tesk_normalize(env, cdr(decl));
    TeskComponent_ptr type = TeskSpec_get_component(spec(), type_name);
    if (type == nullptr) {
      Tesk_warning_or_error_message(
          env, 0, "Error: SUB definition of %N over non existing component %N\n", inst, type_name);
    }
    // The instance is put on the context first, so that a parameter given
    // both ways is named by its whole path.
    TeskParamFileHandler_add_instance_to_context(handler, inst);
    Set_t parameters = TeskArchParamHandler_get_component_arch_parameters(self, type);
    AssocGuard assigned(TeskParamFileHandler_get_subinst_parameters(handler, parameters, nullptr));
    auto* from_connections = static_cast<node_ptr>(find_assoc(connected, inst));
    TeskParamFileHandler_check_subinst_assignments(handler, assigned.get(), from_connections);
    node_ptr list = join_assoc_with_assignments(env, assigned.get(), parameters, from_connections);
    insert_assoc(connected, inst, list);

    TeskComponent_ptr chosen = nullptr;
    auto visited = self->visited->find(type_name);
    if (visited == self->visited->end()) {
      // Only a parametric type is instantiated again, from its pristine
      // copy: a copy of every other type only held memory (a quarter of
      // the peak of a large specification).
      (*self->visited)[type_name] = varies(type) ? TeskComponent_copy(type) : nullptr;
      chosen = instantiate_component(type, list);
    } else if (visited->second != nullptr) {
      TeskComponent_ptr original = visited->second;
      node_ptr unique =
          TeskParamUtil_get_unique_assignment(self, original, tesk_normalize(env, list));
      auto& instances = (*self->complete_comp_cache)[component_type_key(original)];
      // An instance of a type that varies below is found only once its
      // subcomponents are.
      auto found = varies_below(original) ? instances.end() : instances.find(unique);
      if (found != instances.end()) {
        chosen = found->second;
      } else {
        ++(*self->instance_counter)[type_name];
        chosen = instantiate_component(original, list);
      }
    } else {
      chosen = type;
    }

    node_ptr chosen_name = TeskComponent_get_name(chosen);
    Oiter_set_element(
        it, NodeMgr_new_lined_node(nodes, TESK_SUB, car(decl), chosen_name, node_get_lineno(decl)));
    insert_assoc(TeskComponent_get_sub_type(component), inst, chosen_name);
    TeskParamFileHandler_pop_context(handler);
  }

  // Connections whose constant was consumed as the value of an
  // architecture parameter of a subcomponent instance.
  void drop_consumed_connections(TeskComponent_ptr component) {
    std::vector<node_ptr> consumed;
    OLIST_FOREACH(TeskComponent_get_connection_list(component), it) {
      auto* connection = static_cast<node_ptr>(Oiter_element(it));
      node_ptr left = car(connection);
      if (!is_constant(cdr(connection)) ||
          !TeskParamUtil_is_subcomp_parameter(spec(), component, left)) {
        continue;
      }
      TeskComponent_ptr sub = TeskParamUtil_get_param_subcomp(spec(), component, car(left));
      if (TeskArchParamHandler_is_an_arch_parameter(
              self, sub, TeskNode_get_uncontextualized_expr(nodes, left))) {
        consumed.push_back(connection);
      }
    }
    for (node_ptr connection : consumed) TeskComponent_remove_connection(component, connection);
  }

  // A parameter with a value is a constant of the instantiated model, as in
  // the model written out: its value replaces it in the connections and
  // definitions that still name it (the other formulas have it already),
  // and its declaration goes.
  void settle_valued_parameters(TeskComponent_ptr component) {
    std::vector<node_ptr> valued;
    for (node_ptr name : tesk_assoc_keys(TeskComponent_get_arch_parameter_assoc(component))) {
      if (TeskComponent_is_symbol_declared(component, name) &&
          TeskComponent_is_symbol_parameter(component, name)) {
        valued.push_back(name);
      }
    }
    if (valued.empty()) return;
    auto resolved = [&](node_ptr e) {
      return TeskParamExprResolver_resolve_only_arch_params(self, component, e);
    };
    hash_ptr table = TeskComponent_get_connection_assoc(component);
    OLIST_FOREACH(TeskComponent_get_connection_list(component), it) {
      auto* connection = static_cast<node_ptr>(Oiter_element(it));
      node_ptr right = resolved(cdr(connection));
      if (right == cdr(connection)) continue;
      Oiter_set_element(
          it, NodeMgr_new_lined_node(nodes, node_get_type(connection), car(connection), right,
                                     node_get_lineno(connection)));
      insert_assoc(table, car(connection), right);
    }
    for (node_ptr name :
         TeskCompSymbIter_symbols(component, TESK_ITER_LAYER_INTERFACE | TESK_ITER_LAYER_REFINEMENT,
                                  TESK_ITER_DEFINES)) {
      node_ptr body = TeskComponent_get_define_body(component, name);
      node_ptr value = resolved(body);
      if (value != body) TeskComponent_set_define_body(component, name, value);
    }
    for (node_ptr name : valued) TeskComponent_remove_parameter(component, name);
  }
};

Instantiation instantiation_of(TeskInstantiator_ptr self) {
  KorvuEnv_ptr env = node_env_of(self);
  return Instantiation{self, env, node_env_node_mgr(env), {}};
}

}  // namespace

TeskInstantiator_ptr TeskInstantiator_create(TeskSpec_ptr spec, TeskParamFileHandler_ptr handler) {
  TeskInstantiator_ptr self = ALLOC(TeskInstantiator_TAG, 1);
  env_object_init(ENV_OBJECT(self), node_env_of(spec));
  OBJECT(self)->finalize = instantiator_finalize;
  self->tesk_spec = spec;
  self->param_file_handler = handler;
  self->arch_param_assoc = new_assoc();
  self->partial_comp_cache = new_assoc();
  self->complete_comp_cache =
      new std::unordered_map<node_ptr, std::unordered_map<node_ptr, TeskComponent_ptr>>();
  self->visited = new std::unordered_map<node_ptr, TeskComponent_ptr>();
  self->instance_counter = new std::unordered_map<node_ptr, long>();
  self->path = new std::unordered_set<node_ptr>();
  self->reached_before = nullptr;
  return self;
}

void TeskInstantiator_destroy(TeskInstantiator_ptr self) {
  if (self != nullptr) Object_destroy(OBJECT(self), nullptr);
}

TeskSpec_ptr TeskInstantiator_get_tesk_spec(const TeskInstantiator_ptr self) {
  return self->tesk_spec;
}

void TeskInstantiator_set_tesk_spec(TeskInstantiator_ptr self, TeskSpec_ptr spec) {
  self->tesk_spec = spec;
}

TeskParamFileHandler_ptr TeskInstantiator_get_param_file_handler(const TeskInstantiator_ptr self) {
  return self->param_file_handler;
}

void TeskInstantiator_set_param_file_handler(TeskInstantiator_ptr self,
                                             TeskParamFileHandler_ptr handler) {
  if (handler != self->param_file_handler) TeskParamFileHandler_destroy(self->param_file_handler);
  self->param_file_handler = handler;
}

hash_ptr TeskInstantiator_get_arch_param_assoc(const TeskInstantiator_ptr self) {
  return self->arch_param_assoc;
}

hash_ptr TeskInstantiator_get_partial_comp_cache(const TeskInstantiator_ptr self) {
  return self->partial_comp_cache;
}

void TeskInstantiator_preprocess_arch_parameters(TeskInstantiator_ptr self) {
  Set_t pairs = ArchParameterCollector_collect(self->tesk_spec);
  TeskArchParamHandler_add_arch_parameters_from_collector(self, pairs);
  Set_ReleaseSet(pairs);
  TeskArchParamHandler_recognize_arch_parameters(self);
}

namespace {

// Notes which types the contract model reaches before it is instantiated.
void note_reached_before(TeskInstantiator_ptr self) {
  TeskSpec_ptr spec = self->tesk_spec;
  delete self->reached_before;
  self->reached_before = nullptr;
  if (spec == nullptr || TeskSpec_get_system(spec) == nullptr) return;
  KorvuEnv_ptr env = node_env_of(spec);
  self->reached_before = new std::unordered_set<node_ptr>();
  for (TeskComponent_ptr component : TeskSpec_get_reached_components(spec, true)) {
    self->reached_before->insert(tesk_normalize(env, TeskComponent_get_name(component)));
  }
}

}  // namespace

TeskInstantiator_ptr Tesk_Instantiate(TeskSpec_ptr spec, TeskParamFileHandler_ptr handler) {
  TeskInstantiator_ptr self = TeskInstantiator_create(spec, handler);
  try {
    TeskInstantiator_preprocess_arch_parameters(self);
    note_reached_before(self);
    TeskInstantiator_instantiate_component_levels(self, spec, TeskSpec_get_system(spec));
  } catch (...) {
    self->tesk_spec = nullptr;
    TeskInstantiator_destroy(self);
    throw;
  }
  return self;
}

void TeskInstantiator_instantiate(TeskInstantiator_ptr self) {
  TeskInstantiator_instantiate_component_levels(self, self->tesk_spec,
                                                TeskSpec_get_system(self->tesk_spec));
}

void TeskInstantiator_instantiate_component_levels(TeskInstantiator_ptr self, TeskSpec_ptr spec,
                                                   TeskComponent_ptr root) {
  struct Restore {
    TeskInstantiator_ptr self;
    TeskSpec_ptr previous;
    ~Restore() { self->tesk_spec = previous; }
  } restore{self, self->tesk_spec};
  self->tesk_spec = spec;
  // Without a system component there is no instance tree: the checks of
  // the component tree report it.
  if (root == nullptr) return;
  Instantiation work = instantiation_of(self);
  Set_t parameters = TeskArchParamHandler_get_component_arch_parameters(self, root);
  AssocGuard values(
      TeskParamFileHandler_get_subinst_parameters(self->param_file_handler, parameters, nullptr));
  node_ptr assignment = join_assoc_with_assignments(work.env, values.get(), parameters, nullptr);
  work.instantiate_component(root, assignment);
  TeskSyntacticCheck_check_param_declarations(spec);

  std::vector<TeskComponent_ptr> components;
  TeskSpecIter_ptr it = TeskSpecIter_create(spec, 1);
  for (; !TeskSpecIter_is_end(it); TeskSpecIter_next(it)) {
    components.push_back(TeskSpecIter_get_element(it));
  }
  TeskSpecIter_destroy(it);
  for (TeskComponent_ptr component : components) work.drop_consumed_connections(component);
  // What the language needs is that of the instantiated components: a
  // parameter that became a value no longer needs arithmetic, a port
  // declared only now may.
  tesk_spec_unset_language_requires_quendle(spec);
  for (TeskComponent_ptr component : components) {
    work.settle_valued_parameters(component);
    if (TeskComponent_does_language_require_quendle(component)) {
      tesk_spec_set_language_requires_quendle(spec);
    }
  }
}

namespace {

// The component types outside reached, in the model's order.
std::vector<TeskComponent_ptr> unreached_types(
    TeskSpec_ptr spec, const std::unordered_set<TeskComponent_ptr>& reached) {
  std::vector<TeskComponent_ptr> unreached;
  TeskSpecIter_ptr it = TeskSpecIter_create(spec, 1);
  for (; !TeskSpecIter_is_end(it); TeskSpecIter_next(it)) {
    TeskComponent_ptr component = TeskSpecIter_get_element(it);
    if (reached.count(component) == 0) unreached.push_back(component);
  }
  TeskSpecIter_destroy(it);
  return unreached;
}

}  // namespace

void TeskInstantiator_define_unreached_types(TeskInstantiator_ptr self) {
  TeskSpec_ptr spec = self->tesk_spec;
  if (spec == nullptr || TeskSpec_get_system(spec) == nullptr) return;
  for (TeskComponent_ptr type :
       unreached_types(spec, TeskSpec_get_reached_components(spec, false))) {
    if (TeskArchParamHandler_is_component_parametric(self, type)) continue;
    TeskComponent_ptr defined = TeskParamCompDefiner_define_component_once(self, type, nullptr);
    TeskSpec_replace_component(spec, type, defined);
    TeskComponent_destroy(type);
  }
}

void TeskInstantiator_remove_unreached_types(TeskInstantiator_ptr self) {
  TeskSpec_ptr spec = self->tesk_spec;
  if (spec == nullptr || TeskSpec_get_system(spec) == nullptr) return;
  KorvuEnv_ptr env = node_env_of(spec);
  auto named = [&](node_ptr name) {
    return name != nullptr ? TeskSpec_get_component(spec, tesk_normalize(env, name)) : nullptr;
  };
  const std::unordered_set<TeskComponent_ptr> reached =
      TeskSpec_get_reached_components(spec, false);

  std::vector<TeskComponent_ptr> unreached = unreached_types(spec, reached);
  if (unreached.empty()) return;

  // An unreached type over a parametric one goes too: its subcomponent
  // would name a type that is gone, or an instance made for the values of
  // another one (its own connections of those values are consumed).
  auto parametric = [&](TeskComponent_ptr c) {
    return TeskArchParamHandler_is_component_parametric(self, c);
  };
  // A type the system reached before the configuration's guards were
  // decided is one that only those guards leave unused: it is no part of
  // this instance. A type that nothing ever used stays, as written.
  auto guarded_out = [&](TeskComponent_ptr c) {
    return self->reached_before != nullptr &&
           self->reached_before->count(tesk_normalize(env, TeskComponent_get_name(c))) != 0;
  };
  std::unordered_set<TeskComponent_ptr> removed;
  for (bool grown = true; grown;) {
    grown = false;
    for (TeskComponent_ptr component : unreached) {
      if (removed.count(component) != 0) continue;
      bool goes = parametric(component) || guarded_out(component);
      Set_t types = TeskComponent_get_sub_component_types(component);
      for (node_ptr type : tesk_set_members(types)) {
        TeskComponent_ptr sub = named(type);
        if (goes || sub == nullptr) continue;
        goes = parametric(sub) || removed.count(sub) != 0;
      }
      Set_ReleaseSet(types);
      if (goes) {
        removed.insert(component);
        grown = true;
      }
    }
  }
  if (removed.empty()) return;
  // A declaration that makes no instance (a false guard, an empty array)
  // still names its type, and the model kept would refuse an array over a
  // type that is gone; the written model never shows it.
  std::unordered_set<node_ptr> gone;
  for (TeskComponent_ptr component : removed) {
    gone.insert(tesk_normalize(env, TeskComponent_get_name(component)));
  }
  for (TeskComponent_ptr component : reached) {
    for (node_ptr entry : tesk_olist_items<node_ptr>(TeskComponent_get_param_sub_list(component))) {
      if (!TeskComponent_param_sub_has_no_instance(entry)) continue;
      node_ptr type = TeskComponent_get_param_sub_type(
          component, TeskComponent_get_param_sub_name(component, entry));
      if (type != nullptr && gone.count(tesk_normalize(env, type)) != 0) {
        TeskComponent_remove_param_sub(component, entry);
      }
    }
  }
  for (TeskComponent_ptr component : unreached) {
    if (removed.count(component) == 0) continue;
    TeskSpec_remove_component(spec, component);
    TeskComponent_destroy(component);
  }
}

hash_ptr TeskInstantiator_get_params_value_from_connections(TeskInstantiator_ptr self,
                                                            TeskComponent_ptr component) {
  KorvuEnv_ptr env = node_env_of(self);
  NodeMgr_ptr nodes = node_env_node_mgr(env);
  AssocGuard values(new_assoc());
  OLIST_FOREACH(TeskComponent_get_connection_list(component), it) {
    auto* connection = static_cast<node_ptr>(Oiter_element(it));
    node_ptr left = car(connection);
    if (!TeskParamUtil_is_subcomp_parameter(self->tesk_spec, component, left)) continue;
    TeskComponent_ptr sub = TeskParamUtil_get_param_subcomp(self->tesk_spec, component, car(left));
    node_ptr param = tesk_normalize(env, TeskNode_get_uncontextualized_expr(nodes, left));
    if (!TeskArchParamHandler_is_an_arch_parameter(self, sub, param)) continue;
    node_ptr value =
        TeskParamExprResolver_eval_param_expr(self, component, cdr(connection), Set_MakeEmpty());
    if (node_is_leaf(value)) {
      node_ptr inst = tesk_normalize(env, car(left));
      auto* list = static_cast<node_ptr>(find_assoc(values.get(), inst));
      insert_assoc(
          values.get(), inst,
          NodeMgr_find_node(nodes, CONS, NodeMgr_find_node(nodes, EQDEF, param, value), list));
    } else {
      TeskParamFileHandler_add_not_required_parameter(self->param_file_handler, left);
    }
  }
  return values.release();
}

namespace {

void clear_complete_cache(TeskInstantiator_ptr self) {
  self->complete_comp_cache->clear();
}

// The admissible assignments of the system, the handler's values fixed.
Set_t collect_configurations(TeskInstantiator_ptr self, int bound) {
  KorvuEnv_ptr env = node_env_of(self);
  TeskComponent_ptr system = TeskSpec_get_system(self->tesk_spec);
  Set_t parameters = TeskArchParamHandler_get_component_arch_parameters(self, system);
  AssocGuard values(
      TeskParamFileHandler_get_subinst_parameters(self->param_file_handler, parameters, nullptr));
  node_ptr given = join_assoc_with_assignments(env, values.get(), parameters, nullptr);
  TeskAssignmentsCollector_ptr collector = TeskAssignmentsCollector_create(self, env);
  TeskAssignmentsGetter_set_bound(TESK_ASSIGNMENTS_GETTER(collector), bound);
  Set_t found = nullptr;
  bool none = false;
  try {
    none = TeskAssignmentsCollector_collect(collector, system, given, &found);
    TeskAssignmentsCollector_warn_left_out(collector, system,
                                           "no specification is instantiated for these values");
  } catch (...) {
    TeskAssignmentsCollector_destroy(collector);
    throw;
  }
  TeskAssignmentsCollector_destroy(collector);
  if (none) {
    Tesk_warning_or_error_message(env, 0,
                                  "Error: cannot find any assignment that satisfy the parameter "
                                  "assumptions for the specification.\n");
  }
  return found;
}

// The configurations that agree with the values given: the enumeration
// fixes the system's given parameters only, so a configuration may choose
// another value for a given parameter of a subcomponent. The given values
// are left out of each configuration, as the handler holds them.
// A collection with no assignment left to choose (no parameter at all, or
// every one given) is the one configuration of the given values.
std::vector<node_ptr> agreeing_configurations(KorvuEnv_ptr env, Set_t configurations,
                                              hash_ptr fixed) {
  if (Set_IsEmpty(configurations)) return {nullptr};
  NodeMgr_ptr nodes = node_env_node_mgr(env);
  std::vector<node_ptr> agreeing;
  std::unordered_set<node_ptr> seen;
  for (node_ptr assignment : tesk_set_members(configurations)) {
    std::vector<node_ptr> kept;
    bool agrees = true;
    for (node_ptr l = assignment; l != nullptr && agrees; l = cdr(l)) {
      node_ptr path = tesk_normalize(env, TeskNode_remove_nil_context_from_expr(env, car(car(l))));
      auto* value = static_cast<node_ptr>(find_assoc(fixed, path));
      if (value == nullptr) {
        kept.push_back(NodeMgr_find_node(nodes, EQDEF, path, cdr(car(l))));
      } else {
        agrees = value == tesk_normalize(env, cdr(car(l)));
      }
    }
    if (!agrees) continue;
    node_ptr rest = nullptr;
    for (auto it = kept.rbegin(); it != kept.rend(); ++it) {
      rest = NodeMgr_find_node(nodes, CONS, *it, rest);
    }
    if (seen.insert(rest).second) agreeing.push_back(rest);
  }
  return agreeing;
}

// A handler over the configuration's assignment followed by the values the
// user gave, in the order given.
TeskParamFileHandler_ptr configuration_handler(KorvuEnv_ptr env, TeskParamFileHandler_ptr given,
                                               node_ptr assignment) {
  NodeMgr_ptr nodes = node_env_node_mgr(env);
  node_ptr list =
      join_assoc_with_assignments(env, TeskParamFileHandler_get_param_assoc(given),
                                  TeskParamFileHandler_get_assigned_params(given), assignment);
  node_ptr assignments = nullptr;
  for (node_ptr l = list; l != nullptr; l = cdr(l)) {
    node_ptr parameter = TeskNode_remove_nil_context_from_expr(env, car(car(l)));
    node_ptr element =
        NodeMgr_find_node(nodes, TESK_PARAM_ASSIGNMENT,
                          NodeMgr_find_node(nodes, EQDEF, parameter, cdr(car(l))), nullptr);
    assignments = NodeMgr_find_node(nodes, CONS, element, assignments);
  }
  return TeskParamFileHandler_create_from_cons(env, tesk_normalize(env, assignments));
}

}  // namespace

void TeskInstantiator_instantiate_all_configs(TeskInstantiator_ptr self, const char* base,
                                              TeskInstantiatorConfigFun callback, int bound) {
  KorvuEnv_ptr env = node_env_of(self);
  TeskSpec_ptr original = self->tesk_spec;
  TeskParamFileHandler_ptr original_handler = self->param_file_handler;
  Set_t configurations = collect_configurations(self, bound);
  note_reached_before(self);
  hash_ptr fixed = TeskParamFileHandler_get_param_assoc(original_handler);
  clear_visited(self);
  // Whatever happens below, the instantiator gets its contract model and
  // handler back, and nothing of a configuration stays behind.
  auto end_configuration = [&] {
    if (self->param_file_handler != original_handler) {
      TeskParamFileHandler_destroy(self->param_file_handler);
    }
    if (self->tesk_spec != original && self->tesk_spec != nullptr) {
      TeskSpec_destroy(self->tesk_spec);
    }
    self->param_file_handler = nullptr;
    self->tesk_spec = nullptr;
    clear_complete_cache(self);
    clear_visited(self);
  };
  auto restore = [&] {
    self->tesk_spec = original;
    self->param_file_handler = original_handler;
    Set_ReleaseSet(configurations);
  };
  self->tesk_spec = nullptr;
  self->param_file_handler = nullptr;
  StreamMgr_print_output(node_env_streams(env), "Starting instantiation of the specifications\n");
  int number = 0;
  try {
    for (node_ptr assignment : agreeing_configurations(env, configurations, fixed)) {
      self->param_file_handler = configuration_handler(env, original_handler, assignment);
      self->tesk_spec = TeskSpec_copy(original);
      TeskInstantiator_instantiate_component_levels(self, self->tesk_spec,
                                                    TeskSpec_get_system(self->tesk_spec));
      TeskInstantiator_remove_unreached_types(self);
      callback(self, base, number);
      end_configuration();
      ++number;
    }
  } catch (...) {
    end_configuration();
    restore();
    throw;
  }
  StreamMgr_print_output(node_env_streams(env), "%d specifications were instantiated.\n", number);
  restore();
}
