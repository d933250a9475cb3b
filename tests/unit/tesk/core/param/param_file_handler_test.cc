// Parameter assignments read from files and strings: expansion over index
// ranges and for-ranges, the used, not-found and not-required bookkeeping,
// and the errors of bad bounds and doubly assigned parameters.
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/compile/compile.h"
#include "korvu/core/set/Set.h"
#include "korvu/core/utils/assoc.h"
#include "tesk/core/param/TeskParamFileHandler.h"
#include "tesk/core/parser/TeskParser.h"
#include "tests/unit/tesk/core/tesk_test_env.h"

namespace {

// Turns assignment text into a handler by way of the parser and compares what the handler prints
// or returns with the expected names and values. from_string covers the whole path from text to
// handler and returns null when a step fails; otherwise the test must destroy the handler. The
// tests of contexts and not-found entries start from a handler without assignments and change its
// state directly. That state includes the context, the instance path put in front of parameter
// names, so the order in which a test sets, extends and pops it matters.
class ParamFileTest : public TeskTest {
 protected:
  // A handler over the assignments of the text, or null when reading or
  // building it failed.
  TeskParamFileHandler_ptr from_string(const std::string& text) {
    TeskParamFileHandler_ptr h = nullptr;
    const bool done = ok([&] {
      node_ptr parsed = nullptr;
      // Two kinds of failure end in null. A parser that returns non-zero leaves the lambda early
      // with h still null, and an error raised on the way makes ok() false.
      if (TeskParser_ReadParamAssignmentsFromString(env, text.c_str(), &parsed) != 0) return;
      h = TeskParamFileHandler_create_from_cons(env, parsed);
    });
    return done ? h : nullptr;
  }
  template <typename Print>
  std::string printed(Print&& print) {
    // The print functions write to a FILE, so a temporary one catches their output; it disappears
    // when it is closed.
    FILE* out = tmpfile();
    print(out);
    fflush(out);
    rewind(out);
    std::string text;
    // fgetc returns an int, and c has to stay one until it has been compared: as a char, EOF could
    // not be told from a byte of the text.
    for (int c; (c = fgetc(out)) != EOF;) text += static_cast<char>(c);
    fclose(out);
    return text;
  }
  std::string assignments(TeskParamFileHandler_ptr h) {
    return printed([&](FILE* out) { TeskParamFileHandler_print_assignments(h, out); });
  }
  // With as_is an entry over a range is printed as it is stored, "sub[0 .. 3].N"; without it the
  // four elements are listed one by one.
  std::string not_found(TeskParamFileHandler_ptr h, bool as_is) {
    return printed(
        [&](FILE* out) { TeskParamFileHandler_print_not_found_parameters(h, out, as_is); });
  }
  // Members are joined in the set's iteration order, so a test comparing this text also fixes that
  // order.
  std::string set_text(Set_t set) {
    std::string text;
    for (Set_Iterator_t it = Set_GetFirstIter(set); !Set_IsEndIter(it); it = Set_GetNextIter(it)) {
      if (!text.empty()) text += ", ";
      text += print(Set_GetMember(set, it));
    }
    return text;
  }
  node_ptr arr(node_ptr a, node_ptr k) { return node(ARRAY, a, k); }
  // Both ends belong to the range: range(0, 3) stands for four elements, unlike the conditions of
  // the form 0 <= i < 3.
  node_ptr range(int lo, int hi) { return node(TWODOTS, num(lo), num(hi)); }
};

TEST_F(ParamFileTest, StringsAndFilesExpandRangesInOrderAndLaterEntriesReplace) {
  const std::string text =
      "N = 2, a[0..N] = 1, sub[i].M = 4 for 0 <= i < 2,\n"
      "b[i].c[j].K = 7 (for 0 < i <= 2, 0 <= j < 1), s.t[1..2].P = 3, N = 5";
  // a[0..N] is expanded with the value N has at that point, 2, which gives three elements. The
  // later N = 5 replaces the value but keeps N in first place and does not touch a. In b the
  // condition 0 < i <= 2 gives 1 and 2, and 0 <= j < 1 gives 0.
  const std::string expected =
      "N = 5, a[0] = 1, a[1] = 1, a[2] = 1, sub[0].M = 4, sub[1].M = 4, b[1].c[0].K = 7, "
      "b[2].c[0].K = 7, s.t[1].P = 3, s.t[2].P = 3";
  TeskParamFileHandler_ptr h = from_string(text);
  ASSERT_NE(h, nullptr) << errors();
  EXPECT_EQ(assignments(h), expected);
  // Nodes are compared by address, which works because num and atom return the shared node for
  // equal content.
  EXPECT_EQ(find_assoc(TeskParamFileHandler_get_param_assoc(h), atom("N")), num(5));

  // mkstemp writes the final name over the X characters, so the path has to be a writable array.
  char path[] = "/tmp/paramfileXXXXXX";
  const int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
  close(fd);
  TeskParamFileHandler_ptr from_file = nullptr;
  ASSERT_TRUE(ok([&] {
    node_ptr parsed = nullptr;
    ASSERT_EQ(TeskParser_ReadParamAssignmentFromFile(env, path, &parsed), 0);
    from_file = TeskParamFileHandler_create_from_cons(env, parsed);
  }));
  // The file is removed before the assignments are printed; from here on the handler has to work
  // from what was parsed.
  unlink(path);
  EXPECT_EQ(assignments(from_file), expected);
  TeskParamFileHandler_destroy(from_file);
  TeskParamFileHandler_destroy(h);
}

// An index is looked up by its value, as the instantiator names elements
// by number.
TEST_F(ParamFileTest, ComputedIndexesNameConcreteElements) {
  // With N = 1, a[N] is stored as a[1]. For x the index i runs over 0 and 1, so i + 1 names x[1]
  // and x[2].
  TeskParamFileHandler_ptr h = from_string("N = 1, a[N] = 3, x[i + 1] = 2 for 0 <= i < 2");
  ASSERT_NE(h, nullptr) << errors();
  EXPECT_EQ(assignments(h), "N = 1, a[1] = 3, x[1] = 2, x[2] = 2");
  TeskParamFileHandler_destroy(h);
  // The last int is an index like any other.
  h = from_string("a[2147483646..2147483647] = 1, b[i] = 2 for 2147483646 < i < 2147483647");
  ASSERT_NE(h, nullptr) << errors();
  // The range of a ends at the largest int, so counting must stop there without stepping beyond
  // it. No integer lies strictly between 2147483646 and 2147483647, so b gets no entry at all.
  EXPECT_EQ(assignments(h), "a[2147483646] = 1, a[2147483647] = 1");
  TeskParamFileHandler_destroy(h);
}

// Negative values read, the least int included, and what is written reads
// back as it was.
TEST_F(ParamFileTest, NegativeValuesReadAndReadBack) {
  // The magnitude 2147483648 does not fit in an int, so the least value cannot be read as a
  // positive int and negated afterwards. The plus sign of b is accepted and not kept.
  TeskParamFileHandler_ptr h = from_string("n = -3, a[0..1] = -2147483648, b = +4, c = 0");
  ASSERT_NE(h, nullptr) << errors();
  const std::string written = assignments(h);
  EXPECT_EQ(written, "n = -3, a[0] = -2147483648, a[1] = -2147483648, b = 4, c = 0");
  EXPECT_EQ(find_assoc(TeskParamFileHandler_get_param_assoc(h), atom("n")), num(-3));
  // The second reading starts from the expanded text, in which a[0..1] has become two entries, and
  // must print the same text again.
  TeskParamFileHandler_ptr again = from_string(written);
  ASSERT_NE(again, nullptr) << errors();
  EXPECT_EQ(assignments(again), written);
  TeskParamFileHandler_destroy(again);
  TeskParamFileHandler_destroy(h);
  // A minus before anything but an integer is no value.
  EXPECT_EQ(from_string("n = -TRUE"), nullptr);
  EXPECT_EQ(from_string("n = - x"), nullptr);
}

TEST_F(ParamFileTest, EmptyRangesAndListsAssignNothing) {
  // A range that runs backwards, 3..1, and a condition without solutions, 0 <= i < 0, are valid
  // input: the handler is built and simply has no entries.
  TeskParamFileHandler_ptr h = from_string("a[3..1] = 1, x[i] = 1 for 0 <= i < 0");
  ASSERT_NE(h, nullptr) << errors();
  EXPECT_EQ(assignments(h), "");
  TeskParamFileHandler_destroy(h);

  TeskParamFileHandler_ptr empty = TeskParamFileHandler_create(env, nullptr);
  Set_t params = Set_MakeSingleton(atom("N"));
  // The instance has no assignments, but a table is still returned: empty, and for the caller to
  // free.
  hash_ptr values = TeskParamFileHandler_get_subinst_parameters(empty, params, atom("sub"));
  EXPECT_TRUE(tesk_assoc_keys(values).empty());
  EXPECT_EQ(TeskParamFileHandler_get_context(empty), nullptr);
  free_assoc(values);
  Set_ReleaseSet(params);
  TeskParamFileHandler_destroy(empty);
}

TEST_F(ParamFileTest, BadBoundsAreErrorsAndLeaveTheSymbolTableAlone) {
  struct Case {
    const char* text;
    // Searched for inside the error output and not compared with all of it.
    const char* error;
  };
  // Bounds see earlier assignments only, so in the first row N = 2 comes too late. In the row with
  // N * N, 65536 * 65536 is 2 to the power 32; wrapped to 32 bits it would be 0, and the text
  // would pass as an empty range. With 2147483647 < i the first value would already be one past
  // the largest int.
  const Case cases[] = {
      {"a[0..N] = 1, N = 2", "Error: unable to resolve bound N at line 1\n"},
      {"N = 2,\nx[i] = 1 for 0 <= i < M", "Error: unable to resolve bound M at line 2\n"},
      {"b = true, a[0..b] = 1",
       "Error: invalid type for bound TRUE in parameter assignment at line 1"},
      {"N = 1,\na[0][0..N] = 1",
       "Error: invalid index range on a[0] in parameter assignment at line 2"},
      {"N = 2,\nx[i] = 1 for 2147483647 < i < N",
       "Error at line 2:\niterator 'i' reaches past the largest integer 2147483647.\n"},
      {"x[i] = 1 for 0 <= i <= 2147483647",
       "Error at line 1:\niterator 'i' reaches past the largest integer 2147483647.\n"},
      // Bounds computed exactly, not wrapped to a small range.
      {"N = 65536,\nx[i] = 1 for 0 <= i < N * N",
       "Error at line 2: integer overflow in expression 'N * N'.\n"},
      {"N = 0,\nx[i] = 1 for 0 <= i < 4 / N",
       "Error at line 2: division by zero in expression '4 / N'.\n"},
  };
  // Building a handler may fail half way. The environment must hold the same symbol table pointer
  // afterwards, whatever the error was.
  void* before = KorvuEnv_get_value(env, ENV_SYMB_TABLE);
  for (const Case& c : cases) {
    // Both calls are needed to empty the stream between rows: truncating alone would leave the
    // write position behind the new end, and rewinding alone would leave the tail of an older
    // message.
    rewind(err);
    ftruncate(fileno(err), 0);
    EXPECT_EQ(from_string(c.text), nullptr) << c.text;
    EXPECT_NE(errors().find(c.error), std::string::npos) << c.text << ": " << errors();
    EXPECT_EQ(KorvuEnv_get_value(env, ENV_SYMB_TABLE), before);
  }
}

TEST_F(ParamFileTest, InstancesTakeTheirValuesAndConflictsWithConnectionsAreErrors) {
  TeskParamFileHandler_ptr h = from_string("N = 1, sub[0].N = 2, sub[0].M = 3, other.N = 4");
  ASSERT_NE(h, nullptr) << errors();
  Set_t params = Set_AddMember(Set_MakeSingleton(atom("N")), atom("M"));
  // A null instance asks for the root. N is found as 1, while M is absent, because sub[0].M
  // belongs to the instance and not to the root.
  hash_ptr root = TeskParamFileHandler_get_subinst_parameters(h, params, nullptr);
  EXPECT_EQ(find_assoc(root, atom("N")), num(1));
  EXPECT_EQ(find_assoc(root, atom("M")), nullptr);
  free_assoc(root);

  node_ptr inst = arr(atom("sub"), num(0));
  hash_ptr sub = TeskParamFileHandler_get_subinst_parameters(h, params, inst);
  EXPECT_EQ(find_assoc(sub, atom("N")), num(2));
  EXPECT_EQ(find_assoc(sub, atom("M")), num(3));
  // The lookups for the root and for sub[0] have not moved the context.
  EXPECT_EQ(TeskParamFileHandler_get_context(h), nullptr);

  // This has to follow both lookups, since they are what marks entries as used: N through the
  // root, sub[0].N and sub[0].M through the instance. Only other.N was never asked for.
  Set_t unused = TeskParamFileHandler_get_unused_params(h);
  EXPECT_EQ(set_text(unused), "other.N");
  Set_ReleaseSet(unused);

  // The parameters set by connections arrive as a list of EQDEF pairs. N is also in the table of
  // sub[0], so the two sources conflict, even though the check concerns the name and not the
  // values 2 and 9.
  node_ptr from_connections = NodeMgr_cons(nodes(), node(EQDEF, atom("N"), num(9)), nullptr);
  // The context supplies the prefix in the message: N is reported as top.mid.N.
  TeskParamFileHandler_set_context(h, dot(atom("top"), atom("mid")));
  EXPECT_FALSE(
      ok([&] { TeskParamFileHandler_check_subinst_assignments(h, sub, from_connections); }));
  EXPECT_NE(errors().find("Error: parameter 'top.mid.N' already assigned with connections\n"),
            std::string::npos)
      << errors();
  // Q has no value from the text, so the same check passes.
  node_ptr other = NodeMgr_cons(nodes(), node(EQDEF, atom("Q"), num(9)), nullptr);
  EXPECT_TRUE(ok([&] { TeskParamFileHandler_check_subinst_assignments(h, sub, other); }));
  free_assoc(sub);

  TeskParamFileHandler_add_instance_to_context(h, atom("low"));
  EXPECT_EQ(print(TeskParamFileHandler_get_context(h)), "top.mid.low");
  EXPECT_EQ(print(TeskParamFileHandler_pop_context(h)), "top.mid");
  // The name is completed with the context of the moment: P is recorded as top.mid.P and stays so
  // after the context is cleared, while R, added without a context, stays bare.
  TeskParamFileHandler_add_not_required_parameter(h, atom("P"));
  TeskParamFileHandler_set_context(h, nullptr);
  TeskParamFileHandler_add_not_required_parameter(h, atom("R"));
  EXPECT_EQ(set_text(TeskParamFileHandler_get_not_required_parameters(h)), "top.mid.P, R");
  Set_ReleaseSet(params);
  TeskParamFileHandler_destroy(h);
}

// The context walked down and up a hierarchy is the normalised name at every
// depth, the same shared node the flattener's concatenation and pop give,
// also after a context or an instance that is not a shared node.
TEST_F(ParamFileTest, ContextsAreTheNormalisedNamesAtEveryDepth) {
  TeskParamFileHandler_ptr h = TeskParamFileHandler_create(env, nullptr);
  // Has the content of atom("b") but is a different node, so a comparison by address shows whether
  // a context was built from the shared node or from this one.
  node_ptr unshared_b = fresh(ATOM, car(atom("b")), nullptr);
  struct Start {
    node_ptr context;
    std::vector<node_ptr> instances;
  };
  const Start starts[] = {
      {nullptr, {atom("a"), atom("b"), atom("c"), atom("a")}},
      {fresh(DOT, atom("top"), atom("mid")), {atom("a"), atom("b")}},
      {nullptr, {atom("a"), unshared_b, atom("c")}},
      {nullptr, {unshared_b, atom("c"), atom("d")}},
  };
  for (const Start& start : starts) {
    TeskParamFileHandler_set_context(h, start.context);
    // expected[d] is the context after d instances, with the starting context at 0, which may be
    // null.
    std::vector<node_ptr> expected{start.context};
    for (node_ptr instance : start.instances) {
      node_ptr before = expected.back();
      // Without a context the instance itself becomes the context, even when it is not a shared
      // node; joining starts with the second name.
      expected.push_back(before == nullptr ? instance
                                           : CompileFlatten_concat_contexts(env, before, instance));
      TeskParamFileHandler_add_instance_to_context(h, instance);
      EXPECT_EQ(TeskParamFileHandler_get_context(h), expected.back()) << print(expected.back());
    }
    // Walks back from the deepest name. It stops before depth 0, because that entry is the start
    // and nothing was added to reach it.
    for (size_t depth = expected.size() - 1; depth > 0; --depth) {
      EXPECT_EQ(TeskParamFileHandler_pop_context(h),
                CompileFlatten_pop_context(env, expected[depth]))
          << print(expected[depth]);
    }
  }
  TeskParamFileHandler_destroy(h);
}

TEST_F(ParamFileTest, FoundParametersSplitRangeEntries) {
  TeskParamFileHandler_ptr h = TeskParamFileHandler_create(env, nullptr);
  auto sub_n = [&](node_ptr index) { return dot(arr(atom("sub"), index), atom("N")); };
  TeskParamFileHandler_set_not_found_parameters(
      h, Set_AddMember(Set_MakeSingleton(atom("K")), sub_n(range(0, 3))));
  EXPECT_EQ(not_found(h, true), "K, sub[0 .. 3].N");
  EXPECT_EQ(not_found(h, false), "K, sub[0].N, sub[1].N, sub[2].N, sub[3].N");

  // Index 7 lies outside 0 .. 3, so the entry stays whole.
  TeskParamFileHandler_remove_from_not_founds(h, sub_n(num(7)));
  // Taking 2 out of 0 .. 3 leaves 0 .. 1 and 3. A remainder of one element is written as a plain
  // index, not as a range.
  TeskParamFileHandler_remove_from_not_founds(h, sub_n(num(2)));
  EXPECT_EQ(not_found(h, true), "K, sub[0 .. 1].N, sub[3].N");
  // Taking 0 out of 0 .. 1 leaves 1, and the expected text shows that this remainder goes to the
  // end, behind sub[3].N.
  TeskParamFileHandler_remove_from_not_founds(h, sub_n(num(0)));
  EXPECT_EQ(not_found(h, true), "K, sub[3].N, sub[1].N");
  TeskParamFileHandler_remove_from_not_founds(h, atom("K"));
  TeskParamFileHandler_remove_from_not_founds(h, sub_n(num(3)));
  EXPECT_EQ(not_found(h, true), "sub[1].N");

  // Nested ranges: what is left still covers every other element.
  node_ptr nested = dot(arr(dot(arr(atom("a"), range(0, 1)), atom("b")), range(0, 2)), atom("N"));
  // The entry covers 2 * 3 = 6 elements. Without a[1].b[0].N five are left: a[0 .. 1].b[1 .. 2].N
  // holds four and a[0].b[0].N the fifth, with no element listed twice.
  TeskParamFileHandler_set_not_found_parameters(h, Set_MakeSingleton(nested));
  TeskParamFileHandler_remove_from_not_founds(
      h, dot(arr(dot(arr(atom("a"), num(1)), atom("b")), num(0)), atom("N")));
  EXPECT_EQ(not_found(h, true), "a[0 .. 1].b[1 .. 2].N, a[0].b[0].N");
  EXPECT_EQ(not_found(h, false), "a[0].b[1].N, a[0].b[2].N, a[1].b[1].N, a[1].b[2].N, a[0].b[0].N");
  TeskParamFileHandler_destroy(h);
}

TEST_F(ParamFileTest, CopiesAreIndependent) {
  TeskParamFileHandler_ptr h = from_string("N = 1, M = 2");
  ASSERT_NE(h, nullptr) << errors();
  TeskParamFileHandler_set_not_found_parameters(h, Set_MakeSingleton(atom("K")));
  TeskParamFileHandler_set_context(h, atom("top"));
  // Taken after the context and the not-found set are in place, so that the copy has to carry them
  // along.
  TeskParamFileHandler_ptr copy = TeskParamFileHandler_copy(h);
  EXPECT_EQ(TeskParamFileHandler_get_context(copy), atom("top"));
  TeskParamFileHandler_remove_from_not_founds(copy, atom("K"));
  TeskParamFileHandler_add_not_required_parameter(copy, atom("P"));
  EXPECT_EQ(not_found(h, true), "K");
  EXPECT_TRUE(Set_IsEmpty(TeskParamFileHandler_get_not_required_parameters(h)));
  // The original goes first on purpose: the copy must still be able to print its assignments
  // without it.
  TeskParamFileHandler_destroy(h);
  EXPECT_EQ(assignments(copy), "N = 1, M = 2");
  TeskParamFileHandler_destroy(copy);
}

}  // namespace
