// "At most k of these literals are true" as a Boolean formula over the
// literals themselves: a sorting network of odd-even merges, so that the
// constraint needs no new variables. The parametric provers count false
// parameters with it.
#ifndef IC3SMT_PARAM_CARDMANAGER_H
#define IC3SMT_PARAM_CARDMANAGER_H

#include "smtsolver/terms/TermBank.h"

namespace brox {
class TermManager;
}

namespace brox::ic3 {

class CardManager {
 public:
  // Borrows the term manager. Each element is read as a literal (a leading negation is
  // its sign); with count_negated every element counts through the
  // negation of its atom, whatever its sign.
  CardManager(TermManager* tm, const TermList& elements, bool count_negated)
      : tm(tm), elements(elements), count_negated(count_negated) {}

  // Holds exactly when at most k counted literals are true.
  const Term_* make_atmost(unsigned k);

  // Descending outputs: entry i holds exactly when at least i + 1 inputs
  // hold. The output receives as many terms as there are inputs (at least
  // one).
  static void make_sorting(TermManager* tm, const TermList& in, TermList& out);
  // Two descending lists into one of length |a| + |b|.
  static void make_merge(TermManager* tm, const TermList& a, const TermList& b, TermList& out);

 private:
  TermManager* tm;
  TermList elements;
  bool count_negated;
};

}  // namespace brox::ic3

#endif
