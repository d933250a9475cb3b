/*
 * Keeps the derivation of clauses as a graph of malloc'ed nodes, found through a map from clause
 * reference to node. Resolution nodes are reference counted, while leaves are uncounted and stay
 * until the manager is destroyed. When clauses move to another arena, beginUpdate, update or
 * updateRemaining, and endUpdate must run in that order to carry the map over. On a conflict,
 * buildRefutation joins the stored proofs into one root node, which toTrace prints;
 * debugCheckProof replays the resolution steps below a given node.
 */
#include "cdclsat/ProofManager.h"

#include <algorithm>
#include <cstdlib>
#include <unordered_map>
#include <vector>

namespace Cdcl {

namespace {

// Node layout: a header, then the antecedent handles, then the pivots of
// steps 1 .. n-1. A leaf is the header alone, holding its clause reference.
struct NodeHead {
  uint32_t refOrClause;  // reference count of a resolution node, clause of a leaf
  int32_t n;             // number of antecedents, 0 for a leaf
  uint64_t serial;       // the node's number in creation order, from 1
};

inline NodeHead* head(ProofNode p) {
  return static_cast<NodeHead*>(p);
}
inline ProofNode* antes(ProofNode p) {
  return reinterpret_cast<ProofNode*>(head(p) + 1);
}
// Pivots come after the pointers so that both arrays stay aligned. With 8-byte pointers and n = 3,
// the antecedents start at byte 16, the pivots at byte 40, and the block is 48 bytes long.
inline int32_t* pivots(ProofNode p) {
  return reinterpret_cast<int32_t*>(antes(p) + head(p)->n);
}

void* xmalloc(size_t size) {
  void* mem = ::malloc(size);
  if (mem == nullptr) throw OutOfMemoryException();
  return mem;
}

}  // namespace

ProofManager::ProofManager(Solver* s)
    : solver(s),
      refutation(nullptr),
      clauseProofs(new ClauseProofMap()),
      updatedProofs(nullptr),
      lastSerial(0) {}

ProofManager::~ProofManager() {
  // Has to run while the leaves still exist, because unref reads the header of each antecedent it
  // reaches.
  reset();
  // Resolution nodes first (they only skip leaves), then the leaves, which
  // every live one has exactly one entry for.
  vec<ProofNode> leaves;
  for (int b = 0; b < clauseProofs->bucket_count(); b++) {
    const auto& bucket = clauseProofs->bucket(b);
    for (int i = 0; i < bucket.size(); i++) {
      if (leaf(bucket[i].data))
        leaves.push(bucket[i].data);
      else
        unref(bucket[i].data);
    }
  }
  for (int i = 0; i < leaves.size(); i++) ::free(leaves[i]);
  delete clauseProofs;
  delete updatedProofs;
}

void ProofManager::reset() {
  if (refutation != nullptr) unref(refutation);
  refutation = nullptr;
}

ProofNode ProofManager::mkLeaf(ClauseRef cr) {
  NodeHead* h = static_cast<NodeHead*>(xmalloc(sizeof(NodeHead)));
  h->refOrClause = cr;
  h->n = 0;
  h->serial = ++lastSerial;
  return h;
}

// Takes over one reference to each antecedent without counting it, so callers pass ref(p) or give
// up their own. The new node's count of 1 belongs to the caller. ants must not be empty, and pvts
// needs one entry fewer.
ProofNode ProofManager::mkRes(const vec<int>& pvts, const vec<ProofNode>& ants) {
  int n = ants.size();
  size_t bytes = sizeof(NodeHead) + size_t(n) * sizeof(ProofNode) + size_t(n - 1) * sizeof(int32_t);
  NodeHead* h = static_cast<NodeHead*>(xmalloc(bytes));
  h->refOrClause = 1;
  h->n = n;
  h->serial = ++lastSerial;
  for (int i = 0; i < n; i++) antes(h)[i] = ants[i];
  for (int i = 0; i < n - 1; i++) pivots(h)[i] = pvts[i];
  return h;
}

ProofNode ProofManager::ref(ProofNode p) {
  // In a leaf this field holds the clause reference, so counting there would make it point at
  // another clause.
  if (!leaf(p)) head(p)->refOrClause++;
  return p;
}

void ProofManager::unref(ProofNode p) {
  if (leaf(p)) return;
  if (head(p)->refOrClause >= 2) {
    head(p)->refOrClause--;
    return;
  }
  // Iterative, so that long derivation chains cannot exhaust the stack.
  vec<ProofNode> stack;
  stack.push(p);
  while (stack.size() > 0) {
    ProofNode q = stack.last();
    stack.pop();
    if (leaf(q)) continue;
    if (head(q)->refOrClause-- == 1) {
      // The antecedents are read before the block is freed. One listed twice is pushed twice and
      // loses one count for each.
      for (int i = 0; i < head(q)->n; i++) stack.push(antes(q)[i]);
      ::free(q);
    }
  }
}

bool ProofManager::leaf(ProofNode p) const {
  return head(p)->n == 0;
}

const Clause* ProofManager::cls(ProofNode p) const {
  if (!leaf(p)) return nullptr;
  return &solver->arena[head(p)->refOrClause];
}

uint64_t ProofManager::serial(ProofNode p) const {
  return head(p)->serial;
}

int ProofManager::size(ProofNode p) const {
  return head(p)->n;
}

// Pivot i joins antecedent i + 1 to the result so far, so valid indices end at size(p) - 2.
int ProofManager::pivot(ProofNode p, int i) const {
  return leaf(p) ? -1 : pivots(p)[i];
}

ProofNode ProofManager::ante(ProofNode p, int i) const {
  return leaf(p) ? nullptr : antes(p)[i];
}

bool ProofManager::remove(ClauseRef cr) {
  ProofNode p = lookup(cr);
  // Leaves carry no count that could show whether a resolution node still uses them, so their
  // entry is kept and false is returned.
  if (leaf(p)) return false;
  clauseProofs->remove(cr);
  unref(p);
  return true;
}

bool ProofManager::shared(ClauseRef cr) const {
  ProofNode p;
  if (clauseProofs->elems() == 0 || !clauseProofs->peek(cr, p)) return false;
  // The map entry accounts for one reference, so a count above 1 means that another node or the
  // refutation holds this one too.
  return leaf(p) || head(p)->refOrClause > 1;
}

void ProofManager::beginUpdate() {
  delete updatedProofs;
  updatedProofs = new ClauseProofMap();
  // Relocation moves every entry across.
  updatedProofs->reserve(clauseProofs->elems());
}

void ProofManager::update(ClauseRef newRef, ClauseRef oldRef) {
  ProofNode p = lookup(oldRef);
  // A leaf finds its literals through this reference, so it has to follow the clause to its new
  // place; a resolution node does not store one.
  if (leaf(p)) head(p)->refOrClause = newRef;
  updatedProofs->insert(newRef, p);
  // What is left in clauseProofs is then just the clauses not moved yet, which updateRemaining
  // relies on. The node passes from one map to the other, so its count stays the same.
  clauseProofs->remove(oldRef);
}

void ProofManager::updateRemaining(ClauseAllocator& from, ClauseAllocator& to) {
  // The keys are copied first because update removes entries from the very buckets being walked.
  vec<ClauseRef> rest;
  for (int b = 0; b < clauseProofs->bucket_count(); b++) {
    const auto& bucket = clauseProofs->bucket(b);
    for (int i = 0; i < bucket.size(); i++) rest.push(bucket[i].key);
  }
  for (int i = 0; i < rest.size(); i++) {
    // reloc replaces cr with the new reference, while rest[i] keeps the old one as the key to look
    // up.
    ClauseRef cr = rest[i];
    from.reloc(cr, to);
    update(cr, rest[i]);
  }
}

void ProofManager::endUpdate() {
  delete clauseProofs;
  clauseProofs = updatedProofs;
  updatedProofs = nullptr;
}

void ProofManager::buildRefutation(ClauseRef cr) {
  reset();
  const Solver& s = *solver;
  // A mark means that the variable occurs in the clause derived so far and has still to be
  // resolved away.
  vec<char> marks(s.nVars(), 0);
  vec<int> pvts;
  vec<ProofNode> ants;
  ants.push(ref(lookup(cr)));
  {
    const Clause& c = s.arena[cr];
    for (int i = 0; i < c.size(); i++) marks[var(c[i])] = 1;
  }
  // Going backwards, a reason's other literals were assigned earlier, so their marks land on
  // entries still to be visited and no variable is a pivot twice. With trail a, b, c, conflict (-b
  // -c) and reasons (a), (b -a), (c -a), the pivots are c, b, a, and four antecedents give the
  // empty clause.
  for (int i = s.trail.size() - 1; i >= 0; i--) {
    Var x = var(s.trail[i]);
    if (!marks[x]) continue;
    marks[x] = 0;
    ClauseRef r = s.reason(x);
    // With no reason there is nothing to resolve with, so this literal stays in the clause the
    // proof derives.
    if (r == CRef_Undef) continue;
    pvts.push(x);
    ants.push(ref(lookup(r)));
    const Clause& c = s.arena[r];
    // Starts at 1 because literal 0 of a reason is the one it implied, here the pivot x.
    for (int k = 1; k < c.size(); k++) marks[var(c[k])] = 1;
  }
  refutation = mkRes(pvts, ants);
}

bool ProofManager::toTrace(FILE* out) const {
  if (refutation == nullptr) return false;
  Map<ProofNode, int, ProofHash> ids;
  int next = 1;
  vec<ProofNode> stack;
  stack.push(refutation);
  while (stack.size() > 0) {
    // The node stays on the stack until its antecedents have numbers, so a line refers only to
    // earlier lines. For a root over two leaves, the second leaf is on top and gets 1, the first
    // gets 2, and the root prints as "3 * 2 1 0".
    ProofNode p = stack.last();
    // A shared node can be pushed several times before it is numbered; later copies are dropped
    // here.
    if (ids.has(p)) {
      stack.pop();
      continue;
    }
    if (leaf(p)) {
      stack.pop();
      ids.insert(p, next);
      fprintf(out, "%d", next++);
      const Clause& c = *cls(p);
      for (int i = 0; i < c.size(); i++)
        fprintf(out, " %d", sign(c[i]) ? -(var(c[i]) + 1) : var(c[i]) + 1);
      fprintf(out, " 0 0\n");
      continue;
    }
    bool ready = true;
    for (int i = 0; i < size(p); i++)
      if (!ids.has(ante(p, i))) {
        ready = false;
        stack.push(ante(p, i));
      }
    if (!ready) continue;
    stack.pop();
    ids.insert(p, next);
    fprintf(out, "%d *", next++);
    for (int i = 0; i < size(p); i++) fprintf(out, " %d", ids[ante(p, i)]);
    fprintf(out, " 0\n");
  }
  return true;
}

namespace {

std::vector<int> sortedUnique(std::vector<int> v) {
  std::sort(v.begin(), v.end());
  v.erase(std::unique(v.begin(), v.end()), v.end());
  return v;
}

// Resolves a and b on variable v; false when v does not clash exactly once.
bool resolve(const std::vector<int>& a, const std::vector<int>& b, Var v, std::vector<int>& out) {
  int pos = 0, neg = 0;
  for (int x : a)
    if (var(toLit(x)) == v) (sign(toLit(x)) ? neg : pos)++;
  for (int x : b)
    if (var(toLit(x)) == v) (sign(toLit(x)) ? neg : pos)++;
  // x in one clause and its negation in the other gives 1 and 1. A variable that is missing, or
  // has the same sign in both, fails.
  if (pos != 1 || neg != 1) return false;
  out.clear();
  for (int x : a)
    if (var(toLit(x)) != v) out.push_back(x);
  for (int x : b)
    if (var(toLit(x)) != v) out.push_back(x);
  out = sortedUnique(out);
  return true;
}

}  // namespace

bool ProofManager::debugCheckProof(ProofNode root, const vec<Lit>& expected) const {
  std::unordered_map<ProofNode, std::vector<int>> memo;
  std::vector<ProofNode> stack{root};
  while (!stack.empty()) {
    ProofNode p = stack.back();
    if (memo.count(p)) {
      stack.pop_back();
      continue;
    }
    if (leaf(p)) {
      stack.pop_back();
      const Clause& c = *cls(p);
      std::vector<int> lits;
      for (int i = 0; i < c.size(); i++) lits.push_back(toInt(c[i]));
      memo[p] = sortedUnique(lits);
      continue;
    }
    bool ready = true;
    for (int i = 0; i < size(p); i++)
      if (!memo.count(ante(p, i))) {
        ready = false;
        stack.push_back(ante(p, i));
      }
    if (!ready) continue;
    stack.pop_back();
    // Works on a copy, since other nodes may need the antecedent's own literals later.
    std::vector<int> cur = memo[ante(p, 0)];
    std::vector<int> next;
    for (int i = 1; i < size(p); i++) {
      if (!resolve(cur, memo[ante(p, i)], pivot(p, i - 1), next)) return false;
      cur.swap(next);
    }
    memo[p] = cur;
  }
  std::vector<int> want;
  for (int i = 0; i < expected.size(); i++) want.push_back(toInt(expected[i]));
  // Both sides are sorted and free of duplicates, so the order of literals does not matter; an
  // empty expected clause asks for a full refutation.
  return memo[root] == sortedUnique(want);
}

// When this holds, buildRefutation finds an antecedent for each marked variable on the trail and
// leaves no literal behind for want of a reason.
bool ProofManager::debugCheckReasons() const {
  for (int i = 0; i < solver->trail.size(); i++)
    if (solver->reason(var(solver->trail[i])) == CRef_Undef) return false;
  return true;
}

}  // namespace Cdcl
