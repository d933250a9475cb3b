/*
 * Holds one contract model: its component types in a table keyed by normalised name, the same
 * components in a list that fixes their order, the system component, and flags for the language
 * features in use. Queries on a name split it at its last dot, map the instance part to a
 * component type through lookup_component, and ask that type about the local part. Component types
 * are filled in first, then operation connections are expanded into port connections, and
 * subcomponent symbols are copied upwards from each type into the types that use it. The table
 * alone owns the components; the list, the system pointer and the iterator borrow them. The flags
 * and the environment's time domain together decide which algorithms may run.
 */
#include "tesk/core/TeskSpec.h"

#include <unordered_set>
#include <vector>

#include "korvu/core/compile/compile.h"
#include "korvu/core/compile/compileUtil.h"
#include "korvu/core/hrc/HrcNode.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/utils/EnvObject_private.h"
#include "korvu/core/utils/invalid_code.h"
#include "korvu/core/utils/util.h"
#include "tesk/core/TeskSyntacticCheck.h"
#include "tesk/core/TeskTimeDomain.h"
#include "tesk/core/parser/tesk_node_kinds.h"
#include "tesk/core/prop/TeskPropDbAccessor.h"
#include "tesk/core/teskInt.h"
#include "tesk/core/utils/TeskNode.h"
#include "tesk/core/utils/TeskSymbTable.h"

// Indices into the flags array of the spec. FLAG_COUNT gives the array its size and bounds the
// loops that reset and copy it, so it must stay last.
enum TeskSpecFlag {
  FLAG_SYNCHRONOUS,
  FLAG_DER,
  FLAG_CONTINUOUS,
  FLAG_EVENT_CLOCK,
  FLAG_AT,
  FLAG_TIMED,
  FLAG_WITHIN,
  FLAG_CLOCK,
  FLAG_QUENDLE,
  FLAG_REAL_CONSTANT,
  FLAG_REQ_DISCRETE,
  FLAG_REQ_HYBRID,
  FLAG_REQ_TIMED,
  FLAG_STUTTER_DECLARED,
  FLAG_COUNT
};

// The component table, the list and the system pointer refer to the same objects, so a change to
// one of them usually has to be matched in the others.
struct TeskSpec_TAG {
  EnvObject_TAG __parent__;
  // Borrowed from the component table; null until TeskSpec_set_system is called, and many queries
  // then answer with nothing.
  TeskComponent_ptr system;
  hash_ptr components;  // normalised type name -> component; owns them
  // The components in the order they were added; borrowed, so destroying the list leaves them
  // alive.
  Olist_ptr component_list;
  hash_ptr enumerations;
  hash_ptr traces;
  // One byte per TeskSpecFlag, holding 0 or 1.
  unsigned char flags[FLAG_COUNT];
  node_ptr time_port;
  unsigned long index_names;  // fresh index names drawn for its formulas
};

// A position in the component list of a spec. It borrows the spec, which must outlive it.
struct TeskSpecIter_TAG {
  TeskSpec_ptr spec;
  Oiter position;
  int kind;
};

// Declared ahead because the initialiser installs it before its definition appears.
static void tesk_spec_finalize(Object_ptr object, void* dummy);

static KorvuEnv_ptr env_of(const TeskSpec_ptr self) {
  return node_env_of(self);
}

// Leaves a valid empty spec: no system, empty tables, and every flag at 0 except the synchronous
// one.
static void tesk_spec_init(TeskSpec_ptr self, KorvuEnv_ptr env) {
  env_object_init(ENV_OBJECT(self), env);
  // Set after the base initialisation, so that the base cannot overwrite it; destruction through
  // Object_destroy then reaches the spec's own cleanup.
  OBJECT(self)->finalize = tesk_spec_finalize;
  self->system = nullptr;
  self->components = new_assoc();
  self->component_list = Olist_create();
  self->enumerations = new_assoc();
  self->traces = new_assoc();
  for (unsigned char& flag : self->flags) flag = 0;
  // Models count as synchronous until TeskSpec_unset_synchronous says otherwise, so this follows
  // the loop that zeroes the flags.
  self->flags[FLAG_SYNCHRONOUS] = 1;
  self->time_port = nullptr;
  self->index_names = 0;
}

// The caller owns the result and gives it back with TeskSpec_destroy.
TeskSpec_ptr TeskSpec_create(KorvuEnv_ptr env) {
  TeskSpec_ptr self = ALLOC(TeskSpec_TAG, 1);
  tesk_spec_init(self, env);
  return self;
}

// A component-type lookup: the normalised name, "system" for the system
// component when there is one, else the table.
static TeskComponent_ptr lookup_component(const TeskSpec_ptr self, node_ptr name) {
  // A null name is a normal input here: callers pass on the type name of an instance without
  // checking that the instance exists.
  if (name == nullptr) return nullptr;
  KorvuEnv_ptr env = env_of(self);
  // The table is searched by node, so a name that is not normalised would miss its entry.
  node_ptr normalized = tesk_normalize(env, name);
  // Tested before the table, so "system" finds the system component whatever its type is called.
  // Without a system the name is looked up like any other.
  if (self->system != nullptr && normalized == sym_intern(env, "system")) return self->system;
  return TESK_COMPONENT(find_assoc(self->components, normalized));
}

// Components are copied one by one, while the enumeration and trace tables are copied as tables.
// The system pointer and the list are then rebuilt by name, because the pointers of the source
// refer to its own components.
TeskSpec_ptr TeskSpec_copy(const TeskSpec_ptr self) {
  TeskSpec_ptr copy = TeskSpec_create(env_of(self));
  for (node_ptr key : tesk_assoc_keys(self->components)) {
    insert_assoc(copy->components, key,
                 TeskComponent_copy(TESK_COMPONENT(find_assoc(self->components, key))));
  }
  // The copy's system must be the copied component, hence the search by name in the new table
  // instead of copying the pointer.
  if (self->system != nullptr) {
    copy->system = TESK_COMPONENT(find_assoc(
        copy->components, tesk_normalize(env_of(self), TeskComponent_get_name(self->system))));
  }
  // Walking the source list keeps its order, which the table does not record.
  for (Oiter it = Olist_first(self->component_list); !Oiter_is_end(it); it = Oiter_next(it)) {
    TeskComponent_ptr c =
        lookup_component(copy, TeskComponent_get_name(TESK_COMPONENT(Oiter_element(it))));
    // A listed component whose name has no entry in the copied table is left out of the new list.
    if (c != nullptr) Olist_append(copy->component_list, c);
  }
  // TeskSpec_create has already allocated an empty table here, which would leak if it were simply
  // overwritten.
  free_assoc(copy->enumerations);
  copy->enumerations = copy_assoc(self->enumerations);
  free_assoc(copy->traces);
  copy->traces = copy_assoc(self->traces);
  for (int i = 0; i < FLAG_COUNT; ++i) copy->flags[i] = self->flags[i];
  copy->time_port = self->time_port;
  // The copy goes on counting where the source stands, so its new index names do not clash with
  // those already in the copied formulas: after 0, 1 and 2 were drawn, the copy's next number is
  // 3.
  copy->index_names = self->index_names;
  return copy;
}

// Works on a copy, so the given spec keeps its constraints. Components without a refinement are
// copied unchanged, and the caller owns the result.
TeskSpec_ptr TeskSpec_constraint2behaviour(const TeskSpec_ptr self) {
  TeskSpec_ptr copy = TeskSpec_copy(self);
  try {
    OLIST_FOREACH(copy->component_list, it) {
      auto* c = TESK_COMPONENT(Oiter_element(it));
      if (TeskComponent_is_refined(c)) TeskComponent_constraint2behaviour(c);
    }
  } catch (...) {
    // The half-converted copy has no other owner when a conversion throws, so it is destroyed
    // before the exception goes on.
    TeskSpec_destroy(copy);
    throw;
  }
  return copy;
}

// Null is accepted, so cleanup code need not test for it.
void TeskSpec_destroy(TeskSpec_ptr self) {
  if (self != nullptr) Object_destroy(OBJECT(self), nullptr);
}

// Callback for emptying the component table: it destroys the component and has the walk delete the
// entry, so no dangling pointer stays behind in the table.
static enum st_retval destroy_component(void*, void* value, void*) {
  TeskComponent_destroy(TESK_COMPONENT(value));
  return ST_DELETE;
}

// Components are destroyed once, through the table; the list is then released without touching its
// elements.
static void tesk_spec_deinit(TeskSpec_ptr self) {
  // Cleared first, since the component it points to is destroyed by the next step.
  self->system = nullptr;
  clear_assoc_and_free_entries(self->components, destroy_component);
  free_assoc(self->components);
  Olist_destroy(self->component_list);
  free_assoc(self->enumerations);
  free_assoc(self->traces);
  // The properties registered for the contract model go with it.
  TeskPropDbAccessor_ptr dba = TeskPropDbAccessor_of(env_of(self));
  if (dba != nullptr) ProblemDbAccessor_clean(PROBLEM_DB_ACCESSOR(dba));
  for (unsigned char& flag : self->flags) flag = 0;
  self->flags[FLAG_SYNCHRONOUS] = 1;
  self->time_port = nullptr;
  // Comes last: the property accessor above is still found through the environment that the base
  // part holds.
  env_object_deinit(ENV_OBJECT(self));
}

// Runs from Object_destroy. The contents are released before the memory of the spec itself.
static void tesk_spec_finalize(Object_ptr object, void*) {
  TeskSpec_ptr self = TESK_SPEC(object);
  tesk_spec_deinit(self);
  MMfree(self);
}

// Rewrites the components in place; the table keeps its keys and the list its order.
void TeskSpec_normalize(TeskSpec_ptr self) {
  for (node_ptr key : tesk_assoc_keys(self->components)) {
    TeskComponent_normalize(TESK_COMPONENT(find_assoc(self->components, key)));
  }
}

// ---------------------------------------------------------------------------
// Components

void TeskSpec_add_component(TeskSpec_ptr self, TeskComponent_ptr component) {
  // The component's name is used as the key just as it is, while lookups normalise theirs. The
  // name must therefore already be normalised, or the component cannot be found again.
  insert_assoc(self->components, TeskComponent_get_name(component), component);
  // From here on the spec owns the component. The list does not check for duplicates, so a
  // component must be added once only.
  Olist_append(self->component_list, component);
}

// Takes the component out of the table and the list without destroying it; the caller becomes
// responsible for it.
void TeskSpec_remove_component(TeskSpec_ptr self, TeskComponent_ptr component) {
  remove_assoc(self->components, TeskComponent_get_name(component));
  // A component is in the list once: the walk stops there. The instantiation
  // removes every type just before its instance is appended, from near the
  // head, so a walk of the whole list made it quadratic.
  for (Oiter it = Olist_first(self->component_list); !Oiter_is_end(it); it = Oiter_next(it)) {
    if (Oiter_element(it) != component) continue;
    // The iterator stands on the deleted element and must not be advanced afterwards, which is why
    // the function returns at once.
    Olist_delete(self->component_list, it, nullptr);
    return;
  }
}

// Puts the new component at the old one's place in the list, so the order of the model is kept.
// The old component is not destroyed and passes to the caller.
void TeskSpec_replace_component(TeskSpec_ptr self, TeskComponent_ptr old_component,
                                TeskComponent_ptr component) {
  // The old table entry is replaced only through an equal name, so both components must carry the
  // same one.
  insert_assoc(self->components, TeskComponent_get_name(component), component);
  for (Oiter it = Olist_first(self->component_list); !Oiter_is_end(it); it = Oiter_next(it)) {
    if (Oiter_element(it) != old_component) continue;
    Oiter_set_element(it, component);
    break;
  }
  // Without this the system pointer would keep referring to a component that the spec no longer
  // owns.
  if (self->system == old_component) self->system = component;
}

// Collects the types in use, starting from the system, with a stack instead of recursion. If the
// system has a and b of type A, and A has c of type C, the result is the system, A and C.
std::unordered_set<TeskComponent_ptr> TeskSpec_get_reached_components(const TeskSpec_ptr self,
                                                                      bool every_guard) {
  KorvuEnv_ptr env = env_of(self);
  // Turns a type name into its component. A missing name or unknown type gives null, which the
  // main loop discards.
  auto named = [&](node_ptr name) {
    return name != nullptr ? TeskSpec_get_component(self, tesk_normalize(env, name)) : nullptr;
  };
  std::unordered_set<TeskComponent_ptr> reached;
  // A spec without a system starts with a null entry and ends with an empty set.
  std::vector<TeskComponent_ptr> open{self->system};
  while (!open.empty()) {
    TeskComponent_ptr component = open.back();
    open.pop_back();
    // insert reports false for a type seen before, so a shared type is expanded once and a cyclic
    // model still ends.
    if (component == nullptr || !reached.insert(component).second) continue;
    OLIST_FOREACH(TeskComponent_get_sub_list(component), it) {
      auto* decl = static_cast<node_ptr>(Oiter_element(it));
      open.push_back(named(TeskComponent_get_sub_type_name(component, car(decl))));
    }
    OLIST_FOREACH(TeskComponent_get_param_sub_list(component), it) {
      auto* entry = static_cast<node_ptr>(Oiter_element(it));
      // With every_guard set, parametric subcomponents that have no instance count as used too;
      // otherwise their types are reached only by another way.
      if (!every_guard && TeskComponent_param_sub_has_no_instance(entry)) continue;
      open.push_back(named(TeskComponent_get_param_sub_type(
          component, TeskComponent_get_param_sub_name(component, entry))));
    }
  }
  return reached;
}

// The component is borrowed. It must also be added with TeskSpec_add_component, because
// destruction goes through the table and not through this pointer.
void TeskSpec_set_system(TeskSpec_ptr self, TeskComponent_ptr component) {
  self->system = component;
}

TeskComponent_ptr TeskSpec_get_system(const TeskSpec_ptr self) {
  return self->system;
}

TeskComponent_ptr TeskSpec_get_system_component(const TeskSpec_ptr self) {
  return self->system;
}

bool TeskSpec_is_component_system(const TeskSpec_ptr self, const TeskComponent_ptr component) {
  // Names are compared by node and the component objects are not, so another component carrying
  // the same name node also counts as the system.
  return self->system != nullptr &&
         TeskComponent_get_name(component) == TeskComponent_get_name(self->system);
}

TeskComponent_ptr TeskSpec_get_component(const TeskSpec_ptr self, node_ptr name) {
  return lookup_component(self, name);
}

// Hands out the live table, not a copy: changes to it change the model, and the caller must not
// free it.
hash_ptr TeskSpec_get_component_assoc(const TeskSpec_ptr self) {
  return self->components;
}

void TeskSpec_set_component_assoc(TeskSpec_ptr self, hash_ptr table) {
  // The spec takes over the table: tesk_spec_deinit destroys the components in it and frees it.
  self->components = table;
}

Olist_ptr TeskSpec_get_component_list(const TeskSpec_ptr self) {
  return self->component_list;
}

int TeskSpec_get_size(const TeskSpec_ptr self) {
  // Counts the entries of the table, thus the distinct type names.
  return self->components->num_entries;
}

// Instance to type in one step, for plain subcomponents. An instance the component does not have
// yields a null type name, which the lookup turns into null.
TeskComponent_ptr TeskSpec_get_subcomponent(const TeskSpec_ptr self,
                                            const TeskComponent_ptr component, node_ptr instance) {
  return lookup_component(self, TeskComponent_get_sub_type_name(component, instance));
}

// The instance a dotted name starts from and its local name; false for a
// name without context.
static bool split_name(KorvuEnv_ptr env, node_ptr name, node_ptr* context, node_ptr* local) {
  // An empty context is dropped first, so a name that merely carries one counts as having none. A
  // dotted name nests to the left: a.b.c splits into context a.b and local name c.
  node_ptr n = TeskNode_remove_nil_context_from_expr(env, name);
  // The outputs are written on success only, so callers set them beforehand. An index on top, as
  // in a.b[0], hides the dot and gives false; callers that accept elements strip it with
  // base_name.
  if (n == nullptr || node_get_type(n) != DOT || car(n) == nullptr) return false;
  *context = car(n);
  *local = cdr(n);
  return true;
}

TeskComponent_ptr TeskSpec_get_param_subcomponent(const TeskSpec_ptr self,
                                                  const TeskComponent_ptr component,
                                                  node_ptr instance) {
  return lookup_component(self, TeskComponent_get_param_sub_type(component, instance));
}

// The type of a plain, else of a parametric, subcomponent instance.
static TeskComponent_ptr any_subcomponent(const TeskSpec_ptr self,
                                          const TeskComponent_ptr component, node_ptr instance) {
  // Plain subcomponents win over parametric ones; null means that the instance is neither, or that
  // its type is unknown.
  TeskComponent_ptr sub = TeskSpec_get_subcomponent(self, component, instance);
  return sub != nullptr ? sub : TeskSpec_get_param_subcomponent(self, component, instance);
}

// The type name of an instance: the plain one, else the parametric one.
static node_ptr any_sub_type_name(const TeskComponent_ptr component, node_ptr instance) {
  // Keeps the same order of preference as any_subcomponent, so both agree on the type of an
  // instance.
  node_ptr type = TeskComponent_get_sub_type_name(component, instance);
  return type != nullptr ? type : TeskComponent_get_param_sub_type(component, instance);
}

// Finds the contract that a name such as i.c refers to: i selects the component type, c the
// contract in it. A name without an instance, or an unknown instance, gives null.
TeskContract_ptr TeskSpec_get_component_subcontract(const TeskSpec_ptr self,
                                                    const TeskComponent_ptr component,
                                                    node_ptr name) {
  KorvuEnv_ptr env = env_of(self);
  // An element of a replicated subcontract, i.c[k], is c[k] in i.
  node_ptr n = TeskNode_remove_nil_context_from_expr(env, name);
  // For i.c[2] the index node lies above the dot. The walk goes below it to find i, while n keeps
  // the index.
  node_ptr dotted = n;
  while (dotted != nullptr && node_get_type(dotted) == ARRAY) dotted = car(dotted);
  if (dotted == nullptr || node_get_type(dotted) != DOT || car(dotted) == nullptr) return nullptr;
  node_ptr instance = car(dotted);
  // Taken from n and not from dotted, so that the index survives: i.c[2] gives c[2] and not c.
  node_ptr local = TeskNode_get_uncontextualized_expr(node_env_node_mgr(env), n);
  TeskComponent_ptr sub = any_subcomponent(self, component, instance);
  if (sub == nullptr) return nullptr;
  TeskContract_ptr contract = TeskComponent_get_contract(sub, tesk_normalize(env, local));
  if (contract != nullptr) return contract;
  // Tried second, for contracts that exist only in parametric form; unlike the lookup above, it
  // gets the name without normalising it.
  return TESK_CONTRACT(TeskComponent_get_param_contract(sub, local));
}

TeskComponent_ptr TeskSpec_get_subsubcomponent_by_symbol(const TeskSpec_ptr self,
                                                         const TeskComponent_ptr component,
                                                         node_ptr path) {
  KorvuEnv_ptr env = env_of(self);
  TeskComponent_ptr c = component;
  node_ptr context = nullptr;
  node_ptr local = nullptr;
  if (split_name(env, path, &context, &local)) {
    // May come back null when the context is unknown; the test below covers this for both
    // branches.
    c = TeskSpec_get_subsubcomponent_by_symbol(self, component, context);
    path = local;
  } else {
    path = TeskNode_remove_nil_context_from_expr(env, path);
    // An element of an array below another instance, a[1].b[0], is the
    // element b[0] of a[1]: the index sits above the dot.
    node_ptr dot = path;
    while (dot != nullptr && node_get_type(dot) == ARRAY) dot = car(dot);
    // True only when an index sits above a dot. A plain a[1] ends the walk at a, which is no DOT,
    // and is looked up as it stands.
    if (dot != path && dot != nullptr && node_get_type(dot) == DOT && car(dot) != nullptr) {
      c = TeskSpec_get_subsubcomponent_by_symbol(self, component, car(dot));
      path = TeskNode_get_uncontextualized_expr(node_env_node_mgr(env), path);
    }
  }
  if (c == nullptr) return nullptr;
  // A path that names the component type itself, and not an instance in it, stands for that
  // component.
  if (sym_names_are_equal(env, path, TeskComponent_get_name(c))) return c;
  return lookup_component(self, any_sub_type_name(c, path));
}

// Depth first from the system; a type already on the current path is not
// entered again, so that an unchecked cyclic contract model ends.
static void collect_instances(const TeskSpec_ptr self, TeskComponent_ptr c, node_ptr prefix,
                              node_ptr type_name, Olist_ptr result,
                              std::vector<TeskComponent_ptr>& path) {
  KorvuEnv_ptr env = env_of(self);
  // The path holds the types from the system down to this one. Every entry is taken off again on
  // return, so the vector always describes the current branch.
  path.push_back(c);
  for (Oiter it = Olist_first(TeskComponent_get_sub_list(c)); !Oiter_is_end(it);
       it = Oiter_next(it)) {
    node_ptr instance = car(static_cast<node_ptr>(Oiter_element(it)));
    node_ptr t = TeskComponent_get_sub_type_name(c, instance);
    // Instance names are joined on the way down: with a below the system and b below a, the second
    // level yields a.b.
    node_ptr instance_path = CompileFlatten_concat_contexts(env, prefix, instance);
    if (sym_names_are_equal(env, t, type_name)) {
      Olist_append(result, instance_path);
      // A matching instance is reported but not entered, so instances of the same type further
      // below it are not listed.
      continue;
    }
    TeskComponent_ptr sub = lookup_component(self, t);
    if (sub == nullptr) continue;
    bool on_path = false;
    // Compared with the current branch only and not with all types visited: if a and b are both of
    // type A, each is entered, and a.c and b.c are both found.
    for (TeskComponent_ptr p : path) on_path = on_path || p == sub;
    if (!on_path) collect_instances(self, sub, instance_path, type_name, result, path);
  }
  path.pop_back();
}

// Returns the full instance paths of a type in depth-first order, in a list the caller must
// destroy. The system itself is not among them, since the search looks at subcomponents, and
// parametric ones are not followed.
Olist_ptr TeskSpec_get_all_component_instances(const TeskSpec_ptr self,
                                               const TeskComponent_ptr type) {
  Olist_ptr result = Olist_create();
  // Without a system there is nothing to start from; the caller still gets a list, an empty one.
  if (self->system == nullptr) return result;
  std::vector<TeskComponent_ptr> path;
  collect_instances(self, self->system, nullptr, TeskComponent_get_name(type), result, path);
  return result;
}

bool TeskSpec_any_component_has_contract_refinement(const TeskSpec_ptr self) {
  for (Oiter it = Olist_first(self->component_list); !Oiter_is_end(it); it = Oiter_next(it)) {
    if (TeskComponent_has_contract_refinement(TESK_COMPONENT(Oiter_element(it)))) return true;
  }
  return false;
}

bool TeskSpec_contain_validation_props(const TeskSpec_ptr self) {
  for (Oiter it = Olist_first(self->component_list); !Oiter_is_end(it); it = Oiter_next(it)) {
    if (TeskComponent_contain_validation_props(TESK_COMPONENT(Oiter_element(it)))) return true;
  }
  return false;
}

// If several components declare the name, the first one in list order wins. Null means that none
// does.
TeskValidationProp_ptr TeskSpec_get_first_validation_prop(const TeskSpec_ptr self,
                                                          const char* name) {
  OLIST_FOREACH(self->component_list, it) {
    auto* c = TESK_COMPONENT(Oiter_element(it));
    // The component is asked for the property only after this check has found it declared there.
    if (TeskSyntacticCheck_is_validation_prop_declared(c, name)) {
      return TeskComponent_get_validation_prop(c, name);
    }
  }
  return nullptr;
}

hash_ptr TeskSpec_get_simple_symb_table(const TeskSpec_ptr self) {
  return self->enumerations;
}

void TeskSpec_set_simple_symb_table(TeskSpec_ptr self, hash_ptr table) {
  // The old table is freed before the new one is taken over, so the argument must not be the table
  // already in place. The spec frees the new one later.
  free_assoc(self->enumerations);
  self->enumerations = table;
}

hash_ptr TeskSpec_get_trace_registry(const TeskSpec_ptr self) {
  return self->traces;
}

node_ptr TeskSpec_get_time_port(const TeskSpec_ptr self) {
  return self->time_port;
}

void TeskSpec_set_time_port(TeskSpec_ptr self, node_ptr port) {
  self->time_port = port;
}

unsigned long TeskSpec_next_index_number(TeskSpec_ptr self) {
  // Gives 0, 1, 2 and so on, each number once per spec, so names built from them stay distinct.
  return self->index_names++;
}

// ---------------------------------------------------------------------------
// Symbols seen from a component

// The base name of an array element, else the name.
static node_ptr base_name(node_ptr name) {
  while (name != nullptr && node_get_type(name) == ARRAY) name = car(name);
  // a[1][2] is an index node over another index node; two steps leave a. For a.b[0] the result is
  // a.b, with its context still on it.
  return name;
}

// The name of a subcomponent symbol inside its type: i.p gives p, the
// element i.a[k] of an array port gives a[k].
static node_ptr local_name(KorvuEnv_ptr env, node_ptr name) {
  // Recurses through the indices down to the dot, removes the context there and puts the indices
  // back on the way up: i.a[1][2] becomes a[1][2].
  if (name == nullptr) return nullptr;
  if (node_get_type(name) == ARRAY) {
    // Built with NodeMgr_find_node, so equal names share one node and can be compared and looked
    // up by pointer.
    return NodeMgr_find_node(node_env_node_mgr(env), ARRAY, local_name(env, car(name)), cdr(name));
  }
  if (node_get_type(name) == DOT) return cdr(name);
  return name;
}

// The name is resolved in the component's own symbol table first. A port of a subcomponent is then
// answered by that subcomponent's type, under its local name.
int TeskSpec_get_var_direction(const TeskSpec_ptr self, const TeskComponent_ptr component,
                               node_ptr name) {
  node_ptr r = TeskSymbTable_resolve_symbol(TeskComponent_get_symb_table(component), name, nullptr);
  if (!TeskComponent_is_subcomponent_symbol(component, r)) {
    return TeskComponent_get_var_direction(component, r);
  }
  node_ptr instance = TeskComponent_get_symbol_comp_instance(component, r);
  TeskComponent_ptr sub = TeskSpec_get_subcomponent(self, component, instance);
  // 0 stands for no direction, here because the instance has no known plain type.
  if (sub == nullptr) return 0;
  return TeskComponent_get_var_direction(sub, local_name(env_of(self), r));
}

// Like TeskSpec_get_var_direction, but without the symbol table and with parametric ports and
// subcomponents included, so it does not depend on the subcomponent symbols having been declared.
int TeskSpec_get_param_var_direction(const TeskSpec_ptr self, const TeskComponent_ptr component,
                                     node_ptr name) {
  KorvuEnv_ptr env = env_of(self);
  node_ptr n = tesk_normalize(env, TeskNode_remove_nil_context_from_expr(env, name));
  TeskComponent_ptr c = component;
  if (TeskSpec_is_subcomponent_symbol_no_st(self, component, n)) {
    node_ptr instance = nullptr;
    node_ptr local = nullptr;
    // Cannot fail, as the test above has just split the same name. Only the instance is used; the
    // local name is taken from n so that an index on the port is kept.
    split_name(env, base_name(n), &instance, &local);
    c = any_subcomponent(self, component, instance);
    n = local_name(env, n);
  }
  const int direction = TeskComponent_get_var_direction(c, n);
  // The parametric declaration is consulted only when the plain one gives no direction.
  return direction != 0 ? direction : TeskComponent_get_param_var_direction(c, n);
}

bool TeskSpec_is_input_port(const TeskSpec_ptr self, const TeskComponent_ptr component,
                            node_ptr name) {
  return TeskSpec_get_var_direction(self, component, name) == TESK_DIRECTION_INPUT;
}

bool TeskSpec_is_output_port(const TeskSpec_ptr self, const TeskComponent_ptr component,
                             node_ptr name) {
  return TeskSpec_get_var_direction(self, component, name) == TESK_DIRECTION_OUTPUT;
}

bool TeskSpec_is_subcomponent_symbol(const TeskSpec_ptr, const TeskComponent_ptr component,
                                     node_ptr name) {
  return TeskComponent_is_subcomponent_symbol(component, name);
}

bool TeskSpec_is_sub_subcomponent_symbol(const TeskSpec_ptr, const TeskComponent_ptr component,
                                         node_ptr name) {
  return TeskComponent_is_sub_subcomponent_symbol(component, name);
}

bool TeskSpec_is_refinement_symbol(const TeskSpec_ptr, const TeskComponent_ptr component,
                                   node_ptr name) {
  return TeskComponent_is_refinement_symbol(component, name);
}

// Tests for presence only; the value found is ignored. Null arguments count as not declared, so
// callers may pass failed lookups straight in.
static bool declared_in(KorvuEnv_ptr env, TeskComponent_ptr c, node_ptr local) {
  void* value = nullptr;
  return c != nullptr && local != nullptr &&
         st_lookup(TeskComponent_get_simple_symb_table(c), tesk_normalize(env, local), &value) != 0;
}

// Decides from the symbols of the subcomponent's type whether the name is a port or other symbol
// one level down. a.p and a[0].p qualify if p is declared in the type of a; p has no context and
// a.b.p has one too many.
bool TeskSpec_is_subcomponent_symbol_no_st(const TeskSpec_ptr self,
                                           const TeskComponent_ptr component, node_ptr name) {
  KorvuEnv_ptr env = env_of(self);
  node_ptr context = nullptr;
  node_ptr local = nullptr;
  if (!split_name(env, base_name(name), &context, &local)) return false;
  if (node_get_type(base_name(context)) == DOT) return false;  // more than one context
  return declared_in(env, any_subcomponent(self, component, context), local);
}

bool TeskSpec_is_sub_subcomponent_symbol_no_st(const TeskSpec_ptr self,
                                               const TeskComponent_ptr component, node_ptr name) {
  KorvuEnv_ptr env = env_of(self);
  node_ptr context = nullptr;
  node_ptr local = nullptr;
  if (!split_name(env, base_name(name), &context, &local)) return false;
  // The counterpart of the test one level up: a.b.p goes on and a.p is refused, so no name
  // satisfies both functions.
  if (node_get_type(base_name(context)) != DOT) return false;  // a single context
  return declared_in(env, TeskSpec_get_subsubcomponent_by_symbol(self, component, context), local);
}

bool TeskSpec_is_stutter_var(const TeskSpec_ptr, const TeskComponent_ptr component, node_ptr name) {
  return Tesk_get_atom_from_symbol(name) == TeskComponent_get_stutter_var(component);
}

// Accepts op or a.op, where a is a plain subcomponent. The whole context is looked up as one
// instance, so a deeper path such as a.b.op is not followed from here.
TeskOperation_ptr TeskSpec_get_operation(const TeskSpec_ptr self, const TeskComponent_ptr component,
                                         node_ptr name) {
  node_ptr context = nullptr;
  node_ptr local = nullptr;
  if (!split_name(env_of(self), name, &context, &local)) {
    return TeskComponent_get_operation(component,
                                       TeskNode_remove_nil_context_from_expr(env_of(self), name));
  }
  TeskComponent_ptr sub = TeskSpec_get_subcomponent(self, component, context);
  return sub != nullptr ? TeskComponent_get_operation(sub, local) : nullptr;
}

TeskOperation_ptr TeskSpec_get_component_operation(const TeskSpec_ptr self,
                                                   const TeskComponent_ptr component,
                                                   node_ptr name) {
  KorvuEnv_ptr env = env_of(self);
  // The component itself decides whether the name belongs to a subcomponent, where
  // TeskSpec_get_operation goes by the dot alone.
  if (!TeskComponent_is_subcomponent_symbol(component, name)) {
    return TeskComponent_get_operation(component, TeskNode_remove_nil_context_from_expr(env, name));
  }
  node_ptr instance = TeskComponent_get_symbol_comp_instance(component, name);
  TeskComponent_ptr sub = TeskSpec_get_subcomponent(self, component, instance);
  if (sub == nullptr) return nullptr;
  // local_name takes off the instance but keeps an index, because the operation is known in its
  // type without the context.
  return TeskComponent_get_operation(
      sub, local_name(env, TeskNode_remove_nil_context_from_expr(env, name)));
}

bool TeskSpec_is_symbol_operation(const TeskSpec_ptr self, const TeskComponent_ptr component,
                                  node_ptr name) {
  node_ptr context = nullptr;
  node_ptr local = nullptr;
  if (!split_name(env_of(self), name, &context, &local)) {
    return TeskComponent_is_symbol_operation(component, name);
  }
  // Unlike the operation getters, this follows a context of any depth, so a.b.op is judged in the
  // type of a.b.
  TeskComponent_ptr c = TeskSpec_get_subsubcomponent_by_symbol(self, component, context);
  return c != nullptr && TeskComponent_is_symbol_operation(c, local);
}

// A generated port of an operation, put in the instance of the operation's
// name when it names a subcomponent's operation.
static node_ptr operation_port(const TeskComponent_ptr c, node_ptr op_name, node_ptr port) {
  // A port of the component's own operation keeps its name; for an operation of instance a, port p
  // becomes a.p.
  if (!TeskComponent_is_subcomponent_symbol(c, op_name)) return port;
  KorvuEnv_ptr env = node_env_of(c);
  return NodeMgr_find_node(node_env_node_mgr(env), DOT,
                           TeskComponent_get_symbol_comp_instance(c, op_name), port);
}

// Prints the message with the line and text of the connection, then leaves with status 1. Callers
// rely on it not returning: they use the checked pointers afterwards without another test.
[[noreturn]] static void operation_connection_error(KorvuEnv_ptr env, const char* fmt,
                                                    node_ptr connection) {
  StreamMgr_nprint_error(node_env_streams(env), node_env_wff_printer(env), fmt,
                         node_get_lineno(connection), connection);
  ErrorMgr_korvu_exit(node_env_error_mgr(env), 1);
}

// Replaces a connection between two operations by one connection for each pair of their generated
// ports. The original connection is left for the caller to remove.
static void expand_operation_connection(TeskSpec_ptr self, TeskComponent_ptr c, node_ptr connection,
                                        TeskOperation_ptr o1) {
  KorvuEnv_ptr env = env_of(self);
  node_ptr target = car(connection);
  node_ptr source = cdr(connection);
  TeskOperation_ptr o2 = nullptr;
  // The source must be an operation too; a null source, an expression or another symbol leaves o2
  // null and ends in the error below.
  if (source != nullptr && Node_is_symbol(source) && TeskComponent_is_symbol_operation(c, source)) {
    o2 = TeskSpec_get_component_operation(self, c, source);
  }
  if (o2 == nullptr) {
    operation_connection_error(
        env, "Error: definition over an operation and another symbol at line %d:\n%N\n",
        connection);
  }
  NodeMgr_ptr nmgr = node_env_node_mgr(env);
  Olist_ptr ports1 = TeskOperation_get_generated_symbols(o1);
  Olist_ptr ports2 = TeskOperation_get_generated_symbols(o2);
  Oiter i1 = Olist_first(ports1);
  Oiter i2 = Olist_first(ports2);
  // Ports are matched purely by position, so both operations must generate theirs in the same
  // order.
  for (; !Oiter_is_end(i1) && !Oiter_is_end(i2); i1 = Oiter_next(i1), i2 = Oiter_next(i2)) {
    auto* raw1 = static_cast<node_ptr>(Oiter_element(i1));
    node_ptr p1 = operation_port(c, target, raw1);
    node_ptr p2 = operation_port(c, source, static_cast<node_ptr>(Oiter_element(i2)));
    // The first child of a connection is the side being defined. A port controlled by the callee
    // is defined on the target from the source; any other port runs the opposite way. The question
    // is put with the raw name, as o1 lists its ports without an instance.
    node_ptr added = TeskOperation_is_callee_controlled(o1, raw1)
                         ? NodeMgr_find_node(nmgr, TESK_CONNECTION, p1, p2)
                         : NodeMgr_find_node(nmgr, TESK_CONNECTION, p2, p1);
    TeskComponent_add_connection(c, added);
    if (opt_verbose_level_ge(node_env_options(env), 1)) {
      StreamMgr_nprint_error(node_env_streams(env), node_env_wff_printer(env),
                             "%s Added define \n%N\n", "TeskSpec_declare_operation_connections",
                             added);
    }
  }
}

// Rewrites operation connections into port connections in every component. Mixing an operation
// with something that is none ends the program with an error, whichever side the operation is on.
void TeskSpec_declare_operation_connections(TeskSpec_ptr self) {
  KorvuEnv_ptr env = env_of(self);
  for (node_ptr key : tesk_assoc_keys(self->components)) {
    auto* c = TESK_COMPONENT(find_assoc(self->components, key));
    // A copy of the list is walked, because the expansion adds connections to the very list being
    // read.
    std::vector<node_ptr> connections;
    for (Oiter it = Olist_first(TeskComponent_get_connection_list(c)); !Oiter_is_end(it);
         it = Oiter_next(it)) {
      connections.push_back(static_cast<node_ptr>(Oiter_element(it)));
    }
    // Removal waits until all connections of the component have been checked and expanded.
    std::vector<node_ptr> dropped;
    for (node_ptr connection : connections) {
      node_ptr target = car(connection);
      node_ptr source = cdr(connection);
      TeskOperation_ptr o1 = TeskComponent_is_symbol_operation(c, target)
                                 ? TeskSpec_get_component_operation(self, c, target)
                                 : nullptr;
      if (o1 != nullptr) {
        expand_operation_connection(self, c, connection, o1);
        dropped.push_back(connection);
        continue;
      }
      // Only a plain symbol can name an operation as a whole, so other sources need no further
      // check.
      if (source == nullptr || !Node_is_symbol(source)) continue;
      node_ptr context = nullptr;
      // Preset for a source without context, since split_name leaves its outputs alone when it
      // returns false.
      node_ptr local = source;
      TeskComponent_ptr owner = c;
      if (split_name(env, source, &context, &local)) {
        owner = TeskSpec_get_subsubcomponent_by_symbol(self, c, context);
      }
      // The target is known not to be an operation at this point, so an operation as source is a
      // mismatch.
      if (owner != nullptr && TeskComponent_is_symbol_operation(owner, local)) {
        operation_connection_error(
            env, "Error: definition over a non-operation an operation at line %d:\n%N\n",
            connection);
      }
    }
    for (node_ptr connection : dropped) TeskComponent_remove_connection(c, connection);
  }
}

// ---------------------------------------------------------------------------
// Refinement symbols

static Olist_ptr layers_of(SymbTable_ptr st, std::initializer_list<const char*> names) {
  // The list belongs to the caller, the layers to the symbol table. Layers the table does not have
  // are skipped, so the result may be empty.
  Olist_ptr layers = Olist_create();
  for (const char* name : names) {
    SymbLayer_ptr layer = SymbTable_get_layer(st, name);
    if (layer != nullptr) Olist_append(layers, layer);
  }
  return layers;
}

// Makes the symbols below a component known in its own table: its behaviour's state variables, the
// ports and deeper symbols of its subcomponents, and their operations. The types of the
// subcomponents must have been processed before, because their already merged layers are read
// here.
int TeskSpec_declare_component_refinement_vars(TeskSpec_ptr self, TeskComponent_ptr component,
                                               bool careful) {
  KorvuEnv_ptr env = env_of(self);
  NodeMgr_ptr nmgr = node_env_node_mgr(env);
  Logger_ptr logger = tesk_logger(env);
  OptsHandler_ptr opts = node_env_options(env);
  Logger_vlog(logger, opts, 3, "%s: ", "TeskSpec_declare_component_refinement_vars");
  Logger_vnlog(logger, node_env_wff_printer(env), opts, 3,
               "Declaring refinement symbols for component %N\n",
               TeskComponent_get_name(component));
  SymbTable_ptr st = TeskComponent_get_symb_table(component);
  HrcNode_ptr behaviour = TeskComponent_get_behaviour(component);
  if (behaviour != nullptr) {
    for (Oiter it = HrcNode_get_state_variables_iter(behaviour); !Oiter_is_end(it);
         it = Oiter_next(it)) {
      auto* pair = static_cast<node_ptr>(Oiter_element(it));
      // In careful mode a variable that the component already declares is passed over instead of
      // being declared again.
      if (careful && TeskComponent_is_symbol_declared(component, car(pair))) continue;
      TeskComponent_declare_refinement_var(component, NodeMgr_new_node(nmgr, VAR, pair, nullptr));
    }
  }
  SymbLayer_ptr sub_layer = SymbTable_get_layer(st, TESK_SUB_COMPONENTS_LAYER);
  SymbLayer_ptr sub_sub_layer = SymbTable_get_layer(st, TESK_SUB_SUB_COMPONENTS_LAYER);
  for (Oiter it = Olist_first(TeskComponent_get_sub_list(component)); !Oiter_is_end(it);
       it = Oiter_next(it)) {
    node_ptr instance = car(static_cast<node_ptr>(Oiter_element(it)));
    TeskComponent_ptr type = TeskSpec_get_subcomponent(self, component, instance);
    if (type == nullptr) continue;
    SymbTable_ptr type_st = TeskComponent_get_symb_table(type);
    // The prefix that the merged symbols get: port p of the type appears as a.p for instance a.
    node_ptr context = CompileFlatten_concat_contexts(env, nullptr, instance);
    Olist_ptr interface = layers_of(type_st, {TESK_COMPONENT_INTERFACE_LAYER});
    // What lies one or more levels below the type lies at least two below this component. If a has
    // an instance b with port p, b.p in the type of a becomes a.b.p in the sub-sub layer here.
    Olist_ptr below =
        layers_of(type_st, {TESK_SUB_COMPONENTS_LAYER, TESK_SUB_SUB_COMPONENTS_LAYER});
    try {
      Tesk_merge_symb_tables(st, type_st, interface, sub_layer, context, nullptr, careful);
      Tesk_merge_symb_tables(st, type_st, below, sub_sub_layer, context, nullptr, careful);
    } catch (...) {
      // The merge can throw, and the two lists have no owner but this function.
      Olist_destroy(interface);
      Olist_destroy(below);
      throw;
    }
    Olist_destroy(interface);
    Olist_destroy(below);
    for (Oiter op = Olist_first(TeskComponent_get_operation_list(type)); !Oiter_is_end(op);
         op = Oiter_next(op)) {
      node_ptr op_name = TeskOperation_get_name(TESK_OPERATION(Oiter_element(op)));
      // Operations are not part of the merged layers, so they are registered one by one under the
      // instance, as in a.op.
      TeskComponent_add_sub_operation(component, NodeMgr_find_node(nmgr, DOT, instance, op_name));
    }
  }
  // Zero is the sole result; a failed merge reaches the caller as an exception.
  return 0;
}

// Every refined component once, after all the components below it. A
// component is marked before its subcomponents are visited, so that an
// unchecked cyclic contract model ends.
static void declare_refinement_vars_rec(TeskSpec_ptr self, TeskComponent_ptr c, hash_ptr visited,
                                        bool careful) {
  // Unrefined components end the descent, and a subcomponent of unknown type arrives here as null.
  if (c == nullptr || !TeskComponent_is_refined(c)) return;
  if (find_assoc(visited, c) != nullptr) return;
  // The component serves as its own value, since the table is only asked whether an entry exists.
  insert_assoc(visited, c, c);
  for (Oiter it = Olist_first(TeskComponent_get_sub_list(c)); !Oiter_is_end(it);
       it = Oiter_next(it)) {
    node_ptr instance = car(static_cast<node_ptr>(Oiter_element(it)));
    declare_refinement_vars_rec(self, TeskSpec_get_subcomponent(self, c, instance), visited,
                                careful);
  }
  // Placed after the loop so that the children's layers are complete when they are merged into
  // this component.
  TeskSpec_declare_component_refinement_vars(self, c, careful);
}

int TeskSpec_declare_refinement_vars(TeskSpec_ptr self, bool careful) {
  // Shared by the walk from the system and the walk over the list, so a component reached by both
  // is declared once.
  hash_ptr visited = new_assoc();
  try {
    declare_refinement_vars_rec(self, self->system, visited, careful);
    // The declaration and type checks walk every component type, also those
    // that the system's tree does not reach: their subcomponent symbols must
    // be known as well, or a well-formed unused composite is refused.
    OLIST_FOREACH(self->component_list, it) {
      declare_refinement_vars_rec(self, TESK_COMPONENT(Oiter_element(it)), visited, careful);
    }
  } catch (...) {
    free_assoc(visited);
    throw;
  }
  free_assoc(visited);
  return 0;
}

// ---------------------------------------------------------------------------
// Language flags and tests

#define TESK_SPEC_FLAG(query, setter, clearer, flag) \
  bool query(const TeskSpec_ptr self) {              \
    return self->flags[flag] != 0;                   \
  }                                                  \
  void setter(TeskSpec_ptr self) {                   \
    self->flags[flag] = 1;                           \
  }                                                  \
  void clearer(TeskSpec_ptr self) {                  \
    self->flags[flag] = 0;                           \
  }

// Each use defines a query, a setter and a clearer for one flag. Flags are not counted: however
// often a feature was set, a single clear removes it.
TESK_SPEC_FLAG(TeskSpec_is_synchronous, TeskSpec_set_synchronous, TeskSpec_unset_synchronous,
               FLAG_SYNCHRONOUS)
TESK_SPEC_FLAG(TeskSpec_is_there_der, TeskSpec_set_is_there_der, TeskSpec_unset_is_there_der,
               FLAG_DER)
TESK_SPEC_FLAG(TeskSpec_is_there_continuous, TeskSpec_set_is_there_continuous,
               TeskSpec_unset_is_there_continuous, FLAG_CONTINUOUS)
TESK_SPEC_FLAG(TeskSpec_is_there_event_clock_op, TeskSpec_set_is_there_event_clock_op,
               TeskSpec_unset_is_there_event_clock_op, FLAG_EVENT_CLOCK)
TESK_SPEC_FLAG(TeskSpec_is_there_at_op, TeskSpec_set_is_there_at_op, TeskSpec_unset_is_there_at_op,
               FLAG_AT)
TESK_SPEC_FLAG(TeskSpec_is_there_timed_op, TeskSpec_set_is_there_timed_op,
               TeskSpec_unset_is_there_timed_op, FLAG_TIMED)
TESK_SPEC_FLAG(TeskSpec_is_there_within_op, TeskSpec_set_is_there_within_op,
               TeskSpec_unset_is_there_within_op, FLAG_WITHIN)
TESK_SPEC_FLAG(TeskSpec_is_there_clock_var, TeskSpec_set_is_there_clock_var,
               TeskSpec_unset_is_there_clock_var, FLAG_CLOCK)
TESK_SPEC_FLAG(TeskSpec_is_required_discrete_time, TeskSpec_set_required_discrete_time,
               TeskSpec_unset_required_discrete_time, FLAG_REQ_DISCRETE)
TESK_SPEC_FLAG(TeskSpec_is_required_hybrid_time, TeskSpec_set_required_hybrid_time,
               TeskSpec_unset_required_hybrid_time, FLAG_REQ_HYBRID)
TESK_SPEC_FLAG(TeskSpec_is_required_timed, TeskSpec_set_required_timed,
               TeskSpec_unset_required_timed, FLAG_REQ_TIMED)
TESK_SPEC_FLAG(TeskSpec_are_stutter_vars_declared, TeskSpec_set_stutter_vars_declared,
               TeskSpec_unset_stutter_vars_declared, FLAG_STUTTER_DECLARED)

void tesk_spec_set_language_requires_quendle(TeskSpec_ptr self) {
  // Has no query of its own; the flag shows through TeskSpec_is_quendle_required and
  // TeskSpec_does_language_require_quendle.
  self->flags[FLAG_QUENDLE] = 1;
}

void tesk_spec_unset_language_requires_quendle(TeskSpec_ptr self) {
  self->flags[FLAG_QUENDLE] = 0;
}

void tesk_spec_set_real_constant(TeskSpec_ptr self) {
  // There is no clearer for this flag; once set, it stays for the life of the spec and is carried
  // over to copies.
  self->flags[FLAG_REAL_CONSTANT] = 1;
}

bool TeskSpec_has_real_constant(const TeskSpec_ptr self) {
  return self->flags[FLAG_REAL_CONSTANT] != 0;
}

static bool any_flag(const TeskSpec_ptr self, std::initializer_list<TeskSpecFlag> flags) {
  for (TeskSpecFlag f : flags) {
    if (self->flags[f] != 0) return true;
  }
  return false;
}

bool TeskSpec_is_interpretable_over_discrete_time(const TeskSpec_ptr self) {
  // Of the timing features, the at and within operators do not stand in the way of discrete time,
  // so they are absent from this list.
  return !any_flag(self, {FLAG_CONTINUOUS, FLAG_DER, FLAG_EVENT_CLOCK, FLAG_TIMED, FLAG_CLOCK});
}

bool TeskSpec_is_interpretable_over_timed(const TeskSpec_ptr self) {
  return !any_flag(self, {FLAG_CONTINUOUS, FLAG_DER});
}

bool TeskSpec_is_interpretable_over_hybrid_time(const TeskSpec_ptr self) {
  // The derivative and continuous flags are allowed here but exclude the other two domains. A
  // model with a derivative and an at operator therefore fits none of the three.
  return !any_flag(self, {FLAG_AT, FLAG_TIMED, FLAG_WITHIN, FLAG_CLOCK});
}

// A constant such as 0.5 has no Boolean encoding: in discrete time too it
// needs the SMT engines (the BDD evaluator and the SAT encoding stopped on
// it with an internal error).
bool TeskSpec_is_quendle_required(const TeskSpec_ptr self) {
  return any_flag(self,
                  {FLAG_QUENDLE, FLAG_CONTINUOUS, FLAG_DER, FLAG_EVENT_CLOCK, FLAG_REAL_CONSTANT});
}

bool TeskSpec_does_language_require_quendle(const TeskSpec_ptr self) {
  // Narrower than TeskSpec_is_quendle_required: a derivative, an event clock operator or a real
  // constant alone makes that one true and this one false.
  return any_flag(self, {FLAG_QUENDLE, FLAG_CONTINUOUS});
}

// Every component must be supported; the first that is not settles the answer, and an empty model
// counts as supported.
bool TeskSpec_is_language_supported_by_ic3_smt(const TeskSpec_ptr self) {
  for (Oiter it = Olist_first(self->component_list); !Oiter_is_end(it); it = Oiter_next(it)) {
    if (!TeskComponent_is_language_supported_by_ic3_smt(TESK_COMPONENT(Oiter_element(it)))) {
      return false;
    }
  }
  return true;
}

// The answer depends on the time domain chosen in the environment as well as on the flags, so it
// can change without the spec being touched.
bool TeskSpec_is_bdd_algo_supported(const TeskSpec_ptr self) {
  switch (TeskTimeDomain_get_time_domain(env_of(self))) {
    case TESK_TIME_DOMAIN_TIMED:
      return false;
    case TESK_TIME_DOMAIN_HYBRID:
      // A constant such as 0.5 has no Boolean encoding either.
      return !any_flag(self, {FLAG_EVENT_CLOCK, FLAG_DER, FLAG_CONTINUOUS, FLAG_REAL_CONSTANT});
    case TESK_TIME_DOMAIN_DISCRETE:
      // Stricter than the hybrid case by one flag, FLAG_QUENDLE, which rules out the BDD algorithm
      // in discrete time only.
      return !TeskSpec_is_quendle_required(self);
    default:
      UTIL_REACHED_INVALID_CODE();
  }
}

// Timed and hybrid models get a fixed algorithm whatever their flags; only in discrete time do the
// flags matter.
int TeskSpec_get_default_algorithm(const TeskSpec_ptr self) {
  switch (TeskTimeDomain_get_time_domain(env_of(self))) {
    case TESK_TIME_DOMAIN_TIMED:
      return TESK_ALGO_IC3;
    case TESK_TIME_DOMAIN_HYBRID:
      return TESK_ALGO_KZENO;
    case TESK_TIME_DOMAIN_DISCRETE:
      // Agrees with TeskSpec_is_bdd_algo_supported: BDD is chosen exactly when that allows it. A
      // discrete model containing 0.5 gets IC3 instead.
      return TeskSpec_is_quendle_required(self) ? TESK_ALGO_IC3 : TESK_ALGO_BDD;
    default:
      UTIL_REACHED_INVALID_CODE();
  }
}

// ---------------------------------------------------------------------------
// Iterator

TeskSpecIter_ptr TeskSpecIter_create(const TeskSpec_ptr spec, int kind) {
  // The components are the one thing that can be iterated, under kind 1; another value is a
  // programming error.
  if (kind != 1) UTIL_REACHED_INVALID_CODE();
  TeskSpecIter_ptr self = ALLOC(TeskSpecIter_TAG, 1);
  self->spec = spec;
  // Points into the spec's own list, so the element it stands on must not be removed while the
  // iterator is in use. For an empty list it is at its end from the start.
  self->position = Olist_first(spec->component_list);
  self->kind = kind;
  return self;
}

void TeskSpecIter_next(TeskSpecIter_ptr self) {
  // Must not be called at the end; test TeskSpecIter_is_end first.
  self->position = Oiter_next(self->position);
}

bool TeskSpecIter_is_end(const TeskSpecIter_ptr self) {
  return Oiter_is_end(self->position);
}

TeskComponent_ptr TeskSpecIter_get_element(const TeskSpecIter_ptr self) {
  // Valid only while the iterator is not at its end. The component stays owned by the spec.
  return TESK_COMPONENT(Oiter_element(self->position));
}

void TeskSpecIter_destroy(TeskSpecIter_ptr self) {
  // Frees the iterator alone; the spec and its components are untouched, and null is accepted.
  if (self != nullptr) MMfree(self);
}
