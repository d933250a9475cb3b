// A multiset over the solver's hash map from key to occurrence count: adding
// counts one more occurrence, erasing one less, and a key leaves the set with
// its last occurrence. Iteration visits each distinct key once, with its
// count.
#ifndef SMTSOLVER_FOUNDATION_HASHMULTISET_H
#define SMTSOLVER_FOUNDATION_HASHMULTISET_H

#include <cstdint>
#include <functional>

#include "smtsolver/foundation/Hashtable.h"

namespace brox {

template <class Key, class Hash = hsh::hash<Key>, class Equal = std::equal_to<Key>>
class HashMultiSet {
 public:
  using Map = hsh::HashMap<Key, uint32_t, Hash, Equal>;

  // True when the key is new.
  bool add(const Key& key) { return ++counts[key] == 1; }
  // False, changing nothing, for an absent key.
  bool erase(const Key& key) {
    auto it = counts.find(key);
    if (it == counts.end()) return false;
    if (--it->second == 0) counts.erase(it);
    return true;
  }
  bool contains(const Key& key) const { return counts.contains(key); }
  uint32_t count(const Key& key) const {
    auto it = counts.find(key);
    return it == counts.end() ? 0 : it->second;
  }
  // The number of distinct keys.
  size_t size() const { return counts.size(); }
  bool empty() const { return counts.empty(); }
  void clear() { counts.clear(); }
  typename Map::Iter begin() const { return counts.begin(); }
  typename Map::Iter end() const { return counts.end(); }

 private:
  Map counts;
};

}  // namespace brox

#endif
