// Printing a word of the graph-level clausifier in its trace lines: the
// manager's node numbers of the bits, most significant bit first.
#ifndef SMTSOLVER_BV_AIGWORDPRINTER_H
#define SMTSOLVER_BV_AIGWORDPRINTER_H

#include <cstdint>
#include <iosfwd>
#include <vector>

#include "smtsolver/operations/AigManager.h"

namespace brox::bv {

// A word of AIG literals with the manager that numbers their nodes; both
// stay the caller's and must outlive the record.
struct outaiglist {
  outaiglist(const AigManager& mgr, const std::vector<uint64_t>& word) : mgr(&mgr), word(&word) {}
  const AigManager* mgr;
  const std::vector<uint64_t>* word;
};

// "[", then " n," per bit with n its node's number (complement marks are
// not shown) or " <NULL>," for a null handle, then " ]": [ 7, 5, ].
std::ostream& operator<<(std::ostream& out, const outaiglist& w);

}  // namespace brox::bv

#endif
