// SERE automata against a matcher of the parsed SERE on every word up to
// length 5 over a and b, and the SEREs the translation refuses.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "korvu/core/parser/parser.h"
#include "korvu/core/parser/psl/pslNode.h"
#include "tabri/core/sugar/sugarKorvu.h"
#include "tabri/core/sugar/sugarUtils.h"
#include "unit/tabri/core/automata/automata_test_env.h"

namespace {

using namespace automata_test;
using Ends = std::set<size_t>;

constexpr size_t kLength = 5;

class AutomatonSereTest : public AutomataTest {
 protected:
  // The SERE read from text, with its identifiers as the flattened names
  // of the model's variables.
  node_ptr sere(const char* text) {
    node_ptr tree = nullptr;
    const char* argv[1] = {text};
    int status = 1;
    ErrorMgr_protect(errmgr(), [&] { status = Parser_read_psl_from_string(env, 1, argv, &tree); });
    EXPECT_EQ(status, 0) << text << errors();
    return flat(tree);
  }

  node_ptr flat(node_ptr e) {
    if (e == nullptr) return nullptr;
    switch (node_get_type(e)) {
      case ATOM:
        return node(DOT, nullptr, e);
      case NUMBER:
      case TRUE:
      case FALSE:
        return e;
      default:
        return psl_new_node(nodes(), node_get_type(e), flat(car(e)), flat(cdr(e)));
    }
  }

  bool holds(node_ptr e, Letter l) {
    switch (node_get_type(e)) {
      case TRUE:
        return true;
      case FALSE:
        return false;
      case DOT:
        return cdr(e) == cdr(a) ? (l & 1) != 0 : (l & 2) != 0;
      case NOT:
        return !holds(car(e), l);
      case AND:
        return holds(car(e), l) && holds(cdr(e), l);
      case OR:
        return holds(car(e), l) || holds(cdr(e), l);
      case PSL_SERE:
        return holds(car(e), l);
      default:
        ADD_FAILURE() << "kind " << node_get_type(e);
        return false;
    }
  }

  // The positions j such that w[i..j) matches e.
  Ends ends(node_ptr e, const Word& w, size_t i) {
    auto step = [&](auto&& ok) { return i < w.size() && ok(w[i]) ? Ends{i + 1} : Ends{}; };
    switch (node_get_type(e)) {
      case PSL_SERE:
        return ends(car(e), w, i);
      case PSL_SERECONCAT: {
        Ends res;
        for (size_t j : ends(car(e), w, i)) {
          for (size_t k : ends(cdr(e), w, j)) res.insert(k);
        }
        return res;
      }
      case PSL_SEREFUSION: {
        Ends res;
        for (size_t j : ends(car(e), w, i)) {
          if (j == i) continue;
          for (size_t k : ends(cdr(e), w, j - 1)) res.insert(k);
        }
        return res;
      }
      case PSL_SERECOMPOUND: {
        const int op = node_get_type(car(e));
        const Ends x = ends(car(car(e)), w, i);
        const Ends y = ends(cdr(car(e)), w, i);
        Ends res;
        for (size_t j : x) {
          if (op == OR || (op == PSL_AND && y.count(j) != 0) ||
              (op == AND && !y.empty() && *y.begin() <= j)) {
            res.insert(j);
          }
        }
        for (size_t j : y) {
          if (op == OR || (op == AND && !x.empty() && *x.begin() <= j)) res.insert(j);
        }
        return res;
      }
      case PSL_SEREREPEATED: {
        node_ptr body = car(car(e));
        auto once = [&](size_t k) {
          return body == nullptr ? (k < w.size() ? Ends{k + 1} : Ends{}) : ends(body, w, k);
        };
        Ends res = node_get_type(car(e)) == PSL_LBSPLAT ? Ends{i} : Ends{};
        Ends layer = {i};
        while (!layer.empty()) {
          Ends next;
          for (size_t k : layer) {
            for (size_t j : once(k)) {
              if (res.insert(j).second) next.insert(j);
            }
          }
          layer = next;
        }
        return res;
      }
      default:
        return step([&](Letter l) { return holds(e, l); });
    }
  }

  // A random SERE of the operators the translation handles.
  std::string random_sere(std::mt19937& gen, int depth) {
    auto pick = [&](size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(gen); };
    static const char* const steps[] = {"a", "b", "!a", "a & b", "TRUE", "b | !a"};
    if (depth == 0 || pick(4) == 0) return std::string("{") + steps[pick(6)] + "}";
    static const char* const binary[] = {" ; ", " : ", " && ", " & ", " | "};
    switch (pick(7)) {
      case 5:
        return "{" + random_sere(gen, depth - 1) + "[*]}";
      case 6:
        return "{" + random_sere(gen, depth - 1) + "[+]}";
      default:
        return "{" + random_sere(gen, depth - 1) + binary[pick(5)] + random_sere(gen, depth - 1) +
               "}";
    }
  }

  Language matched(node_ptr e) {
    Language res;
    for (const Word& w : words_up_to(kLength)) {
      if (ends(e, w, 0).count(w.size()) != 0) res.insert(w);
    }
    return res;
  }
};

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
