// Message sequences, charts and extended charts: their text forms, lookups
// and shared ownership.
#include <gtest/gtest.h>

#include <string>

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/node/node.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/node_kinds.h"
#include "korvu/core/node/printers/MasterPrinter.h"
#include "korvu/core/utils/UStringMgr.h"
#include "korvu/core/utils/utils_env.h"
#include "senvil/core/scenario/SenvilExtendedMSC.h"
#include "senvil/core/scenario/SenvilMSC.h"
#include "senvil/core/scenario/SenvilMessageSequence.h"
#include "tests/unit/senvil/core/parser/zemo_env.h"

namespace {

// Builds message sequences and charts by hand and checks their lookups, printed text and
// ownership. A sequence alternates invariants and events, a chart maps processes to sequences, and
// an extended chart puts charts between global conditions. Names and expressions are shared nodes,
// so the tests compare them by pointer. Adding a sequence to a chart, or a chart to an extended
// chart, hands over its release: the tests then destroy just the outermost object. Sequences that
// are in no chart are destroyed directly.
class SenvilScenarioChartsTest : public ZemoEnvTest {
 protected:
  NodeMgr_ptr nodes() { return node_env_node_mgr(env); }
  // Both the string and the node come from find calls, so equal text gives the same node and
  // EXPECT_EQ on pointers is enough.
  node_ptr atom(const char* text) {
    auto* strings = utils_env_string_mgr(env);
    return NodeMgr_find_node(nodes(), ATOM, NODE_PTR(UStringMgr_find_string(strings, text)),
                             nullptr);
  }
  // Charts file a sequence under this form of the process name: one added with atom("p") is found
  // with key("p"), a DOT node with a null left side.
  node_ptr key(const char* proc) { return NodeMgr_find_node(nodes(), DOT, nullptr, atom(proc)); }
  // A sequence of the given events, invariant i being "inv<i>" and the
  // conditions "c<i>" and "n<i>".
  SenvilMessageSequence_ptr sequence(const char* name, const char* proc,
                                     std::initializer_list<const char*> events) {
    SenvilMessageSequence_ptr ms = SenvilMessageSequence_create(env, atom(name), atom(proc));
    int i = 0;
    for (const char* e : events) {
      const std::string n = std::to_string(i++);
      SenvilMessageSequence_append_event(ms, atom(("inv" + n).c_str()), atom(e),
                                         atom(("c" + n).c_str()), atom(("n" + n).c_str()));
    }
    // Here i equals the number of events, so there is one more invariant than events. For {"x",
    // "y"} the loop adds inv0 and inv1, and inv2 closes the sequence; for an empty list inv0
    // stands alone.
    SenvilMessageSequence_append_last_invariant(ms, atom(("inv" + std::to_string(i)).c_str()));
    return ms;
  }
  // Captures what a printer writes: print receives the expression printer and a temporary file,
  // which is then read back from the start.
  template <typename Print>
  std::string text(Print&& print) {
    FILE* out = tmpfile();
    print(node_env_wff_printer(env), out);
    fflush(out);
    rewind(out);
    std::string s;
    // c is an int so that EOF stays distinct from every byte value.
    for (int c; (c = fgetc(out)) != EOF;) s.push_back(static_cast<char>(c));
    fclose(out);
    return s;
  }
  std::string text_of(SenvilMessageSequence_ptr ms) {
    return text([&](MasterPrinter_ptr p, FILE* f) { SenvilMessageSequence_print(ms, p, f); });
  }
};

TEST_F(SenvilScenarioChartsTest, ASequenceKeepsItsEventsInOrderAndPrintsThem) {
  // An unshared name node: the sequence keeps the shared one.
  node_ptr name = NodeMgr_new_node(nodes(), DOT, atom("top"), atom("s"));
  SenvilMessageSequence_ptr ms = SenvilMessageSequence_create(env, name, atom("p"));
  // The name passed in was a separate node with the same children; finding the shared one here
  // shows that the sequence did not keep the caller's pointer.
  EXPECT_EQ(SenvilMessageSequence_get_name(ms),
            NodeMgr_find_node(nodes(), DOT, atom("top"), atom("s")));
  SenvilMessageSequence_append_event(ms, atom("i0"), atom("a"), atom("c0"), atom("n0"));
  SenvilMessageSequence_append_event(ms, atom("i1"), atom("b"), atom("c1"), atom("n1"));
  SenvilMessageSequence_append_last_invariant(ms, atom("i2"));
  EXPECT_EQ(SenvilMessageSequence_get_length(ms), 2);
  EXPECT_EQ(SenvilMessageSequence_get_context(ms), atom("p"));
  EXPECT_EQ(SenvilMessageSequence_get_event_i(ms, 1), atom("b"));
  // With length 2, events run from 0 to 1 but invariants from 0 to 2, the last being the closing
  // one.
  EXPECT_EQ(SenvilMessageSequence_get_invariant_i(ms, 2), atom("i2"));
  EXPECT_EQ(SenvilMessageSequence_get_event_condition_i(ms, 0), atom("c0"));
  EXPECT_EQ(SenvilMessageSequence_get_event_next_condition_i(ms, 1), atom("n1"));
  EXPECT_EQ(text_of(ms),
            "MS NAME top.s{\n"
            "\tINVAR i0;\n\t{EVENT := a;\n\tEVENT_CONDITION c0};\n\tNEXT_EVENT_CONDITION n0;\n"
            "\tINVAR i1;\n\t{EVENT := b;\n\tEVENT_CONDITION c1};\n\tNEXT_EVENT_CONDITION n1;\n"
            "\tINVAR i2\n} IN p;\n");
  // Setting replaces in place without changing the length.
  SenvilMessageSequence_set_invariant(ms, atom("j0"), 0);
  // The setters take the value before the index, while the getters take the index last as their
  // sole extra argument.
  SenvilMessageSequence_set_evt_cond(ms, atom("d1"), 1);
  SenvilMessageSequence_set_evt_next_cond(ms, atom("m0"), 0);
  EXPECT_EQ(SenvilMessageSequence_get_invariant_i(ms, 0), atom("j0"));
  EXPECT_EQ(SenvilMessageSequence_get_event_condition_i(ms, 1), atom("d1"));
  EXPECT_EQ(SenvilMessageSequence_get_event_next_condition_i(ms, 0), atom("m0"));
  EXPECT_EQ(SenvilMessageSequence_get_length(ms), 2);
  SenvilMessageSequence_destroy(ms);

  SenvilMessageSequence_ptr empty = sequence("e", "q", {});
  EXPECT_EQ(SenvilMessageSequence_get_length(empty), 0);
  // Even without events the closing invariant is printed, with no semicolon after it.
  EXPECT_EQ(text_of(empty), "MS NAME e{\n\tINVAR inv0\n} IN q;\n");
  SenvilMessageSequence_destroy(empty);
}

TEST_F(SenvilScenarioChartsTest, AChartFindsSequencesByProcessAndPrintsThemInOrder) {
  SenvilMSC_ptr msc = SenvilMSC_create(nodes(), atom("M"));
  EXPECT_EQ(SenvilMSC_get_max_length(msc), 0);
  SenvilMessageSequence_ptr a = sequence("A", "p", {"x", "y"});
  SenvilMessageSequence_ptr b = sequence("B", "q", {"u", "v", "w", "u", "v"});
  // From here the chart owns the sequence, so the test never destroys a, b or c itself.
  SenvilMSC_add_ms(msc, a, atom("p"));
  SenvilMSC_add_ms(msc, b, atom("q"));
  // The longest sequence decides: a has two events and b has five, which gives 5.
  EXPECT_EQ(SenvilMSC_get_max_length(msc), 5);
  EXPECT_EQ(SenvilMSC_get_ms(msc, key("p")), a);
  EXPECT_EQ(SenvilMSC_get_ms(msc, key("r")), nullptr);
  EXPECT_EQ(SenvilMSC_get_proc_name_for_ms(msc, b), key("q"));
  EXPECT_EQ(SenvilMSC_lookup_name_for_ms(msc, b), key("q"));
  EXPECT_EQ(SenvilMSC_get_abs(msc, a), nullptr);
  SenvilMSC_add_abs(msc, a, atom("abs"));
  EXPECT_EQ(SenvilMSC_get_abs(msc, a), atom("abs"));
  Olist_ptr list = SenvilMSC_get_ms_list(msc);
  ASSERT_EQ(Olist_get_size(list), 2);
  EXPECT_EQ(Oiter_element(Olist_first(list)), a);
  // The list is the caller's to destroy, but its elements still belong to the chart and stay in
  // use below.
  Olist_destroy(list);
  // The heading joins the sequence names, then each sequence follows in full, in the order they
  // were added.
  EXPECT_EQ(text([&](MasterPrinter_ptr p, FILE* f) { SenvilMSC_print(msc, p, f); }),
            "MSC NAME M { A&& B };\n" + text_of(a) + text_of(b));

  // A later sequence for p takes its place; the chart still frees the first.
  SenvilMessageSequence_ptr c = sequence("C", "p", {"z"});
  SenvilMSC_add_ms(msc, c, atom("p"));
  EXPECT_EQ(SenvilMSC_get_ms(msc, key("p")), c);
  // The reverse lookup forgets a replaced sequence, although the chart keeps it for release.
  EXPECT_EQ(SenvilMSC_lookup_name_for_ms(msc, a), nullptr);
  list = SenvilMSC_get_ms_list(msc);
  // The replacement takes the first position, where a stood, instead of going behind b.
  EXPECT_EQ(Oiter_element(Olist_first(list)), c);
  Olist_destroy(list);
  SenvilMSC_destroy(msc);
}

TEST_F(SenvilScenarioChartsTest, AnExtendedChartChainsChartsAndFreesSharedOnesOnce) {
  SenvilMSC_ptr m = SenvilMSC_create(nodes(), atom("M"));
  SenvilMSC_ptr n = SenvilMSC_create(nodes(), atom("N"));
  SenvilMessageSequence_ptr shared = sequence("S", "p", {"a"});
  SenvilMSC_add_ms(m, shared, atom("p"));
  SenvilMSC_add_ms(n, shared, atom("p"));
  // A sequence without events is a valid member of a chart.
  SenvilMSC_add_ms(n, sequence("T", "q", {}), atom("q"));

  SenvilExtendedMSC_ptr one = SenvilExtendedMSC_create(atom("E"));
  // Each chart is appended with the condition that comes before it; the final condition then
  // closes the chain, giving c0;M;c1.
  SenvilExtendedMSC_append_msc(one, atom("c0"), m);
  SenvilExtendedMSC_append_final_condition(one, atom("c1"));
  EXPECT_EQ(SenvilExtendedMSC_get_length(one), 1);
  EXPECT_EQ(SenvilExtendedMSC_get_name(one), atom("E"));
  EXPECT_EQ(SenvilExtendedMSC_get_global_condition_i(one, 1), atom("c1"));
  // The extended chart's text is its own line followed by the full text of its chart, so the chart
  // is printed alone first.
  const std::string m_text = text([&](MasterPrinter_ptr p, FILE* f) { SenvilMSC_print(m, p, f); });
  EXPECT_EQ(text([&](MasterPrinter_ptr p, FILE* f) { SenvilExtendedMSC_print(one, p, f); }),
            "ESMC NAME E{c0;M;c1};\n" + m_text);

  // m listed twice and n sharing m's sequence: every object freed once.
  SenvilExtendedMSC_append_msc(one, atom("c1"), n);
  SenvilExtendedMSC_append_msc(one, atom("c2"), m);
  SenvilExtendedMSC_append_final_condition(one, atom("c3"));
  EXPECT_EQ(SenvilExtendedMSC_get_length(one), 3);
  EXPECT_EQ(SenvilExtendedMSC_get_msc_i(one, 2), m);
  // Appending after a final condition puts the new chart's condition in the final one's slot: c1
  // is given twice but stored once. The slots are c0, c1, c2, c3, so index 3 is the last for three
  // charts.
  EXPECT_EQ(SenvilExtendedMSC_get_global_condition_i(one, 3), atom("c3"));
  EXPECT_EQ(SenvilMSC_get_ms(SenvilExtendedMSC_get_msc_i(one, 1), key("p")), shared);
  // Reaches m through two positions and the shared sequence through both charts, and must free
  // each of them a single time.
  SenvilExtendedMSC_destroy(one);
}

}  // namespace
