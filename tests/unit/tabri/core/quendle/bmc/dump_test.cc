// Problem dumps: file names from templates, the formats, the written
// SMT-LIB text, and a file that cannot be written.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "korvu/core/bmc/bmcUtils.h"
#include "korvu/core/opt/opt.h"
#include "tabri/core/quendle/bmc/bmcDump.h"
#include "tabri/core/quendle/bmc/bmcGen.h"
#include "tabri/core/quendle/bmc/bmcNonInc.h"
#include "unit/tabri/core/quendle/bmc/invar_test_env.h"

namespace {

// Adds two helpers to the invariant fixture: expand() turns a file name template into a name, and
// slurp() reads a written dump back. The tests check names and formats alone, then the files that
// a dumping check leaves on disk, and last whether z3 gives the same answers to them.
class DumpTest : public InvarTest {
 protected:
  // Puts the template first, unlike the function it wraps, so that each call reads like a table
  // row.
  std::string expand(const char* templ, int k, int l, int index, const char* suffix,
                     const char* ext) {
    char buffer[BROX_BMC_DUMP_PATH_SIZE];
    brox_bmc_dump_expand_filename(env, k, l, index, templ, suffix, ext, buffer, sizeof(buffer));
    return buffer;
  }
  static std::string slurp(const std::string& path) {
    FILE* f = fopen(path.c_str(), "r");
    // A visible marker instead of an empty string, so a failed search shows that the file was
    // never written.
    if (f == nullptr) return "<missing>";
    std::string text = read_all(f);
    fclose(f);
    return text;
  }
};

TEST_F(DumpTest, FileNamesFromTemplates) {
  ASSERT_NO_FATAL_FAILURE(setup("MODULE main\nVAR x : integer;\nASSIGN next(x) := x + 1;\n"));
  // Gives the templates their input name: @F yields it whole, @f only "m", without directory and
  // extension.
  set_input_file(opts, "dir/m.smv");
  // In a name, no loopback is written as X and all loopbacks as *.
  const int none = Bmc_Utils_GetNoLoopback(), all = Bmc_Utils_GetAllLoopbacks();
  struct Row {
    const char* templ;
    int k, l, index;
    const char* suffix;
    const char* ext;
    const char* expected;
  };
  // The suffix follows the expanded template, then a dot and the extension; a null one adds
  // nothing. @@ stands for a plain @, so the k after it in "x@@k" is not expanded. Index -1
  // becomes "undef". In the fifth row the first * is the loopback and the second the suffix.
  const Row rows[] = {
      {"@f_@n", 1, 0, 3, "_bmc_classic", "smtlib2", "m_3_bmc_classic.smtlib2"},
      {"@f_@k", 2, 0, 3, "_bmc_step_", "smtlib1", "m_2_bmc_step_.smtlib1"},
      {"x@@k", 5, 0, 0, nullptr, nullptr, "x@k"},
      {"@n-@l-@l", 0, none, -1, nullptr, "smtlib2", "undef-X-X.smtlib2"},
      {"@F_@l", 4, all, 1, "*", nullptr, "dir/m.smv_**"},
      {"@k@k", 12, 2, 1, nullptr, nullptr, "1212"},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(expand(r.templ, r.k, r.l, r.index, r.suffix, r.ext), r.expected) << r.templ;
  }
}

TEST_F(DumpTest, FormatNames) {
  ASSERT_NO_FATAL_FAILURE(setup("MODULE main\nVAR b : boolean;\n"));
  EXPECT_EQ(brox_bmc_string_to_dump_format(env, nullptr), BROX_BMC_DUMP_NONE);
  EXPECT_EQ(brox_bmc_string_to_dump_format(env, "smtlib1"), BROX_BMC_DUMP_SMTLIB1);
  // Upper case is accepted as well as lower case.
  EXPECT_EQ(brox_bmc_string_to_dump_format(env, "SMTLIB2"), BROX_BMC_DUMP_SMTLIB2);
  EXPECT_STREQ(brox_bmc_dump_format_to_string(env, 0), "(no format)");
  EXPECT_STREQ(brox_bmc_dump_format_to_string(env, 2), "smtlib2");
  // An unknown name is reported as an error, unlike the null name, which means no format.
  EXPECT_NE(failure([&] {
              brox_bmc_string_to_dump_format(env, "dimacs");
            }).find("Wrong dump format specified."),
            std::string::npos);
  EXPECT_NE(
      failure([&] { brox_bmc_dump_format_to_string(env, 3); }).find("Wrong dump format specified."),
      std::string::npos);
}

TEST_F(DumpTest, ProblemsAreWrittenAndUnwritableFilesWarn) {
  ASSERT_NO_FATAL_FAILURE(
      setup("MODULE main\nVAR x : integer;\nASSIGN init(x) := 0;\nnext(x) := x + 1;\n"));
  // A writable array, because mkdtemp replaces the X characters in place.
  char dir[] = "/tmp/brox_dumpXXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::string templ = std::string(dir) + "/p@k";
  // Dump only: every bound's base and step problems, nothing solved.
  Prop_ptr p = invariant("x < 2");
  ASSERT_EQ(Quendle_bmc_check_invar(env, p, 2, 1, BROX_BMC_INVAR_EEN_SORENSSON, false, true, false,
                                    BROX_BMC_DUMP_SMTLIB2, templ.c_str()),
            0);
  // x is 2 after two steps, so solving up to bound 2 would have found the invariant false; an
  // unchecked status shows that only dumping took place.
  EXPECT_EQ(Prop_get_status(p), Prop_Unchecked);
  EXPECT_EQ(take_output(), "");
  for (int k = 0; k <= 2; ++k) {
    for (const char* part : {"_bmc_base_", "_bmc_step_"}) {
      // For k = 0 the first name is p0_bmc_base_.smtlib2; three bounds with two parts each give
      // six files.
      const std::string path = std::string(dir) + "/p" + std::to_string(k) + part + ".smtlib2";
      const std::string text = slurp(path);
      EXPECT_NE(text.find("(assert"), std::string::npos) << path << "\n" << text;
      EXPECT_NE(text.find("(set-info :source |printed by Quendle|)"), std::string::npos) << path;
      // The problem for bound k must mention x at time k, which shows that each file holds its own
      // bound.
      EXPECT_NE(text.find("x__AT" + std::to_string(k)), std::string::npos) << path << "\n" << text;
      // rmdir succeeds only on an empty directory.
      remove(path.c_str());
    }
  }
  rmdir(dir);

  // The directory was removed just above, so opening this path fails with ENOENT whatever the
  // user's rights are.
  const std::string missing = std::string(dir) + "/no/such/p.smtlib1";
  node_ptr problem = BroxEnc_expr_to_timed_expr(brox, parse("x < 2"), 0);
  const int error = brox_bmc_dump_to_file(brox, problem, missing.c_str(), BROX_BMC_DUMP_SMTLIB1);
  EXPECT_EQ(error, ENOENT);
  EXPECT_EQ(take_output(),
            "\n*************    WARNING    *************\n"
            "An error has occurred when writing the file \"" +
                missing +
                "\".\n(error was 'No such file or directory')\n"
                "smtlib1 dumping aborted.\n"
                "*************  END WARNING  *************\n\n");
}

// z3 answers every dumped problem as our solver does (skipped without z3).
TEST_F(DumpTest, DumpedProblemsAnswerAlikeInZ3) {
  // The shell returns a nonzero status when the command is not found, so the test is skipped
  // before any setup.
  if (system("z3 -version > /dev/null 2>&1") != 0) GTEST_SKIP() << "z3 is not installed";
  ASSERT_NO_FATAL_FAILURE(
      setup("MODULE main\nVAR x : integer; b : boolean; w : unsigned word[3];\n"
            "ASSIGN init(x) := 0; init(w) := 0ud3_1;\n"
            "next(x) := b ? x + 2 : x - 1; next(w) := w + 0ud3_2;\n"));
  char dir[] = "/tmp/brox_z3XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  // The first two can break within the bounds: x may go 0, 2, 4 or 0, -1, -2. The third holds in
  // real runs, as w passes only through the odd values 1, 3, 5, 7.
  const char* invariants[] = {"x < 3", "x != -2 | b", "w != 0ud3_4"};
  int n = 0;
  for (const char* text : invariants) {
    // n grows with each bound, not with each invariant, so the file names stay distinct: q0b and
    // q0s up to q8b and q8s.
    for (int k = 0; k <= 2; ++k, ++n) {
      node_ptr base, step;
      BroxBmc_Gen_InvarProblem_EenSorensson(sexp, brox, parse(text), k, &base, &step, nullptr);
      for (node_ptr problem : {base, step}) {
        const std::string path =
            std::string(dir) + "/q" + std::to_string(n) + (problem == base ? "b" : "s") + ".smt2";
        ASSERT_EQ(brox_bmc_dump_to_file(brox, problem, path.c_str(), BROX_BMC_DUMP_SMTLIB2), 0);
        // Scopes the assertion to this problem; left in place, it would constrain the later ones
        // and spoil the comparison.
        BroxEnc_push_backtrack_point(brox);
        BroxEnc_assert_expr(brox, problem);
        const bool ours = BroxEnc_solve(brox) == 1;
        BroxEnc_pop_backtrack_point(brox);
        FILE* z3 = popen(("z3 " + path).c_str(), "r");
        ASSERT_NE(z3, nullptr);
        char answer[64] = "";
        // With no output the answer becomes an empty string, which matches neither expected line.
        // fgets keeps the newline, hence "sat\n" and "unsat\n".
        if (fgets(answer, sizeof answer, z3) == nullptr) answer[0] = '\0';
        pclose(z3);
        EXPECT_EQ(std::string(answer), ours ? "sat\n" : "unsat\n") << text << " k=" << k << "\n"
                                                                   << slurp(path);
        remove(path.c_str());
      }
    }
  }
  rmdir(dir);
}

}  // namespace
