/*
 * Writes a clause list as an SMT-LIB script in the HORN logic. A first pass gathers and declares
 * the relations, because a symbol must be declared before an assertion uses it. Then each clause
 * becomes one assertion, an implication closed over its variables, and a satisfiability check ends
 * the script.
 */
#include "ic3smt/horn/HornPrinter.h"

#include "ic3smt/horn/HornRewriter.h"
#include "smtsolver/terms/SmtLibTermPrinter.h"
#include "smtsolver/terms/TermManager.h"

namespace brox::ic3 {

void HornPrinter::print(std::ostream& out, const HornClauseList& clauses) {
  SmtLib2TermPrinter printer(tm, nullptr, "", "", true);
  // Declarations and bound variables in order of first use, so that the
  // text does not depend on hashing.
  std::vector<const Symbol*> relations;
  HornSymbolSet relation_set;
  for (const HornClause& c : clauses) {
    for (const Term_* a : c.body) {
      if (relation_set.insert(a->get_symbol()).second) relations.push_back(a->get_symbol());
    }
    if (c.head != nullptr && relation_set.insert(c.head->get_symbol()).second) {
      relations.push_back(c.head->get_symbol());
    }
  }
  out << "(set-logic HORN)\n";
  for (const Symbol* s : relations) printer.print_symbol_declaration(out, s);
  for (const HornClause& c : clauses) {
    std::vector<const Symbol*> bound;
    HornSymbolSet bound_set;
    // Variables are tracked by symbol, and an atom's argument is added by its head symbol, so
    // arguments have to be plain variables for the binders to be right.
    auto add = [&](const Term_* v) {
      if (bound_set.insert(v->get_symbol()).second) bound.push_back(v->get_symbol());
    };
    TermList vars;
    collect_constants(tm, c.constraint, vars);
    for (const Term_* v : vars) add(v);
    auto atom = [&](const Term_* a) {
      for (uint64_t i = 0; i < a->get_arity(); ++i) add(a->get_child(i));
      // A relation without arguments can look like a constant inside the constraint. It is already
      // declared globally, so it must not be bound as a variable too. It stays in the ordered
      // list, which is why the loops below test bound_set.
      bound_set.erase(a->get_symbol());
    };
    for (const Term_* a : c.body) atom(a);
    if (c.head != nullptr) atom(c.head);
    out << "(assert ";
    size_t n = 0;
    for (const Symbol* s : bound) n += bound_set.contains(s) ? 1 : 0;
    // SMT-LIB does not allow a quantifier with an empty variable list, so a clause without
    // variables is written bare; the closing parenthesis further down depends on the same count.
    if (n > 0) {
      out << "(forall (";
      for (const Symbol* s : bound) {
        if (!bound_set.contains(s)) continue;
        out << "(" << printer.to_smtlib(s) << " " << printer.to_smtlib(s->get_output_type())
            << ") ";
      }
      out << ") ";
    }
    out << "(=> (and ";
    printer.print_single_term(out, c.constraint, true);
    for (const Term_* a : c.body) printer.print_single_term(out, a, true);
    out << ") ";
    if (c.head != nullptr) {
      printer.print_single_term(out, c.head, true);
    } else {
      out << "false";
    }
    out << ")";
    if (n > 0) out << ")";
    out << ")\n";
  }
  out << "(check-sat)\n";
  out.flush();
}

}  // namespace brox::ic3
