// Simulated annealing over variable orders: random exchanges and jumps of
// variables, a worse order kept with a probability that falls with the
// temperature, and the best order seen restored at the end.
#include <cmath>
#include <utility>

#include "bddpkg/BdpInt.h"
#include "korvu/core/utils/util.h"

namespace {

constexpr double kRandMax = 2147483561.0;
// An exchange gives up once the diagrams grew this much past the smallest
// size it saw; annealing uses a fixed factor rather than maxGrowth.
constexpr double kExchangeGrowth = 1.2;

inline double bdp_fraction() {
  return static_cast<double>(Bdp_Random()) / kRandMax;
}

// Swaps levels x and x + 1 and records the step; false when a swap or a
// move record failed (the list built so far stays in moves).
bool bdp_step(BdpManager* dd, int x, BdpMove** moves, int* size) {
  *size = bdpSwapInPlace(dd, x, x + 1);
  if (*size == 0) return false;
  BdpMove* m = bdpNewMove(dd, x, x + 1, 0, *size);
  if (m == nullptr) return false;
  m->next = *moves;
  *moves = m;
  return true;
}

// Keeps a position no better than the start with the annealing
// probability; otherwise goes back along the moves to the best size seen.
int ddAnnealingBackward(BdpManager* dd, int initial, BdpMove* moves, double temp) {
  int best = initial;
  for (BdpMove* m = moves; m != nullptr; m = m->next)
    if (m->size < best) best = m->size;
  if (best == initial) {
    double p = bdp_fraction();
    if (p < std::exp(-static_cast<double>(bdp_live(dd) - initial) / temp)) return 1;
  }
  for (BdpMove* m = moves; m != nullptr; m = m->next) {
    if (bdp_live(dd) == best) return 1;
    if (bdpSwapInPlace(dd, static_cast<int>(m->x), static_cast<int>(m->y)) == 0) return 0;
  }
  return 1;
}

// Ends an exchange or a jump: takes back as annealing does when every
// step succeeded, and gives the move records back.
int bdp_settle(BdpManager* dd, int initial, BdpMove* moves, double temp, bool ok) {
  int result = ok ? ddAnnealingBackward(dd, initial, moves, temp) : 0;
  bdpFreeMoves(dd, moves);
  return result;
}

// Exchanges the variables of levels x < y by the walk of random swapping.
int ddExchange(BdpManager* dd, int x, int y, double temp) {
  BdpMove* moves = nullptr;
  int xRef = x, yRef = y;
  int initial = bdp_live(dd), limit = initial, size = initial;
  bool ok = true;
  for (;;) {
    if (x + 1 == y - 1) {
      ok = bdp_step(dd, x, &moves, &size) && bdp_step(dd, y - 1, &moves, &size) &&
           bdp_step(dd, x, &moves, &size);
      std::swap(x, y);
    } else if (x == y - 1) {
      ok = bdp_step(dd, x, &moves, &size);
      std::swap(x, y);
    } else {
      ok = bdp_step(dd, x, &moves, &size) && bdp_step(dd, y - 1, &moves, &size);
      x++;
      y--;
    }
    if (!ok || x + 1 > yRef || static_cast<double>(size) > kExchangeGrowth * limit) break;
    if (size < limit) limit = size;
  }
  if (ok && y - 1 >= xRef) ok = bdp_step(dd, y - 1, &moves, &size);
  return bdp_settle(dd, initial, moves, temp, ok);
}

// Moves the variable at level x to one end of xLow..xHigh, which x must
// touch, and settles it as annealing does.
int ddJumpingAux(BdpManager* dd, int x, int xLow, int xHigh, double temp) {
  int initial = bdp_live(dd), limit = initial, size = initial;
  int step;
  if (x - 1 < xLow) {
    if (x + 1 > xHigh) return 1;
    step = 1;
  } else if (x + 1 > xHigh) {
    step = -1;
  } else {
    fprintf(dd->err, "Unexpected condition in ddJumping\n");
    return 0;
  }
  BdpMove* moves = nullptr;
  bool ok = true;
  // Down: swap (l, l + 1) from x on; up: from x - 1 back.
  for (int l = step > 0 ? x : x - 1; step > 0 ? l < xHigh : l >= xLow; l += step) {
    ok = bdp_step(dd, l, &moves, &size);
    if (!ok || static_cast<double>(size) > dd->maxGrowth * limit) break;
    if (size < limit) limit = size;
  }
  return bdp_settle(dd, initial, moves, temp, ok);
}

}  // namespace

int bdpAnnealing(BdpManager* dd, int lower, int upper) {
  if (!bdpSifting(dd, lower, upper)) return 0;
  int nvars = upper - lower + 1;
  // A single level has no other order to try.
  if (nvars < 2) return 1;
  int* bestOrder = static_cast<int*>(bdpTryAlloc(sizeof(int) * static_cast<size_t>(nvars)));
  if (bestOrder == nullptr) {
    dd->errorCode = BdpMemoryOut;
    return 0;
  }
  int size = bdp_live(dd);
  int bestCost = size;
  for (int i = 0; i < nvars; i++) bestOrder[i] = dd->invPerm[lower + i];
  double temp = 0.6 * size;
  double maxGen = 15.0 * nvars;
  int c1 = size + 10, c2 = size + 20, c3 = size, c4 = size + 30;
  while (!(temp <= 1.0 && c1 == c2 && c2 == c3 && c3 == c4)) {
    int gens = static_cast<int>(maxGen);
    for (int g = 0; g < gens; g++) {
      int x = static_cast<int>(Bdp_Random() % nvars), y;
      do {
        y = static_cast<int>(Bdp_Random() % nvars);
      } while (x == y);
      x += lower;
      y += lower;
      if (x > y) std::swap(x, y);
      double p = bdp_fraction();
      int ok;
      if (p < 0.4)
        ok = ddExchange(dd, x, y, temp);
      else if (p < 0.76)
        ok = ddJumpingAux(dd, y, x, y, temp);
      else
        ok = ddJumpingAux(dd, x, x, y, temp);
      if (!ok) {
        MMfree(bestOrder);
        return 0;
      }
      size = bdp_live(dd);
      if (size < bestCost) {
        bestCost = size;
        for (int i = 0; i < nvars; i++) bestOrder[i] = dd->invPerm[lower + i];
      }
    }
    c1 = c2;
    c2 = c3;
    c3 = c4;
    c4 = bdp_live(dd);
    double oldTemp = temp;
    temp *= 0.9;
    if (temp >= 1.0) maxGen = maxGen * std::log(temp) / std::log(oldTemp);
  }
  for (int i = 0; i < nvars; i++) {
    for (int l = dd->perm[bestOrder[i]]; l > lower + i; l--) {
      if (bdpSwapInPlace(dd, l - 1, l) == 0) {
        MMfree(bestOrder);
        return 0;
      }
    }
  }
  MMfree(bestOrder);
  return 1;
}
