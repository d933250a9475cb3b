// Circular FIFO queue over a growable buffer.
#ifndef CDCLSAT_QUEUE_H
#define CDCLSAT_QUEUE_H

#include "cdclsat/Vec.h"

namespace Cdcl {

// Keeps its elements in one circular buffer and leaves a slot free after each insert, so that
// equal indices mean empty and never full; insert() restores this by growing as soon as the buffer
// fills.
template <class T>
class Queue {
  vec<T> buf;
  int first = 0;
  int end = 0;

 public:
  Queue() : buf(1) {}

  void clear(bool dealloc = false) {
    buf.clear(dealloc);
    buf.growTo(1);
    first = end = 0;
  }
  int size() const { return (end >= first) ? end - first : end - first + buf.size(); }
  int bufferSize() const { return buf.size(); }

  const T& operator[](int index) const {
    int i = first + index;
    return buf[i >= buf.size() ? i - buf.size() : i];
  }
  T& operator[](int index) {
    int i = first + index;
    return buf[i >= buf.size() ? i - buf.size() : i];
  }

  T peek() const { return buf[first]; }
  void pop() {
    first++;
    if (first == buf.size()) first = 0;
  }
  void insert(T elem) {
    buf[end++] = elem;
    if (end == buf.size()) end = 0;
    if (first == end) {  // full: grow, unwrapping the contents
      // Grows by about half: 1 slot becomes 2, then 3, then 5. The new size must exceed the old
      // one, or end would point past the buffer.
      vec<T> tmp((buf.size() * 3 + 1) >> 1);
      int i = 0;
      for (int k = first; k < buf.size(); k++) tmp[i++] = buf[k];
      for (int k = 0; k < end; k++) tmp[i++] = buf[k];
      first = 0;
      end = buf.size();
      tmp.moveTo(buf);
    }
  }
};

}  // namespace Cdcl

#endif
