#include "korvu/core/ltl/ltl.h"

#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/compile/FlatHierarchy.h"
#include "korvu/core/compile/compileFlatten.h"
#include "korvu/core/compile/compile_env.h"
#include "korvu/core/compile/dependency/FormulaDependency.h"
#include "korvu/core/compile/flattening/MasterCompileFlattener.h"
#include "korvu/core/compile/symb_table/SymbLayer.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/dd/dd.h"
#include "korvu/core/enc/base/BaseEnc.h"
#include "korvu/core/enc/base/BoolEncClient.h"
#include "korvu/core/enc/bdd/BddEnc.h"
#include "korvu/core/enc/bool/BoolEnc.h"
#include "korvu/core/enc/utils/OrdGroups.h"
#include "korvu/core/fsm/FsmBuilder.h"
#include "korvu/core/fsm/bdd/BddFsm.h"
#include "korvu/core/fsm/bdd/FairnessList.h"
#include "korvu/core/fsm/fsm_env.h"
#include "korvu/core/fsm/sexp/SexpFsm.h"
#include "korvu/core/ltl/ltl2smv.h"
#include "korvu/core/ltl/ltlCompassion.h"
#include "korvu/core/mc/mc.h"
#include "korvu/core/mc/mcEval.h"
#include "korvu/core/node/node.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/node_kinds.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/prob/prop/Prop.h"
#include "korvu/core/prob/prop/PropRewriter.h"
#include "korvu/core/trace/trace_env.h"
#include "korvu/core/trans/bdd/BddTrans.h"
#include "korvu/core/trans/generic/GenericTrans.h"
#include "korvu/core/utils/EnvObject_private.h"
#include "korvu/core/set/Set.h"
#include "korvu/core/trace/TraceMgr.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/Logger.h"
#include "korvu/core/utils/NodeList.h"
#include "korvu/core/utils/OStream.h"
#include "korvu/core/utils/StreamMgr.h"
#include "korvu/core/utils/UStringMgr.h"
#include "korvu/core/utils/invalid_code.h"
#include "korvu/core/utils/util.h"
#include "korvu/core/wff/ExprMgr.h"
#include "korvu/core/wff/wff_env.h"

#define LTL_SPEC_COUNTER "ltl_spec_counter"

// The option groups the forward search needs: all four.
static const unsigned kElFwdOptions = BDD_ELFWD_OPT_ALL;

void print_ltlspec(OStream_ptr stream, Prop_ptr prop, int format) {
  OStream_printf(stream, "LTL specification ");
  Prop_print(prop, stream, static_cast<PropDb_PrintFmt>(format));
}

void Ltl_spec_to_hierarchy(KorvuEnv_ptr env, node_ptr expr, node_ptr context,
                           Ltl_StructCheckLtlSpec_oreg2smv translator, SymbLayer_ptr layer,
                           FlatHierarchy_ptr hierarchy) {
  ExprMgr_ptr exprs = wff_env_expr_mgr(env);
  if (ExprMgr_is_true(exprs, expr)) return;
  // Stored offset by 2, so that a stored value is never 0 or 1.
  const uintptr_t stored =
      KorvuEnv_has_value(env, LTL_SPEC_COUNTER)
          ? reinterpret_cast<uintptr_t>(KorvuEnv_get_value(env, LTL_SPEC_COUNTER))
          : 2;
  const unsigned id = static_cast<unsigned>(stored - 2);
  KorvuEnv_set_or_replace_value(env, LTL_SPEC_COUNTER, reinterpret_cast<void*>(stored + 1));

  SymbTable_ptr st = FlatHierarchy_get_symb_table(hierarchy);
  node_ptr module = translator(st, id, expr);
  CompileFlatten_hash_module(env, module);
  OptsHandler_ptr opts = node_env_options(env);
  if (get_verbose_level(opts) > 0) {
    Logger_log(node_env_logger(env), "Flattening the generated tableau....");
  }
  FlatHierarchy_ptr tableau = Compile_FlattenHierarchy(env, st, layer, car(car(module)), context,
                                                       nullptr, false, true, nullptr);
  FlatHierarchy_mergeinto(hierarchy, tableau);
  FlatHierarchy_destroy(tableau);
}

struct Ltl_StructCheckLtlSpec_TAG {
  EnvObject_TAG parent;
  Prop_ptr prop;
  BddFsm_ptr fsm;  // the product machine, owned
  BddEnc_ptr bdd_enc;
  DDMgr_ptr dd;
  SymbTable_ptr symb_table;
  SymbLayer_ptr tableau_layer;
  bdd_ptr s0;  // owned
  node_ptr spec_formula;
  Ltl_StructCheckLtlSpec_oreg2smv oreg2smv;
  Ltl_StructCheckLtlSpec_oreg2smv ltl2smv;
  bool negate_formula;
  bool removed_layer;
  bool do_rewriting;
  Prop_Rewriter_ptr rewriter;
  bool rewriter_updated;
  // Owned, over the tableau variables and their anchors while the product is built.
  dd_block bundle;
  // Whether the bundle holds at least half of the levels there were when it was made.
  bool bundle_holds_most;
};

namespace {

KorvuEnv_ptr env_of(Ltl_StructCheckLtlSpec_ptr self) {
  return EnvObject_get_environment(ENV_OBJECT(self));
}
OptsHandler_ptr opts_of(Ltl_StructCheckLtlSpec_ptr self) {
  return node_env_options(env_of(self));
}
StreamMgr_ptr streams_of(Ltl_StructCheckLtlSpec_ptr self) {
  return node_env_streams(env_of(self));
}
ErrorMgr_ptr errors_of(Ltl_StructCheckLtlSpec_ptr self) {
  return node_env_error_mgr(env_of(self));
}
Logger_ptr logger_of(Ltl_StructCheckLtlSpec_ptr self) {
  return node_env_logger(env_of(self));
}

// Frees the block that ties the tableau variables to the model variables,
// before the tableau variables go. When the block held most of the order,
// the automatic reorderings made meanwhile could move little of it, and
// one that shrinks the diagrams by less than a twentieth makes the next
// wait four times longer: the wait they earned goes with the block. Else
// the product's first images, in the built order, grow to hundreds of
// thousands of nodes before the next reordering (a word refinement whose
// reachable states took 450 s). A block over a small part of the order
// left those reorderings the rest, and the wait they earned stands: made
// to wait no longer than twice the live nodes of the last, the first
// reordering after a product over 8-bit words sifted 1.3 million nodes for
// 10 s to gain a quarter.
void free_bundle(Ltl_StructCheckLtlSpec_ptr self) {
  if (self->bundle == nullptr) return;
  dd_free_var_block(self->dd, self->bundle);
  if (self->bundle_holds_most) dd_forget_fruitless_reorderings(self->dd);
  self->bundle = nullptr;
  self->bundle_holds_most = false;
}

void remove_tableau_layer(Ltl_StructCheckLtlSpec_ptr self) {
  if (self->removed_layer) return;
  free_bundle(self);
  const std::string name = SymbLayer_get_name(self->tableau_layer);
  if (BaseEnc_layer_occurs(BASE_ENC(self->bdd_enc), name.c_str())) {
    BaseEnc_remove_layer(BASE_ENC(self->bdd_enc), name.c_str());
  }
  BaseEnc_ptr bool_enc = BASE_ENC(BoolEncClient_get_bool_enc(BOOL_ENC_CLIENT(self->bdd_enc)));
  if (BaseEnc_layer_occurs(bool_enc, name.c_str())) BaseEnc_remove_layer(bool_enc, name.c_str());
  if (SymbTable_layer_class_exists(self->symb_table, ARTIFACTS_LAYERS_CLASS)) {
    SymbTable_layer_remove_from_class(self->symb_table, name.c_str(), ARTIFACTS_LAYERS_CLASS);
  }
  SymbTable_remove_layer(self->symb_table, self->tableau_layer);
  self->tableau_layer = nullptr;
  self->removed_layer = true;
}

// Removes the tableau layer, reports the failure and leaves the check.
[[noreturn]] void fail(Ltl_StructCheckLtlSpec_ptr self, const char* message) {
  remove_tableau_layer(self);
  StreamMgr_print_error(streams_of(self), "%s", message);
  ErrorMgr_korvu_exit(errors_of(self), 1);
}

// The "evaluating" log line of a verbose run.
void log_evaluating(Ltl_StructCheckLtlSpec_ptr self) {
  Logger_ptr logger = logger_of(self);
  Logger_log(logger, "evaluating ");
  OStream_ptr log = OStream_create(Logger_get_stream(logger));
  print_ltlspec(log, self->prop, get_prop_print_method(opts_of(self)));
  OStream_printf(log, "\n");
  OStream_destroy_safe(log);
}

// Ties the stretch of levels from the first variable that tableau
// variables were put below to the last tableau variable into one block,
// which dynamic reordering moves as a whole but leaves intact inside. The
// stretch is the order built above, each tableau variable under its model
// variable; sifting its variables one by one, or even each model variable
// with its own tableau variables, takes most of the check's time (every
// swap rebuilds the product's diagrams) and only undoes that order. The
// block holds while the product is built and is freed then: the fixpoints
// over the product are where reordering pays (a tableau over words, its
// variables below all the words' bits, passed through images of 300,000
// nodes in the built order and of 42,000 once sifted).
// Tableau variables anchored on a word go below the last bit of the run
// of interleaved words that holds the word's deepest bit, and the stretch
// starts there: that interleaving is the encoding's, not built here, and
// a block from the word's first bit would keep every reordering during
// the product's construction off the bits of all the words in the run
// (the tableau of a property over a product of two 8-bit inputs, compared
// with a third, grew to 2.5 million nodes that one sifting after the
// product took to 35,000, in 8 s).
// A stretch that would cut an existing block is left free.
void bundle_tableau_vars(Ltl_StructCheckLtlSpec_ptr self,
                         const std::unordered_map<node_ptr, std::vector<node_ptr>>& below) {
  SymbTable_ptr st = self->symb_table;
  NodeMgr_ptr nodes = node_env_node_mgr(env_of(self));
  int lowest = -1, highest = -1;
  auto level_of = [&](node_ptr name) {
    return dd_get_level_at_index(self->dd, BddEnc_get_var_index_from_name(self->bdd_enc, name));
  };
  auto take = [&](int level) {
    if (lowest < 0 || level < lowest) lowest = level;
    if (level > highest) highest = level;
  };
  auto add_bool = [&](node_ptr v) {
    take(level_of(v));
    if (SymbTable_is_symbol_state_var(st, v))
      take(level_of(NodeMgr_find_node(nodes, NEXT, v, nullptr)));
  };
  // The order lists a scalar variable by its own name; its levels are
  // those of its bits.
  BoolEnc_ptr bool_enc = BoolEncClient_get_bool_enc(BOOL_ENC_CLIENT(self->bdd_enc));
  auto add = [&](node_ptr v) {
    if (BoolEnc_get_var_encoding(bool_enc, v) == nullptr || !BoolEnc_is_var_scalar(bool_enc, v)) {
      add_bool(v);
      return;
    }
    NodeList_ptr bits = BoolEnc_get_var_bits(bool_enc, v);
    NODE_LIST_FOREACH(bits, it) add_bool(NodeList_get_elem_at(bits, it));
    NodeList_destroy(bits);
  };
  for (const auto& [place, tableau_vars] : below) {
    add(place);
    for (node_ptr t : tableau_vars) add(t);
  }
  if (lowest < 0) return;
  const int size = highest - lowest + 1;
  self->bundle = dd_try_new_var_block(self->dd, dd_get_index_at_level(self->dd, lowest), size);
  self->bundle_holds_most = 2 * size >= dd_get_size(self->dd);
}

struct Anchor {
  node_ptr model_var;
  size_t reads;
};

// The position of each variable in an order of Boolean variables. A
// scalar or word variable, which the order lists bit by bit, is at the end
// of the run of bits that holds its deepest bit, so that order[position of
// v] is the place to go below v: what follows a word then goes below the
// words interleaved with it, instead of between their lowest bits.
std::unordered_map<node_ptr, int> order_positions(const std::vector<node_ptr>& order) {
  std::vector<int> run_end(order.size());
  for (size_t at = order.size(); at-- > 0;) {
    const bool run_goes_on = node_get_type(order[at]) == BIT && at + 1 < order.size() &&
                             node_get_type(order[at + 1]) == BIT;
    run_end[at] = run_goes_on ? run_end[at + 1] : static_cast<int>(at);
  }
  std::unordered_map<node_ptr, int> position;
  for (size_t at = 0; at < order.size(); ++at) {
    node_ptr v = order[at];
    position.emplace(v, static_cast<int>(at));
    if (node_get_type(v) == BIT) position[car(v)] = run_end[at];
  }
  return position;
}

// The encoding's order bit by bit: the bits of words and scalars keep the
// interleaving the encoding gave them. Listed by whole variables, a forced
// order would put every word's bits together, and a comparison of two
// words or their sum then needs a diagram exponential in the width: the
// images of a few thousand nodes pass through products of a million.
std::vector<node_ptr> encoded_order(BddEnc_ptr enc) {
  std::vector<node_ptr> order;
  NodeList_ptr encoded = BddEnc_get_var_ordering(enc, 1);
  NODE_LIST_FOREACH(encoded, it) order.push_back(NodeList_get_elem_at(encoded, it));
  NodeList_destroy(encoded);
  return order;
}

// The conjuncts of a section, in order.
void collect_conjuncts(node_ptr e, std::vector<node_ptr>* out) {
  if (e == nullptr) return;
  if (node_get_type(e) == AND) {
    collect_conjuncts(car(e), out);
    collect_conjuncts(cdr(e), out);
    return;
  }
  out->push_back(e);
}

// The deepest of the variables of deps at a position, leaving out those
// skip tells; null when none has a position.
template <typename Skip>
node_ptr deepest_read(Set_t deps, const std::unordered_map<node_ptr, int>& position, Skip skip) {
  node_ptr deepest = nullptr;
  int deepest_position = -1;
  for (Set_Iterator_t d = Set_GetFirstIter(deps); !Set_IsEndIter(d); d = Set_GetNextIter(d)) {
    node_ptr v = Set_GetMember(deps, d);
    auto at = position.find(v);
    if (at != position.end() && at->second > deepest_position && !skip(v)) {
      deepest = v;
      deepest_position = at->second;
    }
  }
  return deepest;
}

// The encoding's order with the monitors of the rewritten property moved
// beside what they stand for. The encoding leaves the monitors together
// where their layer was committed; a monitor of a stuttering component's
// move and of the next value of a port at the other end of the order then
// ties the two ends, the tableau variables over the monitors follow them,
// and the tableau block keeps reordering from undoing that: an image can
// grow to a hundred thousand nodes where, placed as here, it stays small.
// Each monitor goes below the deepest variable its definition reads; then
// below the deepest monitor that the smallest tableau definition reading
// it also reads, when that one is deeper: the two operands of a temporal
// operator (a stutter input, and a move with a next value) stay together.
std::vector<node_ptr> order_with_monitors_placed(Ltl_StructCheckLtlSpec_ptr self,
                                                 FlatHierarchy_ptr hierarchy) {
  std::vector<node_ptr> order = encoded_order(self->bdd_enc);
  FlatHierarchy_ptr monitors = self->do_rewriting && self->rewriter != nullptr
                                   ? Prop_Rewriter_get_flat_hierarchy(self->rewriter)
                                   : nullptr;
  if (monitors == nullptr) return order;
  Set_t monitor_vars = FlatHierarchy_get_vars(monitors);
  auto is_monitor = [&](node_ptr v) { return Set_IsMember(monitor_vars, v); };
  // Moves each monitor of anchor_of below its anchor, after the monitors
  // moved there before it; an anchor may itself be a moved monitor.
  auto moved = [&](const std::map<node_ptr, node_ptr>& anchor_of) {
    const std::unordered_map<node_ptr, int> position = order_positions(order);
    std::unordered_map<node_ptr, std::vector<node_ptr>> below;
    for (node_ptr v : order) {
      auto found = anchor_of.find(v);
      if (found != anchor_of.end())
        below[order[static_cast<size_t>(position.at(found->second))]].push_back(v);
    }
    std::vector<node_ptr> result;
    std::vector<node_ptr> pending;
    for (auto v = order.rbegin(); v != order.rend(); ++v) {
      if (anchor_of.count(*v) == 0) pending.push_back(*v);
    }
    while (!pending.empty()) {
      node_ptr v = pending.back();
      pending.pop_back();
      result.push_back(v);
      auto found = below.find(v);
      if (found != below.end())
        pending.insert(pending.end(), found->second.rbegin(), found->second.rend());
    }
    return result;
  };
  std::map<node_ptr, node_ptr> anchor_of;
  {
    const std::unordered_map<node_ptr, int> position = order_positions(order);
    std::vector<node_ptr> conjuncts;
    collect_conjuncts(FlatHierarchy_get_trans(monitors), &conjuncts);
    for (node_ptr c : conjuncts) {
      if (node_get_type(c) != IFF) continue;
      node_ptr monitor = node_get_type(car(c)) == NEXT ? car(car(c)) : car(c);
      if (!is_monitor(monitor) || position.count(monitor) == 0 || anchor_of.count(monitor) > 0)
        continue;
      Set_t deps = Formula_GetDependencies(self->symb_table, cdr(c), nullptr);
      node_ptr deepest = deepest_read(deps, position, is_monitor);
      Set_ReleaseSet(deps);
      if (deepest != nullptr) anchor_of[monitor] = deepest;
    }
  }
  if (anchor_of.empty()) return order;
  order = moved(anchor_of);
  // The smallest tableau definition reading each monitor, and the deepest
  // other monitor it reads.
  const std::unordered_map<node_ptr, int> position = order_positions(order);
  std::map<node_ptr, std::pair<size_t, node_ptr>> partner;
  auto read = [&](node_ptr definition) {
    Set_t deps = Formula_GetDependencies(self->symb_table, definition, nullptr);
    const size_t reads = static_cast<size_t>(Set_GiveCardinality(deps));
    for (Set_Iterator_t d = Set_GetFirstIter(deps); !Set_IsEndIter(d); d = Set_GetNextIter(d)) {
      node_ptr m = Set_GetMember(deps, d);
      if (!is_monitor(m) || position.count(m) == 0) continue;
      auto found = partner.find(m);
      if (found != partner.end() && found->second.first <= reads) continue;
      partner[m] = {reads,
                    deepest_read(deps, position, [&](node_ptr v) { return !is_monitor(v); })};
    }
    Set_ReleaseSet(deps);
  };
  SymbLayerIter iter;
  SymbLayer_ptr layer = self->tableau_layer;
  for (SymbLayer_gen_iter(layer, &iter, STT_DEFINE); !SymbLayer_iter_is_end(layer, &iter);
       SymbLayer_iter_next(layer, &iter)) {
    read(SymbLayer_iter_get_symbol(layer, &iter));
  }
  std::vector<node_ptr> conjuncts;
  collect_conjuncts(FlatHierarchy_get_trans(hierarchy), &conjuncts);
  for (node_ptr c : conjuncts) read(c);
  std::map<node_ptr, node_ptr> follow;
  for (const auto& [m, found] : partner) {
    node_ptr other = found.second;
    if (other != nullptr && other != m && position.at(other) > position.at(m)) follow[m] = other;
  }
  return follow.empty() ? order : moved(follow);
}

// Anchors each tableau variable on the deepest model variable that the
// smallest tableau definition reading it also reads. The definitions are
// the tableau's DEFINEs; a variable that none of them reads (the state of
// a next or previous operator, whose only definition is a TRANS conjunct:
// bounded operators expand into chains of them) is anchored the same way
// by the TRANS conjuncts. Left where the encoding puts it, at the end, such
// a chain sits far from the model variables it follows, the tableau block
// keeps reordering from mending that, and conjoining two of its conjuncts
// can give a diagram of a hundred thousand nodes. Before the tableau
// layer is encoded its variables are not in the order yet; they are
// taken from the symbol table then.
std::map<node_ptr, Anchor> find_anchors(Ltl_StructCheckLtlSpec_ptr self,
                                        FlatHierarchy_ptr hierarchy,
                                        const std::unordered_map<node_ptr, int>& position,
                                        bool tableau_encoded) {
  SymbTable_ptr st = self->symb_table;
  SymbLayer_ptr layer = self->tableau_layer;
  std::map<node_ptr, Anchor> anchor;
  // Anchors the tableau variables that definition reads. A TRANS conjunct
  // (by_trans) anchors only the variables no define anchored. One that
  // reads no model variable, a link of a chain of previous operators, with
  // lend set gives the variables it reads that have no anchor yet the
  // deepest anchor that a TRANS conjunct gave to the others, so that the
  // chain follows the model variable at its start.
  std::map<node_ptr, Anchor> by_trans;
  auto read = [&](node_ptr definition, std::map<node_ptr, Anchor>* anchors, bool lend) {
    const bool from_trans = anchors == &by_trans;
    Set_t deps = Formula_GetDependencies(st, definition, nullptr);
    node_ptr deepest = nullptr;
    int deepest_position = -1;
    auto candidate = [&](node_ptr v) {
      auto at = position.find(v);
      if (at != position.end() && at->second > deepest_position) {
        deepest = v;
        deepest_position = at->second;
      }
    };
    std::vector<node_ptr> tableau_vars;
    for (Set_Iterator_t d = Set_GetFirstIter(deps); !Set_IsEndIter(d); d = Set_GetNextIter(d)) {
      node_ptr v = Set_GetMember(deps, d);
      if (!SymbLayer_is_symbol_in_layer(layer, v)) {
        candidate(v);
      } else if (tableau_encoded ? position.count(v) > 0 : SymbTable_is_symbol_var(st, v)) {
        tableau_vars.push_back(v);
      }
    }
    const size_t reads = static_cast<size_t>(Set_GiveCardinality(deps));
    Set_ReleaseSet(deps);
    if (lend != (deepest == nullptr)) return false;
    if (lend) {
      for (node_ptr t : tableau_vars) {
        auto found = by_trans.find(t);
        if (found != by_trans.end()) candidate(found->second.model_var);
      }
      if (deepest == nullptr) return false;
    }
    bool added = false;
    for (node_ptr t : tableau_vars) {
      if (from_trans && anchor.count(t) > 0) continue;
      auto found = anchors->find(t);
      if (lend && found != anchors->end()) continue;
      if (found == anchors->end() || reads < found->second.reads) {
        added = added || found == anchors->end();
        (*anchors)[t] = Anchor{deepest, reads};
      }
    }
    return added;
  };
  SymbLayerIter iter;
  for (SymbLayer_gen_iter(layer, &iter, STT_DEFINE); !SymbLayer_iter_is_end(layer, &iter);
       SymbLayer_iter_next(layer, &iter)) {
    read(SymbLayer_iter_get_symbol(layer, &iter), &anchor, false);
  }
  std::vector<node_ptr> conjuncts;
  collect_conjuncts(FlatHierarchy_get_trans(hierarchy), &conjuncts);
  for (node_ptr c : conjuncts) read(c, &by_trans, false);
  // A chain is anchored at least one link per pass.
  for (bool grew = true; grew;) {
    grew = false;
    for (node_ptr c : conjuncts) grew = read(c, &by_trans, true) || grew;
  }
  anchor.insert(by_trans.begin(), by_trans.end());
  return anchor;
}

// Asks the encoding to create each tableau variable at the place the order
// below gives it, so that it need not be moved there variable by variable
// (a cost of the tableau's size times the model's per check).
void place_tableau_vars(Ltl_StructCheckLtlSpec_ptr self, FlatHierarchy_ptr hierarchy) {
  const std::map<node_ptr, Anchor> anchor = find_anchors(
      self, hierarchy, order_positions(order_with_monitors_placed(self, hierarchy)), false);
  for (const auto& [t, a] : anchor) BddEnc_place_below(self->bdd_enc, t, a.model_var);
}

// Moves each tableau variable just below the deepest model variable that
// the smallest tableau definition reading it also reads. The tableau's
// initial condition chains the property's subformulas, each a model
// variable paired with a tableau variable; with all tableau variables in
// one block after the model's, that condition's BDD doubles with every
// subformula and dynamic reordering spends almost all the check's time
// undoing the order. Only the order changes, never what is computed. The
// variables are normally created there already; this moves what was not.
void interleave_tableau_vars(Ltl_StructCheckLtlSpec_ptr self, FlatHierarchy_ptr hierarchy) {
  const std::vector<node_ptr> current = encoded_order(self->bdd_enc);
  const std::vector<node_ptr> placed = order_with_monitors_placed(self, hierarchy);
  const std::unordered_map<node_ptr, int> position = order_positions(placed);
  const std::map<node_ptr, Anchor> anchor = find_anchors(self, hierarchy, position, true);
  // The tableau variables by the variable of the order they go below (a
  // word's deepest bit).
  std::unordered_map<node_ptr, std::vector<node_ptr>> below_place;
  for (node_ptr v : placed) {
    auto found = anchor.find(v);
    if (found == anchor.end()) continue;
    below_place[placed[static_cast<size_t>(position.at(found->second.model_var))]].push_back(v);
  }
  std::vector<node_ptr> wanted;
  for (node_ptr v : placed) {
    if (anchor.count(v) > 0) continue;
    wanted.push_back(v);
    auto found = below_place.find(v);
    if (found != below_place.end())
      wanted.insert(wanted.end(), found->second.begin(), found->second.end());
  }
  if (wanted != current) {
    NodeList_ptr names = NodeList_create();
    for (node_ptr v : wanted) NodeList_append(names, v);
    OrdGroups_ptr groups = enc_utils_create_vars_ord_groups(
        BoolEncClient_get_bool_enc(BOOL_ENC_CLIENT(self->bdd_enc)), names);
    BddEnc_force_order(self->bdd_enc, groups);
    OrdGroups_destroy(groups);
    NodeList_destroy(names);
  }
  bundle_tableau_vars(self, below_place);
}

// Commits the tableau layer and makes the product of the tableau and the
// property's machine; false when that fails.
bool build_product(Ltl_StructCheckLtlSpec_ptr self, FlatHierarchy_ptr hierarchy) {
  KorvuEnv_ptr env = env_of(self);
  return ErrorMgr_protect(errors_of(self), [&] {
    const std::string name = SymbLayer_get_name(self->tableau_layer);
    BaseEnc_commit_layer(BASE_ENC(BoolEncClient_get_bool_enc(BOOL_ENC_CLIENT(self->bdd_enc))),
                         name.c_str());
    place_tableau_vars(self, hierarchy);
    BaseEnc_commit_layer(BASE_ENC(self->bdd_enc), name.c_str());
    interleave_tableau_vars(self, hierarchy);
    SexpFsm_ptr model_sexp = Prop_get_scalar_sexp_fsm(self->prop);
    if (model_sexp != nullptr) {
      Set_t vars = FlatHierarchy_get_vars(SexpFsm_get_hierarchy(model_sexp));
      for (Set_Iterator_t it = Set_GetFirstIter(vars); !Set_IsEndIter(it);
           it = Set_GetNextIter(it)) {
        FlatHierarchy_add_var(hierarchy, Set_GetMember(vars, it));
      }
    }
    SexpFsm_ptr sexp = SexpFsm_create(hierarchy, FlatHierarchy_get_vars(hierarchy));
    BddFsm_ptr model = Prop_get_bdd_fsm(self->prop);
    try {
      FsmBuilder_ptr builder = fsm_env_builder(env);
      self->fsm =
          FsmBuilder_create_bdd_fsm(builder, self->bdd_enc, sexp,
                                    GenericTrans_get_type(GENERIC_TRANS(BddFsm_get_trans(model))));
      BddFsm_apply_synchronous_product(self->fsm, model);
    } catch (...) {
      SexpFsm_destroy(sexp);
      throw;
    }
    SexpFsm_destroy(sexp);
    free_bundle(self);
  });
}

void build_tableau_and_product(Ltl_StructCheckLtlSpec_ptr self, bool* built) {
  KorvuEnv_ptr env = env_of(self);
  OptsHandler_ptr opts = opts_of(self);
  ExprMgr_ptr exprs = wff_env_expr_mgr(env);
  FlatHierarchy_ptr hierarchy = FlatHierarchy_create(Prop_get_symb_table(self->prop));
  try {
    node_ptr f;
    if (self->do_rewriting) {
      self->prop = Prop_Rewriter_rewrite(self->rewriter);
      f = Compile_FlattenSexpExpandDefine(self->symb_table, Prop_get_expr_core(self->prop),
                                          nullptr);
    } else {
      f = Prop_get_expr_core(self->prop);
    }
    node_ptr context = nullptr;
    if (f != nullptr && node_get_type(f) == CONTEXT) {
      context = car(f);
      f = cdr(f);
    }
    if (self->negate_formula) f = ExprMgr_not(exprs, f);
    Ltl_spec_to_hierarchy(env, f, context, self->oreg2smv, self->tableau_layer, hierarchy);

    // A first translator may leave LTL properties behind: their
    // negated conjunction goes through the second one.
    node_ptr left = FlatHierarchy_get_ltlspec(hierarchy);
    if (left != nullptr) {
      if (self->ltl2smv == nullptr) {
        ErrorMgr_internal_error(errors_of(self),
                                "the tableau left LTL specifications and no second "
                                "translator is set");
      }
      node_ptr all = ExprMgr_true(exprs);
      for (node_ptr l = left; l != nullptr; l = cdr(l)) {
        // An entry is LTLSPEC(CONTEXT(c, f), name).
        node_ptr spec = car(l);
        if (spec != nullptr && node_get_type(spec) == LTLSPEC) spec = car(spec);
        if (spec != nullptr && node_get_type(spec) == CONTEXT) spec = cdr(spec);
        all = ExprMgr_and(exprs, all, spec);
      }
      FlatHierarchy_set_ltlspec(hierarchy, nullptr);
      Ltl_spec_to_hierarchy(env, ExprMgr_not(exprs, all), nullptr, self->ltl2smv,
                            self->tableau_layer, hierarchy);
    }
    if (FlatHierarchy_get_spec(hierarchy) != nullptr) {
      ErrorMgr_internal_error(
          errors_of(self),
          "Error: CTL specification in tableau construction (check version of ltl2smv)\n");
    }
    if (get_verbose_level(opts) > 0) {
      Logger_ptr logger = logger_of(self);
      Logger_log(logger, ".... done\n");
      Logger_log(logger, "Creating LTL tableau variables...\n");
    }
    *built = build_product(self, hierarchy);
  } catch (...) {
    FlatHierarchy_destroy(hierarchy);
    throw;
  }
  FlatHierarchy_destroy(hierarchy);
}

bool has_compassion(Ltl_StructCheckLtlSpec_ptr self) {
  return !FairnessList_is_empty(FAIRNESS_LIST(BddFsm_get_compassion(self->fsm)));
}

void check_el_bwd(Ltl_StructCheckLtlSpec_ptr self) {
  KorvuEnv_ptr env = env_of(self);
  NodeMgr_ptr nodes = node_env_node_mgr(env);
  node_ptr truth = ExprMgr_true(wff_env_expr_mgr(env));
  self->spec_formula =
      NodeMgr_find_node(nodes, NOT, NodeMgr_find_node(nodes, EG, truth, nullptr), nullptr);
  if (get_verbose_level(opts_of(self)) > 2) {
    Logger_ptr logger = logger_of(self);
    Logger_log(logger, "Checking CTL ");
    Prop_ptr ctl = Prop_create_partial(env, self->spec_formula, Prop_Ctl);
    OStream_ptr log = OStream_create(Logger_get_stream(logger));
    print_spec(log, ctl, get_prop_print_method(opts_of(self)));
    OStream_printf(log, " generated from the tableau.\n");
    OStream_destroy_safe(log);
    Prop_destroy(ctl);
  }
  bdd_ptr sat = nullptr;
  if (!ErrorMgr_protect(errors_of(self), [&] {
        sat = eval_ctl_spec(self->fsm, self->bdd_enc, self->spec_formula, nullptr);
      })) {
    fail(self, "ltl_checkltlspec_el_bwd: Problems in Tableau verification.\n");
  }
  bdd_ptr s0 = bdd_not(self->dd, sat);
  bdd_free(self->dd, sat);
  bdd_ptr init = BddFsm_get_init(self->fsm);
  bdd_ptr invar = BddFsm_get_state_constraints(self->fsm);
  bdd_ptr fair = BddFsm_get_fair_states(self->fsm);
  bdd_and_accumulate(self->dd, &s0, init);
  bdd_and_accumulate(self->dd, &s0, invar);
  bdd_and_accumulate(self->dd, &s0, fair);
  bdd_free(self->dd, init);
  bdd_free(self->dd, invar);
  bdd_free(self->dd, fair);
  self->s0 = s0;
}

void check_el_fwd(Ltl_StructCheckLtlSpec_ptr self) {
  if (!ErrorMgr_protect(errors_of(self),
                        [&] { self->s0 = BddFsm_get_revfair_states(self->fsm); })) {
    fail(self, "ltl_checkltlspec_el_fwd: Problems in Tableau verification.\n");
  }
}

void check_finalize(Object_ptr object, void*) {
  Ltl_StructCheckLtlSpec_ptr self = reinterpret_cast<Ltl_StructCheckLtlSpec_ptr>(object);
  remove_tableau_layer(self);
  if (self->fsm != nullptr) BddFsm_destroy(self->fsm);
  if (self->s0 != nullptr) bdd_free(self->dd, self->s0);
  // A check that ended early (an error, or rewriting switched off) never
  // copied its verdict back; the rewriter insists on that copy before it
  // goes, and an unchecked rewritten property leaves the caller's as it was.
  if (!self->rewriter_updated) Prop_Rewriter_update_original_property(self->rewriter);
  Prop_Rewriter_destroy(self->rewriter);
  env_object_deinit(ENV_OBJECT(self));
  FREE(self);
}

}  // namespace

Ltl_StructCheckLtlSpec_ptr Ltl_StructCheckLtlSpec_create(KorvuEnv_ptr env, Prop_ptr prop) {
  Ltl_StructCheckLtlSpec_ptr self = ALLOC(Ltl_StructCheckLtlSpec_TAG, 1);
  env_object_init(ENV_OBJECT(self), env);
  OBJECT(self)->finalize = check_finalize;
  OptsHandler_ptr opts = node_env_options(env);
  self->prop = prop;
  self->fsm = nullptr;
  self->s0 = nullptr;
  self->spec_formula = nullptr;
  self->oreg2smv = opt_ltl2smv_single_justice(opts) ? ltl2smv_single_justice : ltl2smv;
  self->ltl2smv = nullptr;
  self->negate_formula = true;
  self->removed_layer = false;
  self->do_rewriting = true;
  self->rewriter = nullptr;
  self->rewriter_updated = false;
  self->tableau_layer = nullptr;
  self->bundle = nullptr;
  self->bundle_holds_most = false;

  BddFsm_ptr model = Prop_compute_ground_bdd_fsm(env, prop);
  self->bdd_enc = BddFsm_get_bdd_encoding(model);
  self->dd = BddEnc_get_dd_manager(self->bdd_enc);
  self->symb_table = BaseEnc_get_symb_table(BASE_ENC(self->bdd_enc));
  self->tableau_layer = SymbTable_create_layer(self->symb_table, nullptr, SYMB_LAYER_POS_DEFAULT);
  SymbTable_layer_add_to_class(self->symb_table, SymbLayer_get_name(self->tableau_layer),
                               ARTIFACTS_LAYERS_CLASS);
  if (!opt_cone_of_influence(opts) && opt_use_reachable_states(opts) &&
      !opt_ltl_tableau_forward_search(opts)) {
    bdd_free(self->dd, BddFsm_get_reachable_states(model));
  }
  self->rewriter = Prop_Rewriter_create(env, prop, 0, 0, FSM_TYPE_BDD, self->bdd_enc);
  return self;
}

void Ltl_StructCheckLtlSpec_destroy(Ltl_StructCheckLtlSpec_ptr self) {
  Object_destroy(OBJECT(self), nullptr);
}

void Ltl_StructCheckLtlSpec_set_oreg2smv(Ltl_StructCheckLtlSpec_ptr self,
                                         Ltl_StructCheckLtlSpec_oreg2smv translator) {
  self->oreg2smv = translator;
}
void Ltl_StructCheckLtlSpec_set_ltl2smv(Ltl_StructCheckLtlSpec_ptr self,
                                        Ltl_StructCheckLtlSpec_oreg2smv translator) {
  self->ltl2smv = translator;
}
void Ltl_StructCheckLtlSpec_set_negate_formula(Ltl_StructCheckLtlSpec_ptr self, bool negate) {
  self->negate_formula = negate;
}
void Ltl_StructCheckLtlSpec_set_do_rewriting(Ltl_StructCheckLtlSpec_ptr self, bool rewrite) {
  self->do_rewriting = rewrite;
}

void Ltl_StructCheckLtlSpec_build(Ltl_StructCheckLtlSpec_ptr self) {
  if (get_verbose_level(opts_of(self)) > 0) log_evaluating(self);
  bool built = false;
  if (!ErrorMgr_protect(errors_of(self), [&] { build_tableau_and_product(self, &built); })) {
    fail(self, "An error occured during tableau construction.\n");
  }
  if (!built) fail(self, "Ltl_CheckLtlSpec: Problems in Tableau generation.\n");
}

void Ltl_StructCheckLtlSpec_check(Ltl_StructCheckLtlSpec_ptr self) {
  if (!has_compassion(self)) {
    if (get_verbose_level(opts_of(self)) > 0) {
      bdd_ptr fair = BddFsm_get_fair_states(self->fsm);
      if (bdd_is_false(self->dd, fair)) ErrorMgr_warning_fsm_fairness_empty(errors_of(self));
      bdd_free(self->dd, fair);
    }
    switch (get_oreg_justice_emptiness_bdd_algorithm(opts_of(self))) {
      case 0:
        check_el_bwd(self);
        break;
      case 1:
        check_el_fwd(self);
        break;
      default:
        UTIL_REACHED_INVALID_CODE();
    }
  } else {
    self->s0 = feasible(self->fsm, self->bdd_enc);
  }
  Prop_set_status(self->prop, bdd_is_false(self->dd, self->s0) ? Prop_True : Prop_False);
  if (self->do_rewriting) {
    Prop_Rewriter_update_original_property(self->rewriter);
    self->rewriter_updated = true;
    self->prop = Prop_Rewriter_get_original_property(self->rewriter);
  }
}

void Ltl_StructCheckLtlSpec_print_result(Ltl_StructCheckLtlSpec_ptr self) {
  StreamMgr_ptr streams = streams_of(self);
  OStream_ptr out = StreamMgr_get_output_ostream(streams);
  OStream_printf(out, "-- ");
  print_spec(out, self->prop, get_prop_print_method(opts_of(self)));
  OStream_printf(out, Prop_get_status(self->prop) == Prop_True ? "is true\n" : "is false\n");
  OStream_flush(out);
  OStream_flush(StreamMgr_get_error_ostream(streams));
}

Trace_ptr Ltl_StructCheckLtlSpec_build_counter_example(Ltl_StructCheckLtlSpec_ptr self,
                                                       NodeList_ptr symbols) {
  NodeMgr_ptr nodes = node_env_node_mgr(env_of(self));
  node_ptr path;
  if (has_compassion(self)) {
    path = witness(self->fsm, self->bdd_enc, self->s0);
  } else {
    bdd_ptr s = BddEnc_pick_one_state(self->bdd_enc, self->s0);
    bdd_free(self->dd, self->s0);
    self->s0 = s;
    node_ptr start = NodeMgr_cons(nodes, reinterpret_cast<node_ptr>(bdd_dup(s)), nullptr);
    path = explain(self->fsm, self->bdd_enc, start, self->spec_formula, nullptr);
    if (path == nullptr) path = start;
    path = reverse(path);
  }
  if (path == nullptr) {
    path = NodeMgr_cons(nodes, reinterpret_cast<node_ptr>(bdd_dup(self->s0)), nullptr);
  }
  // Loop points: states equal to the last one, tableau variables included.
  bdd_ptr last_state = nullptr;
  int states = 0;
  for (node_ptr l = path; l != nullptr; l = cdr(l) != nullptr ? cdr(cdr(l)) : nullptr) {
    last_state = reinterpret_cast<bdd_ptr>(car(l));
    ++states;
  }
  std::vector<int> loops;
  int position = 1;
  for (node_ptr l = path; l != nullptr; l = cdr(l) != nullptr ? cdr(cdr(l)) : nullptr, ++position) {
    if (states > 1 && position < states && reinterpret_cast<bdd_ptr>(car(l)) == last_state) {
      loops.push_back(position);
    }
  }
  bdd_ptr cube = BddEnc_get_layer_vars_cube(self->bdd_enc, self->tableau_layer, 15);
  for (node_ptr l = path; l != nullptr; l = cdr(l)) {
    bdd_ptr b = reinterpret_cast<bdd_ptr>(car(l));
    setcar(l, reinterpret_cast<node_ptr>(bdd_forsome(self->dd, b, cube)));
    bdd_free(self->dd, b);
  }
  bdd_free(self->dd, cube);
  std::string desc = std::string(Prop_get_type_as_string(self->prop)) + " Counterexample";
  Trace_ptr trace = Mc_create_trace_from_bdd_state_input_list(self->bdd_enc, symbols, desc.c_str(),
                                                              TRACE_TYPE_CNTEXAMPLE, path);
  Trace_freeze(trace);
  for (int p : loops)
    Trace_step_force_loopback(trace, Trace_ith_iter(trace, static_cast<unsigned>(p)));
  for (node_ptr l = path; l != nullptr;) {
    node_ptr next = cdr(l);
    bdd_free(self->dd, reinterpret_cast<bdd_ptr>(car(l)));
    NodeMgr_free_node(nodes, l);
    l = next;
  }
  return trace;
}

int Ltl_StructCheckLtlSpec_explain(Ltl_StructCheckLtlSpec_ptr self, NodeList_ptr symbols) {
  KorvuEnv_ptr env = env_of(self);
  Trace_ptr trace = Ltl_StructCheckLtlSpec_build_counter_example(self, symbols);
  OStream_ptr out = StreamMgr_get_output_ostream(streams_of(self));
  OStream_printf(out, "-- as demonstrated by the following execution sequence\n");
  OStream_flush(out);
  TraceMgr_ptr tmgr = trace_env_trace_mgr(env);
  TraceMgr_register_trace(tmgr, trace);
  TraceMgr_execute_plugin(tmgr, nullptr, -1, -1);
  Prop_set_trace(self->prop, Trace_get_id(trace));
  return Trace_get_id(trace);
}

bdd_ptr Ltl_StructCheckLtlSpec_get_s0(Ltl_StructCheckLtlSpec_ptr self) {
  return self->s0;
}

bdd_ptr Ltl_StructCheckLtlSpec_get_clean_s0(Ltl_StructCheckLtlSpec_ptr self) {
  bdd_ptr cube = BddEnc_get_layer_vars_cube(self->bdd_enc, self->tableau_layer, 15);
  bdd_ptr clean = bdd_forsome(self->dd, self->s0, cube);
  bdd_free(self->dd, cube);
  return clean;
}

static void check_ltl_spec(KorvuEnv_ptr env, Prop_ptr prop) {
  OptsHandler_ptr opts = node_env_options(env);
  Ltl_StructCheckLtlSpec_ptr check = Ltl_StructCheckLtlSpec_create(env, prop);
  try {
    Ltl_StructCheckLtlSpec_build(check);
    Ltl_StructCheckLtlSpec_check(check);
    Ltl_StructCheckLtlSpec_print_result(check);
    if (!bdd_is_false(check->dd, check->s0) && opt_counter_examples(opts)) {
      SexpFsm_ptr sexp = Prop_get_scalar_sexp_fsm(prop);
      if (sexp == nullptr) sexp = fsm_env_sexp_fsm(env);
      Ltl_StructCheckLtlSpec_explain(check, SexpFsm_get_symbols_list(sexp));
    }
  } catch (...) {
    Ltl_StructCheckLtlSpec_destroy(check);
    throw;
  }
  Ltl_StructCheckLtlSpec_destroy(check);
}

void Ltl_CheckLtlSpec(KorvuEnv_ptr env, Prop_ptr prop) {
  OptsHandler_ptr opts = node_env_options(env);
  FlatHierarchy_ptr fh = compile_env_flat_hierarchy(env);
  const bool forward = (fh == nullptr || FlatHierarchy_get_compassion(fh) == nullptr) &&
                       get_oreg_justice_emptiness_bdd_algorithm(opts) == 1;
  void* saved = forward ? Bdd_elfwd_check_set_and_save_options(env, kElFwdOptions) : nullptr;
  // The options come back also when the check ends with an error.
  try {
    check_ltl_spec(env, prop);
  } catch (...) {
    if (forward) Bdd_elfwd_restore_options(env, kElFwdOptions, saved);
    throw;
  }
  if (forward) Bdd_elfwd_restore_options(env, kElFwdOptions, saved);
}

void Ltl_install_checker() {
  Prop_checkers()->ltl = Ltl_CheckLtlSpec;
}
