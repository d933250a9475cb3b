// Writes Horn clauses as an SMT-LIB 2 Horn script that the Horn reader
// accepts again: the logic line, one declaration per relation, one
// universally quantified implication per clause (false as a query's head)
// and "(check-sat)". The term manager is borrowed; printer errors pass
// through.
#ifndef IC3SMT_HORN_HORNPRINTER_H
#define IC3SMT_HORN_HORNPRINTER_H

#include <ostream>

#include "ic3smt/horn/HornClause.h"

namespace brox::ic3 {

class HornPrinter {
 public:
  explicit HornPrinter(TermManager* tm) : tm(tm) {}
  void print(std::ostream& out, const HornClauseList& clauses);

 private:
  TermManager* tm;
};

}  // namespace brox::ic3

#endif
