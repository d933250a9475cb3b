// A model of two Boolean variables a and b with its Boolean and BDD
// encodings, a manager of the automata library over them, and the
// language of an automaton read off independently of the constructions:
// each transition's BDD is evaluated on the four letters, and words are
// run through the locations by set simulation.
#ifndef TESTS_UNIT_TABRI_CORE_AUTOMATA_AUTOMATA_TEST_ENV_H
#define TESTS_UNIT_TABRI_CORE_AUTOMATA_AUTOMATA_TEST_ENV_H

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "korvu/core/compile/compileUtil.h"
#include "korvu/core/dd/dd.h"
#include "korvu/core/enc/base/BaseEnc.h"
#include "korvu/core/enc/bdd/BddEnc.h"
#include "korvu/core/enc/bool/BoolEnc.h"
#include "korvu/core/enc/enc.h"
#include "korvu/core/enc/enc_env.h"
#include "korvu/core/wff/ExprMgr.h"
#include "korvu/core/wff/wff_env.h"
#include "tabri/core/automata/AutomataLoc.h"
#include "tabri/core/automata/AutomataManager.h"
#include "tabri/core/automata/Automaton_private.h"
#include "tabri/core/automata/automata_label_creator.h"
#include "tabri/core/automata/labels/AutomataBddLabel.h"
#include "unit/tabri/core/tabri_test_env.h"

namespace automata_test {

// A letter: bit 0 is a, bit 1 is b.
using Letter = unsigned;
using Word = std::vector<Letter>;
constexpr Letter kLetters = 4;

inline std::vector<Word> words_up_to(size_t n) {
  std::vector<Word> res{{}};
  for (size_t from = 0; from < res.size(); ++from) {
    if (res[from].size() == n) continue;
    for (Letter l = 0; l < kLetters; ++l) {
      Word w = res[from];
      w.push_back(l);
      res.push_back(w);
    }
  }
  return res;
}

using Language = std::set<Word>;

}  // namespace automata_test

class AutomataTest : public TabriTest {
 protected:
  void SetUp() override {
    TabriTest::SetUp();
    ASSERT_TRUE(
        load("MODULE main\nVAR a : boolean; b : boolean; c : boolean; d : boolean; e : boolean;\n"))
        << errors();
    OptsHandler_set_option_value(opts, OPT_BDD_STATIC_ORDER_HEURISTICS, "none");
    Enc_init_bool_encoding(env);
    Enc_init_bdd_encoding(env, nullptr);
    bool_enc = enc_env_bool_encoder(env);
    enc = enc_env_bdd_encoder(env);
    dd = BddEnc_get_dd_manager(enc);
    array_t* layers = SymbTable_get_class_layer_names(st(), nullptr);
    for (int k = 0; k < array_n(layers); ++k) {
      const char* layer = array_fetch(char*, layers, k);
      BaseEnc_commit_layer(BASE_ENC(bool_enc), layer);
      BaseEnc_commit_layer(BASE_ENC(enc), layer);
    }
    exprs = wff_env_expr_mgr(env);
    a = name("a");
    b = name("b");
    for (automata_test::Letter l = 0; l < automata_test::kLetters; ++l) {
      node_ptr e = ExprMgr_and(exprs, (l & 1) != 0 ? a : ExprMgr_not(exprs, a),
                               (l & 2) != 0 ? b : ExprMgr_not(exprs, b));
      letters.push_back(e);
      letter_bdds.push_back(BddEnc_expr_to_bdd(enc, e, nullptr));
    }
    manager = AutomataManager_create(env);
  }

  void TearDown() override {
    if (manager != nullptr) AutomataManager_destroy(manager);
    manager = nullptr;
    for (bdd_ptr l : letter_bdds) bdd_free(dd, l);
    letter_bdds.clear();
    if (enc != nullptr) {
      Enc_quit_encodings(env);
      EXPECT_EQ(dd_checkzeroref(dd), 0) << "referenced nodes left";
    }
    enc = nullptr;
    TabriTest::TearDown();
  }

  node_ptr land(node_ptr x, node_ptr y) { return ExprMgr_and(exprs, x, y); }
  node_ptr lor(node_ptr x, node_ptr y) { return ExprMgr_or(exprs, x, y); }
  node_ptr lnot(node_ptr x) { return ExprMgr_not(exprs, x); }
  node_ptr ltrue() { return ExprMgr_true(exprs); }
  node_ptr lfalse() { return ExprMgr_false(exprs); }

  // The letters (as a bit mask) a label admits, from its BDD.
  unsigned mask_of(AutomataLabel_ptr label) {
    bdd_ptr l = AutomataBddLabel_get_bdd(AUTOMATA_BDD_LABEL(label));
    unsigned m = 0;
    for (automata_test::Letter x = 0; x < automata_test::kLetters; ++x) {
      bdd_ptr both = bdd_and(dd, l, letter_bdds[x]);
      if (!bdd_is_false(dd, both)) m |= 1u << x;
      bdd_free(dd, both);
    }
    bdd_free(dd, l);
    return m;
  }

  // The words up to length n the automaton accepts. Also checks that the
  // final-location list holds exactly the final locations.
  automata_test::Language language(Automaton_ptr aut, size_t n) {
    std::map<AutomataLoc_ptr, size_t> index;
    std::vector<AutomataLoc_ptr> locs;
    SLIST_FOREACH(AbstractAutomaton_get_location_list(ABSTRACT_AUTOMATON(aut)), it) {
      auto l = static_cast<AutomataLoc_ptr>(Siter_element(it));
      index[l] = locs.size();
      locs.push_back(l);
    }
    std::set<AutomataLoc_ptr> listed;
    SLIST_FOREACH(aut->final_locations, it) {
      listed.insert(static_cast<AutomataLoc_ptr>(Siter_element(it)));
    }
    std::set<AutomataLoc_ptr> finals;
    for (AutomataLoc_ptr l : locs) {
      if (AutomataLoc_is_final(l)) finals.insert(l);
    }
    EXPECT_EQ(listed, finals) << "final-location list out of step";
    // Per location and letter, the locations it moves to.
    std::vector<std::array<uint64_t, automata_test::kLetters>> step(locs.size());
    uint64_t accepting = 0;
    for (size_t i = 0; i < locs.size(); ++i) {
      step[i].fill(0);
      if (AutomataLoc_is_final(locs[i])) accepting |= uint64_t{1} << i;
      SLIST_FOREACH(AutomataLoc_get_transitions(locs[i]), it) {
        auto t = static_cast<AutomataTransition_ptr>(Siter_element(it));
        const unsigned m = mask_of(AutomataTransition_get_label(t));
        const uint64_t to = uint64_t{1} << index.at(AutomataTransition_get_end_location(t));
        for (automata_test::Letter x = 0; x < automata_test::kLetters; ++x) {
          if ((m >> x) & 1u) step[i][x] |= to;
        }
      }
    }
    EXPECT_LE(locs.size(), 64u) << "too many locations for the simulation";
    automata_test::Language res;
    automata_test::Word w;
    // The walk meets the words in increasing order (a prefix first, then
    // its extensions by letter), so each goes in at the end of the set.
    std::function<void(uint64_t)> walk = [&](uint64_t now) {
      if ((now & accepting) != 0) res.emplace_hint(res.end(), w);
      if (w.size() == n || now == 0) return;
      for (automata_test::Letter x = 0; x < automata_test::kLetters; ++x) {
        uint64_t next = 0;
        for (size_t q = 0; q < locs.size(); ++q) {
          if ((now >> q) & 1u) next |= step[q][x];
        }
        w.push_back(x);
        walk(next);
        w.pop_back();
      }
    };
    walk(uint64_t{1} << index.at(Automaton_get_unique_init_loc(aut)));
    return res;
  }

  // An automaton of locations 1 ... finals.size() (1 initial) with the
  // given finality and transitions (source id, target id, label).
  struct Edge {
    int from, to;
    node_ptr label;
  };
  Automaton_ptr build(const std::vector<bool>& finals, const std::vector<Edge>& edges) {
    Automaton_ptr aut =
        finals[0] ? Automaton_create_empty_word(manager) : Automaton_create_empty(manager);
    for (size_t i = 1; i < finals.size(); ++i) {
      AutomataLoc_ptr l = AutomataLoc_create_from_manager(manager);
      AutomataLoc_set_final(l, finals[i]);
      AbstractAutomaton_add_location(ABSTRACT_AUTOMATON(aut), l);
    }
    for (const Edge& e : edges) Automaton_new_transition(manager, aut, e.from, e.to, e.label);
    // Built by hand, the automaton is not known to be deterministic or
    // complete, whatever the manager keeps.
    if (AutomataManager_is_keep_automaton_type(manager)) {
      ABSTRACT_AUTOMATON(aut)->automaton_type = AUTOMATA_NONDETERMINISTIC;
    }
    aut->complete = false;
    return aut;
  }

  std::string printed(Automaton_ptr aut) {
    FILE* f = tmpfile();
    AbstractAutomaton_print(ABSTRACT_AUTOMATON(aut), env, f);
    std::string text = read_all(f);
    fclose(f);
    return text;
  }

  BoolEnc_ptr bool_enc = nullptr;
  BddEnc_ptr enc = nullptr;
  DDMgr_ptr dd = nullptr;
  ExprMgr_ptr exprs = nullptr;
  AutomataManager_ptr manager = nullptr;
  node_ptr a = nullptr;
  node_ptr b = nullptr;
  std::vector<node_ptr> letters;
  std::vector<bdd_ptr> letter_bdds;
};

#endif
