// Binary min-heap of non-negative int keys with a position map, so that a
// key's priority can change in place. The comparator is an object given at
// construction (it usually reads an external priority array).
#ifndef SMTSOLVER_FOUNDATION_HEAP_H
#define SMTSOLVER_FOUNDATION_HEAP_H

#include <cstdint>
#include <vector>

namespace brox {

template <class Comp>
class Heap {
 public:
  static constexpr int32_t NO_IDX = -1;

  explicit Heap(const Comp& c) : lt(c) {}

  int32_t size() const { return static_cast<int32_t>(heap.size()); }
  bool empty() const { return heap.empty(); }
  bool in_heap(int32_t k) const {
    return k < static_cast<int32_t>(indices.size()) && indices[k] != NO_IDX;
  }
  int32_t operator[](int32_t i) const { return heap[i]; }

  void insert(int32_t k) {
    if (static_cast<int32_t>(indices.size()) <= k) indices.resize(k + 1, NO_IDX);
    indices[k] = size();
    heap.push_back(k);
    percolate_up(indices[k]);
  }

  // Moves a key whose priority changed, or inserts it when absent.
  void update(int32_t k) {
    if (!in_heap(k)) {
      insert(k);
      return;
    }
    percolate_up(indices[k]);
    percolate_down(indices[k]);
  }

  // Moves a key whose priority grew towards the front.
  void decrease(int32_t k) { percolate_up(indices[k]); }

  int32_t remove_min() {
    const int32_t x = heap[0];
    heap[0] = heap.back();
    indices[heap[0]] = 0;
    indices[x] = NO_IDX;
    heap.pop_back();
    if (heap.size() > 1) percolate_down(0);
    return x;
  }

  // remove_min for a comparison that is a strict total order, where it
  // leaves the very same heap. The last key, a leaf, nearly always sinks
  // back to the bottom: the hole goes down the path of smaller children
  // first and the key climbs from there, one comparison a level instead of
  // two. Under ties the keys could settle elsewhere, hence the two forms.
  int32_t remove_min_total() {
    const int32_t x = heap[0];
    const int32_t last = heap.back();
    indices[x] = NO_IDX;
    heap.pop_back();
    if (heap.empty()) return x;
    const int32_t n = size();
    int32_t i = 0;
    while (left(i) < n) {
      const int32_t child = right(i) < n && lt(heap[right(i)], heap[left(i)]) ? right(i) : left(i);
      heap[i] = heap[child];
      indices[heap[i]] = i;
      i = child;
    }
    while (i != 0 && lt(last, heap[parent(i)])) {
      heap[i] = heap[parent(i)];
      indices[heap[i]] = i;
      i = parent(i);
    }
    heap[i] = last;
    indices[last] = i;
    return x;
  }

  void remove(int32_t k) {
    const int32_t i = indices[k];
    indices[k] = NO_IDX;
    const int32_t last = heap.back();
    heap.pop_back();
    if (last == k) return;
    heap[i] = last;
    indices[last] = i;
    percolate_up(i);
    percolate_down(indices[last]);
  }

  // Keeps the keys the predicate accepts, in their current order, then
  // restores the heap order from the bottom up.
  template <class F>
  void filter(const F& keep) {
    size_t j = 0;
    for (size_t i = 0; i < heap.size(); ++i) {
      if (keep(heap[i])) {
        heap[j] = heap[i];
        indices[heap[j]] = static_cast<int32_t>(j);
        ++j;
      } else {
        indices[heap[i]] = NO_IDX;
      }
    }
    heap.resize(j);
    for (int32_t i = size() / 2 - 1; i >= 0; --i) percolate_down(i);
  }

  void clear() {
    for (int32_t k : heap) indices[k] = NO_IDX;
    heap.clear();
  }

  // Forgets a key beyond the last one that may ever be inserted again.
  void shrink_keys(int32_t n) {
    if (static_cast<int32_t>(indices.size()) > n) indices.resize(n);
  }

 private:
  static int32_t left(int32_t i) { return 2 * i + 1; }
  static int32_t right(int32_t i) { return 2 * i + 2; }
  static int32_t parent(int32_t i) { return (i - 1) >> 1; }

  void percolate_up(int32_t i) {
    const int32_t x = heap[i];
    while (i != 0 && lt(x, heap[parent(i)])) {
      heap[i] = heap[parent(i)];
      indices[heap[i]] = i;
      i = parent(i);
    }
    heap[i] = x;
    indices[x] = i;
  }

  void percolate_down(int32_t i) {
    const int32_t x = heap[i];
    while (left(i) < size()) {
      const int32_t child =
          right(i) < size() && lt(heap[right(i)], heap[left(i)]) ? right(i) : left(i);
      if (!lt(heap[child], x)) break;
      heap[i] = heap[child];
      indices[heap[i]] = i;
      i = child;
    }
    heap[i] = x;
    indices[x] = i;
  }

  Comp lt;
  std::vector<int32_t> heap;
  std::vector<int32_t> indices;
};

}  // namespace brox

#endif
