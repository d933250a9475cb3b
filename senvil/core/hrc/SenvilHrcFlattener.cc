/*
 * Flattens the instance tree of a hybrid model in two passes. The first walks the tree to declare
 * its symbols, refusing names that the hybrid layer needs for itself; the second relies on those
 * declarations, because it resolves expressions through the same symbol table. That second pass
 * gathers the contents of main, then of each process with its nested instances, into a temporary
 * node, and turns each filled node into a process of the network. Properties go to a list of their
 * own beside the network. An error in the second pass destroys the unfinished network and is
 * passed on.
 */
#include "senvil/core/hrc/SenvilHrcFlattener.h"

#include <algorithm>
#include <string>
#include <vector>
#include <unordered_set>

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/compile/FlatHierarchy.h"
#include "korvu/core/compile/compile.h"
#include "korvu/core/compile/compileTypes.h"
#include "korvu/core/compile/compileUtil.h"
#include "korvu/core/compile/flattening/MasterCompileFlattener.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/compile/symb_table/SymbType.h"
#include "korvu/core/compile/type_checking/TypeChecker.h"
#include "korvu/core/hrc/hrcPrefixUtils.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/normalizers/MasterNormalizer.h"
#include "korvu/core/node/printers/MasterPrinter.h"
#include "korvu/core/parser/parserInt.h"
#include "korvu/core/utils/EnvObject_private.h"
#include "korvu/core/utils/invalid_code.h"
#include "korvu/core/utils/util.h"
#include "korvu/core/wff/ExprMgr.h"
#include "korvu/core/wff/wff_env.h"
#include "senvil/core/SenvilSymbolicHA.h"
#include "senvil/core/hrc/SenvilHrcNode.h"
#include "senvil/core/network/SenvilNetwork.h"
#include "senvil/core/parser/SenvilNodeKinds.h"
#include "senvil/core/utils/SenvilExpr.h"
#include "senvil/core/utils/senvilUtils.h"

// root, st and layer are borrowed. props belongs to the object and is null until the first build;
// network is not released with the object, so it has to be destroyed by whoever takes it through
// the getter.
struct SenvilHrcFlattener_TAG {
  EnvObject_TAG parent;
  SenvilHrcNode_ptr root;
  SenvilNetwork_ptr network;
  bool discrete;
  Olist_ptr props;
  SymbTable_ptr st;
  SymbLayer_ptr layer;
};

namespace {

KorvuEnv_ptr env_of(SenvilHrcFlattener_ptr self) {
  return EnvObject_get_environment(ENV_OBJECT(self));
}

// Normalising gives equal names one shared node, which the pointer-keyed sets below depend on.
node_ptr norm(KorvuEnv_ptr env, node_ptr n) {
  auto* normalizer = node_env_normalizer(env);
  return MasterNormalizer_normalize_node(normalizer, n);
}

node_ptr concat(KorvuEnv_ptr env, node_ptr context, node_ptr name) {
  return CompileFlatten_concat_contexts(env, context, name);
}

// Errors are reported at the line held in the global korvu_yylineno, so it is set first; a node
// without a line leaves the earlier value in force.
[[noreturn]] void fail_at(KorvuEnv_ptr env, node_ptr where, const char* text) {
  if (where != nullptr && node_get_lineno(where) > 0) korvu_yylineno = node_get_lineno(where);
  ErrorMgr_rpterr(node_env_error_mgr(env), "%s", text);
}

// The text is copied into a std::string and the printer's buffer freed at once, so that nothing is
// left over when the error report that uses it throws.
std::string sprint_text(KorvuEnv_ptr env, node_ptr n) {
  char* text = sprint_node(node_env_wff_printer(env), n);
  std::string s = text;
  FREE(text);
  return s;
}

void finalize(Object_ptr object, void*) {
  SenvilHrcFlattener_ptr self = reinterpret_cast<SenvilHrcFlattener_ptr>(object);
  if (self->props != nullptr) Olist_destroy(self->props);
  env_object_deinit(ENV_OBJECT(self));
  FREE(self);
}

// The child list holds the newest child first.
std::vector<HrcNode_ptr> children_in_text_order(HrcNode_ptr node) {
  std::vector<HrcNode_ptr> out;
  Slist_ptr children = HrcNode_get_child_hrc_nodes(node);
  for (Siter i = Slist_first(children); !Siter_is_end(i); i = Siter_next(i))
    out.push_back(static_cast<HrcNode_ptr>(Siter_element(i)));
  // This order decides how processes follow one another in the network and which of several errors
  // is met first.
  std::reverse(out.begin(), out.end());
  return out;
}

// A process is a direct child of main: of p and p.q only p qualifies. Main itself has no parent
// and fails the test.
bool is_process(HrcNode_ptr node) {
  HrcNode_ptr parent = HrcNode_get_parent(node);
  return parent != nullptr && HrcNode_get_parent(parent) == nullptr;
}

// The names the hybrid layer adds at this node, which the model must not
// declare.
std::unordered_set<node_ptr> reserved_names(KorvuEnv_ptr env, HrcNode_ptr node, node_ptr context) {
  node_ptr T = sen_vil_utils_get_time_symbol(env);
  node_ptr S = sen_vil_utils_get_stutter_event_value(env);
  node_ptr D = sen_vil_utils_get_delta_symbol(env);
  const bool main = HrcNode_get_parent(node) == nullptr;
  // The bare symbols are needed, among others, for the values of enumerations, which check_pairs
  // compares without a context.
  std::unordered_set<node_ptr> out = {T, S, D, concat(env, context, T), concat(env, context, S)};
  if (main || is_process(node)) {
    out.insert(sen_vil_utils_get_time_var(env, context));
    out.insert(sen_vil_utils_get_delta_var(env, context));
  }
  // Names below each direct child are barred here as well. The time and delta variables of a child
  // are added only from main, because main's children are the processes.
  Slist_ptr children = HrcNode_get_child_hrc_nodes(node);
  for (Siter i = Slist_first(children); !Siter_is_end(i); i = Siter_next(i)) {
    auto* child = static_cast<HrcNode_ptr>(Siter_element(i));
    node_ptr name = concat(env, context, HrcNode_get_instance_name(child));
    out.insert(concat(env, name, T));
    out.insert(concat(env, name, S));
    if (main) {
      out.insert(sen_vil_utils_get_time_var(env, name));
      out.insert(sen_vil_utils_get_delta_var(env, name));
    }
  }
  return out;
}

void check_name(KorvuEnv_ptr env, const std::unordered_set<node_ptr>& reserved, node_ptr name,
                node_ptr where) {
  if (reserved.count(norm(env, name)) == 0) return;
  if (where != nullptr && node_get_lineno(where) > 0) korvu_yylineno = node_get_lineno(where);
  ErrorMgr_error_redefining(node_env_error_mgr(env), name);
}

void check_pairs(KorvuEnv_ptr env, const std::unordered_set<node_ptr>& reserved, Oiter pairs,
                 node_ptr context, bool enum_values) {
  for (Oiter i = pairs; !Oiter_is_end(i); i = Oiter_next(i)) {
    auto* pair = static_cast<node_ptr>(Oiter_element(i));
    check_name(env, reserved, concat(env, context, car(pair)), nullptr);
    node_ptr type = cdr(pair);
    // The second half of a pair is opened only where the caller says it is a variable's type, and
    // only a SCALAR type lists values that could clash.
    if (!enum_values || type == nullptr || node_get_type(type) != SCALAR) continue;
    for (node_ptr l = car(type); l != nullptr; l = cdr(l))
      check_name(env, reserved, car(l), nullptr);
  }
}

void check_reserved(KorvuEnv_ptr env, HrcNode_ptr node, node_ptr context) {
  const std::unordered_set<node_ptr> reserved = reserved_names(env, node, context);
  // Declaration pairs keep no line of their own: a clash is reported at
  // its module's.
  if (HrcNode_get_lineno(node) > 0) korvu_yylineno = HrcNode_get_lineno(node);
  check_pairs(env, reserved, HrcNode_get_formal_parameters_iter(node), context, false);
  check_pairs(env, reserved, HrcNode_get_state_variables_iter(node), context, true);
  check_pairs(env, reserved, HrcNode_get_frozen_variables_iter(node), context, true);
  check_pairs(env, reserved, HrcNode_get_input_variables_iter(node), context, true);
  check_pairs(env, reserved, HrcNode_get_frozen_functions_iter(node), context, false);
  check_pairs(env, reserved, HrcNode_get_defines_iter(node), context, false);
  for (Oiter i = HrcNode_get_constants_iter(node); !Oiter_is_end(i); i = Oiter_next(i))
    check_name(env, reserved, static_cast<node_ptr>(Oiter_element(i)), nullptr);
}

// The event variable of a process: an input variable over its EVENT names,
// kept even with a single value.
void declare_event_var(SenvilHrcFlattener_ptr self, SenvilHrcNode_ptr node, node_ptr context) {
  KorvuEnv_ptr env = env_of(self);
  NodeMgr_ptr nm = node_env_node_mgr(env);
  node_ptr event = SenvilHrcNode_get_event_var(node);
  // A process without EVENT gets a list with one value. It is stored back on the model's node,
  // where flatten_node later finds it, so after this pass each hybrid process has an event
  // declaration.
  if (event == nullptr) {
    node_ptr value = sen_vil_utils_get_not_time_event_value(env);
    event = NodeMgr_find_node(nm, EVENT, NodeMgr_find_node(nm, CONS, value, nullptr), nullptr);
    SenvilHrcNode_set_event_var(node, event);
  }
  node_ptr values = nullptr;
  for (node_ptr l = car(event); l != nullptr; l = cdr(l))
    values = NodeMgr_cons(nm, norm(env, car(l)), values);
  values = reverse(values);
  node_ptr type = NodeMgr_find_node(nm, SCALAR, values, nullptr);
  node_ptr name = sen_vil_utils_get_event_symbol(env);
  OptsHandler_ptr opts = node_env_options(env);
  // The option is changed for this declaration alone and its earlier setting is remembered, so
  // that other variables are declared as the user asked.
  const bool keep = opt_keep_single_value_vars(opts);
  set_keep_single_value_vars(opts);
  Compile_DeclareVariable(self->st, self->layer, name,
                          Compile_InstantiateType(self->st, self->layer, name, type, context),
                          context, Compile_Input_Var);
  if (!keep) unset_keep_single_value_vars(opts);
}

void populate(SenvilHrcFlattener_ptr self, HrcNode_ptr node, node_ptr context) {
  KorvuEnv_ptr env = env_of(self);
  // Comes before the declarations are entered, so a clash with a reserved name is reported before
  // this node adds anything to the symbol table.
  check_reserved(env, node, context);
  hrc_symb_table_utils_populate_symb_table(self->st, self->layer, node, context, false);
  if (SenvilHrcNode_is_hybrid(node)) {
    SenvilHrcNode_ptr hybrid = SENVIL_HRC_NODE(node);
    // With main, p and p.q, an EVENT in p is declared, while one in main or in p.q is an error
    // with its own message.
    if (is_process(node)) {
      declare_event_var(self, hybrid, context);
    } else if (SenvilHrcNode_get_event_var(hybrid) != nullptr) {
      fail_at(env, SenvilHrcNode_get_event_var(hybrid),
              HrcNode_get_parent(node) == nullptr
                  ? "Error, found EVENT declarations in the main node."
                  : "Error, found an EVENT declarations in a MODULE that does not define a "
                    "process");
    }
  }
  // The prefix grows with the depth: main has a null context, its child p gets p, and q inside
  // that gets p.q.
  for (HrcNode_ptr child : children_in_text_order(node))
    populate(self, child, concat(env, context, HrcNode_get_instance_name(child)));
}

// Working state of one build. acc collects what belongs to the current process and process_name is
// that process's name, null while main is being gathered; the two change together in visit.
// sync_lines outlives each acc, because synchronisations can only be checked at the end.
struct Build {
  SenvilHrcFlattener_ptr self;
  KorvuEnv_ptr env;
  node_ptr process_name = nullptr;
  SenvilHrcNode_ptr acc = nullptr;
  std::vector<std::pair<node_ptr, int>> sync_lines;

  node_ptr flat(node_ptr e, node_ptr context) {
    return e == nullptr ? nullptr : Compile_FlattenSexp(self->st, e, context);
  }

  // Adds one instance to acc, which may already hold the instances around it. Declared names get
  // the context as prefix and expressions are flattened in it, so the x of p.q and the x of p.r
  // stay apart as p.q.x and p.r.x once they share a node.
  void flatten_node(SenvilHrcNode_ptr node, node_ptr context) {
    HrcNode_ptr from = HRC_NODE(node), to = HRC_NODE(acc);
    NodeMgr_ptr nm = node_env_node_mgr(env);
    auto decls = [&](Oiter it, void (*add)(HrcNode_ptr, node_ptr)) {
      for (; !Oiter_is_end(it); it = Oiter_next(it)) {
        auto* pair = static_cast<node_ptr>(Oiter_element(it));
        add(to, NodeMgr_new_node(nm, CONS, concat(env, context, car(pair)), cdr(pair)));
      }
    };
    decls(HrcNode_get_state_variables_iter(from), HrcNode_add_state_variable);
    decls(HrcNode_get_input_variables_iter(from), HrcNode_add_input_variable);
    decls(HrcNode_get_frozen_variables_iter(from), HrcNode_add_frozen_variable);
    decls(HrcNode_get_frozen_functions_iter(from), HrcNode_add_frozen_function);
    auto exprs_of = [&](Oiter it, auto add) {
      for (; !Oiter_is_end(it); it = Oiter_next(it))
        add(flat(static_cast<node_ptr>(Oiter_element(it)), context));
    };
    exprs_of(HrcNode_get_init_exprs_iter(from), [&](node_ptr e) { HrcNode_add_init_expr(to, e); });
    exprs_of(HrcNode_get_trans_exprs_iter(from),
             [&](node_ptr e) { HrcNode_add_trans_expr(to, e); });
    exprs_of(HrcNode_get_invar_exprs_iter(from),
             [&](node_ptr e) { HrcNode_add_invar_expr(to, e); });
    exprs_of(HrcNode_get_justice_exprs_iter(from),
             [&](node_ptr e) { HrcNode_add_justice_expr(to, e); });
    for (Oiter it = HrcNode_get_compassion_exprs_iter(from); !Oiter_is_end(it);
         it = Oiter_next(it)) {
      auto* p = static_cast<node_ptr>(Oiter_element(it));
      HrcNode_add_compassion_expr(
          to, NodeMgr_new_node(nm, CONS, flat(car(p), context), flat(cdr(p), context)));
    }
    exprs_of(SenvilHrcNode_get_flow_exprs_iter(node),
             [&](node_ptr e) { SenvilHrcNode_add_flow_expr(acc, e); });
    exprs_of(SenvilHrcNode_get_explicit_flow_exprs_iter(node),
             [&](node_ptr e) { SenvilHrcNode_add_explicit_flow_expr(acc, e); });
    exprs_of(SenvilHrcNode_get_urgent_exprs_iter(node),
             [&](node_ptr e) { SenvilHrcNode_add_urgent_expr(acc, e); });
    flatten_assigns(HrcNode_get_init_assign_exprs_iter(from), SMALLINIT, "init", context);
    flatten_assigns(HrcNode_get_invar_assign_exprs_iter(from), INVAR, "invar", context);
    flatten_assigns(HrcNode_get_next_assign_exprs_iter(from), NEXT, "next", context);
    node_ptr event = SenvilHrcNode_get_event_var(node);
    if (event != nullptr) {
      // acc covers a whole process, so a second EVENT from another instance in it is caught here.
      // The list is copied, so acc does not share it with the model's node.
      if (SenvilHrcNode_get_event_var(acc) != nullptr)
        fail_at(env, event, "Double definition of the EVENT symbol!\n");
      SenvilHrcNode_set_event_var(acc,
                                  NodeMgr_find_node(nm, EVENT, copy_list(nm, car(event)), nullptr));
    }
    for (Oiter it = SenvilHrcNode_get_sync_exprs_iter(node); !Oiter_is_end(it);
         it = Oiter_next(it)) {
      auto* sync = static_cast<node_ptr>(Oiter_element(it));
      // The line is read from the source node and kept beside the flattened one, for a check made
      // after acc is gone.
      node_ptr flat_sync = flat(sync, context);
      sync_lines.emplace_back(flat_sync, node_get_lineno(sync));
      SenvilHrcNode_add_sync_expr(acc, flat_sync);
    }
    // Properties bypass acc: they go to the list for the whole network, with their names and
    // formulas put in context.
    add_props(HrcNode_get_invar_properties_iter(from), INVARSPEC, context);
    add_props(HrcNode_get_ctl_properties_iter(from), SPEC, context);
    add_props(HrcNode_get_ltl_properties_iter(from), LTLSPEC, context);
    add_props(SenvilHrcNode_get_hreltl_properties_iter(node), HRELTLSPEC, context);
    add_props(HrcNode_get_psl_properties_iter(from), PSLSPEC, context);
    add_props(HrcNode_get_compute_properties_iter(from), COMPUTE, context);
  }

  void flatten_assigns(Oiter it, int kind, const char* what, node_ptr context) {
    NodeMgr_ptr nm = node_env_node_mgr(env);
    for (; !Oiter_is_end(it); it = Oiter_next(it)) {
      auto* a = static_cast<node_ptr>(Oiter_element(it));
      node_ptr target = flat(car(a), context);
      // The target is tested in flattened form, so clashes across modules show up: q.x assigned in
      // p and x assigned in q are both p.q.x.
      if (!HrcNode_can_declare_assign(HRC_NODE(acc), target, kind)) {
        if (node_get_lineno(a) > 0) korvu_yylineno = node_get_lineno(a);
        // The message names the target; the assignment is no printable node.
        ErrorMgr_rpterr(node_env_error_mgr(env), "Double definition of %s assign for %s.\n", what,
                        sprint_text(env, target).c_str());
      }
      node_ptr assign =
          NodeMgr_new_lined_node(nm, ASSIGN, target, flat(cdr(a), context), node_get_lineno(a));
      if (kind == SMALLINIT)
        HrcNode_add_init_assign_expr(HRC_NODE(acc), assign);
      else if (kind == INVAR)
        HrcNode_add_invar_assign_expr(HRC_NODE(acc), assign);
      else
        HrcNode_add_next_assign_expr(HRC_NODE(acc), assign);
    }
  }

  void add_props(Oiter it, int kind, node_ptr context) {
    NodeMgr_ptr nm = node_env_node_mgr(env);
    for (; !Oiter_is_end(it); it = Oiter_next(it)) {
      auto* prop = static_cast<node_ptr>(Oiter_element(it));
      // An unnamed property keeps a null name; a given one is normalised and prefixed, so that two
      // instances of one module yield properties with different names.
      node_ptr name = cdr(prop) == nullptr ? nullptr : concat(env, context, norm(env, cdr(prop)));
      node_ptr formula = hrc_prefix_utils_contextualize_expr(env, car(prop), context);
      Olist_append(self->props,
                   NodeMgr_new_lined_node(nm, kind, formula, name, node_get_lineno(prop)));
    }
  }

  // target = value, or target in value for a set.
  node_ptr assign_constraint(node_ptr assign, bool next) {
    ExprMgr_ptr em = wff_env_expr_mgr(env);
    node_ptr target = car(assign), value = cdr(assign);
    // The value is already flattened, so it is typed without a context. next(x) := {1, 2} becomes
    // next(x) in {1, 2}, and x := 3 becomes x = 3; a value for which no type is found is treated
    // as a single one.
    SymbType_ptr type =
        TypeChecker_get_expression_type(SymbTable_get_type_checker(self->st), value, nullptr);
    if (next) target = ExprMgr_next(em, target, self->st);
    if (type != nullptr && SymbType_is_set(type)) return ExprMgr_setin(em, target, value, self->st);
    return ExprMgr_equal(em, target, value, self->st);
  }

  // Builds the set of variables the process is created with; the caller releases it. Whole arrays
  // are replaced by their elements, and the event variable is added separately because it was
  // declared straight in the symbol table and is not copied into acc's variable lists. Main has no
  // EVENT and gets none.
  Set_t process_vars() {
    HrcNode_ptr node = HRC_NODE(acc);
    Set_t out = Set_MakeEmpty();
    Olist_ptr elements = Olist_create();
    for (Oiter it : {HrcNode_get_state_variables_iter(node), HrcNode_get_input_variables_iter(node),
                     HrcNode_get_frozen_variables_iter(node)})
      for (; !Oiter_is_end(it); it = Oiter_next(it)) {
        node_ptr name = norm(env, car(static_cast<node_ptr>(Oiter_element(it))));
        if (SymbTable_is_symbol_variable_array(self->st, name))
          sen_vil_utils_expand_array(self->st, name, elements);
        else
          out = Set_AddMember(out, name);
      }
    for (Oiter it = Olist_first(elements); !Oiter_is_end(it); it = Oiter_next(it))
      out = Set_AddMember(out, static_cast<node_ptr>(Oiter_element(it)));
    Olist_destroy(elements);
    if (SenvilHrcNode_get_event_var(acc) != nullptr)
      out = Set_AddMember(out, norm(env, sen_vil_utils_get_event_var(env, process_name)));
    return out;
  }

  // Turns the filled acc into a process and hands that to the network. The set of variables is
  // held until the process and, in the discrete case, its state machine have been made. Flow,
  // explicit-flow and urgent constraints are read only in the hybrid case.
  void emit_process() {
    HrcNode_ptr node = HRC_NODE(acc);
    Set_t vars = process_vars();
    SenvilNetworkProcess_ptr process;
    if (self->discrete) {
      SenvilNetworkProcDisc_ptr p = SenvilNetworkProcDisc_create(env, process_name, vars);
      FlatHierarchy_ptr fh = FlatHierarchy_create(self->st);
      NodeMgr_ptr nm = node_env_node_mgr(env);
      for (Oiter it = HrcNode_get_init_exprs_iter(node); !Oiter_is_end(it); it = Oiter_next(it))
        FlatHierarchy_add_init(fh, static_cast<node_ptr>(Oiter_element(it)));
      for (Oiter it = HrcNode_get_invar_exprs_iter(node); !Oiter_is_end(it); it = Oiter_next(it))
        FlatHierarchy_add_invar(fh, static_cast<node_ptr>(Oiter_element(it)));
      for (Oiter it = HrcNode_get_trans_exprs_iter(node); !Oiter_is_end(it); it = Oiter_next(it))
        FlatHierarchy_add_trans(fh, static_cast<node_ptr>(Oiter_element(it)));
      node_ptr compassion = nullptr, justice = nullptr;
      for (Oiter it = HrcNode_get_compassion_exprs_iter(node); !Oiter_is_end(it);
           it = Oiter_next(it))
        compassion = NodeMgr_cons(nm, static_cast<node_ptr>(Oiter_element(it)), compassion);
      for (Oiter it = HrcNode_get_justice_exprs_iter(node); !Oiter_is_end(it); it = Oiter_next(it))
        justice = NodeMgr_cons(nm, static_cast<node_ptr>(Oiter_element(it)), justice);
      FlatHierarchy_set_compassion(fh, compassion);
      FlatHierarchy_set_justice(fh, justice);
      each_assign([&](node_ptr c) { FlatHierarchy_add_init(fh, c); },
                  [&](node_ptr c) { FlatHierarchy_add_invar(fh, c); },
                  [&](node_ptr c) { FlatHierarchy_add_trans(fh, c); });
      // The hierarchy must be complete by now, assignments included, because it is destroyed as
      // soon as the state machine has been made from it.
      SenvilNetworkProcDisc_create_fsm(p, fh, vars);
      FlatHierarchy_destroy(fh);
      process = SENVIL_NETWORK_PROCESS(p);
    } else {
      SenvilNetworkProcHybrid_ptr p = SenvilNetworkProcHybrid_create(env, process_name, vars);
      SenvilSymbolicHA_ptr ha = SenvilNetworkProcHybrid_get_symbolic_ha(p);
      auto each = [](Oiter it, auto add) {
        for (; !Oiter_is_end(it); it = Oiter_next(it))
          add(static_cast<node_ptr>(Oiter_element(it)));
      };
      each(HrcNode_get_init_exprs_iter(node),
           [&](node_ptr e) { SenvilSymbolicHA_add_init_expr(ha, e); });
      each(HrcNode_get_trans_exprs_iter(node),
           [&](node_ptr e) { SenvilSymbolicHA_add_trans_expr(ha, e); });
      each(HrcNode_get_invar_exprs_iter(node),
           [&](node_ptr e) { SenvilSymbolicHA_add_invar_expr(ha, e); });
      each(HrcNode_get_compassion_exprs_iter(node),
           [&](node_ptr e) { SenvilSymbolicHA_add_compassion_expr(ha, e); });
      each(HrcNode_get_justice_exprs_iter(node),
           [&](node_ptr e) { SenvilSymbolicHA_add_justice_expr(ha, e); });
      // The starting guard is TRUE: at the top of a flow constraint no branch has been passed over
      // yet.
      node_ptr yes = ExprMgr_true(wff_env_expr_mgr(env));
      each(SenvilHrcNode_get_flow_exprs_iter(acc), [&](node_ptr e) {
        SenvilSymbolicHA_add_flow_expr(ha, senvil_hrc_flattener_remove_cases(env, e, yes));
      });
      each(SenvilHrcNode_get_explicit_flow_exprs_iter(acc), [&](node_ptr e) {
        SenvilSymbolicHA_add_explicit_flow_expr(ha, senvil_hrc_flattener_remove_cases(env, e, yes));
      });
      each(SenvilHrcNode_get_urgent_exprs_iter(acc),
           [&](node_ptr e) { SenvilSymbolicHA_add_urgent_expr(ha, e); });
      each_assign([&](node_ptr c) { SenvilSymbolicHA_add_init_expr(ha, c); },
                  [&](node_ptr c) { SenvilSymbolicHA_add_invar_expr(ha, c); },
                  [&](node_ptr c) { SenvilSymbolicHA_add_trans_expr(ha, c); });
      process = SENVIL_NETWORK_PROCESS(p);
    }
    Set_ReleaseSet(vars);
    SenvilNetwork_add_process(self->network, process);
    // Either process named here may still be to come, so nothing is looked up yet;
    // check_sync_processes does that later.
    for (Oiter it = SenvilHrcNode_get_sync_exprs_iter(acc); !Oiter_is_end(it); it = Oiter_next(it))
      SenvilNetworkAsync_add_sync(SENVIL_NETWORK_ASYNC(self->network),
                                  static_cast<node_ptr>(Oiter_element(it)), false);
  }

  // Feeds the three kinds of assignment to three receivers, so that the discrete and the hybrid
  // case share the conversion. Only next assignments put the target under next, which makes them
  // transition constraints.
  template <typename Init, typename Invar, typename Trans>
  void each_assign(Init init, Invar invar, Trans trans) {
    HrcNode_ptr node = HRC_NODE(acc);
    for (Oiter it = HrcNode_get_init_assign_exprs_iter(node); !Oiter_is_end(it);
         it = Oiter_next(it))
      init(assign_constraint(static_cast<node_ptr>(Oiter_element(it)), false));
    for (Oiter it = HrcNode_get_invar_assign_exprs_iter(node); !Oiter_is_end(it);
         it = Oiter_next(it))
      invar(assign_constraint(static_cast<node_ptr>(Oiter_element(it)), false));
    for (Oiter it = HrcNode_get_next_assign_exprs_iter(node); !Oiter_is_end(it);
         it = Oiter_next(it))
      trans(assign_constraint(static_cast<node_ptr>(Oiter_element(it)), true));
  }

  void finish_process() {
    emit_process();
    free_accumulated();
  }

  void free_accumulated() {
    SenvilHrcNode_destroy(acc);
    // The null tells the handler in build_network that there is nothing left to destroy; without
    // it an error after this point would destroy the node twice.
    acc = nullptr;
  }

  void visit(HrcNode_ptr node, node_ptr context) {
    if (SenvilHrcNode_is_hybrid(node)) flatten_node(SENVIL_HRC_NODE(node), context);
    const bool root = HrcNode_get_parent(node) == nullptr;
    for (HrcNode_ptr child : children_in_text_order(node)) {
      node_ptr child_context = concat(env, context, HrcNode_get_instance_name(child));
      // Starting a child of main closes whatever was gathered before it. With children p and q,
      // reaching p emits main's own contents under a null name, reaching q emits p, and
      // build_network emits q after the walk. Deeper instances do not take this branch and stay in
      // the acc of their process.
      if (root) {
        finish_process();
        acc = SenvilHrcNode_create(env);
        process_name = child_context;
      }
      visit(child, child_context);
    }
  }

  // Synchronisations name processes of the network; the check comes once
  // all are known, at the line of the synchronisation.
  void check_sync_processes() {
    for (const auto& [sync, line] : sync_lines)
      for (node_ptr name : {senvil_expr_sync_get_p1_name(sync), senvil_expr_sync_get_p2_name(sync)})
        if (SenvilNetwork_find_process_by_name(self->network, name) == nullptr) {
          if (line > 0) korvu_yylineno = line;
          ErrorMgr_rpterr(node_env_error_mgr(env), "process \"%s\" is not a process of the network",
                          sprint_text(env, name).c_str());
        }
  }
};

}  // namespace

SenvilHrcFlattener_ptr SenvilHrcFlattener_create(KorvuEnv_ptr env, bool discrete,
                                                 SenvilHrcNode_ptr root, SymbTable_ptr st,
                                                 SymbLayer_ptr layer) {
  SenvilHrcFlattener_ptr self = ALLOC(SenvilHrcFlattener_TAG, 1);
  env_object_init(ENV_OBJECT(self), env);
  self->root = root;
  // Both pointers must start as null: finalize and build_network destroy props when it is not, and
  // the getter hands network out as it stands.
  self->network = nullptr;
  self->discrete = discrete;
  self->props = nullptr;
  self->st = st;
  self->layer = layer;
  OBJECT(self)->finalize = finalize;
  return self;
}

void SenvilHrcFlattener_destroy(SenvilHrcFlattener_ptr self) {
  Object_destroy(OBJECT(self), nullptr);
}

// Has to run before build_network, which looks up the names declared here. The result is always
// true, since model errors leave through the error manager instead.
bool SenvilHrcFlattener_populate_symbol_table(SenvilHrcFlattener_ptr self) {
  populate(self, HRC_NODE(self->root), nullptr);
  return true;
}

void SenvilHrcFlattener_build_network(SenvilHrcFlattener_ptr self) {
  KorvuEnv_ptr env = env_of(self);
  node_ptr event_symbol = sen_vil_utils_get_event_symbol(env);
  self->network = self->discrete
                      ? SENVIL_NETWORK(SenvilNetworkDiscAsync_create(env, event_symbol))
                      : SENVIL_NETWORK(SenvilNetworkHybridAsync_create(env, event_symbol));
  if (self->props != nullptr) Olist_destroy(self->props);
  self->props = Olist_create();
  Build build{self, env, nullptr, nullptr, {}};
  build.acc = SenvilHrcNode_create(env);
  try {
    build.visit(HRC_NODE(self->root), nullptr);
    // The walk closes a process only when the next one begins, so the last one, or main when it
    // has no children, is still open here.
    build.finish_process();
    build.check_sync_processes();
    // Left until the processes and synchronisations are in and the names they use have been found.
    SenvilNetworkAsync_update_matrix(SENVIL_NETWORK_ASYNC(self->network));
  } catch (...) {
    // A model error leaves nothing half-built behind.
    if (build.acc != nullptr) build.free_accumulated();
    SenvilNetwork_destroy(self->network);
    // The getter then returns null, so the destroyed network cannot be reached through this
    // object; the error itself goes on to the caller.
    self->network = nullptr;
    throw;
  }
}

SenvilNetwork_ptr SenvilHrcFlattener_get_network(SenvilHrcFlattener_ptr self) {
  return self->network;
}

// The caller gets a new list in both cases and has to destroy it; before the first build it is
// empty.
Olist_ptr SenvilHrcFlattener_get_prop_list(SenvilHrcFlattener_ptr self) {
  return self->props == nullptr ? Olist_create() : Olist_copy(self->props);
}

SymbTable_ptr SenvilHrcFlattener_get_symbol_table(SenvilHrcFlattener_ptr self) {
  return self->st;
}

SymbLayer_ptr SenvilHrcFlattener_get_symbol_layer(SenvilHrcFlattener_ptr self) {
  return self->layer;
}

// Replaces a CASE among the parts of flow by one implication per branch, where a branch applies
// only if those before it fail. Under the guard TRUE, case a : der(x) = 1; b : der(x) = 2; TRUE :
// der(x) = 3; esac gives a -> der(x) = 1, !a & b -> der(x) = 2 and !a & !b -> der(x) = 3. A null
// flow stays null.
node_ptr senvil_hrc_flattener_remove_cases(KorvuEnv_ptr env, node_ptr flow, node_ptr guard) {
  if (flow == nullptr) return nullptr;
  ExprMgr_ptr em = wff_env_expr_mgr(env);
  NodeMgr_ptr nm = node_env_node_mgr(env);
  node_ptr out = ExprMgr_true(em);
  SenvilExprIter_ptr it = SenvilExprIter_create(flow);
  for (; !SenvilExprIter_is_empty(it); SenvilExprIter_next(it)) {
    node_ptr c = SenvilExprIter_get_expr(it);
    if (node_get_type(c) != CASE) {
      out = ExprMgr_and(em, out, c);
      continue;
    }
    node_ptr g = guard;
    node_ptr branch = c;
    for (; branch != nullptr && node_get_type(branch) == CASE; branch = cdr(branch)) {
      node_ptr k = car(car(branch)), v = cdr(car(branch));
      out = ExprMgr_and(em, out, NodeMgr_find_node(nm, IMPLIES, ExprMgr_and(em, g, k), v));
      // g now excludes the branches seen so far. It must grow only after the implication is built,
      // or a branch would exclude itself.
      g = ExprMgr_and(em, g, ExprMgr_not(em, k));
    }
    if (branch != nullptr && node_get_type(branch) != FAILURE)
      out = ExprMgr_and(em, out, senvil_hrc_flattener_remove_cases(env, branch, g));
  }
  SenvilExprIter_destroy(it);
  return out;
}
