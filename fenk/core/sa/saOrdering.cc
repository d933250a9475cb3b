/*
 * Works out, for each fault configuration, which orders of occurrence lead to the failure, and
 * turns the answers into text or a dynamic fault tree. Configurations are handled one at a time: a
 * monitor module is generated as syntax, flattened into a temporary layer, built into a machine
 * and multiplied with the model's. BDD steps then reduce the failing states to the order variables
 * and extract prime implicants, which become lists of constraints. The generated names travel from
 * phase to phase in one shared record and must be flattened before the encoding is asked about
 * them.
 */
#include "fenk/core/sa/saOrdering.h"

#include <algorithm>
#include <cstdint>
#include <map>

#include "fenk/core/sa/FaultTree.h"
#include "fenk/core/sa/TaskFile.h"
#include "fenk/core/sa/saImplicants.h"
#include "fenk/core/sa/saPrimes.h"
#include "fenk/core/sa/saUtils.h"
#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/compile/FlatHierarchy.h"
#include "korvu/core/compile/compileFlatten.h"
#include "korvu/core/compile/flattening/MasterCompileFlattener.h"
#include "korvu/core/compile/symb_table/SymbLayer.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/compile/symb_table/compile_services.h"
#include "korvu/core/dd/dd.h"
#include "korvu/core/enc/base/BaseEnc.h"
#include "korvu/core/enc/base/BoolEncClient.h"
#include "korvu/core/enc/bdd/BddEnc.h"
#include "korvu/core/enc/bool/BoolEnc.h"
#include "korvu/core/fsm/FsmBuilder.h"
#include "korvu/core/fsm/bdd/BddFsm.h"
#include "korvu/core/fsm/fsm_env.h"
#include "korvu/core/fsm/sexp/SexpFsm.h"
#include "korvu/core/node/node.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/set/Set.h"
#include "korvu/core/trans/generic/GenericTrans.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/StreamMgr.h"
#include "korvu/core/utils/UStringMgr.h"
#include "korvu/core/utils/utils_env.h"
#include "korvu/core/wff/ExprMgr.h"
#include "korvu/core/wff/wff_env.h"

namespace {

// Numbers the comparison modules of the environment, so that their names
// stay unique across analyses.
constexpr const char* kModuleCounter = "sa_comparison_module_counter";
constexpr const char* kLayerName = "_COMPARISON_LAYER_";

// The monitor of one pair of faults: the order auxiliary variable keeps
// the relation seen at the first step where one of them is present.
struct OrderRecord {
  // The two fault variables as the configuration gives them, the one with the lower index first.
  node_ptr first;
  node_ptr second;
  // What the analysis reads: order_aux with its undecided value folded into "simult".
  node_ptr order;
  // The latch: starts at "indiff", leaves it at most once and then keeps its value.
  node_ptr order_aux;
  // The relation that the two faults' consistency variables imply, whatever happens in a run.
  node_ptr comparison_aux;
};

// Filled by comparison_module, flattened in place by configuration_orderings and only read after
// that. Entry i of consistency belongs to fault i of the configuration; orders has one record for
// each pair i < j, so four faults give six records.
struct Monitor {
  KorvuEnv_ptr env;
  NodeMgr_ptr nodes;
  ExprMgr_ptr exprs;
  UStringMgr_ptr strings;
  std::vector<node_ptr> consistency;
  std::vector<OrderRecord> orders;
};

node_ptr atom(const Monitor& m, const std::string& text) {
  return NodeMgr_find_node(
      m.nodes, ATOM, reinterpret_cast<node_ptr>(UStringMgr_find_string(m.strings, text.c_str())),
      nullptr);
}

node_ptr eq(const Monitor& m, node_ptr a, node_ptr b) {
  return ExprMgr_equal(m.exprs, a, b, nullptr);
}

node_ptr scalar(const Monitor& m, std::initializer_list<const char*> values) {
  node_ptr list = nullptr;
  // Cons cells grow at the front, so walking backwards keeps the values in the order given.
  for (auto it = std::rbegin(values); it != std::rend(values); ++it) {
    list = NodeMgr_cons(m.nodes, atom(m, *it), list);
  }
  return NodeMgr_new_node(m.nodes, SCALAR, list, nullptr);
}

// The first call in an environment finds no entry, returns 1 and stores 2; the next one returns 2.
// The number ends up in the module's name and in the names of its variables.
unsigned next_module_number(KorvuEnv_ptr env) {
  // Stored offset by one, so that a stored value is never null.
  const uintptr_t stored =
      KorvuEnv_has_value(env, kModuleCounter)
          ? reinterpret_cast<uintptr_t>(KorvuEnv_get_value(env, kModuleCounter))
          : 1;
  KorvuEnv_set_or_replace_value(env, kModuleCounter, reinterpret_cast<void*>(stored + 1));
  return static_cast<unsigned>(stored);
}

// The comparison module over the configuration; fills the monitor's
// consistency variables and order records with their (unflattened) names.
node_ptr comparison_module(Monitor* m, const std::vector<node_ptr>& config, unsigned number) {
  // With number 3 and faults f and g, the names come out as f_#_3_consistency_aux and
  // f_#_TRUE_#_g_#_TRUE_#_3_order.
  const std::string tag = "_#_" + std::to_string(number) + "_";
  std::vector<node_ptr> names;
  for (node_ptr f : config)
    names.push_back(atom(*m, string_replace_dot(my_sprint_node(m->env, f))));
  std::vector<node_ptr> decls, sections;
  // Each fault gets a rank, and n faults need at most n different ranks, since ties share one.
  // With three faults the range is 1..3.
  node_ptr range = NodeMgr_find_node(m->nodes, TWODOTS, ExprMgr_number(m->exprs, 1),
                                     ExprMgr_number(m->exprs, static_cast<int>(config.size())));
  for (node_ptr n : names) {
    node_ptr c = atom(*m, my_sprint_node(m->env, n) + tag + "consistency_aux");
    m->consistency.push_back(c);
    decls.push_back(NodeMgr_find_node(m->nodes, COLON, c, range));
  }
  node_ptr indiff = atom(*m, "indiff"), before = atom(*m, "before"), after = atom(*m, "after"),
           simult = atom(*m, "simult");
  ExprMgr_ptr e = m->exprs;
  auto section = [&](int kind, node_ptr body) {
    sections.push_back(NodeMgr_new_node(m->nodes, kind, body, nullptr));
  };
  for (size_t i = 0; i < config.size(); ++i) {
    for (size_t j = i + 1; j < config.size(); ++j) {
      const std::string pair = my_sprint_node(m->env, names[i]) + "_#_TRUE_#_" +
                               my_sprint_node(m->env, names[j]) + "_#_TRUE" + tag;
      OrderRecord r{config[i], config[j], atom(*m, pair + "order"), atom(*m, pair + "order_aux"),
                    atom(*m, pair + "comparison_aux")};
      decls.push_back(NodeMgr_find_node(m->nodes, COLON, r.order_aux,
                                        scalar(*m, {"indiff", "before", "after", "simult"})));
      decls.push_back(
          NodeMgr_find_node(m->nodes, COLON, r.order, scalar(*m, {"before", "after", "simult"})));
      decls.push_back(NodeMgr_find_node(m->nodes, COLON, r.comparison_aux,
                                        scalar(*m, {"before", "after", "simult"})));
      node_ptr fi = r.first, fj = r.second;
      // Compares the two faults within the current step: only the first present gives "before",
      // only the second "after", both "simult", neither "indiff".
      node_ptr seen = ExprMgr_ite(
          e, ExprMgr_and(e, fi, ExprMgr_not(e, fj)), before,
          ExprMgr_ite(e, ExprMgr_and(e, ExprMgr_not(e, fi), fj), after,
                      ExprMgr_ite(e, ExprMgr_and(e, fi, fj), simult, indiff, nullptr), nullptr),
          nullptr);
      node_ptr undecided = eq(*m, r.order_aux, indiff);
      section(INIT, undecided);
      // The next value comes from the current step, so the latch lags by one. If the first fault
      // appears at step 2 and the second at step 3, order_aux is still "indiff" at step 2 and
      // reads "before" from step 3 on. Once decided it repeats itself, so later changes of the
      // faults no longer count.
      section(TRANS, eq(*m, ExprMgr_next(e, r.order_aux, nullptr),
                        ExprMgr_ite(e, undecided, seen, r.order_aux, nullptr)));
      // Undecided at a state means that neither fault was present at any earlier step. Where both
      // hold, as the evaluated condition demands, they must therefore have appeared together,
      // which is why "indiff" reads as "simult" here.
      section(INVAR, eq(*m, r.order, ExprMgr_ite(e, undecided, simult, r.order_aux, nullptr)));
      node_ptr ci = m->consistency[i], cj = m->consistency[j];
      // Ranks 1 and 2 give "before", 2 and 2 "simult", 3 and 1 "after". No INIT or TRANS section
      // mentions the ranks, so they are free to take any ranking.
      section(INVAR,
              eq(*m, r.comparison_aux,
                 ExprMgr_ite(e, ExprMgr_lt(e, ci, cj), before,
                             ExprMgr_ite(e, eq(*m, ci, cj), simult, after, nullptr), nullptr)));
      m->orders.push_back(r);
    }
  }
  node_ptr decl_list = nullptr;
  for (auto it = decls.rbegin(); it != decls.rend(); ++it) {
    decl_list = NodeMgr_cons(m->nodes, *it, decl_list);
  }
  // The declarations go in front of the sections that use them. For three faults the body is one
  // VAR section followed by twelve others, four for each pair.
  sections.insert(sections.begin(), NodeMgr_new_node(m->nodes, VAR, decl_list, nullptr));
  node_ptr body = nullptr;
  for (auto it = sections.rbegin(); it != sections.rend(); ++it) {
    body = NodeMgr_cons(m->nodes, *it, body);
  }
  node_ptr name = NodeMgr_new_node(
      m->nodes, MODTYPE, atom(*m, " COMPARISON_MODULE_" + std::to_string(number) + " "), nullptr);
  // The name is a MODTYPE node around an atom, so car(car(module)) gives back the atom that the
  // flattening call takes.
  return NodeMgr_new_node(m->nodes, MODULE, name, body);
}

// The caller frees the returned cube; the set is needed only while the cube is built.
bdd_ptr vars_cube(BddEnc_ptr enc, const std::vector<node_ptr>& vars) {
  Set_t set = Set_MakeEmpty();
  for (node_ptr v : vars) set = Set_AddMember(set, v);
  bdd_ptr cube = BddEnc_get_vars_cube(enc, set, VFT_CNIF);
  Set_ReleaseSet(set);
  return cube;
}

// Everything but the cube's variables quantified out of f (referenced).
bdd_ptr project(BddEnc_ptr enc, bdd_ptr f, bdd_ptr keep) {
  DDMgr_ptr dd = BddEnc_get_dd_manager(enc);
  bdd_ptr all = BddEnc_get_state_frozen_vars_cube(enc);
  bdd_ptr inputs = BddEnc_get_input_vars_cube(enc);
  // Input variables join the state and frozen ones, so that they are quantified out too unless
  // keep holds them.
  bdd_and_accumulate(dd, &all, inputs);
  bdd_ptr others = bdd_cube_diff(dd, all, keep);
  // The quantification is existential: a valuation of the kept variables survives as soon as one
  // valuation of the others satisfies f.
  bdd_ptr result = bdd_forsome(dd, f, others);
  bdd_free(dd, others);
  bdd_free(dd, inputs);
  bdd_free(dd, all);
  return result;
}

void progress(StreamMgr_ptr streams, const char* text) {
  StreamMgr_print_output(streams, "%s", text);
  // Flushed at once, so that the text shows before a long step begins.
  fflush(StreamMgr_get_output_stream(streams));
}

// The orderings of one configuration of at least two variables, on the
// product of the machine with the monitor committed to its encoding.
std::vector<SaOrdering> orderings_on_product(const Monitor& m, BddFsm_ptr product,
                                             node_ptr condition,
                                             const std::vector<node_ptr>& config) {
  StreamMgr_ptr streams = node_env_streams(m.env);
  BddEnc_ptr enc = BddFsm_get_bdd_encoding(product);
  DDMgr_ptr dd = BddEnc_get_dd_manager(enc);
  node_ptr spec = condition;
  // Requires all faults of the configuration at the failing state, so an order variable read there
  // compares two faults that have both occurred.
  for (node_ptr f : config) spec = ExprMgr_and(m.exprs, spec, eq(m, f, ExprMgr_true(m.exprs)));
  progress(streams, "\nEvaluating specification ... ");
  bdd_ptr s = EvaluateSpecFsm(product, spec);
  progress(streams, "done!\n");

  std::vector<node_ptr> order_vars, cons_vars;
  std::map<node_ptr, const OrderRecord*> by_order;
  for (const OrderRecord& r : m.orders) {
    order_vars.push_back(r.order);
    by_order[r.order] = &r;
  }
  progress(streams, "\nComputing consistent values of order variables ... ");
  // The order valuations that some ranking of the faults' first
  // occurrences gives: comparisons of the consistency variables.
  bdd_ptr ranks = get_mask_on_vars(enc, m.consistency);
  for (const OrderRecord& r : m.orders) {
    bdd_ptr agree = BddEnc_expr_to_bdd(enc, eq(m, r.comparison_aux, r.order), nullptr);
    bdd_and_accumulate(dd, &ranks, agree);
    bdd_free(dd, agree);
  }
  // The invariants tie comparison_aux to the ranks. Without them it could take any value, agree
  // with any order and make every combination look consistent.
  bdd_ptr constraints = BddFsm_get_state_constraints(product);
  bdd_and_accumulate(dd, &ranks, constraints);
  bdd_free(dd, constraints);
  bdd_ptr order_cube = vars_cube(enc, order_vars);
  bdd_ptr consistent = project(enc, ranks, order_cube);
  bdd_free(dd, ranks);
  progress(streams, "done!\n");

  progress(streams, "\nExtending specification with inconsistent values ... ");
  // Order valuations that no ranking gives are don't-cares.
  bdd_ptr inconsistent = bdd_not(dd, consistent);
  // Don't-cares let the primes drop constraints that follow from others. If the failure needs a
  // before b and b before c, the pair a and c can go unmentioned, because the combinations where
  // it is not "before" are impossible and now count as failing.
  bdd_or_accumulate(dd, &s, inconsistent);
  bdd_free(dd, inconsistent);
  progress(streams, "done!\n");

  progress(streams, "\nAbstracting non-failure variables ... ");
  std::vector<node_ptr> failure_and_order(config.begin(), config.end());
  failure_and_order.insert(failure_and_order.end(), order_vars.begin(), order_vars.end());
  bdd_ptr failure_cube = vars_cube(enc, failure_and_order);
  // This first projection removes everything except the faults and the orders; the next one
  // removes the faults too, so that the primes range over order variables alone.
  bdd_ptr on_failures = project(enc, s, failure_cube);
  bdd_free(dd, failure_cube);
  bdd_free(dd, s);
  progress(streams, "done!\n");

  progress(streams, "\nAbstracting non-ordering variables ... ");
  bdd_ptr failing = project(enc, on_failures, order_cube);
  bdd_free(dd, on_failures);
  bdd_free(dd, order_cube);
  progress(streams, "done!\n");

  progress(streams, "\nConverting final specification into add ... ");
  add_ptr f = bdd_to_add(dd, failing);
  bdd_free(dd, failing);
  progress(streams, "done!\n");
  progress(streams, "\nComputing prime implicants ... ");
  std::vector<add_ptr> cubes = compute_primes(dd, f);
  add_free(dd, f);
  StreamMgr_print_output(streams, "done! [#%d add cubes]\n", static_cast<int>(cubes.size()));
  progress(streams, "\nBuilding primes set ... ");
  add_ptr add_c = bdd_to_add(dd, consistent);
  // The consistent set is handed over separately because f has absorbed the impossible
  // combinations and can no longer tell them from real failures.
  ImplicantSet set = build_primes_set(enc, &cubes, order_vars, add_c, consistent);
  StreamMgr_print_output(streams, "done! [#%d implicants]\n", static_cast<int>(set.size()));
  progress(streams, "\nCalling simplification procedure ... ");
  set = simplify_implicant_set(set);
  StreamMgr_print_output(streams, "done! [#%d implicants]\n", static_cast<int>(set.size()));
  progress(streams, "\nCalling extended simplification procedure ... ");
  set = simplify_implicant_set_order(enc, set, order_vars, add_c);
  StreamMgr_print_output(streams, "done! [#%d implicants]\n", static_cast<int>(set.size()));
  // Both forms of the consistent set have to live until here, as the extended simplification still
  // reads the ADD.
  add_free(dd, add_c);
  bdd_free(dd, consistent);

  std::vector<SaOrdering> result;
  for (node_ptr implicant : set) {
    SaOrdering ordering;
    for (const OrderRecord& r : m.orders) {
      node_ptr value = retrieve_var_value(r.order, implicant);
      // The implicant leaves this pair open, so no constraint is written. If it leaves every pair
      // open, the ordering stays empty and is still added to the result.
      if (value == nullptr) continue;
      ordering.push_back({my_sprint_node(m.env, r.first), my_sprint_node(m.env, value),
                          my_sprint_node(m.env, r.second)});
    }
    result.push_back(ordering);
  }
  return result;
}

std::vector<SaOrdering> configuration_orderings(KorvuEnv_ptr env, BddFsm_ptr fsm,
                                                node_ptr condition,
                                                const std::vector<node_ptr>& config) {
  // A single fault has nothing to be compared with, so no monitor is built. The answer is one
  // empty ordering and not an empty list, which compute_orderings would treat as an error.
  if (config.size() < 2) return {SaOrdering{}};
  Monitor m{env, node_env_node_mgr(env), wff_env_expr_mgr(env), utils_env_string_mgr(env), {}, {}};
  BddEnc_ptr enc = BddFsm_get_bdd_encoding(fsm);
  BaseEnc_ptr bool_enc = BASE_ENC(BoolEncClient_get_bool_enc(BOOL_ENC_CLIENT(enc)));
  SymbTable_ptr st = BaseEnc_get_symb_table(BASE_ENC(enc));
  SymbLayer_ptr layer = SymbTable_create_layer(st, kLayerName, SYMB_LAYER_POS_DEFAULT);
  FlatHierarchy_ptr hierarchy = nullptr;
  SexpFsm_ptr sexp = nullptr;
  BddFsm_ptr product = nullptr;
  // Undoes the set-up in reverse: the machines, the hierarchy, then the layer out of the BDD
  // encoding, the boolean encoding and finally the symbol table. The null and occurrence tests let
  // it run wherever the try block stopped. The layer must be gone before the next configuration,
  // which creates one under the same name.
  auto clean_up = [&] {
    if (product != nullptr) BddFsm_destroy(product);
    if (sexp != nullptr) SexpFsm_destroy(sexp);
    if (hierarchy != nullptr) FlatHierarchy_destroy(hierarchy);
    if (BaseEnc_layer_occurs(BASE_ENC(enc), kLayerName))
      BaseEnc_remove_layer(BASE_ENC(enc), kLayerName);
    if (BaseEnc_layer_occurs(bool_enc, kLayerName)) BaseEnc_remove_layer(bool_enc, kLayerName);
    SymbTable_remove_layer(st, layer);
  };
  try {
    node_ptr module = comparison_module(&m, config, next_module_number(env));
    // The flattening call gets only the module's name, so the module itself has to be registered
    // beforehand.
    CompileFlatten_hash_module(env, module);
    hierarchy = Compile_FlattenHierarchy(env, st, layer, car(car(module)), nullptr, nullptr, false,
                                         true, nullptr);
    // The boolean encoding takes the layer first, because the BDD encoding is its client.
    BaseEnc_commit_layer(bool_enc, kLayerName);
    BaseEnc_commit_layer(BASE_ENC(enc), kLayerName);
    // From here on the monitor's names are the flattened ones.
    for (node_ptr& c : m.consistency) c = Compile_FlattenSexp(st, c, nullptr);
    // The fields first and second are not flattened here: they are variables taken from the
    // configuration, not names of the monitor.
    for (OrderRecord& r : m.orders) {
      r.order = Compile_FlattenSexp(st, r.order, nullptr);
      r.order_aux = Compile_FlattenSexp(st, r.order_aux, nullptr);
      r.comparison_aux = Compile_FlattenSexp(st, r.comparison_aux, nullptr);
    }
    sexp = SexpFsm_create(hierarchy, FlatHierarchy_get_vars(hierarchy));
    auto* builder = fsm_env_builder(env);
    // The monitor's machine takes the transition type of the model's machine, with which it is
    // multiplied next.
    product = FsmBuilder_create_bdd_fsm(
        builder, enc, sexp, GenericTrans_get_type(GENERIC_TRANS(BddFsm_get_trans(fsm))));
    // The product replaces the contents of the monitor's machine, so clean_up destroys only that
    // one and the caller keeps fsm.
    BddFsm_apply_synchronous_product(product, fsm);
    std::vector<SaOrdering> result = orderings_on_product(m, product, condition, config);
    clean_up();
    return result;
  } catch (...) {
    clean_up();
    throw;
  }
}

}  // namespace

std::vector<std::vector<SaOrdering>> compute_orderings(
    KorvuEnv_ptr env, BddFsm_ptr fsm, node_ptr condition,
    const std::vector<std::vector<node_ptr>>& configurations) {
  std::vector<std::vector<SaOrdering>> result;
  for (const std::vector<node_ptr>& config : configurations) {
    std::vector<SaOrdering> orderings = configuration_orderings(env, fsm, condition, config);
    // An ordering without constraints still counts as an entry, so an empty list means that no
    // order of the faults was found to lead to the failure.
    if (orderings.empty()) {
      StreamMgr_ptr streams = node_env_streams(env);
      StreamMgr_print_output(streams, "Ordering analysis must give some prime implicants\n");
      StreamMgr_print_output(streams, "at the very least an empty one (i.e. no orderings)\n");
      StreamMgr_print_output(streams, "However, none is generated.\n");
      ErrorMgr_internal_error(node_env_error_mgr(env), "the configuration is no cut set");
    }
    result.push_back(std::move(orderings));
  }
  return result;
}

void print_ordering_graph(KorvuEnv_ptr env, FILE* file, const std::vector<SaOrdering>& orderings) {
  std::string out = "\n************  ORDERING ANALYSIS OUTPUT  **********\n";
  int index = 0;
  for (const SaOrdering& ordering : orderings) {
    out += "\n" + std::to_string(++index) + ") -------------------------\n";
    if (ordering.empty()) out += "\n    [No constraint on possible orderings]\n";
    for (const SaOrderConstraint& c : ordering) {
      // A constraint {A, after, B} prints as B = TRUE  **before**  A = TRUE, so the same fact
      // reads the same way whichever fault comes first in the configuration.
      const bool reversed = c.relation == "after";
      const std::string& first = reversed ? c.second : c.first;
      const std::string& second = reversed ? c.first : c.second;
      out += "    " + first + " = TRUE  **" + (reversed ? std::string("before") : c.relation) +
             "**  " + second + " = TRUE\n";
    }
  }
  out += "\n";
  if (file != nullptr) {
    fputs(out.c_str(), file);
  } else {
    StreamMgr_print_output(node_env_streams(env), "%s", out.c_str());
  }
}

FaultTree_ptr PrimesSet2DynamicFT(TaskInfo_ptr task, const std::vector<SaOrdering>& orderings,
                                  const std::vector<std::string>& configuration,
                                  FaultTree_ptr static_node, int* cfg_counter, int* gate_counter) {
  KorvuEnv_ptr env = ft_get_env(static_node);
  auto cfg_name = [&] { return "fault_cfg_" + std::to_string(++*cfg_counter); };
  // An ordering without constraint admits every order: the static node.
  for (const SaOrdering& ordering : orderings) {
    if (ordering.empty()) return ft_set_name(static_node, cfg_name().c_str());
  }
  // Makes a new leaf at each call, so a variable named by two constraints appears as two leaves
  // built from the same history entry.
  auto event = [&](const std::string& var) {
    const std::string name =
        "E" + std::to_string(TRAVINE_get_number_from_history(task, var.c_str()));
    return ft_make_leaf(env, name.c_str(), TRAVINE_get_name_from_history(task, var.c_str()),
                        var.c_str(), "TRUE");
  };
  auto pand = [&](const std::string& first, const std::string& second) {
    FaultTreeList_ptr children = ft_list_init();
    ft_list_cons(event(first), children);
    ft_list_cons(event(second), children);
    const std::string name = "pgate_" + std::to_string(++*gate_counter);
    return ft_make_pand(env, name.c_str(), "", children);
  };
  FaultTreeList_ptr top = ft_list_init();
  // Take the configuration A, B, C with the single constraint A before B: the group gets pgate_1
  // over A and B and a plain event for C, and fault_cfg_1 joins them. With only A and B
  // configured, the gate would be alone and take the name fault_cfg_1 itself.
  for (const SaOrdering& ordering : orderings) {
    std::vector<std::string> left = configuration;
    FaultTreeList_ptr group = ft_list_init();
    for (const SaOrderConstraint& c : ordering) {
      for (const std::string* var : {&c.first, &c.second}) {
        // A variable can occur in several constraints; after the first it is no longer in the
        // list, hence the test before erasing.
        auto found = std::find(left.begin(), left.end(), *var);
        if (found != left.end()) left.erase(found);
      }
      const bool reversed = c.relation == "after";
      ft_list_cons(pand(reversed ? c.second : c.first, reversed ? c.first : c.second), group);
      if (c.relation == "simult") ft_list_cons(pand(c.second, c.first), group);
    }
    for (const std::string& var : left) ft_list_cons(event(var), group);
    FaultTree_ptr node = nullptr;
    // Orderings are not empty at this point, so the group holds at least one gate, and a lone
    // member is a gate and not a plain event. That is why one can be taken off the gate counter:
    // pgate_1 becomes fault_cfg_1 and the next gate is pgate_1 again.
    if (ft_list_get_size(group) == 1) {
      node = ft_set_name(ft_list_get(group, 0), cfg_name().c_str());
      ft_list_free(group);
      --*gate_counter;
    } else {
      node = ft_make_and(env, cfg_name().c_str(), "", group);
    }
    ft_list_cons(node, top);
  }
  // One ordering needs no OR above it. The list is freed, while the node taken from it goes to the
  // caller.
  if (ft_list_get_size(top) == 1) {
    FaultTree_ptr only = ft_list_get(top, 0);
    ft_list_free(top);
    return only;
  }
  // Draws on the same counter as the priority gates: after pgate_1 and pgate_2 the OR is
  // porgate_3.
  const std::string name = "porgate_" + std::to_string(++*gate_counter);
  return ft_make_or(env, name.c_str(), "", top);
}
