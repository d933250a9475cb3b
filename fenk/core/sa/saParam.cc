/*
 * Finds the fault combinations behind a top-level event by parameter synthesis. Each fault gets
 * one or two frozen boolean parameters in a temporary layer, and a property states that the event
 * does not occur under the constraints they impose. The engine returns the region of parameter
 * values where that holds; it is then rewritten over the faults and turned into the failure
 * condition. This rewriting must come before the layer is removed, so that results name no
 * parameters. Two of the entry points go on to extract prime implicants with decision diagrams.
 */
#include "fenk/core/sa/saParam.h"

#include <map>
#include <utility>

#include "fenk/core/sa/TaskFile.h"
#include "fenk/core/sa/saCutSets.h"
#include "fenk/core/sa/saImplicants.h"
#include "fenk/core/sa/saPrimes.h"
#include "fenk/core/sa/saReports.h"
#include "fenk/core/sa/saVars.h"
#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/compile/compile_env.h"
#include "korvu/core/compile/flattening/MasterCompileFlattener.h"
#include "korvu/core/compile/symb_table/SymbLayer.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/compile/symb_table/SymbType.h"
#include "korvu/core/enc/base/BaseEnc.h"
#include "korvu/core/enc/bdd/BddEnc.h"
#include "korvu/core/enc/enc_env.h"
#include "korvu/core/node/node.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/node_kinds.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/prob/prop/Prop.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/StreamMgr.h"
#include "korvu/core/utils/invalid_code.h"
#include "korvu/core/utils/util.h"
#include "korvu/core/wff/ExprMgr.h"
#include "korvu/core/wff/wff.h"
#include "korvu/core/wff/wff_env.h"
#include "tabri/core/prob/PSynthProblem.h"
#include "tabri/core/psynth/PSynth.h"

namespace {

// Gives null for an encoding that the environment does not have, so that callers can skip it.
BaseEnc_ptr encoder(KorvuEnv_ptr env, const char* key) {
  return KorvuEnv_has_value(env, key) ? BASE_ENC(KorvuEnv_get_value(env, key)) : nullptr;
}

// The encodings a search over the parameters reads, lowest first.
std::vector<BaseEnc_ptr> encodings(KorvuEnv_ptr env, bool smt) {
  std::vector<BaseEnc_ptr> all;
  // smt changes only the last entry; a missing encoding is simply left out of the list.
  for (const char* key :
       {ENV_BOOL_ENCODER, ENV_BDD_ENCODER, smt ? ENV_BROX_ENCODER : ENV_BE_ENCODER}) {
    if (BaseEnc_ptr e = encoder(env, key)) all.push_back(e);
  }
  return all;
}

void commit_layer(KorvuEnv_ptr env, bool smt) {
  // The boolean encoding must hold the layer before the encodings built on it take it up, which
  // the order of the list ensures.
  for (BaseEnc_ptr e : encodings(env, smt)) {
    if (!BaseEnc_layer_occurs(e, SA_PARAM_LAYER)) BaseEnc_commit_layer(e, SA_PARAM_LAYER);
  }
}

// Negation normal form with the polarity pushed to the leaves; disjunctions
// and conjunctions built raw. Iterative, memoised on (node, polarity).
node_ptr nnf(KorvuEnv_ptr env, node_ptr root) {
  NodeMgr_ptr nodes = node_env_node_mgr(env);
  typedef std::pair<node_ptr, bool> Key;
  std::map<Key, node_ptr> memo;
  // The flag next to a key tells whether its operands were pushed already. For !(a | !b), the
  // outer NOT asks for its operand negatively, the OR becomes AND, a becomes !a, and the inner NOT
  // flips the polarity back so that b stays plain: !a & b.
  std::vector<std::pair<Key, bool>> stack{{{root, true}, false}};
  while (!stack.empty()) {
    auto [key, expanded] = stack.back();
    stack.pop_back();
    // A shared subterm can be pushed several times before it is finished; the later copies end
    // here.
    if (memo.count(key) != 0) continue;
    auto [e, positive] = key;
    const int kind = node_get_type(e);
    if (kind == NOT) {
      const Key child{car(e), !positive};
      if (memo.count(child) != 0) {
        memo[key] = memo[child];
      } else {
        stack.push_back({key, true});
        stack.push_back({child, false});
      }
      continue;
    }
    if (kind != AND && kind != OR) {
      // Anything other than NOT, AND and OR is a leaf, constants included, so a negated TRUE stays
      // a NOT over TRUE.
      memo[key] = positive ? e : NodeMgr_find_node(nodes, NOT, e, nullptr);
      continue;
    }
    const Key left{car(e), positive};
    const Key right{cdr(e), positive};
    if (!expanded) {
      // The node goes back underneath its operands, so that both are in the memo when it comes up
      // again.
      stack.push_back({key, true});
      stack.push_back({right, false});
      stack.push_back({left, false});
      continue;
    }
    // Positive polarity keeps the connective and negative polarity swaps it: a negated OR gives
    // AND, a negated AND gives OR.
    const int out = (kind == OR) == positive ? OR : AND;
    memo[key] = NodeMgr_find_node(nodes, out, memo.at(left), memo.at(right));
  }
  return memo.at({root, true});
}

// The complement of an NNF expression with the parameters replaced by their
// meanings: the de Morgan dual with every literal negated.
node_ptr dual_substitution(KorvuEnv_ptr env, node_ptr root, const SaParamMap& map) {
  NodeMgr_ptr nodes = node_env_node_mgr(env);
  ExprMgr_ptr em = wff_env_expr_mgr(env);
  std::map<node_ptr, node_ptr> memo;
  std::vector<std::pair<node_ptr, bool>> stack{{root, false}};
  while (!stack.empty()) {
    auto [e, expanded] = stack.back();
    stack.pop_back();
    if (memo.count(e) != 0) continue;
    // Parameters are looked up before the kind is tested, because a bare name is none of the kinds
    // accepted below. With d1 and d2 meaning !f1 and !f2, the region d1 & d2 comes out as f1 | f2.
    auto meaning = map.find(e);
    if (meaning != map.end()) {
      memo[e] = ExprMgr_not(em, meaning->second);
      continue;
    }
    const int kind = node_get_type(e);
    if (kind == TRUE || kind == FALSE) {
      memo[e] = kind == TRUE ? ExprMgr_false(em) : ExprMgr_true(em);
      continue;
    }
    // A name that is not in the map ends here, as does a connective that nnf kept as a leaf.
    if (kind != AND && kind != OR && kind != NOT) UTIL_REACHED_INVALID_CODE();
    if (!expanded) {
      stack.push_back({e, true});
      if (kind != NOT) stack.push_back({cdr(e), false});
      stack.push_back({car(e), false});
      continue;
    }
    if (kind == NOT) {
      // The operand is already complemented, so negating it once more complements the NOT: for !p
      // the result is the meaning of p.
      memo[e] = ExprMgr_not(em, memo.at(car(e)));
    } else {
      memo[e] = NodeMgr_find_node(nodes, kind == OR ? AND : OR, memo.at(car(e)), memo.at(cdr(e)));
    }
  }
  return memo.at(root);
}

// The engine's trampolines: the layer callback records that it ran.
bool on_region(node_ptr literals, void* data) {
  auto* l = static_cast<SaParamListener*>(data);
  // A listener without a region handler answers true, the same as a handler that returns true.
  return l->region == nullptr || l->region(literals, l->data);
}
bool on_layer(int layer, void* data) {
  auto* l = static_cast<SaParamListener*>(data);
  // Set even when there is no layer handler, because compute_param_region reads it to decide on
  // the replay.
  l->layer_called = true;
  return l->layer == nullptr || l->layer(layer, l->data);
}

// The region of the TLE property by parameter synthesis, null when none.
node_ptr synthesize(KorvuEnv_ptr env, Prop_ptr tle, Olist_ptr params, uint32_t engine, int bound,
                    bool flag, SaParamListener* listener) {
  PSynthOptions options;
  PSynth_init_options(&options);
  options.engine = engine;
  options.allow_bmc = true;
  options.monotonic_atmost = bound;
  options.monotonic_layering = flag;
  options.rewrite_property = false;
  PSynthProblem_ptr problem = PSynthProblem_create(env, nullptr, nullptr, params, PSYNTH_UNIVERSAL,
                                                   2, tle, PSYNTH_OPT_NONE, nullptr);
  PSynthCallbacks callbacks{on_region, on_layer, listener};
  try {
    // The trampolines read the listener without a null test, so they are installed only when there
    // is one.
    if (listener != nullptr) {
      PSynth_resolve_problem_w_callbacks(problem, &options, &callbacks);
    } else {
      PSynth_resolve_problem(problem, &options);
    }
  } catch (...) {
    PSynthProblem_destroy(problem);
    throw;
  }
  // The region has to be fetched while the problem still exists.
  node_ptr region = PSynthProblem_get_region(problem);
  PSynthProblem_destroy(problem);
  return region;
}

// Layered searches and LTL properties go through bounded model checking
// completed by IC3 (k-liveness for LTL), plain invariants through IC3.
uint32_t engine_for(Prop_ptr prop, bool smt, bool layering) {
  // Layering outranks the property type: a layered invariant without smt gets
  // PSYNTH_ENGINE_BMC_IC3_KLIVE, not PSYNTH_ENGINE_IC3.
  if (layering || Prop_get_type(prop) == Prop_Ltl) {
    return smt ? PSYNTH_ENGINE_SMT_BMC_IC3 : PSYNTH_ENGINE_BMC_IC3_KLIVE;
  }
  return smt ? PSYNTH_ENGINE_SMT_IC3 : PSYNTH_ENGINE_IC3;
}

}  // namespace

// Declares the parameters in a new layer, which the caller must hand to remove_param_layer when
// done. create_tle_property finds parameters by position, so the order of appending matters: with
// happened set, faults f and g give disabled f, happened f, disabled g, happened g.
SymbLayer_ptr create_param_list(KorvuEnv_ptr env, const std::vector<node_ptr>& faults,
                                bool happened, Olist_ptr params, SaParamMap* map) {
  SymbTable_ptr st = compile_env_symb_table(env);
  ExprMgr_ptr em = wff_env_expr_mgr(env);
  SymbLayer_ptr layer = SymbTable_create_layer(st, SA_PARAM_LAYER, SYMB_LAYER_POS_DEFAULT);
  SymbTable_layer_add_to_class(st, SA_PARAM_LAYER, MODEL_LAYERS_CLASS);
  auto declare = [&](const char* prefix, node_ptr meaning) {
    node_ptr p = SymbTable_get_fresh_symbol_name(st, prefix);
    SymbLayer_declare_frozen_var(layer, p, SymbType_create(env, SYMB_TYPE_BOOLEAN, nullptr));
    Olist_append(params, p);
    (*map)[p] = meaning;
  };
  for (node_ptr f : faults) {
    // The map records what each parameter says about its fault: "disabled" stands for !f and
    // "happened" for f.
    declare("sa_param_fault_disabled", ExprMgr_not(em, f));
    if (happened) declare("sa_param_fault_happened", f);
  }
  return layer;
}

// Takes the layer out of the encodings from the top down, the reverse of commit_layer, and out of
// the symbol table last. Both alternatives for the uppermost encoding are tried, since the caller
// does not say which was used. The occurrence test also makes this work when the layer was
// committed only in part.
void remove_param_layer(KorvuEnv_ptr env, SymbLayer_ptr layer) {
  for (const char* key : {ENV_BROX_ENCODER, ENV_BE_ENCODER, ENV_BDD_ENCODER, ENV_BOOL_ENCODER}) {
    BaseEnc_ptr e = encoder(env, key);
    if (e != nullptr && BaseEnc_layer_occurs(e, SA_PARAM_LAYER)) {
      BaseEnc_remove_layer(e, SA_PARAM_LAYER);
    }
  }
  SymbTable_remove_layer(compile_env_symb_table(env), layer);
}

// The body says that if the constraints c hold, the expression of prop does not. That expression
// is the event, so the parameter values satisfying the new property are those under which the
// event cannot occur.
Prop_ptr create_tle_property(KorvuEnv_ptr env, Prop_ptr prop, bool temporal, bool happened,
                             const std::vector<node_ptr>& faults, Olist_ptr params) {
  ExprMgr_ptr em = wff_env_expr_mgr(env);
  NodeMgr_ptr nodes = node_env_node_mgr(env);
  // An invariant is checked at each state already and takes no temporal operator. In an LTL body a
  // bare constraint would bind only the first state, so it is put under a globally operator when
  // temporal is set.
  const bool wrap = temporal && Prop_get_type(prop) != Prop_Invar;
  std::vector<node_ptr> ps;
  OLIST_FOREACH(params, it) ps.push_back(static_cast<node_ptr>(Oiter_element(it)));
  const size_t step = happened ? 2 : 1;
  // Faults and parameters are matched by index below: with happened set, the fault at index 2 owns
  // entries 4 and 5. A list of another length would pair them wrongly.
  if (ps.size() != faults.size() * step) UTIL_REACHED_INVALID_CODE();
  node_ptr c = ExprMgr_true(em);
  for (size_t i = 0; i < faults.size(); ++i) {
    node_ptr f = faults[i];
    node_ptr d = ps[i * step];
    node_ptr forbidden = ExprMgr_implies(em, f, ExprMgr_not(em, d));
    c = ExprMgr_and(em, c, wrap ? Wff_make_globally(nodes, forbidden) : forbidden);
    // With one parameter per fault, a false d merely permits the fault. The second one, h,
    // requires it, so that the region can tell a present fault from an absent one.
    if (!happened) continue;
    node_ptr h = ps[i * step + 1];
    c = ExprMgr_and(em, c, ExprMgr_implies(em, h, f));
    // Exactly one of d and h has to be true. Where they are equal, c is false and the body holds
    // trivially, so these values land in the region and drop out when it is complemented.
    c = ExprMgr_and(em, c, ExprMgr_xor(em, d, h));
  }
  node_ptr body = ExprMgr_implies(em, c, ExprMgr_not(em, Prop_get_expr_core(prop)));
  Prop_ptr tle = Prop_create_partial(env, body, Prop_get_type(prop));
  // The new property takes over the machines of prop, so that both speak about the same model; the
  // environment's machines serve when prop has none.
  if (Prop_get_scalar_sexp_fsm(prop) == nullptr) {
    Prop_set_environment_fsms(env, tle);
  } else {
    Prop_set_scalar_sexp_fsm(tle, Prop_get_scalar_sexp_fsm(prop));
    Prop_set_bool_sexp_fsm(tle, Prop_get_bool_sexp_fsm(prop));
  }
  return tle;
}

node_ptr param_region_complement(KorvuEnv_ptr env, node_ptr region, const SaParamMap& map) {
  // nnf has to run first, because dual_substitution accepts only AND, OR, NOT, constants and names
  // in the map.
  return dual_substitution(env, nnf(env, region), map);
}

// Keeps the connectives, unlike param_region_complement: with d1 and d2 meaning !f1 and !f2, d1 |
// d2 becomes !f1 | !f2. That still describes the side where the event cannot occur, and the caller
// negates it.
node_ptr param_region_to_hvar(KorvuEnv_ptr env, node_ptr region, const SaParamMap& map) {
  if (region == nullptr) return nullptr;
  ExprMgr_ptr em = wff_env_expr_mgr(env);
  NodeMgr_ptr nodes = node_env_node_mgr(env);
  std::map<node_ptr, node_ptr> memo;
  std::vector<std::pair<node_ptr, bool>> stack{{region, false}};
  while (!stack.empty()) {
    auto [e, expanded] = stack.back();
    stack.pop_back();
    if (memo.count(e) != 0) continue;
    const int kind = node_get_type(e);
    if (kind == TRUE || kind == FALSE) {
      memo[e] = kind == TRUE ? ExprMgr_false(em) : ExprMgr_true(em);
      continue;
    }
    // The walk has to stop at names and numbers, whose contents are not operands. A dotted name is
    // looked up as a whole, and a name that is not in the map stays as it is.
    if (kind == NUMBER || kind == ATOM || kind == DOT) {
      auto meaning = map.find(e);
      memo[e] = meaning == map.end() ? e : meaning->second;
      continue;
    }
    node_ptr l = car(e);
    node_ptr r = cdr(e);
    if (l == nullptr) {
      memo[e] = e;
      continue;
    }
    if (!expanded) {
      stack.push_back({e, true});
      if (r != nullptr) stack.push_back({r, false});
      stack.push_back({l, false});
      continue;
    }
    // A missing right operand, as under NOT, was never pushed and stays null.
    memo[e] = NodeMgr_find_node(nodes, kind, memo.at(l), r == nullptr ? nullptr : memo.at(r));
  }
  return memo.at(region);
}

// Returns the failure condition over the faults, or null when synthesis gives no region. The
// parameter list and the layer are released on both the normal and the exceptional way out.
node_ptr compute_param_region(KorvuEnv_ptr env, Prop_ptr prop, const std::vector<node_ptr>& faults,
                              bool happened, int bound, bool smt, bool layering,
                              bool synthesis_flag, SaParamListener* listener) {
  OptsHandler_ptr opts = node_env_options(env);
  StreamMgr_ptr streams = node_env_streams(env);
  const bool verbose = opt_verbose_level_gt(opts, 1);
  const long start = util_cpu_time();
  if (verbose) {
    StreamMgr_print_error(streams, "Computing parameter region...");
    StreamMgr_flush_streams(streams);
  }
  Olist_ptr params = Olist_create();
  SaParamMap map;
  SymbLayer_ptr layer = create_param_list(env, faults, happened, params, &map);
  node_ptr region = nullptr;
  node_ptr result = nullptr;
  long synthesized = start;
  try {
    commit_layer(env, smt);
    Prop_ptr tle = create_tle_property(env, prop, true, happened, faults, params);
    const uint32_t engine = engine_for(prop, smt, layering);
    // Set before the search because the callbacks run inside it. The map belongs to this call, so
    // the pointer is of use only until it returns.
    if (listener != nullptr) listener->map = &map;
    region = synthesize(env, tle, params, engine, bound, synthesis_flag, listener);
    // If a layered search ended without reporting a layer, the replay handler gets its turn here,
    // while the parameters are still declared.
    if (layering && listener != nullptr && !listener->layer_called && listener->replay != nullptr) {
      listener->replay(listener->data);
    }
    synthesized = util_cpu_time();
    // Replaces the parameters by their meanings while the layer still exists; the result outlives
    // it and must not mention them.
    if (region != nullptr) result = param_region_complement(env, region, map);
  } catch (...) {
    Olist_destroy(params);
    remove_param_layer(env, layer);
    throw;
  }
  Olist_destroy(params);
  remove_param_layer(env, layer);
  if (verbose) {
    const long end = util_cpu_time();
    StreamMgr_print_error(streams, "DONE (total: %.2f, param: %.2f, bdd: %.2f)\n",
                          (end - start) / 1000.0, (synthesized - start) / 1000.0,
                          (end - synthesized) / 1000.0);
    StreamMgr_flush_streams(streams);
  }
  return result;
}

node_ptr ComputeFaultTreeAsRegion(KorvuEnv_ptr env, Prop_ptr prop,
                                  const std::vector<node_ptr>& faults, bool synthesis_flag,
                                  bool happened, int bound) {
  return compute_param_region(env, prop, faults, happened, bound, true, false, synthesis_flag,
                              nullptr);
}

node_ptr ComputeFaultsDeps_DPARAM(KorvuEnv_ptr env, node_ptr formula, int,
                                  bool (*predicate)(KorvuEnv_ptr, const char*), int algorithm,
                                  const std::vector<node_ptr>* given) {
  if (algorithm != 7 && algorithm != 8) {
    ErrorMgr_rpterr(node_env_error_mgr(env), "Algorithm %d not supported yet", algorithm);
  }
  ExprMgr_ptr em = wff_env_expr_mgr(env);
  auto* enc = enc_env_bdd_encoder(env);
  DDMgr_ptr dd = BddEnc_get_dd_manager(enc);
  std::vector<node_ptr> faults;
  // A given list takes the place of the search by predicate.
  if (given != nullptr) {
    faults = *given;
  } else {
    ComputeVariableListExpr(env, formula, predicate, &faults);
  }
  Prop_ptr prop = Prop_create_partial(env, formula, Prop_Ltl);
  Prop_set_environment_fsms(env, prop);
  Olist_ptr params = Olist_create();
  SaParamMap map;
  SymbLayer_ptr layer = create_param_list(env, faults, false, params, &map);
  node_ptr result = nullptr;
  auto clean_up = [&] {
    Olist_destroy(params);
    Prop_destroy(prop);
    remove_param_layer(env, layer);
  };
  try {
    commit_layer(env, false);
    Prop_ptr tle = create_tle_property(env, prop, false, false, faults, params);
    // Algorithm 7 runs bounded model checking alone, 8 the combination with IC3.
    const uint32_t engine = algorithm == 7 ? PSYNTH_ENGINE_BMC : PSYNTH_ENGINE_BMC_IC3_KLIVE;
    node_ptr region = synthesize(env, tle, params, engine, -1, false, nullptr);
    node_ptr safe = param_region_to_hvar(env, region, map);
    // A constant needs no cover and is returned directly. param_region_to_hvar has already swapped
    // it: when all parameter values rule out the event, the region TRUE arrives here as FALSE,
    // which is the failure condition.
    if (safe == nullptr || ExprMgr_is_true(em, safe) || ExprMgr_is_false(em, safe)) {
      result = safe;
    } else {
      // The failure condition's prime cover: the minimal cut sets of a
      // monotone search.
      bdd_ptr failing = BddEnc_expr_to_bdd(enc, ExprMgr_not(em, safe), nullptr);
      add_ptr f = bdd_to_add(dd, failing);
      bdd_free(dd, failing);
      std::vector<add_ptr> cubes = compute_primes(dd, f);
      add_free(dd, f);
      // FALSE is the neutral start for the disjunction of the cubes. If safe is !f1 | !f2, failing
      // is f1 & f2 and there is one cube; if safe is !f1 & !f2, there are two cubes and the result
      // is f1 | f2.
      result = ExprMgr_false(em);
      for (add_ptr cube : cubes) {
        bdd_ptr b = add_to_bdd(dd, cube);
        result = ExprMgr_or(em, result, BddEnc_bdd_to_expr(enc, b));
        bdd_free(dd, b);
        add_free(dd, cube);
      }
    }
  } catch (...) {
    clean_up();
    throw;
  }
  clean_up();
  return result;
}

// Returns 0 on success, 1 when synthesis gives no region or the report file cannot be opened, and
// otherwise the status of print_prime_implicants. An empty list of failure variables only causes a
// warning, and the analysis goes on.
int ComputePrimeImplicantsParam(KorvuEnv_ptr env, Prop_ptr prop, bool build_tree, bool traces,
                                const char* file, const char* file_base, bool smt,
                                FaultTree_ptr* tree) {
  StreamMgr_ptr streams = node_env_streams(env);
  auto* enc = enc_env_bdd_encoder(env);
  DDMgr_ptr dd = BddEnc_get_dd_manager(enc);
  const std::vector<node_ptr> failures = get_failure_variables(env, enc, is_failure_var);
  if (failures.empty())
    StreamMgr_print_error(streams, "\nWarning: no failure variables in current model\n");
  // happened is set, so implicants can contain absent faults as well as present ones. The result
  // is the failure condition itself and is not negated again, unlike the region in
  // ComputeFaultsDeps_DPARAM.
  node_ptr failure = compute_param_region(env, prop, failures, true, -1, smt, false, true, nullptr);
  if (failure == nullptr) return 1;
  auto progress = [&](const char* text) {
    StreamMgr_print_output(streams, "%s", text);
    StreamMgr_flush_streams(streams);
  };
  progress("\nConverting final specification into add ... ");
  bdd_ptr failing = BddEnc_expr_to_bdd(enc, failure, nullptr);
  add_ptr f = bdd_to_add(dd, failing);
  bdd_free(dd, failing);
  progress("done!\n");
  progress("\nComputing prime implicants ... ");
  std::vector<add_ptr> cubes = compute_primes(dd, f);
  add_free(dd, f);
  StreamMgr_print_output(streams, "done! [#%d add cubes]\n", static_cast<int>(cubes.size()));
  progress("\nBuilding primes set ... ");
  // The constraint handed to the builder is TRUE, since all combinations of faults are admitted
  // here.
  bdd_ptr anything = bdd_true(dd);
  add_ptr add_anything = bdd_to_add(dd, anything);
  ImplicantSet primes = build_primes_set(enc, &cubes, failures, add_anything, anything);
  add_free(dd, add_anything);
  bdd_free(dd, anything);
  StreamMgr_print_output(streams, "done! [#%d implicants]\n", static_cast<int>(primes.size()));
  progress("\nCalling simplification procedure ... ");
  primes = simplify_implicant_set(primes);
  StreamMgr_print_output(streams, "done! [#%d implicants]\n", static_cast<int>(primes.size()));
  StreamMgr_flush_streams(streams);
  auto* st = compile_env_symb_table(env);
  node_ptr top = Compile_FlattenSexp(st, Prop_get_expr_core(prop), nullptr);
  // The file is opened only after the implicants are computed, so a bad file name shows up late,
  // but a failed synthesis never gets as far as opening it.
  SaReportFile report(env, file);
  if (report.failed(file)) {
    StreamMgr_print_error(streams, "Unable to open file \"%s\".\n", file);
    return 1;
  }
  const SaTraceRequest request{prop, top, &failures, file_base};
  // Without traces the encoding plays no part; with them, smt picks the same kind of engine as for
  // the synthesis.
  const int mode = !traces ? SA_TRACE_NONE : smt ? SA_TRACE_SMT_BMC : SA_TRACE_SAT_BMC;
  std::vector<SaAssignments> lists;
  SaOrderCounters counters{};
  const int status = print_prime_implicants(env, top, primes, &lists, &counters, mode, &request);
  if (status != 0) return status;
  print_pi_order(env, nullptr, counters);
  report.close();
  TaskInfo_ptr task = TRAVINE_get_task_info(env);
  // The tree is built only on request, with a place to put it and with task information present;
  // otherwise *tree keeps what the caller stored there.
  if (build_tree && tree != nullptr && task != nullptr) {
    *tree = PrimesSet2FaultTree(task, enc, primes, failures, top);
  }
  return 0;
}
