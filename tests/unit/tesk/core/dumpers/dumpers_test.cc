// The output manager and the refinement result writer: what each format
// writes where, the result document against the shipped schema, and the
// default trace plugin around a run.
#include <sys/stat.h>

#include "korvu/core/opt/opt.h"
#include "tesk/core/CheckRefinementResult.h"
#include "tesk/core/TeskComponent.h"
#include "tesk/core/TeskContract.h"
#include "tesk/core/TeskSpec.h"
#include "tesk/core/dumpers/CheckRefinementDumper.h"
#include "tesk/core/dumpers/TeskOutputMgr.h"
#include "unit/tesk/core/dumpers/dumpers_test_env.h"

namespace {

const std::string kEmptyDocument = kDocumentStart + std::string("/>\n");

class OutputMgrTest : public ShellTest {
 protected:
  // A whole begin and end over the destination; false when begin failed.
  bool run_empty(int format, const char* name) {
    TeskOutputMgr_ptr out = TeskOutputMgr_create(env, format);
    TeskOutputMgr_set_output_filename(out, name);
    const bool begun = ErrorMgr_protect(node_env_error_mgr(env), [&] { TeskOutputMgr_begin(out); });
    if (begun) {
      TeskOutputMgr_end(out);
      TeskOutputMgr_end(out);
    }
    TeskOutputMgr_destroy(out);
    return begun;
  }
};

TEST_F(OutputMgrTest, FormatsAndDestinations) {
  struct stat st;
  // Text: the manager writes nothing of its own, not even an empty file.
  write_file("kept.txt", "kept\n");
  EXPECT_TRUE(run_empty(TESK_OUTPUT_FORMAT_TEXT, "kept.txt"));
  EXPECT_TRUE(run_empty(TESK_OUTPUT_FORMAT_TEXT, "new.txt"));
  EXPECT_EQ(read_file("kept.txt"), "kept\n");
  EXPECT_NE(stat("new.txt", &st), 0);
  // XML: the file is replaced by the document; a second end adds nothing.
  EXPECT_TRUE(run_empty(TESK_OUTPUT_FORMAT_XML, "kept.txt"));
  EXPECT_EQ(read_file("kept.txt"), kEmptyDocument);
  testing::internal::CaptureStdout();
  EXPECT_TRUE(run_empty(TESK_OUTPUT_FORMAT_XML_NO_TEXT, "-"));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), kEmptyDocument);
  // A destination that cannot be created fails the command.
  EXPECT_FALSE(run_empty(TESK_OUTPUT_FORMAT_XML, "nodir/res.xml"));
  EXPECT_EQ(errors(), "Unable to create file nodir/res.xml\n");
  EXPECT_EQ(output(), "");
}

// system refines c by r.k; Relay (the type of r) has k, refined by nothing.
class RefinementDumperTest : public TeskTraceTest {
 protected:
  void SetUp() override {
    TeskTraceTest::SetUp();
    spec = TeskSpec_create(env);
    system = component("system", "c");
    relay = component("Relay", "k");
    TeskSpec_set_system(spec, system);
    refiner =
        NodeMgr_find_node(node_env_node_mgr(env), DOT, sym_intern(env, "r"), sym_intern(env, "k"));
    TeskComponent_add_refinedby(system, sym_intern(env, "c"), Set_MakeSingleton(refiner));
    sub = TeskContract_create(env);
    TeskContract_set_id(sub, refiner);
    result = CheckRefinementResult_create(spec);
    make_trace();
  }
  void TearDown() override {
    CheckRefinementResult_destroy(result);
    TeskContract_destroy(sub);
    TeskSpec_destroy(spec);
    TeskTraceTest::TearDown();
  }

  TeskComponent_ptr component(const char* name, const char* contract) {
    TeskComponent_ptr c = TeskComponent_create(env);
    TeskComponent_set_name(c, sym_intern(env, name));
    TeskContract_ptr k = TeskContract_create(env);
    TeskContract_set_id(k, sym_intern(env, contract));
    TeskComponent_add_contract(c, k);
    TeskSpec_add_component(spec, c);
    return c;
  }
  TeskContract_ptr contract_c() { return TeskComponent_get_contract(system, sym_intern(env, "c")); }

  void verdict(node_ptr contract_name, int value, int trace) {
    CrrSingleResult_ptr single = CrrSingleResult_create();
    CrrSingleResult_set_contractName(single, contract_name);
    CrrSingleResult_set_value(single, value);
    CrrSingleResult_set_trace_index(single, trace);
    CheckRefinementResult_add_result(result, TeskComponent_get_name(system), sym_intern(env, "c"),
                                     single);
    CheckRefinementResult_set_res_summary(result, value);
  }

  // One run over both components, as the refinement checker drives it: the
  // implementation of c holds, the environment of r.k fails with the trace
  // that the engine prints through the default plugin.
  void run(TeskOutputMgr_ptr out) {
    CheckRefinementResult_set_res_summary(result, CRR_VALUE_NOT_OK);
    verdict(sym_intern(env, "c"), CRR_VALUE_OK, -1);
    verdict(refiner, CRR_VALUE_NOT_OK, 0);
    CheckRefinementDumper_ptr dumper = CheckRefinementDumper_create(env, out, result);
    TeskOutputMgr_begin(out);
    CheckRefinementDumper_begin(dumper);
    during_run = TraceMgr_get_default_plugin(traces);
    CheckRefinementDumper_print_component(dumper, system);
    CheckRefinementDumper_print_refinedby(
        dumper, system, contract_c(), TeskComponent_get_contract_refinement(system, contract_c()));
    CheckRefinementDumper_print_proof_type(dumper, contract_c(), CRR_PROOF_CONTRACT);
    CheckRefinementDumper_print_value(dumper, system, contract_c(), nullptr, CRR_PROOF_CONTRACT);
    CheckRefinementDumper_print_proof_type(dumper, sub, CRR_PROOF_SUBCONTRACT_ASSUMPTION);
    TraceMgr_execute_plugin(traces, nullptr, -1, 0);
    CheckRefinementDumper_print_value(dumper, system, contract_c(), sub,
                                      CRR_PROOF_SUBCONTRACT_ASSUMPTION);
    CheckRefinementDumper_print_footer(dumper);
    CheckRefinementDumper_print_footer(dumper);
    CheckRefinementDumper_print_component(dumper, relay);
    CheckRefinementDumper_print_footer(dumper);
    CheckRefinementDumper_end(dumper);
    TeskOutputMgr_end(out);
    CheckRefinementDumper_destroy(dumper);
  }

  TeskSpec_ptr spec = nullptr;
  TeskComponent_ptr system = nullptr;
  TeskComponent_ptr relay = nullptr;
  TeskContract_ptr sub = nullptr;
  node_ptr refiner = nullptr;
  CheckRefinementResult_ptr result = nullptr;
  int during_run = -1;
};

// The text of the run up to the counterexample, and after it.
const char* const kHead =
    "\nChecking refinement of component: system\n"
    "  Checking \"CONTRACT c REFINEDBY r.k;\"\n"
    "    Checking the correct implementation of \"c\"... [OK]\n"
    "    Checking the correct environment of \"r.k\"... ";
const char* const kTail =
    "[NOT OK, and trace 1 is a ctx]\n"
    "\nChecking refinement of component: Relay\n"
    "\nSummary: some checks failed.\n";

std::string document() {
  std::string states;
  const char* const ports[][2] = {
      {"FALSE", "FALSE"}, {"TRUE", "FALSE"}, {"TRUE", "TRUE"}, {"TRUE", "FALSE"}};
  for (int k = 0; k < 4; ++k) {
    states += std::string("      <State id=\"") + std::to_string(k + 1) + "\" startLoop=\"" +
              (k == 1 ? "true" : "false") + "\">\n";
    if (k > 0) {
      states += std::string(
                    "       <Section name=\"Transition Events\">\n"
                    "        <Assignment variable=\"e\" value=\"") +
                (k == 1 ? "TRUE" : "FALSE") + "\"/>\n       </Section>\n";
    }
    states += std::string(
                  "       <Section name=\"State Ports\">\n"
                  "        <Assignment variable=\"a\" value=\"") +
              ports[k][0] + "\"/>\n        <Assignment variable=\"b\" value=\"" + ports[k][1] +
              "\"/>\n       </Section>\n      </State>\n";
  }
  return kDocumentStart +
         std::string(
             ">\n"
             " <TeskResult checkType=\"tesk_check_refinement\" timestamp=\"\">\n"
             "  <Component type=\"system\">\n"
             "   <Contract name=\"c\">\n"
             "    <CheckResult proofType=\"implementation\" contractName=\"c\">\n"
             "     <Value value=\"OK\"/>\n"
             "    </CheckResult>\n"
             "    <CheckResult proofType=\"environment\" contractName=\"r.k\">\n"
             "     <Trace description=\"refinement of c\" type=\"Counterexample\" id=\"1\">\n"
             "      <Section name=\"Parameters\">\n"
             "       <Assignment variable=\"p\" value=\"TRUE\"/>\n"
             "      </Section>\n") +
         states +
         "     </Trace>\n"
         "     <Value value=\"NOT_OK\"/>\n"
         "    </CheckResult>\n"
         "   </Contract>\n"
         "  </Component>\n"
         " </TeskResult>\n"
         "</ns:TeskOutput>\n";
}

TEST_F(RefinementDumperTest, EachFormatWritesItsPart) {
  struct Case {
    int format;
    std::string text;
    bool document;
    const char* plugin;  // the default plugin during the run
  };
  const Case cases[] = {
      {TESK_OUTPUT_FORMAT_TEXT, kHead + TeskTraceTest::changes_only_text() + kTail, false,
       TESK_TRACE_CHANGES_ONLY_PLUGIN_KEY},
      // The engines printed the counterexample into the document: the text
      // gets it before the verdict.
      {TESK_OUTPUT_FORMAT_XML,
       kHead + std::string(" \n") + TeskTraceTest::changes_only_text() + "    " + kTail, true,
       TESK_TRACE_XML_PLUGIN_KEY},
      {TESK_OUTPUT_FORMAT_XML_NO_TEXT, "", true, TESK_TRACE_XML_PLUGIN_KEY},
  };
  const int before = TraceMgr_get_default_plugin(traces);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    remove("res.xml");
    CheckRefinementResult_destroy(result);
    result = CheckRefinementResult_create(spec);
    TeskOutputMgr_ptr out = TeskOutputMgr_create(env, c.format);
    TeskOutputMgr_set_output_filename(out, "res.xml");
    run(out);
    TeskOutputMgr_destroy(out);
    EXPECT_EQ(output(), c.text);
    EXPECT_EQ(errors(), "");
    EXPECT_EQ(during_run, plugin(c.plugin));
    EXPECT_EQ(TraceMgr_get_default_plugin(traces), before);
    EXPECT_EQ(TraceTeskXml_get_writer(
                  TraceMgr_get_plugin_at_index(traces, plugin(TESK_TRACE_XML_PLUGIN_KEY))),
              nullptr);
    if (!c.document) {
      struct stat st;
      EXPECT_NE(stat("res.xml", &st), 0);
      continue;
    }
    EXPECT_EQ(read_file("res.xml"), document());
    expect_valid(env, "res.xml");
  }
  // The schema is no blank check: a value outside its words is refused.
  std::string wrong = document();
  wrong.replace(wrong.find("NOT_OK"), 6, "FAILED");
  write_file("wrong.xml", wrong);
  EXPECT_FALSE(ErrorMgr_protect(node_env_error_mgr(env), [&] {
    CheckRefinementResult_validate_xml(env, "wrong.xml", kSchema);
  }));
  EXPECT_EQ(errors(), "The document is not valid\n");
}

// An independent validator agrees with the program's on the document and
// on its broken copy.
TEST_F(RefinementDumperTest, XmllintAgreesWithTheSchemaCheck) {
  if (!has_xmllint()) GTEST_SKIP() << "xmllint is not installed";
  TeskOutputMgr_ptr out = TeskOutputMgr_create(env, TESK_OUTPUT_FORMAT_XML_NO_TEXT);
  TeskOutputMgr_set_output_filename(out, "res.xml");
  run(out);
  TeskOutputMgr_destroy(out);
  EXPECT_TRUE(xmllint_accepts("res.xml"));
  std::string wrong = read_file("res.xml");
  wrong.replace(wrong.find("environment"), 11, "assumption");
  write_file("wrong.xml", wrong);
  EXPECT_FALSE(xmllint_accepts("wrong.xml"));
}

TEST_F(RefinementDumperTest, SummaryLines) {
  struct Case {
    std::vector<int> verdicts;
    const char* line;
  };
  const Case cases[] = {
      {{CRR_VALUE_OK}, "\nSummary: everything is OK.\n"},
      {{CRR_VALUE_BOUND_OK},
       "\nSummary: everything is OK, but some checks are limited by the "
       "bound.\n"},
      {{CRR_VALUE_NOT_OK}, "\nSummary: some checks failed.\n"},
      {{CRR_VALUE_UNKNOWN}, "\nSummary: no checks failed found, but some checks are unknown.\n"},
      {{}, ""},
  };
  for (const Case& c : cases) {
    CheckRefinementResult_destroy(result);
    result = CheckRefinementResult_create(spec);
    // A run starts its summary with this call.
    if (!c.verdicts.empty()) CheckRefinementResult_set_res_summary(result, CRR_VALUE_NOT_OK);
    for (int v : c.verdicts) CheckRefinementResult_set_res_summary(result, v);
    TeskOutputMgr_ptr out = TeskOutputMgr_create(env, TESK_OUTPUT_FORMAT_TEXT);
    CheckRefinementDumper_ptr dumper = CheckRefinementDumper_create(env, out, result);
    CheckRefinementDumper_begin(dumper);
    CheckRefinementDumper_end(dumper);
    CheckRefinementDumper_destroy(dumper);
    TeskOutputMgr_destroy(out);
    EXPECT_EQ(output(), c.line);
  }
}

}  // namespace
