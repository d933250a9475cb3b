// Exact reordering: dynamic programming over the sets of variables placed
// at the bottom of the range. The size of the levels below a set does not
// depend on the order inside it, so for each set only its cheapest order
// is kept; sets whose lower bound reaches the best size found are pruned.
#include <cstring>

#include "bddpkg/BdpInt.h"
#include "korvu/core/utils/util.h"

namespace {

// The live nodes of a level: its keys without an isolated projection.
inline int level_cost(BdpManager* dd, int l) {
  return static_cast<int>(dd->subtables[l].keys) - (dd->vars[dd->invPerm[l]]->ref == 1);
}
// A level of a variable that nothing uses: only its projection function,
// referenced by the manager alone.
inline bool idle_level(BdpManager* dd, int l) {
  return dd->subtables[l].keys == 1 && dd->vars[dd->invPerm[l]]->ref == 1;
}

// C(m, floor(m / 2)), the most sets of one size among m variables; -1 past
// the 33 variables the method accepts.
int max_binomial(int m) {
  if (m < 0 || m > 33) return -1;
  if (m < 2) return 1;
  double b = static_cast<double>((m + 3) / 2);
  for (double i = b + 1, j = 2; i <= m; i++, j++) {
    b *= i;
    b /= j;
  }
  return static_cast<int>(b);
}

constexpr int kInitialSets = 64;

// A key per variable, combined by exclusive or into the key of a set.
inline uint64_t var_key(int index) {
  uint64_t z = static_cast<uint64_t>(index) + 0x9e3779b97f4a7c15ull;
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
  return z ^ (z >> 31);
}

// The sets of one step: an order of the whole range per set, its cost, the
// live nodes of the set's top level, and the set's key, found again through
// an open-addressing index.
struct SubsetTable {
  int* orders = nullptr;
  int* costs = nullptr;
  int* tops = nullptr;
  uint64_t* keys = nullptr;
  int* slots = nullptr;  // entry numbers, -1 when free
  unsigned slotMask = 0;
  int count = 0;
  int capacity = 0;
  int width = 0;

  // Allocates room for cap sets; on failure the old arrays stay.
  bool allocate(int cap) {
    size_t n = static_cast<size_t>(cap);
    unsigned nslots = 2;
    while (nslots < 2 * n) nslots <<= 1;
    int* o = static_cast<int*>(bdpTryAlloc(sizeof(int) * n * static_cast<size_t>(width)));
    int* c = static_cast<int*>(bdpTryAlloc(sizeof(int) * n));
    int* t = static_cast<int*>(bdpTryAlloc(sizeof(int) * n));
    uint64_t* k = static_cast<uint64_t*>(bdpTryAlloc(sizeof(uint64_t) * n));
    int* sl = static_cast<int*>(bdpTryAlloc(sizeof(int) * nslots));
    if (o == nullptr || c == nullptr || t == nullptr || k == nullptr || sl == nullptr) {
      MMfree(o);
      MMfree(c);
      MMfree(t);
      MMfree(k);
      MMfree(sl);
      return false;
    }
    if (count > 0) {
      memcpy(o, orders, sizeof(int) * static_cast<size_t>(count) * static_cast<size_t>(width));
      memcpy(c, costs, sizeof(int) * static_cast<size_t>(count));
      memcpy(t, tops, sizeof(int) * static_cast<size_t>(count));
      memcpy(k, keys, sizeof(uint64_t) * static_cast<size_t>(count));
    }
    release();
    orders = o;
    costs = c;
    tops = t;
    keys = k;
    slots = sl;
    slotMask = nslots - 1;
    capacity = cap;
    for (unsigned i = 0; i < nslots; i++) slots[i] = -1;
    for (int e = 0; e < count; e++) slots[free_slot(keys[e])] = e;
    return true;
  }
  bool init(int cap, int w) {
    width = w;
    return allocate(cap);
  }
  void release() {
    MMfree(orders);
    MMfree(costs);
    MMfree(tops);
    MMfree(keys);
    MMfree(slots);
  }
  void clear() {
    for (unsigned i = 0; i <= slotMask; i++) slots[i] = -1;
    count = 0;
  }
  int* order(int i) { return orders + static_cast<size_t>(i) * static_cast<size_t>(width); }
  unsigned free_slot(uint64_t key) const {
    unsigned p = static_cast<unsigned>(key) & slotMask;
    while (slots[p] >= 0) p = (p + 1) & slotMask;
    return p;
  }
  // Adds a set; the table grows when full (the binomial bound counts used
  // variables only, and unused ones inside the range can join a set).
  bool add(const int* order, uint64_t key, int cost, int top) {
    if (count == capacity && !allocate(2 * capacity)) return false;
    memcpy(this->order(count), order, sizeof(int) * static_cast<size_t>(width));
    costs[count] = cost;
    tops[count] = top;
    keys[count] = key;
    slots[free_slot(key)] = count;
    count++;
    return true;
  }
};

struct ExactRun {
  BdpManager* dd;
  int lower, upper;
  int size = 0;
  int external = 0;
  int upperBound = 0;
  int* best = nullptr;   // the best order found, top first
  char* mask = nullptr;  // per variable index: in the set being entered
  int* symm = nullptr;   // per variable index: next of its symmetry group
  SubsetTable oldT, newT;

  // Moves the variables of the range into the given order.
  bool shuffle(const int* order) {
    for (int i = 0; i < size; i++) {
      for (int l = dd->perm[order[i]]; l > lower + i; l--)
        if (bdpSwapInPlace(dd, l - 1, l) == 0) return false;
    }
    return true;
  }

  void update_bound() {
    int live = bdp_live(dd);
    if (live >= upperBound) return;
    upperBound = live;
    for (int i = 0; i < size; i++) best[i] = dd->invPerm[lower + i];
  }

  // Nodes of the range referenced from outside it (from above, or by a
  // client), found by taking away the references made inside the range.
  void count_external() {
    BdpNode* sentinel = &dd->sentinel;
    auto inside = [&](BdpNode* c) { return !bdpIsConstant(c) && dd->perm[c->index] <= upper; };
    auto adjust = [&](bool take) {
      for (int l = lower; l <= upper; l++) {
        BdpSubtable* sub = &dd->subtables[l];
        for (unsigned j = 0; j < sub->slots; j++) {
          for (BdpNode* f = sub->buckets[j]; f != sentinel; f = f->next) {
            BdpNode* kids[2] = {f->thenChild, bdpRegular(f->elseChild)};
            for (BdpNode* c : kids) {
              if (!inside(c)) continue;
              if (take)
                bdpSatDec(c->ref);
              else
                bdpSatInc(c->ref);
            }
          }
        }
      }
    };
    adjust(true);
    external = 0;
    for (int l = lower; l <= upper; l++) {
      BdpSubtable* sub = &dd->subtables[l];
      for (unsigned j = 0; j < sub->slots; j++) {
        for (BdpNode* f = sub->buckets[j]; f != sentinel; f = f->next)
          external += f->ref > (f == dd->vars[f->index] ? 1u : 0u);
      }
    }
    adjust(false);
  }

  // A variable some diagram depends on, or whose projection is in use,
  // costs at least one live node wherever it sits.
  bool used(int index) {
    return dd->subtables[dd->perm[index]].keys > 1 || dd->vars[index]->ref > 1;
  }

  // A lower bound on the live size of every order that keeps the set of a
  // table entry at the bottom: its cost, the levels above the range (their
  // size depends only on the set below them), and for the free levels the
  // larger of one node per used variable and the parents that the top
  // level's nodes not referenced from outside need (a node has two
  // children). Everything is taken from the entry itself, not from the
  // order the manager happens to be in.
  int lower_bound(const int* order, int cost, int top, int level) {
    int bound = cost;
    for (int l = 0; l < lower; l++) bound += level_cost(dd, l);
    int a = 0;
    for (int i = 0; i <= level; i++) a += used(order[i]);
    int b = 0;
    if (top > external) b = (top - external + 1) / 2;
    return bound + (a > b ? a : b);
  }

  // A variable with a symmetric partner of larger index still unplaced is
  // not moved down: the partner stands for both.
  bool may_push(int index, int level) {
    for (int i = symm[index]; i != index; i = symm[i])
      if (index < i && dd->perm[i] - lower <= level) return false;
    return true;
  }

  bool enter(const int* order, int level, int cost, int top) {
    uint64_t key = 0;
    for (int i = level; i < size; i++) key ^= var_key(order[i]);
    bool marked = false;
    for (unsigned p = static_cast<unsigned>(key) & newT.slotMask; newT.slots[p] >= 0;
         p = (p + 1) & newT.slotMask) {
      int e = newT.slots[p];
      if (newT.keys[e] != key) continue;
      if (!marked) {
        for (int i = 0; i < size; i++) mask[order[i]] = 0;
        for (int i = level; i < size; i++) mask[order[i]] = 1;
        marked = true;
      }
      const int* other = newT.order(e);
      bool same = true;
      for (int i = level; i < size && same; i++) same = mask[other[i]] != 0;
      if (!same) continue;
      if (cost < newT.costs[e]) {
        memcpy(newT.order(e), order, sizeof(int) * static_cast<size_t>(size));
        newT.costs[e] = cost;
        newT.tops[e] = top;
      }
      return true;
    }
    return newT.add(order, key, cost, top);
  }

  // Extends one set of the previous step by each variable in turn.
  bool extend(int* order, int cost, int top, int level) {
    if (lower_bound(order, cost, top, level) >= upperBound) return true;
    if (!shuffle(order)) return false;
    update_bound();
    for (int j = level; j >= 0; j--) {
      // An unused variable is never moved down. The check needs a variable
      // to move: with none left (j = 0) the set is always entered.
      if (j > 0 && idle_level(dd, lower + j - 1)) continue;
      int levelCost = level_cost(dd, lower + level);
      if (!enter(order, level, cost + levelCost, levelCost)) return false;
      if (j == 0) break;
      if (!may_push(order[j - 1], level)) continue;
      int moved = order[j - 1];
      for (int i = j - 1; i < level; i++) order[i] = order[i + 1];
      order[level] = moved;
      if (!shuffle(order)) return false;
      update_bound();
    }
    return true;
  }

  int run() {
    size = upper - lower + 1;
    int idle = 0;
    for (int l = lower + 1; l < upper; l++) idle += idle_level(dd, l);
    int capacity = max_binomial(size - idle);
    if (capacity < 0) return 0;
    // Pruning keeps most steps far below the bound: the tables start small
    // and grow on demand.
    if (capacity > kInitialSets) capacity = kInitialSets;
    int n = dd->size;
    best = static_cast<int*>(bdpTryAlloc(sizeof(int) * static_cast<size_t>(size)));
    mask = static_cast<char*>(bdpTryAlloc(static_cast<size_t>(n)));
    symm = static_cast<int*>(bdpTryAlloc(sizeof(int) * static_cast<size_t>(n)));
    if (best == nullptr || mask == nullptr || symm == nullptr || !oldT.init(capacity, size) ||
        !newT.init(capacity, size))
      return 0;
    for (int i = 0; i < n; i++) symm[i] = i;
    for (int l = lower; l <= upper; l++) {
      int g = static_cast<int>(dd->subtables[l].groupNext);
      if (g >= lower && g <= upper) symm[dd->invPerm[l]] = dd->invPerm[g];
    }
    count_external();

    // The empty set: the levels below the range are counted once, here.
    int cost = static_cast<int>(dd->constants.keys);
    for (int l = upper + 1; l < n; l++) cost += level_cost(dd, l);
    for (int i = 0; i < size; i++) best[i] = dd->invPerm[lower + i];
    if (!oldT.add(best, 0, cost, -1)) return 0;
    upperBound = bdp_live(dd);

    for (int k = 1; k <= size; k++) {
      int level = size - k;
      newT.clear();
      for (int i = 0; i < oldT.count; i++)
        if (!extend(oldT.order(i), oldT.costs[i], oldT.tops[i], level)) return 0;
      SubsetTable t = oldT;
      oldT = newT;
      newT = t;
    }
    return shuffle(best) ? 1 : 0;
  }

  ~ExactRun() {
    MMfree(best);
    MMfree(mask);
    MMfree(symm);
    oldT.release();
    newT.release();
  }
};

}  // namespace

int bdpExact(BdpManager* dd, int lower, int upper) {
  while (lower < upper && idle_level(dd, lower)) lower++;
  while (lower < upper && idle_level(dd, upper)) upper--;
  if (lower >= upper) return 1;
  if (!bdpSymmSiftingConv(dd, lower, upper)) {
    dd->errorCode = BdpMemoryOut;
    return 0;
  }
  ExactRun run;
  run.dd = dd;
  run.lower = lower;
  run.upper = upper;
  if (run.run()) return 1;
  dd->errorCode = BdpMemoryOut;
  return 0;
}
