// Module instantiation: the parsed modules become declarations in a symbol
// layer, sections of a flat hierarchy and, optionally, a module hierarchy.

#include <string>
#include <vector>

#include "korvu/core/compile/FlatHierarchy.h"
#include "korvu/core/compile/compile.h"
#include "korvu/core/compile/compileFlatten.h"
#include "korvu/core/compile/compileHrc.h"
#include "korvu/core/compile/compileTypes.h"
#include "korvu/core/compile/flattening/MasterCompileFlattener.h"
#include "korvu/core/compile/symb_table/ResolveSymbol.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/hrc/HrcNode.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/normalizers/MasterNormalizer.h"
#include "korvu/core/node/printers/MasterPrinter.h"
#include "korvu/core/parser/parser.h"
#include "korvu/core/parser/psl/pslNode.h"
#include "korvu/core/utils/StackDepth.h"
#include "korvu/core/utils/invalid_code.h"
#include "korvu/core/utils/util.h"

// Turns hashed module definitions into declarations in a symbol layer and contextualised sections
// of a flat hierarchy, recursing from the top module into its instances. The flattener state lives
// in the environment: CompileFlatten_init_flattener fills the module table, which instantiation
// reads, and CompileFlatten_quit_flattener takes it down. Compile_FlattenHierarchy drives a run
// through Compile_ConstructHierarchy and compile_instantiate_by_name, then hands the result to
// Compile_ProcessHierarchy. The optional module hierarchy is filled alongside with the expressions
// as written, while the flat one pairs them with their instance's context.
#define MODULE_HASH "compile_module_hash"
#define DEF_HASH "compile_flatten_def_hash"
#define MODULE_STACK "module_stack"
#define PROC_SELECTOR_VNAME "proc_selector_vname"
// Holds 5 while a VAR section is read, 6 for FROZENVAR and 7 for IVAR. inst_declare_var subtracts
// 5, so Compile_DeclareVariable receives 0, 1 or 2.
#define VAR_MODE "compile_variable_instantiate_mode"
#define FUN_MODE "compile_function_instantiate_mode"
#define FLATTENER_INITIALIZED "flattener_initialized"
#define MODULE_COPIES "compile_module_copies"

namespace {

// The parts of one run that stay the same at every depth of the recursion, passed by const
// reference. It owns nothing: the tables and hierarchies belong to the functions that set up the
// run. What changes from instance to instance, such as context, actuals and assigns, is passed
// separately.
struct Inst {
  KorvuEnv_ptr env;
  SymbTable_ptr st;
  SymbLayer_ptr layer;
  FlatHierarchy_ptr fh;
  // Keys are MODTYPE nodes over (context, local name), one for each module instance met so far.
  // Instances are not declared in the layer as variables are, so this table is what reveals a name
  // already taken by one.
  hash_ptr instances;
  NodeMgr_ptr nmgr;
  ErrorMgr_ptr errmgr;
};

}  // namespace

static node_ptr inst_normalize(KorvuEnv_ptr env, node_ptr n) {
  return MasterNormalizer_normalize_node(node_env_normalizer(env), n);
}

// Modes are small integers stored directly in the environment's pointer slot, so nothing is
// allocated or freed for them. A key that was never set gives `dflt`, which lets instantiation run
// before any mode has been written.
static int inst_mode(KorvuEnv_ptr env, const char* key, int dflt) {
  if (!KorvuEnv_has_value(env, key)) return dflt;
  return PTR_TO_INT(KorvuEnv_get_value(env, key));
}

static void inst_set_mode(KorvuEnv_ptr env, const char* key, int mode) {
  KorvuEnv_set_or_replace_value(env, key, PTR_FROM_INT(void*, mode));
}

// True only when the time domain is recorded and equals 1. With no record the answer is false, so
// the checks on `noncontinuous` and URGENT let the model through.
static bool inst_untimed(KorvuEnv_ptr env) {
  return KorvuEnv_has_value(env, ENV_TIME_DOMAIN_TYPE) &&
         PTR_TO_INT(KorvuEnv_get_value(env, ENV_TIME_DOMAIN_TYPE)) == 1;
}

// ---------------------------------------------------------------------------
// Flattener state

void insert_module_hash(KorvuEnv_ptr env, node_ptr name, node_ptr definition) {
  // Does not look for an earlier definition of the name; CompileFlatten_hash_module makes that
  // check before calling. The table must already be in the environment.
  insert_assoc(static_cast<hash_ptr>(KorvuEnv_get_value(env, MODULE_HASH)), name, definition);
}

// With no table in the environment the result is null, the same as for an unknown module, so
// callers need a single test and report the module as undefined.
node_ptr lookup_module_hash(KorvuEnv_ptr env, node_ptr name) {
  auto* h = static_cast<hash_ptr>(KorvuEnv_get_value(env, MODULE_HASH));
  return h == nullptr ? nullptr : static_cast<node_ptr>(find_assoc(h, name));
}

// Stores the module as a LAMBDA node whose car is the formal parameter list and whose cdr is the
// list of sections. Instantiation reads both halves straight from it. The node carries the
// module's line, which later becomes the line of the hierarchy nodes. A name already in the table
// is an error.
void CompileFlatten_hash_module(KorvuEnv_ptr env, node_ptr module) {
  NodeMgr_ptr nmgr = node_env_node_mgr(env);
  node_ptr sign = car(module);
  node_ptr name = NodeMgr_find_atom(nmgr, car(sign));
  if (lookup_module_hash(env, name) != nullptr)
    ErrorMgr_error_redefining(node_env_error_mgr(env), name);
  // The body is read in written order from a reversed copy: the parse tree
  // itself stays as the parser left it, however often it is hashed.
  node_ptr body = reverse_ns(nmgr, cdr(module));
  node_ptr lambda = NodeMgr_new_lined_node(nmgr, LAMBDA, cdr(sign), body, node_get_lineno(module));
  insert_module_hash(env, name, lambda);
  // Only these copies are the flattener's to free; layers that insert
  // module definitions of their own keep them.
  KorvuEnv_set_or_replace_value(
      env, MODULE_COPIES,
      NodeMgr_cons(nmgr, lambda, static_cast<node_ptr>(KorvuEnv_get_value(env, MODULE_COPIES))));
}

void CompileFlatten_init_flattener(KorvuEnv_ptr env) {
  if (opt_verbose_level_gt(node_env_options(env), 2)) {
    Logger_log(node_env_logger(env), "Initializing the flattener...\n");
  }
  // Initialised before the modules are hashed: a module declared twice
  // stops the hashing, and quitting must still free what was made.
  // A second initialisation starts the tables again (the old ones are
  // freed, not lost).
  for (const char* key : {MODULE_HASH, DEF_HASH}) {
    // The new table is in place before the old one is freed, so the environment never refers to a
    // freed table. Starting empty also matters for a second initialisation: the same modules would
    // otherwise be found in the table and reported as redefined.
    auto* old = static_cast<hash_ptr>(KorvuEnv_set_or_replace_value(env, key, new_assoc()));
    if (old != nullptr) free_assoc(old);
  }
  KorvuEnv_set_flag(env, FLATTENER_INITIALIZED, true);
  for (node_ptr l = Parser_get_parsed_tree(env); l != nullptr; l = cdr(l)) {
    // The parsed tree may hold empty entries and nodes that are not modules; both are passed over.
    if (car(l) != nullptr && node_get_type(car(l)) == MODULE)
      CompileFlatten_hash_module(env, car(l));
  }
}

bool CompileFlatten_is_flattener_initialized(KorvuEnv_ptr env) {
  return KorvuEnv_has_flag(env, FLATTENER_INITIALIZED);
}

// Does nothing unless the flag is set, so calling it twice is harmless. The flag is removed last,
// once all the state has been taken down.
void CompileFlatten_quit_flattener(KorvuEnv_ptr env) {
  if (!KorvuEnv_has_flag(env, FLATTENER_INITIALIZED)) return;
  if (opt_verbose_level_gt(node_env_options(env), 3)) {
    Logger_log(node_env_logger(env), "Clearing the flattener...\n");
  }
  NodeMgr_ptr nmgr = node_env_node_mgr(env);
  // The table goes before the LAMBDA nodes it refers to, which are freed in the next step through
  // MODULE_COPIES.
  auto* modules = static_cast<hash_ptr>(KorvuEnv_remove_value(env, MODULE_HASH));
  if (modules != nullptr) free_assoc(modules);
  if (KorvuEnv_has_value(env, MODULE_COPIES)) {
    node_ptr copies = static_cast<node_ptr>(KorvuEnv_remove_value(env, MODULE_COPIES));
    for (node_ptr l = copies; l != nullptr; l = cdr(l)) {
      // Each copy owns the cells of its reversed section list, and these are reachable only
      // through the LAMBDA node, so they are freed first. The sections themselves are still those
      // of the parse tree and stay, as does the formal parameter list.
      free_list(nmgr, cdr(car(l)));
      NodeMgr_free_node(nmgr, car(l));
    }
    free_list(nmgr, copies);
  }
  auto* defs = static_cast<hash_ptr>(KorvuEnv_remove_value(env, DEF_HASH));
  if (defs != nullptr) free_assoc(defs);
  // A completed run pops each name it pushed. Cells are left here only when an error ended the
  // instantiation before the pop.
  if (KorvuEnv_has_value(env, MODULE_STACK)) {
    free_list(nmgr, static_cast<node_ptr>(KorvuEnv_remove_value(env, MODULE_STACK)));
  }
  if (KorvuEnv_has_value(env, PROC_SELECTOR_VNAME)) KorvuEnv_remove_value(env, PROC_SELECTOR_VNAME);
  // Back to the values used as defaults elsewhere. An error inside a FROZENVAR or IVAR section
  // skips the reset at the section's end, and the mode would otherwise carry over into the next
  // model.
  inst_set_mode(env, VAR_MODE, 5);
  inst_set_mode(env, FUN_MODE, 6);
  KorvuEnv_remove_flag(env, FLATTENER_INITIALIZED);
}

// ---------------------------------------------------------------------------
// Instantiation

static void compile_instantiate_by_name(const Inst& in, node_ptr module_name, node_ptr context,
                                        node_ptr actuals, node_ptr* assigns, HrcNode_ptr hrc);

static node_ptr put_in_context(const Inst& in, node_ptr actual, node_ptr context) {
  return NodeMgr_find_node(in.nmgr, CONTEXT, context, actual);
}

// Binds each actual to the context of the instantiating module, because that is where its names
// have their meaning. The cells are fresh and consed back to front, so reversing them in place
// restores the order of `actuals`. The caller frees the list.
static node_ptr inst_contextualize_list(const Inst& in, node_ptr actuals, node_ptr context) {
  node_ptr res = nullptr;
  for (node_ptr l = actuals; l != nullptr; l = cdr(l)) {
    res = NodeMgr_cons(in.nmgr, put_in_context(in, car(l), context), res);
  }
  return reverse(res);
}

// A null instance name is taken to mean the top module, which has no instantiation to name in the
// message; other instances are printed before the error is raised.
[[noreturn]] static void inst_too_few(KorvuEnv_ptr env, node_ptr instance) {
  ErrorMgr_ptr errmgr = node_env_error_mgr(env);
  if (instance == nullptr) ErrorMgr_rpterr(errmgr, "module 'main' cannot have formal parameters");
  StreamMgr_nprint_error(node_env_streams(env), node_env_wff_printer(env),
                         "While creating instance %N", instance);
  ErrorMgr_rpterr(errmgr, "too few actual parameters");
}

// Declares each formal as a parameter of the instance, walking both lists in step. For an instance
// `m` created with actual `x` for formal `p`, the name is `m.p` and its value is `x`, read in the
// context of the module that wrote it. Too few actuals are noticed at the first formal without a
// partner, too many only after the last formal.
static void inst_make_params(const Inst& in, node_ptr formals, node_ptr actuals, node_ptr context) {
  node_ptr a = actuals;
  for (node_ptr f = formals; f != nullptr; f = cdr(f)) {
    if (a == nullptr) inst_too_few(in.env, context);
    node_ptr name = inst_normalize(in.env, NodeMgr_find_node(in.nmgr, DOT, context, car(f)));
    if (!SymbLayer_can_declare_parameter(in.layer, name)) {
      // The error call takes no line, so the global line number is set to the formal's position
      // first.
      korvu_yylineno = node_get_lineno(car(f));
      ErrorMgr_error_redefining(in.errmgr, name);
    }
    node_ptr actual = car(a);
    // The actual is a CONTEXT node: its car is the context to evaluate in and its cdr the
    // expression. Actuals must therefore have been through inst_contextualize_list, or be built
    // the same way by an outside caller.
    SymbLayer_declare_parameter(in.layer, name, car(actual), cdr(actual));
    a = cdr(a);
  }
  if (a != nullptr) ErrorMgr_rpterr(in.errmgr, "too many actual parameters");
}

// The parser keeps parameter lists last first; the node lists them as
// written. The counts are checked before any pair is made, so an error
// leaves nothing behind.
void compile_make_params_hrc(KorvuEnv_ptr env, node_ptr instance, node_ptr actuals,
                             node_ptr formals, HrcNode_ptr hrc) {
  const int nformals = llength(formals);
  const int nactuals = llength(actuals);
  if (nactuals < nformals) inst_too_few(env, instance);
  if (nactuals > nformals) ErrorMgr_rpterr(node_env_error_mgr(env), "too many actual parameters");
  NodeMgr_ptr nmgr = node_env_node_mgr(env);
  Olist_ptr fl = Olist_create();
  Olist_ptr al = Olist_create();
  for (node_ptr f = formals, a = actuals; f != nullptr; f = cdr(f), a = cdr(a)) {
    // Each entry is a pair with an empty cdr, not the bare expression. Prepending turns formals (b
    // a) and actuals (y x) into a, b and x, y, so equal positions still belong together.
    Olist_prepend(fl, NodeMgr_new_node(nmgr, CONS, car(f), nullptr));
    Olist_prepend(al, NodeMgr_new_node(nmgr, CONS, car(a), nullptr));
  }
  HrcNode_replace_formal_parameters(hrc, fl);
  HrcNode_replace_actual_parameters(hrc, al);
}

// Declares the array and then each element under its own indexed name, recursing where an element
// is itself an array. For `a` defined as [x, [y, z]] the names are a, a[0], a[1], a[1][0] and
// a[1][1]. All elements keep the same context, since they were written in the same module.
static void instantiate_array_define(const Inst& in, node_ptr name, node_ptr context,
                                     node_ptr body) {
  if (!SymbLayer_can_declare_define(in.layer, name)) ErrorMgr_error_redefining(in.errmgr, name);
  if (node_get_type(body) != ARRAY_DEF) {
    SymbLayer_declare_define(in.layer, name, context, body);
    return;
  }
  SymbLayer_declare_array_define(in.layer, name, context, body);
  int i = 0;
  for (node_ptr l = car(body); l != nullptr; l = cdr(l), ++i) {
    instantiate_array_define(
        in,
        NodeMgr_find_node(in.nmgr, ARRAY, name,
                          NodeMgr_find_node(in.nmgr, NUMBER, NODE_FROM_INT(i), nullptr)),
        context, car(l));
  }
}

static node_ptr inst_resolve(const Inst& in, node_ptr name, node_ptr context) {
  return ResolveSymbol_get_resolved_name(SymbTable_resolve_symbol(in.st, name, context));
}

// Stops on a name that the layer refuses or that a module instance of the same context already
// uses. The second test catches `m : sub; m : boolean;`, where the layer has no variable `m` to
// object to. A clash with a formal parameter is reported as shadowing, others as redefinition.
static void inst_check_declarable(const Inst& in, node_ptr resolved, node_ptr context,
                                  node_ptr local, bool as_var) {
  node_ptr key = NodeMgr_find_node(in.nmgr, MODTYPE, context, local);
  const bool free_name = as_var ? SymbLayer_can_declare_var(in.layer, resolved)
                                : SymbLayer_can_declare_function(in.layer, resolved);
  if (!free_name || find_assoc(in.instances, key) != nullptr) {
    if (SymbTable_is_symbol_parameter(in.st, resolved))
      ErrorMgr_error_shadowing(in.errmgr, resolved);
    ErrorMgr_error_redefining(in.errmgr, resolved);
  }
}

// Adds the scalar elements of an array, never the array name itself. For `v` of type array 0..1 of
// array 3..4 of boolean these are v[0][3], v[0][4], v[1][3] and v[1][4]. Bounds need not start at
// zero, and a range with lower above upper adds nothing.
static void compile_add_vars_to_hierarhcy(const Inst& in, node_ptr name, SymbType_ptr type) {
  if (!SymbType_is_array(type)) {
    FlatHierarchy_add_var(in.fh, name);
    return;
  }
  // Counted wide: the highest index may be the largest int.
  const long long hi = SymbType_get_array_upper_bound(type);
  for (long long i = SymbType_get_array_lower_bound(type); i <= hi; ++i) {
    node_ptr index =
        NodeMgr_find_node(in.nmgr, NUMBER, NODE_FROM_INT(static_cast<int>(i)), nullptr);
    compile_add_vars_to_hierarhcy(in, NodeMgr_find_node(in.nmgr, ARRAY, name, index),
                                  SymbType_get_array_subtype(type));
  }
}

// Declares one variable under its resolved name and records it in both hierarchies. The flat one
// gets the resolved name, split into elements for an array; the module hierarchy gets the local
// name with the type as parsed. The kind comes from VAR_MODE, so the caller must have set it for
// the current section.
static void inst_declare_var(const Inst& in, node_ptr local, node_ptr resolved, node_ptr type,
                             node_ptr context, HrcNode_ptr hrc) {
  const int mode = inst_mode(in.env, VAR_MODE, 5);
  SymbType_ptr t = Compile_InstantiateType(in.st, in.layer, resolved, type, context);
  // Asked before the declaration. Afterwards the array type is read back from the symbol table, so
  // `t` is not touched once it has been handed to Compile_DeclareVariable.
  const bool is_array = SymbType_is_array(t);
  const bool declared = Compile_DeclareVariable(in.st, in.layer, resolved, t, context, mode - 5);
  if (declared) {
    if (is_array) {
      compile_add_vars_to_hierarhcy(in, resolved,
                                    SymbTable_get_variable_array_type(in.st, resolved));
    } else {
      FlatHierarchy_add_var(in.fh, resolved);
    }
    if (hrc != nullptr) {
      node_ptr pair = NodeMgr_new_node(in.nmgr, CONS, local, type);
      if (mode == 7) {
        HrcNode_add_input_variable(hrc, pair);
      } else if (mode == 6) {
        HrcNode_add_frozen_variable(hrc, pair);
      } else {
        HrcNode_add_state_variable(hrc, pair);
      }
    }
  } else if (hrc != nullptr && SymbTable_is_symbol_define(in.st, resolved)) {
    // A single-value variable became a define of its value.
    node_ptr value = SymbTable_get_define_body(in.st, resolved);
    HrcNode_add_define(hrc, NodeMgr_new_node(in.nmgr, CONS, local, value));
    // A symbolic value must also be listed among the constants, as the type that introduced it is
    // not recorded. For `v : {red}` the node gets the define v := red and the constant red; for `v
    // : {3}` the define is enough.
    if (node_get_type(value) != NUMBER) {
      node_ptr cell = NodeMgr_cons(in.nmgr, value, nullptr);
      HrcNode_add_constants(hrc, cell);
      NodeMgr_free_node(in.nmgr, cell);
    }
  }
}

// Handles the declarations of one VAR, FROZENVAR or IVAR section, either declaring a variable or
// recursing into a module instance. Declarations are stored last first, so a reversed copy gives
// the written order; only its cells are freed at the end. `assigns` is the chain of the enclosing
// process, which synchronous instances extend.
static void compile_instantiate_vars(const Inst& in, node_ptr decls, node_ptr context,
                                     node_ptr* assigns, HrcNode_ptr hrc) {
  node_ptr ordered = reverse_ns(in.nmgr, decls);
  for (node_ptr l = ordered; l != nullptr; l = cdr(l)) {
    node_ptr decl = car(l);
    node_ptr local = car(decl);
    node_ptr type = cdr(decl);
    korvu_yylineno = node_get_lineno(local);
    node_ptr resolved = inst_resolve(in, local, context);
    inst_check_declarable(in, resolved, context, local, true);
    switch (node_get_type(type)) {
      case PROCESS: {
        // The module hierarchy has no form for processes, so its root is marked undefined and the
        // process body is instantiated without a node. Compile_FlattenHierarchy looks at this mark
        // to warn the user.
        if (hrc != nullptr) HrcNode_set_undef(HrcNode_get_root(hrc), NODE_NO_VALUE);
        node_ptr modtype = car(type);
        node_ptr actuals = inst_contextualize_list(in, cdr(modtype), context);
        node_ptr proc_assigns = nullptr;
        compile_instantiate_by_name(in, car(modtype), resolved, actuals, &proc_assigns, nullptr);
        free_list(in.nmgr, actuals);
        // A process keeps its assignments apart: they are gathered in a chain of their own and
        // stored as the pair (process name, chain). An ordinary instance instead adds to the chain
        // of the module that contains it.
        FlatHierarchy_set_assign(
            in.fh, NodeMgr_cons(in.nmgr, NodeMgr_cons(in.nmgr, resolved, proc_assigns),
                                FlatHierarchy_get_assign(in.fh)));
        break;
      }
      case MODTYPE: {
        node_ptr actuals = inst_contextualize_list(in, cdr(type), context);
        // Entered before the instance's body is read, so that a later declaration of the same
        // local name in this context is refused by inst_check_declarable.
        insert_assoc(in.instances, NodeMgr_find_node(in.nmgr, MODTYPE, context, local),
                     NODE_FROM_INT(1));
        HrcNode_ptr child = nullptr;
        if (hrc != nullptr) {
          node_ptr mod_name = NodeMgr_find_atom(in.nmgr, car(type));
          node_ptr def = lookup_module_hash(in.env, mod_name);
          if (def == nullptr) ErrorMgr_error_undefined(in.errmgr, mod_name);
          child = HrcNode_create(in.env);
          HrcNode_set_symbol_table(child, in.st);
          HrcNode_set_name(child, mod_name);
          HrcNode_set_lineno(child, node_get_lineno(def));
          HrcNode_set_instance_name(child, local);
          // The link to the parent must be set before the recursion below: a PROCESS or ISA inside
          // the child finds the top node by HrcNode_get_root and marks it there.
          HrcNode_set_parent(child, hrc);
          HrcNode_add_child_hrc_node(hrc, child);
          // The node receives the actuals as written, from cdr(type), and not the contextualised
          // list given to the recursion, because its place in the hierarchy already tells the
          // context.
          compile_make_params_hrc(in.env, resolved, cdr(type), car(def), child);
        }
        compile_instantiate_by_name(in, car(type), resolved, actuals, assigns, child);
        free_list(in.nmgr, actuals);
        break;
      }
      case BOOLEAN:
      case SCALAR:
      case TWODOTS:
      case UNSIGNED_WORD:
      case SIGNED_WORD:
      case INT:
      case REAL:
      case WORDARRAY_TYPE:
      case INTARRAY_TYPE:
      case ARRAY_TYPE:
        inst_declare_var(in, local, resolved, type, context, hrc);
        break;
      case CLOCK:
        if (inst_mode(in.env, VAR_MODE, 5) == 6) {
          ErrorMgr_rpterr(in.errmgr, "clock can not be declared as FROZENVAR");
        }
        inst_declare_var(in, local, resolved, type, context, hrc);
        break;
      case NONCONTINUOUS:
        if (inst_untimed(in.env)) {
          ErrorMgr_rpterr(in.errmgr,
                          "`noncontinuous` can be used only in timed models: see option -time and "
                          "annotation @TIME_DOMAIN");
        }
        if (node_get_type(car(type)) == CLOCK)
          ErrorMgr_rpterr(in.errmgr, "clock can not be `noncontinuous`");
        // The mark goes on the resolved name before the variable is declared. The type is passed
        // on with its NONCONTINUOUS wrapper still around it, so type instantiation and the module
        // hierarchy see it too.
        SymbTable_mark_var_as_non_continuous(in.st, resolved);
        inst_declare_var(in, local, resolved, type, context, hrc);
        break;
      default:
        free_list(in.nmgr, ordered);
        ErrorMgr_internal_error(in.errmgr, "compile_instantiate_var: type = %d",
                                node_get_type(type));
    }
  }
  free_list(in.nmgr, ordered);
}

// Functions have a single mode, 6, so the kind passed on is 6 - 5 = 1. That is the number a
// FROZENVAR variable gets, in line with the function being recorded as frozen in the module
// hierarchy.
static void compile_instantiate_funs(const Inst& in, node_ptr decls, node_ptr context,
                                     HrcNode_ptr hrc) {
  inst_set_mode(in.env, FUN_MODE, 6);
  node_ptr ordered = reverse_ns(in.nmgr, decls);
  for (node_ptr l = ordered; l != nullptr; l = cdr(l)) {
    node_ptr local = caar(l);
    node_ptr type = cdar(l);
    korvu_yylineno = node_get_lineno(local);
    node_ptr resolved = inst_resolve(in, local, context);
    inst_check_declarable(in, resolved, context, local, true);
    if (node_get_type(type) != NFUNCTION_TYPE) {
      ErrorMgr_internal_error(in.errmgr, "compile_instantiate_fun: type = %d", node_get_type(type));
    }
    SymbType_ptr t = Compile_InstantiateType(in.st, in.layer, resolved, type, context);
    Compile_DeclareFunction(in.st, in.layer, resolved, t, context,
                            inst_mode(in.env, FUN_MODE, 6) - 5);
    if (hrc != nullptr)
      HrcNode_add_frozen_function(hrc, NodeMgr_new_node(in.nmgr, CONS, local, type));
  }
  free_list(in.nmgr, ordered);
}

// Splits an ASSIGN section into next, init and invariant assignments of the node. The section is a
// left-nested AND chain with the latest assignment in the cdr, so walking it yields a3, a2, a1;
// the second loop runs backwards and adds a1, a2, a3. Entries that are not EQDEF are skipped. The
// walk is a loop, so a long section does not deepen the call stack.
void compile_add_assign_hrc(NodeMgr_ptr nmgr, HrcNode_ptr hrc, node_ptr section) {
  std::vector<node_ptr> items;
  for (node_ptr l = section; l != nullptr; l = node_get_type(l) == AND ? car(l) : nullptr) {
    items.push_back(node_get_type(l) == AND ? cdr(l) : l);
  }
  for (size_t i = items.size(); i-- > 0;) {
    node_ptr a = items[i];
    if (a == nullptr || node_get_type(a) != EQDEF) continue;
    node_ptr lhs = car(a);
    // The assignment keeps the line of its ":=", which the checks of the
    // flattened model name.
    const int line = node_get_lineno(a);
    // The wrapper around the left side selects the list and is then dropped: `next(x) := e` is
    // stored as the pair x, e among the next assignments, while a plain `x := e` goes to the
    // invariant ones.
    if (node_get_type(lhs) == NEXT) {
      HrcNode_add_next_assign_expr(hrc,
                                   NodeMgr_new_lined_node(nmgr, ASSIGN, car(lhs), cdr(a), line));
    } else if (node_get_type(lhs) == SMALLINIT) {
      HrcNode_add_init_assign_expr(hrc,
                                   NodeMgr_new_lined_node(nmgr, ASSIGN, car(lhs), cdr(a), line));
    } else {
      HrcNode_add_invar_assign_expr(hrc, NodeMgr_new_lined_node(nmgr, ASSIGN, lhs, cdr(a), line));
    }
  }
}

// A formula may carry a context of its own, which is relative to the module it was written in. In
// instance `m` a formula with context `s` becomes one with the single context `m.s`; without this
// step two CONTEXT nodes would be nested. PSL formulas need their context node built by
// PslNode_new_context.
static node_ptr inst_property_formula(const Inst& in, node_ptr x, node_ptr context, bool psl) {
  if (x != nullptr && node_get_type(x) == CONTEXT) {
    node_ptr c = CompileFlatten_concat_contexts(in.env, context, car(x));
    return psl ? PslNode_new_context(in.nmgr, c, cdr(x))
               : NodeMgr_find_node(in.nmgr, CONTEXT, c, cdr(x));
  }
  return psl ? PslNode_new_context(in.nmgr, context, x)
             : NodeMgr_find_node(in.nmgr, CONTEXT, context, x);
}

// Names are unique across the flat hierarchy after qualification. A property `p` in a module with
// instances `a` and `b` gives a.p and b.p without a clash, while two properties `p` in one module
// are an error. Unnamed properties pass through as null.
static node_ptr inst_property_name(const Inst& in, node_ptr name, node_ptr context) {
  if (name == nullptr) return nullptr;
  node_ptr full = CompileFlatten_concat_contexts(in.env, context, name);
  if (!FlatHierarchy_add_property_name(in.fh, full)) ErrorMgr_error_redefining(in.errmgr, full);
  return full;
}

// Instantiates one module under `context`: finds its definition, pushes its name on the stack,
// declares the parameters, then the defines, then the remaining sections, and pops the name.
// `actuals` must already be contextualised. `assigns` collects the assignments for the caller, and
// a null `hrc` means that no module hierarchy is recorded.
static void compile_instantiate_by_name(const Inst& in, node_ptr module_name, node_ptr context,
                                        node_ptr actuals, node_ptr* assigns, HrcNode_ptr hrc) {
  // Instances nest as deep as the modules chain them.
  StackDepth_check(in.env);
  node_ptr name = NodeMgr_find_atom(in.nmgr, module_name);
  node_ptr def = lookup_module_hash(in.env, name);
  if (def == nullptr) {
    korvu_yylineno = node_get_lineno(module_name);
    ErrorMgr_error_undefined(in.errmgr, name);
  }
  node_ptr stack = static_cast<node_ptr>(KorvuEnv_get_value(in.env, MODULE_STACK));
  // The stack holds the modules now being expanded, from the top one down to this one. A module
  // that reaches itself through its instances would expand without end and is refused, while two
  // sibling instances of one module are fine because the first has been popped before the second
  // starts.
  if (in_list(name, stack)) {
    char* text = sprint_node(node_env_wff_printer(in.env), name);
    std::string msg(text);
    FREE(text);
    ErrorMgr_rpterr(in.errmgr, "module \"%s\" is recursively defined", msg.c_str());
  }
  KorvuEnv_set_or_replace_value(in.env, MODULE_STACK, NodeMgr_cons(in.nmgr, name, stack));

  inst_make_params(in, car(def), actuals, context);

  node_ptr body = cdr(def);
  // First pass: the defines, so that they are known to every section.
  for (node_ptr l = body; l != nullptr; l = cdr(l)) {
    node_ptr section = car(l);
    if (section == nullptr || node_get_type(section) != DEFINE) continue;
    node_ptr defs = reverse_ns(in.nmgr, car(section));
    for (node_ptr dl = defs; dl != nullptr; dl = cdr(dl)) {
      node_ptr decl = car(dl);
      node_ptr local = car(decl);
      node_ptr dbody = cdr(decl);
      node_ptr resolved = inst_resolve(in, local, context);
      korvu_yylineno = node_get_lineno(decl);
      if (!SymbLayer_can_declare_define(in.layer, resolved)) {
        // The clash is reported at the name's own line, which may differ from that of the whole
        // declaration set just before.
        korvu_yylineno = node_get_lineno(local);
        if (SymbTable_is_symbol_parameter(in.st, resolved))
          ErrorMgr_error_shadowing(in.errmgr, resolved);
        ErrorMgr_error_redefining(in.errmgr, resolved);
      }
      if (dbody != nullptr && node_get_type(dbody) == ARRAY_DEF) {
        instantiate_array_define(in, resolved, context, dbody);
        if (hrc != nullptr)
          HrcNode_add_array_define(hrc, NodeMgr_new_node(in.nmgr, CONS, local, dbody));
      } else {
        SymbLayer_declare_define(in.layer, resolved, context, dbody);
        if (hrc != nullptr) HrcNode_add_define(hrc, NodeMgr_new_node(in.nmgr, CONS, local, dbody));
      }
    }
    free_list(in.nmgr, defs);
  }

  // A separate variable, because an ISA section switches the recording off for the sections that
  // follow it.
  HrcNode_ptr node = hrc;
  for (node_ptr l = body; l != nullptr; l = cdr(l)) {
    node_ptr section = car(l);
    if (section == nullptr) continue;
    korvu_yylineno = node_get_lineno(section);
    node_ptr x = car(section);
    // Expressions are mostly not flattened here: each is paired with the instance's context, so
    // that its names can be resolved later, once the whole hierarchy has been declared.
    auto in_ctx = [&](node_ptr e) { return NodeMgr_find_node(in.nmgr, CONTEXT, context, e); };
    switch (node_get_type(section)) {
      case TRANS:
        FlatHierarchy_set_trans(
            in.fh, NodeMgr_find_node(in.nmgr, AND, FlatHierarchy_get_trans(in.fh), in_ctx(x)));
        if (node) HrcNode_add_trans_expr(node, x);
        break;
      case INIT:
        FlatHierarchy_set_init(
            in.fh, NodeMgr_find_node(in.nmgr, AND, FlatHierarchy_get_init(in.fh), in_ctx(x)));
        if (node) HrcNode_add_init_expr(node, x);
        break;
      case INVAR:
        FlatHierarchy_set_invar(
            in.fh, NodeMgr_find_node(in.nmgr, AND, FlatHierarchy_get_invar(in.fh), in_ctx(x)));
        if (node) HrcNode_add_invar_expr(node, x);
        break;
      case ASSIGN:
        // An empty ASSIGN section adds nothing. Others extend the caller's chain, so the
        // assignments of nested synchronous instances end up in one chain.
        if (x != nullptr) *assigns = NodeMgr_find_node(in.nmgr, AND, *assigns, in_ctx(x));
        if (node) compile_add_assign_hrc(in.nmgr, node, x);
        break;
      case JUSTICE:
        FlatHierarchy_set_justice(
            in.fh, NodeMgr_cons(in.nmgr, in_ctx(x), FlatHierarchy_get_justice(in.fh)));
        if (node) HrcNode_add_justice_expr(node, x);
        break;
      case COMPASSION:
        // Both halves are wrapped separately, since each is an expression of its own and the pair
        // has no context.
        FlatHierarchy_set_compassion(
            in.fh, NodeMgr_cons(in.nmgr, NodeMgr_cons(in.nmgr, in_ctx(car(x)), in_ctx(cdr(x))),
                                FlatHierarchy_get_compassion(in.fh)));
        if (node)
          HrcNode_add_compassion_expr(node, NodeMgr_new_node(in.nmgr, CONS, car(x), cdr(x)));
        break;
      case SPEC:
      case LTLSPEC:
      case INVARSPEC:
      case COMPUTE:
      case DEFINE_PROPERTY:
      case PSLSPEC: {
        const int kind = node_get_type(section);
        node_ptr formula = inst_property_formula(in, x, context, kind == PSLSPEC);
        node_ptr pname = inst_property_name(in, cdr(section), context);
        node_ptr prop = NodeMgr_find_node(in.nmgr, kind, formula, pname);
        switch (kind) {
          case SPEC:
            FlatHierarchy_set_spec(in.fh,
                                   NodeMgr_cons(in.nmgr, prop, FlatHierarchy_get_spec(in.fh)));
            if (node) HrcNode_add_ctl_property_expr(node, section);
            break;
          case LTLSPEC:
            FlatHierarchy_set_ltlspec(
                in.fh, NodeMgr_cons(in.nmgr, prop, FlatHierarchy_get_ltlspec(in.fh)));
            if (node) HrcNode_add_ltl_property_expr(node, section);
            break;
          case INVARSPEC:
            FlatHierarchy_set_invarspec(
                in.fh, NodeMgr_cons(in.nmgr, prop, FlatHierarchy_get_invarspec(in.fh)));
            if (node) HrcNode_add_invar_property_expr(node, section);
            break;
          case COMPUTE:
            FlatHierarchy_set_compute(
                in.fh, NodeMgr_cons(in.nmgr, prop, FlatHierarchy_get_compute(in.fh)));
            if (node) HrcNode_add_compute_property_expr(node, section);
            break;
          case PSLSPEC:
            FlatHierarchy_set_pslspec(
                in.fh, NodeMgr_cons(in.nmgr, prop, FlatHierarchy_get_pslspec(in.fh)));
            if (node) HrcNode_add_psl_property_expr(node, section);
            break;
          default:
            FlatHierarchy_add_property_pattern(in.fh, prop);
            if (node) HrcNode_add_property_pattern_expr(node, section);
        }
        break;
      }
      case DEFINE:
        // Already declared by the first pass.
        break;
      case ISA:
        // The inherited module is expanded in the same context and into the same assignment chain,
        // so its declarations become those of this instance. It gets no actuals, which means that
        // a module with formal parameters is refused here.
        compile_instantiate_by_name(in, x, context, nullptr, assigns, nullptr);
        if (node) {
          HrcNode_set_undef(HrcNode_get_root(node), NODE_NO_VALUE);
          node = nullptr;
        }
        break;
      case CONSTANTS: {
        node_ptr ordered = reverse_ns(in.nmgr, x);
        flatten_declare_constants_within_list(in.st, in.layer, ordered);
        // The list is freed right after, so the node must take the constants out of it and not
        // hold on to its cells.
        if (node) HrcNode_add_constants(node, ordered);
        free_list(in.nmgr, ordered);
        break;
      }
      case URGENT:
        if (inst_untimed(in.env))
          ErrorMgr_rpterr(in.errmgr, "URGENT is not allowed in untimed models");
        // Joined with OR, unlike the AND of the constraints above: the model is urgent as soon as
        // one of the conditions holds.
        FlatHierarchy_set_urgent(
            in.fh, NodeMgr_find_node(in.nmgr, OR, FlatHierarchy_get_urgent(in.fh), in_ctx(x)));
        if (node) HrcNode_add_urgent_expr(node, x);
        break;
      case PRED: {
        node_ptr pname = CompileFlatten_concat_contexts(in.env, context, car(x));
        // An unnamed predicate has no name to clash with.
        if (car(x) != nullptr && !FlatHierarchy_add_property_name(in.fh, pname))
          ErrorMgr_error_redefining(in.errmgr, pname);
        FlatHierarchy_add_pred(
            in.fh, NodeMgr_find_node(in.nmgr, PRED,
                                     NodeMgr_find_node(in.nmgr, EQDEF, pname, in_ctx(cdr(x))),
                                     cdr(section)));
        if (node) HrcNode_add_predicate(node, section);
        break;
      }
      case MIRROR:
        FlatHierarchy_add_mirror(in.fh, NodeMgr_find_node(in.nmgr, MIRROR, in_ctx(x), nullptr));
        if (node) HrcNode_add_mirror(node, section);
        break;
      case PSYNTH_PROB: {
        node_ptr c = context;
        node_ptr b = x;
        // As with properties, a context written with the problem is relative to this instance and
        // is merged with it instead of being nested.
        if (x != nullptr && node_get_type(x) == CONTEXT) {
          c = CompileFlatten_concat_contexts(in.env, context, car(x));
          b = cdr(x);
        }
        FlatHierarchy_add_psynth_problem(
            in.fh, NodeMgr_find_node(in.nmgr, PSYNTH_PROB,
                                     NodeMgr_find_node(in.nmgr, CONTEXT, c, b), nullptr));
        if (node) HrcNode_add_psynth_problem(node, section);
        break;
      }
      case KLTL_PROB:
        FlatHierarchy_add_kltl_problem(in.fh, Compile_FlattenSexp(in.st, section, context));
        if (node) HrcNode_add_kltl_problem(node, section);
        break;
      case VAR:
        compile_instantiate_vars(in, x, context, assigns, node);
        break;
      case FROZENVAR:
      case IVAR:
        // The mode travels through the environment, not as an argument, and must return to 5
        // afterwards because a VAR section sets no mode and relies on finding it.
        inst_set_mode(in.env, VAR_MODE, node_get_type(section) == FROZENVAR ? 6 : 7);
        compile_instantiate_vars(in, x, context, assigns, node);
        inst_set_mode(in.env, VAR_MODE, 5);
        break;
      case FUN:
        compile_instantiate_funs(in, x, context, node);
        break;
      default:
        UTIL_REACHED_INVALID_CODE();
    }
  }

  // Read again from the environment, as nested instances have pushed and popped in between; the
  // top is now the cell pushed by this call. Its cdr is stored before the cell is freed.
  node_ptr top = static_cast<node_ptr>(KorvuEnv_get_value(in.env, MODULE_STACK));
  KorvuEnv_set_or_replace_value(in.env, MODULE_STACK, cdr(top));
  NodeMgr_free_node(in.nmgr, top);
}

void Compile_ConstructHierarchy(KorvuEnv_ptr env, SymbTable_ptr st, SymbLayer_ptr layer,
                                node_ptr module_name, node_ptr instance_name, node_ptr actuals,
                                FlatHierarchy_ptr result, HrcNode_ptr hrc_result,
                                hash_ptr instances) {
  // Filled by position, so the order here must follow that of the fields in Inst.
  const Inst in{env, st, layer, result, instances, node_env_node_mgr(env), node_env_error_mgr(env)};
  node_ptr assigns = nullptr;
  compile_instantiate_by_name(in, module_name, instance_name, actuals, &assigns, hrc_result);
  // The top module's assignments are stored in the same form as those of a process. With one
  // process `p` the list becomes the pair of the top instance followed by that of `p`, as this
  // pair is put in front last.
  FlatHierarchy_set_assign(result,
                           NodeMgr_cons(in.nmgr, NodeMgr_cons(in.nmgr, instance_name, assigns),
                                        FlatHierarchy_get_assign(result)));
}

// Builds the complete flat hierarchy for one top module and gives it to the caller, who then owns
// it. The modules must have been hashed beforehand. When `hrc_result` is given it has to be the
// root node, since the mark left by a PROCESS or ISA is read from it at the end.
FlatHierarchy_ptr Compile_FlattenHierarchy(KorvuEnv_ptr env, SymbTable_ptr st, SymbLayer_ptr layer,
                                           node_ptr module_name, node_ptr instance_name,
                                           node_ptr actuals, bool create_process_variables,
                                           bool calc_vars_constr, HrcNode_ptr hrc_result) {
  NodeMgr_ptr nmgr = node_env_node_mgr(env);
  FlatHierarchy_ptr fh = FlatHierarchy_create(st);
  hash_ptr instances = new_assoc();
  try {
    if (hrc_result != nullptr) {
      node_ptr name = NodeMgr_find_atom(nmgr, module_name);
      node_ptr def = lookup_module_hash(env, name);
      if (def == nullptr) ErrorMgr_error_undefined(node_env_error_mgr(env), name);
      HrcNode_set_symbol_table(hrc_result, st);
      HrcNode_set_lineno(hrc_result, node_get_lineno(def));
      HrcNode_set_name(hrc_result, module_name);
      HrcNode_set_instance_name(hrc_result, instance_name);
    }
    Compile_ConstructHierarchy(env, st, layer, module_name, instance_name, actuals, fh, hrc_result,
                               instances);
    // Runs only after every instance has been expanded, because it works on the assignments and
    // sections of the whole model.
    Compile_ProcessHierarchy(env, st, layer, fh, instance_name, create_process_variables,
                             calc_vars_constr);
  } catch (...) {
    // The hierarchy under construction is dropped with the error.
    free_assoc(instances);
    FlatHierarchy_destroy(fh);
    throw;
  }
  // Warnings go to the error stream: the output stream may be carrying a
  // model being written.
  StreamMgr_ptr streams = node_env_streams(env);
  if (FlatHierarchy_get_compassion(fh) != nullptr) {
    StreamMgr_print_error(streams,
                          "WARNING *** The model contains COMPASSION declarations.        ***\n"
                          "WARNING *** Full fairness is not yet fully supported in Korvu. ***\n"
                          "WARNING *** Currently, COMPASSION declarations are only        ***\n"
                          "WARNING *** supported for BDD-based LTL Model Checking.        ***\n"
                          "WARNING *** Results of CTL Model Checking and of Bounded       ***\n"
                          "WARNING *** Model Checking may be wrong.                       ***\n");
  }
  if (hrc_result != nullptr && HrcNode_get_undef(hrc_result) != nullptr) {
    StreamMgr_print_error(streams,
                          "WARNING *** The model contains PROCESSes or ISAs. ***\n"
                          "WARNING *** The HRC hierarchy will not be usable. ***\n");
  }
  free_assoc(instances);
  return fh;
}
