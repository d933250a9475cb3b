/*
 * Builds, cleans up and checks flat models, driving the simplification steps and the model
 * simplifier over the environment's machine. Simp_check_ltlspec sends that machine through
 * Simp_apply_steps, encodes the result as BDDs, checks LTL properties on it and ends in
 * Simp_release_model. A step yields a new machine, sometimes over a new symbol table; the new
 * tables gather in one list and are destroyed only after the last machine. The cleanup step works
 * on a copied hierarchy, from which it drops variables that no assignment, constraint or property
 * needs. The last two functions use a ModelSimplifierExpr directly, where assumptions have to be
 * added before the model is simplified.
 */
#include "tabri/core/simp/simp.h"

#include <initializer_list>

#include "korvu/core/compile/FlatHierarchy.h"
#include "korvu/core/compile/compileWrite.h"
#include "korvu/core/compile/pne/PredicateNormaliser.h"
#include "korvu/core/compile/symb_table/SymbType.h"
#include "korvu/core/compile/dependency/FormulaDependency.h"
#include "korvu/core/compile/symb_table/SymbLayer.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/dd/VarsHandler.h"
#include "korvu/core/dd/dd_env.h"
#include "korvu/core/enc/base/BaseEnc.h"
#include "korvu/core/enc/bdd/BddEnc.h"
#include "korvu/core/enc/bool/BoolEnc.h"
#include "korvu/core/enc/utils/OrdGroups.h"
#include "korvu/core/fsm/FsmBuilder.h"
#include "korvu/core/fsm/fsm_env.h"
#include "korvu/core/fsm/sexp/SexpFsm.h"
#include "korvu/core/ltl/ltl.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/printers/MasterPrinter.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/prob/prob_env.h"
#include "korvu/core/utils/Logger.h"
#include "korvu/core/utils/NodeList.h"
#include "korvu/core/utils/StreamMgr.h"
#include "korvu/core/prob/prop/Prop.h"
#include "korvu/core/prob/prop/PropDbAccessor.h"
#include "korvu/core/utils/utils_env.h"
#include "korvu/core/wff/ExprMgr.h"
#include "korvu/core/wff/wff_env.h"
#include "tabri/core/compile/TabriSymbTable.h"
#include "tabri/core/simp/ModelSimplifierExpr.h"
#include "tabri/core/simp/range_red/RangeRed.h"
#include "tabri/core/simp/range_red/range.h"
#include "korvu/core/prob/ProblemDb.h"
#include "korvu/core/prob/ProblemDbAccessor.h"
#include "korvu/core/utils/UStringMgr.h"
#include <string>

namespace {

// Names the layer that simp_create_model_symb_table creates and that Simp_check_ltlspec commits to
// both encodings and later removes. The two sides have to agree on it, because the encodings find
// the layer by this name.
constexpr const char* kModelLayer = "model";

// Takes over the candidate set and returns the reduced one, so a caller has to assign the result
// back and not go on with the set it passed in. A null expression depends on nothing and leaves
// the candidates as they were. The dependency set is a temporary that is released here.
Set_t remove_deps(SymbTable_ptr st, Set_t candidates, node_ptr e) {
  if (e == nullptr) return candidates;
  Set_t deps = Formula_GetDependencies(st, e, nullptr);
  candidates = Set_Difference(candidates, deps);
  Set_ReleaseSet(deps);
  return candidates;
}

// Searches the layers in the table's order and gives the first that holds the symbol, or null if
// none does; the cleanup tests for that null before removing anything.
SymbLayer_ptr layer_of(SymbTable_ptr st, node_ptr sym) {
  NodeList_ptr layers = SymbTable_get_layers(st);
  NODE_LIST_FOREACH(layers, it) {
    auto* layer = reinterpret_cast<SymbLayer_ptr>(NodeList_get_elem_at(layers, it));
    if (SymbLayer_is_symbol_in_layer(layer, sym)) return layer;
  }
  return nullptr;
}

}  // namespace

// The layer and the class must both exist before one is added to the other, and the class becomes
// the default last. The new table belongs to the caller.
SymbTable_ptr simp_create_model_symb_table(KorvuEnv_ptr env) {
  static const char* const kModelClass = "Model Class";
  SymbTable_ptr st = TabriSymbTable_create(env);
  SymbTable_create_layer(st, kModelLayer, SYMB_LAYER_POS_DEFAULT);
  SymbTable_create_layer_class(st, kModelClass);
  SymbTable_layer_add_to_class(st, kModelLayer, kModelClass);
  SymbTable_set_default_layers_class_name(st, kModelClass);
  return st;
}

// The stream is flushed, so the whole model is out on return, but it stays open for the caller to
// close.
void simp_write_model(KorvuEnv_ptr env, FILE* out, SymbTable_ptr st, FlatHierarchy_ptr fh) {
  Compile_WriteFlattenModel(env, out, st, SymbTable_get_class_layer_names(st, nullptr),
                            "MODULE main", fh, true);
  fflush(out);
}

// Replaces assignments by true, descending through conjunctions only. For (x := 1) & (y > 2) it
// conjoins true with y > 2, which leaves just the constraint. An assignment below any other
// operator stays, since such a node is returned whole, and a null expression counts as true.
node_ptr simp_remove_assignments(KorvuEnv_ptr env, node_ptr e) {
  auto* exprs = wff_env_expr_mgr(env);
  if (e == nullptr || node_get_type(e) == EQDEF) return ExprMgr_true(exprs);
  if (node_get_type(e) != AND) return e;
  return ExprMgr_and(exprs, simp_remove_assignments(env, car(e)),
                     simp_remove_assignments(env, cdr(e)));
}

// Prints the normalised predicate, either alone or, with a header, as the TRANS of a module that
// declares all variables of the machine. A null stream means the environment's output stream. The
// machine supplies the symbol table and the declarations; it is not changed.
void Simp_normalize_predicate(KorvuEnv_ptr env, SexpFsm_ptr fsm, FILE* out, bool header,
                              bool shared, node_ptr expr) {
  SymbTable_ptr st = SexpFsm_get_symb_table(fsm);
  MasterPrinter_ptr printer = node_env_wff_printer(env);
  if (out == nullptr) out = StreamMgr_get_output_stream(node_env_streams(env));
  MasterCompilePredicateNormaliser_ptr pn = MasterCompilePredicateNormaliser_create(st);
  node_ptr e = MasterCompilePredicateNormaliser_normalise_expr(pn, expr, true);
  if (header) {
    fputs("MODULE main\n\n", out);
    NodeList_ptr vars = SexpFsm_get_vars_list(fsm);
    NODE_LIST_FOREACH(vars, it) {
      node_ptr v = NodeList_get_elem_at(vars, it);
      // Frozen and state variables are tested for by name; whatever is neither is declared as an
      // input.
      fputs(SymbTable_is_symbol_frozen_var(st, v)  ? "FROZENVAR "
            : SymbTable_is_symbol_state_var(st, v) ? "VAR "
                                                   : "IVAR ",
            out);
      print_node(printer, out, v);
      fputs(" : ", out);
      SymbType_print(SymbTable_get_var_type(st, v), printer, out);
      fputs(";\n", out);
    }
    fputs("\n\nTRANS ", out);
  }
  hash_ptr dag_info = nullptr;
  hash_ptr defines = nullptr;
  // In shared form the expression is replaced by one that refers to defines for its common parts.
  // Those definitions are collected in the map during the conversion, so they can only be written
  // after it, and they follow the predicate in the output.
  if (shared) {
    dag_info = new_assoc();
    defines = new_assoc();
    Compile_make_dag_info(env, e, dag_info);
    e = Compile_convert_to_dag(env, st, e, dag_info, defines);
  }
  print_node(printer, out, e);
  fputs(";\n", out);
  if (shared) {
    fputs("\n", out);
    Compile_write_dag_defines(env, out, defines);
    // The contents of both maps are released through the maps themselves, so this has to come
    // before the two free_assoc calls.
    Compile_destroy_dag_info(env, dag_info, defines);
    free_assoc(dag_info);
    free_assoc(defines);
  }
  MasterCompilePredicateNormaliser_destroy(pn);
}

namespace {

// Each property of the list as one of the same kind over its normalised
// formula, unnamed; the result is in reverse order.
node_ptr normalise_specification_list(NodeMgr_ptr nodes, MasterCompilePredicateNormaliser_ptr pn,
                                      node_ptr list) {
  node_ptr result = nullptr;
  for (node_ptr l = list; l != nullptr; l = cdr(l)) {
    node_ptr spec = car(l);
    node_ptr f = MasterCompilePredicateNormaliser_normalise_specification(pn, car(spec));
    result = NodeMgr_cons(nodes, NodeMgr_new_node(nodes, node_get_type(spec), f, nullptr), result);
  }
  return result;
}

}  // namespace

// Builds a second hierarchy over the same symbol table, leaving the given one as it is; the caller
// owns the result. Expressions pass through one normaliser, which lives until the last list is
// done. The property lists come out reversed and without names, as normalise_specification_list
// makes them.
FlatHierarchy_ptr simp_expand_hierarcy(FlatHierarchy_ptr fh) {
  SymbTable_ptr st = FlatHierarchy_get_symb_table(fh);
  KorvuEnv_ptr env = node_env_of(st);
  NodeMgr_ptr nodes = node_env_node_mgr(env);
  MasterCompilePredicateNormaliser_ptr pn = MasterCompilePredicateNormaliser_create(st);
  // Absent sections are null and stay null, so the normaliser is never called without an
  // expression.
  auto normalise = [&](node_ptr e) {
    return e == nullptr ? nullptr : MasterCompilePredicateNormaliser_normalise_expr(pn, e, false);
  };
  FlatHierarchy_ptr copy = FlatHierarchy_create(st);
  Set_t vars = FlatHierarchy_get_vars(fh);
  for (Set_Iterator_t it = Set_GetFirstIter(vars); !Set_IsEndIter(it); it = Set_GetNextIter(it)) {
    node_ptr v = Set_GetMember(vars, it);
    FlatHierarchy_add_var(copy, v);
    // Only state variables have their assignments looked up: next(v), init(v) and v itself. Any
    // other variable is just added to the copy.
    if (!SymbTable_is_symbol_state_var(st, v)) continue;
    for (node_ptr lhs : {NodeMgr_find_node(nodes, NEXT, v, nullptr),
                         NodeMgr_find_node(nodes, SMALLINIT, v, nullptr), v}) {
      node_ptr e = FlatHierarchy_lookup_assign(fh, lhs);
      if (e != nullptr) FlatHierarchy_insert_assign(copy, lhs, normalise(e));
    }
  }
  FlatHierarchy_set_trans(copy, normalise(FlatHierarchy_get_trans(fh)));
  FlatHierarchy_set_init(copy, normalise(FlatHierarchy_get_init(fh)));
  FlatHierarchy_set_invar(copy, normalise(FlatHierarchy_get_invar(fh)));
  FlatHierarchy_set_compassion(copy, normalise(FlatHierarchy_get_compassion(fh)));
  FlatHierarchy_set_justice(copy, normalise(FlatHierarchy_get_justice(fh)));
  FlatHierarchy_set_input(copy, normalise(FlatHierarchy_get_input(fh)));
  FlatHierarchy_set_spec(copy, normalise_specification_list(nodes, pn, FlatHierarchy_get_spec(fh)));
  FlatHierarchy_set_invarspec(
      copy, normalise_specification_list(nodes, pn, FlatHierarchy_get_invarspec(fh)));
  FlatHierarchy_set_pslspec(copy,
                            normalise_specification_list(nodes, pn, FlatHierarchy_get_pslspec(fh)));
  FlatHierarchy_set_ltlspec(copy,
                            normalise_specification_list(nodes, pn, FlatHierarchy_get_ltlspec(fh)));
  FlatHierarchy_set_compute(copy,
                            normalise_specification_list(nodes, pn, FlatHierarchy_get_compute(fh)));
  MasterCompilePredicateNormaliser_destroy(pn);
  return copy;
}

// Starts with every variable as a candidate for removal and strikes out those that are still
// needed: assigned state variables, and whatever the assignments, constraints and properties
// depend on. What is left is taken out of the hierarchy in place. The symbol table changes only if
// remove_from_layers is set, so a caller whose table is shared with another machine must pass
// false.
void simp_cleanup_hierarchy(KorvuEnv_ptr env, FlatHierarchy_ptr fh, bool remove_from_layers) {
  OptsHandler_ptr opts = node_env_options(env);
  Logger_ptr logger = node_env_logger(env);
  MasterPrinter_ptr printer = node_env_wff_printer(env);
  NodeMgr_ptr nodes = node_env_node_mgr(env);
  SymbTable_ptr st = FlatHierarchy_get_symb_table(fh);
  if (opt_verbose_level_gt(opts, 1)) Logger_log(logger, "Starting hierarchy cleanup...\n");

  Set_t vars = FlatHierarchy_get_vars(fh);
  Set_t candidates = Set_Copy(vars);
  for (Set_Iterator_t it = Set_GetFirstIter(vars); !Set_IsEndIter(it); it = Set_GetNextIter(it)) {
    node_ptr v = Set_GetMember(vars, it);
    if (!SymbTable_is_symbol_state_var(st, v)) continue;
    for (node_ptr lhs : {NodeMgr_find_node(nodes, NEXT, v, nullptr),
                         NodeMgr_find_node(nodes, SMALLINIT, v, nullptr), v}) {
      node_ptr e = FlatHierarchy_lookup_assign(fh, lhs);
      if (e == nullptr) continue;
      // An assigned variable is kept even if nobody reads it, together with everything its
      // assignment reads. With next(x) := y, both x and y stay, although y may have no assignment
      // or constraint of its own.
      candidates = Set_RemoveMember(candidates, v);
      candidates = remove_deps(st, candidates, e);
    }
  }
  for (node_ptr e : {FlatHierarchy_get_trans(fh), FlatHierarchy_get_init(fh),
                     FlatHierarchy_get_invar(fh), FlatHierarchy_get_compassion(fh),
                     FlatHierarchy_get_justice(fh), FlatHierarchy_get_input(fh)}) {
    candidates = remove_deps(st, candidates, e);
  }
  for (node_ptr list :
       {FlatHierarchy_get_spec(fh), FlatHierarchy_get_invarspec(fh), FlatHierarchy_get_pslspec(fh),
        FlatHierarchy_get_ltlspec(fh), FlatHierarchy_get_compute(fh)}) {
    for (node_ptr l = list; l != nullptr; l = cdr(l)) {
      // The outer car is the property and the inner one its formula; a name in the property plays
      // no part in the dependencies.
      candidates = remove_deps(st, candidates, car(car(l)));
    }
  }
  // The DEFINEs over removed variables go with them.
  Set_t removed = Set_Copy(candidates);
  NodeList_ptr layers = SymbTable_get_layers(st);
  NODE_LIST_FOREACH(layers, lit) {
    auto* layer = reinterpret_cast<SymbLayer_ptr>(NodeList_get_elem_at(layers, lit));
    SymbLayerIter iter;
    for (SymbLayer_gen_iter(layer, &iter, STT_DEFINE); !SymbLayer_iter_is_end(layer, &iter);
         SymbLayer_iter_next(layer, &iter)) {
      node_ptr d = SymbLayer_iter_get_symbol(layer, &iter);
      Set_t deps = Formula_GetDependencies(st, SymbTable_get_define_flatten_body(st, d), nullptr);
      // Defines go into a second set, so candidates keeps holding variables only while the other
      // defines are tested against it. Collecting them first also means that no layer loses a
      // symbol while it is being iterated.
      if (Set_Intersects(deps, candidates)) removed = Set_AddMember(removed, d);
      Set_ReleaseSet(deps);
    }
  }
  StreamMgr_ptr streams = node_env_streams(env);
  for (Set_Iterator_t it = Set_GetFirstIter(removed); !Set_IsEndIter(it);
       it = Set_GetNextIter(it)) {
    node_ptr sym = Set_GetMember(removed, it);
    // The kind is read before the symbol leaves its layer, because afterwards the table may no
    // longer know it.
    const bool is_var = SymbTable_is_symbol_var(st, sym);
    // This warning goes to the error stream at any verbosity, but for state variables only; frozen
    // and input variables are removed without it.
    if (is_var && SymbTable_is_symbol_state_var(st, sym)) {
      StreamMgr_nprint_error(streams, printer,
                             "WARNING! I'm going to remove '%N' variable because it is not used "
                             "any more!\n",
                             sym);
      StreamMgr_print_error(streams, "This could be a problem for future integration ");
      StreamMgr_print_error(streams, "between old and new model!\n");
    }
    if (remove_from_layers) {
      SymbLayer_ptr layer = layer_of(st, sym);
      if (layer != nullptr) SymbLayer_remove_symbol(layer, sym);
    }
    // A define has no entry to remove from the hierarchy's variables. Without remove_from_layers
    // it therefore passes through this loop with no effect and no message.
    if (is_var) {
      FlatHierarchy_remove_var(fh, sym);
      if (opt_verbose_level_gt(opts, 1)) {
        Logger_nlog(logger, printer, "Removed '%N' variable because it is not used any more.\n",
                    sym);
      }
    } else if (remove_from_layers && opt_verbose_level_gt(opts, 1)) {
      Logger_nlog(logger, printer, "Removed '%N' define because it is not used any more.\n", sym);
    }
  }
  Set_ReleaseSet(removed);
  Set_ReleaseSet(candidates);
}

// Turns each variable's range into an invariant property, adds these to the machine's hierarchy
// and to the property database, and with verify checks them at once. Returns what the database
// reports for the fill. The ranges stay the caller's.
int simp_range_add_invariants(KorvuEnv_ptr env, SexpFsm_ptr fsm, hash_ptr ranges, bool verify) {
  auto* exprs = wff_env_expr_mgr(env);
  auto* strings = utils_env_string_mgr(env);
  NodeMgr_ptr nodes = node_env_node_mgr(env);
  SymbTable_ptr st = SexpFsm_get_symb_table(fsm);
  node_ptr invariants = nullptr;
  int counter = 0;
  NodeList_ptr vars = SexpFsm_get_vars_list(fsm);
  NODE_LIST_FOREACH(vars, it) {
    node_ptr v = NodeList_get_elem_at(vars, it);
    VarDomain_ptr d = Simp_RangeRed_get_var_range(ranges, v);
    // A variable without a usable domain gets no property and uses up no number, so the names run
    // re0, re1 and so on without gaps, starting afresh on each call.
    if (d == nullptr || VarDomain_is_undef(d)) continue;
    // False is the neutral start of the disjunction. A domain of 1..4 and 7 becomes first (v >= 1
    // & v <= 4) | false, and then v = 7 | that formula.
    node_ptr formula = ExprMgr_false(exprs);
    VDIter iter;
    VarDomain_first(d, &iter);
    for (; VDIter_is_valid_interval(&iter); VDIter_next_interval(&iter)) {
      RRInterval_ptr p;
      node_ptr value;
      VDIter_interval(&iter, &p, &value);
      node_ptr disjunct;
      // A null interval means that the entry is a single constant, handed over in value instead of
      // as bounds.
      if (p == nullptr) {
        disjunct = ExprMgr_equal(exprs, v, value, st);
      } else if (RRInterval_get_low_bound(p) == RRInterval_get_high_bound(p)) {
        disjunct = ExprMgr_equal(exprs, v, RRInterval_get_low_bound(p), st);
      } else {
        disjunct = ExprMgr_and(exprs, ExprMgr_ge(exprs, v, RRInterval_get_low_bound(p), st),
                               ExprMgr_le(exprs, v, RRInterval_get_high_bound(p), st));
      }
      formula = ExprMgr_or(exprs, disjunct, formula);
    }
    const std::string name = "re" + std::to_string(counter++);
    node_ptr atom = NodeMgr_find_node(
        nodes, ATOM, reinterpret_cast<node_ptr>(UStringMgr_find_string(strings, name.c_str())),
        nullptr);
    node_ptr spec = NodeMgr_new_node(nodes, INVARSPEC,
                                     NodeMgr_find_node(nodes, CONTEXT, nullptr, formula), atom);
    // Prepending puts the property of the last variable first, so re1 stands before re0 in the
    // list.
    invariants = NodeMgr_cons(nodes, spec, invariants);
  }
  FlatHierarchy_ptr fh = SexpFsm_get_hierarchy(fsm);
  // The hierarchy is given a copy of the list because the original is still needed for the
  // database and is freed at the end.
  FlatHierarchy_set_invarspec(
      fh, append_ns(nodes, FlatHierarchy_get_invarspec(fh), copy_list(nodes, invariants)));
  auto* dba = prob_env_prop_db(env);
  ProblemDb_ptr db = ProblemDbAccessor_get_db(reinterpret_cast<ProblemDbAccessor_ptr>(dba));
  // The size before the fill is the index of the first new property. If the database holds 3 and
  // two are added, the loop verifies 3 and 4 and leaves the older ones alone.
  const int first = ProblemDb_get_size(db);
  const int result = PropDbAccessor_fill(dba, st, nullptr, nullptr, nullptr, nullptr, invariants);
  if (verify) {
    for (int i = first; i < ProblemDb_get_size(db); ++i)
      PropDbAccessor_verify_prop_at_index(dba, i);
  }
  free_list(nodes, invariants);
  return result;
}

// Applies the steps in list order, each to the result of the one before. The given machine is
// never destroyed here, while intermediate ones are as soon as their successor exists. An empty
// list returns the given machine itself, which is why callers compare the two before destroying
// the result. Simp_release_model undoes all of this.
SexpFsm_ptr Simp_apply_steps(KorvuEnv_ptr env, SexpFsm_ptr model, node_ptr steps,
                             NodeList_ptr tables) {
  OptsHandler_ptr opts = node_env_options(env);
  Logger_ptr logger = node_env_logger(env);
  SexpFsm_ptr given = model;
  int number = 1;
  // The number counts positions in the list, skipped steps included: if the second of three is
  // unknown, the last is still logged as step 3.
  for (node_ptr l = steps; l != nullptr; l = cdr(l), ++number) {
    const int code = node_get_int(car(l));
    // Indexed directly by the step code, so the order of the names has to follow the step
    // constants, counted from zero.
    static const char* const kNames[] = {"range reduction", "model simplification",
                                         "hierarchy cleanup"};
    if (code < SIMP_STEP_RANGE_REDUCTION || code > SIMP_STEP_CLEANUP) {
      StreamMgr_print_error(node_env_streams(env), "Unknown simplification step %d: skipped\n",
                            code);
      continue;
    }
    if (opt_verbose_level_gt(opts, 0)) {
      Logger_log(logger, "Step %d: Applying %s... ", number, kNames[code]);
    }
    SexpFsm_ptr next = nullptr;
    if (code == SIMP_STEP_RANGE_REDUCTION) {
      next = Simp_RangeRed_reduce_ranges(model);
    } else if (code == SIMP_STEP_MODEL_SIMPLIFICATION) {
      next = ModelSimplifierExpr_SimplifyModel(model);
    } else {
      FlatHierarchy_ptr copy = FlatHierarchy_copy(SexpFsm_get_hierarchy(model));
      // The copy protects the model's hierarchy, and false protects its symbol table, which may
      // belong to the given machine.
      simp_cleanup_hierarchy(env, copy, false);
      auto* builder = fsm_env_builder(env);
      next = FsmBuilder_create_scalar_sexp_fsm(builder, copy, FlatHierarchy_get_vars(copy));
      FlatHierarchy_destroy(copy);
    }
    // Only a table that this step introduced is recorded. Listing one that is carried over would
    // have it destroyed twice, or would destroy the given machine's own.
    if (SexpFsm_get_symb_table(next) != SexpFsm_get_symb_table(model)) {
      NodeList_append(tables, reinterpret_cast<node_ptr>(SexpFsm_get_symb_table(next)));
    }
    if (opt_verbose_level_gt(opts, 0)) Logger_log(logger, "done.\n");
    if (model != given) SexpFsm_destroy(model);
    model = next;
  }
  return model;
}

// The machine goes first, since it refers to the last of the tables. The list itself is destroyed
// too and must not be used afterwards.
void Simp_release_model(SexpFsm_ptr given, SexpFsm_ptr model, NodeList_ptr tables) {
  if (model != given) SexpFsm_destroy(model);
  NODE_LIST_FOREACH(tables, it) {
    SymbTable_destroy(reinterpret_cast<SymbTable_ptr>(NodeList_get_elem_at(tables, it)));
  }
  NodeList_destroy(tables);
}

// Checks one property, or with a null prop all LTL properties not yet checked, on the simplified
// machine. Encodings and BDD machine are built once and shared by all the checks. The return value
// is always 0; the verdicts are left to the properties.
int Simp_check_ltlspec(KorvuEnv_ptr env, Prop_ptr prop, node_ptr steps) {
  OptsHandler_ptr opts = node_env_options(env);
  auto* own = fsm_env_sexp_fsm(env);
  NodeList_ptr tables = NodeList_create();
  SexpFsm_ptr model = Simp_apply_steps(env, own, steps, tables);

  SymbTable_ptr st = SexpFsm_get_symb_table(model);
  BoolEnc_ptr bool_enc = BoolEnc_create(st);
  BaseEnc_commit_layer(BASE_ENC(bool_enc), kModelLayer);
  const char* order = get_input_order_file(opts);
  OrdGroups_ptr groups = order != nullptr && *order != '\0'
                             ? enc_utils_parse_ordering_file(env, order, bool_enc)
                             : OrdGroups_create();
  BddEnc_ptr bdd_enc = BddEnc_create(st, bool_enc, dd_env_vars_handler(env), groups);
  BaseEnc_commit_layer(BASE_ENC(bdd_enc), kModelLayer);
  auto* builder = fsm_env_builder(env);
  BddFsm_ptr bdd_fsm = FsmBuilder_create_bdd_fsm(
      builder, bdd_enc, model, static_cast<TransType>(get_partition_method(opts)));

  auto check = [&](Prop_ptr p) {
    Prop_set_scalar_sexp_fsm(p, model);
    Prop_set_bdd_fsm(p, bdd_fsm);
    Ltl_CheckLtlSpec(env, p);
    // The BDD machine, and a simplified model, are destroyed at the end of this function, so the
    // property must not keep pointing to them. The environment's own machine lives on and may stay
    // attached.
    if (model != own) Prop_set_scalar_sexp_fsm(p, nullptr);
    Prop_set_bdd_fsm(p, nullptr);
  };
  if (prop != nullptr) {
    check(prop);
  } else {
    auto* db = prob_env_prop_db(env);
    NodeList_ptr ltl = PropDbAccessor_get_props_of_type(db, Prop_Ltl);
    NODE_LIST_FOREACH(ltl, it) {
      auto* p = reinterpret_cast<Prop_ptr>(NodeList_get_elem_at(ltl, it));
      // The status is read just before each check; a property named explicitly by the caller is
      // checked whatever its status.
      if (Prop_get_status(p) == Prop_Unchecked) check(p);
    }
    NodeList_destroy(ltl);
  }

  // Teardown runs against the order of construction: the BDD machine before its encoding, the BDD
  // encoding before the boolean one it was built on, and the model with its tables last, because
  // both encodings were created over the model's table.
  BddFsm_destroy(bdd_fsm);
  BaseEnc_remove_layer(BASE_ENC(bdd_enc), kModelLayer);
  BaseEnc_remove_layer(BASE_ENC(bool_enc), kModelLayer);
  BddEnc_destroy(bdd_enc);
  BoolEnc_destroy(bool_enc);
  Simp_release_model(own, model, tables);
  return 0;
}

// Returns the simplifier after its run, for the caller to read the result from and to destroy.
// Both lists are consumed: their cells are freed here, so the caller must not use or free them
// again.
ModelSimplifierExpr_ptr Simp_write_simplified_model_expr(KorvuEnv_ptr env, node_ptr assumptions,
                                                         node_ptr properties, bool no_inlining,
                                                         bool no_defines,
                                                         bool no_property_rewriting) {
  NodeMgr_ptr nodes = node_env_node_mgr(env);
  auto* fsm = fsm_env_sexp_fsm(env);
  ModelSimplifierExpr_ptr simp = ModelSimplifierExpr_create(fsm);
  // The switches are set between creation and prepare, before any assumption or property reaches
  // the simplifier.
  if (no_defines) ModelSimplifierExpr_disable_defines(simp);
  if (no_inlining) ModelSimplifierExpr_disable_defines_inlining(simp);
  if (no_property_rewriting) {
    ModelSimplifierExpr_disable_property_rewriting(simp);
  } else {
    ModelSimplifierExpr_enable_property_rewriting(simp);
  }
  ModelSimplifierExpr_prepare(simp);
  for (node_ptr l = assumptions; l != nullptr; l = cdr(l)) {
    ModelSimplifierExpr_add_assumption(simp, car(l));
  }
  free_list(nodes, assumptions);
  for (node_ptr l = properties; l != nullptr; l = cdr(l)) {
    ModelSimplifierExpr_add_property(simp, reinterpret_cast<Prop_ptr>(car(l)));
  }
  free_list(nodes, properties);
  ModelSimplifierExpr_simplify_model(simp);
  return simp;
}

// Simplifies the environment's model once under the assumptions, then rewrites each property
// against that result and registers the outcome as a new property of the same type. The originals
// are not replaced, and unlike in Simp_write_simplified_model_expr both lists remain the caller's.
int Simp_simplify_property(KorvuEnv_ptr env, PropDbAccessor_ptr db, node_ptr assumptions,
                           node_ptr props) {
  OptsHandler_ptr opts = node_env_options(env);
  Logger_ptr logger = node_env_logger(env);
  auto* printer = node_env_wff_printer(env);
  const bool verbose = opt_verbose_level_gt(opts, 0);
  auto* fsm = fsm_env_sexp_fsm(env);
  ModelSimplifierExpr_ptr simp = ModelSimplifierExpr_create(fsm);
  ModelSimplifierExpr_prepare(simp);
  for (node_ptr l = assumptions; l != nullptr; l = cdr(l)) {
    if (verbose) Logger_nlog(logger, printer, "Adding invariant %N ... \n", car(l));
    ModelSimplifierExpr_add_assumption(simp, car(l));
  }
  ModelSimplifierExpr_simplify_model(simp);
  SymbTable_ptr sst = ModelSimplifierExpr_get_simplified_symbol_table(simp);
  for (node_ptr l = props; l != nullptr; l = cdr(l)) {
    auto* prop = reinterpret_cast<Prop_ptr>(car(l));
    // An unnamed property is shown by its formula.
    node_ptr shown = Prop_get_name(prop) != nullptr ? Prop_get_name(prop) : Prop_get_expr(prop);
    if (verbose) {
      // An index alone does not show that the property is registered, as another one may sit
      // there; only finding this very property at its index does.
      if (PropDbAccessor_get_prop_at_index(db, Prop_get_index(prop)) == prop) {
        Logger_nlog(logger, printer, "Simplifying database property '%N' ... \n", shown);
        Logger_log(logger, "registered at %d index\n", Prop_get_index(prop));
      } else {
        Logger_nlog(logger, printer, "Simplifying user %s property '%N' ... \n",
                    Prop_get_type_as_string(prop), shown);
      }
    }
    // Needs the finished simplification, so the properties are handled after simplify_model and
    // are not added to the simplifier beforehand.
    node_ptr simplified =
        ModelSimplifierExpr_simplify_expression(simp, Prop_get_expr_core(prop), nullptr);
    const int index = PropDbAccessor_prop_create_and_add(db, sst, simplified, Prop_get_type(prop));
    if (verbose) Logger_log(logger, "registered at %d index\n", index);
  }
  ModelSimplifierExpr_clean(simp);
  ModelSimplifierExpr_destroy(simp);
  SymbTable_destroy(sst);
  return 0;
}
