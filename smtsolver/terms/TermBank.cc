#include "smtsolver/terms/TermBank.h"

#include <new>
#include <utility>

#include "smtsolver/foundation/Sort.h"

namespace brox {

namespace {

bool term_remove_lt(const Term_* a, const Term_* b) {
  return b->get_id() < a->get_id();
}

// Printing walks an explicit stack: terms may be far deeper than the C stack.
std::string print_term(const Term_* root, bool shallow) {
  std::string out;
  std::vector<std::pair<const Term_*, uint64_t>> stack;
  stack.emplace_back(root, 0);
  while (!stack.empty()) {
    auto& [t, next] = stack.back();
    const uint64_t arity = t->get_arity();
    if (next == 0) {
      if (arity == 0) {
        out += t->get_symbol()->get_name();
        stack.pop_back();
        continue;
      }
      out += '(';
      out += t->get_symbol()->get_name();
      if (shallow) {
        for (uint64_t i = 0; i < arity; ++i) out += " _";
        out += ')';
        stack.pop_back();
        continue;
      }
    }
    if (next == arity) {
      out += ')';
      stack.pop_back();
      continue;
    }
    const Term_* child = t->get_child(next++);
    out += ' ';
    stack.emplace_back(child, 0);
  }
  return out;
}

}  // namespace

std::string Term_::to_str() const {
  return print_term(this, false);
}

std::string Term_::to_shallow_str() const {
  return print_term(this, true);
}

// The structural hash: the head's name, then each argument's shape in turn,
// finished by a mixer so that the low bits (the bucket of a table whose size
// is a prime) depend on every input bit.
uint64_t TermBank::hash_of(const Symbol* head, const Term_* const* args) {
  uint64_t h = head->get_shape();
  const uint64_t arity = head->get_arity();
  for (uint64_t i = 0; i < arity; ++i) {
    h = (h ^ args[i]->get_shape()) * 0x9e3779b97f4a7c15ULL;
    h ^= h >> 29;
  }
  h ^= h >> 31;
  h *= 0xbf58476d1ce4e5b9ULL;
  h ^= h >> 27;
  return h;
}

// The hash of neighbouring terms differs in its low bits only; scrambled, the
// terms do not crowd into runs of neighbouring slots. The slot is the high
// word of the scrambled hash times the size (a multiplication, where the
// remainder would be a division on every probe and every move).
size_t TermBank::home(uint64_t hash, size_t n) {
  hash ^= hash >> 33;
  hash *= 0xff51afd7ed558ccdULL;
  hash ^= hash >> 33;
#if defined(__SIZEOF_INT128__)
  __extension__ typedef unsigned __int128 wide;
  return static_cast<size_t>((static_cast<wide>(hash) * n) >> 64);
#else
  // Without 128-bit integers (32-bit targets, where n fits 32 bits) the same
  // high word from two 32-bit halves, so both builds place terms alike.
  const uint64_t m = n;
  const uint64_t low = (hash & 0xffffffffULL) * m;
  return static_cast<size_t>(((hash >> 32) * m + (low >> 32)) >> 32);
#endif
}

// Linear probing from the hash's home slot; the table is never full (it grows
// past seven tenths), so an empty slot ends every probe.
const TermBank::Slot* TermBank::find_slot(uint64_t hash, const Symbol* head,
                                          const Term_* const* args) const {
  const size_t n = slots.size();
  size_t i = home(hash, n);
  const uint64_t arity = head->get_arity();
  for (;; i = i + 1 == n ? 0 : i + 1) {
    const Slot& slot = slots[i];
    if (slot.term == nullptr) return &slot;
    if (slot.hash != hash || slot.term->get_symbol() != head) continue;
    bool same = true;
    for (uint64_t k = 0; k < arity && same; ++k) {
      same = slot.term->get_child(k)->get_id() == args[k]->get_id();
    }
    if (same) return &slot;
  }
}

// Before every lookup: grow to the next prime when the load exceeds 0.7 (the
// quotient is formed in single precision on purpose).
void TermBank::grow_if_loaded() {
  const float load = static_cast<float>(count) / static_cast<float>(slots.size());
  if (static_cast<double>(load) > 0.7) resize(slots.size() + 1);
}

void TermBank::resize(size_t n) {
  size_t target = hsh::primes[27];
  for (uint64_t p : hsh::primes) {
    if (p >= n) {
      target = static_cast<size_t>(p);
      break;
    }
  }
  std::vector<Slot> old(target, Slot{0, nullptr});
  old.swap(slots);
  for (const Slot& entry : old) {
    if (entry.term != nullptr) place(entry);
  }
}

void TermBank::place(const Slot& entry) {
  const size_t n = slots.size();
  size_t i = home(entry.hash, n);
  while (slots[i].term != nullptr) i = i + 1 == n ? 0 : i + 1;
  slots[i] = entry;
}

bool TermBank::owns(const Term_* t) const {
  const Slot* slot =
      find_slot(hash_of(t->get_symbol(), t->children()), t->get_symbol(), t->children());
  return slot->term == t;
}

TermBank::TermBank()
    : pool0(1024, 1.0f, 0),
      pool1(1024, 1.0f, 0),
      pool2(1024, 1.0f, 0),
      pool3(1024, 1.0f, 0),
      slots(hsh::primes[0], Slot{0, nullptr}) {}

// The pooled terms go with their pools' chunks; only the larger ones were
// allocated one by one, and without them nothing needs a visit.
TermBank::~TermBank() {
  if (unpooled == 0) return;
  for (const Slot& slot : slots) {
    if (slot.term != nullptr && slot.term->get_arity() > pooled_arity) ::operator delete(slot.term);
  }
}

Term_* TermBank::allocate(const Symbol* head) {
  void* block;
  switch (head->get_arity()) {
    case 0:
      block = pool0.allocate();
      break;
    case 1:
      block = pool1.allocate();
      break;
    case 2:
      block = pool2.allocate();
      break;
    case 3:
      block = pool3.allocate();
      break;
    default:
      block = ::operator new(sizeof(Term_) + head->get_arity() * sizeof(void*));
      ++unpooled;
  }
  return new (block) Term_(0, head);
}

void TermBank::release(Term_* t) {
  switch (t->get_arity()) {
    case 0:
      pool0.free(t);
      break;
    case 1:
      pool1.free(t);
      break;
    case 2:
      pool2.free(t);
      break;
    case 3:
      pool3.free(t);
      break;
    default:
      ::operator delete(t);
      --unpooled;
  }
}

// A term found needs no block; a new one takes the empty slot its probe
// ended at.
Term_* TermBank::make_term(const Symbol* head, const Term_* const* args) {
  grow_if_loaded();
  const uint64_t hash = hash_of(head, args);
  Slot* slot = const_cast<Slot*>(find_slot(hash, head, args));
  if (slot->term != nullptr) return slot->term;
  Term_* t = allocate(head);
  const uint64_t arity = head->get_arity();
  for (uint64_t i = 0; i < arity; ++i) t->set_child(i, args[i]);
  t->shape = hash;
  t->id = next_id++;
  *slot = Slot{hash, t};
  ++count;
  return t;
}

// The survivors are placed again, in the table's order, into a table of the
// same size: open probing has no cheap removal of single entries.
size_t TermBank::remove_unseen(const std::vector<bool>& marks) {
  std::vector<Term_*> dead;
  std::vector<Slot> live;
  uint64_t largest = 0;
  for (const Slot& slot : slots) {
    if (slot.term == nullptr) continue;
    const uint64_t id = slot.term->get_id();
    if (id < marks.size() && marks[id]) {
      if (id > largest) largest = id;
      live.push_back(slot);
    } else {
      dead.push_back(slot.term);
    }
  }
  sortimpl::sort(dead.data(), dead.size(), term_remove_lt);
  for (Term_* t : dead) release(t);
  slots.assign(slots.size(), Slot{0, nullptr});
  for (const Slot& entry : live) place(entry);
  count = live.size();
  next_id = largest + 1;
  return dead.size();
}

}  // namespace brox
