// Maps and sets keyed by dense small integers (variables or literals).
#ifndef CDCLSAT_INTMAP_H
#define CDCLSAT_INTMAP_H

#include "cdclsat/Vec.h"

namespace Cdcl {

// Stores values in a plain vector at the position the index functor gives for a key, so lookup is
// an array access and the memory grows with the largest key. IntSet builds on the map by pairing a
// flag per key with a list of members, which gives quick membership tests and iteration in
// insertion order.
template <class T>
struct MkIndexDefault {
  int operator()(T t) const { return int(t); }
};

template <class K, class V, class MkIndex = MkIndexDefault<K>>
class IntMap {
  vec<V> map;
  MkIndex index;

 public:
  IntMap() = default;
  explicit IntMap(MkIndex idx) : index(idx) {}

  // Tests only that the key lies within the vector: after key 5 is inserted into an empty map, key
  // 3 counts as present too.
  bool has(K k) const { return index(k) < map.size(); }
  const V& operator[](K k) const { return map[index(k)]; }
  V& operator[](K k) { return map[index(k)]; }
  const V* begin() const { return map.begin(); }
  const V* end() const { return map.end(); }
  V* begin() { return map.begin(); }
  V* end() { return map.end(); }

  void reserve(K key, V pad) { map.growTo(index(key) + 1, pad); }
  void reserve(K key) { map.growTo(index(key) + 1); }
  void insert(K key, V val, V pad) {
    reserve(key, pad);
    operator[](key) = val;
  }
  void insert(K key, V val) {
    reserve(key);
    operator[](key) = val;
  }
  void clear(bool dispose = false) { map.clear(dispose); }
  void moveTo(IntMap& to) {
    map.moveTo(to.map);
    to.index = index;
  }
  void copyTo(IntMap& to) const {
    map.copyTo(to.map);
    to.index = index;
  }
};

template <class K, class MkIndex = MkIndexDefault<K>>
class IntSet {
  IntMap<K, char, MkIndex> in_set;
  vec<K> xs;

 public:
  void insert(K k) {
    // The pad 0 makes the keys that growth brings in read as non-members.
    in_set.reserve(k, 0);
    if (!in_set[k]) {
      in_set[k] = 1;
      xs.push(k);
    }
  }
  bool has(K k) { return in_set.has(k) && in_set[k]; }
  void clear(bool free = false) {
    // Without free, only the flags of listed members are reset, so the cost follows the set's
    // size, not the key range. This reads xs and so must come before xs is cleared.
    if (free)
      in_set.clear(true);
    else
      for (int i = 0; i < xs.size(); i++) in_set[xs[i]] = 0;
    xs.clear(free);
  }
  int size() const { return xs.size(); }
  const K& operator[](int index) const { return xs[index]; }
  const vec<K>& toVec() const { return xs; }
};

}  // namespace Cdcl

#endif
