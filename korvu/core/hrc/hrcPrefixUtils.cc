// Instance contexts, symbol declaration of one node, and HrcVarDependencies.

#include "korvu/core/hrc/hrcPrefixUtils.h"

#include <string>

#include "korvu/core/compile/compile.h"
#include "korvu/core/compile/compileTypes.h"
#include "korvu/core/compile/compileUtil.h"
#include "korvu/core/compile/symb_table/ResolveSymbol.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/normalizers/MasterNormalizer.h"
#include "korvu/core/node/printers/MasterPrinter.h"
#include "korvu/core/utils/invalid_code.h"
#include "korvu/core/utils/util.h"

// Treats a dotted name as a left-leaning chain of nodes, the innermost instance deepest on the car
// side, and adds, strips or searches prefixes by walking that chain. Prefixes are compared by
// pointer, so both sides must be shared nodes such as those NodeMgr_find_node hands out. The
// second part uses these contexts to declare what one hierarchy node holds in a symbol layer:
// parameters first, then variables, functions, defines, array defines and constants. The last part
// is a small record that gathers the names a node depends on in sets.
node_ptr hrc_prefix_utils_concat_context(KorvuEnv_ptr env, node_ptr context, node_ptr name) {
  return CompileFlatten_concat_contexts(env, context, name);
}

node_ptr hrc_prefix_utils_pop_context(KorvuEnv_ptr env, node_ptr context) {
  return CompileFlatten_pop_context(env, context);
}

// Gives NULL for a NULL expression, so an absent section of a node stays absent instead of
// becoming a CONTEXT node around nothing.
node_ptr hrc_prefix_utils_contextualize_expr(KorvuEnv_ptr env, node_ptr expr, node_ptr context) {
  if (expr == nullptr) return nullptr;
  NodeMgr_ptr nmgr = node_env_node_mgr(env);
  // An expression that already carries a context keeps a single CONTEXT node: with context m,
  // CONTEXT(a, e) becomes CONTEXT(m.a, e), not one CONTEXT inside another.
  if (node_get_type(expr) == CONTEXT) {
    return NodeMgr_find_node(nmgr, CONTEXT, CompileFlatten_concat_contexts(env, context, car(expr)),
                             cdr(expr));
  }
  return NodeMgr_find_node(nmgr, CONTEXT, context, expr);
}

// Rebuilds the name from its base outwards with the context put under it: with context m,
// DOT(DOT(NULL, a), b) becomes DOT(DOT(m, a), b). CONTEXT nodes on the spine come out as DOT, and
// each component passes through NodeMgr_find_atom.
node_ptr hrc_prefix_utils_add_context(NodeMgr_ptr nmgr, node_ptr context, node_ptr name) {
  // The spine of a top-level name ends in NULL: the context takes its place.
  if (name == nullptr) return context;
  if (node_get_type(name) == CONTEXT || node_get_type(name) == DOT) {
    return NodeMgr_find_node(nmgr, DOT, hrc_prefix_utils_add_context(nmgr, context, car(name)),
                             NodeMgr_find_atom(nmgr, cdr(name)));
  }
  // A bare name has no spine to descend, so it is hung directly below the context. This is also
  // how the recursion ends for a spine that starts with an atom instead of NULL.
  return NodeMgr_find_node(nmgr, DOT, context, NodeMgr_find_atom(nmgr, name));
}

// Undoes hrc_prefix_utils_add_context: with context m, m.a.b becomes DOT(a, b), whose base is the
// bare atom a and not DOT(NULL, a). Adding a context again accepts both forms. With a NULL context
// the NULL base itself is what gets stripped.
node_ptr hrc_prefix_utils_remove_context(NodeMgr_ptr nmgr, node_ptr name, node_ptr context) {
  if (name == nullptr) return nullptr;
  // A name that does not hold the context reaches a leaf: it stays as it is.
  if (node_is_leaf(name) || node_get_type(name) == ATOM) return name;
  // The test looks at the left side before descending, so the outermost match wins and the
  // component just above the context becomes the new base.
  if (car(name) == context) return cdr(name);
  return NodeMgr_find_node(nmgr, DOT, hrc_prefix_utils_remove_context(nmgr, car(name), context),
                           cdr(name));
}

// Follows first operands down to a dotted or contextualized name and returns its prefix: for m.x +
// 1 it passes the sum, stops at m.x and gives m. Other operands are not looked at. NULL means
// either that no such name was met or that the name found is top-level.
node_ptr hrc_prefix_utils_get_first_subcontext(node_ptr expr) {
  for (node_ptr n = expr; n != nullptr; n = car(n)) {
    if (node_get_type(n) == CONTEXT || node_get_type(n) == DOT) return car(n);
    // The left field of a leaf or atom is not a node to follow, so the walk has to stop here
    // before the loop takes car.
    if (node_is_leaf(n) || node_get_type(n) == ATOM) return nullptr;
  }
  return nullptr;
}

// True when subprefix is the prefix itself or one of the contexts around it: m and m.a are both
// subprefixes of m.a, while m.a is not one of m. The NULL context encloses everything.
bool hrc_prefix_utils_is_subprefix(node_ptr subprefix, node_ptr prefix) {
  if (subprefix == nullptr) return true;
  for (node_ptr n = prefix; n != nullptr;
       n = node_is_leaf(n) || node_get_type(n) == ATOM ? nullptr : car(n)) {
    if (n == subprefix) return true;
  }
  return false;
}

// Collects into a new set the names that lie strictly below prefix, at whatever depth: for prefix
// m, both m.x and m.a.y are taken, m itself is not. A NULL prefix selects nothing, because the
// walk ends at NULL before comparing; this differs from hrc_prefix_utils_is_subprefix.
Set_t hrc_prefix_utils_get_prefix_symbols(Set_t names, node_ptr prefix) {
  Set_t res = Set_MakeEmpty();
  for (Set_Iterator_t it = Set_GetFirstIter(names); !Set_IsEndIter(it); it = Set_GetNextIter(it)) {
    node_ptr name = Set_GetMember(names, it);
    // A leaf name has no spine below it (its left field is not a node).
    if (name == nullptr || node_is_leaf(name) || node_get_type(name) == ATOM) continue;
    for (node_ptr n = car(name); n != nullptr;
         n = node_is_leaf(n) || node_get_type(n) == ATOM ? nullptr : car(n)) {
      if (n == prefix) {
        res = Set_AddMember(res, name);
        break;
      }
    }
  }
  return res;
}

// Builds a module name for one instance from the printed module and instance names. A module
// printed as "m" with its quotes and an instance printed as a.b give "_m__a_b", again in quotes.
// Without an instance name the module name alone is converted.
node_ptr hrc_prefix_utils_assign_module_name(HrcNode_ptr node, node_ptr instance_name) {
  KorvuEnv_ptr env = node_env_of(node);
  auto* printer = node_env_wff_printer(env);
  char* module = sprint_node(printer, HrcNode_get_name(node));
  std::string text(module);
  FREE(module);
  if (instance_name != nullptr) {
    char* inst = sprint_node(printer, instance_name);
    text += "_";
    text += inst;
    FREE(inst);
  }
  // Has to be read before the loop, which overwrites the leading quote with an underscore.
  const bool quoted = !text.empty() && text[0] == '"';
  for (char& c : text) {
    if (c == '.' || c == '"') c = '_';
  }
  if (quoted) text = "\"" + text + "\"";
  return sym_intern(env, text.c_str());
}

// ---------------------------------------------------------------------------
// Symbols of one node

static node_ptr hrc_resolve(SymbTable_ptr st, node_ptr name, node_ptr context) {
  return ResolveSymbol_get_resolved_name(SymbTable_resolve_symbol(st, name, context));
}

// The parameter test comes first because it gives the more specific message: a name that is
// already a formal parameter is reported as shadowed, others as redefined.
[[noreturn]] static void hrc_clash(SymbTable_ptr st, node_ptr name) {
  ErrorMgr_ptr errmgr = node_env_error_mgr(node_env_of(st));
  if (SymbTable_is_symbol_parameter(st, name)) ErrorMgr_error_shadowing(errmgr, name);
  ErrorMgr_error_redefining(errmgr, name);
}

// Declares an array define together with its elements, by recursion over nested ARRAY_DEF bodies.
// For x with body [[1, 2], [3, 4]] it declares arrays x, x[0] and x[1], and plain defines x[0][0]
// to x[1][1]. The name must already be resolved, since it is used as given, and the clash test is
// repeated for each element.
void hrc_symb_table_utils_instantiate_array_define(SymbTable_ptr st, SymbLayer_ptr layer,
                                                   node_ptr name, node_ptr context, node_ptr body) {
  NodeMgr_ptr nmgr = node_env_node_mgr(node_env_of(st));
  if (!SymbLayer_can_declare_define(layer, name)) {
    ErrorMgr_error_redefining(node_env_error_mgr(node_env_of(st)), name);
  }
  if (node_get_type(body) != ARRAY_DEF) {
    SymbLayer_declare_define(layer, name, context, body);
    return;
  }
  SymbLayer_declare_array_define(layer, name, context, body);
  int i = 0;
  for (node_ptr l = car(body); l != nullptr; l = cdr(l), ++i) {
    hrc_symb_table_utils_instantiate_array_define(
        st, layer,
        NodeMgr_find_node(nmgr, ARRAY, name,
                          NodeMgr_find_node(nmgr, NUMBER, NODE_FROM_INT(i), nullptr)),
        context, car(l));
  }
}

// Declares a list of (name, type) pairs as variables of one kind. With allow_update, names already
// known are skipped, so a node can be populated again after it gained variables; without it they
// go on to Compile_DeclareVariable.
void hrc_symb_table_utils_declare_variables(SymbTable_ptr st, SymbLayer_ptr layer, Oiter vars,
                                            node_ptr context, int kind, bool allow_update) {
  KorvuEnv_ptr env = node_env_of(st);
  auto* norm = node_env_normalizer(env);
  for (Oiter it = vars; !Oiter_is_end(it); it = Oiter_next(it)) {
    node_ptr pair = static_cast<node_ptr>(Oiter_element(it));
    node_ptr name = MasterNormalizer_normalize_node(norm, car(pair));
    node_ptr type = cdr(pair);
    if (node_get_type(type) == PROCESS) {
      StreamMgr_print_error(node_env_streams(env), "%s\n",
                            "Processes are not yet supported by the HRC hierarchy");
      UTIL_REACHED_INVALID_CODE();
    }
    if (allow_update) {
      // The lookup needs the full name in this context, while the declaration below takes the
      // local name and the context separately.
      node_ptr resolved = hrc_resolve(st, name, context);
      if (SymbTable_is_symbol_var(st, resolved) || SymbTable_is_symbol_variable_array(st, resolved))
        continue;
      // A single-value variable may have become a define.
      if (!opt_keep_single_value_vars(node_env_options(env)) &&
          SymbTable_is_symbol_define(st, resolved))
        continue;
    }
    Compile_DeclareVariable(st, layer, name,
                            Compile_InstantiateType(st, layer, name, type, context), context, kind);
  }
}

// The parameters are declared before the functions and defines so that hrc_clash can find them in
// the symbol table when it chooses its message.
void hrc_symb_table_utils_populate_symb_table(SymbTable_ptr st, SymbLayer_ptr layer,
                                              HrcNode_ptr node, node_ptr context,
                                              bool allow_update) {
  KorvuEnv_ptr env = node_env_of(st);
  // Parameters: the actual is read in the parent's context.
  Oiter formal = HrcNode_get_formal_parameters_iter(node);
  // Formals and actuals are paired by position, and both iterators advance in the loop header so
  // that a skipped pair keeps them in step. The shorter list ends the pairing.
  for (Oiter actual = HrcNode_get_actual_parameters_iter(node); !Oiter_is_end(actual);
       actual = Oiter_next(actual), formal = Oiter_next(formal)) {
    if (Oiter_is_end(formal)) break;
    node_ptr full = CompileFlatten_concat_contexts(
        env, context, car(static_cast<node_ptr>(Oiter_element(formal))));
    if (allow_update && SymbTable_is_symbol_parameter(st, full)) continue;
    // In context m.a, formal p is declared as m.a.p, and its actual is to be read in m, where the
    // instance was written.
    SymbLayer_declare_parameter(layer, full, hrc_prefix_utils_pop_context(env, context),
                                car(static_cast<node_ptr>(Oiter_element(actual))));
  }
  hrc_symb_table_utils_declare_variables(st, layer, HrcNode_get_state_variables_iter(node), context,
                                         Compile_State_Var, allow_update);
  hrc_symb_table_utils_declare_variables(st, layer, HrcNode_get_frozen_variables_iter(node),
                                         context, Compile_Frozen_Var, allow_update);
  hrc_symb_table_utils_declare_variables(st, layer, HrcNode_get_input_variables_iter(node), context,
                                         Compile_Input_Var, allow_update);
  for (Oiter it = HrcNode_get_frozen_functions_iter(node); !Oiter_is_end(it); it = Oiter_next(it)) {
    node_ptr pair = static_cast<node_ptr>(Oiter_element(it));
    node_ptr name = hrc_resolve(st, car(pair), context);
    if (allow_update && SymbTable_is_symbol_function(st, name)) continue;
    if (!SymbLayer_can_declare_function(layer, name)) hrc_clash(st, name);
    SymbLayer_declare_function(layer, name, context,
                               Compile_InstantiateType(st, layer, name, cdr(pair), context));
  }
  for (Oiter it = HrcNode_get_defines_iter(node); !Oiter_is_end(it); it = Oiter_next(it)) {
    node_ptr pair = static_cast<node_ptr>(Oiter_element(it));
    node_ptr name = hrc_resolve(st, car(pair), context);
    if (allow_update && SymbTable_is_symbol_define(st, name)) continue;
    if (!SymbLayer_can_declare_define(layer, name)) hrc_clash(st, name);
    // The body is handed over unresolved along with its context, which is what gives its local
    // names their meaning.
    SymbLayer_declare_define(layer, name, context, cdr(pair));
  }
  for (Oiter it = HrcNode_get_array_defines_iter(node); !Oiter_is_end(it); it = Oiter_next(it)) {
    node_ptr pair = static_cast<node_ptr>(Oiter_element(it));
    node_ptr name = hrc_resolve(st, car(pair), context);
    // An array already present is skipped as a whole; its elements are not compared with the new
    // body.
    if (allow_update && SymbTable_is_symbol_array_define(st, name)) continue;
    hrc_symb_table_utils_instantiate_array_define(st, layer, name, context, cdr(pair));
  }
  auto* norm = node_env_normalizer(env);
  for (Oiter it = HrcNode_get_constants_iter(node); !Oiter_is_end(it); it = Oiter_next(it)) {
    node_ptr c = MasterNormalizer_normalize_node(norm, static_cast<node_ptr>(Oiter_element(it)));
    // Constants that the layer cannot take are passed over without an error, whatever allow_update
    // says.
    if (SymbLayer_can_declare_constant(layer, c)) SymbLayer_declare_constant(layer, c);
  }
}

// ---------------------------------------------------------------------------
// HrcVarDependencies

struct HrcVarDependencies_TAG {
  NodeMgr_ptr nmgr;
  Set_t variables_set;
  Set_t defines_set;
  Set_t formal_par_set;
  Set_t actual_par_set;
};

HrcVarDependencies_ptr HrcVarDependencies_create(NodeMgr_ptr nmgr) {
  auto* self = ALLOC(HrcVarDependencies_TAG, 1);
  *self = HrcVarDependencies_TAG{nmgr, Set_MakeEmpty(), Set_MakeEmpty(), Set_MakeEmpty(),
                                 Set_MakeEmpty()};
  return self;
}

void HrcVarDependencies_destroy(HrcVarDependencies_ptr self) {
  Set_ReleaseSet(self->variables_set);
  Set_ReleaseSet(self->defines_set);
  Set_ReleaseSet(self->formal_par_set);
  Set_ReleaseSet(self->actual_par_set);
  FREE(self);
}

NodeMgr_ptr HrcVarDependencies_get_node_manager(HrcVarDependencies_ptr self) {
  return self->nmgr;
}
// Set_AddMember returns the set to use from then on, so the result must be stored back, here and
// in the other add functions.
void HrcVarDependencies_add_variable(HrcVarDependencies_ptr self, node_ptr name) {
  self->variables_set = Set_AddMember(self->variables_set, name);
}
void HrcVarDependencies_add_define(HrcVarDependencies_ptr self, node_ptr name) {
  self->defines_set = Set_AddMember(self->defines_set, name);
}
void HrcVarDependencies_add_parameter(HrcVarDependencies_ptr self, node_ptr formal,
                                      node_ptr actual) {
  // The formal is stored in the form NodeMgr_find_atom gives, and the membership test converts its
  // argument the same way; changing one without the other would make lookups miss. The actual is
  // stored as it comes.
  self->formal_par_set = Set_AddMember(self->formal_par_set, NodeMgr_find_atom(self->nmgr, formal));
  self->actual_par_set = Set_AddMember(self->actual_par_set, actual);
}
bool HrcVarDependencies_has_formal_parameter(HrcVarDependencies_ptr self, node_ptr name) {
  return Set_IsMember(self->formal_par_set, NodeMgr_find_atom(self->nmgr, name));
}
// Hands out the record's own set, not a copy: it must not be used after
// HrcVarDependencies_destroy, and should be fetched again after an add. The same holds for the
// other set getters.
Set_t HrcVarDependencies_get_variables_set(HrcVarDependencies_ptr self) {
  return self->variables_set;
}
Set_t HrcVarDependencies_get_defines_set(HrcVarDependencies_ptr self) {
  return self->defines_set;
}
Set_t HrcVarDependencies_get_formal_par_set(HrcVarDependencies_ptr self) {
  return self->formal_par_set;
}
Set_t HrcVarDependencies_get_actual_par_set(HrcVarDependencies_ptr self) {
  return self->actual_par_set;
}
