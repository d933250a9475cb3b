// Textual views of the engine's state for logs and for a developer's
// inspection; none of them changes the solver.
#include <fstream>
#include <iostream>

#include "smtsolver/dpll/DpllSolver.h"
#include "smtsolver/foundation/Logger.h"
#include "smtsolver/terms/TermBank.h"

namespace brox {

using dpll::lit_sign;
using dpll::lit_var;

namespace {

const char* value_word(lbool v) {
  if (v == l_True) return "l_True";
  if (v == l_False) return "l_False";
  return "l_Undef";
}

}  // namespace

void DpllSolver::dump_bool_model() {
  if (logger->verbosity < 4 || !logger->section_enabled("DPLL")) return;
  log(4) << "BOOLEAN MODEL:" << endlog;
  for (int32_t v = 0; v < next_var(); ++v) {
    if (decision[v] == 0 || assigns[v] == l_Undef) continue;
    const bool negative = assigns[v] == l_False;
    Logger& l = log(4) << (negative ? " ~" : "  ") << v << " : ";
    if (const Term_* t = proxy_term(v)) {
      if (negative) {
        l << "(not " << t->to_shallow_str() << ")";
      } else {
        l << t->to_shallow_str();
      }
    }
    l << endlog;
  }
}

std::ostream& DpllSolver::dump_trail(std::ostream& out, bool only_atoms) {
  const int32_t levels = decision_level();
  for (int32_t k = 0; k <= levels; ++k) {
    out << "----- " << k << " -----\n";
    const int64_t from = k == 0 ? 0 : trail_lim[k - 1];
    const int64_t to = k < levels ? trail_lim[k] : static_cast<int64_t>(trail.size());
    for (int64_t i = from; i < to; ++i) {
      const Lit l = trail[i];
      const int32_t v = lit_var(l);
      const Term_* t = proxy_term(v);
      if (only_atoms && t == nullptr) continue;
      out << (lit_sign(l) ? "~" : " ") << v << ": ";
      if (t != nullptr) {
        out << t->to_shallow_str();
      } else {
        out << "<NULL>";
      }
      if (reason[v] != nullptr) out << " <- " << *reason[v];
      out << "\n";
    }
  }
  out << std::endl;
  return out;
}

void DpllSolver::dump_trail(bool only_atoms) {
  dump_trail(std::cout, only_atoms);
}

std::ostream& DpllSolver::debug_dump(std::ostream& out) {
  out << "BEGIN DPLL DUMP\n  BEGIN VARS\n";
  for (int32_t v = 0; v < next_var(); ++v) {
    const Term_* t = proxy_term(v);
    out << "  --- " << v << " ---\n"
        << "  reason: " << (reason[v] != nullptr ? reason[v]->get_id() : 0) << "\n"
        << "  assigns: " << value_word(assigns[v]) << "\n"
        << "  level: " << level[v] << "\n"
        << "  term: " << (t != nullptr ? t->get_id() : 0) << "\n"
        << "  activity: " << activity[v] << "\n"
        << "  trail_pos: " << trail_pos[v] << "\n"
        << "  polarity: " << value_word(preferred_phase[v]) << "\n";
  }
  out << "  END VARS\nEND DPLL DUMP" << std::endl;
  return out;
}

void DpllSolver::debug_dump() {
  debug_dump(std::cout);
}

void DpllSolver::debug_dump(const std::string& path) {
  std::ofstream file(path, std::ios::out | std::ios::trunc);
  if (file) debug_dump(file);
}

std::ostream& DpllSolver::print_proof(std::ostream& out) {
  return out << (refutation != nullptr ? "TODO" : "ERROR, NO UNSAT PROOF!") << "\n";
}

}  // namespace brox
