/*
 * Looks for a fair path, one that meets each justice condition again and again, by solving for a
 * skeleton and then checking its links. The skeleton query asks for one short path window per
 * condition, with a state satisfying the condition in the middle. The state cubes read from the
 * model are tested for reachability, first from the initial states and then around the cycle. A
 * failed test adds an assertion against the skeleton to the same solver, and the search solves
 * again. The LTL entry reduces a formula to this search through a tableau product.
 */
#include "tabri/core/quendle/bmc/bmcFair.h"

#include <string>
#include <unordered_map>
#include <vector>

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/compile/FlatHierarchy.h"
#include "korvu/core/compile/symb_table/SymbLayer.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/compile/symb_table/SymbType.h"
#include "korvu/core/compile/symb_table/symb_table.h"
#include "korvu/core/enc/base/BaseEnc.h"
#include "korvu/core/enc/base/BoolEncClient.h"
#include "korvu/core/enc/bdd/BddEnc.h"
#include "korvu/core/compile/flattening/MasterCompileFlattener.h"
#include "korvu/core/enc/enc_env.h"
#include "korvu/core/fsm/FsmBuilder.h"
#include "korvu/core/fsm/bdd/BddFsm.h"
#include "korvu/core/fsm/fsm_env.h"
#include "korvu/core/fsm/sexp/SexpFsm.h"
#include "korvu/core/ltl/ltl.h"
#include "korvu/core/ltl/ltl2smv.h"
#include "korvu/core/mc/mc.h"
#include "korvu/core/prob/prop/PropRewriter.h"
#include "korvu/core/node/node.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/printers/MasterPrinter.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/node/node_kinds.h"
#include "korvu/core/prob/prop/Prop.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/Logger.h"
#include "korvu/core/utils/NodeList.h"
#include "korvu/core/utils/StreamMgr.h"
#include "korvu/core/wff/ExprMgr.h"
#include "korvu/core/wff/wff_env.h"
#include "tabri/core/quendle/bmc/BroxPropRewriter.h"
#include "tabri/core/quendle/bmc/bmcEncoder.h"
#include "tabri/core/quendle/bmc/bmcInterpolation.h"
#include "tabri/core/quendle/bmc/bmcModel.h"
#include "tabri/core/quendle/enc/BroxEnc.h"
#include "tabri/core/quendle/models/quendleModels.h"

namespace {

constexpr const char* kLtlLayer = "___LTLSPEC_LAYER___";
constexpr const char* kArtifactsClass = "Artifacts Class";

const char* const kSeparator =
    "======================================================================\n";

KorvuEnv_ptr env_of(BroxEnc_ptr enc) {
  return EnvObject_get_environment(ENV_OBJECT(enc));
}

bool verbose_above(KorvuEnv_ptr env, int level) {
  return opt_verbose_level_gt(node_env_options(env), level);
}

void log_expr(KorvuEnv_ptr env, const char* fmt, node_ptr e) {
  Logger_nlog(node_env_logger(env), node_env_wff_printer(env), fmt, e);
}

node_ptr at(ExprMgr_ptr mgr, node_ptr e, int t) {
  return BroxBmc_untimed_expr_to_time(mgr, e, t);
}

// v at time i equals v at time j (for a bit: IFF; differs: XOR).
node_ptr same_at(ExprMgr_ptr mgr, SymbTable_ptr st, node_ptr v, int i, int j) {
  node_ptr a = at(mgr, v, i), b = at(mgr, v, j);
  return node_get_type(v) == BIT ? ExprMgr_iff(mgr, a, b) : ExprMgr_equal(mgr, a, b, st);
}

node_ptr differs_at(ExprMgr_ptr mgr, SymbTable_ptr st, node_ptr v, int i, int j) {
  node_ptr a = at(mgr, v, i), b = at(mgr, v, j);
  return node_get_type(v) == BIT ? ExprMgr_xor(mgr, a, b) : ExprMgr_notequal(mgr, a, b, st);
}

// Owns the list the model call returns and releases it on scope exit, also when a callback passed
// to each throws.
struct StateVars {
  NodeList_ptr list;
  explicit StateVars(BroxEnc_ptr enc, SexpFsm_ptr fsm)
      : list(Brox_Bmc_Model_GetStateVars(enc, fsm)) {}
  ~StateVars() { NodeList_destroy(list); }
  template <typename F>
  void each(F&& f) const {
    NODE_LIST_FOREACH(list, it) {
      f(NodeList_get_elem_at(list, it));
    }
  }
};

// Keeps the order of the machine's justice list, so entry j belongs to window j; a machine without
// justice gives an empty vector.
std::vector<node_ptr> justice_list(SexpFsm_ptr fsm) {
  std::vector<node_ptr> out;
  for (node_ptr p = SexpFsm_get_justice(fsm); p != nullptr; p = cdr(p)) out.push_back(car(p));
  return out;
}

// Changes the hierarchy of the given machine in place, so callers pass the working machine or a
// copy made for one check.
void conjoin_invar(ExprMgr_ptr mgr, SexpFsm_ptr fsm, node_ptr conjunct) {
  FlatHierarchy_ptr fh = SexpFsm_get_hierarchy(fsm);
  FlatHierarchy_set_invar(fh, ExprMgr_and_nil(mgr, FlatHierarchy_get_invar(fh), conjunct));
}

// State shared by the rounds of one search. The solver in enc keeps the query and the assertions
// added since, while working, learnt and polarity carry what was learnt into the reachability
// checks. The struct does not release working; BroxFair_GenSolve does that through its own scope.
struct Search {
  KorvuEnv_ptr env;
  BroxEnc_ptr enc;
  ExprMgr_ptr mgr;
  SymbTable_ptr st;
  SexpFsm_ptr working;  // owned: the given machine with learnt invariants
  int K;
  int n;  // fairness conditions
  int reach_bound;
  int reach_type;
  std::vector<node_ptr> learnt;
  // The side of each learnt predicate that the current skeleton lies on: the predicate itself or
  // its negation.
  std::unordered_map<node_ptr, node_ptr> polarity;
  std::unordered_map<node_ptr, int> time_of;  // cube -> mid time

  // Windows lie one after another on the time line, 2K + 1 times each. With K 1 and n 2, window 0
  // has start 0, mid 1 and end 2, window 1 has 3, 4 and 5, and times() is 6.
  int start(int j) const { return j * (2 * K + 1); }
  int mid(int j) const { return start(j) + K; }
  int end(int j) const { return start(j) + 2 * K; }
  int times() const { return n * (2 * K + 1); }
};

// The window's loop condition: its fair state repeats inside it, or the
// states before and after it are each pairwise distinct.
node_ptr loop_condition(const Search& s, SexpFsm_ptr fsm, int j) {
  // With K 2 the first window covers times 0 to 4: either state 0, 1, 3 or 4 equals state 2, or
  // states 0 and 1 differ and states 3 and 4 differ. With K 1 each side holds one time, so the
  // second alternative is already true.
  StateVars vars(s.enc, fsm);
  node_ptr just = ExprMgr_false(s.mgr);
  for (int i = s.start(j); i <= s.end(j); ++i) {
    if (i == s.mid(j)) continue;
    node_ptr equal = ExprMgr_true(s.mgr);
    vars.each([&](node_ptr v) {
      equal = ExprMgr_and(s.mgr, equal, same_at(s.mgr, s.st, v, i, s.mid(j)));
    });
    just = ExprMgr_or(s.mgr, just, equal);
  }
  node_ptr with_eq = ExprMgr_and(s.mgr, fair_get_expr_no_loop(s.enc, fsm, s.start(j), s.mid(j) - 1),
                                 fair_get_expr_no_loop(s.enc, fsm, s.mid(j) + 1, s.end(j)));
  if (verbose_above(s.env, 3)) {
    Logger_ptr logger = node_env_logger(s.env);
    Logger_log(logger, "%s", kSeparator);
    Logger_log(logger, "FAIR: loop condition - just loop:\n");
    log_expr(s.env, "%N\n", just);
    Logger_log(logger, "%s", kSeparator);
    Logger_log(logger, "FAIR: loop condition - with eq:\n");
    log_expr(s.env, "%N\n", with_eq);
    Logger_log(logger, "%s", kSeparator);
  }
  return ExprMgr_or(s.mgr, just, with_eq);
}

node_ptr skeleton_query(const Search& s, SexpFsm_ptr fsm) {
  // No conjunct ties the end of one window to the start of the next; examine_skeleton tests those
  // links afterwards, over paths of any length the reachability check can find.
  node_ptr q = ExprMgr_true(s.mgr);
  const std::vector<node_ptr> justice = justice_list(fsm);
  for (int j = 0; j < s.n; ++j) {
    if (verbose_above(s.env, 3)) {
      Logger_log(node_env_logger(s.env), "\nFAIR: fairness condition %d:\n", j + 1);
      log_expr(s.env, "%N\n", justice[j]);
    }
    q = ExprMgr_and(s.mgr, q, at(s.mgr, justice[j], s.mid(j)));
    q = ExprMgr_and(s.mgr, q, BroxBmc_Model_GetUnrolling(s.enc, fsm, s.start(j), s.end(j)));
    if (s.K > 0) q = ExprMgr_and(s.mgr, q, loop_condition(s, fsm, j));
  }
  return q;
}

// The cube of the state variables' values at time t in the solver's model.
// Values are read as traces read them: finite variables that the encoder
// keeps as bits have no solver constant of their own to ask.
node_ptr state_cube(const Search& s, int t) {
  StateVars vars(s.enc, s.working);
  node_ptr cube = ExprMgr_true(s.mgr);
  vars.each([&](node_ptr v) {
    node_ptr value = Brox_get_timed_var_value(s.enc, v, t);
    // A variable without a value in the model is left out, so the cube does not constrain it.
    if (value == nullptr) return;
    cube = ExprMgr_and(s.mgr, cube, ExprMgr_resolve(s.mgr, s.st, EQUAL, v, value));
  });
  return cube;
}

std::vector<node_ptr> read_skeleton(Search* s) {
  std::vector<node_ptr> cubes;
  for (int j = 0; j < s->n; ++j) {
    node_ptr cube = state_cube(*s, s->mid(j));
    bool seen = false;
    // Compared by node address, which relies on equal expressions being one shared node. The maps
    // keyed by cube and the test for a state linked to itself rely on the same.
    for (node_ptr c : cubes) seen = seen || c == cube;
    // One state can serve several conditions and needs just one place in the cycle; time_of keeps
    // the middle of its first window.
    if (seen) continue;
    cubes.push_back(cube);
    s->time_of[cube] = s->mid(j);
  }
  for (node_ptr p : s->learnt) {
    // Time K is the middle of window 0. One reading is enough, because the assertions made by
    // learn are there to keep the windows on the same side of the predicate. A value other than
    // true counts as the negated side.
    node_ptr value = Brox_model_extract_predicate_value(s->enc, p, s->K);
    s->polarity[p] = value == ExprMgr_true(s->mgr) ? p : ExprMgr_not(s->mgr, p);
  }
  return cubes;
}

// P is an inductive invariant of the working machine.
bool inductive(const Search& s, node_ptr p) {
  const char* none[] = {nullptr};
  // A separate encoder, because the assertions of the search would narrow the question.
  BroxEnc_ptr check = brox_bmc_new_encoder_ext(BroxEnc_get_bdd_enc(s.enc), false, none);
  struct Scope {
    BroxEnc_ptr enc;
    ~Scope() { BroxEnc_destroy(enc); }
  } scope{check};
  // Asks for one step of the machine from a state in p to a state outside it; no solution means
  // that each step keeps p. Initial states play no part.
  node_ptr q = ExprMgr_and(s.mgr, at(s.mgr, p, 0),
                           ExprMgr_and(s.mgr, BroxBmc_Model_GetPathNoInit(check, s.working, 1),
                                       ExprMgr_not(s.mgr, at(s.mgr, p, 1))));
  BroxEnc_assert_expr(check, q);
  return BroxEnc_solve(check) == 0;
}

// A fresh frozen Boolean choice variable in a layer of its own, known to
// every encoding of the search.
node_ptr new_choice_variable(const Search& s) {
  SymbLayer_ptr layer = SymbTable_create_layer(s.st, nullptr, SYMB_LAYER_POS_DEFAULT);
  node_ptr w = SymbTable_get_fresh_symbol_name(s.st, "CHOICE_W_");
  SymbLayer_declare_frozen_var(layer, w, SymbTablePkg_boolean_type(s.env));
  const char* name = SymbLayer_get_name(layer);
  BddEnc_ptr bdd_enc = BroxEnc_get_bdd_enc(s.enc);
  // Committed from the Boolean encoding upwards. The new symbol can be used in assertions only
  // once the search's own encoder knows it, so that commit has to come before the return.
  BaseEnc_commit_layer(BASE_ENC(BoolEncClient_get_bool_enc(BOOL_ENC_CLIENT(bdd_enc))), name);
  BaseEnc_commit_layer(BASE_ENC(bdd_enc), name);
  BaseEnc_commit_layer(BASE_ENC(s.enc), name);
  return w;
}

void learn(Search* s, node_ptr p) {
  s->learnt.push_back(p);
  // When the machine's steps keep p, a window that starts in p stays in it, and one that ends
  // outside p was never inside. The frozen w picks one case for the whole skeleton: true puts p at
  // each window start, false puts its negation at each window end. A skeleton with one fair state
  // inside p and another outside it is thereby excluded.
  node_ptr w = new_choice_variable(*s);
  node_ptr c = ExprMgr_true(s->mgr);
  for (int j = 0; j < s->n; ++j) {
    c = ExprMgr_and(
        s->mgr, c, ExprMgr_implies(s->mgr, at(s->mgr, w, s->start(j)), at(s->mgr, p, s->start(j))));
    c = ExprMgr_and(s->mgr, c,
                    ExprMgr_implies(s->mgr, ExprMgr_not(s->mgr, at(s->mgr, w, s->end(j))),
                                    ExprMgr_not(s->mgr, at(s->mgr, p, s->end(j)))));
  }
  BroxEnc_assert_expr(s->enc, c);
}

// Blocks the first state: B at every time but the last, and in the
// working machine.
void block_first_state(Search* s, node_ptr b) {
  // The solver's query was built earlier, so a change to the working machine does not reach it and
  // the assertion is needed as well. With 6 times the interval is 0 to 4. The last middle lies K
  // before the last time, so with K at least 1 every fair state of the skeleton is covered.
  BroxEnc_assert_expr(s->enc, BroxBmc_untimed_to_timed_and_interval(s->mgr, b, 0, s->times() - 2));
  conjoin_invar(s->mgr, s->working, b);
}

void log_skeleton(const Search& s, const std::vector<node_ptr>& cubes,
                  const std::vector<node_ptr>& previous) {
  if (!verbose_above(s.env, 1)) return;
  Logger_ptr logger = node_env_logger(s.env);
  Logger_log(logger, "\nFAIR: skeleton states:\n");
  int fresh = 0;
  for (node_ptr c : cubes) {
    log_expr(s.env, "\nFAIR(node): %N\n", c);
    bool old = false;
    for (node_ptr p : previous) old = old || p == c;
    if (!old) ++fresh;
  }
  Logger_log(logger, "\nFAIR: size of the skeleton: %d", static_cast<int>(cubes.size()));
  Logger_log(logger, "\nFAIR: states not in previous skeleton: %d\n\n", fresh);
}

// One round over a skeleton: the answer, or -2 to look for the next one.
int examine_skeleton(Search* s, const std::vector<node_ptr>& cubes) {
  node_ptr invariant = nullptr;
  SexpFsm_ptr copy = SexpFsm_copy(s->working);
  // With from null the machine keeps its own initial states, so this asks whether the first fair
  // state is reachable at all.
  int r = fair_reach(s->env, copy, nullptr, cubes[0], &invariant, s->reach_bound, s->reach_type);
  SexpFsm_destroy(copy);
  if (r == BROX_FAIR_ERROR) return BROX_FAIR_ERROR;
  if (r == BROX_FAIR_NO_PATH) {
    // An invariant from the BDD search is used as it stands, one from interpolation only if it
    // passes the induction test. Otherwise just this one state is blocked, which is weaker but
    // still removes the skeleton.
    node_ptr b =
        invariant != nullptr && (s->reach_type == BROX_FAIR_REACH_BDD || inductive(*s, invariant))
            ? invariant
            : ExprMgr_not(s->mgr, cubes[0]);
    if (verbose_above(s->env, 1)) {
      Logger_log(node_env_logger(s->env), "\nFAIR: First state not reachable! \n");
    }
    block_first_state(s, b);
    return -2;
  }
  // An undecided first check does not end the round: a link may still refute the skeleton, but the
  // answer can no longer be a fair path.
  bool all = r == BROX_FAIR_PATH;
  node_ptr literals = ExprMgr_true(s->mgr);
  for (node_ptr p : s->learnt) literals = ExprMgr_and(s->mgr, literals, s->polarity[p]);
  for (size_t i = 0; i < cubes.size(); ++i) {
    // The modulo closes the cycle: three cubes give the links 0 to 1, 1 to 2 and 2 to 0, and a
    // single cube is linked to itself.
    node_ptr from = cubes[i], to = cubes[(i + 1) % cubes.size()];
    // A fresh copy per link: fair_reach overwrites the initial condition with from, and the
    // literals hold for this skeleton only, so neither may enter the working machine.
    SexpFsm_ptr f = SexpFsm_copy(s->working);
    conjoin_invar(s->mgr, f, literals);
    invariant = nullptr;
    r = fair_reach(s->env, f, from, to, &invariant, s->reach_bound, s->reach_type);
    SexpFsm_destroy(f);
    // A check that could not run proves no link: the cycle stays undecided
    // rather than counting as a fair path.
    if (r == BROX_FAIR_UNDECIDED || r == BROX_FAIR_ERROR) all = false;
    if (r != BROX_FAIR_NO_PATH) continue;
    if (invariant != nullptr &&
        (s->reach_type == BROX_FAIR_REACH_BDD || inductive(*s, invariant))) {
      learn(s, invariant);
    } else {
      // Without a usable invariant only this pair at these two times is ruled out; the same states
      // may return in other windows.
      BroxEnc_assert_expr(
          s->enc, ExprMgr_not(s->mgr, ExprMgr_and(s->mgr, at(s->mgr, from, s->time_of[from]),
                                                  at(s->mgr, to, s->time_of[to]))));
    }
    // One refuted link is enough to drop the skeleton, so the remaining links are not tried. The
    // value must stay apart from the BROX_FAIR_ answers.
    return -2;
  }
  return all ? BROX_FAIR_PATH : BROX_FAIR_UNDECIDED;
}

}  // namespace

node_ptr fair_get_expr_no_loop(BroxEnc_ptr enc, SexpFsm_ptr fsm, int first, int last) {
  ExprMgr_ptr mgr = wff_env_expr_mgr(env_of(enc));
  SymbTable_ptr st = SexpFsm_get_symb_table(fsm);
  StateVars vars(enc, fsm);
  node_ptr res = ExprMgr_true(mgr);
  // Each pair of times must differ in at least one state variable: times 0 to 2 give the pairs
  // 0-1, 0-2 and 1-2, so the formula grows with the square of the length. A range of one time or
  // none has no pair and gives true.
  for (int i = first; i <= last; ++i) {
    for (int j = i + 1; j <= last; ++j) {
      node_ptr differ = ExprMgr_false(mgr);
      vars.each(
          [&](node_ptr v) { differ = ExprMgr_or(mgr, differ, differs_at(mgr, st, v, i, j)); });
      res = ExprMgr_and(mgr, res, differ);
    }
  }
  return res;
}

namespace {

// The unchecked invariant NOT target over fsm, for one reachability check.
struct TargetInvariant {
  // Target is reachable exactly when this invariant is violated, which is how both checks read
  // their verdict.
  TargetInvariant(KorvuEnv_ptr env, SexpFsm_ptr fsm, node_ptr target)
      : prop(Prop_create_partial(env, ExprMgr_not(wff_env_expr_mgr(env), target), Prop_Invar)) {
    Prop_set_status(prop, Prop_Unchecked);
    Prop_set_scalar_sexp_fsm(prop, fsm);
  }
  ~TargetInvariant() { Prop_destroy(prop); }
  TargetInvariant(const TargetInvariant&) = delete;
  TargetInvariant& operator=(const TargetInvariant&) = delete;
  Prop_ptr prop;
};

// Reachability over the BDD machine of fsm: the invariant NOT target, and
// on success the reachable states as the separating invariant.
int fair_reach_bdd(KorvuEnv_ptr env, SexpFsm_ptr fsm, node_ptr from, node_ptr target,
                   node_ptr* out) {
  // This writes into the caller's machine, so a caller that still needs the old initial condition
  // must pass a copy.
  if (from != nullptr) FlatHierarchy_set_init(SexpFsm_get_hierarchy(fsm), from);
  *out = nullptr;
  auto* bdd_enc = enc_env_bdd_encoder(env);
  auto* builder = fsm_env_builder(env);
  DDMgr_ptr dd = BddEnc_get_dd_manager(bdd_enc);
  BddFsm_ptr bdd = FsmBuilder_create_bdd_fsm(
      builder, bdd_enc, fsm, static_cast<TransType>(get_partition_method(node_env_options(env))));
  struct FsmScope {
    BddFsm_ptr fsm;
    ~FsmScope() { BddFsm_destroy(fsm); }
  } fsm_scope{bdd};
  // A state linked to itself must be reached again in at least one step.
  if (from != nullptr && from == target) {
    bdd_ptr init = BddFsm_get_init(bdd);
    // Starting from the successors makes the step count at least one: with steps from A to B and
    // from B to A, the search starts in B and finds A. A state without successors gives no path
    // and leaves *out null.
    bdd_ptr image = BddFsm_get_forward_image(bdd, init);
    bdd_free(dd, init);
    if (BddEnc_count_states_of_bdd(bdd_enc, image) == 0) {
      bdd_free(dd, image);
      return BROX_FAIR_NO_PATH;
    }
    BddFsm_set_init(bdd, image);
    bdd_free(dd, image);
  }
  TargetInvariant invariant(env, fsm, target);
  Prop_ptr prop = invariant.prop;
  Prop_set_bdd_fsm(prop, bdd);
  // Silent: the search reports its own progress, not each link's verdict.
  Mc_CheckInvarSilently(env, prop, nullptr);
  const Prop_Status status = Prop_get_status(prop);
  // The property lets go of both machines before it is destroyed; they belong to this function's
  // scope and to the caller.
  Prop_set_bdd_fsm(prop, nullptr);
  Prop_set_scalar_sexp_fsm(prop, nullptr);
  if (status == Prop_True) {
    bdd_ptr reachable = BddFsm_get_reachable_states(bdd);
    *out = BddEnc_bdd_to_expr(bdd_enc, reachable);
    bdd_free(dd, reachable);
    return BROX_FAIR_NO_PATH;
  }
  return status == Prop_False ? BROX_FAIR_PATH : BROX_FAIR_UNDECIDED;
}

}  // namespace

int fair_reach(KorvuEnv_ptr env, SexpFsm_ptr fsm, node_ptr from, node_ptr target, node_ptr* out,
               int reach_bound, int reach_type) {
  if (reach_type == BROX_FAIR_REACH_BDD) return fair_reach_bdd(env, fsm, from, target, out);
  return fair_reach_bmc(env, fsm, from, target, out, reach_bound, reach_type);
}

int fair_reach_bmc(KorvuEnv_ptr env, SexpFsm_ptr fsm, node_ptr from, node_ptr target, node_ptr* out,
                   int reach_bound, int reach_type) {
  if (from != nullptr) FlatHierarchy_set_init(SexpFsm_get_hierarchy(fsm), from);
  *out = nullptr;
  if (verbose_above(env, 1)) {
    log_expr(env, "\nFAIR: State 1: %N\n", from);
    log_expr(env, "\nFAIR: State 2: %N\n", target);
  }
  if (reach_type != BROX_FAIR_REACH_INTERPOLATION) return BROX_FAIR_UNDECIDED;
  TargetInvariant invariant(env, fsm, target);
  Prop_ptr prop = invariant.prop;
  SymbTable_ptr st = SexpFsm_get_symb_table(fsm);
  std::vector<const char*> options = {
      "model_generation",       "true",  "shallow_incrementality", "false",
      "theory.la.split_rat_eq", "true",  "theory.la.enabled",      "true",
      "theory.bv.enabled",      "false", "unsat_core_generation",  "1",
      "interpolation",          "true",  "theory.bv.eager",        "false"};
  // Has to be added before the null that ends the list, or the pair would lie behind the end.
  if (SymbTable_get_functions_num(st) == 0)
    options.insert(options.end(), {"theory.eq_propagation", "false"});
  options.push_back(nullptr);
  auto* bdd_enc = enc_env_bdd_encoder(env);
  BroxEnc_ptr enc = brox_bmc_new_encoder_ext(bdd_enc, true, options.data());
  int res = 0;
  {
    struct Scope {
      BroxEnc_ptr enc;
      ~Scope() { BroxEnc_destroy(enc); }
    } scope{enc};
    // The last argument is false when a state is linked to itself, the case the BDD search handles
    // by starting from the successors.
    res = BroxBmc_SolveInvar_interpolants_proof(env, enc, prop, reach_bound, out, from != target);
  }
  // Tested before the status is read, because a failed run could leave the property unchecked and
  // would then pass for an undecided one.
  if (res != 0) return BROX_FAIR_ERROR;
  const Prop_Status status = Prop_get_status(prop);
  const int answer = status == Prop_False  ? BROX_FAIR_PATH
                     : status == Prop_True ? BROX_FAIR_NO_PATH
                                           : BROX_FAIR_UNDECIDED;
  if (verbose_above(env, 1)) {
    Logger_log(node_env_logger(env), answer == BROX_FAIR_PATH ? "\nFAIR: Reachable.\n"
                                     : answer == BROX_FAIR_NO_PATH
                                         ? "\nFAIR: Not reachable.\n"
                                         : "\nFAIR: Reachability UNKNOWN.\n");
  }
  return answer;
}

int BroxFair_GenSolve(KorvuEnv_ptr env, SexpFsm_ptr fsm, BroxEnc_ptr enc, int K, int reach_bound,
                      int reach_type) {
  // Callers pass 1 or 2. Windows of one time would have no loop condition,
  // and with one fairness condition the first-state block would be
  // asserted at no time at all while the search went on: refused.
  if (K < 1) {
    ErrorMgr_internal_error(node_env_error_mgr(env),
                            "BroxFair_GenSolve: window half-width %d below 1", K);
  }
  ExprMgr_ptr mgr = wff_env_expr_mgr(env);
  Logger_ptr logger = node_env_logger(env);
  StreamMgr_ptr streams = node_env_streams(env);
  if (verbose_above(env, 0)) Logger_log(logger, "\nStarting FAIR algorithm\n");
  // Without an initial state there is no path. The comparison is by node, so it catches only a
  // condition that is literally false.
  if (SexpFsm_get_init(fsm) == ExprMgr_false(mgr)) return BROX_FAIR_NO_PATH;
  if (SexpFsm_get_justice(fsm) == nullptr) {
    StreamMgr_print_output(streams, "\n-- FAIR: No fairness constraints in a model.\n");
    return BROX_FAIR_PATH;
  }
  Search s{env,
           enc,
           mgr,
           SexpFsm_get_symb_table(fsm),
           SexpFsm_copy(fsm),
           K,
           static_cast<int>(justice_list(fsm).size()),
           reach_bound,
           reach_type,
           {},
           {},
           {}};
  struct Scope {
    SexpFsm_ptr fsm;
    ~Scope() { SexpFsm_destroy(fsm); }
  } scope{s.working};
  // The encoder belongs to the caller and may carry assertions of an earlier run, which would
  // restrict the skeletons.
  BroxEnc_reset_assertions(enc);
  node_ptr q = skeleton_query(s, fsm);
  if (verbose_above(env, 2)) {
    Logger_log(logger, "%s", kSeparator);
    Logger_log(logger, "FAIR: static skeleton query:\n");
    log_expr(env, "%N\n", q);
    Logger_log(logger, "%s", kSeparator);
  }
  BroxEnc_assert_expr(enc, q);
  std::vector<node_ptr> previous;
  // The solver keeps its assertions between rounds, so each round solves the same query together
  // with what the failed ones added.
  for (int number = 1;; ++number) {
    if (verbose_above(env, 0)) {
      Logger_log(logger, "\nFAIR: looking for skeleton number %d\n", number);
    }
    std::vector<node_ptr> cubes;
    if (BroxEnc_solve(enc) == 1) {
      try {
        cubes = read_skeleton(&s);
      } catch (const BroxUnshownModelValue&) {
        // A fair state holding a value no expression can write gives no
        // cube to link: the search cannot go on, and has found nothing.
        StreamMgr_print_output(streams, "\nFAIR: existence of fair path is undecided.\n");
        return BROX_FAIR_UNDECIDED;
      }
      if (verbose_above(env, 0)) Logger_log(logger, " \nFAIR: Query is SAT. We have a skeleton.\n");
    } else if (verbose_above(env, 0)) {
      Logger_log(logger, "\nFAIR: Skeleton query is UNSAT.\n ");
    }
    if (cubes.empty()) {
      StreamMgr_print_output(streams, "\nFAIR: fair path does not exists.\n");
      return BROX_FAIR_NO_PATH;
    }
    log_skeleton(s, cubes, previous);
    previous = cubes;
    const int r = examine_skeleton(&s, cubes);
    if (r == -2) continue;
    if (r == BROX_FAIR_PATH) StreamMgr_print_output(streams, "\nFAIR: fair path exists.\n");
    if (r == BROX_FAIR_UNDECIDED) {
      StreamMgr_print_output(streams, "\nFAIR: existence of fair path is undecided.\n");
    }
    return r;
  }
}

int BroxFair_GenSolveLtl(KorvuEnv_ptr env, BroxEnc_ptr enc, Prop_ptr prop, int reach_type, int K,
                         int reach_bound) {
  if (Prop_get_status(prop) != Prop_Unchecked) return BROX_FAIR_NO_PATH;
  ExprMgr_ptr mgr = wff_env_expr_mgr(env);
  BroxEnc_reset_assertions(enc);
  Prop_compute_ground_sexp_fsm(env, prop);
  BroxPropRewriter_ptr rewriter = BroxPropRewriter_create(env, prop, 1, 0, enc, nullptr);
  SymbTable_ptr st = BaseEnc_get_symb_table(BASE_ENC(enc));
  SymbLayer_ptr layer = nullptr;
  SexpFsm_ptr product = nullptr;
  // The rewriter, the tableau layer and the product go whether the search
  // ends normally or by an error: a second check can make the layer again.
  struct Scope {
    BroxPropRewriter_ptr rewriter;
    SymbTable_ptr st;
    // Held by address, because layer and product are still null here and are filled in below.
    SymbLayer_ptr* layer;
    SexpFsm_ptr* product;
    ~Scope() {
      if (*product != nullptr) SexpFsm_destroy(*product);
      if (*layer != nullptr) SymbTable_remove_layer(st, *layer);
      BroxPropRewriter_destroy(rewriter);
    }
  } scope{rewriter, st, &layer, &product};
  Prop_ptr rewritten = Prop_Rewriter_rewrite(PROP_REWRITER(rewriter));
  node_ptr f = Compile_FlattenSexpExpandDefine(st, Prop_get_expr_core(rewritten), nullptr);
  node_ptr context = nullptr;
  // The formula may come wrapped with its context, car the context and cdr the formula; the
  // tableau call takes the two as separate arguments.
  if (f != nullptr && node_get_type(f) == CONTEXT) {
    context = car(f);
    f = cdr(f);
  }
  // A fair path of the machine with the tableau of the negation is a path
  // violating the formula.
  f = ExprMgr_not(mgr, f == nullptr ? ExprMgr_true(mgr) : f);
  layer = SymbTable_create_layer(st, kLtlLayer, SYMB_LAYER_POS_DEFAULT);
  SymbTable_layer_add_to_class(st, kLtlLayer, kArtifactsClass);
  FlatHierarchy_ptr fh = FlatHierarchy_create(st);
  SexpFsm_ptr tableau = nullptr;
  {
    struct HierarchyScope {
      FlatHierarchy_ptr fh;
      ~HierarchyScope() { FlatHierarchy_destroy(fh); }
    } fh_scope{fh};
    Ltl_spec_to_hierarchy(env, f, context, ltl2smv, layer, fh);
    if (FlatHierarchy_get_spec(fh) != nullptr || FlatHierarchy_get_ltlspec(fh) != nullptr) {
      ErrorMgr_internal_error(node_env_error_mgr(env),
                              "Error: the LTL tableau left a specification behind\n");
    }
    tableau = SexpFsm_create(fh, FlatHierarchy_get_vars(fh));
  }
  BddEnc_ptr bdd_enc = BroxEnc_get_bdd_enc(enc);
  // The encoders must know the tableau's variables before the search asserts anything over the
  // product, with the Boolean encoding first.
  BaseEnc_commit_layer(BASE_ENC(BoolEncClient_get_bool_enc(BOOL_ENC_CLIENT(bdd_enc))), kLtlLayer);
  BaseEnc_commit_layer(BASE_ENC(bdd_enc), kLtlLayer);
  BaseEnc_commit_layer(BASE_ENC(enc), kLtlLayer);
  // A copy, since the product is formed in place and the property's own machine must stay as it
  // is.
  product = SexpFsm_copy(Prop_get_scalar_sexp_fsm(rewritten));
  SexpFsm_apply_synchronous_product(product, tableau);
  SexpFsm_destroy(tableau);
  SexpFsm_self_check(product);
  // Without justice the search answers "fair path" at once, which holds for
  // the model alone but not for its product with a tableau whose
  // constraints may leave no infinite path: every state is made fair
  // instead, so that an infinite path must still be found.
  FlatHierarchy_ptr product_fh = SexpFsm_get_hierarchy(product);
  if (FlatHierarchy_get_justice(product_fh) == nullptr) {
    // A one-element list holding true gives the search a single window whose middle may be any
    // state.
    FlatHierarchy_set_justice(
        product_fh, NodeMgr_find_node(node_env_node_mgr(env), CONS, ExprMgr_true(mgr), nullptr));
  }
  const int r = BroxFair_GenSolve(env, product, enc, K, reach_bound, reach_type);
  // A fair path of the product violates the formula, so finding one makes the property false. An
  // undecided or failed search sets no status here.
  if (r == BROX_FAIR_PATH) Prop_set_status(rewritten, Prop_False);
  if (r == BROX_FAIR_NO_PATH) Prop_set_status(rewritten, Prop_True);
  Prop_Rewriter_update_original_property(PROP_REWRITER(rewriter));
  return r;
}
