/*
 * A linear constraint enters through tell_constraint, which asks map_constraint for a signed
 * slack: v for the form itself, -v for its negation, 0 for a lone variable with coefficient 1 or
 * -1. The sign decides whether constant and relation are flipped before the bound goes to the
 * simplex solver and, when given, to the dl solver. Slacks and equation ids are handed out in
 * stack order, and retract_constraint relies on that. var_equation_ owns the forms, while
 * equation_var_ uses the same pointers as keys, so a form must stay unchanged as long as it is
 * mapped.
 */
#include "smtsolver/la/ConstraintMapper.h"

#include <algorithm>

#include "smtsolver/dl/Solver.h"
#include "smtsolver/la/Solver.h"
#include "smtsolver/terms/TermManager.h"

namespace brox::la {

// The mix depends on the order of the terms, which works because an Equation keeps them ascending
// by variable. Constant and basic variable enter neither hash nor equality, so forms differing
// only there share a slack.
uint64_t ConstraintMapper::Equation_hash_eq::operator()(const Equation* e) const {
  uint64_t h = 0;
  for (const Equation::VarCoeff& t : e->terms()) {
    h ^= (h << 6) + (h >> 2) + static_cast<uint64_t>(static_cast<int64_t>(t.var)) + t.coeff.hash();
  }
  return h;
}

bool ConstraintMapper::Equation_hash_eq::operator()(const Equation* a, const Equation* b) const {
  const auto& x = a->terms();
  const auto& y = b->terms();
  if (x.size() != y.size()) return false;
  for (size_t i = 0; i < x.size(); ++i) {
    if (x[i].var != y[i].var || !(x[i].coeff == y[i].coeff)) return false;
  }
  return true;
}

ConstraintMapper::~ConstraintMapper() {
  for (auto& entry : var_equation_) delete entry.second;
}

// Keeps all_vars_ sorted and free of duplicates, which the binary search in remove_vars_upto
// needs.
void ConstraintMapper::insert_var(int v) {
  auto it = std::lower_bound(all_vars_.begin(), all_vars_.end(), v);
  if (it == all_vars_.end() || *it != v) all_vars_.insert(it, v);
}

void ConstraintMapper::free_vars_upto(int v) {
  if (all_vars_.empty() || all_vars_.back() < v) return;
  remove_vars_upto(v);
}

// Drops v and everything above it, keeping the smaller variables: {1,3,5,8} with v = 5 leaves
// {1,3}.
void ConstraintMapper::remove_vars_upto(int v) {
  all_vars_.erase(std::lower_bound(all_vars_.begin(), all_vars_.end(), v), all_vars_.end());
}

int ConstraintMapper::map_constraint(int id, LinearTerm& term) {
  auto known = constraint_var_.find(id);
  if (known != constraint_var_.end()) return known->second;
  for (const Equation::VarCoeff& t : term.coeffs_.terms()) insert_var(t.var);
  // With proof logging, equalities and disequalities get a slack even for a lone variable and are
  // not matched against a negated form, so their sign is never flipped.
  const bool exact = proof_logging_ && (term.op_ == LinearTerm::EQ || term.op_ == LinearTerm::NEQ);
  if (!exact && term.coeffs_.is_simple()) return 0;
  auto found = equation_var_.find(&term.coeffs_);
  if (found != equation_var_.end()) return found->second;
  Equation* d = term.coeffs_.new_copy();
  if (!exact) {
    // Negated in place for the lookup and negated back below, before d becomes a key. If 2*x1 +
    // 3*x2 owns slack 7, then -2*x1 - 3*x2 yields -7.
    d->mult(QNumber(-1));
    auto neg = equation_var_.find(d);
    if (neg != equation_var_.end()) {
      const int v = neg->second;
      delete d;
      return -v;
    }
    d->mult(QNumber(-1));
  }
  const int v = term_mapper_->next_var()++;
  var_equation_[v] = d;
  equation_var_[d] = v;
  var_eq_id_[v] = next_eq_id_--;
  // Recorded for the constraint that creates the slack; the returns above for a shared form record
  // nothing. Retracting a sharer therefore leaves the slack alone, and the creator has to be
  // retracted after its sharers.
  constraint_var_[id] = v;
  return v;
}

bool ConstraintMapper::tell_constraint(Solver* solver, int id, LinearTerm& term, bool is_int,
                                       dl::Solver* dl) {
  if (solver->has_equation(id) || solver->has_constraint(id)) return false;
  const int m = map_constraint(id, term);
  // A constraint over the negated form shares its slack, whose row the
  // integer solver may have retracted with the last bound on it: told
  // without the row, the bound would hold on a free variable.
  if (m != 0) {
    // For 2*x1 + 3*x2 with slack 7 the row is 2*x1 + 3*x2 - x7 = 0, x7 basic. It is built on a
    // copy, since the stored form is a hash key and must not gain the slack's term.
    const int s = m > 0 ? m : -m;
    Equation row = *var_equation_[s];
    row.add_var(QNumber(-1), s);
    row.set_basic_var(s);
    solver->tell_equation(var_eq_id_[s], row);
  }
  QNumber k = term.constant_;
  int32_t rel = term.op_;
  int x;
  if (m > 0) {
    x = m;
  } else if (m < 0) {
    // The slack stands for the negated form, so both sides change sign: -2*x1 - 3*x2 <= 4 on slack
    // 7 becomes x7 >= -4.
    x = -m;
    k = k.neg();
    rel = LinearTerm::flip_op(rel);
  } else {
    // A zero from map_constraint means one term with coefficient 1 or -1, so its sign is enough
    // and nothing is divided: -x2 <= 3 becomes x2 >= -3.
    const Equation::VarCoeff& only = term.coeffs_.terms()[0];
    x = only.var;
    if (only.coeff.sign() < 0) {
      k = k.neg();
      rel = LinearTerm::flip_op(rel);
    }
  }
  DNumber bound;
  int kind = 0;
  switch (rel) {
    case LinearTerm::LT:
      // x < 5 becomes x <= 4 over the integers and x <= 5 - δ otherwise.
      bound = is_int ? DNumber(k - 1, 0) : DNumber(k, -1);
      kind = dl::Solver::UPPER;
      break;
    case LinearTerm::LEQ:
      bound = DNumber(k, 0);
      kind = dl::Solver::UPPER;
      break;
    case LinearTerm::EQ:
      bound = DNumber(k, 0);
      kind = dl::Solver::EQUAL;
      break;
    case LinearTerm::NEQ:
      bound = DNumber(k, 0);
      kind = dl::Solver::DISEQ;
      break;
    case LinearTerm::GEQ:
      bound = DNumber(k, 0);
      kind = dl::Solver::LOWER;
      break;
    case LinearTerm::GT:
      bound = is_int ? DNumber(k + 1, 0) : DNumber(k, 1);
      kind = dl::Solver::LOWER;
      break;
    default:
      return true;
  }
  switch (kind) {
    case dl::Solver::UPPER:
      solver->tell_upper_bound(id, x, bound);
      break;
    case dl::Solver::EQUAL:
      solver->tell_equal_bound(id, x, bound);
      break;
    case dl::Solver::DISEQ:
      solver->tell_diseq_bound(id, x, bound);
      break;
    default:
      solver->tell_lower_bound(id, x, bound);
      break;
  }
  if (dl == nullptr) return true;
  // The graph reads the difference from the slack's definition.
  const Equation* def = m == 0 ? nullptr : var_equation_[x];
  switch (kind) {
    case dl::Solver::UPPER:
      dl->tell_upper_bound(id, x, def, bound);
      break;
    case dl::Solver::EQUAL:
      dl->tell_equal_bound(id, x, def, bound);
      break;
    case dl::Solver::DISEQ:
      dl->tell_diseq_bound(id, x, def, bound);
      break;
    default:
      dl->tell_lower_bound(id, x, def, bound);
      break;
  }
  return true;
}

void ConstraintMapper::retract_constraint(Solver* solver, int id, dl::Solver* dl) {
  auto it = constraint_var_.find(id);
  if (it != constraint_var_.end()) {
    const int v = it->second;
    if (solver != nullptr) solver->retract_equation(var_eq_id_[v], v);
    // Takes back the decrement made at the slack's creation, which fits the newest slack: after
    // ids -1 and -2 the counter stands at -3, and retracting the second returns it to -2.
    ++next_eq_id_;
    var_eq_id_.erase(v);
    constraint_var_.erase(id);
    if (solver != nullptr) {
      // The upper end comes from next_var(), so this runs before the term mapper is told to free
      // variables.
      for (int w = term_mapper_->next_var() - 1; w >= v; --w) solver->interface_vars().erase(w);
    }
    term_mapper_->free_vars_upto(v);
    remove_vars_upto(v);
    Equation* d = var_equation_[v];
    // The table hashes and compares keys by the terms they point to, so the entry goes before the
    // form is deleted.
    equation_var_.erase(d);
    var_equation_.erase(v);
    delete d;
  }
  if (solver != nullptr && (solver->has_equation(id) || solver->has_constraint(id))) {
    solver->retract_bound(id);
  }
  if (dl != nullptr && dl->has_constraint(id)) dl->retract_bound(id);
}

// Unlike map_constraint, returns the slack as a positive number for the negated form too.
int ConstraintMapper::slack_var(const Equation& form) const {
  auto found = equation_var_.find(&form);
  if (found != equation_var_.end()) return found->second;
  Equation negated = form;
  negated.mult(QNumber(-1));
  found = equation_var_.find(&negated);
  return found != equation_var_.end() ? found->second : 0;
}

bool ConstraintMapper::constraint_is_int(const LinearTerm& term) const {
  const TermManager* m = term_mapper_->get_term_manager();
  const Term_* a = term.term_;
  if (a->get_child(0)->get_symbol()->get_output_type() != m->int_type) return false;
  return a->get_child(1)->get_symbol()->get_output_type() == m->int_type;
}

std::vector<int> ConstraintMapper::get_all_equation_vars() const {
  std::vector<int> vars;
  for (const auto& entry : var_equation_) vars.push_back(entry.first);
  return vars;
}

void ConstraintMapper::clear_cache() {
  for (auto& entry : var_equation_) delete entry.second;
  var_equation_.clear();
  equation_var_.clear();
  var_eq_id_.clear();
  constraint_var_.clear();
}

}  // namespace brox::la
