/*
 * Carries one compilation forward in a single object, where the result of one step is the input of
 * the next. The hierarchy is built from the parse tree or handed in; symbol population reads it to
 * declare the clocks, then creates the flattener. Network building, network retrieval and property
 * loading go through that flattener, so they need population to have run. A refused model leaves
 * through the error manager without returning, so ownership fields are settled before the error is
 * raised.
 */
#include "senvil/core/compile/SenvilCompiler.h"

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/compile/compile_env.h"
#include "korvu/core/compile/symb_table/SymbLayer.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/compile/symb_table/SymbType.h"
#include "korvu/core/hrc/HrcNode.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/parser/parserInt.h"
#include "korvu/core/prob/prop/Prop.h"
#include "korvu/core/prob/prop/PropDbAccessor.h"
#include "korvu/core/utils/EnvObject_private.h"
#include "korvu/core/utils/invalid_code.h"
#include "korvu/core/utils/util.h"
#include "senvil/core/compile/SenvilModelCheck.h"
#include "senvil/core/hrc/SenvilHrcFlattener.h"
#include "senvil/core/hrc/SenvilHrcNode.h"
#include "senvil/core/parser/SenvilNodeKinds.h"
#include "senvil/core/prop/SenvilProp.h"
#include "senvil/core/utils/senvilUtils.h"

// Owns root and flattener but not parse_tree, which is null when the caller supplied the
// hierarchy. A null root or flattener means that its step has not run or that the hierarchy was
// refused and already destroyed; finalize relies on this to work after an error at an early step.
struct SenvilCompiler_TAG {
  EnvObject_TAG parent;
  node_ptr parse_tree;
  SenvilHrcNode_ptr root;
  bool discrete;
  SenvilHrcFlattener_ptr flattener;
};

namespace {

KorvuEnv_ptr env_of(SenvilCompiler_ptr self) {
  return EnvObject_get_environment(ENV_OBJECT(self));
}

void finalize(Object_ptr object, void*) {
  auto* self = reinterpret_cast<SenvilCompiler_ptr>(object);
  if (self->root != nullptr) SenvilHrcNode_destroy_recur(self->root);
  if (self->flattener != nullptr) SenvilHrcFlattener_destroy(self->flattener);
  env_object_deinit(ENV_OBJECT(self));
  FREE(self);
}

// Tests first so that a constant already known to the symbol table is not declared a second time.
void declare_constant(SymbTable_ptr st, SymbLayer_ptr layer, node_ptr value) {
  if (!SymbTable_is_symbol_constant(st, value)) SymbLayer_declare_constant(layer, value);
}

// Moves the parser's global line to the offending node before reporting. A null node or a line of
// 0 leaves the global as it was. Control does not come back, so callers must release or detach
// what they own first.
[[noreturn]] void fail_at(KorvuEnv_ptr env, node_ptr where, const char* text) {
  if (where != nullptr && node_get_lineno(where) > 0) korvu_yylineno = node_get_lineno(where);
  ErrorMgr_rpterr(node_env_error_mgr(env), "%s", text);
}

}  // namespace

SenvilCompiler_ptr SenvilCompiler_create(KorvuEnv_ptr env, bool discrete, node_ptr parse_tree) {
  SenvilCompiler_ptr self = ALLOC(SenvilCompiler_TAG, 1);
  env_object_init(ENV_OBJECT(self), env);
  self->parse_tree = parse_tree;
  self->root = nullptr;
  self->discrete = discrete;
  self->flattener = nullptr;
  OBJECT(self)->finalize = finalize;
  return self;
}

SenvilCompiler_ptr SenvilCompiler_create_from_hierarchy(KorvuEnv_ptr env, bool discrete,
                                                        SenvilHrcNode_ptr root) {
  // The null parse tree gives construct_hierarchy nothing to build from, and that step would
  // overwrite root, so this route starts at populate_symbol_table.
  SenvilCompiler_ptr self = SenvilCompiler_create(env, discrete, nullptr);
  self->root = root;
  return self;
}

void SenvilCompiler_destroy(SenvilCompiler_ptr self) {
  Object_destroy(OBJECT(self), nullptr);
}

namespace {

// The first node of the kind in the tree, depth first.
node_ptr find_kind(node_ptr tree, int kind) {
  // Atoms and bit nodes end the descent because their fields are not a pair of child nodes.
  if (tree == nullptr || node_is_leaf(tree) || node_get_type(tree) == ATOM ||
      node_get_type(tree) == BIT)
    return nullptr;
  if (node_get_type(tree) == kind) return tree;
  node_ptr found = find_kind(car(tree), kind);
  return found != nullptr ? found : find_kind(cdr(tree), kind);
}

// The first predicate or mirror declared in the hierarchy, depth first,
// with the text that refuses it; a hybrid model gives them no meaning.
node_ptr first_unsupported(HrcNode_ptr node, const char** text) {
  Oiter preds = HrcNode_get_predicate_exprs_iter(node);
  Oiter mirrors = HrcNode_get_mirror_exprs_iter(node);
  node_ptr pred = Oiter_is_end(preds) ? nullptr : static_cast<node_ptr>(Oiter_element(preds));
  node_ptr mirror = Oiter_is_end(mirrors) ? nullptr : static_cast<node_ptr>(Oiter_element(mirrors));
  if (pred != nullptr && (mirror == nullptr || node_get_lineno(pred) <= node_get_lineno(mirror))) {
    *text = "PRED declarations are not supported!";
    return pred;
  }
  if (mirror != nullptr) {
    *text = "MIRROR declarations are not supported!";
    return mirror;
  }
  Slist_ptr children = HrcNode_get_child_hrc_nodes(node);
  for (Siter it = Slist_first(children); !Siter_is_end(it); it = Siter_next(it)) {
    node_ptr found = first_unsupported(static_cast<HrcNode_ptr>(Siter_element(it)), text);
    if (found != nullptr) return found;
  }
  return nullptr;
}

}  // namespace

void SenvilCompiler_construct_hierarchy(SenvilCompiler_ptr self) {
  KorvuEnv_ptr env = env_of(self);
  self->root = SenvilHrc_from_parse_tree(env, self->parse_tree);
  HrcNode_set_symbol_table(HRC_NODE(self->root), compile_env_symb_table(env));
  const char* refusal = nullptr;
  if (node_ptr where = first_unsupported(HRC_NODE(self->root), &refusal)) {
    // The hierarchy is destroyed and root cleared before fail_at, which does not return; with root
    // still set, finalize would destroy it again.
    SenvilHrcNode_destroy_recur(self->root);
    self->root = nullptr;
    fail_at(env, where, refusal);
  }
  // The hierarchy builder leaves processes and ISA declarations out and
  // marks the hierarchy; a hybrid model has no meaning for them.
  if (HrcNode_get_undef(HRC_NODE(self->root)) != static_cast<void*>(NODE_NO_VALUE)) return;
  SenvilHrcNode_destroy_recur(self->root);
  self->root = nullptr;
  // The mark does not tell which declaration caused it, so the parse tree is searched: a process
  // is looked for first, and ISA is blamed when there is none.
  node_ptr process = find_kind(self->parse_tree, PROCESS);
  fail_at(env, process != nullptr ? process : find_kind(self->parse_tree, ISA),
          process != nullptr ? "Processes are not supported in hybrid models!"
                             : "ISA declarations are not supported!");
}

SenvilHrcNode_ptr SenvilCompiler_get_hrc_node(SenvilCompiler_ptr self) {
  return self->root;
}

bool SenvilCompiler_populate_symbol_table(SenvilCompiler_ptr self) {
  KorvuEnv_ptr env = env_of(self);
  SymbTable_ptr st = compile_env_symb_table(env);
  SymbTable_set_default_layers_class_name(st, "Model Class");
  SymbLayer_ptr model =
      sen_vil_utils_get_or_create_layer(st, "model", SYMB_LAYER_POS_DEFAULT, "Model Class");
  SymbLayer_ptr reserved = sen_vil_utils_get_or_create_layer(st, "senvil_reserved_symbols_layer",
                                                             SYMB_LAYER_POS_DEFAULT, "Model Class");
  // Clocks belong to the hybrid semantics: an instance directly below main gets a real state
  // variable for time and a real input variable for delta, so instances p and q add four symbols
  // to the reserved layer. The time event constant is declared here too and is not added for a
  // discrete model.
  if (!self->discrete) {
    Slist_ptr children = HrcNode_get_child_hrc_nodes(HRC_NODE(self->root));
    for (Siter i = Slist_first(children); !Siter_is_end(i); i = Siter_next(i)) {
      node_ptr p = HrcNode_get_flattened_instance_name(static_cast<HrcNode_ptr>(Siter_element(i)));
      // An instance declared twice has one clock: the flattener below
      // reports the second declaration at its line.
      if (!SymbLayer_can_declare_var(reserved, sen_vil_utils_get_time_var(env, p))) continue;
      SymbLayer_declare_state_var(reserved, sen_vil_utils_get_time_var(env, p),
                                  SymbType_create(env, SYMB_TYPE_REAL, nullptr));
      SymbLayer_declare_input_var(reserved, sen_vil_utils_get_delta_var(env, p),
                                  SymbType_create(env, SYMB_TYPE_REAL, nullptr));
    }
    declare_constant(st, model, sen_vil_utils_get_time_event_value(env));
  }
  declare_constant(st, model, sen_vil_utils_get_stutter_event_value(env));
  // Created after the clocks and constants, so they are in the symbol table when the flattener
  // declares the model's own symbols. It is kept because the later steps use it.
  self->flattener = SenvilHrcFlattener_create(env, self->discrete, self->root, st, model);
  return SenvilHrcFlattener_populate_symbol_table(self->flattener);
}

bool SenvilCompiler_type_check(SenvilCompiler_ptr self) {
  return senvil_model_is_well_formed(env_of(self), self->root, self->discrete);
}

void SenvilCompiler_create_network(SenvilCompiler_ptr self) {
  SenvilHrcFlattener_build_network(self->flattener);
}

SenvilNetwork_ptr SenvilCompiler_get_network(SenvilCompiler_ptr self) {
  return SenvilHrcFlattener_get_network(self->flattener);
}

void SenvilCompiler_fill_prop_db(SenvilCompiler_ptr self) {
  KorvuEnv_ptr env = env_of(self);
  PropDbAccessor_ptr db = SenvilProp_get_db_accessor(env);
  SymbTable_ptr st = compile_env_symb_table(env);
  Olist_ptr props = SenvilHrcFlattener_get_prop_list(self->flattener);
  // The list is released by this method, and errors below can leave by exception, so it is
  // destroyed on both paths and the exception passed on.
  try {
    for (Oiter i = Olist_first(props); !Oiter_is_end(i); i = Oiter_next(i)) {
      auto* decl = static_cast<node_ptr>(Oiter_element(i));
      int type;
      switch (node_get_type(decl)) {
        case LTLSPEC:
          type = Prop_Ltl;
          break;
        case INVARSPEC:
          type = Prop_Invar;
          break;
        case HRELTLSPEC:
          type = SENVIL_PROP_HRELTL;
          break;
        case SPEC:
        case PSLSPEC:
        case COMPUTE:
          fail_at(env, decl, "Unsupported property type!");
        default:
          UTIL_REACHED_INVALID_CODE();
      }
      const int index =
          PropDbAccessor_prop_create_and_add(db, st, car(decl), static_cast<Prop_Type>(type));
      if (index == -1) fail_at(env, decl, "Error creating the property database!");
      node_ptr name = cdr(decl);
      if (name == nullptr) continue;
      // The lookup must come before Prop_set_name: once named, the new property would be found
      // under its own name and refused as a duplicate.
      if (PropDbAccessor_get_prop_name_index(db, name) != -1)
        fail_at(env, decl, "Redeclaring the same property name twice!");
      Prop_set_name(PropDbAccessor_get_prop_at_index(db, index), name);
    }
  } catch (...) {
    Olist_destroy(props);
    throw;
  }
  Olist_destroy(props);
}
