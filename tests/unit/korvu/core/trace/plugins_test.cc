// The trace manager and the output plugins.

#include "korvu/core/trace/plugins/TracePlugin.h"

#include "korvu/core/opt/OptsHandler.h"
#include "korvu/core/opt/opt.h"
#include "tests/unit/korvu/core/trace/trace_test_env.h"

// Checks printouts, ranges, labels, layers and options of the trace manager against short
// hand-made traces. Most tests start from looping(), whose trace is registered with the manager
// and then printed by plugin index through show(), or looked up by its number. Values follow from
// make(): y is 0, i is the step index and d is x + 1, while f gets no value and prints as a dash.
class PluginTest : public TraceTestEnv {
 protected:
  // x goes 1, 2, 2, 2 with a forced loop at step 2; registered as trace 1.
  Trace_ptr looping() {
    Trace_ptr t = make({1, 2, 2, 2});
    // The trace is frozen first, because a loopback is forced on a frozen trace.
    Trace_freeze(t);
    Trace_step_force_loopback(t, Trace_ith_iter(t, 2));
    TraceMgr_register_trace(tmgr, t);
    return t;
  }
  static size_t count(const std::string& text, const std::string& what) {
    size_t n = 0;
    // The search resumes one character after each match, so overlapping matches would count too.
    for (size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
    return n;
  }
};

TEST_F(PluginTest, ExplainerShowsChangesOrAllWithLoopMarkBeforeTheState) {
  Trace_ptr t = looping();
  std::string changes = show(t, 0);
  std::string all = show(t, 1);
  EXPECT_EQ(changes.find("Input: 1.1"), std::string::npos);
  EXPECT_NE(changes.find("  -- Loop starts here\n  -> State: 1.2 <-\n"), std::string::npos);
  // y is 0 in all four states: the changes-only plugin prints it once, the full one four times.
  EXPECT_EQ(count(changes, "    y = 0\n"), 1u);
  EXPECT_EQ(count(all, "    y = 0\n"), 4u);
  EXPECT_NE(all.find("  -> State: 1.3 <-\n    x = 2\n    y = 0\n    d = 3\n"), std::string::npos);
  // States 2, 3 and 4 have equal values of x and y, yet only the forced step gets the mark.
  EXPECT_EQ(count(changes, "-- Loop starts here"), 1u);
}

TEST_F(PluginTest, TablesAndCompactInBothLayouts) {
  Trace_ptr t = looping();
  // The range 1 to 2 leaves out the last two steps. In step 2, x is 2, so d is 3, and i is 1.
  EXPECT_EQ(show(t, 5, 1, 2),
            "Steps\\Vars\ti\tf\tx\ty\td\t\n"
            "Step1\t-\t-\t1\t0\t2\t\n"
            "Step2\t1\t-\t2\t0\t3\t\n");
  // This layout splits a step into rows for its parts. d depends on x alone, so its value stands
  // in the S rows and C2 has only dashes.
  EXPECT_EQ(show(t, 2, 1, 2),
            "Name\tf\tx\ty\td\ti\t\n"
            "S1\t-\t1\t0\t2\t-\t\n"
            "\n"
            "C2\t-\t-\t-\t-\t-\t\n"
            "I2\t-\t-\t-\t-\t1\t\n"
            "S2\t-\t2\t0\t3\t-\t\n");
  EXPECT_EQ(show(t, 3, 1, 2),
            "Step\tS1\tC2\tI2\tS2\t\n"
            "f\t-\t-\t-\t-\n"
            "x\t1\t-\t-\t2\n"
            "y\t0\t-\t-\t0\n"
            "d\t2\t-\t-\t3\n"
            "i\t-\t-\t1\t-\n");
  // The empty plugin prints nothing but still reports success, which show() checks.
  EXPECT_EQ(show(t, 7), "");
}

TEST_F(PluginTest, DefinesCanBeHiddenAndPrefixedNamesAreNever) {
  node_ptr h = state("__h", integer());
  // The symbol joins the language before make() creates the trace over it, so that it can be given
  // a value below.
  NodeList_append(lang, h);
  Trace_ptr t = make({1, 2});
  // With a value present, its absence from the printouts is due to the prefix and not to a missing
  // assignment.
  Trace_step_put_value(t, Trace_first_iter(t), h, num(5));
  TraceMgr_register_trace(tmgr, t);
  for (int p : {0, 1, 2, 3, 4, 5}) EXPECT_EQ(show(t, p).find("__h"), std::string::npos) << p;
  unset_show_defines_in_traces(opts);
  // The bare letter is a usable probe only because nothing else in these three printouts contains
  // a lowercase d.
  for (int p : {0, 2, 5}) EXPECT_EQ(show(t, p).find("d"), std::string::npos) << p;
}

TEST_F(PluginTest, AnInvertedOrNegativeRangeIsRefusedBeforePrinting) {
  Trace_ptr t = looping();
  TraceOpt_ptr o = TraceOpt_create_from_env(env);
  for (auto [from, to] : {std::pair{3, 2}, std::pair{-1, 0}}) {
    TraceOpt_set_from_here(o, from);
    TraceOpt_set_to_here(o, to);
    // The refusal is raised as an error instead of returned, so the call runs under
    // ErrorMgr_protect, which then gives false.
    bool ok = ErrorMgr_protect(
        errmgr, [&] { TracePlugin_action(TraceMgr_get_plugin_at_index(tmgr, 0), t, o); });
    EXPECT_FALSE(ok);
  }
  EXPECT_NE(errors().find("invalid range detected (3-2). Aborting dump"), std::string::npos);
  TraceOpt_destroy(o);
}

TEST_F(PluginTest, ShowingTracesChecksStatesAndPrintsBanners) {
  looping();
  auto shown = [&](int plugin, int from, int to, int* rc) {
    return capture([&](OStream_ptr, FILE* file) {
      TraceOpt_ptr o = TraceOpt_create_from_env(env);
      TraceOpt_set_output_stream(o, file);
      *rc = TraceMgr_show_traces(tmgr, plugin, false, 1, o, 1, from, to);
      TraceOpt_destroy(o);
    });
  };
  int rc = 0;
  // A start of -1 counts from the end, so of the four states only the last is printed.
  std::string last = shown(1, -1, 0, &rc);
  EXPECT_EQ(rc, 0);
  EXPECT_NE(last.find("<!-- ################### Trace number: 1 ################### -->\n"),
            std::string::npos);
  EXPECT_EQ(last.find("State: 1.3"), std::string::npos);
  EXPECT_NE(last.find("State: 1.4"), std::string::npos);
  EXPECT_EQ(shown(4, 0, 0, &rc).find("Trace number"), std::string::npos);

  struct Case {
    int from, to;
    const char* message;
  } cases[] = {
      {6, 0, "Invalid starting state specified: 6\n"},
      {-9, 0, "Invalid starting state specified: -4\n"},
      {1, 9, "Invalid end state specified: 9\n"},
      {3, 2, "Invalid state range specified: 3:2\n"},
  };
  // A negative start is turned into a state number before it is checked: with four states, -9
  // becomes -9 + 4 + 1 = -4, which is the number in the message.
  for (const Case& c : cases) {
    shown(1, c.from, c.to, &rc);
    EXPECT_EQ(rc, 1) << c.message;
    EXPECT_NE(errors().find(c.message), std::string::npos) << c.message << errors();
  }
}

TEST_F(PluginTest, PluginListAndDefaultPluginOption) {
  FILE* out = tmpfile();
  // The plugin list goes to the stream manager's output, so that stream is pointed at a file for
  // the two calls.
  StreamMgr_set_output_stream(streams(), out);
  EXPECT_EQ(TraceMgr_show_plugins(tmgr, true, 0), 0);
  EXPECT_EQ(TraceMgr_show_plugins(tmgr, false, 8), 1);
  fflush(out);
  // A stream must be flushed or repositioned between writing and reading.
  rewind(out);
  std::string text;
  for (int c; (c = fgetc(out)) != EOF;) text.push_back(static_cast<char>(c));
  // The manager lets go of the file before it is closed and then gets stdout back.
  StreamMgr_reset_output_stream(streams());
  StreamMgr_set_output_stream(streams(), stdout);
  fclose(out);
  EXPECT_NE(text.find("[D]  0\t BASIC TRACE EXPLAINER - shows changes only\n"), std::string::npos);
  EXPECT_NE(text.find("     7\t Empty Trace Plugin\n"), std::string::npos);
  EXPECT_NE(errors().find("Error: Plugin 8 is not yet registered\n"), std::string::npos);

  // The indexes in use run from 0 to 7, so 8 is refused when the option is set.
  EXPECT_FALSE(OptsHandler_set_option_value(opts, OPT_DEFAULT_TRACE_PLUGIN, "8"));
  EXPECT_NE(errors().find("Error: Plugin 8 is not currently available\n"), std::string::npos);
  EXPECT_FALSE(TracePkg_set_default_trace_plugin(tmgr, -1));
  EXPECT_NE(errors().find("Error: Not a proper plugin to show a trace \n"), std::string::npos);
  EXPECT_TRUE(OptsHandler_set_option_value(opts, OPT_DEFAULT_TRACE_PLUGIN, "5"));
  // Setting the option also changes the manager's own default.
  EXPECT_EQ(TraceMgr_get_default_plugin(tmgr), 5);
}

TEST_F(PluginTest, VisibilityUsesTheLastNameComponent) {
  TraceOpt_ptr o = TraceOpt_create(streams());
  TraceOpt_set_hiding_prefix(o, "__");
  node_ptr hidden_last = find(DOT, var("m"), atom("__v"));
  // Here the prefix is on the enclosing name and the last component is v, so the symbol stays
  // visible.
  node_ptr hidden_first = find(DOT, find(DOT, nullptr, atom("__m")), atom("v"));
  EXPECT_FALSE(TracePkg_is_visible_symbol(env, o, hidden_last));
  EXPECT_TRUE(TracePkg_is_visible_symbol(env, o, hidden_first));
  TraceOpt_destroy(o);

  EXPECT_FALSE(OptsHandler_set_option_value(opts, OPT_TRACES_REGEXP, "a["));
  EXPECT_NE(errors().find("Error: could not parse 'a['"), std::string::npos);
  // Valid as a basic expression, so the option takes it; the printout
  // compiles it as an extended one and refuses it there.
  EXPECT_TRUE(OptsHandler_set_option_value(opts, OPT_TRACES_REGEXP, "a("));
  // The error leaves TraceOpt_create_from_env before it returns, so there are no options to
  // destroy.
  EXPECT_FALSE(ErrorMgr_protect(errmgr, [&] { TraceOpt_destroy(TraceOpt_create_from_env(env)); }));
  EXPECT_NE(errors().find("processing regular expression: "), std::string::npos);
  // The anchors make the expression match the whole name, so x passes and y does not.
  EXPECT_TRUE(OptsHandler_set_option_value(opts, OPT_TRACES_REGEXP, "^x$"));
  o = TraceOpt_create_from_env(env);
  EXPECT_TRUE(TracePkg_is_visible_symbol(env, o, x));
  EXPECT_FALSE(TracePkg_is_visible_symbol(env, o, y));
  TraceOpt_destroy(o);
}

TEST_F(PluginTest, LabelsNameStatesFromBothEnds) {
  looping();
  TraceLabel last = TraceLabel_create_from_string(mgr, "1.-1");
  ASSERT_NE(last, nullptr);
  EXPECT_TRUE(TraceMgr_is_label_valid(tmgr, last));
  // The index counts from 0, so the last of four states is 3.
  EXPECT_EQ(TraceMgr_get_abs_index_from_label(tmgr, last), 3);
  EXPECT_EQ(TraceMgr_get_iterator_from_label(tmgr, last),
            Trace_last_iter(TraceMgr_get_trace_at_index(tmgr, 0)));
  // Traces are numbered from 1, so this label is well formed and parses, but names no trace.
  TraceLabel zero = TraceLabel_create_from_string(mgr, "0.1");
  ASSERT_NE(zero, nullptr);
  EXPECT_FALSE(TraceMgr_is_label_valid(tmgr, zero));
  EXPECT_FALSE(TraceMgr_is_label_valid(tmgr, TraceLabel_create_from_string(mgr, "1.5")));
  // Malformed text gives no label at all: a part that is not a number, no dot, a negative trace
  // number, trailing text, a number too large for an int, and empty text.
  for (const char* bad : {"1.x", "12", "-1.2", "1.2 x", "1.99999999999", ""}) {
    EXPECT_EQ(TraceLabel_create_from_string(mgr, bad), nullptr) << bad;
  }
}

TEST_F(PluginTest, LayersReuseFreedSlots) {
  TraceMgr_register_layer(tmgr, "a");
  TraceMgr_register_layer(tmgr, "a");
  TraceMgr_register_layer(tmgr, "b");
  // Registering a name twice keeps one entry, so three calls leave two layers.
  EXPECT_EQ(array_n(TraceMgr_get_registered_layers(tmgr)), 2);
  TraceMgr_unregister_layer(tmgr, "a");
  EXPECT_FALSE(TraceMgr_is_layer_registered(tmgr, "a"));
  TraceMgr_register_layer(tmgr, "c");
  // Layer c takes slot 0, freed by a, so the array keeps its length of 2.
  EXPECT_EQ(array_n(TraceMgr_get_registered_layers(tmgr)), 2);
  EXPECT_STREQ(array_fetch(char*, TraceMgr_get_registered_layers(tmgr), 0), "c");
}

TEST_F(PluginTest, XmlAttributesAreEscaped) {
  Trace_ptr t = looping();
  Trace_set_desc(t, "a \"quoted\" <desc> & more");
  std::string xml = show(t, 4);
  EXPECT_NE(xml.find("desc=\"a&#032;&quot;quoted&quot;&#032;&lt;desc&gt;&#032;&amp;&#032;more\""),
            std::string::npos)
      << xml;
  // The loops element lists the forced step, counted from 1 like the states.
  EXPECT_NE(xml.find("\t<loops> 2 </loops>\n</counter-example>\n"), std::string::npos);
}
