/*
 * Exercises the helpers for dotted names, twin tags, assignment targets and text. Most expected
 * values come from name(), which builds a chain of DOT nodes one part at a time, so a is DOT(nil,
 * a) and a.b is DOT(DOT(nil, a), b). NodeMgr_find_node returns the same node for the same content,
 * which is why EXPECT_EQ on two node pointers compares whole names.
 */
#include "fenk/core/diag/diagUtils.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "tests/unit/fenk/core/diag/diag_env.h"

namespace {

using DiagUtilsTest = DiagEnvTest;

TEST_F(DiagUtilsTest, DotNamesAreBuiltAsChains) {
  for (const char* text : {"a", "a.b", "twin_L.a.b", "a.b.c.d"}) {
    EXPECT_EQ(build_dot_name_from_string(env, text), name(text)) << text;
  }
  EXPECT_EQ(errors(), "");
  // Refused are an empty text, an empty part between dots, a part that starts with a digit, and a
  // twin tag anywhere but in front. Each gives null and one message.
  for (const char* text : {"", "a..b", "8a", "a.twin_L"}) {
    EXPECT_EQ(build_dot_name_from_string(env, text), nullptr) << text;
    EXPECT_EQ(errors(), "\nError: Built an invalid dot-name.\n") << text;
  }
  // A text of 65537 characters is turned down as well, but with null alone and no message.
  EXPECT_EQ(build_dot_name_from_string(env, std::string(65537, 'a').c_str()), nullptr);
  EXPECT_EQ(errors(), "");
}

TEST_F(DiagUtilsTest, AtomAndDotNameValidity) {
  // The characters - $ # may follow the first one but not begin an atom. A quoted atom may be
  // empty or hold spaces and punctuation but no further quote: two quotes pass, three or four do
  // not.
  const struct {
    const char* text;
    bool valid;
  } atoms[] = {{"8", false},      {"-", false},        {"$", false},     {"#", false},
               {"a!", false},     {"_-$#", true},      {"\"\"", true},   {"\"!?, ;\"", true},
               {"\"\"\"", false}, {"\"\"\"\"", false}, {"twin_L", true}, {"a1", true}};
  for (const auto& c : atoms) EXPECT_EQ(atom_name_is_valid(atom(c.text)), c.valid) << c.text;
  EXPECT_FALSE(atom_name_is_valid(nullptr));
  EXPECT_TRUE(is_twin_tag(atom("twin_L")));
  EXPECT_TRUE(is_twin_tag(atom("twin_R")));
  EXPECT_FALSE(is_twin_tag(atom("twin-L")));
  EXPECT_FALSE(is_twin_tag(atom("twin_LR")));

  EXPECT_FALSE(dot_name_is_valid(name("a.twin_L.c.d")));
  EXPECT_TRUE(dot_name_is_valid(name("twin_L.a.c.d")));
  // A bit selection over a valid name counts as a name too.
  EXPECT_TRUE(dot_name_is_valid(NodeMgr_find_node(
      nodes(), BIT, name("a"), NodeMgr_find_node(nodes(), NUMBER, nullptr, nullptr))));
  // A bare atom is not a dotted name; name("a") would wrap it in a DOT node first.
  EXPECT_FALSE(dot_name_is_valid(atom("a")));
  EXPECT_FALSE(dot_name_is_valid(nullptr));
}

TEST_F(DiagUtilsTest, TwinTagsAreFoundStrippedAndAttached) {
  EXPECT_EQ(get_twin_tag(name("foo")), nullptr);
  EXPECT_EQ(get_twin_tag(name("twin_L.foo")), atom("twin_L"));
  EXPECT_EQ(get_twin_tag(name("twin_R.foo.bar")), atom("twin_R"));
  EXPECT_EQ(strip_twin_tag(nodes(), name("twin_L.a.b.c")), name("a.b.c"));
  EXPECT_EQ(strip_twin_tag(nodes(), name("twin_R.a.b.c")), name("a.b.c"));
  EXPECT_EQ(strip_twin_tag(nodes(), name("twin_R.a")), name("a"));
  EXPECT_EQ(strip_twin_tag(nodes(), name("a.b")), name("a.b"));
  // Nothing remains once a name that is only a tag is stripped, so the result is null; attaching a
  // tag to null, at the end of this test, is the inverse.
  EXPECT_EQ(strip_twin_tag(nodes(), name("twin_L")), nullptr);
  EXPECT_EQ(attach_twin_tag(nodes(), name("variable_A"), atom("twin_L")),
            name("twin_L.variable_A"));
  EXPECT_EQ(attach_twin_tag(nodes(), name("variable_A.variable_B"), atom("twin_L")),
            name("twin_L.variable_A.variable_B"));
  EXPECT_EQ(attach_twin_tag(nodes(), nullptr, atom("twin_R")), name("twin_R"));
}

TEST_F(DiagUtilsTest, StrictAndLooseTwins) {
  // Strict twins carry opposite tags on the same remaining name. The loose test drops the tags and
  // compares the rest, so twin_R.a.b matches a.b, while twin_L.a.b against a.b.b fails both ways.
  const struct {
    const char *a, *b;
    bool strict, loose;
  } cases[] = {
      {"twin_L.a.b", "twin_R.a.b", true, true},  {"twin_L.a.b", "twin_L.a.b", false, true},
      {"twin_R.a.b", "twin_R.a.b", false, true}, {"twin_R.a.b", "a.b", false, true},
      {"a.b", "twin_R.a.b", false, true},        {"twin_L.a.b", "a.b.b", false, false},
      {"twin_L.a", "twin_R.b", false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(names_are_twins(env, name(c.a), name(c.b), false), c.strict) << c.a << " " << c.b;
    EXPECT_EQ(names_are_twins(env, name(c.a), name(c.b), true), c.loose) << c.a << " " << c.b;
  }
  EXPECT_FALSE(names_are_twins(env, nullptr, name("a"), true));
}

TEST_F(DiagUtilsTest, AssignmentTargetsCompareAndOddKindsFailTheCommand) {
  node_ptr x = name("x");
  node_ptr next_x = NodeMgr_find_node(nodes(), NEXT, x, nullptr);
  EXPECT_TRUE(assign_ids_are_equal(env, nullptr, nullptr));
  EXPECT_FALSE(assign_ids_are_equal(env, x, nullptr));
  EXPECT_TRUE(assign_ids_are_equal(env, next_x, NodeMgr_find_node(nodes(), NEXT, x, nullptr)));
  EXPECT_FALSE(assign_ids_are_equal(env, next_x, x));
  EXPECT_FALSE(
      assign_ids_are_equal(env, next_x, NodeMgr_find_node(nodes(), NEXT, name("y"), nullptr)));
  // A kind no assignment target has is an error of the command, not a stop.
  node_ptr sum = NodeMgr_find_node(nodes(), PLUS, x, x);
  bool equal = true;
  // Both arguments are the same node and still the call fails, so equal pointers do not skip the
  // check of the node kind. ErrorMgr_protect turns that error into false.
  EXPECT_FALSE(ErrorMgr_protect(node_env_error_mgr(env),
                                [&] { equal = assign_ids_are_equal(env, sum, sum); }));
  EXPECT_NE(errors(), "");
}

TEST_F(DiagUtilsTest, TrimAndStripComments) {
  const struct {
    const char *in, *out;
  } cases[] = {{" \t\n\v\f\r", ""},
               {" \na1 d \t", "a1 d"},
               {" a", "a"},
               {" -- a ", "-- a"},
               {"abcd", "abcd"}};
  for (const auto& c : cases) {
    // trim gets a writable copy with its terminator, because a string literal must not be
    // modified.
    std::vector<char> text(c.in, c.in + strlen(c.in) + 1);
    EXPECT_STREQ(trim(text.data()), c.out) << c.in;
  }
  char line[] = "x = 1 -- note";
  // The text is cut in place where the two dashes start, so the blank before them stays. trim
  // above leaves a comment alone.
  strip_comments(line);
  EXPECT_STREQ(line, "x = 1 ");
}

TEST_F(DiagUtilsTest, TypeStructureIsPrintedOneNodePerLine) {
  // Each level of depth adds one ". ", and a missing child is printed as Nil: a.b prints its outer
  // DOT, then the inner DOT with Nil and a, then b.
  print_type_structure(env, name("a.b"), 0);
  EXPECT_EQ(output(), "DOT\n. DOT\n. . Nil\n. . ATOM (a)\n. ATOM (b)\n");
  print_node_type(node_env_streams(env), NodeMgr_find_node(nodes(), NUMBER_REAL, nullptr, nullptr));
  print_node_type(node_env_streams(env), NodeMgr_find_node(nodes(), PLUS, nullptr, nullptr));
  // A kind without a printed name, here PLUS, shows as its number. No line break is added, so the
  // two results run together.
  EXPECT_EQ(output(), "NUMBER" + std::to_string(PLUS));
}

}  // namespace
