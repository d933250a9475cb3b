/*
 * Holds a reference on each asserted search; pop and reset both shrink the stack through
 * release_from, newest first.
 */
#include "smtsolver/opt/OptSearchStack.h"

#include "smtsolver/opt/OptSearch.h"

namespace brox::opt {

void OptSearchStack::assert_optsearch(OptSearch* search) {
  search->retain();
  searches.push_back(search);
}

void OptSearchStack::pop_backtrack_point() {
  if (points.empty()) return;
  const size_t n = points.back();
  points.pop_back();
  release_from(n);
}

void OptSearchStack::reset() {
  release_from(0);
  points.clear();
}

void OptSearchStack::release_from(size_t n) {
  while (searches.size() > n) {
    OptSearch* s = searches.back();
    // Taken off before the release, so no entry outlives the reference it stands for.
    searches.pop_back();
    s->release();
  }
}

}  // namespace brox::opt
