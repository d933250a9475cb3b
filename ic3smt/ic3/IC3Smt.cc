#include "ic3smt/ic3/IC3Smt.h"

#include <algorithm>
#include <iterator>

#include "ic3smt/live/LiveRefiner.h"
#include "ic3smt/model/ModelManager.h"
#include "ic3smt/options/OptionsManager.h"
#include "smtsolver/foundation/Exception.h"
#include "smtsolver/foundation/Logger.h"
#include "smtsolver/terms/TermManager.h"

namespace brox::ic3 {

void IC3SmtInitializer::init(IC3State* s) {
  IC3SatInitializer::init(s);
  ModelManager* mm = s->model;
  mm->remove_ites();
  const size_t idx = static_cast<size_t>(s->prop_idx);
  // The counter stays in the model after a run; a later run on the same
  // model counts on it again rather than failing on a second set-up. The
  // flag form of k-liveness without k-zeno does not use it, and there it
  // must not exist, nor in liveness to safety: a real state variable that no bad condition bounds
  // takes a new value in every predecessor, and the core would block
  // cubes that differ only in it for ever.
  const LivenessOptions& live = s->options->live;
  const bool kzeno = mm->get_kzeno_time_var() != nullptr && live.kzeno_enabled;
  if (mm->properties()[idx].property_kind == Property::LIVENESS && live.mode == 2 &&
      (kzeno || live.klive_use_counter) && !mm->get_klive_data(idx).initialized) {
    mm->setup_klive(idx, kzeno, live.kzeno_increment_frequency < 0);
  }
  atoms.clear();
  formula_atoms.clear();
  added_atoms.clear();
}

void IC3SmtInitializer::operator()() {
  IC3SatInitializer::operator()();
  ModelManager* mm = state->model;
  TermManager* tm = mm->get_term_manager();
  hsh::HashSet<const Term_*> seen;
  TermList found;
  collect_atoms(tm, mm->init(), seen, found);
  collect_atoms(tm, mm->trans(), seen, found);
  collect_atoms(tm, mm->properties()[state->prop_idx].formula, seen, found);
  std::sort(found.begin(), found.end(), term_lt);
  for (const Term_* a : found) {
    atoms.insert(a);
    formula_atoms.insert(a);
    state->solver->ensure_var(a);
  }
}

void IC3SmtInitializer::add_atoms(const Cube& lits) {
  for (TheoryLit l : lits) {
    if (atoms.insert(l.atom()).second) state->solver->ensure_var(l.atom());
  }
}

void IC3SmtInitializer::add_atoms(const TermList& terms) {
  TermManager* tm = state->model->get_term_manager();
  Cube lits;
  for (const Term_* t : terms) lits.push_back(literal_of(tm, t));
  add_atoms(lits);
}

void IC3SmtInitializer::add_formula_atoms(const TermList& formulas) {
  TermManager* tm = state->model->get_term_manager();
  hsh::HashSet<const Term_*> seen;
  TermList found;
  for (const Term_* f : formulas) collect_atoms(tm, f, seen, found);
  std::sort(found.begin(), found.end(), term_lt);
  for (const Term_* a : found) {
    formula_atoms.insert(a);
    added_atoms.insert(a);
  }
  add_atoms(found);
}

bool IC3SmtModelExtractor::is_state(const Term_* atom) {
  ModelManager* mm = state->model;
  return mm->is_state_predicate(atom, true) && !mm->is_input_predicate(atom);
}

void IC3SmtModelExtractor::init(IC3State* s) {
  IC3ModelExtractor::init(s);
  state_atoms.clear();
}

bool IC3SmtModelExtractor::operator()(int, Cube& state_cube, Cube& others) {
  for (const Term_* a : initializer->atoms) {
    const lbool v = state->solver->get_model_value(TheoryLit(a));
    if (v == l_Undef) continue;
    const TheoryLit l(a, v == l_False);
    auto [it, fresh] = state_atoms.insert({a, false});
    if (fresh) it->second = is_state(a);
    (it->second ? state_cube : others).push_back(l);
  }
  return true;
}

bool IC3SmtModelExtractor::get_state_values(PushWitness& out) {
  IC3SatSolver* solver = state->solver;
  if (!solver->build_smt_model()) return false;
  TermManager* tm = state->model->get_term_manager();
  for (const Term_* v : state->model->statevars()) {
    const DataType* sort = v->get_type();
    if (sort != tm->bool_type && sort != tm->int_type && sort != tm->rat_type) continue;
    if (const Term_* value = solver->get_smt_model_value(v)) out.add_value(v, value);
  }
  return !out.empty();
}

void IC3SmtModelGeneralizer::init(IC3State* s) {
  IC3SatModelGeneralizer::init(s);
  reset();
}

void IC3SmtModelGeneralizer::reset() {
  preimage = std::make_unique<SmtPreimage>(state->model, state->options);
  preimage->set_formula_atoms(&initializer->formula_atoms);
  preimage->set_kept_atoms(&initializer->added_atoms);
}

// A bad cube is blocked as a set of states: an atom that also reads inputs
// would put the input into a lemma, which no invariant may mention. The
// atoms over state variables alone decide the property; the cube is taken
// from them, shrunk by the same cores, once a solve has seen them leave it.
void IC3SmtModelGeneralizer::keep_state_atoms(int frame, const Cube& state_cube, Cube& out) {
  ModelManager* mm = state->model;
  auto over_state = [mm](TheoryLit l) { return mm->is_state_predicate(l.atom(), false); };
  if (std::all_of(out.begin(), out.end(), over_state)) return;
  Cube atoms;
  std::copy_if(state_cube.begin(), state_cube.end(), std::back_inserter(atoms), over_state);
  const int64_t failures = max_failures, iterations = max_iterations;
  max_failures = std::max<int64_t>(failures, 1);
  max_iterations = std::max<int64_t>(iterations, 1);
  Cube shrunk;
  const bool bad = generalize_model_uc(frame, atoms, Cube(), nullptr, shrunk);
  max_failures = failures;
  max_iterations = iterations;
  if (bad) out = shrunk;
}

void IC3SmtModelGeneralizer::operator()(int frame, const Cube& state_cube, const Cube& others,
                                        const Cube* successor, Cube& out) {
  if (successor == nullptr) {
    IC3SatModelGeneralizer::operator()(frame, state_cube, others, nullptr, out);
    keep_state_atoms(frame, state_cube, out);
  } else {
    TimeAccumulator timer(state->generalize_model_time, state->options->timing);
    if (state->model->get_features() == FEAT_BOOL) {
      out = state_cube;
    } else {
      ++num_preimages;
      {
        TimeAccumulator ptimer(preimage_time);
        (*preimage)(state_cube, others, *successor, out);
      }
      std::sort(out.begin(), out.end(), cube_lt);
      out.erase(std::unique(out.begin(), out.end()), out.end());
    }
  }
  (*state->logger)("IC3") << loglevel(5) << "preimage: " << outcube{state->model, out} << endlog;
  initializer->add_atoms(out);
}

void IC3SmtCubeGeneralizer::init(IC3State* s) {
  IC3Module::init(s);
  ranks.clear();
  halves_last = true;
  mapper = std::make_unique<la::LinearTermMapper>(s->model->get_term_manager());
  generalizer.reset();
  // The bounds are widened by its queries with or without interpolation.
  generalizer = std::make_unique<SmtGeneralizer>(s->model, s->options);
}

namespace {
// Pops a query's frame and cube on every exit.
struct EndCompute {
  SmtGeneralizer& g;
  ~EndCompute() { g.end_compute(); }
};
}  // namespace

void add_previous_frame(SmtGeneralizer& g, const IC3State& s, int k) {
  if (k == 1) {
    g.add_init();
    return;
  }
  for (size_t i = k > 1 ? static_cast<size_t>(k - 1) : s.frames.size(); i < s.frames.size(); ++i) {
    for (const FrameCube& fc : s.frames[i]) {
      if (fc.active) g.add_frame_cube(fc.cube);
    }
  }
}

bool IC3SmtCubeGeneralizer::pushable(SmtGeneralizer& g, const Cube& cube, int k) {
  g.begin_compute();
  const EndCompute end{g};
  add_previous_frame(g, *state, k + 1);
  g.add_frame_cube(cube);
  return g.is_unreachable(cube);
}

bool IC3SmtCubeGeneralizer::widen_pushable(SmtGeneralizer& g, Cube& cube, int k) {
  g.begin_compute();
  const EndCompute end{g};
  add_previous_frame(g, *state, k + 1);
  g.add_frame_cube(cube);
  Cube candidate;
  const bool widened = g.compute(cube, candidate);
  if (!g.last_unreachable()) return false;
  // A widening with more literals than the cube holds bounds the cube
  // only implies, over atoms the main solver may not know yet: every model
  // cube grows by them and the core has more literals to drop, so the
  // cube is kept as it is.
  if (widened && candidate.size() <= cube.size() && !state->is_initial(candidate)) {
    accept(cube, candidate);
  }
  return true;
}

void IC3SmtCubeGeneralizer::accept(Cube& cube, Cube& candidate) {
  ++num_generalizations;
  std::sort(candidate.begin(), candidate.end(), cube_lt);
  cube = candidate;
  initializer->add_atoms(cube);
}

namespace {

// A real bound "t <= c", "t < c", "t >= c" or "t > c" read off a literal
// whose atom compares a term with a numeral.
struct RealBound {
  const Term_* term = nullptr;
  QNumber constant;
  bool upper = false;
  bool strict = false;
};

bool real_bound_of(TermManager* tm, TheoryLit l, RealBound& out) {
  const Term_* a = l.atom();
  if (a->get_arity() != 2 || a->get_symbol() != tm->rat_leq_symbol) return false;
  for (int side = 0; side < 2; ++side) {
    const auto it = tm->number_values.find(a->get_child(side)->get_symbol());
    if (it == tm->number_values.end()) continue;
    out.term = a->get_child(1 - side);
    if (tm->number_values.find(out.term->get_symbol()) != tm->number_values.end()) return false;
    out.constant = it->second;
    // (<= t c) says t <= c, negated t > c; (<= c t) says t >= c, negated
    // t < c.
    out.upper = (side == 1) != l.negative();
    out.strict = l.negative();
    return true;
  }
  return false;
}

TheoryLit bound_literal(TermManager* tm, const Term_* t, const QNumber& c, bool upper,
                        bool strict) {
  const Term_* n = tm->make_number(c);
  if (upper) {
    return strict ? TheoryLit(tm->make_leq(n, t), true) : TheoryLit(tm->make_leq(t, n), false);
  }
  return strict ? TheoryLit(tm->make_leq(t, n), true) : TheoryLit(tm->make_leq(n, t), false);
}

QNumber ceiling(const QNumber& x) {
  return x.neg().floor().neg();
}

}  // namespace

// A real bound approached step by step, such as x <= 2 - 2^-k, yields one
// lemma per step whose constants need ever more digits, while the bound
// that the steps approach (x < 2) blocks them all. Rounding the constant
// outwards to a multiple of 2^-j for j = 0, 1, ... gives cubes that shrink
// as j grows (non-strict before strict at each j). Each candidate is asked
// relative to its own clause, which keeps x >= 2 when only the frames
// below x < 2 hold it; that makes the order only nearly monotone, so the
// bisection finds a round candidate rather than the roundest, and the one
// taken has passed its own check.
void IC3SmtCubeGeneralizer::widen_bounds(SmtGeneralizer& g, Cube& cube, int k) {
  TermManager* tm = state->model->get_term_manager();
  bool open = false;
  for (size_t i = 0; i < cube.size(); ++i) {
    RealBound b;
    if (!real_bound_of(tm, cube[i], b) || b.constant.is_integer()) continue;
    if (b.constant.get_den() < QNumber(min_bound_den)) continue;
    // The candidates, widest first, each strictly wider than the literal.
    std::vector<std::pair<QNumber, bool>> cands;
    const QNumber den = b.constant.get_den();
    for (QNumber scale(1);; scale *= QNumber(2)) {
      const QNumber scaled = b.constant * scale;
      const QNumber r = (b.upper ? ceiling(scaled) : scaled.floor()) / scale;
      const bool fresh = cands.empty() || !(cands.back().first == r);
      if (!(b.upper ? b.constant < r : r < b.constant)) {
        // The constant itself: wider only as the non-strict form of a
        // strict bound.
        if (b.strict && fresh) cands.emplace_back(r, false);
        break;
      }
      if (fresh) {
        cands.emplace_back(r, false);
        cands.emplace_back(r, true);
      }
      if (den < scale) break;
    }
    if (cands.empty()) continue;
    if (widen_literal(g, cube, k, i, cands.size(), open, [&](size_t n) {
          return bound_literal(tm, b.term, cands[n].first, b.upper, cands[n].second);
        })) {
      ++num_bound_widenings;
    }
  }
  end_widening(g, cube, open);
}

bool IC3SmtCubeGeneralizer::widen_literal(SmtGeneralizer& g, Cube& cube, int k, size_t i,
                                          size_t count, bool& open,
                                          const std::function<TheoryLit(size_t)>& literal) {
  if (!open) {
    g.begin_compute();
    add_previous_frame(g, *state, k);
    open = true;
  }
  auto candidate = [&](size_t n) {
    Cube c = cube;
    c[i] = literal(n);
    return c;
  };
  size_t lo = 0, hi = count;
  while (lo < hi) {
    const size_t mid = (lo + hi) / 2;
    const Cube c = candidate(mid);
    if (!state->is_initial(c) && g.is_unreachable_alone(c)) {
      hi = mid;
    } else {
      lo = mid + 1;
    }
  }
  if (lo == count) return false;
  cube = candidate(lo);
  return true;
}

void IC3SmtCubeGeneralizer::end_widening(SmtGeneralizer& g, Cube& cube, bool open) {
  if (!open) return;
  g.end_compute();
  // A widened literal may have become one the cube already holds.
  std::sort(cube.begin(), cube.end(), cube_lt);
  cube.erase(std::unique(cube.begin(), cube.end()), cube.end());
  initializer->add_atoms(cube);
}

namespace {

// A bound or relation "sum <= c", "sum < c", "sum >= c" or "sum > c" of a
// real literal, as the mapper reads it; false for anything else.
bool real_form_of(TermManager* tm, la::LinearTermMapper& mapper, TheoryLit l, la::LinearTerm& out) {
  using LT = la::LinearTerm;
  const Term_* a = l.atom();
  if (a->get_arity() != 2 || a->get_symbol() != tm->rat_leq_symbol) return false;
  try {
    out = mapper.make_linear(a, l.negative());
  } catch (const Exception&) {
    return false;
  }
  return !out.coeffs_.empty() &&
         (out.op_ == LT::LT || out.op_ == LT::LEQ || out.op_ == LT::GT || out.op_ == LT::GEQ);
}

}  // namespace

std::vector<TheoryLit> rounder_relations(TermManager* tm, la::LinearTermMapper& mapper,
                                         const Cube& cube, size_t index, int64_t min_den) {
  using LT = la::LinearTerm;
  std::vector<TheoryLit> out;
  LT rel;
  if (!real_form_of(tm, mapper, cube[index], rel) || rel.coeffs_.size() < 2) return out;
  QNumber top(0);
  for (const auto& t : rel.coeffs_.terms()) top = std::max(top, abs(t.coeff));
  const bool fine =
      std::any_of(rel.coeffs_.terms().begin(), rel.coeffs_.terms().end(),
                  [&](const auto& t) { return !((t.coeff / top).get_den() < QNumber(min_den)); });
  if (!fine) return out;
  // The cube's bounds on single variables: x >= lo and x <= hi.
  hsh::HashMap<int32_t, QNumber> lo, hi;
  for (TheoryLit l : cube) {
    LT b;
    if (!real_form_of(tm, mapper, l, b) || b.coeffs_.size() != 1) continue;
    const auto& t = b.coeffs_.terms().front();
    const QNumber v = b.constant_ / t.coeff;
    const bool upper = (b.op_ == LT::LT || b.op_ == LT::LEQ) == (t.coeff.sign() > 0);
    const auto [it, fresh] = (upper ? hi : lo).insert({t.var, v});
    if (!fresh && (upper ? v < it->second : it->second < v)) it->second = v;
  }
  // As sum b_i x_i <= d (or <), the largest |b_i| being 1.
  const bool upper = rel.op_ == LT::LT || rel.op_ == LT::LEQ;
  const bool strict = rel.op_ == LT::LT || rel.op_ == LT::GT;
  const QNumber scale = upper ? top : top.neg();
  const QNumber d = rel.constant_ / scale;
  for (QNumber s(1); !(top < s); s *= QNumber(2)) {
    QNumber shift(0);
    bool changed = false;
    const Term_* sum = nullptr;
    for (const auto& t : rel.coeffs_.terms()) {
      const QNumber c = t.coeff / scale;
      QNumber c2 = c;
      if (!(c * s).is_integer()) {
        // Where x >= lo, a smaller coefficient changes the sum by at most
        // (c2 - c) lo; where x <= hi, a larger one by (c2 - c) hi.
        if (const auto it = lo.find(t.var); it != lo.end()) {
          c2 = (c * s).floor() / s;
          shift += (c2 - c) * it->second;
        } else if (const auto jt = hi.find(t.var); jt != hi.end()) {
          c2 = ceiling(c * s) / s;
          shift += (c2 - c) * jt->second;
        }
      }
      changed = changed || !(c2 == c);
      if (c2.sign() == 0) continue;
      const Term_* x = mapper.term(t.var);
      const Term_* m = c2 == QNumber(1) ? x : tm->make_times(tm->make_number(c2), x);
      sum = sum == nullptr ? m : tm->make_plus(sum, m);
    }
    if (!changed) continue;
    if (sum == nullptr) break;
    const Term_* n = tm->make_number(ceiling((d + shift) * s) / s);
    const TheoryLit l =
        strict ? TheoryLit(tm->make_leq(n, sum), true) : TheoryLit(tm->make_leq(sum, n), false);
    if (out.empty() || !(out.back() == l)) out.push_back(l);
  }
  return out;
}

// A relation approached step by step through its direction, such as
// (1 - 2^-k) x0 - x1 <= c_k for k = 1, 2, ..., yields one lemma per step
// whose coefficients need ever more digits, while a rounder direction can
// block them all. As for the bounds, the first candidate that stays
// blocked is found by bisection.
void IC3SmtCubeGeneralizer::widen_coefficients(SmtGeneralizer& g, Cube& cube, int k) {
  TermManager* tm = state->model->get_term_manager();
  bool open = false;
  for (size_t i = 0; i < cube.size(); ++i) {
    const std::vector<TheoryLit> cands =
        rounder_relations(tm, *mapper, cube, i, min_coefficient_den);
    if (cands.empty()) continue;
    if (widen_literal(g, cube, k, i, cands.size(), open, [&](size_t n) { return cands[n]; })) {
      ++num_coefficient_widenings;
    }
  }
  end_widening(g, cube, open);
}

bool IC3SmtCubeGeneralizer::equality_half_last(TheoryLit l) {
  if (!halves_last) return false;
  if (initializer == nullptr) return true;
  TermManager* tm = state->model->get_term_manager();
  const Term_* x = l.atom()->get_child(0);
  const Term_* y = l.atom()->get_child(1);
  const hsh::HashSet<const Term_*>& atoms = initializer->formula_atoms;
  return !atoms.contains(tm->make_equal(x, y)) && !atoms.contains(tm->make_equal(y, x));
}

int IC3SmtCubeGeneralizer::rank(TheoryLit l) {
  const Term_* a = l.atom();
  if (a->get_arity() == 0) return 0;
  const auto [it, fresh] = ranks.insert({a, max_rank});
  if (!fresh) return it->second;
  TermManager* tm = state->model->get_term_manager();
  if (a->get_arity() != 2 || tm->is_int_modular_congruence(a->get_symbol())) return max_rank;
  const DataType* sort = a->get_child(0)->get_type();
  if (sort != tm->int_type && sort != tm->rat_type) return max_rank;
  try {
    if (mapper->make_linear(a, false).coeffs_.size() == 1) it->second = 0;
  } catch (const Exception&) {
  }
  return it->second;
}

void IC3SmtCubeGeneralizer::operator()(Cube& cube, int& k) {
  if (state->model->get_features() == FEAT_BOOL) return;
  TimeAccumulator timer(generalization_time);
  SmtGeneralizer& g = *generalizer;
  if (!enabled) {
    widen_bounds(g, cube, k);
    widen_coefficients(g, cube, k);
    return;
  }
  Cube wide;
  bool widened = false;
  {
    g.begin_compute();
    const EndCompute end{g};
    add_previous_frame(g, *state, k);
    widened = g.compute(cube, wide) && !state->is_initial(wide);
  }
  // Against frame k - 1 alone the interpolant is the widest cube that frame
  // cannot reach: its clause is the tightest bound the frame allows and may
  // never hold relative to frame k, so it never moves up, and a bound
  // approached step by step gets one such lemma a frame for ever. When that
  // clause cannot move up but the cube's own clause can, widen against
  // frame k and the cube's clause instead: the wider cube's clause is
  // inductive relative to frame k as well (its negation lies inside the
  // cube's), so it can be pushed.
  // Most cubes' own clauses cannot move up, so that is asked first.
  if (k >= 1 && pushable(g, cube, k) && (!widened || !pushable(g, wide, k)) &&
      widen_pushable(g, cube, k)) {
    widen_bounds(g, cube, k);
    widen_coefficients(g, cube, k);
    return;
  }
  if (widened) accept(cube, wide);
  widen_bounds(g, cube, k);
  widen_coefficients(g, cube, k);
}

int IC3SmtCexHandler::operator()(CubeList& out) {
  model_built = false;
  return IC3SatCexHandler::operator()(out);
}

TheoryLit IC3SmtCexHandler::make_model_equal(const Term_* var, const Term_* value) {
  TermManager* tm = state->model->get_term_manager();
  return literal_of(tm, make_value_equal(tm, var, value));
}

void IC3SmtCexHandler::get_cex_state(Unroller& u, IC3SatSolver& solver, int step, Cube& out) {
  if (!model_built) {
    model_built = true;
    solver.build_smt_model();
  }
  ModelManager* mm = state->model;
  for (const TermList* vars : {&mm->statevars(), &mm->inputs()}) {
    for (const Term_* v : *vars) {
      const Term_* at = u.at_time(v, step);
      if (at == nullptr) continue;
      const Term_* value = solver.get_smt_model_value(at);
      if (value == nullptr) continue;
      out.push_back(make_model_equal(v, value));
    }
  }
}

void IC3SmtCexHandler::get_cex_inputs(const Cube&, Unroller& u, IC3SatSolver& solver, int step,
                                      Cube& out) {
  get_cex_state(u, solver, step, out);
}

bool IC3SmtCubeBlocker::operator()(const Cube& cube, int k) {
  if (!enabled) return false;
  std::vector<TheoryLit>& a = state->assumptions;
  a.clear();
  a.push_back(~state->trans_label);
  a.push_back(~state->bad_label);
  a.push_back(k == 0 ? state->init_label : ~state->init_label);
  for (size_t i = 0; i < state->frame_labels.size(); ++i) {
    a.push_back(static_cast<int>(i) < k ? ~state->frame_labels[i] : state->frame_labels[i]);
  }
  a.insert(a.end(), cube.begin(), cube.end());
  return !state->solve(a, false);
}

IC3SmtLiveHandler::IC3SmtLiveHandler() = default;

IC3SmtLiveHandler::~IC3SmtLiveHandler() = default;

void IC3SmtLiveHandler::init(IC3State* s) {
  IC3SatLiveHandler::init(s);
  first_bound = true;
  bound_steps = 0;
  bound_switch = nullptr;
  klive = s->model->get_klive_data(static_cast<size_t>(s->prop_idx));
  refiner.reset();
  if (mode() == 1) {
    refiner = std::make_unique<LiveRefiner>(s->logger, s->model, s->options, nullptr, encoder.get(),
                                            current_property, false);
  }
}

void IC3SmtLiveHandler::encode_l2s() {
  encoder->encode(predicates, ranking_relations);
  add_encoding();
  if (cube_generalizer != nullptr && cube_generalizer->generalizer != nullptr) {
    cube_generalizer->generalizer->add_constraints(encoder->get_init(), encoder->get_trans());
  }
  initializer->add_formula_atoms({encoder->get_init(), encoder->get_trans(), encoder->get_prop()});
}

void IC3SmtLiveHandler::operator()() {
  // The preimage eliminates the next-state copies of every state variable,
  // the ones made since it was built included. Under liveness it projects
  // every step literal: leaving out those the transition does not need
  // made one liveness-to-safety run four times slower, another (a growing
  // integer system bounded to ten frames, 0.5 s) never ended, and won none.
  if (model_generalizer != nullptr) {
    model_generalizer->reset();
    model_generalizer->preimage->set_kept_atoms(nullptr);
  }
  // The halves of a cube's equalities stay among its other literals in the
  // blocking queries: assumed last, they made one liveness-to-safety run
  // sixteen times slower, another over twenty seconds, and won little.
  if (cube_generalizer != nullptr) cube_generalizer->halves_last = false;
  if (mode() == 1) {
    // On the copy of liveness to safety the preimage projects from the
    // formulas' atoms only a cube over the cap: projecting every real cube
    // so lost a liveness file there and won none.
    if (model_generalizer != nullptr) {
      model_generalizer->preimage->set_formula_atoms(&initializer->formula_atoms, false);
    }
    TermManager* tm = state->model->get_term_manager();
    get_predicates(tm, state->model->init(), predicates, false);
    get_predicates(tm, current_property, predicates, false);
    encode_l2s();
    return;
  }
  if (mode() != 2) return;
  if (state->model->get_kzeno_time_var() != nullptr && state->options->live.kzeno_enabled) {
    increment_kzeno();
  } else {
    increment_klive();
  }
  last_k = k;
}

void IC3SmtLiveHandler::increment_klive() {
  if (!state->options->live.klive_use_counter) {
    const Term_* flag = increment();
    add();
    // The flag is a state variable of its own: cubes must be able to say it.
    initializer->add_formula_atoms({flag, getnext(flag), sample_def});
    return;
  }
  ++k;
  TermManager* tm = state->model->get_term_manager();
  const Term_* c = klive.counter;
  current_property = tm->make_leq(c, tm->make_number(k));
  add_new_bad(tm->make_not(current_property));
}

void IC3SmtLiveHandler::add_new_bad(const Term_* bad) {
  if (bound_switch != nullptr) {
    bad = state->model->get_term_manager()->make_and(bound_switch, bad);
  }
  IC3SatLiveHandler::add_new_bad(bad);
  initializer->add_formula_atoms({bad});
}

void IC3SmtLiveHandler::add_to_trans(const TermList& terms) {
  for (const Term_* t : terms) state->solver->add_formula(t, TheoryLit());
  initializer->add_formula_atoms(terms);
}

// f = N >= 0 raises the time bound on every (N + 1)-th step: by a positive
// increment, or else above a counterexample that outlasted it. A bound that
// is never raised keeps k-zeno sound; it only counts fewer samples.
void IC3SmtLiveHandler::increment_kzeno() {
  const int32_t f = state->options->live.kzeno_increment_frequency;
  const int32_t i = state->options->live.kzeno_increment;
  if (first_bound) {
    first_bound = false;
    multiplier = QNumber(1);
    current_property = state->model->get_term_manager()->make_not(klive.sample_var);
    if (f >= 0) raise_bound();
  } else if (f >= 0) {
    bool raise = true;
    if (f != 0) raise = bound_steps++ == f;
    if (raise) {
      bound_steps = 0;
      QNumber t, b;
      if (i > 0) {
        multiplier = multiplier + QNumber(i);
        raise_bound();
      } else if (check_time_bound_violation(t, b)) {
        multiplier = kzeno_cex_multiplier(t, b, i);
        raise_bound();
      }
    }
  }
  increment_klive();
}

// The core records a counterexample only once it is confirmed, so the
// path under examination is rebuilt from the obligation chain instead.
bool IC3SmtLiveHandler::check_time_bound_violation(QNumber& t, QNumber& b) {
  trace.clear();
  if (examined == nullptr || cex_handler == nullptr) return false;
  CubeList chain;
  for (const ProofObligation* p = examined; p != nullptr; p = p->next) chain.push_back(*p->cube);
  struct Restore {
    CubeList& a;
    CubeList& b;
    ~Restore() { a.swap(b); }
  } restore{state->cex_trace, chain};
  state->cex_trace.swap(chain);
  (*cex_handler)(trace);
  ModelManager* mm = state->model;
  return kzeno_bound_violated(mm->get_term_manager(), klive, mm->get_kzeno_time_var(), trace,
                              multiplier, t, b);
}

namespace {

const QNumber* numeral_value(TermManager* tm, const Term_* t) {
  const auto it = tm->number_values.find(t->get_symbol());
  return it != tm->number_values.end() ? &it->second : nullptr;
}

// The numeral that an equality literal of the step gives the variable.
const QNumber* value_in_step(TermManager* tm, const Cube& step, const Term_* var) {
  for (TheoryLit l : step) {
    const Term_* a = l.atom();
    if (l.negative() || a->get_arity() != 2) continue;
    if (a->get_symbol() != tm->rat_equal_symbol && a->get_symbol() != tm->int_equal_symbol) {
      continue;
    }
    for (int side = 0; side < 2; ++side) {
      if (a->get_child(side) != var) continue;
      if (const QNumber* v = numeral_value(tm, a->get_child(1 - side))) return v;
    }
  }
  return nullptr;
}

}  // namespace

bool kzeno_bound_violated(TermManager* tm, const ModelManager::KLiveData& d, const Term_* time_var,
                          const CubeList& trace, const QNumber& multiplier, QNumber& t,
                          QNumber& b) {
  if (trace.size() < 2 || time_var == nullptr || d.time_set == nullptr) return false;
  const QNumber* constant = numeral_value(tm, d.kzeno_bound);
  const QNumber* bound =
      constant != nullptr ? constant : value_in_step(tm, trace.back(), d.bound_var);
  const QNumber* end = value_in_step(tm, trace.back(), time_var);
  // No multiple of a bound of 0 or below lifts it above anything.
  if (bound == nullptr || end == nullptr || !(QNumber(0) < *bound)) return false;
  // The sampling step follows the last step before the end whose time
  // copy was free to take the time.
  const TheoryLit unset = literal_of(tm, tm->make_not(d.time_set));
  size_t sampled = 0;
  for (size_t j = trace.size() - 1; j-- > 0 && sampled == 0;) {
    if (std::find(trace[j].begin(), trace[j].end(), unset) != trace[j].end()) sampled = j + 1;
  }
  if (sampled == 0) return false;
  const QNumber* start = value_in_step(tm, trace[sampled], time_var);
  b = *bound;
  t = *end;
  const bool violated = b < t - (start != nullptr ? *start : QNumber(0));
  if (violated && constant == nullptr) b = b / multiplier;
  return violated;
}

QNumber kzeno_cex_multiplier(const QNumber& t, const QNumber& b, int32_t increment) {
  const QNumber offset(-static_cast<int64_t>(increment));
  if (t < b * offset) return offset;
  return (t / b).floor() + QNumber(1);
}

const Term_* kzeno_bound_equality(TermManager* tm, const ModelManager::KLiveData& d,
                                  const QNumber& m) {
  return tm->make_equal(d.bound_var, tm->make_times(tm->make_number(m), d.kzeno_bound));
}

const Term_* kzeno_new_switch(ModelManager* mm, IC3SatSolver* solver,
                              const ModelManager::KLiveData& d, const QNumber& m, const Term_* old,
                              TermList& out) {
  TermManager* tm = mm->get_term_manager();
  const Term_* v = mm->new_state_var("sv");
  if (old != nullptr) solver->add_formula(tm->make_not(old), {});
  const Term_* e = kzeno_bound_equality(tm, d, m);
  // The terms in one order whatever the compiler.
  const Term_* stays = tm->make_iff(v, mm->next(v));
  const Term_* bound = tm->make_and(e, mm->next(e));
  out = {stays, tm->make_or(tm->make_not(v), bound)};
  return v;
}

void IC3SmtLiveHandler::raise_bound() {
  TermList constraints;
  bound_switch =
      kzeno_new_switch(state->model, state->solver, klive, multiplier, bound_switch, constraints);
  add_to_trans(constraints);
}

int IC3SmtLiveHandler::operator()(ProofObligation* o) {
  if (mode() == 1) {
    CubeList trace;
    for (ProofObligation* p = o; p != nullptr; p = p->next) trace.push_back(*p->cube);
    const int r = refiner->refine(trace, predicates, ranking_relations);
    if (r != 0) return r;
    // The core calls this between begin_perm_clauses and end_perm_clauses:
    // the temporary group is already closed, and what follows stays.
    const TermList& fresh = refiner->get_new_preds();
    for (const Term_* q : fresh) predicates.insert(q);
    initializer->add_atoms(fresh);
    const RankRelList& rels = refiner->get_new_rels();
    ranking_relations.insert(ranking_relations.end(), rels.begin(), rels.end());
    encode_l2s();
    return 0;
  }
  if (mode() != 2) return 2;
  if (check_cex(static_cast<int>(o->length()))) return 1;
  const int32_t max_k = state->options->live.klive_max_k;
  if (max_k >= 1 && k >= max_k) throw Prover::error("exceeded maximum K for K-liveness: ", -4);
  examined = o;
  struct Clear {
    ProofObligation*& p;
    ~Clear() { p = nullptr; }
  } clear{examined};
  (*this)();
  return 0;
}

int IC3SmtLiveHandler::operator()(CubeList& out) {
  // After a proof there is no lasso, whatever the BMC prover last saw.
  if (mode() == 1) return state->cex_trace.empty() ? -2 : refiner->counterexample(out);
  return IC3SatLiveHandler::operator()(out);
}

IC3Smt::IC3Smt(Logger* logger, ModelManager* model, OptionsManager* options)
    : IC3CoreProver(model, "SMT IC3", true, true),
      factory(IC3SolverFactory::get(options)),
      initializer(factory),
      cube_generalizer(options->ic3smt.cubegen_use_itp),
      cex_handler(factory),
      cube_blocker(options->ic3smt.cube_semsub) {
  core = std::make_unique<IC3Core>(logger, model, options, &initializer, &extractor,
                                   &model_generalizer, &cube_generalizer, &cex_handler,
                                   &cube_blocker, &live_handler, nullptr, nullptr, &debugger);
  extractor.initializer = &initializer;
  model_generalizer.initializer = &initializer;
  cube_generalizer.initializer = &initializer;
  live_handler.cex_handler = &cex_handler;
  live_handler.model_generalizer = &model_generalizer;
  live_handler.cube_generalizer = &cube_generalizer;
  live_handler.initializer = &initializer;
}

IC3Smt::~IC3Smt() {
  core.reset();
}

StatList IC3Smt::get_stats() {
  StatList out = core->get_stats();
  add_stat(out, "num_smt_generalizations", cube_generalizer.num_generalizations);
  add_stat(out, "num_bound_widenings", cube_generalizer.num_bound_widenings);
  add_stat(out, "num_coefficient_widenings", cube_generalizer.num_coefficient_widenings);
  add_stat(out, "smt_generalization_time", cube_generalizer.generalization_time);
  add_stat(out, "num_smt_preimages", model_generalizer.num_preimages);
  add_stat(out, "smt_preimage_time", model_generalizer.preimage_time);
  return out;
}

}  // namespace brox::ic3
