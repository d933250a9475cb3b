/*
 * Checks how and/or graphs over integer literals are turned into clauses. The tests build graphs
 * with Clg_Lit, Clg_Conj and Clg_Disj, and extract() runs Clg_Extract, which passes one clause per
 * call to a callback. Results are compared as nested vectors, so the order of the clauses and of
 * the literals inside them both count. No test frees its nodes; the fixture's destructor makes one
 * Clg_Free call instead.
 */
#include <gtest/gtest.h>

#include <vector>

#include "tabri/core/rbc/clg/clg.h"
#include "tests/unit/tabri/core/rbc/rbc_test_env.h"

namespace {

using rbctest::Clauses;

void collect(void* data, int* clause, int len) {
  // Copies the literals, so the result does not depend on the caller's buffer after the callback
  // returns.
  static_cast<Clauses*>(data)->push_back(std::vector<int>(clause, clause + len));
}

class ClgTest : public ::testing::Test {
 protected:
  ~ClgTest() override { Clg_Free(nullptr); }
  Clauses extract(clause_graph g, int type = CLG_EXTRACT_DEFINITIONS) {
    Clauses out;
    Clg_Extract(te.env, g, type, collect, &out);
    return out;
  }
  rbctest::TestEnv te;
};

TEST_F(ClgTest, NullOperandsAndSizes) {
  clause_graph g = Clg_Lit(4);
  EXPECT_EQ(Clg_Conj(nullptr, g), g);
  EXPECT_EQ(Clg_Disj(g, nullptr), g);
  EXPECT_EQ(Clg_Conj(nullptr, nullptr), nullptr);
  EXPECT_EQ(Clg_Size(nullptr), 0);
  clause_graph a = Clg_Lit(1), b = Clg_Lit(2), c = Clg_Lit(3), d = Clg_Lit(4), e = Clg_Lit(5);
  // Conjunctions add sizes and disjunctions multiply them: 2 on the left times 1 + 2 on the right
  // gives 6.
  EXPECT_EQ(Clg_Size(Clg_Disj(Clg_Conj(a, b), Clg_Conj(c, Clg_Conj(d, e)))), 6);
}

TEST_F(ClgTest, ExtractionTable) {
  struct Case {
    const char* what;
    clause_graph g;
    Clauses expected;
  };
  // A disjunction distributes over conjunctions. The smaller operand leads, as in {2, 3}; on a tie
  // the right one leads and varies slowest, as in the product row.
  std::vector<Case> cases = {
      {"tautology", Clg_Disj(Clg_Lit(1), Clg_Lit(-1)), {}},
      {"duplicate", Clg_Disj(Clg_Lit(2), Clg_Lit(2)), {{2}}},
      {"order",
       Clg_Conj(Clg_Lit(1), Clg_Disj(Clg_Lit(2), Clg_Conj(Clg_Lit(3), Clg_Lit(4)))),
       {{1}, {2, 3}, {2, 4}}},
      {"tie: right first", Clg_Disj(Clg_Lit(7), Clg_Lit(8)), {{8, 7}}},
      {"product",
       Clg_Disj(Clg_Conj(Clg_Lit(1), Clg_Lit(2)), Clg_Conj(Clg_Lit(3), Clg_Lit(4))),
       {{3, 1}, {3, 2}, {4, 1}, {4, 2}}},
      // Labels 10 and 11 are ordinary literals in leaves.
      {"label-like literals", Clg_Conj(Clg_Lit(10), Clg_Lit(11)), {{10}, {11}}},
  };
  for (const Case& c : cases) EXPECT_EQ(extract(c.g), c.expected) << c.what;
}

TEST_F(ClgTest, CodedExtraction) {
  // The packed form codes v as 2v and -v as 2v + 1, so 5 becomes 10 and -3 becomes 7. Equal
  // clauses are both kept, unlike equal literals within a clause.
  EXPECT_EQ(extract(Clg_Disj(Clg_Lit(-3), Clg_Conj(Clg_Lit(5), Clg_Lit(5))), CLG_EXTRACT_PACKED),
            (Clauses{{7, 10}, {7, 10}}));
  EXPECT_EQ(extract(Clg_Disj(Clg_Lit(-3), Clg_Lit(5)), CLG_EXTRACT_PACKED), (Clauses{{10, 7}}));
  EXPECT_EQ(extract(Clg_Disj(Clg_Lit(-3), Clg_Lit(3)), CLG_EXTRACT_PACKED), (Clauses{}));
}

TEST_F(ClgTest, BadExtractTypeIsAnInternalError) {
  std::string err;
  EXPECT_FALSE(te.protect([&] { extract(Clg_Lit(1), 23); }, &err));
  EXPECT_NE(err.find("Clg_Extract: Bad extract type\n"), std::string::npos);
}

// A deep conjunction is enumerated without recursion.
TEST_F(ClgTest, DeepGraphsAreExtracted) {
  clause_graph g = nullptr;
  // The null start makes the first disjunction the whole graph. Literals i and -(i + 1) are not
  // complementary, so no clause is dropped as a tautology.
  for (int i = 1; i <= 200000; ++i) g = Clg_Conj(g, Clg_Disj(Clg_Lit(i), Clg_Lit(-i - 1)));
  size_t count = 0;
  Clg_Extract(
      te.env, g, CLG_EXTRACT_SIGNED, [](void* d, int*, int len) { *static_cast<size_t*>(d) += len == 2; },
      &count);
  EXPECT_EQ(count, 200000u);
}

}  // namespace
