// Hash map with separate chaining over a prime number of buckets.
#ifndef CDCLSAT_MAP_H
#define CDCLSAT_MAP_H

#include <cstdint>

#include "cdclsat/Vec.h"

namespace Cdcl {

template <class K>
struct Hash {
  uint32_t operator()(const K& k) const { return uint32_t(k); }
};
template <class K>
struct Equal {
  bool operator()(const K& k1, const K& k2) const { return k1 == k2; }
};

static const int nprimes = 25;
static const int primes[nprimes] = {
    31,       73,       151,      313,      643,       1291,      2593,     5233,    10501,
    21013,    42073,    84181,    168451,   337219,    674701,    1349473,  2699299, 5398891,
    10798093, 21596719, 43193641, 86387383, 172775299, 345550609, 691101253};

template <class K, class D, class H = Hash<K>, class E = Equal<K>>
class Map {
 public:
  struct Pair {
    K key;
    D data;
  };

 private:
  H hash;
  E equals;
  vec<Pair>* table = nullptr;
  int cap = 0;
  int size = 0;

  Map(const Map&) = delete;
  Map& operator=(const Map&) = delete;

  uint32_t index(const K& k) const { return hash(k) % uint32_t(cap); }
  void insertNoRehash(const K& k, const D& d) { table[index(k)].push(Pair{k, d}); }

  void rehash() { rehashAbove(cap); }

  // Moves every pair into the first table size of the prime table above
  // `least` (at most its last entry).
  void rehashAbove(int least) {
    const vec<Pair>* old = table;
    int oldCap = cap;
    int newSize = primes[nprimes - 1];
    for (int i = 0; i < nprimes; i++)
      if (primes[i] > least) {
        newSize = primes[i];
        break;
      }
    table = new (std::nothrow) vec<Pair>[newSize];
    if (table == nullptr) {
      table = const_cast<vec<Pair>*>(old);
      throw OutOfMemoryException();
    }
    cap = newSize;
    for (int i = 0; i < oldCap; i++)
      for (int j = 0; j < old[i].size(); j++) insertNoRehash(old[i][j].key, old[i][j].data);
    delete[] old;
  }

 public:
  Map() = default;
  ~Map() { delete[] table; }

  // The key must be present; among equal keys the last inserted pair wins.
  D& operator[](const K& k) {
    vec<Pair>& ps = table[index(k)];
    for (int i = ps.size() - 1; i >= 0; i--)
      if (equals(ps[i].key, k)) return ps[i].data;
    std::abort();  // the key must be present
  }
  const D& operator[](const K& k) const { return const_cast<Map*>(this)->operator[](k); }

  // Makes room for n pairs at once, so that filling a map whose final size
  // is known does not rehash it over and over on the way.
  void reserve(int n) {
    if (n > cap) rehashAbove(n - 1);
  }

  void insert(const K& k, const D& d) {
    if (size + 1 > cap) rehash();
    insertNoRehash(k, d);
    size++;
  }
  bool peek(const K& k, D& d) const {
    if (size == 0) return false;
    const vec<Pair>& ps = table[index(k)];
    for (int i = ps.size() - 1; i >= 0; i--)
      if (equals(ps[i].key, k)) {
        d = ps[i].data;
        return true;
      }
    return false;
  }
  bool has(const K& k) const {
    D d;
    return peek(k, d);
  }
  // The key must be present.
  void remove(const K& k) {
    vec<Pair>& ps = table[index(k)];
    int j = 0;
    for (; j < ps.size() && !equals(ps[j].key, k); j++) {
    }
    ps[j] = ps.last();
    ps.pop();
    size--;
  }
  void clear() {
    cap = size = 0;
    delete[] table;
    table = nullptr;
  }

  int elems() const { return size; }
  int bucket_count() const { return cap; }
  const vec<Pair>& bucket(int i) const { return table[i]; }
  vec<Pair>& bucket(int i) { return table[i]; }

  void moveTo(Map& other) {
    delete[] other.table;
    other.table = table;
    other.cap = cap;
    other.size = size;
    table = nullptr;
    size = cap = 0;
  }
};

}  // namespace Cdcl

#endif
