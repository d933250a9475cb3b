/*
 * Exercises the options handler through its functions: registration, the value check of each kind,
 * triggers, reset, printing, copying and the listing of enum values. The fixture hands each test
 * an empty handler, so a test first registers the options it needs. A set changes the stored value
 * only when the option's check and its triggers accept it, and several tests read the value back
 * after a refusal to show that it stayed. The node test at the end also replaces the global node
 * hooks and has to put them back.
 */
#include "korvu/core/opt/OptsHandler.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

class OptsHandlerTest : public ::testing::Test {
 protected:
  void SetUp() override { opts = OptsHandler_create(); }
  void TearDown() override { OptsHandler_destroy(opts); }

  // The handler returns an allocated string that the caller frees, so the text is copied first. An
  // option whose value is null comes back as the word NULL, not as a null pointer.
  std::string repr(const char* name) {
    char* s = OptsHandler_get_string_representation_option_value(opts, name);
    std::string r(s);
    free(s);
    return r;
  }

  OptsHandler_ptr opts;
};

std::string capture(void (*fn)(OptsHandler_ptr, FILE*, bool), OptsHandler_ptr opts, bool flag) {
  char* buf = nullptr;
  size_t len = 0;
  FILE* f = open_memstream(&buf, &len);
  fn(opts, f, flag);
  // The buffer and its length are only reliable once the stream is flushed or closed, so the close
  // has to come before the copy. The buffer then belongs to the caller.
  fclose(f);
  std::string r(buf, len);
  free(buf);
  return r;
}

TEST_F(OptsHandlerTest, RegisteringTwiceKeepsTheFirstDefinition) {
  EXPECT_TRUE(OptsHandler_register_int_option(opts, "n", 3, true));
  // The second registration differs in kind, default and visibility. It returns false, and the
  // three checks below show that none of these replaced the first.
  EXPECT_FALSE(OptsHandler_register_generic_option(opts, "n", "x", false));
  EXPECT_TRUE(OptsHandler_is_int_option(opts, "n"));
  EXPECT_EQ(OptsHandler_get_int_option_value(opts, "n"), 3);
  EXPECT_TRUE(OptsHandler_is_option_public(opts, "n"));
}

TEST_F(OptsHandlerTest, ValueChecksOfTheBuiltInKinds) {
  OptsHandler_register_int_option(opts, "n", 1, true);
  OptsHandler_register_bool_option(opts, "b", false, true);
  static const Opts_EnumRec colours[] = {{"red", 1}, {"green", 2}};
  OptsHandler_register_enum_option(opts, "c", "red", colours, 2, true);
  OptsHandler_register_enum_option(opts, "empty", nullptr, nullptr, 0, true);
  // An int takes the empty text but no trailing letters, a bool takes just "1" and "0", and enum
  // names are compared with their case. An enum without values has nothing to match, so it refuses
  // "x".
  struct Case {
    const char* name;
    const char* value;
    bool accepted;
  } cases[] = {
      {"n", "12x", false},  {"n", "", true},      {"n", "-7", true},
      {"b", "true", false}, {"b", "1", true},     {"b", "0", true},
      {"c", "Red", false},  {"c", "green", true}, {"empty", "x", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(OptsHandler_set_option_value(opts, c.name, c.value), c.accepted)
        << c.name << "=" << c.value;
  }
  // The rows above act on one handler, so what is left is the last accepted value of each option:
  // -7 for n, green (2) for c and 0 for b. The empty text is accepted and reads as 0.
  EXPECT_EQ(OptsHandler_get_int_option_value(opts, "n"), -7);
  OptsHandler_set_option_value(opts, "n", "");
  EXPECT_EQ(OptsHandler_get_int_option_value(opts, "n"), 0);
  EXPECT_EQ(OptsHandler_get_enum_option_value(opts, "c"), 2);
  EXPECT_FALSE(OptsHandler_get_bool_option_value(opts, "b"));
  EXPECT_EQ(OptsHandler_get_option_value(opts, "missing"), OPTS_VALUE_ERROR);
}

// A number an int cannot hold is refused and the value kept, never read
// modulo 2^32 (4294967297 would read as 1).
TEST_F(OptsHandlerTest, IntOptionsRefuseNumbersBeyondTheRangeOfInt) {
  OptsHandler_register_int_option(opts, "n", 5, true);
  // The lowest int is written as -2147483647 - 1 because the literal 2147483648 does not fit an
  // int before the minus is applied.
  struct Case {
    const char* text;
    Opts_IntReading reading;
    int value;
  } cases[] = {
      {"2147483647", OPTS_INT_READ, 2147483647},
      {"-2147483648", OPTS_INT_READ, -2147483647 - 1},
      {"", OPTS_INT_READ, 0},
      {"2147483648", OPTS_INT_OUT_OF_RANGE, 0},
      {"-2147483649", OPTS_INT_OUT_OF_RANGE, 0},
      {"4294967297", OPTS_INT_OUT_OF_RANGE, 0},
      {"99999999999999999999", OPTS_INT_OUT_OF_RANGE, 0},
      {"12x", OPTS_INT_NOT_A_NUMBER, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // 77 appears in no row, so finding it afterwards shows that a failed reading leaves the output
    // alone.
    int n = 77;
    EXPECT_EQ(Opts_read_int(c.text, &n), c.reading);
    EXPECT_EQ(n, c.reading == OPTS_INT_READ ? c.value : 77);
    // Each row starts again from the default, so a refused text must leave 5 and not the value of
    // an earlier row.
    OptsHandler_reset_option_value(opts, "n");
    EXPECT_EQ(OptsHandler_set_option_value(opts, "n", c.text), c.reading == OPTS_INT_READ);
    EXPECT_EQ(OptsHandler_get_int_option_value(opts, "n"),
              c.reading == OPTS_INT_READ ? c.value : 5);
  }
  // A null text is reported as no number before anything is written, so the null output pointer
  // does no harm here.
  EXPECT_EQ(Opts_read_int(nullptr, nullptr), OPTS_INT_NOT_A_NUMBER);
}

TEST_F(OptsHandlerTest, EnumValuesListInReverseOfRegistration) {
  OptsHandler_register_bool_option(opts, "b", true, true);
  char** values;
  int count;
  OptsHandler_get_enum_option_values(opts, "b", &values, &count);
  ASSERT_EQ(count, 2);
  EXPECT_STREQ(values[0], "1");
  EXPECT_STREQ(values[1], "0");
  // The caller owns each string as well as the array that holds them.
  for (int i = 0; i < count; ++i) free(values[i]);
  free(values);
}

TEST_F(OptsHandlerTest, ResetToANullDefaultReadsAndPrintsNull) {
  OptsHandler_register_generic_option(opts, "g", nullptr, true);
  EXPECT_TRUE(OptsHandler_set_option_value(opts, "g", "abc"));
  EXPECT_EQ(repr("g"), "abc");
  EXPECT_TRUE(OptsHandler_reset_option_value(opts, "g"));
  EXPECT_EQ(OptsHandler_get_string_option_value(opts, "g"), nullptr);
  EXPECT_EQ(repr("g"), "NULL");
}

struct TriggerLog {
  int calls = 0;
  std::string last_value;
  Trigger_Action last_action = ACTION_GET;
};

// Records the call and then refuses sets only, so a reset would still pass through this trigger.
bool refusing_trigger(OptsHandler_ptr, const char*, const char* value, Trigger_Action action,
                      void* arg) {
  auto* log = static_cast<TriggerLog*>(arg);
  ++log->calls;
  log->last_value = value ? value : "(null)";
  log->last_action = action;
  return action != ACTION_SET;
}

bool counting_trigger(OptsHandler_ptr, const char*, const char* value, Trigger_Action action,
                      void* arg) {
  auto* log = static_cast<TriggerLog*>(arg);
  ++log->calls;
  log->last_value = value ? value : "(null)";
  log->last_action = action;
  return true;
}

TEST_F(OptsHandlerTest, ARefusingTriggerKeepsTheValueButAllTriggersRun) {
  OptsHandler_register_generic_option(opts, "g", "old", true);
  TriggerLog refusing, counting;
  OptsHandler_add_option_trigger(opts, "g", counting_trigger, &counting);
  OptsHandler_add_option_trigger(opts, "g", refusing_trigger, &refusing);
  EXPECT_FALSE(OptsHandler_set_option_value(opts, "g", "new"));
  // One call each: a refusal decides the result of the set but does not stop the other trigger
  // from running.
  EXPECT_EQ(refusing.calls, 1);
  EXPECT_EQ(counting.calls, 1);
  // On a set the trigger is shown the requested value, although it is not stored in the end.
  EXPECT_EQ(counting.last_value, "new");
  EXPECT_EQ(repr("g"), "old");

  // A reset shows the triggers the value in force before it.
  EXPECT_TRUE(OptsHandler_remove_option_trigger(opts, "g", refusing_trigger));
  EXPECT_TRUE(OptsHandler_set_option_value(opts, "g", "mid"));
  EXPECT_TRUE(OptsHandler_reset_option_value(opts, "g"));
  EXPECT_EQ(counting.last_value, "mid");
  EXPECT_EQ(counting.last_action, ACTION_RESET);
  // The trigger was already removed above, so there is nothing left to remove and the answer is
  // false.
  EXPECT_FALSE(OptsHandler_remove_option_trigger(opts, "g", refusing_trigger));
}

// Names are sorted without regard to case, which puts Alpha between a and beta. Values start at
// the same column in both listings, the eight letters of alphabet plus three blanks, even though
// the first listing leaves that name out.
TEST_F(OptsHandlerTest, PrintAllAlignsValuesAndLeavesOutPrivateOptions) {
  OptsHandler_register_generic_option(opts, "beta", "x", true);
  OptsHandler_register_generic_option(opts, "Alpha", nullptr, true);
  OptsHandler_register_generic_option(opts, "alphabet", "y", false);
  OptsHandler_register_int_option(opts, "a", 5, true);
  EXPECT_EQ(capture(OptsHandler_print_all_options, opts, false),
            "a          \"5\"\n"
            "Alpha      NULL\n"
            "beta       \"x\"\n");
  EXPECT_EQ(capture(OptsHandler_print_all_options, opts, true),
            "a          \"5\"\n"
            "Alpha      NULL\n"
            "alphabet   \"y\"\n"
            "beta       \"x\"\n");
}

TEST_F(OptsHandlerTest, CopyDoesNotFillANullValue) {
  OptsHandler_ptr other = OptsHandler_create();
  OptsHandler_register_generic_option(opts, "a", "1", true);
  OptsHandler_register_generic_option(opts, "b", "src", true);
  OptsHandler_register_generic_option(other, "a", nullptr, true);
  OptsHandler_register_generic_option(other, "b", "dst", true);
  // The first argument is the source. Option b takes the source's value over, while a, which is
  // null in the target, stays null.
  OptsHandler_copy(opts, other);
  EXPECT_EQ(OptsHandler_get_string_option_value(other, "a"), nullptr);
  EXPECT_STREQ(OptsHandler_get_string_option_value(other, "b"), "src");
  OptsHandler_destroy(other);
}

// Stand-ins for the node layer: an atom is its text's position in a table,
// and a list is the sequence of additions.
std::vector<std::string> atoms;
std::vector<std::string> added;
node_ptr fake_atom(KorvuEnv_ptr, const char* text) {
  atoms.push_back(text);
  // Positions count from 1 so that no atom is a null pointer; fake_list_add subtracts the 1 again.
  return reinterpret_cast<node_ptr>(atoms.size());
}
node_ptr fake_list_add(KorvuEnv_ptr, node_ptr list, node_ptr element) {
  added.push_back(atoms[reinterpret_cast<size_t>(element) - 1]);
  // The list pointer is really a counter: it starts as null and goes up by one per element, so a
  // list of three compares equal to 3.
  return reinterpret_cast<node_ptr>(reinterpret_cast<size_t>(list) + 1);
}

TEST_F(OptsHandlerTest, EnumValuesAsNodesAreAddedInListOrder) {
  // The hooks are global to the process, so they are saved here and restored at the end for the
  // tests that follow.
  OptsHandlerNodeHooks saved = *OptsHandler_node_hooks();
  OptsHandler_node_hooks()->atom = fake_atom;
  OptsHandler_node_hooks()->list_add = fake_list_add;
  static const Opts_EnumRec colours[] = {{"red", 1}, {"green", 2}, {"blue", 3}};
  OptsHandler_register_enum_option(opts, "c", "red", colours, 3, true);
  OptsHandler_register_generic_option(opts, "g", nullptr, true);
  int count = -1;
  // The environment may be null because both hooks installed above ignore it.
  node_ptr list = OptsHandler_get_enum_option_values_as_node(opts, nullptr, "c", &count);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(reinterpret_cast<size_t>(list), 3u);
  // Registered as red, green, blue and added in reverse, the same order in which the plain listing
  // returns values.
  EXPECT_EQ(added, (std::vector<std::string>{"blue", "green", "red"}));
  // A generic option has no values to list: the result is null, and the count is set to 0 instead
  // of keeping the 3 from before.
  EXPECT_EQ(OptsHandler_get_enum_option_values_as_node(opts, nullptr, "g", &count), nullptr);
  EXPECT_EQ(count, 0);
  *OptsHandler_node_hooks() = saved;
}

TEST_F(OptsHandlerTest, UnregisteredTypedReadEndsAsInvalidCode) {
  // The statement runs in a child process, so the exit does not end the test program. The exit
  // code and the text on stderr are both checked.
  EXPECT_EXIT(OptsHandler_get_int_option_value(opts, "nope"), ::testing::ExitedWithCode(4),
              "reached invalid code");
}

}  // namespace
