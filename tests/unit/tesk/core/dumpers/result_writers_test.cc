// The implementation, validation-property and tightening result writers:
// their text and their part of the result document in each format, the
// traces they print themselves, and the trace plugins around a run.
#include <sys/stat.h>

#include <cstring>
#include <functional>
#include <iterator>
#include <string>

#include "korvu/core/opt/opt.h"
#include "korvu/core/prob/prop/Prop.h"
#include "korvu/core/trace/plugins/TracePlugin.h"
#include "tesk/core/TeskComponent.h"
#include "tesk/core/TeskContract.h"
#include "tesk/core/TeskSpec.h"
#include "tesk/core/TeskSpecProps.h"
#include "tesk/core/CheckRefinementResult.h"
#include "tesk/core/dumpers/CheckImplementationDumper.h"
#include "tesk/core/dumpers/CheckRefinementDumper.h"
#include "tesk/core/dumpers/CheckValidationPropDumper.h"
#include "tesk/core/dumpers/TightenContractRefinemDumper.h"
#include "tesk/core/prop/TeskProp.h"
#include "unit/tesk/core/dumpers/dumpers_test_env.h"

namespace {

// A component "Leaf" with contracts k and m in a specification, and the
// lasso trace of the trace tests registered as trace 1.
class ResultWriterTest : public TeskTraceTest {
 protected:
  // The writers under test print names and formulas from this specification, and the trace they
  // refer to has to exist before any of them begins. So the whole model is built first, the trace
  // second, and the default plugin is noted last, as the state that every later run must give
  // back.
  void SetUp() override {
    TeskTraceTest::SetUp();
    spec = TeskSpec_create(env);
    leaf = TeskComponent_create(env);
    TeskComponent_set_name(leaf, sym_intern(env, "Leaf"));
    // The two names are what contract() looks up later. In the implementation test k plays the
    // violated contract and m the one that holds up to the bound.
    for (const char* name : {"k", "m"}) {
      TeskContract_ptr c = TeskContract_create(env);
      TeskContract_set_id(c, sym_intern(env, name));
      TeskComponent_add_contract(leaf, c);
    }
    TeskSpec_add_component(spec, leaf);
    // Leaf is added as a component and is also the system, so the specification has a root
    // although it holds a single component.
    TeskSpec_set_system(spec, leaf);
    make_trace();
    before = TraceMgr_get_default_plugin(traces);
  }
  // The specification was built in the environment of the base fixture, so it is released first,
  // in the reverse order of SetUp. The component is not released on its own here.
  void TearDown() override {
    TeskSpec_destroy(spec);
    TeskTraceTest::TearDown();
  }

  // The lookup goes by interned symbol, so the name must be spelled as in SetUp, either "k" or
  // "m".
  TeskContract_ptr contract(const char* name) {
    return TeskComponent_get_contract(leaf, sym_intern(env, name));
  }

  // What a core plugin prints of trace 1, on the output stream or, for
  // the embedded XML writer, into a file.
  std::string core_printout(const char* key) {
    // Any other key is printed through show(), which returns the text directly. The embedded XML
    // form takes the longer way below, with a stream manager of its own, so that its output lands
    // in a file and not in the stream the tests compare.
    if (strcmp(key, ENV_TRACE_EMBEDDED_XML_DUMPER) != 0) return show(key, 0, 0);
    StreamMgr_ptr streams = StreamMgr_create();
    StreamMgr_set_output_stream(streams, fopen("embedded.xml", "w"));
    TraceOpt_ptr opts = TraceOpt_create(streams);
    // The trace is passed as 0 here, while properties and messages speak of the same trace as 1.
    EXPECT_EQ(TraceMgr_execute_plugin(traces, opts, plugin(key), 0), 0);
    TraceOpt_destroy(opts);
    StreamMgr_destroy(streams);
    // Nothing in this function flushes or closes the file itself, so it is read back after the
    // stream manager that was handed the file has been destroyed.
    return read_file("embedded.xml");
  }

  // After a run the default plugin is again the one before it, and the XML
  // plugin holds no writer of a document that is gone.
  void expect_plugins_restored() {
    EXPECT_EQ(TraceMgr_get_default_plugin(traces), before);
    EXPECT_EQ(TraceTeskXml_get_writer(
                  TraceMgr_get_plugin_at_index(traces, plugin(TESK_TRACE_XML_PLUGIN_KEY))),
              nullptr);
  }

  // The file's text, or "" when the file was not created.
  static std::string document_of(const char* name) {
    // A file that exists but is empty gives "" as well. Callers that use "" to mean that no
    // document was written therefore remove the file before the run, or a leftover of an earlier
    // case would be read instead.
    struct stat st;
    return stat(name, &st) == 0 ? read_file(name) : "";
  }

  TeskSpec_ptr spec = nullptr;
  TeskComponent_ptr leaf = nullptr;
  // Index of the default trace plugin as SetUp found it, and -1 until then.
  // expect_plugins_restored() compares against it.
  int before = -1;
};

// k is violated (trace 1 shows it), m holds up to the bound.
TEST_F(ResultWriterTest, ImplementationWriterEachFormat) {
  // The trace texts are taken from the core plugins and not spelled out, so this test checks where
  // the writer puts a trace and what surrounds it, while the layout of the trace itself may change
  // without breaking it.
  const std::string explained = core_printout(ENV_TRACE_EXPLAINER_CHANGES_ONLY);
  const std::string embedded = core_printout(ENV_TRACE_EMBEDDED_XML_DUMPER);
  // The expected documents below are assembled from this text. With an empty printout they would
  // ask for no counterexample at all, and a writer that dropped it would pass, so the test stops
  // here.
  ASSERT_NE(embedded.find("<counter-example"), std::string::npos) << embedded;
  const std::string text =
      "\nChecking implementation of contract Leaf.k ... "
      "\nThe implementation violates the contract,\n"
      "as demonstrated by the following execution sequence:\n" +
      explained +
      "[NOT OK]\n"
      "\nChecking implementation of contract Leaf.m ... [BOUNDED OK]\n";
  // The shared start leaves the root's tag open, which is why the literal begins with ">". One
  // operand has to be a std::string, since two character pointers cannot be added. The trace
  // follows directly after <CheckResult>; for m, which has none, the indentation of <Value>
  // follows the tag on the same line.
  const std::string document = kDocumentStart +
                               std::string(
                                   ">\n"
                                   " <TeskResult "
                                   "checkType=\"tesk_check_implementation\" "
                                   "timestamp=\"\">\n"
                                   "  <Component type=\"Leaf\">\n"
                                   "   <Contract name=\"k\">\n"
                                   "    <CheckResult>") +
                               embedded +
                               "     <Value value=\"NOT_OK\"/>\n"
                               "    </CheckResult>\n"
                               "   </Contract>\n"
                               "   <Contract name=\"m\">\n"
                               "    <CheckResult>     <Value value=\"BOUND_OK\"/>\n"
                               "    </CheckResult>\n"
                               "   </Contract>\n"
                               "  </Component>\n"
                               " </TeskResult>\n"
                               "</ns:TeskOutput>\n";
  struct Case {
    int format;
    // Value given to OPT_COUNTER_EXAMPLES for the run. When false, both the text and the document
    // lose the trace but keep the verdict.
    bool counter_examples;
    std::string text;
    std::string document;
  };
  const std::string quiet_text =
      "\nChecking implementation of contract Leaf.k ... [NOT OK]\n"
      "\nChecking implementation of contract Leaf.m ... [BOUNDED OK]\n";
  std::string quiet_document = document;
  // Cutting out just the trace leaves k's result as "<CheckResult>" followed on the same line by
  // the indented <Value value="NOT_OK"/>, the same shape that m has in the full document.
  quiet_document.erase(quiet_document.find(embedded), embedded.size());
  const Case cases[] = {
      {TESK_OUTPUT_FORMAT_TEXT, true, text, ""},
      {TESK_OUTPUT_FORMAT_XML, true, text, document},
      {TESK_OUTPUT_FORMAT_XML_NO_TEXT, true, "", document},
      {TESK_OUTPUT_FORMAT_XML, false, quiet_text, quiet_document},
  };
  // The two properties cover both paths through the writer: a false one that names trace 1, and an
  // unchecked one without a trace, whose verdict is printed as BOUNDED OK in the text and BOUND_OK
  // in the document.
  Prop_ptr violated = Prop_create(env);
  Prop_set_status(violated, Prop_False);
  Prop_set_trace(violated, 1);
  Prop_ptr bounded = Prop_create(env);
  Prop_set_status(bounded, Prop_Unchecked);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.format << (c.counter_examples ? "" : " quiet"));
    // The text case expects no file, and document_of() could not tell a fresh document from one
    // left by an earlier run.
    remove("res.xml");
    // Set before the writer is created, so that the case's choice is in force during the whole
    // run.
    OptsHandler_set_bool_option_value(opts(), OPT_COUNTER_EXAMPLES, c.counter_examples);
    TeskOutputMgr_ptr out = TeskOutputMgr_create(env, c.format);
    TeskOutputMgr_set_output_filename(out, "res.xml");
    TeskOutputMgr_begin(out);
    CheckImplementationDumper_ptr writer = CheckImplementationDumper_create(env, out);
    CheckImplementationDumper_begin(writer, sym_intern(env, "Leaf"));
    // The engines print nothing: the writer prints the counterexample.
    EXPECT_EQ(TraceMgr_get_default_plugin(traces), plugin(ENV_TRACE_EMPTY));
    // The counterexample is asked for both properties. For the bounded one nothing may appear,
    // neither a trace nor a warning, which the comparison of both streams below confirms. The
    // trace has to come between the progress line and the verdict, hence the order of the three
    // calls.
    for (Prop_ptr p : {violated, bounded}) {
      CheckImplementationDumper_print_checking(writer, contract(p == violated ? "k" : "m"), leaf);
      CheckImplementationDumper_print_counterexample(writer, p);
      CheckImplementationDumper_print_prop_status(writer, p);
    }
    // The writer is ended and released while the output manager is still open, and the document is
    // read once the manager is gone too.
    CheckImplementationDumper_end(writer);
    CheckImplementationDumper_destroy(writer);
    TeskOutputMgr_end(out);
    TeskOutputMgr_destroy(out);
    // Each case is compared with its own text alone, so output() has to hand back just what was
    // printed since the previous call. A case must therefore read its output before the next one
    // starts.
    EXPECT_EQ(output(), c.text);
    EXPECT_EQ(errors(), "");
    EXPECT_EQ(document_of("res.xml"), c.document);
    if (!c.document.empty()) expect_valid(env, "res.xml");
    expect_plugins_restored();
  }
  // A violation that carries no trace is said, and the verdict stands.
  OptsHandler_set_bool_option_value(opts(), OPT_COUNTER_EXAMPLES, true);
  // Trace 0 stands for no trace. The option is switched back on first because the last case turned
  // it off, and with it off no counterexample would be asked for.
  Prop_set_trace(violated, 0);
  TeskOutputMgr_ptr out = TeskOutputMgr_create(env, TESK_OUTPUT_FORMAT_TEXT);
  CheckImplementationDumper_ptr writer = CheckImplementationDumper_create(env, out);
  CheckImplementationDumper_begin(writer, sym_intern(env, "Leaf"));
  CheckImplementationDumper_print_counterexample(writer, violated);
  CheckImplementationDumper_print_prop_status(writer, violated);
  CheckImplementationDumper_end(writer);
  CheckImplementationDumper_destroy(writer);
  TeskOutputMgr_destroy(out);
  // No progress line was requested in this run, so the verdict stands alone. The warning goes to
  // the error stream and leaves the regular output untouched.
  EXPECT_EQ(output(), "[NOT OK]\n");
  EXPECT_EQ(errors(),
            "Warning: the implementation violates the contract, but no trace shows it.\n");
  Prop_destroy(violated);
  Prop_destroy(bounded);
}

// Adds validation properties to the fixture. property() prepares what the writer can look up in
// the store, and check() replays the calls for one property, so a test can vary the recorded trace
// and the reported result independently.
class ValidationWriterTest : public ResultWriterTest {
 protected:
  // A property of Leaf registered in the property store, its record holding
  // trace 1 when given.
  TeskValidationProp_ptr property(const char* name, unsigned kind, int trace) {
    // The property is made known in two places, on the component and in the specification's store,
    // and the record is then updated under the global id. A trace of -1 means that none is
    // recorded.
    TeskValidationProp_ptr p = TeskValidationProp_create(
        env, sym_intern(env, name), sym_intern(env, "Leaf"), Olist_create(), nullptr, kind);
    TeskComponent_add_validation_prop(leaf, p);
    TeskSpec_add_validation_property(spec, p, value(true), leaf, kind);
    // The record says OK whatever verdict a test expects. Case c1, for example, has this record
    // but reports result 1 and must print NOT OK, so the verdict has to come from the reported
    // result and not from the store.
    TeskSpec_update_property(spec, TeskValidationProp_get_global_id(p, env), TESK_PROP_OK, trace,
                             false);
    return p;
  }

  // One property's events as the checks send them, with one unsat core of
  // one subformula when the writer is to print cores.
  void check(CheckValidationPropDumper_ptr writer, TeskValidationProp_ptr p, int result,
             bool core = false) {
    node_ptr name = TeskValidationProp_get_prop_id(p);
    CheckValidationPropDumper_print_property(writer, name, p);
    CheckValidationPropDumper_print_result(writer, result, name, p);
    // The core goes between the result and end_result because it belongs inside the property's
    // element, after its <CheckResult>. The values used here become <UC id="1" formula="a"> with
    // one <Subformula Subformula_id="k" formula="a"/>.
    if (core) {
      CheckValidationPropDumper_start_print_unsat_core(writer, 1, a);
      CheckValidationPropDumper_print_sub_formula(writer, sym_intern(env, "k"), a);
      CheckValidationPropDumper_end_print_unsat_core(writer);
    }
    CheckValidationPropDumper_end_result(writer);
  }
};

// The verdict line and the value word of each kind and result.
TEST_F(ValidationWriterTest, VerdictOfEachKindAndResult) {
  // What a result means depends on the kind. For consistency 0 is OK and 1 is not, and the witness
  // number comes from the recorded trace. For possibility a positive number is OK and names the
  // witness, so 4 gives "trace 4", while 0 is NOT OK. For entailment 0 is OK and a positive number
  // names the counterexample. In each kind -1 is unknown.
  struct Case {
    const char* name;
    unsigned kind;
    int result;
    int trace;  // recorded on the property
    const char* line;
    const char* word;
  };
  const Case cases[] = {
      {"c0", TESK_VALIDATION_CONSISTENCY, 0, 1, "Consistency c0: OK, and trace 1 is a witness \n",
       "OK"},
      {"c1", TESK_VALIDATION_CONSISTENCY, 1, -1, "Consistency c1: NOT OK \n", "NOT_OK"},
      {"c2", TESK_VALIDATION_CONSISTENCY, -1, -1, "Consistency c2: UNKNOWN \n", "UNKNOWN"},
      {"p0", TESK_VALIDATION_POSSIBILITY, 4, -1, "Possibility p0: OK, and trace 4 is a witness \n",
       "OK"},
      {"p1", TESK_VALIDATION_POSSIBILITY, 0, -1, "Possibility p1: NOT OK \n", "NOT_OK"},
      {"p2", TESK_VALIDATION_POSSIBILITY, -1, -1, "Unknown result found for Possibility p2 \n",
       "UNKNOWN"},
      {"e0", TESK_VALIDATION_ENTAILMENT, 0, -1, "Entailment e0: OK \n", "OK"},
      {"e1", TESK_VALIDATION_ENTAILMENT, 3, -1, "Entailment e1: NOT OK, and trace 3 is a ctx \n",
       "NOT_OK"},
      {"e2", TESK_VALIDATION_ENTAILMENT, -1, -1, "Unknown result found for Entailment e2 \n",
       "UNKNOWN"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // Registered once per case, outside the loop over formats, so both runs report the same
    // property and no name is registered twice.
    TeskValidationProp_ptr p = property(c.name, c.kind, c.trace);
    for (int format : {TESK_OUTPUT_FORMAT_TEXT, TESK_OUTPUT_FORMAT_XML_NO_TEXT}) {
      TeskOutputMgr_ptr out = TeskOutputMgr_create(env, format);
      TeskOutputMgr_set_output_filename(out, "v.xml");
      TeskOutputMgr_begin(out);
      // The first flag asks for unsat cores, the second says that the whole architecture is
      // checked. Both are off, since the verdict depends on neither here.
      CheckValidationPropDumper_ptr writer =
          CheckValidationPropDumper_create(env, out, false, false);
      CheckValidationPropDumper_begin(writer);
      check(writer, p, c.result);
      CheckValidationPropDumper_end(writer);
      CheckValidationPropDumper_destroy(writer);
      TeskOutputMgr_end(out);
      TeskOutputMgr_destroy(out);
    }
    // Both formats have run by now, yet the line is expected once: the text run prints it and the
    // run without text must add nothing. The document comes from the second run.
    EXPECT_EQ(output(), c.line);
    const std::string doc = read_file("v.xml");
    // A search is enough here, as the complete layout of the document is compared in the next
    // test.
    EXPECT_NE(doc.find(std::string("<Value value=\"") + c.word + "\"/>"), std::string::npos) << doc;
  }
  // The consistency of all contracts of components names the component.
  TeskValidationProp_ptr all = property("Leaf.all", TESK_VALIDATION_CONSISTENCY, -1);
  TeskOutputMgr_ptr out = TeskOutputMgr_create(env, TESK_OUTPUT_FORMAT_TEXT);
  CheckValidationPropDumper_ptr writer = CheckValidationPropDumper_create(env, out, false, false);
  // Set before the run begins. It changes the wording from "Consistency c1: NOT OK" to
  // "Consistency of component Leaf.all: NOT OK".
  CheckValidationPropDumper_set_comp_consistency_check(writer);
  CheckValidationPropDumper_begin(writer);
  check(writer, all, 1);
  CheckValidationPropDumper_end(writer);
  CheckValidationPropDumper_destroy(writer);
  TeskOutputMgr_destroy(out);
  EXPECT_EQ(output(), "Consistency of component Leaf.all: NOT OK \n");
}

// A run over a consistent property (witness trace 1), a failed entailment
// whose counterexample the engines printed through the default plugin, and
// an entailed one with its unsat core.
TEST_F(ValidationWriterTest, DocumentOfEachFormat) {
  // The first two properties record the same trace, so its printout is expected once for each of
  // them. The third has none, and its result must stay without a trace.
  TeskValidationProp_ptr cons = property("cons", TESK_VALIDATION_CONSISTENCY, 1);
  TeskValidationProp_ptr fails = property("fails", TESK_VALIDATION_ENTAILMENT, 1);
  TeskValidationProp_ptr holds = property("holds", TESK_VALIDATION_ENTAILMENT, -1);
  const std::string changes = changes_only_text();
  const std::string embedded = core_printout(ENV_TRACE_EMBEDDED_XML_DUMPER);
  struct Case {
    int format;
    bool whole_arch;
    const char* plugin;  // the default plugin during the run
    std::string text;
    std::string document;
  };
  const std::string cons_line = "Consistency cons: OK, and trace 1 is a witness \n";
  const std::string fails_line = "Entailment fails: NOT OK, and trace 1 is a ctx \n";
  const std::string holds_line = "Entailment holds: OK \n";
  // The text format shows the engine's counterexample as it is printed; in
  // the XML format the writer shows the recorded traces before the lines.
  const std::string text = cons_line + changes + fails_line + holds_line;
  // The changes appear twice here, once before each line that names a trace, and both come from
  // the writer. The engine's own printout is not among them, since the XML plugin sends it to the
  // document. In the plain text format it is the other way round: one printout, from the engine.
  const std::string text_with_traces =
      " \n" + changes + cons_line + " \n" + changes + fails_line + holds_line;
  // The trace text is inserted under both "cons" and "fails", directly after <CheckResult>. The
  // property "holds" gets no trace but carries the unsat core that check() sends.
  auto document = [&](const std::string& trace) {
    return kDocumentStart +
           std::string(
               ">\n"
               " <TeskResult checkType=\"tesk_check_validation_prop\" "
               "timestamp=\"\">\n"
               "  <ValidationProp name=\"cons\" type=\"Consistency\">\n"
               "   <CheckResult>") +
           trace +
           "    <Value value=\"OK\"/>\n"
           "   </CheckResult>\n"
           "  </ValidationProp>\n"
           "  <ValidationProp name=\"fails\" type=\"Entailment\">\n"
           "   <CheckResult>" +
           trace +
           "    <Value value=\"NOT_OK\"/>\n"
           "   </CheckResult>\n"
           "  </ValidationProp>\n"
           "  <ValidationProp name=\"holds\" type=\"Entailment\">\n"
           "   <CheckResult>    <Value value=\"OK\"/>\n"
           "   </CheckResult>\n"
           "   <UnsatCores>\n"
           "    <UC id=\"1\" formula=\"a\">\n"
           "     <Subformula Subformula_id=\"k\" formula=\"a\"/>\n"
           "    </UC>\n"
           "   </UnsatCores>\n"
           "  </ValidationProp>\n"
           " </TeskResult>\n"
           "</ns:TeskOutput>\n";
  };
  // The XML case leaves its document empty because it is not compared word for word: the test
  // looks for the engine's trace in it and validates it. The exact comparison is made in the case
  // without text.
  const Case cases[] = {
      {TESK_OUTPUT_FORMAT_TEXT, false, TESK_TRACE_CHANGES_ONLY_PLUGIN_KEY, text, ""},
      {TESK_OUTPUT_FORMAT_XML, false, TESK_TRACE_XML_PLUGIN_KEY, text_with_traces, ""},
      // On the whole architecture no plugin prints: the writer embeds the
      // core's form of each witness and counterexample.
      {TESK_OUTPUT_FORMAT_XML_NO_TEXT, true, ENV_TRACE_EMPTY, "", document(embedded)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    remove("v.xml");
    TeskOutputMgr_ptr out = TeskOutputMgr_create(env, c.format);
    TeskOutputMgr_set_output_filename(out, "v.xml");
    TeskOutputMgr_begin(out);
    CheckValidationPropDumper_ptr writer =
        CheckValidationPropDumper_create(env, out, true, c.whole_arch);
    CheckValidationPropDumper_begin(writer);
    // The flag must be up between begin and end and down again afterwards, while the writer itself
    // still exists.
    EXPECT_TRUE(CheckValidationPropDumper_has_begun(writer));
    // Checked right after begin, because the engine's printout below goes through whatever plugin
    // is the default at that moment.
    EXPECT_EQ(TraceMgr_get_default_plugin(traces), plugin(c.plugin));
    check(writer, cons, 0);
    // check() cannot be used for this property, since the engine prints its counterexample between
    // the announcement of the property and its result. That order puts the changes before the
    // "fails" line in the text.
    CheckValidationPropDumper_print_property(writer, TeskValidationProp_get_prop_id(fails), fails);
    // With -1 the default plugin is used, the one that begin chose. The same call therefore prints
    // the changes as text in the first case, writes a "Trace" element in the second and prints
    // nothing in the third.
    TraceMgr_execute_plugin(traces, nullptr, -1, 0);  // the engine's counterexample
    CheckValidationPropDumper_print_result(writer, 1, TeskValidationProp_get_prop_id(fails), fails);
    CheckValidationPropDumper_end_result(writer);
    check(writer, holds, 0, true);
    CheckValidationPropDumper_end(writer);
    EXPECT_FALSE(CheckValidationPropDumper_has_begun(writer));
    CheckValidationPropDumper_destroy(writer);
    TeskOutputMgr_end(out);
    TeskOutputMgr_destroy(out);
    EXPECT_EQ(output(), c.text);
    EXPECT_EQ(errors(), "");
    if (c.format == TESK_OUTPUT_FORMAT_XML) {
      // The XML plugin wrote the engine's counterexample as a "Trace".
      const std::string doc = read_file("v.xml");
      EXPECT_NE(
          doc.find("<Trace description=\"refinement of c\" type=\"Counterexample\" id=\"1\">"),
          std::string::npos)
          << doc;
      expect_valid(env, "v.xml");
    } else if (c.format == TESK_OUTPUT_FORMAT_XML_NO_TEXT) {
      // The engine's call ran in this case too, so an exact match also proves that it left nothing
      // in the document.
      EXPECT_EQ(read_file("v.xml"), c.document);
      expect_valid(env, "v.xml");
    }
    expect_plugins_restored();
  }
}

// This writer sends its text to the error stream, so the expected text is compared with errors()
// and the regular output must stay empty. The flow is one input contract, then one group of
// tightened contracts for the parent and one for the subcontract.
TEST_F(ResultWriterTest, TighteningWriterEachFormat) {
  // The direction flips with the role: for the parent an assumption is weakened and a guarantee
  // strengthened, for a subcontract the reverse. The results of the parent are numbered, those of
  // the subcontract are not.
  const std::string text =
      "\n-Tighten Result N '1' for Weakening Assumption of Parent Contract 'k'\na\n"
      "\n-Tighten Result N '2' for Strengthening Guarantee of Parent Contract 'k'\nb\n"
      "\nTighten Result for Strengthening Assumption of Subcontract 'r.m' in Subcomponent 'r'\n"
      "a\n"
      "\nTighten Result for Weakening Guarantee of Subcontract 'r.m' in Subcomponent 'r'\nb\n";
  const std::string document =
      kDocumentStart + std::string(
                           ">\n"
                           " <TeskResult checkType=\"tesk_tighten_contract_refinem\" "
                           "timestamp=\"\">\n"
                           "  <TightenContractRef contract=\"k\" component=\"Leaf\" "
                           "type=\"Top-down\">\n"
                           "   <TightenContracts>\n"
                           "    <TightenContract contract=\"k\" tighten_assumption=\"a\"/>\n"
                           "    <TightenContract contract=\"k\" tighten_guarantee=\"b\"/>\n"
                           "   </TightenContracts>\n"
                           "   <TightenContracts>\n"
                           "    <TightenContract subcontract=\"r.m\" subcomponent=\"r\" "
                           "tighten_assumption=\"a\"/>\n"
                           "    <TightenContract subcontract=\"r.m\" subcomponent=\"r\" "
                           "tighten_guarantee=\"b\"/>\n"
                           "   </TightenContracts>\n"
                           "  </TightenContractRef>\n"
                           " </TeskResult>\n"
                           "</ns:TeskOutput>\n");
  struct Case {
    int format;
    std::string errors;
    std::string document;
  };
  const Case cases[] = {
      {TESK_OUTPUT_FORMAT_TEXT, text, ""},
      {TESK_OUTPUT_FORMAT_XML, text, document},
      {TESK_OUTPUT_FORMAT_XML_NO_TEXT, "", document},
  };
  node_ptr k = sym_intern(env, "k");
  node_ptr r = sym_intern(env, "r");
  // The subcontract's name is a DOT node over r and m, printed as "r.m". The node is kept in a
  // variable because the loop below tells the subcontract from the parent by comparing pointers.
  node_ptr rm = NodeMgr_find_node(node_env_node_mgr(env), DOT, r, sym_intern(env, "m"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    remove("t.xml");
    TeskOutputMgr_ptr out = TeskOutputMgr_create(env, c.format);
    TeskOutputMgr_set_output_filename(out, "t.xml");
    TeskOutputMgr_begin(out);
    TightenContractRefinemDumper_ptr writer = TightenContractRefinemDumper_create(spec, out);
    TightenContractRefinemDumper_begin(writer);
    TightenContractRefinemDumper_print_input_contract(writer, k, sym_intern(env, "Leaf"),
                                                      "Top-down");
    // The first pass handles the parent k, with no subcomponent, the second r.m with subcomponent
    // r. In each, a is passed as the assumption (last argument true) and b as the guarantee
    // (false), and each pass opens and closes its own <TightenContracts> group.
    for (node_ptr contract : {k, rm}) {
      const bool sub = contract == rm;
      TightenContractRefinemDumper_start_tighten_contracts(writer);
      TightenContractRefinemDumper_print_tighten_contract(writer, contract, sub ? r : nullptr, a,
                                                          sub, true);
      TightenContractRefinemDumper_print_tighten_contract(writer, contract, sub ? r : nullptr, b,
                                                          sub, false);
      TightenContractRefinemDumper_end_tighten_contracts(writer);
    }
    TightenContractRefinemDumper_end(writer);
    TightenContractRefinemDumper_destroy(writer);
    TeskOutputMgr_end(out);
    TeskOutputMgr_destroy(out);
    EXPECT_EQ(output(), "");
    EXPECT_EQ(errors(), c.errors);
    EXPECT_EQ(document_of("t.xml"), c.document);
    if (!c.document.empty()) expect_valid(env, "t.xml");
  }
}

// A tightening whose parameter region yields no set of tightened contracts
// still writes a document of the shipped schema.
TEST_F(ResultWriterTest, TighteningWithoutResultsIsAValidDocument) {
  remove("none.xml");
  TeskOutputMgr_ptr out = TeskOutputMgr_create(env, TESK_OUTPUT_FORMAT_XML_NO_TEXT);
  TeskOutputMgr_set_output_filename(out, "none.xml");
  TeskOutputMgr_begin(out);
  TightenContractRefinemDumper_ptr writer = TightenContractRefinemDumper_create(spec, out);
  TightenContractRefinemDumper_begin(writer);
  // No group is started between this call and the end, so the element has no children and is
  // expected to close itself, as "/>".
  TightenContractRefinemDumper_print_input_contract(writer, sym_intern(env, "k"),
                                                    sym_intern(env, "Leaf"), "Bottom-up");
  TightenContractRefinemDumper_end(writer);
  TightenContractRefinemDumper_destroy(writer);
  TeskOutputMgr_end(out);
  TeskOutputMgr_destroy(out);
  EXPECT_NE(document_of("none.xml")
                .find("<TightenContractRef contract=\"k\" component=\"Leaf\" "
                      "type=\"Bottom-up\"/>"),
            std::string::npos);
  // Finding the element shows that the input contract was written; validation adds that the schema
  // accepts it without any group.
  expect_valid(env, "none.xml");
}

// A run that a failure ends never reaches its writer's end: releasing the
// writer then gives back the plugins its begin chose, so that no plugin
// keeps the writer of a document that dies with its output manager, and
// the refinement writer leaves no indentation behind.
TEST_F(ResultWriterTest, WriterReleasedBeforeItsEndGivesThePluginsBack) {
  // The refinement writer needs a result to be created with. One is shared by all rounds and
  // released after the last writer is gone.
  CheckRefinementResult_ptr result = CheckRefinementResult_create(spec);
  StreamMgr_ptr streams = node_env_streams(env);
  // Each writer begun, then released; the refinement writer indents a
  // component's lines first.
  const std::function<void(TeskOutputMgr_ptr, const std::function<void()>&)> writers[] = {
      [&](TeskOutputMgr_ptr out, const std::function<void()>& cut) {
        CheckImplementationDumper_ptr w = CheckImplementationDumper_create(env, out);
        CheckImplementationDumper_begin(w, sym_intern(env, "Leaf"));
        // The callback runs while the writer is begun and not yet released, the one moment at
        // which a lent document writer can be observed. No end follows, here or in the other two
        // entries.
        cut();
        CheckImplementationDumper_destroy(w);
      },
      [&](TeskOutputMgr_ptr out, const std::function<void()>& cut) {
        CheckValidationPropDumper_ptr w = CheckValidationPropDumper_create(env, out, false, false);
        CheckValidationPropDumper_begin(w);
        cut();
        CheckValidationPropDumper_destroy(w);
      },
      [&](TeskOutputMgr_ptr out, const std::function<void()>& cut) {
        CheckRefinementDumper_ptr w = CheckRefinementDumper_create(env, out, result);
        CheckRefinementDumper_begin(w);
        // Printing a component raises the indentation for the lines below it. Without this call
        // the later check for an indentation of 0 would hold trivially.
        CheckRefinementDumper_print_component(w, leaf);
        cut();
        CheckRefinementDumper_destroy(w);
      },
  };
  for (int format : {TESK_OUTPUT_FORMAT_TEXT, TESK_OUTPUT_FORMAT_XML}) {
    for (size_t i = 0; i < std::size(writers); ++i) {
      SCOPED_TRACE(std::to_string(format) + " writer " + std::to_string(i));
      TeskOutputMgr_ptr out = TeskOutputMgr_create(env, format);
      TeskOutputMgr_set_output_filename(out, "cut.xml");
      TeskOutputMgr_begin(out);
      // Neither the writer's end nor the manager's end is called in this round, as in a run that
      // is broken off.
      writers[i](out, [&] {
        // The run is under way: in XML the document's writer is lent.
        if (format == TESK_OUTPUT_FORMAT_XML) {
          EXPECT_NE(TraceTeskXml_get_writer(
                        TraceMgr_get_plugin_at_index(traces, plugin(TESK_TRACE_XML_PLUGIN_KEY))),
                    nullptr);
        }
      });
      // The output manager is still alive here, so the plugins must have been given back by the
      // release of the writer and not by that of the manager.
      expect_plugins_restored();
      EXPECT_EQ(StreamMgr_get_indent_size(streams), 0);
      TeskOutputMgr_destroy(out);
    }
  }
  // Takes away the text that all rounds printed, since this test judges plugins and indentation
  // and not the wording.
  output();
  CheckRefinementResult_destroy(result);
}

// A run that fails between a progress line and its verdict (a type error,
// an engine error) ends the line when its writer is released, so that the
// prompt and the next messages start on a line of their own; a line that
// got its verdict is not ended twice.
TEST_F(ResultWriterTest, ProgressLineLeftOpenIsEndedWithTheWriter) {
  CheckRefinementResult_ptr result = CheckRefinementResult_create(spec);
  Prop_ptr holds = Prop_create(env);
  Prop_set_status(holds, Prop_True);
  struct Case {
    const char* what;
    // Performs one cut run, from creating its writer to releasing it, without calling the writer's
    // end. The output manager belongs to the loop below.
    std::function<void(TeskOutputMgr_ptr)> run;
    std::string text;
  };
  const Case cases[] = {
      {"implementation",
       [&](TeskOutputMgr_ptr out) {
         CheckImplementationDumper_ptr w = CheckImplementationDumper_create(env, out);
         CheckImplementationDumper_begin(w, sym_intern(env, "Leaf"));
         CheckImplementationDumper_print_checking(w, contract("k"), leaf);
         // The release supplies the line break that the missing verdict would have brought, so the
         // expected text ends in "... " and a newline.
         CheckImplementationDumper_destroy(w);
       },
       "\nChecking implementation of contract Leaf.k ... \n"},
      {"implementation with its verdict",
       [&](TeskOutputMgr_ptr out) {
         CheckImplementationDumper_ptr w = CheckImplementationDumper_create(env, out);
         CheckImplementationDumper_begin(w, sym_intern(env, "Leaf"));
         CheckImplementationDumper_print_checking(w, contract("k"), leaf);
         // The verdict "[OK]" already ends the line. A second line break on release would show up
         // as an extra empty line and fail the comparison.
         CheckImplementationDumper_print_prop_status(w, holds);
         CheckImplementationDumper_destroy(w);
       },
       "\nChecking implementation of contract Leaf.k ... [OK]\n"},
      {"refinement obligation",
       [&](TeskOutputMgr_ptr out) {
         CheckRefinementDumper_ptr w = CheckRefinementDumper_create(env, out, result);
         CheckRefinementDumper_begin(w);
         CheckRefinementDumper_print_component(w, leaf);
         // This progress line is indented by two spaces under its component, so the case also
         // shows that closing an indented line adds a line break and nothing else.
         CheckRefinementDumper_print_proof_type(w, contract("k"), CRR_PROOF_CONTRACT);
         CheckRefinementDumper_destroy(w);
       },
       "\nChecking refinement of component: Leaf\n"
       "  Checking the correct implementation of \"k\"... \n"},
      {"refinement contract",
       [&](TeskOutputMgr_ptr out) {
         CheckRefinementDumper_ptr w = CheckRefinementDumper_create(env, out, result);
         CheckRefinementDumper_begin(w);
         CheckRefinementDumper_print_checking(w, contract("k"), leaf);
         CheckRefinementDumper_destroy(w);
       },
       "\nChecking refinement of contract Leaf.k ... \n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TeskOutputMgr_ptr out = TeskOutputMgr_create(env, TESK_OUTPUT_FORMAT_TEXT);
    c.run(out);
    // The manager is released before the output is read, so anything it might print on its way out
    // would be caught by the comparison as well.
    TeskOutputMgr_destroy(out);
    EXPECT_EQ(output(), c.text);
  }
  Prop_destroy(holds);
  CheckRefinementResult_destroy(result);
}

}  // namespace
