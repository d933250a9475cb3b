// The SMV encodings of suffix operators: the universal encoding of a
// suffix implication, through either kind of premise automaton, holds on
// exactly the finite words no match violates (every run of location
// values checked); numbering, memo and the two LTL helpers by table.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "korvu/core/utils/UStringMgr.h"
#include "tabri/core/sugar/sugarKorvu.h"
#include "tabri/core/sugar/sugarKorvu_FMCAD.h"
#include "tabri/core/sugar/sugarNormalize.h"
#include "unit/tabri/core/automata/automaton_sere_env.h"
#include "unit/tabri/core/sugar/sugar_lang.h"

namespace {

// Letter bits: a, b (the premise), c (the consequence), d (the trigger).
constexpr unsigned kFullLetters = 16;
constexpr unsigned kC = 4;
constexpr unsigned kD = 8;

class SugarFmcadTest : public AutomatonSereTest {
 protected:
  // always (d -> {r} op c)
  node_ptr suffix_formula(const char* premise, int op) {
    NodeMgr_ptr nm = nodes();
    node_ptr s = psl_new_node(nm, op, psl_new_node(nm, COLON, sere(premise), sere("c")),
                              psl_new_node(nm, NOT, nullptr, nullptr));
    return psl_new_node(nm, PSL_ALWAYS, psl_new_node(nm, IMPLIES, sere("d"), s), nullptr);
  }

  Sugar_Automaton_SMV_ptr record(node_ptr f, int mode, bool addon) {
    lsList in = lsCreate();
    lsNewEnd(in, f, nullptr);
    lsList res = psl_automata_list_fmcad_internal(bool_enc, in, mode, addon);
    EXPECT_EQ(lsLength(res), 1);
    lsGeneric r = nullptr;
    lsFirstItem(res, &r, nullptr);
    lsDestroy(in, nullptr);
    lsDestroy(res, nullptr);
    return static_cast<Sugar_Automaton_SMV_ptr>(r);
  }

  static std::string text(node_ptr atom) {
    return UStringMgr_get_string_text(reinterpret_cast<string_ptr>(car(atom)));
  }

  std::vector<std::string> names(node_ptr list) {
    std::vector<std::string> res;
    for (; list != nullptr; list = cdr(list)) res.push_back(text(car(list)));
    return res;
  }

  // e at one step: locations now and next as bit masks over vars.
  bool eval(node_ptr e, unsigned now, unsigned next, Letter l) {
    switch (node_get_type(e)) {
      case TRUE:
        return true;
      case FALSE:
        return false;
      case NOT:
        return !eval(car(e), now, next, l);
      case AND:
        return eval(car(e), now, next, l) && eval(cdr(e), now, next, l);
      case OR:
        return eval(car(e), now, next, l) || eval(cdr(e), now, next, l);
      case IMPLIES:
        return !eval(car(e), now, next, l) || eval(cdr(e), now, next, l);
      case NEXT:
        return eval(car(e), next, next, l);
      case DOT:
        return eval(cdr(e), now, next, l);
      case ATOM: {
        const std::string name = text(e);
        if (name.size() == 1) return ((l >> (name[0] - 'a')) & 1u) != 0;
        return ((now >> var_index.at(name)) & 1u) != 0;
      }
      default:
        ADD_FAILURE() << "kind " << node_get_type(e);
        return false;
    }
  }

  // Whether some sequence of location values satisfies tlr at every step.
  static bool consistent(const std::vector<std::vector<uint64_t>>& step, size_t vars,
                         const Word& w) {
    uint64_t reach = vars >= 6 ? ~0ull : (1ull << (1u << vars)) - 1;
    for (Letter l : w) {
      uint64_t next = 0;
      for (unsigned s = 0; s < (1u << vars); ++s)
        if ((reach >> s) & 1u) next |= step[s][l];
      reach = next;
    }
    return reach != 0;
  }

  // Some trigger starts a match of r that ends where c is false.
  bool violated(node_ptr r, const Word& w) {
    for (size_t i = 0; i < w.size(); ++i) {
      if ((w[i] & kD) == 0) continue;
      for (size_t end : ends(r, w, i))
        if (end > i && (w[end - 1] & kC) == 0) return true;
    }
    return false;
  }

  static std::string shown(const Word& w) {
    std::string res;
    for (Letter l : w) res += std::to_string(l) + " ";
    return res;
  }

  std::map<std::string, unsigned> var_index;
};

TEST_F(SugarFmcadTest, ImplicationHoldsExactlyWhereNoMatchIsViolated) {
  const char* premises[] = {
      "{a}",           "{a ; b}",         "{a[*] ; b}", "{{a ; b} | {b}}",
      "{a[+]}",        "{{a} : {b ; a}}", "{[*] ; a}",  "{{a ; b} && {[*] ; b}}",
      "{TRUE ; FALSE}"};
  std::vector<Word> words{{}};
  for (size_t from = 0; from < words.size(); ++from) {
    if (words[from].size() == 4) continue;
    for (Letter l = 0; l < kFullLetters; ++l) {
      Word w = words[from];
      w.push_back(l);
      words.push_back(w);
    }
  }
  for (bool addon : {false, true}) {
    // The record memo does not tell the two kinds of premise apart.
    SugarKorvu_Reset(env);
    for (const char* premise : premises) {
      SCOPED_TRACE(std::string(premise) + (addon ? " (library)" : " (sugar)"));
      node_ptr f = suffix_formula(premise, PSL_PIPEMINUSGT);
      Sugar_Automaton_SMV_ptr r = record(f, 0, addon);
      ASSERT_NE(r, nullptr);
      const std::vector<std::string> vars = names(r->LR);
      ASSERT_LE(vars.size(), 6u);
      var_index.clear();
      for (size_t i = 0; i < vars.size(); ++i) var_index[vars[i]] = static_cast<unsigned>(i);
      const unsigned states = 1u << vars.size();
      std::vector<std::vector<uint64_t>> step(states, std::vector<uint64_t>(kFullLetters, 0));
      for (unsigned s = 0; s < states; ++s)
        for (Letter l = 0; l < kFullLetters; ++l)
          for (unsigned t = 0; t < states; ++t)
            if (eval(r->TLR, s, t, l)) step[s][l] |= 1ull << t;
      node_ptr rs =
          psl_node_suffix_expression_get_premise(psl_node_get_right(psl_node_get_left(f)));
      for (const Word& w : words)
        ASSERT_EQ(consistent(step, vars.size(), w), !violated(rs, w)) << shown(w) << sexp(r->TLR);
    }
  }
  // The cached labels hold BDDs of this fixture's encoding, dropped first.
  SugarKorvu_Reset(env);
}

TEST_F(SugarFmcadTest, NumberingMemoAndEmptyPremises) {
  node_ptr first = suffix_formula("{a ; b}", PSL_PIPEMINUSGT);
  Sugar_Automaton_SMV_ptr r = record(first, 0, false);
  ASSERT_NE(r, nullptr);
  for (const std::string& v : names(r->LR)) EXPECT_EQ(v.rfind("q_SI_1001_", 0), 0u) << v;
  // Asked again, with either premise kind: the same record, no new number.
  EXPECT_EQ(record(first, 0, false), r);
  EXPECT_EQ(record(first, 0, true), r);
  // The monolithic mode encodes the whole formula and takes no number.
  EXPECT_NE(record(first, 1, false), nullptr);

  Sugar_Automaton_SMV_ptr sc = record(suffix_formula("{a[*] ; b}", PSL_DIAMONDMINUSGT), 0, true);
  ASSERT_NE(sc, nullptr);
  EXPECT_EQ(text(sc->Rempty_symbol), "__Rempty__1002");
  const std::vector<std::string> lr = names(sc->LR);
  EXPECT_EQ(lr.size(), 2 * names(sc->L).size());
  for (const std::string& v : lr)
    EXPECT_TRUE(v.rfind("q_SC_L_1002_", 0) == 0 || v.rfind("q_SC_R_1002_", 0) == 0) << v;

  // A premise that matches nothing: no obligation for an implication, a
  // warning for a conjunction.
  Sugar_Automaton_SMV_ptr none = record(suffix_formula("{FALSE}", PSL_PIPEMINUSGT), 0, true);
  ASSERT_NE(none, nullptr);
  EXPECT_EQ(none->LR, nullptr);
  EXPECT_EQ(node_get_type(none->TLR), TRUE);
  const std::string before = read_all(out);
  EXPECT_NE(record(suffix_formula("{FALSE}", PSL_DIAMONDMINUSGT), 0, true), nullptr);
  const std::string warning =
      "--WARNING!!!!! WARNING!!!!! WARNING!!!!! WARNING!!!!! WARNING!!!!!\n";
  std::string expected;
  for (int i = 0; i < 4; ++i) expected += warning;
  for (int i = 0; i < 4; ++i) expected += "--The set of accepting states is empty!!!!!\n";
  for (int i = 0; i < 4; ++i) expected += warning;
  EXPECT_EQ(read_all(out).substr(before.size()), expected);
  SugarKorvu_Reset(env);
}

TEST_F(SugarFmcadTest, GloballyHelpers) {
  NodeMgr_ptr nm = nodes();
  node_ptr a = sere("a"), b = sere("b"), c = sere("c");
  auto G_ = [&](node_ptr x) { return node(G, x); };
  auto F_ = [&](node_ptr x) { return node(F, x); };
  auto and_ = [&](node_ptr x, node_ptr y) { return node(AND, x, y); };
  const struct {
    node_ptr in, out;
  } cases[] = {
      {and_(G_(a), G_(b)), G_(and_(a, b))},
      {G_(G_(a)), G_(a)},
      {node(CONTEXT, nullptr, and_(G_(a), G_(G_(b)))), node(CONTEXT, nullptr, G_(and_(a, b)))},
      {and_(a, F_(b)), and_(a, F_(b))},
      {G_(and_(G_(a), b)), G_(and_(a, b))},
      {G_(and_(a, F_(b))), G_(and_(a, F_(b)))},
      {and_(and_(G_(a), G_(b)), G_(c)), G_(and_(and_(a, b), c))},
  };
  for (const auto& k : cases) EXPECT_EQ(ltl_pop_globally(nm, k.in), k.out) << sexp(k.in);

  lsList in = lsCreate();
  for (node_ptr f : {G_(a), F_(b), G_(c)}) lsNewEnd(in, f, nullptr);
  lsList res = ltl_process_properties(nm, in);
  EXPECT_EQ(sugar_lang::items<node_ptr>(res), (std::vector<node_ptr>{F_(b), G_(and_(c, a))}));
  lsDestroy(in, nullptr);
  lsDestroy(res, nullptr);
}

}  // namespace
