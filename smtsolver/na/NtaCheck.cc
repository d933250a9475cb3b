// The check of the transcendental solver: refinement passes at rising
// precision, and the satisfiability check. Refinement lemmas only exclude
// models: the true values of exp and sin at non-zero rationals are
// irrational, so no linear model matches them. The satisfiability check
// proves instead that the trail holds whatever value each tracked term
// takes within its enclosure at the model point of its argument, with every
// rational variable fixed to the model; failing that, that the trail holds
// with every application read at the true value of its argument (the model
// points of arguments over log or pi are not those values). A complete
// check tries that last reading before any refinement, and turns the
// literals without variables that the true values refute into facts.
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "smtsolver/api/Environment.h"
#include "smtsolver/dpll/TheoryManager.h"
#include "smtsolver/foundation/Logger.h"
#include "smtsolver/foundation/TerminationTest.h"
#include "smtsolver/na/CpuTimer.h"
#include "smtsolver/na/IntervalEvaluator.h"
#include "smtsolver/na/NaProof.h"
#include "smtsolver/na/AxiomsProvider.h"
#include "smtsolver/na/NaSolverInterface.h"
#include "smtsolver/na/NtaSolver.h"
#include "smtsolver/preprocessing/ToplevelPropagator.h"
#include "smtsolver/terms/NoSimplify.h"
#include "smtsolver/terms/TermManager.h"
#include "smtsolver/terms/TermOutput.h"
#include "smtsolver/terms/TermVisitor.h"

namespace brox::na {

namespace {

// An exact enclosure must be met exactly, any other strictly.
bool violates(const QNumber& w, const NtaSolver::Bounds& b) {
  if (b.first == b.second) return !(w == b.first);
  return !(b.first < w) || !(w < b.second);
}

// Finds a subterm whose head symbol passes a test.
template <class Test>
class HeadFinder {
 public:
  explicit HeadFinder(Test test) : test(test) {}
  VisitResult visit(const Term_* u, bool pre) {
    if (!pre || !test(u->get_symbol())) return PROCEED;
    found = true;
    return STOP;
  }
  bool found = false;

 private:
  Test test;
};

template <class Test>
bool has_head(const Term_* t, std::vector<bool>& marks, Test test) {
  HeadFinder<Test> finder(test);
  TermVisitor<HeadFinder<Test>> walk(finder, true, &marks);
  walk.visit(t, true);
  return finder.found;
}

// True when t holds a product or a quotient of two terms neither of which
// is a numeral: with every rational variable fixed, a product of
// transcendental terms (exp(1)·exp(1), exp(1)·sin(2)) is all that is left.
bool has_nonlinear_term(const TermManager* m, const Term_* t) {
  hsh::HashSet<const Term_*> seen;
  std::vector<const Term_*> stack{t};
  auto numeral = [m](const Term_* u) { return m->number_values.contains(u->get_symbol()); };
  while (!stack.empty()) {
    const Term_* u = stack.back();
    stack.pop_back();
    if (!seen.insert(u).second) continue;
    const Symbol* s = u->get_symbol();
    const bool mul = s == m->rat_times_symbol || s == m->int_times_symbol;
    if ((mul || s == m->rat_divide_symbol) && u->get_arity() == 2 && !numeral(u->get_child(0)) &&
        !numeral(u->get_child(1))) {
      return true;
    }
    for (uint64_t i = 0; i < u->get_arity(); ++i) stack.push_back(u->get_child(i));
  }
  return false;
}

// The applications of log in the terms, each once.
std::vector<const Term_*> log_applications(const TermManager* m, std::vector<const Term_*> stack) {
  std::vector<const Term_*> out;
  hsh::HashSet<const Term_*> seen;
  while (!stack.empty()) {
    const Term_* u = stack.back();
    stack.pop_back();
    if (!seen.insert(u).second) continue;
    if (u->get_symbol() == m->log_symbol && u->get_arity() == 1) out.push_back(u);
    for (uint64_t i = 0; i < u->get_arity(); ++i) stack.push_back(u->get_child(i));
  }
  return out;
}

// The applications of uninterpreted functions in t, by symbol.
void collect_applications(const TermManager* m, const Term_* t,
                          hsh::HashMap<const Symbol*, hsh::HashSet<const Term_*>>& out) {
  hsh::HashSet<const Term_*> seen;
  std::vector<const Term_*> stack{t};
  while (!stack.empty()) {
    const Term_* u = stack.back();
    stack.pop_back();
    if (!seen.insert(u).second) continue;
    if (u->get_arity() > 0 && m->is_uninterpreted_function(u->get_symbol())) {
      out[u->get_symbol()].insert(u);
    }
    for (uint64_t i = 0; i < u->get_arity(); ++i) stack.push_back(u->get_child(i));
  }
}

}  // namespace

// Decides a formula over numerals, pi and applications of exp, sin and log
// to such terms by the true values: every rational variable already fixed
// to its model value, nothing is left to choose. The linear model's values
// of the applications play no part; a term of any other kind leaves its
// atoms undecided.
class PointDecider {
 public:
  PointDecider(TermManager* m, PowerSeriesApproximator& series)
      : m(m), series(series), coarse(m, series, kCoarsePrecision) {}
  // 1 true, 0 false, -1 undecided.
  int decide(const Term_* f) {
    const int d = coarse.decide(f);
    if (d >= 0) return d;
    if (!fine) {
      fine.emplace(m, series, NtaSolver::max_precision);
      fine->take_decisions_of(&coarse);
    }
    return fine->decide(f);
  }

 private:
  // Most atoms keep clear of their bound by far more than a few digits,
  // and the series at the finest precision over the long ends of pi's
  // bounds cost most of a check: a formula is read coarsely first, and
  // finely only where that leaves it undecided, the atoms the coarse
  // reading decided taken as it decided them.
  static constexpr unsigned kCoarsePrecision = 4;
  TermManager* m;
  PowerSeriesApproximator& series;
  IntervalEvaluator coarse;
  // The finest enclosures, made when first needed: the trail's own bounds
  // of pi and its tangents were made at precisions up to that one.
  std::optional<IntervalEvaluator> fine;
};

namespace {

// The applications of a function the solver leaves free (the value of a
// division by zero) are free too where no other constraint ties them: their
// symbol occurs in no atom left out of f, and the true values of their
// arguments are pairwise apart, so that each may take a value of its own.
// Such a rational application that a conjunct of f equates with a term free
// of the symbol takes that term's value; one that occurs only in conjuncts
// that tell it apart from such terms takes a value none of them has, and
// those conjuncts hold. f with the applications so replaced.
const Term_* bind_free_applications(TermManager* m, PointDecider& point, const Term_* f,
                                    const TermList& left_out) {
  hsh::HashMap<const Symbol*, hsh::HashSet<const Term_*>> in_f, elsewhere;
  for (const Term_* a : left_out) collect_applications(m, a, elsewhere);
  collect_applications(m, f, in_f);
  hsh::HashMap<const Symbol*, bool> apart;
  auto free_symbol = [&](const Symbol* s) {
    if (elsewhere.contains(s)) return false;
    if (const auto a = apart.find(s); a != apart.end()) return a->second;
    std::vector<const Term_*> apps;
    for (const Term_* a : in_f[s]) apps.push_back(a);
    bool ok = true;
    for (size_t i = 0; ok && i < apps.size(); ++i) {
      for (size_t j = i + 1; ok && j < apps.size(); ++j) {
        bool differ = false;
        for (uint64_t k = 0; !differ && k < apps[i]->get_arity(); ++k) {
          const Term_* x = apps[i]->get_child(k);
          const Term_* y = apps[j]->get_child(k);
          differ = x != y && point.decide(m->make_equal(x, y)) == 0;
        }
        ok = differ;
      }
    }
    apart[s] = ok;
    return ok;
  };
  auto candidate = [&](const Term_* app) {
    return app->get_arity() > 0 && m->is_uninterpreted_function(app->get_symbol()) &&
           m->is_subtype(m->rat_type, app->get_type()) && free_symbol(app->get_symbol());
  };
  auto free_of = [&](const Term_* t, const Symbol* s) {
    hsh::HashMap<const Symbol*, hsh::HashSet<const Term_*>> in_t;
    collect_applications(m, t, in_t);
    return !in_t.contains(s);
  };
  // The conjuncts of f.
  std::vector<const Term_*> conjuncts;
  std::vector<const Term_*> stack{f};
  while (!stack.empty()) {
    const Term_* u = stack.back();
    stack.pop_back();
    if (u->get_symbol() == m->and_symbol) {
      for (uint64_t i = 0; i < u->get_arity(); ++i) stack.push_back(u->get_child(i));
    } else {
      conjuncts.push_back(u);
    }
  }
  auto equation = [m](const Term_* u) {
    return m->equality_symbol_set.contains(u->get_symbol()) && u->get_arity() == 2;
  };
  TermList from, to;
  for (const Term_* u : conjuncts) {
    if (!equation(u)) continue;
    for (int i = 0; i < 2; ++i) {
      const Term_* app = u->get_child(i);
      const Term_* other = u->get_child(1 - i);
      if (!candidate(app) || std::find(from.begin(), from.end(), app) != from.end() ||
          !free_of(other, app->get_symbol())) {
        continue;
      }
      from.push_back(app);
      to.push_back(other);
      break;
    }
  }
  // An application no conjunct equates with anything, told apart from
  // terms free of its symbol and found in no other conjunct.
  hsh::HashMap<const Term_*, std::vector<size_t>> apart_only;
  hsh::HashSet<const Term_*> tied;
  for (size_t c = 0; c < conjuncts.size(); ++c) {
    const Term_* u = conjuncts[c];
    const Term_* eq = u->get_symbol() == m->not_symbol ? u->get_child(0) : nullptr;
    hsh::HashMap<const Symbol*, hsh::HashSet<const Term_*>> in_u;
    collect_applications(m, u, in_u);
    for (const auto& [s, apps] : in_u) {
      for (const Term_* app : apps) {
        if (!candidate(app) || std::find(from.begin(), from.end(), app) != from.end()) continue;
        const bool only = eq != nullptr && equation(eq) &&
                          ((eq->get_child(0) == app && free_of(eq->get_child(1), s)) ||
                           (eq->get_child(1) == app && free_of(eq->get_child(0), s)));
        if (only) {
          apart_only[app].push_back(c);
        } else {
          tied.insert(app);
        }
      }
    }
  }
  for (const auto& [app, cs] : apart_only) {
    if (tied.contains(app)) continue;
    for (size_t c : cs) conjuncts[c] = m->true_term;
  }
  const Term_* g = m->true_term;
  for (const Term_* u : conjuncts) g = m->make_and(g, u);
  return from.empty() ? g : m->substitute(g, from, to);
}

}  // namespace

// Maps each rational leaf, term if-then-else and shift application of the
// kept constraints to the numeral of its model value; stops at the first
// one without a value.
class NtaSolver::ModelVarVisitor {
 public:
  ModelVarVisitor(NtaSolver* owner, hsh::HashMap<const Term_*, const Term_*>* values)
      : owner(owner), values(values) {}

  VisitResult visit(const Term_* u, bool pre) {
    if (!pre) return PROCEED;
    TermManager* m = owner->manager;
    if (!m->is_subtype(m->rat_type, u->get_type())) return PROCEED;
    const Symbol* s = u->get_symbol();
    if (u->get_arity() > 0 && !m->is_term_ite(s) && s != owner->shift_symbol) return PROCEED;
    QNumber w;
    if (!owner->value(u, w)) {
      ok = false;
      return STOP;
    }
    (*values)[u] = m->make_number(w);
    return SKIP;
  }

  bool ok = true;

 private:
  NtaSolver* owner;
  hsh::HashMap<const Term_*, const Term_*>* values;
};

bool NtaSolver::has_shift_vars(const Term_* t) {
  return has_head(t, marks, [this](const Symbol* s) { return s == shift_symbol; });
}

// An exp term and its argument may take as many more bits as twice the
// magnitude of the term's value, or of the true value at its argument's
// model value, needs, as far as exp is enclosed: e^200 alone takes 289
// bits above the point (e^-200 below it), the lemmas there take as many in
// their coefficients, and a model point solved from them twice as many;
// y = 10^1000 under log y puts 3322 bits in the value while log y may
// still be 0 in the model. Past those, a model that closes in on an
// irrational point adds digits as anywhere else.
bool NtaSolver::points_too_large() {
  auto large = [this](const Term_* u, size_t extra) {
    QNumber x;
    return value(u, x) && point_bits(x) > max_point_bits + extra;
  };
  auto magnitude_bits = [this](const Term_* t) -> size_t {
    const size_t reach = PowerSeriesApproximator::max_exp_argument * 1443 / 1000 + 2;
    QNumber v;
    QNumber x;
    size_t bits = 0;
    if (value(t, v)) {
      const mpq_class q = v.to_mpq();
      const size_t num = mpz_sizeinbase(q.get_num_mpz_t(), 2);
      const size_t den = mpz_sizeinbase(q.get_den_mpz_t(), 2);
      bits = std::max(num, den) - std::min(num, den);
    }
    if (value(t->get_child(0), x) &&
        !(QNumber(PowerSeriesApproximator::max_exp_argument) < abs(x))) {
      const QNumber e = (abs(x) * QNumber(1443, 1000)).floor();
      bits = std::max(bits, static_cast<size_t>(e.to_mpq().get_num().get_ui()) + 1);
    }
    return 2 * std::min(bits, reach);
  };
  for (const auto& entry : terms) {
    const Term_* t = entry.first;
    if (t == pi) {
      if (large(t, 0)) return true;
      continue;
    }
    const size_t extra = t->get_symbol() == exp_symbol ? magnitude_bits(t) : 0;
    if (large(t->get_child(0), extra) || large(t, extra)) return true;
  }
  return false;
}

bool NtaSolver::refine_pi(LemmaList& lemmas, ProofList* proofs) {
  if (!terms.contains(pi)) return false;
  CpuTimer timer(axiom_check_time);
  QNumber w;
  if (!value(pi, w)) return false;
  const Bounds b = get_cur_bounds(pi, pi_precision());
  if (b.first < w && w < b.second) return false;
  log(4) << "refining violated bounds for " << outterm(manager, pi) << endlog;
  const uint64_t k = pi_axioms.make_bounds(pi, b, lemmas, proofs);
  log(4) << "  got " << k << " refinement lemmas" << endlog;
  return k > 0;
}

// A value that misses its enclosure by less than the enclosure's width is
// cut by a lemma through the enclosure's bound, which lies about that far
// from the true value: the next model misses by as little again, a pass
// never goes without lemmas, and the precision, raised only after such a
// pass, never rises. A product of such values stays on the wrong side of
// its bound for ever (exp x · sin x < 5.38 near x = 1.72, both values a few
// hundredths low). The term's precision rises with its lemma instead, and
// pi's with it: the shift variable of a sine is the argument less a
// multiple of pi's model value, which pi's enclosure bounds no closer, and
// the point an exp term's model closes in on may be set by pi's model value
// (pi·exp x > 18.72 with pi at the upper end of a coarse enclosure, above
// the true value, holds the model where the true values fail). pi's value
// stays inside its enclosure, so nothing else would ever refine it.
void NtaSolver::raise_precision(const Term_* t, TermInfo& info) {
  if (info.precision >= max_precision) return;
  ++info.precision;
  log(4) << "increased precision for " << outterm(manager, t) << " to " << info.precision << endlog;
  auto p = terms.find(pi);
  if (p == terms.end() || p->second.precision >= info.precision) return;
  p->second.precision = info.precision;
  log(4) << "increased precision for " << outterm(manager, pi) << " to " << info.precision
         << endlog;
}

bool NtaSolver::refine(LemmaList& lemmas, ProofList* proofs, bool& all) {
  if (refine_pi(lemmas, proofs)) return true;
  const size_t before = lemmas.size();
  // Basic lemmas before bounds lemmas, top-level terms before nested ones.
  for (int phase = 0; phase < 4; ++phase) {
    CpuTimer timer(axiom_check_time);
    const bool basic = phase < 2;
    const bool top = phase == 0 || phase == 2;
    for (auto& [t, info] : terms) {
      if (t == pi || info.top_level != top) continue;
      Bounds b;
      bool close = false;
      if (is_plain_sine(t)) {
        if (!basic) continue;
      } else {
        b = get_cur_bounds(t, info.precision);
        QNumber w;
        if (!value(t, w) || !violates(w, b)) continue;
        const QNumber miss = w < b.first ? b.first - w : w - b.second;
        close = miss < b.second - b.first;
      }
      log(4) << "performing " << (basic ? "basic" : "bounds") << " refinement for "
             << outterm(manager, t) << endlog;
      const uint64_t k = get_lemmas(basic, t, info, b, lemmas, proofs);
      log(4) << "  got " << k << " refinement lemmas" << endlog;
      if (!basic && k == 0) {
        log(4) << "forcing a precision increase" << endlog;
        info.force_increase = true;
        all = false;
      }
      if (!basic && k > 0 && close) raise_precision(t, info);
    }
    if (lemmas.size() > before) return true;
  }
  return false;
}

bool NtaSolver::drop_satisfied(const std::vector<TheoryLit>& trail, size_t from, LemmaList& lemmas,
                               ProofList* proofs) {
  hsh::HashMap<const Term_*, bool> assigned;
  for (TheoryLit l : trail) assigned[l.atom()] = !l.negative();
  auto satisfied = [&](const Clause& clause) {
    for (TheoryLit l : clause) {
      auto it = assigned.find(l.atom());
      if (it != assigned.end() && it->second == !l.negative()) return true;
    }
    return false;
  };
  for (size_t i = from; i < lemmas.size(); ++i) {
    if (!satisfied(lemmas[i])) return false;
  }
  log(4) << "the trail already meets the " << lemmas.size() - from << " refinement lemmas"
         << endlog;
  if (proofs != nullptr) {
    for (size_t i = from; i < proofs->size(); ++i) proof::unref((*proofs)[i]);
    proofs->resize(std::min(proofs->size(), from));
  }
  lemmas.resize(from);
  return true;
}

bool NtaSolver::check(bool full, const std::vector<TheoryLit>& trail, LemmaList& lemmas,
                      ProofList* proofs) {
  if (!needed()) return true;
  log(2) << "checking consistency of transcendental functions" << endlog;
  check_trail = &trail;
  struct Forget {
    const std::vector<TheoryLit>*& trail;
    ~Forget() { trail = nullptr; }
  } forget{check_trail};
  const size_t base = lemmas.size();
  ++num_axiom_checks;
  bool done = true;
  // Lemmas at such points carry their size into the next model: each check
  // would be slower than the last.
  if (points_too_large()) {
    log(2) << "precision limit reached" << endlog;
    return !full;
  }
  // A model whose variables fix every application is decided by the true
  // values before any refinement: lemmas near an irrational point (log 2)
  // go on for ever, and the search may keep their atoms on the wrong side.
  // The trail and the model do not change within the check (the core waits
  // and the lemmas are only queued), so that reading fails alike at every
  // pass: it is tried once.
  bool point_failed = false;
  if (full && check_sat(trail, &lemmas, proofs, true, &point_failed)) return true;
  for (unsigned pass = 0; lemmas.size() == base; ++pass) {
    if (termination_test != nullptr) (*termination_test)();
    bool all = true;
    // Lemmas that the trail already meets exclude nothing: the core would
    // hand back the same model, so the pass counts as one without lemmas.
    if (refine(lemmas, proofs, all) && !drop_satisfied(trail, base, lemmas, proofs)) break;
    if (full) {
      if (check_sat(trail, &lemmas, proofs, false, &point_failed)) return true;
      if (lemmas.size() > base) break;
    }
    // The model meets every enclosure as fine as they go: it is neither
    // refuted nor confirmed, and the caller answers unknown.
    if (!increase_precision(all)) {
      log(2) << "precision limit reached" << endlog;
      done = !full;
      break;
    }
    if (!full && pass + 1 >= 4) break;
  }
  reset_precision();
  log(2) << "generated " << lemmas.size() - base << " refinement lemmas" << endlog;
  return done;
}

NtaSolver::Bounds NtaSolver::sat_check_bounds(const Term_* t, const TermInfo& info) {
  Bounds b = get_cur_bounds(t, info.precision);
  if (!is_plain_sine(t)) return b;
  // The enclosure is made at the shift variable s, which the model ties to
  // the argument a as s = a - 2n·v(pi). sin a = sin(s + 2n(v(pi) - pi)),
  // and sine moves at most as far as its argument: widen by 2|n| times the
  // width of pi's enclosure, which holds v(pi).
  QNumber a;
  QNumber s;
  QNumber p;
  if (!value(t->get_child(0), a) || !value(info.shifted->get_child(0), s) || !value(pi, p) ||
      p.sign() <= 0) {
    return {QNumber(-2), QNumber(2)};
  }
  const QNumber n = ((a - s) / (QNumber(2) * p)).floor();
  const auto [pl, ph] = power_series.machin_pi_bounds(pi_precision());
  if (!(a - s == QNumber(2) * n * p) || !(pl < p && p < ph)) return {QNumber(-2), QNumber(2)};
  if (n.is_zero()) return b;
  const QNumber widen = QNumber(2) * abs(n) * (ph - pl);
  return {b.first - widen, b.second + widen};
}

const Term_* NtaSolver::make_enclosure(const Term_* t, const Bounds& b) {
  const Term_* lo = manager->make_number(b.first);
  const Term_* hi = manager->make_number(b.second);
  if (b.first == b.second) {
    return manager->make_and(manager->make_leq(lo, t), manager->make_leq(t, hi));
  }
  return manager->make_and(manager->make_not(manager->make_leq(t, lo)),
                           manager->make_not(manager->make_leq(hi, t)));
}

// A literal of the trail over numerals, pi and applications alone that the
// true values make false is false: its negation is a fact. A refinement
// lemma near an irrational point (a tangent of exp at a rational close to
// log 2) makes such atoms, which the search may decide either way, and the
// model, that never meets the true value, cannot tell it which way is
// right. A literal over a variable is left alone: a clause for it would
// exclude one model point at a time. A variable that an equality of the
// trail sets to a numeral (x = 1, asserted and left in place where top-level
// propagation is off) stands for that numeral, and the fact carries the
// equality: its clause holds at every point, not the model's alone.
void NtaSolver::add_point_facts(PointDecider& point, const std::vector<TheoryLit>& kept,
                                LemmaList& facts, ProofList* proofs) {
  // Each variable a positive equality of the trail sets to a numeral: the
  // equality and the numeral.
  hsh::HashMap<const Term_*, std::pair<TheoryLit, const Term_*>> set_by;
  auto numeral = [this](const Term_* u) {
    return manager->number_values.contains(u->get_symbol());
  };
  for (TheoryLit l : kept) {
    const Term_* atom = l.atom();
    if (l.negative() || !manager->equality_symbol_set.contains(atom->get_symbol()) ||
        atom->get_arity() != 2) {
      continue;
    }
    for (int i = 0; i < 2; ++i) {
      const Term_* v = atom->get_child(i);
      const Term_* c = atom->get_child(1 - i);
      if (v->get_arity() == 0 && v != pi && !numeral(v) && numeral(c)) set_by.insert({v, {l, c}});
    }
  }
  for (TheoryLit l : kept) {
    const Term_* atom = l.atom();
    hsh::HashMap<const Term_*, const Term_*> values;
    ModelVarVisitor fix(this, &values);
    {
      TermVisitor<ModelVarVisitor> walk(fix, true, &marks);
      walk.visit(atom, true);
    }
    if (!fix.ok) continue;
    values.erase(pi);
    bool ground = true;
    Clause fact;
    hsh::HashMap<const Term_*, const Term_*> set;
    for (const auto& entry : values) {
      const Term_* u = entry.first;
      if (numeral(u)) continue;
      const auto by = set_by.find(u);
      if (by == set_by.end()) {
        ground = false;
        break;
      }
      set[u] = by->second.second;
      if (by->second.first.atom() != atom) fact.push_back(~by->second.first);
    }
    const Term_* lit = l.negative() ? manager->make_not(atom) : atom;
    if (ground && !set.empty()) {
      std::vector<bool> memo;
      lit = manager->substitute(lit, set, memo, false);
    }
    if (!ground || point.decide(lit) != 0) continue;
    log(4) << "check_sat: the trail's " << outterm(manager, lit) << " is false" << endlog;
    fact.push_back(make_literal(manager, l.negative() ? atom : manager->make_not(atom)));
    if (proofs != nullptr) proofs->push_back(new PointFactLemma(fact));
    facts.push_back(std::move(fact));
  }
}

bool point_fact_holds(TermManager* m, const std::vector<TheoryLit>& clause) {
  auto numeral = [m](const Term_* u) { return m->number_values.contains(u->get_symbol()); };
  auto variable = [m, &numeral](const Term_* u) {
    return u->get_arity() == 0 && !numeral(u) && !m->is_interpreted(u->get_symbol());
  };
  // The variable and the numeral a negated equality sets it to, if it is one.
  auto setting = [&](TheoryLit l) -> std::pair<const Term_*, const Term_*> {
    const Term_* atom = l.atom();
    if (!l.negative() || !m->equality_symbol_set.contains(atom->get_symbol()) ||
        atom->get_arity() != 2) {
      return {nullptr, nullptr};
    }
    for (int i = 0; i < 2; ++i) {
      const Term_* v = atom->get_child(i);
      const Term_* c = atom->get_child(1 - i);
      if (variable(v) && numeral(c)) return {v, c};
    }
    return {nullptr, nullptr};
  };
  // Made at the first clause of the shape: the proof checker asks of every
  // theory lemma, most of them of other shapes.
  RationalApproximator rationals;
  PowerSeriesApproximator series(rationals);
  std::optional<PointDecider> point;
  // Any literal may be the one the others set the variables of.
  for (size_t i = 0; i < clause.size(); ++i) {
    hsh::HashMap<const Term_*, const Term_*> set;
    bool shaped = true;
    for (size_t j = 0; shaped && j < clause.size(); ++j) {
      if (j == i) continue;
      const auto [v, c] = setting(clause[j]);
      shaped = v != nullptr && set.insert({v, c}).second;
    }
    if (!shaped) continue;
    const TheoryLit l = clause[i];
    const Term_* lit = l.negative() ? m->make_not(l.atom()) : l.atom();
    if (!set.empty()) {
      std::vector<bool> memo;
      lit = m->substitute(lit, set, memo, false);
    }
    // The evaluator reads numerals and pi alone: a variable left over, or
    // an application of an uninterpreted function, leaves lit undecided.
    if (!point) point.emplace(m, series);
    if (point->decide(lit) == 1) return true;
  }
  return false;
}

// log of a value not above 0 is free: the encoding asks only y <= 0 or
// exp(log y) = y. Its model value is then one the functions may take, the
// same at equal arguments, and the check reads it so; left free, an atom
// over it (log(-1) <= 0, made at the step where x was 0) stays undecided
// at every later point. Values stands for the model's values of the
// variables of f; the value of log at y comes from the trail's own
// applications at y, each argument over variables alone.
void NtaSolver::bind_free_logs(const std::vector<TheoryLit>& kept, const Term_* f,
                               hsh::HashMap<const Term_*, const Term_*>& values) {
  auto transcendental = [this](const Symbol* s) {
    return s == exp_symbol || s == sin_symbol || s == manager->log_symbol ||
           s == pi->get_symbol() || s == shift_symbol;
  };
  // The value of log at each point y <= 0; none where two disagree.
  std::vector<const Term_*> atoms;
  for (TheoryLit l : kept) atoms.push_back(l.atom());
  std::map<QNumber, std::optional<QNumber>> at;
  for (const Term_* u : log_applications(manager, atoms)) {
    QNumber y;
    QNumber v;
    if (has_head(u->get_child(0), marks, transcendental) || !value(u->get_child(0), y) ||
        y.sign() > 0 || !value(u, v)) {
      continue;
    }
    const auto [it, added] = at.emplace(y, v);
    if (!added && it->second && !(*it->second == v)) it->second.reset();
  }
  if (at.empty()) return;
  std::vector<bool> memo;
  for (const Term_* u : log_applications(manager, {f})) {
    const Term_* y = manager->substitute(u->get_child(0), values, memo, false);
    const auto n = manager->number_values.find(y->get_symbol());
    if (n == manager->number_values.end()) continue;
    const auto it = at.find(n->second);
    if (it == at.end() || !it->second) continue;
    log(4) << "check_sat: " << outterm(manager, u) << " is free, read as " << *it->second << endlog;
    values[u] = manager->make_number(*it->second);
  }
}

bool NtaSolver::check_sat(const std::vector<TheoryLit>& trail, LemmaList* facts, ProofList* proofs,
                          bool point_only, bool* point_failed) {
  if (config->nta_sat_mode == 0) return false;
  CpuTimer timer(sat_check_time);
  ++num_sat_checks;

  auto transcendental = [this](const Symbol* s) {
    return s == exp_symbol || s == sin_symbol || s == pi->get_symbol();
  };
  // The propagation below picks the definitions it eliminates in the order
  // of the conjuncts, and which ones it picks decides the answer; the
  // trail's order follows the search, which hash tables keyed by address
  // steer, so the same problem was settled in one run and not in the next.
  // Taken in the order of the atoms' identities, the check answers alike
  // whatever the search did before.
  std::vector<TheoryLit> ordered(trail);
  std::stable_sort(ordered.begin(), ordered.end(), [](TheoryLit a, TheoryLit b) {
    return a.atom()->get_id() < b.atom()->get_id();
  });
  const Term_* constraints = manager->true_term;
  // The same constraints without the literals of atoms that only lemmas
  // hold, for the reading at the model's point below.
  const Term_* problem_constraints = manager->true_term;
  size_t lemma_literals = 0;
  TermList left_out;
  std::vector<TheoryLit> kept;
  for (TheoryLit l : ordered) {
    const Term_* atom = l.atom();
    const Symbol* s = atom->get_symbol();
    bool counts = s == manager->rat_leq_symbol || s == manager->int_leq_symbol;
    // The equality's own sort, not its first argument's: a numeral such as
    // 0 is an integer even where it is compared with pi.
    if (!counts && manager->equality_symbol_set.contains(s)) {
      counts = manager->is_subtype(manager->rat_type, s->get_type()->get_component(1));
    }
    if (counts && !has_shift_vars(atom)) {
      const Term_* lit = l.negative() ? manager->make_not(atom) : atom;
      constraints = manager->make_and(constraints, lit);
      if (!problem_atom || problem_atom(atom)) {
        problem_constraints = manager->make_and(problem_constraints, lit);
      } else {
        ++lemma_literals;
      }
      kept.push_back(l);
      continue;
    }
    left_out.push_back(atom);
    Logger& out = log(4) << "Ignoring irrelevant constraint: ";
    if (l.negative()) out << "(not ";
    out << outterm(manager, atom);
    if (l.negative()) out << ")";
    out << endlog;
    // A constraint left out must not depend on the transcendental values
    // (an integer equality over floor(exp x), say): the shift variables
    // are the solver's own, anything else would go unchecked.
    if (!counts && has_head(atom, marks, transcendental)) {
      log(4) << "check_sat: a constraint left out holds a transcendental term" << endlog;
      return false;
    }
  }

  // The constraints with every rational variable fixed to its model value;
  // false when one has none.
  auto at_model = [this, &kept](const Term_* c, const Term_*& out) {
    ToplevelPropagator propagate(manager, nullptr, false, true);
    // pi is the one constant whose value the inner problem must keep free.
    propagate.set_protected(pi);
    const Term_* formula = propagate(c, -1);
    hsh::HashMap<const Term_*, const Term_*> values;
    ModelVarVisitor fix(this, &values);
    {
      TermVisitor<ModelVarVisitor> walk(fix, true, &marks);
      walk.visit(formula, true);
    }
    if (!fix.ok) return false;
    values.erase(pi);
    bind_free_logs(kept, formula, values);
    std::vector<bool> memo;
    out = manager->substitute(formula, values, memo, false);
    return true;
  };
  // The reading at the model's point takes the problem's literals alone
  // when lemmas hold other atoms; the enclosures take every literal.
  const bool read_problem = lemma_literals > 0;
  const Term_* fixed = nullptr;
  if ((!point_only || !read_problem) && !at_model(constraints, fixed)) return false;
  bool ok = false;
  if (!point_only) {
    const Term_* goal = manager->true_term;
    for (const auto& [t, info] : terms) {
      if (has_shift_vars(t)) continue;
      const Bounds b = sat_check_bounds(t, info);
      const Term_* at_point = pi;
      if (t != pi) {
        NoSimplify off(manager);
        at_point = manager->make_term(t->get_symbol(),
                                      {manager->make_number(value_or_zero(t->get_child(0)))});
      }
      const char* sep = b.first == b.second ? " <= " : " < ";
      log(4) << "adding bounds: " << b.first << sep << outterm(manager, at_point) << sep << b.second
             << endlog;
      goal = manager->make_and(goal, make_enclosure(at_point, b));
    }
    const Term_* half_pi = manager->make_times(manager->make_number(QNumber(1, 2)), pi);
    const Term_* minus_half_pi = manager->make_times(manager->make_number(QNumber(-1, 2)), pi);
    const Term_* sin_half;
    const Term_* sin_minus_half;
    {
      NoSimplify off(manager);
      sin_half = manager->make_term(sin_symbol, {half_pi});
      sin_minus_half = manager->make_term(sin_symbol, {minus_half_pi});
    }
    goal = manager->make_and(
        goal, manager->make_and(manager->make_equal(sin_half, manager->make_number(1)),
                                manager->make_equal(sin_minus_half, manager->make_number(-1))));
    Configuration inner_config;
    // Linear arithmetic alone takes a product of the values left free as a
    // variable of its own, which no enclosure constrains: it could never
    // prove such a trail, so the non-linear solver decides those products.
    inner_config.theory.na.enabled =
        config->nta_sat_mode == 2 || has_nonlinear_term(manager, fixed);
    inner_config.theory.na.nta_enabled = false;
    Environment inner(inner_config, manager, false);
    inner.set_termination_test(termination_test);
    if (inner_config.theory.na.enabled) {
      auto* na = static_cast<NaSolverInterface*>(inner.get_theory_manager()->get_tsolver("na"));
      na->limit_refinement_rounds(inner_sat_rounds);
    }
    inner.assert_formula(goal);
    inner.assert_formula(manager->make_not(fixed));
    ok = inner.check() == 0;
  }
  if (!ok && (point_failed == nullptr || !*point_failed)) {
    // Where the enclosures of the tracked terms at the model points do not
    // settle the trail (an argument over log or pi, whose model value is
    // not the true one; a product of such values), the trail may still be
    // settled by reading each application at the true value of its
    // argument, since with every variable fixed that value is bounded too.
    PointDecider point(manager, power_series);
    // Read this way the variables fix a point of the reals, and the
    // problem holds there when its own literals do: its clauses hold no
    // other atom. An atom that only lemmas hold is in clauses true at
    // every point whichever way the search decided it, and a literal of
    // one left on the wrong side (a secant's line beyond its interval,
    // below the curve) would keep the point from every model near it.
    const Term_* read = fixed;
    if (read_problem) {
      log(4) << "check_sat: " << lemma_literals
             << " literals of lemma atoms left out of the reading at the model's point" << endlog;
      if (!at_model(problem_constraints, read)) read = nullptr;
    }
    ok = read != nullptr &&
         point.decide(bind_free_applications(manager, point, read, left_out)) == 1;
    if (ok) log(4) << "check_sat: the trail holds at the model's point" << endlog;
    if (!ok && facts != nullptr) add_point_facts(point, kept, *facts, proofs);
    if (!ok && point_failed != nullptr) *point_failed = true;
  }
  log(2) << "check_sat: " << (ok ? "ok!" : "fail") << endlog;
  return ok;
}

}  // namespace brox::na
