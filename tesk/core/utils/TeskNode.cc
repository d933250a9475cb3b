#include "tesk/core/utils/TeskNode.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/compile/compile.h"
#include "korvu/core/compile/compileUtil.h"
#include "korvu/core/compile/symb_table/ResolveSymbol.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/printers/MasterPrinter.h"
#include "korvu/core/trace/BaseEvaluator.h"
#include "korvu/core/trace/TraceMgr.h"
#include "korvu/core/trace/trace_env.h"
#include "korvu/core/utils/invalid_code.h"
#include "tesk/core/TeskMessages.h"
#include "tesk/core/parser/teskParserInt.h"
#include "tesk/core/parser/tesk_node_kinds.h"

node_ptr TeskNode_pop_context(KorvuEnv_ptr env, node_ptr name) {
  return CompileFlatten_pop_context(env, name);
}

node_ptr TeskNode_concat_contexts(KorvuEnv_ptr env, node_ptr context, node_ptr name) {
  if (context == nullptr) return name;
  return CompileFlatten_concat_contexts(env, context, name);
}

node_ptr TeskNode_concat_contexts_without_normalization(KorvuEnv_ptr env, node_ptr context,
                                                        node_ptr name) {
  NodeMgr_ptr nmgr = node_env_node_mgr(env);
  if (name == nullptr) return context;
  const int kind = node_get_type(name);
  if (kind == DOT && car(name) == nullptr) return NodeMgr_find_node(nmgr, DOT, context, cdr(name));
  if (kind == ATOM || kind == NUMBER) return NodeMgr_find_node(nmgr, DOT, context, name);
  return NodeMgr_find_node(nmgr, kind,
                           TeskNode_concat_contexts_without_normalization(env, context, car(name)),
                           cdr(name));
}

static node_ptr remove_nil_context_symbol(KorvuEnv_ptr env, node_ptr name) {
  NodeMgr_ptr nmgr = node_env_node_mgr(env);
  const int kind = node_get_type(name);
  if (kind == DOT) {
    node_ptr ctx = car(name);
    if (ctx == nullptr) return cdr(name);
    if (node_get_type(ctx) == ATOM) return name;
    return CompileFlatten_concat_contexts(env, remove_nil_context_symbol(env, ctx), cdr(name));
  }
  if (kind == ARRAY && car(name) != nullptr && node_get_type(car(name)) != ATOM) {
    return NodeMgr_find_node(nmgr, ARRAY, remove_nil_context_symbol(env, car(name)), cdr(name));
  }
  return name;
}

// Each node is rewritten once: max, min, abs and ?: name their operands
// twice, and nested ones are walked per path otherwise.
static node_ptr remove_nil_context_from_expr(KorvuEnv_ptr env, node_ptr expr,
                                             std::unordered_map<node_ptr, node_ptr>& done) {
  if (expr == nullptr || node_get_type(expr) == ATOM || node_is_leaf(expr)) return expr;
  if (node_get_type(expr) == DOT) return remove_nil_context_symbol(env, expr);
  if (auto it = done.find(expr); it != done.end()) return it->second;
  node_ptr result = expr;
  if (node_get_type(expr) == TESK_DIRECTED_PORT) {
    node_ptr right = remove_nil_context_from_expr(env, cdr(expr), done);
    if (right != cdr(expr)) {
      result = NodeMgr_find_node(node_env_node_mgr(env), TESK_DIRECTED_PORT, car(expr), right);
    }
  } else {
    node_ptr left = remove_nil_context_from_expr(env, car(expr), done);
    node_ptr right = remove_nil_context_from_expr(env, cdr(expr), done);
    if (left != car(expr) || right != cdr(expr)) {
      if (node_get_type(expr) == ARRAY) left = remove_nil_context_symbol(env, left);
      result = NodeMgr_find_node(node_env_node_mgr(env), node_get_type(expr), left, right);
    }
  }
  done.emplace(expr, result);
  return result;
}

node_ptr TeskNode_remove_nil_context_from_expr(KorvuEnv_ptr env, node_ptr expr) {
  if (expr == nullptr || node_get_type(expr) == ATOM || node_is_leaf(expr)) return expr;
  if (node_get_type(expr) == DOT) return remove_nil_context_symbol(env, expr);
  std::unordered_map<node_ptr, node_ptr> done;
  return remove_nil_context_from_expr(env, expr, done);
}

node_ptr Tesk_get_atom_from_symbol(node_ptr name) {
  for (node_ptr n = name; n != nullptr;) {
    const int kind = node_get_type(n);
    if (kind == ATOM) return n;
    if (node_is_leaf(n)) return nullptr;
    n = kind == ARRAY ? car(n) : cdr(n);
  }
  return nullptr;
}

// Nested max and min repeat their operands in the shared graph: each
// node's substitute is built once, or they would be followed down every
// path.
static node_ptr substitute(NodeMgr_ptr nmgr, node_ptr expr, node_ptr old, node_ptr repl,
                           std::unordered_map<node_ptr, node_ptr>& done) {
  if (expr == nullptr) return nullptr;
  if (expr == old) return repl;
  const int kind = node_get_type(expr);
  if (kind == ATOM || node_is_leaf(expr)) return expr;
  auto found = done.find(expr);
  if (found != done.end()) return found->second;
  node_ptr left = car(expr);
  node_ptr right = cdr(expr);
  if (kind == TESK_DIRECTED_PORT) {
    right = substitute(nmgr, right, old, repl, done);
  } else if (kind == DOT && right != nullptr &&
             (node_get_type(right) == ATOM || node_is_leaf(right))) {
    left = substitute(nmgr, left, old, repl, done);
  } else {
    left = substitute(nmgr, left, old, repl, done);
    right = substitute(nmgr, right, old, repl, done);
  }
  node_ptr result =
      left == car(expr) && right == cdr(expr) ? expr : NodeMgr_find_node(nmgr, kind, left, right);
  done.emplace(expr, result);
  return result;
}

node_ptr TeskNode_substitute(NodeMgr_ptr nmgr, node_ptr expr, node_ptr old, node_ptr repl) {
  std::unordered_map<node_ptr, node_ptr> done;
  return substitute(nmgr, expr, old, repl, done);
}

namespace {

node_ptr timed_event_clocks(NodeMgr_ptr nmgr, node_ptr expr,
                            std::unordered_map<node_ptr, node_ptr>& memo) {
  if (expr == nullptr || node_get_type(expr) == ATOM || node_is_leaf(expr)) return expr;
  if (auto it = memo.find(expr); it != memo.end()) return it->second;
  int kind = node_get_type(expr);
  // The reader builds the event clocks with the hybrid formulas' kinds.
  if (kind == TESK_TIME_UNTIL) kind = TIME_UNTIL;
  if (kind == TESK_TIME_SINCE) kind = TIME_SINCE;
  node_ptr left = timed_event_clocks(nmgr, car(expr), memo);
  node_ptr right = timed_event_clocks(nmgr, cdr(expr), memo);
  node_ptr result = expr;
  if (kind != node_get_type(expr) || left != car(expr) || right != cdr(expr)) {
    result = NodeMgr_find_node(nmgr, kind, left, right);
  }
  memo.emplace(expr, result);
  return result;
}

}  // namespace

node_ptr TeskNode_timed_event_clocks(NodeMgr_ptr nmgr, node_ptr expr) {
  std::unordered_map<node_ptr, node_ptr> memo;
  return timed_event_clocks(nmgr, expr, memo);
}

namespace {

bool is_walk_leaf(node_ptr n) {
  return node_get_type(n) == ATOM || node_is_leaf(n);
}

// The children a substitution walks into: a directed port's expression, a
// dotted name's context (its last name is not a term of its own), and both
// children of anything else.
bool walks_left(node_ptr n) {
  return node_get_type(n) != TESK_DIRECTED_PORT;
}
bool walks_right(node_ptr n) {
  return !(node_get_type(n) == DOT && cdr(n) != nullptr && is_walk_leaf(cdr(n)));
}

// Substitutions applied one after the other cost one walk of the
// expression each. One walk that replaces a term by the replacement of its
// first target, and goes on with the later substitutions inside that
// replacement, gives the same result when nothing the walk reaches inside a
// target is itself a target or a replacement: then a target keeps its form
// until its turn, and a node rebuilt over replaced parts never becomes a
// target.
class OrderedSubstitution {
 public:
  OrderedSubstitution(NodeMgr_ptr nmgr, const node_ptr* olds, const node_ptr* repls, size_t count)
      : nmgr_(nmgr), olds_(olds, olds + count), repls_(repls, repls + count) {
    for (size_t i = 0; i < count; ++i) turns_[olds[i]].push_back(i);
    one_walk_ = one_walk_suffices();
  }

  bool same_pairs(const node_ptr* olds, const node_ptr* repls, size_t count) const {
    return count == olds_.size() && std::equal(olds, olds + count, olds_.begin()) &&
           std::equal(repls, repls + count, repls_.begin());
  }

  node_ptr substitute(node_ptr expr) {
    if (!one_walk_) {
      for (size_t i = 0; i < olds_.size(); ++i) {
        expr = TeskNode_substitute(nmgr_, expr, olds_[i], repls_[i]);
      }
      return expr;
    }
    // Memo entries hold only while the walk's nodes are alive: none is
    // kept for the next expression.
    memo_.clear();
    return apply(expr, 0);
  }

 private:
  bool one_walk_suffices() const {
    std::unordered_set<node_ptr> ends(repls_.begin(), repls_.end());
    ends.insert(olds_.begin(), olds_.end());
    std::vector<node_ptr> pending;
    std::unordered_set<node_ptr> seen;
    auto push_children = [&](node_ptr n) {
      if (n == nullptr || is_walk_leaf(n)) return;
      if (walks_left(n) && car(n) != nullptr) pending.push_back(car(n));
      if (walks_right(n) && cdr(n) != nullptr) pending.push_back(cdr(n));
    };
    for (node_ptr old : olds_) push_children(old);
    while (!pending.empty()) {
      node_ptr n = pending.back();
      pending.pop_back();
      if (!seen.insert(n).second) continue;
      if (ends.count(n) > 0) return false;
      push_children(n);
    }
    return true;
  }

  // The expression after the substitutions from the turn-th on.
  node_ptr apply(node_ptr expr, size_t turn) {
    if (expr == nullptr) return nullptr;
    auto target = turns_.find(expr);
    if (target != turns_.end()) {
      const std::vector<size_t>& turns = target->second;
      auto next = std::lower_bound(turns.begin(), turns.end(), turn);
      if (next != turns.end()) return apply(repls_[*next], *next + 1);
    }
    if (is_walk_leaf(expr)) return expr;
    const Key key{expr, turn};
    auto done = memo_.find(key);
    if (done != memo_.end()) return done->second;
    node_ptr left = walks_left(expr) ? apply(car(expr), turn) : car(expr);
    node_ptr right = walks_right(expr) ? apply(cdr(expr), turn) : cdr(expr);
    node_ptr result = left == car(expr) && right == cdr(expr)
                          ? expr
                          : NodeMgr_find_node(nmgr_, node_get_type(expr), left, right);
    memo_.emplace(key, result);
    return result;
  }

  struct Key {
    node_ptr node;
    size_t turn;
    bool operator==(const Key& other) const { return node == other.node && turn == other.turn; }
  };
  struct KeyHash {
    size_t operator()(const Key& k) const {
      return std::hash<node_ptr>()(k.node) ^ (k.turn * 0x9e3779b97f4a7c15ULL);
    }
  };

  NodeMgr_ptr nmgr_;
  std::vector<node_ptr> olds_;
  std::vector<node_ptr> repls_;
  std::unordered_map<node_ptr, std::vector<size_t>> turns_;  // ascending
  bool one_walk_ = false;
  std::unordered_map<Key, node_ptr, KeyHash> memo_;
};

}  // namespace

struct TeskNodeSubstitution {
  OrderedSubstitution plan;
};

TeskNodeSubstitution* TeskNode_substitution_create(NodeMgr_ptr nmgr, const node_ptr* olds,
                                                   const node_ptr* repls, size_t count) {
  return new TeskNodeSubstitution{OrderedSubstitution(nmgr, olds, repls, count)};
}

void TeskNode_substitution_destroy(TeskNodeSubstitution* self) {
  delete self;
}

bool TeskNode_substitution_has_pairs(const TeskNodeSubstitution* self, const node_ptr* olds,
                                     const node_ptr* repls, size_t count) {
  return self->plan.same_pairs(olds, repls, count);
}

node_ptr TeskNode_substitution_apply(TeskNodeSubstitution* self, node_ptr expr) {
  return self->plan.substitute(expr);
}

node_ptr TeskNode_substitute_in_order(NodeMgr_ptr nmgr, node_ptr expr, const node_ptr* olds,
                                      const node_ptr* repls, size_t count) {
  OrderedSubstitution substitution(nmgr, olds, repls, count);
  return substitution.substitute(expr);
}

// ---------------------------------------------------------------------------
// Walk helpers

static bool is_leaf_or_atom(node_ptr n) {
  return node_get_type(n) == ATOM || node_is_leaf(n);
}

// The left child as an expression: a directed port keeps its direction
// number there.
static node_ptr left_expr(node_ptr n) {
  return node_get_type(n) == TESK_DIRECTED_PORT ? nullptr : car(n);
}

// Rebuilds n over new children, n itself when neither changed.
static node_ptr rebuild(NodeMgr_ptr nmgr, node_ptr n, node_ptr left, node_ptr right) {
  if (node_get_type(n) == TESK_DIRECTED_PORT) left = car(n);
  if (left == car(n) && right == cdr(n)) return n;
  return NodeMgr_find_node(nmgr, node_get_type(n), left, right);
}

static void add_to(Set_t* set, node_ptr n) {
  *set = Set_AddMember(*set, n);
}

// ---------------------------------------------------------------------------
// Contexts

node_ptr TeskNode_uncontextualize_symbol(KorvuEnv_ptr env, node_ptr name) {
  if (name == nullptr || is_leaf_or_atom(name)) return name;
  switch (node_get_type(name)) {
    case DOT:
      return cdr(name);
    case ARRAY: {
      node_ptr array = car(name);
      if (array == nullptr || node_get_type(array) == ATOM) return name;
      node_ptr inner =
          node_get_type(array) == DOT ? cdr(array) : TeskNode_uncontextualize_symbol(env, array);
      return NodeMgr_find_node(node_env_node_mgr(env), ARRAY, inner, cdr(name));
    }
    default:
      return nullptr;
  }
}

node_ptr TeskNode_uncontextualize_expr(KorvuEnv_ptr env, node_ptr expr) {
  if (expr == nullptr || node_is_leaf(expr)) return expr;
  if (Node_is_symbol(expr)) {
    // A bit selection has no plain form: it is kept rather than lost.
    node_ptr plain = TeskNode_uncontextualize_symbol(env, expr);
    return plain != nullptr ? plain : expr;
  }
  return rebuild(node_env_node_mgr(env), expr, TeskNode_uncontextualize_expr(env, left_expr(expr)),
                 TeskNode_uncontextualize_expr(env, cdr(expr)));
}

node_ptr TeskNode_get_uncontextualized_expr(NodeMgr_ptr nmgr, node_ptr name) {
  for (node_ptr n = name; n != nullptr && !is_leaf_or_atom(n); n = car(n)) {
    if (node_get_type(n) != DOT) continue;
    if (node_get_type(name) == ARRAY) return TeskNode_substitute(nmgr, name, n, cdr(n));
    return cdr(n);
  }
  return name;
}

// An expression is a graph (nested min, max and ?: repeat their operands):
// each shared node is put under the context once, as walking its tree is
// exponential in the nesting.
static node_ptr contextualize(KorvuEnv_ptr env, node_ptr expr, node_ptr context, Set_t exempt,
                              std::unordered_map<node_ptr, node_ptr>& done) {
  if (expr == nullptr) return expr;
  if (exempt != nullptr && Set_IsMember(exempt, expr)) return expr;
  NodeMgr_ptr nmgr = node_env_node_mgr(env);
  if (node_get_type(expr) == ARRAY) {
    return NodeMgr_find_node(nmgr, ARRAY, CompileFlatten_concat_contexts(env, context, car(expr)),
                             contextualize(env, cdr(expr), context, exempt, done));
  }
  if (Node_is_symbol(expr)) return CompileFlatten_concat_contexts(env, context, expr);
  if (node_is_leaf(expr)) return expr;
  if (auto it = done.find(expr); it != done.end()) return it->second;
  node_ptr result = rebuild(nmgr, expr, contextualize(env, left_expr(expr), context, exempt, done),
                            contextualize(env, cdr(expr), context, exempt, done));
  done.emplace(expr, result);
  return result;
}

node_ptr TeskNode_contextualize_expr(KorvuEnv_ptr env, node_ptr expr, node_ptr context,
                                     Set_t exempt) {
  if (context == nullptr) return expr;
  std::unordered_map<node_ptr, node_ptr> done;
  return contextualize(env, expr, context, exempt, done);
}

// ---------------------------------------------------------------------------
// Searches

// Calls visit on each node of expr once, in preorder, left before right. A
// stack of its own: a kyv expression is as deep as its longest chain of
// binary operators, which the parser reads into a tree of any depth. A node
// shared by several parents (max, min, abs and ?: name their operands
// twice) is visited and entered only the first time.
template <typename Visit>
static void preorder(node_ptr expr, Visit visit) {
  std::vector<node_ptr> pending{expr};
  std::unordered_set<node_ptr> entered;
  while (!pending.empty()) {
    node_ptr n = pending.back();
    pending.pop_back();
    if (n == nullptr) continue;
    const bool inner = !is_leaf_or_atom(n);
    if (inner && !entered.insert(n).second) continue;
    if (!visit(n)) return;
    if (!inner) continue;
    pending.push_back(cdr(n));
    pending.push_back(left_expr(n));
  }
}

namespace {

class TimeFlowSearch {
 public:
  explicit TimeFlowSearch(SymbTable_ptr st) : st_(st) {}

  node_ptr find(node_ptr e, node_ptr context) {
    for (; e != nullptr; e = cdr(e)) {
      const int kind = node_get_type(e);
      if (kind == TESK_DER || kind == TESK_TIME_UNTIL || kind == TESK_TIME_SINCE) return e;
      if (kind == ATOM || kind == DOT || kind == ARRAY) return in_define(e, context);
      if (node_is_leaf(e)) return nullptr;
      if (kind == CONTEXT) {
        context = car(e);
        continue;
      }
      // The search stops at its first find, so a node entered before under
      // the same context held none: max, min, abs and ?: name their
      // operands twice, and nested calls would be searched once per path.
      if (!entered_.insert({e, context}).second) return nullptr;
      if (node_ptr found = find(left_expr(e), context)) return found;
    }
    return nullptr;
  }

 private:
  node_ptr in_define(node_ptr name, node_ptr context) {
    if (st_ == nullptr) return nullptr;
    ResolveSymbol_ptr rs = SymbTable_resolve_symbol(st_, name, context);
    if (ResolveSymbol_is_error(rs) || !ResolveSymbol_is_define(rs)) return nullptr;
    node_ptr define = ResolveSymbol_get_resolved_name(rs);
    // A body already searched held none.
    if (!searched_.insert(define).second) return nullptr;
    return find(SymbTable_get_define_body(st_, define), SymbTable_get_define_context(st_, define));
  }

  struct PairHash {
    size_t operator()(const std::pair<node_ptr, node_ptr>& p) const {
      return std::hash<node_ptr>()(p.first) * 31 + std::hash<node_ptr>()(p.second);
    }
  };

  SymbTable_ptr st_;
  std::unordered_set<node_ptr> searched_;
  std::unordered_set<std::pair<node_ptr, node_ptr>, PairHash> entered_;
};

}  // namespace

node_ptr TeskNode_find_time_flow_operator(SymbTable_ptr st, node_ptr expr, node_ptr context) {
  return TimeFlowSearch(st).find(expr, context);
}

static bool has_kind(node_ptr n, int count, const int* kinds) {
  return std::find(kinds, kinds + count, node_get_type(n)) != kinds + count;
}

bool TeskNode_contains_node_types(node_ptr expr, int count, const int* kinds) {
  bool found = false;
  preorder(expr, [&](node_ptr n) { return !(found = has_kind(n, count, kinds)); });
  return found;
}

bool TeskNode_contains_node_type(node_ptr expr, int kind) {
  return TeskNode_contains_node_types(expr, 1, &kind);
}

bool TeskNode_contains_real_constant(node_ptr expr) {
  static const int kinds[] = {NUMBER_FRAC, NUMBER_REAL, NUMBER_EXP};
  return expr != nullptr && TeskNode_contains_node_types(expr, 3, kinds);
}

bool TeskNode_contains_interval(node_ptr expr) {
  bool found = false;
  preorder(expr, [&](node_ptr n) {
    switch (node_get_type(n)) {
      case G:
      case F:
      case H:
      case O:
        found = cdr(n) != nullptr;
        break;
      case BOUNDED_S:
      case BOUNDED_U:
        found = true;
        break;
      default:
        break;
    }
    return !found;
  });
  return found;
}

static void nodes_by_types(node_ptr expr, int count, const int* kinds, Set_t* set) {
  preorder(expr, [&](node_ptr n) {
    if (has_kind(n, count, kinds)) add_to(set, n);
    return true;
  });
}

void TeskNode_get_nodes_by_type(node_ptr expr, int kind, Set_t* set) {
  nodes_by_types(expr, 1, &kind, set);
}

Set_t TeskNode_get_nodes_by_types(node_ptr expr, int count, const int* kinds) {
  Set_t set = Set_MakeEmpty();
  nodes_by_types(expr, count, kinds, &set);
  return set;
}

static const int iterative_kinds[] = {TESK_COUNT_ITERATOR, TESK_BIG_OR, TESK_BIG_AND};

bool TeskNode_contains_iteratives_nodes(node_ptr expr) {
  return TeskNode_contains_node_types(expr, 3, iterative_kinds);
}

Set_t TeskNode_get_iterative_nodes(node_ptr expr) {
  return TeskNode_get_nodes_by_types(expr, 3, iterative_kinds);
}

bool TeskNode_is_iterative_formula(node_ptr node) {
  if (node == nullptr) return false;
  const int kind = node_get_type(node);
  return kind == TESK_COUNT_ITERATOR || kind == TESK_BIG_OR || kind == TESK_BIG_AND;
}

// The range's upper relation holds the index variable on its left.
node_ptr TeskNode_get_iterative_formula_index_var(NodeMgr_ptr nmgr, node_ptr iterative) {
  node_ptr range = cdr(iterative);
  if (range == nullptr || cdr(range) == nullptr) return nullptr;
  return NodeMgr_find_atom(nmgr, car(cdr(range)));
}

const char* TeskNode_get_iterative_node_type_name(node_ptr iterative) {
  switch (iterative != nullptr ? node_get_type(iterative) : 0) {
    case TESK_COUNT_ITERATOR:
      return "count iterator";
    case TESK_BIG_OR:
      return "big or";
    case TESK_BIG_AND:
      return "big and";
    default:
      UTIL_REACHED_INVALID_CODE();
  }
}

// A node met again adds nothing (max, min, abs and ?: name their operands
// twice): the set keeps the order of first insertion.
static void it_index_vars(NodeMgr_ptr nmgr, node_ptr f, Set_t* set,
                          std::unordered_set<node_ptr>& seen) {
  if (f == nullptr || is_leaf_or_atom(f) || !seen.insert(f).second) return;
  if (TeskNode_is_iterative_formula(f)) {
    add_to(set, TeskNode_get_iterative_formula_index_var(nmgr, f));
    it_index_vars(nmgr, car(f), set, seen);
    return;
  }
  it_index_vars(nmgr, left_expr(f), set, seen);
  it_index_vars(nmgr, cdr(f), set, seen);
}

Set_t TeskNode_get_it_index_vars_from_formula(NodeMgr_ptr nmgr, node_ptr formula) {
  Set_t set = Set_MakeEmpty();
  std::unordered_set<node_ptr> seen;
  it_index_vars(nmgr, formula, &set, seen);
  return set;
}

static bool index_vars_to(NodeMgr_ptr nmgr, node_ptr f, node_ptr sub, Set_t* set) {
  if (f == nullptr) return false;
  if (f == sub) return true;
  if (is_leaf_or_atom(f)) return false;
  if (Node_is_symbol(f)) return TeskNode_is_subexpr_in_formula(f, sub);
  if (TeskNode_is_iterative_formula(f)) {
    if (!index_vars_to(nmgr, car(f), sub, set)) return false;
    add_to(set, TeskNode_get_iterative_formula_index_var(nmgr, f));
    return true;
  }
  return index_vars_to(nmgr, left_expr(f), sub, set) || index_vars_to(nmgr, cdr(f), sub, set);
}

Set_t TeskNode_get_it_index_vars_of_sub_expr(NodeMgr_ptr nmgr, node_ptr formula, node_ptr sub) {
  Set_t set = Set_MakeEmpty();
  index_vars_to(nmgr, formula, sub, &set);
  return set;
}

void TeskNode_get_arrays_in_expr(node_ptr expr, Set_t* set) {
  TeskNode_get_nodes_by_type(expr, ARRAY, set);
}

// The symbols of the indexes of the arrays inside a symbol.
static void index_symbols(node_ptr name, Set_t* set) {
  if (name == nullptr || is_leaf_or_atom(name)) return;
  if (node_get_type(name) == ARRAY) TeskNode_get_symbols_in_expr(cdr(name), set);
  index_symbols(car(name), set);
  if (node_get_type(name) != ARRAY) index_symbols(cdr(name), set);
}

// A max or min repeats its operands in the shared graph: each node is
// walked once, or nested ones would be followed down every path.
static void symbols_in_expr(node_ptr expr, Set_t* set, std::unordered_set<node_ptr>& seen) {
  if (expr == nullptr || node_is_leaf(expr)) return;
  if (!seen.insert(expr).second) return;
  if (Node_is_symbol(expr)) {
    add_to(set, expr);
    index_symbols(expr, set);
    return;
  }
  symbols_in_expr(left_expr(expr), set, seen);
  symbols_in_expr(cdr(expr), set, seen);
}

void TeskNode_get_symbols_in_expr(node_ptr expr, Set_t* set) {
  std::unordered_set<node_ptr> seen;
  symbols_in_expr(expr, set, seen);
}

bool TeskNode_expr_contains_next_op(node_ptr expr) {
  if (expr == nullptr || node_is_leaf(expr) || Node_is_symbol(expr)) return false;
  if (node_get_type(expr) == NEXT) return true;
  return TeskNode_expr_contains_next_op(left_expr(expr)) ||
         TeskNode_expr_contains_next_op(cdr(expr));
}

// Atoms are compared by their interned text, so that an unshared atom of
// the reader is found as well.
bool TeskNode_is_var_in_formula(node_ptr expr, node_ptr atom) {
  if (expr == nullptr || atom == nullptr) return false;
  if (node_get_type(expr) == ATOM) return expr == atom || car(expr) == car(atom);
  if (node_is_leaf(expr)) return false;
  return TeskNode_is_var_in_formula(left_expr(expr), atom) ||
         TeskNode_is_var_in_formula(cdr(expr), atom);
}

bool TeskNode_is_subexpr_in_formula(node_ptr expr, node_ptr sub) {
  if (expr == nullptr) return false;
  if (expr == sub) return true;
  if (is_leaf_or_atom(expr)) return false;
  return TeskNode_is_subexpr_in_formula(left_expr(expr), sub) ||
         TeskNode_is_subexpr_in_formula(cdr(expr), sub);
}

void tesk_utils_get_vars_on_expr(KorvuEnv_ptr env, node_ptr expr, Set_t* set) {
  for (node_ptr n = expr; n != nullptr;) {
    if (node_get_type(n) == ATOM) {
      add_to(set, n);
      return;
    }
    if (node_is_leaf(n)) return;
    node_ptr left = left_expr(n);
    node_ptr right = cdr(n);
    if (node_get_type(n) == DOT) {
      const bool leaves =
          left != nullptr && node_is_leaf(left) && right != nullptr && node_is_leaf(right);
      if (left == nullptr || leaves) {
        add_to(set, n);
        return;
      }
    }
    tesk_utils_get_vars_on_expr(env, left, set);
    n = right;
  }
}

// ---------------------------------------------------------------------------
// Construction and rewriting

node_ptr TeskNode_merge_cons(NodeMgr_ptr nmgr, node_ptr list, node_ptr tail) {
  if (list == nullptr) return tail;
  node_ptr last = list;
  while (cdr(last) != nullptr) last = cdr(last);
  return TeskNode_substitute(nmgr, list, last, NodeMgr_find_node(nmgr, CONS, car(last), tail));
}

node_ptr TeskNode_find_atom_rec(NodeMgr_ptr nmgr, node_ptr expr) {
  if (expr == nullptr) return nullptr;
  if (is_leaf_or_atom(expr)) return NodeMgr_find_atom(nmgr, expr);
  node_ptr left = node_get_type(expr) == TESK_DIRECTED_PORT
                      ? car(expr)
                      : TeskNode_find_atom_rec(nmgr, car(expr));
  return NodeMgr_find_node(nmgr, node_get_type(expr), left,
                           TeskNode_find_atom_rec(nmgr, cdr(expr)));
}

static void split_conjuncts(node_ptr f, Olist_ptr out) {
  if (f != nullptr && node_get_type(f) == AND) {
    split_conjuncts(car(f), out);
    split_conjuncts(cdr(f), out);
    return;
  }
  Olist_append(out, f);
}

Olist_ptr TeskNode_split_formula_conjucts(KorvuEnv_ptr, node_ptr formula) {
  Olist_ptr out = Olist_create();
  split_conjuncts(formula, out);
  return out;
}

// An unshared copy of the name with every array index dropped.
static node_ptr copy_without_indexes(NodeMgr_ptr nmgr, node_ptr name) {
  if (name == nullptr || is_leaf_or_atom(name)) return name;
  if (node_get_type(name) == ARRAY) {
    return NodeMgr_new_node(nmgr, ARRAY, copy_without_indexes(nmgr, car(name)), nullptr);
  }
  return NodeMgr_new_node(nmgr, node_get_type(name), copy_without_indexes(nmgr, car(name)),
                          copy_without_indexes(nmgr, cdr(name)));
}

// Frees what copy_without_indexes made: the shared leaves and atoms of the
// name are left alone.
static void free_copy(NodeMgr_ptr nmgr, node_ptr copy, node_ptr name) {
  if (copy == nullptr || copy == name) return;
  free_copy(nmgr, car(copy), car(name));
  if (node_get_type(name) != ARRAY) free_copy(nmgr, cdr(copy), cdr(name));
  NodeMgr_free_node(nmgr, copy);
}

bool TeskNode_same_array_name(KorvuEnv_ptr env, node_ptr a, node_ptr b) {
  NodeMgr_ptr nmgr = node_env_node_mgr(env);
  node_ptr ca = copy_without_indexes(nmgr, a);
  node_ptr cb = copy_without_indexes(nmgr, b);
  const bool same = sym_names_are_equal(env, ca, cb);
  free_copy(nmgr, ca, a);
  free_copy(nmgr, cb, b);
  return same;
}

void TeskNode_print_type(MasterPrinter_ptr printer, FILE* out, node_ptr type) {
  switch (node_get_type(type)) {
    case BOOLEAN:
      fprintf(out, "boolean");
      return;
    case ARRAY:
    case ARRAY_TYPE:
      fprintf(out, " array ");
      TeskNode_print_type(printer, out, car(type));
      fprintf(out, " of ");
      TeskNode_print_type(printer, out, cdr(type));
      return;
    case UNSIGNED_WORD:
      fprintf(out, "unsigned word[");
      print_node(printer, out, car(type));
      fprintf(out, "]");
      return;
    case SIGNED_WORD:
      fprintf(out, "signed word[");
      print_node(printer, out, car(type));
      fprintf(out, "]");
      return;
    case INT:
      fprintf(out, "integer");
      return;
    case REAL:
      fprintf(out, "real");
      return;
    case TESK_EVENT_TYPE:
      fprintf(out, "event");
      return;
    default:
      print_node(printer, out, type);
  }
}

namespace {

// Evaluates like the trace manager's evaluator, to which it hands every
// node, but refuses the integer arithmetic that the expression manager
// would wrap at 32 bits or keep as an unevaluated division by zero: a
// parameter expression sizes arrays and bounds ranges, so a wrapped value
// would build a different architecture than the one the assumptions (read
// over unbounded integers) describe.
struct CheckedEvaluator {
  BaseEvaluator_TAG base;  // first, so that the evaluator's pointer is ours
  BaseEvaluator_ptr inner;
  KorvuEnv_ptr env;
  node_ptr written;
  int line;
};

[[noreturn]] void refuse_arithmetic(KorvuEnv_ptr env, int line, const char* fault,
                                    node_ptr written) {
  if (line > 0) {
    Tesk_warning_or_error_message(env, 0, "Error at line %d: %s in expression '%N'.\n", line, fault,
                                  written);
  } else {
    Tesk_warning_or_error_message(env, 0, "Error: %s in expression '%N'.\n", fault, written);
  }
  UTIL_REACHED_INVALID_CODE();
}

[[noreturn]] void refuse_arithmetic(const CheckedEvaluator* self, const char* fault) {
  refuse_arithmetic(self->env, self->line, fault, self->written);
}

bool is_int_constant(node_ptr n) {
  return n != nullptr && node_get_type(n) == NUMBER;
}

bool is_int_arithmetic(int kind) {
  return kind == PLUS || kind == MINUS || kind == TIMES || kind == DIVIDE || kind == MOD;
}

// The exact value of an operation over two 32-bit integers (b not 0 for a
// division or remainder): 64 bits hold it.
int64_t exact_int_arithmetic(int kind, int64_t a, int64_t b) {
  switch (kind) {
    case PLUS:
      return a + b;
    case MINUS:
      return a - b;
    case TIMES:
      return a * b;
    case DIVIDE:
      return a / b;  // past the range only for INT32_MIN / -1, whichever rounding
    default:
      return a % b;
  }
}

node_ptr checked_resolve(BaseEvaluator_ptr evaluator, node_ptr e) {
  auto* self = reinterpret_cast<CheckedEvaluator*>(evaluator);
  const int kind = node_get_type(e);
  if (kind == UMINUS && is_int_constant(car(e)) && node_get_int(car(e)) == INT32_MIN) {
    refuse_arithmetic(self, "integer overflow");
  }
  if (is_int_arithmetic(kind) && is_int_constant(car(e)) && is_int_constant(cdr(e))) {
    const int64_t a = node_get_int(car(e));
    const int64_t b = node_get_int(cdr(e));
    if ((kind == DIVIDE || kind == MOD) && b == 0) refuse_arithmetic(self, "division by zero");
    const int64_t exact = exact_int_arithmetic(kind, a, b);
    if (exact < INT32_MIN || exact > INT32_MAX) refuse_arithmetic(self, "integer overflow");
  }
  return self->inner->resolve_expr(self->inner, e);
}

}  // namespace

node_ptr TeskNode_evaluate_expression(KorvuEnv_ptr env, SymbTable_ptr st, node_ptr expr,
                                      const std::unordered_map<node_ptr, node_ptr>* values,
                                      node_ptr written, int line) {
  auto* traces = trace_env_trace_mgr(env);
  BaseEvaluator_ptr inner = TraceMgr_get_evaluator(traces);
  BaseEvaluator_set_context(inner, st, values);
  CheckedEvaluator checked{{}, inner, env, written != nullptr ? written : expr, line};
  base_evaluator_init(&checked.base);
  checked.base.resolve_expr = checked_resolve;
  struct Deinit {
    BaseEvaluator_ptr evaluator;
    ~Deinit() { base_evaluator_deinit(evaluator); }
  } deinit{&checked.base};
  BaseEvaluator_set_context(&checked.base, st, values);
  return BaseEvaluator_evaluate(&checked.base, expr);
}

namespace {

// The integer value of a subexpression, and whether a substituted value
// took part in it.
struct Folded {
  bool constant = false;
  int64_t value = 0;
  bool substituted = false;
};

// Folds the substituted formula along the original one: an operation over
// constants that were constants already folds as the expression manager
// does, at 32 bits; one that a substituted value reaches is exact, and is
// refused when that differs.
struct SubstitutionFolder {
  KorvuEnv_ptr env;
  int line;
  std::map<std::pair<node_ptr, node_ptr>, Folded> done;

  static int64_t wrapped(int64_t v) {
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v)));
  }

  // The operation over constants a and b; nothing for a division by zero,
  // which the expression manager keeps unevaluated.
  Folded apply(node_ptr s, int kind, int64_t a, int64_t b, bool substituted) {
    Folded r{true, 0, substituted};
    if ((kind == DIVIDE || kind == MOD) && b == 0) {
      if (substituted) refuse_arithmetic(env, line, "division by zero", s);
      return Folded{};
    }
    r.value = exact_int_arithmetic(kind, a, b);
    if (r.value == wrapped(r.value)) return r;
    if (substituted) refuse_arithmetic(env, line, "integer overflow", s);
    r.value = wrapped(r.value);
    return r;
  }

  static bool is_zero(const Folded& f) { return f.constant && f.value == 0; }

  Folded fold(node_ptr o, node_ptr s) {
    if (s == nullptr) return Folded{};
    const int kind = node_get_type(s);
    if (kind == NUMBER) {
      const bool given = o == nullptr || node_get_type(o) != NUMBER;
      return Folded{true, node_get_int(s), given};
    }
    if (node_is_leaf(s) || kind == ATOM || kind == BIT) return Folded{};
    auto key = std::make_pair(o, s);
    auto found = done.find(key);
    if (found != done.end()) return found->second;
    // Where the shapes part, every constant below counts as given.
    if (o != nullptr && node_get_type(o) != kind) o = nullptr;
    node_ptr ol = o != nullptr ? car(o) : nullptr;
    node_ptr orr = o != nullptr ? cdr(o) : nullptr;
    Folded r;
    if (is_int_arithmetic(kind)) {
      const Folded a = fold(ol, car(s));
      const Folded b = fold(orr, cdr(s));
      // A divisor that a value makes zero is refused whatever it divides:
      // the plain engines leave such a quotient undefined, the parametric
      // check's solver gives it a value.
      if ((kind == DIVIDE || kind == MOD) && b.constant && b.value == 0 && b.substituted) {
        refuse_arithmetic(env, line, "division by zero", s);
      }
      if (a.constant && b.constant) {
        r = apply(s, kind, a.value, b.value, a.substituted || b.substituted);
      } else if (kind == TIMES && (is_zero(a) || is_zero(b))) {
        // The simplification takes a product with a zero factor for 0,
        // whatever the other factor, and 0 / e for 0: what is above
        // them folds.
        r = Folded{true, 0, is_zero(a) ? a.substituted : b.substituted};
      } else if (kind == DIVIDE && is_zero(a)) {
        r = Folded{true, 0, a.substituted};
      }
    } else if (kind == UMINUS) {
      const Folded a = fold(ol, car(s));
      if (a.constant) r = apply(s, MINUS, 0, a.value, a.substituted);
    } else {
      fold(ol, car(s));
      fold(orr, cdr(s));
    }
    done[key] = r;
    return r;
  }
};

}  // namespace

void TeskNode_refuse_wrapped_substitution(KorvuEnv_ptr env, node_ptr original, node_ptr substituted,
                                          int line) {
  if (original == substituted) return;
  SubstitutionFolder folder{env, line, {}};
  folder.fold(original, substituted);
}
