// Window permutation: every order of a window of 2, 3 or 4 adjacent levels
// is tried and the smallest kept, the window sliding down the range once or
// until no window improves any more.
#include <initializer_list>

#include "bddpkg/BdpInt.h"
#include "korvu/core/utils/util.h"

namespace {

// The codes of the window orders, the letters naming the variables at the
// window's levels when it was tried.
enum { ABC = 1, BAC, BCA, CBA, CAB, ACB };
constexpr const char* kWindow4Order[25] = {"",     "ABCD", "ACBD", "CABD", "ACDB", "CBAD", "CADB",
                                           "BACD", "ABDC", "ADCB", "BCAD", "CBDA", "CDAB", "BADC",
                                           "ADBC", "DACB", "BCDA", "CDBA", "DCAB", "BDAC", "DABC",
                                           "BDCA", "DCBA", "DBAC", "DBCA"};
// The walk through all 24 orders: the pair swapped at each step (0 the two
// upper levels, 2 the two lower) and the code of the order it reaches. It
// ends at ACBD, and codes grow with the distance from there.
constexpr int kWindow4Swap[23] = {0, 2, 0, 1, 2, 0, 2, 1, 0, 2, 0, 1,
                                  2, 0, 2, 1, 0, 2, 0, 1, 2, 0, 2};
constexpr int kWindow4Code[23] = {7,  13, 8,  14, 9,  15, 20, 23, 19, 21, 24, 22,
                                  18, 12, 17, 11, 16, 10, 5,  3,  6,  4,  2};

// Tries both orders of levels x and x + 1: code 1 when they stay, 2 when
// they were exchanged, 0 when a swap failed.
int ddPermuteWindow2(BdpManager* dd, int x) {
  int size = bdp_live(dd);
  int res = bdpSwapInPlace(dd, x, x + 1);
  if (res == 0) return 0;
  if (res < size) return 2;
  return bdpSwapInPlace(dd, x, x + 1) == 0 ? 0 : 1;
}

int ddPermuteWindow3(BdpManager* dd, int x) {
  int y = x + 1;
  int best = bdp_live(dd), bestCode = ABC;
  const int pairs[5] = {x, y, x, y, x};
  const int codes[5] = {BAC, BCA, CBA, CAB, ACB};
  for (int i = 0; i < 5; i++) {
    int size = bdpSwapInPlace(dd, pairs[i], pairs[i] + 1);
    if (size == 0) return 0;
    if (size < best) {
      best = size;
      bestCode = codes[i];
    }
  }
  // Back from ACB to the best order by the fewest swaps.
  int back[3], n = 0;
  switch (bestCode) {
    case ABC:
      back[n++] = y;
      break;
    case CAB:
      back[n++] = x;
      break;
    case CBA:
      back[n++] = x, back[n++] = y;
      break;
    case BAC:
      back[n++] = y, back[n++] = x;
      break;
    case BCA:
      back[n++] = x, back[n++] = y, back[n++] = x;
      break;
    default:
      break;
  }
  for (int i = 0; i < n; i++)
    if (bdpSwapInPlace(dd, back[i], back[i] + 1) == 0) return 0;
  return bestCode;
}

int ddPermuteWindow4(BdpManager* dd, int w) {
  int best = bdp_live(dd), bestCode = 1;
  for (int i = 0; i < 23; i++) {
    int size = bdpSwapInPlace(dd, w + kWindow4Swap[i], w + kWindow4Swap[i] + 1);
    if (size == 0) return 0;
    int code = kWindow4Code[i];
    if (size < best || (size == best && code < bestCode)) {
      best = size;
      bestCode = code;
    }
  }
  // Back from ACBD: bubble each letter of the best order into place, which
  // takes exactly as many swaps as the two orders have inversions.
  char cur[5] = {'A', 'C', 'B', 'D', '\0'};
  const char* target = kWindow4Order[bestCode];
  for (int i = 0; i < 4; i++) {
    int p = i;
    while (cur[p] != target[i]) p++;
    for (; p > i; p--) {
      if (bdpSwapInPlace(dd, w + p - 1, w + p) == 0) return 0;
      char t = cur[p];
      cur[p] = cur[p - 1];
      cur[p - 1] = t;
    }
  }
  return bestCode;
}

using Permute = int (*)(BdpManager* dd, int x);
// Marks the windows to try again after the window x ended in the order of
// code; false for a code that names no order (a failed swap).
using Mark = bool (*)(int code, int* events, int nwin, int x);

struct Window {
  int width;
  Permute permute;
  Mark mark;
};

// Marks window x + d for every d of the list that names an existing window.
inline void bdp_mark(int* events, int nwin, int x, std::initializer_list<int> offsets) {
  for (int d : offsets)
    if (x + d >= 0 && x + d < nwin) events[x + d] = 1;
}

bool ddMarks2(int code, int* events, int nwin, int x) {
  if (code == 2) bdp_mark(events, nwin, x, {1, -1});
  return code == 1 || code == 2;
}

bool ddMarks3(int code, int* events, int nwin, int x) {
  switch (code) {
    case ABC:
      return true;
    case BAC:
      bdp_mark(events, nwin, x, {1, -2});
      return true;
    case ACB:
      bdp_mark(events, nwin, x, {2, -1});
      return true;
    case BCA:
    case CBA:
    case CAB:
      bdp_mark(events, nwin, x, {2, 1, -1, -2});
      return true;
    default:
      return false;
  }
}

bool ddMarks4(int code, int* events, int nwin, int x) {
  switch (code) {
    case 1:
      return true;
    case 2:
      bdp_mark(events, nwin, x, {2, -2});
      return true;
    case 3:
    case 5:
    case 10:
      bdp_mark(events, nwin, x, {2, 1, -2, -3});
      return true;
    case 4:
    case 9:
    case 14:
      bdp_mark(events, nwin, x, {3, 2, -1, -2});
      return true;
    case 7:
      bdp_mark(events, nwin, x, {1, -3});
      return true;
    case 8:
      bdp_mark(events, nwin, x, {3, -1});
      return true;
    case 13:
      bdp_mark(events, nwin, x, {3, 1, -1, -3});
      return true;
    default:
      if (code < 1 || code > 24) return false;
      bdp_mark(events, nwin, x, {3, 2, 1, -1, -2, -3});
      return true;
  }
}

constexpr Window kWindows[3] = {{2, ddPermuteWindow2, ddMarks2},
                                {3, ddPermuteWindow3, ddMarks3},
                                {4, ddPermuteWindow4, ddMarks4}};

// A range narrower than the window gets the widest window that fits; a
// single level gets none (0).
const Window* bdp_fit(int width, int low, int high) {
  while (width > 2 && high - low < width - 1) width--;
  return high - low < width - 1 ? nullptr : &kWindows[width - 2];
}

// One slide of the window down the range.
int ddWindow(BdpManager* dd, int low, int high, int width) {
  const Window* w = bdp_fit(width, low, high);
  if (w == nullptr) return 0;
  for (int x = low; x + w->width - 1 <= high; x++)
    if (w->permute(dd, x) == 0) return 0;
  return 1;
}

// Slides until no window changes: a window is tried again only when a
// change next to it may have opened a better order.
int ddWindowConv(BdpManager* dd, int low, int high, int width) {
  const Window* w = bdp_fit(width, low, high);
  if (w == nullptr) return 0;
  int nwin = high - low - w->width + 2;
  int* events = static_cast<int*>(bdpTryAlloc(sizeof(int) * static_cast<size_t>(nwin)));
  if (events == nullptr) {
    dd->errorCode = BdpMemoryOut;
    return 0;
  }
  for (int i = 0; i < nwin; i++) events[i] = 1;
  bool newEvent;
  do {
    newEvent = false;
    for (int x = 0; x < nwin; x++) {
      if (!events[x]) continue;
      int code = w->permute(dd, low + x);
      if (!w->mark(code, events, nwin, x)) {
        MMfree(events);
        return 0;
      }
      if (code != 1) newEvent = true;
      events[x] = 0;
    }
  } while (newEvent);
  MMfree(events);
  return 1;
}

}  // namespace

int bdpWindowReorder(BdpManager* dd, int low, int high, BdpReorderMethod method) {
  if (method < BDP_REORDER_WINDOW2 || method > BDP_REORDER_WINDOW4_CONV) return 0;
  // Windows 2, 3, 4, then their converging forms.
  int width = 2 + (method - BDP_REORDER_WINDOW2) % 3;
  return method >= BDP_REORDER_WINDOW2_CONV ? ddWindowConv(dd, low, high, width)
                                            : ddWindow(dd, low, high, width);
}
