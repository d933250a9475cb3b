/*
 * Creates and owns sorts, keeps compound ones unique through a table keyed by structure, and
 * answers subtype questions over them. Identifier 0 marks a compound sort, 1 is the application
 * sort, and named sorts count up from 2. Removal is in two steps: remove_type only takes a sort
 * out of the tables, and gc or the destructor frees it.
 */
#include "smtsolver/terms/TypeUniverse.h"

#include <vector>

namespace brox {

std::string DataType::to_str() const {
  if (is_simple()) {
    if (!name.empty()) return name;
    return "T(" + std::to_string(id) + ")";
  }
  std::string s = "<";
  for (const DataType* c : components) {
    s += c->to_str();
    s += ", ";
  }
  s += ">";
  return s;
}

const std::string& DataType::get_name() const {
  if (!is_simple()) throw TypeUniverse::error("Not a simple type!");
  return name;
}

const DataType* DataType::get_component(uint64_t i) const {
  if (is_simple()) throw TypeUniverse::error(to_str() + " is a simple type");
  if (i >= components.size()) throw TypeUniverse::error(to_str() + " has not enough components");
  return components[i];
}

uint64_t DataType::hash() const {
  return hash_value;
}

void DataType::rehash() {
  if (is_simple()) {
    hash_value = id;
    return;
  }
  uint64_t h = 0;
  // The order of components matters: hashes 2, 3 give 2 ^ (128 + 0 + 3) = 129, while 3, 2 give 3 ^
  // (192 + 0 + 2) = 193.
  for (const DataType* c : components) h ^= (h << 6) + (h >> 2) + c->hash();
  hash_value = h;
}

std::ostream& operator<<(std::ostream& out, const DataType* t) {
  return out << t->to_str();
}

TypeUniverse::TypeUniverse() : application(1, "->", {}), probe(0, "", {}) {}

TypeUniverse::~TypeUniverse() {
  for (DataType* t : sorts) delete t;
  for (const DataType* t : removed) delete t;
}

// Names are not looked up: two calls with one name give two distinct sorts. The identifier is used
// up only once the insertion has succeeded.
const DataType* TypeUniverse::make_type(const std::string& name) {
  auto* t = new DataType(next_id, name, {});
  try {
    sorts.insert(t);
  } catch (...) {
    delete t;
    throw;
  }
  ++next_id;
  return t;
}

const DataType* TypeUniverse::make_type(const TypeList& components) {
  probe.components = components;
  // The table trusts the stored hash, so it must be renewed whenever the probe's components
  // change.
  probe.rehash();
  auto found = sorts.find(&probe);
  if (found != sorts.end()) return *found;
  auto* t = new DataType(0, "", components);
  try {
    sorts.insert(t);
  } catch (...) {
    delete t;
    throw;
  }
  return t;
}

void TypeUniverse::set_subtype(const DataType* super, const DataType* sub) {
  if (super == &application || sub == &application) {
    throw error("the special application type can't occur in the subtype relation");
  }
  if (supertypes.contains(sub)) {
    throw error(sub->to_str() + " is already a subtype of another type");
  }
  // Keeps the chains of supertypes free of cycles: once A is below B, putting B below A is
  // refused, and so is putting a sort below itself.
  if (is_subtype(super, sub)) {
    throw error(super->to_str() + " is a subtype of " + sub->to_str());
  }
  supertypes[sub] = super;
}

bool TypeUniverse::is_subtype(const DataType* a, const DataType* b) const {
  TypePairs proved;
  return is_subtype(a, b, proved);
}

bool TypeUniverse::is_subtype(const DataType* a, const DataType* b, TypePairs& proved) const {
  if (a == b) return true;
  // Each sort has at most one direct supertype, so a single chain is climbed. If b is not on it,
  // the topmost sort reached is compared with b component by component.
  for (auto it = supertypes.find(a); it != supertypes.end(); it = supertypes.find(a)) {
    a = it->second;
    if (a == b) return true;
  }
  if (a->is_simple() || a->components.empty()) return false;
  if (b->is_simple() || b->components.size() != a->components.size()) return false;
  // Components are shared: a pair met again is answered at once (a pair
  // found not to be a subtype ends the whole search).
  if (proved.contains({a, b})) return true;
  for (size_t i = 0; i < a->components.size(); ++i) {
    if (!is_subtype(a->components[i], b->components[i], proved)) return false;
  }
  proved.insert({a, b});
  return true;
}

void TypeUniverse::remove_type(const DataType* t) {
  removed.insert(t);
  sorts.erase(const_cast<DataType*>(t));
  supertypes.erase(t);
}

// Frees the sorts outside keep and those removed earlier, and returns how many. Components are not
// followed, so keep must also hold the components of each compound sort it holds.
size_t TypeUniverse::gc(const hsh::HashSet<const DataType*>& keep) {
  uint64_t m = 1;
  for (auto it = sorts.begin(); it != sorts.end();) {
    DataType* t = *it;
    if (keep.contains(t)) {
      if (t->id > m) m = t->id;
      ++it;
      continue;
    }
    it = sorts.erase(it);
    supertypes.erase(t);
    removed.insert(t);
  }
  // Identifiers above the highest kept one are given out again: if 2 and 5 stay, the next named
  // sort gets 6.
  next_id = m + 1;
  if (removed.empty()) return 0;
  for (auto it = supertypes.begin(); it != supertypes.end();) {
    // A kept sort loses its link when its supertype goes: with A below B below C and B freed, A is
    // no longer below C.
    if (removed.contains(it->second)) {
      it = supertypes.erase(it);
    } else {
      ++it;
    }
  }
  const size_t n = removed.size();
  for (const DataType* t : removed) delete t;
  removed.clear();
  return n;
}

bool TypeUniverse::datatype_equal(const DataType& a, const DataType& b) {
  if (a.is_simple() != b.is_simple()) return false;
  if (a.is_simple()) return a.id == b.id;
  // Equal sorts hash alike: sorts of different hashes differ without a walk
  // down their components.
  if (a.hash_value != b.hash_value) return false;
  if (a.components.size() != b.components.size()) return false;
  for (size_t i = 0; i < a.components.size(); ++i) {
    if (a.components[i] == b.components[i]) continue;
    if (!datatype_equal(*a.components[i], *b.components[i])) return false;
  }
  return true;
}

}  // namespace brox
