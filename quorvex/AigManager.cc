/*
 * Stores and-inverter nodes so that equal (left, right) keys share one record, and rewrites,
 * prints, copies and frees them. An AND goes from aig_and through the simplify rules to
 * aig_nosimpl_and and then insert, which alone hands out ids; variables and the constant go to
 * insert directly. Operands exist before the node built on them, so their ids are smaller, and
 * collect depends on that order. Substitution and import share one bottom-up walk, do_apply_subst,
 * and differ in their memo and in whether the rewriting rules run.
 */
#include "quorvex/AigManager.h"

#include <algorithm>
#include <iostream>
#include <ostream>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
// A freed record is poisoned until it is made again: a caller that kept a
// literal it did not name as a root reads it and is caught.
#define AIG_POISON(p) ASAN_POISON_MEMORY_REGION((p), sizeof(Aig_))
#define AIG_UNPOISON(p) ASAN_UNPOISON_MEMORY_REGION((p), sizeof(Aig_))
#else
#define AIG_POISON(p) ((void)(p))
#define AIG_UNPOISON(p) ((void)(p))
#endif

namespace quorvex {

namespace {

// Has to equal the divisor used by record(): before any collection node n sits in chunk n / 4096,
// so n = 5000 is entry 904 of chunk 1.
const size_t kChunkSize = AigManager::kRecordChunk;

// The parts of an operand as the rewriting rules see them: an AND operand has
// its two operand literals, a leaf operand has itself as its only part.
struct Parts {
  bool neg;
  bool is_and;
  literal p1;
  literal p2;  // 0 for a leaf
};

// The sign of an AND operand is kept apart in neg, while p1 and p2 carry their own signs. A leaf
// keeps its sign inside p1 as well, so comparing p1 with a literal compares the whole operand.
inline Parts parts(literal a) {
  Aig_* n = aig_node(a);
  if (n->right != 0) return Parts{aig_sign(a), true, n->left, n->right};
  return Parts{aig_sign(a), false, a, 0};
}

inline literal neg(literal a) {
  return a ^ 1;
}

// Some part of x is the complement of some part of y (both AND operands).
inline bool cross_complement(const Parts& x, const Parts& y) {
  return x.p1 == neg(y.p1) || x.p1 == neg(y.p2) || x.p2 == neg(y.p1) || x.p2 == neg(y.p2);
}

}  // namespace

// chunk_used_ starts at a full chunk so that the first alloc_record allocates one.
AigManager::AigManager()
    : table_(1024, Slot{nullptr, 0}),
      next_id_(1),
      true_(0),
      false_(0),
      covers_(nullptr),
      chunk_used_(kChunkSize),
      count_(0),
      collected_(false),
      kept_(0),
      collect_min_(kCollectMin),
      collect_growth_(kCollectGrowth),
      freed_(0),
      gc_floor_(UINT64_MAX) {
  // The first insert gives the constant id 1, the lowest of all, so it comes first in id order.
  true_ = insert(Aig_{0, 0, 0});
  false_ = aig_not(true_);
}

AigManager::~AigManager() {
  // Records waiting in free_ are still poisoned, and chunks_ is released only after this body has
  // run.
  for (Aig_* n : free_) AIG_UNPOISON(n);
}

// The record returned has stale or uninitialised contents, so insert overwrites all three fields.
Aig_* AigManager::alloc_record() {
  if (!free_.empty()) {
    Aig_* n = free_.back();
    free_.pop_back();
    AIG_UNPOISON(n);
    return n;
  }
  if (chunk_used_ == kChunkSize) {
    chunks_.emplace_back(new Aig_[kChunkSize]);
    chunk_used_ = 0;
  }
  return &chunks_.back()[chunk_used_++];
}

namespace {

// The key's hash with its bits mixed, so that the low bits a slot index
// takes depend on both operands.
inline uint64_t mixed_hash(const Aig_& key) {
  // The plain key hash shifts right by 32 bits, so its low half comes from left alone. Unmixed,
  // all nodes with the same left operand would start probing at the same slot.
  uint64_t h = AigStore_HashEq()(&key);
  h ^= h >> 31;
  h *= 0x7fb5d329728ea185ULL;
  h ^= h >> 27;
  h *= 0x81dadef4bc2dd44dULL;
  return h ^ (h >> 33);
}

}  // namespace

void AigManager::grow_table() {
  // The larger vector is filled under the name old and then swapped in, leaving the previous slots
  // in old. Stored hashes are reused, so no node record is read.
  std::vector<Slot> old(table_.size() * 2, Slot{nullptr, 0});
  old.swap(table_);
  const size_t mask = table_.size() - 1;
  for (const Slot& o : old) {
    if (!o.node) continue;
    size_t s = size_t(o.hash) & mask;
    while (table_[s].node) s = (s + 1) & mask;
    table_[s] = o;
  }
}

// Reads order_, so that list must already hold exactly the nodes in use. slots must be a power of
// two above their number, or the mask fails or a probe finds no empty slot. Keys are distinct, so
// none are compared.
void AigManager::fill_table(size_t slots) {
  std::vector<Slot>(slots, Slot{nullptr, 0}).swap(table_);
  const size_t mask = slots - 1;
  for (Aig_* n : order_) {
    const uint64_t h = mixed_hash(*n);
    size_t s = size_t(h) & mask;
    while (table_[s].node) s = (s + 1) & mask;
    table_[s] = Slot{n, h};
  }
}

literal AigManager::insert(const Aig_& record) {
  // Growing comes before the mask and slot are computed, since both depend on the table size. With
  // 1024 slots the 512th node still fits (2 * 512 = 1024) and the 513th doubles the table. The
  // empty half guarantees that the probe below ends.
  if (2 * (count_ + 1) > table_.size()) grow_table();
  const size_t mask = table_.size() - 1;
  const uint64_t h = mixed_hash(record);
  size_t s = size_t(h) & mask;
  while (Aig_* n = table_[s].node) {
    if (table_[s].hash == h && n->left == record.left && n->right == record.right)
      return literal(uintptr_t(n));
    s = (s + 1) & mask;
  }
  Aig_* n = alloc_record();
  *n = Aig_{next_id_++, record.left, record.right};
  table_[s] = Slot{n, h};
  ++count_;
  // Fresh ids only rise, so appending keeps order_ sorted by id even when the record itself is a
  // reused one.
  if (collected_) order_.push_back(n);
  return literal(uintptr_t(n));
}

std::vector<literal> AigManager::and_nodes() const {
  std::vector<literal> out;
  for (AndIterator it = and_begin(); it != and_end(); ++it) out.push_back(*it);
  return out;
}

// Binary search over ascending ids, which may have gaps after a collection. With ids 1, 2, 5, 9,
// asking for 3 gives place 2 and asking for 10 gives 4, the node count.
size_t AigManager::first_from_id(uint64_t id) const {
  size_t lo = 0, hi = count_;
  while (lo < hi) {
    const size_t mid = lo + (hi - lo) / 2;
    if (record(mid)->id < id)
      lo = mid + 1;
    else
      hi = mid;
  }
  return lo;
}

// Between collections gc_floor_ is UINT64_MAX, so the answer is yes without touching the empty
// mark vector.
bool AigManager::survives(literal l) const {
  const uint64_t id = aig_id(l);
  return id < gc_floor_ || gc_marks_[size_t(id - gc_floor_)];
}

size_t AigManager::collect(const std::vector<literal>& roots, uint64_t floor,
                           const std::function<void()>& forget) {
  // The constant is every caller's.
  gc_floor_ = std::max(floor, aig_id(true_) + 1);
  // One mark per id from the floor up: with next_id_ 10 and floor 6, four marks stand for ids 6 to
  // 9.
  gc_marks_.assign(next_id_ > gc_floor_ ? size_t(next_id_ - gc_floor_) : 0, false);
  std::vector<literal> stack;
  for (literal r : roots)
    if (r != 0) stack.push_back(aig_plain(r));
  // Operands are older than their node: below the floor, a whole cone is.
  while (!stack.empty()) {
    const Aig_* n = aig_node(stack.back());
    stack.pop_back();
    // A node shared by several parents can be pushed more than once; the mark makes later visits
    // cheap.
    if (n->id < gc_floor_ || gc_marks_[size_t(n->id - gc_floor_)]) continue;
    gc_marks_[size_t(n->id - gc_floor_)] = true;
    if (n->right != 0) {
      stack.push_back(aig_plain(n->left));
      stack.push_back(aig_plain(n->right));
    }
  }
  // Runs while every record is still intact, so the callback can read the ids of nodes about to be
  // freed.
  if (forget) forget();
  // Until now place in the chunks matched id order. Reusing freed records breaks that, so the
  // first collection writes the order down before any record is released.
  if (!collected_) {
    order_.reserve(count_);
    for (size_t n = 0; n < count_; ++n) order_.push_back(const_cast<Aig_*>(record(n)));
    collected_ = true;
  }
  size_t kept = 0;
  for (Aig_* n : order_) {
    if (survives(literal(uintptr_t(n)))) {
      order_[kept++] = n;
      continue;
    }
    *n = Aig_{0, 0, 0};
    // Poisoning has to follow the write that clears the record, which would otherwise be caught
    // itself.
    AIG_POISON(n);
    free_.push_back(n);
  }
  const size_t freed = order_.size() - kept;
  order_.resize(kept);
  count_ = kept;
  kept_ = kept;
  freed_ += freed;
  gc_floor_ = UINT64_MAX;
  std::vector<bool>().swap(gc_marks_);
  if (freed != 0) {
    // A quarter full, so that the table grows again only once the nodes in
    // use have doubled, when the next collection is due.
    size_t slots = 1024;
    while (slots < 4 * kept) slots *= 2;
    // The whole table is rebuilt because emptying single slots would cut probe runs and hide nodes
    // stored further along. For 1000 kept nodes this gives 4096 slots.
    fill_table(slots);
  }
  return freed;
}

// Index 0 has the same key as the constant, so it yields the constant's literal.
literal AigManager::aig_var(int32_t index) {
  return insert(Aig_{0, uint64_t(int64_t(index)), 0});
}

// Sorting by id makes a and b in either order find the same record when their nodes differ.
literal AigManager::aig_nosimpl_and(literal a, literal b) {
  if (aig_id(a) > aig_id(b)) std::swap(a, b);
  return insert(Aig_{0, a, b});
}

void AigManager::aig_get_components(literal a, bool& neg_a, Aig_*& node, literal& l, Aig_*& lnode,
                                    bool& lneg, literal& r, Aig_*& rnode, bool& rneg) {
  neg_a = aig_sign(a);
  node = aig_node(a);
  if (node->right != 0) {
    l = node->left;
    r = node->right;
    lnode = aig_node(l);
    lneg = aig_sign(l);
    rnode = aig_node(r);
    rneg = aig_sign(r);
  } else {
    l = a;
    lnode = node;
    lneg = neg_a;
    r = 0;
    rnode = nullptr;
    rneg = false;
  }
}

literal AigManager::simplify_1(literal a, literal b) const {
  if (a == b) return a;
  if (a == false_ || b == false_) return false_;
  if (a == true_) return b;
  if (b == true_) return a;
  return 0;
}

// Returns a literal equal to the conjunction without making a node, or 0 when no rule fits.
literal AigManager::simplify_2(literal a, literal b) const {
  const Parts A = parts(a), B = parts(b);
  // A missing second part (0) never equals the complement of a literal.
  // 1. contradiction
  if (!A.neg && (A.p1 == neg(b) || A.p2 == neg(b))) return false_;
  if (!B.neg && (B.p1 == neg(a) || B.p2 == neg(a))) return false_;
  // 2.
  if (!A.neg) {
    // Example: a = x & y and b = not x & z cannot both hold.
    if (!B.neg && A.is_and && B.is_and && cross_complement(A, B)) return false_;
  } else if (!B.neg && !B.is_and && (A.p1 == neg(b) || A.p2 == neg(b))) {
    return b;
  }
  // 3.
  if (B.neg && B.is_and && !A.neg && !A.is_and && (B.p1 == neg(a) || B.p2 == neg(a))) return a;
  // 4.
  if (A.neg && A.is_and && !B.neg && B.is_and && cross_complement(A, B)) return b;
  // 5.
  if (!A.neg && A.is_and && B.neg && B.is_and && cross_complement(A, B)) return a;
  // Absorption: with a = x & y and b = x, b adds nothing.
  if (!A.neg && (A.p1 == b || A.p2 == b)) return a;
  // 6.
  if (!B.neg && (B.p1 == a || B.p2 == a)) return b;
  // 7. resolution
  if (A.neg && A.is_and && B.neg && B.is_and) {
    // Example: not (x & y) and not (x & not y) together mean not x.
    if (A.p1 == B.p1 && A.p2 == neg(B.p2)) return neg(A.p1);
    if (A.p1 == B.p2 && A.p2 == neg(B.p1)) return neg(A.p1);
    if (A.p2 == B.p2 && A.p1 == neg(B.p1)) return neg(A.p2);
    if (A.p2 == B.p1 && A.p1 == neg(B.p2)) return neg(A.p2);
  }
  return 0;
}

// Rewrites at most one operand in place and returns true, so the caller must try the earlier rules
// again on the new pair.
bool AigManager::simplify_3(literal& a, literal& b) const {
  const Parts A = parts(a), B = parts(b);
  const bool a_neg_and = A.neg && A.is_and, b_neg_and = B.neg && B.is_and;
  if (a_neg_and) {
    // b already forces one part to be true, so only the other can fail: not (x & y) with y becomes
    // not x, with y.
    if (A.p2 == b) return a = neg(A.p1), true;
    if (A.p1 == b) return a = neg(A.p2), true;
  }
  if (b_neg_and) {
    if (a == B.p2) return b = neg(B.p1), true;
    if (a == B.p1) return b = neg(B.p2), true;
  }
  if (a_neg_and && !B.neg && B.is_and) {
    // The same reasoning when the known part is inside b: not (x & y) with y & z becomes not x,
    // with y & z.
    if (A.p2 == B.p1 || A.p2 == B.p2) return a = neg(A.p1), true;
    if (A.p1 == B.p1 || A.p1 == B.p2) return a = neg(A.p2), true;
  }
  if (!A.neg && A.is_and && b_neg_and) {
    if (B.p2 == A.p1 || B.p2 == A.p2) return b = neg(B.p1), true;
    if (B.p1 == A.p1 || B.p1 == A.p2) return b = neg(B.p2), true;
  }
  return false;
}

literal AigManager::aig_and(literal a, literal b) {
  // Each substitution replaces an AND operand by a part of it, so this ends.
  for (;;) {
    // Zero is never a real literal, so it can mean that no rule applied.
    if (literal r = simplify_1(a, b)) return r;
    if (literal r = simplify_2(a, b)) return r;
    if (!simplify_3(a, b)) break;
  }
  return aig_nosimpl_and(a, b);
}

// Recursive, and a shared node is written out again at every use, so the text can be far larger
// than the graph.
std::string AigManager::aig2str(literal a) const {
  if (aig_sign(a)) return "(not " + aig2str(aig_plain(a)) + ")";
  const Aig_* n = aig_node(a);
  if (n->right != 0) return "(and " + aig2str(n->left) + " " + aig2str(n->right) + ")";
  return "v" + std::to_string(int64_t(n->left));
}

void AigManager::aig2aiger(literal a) const {
  aig2aiger(a, std::cout);
}

void AigManager::aig2aiger(literal a, std::ostream& out) const {
  AigIdMap<uint64_t> num;
  std::vector<literal> inputs, ands, stack;
  uint64_t next = 1;
  stack.push_back(aig_plain(a));
  while (!stack.empty()) {
    literal n = stack.back();
    const Aig_* rec = aig_node(n);
    // Number 0 means not yet numbered, which is why numbering starts at 1.
    if (num[rec->id]) {
      stack.pop_back();
      continue;
    }
    if (rec->right == 0) {
      stack.pop_back();
      inputs.push_back(n);
      num[rec->id] = next++;
      continue;
    }
    bool ready = true;
    if (!num[aig_id(rec->left)]) {
      stack.push_back(aig_plain(rec->left));
      ready = false;
    }
    if (!num[aig_id(rec->right)]) {
      stack.push_back(aig_plain(rec->right));
      ready = false;
    }
    if (ready) {
      stack.pop_back();
      ands.push_back(n);
      num[rec->id] = next++;
    }
  }
  auto code = [&num](literal l) { return 2 * num[aig_id(l)] + (aig_sign(l) ? 1 : 0); };
  // Header fields are highest number, inputs, latches, outputs and ANDs. For v1 & v2, with v1 as
  // left operand, the right one is numbered first: v2 is 1, v1 is 2 and the AND is 3, giving "aag
  // 3 2 0 1 1", output 6 and the line "6 4 2".
  out << "aag " << next - 1 << " " << inputs.size() << " 0 1 " << ands.size() << "\n";
  for (literal i : inputs) out << code(i) << "\n";
  out << code(a) << "\n";
  for (literal n : ands) {
    const Aig_* rec = aig_node(n);
    out << code(n) << " " << code(rec->left) << " " << code(rec->right) << "\n";
  }
}

literal AigManager::apply_subst(literal a, AigMap& subst) {
  std::vector<literal> stack;
  return do_apply_subst(a, subst, stack, true);
}

literal AigManager::apply_subst(literal a, AigMap& subst, std::vector<literal>& stack) {
  return do_apply_subst(a, subst, stack, true);
}

// Walks from a towards the leaves with an explicit stack and stops at any node already in subst,
// so a mapping may name AND nodes as well as variables. The image of each visited node is added to
// subst. A map reused with new mappings therefore keeps images computed under the old ones.
literal AigManager::do_apply_subst(literal a, AigMap& subst, std::vector<literal>& stack,
                                   bool simplify) {
  stack.clear();
  stack.push_back(aig_plain(a));
  // Replaces whatever the caller mapped the constant to.
  subst[true_] = true_;
  while (!stack.empty()) {
    literal n = stack.back();
    if (subst.count(n)) {
      stack.pop_back();
      continue;
    }
    const Aig_* rec = aig_node(n);
    if (rec->right == 0) {
      stack.pop_back();
      // An unmapped variable stands for itself. During an import this makes the variable of the
      // same index in this manager.
      subst[n] = aig_var(int32_t(int64_t(rec->left)));
      continue;
    }
    const literal l = aig_plain(rec->left), r = aig_plain(rec->right);
    auto rit = subst.find(r);
    if (rit == subst.end()) stack.push_back(r);
    auto lit = subst.find(l);
    if (lit != subst.end() && rit != subst.end()) {
      stack.pop_back();
      // subst holds images of plain nodes, so each operand's complement bit is applied to the
      // image: if r maps to y, not r becomes not y.
      const literal x = lit->second ^ (rec->left & 1), y = rit->second ^ (rec->right & 1);
      subst[n] = simplify ? aig_and(x, y) : aig_nosimpl_and(x, y);
    } else if (lit == subst.end()) {
      stack.push_back(l);
    }
  }
  return subst[aig_plain(a)] ^ (a & 1);
}

literal AigManager::import(literal a, AigManager* other) {
  AigMap cache;
  return import(a, other, cache);
}

// Keys are literals of other and values are literals of this manager, so a cache belongs to one
// such pair. Nodes are copied without the rewriting rules, though equal keys still share a record.
literal AigManager::import(literal a, AigManager* other, AigMap& cache) {
  if (other == this || a == 0) return a;
  cache[other->aig_true()] = true_;
  std::vector<literal> stack;
  return do_apply_subst(a, cache, stack, false);
}

}  // namespace quorvex
