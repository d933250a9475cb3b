// The processing step of an instantiated hierarchy, and the flattening of
// the model read by the parser.

#include "korvu/core/cinit/KorvuCore.h"
#include "korvu/core/compile/FlatHierarchy.h"
#include "korvu/core/compile/compile.h"
#include "korvu/core/compile/compileFlatten.h"
#include "korvu/core/compile/compilePkg.h"
#include "korvu/core/compile/compileTypes.h"
#include "korvu/core/compile/compileUtil.h"
#include "korvu/core/compile/compile_env.h"
#include "korvu/core/compile/flattening/MasterCompileFlattener.h"
#include "korvu/core/compile/symb_table/ResolveSymbol.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/compile/type_checking/TypeChecker.h"
#include "korvu/core/hrc/HrcNode.h"
#include "korvu/core/hrc/hrc_env.h"
#include "korvu/core/node/NodeLineScope.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/parser/parser.h"
#include "korvu/core/utils/util.h"

// Turns an instantiated hierarchy into flattened constraints and per-variable assignments, then
// checks the result. CompileFlatten_flatten_smv drives this for the parsed model: it sets up the
// symbol layer, gets the flat hierarchy, hands over the properties and publishes the hierarchy in
// the environment. Compile_ProcessHierarchy does the flattening in place, and for several
// processes first declares a selector variable and a running symbol for each instance. The
// selector's presence in the environment is what later makes next-state assignments conditional on
// the running process, so it has to be declared before the assignments are walked. The checks come
// last because they read the flattened forms.
#define PROC_SELECTOR_VNAME "proc_selector_vname"
// Environment key of a table from a define's name to its flattened body; proc_make_selector enters
// the running symbols there.
#define DEF_HASH "compile_flatten_def_hash"

// Resolves running within one instance, so each context gives its own symbol; a null context
// stands for the top instance.
static node_ptr proc_running_name(KorvuEnv_ptr env, SymbTable_ptr st, node_ptr context) {
  return ResolveSymbol_get_resolved_name(
      SymbTable_resolve_symbol(st, sym_intern(env, "running"), context));
}

static node_ptr proc_resolve(SymbTable_ptr st, node_ptr name, node_ptr context) {
  return ResolveSymbol_get_resolved_name(SymbTable_resolve_symbol(st, name, context));
}

// Records one assignment, where key is x, init(x) or next(x) and var is x itself. With chain set,
// assignments from several processes are combined; without it, a second one for the same key is an
// error.
static void proc_store(KorvuEnv_ptr env, SymbTable_ptr st, FlatHierarchy_ptr fh, node_ptr key,
                       node_ptr var, node_ptr rhs, node_ptr running, bool chain) {
  NodeMgr_ptr nmgr = node_env_node_mgr(env);
  node_ptr previous = FlatHierarchy_lookup_assign(fh, key);
  if (chain) {
    // A variable keeps its value while its process is not running.
    node_ptr rest = previous != nullptr ? previous : var;
    // The new case wraps the earlier one. If p1 assigns next(x) := a and then p2 assigns next(x)
    // := b, the first gives "p1.running : a, else x" and the second "p2.running : b, else
    // (p1.running : a, else x)".
    FlatHierarchy_insert_assign(
        fh, key, NodeMgr_new_node(nmgr, CASE, NodeMgr_new_node(nmgr, COLON, running, rhs), rest));
    return;
  }
  // Reached for init and plain assignments too, even with processes, so two instances may not both
  // set init(x).
  if (previous != nullptr) ErrorMgr_error_reassigning(node_env_error_mgr(env), var);
  (void)st;
  FlatHierarchy_insert_assign(fh, key, rhs);
}

static void compileFlattenProcessRecur(KorvuEnv_ptr env, SymbTable_ptr st, node_ptr expr,
                                       node_ptr context, node_ptr running, FlatHierarchy_ptr fh) {
  NodeMgr_ptr nmgr = node_env_node_mgr(env);
  // True once proc_make_selector has stored the selector. Without it, next-state assignments are
  // stored as they are and running is not used.
  const bool processes = KorvuEnv_has_value(env, PROC_SELECTOR_VNAME);
  // Long conjunctions are walked with an explicit stack.
  node_ptr work = NodeMgr_cons(nmgr, NodeMgr_cons(nmgr, context, expr), nullptr);
  while (work != nullptr) {
    // Each entry is a pair of context and expression. Its parts are read out before the cells are
    // freed, as both cells belong to this walk alone.
    node_ptr item = car(work);
    node_ptr next = cdr(work);
    NodeMgr_free_node(nmgr, work);
    work = next;
    node_ptr ctx = car(item);
    node_ptr e = cdr(item);
    NodeMgr_free_node(nmgr, item);
    if (e == nullptr) continue;
    switch (node_get_type(e)) {
      // The node carries its own context, which replaces the current one for everything beneath
      // it.
      case CONTEXT:
        work = NodeMgr_cons(nmgr, NodeMgr_cons(nmgr, car(e), cdr(e)), work);
        break;
      case AND:
      case CONS:
        // The right part is pushed first so that the left is popped first. Assignments are thus
        // stored in written order, which decides how the cases in proc_store nest.
        work = NodeMgr_cons(nmgr, NodeMgr_cons(nmgr, ctx, cdr(e)), work);
        work = NodeMgr_cons(nmgr, NodeMgr_cons(nmgr, ctx, car(e)), work);
        break;
      case EQDEF: {
        node_ptr lhs = car(e);
        // Sets the current line to that of the assignment, so that an error raised while resolving
        // or storing it points to the right place.
        korvu_yylineno = node_get_lineno(e);
        if (node_get_type(lhs) == NEXT) {
          node_ptr v = proc_resolve(st, car(lhs), ctx);
          proc_store(env, st, fh, NodeMgr_find_node(nmgr, NEXT, v, nullptr), v, cdr(e), running,
                     processes);
        } else if (node_get_type(lhs) == SMALLINIT) {
          // Initial values are never chained, since they do not depend on which process runs.
          node_ptr v = proc_resolve(st, car(lhs), ctx);
          proc_store(env, st, fh, NodeMgr_find_node(nmgr, SMALLINIT, v, nullptr), v, cdr(e),
                     running, false);
        } else {
          node_ptr v = proc_resolve(st, lhs, ctx);
          proc_store(env, st, fh, v, v, cdr(e), running, false);
        }
        break;
      }
      // The flattened assignments may hold only contexts, conjunctions, lists and assignments;
      // another node type means an earlier step went wrong.
      default:
        ErrorMgr_internal_error(node_env_error_mgr(env), "compileFlattenProcessRecur: type = %d",
                                node_get_type(e));
    }
  }
}

// These lists grow at the head, so they are reversed to get the written order before flattening.
static node_ptr proc_flatten_list(SymbTable_ptr st, node_ptr list, node_ptr context) {
  return Compile_FlattenSexp(st, reverse(list), context);
}

static void proc_make_selector(KorvuEnv_ptr env, SymbTable_ptr st, SymbLayer_ptr layer,
                               FlatHierarchy_ptr fh) {
  NodeMgr_ptr nmgr = node_env_node_mgr(env);
  ErrorMgr_ptr errmgr = node_env_error_mgr(env);
  ErrorMgr_warning_processes_deprecated(errmgr);
  node_ptr selector = NodeMgr_find_node(nmgr, DOT, nullptr, sym_intern(env, "_process_selector_"));
  // Besides keeping the name, this entry is the switch that compileFlattenProcessRecur tests.
  KorvuEnv_set_or_replace_value(env, PROC_SELECTOR_VNAME, selector);
  node_ptr names = nullptr;
  for (node_ptr l = FlatHierarchy_get_assign(fh); l != nullptr; l = cdr(l)) {
    node_ptr ctx = caar(l);
    // Each list element is a pair of context and assignments. The top instance has a null context
    // and takes the name main, so the contexts null, p2, p1 give the values main, p2, p1 after the
    // reversal below.
    names = NodeMgr_cons(nmgr, ctx == nullptr ? sym_intern(env, "main") : ctx, names);
  }
  names = reverse(names);
  if (SymbTable_is_symbol_declared(st, selector)) {
    ErrorMgr_error_redefining_operational_symbol(errmgr, selector);
  }
  // The instance names become values of the selector's enumeration, so they are declared as
  // constants before the type is made from them.
  flatten_declare_constants_within_list(st, layer, names);
  SymbLayer_declare_input_var(layer, selector, SymbType_create(env, SYMB_TYPE_ENUM, names));
  auto* defs = static_cast<hash_ptr>(KorvuEnv_get_value(env, DEF_HASH));
  for (node_ptr l = names; l != nullptr; l = cdr(l)) {
    node_ptr p = car(l);
    // Undoes the naming above: main goes back to the null context, so that its running symbol is
    // resolved at the top.
    node_ptr ctx = node_get_type(p) == ATOM && p == sym_intern(env, "main") ? nullptr : p;
    node_ptr running = proc_running_name(env, st, ctx);
    if (SymbTable_is_symbol_declared(st, running)) {
      ErrorMgr_error_redefining_operational_symbol(errmgr, running);
    }
    // Defines running for an instance as the selector being equal to its name; for p1 the body is
    // _process_selector_ = p1. The define keeps this body, while the table gets the flattened one.
    node_ptr body = NodeMgr_find_node(nmgr, EQUAL, selector, p);
    node_ptr flat_body = Compile_FlattenSexp(st, body, nullptr);
    if (defs != nullptr) insert_assoc(defs, running, flat_body);
    SymbLayer_declare_define(layer, running, nullptr, body);
  }
}

void Compile_ProcessHierarchy(KorvuEnv_ptr env, SymbTable_ptr st, SymbLayer_ptr layer,
                              FlatHierarchy_ptr fh, node_ptr context, bool create_process_variables,
                              bool calc_vars_constr) {
  NodeMgr_ptr nmgr = node_env_node_mgr(env);
  // A selector is made only for two or more instances; with a single one there is nothing to
  // choose between. It comes before the flattening below, which may meet the running symbols.
  if (create_process_variables && FlatHierarchy_get_assign(fh) != nullptr &&
      cdr(FlatHierarchy_get_assign(fh)) != nullptr) {
    proc_make_selector(env, st, layer, fh);
  }

  FlatHierarchy_set_init(fh, Compile_FlattenSexp(st, FlatHierarchy_get_init(fh), context));
  FlatHierarchy_set_trans(fh, Compile_FlattenSexp(st, FlatHierarchy_get_trans(fh), context));
  FlatHierarchy_set_invar(fh, Compile_FlattenSexp(st, FlatHierarchy_get_invar(fh), context));
  FlatHierarchy_set_urgent(fh, Compile_FlattenSexp(st, FlatHierarchy_get_urgent(fh), context));
  FlatHierarchy_set_justice(fh, proc_flatten_list(st, FlatHierarchy_get_justice(fh), context));
  FlatHierarchy_set_compassion(fh,
                               proc_flatten_list(st, FlatHierarchy_get_compassion(fh), context));
  FlatHierarchy_set_pred(fh, proc_flatten_list(st, FlatHierarchy_get_preds(fh), context));
  FlatHierarchy_set_mirror(fh, proc_flatten_list(st, FlatHierarchy_get_mirrors(fh), context));
  // The properties are only put back in written order here; unlike the constraints above, they are
  // not flattened.
  FlatHierarchy_set_spec(fh, reverse(FlatHierarchy_get_spec(fh)));
  FlatHierarchy_set_ltlspec(fh, reverse(FlatHierarchy_get_ltlspec(fh)));
  FlatHierarchy_set_invarspec(fh, reverse(FlatHierarchy_get_invarspec(fh)));
  FlatHierarchy_set_pslspec(fh, reverse(FlatHierarchy_get_pslspec(fh)));
  FlatHierarchy_set_compute(fh, reverse(FlatHierarchy_get_compute(fh)));
  FlatHierarchy_set_property_patterns(fh, reverse(FlatHierarchy_get_property_patterns(fh)));
  FlatHierarchy_set_psynth_problems(fh, reverse(FlatHierarchy_get_psynth_problems(fh)));
  FlatHierarchy_set_kltl_problems(fh, reverse(FlatHierarchy_get_kltl_problems(fh)));

  // The top instance's pair was added last, so it is first here.
  node_ptr procs = FlatHierarchy_get_assign(fh);
  node_ptr ordered = nullptr;
  if (procs != nullptr) {
    // The top instance stays first and the rest are turned round: main, p2, p1 becomes main, p1,
    // p2. The cases in proc_store therefore nest in that order, with the last instance outermost.
    ordered = NodeMgr_cons(nmgr, car(procs), reverse_ns(nmgr, cdr(procs)));
  }
  node_ptr result = nullptr;
  for (node_ptr l = ordered; l != nullptr; l = cdr(l)) {
    node_ptr pctx = caar(l);
    node_ptr flat = Compile_FlattenSexp(st, cdar(l), nullptr);
    node_ptr running = proc_running_name(env, st, pctx);
    // The names are complete after flattening, so the walk starts from the null context. It fills
    // the per-variable assignments, while the flattened expression itself is kept for the list.
    compileFlattenProcessRecur(env, st, flat, nullptr, running, fh);
    result = NodeMgr_cons(nmgr, NodeMgr_cons(nmgr, pctx, flat), result);
  }
  // Only the list cells made above are freed; the pairs' contents live on in the result, which
  // ends up with the last instance first.
  free_list(nmgr, ordered);
  FlatHierarchy_set_assign(fh, result);

  // Left until the assignments are in place, so that they are part of what is calculated.
  if (calc_vars_constr) FlatHierarchy_calculate_vars_constraints(fh);

  // Skips everything that follows, type checking and the assignment checks included, not just the
  // next-state checks.
  if (opt_syntactic_checks_disabled(node_env_options(env))) {
    StreamMgr_print_output(node_env_streams(env),
                           "WARNING *** Input model well-formance check skipped ***\n");
    return;
  }
  // The last argument is true where next may occur: transitions, urgent constraints, invariant and
  // LTL properties, and defines.
  Compile_check_next(st, FlatHierarchy_get_init(fh), nullptr, false);
  Compile_check_next(st, FlatHierarchy_get_invar(fh), nullptr, false);
  Compile_check_next(st, FlatHierarchy_get_trans(fh), nullptr, true);
  Compile_check_next(st, FlatHierarchy_get_urgent(fh), nullptr, true);
  Compile_check_next(st, FlatHierarchy_get_justice(fh), nullptr, false);
  Compile_check_next(st, FlatHierarchy_get_compassion(fh), nullptr, false);
  Compile_check_next(st, FlatHierarchy_get_compute(fh), nullptr, false);
  Compile_check_next(st, FlatHierarchy_get_spec(fh), nullptr, false);
  Compile_check_next(st, FlatHierarchy_get_invarspec(fh), nullptr, true);
  Compile_check_next(st, FlatHierarchy_get_ltlspec(fh), nullptr, true);
  Compile_check_next(st, FlatHierarchy_get_pslspec(fh), nullptr, false);
  SymbTableIter iter;
  // Defines keep their bodies unflattened, so each one is checked in the context it was declared
  // in.
  for (SymbTable_gen_iter(st, &iter, STT_DEFINE | STT_ARRAY_DEFINE);
       !SymbTable_iter_is_end(st, &iter); SymbTable_iter_next(st, &iter)) {
    node_ptr d = SymbTable_iter_get_symbol(st, &iter);
    node_ptr body = SymbTable_is_symbol_define(st, d) ? SymbTable_get_define_body(st, d)
                                                      : SymbTable_get_array_define_body(st, d);
    node_ptr dctx = SymbTable_is_symbol_define(st, d) ? SymbTable_get_define_context(st, d)
                                                      : SymbTable_get_array_define_context(st, d);
    // Lives for one round of the loop, so that messages carry the line of the body being checked.
    const NodeLineScope at(body);
    Compile_check_next(st, body, dctx, true);
    Compile_check_input_next(st, body, dctx);
  }

  TypeChecker_ptr tc = SymbTable_get_type_checker(st);
  bool ok = TypeChecker_check_layer(tc, layer);
  // The constraints rest on the types declared in the layer, so they are checked only if the layer
  // itself passed.
  if (ok) {
    node_ptr assigns = nullptr;
    for (node_ptr l = FlatHierarchy_get_assign(fh); l != nullptr; l = cdr(l)) {
      // Gathers just the expressions out of the context pairs, in the hierarchy's order after the
      // reversal. The cells are temporary and freed after the check; the expressions still belong
      // to the hierarchy.
      assigns = NodeMgr_cons(nmgr, cdar(l), assigns);
    }
    assigns = reverse(assigns);
    ok = TypeChecker_check_constraints(tc, FlatHierarchy_get_init(fh), FlatHierarchy_get_trans(fh),
                                       FlatHierarchy_get_invar(fh), assigns,
                                       FlatHierarchy_get_urgent(fh), FlatHierarchy_get_justice(fh),
                                       FlatHierarchy_get_compassion(fh));
    free_list(nmgr, assigns);
  }
  if (!ok) ErrorMgr_error_type_system_violation(node_env_error_mgr(env));
  // These checks look at the assignments of the whole model, so they are run only for the caller
  // that also asked for process variables.
  if (create_process_variables) {
    compileCheckForInputVars(st, fh);
    Compile_CheckAssigns(st, FlatHierarchy_get_assign(fh));
  }
}

// ---------------------------------------------------------------------------
// The parsed model

int CompileFlatten_flatten_smv(KorvuEnv_ptr env, bool calc_vars_constr) {
  ErrorMgr_ptr errmgr = node_env_error_mgr(env);
  CompileFlatten_init_flattener(env);
  auto* root = hrc_env_hierarchy(env);
  auto* st = compile_env_symb_table(env);
  // The layer is created, put in its class and that class made the default before flattening
  // starts, since flattening declares the model's symbols in it.
  SymbLayer_ptr layer = SymbTable_create_layer(st, MODEL_LAYER_NAME, SYMB_LAYER_POS_DEFAULT);
  SymbTable_layer_add_to_class(st, MODEL_LAYER_NAME, MODEL_LAYERS_CLASS);
  SymbTable_set_default_layers_class_name(st, MODEL_LAYERS_CLASS);

  FlatHierarchy_ptr fh = nullptr;
  const bool built = ErrorMgr_protect(errmgr, [&] {
    fh = Compile_FlattenHierarchy(env, st, layer, sym_intern(env, "main"), nullptr, nullptr, true,
                                  calc_vars_constr, root);
  });
  if (!built) {
    // A failure halfway leaves the layer and symbol table partly filled, so the whole environment
    // is reset and not undone step by step.
    KorvuCore_reset(env);
    return 1;
  }
  if (root != nullptr && HrcNode_get_undef(root) != nullptr) {
    // The tree is destroyed and its key removed together, so the environment keeps no pointer to
    // it. The local pointer must not be used after this.
    HrcNode_destroy_recur(root);
    KorvuEnv_remove_value(env, ENV_HRC_HIERARCHY);
  }

  // Filling the property database belongs to the property layer; until it
  // is there, the properties stay in the flat hierarchy only.
  const int fill_failed = Compile_fill_property_database(env, st, fh);
  if (fill_failed) {
    // The new hierarchy is not in the environment yet, so it has to be destroyed here. The layer
    // and flattener follow, and clearing read_model makes the user read the model again.
    FlatHierarchy_destroy(fh);
    SymbTable_remove_layer(st, layer);
    CompileFlatten_quit_flattener(env);
    cmp_struct_unset_read_model(Compile_get_state(env));
    return 1;
  }

  auto* old = compile_env_flat_hierarchy(env);
  // The earlier hierarchy is given up only now that the new one has passed every failing step, and
  // it is destroyed before its entry is overwritten.
  if (old != nullptr) FlatHierarchy_destroy(old);
  KorvuEnv_set_or_replace_value(env, ENV_FLAT_HIERARCHY, fh);
  Compile_register_model_layer_with_traces(env);
  cmp_struct_ptr state = Compile_get_state(env);
  if (Parser_get_syntax_errors_list(env) != nullptr) {
    StreamMgr_ptr streams = node_env_streams(env);
    StreamMgr_print_error(streams,
                          "\nWarning! Syntax errors have been found, no flattening is possible.\n");
    StreamMgr_print_error(
        streams, "However, as option '%s' is set, a partial construction\nof the HRC was done.\n",
        OPT_PARSER_IS_LAX);
    StreamMgr_print_error(streams, "This allows you to dump the HRC.\n");
    // Only hrc_built is raised, not flatten_hrc, so the checks still refuse the steps that need a
    // flattened model. The function nevertheless returns 0.
    cmp_struct_set_hrc_built(state);
  } else {
    cmp_struct_set_hrc_built(state);
    cmp_struct_set_flatten_hrc(state);
    if (opt_verbose_level_gt(node_env_options(env), 0))
      Logger_log(node_env_logger(env), "...done\n");
  }
  return 0;
}
