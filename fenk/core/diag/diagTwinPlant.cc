/*
 * Builds the twin plant, two instances of the user's model under a new main module, and ties their
 * observables together. Diag_build_twin_plant works on the parse tree first: it parses the new
 * main, renames the old one to "twin", joins both and flattens the result. Then
 * complete_twin_plant checks the observables and delta_t and adds stuttering, observation and
 * history constraints, in that order, to the environment's flat hierarchy and symbol table. The
 * tag of a name, left or right, decides which copy a constraint belongs to. Two guards test the
 * recorded progress before a build and before a use.
 */
#include "fenk/core/diag/diagTwinPlant.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "fenk/core/diag/DiagCondition.h"
#include "fenk/core/diag/DiagObservable.h"
#include "fenk/core/diag/diag.h"
#include "fenk/core/diag/diagUtils.h"
#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/compile/FlatHierarchy.h"
#include "korvu/core/compile/compileFlatten.h"
#include "korvu/core/compile/compilePkg.h"
#include "korvu/core/compile/compileUtil.h"
#include "korvu/core/compile/compile_env.h"
#include "korvu/core/compile/symb_table/SymbLayer.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/compile/symb_table/SymbType.h"
#include "korvu/core/compile/symb_table/symb_table.h"
#include "korvu/core/compile/type_checking/TypeChecker.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/node_kinds.h"
#include "korvu/core/node/printers/MasterPrinter.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/parser/parser.h"
#include "korvu/core/set/Set.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/NodeList.h"
#include "korvu/core/utils/StreamMgr.h"
#include "korvu/core/utils/UStringMgr.h"
#include "korvu/core/utils/util.h"
#include "korvu/core/utils/utils.h"
#include "korvu/core/wff/ExprMgr.h"
#include "korvu/core/wff/wff_env.h"

// The instance names have to agree with DIAG_TWIN_L and DIAG_TWIN_R, against which tags are
// compared, and the module name with the one Diag_build_twin_plant gives the old main.
static const char kMainModuleLine[] = "MODULE main VAR twin_L : twin; twin_R : twin;";
static const char kTempPattern[] = "XXXXXXXXXXXX";

// Compares by text, so an atom the parser made afresh matches as well as an interned one. Null and
// nodes of other kinds simply do not match.
static bool atom_is(node_ptr atom, const char* text) {
  return atom != nullptr && node_get_type(atom) == ATOM &&
         strcmp(UStringMgr_get_string_text(reinterpret_cast<string_ptr>(car(atom))), text) == 0;
}

bool Diag_twin_plant_is_usable(KorvuEnv_ptr env) {
  DiagProgress* progress = Diag_get_progress(env);
  StreamMgr_ptr streams = node_env_streams(env);
  // Failure is tested first, so a failed build gets its own message whatever the other flag says.
  if (progress->twin_plant_failed) {
    StreamMgr_print_error(streams,
                          "Error: Building the twin plant failed; the partly built model cannot "
                          "be analysed or written.\n");
    return false;
  }
  if (!progress->twin_plant_built) {
    StreamMgr_print_error(streams, "Error: Twin plant must be built first.\n");
    return false;
  }
  return true;
}

// The first condition that fails is reported and ends the check. The build rewrites the module
// tree and flattens it itself, so a hierarchy that is already flattened, or variables already
// encoded, come too late for it.
bool preconditions_for_BTP_are_met(KorvuEnv_ptr env) {
  DiagProgress* progress = Diag_get_progress(env);
  StreamMgr_ptr streams = node_env_streams(env);
  cmp_struct_ptr state = Compile_get_state(env);
  if (progress->twin_plant_failed) {
    StreamMgr_print_error(streams,
                          "Error: An unrecoverable error has been encountered previously while "
                          "building the twin plant. Please start a new Korvu session to build a "
                          "new twin plant.\n");
    return false;
  }
  if (progress->twin_plant_built) {
    StreamMgr_print_error(streams,
                          "Error: A twin plant has already been built. Please start a new Korvu "
                          "session to build a new twin plant.\n");
    return false;
  }
  if (cmp_struct_get_encode_variables(state)) {
    StreamMgr_print_error(streams, "Error: The variables of the model are already encoded.\n");
    return false;
  }
  if (cmp_struct_get_flatten_hrc(state)) {
    StreamMgr_print_error(streams, "Error: The hierarchy has already been flattened.\n");
    return false;
  }
  // The file is created and opened in one step, so no one can take its
  // name between naming and creating it.
  char* path = nullptr;
  // This tries out what parse_new_model will need, with the same helper and pattern, so an
  // unwritable temporary directory shows up before the parse tree is touched.
  FILE* file = Utils_open_temp_file_in_dir(nullptr, kTempPattern, &path);
  if (file == nullptr) {
    StreamMgr_print_error(streams, "Error: Temporary files are not writeable.\n");
    return false;
  }
  // Both results are taken before either is tested: the file is removed and the path freed even
  // when closing failed.
  const bool closed = fclose(file) == 0;
  const bool removed = unlink(path) == 0;
  FREE(path);
  if (!closed) {
    StreamMgr_print_error(streams, "Error: Temporary files cannot be closed.\n");
    return false;
  }
  if (!removed) {
    StreamMgr_print_error(streams, "Error: Temporary files cannot be deleted.\n");
    return false;
  }
  return true;
}

// Returns the name atom, not the module. Diag_build_twin_plant uses the identity of that atom to
// find the module again and rename it. Null if no module has the name; list elements of other
// kinds are passed over.
node_ptr find_module_node(const char* name, node_ptr module_list) {
  for (node_ptr l = module_list; l != nullptr; l = cdr(l)) {
    node_ptr module = car(l);
    if (module == nullptr || node_get_type(module) != MODULE) continue;
    node_ptr atom = car(car(module));
    if (atom_is(atom, name)) return atom;
  }
  return nullptr;
}

// Returns 0 on success and 1 otherwise. The parsed tree is replaced by that of the new main, so
// the caller has to keep the old tree beforehand and put it back on failure.
int parse_new_model(KorvuEnv_ptr env) {
  StreamMgr_ptr streams = node_env_streams(env);
  char* path = nullptr;
  FILE* file = Utils_open_temp_file_in_dir(nullptr, kTempPattern, &path);
  if (file == nullptr) {
    StreamMgr_print_error(streams, "Error: standard temporary directory is not writeable.\n");
    return 1;
  }
  const bool written = fprintf(file, "%s\n", kMainModuleLine) > 0;
  const bool closed = fclose(file) == 0;
  int status = 1;
  if (!written || !closed) {
    StreamMgr_print_error(streams, "Error: filesystem error during twin plant creation.\n");
  } else {
    Parser_reset_parsed_tree(env);
    // An error raised by the parser is caught here, so that the temporary file is still removed
    // and its path freed below.
    const bool read = ErrorMgr_protect(node_env_error_mgr(env),
                                       [&] { status = Parser_ReadSMVFromFile(env, path); });
    // The syntax error list is checked too, and any of the three signs of failure makes the status
    // 1, even if the reader returned 0.
    if (!read || status != 0 || Parser_get_syntax_errors_list(env) != nullptr) {
      StreamMgr_print_error(streams, "Error: read_smv_from_file failed.\n");
      status = 1;
    }
  }
  // A file that cannot be removed does not fail the build: the status stays as it is, and the
  // notice appears only at a high verbosity.
  if (unlink(path) != 0 && opt_verbose_level_gt(node_env_options(env), 3)) {
    StreamMgr_print_error(streams,
                          "Notice: Temporary file of twin plant creation could not be removed.\n");
  }
  FREE(path);
  return status;
}

node_ptr get_twin_mockup(KorvuEnv_ptr env) {
  NodeMgr_ptr nodes = node_env_node_mgr(env);
  node_ptr twin = NodeMgr_find_node(nodes, MODTYPE, sym_intern(env, "twin"), nullptr);
  // The declarations stand in the reverse of their order in the source text, twin_R before twin_L.
  // A comparison with have_identical_structure depends on this order.
  node_ptr decls = NodeMgr_cons(
      nodes, NodeMgr_find_node(nodes, COLON, sym_intern(env, DIAG_TWIN_R), twin),
      NodeMgr_cons(nodes, NodeMgr_find_node(nodes, COLON, sym_intern(env, DIAG_TWIN_L), twin),
                   nullptr));
  node_ptr body = NodeMgr_cons(nodes, NodeMgr_find_node(nodes, VAR, decls, nullptr), nullptr);
  node_ptr module = NodeMgr_find_node(
      nodes, MODULE, NodeMgr_find_node(nodes, MODTYPE, sym_intern(env, "main"), nullptr), body);
  return NodeMgr_cons(nodes, module, nullptr);
}

// Two trees match if their kinds agree at every node visited, atoms by text and numbers by value.
// Those two kinds are settled before the recursion because their car holds a string or a number,
// not a child node. Null matches null alone.
bool have_identical_structure(node_ptr a, node_ptr b) {
  if (a == nullptr || b == nullptr) return a == b;
  if (node_get_type(a) != node_get_type(b)) return false;
  if (node_get_type(a) == ATOM) {
    return strcmp(UStringMgr_get_string_text(reinterpret_cast<string_ptr>(car(a))),
                  UStringMgr_get_string_text(reinterpret_cast<string_ptr>(car(b)))) == 0;
  }
  if (node_get_type(a) == NUMBER) return node_get_int(a) == node_get_int(b);
  return have_identical_structure(car(a), car(b)) && have_identical_structure(cdr(a), cdr(b));
}

// ---------------------------------------------------------------------------
// The flat model

node_ptr remove_assignment(KorvuEnv_ptr env, node_ptr tree, node_ptr target) {
  // Returns the tree without the assignments to the target, or null if nothing is left. A node
  // that loses one side is replaced by the other side: removing b from (a & b) & c gives a & c.
  // The input tree is not changed; nodes on the way are looked up or made anew.
  if (tree == nullptr) return nullptr;
  if (node_get_type(tree) == EQDEF) {
    return assign_ids_are_equal(env, car(tree), target) ? nullptr : tree;
  }
  if (node_get_type(tree) != AND && node_get_type(tree) != CONS) return tree;
  node_ptr left = remove_assignment(env, car(tree), target);
  node_ptr right = remove_assignment(env, cdr(tree), target);
  if (right == nullptr) return left;
  if (left == nullptr) return right;
  return NodeMgr_find_node(node_env_node_mgr(env), node_get_type(tree), left, right);
}

// Drops an earlier assignment to the target and adds the new one at the end: x := 1 & y := 2 with
// x set to 3 becomes y := 2 & x := 3. The list installed has a single process entry, taken from
// the first, so this suits hierarchies with one process. With no assignments yet, the process is
// null and the tree is just the new assignment.
node_ptr update_fh_assign(KorvuEnv_ptr env, FlatHierarchy_ptr fh, node_ptr target, node_ptr value) {
  NodeMgr_ptr nodes = node_env_node_mgr(env);
  node_ptr procs = FlatHierarchy_get_assign(fh);
  node_ptr process = procs != nullptr ? caar(procs) : nullptr;
  node_ptr tree = procs != nullptr ? remove_assignment(env, cdar(procs), target) : nullptr;
  node_ptr assign = NodeMgr_find_node(nodes, EQDEF, target, value);
  tree = tree == nullptr ? assign : NodeMgr_find_node(nodes, AND, tree, assign);
  node_ptr list = NodeMgr_cons(nodes, NodeMgr_cons(nodes, process, tree), nullptr);
  FlatHierarchy_set_assign(fh, list);
  return list;
}

// Needed after the assignment tree was changed: the table from variables to expressions still
// holds the old right-hand sides until it is cleared and filled again.
void refresh_global_flat_hierarchy(KorvuEnv_ptr env, SymbTable_ptr st) {
  FlatHierarchy_ptr fh = compile_env_flat_hierarchy(env);
  // The assignments are processed afresh into the emptied table.
  FlatHierarchy_clear_var_expr_associations(fh);
  Compile_ProcessHierarchy(env, st, SymbTable_get_layer(st, MODEL_LAYER_NAME), fh, nullptr, false,
                           true);
  if (opt_verbose_level_gt(node_env_options(env), 2)) {
    StreamMgr_print_output(node_env_streams(env),
                           "MainFlatHierarchy hashes and lists have been refreshed\n");
  }
}

static void collect_tags(node_ptr e, std::vector<node_ptr>* tags) {
  if (e == nullptr) return;
  switch (node_get_type(e)) {
    case DOT:
    case ARRAY:
    case BIT: {
      // A name counts as a whole, with one tag, so its parts are not searched. An array index is
      // the exception, since it may name a variable of its own: twin_L.a[twin_R.i] yields both
      // tags.
      node_ptr tag = get_twin_tag(e);
      if (tag != nullptr) tags->push_back(tag);
      if (node_get_type(e) == ARRAY) collect_tags(cdr(e), tags);
      return;
    }
    default:
      break;
  }
  // What a leaf holds is not a child node, so the descent has to stop here.
  if (node_is_leaf(e)) return;
  collect_tags(car(e), tags);
  collect_tags(cdr(e), tags);
}

// Gives the tag shared by all names in the expression. Null covers two cases, no tagged name at
// all and names from both copies: twin_L.x = twin_R.x has no single context.
node_ptr get_twinplant_context(KorvuEnv_ptr, node_ptr expression) {
  std::vector<node_ptr> tags;
  collect_tags(expression, &tags);
  node_ptr found = nullptr;
  for (node_ptr t : tags) {
    if (found == nullptr) {
      found = t;
    } else if (!atom_is(t, UStringMgr_get_string_text(reinterpret_cast<string_ptr>(car(found))))) {
      return nullptr;
    }
  }
  return found;
}

// Guards each conjunct on its own, keeping the shape of the tree: with t over the left copy and u
// over the right, t & u becomes (!stutter_L -> t) & (!stutter_R -> u). A copy that stutters is
// thus freed from its own constraints while the other still obeys its own.
node_ptr add_stutter_constraints(KorvuEnv_ptr env, node_ptr constraint) {
  if (constraint == nullptr) return nullptr;
  NodeMgr_ptr nodes = node_env_node_mgr(env);
  ExprMgr_ptr exprs = wff_env_expr_mgr(env);
  if (node_get_type(constraint) == AND || node_get_type(constraint) == CONS) {
    return NodeMgr_find_node(nodes, node_get_type(constraint),
                             add_stutter_constraints(env, car(constraint)),
                             add_stutter_constraints(env, cdr(constraint)));
  }
  node_ptr tag = get_twinplant_context(env, constraint);
  // Whatever is not in the left context gets the right guard, so this expects conjuncts over one
  // copy each. It therefore has to run before constraints that join both copies are added.
  const char* stutter = atom_is(tag, DIAG_TWIN_L) ? "stutter_L" : "stutter_R";
  return ExprMgr_implies(exprs, ExprMgr_not(exprs, diag_name(env, stutter)), constraint);
}

// ---------------------------------------------------------------------------
// Building

// The stores' observable list, in list order.
static std::vector<Diag_Observable_ptr> observables_of(DiagTwinPlantParams* params) {
  std::vector<Diag_Observable_ptr> result;
  if (params->observables == nullptr) return result;
  for (Siter it = Slist_first(params->observables); !Siter_is_end(it); it = Siter_next(it)) {
    result.push_back(static_cast<Diag_Observable_ptr>(Siter_element(it)));
  }
  return result;
}

static bool check_observables(KorvuEnv_ptr env, DiagTwinPlantParams* params) {
  SymbTable_ptr st = compile_env_symb_table(env);
  StreamMgr_ptr streams = node_env_streams(env);
  MasterPrinter_ptr printer = node_env_wff_printer(env);
  TypeChecker_ptr tc = SymbTable_get_type_checker(st);
  for (Diag_Observable_ptr o : observables_of(params)) {
    // Checking the left name is enough, as both copies are instances of the same module. Messages
    // show the plain name, the one without the tag.
    node_ptr tagged = Diag_Observable_get_twinL_name(o);
    node_ptr plain = Diag_Observable_get_name(o);
    if (opt_verbose_level_gt(node_env_options(env), 3)) {
      StreamMgr_nprint_error(streams, printer, "checking type of symbol '%N'\n", tagged);
    }
    if (!SymbTable_is_symbol_declared(st, tagged)) {
      StreamMgr_nprint_error(streams, printer, "Symbol '%N' not found in model.\n", plain);
      return false;
    }
    SymbType_ptr type = nullptr;
    // A variable carries a declared type, while the type of a define has to be worked out from its
    // expression.
    if (SymbTable_is_symbol_var(st, tagged)) {
      type = SymbTable_get_var_type(st, tagged);
    } else if (SymbTable_is_symbol_define(st, tagged)) {
      type = TypeChecker_get_expression_type(tc, tagged, nullptr);
    } else {
      StreamMgr_nprint_error(streams, printer, "Symbol '%N' is not a variable nor a define.\n",
                             plain);
      return false;
    }
    // Enumerations, integers, booleans and words pass; a real, for example, is refused.
    if (type == nullptr || !(SymbType_is_enum(type) || SymbType_is_integer(type) ||
                             SymbType_is_boolean(type) || SymbType_is_word(type))) {
      StreamMgr_nprint_error(streams, printer,
                             "Error: Observable '%N' is of an unsupported type.\n", plain);
      return false;
    }
  }
  return true;
}

// The left tagged delta_t name after its checks; *ok false after a message.
static node_ptr check_delta_t(KorvuEnv_ptr env, bool* ok) {
  *ok = true;
  const char* delta_t = Diag_get_delta_t(env);
  // No delta_t is a valid setting: the result is null and *ok stays true. Null alone therefore
  // does not mean failure, and the caller has to test *ok.
  if (*delta_t == '\0') return nullptr;
  StreamMgr_ptr streams = node_env_streams(env);
  const bool verbose = opt_verbose_level_gt(node_env_options(env), 3);
  if (verbose) StreamMgr_print_output(streams, "parsing delta_t string '%s'\n", delta_t);
  node_ptr tagged = Diag_get_delta_t_left_name(env);
  if (verbose && tagged != nullptr) {
    StreamMgr_nprint_error(streams, node_env_wff_printer(env), "validating delta_t variable '%N'\n",
                           tagged);
  }
  SymbTable_ptr st = compile_env_symb_table(env);
  if (tagged == nullptr || !SymbTable_is_symbol_declared(st, tagged) ||
      !SymbTable_is_symbol_var(st, tagged)) {
    StreamMgr_print_error(streams,
                          "Error: The selected delta_t name cannot be found in the model.\n");
    *ok = false;
    return nullptr;
  }
  SymbType_ptr type = SymbTable_get_var_type(st, tagged);
  if (!SymbType_is_integer(type) && !SymbType_is_real(type) && !SymbType_is_pure_int_enum(type)) {
    StreamMgr_print_error(streams, "Error: Delta-t variable has an unsupported type.\n");
    *ok = false;
    return nullptr;
  }
  // The variable has to be an input: its equality between the copies then goes into the transition
  // relation, as a rule about each step.
  if (!SymbTable_is_symbol_input_var(st, tagged)) {
    StreamMgr_print_error(streams, "Error: Delta-t variable is not an input variable.\n");
    *ok = false;
    return nullptr;
  }
  return tagged;
}

static void declare_var(KorvuEnv_ptr env, SymbLayer_ptr layer, node_ptr name, int kind) {
  SymbType_ptr boolean = SymbTablePkg_boolean_type(env);
  switch (kind) {
    case STT_INPUT_VAR:
      SymbLayer_declare_input_var(layer, name, boolean);
      break;
    case STT_FROZEN_VAR:
      SymbLayer_declare_frozen_var(layer, name, boolean);
      break;
    default:
      SymbLayer_declare_state_var(layer, name, boolean);
  }
  // A new variable has to be entered twice, in the symbol layer and in the flat hierarchy; the
  // hierarchy keeps a variable set of its own.
  FlatHierarchy_add_var(compile_env_flat_hierarchy(env), name);
}

// The assignment tree with next(v) := values[v] for the variables of the
// table: one pass, where one update_fh_assign per variable would take time
// quadratic in the model.
static node_ptr replace_next_assignments(NodeMgr_ptr nodes, node_ptr tree,
                                         const std::unordered_map<node_ptr, node_ptr>& values) {
  if (tree == nullptr) return nullptr;
  const int kind = node_get_type(tree);
  if (kind == EQDEF) {
    node_ptr target = car(tree);
    // Only assignments to next(v) are candidates. Those to init(v) or to v itself pass through
    // unchanged, as do next assignments of variables that are not in the table.
    if (node_get_type(target) != NEXT) return tree;
    auto it = values.find(car(target));
    return it == values.end() ? tree : NodeMgr_find_node(nodes, EQDEF, target, it->second);
  }
  if (kind != AND && kind != CONS) return tree;
  return NodeMgr_find_node(nodes, kind, replace_next_assignments(nodes, car(tree), values),
                           replace_next_assignments(nodes, cdr(tree), values));
}

static void add_stuttering(KorvuEnv_ptr env, const DiagTwinPlantParams* params) {
  FlatHierarchy_ptr fh = compile_env_flat_hierarchy(env);
  SymbTable_ptr st = compile_env_symb_table(env);
  ExprMgr_ptr exprs = wff_env_expr_mgr(env);
  NodeMgr_ptr nodes = node_env_node_mgr(env);
  SymbLayer_ptr model = SymbTable_get_layer(st, MODEL_LAYER_NAME);
  node_ptr sl = diag_name(env, "stutter_L");
  node_ptr sr = diag_name(env, "stutter_R");
  declare_var(env, model, sl, STT_INPUT_VAR);
  declare_var(env, model, sr, STT_INPUT_VAR);
  // Guarding comes first, while these constraints still come from the copies alone. The
  // constraints over both copies that follow would otherwise get a guard too.
  FlatHierarchy_set_input(fh, add_stutter_constraints(env, FlatHierarchy_get_input(fh)));
  FlatHierarchy_set_trans(fh, add_stutter_constraints(env, FlatHierarchy_get_trans(fh)));

  std::vector<node_ptr> vars;
  Set_t all = FlatHierarchy_get_vars(fh);
  for (Set_Iterator_t it = Set_GetFirstIter(all); !Set_IsEndIter(it); it = Set_GetNextIter(it)) {
    vars.push_back(static_cast<node_ptr>(Set_GetMember(all, it)));
  }
  std::unordered_map<node_ptr, node_ptr> guarded;
  for (node_ptr v : vars) {
    node_ptr tag = get_twin_tag(v);
    // Only state variables of a copy have to be held still. The stutter variables are in the set
    // as well, but they are inputs and so drop out here.
    if (tag == nullptr || !SymbTable_is_symbol_state_var(st, v)) continue;
    node_ptr s = atom_is(tag, DIAG_TWIN_L) ? sl : sr;
    node_ptr next_v = NodeMgr_find_node(nodes, NEXT, v, nullptr);
    node_ptr e = FlatHierarchy_lookup_assign(fh, next_v);
    // A stuttering copy has to keep its state, since its guarded constraints no longer say
    // anything about the next one. With next(x) := x + 1 in the left copy, the assignment becomes
    // next(x) := stutter_L ? x : x + 1. A variable without a next assignment gets the constraint
    // stutter -> x = next(x) instead.
    if (e != nullptr) {
      guarded[v] = ExprMgr_ite(exprs, s, v, e, st);
    } else {
      FlatHierarchy_add_trans(
          fh, ExprMgr_implies(exprs, s, ExprMgr_equal(exprs, v, ExprMgr_next(exprs, v, st), st)));
    }
  }
  node_ptr procs = FlatHierarchy_get_assign(fh);
  // The new right-hand sides are put in with one pass, and the process of the single entry is
  // kept.
  if (!guarded.empty() && procs != nullptr) {
    node_ptr tree = replace_next_assignments(nodes, cdar(procs), guarded);
    FlatHierarchy_set_assign(fh,
                             NodeMgr_cons(nodes, NodeMgr_cons(nodes, caar(procs), tree), nullptr));
  }
  node_ptr both_move = ExprMgr_and(exprs, ExprMgr_not(exprs, sl), ExprMgr_not(exprs, sr));
  node_ptr one_moves = ExprMgr_or(exprs, ExprMgr_not(exprs, sl), ExprMgr_not(exprs, sr));
  node_ptr h = diag_name(env, DIAG_OBS_HISTORY_NAME);
  // With a history but no asynchrony, both copies move as long as the history holds. Without a
  // history, at least one moves in every step. With both, at least one moves as long as the
  // history holds. The premise h is needed because add_history makes both copies stop once it is
  // false; without it no step would be possible then.
  if (params->obs_history && !params->asynchronous) {
    FlatHierarchy_add_trans(fh, ExprMgr_implies(exprs, h, both_move));
  } else if (!params->obs_history) {
    FlatHierarchy_add_trans(fh, one_moves);
  } else {
    FlatHierarchy_add_trans(fh, ExprMgr_implies(exprs, h, one_moves));
  }
}

// The observation constraints of one layer; the history conjunctions
// collect them when the twin plant keeps an observation history.
static void add_layer_observations(KorvuEnv_ptr env, const DiagTwinPlantParams* params,
                                   SymbLayer_ptr layer, node_ptr delta_t, node_ptr* state_conj,
                                   node_ptr* input_conj) {
  FlatHierarchy_ptr fh = compile_env_flat_hierarchy(env);
  SymbTable_ptr st = compile_env_symb_table(env);
  ExprMgr_ptr exprs = wff_env_expr_mgr(env);
  const bool synthesis = params->c1c2_synthesis || params->asl_synthesis;
  // The stutter variables exist in just these two modes, the same test under which
  // complete_twin_plant calls add_stuttering.
  const bool stuttering = params->obs_history || params->asynchronous;
  if (opt_verbose_level_gt(node_env_options(env), 2)) {
    StreamMgr_print_output(node_env_streams(env), "Processing observables in layer %s.\n",
                           SymbLayer_get_name(layer));
  }
  // The symbols are copied first, because activation variables are declared in this same layer
  // during the loop below and must not turn up among them.
  std::vector<node_ptr> symbols;
  SymbLayerIter iter;
  for (SymbLayer_gen_iter(layer, &iter, STT_STATE_VAR | STT_INPUT_VAR | STT_DEFINE);
       !SymbLayer_iter_is_end(layer, &iter); SymbLayer_iter_next(layer, &iter)) {
    symbols.push_back(SymbLayer_iter_get_symbol(layer, &iter));
  }
  // Each symbol of the model comes once per copy, and stutter_L and stutter_R add two, so the
  // count is even.
  if (symbols.size() % 2 != 0) {
    // Reached by a model whose copies do not pair up: fail the command.
    ErrorMgr_internal_error(node_env_error_mgr(env), "Bug: uneven number of twin variables.");
  }
  while (!symbols.empty()) {
    node_ptr x = symbols.front();
    symbols.erase(symbols.begin());
    const bool is_delta = delta_t != nullptr && names_are_twins(env, x, delta_t, true);
    const bool observable = symb_is_observable(env, params->observables, x);
    // The twin of a skipped symbol stays in the list and is looked at in its own turn.
    if (!is_delta && !observable) continue;
    node_ptr y = nullptr;
    for (size_t i = 0; i < symbols.size(); ++i) {
      if (names_are_twins(env, x, symbols[i], false)) {
        y = symbols[i];
        // Taking the twin out as well means that a pair is constrained once, not a second time
        // from the other side.
        symbols.erase(symbols.begin() + static_cast<long>(i));
        break;
      }
    }
    if (y == nullptr) continue;
    const bool input = SymbTable_is_symbol_input_var(st, x);
    node_ptr eq = ExprMgr_equal(exprs, x, y, st);
    // While either copy stutters, both delta_t variables are 0, so no time passes in a step that
    // one copy sits out.
    if (is_delta && stuttering) {
      node_ptr any = ExprMgr_or(exprs, diag_name(env, "stutter_L"), diag_name(env, "stutter_R"));
      node_ptr zero = ExprMgr_number(exprs, 0);
      FlatHierarchy_add_trans(fh, ExprMgr_implies(exprs, any, ExprMgr_equal(exprs, x, zero, st)));
      FlatHierarchy_add_trans(fh, ExprMgr_implies(exprs, any, ExprMgr_equal(exprs, y, zero, st)));
    }
    // The equality of delta_t holds without condition, even under synthesis or with a history.
    // Other observables are tied directly only if neither is in use. Input values belong to a
    // step, so their equality goes into the transition relation; the rest becomes an invariant.
    if (is_delta || (!synthesis && !params->obs_history)) {
      if (input) {
        FlatHierarchy_add_trans(fh, eq);
      } else {
        FlatHierarchy_add_invar(fh, eq);
      }
      continue;
    }
    node_ptr constraint = eq;
    if (synthesis) {
      Diag_Observable_ptr o = get_observable_by_name(env, params->observables, x);
      node_ptr a = Diag_Observable_get_activation_name(o);
      // A configuration must not change along a run. For ASL synthesis a frozen variable ensures
      // this; for c1/c2 synthesis a state variable is held constant by next(a) = a.
      declare_var(env, layer, a, params->asl_synthesis ? STT_FROZEN_VAR : STT_STATE_VAR);
      if (params->c1c2_synthesis) {
        FlatHierarchy_add_trans(fh, ExprMgr_equal(exprs, ExprMgr_next(exprs, a, st), a, st));
      }
      // With the activation false the copies may differ on this observable, as if it had no
      // sensor.
      constraint = ExprMgr_implies(exprs, a, eq);
    }
    // With a history nothing is imposed on the machine here. The constraints are collected over
    // all layers, state and input apart, and add_history makes the value of h depend on them.
    if (params->obs_history) {
      node_ptr* conj = input ? input_conj : state_conj;
      *conj = *conj == nullptr ? constraint : ExprMgr_and(exprs, *conj, constraint);
    } else if (input) {
      FlatHierarchy_add_trans(fh, constraint);
    } else {
      FlatHierarchy_add_invar(fh, constraint);
    }
  }
}

static void add_history(KorvuEnv_ptr env, node_ptr state_conj, node_ptr input_conj) {
  FlatHierarchy_ptr fh = compile_env_flat_hierarchy(env);
  SymbTable_ptr st = compile_env_symb_table(env);
  ExprMgr_ptr exprs = wff_env_expr_mgr(env);
  node_ptr h = diag_name(env, DIAG_OBS_HISTORY_NAME);
  declare_var(env, SymbTable_get_layer(st, MODEL_LAYER_NAME), h, STT_STATE_VAR);
  node_ptr next_h = ExprMgr_next(exprs, h, st);
  if (state_conj != nullptr) {
    // The history is true as long as the observations of the copies have agreed so far, and once
    // false it stays false, since next(h) requires h. If they agree in states 0 and 1 and differ
    // in state 2, h runs true, true, false, false. Inputs belong to the step, so those of step 1
    // show in the history of state 2.
    FlatHierarchy_add_init(fh, ExprMgr_iff(exprs, h, state_conj));
    node_ptr step = ExprMgr_and(exprs, h, ExprMgr_next(exprs, state_conj, st));
    if (input_conj != nullptr) step = ExprMgr_and(exprs, step, input_conj);
    FlatHierarchy_add_trans(fh, ExprMgr_iff(exprs, next_h, step));
  } else if (input_conj != nullptr) {
    // Only input observations: they are compared step by step as well
    // (history always true would let the copies' inputs differ unseen).
    FlatHierarchy_add_init(fh, h);
    FlatHierarchy_add_trans(fh, ExprMgr_iff(exprs, next_h, ExprMgr_and(exprs, h, input_conj)));
  } else {
    // Without any observation nothing can tell the copies apart, so the history is always true.
    FlatHierarchy_add_invar(fh, h);
  }
  node_ptr both_stop = ExprMgr_and(exprs, diag_name(env, "stutter_L"), diag_name(env, "stutter_R"));
  // Once the observations differ, both copies stop for good. This fits the movement rules of
  // add_stuttering, which hold only while h is true.
  FlatHierarchy_add_trans(fh, ExprMgr_implies(exprs, ExprMgr_not(exprs, h), both_stop));
}

// Steps 6 on: the flattened twin plant gets its constraints.
static int complete_twin_plant(KorvuEnv_ptr env, DiagTwinPlantParams* params) {
  // Both checks come before the first change to the hierarchy, so a wrong name or type is reported
  // before any constraint is added.
  if (!check_observables(env, params)) return 1;
  bool ok = true;
  node_ptr delta_t = check_delta_t(env, &ok);
  if (!ok) return 1;
  FlatHierarchy_ptr fh = compile_env_flat_hierarchy(env);
  // The later steps read and rewrite just the first process entry, so exactly one is required
  // here.
  if (llength(FlatHierarchy_get_assign(fh)) != 1) {
    StreamMgr_print_error(node_env_streams(env),
                          "Error: Models with process definitions are not supported by "
                          "diagnosability analysis.\n");
    return 1;
  }
  // Stuttering has to come before the observation constraints: it guards the whole transition
  // relation, and the layer step names the stutter variables it declares.
  if (params->asynchronous || params->obs_history) add_stuttering(env, params);
  node_ptr state_conj = nullptr;
  node_ptr input_conj = nullptr;
  SymbTable_ptr st = compile_env_symb_table(env);
  NodeList_ptr layers = SymbTable_get_layers(st);
  std::vector<SymbLayer_ptr> ordered;
  for (ListIter_ptr it = NodeList_get_first_iter(layers); !ListIter_is_end(it);
       it = ListIter_get_next(it)) {
    ordered.push_back(reinterpret_cast<SymbLayer_ptr>(NodeList_get_elem_at(layers, it)));
  }
  for (SymbLayer_ptr layer : ordered) {
    add_layer_observations(env, params, layer, delta_t, &state_conj, &input_conj);
  }
  // The history comes after all layers, when both conjunctions are complete. Declared earlier, h
  // would be a single variable without a twin and make the symbol count of its layer odd.
  if (params->obs_history) add_history(env, state_conj, input_conj);
  // Last of all, since the hierarchy's tables have to reflect the rewritten assignments.
  refresh_global_flat_hierarchy(env, st);
  return 0;
}

// Returns 0 when the twin plant is complete and 1 on any error. It sets no progress flag itself.
int Diag_build_twin_plant(KorvuEnv_ptr env) {
  DiagTwinPlantParams* params = Diag_get_twin_plant_params(env);
  StreamMgr_ptr streams = node_env_streams(env);
  ErrorMgr_ptr errors = node_env_error_mgr(env);
  if (params->c1c2_synthesis) {
    StreamMgr_print_error(streams, "Building twin-plant for c1/c2 synthesis.\n");
  } else if (params->asl_synthesis) {
    StreamMgr_print_error(streams, "Building twin-plant for ASL synthesis.\n");
  }
  if (!cmp_struct_get_read_model(Compile_get_state(env))) {
    // The status starts at 1, so an error raised before the reader returns counts as a failure.
    int status = 1;
    if (!ErrorMgr_protect(errors, [&] { status = Parser_read_model(env, nullptr); }) ||
        status != 0) {
      return 1;
    }
  }
  node_ptr modules = Parser_get_parsed_tree(env);
  // Both names are needed for the instances in the new main, so a module of the model may not use
  // them.
  if (find_module_node(DIAG_TWIN_L, modules) != nullptr) {
    StreamMgr_print_error(streams,
                          "Error: A module named 'twin_L' is already present in the original "
                          "model.\n");
    return 1;
  }
  if (find_module_node(DIAG_TWIN_R, modules) != nullptr) {
    StreamMgr_print_error(streams,
                          "Error: A module named 'twin_R' is already present in the original "
                          "model.\n");
    return 1;
  }
  node_ptr main_atom = find_module_node("main", modules);
  if (main_atom == nullptr) {
    StreamMgr_print_error(streams, "Error: No 'main' module found.\n");
    return 1;
  }
  if (parse_new_model(env) != 0) {
    // The old main still has its name at this point, so putting the tree back restores the model
    // as it was read.
    Parser_set_parsed_tree(env, modules);
    return 1;
  }
  node_ptr twin_main = Parser_get_parsed_tree(env);
  // The main module as read becomes "twin": its name node is the module's
  // own (the parser makes it afresh), so it is renamed in place.
  for (node_ptr l = modules; l != nullptr; l = cdr(l)) {
    node_ptr module = car(l);
    // The module is recognised by the identity of its name atom, the one found above. Renaming
    // waits until the new main has been parsed; before that, a failure would leave the model
    // without a main module.
    if (module != nullptr && node_get_type(module) == MODULE && car(car(module)) == main_atom) {
      setcar(car(module), sym_intern(env, "twin"));
      break;
    }
  }
  Parser_set_parsed_tree(env, append_ns(node_env_node_mgr(env), twin_main, modules));
  // From here on a failure is not undone: the joined tree is in place, and flattening and the
  // steps after it change the symbol table and the hierarchy.
  if (CompileFlatten_flatten_smv(env, true) != 0) return 1;
  int status = 1;
  // An internal error raised while constraints are added, such as an odd number of symbols in a
  // layer, ends here as status 1.
  if (!ErrorMgr_protect(errors, [&] { status = complete_twin_plant(env, params); })) return 1;
  return status;
}
