#include "smtsolver/na/NtaSolver.h"

#include <iomanip>
#include <sstream>

#include "smtsolver/foundation/Logger.h"
#include "smtsolver/la/LaSolverInterface.h"
#include "smtsolver/terms/NoSimplify.h"
#include "smtsolver/terms/TermManager.h"
#include "smtsolver/terms/TermOutput.h"
#include "smtsolver/terms/TermVisitor.h"

namespace brox::na {

// Registers (adding) or unregisters the exp, sin and pi terms of one atom;
// run once per distinct subterm, after its arguments. An if-then-else term
// below the root is not entered: the atoms defining it by its branches are
// told on their own.
class NtaSolver::TFVisitor {
 public:
  TFVisitor(NtaSolver* owner, bool adding, const Term_* root)
      : owner(owner), adding(adding), root(root) {}

  VisitResult visit(const Term_* u, bool pre) {
    TermManager* m = owner->manager;
    if (pre) return u != root && m->is_term_ite(u->get_symbol()) ? SKIP : PROCEED;
    const Symbol* s = u->get_symbol();
    if (s == owner->exp_symbol || s == owner->sin_symbol) {
      found = true;
      const bool tracked = count(u);
      if (s == owner->sin_symbol && tracked && adding) register_sine(u);
      if (s == owner->sin_symbol && tracked && !adding) release_pi();
    } else if (u == owner->pi) {
      count(u);
    } else {
      for (uint64_t i = 0; i < u->get_arity(); ++i) {
        auto it = owner->terms.find(u->get_child(i));
        if (it != owner->terms.end()) it->second.top_level = true;
      }
    }
    return PROCEED;
  }

  bool found = false;

 private:
  // One registration more or less; an unregistration of a term never
  // registered changes nothing (false). A term that goes takes its secant
  // points along: they were drawn for lemmas that may have gone with the
  // same scope, and the next check must not aim its secants at them.
  bool count(const Term_* u) {
    auto& terms = owner->terms;
    if (!adding) {
      auto it = terms.find(u);
      if (it == terms.end()) return false;
      if (--it->second.refcount <= 0) {
        owner->secant_points.erase(u);
        terms.erase(it);
      }
      return true;
    }
    ++terms[u].refcount;
    owner->la_solver->mapper().make_linear(u == owner->pi ? u : u->get_child(0), false);
    return true;
  }

  // Every registration of a sine holds pi once, so that pi, its precision
  // included, goes when the last sine and atom over pi go.
  void release_pi() {
    auto& terms = owner->terms;
    auto it = terms.find(owner->pi);
    if (it != terms.end() && --it->second.refcount <= 0) terms.erase(it);
  }

  // A plain sine gets its shift variable and shifted sine once; every sine
  // keeps pi tracked, since its lemmas speak of pi.
  void register_sine(const Term_* u) {
    TermManager* m = owner->manager;
    TermInfo& info = owner->terms[u];
    if (owner->is_plain_sine(u) && info.shifted == nullptr) {
      NoSimplify off(m);
      const Term_* s = m->make_term(owner->shift_symbol, {u->get_child(0)});
      info.shifted = m->make_term(owner->sin_symbol, {s});
    }
    if (!owner->terms.contains(owner->pi)) owner->la_solver->mapper().make_linear(owner->pi, false);
    TermInfo& p = owner->terms[owner->pi];
    p.top_level = true;
    ++p.refcount;
  }

  NtaSolver* owner;
  bool adding;
  const Term_* root;
};

NtaSolver::NtaSolver(Configuration::Theory::Na* config, TermManager* mgr, Logger* logger,
                     LaSolverInterface* la, ModelEvaluator* evaluator)
    : config(config),
      manager(mgr),
      logger(logger),
      la_solver(la),
      evaluator(evaluator),
      exp_symbol(mgr->exp_symbol),
      sin_symbol(mgr->sin_symbol),
      shift_symbol(
          mgr->make_symbol(".{sin.shift}", mgr->get_function_type({mgr->rat_type}, mgr->rat_type))),
      pi(mgr->make_pi()),
      power_series(rat_approx),
      exp_axioms(mgr, evaluator, &rat_approx),
      sin_axioms(mgr, evaluator, &rat_approx, shift_symbol, pi->get_symbol()),
      pi_axioms(mgr, evaluator) {}

Logger& NtaSolver::log(int level) {
  return (*logger)("NA") << loglevel(level) << "NTA - ";
}

void NtaSolver::set_axioms_filter(AxiomsFilter* f) {
  exp_axioms.set_axioms_filter(f);
  sin_axioms.set_axioms_filter(f);
  pi_axioms.set_axioms_filter(f);
  if (f == nullptr) return;
  if (const Symbol* s = f->get_shift_symbol()) shift_symbol = s;
}

bool NtaSolver::update_relevant(const Term_* atom, bool adding) {
  TFVisitor v(this, adding, atom);
  TermVisitor<TFVisitor> walk(v, true, &marks);
  walk.visit(atom, true);
  return v.found;
}

void NtaSolver::tell_atom(const Term_* atom) {
  if (!config->nta_enabled || !update_relevant(atom, true)) return;
  log(4) << "tell_atom: transcendental functions found: [" << atom->get_id() << "] "
         << outterm(manager, atom) << endlog;
  la_solver->mapper().make_linear(pi, false);
}

void NtaSolver::retract_atom(const Term_* atom) {
  // Only tracked terms can be unregistered.
  if (config->nta_enabled && !terms.empty()) update_relevant(atom, false);
}

bool NtaSolver::value(const Term_* u, QNumber& v) {
  return evaluator->get_model(u, v);
}

QNumber NtaSolver::value_or_zero(const Term_* u) {
  QNumber v;
  if (!value(u, v)) return QNumber(0);
  return v;
}

NtaSolver::Bounds NtaSolver::get_cur_bounds(const Term_* t, unsigned precision) {
  if (t == pi) return power_series.machin_pi_bounds(precision);
  const Term_* a = t->get_child(0);
  if (t->get_symbol() == exp_symbol) {
    return power_series.maclaurin_exp_bounds(value_or_zero(a), precision);
  }
  if (!is_shift(a)) {
    auto it = terms.find(t);
    if (it != terms.end() && it->second.shifted != nullptr) a = it->second.shifted->get_child(0);
  }
  const QNumber x = value_or_zero(a);
  const auto [pl, ph] = power_series.machin_pi_bounds(precision);
  const QNumber ax = abs(x);
  if (!(pl < ax)) return power_series.maclaurin_sin_bounds(x, precision);
  if (!(ax < ph)) return {QNumber(-2), QNumber(2)};
  const QNumber c = power_series.maclaurin_sin_bounds(pl, precision).first;
  return x.sign() > 0 ? Bounds{QNumber(0), c} : Bounds{c.neg(), QNumber(0)};
}

uint32_t NtaSolver::pi_precision() const {
  auto it = terms.find(pi);
  return it == terms.end() ? TermInfo().precision : it->second.precision;
}

void NtaSolver::force_pi_increase() {
  auto it = terms.find(pi);
  if (it != terms.end()) it->second.force_increase = true;
}

bool NtaSolver::increase_precision(bool all) {
  bool raised = true;
  for (auto& [t, info] : terms) {
    if (!all && !info.force_increase) continue;
    if (info.precision >= max_precision) {
      raised = false;
      continue;
    }
    ++info.precision;
    info.force_increase = false;
    log(4) << "increased precision for " << outterm(manager, t) << " to " << info.precision
           << endlog;
  }
  return raised;
}

void NtaSolver::reset_precision() {
  for (auto& entry : terms) entry.second.force_increase = false;
}

NtaSolver::Stats NtaSolver::get_stats() const {
  auto seconds = [](double s) {
    std::ostringstream out;
    out << std::fixed << std::setprecision(3) << s;
    return out.str();
  };
  uint64_t exps = 0;
  uint64_t sines = 0;
  for (const auto& entry : terms) {
    const Term_* t = entry.first;
    if (t->get_symbol() == exp_symbol) ++exps;
    if (is_plain_sine(t)) ++sines;
  }
  Stats out{{"trans_num_exp_terms", std::to_string(exps)},
            {"trans_num_sin_terms", std::to_string(sines)},
            {"trans_num_axiom_checks", std::to_string(num_axiom_checks)},
            {"trans_num_sat_checks", std::to_string(num_sat_checks)}};
  for (const Stats& part :
       {exp_axioms.get_stats(), pi_axioms.get_stats(), sin_axioms.get_stats()}) {
    for (const auto& kv : part) out.push_back(kv);
  }
  out.emplace_back("trans_axiom_check_time", seconds(axiom_check_time));
  out.emplace_back("trans_sat_check_time", seconds(sat_check_time));
  return out;
}

}  // namespace brox::na
