#include "ic3smt/linearization/NtaRefiner.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <optional>

#include "ic3smt/core/Prover.h"
#include "ic3smt/core/Unroller.h"
#include "ic3smt/linearization/LinearizationAbstractor.h"
#include "ic3smt/linearization/LinearizationRefiner.h"
#include "ic3smt/linearization/NraPoints.h"
#include "ic3smt/model/ModelManager.h"
#include "ic3smt/options/OptionsManager.h"
#include "smtsolver/api/Environment.h"
#include "smtsolver/foundation/Exception.h"
#include "smtsolver/foundation/Logger.h"
#include "smtsolver/na/Enclosures.h"
#include "smtsolver/na/IntervalEvaluator.h"
#include "smtsolver/terms/TermManager.h"
#include "smtsolver/terms/TermOutput.h"

namespace brox::ic3 {

NtaRefiner::NtaRefiner(Logger* logger, OptionsManager* options, LinearizationRefiner* refiner)
    : logger(logger),
      options(options),
      lin_refiner(refiner),
      exp_axioms(logger, refiner->term_manager, refiner->abstractor->get_nta().get_fexp_symbol()),
      sin_axioms(logger, refiner->term_manager, refiner->abstractor->get_nta().get_fsin_symbol(),
                 refiner->abstractor->get_nta().get_pi_symbol()),
      pi_axioms(logger, refiner->term_manager, refiner->abstractor->get_nta().get_pi_symbol()),
      approximator(refiner->rational_approximator) {
  const int32_t mask = options->linearization.refine_add_initial_axioms;
  exp_axioms.add_lower_bound = (mask & 32) != 0;
  exp_axioms.add_zero = (mask & 64) != 0;
  sin_axioms.add_bound = (mask & 128) != 0;
  sin_axioms.add_zero = (mask & 256) != 0;
  sin_axioms.add_symmetry = (mask & 512) != 0;
  sin_axioms.add_phase = (mask & 1024) != 0;
  sin_axioms.add_pi = (mask & 2048) != 0;
  sin_axioms.add_significant_values = (mask & 4096) != 0;
}

bool NtaRefiner::transcendental() const {
  return (lin_refiner->abstractor->get_model()->get_features() & FEAT_TRAN) != 0;
}

void NtaRefiner::init() {
  exp_precision = static_cast<uint32_t>(options->linearization.refine_exp_initial_precision);
  trig_precision = static_cast<uint32_t>(options->linearization.refine_trig_initial_precision);
  pi_refinement_needed = has_pi = false;
  path_fterms.clear();
  assignment_fterms.clear();
  fexps.clear();
  flogs.clear();
  ftrigs.clear();
  fdata_cache.clear();
  secant_points.clear();
  approx_points.clear();
  if (!transcendental()) return;
  repopulate_f_terms();
  TermManager* tm = lin_refiner->term_manager;
  const Symbol* pi = lin_refiner->abstractor->get_nta().get_pi_symbol();
  has_pi = contains_var(tm, lin_refiner->lin_init_relation(), pi) ||
           contains_var(tm, lin_refiner->lin_trans_relation(), pi) ||
           contains_var(tm, lin_refiner->lin_prop(), pi);
}

void NtaRefiner::repopulate_f_terms() {
  fexps.clear();
  fsins.clear();
  path_fterms.clear();
  TermManager* tm = lin_refiner->term_manager;
  const NtaAbstractor& nta = lin_refiner->abstractor->get_nta();
  hsh::HashSet<const Term_*> all, logs, trigs;
  for (const Term_* f : {lin_refiner->lin_init_relation(), lin_refiner->lin_trans_relation(),
                         lin_refiner->lin_prop()}) {
    for (const Term_* t : get_fterms(tm, f, nta.get_fexp_symbol())) all.insert(t);
    for (const Term_* t : get_fterms(tm, f, nta.get_flog_symbol())) logs.insert(t);
    for (const Symbol* g : {nta.get_cos_symbol(), nta.get_tan_symbol()}) {
      for (const Term_* t : get_fterms(tm, f, g)) trigs.insert(t);
    }
  }
  for (const Term_* t : all) fexps.push_back(t);
  std::sort(fexps.begin(), fexps.end(), term_lt);
  for (const Term_* t : logs) flogs.push_back(t);
  std::sort(flogs.begin(), flogs.end(), term_lt);
  for (const Term_* t : trigs) ftrigs.push_back(t);
  std::sort(ftrigs.begin(), ftrigs.end(), term_lt);
  (*logger)("IC3") << loglevel(4) << "* fexps_cnt = " << fexps.size() << endlog;
  (*logger)("IC3") << loglevel(5) << "[repopulate_f_terms:" << __LINE__
                   << "] fexp terms: " << outtermlist(tm, &fexps) << endlog;
  for (const auto& [s, twin] : nta.get_sin_shift_map()) fsins.emplace_back(s, twin);
  std::sort(fsins.begin(), fsins.end(),
            [](const auto& a, const auto& b) { return term_lt(a.first, b.first); });
  (*logger)("IC3") << loglevel(4) << "* fsins_cnt = " << 2 * fsins.size() << endlog;
  for (const Symbol* f : {nta.get_fexp_symbol(), nta.get_fsin_symbol(), nta.get_flog_symbol(),
                          nta.get_cos_symbol(), nta.get_tan_symbol()}) {
    for (const Term_* t : get_fterms(tm, lin_refiner->path_formula, f)) path_fterms.insert(t);
  }
}

bool NtaRefiner::requires_refinement() const {
  return transcendental() && (!fexps.empty() || !fsins.empty() || has_pi);
}

bool NtaRefiner::occurs(const Term_* t, uint64_t j) {
  const Term_* u = lin_refiner->unroller->at_time(t, static_cast<int>(j));
  if (options->linearization.refine_reduced_assignment && !assignment_fterms.contains(u)) {
    return false;
  }
  return path_fterms.contains(u);
}

void NtaRefiner::add_starting_lemma(uint64_t k) {
  if (!transcendental() || options->linearization.refine_add_initial_axioms <= 0) return;
  // exp(log y) = y for y > 0 holds in every state, not only in the one
  // where the property reads it: elsewhere the abstract trace could give
  // the two applications any values, which no lemma over exp alone
  // excludes and no true trace meets.
  TermManager* tm = lin_refiner->term_manager;
  const Symbol* fexp = lin_refiner->abstractor->get_nta().get_fexp_symbol();
  for (const Term_* t : flogs) {
    const Term_* y = t->get_child(0);
    const LemmaVector a{tm->make_or(tm->make_leq(y, tm->make_number(0)),
                                    tm->make_equal(tm->make_term(fexp, {t}), y))};
    for (uint64_t i = 0; i <= k; ++i) {
      if (path_fterms.contains(lin_refiner->unroller->at_time(t, static_cast<int>(i)))) {
        lin_refiner->add_lemma(a, i);
      }
    }
  }
  // So do cos x = sin(x + pi/2) and, where that sine is not 0,
  // sin(x + pi/2) * tan x = sin x: a learnt lemma names cos x or tan x at
  // steps where the formulas state neither, and there they would be free,
  // beyond -1 and 1, and every pass would chase them further out.
  const NtaAbstractor& nta = lin_refiner->abstractor->get_nta();
  for (const Term_* t : ftrigs) {
    const Term_* shifted = nta.shifted_sine(t->get_child(0));
    const Term_* axiom = nullptr;
    if (t->get_symbol() == nta.get_cos_symbol()) {
      axiom = tm->make_equal(t, shifted);
    } else {
      axiom = tm->make_or(tm->make_equal(shifted, tm->make_number(0)), nta.tan_quotient(t));
      if (lin_refiner->concrete_is_nonlinear())
        axiom = lin_refiner->abstractor->get_nra().abstract(axiom);
    }
    for (uint64_t i = 0; i <= k; ++i) {
      if (path_fterms.contains(lin_refiner->unroller->at_time(t, static_cast<int>(i)))) {
        lin_refiner->add_lemma({axiom}, i);
      }
    }
  }
  for (const Term_* t : fexps) {
    const LemmaVector a = exp_axioms.make_initial_axioms(t);
    for (uint64_t i = 0; i <= k; ++i) {
      if (occurs(t, i)) lin_refiner->add_lemma(a, i);
    }
  }
  for (const auto& [s, twin] : fsins) {
    const LemmaVector a = sin_axioms.make_initial_axioms(s);
    const LemmaVector b = sin_axioms.make_initial_axioms(twin);
    const LemmaVector c = sin_axioms.make_shift_initial_axioms(twin);
    for (uint64_t j = 0; j <= k; ++j) {
      if (!occurs(s, j)) continue;
      lin_refiner->add_lemma(a, j);
      lin_refiner->add_lemma(b, j);
      lin_refiner->add_lemma(c, j);
    }
  }
}

bool NtaRefiner::smt_refine(uint64_t k) {
  if (!transcendental()) return false;
  fdata_cache.clear();
  pi_refinement_needed = false;
  assignment_fterms.clear();
  const LinearizationOptions& o = options->linearization;
  const NtaAbstractor& nta = lin_refiner->abstractor->get_nta();
  if (o.refine_reduced_assignment) {
    TermManager* tm = lin_refiner->term_manager;
    for (const Term_* l : lin_refiner->reduced_assignment) {
      for (const Symbol* f : {nta.get_fexp_symbol(), nta.get_fsin_symbol()}) {
        for (const Term_* t : get_fterms(tm, l, f)) assignment_fterms.insert(t);
      }
    }
  }
  if (!fexps.empty()) {
    bool r = o.refine_monotone && smt_refine_monotone(nta.get_fexp_symbol(), k);
    if (o.refine_tangent || o.refine_secant) r = smt_refine_exp_lin(k) || r;
    if (!r) ++exp_precision;
  }
  if (!fsins.empty()) {
    bool r = o.refine_monotone && smt_refine_monotone(nta.get_fsin_symbol(), k);
    if (o.refine_tangent || o.refine_secant) r = smt_refine_sin_lin(k) || r;
    if (!r) ++trig_precision;
  }
  if (!flogs.empty() && (o.refine_tangent || o.refine_secant)) smt_refine_log(k);
  if (has_pi && (fsins.empty() || pi_refinement_needed)) smt_refine_pi();
  return true;
}

bool NtaRefiner::smt_refine_log(uint64_t k) {
  const LinearizationOptions& o = options->linearization;
  TermManager* tm = lin_refiner->term_manager;
  Unroller& un = *lin_refiner->unroller;
  bool r = false;
  for (const Term_* t : flogs) {
    const Term_* y = t->get_child(0);
    for (uint64_t j = 0; j <= k; ++j) {
      const Term_* u = un.at_time(t, static_cast<int>(j));
      if (!path_fterms.contains(u)) continue;
      const QNumber y0 = lin_refiner->get_model_num(u->get_child(0), true);
      const QNumber v = lin_refiner->get_model_num(u, true);
      QBounds b;
      // No logarithm below 0, and none bounded far out.
      if (y0.sign() <= 0 || !log_bounds(approximator, y0, &b)) continue;
      if (o.refine_tangent && b.second < v) {
        // log y <= log y0 + (y - y0) / y0 <= u + y / y0 - 1 for y > 0.
        const Term_* line = exp_axioms.make_tangent(t, y0, b.second, y0.inv());
        const Term_* below = tm->make_leq(t, line);
        lin_refiner->add_lemma({tm->make_or(tm->make_leq(y, tm->make_number(0)), below)}, j);
        r = true;
      } else if (o.refine_secant && v < b.first) {
        // The chords from y0 to y0 / 2 and to 2 y0 through the lower
        // bounds: they meet log's lower bound at y0 and lie below log
        // between their ends.
        for (const QNumber& e : {y0 / 2, y0 * 2}) {
          QBounds be;
          if (!log_bounds(approximator, e, &be)) continue;
          const Term_* chord = exp_axioms.make_secant(t, y0, b.first, e, be.first);
          const QNumber& lo = e < y0 ? e : y0;
          const QNumber& hi = e < y0 ? y0 : e;
          const Term_* within = tm->make_and(tm->make_leq(tm->make_number(lo), y),
                                             tm->make_leq(y, tm->make_number(hi)));
          lin_refiner->add_lemma({tm->make_or(tm->make_not(within), tm->make_leq(chord, t))}, j);
        }
        r = true;
      }
    }
  }
  return r;
}

void NtaRefiner::print_stats() {
  if (!transcendental()) return;
  Logger& log = (*logger)("IC3");
  if (!fexps.empty()) {
    log << loglevel(4) << "* exp_tangnet_lemmas_cnt = " << exp_tangent_lemmas_cnt << endlog;
    log << loglevel(4) << "* exp_secant_lemmas_cnt = " << exp_secant_lemmas_cnt << endlog;
    log << loglevel(4) << "* exp_mono_lemmas_cnt = " << exp_mono_lemmas_cnt << endlog;
  }
  if (!fsins.empty()) {
    log << loglevel(4) << "* sin_shift_lemmas_cnt = " << sin_shift_lemmas_cnt << endlog;
    log << loglevel(4) << "* sin_mono_lemmas_cnt = " << sin_mono_lemmas_cnt << endlog;
    log << loglevel(4) << "* sin_tangent_lemmas_cnt = " << sin_tangent_lemmas_cnt << endlog;
    log << loglevel(4) << "* sin_secant_lemmas_cnt = " << sin_secant_lemmas_cnt << endlog;
  }
}

QBounds NtaRefiner::bounds_at(const Symbol* f, const QNumber& c, bool derivative) {
  const NtaAbstractor& nta = lin_refiner->abstractor->get_nta();
  if (f == nta.get_fexp_symbol()) {
    return derivative ? approximator.maclaurin_exp_der_bounds(c, exp_precision)
                      : approximator.maclaurin_exp_bounds(c, exp_precision);
  }
  if (f == nta.get_fsin_symbol()) {
    return derivative ? approximator.maclaurin_sin_der_bounds(c, trig_precision)
                      : approximator.maclaurin_sin_bounds(c, trig_precision);
  }
  throw Prover::error(
      "Linearization refinement failure: Not possible to compute bounds for the given fterm", -1);
}

NtaRefiner::FData NtaRefiner::get_fterm_data(const Term_* t, uint64_t j) {
  const Term_* u = lin_refiner->unroller->at_time(t, static_cast<int>(j));
  if (const auto it = fdata_cache.find(u); it != fdata_cache.end()) return it->second;
  QNumber c = lin_refiner->get_model_num(u->get_child(0), true);
  const QNumber exact = c;
  const int32_t n0 = options->linearization.refine_rational_approx;
  if (n0 > 0) {
    auto& used = approx_points[u];
    QNumber a;
    for (uint32_t n = static_cast<uint32_t>(n0);; ++n) {
      a = lin_refiner->rational_approximator.approx(c, n, 0);
      if (a == c || !used.contains(a)) break;
    }
    (*logger)("IC3") << loglevel(5) << "[get_fterm_data:" << __LINE__
                     << "] NtaRefiner : Approximated " << c << " to " << a << endlog;
    c = a;
    used.insert(a);
  }
  TermManager* tm = lin_refiner->term_manager;
  const Symbol* f = u->get_symbol();
  // At the model's own point the application's value is f(c).
  const Term_* at_c = c == exact ? u : tm->make_term(f, {tm->make_number(c)});
  const QNumber value = lin_refiner->get_model_num(at_c, true);
  FData d{t, c, value, bounds_at(f, c, false), bounds_at(f, c, true), j};
  fdata_cache[u] = d;
  return d;
}

bool NtaRefiner::is_tan_conflict(const FData& d) const {
  const NtaAbstractor& nta = lin_refiner->abstractor->get_nta();
  const Symbol* f = d.fterm->get_symbol();
  if (f == nta.get_fexp_symbol()) return d.value < d.bounds.first;
  if (f == nta.get_fsin_symbol()) {
    if (QNumber(0) < d.point) return leq(d.bounds.second, d.value);
    if (d.point < QNumber(0)) return leq(d.value, d.bounds.first);
    return false;
  }
  throw Exception("LinearizationRefiner -- NtaRefiner: This should not happen");
}

bool NtaRefiner::is_sec_conflict(const FData& d) const {
  const NtaAbstractor& nta = lin_refiner->abstractor->get_nta();
  const Symbol* f = d.fterm->get_symbol();
  if (f == nta.get_fexp_symbol()) return d.bounds.second < d.value;
  if (f == nta.get_fsin_symbol()) {
    if (QNumber(0) < d.point) return leq(d.value, d.bounds.first);
    if (d.point < QNumber(0)) return leq(d.bounds.second, d.value);
    return false;
  }
  throw Exception("LinearizationRefiner -- NtaRefiner: This should not happen");
}

bool NtaRefiner::smt_refine_tangent(const Term_* t, uint64_t j) {
  const FData d = get_fterm_data(t, j);
  if (!is_tan_conflict(d)) return false;
  if (t->get_symbol() == lin_refiner->abstractor->get_nta().get_fexp_symbol()) {
    lin_refiner->add_lemma(exp_axioms.make_tangent_lemma(t, d.point, d.bounds, d.der_bounds), j);
    ++exp_tangent_lemmas_cnt;
  } else {
    lin_refiner->add_lemma(sin_axioms.make_tangent_lemma(t, d.point, d.bounds, d.der_bounds), j);
    ++sin_tangent_lemmas_cnt;
  }
  return true;
}

bool NtaRefiner::smt_refine_secant(const Term_* t, uint64_t j) {
  const FData d = get_fterm_data(t, j);
  if (!is_sec_conflict(d)) return false;
  const Term_* u = lin_refiner->unroller->at_time(t, static_cast<int>(j));
  const QNumber& c = d.point;
  QNumber left(0), right(0);
  if (const auto it = secant_points.find(u); it != secant_points.end()) {
    const std::set<QNumber>& s = it->second;
    left = *s.begin();
    right = *s.rbegin();
    for (const QNumber& e : s) {
      if (e < c && left < e) left = e;
      if (c < e && e < right) right = e;
    }
  } else {
    secant_points[u].insert(QNumber(0));
  }
  const bool exp = t->get_symbol() == lin_refiner->abstractor->get_nta().get_fexp_symbol();
  const auto secant = [&](const QNumber& other) {
    const QBounds b = bounds_at(t->get_symbol(), other, false);
    if (exp) {
      lin_refiner->add_lemma(exp_axioms.make_secant_lemma(d.fterm, c, d.bounds, other, b), d.step);
      ++exp_secant_lemmas_cnt;
    } else {
      lin_refiner->add_lemma(sin_axioms.make_secant_lemma(d.fterm, c, d.bounds, other, b), d.step);
      ++sin_secant_lemmas_cnt;
    }
  };
  if (!(left == c)) secant(left);
  if (!(right == left) && !(right == c)) secant(right);
  secant_points[u].insert(c);
  return true;
}

bool NtaRefiner::smt_refine_exp_lin(uint64_t k) {
  const LinearizationOptions& o = options->linearization;
  bool r = false;
  for (const Term_* t : fexps) {
    for (uint64_t j = 0; j <= k; ++j) {
      if (!occurs(t, j)) continue;
      if (o.refine_tangent) r = smt_refine_tangent(t, j) || r;
      if (o.refine_secant) r = smt_refine_secant(t, j) || r;
    }
  }
  return r;
}

bool NtaRefiner::smt_refine_sin_lin(uint64_t k) {
  const LinearizationOptions& o = options->linearization;
  bool r = false;
  for (const auto& [s, twin] : fsins) {
    for (uint64_t j = 0; j <= k; ++j) {
      if (!occurs(s, j) || !occurs(twin, j)) continue;
      if (smt_refine_sin_shift(s, twin, j)) {
        r = true;
        continue;
      }
      const QNumber lb = get_pi_lb();
      const Term_* w = lin_refiner->unroller->at_time(twin->get_child(0), static_cast<int>(j));
      if (lb < abs(lin_refiner->get_model_num(w, true))) {
        pi_refinement_needed = true;
        r = true;
        continue;
      }
      if (o.refine_tangent) r = smt_refine_tangent(twin, j) || r;
      if (o.refine_secant) r = smt_refine_secant(twin, j) || r;
    }
  }
  return r;
}

bool NtaRefiner::is_monotone_conflict(const Term_* a, const Term_* b) {
  const NtaAbstractor& nta = lin_refiner->abstractor->get_nta();
  const QNumber x1 = lin_refiner->get_model_num(a->get_child(0), true);
  const QNumber x2 = lin_refiner->get_model_num(b->get_child(0), true);
  const QNumber y1 = lin_refiner->get_model_num(a, true);
  const QNumber y2 = lin_refiner->get_model_num(b, true);
  const Symbol* fa = a->get_symbol();
  const Symbol* fb = b->get_symbol();
  if (fa == nta.get_fexp_symbol() && fb == fa) return x1 < x2 && leq(y2, y1);
  if (fa == nta.get_fsin_symbol() && fb == fa) {
    if (!(x1 < x2)) return false;
    const QNumber p = get_pi_num();
    const QNumber h = p / 2;
    const auto within = [&](const QNumber& lo, const QNumber& hi) {
      return leq(lo, x1) && leq(x1, hi) && leq(lo, x2) && leq(x2, hi);
    };
    if (within(p.neg(), h.neg())) return leq(y1, y2);
    if (within(h.neg(), h)) return leq(y2, y1);
    if (within(h, p)) return leq(y1, y2);
    return false;
  }
  throw Exception("LinearizationRefiner -- NtaRefiner: This should not happen");
}

bool NtaRefiner::smt_refine_monotone(const Symbol* f, uint64_t k) {
  const NtaAbstractor& nta = lin_refiner->abstractor->get_nta();
  TermList list;
  if (f == nta.get_fexp_symbol()) {
    list = fexps;
  } else if (f == nta.get_fsin_symbol()) {
    for (const auto& [s, twin] : fsins) list.push_back(twin);
  }
  TermList current;
  for (const Term_* t : list) {
    if (lin_refiner->is_cur(t)) current.push_back(t);
  }
  Unroller& u = *lin_refiner->unroller;
  std::vector<std::pair<std::pair<const Term_*, uint64_t>, std::pair<const Term_*, uint64_t>>>
      conflicts;
  for (const Term_* t1 : list) {
    for (const Term_* t2 : list) {
      if (t1 == t2) continue;
      for (uint64_t j = 0; j <= k; ++j) {
        if (!occurs(t1, j) || !occurs(t2, j)) continue;
        const int s = static_cast<int>(j);
        const Term_* second = u.at_time(t2, s);
        if (is_monotone_conflict(u.at_time(t1, s), second)) conflicts.push_back({{t1, j}, {t2, j}});
      }
    }
  }
  if (k > 0) {
    for (const Term_* t1 : current) {
      for (const Term_* t2 : current) {
        for (uint64_t j = 0; j < k; ++j) {
          if (!occurs(t1, j) || !occurs(t2, j + 1)) continue;
          const int s = static_cast<int>(j);
          const Term_* second = u.at_time(t2, s + 1);
          if (is_monotone_conflict(u.at_time(t1, s), second)) {
            conflicts.push_back({{t1, j}, {t2, j + 1}});
          }
        }
      }
    }
  }
  for (const auto& [first, second] : conflicts) {
    const auto& [t1, j1] = first;
    const auto& [t2, j2] = second;
    const Term_* t2n = j1 == j2 ? t2 : lin_refiner->model_manager->next(t2);
    if (f == nta.get_fexp_symbol()) {
      lin_refiner->add_lemma(exp_axioms.make_monotone_lemma(t1, t2n), j1);
      ++exp_mono_lemmas_cnt;
      continue;
    }
    const QNumber x =
        lin_refiner->get_model_num(u.at_time(t1->get_child(0), static_cast<int>(j1)), true);
    const QNumber h = get_pi_num() / 2;
    const int zone = x < h.neg() ? -1 : x < h ? 0 : 1;
    lin_refiner->add_lemma(sin_axioms.make_monotone_lemma(t1, t2n, zone), j1);
    ++sin_mono_lemmas_cnt;
  }
  return !conflicts.empty();
}

const Term_* NtaRefiner::pi0() {
  TermManager* tm = lin_refiner->term_manager;
  const Term_* pi = tm->make_constant(lin_refiner->abstractor->get_nta().get_pi_symbol());
  return lin_refiner->unroller->at_time(pi, 0);
}

QNumber NtaRefiner::get_pi_num() {
  return lin_refiner->get_model_num(pi0(), true);
}

MachinStop machin_stop(na::PowerSeriesApproximator& approximator, const QNumber& v, bool at_ends,
                       const std::function<void(unsigned, const QBounds&)>& each) {
  for (unsigned n = 5;; ++n) {
    const QBounds b = approximator.machin_pi_bounds(n);
    if (each) each(n, b);
    const bool outside =
        at_ends ? leq(v, b.first) || leq(b.second, v) : v < b.first || b.second < v;
    if (outside) return {n, b};
  }
}

void NtaRefiner::smt_refine_pi() {
  const MachinStop stop = machin_stop(approximator, get_pi_num(), false);
  // A counterexample that holds for pi alone (a + pi compared with a
  // rational) is never confirmed: every pass only narrows pi's bounds, and
  // the rationals grow without end. Past some sixty digits no bound can
  // matter to a model, so the refinement gives up and the check ends
  // inconclusive.
  constexpr unsigned kMaxPiPrecision = 40;
  if (stop.precision > kMaxPiPrecision) {
    throw Prover::error("refinement failure: pi precision limit reached", -5);
  }
  (*logger)("IC3") << loglevel(4) << "LinearizationRefiner -- NtaRefiner: "
                   << "increasing pi precision to " << stop.precision << endlog;
  TermManager* tm = lin_refiner->term_manager;
  const Term_* pi = tm->make_constant(lin_refiner->abstractor->get_nta().get_pi_symbol());
  lin_refiner->add_lemma(pi_axioms.make_bounds(pi, stop.bounds), 0);
}

QBounds NtaRefiner::logged_machin_bounds(const char* name, bool lower) {
  return machin_stop(approximator, get_pi_num(), true,
                     [&](unsigned n, const QBounds& b) {
                       (*logger)("IC3")
                           << loglevel(5) << "[" << name << ":" << __LINE__ << "] "
                           << (lower ? "Calculated Pi LB = " : "Calculated Pi UB = ")
                           << (lower ? b.first : b.second) << " with n = " << n << endlog;
                     })
      .bounds;
}

QNumber NtaRefiner::get_pi_lb() {
  return logged_machin_bounds("get_pi_lb", true).first;
}

QNumber NtaRefiner::get_pi_ub() {
  return logged_machin_bounds("get_pi_ub", false).second;
}

bool NtaRefiner::is_sin_shift_conflict(const Term_* pt, const Term_* qt, QNumber* k) {
  const QNumber y = lin_refiner->get_model_num(pt->get_child(0), true);
  const QNumber s = lin_refiner->get_model_num(qt->get_child(0), true);
  const QNumber p = get_pi_num();
  const QNumber c = sin_shift(y, p);
  if (k != nullptr) *k = c;
  return !(s == y - c * 2 * p);
}

bool NtaRefiner::smt_refine_sin_shift(const Term_* p, const Term_* q, uint64_t j) {
  Unroller& u = *lin_refiner->unroller;
  QNumber c(0);
  const Term_* shifted = u.at_time(q, static_cast<int>(j));
  if (!is_sin_shift_conflict(u.at_time(p, static_cast<int>(j)), shifted, &c)) return false;
  lin_refiner->add_lemma(sin_axioms.make_shift_lemma(p, q, c), j);
  ++sin_shift_lemmas_cnt;
  return true;
}

bool NtaRefiner::contains_shift_vars(const Term_* t, const hsh::HashSet<const Term_*>& vars) {
  const TermList all = variables_of(lin_refiner->term_manager, t);
  return std::any_of(all.begin(), all.end(), [&](const Term_* v) { return vars.contains(v); });
}

const Term_* NtaRefiner::true_value(const Term_* t, bool main) {
  // As fine as the solver's own satisfiability check reads the true values.
  constexpr unsigned kPrecision = 12;
  TermManager* tm = lin_refiner->term_manager;
  const NtaAbstractor& nta = lin_refiner->abstractor->get_nta();
  const Symbol* fmul = lin_refiner->abstractor->get_nra().get_fmul_symbol();
  const Symbol* abstract[] = {fmul,
                              nta.get_fexp_symbol(),
                              nta.get_fsin_symbol(),
                              nta.get_flog_symbol(),
                              nta.get_cos_symbol(),
                              nta.get_tan_symbol()};
  hsh::HashSet<const Term_*> unread;
  unread.insert(tm->make_constant(nta.get_pi_symbol()));
  for (const auto& [v, d] : nta.get_argument_definitions()) unread.insert(v);
  using Leaf = na::IntervalEvaluator::Leaf;
  // The model's values of the abstract applications, of pi and of the
  // argument variables over them are not those of the true functions. An
  // application of the model's own functions is read no further either:
  // its arguments may hold the true functions.
  const auto read = [&](const Term_* u) {
    const Symbol* f = u->get_symbol();
    if (std::find(std::begin(abstract), std::end(abstract), f) != std::end(abstract) ||
        (tm->is_uninterpreted_function(f) && u->get_arity() > 0)) {
      return Leaf::none();
    }
    if (!tm->is_constant(f)) return Leaf::walk();
    if (unread.contains(lin_refiner->unroller->untime(u))) return Leaf::none();
    const Term_* v = lin_refiner->get_model_value(u, main);
    const auto n = tm->number_values.find(v->get_symbol());
    if (n == tm->number_values.end()) return Leaf::none();
    return Leaf::of({n->second, n->second});
  };
  na::IntervalEvaluator evaluator(tm, approximator, kPrecision, read);
  const Term_* v = evaluator.settled_value(t);
  if (v == nullptr) {
    throw Prover::error(
        "Linearization refinement failure: the model has no value for " + t->to_str(), -1);
  }
  return v;
}

bool NtaRefiner::try_check_sat(uint64_t k, bool main) {
  LinearizationRefiner& lr = *lin_refiner;
  TermManager* tm = lr.term_manager;
  const NtaAbstractor& nta = lr.abstractor->get_nta();
  brox::Environment env(lr.solver_config, false);
  TermManager* w = env.get_term_manager();
  std::vector<const Symbol*> symbols;
  w->copy_symbols(
      tm,
      {lr.abstractor->get_nra().get_fmul_symbol(), nta.get_fexp_symbol(), nta.get_fsin_symbol(),
       nta.get_cos_symbol(), nta.get_tan_symbol(), nta.get_flog_symbol()},
      symbols);
  hsh::HashSet<const Term_*> shifts;
  for (uint64_t t = 0; t <= k; ++t) {
    for (const auto& [s, twin] : fsins) {
      shifts.insert(lr.unroller->at_time(twin->get_child(0), static_cast<int>(t)));
    }
  }
  const TermList& literals = options->linearization.refine_sat_strategy_reduced_assignment
                                 ? lr.reduced_assignment
                                 : lr.bool_assignment;
  const Symbol* wmul = symbols[0];
  const Symbol* wexp = symbols[1];
  const Symbol* wsin = symbols[2];
  const Symbol* wcos = symbols[3];
  const Symbol* wtan = symbols[4];
  const Symbol* wlog = symbols[5];
  // The step at which a timed application of the refinement was made, or -1.
  const auto step_of = [&](const Term_* timed, const Term_* plain) {
    for (uint64_t i = 0; i <= k; ++i) {
      if (lr.unroller->at_time(plain, static_cast<int>(i)) == timed) return static_cast<int>(i);
    }
    return -1;
  };
  TermList kept;
  for (const Term_* l : literals) {
    if (!contains_shift_vars(l, shifts)) kept.push_back(l);
  }
  // An argument variable stands for an argument over pi, such as the
  // pi/2 - x of sin(pi/2 - x). Its definition holds by construction; read
  // with the variable's model value it would pin pi to a rational, which
  // no value of pi within its bounds meets. So it is left out of the guess,
  // and the sine of the variable is enclosed over the argument's range for
  // pi within its bounds (`defined`: the timed variable to its timed
  // argument, where that is linear).
  const Symbol* pi_symbol = nta.get_pi_symbol();
  const Term_* pi_const = tm->make_constant(pi_symbol);
  hsh::HashSet<const Term_*> identities;
  hsh::HashMap<const Term_*, const Term_*> defined;
  for (const auto& [v, d] : nta.get_argument_definitions()) {
    const Term_* arg = lr.concrete_is_nonlinear() ? lr.abstractor->get_nra().abstract(d) : d;
    if (!contains_var(tm, arg, pi_symbol)) continue;
    const Symbol* funs[] = {nta.get_fsin_symbol(), nta.get_fexp_symbol(),
                            nta.get_flog_symbol(), nta.get_cos_symbol(),
                            nta.get_tan_symbol(),  lr.abstractor->get_nra().get_fmul_symbol()};
    if (std::any_of(std::begin(funs), std::end(funs),
                    [&](const Symbol* f) { return contains_fun(tm, arg, f); })) {
      continue;
    }
    // The definition of a state variable is also stated over the next
    // state, where pi stays the current one.
    const Term_* atom = tm->make_equal(v, arg);
    for (uint64_t i = 0; i <= k; ++i) {
      const int at = static_cast<int>(i);
      const Term_* timed = lr.unroller->at_time(atom, at);
      const Term_* next = at == 0 ? nullptr
                                  : tm->substitute(timed, {lr.unroller->at_time(pi_const, at)},
                                                   {lr.unroller->at_time(pi_const, at - 1)});
      bool found = false;
      for (const Term_* t : {timed, next}) {
        if (t == nullptr || std::find(kept.begin(), kept.end(), t) == kept.end()) continue;
        identities.insert(t);
        found = true;
      }
      if (found) defined[lr.unroller->at_time(v, at)] = lr.unroller->at_time(arg, at);
    }
  }
  // sin(x + pi/2) * tan x = sin x holds for the true functions at every
  // rational x, where cos x is never 0; the interval check could not
  // confirm it from the three enclosures, so it is left out of the guess.
  for (const Term_* l : kept) {
    for (const Term_* t : get_fterms(tm, l, nta.get_tan_symbol())) {
      const Term_* plain = lr.unroller->untime(t);
      const int i = step_of(t, plain);
      if (i < 0) continue;
      const Term_* q = nta.tan_quotient(plain);
      if (lr.concrete_is_nonlinear()) q = lr.abstractor->get_nra().abstract(q);
      identities.insert(lr.unroller->at_time(q, i));
    }
  }
  const Term_* phi = w->true_term;
  for (const Term_* l : kept) {
    if (!identities.contains(l)) phi = w->make_and(phi, w->copy_term(tm, l));
  }
  const TermList vars = variables_of(w, phi);
  TermList fresh_from, fresh_to;
  TermList exps, sins, coss, tans, logs;
  for (size_t i = 1; i < symbols.size(); ++i) {
    for (const Term_* a : get_fterms(w, phi, symbols[i])) {
      fresh_from.push_back(a);
      fresh_to.push_back(w->make_constant(w->make_unique_symbol(".fun_newvar", w->rat_type)));
      if (symbols[i] == wexp) exps.push_back(a);
      if (symbols[i] == wsin) sins.push_back(a);
      if (symbols[i] == wcos) coss.push_back(a);
      if (symbols[i] == wtan) tans.push_back(a);
      if (symbols[i] == wlog) logs.push_back(a);
    }
  }
  bool has_pi_var = false;
  TermList value_from, value_to;
  const auto value_of = [&](const Term_* t) {
    return w->copy_term(tm, lr.get_model_value(tm->copy_term(w, t), main));
  };
  // A defined argument variable is read as its argument, over pi and the
  // model's values of the other variables.
  const auto over_pi = [&](const Term_* d) {
    TermList from, to;
    for (const Term_* u : variables_of(tm, d)) {
      if (lr.unroller->untime(u) == pi_const) continue;
      from.push_back(u);
      to.push_back(lr.get_model_value(u, main));
    }
    return tm->substitute(d, from, to);
  };
  for (const Term_* v : vars) {
    const Term_* tv = tm->copy_term(w, v);
    if (lr.unroller->untime(tv) == pi_const) {
      has_pi_var = true;
      continue;
    }
    value_from.push_back(v);
    if (const auto def = defined.find(tv); def != defined.end()) {
      value_to.push_back(w->copy_term(tm, over_pi(def->second)));
      has_pi_var = true;
    } else {
      value_to.push_back(value_of(v));
    }
  }
  for (const Term_* m : get_fterms(w, phi, wmul)) {
    value_from.push_back(m);
    value_to.push_back(value_of(m));
  }
  const auto index_of = [&](const Term_* a) {
    return std::find(fresh_from.begin(), fresh_from.end(), a) - fresh_from.begin();
  };
  const auto fresh = [&](const Term_* a) { return fresh_to[index_of(a)]; };
  // The rewrite axioms read cos x as the sine at x + pi/2. That sine
  // application stands for cos x itself: it takes the cosine's bounds and,
  // beside a cosine, the cosine's own variable, so that the axiom holds in
  // the guess as it holds for the true functions. Maps each such sine
  // application of phi to the cosine or tangent argument it stands for.
  hsh::HashMap<const Term_*, const Term_*> cosine_of;
  const auto shifted_sine = [&](const Term_* app) -> const Term_* {
    const Term_* timed = tm->copy_term(w, app);
    const Term_* plain = lr.unroller->untime(timed);
    const int i = step_of(timed, plain);
    if (i < 0) return nullptr;
    const Term_* s =
        w->copy_term(tm, lr.unroller->at_time(nta.shifted_sine(plain->get_child(0)), i));
    return std::find(sins.begin(), sins.end(), s) != sins.end() ? s : nullptr;
  };
  for (const Term_* c : coss) {
    const Term_* s = shifted_sine(c);
    if (s == nullptr || cosine_of.contains(s)) continue;
    cosine_of[s] = c->get_child(0);
    fresh_to[index_of(s)] = fresh(c);
  }
  for (const Term_* t : tans) {
    const Term_* s = shifted_sine(t);
    if (s != nullptr && !cosine_of.contains(s)) cosine_of[s] = t->get_child(0);
  }
  const auto strictly_between = [&](const Term_* v, const QNumber& lo, const QNumber& hi) {
    const Term_* below_hi = w->make_not(w->make_leq(w->make_number(hi), v));
    return w->make_and(w->make_not(w->make_leq(v, w->make_number(lo))), below_hi);
  };
  const Term_* bounds = w->true_term;
  const auto arg_value = [&](const Term_* a) {
    return lr.get_model_num(tm->copy_term(w, a->get_child(0)), main);
  };
  using Enclosure = na::Enclosure;
  // The enclosure each bounded fresh variable was given.
  hsh::HashMap<const Term_*, Enclosure> enclosed;
  const auto enclose = [&](const Term_* v, const Enclosure& e) {
    enclosed[v] = e;
    if (e.lo == e.hi) return w->make_equal(v, w->make_number(e.lo));
    if (e.open) return strictly_between(v, e.lo, e.hi);
    return w->make_and(w->make_leq(w->make_number(e.lo), v), w->make_leq(v, w->make_number(e.hi)));
  };
  // t holds an exponential, sine, cosine, tangent or logarithm.
  const auto over_applications = [&](const Term_* t) {
    for (size_t i = 1; i < symbols.size(); ++i) {
      if (contains_fun(w, t, symbols[i])) return true;
    }
    return false;
  };
  // An application whose argument holds another one: the model's value of
  // the argument is not the true one. Such an exponential, sine or cosine
  // is bounded over the argument's interval; any other is left free.
  const auto nested = [&](const Term_* a) { return over_applications(a->get_child(0)); };
  // A variable whose model value is its true one: not pi, nor an argument
  // variable read over pi.
  const auto at_model = [&](const Term_* v) {
    const Term_* tv = tm->copy_term(w, v);
    return lr.unroller->untime(tv) != pi_const && !defined.contains(tv);
  };
  // The true value of a term over variables at their model values and
  // enclosed applications: none where a part has no enclosure. An
  // application is read at the enclosure the loops below gave it before
  // the term is asked for.
  using Leaf = na::IntervalEvaluator::Leaf;
  na::IntervalEvaluator true_values(
      w, approximator, trig_precision,
      [&](const Term_* t) {
        if (static_cast<size_t>(index_of(t)) < fresh_from.size()) {
          const auto e = enclosed.find(fresh(t));
          return e == enclosed.end() ? Leaf::none() : Leaf::of({e->second.lo, e->second.hi});
        }
        if (!w->is_constant(t->get_symbol())) return Leaf::walk();
        if (!at_model(t)) return Leaf::none();
        const QNumber v = lr.get_model_num(tm->copy_term(w, t), main);
        return Leaf::of({v, v});
      },
      wmul);
  const auto interval_of = [&](const Term_* t) { return true_values.interval(t); };
  // log is increasing; its bounds are those of exp at the ends. log of a
  // value not above 0 has none: the system leaves it free (y <= 0 or
  // exp(log y) = y), so the model's value is one its functions may take,
  // the same at equal arguments.
  std::map<QNumber, QNumber> free_logs;
  for (const Term_* l : logs) {
    if (nested(l)) continue;
    const QNumber y = arg_value(l);
    QBounds b;
    if (y.sign() <= 0) {
      const QNumber v = lr.get_model_num(tm->copy_term(w, l), main);
      const auto [it, fresh_point] = free_logs.emplace(y, v);
      if (fresh_point || it->second == v) {
        bounds = w->make_and(bounds, enclose(fresh(l), Enclosure{v, v, false}));
      }
      continue;
    }
    if (!log_bounds(approximator, y, &b)) continue;
    bounds = w->make_and(bounds, enclose(fresh(l), Enclosure{b.first, b.second, false}));
  }
  for (const Term_* e : exps) {
    const Term_* arg = e->get_child(0);
    // exp(log y) is y exactly for y > 0, the rewrite axiom of log.
    // Where log y is free, exp is bounded at the value taken for it, below.
    if (arg->get_symbol() == wlog && !nested(arg)) {
      const QNumber y = arg_value(arg);
      if (y.sign() > 0) {
        bounds = w->make_and(bounds, enclose(fresh(e), Enclosure{y, y, false}));
        continue;
      }
    }
    // exp is increasing: over an argument's interval its bounds are those
    // at the ends.
    if (nested(e)) {
      const auto r = interval_of(arg);
      if (!r) continue;
      const QNumber lo = approximator.maclaurin_exp_bounds(r->first, exp_precision).first;
      const QNumber hi = approximator.maclaurin_exp_bounds(r->second, exp_precision).second;
      bounds = w->make_and(bounds, enclose(fresh(e), Enclosure{lo, hi, false}));
      continue;
    }
    const QBounds b = approximator.maclaurin_exp_bounds(arg_value(e), exp_precision);
    bounds = w->make_and(bounds, enclose(fresh(e), Enclosure{b.first, b.second, true}));
  }
  if (!sins.empty() || !coss.empty() || !tans.empty() || has_pi_var) {
    const QNumber pl = get_pi_lb();
    const QNumber pu = get_pi_ub();
    if (!sins.empty() || has_pi_var) {
      const Term_* p0 = w->copy_term(tm, lr.unroller->at_time(pi_const, 0));
      bounds = w->make_and(bounds, strictly_between(p0, pl, pu));
      for (uint64_t i = 1; i <= k; ++i) {
        bounds = w->make_and(
            bounds, w->make_equal(
                        p0, w->copy_term(tm, lr.unroller->at_time(pi_const, static_cast<int>(i)))));
      }
    }
    const na::TrigEnclosures trig(approximator, trig_precision, pl, pu);
    const auto sine = [&](const QNumber& x) { return trig.sine(x); };
    const auto cosine = [&](const QNumber& x) { return trig.cosine(x); };
    // The value of a defined argument with pi at p and every other
    // variable at its model value, when that folds to a numeral.
    const auto argument_at = [&](const Term_* d, const QNumber& p, QNumber* out) {
      const Term_* r = over_pi(d);
      TermList from, to;
      for (const Term_* u : variables_of(tm, r)) {
        from.push_back(u);
        to.push_back(tm->make_number(p));
      }
      r = tm->substitute(r, from, to);
      const auto it = tm->number_values.find(r->get_symbol());
      if (it == tm->number_values.end()) return false;
      *out = it->second;
      return true;
    };
    const auto sine_over = [&](const QNumber& a, const QNumber& b, Enclosure* out) {
      return trig.sine_over(a, b, out);
    };
    const auto cosine_over = [&](const QNumber& a, const QNumber& b, Enclosure* out) {
      return trig.cosine_over(a, b, out);
    };
    for (const Term_* s : sins) {
      auto it = cosine_of.find(s);
      const auto def = defined.find(tm->copy_term(w, s->get_child(0)));
      if (it == cosine_of.end() && def != defined.end()) {
        QNumber a, b;
        Enclosure e;
        if (argument_at(def->second, pl, &a) && argument_at(def->second, pu, &b) &&
            sine_over(a, b, &e)) {
          bounds = w->make_and(bounds, enclose(fresh(s), e));
        }
      } else if (it == cosine_of.end() && nested(s)) {
        const auto r = interval_of(s->get_child(0));
        Enclosure e;
        if (r && sine_over(r->first, r->second, &e)) {
          bounds = w->make_and(bounds, enclose(fresh(s), e));
        }
      } else if (it == cosine_of.end()) {
        bounds = w->make_and(bounds, enclose(fresh(s), sine(arg_value(s))));
      } else if (std::find(coss.begin(), coss.end(), w->make_term(wcos, {it->second})) ==
                     coss.end() &&
                 !nested(w->make_term(wcos, {it->second}))) {
        bounds = w->make_and(
            bounds,
            enclose(fresh(s), cosine(lr.get_model_num(tm->copy_term(w, it->second), main))));
      }
    }
    for (const Term_* c : coss) {
      if (!nested(c)) {
        bounds = w->make_and(bounds, enclose(fresh(c), cosine(arg_value(c))));
        continue;
      }
      const auto r = interval_of(c->get_child(0));
      Enclosure e;
      if (r && cosine_over(r->first, r->second, &e)) {
        bounds = w->make_and(bounds, enclose(fresh(c), e));
      }
    }
    // tan x = sin x / cos x, bounded where the cosine's enclosure keeps
    // clear of 0; elsewhere the tangent stays free.
    const auto tangent = [&](const QNumber& x, Enclosure* out) { return trig.tangent(x, out); };
    for (const Term_* t : tans) {
      Enclosure e;
      if (!nested(t)) {
        if (tangent(arg_value(t), &e)) bounds = w->make_and(bounds, enclose(fresh(t), e));
        continue;
      }
      // tan is increasing between two poles: over an argument's interval
      // where the cosine keeps clear of 0, its bounds are those at the ends.
      const auto r = interval_of(t->get_child(0));
      Enclosure c, a, b;
      if (!r || !cosine_over(r->first, r->second, &c) || (c.lo.sign() <= 0 && c.hi.sign() >= 0) ||
          !tangent(r->first, &a) || !tangent(r->second, &b)) {
        continue;
      }
      bounds = w->make_and(bounds, enclose(fresh(t), Enclosure{a.lo, b.hi, false}));
    }
  }
  // The model's value of a product over enclosed applications is that of
  // the model's factors, not of the true ones: it is bounded over the
  // factors' intervals instead, or, where one has none, left free.
  TermList products, product_vars;
  for (const Term_* m : get_fterms(w, phi, wmul)) {
    if (!over_applications(m)) continue;
    const auto r = interval_of(m);
    if (!r) continue;
    const Term_* v = w->make_constant(w->make_unique_symbol(".fun_newvar", w->rat_type));
    bounds = w->make_and(bounds, enclose(v, Enclosure{r->first, r->second, false}));
    products.push_back(m);
    product_vars.push_back(v);
  }
  fresh_from.insert(fresh_from.end(), products.begin(), products.end());
  fresh_to.insert(fresh_to.end(), product_vars.begin(), product_vars.end());
  // An application of a function the model declares, over variables at
  // their model values, is read at its model value: the model's values of
  // such applications are those of one function, whatever the true
  // transcendental functions are. Over a product or a transcendental
  // application, pi or an argument variable read over pi it stays free.
  hsh::HashSet<const Term_*> seen;
  TermList stack{phi};
  while (!stack.empty()) {
    const Term_* t = stack.back();
    stack.pop_back();
    if (!seen.insert(t).second) continue;
    const Symbol* f = t->get_symbol();
    if (w->is_uninterpreted_function(f) &&
        std::find(symbols.begin(), symbols.end(), f) == symbols.end()) {
      const TermList vars = variables_of(w, t);
      const bool plain = std::none_of(symbols.begin(), symbols.end(),
                                      [&](const Symbol* g) { return contains_fun(w, t, g); });
      if (plain && std::all_of(vars.begin(), vars.end(), at_model)) {
        value_from.push_back(t);
        value_to.push_back(value_of(t));
        continue;
      }
    }
    for (uint64_t i = 0; i < t->get_arity(); ++i) stack.push_back(t->get_child(i));
  }
  env.assert_formula(bounds);
  const Term_* guess =
      w->substitute(w->substitute(phi, fresh_from, fresh_to), value_from, value_to);
  (*logger)("IC3") << loglevel(5) << "[try_check_sat:" << __LINE__
                   << "] universal bounds: " << outterm(w, bounds) << endlog;
  (*logger)("IC3") << loglevel(5) << "[try_check_sat:" << __LINE__
                   << "] phi(guess): " << outterm(w, guess) << endlog;
  env.assert_formula(w->make_not(guess));
  return env.check() == 0;
}

}  // namespace brox::ic3
