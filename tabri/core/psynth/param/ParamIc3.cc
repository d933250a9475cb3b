/*
 * Computes the parameter values under which a property holds by running one IC3 engine through the
 * bridge and collecting its answer in hooks. Each route chooses the property to check, puts a
 * ParamIc3Data on its stack and passes the address to the bridge. The setup hook declares the
 * parameters, sets the options and stores the converter or encoder that later callbacks need; the
 * result hook writes the region. At the end, finish complements that region for existential
 * problems. The Boolean route translates AIGER literals and the SMT route translates solver terms;
 * both can forward intermediate cubes and layers to the caller.
 */
#include "tabri/core/psynth/param/ParamIc3.h"

#include <string>

#include "ic3smt/ic3smt.h"
#include "korvu/core/bmc/bmc.h"
#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/compile/compile_env.h"
#include "korvu/core/enc/enc_env.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/node_kinds.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/prob/prop/Prop.h"
#include "korvu/core/utils/StreamMgr.h"
#include "korvu/core/wff/ExprMgr.h"
#include "korvu/core/wff/wff_env.h"
#include "quorvex/aiger/Aiger.h"
#include "quorvex/quorvex.h"
#include "smtsolver/api/quendle.h"
#include "tabri/core/aig/smv2aig.h"
#include "tabri/core/ic3/ic3Quorvex.h"
#include "tabri/core/ic3/ic3Smt.h"
#include "tabri/core/quendle/bmc/bmcUtils.h"
#include "tabri/core/quendle/enc/BroxEnc.h"

namespace {

// What the bridge's hooks share with the route: filled by the setup hook,
// the region set by the result hook.
struct ParamIc3Data {
  KorvuEnv_ptr env;
  Prop_ptr property;
  Olist_ptr params;
  ParamRegionConfig config;
  // Stays null unless a result hook reaches an answer; finish passes that null on to the caller.
  node_ptr region;
  quorvex_handle** handle;
  // Set on the Boolean route only, where literal_expr needs it.
  Smv2Aig_ptr converter;
  brox_ic3* smt_handle;
  // Set on the SMT route only, where the region callback needs it to turn terms into expressions.
  BroxEnc_ptr encoder;
};

// One callback is enough to register both hooks with the engine, so each hook tests its own
// pointer again.
bool has_forwarding(const ParamRegionConfig& config) {
  return config.region_callback != nullptr || config.layer_callback != nullptr;
}

// The model variable of an AIGER literal, negated for odd literals.
node_ptr literal_expr(ParamIc3Data* data, int lit) {
  Smv2Aig_ptr conv = data->converter;
  const bool reencoded = quorvex::aiger_is_reencoded(Smv2Aig_get_aiger_manager(conv));
  // Clearing the lowest bit gives the positive literal to look up: 7 becomes 6, and as 7 is odd
  // the variable found for 6 is returned negated.
  node_ptr var = Smv2Aig_lit_to_var(conv, static_cast<unsigned>(lit) & ~1u, reencoded);
  return (lit & 1) != 0 ? ExprMgr_not(wff_env_expr_mgr(data->env), var) : var;
}

int param_ic3_layer_callback(int layer, void* user) {
  auto* data = static_cast<ParamIc3Data*>(user);
  // Without a layer callback the answer is 1, the same as from a callback that returns true, so
  // the search goes on.
  if (data->config.layer_callback == nullptr) return 1;
  return data->config.layer_callback(layer, data->config.callback_data) ? 1 : 0;
}

// Forwards the cube as a list of its literals.
int forward_cube(ParamIc3Data* data, node_ptr literals) {
  NodeMgr_ptr nodes = node_env_node_mgr(data->env);
  const bool go_on = data->config.region_callback(literals, data->config.callback_data);
  // The list cells are released as soon as the callback returns, so a callback that needs the cube
  // later has to copy the list.
  free_list(nodes, literals);
  return go_on ? 1 : 0;
}

int param_ic3_region_callback(const int* lits, void* user) {
  auto* data = static_cast<ParamIc3Data*>(user);
  if (data->config.region_callback == nullptr) return 1;
  NodeMgr_ptr nodes = node_env_node_mgr(data->env);
  node_ptr list = new_list();
  // The array ends at the first 0. Consing leaves the last literal in front, so the list is
  // reversed before it is forwarded: 4, 7, 0 arrives as the variable of 4, then the negated
  // variable of 6.
  for (const int* l = lits; *l != 0; ++l) list = NodeMgr_cons(nodes, literal_expr(data, *l), list);
  return forward_cube(data, reverse(list));
}

// The conjuncts of nested conjunctions, left before right, prepended in
// reverse onto list.
node_ptr conjuncts(node_ptr e, NodeMgr_ptr nodes, node_ptr list) {
  if (e != nullptr && node_get_type(e) == AND) {
    // The left part goes on first and the right part on top of it: (a & b) & c gives c, b, a,
    // which the caller's reverse turns into a, b, c. An expression that is no conjunction adds one
    // element.
    return conjuncts(cdr(e), nodes, conjuncts(car(e), nodes, list));
  }
  return NodeMgr_cons(nodes, e, list);
}

int param_ic3_smt_region_callback(brox_term region, void* user) {
  auto* data = static_cast<ParamIc3Data*>(user);
  if (data->config.region_callback == nullptr) return 1;
  auto* st = compile_env_symb_table(data->env);
  // Negation normal form moves negations down to the atoms and so exposes conjunctions hidden
  // below them: !(a | b) becomes !a & !b and is forwarded as two elements.
  node_ptr expr = brox_bmc_make_nnf(st, BroxEnc_term_to_untimed_expr(data->encoder, region));
  NodeMgr_ptr nodes = node_env_node_mgr(data->env);
  return forward_cube(data, reverse(conjuncts(expr, nodes, new_list())));
}

int param_ic3_setup_fun(Smv2Aig_ptr converter, quorvex_handle** handle, int, void* user) {
  auto* data = static_cast<ParamIc3Data*>(user);
  data->converter = converter;
  data->handle = handle;
  quorvex_handle* h = *handle;
  std::string list;
  OLIST_FOREACH(data->params, it) {
    auto* param = static_cast<node_ptr>(Oiter_element(it));
    // An AIGER literal is twice the variable index plus a sign bit, so halving gives the index:
    // literals 14 and 18 yield the text "7 9 ".
    list += std::to_string(Smv2Aig_var_to_lit(converter, param) / 2);
    list += ' ';
  }
  quorvex_setopt(h, "-paramic3-params-list", list.c_str());
  if (data->config.monotonicity == PARAM_MONOTONICITY_NEGATIVE) {
    quorvex_setopt(h, "-paramic3-monotonic", "1");
    quorvex_setopt(h, "-paramic3-monotonic-layering", "1");
    // The library reads the bound unsigned: no limit is its largest value.
    const std::string atmost = std::to_string(static_cast<unsigned>(data->config.monotonic_atmost));
    // With a 32-bit unsigned, the default of -1 is passed as 4294967295.
    quorvex_setopt(h, "-paramic3-monotonic-atmost", atmost.c_str());
  }
  const std::string depth = std::to_string(get_bmc_pb_length(node_env_options(data->env)));
  quorvex_setopt(h, "-parambmc-maxdepth", depth.c_str());
  quorvex_setopt(h, "-bmc-incr-unroll", "0");
  if (has_forwarding(data->config)) {
    // data is a local of param_ic3_do_compute_region, so the engine may call these hooks only
    // until the bridge call there returns.
    quorvex_set_param_region_callbacks(h, param_ic3_region_callback, param_ic3_layer_callback,
                                       data);
  }
  quorvex_setopt(h, "-u", "1");
  return 0;
}

// The witness of a holding run: clauses of literals, each ended by 0,
// the list by an empty clause; the region is their conjunction.
int param_ic3_witness_fun(Smv2Aig_ptr, quorvex_handle** handle, int code, void* user) {
  auto* data = static_cast<ParamIc3Data*>(user);
  ExprMgr_ptr em = wff_env_expr_mgr(data->env);
  // Code 1 gives the empty region, which finish turns into TRUE for an existential problem. Other
  // nonzero codes are handed back with the region still null.
  if (code == 1) {
    data->region = ExprMgr_false(em);
    return 0;
  }
  if (code != 0) return code;
  int* witness = quorvex_witness(*handle);
  if (witness == nullptr) return -1;
  node_ptr region = ExprMgr_true(em);
  // The inner loop stops on the 0 that ends a clause and the outer step skips it, so a 0 met by
  // the outer test is the empty clause that ends the list. With a for literal 4 and b for 6, the
  // array 4 7 0 6 0 0 reads as (a | !b) & b. An array that starts with 0 leaves the region TRUE.
  for (const int* w = witness; *w != 0; ++w) {
    node_ptr clause = ExprMgr_false(em);
    for (; *w != 0; ++w) clause = ExprMgr_or(em, clause, literal_expr(data, *w));
    region = ExprMgr_and(em, region, clause);
  }
  quorvex_free(witness);
  data->region = region;
  return 0;
}

int param_ic3_smt_setup_fun(brox_ic3* ic3, BroxEnc_ptr enc, int, void* user) {
  auto* data = static_cast<ParamIc3Data*>(user);
  data->smt_handle = ic3;
  data->encoder = enc;
  const brox_type boolean = brox_get_bool_type(BroxEnc_get_environment(enc));
  bool all_boolean = true;
  OLIST_FOREACH(data->params, it) {
    brox_term t = BroxEnc_expr_to_term(enc, static_cast<node_ptr>(Oiter_element(it)));
    if (BROX_ERROR_TERM(t)) return -1;
    // A single parameter of another type clears the flag, which selects the value given to
    // brox_ic3_init at the end.
    if (!brox_type_equals(brox_term_get_type(t), boolean)) all_boolean = false;
    if (brox_ic3_add_param(*ic3, t) != 0) return -1;
  }
  const ParamRegionConfig& c = data->config;
  const bool layering = c.monotonicity != PARAM_MONOTONICITY_NONE && c.monotonic_layering;
  // A refused option ends the setup with -1 before the engine is initialised.
  if (brox_ic3_setopt(*ic3, "ic3param.param_blk_ptrace", "false") != 0 ||
      brox_ic3_setopt(*ic3, "ic3param.param_minreg", "false") != 0 ||
      brox_ic3_setopt(*ic3, "ic3param.param_monotonic",
                      c.monotonicity == PARAM_MONOTONICITY_NEGATIVE ? "true" : "false") != 0) {
    return -1;
  }
  // A negative bound leaves the option unset, while 0 is passed on as a real limit.
  if (c.monotonic_atmost >= 0 && brox_ic3_setopt(*ic3, "ic3param.param_monotonic_atmost",
                                                 std::to_string(c.monotonic_atmost).c_str()) != 0) {
    return -1;
  }
  if (brox_ic3_setopt(*ic3, "ic3param.param_monotonic_layering", layering ? "true" : "false") !=
      0) {
    return -1;
  }
  if (get_verbose_level(node_env_options(data->env)) > 1) brox_ic3_set_verbosity(*ic3, 1);
  if (has_forwarding(c) &&
      brox_ic3_set_param_region_callbacks(*ic3, param_ic3_smt_region_callback,
                                          param_ic3_layer_callback, data) != 0) {
    return -1;
  }
  // 255 tells the bridge the engine is initialised already.
  return brox_ic3_init(*ic3, all_boolean ? 3 : 2) == 0 ? 255 : -1;
}

int param_ic3_smt_witness_fun(brox_ic3* ic3, BroxEnc_ptr enc, int code, void* user) {
  auto* data = static_cast<ParamIc3Data*>(user);
  if (code == 1) {
    data->region = ExprMgr_false(wff_env_expr_mgr(data->env));
    return 0;
  }
  if (code != 0) {
    StreamMgr_print_error(node_env_streams(data->env), "Parameter syntesis failure: %s\n",
                          brox_ic3_last_error_message(*ic3));
    return code;
  }
  brox_term* witness = brox_ic3_witness(*ic3);
  if (witness == nullptr) return -1;
  // The term is translated before brox_free releases the array that holds it.
  data->region = BroxEnc_term_to_untimed_expr(enc, witness[0]);
  brox_free(witness);
  return 0;
}

// The checked property's region, complemented for existential problems
// (whose engine checked the negated property).
node_ptr finish(KorvuEnv_ptr env, Prop_ptr checked, const ParamIc3Data& data) {
  // For a universal problem, checked is the caller's own property and must survive; otherwise it
  // is the negated one made by get_prop_tocheck. The engine's region then says where the negation
  // holds, so the complement is the answer. A null region stays null, since a missing answer has
  // no complement.
  if (data.config.universal) return data.region;
  Prop_destroy(checked);
  return data.region == nullptr ? nullptr : ExprMgr_not(wff_env_expr_mgr(env), data.region);
}

ParamIc3Data make_data(KorvuEnv_ptr env, Prop_ptr checked, Olist_ptr params,
                       const ParamRegionConfig& config) {
  // The values follow the field order of ParamIc3Data, so a change to that order has to be
  // repeated here.
  return ParamIc3Data{env, checked, params, config, nullptr, nullptr, nullptr, nullptr, nullptr};
}

}  // namespace

Prop_ptr get_prop_tocheck(KorvuEnv_ptr env, Prop_ptr prop, const ParamRegionConfig* config) {
  if (config->universal) return prop;
  // The partial property receives only an expression and a type, so the state machines are carried
  // over one by one below.
  Prop_ptr negated = Prop_create_partial(
      env, ExprMgr_not(wff_env_expr_mgr(env), Prop_get_expr(prop)), Prop_get_type(prop));
  Prop_set_scalar_sexp_fsm(negated, Prop_get_scalar_sexp_fsm(prop));
  Prop_set_bool_sexp_fsm(negated, Prop_get_bool_sexp_fsm(prop));
  Prop_set_bdd_fsm(negated, Prop_get_bdd_fsm(prop));
  Prop_set_be_fsm(negated, Prop_get_be_fsm(prop));
  return negated;
}

node_ptr param_ic3_compute_region(KorvuEnv_ptr env, Prop_ptr prop, Olist_ptr params,
                                  ParamRegionConfig config) {
  return param_ic3_do_compute_region(env, prop, params, "paramic3", config);
}

node_ptr param_bmc_ic3_compute_region(KorvuEnv_ptr env, Prop_ptr prop, Olist_ptr params,
                                      ParamRegionConfig config) {
  return param_ic3_do_compute_region(env, prop, params, "parambmcic3", config);
}

node_ptr param_ic3_do_compute_region(KorvuEnv_ptr env, Prop_ptr prop, Olist_ptr params,
                                     const char* algorithm, ParamRegionConfig config) {
  Ic3QuorvexOpts opts;
  Ic3_quorvex_opts_init_invar(&opts, env);
  opts.compute_cex = false;
  opts.preprocess_level = 0;
  opts.algorithm = algorithm;
  opts.verbosity = get_verbose_level(node_env_options(env)) > 1 ? 1 : 0;
  Prop_ptr checked = get_prop_tocheck(env, prop, &config);
  ParamIc3Data data = make_data(env, checked, params, config);
  auto* enc = enc_env_bdd_encoder(env);
  try {
    Ic3_aiger_check_invar_property_lib_extended(env, checked, &opts, enc, param_ic3_setup_fun,
                                                &data, param_ic3_witness_fun, &data);
  } catch (...) {
    // Only a property created here is destroyed; in the universal case both pointers are the same.
    // On the normal path finish does this cleanup instead, so it happens once.
    if (checked != prop) Prop_destroy(checked);
    throw;
  }
  return finish(env, checked, data);
}

// Follows the same flow as param_ic3_do_compute_region, including who destroys the checked
// property, but here the setup hook also initialises the engine.
node_ptr param_ic3_smt_compute_region(KorvuEnv_ptr env, Prop_ptr prop, Olist_ptr params,
                                      ParamRegionConfig config) {
  Ic3BroxOpts opts;
  Ic3_broxic3_opts_init_invar(&opts, env);
  opts.compute_cex = false;
  Prop_ptr checked = get_prop_tocheck(env, prop, &config);
  ParamIc3Data data = make_data(env, checked, params, config);
  try {
    Ic3_smt_check_invar_property_extended(env, checked, &opts, param_ic3_smt_setup_fun, &data,
                                          param_ic3_smt_witness_fun, &data);
  } catch (...) {
    if (checked != prop) Prop_destroy(checked);
    throw;
  }
  return finish(env, checked, data);
}
