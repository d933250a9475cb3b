#include "tabri/core/hasdel/hasdel.h"

#include <algorithm>

#include <string>
#include <unordered_set>
#include <vector>

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/compile/flattening/MasterCompileFlattener.h"
#include "korvu/core/compile/symb_table/SymbLayer.h"
#include "korvu/core/compile/symb_table/symb_table.h"
#include "korvu/core/enc/base/BaseEnc.h"
#include "korvu/core/enc/base/BoolEncClient.h"
#include "korvu/core/enc/bdd/BddEnc.h"
#include "korvu/core/fsm/sexp/SexpFsm.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/node_kinds.h"
#include "korvu/core/node/printers/MasterPrinter.h"
#include "korvu/core/prob/prop/Prop.h"
#include "korvu/core/set/Set.h"
#include "korvu/core/utils/NodeList.h"
#include "korvu/core/utils/StreamMgr.h"
#include "korvu/core/utils/assoc.h"
#include "korvu/core/utils/util.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/wff/ExprMgr.h"
#include "korvu/core/compile/type_checking/TypeChecker.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/utils/invalid_code.h"
#include "korvu/core/wff/wff_env.h"
#include "tabri/core/compile/TabriCompile.h"
#include "tabri/core/hasdel/hasdelInt.h"
#include "tabri/core/ic3/ic3Smt.h"
#include "tabri/core/quendle/bmc/bmcModel.h"
#include "tabri/core/quendle/enc/BroxEnc.h"
#include "tabri/core/quendle/enc/BroxEncRegistry.h"
#include "tabri/core/time/DivergingVars.h"
#include "tabri/core/utils/tabriLog.h"

namespace {

constexpr const char* kKzenoLayer = "_kzeno_layer_";

// What the engine set-up callback needs; lives on the check's stack.
struct HasdelZenoCallbackParam {
  node_ptr time_var;
  node_ptr factor_var;
  node_ptr max_constraint;
  bool bmc_lockstep;
  int k_zeno_max_k;
  bool use_bmc_prover;
  int bmc_max_k;
  bool bmc_on_refuted;
};

struct DivergingParam {
  HasdelZenoCallbackParam* param;
  hash_ptr diverging;
};

// Whether the frozen variable NAME can bound time: a number, not a
// Boolean, a symbolic constant or a word, which a comparison with the
// numeric candidates would not type.
bool numeric_frozen_var(SymbTable_ptr st, node_ptr name) {
  if (!SymbTable_is_symbol_frozen_var(st, name)) return false;
  SymbType_ptr type = SymbTable_get_var_type(st, name);
  return SymbType_is_integer(type) || SymbType_is_real(type) || SymbType_is_pure_int_enum(type);
}

// Numeric constants (and, unless numbers_only, numeric frozen variables) of
// an expression, walked as a cons structure. The model and the property
// share subexpressions (a define named twice is one node): seen holds the
// nodes already walked, whose constants are in the set, so that a chain of
// defines is walked once and not once per path. The set gets its members
// in the order of a walk of the tree.
void collect_consts(SymbTable_ptr st, node_ptr e, Set_t* set, bool numbers_only,
                    std::unordered_set<node_ptr>& seen) {
  while (e != nullptr && seen.insert(e).second) {
    switch (node_get_type(e)) {
      case NUMBER:
      case NUMBER_FRAC:
      case NUMBER_REAL:
      case NUMBER_EXP:
        *set = Set_AddMember(*set, reinterpret_cast<Set_Element_t>(e));
        return;
      case ATOM:
      case DOT:
      case ARRAY:
      case BIT:
        if (!numbers_only && numeric_frozen_var(st, e)) {
          *set = Set_AddMember(*set, reinterpret_cast<Set_Element_t>(e));
        }
        return;
      case FAILURE:
      case FALSE:
      case TRUE:
      case NUMBER_UNSIGNED_WORD:
      case NUMBER_SIGNED_WORD:
      case UWCONST:
      case SWCONST:
        return;
      default:
        collect_consts(st, car(e), set, numbers_only, seen);
        e = cdr(e);
    }
  }
}

// For every candidate c_i: (c_i >= every other candidate) -> c_i = factor.
// Integer comparisons fold, so over integer constants this is the single
// equality of the largest one with the factor; other forms are handed to
// the solver, whose simplified form comes back.
node_ptr max_constraint(KorvuEnv_ptr env, BroxEnc_ptr enc, SymbTable_ptr st,
                        const std::vector<node_ptr>& consts, node_ptr factor) {
  ExprMgr_ptr em = wff_env_expr_mgr(env);
  if (consts.size() == 1) return ExprMgr_equal(em, consts[0], factor, st);
  node_ptr res = ExprMgr_true(em);
  for (size_t i = 0; i < consts.size(); ++i) {
    node_ptr greatest = ExprMgr_true(em);
    for (size_t j = 0; j < consts.size(); ++j) {
      if (j != i) greatest = ExprMgr_and(em, greatest, ExprMgr_ge(em, consts[i], consts[j], st));
    }
    res = ExprMgr_and(em, res,
                      ExprMgr_implies(em, greatest, ExprMgr_equal(em, consts[i], factor, st)));
  }
  if (node_get_type(res) == EQUAL) return res;
  brox_term term = BroxEnc_expr_to_term(enc, BroxBmc_untimed_expr_to_time(em, res, 0));
  return BroxEnc_term_to_untimed_expr(enc, term);
}

node_ptr bound_of(node_ptr constraint, node_ptr factor) {
  if (node_get_type(constraint) != EQUAL) return constraint;
  return car(constraint) == factor ? cdr(constraint) : car(constraint);
}

std::vector<node_ptr> bound_candidates(KorvuEnv_ptr env, Prop_ptr prop, SymbTable_ptr st,
                                       bool numbers_only) {
  SexpFsm_ptr fsm = Prop_compute_ground_sexp_fsm(env, prop);
  Set_t set = Set_MakeEmpty();
  std::unordered_set<node_ptr> seen;
  for (node_ptr e : {SexpFsm_get_init(fsm), SexpFsm_get_invar(fsm), SexpFsm_get_trans(fsm),
                     Prop_get_expr(prop)}) {
    collect_consts(st, e, &set, numbers_only, seen);
  }
  std::vector<node_ptr> consts;
  for (Set_Iterator_t it = Set_GetFirstIter(set); !Set_IsEndIter(it); it = Set_GetNextIter(it)) {
    consts.push_back(reinterpret_cast<node_ptr>(Set_GetMember(set, it)));
  }
  Set_ReleaseSet(set);
  consts.push_back(NodeMgr_find_node(node_env_node_mgr(env), NUMBER, NODE_FROM_INT(1), nullptr));
  return consts;
}

// Whether the time and every bound candidate are whole numbers (integer
// constants, integer frozen variables), as in discrete time. The factor is
// then an integer too: it equals one of the candidates, and the time copies
// the engine compares with the time plus the factor have the time's type.
// A real factor mixed reals into every comparison of the time with its
// copies, and the solver searched for integer points by branch and bound on
// nearly every query, which made discrete-time checks many times slower.
bool whole_number_bound(SymbTable_ptr st, node_ptr time_var, const std::vector<node_ptr>& consts) {
  if (time_var == nullptr || !SymbTable_is_symbol_var(st, time_var) ||
      !SymbType_is_integer(SymbTable_get_var_type(st, time_var))) {
    return false;
  }
  for (node_ptr c : consts) {
    if (node_get_type(c) == NUMBER) continue;
    if (node_get_type(c) == NUMBER_FRAC || node_get_type(c) == NUMBER_REAL ||
        node_get_type(c) == NUMBER_EXP || !SymbTable_is_symbol_var(st, c)) {
      return false;
    }
    SymbType_ptr type = SymbTable_get_var_type(st, c);
    if (!SymbType_is_integer(type) && !SymbType_is_pure_int_enum(type)) return false;
  }
  return true;
}

void set_engine_number(brox_ic3 ic3, const char* name, int value) {
  brox_ic3_setopt(ic3, name, std::to_string(value).c_str());
}

int kzeno_init_callback(brox_ic3* ic3, BroxEnc_ptr enc, int prop_idx, void* data) {
  auto* p = static_cast<HasdelZenoCallbackParam*>(data);
  brox_env benv = BroxEnc_get_environment(enc);
  const bool has_time =
      p->time_var != nullptr &&
      brox_ic3_set_kzeno_time_var(*ic3, BroxEnc_term_from_timed_var(enc, p->time_var, 0)) == 0;
  if (has_time) {
    int res = brox_ic3_set_kzeno_bound(*ic3, prop_idx,
                                       BroxEnc_term_from_timed_var(enc, p->factor_var, 0));
    if (res != 0) return res;
    KorvuEnv_ptr env = EnvObject_get_environment(ENV_OBJECT(enc));
    ExprMgr_ptr em = wff_env_expr_mgr(env);
    brox_term now =
        BroxEnc_expr_to_term(enc, BroxBmc_untimed_expr_to_time(em, p->max_constraint, 0));
    brox_term next =
        BroxEnc_expr_to_term(enc, BroxBmc_untimed_expr_to_time(em, p->max_constraint, 1));
    res = brox_ic3_set_init(*ic3, brox_make_and(benv, brox_ic3_get_init(*ic3), now));
    if (res != 0) return res;
    res = brox_ic3_set_trans(
        *ic3, brox_make_and(benv, brox_make_and(benv, brox_ic3_get_trans(*ic3), now), next));
    if (res != 0) return res;
  }
  brox_ic3_setopt(*ic3, "live.klive_use_bmc", p->bmc_lockstep ? "true" : "false");
  if (p->bmc_on_refuted) brox_ic3_setopt(*ic3, "live.klive_bmc_on_refuted", "true");
  if (p->k_zeno_max_k >= 0) set_engine_number(*ic3, "live.klive_max_k", p->k_zeno_max_k);
  if (p->bmc_max_k > 0) set_engine_number(*ic3, "bmc.max_k", p->bmc_max_k);
  // The BMC prover (mode 4) when asked for, otherwise implicit abstraction
  // (mode 1): predicates over the clocks and the time copies let IC3 tell
  // timed states apart without enumerating their values.
  const int res = brox_ic3_init(*ic3, p->use_bmc_prover ? 4 : 1);
  // 255 tells the bridge the engine is initialised already.
  return res != 0 ? res : 255;
}

enum st_retval collect_diverging(void* key, void* value, void* data) {
  static_cast<std::vector<std::pair<node_ptr, NodeList_ptr>>*>(data)->emplace_back(
      static_cast<node_ptr>(key), static_cast<NodeList_ptr>(value));
  return ST_CONTINUE;
}

int kzeno_diverging_vars_init_callback(brox_ic3* ic3, BroxEnc_ptr enc, int prop_idx, void* data) {
  auto* d = static_cast<DivergingParam*>(data);
  if (d->diverging != nullptr) {
    // The table is hashed by address. The engine numbers the terms in the
    // order they are made and orders its cubes by those numbers, so the
    // variables go in by name: the same model then gives the same search
    // and the same trace, whatever the heap did before.
    std::vector<std::pair<node_ptr, NodeList_ptr>> vars;
    st_foreach(d->diverging, collect_diverging, &vars);
    KorvuEnv_ptr env = EnvObject_get_environment(ENV_OBJECT(enc));
    MasterPrinter_ptr printer = node_env_wff_printer(env);
    std::vector<std::pair<std::string, size_t>> order;
    for (size_t i = 0; i < vars.size(); ++i) {
      char* text = sprint_node(printer, vars[i].first);
      order.emplace_back(text, i);
      MMfree(text);
    }
    std::sort(order.begin(), order.end());
    ExprMgr_ptr em = wff_env_expr_mgr(env);
    for (const auto& [name, i] : order) {
      const auto [var, conditions] = vars[i];
      std::vector<brox_term> preds;
      NODE_LIST_FOREACH(conditions, it) {
        preds.push_back(BroxEnc_expr_to_term(
            enc, BroxBmc_untimed_expr_to_time(em, NodeList_get_elem_at(conditions, it), 0)));
      }
      brox_ic3_add_diverging_var(*ic3, BroxEnc_term_from_timed_var(enc, var, 0),
                                 static_cast<unsigned>(preds.size()), preds.data());
    }
  }
  return kzeno_init_callback(ic3, enc, prop_idx, d->param);
}

// The lasso search lets the time variable differ at the two ends of a loop:
// a loop whose time grows is then taken again and again, later each time.
// That is a run only where the model and the property read the time through
// comparisons with time-free bounds the loop stays beyond, and through steps
// that do not let it fall: the conditions of the diverging-variable walk,
// which go to the engine with the time variable; differences such as
// next(t) - t do not change when the loop is taken again later. The loop
// never comes back to the initial states, so the initial condition asks
// nothing. Where the walk asks nothing of the time, the engine's own
// treatment stays: null. Where it does not vouch for the time, a loop
// whose time ends later need not be a loop when taken again later (a reset
// sets the time back to the same value on every pass): the time may not
// differ (condition FALSE), and no loop of the search closes. Differences
// next(t) - t keep the time a candidate, so a model counting clocks by them
// keeps its lassos.
hash_ptr time_divergence(KorvuEnv_ptr env, Prop_ptr prop, node_ptr time_var) {
  SexpFsm_ptr fsm = Prop_compute_ground_sexp_fsm(env, prop);
  SymbTable_ptr st = SexpFsm_get_symb_table(fsm);
  DivergingMap map;
  map[time_var];
  DivergingVarsWalker walker;
  diverging_vars_walker_init(&walker, env, time_var);
  for (node_ptr e : {SexpFsm_get_invar(fsm), SexpFsm_get_trans(fsm), Prop_get_expr(prop)}) {
    if (e != nullptr) {
      collect_diverging_vars(&walker, &map, Compile_FlattenSexpExpandDefine(st, e, nullptr));
    }
  }
  diverging_vars_walker_deinit(&walker);
  if (map.empty()) map[time_var].push_back(ExprMgr_false(wff_env_expr_mgr(env)));
  return map.begin()->second.empty() ? nullptr : diverging_vars_to_assoc(env, map);
}

// With numbers_only the bound candidates are the numbers alone, not the
// frozen variables. With on_refuted the lasso search is stepped at every
// abstract path the refiner refutes as well: in the timed validation the
// predicates over clocks and time copies may be refined many times before
// a path survives, while a real lasso as short as the refuted paths
// exists. The k-zeno commands, which report each bound they reach, keep
// the search for the paths that survive.
template <typename Run>
int kzeno_check(KorvuEnv_ptr env, Prop_ptr prop, node_ptr* bound, const HasdelZenoOpts& opts,
                bool numbers_only, bool on_refuted, Run run) {
  Ic3BroxOpts ic3{};
  Ic3_broxic3_opts_init_ltl(&ic3, env);
  ic3.compute_cex = opts.compute_cex;
  ic3.verbosity = opts.verbosity;
  ic3.max_frames = 0;
  BroxEnc_ptr enc = Brox_get_brox_encoding(env);
  HasdelArtifactLayer layer(env, kKzenoLayer);
  int res = 1;
  const bool ran = ErrorMgr_protect(node_env_error_mgr(env), [&] {
    const std::vector<node_ptr> consts = bound_candidates(env, prop, layer.table(), numbers_only);
    node_ptr factor = whole_number_bound(layer.table(), opts.time_var, consts)
                          ? layer.declare_integer("factor")
                          : layer.declare_real("factor");
    layer.commit();
    node_ptr constraint = max_constraint(env, enc, layer.table(), consts, factor);
    if (bound != nullptr) *bound = bound_of(constraint, factor);
    HasdelZenoCallbackParam param{
        opts.time_var,       factor,         constraint, opts.bmc_lockstep, opts.k_zeno_max_k,
        opts.use_bmc_prover, opts.bmc_max_k, on_refuted};
    res = run(&ic3, &param);
  });
  return ran ? res : 1;
}

void say_at_verbosity_2(KorvuEnv_ptr env, const char* fmt, node_ptr n) {
  if (!opt_verbose_level_gt(node_env_options(env), 1)) return;
  auto* printer = node_env_wff_printer(env);
  if (n == nullptr) {
    StreamMgr_print_error(node_env_streams(env), "%s", fmt);
  } else {
    StreamMgr_nprint_error(node_env_streams(env), printer, fmt, n);
  }
}

// A property of the given kind over the machine (a copy of it).
Prop_ptr prop_on(KorvuEnv_ptr env, node_ptr expr, Prop_Type type, SexpFsm_ptr fsm) {
  Prop_ptr prop = Prop_create_partial(env, expr, type);
  Prop_set_scalar_sexp_fsm(prop, fsm);
  return prop;
}

int trace_index_of(Prop_ptr prop) {
  const int trace = Prop_get_trace(prop);
  return trace != 0 ? trace - 1 : -1;
}

// An invariant checked by the SMT IC3 engine with a counterexample;
// false when the engine failed.
bool check_invar(KorvuEnv_ptr env, Prop_ptr prop, int verbosity, int max_frames) {
  Ic3BroxOpts ic3{};
  Ic3_broxic3_opts_init_invar(&ic3, env);
  ic3.compute_cex = true;
  ic3.verbosity = verbosity;
  ic3.max_frames = std::max(max_frames, 0);
  return Ic3_smt_check_invar_property(env, prop, &ic3, nullptr, nullptr) == 0;
}

}  // namespace

HasdelArtifactLayer::HasdelArtifactLayer(KorvuEnv_ptr env, const char* name)
    : env_(env), name_(name) {
  BroxEnc_ptr enc = Brox_get_brox_encoding(env);
  st_ = BaseEnc_get_symb_table(BASE_ENC(enc));
  layer_ = SymbTable_create_layer(st_, name, SYMB_LAYER_POS_DEFAULT);
  SymbTable_layer_add_to_class(st_, name, ARTIFACTS_LAYERS_CLASS);
  BddEnc_ptr bdd = BroxEnc_get_bdd_enc(enc);
  encs_ = {BASE_ENC(BoolEncClient_get_bool_enc(BOOL_ENC_CLIENT(bdd))), BASE_ENC(bdd),
           BASE_ENC(enc)};
}

node_ptr HasdelArtifactLayer::declare_real(const char* base) {
  node_ptr name = SymbTable_get_fresh_symbol_name(st_, base);
  SymbLayer_declare_state_var(layer_, name, SymbTablePkg_real_type(env_));
  return name;
}

node_ptr HasdelArtifactLayer::declare_integer(const char* base) {
  node_ptr name = SymbTable_get_fresh_symbol_name(st_, base);
  SymbLayer_declare_state_var(layer_, name, SymbTablePkg_integer_type(env_));
  return name;
}

void HasdelArtifactLayer::commit() {
  for (BaseEnc_ptr e : encs_) BaseEnc_commit_layer(e, name_);
  committed_ = true;
}

void HasdelArtifactLayer::remove() {
  if (layer_ == nullptr) return;
  if (committed_) {
    for (auto e = encs_.rbegin(); e != encs_.rend(); ++e) BaseEnc_remove_layer(*e, name_);
  }
  SymbTable_remove_layer(st_, layer_);
  layer_ = nullptr;
}

void HasdelZenoOpts_init(HasdelZenoOpts* opts, KorvuEnv_ptr) {
  opts->compute_cex = false;
  opts->verbosity = 0;
  opts->bmc_max_k = -1;
  opts->use_bmc_prover = false;
  opts->time_var = nullptr;
  opts->k_zeno_factor_var = nullptr;
  opts->kzeno_bound = nullptr;
  opts->bmc_lockstep = false;
  opts->k_zeno_max_k = -1;
}

void HasdelZenoOpts_print(FILE* file, MasterPrinter_ptr printer, HasdelZenoOpts opts) {
  auto node = [&](node_ptr n) {
    if (n == nullptr) {
      fprintf(file, "NULL");
    } else {
      print_node(printer, file, n);
    }
  };
  fprintf(file, "HasdelZenoOpts instance:\n");
  fprintf(file, "compute_cex: %s\n", opts.compute_cex ? "true" : "false");
  fprintf(file, "verbosity: %d\n", opts.verbosity);
  fprintf(file, "bmc_max_k: %d\n", opts.bmc_max_k);
  fprintf(file, "\nHasdelZenoCallbackParam:\n");
  fprintf(file, "time_var: ");
  node(opts.time_var);
  fprintf(file, "\nk_zeno_factor_var: ");
  node(opts.k_zeno_factor_var);
  fprintf(file, "\nkzeno_bound: ");
  node(opts.kzeno_bound);
  fprintf(file, "\nbmc_lockstep: %s\n", opts.bmc_lockstep ? "true" : "false");
  fprintf(file, "k_zeno_max_k: %d\n", opts.k_zeno_max_k);
}

int hasdel_check_ltl_property_kzeno(KorvuEnv_ptr env, Prop_ptr prop, node_ptr* bound,
                                    HasdelZenoOpts opts) {
  return hasdel_check_ltl_property_kzeno_with_reason(env, prop, bound, opts, nullptr);
}

int hasdel_check_ltl_property_kzeno_with_reason(KorvuEnv_ptr env, Prop_ptr prop, node_ptr* bound,
                                                HasdelZenoOpts opts, std::string* reason) {
  hash_ptr time = opts.time_var != nullptr ? time_divergence(env, prop, opts.time_var) : nullptr;
  const int res = kzeno_check(
      env, prop, bound, opts, true, false, [&](Ic3BroxOpts* ic3, HasdelZenoCallbackParam* param) {
        DivergingParam data{param, time};
        return Ic3_smt_check_ltl_property_with_reason(
            env, prop, ic3, kzeno_diverging_vars_init_callback, &data, nullptr, reason);
      });
  if (time != nullptr) diverging_vars_free_assoc(time);
  return res;
}

int hasdel_check_ltl_property_kzeno_diverging_vars(KorvuEnv_ptr env, Prop_ptr prop, node_ptr* bound,
                                                   hash_ptr diverging, NodeList_ptr out,
                                                   HasdelZenoOpts opts, std::string* reason) {
  return kzeno_check(env, prop, bound, opts, false, true,
                     [&](Ic3BroxOpts* ic3, HasdelZenoCallbackParam* param) {
                       DivergingParam data{param, diverging};
                       return Ic3_smt_check_ltl_property_with_reason(
                           env, prop, ic3, kzeno_diverging_vars_init_callback, &data, out, reason);
                     });
}

bool hasdel_check_time_var(KorvuEnv_ptr env, SymbTable_ptr st, node_ptr name) {
  if (SymbTable_is_symbol_state_var(st, name)) return true;
  auto* printer = node_env_wff_printer(env);
  StreamMgr_nprint_error(node_env_streams(env), printer,
                         SymbTable_is_symbol_declared(st, name)
                             ? "Error: time variable %N is not a state variable.\n"
                             : "Error: time variable %N is not declared.\n",
                         name);
  return false;
}

HasdelZenoStateResult* hasdel_check_zeno_state(KorvuEnv_ptr env, SexpFsm_ptr fsm, node_ptr state,
                                               HasdelZenoOpts opts) {
  ExprMgr_ptr em = wff_env_expr_mgr(env);
  SymbTable_ptr st = SexpFsm_get_symb_table(fsm);
  bool wellformed = false;
  ErrorMgr_protect(node_env_error_mgr(env), [&] {
    wellformed =
        TypeChecker_is_expression_wellformed(SymbTable_get_type_checker(st), state, nullptr);
  });
  if (!wellformed) {
    say_at_verbosity_2(env, "The state %N is not well formed.\n", state);
    return nullptr;
  }
  if (opts.time_var == nullptr || !SymbTable_is_symbol_state_var(st, opts.time_var)) {
    say_at_verbosity_2(env, "The symbol %N is not a state variable.\n", opts.time_var);
    return nullptr;
  }
  auto* result = new HasdelZenoStateResult{HASDEL_STATE_REACHABILITY_UNKNOWN, nullptr, -1};
  auto fail = [&](Prop_ptr prop) -> HasdelZenoStateResult* {
    say_at_verbosity_2(env, "Failure calling IC3.\n", nullptr);
    Prop_destroy(prop);
    delete result;
    return nullptr;
  };

  Prop_ptr reach = prop_on(env, ExprMgr_not(em, state), Prop_Invar, fsm);
  if (!check_invar(env, reach, opts.verbosity, opts.bmc_max_k)) return fail(reach);
  const Prop_Status reached = Prop_get_status(reach);
  if (reached == Prop_False) result->trace_index = trace_index_of(reach);
  Prop_destroy(reach);
  if (reached == Prop_Unchecked) return result;
  if (reached == Prop_True) {
    result->verdict = HASDEL_STATE_UNREACHABLE;
    return result;
  }

  // Reachable: G !state on the time-divergent paths means none of them
  // goes through the state.
  NodeMgr_ptr nodes = node_env_node_mgr(env);
  Prop_ptr never =
      prop_on(env, NodeMgr_find_node(nodes, G, ExprMgr_not(em, state), nullptr), Prop_Ltl, fsm);
  HasdelZenoOpts zeno = opts;
  zeno.compute_cex = true;
  zeno.bmc_lockstep = true;
  zeno.k_zeno_max_k = std::max(opts.k_zeno_max_k, 0);
  zeno.bmc_max_k = std::max(opts.bmc_max_k, 0);
  node_ptr bound = nullptr;
  if (hasdel_check_ltl_property_kzeno(env, never, &bound, zeno) != 0) return fail(never);
  switch (Prop_get_status(never)) {
    case Prop_Unchecked:
      result->verdict = HASDEL_STATE_ZENO_UNKNOWN;
      result->bound = ExprMgr_times(em, ExprMgr_number(em, zeno.k_zeno_max_k), bound);
      break;
    case Prop_True:
      result->verdict = HASDEL_STATE_ZENO;
      break;
    default:
      result->verdict = HASDEL_STATE_NON_ZENO;
      result->trace_index = trace_index_of(never);
  }
  Prop_destroy(never);
  return result;
}

HasdelClockDivergenceResult* hasdel_check_clock_divergence(KorvuEnv_ptr env, SexpFsm_ptr fsm,
                                                           node_ptr clock, node_ptr bound,
                                                           bool synthesise, int max_frames,
                                                           int verbosity) {
  if (synthesise) {
    StreamMgr_print_output(node_env_streams(env), "Synthesis is not implemented yet.");
    return nullptr;
  }
  ExprMgr_ptr em = wff_env_expr_mgr(env);
  Prop_ptr prop =
      prop_on(env, ExprMgr_le(em, clock, bound, SexpFsm_get_symb_table(fsm)), Prop_Invar, fsm);
  if (!check_invar(env, prop, verbosity, max_frames)) {
    say_at_verbosity_2(env, "Failure calling IC3.\n", nullptr);
    Prop_destroy(prop);
    return nullptr;
  }
  auto* result = new HasdelClockDivergenceResult{false, false, nullptr, -1};
  switch (Prop_get_status(prop)) {
    case Prop_Unchecked:
      break;
    case Prop_True:
      *result = {true, true, bound, -1};
      break;
    case Prop_False:
      *result = {true, false, nullptr, trace_index_of(prop)};
      break;
    default:
      Prop_destroy(prop);
      delete result;
      UTIL_REACHED_INVALID_CODE();
  }
  Prop_destroy(prop);
  return result;
}

void GR_init(KorvuEnv_ptr env) {
  tabri_log_verbose(env, "Initializing the GR package... \n");
}

void GR_quit(KorvuEnv_ptr env) {
  tabri_log_verbose(env, "Quitting the GR package... \n");
}

void Hasdel_init(KorvuEnv_ptr env) {
  tabri_log_verbose(env, "Initializing the hasdel package... \n");
}

void Hasdel_quit(KorvuEnv_ptr env) {
  tabri_log_verbose(env, "Quitting the hasdel addon... \n");
}

void Hasdel_reset(KorvuEnv_ptr env) {
  Hasdel_quit(env);
  Hasdel_init(env);
}
