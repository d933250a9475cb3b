// The frame records of IC3: blocked cubes with their signatures, proof
// obligations and the obligation queue.
#ifndef QUORVEX_IC3FRAMES_H
#define QUORVEX_IC3FRAMES_H

#include <cstdint>
#include <vector>

#include "quorvex/AigManager.h"

namespace quorvex {

typedef std::vector<literal> Cube;

// Orders literals by node id, sign ignored.
struct cube_lt {
  bool operator()(literal a, literal b) const { return aig_id(a) < aig_id(b); }
};

// Every literal of a occurs in b.
bool subsumes(const Cube& a, const Cube& b);

struct FrameCube {
  Cube cube;
  uint32_t abstraction = 0;  // bit (node id mod 32) per literal
  bool active = true;

  FrameCube() = default;
  explicit FrameCube(const Cube& c) : cube(c) { calc_abstraction(); }
  void calc_abstraction();
  // The signature rejects most pairs before the literals are scanned.
  bool subsumes(const FrameCube& other) const;
};

struct ProofObligation {
  const Cube* cube;  // not owned
  Cube inputs;
  int level;
  int seq;
  ProofObligation* next;

  ProofObligation(const Cube* c, int lvl, int s, ProofObligation* n)
      : cube(c), level(lvl), seq(s), next(n) {}
  int length() const;
};

// a is below b: a deeper level, or the same level and created earlier.
struct ProofObligation_lt {
  bool operator()(const ProofObligation* a, const ProofObligation* b) const {
    return a->level > b->level || (a->level == b->level && a->seq < b->seq);
  }
};

// Max-heap: the top is the lowest level, the latest created among equals.
class ProofObligationQueue {
 public:
  void push(ProofObligation* o);
  ProofObligation* top() const { return heap_.front(); }
  void pop();
  bool empty() const { return heap_.empty(); }
  size_t size() const { return heap_.size(); }
  void clear() { heap_.clear(); }

 private:
  std::vector<ProofObligation*> heap_;
};

}  // namespace quorvex

#endif
