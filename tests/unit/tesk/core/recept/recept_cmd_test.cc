// The internal receptiveness commands over a model read into the
// environment: the list of uncontrollables, and the failures that come
// before any check.
#include <algorithm>
#include <string>
#include <vector>

#include "korvu/core/fsm/fsm_env.h"
#include "tabri/core/quendle/enc/BroxEncRegistry.h"
#include "tabri/core/quendle/quendle.h"
#include "tesk/core/recept/recept.h"
#include "unit/tabri/core/tabri_test_env.h"

namespace {

class ReceptCmdTest : public TabriTest {
 protected:
  void TearDown() override {
    Recept_quit(env);
    TabriTest::TearDown();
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
  // The model read, flattened and encoded for both kinds, as the commands
  // that the check runs first would leave it.
  bool build(const std::string& smv) {
    return load(smv) && Compile_encode_variables(env, nullptr, false) == 0 &&
           Compile_create_flat_model(env) == 0 && Quendle_compile_encode_variables(env) == 0 &&
           fsm_env_sexp_fsm(env) != nullptr;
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

// -e smt eliminates with the structural engine, -e brox with the SMT
// solver, which refuses an enumeration to eliminate. The counter refuses a
// negative input unless the environment promises none.
TEST_F(ReceptCmdTest, TheTwoEliminationsOfTheSmtKind) {
  const std::string counter =
      "MODULE main\nVAR n : integer; x : integer;\nINIT n = 0\nTRANS next(n) = n + x\n"
      "INVAR x >= 0\n";
  const std::string with_mode = counter + "VAR m : {up, down};\nTRANS next(m) = up\n";
  const std::string qe = "QE using qe...\nQE using qe...\n";
  const std::string brox = "QE using broxexistelim...\nQE using broxexistelim...\n";
  // The output begins with the eliminations' lines and ends with the verdict
  // (the engine's progress lines come between).
  const struct {
    const std::string& smv;
    std::vector<std::string> words;
    int status;
    std::string first;
    std::string last;
  } cases[] = {
      {counter, {"-e", "smt"}, 0, qe, "FAILED\n"},
      {counter, {"-e", "smt", "-a", "G x >= 0"}, 0, qe, "PASSED\n"},
      {counter, {"-e", "brox"}, 0, brox, "FAILED\n"},
      {counter, {"-e", "brox", "-a", "G x >= 0"}, 0, brox, "PASSED\n"},
      {with_mode, {"-e", "smt", "-a", "G x >= 0"}, 0, qe, "PASSED\n"},
      // The initial condition does not mention the mode; the transitions do.
      {with_mode,
       {"-e", "brox"},
       1,
       brox,
       "BROX Quantifier Elimination does not support enum in the model"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.smv + c.words[1] + (c.words.size() > 2 ? " " + c.words[3] : ""));
    ASSERT_TRUE(build(c.smv)) << errors();
    ASSERT_EQ(edit({"-a", "x"}), 0);
    output();
    EXPECT_EQ(check(c.words), c.status) << errors();
    const std::string out = output();
    EXPECT_EQ(out.rfind(c.first, 0), 0u) << out;
    EXPECT_GE(out.size(), c.first.size() + c.last.size()) << out;
    EXPECT_EQ(out.substr(out.size() - std::min(out.size(), c.last.size())), c.last) << out;
    if (c.status != 0) {
      EXPECT_NE(take_errors().find("internal error"), std::string::npos);
    }
    Brox_quit_encodings(env);
    TearDown();
    SetUp();
  }
}

}  // namespace
