// Horn problems as transition systems: the clauses are rewritten into a
// linear system over one relation (at most one initial, one transition and
// one query clause), whose initial states, transition relation and bad
// states become a transition system with one invariant property, the
// negation of the bad states, loaded into the model manager. Errors are
// brox::Exception; nothing is loaded when one is thrown.
#ifndef IC3SMT_HORN_HORNMANAGER_H
#define IC3SMT_HORN_HORNMANAGER_H

#include <istream>
#include <memory>
#include <utility>
#include <vector>

#include "ic3smt/horn/HornClause.h"

namespace brox {
class Logger;
class StdTermSimplifier;
class TermManager;
}  // namespace brox

namespace brox::ic3 {

class ModelManager;
class OptionsManager;

// A term manager of a reader's own, with Boolean function arguments allowed
// and the standard simplifier on.
class PrivateTermManager {
 public:
  PrivateTermManager();
  ~PrivateTermManager();
  PrivateTermManager(const PrivateTermManager&) = delete;
  PrivateTermManager& operator=(const PrivateTermManager&) = delete;
  TermManager* get() const { return tm.get(); }

 private:
  std::unique_ptr<TermManager> tm;
  std::unique_ptr<StdTermSimplifier> simplifier;
};

class HornManager {
 public:
  // Current-state variable to next-state variable, in insertion order.
  using StateMap = std::vector<std::pair<const Term_*, const Term_*>>;

  HornManager(Logger& logger, ModelManager& mm, OptionsManager& om)
      : logger(logger), mm(mm), om(om) {}

  void init(TermManager* source, const HornClauseList& clauses, const HornTermMap& names);
  void parse(std::istream& in);

  // Gives every variable of the initial (flag true) or bad formula that is
  // not yet a state variable a next-state partner named .xiv{n} or .xpv{n}.
  void add_extra_state_vars(TermManager* tm, StateMap& map, const Term_* init, const Term_* trans,
                            const Term_* bad, bool for_init);
  // Replaces term-level if-then-else in the three formulas by fresh
  // constants, conjoining the defining constraints to all three.
  static void encode_constraints(TermManager* tm, const Term_*& init, const Term_*& trans,
                                 const Term_*& prop);

 private:
  Logger& logger;
  ModelManager& mm;
  OptionsManager& om;
};

}  // namespace brox::ic3

#endif
