/*
 * Holds everything known about one component type and answers questions about it. A declaration is
 * filed in a list and in the name-to-type table by one call and declared in a layer of the
 * component's symbol table by another; the name queries resolve a name first and then ask which
 * layer holds it. The hash tables are keyed by node address, so names are normalised or resolved
 * on the way in and again on lookup. Parametric members live in tables of their own, with sets
 * marking what has been instantiated. Late in the work the members are normalised, and the
 * constraint can be turned into a behaviour.
 */
#include "tesk/core/TeskComponent.h"

#include <algorithm>
#include <string>
#include <unordered_set>
#include <vector>

#include "korvu/core/compile/compile.h"
#include "korvu/core/compile/compileTypes.h"
#include "korvu/core/compile/compileFlatten.h"
#include "korvu/core/compile/compileUtil.h"
#include "korvu/core/compile/flattening/MasterCompileFlattener.h"
#include "korvu/core/compile/FlatHierarchy.h"
#include "korvu/core/compile/compileWrite.h"
#include "korvu/core/hrc/HrcNode.h"
#include "korvu/core/ltl/ltl.h"
#include "korvu/core/ltl/ltl2smv.h"
#include "korvu/core/node/NodeLineScope.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/utils/Tuples.h"
#include "korvu/core/utils/array.h"
#include "korvu/core/wff/rewriters/MasterWffRewriter.h"
#include "korvu/core/utils/EnvObject_private.h"
#include "korvu/core/utils/invalid_code.h"
#include "korvu/core/utils/util.h"
#include "korvu/core/wff/wff_env.h"
#include "senvil/core/hreltl/walkers/HreltlWalkers.h"
#include "tabri/core/ic3/ic3SmtLanguage.h"
#include "tesk/core/TeskEvent.h"
#include "tesk/core/TeskMessages.h"
#include "tesk/core/TeskSyntacticCheck.h"
#include "tesk/core/TeskValidationProp.h"
#include "tesk/core/param/ParamTeskConnection.h"
#include "tesk/core/param/ParamTeskContract.h"
#include "tesk/core/parser/tesk_node_kinds.h"
#include "tesk/core/teskInt.h"
#include "tesk/core/utils/TeskNode.h"
#include "tesk/core/utils/TeskSymbTable.h"

// The members of a component type: the plain ones, and the parametric ones
// (guarded or array-sized ports and subcomponents, connections and
// contracts over index ranges, parametric refinements, parameter values and
// assumptions) with the sets of those an instantiation has already replaced
// by plain members.
struct TeskComponent_TAG {
  // The base part stays first, since the object is passed around as ENV_OBJECT and OBJECT.
  EnvObject_TAG __parent__;
  // Declaration nodes in the order they were filed, either PORT or DIRECTED_PORT with the PORT as
  // its right child. Code that reads a name from this list has to cope with both shapes.
  Olist_ptr ports;
  Olist_ptr parameters;
  Olist_ptr timers;
  Olist_ptr delays;
  Olist_ptr contracts;
  // Normalised contract name to contract. The table owns the contracts; the list above holds the
  // same pointers in declaration order and frees nothing but itself.
  hash_ptr contract_table;
  Olist_ptr assertions;
  // Normalised name to the whole assertion node, from which the formula still has to be taken.
  hash_ptr assertion_table;
  Olist_ptr ref_assertions;
  hash_ptr ref_assertion_table;
  hash_ptr arch_params;
  Olist_ptr operations;
  hash_ptr operation_table;
  // Normalised operation names that belong to the refinement. They have no entry of their own in
  // the symbol table, so the name queries look here when a name is not declared.
  Set_t sub_operations;
  // Resolved name to direction code, stored as an integer in the pointer. An array variable has
  // one entry for itself and one for each element.
  hash_ptr directions;
  // The same codes for parametric ports, keyed by the name without empty contexts, because these
  // ports need not be in the symbol table yet.
  hash_ptr param_directions;
  Olist_ptr subs;
  // Normalised instance name to normalised type name. An array of subcomponents has an entry per
  // element here, not one for the array.
  hash_ptr sub_types;
  Olist_ptr connections;
  // Target node to source node. The key is the node as it stands in the connection, so whoever
  // replaces a connection's target must also move the entry.
  hash_ptr connection_table;
  // The connections prepared as a substitution, made again when they
  // change: every proof obligation of the component applies them.
  TeskNodeSubstitution* connection_substitution;
  // Normalised contract name to the set of its refiners. The table owns the sets, and an empty set
  // still marks the contract as refined.
  hash_ptr refinements;
  // Refined contract name (or parametric header) -> line of its REFINEDBY
  // declaration, for the messages about its refiners.
  hash_ptr refinement_lines;
  // Resolved define name -> line of its DEFINE.
  hash_ptr define_lines;
  // Atom of the printed property name to property. An entry counts as one reference, which is how
  // copies of a component share the same properties.
  hash_ptr validation_props;
  // The table's keys in declaration order: the table's own order follows
  // addresses, which differ between runs and builds.
  Olist_ptr validation_prop_order;
  // A conjunction that starts as TRUE. TRUE means that there is no constraint, and it is set back
  // to TRUE once the constraint has become part of the behaviour.
  node_ptr constraint;
  // Null until the first variable or constraint is added to it, and null is what the queries read
  // as having no behaviour.
  HrcNode_ptr behaviour;
  bool async;
  Olist_ptr param_subs;
  hash_ptr param_sub_table;
  Olist_ptr param_ports;
  // Keyed by the bare atom of the port's name, unlike the direction table, which is keyed by the
  // full name without empty contexts.
  hash_ptr param_port_table;
  Olist_ptr param_connections;  // owned
  // Members are the addresses of entries of param_connections, so a copy of the component needs a
  // set of its own built from the copied connections.
  Set_t instantiated_connections;
  Set_t instantiated_ports;
  Set_t instantiated_contracts;
  // Atoms of the refined contracts' names, not headers: a header with another guard for the same
  // contract gives the same answer.
  Set_t instantiated_refinements;
  Olist_ptr param_assumptions;
  Olist_ptr param_contracts;  // owned
  hash_ptr param_contract_table;
  hash_ptr param_refinements;  // owns the sets
  node_ptr name;
  // Normalised name to the type node as declared. An event port keeps its event type here, while
  // the symbol table knows it as a boolean.
  hash_ptr declarations;
  node_ptr stutter;
  SymbTable_ptr st;
  // Null for a component made from nothing; for a copy, the name its source had when the copy was
  // made.
  node_ptr source_name;
};

// A component's tables start small and grow as they fill: most hold a few
// entries, a specification may have tens of thousands of components, and
// the instantiation copies each; 127 empty bins a table made tens of
// kilobytes a component.
static hash_ptr small_table() {
  return new_assoc_with_size(7);
}

static void tesk_component_finalize(Object_ptr object, void* dummy);
static node_ptr param_sub_decl_type(const TeskComponent_ptr self, node_ptr entry);

// Layers created in every new component. The layer a symbol is declared in is what later tells
// interface, refinement and subcomponent symbols apart, so a symbol put in the wrong one changes
// the answers of the name queries below.
static const char* const tesk_component_layers[] = {
    TESK_COMPONENT_INTERFACE_LAYER, TESK_COMPONENT_REFINEMENT_LAYER, TESK_SUB_COMPONENTS_LAYER,
    TESK_SUB_SUB_COMPONENTS_LAYER, TESK_COMPONENT_INTERNAL_LAYER};

static KorvuEnv_ptr component_env_of(const TeskComponent_ptr self) {
  return node_env_of(self);
}

static NodeMgr_ptr component_nodes_of(const TeskComponent_ptr self) {
  return node_env_node_mgr(component_env_of(self));
}

// Gives the form under which the symbol table stores the name. It works for a name that is not
// declared yet, which lets declare_var and declare_define test for a clash before they declare.
// The direction and define line tables use this form as their key.
static node_ptr resolve(const TeskComponent_ptr self, node_ptr name) {
  return TeskSymbTable_resolve_symbol(self->st, name, nullptr);
}

// Gives the shared node for an expression, so that equal names become the same address. Without it
// a lookup with a freshly built name would miss the entry, since the tables compare keys as
// pointers.
static node_ptr normalize(const TeskComponent_ptr self, node_ptr n) {
  return tesk_normalize(component_env_of(self), n);
}

static SymbLayer_ptr layer_of(const TeskComponent_ptr self, const char* name) {
  return SymbTable_get_layer(self->st, name);
}

// Expects a name already resolved. A layer that does not exist answers false.
static bool in_layer(const TeskComponent_ptr self, const char* layer, node_ptr resolved) {
  SymbLayer_ptr l = layer_of(self, layer);
  return l != nullptr && SymbLayer_is_symbol_in_layer(l, resolved);
}

// Tells a missing key from a key stored with a null value, which find_assoc alone cannot do.
static bool has_key(hash_ptr table, const void* key) {
  void* value = nullptr;
  return st_lookup(table, key, &value) != 0;
}

// ST_DELETE makes the table drop the entry whose value was just released. After such a walk the
// table is empty but still alive: it can be filled again, or must be freed on its own.
static enum st_retval release_set(void*, void* value, void*) {
  Set_ReleaseSet(static_cast<Set_t>(value));
  return ST_DELETE;
}

static enum st_retval destroy_contract(void*, void* value, void*) {
  TeskContract_destroy(TESK_CONTRACT(value));
  return ST_DELETE;
}

static enum st_retval destroy_operation(void*, void* value, void*) {
  TeskOperation_destroy(TESK_OPERATION(value));
  return ST_DELETE;
}

// ---------------------------------------------------------------------------
// Life and identity

static void tesk_component_init(TeskComponent_ptr self, KorvuEnv_ptr env) {
  // Shared by creation and copying. All containers are made empty here; the symbol table is left
  // null because a new component creates one and a copy duplicates its source's.
  env_object_init(ENV_OBJECT(self), env);
  // Object_destroy reaches the component's own clean-up through this pointer.
  OBJECT(self)->finalize = tesk_component_finalize;
  self->ports = Olist_create();
  self->parameters = Olist_create();
  self->timers = Olist_create();
  self->delays = Olist_create();
  self->contracts = Olist_create();
  self->contract_table = small_table();
  self->assertions = Olist_create();
  self->assertion_table = small_table();
  self->ref_assertions = Olist_create();
  self->ref_assertion_table = small_table();
  self->arch_params = small_table();
  self->operations = Olist_create();
  self->operation_table = small_table();
  self->sub_operations = Set_MakeEmpty();
  self->directions = small_table();
  self->param_directions = small_table();
  self->subs = Olist_create();
  self->sub_types = small_table();
  self->connections = Olist_create();
  self->connection_table = small_table();
  self->connection_substitution = nullptr;
  self->refinements = small_table();
  self->refinement_lines = small_table();
  self->define_lines = small_table();
  self->validation_props = small_table();
  self->validation_prop_order = Olist_create();
  self->constraint = ExprMgr_true(wff_env_expr_mgr(env));
  self->behaviour = nullptr;
  self->async = false;
  self->param_subs = Olist_create();
  self->param_sub_table = small_table();
  self->param_ports = Olist_create();
  self->param_port_table = small_table();
  self->param_connections = Olist_create();
  self->instantiated_connections = Set_MakeEmpty();
  self->instantiated_ports = Set_MakeEmpty();
  self->instantiated_contracts = Set_MakeEmpty();
  self->instantiated_refinements = Set_MakeEmpty();
  self->param_assumptions = Olist_create();
  self->param_contracts = Olist_create();
  self->param_contract_table = small_table();
  self->param_refinements = small_table();
  self->name = nullptr;
  self->declarations = small_table();
  self->stutter = sym_intern(env, "stutter");
  self->st = nullptr;
  self->source_name = nullptr;
}

// All layers go into one class, which is also the default class of the table. Writing the flat
// model asks for the layers of the default class, so a layer left out of it would be missing
// there.
TeskComponent_ptr TeskComponent_create(KorvuEnv_ptr env) {
  TeskComponent_ptr self = ALLOC(TeskComponent_TAG, 1);
  tesk_component_init(self, env);
  self->st = TeskSymbTable_create(env);
  SymbTable_set_default_layers_class_name(self->st, MODEL_LAYERS_CLASS);
  for (const char* layer : tesk_component_layers) {
    SymbTable_create_layer(self->st, layer, SYMB_LAYER_POS_DEFAULT);
    SymbTable_layer_add_to_class(self->st, layer, MODEL_LAYERS_CLASS);
  }
  return self;
}

// Copies the contracts once, through the table, and then fills the copy's list by looking each id
// up in the new table, so that list and table share the same objects. This relies on a contract's
// id being equal to its key, which TeskComponent_add_contract arranges.
static hash_ptr copy_contracts(TeskComponent_ptr copy, const TeskComponent_ptr self) {
  hash_ptr table = small_table();
  for (node_ptr key : tesk_assoc_keys(self->contract_table)) {
    insert_assoc(table, key,
                 TeskContract_copy(TESK_CONTRACT(find_assoc(self->contract_table, key))));
  }
  for (Oiter it = Olist_first(self->contracts); !Oiter_is_end(it); it = Oiter_next(it)) {
    node_ptr id = TeskContract_get_id(TESK_CONTRACT(Oiter_element(it)));
    Olist_append(copy->contracts, find_assoc(table, id));
  }
  return table;
}

// As for contracts, list and table must end up with the same copies. An operation's own name is
// not rewritten to the table's key, so the list is matched through a temporary table from the
// original operation to its copy.
static hash_ptr copy_operations(TeskComponent_ptr copy, const TeskComponent_ptr self) {
  hash_ptr table = small_table();
  hash_ptr by_source = small_table();
  for (node_ptr key : tesk_assoc_keys(self->operation_table)) {
    auto* op = TESK_OPERATION(find_assoc(self->operation_table, key));
    TeskOperation_ptr op_copy = TeskOperation_copy(op);
    insert_assoc(table, key, op_copy);
    insert_assoc(by_source, op, op_copy);
  }
  for (Oiter it = Olist_first(self->operations); !Oiter_is_end(it); it = Oiter_next(it)) {
    Olist_append(copy->operations, find_assoc(by_source, Oiter_element(it)));
  }
  free_assoc(by_source);
  return table;
}

// The sets are duplicated, not shared, because each component releases the sets in its table when
// it is destroyed.
static hash_ptr copy_refinements(const TeskComponent_ptr self) {
  hash_ptr table = small_table();
  for (node_ptr key : tesk_assoc_keys(self->refinements)) {
    insert_assoc(table, key, Set_Copy(static_cast<Set_t>(find_assoc(self->refinements, key))));
  }
  return table;
}

// Takes over the new list and destroys the old one, leaving the elements alone. The new list must
// be a different object from the current one, since the old one goes first.
static void replace_list(Olist_ptr* field, Olist_ptr list) {
  Olist_destroy(*field);
  *field = list;
}

static void replace_set(Set_t* field, Set_t set) {
  Set_ReleaseSet(*field);
  *field = set;
}

static hash_ptr copy_set_values(hash_ptr source) {
  hash_ptr table = small_table();
  for (node_ptr key : tesk_assoc_keys(source)) {
    insert_assoc(table, key, Set_Copy(static_cast<Set_t>(find_assoc(source, key))));
  }
  return table;
}

// Each parametric connection copied in order; the copy's instantiated set
// holds the copies of the instantiated ones.
static void copy_param_connections(TeskComponent_ptr copy, const TeskComponent_ptr self) {
  OLIST_FOREACH(self->param_connections, it) {
    auto* connection = PARAM_TESK_CONNECTION(Oiter_element(it));
    ParamTeskConnection_ptr c = ParamTeskConnection_copy(connection);
    Olist_append(copy->param_connections, c);
    if (Set_IsMember(self->instantiated_connections, reinterpret_cast<node_ptr>(connection))) {
      copy->instantiated_connections =
          Set_AddMember(copy->instantiated_connections, reinterpret_cast<node_ptr>(c));
    }
  }
}

// Each parametric contract copied in order; the table is rebuilt from the
// copies under their normalised names.
static void copy_param_contracts(TeskComponent_ptr copy, const TeskComponent_ptr self) {
  OLIST_FOREACH(self->param_contracts, it) {
    ParamTeskContract_ptr c = ParamTeskContract_copy(PARAM_TESK_CONTRACT(Oiter_element(it)));
    Olist_append(copy->param_contracts, c);
    insert_assoc(copy->param_contract_table,
                 tesk_normalize(component_env_of(copy), ParamTeskContract_get_id(c)), c);
  }
}

// Copies to different depths. Contracts, operations, parametric connections and contracts, refiner
// sets, symbol table and behaviour are duplicated; parse nodes are shared; validation properties
// are shared under a reference count. The prepared connection substitution is not copied, so the
// copy makes its own when it first applies its connections.
TeskComponent_ptr TeskComponent_copy(const TeskComponent_ptr self) {
  TeskComponent_ptr copy = ALLOC(TeskComponent_TAG, 1);
  // Everything below replaces or fills containers this call has made, which is why each plain
  // table is freed before a copied one takes its place.
  tesk_component_init(copy, component_env_of(self));
  env_object_copy_aux(ENV_OBJECT(self), ENV_OBJECT(copy));
  copy->name = self->name;
  // The immediate source counts, not the first one: if A is copied, the copy renamed B and B
  // copied again, the last copy reports B.
  copy->source_name = self->name;
  replace_list(&copy->ports, Olist_copy(self->ports));
  replace_list(&copy->parameters, Olist_copy(self->parameters));
  replace_list(&copy->timers, Olist_copy(self->timers));
  replace_list(&copy->delays, Olist_copy(self->delays));
  replace_list(&copy->subs, Olist_copy(self->subs));
  replace_list(&copy->validation_prop_order, Olist_copy(self->validation_prop_order));
  replace_list(&copy->connections, Olist_copy(self->connections));
  replace_list(&copy->assertions, Olist_copy(self->assertions));
  replace_list(&copy->ref_assertions, Olist_copy(self->ref_assertions));
  free_assoc(copy->contract_table);
  copy->contract_table = copy_contracts(copy, self);
  free_assoc(copy->operation_table);
  copy->operation_table = copy_operations(copy, self);
  free_assoc(copy->refinements);
  copy->refinements = copy_refinements(self);
  free_assoc(copy->refinement_lines);
  copy->refinement_lines = copy_assoc(self->refinement_lines);
  free_assoc(copy->define_lines);
  copy->define_lines = copy_assoc(self->define_lines);
  free_assoc(copy->param_refinements);
  copy->param_refinements = copy_set_values(self->param_refinements);
  replace_list(&copy->param_subs, Olist_copy(self->param_subs));
  replace_list(&copy->param_ports, Olist_copy(self->param_ports));
  replace_list(&copy->param_assumptions, Olist_copy(self->param_assumptions));
  copy_param_connections(copy, self);
  copy_param_contracts(copy, self);
  replace_set(&copy->instantiated_ports, Set_Copy(self->instantiated_ports));
  replace_set(&copy->instantiated_contracts, Set_Copy(self->instantiated_contracts));
  replace_set(&copy->instantiated_refinements, Set_Copy(self->instantiated_refinements));
  // Keys and values of these tables are nodes or integers that the component does not own, so
  // copying the entries is enough. The validation properties are the exception, and the loop after
  // this one deals with them.
  const std::pair<hash_ptr*, hash_ptr> shallow[] = {
      {&copy->connection_table, self->connection_table},
      {&copy->sub_types, self->sub_types},
      {&copy->declarations, self->declarations},
      {&copy->directions, self->directions},
      {&copy->param_directions, self->param_directions},
      {&copy->arch_params, self->arch_params},
      {&copy->param_sub_table, self->param_sub_table},
      {&copy->param_port_table, self->param_port_table},
      {&copy->validation_props, self->validation_props},
      {&copy->assertion_table, self->assertion_table},
      {&copy->ref_assertion_table, self->ref_assertion_table}};
  for (const auto& [field, source] : shallow) {
    free_assoc(*field);
    *field = copy_assoc(source);
  }
  // Each table gives back one reference per property when its component is destroyed. Without
  // taking one here, destroying either component would pull the properties from under the other.
  for (node_ptr key : tesk_assoc_keys(copy->validation_props)) {
    TeskValidationProp_acquire(
        static_cast<TeskValidationProp_ptr>(find_assoc(copy->validation_props, key)));
  }
  copy->sub_operations = Set_Copy(self->sub_operations);
  copy->constraint = self->constraint;
  copy->async = self->async;
  copy->stutter = self->stutter;
  copy->st = SymbTable_copy(self->st, nullptr);
  copy->behaviour = self->behaviour != nullptr ? HrcNode_copy(self->behaviour) : nullptr;
  return copy;
}

void TeskComponent_destroy(TeskComponent_ptr self) {
  if (self != nullptr) Object_destroy(OBJECT(self), nullptr);
}

// Lists go without touching their elements, because the objects they name are freed through the
// owning tables. The parametric connections and contracts are the other way round: their lists own
// them.
static void tesk_component_deinit(TeskComponent_ptr self) {
  self->name = nullptr;
  for (Olist_ptr list : {self->ports, self->parameters, self->timers, self->delays, self->contracts,
                         self->subs, self->connections, self->operations, self->assertions,
                         self->ref_assertions, self->validation_prop_order}) {
    Olist_destroy(list);
  }
  // Two steps for an owning table: the walk destroys the values and empties it, then the table
  // itself is freed. Freeing alone would lose the contracts.
  clear_assoc_and_free_entries(self->contract_table, destroy_contract);
  free_assoc(self->contract_table);
  clear_assoc_and_free_entries(self->refinements, release_set);
  free_assoc(self->refinements);
  clear_assoc_and_free_entries(self->operation_table, destroy_operation);
  free_assoc(self->operation_table);
  Set_ReleaseSet(self->sub_operations);
  // The references are given back while the table can still be read; it is freed with the plain
  // tables just below.
  for (node_ptr key : tesk_assoc_keys(self->validation_props)) {
    TeskValidationProp_destroy(
        static_cast<TeskValidationProp_ptr>(find_assoc(self->validation_props, key)));
  }
  for (hash_ptr table : {self->connection_table, self->sub_types, self->declarations,
                         self->directions, self->validation_props, self->assertion_table,
                         self->ref_assertion_table, self->refinement_lines, self->define_lines}) {
    free_assoc(table);
  }
  if (self->connection_substitution != nullptr) {
    TeskNode_substitution_destroy(self->connection_substitution);
  }
  TeskSymbTable_destroy(self->st);
  // These are destroyed by walking their lists, so the lists themselves can be freed only
  // afterwards.
  OLIST_FOREACH(self->param_connections, it) {
    ParamTeskConnection_destroy(PARAM_TESK_CONNECTION(Oiter_element(it)));
  }
  OLIST_FOREACH(self->param_contracts, it) {
    ParamTeskContract_destroy(PARAM_TESK_CONTRACT(Oiter_element(it)));
  }
  for (Olist_ptr list : {self->param_connections, self->param_contracts, self->param_subs,
                         self->param_ports, self->param_assumptions}) {
    Olist_destroy(list);
  }
  clear_assoc_and_free_entries(self->param_refinements, release_set);
  for (hash_ptr table : {self->param_contract_table, self->param_refinements, self->param_sub_table,
                         self->param_port_table, self->param_directions, self->arch_params}) {
    free_assoc(table);
  }
  for (Set_t set : {self->instantiated_connections, self->instantiated_ports,
                    self->instantiated_contracts, self->instantiated_refinements}) {
    Set_ReleaseSet(set);
  }
  if (self->behaviour != nullptr) HrcNode_destroy(self->behaviour);
  // The base part is taken down last, after all members that were made for its environment.
  env_object_deinit(ENV_OBJECT(self));
}

static void tesk_component_finalize(Object_ptr object, void*) {
  TeskComponent_ptr self = TESK_COMPONENT(object);
  tesk_component_deinit(self);
  MMfree(self);
}

node_ptr TeskComponent_get_name(const TeskComponent_ptr self) {
  return self->name;
}

// The text is newly made by the printer and belongs to the caller, who frees it.
char* TeskComponent_get_name_as_string(const TeskComponent_ptr self) {
  return sprint_node(node_env_wff_printer(component_env_of(self)), self->name);
}

// Only the current name changes. The name recorded at copying stays, which is how a renamed copy
// can still be traced to its source.
void TeskComponent_set_name(TeskComponent_ptr self, node_ptr name) {
  self->name = normalize(self, name);
}

node_ptr TeskComponent_get_original_name(const TeskComponent_ptr self) {
  return self->source_name;
}

SymbTable_ptr TeskComponent_get_symb_table(const TeskComponent_ptr self) {
  return self->st;
}

// Takes over the given table and destroys the present one first, so the two must not be the same
// object.
void TeskComponent_set_symb_table(TeskComponent_ptr self, SymbTable_ptr st) {
  TeskSymbTable_destroy(self->st);
  self->st = st;
}

hash_ptr TeskComponent_get_simple_symb_table(const TeskComponent_ptr self) {
  return self->declarations;
}

void TeskComponent_set_simple_symb_table(TeskComponent_ptr self, hash_ptr table) {
  free_assoc(self->declarations);
  self->declarations = table;
}

// Hands out the component's own list, not a copy. Changes to it change the component, and a
// pointer kept across TeskComponent_set_var_list is left dangling because that call destroys the
// list.
Olist_ptr TeskComponent_get_var_list(const TeskComponent_ptr self) {
  return self->ports;
}

Olist_ptr TeskComponent_get_frozenvar_list(const TeskComponent_ptr self) {
  return self->parameters;
}

Olist_ptr TeskComponent_get_timer_list(const TeskComponent_ptr self) {
  return self->timers;
}

Olist_ptr TeskComponent_get_delay_list(const TeskComponent_ptr self) {
  return self->delays;
}

// Exchanges the list alone. The symbol table, the declared types and the directions keep what they
// had, so a caller that adds or drops ports has to update those as well.
void TeskComponent_set_var_list(TeskComponent_ptr self, Olist_ptr list) {
  replace_list(&self->ports, list);
}

void TeskComponent_set_frozenvar_list(TeskComponent_ptr self, Olist_ptr list) {
  replace_list(&self->parameters, list);
}

// ---------------------------------------------------------------------------
// Declarations

static bool is_event_type(NodeMgr_ptr nmgr, node_ptr type) {
  // Compares node kinds, and for an array goes on to its element type in the right child, so an
  // array of arrays of events counts as an event type too. A missing type does not.
  if (type == nullptr) return false;
  if (node_get_type(type) == node_get_type(TeskEvent_find_event_type(nmgr))) return true;
  return node_get_type(type) == ARRAY_TYPE && is_event_type(nmgr, cdr(type));
}

// A function parameter over events is refused as the compiler refuses a
// function over any type it cannot take (a clock, a continuous value): the
// compiler itself knows no event type and stopped the program on one.
static void check_function_event_types(TeskComponent_ptr self, NodeMgr_ptr nmgr, node_ptr name,
                                       node_ptr type) {
  if (type == nullptr || node_get_type(type) != NFUNCTION_TYPE) return;
  // The right child of a function type is the result and the left child the list of argument
  // types. When both contain events, the message speaks of the result.
  const bool result = is_event_type(nmgr, cdr(type));
  bool argument = false;
  for (node_ptr l = car(type); l != nullptr; l = cdr(l)) {
    argument = argument || is_event_type(nmgr, car(l));
  }
  if (!result && !argument) return;
  KorvuEnv_ptr env = component_env_of(self);
  ErrorMgr_ptr errmgr = node_env_error_mgr(env);
  ErrorMgr_start_parsing_err(errmgr);
  StreamMgr_ptr streams = node_env_streams(env);
  StreamMgr_nprint_error(streams, node_env_wff_printer(env), "Declaration of function '%N':\n",
                         name);
  StreamMgr_print_error(streams, result ? "Error: Currently allowed return types are boolean, "
                                          "integer, real and (un)signed words\n"
                                        : "Error: Currently allowed arguments types are boolean, "
                                          "integer, real and (un)signed words\n");
  ErrorMgr_finish_parsing_err(errmgr);
}

// The line of the user's port declaration of the name, other than the one
// being declared, 0 when none is known. The stutter port an asynchronous
// composition adds has no line of its own: a clash with the user's port
// of that name is the user's declaration.
static int earlier_port_line(TeskComponent_ptr self, node_ptr resolved, node_ptr decl) {
  OLIST_FOREACH(self->ports, it) {
    auto* port = static_cast<node_ptr>(Oiter_element(it));
    node_ptr named = node_get_type(port) == TESK_DIRECTED_PORT ? cdr(port) : port;
    // The list may already contain the declaration being processed. It is recognised either as the
    // same directed node or by the PORT node inside it; otherwise a port would be reported as
    // clashing with itself.
    if (port == decl || named == cdr(decl)) continue;
    if (resolve(self, car(named)) == resolved) return node_get_lineno(named);
  }
  return 0;
}

// Declares a VAR (direction 4), PARAMETER (2) or directed PORT into a layer.
static void declare_var(TeskComponent_ptr self, node_ptr decl, const char* layer_name) {
  KorvuEnv_ptr env = component_env_of(self);
  NodeMgr_ptr nmgr = component_nodes_of(self);
  const int kind = node_get_type(decl);
  node_ptr name = nullptr;
  node_ptr type = nullptr;
  int direction = TESK_DIRECTION_NONE;
  // The name and type sit at a different place in each form: VAR holds a pair (name . type) in its
  // left child, PARAMETER holds them directly, and a directed port holds the direction on the left
  // and a PORT (name, type) on the right.
  switch (kind) {
    case VAR:
      name = car(car(decl));
      type = cdr(car(decl));
      break;
    case TESK_PARAMETER:
      name = car(decl);
      type = cdr(decl);
      direction = TESK_DIRECTION_INPUT;
      break;
    case TESK_DIRECTED_PORT:
      direction = NODE_TO_INT(car(decl));
      name = car(cdr(decl));
      type = cdr(cdr(decl));
      break;
    case TESK_TIMER:
    case TESK_DELAY:
      Tesk_warning_or_error_message(
          env, 1, "Error: support to 'timer' and 'delay' has been discontinued.\n");
      return;
    default:
      UTIL_REACHED_INVALID_CODE();
  }
  node_ptr resolved = resolve(self, name);
  if (SymbTable_is_symbol_define(self->st, resolved)) {
    Tesk_warning_or_error_message(
        env, 0,
        "Error: at line %d: symbol %N already declared as a DEFINE.\nDEFINE is no more a synonym "
        "for CONNECTION, now it allows,\nas in the SMV language, to assign a name to an "
        "expression.\n",
        node_get_lineno(decl), resolved);
  }
  // This must be asked before the next line, which turns the event type into a boolean; afterwards
  // an event port would look like any boolean port and be declared as a state variable.
  const bool event = is_event_type(nmgr, type);
  type = TeskEvent_convert_event_to_boolean(env, nmgr, type);
  // State variable unless something below says otherwise: a parameter is frozen and a directed
  // port of event type becomes an input variable. So an integer port is a state variable and an
  // event port a boolean input variable, while a VAR of event type stays a boolean state variable.
  int var_kind = Compile_State_Var;
  if (kind == TESK_PARAMETER) {
    if (type != nullptr && node_get_type(type) == CONTINUOUS) {
      Tesk_warning_or_error_message(env, 0,
                                    "Error at line %d: parameter %N declared of type continuous\n",
                                    node_get_lineno(name), name);
    }
    if (event) {
      Tesk_warning_or_error_message(env, 0,
                                    "Error at line %d: parameter %N declared of type event\n",
                                    node_get_lineno(name), name);
    }
    var_kind = Compile_Frozen_Var;
  } else if (kind == TESK_DIRECTED_PORT && event) {
    var_kind = Compile_Input_Var;
  }
  SymbLayer_ptr layer = layer_of(self, layer_name);
  // The symbol table reports a name declared twice (a port named as a value
  // of an enumeration) at the scanner's line, long past the declaration.
  const int earlier = kind == TESK_DIRECTED_PORT && SymbTable_is_symbol_declared(self->st, resolved)
                          ? earlier_port_line(self, resolved, decl)
                          : 0;
  // Sets the line that messages name until the end of the function: the earlier port when there is
  // a clash with one, else the name's own line, else wherever the scanner is. The scope also
  // covers building the type.
  const NodeLineScope at_declaration(earlier > 0                 ? earlier
                                     : node_get_lineno(name) > 0 ? node_get_lineno(name)
                                                                 : korvu_yylineno);
  check_function_event_types(self, nmgr, name, type);
  SymbType_ptr symb_type = Compile_InstantiateType(self->st, layer, name, type, nullptr);
  if (symb_type != nullptr && SymbType_is_function(symb_type)) {
    // Declared under the resolved name, as variables are: under the name as
    // read (a node of its own) no use of the function found it.
    Compile_DeclareFunction(self->st, layer, resolved, symb_type, nullptr, 1);
  } else {
    Compile_DeclareVariable(self->st, layer, name, symb_type, nullptr, var_kind);
  }
  // Comes last on purpose: recording a direction asks the symbol table whether the name is an
  // array, so as to give its elements the same direction, and that is known only once the variable
  // is declared.
  TeskComponent_set_var_direction(self, name, direction);
}

void TeskComponent_declare_interface_var(TeskComponent_ptr self, node_ptr decl) {
  declare_var(self, decl, TESK_COMPONENT_INTERFACE_LAYER);
}

// What is declared in this layer is neither a port nor a parameter to TeskComponent_is_symbol_port
// and TeskComponent_is_symbol_parameter, whatever kind of variable it is.
void TeskComponent_declare_refinement_var(TeskComponent_ptr self, node_ptr decl) {
  declare_var(self, decl, TESK_COMPONENT_REFINEMENT_LAYER);
}

// Internal variables answer as interface symbols, and as ports or parameters according to their
// kind, since those queries exclude only the refinement layer.
void TeskComponent_declare_internal_var(TeskComponent_ptr self, node_ptr decl) {
  declare_var(self, decl, TESK_COMPONENT_INTERNAL_LAYER);
}

// A name can be declared once only, and the two messages tell a second DEFINE from a DEFINE that
// takes a port's name. The body is stored normalised, as a shared node.
static void declare_define(TeskComponent_ptr self, node_ptr define, const char* layer_name) {
  KorvuEnv_ptr env = component_env_of(self);
  node_ptr resolved = resolve(self, car(define));
  if (SymbTable_is_symbol_declared(self->st, resolved)) {
    if (SymbTable_is_symbol_define(self->st, resolved)) {
      Tesk_warning_or_error_message(env, 0, "Error: at line %d: DEFINE %N already declared.\n",
                                    node_get_lineno(define), resolved);
    }
    Tesk_warning_or_error_message(
        env, 0,
        "Error: at line %d: DEFINE %N already declared as a port.\nDEFINE is no more a synonym "
        "for CONNECTION, now it allows,\nas in the SMV language, to assign a name to an "
        "expression.\n",
        node_get_lineno(define), resolved);
  }
  // The line is kept in a table of its own because the normalised body may be a node shared with
  // other expressions, whose line says nothing about this DEFINE.
  insert_assoc(self->define_lines, resolved, NODE_FROM_INT(node_get_lineno(define)));
  // New nodes of the body take the line of the DEFINE.
  const NodeLineScope at(define);
  SymbLayer_declare_define(layer_of(self, layer_name), resolved, nullptr,
                           normalize(self, cdr(define)));
}

void TeskComponent_declare_interface_define(TeskComponent_ptr self, node_ptr define) {
  declare_define(self, define, TESK_COMPONENT_INTERFACE_LAYER);
}

void TeskComponent_declare_refinement_define(TeskComponent_ptr self, node_ptr define) {
  declare_define(self, define, TESK_COMPONENT_REFINEMENT_LAYER);
}

// Replaces the body within the layer the definition already has. A name that is not a definition
// has no such layer and is left alone.
void TeskComponent_set_define_body(TeskComponent_ptr self, node_ptr name, node_ptr body) {
  node_ptr resolved = resolve(self, name);
  SymbLayer_ptr layer = SymbTable_define_get_layer(self->st, resolved);
  if (layer == nullptr) return;
  const char* layer_name = SymbLayer_get_name(layer);
  // The old definition has to go first, or declare_define would take the new one for a second
  // DEFINE of the name. The recorded line survives the removal and is given to the new node, so
  // messages still point to the original declaration.
  SymbLayer_remove_define(layer, resolved);
  declare_define(self,
                 NodeMgr_new_lined_node(component_nodes_of(self), DEFINE, name, body,
                                        TeskComponent_get_define_line(self, name)),
                 layer_name);
}

// The behaviour is made on first use; it keeps the refinement section's
// variables and constraints.
static HrcNode_ptr behaviour_of(TeskComponent_ptr self) {
  if (self->behaviour == nullptr) self->behaviour = HrcNode_create(component_env_of(self));
  return self->behaviour;
}

// Files a declaration in the list of its kind and in the name-to-type table. The symbol table is
// not touched; the declare calls for interface, refinement and internal variables do that. A VAR
// goes to the behaviour instead of a list, and an operation only to the name-to-type table.
void TeskComponent_declare_symbol(TeskComponent_ptr self, node_ptr decl) {
  NodeMgr_ptr nmgr = component_nodes_of(self);
  node_ptr named = decl;  // the node whose left child is the declared name
  switch (node_get_type(decl)) {
    case VAR:
      // VAR(name, type) as the reader writes it, or VAR((name . type), _).
      if (!Node_is_symbol(car(decl))) named = car(decl);
      // This creates the behaviour if there was none, so filing a single VAR already makes the
      // component count as refined.
      HrcNode_add_state_variable(behaviour_of(self),
                                 NodeMgr_new_node(nmgr, CONS, car(named), cdr(named)));
      break;
    case TESK_DIRECTED_PORT:
      // The list keeps the directed node, direction included, while the name and type are read
      // from the PORT inside it.
      named = cdr(decl);
      Olist_append(self->ports, decl);
      break;
    case TESK_PORT:
      Olist_append(self->ports, decl);
      break;
    case TESK_PARAMETER:
      Olist_append(self->parameters, decl);
      break;
    case TESK_TIMER:
      Olist_append(self->timers, decl);
      break;
    case TESK_DELAY:
      Olist_append(self->delays, decl);
      break;
    case TESK_OPERATION:
      break;
    default:
      UTIL_REACHED_INVALID_CODE();
  }
  // The check has to run before the insertion, otherwise it would find the declaration itself and
  // report every name as defined twice.
  TeskSyntacticCheck_check_for_double_definition(component_env_of(self), self->declarations, named);
  insert_assoc(self->declarations, normalize(self, car(named)), cdr(named));
}

// ---------------------------------------------------------------------------
// Directions

void TeskComponent_set_var_direction(TeskComponent_ptr self, node_ptr name, int direction) {
  node_ptr resolved = resolve(self, name);
  insert_assoc(self->directions, resolved, NODE_FROM_INT(direction));
  // Goes on to the elements of an array, and by recursion to elements that are arrays themselves.
  // For a port p over 0..2 the table gets p, p[0], p[1] and p[2], so an element can be asked for
  // directly without looking up its array.
  if (!SymbTable_is_symbol_variable_array(self->st, resolved)) return;
  SymbType_ptr type = SymbTable_get_variable_array_type(self->st, resolved);
  NodeMgr_ptr nmgr = component_nodes_of(self);
  // Counted wide: the highest index may be the largest int.
  const long long upper = SymbType_get_array_upper_bound(type);
  for (long long i = SymbType_get_array_lower_bound(type); i <= upper; ++i) {
    node_ptr index = NodeMgr_find_node(nmgr, NUMBER, NODE_FROM_INT(static_cast<int>(i)), nullptr);
    TeskComponent_set_var_direction(self, NodeMgr_find_node(nmgr, ARRAY, resolved, index),
                                    direction);
  }
}

// Answers 0 for a name with no recorded direction.
int TeskComponent_get_var_direction(const TeskComponent_ptr self, node_ptr name) {
  return NODE_TO_INT(find_assoc(self->directions, resolve(self, name)));
}

// True once any direction code has been recorded, the code for a variable without direction
// included if it is not 0; it asks whether there is an entry, not whether the name is an input or
// output.
bool TeskComponent_does_var_have_direction(const TeskComponent_ptr self, node_ptr name) {
  return TeskComponent_get_var_direction(self, name) != 0;
}

bool TeskComponent_is_input_symbol(const TeskComponent_ptr self, node_ptr name) {
  return TeskComponent_get_var_direction(self, name) == TESK_DIRECTION_INPUT;
}

bool TeskComponent_is_output_symbol(const TeskComponent_ptr self, node_ptr name) {
  return TeskComponent_get_var_direction(self, name) == TESK_DIRECTION_OUTPUT;
}

static int count_direction(const TeskComponent_ptr self, int direction) {
  int count = 0;
  for (node_ptr key : tesk_assoc_keys(self->directions)) {
    if (NODE_TO_INT(find_assoc(self->directions, key)) == direction) ++count;
  }
  return count;
}

int TeskComponent_get_input_symbols_num(const TeskComponent_ptr self) {
  return count_direction(self, TESK_DIRECTION_INPUT);
}

int TeskComponent_get_output_symbols_num(const TeskComponent_ptr self) {
  return count_direction(self, TESK_DIRECTION_OUTPUT);
}

const char* TeskComponent_get_var_direction_as_string(const TeskComponent_ptr self, node_ptr name) {
  return TeskComponent_port_direction_to_str(TeskComponent_get_var_direction(self, name));
}

// Only the three direction constants are accepted; any other code ends in the invalid-code
// handler, so a raw 0 should not be passed unless it is one of them.
const char* TeskComponent_port_direction_to_str(int direction) {
  switch (direction) {
    case TESK_DIRECTION_INPUT:
      return "input";
    case TESK_DIRECTION_OUTPUT:
      return "output";
    case TESK_DIRECTION_NONE:
      return "";
    default:
      UTIL_REACHED_INVALID_CODE();
  }
}

hash_ptr TeskComponent_get_port_direction_hash(const TeskComponent_ptr self) {
  return self->directions;
}

void TeskComponent_set_port_direction_hash(TeskComponent_ptr self, hash_ptr table) {
  self->directions = table;
}

// ---------------------------------------------------------------------------
// Name queries

bool TeskComponent_is_symbol_declared(const TeskComponent_ptr self, node_ptr name) {
  return SymbTable_is_symbol_declared(self->st, resolve(self, name));
}

bool TeskComponent_is_symbol_define(const TeskComponent_ptr self, node_ptr name) {
  return SymbTable_is_symbol_define(self->st, resolve(self, name));
}

bool TeskComponent_is_symbol_constant(const TeskComponent_ptr self, node_ptr name) {
  return SymbTable_is_symbol_constant(self->st, resolve(self, name));
}

bool TeskComponent_is_symbol_function(const TeskComponent_ptr self, node_ptr name) {
  return SymbTable_is_symbol_function(self->st, resolve(self, name));
}

bool TeskComponent_is_symbol_array_var_element(const TeskComponent_ptr self, node_ptr name) {
  return SymbTable_is_symbol_array_var_element(self->st, resolve(self, name));
}

// Both state and input variables have to be tested, since an event port is declared as an input
// variable and the others as state variables; arrays are asked for separately. Variables of the
// refinement layer are excluded first, because they are of the same kinds.
bool TeskComponent_is_symbol_port(const TeskComponent_ptr self, node_ptr name) {
  node_ptr r = resolve(self, name);
  if (in_layer(self, TESK_COMPONENT_REFINEMENT_LAYER, r)) return false;
  return SymbTable_is_symbol_state_var(self->st, r) || SymbTable_is_symbol_input_var(self->st, r) ||
         SymbTable_is_symbol_state_var_array(self->st, r) ||
         SymbTable_is_symbol_input_var_array(self->st, r);
}

// Functions count as parameters beside the frozen variables, but only outside the refinement
// layer.
bool TeskComponent_is_symbol_parameter(const TeskComponent_ptr self, node_ptr name) {
  node_ptr r = resolve(self, name);
  if (in_layer(self, TESK_COMPONENT_REFINEMENT_LAYER, r)) return false;
  return SymbTable_is_symbol_frozen_var(self->st, r) ||
         SymbTable_is_symbol_frozen_var_array(self->st, r) ||
         SymbTable_is_symbol_function(self->st, r);
}

static bool is_sub_operation(const TeskComponent_ptr self, node_ptr name) {
  return Set_IsMember(self->sub_operations, normalize(self, name));
}

// A name the symbol table does not know is taken for an interface symbol unless it is recorded as
// an operation of the subcomponents. The answer is therefore true for an unknown name as well, and
// does not prove that the symbol exists.
bool TeskComponent_is_interface_symbol(const TeskComponent_ptr self, node_ptr name) {
  node_ptr r = resolve(self, name);
  if (SymbTable_is_symbol_declared(self->st, r)) {
    return in_layer(self, TESK_COMPONENT_INTERFACE_LAYER, r) ||
           in_layer(self, TESK_COMPONENT_INTERNAL_LAYER, r);
  }
  return !is_sub_operation(self, name);
}

// For an undeclared name the recorded subcomponent operations decide, so here an unknown name
// answers false.
bool TeskComponent_is_subcomponent_symbol(const TeskComponent_ptr self, node_ptr name) {
  node_ptr r = resolve(self, name);
  if (SymbTable_is_symbol_declared(self->st, r)) {
    return in_layer(self, TESK_SUB_COMPONENTS_LAYER, r);
  }
  return is_sub_operation(self, name);
}

// There is no fallback to the operations at this depth: an undeclared name answers false.
bool TeskComponent_is_sub_subcomponent_symbol(const TeskComponent_ptr self, node_ptr name) {
  node_ptr r = resolve(self, name);
  return SymbTable_is_symbol_declared(self->st, r) &&
         in_layer(self, TESK_SUB_SUB_COMPONENTS_LAYER, r);
}

// Subcomponent operations answer true here and in TeskComponent_is_subcomponent_symbol alike,
// because the layer cannot tell them apart when they are not declared.
bool TeskComponent_is_refinement_symbol(const TeskComponent_ptr self, node_ptr name) {
  node_ptr r = resolve(self, name);
  if (SymbTable_is_symbol_declared(self->st, r)) {
    return in_layer(self, TESK_COMPONENT_REFINEMENT_LAYER, r);
  }
  return is_sub_operation(self, name);
}

// A declared symbol wins over an operation of the same name. The operation's own name is not
// declared by TeskComponent_declare_operation_events, which declares its generated ports.
bool TeskComponent_is_symbol_operation(const TeskComponent_ptr self, node_ptr name) {
  if (SymbTable_is_symbol_declared(self->st, resolve(self, name))) return false;
  node_ptr n = normalize(self, name);
  return has_key(self->operation_table, n) || Set_IsMember(self->sub_operations, n);
}

// Compares the atom under the resolved name by address, so it works with and without an empty
// context as long as the stutter variable is an interned atom.
bool TeskComponent_is_stutter_var(const TeskComponent_ptr self, node_ptr name) {
  return Tesk_get_atom_from_symbol(resolve(self, name)) == self->stutter;
}

SymbType_ptr TeskComponent_get_symbol_type(const TeskComponent_ptr self, node_ptr name) {
  return SymbTable_get_symbol_type(self->st, resolve(self, name));
}

// Gives the type node as the declaration had it, or null if the name was never filed.
// TeskComponent_get_symbol_type gives the symbol table's view instead, where an event has become a
// boolean.
node_ptr TeskComponent_get_var_type(const TeskComponent_ptr self, node_ptr name) {
  return static_cast<node_ptr>(find_assoc(self->declarations, normalize(self, name)));
}

node_ptr TeskComponent_get_define_body(const TeskComponent_ptr self, node_ptr name) {
  return SymbTable_get_define_body(self->st, resolve(self, name));
}

// Answers 0 when no definition of that name has been recorded.
int TeskComponent_get_define_line(const TeskComponent_ptr self, node_ptr name) {
  return NODE_TO_INT(find_assoc(self->define_lines, resolve(self, name)));
}

// A plain name that is a definition of the component becomes its body.
static node_ptr replace_plain_define(const TeskComponent_ptr self, node_ptr name) {
  node_ptr r = resolve(self, name);
  if (!SymbTable_is_symbol_define(self->st, r)) return name;
  // One step only: the body is returned as it is. With a := b and b := x + 1, replacing a gives b,
  // so a caller that wants x + 1 has to replace again.
  return SymbTable_get_define_body(self->st, r);
}

node_ptr TeskComponent_replace_define_in_expr(const TeskComponent_ptr self, node_ptr expr) {
  if (expr == nullptr || node_is_leaf(expr)) return expr;
  NodeMgr_ptr nmgr = component_nodes_of(self);
  const int kind = node_get_type(expr);
  if (kind == ATOM) return replace_plain_define(self, expr);
  if (kind == DOT) {
    if (car(expr) == nullptr) return replace_plain_define(self, expr);
    return NodeMgr_find_node(nmgr, DOT, car(expr),
                             TeskComponent_replace_define_in_expr(self, cdr(expr)));
  }
  // The array's name is kept and only the index is rewritten: with i := n + 1, v[i] becomes v[n +
  // 1], while a definition in the position of v is not touched.
  if (kind == ARRAY) {
    return NodeMgr_find_node(nmgr, ARRAY, car(expr),
                             TeskComponent_replace_define_in_expr(self, cdr(expr)));
  }
  // Returned untouched, since its left child is an integer stored as a pointer and must not be
  // walked as a node.
  if (kind == TESK_DIRECTED_PORT) return expr;
  return NodeMgr_find_node(nmgr, kind, TeskComponent_replace_define_in_expr(self, car(expr)),
                           TeskComponent_replace_define_in_expr(self, cdr(expr)));
}

// The name must be an array variable: its type is taken as an array type without a check.
int TeskComponent_get_array_var_lower_bound(const TeskComponent_ptr self, node_ptr name) {
  return SymbType_get_array_lower_bound(
      SymbTable_get_variable_array_type(self->st, resolve(self, name)));
}

int TeskComponent_get_array_var_upper_bound(const TeskComponent_ptr self, node_ptr name) {
  return SymbType_get_array_upper_bound(
      SymbTable_get_variable_array_type(self->st, resolve(self, name)));
}

node_ptr TeskComponent_get_symbol_comp_instance(const TeskComponent_ptr self, node_ptr name) {
  KorvuEnv_ptr env = component_env_of(self);
  node_ptr r = resolve(self, name);
  // The index is not part of the context, so an element is first replaced by its array. For
  // sub.v[3] that gives sub.v, whose context is sub. A symbol of the component itself has no
  // context and yields null.
  if (SymbTable_is_symbol_array_var_element(self->st, r)) {
    r = SymbTable_get_var_array_from_element(self->st, r);
  }
  node_ptr context = TeskNode_pop_context(env, r);
  if (context == nullptr) return nullptr;
  return TeskNode_remove_nil_context_from_expr(env, context);
}

// Flattens the expression in the parent's table with the instance as context, so a port p of the
// subcomponent reads instance.p. The parent's table has to know the instance's symbols for this.
// The empty context at the root is stripped again at the end.
node_ptr TeskComponent_prefix_comp_vars(node_ptr expr, const TeskComponent_ptr sub,
                                        node_ptr instance, SymbTable_ptr parent_st) {
  KorvuEnv_ptr env = component_env_of(sub);
  node_ptr context = CompileFlatten_concat_contexts(env, nullptr, instance);
  node_ptr result =
      TeskNode_remove_nil_context_from_expr(env, Compile_FlattenSexp(parent_st, expr, context));
  Logger_vnlog(tesk_logger(env), node_env_wff_printer(env), node_env_options(env), 3,
               "Contextualizing child assertion\n%N\n", result);
  return result;
}

// What expr becomes under the instance when it is a variable or a value of
// the component's refinement layer that the parent's table does not hold,
// else null. A value is not scoped; a variable is the instance's.
static node_ptr refinement_layer_name(const TeskComponent_ptr self, node_ptr expr, node_ptr context,
                                      SymbTable_ptr parent_st) {
  node_ptr r = resolve(self, expr);
  if (r == nullptr || !SymbTable_is_symbol_declared(self->st, r) ||
      !in_layer(self, TESK_COMPONENT_REFINEMENT_LAYER, r)) {
    return nullptr;
  }
  // A definition matches neither branch and leaves the name null: the caller has already replaced
  // definitions of this layer by their bodies before it asks.
  node_ptr name = nullptr;
  if (SymbTable_is_symbol_constant(self->st, r)) {
    name = r;
  } else if (SymbTable_is_symbol_var(self->st, r) ||
             SymbTable_is_symbol_variable_array(self->st, r)) {
    name = CompileFlatten_concat_contexts(component_env_of(self), context, r);
  }
  // A name the parent's table does hold is left to ordinary flattening, so null here means that
  // nothing special is needed.
  if (name == nullptr || SymbTable_is_symbol_declared(parent_st, name)) return nullptr;
  return name;
}

// expr with every define of the refinement layer spelled out, every variable
// of it put under the instance and every subtree that reads none of them
// flattened in the parent's table; null when expr reads nothing of the
// layer. One walk: each subtree is looked at once.
static node_ptr prefix_with_refinement_layer(const TeskComponent_ptr owner, node_ptr expr,
                                             node_ptr context, SymbTable_ptr parent_st) {
  if (expr == nullptr || node_is_leaf(expr)) return nullptr;
  const int kind = node_get_type(expr);
  // These two kinds are not descended into. They count as reading nothing of the layer, so an
  // enclosing expression hands them to the flattening as they are.
  if (kind == TESK_DIRECTED_PORT || kind == CONTEXT) return nullptr;
  if (Node_is_symbol(expr)) {
    // The parent does not know the layer's defines: their bodies stand in.
    if (TeskComponent_is_symbol_define(owner, expr) &&
        TeskComponent_is_refinement_symbol(owner, expr)) {
      // The body may read refinement variables or none. In the second case it is still flattened
      // here and returned as a result, because a null would make the caller flatten the
      // definition's name, which the parent cannot resolve.
      node_ptr body = TeskComponent_get_define_body(owner, expr);
      node_ptr prefixed = prefix_with_refinement_layer(owner, body, context, parent_st);
      return prefixed != nullptr ? prefixed : Compile_FlattenSexp(parent_st, body, context);
    }
    node_ptr name = refinement_layer_name(owner, expr, context, parent_st);
    if (name != nullptr) return name;
    // Only an index can name more: the parts of a dotted name are no names
    // of the component.
    if (kind != ARRAY) return nullptr;
  }
  // For r + p under the instance s, with r a refinement variable and p a port, the left side gives
  // s.r and the right side null. The right side is then flattened in the parent's table to s.p and
  // the sum rebuilt as s.r + s.p.
  node_ptr left = prefix_with_refinement_layer(owner, car(expr), context, parent_st);
  node_ptr right = prefix_with_refinement_layer(owner, cdr(expr), context, parent_st);
  // Null is passed up instead of flattening here, so the largest subtree without refinement names
  // is flattened in a single call.
  if (left == nullptr && right == nullptr) return nullptr;
  if (left == nullptr) left = Compile_FlattenSexp(parent_st, car(expr), context);
  if (right == nullptr) right = Compile_FlattenSexp(parent_st, cdr(expr), context);
  return NodeMgr_find_node(component_nodes_of(owner), kind, left, right);
}

// The names are looked up in owner's refinement layer; sub only supplies the environment. When
// nothing of the layer is read, the work goes to TeskComponent_prefix_comp_vars.
node_ptr TeskComponent_prefix_comp_and_refinement_vars(node_ptr expr, const TeskComponent_ptr owner,
                                                       const TeskComponent_ptr sub,
                                                       node_ptr instance, SymbTable_ptr parent_st) {
  KorvuEnv_ptr env = component_env_of(sub);
  node_ptr context = CompileFlatten_concat_contexts(env, nullptr, instance);
  node_ptr prefixed = prefix_with_refinement_layer(owner, expr, context, parent_st);
  // What the parent's table resolves is flattened there as by the plain
  // prefixing, with the same result.
  if (prefixed == nullptr) return TeskComponent_prefix_comp_vars(expr, sub, instance, parent_st);
  node_ptr result = TeskNode_remove_nil_context_from_expr(env, prefixed);
  Logger_vnlog(tesk_logger(env), node_env_wff_printer(env), node_env_options(env), 3,
               "Contextualizing child assertion\n%N\n", result);
  return result;
}

// a[i] qualifies when it is not declared under that very name; a[2] does not, because its index is
// a number and the element is known beforehand.
bool TeskComponent_is_element_picked_at_run_time(const TeskComponent_ptr self, node_ptr name) {
  return name != nullptr && node_get_type(name) == ARRAY && cdr(name) != nullptr &&
         node_get_type(cdr(name)) != NUMBER && !TeskComponent_is_symbol_declared(self, name);
}

// A node met again adds what it added the first time: max, min, abs and
// ?: name their operands twice, and a walk per path takes exponentially
// long.
static Set_t vars_in_formula(const TeskComponent_ptr self, node_ptr f, Set_t set,
                             std::unordered_set<node_ptr>& seen) {
  if (f == nullptr || node_is_leaf(f) || !seen.insert(f).second) return set;
  if (Node_is_symbol(f)) {
    // A value may be declared under the name as written or under its resolved form, so both are
    // tried before the name is taken for a variable.
    if (SymbTable_is_symbol_constant(self->st, f) ||
        SymbTable_is_symbol_constant(self->st, resolve(self, f))) {
      return set;
    }
    // The name goes in as it is written, not resolved. Callers that compare the result with
    // resolved names have to resolve the members first.
    set = Set_AddMember(set, f);
    // Such an element is no declared name: its array and whatever its
    // index reads are read as well.
    if (TeskComponent_is_element_picked_at_run_time(self, f)) {
      set = vars_in_formula(self, car(f), set, seen);
      set = vars_in_formula(self, cdr(f), set, seen);
    }
    return set;
  }
  // Only the PORT on the right is walked; the left child is the direction number, not a node.
  if (node_get_type(f) == TESK_DIRECTED_PORT) return vars_in_formula(self, cdr(f), set, seen);
  set = vars_in_formula(self, car(f), set, seen);
  return vars_in_formula(self, cdr(f), set, seen);
}

// The set is new and is the caller's. The record of visited nodes lives for this one call, so two
// calls do not influence each other.
Set_t Tesk_get_vars_in_formula(const TeskComponent_ptr self, node_ptr formula) {
  std::unordered_set<node_ptr> seen;
  return vars_in_formula(self, formula, Set_MakeEmpty(), seen);
}

// One function is enough and is asked for first. After that the first variable of integer, real,
// integer array or word array type settles it. Only variables are looked at, not definitions or
// constants.
bool TeskComponent_does_language_require_quendle(const TeskComponent_ptr self) {
  if (SymbTable_get_functions_num(self->st) > 0) return true;
  SymbTableIter it;
  for (SymbTable_gen_iter(self->st, &it, STT_VAR); !SymbTable_iter_is_end(self->st, &it);
       SymbTable_iter_next(self->st, &it)) {
    SymbType_ptr type = SymbTable_get_var_type(self->st, SymbTable_iter_get_symbol(self->st, &it));
    if (SymbType_is_integer(type) || SymbType_is_real(type) || SymbType_is_intarray(type) ||
        SymbType_is_wordarray(type)) {
      return true;
    }
  }
  return false;
}

bool TeskComponent_is_language_supported_by_ic3_smt(const TeskComponent_ptr self) {
  return Ic3_smt_check_theory_language(component_env_of(self), self->st, true);
}

// ---------------------------------------------------------------------------
// Contracts and assertions

void TeskComponent_add_contract(TeskComponent_ptr self, TeskContract_ptr contract) {
  // The contract's own id is overwritten with the normalised name, so id and table key are the
  // same node. TeskComponent_copy depends on this when it rebuilds the list. The component becomes
  // the owner of the contract.
  node_ptr name = normalize(self, TeskContract_get_id(contract));
  TeskContract_set_id(contract, name);
  Olist_append(self->contracts, contract);
  insert_assoc(self->contract_table, name, contract);
}

// The name is looked up as given, so it has to be normalised already. An equal name held in
// another node finds nothing, unlike in the lookups that normalise for the caller.
TeskContract_ptr TeskComponent_get_contract(const TeskComponent_ptr self, node_ptr name) {
  return TESK_CONTRACT(find_assoc(self->contract_table, name));
}

Olist_ptr TeskComponent_get_contract_list(const TeskComponent_ptr self) {
  return self->contracts;
}

hash_ptr TeskComponent_get_contract_assoc(const TeskComponent_ptr self) {
  return self->contract_table;
}

// A null table is ignored. Otherwise the old table is freed without destroying the contracts in
// it, and the list is not rebuilt.
void TeskComponent_set_contract_assoc(TeskComponent_ptr self, hash_ptr table) {
  if (table == nullptr) return;
  free_assoc(self->contract_table);
  self->contract_table = table;
}

// The refinements go with the contracts, since their keys are names of these contracts. The list
// is emptied before the contracts are destroyed, and the tables stay in place for new entries.
void TeskComponent_clear_contracts(TeskComponent_ptr self) {
  Olist_clean(self->contracts);
  clear_assoc_and_free_entries(self->contract_table, destroy_contract);
  clear_assoc_and_free_entries(self->refinements, release_set);
}

// An assertion node has a pair (name . formula) as its left child. This function and the next are
// the places that know that shape.
static node_ptr assertion_name(node_ptr assertion) {
  return car(car(assertion));
}

static node_ptr assertion_formula(node_ptr assertion) {
  return cdr(car(assertion));
}

// With refinement true the assertion goes to the refinement's list and table, else to the
// interface's. The whole node is stored in both.
void TeskComponent_add_ltlspec(TeskComponent_ptr self, node_ptr assertion, bool refinement) {
  Olist_append(refinement ? self->ref_assertions : self->assertions, assertion);
  insert_assoc(refinement ? self->ref_assertion_table : self->assertion_table,
               normalize(self, assertion_name(assertion)), assertion);
}

void TeskComponent_clear_ltlspecs(TeskComponent_ptr self) {
  Olist_clean(self->assertions);
  Olist_clean(self->ref_assertions);
  clear_assoc(self->assertion_table);
  clear_assoc(self->ref_assertion_table);
}

Olist_ptr TeskComponent_get_ltlspec_list(const TeskComponent_ptr self) {
  return self->assertions;
}

hash_ptr TeskComponent_get_ltlspec_assoc(const TeskComponent_ptr self) {
  return self->assertion_table;
}

Olist_ptr TeskComponent_get_ltlspec_ref_list(const TeskComponent_ptr self) {
  return self->ref_assertions;
}

hash_ptr TeskComponent_get_ltlspec_ref_assoc(const TeskComponent_ptr self) {
  return self->ref_assertion_table;
}

// Returns the formula, not the assertion node, or null if there is none. The interface is searched
// first, so it wins when both have the name. Only the value 1 stops the search there; any other
// value goes on to the refinement's assertions.
node_ptr TeskComponent_get_assertion(const TeskComponent_ptr self, node_ptr name,
                                     int interface_only) {
  // A contract's formula is looked up here as a possible assertion name
  // before anything else shares it: the nodes its key makes take its line.
  const NodeLineScope at(name);
  node_ptr key = normalize(self, name);
  auto* found = static_cast<node_ptr>(find_assoc(self->assertion_table, key));
  if (found == nullptr && interface_only != 1) {
    found = static_cast<node_ptr>(find_assoc(self->ref_assertion_table, key));
  }
  return found != nullptr ? assertion_formula(found) : nullptr;
}

// Here true means the interface, whereas the flag of TeskComponent_add_ltlspec means the
// refinement. Only the table changes and the list keeps its old node. The value has to be a whole
// assertion node, since TeskComponent_get_assertion takes it apart.
void TeskComponent_set_assertion(TeskComponent_ptr self, node_ptr name, node_ptr assertion,
                                 bool interface) {
  insert_assoc(interface ? self->assertion_table : self->ref_assertion_table, normalize(self, name),
               assertion);
}

// Copies the printer's text into a string and frees it at once, so callers have nothing to
// release; a null text becomes an empty string.
static std::string printed(KorvuEnv_ptr env, node_ptr n) {
  char* text = sprint_node(node_env_wff_printer(env), n);
  std::string result = text != nullptr ? text : "";
  MMfree(text);
  return result;
}

static void append_property_names(std::string& out, const std::string& name) {
  out += name + ".ASSUMPTION," + name + ".GUARANTEE";
}

// Builds one comma-separated text with two property names for each contract, followed by those of
// its refiners. A contract c refined by s.d gives
// c.ASSUMPTION,c.GUARANTEE,s.d.ASSUMPTION,s.d.GUARANTEE. A refiner shared by two contracts appears
// twice. The caller receives a newly allocated string, empty when there are no contracts.
char* TeskComponent_get_contract_ids_as_string(const TeskComponent_ptr self) {
  KorvuEnv_ptr env = component_env_of(self);
  std::string out;
  for (Oiter it = Olist_first(self->contracts); !Oiter_is_end(it); it = Oiter_next(it)) {
    auto* contract = TESK_CONTRACT(Oiter_element(it));
    if (!out.empty()) out += ",";
    append_property_names(out, printed(env, TeskContract_get_id(contract)));
    Set_t refiners = TeskComponent_get_contract_refinement(self, contract);
    for (Set_Iterator_t r = Set_GetFirstIter(refiners); !Set_IsEndIter(r); r = Set_GetNextIter(r)) {
      out += ",";
      append_property_names(out, printed(env, Set_GetMember(refiners, r)));
    }
  }
  return util_strsav(out.c_str());
}

static void append_assertion_names(KorvuEnv_ptr env, std::string& out, Olist_ptr list) {
  for (Oiter it = Olist_first(list); !Oiter_is_end(it); it = Oiter_next(it)) {
    // The test is on the whole text, not on the position in this list, so a second list appended
    // to the same text is separated correctly even if the first was empty.
    if (!out.empty()) out += ",";
    out += printed(env, assertion_name(static_cast<node_ptr>(Oiter_element(it))));
  }
}

char* TeskComponent_get_ltlspec_ids_as_string(const TeskComponent_ptr self) {
  std::string out;
  append_assertion_names(component_env_of(self), out, self->assertions);
  append_assertion_names(component_env_of(self), out, self->ref_assertions);
  return util_strsav(out.c_str());
}

char* TeskComponent_get_contract_and_ltlspec_ids_as_string(const TeskComponent_ptr self) {
  char* contracts = TeskComponent_get_contract_ids_as_string(self);
  char* assertions = TeskComponent_get_ltlspec_ids_as_string(self);
  std::string out = contracts;
  // The comma is added only when both parts have text; with either one empty the result is just
  // the other part.
  if (!out.empty() && assertions[0] != '\0') out += ",";
  out += assertions;
  MMfree(contracts);
  MMfree(assertions);
  return util_strsav(out.c_str());
}

// ---------------------------------------------------------------------------
// Refinements

void TeskComponent_add_refinedby(TeskComponent_ptr self, node_ptr contract, Set_t refiners) {
  // The table becomes the owner of the set and releases it when the component is destroyed, so the
  // caller must not release it after this call.
  insert_assoc(self->refinements, normalize(self, contract), refiners);
}

void TeskComponent_update_refinedby(TeskComponent_ptr self, node_ptr contract, Set_t refiners) {
  node_ptr key = normalize(self, contract);
  remove_assoc(self->refinements, key);
  insert_assoc(self->refinements, key, refiners);
}

void TeskComponent_set_refinedby_line(TeskComponent_ptr self, node_ptr refined, int line) {
  insert_assoc(self->refinement_lines, normalize(self, refined), NODE_FROM_INT(line));
}

// Answers 0 when no line was recorded, which puts such a contract first in the ordering below.
int TeskComponent_get_refinedby_line(const TeskComponent_ptr self, node_ptr refined) {
  return NODE_TO_INT(find_assoc(self->refinement_lines, normalize(self, refined)));
}

std::vector<node_ptr> TeskComponent_get_refinement_keys_in_order(const TeskComponent_ptr self,
                                                                 hash_ptr table) {
  MasterPrinter_ptr printer = node_env_wff_printer(component_env_of(self));
  struct Key {
    int line;
    std::string name;
    node_ptr key;
  };
  std::vector<Key> keys;
  st_generator* gen = st_init_gen(table);
  void* key = nullptr;
  while (st_gen(gen, &key, nullptr) != 0) {
    auto* k = static_cast<node_ptr>(key);
    // A parametric header is CONS(name, ...): its name is what a reader sees.
    char* text = sprint_node(printer, node_get_type(k) == CONS ? car(k) : k);
    keys.push_back({TeskComponent_get_refinedby_line(self, k), text, k});
    FREE(text);
  }
  st_free_gen(gen);
  std::stable_sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) {
    return a.line != b.line ? a.line < b.line : a.name < b.name;
  });
  std::vector<node_ptr> ordered;
  for (const Key& k : keys) ordered.push_back(k.key);
  return ordered;
}

hash_ptr TeskComponent_get_refine_assoc(const TeskComponent_ptr self) {
  return self->refinements;
}

// Takes over the new table after releasing the sets of the old one, so the new table must not
// contain any set taken from it.
void TeskComponent_set_refine_assoc(TeskComponent_ptr self, hash_ptr table) {
  clear_assoc_and_free_entries(self->refinements, release_set);
  free_assoc(self->refinements);
  self->refinements = table;
}

// Asks only whether there is an entry, so a contract with an empty set of refiners counts as
// refined.
bool TeskComponent_is_contract_refined(const TeskComponent_ptr self, TeskContract_ptr contract) {
  return has_key(self->refinements, normalize(self, TeskContract_get_id(contract)));
}

// Null when the contract has no entry; the set stays the table's and is not to be released by the
// caller.
Set_t TeskComponent_get_contract_refinement(const TeskComponent_ptr self,
                                            TeskContract_ptr contract) {
  return static_cast<Set_t>(
      find_assoc(self->refinements, normalize(self, TeskContract_get_id(contract))));
}

// A parametric refinement an instantiation has replaced (or dropped, its
// guard being false) is no longer one: what it became, if anything, is in
// the plain table.
bool TeskComponent_has_contract_refinement(const TeskComponent_ptr self) {
  if (self->refinements->num_entries > 0) return true;
  for (node_ptr head : tesk_assoc_keys(self->param_refinements)) {
    if (!TeskComponent_is_param_refinedby_instantiated(self, head)) return true;
  }
  return false;
}

// Any of seven things makes a component refined: subcomponents, validation properties, a
// behaviour, a constraint other than TRUE, connections, contract refinements, or parametric
// subcomponents. Assertions of the refinement alone do not.
bool TeskComponent_is_refined(const TeskComponent_ptr self) {
  return !Olist_is_empty(self->subs) || TeskComponent_contain_validation_props(self) ||
         self->behaviour != nullptr ||
         !ExprMgr_is_true(wff_env_expr_mgr(component_env_of(self)), self->constraint) ||
         !Olist_is_empty(self->connections) || TeskComponent_has_contract_refinement(self) ||
         !Olist_is_empty(self->param_subs);
}

// Looks at the plain subcomponents only. A component that so far has nothing but parametric ones
// is still a leaf here, although TeskComponent_is_refined says that it is refined.
bool TeskComponent_is_leaf(const TeskComponent_ptr self) {
  return Olist_is_empty(self->subs);
}

// ---------------------------------------------------------------------------
// Subcomponents

void TeskComponent_declare_sub(TeskComponent_ptr self, node_ptr sub) {
  // The list keeps the node as it was read, with its line, while the table holds normalised names.
  // TeskComponent_normalize later brings the list to the shared form as well.
  Olist_append(self->subs, sub);
  insert_assoc(self->sub_types, normalize(self, car(sub)), normalize(self, cdr(sub)));
}

// Expands an array into single subcomponents. A count of 2 for a files a[0] and a[1] in both the
// list and the type table, with the same type; a count of zero or less files nothing. The array's
// own name gets no entry.
void TeskComponent_define_array_var(TeskComponent_ptr self, node_ptr instance, node_ptr type,
                                    int count) {
  NodeMgr_ptr nmgr = component_nodes_of(self);
  node_ptr base = normalize(self, instance);
  node_ptr type_atom = normalize(self, type);
  for (int i = 0; i < count; ++i) {
    node_ptr element = NodeMgr_find_node(
        nmgr, ARRAY, base, NodeMgr_find_node(nmgr, NUMBER, NODE_FROM_INT(i), nullptr));
    insert_assoc(self->sub_types, element, type_atom);
    Olist_append(self->subs, NodeMgr_find_node(nmgr, TESK_SUB, element, type_atom));
  }
}

Olist_ptr TeskComponent_get_sub_list(const TeskComponent_ptr self) {
  return self->subs;
}

void TeskComponent_set_sub_list(TeskComponent_ptr self, Olist_ptr list) {
  replace_list(&self->subs, list);
}

// Goes through the list in declaration order, leaving out an instance that the type table does not
// know and one already taken, so each result is typed and distinct.
std::vector<node_ptr> TeskComponent_get_sub_instances(const TeskComponent_ptr self) {
  std::vector<node_ptr> instances;
  OLIST_FOREACH(self->subs, it) {
    node_ptr instance = normalize(self, car(static_cast<node_ptr>(Oiter_element(it))));
    if (find_assoc(self->sub_types, instance) == nullptr) continue;
    if (std::find(instances.begin(), instances.end(), instance) != instances.end()) continue;
    instances.push_back(instance);
  }
  return instances;
}

hash_ptr TeskComponent_get_sub_type(const TeskComponent_ptr self) {
  return self->sub_types;
}

void TeskComponent_set_sub_type(TeskComponent_ptr self, hash_ptr table) {
  if (table == nullptr) return;
  free_assoc(self->sub_types);
  self->sub_types = table;
}

// Tries the exact name first, and a name that is no array element ends there. An element with an
// index that is not a number is answered by element 0. The walk comes last, for array names that
// are equal without being the same node. With a[0] to a[2] filed, a[i] gets the array's type but
// a[7] gets null.
node_ptr TeskComponent_get_sub_type_name(const TeskComponent_ptr self, node_ptr instance) {
  KorvuEnv_ptr env = component_env_of(self);
  node_ptr name = normalize(self, TeskNode_remove_nil_context_from_expr(env, instance));
  if (name == nullptr) return nullptr;
  void* type = nullptr;
  if (st_lookup(self->sub_types, name, &type) != 0) return static_cast<node_ptr>(type);
  if (node_get_type(name) != ARRAY) return nullptr;
  const bool symbolic_index = cdr(name) == nullptr || node_get_type(cdr(name)) != NUMBER;
  if (symbolic_index) {
    // The elements of an array share its type: the first one answers without
    // a walk over every instance, which made each of an array's many
    // connections cost the array's size.
    NodeMgr_ptr nmgr = component_nodes_of(self);
    node_ptr first = NodeMgr_find_node(nmgr, ARRAY, car(name),
                                       NodeMgr_find_node(nmgr, NUMBER, NODE_FROM_INT(0), nullptr));
    if (st_lookup(self->sub_types, first, &type) != 0) return static_cast<node_ptr>(type);
  }
  for (node_ptr key : tesk_assoc_keys(self->sub_types)) {
    if (node_get_type(key) != ARRAY || !sym_names_are_equal(env, car(key), car(name))) continue;
    // Two number indices are compared by address, which works because number nodes are found in
    // the node manager and not made anew.
    if (symbolic_index || cdr(key) == cdr(name)) {
      return static_cast<node_ptr>(find_assoc(self->sub_types, key));
    }
  }
  return nullptr;
}

// The bare name of an array has no type entry, so it counts as declared when its element 0 has
// one.
bool TeskComponent_is_sub_declared(const TeskComponent_ptr self, node_ptr instance) {
  if (TeskComponent_get_sub_type_name(self, instance) != nullptr) return true;
  NodeMgr_ptr nmgr = component_nodes_of(self);
  node_ptr first = NodeMgr_find_node(nmgr, ARRAY, instance,
                                     NodeMgr_find_node(nmgr, NUMBER, NODE_FROM_INT(0), nullptr));
  return TeskComponent_get_sub_type_name(self, first) != nullptr;
}

Set_t TeskComponent_get_sub_component_types(const TeskComponent_ptr self) {
  Set_t types = Set_MakeEmpty();
  // In declaration order: the walks over these types print what they meet,
  // and the order of a table keyed by nodes changes with where they live.
  OLIST_FOREACH(self->subs, it) {
    node_ptr type =
        TeskComponent_get_sub_type_name(self, car(static_cast<node_ptr>(Oiter_element(it))));
    // A listed instance without a type is passed over, so no null gets into the set.
    if (type != nullptr) types = Set_AddMember(types, type);
  }
  OLIST_FOREACH(self->param_subs, it) {
    types =
        Set_AddMember(types, param_sub_decl_type(self, static_cast<node_ptr>(Oiter_element(it))));
  }
  return types;
}

// ---------------------------------------------------------------------------
// Connections

void TeskComponent_add_connection(TeskComponent_ptr self, node_ptr connection) {
  // A connection has its target on the left and its source on the right. The target goes in as the
  // key without being normalised, and TeskComponent_normalize has to move the entry later.
  Olist_append(self->connections, connection);
  insert_assoc(self->connection_table, car(connection), cdr(connection));
}

void TeskComponent_remove_connection(TeskComponent_ptr self, node_ptr connection) {
  remove_assoc(self->connection_table, car(connection));
  Olist_remove(self->connections, connection);
}

// Replaces the first connection whose target has the same name, at its place in the list, so the
// order is kept. If no connection matches, nothing changes and none is added.
void TeskComponent_update_connection(TeskComponent_ptr self, node_ptr target, node_ptr source) {
  KorvuEnv_ptr env = component_env_of(self);
  for (Oiter it = Olist_first(self->connections); !Oiter_is_end(it); it = Oiter_next(it)) {
    auto* old = static_cast<node_ptr>(Oiter_element(it));
    if (!sym_names_are_equal(env, car(old), target)) continue;
    // The new nodes take over the lines of the ones they replace, so that messages about the
    // connection still name the user's declaration.
    if (target != nullptr && car(old) != nullptr)
      node_set_lineno(target, node_get_lineno(car(old)));
    if (source != nullptr && cdr(old) != nullptr)
      node_set_lineno(source, node_get_lineno(cdr(old)));
    // The equal target may be a different node, so the entry under the old address is removed
    // before the new one goes in; otherwise the table would hold the connection twice.
    remove_assoc(self->connection_table, car(old));
    Oiter_set_element(it, NodeMgr_new_lined_node(component_nodes_of(self), TESK_CONNECTION, target,
                                                 source, node_get_lineno(old)));
    insert_assoc(self->connection_table, target, source);
    return;
  }
}

Olist_ptr TeskComponent_get_connection_list(const TeskComponent_ptr self) {
  return self->connections;
}

void TeskComponent_set_connection_list(TeskComponent_ptr self, Olist_ptr list) {
  replace_list(&self->connections, list);
}

hash_ptr TeskComponent_get_connection_assoc(const TeskComponent_ptr self) {
  return self->connection_table;
}

void TeskComponent_set_connection_assoc(TeskComponent_ptr self, hash_ptr table) {
  self->connection_table = table;
}

// Replaces the targets in the expression by their sources. The current pairs are collected on each
// call and compared with the prepared substitution, so any edit of the list is noticed here and no
// editing function has to report it.
node_ptr TeskComponent_apply_connection(const TeskComponent_ptr self, node_ptr expr) {
  std::vector<node_ptr> targets, sources;
  for (Oiter it = Olist_first(self->connections); !Oiter_is_end(it); it = Oiter_next(it)) {
    auto* connection = static_cast<node_ptr>(Oiter_element(it));
    targets.push_back(car(connection));
    sources.push_back(cdr(connection));
  }
  // A reference to the field, so that creating or dropping the substitution below updates the
  // component. Only the pointer self is const, not what it points to.
  TeskNodeSubstitution*& plan = self->connection_substitution;
  if (plan == nullptr ||
      !TeskNode_substitution_has_pairs(plan, targets.data(), sources.data(), targets.size())) {
    if (plan != nullptr) {
      // Set to null as soon as it is destroyed, so a failure while making the new one leaves no
      // dangling pointer for the clean-up.
      TeskNode_substitution_destroy(plan);
      plan = nullptr;
    }
    plan = TeskNode_substitution_create(component_nodes_of(self), targets.data(), sources.data(),
                                        targets.size());
  }
  return TeskNode_substitution_apply(plan, expr);
}

// ---------------------------------------------------------------------------
// Operations

void TeskComponent_add_operation(TeskComponent_ptr self, TeskOperation_ptr operation) {
  Olist_append(self->operations, operation);
  insert_assoc(self->operation_table, normalize(self, TeskOperation_get_name(operation)),
               operation);
}

// Accepts a plain atom only; a dotted name answers null at once. Names are compared normalised, so
// the lookup also finds an operation whose stored name is a different node.
TeskOperation_ptr TeskComponent_get_operation(const TeskComponent_ptr self, node_ptr name) {
  if (name == nullptr || node_get_type(name) != ATOM) return nullptr;
  node_ptr atom = normalize(self, name);
  for (Oiter it = Olist_first(self->operations); !Oiter_is_end(it); it = Oiter_next(it)) {
    auto* op = TESK_OPERATION(Oiter_element(it));
    if (normalize(self, TeskOperation_get_name(op)) == atom) return op;
  }
  return nullptr;
}

Olist_ptr TeskComponent_get_operation_list(const TeskComponent_ptr self) {
  return self->operations;
}

void TeskComponent_set_operation_list(TeskComponent_ptr self, Olist_ptr list) {
  replace_list(&self->operations, list);
}

hash_ptr TeskComponent_get_operation_assoc(const TeskComponent_ptr self) {
  return self->operation_table;
}

void TeskComponent_set_operation_assoc(TeskComponent_ptr self, hash_ptr table) {
  free_assoc(self->operation_table);
  self->operation_table = table;
}

// Declares one generated port of the operation in the interface layer. A
// component that requires an operation drives the call and the arguments
// and reads the return; one that provides it does the opposite.
static void declare_operation_port(TeskComponent_ptr self, TeskOperation_ptr op, node_ptr name,
                                   node_ptr type, bool callee) {
  // The operation records each port made for it, and separately those the called side drives,
  // which are the return and the returned value.
  TeskOperation_add_generated_symbol(op, name);
  if (callee) TeskOperation_add_callee_controlled(op, name);
  const bool required = TeskOperation_type_is(op, TESK_REQUIRED);
  // Output exactly when one of the two holds and not the other. A required operation drives call
  // and arguments (true, false: output) and reads the return (true, true: input); a provided one
  // reads the call (false, false: input) and drives the return (false, true: output).
  const int direction = required != callee ? TESK_DIRECTION_OUTPUT : TESK_DIRECTION_INPUT;
  NodeMgr_ptr nmgr = component_nodes_of(self);
  // The generated nodes have no place in the source, so they take the line of the operation's name
  // and messages point to its declaration.
  const int line = node_get_lineno(TeskOperation_get_name(op));
  TeskComponent_declare_interface_var(
      self,
      NodeMgr_new_lined_node(nmgr, TESK_DIRECTED_PORT, NODE_FROM_INT(direction),
                             NodeMgr_new_lined_node(nmgr, TESK_PORT, name, type, line), line));
}

// Makes a call event, a return event, one port per parameter and, unless the operation is void,
// one for the returned value. A non-void operation with two parameters gets five. They go into the
// symbol table and the direction table; the port list and the declared types are not touched.
void TeskComponent_declare_operation_events(TeskComponent_ptr self, TeskOperation_ptr op) {
  KorvuEnv_ptr env = component_env_of(self);
  node_ptr event = TeskEvent_find_event_type(component_nodes_of(self));
  declare_operation_port(self, op, TeskOperation_get_call_port(op, env), event, false);
  declare_operation_port(self, op, TeskOperation_get_ret_port(op, env), event, true);
  Olist_ptr params = TeskOperation_get_parameters(op);
  for (Oiter it = Olist_first(params); !Oiter_is_end(it); it = Oiter_next(it)) {
    auto* param = static_cast<node_ptr>(Oiter_element(it));
    declare_operation_port(self, op, TeskOperation_get_param_port(op, env, car(param)), cdr(param),
                           false);
  }
  if (!TeskOperation_ret_type_is(op, TESK_VOID)) {
    declare_operation_port(self, op, TeskOperation_get_ret_value_port(op, env),
                           TeskOperation_get_return_type(op), true);
  }
}

void TeskComponent_add_sub_operation(TeskComponent_ptr self, node_ptr name) {
  self->sub_operations = Set_AddMember(self->sub_operations, normalize(self, name));
}

// ---------------------------------------------------------------------------
// Validation properties, constraint, behaviour, composition

// The table's key is the atom of the printed name, as the lookup by text
// makes it.
void TeskComponent_add_validation_prop(TeskComponent_ptr self, TeskValidationProp_ptr prop) {
  char* name = sprint_node(node_env_wff_printer(component_env_of(self)),
                           TeskValidationProp_get_prop_id(prop));
  node_ptr key = sym_intern(component_env_of(self), name);
  MMfree(name);
  // The previous property is fetched before the insertion overwrites it. A replaced property keeps
  // its place in the order, and its reference is given back unless the same object was added
  // again, which would otherwise be destroyed while still in the table.
  auto* old = static_cast<TeskValidationProp_ptr>(find_assoc(self->validation_props, key));
  insert_assoc(self->validation_props, key, prop);
  if (old == nullptr) Olist_append(self->validation_prop_order, key);
  if (old != nullptr && old != prop) TeskValidationProp_destroy(old);
}

// Gives back this component's references. A copy that shares the properties has its own and keeps
// them. Table and order list are emptied together, since the order list names keys of the table.
void TeskComponent_clear_validation_props(TeskComponent_ptr self) {
  for (node_ptr key : tesk_assoc_keys(self->validation_props)) {
    TeskValidationProp_destroy(
        static_cast<TeskValidationProp_ptr>(find_assoc(self->validation_props, key)));
  }
  clear_assoc(self->validation_props);
  Olist_clean(self->validation_prop_order);
}

std::vector<node_ptr> TeskComponent_get_validation_prop_keys(const TeskComponent_ptr self) {
  std::vector<node_ptr> keys;
  OLIST_FOREACH(self->validation_prop_order, it) {
    keys.push_back(static_cast<node_ptr>(Oiter_element(it)));
  }
  return keys;
}

std::vector<TeskValidationProp_ptr> TeskComponent_get_validation_props(
    const TeskComponent_ptr self) {
  std::vector<TeskValidationProp_ptr> props;
  OLIST_FOREACH(self->validation_prop_order, it) {
    auto* prop = static_cast<TeskValidationProp_ptr>(
        find_assoc(self->validation_props, static_cast<node_ptr>(Oiter_element(it))));
    if (prop != nullptr) props.push_back(prop);
  }
  return props;
}

// The text has to be the name as the printer writes it, because that text is what the key was made
// from.
TeskValidationProp_ptr TeskComponent_get_validation_prop(const TeskComponent_ptr self,
                                                         const char* name) {
  return static_cast<TeskValidationProp_ptr>(
      find_assoc(self->validation_props, sym_intern(component_env_of(self), name)));
}

hash_ptr TeskComponent_get_validation_props_assoc(const TeskComponent_ptr self) {
  return self->validation_props;
}

bool TeskComponent_contain_validation_props(const TeskComponent_ptr self) {
  return self->validation_props->num_entries > 0;
}

node_ptr TeskComponent_get_constraint(const TeskComponent_ptr self) {
  return self->constraint;
}

void TeskComponent_set_constraint(TeskComponent_ptr self, node_ptr constraint) {
  self->constraint = constraint;
}

// Adds to the constraint as a further conjunct; TeskComponent_set_constraint replaces it instead.
void TeskComponent_add_constraint(TeskComponent_ptr self, node_ptr formula) {
  self->constraint =
      ExprMgr_and(wff_env_expr_mgr(component_env_of(self)), self->constraint, formula);
}

// A null expression is dropped before the behaviour is asked for, here and in the three functions
// that follow. Otherwise an empty section would create a behaviour, and
// TeskComponent_has_behaviour would be true for nothing.
void TeskComponent_add_init(TeskComponent_ptr self, node_ptr expr) {
  if (expr != nullptr) HrcNode_add_init_expr(behaviour_of(self), expr);
}

void TeskComponent_add_invar(TeskComponent_ptr self, node_ptr expr) {
  if (expr != nullptr) HrcNode_add_invar_expr(behaviour_of(self), expr);
}

void TeskComponent_add_trans(TeskComponent_ptr self, node_ptr expr) {
  if (expr != nullptr) HrcNode_add_trans_expr(behaviour_of(self), expr);
}

void TeskComponent_add_fairness(TeskComponent_ptr self, node_ptr expr) {
  if (expr != nullptr) HrcNode_add_justice_expr(behaviour_of(self), expr);
}

HrcNode_ptr TeskComponent_get_behaviour(const TeskComponent_ptr self) {
  return self->behaviour;
}

bool TeskComponent_has_behaviour(const TeskComponent_ptr self) {
  return self->behaviour != nullptr;
}

void TeskComponent_set_async(TeskComponent_ptr self) {
  self->async = true;
}

void TeskComponent_unset_async(TeskComponent_ptr self) {
  self->async = false;
}

bool TeskComponent_is_async(const TeskComponent_ptr self) {
  return self->async;
}

node_ptr TeskComponent_get_stutter_var(const TeskComponent_ptr self) {
  return self->stutter;
}

// TeskComponent_is_stutter_var compares by address, so the variable given here has to be the
// interned atom and not a dotted name.
void TeskComponent_set_stutter_var(TeskComponent_ptr self, node_ptr var) {
  self->stutter = var;
}

node_ptr TeskComponent_get_stutter_var_with_type(const TeskComponent_ptr self) {
  NodeMgr_ptr nmgr = component_nodes_of(self);
  return NodeMgr_find_node(nmgr, CONS, self->stutter,
                           NodeMgr_find_node(nmgr, BOOLEAN, nullptr, nullptr));
}

node_ptr TeskComponent_get_stutter_var_resolved(const TeskComponent_ptr self) {
  return CompileFlatten_concat_contexts(component_env_of(self), nullptr, self->stutter);
}

static void normalize_list(const TeskComponent_ptr self, Olist_ptr list) {
  for (Oiter it = Olist_first(list); !Oiter_is_end(it); it = Oiter_next(it)) {
    Oiter_set_element(it, normalize(self, static_cast<node_ptr>(Oiter_element(it))));
  }
}

// Only the values are rewritten, because the keys were normalised when they went in. The keys are
// collected first, so writing to the table does not disturb the walk.
static void normalize_values(const TeskComponent_ptr self, hash_ptr table) {
  for (node_ptr key : tesk_assoc_keys(table)) {
    insert_assoc(table, key, normalize(self, static_cast<node_ptr>(find_assoc(table, key))));
  }
}

// Brings the plain members to shared nodes, which lets later code compare them by address. The
// parametric contracts are done too; parametric subcomponents are left as written, and their name
// and type are normalised whenever they are read.
void TeskComponent_normalize(TeskComponent_ptr self) {
  self->name = normalize(self, self->name);
  for (Olist_ptr list : {self->ports, self->parameters, self->timers, self->delays}) {
    normalize_list(self, list);
  }
  for (Oiter it = Olist_first(self->contracts); !Oiter_is_end(it); it = Oiter_next(it)) {
    TeskContract_normalize(TESK_CONTRACT(Oiter_element(it)));
  }
  OLIST_FOREACH(self->param_contracts, it) {
    ParamTeskContract_normalize(PARAM_TESK_CONTRACT(Oiter_element(it)));
  }
  // The shared form carries the line of whoever made it first: the checks
  // run again over the normalised model name the declaration's.
  for (Oiter it = Olist_first(self->subs); !Oiter_is_end(it); it = Oiter_next(it)) {
    auto* sub = static_cast<node_ptr>(Oiter_element(it));
    node_ptr normalized = normalize(self, sub);
    if (normalized != sub) node_set_lineno(normalized, node_get_lineno(sub));
    Oiter_set_element(it, normalized);
  }
  for (Oiter it = Olist_first(self->connections); !Oiter_is_end(it); it = Oiter_next(it)) {
    auto* connection = static_cast<node_ptr>(Oiter_element(it));
    // The target's address is the key and is about to change. The old entry is removed while that
    // address is still at hand, since it would stay behind under a key nobody looks up any more.
    remove_assoc(self->connection_table, car(connection));
    node_ptr normalized = normalize(self, connection);
    // The shared form carries the line of whoever made it first: the
    // checks run again over the normalised model name the declaration's.
    if (normalized != connection) node_set_lineno(normalized, node_get_lineno(connection));
    Oiter_set_element(it, normalized);
    insert_assoc(self->connection_table, car(normalized), cdr(normalized));
  }
  normalize_values(self, self->sub_types);
  normalize_values(self, self->declarations);
  // The constraint's new nodes name its line: the parametric refinement
  // check types it only after this.
  const NodeLineScope at(self->constraint);
  self->constraint = normalize(self, self->constraint);
}

// Writes the component's flat model (all layers) on the error stream.
static void write_flat_model(TeskComponent_ptr self, FlatHierarchy_ptr fh) {
  KorvuEnv_ptr env = component_env_of(self);
  array_t* layers = SymbTable_get_class_layer_names(self->st, nullptr);
  Compile_WriteFlattenModel(env, StreamMgr_get_error_stream(node_env_streams(env)), self->st,
                            layers, "MODULE main", fh, false);
}

// Rewrites uses of input variables under next, which arise because event ports are declared as
// input variables. The rewriter receives the layer and the hierarchy for what it adds; a
// constraint that needs no rewriting is returned unchanged. The rewriter is destroyed on the error
// path too, and the error passed on.
static node_ptr rewrite_constraint(TeskComponent_ptr self, SymbLayer_ptr layer,
                                   FlatHierarchy_ptr fh, node_ptr constraint) {
  MasterWffRewriter_ptr rw = MasterWffRewriter_create(component_env_of(self));
  try {
    if (MasterWffRewriter_is_rewriting_needed(rw, self->st, WFF_REWRITER_REWRITE_INPUT_NEXT,
                                              constraint, nullptr)) {
      Pair_ptr result = MasterWffRewriter_rewrite_formula(rw, self->st, WFF_REWRITE_METHOD_STANDARD,
                                                          WFF_REWRITER_REWRITE_INPUT_NEXT, layer,
                                                          fh, constraint, LTLSPEC, true, false);
      constraint = static_cast<node_ptr>(Pair_get_first(result));
      Pair_destroy(result);
    }
  } catch (...) {
    MasterWffRewriter_destroy(rw);
    throw;
  }
  MasterWffRewriter_destroy(rw);
  return constraint;
}

// Builds the constraint's tableau over the component's table, which stands
// in for the environment's table meanwhile.
static void build_tableau(TeskComponent_ptr self, SymbLayer_ptr layer, FlatHierarchy_ptr fh,
                          node_ptr constraint) {
  KorvuEnv_ptr env = component_env_of(self);
  // The environment is shared, so its own table has to come back whether the construction succeeds
  // or throws; otherwise later code would work on this component's symbols.
  void* previous = KorvuEnv_set_or_replace_value(env, ENV_SYMB_TABLE, self->st);
  // Started only after the exchange, so that it works with the component's table. It is stopped in
  // TeskComponent_constraint2behaviour, after the results have been taken out.
  CompileFlatten_init_flattener(env);
  try {
    Ltl_spec_to_hierarchy(env, constraint, nullptr, ltl2smv, layer, fh);
  } catch (...) {
    KorvuEnv_set_or_replace_value(env, ENV_SYMB_TABLE, previous);
    throw;
  }
  KorvuEnv_set_or_replace_value(env, ENV_SYMB_TABLE, previous);
}

// Records the refinement layer's new symbols as declarations of the
// behaviour: state variables as VARs, functions as (function-typed)
// parameters, which is what they are to the model.
static void record_refinement_symbols(TeskComponent_ptr self, SymbLayer_ptr layer) {
  KorvuEnv_ptr env = component_env_of(self);
  NodeMgr_ptr nmgr = component_nodes_of(self);
  SymbLayerIter it;
  for (SymbLayer_gen_iter(layer, &it, STT_ALL); !SymbLayer_iter_is_end(layer, &it);
       SymbLayer_iter_next(layer, &it)) {
    node_ptr sym = SymbLayer_iter_get_symbol(layer, &it);
    // A definition is no state of its own and is not recorded.
    if (SymbTable_is_symbol_define(self->st, sym)) continue;
    // Names already filed are passed over: filing one again would be reported as a double
    // definition.
    if (has_key(self->declarations,
                normalize(self, TeskNode_remove_nil_context_from_expr(env, sym)))) {
      continue;
    }
    // The pair inside the VAR is the form that TeskComponent_declare_symbol takes apart, and
    // through it the variable reaches the behaviour. The empty context is removed so that the name
    // matches the component's other declarations.
    if (SymbTable_is_symbol_state_var(self->st, sym)) {
      node_ptr type = SymbType_to_node(SymbTable_get_var_type(self->st, sym), nmgr);
      node_ptr name = TeskNode_remove_nil_context_from_expr(env, sym);
      TeskComponent_declare_symbol(
          self, NodeMgr_new_node(nmgr, VAR, NodeMgr_new_node(nmgr, CONS, name, type), nullptr));
    } else if (SymbTable_is_symbol_function(self->st, sym)) {
      node_ptr type = SymbType_to_node(SymbTable_get_function_type(self->st, sym), nmgr);
      TeskComponent_declare_symbol(self, NodeMgr_new_node(nmgr, TESK_PARAMETER, sym, type));
    } else {
      // Anything that is neither a state variable nor a function, such as an input variable, is
      // only reported by name.
      char* text = sprint_node(node_env_wff_printer(env), sym);
      std::string name = text != nullptr ? text : "";
      MMfree(text);
      Tesk_warning_or_error_message(env, 1, "Unmanaged symbol %s in %s\n", name.c_str(),
                                    "TeskComponent_constraint2behaviour");
    }
  }
}

void TeskComponent_constraint2behaviour(TeskComponent_ptr self) {
  KorvuEnv_ptr env = component_env_of(self);
  // With no constraint there is nothing to convert, and no empty behaviour is created. A second
  // call after a successful one ends here as well.
  if (ExprMgr_is_true(wff_env_expr_mgr(env), self->constraint)) return;
  // A behaviour is INIT, TRANS, INVAR and FAIRNESS over the steps of the
  // model: none of them bounds how a variable changes while time passes, so
  // a constraint over derivatives has no behaviour to become.
  if (TeskNode_contains_node_type(self->constraint, HRELTL_DER)) {
    char* name = sprint_node(node_env_wff_printer(env), self->name);
    std::string text = name != nullptr ? name : "";
    MMfree(name);
    Tesk_warning_or_error_message(env, 0,
                                  "Error: the constraint of component %s uses der, which a "
                                  "behaviour cannot express.\n",
                                  text.c_str());
  }
  SymbLayer_ptr layer = layer_of(self, TESK_COMPONENT_REFINEMENT_LAYER);
  FlatHierarchy_ptr fh = FlatHierarchy_create(self->st);
  const bool verbose = opt_verbose_level_ge(node_env_options(env), 5);
  try {
    // The order matters: rewriting comes first and may add to the layer and the hierarchy, the
    // tableau is built from its result, and only then are the hierarchy's parts moved to the
    // behaviour and the new symbols of the layer recorded.
    node_ptr constraint = rewrite_constraint(self, layer, fh, self->constraint);
    if (verbose) write_flat_model(self, fh);
    build_tableau(self, layer, fh, constraint);
    if (verbose) write_flat_model(self, fh);
    // The behaviour stores names relative to the component, so the empty contexts that flattening
    // puts in front are removed from each part.
    auto clean = [env](node_ptr e) { return TeskNode_remove_nil_context_from_expr(env, e); };
    TeskComponent_add_init(self, clean(FlatHierarchy_get_init(fh)));
    TeskComponent_add_trans(self, clean(FlatHierarchy_get_trans(fh)));
    TeskComponent_add_invar(self, clean(FlatHierarchy_get_invar(fh)));
    for (node_ptr l = FlatHierarchy_get_justice(fh); l != nullptr; l = cdr(l)) {
      TeskComponent_add_fairness(self, clean(car(l)));
    }
    record_refinement_symbols(self, layer);
  } catch (...) {
    FlatHierarchy_destroy(fh);
    CompileFlatten_quit_flattener(env);
    throw;
  }
  // Reached only on success. The behaviour now expresses the constraint, and keeping both would
  // count it twice; after an error the constraint is still in place.
  self->constraint = ExprMgr_true(wff_env_expr_mgr(env));
  FlatHierarchy_destroy(fh);
  CompileFlatten_quit_flattener(env);
}

// ---------------------------------------------------------------------------
// Parametric members

// Parametric tables are keyed by normalised names without empty contexts.
static node_ptr param_key(const TeskComponent_ptr self, node_ptr name) {
  return normalize(self, TeskNode_remove_nil_context_from_expr(component_env_of(self), name));
}

// Reduces a name to the atom node shared by all its uses, so that it can serve as a table key;
// null if the name has no atom.
static node_ptr shared_atom(const TeskComponent_ptr self, node_ptr name) {
  node_ptr atom = Tesk_get_atom_from_symbol(name);
  return atom != nullptr ? NodeMgr_find_atom(component_nodes_of(self), atom) : nullptr;
}

void TeskComponent_add_arch_parameters_from_cons(TeskComponent_ptr self, node_ptr pairs) {
  for (node_ptr l = pairs; l != nullptr; l = cdr(l)) {
    node_ptr pair = car(l);
    node_ptr name = car(pair);
    // An empty context is stripped so that the key equals the one
    // TeskComponent_get_arch_parameter_value builds for its lookup. A later pair for the same name
    // replaces the earlier value.
    if (node_get_type(name) == DOT && car(name) == nullptr) name = cdr(name);
    insert_assoc(self->arch_params, normalize(self, name), cdr(pair));
  }
}

node_ptr TeskComponent_get_arch_parameter_value(const TeskComponent_ptr self, node_ptr name) {
  return static_cast<node_ptr>(find_assoc(self->arch_params, param_key(self, name)));
}

hash_ptr TeskComponent_get_arch_parameter_assoc(const TeskComponent_ptr self) {
  return self->arch_params;
}

void TeskComponent_add_parameter_assumption(TeskComponent_ptr self, node_ptr formula) {
  Olist_append(self->param_assumptions, formula);
}

Olist_ptr TeskComponent_get_parameter_assumptions(const TeskComponent_ptr self) {
  return self->param_assumptions;
}

// Gives TRUE when there are no assumptions, so the result can always be used as a premise.
node_ptr TeskComponent_get_joined_parameter_assumptions(const TeskComponent_ptr self) {
  ExprMgr_ptr exprs = wff_env_expr_mgr(component_env_of(self));
  node_ptr joined = ExprMgr_true(exprs);
  OLIST_FOREACH(self->param_assumptions, it) {
    joined = ExprMgr_and(exprs, joined, static_cast<node_ptr>(Oiter_element(it)));
  }
  return joined;
}

// Parametric subcomponents: TESK_PARAM_SUB(declaration, guard), the
// declaration a SUB (instance . type) or a SUB_ARRAY
// (cons(instance, type), ARRAY_TYPE(TWODOTS(0, size), BOOLEAN)).

static node_ptr param_sub_decl(node_ptr entry) {
  node_ptr decl = car(entry);
  const int kind = decl != nullptr ? node_get_type(decl) : 0;
  if (kind != TESK_SUB && kind != TESK_SUB_ARRAY) UTIL_REACHED_INVALID_CODE();
  return decl;
}

static node_ptr param_sub_decl_type(const TeskComponent_ptr self, node_ptr entry) {
  node_ptr decl = param_sub_decl(entry);
  // In a single subcomponent the type is the right child; in an array the left child is a pair
  // (instance . type), and the type is one level deeper.
  return normalize(self, node_get_type(decl) == TESK_SUB ? cdr(decl) : cdr(car(decl)));
}

// The entry of the instance, or of its array for an element.
static node_ptr param_sub_entry(const TeskComponent_ptr self, node_ptr instance) {
  node_ptr name = param_key(self, instance);
  if (name == nullptr) return nullptr;
  void* entry = nullptr;
  if (st_lookup(self->param_sub_table, name, &entry) != 0) return static_cast<node_ptr>(entry);
  if (node_get_type(name) != ARRAY) return nullptr;
  // An element such as a[3] has no entry of its own before instantiation and is answered by the
  // entry of a.
  return static_cast<node_ptr>(find_assoc(self->param_sub_table, normalize(self, car(name))));
}

static node_ptr param_sub_array_decl(const TeskComponent_ptr self, node_ptr name) {
  node_ptr entry = param_sub_entry(self, name);
  if (entry == nullptr) return nullptr;
  node_ptr decl = param_sub_decl(entry);
  return node_get_type(decl) == TESK_SUB_ARRAY ? decl : nullptr;
}

Olist_ptr TeskComponent_get_param_sub_list(const TeskComponent_ptr self) {
  return self->param_subs;
}

hash_ptr TeskComponent_get_param_sub_assoc(const TeskComponent_ptr self) {
  return self->param_sub_table;
}

node_ptr TeskComponent_get_param_sub_name(const TeskComponent_ptr self, node_ptr entry) {
  node_ptr decl = param_sub_decl(entry);
  return normalize(self, node_get_type(decl) == TESK_SUB ? car(decl) : car(car(decl)));
}

node_ptr TeskComponent_get_param_sub_type(const TeskComponent_ptr self, node_ptr instance) {
  node_ptr entry = param_sub_entry(self, instance);
  return entry != nullptr ? param_sub_decl_type(self, entry) : nullptr;
}

// True only when it is certain that nothing will be instantiated: the guard has become FALSE, or
// the array's size is a number not above zero. A guard or size that is still an expression answers
// false, so a size of 0 gives true and a size of n gives false.
bool TeskComponent_param_sub_has_no_instance(node_ptr entry) {
  node_ptr guard = cdr(entry);
  if (guard != nullptr && node_get_type(guard) == FALSE) return true;
  node_ptr decl = car(entry);
  if (node_get_type(decl) != TESK_SUB_ARRAY) return false;
  node_ptr array_type = cdr(decl);
  node_ptr size =
      array_type != nullptr && car(array_type) != nullptr ? cdr(car(array_type)) : nullptr;
  return size != nullptr && node_get_type(size) == NUMBER && node_get_int(size) <= 0;
}

// The table entry is removed only if it is this very entry; when another declaration of the same
// name holds the key, that one stays reachable.
void TeskComponent_remove_param_sub(TeskComponent_ptr self, node_ptr entry) {
  node_ptr name = TeskComponent_get_param_sub_name(self, entry);
  if (find_assoc(self->param_sub_table, name) == entry) remove_assoc(self->param_sub_table, name);
  Olist_remove(self->param_subs, entry);
}

// A plain subcomponent takes precedence: once the instance has a type of its own, it is no longer
// reported as parametric even if the entry is still in the table.
node_ptr TeskComponent_get_param_subcomp(const TeskComponent_ptr self, node_ptr instance) {
  if (TeskComponent_get_sub_type_name(self, instance) != nullptr) return nullptr;
  return param_sub_entry(self, instance);
}

bool TeskComponent_is_param_subcomponent(const TeskComponent_ptr self, node_ptr instance) {
  return TeskComponent_get_param_subcomp(self, instance) != nullptr;
}

// Null has two meanings here: there is no such parametric subcomponent, or there is one without a
// guard. TeskComponent_is_param_subcomponent tells them apart.
node_ptr TeskComponent_get_param_subcomp_guard(const TeskComponent_ptr self, node_ptr instance) {
  node_ptr entry = TeskComponent_get_param_subcomp(self, instance);
  return entry != nullptr ? cdr(entry) : nullptr;
}

// Reads the parametric entry directly, so unlike TeskComponent_is_param_subcomponent it keeps
// answering after the elements have become plain subcomponents, as long as the entry remains.
bool TeskComponent_is_subcomponent_array(const TeskComponent_ptr self, node_ptr name) {
  return param_sub_array_decl(self, name) != nullptr;
}

node_ptr TeskComponent_get_sub_array_size_node(const TeskComponent_ptr self, node_ptr name) {
  node_ptr decl = param_sub_array_decl(self, name);
  if (decl == nullptr || cdr(decl) == nullptr || car(cdr(decl)) == nullptr) return nullptr;
  return cdr(car(cdr(decl)));
}

// Answers -1 both when the name is no parametric array and when its size is still an expression. A
// size of 0 is a real answer and has to be kept apart from that.
int TeskComponent_get_sub_array_size(const TeskComponent_ptr self, node_ptr name) {
  node_ptr size = TeskComponent_get_sub_array_size_node(self, name);
  return size != nullptr && node_get_type(size) == NUMBER ? node_get_int(size) : -1;
}

node_ptr TeskComponent_get_sub_array_type(const TeskComponent_ptr self, node_ptr name) {
  node_ptr decl = param_sub_array_decl(self, name);
  return decl != nullptr ? normalize(self, cdr(car(decl))) : nullptr;
}

// Parametric ports: TESK_PARAM_PORT(declaration, guard), the declaration a
// directed PORT, a PARAMETER or a VAR.

static node_ptr param_port_decl(node_ptr guarded) {
  if (guarded == nullptr || node_get_type(guarded) != TESK_PARAM_PORT) UTIL_REACHED_INVALID_CODE();
  return car(guarded);
}

// The name and direction a parametric port declaration gives.
static node_ptr param_port_name(node_ptr decl, int* direction) {
  switch (decl != nullptr ? node_get_type(decl) : 0) {
    case TESK_DIRECTED_PORT:
      *direction = NODE_TO_INT(car(decl));
      return car(cdr(decl));
    case TESK_PARAMETER:
      *direction = TESK_DIRECTION_INPUT;
      return car(decl);
    case VAR:
      *direction = TESK_DIRECTION_NONE;
      return nullptr;
    default:
      UTIL_REACHED_INVALID_CODE();
  }
}

void TeskComponent_add_param_port(TeskComponent_ptr self, node_ptr guarded) {
  int direction = 0;
  node_ptr name = param_port_name(param_port_decl(guarded), &direction);
  Olist_append(self->param_ports, guarded);
  // A declaration without a name is kept in the list only and cannot be looked up. The others get
  // two entries with different keys: the bare atom for the port and the name without empty
  // contexts for its direction.
  if (name == nullptr) return;
  insert_assoc(self->param_port_table, shared_atom(self, name), guarded);
  insert_assoc(self->param_directions, param_key(self, name), NODE_FROM_INT(direction));
}

Olist_ptr TeskComponent_get_param_ports(const TeskComponent_ptr self) {
  return self->param_ports;
}

hash_ptr TeskComponent_get_param_port_assoc(const TeskComponent_ptr self) {
  return self->param_port_table;
}

node_ptr TeskComponent_get_param_port(const TeskComponent_ptr self, node_ptr name) {
  node_ptr atom = shared_atom(self, name);
  return atom != nullptr ? static_cast<node_ptr>(find_assoc(self->param_port_table, atom))
                         : nullptr;
}

bool TeskComponent_is_param_port(const TeskComponent_ptr self, node_ptr name) {
  return TeskComponent_get_param_port(self, name) != nullptr;
}

// An element of a parametric array port, not expanded yet, has the
// direction of its array.
int TeskComponent_get_param_var_direction(const TeskComponent_ptr self, node_ptr name) {
  // Strips one index after another until an entry is found or the name is no array element any
  // more: p[1][2] is tried first, then p[1], then p.
  for (node_ptr key = param_key(self, name); key != nullptr; key = car(key)) {
    const int direction = NODE_TO_INT(find_assoc(self->param_directions, key));
    if (direction != 0 || node_get_type(key) != ARRAY) return direction;
  }
  return 0;
}

void TeskComponent_add_instantiated_param_port(TeskComponent_ptr self, node_ptr guarded) {
  int direction = 0;
  // The direction is not used; the call stands for its check, which stops on a node that is no
  // parametric port declaration.
  param_port_name(param_port_decl(guarded), &direction);
  self->instantiated_ports = Set_AddMember(self->instantiated_ports, guarded);
}

bool TeskComponent_is_param_port_instantiated(const TeskComponent_ptr self, node_ptr guarded) {
  return Set_IsMember(self->instantiated_ports, guarded);
}

// The output is flushed first because the invalid-code handler ends the run, and buffered text
// could be lost.
[[noreturn]] static void not_a_port(node_ptr decl) {
  fprintf(stdout, "Node with type %d is not a port or variable", node_get_type(decl));
  fflush(stdout);
  UTIL_REACHED_INVALID_CODE();
}

// A VAR answers null, so a caller walking mixed declarations has to test for it;
// TeskComponent_get_port_type does the same.
node_ptr TeskComponent_get_port_name(const TeskComponent_ptr, node_ptr decl) {
  switch (node_get_type(decl)) {
    case TESK_PORT:
    case TESK_PARAMETER:
      return car(decl);
    case TESK_DIRECTED_PORT:
      return car(cdr(decl));
    case VAR:
      return nullptr;
    default:
      not_a_port(decl);
  }
}

node_ptr TeskComponent_get_port_type(const TeskComponent_ptr, node_ptr decl) {
  switch (node_get_type(decl)) {
    case TESK_PORT:
    case TESK_PARAMETER:
      return cdr(decl);
    case TESK_DIRECTED_PORT:
      return cdr(cdr(decl));
    case VAR:
      return nullptr;
    default:
      not_a_port(decl);
  }
}

// Gives the upper bound of the index range as written, which may still be an expression: for a
// range 0..n it is the node n. Null if the port is no array or the range has another form.
node_ptr TeskComponent_get_array_port_size_node(const TeskComponent_ptr self, node_ptr decl) {
  node_ptr type = TeskComponent_get_port_type(self, decl);
  if (type == nullptr || node_get_type(type) != ARRAY_TYPE) return nullptr;
  node_ptr range = car(type);
  return range != nullptr && node_get_type(range) == TWODOTS ? cdr(range) : nullptr;
}

// Parametric connections, contracts and refinements

void TeskComponent_add_param_connection(TeskComponent_ptr self,
                                        ParamTeskConnection_ptr connection) {
  Olist_append(self->param_connections, connection);
}

Olist_ptr TeskComponent_get_param_connections(const TeskComponent_ptr self) {
  return self->param_connections;
}

// Membership goes by the connection's address, so the same object that is in the parametric list
// has to be passed.
void TeskComponent_add_instantiated_param_connection(TeskComponent_ptr self,
                                                     ParamTeskConnection_ptr connection) {
  self->instantiated_connections =
      Set_AddMember(self->instantiated_connections, reinterpret_cast<node_ptr>(connection));
}

bool TeskComponent_is_param_connection_instantiated(const TeskComponent_ptr self,
                                                    ParamTeskConnection_ptr connection) {
  return Set_IsMember(self->instantiated_connections, reinterpret_cast<node_ptr>(connection));
}

// The list owns the contract from here on; the table refers to the same object under its
// normalised name.
void TeskComponent_add_param_contract(TeskComponent_ptr self, ParamTeskContract_ptr contract) {
  Olist_append(self->param_contracts, contract);
  insert_assoc(self->param_contract_table, normalize(self, ParamTeskContract_get_id(contract)),
               contract);
}

Olist_ptr TeskComponent_get_param_contracts(const TeskComponent_ptr self) {
  return self->param_contracts;
}

hash_ptr TeskComponent_get_param_contract_assoc(const TeskComponent_ptr self) {
  return self->param_contract_table;
}

ParamTeskContract_ptr TeskComponent_get_param_contract(const TeskComponent_ptr self,
                                                       node_ptr name) {
  node_ptr key = param_key(self, name);
  if (key == nullptr) return nullptr;
  void* contract = nullptr;
  if (st_lookup(self->param_contract_table, key, &contract) != 0) {
    return PARAM_TESK_CONTRACT(contract);
  }
  // An element such as c[2] is answered by the parametric contract c, since before instantiation
  // there is only the one entry.
  if (node_get_type(key) != ARRAY) return nullptr;
  return PARAM_TESK_CONTRACT(find_assoc(self->param_contract_table, normalize(self, car(key))));
}

void TeskComponent_add_instantiated_param_contract(TeskComponent_ptr self, node_ptr name) {
  self->instantiated_contracts = Set_AddMember(self->instantiated_contracts, param_key(self, name));
}

bool TeskComponent_is_param_contract_instantiated(const TeskComponent_ptr self, node_ptr name) {
  return Set_IsMember(self->instantiated_contracts, param_key(self, name));
}

// A replaced entry's set is released: the table owns its sets.
void TeskComponent_add_param_refinedby(TeskComponent_ptr self, node_ptr head, Set_t refiners) {
  node_ptr key = normalize(self, head);
  auto* old = static_cast<Set_t>(find_assoc(self->param_refinements, key));
  // Passing the set that is already stored must not release it, as it is about to be stored again.
  if (old != nullptr && old != refiners) Set_ReleaseSet(old);
  insert_assoc(self->param_refinements, key, refiners);
}

void TeskComponent_remove_param_refinedby(TeskComponent_ptr self, node_ptr head) {
  node_ptr key = normalize(self, head);
  auto* old = static_cast<Set_t>(find_assoc(self->param_refinements, key));
  if (old == nullptr) return;
  Set_ReleaseSet(old);
  remove_assoc(self->param_refinements, key);
}

hash_ptr TeskComponent_get_param_refine_assoc(const TeskComponent_ptr self) {
  return self->param_refinements;
}

// A head is a name or CONS(name, CONS(CONS(index, guard), range)).
static node_ptr head_atom(const TeskComponent_ptr self, node_ptr head) {
  if (head != nullptr && node_get_type(head) == CONS) head = car(head);
  return shared_atom(self, head);
}

// A refinement header may carry a narrower guard than its contract's, so
// the entry is found by the contract's name; a component refines each
// parametric contract under one header at most.
node_ptr TeskComponent_get_param_refinement_header(const TeskComponent_ptr self, node_ptr head) {
  // The exact header is tried first; the walk comparing contract atoms is needed only when the
  // guard or range differs.
  node_ptr key = normalize(self, head);
  if (has_key(self->param_refinements, key)) return key;
  node_ptr name = head_atom(self, head);
  for (node_ptr stored : tesk_assoc_keys(self->param_refinements)) {
    if (head_atom(self, stored) == name) return stored;
  }
  return nullptr;
}

bool TeskComponent_is_param_contract_refined(const TeskComponent_ptr self, node_ptr head) {
  return TeskComponent_get_param_refinement_header(self, head) != nullptr;
}

Set_t TeskComponent_get_param_contract_refinement(const TeskComponent_ptr self, node_ptr head) {
  node_ptr stored = TeskComponent_get_param_refinement_header(self, head);
  return stored != nullptr ? static_cast<Set_t>(find_assoc(self->param_refinements, stored))
                           : nullptr;
}

// Recorded under the contract's atom and not under the header, so the mark is found whichever
// header form the question uses.
void TeskComponent_add_instantiated_param_refinedby(TeskComponent_ptr self, node_ptr head) {
  self->instantiated_refinements =
      Set_AddMember(self->instantiated_refinements, head_atom(self, head));
}

bool TeskComponent_is_param_refinedby_instantiated(const TeskComponent_ptr self, node_ptr head) {
  return Set_IsMember(self->instantiated_refinements, head_atom(self, head));
}

// ---------------------------------------------------------------------------
// Edits of a component made by transformations of a whole architecture

void TeskComponent_add_port(TeskComponent_ptr self, node_ptr name, int direction, node_ptr type) {
  NodeMgr_ptr nmgr = component_nodes_of(self);
  // An existing symbol of that name is removed with its direction first, so that the declaration
  // below does not run into it. The port list is then rebuilt without the old port, which makes
  // the call work as a replacement too.
  TeskComponent_remove_symbol(self, name);
  KorvuEnv_ptr env = component_env_of(self);
  Olist_ptr kept = Olist_create();
  OLIST_FOREACH(self->ports, it) {
    auto* old = static_cast<node_ptr>(Oiter_element(it));
    node_ptr named = node_get_type(old) == TESK_DIRECTED_PORT ? cdr(old) : old;
    if (!sym_names_are_equal(env, car(named), name)) Olist_append(kept, old);
  }
  replace_list(&self->ports, kept);
  node_ptr port = NodeMgr_find_node(nmgr, TESK_PORT, name, type);
  node_ptr decl = NodeMgr_find_node(nmgr, TESK_DIRECTED_PORT, NODE_FROM_INT(direction), port);
  declare_var(self, decl, TESK_COMPONENT_INTERFACE_LAYER);
  Olist_append(self->ports, decl);
  // Written directly, without TeskComponent_declare_symbol, whose double definition check would
  // object to the type entry left from the port being replaced.
  insert_assoc(self->declarations, normalize(self, name), type);
}

void TeskComponent_add_sub(TeskComponent_ptr self, TeskComponent_ptr type, node_ptr instance) {
  KorvuEnv_ptr env = component_env_of(self);
  // A dotted instance loses its context before it is filed, because the names of subcomponents are
  // relative to the component that declares them.
  node_ptr last =
      node_get_type(instance) == DOT ? TeskNode_uncontextualize_symbol(env, instance) : instance;
  TeskComponent_declare_sub(self, NodeMgr_find_node(component_nodes_of(self), TESK_SUB, last,
                                                    TeskComponent_get_name(type)));
}

void TeskComponent_remove_sub(TeskComponent_ptr self, TeskComponent_ptr type, node_ptr instance) {
  KorvuEnv_ptr env = component_env_of(self);
  Olist_ptr kept = Olist_create();
  OLIST_FOREACH(self->subs, it) {
    auto* sub = static_cast<node_ptr>(Oiter_element(it));
    // A list entry goes only when instance and type both match, compared as names and not as
    // addresses. The type table has one entry per instance, so there the instance decides.
    const bool same = sym_names_are_equal(env, car(sub), instance) &&
                      sym_names_are_equal(env, cdr(sub), TeskComponent_get_name(type));
    if (!same) Olist_append(kept, sub);
  }
  replace_list(&self->subs, kept);
  remove_assoc(self->sub_types, normalize(self, instance));
}

// Removes the name from the symbol table and the direction table only. The lists and the declared
// types still have it, and callers such as TeskComponent_remove_parameter clean those themselves.
// A name that no layer holds is harmless.
void TeskComponent_remove_symbol(TeskComponent_ptr self, node_ptr name) {
  node_ptr resolved = resolve(self, name);
  remove_assoc(self->directions, resolved);
  SymbLayer_ptr layer = SymbTable_symbol_get_layer(self->st, resolved);
  if (layer != nullptr) SymbLayer_remove_symbol(layer, resolved);
}

void TeskComponent_remove_parameter(TeskComponent_ptr self, node_ptr name) {
  node_ptr key = normalize(self, name);
  for (Oiter it = Olist_first(self->parameters); !Oiter_is_end(it); it = Oiter_next(it)) {
    if (normalize(self, car(static_cast<node_ptr>(Oiter_element(it)))) == key) {
      Olist_delete(self->parameters, it, nullptr);
      // The walk has to end here: the element under the iterator is gone after the deletion.
      break;
    }
  }
  remove_assoc(self->declarations, key);
  TeskComponent_remove_symbol(self, name);
}

// A name is local unless it has a real context: x and x under an empty context are local, s.x is
// not. The constants TRUE and FALSE are not names and answer false, while null answers true.
bool TeskComponent_is_symbol_local(node_ptr name) {
  if (name == nullptr) return true;
  switch (node_get_type(name)) {
    case TRUE:
    case FALSE:
      return false;
    case DOT:
      return car(name) == nullptr;
    default:
      return true;
  }
}
