// Debugging aids of the equality interpolator: listings of edges, paths,
// graphs and proofs, and a check that writes two SMT-LIB files which are
// both unsatisfiable when an interpolant is right.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>

#include "smtsolver/euf/EqProof.h"
#include "smtsolver/euf/Interpolator.h"
#include "smtsolver/proofs/TheoryAtomClassifier.h"
#include "smtsolver/terms/SmtLibTermPrinter.h"
#include "smtsolver/terms/TermManager.h"

namespace brox::euf {

std::string Interpolator::edge_to_str(const EufItpEdge& e) const {
  return "(" + manager->to_shallow_str_literal(e.left) + " -- " +
         manager->to_shallow_str_literal(e.right) + ")";
}

// A null path and an empty one both print as "[ ]", so a listing does not tell them apart.
std::string Interpolator::path_to_str(const Path* p) const {
  std::string out = "[ ";
  if (p != nullptr) {
    for (const EufItpEdge& e : *p) out += edge_to_str(e) + " ";
  }
  return out + "]";
}

std::string Interpolator::graph_to_str(const EufItpGraph& g) const {
  std::ostringstream out;
  out << "BEGIN GRAPH\n" << path_to_str(g.path) << "\nPARENTS\n";
  for (const auto& [edge, args] : g.parents) {
    out << edge_to_str(edge) << " := {\n";
    for (const Path* p : args) out << "    " << path_to_str(p) << "\n";
    out << "  }\n";
  }
  out << "EDGE COLORS\n";
  for (const auto& [edge, b] : g.colors) out << edge_to_str(edge) << " " << (b ? "B" : "A") << "\n";
  out << "END GRAPH\n";
  return out.str();
}

void Interpolator::dump_graph(const EufItpGraph& g, std::ostream& out) const {
  out << graph_to_str(g);
  out.flush();
}

void Interpolator::dump_proof(EqProof* proof) const {
  do_dump_proof(proof, 0);
  std::cout << std::endl;
}

// Prints one step and recurses into its premises, one space deeper per level, with the closing
// bracket after the last premise. The null test has to come first: a cast of a null pointer gives
// null, so a reflexivity step would otherwise be listed as UNKNOWN.
void Interpolator::do_dump_proof(EqProof* proof, int depth) const {
  std::ostream& out = std::cout;
  out << std::string(static_cast<size_t>(depth), ' ');
  if (proof == nullptr) {
    out << "(REFL)";
    return;
  }
  auto ends = [this](const EqProof* p) {
    return "<" + manager->to_shallow_str_literal(p->get_left()) + " : " +
           manager->to_shallow_str_literal(p->get_right()) + ">";
  };
  if (auto* hyp = dynamic_cast<EqHyp*>(proof)) {
    out << "(EQHYP: (= " << manager->to_shallow_str_literal(hyp->get_left()) << " "
        << manager->to_shallow_str_literal(hyp->get_right()) << "))";
  } else if (auto* trans = dynamic_cast<EqTrans*>(proof)) {
    out << "(EQTRANS: " << ends(proof);
    for (EqProof* s : trans->steps) {
      out << "\n";
      do_dump_proof(s, depth + 1);
    }
    out << ")";
  } else if (auto* congr = dynamic_cast<EqCongr*>(proof)) {
    out << "(EQCONGR: " << ends(proof);
    for (EqProof* a : congr->args) {
      out << "\n";
      do_dump_proof(a, depth + 1);
    }
    out << ")";
  } else if (auto* neq = dynamic_cast<EqNeq*>(proof)) {
    out << "(EQNEQ: " << ends(proof) << "\n";
    do_dump_proof(neq->proof, depth + 1);
    out << ")";
  } else if (auto* num = dynamic_cast<EqNumericNeq*>(proof)) {
    out << "(EQNUMNEQ: " << ends(proof) << "\n";
    do_dump_proof(num->proof, depth + 1);
    out << ")";
  } else {
    // A step of another kind is shown by its address and raises no error, so the rest of the tree
    // still gets printed.
    out << "(UNKNOWN: " << static_cast<const void*>(proof) << ")";
  }
  out.flush();
}

// Sorts the literals the proof rests on into an A and a B conjunction. A proof that is neither an
// EqNeq nor an EqNumericNeq adds no literals, and both conjunctions stay at true.
void Interpolator::debug_dump_interpolation_check(EqProof* proof, const Term_* interpolant) {
  // Process-wide, so that no dump of the run writes over another.
  static int counter = 1;
  TermSet constraints_of;
  if (auto* neq = dynamic_cast<EqNeq*>(proof)) {
    extract_constraints(neq->proof, constraints_of);
    // The premises derive the equality that this atom denies, so they are contradictory only
    // together with its negation. In the numeric case below they already equate two different
    // numbers and need no further literal.
    constraints_of.insert(manager->make_not(neq->atom));
  } else if (auto* num = dynamic_cast<EqNumericNeq*>(proof)) {
    extract_constraints(num->proof, constraints_of);
  }
  const Term_* a = manager->true_term;
  const Term_* b = manager->true_term;
  for (const Term_* c : constraints_of) {
    // The classifier is asked about the bare atom, while the literal that joins the conjunction
    // keeps its negations.
    const Term_* atom = c;
    while (atom->get_symbol() == manager->not_symbol) atom = atom->get_child(0);
    const itp::TheoryAtomClassifier::status s = classifier->classify_atom(atom);
    // B is asked first, so a literal that both tests would accept goes into B alone.
    if (classifier->is_B_colorable(s)) {
      b = manager->make_and(b, c);
    } else if (classifier->is_A_colorable(s)) {
      a = manager->make_and(a, c);
    }
  }
  // Both files of one call share a number: the first call writes euf_a_imp_itp.001.smt and
  // euf_b_and_itp.001.smt.
  const int n = counter++;
  auto write = [this, n](const char* pattern, const Term_* formula) {
    char name[64];
    std::snprintf(name, sizeof name, pattern, n);
    std::ofstream out(name);
    // A file that cannot be opened is skipped without a message, and the other one is still tried.
    if (!out) return;
    SmtLib1TermPrinter printer(manager, nullptr, "QF_UF", "");
    printer.print_formula(out, formula);
  };
  write("euf_a_imp_itp.%03d.smt", manager->make_and(a, manager->make_not(interpolant)));
  write("euf_b_and_itp.%03d.smt", manager->make_and(b, interpolant));
}

}  // namespace brox::euf
