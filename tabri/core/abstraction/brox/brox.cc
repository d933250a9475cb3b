/*
 * Abstracts machines and expressions given as formulas, using a Brox encoding in place of concrete
 * BDDs. init sets up the encoding, a temporary layer with concrete copies of the abstract
 * variables, and the sets of variables to keep. The formula, joined with the predicate
 * definitions, is then projected either by eliminating the other variables or by enumerating cubes
 * over the kept ones. The result is ported to the abstract environment and, for machines, turned
 * into BDDs. The work runs under ErrorMgr_protect so that quit undoes the setup even on failure,
 * before the error is raised again.
 */
#include "tabri/core/abstraction/brox/brox.h"

#include <vector>

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/compile/compile_env.h"
#include "korvu/core/compile/flattening/MasterCompileFlattener.h"
#include "korvu/core/compile/symb_table/SymbLayer.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/compile/symb_table/SymbType.h"
#include "korvu/core/dd/dd.h"
#include "korvu/core/enc/base/BaseEnc.h"
#include "korvu/core/enc/bdd/BddEnc.h"
#include "korvu/core/enc/bool/BoolEnc.h"
#include "korvu/core/enc/enc_env.h"
#include "korvu/core/fsm/bdd/BddFsm.h"
#include "korvu/core/fsm/bdd/FairnessList.h"
#include "korvu/core/fsm/sexp/SexpFsm.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/normalizers/MasterNormalizer.h"
#include "korvu/core/utils/BiMap.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/Logger.h"
#include "korvu/core/utils/NodeList.h"
#include "korvu/core/utils/invalid_code.h"
#include "korvu/core/wff/ExprMgr.h"
#include "korvu/core/wff/wff_env.h"
#include "tabri/core/abstraction/abstractionUtils.h"
#include "tabri/core/abstraction/utils/e2e.h"
#include "tabri/core/qe/qe.h"
#include "tabri/core/qe/utils/qeTimers.h"
#include "tabri/core/quendle/enc/BroxEnc.h"

namespace {

// State of one request. The environments and the predicate map are borrowed; the encoding, the
// layer and both sets are created by init and released by quit.
struct Ctx {
  KorvuEnv_ptr concrete;
  KorvuEnv_ptr abstract;
  BiMap_ptr predicates;
  BroxEnc_ptr enc;
  SymbLayer_ptr layer;
  Set_t current;  // the concrete copies of the abstraction variables
  Set_t next;     // and their next-state copies
};

// The membership test in to_eliminate counts on equal next nodes being one and the same node.
node_ptr next_of(KorvuEnv_ptr env, node_ptr var) {
  return NodeMgr_find_node(node_env_node_mgr(env), NEXT, var, nullptr);
}

void init(Ctx* c, KorvuEnv_ptr concrete, KorvuEnv_ptr abstract, BiMap_ptr predicates,
          NodeList_ptr mirrors) {
  *c = Ctx{concrete, abstract, predicates, nullptr, nullptr, Set_MakeEmpty(), Set_MakeEmpty()};
  SymbTable_ptr st = compile_env_symb_table(concrete);
  c->enc = BroxEnc_create(enc_env_bdd_encoder(concrete), true);
  // The encoding is new and private to this request, so the model's layers have to be committed to
  // it before it can handle formulas over the model's variables.
  abstraction_commit_layer_class(st, MODEL_LAYERS_CLASS, BASE_ENC(c->enc));
  c->layer = SymbTable_create_layer(st, ABSTRACTION_BROX_LAYER, SYMB_LAYER_POS_TOP);
  NodeList_ptr abstract_vars = BiMap_codomain(predicates);
  NODE_LIST_FOREACH(abstract_vars, it) {
    // The copies are declared as state variables so that they have a next value, which the
    // transition relation needs.
    node_ptr copy = E2E_port_node(abstract, concrete, NodeList_get_elem_at(abstract_vars, it));
    SymbLayer_declare_state_var(c->layer, copy,
                                SymbType_create(concrete, SYMB_TYPE_BOOLEAN, nullptr));
  }
  // The layer is committed to the Brox encoding last, after the Boolean and BDD encoders beneath
  // it; quit goes the other way.
  for (BaseEnc_ptr e : {BASE_ENC(enc_env_bool_encoder(concrete)),
                        BASE_ENC(enc_env_bdd_encoder(concrete)), BASE_ENC(c->enc)}) {
    BaseEnc_commit_layer(e, ABSTRACTION_BROX_LAYER);
  }
  // Every variable enters both sets, because the transition relation is projected on current and
  // next values together. With a state mirror s, an input mirror i and an abstract variable a,
  // current is {s, i, a} and next is {s, i, a, next(s), next(a)}.
  auto add = [&](node_ptr var) {
    c->current = Set_AddMember(c->current, var);
    c->next = Set_AddMember(c->next, var);
    // The symbol table is asked about the variable a bit belongs to, not about the bit itself.
    node_ptr scalar = node_get_type(var) == BIT
                          ? BoolEnc_get_scalar_var_from_bit(enc_env_bool_encoder(concrete), var)
                          : var;
    // Inputs fail this test and get no next copy.
    if (SymbTable_is_symbol_state_frozen_var(st, scalar)) {
      c->next = Set_AddMember(c->next, next_of(concrete, var));
    }
  };
  NODE_LIST_FOREACH(mirrors, it) {
    add(NodeList_get_elem_at(mirrors, it));
  }
  // These must come after the declaration above: the state variable test in add finds the copies
  // only once the layer holds them.
  NODE_LIST_FOREACH(abstract_vars, it) {
    add(E2E_port_node(abstract, concrete, NodeList_get_elem_at(abstract_vars, it)));
  }
}

// Undoes init in reverse. The layer leaves all three encodings before the symbol table drops it,
// and the Brox encoding is destroyed last because the layer must first be removed from it.
void quit(Ctx* c) {
  Set_ReleaseSet(c->next);
  Set_ReleaseSet(c->current);
  SymbTable_ptr st = compile_env_symb_table(c->concrete);
  for (BaseEnc_ptr e : {BASE_ENC(c->enc), BASE_ENC(enc_env_bdd_encoder(c->concrete)),
                        BASE_ENC(enc_env_bool_encoder(c->concrete))}) {
    BaseEnc_remove_layer(e, ABSTRACTION_BROX_LAYER);
  }
  SymbTable_remove_layer(st, c->layer);
  BroxEnc_destroy(c->enc);
}

// The conjunction of p <-> a over the predicates, and of its next version.
node_ptr definitions(const Ctx& c, bool next) {
  ExprMgr_ptr em = wff_env_expr_mgr(c.concrete);
  // An empty map gives true. For a predicate x > 3 with variable a the result is (x > 3) <-> a, or
  // (next(x) > 3) <-> next(a) when next is set.
  node_ptr d = ExprMgr_true(em);
  NodeList_ptr preds = BiMap_domain(c.predicates);
  NODE_LIST_FOREACH(preds, it) {
    node_ptr p = NodeList_get_elem_at(preds, it);
    node_ptr a = E2E_port_node(c.abstract, c.concrete, BiMap_get(c.predicates, p));
    node_ptr def = ExprMgr_iff(em, p, a);
    d = ExprMgr_and(em, d, next ? abstraction_make_next(c.concrete, def) : def);
  }
  return d;
}

node_ptr flat(const Ctx& c, node_ptr e) {
  // Null stands for an absent part of the machine and is passed on; conj and enumerate_expr skip
  // it.
  if (e == nullptr) return nullptr;
  node_ptr f = Compile_FlattenSexpExpandDefine(compile_env_symb_table(c.concrete), e, nullptr);
  return MasterNormalizer_normalize_node(node_env_normalizer(c.concrete), f);
}

// The variables of f that are not kept, finite scalars as their bits.
Set_t to_eliminate(const Ctx& c, node_ptr f, Set_t kept) {
  SymbTable_ptr st = compile_env_symb_table(c.concrete);
  BoolEnc_ptr benc = enc_env_bool_encoder(c.concrete);
  Set_t vars = qe_get_variables(c.concrete, f);
  Set_t out = Set_MakeEmpty();
  for (Set_Iterator_t it = Set_GetFirstIter(vars); !Set_IsEndIter(it); it = Set_GetNextIter(it)) {
    node_ptr v = static_cast<node_ptr>(Set_GetMember(vars, it));
    const bool is_next = node_get_type(v) == NEXT;
    node_ptr base = is_next ? car(v) : v;
    std::vector<node_ptr> parts{base};
    // Boolean variables, single bits and variables of infinite type stay whole. A finite scalar is
    // split because mirrors may name only some of its bits: if x has bits x.0 and x.1 and only x.1
    // is kept, just x.0 is eliminated.
    if (node_get_type(base) != BIT && SymbTable_is_symbol_var(st, base) &&
        !SymbTable_is_symbol_bool_var(st, base) && SymbTable_is_var_finite(st, base)) {
      parts.clear();
      NodeList_ptr bits = BoolEnc_get_var_bits(benc, base);
      NODE_LIST_FOREACH(bits, b) {
        parts.push_back(NodeList_get_elem_at(bits, b));
      }
      NodeList_destroy(bits);
    }
    for (node_ptr p : parts) {
      // The next goes back around each bit, so next(x) yields next(x.0) and next(x.1). When kept
      // is the current set, every next variable is therefore eliminated.
      node_ptr w = is_next ? next_of(c.concrete, p) : p;
      if (!Set_IsMember(kept, w)) out = Set_AddMember(out, w);
    }
  }
  Set_ReleaseSet(vars);
  return out;
}

// The result of an elimination or enumeration as an abstract expression.
node_ptr to_abstract(const Ctx& c, node_ptr e) {
  // Null means that the elimination or enumeration gave no result; it ends in the error manager
  // instead of being ported.
  if (e == nullptr) ErrorMgr_korvu_exit(node_env_error_mgr(c.concrete), 1);
  return E2E_port_node(c.concrete, c.abstract, e);
}

// An enumeration's result is one disjunction of every abstract cube, nested
// as deep as the cubes are many (tens of thousands on wide mirrors): the
// disjuncts are found with an explicit stack and joined one by one, so no
// recursive walk goes deeper than a single cube.
bdd_ptr abstract_bdd(const Ctx& c, node_ptr abstract_expr) {
  BddEnc_ptr enc = enc_env_bdd_encoder(c.abstract);
  DDMgr_ptr dd = BddEnc_get_dd_manager(enc);
  // False is the neutral start for the disjunction.
  bdd_ptr result = bdd_false(dd);
  std::vector<node_ptr> todo{abstract_expr};
  while (!todo.empty()) {
    node_ptr e = todo.back();
    todo.pop_back();
    if (node_get_type(e) == OR) {
      // The right side is pushed first so that the left is handled first: (A | B) | C is converted
      // as A, B, C.
      todo.push_back(cdr(e));
      todo.push_back(car(e));
      continue;
    }
    // Whatever is not a disjunction at the top is converted whole, so the result of an elimination
    // may also arrive here as a single disjunct.
    bdd_ptr disjunct = BddEnc_expr_to_bdd(enc, e, nullptr);
    bdd_or_accumulate(dd, &result, disjunct);
    bdd_free(dd, disjunct);
  }
  return result;
}

node_ptr eliminate_expr(const Ctx& c, node_ptr f, Set_t kept, QeBroxOptions settings) {
  // The elimination wants the variables to remove, the enumeration those to keep, so the
  // complement of kept within f is computed here.
  Set_t gone = to_eliminate(c, f, kept);
  node_ptr result = Qe_Brox_untimed_exist_elim(c.enc, f, gone, settings);
  Set_ReleaseSet(gone);
  return to_abstract(c, result);
}

bdd_ptr eliminate(const Ctx& c, node_ptr f, Set_t kept, QeBroxOptions settings) {
  return abstract_bdd(c, eliminate_expr(c, f, kept, settings));
}

node_ptr enumerate_expr(const Ctx& c, const std::vector<node_ptr>& assertions, Set_t kept) {
  // The assertions below hold for this enumeration only. What was asserted earlier stays in force,
  // which machine uses for the parts that both of its enumerations share.
  BroxEnc_push_backtrack_point(c.enc);
  for (node_ptr a : assertions) {
    if (a != nullptr) BroxEnc_assert_expr(c.enc, a);
  }
  node_ptr cubes = Qe_Brox_untimed_allsmt(c.enc, kept);
  // Popped before to_abstract, which may not return on a null result, so the encoding is back at
  // its earlier level either way.
  BroxEnc_pop_backtrack_point(c.enc);
  return to_abstract(c, cubes);
}

// The quantifier-elimination package times every enumeration of cubes here.
const char kCubeTimer[] = "qe_brox_mtimer_cubes";

bdd_ptr enumerate(const Ctx& c, const std::vector<node_ptr>& assertions, Set_t kept) {
  return abstract_bdd(c, enumerate_expr(c, assertions, kept));
}

bool mentions_next(KorvuEnv_ptr env, node_ptr e) {
  Set_t vars = abstraction_get_vars_of_expr(env, e);
  bool found = false;
  for (Set_Iterator_t it = Set_GetFirstIter(vars); !Set_IsEndIter(it); it = Set_GetNextIter(it)) {
    // This works because abstraction_get_vars_of_expr returns next nodes as they are, without
    // stripping them to their variables.
    found = found || node_get_type(static_cast<node_ptr>(Set_GetMember(vars, it))) == NEXT;
  }
  Set_ReleaseSet(vars);
  return found;
}

void log(KorvuEnv_ptr env, const char* text) {
  Logger_vlog(node_env_logger(env), node_env_options(env), 1, "%s", text);
}

// The machine from the two projections: of INIT, INVAR and the
// definitions on the abstraction variables, and of the transition with both
// states' invariants and definitions on them and their next copies, by
// enumeration or elimination.
BddFsm_ptr machine(KorvuEnv_ptr concrete, KorvuEnv_ptr abstract, BiMap_ptr predicates,
                   NodeList_ptr mirrors, SexpFsm_ptr fsm, const QeBroxOptions& settings) {
  DDMgr_ptr abs_dd = BddEnc_get_dd_manager(enc_env_bdd_encoder(abstract));
  Ctx c;
  init(&c, concrete, abstract, predicates, mirrors);
  ExprMgr_ptr em = wff_env_expr_mgr(concrete);
  // Both start as null so that the cleanup can tell which were built: a failure during the
  // transition relation still frees the initial states.
  bdd_ptr init_bdd = nullptr;
  bdd_ptr trans_bdd = nullptr;
  // A failure inside makes ok false instead of leaving the function, so that quit is reached.
  const bool ok = ErrorMgr_protect(node_env_error_mgr(concrete), [&] {
    node_ptr invar = flat(c, SexpFsm_get_invar(fsm));
    node_ptr input = flat(c, SexpFsm_get_input(fsm));
    node_ptr trans = flat(c, SexpFsm_get_trans(fsm));
    node_ptr init_e = flat(c, SexpFsm_get_init(fsm));
    // An absent invariant must stay null here, as it has no expression to shift.
    node_ptr next_invar = invar == nullptr ? nullptr : abstraction_make_next(concrete, invar);
    node_ptr d = definitions(c, false);
    node_ptr d_next = definitions(c, true);
    if (settings.algorithm == QE_BROX_ALLSMT) {
      // The definitions and the invariant are asserted outside any backtrack point, as both
      // enumerations need them. The first adds the initial condition, the second the next-state
      // definitions, the input constraint, the next invariant and the transition.
      BroxEnc_assert_expr(c.enc, d);
      if (invar != nullptr) BroxEnc_assert_expr(c.enc, invar);
      // Resetting before each enumeration makes each snapshot cover that enumeration alone.
      Qe_utils_reset_mtimer(concrete, kCubeTimer);
      init_bdd = enumerate(c, {init_e}, c.current);
      Qe_utils_take_mtimer_snapshot(concrete, kCubeTimer, ABSTRACTION_BROX_INIT_CUBES);
      Qe_utils_reset_mtimer(concrete, kCubeTimer);
      trans_bdd = enumerate(c, {d_next, input, next_invar, trans}, c.next);
      Qe_utils_take_mtimer_snapshot(concrete, kCubeTimer, ABSTRACTION_BROX_TRANS_CUBES);
      return;
    }
    // Absent parts are skipped, and if all are absent the formula is true.
    auto conj = [&](std::vector<node_ptr> parts) {
      node_ptr f = ExprMgr_true(em);
      for (node_ptr p : parts) {
        if (p != nullptr) f = ExprMgr_and(em, f, p);
      }
      return f;
    };
    auto projection = [&](node_ptr f, Set_t kept) { return eliminate(c, f, kept, settings); };
    log(concrete, "Computing abstract INIT\n");
    init_bdd = projection(conj({init_e, invar, d}), c.current);
    log(concrete, "Computation of abstract INIT done\n");
    log(concrete, "Computing abstract TRANS\n");
    // Each elimination gets one complete formula, so the invariant and definitions are conjoined
    // again here rather than shared as in the enumeration.
    node_ptr g = conj({trans, invar, d, next_invar, d_next, input});
    trans_bdd = projection(g, c.next);
    log(concrete, "Computation of abstract TRANS done\n");
  });
  BddFsm_ptr result = nullptr;
  // The machine is built only when both projections succeeded, so neither BDD is null here.
  if (ok) {
    result = abstraction_bddfsm_from_bdd(abstract, init_bdd, trans_bdd, JusticeList_create(abs_dd),
                                         CompassionList_create(abs_dd));
  }
  // The new machine does not take over these BDDs, so they are freed on success and failure alike.
  for (bdd_ptr b : {init_bdd, trans_bdd}) {
    if (b != nullptr) bdd_free(abs_dd, b);
  }
  quit(&c);
  // Raised only after quit, so a failed request leaves no layer behind in the concrete
  // environment.
  if (!ok) ErrorMgr_korvu_exit(node_env_error_mgr(concrete), 1);
  return result;
}

}  // namespace

BddFsm_ptr Abstraction_Brox_overapprox_bddfsm_from_sexpfsm(QeBroxOptions settings,
                                                           KorvuEnv_ptr concrete,
                                                           KorvuEnv_ptr abstract,
                                                           BiMap_ptr predicates,
                                                           NodeList_ptr mirrors, SexpFsm_ptr fsm) {
  // Relies on the enumeration order of the algorithms, with QE_BROX_FM first and QE_BROX_ALLSMT
  // last. The test comes before any setup, so nothing needs undoing.
  if (settings.algorithm < QE_BROX_FM || settings.algorithm > QE_BROX_ALLSMT) {
    UTIL_REACHED_INVALID_CODE();
  }
  return machine(concrete, abstract, predicates, mirrors, fsm, settings);
}

node_ptr Abstraction_Brox_expr_from_expr(QeBroxOptions settings, KorvuEnv_ptr concrete,
                                         KorvuEnv_ptr abstract, BiMap_ptr predicates,
                                         NodeList_ptr mirrors, node_ptr expr) {
  if (settings.algorithm < QE_BROX_FM || settings.algorithm > QE_BROX_ALLSMT) {
    UTIL_REACHED_INVALID_CODE();
  }
  Ctx c;
  init(&c, concrete, abstract, predicates, mirrors);
  node_ptr result = nullptr;
  const bool ok = ErrorMgr_protect(node_env_error_mgr(concrete), [&] {
    if (settings.algorithm == QE_BROX_ALLSMT) {
      // An expression that mentions next values needs the next-state definitions and the larger
      // kept set. x > 3 is projected on the current copies only, while next(x) > x is projected on
      // current and next copies.
      const bool next = mentions_next(concrete, expr);
      result =
          enumerate_expr(c, {expr, definitions(c, false), next ? definitions(c, true) : nullptr},
                         next ? c.next : c.current);
      return;
    }
    log(concrete, "Computing abstract expression\n");
    ExprMgr_ptr em = wff_env_expr_mgr(concrete);
    // The elimination conjoins the current-state definitions and keeps current copies only.
    result = eliminate_expr(c, ExprMgr_and(em, flat(c, expr), definitions(c, false)), c.current,
                            settings);
    log(concrete, "Computation of abstract expression done\n");
  });
  // As in machine, the setup is undone before a failure is raised. On success the result already
  // belongs to the abstract environment and outlives the layer.
  quit(&c);
  if (!ok) ErrorMgr_korvu_exit(node_env_error_mgr(concrete), 1);
  return result;
}

// Sets up the two snapshots that machine fills; this has to happen before a machine is built by
// enumeration.
void abstraction_brox_init_benchmark(KorvuEnv_ptr env) {
  Qe_utils_init_mtimer_snapshot(env, ABSTRACTION_BROX_INIT_CUBES);
  Qe_utils_init_mtimer_snapshot(env, ABSTRACTION_BROX_TRANS_CUBES);
}

void abstraction_brox_quit_benchmark(KorvuEnv_ptr env) {
  Qe_utils_quit_mtimer_snapshot(env, ABSTRACTION_BROX_TRANS_CUBES);
  Qe_utils_quit_mtimer_snapshot(env, ABSTRACTION_BROX_INIT_CUBES);
}

// Only machines built by enumeration take these snapshots; elimination leaves them untouched.
void Abstraction_Brox_print_benchmark(KorvuEnv_ptr env, FILE* file) {
  Qe_utils_print_mtimer_snapshot(env, ABSTRACTION_BROX_INIT_CUBES, file);
  Qe_utils_print_mtimer_snapshot(env, ABSTRACTION_BROX_TRANS_CUBES, file);
}

// Nothing is registered here because Abstraction_Brox_get_opts reads the options of the
// quantifier-elimination package.
void abstraction_brox_init_opts(OptsHandler_ptr) {}

void abstraction_brox_quit_opts(OptsHandler_ptr) {}

QeBroxOptions Abstraction_Brox_get_default(KorvuEnv_ptr) {
  // The default is elimination, not enumeration, with the three flags off.
  return QeBroxOptions{QE_BROX_FM, false, false, false};
}

QeBroxOptions Abstraction_Brox_get_opts(OptsHandler_ptr opts) {
  return Qe_Brox_get_opts(opts);
}
