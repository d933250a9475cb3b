// The output manager and the refinement result writer: what each format
// writes where, the result document against the shipped schema, and the
// default trace plugin around a run.
#include <libxml/parser.h>
#include <libxml/xmlwriter.h>
#include <sys/stat.h>
#include <unistd.h>

#include "korvu/core/opt/opt.h"
#include "korvu/core/wff/wff_env.h"
#include "tesk/core/CheckRefinementResult.h"
#include "tesk/core/TeskComponent.h"
#include "tesk/core/TeskContract.h"
#include "tesk/core/TeskSpec.h"
#include "tesk/core/dumpers/CheckParamRefinementDumper.h"
#include "tesk/core/dumpers/CheckRefinementDumper.h"
#include "tesk/core/dumpers/TeskOutputMgr.h"
#include "tesk/core/param/ParamCheckRefinementResult.h"
#include "tesk/core/teskInt.h"
#include "unit/tesk/core/dumpers/dumpers_test_env.h"

namespace {

// kDocumentStart stops inside the open root tag, so closing it at once gives the document of a run
// that wrote nothing, while document() goes on from the same start with content.
const std::string kEmptyDocument = kDocumentStart + std::string("/>\n");

class OutputMgrTest : public ShellTest {
 protected:
  // A whole begin and end over the destination; false when either failed.
  bool run_empty(int format, const char* name) {
    TeskOutputMgr_ptr out = TeskOutputMgr_create(env, format);
    TeskOutputMgr_set_output_filename(out, name);
    ErrorMgr_ptr errors = node_env_error_mgr(env);
    // Begin and end are guarded apart: an error in begin skips the end, and the manager is
    // destroyed either way.
    const bool done = ErrorMgr_protect(errors, [&] { TeskOutputMgr_begin(out); }) &&
                      ErrorMgr_protect(errors, [&] {
                        TeskOutputMgr_end(out);
                        TeskOutputMgr_end(out);
                      });
    TeskOutputMgr_destroy(out);
    return done;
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
  // The name - sends the document to standard output, so it is read through the capture and not
  // through read_file.
  EXPECT_TRUE(run_empty(TESK_OUTPUT_FORMAT_XML_NO_TEXT, "-"));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), kEmptyDocument);
  // A destination that cannot be created fails the command.
  EXPECT_FALSE(run_empty(TESK_OUTPUT_FORMAT_XML, "nodir/res.xml"));
  EXPECT_EQ(errors(), "Unable to create file nodir/res.xml\n");
  EXPECT_EQ(output(), "");
}

// A destination that takes the file but not its bytes (a full disk) fails
// the command at the end instead of reporting the document written.
TEST_F(OutputMgrTest, DocumentThatDoesNotReachTheFileFailsTheEnd) {
  struct stat st;
  // /dev/full is a Linux device that opens normally and refuses the bytes with a no-space error;
  // where it does not exist the test is skipped.
  if (stat("/dev/full", &st) != 0) GTEST_SKIP() << "no /dev/full";
  EXPECT_FALSE(run_empty(TESK_OUTPUT_FORMAT_XML, "/dev/full"));
  EXPECT_EQ(errors(), "Error: file /dev/full cannot be written\n");
  EXPECT_EQ(output(), "");
}

// A run cut short (an error unwinds past the end) leaves no document: what
// it wrote is no result, and ending it would close the elements the failed
// run opened as if they held one. A document that was ended stays.
TEST_F(OutputMgrTest, ReleasedUnfinishedDocumentLeavesNoFile) {
  TeskOutputMgr_ptr out = TeskOutputMgr_create(env, TESK_OUTPUT_FORMAT_XML);
  TeskOutputMgr_set_output_filename(out, "cut.xml");
  TeskOutputMgr_begin(out);
  xmlTextWriterPtr w = TeskOutputMgr_get_xml_writer(out);
  // Three elements are left open, the second already carrying the value OK: closed and kept, they
  // would pass for a verdict that the run did not reach.
  xmlTextWriterStartElement(w, BAD_CAST "TeskResult");
  xmlTextWriterStartElement(w, BAD_CAST "Value");
  xmlTextWriterWriteAttribute(w, BAD_CAST "value", BAD_CAST "OK");
  xmlTextWriterStartElement(w, BAD_CAST "CheckResult");
  // The file exists while the document is being written, so its absence after destroy means that
  // destroy removed it, not that begin failed to make it.
  ASSERT_EQ(access("cut.xml", F_OK), 0);
  TeskOutputMgr_destroy(out);
  EXPECT_NE(access("cut.xml", F_OK), 0) << read_file("cut.xml");

  out = TeskOutputMgr_create(env, TESK_OUTPUT_FORMAT_XML);
  TeskOutputMgr_set_output_filename(out, "whole.xml");
  TeskOutputMgr_begin(out);
  TeskOutputMgr_end(out);
  TeskOutputMgr_destroy(out);
  EXPECT_EQ(read_file("whole.xml"), kEmptyDocument);
  EXPECT_EQ(errors(), "");
}

// system refines c by r.k; Relay (the type of r) has k, refined by nothing.
class RefinementDumperTest : public TeskTraceTest {
 protected:
  // The spec is created first, since component() adds to it and the result is built on it.
  void SetUp() override {
    TeskTraceTest::SetUp();
    spec = TeskSpec_create(env);
    system = component("system", "c");
    relay = component("Relay", "k");
    TeskSpec_set_system(spec, system);
    // This one node r.k has three uses: sole member of the refinement of c, id of sub, and
    // contract name under which the verdict is stored.
    refiner =
        NodeMgr_find_node(node_env_node_mgr(env), DOT, sym_intern(env, "r"), sym_intern(env, "k"));
    TeskComponent_add_refinedby(system, sym_intern(env, "c"), Set_MakeSingleton(refiner));
    // sub is added to no component, so the fixture owns it and destroys it in TearDown. It gives
    // the dumper a contract with the qualified name r.k; Relay's own contract is just called k.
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
    // The contract carries an id and nothing else: the dumpers print names and verdicts, so no
    // assumption or guarantee is needed. Once added to the component it is not destroyed here.
    TeskContract_ptr k = TeskContract_create(env);
    TeskContract_set_id(k, sym_intern(env, contract));
    TeskComponent_add_contract(c, k);
    TeskSpec_add_component(spec, c);
    return c;
  }
  TeskContract_ptr contract_c() { return TeskComponent_get_contract(system, sym_intern(env, "c")); }

  void verdict(node_ptr contract_name, int value, int trace) {
    // Both obligations are stored under the same pair, system and c; contract_name tells them
    // apart, c for its own implementation and r.k for the environment of the refining contract.
    CrrSingleResult_ptr single = CrrSingleResult_create();
    CrrSingleResult_set_contractName(single, contract_name);
    CrrSingleResult_set_value(single, value);
    CrrSingleResult_set_trace_index(single, trace);
    CheckRefinementResult_add_result(result, TeskComponent_get_name(system), sym_intern(env, "c"),
                                     single);
    // The summary is set explicitly beside the stored verdict; adding a result is not relied on to
    // do it.
    CheckRefinementResult_set_res_summary(result, value);
  }

  // One run over both components, as the refinement checker drives it: the
  // implementation of c holds, the environment of r.k fails with the trace
  // that the engine prints through the default plugin.
  void run(TeskOutputMgr_ptr out) {
    // NOT_OK is the starting value here, not a verdict: SummaryLines shows that a lone OK after it
    // gives "everything is OK".
    CheckRefinementResult_set_res_summary(result, CRR_VALUE_NOT_OK);
    // The verdicts are stored before the dumper starts, since print_value gets the contracts and
    // the proof type and has to find the value in result. Trace -1 goes with no counterexample;
    // index 0 is printed as trace 1.
    verdict(sym_intern(env, "c"), CRR_VALUE_OK, -1);
    verdict(refiner, CRR_VALUE_NOT_OK, 0);
    CheckRefinementDumper_ptr dumper = CheckRefinementDumper_create(env, out, result);
    // The manager is begun before the dumper and ended after it, so the document is open for all
    // that the dumper writes.
    TeskOutputMgr_begin(out);
    CheckRefinementDumper_begin(dumper);
    // Read between begin and end because the dumper may change the default plugin for the run and
    // has to put the old one back at the end.
    during_run = TraceMgr_get_default_plugin(traces);
    CheckRefinementDumper_print_component(dumper, system);
    CheckRefinementDumper_print_refinedby(
        dumper, system, contract_c(), TeskComponent_get_contract_refinement(system, contract_c()));
    CheckRefinementDumper_print_proof_type(dumper, contract_c(), CRR_PROOF_CONTRACT);
    // A null subcontract asks for c's own verdict; below, sub selects that of r.k.
    CheckRefinementDumper_print_value(dumper, system, contract_c(), nullptr, CRR_PROOF_CONTRACT);
    CheckRefinementDumper_print_proof_type(dumper, sub, CRR_PROOF_SUBCONTRACT_ASSUMPTION);
    // Index -1 leaves the choice to the manager's default plugin, so the counterexample lands
    // wherever the dumper has directed it. The call sits between proof type and value because the
    // document holds the Trace element before the Value.
    TraceMgr_execute_plugin(traces, nullptr, -1, 0);
    CheckRefinementDumper_print_value(dumper, system, contract_c(), sub,
                                      CRR_PROOF_SUBCONTRACT_ASSUMPTION);
    // The first footer closes the refinement of c, the second the component. Relay has no
    // refinement printed and takes a single one.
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
// Picks up in the middle of the line where kHead stops; what the trace plugin prints comes in
// between.
const char* const kTail =
    "[NOT OK, and trace 1 is a ctx]\n"
    "\nChecking refinement of component: Relay\n"
    "\nSummary: some checks failed.\n";

// Builds the document expected of run(): one trace of four states, with the parameter p listed
// once ahead of them, and then the failed verdict. Relay has a heading in the text but no element
// here.
std::string document() {
  std::string states;
  // Values of a and b per state. States 2 and 4 are both TRUE, FALSE: the trace returns to state
  // 2, which is why k == 1 gets startLoop true.
  const char* const ports[][2] = {
      {"FALSE", "FALSE"}, {"TRUE", "FALSE"}, {"TRUE", "TRUE"}, {"TRUE", "FALSE"}};
  for (int k = 0; k < 4; ++k) {
    states += std::string("      <State id=\"") + std::to_string(k + 1) + "\" startLoop=\"" +
              (k == 1 ? "true" : "false") + "\">\n";
    // An event leads into a state, so the first has none. e is TRUE on the step into state 2 and
    // FALSE on those into states 3 and 4.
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
  // Expected output per format: plain text writes no document, and the two XML formats route the
  // trace through the XML plugin instead of the changes-only one.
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
    // run() stores its verdicts in result, so each format starts with an empty one.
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
    // The XML plugin borrows the writer of the output manager, which is gone by now; a pointer
    // kept past the run would dangle.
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
  // The first NOT_OK is the value of r.k's verdict. FAILED is just as long, and the document stays
  // well formed and differs in this one word.
  wrong.replace(wrong.find("NOT_OK"), 6, "FAILED");
  write_file("wrong.xml", wrong);
  // Validation reports a bad document by raising an error, hence the guard; a return value is not
  // used.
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
  // Replaces the 11 characters of environment, the proof type of r.k's check, with a word the
  // schema must refuse. The XML itself stays well formed, so a refusal comes from the schema.
  wrong.replace(wrong.find("environment"), 11, "assumption");
  write_file("wrong.xml", wrong);
  EXPECT_FALSE(xmllint_accepts("wrong.xml"));
}

TEST_F(RefinementDumperTest, SummaryLines) {
  struct Case {
    std::vector<int> verdicts;
    const char* line;
  };
  // The last case has no verdicts and does not start a summary: the end must then print nothing,
  // not "everything is OK".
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
    // The manager is neither begun nor ended: in text format the summary comes from the dumper
    // alone, and output() then holds that line and nothing else.
    TeskOutputMgr_ptr out = TeskOutputMgr_create(env, TESK_OUTPUT_FORMAT_TEXT);
    CheckRefinementDumper_ptr dumper = CheckRefinementDumper_create(env, out, result);
    CheckRefinementDumper_begin(dumper);
    CheckRefinementDumper_end(dumper);
    CheckRefinementDumper_destroy(dumper);
    TeskOutputMgr_destroy(out);
    EXPECT_EQ(output(), c.line);
  }
}

// The parametric result stores each status as its refinement value and
// tells apart a refinement that holds for every parameter value, one that
// holds only up to the bound, and one that fails for some values.
class ParamRefinementTest : public RefinementDumperTest {
 protected:
  void SetUp() override {
    RefinementDumperTest::SetUp();
    instantiator = TeskInstantiator_create(spec, nullptr);
    param = ParamCheckRefinementResult_create(instantiator);
  }
  void TearDown() override {
    // Reverse order of creation: param was built on the instantiator, and the instantiator on the
    // spec, which must survive until the base TearDown destroys it.
    ParamCheckRefinementResult_destroy(param);
    // The specification is the fixture's.
    TeskInstantiator_set_tesk_spec(instantiator, nullptr);
    TeskInstantiator_destroy(instantiator);
    RefinementDumperTest::TearDown();
  }

  // Builds N = value. The tests compare regions by pointer, so they count on the expression
  // manager giving back the same node for the same expression.
  node_ptr n_is(int value) {
    ExprMgr_ptr exprs = wff_env_expr_mgr(env);
    return ExprMgr_equal(exprs, sym_intern(env, "N"), ExprMgr_number(exprs, value), nullptr);
  }
  node_ptr truth(bool value) {
    return value ? ExprMgr_true(wff_env_expr_mgr(env)) : ExprMgr_false(wff_env_expr_mgr(env));
  }
  node_ptr c() { return sym_intern(env, "c"); }
  node_ptr system_name() { return TeskComponent_get_name(system); }

  // c's own obligation and r.k's with the given regions and status.
  void store(node_ptr valid, node_ptr invalid, int status, bool bounded) {
    // A null subcontract files the value under c itself, refiner under r.k; both get the same
    // regions, so what differs is the key and the proof type.
    ParamCheckRefinementResult_add_value(param, system_name(), c(), nullptr, valid, invalid,
                                         CRR_PROOF_CONTRACT, status, bounded);
    ParamCheckRefinementResult_add_value(param, system_name(), c(), refiner, valid, invalid,
                                         CRR_PROOF_SUBCONTRACT_ASSUMPTION, status, bounded);
  }

  TeskInstantiator_ptr instantiator = nullptr;
  ParamCheckRefinementResult_ptr param = nullptr;
};

TEST_F(ParamRefinementTest, StoreKeepsRegionsAndValues) {
  struct Case {
    int status;
    int value;
  };
  const Case cases[] = {
      {PARAM_CRR_STATUS_VALID, CRR_VALUE_OK},
      {PARAM_CRR_STATUS_BOUND_OK, CRR_VALUE_BOUND_OK},
      {PARAM_CRR_STATUS_INVALID, CRR_VALUE_NOT_OK},
      {PARAM_CRR_STATUS_UNKNOWN, CRR_VALUE_UNKNOWN},
      {PARAM_CRR_STATUS_POSTPONED, 0},
  };
  // The regions repeat from pass to pass while the status changes: in the second pass BOUND_OK
  // must be read where the first left OK.
  for (const Case& k : cases) {
    SCOPED_TRACE(k.status);
    // A later verdict replaces the earlier one under the same key.
    store(n_is(1), n_is(2), k.status, false);
    ParamCrrSingleResult_ptr own =
        ParamCheckRefinementResult_get_single_result(param, system_name(), c(), nullptr);
    ParamCrrSingleResult_ptr sub_result =
        ParamCheckRefinementResult_get_single_result(param, system_name(), c(), refiner);
    ASSERT_NE(own, nullptr);
    ASSERT_NE(sub_result, nullptr);
    // Were the subcontract not part of the key, the second add_value would have overwritten the
    // first.
    ASSERT_NE(own, sub_result);
    EXPECT_EQ(CrrSingleResult_get_value(CRR_SINGLE_RESULT(own)), k.value);
    EXPECT_EQ(CrrSingleResult_get_contractName(CRR_SINGLE_RESULT(own)), c());
    EXPECT_EQ(CrrSingleResult_get_contractName(CRR_SINGLE_RESULT(sub_result)), refiner);
    EXPECT_EQ(CrrSingleResult_get_proof_type(CRR_SINGLE_RESULT(sub_result)),
              CRR_PROOF_SUBCONTRACT_ASSUMPTION);
    EXPECT_EQ(CrrSingleResult_get_trace_index(CRR_SINGLE_RESULT(own)), -1);
    EXPECT_EQ(ParamCrrSingleResult_get_valid_param_region(own), n_is(1));
    EXPECT_EQ(ParamCrrSingleResult_get_invalid_param_region(own), n_is(2));
  }
  EXPECT_EQ(ParamCheckRefinementResult_get_single_result(param, system_name(), sym_intern(env, "k"),
                                                         nullptr),
            nullptr);
  EXPECT_EQ(ParamCheckRefinementResult_get_instantiator(param), instantiator);

  struct Region {
    node_ptr valid;
    node_ptr invalid;
    bool bounded;
    bool is_valid;
    bool is_bound_ok;
  };
  // Without the bound flag one constant region is enough: valid TRUE or invalid FALSE counts as
  // holding for every value. With the flag, TRUE and FALSE mean bound OK and no longer valid. The
  // flag alone decides nothing: N = 2 against N = 3 is neither, with or without it.
  const Region regions[] = {
      {truth(true), n_is(3), false, true, false},     {n_is(3), truth(false), false, true, false},
      {truth(true), truth(false), true, false, true}, {n_is(2), n_is(3), false, false, false},
      {n_is(2), n_is(3), true, false, false},
  };
  for (const Region& r : regions) {
    ParamCrrSingleResult_ptr single = ParamCrrSingleResult_create();
    ParamCrrSingleResult_set_valid_param_region(single, r.valid);
    ParamCrrSingleResult_set_invalid_param_region(single, r.invalid);
    ParamCrrSingleResult_set_bound_flag(single, r.bounded);
    EXPECT_EQ(ParamCrrSingleResult_is_valid(single, env), r.is_valid);
    EXPECT_EQ(ParamCrrSingleResult_is_bound_ok(single, env), r.is_bound_ok);
    // This getter returns the flag whatever the regions are; in the last row it is true while
    // is_bound_ok is false.
    EXPECT_EQ(ParamCrrSingleResult_valid_region_is_bound_ok(single), r.bounded);
    ParamCrrSingleResult_destroy(single);
  }
}

// c's implementation holds for every value; r.k's environment fails for
// N = 3 (or holds up to the bound). No counterexample is printed during
// the run, and the default plugin is back afterwards.
TEST_F(ParamRefinementTest, WriterPrintsRegionsInEachFormat) {
  const char* const head =
      "\nChecking refinement of component: system\n"
      "  Checking \"CONTRACT c REFINEDBY r.k;\"\n"
      "    Checking the correct implementation of \"c\"... [OK]\n"
      "    Checking the correct environment of \"r.k\"... ";
  // Here a Value carries a summary and two regions instead of one word; c holds for every N, so
  // its regions are TRUE and FALSE. No Trace element is expected.
  const std::string document_head =
      kDocumentStart + std::string(
                           ">\n"
                           " <TeskResult checkType=\"tesk_check_refinement\" timestamp=\"\">\n"
                           "  <Component type=\"system\">\n"
                           "   <Contract name=\"c\">\n"
                           "    <CheckResult proofType=\"implementation\" contractName=\"c\">\n"
                           "     <Value Summary=\"OK\" Valid=\"TRUE\" Invalid=\"FALSE\"/>\n"
                           "    </CheckResult>\n"
                           "    <CheckResult proofType=\"environment\" contractName=\"r.k\">\n");
  const std::string document_tail =
      "    </CheckResult>\n"
      "   </Contract>\n"
      "  </Component>\n"
      " </TeskResult>\n"
      "</ns:TeskOutput>\n";
  struct Case {
    int format;
    int status;
    std::string text;
    std::string value;  // r.k's Value element; empty: no document
  };
  // A failure lists both regions: N = 3 fails, and its negation still holds.
  const std::string failing =
      "[NOT OK]\n"
      "    \t[OK with the following assumption '!(N = 3)']\n"
      "    \t[NOT OK with the following assumption 'N = 3']\n"
      "\nSummary: some checks failed.\n";
  // A bounded result prints no regions as text, and in the document its valid region is written as
  // BoundValid.
  const Case cases[] = {
      {TESK_OUTPUT_FORMAT_TEXT, PARAM_CRR_STATUS_INVALID, head + failing, ""},
      {TESK_OUTPUT_FORMAT_XML, PARAM_CRR_STATUS_INVALID, head + failing,
       "     <Value Summary=\"NOT OK\" Valid=\"!(N = 3)\" Invalid=\"N = 3\"/>\n"},
      {TESK_OUTPUT_FORMAT_XML_NO_TEXT, PARAM_CRR_STATUS_BOUND_OK, "",
       "     <Value Summary=\"BOUND OK\" BoundValid=\"TRUE\" Invalid=\"FALSE\"/>\n"},
      {TESK_OUTPUT_FORMAT_TEXT, PARAM_CRR_STATUS_BOUND_OK,
       head + std::string("[BOUND OK]\n"
                          "\nSummary: everything is OK, but some checks are limited by the "
                          "bound.\n"),
       ""},
  };
  const int before = TraceMgr_get_default_plugin(traces);
  for (const Case& k : cases) {
    // The text format occurs twice among the cases, so the status is mixed into the label to tell
    // them apart.
    SCOPED_TRACE(k.format * 10 + k.status);
    remove("res.xml");
    ParamCheckRefinementResult_destroy(param);
    param = ParamCheckRefinementResult_create(instantiator);
    CheckRefinementResult_ptr plain = CHECK_REFINEMENT_RESULT(param);
    CheckRefinementResult_set_res_summary(plain, CRR_VALUE_NOT_OK);
    ParamCheckRefinementResult_add_value(param, system_name(), c(), nullptr, truth(true),
                                         truth(false), CRR_PROOF_CONTRACT, PARAM_CRR_STATUS_VALID,
                                         false);
    CheckRefinementResult_set_res_summary(plain, CRR_VALUE_OK);
    const bool bounded = k.status == PARAM_CRR_STATUS_BOUND_OK;
    // When bounded, the regions are TRUE and FALSE and the flag marks the limit; otherwise !(N =
    // 3) and N = 3 split the values of N between them.
    ParamCheckRefinementResult_add_value(
        param, system_name(), c(), refiner,
        bounded ? truth(true) : ExprMgr_not(wff_env_expr_mgr(env), n_is(3)),
        bounded ? truth(false) : n_is(3), CRR_PROOF_SUBCONTRACT_ASSUMPTION, k.status, bounded);
    CheckRefinementResult_set_res_summary(plain, bounded ? CRR_VALUE_BOUND_OK : CRR_VALUE_NOT_OK);

    TeskOutputMgr_ptr out = TeskOutputMgr_create(env, k.format);
    TeskOutputMgr_set_output_filename(out, "res.xml");
    CheckParamRefinementDumper_ptr writer = CheckParamRefinementDumper_create(env, out, param);
    EXPECT_EQ(CheckParamRefinementDumper_get_result(writer), param);
    // The parametric writer begins and ends the run itself, but takes the events in between
    // through its view as a plain refinement dumper, with the same calls as in
    // RefinementDumperTest::run.
    CheckRefinementDumper_ptr events =
        CheckParamRefinementDumper_get_self_as_refinement_dumper(writer);
    TeskOutputMgr_begin(out);
    CheckParamRefinementDumper_begin(writer);
    // Unlike the plain dumper, this one makes the empty plugin the default in text as in XML, so
    // the execute_plugin call below adds nothing to either output.
    EXPECT_EQ(TraceMgr_get_default_plugin(traces), plugin(ENV_TRACE_EMPTY));
    CheckRefinementDumper_print_component(events, system);
    CheckRefinementDumper_print_refinedby(
        events, system, contract_c(), TeskComponent_get_contract_refinement(system, contract_c()));
    CheckRefinementDumper_print_proof_type(events, contract_c(), CRR_PROOF_CONTRACT);
    CheckRefinementDumper_print_value(events, system, contract_c(), nullptr, CRR_PROOF_CONTRACT);
    CheckRefinementDumper_print_proof_type(events, sub, CRR_PROOF_SUBCONTRACT_ASSUMPTION);
    // What an engine prints through the default plugin goes nowhere.
    TraceMgr_execute_plugin(traces, nullptr, -1, 0);
    CheckRefinementDumper_print_value(events, system, contract_c(), sub,
                                      CRR_PROOF_SUBCONTRACT_ASSUMPTION);
    CheckRefinementDumper_print_footer(events);
    CheckRefinementDumper_print_footer(events);
    CheckParamRefinementDumper_end(writer);
    TeskOutputMgr_end(out);
    CheckParamRefinementDumper_destroy(writer);
    TeskOutputMgr_destroy(out);

    EXPECT_EQ(output(), k.text);
    EXPECT_EQ(errors(), "");
    EXPECT_EQ(TraceMgr_get_default_plugin(traces), before);
    // An empty value marks the text cases, in which the file name was set but no file may appear.
    if (k.value.empty()) {
      struct stat st;
      EXPECT_NE(stat("res.xml", &st), 0);
      continue;
    }
    EXPECT_EQ(read_file("res.xml"), document_head + k.value + document_tail);
    expect_valid(env, "res.xml");
  }
}

}  // namespace
