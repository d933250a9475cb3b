/*
 * Checks how a Signature hands out symbols: one per name, numbered upwards, with the arity derived
 * from the sort. Removal parks a symbol so that it can return under the same name and sort, while
 * collection frees whatever is not in the keep set. The last test follows unused_name across
 * additions, removals and a collection.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "smtsolver/terms/Signature.h"
#include "error_text.h"

namespace {

using brox::DataType;
using brox::Signature;
using brox::Symbol;
using brox::TypeUniverse;

struct SignatureTest : ::testing::Test {
  TypeUniverse universe;
  Signature sig{&universe};
  const DataType* int_t = universe.make_type("Int");
  const DataType* bool_t = universe.make_type("Bool");
};

TEST_F(SignatureTest, AddFindAndClash) {
  Symbol* x = sig.add_symbol("x", int_t);
  EXPECT_EQ(x->get_id(), 1u);
  EXPECT_EQ(sig.add_symbol("x", int_t), x);
  EXPECT_EQ(sig.add_symbol("y", int_t)->get_id(), 2u);
  EXPECT_EQ(sig.get_symbol("x"), x);
  EXPECT_EQ(error_of<Signature::error>([&] { sig.add_symbol("x", bool_t); }),
            "A symbol with name `x' already exists, with type: Int");
  EXPECT_EQ(sig.add_symbol("", bool_t)->get_name(), std::string(""));

  // The leading application marker is not an argument: the sort lists marker, Int, Int and Bool,
  // which gives arity 2 and result Bool. Without the marker the arity is 0.
  const DataType* f =
      universe.make_type(brox::TypeList{universe.get_application_type(), int_t, int_t, bool_t});
  Symbol* p = sig.add_symbol("p", f);
  EXPECT_EQ(p->get_arity(), 2u);
  EXPECT_EQ(p->get_output_type(), bool_t);
  EXPECT_EQ(sig.compute_arity(universe.make_type(brox::TypeList{int_t, bool_t})), 0u);
  const DataType* marker_only = universe.make_type(brox::TypeList{universe.get_application_type()});
  EXPECT_EQ(error_of<Signature::error>([&] { sig.add_symbol("m", marker_only); }),
            "The type <->, > has no result type");
  // The failed addition must leave no entry behind.
  EXPECT_EQ(sig.get_symbol("m"), nullptr);
}

TEST_F(SignatureTest, RemovedSymbolsAreParkedAndRevived) {
  Symbol* x = sig.add_symbol("x", int_t);
  sig.remove_symbol("x");
  EXPECT_EQ(sig.get_symbol("x"), nullptr);
  EXPECT_EQ(error_of<Signature::error>([&] { sig.remove_symbol("x"); }),
            "No symbol with name `x' is present");
  EXPECT_EQ(sig.add_symbol("x", int_t), x);
  EXPECT_EQ(x->get_id(), 1u);

  sig.remove_symbol("x");
  // A different sort cannot revive the parked symbol, so a new one with the next id is made.
  Symbol* x2 = sig.add_symbol("x", bool_t);
  EXPECT_NE(x2, x);
  EXPECT_EQ(x2->get_id(), 2u);
  sig.remove_symbol("x");
  EXPECT_EQ(sig.gc_removed(), 2u);  // the deferred old x and the parked new x
  EXPECT_EQ(sig.get_symbol("x"), nullptr);
}

TEST_F(SignatureTest, CollectionKeepsAndRenumbers) {
  brox::hsh::HashSet<const Symbol*> keep;
  for (const char* n : {"a", "b", "c", "d", "e"}) {
    Symbol* s = sig.add_symbol(n, int_t);
    if (s->get_id() == 1 || s->get_id() == 3) keep.insert(s);
  }
  sig.add_symbol("z", int_t);
  sig.remove_symbol("z");
  // Four are freed: b, d and e, which are not kept, and the parked z.
  EXPECT_EQ(sig.gc(keep), 4u);
  EXPECT_EQ(sig.size(), 2u);
  EXPECT_NE(sig.get_symbol("a"), nullptr);
  EXPECT_NE(sig.get_symbol("c"), nullptr);
  // The largest kept id is 3, that of c, so numbering resumes at 4 although z had 6.
  EXPECT_EQ(sig.add_symbol("f", int_t)->get_id(), 4u);
}

// Fresh names resume after the last one found taken, yet a name that a
// removal or a collection frees is the first fresh one again.
TEST_F(SignatureTest, UnusedNamesComeBackWhenFreed) {
  EXPECT_EQ(sig.unused_name("n"), "n");
  sig.add_symbol("n", int_t);
  // Adds n_0 to n_4.
  for (int i = 0; i < 5; ++i) sig.add_symbol(sig.unused_name("n").c_str(), int_t);
  EXPECT_EQ(sig.unused_name("n"), "n_5");
  // Asking does not reserve the name, so the answer repeats until a symbol takes it.
  EXPECT_EQ(sig.unused_name("n"), "n_5");
  sig.remove_symbol("n_1");
  EXPECT_EQ(sig.unused_name("n"), "n_1");
  sig.add_symbol("n_1", int_t);
  EXPECT_EQ(sig.unused_name("n"), "n_5");
  brox::hsh::HashSet<const Symbol*> keep;
  for (const char* n : {"n", "n_0", "n_1", "n_3", "n_4"}) keep.insert(sig.get_symbol(n));
  sig.gc(keep);
  // n_2 is the one name missing from the keep set.
  EXPECT_EQ(sig.unused_name("n"), "n_2");
}

}  // namespace
