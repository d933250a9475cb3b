// The complete check of the non-linear solver: one refinement step of
// incremental linearisation, and the satisfiability check by linearization
// in an inner environment.
#include <string>

#include "smtsolver/api/Environment.h"
#include "smtsolver/dpll/TheoryEq.h"
#include "smtsolver/foundation/Logger.h"
#include "smtsolver/la/LaSolverInterface.h"
#include "smtsolver/na/CpuTimer.h"
#include "smtsolver/na/NaModelEvaluator.h"
#include "smtsolver/na/NaProof.h"
#include "smtsolver/na/NaSolverInterface.h"
#include "smtsolver/terms/SymbolTag.h"
#include "smtsolver/terms/TermManager.h"
#include "smtsolver/terms/TermOutput.h"

namespace brox {

using na::CpuTimer;

void NaSolverInterface::log_clauses(size_t from) {
  if (logger->verbosity < 4) return;
  for (size_t i = from; i < lemmas.size(); ++i) {
    Logger& l = log(4) << "lemma: [ ";
    for (TheoryLit lit : lemmas[i]) l << lit.out(manager) << " ";
    l << "]" << endlog;
  }
}

bool NaSolverInterface::add_division_lemmas() {
  const size_t before = lemmas.size();
  const Term_* zero = manager->make_number(0);
  for (const auto& [d, count] : div_terms) {
    (void)count;
    if (!divisions_done.insert(d).second) continue;
    const Term_* a = d->get_child(0);
    const Term_* b = d->get_child(1);
    auto num = manager->number_values.find(b->get_symbol());
    na::Clause clause;
    if (num != manager->number_values.end()) {
      // Division by zero is left unspecified.
      if (num->second.is_zero()) continue;
      const Term_* q = manager->make_times(manager->make_number(num->second.inv()), a);
      clause.push_back(na::make_literal(manager, manager->make_equal(d, q)));
    } else {
      clause.push_back(na::make_literal(manager, manager->make_equal(b, zero)));
      clause.push_back(
          na::make_literal(manager, manager->make_equal(mult_axioms.make_mul(d, b), a)));
    }
    lemmas.push_back(clause);
    if (lemma_proofs != nullptr) lemma_proofs->push_back(new na::DivLemma(clause));
  }
  log_clauses(before);
  return lemmas.size() > before;
}

bool NaSolverInterface::check(bool approx) {
  if (approx || !abstract_model_built) return true;
  if (add_division_lemmas()) return true;
  if (mul_terms.empty() && !nta.needed()) return true;
  if (la_solver->has_lemmas()) {
    log(2) << "linear lemmas pending, skipping non-linear check" << endlog;
    return true;
  }
  satenv_model_valid = false;
  ++num_axiom_checks;
  log(2) << "checking " << mul_terms.size() << " non-linear multiplications" << endlog;
  la_solver->build_model();
  evaluator->reset();
  value_cache.clear();
  atom_values.clear();
  for (TheoryLit l : trail) {
    atom_values[l.atom()] = !l.negative();
    log(4) << "constraint: " << l.out(manager) << endlog;
  }
  // Products and transcendental terms refined around an irrational point
  // keep adding digits to the model.
  if (nta.needed() && nta.points_too_large()) {
    throw error("unknown (precision limit reached for transcendental functions)");
  }
  // A tangent lemma per round can also walk a point away for ever (exp x
  // times exp y = 2 with x > y sends y towards minus infinity in small
  // steps): the rounds of one search are bounded.
  const uint64_t limit = nta.needed() ? max_refinement_rounds : round_limit;
  if (limit != 0 && ++refinement_rounds > limit) {
    throw error(nta.needed()
                    ? "unknown (refinement round limit reached for transcendental functions)"
                    : "unknown (refinement round limit reached)");
  }
  hsh::HashSet<const Term_*> conflicts;
  for (const auto& entry : mul_terms) {
    if (!is_conflict(entry.first)) continue;
    log(3) << " conflict on [" << entry.first->get_id() << "] " << outterm(manager, entry.first)
           << endlog;
    conflicts.insert(entry.first);
  }
  add_nested_conflicts(conflicts);
  const bool conflict = !conflicts.empty();
  if (!conflict) log(2) << "no conflict found!" << endlog;
  const bool found0 = add_lemmas(0, conflicts);
  value_cache.clear();
  const bool try_sat = conflict && (!found0 || (sat_check_retry && mul_terms.size() <= 899));
  if (try_sat && check_sat()) {
    satenv_model_valid = true;
    sat_check_retry = !nta.needed();
    evaluator->attach(satenv, &satenv_proxies);
    lemmas.clear();
    if (lemma_proofs != nullptr) {
      for (proof::Proof* p : *lemma_proofs) proof::unref(p);
      lemma_proofs->clear();
    }
  } else if (conflict) {
    // A product of transcendental values, such as the divisor of a tangent
    // sin x / sin(pi/2 - x) times the quotient, draws tangent planes at
    // ever longer points towards an irrational one, and the complete
    // transcendental check, which reads the trail at the true values, is
    // never reached. Read it here: a trail they satisfy needs no product
    // lemma, and the literals they falsify become facts.
    if (nta.needed() && nta.check_sat(trail, &lemmas, lemma_proofs, true)) {
      log(2) << "the trail holds at the true values of the model's point" << endlog;
      lemmas.clear();
      if (lemma_proofs != nullptr) {
        for (proof::Proof* p : *lemma_proofs) proof::unref(p);
        lemma_proofs->clear();
      }
      refinement_rounds = 0;
      return true;
    }
    if (!found0) {
      value_cache.clear();
      if (!add_lemmas(1, conflicts)) add_lemmas(2, conflicts);
      if (config->nta_eager) nta.check(false, trail, lemmas, lemma_proofs);
    }
    if (lemmas.empty()) throw error("unknown (no new lemma discovered)");
    return true;
  }
  if (!nta.check(true, trail, lemmas, lemma_proofs)) {
    throw error("unknown (precision limit reached for transcendental functions)");
  }
  if (lemmas.empty()) refinement_rounds = 0;
  return true;
}

bool NaSolverInterface::is_conflict(const Term_* product) {
  auto it = mul_terms.find(product);
  if (it == mul_terms.end()) return false;
  bool violated = it->second.under_function;
  for (const auto& [atom, count] : it->second.atoms) {
    if (violated) break;
    (void)count;
    const SymbolTag::tag tag = manager->get_tag(atom->get_symbol());
    if (tag != SymbolTag::LEQ && tag != SymbolTag::EQ) {
      violated = true;
      break;
    }
    QNumber l;
    QNumber r;
    if (!get_value(atom->get_child(0), l, true) || !get_value(atom->get_child(1), r, true)) {
      continue;
    }
    const bool holds = tag == SymbolTag::EQ ? l == r : !(r < l);
    auto value = atom_values.find(atom);
    const bool assigned = value != atom_values.end() && value->second;
    if (holds != assigned) {
      violated = true;
      break;
    }
  }
  return violated && is_inexact(product, true);
}

bool NaSolverInterface::is_inexact(const Term_* product, bool unknown) {
  QNumber a;
  QNumber b;
  QNumber v;
  if (!get_value(product->get_child(0), a, true) || !get_value(product->get_child(1), b, true) ||
      !evaluator->get_model(product, v)) {
    return unknown;
  }
  return !(a * b == v);
}

// Conflicts are judged with nested products recomputed from their factors:
// x·(y·y) can be in conflict while y·y, whose own atoms hold, has a model
// value other than y's square. The lemmas about x·(y·y) read y·y's model
// value and can all hold in the model; only lemmas about y·y cut it off, so
// an inexact product under a conflict is a conflict too.
void NaSolverInterface::add_nested_conflicts(hsh::HashSet<const Term_*>& conflicts) {
  std::vector<const Term_*> todo;
  for (const Term_* t : conflicts) todo.push_back(t);
  std::vector<const Term_*> stack;
  while (!todo.empty()) {
    const Term_* p = todo.back();
    todo.pop_back();
    stack.assign({p->get_child(0), p->get_child(1)});
    while (!stack.empty()) {
      const Term_* t = stack.back();
      stack.pop_back();
      const Symbol* s = t->get_symbol();
      if (mul_terms.contains(t)) {
        if (!conflicts.contains(t) && is_inexact(t, false)) {
          log(3) << " nested conflict on [" << t->get_id() << "] " << outterm(manager, t) << endlog;
          conflicts.insert(t);
          todo.push_back(t);
        }
      } else if (is_product(t) || s == manager->rat_plus_symbol || s == manager->int_plus_symbol) {
        stack.push_back(t->get_child(0));
        stack.push_back(t->get_child(1));
      }
    }
  }
}

bool NaSolverInterface::add_lemmas(int stage, hsh::HashSet<const Term_*>& conflicts) {
  CpuTimer timer(axiom_check_time);
  const size_t count0 = lemmas.size();
  if (stage == 0) {
    for (const Term_* t : conflicts) {
      const size_t before = lemmas.size();
      const uint64_t k =
          mult_axioms.make_initial_axioms(config->eager_lemmas, t, lemmas, lemma_proofs);
      if (k > 0) {
        log(3) << "added " << k << " initial axioms for [" << t->get_id() << "] "
               << outterm(manager, t) << endlog;
        log_clauses(before);
      }
    }
    return lemmas.size() > count0;
  }
  if (stage == 1 && config->bound_lemmas_enabled) {
    bounds.clear();
    for (TheoryLit l : trail) extract_bounds(l);
    for (const auto& [x, monomials] : var2monomial) {
      auto b = bounds.find(x);
      if (b == bounds.end() || b->second.empty()) continue;
      bool done = false;
      for (const BoundInfo& info : b->second) {
        const Term_* m = manager->make_times(info.cofactor, x);
        for (const auto& [y, count] : monomials) {
          (void)count;
          const Term_* mult = get_coeff(y, x);
          const Term_* newlhs = norm(manager->make_times(mult, m));
          const Term_* newrhs = norm(manager->make_times(mult, info.bound));
          if (!is_poly_relevant(newlhs) || !is_poly_relevant(newrhs)) continue;
          const size_t before = lemmas.size();
          if (mult_axioms.make_bound_lemma(mult, m, info.bound, info.reason, info.op, newlhs,
                                           newrhs, lemmas, lemma_proofs) > 0) {
            log(3) << "added bound lemma for: x = " << outterm(manager, x) << endlog;
            log_clauses(before);
            done = true;
            break;
          }
        }
        if (done) break;
      }
    }
  }
  const bool top = stage == 1;
  if (lemmas.size() == count0) {
    std::vector<const Term_*> candidates;
    for (const Term_* t : conflicts) {
      if (mul_terms.find(t)->second.top_level == top) candidates.push_back(t);
    }
    for (size_t i = 0; i < candidates.size(); ++i) {
      for (size_t j = i + 1; j < candidates.size(); ++j) {
        const Term_* t1 = candidates[i];
        const Term_* t2 = candidates[j];
        const uint64_t k = mult_axioms.make_monotonicity_lemma(t1, t2, lemmas, lemma_proofs) +
                           mult_axioms.make_monotonicity_lemma(t2, t1, lemmas, lemma_proofs);
        if (k > 0) {
          log(3) << "added " << k << " monotonicity axioms for [" << t1->get_id() << "] "
                 << outterm(manager, t1) << " and [" << t2->get_id() << "] " << outterm(manager, t2)
                 << endlog;
        }
      }
    }
  }
  if (lemmas.size() == count0 && config->tangent_lemmas_enabled) {
    for (const Term_* t : conflicts) {
      if (mul_terms.find(t)->second.top_level != top) continue;
      const uint64_t k = add_tangent_mul_lemmas(t);
      if (k > 0) {
        log(3) << "added " << k << " tangent axioms for [" << t->get_id() << "] "
               << outterm(manager, t) << endlog;
      }
      if (config->tangent_lemmas_limit > 0 &&
          lemmas.size() - count0 >= static_cast<size_t>(config->tangent_lemmas_limit)) {
        break;
      }
    }
  }
  return lemmas.size() > count0;
}

const Term_* NaSolverInterface::make_proxy(const Term_* t, const char* prefix) {
  const std::string name = std::string(".") + prefix + std::to_string(t->get_id());
  return manager->make_constant(manager->make_symbol(name, t->get_type(), t));
}

void NaSolverInterface::init_satenv() {
  Configuration c;
  c.model_generation = true;
  c.theory.na.enabled = false;
  c.preprocessor.toplevel_propagation = false;
  delete satenv;
  satenv = nullptr;
  satenv = create_environment(&c, manager);
}

Environment* NaSolverInterface::create_environment(Configuration* c, TermManager* mgr) const {
  return new Environment(*c, mgr, true);
}

bool NaSolverInterface::check_sat() {
  if (!config->sat_check_enabled) return false;
  CpuTimer timer(sat_check_time);
  ++num_sat_checks;
  sat_check_retry = false;
  if (satenv == nullptr) {
    init_satenv();
  } else {
    satenv->reset_assertions();
  }
  satenv->set_termination_test(termination_test);
  const Term_* zero = manager->make_number(0);
  const Term_* one = manager->make_number(1);
  const Term_* minus_one = manager->make_number(-1);
  hsh::HashMap<const Term_*, const Term_*> subst;
  std::vector<const Term_*> clauses;
  for (const auto& entry : mul_terms) {
    const Term_* p = entry.first;
    const Term_* proxy = make_proxy(p, "{na-fmul}");
    subst[p] = proxy;
    const Term_* a = p->get_child(0);
    const Term_* b = p->get_child(1);
    QNumber va;
    QNumber vb;
    if (!get_value(a, va, true) || !get_value(b, vb, true)) {
      log(2) << "check_sat: failure to get model value for [" << p->get_id() << "] "
             << outterm(manager, p) << endlog;
      return false;
    }
    const Term_* na = manager->make_number(va);
    const Term_* nb = manager->make_number(vb);
    const Term_* a_is = manager->make_equal(a, na);
    const Term_* b_is = manager->make_equal(b, nb);
    auto special = [](const QNumber& q) {
      return q.is_zero() || q == QNumber(1) || q == QNumber(-1);
    };
    auto implies = [&](const Term_* premise, const Term_* value) {
      clauses.push_back(
          manager->make_or(manager->make_not(premise), manager->make_equal(proxy, value)));
    };
    const bool two = a != b;
    if (!special(va)) implies(a_is, manager->make_times(na, b));
    if (two && !special(vb)) implies(b_is, manager->make_times(nb, a));
    implies(manager->make_equal(a, zero), zero);
    implies(manager->make_equal(a, one), b);
    implies(manager->make_equal(a, minus_one), manager->make_times(minus_one, b));
    if (two) {
      implies(manager->make_equal(b, zero), zero);
      implies(manager->make_equal(b, one), a);
      implies(manager->make_equal(b, minus_one), manager->make_times(minus_one, a));
    }
    const Term_* choice = manager->make_or(
        manager->make_or(manager->make_equal(a, zero), manager->make_equal(a, one)),
        manager->make_equal(a, minus_one));
    if (!special(va)) choice = manager->make_or(choice, a_is);
    if (two) {
      choice = manager->make_or(choice, manager->make_equal(b, zero));
      choice = manager->make_or(choice, manager->make_equal(b, one));
      choice = manager->make_or(choice, manager->make_equal(b, minus_one));
      if (!special(vb)) choice = manager->make_or(choice, b_is);
    }
    clauses.push_back(choice);
  }
  for (const auto& [d, count] : div_terms) {
    (void)count;
    subst[d] = make_proxy(d, "{na-fdiv}");
  }
  // The inner environment does not interpret exp, sin and pi: each tracked
  // term becomes a constant of its own, so that the values its model gives
  // them are the ones its atoms were decided with, and the transcendental
  // check refines that model and not another.
  satenv_proxies.clear();
  if (nta.needed()) {
    for (const auto& entry : nta.tracked()) {
      const Term_* proxy = make_proxy(entry.first, "{na-ftf}");
      subst[entry.first] = proxy;
      satenv_proxies[entry.first] = proxy;
    }
  }
  std::vector<bool> memo;
  auto assert_one = [&](const Term_* f) {
    satenv->assert_formula(manager->substitute(f, subst, memo, false));
  };
  for (TheoryLit l : trail) assert_one(l.negative() ? manager->make_not(l.atom()) : l.atom());
  for (TheoryEq* e : eq_trail) assert_one(manager->make_equal(e->left, e->right));
  for (const Term_* c : clauses) assert_one(c);
  add_goal_to_satenv();
  bool ok = satenv->check() == 1;
  // The inner answer becomes the outer one and its model the outer model:
  // it is trusted only with a model that satisfies every formula it was
  // given. A sat answer whose model breaks one is refused, and the search
  // goes on with lemmas as when the check fails.
  if (ok) ok = satenv_model_holds();
  log(2) << "check_sat: " << (ok ? "ok!" : "fail") << endlog;
  return ok;
}

bool NaSolverInterface::satenv_model_holds() {
  ModelStore* store = satenv->get_model_store();
  if (store == nullptr) return true;
  try {
    if (store->get_state() == 0) satenv->compute_model();
    if (store->debug_check()) return true;
  } catch (const ModelStore::error& e) {
    log(2) << "check_sat: " << e.what() << endlog;
  }
  return false;
}

}  // namespace brox
