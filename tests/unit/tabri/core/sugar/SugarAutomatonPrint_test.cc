// The text and dot listings of Sugar automata, line by line.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "korvu/core/utils/StreamMgr.h"
#include "unit/tabri/core/sugar/sugar_build.h"
#include "unit/tabri/core/tabri_test_env.h"

namespace {

using namespace sugar_lang;

// The flush and rewind are needed to switch the stream from writing to reading. The file stays
// open, so closing it is left to others.
std::string contents(FILE* f) {
  fflush(f);
  rewind(f);
  std::string s;
  // The variable is an int so that EOF stays distinct from every character value.
  for (int c; (c = fgetc(f)) != EOF;) s += static_cast<char>(c);
  return s;
}

class SugarPrintTest : public TabriTest {
 protected:
  std::string listing(SugarAutomaton_ptr a, int level) {
    FILE* f = tmpfile();
    StreamMgr_set_output_stream(streams(), f);
    Sugar_AutomatonPrint(a, streams(), level);
    // The text is read while f is still the output stream. A fresh file then replaces it as out,
    // so later output does not end up in f.
    const std::string s = contents(f);
    out = tmpfile();
    StreamMgr_set_output_stream(streams(), out);
    return s;
  }
};

// The expected text depends on this narrowing to int: where pointers are wider, the listing shows
// a shortened and possibly negative number, and printing the full address here would not match.
std::string id(const void* p) {
  return std::to_string(static_cast<int>(reinterpret_cast<uintptr_t>(p)));
}

TEST_F(SugarPrintTest, TextLevelsAndDot) {
  SugarAutomaton_ptr a = Sugar_AutomatonCreate();
  Node q0 = SugarAutomatonNewNode(a);
  Node q1 = SugarAutomatonNewNode(a);
  Node q2 = SugarAutomatonNewNode(a);
  // The three edges cover a conjunction of targets, an empty label, which prints as TRUE, and an
  // edge without targets, which prints its source with no arrow.
  add_edge(a, q0, {q1, q2}, {"a", "!b"}, 0);
  add_edge(a, q1, {q1}, {}, 0);
  add_edge(a, q2, {}, {"b"}, 0);
  array_insert_last(array_t*, a->initial, nodes_of({q0}));
  array_insert_last(array_t*, a->initial, nodes_of({q1, q2}));
  accept(a, q1);
  const std::string dashes = "-----------------------------------------------\n";
  const std::string header = "\nAutomaton:\n" + dashes + dashes;
  EXPECT_EQ(listing(a, 0), header);
  const std::string summary =
      "\nNumber of states:         3\nNumber of symbols:        2\nNumber of arcs:           3\n"
      "Number of initial states: {1,2}\nNumber of accept states:  1\n\n";
  EXPECT_EQ(listing(a, 1), header + summary);
  const std::string arcs =
      "\nArcs:\n -> q0(" + id(q0) + ")\n -> q1(" + id(q1) + ") & q2(" + id(q2) +
      ")\n    q0 -> q1,q2  Label: 'a'&!'b'\n    q1 -> q1  Label: TRUE\n    q2  Label: 'b'\n"
      "\nAccept States:\n  {q1(" +
      id(q1) + ")}\n";
  // The arcs come before the summary, although the summary already appears at the lower level 1.
  EXPECT_EQ(listing(a, 2), header + arcs + summary);
  // Only the first 10 characters after the header are compared, just enough to show that level 3
  // starts with the states.
  EXPECT_EQ(listing(a, 3).substr(header.size(), 10), "\nStates:\n ");
  a->name = util_strsav("p");
  EXPECT_EQ(listing(a, 0), "\nAutomaton:\n" + dashes + "Name: p \n" + dashes);
  EXPECT_EQ(listing(nullptr, 3), "");

  FILE* f = tmpfile();
  // The expected graph is smaller than the text listing: the edge to q1 and q2 is drawn to q1
  // alone, and neither q2 nor its edge without targets appears. Bold marks the accepting q1.
  Sugar_AutomatonPrintDot(a, f);
  EXPECT_EQ(contents(f),
            "digraph \"p\" {\n  center = true;\n  \"title\" [label=\"p\", shape=plaintext]\n"
            "  edge [fontname=\"Courier\", fontsize=10];\n  q0 [shape=box];\n  q1 [shape=box, "
            "style=bold];\n"
            "  q0 -> q1 [label=\"a & !b\"];\n  q1 -> q1 [label=\"TRUE\"];\n}\n");
  fclose(f);
  Sugar_AutomatonFree(a);
}

}  // namespace
