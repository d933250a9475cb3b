// Dumps for outside solvers: the SMT-LIB 2 script of a formula parses in
// z3 with the verdict the formula has by construction (skipped when z3 is
// not installed), the SMT-LIB 1 benchmark keeps header and footer, an
// unwritable file is refused; fresh file names and whole-stream reads.
#include "senvil/core/smt/senvilSmtDump.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "unit/tabri/core/quendle/brox_enc_test_env.h"

namespace {

// Writes SMT problems and plain files into a temporary directory made for each test, then reads
// them back with slurp() or runs z3 on them. The dump function returns the path it wrote, or null
// on refusal, and the tests check both that result and the file's text. Strings returned by the
// code under test are heap copies which the caller frees.
class SenvilSmtDumpTest : public BroxEncTest {
 protected:
  void SetUp() override {
    BroxEncTest::SetUp();
    char tmpl[] = "/tmp/senvil-dump-XXXXXX";
    // mkdtemp replaces the X characters in place, so the template has to be a writable array and
    // not a string literal.
    dir = mkdtemp(tmpl);
  }
  void TearDown() override {
    BroxEncTest::TearDown();
    std::filesystem::remove_all(dir);
  }
  std::string slurp(const std::string& path) {
    FILE* f = fopen(path.c_str(), "r");
    // A file that cannot be opened reads as "", the same as an empty one.
    if (f == nullptr) return "";
    char* text = sen_vil_utils_read_stream(f);
    fclose(f);
    std::string res = text;
    free(text);
    return res;
  }
  // z3's answer on the script, or "" without z3.
  std::string z3(const std::string& path) {
    if (std::system("command -v z3 > /dev/null 2>&1") != 0) return "";
    const std::string answer = path + ".z3";
    const std::string cmd = "z3 -smt2 " + path + " > " + answer + " 2>&1";
    // A script that z3 rejects gives a nonzero exit status; z3's own output is then shown with the
    // failure.
    EXPECT_EQ(std::system(cmd.c_str()), 0) << slurp(answer);
    return slurp(answer);
  }
  std::string dir;
};

TEST_F(SenvilSmtDumpTest, ScriptsParseInZ3WithTheirVerdicts) {
  build("MODULE main\nVAR x : real; y : real; b : boolean;\n");
  const struct {
    const char* formula;
    const char* verdict;
  } cases[] = {
      {"b & x + 1 < y", "sat\n"},
      {"x < y & y < x", "unsat\n"},
  };
  int n = 0;
  for (const auto& c : cases) {
    const std::string path = dir + "/f" + std::to_string(n++) + ".smt2";
    // The formula is taken at time 0 before it is dumped. The first case holds for b true, x = 0
    // and y = 2; in the second, x cannot be both below and above y.
    char* written = senvil_utils_dump_smt_problem(brox, at(parse(c.formula), 0), path.c_str(),
                                                  false, "", "(check-sat)\n");
    ASSERT_NE(written, nullptr) << errors();
    EXPECT_EQ(written, path);
    free(written);
    const std::string answer = z3(path);
    // GTEST_SKIP returns from the test, so without z3 just the first script is written and its
    // path compared.
    if (answer.empty()) GTEST_SKIP() << "z3 is not installed";
    EXPECT_EQ(answer, c.verdict) << c.formula << "\n" << slurp(path);
  }
}

TEST_F(SenvilSmtDumpTest, BenchmarksKeepHeaderAndFooterAndBadFilesAreRefused) {
  build("MODULE main\nVAR x : real; b : boolean;\n");
  const std::string path = dir + "/one.smt";
  char* written = senvil_utils_dump_smt_problem(brox, at(parse("b & x < 1"), 0), path.c_str(), true,
                                                ";; head\n", ";; foot\n");
  ASSERT_NE(written, nullptr) << errors();
  free(written);
  const std::string text = slurp(path);
  // rfind with position 0 can match only at the start, which makes this a prefix test.
  EXPECT_EQ(text.rfind(";; head\n(benchmark", 0), 0u) << text;
  // The footer ";; foot\n" is 8 characters long, so the last 8 characters must be exactly the
  // footer.
  EXPECT_EQ(text.substr(text.size() - 8), ";; foot\n") << text;
  // The directory "missing" is not created, so the file cannot be opened for writing.
  const std::string bad = dir + "/missing/x.smt2";
  EXPECT_EQ(senvil_utils_dump_smt_problem(brox, at(parse("b"), 0), bad.c_str(), false, "", ""),
            nullptr);
  EXPECT_NE(errors().find("cannot write the SMT problem"), std::string::npos);
}

TEST_F(SenvilSmtDumpTest, FreshNamesSkipExistingFilesAndStreamsAreReadWhole) {
  const std::string prefix = dir + "/out";
  for (const char* name : {"/out0.smt2", "/out1.smt2"}) {
    FILE* f = fopen((dir + name).c_str(), "w");
    ASSERT_NE(f, nullptr);
    fclose(f);
  }
  char* fresh = sen_vil_utils_get_new_file(prefix.c_str(), "smt2");
  // Numbers 0 and 1 are taken by the files above, so 2 is the first free one.
  EXPECT_EQ(std::string(fresh), prefix + "2.smt2");
  free(fresh);
  FILE* empty = tmpfile();
  char* none = sen_vil_utils_read_stream(empty);
  EXPECT_STREQ(none, "");
  free(none);
  fclose(empty);
  FILE* big = tmpfile();
  const std::string long_text(3000, 'a');
  fputs(long_text.c_str(), big);
  // After fputs the position is at the end; reading has to start again from the first character.
  rewind(big);
  char* all = sen_vil_utils_read_stream(big);
  EXPECT_EQ(std::string(all), long_text);
  free(all);
  fclose(big);
}

}  // namespace
