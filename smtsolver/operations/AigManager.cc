#include "smtsolver/operations/AigManager.h"

namespace brox {

namespace {

// One operand as the rewriting rules see it: for an AND its two operands,
// for a leaf the literal itself and an absent (0) second component.
struct Operand {
  explicit Operand(uint64_t lit) {
    AigManager::Aig_* node;
    AigManager::Aig_* n0;
    AigManager::Aig_* n1;
    bool neg0;
    bool neg1;
    AigManager::aig_get_components(lit, neg, node, c0, n0, neg0, c1, n1, neg1);
    is_and = node->right != 0;
  }
  bool pos() const { return !neg; }
  bool pos_and() const { return !neg && is_and; }
  bool neg_and() const { return neg && is_and; }
  bool pos_leaf() const { return !neg && !is_and; }
  // Whether one of the components equals x. The absent component 0 never
  // matches, literals being non-zero.
  bool has(uint64_t x) const { return c0 == x || c1 == x; }

  bool neg;
  bool is_and;
  uint64_t c0;
  uint64_t c1;
};

inline uint64_t lnot(uint64_t a) {
  return AigManager::aig_not(a);
}

// Some component of a is the complement of some component of b.
bool clash(const Operand& a, const Operand& b) {
  return b.has(lnot(a.c0)) || (a.c1 != 0 && b.has(lnot(a.c1)));
}

// Replaces an operand by the complement of one of its node's children.
bool rewrite(uint64_t& operand, uint64_t child) {
  operand = lnot(child);
  return true;
}

}  // namespace

AigManager::AigManager() {
  const Aig_ constant{0, 0, 0};
  true_lit = reinterpret_cast<uint64_t>(insert(&constant));
  false_lit = aig_not(true_lit);
}

AigManager::~AigManager() {
  delete sop_data;
}

AigManager::Aig_* AigManager::insert(const Aig_* prototype) {
  // The set checks the load before it searches, on every call.
  auto [pos, inserted] = node_store.insert(*prototype);
  if (inserted) pos->id = next_id++;
  return &*pos;
}

uint64_t AigManager::aig_var(int32_t index) {
  const Aig_ leaf{0, static_cast<uint64_t>(static_cast<int64_t>(index)), 0};
  return reinterpret_cast<uint64_t>(insert(&leaf));
}

uint64_t AigManager::make_and_node(uint64_t a, uint64_t b) {
  const Aig_ node = aig_node(b)->id < aig_node(a)->id ? Aig_{0, b, a} : Aig_{0, a, b};
  return reinterpret_cast<uint64_t>(insert(&node));
}

uint64_t AigManager::aig_nosimpl_and(uint64_t a, uint64_t b) {
  return make_and_node(a, b);
}

uint64_t AigManager::aig_and(uint64_t a, uint64_t b) {
  // Every level-3 rewrite replaces an operand by a child of its node, whose
  // id is smaller, so the loop ends.
  for (;;) {
    if (const uint64_t r = simplify_1(a, b)) return r;
    if (const uint64_t r = simplify_2(a, b)) return r;
    if (!simplify_3(a, b)) break;
  }
  return make_and_node(a, b);
}

uint64_t AigManager::simplify_1(uint64_t a, uint64_t b) const {
  if (a == b) return a;
  if (a == false_lit || b == false_lit) return false_lit;
  if (a == true_lit) return b;
  if (b == true_lit) return a;
  return 0;
}

uint64_t AigManager::simplify_2(uint64_t a, uint64_t b) const {
  const Operand x(a);
  const Operand y(b);
  // Contradiction: an operand conjoins the complement of the other.
  if (x.pos() && x.has(lnot(b))) return false_lit;
  if (y.pos() && y.has(lnot(a))) return false_lit;
  // ¬(¬b ∧ z) ∧ b = b, for a leaf b only.
  if (x.neg_and() && y.pos_leaf() && x.has(lnot(b))) return b;
  // (u ∧ v) ∧ (¬u ∧ w) = FALSE.
  if (x.pos_and() && y.pos_and() && clash(x, y)) return false_lit;
  if (x.pos_leaf() && y.neg && y.has(lnot(a))) return a;
  // ¬(u ∧ v) ∧ (¬u ∧ w) = ¬u ∧ w.
  if (x.neg_and() && y.pos_and() && clash(x, y)) return b;
  if (x.pos_and() && y.neg_and() && clash(y, x)) return a;
  // Idempotence one level down: (b ∧ z) ∧ b = b ∧ z.
  if (x.pos() && x.has(b)) return a;
  if (y.pos() && y.has(a)) return b;
  // Resolution: ¬(u ∧ v) ∧ ¬(u ∧ ¬v) = ¬u.
  if (x.neg_and() && y.neg_and()) {
    if (x.c0 == y.c0 && x.c1 == lnot(y.c1)) return lnot(x.c0);
    if (x.c0 == y.c1 && x.c1 == lnot(y.c0)) return lnot(x.c0);
    if (x.c1 == y.c0 && x.c0 == lnot(y.c1)) return lnot(x.c1);
    if (x.c1 == y.c1 && x.c0 == lnot(y.c0)) return lnot(x.c1);
  }
  return 0;
}

bool AigManager::simplify_3(uint64_t& a, uint64_t& b) const {
  const Operand x(a);
  const Operand y(b);
  // ¬(u ∧ v) ∧ v = ¬u ∧ v.
  if (x.neg_and()) {
    if (x.c1 == b) return rewrite(a, x.c0);
    if (x.c0 == b) return rewrite(a, x.c1);
  }
  if (y.neg_and()) {
    if (y.c1 == a) return rewrite(b, y.c0);
    if (y.c0 == a) return rewrite(b, y.c1);
  }
  // ¬(u ∧ v) ∧ (v ∧ w) = ¬u ∧ (v ∧ w).
  if (x.neg_and() && y.pos_and()) {
    if (y.has(x.c1)) return rewrite(a, x.c0);
    if (y.has(x.c0)) return rewrite(a, x.c1);
  }
  if (y.neg_and() && x.pos_and()) {
    if (x.has(y.c1)) return rewrite(b, y.c0);
    if (x.has(y.c0)) return rewrite(b, y.c1);
  }
  return false;
}

void AigManager::aig_get_components(uint64_t lit, bool& neg, Aig_*& node, uint64_t& c0, Aig_*& n0,
                                    bool& neg0, uint64_t& c1, Aig_*& n1, bool& neg1) {
  neg = aig_is_negated(lit);
  node = aig_node(lit);
  if (node->right == 0) {
    c0 = lit;
    n0 = node;
    neg0 = neg;
    c1 = 0;
    n1 = nullptr;
    neg1 = false;
    return;
  }
  c0 = node->left;
  n0 = aig_node(c0);
  neg0 = aig_is_negated(c0);
  c1 = node->right;
  n1 = aig_node(c1);
  neg1 = aig_is_negated(c1);
}

}  // namespace brox
