// Stream records that print a term in SMT-LIB 2 syntax, for log lines and
// messages: `out << outterm(mgr, t)`. They own nothing.
#ifndef SMTSOLVER_TERMS_TERMOUTPUT_H
#define SMTSOLVER_TERMS_TERMOUTPUT_H

#include <ostream>

#include "smtsolver/terms/TermBank.h"

namespace brox {

class TermManager;

class outterm {
 public:
  outterm(TermManager* mgr, const Term_* term) : mgr(mgr), term(term) {}
  TermManager* mgr;
  const Term_* term;  // may be null
};

class outshallowterm {
 public:
  outshallowterm(TermManager* mgr, const Term_* term) : mgr(mgr), term(term) {}
  TermManager* mgr;
  const Term_* term;  // may be null
};

class outtermlist {
 public:
  outtermlist(TermManager* mgr, const TermList* terms) : mgr(mgr), terms(terms) {}
  TermManager* mgr;
  const TermList* terms;
};

std::ostream& operator<<(std::ostream& out, const outterm& o);
std::ostream& operator<<(std::ostream& out, const outshallowterm& o);
std::ostream& operator<<(std::ostream& out, const outtermlist& o);

}  // namespace brox

#endif
