// SERE automata against a matcher of the parsed SERE on every word up to
// length 5 over a and b, and the SEREs the translation refuses.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "korvu/core/parser/parser.h"
#include "korvu/core/parser/psl/pslNode.h"
#include "tabri/core/sugar/sugarKorvu.h"
#include "tabri/core/sugar/sugarUtils.h"
#include "unit/tabri/core/automata/automaton_sere_env.h"

namespace {

using namespace automata_test;

TEST_F(AutomatonSereTest, AutomatonMatchesTheSere) {
  const char* seres[] = {
      "{a}",
      "{a ; b}",
      "{{a} : {b}}",
      "{a[*]}",
      "{[*]}",
      "{a[+]}",
      "{[+]}",
      "{{a ; b} && {b ; a}}",
      "{{a ; b} && {[*] ; b}}",
      "{{a} & {b ; b}}",
      "{{a ; b} | {b}}",
      "{{a ; b}[*] ; b}",
      "{{{a ; b}[+] ; !b}[*]}",
      "{{{b ; a}[+]} : {!a ; b}}",
      "{(a | b)[+] ; b}",
      "{{a[*] ; b} & {[+] ; a}}",
      "{TRUE ; FALSE}",
      "{{a & !b}[*] && {[*] ; b}}",
  };
  for (bool minimize : {false, true}) {
    AutomataManager_set_minimize_automaton(manager, minimize);
    for (const char* text : seres) {
      SCOPED_TRACE(text);
      node_ptr s = sere(text);
      ASSERT_NE(s, nullptr);
      Automaton_ptr aut = Automaton_create_from_sere(manager, s);
      EXPECT_EQ(language(aut, kLength), matched(s)) << printed(aut);
      Automaton_destroy(aut);
    }
  }
  std::mt19937 gen(11);
  for (int round = 0; round < 40; ++round) {
    const std::string text = random_sere(gen, 3);
    SCOPED_TRACE(text);
    node_ptr s = sere(text.c_str());
    ASSERT_NE(s, nullptr);
    Automaton_ptr aut = Automaton_create_from_sere(manager, s);
    EXPECT_EQ(language(aut, kLength), matched(s)) << printed(aut);
    Automaton_destroy(aut);
  }
}

TEST_F(AutomatonSereTest, ShapesOfSmallSeres) {
  struct Case {
    const char* text;
    int locations;
  };
  const Case cases[] = {{"{a}", 2}, {"{a[*]}", 1}, {"{[*]}", 1}, {"{FALSE}", 1}};
  for (const Case& c : cases) {
    Automaton_ptr aut = Automaton_create_from_sere(manager, sere(c.text));
    EXPECT_EQ(AbstractAutomaton_get_location_count(ABSTRACT_AUTOMATON(aut)), c.locations) << c.text;
    Automaton_destroy(aut);
  }
}

// Counted and goto repetitions are input the translation does not handle:
// the caller's command fails with the operator's kind, the program goes on,
// and nothing is left behind.
TEST_F(AutomatonSereTest, UnsupportedOperatorsFailTheCaller) {
  struct Case {
    const char* text;
    int kind;
  };
  const Case cases[] = {{"{a[*2]}", PSL_SEREREPEATED},
                        {"{a[=2]}", PSL_SEREREPEATED},
                        {"{b[->2]}", PSL_SEREREPEATED},
                        {"{a ; b[=2]}", PSL_SEREREPEATED}};
  for (const Case& c : cases) {
    node_ptr s = sere(c.text);
    clear_errors();
    Automaton_ptr aut = nullptr;
    EXPECT_FALSE(ErrorMgr_protect(errmgr(), [&] { aut = Automaton_create_from_sere(manager, s); }))
        << c.text;
    EXPECT_EQ(aut, nullptr);
    EXPECT_EQ(errors(), "Unknown operator in sere: " + std::to_string(c.kind) + " \n") << c.text;
  }
}

// The package's memo builds a SERE's automaton once, forgets it on a reset,
// and a failing translation leaves no entry behind.
TEST_F(AutomatonSereTest, MemoBuildsEachSereOnce) {
  node_ptr s = sere("{a ; b[*]}");
  Automaton_ptr first = Sugar_KorvuAutomatonAddonGenerateMemoizing(env, manager, s);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(language(first, kLength), matched(s));
  EXPECT_EQ(Sugar_KorvuAutomatonAddonGenerateMemoizing(env, manager, s), first);
  SugarKorvu_Reset(env);
  Automaton_ptr again = Sugar_KorvuAutomatonAddonGenerateMemoizing(env, manager, s);
  EXPECT_EQ(language(again, kLength), matched(s));

  node_ptr bad = sere("{a[*2]}");
  EXPECT_FALSE(ErrorMgr_protect(
      errmgr(), [&] { Sugar_KorvuAutomatonAddonGenerateMemoizing(env, manager, bad); }));
  EXPECT_EQ(sugar_memoized(env, bad, "automata_addon_memoizing_hash"), nullptr);
  // The cached labels hold BDDs of this fixture's encoding, dropped first.
  SugarKorvu_Reset(env);
}

}  // namespace
