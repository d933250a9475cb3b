#include "korvu/core/trace/BaseEvaluator.h"

#include <gmpxx.h>

#include <cctype>
#include <cstddef>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/compile/symb_table/SymbType.h"
#include "korvu/core/compile/type_checking/TypeChecker.h"
#include "korvu/core/node/node.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/node_kinds.h"
#include "korvu/core/node/printers/MasterPrinter.h"
#include "korvu/core/parser/parserInt.h"
#include "korvu/core/set/Set.h"
#include "korvu/core/trace/TraceMgr.h"
#include "korvu/core/trace/Trace_private.h"
#include "korvu/core/trace/trace_env.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/NodeList.h"
#include "korvu/core/utils/UStringMgr.h"
#include "korvu/core/utils/WordNumber.h"
#include "korvu/core/utils/util.h"
#include "korvu/core/utils/utils_env.h"
#include "korvu/core/wff/ExprMgr.h"
#include "korvu/core/wff/wff_env.h"

static KorvuEnv_ptr env_of_st(SymbTable_ptr st) {
  return EnvObject_get_environment(ENV_OBJECT(st));
}

static node_ptr base_resolve_expr(BaseEvaluator_ptr self, node_ptr expr) {
  ExprMgr_ptr exprs = wff_env_expr_mgr(env_of_st(self->st));
  return ExprMgr_resolve(exprs, self->st, node_get_type(expr), car(expr), cdr(expr));
}

static void base_evaluator_finalize(Object_ptr object, void*) {
  BaseEvaluator_ptr self = BASE_EVALUATOR(object);
  base_evaluator_deinit(self);
  delete self;
}

void base_evaluator_init(BaseEvaluator_ptr self) {
  object_init(OBJECT(self));
  OBJECT(self)->finalize = base_evaluator_finalize;
  OBJECT(self)->copy = nullptr;
  self->st = nullptr;
  self->env = nullptr;
  self->cache = nullptr;
  self->resolve_expr = base_resolve_expr;
}

void base_evaluator_deinit(BaseEvaluator_ptr self) {
  delete self->cache;
  self->cache = nullptr;
  object_deinit(OBJECT(self));
}

BaseEvaluator_ptr BaseEvaluator_create() {
  BaseEvaluator_ptr self = new BaseEvaluator_TAG();
  base_evaluator_init(self);
  return self;
}

void BaseEvaluator_destroy(BaseEvaluator_ptr self) {
  Object_destroy(OBJECT(self), nullptr);
}

void BaseEvaluator_set_context(BaseEvaluator_ptr self, SymbTable_ptr st, const TraceEvalEnv* env) {
  delete self->cache;
  self->cache = new TraceEvalEnv();
  self->st = st;
  self->env = env;
}

node_ptr base_evaluator_resolve(BaseEvaluator_ptr self, node_ptr expr) {
  return self->resolve_expr(self, expr);
}

static node_ptr failure(KorvuEnv_ptr env, const std::string& message) {
  return ErrorMgr_failure_make(node_env_error_mgr(env), message.c_str(), FAILURE_UNSPECIFIED, -1);
}

static std::string sprint(KorvuEnv_ptr env, node_ptr n) {
  char* text = sprint_node(node_env_wff_printer(env), n);
  std::string result = text != nullptr ? text : "";
  FREE(text);
  return result;
}

static bool is_failure(node_ptr n) {
  return n != nullptr && node_get_type(n) == FAILURE;
}

// A read of a word array at a word constant above its largest address:
// the failure naming both, or null when the read is in range.
static node_ptr word_array_read_out_of_bound(BaseEvaluator_ptr self, node_ptr array,
                                             node_ptr index) {
  const int kind = index == nullptr ? 0 : node_get_type(index);
  if (kind != NUMBER_UNSIGNED_WORD && kind != NUMBER_SIGNED_WORD) return nullptr;
  SymbType_ptr t =
      TypeChecker_get_expression_type(SymbTable_get_type_checker(self->st), array, nullptr);
  if (t == nullptr || !SymbType_is_wordarray(t)) return nullptr;
  KorvuEnv_ptr env = env_of_st(self->st);
  ExprMgr_ptr exprs = wff_env_expr_mgr(env);
  node_ptr largest =
      ExprMgr_word_max_value(exprs, SymbType_get_wordarray_awidth(t), NUMBER_UNSIGNED_WORD);
  const uint64_t value =
      WordNumber_get_unsigned_value(reinterpret_cast<WordNumber_ptr>(car(index)));
  if (value <= WordNumber_get_unsigned_value(reinterpret_cast<WordNumber_ptr>(car(largest)))) {
    return nullptr;
  }
  return failure(env, "Out of bound read for a word array: (size, index) = '(" +
                          sprint(env, largest) + ", " + sprint(env, index) + ")'\n");
}

static node_ptr evaluate(BaseEvaluator_ptr self, node_ptr expr, bool in_next);

// Rebuilds the node over its evaluated operands and simplifies it.
static node_ptr rebuild_and_resolve(BaseEvaluator_ptr self, int kind, node_ptr left,
                                    node_ptr right) {
  NodeMgr_ptr nodes = node_env_node_mgr(env_of_st(self->st));
  node_ptr rebuilt = NodeMgr_find_node(nodes, kind, left, right);
  auto it = self->cache->find(rebuilt);
  if (it != self->cache->end()) return it->second;
  return self->resolve_expr(self, rebuilt);
}

// toint of a value: a word constant gives its integer (signed or unsigned as
// its kind says), a Boolean 1 or 0. A word value that an integer constant
// cannot hold stays the cast, as the expression manager builds it.
static node_ptr toint_value(BaseEvaluator_ptr self, node_ptr v) {
  ExprMgr_ptr exprs = wff_env_expr_mgr(env_of_st(self->st));
  const int kind = node_get_type(v);
  if (kind == TRUE || kind == FALSE) return ExprMgr_number(exprs, kind == TRUE ? 1 : 0);
  if (kind != NUMBER_UNSIGNED_WORD && kind != NUMBER_SIGNED_WORD) {
    return rebuild_and_resolve(self, CAST_TOINT, v, nullptr);
  }
  auto* word = reinterpret_cast<WordNumber_ptr>(car(v));
  const int64_t value = kind == NUMBER_SIGNED_WORD
                            ? WordNumber_get_signed_value(word)
                            : static_cast<int64_t>(WordNumber_get_unsigned_value(word));
  if (value < INT_MIN || value > INT_MAX) return ExprMgr_cast_toint(exprs, v);
  return ExprMgr_number(exprs, static_cast<int>(value));
}

// ---------------------------------------------------------------------------
// Powers of constants, exact

// The largest exponent a power is multiplied out to, as the solver and the
// type check have it; a larger one (a variable exponent can take any value)
// stays the power.
constexpr long kMaxPowExponent = 4096;
// A decimal exponent past this stays unread: 1e999999999 is no value to
// expand.
constexpr long kMaxDecimalExponent = 100000;
// The largest power written out, in bits of numerator and denominator: a
// base of 4096 bits to the largest exponent. Past it (a value of millions
// of digits) the power stays as written rather than take the memory of
// the trace.
constexpr size_t kMaxPowBits = size_t{1} << 24;

static std::string leaf_text(node_ptr leaf) {
  return UStringMgr_get_string_text(reinterpret_cast<string_ptr>(car(leaf)));
}

// The exact value of a decimal text: a sign, digits with at most one point,
// an optional exponent ("2.0", "-1.25", "1.5e-3"). False on anything else.
static bool decimal_value(const std::string& text, mpq_class* out) {
  size_t i = 0;
  const bool negative = !text.empty() && text[0] == '-';
  if (negative || (!text.empty() && text[0] == '+')) ++i;
  std::string digits;
  long places = 0;
  bool point = false;
  for (; i < text.size() && (std::isdigit(static_cast<unsigned char>(text[i])) || text[i] == '.');
       ++i) {
    if (text[i] == '.') {
      if (point) return false;
      point = true;
      continue;
    }
    digits.push_back(text[i]);
    if (point) ++places;
  }
  if (digits.empty()) return false;
  long exponent = 0;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    char* end = nullptr;
    exponent = std::strtol(text.c_str() + i + 1, &end, 10);
    if (end == text.c_str() + i + 1 || *end != '\0') return false;
    if (exponent > kMaxDecimalExponent || exponent < -kMaxDecimalExponent) return false;
  } else if (i != text.size()) {
    return false;
  }
  mpz_class num(digits, 10);
  mpz_class scale;
  const long shift = exponent - places;
  mpz_ui_pow_ui(scale.get_mpz_t(), 10, static_cast<unsigned long>(shift < 0 ? -shift : shift));
  *out = shift < 0 ? mpq_class(num, scale) : mpq_class(num * scale);
  out->canonicalize();
  if (negative) *out = -*out;
  return true;
}

// The exact value of a numeric constant as traces hold them: an integer, a
// fraction "f'n/d", a decimal real, and their negations.
static bool constant_value(node_ptr v, mpq_class* out) {
  switch (node_get_type(v)) {
    case NUMBER:
      *out = node_get_int(v);
      return true;
    case UMINUS:
      if (!constant_value(car(v), out)) return false;
      *out = -*out;
      return true;
    case NUMBER_FRAC: {
      const std::string text = leaf_text(v);
      if (text.rfind("f'", 0) != 0 && text.rfind("F'", 0) != 0) return false;
      mpq_class q;
      if (q.set_str(text.substr(2), 10) != 0 || q.get_den() == 0) return false;
      q.canonicalize();
      *out = q;
      return true;
    }
    case NUMBER_REAL:
    case NUMBER_EXP:
      return decimal_value(leaf_text(v), out);
    default:
      return false;
  }
}

static node_ptr text_leaf(KorvuEnv_ptr env, int kind, const std::string& text) {
  return NodeMgr_find_node(
      node_env_node_mgr(env), kind,
      reinterpret_cast<node_ptr>(UStringMgr_find_string(utils_env_string_mgr(env), text.c_str())),
      nullptr);
}

// A value in the form the solver's values come back in: a whole value of an
// integer that a model number holds is a number, a larger one the exact
// real "n.0"; a real is "n.0" when whole; any other value is the fraction
// f'n/d (negated by a minus).
static node_ptr number_node(KorvuEnv_ptr env, const mpq_class& q, bool integer) {
  ExprMgr_ptr exprs = wff_env_expr_mgr(env);
  if (q.get_den() == 1) {
    const mpz_class& n = q.get_num();
    if (integer && n >= -2147483647 && n <= 2147483646) {
      return ExprMgr_number(exprs, static_cast<int>(n.get_si()));
    }
    return text_leaf(env, NUMBER_REAL, n.get_str(10) + ".0");
  }
  const mpz_class magnitude = abs(q.get_num());
  node_ptr frac =
      text_leaf(env, NUMBER_FRAC, "f'" + magnitude.get_str(10) + "/" + q.get_den().get_str(10));
  return q < 0 ? ExprMgr_unary_minus(exprs, frac) : frac;
}

// pow of a constant base and a constant integer exponent, exact, as the
// checks compute it: a negative exponent divides 1 by the power, so that
// pow(3, -1) is 1/3 for integers too. Null where the checks have no value
// either: an exponent that is not an integer or is past the largest, a
// negative power of zero; and, here only, a result past the largest.
static node_ptr pow_value(BaseEvaluator_ptr self, node_ptr expr, node_ptr base, node_ptr exponent) {
  mpq_class b;
  mpq_class e;
  if (!constant_value(base, &b) || !constant_value(exponent, &e)) return nullptr;
  if (e.get_den() != 1 || abs(e.get_num()) > kMaxPowExponent) return nullptr;
  const long n = e.get_num().get_si();
  if (n < 0 && b == 0) return nullptr;
  const unsigned long k = static_cast<unsigned long>(n < 0 ? -n : n);
  const size_t bits = mpz_sizeinbase(b.get_num_mpz_t(), 2) + mpz_sizeinbase(b.get_den_mpz_t(), 2);
  if (b != 0 && b != 1 && b != -1 && k != 0 && bits > kMaxPowBits / k) return nullptr;
  mpz_class num;
  mpz_class den;
  mpz_pow_ui(num.get_mpz_t(), b.get_num_mpz_t(), k);
  mpz_pow_ui(den.get_mpz_t(), b.get_den_mpz_t(), k);
  mpq_class result = n < 0 ? mpq_class(den, num) : mpq_class(num, den);
  result.canonicalize();
  SymbType_ptr t =
      TypeChecker_get_expression_type(SymbTable_get_type_checker(self->st), expr, nullptr);
  const bool integer = t != nullptr ? SymbType_is_integer(t) : node_get_type(base) == NUMBER;
  return number_node(env_of_st(self->st), result, integer);
}

static node_ptr evaluate_kind(BaseEvaluator_ptr self, node_ptr expr, node_ptr key, bool in_next) {
  KorvuEnv_ptr env = env_of_st(self->st);
  ExprMgr_ptr exprs = wff_env_expr_mgr(env);
  NodeMgr_ptr nodes = node_env_node_mgr(env);
  const int kind = node_get_type(expr);
  switch (kind) {
    case ATOM:
    case DOT:
    case ARRAY:
    case WORDARRAY:
    case INTARRAY: {
      auto it = self->env->find(key);
      if (it != self->env->end() && it->second != nullptr) return it->second;
      return failure(env, "Uknown symbol: '" + sprint(env, key) + "'");
    }
    case NEXT:
      return evaluate(self, car(expr), true);
    case CASE:
    case IFTHENELSE: {
      node_ptr cond = evaluate(self, car(car(expr)), in_next);
      if (is_failure(cond)) return cond;
      if (ExprMgr_is_true(exprs, cond)) return evaluate(self, cdr(car(expr)), in_next);
      return evaluate(self, cdr(expr), in_next);
    }
    case NOT:
    case UMINUS:
    case CAST_BOOL:
    case CAST_WORD1:
    case CAST_SIGNED:
    case CAST_UNSIGNED:
    case 253: {
      node_ptr v = evaluate(self, car(expr), in_next);
      if (is_failure(v)) return v;
      return rebuild_and_resolve(self, kind, v, nullptr);
    }
    case CAST_TOINT: {
      node_ptr v = evaluate(self, car(expr), in_next);
      if (is_failure(v)) return v;
      return toint_value(self, v);
    }
    case SETIN: {
      node_ptr l = evaluate(self, car(expr), in_next);
      if (is_failure(l)) return l;
      node_ptr r = evaluate(self, cdr(expr), in_next);
      if (is_failure(r)) return r;
      Set_t ls = Set_MakeFromUnion(nodes, l);
      Set_t rs = Set_MakeFromUnion(nodes, r);
      bool in = Set_Contains(rs, ls);
      Set_ReleaseSet(ls);
      Set_ReleaseSet(rs);
      return in ? ExprMgr_true(exprs) : ExprMgr_false(exprs);
    }
    case BIT_SELECTION: {
      node_ptr w = evaluate(self, car(expr), in_next);
      if (is_failure(w)) return w;
      node_ptr hi = evaluate(self, car(cdr(expr)), in_next);
      if (is_failure(hi)) return hi;
      node_ptr lo = evaluate(self, cdr(cdr(expr)), in_next);
      if (is_failure(lo)) return lo;
      return rebuild_and_resolve(self, kind, w, NodeMgr_find_node(nodes, COLON, hi, lo));
    }
    case WAWRITE: {
      node_ptr a = evaluate(self, car(expr), in_next);
      if (is_failure(a)) return a;
      node_ptr i = evaluate(self, car(cdr(expr)), in_next);
      if (is_failure(i)) return i;
      node_ptr v = evaluate(self, cdr(cdr(expr)), in_next);
      if (is_failure(v)) return v;
      return rebuild_and_resolve(self, kind, a,
                                 NodeMgr_find_node(nodes, node_get_type(cdr(expr)), i, v));
    }
    case WAREAD: {
      node_ptr i = evaluate(self, cdr(expr), in_next);
      if (is_failure(i)) return i;
      node_ptr a = evaluate(self, car(expr), in_next);
      if (is_failure(a)) return a;
      if (node_ptr bad = word_array_read_out_of_bound(self, car(expr), i)) return bad;
      while (a != nullptr && node_get_type(a) == WAWRITE) {
        if (ExprMgr_is_true(exprs, ExprMgr_equal(exprs, car(cdr(a)), i, self->st))) {
          return cdr(cdr(a));
        }
        a = car(a);
      }
      if (a != nullptr && node_get_type(a) == CONST_ARRAY) return cdr(a);
      return failure(env, "Uknown expression: '" + sprint(env, a) + "'");
    }
    case CONST_ARRAY: {
      // The left child is the array's type, the right one every element.
      node_ptr v = evaluate(self, cdr(expr), in_next);
      if (is_failure(v)) return v;
      return NodeMgr_find_node(nodes, kind, car(expr), v);
    }
    case POW_FUN: {
      node_ptr b = evaluate(self, car(expr), in_next);
      if (is_failure(b)) return b;
      node_ptr e = evaluate(self, cdr(expr), in_next);
      if (is_failure(e)) return e;
      if (node_ptr v = pow_value(self, expr, b, e)) return v;
      return rebuild_and_resolve(self, kind, b, e);
    }
    case NFUNCTION: {
      node_ptr args = nullptr;
      std::vector<node_ptr> values;
      for (node_ptr l = cdr(expr); l != nullptr; l = cdr(l)) {
        values.push_back(evaluate(self, car(l), in_next));
      }
      for (auto it = values.rbegin(); it != values.rend(); ++it) {
        args = NodeMgr_find_node(nodes, CONS, *it, args);
      }
      node_ptr app = NodeMgr_find_node(nodes, NFUNCTION, car(expr), args);
      auto c = self->cache->find(app);
      if (c != self->cache->end()) return c->second;
      auto e = self->env->find(app);
      if (e != self->env->end() && e->second != nullptr) return e->second;
      return self->resolve_expr(self, app);
    }
    default: {
      // A temporal formula (a define that chooses by X y, say) has no value
      // in one step of a trace; handed to the evaluator's resolver it reached
      // an encoder that stops on temporal operators.
      if (Node_is_temporal_op(expr)) {
        return failure(env,
                       "No value for a temporal formula in one step: '" + sprint(env, expr) + "'");
      }
      node_ptr l = car(expr) != nullptr ? evaluate(self, car(expr), in_next) : nullptr;
      if (is_failure(l)) return l;
      node_ptr r = cdr(expr) != nullptr ? evaluate(self, cdr(expr), in_next) : nullptr;
      if (is_failure(r)) return r;
      return rebuild_and_resolve(self, kind, l, r);
    }
  }
}

static node_ptr evaluate(BaseEvaluator_ptr self, node_ptr expr, bool in_next) {
  if (expr == nullptr) return nullptr;
  if (is_failure(expr) || node_is_leaf(expr) || SymbTable_is_symbol_constant(self->st, expr)) {
    return expr;
  }
  NodeMgr_ptr nodes = node_env_node_mgr(env_of_st(self->st));
  node_ptr key = in_next ? NodeMgr_find_node(nodes, NEXT, expr, nullptr) : expr;
  auto it = self->cache->find(key);
  if (it != self->cache->end()) return it->second;
  node_ptr result = evaluate_kind(self, expr, key, in_next);
  (*self->cache)[key] = result;
  return result;
}

node_ptr BaseEvaluator_evaluate(BaseEvaluator_ptr self, node_ptr expr) {
  return evaluate(self, expr, false);
}

// ---------------------------------------------------------------------------
// Defines of traces

static TraceEvalEnv step_environment(Trace_ptr trace, TraceIter step) {
  NodeMgr_ptr nodes = node_env_node_mgr(env_of_st(trace->st));
  TraceEvalEnv env;
  TraceIter next = TraceIter_get_next(step);
  auto nx = [&](node_ptr v) { return NodeMgr_find_node(nodes, NEXT, v, nullptr); };
  for (node_ptr v : trace->section_symbols[TRACE_SECTION_FROZEN_VAR]) {
    node_ptr val = Trace_step_get_value(trace, step, v);
    env[v] = val;
    env[nx(v)] = val;
  }
  for (node_ptr v : trace->section_symbols[TRACE_SECTION_STATE_VAR]) {
    env[v] = Trace_step_get_value(trace, step, v);
    if (next != nullptr) env[nx(v)] = Trace_step_get_value(trace, next, v);
  }
  for (node_ptr v : trace->section_symbols[TRACE_SECTION_INPUT_VAR]) {
    env[v] = next != nullptr ? Trace_step_get_value(trace, next, v) : nullptr;
  }
  for (size_t i = 0; i < trace->rigid_keys.size(); ++i)
    env[trace->rigid_keys[i]] = trace->rigid_values[i];
  for (auto& [k, v] : trace->rigid_table) env.emplace(k, v);
  return env;
}

static BaseEvaluator_ptr trace_evaluator(Trace_ptr trace) {
  KorvuEnv_ptr env = env_of_st(trace->st);
  return TraceMgr_get_evaluator(trace_env_trace_mgr(env));
}

// Calls f(define, step where its value lives) for the defines of a step
// and of the transition that leaves it.
template <typename F>
static void for_each_define(Trace_ptr trace, TraceIter step, NodeList_ptr only, F&& f) {
  auto wanted = [&](node_ptr d) { return only == nullptr || NodeList_belongs_to(only, d); };
  for (node_ptr d : trace->section_symbols[TRACE_SECTION_STATE_DEFINE]) {
    if (wanted(d)) f(d, step);
  }
  TraceIter next = TraceIter_get_next(step);
  if (next == nullptr) return;
  for (int s = TRACE_SECTION_INPUT_DEFINE; s <= TRACE_SECTIONS; ++s) {
    for (node_ptr d : trace->section_symbols[s]) {
      if (wanted(d)) f(d, next);
    }
  }
}

void trace_step_evaluate_define_list(Trace_ptr trace, TraceIter step, NodeList_ptr defines) {
  BaseEvaluator_ptr evaluator = trace_evaluator(trace);
  TraceEvalEnv env = step_environment(trace, step);
  BaseEvaluator_set_context(evaluator, trace->st, &env);
  for_each_define(trace, step, defines, [&](node_ptr d, TraceIter at) {
    if (Trace_step_get_value(trace, at, d) != nullptr) return;
    node_ptr v = BaseEvaluator_evaluate(evaluator, SymbTable_get_define_flatten_body(trace->st, d));
    if (v != nullptr && !is_failure(v)) Trace_step_put_value(trace, at, d, v);
  });
  BaseEvaluator_set_context(evaluator, trace->st, nullptr);
}

void trace_step_evaluate_defines(Trace_ptr trace, TraceIter step) {
  trace_step_evaluate_define_list(trace, step, nullptr);
}

void Trace_Eval_evaluate_define_list(Trace_ptr trace, NodeList_ptr defines) {
  for (TraceIter s = Trace_first_iter(trace); s != nullptr; s = TraceIter_get_next(s)) {
    trace_step_evaluate_define_list(trace, s, defines);
  }
}

void Trace_Eval_evaluate_defines(Trace_ptr trace) {
  Trace_Eval_evaluate_define_list(trace, nullptr);
}

bool trace_step_check_defines(Trace_ptr trace, TraceIter step, NodeList_ptr failures) {
  KorvuEnv_ptr kenv = env_of_st(trace->st);
  BaseEvaluator_ptr evaluator = trace_evaluator(trace);
  TraceEvalEnv env = step_environment(trace, step);
  BaseEvaluator_set_context(evaluator, trace->st, &env);
  bool ok = true;
  for_each_define(trace, step, nullptr, [&](node_ptr d, TraceIter at) {
    node_ptr stored = Trace_step_get_value(trace, at, d);
    if (stored == nullptr) return;
    node_ptr v = BaseEvaluator_evaluate(evaluator, SymbTable_get_define_flatten_body(trace->st, d));
    if (v == nullptr || is_failure(v) || v == stored) return;
    TraceSection section;
    unsigned slot;
    trace_symbol_fwd_lookup(trace, d, &section, &slot);
    std::string category = section == TRACE_SECTION_STATE_DEFINE
                               ? "state define"
                               : trace_symb_category_to_string(section + 1);
    NodeList_append(failures, failure(kenv, "Value mismatch for symbol " + sprint(kenv, d) + " (" +
                                                category + ") calculated: " + sprint(kenv, v) +
                                                ", expected: " + sprint(kenv, stored)));
    ok = false;
  });
  BaseEvaluator_set_context(evaluator, trace->st, nullptr);
  return ok;
}
