// Symbols (the heads of terms) and the name table of one term manager.
// A removed symbol is parked rather than freed, since terms may still use it;
// it comes back when its name is added again with the same sort, and is freed
// by the next collection otherwise.
#ifndef SMTSOLVER_TERMS_SIGNATURE_H
#define SMTSOLVER_TERMS_SIGNATURE_H

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "smtsolver/foundation/Exception.h"
#include "smtsolver/foundation/Hashtable.h"
#include "smtsolver/terms/SymbolTag.h"
#include "smtsolver/terms/TypeUniverse.h"

namespace brox {

class Symbol {
 public:
  Symbol(uint64_t id, const char* name, uint64_t arity, const DataType* sort)
      : id(id), name(name), arity(arity), sort(sort), shape(shape_of_name(name)) {}

  uint64_t get_id() const { return id; }
  // A hash of the name alone (names are unique within a signature): the
  // seed of the structural hash of the terms this symbol heads, which must
  // not depend on the order in which symbols or terms were made.
  uint64_t get_shape() const { return shape; }
  // For a symbol made for a term (a witness, a remainder, a fresh
  // variable of an encoding), named after the term's identifier: its shape
  // then comes from the term's, so that the identifier does not reach the
  // shapes. Only before any term over the symbol is made.
  void set_shape(uint64_t s) { shape = s; }
  static uint64_t shape_of_name(const char* s) {
    uint64_t h = 0xcbf29ce484222325ULL;
    for (; *s != '\0'; ++s) h = (h ^ static_cast<unsigned char>(*s)) * 0x100000001b3ULL;
    return h;
  }
  const char* get_name() const { return name; }
  uint64_t get_arity() const { return arity; }
  const DataType* get_type() const { return sort; }
  const DataType* get_output_type() const;
  // The operator of an interpreted symbol, UNKNOWN for the others. Set by the
  // term manager that interprets it, whose table of tags it mirrors, so that
  // reading it takes no lookup.
  SymbolTag::tag get_tag() const { return tag; }
  void set_tag(SymbolTag::tag t) { tag = t; }

 private:
  uint64_t id;
  const char* name;  // the signature's own copy
  uint64_t arity;
  const DataType* sort;
  SymbolTag::tag tag = SymbolTag::UNKNOWN;
  uint64_t shape;
};

class Signature {
 public:
  class error : public Exception {
   public:
    explicit error(const std::string& msg) : Exception(msg, true) {}
  };

  struct CStr_eq {
    bool operator()(const char* a, const char* b) const { return std::strcmp(a, b) == 0; }
  };

  using Entry = std::pair<char*, Symbol*>;
  using Table = hsh::Hashtable<Entry, hsh::GetKey_pair, char*, hsh::hash<char*>, CStr_eq>;
  using const_iterator = Table::Iter;

  explicit Signature(TypeUniverse* universe) : universe(universe) {}
  ~Signature();
  Signature(const Signature&) = delete;
  Signature& operator=(const Signature&) = delete;

  Symbol* get_symbol(const char* name) const;
  Symbol* add_symbol(const char* name, const DataType* sort);
  uint64_t compute_arity(const DataType* sort) const;
  void remove_symbol(const char* name);
  // `name` itself when no symbol has it, else the first of name_0, name_1,
  // ... that none has.
  std::string unused_name(const std::string& name);
  size_t gc_removed();
  size_t gc(const hsh::HashSet<const Symbol*>& keep);

  const_iterator begin() const { return live.begin(); }
  const_iterator end() const { return live.end(); }
  size_t size() const { return live.size(); }
  // The identifier the next new symbol gets (a symbol brought back from the
  // parked ones keeps its own).
  uint64_t next_symbol_id() const { return next_id; }

 private:
  static void destroy(Symbol* s);

  TypeUniverse* universe;
  Table live;
  uint64_t next_id = 1;
  Table parked;
  std::vector<Symbol*> deferred;
  // By stem, a suffix below which every name of unused_name was found
  // taken. Names only come while no symbol is removed, so the search for
  // the next fresh name of a stem resumes there instead of at 0: without
  // it, the n-th fresh name of one stem cost n lookups. Any removal may
  // free a name: it forgets them all.
  hsh::HashMap<std::string, uint64_t> taken_below;
};

}  // namespace brox

#endif
