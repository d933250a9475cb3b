#include "smtsolver/laz/Solver.h"

#include <algorithm>
#include <typeinfo>

#include "smtsolver/foundation/Exception.h"
#include "smtsolver/foundation/Logger.h"
#include "smtsolver/la/ConstraintMapper.h"
#include "smtsolver/la/DNumber.h"
#include "smtsolver/la/LaProof.h"
#include "smtsolver/la/LaZProof.h"
#include "smtsolver/la/Solver.h"
#include "smtsolver/proofs/AtomClassifier.h"
#include "smtsolver/terms/TermManager.h"

namespace brox::laz {

bool Solver::Equation_hash_eq::operator()(const Equation& a, const Equation& b) const {
  if (a.size() != b.size() || !(a.get_const() == b.get_const())) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (a.terms()[i].var != b.terms()[i].var || !(a.terms()[i].coeff == b.terms()[i].coeff)) {
      return false;
    }
  }
  return true;
}

uint64_t Solver::Equation_hash_eq::operator()(const Equation& e) const {
  uint64_t h = e.get_const().hash();
  for (const la::Equation::VarCoeff& t : e.terms()) {
    const auto x = static_cast<uint64_t>(static_cast<int64_t>(t.var));
    h ^= (h >> 2) + (h << 6) + x + t.coeff.hash();
  }
  return h;
}

Solver::Solver(Configuration::Theory::La* config, TermManager* mgr, Logger* logger,
               la::Solver* simplex, la::LinearTermMapper* mapper, la::ConstraintMapper* cmapper)
    : config_(config),
      manager_(mgr),
      logger_(logger),
      simplex_(simplex),
      mapper_(mapper),
      cmapper_(cmapper),
      provider_(mapper),
      proof_generation(config->theory->config->proof_generation),
      elimination_system(&provider_, true),
      defining_system(&provider_, false),
      random_state(static_cast<uint32_t>(config->theory->config->random_seed)) {}

Solver::~Solver() {
  delete bb_solver;
  delete bb_constraint_mapper;
  for (auto& entry : bb_attached_proofs) proof::unref(entry.second);
  proof::unref(conflict_proof);
  for (auto& entry : equation_cache) delete entry.second;
}

bool Solver::optimization_set(opt::OptSearch*, int) {
  return false;
}
bool Solver::optimization_unset() {
  return false;
}
bool Solver::optimization_store_optimum() {
  return false;
}
bool Solver::should_skip_variable(int) {
  return false;
}
la::Solver* Solver::create_bb_solver() {
  // The search's conflicts become the branch proofs of its refutation.
  return new la::Solver(proof_generation, 0);
}
bool Solver::should_use_laz_equality_elimination() {
  return config_->laz_equality_elimination;
}

void Solver::set_termination_test(const TerminationTest* t) {
  termination_test_ = t;
  elimination_system.set_termination_test(t);
}

uint32_t Solver::draw() {
  random_state = random_state * 25214903917ULL + 11;
  return static_cast<uint32_t>(random_state >> 16);
}

Logger& Solver::log(int level) {
  return (*logger_)("LAZ") << loglevel(level) << "LAZ - ";
}

const la::LinearTerm& Solver::linear_term(int id) {
  auto it = constraint_linear_terms.find(id);
  if (it != constraint_linear_terms.end()) return it->second;
  return constraint_linear_terms[id] = mapper_->linear_term(id);
}

const Term_* Solver::numeral(const QNumber& q) {
  auto it = numerals.find(q);
  if (it != numerals.end()) return it->second;
  return numerals[q] = manager_->make_number(q);
}

bool Solver::is_int_var(int v) const {
  const Term_* t = mapper_->term(v);
  return t != nullptr && t->get_type() == manager_->int_type;
}

bool Solver::is_integral(const la::DNumber& d) const {
  return d.delta().is_zero() && d.value().is_integer();
}

std::vector<int> Solver::stack_constraints(const la::Solver* simplex) const {
  std::vector<int> ids;
  for (const auto& entry : simplex->constraint_stack()) {
    if (ids.empty() || ids.back() != entry.first) ids.push_back(entry.first);
  }
  return ids;
}

void Solver::pop_constraint(int id) {
  if (elimination_system.get_last_added_equation() == id) {
    elimination_system.pop_equation();
    elimination_popped = true;
  }
  if (elimination_watermark >= static_cast<int>(simplex_->pushed_count())) --elimination_watermark;
  substituted_constraints.erase(id);
  covered_constraints.erase(id);
}

void Solver::forget_equation(int id) {
  bound_forms.erase(id);
  auto it = equation_cache.find(id);
  if (it == equation_cache.end()) return;
  delete it->second;
  equation_cache.erase(it);
}

void Solver::retract_constraint(int id) {
  // An internal model names constraints (tightened ones, those dropped as
  // redundant): once one may be gone, the model is gone too.
  if (model_state >= internal_model) model_state = no_model;
  forget_equation(id);
  live_tightened.erase(id);
  last_tightened.erase(id);
  bb_constraints.erase(id);
  extended_bb_constraints.erase(id);
  constraint_linear_terms.erase(id);
  substituted_constraints.erase(id);
  covered_constraints.erase(id);
  const bool listed = tightening_premises.erase(id);
  if ((unlisted_premises.erase(id) || listed) && id != 0) {
    // A tightened constraint is gone and its id may come back for another
    // constraint: no cached rewrite may point to it any more.
    substituted_constraints.clear();
    covered_constraints.clear();
    elimination_watermark = -1;
  }
  tightening_data.erase(id);
}

void Solver::release_vars_from(int v) {
  // Fresh variables share the mapper's numbers: equalities whose
  // elimination made fresh variables at or above v would keep numbers that
  // the mapper hands out again for other terms. Forget them all; the next
  // check adds the equalities still asserted again.
  if (elimination_system.has_fresh_var_from(v)) {
    while (elimination_system.get_last_added_equation() != 0) elimination_system.pop_equation();
    substituted_constraints.clear();
    covered_constraints.clear();
    elimination_watermark = -1;
    model_state = no_model;
  }
  provider_.forget_from(v);
}

bool Solver::model_is_integral(bool full) {
  if (!full && model_state != no_model) return true;
  non_integral_vars.clear();
  candidate_equations.clear();
  model_state = no_model;
  bool artificial = false;
  auto scan = [&](bool skip_eliminated) {
    for (int v : cmapper_->get_all_vars()) {
      if (skip_eliminated && elimination_system.has_substitution(v)) continue;
      if (should_skip_variable(v)) continue;
      la::DNumber value;
      if (!simplex_->get_abstract_value(v, value) || is_integral(value)) continue;
      if (elimination_system.is_artificial_var(v, false)) {
        artificial = true;
        continue;
      }
      if (is_int_var(v)) non_integral_vars.push_back(v);
    }
  };
  scan(!full);
  if (full) {
    if (!non_integral_vars.empty()) return false;
    model_state = simplex_model;
    return true;
  }
  collect_candidate_equations();
  if (!non_integral_vars.empty()) return false;
  if (artificial) {
    model_state = simplex_model;
    scan(false);
    if (non_integral_vars.empty()) return true;
    model_state = no_model;
    return false;
  }
  if (!diophantine_model_holds()) {
    // The eliminated variables' Diophantine values would break an asserted
    // constraint: branch on the eliminated ones the simplex left
    // non-integral, or answer with the simplex's own model when there are
    // none.
    scan(false);
    if (!non_integral_vars.empty()) return false;
    model_state = simplex_model;
    return true;
  }
  model_state = diophantine_model;
  return true;
}

void Solver::collect_candidate_equations() {
  for (int r : cmapper_->get_all_equation_vars()) {
    if (should_skip_variable(r)) continue;
    la::DNumber value;
    if (!simplex_->get_abstract_value(r, value)) continue;
    bool over_integers = true;
    for (const la::Equation::VarCoeff& t : cmapper_->get_equation(r)->terms()) {
      if (t.var == r) continue;
      if (elimination_system.is_artificial_var(t.var, false) || !is_int_var(t.var)) {
        over_integers = false;
        break;
      }
    }
    if (!over_integers || is_integral(value)) continue;
    log(3) << "CANDIDATE EQUATION: " << r << endlog;
    candidate_equations.push_back(r);
  }
}

bool Solver::model_is_integral() {
  // The internal search's model stays the model until a push or pop: a check
  // after the model was built must not switch the source to the simplex,
  // whose own model was never built.
  if (model_state == internal_model || model_state == internal_rounded_model) return true;
  if (simplex_->integral_values() && simplex_->tableau().eliminated_integral()) {
    model_state = simplex_model;
    return true;
  }
  return model_is_integral(true);
}

bool Solver::branch_and_bound(const hsh::HashSet<TheoryLit>& lits,
                              itp::AtomClassifier* classifier) {
  const bool integral = model_is_integral(false);
  if (integral) {
    log(4) << "found integral model" << endlog;
    return true;
  }
  log(4) << "non-integral solution found,"
         << " determining constraints for B&B" << endlog;
  if (config_->laz_cuts_from_proofs_mode != 0 && cut_countdown != 0 && --cut_countdown == 0) {
    cut_countdown = cut_period;
    // Constraints over reals that equalities tie to integers count as the
    // integer constraints they are once the reals are replaced: without
    // them no vertex of an integer-infeasible strip that such a real bounds
    // had a cut, and the violated-variable lemmas walked along the strip
    // without end. Their cuts are splits over integers; under interpolation
    // the cut could mix the sides, and the analysis keeps to the integers.
    if (classifier == nullptr) mixed_boundary_equations(lits);
    identify_defining_constraints(simplex_, classifier == nullptr ? &mixed_boundaries : nullptr);
    const bool cut =
        defining_constraints_infeasible() && good_unsat_proof() && build_cut_lemma(classifier);
    mixed_boundaries.clear();
    if (cut) {
      ++num_extended_bb_lemmas;
      return true;
    }
  }
  build_branch_and_bound_clause_from_var();
  ++num_normal_bb_lemmas;
  return true;
}

bool Solver::build_cut_lemma(itp::AtomClassifier* classifier) {
  // Under interpolation a cut over A-local and B-local variables would be
  // an atom no interpolant can name: the defining constraint's lemma keeps
  // to the atoms of the problem. Without a defining inequality with a
  // literal the caller falls back to the violated-variable lemma.
  // A constraint over reals splits over its own form, which is integral
  // only where the reals' definitions hold: a cut that needs one is taken
  // over the integers alone.
  bool over_reals = false;
  for (int id : unsat_proof_ids) over_reals = over_reals || mixed_boundaries.contains(id);
  const bool from_defining_constraint =
      !over_reals && (config_->laz_cuts_from_proofs_mode == 3 ||
                      (classifier != nullptr &&
                       classifier->get_compatible_groups(make_sum(cut, false), false).empty()));
  if (from_defining_constraint) return build_branch_and_bound_clause_from_defining_constraint();
  build_branch_and_bound_clause_from_unsat_proof();
  return true;
}

bool Solver::get_branch_and_bound_clause(std::vector<const Term_*>* out, bool* extended) {
  if (bb_clause.empty()) return false;
  *out = std::move(bb_clause);
  bb_clause.clear();
  *extended = bb_clause_extended;
  return true;
}

bool Solver::get_conflict(std::vector<int>* out) {
  if (conflict.empty()) return false;
  *out = std::move(conflict);
  conflict.clear();
  if (proof_generation && !conflict_proof_recorded) {
    proof::unref(conflict_proof);
    conflict_proof = new LaZConflict(*out);
  }
  return true;
}

proof::Proof* Solver::get_conflict_proof() {
  proof::Proof* p = conflict_proof;
  conflict_proof = nullptr;
  conflict_proof_recorded = false;
  return p;
}

void Solver::get_stats(std::vector<std::pair<std::string, std::string>>& out) const {
  out.emplace_back("num equational conflicts", std::to_string(num_equational_conflicts));
  out.emplace_back("num equality elimination + tightening conflicts",
                   std::to_string(num_tightening_conflicts));
  out.emplace_back("num internal branch and bound calls", std::to_string(num_internal_bb_calls));
  out.emplace_back("num internal branch and bound timeouts",
                   std::to_string(num_internal_bb_timeouts));
  out.emplace_back("num internal branch and bound conflicts",
                   std::to_string(num_internal_bb_conflicts));
  out.emplace_back("num internal branch and bound branches",
                   std::to_string(num_internal_bb_branches));
  out.emplace_back("num normal branch and bound lemmas", std::to_string(num_normal_bb_lemmas));
  out.emplace_back("num extended branch and bound lemmas", std::to_string(num_extended_bb_lemmas));
}

bool Solver::constr_is_int(int id) {
  const TheoryLit l = mapper_->constraint_to_lit(id);
  if (!l.empty()) {
    const Term_* a = l.atom();
    return a->get_child(0)->get_type() == manager_->int_type &&
           a->get_child(1)->get_type() == manager_->int_type;
  }
  const la::LinearTerm& t = linear_term(id);
  if (!t.constant_.is_integer()) return false;
  for (const la::Equation::VarCoeff& c : t.coeffs_.terms()) {
    if (!c.coeff.is_integer() || !is_int_var(c.var)) return false;
  }
  return true;
}

proof::Proof* Solver::get_tightening_proof(proof::Proof* root) {
  tightening_memo.clear();
  const int v0 = mapper_->next_var();
  std::vector<proof::Proof*> stack{root};
  auto rewritten = [this](proof::Proof* p) {
    auto it = tightening_memo.find(p);
    return it == tightening_memo.end() ? nullptr : it->second;
  };
  while (!stack.empty()) {
    proof::Proof* p = stack.back();
    if (rewritten(p) != nullptr) {
      stack.pop_back();
      continue;
    }
    if (auto* comb = dynamic_cast<la::LaComb*>(p)) {
      if (rewritten(comb->p1) == nullptr) {
        stack.push_back(comb->p1);
        continue;
      }
      if (rewritten(comb->p2) == nullptr) {
        stack.push_back(comb->p2);
        continue;
      }
      stack.pop_back();
      tightening_memo[p] = new la::LaComb(comb->c1 != nullptr ? new QNumber(*comb->c1) : nullptr,
                                          proof::ref(rewritten(comb->p1)),
                                          comb->c2 != nullptr ? new QNumber(*comb->c2) : nullptr,
                                          proof::ref(rewritten(comb->p2)), 0, 0, 0);
    } else if (auto* hyp = dynamic_cast<la::LaHyp*>(p)) {
      stack.pop_back();
      auto prem = tightening_premises.find(hyp->constraint);
      if (prem == tightening_premises.end()) {
        tightening_memo[p] = proof::ref(p);
      } else {
        const auto& data = tightening_data[hyp->constraint];
        tightening_memo[p] =
            new LaZTighteningProof(prem->second, data.second, data.first, mapper_->next_var()++);
      }
    } else if (auto* neq = dynamic_cast<la::LaNeq*>(p)) {
      if (rewritten(neq->below) == nullptr) {
        stack.push_back(neq->below);
        continue;
      }
      if (rewritten(neq->above) == nullptr) {
        stack.push_back(neq->above);
        continue;
      }
      stack.pop_back();
      // LaNeq takes references of its own.
      tightening_memo[p] =
          new la::LaNeq(neq->constraint, rewritten(neq->below), rewritten(neq->above));
    } else {
      // The nodes made so far go with the failed rewrite.
      for (auto& entry : tightening_memo) proof::unref(entry.second);
      tightening_memo.clear();
      throw Exception(std::string("Unrecognized proof rule: ") +
                      (p == nullptr ? "null" : typeid(*p).name()));
    }
  }
  if (mapper_->next_var() > v0) mapper_->free_vars_upto(v0);
  proof::Proof* result = proof::ref(rewritten(root));
  for (auto& entry : tightening_memo) proof::unref(entry.second);
  tightening_memo.clear();
  proof::unref(root);
  return result;
}

}  // namespace brox::laz
