// Properties read from text, alone and through the property database, with
// PSL properties among them: their type, printing and checking.

#include <string>

#include "korvu/core/prob/prob_env.h"
#include "korvu/core/prob/prop/PropDbAccessor.h"
#include "korvu/core/utils/OStream.h"
#include "tests/unit/korvu/core/mc/mc_test_env.h"

namespace {

// x counts to 5 while go is given, and stays there.
const char* const kPropTextModel =
    "MODULE main\n"
    "VAR x : 0..7;\n"
    "IVAR go : boolean;\n"
    "INIT x = 0\n"
    "TRANS next(x) = case go & x < 5 : x + 1; TRUE : x; esac\n";

// Fixture with the counter model read and its machines published in the environment, where
// properties created from text can find them when they are verified. x starts at 0, rises by one
// in a step with go, and stops at 5, so x < 6 holds throughout and each value up to 5 can be
// reached.
class PropTextTest : public McTestEnv {
 protected:
  void SetUp() override {
    McTestEnv::SetUp();
    dba = prob_env_prop_db(env);
    read(kPropTextModel);
    // The model has to be read before machine() can build from it.
    KorvuEnv_set_value(env, ENV_BDD_FSM, machine());
    KorvuEnv_set_value(env, ENV_SEXP_FSM, sexp);
  }
  void TearDown() override {
    // Stored properties are dropped first, then the two machine entries, and the base is torn down
    // last while nothing of this fixture is left in env.
    ProblemDbAccessor_clean(PROBLEM_DB_ACCESSOR(dba));
    KorvuEnv_remove_value(env, ENV_BDD_FSM);
    KorvuEnv_remove_value(env, ENV_SEXP_FSM);
    McTestEnv::TearDown();
  }
  std::string text_of(Prop_ptr p) {
    char* t = Prop_get_text(p);
    // Copied before the C string is released, so the result doesn't depend on freed memory.
    std::string s = t;
    FREE(t);
    return s;
  }
  std::string printed(Prop_ptr p, PropDb_PrintFmt fmt) {
    FILE* f = tmpfile();
    Prop_set_printer(f, p, fmt);
    std::string s = read_all(f);
    fclose(f);
    return s;
  }
  std::string listed(Prop_PrintFmt fmt) {
    FILE* f = tmpfile();
    // A result other than 0 marks the test as failed but doesn't stop it; whatever was written is
    // still returned and can appear in later messages.
    EXPECT_EQ(PropDbAccessor_show_property(dba, false, fmt, Prop_NoType, Prop_NoStatus, -1, f), 0);
    std::string s = read_all(f);
    fclose(f);
    return s;
  }
  PropDbAccessor_ptr dba = nullptr;
};

TEST_F(PropTextTest, CreateFromStringForEachKind) {
  struct Case {
    Prop_Type type;
    const char* good;
    const char* text;  // the body as printed back
    const char* bad;
    const char* expected;  // the name in the parse error
  } cases[] = {
      {Prop_Ctl, "AG x < 6", "AG x < 6", "AG (x <", "CTL"},
      {Prop_Ltl, "G F x = 5", " G ( F x = 5)", "G F", "LTL"},
      {Prop_Psl, "always (x < 6)", "always (x < 6)", "always (", "PSL"},
      {Prop_Invar, "x < 6", "x < 6", "x <", "Invar"},
      {Prop_Compute, "MIN [x = 0, x = 5]", "MIN [ x = 0 , x = 5 ] ", "MIN [x = 0", "Quantitative"},
  };
  for (const Case& c : cases) {
    // A property made this way isn't in the database: its status is Prop_NoStatus, not
    // Prop_Unchecked, and its index 0 is no sign of a stored entry.
    Prop_ptr p = Prop_create_from_string(env, c.good, c.type);
    ASSERT_NE(p, nullptr) << c.good << "\n" << errors();
    props.push_back(p);
    EXPECT_EQ(Prop_get_type(p), c.type) << c.good;
    EXPECT_EQ(Prop_get_status(p), Prop_NoStatus) << c.good;
    EXPECT_EQ(Prop_get_index(p), 0) << c.good;
    // The text is printed from the parsed expression, not kept from the input. That is why LTL
    // comes back with added parentheses and blanks.
    EXPECT_EQ(text_of(p), c.text) << c.good;
    char* ctx = Prop_get_context_text(p);
    EXPECT_STREQ(ctx, "Main") << c.good;
    FREE(ctx);

    // The log is emptied so that the message found below can only come from this case's bad text.
    clear_errors();
    EXPECT_EQ(Prop_create_from_string(env, c.bad, c.type), nullptr) << c.bad;
    EXPECT_NE(errors().find(std::string("Parsing error: expected an \"") + c.expected +
                            "\" expression.\n"),
              std::string::npos)
        << c.bad << "\n"
        << errors();
  }
  // A text of another kind is not a property of this one.
  EXPECT_EQ(Prop_create_from_string(env, "G F x = 5", Prop_Ctl), nullptr);
  EXPECT_EQ(Prop_create_from_string(env, "", Prop_Invar), nullptr);
  // The next check compares the whole log for equality, so messages of the calls above must go
  // first.
  clear_errors();
  // The value 42 is no known kind. The text alone would be a valid invariant, so the null result
  // is due to the kind.
  EXPECT_EQ(Prop_create_from_string(env, "x < 6", static_cast<Prop_Type>(42)), nullptr);
  EXPECT_EQ(errors(), "Required to parse a property of unsupported type.\n");
}

TEST_F(PropTextTest, PslPropertiesInTheDatabase) {
  // Three PSL properties with different fates: one that holds, one that fails, and one in the
  // optional-branching style. Entries are numbered in order of insertion, so the indices must be
  // 0, 1 and 2.
  const int ltl_like =
      PropDbAccessor_prop_parse_and_add(dba, st(), "always (x < 6)", Prop_Psl, name("bounded"));
  const int false_one =
      PropDbAccessor_prop_parse_and_add(dba, st(), "never (x = 3)", Prop_Psl, nullptr);
  const int obe = PropDbAccessor_prop_parse_and_add(dba, st(), "AG (x < 6)", Prop_Psl, nullptr);
  // These are fatal checks because the indices are used for lookups below, and a failed insertion
  // would give no valid one.
  ASSERT_EQ(ltl_like, 0) << errors();
  ASSERT_EQ(false_one, 1) << errors();
  ASSERT_EQ(obe, 2) << errors();

  Prop_ptr p = PropDbAccessor_get_prop_at_index(dba, ltl_like);
  EXPECT_EQ(Prop_get_type(p), Prop_Psl);
  EXPECT_STREQ(Prop_get_type_as_string(p), "PSL");
  EXPECT_EQ(Prop_get_status(p), Prop_Unchecked);
  EXPECT_TRUE(Prop_is_psl_ltl(p));
  EXPECT_FALSE(Prop_is_psl_ltl(PropDbAccessor_get_prop_at_index(dba, obe)));
  EXPECT_TRUE(Prop_is_psl_obe(PropDbAccessor_get_prop_at_index(dba, obe)));
  // An unknown name and a text that isn't a name both give -1. Only the logged parsing error tells
  // the second from the first, hence the clearing in between.
  EXPECT_EQ(PropDbAccessor_prop_parse_name(dba, "bounded"), ltl_like) << errors();
  EXPECT_EQ(PropDbAccessor_prop_parse_name(dba, "unnamed"), -1);
  clear_errors();
  EXPECT_EQ(PropDbAccessor_prop_parse_name(dba, "1 +"), -1);
  EXPECT_NE(errors().find("Parsing error: expected a property name.\n"), std::string::npos);
  EXPECT_EQ(printed(p, PROPDB_PRINT_FMT_FORMULA), "always (x < 6) ");
  EXPECT_EQ(printed(p, PROPDB_PRINT_FMT_NAME), "'bounded'");
  EXPECT_EQ(printed(PropDbAccessor_get_prop_at_index(dba, obe), PROPDB_PRINT_FMT_INDEX), "[2] ");

  std::string table = listed(PROP_PRINT_FMT_TABULAR);
  // An entry takes two lines, with the index padded to three digits; this one has no trace, so N/A
  // is shown.
  EXPECT_NE(table.find("000 :always (x < 6) \n  [PSL            Unchecked      N/A    bounded]\n"),
            std::string::npos)
      << table;
  std::string xml = listed(PROP_PRINT_FMT_XML);
  EXPECT_NE(xml.find("    <name>bounded</name>\n    <index>0</index>\n"), std::string::npos) << xml;
  EXPECT_NE(xml.find("<type>PSL</type>"), std::string::npos) << xml;

  // The LTL-like ones go to the tableau check, the optional-branching one
  // to the CTL check; verdicts as the counter gives them.
  EXPECT_TRUE(ErrorMgr_protect(errmgr(), [&] { PropDbAccessor_verify_all_type(dba, Prop_Psl); }))
      << errors();
  // x never passes 5, so the first and third properties are true. With go held, x goes 0, 1, 2, 3,
  // so "never (x = 3)" is false and gets a trace.
  EXPECT_EQ(Prop_get_status(p), Prop_True) << errors();
  EXPECT_EQ(Prop_get_status(PropDbAccessor_get_prop_at_index(dba, false_one)), Prop_False);
  EXPECT_GT(Prop_get_trace(PropDbAccessor_get_prop_at_index(dba, false_one)), 0);
  EXPECT_EQ(Prop_get_status(PropDbAccessor_get_prop_at_index(dba, obe)), Prop_True);
}

TEST_F(PropTextTest, PslPropertiesTheCheckersCannotTake) {
  // An optional-branching property over an input is refused like a CTL one.
  EXPECT_FALSE(ErrorMgr_protect(errmgr(), [&] {
    // go is an input variable (IVAR), so this formula depends on an input. The error is raised
    // before anything is stored.
    PropDbAccessor_prop_parse_and_add(dba, st(), "AG (go -> x < 6)", Prop_Psl, nullptr);
  }));
  EXPECT_NE(errors().find("Property contains input variables:\n"), std::string::npos) << errors();
  // Nothing was inserted, which is also why the next property gets index 0.
  EXPECT_EQ(PropDbAccessor_get_last(dba), nullptr);

  // An unsupported operator is stored with a warning and never checked.
  clear_errors();
  // Unlike the refusal above, this one only warns: a valid index is returned and the property
  // stays in the database.
  const int index =
      PropDbAccessor_prop_parse_and_add(dba, st(), "(x = 1) abort (x = 2)", Prop_Psl, nullptr);
  ASSERT_EQ(index, 0) << errors();
  EXPECT_NE(errors().find("The following PSL property:\n"), std::string::npos) << errors();
  EXPECT_NE(errors().find("The property will be inserted in the properties database at index 0,\n"),
            std::string::npos)
      << errors();
  Prop_ptr p = PropDbAccessor_get_prop_at_index(dba, index);
  EXPECT_EQ(Prop_get_type(p), Prop_Psl);
  // Verification raises an error instead of giving a verdict, so the status must still be
  // Prop_Unchecked afterwards.
  EXPECT_FALSE(ErrorMgr_protect(errmgr(), [&] { Prop_verify(p); }));
  EXPECT_NE(errors().find("requires features that are not implemented yet"), std::string::npos)
      << errors();
  EXPECT_EQ(Prop_get_status(p), Prop_Unchecked);
}

}  // namespace
