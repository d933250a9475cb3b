// Symbol types: sharing, predicates, the type algebra, printing and sizes.

#include "korvu/core/compile/symb_table/NFunction.h"
#include "tests/unit/korvu/core/compile/symb_table/symb_test_env.h"

// Checks how symbol types are shared, compared, combined, printed and converted to and from nodes.
// Shared types exist once for each description, so tests compare them by pointer, while
// enumerations built by a test are separate objects compared through SymbType_equals. Most tests
// run a table of cases in which a null expected type means that no such type exists. Enumerations
// made through the helper are kept in a list and destroyed before the base teardown, while the
// environment they were created with is still there.
class SymbTypeTest : public SymbTestEnv {
 protected:
  SymbType_ptr enum_of(std::initializer_list<node_ptr> values) {
    SymbType_ptr t = SymbType_create(env, SYMB_TYPE_ENUM, list(values));
    owned.push_back(t);
    return t;
  }
  void TearDown() override {
    for (SymbType_ptr t : owned) SymbType_destroy(t);
    SymbTestEnv::TearDown();
  }
  std::vector<SymbType_ptr> owned;
};

// Pointer equality is the point here: asking twice for the same width and signedness, or the same
// bounds and element type, must give one instance. A change in the lower bound alone, 0..3 against
// 1..3, is enough to give another.
TEST_F(SymbTypeTest, WordTypesAreUniquePerWidthAndSignedness) {
  EXPECT_EQ(uword(8), uword(8));
  EXPECT_NE(uword(8), sword(8));
  EXPECT_EQ(sword(8), sword(8));
  EXPECT_TRUE(SymbType_is_memory_shared(uword(8)));
  EXPECT_EQ(SymbTablePkg_array_type(boolean(), 0, 3), SymbTablePkg_array_type(boolean(), 0, 3));
  EXPECT_NE(SymbTablePkg_array_type(boolean(), 0, 3), SymbTablePkg_array_type(boolean(), 1, 3));
  EXPECT_EQ(SymbTablePkg_wordarray_type(env, 4, uword(8)),
            SymbTablePkg_wordarray_type(env, 4, uword(8)));
  EXPECT_EQ(SymbTablePkg_intarray_type(env, integer()), SymbTablePkg_intarray_type(env, integer()));
}

// Destroying a shared type has to leave it alone, because other holders keep the same pointer.
// Code can then pass a type to SymbType_destroy without first finding out whether it is shared.
TEST_F(SymbTypeTest, DestroyingASharedInstanceLeavesItIntact) {
  SymbType_ptr b = boolean();
  SymbType_destroy(b);
  EXPECT_TRUE(SymbType_is_boolean(boolean()));
  EXPECT_EQ(b, boolean());
}

TEST_F(SymbTypeTest, EnumerationClassesAndPredicates) {
  SymbType_ptr ints = enum_of({num(1), num(2), num(3)});
  SymbType_ptr symbs = enum_of({atom("a"), atom("b")});
  SymbType_ptr mixed = enum_of({atom("a"), num(1)});
  // Created directly with a null value list, so it must be added to the owned list by hand. With
  // no integer among its values, it is classed as purely symbolic.
  SymbType_ptr empty = SymbType_create(env, SYMB_TYPE_ENUM, nullptr);
  owned.push_back(empty);
  EXPECT_TRUE(SymbType_is_pure_int_enum(ints));
  EXPECT_TRUE(SymbType_is_pure_symbolic_enum(symbs));
  EXPECT_TRUE(SymbType_is_int_symbolic_enum(mixed));
  EXPECT_TRUE(SymbType_is_pure_symbolic_enum(empty));
  EXPECT_TRUE(SymbType_is_single_value_enum(enum_of({atom("a")})));
  EXPECT_FALSE(SymbType_is_single_value_enum(symbs));
  // Sharing an integer enumeration gives the integer type, not an enumeration.
  EXPECT_EQ(SymbType_make_memory_shared(ints), integer());
  // The shared form keeps only the class of the enumeration and loses its values: {a, 1} becomes
  // the general integer-and-symbolic type.
  EXPECT_EQ(SymbType_make_memory_shared(mixed), SymbTablePkg_int_symbolic_enum_type(env));
  EXPECT_EQ(SymbType_make_memory_shared(symbs), SymbTablePkg_pure_symbolic_enum_type(env));
}

// The order of the values does not matter, but a subset is not equal to the full set. Word types
// of the same width still differ by signedness.
TEST_F(SymbTypeTest, EnumerationsAreComparedAsSets) {
  EXPECT_TRUE(SymbType_equals(enum_of({atom("a"), atom("b")}), enum_of({atom("b"), atom("a")})));
  EXPECT_FALSE(SymbType_equals(enum_of({atom("a")}), enum_of({atom("a"), atom("b")})));
  EXPECT_TRUE(SymbType_equals(uword(4), uword(4)));
  EXPECT_FALSE(SymbType_equals(uword(4), sword(4)));
}

TEST_F(SymbTypeTest, MinimalCommonType) {
  SymbType_ptr symb = SymbTablePkg_pure_symbolic_enum_type(env);
  SymbType_ptr int_enum = SymbTablePkg_pure_int_enum_type(env);
  SymbType_ptr bset = SymbTablePkg_boolean_set_type(env);
  SymbType_ptr iset = SymbTablePkg_integer_set_type(env);
  SymbType_ptr rset = SymbTablePkg_real_set_type(env);
  SymbType_ptr isset = SymbTablePkg_integer_symbolic_set_type(env);
  struct Case {
    SymbType_ptr a, b, expected;
  } cases[] = {
      {integer(), real(), real()},
      {real(), integer(), real()},
      {integer(), integer(), integer()},
      {integer(), symb, SymbTablePkg_int_symbolic_enum_type(env)},
      {integer(), int_enum, nullptr},
      {bset, integer(), isset},
      {iset, rset, rset},
      {integer(), rset, nullptr},
      {boolean(), integer(), nullptr},
      {SymbTablePkg_array_type(integer(), 0, 2), SymbTablePkg_array_type(real(), 0, 2),
       SymbTablePkg_array_type(real(), 0, 2)},
      {SymbTablePkg_array_type(integer(), 0, 2), SymbTablePkg_array_type(integer(), 0, 3), nullptr},
      {SymbTablePkg_continuous_type(env), integer(), SymbTablePkg_continuous_type(env)},
  };
  // Some results are less obvious. Integer has no common type with the integer enumeration or with
  // a real set, yet a boolean set with an integer gives the integer-symbolic set. Arrays combine
  // through their elements only when the bounds agree: 0..2 of integer and 0..2 of real give 0..2
  // of real, while 0..2 and 0..3 give null.
  for (const Case& c : cases) {
    EXPECT_EQ(SymbType_get_minimal_common(c.a, c.b), c.expected)
        << type_text(c.a) << " with " << type_text(c.b);
  }
}

TEST_F(SymbTypeTest, ImplicitConversionRightToLeft) {
  struct Case {
    SymbType_ptr left, right, expected;
  } cases[] = {
      {real(), integer(), real()},
      {integer(), real(), nullptr},
      {SymbTablePkg_continuous_type(env), real(), SymbTablePkg_continuous_type(env)},
      {SymbTablePkg_int_symbolic_enum_type(env), integer(),
       SymbTablePkg_int_symbolic_enum_type(env)},
      {SymbTablePkg_pure_symbolic_enum_type(env), integer(), nullptr},
      {SymbTablePkg_integer_symbolic_set_type(env), SymbTablePkg_boolean_set_type(env),
       SymbTablePkg_integer_symbolic_set_type(env)},
      {SymbTablePkg_array_type(real(), 1, 2), SymbTablePkg_array_type(integer(), 1, 2),
       SymbTablePkg_array_type(real(), 1, 2)},
  };
  // The left type is the one to be reached, so the order of the arguments matters: an integer
  // converts to a real, but a real on the right of an integer gives null. Arrays with equal bounds
  // follow the rule of their elements.
  for (const Case& c : cases) {
    EXPECT_EQ(SymbType_convert_right_to_left(c.left, c.right), c.expected)
        << type_text(c.left) << " <- " << type_text(c.right);
  }
  // The greater type is found even when it is the right operand, the direction in which the
  // conversion above gives null.
  EXPECT_EQ(SymbType_get_greater(integer(), real()), real());
}

TEST_F(SymbTypeTest, ClockStandsForIntegerUnderDiscreteTime) {
  KorvuEnv_set_value(env, ENV_TIME_DOMAIN_TYPE, PTR_FROM_INT(void*, 2));
  SymbType_ptr clock = SymbTablePkg_clock_type(env);
  EXPECT_EQ(SymbType_convert_right_to_left(clock, integer()), integer());
  EXPECT_EQ(SymbType_convert_right_to_left(integer(), clock), integer());
  EXPECT_EQ(SymbType_get_minimal_common(clock, integer()), integer());
  // The time domain is read from the environment at the time of the call and is not fixed when the
  // clock type is made. The same clock pointer now has real, no longer integer, as its common type
  // with integer.
  KorvuEnv_set_value(env, ENV_TIME_DOMAIN_TYPE, PTR_FROM_INT(void*, 3));
  EXPECT_EQ(SymbType_get_minimal_common(clock, integer()), real());
}

// Not every type has a set form: integer enumerations and words give null, which a caller must
// check. The way back is more lenient and returns a type that is not a set unchanged.
TEST_F(SymbTypeTest, SetForms) {
  EXPECT_EQ(SymbType_make_set_type(boolean()), SymbTablePkg_boolean_set_type(env));
  EXPECT_EQ(SymbType_make_set_type(integer()), SymbTablePkg_integer_set_type(env));
  EXPECT_EQ(SymbType_make_set_type(SymbTablePkg_pure_int_enum_type(env)), nullptr);
  EXPECT_EQ(SymbType_make_set_type(uword(3)), nullptr);
  EXPECT_EQ(SymbType_make_from_set_type(SymbTablePkg_symbolic_set_type(env)),
            SymbTablePkg_pure_symbolic_enum_type(env));
  EXPECT_EQ(SymbType_make_from_set_type(uword(3)), uword(3));
}

TEST_F(SymbTypeTest, Printing) {
  // A function without arguments prints nothing before the arrow, so its text begins with a space.
  NFunction_ptr none = NFunction_create_uninterpreted(0, nullptr, integer());
  SymbType_ptr fun0 = SymbType_create_nfunction(env, none);
  SymbType_ptr args[] = {boolean(), uword(8)};
  SymbType_ptr fun2 =
      SymbType_create_nfunction(env, NFunction_create_uninterpreted(2, args, real()));
  owned.push_back(fun0);
  owned.push_back(fun2);
  struct Case {
    SymbType_ptr type;
    const char* text;
  } cases[] = {
      {SymbType_create(env, SYMB_TYPE_ENUM, nullptr), "{}"},
      {enum_of({atom("a"), num(2)}), "{a, 2}"},
      {SymbTablePkg_pure_symbolic_enum_type(env), "symbolic-enum"},
      {SymbTablePkg_int_symbolic_enum_type(env), "integer-and-symbolic-enum"},
      {uword(8), "unsigned word[8]"},
      {sword(3), "signed word[3]"},
      {SymbTablePkg_array_type(boolean(), 1, 4), "array 1..4 of boolean"},
      {SymbTablePkg_wordarray_type(env, 3, uword(2)), "array word[3] of unsigned word[2]"},
      {SymbTablePkg_intarray_type(env, integer()), "array integer of integer"},
      {fun0, " -> integer"},
      {fun2, "boolean * unsigned word[8] -> real"},
      {SymbTablePkg_integer_symbolic_set_type(env), "integer-symbolic-set"},
      {error_type(), "error-type"},
  };
  // This enumeration was created inside the table without the helper, so nothing else would
  // destroy it.
  owned.push_back(cases[0].type);
  for (const Case& c : cases) EXPECT_EQ(type_text(c.type), c.text);
}

TEST_F(SymbTypeTest, TypeSizes) {
  struct Case {
    std::initializer_list<node_ptr> values;
    int bits;
  } cases[] = {
      {{num(1)}, 1},
      {{num(1), num(2)}, 1},
      {{num(1), num(2), num(3)}, 2},
      {{num(1), num(2), num(3), num(4)}, 2},
      {{num(1), num(2), num(3), num(4), num(5)}, 3},
  };
  // The size is the number of bits needed to tell the values apart, never less than one. Three
  // values need 2 bits, four still fit in 2, and a fifth raises it to 3. The values themselves
  // play no part.
  for (const Case& c : cases) EXPECT_EQ(SymbType_calculate_type_size(enum_of(c.values)), c.bits);
  EXPECT_EQ(SymbType_calculate_type_size(uword(7)), 7);
  EXPECT_EQ(SymbType_calculate_type_size(boolean()), 1);
}

TEST_F(SymbTypeTest, TypeNodesRoundTrip) {
  EXPECT_EQ(SymbType_from_node(env, SymbType_to_node(uword(5), mgr)), uword(5));
  EXPECT_EQ(
      SymbType_from_node(env, SymbType_to_node(SymbTablePkg_array_type(boolean(), 2, 4), mgr)),
      SymbTablePkg_array_type(boolean(), 2, 4));
  // Ranges and value lists do not survive the conversion: 0..3 and {0, 3} both become plain
  // integer, and {a} becomes the general symbolic enumeration. Only word and array types come back
  // as they were here.
  EXPECT_EQ(SymbType_from_node(env, find(TWODOTS, num(0), num(3))), integer());
  EXPECT_EQ(SymbType_from_node(env, find(SCALAR, list({num(0), num(3)}))), integer());
  EXPECT_EQ(SymbType_from_node(env, find(SCALAR, list({atom("a")}))),
            SymbTablePkg_pure_symbolic_enum_type(env));
}

TEST_F(SymbTypeTest, WordArrayExpansionLimit) {
  set_expand_wordarrays(opts);
  SymbType_ptr t = SymbType_from_node(env, find(WORDARRAY_TYPE, num(31), find(BOOLEAN)));
  EXPECT_EQ(SymbType_get_array_lower_bound(t), 0);
  // A 31-bit address gives 2^31 elements, so the last index is 2^31 - 1, the largest value of a
  // 32-bit signed integer. One more address bit would need a bound that does not fit, so 32 is
  // refused.
  EXPECT_EQ(SymbType_get_array_upper_bound(t), 2147483647);
  // A user error: the command fails through the error manager.
  const bool completed = ErrorMgr_protect(
      errmgr, [&] { SymbType_from_node(env, find(WORDARRAY_TYPE, num(32), find(BOOLEAN))); });
  EXPECT_FALSE(completed);
  EXPECT_NE(errors().find("Size of wordarray too large: 32 bits"), std::string::npos);
}

// A width of 2 gives 2^2 = 4 values. The list doubles with every extra bit, so this call suits
// narrow words only.
TEST_F(SymbTypeTest, AllWordValuesInAscendingOrder) {
  node_ptr values = SymbType_generate_all_word_values(uword(2));
  std::vector<uint64_t> seen;
  for (node_ptr l = values; l != nullptr; l = cdr(l)) {
    // The car of each element is read as a WordNumber pointer below, which is valid only for a
    // word node. The assertion therefore has to stop the test before the cast.
    ASSERT_EQ(node_get_type(car(l)), NUMBER_UNSIGNED_WORD);
    seen.push_back(WordNumber_get_unsigned_value(reinterpret_cast<WordNumber_ptr>(car(car(l)))));
  }
  EXPECT_EQ(seen, (std::vector<uint64_t>{0, 1, 2, 3}));
}

TEST_F(SymbTypeTest, FunctionMainTypeAndEquality) {
  struct Case {
    std::vector<SymbType_ptr> args;
    SymbType_ptr main;
  } cases[] = {
      {{boolean(), uword(8)}, uword(8)},
      {{integer(), boolean()}, integer()},
      {{uword(8), boolean()}, boolean()},
      {{}, nullptr},
  };
  // The order of the arguments matters. Boolean with word[8] gives word[8], and the reverse gives
  // boolean, so the second wins both times, yet integer followed by boolean keeps integer. No
  // arguments give null.
  for (Case& c : cases) {
    NFunction_ptr f =
        NFunction_create_uninterpreted(static_cast<int>(c.args.size()), c.args.data(), boolean());
    SymbType_ptr m = NFunction_get_main_type(f);
    if (c.main == nullptr) {
      EXPECT_EQ(m, nullptr);
    } else {
      ASSERT_NE(m, nullptr);
      EXPECT_TRUE(SymbType_equals(m, c.main)) << type_text(m);
    }
    // Destroyed only after the last use of m, so the checks hold even if m belongs to the
    // function.
    NFunction_destroy(f);
  }
  SymbType_ptr args[] = {integer()};
  NFunction_ptr a = NFunction_create_uninterpreted(1, args, boolean());
  NFunction_ptr b = NFunction_create_interpreted(1, args, boolean(), nullptr);
  // Equality looks at the signature: an interpreted and an uninterpreted function with the same
  // argument and return types count as equal.
  EXPECT_TRUE(NFunction_equals(a, b));
  NFunction_destroy(a);
  NFunction_destroy(b);
}
