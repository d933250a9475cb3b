/*
 * Owns the symbols and finds them by name. A removed symbol moves from live to parked, or later to
 * deferred, and its memory is freed only by gc_removed, gc or the destructor, so pointers to it
 * hold until then. The tables' keys are the symbols' own name buffers.
 */
#include "smtsolver/terms/Signature.h"

#include <memory>

namespace brox {

const DataType* Symbol::get_output_type() const {
  if (arity == 0) return sort;
  return sort->get_component(sort->get_num_components() - 1);
}

Signature::~Signature() {
  gc_removed();
  for (const Entry& e : live) destroy(e.second);
  live.clear();
}

void Signature::destroy(Symbol* s) {
  delete[] s->get_name();
  delete s;
}

Symbol* Signature::get_symbol(const char* name) const {
  auto it = live.find(const_cast<char*>(name));
  return it == live.end() ? nullptr : it->second;
}

uint64_t Signature::compute_arity(const DataType* sort) const {
  if (sort->is_simple()) return 0;
  if (sort->get_component(0) == universe->get_application_type()) {
    // The marker alone names no result: its arity would wrap around.
    if (sort->get_num_components() < 2) {
      throw error("The type " + sort->to_str() + " has no result type");
    }
    // A marker, two arguments and a result make four components, giving arity 2.
    return sort->get_num_components() - 2;
  }
  return 0;
}

Symbol* Signature::add_symbol(const char* name, const DataType* sort) {
  const uint64_t arity = compute_arity(sort);
  auto it = live.find(const_cast<char*>(name));
  if (it != live.end()) {
    Symbol* s = it->second;
    if (s->get_type() == sort && s->get_arity() == arity) return s;
    throw error(std::string("A symbol with name `") + name +
                "' already exists, with type: " + s->get_type()->to_str());
  }
  auto p = parked.find(const_cast<char*>(name));
  if (p != parked.end()) {
    const Entry entry = *p;
    if (entry.second->get_type() == sort && entry.second->get_arity() == arity) {
      live.insert(entry);
      parked.erase(p);
      // Re-adding a removed symbol with its old type brings back the same object and id.
      return entry.second;
    }
    // The name gets a new symbol below; the old one waits in deferred, leaving its key in parked
    // free for a later removal.
    deferred.push_back(entry.second);
    parked.erase(p);
  }
  const size_t len = std::strlen(name);
  std::unique_ptr<char[]> copy(new char[len + 1]);
  std::memcpy(copy.get(), name, len + 1);
  auto s = std::make_unique<Symbol>(next_id, copy.get(), arity, sort);
  live.insert(Entry(copy.get(), s.get()));
  // Ownership is given up only after the insertion, so a throwing insert frees both name and
  // symbol.
  copy.release();
  ++next_id;
  return s.release();
}

void Signature::remove_symbol(const char* name) {
  auto it = live.find(const_cast<char*>(name));
  if (it == live.end()) {
    throw error(std::string("No symbol with name `") + name + "' is present");
  }
  const Entry entry = *it;
  live.erase(it);
  parked.insert(entry);
  // The removed name may lie below a remembered counter, which would then skip it.
  taken_below.clear();
}

std::string Signature::unused_name(const std::string& name) {
  if (get_symbol(name.c_str()) == nullptr) return name;
  uint64_t& i = taken_below[name];
  const std::string stem = name + '_';
  for (;; ++i) {
    std::string candidate = stem + std::to_string(i);
    // With x and x_0 live, x_1 is returned and the counter stays at 1, so x_1 is tested again next
    // time.
    if (get_symbol(candidate.c_str()) == nullptr) return candidate;
  }
}

size_t Signature::gc_removed() {
  size_t n = parked.size() + deferred.size();
  for (const Entry& e : parked) destroy(e.second);
  parked.clear();
  for (Symbol* s : deferred) destroy(s);
  deferred.clear();
  return n;
}

size_t Signature::gc(const hsh::HashSet<const Symbol*>& keep) {
  taken_below.clear();
  size_t n = gc_removed();
  uint64_t m = 0;
  for (auto it = live.begin(); it != live.end();) {
    Symbol* s = it->second;
    if (keep.contains(s)) {
      if (s->get_id() > m) m = s->get_id();
      ++it;
      continue;
    }
    // Erased before destroy, which frees the buffer that serves as the entry's key.
    it = live.erase(it);
    destroy(s);
    ++n;
  }
  // If the kept ids are 3 and 7, numbering resumes at 8; if none are kept, at 1.
  next_id = m + 1;
  return n;
}

}  // namespace brox
