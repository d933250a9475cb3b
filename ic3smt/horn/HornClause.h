// A constrained Horn clause: for all values of its variables, `constraint`
// and every application of `body` imply `head` (false when `head` is null,
// a query). Terms belong to the term manager the clause was made in.
#ifndef IC3SMT_HORN_HORNCLAUSE_H
#define IC3SMT_HORN_HORNCLAUSE_H

#include <string>
#include <vector>

#include "smtsolver/foundation/Hashtable.h"
#include "smtsolver/terms/TermBank.h"

namespace brox {
class TermManager;
}

namespace brox::ic3 {

struct HornClause {
  const Term_* constraint = nullptr;
  const Term_* head = nullptr;
  TermList body;

  // The constraint's text (when asked), " AND [" the body "]" when there is
  // one, " => " and the head or "false".
  std::string to_str(bool with_constraint = true) const;
};

using HornClauseList = std::vector<HornClause>;
using HornTermMap = hsh::HashMap<const Term_*, const Term_*>;
using HornTermSet = hsh::HashSet<const Term_*>;

// Applications of different relations compare by their symbols' ids, of the
// same relation by the terms' ids.
bool symbol_term_lt(const Term_* a, const Term_* b);

// Every user constant of t (TermManager::is_constant), each once, in the
// order a depth-first walk that takes arguments from the last to the first
// first reaches it.
void collect_constants(TermManager* tm, const Term_* t, TermList& out);
void collect_constants(TermManager* tm, const Term_* t, HornTermSet& out);

}  // namespace brox::ic3

#endif
