/*
 * Checks two ways in which terms, symbols and sorts outlive or leave a TermManager: garbage
 * collection from given roots, and copying from one manager into another. The collection tests
 * fill the manager's caches, call gc with term, symbol and sort roots, and then look at what is
 * left and whether the makers still work. The copy tests build a formula in one manager, copy it
 * to a second and back, and compare by pointer within one manager but by printed text across
 * managers, since each manager owns its own objects.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "smtsolver/terms/TermManager.h"

namespace {

using brox::DataType;
using brox::QNumber;
using brox::Symbol;
using brox::Term_;
using brox::TermList;
using brox::TermManager;

// Gives 0 for an empty bank. The tests use it to state that ids go on from the largest surviving
// one after a collection, so a new term gets this value plus one.
uint64_t max_term_id(const TermManager& tm) {
  uint64_t m = 0;
  for (const Term_* t : *tm.term_bank) m = std::max(m, t->get_id());
  return m;
}

// The members are initialised in this order, each from the ones before it. After a gc that does
// not reach them, bv8, x and y point to collected objects, so a test must fetch new ones instead
// of using them.
struct GcTest : ::testing::Test {
  TermManager tm;
  const DataType* bv8 = tm.get_bv_type(8);
  const Term_* x = tm.make_constant(tm.make_symbol("x", bv8));
  const Term_* y = tm.make_constant(tm.make_symbol("y", bv8));
};

TEST_F(GcTest, EmptyRootsLeaveOnlyTheStandardSignature) {
  // The calls up to gc put at least one entry into each family of caches checked below; most
  // results are dropped because the caches are what matters.
  const DataType* fp = tm.get_fp_type(8, 24);
  const Term_* f = tm.make_constant(tm.make_symbol("f", fp));
  tm.make_fp_add(tm.make_fprounding_even(), f, f);
  const DataType* arr = tm.get_array_type(tm.int_type, bv8);
  const Term_* a = tm.make_constant(tm.make_symbol("a", arr));
  tm.make_array_read(a, tm.make_number(3));
  tm.make_bv_add(x, tm.make_bv_number(5, 8));
  tm.make_int_to_bv(8, tm.make_number(4));
  tm.make_equal(x, y);
  tm.make_forall(tm.make_named_variable("v", tm.int_type), tm.true_term);

  // The three lists are term, symbol and sort roots, in that order. With all of them empty, only
  // what the manager keeps for itself may remain.
  tm.gc({}, {}, {});

  EXPECT_EQ(tm.term_bank->size(), 2u);
  EXPECT_EQ(tm.signature->get_symbol("x"), nullptr);
  EXPECT_EQ(tm.signature->get_symbol("f"), nullptr);
  // Each family is cached in both directions, from width to symbol and from symbol to width. Both
  // have to be emptied together, or a later lookup would hand out a collected symbol.
  EXPECT_TRUE(tm.bv_add_symbols.empty() && tm.bv_add_widths.empty());
  EXPECT_TRUE(tm.fp_add_symbols.empty() && tm.fp_add_formats.empty());
  EXPECT_TRUE(tm.array_read_symbols.empty());
  EXPECT_TRUE(tm.int_to_bv_symbols.empty() && tm.int_to_bv_widths.empty());
  EXPECT_TRUE(tm.forall_symbols.empty() && tm.forall_symbol_set.empty());
  EXPECT_TRUE(tm.number_values.empty() && tm.number_cache.empty());
  EXPECT_TRUE(tm.type_widths.empty() && tm.width_types.empty());
  EXPECT_TRUE(tm.type_formats.empty() && tm.format_types.empty());
  // The equality over 8-bit vectors made above is gone, and two equality symbols remain without
  // any root.
  EXPECT_EQ(tm.equality_symbols.size(), 2u);
  for (const auto& e : tm.interpreted_tags)
    EXPECT_NE(tm.signature->get_symbol(e.first->get_name()), nullptr);

  // Everything can be rebuilt from scratch afterwards.
  const DataType* bv = tm.get_bv_type(8);
  // Uses the newly fetched sort, as the fixture's bv8 went with the collection.
  const Term_* x2 = tm.make_constant(tm.make_symbol("x", bv));
  const Term_* sum = tm.make_bv_add(x2, tm.make_bv_number(5, 8));
  EXPECT_EQ(sum->to_str(), "(`bvadd_8` x 5_8)");
  const Term_* g = tm.make_constant(tm.make_symbol("f", tm.get_fp_type(8, 24)));
  EXPECT_TRUE(tm.is_fp_add(tm.make_fp_add(tm.make_fprounding_even(), g, g)->get_symbol()));
  EXPECT_NE(tm.make_divide(tm.make_number(1), tm.make_number(2)), nullptr);
}

TEST_F(GcTest, RootsSurviveUnchangedAndCachesDropTheRest) {
  const Term_* five = tm.make_bv_number(5, 8);
  const Term_* keep = tm.make_bv_add(x, five);
  const Term_* seven = tm.make_number(7);
  const Term_* gone = tm.make_bv_mul(y, y);
  tm.make_number(9);
  // Kept as a bare address: after the collection it serves as a lookup key and must not be
  // dereferenced.
  const Symbol* mul = gone->get_symbol();
  const std::string text = keep->to_str();
  const uint64_t id = keep->get_id();
  const Symbol* add = keep->get_symbol();

  // Duplicates and shared roots change nothing.
  tm.gc({keep, keep, five, seven}, {}, {});

  EXPECT_EQ(keep->get_id(), id);
  EXPECT_EQ(keep->to_str(), text);
  EXPECT_EQ(tm.make_bv_add_symbol(8), add);
  // x was not a root itself but survives as a child of keep, so rebuilding the sum finds the same
  // object.
  EXPECT_EQ(tm.make_bv_add(x, tm.make_bv_number(5, 8)), keep);
  EXPECT_EQ(tm.make_number(7), seven);
  // Just 7 is left of the plain numbers; 9 had no root.
  EXPECT_EQ(tm.number_cache.size(), 1u);
  EXPECT_EQ(tm.signature->get_symbol("y"), nullptr);
  EXPECT_EQ(tm.signature->get_symbol("9"), nullptr);
  EXPECT_FALSE(tm.bv_mul_widths.contains(mul));
  EXPECT_TRUE(tm.bv_mul_symbols.empty());
  EXPECT_EQ(tm.type_widths.size(), 1u);

  const uint64_t next = max_term_id(tm) + 1;
  // bv8 is still valid here because x, reached from keep, has that sort.
  const Term_* y2 = tm.make_constant(tm.make_symbol("y", bv8));
  EXPECT_EQ(y2->get_id(), next);
  const Term_* prod = tm.make_bv_mul(y2, y2);
  uint64_t w = 0;
  EXPECT_TRUE(tm.is_bv_mul(prod->get_symbol(), &w));
  EXPECT_EQ(w, 8u);
  EXPECT_EQ(prod->to_str(), "(`bvmul_8` y y)");
}

TEST_F(GcTest, SymbolAndSortRootsAndFreedObjects) {
  const Symbol* z = tm.make_symbol("z", tm.get_bv_type(16));
  const DataType* fp = tm.get_fp_type(5, 11);
  const DataType* u = tm.get_simple_type("U", false);
  const Symbol* w = tm.make_symbol("w", u);
  const uint64_t z_id = z->get_id();
  // The sort is freed before the symbol w that uses it, and gc must cope with both having been
  // released earlier.
  tm.free_type(u);
  tm.free_symbol(w);

  tm.gc({}, {z}, {fp});

  EXPECT_EQ(tm.signature->get_symbol("z"), z);
  EXPECT_EQ(z->get_id(), z_id);
  // z was the root, and its 16-bit sort stays because z needs it.
  EXPECT_EQ(tm.get_bv_type(16), z->get_type());
  EXPECT_EQ(tm.get_fp_type(5, 11), fp);
  EXPECT_EQ(tm.type_formats.size(), 1u);
  EXPECT_EQ(tm.signature->get_symbol("w"), nullptr);
  // With true the lookup creates nothing and gives nullptr for an unknown name; with false, as
  // above, it makes the sort.
  EXPECT_EQ(tm.get_simple_type("U", true), nullptr);
  // A symbol kept alone keeps no term: its constant is made anew.
  const uint64_t next = max_term_id(tm) + 1;
  EXPECT_EQ(tm.make_constant(z)->get_id(), next);
}

// A formula over bit-vectors, arrays, floating point, conversions and a
// quantifier, built the same way in any manager.
const Term_* build_formula(TermManager& tm, const Term_* v) {
  const DataType* bv8 = tm.get_bv_type(8);
  const Term_* x = tm.make_constant(tm.make_symbol("x", bv8));
  const Term_* i = tm.make_constant(tm.make_symbol("i", tm.int_type));
  const Term_* a = tm.make_constant(tm.make_symbol("a", tm.get_array_type(tm.int_type, bv8)));
  const Term_* f = tm.make_constant(tm.make_symbol("f", tm.get_fp_type(8, 24)));
  const Term_* bv_part = tm.make_bv_ult(tm.make_bv_add(x, tm.make_bv_number(5, 8)),
                                        tm.make_array_read(tm.make_array_write(a, i, x), i));
  const Term_* fp_part =
      tm.make_fp_lt(tm.make_fp_add(tm.make_fprounding_even(), f, tm.make_fp_plus_inf(8, 24)), f);
  // Bits 3 to 0 of x form a 4-bit vector, whose unsigned value is compared with the integer i.
  const Term_* conv = tm.make_equal(tm.make_int_from_ubv(tm.make_bv_extract(3, 0, x)), i);
  const Term_* q = tm.make_forall(v, tm.make_leq(v, tm.make_plus(i, tm.make_number(2))));
  return tm.make_and(tm.make_and(bv_part, fp_part), tm.make_and(conv, q));
}

TEST(CopyTest, RoundTripBetweenManagers) {
  TermManager a;
  TermManager b;
  const Term_* t = build_formula(a, a.make_named_variable("v", a.int_type));
  // The bound variable is recreated in the target under its own name.
  const Term_* c = b.copy_term(&a, t);
  EXPECT_EQ(c->to_str(), t->to_str());
  // Copying back finds the original objects, the bound variable included, so the pointer is t and
  // not just an equal text.
  EXPECT_EQ(a.copy_term(&b, c), t);
  EXPECT_EQ(a.copy_term(&a, t), t);

  // The copy is what the target's own makers would build.
  TermManager fresh;
  const Term_* direct = build_formula(fresh, fresh.make_named_variable("v", fresh.int_type));
  EXPECT_EQ(direct->to_str(), t->to_str());
  TermList out;
  // A root given twice yields two entries, both the copy made earlier.
  b.copy_terms(&a, {t, t}, out, true);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0], c);
  EXPECT_EQ(out[1], c);
}

TEST(CopyTest, SubstitutionSymbolsAndSorts) {
  TermManager a;
  TermManager b;
  const Term_* x = a.make_constant(a.make_symbol("x", a.int_type));
  const Term_* y = a.make_constant(a.make_symbol("y", a.int_type));
  const Term_* t = a.make_plus(x, a.make_times(y, a.make_number(3)));
  // Keys are terms of the source manager, values are terms of the target.
  brox::hsh::HashMap<const Term_*, const Term_*> subst;
  const Term_* seven = b.make_number(7);
  subst[y] = seven;
  // The replacement is put in without arithmetic: 7 * 3 stays a product and is not folded to 21.
  EXPECT_EQ(b.copy_term_with_subst(&a, t, subst)->to_str(), "(`+_int` x (`*_int` 7 3))");
  // The whole term now has an entry of its own, which wins over the one for y inside it.
  subst[t] = seven;
  EXPECT_EQ(b.copy_term_with_subst(&a, t, subst), seven);

  // A symbol the target has under the same name is reused whatever its sort.
  const Symbol* bw = b.make_symbol("w", b.rat_type);
  std::vector<const Symbol*> syms;
  b.copy_symbols(&a, {a.make_symbol("w", a.int_type), a.make_bv_sign_extend_symbol(2, 6)}, syms);
  EXPECT_EQ(syms[0], bw);
  uint64_t amount = 0, w = 0;
  // The copied symbol is known to b as a sign extension with its parameters, not merely as a name.
  EXPECT_TRUE(b.is_bv_sign_extend(syms[1], &amount, &w));
  EXPECT_EQ(amount, 2u);
  EXPECT_EQ(w, 6u);

  const DataType* u = a.get_simple_type("U", false);
  brox::TypeList types;
  b.copy_types(&a, {a.get_function_type({u, a.get_bv_type(4)}, a.fprounding_type)}, types);
  ASSERT_EQ(types.size(), 1u);
  // Looked up with true, so a result shows that copying the function sort also created U in b.
  const DataType* bu = b.get_simple_type("U", true);
  ASSERT_NE(bu, nullptr);
  EXPECT_EQ(types[0], b.get_function_type({bu, b.get_bv_type(4)}, b.fprounding_type));
}

}  // namespace
