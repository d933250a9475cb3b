/*
 * Replaces comparisons on time_until and time_since by comparisons on real-valued clock variables,
 * and finds such operators behind defines. The rewriting walks the properties of a module,
 * declares a clock in that module at its first comparison and queues the clock's operand. From the
 * queued operands, monitor properties are built on request to tie each clock's value to its event.
 * The define functions are separate: they work on a symbol table, and substitute the bodies that
 * the rewriting could not see through a name.
 */
#include "senvil/core/hreltl/HreltlEventClock.h"

#include <unordered_map>
#include <vector>

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/compile/compileUtil.h"
#include "korvu/core/compile/flattening/MasterCompileFlattener.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/printers/MasterPrinter.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/utils/Logger.h"
#include "korvu/core/wff/ExprMgr.h"
#include "korvu/core/wff/wff_env.h"
#include "senvil/core/hreltl/HreltlTypes.h"
#include "senvil/core/hreltl/Hreltl_private.h"
#include "senvil/core/hreltl/hreltlKinds.h"
#include "senvil/core/hreltl/walkers/HreltlWalkers.h"
#include "senvil/core/parser/SenvilNodeKinds.h"

namespace {

// The name is built from the operand's text alone, so equal operands share one clock. The monitors
// rebuild the name from the queued operand with the same prefixes and suffix, so these strings
// must change together.
node_ptr clock_of(KorvuEnv_ptr env, node_ptr clock_op) {
  const bool until = node_get_type(clock_op) == HRELTL_TIME_UNTIL;
  return Compile_Util_symbol_from_expr(env, car(clock_op),
                                       until ? "\"time until (" : "\"time since (", ")\"");
}

// The rewriting of a formula, each node rewritten once: max, min and abs
// name their operands twice, so a formula of nested calls is a shared graph
// whose walk as a tree doubles with each level. A clock is declared at its
// first comparison; a node met again gives back its first rewriting.
struct ClockRewrite {
  Hreltl_ptr self;
  Olist_ptr until_ops;
  Olist_ptr since_ops;
  // Initialized from self, which must therefore stay declared above it.
  KorvuEnv_ptr env = node_env_of(self);
  NodeMgr_ptr nmgr = node_env_node_mgr(env);
  std::unordered_map<node_ptr, node_ptr> done{};

  node_ptr operator()(node_ptr expr) {
    if (expr == nullptr) return nullptr;
    const int kind = node_get_type(expr);
    if (hreltl_is_name(kind) || hreltl_is_constant(kind)) return expr;
    if (auto it = done.find(expr); it != done.end()) return it->second;
    node_ptr result = rewrite(expr, kind);
    done.emplace(expr, result);
    return result;
  }

  node_ptr rewrite(node_ptr expr, int kind) {
    node_ptr left = car(expr);
    // An operator is replaced only as the left operand of a relation. Anywhere else the walk
    // rewrites what is below it and leaves the operator in place.
    if (hreltl_is_relation(kind) && left != nullptr &&
        (node_get_type(left) == HRELTL_TIME_UNTIL || node_get_type(left) == HRELTL_TIME_SINCE)) {
      node_ptr clock = clock_of(env, left);
      // The module itself records which clocks exist. This holds across properties, whereas the
      // table of rewritten nodes lasts for one call, so an operand is queued once even if several
      // properties compare its clock.
      if (HrcNode_find_var_all(HRC_NODE(self), clock) == nullptr) {
        HrcNode_add_state_variable(
            HRC_NODE(self), NodeMgr_new_node(nmgr, CONS, clock, Hreltl_find_continuous_type(nmgr)));
        Olist_append(node_get_type(left) == HRELTL_TIME_UNTIL ? until_ops : since_ops, car(left));
      }
      auto* exprs = wff_env_expr_mgr(env);
      node_ptr right = (*this)(cdr(expr));
      node_ptr compared = NodeMgr_find_node(nmgr, kind, clock, right);
      // A clock holds -1 when there is no event to measure to, and that must not satisfy an upper
      // bound. time_until(p) < 5 becomes (c < 5) & (c >= 0), which is false at c = -1, where c < 5
      // alone would be true.
      node_ptr started = NodeMgr_find_node(nmgr, GE, clock, ExprMgr_number(exprs, 0));
      return NodeMgr_find_node(nmgr, AND, compared, started);
    }
    node_ptr l = (*this)(left);
    node_ptr r = (*this)(cdr(expr));
    // An unchanged subformula gives back its own node, so callers can compare pointers to see
    // whether anything was replaced.
    if (l == left && r == cdr(expr)) return expr;
    return NodeMgr_find_node(nmgr, kind, l, r);
  }
};

}  // namespace

node_ptr hreltl_rewrite_event_clock_operators_rec(Hreltl_ptr self, node_ptr expr,
                                                  Olist_ptr until_ops, Olist_ptr since_ops) {
  return ClockRewrite{self, until_ops, since_ops}(expr);
}

namespace {

struct Monitor {
  NodeMgr_ptr nmgr;
  ExprMgr_ptr exprs;
  node_ptr n(int kind, node_ptr l, node_ptr r = nullptr) const {
    return NodeMgr_new_node(nmgr, kind, l, r);
  }
  node_ptr num(int v) const { return ExprMgr_number(exprs, v); }

  // (c < 0 -> c = -1) & ((c >= 0 -> der(c) = rate) & ((on_p) & (next(c) != c -> p)))
  node_ptr body(node_ptr c, node_ptr p, int rate, node_ptr on_p) const {
    node_ptr negative = n(IMPLIES, n(LT, c, num(0)), n(EQUAL, c, num(-1)));
    node_ptr flowing = n(IMPLIES, n(GE, c, num(0)), n(EQUAL, n(HRELTL_DER, c), num(rate)));
    node_ptr jumps = n(IMPLIES, n(NOTEQUAL, n(NEXT, c), c), p);
    return n(AND, negative, n(AND, flowing, n(AND, on_p, jumps)));
  }
  // The clock counts down and must be 0 whenever p holds. If p comes 3 time units from now, c is 3
  // and reaches 0 at p, where it may jump to the distance of the next p. The start value is left
  // free, and -1 means that p does not hold from here on, as leaving -1 would need p, and p needs
  // 0.
  node_ptr until(node_ptr c, node_ptr p) const {
    return n(HRELTLSPEC, n(G, body(c, p, -1, n(IMPLIES, p, n(EQUAL, c, num(0))))));
  }
  // The clock starts at -1, as no p has been seen yet. Where p holds the next value is 0, and from
  // there c grows at rate 1, so 2.5 time units later it is 2.5.
  node_ptr since(node_ptr c, node_ptr p) const {
    node_ptr reset = n(IMPLIES, p, n(EQUAL, n(NEXT, c), num(0)));
    return n(HRELTLSPEC, n(AND, n(EQUAL, c, num(-1)), n(G, body(c, p, 1, reset))));
  }
};

void log_formula(KorvuEnv_ptr env, const char* format, node_ptr formula) {
  OptsHandler_ptr opts = node_env_options(env);
  if (!opt_verbose_level_gt(opts, 2)) return;
  Logger_ptr logger = node_env_logger(env);
  Logger_log(logger, "%s: ", "hreltl_rewrite_event_clock_operators");
  Logger_nlog(logger, node_env_wff_printer(env), format, formula);
}

}  // namespace

// Changes self in place and returns the same pointer. Without add_monitors the new clocks are
// declared but left unconstrained here. A later call cannot make up for that, since the
// comparisons are already replaced and their operands are no longer queued.
Hreltl_ptr hreltl_rewrite_event_clock_operators(Hreltl_ptr self, bool add_monitors) {
  KorvuEnv_ptr env = node_env_of(self);
  NodeMgr_ptr nmgr = node_env_node_mgr(env);
  Olist_ptr until_ops = Olist_create();
  Olist_ptr since_ops = Olist_create();
  Olist_ptr properties = Olist_create();
  OLIST_FOREACH(self->hreltl_properties, it) {
    auto p = static_cast<node_ptr>(Oiter_element(it));
    log_formula(env, "Input LTL: %N\n", car(p));
    node_ptr rewritten = hreltl_rewrite_event_clock_operators_rec(self, p, until_ops, since_ops);
    log_formula(env, "Output LTL: %N\n", car(rewritten));
    Olist_append(properties, rewritten);
  }
  if (add_monitors) {
    const Monitor m{nmgr, wff_env_expr_mgr(env)};
    OLIST_FOREACH(until_ops, it) {
      auto p = static_cast<node_ptr>(Oiter_element(it));
      Olist_append(properties,
                   m.until(Compile_Util_symbol_from_expr(env, p, "\"time until (", ")\""), p));
    }
    OLIST_FOREACH(since_ops, it) {
      auto p = static_cast<node_ptr>(Oiter_element(it));
      Olist_append(properties,
                   m.since(Compile_Util_symbol_from_expr(env, p, "\"time since (", ")\""), p));
    }
  }
  Olist_destroy(until_ops);
  Olist_destroy(since_ops);
  // The old list can go only now, after the loop over it has ended; the new one holds the
  // rewritten properties in their old order, followed by any monitors.
  Olist_destroy(self->hreltl_properties);
  self->hreltl_properties = properties;

  // Events are collected first because the next loop removes entries from the very list being
  // iterated here. Each event then becomes a boolean input under the same name.
  std::vector<node_ptr> events;
  OLIST_FOREACH(HRC_NODE(self)->state_variables, it) {
    auto pair = static_cast<node_ptr>(Oiter_element(it));
    if (cdr(pair) != nullptr && node_get_type(cdr(pair)) == HRELTL_EVENT) events.push_back(pair);
  }
  for (node_ptr pair : events) {
    node_ptr name = car(pair);
    HrcNode_remove_state_variable(HRC_NODE(self), pair);
    HrcNode_add_input_variable(
        HRC_NODE(self),
        NodeMgr_new_node(nmgr, CONS, name, NodeMgr_find_node(nmgr, BOOLEAN, nullptr, nullptr)));
  }
  return self;
}

namespace {

// Whether an event clock is below a node, each node searched once: the
// expanded body of a chain of defines is a shared graph far smaller than
// its tree.
struct ClockSearch {
  std::unordered_map<node_ptr, bool> found{};

  bool operator()(node_ptr e) {
    // Atoms and leaves end the search before car and cdr are followed as nodes.
    if (e == nullptr || node_get_type(e) == ATOM || node_is_leaf(e)) return false;
    if (auto it = found.find(e); it != found.end()) return it->second;
    const int kind = node_get_type(e);
    const bool clocked = kind == HRELTL_TIME_UNTIL || kind == HRELTL_TIME_SINCE ||
                         (*this)(car(e)) || (*this)(cdr(e));
    found.emplace(e, clocked);
    return clocked;
  }
};

}  // namespace

// Looks at e as it stands: a define's name is not resolved, so a clock inside its body goes
// unnoticed unless e was expanded first.
bool hreltl_has_event_clock(node_ptr e) {
  return ClockSearch{}(e);
}

namespace {

// DOT and ARRAY nodes have children, but together they spell one symbol, so they are looked up
// whole.
bool is_name(node_ptr e) {
  const int kind = node_get_type(e);
  return kind == ATOM || kind == DOT || kind == ARRAY;
}

// e with every define whose expanded body holds an event clock replaced by
// that body; other defines stay names. Each node is walked once: a chain of
// defines that each name the previous one twice is a shared graph, whose
// walk as a tree grows exponentially with the chain.
struct ClockDefines {
  SymbTable_ptr st;
  NodeMgr_ptr nm;
  std::unordered_map<node_ptr, node_ptr> expanded{};
  ClockSearch has_event_clock{};

  node_ptr expand(node_ptr e) {
    if (e == nullptr) return nullptr;
    if (!is_name(e) && node_is_leaf(e)) return e;
    if (auto it = expanded.find(e); it != expanded.end()) return it->second;
    node_ptr result = e;
    if (is_name(e)) {
      if (SymbTable_is_symbol_define(st, e)) {
        // The body is expanded before it is tested, so clocks are found through several levels.
        // With d1 := time_until(p) < 5 and d2 := d1 & x, d2 becomes (time_until(p) < 5) & x, while
        // d3 := x | y stays the name d3.
        node_ptr body = expand(SymbTable_get_define_flatten_body(st, e));
        if (has_event_clock(body)) result = body;
      }
    } else {
      node_ptr l = expand(car(e));
      node_ptr r = expand(cdr(e));
      if (l != car(e) || r != cdr(e)) result = NodeMgr_find_node(nm, node_get_type(e), l, r);
    }
    expanded.emplace(e, result);
    return result;
  }
};

}  // namespace

node_ptr hreltl_expand_event_clock_defines(SymbTable_ptr st, node_ptr expr) {
  ClockDefines walk{st, node_env_node_mgr(node_env_of(st))};
  return walk.expand(expr);
}

// Entry i of the result answers for exprs[i], and a null expression gives false. One walk serves
// the whole vector, so defines shared between expressions are expanded and searched once.
std::vector<bool> hreltl_event_clocks_of(SymbTable_ptr st, const std::vector<node_ptr>& exprs) {
  ClockDefines walk{st, node_env_node_mgr(node_env_of(st))};
  std::vector<bool> clocked;
  clocked.reserve(exprs.size());
  for (node_ptr e : exprs) clocked.push_back(walk.has_event_clock(walk.expand(e)));
  return clocked;
}

// Flattening in the context comes first, so the defines are looked up by the names it produces.
node_ptr hreltl_flatten_with_event_clocks(SymbTable_ptr st, node_ptr expr, node_ptr context) {
  return hreltl_expand_event_clock_defines(st, Compile_FlattenSexp(st, expr, context));
}
