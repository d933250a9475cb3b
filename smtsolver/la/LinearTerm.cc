/*
 * Turns arithmetic atoms and terms into the form "sum op constant" and numbers what occurs in
 * them. make_linear flattens a term and takes a variable for each unknown at first sight; map_term
 * gives each polarity of an atom its own constraint id and, on request, registers the literal for
 * lookups in both directions. Variables and constraints have separate counters, which
 * free_vars_upto and unmap_term set back, so undoing has to run in reverse order of making. In
 * both numberings 0 means "none".
 */
#include "smtsolver/la/LinearTerm.h"

#include <algorithm>
#include <sstream>

#include "smtsolver/foundation/Logger.h"
#include "smtsolver/terms/TermManager.h"
#include "smtsolver/terms/TermOutput.h"

namespace brox::la {

// Decides a term whose variables are all zero or absent: 5 <= 7 has the constant 7 - 5 = 2, and 0
// <= 2 holds. A plain term (NONE) gives false.
bool LinearTerm::holds_at_zero() const {
  const int s = QNumber(0) < constant_ ? 1 : (constant_.is_zero() ? 0 : -1);  // sign of k
  // 0 op k
  switch (op_) {
    case LT:
      return s > 0;
    case LEQ:
      return s >= 0;
    case EQ:
      return s == 0;
    case NEQ:
      return s != 0;
    case GEQ:
      return s <= 0;
    case GT:
      return s < 0;
    default:
      return false;
  }
}

// Accepts x - y in either order and a lone variable with coefficient 1 or -1; x + y, 2*x and an
// empty sum are refused.
bool LinearTerm::is_dl() const {
  const auto& t = coeffs_.terms();
  if (t.size() == 1) return t[0].coeff == QNumber(1) || t[0].coeff == QNumber(-1);
  if (t.size() != 2) return false;
  return (t[0].coeff == QNumber(1) && t[1].coeff == QNumber(-1)) ||
         (t[0].coeff == QNumber(-1) && t[1].coeff == QNumber(1));
}

// The operator of the negated atom: !(x <= k) is x > k. The constant stays as it is, and applying
// this twice gives the operator back.
int32_t LinearTerm::invert_op(int32_t o) {
  switch (o) {
    case LT:
      return GEQ;
    case LEQ:
      return GT;
    case EQ:
      return NEQ;
    case NEQ:
      return EQ;
    case GEQ:
      return LT;
    case GT:
      return LEQ;
    case NONE:
      return NONE;
    default:
      return EQ;
  }
}

// The operator after both sides change sign: x <= 3 becomes -x >= -3. Unlike invert_op, this turns
// NONE into EQ, so pass comparisons only.
int32_t LinearTerm::flip_op(int32_t o) {
  switch (o) {
    case LT:
      return GT;
    case GT:
      return LT;
    case LEQ:
      return GEQ;
    case GEQ:
      return LEQ;
    case NEQ:
      return NEQ;
    default:
      return EQ;
  }
}

// Needs a sum that takes integer values only. Strict bounds become weak ones and fractional bounds
// move inward; EQ and NEQ keep even a fractional constant, which no integer sum can equal.
void LinearTerm::round_for_integers() {
  switch (op_) {
    case LT:
      // An integer bound must step down first, as the floor alone would leave it: x < 3 gives x <=
      // 2, and x < 2.5 gives x <= 2 by the floor.
      if (constant_.is_integer()) constant_ -= QNumber(1);
      op_ = LEQ;
      constant_ = constant_.floor();
      break;
    case LEQ:
      constant_ = constant_.floor();
      break;
    case GT:
      // After the step an integer constant skips the rounding below: x > 3 gives x >= 4, while x >
      // 2.5 gives 2 + 1, so x >= 3.
      if (constant_.is_integer()) constant_ += QNumber(1);
      op_ = GEQ;
      if (!constant_.is_integer()) constant_ = constant_.floor() + 1;
      break;
    case GEQ:
      if (!constant_.is_integer()) constant_ = constant_.floor() + 1;
      break;
    default:
      break;
  }
}

std::string LinearTerm::to_str() const {
  std::ostringstream out;
  // Indexed by op_, so the order must follow the operator constants. NEQ shares "=" because it is
  // printed as a negated equality.
  const char* names[] = {"<", "<=", "=", "=", ">=", ">"};
  if (op_ == NEQ) out << "!(";
  bool first = true;
  for (const Equation::VarCoeff& t : coeffs_.terms()) {
    if (!first) out << " + ";
    out << t.coeff << "*x" << t.var;
    first = false;
  }
  if (first) out << "0";
  out << " " << (op_ >= LT && op_ <= GT ? names[op_] : "?") << " " << constant_;
  if (op_ == NEQ) out << ")";
  return out.str();
}

std::ostream& operator<<(std::ostream& out, const LinearTerm& t) {
  return out << t.to_str();
}

LinearTermMapper::LinearTermMapper(TermManager* mgr) : term_manager_(mgr), logger_(new Logger()) {}

LinearTermMapper::~LinearTermMapper() {
  if (owns_logger_) delete logger_;
}

// The logger passed in is borrowed: it must outlive the mapper or be replaced, and the destructor
// leaves it alone.
void LinearTermMapper::set_logger(Logger* l) {
  if (owns_logger_) delete logger_;
  logger_ = l;
  owns_logger_ = false;
}

Logger& LinearTermMapper::log(int level) {
  Logger& l = (*logger_)("MAPPER") << loglevel(level);
  return l << "MAPPER - ";
}

// Strict operators and NEQ never come from here; they arise when make_linear negates an atom. An
// Int or Real term that is no atom gets NONE.
int32_t LinearTermMapper::get_op(const Term_* atom) const {
  const Symbol* s = atom->get_symbol();
  TermManager* m = term_manager_;
  if (m->equality_symbol_set.contains(s)) return LinearTerm::EQ;
  if (s == m->rat_leq_symbol || s == m->int_leq_symbol) return LinearTerm::LEQ;
  const DataType* t = s->get_output_type();
  if (t == m->rat_type || t == m->int_type) return LinearTerm::NONE;
  throw error(std::string("unsupported symbol: ") + s->get_name());
}

// Moves everything but the numerals to the left: 2*(x + 3) <= y becomes 2*x - y <= -6. For a plain
// term the constant is the negated offset, so x + 3 has sum x and constant -3, and its value is
// the sum less the constant. May create variables.
LinearTerm LinearTermMapper::make_linear(const Term_* t, bool negated) {
  LinearTerm r;
  TermManager* m = term_manager_;
  r.op_ = get_op(t);
  if (negated) r.op_ = LinearTerm::invert_op(r.op_);
  r.term_ = t;
  r.negated_ = negated;
  std::vector<std::pair<const Term_*, QNumber>> stack;
  if (t->get_type() == m->bool_type) {
    stack.emplace_back(t->get_child(0), QNumber(1));
    // The right side enters with -1. It is also popped first, so its new variables get the lower
    // numbers.
    stack.emplace_back(t->get_child(1), QNumber(-1));
  } else {
    stack.emplace_back(t, QNumber(1));
  }
  bool all_int = true;
  while (!stack.empty()) {
    auto [u, c] = std::move(stack.back());
    stack.pop_back();
    const Symbol* s = u->get_symbol();
    const DataType* sort = s->get_output_type();
    if (sort != m->int_type && sort != m->rat_type) {
      std::ostringstream msg;
      msg << "unknown term type: " << outterm(m, u);
      throw error(msg.str());
    }
    auto num = m->number_values.find(s);
    if (num != m->number_values.end()) {
      // Subtracted because the constant stands on the other side of the operator.
      r.constant_ -= num->second * c;
      continue;
    }
    int v = 0;
    const SymbolTag::tag tag = m->get_tag(s);
    if (tag == SymbolTag::PLUS || tag == SymbolTag::TIMES) {
      const bool plus = s == m->rat_plus_symbol || s == m->int_plus_symbol;
      const bool times = s == m->rat_times_symbol || s == m->int_times_symbol;
      if (!plus && !times) {
        std::ostringstream msg;
        msg << "unsupported term: " << outterm(m, u);
        throw error(msg.str());
      }
      if (plus) {
        stack.emplace_back(u->get_child(0), c);
        stack.emplace_back(u->get_child(1), c);
        continue;
      }
      // Only a factor that is itself a numeral is multiplied in; (1 + 1)*x is not folded and
      // counts as a product of unknowns.
      auto n0 = m->number_values.find(u->get_child(0)->get_symbol());
      if (n0 != m->number_values.end()) {
        stack.emplace_back(u->get_child(1), n0->second * c);
        continue;
      }
      auto n1 = m->number_values.find(u->get_child(1)->get_symbol());
      if (n1 != m->number_values.end()) {
        stack.emplace_back(u->get_child(0), n1->second * c);
        continue;
      }
      auto known = term_vars_.find(u);
      if (known != term_vars_.end() && known->second != 0) {
        v = known->second;
      } else {
        v = variable(u, false);
        // Recorded only on creation, right after the number is drawn, which keeps this list
        // ascending as free_vars_upto needs.
        nonlinear_vars_.push_back(v);
      }
    } else {
      v = variable(u, false);
    }
    r.coeffs_.add_var(c, v);
    if (sort != m->int_type) all_int = false;
  }
  // Must follow the negation: !(x <= 3) is x > 3 and then x >= 4. One Real variable prevents
  // rounding; an atom of numerals alone is rounded, which does not change its truth.
  if (all_int) r.round_for_integers();
  return r;
}

// Telling the same polarity again returns its old id, but the linear term is rebuilt on each
// request.
int LinearTermMapper::do_map_term(const Term_* t, bool negated, LinearTerm* out) {
  auto it = atom_constraints_.find(t);
  if (it != atom_constraints_.end()) {
    const uint64_t id = negated ? it->second.second : it->second.first;
    if (id != 0) {
      if (out != nullptr) *out = make_linear(t, negated);
      return static_cast<int>(id);
    }
  }
  const int id = next_constraint_++;
  auto& entry = atom_constraints_[t];
  (negated ? entry.second : entry.first) = static_cast<uint64_t>(id);
  if (out != nullptr) *out = make_linear(t, negated);
  // The linear term's text is costly: it is built only for a log that prints.
  if (logger_->verbosity < 2 || !logger_->section_enabled("MAPPER")) return id;
  Logger& l = log(2) << "term: " << TheoryLit(t, negated).out(term_manager_) << " mapped to: ";
  if (out != nullptr) {
    l << *out;
  } else {
    l << "NULL";
  }
  l << " (constr: " << id << ")" << endlog;
  return id;
}

int LinearTermMapper::map_term(const Term_* t, bool negated, LinearTerm* out, bool reg) {
  const int id = do_map_term(t, negated, out);
  if (reg) map_constr_to_lit(id, TheoryLit(t, negated));
  return id;
}

void LinearTermMapper::map_constr_to_lit(int c, TheoryLit l) {
  const size_t k = static_cast<size_t>(c);
  if (k >= constraint_lits_.size()) {
    // Doubling keeps repeated growth cheap, and new slots hold empty literals, which mean "not
    // registered".
    constraint_lits_.resize(std::max(k + 1, 2 * constraint_lits_.size()), TheoryLit());
  }
  constraint_lits_[k] = l;
  lit_constraints_[l] = c;
}

// Drops both polarities but leaves the atom's variables, which free_vars_upto handles.
void LinearTermMapper::unmap_term(const Term_* t) {
  log(2) << "unmapping term: " << TheoryLit(t).out(term_manager_) << endlog;
  auto it = atom_constraints_.find(t);
  if (it == atom_constraints_.end()) return;
  const uint64_t p = it->second.first, n = it->second.second;
  for (uint64_t id : {p, n}) {
    if (id == 0 || id >= constraint_lits_.size()) continue;
    const TheoryLit l = constraint_lits_[id];
    if (l.empty()) continue;
    lit_constraints_.erase(l);
    constraint_lits_[id] = TheoryLit();
  }
  // Ids from here on are handed out again: with 7 and 8 freed, the next is 7. An atom mapped later
  // must already be unmapped, or its ids would be given out twice.
  next_constraint_ = static_cast<int>(p != 0 ? p : n);
  atom_constraints_.erase(t);
}

void LinearTermMapper::free_vars_upto(int n) {
  // Goes from the highest number down so that products leave nonlinear_vars_ from its back. A
  // number without a term is simply passed over.
  for (int i = next_var_ - 1; i >= n; --i) {
    auto it = var_terms_.find(i);
    if (it != var_terms_.end()) {
      term_vars_.erase(it->second);
      var_terms_.erase(i);
    }
    if (!nonlinear_vars_.empty() && nonlinear_vars_.back() == i) nonlinear_vars_.pop_back();
  }
  next_var_ = n;
  reclaimed_from_ = std::min(reclaimed_from_, n);
}

int LinearTermMapper::variable(const Term_* u, bool lookup_only) {
  auto it = term_vars_.find(u);
  if (it != term_vars_.end()) return it->second;
  if (lookup_only) return 0;
  const int v = next_var_++;
  term_vars_[u] = v;
  var_terms_[v] = u;
  return v;
}

// Does not advance next_var_, so v must already be reserved or variable() could later give it to
// another term.
void LinearTermMapper::set_variable(int v, const Term_* u) {
  term_vars_[u] = v;
  var_terms_[v] = u;
}

// Rebuilt from the registered literal, so c must have been registered through map_constr_to_lit.
LinearTerm LinearTermMapper::linear_term(int c) {
  const TheoryLit l = constraint_to_lit(c);
  return make_linear(l.atom(), l.negative());
}

const Term_* LinearTermMapper::term(int v) const {
  auto it = var_terms_.find(v);
  return it == var_terms_.end() ? nullptr : it->second;
}

TheoryLit LinearTermMapper::constraint_to_lit(int c) const {
  if (c < 0 || static_cast<size_t>(c) >= constraint_lits_.size()) return TheoryLit();
  return constraint_lits_[static_cast<size_t>(c)];
}

int LinearTermMapper::lit_to_constraint(TheoryLit l) const {
  auto it = lit_constraints_.find(l);
  return it == lit_constraints_.end() ? 0 : it->second;
}

// Succeeds only if every unknown already had a variable. Otherwise the new ones are taken back,
// and `out` still names their freed numbers, so it must not be used after false.
bool LinearTermMapper::get_linear(const Term_* t, LinearTerm& out) {
  const int mark = next_var_;
  out = make_linear(t, false);
  if (next_var_ == mark) return true;
  free_vars_upto(mark);
  return false;
}

}  // namespace brox::la
