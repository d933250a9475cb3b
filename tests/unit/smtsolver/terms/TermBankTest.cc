/*
 * Checks a hash-consing term store: the same symbol with the same arguments must come back as the
 * same pointer, also after the table grows or terms are removed. The fixture gives a test its own
 * type universe, signature and empty bank, so the expected identifiers and bucket counts depend on
 * the exact order of calls in that test. Removal is driven by a bit vector indexed by term
 * identifier, and numbering resumes after the highest survivor.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "smtsolver/terms/TermBank.h"

namespace {

using brox::DataType;
using brox::Signature;
using brox::Symbol;
using brox::Term_;
using brox::TermBank;
using brox::TypeUniverse;

// Member order matters: sig takes the address of universe and s is created in it, so universe has
// to be declared, and thus constructed, first.
struct TermBankTest : ::testing::Test {
  TypeUniverse universe;
  Signature sig{&universe};
  TermBank bank;
  const DataType* s = universe.make_type("S");

  const Symbol* fun(const char* name, size_t arity) {
    // The vector holds the application type, the argument sorts and then the result sort, hence
    // arity + 1 copies of s: arity 2 appends S, S, S.
    brox::TypeList c{universe.get_application_type()};
    c.insert(c.end(), arity + 1, s);
    return sig.add_symbol(name, universe.make_type(c));
  }
  const Term_* constant(const std::string& name) {
    return bank.make_term(sig.add_symbol(name.c_str(), s), nullptr);
  }
};

TEST_F(TermBankTest, HashConsingAndDenseIdentifiers) {
  const Term_* x = constant("x");
  const Term_* y = constant("y");
  EXPECT_EQ(x->get_id(), 1u);
  EXPECT_EQ(y->get_id(), 2u);
  EXPECT_EQ(constant("x"), x);
  const Symbol* f = fun("f", 2);
  const Term_* args[] = {x, y};
  const Term_* fxy = bank.make_term(f, args);
  EXPECT_EQ(fxy->get_id(), 3u);
  EXPECT_EQ(bank.make_term(f, args), fxy);
  const Term_* rev[] = {y, x};
  const Term_* fyx = bank.make_term(f, rev);
  EXPECT_NE(fyx, fxy);
  EXPECT_EQ(fyx->get_id(), 4u);
  EXPECT_EQ(bank.size(), 4u);
  EXPECT_EQ(fxy->get_child(1), y);
}

TEST_F(TermBankTest, Printing) {
  const Term_* x = constant("x");
  const Symbol* g = fun("g", 1);
  const Term_* gx = bank.make_term(g, &x);
  const Term_* args[] = {x, gx};
  const Term_* t = bank.make_term(fun("f", 2), args);
  EXPECT_EQ(x->to_str(), "x");
  EXPECT_EQ(x->to_shallow_str(), "x");
  EXPECT_EQ(t->to_str(), "(f x (g x))");
  EXPECT_EQ(t->to_shallow_str(), "(f _ _)");

  // Deep terms print without exhausting the stack.
  const Term_* deep = x;
  // One level adds four characters, three for "(g " and one for the closing parenthesis, so 100000
  // levels around the single x give 400001.
  for (int i = 0; i < 100000; ++i) deep = bank.make_term(g, &deep);
  EXPECT_EQ(deep->to_str().size(), 100000 * 4 + 1);
}

// The figures sit right at the limit. With 21 terms in 31 buckets the load is about 0.68, so the
// call that adds c21 does not grow the table. With 22 terms it is about 0.71, and the next call
// grows it although nothing is inserted.
TEST_F(TermBankTest, GrowsPastLoadSevenTenthsBeforeEveryLookup) {
  for (int i = 0; i < 21; ++i) constant("c" + std::to_string(i));
  constant("c0");
  EXPECT_EQ(bank.bucket_count(), 31u);
  constant("c21");
  EXPECT_EQ(bank.size(), 22u);
  EXPECT_EQ(bank.bucket_count(), 31u);
  constant("c0");  // found, but the check runs first
  EXPECT_EQ(bank.bucket_count(), 73u);
}

TEST_F(TermBankTest, RemoveUnseenKeepsMarkedAndRenumbers) {
  std::vector<const Term_*> t;
  for (int i = 1; i <= 9; ++i) t.push_back(constant("c" + std::to_string(i)));
  std::vector<bool> marks(10, false);
  // Identifiers start at 1, so ten marks cover 1 to 9 and slot 0 is unused. The survivors keep
  // identifiers 1 and 5, which is why the next new term gets 6 and not 3.
  marks[1] = marks[5] = true;
  EXPECT_EQ(bank.remove_unseen(marks), 7u);
  EXPECT_EQ(bank.size(), 2u);
  EXPECT_EQ(constant("c1"), t[0]);
  EXPECT_EQ(constant("c5"), t[4]);
  EXPECT_EQ(constant("new")->get_id(), 6u);

  const size_t n = bank.size();
  // An identifier past the end of the vector counts as unmarked, so an empty vector removes
  // everything and numbering restarts at 1.
  EXPECT_EQ(bank.remove_unseen({}), n);
  EXPECT_EQ(bank.size(), 0u);
  EXPECT_EQ(constant("again")->get_id(), 1u);
}

TEST_F(TermBankTest, WideTermsLiveOnTheHeap) {
  const Term_* x = constant("x");
  const Term_* y = constant("y");
  const Symbol* h = fun("h", 5);
  const Term_* args[] = {x, y, x, y, x};
  const Term_* t = bank.make_term(h, args);
  EXPECT_EQ(bank.make_term(h, args), t);
  EXPECT_EQ(t->to_str(), "(h x y x y x)");
  // Three marks reach identifiers 0 to 2, which keeps x and y. The wide term has identifier 3, is
  // dropped, and its number is given out again.
  std::vector<bool> marks(3, true);
  EXPECT_EQ(bank.remove_unseen(marks), 1u);
  EXPECT_EQ(bank.make_term(h, args)->get_id(), 3u);
}

// Thousands of terms through several growths of the table and a removal:
// every lookup gives the term of exactly its head and arguments (terms over
// neighbouring identifiers share home slots and probe past each other), and
// every term is found again as itself.
TEST_F(TermBankTest, TermsAreFoundThroughGrowthAndRemoval) {
  std::vector<const Term_*> leaves;
  for (int i = 0; i < 64; ++i) leaves.push_back(constant("v" + std::to_string(i)));
  const Symbol* f[] = {fun("f1", 1), fun("f2", 2), fun("f3", 3), fun("f5", 5)};
  const size_t arity[] = {1, 2, 3, 5};
  struct Made {
    const Term_* term;
    std::vector<const Term_*> args;
    int fun;
  };
  std::vector<Made> made;
  auto make = [&](int k, std::vector<const Term_*> args) {
    return bank.make_term(f[k], args.data());
  };
  // Applications over neighbouring leaves and over earlier applications.
  for (int round = 0; round < 4000; ++round) {
    const int k = round % 4;
    std::vector<const Term_*> args;
    for (size_t j = 0; j < arity[k]; ++j) {
      const size_t pick = (round * 7 + j * 13) % (leaves.size() + made.size());
      args.push_back(pick < leaves.size() ? leaves[pick] : made[pick - leaves.size()].term);
    }
    const Term_* t = make(k, args);
    ASSERT_EQ(t->get_symbol(), f[k]);
    for (size_t j = 0; j < arity[k]; ++j) ASSERT_EQ(t->get_child(j), args[j]);
    bool known = false;
    // Different rounds may pick the same head and arguments. Recording only new terms keeps the
    // size comparison after the loop exact.
    for (const Made& m : made) known = known || m.term == t;
    if (!known) made.push_back({t, args, k});
  }
  ASSERT_GT(made.size(), 3000u);
  EXPECT_EQ(bank.size(), leaves.size() + made.size());
  EXPECT_GT(bank.bucket_count(), 4u * 1024);
  for (const Made& m : made) ASSERT_EQ(make(m.fun, m.args), m.term);
  // Keep the leaves and every other application whose arguments survive.
  std::vector<bool> marks(made.back().term->get_id() + 1, false);
  for (const Term_* l : leaves) marks[l->get_id()] = true;
  std::vector<Made> kept;
  // One forward pass is enough: arguments are made before the terms that use them, so their marks
  // are settled when they are read here. Keeping a term whose argument is dropped would leave it
  // pointing at a removed term.
  for (size_t i = 0; i < made.size(); ++i) {
    bool args_kept = true;
    for (const Term_* a : made[i].args) args_kept = args_kept && marks[a->get_id()];
    if (i % 2 == 0 && args_kept) {
      marks[made[i].term->get_id()] = true;
      kept.push_back(made[i]);
    }
  }
  const size_t before = bank.size();
  const size_t buckets = bank.bucket_count();
  EXPECT_EQ(bank.remove_unseen(marks), before - leaves.size() - kept.size());
  EXPECT_EQ(bank.size(), leaves.size() + kept.size());
  EXPECT_EQ(bank.bucket_count(), buckets);
  for (const Made& m : kept) ASSERT_EQ(make(m.fun, m.args), m.term);
  for (const Term_* l : leaves) EXPECT_TRUE(bank.owns(l));
  size_t walked = 0;
  for (const Term_* t : bank) {
    EXPECT_TRUE(marks[t->get_id()]);
    ++walked;
  }
  EXPECT_EQ(walked, bank.size());

  // A removed application over leaves is made afresh, with the next
  // identifier.
  size_t g = 1;
  auto over_leaves = [](const Made& m) {
    return std::all_of(m.args.begin(), m.args.end(),
                       [](const Term_* a) { return a->get_arity() == 0; });
  };
  while (g < made.size() && (g % 2 == 0 || !over_leaves(made[g]))) ++g;
  ASSERT_LT(g, made.size());
  const Made& gone = made[g];
  const Term_* again = make(gone.fun, gone.args);
  // Terms enter kept in creation order, so its last entry carries the highest surviving
  // identifier.
  EXPECT_EQ(again->get_id(), kept.back().term->get_id() + 1);
  EXPECT_EQ(make(gone.fun, gone.args), again);

  // A term of another bank is not owned, even when this bank has its twin.
  TermBank other;
  const Term_* twin = other.make_term(leaves[0]->get_symbol(), nullptr);
  EXPECT_FALSE(bank.owns(twin));
  EXPECT_TRUE(other.owns(twin));
}

}  // namespace
