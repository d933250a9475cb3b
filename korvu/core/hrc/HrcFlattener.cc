// The HRC flattener.

#include "korvu/core/hrc/HrcFlattener.h"

#include <string>

#include "korvu/core/compile/FlatHierarchy.h"
#include "korvu/core/compile/compileFlatten.h"
#include "korvu/core/compile/compilePkg.h"
#include "korvu/core/compile/compileWrite.h"
#include "korvu/core/compile/symb_table/ResolveSymbol.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/fsm/sexp/SexpFsm.h"
#include "korvu/core/hrc/hrcPrefixUtils.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/printers/MasterPrinter.h"
#include "korvu/core/utils/EnvObject_private.h"
#include "korvu/core/utils/util.h"

// Flattens a tree of module nodes into one flat hierarchy and declares its symbols in a symbol
// table layer. hrc_flattener_flatten_recur walks the tree from the root, building a context from
// the instance names, and at each node first declares the symbols and then adds the node's
// expressions, prefixed with that context. HrcFlattener_flatten_hierarchy starts the walk on an
// empty hierarchy, adds the layer's variables once the walk is done and passes the result to
// Compile_ProcessHierarchy. A finished hierarchy is not freed with the flattener: it belongs to
// the caller that fetches it.
struct HrcFlattener_TAG {
  EnvObject_TAG __parent__;
  // Null until HrcFlattener_flatten_hierarchy runs, and null again if that run throws.
  FlatHierarchy_ptr flat_hierarchy;
  SymbTable_ptr symb_table;
  // Symbols are declared here, and the flat hierarchy's variables are read back from it.
  SymbLayer_ptr layer;
  HrcNode_ptr root;
  bool build_flat_model;
  bool build_symbol_table;
  bool allow_st_update;
  // Called for each node of the walk while build_flat_model is set.
  void (*populate_model)(HrcFlattener_ptr self, HrcNode_ptr node, node_ptr context);
};

static KorvuEnv_ptr hf_env(HrcFlattener_ptr self) {
  return node_env_of(self);
}

static void hrc_flattener_finalize(Object_ptr object, void*) {
  env_object_deinit(reinterpret_cast<EnvObject_ptr>(object));
  FREE(object);
}

// Conjoins (or disjoins) a node's expressions, last first, and adds them
// to a section of the hierarchy.
static node_ptr hf_combine(HrcFlattener_ptr self, Oiter it, int op) {
  // Each expression becomes the left operand over what was gathered so far: e1, e2 with AND give
  // AND(e2, AND(e1, nullptr)). An empty iterator yields nullptr.
  NodeMgr_ptr nmgr = node_env_node_mgr(hf_env(self));
  node_ptr acc = nullptr;
  for (; !Oiter_is_end(it); it = Oiter_next(it)) {
    acc = NodeMgr_find_node(nmgr, op, static_cast<node_ptr>(Oiter_element(it)), acc);
  }
  return acc;
}

// Each property is a pair (expression . name). It becomes a node of the given kind with the
// contextualized expression on the left and the resolved name on the right, or null if it has no
// name. The new nodes go in front of old in reverse order: p1, p2 give p2, p1, then old.
static node_ptr hf_props(HrcFlattener_ptr self, Oiter it, int kind, node_ptr context,
                         node_ptr old) {
  KorvuEnv_ptr env = hf_env(self);
  NodeMgr_ptr nmgr = node_env_node_mgr(env);
  node_ptr list = nullptr;
  for (; !Oiter_is_end(it); it = Oiter_next(it)) {
    node_ptr prop = static_cast<node_ptr>(Oiter_element(it));
    node_ptr name = nullptr;
    if (cdr(prop) != nullptr) {
      name = ResolveSymbol_get_resolved_name(
          SymbTable_resolve_symbol(self->symb_table, cdr(prop), context));
      // The resolved name is registered, not the local one, so the check for duplicates works on
      // names that already take the context into account.
      if (!FlatHierarchy_add_property_name(self->flat_hierarchy, name)) {
        auto* printer = node_env_wff_printer(env);
        char* text = sprint_node(printer, name);
        // Copying the text lets the printer's buffer be freed before the error call, which does
        // not come back; unwinding then releases the string.
        std::string msg(text);
        FREE(text);
        ErrorMgr_internal_error(node_env_error_mgr(env), "Property named %s already declared",
                                msg.c_str());
      }
    }
    list = NodeMgr_cons(
        nmgr,
        NodeMgr_find_node(nmgr, kind, hrc_prefix_utils_contextualize_expr(env, car(prop), context),
                          name),
        list);
  }
  node_ptr res = append_ns(nmgr, list, old);
  // Only the cells of the temporary list go; the property nodes stay in use by the result.
  free_list(nmgr, list);
  return res;
}

static void hrc_flattener_populate_model(HrcFlattener_ptr self, HrcNode_ptr node,
                                         node_ptr context) {
  KorvuEnv_ptr env = hf_env(self);
  NodeMgr_ptr nmgr = node_env_node_mgr(env);
  FlatHierarchy_ptr fh = self->flat_hierarchy;
  auto ctx = [&](node_ptr e) { return hrc_prefix_utils_contextualize_expr(env, e, context); };
  // The section's old content becomes the right operand, so each visited node wraps what earlier
  // ones contributed. After the root and one child, INIT reads AND(child, AND(root, start value)).
  FlatHierarchy_set_init(
      fh,
      NodeMgr_find_node(nmgr, AND, ctx(hf_combine(self, HrcNode_get_init_exprs_iter(node), AND)),
                        FlatHierarchy_get_init(fh)));
  FlatHierarchy_set_invar(
      fh,
      NodeMgr_find_node(nmgr, AND, ctx(hf_combine(self, HrcNode_get_invar_exprs_iter(node), AND)),
                        FlatHierarchy_get_invar(fh)));
  FlatHierarchy_set_trans(
      fh,
      NodeMgr_find_node(nmgr, AND, ctx(hf_combine(self, HrcNode_get_trans_exprs_iter(node), AND)),
                        FlatHierarchy_get_trans(fh)));
  // A node without urgent constraints adds nothing: an OR of absent
  // operands would be written as an URGENT section of nothing.
  node_ptr urgent = hf_combine(self, HrcNode_get_urgent_exprs_iter(node), OR);
  if (urgent != nullptr) {
    FlatHierarchy_set_urgent(
        fh, NodeMgr_find_node(nmgr, OR, ctx(urgent), FlatHierarchy_get_urgent(fh)));
  }
  // The two halves of a compassion pair are contextualized separately and paired again. New
  // entries go to the front of the section, as they do for justice below.
  for (Oiter it = HrcNode_get_compassion_exprs_iter(node); !Oiter_is_end(it); it = Oiter_next(it)) {
    node_ptr p = static_cast<node_ptr>(Oiter_element(it));
    FlatHierarchy_set_compassion(fh,
                                 NodeMgr_cons(nmgr, NodeMgr_cons(nmgr, ctx(car(p)), ctx(cdr(p))),
                                              FlatHierarchy_get_compassion(fh)));
  }
  for (Oiter it = HrcNode_get_justice_exprs_iter(node); !Oiter_is_end(it); it = Oiter_next(it)) {
    FlatHierarchy_set_justice(fh, NodeMgr_cons(nmgr, ctx(static_cast<node_ptr>(Oiter_element(it))),
                                               FlatHierarchy_get_justice(fh)));
  }
  node_ptr acc = nullptr;
  auto add_assigns = [&](Oiter it, int wrap) {
    for (; !Oiter_is_end(it); it = Oiter_next(it)) {
      node_ptr a = static_cast<node_ptr>(Oiter_element(it));
      // The left side tells the kinds apart: the pair (x . 0) gives EQDEF(SMALLINIT(x), 0) for an
      // init assignment, while wrap 0 leaves the target bare and gives EQDEF(x, 0).
      node_ptr target = wrap == 0 ? car(a) : NodeMgr_find_node(nmgr, wrap, car(a), nullptr);
      acc = NodeMgr_find_node(nmgr, AND, NodeMgr_find_node(nmgr, EQDEF, target, cdr(a)), acc);
    }
  };
  add_assigns(HrcNode_get_init_assign_exprs_iter(node), SMALLINIT);
  add_assigns(HrcNode_get_next_assign_exprs_iter(node), NEXT);
  add_assigns(HrcNode_get_invar_assign_exprs_iter(node), 0);
  add_assigns(HrcNode_get_urgent_assign_exprs_iter(node), URGENT);
  if (acc != nullptr) {
    // The section must already hold a first cell to write into; HrcFlattener_flatten_hierarchy
    // puts it there before the walk. Its cdr is extended in place, and a node without assignments
    // leaves it as it is.
    node_ptr first = car(FlatHierarchy_get_assign(fh));
    setcdr(first, NodeMgr_find_node(nmgr, AND, ctx(acc), cdr(first)));
  }
  FlatHierarchy_set_ltlspec(fh, hf_props(self, HrcNode_get_ltl_properties_iter(node), LTLSPEC,
                                         context, FlatHierarchy_get_ltlspec(fh)));
  FlatHierarchy_set_spec(fh, hf_props(self, HrcNode_get_ctl_properties_iter(node), SPEC, context,
                                      FlatHierarchy_get_spec(fh)));
  FlatHierarchy_set_pslspec(fh, hf_props(self, HrcNode_get_psl_properties_iter(node), PSLSPEC,
                                         context, FlatHierarchy_get_pslspec(fh)));
  FlatHierarchy_set_compute(fh, hf_props(self, HrcNode_get_compute_properties_iter(node), COMPUTE,
                                         context, FlatHierarchy_get_compute(fh)));
  // Invariant properties are carried as well, so that a hierarchy keeps
  // every property it was given, as module instantiation does.
  FlatHierarchy_set_invarspec(fh, hf_props(self, HrcNode_get_invar_properties_iter(node), INVARSPEC,
                                           context, FlatHierarchy_get_invarspec(fh)));
}

HrcFlattener_ptr HrcFlattener_create(KorvuEnv_ptr env, HrcNode_ptr root, SymbTable_ptr st,
                                     SymbLayer_ptr layer) {
  HrcFlattener_ptr self = ALLOC(HrcFlattener_TAG, 1);
  env_object_init(reinterpret_cast<EnvObject_ptr>(self), env);
  reinterpret_cast<Object_ptr>(self)->finalize = hrc_flattener_finalize;
  // Without a layer from the caller, a model layer is created and its class becomes the table's
  // default. A layer passed in is used as it is, and no class is set for it here.
  if (layer == nullptr) {
    layer = SymbTable_create_layer(st, MODEL_LAYER_NAME, SYMB_LAYER_POS_DEFAULT_ZERO);
    SymbTable_layer_add_to_class(st, MODEL_LAYER_NAME, MODEL_LAYERS_CLASS);
    SymbTable_set_default_layers_class_name(st, MODEL_LAYERS_CLASS);
  }
  self->flat_hierarchy = nullptr;
  self->symb_table = st;
  self->layer = layer;
  self->root = root;
  self->build_flat_model = true;
  self->build_symbol_table = true;
  self->allow_st_update = false;
  self->populate_model = hrc_flattener_populate_model;
  return self;
}

void HrcFlattener_destroy(HrcFlattener_ptr self) {
  Object_destroy(reinterpret_cast<Object_ptr>(self), nullptr);
}

// Visits a node before its children. Symbols are declared before the model is filled because
// hf_props resolves property names in the symbol table.
static void hrc_flattener_flatten_recur(HrcFlattener_ptr self, HrcNode_ptr node, node_ptr context) {
  if (self->build_symbol_table) {
    hrc_symb_table_utils_populate_symb_table(self->symb_table, self->layer, node, context,
                                             self->allow_st_update);
  }
  if (self->build_flat_model) self->populate_model(self, node, context);
  for (Siter it = Slist_first(HrcNode_get_child_hrc_nodes(node)); !Siter_is_end(it);
       it = Siter_next(it)) {
    auto* child = static_cast<HrcNode_ptr>(Siter_element(it));
    // The walk starts with a null context, so the root's own instance name plays no part. A child
    // a then gets context a, and its child b gets a.b.
    hrc_flattener_flatten_recur(
        self, child,
        hrc_prefix_utils_concat_context(hf_env(self), context, HrcNode_get_instance_name(child)));
  }
}

void HrcFlattener_flatten_hierarchy(HrcFlattener_ptr self) {
  KorvuEnv_ptr env = hf_env(self);
  NodeMgr_ptr nmgr = node_env_node_mgr(env);
  // Set again here because HrcFlattener_populate_symbol_table switches it off and leaves it off.
  self->build_flat_model = true;
  self->flat_hierarchy = FlatHierarchy_create(self->symb_table);
  try {
    // The assign section starts as a list of one empty cell, which hrc_flattener_populate_model
    // needs for its setcdr.
    FlatHierarchy_set_assign(self->flat_hierarchy,
                             NodeMgr_cons(nmgr, NodeMgr_cons(nmgr, nullptr, nullptr), nullptr));
    hrc_flattener_flatten_recur(self, self->root, nullptr);
    SymbLayerIter iter;
    // Variables come from the layer, so this has to follow the walk that declares them. Variables
    // the layer held beforehand are included too.
    for (SymbLayer_gen_iter(self->layer, &iter, STT_VAR);
         !SymbLayer_iter_is_end(self->layer, &iter); SymbLayer_iter_next(self->layer, &iter)) {
      FlatHierarchy_add_var(self->flat_hierarchy, SymbLayer_iter_get_symbol(self->layer, &iter));
    }
    Compile_ProcessHierarchy(env, self->symb_table, self->layer, self->flat_hierarchy, nullptr,
                             true, true);
  } catch (...) {
    // The caller takes the flat hierarchy only once it is complete: one left
    // half built by an error (a type error in the model) goes here.
    FlatHierarchy_destroy(self->flat_hierarchy);
    self->flat_hierarchy = nullptr;
    throw;
  }
}

// Runs the same walk with the model part switched off, so flat_hierarchy keeps its value.
void HrcFlattener_populate_symbol_table(HrcFlattener_ptr self) {
  self->build_flat_model = false;
  self->build_symbol_table = true;
  hrc_flattener_flatten_recur(self, self->root, nullptr);
}

// Call this before the walk it is meant for, since the flag is read at each node. No method here
// clears it again.
void HrcFlattener_allow_symb_table_update(HrcFlattener_ptr self) {
  self->allow_st_update = true;
}
// Returns the pointer itself, not a copy. The hierarchy outlives the flattener, and the caller has
// to destroy it.
FlatHierarchy_ptr HrcFlattener_get_flat_hierarchy(HrcFlattener_ptr self) {
  return self->flat_hierarchy;
}
SymbTable_ptr HrcFlattener_get_symbol_table(HrcFlattener_ptr self) {
  return self->symb_table;
}
SymbLayer_ptr HrcFlattener_get_symbol_layer(HrcFlattener_ptr self) {
  return self->layer;
}

// Writes flat_hierarchy as it stands and does not build it, so HrcFlattener_flatten_hierarchy has
// to come first.
void HrcFlattener_write_flatten_model(HrcFlattener_ptr self, FILE* out) {
  Compile_WriteFlattenModel(hf_env(self), out, self->symb_table,
                            SymbTable_get_class_layer_names(self->symb_table, nullptr),
                            "MODULE main", self->flat_hierarchy, true);
}

// The flattener lives only for this call and is destroyed on both paths, on error before the
// exception travels on. The returned hierarchy belongs to the caller.
FlatHierarchy_ptr HrcToFlatHierarchy(KorvuEnv_ptr env, HrcNode_ptr root, SymbTable_ptr st,
                                     SymbLayer_ptr layer) {
  HrcFlattener_ptr flattener = HrcFlattener_create(env, root, st, layer);
  FlatHierarchy_ptr fh = nullptr;
  try {
    HrcFlattener_flatten_hierarchy(flattener);
    fh = HrcFlattener_get_flat_hierarchy(flattener);
  } catch (...) {
    HrcFlattener_destroy(flattener);
    throw;
  }
  HrcFlattener_destroy(flattener);
  return fh;
}

SexpFsm_ptr HrcToSexpFsm(KorvuEnv_ptr env, HrcNode_ptr root, SymbTable_ptr st,
                         SymbLayer_ptr layer) {
  FlatHierarchy_ptr fh = HrcToFlatHierarchy(env, root, st, layer);
  SexpFsm_ptr fsm = SexpFsm_create(fh, FlatHierarchy_get_vars(fh));
  // The machine keeps its own copy of the hierarchy, so this one can go once the machine is built.
  FlatHierarchy_destroy(fh);
  return fsm;
}
