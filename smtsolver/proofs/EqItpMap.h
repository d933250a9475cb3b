// The split data of AB-mixed equalities: an equality a = b between an A term
// and a B term is split through a common term c into the A atom a = c and the
// B atom b = c. One map serves one interpolation computation; entries are
// never removed. An attached theory atom classifier (not owned) is told of
// the two halves of every entry, so that it colours them A and B.
#ifndef SMTSOLVER_PROOFS_EQITPMAP_H
#define SMTSOLVER_PROOFS_EQITPMAP_H

#include "smtsolver/foundation/Hashtable.h"

namespace brox {

class Term_;
class TermManager;

namespace itp {

class TheoryAtomClassifier;

struct EqItpInfo {
  const Term_* A = nullptr;
  const Term_* B = nullptr;
  const Term_* C = nullptr;
};

class EqItpMap {
 public:
  explicit EqItpMap(TermManager* mgr) : term_manager(mgr) {}

  // Overwrites an earlier entry of the atom; the attached classifier is told
  // of the halves every time.
  void insert(const Term_* eq, const EqItpInfo& info);
  // Attaching tells the new classifier of every entry; null detaches.
  void set_classifier(TheoryAtomClassifier* c);
  // The entry of the atom, or null.
  const EqItpInfo* find(const Term_* eq) const {
    auto it = entries.find(eq);
    return it == entries.end() ? nullptr : &it->second;
  }
  void debug_dump() const;

  TermManager* term_manager;
  TheoryAtomClassifier* classifier = nullptr;
  hsh::HashMap<const Term_*, EqItpInfo> entries;

 private:
  void tell(const EqItpInfo& info);
};

}  // namespace itp
}  // namespace brox

#endif
