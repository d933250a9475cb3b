#include "tabri/core/time/DivergingVars.h"

#include <algorithm>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/compile/compile_env.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/node/node.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/node_kind_classes.h"
#include "korvu/core/node/node_kinds.h"
#include "korvu/core/node/printers/MasterPrinter.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/utils/Logger.h"
#include "korvu/core/utils/NodeList.h"
#include "korvu/core/utils/assoc.h"
#include "korvu/core/utils/util.h"
#include "korvu/core/wff/ExprMgr.h"
#include "korvu/core/wff/wff_env.h"

namespace {

bool is_leaf(node_ptr n) {
  const int kind = node_get_type(n);
  return node_kind_is_constant_leaf(kind) || kind == ATOM || kind == DOT || kind == ARRAY ||
         kind == BIT;
}

bool is_candidate(const DivergingMap& map, node_ptr n) {
  return n != nullptr && map.count(n) != 0;
}

// The expression is a graph (nested max and min name an operand twice):
// a node met again is not walked again. The walk stops at the first
// candidate, so a node already seen mentions none.
bool mentions_candidate(const DivergingMap& map, node_ptr e, std::unordered_set<node_ptr>* seen) {
  if (e == nullptr) return false;
  if (is_candidate(map, e)) return true;
  if (is_leaf(e) || !seen->insert(e).second) return false;
  return mentions_candidate(map, car(e), seen) || mentions_candidate(map, cdr(e), seen);
}

bool mentions_candidate(const DivergingMap& map, node_ptr e) {
  std::unordered_set<node_ptr> seen;
  return mentions_candidate(map, e, &seen);
}

void add_condition(DivergingMap& map, node_ptr v, node_ptr condition) {
  auto it = map.find(v);
  if (it == map.end()) return;
  std::vector<node_ptr>& list = it->second;
  if (std::find(list.begin(), list.end(), condition) == list.end()) list.push_back(condition);
}

// The candidate of a side written v, -v or next(v); negated tells the
// minus.
node_ptr side_candidate(const DivergingMap& map, node_ptr side, bool* negated) {
  *negated = false;
  if (side == nullptr) return nullptr;
  if (is_candidate(map, side)) return side;
  if (node_get_type(side) == NEXT && is_candidate(map, car(side))) return car(side);
  if (node_get_type(side) == UMINUS && is_candidate(map, car(side))) {
    *negated = true;
    return car(side);
  }
  return nullptr;
}

int mirrored(int op) {
  switch (op) {
    case GE:
      return LE;
    case LE:
      return GE;
    case GT:
      return LT;
    case LT:
      return GT;
    default:
      return op;
  }
}

bool is_arithmetic(int kind) {
  return kind == PLUS || kind == MINUS || kind == UMINUS || kind == TIMES;
}

bool is_comparison(int kind) {
  return kind == EQUAL || kind == NOTEQUAL || kind == LT || kind == GT || kind == LE || kind == GE;
}

// How a linear expression reads each candidate v: the integer factors of v
// and of next(v). False where a candidate is read otherwise.
struct Reading {
  long now = 0;
  long next = 0;
};
using Readings = std::unordered_map<node_ptr, Reading>;

bool linear_reading(const DivergingMap& map, node_ptr e, long factor, Readings* out) {
  if (!mentions_candidate(map, e)) return true;
  if (is_candidate(map, e)) {
    (*out)[e].now += factor;
    return true;
  }
  switch (node_get_type(e)) {
    case NEXT:
      if (!is_candidate(map, car(e))) return false;
      (*out)[car(e)].next += factor;
      return true;
    case PLUS:
      return linear_reading(map, car(e), factor, out) && linear_reading(map, cdr(e), factor, out);
    case MINUS:
      return linear_reading(map, car(e), factor, out) && linear_reading(map, cdr(e), -factor, out);
    case UMINUS:
      return linear_reading(map, car(e), -factor, out);
    case TIMES: {
      node_ptr k = car(e), f = cdr(e);
      if (k == nullptr || node_get_type(k) != NUMBER) std::swap(k, f);
      if (k == nullptr || node_get_type(k) != NUMBER) return false;
      return linear_reading(map, f, factor * node_get_int(k), out);
    }
    default:
      return false;
  }
}

// Whether e reads candidates, and only through differences next(v) - v
// (summed with integer factors): shifting a candidate by a constant, as a
// loop taken again does, leaves such an expression as it was.
bool reads_differences(const DivergingMap& map, node_ptr e, Readings* readings) {
  readings->clear();
  if (!linear_reading(map, e, 1, readings)) return false;
  bool any = false;
  for (const auto& [v, r] : *readings) {
    if (r.now + r.next != 0) return false;
    any = any || r.next != 0;
  }
  return any;
}

// e with every candidate and its next value read as 0: for an e that reads
// only differences, what it adds besides them.
node_ptr without_candidates(const DivergingMap& map, ExprMgr_ptr em, node_ptr e) {
  if (!mentions_candidate(map, e)) return e;
  switch (node_get_type(e)) {
    case PLUS:
      return ExprMgr_plus(em, without_candidates(map, em, car(e)),
                          without_candidates(map, em, cdr(e)));
    case MINUS:
      return ExprMgr_minus(em, without_candidates(map, em, car(e)),
                           without_candidates(map, em, cdr(e)));
    case UMINUS:
      return ExprMgr_unary_minus(em, without_candidates(map, em, car(e)));
    case TIMES:
      return ExprMgr_times(em, without_candidates(map, em, car(e)),
                           without_candidates(map, em, cdr(e)));
    default:
      return ExprMgr_number(em, 0);
  }
}

// For next(v) op v + s (s null for next(v) op v), either way round, over a
// candidate v and an s free of candidates: true with v and s when op reads
// next(v) >= or > the other side.
bool relation_step(const DivergingMap& map, node_ptr n, node_ptr* v, node_ptr* s) {
  if (n == nullptr) return false;
  int op = node_get_type(n);
  if (op != GE && op != GT && op != LE && op != LT) return false;
  node_ptr lhs = car(n), rhs = cdr(n);
  auto next_of_candidate = [&](node_ptr e) {
    return e != nullptr && node_get_type(e) == NEXT && is_candidate(map, car(e));
  };
  if (!next_of_candidate(lhs)) {
    std::swap(lhs, rhs);
    op = mirrored(op);
    if (!next_of_candidate(lhs)) return false;
  }
  if (op != GE && op != GT) return false;
  *v = car(lhs);
  *s = nullptr;
  if (rhs == *v) return true;
  if (rhs == nullptr || node_get_type(rhs) != PLUS) return false;
  if (car(rhs) == *v) {
    *s = cdr(rhs);
  } else if (cdr(rhs) == *v) {
    *s = car(rhs);
  } else {
    return false;
  }
  return !mentions_candidate(map, *s);
}

class Walk {
 public:
  Walk(DivergingVarsWalker* w)
      : w_(w), map_(*w->map), em_(wff_env_expr_mgr(w->env)), st_(compile_env_symb_table(w->env)) {}

  void walk(node_ptr n) {
    if (n == nullptr || w_->visited.count(n) != 0) return;
    if (!handled(n) && !is_leaf(n)) {
      walk(car(n));
      walk(cdr(n));
    }
    if (w_->visited.count(n) == 0) {
      map_.erase(n);
      w_->visited.insert(n);
    }
  }

 private:
  // True when n was dealt with as a next assignment or a comparison: n is
  // then visited and its children are not walked.
  bool handled(node_ptr n) {
    const int kind = node_get_type(n);
    if (kind == EQUAL && next_assignment(n)) return true;
    if (is_comparison(kind)) return comparison(n);
    if (is_arithmetic(kind) && reads_differences(map_, n, &readings_)) {
      w_->visited.insert(n);
      return true;
    }
    return false;
  }

  bool next_assignment(node_ptr n) {
    node_ptr v = nullptr, e = nullptr;
    for (auto [side, other] : {std::pair{car(n), cdr(n)}, std::pair{cdr(n), car(n)}}) {
      if (side != nullptr && node_get_type(side) == NEXT && is_candidate(map_, car(side))) {
        v = car(side);
        e = other;
        break;
      }
    }
    if (v == nullptr) return false;
    if (e != nullptr && (node_get_type(e) == CASE || node_get_type(e) == IFTHENELSE)) {
      for (node_ptr c = e; c != nullptr && is_candidate(map_, v);) {
        // A last branch may come without a node of the chain; a
        // conditional expression ends in its else value.
        node_ptr item = node_get_type(c) == node_get_type(e) ? car(c)
                        : node_get_type(c) == COLON          ? c
                                                             : nullptr;
        if (item == nullptr) {
          if (node_get_type(c) != FAILURE) next_value(v, c, true);
          break;
        }
        next_value(v, cdr(item), true);
        if (!is_candidate(map_, v)) break;
        DivergingVarsWalker nested;
        diverging_vars_walker_init(&nested, w_->env, w_->time);
        collect_diverging_vars(&nested, &map_, car(item));
        diverging_vars_walker_deinit(&nested);
        c = item == c ? nullptr : cdr(c);
      }
    } else {
      next_value(v, e, false);
    }
    // Once v goes, the value is a use like any other of the candidates it
    // reads: copied into v, which must then repeat, they must repeat too.
    if (e != nullptr && !is_candidate(map_, v)) walk(e);
    w_->visited.insert(n);
    return true;
  }

  static bool is_number(node_ptr e) {
    const int kind = node_get_type(e);
    return kind == NUMBER || kind == NUMBER_FRAC || kind == NUMBER_REAL || kind == NUMBER_EXP;
  }

  // A step v + s moves v by the same amount on every pass of a loop: the
  // loop taken again from where it ended is the same loop, shifted. Any
  // other value resets v.
  void next_value(node_ptr v, node_ptr value, bool in_branch) {
    if (value == v) return;
    const int kind = value != nullptr ? node_get_type(value) : 0;
    if (kind == PLUS && (car(value) == v || cdr(value) == v)) {
      test_step(v, car(value) == v ? cdr(value) : car(value));
    } else if (in_branch && kind == MINUS && car(value) == v && v == w_->time) {
      // For the time, v - k counts as an increase by k, as v + k does: the
      // lasso ends the loop later than it starts, so the loop taken again
      // is shifted up whatever the steps inside it. Another candidate may
      // end the loop lower, and on later passes fall below the bounds it
      // stayed beyond on the first: there the value resets v, and reads v
      // otherwise than as a step, so v goes.
      test_step(v, cdr(value));
    } else if (v == w_->time) {
      reset_time(v, value);
    } else {
      reset(v, value, in_branch);
    }
  }

  // A reset gives v the same value on every pass of a loop that contains
  // it, so the loop taken again is a run with v as it was after the reset:
  // v stops growing there, which no lasso asks of a candidate other than
  // the time (a clock set back while the time goes on). The value must not
  // read a candidate but through its differences: copied into v, a shifted
  // candidate would shift v where it must repeat. What else it
  // asks (v above a constant of a case branch, the value not negative)
  // only narrows the loops.
  //
  // Set back, v may end the loop lower than it started, and before the
  // reset the loop taken again sees v lower than on the first pass, by as
  // much. Steps never take v down, and the loop's last state keeps v beyond
  // each bound, so v stays beyond a bound that is the same in every state;
  // a bound that changes between states may have risen above v there. A
  // reset candidate compared against such a bound goes.
  void reset(node_ptr v, node_ptr value, bool in_branch) {
    if (in_branch && value != nullptr && node_get_type(value) == NUMBER) {
      add_condition(map_, v, ExprMgr_gt(em_, v, value));
    }
    test_step(v, value);
    if (!is_candidate(map_, v)) return;
    map_.reset.insert(v);
    if (map_.moving_bound.count(v) != 0) map_.erase(v);
  }

  // Whether e may differ between two states: it reads a name that is
  // neither a frozen variable nor a constant (a define is not looked
  // into), or a next value.
  bool moves(node_ptr e) const {
    std::unordered_set<node_ptr> seen;
    return moves(e, &seen);
  }

  // A node met again does not move: the walk stops at the first that does.
  bool moves(node_ptr e, std::unordered_set<node_ptr>* seen) const {
    if (e == nullptr) return false;
    const int kind = node_get_type(e);
    if (node_kind_is_constant_leaf(kind)) return false;
    if (kind == NEXT) return true;
    if (node_kinds_name.has(kind)) {
      return !SymbTable_is_symbol_frozen_var(st_, e) && !SymbTable_is_symbol_constant(st_, e);
    }
    if (!seen->insert(e).second) return false;
    return moves(car(e), seen) || moves(cdr(e), seen);
  }

  // The time set back on every pass of the loop does not diverge along the
  // loop taken again. Staying above a constant keeps its reset out of the
  // loop; no condition over the states keeps out a reset to anything else
  // (a variable, or a value that reads the time otherwise than as a step).
  void reset_time(node_ptr v, node_ptr value) {
    if (value != nullptr && is_number(value)) {
      add_condition(map_, v, ExprMgr_gt(em_, v, value));
    } else {
      map_.erase(v);
    }
  }

  // A step by differences of candidates (with non-negative factors) moves
  // v along a loop by what they moved there, and they do not fall; what
  // the step adds besides them must not be negative.
  void test_step(node_ptr v, node_ptr step) {
    if (mentions_candidate(map_, step)) {
      if (!reads_differences(map_, step, &readings_) ||
          std::any_of(readings_.begin(), readings_.end(),
                      [](const auto& r) { return r.second.next < 0; })) {
        map_.erase(v);
        return;
      }
      step = without_candidates(map_, em_, step);
    }
    node_ptr condition = ExprMgr_ge(em_, step, ExprMgr_number(em_, 0), st_);
    if (ExprMgr_is_false(em_, condition)) {
      map_.erase(v);
    } else if (!ExprMgr_is_true(em_, condition)) {
      add_condition(map_, v, condition);
    }
  }

  bool comparison(node_ptr n) {
    bool negated = false;
    int op = node_get_type(n);
    // v != next(v), as the timed encoding tells a time elapse, reads the
    // difference next(v) - v alone.
    if (op == NOTEQUAL) {
      for (auto [now, later] : {std::pair{car(n), cdr(n)}, std::pair{cdr(n), car(n)}}) {
        if (is_candidate(map_, now) && later != nullptr && node_get_type(later) == NEXT &&
            car(later) == now) {
          w_->visited.insert(n);
          return true;
        }
      }
    }
    node_ptr e = nullptr;
    node_ptr v = side_candidate(map_, car(n), &negated);
    if (v != nullptr) {
      e = cdr(n);
      if (negated) op = mirrored(op);
    } else {
      v = side_candidate(map_, cdr(n), &negated);
      if (v == nullptr) return false;
      e = car(n);
      if (!negated) op = mirrored(op);
    }
    if (negated) e = ExprMgr_unary_minus(em_, e);
    if (step_relation(n)) return true;
    if (mentions_candidate(map_, e)) {
      map_.erase(v);
      return false;
    }
    w_->visited.insert(n);
    if (v != w_->time && moves(e)) {
      map_.moving_bound.insert(v);
      if (map_.reset.count(v) != 0) {
        map_.erase(v);
        return true;
      }
    }
    const bool strict = op == EQUAL || op == NOTEQUAL || op == GT || op == LE;
    add_condition(map_, v, strict ? ExprMgr_gt(em_, v, e) : ExprMgr_ge(em_, v, e, st_));
    return true;
  }

  // next(v) >= v + s or next(v) > v + s (either way round) with s free of
  // candidates: shifting v by a constant keeps the relation, and s >= 0
  // keeps v from falling, as a next assignment by a step does.
  bool step_relation(node_ptr n) {
    node_ptr v = nullptr;
    node_ptr s = nullptr;
    if (!relation_step(map_, n, &v, &s)) return false;
    if (s != nullptr) test_step(v, s);
    w_->visited.insert(n);
    return true;
  }

  DivergingVarsWalker* w_;
  DivergingMap& map_;
  Readings readings_;
  ExprMgr_ptr em_;
  SymbTable_ptr st_;
};

// Removes the candidates that an expression lets fall: a step relation
// under a negation, or as the condition of a case, also holds the other way
// (v may fall), and an equality with a next value in negative position
// does not fix it.
//
// The expression is a graph (a define named twice is one node), and
// following every path through a chain of defines doubled the work with
// each define. What a visit does depends on the node, its polarity and the
// candidates still in the map; the map only loses candidates, so its size
// tells whether it changed. A visit that removed nothing is remembered
// with that size, and a visit of the same node and polarity while the map
// still has that size, which would do the same nothing, is skipped. A
// visit that removed something is not skipped: with fewer candidates a
// relation s may no longer mention one and match where it did not.
class Polarity {
 public:
  explicit Polarity(DivergingMap& map) : map_(map) {}

  void visit(node_ptr e, bool positive) {
    if (e == nullptr || is_leaf(e)) return;
    auto& quiet = quiet_[positive ? 1 : 0];
    const size_t before = map_.size();
    if (auto it = quiet.find(e); it != quiet.end() && it->second == before) return;
    step(e, positive);
    if (map_.size() == before) quiet[e] = before;
  }

 private:
  void step(node_ptr e, bool positive) {
    const int kind = node_get_type(e);
    if (!positive) {
      node_ptr v = nullptr, s = nullptr;
      if (relation_step(map_, e, &v, &s)) map_.erase(v);
    }
    if ((kind == CASE || kind == IFTHENELSE) && car(e) != nullptr) drop_relation_vars(car(car(e)));
    if (kind == EQUAL && !positive) {
      for (node_ptr side : {car(e), cdr(e)}) {
        if (side != nullptr && node_get_type(side) == NEXT) map_.erase(car(side));
      }
    }
    switch (kind) {
      case NOT:
        visit(car(e), false);
        return;
      case IMPLIES:
        visit(car(e), false);
        visit(cdr(e), true);
        return;
      case IFF:
      case XOR:
      case XNOR:
        visit(car(e), false);
        visit(cdr(e), false);
        return;
      default:
        visit(car(e), true);
        visit(cdr(e), true);
    }
  }

  // A step relation in e, outside another one, loses its variable;
  // remembered as the visits are.
  void drop_relation_vars(node_ptr e) {
    if (e == nullptr || is_leaf(e)) return;
    const size_t before = map_.size();
    if (auto it = quiet_drop_.find(e); it != quiet_drop_.end() && it->second == before) return;
    node_ptr v = nullptr, s = nullptr;
    if (relation_step(map_, e, &v, &s)) {
      map_.erase(v);
    } else {
      drop_relation_vars(car(e));
      drop_relation_vars(cdr(e));
    }
    if (map_.size() == before) quiet_drop_[e] = before;
  }

  DivergingMap& map_;
  // Per polarity (negative, positive): node -> map size of its last visit
  // that removed nothing.
  std::unordered_map<node_ptr, size_t> quiet_[2];
  std::unordered_map<node_ptr, size_t> quiet_drop_;
};

enum st_retval free_entry(void*, void* value, void*) {
  NodeList_destroy(static_cast<NodeList_ptr>(value));
  return ST_DELETE;
}

}  // namespace

void diverging_vars_walker_init(DivergingVarsWalker* self, KorvuEnv_ptr env, node_ptr time) {
  self->env = env;
  self->map = nullptr;
  self->time = time;
  self->visited.clear();
}

void diverging_vars_walker_deinit(DivergingVarsWalker* self) {
  self->map = nullptr;
  self->time = nullptr;
  self->visited.clear();
}

void check_next_assignment_polarity(DivergingVarsWalker* self, node_ptr expr, int polarity_flag) {
  if (self->map != nullptr) Polarity(*self->map).visit(expr, polarity_flag == 1);
}

void collect_diverging_vars(DivergingVarsWalker* self, DivergingMap* map, node_ptr expr) {
  self->map = map;
  check_next_assignment_polarity(self, expr, 1);
  Walk(self).walk(expr);
  self->map = nullptr;
}

void log_diverging_vars_map(KorvuEnv_ptr env, const DivergingMap& map, int level) {
  if (!opt_verbose_level_ge(node_env_options(env), level)) return;
  Logger_ptr logger = node_env_logger(env);
  auto* printer = node_env_wff_printer(env);
  Logger_log(logger, "diverging symbols map:\n");
  // By name: the map is hashed by address.
  std::vector<std::pair<std::string, const std::vector<node_ptr>*>> rows;
  for (const auto& [var, conditions] : map) {
    char* name = sprint_node(printer, var);
    rows.emplace_back(name, &conditions);
    MMfree(name);
  }
  std::sort(rows.begin(), rows.end());
  for (const auto& [name, conditions] : rows) {
    Logger_log(logger, "\t%s :", name.c_str());
    for (node_ptr c : *conditions) Logger_nlog(logger, printer, "%N, ", c);
    Logger_log(logger, "\n");
  }
}

hash_ptr diverging_vars_to_assoc(KorvuEnv_ptr env, const DivergingMap& map) {
  hash_ptr res = new_assoc();
  for (const auto& [var, conditions] : map) {
    NodeList_ptr list = NodeList_create();
    for (node_ptr c : conditions) NodeList_append(list, c);
    if (conditions.empty()) NodeList_append(list, ExprMgr_true(wff_env_expr_mgr(env)));
    insert_assoc(res, var, reinterpret_cast<node_ptr>(list));
  }
  return res;
}

void diverging_vars_free_assoc(hash_ptr assoc) {
  clear_assoc_and_free_entries(assoc, free_entry);
  free_assoc(assoc);
}
