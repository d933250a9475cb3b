// Chained hash tables over pooled nodes. Tables are walked in bucket order
// and, within a bucket, newest entry first; whatever turns a table into a
// sequence inherits that order, so growth and hashing are fixed exactly.
#ifndef SMTSOLVER_FOUNDATION_HASHTABLE_H
#define SMTSOLVER_FOUNDATION_HASHTABLE_H

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "smtsolver/foundation/ObjectPool.h"

namespace brox {

class Term_;

// Hash object for types that carry their own hash operation.
template <class T>
struct Hasher {
  uint64_t operator()(const T& value) const { return value.hash(); }
};

namespace hsh {

extern const uint64_t primes[28];

inline uint64_t hash_cstr(const char* s) {
  uint64_t h = 0;
  for (; *s != '\0'; ++s) h = h * 5 + static_cast<uint64_t>(static_cast<signed char>(*s));
  return h;
}

template <class K>
struct hash {
  uint64_t operator()(const K& key) const {
    if constexpr (std::is_enum_v<K>) {
      using U = std::make_unsigned_t<std::underlying_type_t<K>>;
      return static_cast<uint64_t>(static_cast<U>(key));
    } else if constexpr (std::is_pointer_v<K>) {
      return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(key));
    } else if constexpr (std::is_integral_v<K> && std::is_signed_v<K>) {
      return static_cast<uint64_t>(static_cast<int64_t>(key));
    } else if constexpr (std::is_integral_v<K>) {
      return static_cast<uint64_t>(key);
    } else {
      static_assert(std::is_integral_v<K>, "no hash for this key type; name a hash object");
      return 0;
    }
  }
};

template <>
struct hash<const char*> {
  uint64_t operator()(const char* key) const { return hash_cstr(key); }
};
template <>
struct hash<char*> {
  uint64_t operator()(const char* key) const { return hash_cstr(key); }
};
template <>
struct hash<std::string> {
  uint64_t operator()(const std::string& key) const { return hash_cstr(key.c_str()); }
};

// A term hashes by its structural hash, the term's first field, so that
// tables keyed by terms depend neither on addresses nor on the order in
// which terms were made.
template <>
struct hash<const Term_*> {
  uint64_t operator()(const Term_* key) const {
    uint64_t shape;
    std::memcpy(&shape, static_cast<const void*>(key), sizeof(shape));
    return shape;
  }
};
template <>
struct hash<Term_*> {
  uint64_t operator()(const Term_* key) const { return hash<const Term_*>()(key); }
};

// One more value into a running hash (pairs and tuples of terms).
inline uint64_t combine(uint64_t h, uint64_t v) {
  h = (h ^ v) * 0x9e3779b97f4a7c15ULL;
  return h ^ (h >> 32);
}

struct GetKey_identity {
  template <class V>
  const V& operator()(const V& value) const {
    return value;
  }
};

struct GetKey_pair {
  template <class P>
  const typename P::first_type& operator()(const P& value) const {
    return value.first;
  }
};

template <class Value, class KeyOf, class Key, class Hash = hash<Key>,
          class Equal = std::equal_to<Key>>
class Hashtable {
 protected:
  struct Bucket {
    Bucket* next;
    Value value;
    template <class... A>
    explicit Bucket(Bucket* n, A&&... args) : next(n), value(std::forward<A>(args)...) {}
  };

 public:
  using value_type = Value;
  using key_type = Key;

  class Iter {
   public:
    Iter() = default;
    Value& operator*() const { return node_->value; }
    Value* operator->() const { return &node_->value; }
    Iter& operator++() {
      node_ = node_->next;
      if (node_ == nullptr) {
        ++index_;
        skip_empty();
      }
      return *this;
    }
    bool operator==(const Iter& other) const {
      return index_ == other.index_ && node_ == other.node_;
    }

   private:
    friend class Hashtable;
    Iter(Bucket* const* buckets, size_t count, size_t index, Bucket* node)
        : buckets_(buckets), count_(count), index_(index), node_(node) {}
    void skip_empty() {
      while (index_ < count_ && buckets_[index_] == nullptr) ++index_;
      node_ = index_ < count_ ? buckets_[index_] : nullptr;
    }
    Bucket* const* buckets_ = nullptr;
    size_t count_ = 0;
    size_t index_ = 0;
    Bucket* node_ = nullptr;
  };
  using iterator = Iter;
  using const_iterator = Iter;

  Hashtable() : pool_(16, 2.0f, 8192), buckets_(primes[0], nullptr) {}
  Hashtable(const Hashtable& other) : pool_(16, 2.0f, 8192), buckets_(other.buckets_.size()) {
    copy_from(other);
  }
  Hashtable& operator=(const Hashtable& other) {
    if (this == &other) return *this;
    clear(false);
    buckets_.assign(other.buckets_.size(), nullptr);
    copy_from(other);
    return *this;
  }
  // Nodes of trivially destructible entries go with their pool's chunks:
  // walking a large table only to free them would touch every node.
  ~Hashtable() {
    if constexpr (!std::is_trivially_destructible_v<Value>) clear(false);
  }

  size_t size() const { return count_; }
  bool empty() const { return count_ == 0; }
  size_t bucket_count() const { return buckets_.size(); }

  Iter begin() const {
    Iter it(buckets_.data(), buckets_.size(), 0, nullptr);
    it.skip_empty();
    return it;
  }
  Iter end() const { return Iter(buckets_.data(), buckets_.size(), buckets_.size(), nullptr); }

  Iter find(const Key& key) const {
    if (count_ == 0) return end();
    size_t index;
    Bucket* node;
    if (!do_find(key, index, node)) return end();
    return Iter(buckets_.data(), buckets_.size(), index, node);
  }
  bool contains(const Key& key) const { return find(key) != end(); }

  bool do_find(const Key& key, size_t& index, Bucket*& node) const {
    index = static_cast<size_t>(hash_(key) % buckets_.size());
    for (node = buckets_[index]; node != nullptr; node = node->next) {
      if (equal_(key_of_(node->value), key)) return true;
    }
    return false;
  }

  std::pair<Iter, bool> insert(const Value& value) {
    size_t index;
    Bucket* node;
    const bool inserted = do_insert(value, index, node);
    return {Iter(buckets_.data(), buckets_.size(), index, node), inserted};
  }

  bool do_insert(const Value& value, size_t& index, Bucket*& node) {
    grow_if_loaded();
    if (do_find(key_of_(value), index, node)) return false;
    node = new_Bucket(index, value);
    return true;
  }

  // Removes the entry with the key; returns whether there was one.
  bool erase(const Key& key) {
    if (count_ == 0) return false;
    size_t index;
    Bucket* node;
    if (!do_find(key, index, node)) return false;
    unlink(index, node);
    return true;
  }
  // Removes the entry at the position; returns the position after it.
  Iter erase(Iter pos) {
    Iter next = pos;
    ++next;
    unlink(pos.index_, pos.node_);
    return next;
  }

  // A table that once grew keeps its buckets, and a few entries cleared
  // often would pay for all of them if the walk went over the array: a large
  // table remembers the buckets that received an entry and walks only those.
  void clear(bool fresh_buckets = false) {
    if (occupied_valid_) {
      for (uint32_t i : occupied_) free_chain(buckets_[i]);
    } else {
      for (size_t i = 0; count_ > 0; ++i) free_chain(buckets_[i]);
    }
    if (fresh_buckets) std::vector<Bucket*>(buckets_.size(), nullptr).swap(buckets_);
    reset_occupied();
  }

  void rehash(size_t n) {
    if (buckets_.size() >= n) return;
    size_t target = primes[27];
    for (uint64_t p : primes) {
      if (p >= n) {
        target = static_cast<size_t>(p);
        break;
      }
    }
    std::vector<Bucket*> fresh(target, nullptr);
    std::vector<Bucket*> old;
    old.swap(buckets_);
    buckets_.swap(fresh);
    reset_occupied();
    for (Bucket* head : old) {
      while (head != nullptr) {
        Bucket* next = head->next;
        const size_t index = static_cast<size_t>(hash_(key_of_(head->value)) % target);
        if (buckets_[index] == nullptr) note_occupied(index);
        head->next = buckets_[index];
        buckets_[index] = head;
        head = next;
      }
    }
  }

 protected:
  // Before every insertion attempt: grow to the next prime when the load
  // exceeds 0.7 (the quotient is formed in single precision on purpose).
  void grow_if_loaded() {
    const float load = static_cast<float>(count_) / static_cast<float>(buckets_.size());
    if (static_cast<double>(load) > 0.7) rehash(buckets_.size() + 1);
  }

  template <class... A>
  Bucket* new_Bucket(size_t index, A&&... args) {
    if (buckets_[index] == nullptr) note_occupied(index);
    Bucket* node = pool_.alloc(buckets_[index], std::forward<A>(args)...);
    buckets_[index] = node;
    ++count_;
    return node;
  }

 private:
  // Tables below this many buckets are cheap to walk whole.
  static constexpr size_t track_from = 1000;

  void reset_occupied() {
    occupied_.clear();
    occupied_valid_ = buckets_.size() >= track_from;
  }

  // Erasing can empty a bucket and a later insertion record it again, so
  // the record may hold an index twice; once it would reach an eighth of
  // the buckets it is dropped and the next clear walks the array.
  void note_occupied(size_t index) {
    if (!occupied_valid_) return;
    if (occupied_.size() >= buckets_.size() / 8) {
      occupied_valid_ = false;
      std::vector<uint32_t>().swap(occupied_);
      return;
    }
    occupied_.push_back(static_cast<uint32_t>(index));
  }

  void free_chain(Bucket*& head) {
    for (; head != nullptr; --count_) {
      Bucket* next = head->next;
      pool_.free(head);
      head = next;
    }
  }

  void unlink(size_t index, Bucket* node) {
    Bucket** link = &buckets_[index];
    while (*link != node) link = &(*link)->next;
    *link = node->next;
    --count_;
    pool_.free(node);
  }

  void copy_from(const Hashtable& other) {
    reset_occupied();
    for (size_t i = 0; i < other.buckets_.size(); ++i) copy_buckets(other.buckets_[i], i);
    count_ = other.count_;
  }

  // Copies one chain, keeping its order.
  void copy_buckets(const Bucket* src, size_t index) {
    if (src != nullptr) note_occupied(index);
    Bucket** tail = &buckets_[index];
    for (; src != nullptr; src = src->next) {
      *tail = pool_.alloc(nullptr, src->value);
      tail = &(*tail)->next;
    }
  }

  ObjectPool<Bucket, false> pool_;
  std::vector<Bucket*> buckets_;
  size_t count_ = 0;
  // With occupied_valid_, every entry sits in a bucket listed here.
  std::vector<uint32_t> occupied_;
  bool occupied_valid_ = false;
  [[no_unique_address]] KeyOf key_of_;
  [[no_unique_address]] Hash hash_;
  [[no_unique_address]] Equal equal_;
};

template <class Key, class Mapped, class Hash = hash<Key>, class Equal = std::equal_to<Key>>
class HashMap : public Hashtable<std::pair<Key, Mapped>, GetKey_pair, Key, Hash, Equal> {
  using Base = Hashtable<std::pair<Key, Mapped>, GetKey_pair, Key, Hash, Equal>;

 public:
  using mapped_type = Mapped;

  Mapped& operator[](const Key& key) {
    this->grow_if_loaded();
    size_t index;
    typename Base::Bucket* node;
    if (!this->do_find(key, index, node)) {
      node = this->new_Bucket(index, std::piecewise_construct, std::forward_as_tuple(key),
                              std::forward_as_tuple());
    }
    return node->value.second;
  }
};

template <class Key, class Hash = hash<Key>, class Equal = std::equal_to<Key>>
class HashSet : public Hashtable<Key, GetKey_identity, Key, Hash, Equal> {};

}  // namespace hsh
}  // namespace brox

#endif
