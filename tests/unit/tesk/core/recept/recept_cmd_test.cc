// The internal receptiveness commands over a model read into the
// environment: the list of uncontrollables, and the failures that come
// before any check.
#include <string>
#include <vector>

#include "tesk/core/recept/recept.h"
#include "unit/korvu/core/compile/compile_test_env.h"

namespace {

class ReceptCmdTest : public CompileTest {
 protected:
  void TearDown() override {
    Recept_quit(env);
    CompileTest::TearDown();
  }
  int run(std::vector<std::string> words, int (*command)(KorvuEnv_ptr, int, char**)) {
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    return command(env, static_cast<int>(argv.size()), argv.data());
  }
  int edit(std::vector<std::string> words) {
    words.insert(words.begin(), "_recept_edit_uncontrollables");
    return run(words, CommandEditUnControllables);
  }
  int check(std::vector<std::string> words) {
    words.insert(words.begin(), "_recept_check_receptiveness");
    return run(words, CommandCheckReceptiveness);
  }
  std::string output() {
    std::string text = read_all(out);
    fflush(out);
    if (ftruncate(fileno(out), 0) != 0) return text;
    rewind(out);
    return text;
  }
  std::string take_errors() {
    std::string text = errors();
    clear_errors();
    return text;
  }
};

TEST_F(ReceptCmdTest, TheListOfUncontrollables) {
  ASSERT_TRUE(load("MODULE main\nVAR x : boolean; y : boolean;\n")) << errors();
  const struct {
    std::vector<std::string> words;
    int status;
    std::string out;
  } steps[] = {
      {{"-l"}, 0, "0 uncontrollables defined:\n"},
      {{"-a", "x"}, 0, "x added.\n"},
      {{"-a", "y"}, 0, "y added.\n"},
      {{"-l"}, 0, "2 uncontrollables defined:\nx\ny\n"},
      {{"-r", "x"}, 0, "x removed.\n"},
      {{"-r", "x"}, 0, "x was not in the list.\n"},
      // The last action given wins.
      {{"-a", "x", "-l"}, 0, "1 uncontrollables defined:\ny\n"},
  };
  for (const auto& s : steps) {
    EXPECT_EQ(edit(s.words), s.status) << s.words[0];
    EXPECT_EQ(output(), s.out) << s.words[0];
    EXPECT_EQ(take_errors(), "") << s.words[0];
  }
}

TEST_F(ReceptCmdTest, UsageAndRefusals) {
  ASSERT_TRUE(load("MODULE main\nVAR x : boolean;\n")) << errors();
  EXPECT_EQ(edit({}), 1);
  EXPECT_EQ(take_errors().rfind(
                "usage: _recept_edit_uncontrollables [-h | -l | [[ -a | -r ] \"var\"]] \n", 0),
            0u);
  EXPECT_EQ(edit({"-l", "extra"}), 1);
  EXPECT_EQ(take_errors().rfind("usage: ", 0), 0u);
  EXPECT_EQ(check({}), 1);
  EXPECT_EQ(take_errors(),
            "At least one uncontrollable must be defined before performing the receptiveness "
            "check.\nSee command _recept_edit_uncontrollables\n");
  ASSERT_EQ(edit({"-a", "x"}), 0);
  EXPECT_EQ(check({"-e", "other"}), 1);
  EXPECT_EQ(take_errors().rfind("usage: _recept_check_receptiveness [-h]", 0), 0u);
  // An unparsable assumption fails the command like its other errors.
  EXPECT_EQ(check({"-a", "x &"}), 1);
  EXPECT_NE(take_errors().find("Parsing error: expected an LTL expression.\n"), std::string::npos);
}

}  // namespace
