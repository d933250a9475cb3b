// Textual views of the engine's state for logs and for a developer's
// inspection; none of them changes the solver.
#include <fstream>
#include <iostream>
#include <sstream>

#include "smtsolver/dpll/DpllSolver.h"
#include "smtsolver/dpll/GhostFilter.h"
#include "smtsolver/foundation/Logger.h"
#include "smtsolver/preprocessing/ConstraintEncoder.h"
#include "smtsolver/terms/SmtLibTermPrinter.h"
#include "smtsolver/terms/TermBank.h"
#include "smtsolver/terms/TermManager.h"

namespace brox {

using dpll::lit_sign;
using dpll::lit_var;

namespace {

// A value that equals neither l_True nor l_False is shown as l_Undef, so an unexpected value
// prints as unassigned.
const char* value_word(lbool v) {
  if (v == l_True) return "l_True";
  if (v == l_False) return "l_False";
  return "l_Undef";
}

// A Boolean term that is neither a constant nor made by a connective.
bool is_theory_atom(const TermManager* m, const Term_* t) {
  // Only the outermost symbol is examined. A free Boolean constant passes as an atom, which is why
  // dump_trail_smtlib tests the arity on its own.
  if (t->get_type() != m->bool_type) return false;
  const Symbol* s = t->get_symbol();
  return s != m->true_symbol && s != m->false_symbol && s != m->and_symbol && s != m->or_symbol &&
         s != m->not_symbol && s != m->iff_symbol;
}

}  // namespace

void DpllSolver::dump_bool_model() {
  // Leaving here avoids rendering terms with to_shallow_str for a log nobody reads.
  if (logger->verbosity < 4 || !logger->section_enabled("DPLL")) return;
  log(4) << "BOOLEAN MODEL:" << endlog;
  for (int32_t v = 0; v < next_var(); ++v) {
    if (decision[v] == 0 || assigns[v] == l_Undef) continue;
    const bool negative = assigns[v] == l_False;
    // The logger is kept by reference because one output line is put together in several steps and
    // closed by the endlog below. A false variable 7 with term p gives " ~7 : (not p)".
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
    // trail_lim[k - 1] is where level k starts. With trail_lim = {3, 5} and nine literals, level 0
    // covers positions 0 to 2, level 1 covers 3 and 4, and level 2 covers 5 to 8.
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

// Works in two passes over the trail: the first turns each literal into the term it is asserted as
// and conjoins them all, the second prints the assertions. The declarations must come out in
// between, since SMT-LIB wants a symbol declared before its use.
void DpllSolver::dump_trail_smtlib(std::ostream& out, bool only_atoms, bool mark_ghosts) {
  TermManager* m = term_manager;
  ConstraintEncoder::config cfg;
  cfg.term_elimination = true;
  ConstraintEncoder encoder(m, cfg, nullptr);
  hsh::HashMap<const Term_*, const Term_*> stand_ins;
  // The term each trail literal is asserted as, or null when it is left out.
  std::vector<const Term_*> asserted;
  // Starting from true gives an empty trail a printable formula too.
  const Term_* all = m->true_term;
  for (const Lit l : trail) {
    const Term_* t = proxy_term(lit_var(l));
    if (t != nullptr && !is_theory_atom(m, t)) {
      if (only_atoms) {
        t = nullptr;
      } else {
        // The map gives a term met twice the same constant. A new entry is expected to start as
        // null.
        const Term_*& s = stand_ins[t];
        if (s == nullptr) s = m->make_constant(m->make_unique_symbol("_v_", m->bool_type));
        t = s;
      }
    }
    if (t != nullptr && only_atoms && t->get_arity() == 0) t = nullptr;
    if (t != nullptr) {
      TermList extra;
      t = encoder.encode(lit_sign(l) ? m->make_not(t) : t, &extra);
      all = m->make_and(all, t);
    }
    // Skipped literals are recorded as null as well, so asserted[i] keeps matching trail[i] in the
    // second pass.
    asserted.push_back(t);
  }
  {
    // The whole conjunction is printed into a scratch buffer just for its declarations; the
    // assertion lines in it are thrown away. This printer ends with the block, and the literals
    // are printed by a fresh one.
    SmtLibTermPrinter printer(false, m, nullptr, "", "");
    std::ostringstream text;
    printer.print_formula(text, all);
    std::istringstream lines(text.str());
    for (std::string line; std::getline(lines, line);) {
      // rfind with position 0 matches at the start of the line and nowhere else.
      if (line.rfind("(declare-fun ", 0) == 0 || line.rfind("(declare-sort ", 0) == 0) {
        out << line << "\n";
      }
    }
  }
  SmtLibTermPrinter printer(false, m, nullptr, "", "");
  const bool ghosts = mark_ghosts && config->ghost_filtering && ghost_filter != nullptr;
  for (size_t i = 0; i < trail.size(); ++i) {
    if (asserted[i] == nullptr) continue;
    const Lit l = trail[i];
    const int32_t v = lit_var(l);
    // The filter is asked only about literals propagated by a learnt clause; decisions and
    // consequences of problem clauses are printed as plain assertions.
    const bool ghost =
        ghosts && reason[v] != nullptr && reason[v]->is_learnt() && ghost_filter->is_ghost(l, true);
    // ";;" starts an SMT-LIB comment, so a ghost's assertion is visible to a reader but skipped by
    // a solver. proxy_term(v) cannot be null here, because a null term leaves asserted[i] null.
    out << ";; " << (ghost ? "GHOST" : "") << " id: " << proxy_term(v)->get_id()
        << ", lit: " << (lit_sign(l) ? "~" : "") << v << "\n"
        << (ghost ? ";; " : "") << "(assert ";
    printer.print_atom(out, asserted[i], true);
    out << ")\n";
  }
  out << "(check-sat)\n";
}

void DpllSolver::dump_trail_smtlib(bool only_atoms, bool mark_ghosts) {
  dump_trail_smtlib(std::cout, only_atoms, mark_ghosts);
}

std::ostream& DpllSolver::debug_dump(std::ostream& out) {
  out << "BEGIN DPLL DUMP\n  BEGIN VARS\n";
  for (int32_t v = 0; v < next_var(); ++v) {
    const Term_* t = proxy_term(v);
    // An id of 0 in the reason or term line stands for a null pointer.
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
  // An existing file is overwritten; if the path cannot be opened, nothing is written and nothing
  // is reported.
  std::ofstream file(path, std::ios::out | std::ios::trunc);
  if (file) debug_dump(file);
}

std::ostream& DpllSolver::print_proof(std::ostream& out) {
  return out << (refutation != nullptr ? "TODO" : "ERROR, NO UNSAT PROOF!") << "\n";
}

}  // namespace brox
