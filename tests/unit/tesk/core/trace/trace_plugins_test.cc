// The contract tool's trace plugins on a trace with a parameter, two state
// ports and an event, whose loop starts at the second state.
#include <libxml/xmlwriter.h>

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/trace/plugins/TracePlugin.h"
#include "korvu/core/utils/util.h"
#include "tabri/core/time/TimedTrace.h"
#include "unit/tesk/core/trace/tesk_trace_env.h"

namespace {

// The package registers its three plugins one after the other, right after
// the core's, under their keys.
TEST_F(TeskTraceTest, PluginsAreRegisteredUnderTheirKeys) {
  const int first = plugin(TESK_TRACE_CHANGES_ONLY_PLUGIN_KEY);
  EXPECT_EQ(first, TraceMgr_get_internal_plugin_size(traces));
  const struct {
    const char* key;
    const char* desc;
  } plugins[] = {
      {TESK_TRACE_CHANGES_ONLY_PLUGIN_KEY, "TESK TRACE EXPLAINER - shows changes only"},
      {TESK_TRACE_ALL_VARS_PLUGIN_KEY, "TESK TRACE EXPLAINER - shows all variables"},
      {TESK_TRACE_XML_PLUGIN_KEY, "TESK TRACE XML DUMP PLUGIN"},
  };
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(plugin(plugins[k].key), first + k);
    EXPECT_STREQ(TracePlugin_get_desc(TraceMgr_get_plugin_at_index(traces, first + k)),
                 plugins[k].desc);
  }
}

TEST_F(TeskTraceTest, TextShowsChangesOrAllVariables) {
  make_trace();
  // An unchanged event still has its header (transition 1.4).
  EXPECT_EQ(show(TESK_TRACE_CHANGES_ONLY_PLUGIN_KEY), changes_only_text());
  // All variables, from state 3: that state has no transition section.
  EXPECT_EQ(show(TESK_TRACE_ALL_VARS_PLUGIN_KEY, 3, 4),
            "\nTrace Description: refinement of c \n"
            "Trace Type: Counterexample \n"
            "  -> Parameters: 1 <-\n"
            "    p = TRUE\n"
            "  \n"
            "  -> State Ports: 1.3 <-\n"
            "    a = TRUE\n"
            "    b = TRUE\n"
            "  \n"
            "  -> Transition Events: 1.4 <-\n"
            "    e = FALSE\n"
            "  \n"
            "  -> State Ports: 1.4 <-\n"
            "    a = TRUE\n"
            "    b = FALSE\n"
            "  \n");
}

// A check that detached the output stream still shows its counterexamples,
// where the output went before (a file chosen with korvu_stdout here), and
// finds the stream detached again afterwards. With no file detached, they
// go to the standard output.
TEST_F(TeskTraceTest, TextReachesTheDetachedOutput) {
  make_trace();
  StreamMgr_ptr streams = node_env_streams(env);
  const std::string last_state = "-> State Ports: 1.4 <-\n    a = TRUE\n    b = FALSE\n";
  auto show_detached = [&] {
    TraceOpt_ptr opts = TraceOpt_create_from_env(env);
    TraceOpt_set_from_here(opts, 4);
    testing::internal::CaptureStdout();
    EXPECT_EQ(TraceMgr_execute_plugin(traces, opts, plugin(TESK_TRACE_ALL_VARS_PLUGIN_KEY), -1), 0);
    const std::string shown = testing::internal::GetCapturedStdout();
    EXPECT_EQ(StreamMgr_get_output_stream(streams), nullptr);
    TraceOpt_destroy(opts);
    return shown;
  };
  FILE* file = StreamMgr_reset_output_stream(streams);
  ASSERT_EQ(file, out);
  // The engine's own silencing inside the check's detaches nothing more.
  EXPECT_EQ(StreamMgr_reset_output_stream(streams), nullptr);
  EXPECT_EQ(show_detached(), "");
  EXPECT_EQ(StreamMgr_get_detached_output_stream(streams), out);
  StreamMgr_set_output_stream(streams, out);
  EXPECT_NE(output().find(last_state), std::string::npos);

  // Set to nothing rather than detached (each set closes the file before).
  StreamMgr_reset_output_stream(streams);
  StreamMgr_set_output_stream(streams, stdout);
  StreamMgr_set_output_stream(streams, nullptr);
  const std::string shown = show_detached();
  StreamMgr_set_output_stream(streams, out);
  EXPECT_NE(shown.find(last_state), std::string::npos) << shown;
  EXPECT_EQ(output(), "");
}

// The XML plugin writes into the writer it is lent, every port in every
// state; the hybrid layer's event variable is never shown.
TEST_F(TeskTraceTest, XmlWritesTraceElements) {
  make_trace();
  OptsHandler_register_generic_option(opts(), "senvil_event_symbol", "e", false);
  xmlBufferPtr buffer = xmlBufferCreate();
  xmlTextWriterPtr writer = xmlNewTextWriterMemory(buffer, 0);
  xmlTextWriterSetIndent(writer, 1);
  TracePlugin_ptr xml = TraceMgr_get_plugin_at_index(traces, plugin(TESK_TRACE_XML_PLUGIN_KEY));
  TraceTeskXml_set_writer(xml, writer);
  EXPECT_EQ(show(TESK_TRACE_XML_PLUGIN_KEY, 1, 2), "");
  TraceTeskXml_set_writer(xml, nullptr);
  EXPECT_EQ(show(TESK_TRACE_XML_PLUGIN_KEY), "");
  xmlFreeTextWriter(writer);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(xmlBufferContent(buffer))),
            "<Trace description=\"refinement of c\" type=\"Counterexample\" id=\"1\">\n"
            " <Section name=\"Parameters\">\n"
            "  <Assignment variable=\"p\" value=\"TRUE\"/>\n"
            " </Section>\n"
            " <State id=\"1\" startLoop=\"false\">\n"
            "  <Section name=\"State Ports\">\n"
            "   <Assignment variable=\"a\" value=\"FALSE\"/>\n"
            "   <Assignment variable=\"b\" value=\"FALSE\"/>\n"
            "  </Section>\n"
            " </State>\n"
            " <State id=\"2\" startLoop=\"true\">\n"
            "  <Section name=\"Transition Events\"/>\n"
            "  <Section name=\"State Ports\">\n"
            "   <Assignment variable=\"a\" value=\"TRUE\"/>\n"
            "   <Assignment variable=\"b\" value=\"FALSE\"/>\n"
            "  </Section>\n"
            " </State>\n"
            "</Trace>\n");
  xmlBufferFree(buffer);
}

// A time elapse into an open interval, where the non-continuous n holds a
// value of its own: the document carries the interval and that value as the
// text does, on the state the elapse enters.
TEST_F(TeskTraceTest, XmlWritesTheOpenIntervalOfATimeElapse) {
  KorvuEnv_set_value(env, ENV_TIME_DOMAIN_TYPE, PTR_FROM_INT(void*, 2));
  node_ptr n = NodeMgr_find_node(node_env_node_mgr(env), DOT, nullptr, sym_intern(env, "n"));
  SymbLayer_declare_state_var(SymbTable_get_layer(st, "model"), n,
                              SymbType_copy(SymbTablePkg_integer_type(env)));
  SymbTable_mark_var_as_non_continuous(st, n);
  ExprMgr_ptr exprs = wff_env_expr_mgr(env);
  NodeList_ptr symbols = NodeList_create();
  for (node_ptr s : {a, n}) NodeList_append(symbols, s);
  Trace_ptr t = TimedTrace_create(st, "refinement of c", TRACE_TYPE_CNTEXAMPLE, symbols, true);
  NodeList_destroy(symbols);
  TraceIter first = Trace_first_iter(t);
  Trace_step_put_value(t, first, a, value(false));
  Trace_step_put_value(t, first, n, ExprMgr_number(exprs, 0));
  TimedTrace_set_time(t, first, ExprMgr_number(exprs, 0));
  TimedTrace_set_iota(t, first, value(true));
  TimedTrace_set_delta(t, first, ExprMgr_number(exprs, 2));
  TraceIter second = Trace_append_step(t);
  Trace_step_put_value(t, second, a, value(true));
  Trace_step_put_value(t, second, n, ExprMgr_number(exprs, 5));
  TimedTrace_set_time(t, second, ExprMgr_number(exprs, 2));
  TimedTrace_set_iota(t, second, value(false));
  TraceMgr_register_trace(traces, t);
  const std::string text = show(TESK_TRACE_ALL_VARS_PLUGIN_KEY);
  EXPECT_NE(text.find("  -- [ time elapse: time = 0; delta = 2 ] --\n"
                      "  -> noncontinuous vars in open time interval (0, 2) <-\n"
                      "    n = 5\n"
                      "  -> State Ports: 1.2 <-\n"),
            std::string::npos)
      << text;
  xmlBufferPtr buffer = xmlBufferCreate();
  xmlTextWriterPtr writer = xmlNewTextWriterMemory(buffer, 0);
  xmlTextWriterSetIndent(writer, 1);
  TracePlugin_ptr xml = TraceMgr_get_plugin_at_index(traces, plugin(TESK_TRACE_XML_PLUGIN_KEY));
  TraceTeskXml_set_writer(xml, writer);
  EXPECT_EQ(show(TESK_TRACE_XML_PLUGIN_KEY), "");
  TraceTeskXml_set_writer(xml, nullptr);
  xmlFreeTextWriter(writer);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(xmlBufferContent(buffer))),
            "<Trace description=\"refinement of c\" type=\"Counterexample\" id=\"1\">\n"
            " <State id=\"1\" startLoop=\"false\">\n"
            "  <Section name=\"State Ports\">\n"
            "   <Assignment variable=\"a\" value=\"FALSE\"/>\n"
            "   <Assignment variable=\"n\" value=\"0\"/>\n"
            "  </Section>\n"
            " </State>\n"
            " <State id=\"2\" startLoop=\"false\" delta=\"2\">\n"
            "  <OpenInterval from=\"0\" to=\"2\">\n"
            "   <Assignment variable=\"n\" value=\"5\"/>\n"
            "  </OpenInterval>\n"
            "  <Section name=\"State Ports\">\n"
            "   <Assignment variable=\"a\" value=\"TRUE\"/>\n"
            "   <Assignment variable=\"n\" value=\"5\"/>\n"
            "  </Section>\n"
            " </State>\n"
            "</Trace>\n");
  xmlBufferFree(buffer);
}

}  // namespace
