/*
 * Decides whether the properties of a specification can hold together, by turning the question
 * into a search for a fair path of a symbolic machine. hreltl_check_satisfiability settles the
 * trivial cases, then opens a Check and hands it to check, which fills its fields stage by stage:
 * copy, discretized module, model, property, product. IC3 works on the model and the negated
 * formula; the other engines work on the product of the model with the tableau. The stages share
 * the environment and its symbol table, so the destructor of Check takes down what was built
 * before the verdict is stored in the object.
 */
#include "senvil/core/hreltl/HreltlSat.h"

#include <algorithm>
#include <string>
#include <vector>

#include "korvu/core/bmc/bmc.h"
#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/compile/FlatHierarchy.h"
#include "korvu/core/compile/compile_env.h"
#include "korvu/core/compile/flattening/MasterCompileFlattener.h"
#include "korvu/core/compile/compileFlatten.h"
#include "korvu/core/compile/compilePkg.h"
#include "korvu/core/enc/base/BoolEncClient.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/dd/dd.h"
#include "korvu/core/enc/base/BaseEnc.h"
#include "korvu/core/enc/bdd/BddEnc.h"
#include "korvu/core/enc/bool/BoolEnc.h"
#include "korvu/core/enc/enc.h"
#include "korvu/core/fsm/sexp/SexpFsm.h"
#include "korvu/core/hrc/HrcFlattener.h"
#include "korvu/core/hrc/dumpers/HrcDumper.h"
#include "korvu/core/hrc/hrc.h"
#include "korvu/core/ltl/ltl.h"
#include "korvu/core/ltl/ltl2smv.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/normalizers/MasterNormalizer.h"
#include "korvu/core/node/printers/MasterPrinter.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/prob/prop/Prop.h"
#include "korvu/core/prob/prop/PropRewriter.h"
#include "korvu/core/trace/BaseEvaluator.h"
#include "korvu/core/trace/TraceMgr.h"
#include "korvu/core/trace/trace_env.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/Logger.h"
#include "korvu/core/utils/StreamMgr.h"
#include "korvu/core/utils/invalid_code.h"
#include "korvu/core/wff/ExprMgr.h"
#include "korvu/core/wff/wff_env.h"
#include "senvil/core/hreltl/HreltlDiscretizer.h"
#include "senvil/core/hreltl/HreltlEventClock.h"
#include "senvil/core/hreltl/Hreltl_private.h"
#include "senvil/core/hreltl/dumpers/HrcDumperHreltl.h"
#include "senvil/core/hreltl/hreltlKinds.h"
#include "senvil/core/parser/SenvilNodeKinds.h"
#include "smtsolver/api/quendle.h"
#include "tabri/core/ic3/ic3Smt.h"
#include "tabri/core/quendle/bmc/BroxPropRewriter.h"
#include "tabri/core/quendle/bmc/bmcDump.h"
#include "tabri/core/quendle/bmc/bmcFair.h"
#include "tabri/core/quendle/quendleOpt.h"
#include "tabri/core/quendle/bmc/bmcGen.h"
#include "tabri/core/quendle/bmc/bmcUtils.h"
#include "tabri/core/quendle/enc/BroxEnc.h"
#include "tabri/core/quendle/enc/BroxEncRegistry.h"
#include "tabri/core/quendle/exec/BroxEvaluator.h"

namespace {

// While a check runs, the environment holds a bare pointer to the working copy under this key.
// Check keeps the ownership and removes the entry before it destroys the copy.
const char* const kDuringCheck = "ehreltlduringchecksatisfiability";
const char* const kTableauLayer = "___HRELTL_SAT_TABLEAU_LAYER__";
// The value under this key is a heap std::string that belongs to the entry;
// hreltl_sat_set_dump_file allocates and frees it.
const char* const kDumpFile = "hreltl_sat_dump_file";

bool verbose(KorvuEnv_ptr env, int level) {
  return opt_verbose_level_gt(node_env_options(env), level);
}

void dump_object(KorvuEnv_ptr env, const char* title, Hreltl_ptr h) {
  Logger_log(node_env_logger(env), "\n%s\n", title);
  HrcDumper_ptr dumper =
      HrcDumperHreltl_create(env, StreamMgr_get_error_stream(node_env_streams(env)));
  HreltlHrc_DumpModel(h, dumper);
  HrcDumper_destroy(dumper);
}

// What one check builds in the environment; released whatever way it
// ends, so that the next check starts from the same state.
struct Check {
  KorvuEnv_ptr env;
  SymbTable_ptr st;
  // A null pointer means that the stage was not reached, so the destructor can run after a failure
  // at any stage and release just what exists.
  Hreltl_ptr copy = nullptr;
  HreltlDiscretizer_ptr discretizer = nullptr;
  HrcNode_ptr module = nullptr;
  FlatHierarchy_ptr model_fh = nullptr;
  SexpFsm_ptr model = nullptr;
  Prop_ptr prop = nullptr;
  BroxPropRewriter_ptr rewriter = nullptr;
  SexpFsm_ptr product = nullptr;
  // The flags record ownership. Each is set right after this check made the thing and stays false
  // when it was found in place, so that the destructor leaves it to its owner.
  bool flattener = false;  // initialised by this check
  bool encodings = false;
  bool tableau_layer = false;

  // Users go before what they use: the rewriter before the property, the property before the model
  // it points to, the model before the hierarchy it was created from. A new field needs its place
  // in this order.
  ~Check() {
    if (product != nullptr) SexpFsm_destroy(product);
    if (rewriter != nullptr) {
      // Needs both the rewriter and the original property, so it comes before either is destroyed.
      Prop_Rewriter_update_original_property(PROP_REWRITER(rewriter));
      BroxPropRewriter_destroy(rewriter);
    }
    if (prop != nullptr) Prop_destroy(prop);
    if (model != nullptr) SexpFsm_destroy(model);
    if (model_fh != nullptr) FlatHierarchy_destroy(model_fh);
    if (module != nullptr) HrcNode_destroy(module);
    if (discretizer != nullptr) HreltlDiscretizer_destroy(discretizer);
    // Worked out once, because both the encodings and the symbol table depend on it. The flag
    // alone is not enough: the symbol table must still have the layer when it is looked up by
    // name.
    const bool layer = tableau_layer && SymbTable_has_layer(st, kTableauLayer);
    if (encodings) {
      release_encodings();
    } else if (layer && KorvuEnv_has_value(env, ENV_BROX_ENCODER)) {
      // Encodings the check did not make outlive it: the layer leaves them.
      hreltl_remove_layer_named(env, kTableauLayer);
    }
    // Comes after the encodings have dropped the layer, since they refer to variables declared in
    // it. Once it is gone, the next check can create a layer of the same name.
    if (layer) SymbTable_remove_layer(st, SymbTable_get_layer(st, kTableauLayer));
    if (flattener) CompileFlatten_quit_flattener(env);
    // The entry points to the copy destroyed just below, so it must not stay in the environment.
    if (KorvuEnv_has_value(env, kDuringCheck)) KorvuEnv_remove_value(env, kDuringCheck);
    if (copy != nullptr) Hreltl_destroy(copy);
  }

  // The core is prepared by the check unless a model already was.
  void prepare() {
    StreamMgr_ptr streams = node_env_streams(env);
    cmp_struct_ptr state = Compile_get_state(env);
    // Finding the work already done is reported but does not stop the check: it goes on with what
    // is there, and the flag stays false.
    if (cmp_struct_get_flatten_hrc(state) != 0) {
      StreamMgr_print_error(streams, "The hierarchy has already been flattened.\n");
    } else {
      CompileFlatten_init_flattener(env);
      flattener = true;
    }
    if (cmp_struct_get_encode_variables(state) != 0) {
      StreamMgr_print_error(streams, "The variables appear to be already built.\n");
    } else {
      set_up_encodings();
    }
  }

  void set_up_encodings() {
    hreltl_set_up_encodings(env);
    encodings = true;
  }

  // hreltl_commit_layer_named skips a layer that an encoding already has, so this also works on
  // encodings that were there before the check.
  void commit_all_layers() {
    NodeList_ptr layers = SymbTable_get_layers(st);
    NODE_LIST_FOREACH(layers, it) {
      hreltl_commit_layer_named(
          env,
          SymbLayer_get_name(reinterpret_cast<SymbLayer_ptr>(NodeList_get_elem_at(layers, it))));
    }
  }

  void release_encodings() { hreltl_release_encodings(env); }
};

// Asks the solver to branch first on the given expressions, at every step of the path. With two
// expressions and k = 2 that makes six requests, two for each of the steps 0, 1 and 2. Nothing is
// done while the encoder has no time step yet.
void add_preferred(KorvuEnv_ptr env, SymbTable_ptr st, BroxEnc_ptr enc, node_ptr preferred, int k) {
  if (preferred == nullptr || BroxEnc_get_max_time(enc) < 0) return;
  for (int i = 0; i <= k; ++i) {
    for (node_ptr l = preferred; l != nullptr; l = cdr(l)) {
      // The expression is flattened before it is timed, and only the timed form is turned into a
      // solver term: the same variable is a different term at each step.
      node_ptr flat = Compile_FlattenSexp(st, car(l), nullptr);
      node_ptr timed = BroxEnc_expr_to_timed_expr(enc, flat, i);
      if (verbose(env, 1)) {
        StreamMgr_nprint_output(node_env_streams(env), node_env_wff_printer(env),
                                "Adding preferred variable %N at k=%d\n", car(l), i);
      }
      brox_add_preferred_for_branching(BroxEnc_get_environment(enc),
                                       BroxEnc_expr_to_term(enc, timed), 0);
    }
  }
}

// Tries path lengths from 1 up to bound, or bound alone with only_max_bound, and stops at the
// first length that has a fair path. With bound 10 this means at most ten solver calls, or just
// one. Running out of lengths proves nothing about longer paths, so this search never reports
// unsatisfiable.
int bounded_search(KorvuEnv_ptr env, SexpFsm_ptr fsm, BroxEnc_ptr enc, int bound,
                   bool only_max_bound, bool quiet, node_ptr preferred) {
  StreamMgr_ptr streams = node_env_streams(env);
  int k = only_max_bound ? bound : 1;
  // Reached with bound 0 when lengths start at 1: there is no length to try, and the solver is not
  // called.
  if (k > bound) return HRELTL_STATUS_NO_WITNESS;
  int status = HRELTL_STATUS_NO_WITNESS;
  for (;; ++k) {
    node_ptr problem = BroxBmc_Gen_FP(fsm, enc, k, nullptr);
    if (node_get_type(problem) == TRUE) {
      if (!quiet || verbose(env, 0)) {
        StreamMgr_print_output(streams, "-- the model has a trivial fair path\n");
      }
      break;
    }
    if (verbose(env, 0)) {
      StreamMgr_print_output(streams, "-- Considering path of length = %d (over %d)\n", k, bound);
    }
    if (KorvuEnv_has_value(env, kDumpFile)) {
      brox_bmc_dump_to_file(enc, problem,
                            static_cast<std::string*>(KorvuEnv_get_value(env, kDumpFile))->c_str(),
                            BROX_DUMP_SMTLIB2);
    }
    // Each length is a complete problem of its own, so the assertions of the previous length must
    // go first; otherwise its unsatisfiable formula would make every later one unsatisfiable too.
    BroxEnc_reset_assertions(enc);
    BroxEnc_assert_expr(enc, problem);
    add_preferred(env, SexpFsm_get_symb_table(fsm), enc, preferred, k);
    const int answer = BroxEnc_solve(enc);
    if (answer == 0) {
      if (verbose(env, 0)) {
        StreamMgr_print_output(streams, "-- the model has no fair path up to %d (over %d)\n", k,
                               bound);
      }
      // The continue still runs the ++k of the loop header, so the next round takes the next
      // length.
      if (k < bound) continue;
      break;
    }
    if (answer != 1) {
      // The solver gave no answer: no model to build a witness from.
      if (!quiet) StreamMgr_print_output(streams, "-- the solver could not decide length %d\n", k);
      break;
    }
    TraceMgr_ptr traces = trace_env_trace_mgr(env);
    if (!TraceMgr_is_layer_registered(traces, "model")) TraceMgr_register_layer(traces, "model");
    // The trace cannot be longer than the steps the encoder has, whatever length was asked for.
    const int length = std::min(k, BroxEnc_get_max_time(enc));
    const int index =
        Brox_Bmc_Utils_extract_register_trace(fsm, enc, 0, "BROX BMC Counterexample", length);
    if (!quiet || verbose(env, 0)) {
      StreamMgr_print_output(streams, "-- the model has a fair path of length %d (over %d)\n", k,
                             bound);
    }
    // A negative index means that there is no trace to print. The verdict is satisfiable all the
    // same, since it rests on the solver's answer.
    if (index >= 0) Hreltl_Sat_print_trace(env, index, quiet);
    status = HRELTL_STATUS_SAT;
    break;
  }
  // Every way out of the loop comes here, so that the encoder is left without assertions of this
  // search.
  BroxEnc_reset_assertions(enc);
  return status;
}

// Asks IC3 to prove the negation of the formula over the model, so the answers are turned round:
// if the negation of "eventually p" holds on all paths, no path satisfies "eventually p" and the
// verdict is unsatisfiable. A counterexample to the negation is a witness for the formula.
int run_ic3(Check& c, node_ptr formula) {
  KorvuEnv_ptr env = c.env;
  Prop_ptr prop = Prop_create_partial(env, ExprMgr_not(wff_env_expr_mgr(env), formula), Prop_Ltl);
  Prop_set_scalar_sexp_fsm(prop, c.model);
  // The environment entry lasts only for the engine call. It is removed on both the normal and the
  // throwing path, because the machine belongs to Check and is destroyed with it.
  KorvuEnv_set_or_replace_value(env, ENV_SEXP_FSM, c.model);
  int status = HRELTL_STATUS_UNKNOWN;
  try {
    Ic3BroxOpts opts;
    Ic3_broxic3_opts_init_ltl(&opts, env);
    Ic3_smt_check_ltl_property(env, prop, &opts, nullptr, nullptr);
  } catch (...) {
    KorvuEnv_remove_value(env, ENV_SEXP_FSM);
    Prop_destroy(prop);
    throw;
  }
  KorvuEnv_remove_value(env, ENV_SEXP_FSM);
  switch (Prop_get_status(prop)) {
    case Prop_True:
      status = HRELTL_STATUS_UNSAT;
      break;
    case Prop_False:
      status = HRELTL_STATUS_SAT;
      break;
    default:
      StreamMgr_print_error(node_env_streams(env),
                            "The IC3 engine left the satisfiability undecided\n");
  }
  Prop_destroy(prop);
  return status;
}

// ---------------------------------------------------------------------------
// Quadratic constraints

bool is_numeric_constant(node_ptr e) {
  while (e != nullptr && node_get_type(e) == UMINUS) e = car(e);
  // Signs have been peeled off by now, so -(-3) counts as a constant just as 3 does, while a sum
  // such as 1 + 2 does not.
  if (e == nullptr) return false;
  const int kind = node_get_type(e);
  return kind == NUMBER || kind == NUMBER_FRAC || kind == NUMBER_REAL || kind == NUMBER_EXP;
}

// True for x * y but not for 3 * x or x * 3, which are linear and need no rewriting.
bool is_product(node_ptr e) {
  return e != nullptr && node_get_type(e) == TIMES && !is_numeric_constant(car(e)) &&
         !is_numeric_constant(cdr(e));
}

// The walks over expressions stop at these kinds: names, constants and array accesses are taken
// whole and not searched inside.
bool is_leaf_kind(int kind) {
  return hreltl_is_constant(kind) || hreltl_is_name(kind) || kind == ARRAY;
}

// The constants compared with var in expr, in the order found, each once.
void split_constants(node_ptr var, node_ptr expr, std::vector<node_ptr>* found) {
  // Follows the right child in the loop and recurses only into the left one, so a long chain
  // nested to the right does not deepen the stack.
  for (; expr != nullptr && !is_leaf_kind(node_get_type(expr)); expr = cdr(expr)) {
    if (hreltl_is_relation(node_get_type(expr))) {
      node_ptr c = nullptr;
      // Nodes are compared by address, which relies on the caller having normalised the
      // expressions in one node manager. For x, the relations x >= 3 and 7 = x give the constants
      // 3 and 7.
      if (car(expr) == var && is_numeric_constant(cdr(expr))) c = cdr(expr);
      if (cdr(expr) == var && is_numeric_constant(car(expr))) c = car(expr);
      if (c != nullptr && std::find(found->begin(), found->end(), c) == found->end()) {
        found->push_back(c);
      }
    }
    split_constants(var, car(expr), found);
  }
}

// Whether a conjunct of expanded bounds b above zero (b > c with c >= 0,
// or b >= c with c > 0, c a number).
bool known_positive(node_ptr b, node_ptr expanded) {
  if (expanded == nullptr) return false;
  const int kind = node_get_type(expanded);
  // One conjunct is enough, because all conjuncts hold together. A bound under any other operator,
  // such as a disjunction, is not taken, since it need not hold.
  if (kind == AND) return known_positive(b, car(expanded)) || known_positive(b, cdr(expanded));
  if ((kind != GT && kind != GE) || car(expanded) != b || cdr(expanded) == nullptr ||
      node_get_type(cdr(expanded)) != NUMBER) {
    return false;
  }
  const int c = node_get_int(cdr(expanded));
  // With integers as bounds, b > 0 and b >= 1 show that b is positive; b >= 0 does not, as b may
  // be 0.
  return kind == GT ? c >= 0 : c > 0;
}

// Carries the managers and the expanded relation through the recursion. The expanded relation is
// only searched for constants and bounds, never rewritten itself.
struct Quadratic {
  KorvuEnv_ptr env;
  NodeMgr_ptr nmgr;
  ExprMgr_ptr exprs;
  node_ptr expanded;

  // Replaces other REL a * b by linear facts around each constant c, and relies on b > 0. For z =
  // x * y and c = 3 they are: x < 3 implies z < 3 * y, x = 3 implies z = 3 * y, and x > 3 implies
  // z > 3 * y. With a negative y the first and the last would be false.
  node_ptr piecewise(int rel, node_ptr a, node_ptr b, node_ptr other) const {
    std::vector<node_ptr> constants;
    // A next-state factor is looked up by its current-state variable, so next(x) is split at the
    // constants that x is compared with.
    split_constants(node_get_type(a) == NEXT ? car(a) : a, expanded, &constants);
    split_constants(other, expanded, &constants);
    int at = rel;  // the relation when a equals the split constant
    switch (rel) {
      case EQUAL:
      case LE:
        break;
      case LT:
      case GT:
        at = LT;
        break;
      case GE:
        at = LE;
        break;
      default:
        UTIL_REACHED_INVALID_CODE();
    }
    node_ptr result = ExprMgr_true(exprs);
    for (node_ptr c : constants) {
      node_ptr cb = ExprMgr_times(exprs, c, b);
      // Holds for EQUAL, LT and LE alike: other is at most a * b, and a * b is strictly below c *
      // b when a < c and b is positive.
      node_ptr below = ExprMgr_implies(exprs, NodeMgr_find_node(nmgr, LT, a, c),
                                       NodeMgr_find_node(nmgr, LT, other, cb));
      node_ptr equal = ExprMgr_implies(exprs, NodeMgr_find_node(nmgr, EQUAL, a, c),
                                       NodeMgr_find_node(nmgr, at, other, cb));
      node_ptr piece = ExprMgr_and(exprs, below, equal);
      // Only equality bounds other from below as well. For LT and LE, a > c says nothing about how
      // other compares with c * b, so no third piece is added.
      if (rel == EQUAL) {
        piece = ExprMgr_and(exprs, piece,
                            ExprMgr_implies(exprs, NodeMgr_find_node(nmgr, GT, a, c),
                                            NodeMgr_find_node(nmgr, GT, other, cb)));
      }
      result = ExprMgr_and(exprs, piece, result);
    }
    return result;
  }

  // Rewrites bottom-up but treats a relation with a product on one side as a unit: it is either
  // replaced or returned untouched, and its operands are not visited. When both sides are products
  // neither case applies, and the walk goes on into the children.
  node_ptr rewrite(node_ptr e) const {
    if (e == nullptr || is_leaf_kind(node_get_type(e))) return e;
    const int kind = node_get_type(e);
    if ((kind == EQUAL || kind == LT || kind == GT || kind == LE || kind == GE) &&
        car(e) != nullptr && cdr(e) != nullptr) {
      node_ptr l = car(e);
      node_ptr r = cdr(e);
      if ((kind == EQUAL || kind == GT || kind == GE) && is_product(l) &&
          node_get_type(r) != TIMES) {
        // a * b REL r read as r REL' a * b.
        const int moved = kind == GT ? LT : kind == GE ? LE : EQUAL;
        // Moving the product to the right mirrors the relation: x * y >= z is handled as z <= x *
        // y. The second factor is the one that must be positive, while the first is the one split
        // at the constants.
        if (known_positive(cdr(l), expanded)) return piecewise(moved, car(l), cdr(l), r);
        return e;
      }
      if ((kind == EQUAL || kind == LT || kind == LE) && node_get_type(l) != TIMES &&
          is_product(r)) {
        if (known_positive(cdr(r), expanded)) return piecewise(kind, car(r), cdr(r), l);
        return e;
      }
    }
    node_ptr l = rewrite(car(e));
    node_ptr r = rewrite(cdr(e));
    // An unchanged subtree is returned as the same node, which lets the parent see by address that
    // it needs no new node either.
    if (l == car(e) && r == cdr(e)) return e;
    return NodeMgr_find_node(nmgr, kind, l, r);
  }
};

}  // namespace

SexpFsm_ptr Hreltl_Sat_build_product_sexp_fsm(HrcNode_ptr module, SexpFsm_ptr model,
                                              SymbLayer_ptr layer, node_ptr formula) {
  KorvuEnv_ptr env = node_env_of(module);
  node_ptr context = nullptr;
  // The context is split off here because the tableau construction takes it as an argument of its
  // own, apart from the formula.
  if (formula != nullptr && node_get_type(formula) == CONTEXT) {
    context = car(formula);
    formula = cdr(formula);
  }
  if (formula == nullptr) formula = ExprMgr_true(wff_env_expr_mgr(env));
  FlatHierarchy_ptr fh = FlatHierarchy_create(HrcNode_get_symbol_table(module));
  SexpFsm_ptr tableau = nullptr;
  // The temporary hierarchy is released on both paths. The exception goes on to the caller, which
  // still has to dispose of the layer.
  try {
    Ltl_spec_to_hierarchy(env, formula, context, ltl2smv, layer, fh);
    tableau = SexpFsm_create(fh, FlatHierarchy_get_vars(fh));
  } catch (...) {
    FlatHierarchy_destroy(fh);
    throw;
  }
  FlatHierarchy_destroy(fh);
  // The product is formed on a copy, so the model stays as it was and keeps its own owner.
  SexpFsm_ptr product = SexpFsm_copy(model);
  SexpFsm_apply_synchronous_product(product, tableau);
  SexpFsm_destroy(tableau);
  return product;
}

int Hreltl_Sat_print_trace(KorvuEnv_ptr env, int trace, bool quiet) {
  if (!quiet) {
    StreamMgr_print_output(node_env_streams(env),
                           "-- as demonstrated by the following execution sequence\n");
  }
  return TraceMgr_execute_plugin(trace_env_trace_mgr(env), nullptr, -1, trace);
}

void hreltl_sat_set_dump_file(KorvuEnv_ptr env, const char* path) {
  if (KorvuEnv_has_value(env, kDumpFile)) {
    // The old string is freed before a new one is stored, so setting a path twice does not leak,
    // and null simply leaves the entry out.
    delete static_cast<std::string*>(KorvuEnv_remove_value(env, kDumpFile));
  }
  if (path != nullptr) KorvuEnv_set_value(env, kDumpFile, new std::string(path));
}

// The order matters: layers are committed from first to last and removed from last to first.
const char* const kEncodings[] = {ENV_BOOL_ENCODER, ENV_BDD_ENCODER, ENV_BROX_ENCODER};

void hreltl_commit_layer_named(KorvuEnv_ptr env, const char* layer) {
  for (const char* key : kEncodings) {
    auto* enc = BASE_ENC(KorvuEnv_get_value(env, key));
    if (!BaseEnc_layer_occurs(enc, layer)) BaseEnc_commit_layer(enc, layer);
  }
}

void hreltl_remove_layer_named(KorvuEnv_ptr env, const char* layer) {
  // The start index is the last position in kEncodings and has to follow if the array changes
  // length. All three entries must be in the environment when this is called.
  for (int i = 2; i >= 0; --i) {
    auto* enc = BASE_ENC(KorvuEnv_get_value(env, kEncodings[i]));
    if (BaseEnc_layer_occurs(enc, layer)) BaseEnc_remove_layer(enc, layer);
  }
}

// The evaluator is registered last because it is built on the SMT encoder, which must exist by
// then.
void hreltl_set_up_encodings(KorvuEnv_ptr env) {
  OptsHandler_ptr opts = node_env_options(env);
  Enc_init_bool_encoding(env);
  // Set before the BDD encoder is initialised, so that the encoder is built with no static
  // ordering heuristic in force.
  set_bdd_static_order_heuristics(opts, BDD_STATIC_ORDER_HEURISTICS_NONE);
  Enc_init_bdd_encoding(env, get_input_order_file(opts));
  Brox_init_brox_encoding(env);
  TraceMgr_register_evaluator(trace_env_trace_mgr(env),
                              BASE_EVALUATOR(BroxEvaluator_create(Brox_get_brox_encoding(env))));
}

void hreltl_release_encodings(KorvuEnv_ptr env) {
  // The evaluator reads the encoder: it must not outlive it.
  TraceMgr_register_evaluator(trace_env_trace_mgr(env), BaseEvaluator_create());
  Brox_quit_encodings(env);
  if (KorvuEnv_has_value(env, ENV_BDD_ENCODER)) {
    BddEnc_destroy(BDD_ENC(KorvuEnv_remove_value(env, ENV_BDD_ENCODER)));
  }
  if (KorvuEnv_has_value(env, ENV_BOOL_ENCODER)) {
    BoolEnc_destroy(BOOL_ENC(KorvuEnv_remove_value(env, ENV_BOOL_ENCODER)));
  }
  // The decision-diagram package is stopped only after the BDD encoder that uses it is gone, and
  // started again at once so that later users find it running.
  Dd_quit(env);
  Dd_init(env);
}

node_ptr hreltl_remove_quadratic_constraints(KorvuEnv_ptr env, node_ptr expr, node_ptr expanded) {
  if (expr == nullptr) return nullptr;
  auto* normalizer = node_env_normalizer(env);
  // Both expressions go through the same normaliser, since Quadratic recognises variables and
  // bounds by node address. Without this a matching bound could be missed.
  const Quadratic q{env, node_env_node_mgr(env), wff_env_expr_mgr(env),
                    MasterNormalizer_normalize_node(normalizer, expanded)};
  return q.rewrite(MasterNormalizer_normalize_node(normalizer, expr));
}

namespace {

// Runs the stages in a fixed order, storing each result in c as soon as it exists so that a later
// failure still releases it. Only the copy is rewritten; self is read once, to make it.
int check(Check& c, Hreltl_ptr self, bool only_max_bound, bool quiet, int algorithm,
          node_ptr preferred, int bound) {
  KorvuEnv_ptr env = c.env;
  NodeMgr_ptr nmgr = node_env_node_mgr(env);
  ExprMgr_ptr exprs = wff_env_expr_mgr(env);
  c.copy = Hreltl_copy(self);
  HrcNode_set_symbol_table(HRC_NODE(c.copy), c.st);
  KorvuEnv_set_value(env, kDuringCheck, c.copy);
  hreltl_declare_symbols(HRC_NODE(c.copy), c.st, false);
  if (verbose(env, 3)) dump_object(env, "Input hreltl specification:", c.copy);
  if (verbose(env, 0)) Logger_log(node_env_logger(env), "\nRewriting the time_until operator...\n");
  hreltl_rewrite_event_clock_operators(c.copy, true);
  if (verbose(env, 3)) {
    dump_object(env, "Rewritten the time_until operator in the hreltl specification:", c.copy);
  }
  if (verbose(env, 0)) Logger_log(node_env_logger(env), "\nDiscretizing ...\n");
  // Has to come before commit_all_layers, which looks up all three encodings in the environment.
  c.prepare();
  c.discretizer = HreltlDiscretizer_create(c.copy);
  c.module = HreltlDiscretizer_discretize(c.discretizer);
  if (verbose(env, 0)) {
    Logger_log(node_env_logger(env), "\nThe hreltl specification has been discretized.\n");
  }
  if (verbose(env, 3)) {
    Logger_log(node_env_logger(env), "\n%s\n", "Discretized Hreltl specification:");
    HrcDumper_ptr dumper =
        HrcDumperSmv_create(env, StreamMgr_get_error_stream(node_env_streams(env)));
    Hrc_DumpModel(c.module, dumper);
    HrcDumper_destroy(dumper);
  }
  // The module has new symbols after discretization, so they are declared in the same table, and
  // the resulting hierarchy is what the model is built from.
  c.model_fh = hreltl_declare_symbols(c.module, c.st, true);
  c.model = SexpFsm_create(c.model_fh, FlatHierarchy_get_vars(c.model_fh));
  HrcNode_set_symbol_table(c.module, c.st);

  node_ptr formula = ExprMgr_true(exprs);
  for (Oiter it = HrcNode_get_ltl_properties_iter(c.module); !Oiter_is_end(it);
       it = Oiter_next(it)) {
    formula = ExprMgr_and(exprs, formula, car(static_cast<node_ptr>(Oiter_element(it))));
  }
  // The properties now live in formula alone; the module keeps an empty list. The replacement
  // waits until the iteration over the old list has ended.
  HrcNode_replace_ltl_properties(c.module, Olist_create());
  c.commit_all_layers();

  // IC3 takes the temporal formula itself, so this path leaves before the tableau layer, the
  // product and the quadratic rewriting.
  if (algorithm == HRELTL_SAT_IC3) return run_ic3(c, formula);

  BroxEnc_ptr enc = Brox_get_brox_encoding(env);
  c.prop = Prop_create_partial(env, formula, Prop_Ltl);
  Prop_set_scalar_sexp_fsm(c.prop, c.model);
  c.rewriter = BroxPropRewriter_create(env, c.prop, 1, 0, enc, nullptr);
  Prop_ptr rewritten = Prop_Rewriter_rewrite(PROP_REWRITER(c.rewriter));
  // Defines are expanded before the tableau is built, since the product is given a flat formula.
  node_ptr f = Compile_FlattenSexpExpandDefine(c.st, Prop_get_expr_core(rewritten), nullptr);
  SymbLayer_ptr layer = SymbTable_create_layer(c.st, kTableauLayer, SYMB_LAYER_POS_DEFAULT);
  // Set as soon as the layer exists, before the calls that may fail, so that the destructor
  // removes it in those cases too.
  c.tableau_layer = true;
  c.product =
      Hreltl_Sat_build_product_sexp_fsm(c.module, Prop_get_scalar_sexp_fsm(rewritten), layer, f);
  // The tableau variables were declared after commit_all_layers ran, so their layer needs its own
  // commit before the engine can encode them.
  hreltl_commit_layer_named(env, kTableauLayer);
  FlatHierarchy_ptr product_fh = SexpFsm_get_hierarchy(c.product);
  node_ptr trans = FlatHierarchy_get_trans(product_fh);
  // The relation is rewritten with its defines in place, while the expanded form serves to find
  // constants and bounds that a define would hide.
  FlatHierarchy_set_trans(product_fh,
                          hreltl_remove_quadratic_constraints(
                              env, trans, Compile_FlattenSexpExpandDefine(c.st, trans, nullptr)));
  // Without justice every state is fair: an infinite path is still needed.
  if (FlatHierarchy_get_justice(product_fh) == nullptr) {
    FlatHierarchy_set_justice(product_fh,
                              NodeMgr_find_node(nmgr, CONS, ExprMgr_true(exprs), nullptr));
  }
  if (verbose(env, 2)) {
    Logger_log(node_env_logger(env),
               "%s: \nThe hreltl specification has been compiled into a system.\n",
               "hreltl_check_satisfiability");
  }
  if (algorithm == HRELTL_SAT_FAIR_BMC) {
    const int answer =
        BroxFair_GenSolve(env, c.product, enc, 1, bound, BROX_FAIR_REACH_INTERPOLATION);
    // Unlike the bounded search, this engine can show that no fair path exists, so its negative
    // answer gives unsatisfiable.
    if (answer == BROX_FAIR_NO_PATH) return HRELTL_STATUS_UNSAT;
    if (answer == BROX_FAIR_PATH) return HRELTL_STATUS_SAT;
    return HRELTL_STATUS_UNKNOWN;
  }
  // HRELTL_SAT_UNDEFINED also ends here, as every value other than IC3 and fair BMC does.
  return bounded_search(env, c.product, enc, bound, only_max_bound, quiet, preferred);
}

}  // namespace

int hreltl_check_satisfiability(KorvuEnv_ptr env, Hreltl_ptr self, bool only_max_bound, bool quiet,
                                int algorithm, node_ptr preferred_vars, bool force) {
  const int bound = get_bmc_pb_length(node_env_options(env));
  ExprMgr_ptr exprs = wff_env_expr_mgr(env);
  node_ptr all = nullptr;
  for (Oiter it = Hreltl_get_hreltl_properties_iter(self); !Oiter_is_end(it); it = Oiter_next(it)) {
    // Starts from null so that an object without properties can be told apart; it is then treated
    // as TRUE, and is checked only with force.
    all = ExprMgr_and_nil(exprs, all, car(static_cast<node_ptr>(Oiter_element(it))));
  }
  if (all == nullptr) all = ExprMgr_true(exprs);
  // A conjunction already reduced to FALSE needs no engine, and force makes no difference to it.
  if (node_get_type(all) == FALSE) {
    Hreltl_set_status(self, HRELTL_STATUS_UNSAT);
    return 0;
  }
  if (node_get_type(all) == TRUE && !force) {
    Hreltl_set_status(self, HRELTL_STATUS_NOT_CHECKED);
    return 0;
  }
  // An algorithm the check does not have gives an unknown verdict, not the
  // end of the program: the caller goes on with its other checks.
  if (algorithm != HRELTL_SAT_BMC && algorithm != HRELTL_SAT_FAIR_BMC &&
      algorithm != HRELTL_SAT_UNDEFINED && algorithm != HRELTL_SAT_IC3) {
    StreamMgr_print_error(node_env_streams(env),
                          "hreltl_check_satisfiability: unsupported algorithm %d\n", algorithm);
    Hreltl_set_status(self, HRELTL_STATUS_UNKNOWN);
    return 0;
  }
  int status = HRELTL_STATUS_UNKNOWN;
  {
    // The inner block makes the destructor run before the status is set. If check throws, the
    // destructor still runs during unwinding, and the status of self is not set here.
    Check c{env, compile_env_symb_table(env)};
    status = check(c, self, only_max_bound, quiet, algorithm, preferred_vars, bound);
  }
  Hreltl_set_status(self, status);
  return 0;
}
