// Terms on output streams, through a printer made for the one output.
#include "smtsolver/terms/TermOutput.h"

#include "smtsolver/terms/SmtLibTermPrinter.h"

namespace brox {

namespace {

void print(std::ostream& out, TermManager* mgr, const Term_* t) {
  if (t == nullptr) {
    out << "<NULL>";
    return;
  }
  // A new printer for each term means list elements share no printer state: a term that occurs
  // twice in a list is printed from scratch both times.
  SmtLib2TermPrinter printer(mgr, nullptr, "", "", true, nullptr);
  printer.print_atom(out, t, true);
}

}  // namespace

std::ostream& operator<<(std::ostream& out, const outterm& o) {
  print(out, o.mgr, o.term);
  return out;
}

std::ostream& operator<<(std::ostream& out, const outshallowterm& o) {
  print(out, o.mgr, o.term);
  return out;
}

// An empty list gives "[ ]", and a null element shows as <NULL>. The list pointer itself is
// dereferenced and must not be null.
std::ostream& operator<<(std::ostream& out, const outtermlist& o) {
  out << "[ ";
  for (const Term_* t : *o.terms) {
    print(out, o.mgr, t);
    out << " ";
  }
  out << "]";
  return out;
}

}  // namespace brox
