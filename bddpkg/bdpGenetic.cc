// Genetic reordering: a population of orders, each built and sifted in the
// manager, improved by partially matched crossovers of parents chosen by
// roulette; a child replaces the largest individual when it is smaller.
#include <cstring>

#include "bddpkg/BdpInt.h"
#include "korvu/core/utils/st.h"
#include "korvu/core/utils/util.h"

namespace {

constexpr double kWheelRandMax = 2147483561.0;

// The state of one run, process-wide scratch: a run ends before the next
// one starts and nothing is kept between runs.
int numvars;
int popsize;
int* storedd;        // popsize + 2 rows of numvars + 1 ints: an order, then its size
int* repeat;         // per row, how many rows hold its order (0 for the copies)
st_table* computed;  // order -> row that holds it
int cross;
int large;

inline int* row_of(int i) {
  return storedd + static_cast<size_t>(i) * static_cast<size_t>(numvars + 1);
}
inline int& size_of(int i) {
  return row_of(i)[numvars];
}

int array_compare(const void* a, const void* b) {
  return memcmp(a, b, sizeof(int) * static_cast<size_t>(numvars)) != 0;
}

int array_hash(const void* p, int modulus) {
  const int* order = static_cast<const int*>(p);
  uint32_t h = 0;
  for (int i = 0; i < numvars; i++) h = h * 997u + static_cast<uint32_t>(order[i]);
  int v = static_cast<int>(h);
  // |INT_MIN| does not fit: its residue is taken in unsigned arithmetic.
  unsigned mag = v < 0 ? 0u - static_cast<unsigned>(v) : static_cast<unsigned>(v);
  return static_cast<int>(mag % static_cast<unsigned>(modulus));
}

// The row already holding the order of row i, or -1.
int find_computed(int i) {
  int index;
  return st_lookup_int(computed, row_of(i), &index) ? index : -1;
}

// Records row i's order: counted on the row that holds it, or entered.
int enter_computed(int i) {
  int holder = find_computed(i);
  if (holder >= 0) {
    repeat[holder]++;
    return 1;
  }
  if (st_insert(computed, row_of(i), reinterpret_cast<void*>(static_cast<intptr_t>(i))) ==
      ST_OUT_OF_MEM)
    return 0;
  repeat[i]++;
  return 1;
}

// Places the order of a row in the manager, sifts it, and stores the order
// and size reached in the row.
int build_dd(BdpManager* dd, int row, int lower, int upper) {
  int* order = row_of(row);
  if (computed != nullptr) {
    int holder = find_computed(row);
    if (holder >= 0) {
      order[numvars] = size_of(holder);
      return 1;
    }
  }
  // An order far worse than the start is only placed in part: sifting
  // repairs the rest at less cost.
  int limit = 20 * size_of(0);
  for (int j = 0; j < numvars; j++) {
    int size = bdp_live(dd);
    for (int l = dd->perm[order[j]]; l > lower + j; l--) {
      size = bdpSwapInPlace(dd, l - 1, l);
      if (size == 0) return 0;
    }
    if (size > limit) break;
  }
  if (!bdpSifting(dd, lower, upper)) return 0;
  for (int i = 0; i < numvars; i++) order[i] = dd->invPerm[lower + i];
  order[numvars] = bdp_live(dd);
  return 1;
}

// A row drawn with probability proportional to 1 / its size.
int roulette(const double* wheel) {
  double spin = wheel[popsize - 1] * (static_cast<double>(Bdp_Random()) / kWheelRandMax);
  for (int i = 0; i < popsize; i++)
    if (spin <= wheel[i]) return i;
  return popsize - 1;
}

// Fills the positions from cut2 round to before cut1 of child from parent,
// following the matching of the copied section where a variable is taken.
void pmx_fill(const int* parent, int* child, int* where, int cut1, int cut2) {
  for (int i = cut2; i != cut1; i = (i + 1) % numvars) {
    int v = parent[i];
    while (where[v] >= 0) v = parent[where[v]];
    child[i] = v;
    where[v] = i;
  }
}

int make_random_rows(BdpManager* dd, int lower) {
  char* used = static_cast<char*>(bdpTryAlloc(static_cast<size_t>(numvars)));
  if (used == nullptr) return 0;
  for (int i = 2; i < popsize; i++) {
    memset(used, 0, static_cast<size_t>(numvars));
    int* order = row_of(i);
    for (int j = 0; j < numvars; j++) {
      int offset;
      do {
        offset = static_cast<int>(Bdp_Random() % numvars);
      } while (used[offset]);
      used[offset] = 1;
      order[j] = dd->invPerm[lower + offset];
    }
  }
  MMfree(used);
  return 1;
}

// One crossover of two parents drawn by roulette, whose children may
// replace the largest individuals.
int crossover(BdpManager* dd, int lower, int upper, double* wheel, int* where) {
  double total = 0.0;
  for (int i = 0; i < popsize; i++) {
    total += 1.0 / size_of(i);
    wheel[i] = total;
  }
  int p1 = roulette(wheel), p2;
  do {
    p2 = roulette(wheel);
  } while (p2 == p1);
  int cut1 = static_cast<int>(Bdp_Random() % numvars), cut2;
  do {
    cut2 = static_cast<int>(Bdp_Random() % numvars);
  } while (cut2 == cut1);
  const int* first = row_of(p1);
  const int* second = row_of(p2);
  int* childA = row_of(popsize);
  int* childB = row_of(popsize + 1);
  for (int pass = 0; pass < 2; pass++) {
    int* child = pass == 0 ? childA : childB;
    const int* copied = pass == 0 ? second : first;
    const int* filler = pass == 0 ? first : second;
    for (int v = 0; v < dd->size; v++) where[v] = -1;
    for (int i = cut1; i != cut2; i = (i + 1) % numvars) {
      child[i] = copied[i];
      where[child[i]] = i;
    }
    pmx_fill(filler, child, where, cut1, cut2);
  }
  for (int c = popsize; c < popsize + 2; c++) {
    if (!build_dd(dd, c, lower, upper)) return 0;
    large = -1;
    for (int i = 0; i < popsize; i++)
      if (repeat[i] <= 1 && (large < 0 || size_of(i) >= size_of(large))) large = i;
    if (large < 0 || size_of(c) >= size_of(large)) continue;
    int holder = find_computed(large);
    if (holder < 0) return 0;
    if (--repeat[holder] == 0) {
      void* key = row_of(large);
      st_delete(computed, &key, nullptr);
    }
    memcpy(row_of(large), row_of(c), sizeof(int) * static_cast<size_t>(numvars + 1));
    if (!enter_computed(large)) return 0;
  }
  return 1;
}

int bdp_ga_run(BdpManager* dd, int lower, int upper, double* wheel, int* where) {
  int* order = row_of(0);
  for (int i = 0; i < numvars; i++) order[i] = dd->invPerm[lower + i];
  order[numvars] = bdp_live(dd);
  if (!enter_computed(0)) return 0;
  int* reversed = row_of(1);
  for (int i = 0; i < numvars; i++) reversed[i] = order[numvars - 1 - i];
  if (!make_random_rows(dd, lower)) return 0;
  for (int i = 1; i < popsize; i++) {
    if (!build_dd(dd, i, lower, upper)) return 0;
    if (!enter_computed(i)) return 0;
  }
  cross = dd->numberXovers != 0 ? dd->numberXovers : (3 * numvars < 60 ? 3 * numvars : 60);
  for (int m = 0; m < cross; m++)
    if (!crossover(dd, lower, upper, wheel, where)) return 0;
  int best = 0;
  for (int i = 1; i < popsize; i++)
    if (size_of(i) < size_of(best)) best = i;
  st_free_table(computed);
  computed = nullptr;
  return build_dd(dd, best, lower, upper);
}

}  // namespace

int bdpGa(BdpManager* dd, int lower, int upper) {
  if (!bdpSifting(dd, lower, upper)) return 0;
  numvars = upper - lower + 1;
  // With fewer than two levels every order is the current one.
  if (numvars < 2) return 1;
  popsize = dd->populationSize != 0 ? dd->populationSize : (3 * numvars < 120 ? 3 * numvars : 120);
  if (popsize < 4) popsize = 4;
  size_t cells = static_cast<size_t>(popsize + 2) * static_cast<size_t>(numvars + 1);
  storedd = static_cast<int*>(bdpTryAlloc(sizeof(int) * cells));
  repeat = static_cast<int*>(bdpTryAlloc(sizeof(int) * static_cast<size_t>(popsize + 2)));
  double* wheel = static_cast<double*>(bdpTryAlloc(sizeof(double) * static_cast<size_t>(popsize)));
  int* where = static_cast<int*>(bdpTryAlloc(sizeof(int) * static_cast<size_t>(dd->size)));
  computed = st_init_table(array_compare, array_hash);
  int result = 0;
  if (storedd == nullptr || repeat == nullptr || wheel == nullptr || where == nullptr ||
      computed == nullptr) {
    dd->errorCode = BdpMemoryOut;
  } else {
    memset(repeat, 0, sizeof(int) * static_cast<size_t>(popsize + 2));
    result = bdp_ga_run(dd, lower, upper, wheel, where);
  }
  if (computed != nullptr) st_free_table(computed);
  computed = nullptr;
  MMfree(storedd);
  MMfree(repeat);
  MMfree(wheel);
  MMfree(where);
  storedd = nullptr;
  repeat = nullptr;
  return result;
}
