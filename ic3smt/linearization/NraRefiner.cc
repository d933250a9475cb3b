/*
 * Finds abstract products whose model values are not true products and adds lemmas that exclude
 * them. Products are listed untimed in fmul_terms, while the model data, frontiers and occurrence
 * sets are keyed by the product's instance at a step, obtained from the unroller. smt_refine
 * empties the per-model caches, gathers the wrong products and passes them to the monotonicity and
 * tangent refinements. try_find_model goes the other way and looks for an assignment in which the
 * products are true. The product lists come from the linearized formulas and the path formula, so
 * repopulate_fmul_terms has to run again when those change.
 */
#include "ic3smt/linearization/NraRefiner.h"

#include <algorithm>

#include "ic3smt/core/Prover.h"
#include "ic3smt/core/Unroller.h"
#include "ic3smt/linearization/LinearizationAbstractor.h"
#include "ic3smt/linearization/LinearizationRefiner.h"
#include "ic3smt/model/ModelManager.h"
#include "ic3smt/options/OptionsManager.h"
#include "smtsolver/api/Environment.h"
#include "smtsolver/foundation/Logger.h"
#include "smtsolver/terms/TermManager.h"
#include "smtsolver/terms/TermOutput.h"

namespace brox::ic3 {

NraRefiner::NraRefiner(Logger* logger, OptionsManager* options, LinearizationRefiner* refiner)
    : logger(logger),
      options(options),
      refiner(refiner),
      axioms(logger, refiner->term_manager, refiner->abstractor->get_nra().get_fmul_symbol()) {
  // Each of the low five bits switches one axiom family on: 5 = 1 + 4 gives the commutative and
  // zero axioms alone.
  const int32_t mask = options->linearization.refine_add_initial_axioms & 0xff;
  axioms.add_commutative = (mask & 1) != 0;
  axioms.add_sign = (mask & 2) != 0;
  axioms.add_zero = (mask & 4) != 0;
  axioms.add_neutral = (mask & 8) != 0;
  axioms.add_proportionality = (mask & 16) != 0;
}

bool NraRefiner::nonlinear() const {
  return refiner->concrete_is_nonlinear();
}

// Frontiers and counters start afresh here, while repopulate_fmul_terms alone leaves them as they
// are. For a linear system the product lists stay empty.
void NraRefiner::init() {
  fmul_terms.clear();
  cex_fmuls.clear();
  reduced_fmuls.clear();
  tangent_frontiers.clear();
  fmul_data.clear();
  tangent_lemma_count = 0;
  monotone_lemma_count = 0;
  if (nonlinear()) repopulate_fmul_terms();
}

void NraRefiner::repopulate_fmul_terms() {
  fmul_terms.clear();
  cex_fmuls.clear();
  NraAbstractor& nra = refiner->abstractor->get_nra();
  TermManager* tm = nra.get_term_manager();
  const Symbol* f = nra.get_fmul_symbol();
  // The set drops products shared by the three formulas; the sort below then gives an order that
  // does not hang on hash iteration, and with it the order in which lemmas are made.
  hsh::HashSet<const Term_*> all;
  for (const Term_* formula :
       {refiner->lin_init_relation(), refiner->lin_trans_relation(), refiner->lin_prop()}) {
    for (const Term_* t : get_fterms(tm, formula, f)) all.insert(t);
  }
  for (const Term_* t : all) fmul_terms.push_back(t);
  std::sort(fmul_terms.begin(), fmul_terms.end(), term_lt);
  (*logger)("IC3") << loglevel(4) << "* fmuls_cnt = " << fmul_terms.size() << endlog;
  (*logger)("IC3") << loglevel(5) << "[repopulate_fmul_terms:" << __LINE__
                   << "] fmul terms: " << outtermlist(tm, &fmul_terms) << endlog;
  // These are timed instances, unlike fmul_terms, which is why occurs() moves a term to its step
  // before looking it up.
  for (const Term_* t : get_fterms(tm, refiner->path_formula, f)) cex_fmuls.insert(t);
}

bool NraRefiner::requires_refinement() const {
  return nonlinear() && !fmul_terms.empty();
}

// A product counts at step k only if its instance there is in the path formula. With reduced
// assignments it must also be in reduced_fmuls, which smt_refine fills from the current
// assignment.
bool NraRefiner::occurs(const Term_* t, uint64_t k) {
  const Term_* tk = refiner->unroller->at_time(t, static_cast<int>(k));
  if (options->linearization.refine_reduced_assignment && !reduced_fmuls.contains(tk)) {
    return false;
  }
  return cex_fmuls.contains(tk);
}

void NraRefiner::add_starting_lemma(uint64_t k) {
  if (!nonlinear()) return;
  if (options->linearization.refine_add_initial_axioms > 0) {
    for (const Term_* t : fmul_terms) {
      const LemmaVector a = axioms.make_initial_axioms(t);
      for (uint64_t i = 0; i <= k; ++i) {
        if (!occurs(t, i)) continue;
        refiner->add_lemma(a, i);
        // The origin enters the frontier with no tangent lemma of its own, so later points stretch
        // the box from (0, 0).
        update_tangent_frontier(t, i, 0, 0);
      }
    }
  }
  if (options->linearization.refine_preprocess_bounds) add_bound_tangent_lemma(k);
}

void NraRefiner::print_stats() {
  if (!nonlinear()) return;
  (*logger)("IC3") << loglevel(4) << "* mult_tangnet_lemmas_cnt = " << tangent_lemma_count
                   << endlog;
  (*logger)("IC3") << loglevel(4) << "* mult_mono_lemmas_cnt = " << monotone_lemma_count << endlog;
}

void NraRefiner::update_tangent_frontier(const Term_* t, uint64_t k, const QNumber& a,
                                         const QNumber& b) {
  const Term_* tk = refiner->unroller->at_time(t, static_cast<int>(k));
  if (auto it = tangent_frontiers.find(tk); it != tangent_frontiers.end()) {
    it->second.update(a, b);
  } else {
    // The first point makes a box of zero width and height, so no default value is ever taken for
    // a covered range.
    tangent_frontiers[tk] = TangentFrontier{a, a, b, b};
  }
}

// The lemma is written over the untimed product and placed at step k by the refiner. The counter
// rises once per call, even for a point used before.
void NraRefiner::add_tangent(const Term_* t, uint64_t k, const QNumber& a, const QNumber& b) {
  refiner->add_lemma(axioms.make_tangent_lemma(t, a, b), k);
  ++tangent_lemma_count;
}

// Adds tangents where both factors sit at constant bounds. Bounds {1, 3} for x and {2} for y give
// the points (1, 2) and (3, 2).
void NraRefiner::add_bound_tangent_lemma(uint64_t k) {
  TermManager* tm = refiner->term_manager;
  const auto value = [&](const Term_* c) {
    const auto it = tm->number_values.find(c->get_symbol());
    // A bound has to be a number known to the term manager; any other term raises the error
    // instead of being read as some value.
    if (it == tm->number_values.end()) {
      throw Prover::error(
          "Linearization refinement failure: error adding tangent lemmas for simple bounds", -1);
    }
    return it->second;
  };
  for (const Term_* t : fmul_terms) {
    const Term_* x = t->get_child(0);
    const Term_* y = t->get_child(1);
    TangentPoints points;
    const auto bx = refiner->simple_bounds.find(x);
    const auto by = refiner->simple_bounds.find(y);
    if (bx != refiner->simple_bounds.end() && by != refiner->simple_bounds.end()) {
      for (const Term_* c : bx->second) {
        const QNumber a = value(c);
        // In a square both factors have the same value, so only diagonal points are useful: bounds
        // {1, 3} give (1, 1) and (3, 3), not (1, 3).
        if (x == y) {
          points.emplace_back(a, a);
          continue;
        }
        for (const Term_* d : by->second) points.emplace_back(a, value(d));
      }
    }
    for (uint64_t i = 0; i <= k; ++i) {
      if (!occurs(t, i)) continue;
      for (const auto& [a, b] : points) add_tangent(t, i, a, b);
      // With no bounds on one of the factors, points is empty and this call adds nothing.
      cover_tangent_frontier(t, i, points);
    }
  }
}

void NraRefiner::cover_tangent_frontier(const Term_* t, uint64_t k, const TangentPoints& points) {
  const Term_* tk = refiner->unroller->at_time(t, static_cast<int>(k));
  const auto it = tangent_frontiers.find(tk);
  // The whole list is computed before the loop widens the frontier, so the box does not move while
  // corners are being tested against it. With no frontier yet, the points (1, 2) and (3, 5) yield
  // the corners (1, 2), (1, 5), (3, 2) and (3, 5).
  const TangentPoints fresh =
      frontier_points(it == tangent_frontiers.end() ? nullptr : &it->second, points);
  for (const auto& [a, b] : fresh) {
    add_tangent(t, k, a, b);
    update_tangent_frontier(t, k, a, b);
  }
}

// Values are cached per timed instance and hold for one model only. The record keeps the untimed
// term along with its step, since lemmas are made over the former and placed by the latter.
FmulData NraRefiner::get_fmul_data(const Term_* t, uint64_t k) {
  const Term_* tk = refiner->unroller->at_time(t, static_cast<int>(k));
  if (const auto it = fmul_data.find(tk); it != fmul_data.end()) return it->second;
  LinearizationAbstractor* a = refiner->abstractor;
  // A factor over exp, log, sin, cos, tan or pi is read as the model holds
  // it: concretized, it names the true function, which the refinement
  // model has no value for (it read 0), and the lemmas would be made at a
  // point the model is not at, so that none ever excluded it.
  const auto factor = [&](uint64_t i) {
    const Term_* arg = tk->get_child(i);
    const Term_* plain = a->get_nta().conc(arg);
    return refiner->get_model_num(plain == arg ? a->get_nra().conc(arg) : arg, true);
  };
  const QNumber x = factor(0);
  const QNumber y = factor(1);
  const QNumber v = refiner->get_model_num(tk, true);
  // With factors 2 and 3 and a product value of 7 the deviation is 7 - 6 = 1; at 6 it is zero and
  // the product needs no refinement.
  const FmulData d{t, x, y, v, v - x * y, k};
  fmul_data[tk] = d;
  return d;
}

bool NraRefiner::smt_refine(uint64_t k) {
  if (!nonlinear()) return false;
  // Both caches describe the previous model. They must be emptied, and reduced_fmuls refilled,
  // before the first occurs() or get_fmul_data() call below, or old values would decide which
  // products are wrong.
  fmul_data.clear();
  reduced_fmuls.clear();
  const LinearizationOptions& o = options->linearization;
  if (o.refine_reduced_assignment) {
    NraAbstractor& nra = refiner->abstractor->get_nra();
    for (const Term_* l : refiner->reduced_assignment) {
      for (const Term_* t : get_fterms(nra.get_term_manager(), l, nra.get_fmul_symbol())) {
        reduced_fmuls.insert(t);
      }
    }
  }
  std::vector<FmulData> wrong;
  for (const Term_* t : fmul_terms) {
    for (uint64_t i = 0; i <= k; ++i) {
      if (!occurs(t, i)) continue;
      FmulData d = get_fmul_data(t, i);
      if (!d.deviation.is_zero()) wrong.push_back(d);
    }
  }
  if (wrong.empty()) return false;
  bool done = o.refine_monotone && smt_refine_monotone(k);
  if (o.refine_tangent) {
    // The call stands left of || so that it runs for every wrong product; the other way round, a
    // done that is already true would skip it.
    for (const FmulData& d : wrong) done = smt_refine_tangent(d) || done;
  }
  // Some product is wrong but no lemma was made, as when both refinements are switched off.
  // Returning true would claim progress although nothing excludes the model.
  if (!done) throw Prover::error("Linearization refinement failure: ", -1);
  return true;
}

bool NraRefiner::smt_refine_monotone(uint64_t k) {
  std::vector<std::pair<FmulData, FmulData>> conflicts;
  const auto consider = [&](const FmulData& d1, const FmulData& d2) {
    // Two products with right values cannot contradict monotonicity, so at least one must be
    // wrong.
    if ((!d1.deviation.is_zero() || !d2.deviation.is_zero()) && is_monotone_conflict(d1, d2)) {
      conflicts.emplace_back(d1, d2);
    }
  };
  // Both orders of each pair are visited, because is_monotone_conflict takes its first argument as
  // the smaller product.
  for (const Term_* t1 : fmul_terms) {
    for (const Term_* t2 : fmul_terms) {
      if (t1 == t2) continue;
      for (uint64_t i = 0; i <= k; ++i) {
        if (occurs(t1, i) && occurs(t2, i)) consider(get_fmul_data(t1, i), get_fmul_data(t2, i));
      }
    }
  }
  // Compares products across neighbouring steps. A term may meet itself here, as its value at step
  // i and at step i + 1 belong to different instances. Only terms accepted by is_cur take part,
  // since the second one is moved to its next-state form for the lemma.
  if (k > 0) {
    TermList current;
    for (const Term_* t : fmul_terms) {
      if (refiner->is_cur(t)) current.push_back(t);
    }
    for (const Term_* t1 : current) {
      for (const Term_* t2 : current) {
        for (uint64_t i = 0; i < k; ++i) {
          if (occurs(t1, i) && occurs(t2, i + 1)) {
            consider(get_fmul_data(t1, i), get_fmul_data(t2, i + 1));
          }
        }
      }
    }
  }
  for (const auto& [d1, d2] : conflicts) {
    // For a conflict between steps 2 and 3 the lemma relates d1's term to the next-state form of
    // d2's term and is placed at step 2, so it spans both.
    const Term_* m2 = d1.step != d2.step ? refiner->model_manager->next(d2.fmul) : d2.fmul;
    refiner->add_lemma(axioms.make_monotone_lemma(d1.fmul, m2), d1.step);
    ++monotone_lemma_count;
  }
  return !conflicts.empty();
}

bool NraRefiner::smt_refine_tangent(const FmulData& d) {
  const LinearizationOptions& o = options->linearization;
  const TangentChoice choice{o.refine_tangent_rounding, o.refine_tangent_triple,
                             o.refine_rational_approx};
  const TangentPoints points = tangent_points(d, choice, logger, refiner->rational_approximator);
  for (const auto& [a, b] : points) add_tangent(d.fmul, d.step, a, b);
  if (o.refine_tangent_frontier) cover_tangent_frontier(d.fmul, d.step, points);
  // tangent_points gives at least one main point under every choice, so a wrong product handed in
  // here gets a lemma.
  return !points.empty();
}

// Works by congruence: once x equals a constant c, F(x, y) equals F(c, y), which an equation here
// sets to c·y. The closing disjunction forces x or y onto such a constant, so F agrees with the
// true product in any model, while every formula multiplies by constants only.
TermList multiplication_lines(TermManager* m, const Symbol* f, const Term_* x, const Term_* y,
                              const QNumber& vx, const QNumber& vy) {
  const Term_* zero = m->make_number(0);
  const Term_* one = m->make_number(1);
  const Term_* minus_one = m->make_number(-1);
  // The lines for 0, 1 and -1 are written out regardless, so a model value equal to one of them
  // adds no line of its own.
  const auto special = [](const QNumber& v) { return v.is_zero() || v == 1 || v == -1; };
  const auto F = [&](const Term_* a, const Term_* b) { return m->make_term(f, {a, b}); };
  const bool square = x == y;
  const Term_* nx = m->make_number(vx);
  const Term_* ny = m->make_number(vy);
  // a * b is the product c * t: the product made first.
  const auto scaled = [&](const Term_* a, const Term_* b, const Term_* c, const Term_* t) {
    const Term_* ct = m->make_times(c, t);
    return m->make_equal(F(a, b), ct);
  };
  TermList out{m->make_equal(F(x, zero), zero), m->make_equal(F(x, one), x),
               scaled(x, minus_one, minus_one, x)};
  if (!square) {
    out.push_back(m->make_equal(F(zero, y), zero));
    out.push_back(m->make_equal(F(one, y), y));
    out.push_back(scaled(minus_one, y, minus_one, y));
  }
  // In a square the other factor is x itself, so the line for vx reads F(vx, x) = vx·x.
  const Term_* w = square ? x : y;
  if (!special(vx)) out.push_back(scaled(nx, w, nx, w));
  if (!square && !special(vy)) out.push_back(scaled(x, ny, ny, x));
  const Term_* x_minus_one = m->make_equal(x, minus_one);
  const Term_* x_one = m->make_equal(x, one);
  const Term_* lines = m->make_or(m->make_or(m->make_equal(x, zero), x_one), x_minus_one);
  if (!special(vx)) lines = m->make_or(lines, m->make_equal(x, nx));
  if (!square) {
    lines = m->make_or(lines, m->make_equal(y, zero));
    lines = m->make_or(lines, m->make_equal(y, one));
    lines = m->make_or(lines, m->make_equal(y, minus_one));
    if (!special(vy)) lines = m->make_or(lines, m->make_equal(y, ny));
  }
  // For x = 3 and y = 1/2 this has eight cases: x in {0, 1, -1, 3} or y in {0, 1, -1, 1/2}. With
  // vx = 1 there are seven.
  out.push_back(lines);
  return out;
}

// False does not show that the path is spurious: only assignments on the multiplication lines are
// searched.
bool NraRefiner::try_find_model(uint64_t k) {
  TermManager* tm = refiner->term_manager;
  // The environment is kept between calls and only its assertions are reset. It has its own term
  // manager m, so every term from tm has to be copied before it is used in it.
  if (refiner->sat_env == nullptr) {
    refiner->sat_env = std::make_unique<brox::Environment>(refiner->solver_config, true);
  } else {
    refiner->sat_env->reset_assertions();
  }
  brox::Environment& env = *refiner->sat_env;
  TermManager* m = env.get_term_manager();
  const TermList& literals = options->linearization.refine_sat_strategy_reduced_assignment
                                 ? refiner->reduced_assignment
                                 : refiner->bool_assignment;
  for (const Term_* l : literals) env.assert_formula(m->copy_term(tm, l));
  std::vector<const Symbol*> copied;
  // The formulas below are built directly in m and need m's own multiplication symbol, the same
  // one that the copied literals use.
  m->copy_symbols(tm, {refiner->abstractor->get_nra().get_fmul_symbol()}, copied);
  const Symbol* f = copied[0];
  hsh::HashSet<const Term_*> asserted;
  for (const Term_* t : fmul_terms) {
    for (uint64_t i = 0; i <= k; ++i) {
      if (!occurs(t, i)) continue;
      const FmulData d = get_fmul_data(t, i);
      const Term_* tk = refiner->unroller->at_time(t, static_cast<int>(i));
      const Term_* x = m->copy_term(tm, tk->get_child(0));
      const Term_* y = m->copy_term(tm, tk->get_child(1));
      for (const Term_* formula : multiplication_lines(m, f, x, y, d.x_value, d.y_value)) {
        // Products that share a factor give some equal formulas: x·y and x·z both yield F(x, 0) =
        // 0. The set keeps them from being asserted twice.
        if (asserted.insert(formula).second) env.assert_formula(formula);
      }
    }
  }
  return env.check() == 1;
}

}  // namespace brox::ic3
