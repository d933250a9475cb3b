/*
 * Grows a random text top down from a size budget n: random_text() gives a literal below 2 and
 * otherwise hands over to sere() or formula(), which pick an operator and divide the budget among
 * the operands. formula() may descend into sere(), but not the other way round. The choices share
 * one generator, so adding, removing or reordering a draw changes the text that a given seed
 * yields.
 */
#include "tabri/core/sugar/sugarRandom.h"

#include <cstdlib>
#include <string>

#include "korvu/core/utils/util.h"

namespace {

double draw() {
  return rand() / 2147483647.0;
}

std::string literal(int atoms, int mode) {
  const bool positive = mode < 0 || SugarRand(2) != 0;
  const int64_t i = SugarRand(atoms + 1);
  if (i == atoms) return positive ? "TRUE" : "FALSE";
  return (positive ? "p" : "!p") + std::to_string(i);
}

// With bounds 2 and 5 the result is "..5", "2.." or "2..5", the last about half the time. Bounds
// that do not span a range give the single number lo.
std::string range_text(int64_t lo, int64_t hi) {
  if (hi <= lo) return std::to_string(lo);
  const int64_t l = SugarRand(4);
  if (l == 0) return ".." + std::to_string(hi);
  if (l == 3) return std::to_string(lo) + "..";
  return std::to_string(lo) + ".." + std::to_string(hi);
}

std::string random_text(int n, int k, int c);

std::string sere(int n, int k) {
  if (n == 2 && SugarRand(5) == 1) {
    const int64_t v = SugarRand(7);
    const int64_t lo = v + 1;
    const int64_t hi = SugarRand(8) + 1 + v;
    const std::string range = range_text(lo, hi);
    const std::string op = SugarRand(2) <= 0 ? "=" : "->";
    const int64_t i = SugarRand(k + 1);
    const std::string atom = i == k ? "TRUE" : "p" + std::to_string(i);
    return atom + "[" + op + range + "]";
  }
  const int64_t e = SugarRand(10);
  const double f = draw();
  if (e > 7) {
    const double h = draw();
    std::string suffix;
    // Two times in three the repetition is unbounded, otherwise it is counted from a lower bound
    // that may be 0.
    if (static_cast<int64_t>(3 * f) != 0) {
      suffix = static_cast<int64_t>(2 * h) != 0 ? "[*]" : "[+]";
    } else {
      const int64_t lo = static_cast<int64_t>(8 * h);
      const int64_t hi = SugarRand(8) + lo;
      suffix = hi <= lo ? "[*" + std::to_string(lo) + "]" : "[*" + range_text(lo, hi) + "]";
    }
    return "{" + random_text(n - 1, k, 0) + "}" + suffix;
  }
  // With n 5 and f 0.5 the left side gets 2 and the right side 3. The sides are built in separate
  // statements, which fixes the order of their draws.
  const int m = static_cast<int>(n * f);
  const std::string l = random_text(m, k, 0);
  const std::string r = random_text(n - m, k, 0);
  if (e <= 3) return l + ";" + r;
  if (e == 4) return "{" + l + "}:{" + r + "}";
  if (e == 5) return "{" + l + "}&&{" + r + "}";
  if (e == 6) return "{" + l + "}|{" + r + "}";
  return "{" + l + "}&{" + r + "}";
}

std::string formula(int n, int k, int c) {
  if (n == 2) return "X!(" + literal(k, c) + ")";
  const double a = draw();
  const double b = draw();
  if (static_cast<int64_t>(3 * a) > 1) {
    const int64_t f = static_cast<int64_t>(6 * b);
    if (f <= 2) return "X!(" + random_text(n - 1, k, c) + ")";
    const char* op = f == 3 ? "always" : f == 4 ? "eventually!" : "never";
    return std::string(op) + "{" + random_text(n - 1, k, 0) + "}";
  }
  // n is at least 3 here, so one unit pays for the operator and the rest is split: for n 6 and m
  // 2, the right side gets 3.
  const int m = static_cast<int>(SugarRand(n - 2)) + 1;
  const int64_t g = static_cast<int64_t>(10 * b);
  // g is drawn before the operands because it decides their kind: two formulas below 8, a SERE and
  // a formula at 8, two SEREs above.
  const std::string l = random_text(m, k, g < 8 ? 1 : 0);
  const std::string r = random_text(n - 1 - m, k, g < 9 ? 1 : 0);
  if (g <= 1) return "[(" + l + ")U(" + r + ")]";
  if (g <= 3) return "[(" + l + ")V(" + r + ")]";
  if (g <= 5) return "(" + l + ")||(" + r + ")";
  if (g <= 7) return "(" + l + ")&&(" + r + ")";
  if (g == 8) return "{" + l + "}(" + r + ")";
  return "{" + l + "}|" + (SugarRand(2) != 0 ? "-" : "=") + ">{" + r + "}!";
}

std::string random_text(int n, int k, int c) {
  if (n < 2) return literal(k, c);
  return c != 0 ? formula(n, k, c) : sere(n, k);
}

}  // namespace

int64_t SugarRand(int64_t n) {
  return static_cast<int64_t>(static_cast<double>(n) * draw());
}

char* Sugar_FormulaRandom(int size, int atoms, int mode) {
  return util_strsav(random_text(size, atoms, mode).c_str());
}
