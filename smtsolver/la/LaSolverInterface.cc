#include "smtsolver/la/LaSolverInterface.h"

#include "smtsolver/la/LaZProof.h"

#include <algorithm>
#include <cstdio>
#include <deque>
#include <ostream>

#include "smtsolver/dl/Solver.h"
#include "smtsolver/dpll/InterfaceEquality.h"
#include "smtsolver/dpll/TheoryCombinationChain.h"
#include "smtsolver/dpll/TheoryEq.h"
#include "smtsolver/foundation/Exception.h"
#include "smtsolver/foundation/Logger.h"
#include "smtsolver/la/Interpolator.h"
#include "smtsolver/la/ItpMapper.h"
#include "smtsolver/opt/LaOptSearch.h"
#include "smtsolver/preprocessing/PolarityChecker.h"
#include "smtsolver/proofs/AtomClassifier.h"
#include "smtsolver/terms/TermManager.h"
#include "smtsolver/terms/TermOutput.h"
#include "smtsolver/terms/TermVisitor.h"

namespace brox {

LaSolverInterface::LaSolverInterface(Configuration::Theory::La* config, TermManager* mgr)
    : TheorySolver(mgr),
      config_(config),
      simplex_(new la::Solver(config->theory->config->proof_generation, 0)),
      mapper_(mgr),
      cmapper_(&mapper_),
      euf_mode_(config->detect_euf_fragment),
      proofs_(config->theory->config->proof_generation) {
  simplex_->set_deduction_level(config->deduction_enabled ? 2 : 0);
  simplex_->set_pivot_threshold(
      static_cast<uint64_t>(std::max(0, config->pivoting_greedy_threshold)));
  mapper_.set_logger(logger);
  cmapper_.set_proof_logging(proofs_);
}

LaSolverInterface::~LaSolverInterface() {
  delete interpolator_;
  delete itp_mapper_;
  delete laz_;
  proof::unref(last_proof_);
  for (auto& entry : implied_expls_) {
    proof::unref(entry.second.proof_);
    proof::unref(entry.second.chain_);
  }
  for (auto& entry : teq_of_constraint_) destroy(entry.second);
  destroy(false_teq_);
  delete dl_solver_;
  delete simplex_;
}

Logger& LaSolverInterface::log() {
  return (*logger)("LA") << loglevel(4) << "LA"
                         << " - ";
}

void LaSolverInterface::set_logger(Logger* l) {
  TheorySolver::set_logger(l);
  mapper_.set_logger(l);
  if (laz_ != nullptr) laz_->set_logger(l);
  if (dl_solver_ != nullptr) dl_solver_->set_logger(l);
}

void LaSolverInterface::attach_dl_solver() {
  if (dl_solver_ != nullptr) return;
  dl_solver_ = new dl::Solver(config_, &mapper_, manager);
  dl_solver_->set_logger(logger);
  dl_solver_->set_termination_test(termination_test);
}

void LaSolverInterface::set_termination_test(const TerminationTest* t) {
  TheorySolver::set_termination_test(t);
  simplex_->set_termination_test(t);
  if (laz_ != nullptr) laz_->set_termination_test(t);
  if (dl_solver_ != nullptr) dl_solver_->set_termination_test(t);
}

void LaSolverInterface::set_last_proof(proof::Proof* p) {
  proof::unref(last_proof_);
  last_proof_ = p;
}

bool LaSolverInterface::is_equality(const Term_* t) const {
  return manager->equality_symbol_set.contains(t->get_symbol());
}

bool LaSolverInterface::should_handle(const Term_* t) const {
  const Symbol* h = t->get_symbol();
  if (is_equality(t)) {
    const DataType* s = t->get_child(0)->get_type();
    return s == manager->int_type || s == manager->rat_type;
  }
  return h == manager->rat_leq_symbol || h == manager->int_leq_symbol;
}

bool LaSolverInterface::check_int(const la::LinearTerm& lt) const {
  for (const la::Equation::VarCoeff& c : lt.coeffs_.terms()) {
    const Term_* u = mapper_.term(c.var);
    if (u == nullptr || u->get_type() != manager->int_type) continue;
    if (!manager->is_term_ite(u->get_symbol())) return true;
    const bool then_num = manager->number_values.contains(u->get_child(1)->get_symbol());
    const bool else_num = manager->number_values.contains(u->get_child(2)->get_symbol());
    if (!then_num || !else_num) return true;
  }
  return false;
}

void LaSolverInterface::tell_constraint(int id, la::LinearTerm& lt) {
  dl::Solver* dl = dl_solver_ != nullptr && lt.is_dl() ? dl_solver_ : nullptr;
  cmapper_.tell_constraint(simplex_, id, lt, dl);
  if (dl != nullptr) dl->set_constraint_never_deducible(id, false);
  if (simplex_->has_constraint(id)) simplex_->set_never_deducible(id, false);
}

void LaSolverInterface::queue_split(const Term_* t) {
  if (split_queued_.insert(t).second) split_queue_.push_back(t);
  split_info_[t] &= ~SplitInfo(2);
}

TheorySolver::TellAnswer LaSolverInterface::tell_atom(const Term_* t) {
  if (!should_handle(t)) return {};
  log() << "tell_atom: " << outshallowterm(manager, t) << endlog;
  told_atoms_.emplace_back(t, mapper_.next_var());
  const bool had_int_atoms = has_int_atoms_;
  la::LinearTerm lt;
  const int pos = mapper_.map_term(t, false, &lt, true);
  if (lt.is_true()) {
    unit_lemmas_.push_back(TheoryLit(t));
  } else if (lt.is_false()) {
    unit_lemmas_.push_back(TheoryLit(t, true));
  }
  tell_constraint(pos, lt);
  bool split = false;
  bool listed = false;
  if (!is_equality(t)) {
    if (!has_int_atoms_) has_int_atoms_ = check_int(lt);
  } else {
    const bool g = check_int(lt);
    has_int_atoms_ = has_int_atoms_ || g;
    if (!((has_int_atoms_ && config_->laz_enabled) || config_->split_rat_eq)) {
      listed = g;
    } else if (classifier != nullptr && classifier->term_is_mixed(t)) {
      // An equality of an A and a B term keeps its disequality: refuted,
      // its proof splits into an A and a B part, while split halves would
      // be AB-mixed inequalities that no interpolant can name.
      listed = g || config_->split_rat_eq;
    } else {
      split = true;
      split_info_[t] = 3;
      const bool filtering =
          config_->pure_equality_filtering || config_->theory->pure_literal_filtering;
      const bool postponed =
          (filtering && polarity_checker != nullptr && (*polarity_checker)(t) == POL_POSITIVE) ||
          euf_mode_;
      if (!postponed) queue_split(t);
    }
  }
  if (!had_int_atoms && has_int_atoms_) split_told_equalities(t);
  // A split equality's disequality is never pushed (its halves are), but
  // told it may still be implied: x = 3 asserted makes x = 2 false at once.
  // Without that, a search deciding x = 2 after x = 3 learnt one binary
  // clash per value, each jumping back over every level between them.
  la::LinearTerm neg;
  const int n = mapper_.map_term(t, true, &neg, true);
  tell_constraint(n, neg);
  if (!split && listed) int_eq_atoms_.push_back(t);
  if (euf_mode_) {
    bool keeps = false;
    if (is_equality(t)) {
      keeps = true;
      for (int i = 0; i < 2; ++i) {
        const Term_* side = t->get_child(static_cast<uint64_t>(i));
        if (!manager->number_values.contains(side->get_symbol()) &&
            mapper_.variable(side, true) == 0) {
          keeps = false;
        }
      }
    }
    if (!keeps) {
      euf_mode_ = false;
      euf_exit_constraint_ = pos;
      if (split) queue_split(t);
      push_euf_fragment();
    }
  }
  return {true, true};
}

// An equality told before any integer atom was kept whole (unless rational
// equalities are split anyway): its disequality then stays with the simplex,
// whose model moves off disequal values after the integer check has accepted
// the values, and so can give an integer variable of a shared row a
// fractional value. With integer atoms each equality is split as one told
// after them is.
void LaSolverInterface::split_told_equalities(const Term_* told) {
  if (!config_->laz_enabled || config_->split_rat_eq) return;
  const bool filtering =
      config_->pure_equality_filtering || config_->theory->pure_literal_filtering;
  for (const auto& [u, v] : told_atoms_) {
    if (u == told || !is_equality(u) || split_info_.contains(u)) continue;
    if (classifier != nullptr && classifier->term_is_mixed(u)) continue;
    if (std::find(int_eq_atoms_.begin(), int_eq_atoms_.end(), u) != int_eq_atoms_.end()) continue;
    split_info_[u] = 3;
    const bool postponed =
        (filtering && polarity_checker != nullptr && (*polarity_checker)(u) == POL_POSITIVE) ||
        euf_mode_;
    if (!postponed) queue_split(u);
  }
}

void LaSolverInterface::retract_atom(const Term_* t) {
  log() << "retract_atom: " << outshallowterm(manager, t) << endlog;
  release_deferred();
  const int top = mapper_.next_var();
  if (laz_ != nullptr) laz_->release_vars_from(told_atoms_.back().second);
  const int pos = mapper_.lit_to_constraint(TheoryLit(t));
  const int own_neg = mapper_.lit_to_constraint(TheoryLit(t, true));
  ++retractions_;
  if (pos > 0) retracted_at_[pos] = retractions_;
  if (own_neg > 0) retracted_at_[own_neg] = retractions_;
  unpush_from(pos != 0 && own_neg != 0 ? std::min(pos, own_neg) : std::max(pos, own_neg));
  auto info = split_info_.find(t);
  if (info != split_info_.end() && (info->second & 1) != 0) {
    const int neg = mapper_.lit_to_constraint(TheoryLit(t, true));
    retract_internal_constraints_upto(std::max(pos, neg));
    if (laz_ != nullptr) laz_->retract_constraint(neg);
    cmapper_.retract_constraint(simplex_, neg, dl_solver_);
    cmapper_.retract_constraint(simplex_, pos, dl_solver_);
    split_info_.erase(t);
  } else {
    const int neg = mapper_.lit_to_constraint(TheoryLit(t, true));
    retract_internal_constraints_upto(neg);
    if (laz_ != nullptr) laz_->retract_constraint(neg);
    cmapper_.retract_constraint(simplex_, neg, dl_solver_);
    cmapper_.retract_constraint(simplex_, pos, dl_solver_);
    if (info != split_info_.end()) {
      const Term_* source = reinterpret_cast<const Term_*>(info->second);
      split_info_.erase(t);
      auto s = split_info_.find(source);
      if (s != split_info_.end()) s->second |= 2;
    }
  }
  if (laz_ != nullptr) laz_->retract_constraint(pos);
  mapper_.unmap_term(t);
  const int v = told_atoms_.back().second;
  told_atoms_.pop_back();
  if (v < mapper_.next_var()) mapper_.free_vars_upto(v);
  cmapper_.free_vars_upto(v);
  simplex_->forget_free_values(mapper_.next_var(), top);
  if (!euf_mode_ && euf_exit_constraint_ == pos) {
    euf_mode_ = true;
    euf_exit_constraint_ = -1;
  }
  if (!int_eq_atoms_.empty() && int_eq_atoms_.back() == t) {
    int_eq_atoms_.pop_back();
    mixed_eqs_known_ = std::min(mixed_eqs_known_, int_eq_atoms_.size());
  }
  if (is_equality(t)) {
    std::erase_if(value_lemmas_, [t](const auto& v) { return v.first == t; });
    value_lemma_counts_.erase(t);
    for (size_t i = split_queue_.size(); i-- > 0;) {
      if (split_queue_[i] != t) continue;
      split_queued_.erase(t);
      split_queue_.erase(split_queue_.begin() + static_cast<std::ptrdiff_t>(i));
      break;
    }
  }
}

void LaSolverInterface::retract_internal_constraints_upto(int c) {
  release_deferred();
  // The integer solver's tightened constraints take ids above the atoms'.
  if (mapper_.next_constraint() - 1 > c) ++retractions_;
  for (int i = mapper_.next_constraint() - 1; i > c; --i) {
    retracted_at_[i] = retractions_;
    forget_teq(i);
    cmapper_.retract_constraint(simplex_, i, dl_solver_);
    if (laz_ != nullptr) laz_->retract_constraint(i);
    mapper_.free_constraint(i);
  }
}

void LaSolverInterface::unpush_from(int first) {
  // A pop backtracks to the level below its point, yet a constraint pushed
  // there may leave with the atoms it retracts: a theory equality that
  // congruence derived at the root between two terms told after the point
  // holds at the root, but its id is released with theirs. Left on the
  // stack it would name no constraint.
  if (first <= 0) return;
  const auto& stack = simplex_->constraint_stack();
  size_t from = 0;
  while (from < stack.size() && stack[from].first < first) ++from;
  if (from == stack.size()) return;
  std::vector<int> counts = level_push_counts_;
  counts.push_back(num_pushed_);
  std::vector<int> popped;
  size_t level = counts.size() - 1;
  int left = counts[level];
  while (simplex_->stack_size() > from) {
    const int c = simplex_->pop_constraint();
    if (laz_ != nullptr) laz_->pop_constraint(c);
    if (dl_solver_ != nullptr) dl_solver_->pop_constraint(c);
    while (left == 0) left = counts[--level];
    --left;
    if (c >= first) {
      --counts[level];
      teq_live_.erase(c);
    } else {
      popped.push_back(c);
    }
  }
  for (size_t i = popped.size(); i-- > 0;) {
    const int c = popped[i];
    simplex_->push_constraint(c);
    if (dl_solver_ != nullptr) dl_solver_->push_constraint(c);
    if (laz_ != nullptr) laz_->notify_pushed_constraint(c);
  }
  num_pushed_ = counts.back();
  counts.pop_back();
  level_push_counts_ = std::move(counts);
}

void LaSolverInterface::forget_teq(int c) {
  auto it = teq_of_constraint_.find(c);
  if (it == teq_of_constraint_.end()) return;
  release_deferred();
  teq_constraints_.erase({it->second->left, it->second->right});
  destroy(it->second);
  teq_of_constraint_.erase(it);
  // An equality assumed at the root may still wait in a queue when a pop
  // retracts its constraint: pushed later, the id named no constraint.
  if (teq_live_.erase(c)) {
    std::erase(pending_, c);
    std::erase(deferred_, c);
    std::erase(euf_queue_, c);
  }
}

void LaSolverInterface::new_decision_level() {
  if (euf_mode_) {
    euf_queue_.push_back(-1);
    ++num_euf_levels_;
    return;
  }
  // What was assumed and not checked yet belongs to the level being left:
  // pushed only at the next check, it would go with the new level on a
  // backtrack, and an equality another solver derived below that level is
  // not told again.
  if (!pending_.empty()) {
    release_deferred();
    model_equations_.clear();
    push_pending(true);
  }
  level_push_counts_.push_back(num_pushed_);
  num_pushed_ = 0;
  if (config_->delay_alien) {
    ++num_deferred_levels_;
    deferred_.push_back(-1);
  }
}

void LaSolverInterface::cancel_until(int32_t level) {
  release_deferred();
  model_equations_.clear();
  const size_t n = static_cast<size_t>(std::max(level, 0));
  if (euf_mode_) {
    while (num_euf_levels_ > 0 && level_push_counts_.size() + num_euf_levels_ > n) {
      while (!euf_queue_.empty()) {
        const int e = euf_queue_.back();
        euf_queue_.pop_back();
        if (e == -1) break;
      }
      --num_euf_levels_;
    }
  }
  bool popped = false;
  while (n < level_push_counts_.size()) {
    for (int i = 0; i < num_pushed_; ++i) {
      const int c = simplex_->pop_constraint();
      if (laz_ != nullptr) laz_->pop_constraint(c);
      if (dl_solver_ != nullptr) dl_solver_->pop_constraint(c);
      teq_live_.erase(c);
    }
    num_pushed_ = level_push_counts_.back();
    level_push_counts_.pop_back();
    popped = true;
  }
  if (popped) {
    for (int c : pending_) teq_live_.erase(c);
    pending_.clear();
  }
  destroy(false_teq_);
  false_teq_ = nullptr;
  int_conflict_ = false;
  while (num_deferred_levels_ > 0 && n < num_deferred_levels_) {
    while (!deferred_.empty()) {
      const int e = deferred_.back();
      deferred_.pop_back();
      if (e == -1) break;
      // A theory equality retracted here is told again when it holds
      // again: still marked live, it was dropped then, and the model
      // could break it.
      teq_live_.erase(e);
    }
    --num_deferred_levels_;
  }
}

bool LaSolverInterface::is_alien_equality(const Term_* a) {
  if (!config_->delay_alien || !is_equality(a)) return false;
  const Term_* x = a->get_child(0);
  const Term_* y = a->get_child(1);
  const bool px = is_alien(x);
  const bool py = is_alien(y);
  if (px == py) return px;
  const Term_* other = px ? y : x;
  const Symbol* s = other->get_symbol();
  return manager->is_constant(s) || manager->is_term_ite(s);
}

void LaSolverInterface::push_backtrack_point() {
  release_deferred();
  simplex_->initialize();
  if (dl_solver_ != nullptr) dl_solver_->initialize();
}

bool LaSolverInterface::assume(TheoryLit l) {
  release_deferred();
  const Term_* a = l.atom();
  if (l.negative()) {
    auto info = split_info_.find(a);
    if (info != split_info_.end() && (info->second & 1) != 0) {
      log() << "ignoring: " << l.out(manager) << endlog;
      if (!euf_mode_ && (info->second & 2) != 0 &&
          (polarity_checker == nullptr || (*polarity_checker)(a) != POL_POSITIVE)) {
        queue_split(a);
      }
      return true;
    }
  }
  const bool alien = is_alien_equality(a);
  const int c = mapper_.lit_to_constraint(l);
  if (euf_mode_) {
    euf_queue_.push_back(c);
  } else if (alien) {
    deferred_.push_back(c);
  } else {
    pending_.push_back(c);
  }
  return true;
}

bool LaSolverInterface::assume(TheoryEq* e) {
  // Taken even before any atom names a term of another theory: one that
  // does may come later (a lemma's, whose terms the other solvers merged as
  // they were told it), and an equality dropped now is never told again.
  if (simplex_->in_conflict()) return false;
  release_deferred();
  const Term_* a = e->left;
  const Term_* b = e->right;
  const DataType* sort = a->get_type();
  if (sort != manager->int_type && sort != manager->rat_type) return true;
  std::deque<int>& queue = euf_mode_ ? euf_queue_ : config_->delay_alien ? deferred_ : pending_;
  int c = 0;
  auto known = teq_constraints_.find({a, b});
  if (known != teq_constraints_.end()) {
    c = known->second;
  } else {
    const Term_* eq = manager->make_equal(a, b);
    if (eq == manager->true_term) return true;
    if (eq == manager->false_term) {
      destroy(false_teq_);
      false_teq_ = e->new_copy();
      return false;
    }
    log() << "assume theory eq: " << outshallowterm(manager, eq) << endlog;
    c = mapper_.new_constraint();
    la::LinearTerm lt = mapper_.make_linear(make_interface_equality(manager, a, b), false);
    teq_constraints_[{a, b}] = c;
    teq_of_constraint_[c] = e->new_copy();
    // Not the difference-logic solver's: its conflicts name atoms only.
    cmapper_.tell_constraint(simplex_, c, lt, nullptr);
    if (simplex_->has_constraint(c)) simplex_->set_never_deducible(c, true);
    if (laz_ != nullptr) laz_->set_linear_term(c, lt);
  }
  if (teq_live_.insert(c).second) queue.push_back(c);
  return true;
}

void LaSolverInterface::expand_constraints(const std::vector<int>& ids, LitList& out,
                                           proof::Proof** proof) {
  out.clear();
  out.reserve(ids.size());
  proof::TheoryCombinationChain* chain = nullptr;
  hsh::HashSet<TheoryLit> seen;
  std::vector<TheoryLit> reason;
  for (int c : ids) {
    auto teq = teq_of_constraint_.find(c);
    if (teq == teq_of_constraint_.end()) {
      const TheoryLit l = mapper_.constraint_to_lit(c);
      if (seen.insert(l).second) out.push_back(l);
      continue;
    }
    reason.clear();
    dpll::proof::TheoryProof* step = nullptr;
    const bool with_proof = proofs_ && proof != nullptr;
    if (!teq->second->explain(reason, with_proof ? &step : nullptr)) {
      throw Exception("no reason for the theory equality " + teq->second->to_str(), true);
    }
    for (const TheoryLit& l : reason) {
      if (seen.insert(l).second) out.push_back(l);
    }
    if (!with_proof) continue;
    if (chain == nullptr) {
      chain = new proof::TheoryCombinationChain(new dpll::proof::TheoryProof(this, *proof));
      *proof = chain;
    }
    chain->add_to_chain(teq->second->new_copy(), step);
  }
}

bool LaSolverInterface::check(bool approx) {
  if (false_teq_ != nullptr) {
    last_check_sat_ = false;
    return false;
  }
  // Held, the deferred equalities are pushed already and nothing came since.
  if (approx || !pending_.empty()) release_deferred();
  int temp_pushed = held_deferred_;
  held_deferred_ = 0;
  bool pushed = !pending_.empty();
  bool sat = push_pending(false);
  // The graph decides the difference constraints first; a bound conflict
  // of the simplex core's push needs no second opinion.
  dl_conflict_ = false;
  if (sat && dl_solver_ != nullptr) {
    sat = dl_solver_->check(approx);
    dl_conflict_ = !sat;
  }
  if (sat) sat = simplex_->check(approx);
  // Equalities between alien terms only matter to a complete check: they
  // join it, and stay while what it found is read.
  if (sat && !approx && temp_pushed == 0) {
    sat = push_deferred(temp_pushed);
    pushed = pushed || temp_pushed > 0;
  }
  if (sat && dl_solver_ != nullptr && temp_pushed > 0) {
    sat = dl_solver_->check(approx);
    dl_conflict_ = !sat;
  }
  // An approximate check pushed nothing since the simplex's own check.
  if (sat && !approx) sat = simplex_->check(approx);
  if (!sat && laz_ != nullptr) ++num_unsat_checks_;
  if (sat && has_int_atoms_ && config_->laz_enabled && integer_checks_due(approx)) {
    sat = check_integers(approx);
  }
  if (logger->logs("LA", 4))
    log() << "check(" << (approx ? 1 : 0) << "): " << (sat ? 1 : 0) << endlog;
  last_check_sat_ = sat;
  if (!approx && pushed) model_equations_.clear();
  if (sat && !approx && !interface_terms_.empty()) check_split_eqs();
  if (sat && !approx) {
    held_deferred_ = temp_pushed;
  } else {
    pop_deferred(temp_pushed);
  }
  return sat;
}

bool LaSolverInterface::push_pending(bool all) {
  bool ok = true;
  while (!pending_.empty()) {
    const int c = pending_.front();
    ++num_pushed_;
    const TheoryLit l = mapper_.constraint_to_lit(c);
    if (!l.empty()) log() << "assume: " << l.out(manager) << endlog;
    ok = simplex_->push_constraint(c) && ok;
    if (dl_solver_ != nullptr) dl_solver_->push_constraint(c);
    if (laz_ != nullptr) laz_->notify_pushed_constraint(c);
    pending_.pop_front();
    if (!ok && !all) break;
  }
  return ok;
}

bool LaSolverInterface::push_deferred(int& count) {
  count = 0;
  for (int c : deferred_) {
    if (c < 0) continue;
    ++count;
    const TheoryLit l = mapper_.constraint_to_lit(c);
    if (!l.empty()) log() << "assume: " << l.out(manager) << endlog;
    const bool ok = simplex_->push_constraint(c);
    if (dl_solver_ != nullptr) dl_solver_->push_constraint(c);
    if (laz_ != nullptr) laz_->notify_pushed_constraint(c);
    if (!ok) return false;
  }
  return true;
}

void LaSolverInterface::release_deferred() {
  pop_deferred(held_deferred_);
  held_deferred_ = 0;
}

void LaSolverInterface::pop_deferred(int count) {
  for (int i = 0; i < count; ++i) {
    const int c = simplex_->pop_constraint();
    if (dl_solver_ != nullptr) dl_solver_->pop_constraint(c);
    if (laz_ != nullptr) laz_->pop_constraint(c);
  }
}

bool LaSolverInterface::integer_checks_due(bool approx) {
  // Lemmas already due go to the search first: a satisfiable check hands
  // them out before any integer step.
  last_check_sat_ = true;
  if (has_lemmas()) return false;
  if (!approx) return true;
  // Approximate checks try the integer steps only while these refute more
  // often than the rational part does, and not on every check.
  const auto d = static_cast<int32_t>(num_int_conflicts_ - num_unsat_checks_);
  return d > 0 && static_cast<uint64_t>(d) < num_int_checks_;
}

void LaSolverInterface::ensure_int_solver() {
  if (laz_ != nullptr) return;
  laz_ = new laz::Solver(config_, manager, logger, simplex_, &mapper_, &cmapper_);
  laz_->set_termination_test(termination_test);
  laz_->set_interface_term_checker(&interface_vars_checker_);
  // Equalities handed over before the integer solver existed have no atom
  // it could read their linear form from.
  for (const auto& [sides, c] : teq_constraints_) {
    const Term_* eq = make_interface_equality(manager, sides.first, sides.second);
    la::LinearTerm lt = mapper_.make_linear(eq, false);
    laz_->set_linear_term(c, lt);
  }
}

// An AB-mixed integer disequality refuted by the integer steps stood under
// integer branches and tightenings, where its proof cannot be divided into
// an A and a B part, and the refinement that needed it failed. Such a
// conflict is set aside and the steps run again with those disequalities
// held out (the rational check keeps them, and its refutations divide); a
// model of theirs that joins the sides of one gets a value lemma instead,
// whose new atoms each have one side.
bool LaSolverInterface::check_integers(bool approx) {
  if (check_integers(approx, {})) return true;
  const std::vector<int> held = mixed_int_diseqs();
  const std::vector<int>& used = laz_->conflict_ids();
  if (std::none_of(held.begin(), held.end(),
                   [&](int d) { return std::find(used.begin(), used.end(), d) != used.end(); })) {
    return false;
  }
  std::vector<int> dropped;
  laz_->get_conflict(&dropped);
  int_conflict_ = false;
  hsh::HashSet<TheoryLit> skipped;
  for (int d : held) skipped.insert(mapper_.constraint_to_lit(d));
  struct Release {
    la::Solver* s;
    ~Release() { s->hold_diseqs({}); }
  } release{simplex_};
  simplex_->hold_diseqs(held);
  if (!check_integers(approx, skipped)) return false;
  if (approx) return true;
  // Without a value lemma (no model to read, a side of no single group, or
  // too many already), a joined equality is split as before: no answer may
  // stand on a model that breaks a disequality in force.
  hsh::HashSet<int> active;
  for (int d : held) active.insert(d);
  for (int d : held) {
    const Term_* t = mapper_.constraint_to_lit(d).atom();
    if (queue_value_lemma(t) || !mixed_eq_joined(t, active)) continue;
    split_info_[t] = 3;
    queue_split(t);
  }
  return true;
}

std::vector<int> LaSolverInterface::mixed_int_diseqs() {
  std::vector<int> out;
  // The AB-mixed integer equalities that are not split wait in
  // int_eq_atoms_: without one there is nothing to hold.
  if (!config_->interpolation_laz_split_mixed_eq || classifier == nullptr ||
      int_eq_atoms_.empty()) {
    return out;
  }
  for (int d : simplex_->diseqs()) {
    const TheoryLit l = mapper_.constraint_to_lit(d);
    if (l.empty() || !is_equality(l.atom()) || !classifier->term_is_mixed(l.atom())) continue;
    la::LinearTerm lt;
    if (mapper_.get_linear(l.atom(), lt) && check_int(lt)) out.push_back(d);
  }
  return out;
}

// The lemma x = y | !(x = k) | !(y = k) on the model's value k of both
// sides: where the disequality holds, the search must move x or y off k,
// and x = k has only x's side, y = k only y's. Splitting x = y into
// x <= y and y <= x instead made two atoms over both sides, which no
// interpolant can name.
bool LaSolverInterface::queue_value_lemma(const Term_* t) {
  // Each lemma moves one side off one value: a model that joins the sides
  // at value after value would never end. After a few the equality is
  // split on its order instead, as it was without them.
  constexpr uint32_t max_value_lemmas = 8;
  if (euf_mode_ || classifier == nullptr || value_lemma_counts_[t] >= max_value_lemmas) {
    return false;
  }
  const Term_* x = t->get_child(0);
  const Term_* y = t->get_child(1);
  // Each new atom has the groups of its side: a side of no single group
  // would make it as mixed as t.
  if (classifier->get_compatible_groups(x, false).empty() ||
      classifier->get_compatible_groups(y, false).empty()) {
    return false;
  }
  la::LinearTerm lt;
  la::LinearTerm lx;
  la::DNumber diff;
  la::DNumber value;
  if (!mapper_.get_linear(t, lt) || !model_excess(lt, diff) || !diff.value().is_zero() ||
      !diff.delta().is_zero() || !mapper_.get_linear(x, lx) || !model_excess(lx, value) ||
      !value.delta().is_zero() || !value.value().is_integer()) {
    return false;
  }
  const Term_* k = shared_term_of_value(x, y, value);
  for (const auto& [u, v] : value_lemmas_) {
    if (u == t && v == k) return true;
  }
  value_lemmas_.emplace_back(t, k);
  ++value_lemma_counts_[t];
  return true;
}

// A term of the model's value k that shares a group with x and one with y,
// else the numeral k. Over a shared term the lemma's atoms say what both
// sides' own constraints decide: with c shared and x = c forced in A and
// y = c in B, x != c and y != c are refuted at once, where x != k only
// moved c, and every other value of c was tried in turn without end.
const Term_* LaSolverInterface::shared_term_of_value(const Term_* x, const Term_* y,
                                                     const la::DNumber& k) {
  for (int v = 1; v < mapper_.next_var(); ++v) {
    const Term_* u = mapper_.term(v);
    if (u == nullptr || u == x || u == y || u->get_type() != x->get_type() ||
        manager->number_values.contains(u->get_symbol())) {
      continue;
    }
    la::DNumber d;
    const bool known =
        laz_model() ? laz_->get_abstract_model_value(v, &d) : simplex_->get_abstract_value(v, d);
    if (!known || !(d == k)) continue;
    if (classifier->get_compatible_groups(make_interface_equality(manager, x, u), false).empty() ||
        classifier->get_compatible_groups(make_interface_equality(manager, y, u), false).empty()) {
      continue;
    }
    return u;
  }
  return manager->make_number(k.value());
}

bool LaSolverInterface::check_integers(bool approx, const hsh::HashSet<TheoryLit>& skipped) {
  ensure_int_solver();
  if (laz_->model_is_integral()) return true;
  ++num_int_checks_;
  if (cmapper_.get_all_vars().size() <= 9999) {
    if (!laz_->check_equalities()) {
      int_conflict_ = true;
      ++num_int_conflicts_;
      return false;
    }
    // Branch-and-bound bounds are tightened like every other constraint:
    // left out, a bound fixing an eliminated variable where the equalities
    // have no integer point went unnoticed, and branching on the remaining
    // unbounded variables never ended. So are the halves of split
    // equalities: a later assertion may name the same atom without the
    // equality, and left out, its bound was missing from the integer model.
    const lbool r = laz_->check_substitute_equalities(skipped, !approx);
    if (r == l_True) return true;
    if (r == l_False) {
      int_conflict_ = true;
      ++num_int_conflicts_;
      return false;
    }
  }
  if (approx) return true;
  laz_->branch_and_bound({}, classifier);
  bool extended = false;
  laz_->get_branch_and_bound_clause(&bb_lemma_, &extended);
  return true;
}

void LaSolverInterface::get_conflict(LitList& out) {
  set_last_proof(nullptr);
  if (false_teq_ != nullptr) {
    // Its sides are distinct numbers: its reason alone is the conflict.
    out.clear();
    dpll::proof::TheoryProof* p = nullptr;
    if (!false_teq_->explain(out, proofs_ ? &p : nullptr)) {
      throw Exception("no reason for the theory equality " + false_teq_->to_str(), true);
    }
    if (proofs_) {
      auto* chain = new proof::TheoryCombinationChain(new dpll::proof::TheoryProof(this, nullptr));
      chain->add_to_chain(false_teq_->new_copy(), p);
      last_proof_ = chain;
    }
    destroy(false_teq_);
    false_teq_ = nullptr;
    return;
  }
  std::vector<int> ids;
  // The flag, not the solver's state: temporary pushes are popped again
  // before the conflict is read.
  const bool from_dl = dl_conflict_ && dl_solver_ != nullptr;
  const bool from_int = !from_dl && int_conflict_;
  if (from_dl) {
    dl_solver_->get_conflict_set(ids);
  } else if (from_int) {
    int_conflict_ = false;
    laz_->get_conflict(&ids);
    if (proofs_) last_proof_ = laz_->get_conflict_proof();
    if (proofs_ && retractions_ > 0 && last_proof_ != nullptr) {
      // A proof left out counts as the oldest, which at worst repeats a
      // check for nothing: the records of long incremental runs are
      // dropped rather than kept for proofs long gone.
      if (int_proof_made_at_.size() >= (1U << 16)) int_proof_made_at_.clear();
      int_proof_made_at_[last_proof_] = retractions_;
    }
  } else {
    ids.swap(simplex_->conflict_vector());
    if (proofs_) last_proof_ = simplex_->get_conflict_proof();
  }
  expand_constraints(ids, out, proofs_ ? &last_proof_ : nullptr);
  if (!from_dl && !from_int) split_wanted_equalities();
  Logger& l = log() << (from_dl    ? "get_conflict(DL): [ "
                        : from_int ? "get_conflict(Z): [ "
                                   : "get_conflict(Q): [ ");
  for (const TheoryLit& lit : out) l << lit.out(manager) << " ";
  l << "]" << endlog;
}

// An equality that occurs only positively has no inequality halves. A
// conflict that could have named a half of one, a bound weaker than the
// branch taken and shared by the step's other choices, asks for its split.
void LaSolverInterface::split_wanted_equalities() {
  std::vector<int>& wanted = simplex_->wanted_splits();
  if (!euf_mode_) {
    for (int c : wanted) {
      const TheoryLit l = mapper_.constraint_to_lit(c);
      if (l.atom() == nullptr || l.negative()) continue;
      const Term_* t = l.atom();
      auto info = split_info_.find(t);
      if (info != split_info_.end() && info->second == 3) queue_split(t);
    }
  }
  wanted.clear();
}

proof::Proof* LaSolverInterface::get_conflict_proof() {
  return proof::ref(last_proof_);
}

TheoryLit LaSolverInterface::get_next_implied() {
  const int c = simplex_->get_next_implied();
  if (c != 0 && simplex_->verbosity() > 0) std::printf("LA - get_next_implied: %d\n", c);
  last_implied_ = c;
  if (c == 0) return TheoryLit();
  const TheoryLit l = mapper_.constraint_to_lit(c);
  log() << "get_next_implied: " << l.out(manager) << endlog;
  return l;
}

bool LaSolverInterface::get_explanation(TheoryLit l, bool force, LitList& out) {
  const int c = mapper_.lit_to_constraint(l);
  Expl& e = implied_expls_[c];
  if (c == last_implied_) {
    // The simplex core keeps its copy, so asking twice gives the whole
    // reason again.
    simplex_->get_explanation(c, e.constraints_);
    if (proofs_) {
      proof::unref(e.proof_);
      e.proof_ = simplex_->get_implication_proof(c);
    }
  }
  const auto limit = static_cast<size_t>(static_cast<unsigned>(config_->lazy_expl_threshold));
  if (!force && e.constraints_.size() > limit) return false;
  set_last_proof(nullptr);
  proof::Proof* p = proofs_ ? proof::ref(e.proof_) : nullptr;
  expand_constraints(e.constraints_, out, proofs_ ? &p : nullptr);
  proof::unref(e.chain_);
  e.chain_ = nullptr;
  if (p != e.proof_) {
    e.chain_ = p;
  } else {
    proof::unref(p);
  }
  return true;
}

proof::Proof* LaSolverInterface::get_implied_proof(TheoryLit l) {
  const Expl& e = implied_expls_[mapper_.lit_to_constraint(l)];
  return proof::ref(e.chain_ != nullptr ? e.chain_ : e.proof_);
}

bool LaSolverInterface::has_lemmas() {
  if (dl_solver_ != nullptr && dl_solver_->has_lemmas()) return true;
  return last_check_sat_ && (!split_queue_.empty() || !unit_lemmas_.empty() || !bb_lemma_.empty() ||
                             !value_lemmas_.empty());
}

TheorySolver::LemmaInfo LaSolverInterface::get_lemma(LitList& out) {
  set_last_proof(nullptr);
  if (dl_solver_ != nullptr && dl_solver_->has_lemmas()) return dl_solver_->get_lemma(out);
  LemmaInfo info;
  if (!unit_lemmas_.empty()) {
    const TheoryLit l = unit_lemmas_.back();
    unit_lemmas_.pop_back();
    out.assign(1, l);
    if (proofs_) last_proof_ = new la::LaUnitLemma(l);
    info.handle = const_cast<Term_*>(l.atom());
    return info;
  }
  if (!bb_lemma_.empty()) {
    out.clear();
    for (const Term_* a : bb_lemma_) {
      const bool negative = manager->get_tag(a->get_symbol()) == SymbolTag::NOT;
      const Term_* atom = negative ? a->get_child(0) : a;
      if (atom == manager->false_term) continue;
      out.push_back(TheoryLit(atom, negative));
    }
    bb_lemma_.clear();
    if (proofs_) {
      last_proof_ = new laz::LaZBBLemma(out[0], out.size() > 1 ? out[1] : TheoryLit(),
                                        out.size() > 2 ? out[2] : TheoryLit());
    }
    info.flags = LEMMA_FIRST | LEMMA_INTERNAL_ATOMS | LEMMA_ITP_GROUPS;
    return info;
  }
  if (!value_lemmas_.empty()) {
    const auto [t, k] = value_lemmas_.back();
    value_lemmas_.pop_back();
    // As the split of a mixed equality names its halves, so that the
    // interpolant resolves on these very atoms.
    const Term_* first = make_interface_equality(manager, t->get_child(0), k);
    const Term_* second = make_interface_equality(manager, t->get_child(1), k);
    out.assign({TheoryLit(t), TheoryLit(first, true), TheoryLit(second, true)});
    if (proofs_) last_proof_ = new la::LaEqValueLemma(t, first, second, k);
    // No handle: retracted, the lemma is not due again (its model is gone),
    // and an equality handle would queue the split of t.
    info.flags = LEMMA_FIRST | LEMMA_INTERNAL_ATOMS | LEMMA_ITP_GROUPS;
    return info;
  }
  const Term_* t = split_queue_.back();
  split_queue_.pop_back();
  split_queued_.erase(t);
  ++num_eq_splits_;
  const Term_* a = t->get_child(0);
  const Term_* b = t->get_child(1);
  const bool simplify = manager->simplify_enabled;
  manager->simplify_enabled = false;
  const Term_* p = manager->make_leq(a, b);
  const Term_* q = manager->make_leq(b, a);
  manager->simplify_enabled = simplify;
  for (const Term_* x : {p, q}) {
    if (mapper_.is_mapped(x)) continue;
    split_info_[x] = reinterpret_cast<SplitInfo>(t);
  }
  out.assign({TheoryLit(t), TheoryLit(p, true), TheoryLit(q, true)});
  if (proofs_) last_proof_ = new la::LaEqSplitLemma(t, p, q);
  info.handle = const_cast<Term_*>(t);
  info.flags = LEMMA_FIRST | LEMMA_INTERNAL_ATOMS | LEMMA_DEPENDS_ON_TERM | LEMMA_ITP_GROUPS;
  info.term = t;
  // The split comes after a satisfiable check: its atoms are tried as the
  // model has them (a - b below, at or above zero), so the search keeps the
  // model instead of pushing it across the split one pivot at a time.
  la::LinearTerm lt;
  la::DNumber diff;
  if (mapper_.get_linear(t, lt) && model_excess(lt, diff)) {
    info.flags |= LEMMA_MODEL_PHASE;
    const la::DNumber zero(0, 0);
    info.model_true =
        (diff == zero ? 1U : 0U) | (diff <= zero ? 2U : 0U) | (diff >= zero ? 4U : 0U);
  }
  return info;
}

proof::Proof* LaSolverInterface::get_lemma_proof(void*) {
  proof::Proof* p = last_proof_;
  last_proof_ = nullptr;
  return p;
}

void LaSolverInterface::retract_lemma(void* handle) {
  const Term_* t = static_cast<const Term_*>(handle);
  if (t == nullptr || !is_equality(t)) return;
  if (split_queued_.insert(t).second) split_queue_.push_back(t);
}

void LaSolverInterface::check_split_eqs() {
  bool queued = false;
  for (auto& [t, info] : split_info_) {
    if ((info & 3) != 3) continue;
    if (polarity_checker != nullptr && (*polarity_checker)(t) == POL_POSITIVE) continue;
    if (split_queued_.insert(t).second) split_queue_.push_back(t);
    info &= ~SplitInfo(2);
    queued = true;
  }
  if (queued || !has_int_atoms_ || !config_->laz_enabled || int_eq_atoms_.empty()) return;
  // Integer equalities told with their disequality are split from now on
  // (queued by a later call), the AB-mixed ones only when asked to. Those
  // kept as AB-mixed by the last call stay so while the groups are as they
  // were then: only the equalities told since are classified.
  size_t known = 0;
  if (classifier != nullptr && classifier == mixed_eqs_classifier_ &&
      classifier->change_count() == mixed_eqs_changes_) {
    known = std::min(mixed_eqs_known_, int_eq_atoms_.size());
  }
  // The split halves of an AB-mixed equality are AB-mixed inequalities,
  // which no interpolant can name: when its disequality holds and the
  // integer model still joins its sides, such an equality gets a value
  // lemma, and is split only when it cannot have one (no model to read).
  // Queued at once, so that no answer is given before its lemma.
  hsh::HashSet<int> active;
  if (config_->interpolation_laz_split_mixed_eq && classifier != nullptr) {
    for (int c : simplex_->diseqs()) active.insert(c);
  }
  std::vector<const Term_*> kept;
  for (size_t i = 0; i < int_eq_atoms_.size(); ++i) {
    const Term_* t = int_eq_atoms_[i];
    const bool mixed = classifier != nullptr && (i < known || classifier->term_is_mixed(t));
    if (!mixed) {
      split_info_[t] = 3;
    } else if (!config_->interpolation_laz_split_mixed_eq || !mixed_eq_joined(t, active) ||
               queue_value_lemma(t)) {
      kept.push_back(t);
    } else {
      split_info_[t] = 3;
      queue_split(t);
    }
  }
  int_eq_atoms_.swap(kept);
  mixed_eqs_known_ = int_eq_atoms_.size();
  mixed_eqs_classifier_ = classifier;
  if (classifier != nullptr) mixed_eqs_changes_ = classifier->change_count();
}

// Whether the disequality of t is in force while the model gives its sides
// one value; a model that cannot be read counts as joining them.
bool LaSolverInterface::mixed_eq_joined(const Term_* t, const hsh::HashSet<int>& active) {
  if (euf_mode_) return true;
  const int neg = mapper_.lit_to_constraint(TheoryLit(t, true));
  if (neg == 0 || !active.contains(neg)) return false;
  la::LinearTerm lt;
  la::DNumber diff;
  if (!mapper_.get_linear(t, lt) || !model_excess(lt, diff)) return true;
  return diff.value() == 0;
}

void LaSolverInterface::push_euf_fragment() {
  release_deferred();
  while (!euf_queue_.empty()) {
    const int e = euf_queue_.front();
    euf_queue_.pop_front();
    if (e == -1) {
      level_push_counts_.push_back(num_pushed_);
      num_pushed_ = 0;
      // The alien equalities assumed from now on belong to these levels
      // too: without their marks a backtrack would keep them as root ones,
      // and a retracted atom's constraint would be pushed again.
      if (config_->delay_alien) {
        ++num_deferred_levels_;
        deferred_.push_back(-1);
      }
      continue;
    }
    ++num_pushed_;
    simplex_->push_constraint(e);
    if (dl_solver_ != nullptr) dl_solver_->push_constraint(e);
  }
  num_euf_levels_ = 0;
  for (const auto& [t, v] : told_atoms_) {
    auto info = split_info_.find(t);
    if (info == split_info_.end() || (info->second & 3) != 3) continue;
    if (polarity_checker != nullptr && (*polarity_checker)(t) == POL_POSITIVE) continue;
    queue_split(t);
  }
}

void LaSolverInterface::build_model() {
  if (euf_mode_) return;
  if (laz_model()) {
    laz_->build_model(model_equations_);
  } else {
    simplex_->build_model(model_equations_);
  }
}

void LaSolverInterface::build_abstract_model() {
  model_equations_.clear();
  if (euf_mode_) return;
  // The values must move with the deferred equalities in force: without
  // them the next check's repair could join interface terms after the
  // interface equalities were chosen from values that kept them apart. The
  // complete check that accepted this model left them pushed; when it did
  // not (something came since), they are pushed for the moves alone.
  int deferred = 0;
  if (held_deferred_ == 0) {
    const bool held = push_deferred(deferred) && (deferred == 0 || simplex_->check(false));
    if (!held) {
      pop_deferred(deferred);
      simplex_->check(false);
      deferred = 0;
    }
  }
  if (laz_model()) {
    laz_->build_abstract_model(interface_terms_);
  } else if (!simplex_->interface_vars().empty()) {
    simplex_->do_model_mutation([this](int v) {
      const Term_* t = mapper_.term(v);
      return t != nullptr && t->get_type() == manager->int_type;
    });
    simplex_->adjust_model_for_disequalities();
  }
  pop_deferred(deferred);
}

QNumber LaSolverInterface::do_get_model_value(int v) const {
  QNumber q;
  if (laz_model()) return laz_->get_model_value(v, &q) ? q : QNumber(0);
  if (!simplex_->get_value(v, q)) return QNumber(0);
  return q;
}

const Term_* LaSolverInterface::do_eval_model(const Term_* t) {
  la::LinearTerm lt;
  if (!mapper_.get_linear(t, lt)) return nullptr;
  QNumber sum = lt.constant_.neg();
  for (const la::Equation::VarCoeff& c : lt.coeffs_.terms()) {
    sum.self_addmul(c.coeff, do_get_model_value(c.var));
  }
  return manager->make_number(sum);
}

const Term_* LaSolverInterface::get_model_value(const Term_* t) {
  if (euf_mode_) return nullptr;
  const DataType* s = t->get_type();
  if (s != manager->int_type && s != manager->rat_type) return nullptr;
  const int v = mapper_.variable(t, true);
  if (v != 0) return manager->make_number(do_get_model_value(v));
  return do_eval_model(t);
}

void LaSolverInterface::notify_interface_term(const Term_* t) {
  const DataType* s = t->get_type();
  if (s != manager->int_type && s != manager->rat_type) return;
  mapper_.make_linear(t, false);
  const Symbol* h = t->get_symbol();
  const SymbolTag::tag tag = manager->get_tag(h);
  const bool number = manager->number_values.contains(h);
  if (tag != SymbolTag::PLUS && tag != SymbolTag::TIMES && !number) {
    simplex_->interface_vars().insert(mapper_.variable(t, false));
  }
  interface_terms_.insert(t);
  if (euf_mode_ && !number) {
    euf_mode_ = false;
    push_euf_fragment();
  }
}

void LaSolverInterface::retract_interface_term(const Term_* t) {
  interface_terms_.erase(t);
}

void LaSolverInterface::ensure_mapped(const Term_* t) {
  mapper_.make_linear(t, false);
}

bool LaSolverInterface::model_excess(const la::LinearTerm& lt, la::DNumber& out) {
  out = la::DNumber(lt.constant_.neg(), 0);
  for (const la::Equation::VarCoeff& c : lt.coeffs_.terms()) {
    // An integer model may live outside the main simplex (the internal
    // search's, or the Diophantine values of eliminated variables): sums
    // must be read from the same values as single variables.
    la::DNumber v;
    const bool known = laz_model() ? laz_->get_abstract_model_value(c.var, &v)
                                   : simplex_->get_abstract_value(c.var, v);
    if (!known) return false;
    out += v * c.coeff;
  }
  return true;
}

int32_t LaSolverInterface::equal_in_model(const Term_* a, const Term_* b) {
  if (euf_mode_) return 2;
  const int va = mapper_.variable(a, true);
  const int vb = mapper_.variable(b, true);
  if (va != 0 && vb != 0) {
    if (laz_model()) return laz_->equal_in_model(va, vb) ? 0 : 1;
    return simplex_->are_equal(va, vb) ? 0 : 1;
  }
  const DataType* s = a->get_type();
  if (s != manager->int_type && s != manager->rat_type) return 2;
  const Term_* e = manager->make_equal(a, b);
  if (e == manager->true_term) return 0;
  if (e == manager->false_term) return 1;
  la::LinearTerm lt;
  if (!mapper_.get_linear(e, lt)) return 0;
  la::DNumber excess;
  if (!model_excess(lt, excess) || excess == la::DNumber(0, 0)) return 0;
  la::Equation eq = lt.coeffs_;
  eq.add_const(lt.constant_.neg());
  model_equations_.push_back(eq);
  return 1;
}

bool LaSolverInterface::is_alien(const Term_* t) {
  const Symbol* s = t->get_symbol();
  if (s == manager->rat_leq_symbol || s == manager->int_leq_symbol) return false;
  if (is_equality(t)) return is_alien(t->get_child(0)) || is_alien(t->get_child(1));
  const DataType* sort = t->get_type();
  if (sort != manager->int_type && sort != manager->rat_type) {
    return !manager->is_int_modular_congruence(s);
  }
  if (manager->is_term_ite(s) || manager->is_constant(s)) return false;
  if (!manager->is_interpreted(s)) return true;
  const SymbolTag::tag tag = manager->get_tag(s);
  return tag == SymbolTag::ARRAY_READ || tag == SymbolTag::EXP || tag == SymbolTag::SIN ||
         tag == SymbolTag::LOG;
}

bool LaSolverInterface::is_interesting_interface_equality(const Term_* a, const Term_* b) {
  const DataType* s = a->get_type();
  if (s != manager->int_type && s != manager->rat_type) return false;
  auto unary_uf = [this](const Term_* t) {
    return manager->is_uninterpreted_function(t->get_symbol()) && t->get_arity() == 1;
  };
  auto number = [this](const Term_* t) { return manager->number_values.contains(t->get_symbol()); };
  return (number(a) && unary_uf(b)) || (number(b) && unary_uf(a));
}

TheorySolver::Stats LaSolverInterface::get_stats() const {
  Stats s{{"num equalities split", std::to_string(num_eq_splits_)}};
  simplex_->get_stats(s);
  if (laz_ != nullptr) laz_->get_stats(s);
  if (dl_solver_ != nullptr) dl_solver_->get_stats(s);
  return s;
}

void LaSolverInterface::print_extra_stats(std::ostream& out) const {
  simplex_->print_stats(out);
  if (dl_solver_ != nullptr) dl_solver_->print_stats(out);
}

namespace {

// Collects the walked terms that have a variable in the mapper.
struct MappedSubterms {
  VisitResult visit(const Term_* t, bool preorder) {
    if (preorder && mapper.variable(t, true) != 0) found.insert(t);
    return PROCEED;
  }
  la::LinearTermMapper& mapper;
  hsh::HashSet<const Term_*>& found;
};

}  // namespace

bool LaSolverInterface::check_nonlinear_model() {
  build_model();
  const std::vector<int>& products = mapper_.nonlinear_vars();
  hsh::HashSet<const Term_*> mapped;
  {
    MappedSubterms collect{mapper_, mapped};
    std::vector<bool> marks;
    TermVisitor<MappedSubterms> walk(collect, true, &marks);
    for (int v : products) {
      const Term_* t = mapper_.term(v);
      walk.visit(t, false);
      mapped.erase(t);
    }
  }
  hsh::HashMap<const Term_*, const Term_*> values;
  for (const Term_* t : mapped) {
    // A term without a value stays as it is rather than becoming null.
    if (const Term_* v = get_model_value(t); v != nullptr) values[t] = v;
  }
  std::vector<bool> marks;
  for (int v : products) {
    const Term_* t = mapper_.term(v);
    const Term_* expected = get_model_value(t);
    const Term_* actual = manager->substitute(t, values, marks, false);
    if (actual == expected) continue;
    (*logger)("LA") << loglevel(2) << "LA"
                    << " - "
                    << "eval_nonlinear: evaluation of " << outshallowterm(manager, t) << " gives "
                    << outshallowterm(manager, actual) << ", but expected is "
                    << outshallowterm(manager, expected) << endlog;
    return false;
  }
  return true;
}

bool LaSolverInterface::optimization_set(opt::OptSearch* search) {
  opt_search_ = dynamic_cast<opt::LaOptSearch*>(search);
  if (opt_search_ == nullptr) return false;
  // Bounds of the search are stated on its search variable.
  opt_var_ = mapper_.variable(opt_search_->get_objective().search_variable, true);
  if (opt_var_ < 1) {
    opt_search_ = nullptr;
    return false;
  }
  bool ok = simplex_->optimization_set(search, opt_var_);
  if (ok && has_int_atoms_) {
    ensure_int_solver();
    ok = laz_->optimization_set(search, opt_var_);
  }
  if (ok) return true;
  simplex_->optimization_unset();
  if (laz_ != nullptr) laz_->optimization_unset();
  return false;
}

bool LaSolverInterface::optimization_unset() {
  opt_search_ = nullptr;
  opt_var_ = -1;
  simplex_->optimization_unset();
  if (laz_ != nullptr) laz_->optimization_unset();
  return true;
}

bool LaSolverInterface::optimization_store_optimum() {
  if (opt_search_ == nullptr) return false;
  simplex_->optimization_store_optimum();
  // The region's optimum is at least as good as any of its models.
  la::DNumber best;
  if (region_optimum(best)) {
    opt_search_->candidate_optimum_store(best, opt::from_theory);
    return true;
  }
  if (laz_ == nullptr) return true;
  build_abstract_model();
  la::DNumber value;
  // Without an integer model there is no abstract value to hand over.
  if (laz_->get_abstract_model_value(opt_var_, &value)) {
    opt_search_->candidate_optimum_store(value, opt::from_abstract);
  }
  return true;
}

bool LaSolverInterface::region_optimum(la::DNumber& out) {
  if (opt_search_ == nullptr || opt_var_ < 1 || euf_mode_ || simplex_->in_conflict()) return false;
  // The optimum of the bounds alone may sit on a value a disequality
  // excludes.
  if (!simplex_->diseqs().empty()) return false;
  // Every integer variable but the objective's is held at its value: the
  // integer solver's model, or the simplex's own assignment when that is
  // integral. Variables set aside with their rows count too: free in the
  // tableau, an integer one would make the slice a relaxation.
  const la::Tableau& tableau = simplex_->tableau();
  std::vector<int> vars = tableau.get_all_variables();
  for (const auto& [v, row] : tableau.eliminated()) {
    // The list keeps the entries of variables brought back since, whose
    // rows may be gone.
    if (!tableau.is_eliminated(v) || &tableau.get_eliminated_equation(v) != row) continue;
    vars.push_back(v);
    for (const la::Equation::VarCoeff& c : row->terms()) vars.push_back(c.var);
  }
  std::sort(vars.begin(), vars.end());
  vars.erase(std::unique(vars.begin(), vars.end()), vars.end());
  std::vector<std::pair<int, QNumber>> held;
  for (int v : vars) {
    const Term_* t = mapper_.term(v);
    if (v == opt_var_ || t == nullptr || t->get_type() != manager->int_type) continue;
    QNumber q;
    if (laz_model() && laz_->get_model_value(v, &q)) {
      held.emplace_back(v, q);
      continue;
    }
    if (tableau.is_eliminated(v)) return false;
    const la::DNumber& b = simplex_->cur_beta_ref()[v];
    if (!b.delta().is_zero() || !b.value().is_integer()) return false;
    held.emplace_back(v, b.value());
  }
  // The held values as equal bounds for the length of this call, with no
  // implications drawn from them (they would outlive them).
  const int deduction = simplex_->deduction_level();
  simplex_->set_deduction_level(0);
  std::vector<int> made;
  size_t pushes = 0;
  bool ok = true;
  for (const auto& [v, q] : held) {
    la::LinearTerm lt;
    lt.op_ = la::LinearTerm::EQ;
    lt.coeffs_.add_var(QNumber(1), v);
    lt.constant_ = q;
    const int n = mapper_.new_constraint();
    made.push_back(n);
    cmapper_.tell_constraint(simplex_, n, lt, true, nullptr);
    ++pushes;
    if (!simplex_->push_constraint(n)) {
      ok = false;
      break;
    }
  }
  const bool maximizing = opt_search_->get_objective().goal == opt::maximize;
  ok = ok && simplex_->check(false) && simplex_->optimize(opt_var_, maximizing, out);
  for (size_t i = 0; i < pushes; ++i) simplex_->pop_constraint();
  for (size_t i = made.size(); i-- > 0;) {
    cmapper_.retract_constraint(simplex_, made[i], nullptr);
    mapper_.free_constraint(made[i]);
  }
  simplex_->set_deduction_level(deduction);
  // Commits the moved assignment, which the looser bounds still admit.
  const bool consistent = simplex_->check(false);
  if (!ok || !consistent) return false;
  if (!out.is_inf() && mapper_.term(opt_var_)->get_type() == manager->int_type) {
    // The integer values of an interval: below r + k·epsilon the greatest
    // is floor(r), or r - 1 when r is an integer and k < 0.
    const QNumber& r = out.value();
    const int k = out.delta().sign();
    QNumber q = maximizing ? r.floor() : r.neg().floor().neg();
    if (r.is_integer() && (maximizing ? k < 0 : k > 0))
      q = maximizing ? r - QNumber(1) : r + QNumber(1);
    out = la::DNumber(q, 0);
  }
  return true;
}

}  // namespace brox
