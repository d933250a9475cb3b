// tesk_check_refinement end to end inside one environment: the result
// document, the stored result, and what a failed run gives back.
#include <unistd.h>

#include <cstdint>

#include "korvu/core/trace/TraceMgr.h"
#include "korvu/core/trace/trace_env.h"
#include "shell_test_env.h"
#include "tesk/core/TeskCmdState.h"
#include "tesk/core/TeskPkg.h"
#include "tesk/core/trace/TraceTeskXml.h"
#include "unit/tesk/core/dumpers/dumpers_test_env.h"
#include "unit/tesk/core/refinement_specs.h"

namespace {

// system.c is refined by r.k; the weak relay promises o only once.
std::string relay_spec(const char* guarantee) {
  return std::string(R"(COMPONENT system
  INTERFACE
    INPUT PORT req: boolean;
    OUTPUT PORT ack: boolean;
    CONTRACT c
      assume: always req;
      guarantee: always ack;
  REFINEMENT
    SUB r : Relay;
    CONNECTION r.i := req;
    CONNECTION ack := r.o;
    CONTRACT c REFINEDBY r.k;
)") + relay_component(guarantee);
}

// Two levels: a leaf contract's names are not in the system's own problem.
const std::string kNested = std::string(R"(COMPONENT system
  INTERFACE
    INPUT PORT req: boolean;
    OUTPUT PORT ack: boolean;
    CONTRACT c
      assume: always req;
      guarantee: always ack;
  REFINEMENT
    SUB p : Pair;
    CONNECTION p.i := req;
    CONNECTION ack := p.o;
    CONTRACT c REFINEDBY p.k;
)") + pair_component("r") + relay_component();

class RefinementCmdTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    set_time(TESK_DISCRETE_TIME);
  }
  TeskCmdState_ptr state() { return TESK_CMD_STATE(KorvuEnv_get_value(env, TESK_CMD_STATE_KEY)); }
  int default_plugin() { return TraceMgr_get_default_plugin(trace_env_trace_mgr(env)); }
  static std::string last_line(const std::string& text) {
    const size_t end = text.find_last_not_of('\n');
    return text.substr(text.rfind('\n', end) + 1, end - text.rfind('\n', end));
  }
};

TEST_F(RefinementCmdTest, DocumentHoldsTheTraceBeforeTheVerdictAndIsValid) {
  write_file("weak.kyv", relay_spec("in the future o"));
  ASSERT_EQ(run("tesk_check_refinement -i weak.kyv -f xml -o res.xml"), 0) << errors();
  const std::string doc = read_file("res.xml");
  const size_t check = doc.find("<CheckResult proofType=\"implementation\" contractName=\"c\">");
  const size_t trace = doc.find("<Trace ");
  const size_t value = doc.find("<Value value=\"NOT_OK\"/>");
  ASSERT_NE(check, std::string::npos) << doc;
  ASSERT_NE(trace, std::string::npos) << doc;
  ASSERT_NE(value, std::string::npos) << doc;
  EXPECT_LT(check, trace);
  EXPECT_LT(trace, value);
  EXPECT_NE(doc.find("<Value value=\"OK\"/>", value), std::string::npos);
  EXPECT_EQ(run(std::string("_tesk_validate_xml -x res.xml -s ") + kSchema), 0) << errors();
  // An independent reader agrees, when it is installed.
  if (has_xmllint()) {
    EXPECT_TRUE(xmllint_accepts("res.xml"));
  }
  // Text goes to the output stream: the document stays as it is.
  output();
  EXPECT_EQ(run("tesk_check_refinement -f text -o res.xml"), 0);
  EXPECT_EQ(read_file("res.xml"), doc);
  EXPECT_EQ(last_line(output()), "Summary: some checks failed.");
  // A destination that cannot be created fails the command.
  EXPECT_EQ(run("tesk_check_refinement -f xml -o nosuch/res.xml"), 1);
}

TEST_F(RefinementCmdTest, ContractCheckOnAStoredResultKeepsItsSummary) {
  write_file("ok.kyv", relay_spec("always (i & o)"));
  ASSERT_EQ(run("tesk_check_refinement -i ok.kyv"), 0) << errors();
  EXPECT_TRUE(TeskCmdState_is_refinement_checked(state()));
  EXPECT_EQ(last_line(output()), "Summary: everything is OK.");
  // The contract's verdicts are stored already: a correct result stays
  // correct.
  ASSERT_EQ(run("tesk_check_refinement -C c"), 0) << errors();
  EXPECT_EQ(last_line(output()), "Summary: everything is OK.");
  ASSERT_EQ(run("tesk_check_refinement"), 0);
  EXPECT_EQ(last_line(output()), "Summary: everything is OK.");
}

TEST_F(RefinementCmdTest, FailedSummaryRunGivesTheOutputAndPluginBack) {
  write_file("nested.kyv", kNested);
  const int plugin = default_plugin();
  // No engine answers kzeno on discrete models: the check fails while
  // silenced.
  EXPECT_EQ(run("tesk_check_refinement -i nested.kyv -a kzeno -t req -s"), 1);
  EXPECT_EQ(default_plugin(), plugin);
  output();
  ASSERT_EQ(run("echo still here"), 0);
  EXPECT_EQ(output(), "still here \n");
  EXPECT_FALSE(TeskCmdState_is_refinement_checked(state()));
}

// The relay with a Boolean port tm in each component: the k-zeno engine
// accepts it as the time port and then cannot check the obligations.
std::string relay_with_boolean_clock() {
  std::string spec = relay_spec("always (i & o)");
  auto insert_after = [&](const std::string& at, const std::string& line) {
    for (size_t pos = spec.find(at); pos != std::string::npos; pos = spec.find(at, pos + 1)) {
      spec.insert(pos + at.size(), line);
    }
  };
  insert_after("  INTERFACE\n", "    INPUT PORT tm: boolean;\n");
  insert_after("    SUB r : Relay;\n", "    CONNECTION r.tm := tm;\n");
  return spec;
}

// A check that fails after its document began, in each walk: the
// unfinished document is not left as a result, the XML plugin keeps no
// writer of it, and the default plugin is the one before the run.
TEST_F(RefinementCmdTest, RunFailedInItsDocumentGivesTheXmlPluginsWriterBack) {
  write_file("clock.kyv", relay_with_boolean_clock());
  TraceMgr_ptr traces = trace_env_trace_mgr(env);
  const int xml = static_cast<int>(
      reinterpret_cast<intptr_t>(KorvuEnv_get_value(env, TESK_TRACE_XML_PLUGIN_KEY)));
  const int plugin = default_plugin();
  ASSERT_EQ(run("tesk_check_syntax -i clock.kyv"), 0) << errors();
  for (const char* walk : {"", " -O", " -C c"}) {
    SCOPED_TRACE(walk);
    EXPECT_EQ(run(std::string("tesk_check_refinement -a kzeno -t tm -f xml -o res.xml") + walk), 1);
    EXPECT_NE(errors().find("Error: the k-zeno engine could not check the property"),
              std::string::npos);
    EXPECT_NE(access("res.xml", F_OK), 0) << read_file("res.xml");
    EXPECT_EQ(default_plugin(), plugin);
    EXPECT_EQ(TraceTeskXml_get_writer(TraceMgr_get_plugin_at_index(traces, xml - 1)), nullptr);
  }
  EXPECT_FALSE(TeskCmdState_is_refinement_checked(state()));
}

}  // namespace
