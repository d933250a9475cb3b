/*
 * Turns a stem and a loop into rows of linear inequalities, asks a solver for a linear term that
 * falls along the loop, and puts the answer to a second, interpolating query. get_matrix flattens
 * a relation through mk_leq, get_ineq writes a wanted consequence over unknown coefficients, and
 * assert_farkas ties the two together with multipliers. The unknowns are made once, in the
 * constructor or on first use in get_lambda, and shared by later calls, while the constraints on
 * them live in the environment of one call. The coefficient lists run parallel to arith_vars.
 */
#include "ic3smt/live/LassoRankFinder.h"

#include <string>

#include "ic3smt/model/ModelManager.h"
#include "ic3smt/options/OptionsManager.h"
#include "smtsolver/api/Environment.h"
#include "smtsolver/foundation/Logger.h"
#include "smtsolver/terms/TermManager.h"
#include "smtsolver/terms/TermOutput.h"

namespace brox::ic3 {

namespace {

constexpr const char* kFarkas = "[assert_farkas:";

}  // namespace

LassoRankFinder::LassoRankFinder(Logger* logger, ModelManager* model, OptionsManager* options)
    : logger(logger), model(model), options(options), tm(model->get_term_manager()) {
  for (const Term_* v : model->statevars()) {
    if (v->get_type() == tm->int_type || v->get_type() == tm->rat_type) arith_vars.push_back(v);
  }
  // One epsilon for each number k that operator() hands to assert_farkas; get_epsilon reads
  // epsilons[k - 1], so a fifth implication would need a fifth epsilon.
  for (int i = 0; i < 4; ++i) epsilons.push_back(fresh_var("epsilon", tm->rat_type));
  for (size_t i = 0; i < arith_vars.size(); ++i) {
    inv_coeffs.push_back(fresh_var("rankfind.s", tm->rat_type));
    rank_coeffs.push_back(fresh_var("rankfind.r", tm->rat_type));
  }
  inv_const = fresh_var("rankfind.s0", tm->rat_type);
  rank_const = fresh_var("rankfind.r0", tm->rat_type);
  decrease = fresh_var("rankfind.delta", tm->rat_type);
  rank_const_zero = fresh_var("rankfind.lbl_r0", tm->bool_type);
  inv_const_zero = fresh_var("rankfind.lbl_s0", tm->bool_type);
}

// The counter runs on over the life of the finder, so names do not repeat: the epsilons take 1 to
// 4 and the first s coefficient is .rankfind.s.5.
const Term_* LassoRankFinder::fresh_var(const char* base, const DataType* sort) {
  const std::string name = std::string(".") + base + "." + std::to_string(var_counter++);
  return tm->make_constant(tm->make_symbol(name, sort));
}

// The same row and k give the same unknown in later calls too, so repeated searches make new
// symbols only for rows not met before.
const Term_* LassoRankFinder::get_lambda(uint32_t row, uint32_t k) {
  auto [it, fresh] = lambdas.insert({{row, k}, nullptr});
  if (fresh) it->second = fresh_var("lambda", tm->rat_type);
  return it->second;
}

bool LassoRankFinder::is_leq(const Term_* t) const {
  return t->get_symbol() == tm->int_leq_symbol || t->get_symbol() == tm->rat_leq_symbol;
}

const Term_* LassoRankFinder::next_copy(const Term_* t) {
  return model->next(t);
}

// Moves everything to the left as terms with numeric factors, then brings the constant back with
// its sign changed. For not (x <= 3) over Int the start is 3 - x < 0: the constant is 3 and x has
// -1. The right side becomes -3, then -4 by the integer step below, which gives -x <= -4.
LassoRankFinder::Leq LassoRankFinder::mk_leq(const Term_* atom) {
  Leq out;
  const bool strict = atom->get_symbol() == tm->not_symbol;
  const Term_* leq = strict ? atom->get_child(0) : atom;
  const Term_* a = leq->get_child(0);
  const Term_* b = leq->get_child(1);
  std::vector<std::pair<const Term_*, QNumber>> work;
  if (strict) {
    work = {{b, QNumber(1)}, {a, QNumber(-1)}};
  } else {
    work = {{a, QNumber(1)}, {b, QNumber(-1)}};
  }
  std::map<const Term_*, QNumber, TermIdLess> coeffs;
  QNumber constant(0);
  while (!work.empty()) {
    auto [t, k] = work.back();
    work.pop_back();
    const Symbol* s = t->get_symbol();
    auto num = tm->number_values.find(s);
    if (num != tm->number_values.end()) {
      constant += k * num->second;
      continue;
    }
    if (s == tm->int_plus_symbol || s == tm->rat_plus_symbol) {
      work.emplace_back(t->get_child(0), k);
      work.emplace_back(t->get_child(1), k);
      continue;
    }
    if (s == tm->int_times_symbol || s == tm->rat_times_symbol) {
      // A product with a numeral factor scales its other factor; any other
      // product stays a term of its own.
      auto n = tm->number_values.find(t->get_child(0)->get_symbol());
      if (n != tm->number_values.end()) {
        work.emplace_back(t->get_child(1), k * n->second);
        continue;
      }
    }
    coeffs[t] += k;
  }
  QNumber c = QNumber(0) - constant;
  out.strict = strict;
  // Between integers b < a means b - a <= -1, so the row needs no epsilon in assert_farkas. Over
  // the reals this step would cut off values, hence the test of both types.
  if (strict && a->get_type() == tm->int_type && b->get_type() == tm->int_type) {
    out.strict = false;
    c -= QNumber(1);
  }
  for (const auto& [t, k] : coeffs) out.coeffs[t] = tm->make_number(k);
  out.constant = tm->make_number(c);
  return out;
}

void LassoRankFinder::get_matrix(const Term_* formula, std::vector<Leq>& out) {
  hsh::HashSet<const Term_*> seen;
  TermList stack{formula};
  while (!stack.empty()) {
    const Term_* t = stack.back();
    stack.pop_back();
    if (!seen.insert(t).second) continue;
    // The negated atom has to be caught at its not: one level further down it would be read as the
    // positive inequality.
    if (is_leq(t) || (t->get_symbol() == tm->not_symbol && is_leq(t->get_child(0)))) {
      out.push_back(mk_leq(t));
      continue;
    }
    // Children in reverse so that the walk visits them left to right.
    for (uint64_t i = t->get_arity(); i > 0; --i) stack.push_back(t->get_child(i - 1));
  }
}

// A null list leaves that copy of the variables out; assert_farkas then demands the coefficient 0
// for it if a row mentions it.
LassoRankFinder::Leq LassoRankFinder::get_ineq(const TermList* cur, const TermList* next,
                                               const Term_* constant) {
  Leq out;
  for (size_t i = 0; i < arith_vars.size(); ++i) {
    if (cur != nullptr) out.coeffs[arith_vars[i]] = (*cur)[i];
    if (next != nullptr) out.coeffs[next_copy(arith_vars[i])] = (*next)[i];
  }
  out.constant = constant;
  return out;
}

// Asks for multipliers >= 0 under which the weighted sum of the rows gives ineq: the coefficients
// must agree for each term, and the weighted constants may not exceed ineq.constant. From x <= 2
// and y <= 3 follows x + y <= 5 with both multipliers 1. The rows hold numerals, so their products
// with the unknown multipliers stay linear. Without rows, the coefficients of ineq must be 0 and
// its constant non-negative.
void LassoRankFinder::assert_farkas(brox::Environment& env, const std::vector<Leq>& matrix,
                                    const Leq& ineq, int k) {
  Logger& log = *logger;
  log("IC3") << loglevel(5) << kFarkas << "1532] farkas constraint " << k << "\nmatrix:" << endlog;
  for (const Leq& row : matrix) {
    log("IC3") << loglevel(5) << kFarkas << "1534] " << outleq{tm, row} << endlog;
  }
  log("IC3") << loglevel(5) << kFarkas << "1536] ineq: " << outleq{tm, ineq} << endlog;
  const Term_* zero = tm->make_number(0);
  TermList lambda;
  for (size_t i = 0; i < matrix.size(); ++i) {
    lambda.push_back(get_lambda(static_cast<uint32_t>(i), static_cast<uint32_t>(k)));
    const Term_* atom = tm->make_leq(zero, lambda.back());
    env.assert_formula(atom);
    log("IC3") << loglevel(5) << kFarkas << "1547] leq: " << outterm(tm, atom) << endlog;
  }
  std::map<const Term_*, const Term_*, TermIdLess> targets(ineq.coeffs.begin(), ineq.coeffs.end());
  for (const Leq& row : matrix) {
    // insert leaves an entry that came from ineq as it is, so only terms that ineq lacks get the
    // target 0.
    for (const auto& entry : row.coeffs) targets.insert({entry.first, zero});
  }
  for (const auto& [t, target] : targets) {
    const Term_* sum = zero;
    for (size_t i = 0; i < matrix.size(); ++i) {
      auto it = matrix[i].coeffs.find(t);
      if (it != matrix[i].coeffs.end()) {
        sum = tm->make_plus(sum, tm->make_times(it->second, lambda[i]));
      }
    }
    const Term_* eq = tm->make_equal(sum, target);
    env.assert_formula(eq);
    log("IC3") << loglevel(5) << kFarkas << "1589] eq: " << outterm(tm, eq) << endlog;
  }
  const Term_* lhs = zero;
  bool strict = false;
  for (size_t i = 0; i < matrix.size(); ++i) {
    lhs = tm->make_plus(lhs, tm->make_times(matrix[i].constant, lambda[i]));
    strict = strict || matrix[i].strict;
  }
  const Term_* d = ineq.constant;
  // d is a term over unknowns, so its sign is open until the solver picks a model, and both cases
  // are written out. They keep eps between 0 and half of |d|: for d = 4 the right side may reach
  // 6, for d = -4 it may reach -2, and for d = 0 there is no slack.
  if (strict) {
    const Term_* eps = get_epsilon(static_cast<uint32_t>(k));
    const Term_* half = tm->make_number(QNumber(1, 2));
    const Term_* d_pos = tm->make_leq(zero, d);
    env.assert_formula(tm->make_leq(zero, eps));
    // The bound before the negation, whatever the compiler's order.
    const Term_* bounded = tm->make_leq(eps, tm->make_times(half, d));
    env.assert_formula(tm->make_or(tm->make_not(d_pos), bounded));
    env.assert_formula(
        tm->make_or(d_pos, tm->make_leq(eps, tm->make_times(tm->make_number(QNumber(-1, 2)), d))));
    d = tm->make_plus(d, eps);
  }
  const Term_* last = tm->make_leq(lhs, d);
  env.assert_formula(last);
  log("IC3") << loglevel(5) << kFarkas << "1618] leq: " << outterm(tm, last) << endlog;
}

std::pair<const Term_*, const Term_*> LassoRankFinder::operator()(const Term_* stem,
                                                                  const Term_* loop) {
  Configuration config;
  options->quendleopts(OptionsManager::SOLVER).config.copy_to(config);
  config.model_generation = true;
  brox::Environment env(config, tm, false);
  std::vector<Leq> m_stem, m_loop;
  get_matrix(stem, m_stem);
  get_matrix(loop, m_loop);
  const Term_* minus_one = tm->make_number(-1);
  TermList neg_s, s_minus_r, neg_r;
  for (size_t i = 0; i < arith_vars.size(); ++i) {
    neg_s.push_back(tm->make_times(minus_one, inv_coeffs[i]));
    s_minus_r.push_back(tm->make_plus(inv_coeffs[i], tm->make_times(minus_one, rank_coeffs[i])));
    neg_r.push_back(tm->make_times(minus_one, rank_coeffs[i]));
  }
  const Term_* zero = tm->make_number(0);
  assert_farkas(env, m_stem, get_ineq(nullptr, &neg_s, inv_const), 1);
  // States s.x - s.x' <= 0, with x' the next copy: no traversal lowers s.x. The constant s0 stands
  // on both sides and cancels.
  assert_farkas(env, m_loop, get_ineq(&inv_coeffs, &neg_s, zero), 2);
  // Rearranged, this says r.x' <= r.x - delta - (s.x + s0). Where the invariant holds the bracket
  // is non-negative, so r.x falls by at least delta. The invariant enters with the fixed weight 1;
  // an unknown weight would multiply the unknown s and make the query nonlinear.
  assert_farkas(env, m_loop,
                get_ineq(&s_minus_r, &rank_coeffs,
                         tm->make_times(minus_one, tm->make_plus(decrease, inv_const))),
                3);
  // With delta = 0 allowed, setting every unknown to 0 would solve the query and rank nothing.
  env.assert_formula(tm->make_not(tm->make_leq(decrease, zero)));
  assert_farkas(env, m_loop, get_ineq(nullptr, &neg_r, rank_const), 4);
  env.assert_formula(tm->make_iff(rank_const_zero, tm->make_equal(rank_const, zero)));
  env.assert_formula(tm->make_iff(inv_const_zero, tm->make_equal(inv_const, zero)));
  // Only a preference: the search tries constants of 0 first, but other values remain possible.
  env.add_preferred_for_branching(rank_const_zero, l_True);
  env.add_preferred_for_branching(inv_const_zero, l_True);
  if (env.check() != 1) return {nullptr, nullptr};
  auto value = [&](const Term_* c) {
    return tm->number_values.find(env.get_model_value(c)->get_symbol())->second;
  };
  // A function of integers with integral coefficients falls by at least 1
  // whenever it falls: scaling by the denominators keeps every property and
  // makes it an integer term.
  QNumber scale = value(rank_const).get_den();
  bool all_int = true;
  for (size_t i = 0; i < arith_vars.size(); ++i) {
    const QNumber c = value(rank_coeffs[i]);
    // A real variable with coefficient 0 is no part of the function and must not stop the scaling.
    // For x/2 + 2/3 over an integer x the scale is lcm(3, 2) = 6, and the function becomes 3x + 4.
    if (c.is_zero()) continue;
    all_int = all_int && arith_vars[i]->get_type() == tm->int_type;
    scale = lcm(scale, c.get_den());
  }
  if (!all_int) scale = QNumber(1);
  const Term_* inv = env.get_model_value(inv_const);
  const Term_* rank = tm->make_number(value(rank_const) * scale);
  for (size_t i = 0; i < arith_vars.size(); ++i) {
    inv = tm->make_plus(inv, tm->make_times(env.get_model_value(inv_coeffs[i]), arith_vars[i]));
    const QNumber c = value(rank_coeffs[i]) * scale;
    if (!c.is_zero()) rank = tm->make_plus(rank, tm->make_times(tm->make_number(c), arith_vars[i]));
  }
  const Term_* inv_atom = tm->make_leq(zero, inv);
  const Term_* bound = tm->make_leq(zero, rank);
  // mk_leq reads the two sides of a <= atom, so a bound that came back in another shape ends the
  // search.
  if (!is_leq(bound)) return {nullptr, nullptr};
  const Leq l = mk_leq(bound);
  // Reads the function back from the normal form: 0 <= 3x + 4 is held as -3x <= 4, and 4 +
  // (-1)(-3)x is the ranking.
  const Term_* ranking = l.constant;
  for (const auto& [t, c] : l.coeffs) {
    ranking = tm->make_plus(ranking, tm->make_times(tm->make_times(minus_one, c), t));
  }
  Configuration itp_config;
  options->quendleopts(OptionsManager::ITP).config.copy_to(itp_config);
  itp_config.interpolation = true;
  brox::Environment itp(itp_config, tm, false);
  const int a = itp.new_interpolation_group();
  const int b = itp.new_interpolation_group();
  itp.set_interpolation_group(a);
  itp.assert_formula(loop);
  itp.set_interpolation_group(b);
  TermList cur(arith_vars), nxt;
  for (const Term_* v : arith_vars) nxt.push_back(next_copy(v));
  itp.assert_formula(
      tm->make_and(inv_atom, tm->make_not(tm->make_leq(zero, tm->substitute(ranking, cur, nxt)))));
  // The decrease to a non-negative value is what the loop must show; when it
  // cannot, there is no condition to give.
  if (itp.check() != 0) return {nullptr, nullptr};
  // The interpolant follows from the loop and contradicts group b. Renaming the next copies to the
  // current variables turns it into a condition on a single state.
  const Term_* interpolant = tm->substitute(itp.get_interpolant({a}), nxt, cur);
  // The ranking function must be bounded below wherever its condition holds,
  // or an infinite path could lower it for ever and escape the encoding.
  const Term_* condition = tm->make_and(inv_atom, tm->make_and(interpolant, bound));
  return {ranking, condition};
}

std::ostream& operator<<(std::ostream& out, const LassoRankFinder::outleq& o) {
  // Prints 3x <= 4 as (<= (+ (* 3 x)) 4).
  out << "(" << (o.leq.strict ? "<" : "<=") << " (+";
  for (const auto& [t, c] : o.leq.coeffs) {
    out << " (* " << outterm(o.tm, c) << " " << outterm(o.tm, t) << ")";
  }
  return out << ") " << outterm(o.tm, o.leq.constant) << ")";
}

}  // namespace brox::ic3
