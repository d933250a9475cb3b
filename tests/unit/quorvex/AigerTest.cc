/*
 * Drives the AIGER reader and writer with small circuits, given as text or built through
 * construction calls, and checks what comes back. One helper parses a string into an owning
 * pointer and an error text, another serializes a circuit to a string, so round trips can be
 * compared as text. Renumbering changes literals, so the out-of-order circuit is instead simulated
 * before and after, on the same inputs and start values. Malformed texts must each yield a given
 * message.
 */
#include "quorvex/aiger/Aiger.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace quorvex {
namespace {

struct AigerDeleter {
  void operator()(aiger* a) const { aiger_reset(a); }
};
typedef std::unique_ptr<aiger, AigerDeleter> AigerPtr;

// Returns the circuit object even when parsing fails, so callers check err first. It is set to ""
// on success, which lets one string serve several reads.
AigerPtr read(const std::string& text, std::string* err = nullptr) {
  AigerPtr a(aiger_init());
  const char* e = aiger_read_from_string(a.get(), text);
  if (err) *err = e ? e : "";
  return a;
}

// EXPECT rather than ASSERT, because gtest's fatal assertions need a function returning void;
// after a failed write the caller still gets whatever is in out.
std::string write(const aiger* a, aiger_mode mode) {
  std::string out;
  EXPECT_TRUE(aiger_write_to_string(a, mode, out));
  return out;
}

// Two inputs, a latch starting at 0, one with a free start, a gate defined
// after its user, and every property section, with names and a comment.
const char kFull[] =
    "aag 7 2 2 1 2 1 1 1 1\n"
    "2\n4\n"
    "6 14\n"
    "8 13 8\n"
    "14\n"
    "15\n"
    "3\n"
    "2\n"
    "6\n9\n"
    "5\n"
    "14 12 6\n"
    "12 2 4\n"
    "i0 req\n"
    "l1 busy\n"
    "b0 never\n"
    "j0 live\n"
    "c\n"
    "made by hand\n";

TEST(Aiger, AsciiRoundTrip) {
  std::string err;
  AigerPtr a = read(kFull, &err);
  ASSERT_EQ(err, "");
  EXPECT_EQ(a->maxvar, 7u);
  ASSERT_EQ(a->latches.size(), 2u);
  // The latch line "6 14" has no third field, which reads as reset 0; "8 13 8" names the latch
  // itself, which marks a free start.
  EXPECT_EQ(a->latches[0].reset, 0u);
  EXPECT_EQ(a->latches[1].reset, 8u);
  ASSERT_EQ(a->justice.size(), 1u);
  EXPECT_EQ(a->justice[0].lits, (std::vector<unsigned>{6, 9}));
  // The lookup ignores the sign: 15 is the negation of gate 14 and finds that gate, while 4 is an
  // input and gives null.
  ASSERT_NE(aiger_is_and(a.get(), 15), nullptr);
  EXPECT_EQ(aiger_is_and(a.get(), 15)->rhs0, 12u);
  EXPECT_EQ(aiger_is_and(a.get(), 4), nullptr);
  EXPECT_STREQ(aiger_get_symbol(a.get(), 2), "req");
  EXPECT_STREQ(aiger_get_symbol(a.get(), 8), "busy");
  EXPECT_EQ(aiger_get_symbol(a.get(), 4), nullptr);
  // Gate 14 is listed before gate 12, which it reads, and variable 5 is unused, so the numbering
  // is not canonical.
  EXPECT_FALSE(aiger_is_reencoded(a.get()));
  EXPECT_EQ(write(a.get(), aiger_ascii_mode), kFull);
}

// The values of every section's literals along a run, latches indexed by
// position: two circuits that agree here at every step are the same machine.
std::vector<std::vector<bool>> run(const aiger* a, const std::vector<std::vector<bool>>& inputs,
                                   const std::vector<bool>& free_starts) {
  // Indexed by variable, literal / 2. Entry 0 stays false, so literal 0 reads false and literal 1
  // true. Each step needs a value per input, and free_starts one per latch, even for latches with
  // a fixed reset.
  std::vector<bool> value(a->maxvar + 1, false);
  auto lit = [&](unsigned l) { return bool(value[l / 2]) != bool(l & 1); };
  for (size_t k = 0; k < a->latches.size(); ++k) {
    const unsigned r = a->latches[k].reset;
    value[a->latches[k].lit / 2] = r == a->latches[k].lit ? bool(free_starts[k]) : r == 1;
  }
  std::vector<std::vector<bool>> seen;
  for (const std::vector<bool>& step : inputs) {
    for (size_t k = 0; k < a->inputs.size(); ++k) value[a->inputs[k].lit / 2] = step[k];
    // Gates in any order: evaluate until nothing changes.
    for (size_t pass = 0; pass <= a->ands.size(); ++pass)
      for (const aiger_and& g : a->ands) value[g.lhs / 2] = lit(g.rhs0) && lit(g.rhs1);
    // The gates have settled by now: without cycles, each pass fixes at least one more level. In
    // kFull the first pass computes 14 from a stale 12, and the second corrects it.
    std::vector<bool> row;
    for (const std::vector<aiger_symbol>* list :
         {&a->latches, &a->outputs, &a->bad, &a->constraints, &a->fairness})
      for (const aiger_symbol& s : *list) row.push_back(lit(s.lit));
    for (const aiger_symbol& s : a->justice)
      for (unsigned l : s.lits) row.push_back(lit(l));
    seen.push_back(row);
    // Next values are gathered before any latch is overwritten; otherwise a latch fed by another
    // latch would see the new state instead of the current one.
    std::vector<bool> next;
    for (const aiger_symbol& s : a->latches) next.push_back(lit(s.next));
    for (size_t k = 0; k < a->latches.size(); ++k) value[a->latches[k].lit / 2] = next[k];
  }
  return seen;
}

// A circuit out of canonical order is written in binary form renumbered:
// the file reads back in canonical order, keeps names and comment, and is
// the same machine on every run tried.
TEST(Aiger, BinaryFormOfACircuitOutOfOrderIsRenumbered) {
  std::string err;
  AigerPtr a = read(kFull, &err);
  ASSERT_EQ(err, "");
  ASSERT_FALSE(aiger_is_reencoded(a.get()));
  const std::string bin = write(a.get(), aiger_binary_mode);
  // The maximum index drops from 7 to 6 because unused variable 5 disappears: 2 inputs + 2 latches
  // + 2 gates.
  EXPECT_EQ(bin.compare(0, 22, "aig 6 2 2 1 2 1 1 1 1\n"), 0) << bin;
  AigerPtr b = read(bin, &err);
  ASSERT_EQ(err, "");
  EXPECT_TRUE(aiger_is_reencoded(b.get()));
  EXPECT_EQ(aiger_check(b.get()), nullptr);
  EXPECT_STREQ(aiger_get_symbol(b.get(), 2), "req");
  EXPECT_STREQ(aiger_get_symbol(b.get(), 8), "busy");
  ASSERT_EQ(b->comments.size(), 1u);
  unsigned seed = 7;
  // A fixed seed makes each execution try the same runs. The bit comes from position 16 because
  // the low bits of such a generator repeat quickly.
  auto bit = [&seed] { return ((seed = seed * 1103515245u + 12345u) >> 16) & 1; };
  for (int trial = 0; trial < 20; ++trial) {
    std::vector<std::vector<bool>> inputs(6, std::vector<bool>(2));
    for (auto& step : inputs)
      for (size_t k = 0; k < step.size(); ++k) step[k] = bit();
    const std::vector<bool> starts = {bool(bit()), bool(bit())};
    EXPECT_EQ(run(a.get(), inputs, starts), run(b.get(), inputs, starts)) << "trial " << trial;
  }
  // Nothing to renumber into: a gate reading an undefined variable.
  AigerPtr bad(aiger_init());
  aiger_add_input(bad.get(), 4, nullptr);
  // Gate 6 reads literal 2, but only variable 2 (literal 4) is an input.
  aiger_add_and(bad.get(), 6, 4, 2);
  aiger_add_output(bad.get(), 6, nullptr);
  std::string out;
  EXPECT_FALSE(aiger_write_to_string(bad.get(), aiger_binary_mode, out));
}

TEST(Aiger, BinaryRoundTrip) {
  // Canonical order, built through the construction calls.
  AigerPtr a(aiger_init());
  aiger_add_input(a.get(), 2, "x");
  aiger_add_input(a.get(), 4, nullptr);
  aiger_add_latch(a.get(), 6, 9, "q");
  aiger_add_reset(a.get(), 6, 1);
  aiger_add_and(a.get(), 8, 6, 2);
  // Each gate joins the negation of the gate before it with input 4: 10 = 9 & 4, then 12 = 11 & 4,
  // up to 398. The second delta grows to 397 - 4 = 393, past the 127 that fits in one byte of the
  // binary form.
  for (unsigned k = 5; k < 200; ++k) aiger_add_and(a.get(), 2 * k, 2 * k - 1, 4);
  aiger_add_bad(a.get(), 399, nullptr);
  const unsigned just[] = {8};
  aiger_add_justice(a.get(), 1, just, nullptr);
  EXPECT_EQ(aiger_check(a.get()), nullptr);
  ASSERT_TRUE(aiger_is_reencoded(a.get()));
  const std::string bin = write(a.get(), aiger_binary_mode);
  // 196 gates are gate 8 plus k = 5 to 199, and 2 + 1 + 196 gives 199. The compared prefix stops
  // before the justice count.
  EXPECT_EQ(bin.compare(0, 21, "aig 199 2 1 0 196 1 0"), 0);
  std::string err;
  AigerPtr b = read(bin, &err);
  ASSERT_EQ(err, "");
  EXPECT_EQ(write(b.get(), aiger_ascii_mode), write(a.get(), aiger_ascii_mode));

  const std::string path = ::testing::TempDir() + "quorvex_aiger_roundtrip.aig";
  ASSERT_TRUE(aiger_open_and_write_to_file(a.get(), path.c_str()));
  AigerPtr c(aiger_init());
  EXPECT_EQ(aiger_open_and_read_from_file(c.get(), path.c_str()), nullptr);
  EXPECT_EQ(write(c.get(), aiger_ascii_mode), write(a.get(), aiger_ascii_mode));
  std::remove(path.c_str());
}

TEST(Aiger, BadInputsGiveClearErrors) {
  using namespace std::string_literals;
  struct Case {
    // A std::string rather than a char pointer, so that the row with the s suffix keeps its final
    // zero byte.
    std::string text;
    const char* error;
  };
  const Case cases[] = {
      {"", "line 1: expected 'aag' or 'aig' header"},
      {"aag 1 1 0 0\n", "line 1: expected ' '"},
      {"aag 1 2 0 0 0\n2\n4\n", "line 1: maximum variable index below I + L + A"},
      {"aig 3 1 0 0 1\n", "line 1: maximum variable index does not match I + L + A"},
      {"aag 1 1 0 1 0\n2\n6\n", "line 3: output literal 6 exceeds maximum variable index"},
      {"aag 2 1 0 1 0\n2\n4\n", "output literal 4 is undefined"},
      {"aag 2 2 0 0 0\n2\n2\n", "literal 2 defined twice"},
      {"aag 1 1 0 0 0\n3\n", "input literal 3 is negated"},
      {"aag 1 0 1 0 0\n2 2 3\n", "invalid reset value 3 of latch 2"},
      {"aag 2 0 0 0 2\n2 4 1\n4 2 1\n", "cyclic definition of AND gate"},
      {"aag 1 1 0 0 0\n2 \n", "line 2: expected new line"},
      {"aag 1 1 0 0 0\n2\nx1 a\n", "line 3: invalid symbol table entry"},
      {"aag 1 1 0 0 0\n2\ni3 a\n", "line 3: symbol index out of range"},
      {"aag 1 0 0 0 0 0 0 1 0\n0\n", "line 2: empty justice property"},
      {"aag 1 0 0 0 0 0 0 1 0\n999\n2\n", "line 2: justice property size exceeds the file"},
      {"aig 2 1 0 0 1\n\x81\x01", "unexpected end of file in binary AND gates"},
      {"aig 2 1 0 0 1\n\x05\x00"s, "invalid delta in binary AND gate 4"},
      {"aag 99999999999 0 0 0 0\n", "line 1: maximum variable index too large"},
      {"aag 2000000000 0 0 0 0\n", "line 1: maximum variable index too large"},
      {"aig 3000000 1000000 1000000 0 1000000\n", "line 1: file too short for the counts"},
  };
  for (const Case& c : cases) {
    std::string err;
    read(c.text, &err);
    // A substring match, so the expected text may omit a prefix. If a bad input were accepted, err
    // would be empty and the search would fail too.
    EXPECT_NE(err.find(c.error), std::string::npos) << c.text << " gave: " << err;
  }
  AigerPtr a(aiger_init());
  const char* e = aiger_open_and_read_from_file(a.get(), "/nonexistent/dir/x.aag");
  // Must stop here on null, since building a std::string from a null pointer is undefined.
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(std::string(e), "can not open '/nonexistent/dir/x.aag' for reading");
}

}  // namespace
}  // namespace quorvex
