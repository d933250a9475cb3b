// Exact reordering: dynamic programming over the sets of variables placed
// at the bottom of the range. The size of the levels below a set does not
// depend on the order inside it, so for each set only its cheapest order
// is kept; sets whose lower bound reaches the best size found are pruned.
#include <cstring>

#include "bddpkg/BdpInt.h"
#include "korvu/core/utils/util.h"

namespace {

inline int bdp_live(BdpManager* dd) {
  return static_cast<int>(dd->keys) - dd->isolated;
}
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

// The sets of one step: an order of the whole range per set, and its cost.
struct SubsetTable {
  int* orders = nullptr;
  int* costs = nullptr;
  int count = 0;
  int capacity = 0;
  int width = 0;

  bool init(int cap, int w) {
    width = w;
    capacity = cap;
    orders = static_cast<int*>(bdpTryAlloc(sizeof(int) * static_cast<size_t>(cap) * w));
    costs = static_cast<int*>(bdpTryAlloc(sizeof(int) * static_cast<size_t>(cap)));
    return orders != nullptr && costs != nullptr;
  }
  void release() {
    MMfree(orders);
    MMfree(costs);
  }
  int* order(int i) { return orders + static_cast<size_t>(i) * width; }
  // Room for one more set. The binomial bound counts used variables only;
  // an unused variable inside the range can still join a set, so the table
  // grows rather than overflow.
  bool reserve() {
    if (count < capacity) return true;
    int cap = 2 * capacity;
    int* o = static_cast<int*>(bdpTryAlloc(sizeof(int) * static_cast<size_t>(cap) * width));
    int* c = static_cast<int*>(bdpTryAlloc(sizeof(int) * static_cast<size_t>(cap)));
    if (o == nullptr || c == nullptr) {
      MMfree(o);
      MMfree(c);
      return false;
    }
    memcpy(o, orders, sizeof(int) * static_cast<size_t>(count) * width);
    memcpy(c, costs, sizeof(int) * static_cast<size_t>(count));
    release();
    orders = o;
    costs = c;
    capacity = cap;
    return true;
  }
};

struct ExactRun {
  BdpManager* dd;
  int lower, upper;
  int size = 0;
  int roots = 0;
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

  // Nodes of the range that no node of the range above points to, other
  // than projection functions.
  void count_roots() {
    BdpNode* sentinel = &dd->sentinel;
    auto marked = [](BdpNode* p) { return (reinterpret_cast<uintptr_t>(p) & 1) != 0; };
    auto unmark = [](BdpNode* p) { return bdpRegular(p); };
    auto mark = [&](BdpNode* child) {
      if (bdpIsConstant(child) || dd->perm[child->index] > upper) return;
      child->next = bdpComplement(child->next);
    };
    roots = 0;
    for (int l = lower; l <= upper; l++) {
      BdpSubtable* sub = &dd->subtables[l];
      for (unsigned j = 0; j < sub->slots; j++) {
        for (BdpNode* f = sub->buckets[j]; f != sentinel; f = unmark(f->next)) {
          if (!marked(f->next) && f != dd->vars[f->index]) roots++;
          mark(f->thenChild);
          mark(bdpRegular(f->elseChild));
        }
      }
    }
    for (int l = lower; l <= upper; l++) {
      BdpSubtable* sub = &dd->subtables[l];
      for (unsigned j = 0; j < sub->slots; j++) {
        for (BdpNode* f = sub->buckets[j]; f != sentinel; f = f->next) f->next = unmark(f->next);
      }
    }
  }

  int lower_bound(const int* order, int cost, int level) {
    int bound = cost;
    for (int l = 0; l < lower; l++) bound += level_cost(dd, l);
    int a = 0;
    for (int i = 0; i <= level; i++)
      if (dd->subtables[lower + i].keys > 1 || dd->vars[order[i]]->ref > 1) a++;
    int b = 0;
    int next = lower + level + 1;
    if (next < dd->size) {
      int index = level + 1 < size ? order[level + 1] : dd->invPerm[upper + 1];
      b = static_cast<int>(dd->subtables[next].keys) - roots - (dd->vars[index]->ref > 1);
    }
    return bound + (a > b ? a : b);
  }

  // A variable with a symmetric partner of larger index still unplaced is
  // not moved down: the partner stands for both.
  bool may_push(int index, int level) {
    for (int i = symm[index]; i != index; i = symm[i])
      if (index < i && dd->perm[i] - lower <= level) return false;
    return true;
  }

  bool enter(const int* order, int level, int cost) {
    for (int i = 0; i < size; i++) mask[order[i]] = 0;
    for (int i = level; i < size; i++) mask[order[i]] = 1;
    for (int e = 0; e < newT.count; e++) {
      const int* other = newT.order(e);
      bool same = true;
      for (int i = level; i < size && same; i++) same = mask[other[i]] != 0;
      if (!same) continue;
      if (cost < newT.costs[e]) {
        memcpy(newT.order(e), order, sizeof(int) * static_cast<size_t>(size));
        newT.costs[e] = cost;
      }
      return true;
    }
    if (!newT.reserve()) return false;
    memcpy(newT.order(newT.count), order, sizeof(int) * static_cast<size_t>(size));
    newT.costs[newT.count++] = cost;
    return true;
  }

  // Extends one set of the previous step by each variable in turn.
  bool extend(int* order, int cost, int level) {
    if (lower_bound(order, cost, level) >= upperBound) return true;
    if (!shuffle(order)) return false;
    update_bound();
    for (int j = level; j >= 0; j--) {
      // An unused variable is never moved down. The check needs a variable
      // to move: with none left (j = 0) the set is always entered.
      if (j > 0 && idle_level(dd, lower + j - 1)) continue;
      if (!enter(order, level, cost + level_cost(dd, lower + level))) return false;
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
    count_roots();

    // The empty set: the levels below the range are counted once, here.
    int cost = static_cast<int>(dd->constants.keys);
    for (int l = upper + 1; l < n; l++) cost += level_cost(dd, l);
    for (int i = 0; i < size; i++) best[i] = oldT.order(0)[i] = dd->invPerm[lower + i];
    oldT.costs[0] = cost;
    oldT.count = 1;
    upperBound = bdp_live(dd);

    for (int k = 1; k <= size; k++) {
      int level = size - k;
      newT.count = 0;
      for (int i = 0; i < oldT.count; i++)
        if (!extend(oldT.order(i), oldT.costs[i], level)) return 0;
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
