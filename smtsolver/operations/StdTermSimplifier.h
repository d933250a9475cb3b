// The simplifying term constructor a term manager calls: one simplification
// function per operator tag, then one cached step of its own normalizer at the
// root. Functions and rules build through the same manager, so every subterm
// they make is simplified in turn.
#ifndef SMTSOLVER_OPERATIONS_STDTERMSIMPLIFIER_H
#define SMTSOLVER_OPERATIONS_STDTERMSIMPLIFIER_H

#include <memory>
#include <vector>

#include "smtsolver/foundation/Hashtable.h"
#include "smtsolver/operations/TermNormalizer.h"
#include "smtsolver/terms/TermSimplifier.h"

namespace brox {

class Logger;
class TermManager;

class StdTermSimplifier : public TermSimplifier {
 public:
  // Builds the simplified term of a symbol and arguments; never null. It may
  // reorder the argument list in place. The base builds the plain term.
  class simpl_fun {
   public:
    virtual ~simpl_fun() = default;
    virtual const Term_* operator()(TermManager* mgr, const Symbol* s, TermList& args);
  };

  // Registers the standard set of simplification functions.
  explicit StdTermSimplifier(TermManager* mgr);
  ~StdTermSimplifier() override;
  StdTermSimplifier(const StdTermSimplifier&) = delete;
  StdTermSimplifier& operator=(const StdTermSimplifier&) = delete;

  // Takes ownership of f; throws (keeping the first function, leaving f with
  // the caller) when the tag already has one.
  void register_simplification(SymbolTag::tag tag, simpl_fun* f);
  // A rule of a set every simplifier shares (see
  // TermNormalizer::register_shared_rule); not owned.
  void register_shared_normalization(TermNormalizer::norm_fun* rule);

  const Term_* operator()(const Symbol* s, const TermList& args) override;

  void set_logger(Logger* l) { normalizer.set_logger(l); }
  TermNormalizer& get_normalizer() { return normalizer; }
  size_t simplification_count() const { return registered; }

 private:
  TermManager* mgr;
  // By tag (a small dense enumeration), null where no function is registered.
  std::vector<simpl_fun*> table;
  size_t registered = 0;
  TermNormalizer normalizer;
  // One argument list per nesting level of simplification: the caller's list
  // may be the manager's scratch list, which nested constructions overwrite.
  // Each list stays where it is while deeper levels are added.
  std::vector<std::unique_ptr<TermList>> arg_lists;
  size_t depth = 0;
};

}  // namespace brox

#endif
