// Simplifies the Boolean structure of a term through an and-inverter graph:
// connectives become AND nodes and negated edges, whose construction merges
// equal nodes and applies local rules; atoms become graph variables; the
// graph comes back as and, or and not over the atoms.
#ifndef SMTSOLVER_OPERATIONS_TERMAIGSIMPLIFIER_H
#define SMTSOLVER_OPERATIONS_TERMAIGSIMPLIFIER_H

#include <cstdint>
#include <string>
#include <vector>

#include "smtsolver/foundation/Hashtable.h"
#include "smtsolver/operations/AigManager.h"
#include "smtsolver/terms/TermBank.h"

namespace brox {

class TermManager;

class TermAigSimplifier {
 public:
  // With a null graph store the simplifier makes and owns one; a given store
  // is borrowed and must outlive it.
  TermAigSimplifier(TermManager* mgr, AigManager* aig);
  ~TermAigSimplifier();
  TermAigSimplifier(const TermAigSimplifier&) = delete;
  TermAigSimplifier& operator=(const TermAigSimplifier&) = delete;

  uint64_t term2aig(const Term_* t);
  uint64_t aig_var(const Term_* atom);
  // The atom of an index aig_var gave out.
  const Term_* aig_term(int32_t index) const;
  const Term_* aig2term(uint64_t lit);
  const Term_* operator()(const Term_* t) { return aig2term(term2aig(t)); }
  std::string aig2str(uint64_t lit) const;
  AigManager* get_aig_manager() const { return aig; }

 private:
  TermManager* mgr;
  AigManager* aig;
  bool own_aig;
  int32_t next_index = 1;
  hsh::HashMap<const Term_*, int32_t> atom_map;
  hsh::HashMap<int32_t, const Term_*> var_map;
  // The conversions' tables, by term identifier and by literal slot, kept
  // between conversions (cleared after each).
  std::vector<uint64_t> lit_of_term;
  std::vector<const Term_*> term_of_lit;
  std::vector<uint64_t> terms_touched;
  std::vector<uint64_t> lits_touched;
};

}  // namespace brox

#endif
