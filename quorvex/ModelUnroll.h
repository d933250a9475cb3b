// Copies of a model's AIGs in time frames: frame 0 is the present state,
// frame k > 0 replaces latches by their next-state functions in frame k - 1
// and inputs by fresh variables of their own.
#ifndef QUORVEX_MODELUNROLL_H
#define QUORVEX_MODELUNROLL_H

#include <cstdint>
#include <unordered_map>

#include "quorvex/AigManager.h"

namespace quorvex {

class Model;

class ModelUnroll {
 public:
  struct Key {
    literal lit;
    int32_t frame;
    bool operator==(const Key& o) const { return lit == o.lit && frame == o.frame; }
  };
  struct Hasher {
    size_t operator()(const Key& k) const { return size_t(k.lit + uint64_t(int64_t(k.frame))); }
  };

  // With use_own_manager the copies live in a manager of the unroller's own.
  ModelUnroll(Model* model, bool use_own_manager);

  typedef std::unordered_map<Key, literal, Hasher> Cache;

  literal unroll(literal a, int frame);
  AigManager* target() const;
  // Callers may read the copies and seed entries (for instance frame-0
  // copies of their own) before unrolling.
  Cache& cache() { return cache_; }

 private:
  Model* model_;
  // Mutable through target(): copies are built into it.
  mutable AigManager own_;
  bool use_own_;
  Cache cache_;
  int32_t next_fresh_;
};

}  // namespace quorvex

#endif
