// Binary min-heap over dense integer keys with position tracking, so that a
// key's priority can change in place.
#ifndef CDCLSAT_HEAP_H
#define CDCLSAT_HEAP_H

#include "cdclsat/IntMap.h"

namespace Cdcl {

// Orders keys by the comparator lt and records each key's slot in indices, so a key is found
// without a search. The two percolate routines carry one key through the array and write both
// arrays in step. The heap cannot see a priority change behind lt, so the caller must report it at
// once through decrease, increase or update.
template <class K, class Comp, class MkIndex = MkIndexDefault<K>>
class Heap {
  vec<K> heap;                      // keys in heap order
  IntMap<K, int, MkIndex> indices;  // key -> position, -1 when absent
  Comp lt;

  static int left(int i) { return i * 2 + 1; }
  static int right(int i) { return (i + 1) * 2; }
  static int parent(int i) { return (i - 1) >> 1; }

  void percolateUp(int i) {
    K x = heap[i];
    int p = parent(i);
    while (i != 0 && lt(x, heap[p])) {
      heap[i] = heap[p];
      indices[heap[p]] = i;
      i = p;
      p = parent(p);
    }
    heap[i] = x;
    indices[x] = i;
  }

  void percolateDown(int i) {
    K x = heap[i];
    while (left(i) < heap.size()) {
      // Takes the smaller child; when right(i) lies past the end, the left one is the only choice.
      int child = right(i) < heap.size() && lt(heap[right(i)], heap[left(i)]) ? right(i) : left(i);
      if (!lt(heap[child], x)) break;
      heap[i] = heap[child];
      indices[heap[i]] = i;
      i = child;
    }
    heap[i] = x;
    indices[x] = i;
  }

 public:
  explicit Heap(const Comp& c, MkIndex idx = MkIndex()) : indices(idx), lt(c) {}

  int size() const { return heap.size(); }
  bool empty() const { return heap.size() == 0; }
  bool inHeap(K k) const { return indices.has(k) && indices[k] >= 0; }
  int operator[](int index) const { return heap[index]; }

  void decrease(K k) { percolateUp(indices[k]); }
  void increase(K k) { percolateDown(indices[k]); }

  void update(K k) {
    if (!inHeap(k))
      insert(k);
    else {
      percolateUp(indices[k]);
      percolateDown(indices[k]);
    }
  }

  void insert(K k) {
    // Padding with -1 marks every key newly covered as absent. The key itself must not be in the
    // heap yet; update tests that first.
    indices.reserve(k, -1);
    indices[k] = heap.size();
    heap.push(k);
    percolateUp(indices[k]);
  }

  void remove(K k) {
    int kPos = indices[k];
    indices[k] = -1;
    if (kPos < heap.size() - 1) {
      heap[kPos] = heap.last();
      indices[heap[kPos]] = kPos;
      heap.pop();
      percolateDown(kPos);
    } else
      heap.pop();
  }

  K removeMin() {
    K x = heap[0];
    heap[0] = heap.last();
    indices[heap[0]] = 0;
    // Must follow the write above: with a single key, x is also heap.last(), and its slot has to
    // end as -1, not 0.
    indices[x] = -1;
    heap.pop();
    if (heap.size() > 1) percolateDown(0);
    return x;
  }

  void build(const vec<K>& ns) {
    for (int i = 0; i < heap.size(); i++) indices[heap[i]] = -1;
    heap.clear();
    for (int i = 0; i < ns.size(); i++) {
      indices.reserve(ns[i], -1);
      indices[ns[i]] = i;
      heap.push(ns[i]);
    }
    // Starts at the last slot that has a child: with 5 keys that is slot 1, the parent of slots 3
    // and 4.
    for (int i = heap.size() / 2 - 1; i >= 0; i--) percolateDown(i);
  }

  void clear(bool dispose = false) {
    for (int i = 0; i < heap.size(); i++) indices[heap[i]] = -1;
    heap.clear(dispose);
    if (dispose) indices.clear(true);
  }
};

}  // namespace Cdcl

#endif
