// SONF text of PSL properties: the refusal, the fixed lines of each
// setting, and that every text written as a whole model reads back.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "tabri/core/sugar/sugarKorvu.h"
#include "tabri/core/sugar/sugarSONF.h"
#include "tabri/core/sugar/sugarSONF_date07.h"
#include "unit/tabri/core/automata/automaton_sere_env.h"

namespace {

class SugarSonfTest : public AutomatonSereTest {
 protected:
  struct Printed {
    int result;
    std::string text;
  };
  Printed sonf(const char* property, int with_main, int observers, int normalize, int ltl_modules,
               int addon) {
    node_ptr p = sere(property);
    const std::string before = read_all(out);
    int res = -1;
    EXPECT_TRUE(ErrorMgr_protect(errmgr(), [&] {
      res = psl_print_SONF_internal(env, p, 0, with_main, observers, 0, normalize, ltl_modules,
                                    addon);
    })) << errors();
    return {res, read_all(out).substr(before.size())};
  }
  Printed date07(const char* property, int observers) {
    node_ptr p = sere(property);
    const std::string before = read_all(out);
    int res = -1;
    EXPECT_TRUE(ErrorMgr_protect(errmgr(), [&] {
      res = psl_print_SONF_DATE_internal(bool_enc, p, 0, 0, observers, 0, 0);
    })) << errors();
    return {res, read_all(out).substr(before.size())};
  }
  void TearDown() override {
    // The cached labels hold BDDs of this fixture's encoding, dropped first.
    SugarKorvu_Reset(env);
    AutomatonSereTest::TearDown();
  }
};

bool ends_with(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

TEST_F(SugarSonfTest, BranchingPropertiesAreRefused) {
  clear_errors();
  const Printed p = sonf("AG a", 1, 0, 1, 0, 0);
  EXPECT_EQ(p.result, 1);
  EXPECT_EQ(p.text, "");
  EXPECT_EQ(errors(), "PSL_CommandPrintSONFSMV_fmcad: formula cannot be OBE\n");
  // A propositional one is never refused.
  EXPECT_EQ(sonf("a & !b", 1, 0, 1, 0, 0).result, 0);
}

TEST_F(SugarSonfTest, FixedLines) {
  const Printed plain = sonf("always (a -> next b)", 0, 0, 0, 0, 0);
  EXPECT_EQ(plain.text.rfind("--variables for normalization symbols: \nLTLSPEC \n\tF FALSE;\n", 0),
            0u)
      << plain.text;
  // A suffix implication has no R-empty symbol: the observers section ends
  // with the empty conjunction.
  const Printed obs = sonf("{a ; b} (c)", 0, 1, 1, 0, 0);
  EXPECT_TRUE(
      ends_with(obs.text, "\n\n-- OBSERVERS FOR PSL FAIRNESSES\n\nDEFINE RFAll := TRUE ;\n"))
      << obs.text;
  EXPECT_NE(obs.text.find("\nLTLSPEC \n\t!("), std::string::npos) << obs.text;
  const Printed conj = sonf("!({a[*] ; b} (c))", 0, 1, 1, 0, 1);
  EXPECT_NE(conj.text.find("VAR MR__Rempty__"), std::string::npos) << conj.text;
  EXPECT_TRUE(ends_with(conj.text, "    TRUE        : RF;\n    esac;\n")) << conj.text;
}

TEST_F(SugarSonfTest, Date07Lines) {
  clear_errors();
  EXPECT_EQ(date07("AG a", 0).result, 1);
  EXPECT_EQ(errors(), "psl_print_SONF_DATE_internal: formula cannot be OBE\n");
  // An invariant goes to its own section and leaves no specification.
  const Printed inv = date07("always (a -> b)", 0);
  EXPECT_NE(inv.text.find("-- Invariant component\nINVAR\n\t"), std::string::npos) << inv.text;
  EXPECT_NE(inv.text.find("LTLSPEC \n\tF FALSE;\n"), std::string::npos) << inv.text;
  EXPECT_EQ(inv.text.find("-- MODULE for SOS property"), std::string::npos) << inv.text;
  // A suffix implication the rewriting turns into LTL needs no automaton,
  // and without records no observers are written.
  const Printed ltl = date07("{a[*] ; b} (c)", 1);
  EXPECT_TRUE(ends_with(ltl.text, "LTLSPEC \n\t!(!(a U !(b -> c)));\n\n")) << ltl.text;
}

// The LTL modules of a normalised property mention its normalisation
// symbols: they are built while those are declared, and the table is left
// as it was.
TEST_F(SugarSonfTest, LtlModulesOverNormalisationSymbols) {
  const Printed printed = sonf("(a until! b) & !({a ; b} (!c))", 0, 0, 1, 1, 0);
  ASSERT_EQ(printed.result, 0) << errors();
  EXPECT_NE(printed.text.find("VAR _PN_"), std::string::npos) << printed.text;
  EXPECT_NE(printed.text.find("\n-- MODULE for LTL structure\n"), std::string::npos)
      << printed.text;
  EXPECT_FALSE(SymbTable_is_symbol_declared(st(), node(DOT, nullptr, sym_intern(env, "_PN_0"))));
}

TEST_F(SugarSonfTest, WholeModelsReadBack) {
  const char* properties[] = {
      "always (a -> next b)",     "{a ; b} (c)",   "!({a[*] ; b} (c))", "always {a} |=> {b ; c}!",
      "!(always {a ; b[*]} (c))", "never {a ; b}",
  };
  std::vector<std::pair<std::string, std::string>> texts;
  for (const char* p : properties)
    for (int observers : {0, 1})
      for (int addon : {0, 1}) {
        const Printed printed = sonf(p, 1, observers, 1, 0, addon);
        ASSERT_EQ(printed.result, 0) << p;
        texts.emplace_back(std::string(p) + " observers " + std::to_string(observers) + " addon " +
                               std::to_string(addon),
                           printed.text);
      }
  SugarKorvu_Reset(env);
  AutomataTest::TearDown();
  for (const auto& [what, text] : texts) {
    SCOPED_TRACE(what);
    model_path.clear();
    TabriTest::SetUp();
    EXPECT_TRUE(load(text)) << text << errors();
    TabriTest::TearDown();
  }
  model_path.clear();
  SetUp();
}

}  // namespace
