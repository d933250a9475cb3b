/*
 * Tests whether one cube's literals all occur in another, behind a 32-bit signature check, and
 * keeps proof obligations in a binary heap of borrowed pointers.
 */
#include "quorvex/IC3Frames.h"

#include <algorithm>

namespace quorvex {

bool subsumes(const Cube& a, const Cube& b) {
  for (literal l : a)
    if (std::find(b.begin(), b.end(), l) == b.end()) return false;
  return true;
}

void FrameCube::calc_abstraction() {
  abstraction = 0;
  for (literal l : cube) abstraction |= uint32_t(1) << (aig_id(l) % 32);
}

bool FrameCube::subsumes(const FrameCube& other) const {
  // A bit set here but not in other proves a literal missing there. Ids 3 and 35 share bit 3, so a
  // pass still needs the scan.
  if (other.cube.size() < cube.size() || (abstraction & ~other.abstraction) != 0) return false;
  return quorvex::subsumes(cube, other.cube);
}

int ProofObligation::length() const {
  int n = 0;
  for (const ProofObligation* o = this; o; o = o->next) ++n;
  return n;
}

void ProofObligationQueue::push(ProofObligation* o) {
  heap_.push_back(o);
  std::push_heap(heap_.begin(), heap_.end(), ProofObligation_lt());
}

void ProofObligationQueue::pop() {
  std::pop_heap(heap_.begin(), heap_.end(), ProofObligation_lt());
  heap_.pop_back();
}

}  // namespace quorvex
