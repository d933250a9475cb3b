// Tableau rows and columns shrink and grow again on every pivot. The
// standard growth doubles the size, which after a shrink is below the
// capacity already reached, so a vector that breathes would reallocate
// again and again; doubling the capacity instead lets it settle.
#ifndef SMTSOLVER_LA_CAPACITY_H
#define SMTSOLVER_LA_CAPACITY_H

#include <algorithm>
#include <cstddef>

namespace brox::la {

template <class Vector>
void reserve_for(Vector& v, size_t n) {
  if (n > v.capacity()) v.reserve(std::max(n, 2 * v.capacity()));
}

}  // namespace brox::la

#endif
