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

uint64_t TermBank::Term_hash::operator()(const Term_* t) const {
  uint64_t h = t->get_symbol()->get_id();
  const uint64_t arity = t->get_arity();
  for (uint64_t i = 0; i < arity; ++i) h ^= (h << 6) + (h >> 2) + t->get_child(i)->get_id();
  return h;
}

bool TermBank::Term_eq::operator()(const Term_* a, const Term_* b) const {
  if (a->get_symbol() != b->get_symbol()) return false;
  const uint64_t arity = a->get_arity();
  for (uint64_t i = 0; i < arity; ++i) {
    if (a->get_child(i)->get_id() != b->get_child(i)->get_id()) return false;
  }
  return true;
}

TermBank::TermBank()
    : pool0(1024, 1.0f, 0), pool1(1024, 1.0f, 0), pool2(1024, 1.0f, 0), pool3(1024, 1.0f, 0) {}

// The pooled terms go with their pools' chunks; only the larger ones were
// allocated one by one, and without them nothing needs a visit.
TermBank::~TermBank() {
  if (unpooled == 0) return;
  for (Term_* t : table) {
    if (t->get_arity() > pooled_arity) ::operator delete(t);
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

Term_* TermBank::make_term(const Symbol* head, const Term_* const* args) {
  Term_* t = allocate(head);
  const uint64_t arity = head->get_arity();
  for (uint64_t i = 0; i < arity; ++i) t->set_child(i, args[i]);
  std::pair<Table::Iter, bool> r;
  try {
    r = table.insert(t);
  } catch (...) {
    release(t);
    throw;
  }
  if (!r.second) {
    release(t);
    return *r.first;
  }
  t->id = next_id++;
  return t;
}

size_t TermBank::remove_unseen(const std::vector<bool>& marks) {
  std::vector<Term_*> dead;
  uint64_t largest = 0;
  for (Term_* t : table) {
    const uint64_t id = t->get_id();
    if (id < marks.size() && marks[id]) {
      if (id > largest) largest = id;
    } else {
      dead.push_back(t);
    }
  }
  sortimpl::sort(dead.data(), dead.size(), term_remove_lt);
  for (Term_* t : dead) {
    table.erase(t);
    release(t);
  }
  next_id = largest + 1;
  return dead.size();
}

}  // namespace brox
