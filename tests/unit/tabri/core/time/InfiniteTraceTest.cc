// Infinite traces: their diverging symbols, comparison and copies, the
// plugins that print them (and print plain traces as the trace package
// does), and the XML form read back.
#include <unistd.h>

#include <string>

#include "korvu/core/compile/compilePkg.h"
#include "korvu/core/compile/compile_env.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/trace/Trace.h"
#include "korvu/core/trace/TraceMgr.h"
#include "korvu/core/trace/TraceOpt.h"
#include "korvu/core/trace/loaders/TraceLoader.h"
#include "korvu/core/trace/plugins/TracePlugin.h"
#include "korvu/core/trace/plugins/TraceXmlDumper.h"
#include "korvu/core/trace/trace_env.h"
#include "korvu/core/utils/NodeList.h"
#include "korvu/core/wff/ExprMgr.h"
#include "korvu/core/wff/wff_env.h"
#include "tabri/core/time/TimedTrace.h"
#include "tabri/core/time/infinite_trace/InfiniteTrace_private.h"
#include "tabri/core/time/infinite_trace/InfiniteTracePlugins.h"
#include "unit/tabri/core/tabri_test_env.h"

namespace {

// Tests traces that carry a list of diverging symbols, on a small model with a boolean b and two
// integers x and y. The fixture loads the model, then builds two-step traces, captures what a
// plugin prints as a string, and turns XML text back into a trace through a temporary file. The
// tests combine these helpers: they build a trace, copy, join, print or reload it, and compare the
// result with the source by equality, by its listed symbols or by its text. SetUp must have filled
// the symbol table and the symbol list before any helper runs, and each test destroys the traces
// and plugins it creates.
class InfiniteTraceTest : public TabriTest {
 protected:
  void SetUp() override {
    TabriTest::SetUp();
    ASSERT_TRUE(
        load("MODULE main\nVAR b : boolean; x : integer; y : integer;\n"
             "ASSIGN init(b) := FALSE;\n"))
        << errors();
    ASSERT_EQ(Compile_create_flat_model(env), 0) << errors();
    st = compile_env_symb_table(env);
    symbols = NodeList_create();
    // The order b, x, y is the language passed to the traces the tests create and to the XML
    // loader, so the list has to live until TearDown.
    for (const char* s : {"b", "x", "y"}) NodeList_append(symbols, sym(s));
  }
  void TearDown() override {
    NodeList_destroy(symbols);
    if (!xml_path.empty()) unlink(xml_path.c_str());
    TabriTest::TearDown();
  }
  node_ptr sym(const char* name) { return SymbTable_get_symbol_from_str(st, name); }
  node_ptr number(int n) { return ExprMgr_number(wff_env_expr_mgr(env), n); }
  // A trace of two steps, x counting up; the given symbols diverge.
  InfiniteTrace_ptr make(std::initializer_list<const char*> diverging) {
    NodeList_ptr list = NodeList_create();
    for (const char* d : diverging) NodeList_append(list, sym(d));
    InfiniteTrace_ptr t =
        InfiniteTrace_create(st, "two steps", TRACE_TYPE_CNTEXAMPLE, symbols, list, false, false);
    // The list can go at once: the trace keeps its own, which the tests still read and extend long
    // after this point.
    NodeList_destroy(list);
    // A new trace already has its first step, so one append below is enough for two steps: (F, 0,
    // 5) and (T, 1, 5) for b, x and y.
    TraceIter s = Trace_first_iter(t);
    Trace_step_put_value(t, s, sym("b"), ExprMgr_false(exprs()));
    Trace_step_put_value(t, s, sym("x"), number(0));
    Trace_step_put_value(t, s, sym("y"), number(5));
    s = Trace_append_step(t);
    Trace_step_put_value(t, s, sym("b"), ExprMgr_true(exprs()));
    Trace_step_put_value(t, s, sym("x"), number(1));
    Trace_step_put_value(t, s, sym("y"), number(5));
    return t;
  }
  ExprMgr_ptr exprs() { return wff_env_expr_mgr(env); }
  // What the plugin prints for the trace.
  std::string shown(TracePlugin_ptr plugin, Trace_ptr trace, bool obfuscate = false) {
    FILE* f = tmpfile();
    TraceOpt_ptr o = TraceOpt_create_from_env(env);
    TraceOpt_set_output_stream(o, f);
    TraceOpt_set_obfuscate(o, obfuscate);
    TracePlugin_action(plugin, trace, o);
    TraceOpt_destroy(o);
    // The text has to be read before fclose, because closing a tmpfile also deletes it.
    std::string text = read_all(f);
    fclose(f);
    return text;
  }
  std::string write_file(const std::string& text) {
    // mkstemp writes the final name over the six X characters, so this must be a writable array
    // and not a pointer to a literal.
    char templ[] = "/tmp/inftraceXXXXXX";
    const int fd = mkstemp(templ);
    EXPECT_EQ(write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    close(fd);
    xml_path = templ;
    return xml_path;
  }
  InfiniteTrace_ptr read_back(const std::string& text) {
    TraceXmlLoader_ptr l = InfiniteTraceXmlLoader_create(write_file(text).c_str(), true, true);
    Trace_ptr t = TraceLoader_load_trace(TRACE_LOADER(l), st, symbols);
    // The loader is released before the trace is used, so the trace must not depend on it. A
    // refused file yields null, which callers check for.
    InfiniteTraceXmlLoader_destroy(l);
    return INFINITE_TRACE(t);
  }
  std::string names(InfiniteTrace_ptr t) {
    std::string res;
    NodeList_ptr d = InfiniteTrace_get_diverging_symbs(t);
    // Each name is followed by a space and list order is kept: y then x gives "y x ", and an empty
    // list gives "".
    NODE_LIST_FOREACH(d, it) res += print(NodeList_get_elem_at(d, it)) + " ";
    return res;
  }
  // Borrowed from the environment, so TearDown leaves it alone, unlike the symbol list, which the
  // fixture owns.
  SymbTable_ptr st = nullptr;
  NodeList_ptr symbols = nullptr;
  // Stays empty in tests that write no file, which is how TearDown knows there is nothing to
  // unlink.
  std::string xml_path;
};

TEST_F(InfiniteTraceTest, DivergingSymbolsCompareAsASetAndCopiesOwnTheirList) {
  InfiniteTrace_ptr a = make({"x", "y"});
  InfiniteTrace_ptr b = make({"y", "x"});
  InfiniteTrace_ptr c = make({"x"});
  EXPECT_TRUE(InfiniteTrace_is_infinite(a));
  EXPECT_TRUE(Trace_equals(a, b));
  EXPECT_FALSE(Trace_equals(a, c));
  // Checked in both directions because {x} is a subset of {x, y}: a comparison that only looked
  // for one side's symbols in the other would pass one way round.
  EXPECT_FALSE(Trace_equals(c, a));
  infinite_trace_add_diverging_symbol(c, sym("y"));
  // Adding y a second time must change nothing, so the list reads "x y " and not "x y y ".
  infinite_trace_add_diverging_symbol(c, sym("y"));
  EXPECT_EQ(names(c), "x y ");
  EXPECT_TRUE(Trace_equals(a, c));

  InfiniteTrace_ptr copy = InfiniteTrace_copy(a, TRACE_END_ITER, false);
  EXPECT_TRUE(Trace_equals(a, copy));
  // Extending the copy's list shows whether it is shared: a must still list only x and y, and the
  // two traces stop being equal.
  infinite_trace_add_diverging_symbol(copy, sym("b"));
  EXPECT_EQ(names(a), "x y ");
  EXPECT_FALSE(Trace_equals(a, copy));
  // A plain trace with the same steps is another kind of trace.
  Trace_ptr plain = Trace_create(st, "two steps", TRACE_TYPE_CNTEXAMPLE, symbols, false);
  InfiniteTrace_ptr empty = make({});
  EXPECT_FALSE(Trace_equals(plain, empty));
  for (InfiniteTrace_ptr t : {a, b, c, copy, empty}) InfiniteTrace_destroy(t);
  Trace_destroy(plain);
}

// Copies made through the base trace (as the core's simulation from a label
// makes them) are of the source's own class, frames included.
TEST_F(InfiniteTraceTest, EveryCopyKeepsTheClassOfItsSource) {
  InfiniteTrace_ptr a = make({"x"});
  Trace_ptr copy = Trace_copy(a, TRACE_END_ITER, false);
  EXPECT_TRUE(InfiniteTrace_is_infinite(copy));
  EXPECT_EQ(names(INFINITE_TRACE(copy)), "x ");
  EXPECT_TRUE(Trace_equals(a, copy));
  Trace_destroy(copy);
  InfiniteTrace_destroy(a);

  Trace_ptr timed = TimedTrace_create(st, "timed", TRACE_TYPE_CNTEXAMPLE, symbols, false);
  TimedTrace_add_diverging_symbol(timed, sym("x"));
  // Gives four steps with times 0, 10, 20, 30, iota true, false, true, false, and delta 10
  // throughout, so a frame copied to the wrong step shows up in its time.
  for (int i = 0; i < 4; ++i) {
    TraceIter s = i == 0 ? Trace_first_iter(timed) : Trace_append_step(timed);
    Trace_step_put_value(timed, s, sym("x"), number(i));
    TimedTrace_set_time(timed, s, number(10 * i));
    TimedTrace_set_iota(timed, s, i % 2 == 0 ? ExprMgr_true(exprs()) : ExprMgr_false(exprs()));
    TimedTrace_set_delta(timed, s, number(10));
  }
  // Steps count from 1, so this is the step with time 20. A copy limited by it includes it and has
  // three steps.
  TraceIter third = Trace_ith_iter(timed, 3);
  const struct {
    Trace_ptr copy;
    unsigned steps;
  } copies[] = {{Trace_copy(timed, TRACE_END_ITER, false), 4},
                {TRACE(InfiniteTrace_copy(INFINITE_TRACE(timed), third, false)), 3},
                {TimedTrace_copy(timed, third, true), 3}};
  for (const auto& c : copies) {
    SCOPED_TRACE(c.steps);
    ASSERT_TRUE(TimedTrace_is_timed(c.copy));
    // The length counts transitions, one fewer than the steps: a full copy of four steps has
    // length 3.
    EXPECT_EQ(Trace_get_length(c.copy) + 1, c.steps);
    EXPECT_EQ(names(INFINITE_TRACE(c.copy)), "x ");
    // The source is walked in step with the copy, and the copy's end stops the loop, so the
    // shorter copies are compared on their first three steps only.
    TraceIter s = Trace_first_iter(timed);
    for (TraceIter t = Trace_first_iter(c.copy); !TraceIter_is_end(t);
         t = TraceIter_get_next(t), s = TraceIter_get_next(s)) {
      // These compare node pointers, so the copy must hold the very nodes of the source and not
      // merely nodes that print alike.
      EXPECT_EQ(TimedTrace_get_time(c.copy, t), TimedTrace_get_time(timed, s));
      EXPECT_EQ(TimedTrace_get_iota(c.copy, t), TimedTrace_get_iota(timed, s));
      EXPECT_EQ(TimedTrace_get_delta(c.copy, t), TimedTrace_get_delta(timed, s));
    }
  }
  // Only the first copy runs to the end; the other two lack the fourth step and could not equal
  // the source.
  EXPECT_TRUE(Trace_equals(timed, copies[0].copy));
  for (const auto& c : copies) Trace_destroy(c.copy);
  Trace_destroy(timed);
}

TEST_F(InfiniteTraceTest, CopiesUpToAStepAndConcatenation) {
  InfiniteTrace_ptr a = make({"x", "y"});
  InfiniteTrace_ptr head = InfiniteTrace_copy(a, Trace_first_iter(a), false);
  // The limit step itself is copied, so the result has one step and no transition.
  EXPECT_EQ(Trace_get_length(head), 0u);
  EXPECT_TRUE(Trace_is_frozen(head));
  EXPECT_EQ(names(head), "x y ");
  // The other trace is consumed; its first step merges into the last one.
  InfiniteTrace_ptr tail = make({"y"});
  // Takes the address of the pointer and sets it to null, so tail must not be destroyed below. One
  // step joined with two gives two steps, since the meeting steps become one.
  InfiniteTrace_concat(head, &tail);
  EXPECT_EQ(tail, nullptr);
  EXPECT_TRUE(Trace_is_frozen(head));
  EXPECT_EQ(Trace_get_length(head), 1u);
  // The value 1 can only come from the second step of tail, as head held just the step where x is
  // 0.
  EXPECT_EQ(print(Trace_step_get_value(head, Trace_last_iter(head), sym("x"))), "1");
  EXPECT_TRUE(Trace_equals(head, a));
  InfiniteTrace_destroy(head);
  InfiniteTrace_destroy(a);
}

TEST_F(InfiniteTraceTest, PluginsAddOnlyTheDivergingSymbols) {
  InfiniteTrace_ptr none = make({});
  InfiniteTrace_ptr some = make({"y", "x"});
  TracePlugin_ptr base = TraceExplainer_create(false);
  TracePlugin_ptr mine = InfiniteTraceExplainer_create(false);
  // Without diverging symbols the output must match the base explainer's character for character.
  EXPECT_EQ(shown(mine, none), shown(base, none));
  const std::string with = shown(mine, some);
  const std::string header = "Trace Type: Counterexample \n";
  // Must stop the test on failure: npos plus the header size would wrap round to a small offset
  // and compare unrelated text.
  ASSERT_NE(with.find(header), std::string::npos) << with;
  // 39 is the length of the expected line: 33 characters up to the colon, 5 for " y, x" and the
  // newline. Starting right after the header also pins the line's position.
  EXPECT_EQ(with.substr(with.find(header) + header.size(), 39),
            "Infinite Trace diverging symbols: y, x\n");
  TracePlugin_destroy(base);
  TracePlugin_destroy(mine);

  TracePlugin_ptr xml = InfiniteTraceXmlDumper_create(false);
  const std::string doc = shown(xml, some);
  // The closing "<node>" in the pattern pins the element directly before the first node, with the
  // symbols in the order they were given.
  EXPECT_NE(
      doc.find("\t<diverging-symbols>\n\t\t<diverging-symbol>y</diverging-symbol>\n"
               "\t\t<diverging-symbol>x</diverging-symbol>\n\t</diverging-symbols>\n\t<node>"),
      std::string::npos)
      << doc;
  // An empty list writes no element at all, not an empty one.
  EXPECT_EQ(shown(xml, none).find("diverging"), std::string::npos);
  // Obfuscated dumps hide the diverging symbols like every other symbol.
  const std::string hidden = shown(xml, some, true);
  EXPECT_EQ(hidden.find(">y</diverging-symbol>"), std::string::npos) << hidden;
  EXPECT_NE(hidden.find("<diverging-symbol>"), std::string::npos);
  TracePlugin_destroy(xml);
  InfiniteTrace_destroy(none);
  InfiniteTrace_destroy(some);
}

TEST_F(InfiniteTraceTest, PackageKeepsThePluginIndicesAndThePlainOutput) {
  auto* mgr = trace_env_trace_mgr(env);
  Trace_ptr plain = Trace_create(st, "plain", TRACE_TYPE_CNTEXAMPLE, symbols, false);
  Trace_step_put_value(plain, Trace_first_iter(plain), sym("x"), number(3));
  const int count = TraceMgr_get_plugin_size(mgr);
  // The outputs have to be taken before the package is initialised, since they are the reference
  // for each index afterwards.
  std::vector<std::string> before;
  for (int i = 0; i < count; ++i)
    before.push_back(shown(TraceMgr_get_plugin_at_index(mgr, i), plain));
  InfiniteTracePkg_init(env);
  // An unchanged count means plugins were not appended, so an index obtained earlier still falls
  // within the same range.
  EXPECT_EQ(TraceMgr_get_plugin_size(mgr), count);
  for (int i = 0; i < count; ++i) {
    EXPECT_EQ(shown(TraceMgr_get_plugin_at_index(mgr, i), plain), before[i]) << i;
  }
  Trace_destroy(plain);
}

TEST_F(InfiniteTraceTest, XmlReadsTheDivergingSymbolsBackInOrder) {
  InfiniteTrace_ptr some = make({"y", "x"});
  TracePlugin_ptr xml = InfiniteTraceXmlDumper_create(false);
  InfiniteTrace_ptr read = read_back(shown(xml, some));
  ASSERT_NE(read, nullptr) << errors();
  EXPECT_EQ(names(read), "y x ");
  EXPECT_TRUE(Trace_equals(read, some));
  // Writing the reloaded trace again must reproduce the same text, which also covers parts of the
  // document that the equality test might not compare.
  EXPECT_EQ(shown(xml, read), shown(xml, some));
  InfiniteTrace_destroy(read);

  // The head leaves the root element open and the node text closes it, so whatever is put between
  // them lands before the first node.
  const std::string head =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<counter-example type=\"0\" desc=\"d\" >\n";
  const std::string node =
      "\t<node>\n\t\t<state id=\"1\">\n\t\t\t<value variable=\"x\">1</value>\n"
      "\t\t</state>\n\t</node>\n</counter-example>\n";
  // No element: no diverging symbol. A repeated symbol is listed once, one
  // that does not parse is left out.
  read = read_back(head + node);
  ASSERT_NE(read, nullptr) << errors();
  EXPECT_EQ(names(read), "");
  InfiniteTrace_destroy(read);
  read = read_back(head +
                   "\t<diverging-symbols>\n\t\t<diverging-symbol>x</diverging-symbol>\n"
                   "\t\t<diverging-symbol>(((</diverging-symbol>\n"
                   "\t\t<diverging-symbol>x</diverging-symbol>\n\t</diverging-symbols>\n" +
                   node);
  ASSERT_NE(read, nullptr) << errors();
  EXPECT_EQ(names(read), "x ");
  InfiniteTrace_destroy(read);
  // Drops anything reported while reading the unparsable symbol, so the message checked below
  // belongs to the next read.
  clear_errors();
  // The same element outside its enclosing list is refused as a whole: no trace comes back, unlike
  // the bad symbol above, which was merely skipped.
  EXPECT_EQ(read_back(head + "\t<diverging-symbol>x</diverging-symbol>\n" + node), nullptr);
  EXPECT_NE(errors().find("Invalid TAG : <diverging-symbol> Encountered in XML File"),
            std::string::npos)
      << errors();
  TracePlugin_destroy(xml);
  InfiniteTrace_destroy(some);
}

// A loop closes when the last step's state is the loop start's but for the
// diverging symbols, which grow along it. Forcing such a loop, and reading
// back the XML written for it, gives no warning; a loop whose plain values
// differ is refused in both with the warning.
TEST_F(InfiniteTraceTest, LoopsCloseOnTheValuesThatDoNotDiverge) {
  const struct {
    std::initializer_list<const char*> diverging;
    int last_y;
    // Step 2 is (T, 1, 5). With x diverging, (T, 2, 5) closes on it; (T, 2, 6) needs y listed too;
    // with nothing listed, x going from 1 to 2 is already enough to prevent it.
    bool closes;
  } cases[] = {
      {{"x"}, 5, true},
      {{"x", "y"}, 6, true},
      {{"x"}, 6, false},
      {{}, 5, false},
  };
  const std::string warning = "WARNING: state not a loopback state\n";
  TracePlugin_ptr xml = InfiniteTraceXmlDumper_create(false);
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.diverging.size() << " diverging, y = " << c.last_y);
    // b, x and y: (F, 0, 5) (T, 1, 5) (T, 2, last_y), looping back to the
    // second step.
    InfiniteTrace_ptr lasso = make(c.diverging);
    TraceIter last = Trace_append_step(lasso);
    Trace_step_put_value(lasso, last, sym("b"), ExprMgr_true(exprs()));
    Trace_step_put_value(lasso, last, sym("x"), number(2));
    Trace_step_put_value(lasso, last, sym("y"), number(c.last_y));
    clear_errors();
    Trace_step_force_loopback(lasso, Trace_ith_iter(lasso, 2));
    // Compares the whole error text, so a closing loop must print nothing and the others the
    // warning exactly once.
    EXPECT_EQ(errors(), c.closes ? "" : warning);

    // Cleared again so that the second check sees only what reading the XML reports, not the
    // warning from forcing the loop.
    clear_errors();
    const std::string written = shown(xml, lasso);
    InfiniteTrace_ptr read = read_back(written);
    ASSERT_NE(read, nullptr) << errors();
    EXPECT_EQ(errors(), c.closes ? "" : warning);
    // Holds in all four cases: the warning does not remove the loop from the trace that is read
    // back.
    EXPECT_TRUE(Trace_step_is_loopback(read, Trace_ith_iter(read, 2)));
    // Step 1 has b false while the last step has it true, and b diverges in none of the cases, so
    // it must not count as a loop start.
    EXPECT_FALSE(Trace_step_is_loopback(read, Trace_ith_iter(read, 1)));
    EXPECT_TRUE(Trace_equals(read, lasso));
    EXPECT_EQ(shown(xml, read), written);
    InfiniteTrace_destroy(read);
    InfiniteTrace_destroy(lasso);
  }
  TracePlugin_destroy(xml);
}

}  // namespace
