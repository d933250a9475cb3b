// Scenario compilation: read scenarios become sequences, charts and the
// extended chart, sharing what the text shares; undeclared names stop it.
#include <string>

#include "korvu/core/compile/compileUtil.h"
#include "korvu/core/compile/compile_env.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/printers/MasterPrinter.h"
#include "korvu/core/utils/EnvObject.h"
#include "korvu/core/utils/util.h"
#include "senvil/core/network/SenvilNetwork.h"
#include "senvil/core/scenario/SenvilScenarioCompile.h"
#include "senvil/core/scenario/SenvilScenarioParser.h"
#include "tests/unit/senvil/core/parser/zemo_env.h"

namespace {

// Compiles scenario text into an extended chart and checks the structure, the printed form and the
// errors. compile() parses the text, then turns the parsed tree into charts under error
// protection, with the fixture's network as context. The network must exist before any compilation
// and is destroyed before the environment. A successful result belongs to the test, which destroys
// it together with its charts and sequences.
class SenvilScenarioCompileTest : public ZemoEnvTest {
 protected:
  void SetUp() override {
    ZemoEnvTest::SetUp();
    net = SenvilNetworkDiscAsync_create(env, sym_intern(env, "EVENT"));
  }
  void TearDown() override {
    SenvilNetworkDiscAsync_destroy(net);
    ZemoEnvTest::TearDown();
  }
  // Compiles the text; null when the compilation stopped.
  SenvilExtendedMSC_ptr compile(const std::string& text, bool flatten = false) {
    // The parser keeps its tree outside this fixture and hands it out without an argument, so
    // reading must come directly before compiling.
    EXPECT_EQ(SenvilScenarioParser_ReadScenarioFromString(env, text.c_str()), 0) << text;
    // Stays null if an error leaves the lambda before the assignment, which is how callers
    // recognise a stopped compilation.
    SenvilExtendedMSC_ptr x = nullptr;
    ErrorMgr_protect(node_env_error_mgr(env), [&] {
      x = senvil_scenario_compile(SenvilScenarioParser_get_parsed_tree(),
                                  reinterpret_cast<EnvObject_ptr>(net), flatten);
    });
    return x;
  }
  std::string text(SenvilExtendedMSC_ptr x) {
    FILE* out = tmpfile();
    SenvilExtendedMSC_print(x, node_env_wff_printer(env), out);
    // Rewinding also writes out buffered text, which is needed before switching from writing to
    // reading.
    rewind(out);
    std::string s;
    for (int c; (c = fgetc(out)) != EOF;) s.push_back(static_cast<char>(c));
    fclose(out);
    return s;
  }
  node_ptr key(const char* proc) {
    return NodeMgr_find_node(node_env_node_mgr(env), DOT, nullptr, sym_intern(env, proc));
  }

  SenvilNetworkDiscAsync_ptr net = nullptr;
};

// Common declarations put before each test's charts: a has one event and two invariants, b has one
// invariant and no event, and the sequence for r is named by no chart.
const char* const kSequences =
    "MS NAME a { INVAR x = 0; {EVENT := go; EVENT_CONDITION := TRUE};\n"
    "  NEXT_EVENT_CONDITION next(x) = 1; INVAR x = 1 } IN p\n"
    "MS NAME b { INVAR TRUE } IN q\n"
    "MS NAME unused { INVAR FALSE } IN r\n";

TEST_F(SenvilScenarioCompileTest, ChartsShareTheirSequencesAndChartsRepeat) {
  SenvilExtendedMSC_ptr x = compile(std::string(kSequences) +
                                    "ABSTRACTION (a) { PREDICATE [0] x > 0 }\n"
                                    "MSC NAME m { a && b }\n"
                                    "MSC NAME n { a }\n"
                                    "ESMC NAME e { TRUE; m; x = 1; n; x > 0; m; FALSE }\n");
  ASSERT_NE(x, nullptr);
  ASSERT_EQ(SenvilExtendedMSC_get_length(x), 3);
  SenvilMSC_ptr m = SenvilExtendedMSC_get_msc_i(x, 0);
  SenvilMSC_ptr n = SenvilExtendedMSC_get_msc_i(x, 1);
  // The extended chart names m twice, and both positions hold the same object, not two equal ones.
  EXPECT_EQ(SenvilExtendedMSC_get_msc_i(x, 2), m);
  SenvilMessageSequence_ptr a = SenvilMSC_get_ms(m, key("p"));
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(SenvilMSC_get_ms(n, key("p")), a);
  // The abstraction is declared for sequence a, yet it is looked up through the chart that
  // contains a.
  EXPECT_NE(SenvilMSC_get_abs(m, a), nullptr);
  EXPECT_EQ(SenvilMessageSequence_get_length(a), 1);
  EXPECT_EQ(SenvilMessageSequence_get_length(SenvilMSC_get_ms(m, key("q"))), 0);
  const std::string ms_a =
      "MS NAME a{\n\tINVAR x = 0;\n\t{EVENT := go;\n\tEVENT_CONDITION TRUE};\n"
      "\tNEXT_EVENT_CONDITION next(x) = 1;\n\tINVAR x = 1\n} IN p;\n";
  const std::string ms_b = "MS NAME b{\n\tINVAR TRUE\n} IN q;\n";
  // Printing follows the chain m, n, m and repeats a shared chart or sequence at each occurrence,
  // so a's text appears three times and b's twice. The sequence for r does not appear.
  EXPECT_EQ(text(x),
            "ESMC NAME e{TRUE;m;x = 1;n;x > 0;m;FALSE};\n"
            "MSC NAME m { a&& b };\n" +
                ms_a + ms_b + "MSC NAME n { a };\n" + ms_a + "MSC NAME m { a&& b };\n" + ms_a +
                ms_b);
  SenvilExtendedMSC_destroy(x);
}

TEST_F(SenvilScenarioCompileTest, FlatteningPutsExpressionsInTheSequenceContext) {
  auto* st = compile_env_symb_table(env);
  SymbLayer_ptr layer = SymbTable_create_layer(st, "model", SYMB_LAYER_POS_DEFAULT);
  // Declares p.x, not a bare x. Sequence a is in context p, so flattening has to resolve its x to
  // this variable.
  SymbLayer_declare_state_var(
      layer, NodeMgr_find_node(node_env_node_mgr(env), DOT, key("p"), sym_intern(env, "x")),
      SymbType_create(env, SYMB_TYPE_INTEGER, nullptr));
  SenvilExtendedMSC_ptr x =
      compile(std::string(kSequences) + "MSC NAME m { a }\nESMC NAME e { TRUE; m; TRUE }\n", true);
  ASSERT_NE(x, nullptr) << errors();
  SenvilMessageSequence_ptr a = SenvilMSC_get_ms(SenvilExtendedMSC_get_msc_i(x, 0), key("p"));
  // Index 1 is a's closing invariant, written x = 1 in the scenario. The printed string is the
  // caller's to free.
  char* inv = sprint_node(node_env_wff_printer(env), SenvilMessageSequence_get_invariant_i(a, 1));
  EXPECT_STREQ(inv, "p.x = 1");
  FREE(inv);
  EXPECT_EQ(errors(), "");
  SenvilExtendedMSC_destroy(x);
}

TEST_F(SenvilScenarioCompileTest, UndeclaredNamesStopTheCompilation) {
  const std::pair<std::string, std::string> cases[] = {
      {"MSC NAME m { a && c }\nESMC NAME e { TRUE; m; TRUE }",
       "The MS c needed by the MSC m was not declared!"},
      {"ABSTRACTION (c) { BOUND [0] x }\nMSC NAME m { a }\nESMC NAME e { TRUE; m; TRUE }",
       "The MS c needed by an ABSTRACTION was not declared!"},
      {"MSC NAME m { a }\nESMC NAME e { TRUE; m; TRUE; k; TRUE }",
       "The MSC k needed by the EMSC e was not declared!"},
      {"MSC NAME m { a }", "No EMSC defined in the scenario!"},
      {"MSC NAME m { a }\nESMC NAME e { TRUE; m; TRUE }\nESMC NAME f { TRUE; m; TRUE }",
       "The scenario contains more than one EXTENDED MSC"},
  };
  // The common sequences come first, so in the first three cases just c or k is undeclared. The
  // other two have no extended chart and two of them, where exactly one is required.
  for (auto& [decls, expected] : cases) {
    EXPECT_EQ(compile(kSequences + decls), nullptr) << decls;
    // Searches for the message instead of comparing all the output, so other text may surround it,
    // but the message must end its line.
    EXPECT_NE(errors().find(expected + "\n"), std::string::npos) << decls;
  }
}

}  // namespace
