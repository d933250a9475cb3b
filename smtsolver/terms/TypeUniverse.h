// Sorts of one term manager. Simple sorts are named and all distinct; compound
// sorts are lists of component sorts, hash-consed so that a component list
// always gives the same object and sorts compare by address.
#ifndef SMTSOLVER_TERMS_TYPEUNIVERSE_H
#define SMTSOLVER_TERMS_TYPEUNIVERSE_H

#include <cstdint>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "smtsolver/foundation/Exception.h"
#include "smtsolver/foundation/Hashtable.h"

namespace brox {

class DataType;
using TypeList = std::vector<const DataType*>;

class DataType {
 public:
  DataType(uint64_t id, std::string name, TypeList components)
      : id(id), name(std::move(name)), components(std::move(components)) {
    rehash();
  }

  std::string to_str() const;
  const std::string& get_name() const;
  const DataType* get_component(uint64_t i) const;
  uint64_t hash() const;

  uint64_t get_id() const { return id; }
  bool is_simple() const { return id != 0; }
  size_t get_num_components() const { return components.size(); }
  const TypeList& get_components() const { return components; }

 private:
  friend class TypeUniverse;

  // The hash from the components' own: a sort shares its components, and
  // hashing them again at each level took time exponential in the depth of
  // (define-sort S1 () (Array S0 S0)), (define-sort S2 () (Array S1 S1)) ...
  void rehash();

  uint64_t id;  // non-zero exactly for simple sorts
  std::string name;
  TypeList components;
  uint64_t hash_value = 0;
};

std::ostream& operator<<(std::ostream& out, const DataType* t);

class TypeUniverse {
 public:
  class error : public Exception {
   public:
    explicit error(const std::string& msg) : Exception(msg, true) {}
  };

  struct DataType_hash {
    uint64_t operator()(const DataType* t) const { return t->hash(); }
  };
  struct DataType_eq {
    bool operator()(const DataType* a, const DataType* b) const { return datatype_equal(*a, *b); }
  };

  TypeUniverse();
  ~TypeUniverse();
  TypeUniverse(const TypeUniverse&) = delete;
  TypeUniverse& operator=(const TypeUniverse&) = delete;

  const DataType* get_application_type() const { return &application; }
  const DataType* make_type(const std::string& name);
  const DataType* make_type(const TypeList& components);
  void set_subtype(const DataType* super, const DataType* sub);
  bool is_subtype(const DataType* a, const DataType* b) const;
  void remove_type(const DataType* t);
  size_t gc(const hsh::HashSet<const DataType*>& keep);

  // Whether t is one of this universe's sorts.
  bool owns(const DataType* t) const {
    if (t == &application) return true;
    auto it = sorts.find(const_cast<DataType*>(t));
    return it != sorts.end() && *it == t;
  }

  static bool datatype_equal(const DataType& a, const DataType& b);

 private:
  using TypePairs = std::set<std::pair<const DataType*, const DataType*>>;
  // is_subtype, with the component pairs already found to be subtypes.
  bool is_subtype(const DataType* a, const DataType* b, TypePairs& proved) const;

  using SortTable =
      hsh::Hashtable<DataType*, hsh::GetKey_identity, DataType*, DataType_hash, DataType_eq>;

  SortTable sorts;
  hsh::HashMap<const DataType*, const DataType*> supertypes;
  uint64_t next_id = 2;
  DataType application;
  hsh::HashSet<const DataType*> removed;
  // Lookup candidate for compound sorts, reused so a lookup allocates nothing.
  DataType probe;
};

}  // namespace brox

#endif
