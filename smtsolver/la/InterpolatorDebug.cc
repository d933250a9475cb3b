// Developer aids of the arithmetic interpolator, called by hand while
// debugging: the proof tree on standard output, the text of a summary list,
// and SMT-LIB 2 files with which another solver can check an interpolant.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>

#include "smtsolver/la/Interpolator.h"
#include "smtsolver/la/ItpMapper.h"
#include "smtsolver/la/LaProof.h"
#include "smtsolver/la/LaSolverInterface.h"
#include "smtsolver/la/LaZProof.h"
#include "smtsolver/terms/SmtLibTermPrinter.h"
#include "smtsolver/terms/TermManager.h"
#include "smtsolver/terms/TermOutput.h"

namespace brox::la {

// Prints proofs by plain recursion, but gathers an interpolation check by walking the proof with
// the member proof_stack and a visited set. The check sorts the literals it meets into an A and a
// B conjunction, as the classifier places them, and writes these and the interpolant to five files
// under one number. Both paths use the interpolator's own state: printing takes back the equation
// it was last handed from owned_equations, and the check overwrites proof_stack, so it must not be
// called in the middle of another walk over that stack.
void Interpolator::debug_dump(LaProof* p) {
  do_debug_dump(p, 0);
  std::cout << std::endl;
}

// A child starts on a new line, one column deeper than its parent. Visited nodes are not
// remembered, so a subproof shared by two parents is printed under both, and the recursion goes as
// deep as the proof.
void Interpolator::do_debug_dump(proof::Proof* p, int depth) {
  std::ostream& out = std::cout;
  out << std::string(depth, ' ');
  if (auto* h = dynamic_cast<LaHyp*>(p)) {
    const Equation* e = get_as_rhs(h->constraint, h->side);
    out << "(LAHYP: " << h->constraint << " " << h->side << " -> " << e->to_str(true);
    const TheoryLit l = classifier != nullptr ? lookup_lit(h->constraint) : TheoryLit();
    if (!l.empty()) {
      out << " " << (l.negative() ? "(not " : "") << outterm(term_manager, l.atom())
          << (l.negative() ? ")" : "") << " "
          << classifier->to_str(classifier->classify(l.atom(), false));
    }
    out << ")";
    free_if_last_owned(e);
  } else if (auto* c = dynamic_cast<LaComb*>(p)) {
    out << "(LACOMB: " << c->coeff1() << " " << c->coeff2() << "\n";
    do_debug_dump(c->p1, depth + 1);
    out << "\n";
    do_debug_dump(c->p2, depth + 1);
    out << ")";
  } else if (auto* t = dynamic_cast<laz::LaZTighteningProof*>(p)) {
    out << "(LATIGHTHYP: " << (t->ids.empty() ? 0 : t->ids.back()) << " ";
    // The last id has no multiplier and is printed first as the head. With ids 4, 7, 9 and
    // coefficients 2, 3 the text is "(LATIGHTHYP: 9 2*4 3*7 )".
    for (size_t i = 0; i < t->coefficients.size() && i < t->ids.size(); ++i) {
      out << t->coefficients[i] << "*" << t->ids[i] << " ";
    }
    out << ")";
  } else if (auto* ci = dynamic_cast<LaCombImp*>(p)) {
    const Equation* e = get_as_rhs(ci->constraint, ci->side);
    out << "(LACOMBIMP: " << ci->constraint << " " << ci->side << " -> " << e->to_str(true) << "\n";
    // Released before the recursion, while e can still be the last entry of owned_equations; it
    // must not be read after this.
    free_if_last_owned(e);
    do_debug_dump(ci->reason, depth + 1);
    out << ")";
  } else if (auto* n = dynamic_cast<LaNeq*>(p)) {
    out << "(LANEQ: " << n->constraint << "\n";
    do_debug_dump(n->below, depth + 1);
    out << "\n";
    do_debug_dump(n->above, depth + 1);
    out << ")";
  } else if (auto* f = dynamic_cast<LaFakeHyp*>(p)) {
    out << "(LAFAKEHYP: " << f->constraint << " " << f->side << " "
        << (f->equation != nullptr ? f->equation->to_str(true) : Equation().to_str(true)) << ")";
  } else {
    // A null node fails all the casts above, so it ends here too and is printed as a null pointer
    // instead of being dereferenced.
    out << "(UNKNOWN: " << static_cast<const void*>(p) << ")";
  }
  out.flush();
}

// Only the last owned equation can be released this way. A pointer that is not at the back, or not
// owned at all, is left alone, so callers may pass whatever get_as_rhs returned.
void Interpolator::free_if_last_owned(const Equation* e) {
  if (owned_equations.empty() || owned_equations.back() != e) return;
  delete owned_equations.back();
  owned_equations.pop_back();
}

std::string Interpolator::coefflist_to_str(const SummaryList& list) {
  std::ostringstream out;
  for (const Summary& s : list) {
    out << "{ ";
    // A null coefficient is legal in a summary and gets a marker; the equation beside it is
    // dereferenced unconditionally and must exist.
    if (s.first != nullptr) {
      out << *s.first;
    } else {
      out << "<NULL>";
    }
    out << ", " << s.second->to_str(true) << " }";
  }
  return out.str();
}

namespace {

// The two sides of a proof's hypotheses, each a conjunction.
struct CheckSides {
  TermManager* tm;
  itp::TheoryAtomClassifier* classifier;
  const Term_* a;
  const Term_* b;

  // The side recorded for the atom itself wins; only an atom without one is judged by classify.
  Interpolator::Status status(const Term_* atom) const {
    const Interpolator::Status s = classifier->classify_atom(atom);
    return s != itp::TheoryAtomClassifier::UNKNOWN ? s : classifier->classify(atom, false);
  }
  // An atom on neither side (mixed or unknown) has no place in the check:
  // it is left out, and the files then check less than the request asked.
  void add(const Term_* atom, const Term_* formula) {
    const Interpolator::Status s = status(atom);
    // B is tested first, so an atom that both sides may use is counted once, in B.
    if (classifier->is_B_colorable(s)) {
      b = tm->make_and(b, formula);
    } else if (classifier->is_A_colorable(s)) {
      a = tm->make_and(a, formula);
    }
  }
  void add(TheoryLit l) {
    if (l.empty()) return;  // a constraint without literal adds nothing
    add(l.atom(), l.negative() ? tm->make_not(l.atom()) : l.atom());
  }
  // A lemma holds without hypotheses, so assuming its negation is contradictory by itself. The
  // side owning the atom becomes false and stays so, since later literals are only conjoined to
  // it.
  void refute(const Term_* atom) {
    const Interpolator::Status s = status(atom);
    if (classifier->is_B_colorable(s)) {
      b = tm->false_term;
    } else if (classifier->is_A_colorable(s)) {
      a = tm->false_term;
    }
  }
};

void write_check_file(TermManager* tm, const char* pattern, int n, const Term_* formula,
                      bool check_sat) {
  char name[64];
  // The number is padded to three digits: 7 in "la_a.%03d.smt2" gives la_a.007.smt2.
  std::snprintf(name, sizeof name, pattern, n);
  std::ofstream out(name);
  if (!out) return;
  SmtLib2TermPrinter printer(tm, nullptr, "QF_LRA", "", true);
  printer.print_formula(out, formula);
  if (check_sat) out << "(check-sat)\n";
}

}  // namespace

void Interpolator::debug_dump_interpolation_check(proof::Proof* p, const Term_* itp,
                                                  itp::TheoryAtomClassifier* c) {
  if (c == nullptr) c = classifier;
  if (c == nullptr) throw error("no classifier for the interpolation check");
  CheckSides sides{term_manager, c, term_manager->true_term, term_manager->true_term};
  hsh::HashSet<proof::Proof*> visited;
  proof_stack.assign(1, p);
  while (!proof_stack.empty()) {
    proof::Proof* n = proof_stack.back();
    proof_stack.pop_back();
    // Proofs are DAGs: without the visited set a shared premise would be walked, and its literals
    // conjoined, once per parent.
    if (n == nullptr || !visited.insert(n).second) continue;
    if (auto* h = dynamic_cast<LaHyp*>(n)) {
      sides.add(lookup_lit(h->constraint));
    } else if (auto* comb = dynamic_cast<LaComb*>(n)) {
      proof_stack.push_back(comb->p1);
      proof_stack.push_back(comb->p2);
    } else if (auto* ci = dynamic_cast<LaCombImp*>(n)) {
      proof_stack.push_back(ci->reason);
      // This node derives the constraint from its reason, so the matching refutation assumes the
      // constraint's negation.
      sides.add(~lookup_lit(ci->constraint));
    } else if (auto* t = dynamic_cast<laz::LaZTighteningProof*>(n)) {
      for (int id : t->ids) sides.add(lookup_lit(id));
    } else if (auto* f = dynamic_cast<LaFakeHyp*>(n)) {
      sides.add(lookup_lit(f->constraint));
    } else if (auto* q = dynamic_cast<LaNeq*>(n)) {
      proof_stack.push_back(q->below);
      proof_stack.push_back(q->above);
      const TheoryLit l = lookup_lit(q->constraint);
      // The node refutes both strict cases of an equality, so what it assumes is the disequality:
      // the atom enters negated whatever the sign of its literal.
      if (!l.empty()) sides.add(l.atom(), term_manager->make_not(l.atom()));
    } else if (auto* s = dynamic_cast<LaEqSplitLemma*>(n)) {
      sides.refute(s->eq);
    } else if (auto* v = dynamic_cast<LaEqValueLemma*>(n)) {
      sides.refute(v->eq);
    }
  }
  const int number = dump_counter++;
  // A implies the interpolant exactly when A and its negation are unsatisfiable together, so the
  // expected answer is unsat.
  write_check_file(term_manager, "la_a_imp_itp.%03d.smt2", number,
                   term_manager->make_and(sides.a, term_manager->make_not(itp)), true);
  // Here too unsat is expected: the interpolant must contradict B.
  write_check_file(term_manager, "la_b_and_itp.%03d.smt2", number,
                   term_manager->make_and(sides.b, itp), true);
  write_check_file(term_manager, "la_a.%03d.smt2", number, sides.a, false);
  write_check_file(term_manager, "la_b.%03d.smt2", number, sides.b, false);
  write_check_file(term_manager, "la_itp.%03d.smt2", number, itp, false);
}

}  // namespace brox::la
