// What tesk_check_syntax says about a faulty specification file: the file
// read is named in the headers, the declaration at fault by its line, and
// the command fails without leaving anything behind for the next one.
#include <string>

#include "shell_test_env.h"
#include "tesk/core/TeskOpt.h"

namespace {

// Runs tesk_check_syntax on small specifications written to the scratch directory and compares its
// status and messages with the expected ones. The specifications are built from kOk and refined(),
// whose fixed line counts determine the line numbers in the expected errors. After each faulty
// file a correct one is read in the same environment, which would expose state left by the
// failure. A second test covers standard input and the restoring of an input file set earlier.
class TeskCheckSyntaxTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    set_time(TESK_DISCRETE_TIME);
  }
};

const char* const kOk =
    "COMPONENT system\n"
    "  INTERFACE\n"
    "    INPUT PORT i: boolean;\n"
    "    CONTRACT c\n"
    "      assume: TRUE;\n"
    "      guarantee: always i;\n";

// A system refined through one subcomponent whose declarations are given.
std::string refined(const std::string& refinement, const std::string& below) {
  return std::string(kOk) +
         "  REFINEMENT\n"
         "    SUB a : A;\n"
         "    CONNECTION a.i := i;\n" +
         refinement +
         "COMPONENT A\n"
         "  INTERFACE\n"
         "    INPUT PORT i: boolean;\n"
         "    CONTRACT k\n"
         "      assume: TRUE;\n"
         "      guarantee: always i;\n" +
         below;
}

struct Case {
  const char* name;
  // A std::string, since the text may hold a NUL byte: nul.kyv passes its length, 17 + 12 + 1 + 1
  // = 31, because construction from a plain literal would stop at the NUL.
  std::string text;
  const char* errors;
};

TEST_F(TeskCheckSyntaxTest, FaultsNameTheFileAndTheLineOfTheDeclaration) {
  const Case cases[] = {
      {"type.kyv",
       "COMPONENT system\n  INTERFACE\n    INPUT PORT a: boolean;\n    INPUT PORT n: integer;\n"
       "    CONTRACT c\n      assume: always (a + n);\n      guarantee: TRUE;\n",
       "\nTYPE ERROR file type.kyv: line 6 : illegal operand types of \"+\" : boolean and "
       "integer\n"},
      {"control.kyv", "COMPONENT system\n  INTERFACE\n    INPUT PORT a: boolean;\x01\n",
       "\nfile control.kyv: line 3: illegal character : \"\\x01\"\n"
       "\nfile control.kyv: line 3: Parser error\n"},
      {"nul.kyv", std::string("COMPONENT system\n  INTERFACE\n\0\n", 31),
       "\nfile nul.kyv: line 3: illegal character : \"\\x00\"\n"
       "\nfile nul.kyv: line 3: Parser error\n"},
      {"utf8.kyv", "COMPONENT system\n  INTERFACE\n    INPUT PORT \xc3\xa9: boolean;\n",
       "\nfile utf8.kyv: line 3: illegal character : \"\\xc3\"\n"
       "\nfile utf8.kyv: line 3: Parser error\n"},
      {"nosuch.kyv",
       std::string(kOk) + "  REFINEMENT\n    SUB a : Nosuch;\n    CONNECTION a.i := i;\n",
       "Error at line 8: SUB definition of a over non existing component Nosuch\n"},
      {"cyclic.kyv", refined("", "  REFINEMENT\n    SUB b : A;\n    CONNECTION b.i := i;\n"),
       "Error at line 17: circular definition of component A.\n"},
      {"refiner.kyv", refined("    CONTRACT c REFINEDBY a.nosuch;\n", ""),
       "Error at line 10: reference to non existing contract \"nosuch\" in component A.\n"},
      {"instance.kyv", refined("    CONTRACT c REFINEDBY b.k;\n", ""),
       "Error at line 10: subcomponent \"b\" has not been defined in component system.\n"},
      {"refined.kyv", refined("    CONTRACT nosuch REFINEDBY a.k;\n", ""),
       "Error at line 10:\ncontract 'nosuch' has not been defined in component 'system'\n"},
      {"own.kyv",
       std::string(kOk) + "    CONTRACT d\n      assume: TRUE;\n      guarantee: always i;\n"
                          "  REFINEMENT\n    CONTRACT c REFINEDBY d;\n",
       "Error at line 11: refining contract d is a contract of component system itself, not of "
       "a subcomponent\n"},
  };
  write_file("ok.kyv", kOk);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    write_file(c.name, c.text);
    EXPECT_EQ(run(std::string("tesk_check_syntax -i ") + c.name), 1);
    EXPECT_EQ(errors(), c.errors);
    EXPECT_EQ(output(), "");
    // The file named the errors for the command's length only.
    EXPECT_EQ(get_input_file(opts()), nullptr);
    // Nothing of the faulty file is kept: the next command reads its own.
    EXPECT_EQ(run("tesk_check_syntax -i ok.kyv"), 0) << errors();
    EXPECT_EQ(output(), "Success: the kyv specification is syntactically correct\n");
    // Discards whatever the good run reported, so the next case compares only its own errors.
    errors();
    EXPECT_EQ(run("reset"), 0);
  }
}

TEST_F(TeskCheckSyntaxTest, TheStandardInputIsNamedSoAndAnEarlierInputFileComesBack) {
  write_file("bad.kyv", "COMPONENT system\n  INTERFACE\n    INPUT PORT a: boolean; ~\n");
  // Only the name matters here: no earlier.kyv is created, and -i names another file.
  set_input_file(opts(), "earlier.kyv");
  EXPECT_EQ(run("tesk_check_syntax -i bad.kyv"), 1);
  EXPECT_EQ(errors(),
            "\nfile bad.kyv: line 3: illegal character : \"~\"\n"
            "\nfile bad.kyv: line 3: Parser error\n");
  EXPECT_STREQ(get_input_file(opts()), "earlier.kyv");
  // The next run has no -i either, so the option is cleared to leave standard input as the source.
  reset_input_file(opts());

  // stdin belongs to the whole process, so it is pointed at /dev/null after the run rather than
  // left on bad.kyv for later tests.
  ASSERT_NE(freopen("bad.kyv", "r", stdin), nullptr);
  EXPECT_EQ(run("tesk_check_syntax"), 1);
  ASSERT_NE(freopen("/dev/null", "r", stdin), nullptr);
  EXPECT_NE(errors().find("\nfile stdin: line 3: illegal character : \"~\"\n"), std::string::npos);
}

}  // namespace
