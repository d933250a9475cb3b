#include "tabri/core/simp/range_red/range.h"

#include "tabri/core/simp/range_red/VarDomain_walk.h"

#include <algorithm>
#include <climits>
#include <unordered_map>
#include <vector>

#include "korvu/core/compile/dependency/FormulaDependency.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/compile/symb_table/SymbType.h"
#include "korvu/core/fsm/sexp/SexpFsm.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/printers/MasterPrinter.h"
#include "korvu/core/set/NodeGraph.h"
#include "korvu/core/utils/WordNumberMgr.h"
#include "korvu/core/utils/utils_env.h"
#include "korvu/core/wff/ExprMgr.h"
#include "korvu/core/wff/wff_env.h"

namespace {

// Node kinds of the transcendental functions, whose ranges are unknown.
constexpr int kFirstTranscendental = 5241;
// Inclusive: eval answers undefined for both end kinds and everything between, without the message
// for unhandled kinds.
constexpr int kLastTranscendental = 5250;
// The most value pairs (or values) evaluated one by one.
constexpr uint64_t kMaxEnumerated = 1000;

// Selects whose constraints are gathered: PRED_INPUT takes input variables, PRED_STATE takes state
// and frozen ones.
enum PredKind { PRED_INPUT, PRED_STATE };

// The managers of one environment, looked up once and passed by const reference through the
// helpers. It owns none of them, so it must not outlive the environment.
struct Ctx {
  KorvuEnv_ptr env;
  SymbTable_ptr st;
  NodeMgr_ptr nodes;
  ExprMgr_ptr exprs;
  WordNumberMgr_ptr words;
  MasterPrinter_ptr printer;
  StreamMgr_ptr streams;
  OptsHandler_ptr opts;
  Logger_ptr logger;

  Ctx(KorvuEnv_ptr e, SymbTable_ptr s)
      : env(e),
        st(s),
        nodes(node_env_node_mgr(e)),
        exprs(wff_env_expr_mgr(e)),
        words(utils_env_word_number_mgr(e)),
        printer(node_env_wff_printer(e)),
        streams(node_env_streams(e)),
        opts(node_env_options(e)),
        logger(node_env_logger(e)) {}

  bool verbose(int level) const { return opt_verbose_level_gt(opts, level); }
  // The value is cut to int, so a caller whose arithmetic may leave the int range has to test it
  // first, as fold and step_constant do.
  node_ptr number(int64_t v) const {
    return NodeMgr_find_node(nodes, NUMBER, NODE_FROM_INT(static_cast<int>(v)), nullptr);
  }
  node_ptr word(int kind, WordNumber_ptr w) const {
    return NodeMgr_find_node(nodes, kind, reinterpret_cast<node_ptr>(w), nullptr);
  }
};

bool is_constant(node_ptr n) {
  return RRInterval_is_bound(n);
}

node_ptr strip_next(node_ptr v) {
  return node_get_type(v) == NEXT ? car(v) : v;
}

// Valid on word constants alone: their car holds the word number. On a NUMBER node the car is a
// plain integer, so callers test the node type first.
WordNumber_ptr word_of(node_ptr n) {
  return WORD_NUMBER(car(n));
}

// ---------------------------------------------------------------------------
// Types

VarDomain_ptr type_domain(const Ctx& c, node_ptr var, SymbType_ptr type) {
  // Integers, reals and words become undefined, so intersecting with such a type leaves a range as
  // it was. Booleans and enumerations list their values one by one. The caller owns the result.
  VarDomain_ptr d = VarDomain_create(c.env);
  if (SymbType_is_infinite_precision(type) || SymbType_is_word(type)) {
    VarDomain_set_undef(d);
  } else if (SymbType_is_boolean(type)) {
    VarDomain_add_value(d, ExprMgr_false(c.exprs));
    VarDomain_add_value(d, ExprMgr_true(c.exprs));
  } else if (SymbType_is_enum(type)) {
    for (node_ptr l = SymbType_get_enum_type_values(type); l != nullptr; l = cdr(l)) {
      VarDomain_add_value(d, car(l));
    }
  } else {
    // A type with no domain of values (an array of words, ...): the whole
    // type, with a warning instead of a stop.
    StreamMgr_nprint_error(c.streams, c.printer,
                           "Warning : unsupported type of variable \"%N\": its range is its "
                           "whole type\n",
                           var);
    VarDomain_set_undef(d);
  }
  return d;
}

// The least and greatest value of a variable's type, or false when the
// type has none (infinite precision and others).
bool type_bounds(const Ctx& c, SymbType_ptr type, node_ptr* low, node_ptr* high) {
  // A variable with one relational bound takes its other end from here: 3 <= x on an unsigned
  // 8-bit word becomes 3..255.
  if (SymbType_is_unsigned_word(type)) {
    const int w = SymbType_get_word_width(type);
    *low = c.word(NUMBER_UNSIGNED_WORD, WordNumberMgr_integer_to_word_number(c.words, 0, w));
    *high = c.word(NUMBER_UNSIGNED_WORD, WordNumberMgr_max_unsigned_value(c.words, w));
    return true;
  }
  if (SymbType_is_signed_word(type)) {
    const int w = SymbType_get_word_width(type);
    *low = c.word(NUMBER_SIGNED_WORD, WordNumberMgr_min_signed_value(c.words, w));
    *high = c.word(NUMBER_SIGNED_WORD, WordNumberMgr_max_signed_value(c.words, w));
    return true;
  }
  // These ends are literals, not numbers, so both callers compare the node type of the ends with
  // that of their own bound before they build an interval.
  if (SymbType_is_boolean(type)) {
    *low = ExprMgr_false(c.exprs);
    *high = ExprMgr_true(c.exprs);
    return true;
  }
  // The ends are looser than the enumeration itself. In the extraction, add_ranges_from_types
  // later cuts the interval down: 3 <= x over {1, 3, 7} is first 3..INT_MAX, then {3, 7}.
  if (SymbType_is_enum(type)) {
    *low = c.number(INT_MIN);
    *high = c.number(INT_MAX);
    return true;
  }
  return false;
}

// ---------------------------------------------------------------------------
// Relational constraints

// The normalised predicates of one variable: lower bounds c <= x and upper
// bounds x <= c, or the mark of a contradiction.
struct VarPreds {
  std::vector<std::pair<bool, node_ptr>> preds;  // (is lower bound, constant)
  // Once set, collect_relations skips further relations on the variable, and its range comes from
  // contradiction_domain instead of preds.
  bool contradiction = false;
};

// The vector keeps the order in which variables were first met, so logs, warnings and processing
// do not follow the hash order of pointers. References returned by at stay valid when the table
// grows, as unordered_map does not move its elements.
struct PredMap {
  std::vector<node_ptr> order;
  std::unordered_map<node_ptr, VarPreds> of;
  VarPreds& at(node_ptr v) {
    auto [it, fresh] = of.try_emplace(v);
    if (fresh) order.push_back(v);
    return it->second;
  }
};

bool var_of_kind(const Ctx& c, node_ptr v, PredKind kind) {
  if (!SymbTable_is_symbol_var(c.st, v)) return false;
  return kind == PRED_INPUT ? SymbTable_is_symbol_input_var(c.st, v)
                            : SymbTable_is_symbol_state_frozen_var(c.st, v);
}

// c + 1 (or c - 1), null when it leaves the constant's type.
node_ptr step_constant(const Ctx& c, node_ptr k, int delta) {
  // The sum is taken in 64 bits, so INT_MAX + 1 is seen as out of range instead of overflowing.
  if (node_get_type(k) == NUMBER) {
    const int64_t v = static_cast<int64_t>(node_get_int(k)) + delta;
    if (v < INT_MIN || v > INT_MAX) return nullptr;
    return c.number(v);
  }
  WordNumber_ptr w = word_of(k);
  WordNumber_ptr one = WordNumberMgr_integer_to_word_number(c.words, 1, WordNumber_get_width(w));
  node_ptr r = c.word(node_get_type(k), delta > 0 ? WordNumberMgr_plus(c.words, w, one)
                                                  : WordNumberMgr_minus(c.words, w, one));
  // Word arithmetic wraps, so a step that went the wrong way shows the end of the type: for
  // unsigned 8-bit words 255 + 1 gives 0, which is below 255, and the result is null.
  const int order = RRInterval_compare(r, k);
  return (delta > 0 ? order > 0 : order < 0) ? r : nullptr;
}

// The extraction goes on after this warning. The bounds gathered so far are dropped, since the
// variable will get a substitute range.
void unsatisfiable(const Ctx& c, node_ptr relation, VarPreds& vp) {
  StreamMgr_nprint_error(c.streams, c.printer,
                         "\nWarning : unsatisfiable relation was found in INIT, INVAR or TRANS "
                         "(i.e. the model cannot do even a single step) : %N\n",
                         relation);
  vp.preds.clear();
  vp.contradiction = true;
}

// A relation l op r with x on one side and a constant on the other.
void add_relation(const Ctx& c, node_ptr relation, node_ptr x, VarPreds& vp) {
  // Simplification settles relations that are constant outright: a tautology adds no bound, a
  // false one marks a contradiction. The messages print the relation as it was before
  // simplification.
  node_ptr s = ExprMgr_simplify(c.exprs, c.st, relation);
  if (ExprMgr_is_true(c.exprs, s)) {
    if (c.verbose(1)) {
      Logger_nlog(c.logger, c.printer,
                  "\nWarning : (useless) tautology is found in relation expression in INIT, "
                  "INVAR or TRANS : %N\n",
                  relation);
    }
    return;
  }
  if (ExprMgr_is_false(c.exprs, s)) {
    unsatisfiable(c, relation, vp);
    return;
  }
  int kind = node_get_type(s);
  node_ptr l = car(s);
  node_ptr r = cdr(s);
  // An equality can simplify to !x or to x itself. Both are put back into the shape constant = x,
  // with 0 and 1, so that the code below has one form to handle; the l and r read above are
  // meaningless for these shapes and are overwritten.
  if (kind == NOT && car(s) == x) {
    kind = EQUAL, l = c.number(0), r = x;
  } else if (s == x) {
    kind = EQUAL, l = c.number(1), r = x;
  }
  // Swapping the sides leaves LT and LE as the only inequalities: x > 5 becomes 5 < x, and x >= 5
  // becomes 5 <= x.
  if (kind == GT || kind == GE) {
    std::swap(l, r);
    kind = kind == GT ? LT : LE;
  }
  // The side of x now tells the direction: a constant on the left bounds x from below, one on the
  // right bounds it from above.
  const bool x_left = l == x && is_constant(r);
  const bool x_right = r == x && is_constant(l);
  if ((kind != EQUAL && kind != LT && kind != LE) || (!x_left && !x_right)) {
    // A shape that does not normalise: the relation tells nothing here.
    StreamMgr_nprint_error(c.streams, c.printer,
                           "Warning : relation %N is not a bound on a variable and is ignored\n",
                           relation);
    return;
  }
  node_ptr k = x_left ? r : l;
  // x = k is kept as the two bounds k <= x and x <= k, which compact leaves side by side.
  if (kind == EQUAL) {
    vp.preds.emplace_back(true, k);
    vp.preds.emplace_back(false, k);
    return;
  }
  if (kind == LT) {
    // c < x is c + 1 <= x; x < c is x <= c - 1.
    k = step_constant(c, k, x_right ? 1 : -1);
    // The constant has no neighbour inside its type, so no value satisfies the strict relation, as
    // with x < 0 on an unsigned word.
    if (k == nullptr) {
      unsatisfiable(c, relation, vp);
      return;
    }
  }
  vp.preds.emplace_back(x_right, k);
}

// Descends through conjunctions alone, because each conjunct must hold by itself. A bound found
// below a disjunction or a negation need not hold, so other operators are passed over in silence.
void collect_relations(const Ctx& c, node_ptr e, PredKind kind, PredMap& preds) {
  if (e == nullptr) return;
  const int op = node_get_type(e);
  if (op == AND) {
    collect_relations(c, car(e), kind, preds);
    collect_relations(c, cdr(e), kind, preds);
    return;
  }
  if (op != EQUAL && op != LT && op != GT && op != LE && op != GE) return;
  node_ptr l = car(e);
  node_ptr r = cdr(e);
  node_ptr x = nullptr;
  node_ptr rel = e;
  // The constant side may be an expression; the relation is rebuilt with its simplified value so
  // that add_relation sees a plain constant. With variables on both sides x stays null and the
  // relation is skipped.
  if (SymbTable_is_symbol_var(c.st, l) && is_constant(ExprMgr_simplify(c.exprs, c.st, r))) {
    x = l;
    rel = NodeMgr_find_node(c.nodes, op, l, ExprMgr_simplify(c.exprs, c.st, r));
  } else if (SymbTable_is_symbol_var(c.st, r) && is_constant(ExprMgr_simplify(c.exprs, c.st, l))) {
    x = r;
    rel = NodeMgr_find_node(c.nodes, op, ExprMgr_simplify(c.exprs, c.st, l), r);
  }
  if (x == nullptr || !var_of_kind(c, x, kind)) return;
  // A contradiction is final. Without this test a later relation would add bounds to a variable
  // already given up and could repeat the warning.
  auto found = preds.of.find(x);
  if (found != preds.of.end() && found->second.contradiction) return;
  // This creates the entry even if add_relation then adds no bound, so the map can hold variables
  // with an empty list.
  VarPreds& vp = preds.at(x);
  add_relation(c, rel, x, vp);
}

// Sorted by constant, lower before upper at one constant; then at most one
// lower bound and one upper bound are kept. False when they are
// inconsistent.
bool compact(std::vector<std::pair<bool, node_ptr>>& preds) {
  // The tie rule matters for equalities: with 5 <= x and x <= 5 the lower bound must come first,
  // otherwise the pair would be taken for an upper bound below a lower one.
  std::stable_sort(preds.begin(), preds.end(), [](const auto& a, const auto& b) {
    const int order = RRInterval_compare(a.second, b.second);
    if (order != 0) return order < 0;
    return a.first && !b.first;
  });
  std::vector<std::pair<bool, node_ptr>> kept;
  for (const auto& p : preds) {
    if (kept.empty()) {
      kept.push_back(p);
      continue;
    }
    auto& last = kept.back();
    if (last.first == p.first && RRInterval_compare(last.second, p.second) == 0) continue;
    // In ascending order the last lower bound and the first upper bound are the tightest. From 3
    // <= x, 5 <= x, x <= 9, x <= 12 the second replaces the first, the third is appended and the
    // fourth matches no branch and is dropped, which leaves 5..9.
    if (last.first && p.first) {
      last = p;  // a tighter lower bound
    } else if (last.first) {
      kept.push_back(p);
    } else if (p.first) {
      return false;  // an upper bound below a lower bound
    }
  }
  // Reached on success alone. After a failure the caller's vector has been sorted but still holds
  // every bound.
  preds = kept;
  return true;
}

// Rebuilds a printable relation from the stored pair: (true, 3) is 3 <= x and (false, 9) is x <=
// 9.
node_ptr pred_node(const Ctx& c, node_ptr x, const std::pair<bool, node_ptr>& p) {
  return p.first ? NodeMgr_find_node(c.nodes, LE, p.second, x)
                 : NodeMgr_find_node(c.nodes, LE, x, p.second);
}

void print_preds(const Ctx& c, FILE* f, node_ptr x,
                 const std::vector<std::pair<bool, node_ptr>>& ps) {
  const char* sep = "";
  for (const auto& p : ps) {
    fputs(sep, f);
    print_node(c.printer, f, pred_node(c, x, p));
    sep = ", ";
  }
}

// The single value a contradictory variable keeps, or an undefined domain
// (its whole type) when its type has no first value.
VarDomain_ptr contradiction_domain(const Ctx& c, node_ptr x) {
  // Keeping one value rather than none leaves the variable with a non-empty range: 0 for a word,
  // the first listed value for an enumeration. The caller owns the domain.
  VarDomain_ptr d = VarDomain_create(c.env);
  SymbType_ptr type = SymbTable_get_var_type(c.st, x);
  if (SymbType_is_word(type)) {
    const int kind = SymbType_is_unsigned_word(type) ? NUMBER_UNSIGNED_WORD : NUMBER_SIGNED_WORD;
    VarDomain_add_value(d, c.word(kind, WordNumberMgr_integer_to_word_number(
                                            c.words, 0, SymbType_get_word_width(type))));
  } else if (SymbType_is_enum(type) && SymbType_get_enum_type_values(type) != nullptr) {
    VarDomain_add_value(d, car(SymbType_get_enum_type_values(type)));
  } else {
    StreamMgr_nprint_error(c.streams, c.printer,
                           "Warning : variable \"%N\" has contradictory constraints and no first "
                           "value: its range is its whole type\n",
                           x);
    VarDomain_set_undef(d);
  }
  return d;
}

VarDomain_ptr bounds_domain(const Ctx& c, node_ptr x,
                            const std::vector<std::pair<bool, node_ptr>>& ps) {
  VarDomain_ptr d = VarDomain_create(c.env);
  node_ptr low = nullptr;
  node_ptr high = nullptr;
  // Relies on compact having left at most one bound of each direction; with more, the last of each
  // would win.
  for (const auto& p : ps) (p.first ? low : high) = p.second;
  node_ptr type_low = nullptr;
  node_ptr type_high = nullptr;
  // The type is consulted only when a side is missing, so an integer variable bounded on both
  // sides still gets a finite interval, while one with a single bound becomes undefined.
  if ((low == nullptr || high == nullptr) &&
      !type_bounds(c, SymbTable_get_var_type(c.st, x), &type_low, &type_high)) {
    // One bound on an integer or real variable: no finite range.
    VarDomain_set_undef(d);
    return d;
  }
  if (low == nullptr) low = type_low;
  if (high == nullptr) high = type_high;
  // An interval needs two ends of one kind. A number bound paired with a literal end, or a signed
  // word with an unsigned one, falls back to undefined.
  if (!is_constant(low) || !is_constant(high) || node_get_type(low) != node_get_type(high)) {
    VarDomain_set_undef(d);
    return d;
  }
  VarDomain_add_interval(d, low, high);
  return d;
}

void extract_from_relations(const Ctx& c, node_ptr e, hash_ptr target, PredKind kind) {
  PredMap preds;
  collect_relations(c, e, kind, preds);
  const char* kind_name = kind == PRED_INPUT ? "input" : "state";
  FILE* log = Logger_get_stream(c.logger);
  if (c.verbose(5)) {
    Logger_log(c.logger, "------------------------------------\nPredicates over %s vars:\n",
               kind == PRED_INPUT ? "input" : "output");
    for (node_ptr x : preds.order) {
      Logger_nlog(c.logger, c.printer, "* Extracted predicates for %s var '%N': ", kind_name, x);
      const VarPreds& vp = preds.of[x];
      if (vp.contradiction) {
        fputs("contradiction was found", log);
      } else {
        print_preds(c, log, x, vp.preds);
      }
      fputs("\n", log);
    }
    Logger_log(c.logger, "------------------------------------\n");
  }
  // Every variable that got a bound or a contradiction receives exactly one domain, which the
  // target map then owns.
  for (node_ptr x : preds.order) {
    VarPreds& vp = preds.of[x];
    // Its relations gave no bound. Leaving it out of the map lets add_ranges_from_types enter its
    // type range later.
    if (vp.preds.empty() && !vp.contradiction) continue;
    if (!vp.contradiction) {
      // compact reorders the list in place, so a copy is kept to print the constraints in the
      // order they were found.
      std::vector<std::pair<bool, node_ptr>> original = vp.preds;
      if (!compact(vp.preds)) {
        StreamMgr_nprint_error(c.streams, c.printer,
                               "\nWarning : relational constraints for variable \"%N\" are "
                               "inconsistent\n",
                               x);
        print_preds(c, StreamMgr_get_error_stream(c.streams), x, original);
        StreamMgr_print_error(c.streams, "\n");
        vp.contradiction = true;
      }
    }
    VarDomain_ptr d = vp.contradiction ? contradiction_domain(c, x) : bounds_domain(c, x, vp.preds);
    Simp_range_set_var_range(target, x, d);
  }
}

// Must run after extract_from_relations on the same map: that function replaces entries, so
// running it second would discard the type range instead of narrowing it.
void add_ranges_from_types(const Ctx& c, SexpFsm_ptr fsm, hash_ptr target, PredKind kind) {
  NodeList_ptr vars = SexpFsm_get_vars_list(fsm);
  NODE_LIST_FOREACH(vars, it) {
    node_ptr v = NodeList_get_elem_at(vars, it);
    if (node_get_type(v) == BIT || !var_of_kind(c, v, kind)) continue;
    VarDomain_ptr t = type_domain(c, v, SymbTable_get_var_type(c.st, v));
    VarDomain_ptr d = Simp_RangeRed_get_var_range(target, v);
    if (d == nullptr) {
      // The map takes over t here; in the other branch t only narrows the entry already in the map
      // and is freed.
      Simp_range_set_var_range(target, v, t);
    } else {
      VarDomain_intersection(d, t);
      VarDomain_destroy(t);
    }
  }
}

// ---------------------------------------------------------------------------
// Assignments

struct AssignMap {
  std::vector<node_ptr> keys;
  std::unordered_map<node_ptr, std::vector<node_ptr>> of;  // key -> its EQDEF nodes
  // Several assignments to one variable share a key, and eval_assigns later joins the values of
  // all their right-hand sides. The key vector gives a repeatable order, which the hash table does
  // not.
  void add(node_ptr key, node_ptr assign) {
    auto [it, fresh] = of.try_emplace(key);
    if (fresh) keys.push_back(key);
    it->second.push_back(assign);
  }
};

// Gathers the EQDEF nodes that are joined by conjunctions and ignores other constraints; EQUAL
// relations go through collect_relations instead.
void collect_assigns(node_ptr e, std::vector<node_ptr>& out) {
  if (e == nullptr) return;
  if (node_get_type(e) == AND) {
    collect_assigns(car(e), out);
    collect_assigns(cdr(e), out);
  } else if (node_get_type(e) == EQDEF) {
    out.push_back(e);
  }
}

// Integers and reals are kept out of the assignment maps, since x := x + 1 could widen such a
// range through a vast number of passes. They are handled like variables without assignments and
// take their invariant range.
bool finite_var(const Ctx& c, node_ptr v) {
  return SymbTable_is_symbol_var(c.st, v) &&
         !SymbType_is_infinite_precision(SymbTable_get_var_type(c.st, v));
}

// The keys in dependency order (every key after the keys its right-hand
// sides read). The graph is handed out when asked for.
std::vector<node_ptr> sorted_keys(const Ctx& c, const AssignMap& map, NodeGraph_ptr* graph_out) {
  NodeGraph_ptr g = NodeGraph_create();
  for (node_ptr k : map.keys) {
    Set_t children = Set_MakeEmpty();
    for (node_ptr a : map.of.at(k)) {
      Set_t deps =
          Formula_GetDependenciesByType(c.st, cdr(a), nullptr, DEPENDENCY_FILTER_ALL_VARS, true);
      children = Set_Union(children, deps);
      Set_ReleaseSet(deps);
    }
    // A variable may read itself, as a counter does. Left in, that edge would keep the key from
    // ever becoming a leaf and would be reported as a loop.
    children = Set_RemoveMember(children, k);
    NodeGraph_add_children(g, k, children);
    Set_ReleaseSet(children);
  }
  std::vector<node_ptr> order;
  // Peels the graph from the bottom. With a := b + 1 and b := c the first round removes c, which
  // is no key and is not output, the second gives b and the third a.
  while (!NodeGraph_is_empty(g)) {
    Set_t leaves = NodeGraph_get_leaves(g);
    // A non-empty graph without leaves has a cycle, so no evaluation order exists. The set and the
    // graph are freed before the error call, because that call unwinds and the code below is not
    // reached.
    if (Set_IsEmpty(leaves)) {
      Set_ReleaseSet(leaves);
      StreamMgr_print_error(c.streams, "\nThe dependency graph containing loops:\n");
      NodeGraph_print(g, c.printer, StreamMgr_get_error_stream(c.streams));
      NodeGraph_destroy(g);
      ErrorMgr_internal_error(
          node_env_error_mgr(c.env),
          "Range Extractor: Loop detected in the FSM (are you sure there are only ASSIGNMENTS?)");
    }
    for (Set_Iterator_t it = Set_GetFirstIter(leaves); !Set_IsEndIter(it);
         it = Set_GetNextIter(it)) {
      node_ptr n = Set_GetMember(leaves, it);
      if (map.of.count(n) != 0) order.push_back(n);
    }
    // Taking the leaves away is what turns the keys that read them into the leaves of the next
    // round; without it the loop would not end.
    NodeGraph_remove_nodes(g, leaves);
    Set_ReleaseSet(leaves);
  }
  if (graph_out != nullptr) {
    // The peeling removed every node, so the removals are cleared before the graph is handed out
    // for parent queries. The receiver must destroy it.
    NodeGraph_clear_removed_nodes(g);
    *graph_out = g;
  } else {
    NodeGraph_destroy(g);
  }
  return order;
}

// per_key is a format string that must hold one %N for the key. The order is logged above level 3,
// the assignments of each key above level 5.
void log_sorted(const Ctx& c, const char* title, const char* per_key,
                const std::vector<node_ptr>& keys, const AssignMap& map) {
  if (!c.verbose(3)) return;
  FILE* log = Logger_get_stream(c.logger);
  Logger_log(c.logger, "%s", title);
  const char* sep = "";
  for (node_ptr k : keys) {
    fputs(sep, log);
    print_node(c.printer, log, k);
    sep = ", ";
  }
  fputs("\n", log);
  if (!c.verbose(5)) return;
  for (node_ptr k : keys) {
    Logger_nlog(c.logger, c.printer, per_key, k);
    sep = "";
    for (node_ptr a : map.of.at(k)) {
      fputs(sep, log);
      print_node(c.printer, log, a);
      sep = ", ";
    }
  }
  fputs("\n----------------------------------------\n", log);
}

// Adds the values of a key's right-hand sides to its variable's range;
// true when the range grew.
bool eval_assigns(const Ctx& c, node_ptr key, const std::vector<node_ptr>& assigns, hash_ptr R,
                  hash_ptr I) {
  // x and next(x) are keys of one and the same range: R keeps a single domain per variable,
  // covering the values of both the current and the next state.
  node_ptr x = strip_next(key);
  bool changed = false;
  // An existing domain is the map's own object and is changed in place. A new one belongs to this
  // function until it is stored below.
  VarDomain_ptr d = Simp_RangeRed_get_var_range(R, x);
  const bool had_entry = d != nullptr;
  if (d == nullptr) d = VarDomain_create(c.env);
  // An undefined domain already stands for the whole type and cannot grow, so there is nothing to
  // evaluate and no change to report.
  if (VarDomain_is_undef(d)) {
    if (!had_entry) VarDomain_destroy(d);
    return false;
  }
  VarDomain_ptr invariant = Simp_RangeRed_get_var_range(I, x);
  // Evaluation reads R itself, so for a variable that already has an entry a later right-hand side
  // sees the growth made by an earlier one.
  for (node_ptr a : assigns) {
    if (VarDomain_is_undef(d)) break;
    VarDomain_ptr e = Simp_range_compute_range(c.env, c.st, R, cdr(a));
    if (c.verbose(6)) {
      Logger_log(c.logger, "Range obtained from evaluation is: ");
      VarDomain_print(e, Logger_get_stream(c.logger));
      Logger_log(c.logger, "\n");
    }
    // Cutting the new values to the invariant range before the union is what stops a counter. With
    // x in {0}, invariant 0..3 and next(x) := x + 1, the passes give 0..1, 0..2 and 0..3; the
    // fourth evaluates to 1..4, cut to 1..3, and adds nothing.
    if (invariant != nullptr) VarDomain_intersection(e, invariant);
    // The union stands left of || on purpose: the other way round it would be skipped as soon as
    // one assignment had changed the range.
    changed = VarDomain_union(d, e) || changed;
    VarDomain_destroy(e);
    if (VarDomain_is_empty(d) && (changed || !had_entry)) {
      StreamMgr_nprint_error(c.streams, c.printer,
                             "\nWarning : contradiction was detected during assignments "
                             "evaluation for variable : %N\n",
                             key);
    }
  }
  if (!had_entry) Simp_range_set_var_range(R, x, d);
  if (c.verbose(3)) {
    Logger_nlog(c.logger, c.printer, "Variable '%N' has %schanged domain: ", x,
                changed ? "" : "not ");
    VarDomain_print(d, Logger_get_stream(c.logger));
    Logger_log(c.logger, "\n");
  }
  return changed;
}

// A variable's range grows to its invariant range (its whole type when it
// has none).
void widen_to_invariant(hash_ptr R, hash_ptr I, node_ptr v) {
  // The domain is widened in place by a union, so values already found stay in it. A variable
  // without an entry in R is left without one.
  VarDomain_ptr d = Simp_RangeRed_get_var_range(R, v);
  if (d == nullptr) return;
  VarDomain_ptr inv = Simp_RangeRed_get_var_range(I, v);
  if (inv != nullptr) {
    VarDomain_union(d, inv);
  } else {
    VarDomain_set_undef(d);
  }
}

void log_map(const Ctx& c, const char* title, hash_ptr a, hash_ptr b) {
  Logger_log(c.logger, "------------------------------------\n%s", title);
  Simp_RangeRed_print_var_ranges(c.env, a, Logger_get_stream(c.logger));
  if (b != nullptr) Simp_RangeRed_print_var_ranges(c.env, b, Logger_get_stream(c.logger));
  Logger_log(c.logger, "------------------------------------\n");
}

// ---------------------------------------------------------------------------
// Interval arithmetic

struct RangeEval {
  const Ctx& c;
  // Read but not modified here. Each method that returns a domain gives the caller a new one to
  // destroy or pass on.
  hash_ptr R;

  VarDomain_ptr undef() const {
    VarDomain_ptr d = VarDomain_create(c.env);
    VarDomain_set_undef(d);
    return d;
  }
  VarDomain_ptr single(node_ptr v) const {
    VarDomain_ptr d = VarDomain_create(c.env);
    VarDomain_add_value(d, v);
    return d;
  }
  VarDomain_ptr booleans() const {
    VarDomain_ptr d = single(ExprMgr_false(c.exprs));
    VarDomain_add_value(d, ExprMgr_true(c.exprs));
    return d;
  }

  // True when the domain has no literals, so an empty domain counts as numeric too and flows
  // through the interval code, giving an empty result.
  static bool numeric(const VarDomain_ptr d) {
    VDIter it;
    VarDomain_first(d, &it);
    for (; VDIter_is_valid_interval(&it); VDIter_next_interval(&it)) {
      RRInterval_ptr p;
      node_ptr lit;
      VDIter_interval(&it, &p, &lit);
      if (p == nullptr) return false;
    }
    return true;
  }

  static std::vector<RRInterval_ptr> intervals(const VarDomain_ptr d) {
    return var_domain_intervals(d);
  }
  static std::vector<node_ptr> values(const VarDomain_ptr d) { return var_domain_values(d); }

  static uint64_t count(const VarDomain_ptr d) {
    uint64_t n = 0;
    VDIter it;
    VarDomain_first(d, &it);
    for (; VDIter_is_valid_interval(&it); VDIter_next_interval(&it)) {
      const uint64_t k = VDIter_interval_size(&it);
      // The sum saturates instead of wrapping, so a huge domain cannot pass for a small one in the
      // test against kMaxEnumerated.
      if (n + k < n) return UINT64_MAX;
      n += k;
    }
    return n;
  }

  node_ptr fold(int op, node_ptr a, node_ptr b) const {
    if (node_get_type(a) == NUMBER && node_get_type(b) == NUMBER) {
      // Two int operands cannot overflow 64 bits even when multiplied, so the range test below
      // sees the exact result. Null tells the caller that a result has no constant, as for
      // 2000000000 + 2000000000.
      const int64_t x = node_get_int(a);
      const int64_t y = node_get_int(b);
      int64_t r;
      switch (op) {
        case PLUS:
          r = x + y;
          break;
        case MINUS:
          r = x - y;
          break;
        case TIMES:
          r = x * y;
          break;
        default:
          return ExprMgr_resolve(c.exprs, c.st, op, a, b);
      }
      if (r < INT_MIN || r > INT_MAX) return nullptr;
      return c.number(r);
    }
    node_ptr r = ExprMgr_resolve(c.exprs, c.st, op, a, b);
    return is_constant(r) ? r : nullptr;
  }

  static bool is_zero(node_ptr v) {
    if (node_get_type(v) == NUMBER) return node_get_int(v) == 0;
    return is_constant(v) && WordNumber_is_zero(word_of(v));
  }

  // Adding or subtracting word intervals covers the whole width once the
  // two spans together reach it; below that a wrapped result is exact.
  bool spans_width(RRInterval_ptr a, RRInterval_ptr b) const {
    node_ptr low = RRInterval_get_low_bound(a);
    // Numbers do not wrap; their overflow is caught by fold.
    if (node_get_type(low) == NUMBER) return false;
    const int width = WordNumber_get_width(word_of(low));
    // Treating wide words as covered keeps both the sum of counts and the shift below within 64
    // bits.
    if (width >= 63) return true;
    // Two runs of m and n consecutive values have m + n - 1 distinct sums. In 4 bits, 0..9 plus
    // 0..6 gives 10 + 7 - 1 = 16 and covers the width, while 0..9 plus 0..5 gives 15 and stays
    // exact.
    const uint64_t n = RRInterval_get_count(a) + RRInterval_get_count(b) - 1;
    return n >= (uint64_t{1} << width);
  }

  VarDomain_ptr binary(int op, node_ptr e) {
    VarDomain_ptr A = eval(car(e));
    VarDomain_ptr B = eval(cdr(e));
    VarDomain_ptr D = VarDomain_create(c.env);
    if (VarDomain_is_undef(A) || VarDomain_is_undef(B)) {
      VarDomain_set_undef(D);
    } else if (!numeric(A) || !numeric(B)) {
      // Operands with literal values: Boolean connectives have Boolean
      // values, anything else is unknown.
      VarDomain_destroy(D);
      D = (op == AND || op == OR) ? booleans() : undef();
    } else if (op == AND || op == OR) {
      // The ends do not bound a bitwise result: for words in 3..4, 3 AND 4 is 0, which lies
      // outside the interval.
      VarDomain_set_undef(D);
    } else if (op == PLUS || op == MINUS) {
      // Each pair of intervals gives one result interval, and D joins them. A difference is least
      // at low minus high: 5..9 minus 1..2 is 3..8. A word result with low above high is kept,
      // because add_interval reads it as wrapping around the width.
      for (RRInterval_ptr a : intervals(A)) {
        for (RRInterval_ptr b : intervals(B)) {
          // This leaves the inner loop alone; for the remaining intervals of A it fires again at
          // once, so D stays undefined.
          if (VarDomain_is_undef(D)) break;
          node_ptr lo =
              op == PLUS ? fold(PLUS, RRInterval_get_low_bound(a), RRInterval_get_low_bound(b))
                         : fold(MINUS, RRInterval_get_low_bound(a), RRInterval_get_high_bound(b));
          node_ptr hi =
              op == PLUS ? fold(PLUS, RRInterval_get_high_bound(a), RRInterval_get_high_bound(b))
                         : fold(MINUS, RRInterval_get_high_bound(a), RRInterval_get_low_bound(b));
          if (lo == nullptr || hi == nullptr || spans_width(a, b) ||
              (node_get_type(lo) == NUMBER && RRInterval_compare(lo, hi) > 0)) {
            VarDomain_set_undef(D);
          } else {
            VarDomain_add_interval(D, lo, hi);
          }
        }
      }
    } else if (op == TIMES || op == DIVIDE || op == MOD || op == LSHIFT || op == RSHIFT) {
      // Value by value; shifts too, since they lose bits off the top.
      const uint64_t na = count(A);
      // With either operand empty D stays empty. The single limits are tested before the product,
      // so na * nb is at most a million when computed. 40 by 30 values make 1200 pairs, above the
      // limit, and D becomes undefined.
      const uint64_t nb = count(B);
      if (na == 0 || nb == 0) {
        // no values: no results
      } else if (na > kMaxEnumerated || nb > kMaxEnumerated || na * nb > kMaxEnumerated) {
        VarDomain_set_undef(D);
      } else {
        const std::vector<node_ptr> bs = values(B);
        for (node_ptr a : values(A)) {
          for (node_ptr b : bs) {
            // A zero divisor contributes no value: 6..8 divided by 0..1 gives 6..8, and with zero
            // as the sole divisor the result is empty.
            if ((op == DIVIDE || op == MOD) && is_zero(b)) continue;
            node_ptr r = fold(op, a, b);
            if (r == nullptr) {
              // One pair without a constant result makes the whole domain unknown, as leaving that
              // value out would make the range too small.
              VarDomain_set_undef(D);
              break;
            }
            VarDomain_add_value(D, r);
          }
          if (VarDomain_is_undef(D)) break;
        }
      }
    } else {
      node_ptr bare = NodeMgr_find_node(c.nodes, op, nullptr, nullptr);
      StreamMgr_nprint_error(c.streams, c.printer,
                             "\nError in range_binary_op_on_range: unsupported expression :%N",
                             bare);
      VarDomain_set_undef(D);
    }
    VarDomain_destroy(A);
    VarDomain_destroy(B);
    return D;
  }

  VarDomain_ptr unary(int op, node_ptr e) {
    VarDomain_ptr A = eval(car(e));
    // The undefined operand serves as the result, and its ownership passes to the caller.
    if (VarDomain_is_undef(A)) return A;
    if (!numeric(A)) {
      VarDomain_destroy(A);
      return op == NOT ? booleans() : undef();
    }
    VarDomain_ptr D = VarDomain_create(c.env);
    for (RRInterval_ptr a : intervals(A)) {
      node_ptr lo = nullptr;
      node_ptr hi = nullptr;
      node_ptr l = RRInterval_get_low_bound(a);
      node_ptr h = RRInterval_get_high_bound(a);
      if (op == NOT && node_get_type(l) != NUMBER) {
        // Complement reverses the order, so the high end gives the new low one: in unsigned 4-bit
        // words the complement of 2..5 is 10..13.
        lo = c.word(node_get_type(h), WordNumberMgr_not(c.words, word_of(h)));
        hi = c.word(node_get_type(l), WordNumberMgr_not(c.words, word_of(l)));
      } else if (op == UMINUS && node_get_type(l) == NUMBER) {
        lo = fold(MINUS, c.number(0), h);
        hi = fold(MINUS, c.number(0), l);
      } else if (op == UMINUS) {
        // Negation reverses the order as well: in unsigned 4-bit words 2..5 becomes 11..14. An
        // interval starting at 0 breaks this, since 0..3 gives 13 and 0, and the test below turns
        // it into undefined.
        lo = c.word(node_get_type(h), WordNumberMgr_unary_minus(c.words, word_of(h)));
        hi = c.word(node_get_type(l), WordNumberMgr_unary_minus(c.words, word_of(l)));
      } else if (op != NOT) {
        node_ptr bare = NodeMgr_find_node(c.nodes, op, nullptr, nullptr);
        StreamMgr_nprint_error(c.streams, c.printer,
                               "\nError in range_unary_op_on_range: unsupported expression :%N",
                               bare);
      }
      // Null ends come from a number overflow, such as negating INT_MIN, or from an operator with
      // no rule for this operand, such as NOT on integers. Undefined covers them all, and the
      // remaining intervals need no look.
      if (lo == nullptr || hi == nullptr || RRInterval_compare(lo, hi) > 0) {
        VarDomain_set_undef(D);
        break;
      }
      VarDomain_add_interval(D, lo, hi);
    }
    VarDomain_destroy(A);
    return D;
  }

  VarDomain_ptr with_constant(int op, node_ptr e) {
    VarDomain_ptr A = eval(car(e));
    if (VarDomain_is_undef(A)) return A;
    VarDomain_ptr D = VarDomain_create(c.env);
    if (!numeric(A)) {
      VarDomain_set_undef(D);
    } else if (op == EXTEND) {
      // Extension keeps the order of words, so the two ends are enough and an interval of any size
      // can be handled.
      for (RRInterval_ptr a : intervals(A)) {
        node_ptr lo = ExprMgr_word_extend(c.exprs, RRInterval_get_low_bound(a), cdr(e), c.st);
        node_ptr hi = ExprMgr_word_extend(c.exprs, RRInterval_get_high_bound(a), cdr(e), c.st);
        if (!is_constant(lo) || !is_constant(hi)) {
          VarDomain_set_undef(D);
          break;
        }
        VarDomain_add_interval(D, lo, hi);
      }
    } else if (count(A) > kMaxEnumerated) {
      // Bit selection does not keep the order: the two low bits of 3 and 4 are 3 and 0. It
      // therefore needs each value, within the same limit as the value-by-value operators.
      VarDomain_set_undef(D);
    } else {
      for (node_ptr v : values(A)) {
        node_ptr r = ExprMgr_word_bit_select(c.exprs, v, cdr(e));
        if (!is_constant(r)) {
          VarDomain_set_undef(D);
          break;
        }
        VarDomain_add_value(D, r);
      }
    }
    VarDomain_destroy(A);
    return D;
  }

  VarDomain_ptr symbol(node_ptr e) {
    // Parameters and defines are replaced by their flattened bodies and evaluated anew at each
    // use; nothing is cached, as R may have grown in between.
    if (SymbTable_is_symbol_parameter(c.st, e)) {
      return eval(SymbTable_get_flatten_actual_parameter(c.st, e));
    }
    if (SymbTable_is_symbol_define(c.st, e)) {
      return eval(SymbTable_get_define_flatten_body(c.st, e));
    }
    if (SymbTable_is_symbol_var(c.st, e)) {
      // A copy is returned because callers change and destroy what they get, as the CASE branch of
      // eval does with its union; handing out the map's own domain would corrupt R.
      VarDomain_ptr d = Simp_RangeRed_get_var_range(R, e);
      return d != nullptr ? VarDomain_copy(d) : undef();
    }
    if (SymbTable_is_symbol_constant(c.st, e)) return single(e);
    return undef();  // an array or an undeclared name: nothing is known
  }

  VarDomain_ptr eval(node_ptr e) {
    // The end of a case chain or a failure node adds no values, so a union with it leaves the
    // other branches unchanged.
    if (e == nullptr || node_is_failure(e)) return VarDomain_create(c.env);
    const int kind = node_get_type(e);
    switch (kind) {
      case ATOM:
      case DOT:
      case BIT:
      case ARRAY:
        return symbol(e);
      case TWODOTS:
      case FALSE:
      case TRUE:
      case NUMBER:
      case NUMBER_UNSIGNED_WORD:
      case NUMBER_SIGNED_WORD:
      case NUMBER_FRAC:
      case NUMBER_REAL:
      case NUMBER_EXP:
        return single(e);
      case CASE:
      case IFTHENELSE: {
        // The condition in car(car(e)) is not evaluated, so the values of every branch count: a
        // case yielding 1 or 5 gives both, even if one branch cannot be taken. cdr(e) holds the
        // rest of the chain.
        VarDomain_ptr d = eval(cdr(car(e)));
        VarDomain_ptr rest = eval(cdr(e));
        VarDomain_union(d, rest);
        VarDomain_destroy(rest);
        return d;
      }
      case UNION: {
        VarDomain_ptr d = eval(car(e));
        VarDomain_ptr rest = eval(cdr(e));
        VarDomain_union(d, rest);
        VarDomain_destroy(rest);
        return d;
      }
      case NEXT:
        // A variable's range covers its next-state values too, so the operator can be dropped.
        return eval(car(e));
      case AND:
      case OR:
      case MOD:
      case PLUS:
      case MINUS:
      case TIMES:
      case DIVIDE:
      case LSHIFT:
      case RSHIFT:
        return binary(kind, e);
      case NOT:
      case UMINUS:
      case FLOOR:
        return unary(kind, e);
      case BIT_SELECTION:
      case EXTEND:
        return with_constant(kind, e);
      case EQUAL:
      case NOTEQUAL:
      case LT:
      case GT:
      case LE:
      case GE:
      case SETIN:
      case XOR:
      case XNOR:
      case IFF:
      case IMPLIES:
        // Answers without evaluating the operands: FALSE and TRUE include every possible outcome.
        return booleans();
      default:
        break;
    }
    if (kind >= kFirstTranscendental && kind <= kLastTranscendental) return undef();
    // Falling back to undefined keeps the result an over-approximation even for a kind that has no
    // rule here.
    StreamMgr_nprint_error(c.streams, c.printer,
                           "range_compute_range: found unhandled case (TODO):\n%N\nNode Type: %d\n",
                           e, kind);
    debug_print_sexp(c.env, e);
    return undef();
  }
};

}  // namespace

// The result still belongs to the map and is null when the variable has no entry. next(x) finds
// the entry of x.
VarDomain_ptr Simp_RangeRed_get_var_range(hash_ptr ranges, node_ptr var) {
  return VAR_DOMAIN(find_assoc(ranges, strip_next(var)));
}

// The map takes ownership of domain. An entry it replaces is destroyed, so a pointer fetched
// earlier for this variable must not be used afterwards; storing the same pointer again is
// allowed.
void Simp_range_set_var_range(hash_ptr ranges, node_ptr var, VarDomain_ptr domain) {
  node_ptr key = strip_next(var);
  VarDomain_ptr old = VAR_DOMAIN(find_assoc(ranges, key));
  if (old != nullptr && old != domain) VarDomain_destroy(old);
  insert_assoc(ranges, key, domain);
}

static assoc_retval free_domain(void*, void* value, void*) {
  VarDomain_destroy(VAR_DOMAIN(value));
  return ASSOC_DELETE;
}

void Simp_RangeRed_free_var_ranges(hash_ptr ranges) {
  // Null is accepted because the extraction clears its owner's pointer on success, and the
  // destructor still calls this.
  if (ranges == nullptr) return;
  clear_assoc_and_free_entries(ranges, free_domain);
  free_assoc(ranges);
}

// Only reads ranges. The domain returned is new and the caller destroys it.
VarDomain_ptr Simp_range_compute_range(KorvuEnv_ptr env, SymbTable_ptr st, hash_ptr ranges,
                                       node_ptr expr) {
  Ctx c(env, st);
  RangeEval eval{c, ranges};
  return eval.eval(expr);
}

namespace {
struct PrintArg {
  MasterPrinter_ptr printer;
  FILE* file;
};
assoc_retval print_entry(void* key, void* value, void* arg) {
  auto* p = static_cast<PrintArg*>(arg);
  fputs("Range of '", p->file);
  print_node(p->printer, p->file, static_cast<node_ptr>(key));
  fputs("': ", p->file);
  VarDomain_print(VAR_DOMAIN(value), p->file);
  fputs("\n", p->file);
  return ASSOC_CONTINUE;
}
}  // namespace

void Simp_RangeRed_print_var_ranges(KorvuEnv_ptr env, hash_ptr ranges, FILE* file) {
  PrintArg arg{node_env_wff_printer(env), file};
  assoc_foreach(ranges, print_entry, &arg);
}

hash_ptr Simp_RangeRed_extract_var_ranges(KorvuEnv_ptr env, SexpFsm_ptr fsm, int fixpoint_limit) {
  Ctx c(env, SexpFsm_get_symb_table(fsm));
  // Freed when an error of the error manager unwinds the extraction.
  struct Owned {
    hash_ptr map = new_assoc();
    ~Owned() { Simp_RangeRed_free_var_ranges(map); }
  } result, invariants;
  hash_ptr R = result.map;
  hash_ptr I = invariants.map;
  // Input ranges go straight into R and are final, while bounds on state variables go into I,
  // where they limit each later evaluation. In both maps the relations come before the types.
  extract_from_relations(c, SexpFsm_get_trans(fsm), R, PRED_INPUT);
  add_ranges_from_types(c, fsm, R, PRED_INPUT);
  extract_from_relations(c, SexpFsm_get_invar(fsm), I, PRED_STATE);
  add_ranges_from_types(c, fsm, I, PRED_STATE);
  if (c.verbose(2)) log_map(c, "Ranges of vars after INVAR:\n", R, I);

  std::vector<node_ptr> init_assigns;
  std::vector<node_ptr> invar_assigns;
  std::vector<node_ptr> trans_assigns;
  collect_assigns(SexpFsm_get_init(fsm), init_assigns);
  collect_assigns(SexpFsm_get_invar(fsm), invar_assigns);
  collect_assigns(SexpFsm_get_trans(fsm), trans_assigns);

  AssignMap A;
  for (const auto* list : {&init_assigns, &invar_assigns}) {
    for (node_ptr a : *list) {
      // init(x) := e and x := e are brought to the same key x, so that their values are joined.
      node_ptr x = node_get_type(car(a)) == SMALLINIT ? car(car(a)) : car(a);
      if (finite_var(c, x)) A.add(x, NodeMgr_find_node(c.nodes, EQDEF, x, cdr(a)));
    }
  }
  std::vector<node_ptr> K1 = sorted_keys(c, A, nullptr);
  log_sorted(c,
             "\n------------------------------------\nVars having INIT/INVAR assignments and "
             "sorted by dependency: ",
             "\nAssignments(init/invar) of %N : ", K1, A);

  NodeList_ptr vars = SexpFsm_get_vars_list(fsm);
  NODE_LIST_FOREACH(vars, it) {
    node_ptr v = NodeList_get_elem_at(vars, it);
    if (node_get_type(v) == BIT || !SymbTable_is_symbol_state_frozen_var(c.st, v)) continue;
    if (A.of.count(v) != 0) continue;
    VarDomain_ptr inv = Simp_RangeRed_get_var_range(I, v);
    // R needs its own copy, since both maps free their domains. These entries must exist before K1
    // is evaluated: a right-hand side that reads a variable missing from R evaluates to undefined.
    VarDomain_ptr d = inv != nullptr ? VarDomain_copy(inv) : VarDomain_create(env);
    if (inv == nullptr) VarDomain_set_undef(d);
    Simp_range_set_var_range(R, v, d);
    if (c.verbose(3)) {
      Logger_nlog(c.logger, c.printer,
                  "Range set to undef (i.e. invar/type range) as no init/invar assignments found "
                  "for state var : %N\n",
                  v);
    }
  }
  // One pass is enough here: in dependency order the variables a right-hand side reads have been
  // evaluated before it.
  for (node_ptr k : K1) eval_assigns(c, k, A.of.at(k), R, I);
  if (c.verbose(2)) log_map(c, "Ranges of vars after init-assignment:\n", R, nullptr);

  AssignMap T;
  for (node_ptr a : trans_assigns) {
    if (node_get_type(car(a)) == NEXT && finite_var(c, car(car(a)))) T.add(car(a), a);
  }
  for (node_ptr a : invar_assigns) {
    if (!finite_var(c, car(a))) continue;
    // An invariant assignment x := e holds after each step as well, so it is added as next(x) :=
    // next(e).
    node_ptr key = NodeMgr_find_node(c.nodes, NEXT, car(a), nullptr);
    T.add(key, NodeMgr_find_node(c.nodes, EQDEF, key,
                                 NodeMgr_find_node(c.nodes, NEXT, cdr(a), nullptr)));
  }
  NodeGraph_ptr G = nullptr;
  std::vector<node_ptr> K2 = sorted_keys(c, T, &G);
  log_sorted(c,
             "\n------------------------------------\nVars having TRANS/INVAR assignments and "
             "sorted by dependency: ",
             "\n Assignments(next/invar) of  %N : ", K2, T);

  NODE_LIST_FOREACH(vars, it) {
    node_ptr v = NodeList_get_elem_at(vars, it);
    // Frozen variables are left out: they do not change after the initial state. A state variable
    // without a next-state assignment may move to any value its invariant permits, so it is
    // widened before the fixpoint loop reads it.
    if (node_get_type(v) == BIT || !SymbTable_is_symbol_state_var(c.st, v)) continue;
    if (T.of.count(NodeMgr_find_node(c.nodes, NEXT, v, nullptr)) != 0) continue;
    widen_to_invariant(R, I, v);
    if (c.verbose(3)) {
      Logger_nlog(c.logger, c.printer,
                  "Range set to undef (i.e. invar/type) range as no trans/invar assignments "
                  "found for state var : %N\n",
                  v);
    }
  }

  std::vector<node_ptr> missed;
  for (int i = 0;; ++i) {
    // Zero means no limit. Otherwise passes 0 to fixpoint_limit run, so a limit of 3 allows four
    // passes.
    if (fixpoint_limit != 0 && i > fixpoint_limit) break;
    bool changed = false;
    for (node_ptr k : K2) {
      if (eval_assigns(c, k, T.of.at(k), R, I)) {
        changed = true;
        // Records the variables still growing in the last permitted pass. With a limit of 0 the
        // first pass is recorded too, and the clear on convergence discards it.
        if (i == fixpoint_limit) missed.push_back(strip_next(k));
      }
    }
    if (!changed) {
      if (c.verbose(1)) Logger_log(c.logger, "Range Computation Fixpoint reached!\n");
      missed.clear();
      break;
    }
  }
  // A variable still growing gets its maximal range, and so does every
  // variable whose assignments read it.
  Set_t pending = Set_MakeEmpty();
  for (node_ptr v : missed) pending = Set_AddMember(pending, v);
  // A worklist: widening y can enlarge the ranges of the variables that read it, so those are
  // queued in turn.
  while (!Set_IsEmpty(pending)) {
    node_ptr y = Set_GetMember(pending, Set_GetFirstIter(pending));
    pending = Set_RemoveMember(pending, y);
    widen_to_invariant(R, I, y);
    if (c.verbose(3)) {
      Logger_nlog(c.logger, c.printer,
                  "Var range is made to max range due to missed fixpoint : %N\n", y);
    }
    // Right-hand sides may read y in its current or its next-state form, which are separate nodes
    // of the graph.
    for (node_ptr n : {y, NodeMgr_find_node(c.nodes, NEXT, y, nullptr)}) {
      Set_t parents = NodeGraph_get_parents(G, n);
      for (Set_Iterator_t it = Set_GetFirstIter(parents); !Set_IsEndIter(it);
           it = Set_GetNextIter(it)) {
        node_ptr p = strip_next(Set_GetMember(parents, it));
        if (Set_IsMember(pending, p)) continue;
        VarDomain_ptr pr = Simp_RangeRed_get_var_range(R, p);
        VarDomain_ptr pi = Simp_RangeRed_get_var_range(I, p);
        // A variable that is undefined or already contains its invariant range cannot widen
        // further. Since widening brings a variable to that state, it is not queued again, and the
        // loop ends even when variables read each other.
        const bool at_max = pr == nullptr || VarDomain_is_undef(pr) ||
                            (pi != nullptr && VarDomain_contains(pr, pi));
        if (!at_max) pending = Set_AddMember(pending, p);
      }
      Set_ReleaseSet(parents);
    }
  }
  Set_ReleaseSet(pending);
  NodeGraph_destroy(G);
  if (c.verbose(1)) log_map(c, "Final Ranges of all vars:\n", R, nullptr);
  // Releases R from its owner so that it survives the return; the caller frees it with
  // Simp_RangeRed_free_var_ranges. The invariant ranges are freed here.
  result.map = nullptr;
  return R;
}

hash_ptr Simp_RangeRed_extract_var_ranges_from_preds(KorvuEnv_ptr env, SymbTable_ptr st,
                                                     Set_t upper_bounds) {
  Ctx c(env, st);
  hash_ptr R = new_assoc();
  for (Set_Iterator_t it = Set_GetFirstIter(upper_bounds); !Set_IsEndIter(it);
       it = Set_GetNextIter(it)) {
    node_ptr pred = Set_GetMember(upper_bounds, it);
    // Each predicate is read as variable in car and greatest value in cdr; its operator is not
    // looked at. The set of predicates is not changed.
    node_ptr x = car(pred);
    node_ptr low = nullptr;
    node_ptr high = nullptr;
    VarDomain_ptr d = VarDomain_create(env);
    if (type_bounds(c, SymbTable_get_var_type(st, x), &low, &high) &&
        node_get_type(low) == node_get_type(cdr(pred))) {
      // The low end is the least value of the type, so an upper bound of 20 on an unsigned word
      // gives 0..20. For an enumeration it is INT_MIN, and no intersection with the listed values
      // follows here.
      VarDomain_add_interval(d, low, cdr(pred));
    } else {
      VarDomain_set_undef(d);
    }
    // A second predicate on the same variable replaces the earlier domain rather than narrowing
    // it. The caller owns the map and its domains.
    Simp_range_set_var_range(R, x, d);
  }
  return R;
}
