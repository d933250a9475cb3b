// Reader of DIMACS CNF text for the test tooling (the DIMACS driver, the
// fuzz target and the tests). The input is untrusted: every malformed line is
// an error with its line number, never a crash or a huge allocation.
#ifndef TESTS_UNIT_CDCLSAT_DIMACS_H
#define TESTS_UNIT_CDCLSAT_DIMACS_H

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace satcheck {

// The whole file, or false when it cannot be read.
inline bool readFile(const char* path, std::string& text) {
  FILE* in = fopen(path, "rb");
  if (in == nullptr) return false;
  char buffer[1 << 16];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, in)) > 0) text.append(buffer, n);
  bool ok = !ferror(in);
  fclose(in);
  return ok;
}

struct DimacsCnf {
  int nVars = 0;
  int nClauses = 0;
  std::vector<std::vector<int>> clauses;
};

// Variables are literals' absolute values; the solver numbers literals as
// 2 * variable + sign in an int, so no more variables than that can hold.
constexpr long long kDimacsMaxVars = INT_MAX / 2;

// Reads "p cnf VARS CLAUSES" once, before any clause, then exactly CLAUSES
// clauses of nonzero literals ended by 0, each literal within the header's
// variables. Lines starting with "c" are comments; a line starting with "%"
// ends the input (as in the classic benchmark sets). A last clause without
// its 0 is kept. The clause count is held to the header's (unless
// `holdClauseCount` is false) because it is the only sign of a file cut
// short at a clause boundary, which would otherwise be answered as a weaker
// problem; mutated fuzz inputs keep no count and turn it off. Returns "" on
// success, else "line N: reason" (`out` is then partial).
inline std::string parseDimacs(std::string_view text, DimacsCnf& out, bool holdClauseCount = true) {
  out = DimacsCnf();
  bool header = false;
  std::vector<int> clause;
  size_t pos = 0;
  int line = 1;
  auto error = [&](const std::string& why) { return "line " + std::to_string(line) + ": " + why; };
  auto skipBlanks = [&] {
    while (pos < text.size() && text[pos] != '\n' && isspace(static_cast<unsigned char>(text[pos])))
      ++pos;
  };
  // A decimal integer with an optional minus sign; magnitudes beyond every
  // limit below saturate instead of overflowing.
  auto readNumber = [&](long long& value) {
    const long long saturated = 1LL << 40;
    skipBlanks();
    bool negative = pos < text.size() && text[pos] == '-';
    if (negative) ++pos;
    if (pos >= text.size() || !isdigit(static_cast<unsigned char>(text[pos]))) return false;
    value = 0;
    while (pos < text.size() && isdigit(static_cast<unsigned char>(text[pos]))) {
      value = value * 10 + (text[pos++] - '0');
      if (value > saturated) value = saturated;
    }
    if (pos < text.size() && !isspace(static_cast<unsigned char>(text[pos]))) return false;
    if (negative) value = -value;
    return true;
  };
  auto skipLine = [&] {
    while (pos < text.size() && text[pos] != '\n') ++pos;
  };

  while (pos < text.size()) {
    char c = text[pos];
    if (c == '\n') {
      ++pos;
      ++line;
      continue;
    }
    if (isspace(static_cast<unsigned char>(c))) {
      ++pos;
      continue;
    }
    if (c == '%') break;
    if (c == 'c') {
      skipLine();
      continue;
    }
    if (c == 'p') {
      if (header) return error("a second header");
      if (!out.clauses.empty() || !clause.empty()) return error("the header comes after clauses");
      ++pos;
      skipBlanks();
      if (text.substr(pos, 3) != "cnf") return error("the header is not \"p cnf VARS CLAUSES\"");
      pos += 3;
      long long vars, clauses;
      if (!readNumber(vars) || vars < 0 || vars > kDimacsMaxVars || !readNumber(clauses) ||
          clauses < 0 || clauses > INT_MAX)
        return error("the header is not \"p cnf VARS CLAUSES\" with counts up to " +
                     std::to_string(kDimacsMaxVars));
      skipBlanks();
      if (pos < text.size() && text[pos] != '\n') return error("text after the header");
      out.nVars = int(vars);
      out.nClauses = int(clauses);
      header = true;
      continue;
    }
    if (!header) return error("a clause before the \"p cnf\" header");
    long long lit;
    size_t start = pos;
    if (!readNumber(lit)) return error("not a literal");
    if (holdClauseCount && clause.empty() && out.clauses.size() == size_t(out.nClauses))
      return error("more clauses than the header's " + std::to_string(out.nClauses));
    if (lit == 0) {
      out.clauses.push_back(clause);
      clause.clear();
      continue;
    }
    if (lit > out.nVars || -lit > out.nVars)
      return error("literal " + std::string(text.substr(start, pos - start)) +
                   " beyond the header's " + std::to_string(out.nVars) + " variables");
    clause.push_back(int(lit));
  }
  if (!clause.empty()) out.clauses.push_back(clause);
  if (holdClauseCount && out.clauses.size() < size_t(out.nClauses))
    return error("the input ends after " + std::to_string(out.clauses.size()) +
                 " of the header's " + std::to_string(out.nClauses) + " clauses");
  return "";
}

// Renumbers the variables the clauses use densely from 1, in ascending
// order, and returns the original number of each new variable (index 0 is
// unused). A header may declare up to 2^30 variables for a handful of
// clauses, and a solver's tables grow with its variable count: the
// renumbered problem needs memory in proportion to the file. Where every
// declared variable occurs the numbering is the identity.
inline std::vector<int> compactVariables(std::vector<std::vector<int>>& clauses) {
  auto var = [](int lit) { return lit < 0 ? -lit : lit; };
  auto renumber = [&](auto numberOf) {
    for (auto& c : clauses)
      for (int& lit : c) lit = lit < 0 ? -numberOf(-lit) : numberOf(lit);
  };
  std::vector<int> original(1, 0);
  size_t literals = 0;
  int top = 0;
  for (const auto& c : clauses)
    for (int lit : c) {
      ++literals;
      top = std::max(top, var(lit));
    }
  if (size_t(top) <= literals) {
    // A table over the variables is no larger than the clauses, and much
    // faster than searching for every literal.
    std::vector<int> number(size_t(top) + 1, 0);
    for (const auto& c : clauses)
      for (int lit : c) number[var(lit)] = 1;
    for (int v = 1; v <= top; v++)
      if (number[v] != 0) {
        number[v] = int(original.size());
        original.push_back(v);
      }
    renumber([&](int v) { return number[v]; });
    return original;
  }
  for (const auto& c : clauses)
    for (int lit : c) original.push_back(var(lit));
  std::sort(original.begin() + 1, original.end());
  original.erase(std::unique(original.begin(), original.end()), original.end());
  renumber([&](int v) {
    return int(std::lower_bound(original.begin(), original.end(), v) - original.begin());
  });
  return original;
}

}  // namespace satcheck

#endif
