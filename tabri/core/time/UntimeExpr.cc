// The untime expression walker and the checks of timed invariants.
#include <string>

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/compile/compileUtil.h"
#include "korvu/core/compile/dependency/FormulaDependency.h"
#include "korvu/core/compile/symb_table/SymbLayer.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/compile/symb_table/SymbType.h"
#include "korvu/core/compile/symb_table/symb_table.h"
#include "korvu/core/compile/type_checking/TypeChecker.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/printers/MasterPrinter.h"
#include "korvu/core/parser/parserInt.h"
#include "korvu/core/wff/wff_env.h"
#include "tabri/core/psynth/param/psynthKinds.h"
#include "korvu/core/set/Set.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/util.h"
#include "korvu/core/wff/ExprMgr.h"
#include "tabri/core/abstraction/utils/e2e.h"
#include "korvu/core/node/NodeLineScope.h"
#include "tabri/core/time/timeUtils.h"
#include "tabri/core/time/TranslateUntime_private.h"

namespace {

// Beside choosing comparison() in the builder, this decides where `time`, time_until and
// time_since may stand: visit() leaves out check_children() for these six kinds.
bool is_comparison(int kind) {
  return kind == EQUAL || kind == NOTEQUAL || kind == LT || kind == GT || kind == LE || kind == GE;
}

bool is_at(node_ptr e) {
  return e != nullptr && (node_get_type(e) == AT_NEXT || node_get_type(e) == AT_LAST);
}

bool is_time_at(node_ptr e) {
  return e != nullptr && (node_get_type(e) == TIME_UNTIL || node_get_type(e) == TIME_SINCE);
}

// Covers `time` itself and `time` sampled by an at-operator, such as time @F~ p. Both are bounded
// and recorded against the same time variable in comparison(). An at-operator on another operand
// does not count.
bool is_time_like(node_ptr e) {
  return e != nullptr && (node_get_type(e) == TIME || (is_at(e) && node_get_type(car(e)) == TIME));
}

// The children the walk visits: the problem and pattern kinds keep both,
// the monotonicity markers none.
int get_children_code(node_ptr e) {
  // This one function steers the walk, has_clock() and the default case of after(), so a kind
  // added here changes all three together. A child left out of the code is never untimed: the
  // builder ports it unchanged.
  if (e == nullptr) return BNW_NO_CHILD;
  switch (node_get_type(e)) {
    case PRED:
    case PSYNTH_PROB_VALID:
    case PSYNTH_PROB_SAT:
    case KLTL_AGENT:
    case KLTL_K:
    case INITIALLY_HOLDS:
    case INITIALLY_HOLDS_AFTER:
    case INITIALLY_OCCURS:
    case INITIALLY_OCCURS_AFTER:
    case ALWAYS_HOLDS_AFTER:
    case ALWAYS_OCCURS_AFTER:
    case DELAY_EVENT:
      return BNW_BOTH;
    case MONONONE:
    case MONOPOS:
    case MONONEG:
      return BNW_NO_CHILD;
    default:
      return base_node_walker_get_children_code(e);
  }
}

// Does not return, so callers need no fallback value after a refused node. The error manager is
// that of the source environment, because the node reported belongs to the timed model.
[[noreturn]] void fail_at(TranslateUntime_ptr tr, node_ptr at, const char* message) {
  KorvuEnv_ptr src = translate_untime_src_env(tr);
  ErrorMgr_rpterr_node(node_env_error_mgr(src), at, "%s", message);
}

// True when the source expression has a clock-typed leaf, a time_until or
// a time_since.
bool has_clock(TranslateUntime_ptr tr, node_ptr e) {
  // The answer concerns the leaves, not the type of the whole expression: with a clock c, the
  // Boolean `c <= 3` has a clock. The recursion follows get_children_code(), so operands the walk
  // ignores are ignored here as well.
  if (e == nullptr) return false;
  if (is_time_at(e)) return true;
  SymbTable_ptr st = translate_untime_src_st(tr);
  TypeChecker_ptr tc = SymbTable_get_type_checker(st);
  if (get_children_code(e) == BNW_UNKNOWN) fail_at(tr, e, "unhandled node type in a timed model");
  if (get_children_code(e) == BNW_NO_CHILD || node_get_type(e) == TIME) {
    // Ranges and the infinity mark are no typed values, so they are answered before the type
    // checker is asked.
    if (node_get_type(e) == TWODOTS || node_get_type(e) == PLUS_INFINITY) return false;
    SymbType_ptr t = TypeChecker_get_expression_type(tc, e, nullptr);
    return t != nullptr && SymbType_is_clock(t);
  }
  const int code = get_children_code(e);
  return ((code & BNW_LEFT) != 0 && has_clock(tr, car(e))) ||
         ((code & BNW_RIGHT) != 0 && has_clock(tr, cdr(e)));
}

// True when a variable the source expression depends on may jump on time
// elapses (declared non-continuous).
bool has_noncontinuous(TranslateUntime_ptr tr, node_ptr e) {
  if (e == nullptr) return false;
  SymbTable_ptr st = translate_untime_src_st(tr);
  // The dependencies are variables rather than the text of e. The set is this function's to
  // release, which is why the loop ends through its condition and not by a return.
  Set_t deps = Formula_GetDependencies(st, e, nullptr);
  bool found = false;
  for (Set_Iterator_t it = Set_GetFirstIter(deps); !Set_IsEndIter(it) && !found;
       it = Set_GetNextIter(it)) {
    auto* v = static_cast<node_ptr>(Set_GetMember(deps, it));
    found = SymbTable_is_symbol_var(st, v) && SymbTable_is_var_non_continuous(st, v);
  }
  Set_ReleaseSet(deps);
  return found;
}

node_ptr identifier(TranslateUntime_ptr tr, node_ptr e, const char* prefix, const char* suffix) {
  KorvuEnv_ptr src = translate_untime_src_env(tr);
  char* printed = sprint_node(node_env_wff_printer(src), e);
  std::string text = printed;
  MMfree(printed);
  // The prefix and the suffix bring the quotes of the finished name, so a text that opens and ends
  // with a quote loses both first. For instance `"a b"` between `"__time_at_` and `__"` becomes
  // `"__time_at_a b__"`.
  if (text.size() >= 2 && text.front() == '"' && text.back() == '"') {
    text = text.substr(1, text.size() - 2);
  }
  KorvuEnv_ptr disc = tr->disc_env;
  // The name depends on the printed expression alone, so a later walker that meets the same
  // expression arrives at the same symbol, and declare() can tell that it exists.
  return NodeMgr_find_node(node_env_node_mgr(disc), DOT, nullptr,
                           sym_intern(disc, (std::string(prefix) + text + suffix).c_str()));
}

// Declared ahead because the constructors install it as the walker's callback, while its body
// needs Build, which is defined further down.
int visit(BaseNodeWalker_ptr base, node_ptr e, int phase);

}  // namespace

UntimeWalker::UntimeWalker(TranslateUntime_ptr t, SymbLayer_ptr l)
    : tr(t),
      layer(l),
      threshold(nullptr),
      comparisons(new PairVector),
      clock_comparisons(new size_t(0)),
      monitors(new PairVector),
      events(new std::unordered_map<node_ptr, std::pair<bool, node_ptr>>),
      memo(new std::unordered_map<node_ptr, node_ptr>),
      ltl(false),
      owner(true) {
  base_node_walker_init(&base, translate_untime_src_env(t), "untime expression walker");
  base.get_children_code = get_children_code;
  base.visit = visit;
}

// A clone lets the builder untime a rewritten expression while the parent's walk is still under
// way. Through the shared containers its comparisons and monitors reach the parent, and subterms
// the parent has finished are not translated again. The parent must outlive it.
UntimeWalker::UntimeWalker(UntimeWalker* parent)
    : tr(parent->tr),
      layer(parent->layer),
      threshold(parent->threshold),
      comparisons(parent->comparisons),
      clock_comparisons(parent->clock_comparisons),
      monitors(parent->monitors),
      events(parent->events),
      memo(parent->memo),
      ltl(parent->ltl),
      owner(false) {
  base_node_walker_init(&base, translate_untime_src_env(tr), "untime expression walker clone");
  base.get_children_code = get_children_code;
  base.visit = visit;
}

UntimeWalker::~UntimeWalker() {
  // Clones hold the same pointers, so only the walker that allocated the containers may delete
  // them.
  if (owner) {
    delete comparisons;
    delete clock_comparisons;
    delete monitors;
    delete events;
    delete memo;
  }
  base_node_walker_deinit(&base);
}

node_ptr UntimeWalker::untime(node_ptr e) {
  if (e == nullptr) return nullptr;
  // The walk returns nothing itself; visit() leaves the result in the memo. The memo lives as long
  // as its owner, so a second call for the same node returns the first result and records no
  // second comparison or monitor.
  BaseNodeWalker_walk(&base, e);
  auto it = memo->find(e);
  return it == memo->end() ? nullptr : it->second;
}

namespace {

// The builder of untimed expressions, over the discrete environment.
struct Build {
  // The builder keeps no results of its own: it reads untimed children from this walker's memo and
  // adds what it collects to this walker's lists.
  UntimeWalker* w;
  KorvuEnv_ptr disc;
  ExprMgr_ptr em;
  NodeMgr_ptr nodes;
  SymbTable_ptr st;
  // Copied from the translation when the builder is made, so the discrete environment and its
  // reserved symbols must be in place before the first expression is walked.
  node_ptr iota, timed, delta;

  explicit Build(UntimeWalker* walker)
      : w(walker),
        disc(walker->tr->disc_env),
        em(wff_env_expr_mgr(disc)),
        nodes(node_env_node_mgr(disc)),
        st(translate_untime_disc_st(walker->tr)),
        iota(walker->tr->iota_var),
        timed(walker->tr->is_timed_var),
        delta(walker->tr->delta_var) {}

  node_ptr node(int kind, node_ptr l, node_ptr r = nullptr) const {
    return NodeMgr_find_node(nodes, kind, l, r);
  }
  node_ptr andx(node_ptr a, node_ptr b) const { return ExprMgr_and_nil(em, a, b); }
  node_ptr orx(node_ptr a, node_ptr b) const { return ExprMgr_or_nil(em, a, b); }
  node_ptr notx(node_ptr a) const { return ExprMgr_not(em, a); }
  node_ptr implies(node_ptr a, node_ptr b) const { return ExprMgr_implies(em, a, b); }
  node_ptr eq(node_ptr a, node_ptr b) const { return ExprMgr_equal(em, a, b, st); }
  node_ptr next(node_ptr a) const { return ExprMgr_next(em, a, st); }
  node_ptr x(node_ptr a) const { return node(X, a); }
  node_ptr y(node_ptr a) const { return node(Y, a); }
  node_ptr plus(node_ptr a, node_ptr b) const { return ExprMgr_plus(em, a, b); }
  node_ptr minus(node_ptr a) const { return ExprMgr_unary_minus(em, a); }
  node_ptr zero() const { return ExprMgr_number(em, 0); }
  // Copies a source expression into the discrete environment without untiming it. It suits leaves
  // and operands the walk does not visit; temporal operators or `time` inside e would keep their
  // timed form.
  node_ptr port(node_ptr e) const {
    return E2E_port_node(translate_untime_src_env(w->tr), disc, e);
  }
  // A null answer means either no operand or one not yet walked. The walk is bottom-up, so the
  // operands it visits are present by the time after() runs on their parent.
  node_ptr memo(node_ptr e) const {
    if (e == nullptr) return nullptr;
    auto it = w->memo->find(e);
    return it == w->memo->end() ? nullptr : it->second;
  }

  // A monitor or trigger variable, declared once in the walker's layer.
  bool declare(node_ptr var, SymbType_ptr type) const {
    // False tells the caller that the variable already exists and its defining constraint must not
    // be added again. Without a layer nothing is declared, so the answer stays true for an unknown
    // name and the constraint is still collected.
    if (SymbTable_is_symbol_declared(st, var)) return false;
    if (w->layer != nullptr) {
      SymbLayer_declare_state_var(w->layer, var, type);
      w->tr->reserved->insert(var);
    }
    return true;
  }

  // time_until(e) is -m, time_since(e) is m, for a monitor m that counts
  // the time to (from) the next (last) point where e holds.
  node_ptr time_at(node_ptr n) {
    // bounded() calls this directly with nodes it has just made, outside the walk, so the memo is
    // consulted here as well as in visit().
    if (node_ptr hit = memo(n)) return hit;
    const bool until = node_get_type(n) == TIME_UNTIL;
    node_ptr m = identifier(w->tr, n, "\"__time_at_", "__\"");
    node_ptr e = w->untime(car(n));
    if (declare(m, w->tr->clock_inner_type)) {
      node_ptr c;
      if (until) {
        // The count runs on from every state but an open interval where e holds. Take a point at
        // time 0, an interval sampled at 2 and a point at 5 where e first holds. In the interval m
        // is -__delta = -3; at the start next(m) = m + 2, so m = -5 and time_until is 5.
        node_ptr open = orx(iota, notx(e));
        c = andx(implies(andx(open, x(notx(e))), eq(next(m), plus(m, delta))),
                 andx(implies(andx(open, andx(x(iota), x(e))), eq(m, minus(delta))),
                      implies(orx(andx(notx(iota), e), andx(x(notx(iota)), x(e))), eq(m, zero()))));
      } else {
        // The mirror case constrains next(m), since the past is known on leaving a state. With e
        // at a point at time 0, an interval without e sampled at 2 and a point at 5, next(m) is
        // first __delta = 2 and then 2 + 3 = 5. Entering an interval where e holds resets it to 0,
        // which is why stay excludes that step.
        node_ptr stay = orx(x(iota), x(notx(e)));
        c = andx(implies(andx(notx(e), stay), eq(next(m), plus(m, delta))),
                 andx(implies(andx(andx(iota, e), stay), eq(next(m), delta)),
                      implies(orx(andx(notx(iota), e), andx(x(notx(iota)), x(e))),
                              eq(next(m), zero()))));
      }
      w->monitors->emplace_back(m, c);
    }
    node_ptr res = until ? minus(m) : m;
    (*w->events)[until ? minus(res) : res] = {until, e};
    (*w->memo)[n] = res;
    return res;
  }

  // The monitor of time_until(e) (time_since(e)) follows the time only
  // from an event on: in an open interval where e holds it is 0, elsewhere
  // it is bound by an e at a later (earlier) state and free without one.
  // A bound on it holds only where it is bound, so that a run on which
  // the event never comes (never came) meets no bound, whichever value it
  // gives the free monitor.
  node_ptr has_event(node_ptr n) const {
    node_ptr e = memo(car(n));
    node_ptr now = andx(notx(iota), e);
    if (node_get_type(n) == TIME_UNTIL) return orx(now, x(node(F, e)));
    return orx(now, y(node(O, e)));
  }

  // e @F~ f and e @O~ f: a trigger b <-> (g | h) for g = !iota & f' and h
  // its next (previous) value.
  node_ptr at_operator(node_ptr n) {
    node_ptr e = memo(car(n));
    node_ptr f = memo(cdr(n));
    node_ptr g = andx(notx(iota), f);
    node_ptr h = node_get_type(n) == AT_NEXT ? x(g) : y(g);
    node_ptr b = identifier(w->tr, cdr(n), "\"__at_trigger_", "__\"");
    if (declare(b, SymbTablePkg_boolean_type(disc))) {
      w->monitors->emplace_back(b, node(IFF, b, orx(g, h)));
    }
    // Where b holds the value of e is taken at this state; elsewhere the discrete at-operator
    // searches on for a state with f or h.
    return ExprMgr_ite(em, b, e, node(node_get_type(n), e, orx(f, h)), st);
  }

  // A number for an expression without variables, when it resolves to one.
  node_ptr constant(node_ptr src_operand, node_ptr untimed) const {
    // Dependencies are looked up on the source operand, whose symbols the source table knows,
    // while the simplification works on the untimed form. If nothing simpler comes back, the
    // untimed form itself is kept.
    Set_t deps = Formula_GetDependencies(translate_untime_src_st(w->tr), src_operand, nullptr);
    const bool constant = Set_IsEmpty(deps);
    Set_ReleaseSet(deps);
    if (!constant) return untimed;
    node_ptr simple = ExprMgr_simplify(em, st, untimed);
    return simple != nullptr ? simple : untimed;
  }

  // Every infinite-precision variable of e is frozen: time must exceed it.
  bool frozen_only(node_ptr src_operand) const {
    SymbTable_ptr src = translate_untime_src_st(w->tr);
    Set_t deps = Formula_GetDependencies(src, src_operand, nullptr);
    bool frozen = true;
    for (Set_Iterator_t it = Set_GetFirstIter(deps); !Set_IsEndIter(it); it = Set_GetNextIter(it)) {
      node_ptr v = static_cast<node_ptr>(Set_GetMember(deps, it));
      if (!SymbTable_is_symbol_var(src, v)) continue;
      SymbType_ptr t = SymbTable_get_var_type(src, v);
      // Variables of finite precision do not spoil the answer, and an expression without variables
      // passes too. So `time <= 5` adds the threshold time > 5, while a bound over a real state
      // variable adds none.
      if (SymbType_is_infinite_precision(t) && !SymbTable_is_symbol_frozen_var(src, v)) {
        frozen = false;
      }
    }
    Set_ReleaseSet(deps);
    return frozen;
  }

  bool is_clock_variable(node_ptr e) const {
    SymbTable_ptr src = translate_untime_src_st(w->tr);
    return e != nullptr && SymbTable_is_symbol_var(src, e) &&
           SymbType_is_clock(SymbTable_get_var_type(src, e));
  }

  node_ptr comparison(node_ptr n) {
    node_ptr l = car(n), r = cdr(n);
    node_ptr lu = memo(l), ru = memo(r);
    node_ptr res = node_get_type(n) == EQUAL      ? eq(lu, ru)
                   : node_get_type(n) == NOTEQUAL ? ExprMgr_notequal(em, lu, ru, st)
                   : node_get_type(n) == LT       ? ExprMgr_lt(em, lu, ru)
                   : node_get_type(n) == GT       ? ExprMgr_gt(em, lu, ru)
                   : node_get_type(n) == LE       ? ExprMgr_le(em, lu, ru, st)
                                                  : ExprMgr_ge(em, lu, ru, st);
    const bool time_left = is_time_like(l), time_right = is_time_like(r);
    if (time_left || time_right) {
      node_ptr other = time_left ? r : l;
      // The recorded bound must keep its value while time elapses, otherwise the side on which
      // `time` lies could change within one timed step. The check comes before anything is
      // recorded.
      if (has_clock(w->tr, other) || has_noncontinuous(w->tr, other)) {
        fail_at(w->tr, n,
                "Error: `time` can be compared only to expressions that are constant with respect "
                "to time\n");
      }
      node_ptr c = constant(other, time_left ? ru : lu);
      w->comparisons->emplace_back(w->tr->time_var, c);
      if (frozen_only(other)) {
        w->threshold = andx(w->threshold, ExprMgr_gt(em, w->tr->time_var, c));
      }
    } else if (is_time_at(l) || is_time_at(r)) {
      node_ptr at = is_time_at(l) ? l : r;
      node_ptr other = at == l ? r : l;
      // Two time_until or time_since operands compared with each other are refused here, because
      // has_clock() answers true for the other one.
      if (has_clock(w->tr, other) || has_noncontinuous(w->tr, other)) {
        fail_at(w->tr, n,
                "Error: `time_until` and `time_since` can be compared only to expressions that "
                "are constant with respect to time\n");
      }
      const bool until = node_get_type(at) == TIME_UNTIL;
      node_ptr m = memo(at);
      node_ptr c = constant(other, at == l ? ru : lu);
      // time_until falls as time passes, so its negation is recorded: like time and time_since,
      // each recorded quantity then grows by __delta. A bound of 3 on time_until(p) becomes -3 on
      // the negated quantity, which climbs from, say, -5 towards 0.
      w->comparisons->emplace_back(until ? minus(m) : m, until ? minus(c) : c);
      if (w->ltl) res = andx(res, has_event(at));
    } else if (is_clock_variable(l) != is_clock_variable(r)) {
      // A clock grows with time between discrete steps: compared with a
      // quantity that time leaves unchanged, it must keep its side of the
      // bound inside an interval, as time itself does.
      node_ptr other = is_clock_variable(l) ? r : l;
      if (!has_clock(w->tr, other) && !has_noncontinuous(w->tr, other)) {
        node_ptr c = constant(other, other == l ? lu : ru);
        w->comparisons->emplace_back(other == l ? ru : lu, c);
        ++*w->clock_comparisons;
      }
    }
    return res;
  }

  // Bounded temporal operators over [0, u] or [l, +oo).
  node_ptr bounded(node_ptr n) {
    const int kind = node_get_type(n);
    const bool pair_form = kind == BOUNDED_U || kind == BOUNDED_S;
    node_ptr range = cdr(n);
    KorvuEnv_ptr src = translate_untime_src_env(w->tr);
    NodeMgr_ptr src_nodes = node_env_node_mgr(src);
    // Rewritten operators are made of source nodes, because the walker, its memo and the type
    // checks all work on expressions of the timed model.
    auto src_node = [&](int k, node_ptr a, node_ptr b = nullptr) {
      return NodeMgr_find_node(src_nodes, k, a, b);
    };
    node_ptr phi = pair_form ? cdr(car(n)) : car(n);
    const bool unbounded =
        range == nullptr ||
        (node_get_type(range) == TWODOTS && node_get_type(car(range)) == NUMBER &&
         node_get_int(car(range)) == 0 && node_get_type(cdr(range)) == PLUS_INFINITY);
    // In the pair form car(n) is the plain binary operator with both operands, already untimed by
    // the walk, so its result is taken as it is.
    if (unbounded) return pair_form ? memo(car(n)) : node(kind, memo(car(n)));
    node_ptr lower = car(range), upper = cdr(range);
    const bool from_zero = node_get_type(lower) == NUMBER && node_get_int(lower) == 0 &&
                           node_get_type(upper) != PLUS_INFINITY;
    const bool to_infinity = node_get_type(upper) == PLUS_INFINITY;
    // A range such as [2, 5] is refused: the lower bound must be the literal 0 or the upper one
    // infinite.
    if (!from_zero && !to_infinity) fail_at(w->tr, n, "Unsupported bounded operator: ");
    if (kind == G || kind == H) {
      // G_I p is !F_I !p and H_I p is !O_I !p.
      node_ptr neg = src_node(NOT, phi);
      node_ptr rewritten = src_node(NOT, src_node(kind == G ? F : O, neg, range));
      UntimeWalker clone(w);
      return clone.untime(rewritten);
    }
    if (to_infinity) return from_lower_bound(n, phi, lower);
    node_ptr u = port(upper);
    node_ptr zero_bound = zero();
    // A negative upper bound counts as 0: u = -2 gives c = 0.
    node_ptr c = ExprMgr_max(em, zero_bound, u, st);
    const bool future = kind == F || kind == BOUNDED_U;
    node_ptr e = pair_form ? car(car(n)) : src_node(TRUE, nullptr);
    node_ptr tilde_inner = src_node(AND, e, phi);
    node_ptr stay = src_node(AND, e, src_node(NOT, phi));
    const int op = future ? U : S;
    // f1 covers a phi that is first met at a time point. The untimed U and S accept a target in an
    // open interval only if the left operand holds there too, and stay contains !phi, so beyond
    // the present state an interval cannot fulfil f1.
    node_ptr f1 = src_node(op, stay, phi);
    // f2 covers a phi that starts with an open interval and so has no first instant; the left
    // operand e must hold in that interval as well.
    node_ptr f2 =
        src_node(op, stay, src_node(AND, e, src_node(future ? X_TILDE : Y_TILDE, tilde_inner)));
    UntimeWalker clone(w);
    node_ptr f1u = clone.untime(f1);
    node_ptr f2u = clone.untime(f2);
    node_ptr t = time_at(src_node(future ? TIME_UNTIL : TIME_SINCE, phi));
    // A point at distance c is inside the range, but an interval that opens at distance c lies
    // wholly beyond it, hence `<` for f2. For F [0, 3] p with 3 time units to go, a point where p
    // holds gives 3 <= 3, true; an interval gives 3 < 3, false. Both f1 and f2 already demand a
    // phi, so has_event() is not added.
    node_ptr within = orx(andx(f1u, ExprMgr_le(em, t, c, st)), andx(f2u, ExprMgr_lt(em, t, c)));
    if (future) {
      w->comparisons->emplace_back(minus(t), minus(c));
    } else {
      w->comparisons->emplace_back(t, c);
    }
    // A phi that holds at the present state fulfils the operator whatever the monitor says, since
    // time_until and time_since look strictly ahead or behind.
    return orx(memo(phi), within);
  }

  // F, O, U and S over [l, +oo): for l > 0, from now to l time units on
  // (back) the unbounded operator must hold at every point; and, for U and
  // S, the left operand must keep holding until then. For l <= 0 the
  // operator is the unbounded one.
  node_ptr from_lower_bound(node_ptr n, node_ptr phi, node_ptr lower) {
    const int kind = node_get_type(n);
    const bool pair_form = kind == BOUNDED_U || kind == BOUNDED_S;
    const bool future = kind == F || kind == BOUNDED_U;
    KorvuEnv_ptr src = translate_untime_src_env(w->tr);
    NodeMgr_ptr src_nodes = node_env_node_mgr(src);
    auto src_node = [&](int k, node_ptr a, node_ptr b = nullptr) {
      return NodeMgr_find_node(src_nodes, k, a, b);
    };
    node_ptr src_zero = ExprMgr_number(wff_env_expr_mgr(src), 0);
    // The range [0, 0] reaches the states that share the present instant; several may do so, as
    // discrete transitions take no time.
    node_ptr point = src_node(TWODOTS, src_zero, src_zero);
    node_ptr until_lower = src_node(TWODOTS, src_zero, lower);
    node_ptr truth = src_node(TRUE, nullptr);
    node_ptr e = pair_form ? car(car(n)) : nullptr;
    node_ptr base = e == nullptr ? src_node(future ? F : O, phi) : src_node(future ? U : S, e, phi);
    node_ptr h = truth;
    node_ptr j = truth;
    if (e != nullptr) {
      node_ptr not_e = src_node(NOT, e);
      node_ptr g = src_node(future ? O : F, not_e, point);
      h = src_node(NOT, future ? src_node(OR, src_node(Y, g), src_node(Y_TILDE, g))
                               : src_node(OR, src_node(X, g), src_node(X_TILDE, g)));
      // The left operand may fail no sooner than lower: for a bound of 3, an e that first fails 4
      // units away passes with 4 >= 3. An e that never fails gives time_until no event to measure,
      // so j accepts G e (H e for the past) as an alternative.
      node_ptr lasting = src_node(GE, src_node(future ? TIME_UNTIL : TIME_SINCE, not_e), lower);
      j = src_node(OR, src_node(future ? G : H, e), src_node(AND, e, lasting));
    }
    // The inner operator over [0, 0] turns back for the future form and ahead for the past one. At
    // the instant `lower` the event may occur in the first of several states, after which the
    // plain F no longer holds in the others; looking back within the instant still finds it.
    node_ptr k = src_node(future ? G : H, src_node(future ? O : F, src_node(AND, h, base), point),
                          until_lower);
    UntimeWalker clone(w);
    node_ptr wu = clone.untime(src_node(AND, j, k));
    node_ptr alt = pair_form ? memo(car(n)) : node(kind, memo(phi));
    node_ptr c = port(lower);
    // The bound may be an expression whose sign is not known here, so both forms are kept and
    // guarded. For a bound of -1, positive is false and alt alone decides.
    node_ptr positive = ExprMgr_gt(em, c, zero());
    node_ptr held = wu;
    if (!future) {
      // H over [0, lower] reaches back no further than the start of the run. At time 2 with a
      // bound of 5 it would examine just 2 units, so enough elapsed time is demanded explicitly.
      held = andx(ExprMgr_ge(em, w->tr->time_var, c, st), wu);
      w->comparisons->emplace_back(w->tr->time_var, c);
      w->threshold = andx(w->threshold, ExprMgr_gt(em, w->tr->time_var, c));
    }
    return andx(implies(positive, held), implies(notx(positive), alt));
  }

  node_ptr after(node_ptr n) {
    const int kind = node_get_type(n);
    switch (kind) {
      case TIME:
        return w->tr->time_var;
      case CLOCK:
        return SymbType_to_node(w->tr->clock_inner_type, nodes);
      case AND:
        return andx(memo(car(n)), memo(cdr(n)));
      case OR:
        return orx(memo(car(n)), memo(cdr(n)));
      case U:
      case S: {
        node_ptr a = memo(car(n)), b = memo(cdr(n));
        // A point where b holds ends the wait at that instant. In an open interval every target
        // instant has earlier ones in the same interval, so a must hold there along with b. The
        // leading b accepts the present state without asking for a.
        return orx(b, node(kind, a, andx(b, orx(a, iota))));
      }
      case X:
        // X means a discrete successor, so it is false when the outgoing step is timed.
        // __is_timed_trans compares time with next(time), so it belongs to the state a step
        // leaves: outside the operator for X, but inside it for Y, where it is read at the
        // previous state.
        return andx(x(memo(car(n))), notx(timed));
      case Y:
      case Z:
        return node(kind, andx(memo(car(n)), notx(timed)));
      case X_TILDE:
      case Y_TILDE: {
        // The interval just ahead or behind is the present one when the state is an interval
        // already; from a point it is the neighbouring state, provided that is an interval.
        node_ptr a = andx(notx(iota), memo(car(n)));
        return orx(a, kind == X_TILDE ? x(a) : y(a));
      }
      case TIME_UNTIL:
      case TIME_SINCE:
        return time_at(n);
      case AT_NEXT:
      case AT_LAST:
        return at_operator(n);
      case G:
      case F:
      case H:
      case O:
      case BOUNDED_U:
      case BOUNDED_S:
        return bounded(n);
      default:
        break;
    }
    if (is_comparison(kind)) return comparison(n);
    const int code = get_children_code(n);
    if (code == BNW_UNKNOWN) fail_at(w->tr, n, "unhandled node type in a timed model");
    if (code == BNW_NO_CHILD) return port(n);
    // Operands outside the children code have no memo entry, so they are ported; reading the memo
    // for them would drop them as null.
    node_ptr l = (code & BNW_LEFT) != 0 ? memo(car(n)) : port(car(n));
    node_ptr r = (code & BNW_RIGHT) != 0 ? memo(cdr(n)) : port(cdr(n));
    return node(kind, l, r);
  }
};

void check_children(UntimeWalker* w, node_ptr n) {
  const int kind = node_get_type(n);
  const int code = get_children_code(n);
  if (code == BNW_UNKNOWN) fail_at(w->tr, n, "unhandled node type in a timed model");
  auto check = [&](node_ptr child) {
    if (child == nullptr) return;
    // The parent is tested, not the leaf, so the error lands on the operator that misuses the
    // operand. `time + 1` is refused at the sum, and so is (time @F~ p) + 1, since a sampled time
    // counts as time.
    if (kind != TIME && !is_at(n) && is_time_like(child)) {
      fail_at(w->tr, n,
              "Error: usage of builtin `time` allowed only as operand of: `<`, `>`, `<=`, `>=`, "
              "`=`, `!=` and as first operand of `@F~`, `@O~` only in comparisons\n");
    }
    if (!is_time_at(n) && is_time_at(child)) {
      const std::string message =
          std::string("Error: usage of LTL operator `") +
          (node_get_type(child) == TIME_UNTIL ? "time_until" : "time_since") +
          "` allowed only as operand of: `<`, `>`, `<=`, `>=`, `=`, `!=`\n";
      fail_at(w->tr, n, message.c_str());
    }
  };
  if ((code & BNW_LEFT) != 0) check(car(n));
  if ((code & BNW_RIGHT) != 0) check(cdr(n));
}

int visit(BaseNodeWalker_ptr base, node_ptr e, int phase) {
  // The walker record starts with its base walker.
  auto* w = reinterpret_cast<UntimeWalker*>(base);
  if (e == nullptr) return BNW_SKIP;
  if (phase == BNW_BEFORE) {
    // A subterm shared by several parents is translated once, which also keeps its comparisons and
    // monitors from being recorded twice.
    if (w->memo->count(e) != 0) return BNW_SKIP;
    if (!is_comparison(node_get_type(e))) check_children(w, e);
    return BNW_CONTINUE;
  }
  // Asked again because building can translate other nodes through clones that write to this same
  // memo.
  if (w->memo->count(e) == 0) {
    Build b(w);
    node_ptr res = b.after(e);
    (*w->memo)[e] = res;
  }
  return BNW_CONTINUE;
}

// Convex clock constraints: conjunctions of comparisons over sums.
bool is_convex(TranslateUntime_ptr tr, node_ptr e) {
  // Kinds not listed are refused, among them OR, NOT and NOTEQUAL: `c != 3` leaves a hole between
  // the two allowed sides. In a convex set, clocks that meet the constraint at both ends of a time
  // step meet it in between.
  if (e == nullptr) return true;
  switch (node_get_type(e)) {
    case ARRAY:
    case FALSE:
    case TRUE:
    case TIME:
    case ATOM:
    case NUMBER:
    case DOT:
    case NUMBER_UNSIGNED_WORD:
    case NUMBER_SIGNED_WORD:
    case NUMBER_FRAC:
    case NUMBER_REAL:
    case NUMBER_EXP:
      return true;
    case AND:
    case EQUAL:
    case LT:
    case GT:
    case LE:
    case GE:
    case PLUS:
    case MINUS:
      return is_convex(tr, car(e)) && is_convex(tr, cdr(e));
    case TIMES: {
      auto number = [](node_ptr f) {
        const int k = node_get_type(f);
        return k == NUMBER || k == NUMBER_FRAC || k == NUMBER_REAL || k == NUMBER_EXP ||
               k == NUMBER_SIGNED_WORD || k == NUMBER_UNSIGNED_WORD;
      };
      // A number as factor merely scales a clock. Without one, the product passes only if neither
      // factor has a clock.
      return number(car(e)) || number(cdr(e)) || !has_clock(tr, e);
    }
    default:
      return false;
  }
}

}  // namespace

void extract_pure_and_timed_invar(TranslateUntime_ptr self, node_ptr invar,
                                  std::vector<node_ptr>* pure, std::vector<node_ptr>* timed) {
  if (invar == nullptr) return;
  const int kind = node_get_type(invar);
  // Implications are not split, so a conjunction on the right of one stays with its condition.
  // Left before right keeps the order in which the conjuncts were written.
  if (kind == AND || kind == CONS) {
    extract_pure_and_timed_invar(self, car(invar), pure, timed);
    extract_pure_and_timed_invar(self, cdr(invar), pure, timed);
    return;
  }
  const NodeLineScope line(node_get_lineno(invar));
  // A clock outside an implication goes to pure, where tabri_check_pureinvar() refuses it. With a
  // clock c, `on -> c <= 5` is timed, whereas a bare `c <= 5` ends in that error.
  if (kind == IMPLIES && has_clock(self, invar)) {
    timed->push_back(invar);
  } else {
    pure->push_back(invar);
  }
}

node_ptr tabri_check_timedinvar(TranslateUntime_ptr self, const std::vector<node_ptr>& timed) {
  node_ptr res = nullptr;
  ExprMgr_ptr em = wff_env_expr_mgr(translate_untime_src_env(self));
  for (node_ptr e : timed) {
    const NodeLineScope line(node_get_lineno(e));
    // Comes first because the checks below read car(e) and cdr(e) as condition and constraint.
    if (node_get_type(e) != IMPLIES) {
      fail_at(self, e, "The timed invariant must have an implication as root operator\n");
    }
    if (has_clock(self, car(e))) {
      fail_at(self, e,
              "The timed invariant condition can not contain `clock` type on the left side of "
              "the implication\n");
    }
    if (!is_convex(self, cdr(e))) {
      fail_at(self, e,
              "The timed invariant condition on the right side of the implication is not a "
              "convex formula.\n");
    }
    // The condition must keep its value throughout a time step, so that the constraint it guards
    // applies to the whole step or to none of it.
    if (has_noncontinuous(self, car(e))) {
      fail_at(self, e,
              "The timed invariant condition can not contain `nondiverging` symbols on the left "
              "side of the implication\n");
    }
    res = ExprMgr_and_nil(em, res, e);
  }
  return res;
}

node_ptr tabri_check_pureinvar(TranslateUntime_ptr self, const std::vector<node_ptr>& pure) {
  // Stays null when there is no conjunct, so callers of either check must take null as no
  // constraint.
  node_ptr res = nullptr;
  ExprMgr_ptr em = wff_env_expr_mgr(translate_untime_src_env(self));
  for (node_ptr e : pure) {
    const NodeLineScope line(node_get_lineno(e));
    if (has_clock(self, e)) {
      fail_at(self, e,
              "The invariant can not contain `Clock`, syntax allows: `INVAR no_clock_simple_expr` "
              "or`INVAR no_clock_simple_expr -> convex_clock_simple_expr`\n");
    }
    res = ExprMgr_and_nil(em, res, e);
  }
  return res;
}
