// The plain, weak alternating and sABW texts of Sugar automata.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "tabri/core/sugar/sugarPslToAut.h"
#include "unit/tabri/core/sugar/sugar_build.h"
#include "unit/tabri/core/sugar/sugar_psl_env.h"

namespace {

using namespace sugar_lang;

// Captures what the automaton writers print through a temporary file and compares it with expected
// text. One hand-built automaton of three nodes goes through the Korvu, WABA and Alaska formats,
// and then a parsed formula goes through PSLToAut.
template <typename Write>
std::string written(Write write) {
  FILE* f = tmpfile();
  write(f);
  rewind(f);
  std::string s;
  // c stays an int so that EOF differs from every byte value.
  for (int c; (c = fgetc(f)) != EOF;) s += static_cast<char>(c);
  fclose(f);
  return s;
}

class SugarPslToAutTest : public SugarPslEnv {};

TEST_F(SugarPslToAutTest, Formats) {
  SugarAutomaton_ptr a = Sugar_AutomatonCreate();
  Node q0 = SugarAutomatonNewNode(a);
  Node q1 = SugarAutomatonNewNode(a);
  Node q2 = SugarAutomatonNewNode(a);
  add_edge(a, q0, {q1, q2}, {"a", "!b"}, 0);
  // An edge with neither targets nor labels: the Korvu format shows it as the label TRUE, the WABA
  // format as an empty body.
  add_edge(a, q1, {}, {}, 0);
  // One initial entry holding two nodes means both at once, printed as q0 & q2.
  array_insert_last(array_t*, a->initial, nodes_of({q0, q2}));
  accept(a, q2);
  EXPECT_EQ(
      written([&](FILE* f) { Sugar_AutomatonKorvuPrint(f, a); }),
      "\n -> q0 & q2\nq0 -> q1,q2\t\t Label \"a & !b\"\nq1\t\t Label \"TRUE\"\nAcceptStates  q2\n");
  EXPECT_EQ(written([&](FILE* f) { Sugar_AutomatonKorvuPrintWABA(env, f, a); }),
            "\naba {\n  state $s0 {\n   $s1 & $s2 & a & ~b\n  };\n  state $s1 {\n   \n  };\n"
            "  state $s2 {\n   $s2\n  };\n  initial {\n     $s0 & $s2\n  };\n}\n");
  const std::string first = written([&](FILE* f) { Sugar_AutomatonAlaskaPrint(env, f, a); });
  EXPECT_NE(first.find("\tlocations = range(0,3),\n"), std::string::npos) << first;
  EXPECT_NE(first.find("\tinitial_contraint = \"((0 & 2))\",\n"), std::string::npos) << first;
  EXPECT_NE(first.find("\t   1 : \"( & true)\"\n"), std::string::npos) << first;
  // Location numbers carry on from the previous print: the first used 0 to 2, so q0, q1 and q2 are
  // now 3, 4 and 5, and q0's edge reads 4 & 5.
  const std::string second = written([&](FILE* f) { Sugar_AutomatonAlaskaPrint(env, f, a); });
  EXPECT_NE(second.find("\tlocations = range(3,6),\n"), std::string::npos) << second;
  EXPECT_NE(second.find("\t   3 : \"(4 & 5 & a & ~b)\""), std::string::npos) << second;
  Sugar_AutomatonFree(a);

  node_ptr psl = parse("always a");
  ASSERT_NE(psl, nullptr);
  const std::string aut = written([&](FILE* f) { PSLToAut(env, f, psl, 1, 0); });
  EXPECT_NE(aut.find("AcceptStates  "), std::string::npos) << aut;
}

}  // namespace
