// The tableau self-test: the SMV files it writes, their numbering across
// calls, the formulas it draws, and the soundness of the tableau as the
// BDD LTL checker sees the written properties.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "korvu/core/bmc/bmc.h"
#include "korvu/core/bmc/bmcTest.h"
#include "korvu/core/bmc/bmcUtils.h"
#include "korvu/core/ltl/ltl.h"
#include "korvu/core/wff/wff.h"
#include "unit/korvu/core/bmc/bmc_setup_test_env.h"

namespace {

// Two free variables: every path of the model is a path of p and q.
const char* const kFree = "MODULE main\nVAR p : boolean; q : boolean;\n";

// Each test runs in a scratch directory of its own, since the tableau files are written under
// relative names. The inherited rebuild calls the virtual TearDown and SetUp, so it also deletes
// the written files and moves to a new directory.
class BmcTestTest : public BmcSetupTestEnv {
 protected:
  // mkdtemp replaces the X's in place, hence the writable array. The old directory is saved before
  // the chdir, and the reset lets each test expect its first property to be number 0.
  void SetUp() override {
    BmcSetupTestEnv::SetUp();
    char templ[] = "/tmp/bmc_test_testXXXXXX";
    ASSERT_NE(mkdtemp(templ), nullptr);
    dir = templ;
    ASSERT_NE(getcwd(home, sizeof(home)), nullptr);
    ASSERT_EQ(chdir(dir.c_str()), 0);
    Bmc_TestReset();
  }
  // The files go first, while their relative names still resolve; then the process leaves the
  // directory, which rmdir can remove only when empty.
  void TearDown() override {
    for (const char* f :
         {BMC_TEST_TABLEAU_FILE, BMC_TEST_TABLEAU_BMC_FILE, BMC_TEST_TABLEAU_BDD_FILE}) {
      unlink(f);
      // One test creates a directory under a tableau file's name. unlink does not remove that, and
      // on a plain or absent file this call just fails.
      rmdir(f);
    }
    EXPECT_EQ(chdir(home), 0);
    rmdir(dir.c_str());
    BmcSetupTestEnv::TearDown();
  }

  // A file that cannot be opened reads as the empty string.
  static std::string file(const char* name) {
    std::ifstream in(name);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  BeEnc_ptr enc() { return be_enc(); }
  node_ptr mk(int kind, node_ptr l, node_ptr r = nullptr) {
    return NodeMgr_find_node(nodes(), kind, l, r);
  }
  // The tests also use this to learn how the encoding spells a variable, instead of fixing the
  // spelling in the expected texts.
  std::string written(node_ptr f) {
    FILE* out = tmpfile();
    bmc_test_bexpr_output(enc(), out, f);
    const std::string text = read_all(out);
    fclose(out);
    return text;
  }
  // The LTLSPEC texts of a written file.
  static std::vector<std::string> specs(const std::string& text) {
    std::vector<std::string> all;
    for (size_t at = text.find("LTLSPEC \n"); at != std::string::npos;
         at = text.find("LTLSPEC \n", at + 1)) {
      // The marker is 9 characters long: seven letters, a space and the newline. The formula fills
      // the line after it.
      const size_t from = at + 9;
      all.push_back(text.substr(from, text.find('\n', from) - from));
    }
    return all;
  }
  // The verdict of the BDD LTL checker on each property, over the model
  // the file declares.
  std::vector<Prop_Status> verdicts(const std::string& text) {
    // This destroys the old environment, so nodes obtained before the call are dead afterwards,
    // and a file must be read into text before its verdicts are asked for.
    rebuild();
    // The header ends in a newline and the first property opens with two more, so the cut falls
    // right after the last declaration's semicolon; the newline it loses is put back.
    build(text.substr(0, text.find("\n\n")) + "\n");
    std::vector<Prop_Status> all;
    for (const std::string& spec : specs(text)) {
      Prop_ptr p = property(spec.c_str(), Prop_Ltl);
      Ltl_CheckLtlSpec(env, p);
      all.push_back(Prop_get_status(p));
    }
    return all;
  }

  std::string dir;
  // getcwd fails if the path does not fit, and SetUp then stops the test.
  char home[4096];
};

TEST_F(BmcTestTest, FormulasAreWrittenInSmvSyntax) {
  build(kFree);
  node_ptr p = name("p"), q = name("q");
  const std::string p0 = written(p), p1 = written(q);
  EXPECT_NE(p0, p1);
  // rfind from position 0 can match only at the start, so this is a prefix test.
  EXPECT_EQ(p0.rfind("p", 0), 0U);
  // Binary operators bring their own parentheses and unary ones wrap their operand, so a binary
  // formula under a unary operator gets two pairs.
  const struct {
    node_ptr f;
    std::string text;
  } cases[] = {
      {mk(IMPLIES, p, q), "(" + p0 + " -> " + p1 + ")"},
      {mk(IFF, p, q), "(" + p0 + " <-> " + p1 + ")"},
      {mk(OR, p, mk(AND, q, p)), "(" + p0 + " | (" + p1 + " & " + p0 + "))"},
      {mk(S, p, q), "(" + p0 + " S " + p1 + ")"},
      {mk(U, p, q), "(" + p0 + " U " + p1 + ")"},
      {mk(T, p, q), "(" + p0 + " T " + p1 + ")"},
      {mk(V, p, q), "(" + p0 + " V " + p1 + ")"},
      {mk(NOT, p), "!(" + p0 + ")"},
      {mk(X, mk(X, p)), "X(X(" + p0 + "))"},
      {mk(Y, mk(Z, mk(Z, p))), "Y(Z(Z(" + p0 + ")))"},
      {mk(G, mk(F, p)), "G(F(" + p0 + "))"},
      {mk(H, mk(O, q)), "H(O(" + p1 + "))"},
      {mk(AND, mk(TRUE, nullptr), mk(FALSE, nullptr)), "(TRUE & FALSE)"},
  };
  for (const auto& c : cases) EXPECT_EQ(written(c.f), c.text);
  EXPECT_EQ(written(nullptr), "");

  clear_errors();
  // No variable of this name is declared, so the writer raises an error, which makes the protected
  // call return false.
  EXPECT_FALSE(ErrorMgr_protect(errmgr(), [&] { written(name("nowhere")); }));
  EXPECT_NE(errors().find("bmc_test_bexpr_output: given wff atom isn' in BE environ\n"),
            std::string::npos)
      << errors();

  // X^l G of the equalities of the state variables k - l steps apart.
  EXPECT_EQ(written(bmc_test_mk_loopback_ltl(enc(), 3, 1)),
            "X(G(((" + p0 + " <-> X(X(" + p0 + "))) & (" + p1 + " <-> X(X(" + p1 + "))))))");
}

TEST_F(BmcTestTest, PlainModeNumbersThePropertiesAndTheTableauImpliesTheFormula) {
  build(kFree);
  node_ptr p = name("p"), q = name("q");
  const std::string p0 = written(p), p1 = written(q);
  ASSERT_EQ(Bmc_Test_test_tableau(env, mk(X, mk(X, p)), 0, 0, 0, false, false, 2,
                                  Bmc_Utils_GetNoLoopback()),
            0);
  // Both variables are declared even though the formula mentions only p.
  const std::string header = "MODULE main\nVAR\n" + p0 + ": boolean;\n" + p1 + ": boolean;\n";
  // The tableau stands left of the arrow and the formula right. At k=2 without a loop, the tableau
  // of X(X(p)) is p two steps on, so both sides read alike.
  const std::string first =
      "\n\n-- Property 0 (k=2, l=X, max_depth=0, max_conns=0): \nLTLSPEC \n(X(X(" + p0 +
      ")) -> X(X(" + p0 + ")))\n\n";
  EXPECT_EQ(file(BMC_TEST_TABLEAU_FILE), header + first);

  // Later calls append, numbered on; drawn formulas too.
  srand(7);
  ASSERT_EQ(Bmc_Test_test_tableau(env, mk(G, mk(OR, p, mk(X, q))), 0, 2, 3, false, false, 3, 1), 0);
  // A null formula asks for a drawn one; the type, depth and connective arguments then steer the
  // draw.
  ASSERT_EQ(Bmc_Test_test_tableau(env, nullptr, BMC_TEST_UNTIL, 1, 1, true, false, 3,
                                  Bmc_Utils_GetNoLoopback()),
            0);
  ASSERT_EQ(Bmc_Test_test_tableau(env, nullptr, BMC_TEST_GLOBALLY, 2, 2, false, false, 4, 2), 0);
  ASSERT_EQ(Bmc_Test_test_tableau(env, mk(F, mk(AND, p, mk(Y, q))), 0, 0, 0, true, false, 3,
                                  Bmc_Utils_GetAllLoopbacks()),
            0);
  const std::string text = file(BMC_TEST_TABLEAU_FILE);
  EXPECT_EQ(text.rfind(header + first, 0), 0U);
  // The search starts at 1 to skip the header at position 0: appending must not declare the model
  // again.
  EXPECT_EQ(text.find("MODULE", 1), std::string::npos);
  EXPECT_NE(text.find("-- Property 1 (k=3, l=1, max_depth=2, max_conns=3): \n"), std::string::npos);
  EXPECT_NE(text.find("-- Property 2 (k=3, l=X, max_depth=1, max_conns=1): \n"), std::string::npos);
  EXPECT_NE(text.find("-- Property 4 (k=3, l=*, max_depth=0, max_conns=0): \n"), std::string::npos);

  // A sound tableau makes every written property valid.
  const std::vector<Prop_Status> all = verdicts(text);
  // Five calls were made. The loop below indexes two vectors, so a wrong count has to end the test
  // here.
  ASSERT_EQ(all.size(), 5U);
  for (size_t i = 0; i < all.size(); ++i) EXPECT_EQ(all[i], Prop_True) << specs(text)[i];

  // The package's quit starts the files anew.
  Bmc_QuitData();
  rebuild();
  build(kFree);
  // The name is looked up again because p belonged to an environment that is gone by now.
  ASSERT_EQ(Bmc_Test_test_tableau(env, mk(X, mk(X, name("p"))), 0, 0, 0, false, false, 2,
                                  Bmc_Utils_GetNoLoopback()),
            0);
  EXPECT_EQ(file(BMC_TEST_TABLEAU_FILE), header + first);
}

// With the cross flag set, each call adds one property to both files under the same number. A path
// on which p and q stay false meets both loop constraints but neither G(F(q)) nor F(p), hence the
// two false verdicts.
TEST_F(BmcTestTest, CrossComparisonWritesTheFormulaAndTheLoopImplyingIt) {
  build(kFree);
  node_ptr p = name("p"), q = name("q");
  const std::string p0 = written(p), p1 = written(q);
  ASSERT_EQ(Bmc_Test_test_tableau(env, mk(G, mk(F, q)), 0, 0, 0, false, true, 3, 1), 0);
  ASSERT_EQ(Bmc_Test_test_tableau(env, mk(F, p), 0, 0, 0, false, true, 2, 0), 0);
  const std::string header = "MODULE main\nVAR\n" + p0 + ": boolean;\n" + p1 + ": boolean;\n";
  const std::string loop31 =
      "X(G(((" + p0 + " <-> X(X(" + p0 + "))) & (" + p1 + " <-> X(X(" + p1 + "))))))";
  // With l=0 no X leads the formula; the inner distance is k - l = 2, the same as for k=3, l=1.
  const std::string loop20 =
      "G(((" + p0 + " <-> X(X(" + p0 + "))) & (" + p1 + " <-> X(X(" + p1 + ")))))";
  // Each entry starts and ends with two newlines, which makes four between neighbours.
  EXPECT_EQ(file(BMC_TEST_TABLEAU_BMC_FILE),
            header + "\n\n-- Property 0 (k=3, l=1, max_depth=0, max_conns=0): \nLTLSPEC \nG(F(" +
                p1 +
                "))\n\n\n\n-- Property 1 (k=2, l=0, max_depth=0, max_conns=0): \nLTLSPEC \nF(" +
                p0 + ")\n\n");
  const std::string bdd = file(BMC_TEST_TABLEAU_BDD_FILE);
  EXPECT_EQ(bdd, header + "\n\n-- Property 0 (k=3, l=1, max_depth=0, max_conns=0): \nLTLSPEC \n(" +
                     loop31 + " -> G(F(" + p1 + ")))\n\n\n\n-- Property 1 (k=2, l=0, " +
                     "max_depth=0, max_conns=0): \nLTLSPEC \n(" + loop20 + " -> F(" + p0 +
                     "))\n\n");
  // Neither holds on every path: the loop constraint alone does not force
  // the formula.
  EXPECT_EQ(verdicts(bdd), (std::vector<Prop_Status>{Prop_False, Prop_False}));
}

TEST_F(BmcTestTest, DrawnFormulasRespectTheirBudgets) {
  build(kFree);
  srand(12345);
  // Comparing pointers is enough, because looking up a name again yields the same node.
  auto is_var = [&](node_ptr f) { return f == name("p") || f == name("q"); };
  const std::vector<int> past = {Y, O, H, S, T};
  bool saw_past = false;
  for (int n = 0; n < 300; ++n) {
    // Even rounds allow past operators and odd rounds forbid them, 150 rounds each.
    const bool use_past = n % 2 == 0;
    node_ptr f = bmc_test_gen_wff(enc(), 0, 0, use_past);
    // With both budgets 0 at most one operator, over variables.
    if (is_var(f)) continue;
    EXPECT_TRUE(is_var(car(f))) << print(f);
    // Unary operators have no right operand.
    EXPECT_TRUE(cdr(f) == nullptr || is_var(cdr(f))) << print(f);
    const bool is_past = std::find(past.begin(), past.end(), node_get_type(f)) != past.end();
    if (!use_past) {
      EXPECT_FALSE(is_past) << print(f);
    }
    saw_past = saw_past || is_past;
  }
  // Without this, a generator that never drew a past operator would also pass the check of the odd
  // rounds.
  EXPECT_TRUE(saw_past);
  // One negative budget forces a variable, even with 3 left in the other.
  EXPECT_TRUE(is_var(bmc_test_gen_wff(enc(), -1, 3, true)));
  EXPECT_TRUE(is_var(bmc_test_gen_wff(enc(), 3, -1, true)));
}

TEST_F(BmcTestTest, AFileThatCannotBeOpenedIsReported) {
  build(kFree);
  // A directory under the file's name makes opening for writing fail whatever the user's
  // permissions, root included.
  ASSERT_EQ(mkdir(BMC_TEST_TABLEAU_FILE, 0700), 0);
  EXPECT_EQ(Bmc_Test_test_tableau(env, name("p"), 0, 0, 0, false, false, 1, 0), 1);
  EXPECT_EQ(errors(), "Unable to open file \"Bmc_TestTableau.smv\" for writing.\n");
}

}  // namespace
