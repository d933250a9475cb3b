// Terms and their hash-consing store. A term is one block: its structural
// hash (first, so that hash containers can read it without knowing the
// class), its identifier, its head symbol and its arguments inline; the head
// carries the arity. Equal applications are one object, so terms compare by
// address.
#ifndef SMTSOLVER_TERMS_TERMBANK_H
#define SMTSOLVER_TERMS_TERMBANK_H

#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include "smtsolver/foundation/Hashtable.h"
#include "smtsolver/foundation/ObjectPool.h"
#include "smtsolver/terms/Signature.h"

namespace brox {

class Term_ {
 public:
  Term_(uint64_t id, const Symbol* symbol) : shape(0), id(id), symbol(symbol) {}

  uint64_t get_id() const { return id; }
  // A hash of the term's structure (head names and the arguments' shapes):
  // equal for the same term however and whenever it was built, so that
  // tables keyed by terms are laid out, and walked, the same way whatever
  // other terms were made before (an unused definition, another order of
  // construction). The identifier grows with every term made and would not.
  uint64_t get_shape() const { return shape; }
  const Symbol* get_symbol() const { return symbol; }
  uint64_t get_arity() const { return symbol->get_arity(); }
  const Term_* get_child(uint64_t i) const { return children()[i]; }
  const DataType* get_type() const { return symbol->get_output_type(); }

  void set_child(uint64_t i, const Term_* arg) { children()[i] = arg; }

  std::string to_str() const;
  std::string to_shallow_str() const;

 private:
  friend class TermBank;

  // The arguments follow the header in the same block.
  const Term_** children() { return reinterpret_cast<const Term_**>(this + 1); }
  const Term_* const* children() const { return reinterpret_cast<const Term_* const*>(this + 1); }

  uint64_t shape;
  uint64_t id;
  const Symbol* symbol;
};

// The shape is the first field of a standard-layout class, so it lies at
// offset 0, where the hash of term keys reads it.
static_assert(std::is_standard_layout_v<Term_>);

using TermList = std::vector<const Term_*>;

class TermBank {
  // The table is open: a slot keeps its term's hash beside the term, so that
  // a probe passes other terms and growth moves them without reading them (a
  // large bank's terms are mostly out of the cache).
  struct Slot {
    uint64_t hash;
    Term_* term;
  };

 public:
  class const_iterator {
   public:
    const Term_* operator*() const { return slot->term; }
    const_iterator& operator++() {
      ++slot;
      skip_empty();
      return *this;
    }
    bool operator==(const const_iterator& other) const { return slot == other.slot; }

   private:
    friend class TermBank;
    const_iterator(const Slot* slot, const Slot* end) : slot(slot), end(end) { skip_empty(); }
    void skip_empty() {
      while (slot != end && slot->term == nullptr) ++slot;
    }
    const Slot* slot;
    const Slot* end;
  };

  TermBank();
  ~TermBank();
  TermBank(const TermBank&) = delete;
  TermBank& operator=(const TermBank&) = delete;

  Term_* make_term(const Symbol* head, const Term_* const* args);
  size_t size() const { return count; }
  size_t bucket_count() const { return slots.size(); }
  const_iterator begin() const { return {slots.data(), slots.data() + slots.size()}; }
  const_iterator end() const { return {slots.data() + slots.size(), slots.data() + slots.size()}; }
  size_t remove_unseen(const std::vector<bool>& marks);
  // Whether t is one of this bank's terms (a term of another bank, even an
  // equal-looking one, is not).
  bool owns(const Term_* t) const;

 private:
  static constexpr uint64_t pooled_arity = 3;

  static uint64_t hash_of(const Symbol* head, const Term_* const* args);
  static size_t home(uint64_t hash, size_t n);
  // The slot holding the term head(args), or the empty slot where it would go.
  const Slot* find_slot(uint64_t hash, const Symbol* head, const Term_* const* args) const;
  void grow_if_loaded();
  void resize(size_t n);
  // Into the first empty slot from the entry's home slot on.
  void place(const Slot& entry);

  Term_* allocate(const Symbol* head);
  void release(Term_* t);

  MemoryPool<sizeof(Term_), false> pool0;
  MemoryPool<sizeof(Term_) + 1 * sizeof(void*), false> pool1;
  MemoryPool<sizeof(Term_) + 2 * sizeof(void*), false> pool2;
  MemoryPool<sizeof(Term_) + 3 * sizeof(void*), false> pool3;
  std::vector<Slot> slots;
  size_t count = 0;
  uint64_t next_id = 1;
  uint64_t unpooled = 0;  // live terms of more than pooled_arity arguments
};

}  // namespace brox

#endif
