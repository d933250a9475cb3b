#include <gtest/gtest.h>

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

struct TermBankTest : ::testing::Test {
  TypeUniverse universe;
  Signature sig{&universe};
  TermBank bank;
  const DataType* s = universe.make_type("S");

  const Symbol* fun(const char* name, size_t arity) {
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
  for (int i = 0; i < 100000; ++i) deep = bank.make_term(g, &deep);
  EXPECT_EQ(deep->to_str().size(), 100000 * 4 + 1);
}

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
  marks[1] = marks[5] = true;
  EXPECT_EQ(bank.remove_unseen(marks), 7u);
  EXPECT_EQ(bank.size(), 2u);
  EXPECT_EQ(constant("c1"), t[0]);
  EXPECT_EQ(constant("c5"), t[4]);
  EXPECT_EQ(constant("new")->get_id(), 6u);

  const size_t n = bank.size();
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
  std::vector<bool> marks(3, true);
  EXPECT_EQ(bank.remove_unseen(marks), 1u);
  EXPECT_EQ(bank.make_term(h, args)->get_id(), 3u);
}

}  // namespace
