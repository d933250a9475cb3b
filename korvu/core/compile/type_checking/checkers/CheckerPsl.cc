// Typing of PSL formulas. PSL trees are ordinary nodes with the PSL kinds;
// the children are read here in the layouts the PSL grammar builds.

#include "korvu/core/compile/type_checking/checkers/CheckerPsl.h"

#include <algorithm>
#include <initializer_list>

#include "korvu/core/compile/compileTypes.h"
#include "korvu/core/compile/symb_table/ResolveSymbol.h"
#include "korvu/core/compile/symb_table/compile_services.h"
#include "korvu/core/compile/symb_table/symb_table.h"
#include "korvu/core/compile/type_checking/checkers/CheckerBase_private.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/printers/MasterPrinter.h"
#include "korvu/core/parser/psl/pslNode.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/StreamMgr.h"
#include "korvu/core/utils/invalid_code.h"
#include "korvu/core/utils/util.h"

namespace {

// Everything one PSL expression needs while it is typed, gathered once so that the helpers below
// can share it. checker_psl_check_expr fills it by position, so the order of the fields matters
// there. check_psl then reads the kind of expr, types the children through psl_type_of, and turns
// a mismatch into a result through violation. The error and boolean types are fetched up front
// because results are compared with them by address.
struct PslCtx {
  CheckerBase_ptr self;
  TypeChecker_ptr tc;
  KorvuEnv_ptr env;
  node_ptr expr;
  node_ptr context;
  // The expression wrapped in its context, or the bare expression when there is no context. It
  // indexes the remembered type, and violations reported under it let the handler recover the
  // context.
  node_ptr key;
  SymbType_ptr error;
  SymbType_ptr boolean;
};

// Types a child in the context of its parent, so that names inside it are looked up from the same
// place.
SymbType_ptr psl_type_of(const PslCtx& c, node_ptr e) {
  return checker_base_type_of(c.self, e, c.context);
}

// Null entries stand for absent operands and do not count against the result. A list of nulls
// alone therefore yields true.
bool back_comp_all(std::initializer_list<SymbType_ptr> types) {
  for (SymbType_ptr t : types) {
    if (t != nullptr && !SymbType_is_back_comp(t)) return false;
  }
  return true;
}

// Picks the milder backward compatibility code only if every operand present is of such a type;
// one other operand makes the violation mandatory. The answer of the violation manager then
// decides: true gives the error type, false lets typing go on with the fallback. Callers detect
// rejection by comparing the result with c.error.
SymbType_ptr violation(const PslCtx& c, std::initializer_list<SymbType_ptr> over,
                       SymbType_ptr fallback) {
  const int code = back_comp_all(over) ? TC_VIOLATION_TYPE_BACK_COMP : TC_VIOLATION_TYPE_MANDATORY;
  return checker_base_manage_violation(c.self, code, c.key) ? c.error : fallback;
}

// An absent operand, passed as null, passes as boolean, so optional parts need no test of their
// own at the call.
bool is_bool(SymbType_ptr t) {
  return t == nullptr || SymbType_is_boolean(t);
}

// The "when" part of the extended next forms.
bool when_ok(const PslCtx& c, int kind, node_ptr when) {
  if (when == nullptr) return true;
  // The a and e forms, with or without the bang, take a range of steps; the other next forms take
  // a single value. The tests rely on the kinds of each group being consecutive.
  const bool ranged = (kind >= PSL_NEXT_EVENT_ABANG && kind <= PSL_NEXT_EVENT_E) ||
                      (kind >= PSL_NEXT_ABANG && kind <= PSL_NEXT_E);
  if (ranged) {
    if (node_get_type(when) != PSL_RANGE) return false;
    // check_psl gives every PSL_RANGE the integer set type without looking at its ends, so the
    // ends have to be examined separately below.
    if (!SymbType_is_set(psl_type_of(c, when))) return false;
    node_ptr low = car(when);
    node_ptr high = cdr(when);
    // The range must be closed: a missing or infinite upper end is refused. Both ends must also be
    // number literals, since their values are compared here.
    if (high == nullptr || node_get_type(high) == PSL_INF) return false;
    if (node_get_type(low) != NUMBER || node_get_type(high) != NUMBER) return false;
    // The event forms count occurrences from 1, the plain ones count steps from 0. So 0..3 is
    // refused for next_event_a but accepted for next_a, and 3..1 is refused for both. The single
    // comparison works because the ranged event kinds are numbered below the ranged plain ones.
    const int min = (kind <= PSL_NEXT_EVENT_E) ? 1 : 0;
    return node_get_int(low) >= min && node_get_int(high) >= node_get_int(low);
  }
  SymbType_ptr t = psl_type_of(c, when);
  if (!(SymbType_is_integer(t) || SymbType_is_pure_int_enum(t) || SymbType_is_boolean(t))) {
    return false;
  }
  // Only a literal has a value to compare at this point. Any other expression of an accepted type
  // passes on its type alone.
  if (node_get_type(when) != NUMBER) return true;
  const int min = (kind == PSL_NEXT_EVENTBANG || kind == PSL_NEXT_EVENT) ? 1 : 0;
  return node_get_int(when) >= min;
}

// The temporary layer that binds the replicator's identifier to one value,
// and the memoising switched off after the first value: both are undone
// however the check ends, by an early return or by an error unwinding
// through here.
class ReplicatorScope {
 public:
  ReplicatorScope(SymbTable_ptr st, TypeChecker_ptr tc) : st_(st), tc_(tc) {}
  // Copying is ruled out because two scopes holding the same layer would both remove it from the
  // symbol table.
  ReplicatorScope(const ReplicatorScope&) = delete;
  ReplicatorScope& operator=(const ReplicatorScope&) = delete;
  ~ReplicatorScope() {
    remove_layer();
    if (memoizing_off_) type_checker_enable_memoizing(tc_, true);
  }

  SymbLayer_ptr new_layer() {
    // At most one layer is held at a time. A layer still in place from an earlier value is dropped
    // first, so two bindings of the identifier never coexist through this scope.
    remove_layer();
    layer_ = SymbTable_create_layer(st_, nullptr, SYMB_LAYER_POS_DEFAULT_ZERO);
    return layer_;
  }
  void remove_layer() {
    if (layer_ == nullptr) return;
    SymbTable_remove_layer(st_, layer_);
    // Cleared so that the destructor, which also calls this method, does not remove the same layer
    // a second time.
    layer_ = nullptr;
  }
  void switch_memoizing_off() {
    if (memoizing_off_) return;
    type_checker_enable_memoizing(tc_, false);
    memoizing_off_ = true;
  }

 private:
  SymbTable_ptr st_;
  TypeChecker_ptr tc_;
  SymbLayer_ptr layer_ = nullptr;
  bool memoizing_off_ = false;
};

// The instances a property expands to: a replicator multiplies those of
// the property it replicates. Held just past the limit, so that deep
// nesting cannot overflow.
long long replicated_instances(KorvuEnv_ptr env, node_ptr e) {
  if (e == nullptr || psl_node_is_leaf(e)) return 1;
  if (!psl_node_is_repl_prop(e)) {
    // An ordinary node takes the larger count of its two sides, not their sum, because the limit
    // applies to one chain of nested replicators. Null and leaves count as one instance.
    return std::max(replicated_instances(env, car(e)), replicated_instances(env, cdr(e)));
  }
  long long values = 0;
  for (node_ptr l = psl_node_get_replicator_normalized_value_set(env, car(e)); l != nullptr;
       l = cdr(l)) {
    ++values;
  }
  // A replicator over 3 values around another over 4 gives 3 * 4 = 12. The inner factor is already
  // capped when it is multiplied here, and an empty value set gives 0.
  return std::min<long long>(values * replicated_instances(env, cdr(e)),
                             COMPILE_MAX_RANGE_VALUES + 1LL);
}

SymbType_ptr check_replicated(const PslCtx& c) {
  SymbTable_ptr st = TypeChecker_get_symb_table(c.tc);
  node_ptr replicator = car(c.expr);
  node_ptr property = cdr(c.expr);
  node_ptr id = car(replicator);
  node_ptr value_set = cdr(cdr(replicator));
  ResolveSymbol_ptr rs = SymbTable_resolve_symbol(st, id, c.context);
  // The layer defines the identifier under its resolved name, the one that lookups from this
  // context arrive at, rather than under the raw identifier.
  node_ptr name = ResolveSymbol_get_resolved_name(rs);
  node_ptr values = psl_node_get_replicator_normalized_value_set(c.env, replicator);
  // Each instance of nested replicators is checked, as each is a property
  // of its own once they are expanded: they are held to the values a range
  // type may have, as an array of arrays is.
  const long long instances = replicated_instances(c.env, c.expr);
  if (instances > COMPILE_MAX_RANGE_VALUES) {
    korvu_yylineno = node_get_lineno(c.expr);
    StreamMgr_nprint_error(node_env_streams(c.env), node_env_wff_printer(c.env),
                           "Replicators of '%N' too large\n", id);
    ErrorMgr_rpterr(node_env_error_mgr(c.env), "Maximum allowed is %d instances",
                    COMPILE_MAX_RANGE_VALUES);
  }
  // A BOOLEAN node as the value set stands for the boolean values and needs no check. Any other
  // set is wrapped in a temporary enumeration, just to ask whether its values can form a type, and
  // the temporary is destroyed on both outcomes.
  if (value_set == nullptr || node_get_type(value_set) != BOOLEAN) {
    SymbType_ptr t = SymbType_create(c.env, SYMB_TYPE_ENUM, values);
    const bool ok = TypeChecker_is_type_wellformed(c.tc, t, id);
    SymbType_destroy(t);
    if (!ok) return c.error;
  }
  ReplicatorScope scope(st, c.tc);
  for (node_ptr l = values; l != nullptr; l = cdr(l)) {
    SymbLayer_ptr layer = scope.new_layer();
    // A refusal means the name cannot be introduced here, so the property could not be read with
    // the identifier bound to the value. The result is the error type whatever the violation
    // manager answers.
    if (!SymbLayer_can_declare_define(layer, name)) {
      checker_base_manage_violation(c.self, TC_VIOLATION_AMBIGUOUS_IDENTIFIER, id);
      return c.error;
    }
    // Binds the identifier to the current value as a define, so typing the property sees that
    // value wherever the identifier occurs.
    SymbLayer_declare_define(layer, name, c.context, car(l));
    SymbType_ptr t = psl_type_of(c, property);
    if (SymbType_is_error(t)) return c.error;
    // Must run while the layer is still in place: the handler prints the type of the property,
    // which may mention the identifier. A tolerated violation moves on to the next value.
    if (!SymbType_is_boolean(t) && violation(c, {t}, c.boolean) == c.error) return c.error;
    scope.remove_layer();
    // Types found for one value must not be reused for the next.
    scope.switch_memoizing_off();
  }
  return c.boolean;
}

// Computes the type without remembering it; the caller does that. Operands are checked for the
// error type first, and such an error is passed up with no new violation, so one fault is not
// reported again at each enclosing operator.
SymbType_ptr check_psl(const PslCtx& c) {
  node_ptr e = c.expr;
  const int kind = node_get_type(e);
  SymbType_ptr B = c.boolean;
  auto err = [](SymbType_ptr t) { return t != nullptr && SymbType_is_error(t); };
  switch (kind) {
    case PSL_SERE:
    case PSL_SERECOMPOUND: {
      SymbType_ptr t = psl_type_of(c, car(e));
      if (err(t)) return c.error;
      // A tolerated operand keeps its own type here instead of becoming boolean, so the enclosing
      // operator still sees what it really is.
      return SymbType_is_boolean(t) ? t : violation(c, {t}, t);
    }
    case PSL_SEREREPEATED: {
      // The count is optional, and so is the repeated sere found under car(car(e)); the node
      // car(e) itself carries the repetition operator.
      node_ptr count = cdr(e);
      if (count != nullptr) {
        SymbType_ptr t = psl_type_of(c, count);
        if (err(t)) return c.error;
        // Compared by address with the shared integer and boolean types, so a count of any other
        // type raises a violation. If that is tolerated, typing continues with the sere.
        if (t != SymbTablePkg_integer_type(c.env) && t != B &&
            checker_base_manage_violation(c.self, TC_VIOLATION_TYPE_MANDATORY, c.key)) {
          return c.error;
        }
      }
      node_ptr sere = car(car(e));
      // The sere is typed only to bring out errors inside it; its type is not otherwise tested.
      if (sere != nullptr && err(psl_type_of(c, sere))) return c.error;
      return B;
    }
    case PSL_CONCATENATION: {
      // The optional right part is typed before the braced list, so its errors take precedence
      // over those of the elements.
      SymbType_ptr r = cdr(e) == nullptr ? nullptr : psl_type_of(c, cdr(e));
      if (err(r)) return c.error;
      if (!is_bool(r) && violation(c, {r}, B) == c.error) return c.error;
      for (node_ptr l = car(e); l != nullptr; l = cdr(l)) {
        SymbType_ptr t = psl_type_of(c, car(l));
        if (err(t)) return c.error;
        // The first element that is not boolean settles the result, and the elements after it are
        // not typed.
        if (!SymbType_is_boolean(t)) return violation(c, {t}, B);
      }
      return B;
    }
    case PSL_REPLPROP:
      return check_replicated(c);
    case PSL_INF:
    case PSL_RANGE:
      return SymbTablePkg_integer_set_type(c.env);
    case PSL_FORALL:
    case PSL_FORANY:
    case PSL_DIAMONDMINUSGT:
    case PSL_LBSPLAT:
    case PSL_LBEQ:
    case PSL_LBMINUSGT:
    case PSL_LBPLUSRB:
      ErrorMgr_internal_error(node_env_error_mgr(c.env),
                              "checker_psl_check_expr: not supported type");
    case PSL_PIPEMINUSGT:
    case PSL_PIPEEQGT: {
      // Both operands hang as a pair under car(e), unlike the plain binary operators, which keep
      // them in car(e) and cdr(e).
      SymbType_ptr p = psl_type_of(c, car(car(e)));
      if (err(p)) return c.error;
      SymbType_ptr q = psl_type_of(c, cdr(car(e)));
      if (err(q)) return c.error;
      return (SymbType_is_boolean(p) && SymbType_is_boolean(q)) ? B : violation(c, {p, q}, B);
    }
    case PSL_ALWAYS:
    case PSL_NEVER:
    case PSL_EVENTUALLYBANG: {
      SymbType_ptr t = psl_type_of(c, car(e));
      if (err(t)) return c.error;
      return SymbType_is_boolean(t) ? B : violation(c, {t}, B);
    }
    case PSL_WITHINBANG:
    case PSL_WITHIN:
    case PSL_WITHINBANG_:
    case PSL_WITHIN_: {
      // The first two operands are paired under car(e) and the third is cdr(e). All three are
      // typed before the boolean test, so an error in any of them comes first.
      SymbType_ptr a = psl_type_of(c, car(car(e)));
      if (err(a)) return c.error;
      SymbType_ptr b = psl_type_of(c, cdr(car(e)));
      if (err(b)) return c.error;
      SymbType_ptr d = psl_type_of(c, cdr(e));
      if (err(d)) return c.error;
      return (SymbType_is_boolean(a) && SymbType_is_boolean(b) && SymbType_is_boolean(d))
                 ? B
                 : violation(c, {a, b, d}, B);
    }
    case PSL_ITE: {
      SymbType_ptr cond = psl_type_of(c, car(car(e)));
      if (err(cond)) return c.error;
      if (!SymbType_is_boolean(cond)) {
        const int code =
            SymbType_is_back_comp(cond) ? TC_VIOLATION_TYPE_BACK_COMP : TC_VIOLATION_TYPE_MANDATORY;
        // A tolerated condition does not end the check, since the result depends on the branches
        // alone.
        if (checker_base_manage_violation(c.self, code, e)) return c.error;
      }
      SymbType_ptr t = psl_type_of(c, cdr(car(e)));
      if (err(t)) return c.error;
      SymbType_ptr r = psl_type_of(c, cdr(e));
      if (err(r)) return c.error;
      // If one branch is a set, the other is lifted to a set as well, so that a common type is
      // sought between two sets. With a boolean first branch and an integer set as second, t2
      // becomes the set type made from boolean. Null means no such type exists and leads to the
      // violation below.
      SymbType_ptr t2 = SymbType_is_set(r) ? SymbType_make_set_type(t) : t;
      SymbType_ptr r2 = (t2 != nullptr && SymbType_is_set(t2)) ? SymbType_make_set_type(r) : r;
      SymbType_ptr m =
          (t2 == nullptr || r2 == nullptr) ? nullptr : SymbType_get_minimal_common(t2, r2);
      if (m != nullptr) return m;
      const int code =
          back_comp_all({t, r}) ? TC_VIOLATION_TYPE_BACK_COMP : TC_VIOLATION_TYPE_MANDATORY;
      // With no common type but a tolerated violation, the type of the first branch stands for the
      // whole.
      return checker_base_manage_violation(c.self, code, e) ? c.error : t;
    }
    case PSL_BITSELECTION: {
      SymbTable_ptr st = TypeChecker_get_symb_table(c.tc);
      // The bounds must reduce to numbers at compile time, because the width of the result depends
      // on them. In each failing case below, a tolerated violation yields a word of width 1.
      node_ptr h = CompileSvc_resolve_number(st, car(cdr(e)), c.context);
      node_ptr l = CompileSvc_resolve_number(st, cdr(cdr(e)), c.context);
      SymbType_ptr word1 = SymbTablePkg_unsigned_word_type(c.env, 1);
      if (h == nullptr || l == nullptr || node_get_type(h) != NUMBER ||
          node_get_type(l) != NUMBER) {
        return checker_base_manage_violation(c.self, TC_VIOLATION_UNCONSTANT_EXPRESSION, c.key)
                   ? c.error
                   : word1;
      }
      SymbType_ptr w = psl_type_of(c, car(e));
      if (err(w)) return c.error;
      if (!SymbType_is_word(w)) {
        return checker_base_manage_violation(c.self, TC_VIOLATION_TYPE_MANDATORY, c.key) ? c.error
                                                                                         : word1;
      }
      const int hi = node_get_int(h);
      const int lo = node_get_int(l);
      // Both bounds are inclusive and bits count from 0. On a word of width 8, bounds 5 and 2 pass
      // and give width 5 - 2 + 1 = 4, while an upper bound of 8 is refused.
      if (0 <= lo && lo <= hi && hi < SymbType_get_word_width(w)) {
        return SymbTablePkg_unsigned_word_type(c.env, hi - lo + 1);
      }
      return checker_base_manage_violation(c.self, TC_VIOLATION_OUT_OF_WORD_WIDTH, c.key) ? c.error
                                                                                          : word1;
    }
    default:
      break;
  }
  if ((kind >= PSL_NEXT_EVENT_ABANG && kind <= PSL_NEXT) || kind == PSL_XBANG || kind == PSL_X) {
    SymbType_ptr op = psl_type_of(c, car(e));
    if (err(op)) return c.error;
    // cdr(e), when present, pairs the "when" part with the condition, and either may be null. The
    // operand itself is car(e).
    node_ptr colon = cdr(e);
    node_ptr when = colon == nullptr ? nullptr : car(colon);
    node_ptr cond = colon == nullptr ? nullptr : cdr(colon);
    SymbType_ptr tc = cond == nullptr ? nullptr : psl_type_of(c, cond);
    if (err(tc)) return c.error;
    SymbType_ptr tw = when == nullptr ? nullptr : psl_type_of(c, when);
    if (err(tw)) return c.error;
    // when_ok comes last, after the "when" part has been typed and found free of errors, so a
    // false answer means an unsuitable type or value.
    if (SymbType_is_boolean(op) && is_bool(tc) && when_ok(c, kind, when)) return B;
    return violation(c, {op, tw, tc}, B);
  }
  // Kinds with no case above, such as sere concatenation and fusion, take two operands that must
  // both be boolean.
  SymbType_ptr a = psl_type_of(c, car(e));
  if (err(a)) return c.error;
  SymbType_ptr b = psl_type_of(c, cdr(e));
  if (err(b)) return c.error;
  return (SymbType_is_boolean(a) && SymbType_is_boolean(b)) ? B : violation(c, {a, b}, B);
}

}  // namespace

static SymbType_ptr checker_psl_check_expr(CheckerBase_ptr self, node_ptr expr, node_ptr context) {
  TypeChecker_ptr tc = checker_base_get_type_checker(self);
  KorvuEnv_ptr env = node_env_of(self);
  const int kind = node_get_type(expr);
  if (kind < PSL_SERE || kind > PSL_BITSELECTION) {
    ErrorMgr_internal_error(node_env_error_mgr(env), "checker_psl_check_expr: not supported type");
  }
  NodeMgr_ptr nodes = node_env_node_mgr(env);
  // The same expression can have different types in different contexts, so the context is part of
  // the key. It is first converted from its PSL form to the form used by the main language.
  node_ptr key =
      context == nullptr
          ? expr
          : PslNode_new_context(nodes, psl_node_context_to_main_context(nodes, context), expr);
  PslCtx c{self,
           tc,
           env,
           expr,
           context,
           key,
           SymbTablePkg_error_type(env),
           SymbTablePkg_boolean_type(env)};
  SymbType_ptr memo = tc_lookup_expr_type(tc, c.key);
  if (memo != nullptr) return memo;
  // The result is stored whatever it is, the error type included.
  return tc_set_expression_type(tc, c.key, check_psl(c));
}

// The table is indexed by kind minus 1000, so kind 1014 gives entry 14, "always". Order and length
// must follow the numbering of the kinds: the last entry, 60, matches the upper bound tested
// below. Null marks a kind with no text, and OR and AND are answered separately as they are not
// PSL kinds.
static const char* psl_operator_text(int kind) {
  static const char* const texts[] = {nullptr,
                                      nullptr,
                                      ";",
                                      ":",
                                      nullptr,
                                      nullptr,
                                      nullptr,
                                      "forall",
                                      "inf",
                                      nullptr,
                                      nullptr,
                                      "|->",
                                      nullptr,
                                      "|=>",
                                      "always",
                                      "never",
                                      "eventually!",
                                      "within!",
                                      "within",
                                      "within!_",
                                      "within_",
                                      "whilenot!",
                                      "whilenot",
                                      "whilenot!_",
                                      "whilenot_",
                                      "next_event_a!",
                                      "next_event_a",
                                      "next_event_e!",
                                      "next_event_e",
                                      "next_event!",
                                      "next_event",
                                      "next_a!",
                                      "next_e!",
                                      "next_a",
                                      "next_e",
                                      "next!",
                                      "next",
                                      "before!",
                                      "before",
                                      "before!_",
                                      "before_",
                                      "until!",
                                      "until",
                                      "until!_",
                                      "until_",
                                      "abort",
                                      "X!",
                                      "X",
                                      "W",
                                      "||",
                                      "&&",
                                      "or",
                                      "^",
                                      "[*",
                                      "[=",
                                      "[->",
                                      "[+",
                                      "~",
                                      "==",
                                      nullptr,
                                      "ITE"};
  if (kind == OR) return "|";
  if (kind == AND) return "&";
  if (kind < 1000 || kind > 1060) return nullptr;
  return texts[kind - 1000];
}

static void print_psl_operator(FILE* out, int kind) {
  checker_base_print_operator_text(out, kind, psl_operator_text(kind));
}

// Writes the message for a violation and returns true if it counts as an error. A warning is
// printed too but returns false, and a violation that is neither stays silent.
static bool checker_psl_viol_handler(CheckerBase_ptr self, int code, node_ptr expr) {
  TypeChecker_ptr tc = checker_base_get_type_checker(self);
  KorvuEnv_ptr env = node_env_of(self);
  StreamMgr_ptr streams = node_env_streams(env);
  FILE* err = StreamMgr_get_error_stream(streams);
  MasterPrinter_ptr printer = node_env_wff_printer(env);
  node_ptr context = nullptr;
  // Splits a key built by checker_psl_check_expr back into its parts: the message shows the bare
  // expression, while operand types are printed in the context.
  if (node_get_type(expr) == CONTEXT) {
    context = car(expr);
    expr = cdr(expr);
  }
  bool is_warning = false;
  // Only these two codes can be lowered to a warning or ignored, as the type checker decides;
  // every other code is an error.
  const bool is_error = (code == TC_VIOLATION_TYPE_BACK_COMP || code == TC_VIOLATION_TYPE_WARNING)
                            ? type_checker_violation_is_error(tc, code, &is_warning)
                            : true;
  if (!is_error && !is_warning) return false;
  type_checker_print_error_message(tc, expr, is_error);
  auto type = [&](node_ptr e) { checker_base_print_type(self, err, e, context); };
  const int kind = node_get_type(expr);
  if (code == TC_VIOLATION_UNCONSTANT_EXPRESSION || code == TC_VIOLATION_AMBIGUOUS_IDENTIFIER) {
    StreamMgr_nprint_error(streams, printer,
                           code == TC_VIOLATION_AMBIGUOUS_IDENTIFIER
                               ? "identifier '%N' is ambiguous\n"
                               : "Expected constant expression in '%N'\n",
                           expr);
    return true;
  }
  if (code == TC_VIOLATION_OUT_OF_WORD_WIDTH) {
    // No fixed wording: the selection bounds are outside the word.
    StreamMgr_nprint_error(streams, printer, "out of Word's width index in select ('%N')\n", expr);
    return true;
  }
  // The codes with their own wording have returned by now, so only the type violations may reach
  // the operand listing.
  if (code < TC_VIOLATION_TYPE_MANDATORY || code > TC_VIOLATION_TYPE_WARNING) {
    UTIL_REACHED_INVALID_CODE();
  }
  fputs(is_error ? "illegal " : "potentially incorrect ", err);
  // Each case takes the operands from the same places as check_psl does for that kind, so a change
  // of layout must be made in both.
  switch (kind) {
    case PSL_SERE:
    case PSL_SERECOMPOUND:
      fputs("sere type of {", err);
      // Flushed before the node printer writes, to keep the opening brace ahead of the expression
      // even if the two do not share a buffer.
      fflush(err);
      StreamMgr_nprint_error(streams, printer, "%N", car(expr));
      fputs("} : ", err);
      type(car(expr));
      fputs("\n", err);
      break;
    case PSL_SERECONCAT:
    case PSL_SEREFUSION:
      fputs(kind == PSL_SERECONCAT ? "operand types of sere concatenation: "
                                   : "operand types of sere fusion: ",
            err);
      type(car(expr));
      fputs(" ", err);
      print_psl_operator(err, kind);
      fputs(" ", err);
      type(cdr(expr));
      fputs("\n", err);
      break;
    case PSL_SEREREPEATED:
      fputs("operand types of sere repeated: ", err);
      if (car(car(expr)) != nullptr) type(car(car(expr)));
      // The operator is read from car(expr), not from the repetition node. Its text, such as "[*",
      // opens the bracket that the " ]" below closes, and an absent sere or count is left out.
      print_psl_operator(err, node_get_type(car(expr)));
      fputs(" ", err);
      if (cdr(expr) != nullptr) type(cdr(expr));
      fputs(" ]\n", err);
      break;
    case PSL_REPLPROP:
      fputs("operand type of ", err);
      print_psl_operator(err, kind);
      fputs(" property: ", err);
      type(cdr(expr));
      fputs("\n", err);
      break;
    case PSL_PIPEMINUSGT:
    case PSL_PIPEEQGT:
      fputs("operand types of suffix implication: ", err);
      type(car(car(expr)));
      fputs(" ", err);
      print_psl_operator(err, kind);
      fputs(" ", err);
      type(cdr(car(expr)));
      fputs("\n", err);
      break;
    case PSL_ALWAYS:
    case PSL_NEVER:
    case PSL_EVENTUALLYBANG:
      fputs("operand types of \"", err);
      print_psl_operator(err, kind);
      fputs("\" : ", err);
      type(car(expr));
      fputs("\n", err);
      break;
    case PSL_WITHINBANG:
    case PSL_WITHIN:
    case PSL_WITHINBANG_:
    case PSL_WITHIN_:
      fputs("operand types of \"", err);
      print_psl_operator(err, kind);
      fputs("\" : (", err);
      type(car(car(expr)));
      fputs(", ", err);
      type(cdr(car(expr)));
      fputs(") ", err);
      type(cdr(expr));
      fputs("\n", err);
      break;
    case PSL_ITE:
      fputs("operand types of \"", err);
      print_psl_operator(err, kind);
      fputs("\" : ", err);
      type(car(car(expr)));
      fputs(" ? ", err);
      type(cdr(car(expr)));
      fputs(" : ", err);
      type(cdr(expr));
      fputs("\n", err);
      break;
    case PSL_CONCATENATION:
      // No types are listed, as the number of elements varies.
      fputs("operand types of braced concatenation\n", err);
      break;
    default:
      if ((kind >= PSL_NEXT_EVENT_ABANG && kind <= PSL_NEXT) || kind == PSL_XBANG ||
          kind == PSL_X) {
        fputs("operand types of \"", err);
        print_psl_operator(err, kind);
        fputs("\" : ", err);
        node_ptr colon = cdr(expr);
        // Prints the optional condition in parentheses, then the optional "when" part in brackets,
        // then the operand. Absent parts are skipped because they have no type to print.
        if (colon != nullptr && cdr(colon) != nullptr) {
          fputs(" (", err);
          type(cdr(colon));
          fputs(")", err);
        }
        if (colon != nullptr && car(colon) != nullptr) {
          fputs(" [", err);
          type(car(colon));
          fputs("]", err);
        }
        fputs(" (", err);
        type(car(expr));
        fputs(")\n", err);
        break;
      }
      fputs("operand types of \"", err);
      print_psl_operator(err, kind);
      fputs("\" : ", err);
      type(car(expr));
      fputs(" and ", err);
      type(cdr(expr));
      fputs("\n", err);
      break;
  }
  fflush(err);
  return is_error;
}

// Builds the checker on the common base and replaces two operations, typing and violation
// reporting; the rest stay as checker_base_init leaves them. The base must be initialised before
// the assignments, or it could overwrite them. The new object is handed to the caller.
CheckerBase_ptr CheckerPsl_create(KorvuEnv_ptr env) {
  CheckerBase_ptr self = ALLOC(CheckerBase_TAG, 1);
  checker_base_init(self, env, "PSL Type Checker", 1000, 62);
  self->check_expr = checker_psl_check_expr;
  self->viol_handler = checker_psl_viol_handler;
  return self;
}
