// Figures of the simplex core's tableau and work, and two debug dumps of
// its state: a readable status and an SMT-LIB 2 restatement.
#include <iostream>
#include <sstream>

#include "smtsolver/la/Solver.h"

namespace brox::la {

namespace {

// The row figures shared by the printed and the named statistics.
struct RowFigures {
  int32_t rows = 0;
  size_t vars = 0;
  size_t max_len = 0;
  size_t num_lens = 0;
  // Total number of terms over all rows, kept as a double so that the average is not cut to an
  // integer.
  double sum = 0;
};

// Gathers everything in one pass over the rows. Without rows num_lens stays 0, which both callers
// test before dividing by it.
RowFigures row_figures(const Tableau& t) {
  RowFigures f;
  f.rows = static_cast<int32_t>(t.num_rows());
  f.vars = t.get_all_variables().size();
  t.for_each_row([&f](int, const Equation& row) {
    const size_t len = row.terms().size();
    ++f.num_lens;
    f.sum += static_cast<double>(len);
    if (len > f.max_len) f.max_len = len;
  });
  return f;
}

template <class T>
std::string text(const T& v) {
  std::ostringstream out;
  out << v;
  return out.str();
}

// q = n/d as (/ |n| d), wrapped in (- ...) when negative.
void debug_dump(std::ostream& out, const QNumber& q) {
  const mpq_class m = q.to_mpq();
  const bool negative = q.sign() < 0;
  if (negative) out << "(- ";
  out << "(/ " << QNumber(mpq_class(abs(m.get_num()))).to_str() << " "
      << QNumber(mpq_class(m.get_den())).to_str() << ")";
  if (negative) out << ")";
}

// Reads without growing the map: an index past its end yields the shared zero, which is static
// because a reference to it is returned.
const DNumber& value_or_zero(const VarMap<DNumber, true, false>& m, int v) {
  static const DNumber zero;
  return static_cast<size_t>(v) < m.size() ? m.at(v) : zero;
}

}  // namespace

// Lists the bound stack from the newest element down, each as constraint, 1 or 0 for whether it
// set the upper bound, then lower and upper. A single element gives "{ <7,1,L,U> } ", with the
// brace written over the semicolon.
std::string VariableBounds::to_str() const {
  std::ostringstream out;
  out << "{ ";
  for (size_t i = stack.size(); i-- > 0;) {
    const BoundElement* it = &stack[i];
    out << "<" << it->constraint << "," << (it->sets_upper ? 1 : 0) << "," << it->lower.to_str()
        << "," << it->upper.to_str() << ">"
        << " ; ";
  }
  // Back over "; " so that the closing brace follows the last element's
  // blank, and the blank written after the semicolon stays behind it.
  out.seekp(-2, std::ios_base::cur);
  out << "}";
  return out.str();
}

std::vector<std::pair<std::string, std::string>> Solver::get_stats() const {
  std::vector<std::pair<std::string, std::string>> out;
  get_stats(out);
  return out;
}

// The number of entries varies: a tableau without rows yields only the first two, and the last two
// appear only when non-zero. Readers should look entries up by name, not by position.
void Solver::get_stats(std::vector<std::pair<std::string, std::string>>& out) const {
  const RowFigures f = row_figures(tableau_);
  out.emplace_back("num tableau rows", text(f.rows));
  out.emplace_back("num tableau variables", text(f.vars));
  if (f.num_lens == 0) return;
  out.emplace_back("avg tableau row length", text(f.sum / static_cast<double>(f.num_lens)));
  out.emplace_back("max tableau row length", text(f.max_len));
  out.emplace_back("num pivot operations", text(pivot_count_));
  if (range_terms_ != 0) out.emplace_back("num range implication terms", text(range_terms_));
  if (num_relaxed_ != 0) out.emplace_back("num relaxed conflict bounds", text(num_relaxed_));
}

void Solver::print_stats(std::ostream& out) const {
  const RowFigures f = row_figures(tableau_);
  out << "Num of rows in the tableau: " << f.rows << "\nNum of variables: " << f.vars << std::endl;
  if (f.num_lens == 0) return;
  out << "Avg num of variables in a row: " << f.sum / static_cast<double>(f.num_lens)
      << "\nMax num of variables in a row: " << f.max_len << std::endl;
  // The product is formed in 64 bits, since 50000 rows by 50000 variables already exceeds the
  // 32-bit range. Two rows of 3 terms over 4 variables give a density of 6 / 8 = 0.75.
  const double cells =
      static_cast<double>(static_cast<int64_t>(f.rows) * static_cast<int64_t>(f.vars));
  out << "Problem density: " << (f.vars == 0 ? 0.0 : f.sum / cells) << std::endl;
  out << "Num of pivot operations: " << pivot_count_ << std::endl;
}

void Solver::dump_debug_status(std::ostream& out) const {
  out << "\n\nLA SOLVER, BEGIN DEBUG STATUS\n";
  out << "TABLEAU:\n" << tableau_.to_str() << "\n";
  const std::vector<int> all = tableau_.get_all_variables();
  auto value_line = [&](int v) {
    out << "x" << v << ": " << value_or_zero(cur_beta_, v).to_str()
        << ", saved: " << value_or_zero(saved_beta_, v).to_str() << "\n";
  };
  // A variable that var_bounds does not reach yet is shown with default-constructed bounds, so
  // that the dump changes no solver state.
  auto bounds_line = [&](int v) {
    static const VariableBounds initial;
    const VariableBounds& b =
        static_cast<size_t>(v) < var_bounds.size() ? var_bounds.at(v) : initial;
    out << "x" << v << ": " << b.to_str() << "\n";
  };
  out << "\nVAR VALUES:\nBASIC:\n";
  tableau_.for_each_row([&](int b, const Equation&) { value_line(b); });
  out << "\nPARAMETRIC:\n";
  for (int v : all) {
    if (!tableau_.is_basic(v)) value_line(v);
  }
  out << "\nVAR BOUNDS:\nBASIC:\n";
  tableau_.for_each_row([&](int b, const Equation&) { bounds_line(b); });
  out << "\nPARAMETRIC:\n";
  for (int v : all) {
    if (!tableau_.is_basic(v)) bounds_line(v);
  }
  out << "\nCONSTRAINTS ON STACK:\n";
  // Printed from the last entry to the first, in the same newest-first order as the bound stacks
  // above.
  for (auto it = constraint_stack_.rbegin(); it != constraint_stack_.rend(); ++it) {
    out << it->first << ", " << it->second << "\n";
  }
  out << "\nLA SOLVER, END DEBUG STATUS\n" << std::endl;
}

void Solver::dump_debug_status() const {
  dump_debug_status(std::cout);
}

// Writes the current rows and bounds as a linear real problem for another solver. Delta becomes an
// unknown epsilon > 0, so a strict bound such as x > 2, kept as 2 + δ, needs no strict relation.
// Eliminated variables have left the tableau, so their saved rows are not written.
void Solver::debug_dump_smtlib(std::ostream& out) const {
  const std::vector<int> all = tableau_.get_all_variables();
  out << "(set-logic QF_LRA)\n";
  for (int v : all) out << "(declare-const x" << v << " Real)\n";
  out << "(declare-const epsilon Real)\n(assert (> epsilon 0))\n";
  for (int v : all) {
    if (!tableau_.is_basic(v)) continue;
    out << "(assert (= x" << v << " (+";
    for (const Equation::VarCoeff& t : tableau_.row(v).terms()) {
      // The basic variable is already the left side of the equality. A row x3 = 2 x1 - 1/2 x2 is
      // written as (assert (= x3 (+ (* (/ 2 1) x1) (* (- (/ 1 2)) x2)))).
      if (t.var == v) continue;
      out << " (* ";
      debug_dump(out, t.coeff);
      out << " x" << t.var << ")";
    }
    out << ")))\n";
  }
  for (int v : all) {
    if (static_cast<size_t>(v) >= var_bounds.size()) continue;
    // The top element carries both bounds now in force, so older elements are not needed.
    const VariableBounds::BoundElement& top = var_bounds.at(v).top();
    auto bound = [&](const char* rel, const DNumber& b) {
      // An infinite bound restricts nothing and has no rational to print, so it is left out.
      if (b.is_inf()) return;
      out << "(assert (" << rel << " x" << v << " (+ ";
      debug_dump(out, b.value());
      out << " (* epsilon ";
      debug_dump(out, b.delta());
      out << "))))\n";
    };
    bound(">=", top.lower);
    bound("<=", top.upper);
  }
  out << "(check-sat)" << std::endl;
}

void Solver::debug_dump_smtlib() const {
  debug_dump_smtlib(std::cout);
}

}  // namespace brox::la
