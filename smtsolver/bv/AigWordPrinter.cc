/*
 * Prints a word from its highest index down, testing for the zero handle first so that no node
 * number is read through it.
 */
#include "smtsolver/bv/AigWordPrinter.h"

#include <ostream>

namespace brox::bv {

std::ostream& operator<<(std::ostream& out, const outaiglist& w) {
  out << "[";
  for (size_t i = w.word->size(); i-- > 0;) {
    const uint64_t bit = (*w.word)[i];
    if (bit == 0) {
      out << " <NULL>,";
    } else {
      out << " " << w.mgr->aig_node(bit)->id << ",";
    }
  }
  return out << " ]";
}

}  // namespace brox::bv
