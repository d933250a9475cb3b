// Fixed-size cell pools: cells come from chunks that grow geometrically and
// are recycled through a free list, so that creating and dropping objects
// costs no system allocation in the steady state.
#ifndef SMTSOLVER_FOUNDATION_OBJECTPOOL_H
#define SMTSOLVER_FOUNDATION_OBJECTPOOL_H

#include <cstddef>
#include <cstdlib>
#include <new>
#include <utility>

namespace brox {

namespace poolimpl {

// The chunk and free-list machinery shared by both pool templates.
class CellPool {
 public:
  CellPool(size_t cell_size, size_t cell_align, size_t first_chunk, float growth, size_t limit)
      : cell_size_(round_up(cell_size < sizeof(void*) ? sizeof(void*) : cell_size,
                            cell_align < alignof(void*) ? alignof(void*) : cell_align)),
        header_(round_up(sizeof(void*), cell_align < alignof(void*) ? alignof(void*) : cell_align)),
        next_chunk_(first_chunk == 0 ? 1 : first_chunk),
        growth_(growth),
        limit_(limit) {}
  ~CellPool() {
    while (chunks_ != nullptr) {
      void* prev = *static_cast<void**>(chunks_);
      std::free(chunks_);
      chunks_ = prev;
    }
  }
  CellPool(const CellPool&) = delete;
  CellPool& operator=(const CellPool&) = delete;

  // Recycled cells first, the last given back first; then the chunk's
  // untouched cells in address order.
  void* take() {
    if (free_ != nullptr) {
      void* cell = free_;
      free_ = *static_cast<void**>(cell);
      return cell;
    }
    if (fresh_ == fresh_end_) refill();
    void* cell = fresh_;
    fresh_ += cell_size_;
    return cell;
  }
  void give_back(void* cell) {
    *static_cast<void**>(cell) = free_;
    free_ = cell;
  }

 private:
  static size_t round_up(size_t n, size_t a) { return (n + a - 1) / a * a; }

  // The new chunk's cells are handed out by a moving pointer rather than
  // threaded on the free list: threading writes to every page of the chunk,
  // and a solver that uses a few cells of a 1 MiB chunk then pays for all of
  // its pages.
  void refill() {
    const size_t cells = next_chunk_;
    void* block = std::malloc(cells * cell_size_ + header_);
    if (block == nullptr) throw std::bad_alloc();
    *static_cast<void**>(block) = chunks_;
    chunks_ = block;
    size_t grown = static_cast<size_t>(static_cast<double>(cells) * growth_);
    if (grown == 0) grown = 1;
    if (limit_ != 0 && grown > limit_) grown = limit_;
    next_chunk_ = grown;
    fresh_ = static_cast<char*>(block) + header_;
    fresh_end_ = fresh_ + cells * cell_size_;
  }

  size_t cell_size_;
  size_t header_;  // the link word, padded to the cells' alignment
  size_t next_chunk_;
  float growth_;
  size_t limit_;
  void* chunks_ = nullptr;
  void* free_ = nullptr;
  char* fresh_ = nullptr;  // the current chunk's cells not yet handed out
  char* fresh_end_ = nullptr;
};

}  // namespace poolimpl

// The Boolean argument is kept for the instances' sake and has no effect: every
// pool of the solver behaves the same.
template <class T, bool Unused = false>
class ObjectPool {
 public:
  explicit ObjectPool(size_t first_chunk = 1024, float growth = 1.0f, size_t limit = 0)
      : cells_(sizeof(T), alignof(T), first_chunk, growth, limit) {}

  template <class... Args>
  T* alloc(Args&&... args) {
    void* cell = cells_.take();
    try {
      return new (cell) T(std::forward<Args>(args)...);
    } catch (...) {
      cells_.give_back(cell);
      throw;
    }
  }
  void free(T* obj) {
    obj->~T();
    cells_.give_back(obj);
  }

 private:
  poolimpl::CellPool cells_;
};

template <size_t N, bool Unused = false>
class MemoryPool {
 public:
  explicit MemoryPool(size_t first_chunk = 1024, float growth = 1.0f, size_t limit = 0)
      : cells_(N, alignof(std::max_align_t), first_chunk, growth, limit) {}

  void* allocate() { return cells_.take(); }
  void free(void* cell) { cells_.give_back(cell); }

 private:
  poolimpl::CellPool cells_;
};

}  // namespace brox

#endif
