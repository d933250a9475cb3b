/*
 * Computes the minimal cut sets of a property through the parameter region engine, prints them and
 * can build the fault tree. In incremental mode the engine calls back with cut sets and finished
 * layers, and the callbacks share one Enumeration that holds the sets, the counts and the
 * probability manager. Otherwise the finished region is split into cut sets, which are sorted
 * before printing. Both ways leave the sets in the Enumeration, from which the tree is built at
 * the end. The probability manager and its symbol layer live only for one analysis.
 */
#include "fenk/core/sa/saLayered.h"

#include <algorithm>
#include <cstdio>
#include <set>
#include <string>
#include <unordered_map>

#include "fenk/core/sa/FaultTree.h"
#include "fenk/core/sa/TaskFile.h"
#include "fenk/core/sa/saCutSets.h"
#include "fenk/core/sa/saFaultTree.h"
#include "fenk/core/sa/saOpt.h"
#include "fenk/core/sa/saParam.h"
#include "fenk/core/sa/saProb.h"
#include "fenk/core/sa/saProbMgr.h"
#include "fenk/core/sa/saReports.h"
#include "fenk/core/sa/saUtils.h"
#include "fenk/core/sa/saVars.h"
#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/bmc/bmc.h"
#include "korvu/core/compile/compile_env.h"
#include "korvu/core/compile/flattening/MasterCompileFlattener.h"
#include "korvu/core/compile/symb_table/SymbLayer.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/compile/symb_table/SymbType.h"
#include "korvu/core/enc/bdd/BddEnc.h"
#include "korvu/core/enc/enc_env.h"
#include "korvu/core/node/node.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/node_kinds.h"
#include "korvu/core/node/printers/MasterPrinter.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/prob/prop/Prop.h"
#include "korvu/core/utils/StreamMgr.h"
#include "korvu/core/wff/ExprMgr.h"
#include "korvu/core/wff/wff_env.h"

namespace {

// The name is fixed, so the layer of one analysis has to be removed before the next one creates
// its own.
const char kParamLatentLayer[] = "_sa_param_latent_layer_";

// What the engine's callbacks share during one analysis.
struct Enumeration {
  KorvuEnv_ptr env;
  TaskInfo_ptr task;
  std::vector<node_ptr> faults;
  // Number of cut sets printed so far by on_cutset, which also serves as the running number of the
  // next one.
  int reported = 0;
  node_ptr top = nullptr;
  SaFaultTreeParamOpts opts;
  SaOrderCounters counters{};
  std::vector<std::vector<node_ptr>> cutsets;
  // Cut sets added to the manager since bounds were last printed for them. It is reset at 100 or
  // when a layer ends.
  int since_update = 0;
  std::vector<int> counts;  // per number of literals
  // Stays -1 without layering, which turns off the layer message in on_cutset.
  int depth = -1;
  SaProbMgr_ptr mgr = nullptr;
  int layer = 0;  // the last finished layer
  SaParamListener* listener = nullptr;
  // Switched off while unreported layers are replayed.
  bool update_probability = true;
  // A working copy of the option, so that replay_layers can suspend intermediate trees without
  // changing opts.
  bool intermediate = false;
  Prop_ptr property = nullptr;
  SaTraceRequest trace;

  // The result points into this object and is overwritten by the next call. It also holds the
  // address of faults, so the Enumeration must stay where it is while a request is in use. Null
  // means that no traces are wanted.
  const SaTraceRequest* trace_request() {
    if (!opts.traces) return nullptr;
    trace = SaTraceRequest{property, top, &faults, opts.file_base, opts.smt};
    return &trace;
  }
};

StreamMgr_ptr streams_of(const Enumeration* e) {
  return node_env_streams(e->env);
}

void print_bounds(Enumeration* e, double lower, double upper) {
  const int digits = get_sa_print_probability_digits(node_env_options(e->env));
  // Room for both values with the digits asked for.
  std::vector<char> text(2 * static_cast<size_t>(digits) + 64);
  // A value in exponent form needs its digits plus a few characters for sign, point and exponent.
  // The constant 64 in the buffer size covers those for both values, the fixed text and the
  // terminator.
  snprintf(text.data(), text.size(), "\nProbability %.*e <= p <= %.*e\n\n", digits, lower, digits,
           upper);
  StreamMgr_print_output(streams_of(e), "%s", text.data());
  StreamMgr_flush_streams(streams_of(e));
}

// Makes counts[size] a valid index. The vector only grows, so earlier counts are kept and new ones
// start at 0.
void extend_counts(Enumeration* e, size_t size) {
  if (e->counts.size() <= size) e->counts.resize(size + 1, 0);
}

// A literal over the parameters read at the fault level.
node_ptr fault_literal(Enumeration* e, node_ptr lit) {
  ExprMgr_ptr em = wff_env_expr_mgr(e->env);
  const int kind = node_get_type(lit);
  if (kind == TRUE || kind == FALSE) return lit;
  int negations = 0;
  // Strips the negations because the map is keyed by the bare parameter. Their parity is applied
  // to the meaning afterwards, so a doubly negated p ends up as plain p.
  while (node_get_type(lit) == NOT) {
    lit = car(lit);
    ++negations;
  }
  const SaParamMap& map = *e->listener->map;
  auto it = map.find(lit);
  // A parameter without an entry stands for itself.
  node_ptr meaning = it == map.end() ? lit : it->second;
  return negations % 2 == 1 ? ExprMgr_not(em, meaning) : meaning;
}

std::vector<std::string> names_of(KorvuEnv_ptr env, const std::vector<node_ptr>& cutset) {
  std::vector<std::string> names;
  for (node_ptr l : cutset) {
    // A tree has events for failed variables only, so negated literals and TRUE are left out: b,
    // NOT c, a gives the sorted names a, b.
    if (node_get_type(l) != NOT && node_get_type(l) != TRUE)
      names.push_back(my_sprint_node(env, l));
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<std::vector<std::string>> all_names(Enumeration* e) {
  std::vector<std::vector<std::string>> sets;
  for (const auto& cs : e->cutsets) sets.push_back(names_of(e->env, cs));
  return sets;
}

// True when some found set lies entirely within cs. An empty found set lies within any other, so
// after it nothing more is accepted. Literals are compared by node identity, which is why
// on_cutset translates them first.
bool subsumed(const std::vector<std::vector<node_ptr>>& found, const std::vector<node_ptr>& cs) {
  const std::set<node_ptr> set(cs.begin(), cs.end());
  return std::any_of(found.begin(), found.end(), [&](const std::vector<node_ptr>& f) {
    return std::all_of(f.begin(), f.end(), [&](node_ptr l) { return set.count(l) != 0; });
  });
}

bool on_cutset(node_ptr literals, void* data) {
  auto* e = static_cast<Enumeration*>(data);
  std::vector<node_ptr> cs;
  // A null list makes the loop do nothing and stands for the empty cut set. ComputeFaultTreeParam
  // uses this for a region that is TRUE.
  for (node_ptr l = literals; l != nullptr; l = cdr(l)) cs.push_back(fault_literal(e, car(l)));
  // The engine may report a cube again (the empty one at every layer):
  // a set that contains a reported one is no new minimal cut set.
  if (subsumed(e->cutsets, cs)) return true;
  e->cutsets.push_back(cs);
  const size_t s = cs.size();
  extend_counts(e, s);
  // Without layer callbacks, the first set of size s is the sign that size s - 1 is finished.
  // After three sets of size 1, the first of size 2 prints the count 3 for cardinality 1. The test
  // needs counts[s] from before its increment, and s > 0 protects the index s - 1.
  if (e->depth >= 0 && e->counts[s] == 0 && s > 0 && !e->listener->layer_called &&
      e->counts[s - 1] > 0) {
    StreamMgr_print_output(streams_of(e),
                           "Found %d minimal cut sets of cardinality %d, with depth %d\n\n",
                           e->counts[s - 1], static_cast<int>(s) - 1, e->depth);
  }
  ++e->counts[s];
  print_cutset(e->env, cs, ++e->reported, &e->counters, e->trace_request());
  StreamMgr_flush_streams(streams_of(e));
  if (e->mgr != nullptr) {
    sa_prob_mgr_add_cutset(e->mgr, cs);
    // Bounds are refreshed after every 100 new sets, even in the middle of a layer. The upper
    // bound is therefore asked for with the last finished layer, not the current one.
    if (++e->since_update == 100) {
      e->since_update = 0;
      print_bounds(e, sa_prob_mgr_lower_bound(e->mgr), sa_prob_mgr_upper_bound(e->mgr, e->layer));
    }
  }
  return true;
}

bool on_enumerated_layer(int k, void* data) {
  auto* e = static_cast<Enumeration*>(data);
  // The manager's layer moves forward only here, and not during the silent part of replay_layers.
  if (e->mgr != nullptr && e->update_probability) {
    e->layer = k;
    // Without new sets since the last printout, the bounds are not printed again for this layer.
    if (e->since_update > 0) {
      e->since_update = 0;
      print_bounds(e, sa_prob_mgr_lower_bound(e->mgr), sa_prob_mgr_upper_bound(e->mgr, k));
    }
  }
  if (e->opts.intermediate_trees && e->intermediate && k > 0) {
    StreamMgr_print_output(streams_of(e), "Generating fault tree for intermediate layer %d\n", k);
    const std::string top = my_sprint_node(e->env, e->top);
    // The tree covers all cut sets found up to now, not just those of size k. It is a temporary
    // for printing and is freed below.
    FaultTree_ptr tree = generate_fault_tree(e->env, e->task, all_names(e), top.c_str(),
                                             e->opts.probabilities, e->opts.order_tree);
    const std::string base =
        std::string(e->opts.file_base) + "INTERMEDIATE_FT_UP_TO_" + std::to_string(k) + "_";
    Sa_print_ft(e->env, e->task, tree, base.c_str(), e->opts.probabilities, e->opts.root_only,
                e->opts.symbolic, nullptr);
    ft_free(&tree);
  }
  // A layer may end without any cut set, so its counter might not exist yet. The clamp keeps a
  // negative k from becoming a huge size.
  extend_counts(e, static_cast<size_t>(std::max(k, 0)));
  StreamMgr_print_output(streams_of(e), "Found %u minimal cut sets of cardinality %d\n\n",
                         static_cast<unsigned>(k >= 0 ? e->counts[k] : 0), k);
  StreamMgr_flush_streams(streams_of(e));
  return true;
}

// The layers the engine did not report, from the counts: the last one with
// the bounds brought up to date.
void replay_layers(void* data) {
  auto* e = static_cast<Enumeration*>(data);
  const int n = static_cast<int>(e->counts.size());
  const bool intermediate = e->intermediate;
  e->update_probability = false;
  e->intermediate = false;
  // All layers but the last only print their counts, with bounds and intermediate trees switched
  // off. With counts for sizes 0 to 3, this replays 0, 1 and 2, and the call after the loop
  // finishes 3 with the settings restored.
  for (int i = 0; i + 1 < n; ++i) on_enumerated_layer(i, e);
  e->update_probability = true;
  e->intermediate = intermediate;
  // With no counts at all, layer 0 is still reported, so a run without cut sets prints its zero.
  on_enumerated_layer(n <= 1 ? 0 : n - 1, e);
}

// The latent parameters of the faults the task marks latent, in a layer of
// their own, and the manager over the faults and them.
SaProbMgr_ptr make_manager(Enumeration* e, SymbLayer_ptr* layer) {
  SymbTable_ptr st = compile_env_symb_table(e->env);
  *layer = SymbTable_create_layer(st, kParamLatentLayer, SYMB_LAYER_POS_DEFAULT);
  // Variables and probabilities must line up by index. The faults come first, then the latent
  // parameters: for f1, f2, f3 with only f2 latent the order is f1, f2, f3, p2, and the
  // probabilities follow the same order.
  std::vector<node_ptr> vars = e->faults;
  std::vector<mpq_class> probs;
  std::unordered_map<node_ptr, node_ptr> latent_of;
  std::vector<mpq_class> latent_probs;
  for (node_ptr f : e->faults) {
    const std::string name = my_sprint_node(e->env, f);
    probs.emplace_back(TRAVINE_get_probability_from_history(e->task, name.c_str()));
    // The fault's own probability has already been stored, so skipping here leaves out only the
    // latent parameter.
    if (!TRAVINE_is_fault_latent(e->task, name.c_str())) continue;
    node_ptr p = SymbTable_get_fresh_symbol_name(st, "sa_param_latent");
    SymbLayer_declare_frozen_var(*layer, p, SymbType_create(e->env, SYMB_TYPE_BOOLEAN, nullptr));
    latent_of[f] = p;
    vars.push_back(p);
    latent_probs.emplace_back(TRAVINE_get_latent_probability(e->task, name.c_str()));
  }
  // The latent probabilities were collected apart because they may only follow after those of all
  // faults.
  probs.insert(probs.end(), latent_probs.begin(), latent_probs.end());
  return sa_prob_mgr_create(e->env, vars, probs, latent_of);
}

void print_header(Enumeration* e) {
  StreamMgr_ptr streams = streams_of(e);
  auto* printer = node_env_wff_printer(e->env);
  StreamMgr_print_output(streams, "\n-- minimal cut sets for specification ");
  StreamMgr_nprint_output(streams, printer, "%N\n", e->top);
  StreamMgr_print_output(streams, "\n***************  MINIMAL CUT SETS  *************\n\n");
  StreamMgr_flush_streams(streams);
}

}  // namespace

// Splits the region at its ORs into cut sets and at its ANDs into literals: (a & b) | c gives {a,
// b} and {c}. FALSE gives no set, while TRUE gives one empty set, meaning that the failure needs
// no fault.
std::vector<std::vector<node_ptr>> sa_region_cutsets(node_ptr region) {
  std::vector<std::vector<node_ptr>> sets;
  if (node_get_type(region) == FALSE) return sets;
  if (node_get_type(region) == TRUE) return {{}};
  std::vector<node_ptr> disjuncts{region};
  while (!disjuncts.empty()) {
    node_ptr d = disjuncts.back();
    disjuncts.pop_back();
    if (node_get_type(d) == OR) {
      // The right side is pushed first so that the left is popped first, which keeps the order of
      // the expression. An explicit stack is used, so a long chain of ORs causes no deep
      // recursion.
      disjuncts.push_back(cdr(d));
      disjuncts.push_back(car(d));
      continue;
    }
    std::vector<node_ptr> conjuncts{d};
    std::vector<node_ptr> cs;
    while (!conjuncts.empty()) {
      node_ptr c = conjuncts.back();
      conjuncts.pop_back();
      if (node_get_type(c) == AND) {
        conjuncts.push_back(cdr(c));
        conjuncts.push_back(car(c));
      } else if (node_get_type(c) != TRUE) {
        cs.push_back(c);
      }
    }
    sets.push_back(cs);
  }
  return sets;
}

// Returns 0 on success and 1 when the report file cannot be opened or no region comes back. *tree
// is written only if a tree is built, so the caller should set it beforehand.
int ComputeFaultTreeParam(KorvuEnv_ptr env, Prop_ptr property, const std::vector<node_ptr>* faults,
                          const SaFaultTreeParamOpts& opts, FaultTree_ptr* tree) {
  StreamMgr_ptr streams = node_env_streams(env);
  auto* st = compile_env_symb_table(env);
  auto* enc = enc_env_bdd_encoder(env);
  Enumeration e;
  e.env = env;
  e.task = TRAVINE_get_task_info(env);
  e.opts = opts;
  e.property = property;
  e.top = Compile_FlattenSexp(st, Prop_get_expr_core(property), nullptr);
  e.faults = faults != nullptr ? *faults : get_failure_variables(env, enc, is_failure_var);
  if (e.faults.empty())
    StreamMgr_print_error(streams, "\nWarning: no failure variables in current model\n");
  e.depth = opts.layering ? get_bmc_pb_length(node_env_options(env)) : -1;
  SaParamListener listener;
  listener.region = on_cutset;
  listener.layer = on_enumerated_layer;
  listener.replay = replay_layers;
  // The listener and the Enumeration point at each other and both live on this stack frame, so
  // neither may be used after the call returns.
  listener.data = &e;
  e.listener = &listener;
  e.intermediate = opts.intermediate_trees;
  // Synthesis turns on the callbacks even when incremental mode was not asked for.
  const bool incremental = opts.incremental || opts.synthesis_flag;
  SymbLayer_ptr latent_layer = nullptr;
  if (incremental && opts.probabilities && e.task != nullptr)
    e.mgr = make_manager(&e, &latent_layer);
  // Runs on each way out from here on, including the catch block. The manager goes first because
  // it was built over variables declared in the layer.
  auto clean_up = [&] {
    sa_prob_mgr_destroy(e.mgr);
    e.mgr = nullptr;
    if (latent_layer != nullptr) SymbTable_remove_layer(st, latent_layer);
    latent_layer = nullptr;
  };
  SaReportFile report(env, opts.output_file);
  if (report.failed(opts.output_file)) {
    StreamMgr_print_error(streams, "Unable to open file \"%s\".\n", opts.output_file);
    clean_up();
    return 1;
  }
  try {
    if (incremental) print_header(&e);
    node_ptr region =
        compute_param_region(env, property, e.faults, false, opts.bound, opts.smt, opts.layering,
                             opts.synthesis_flag, incremental ? &listener : nullptr);
    if (region == nullptr) {
      clean_up();
      return 1;
    }
    if (incremental) {
      // The engine can return TRUE without having reported a cut set. The empty set is then added
      // through the callback, so it is counted, printed and passed to the manager like the others.
      if (node_get_type(region) == TRUE && e.reported == 0) on_cutset(nullptr, &e);
      if (e.reported == 0) StreamMgr_print_output(streams, "    [no cut set found]\n");
    } else {
      e.cutsets = sa_region_cutsets(region);
      SaCompareContext ctx{env, e.task};
      for (auto& cs : e.cutsets) {
        // The literals are put in order within each set before the sets are compared with one
        // another.
        std::sort(cs.begin(), cs.end(),
                  [&](node_ptr a, node_ptr b) { return cut_cmp(a, b, &ctx) < 0; });
      }
      std::sort(e.cutsets.begin(), e.cutsets.end(),
                [&](const auto& a, const auto& b) { return cutset_cmp(a, b, &ctx) < 0; });
      print_header(&e);
      if (e.cutsets.empty()) StreamMgr_print_output(streams, "    [no cut set found]\n");
      for (size_t i = 0; i < e.cutsets.size(); ++i) {
        print_cutset(env, e.cutsets[i], static_cast<int>(i) + 1, &e.counters, e.trace_request());
      }
    }
    report.close();
    print_pi_order(env, nullptr, e.counters);
    // The final probability is the manager's lower bound over the cut sets gathered. Without a
    // manager, nothing is printed here.
    if (e.mgr != nullptr) Sa_print_ft_probability(env, sa_prob_mgr_lower_bound(e.mgr));
    // Events are named from the task information: without one, no tree.
    if (opts.build_tree && tree != nullptr && e.task != nullptr) {
      const std::string top = my_sprint_node(env, e.top);
      *tree = generate_fault_tree(env, e.task, all_names(&e), top.c_str(), opts.probabilities,
                                  opts.order_tree);
    }
  } catch (...) {
    // Cleaning up before rethrowing keeps the temporary layer from staying behind in the symbol
    // table.
    clean_up();
    throw;
  }
  clean_up();
  return 0;
}
