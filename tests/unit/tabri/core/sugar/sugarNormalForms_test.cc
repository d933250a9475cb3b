// The normal forms of PSL formulas: negation normal form, the split with
// fresh variables, the Boolean constructors, the SERE normal form, the
// rewriting of suffix operators and the separated normal form. Each case
// states the expected formula; tests/drivers/pslrewrite checks the meaning
// of the same rewritings against the core's model checking.
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cstdint>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "korvu/core/node/node_kinds.h"
#include "korvu/core/utils/UStringMgr.h"
#include "tabri/core/sugar/sugarKorvu.h"
#include "tabri/core/sugar/sugarKorvu_date07.h"
#include "tabri/core/sugar/sugarNormalize.h"
#include "tabri/core/sugar/sugarUtils.h"
#include "unit/tabri/core/sugar/sugar_psl_env.h"

namespace {

// Expected formulas are built with the same constructors as the inputs and compared as pointers.
// This works because building an equal tree through psl_new_node gives the same node, so a failed
// comparison means a different shape, even where the meaning is equal.
class SugarNormalFormsTest : public SugarPslEnv {
 protected:
  void SetUp() override {
    SugarPslEnv::SetUp();
    ASSERT_TRUE(
        load("MODULE main\nVAR a : boolean; b : boolean; c : boolean; p : boolean;\n"
             "  q : boolean; x : boolean; y : boolean;\n"));
  }
  // A failed parse is recorded and null is returned, since a fatal assertion cannot be used in a
  // function that returns a value.
  node_ptr psl(const char* text) {
    node_ptr tree = parse(text);
    EXPECT_NE(tree, nullptr) << text;
    return tree;
  }
  node_ptr mk(int op, node_ptr l, node_ptr r = nullptr) { return psl_new_node(nodes(), op, l, r); }
  node_ptr t() { return psl_node_make_true(nodes()); }
  node_ptr f() { return psl_node_make_false(nodes()); }
  // The strength mark of a suffix operator is a NOT node without operand, placed as the operator's
  // right child. A null right child is the form without the mark, which the rewritings replace by
  // this one.
  node_ptr strong() { return mk(NOT, nullptr); }
  // Premise and consequence sit together under a COLON node on the left, which leaves the right
  // child for the strength mark.
  node_ptr suffix(int op, node_ptr p, node_ptr c) { return mk(op, mk(COLON, p, c), strong()); }
  node_ptr braces(node_ptr e) { return mk(PSL_SERE, e); }
  node_ptr seq(node_ptr a, node_ptr b) { return mk(PSL_SERECONCAT, a, b); }
  node_ptr fuse(node_ptr a, node_ptr b) { return mk(PSL_SEREFUSION, a, b); }
  node_ptr both(node_ptr a, int op, node_ptr b) {
    return psl_node_make_sere_compound(nodes(), a, op, b);
  }
  // Without a count the repetition is unbounded, with one it is exact. A null x gives the
  // repetition without operand, which stands for any letters.
  node_ptr star(node_ptr x, node_ptr count = nullptr) {
    return mk(PSL_SEREREPEATED, mk(PSL_LBSPLAT, x), count);
  }
  // The identifier as the parser makes it.
  node_ptr id(const char* name) { return psl(name); }
  node_ptr B(const char* name) { return braces(id(name)); }
  // An identifier may come wrapped in a DOT node, whose right child is then the atom that holds
  // the name.
  std::string name_of(node_ptr atom) {
    if (node_get_type(atom) == DOT) atom = cdr(atom);
    return UStringMgr_get_string_text(reinterpret_cast<string_ptr>(car(atom)));
  }
  // Copies the pointers out and leaves the list to its owner, so the result can still be used
  // after the list is destroyed.
  std::vector<node_ptr> items(lsList l) {
    std::vector<node_ptr> res;
    lsGen gen = lsStart(l);
    lsGeneric v;
    while (lsNext(gen, &v, nullptr) == LS_OK) res.push_back(static_cast<node_ptr>(v));
    lsFinish(gen);
    return res;
  }
  // The lists are destroyed without an item destructor: the nodes belong to the node manager and
  // stay usable after the record is gone.
  void free_record(normalized_psl_ptr r) {
    lsDestroy(r->ltls, nullptr);
    lsDestroy(r->psl, nullptr);
    lsDestroy(r->new_symbols, nullptr);
    FREE(r);
  }
  node_ptr sere_normal(node_ptr s) { return PSL_rewrite_sere(env, s); }
  // One call makes one pass, which may open the way for another rule, so passes are repeated until
  // one reports no change. The flag is read only after the call has set it.
  node_ptr suffix_fixpoint(node_ptr s) {
    char changed;
    do {
      s = PSL_suffix_operators_rewrite_1(env, s, &changed);
    } while (changed);
    return s;
  }
};

TEST_F(SugarNormalFormsTest, NegationNormalForm) {
  node_ptr a = id("a");
  node_ptr b = id("b");
  node_ptr ab = seq(braces(a), braces(b));
  // The rows push negation down to the atoms. A negated SERE becomes an implication to false, so
  // that any match is a violation, and a negated suffix implication becomes the conjunction with
  // the negated consequence: some match must end where b is false. An equality counts as an atom
  // and keeps its negation outside.
  const struct {
    node_ptr in;
    node_ptr out;
  } cases[] = {
      {psl("!(a -> b)"), psl("a & !b")},
      {psl("!!a"), a},
      {psl("!(a = b)"), psl("!(a = b)")},
      {psl("!(always a)"), psl("eventually! !a")},
      {psl("!(eventually! a)"), psl("always !a")},
      {psl("never a"), psl("always !a")},
      {psl("!(a until! b)"), mk(V, psl("!a"), psl("!b"))},
      {mk(NOT, mk(V, a, b)), psl("!a until! !b")},
      {mk(NOT, ab), suffix(PSL_PIPEMINUSGT, ab, f())},
      {psl("!({a} (b))"), suffix(PSL_DIAMONDMINUSGT, braces(a), psl("!b"))},
      {mk(PSL_PIPEMINUSGT, mk(COLON, braces(a), b), nullptr),
       suffix(PSL_PIPEMINUSGT, braces(a), b)},
      {mk(G, ab), mk(G, suffix(PSL_DIAMONDMINUSGT, ab, t()))},
      // The weak until reads (a U b) | always a.
      {psl("!(a until b)"),
       mk(AND, mk(V, psl("!a"), psl("!b")), mk(PSL_EVENTUALLYBANG, psl("!a")))},
  };
  for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i) {
    // A node pointer prints as an address only, so the row number is what identifies a failure.
    EXPECT_EQ(PslNNF(nodes(), cases[i].in), cases[i].out) << "case " << i;
  }

  // The refusal has to come back through the error manager and name the kind by its number, so the
  // message changes if the node kinds are renumbered.
  node_ptr res = nullptr;
  EXPECT_FALSE(ErrorMgr_protect(errmgr(), [&] { res = PslNNF(nodes(), psl("!(a before b)")); }));
  EXPECT_NE(read_all(err).find("PslNNF: operator type not supported \"1038\""), std::string::npos);
}

TEST_F(SugarNormalFormsTest, NormalisationNamesSuffixFormulasOnce) {
  // Without a suffix operator the whole formula becomes LTL, and both lists of side formulas stay
  // empty.
  normalized_psl_ptr plain = PslNormalize_fmcad(env, psl("a & always b"));
  EXPECT_EQ(plain->ltl, node(AND, PslNode_convert_id(env, id("a"), PSL2SMV),
                             node(G, PslNode_convert_id(env, id("b"), PSL2SMV))));
  EXPECT_TRUE(items(plain->ltls).empty() && items(plain->psl).empty());
  free_record(plain);

  // The same implication occurs twice, bare and under always, yet it must be named once: two
  // symbols in all, one for the formula and one for its consequence.
  node_ptr impl = suffix(PSL_PIPEMINUSGT, B("a"), id("b"));
  normalized_psl_ptr r = PslNormalize_fmcad(env, mk(AND, impl, mk(PSL_ALWAYS, impl)));
  std::vector<node_ptr> symbols = items(r->new_symbols);
  ASSERT_EQ(symbols.size(), 2u);
  node_ptr d = symbols[0];
  node_ptr v = symbols[1];
  // d is made before v, from the same counter.
  EXPECT_EQ(name_of(d).rfind("_PN_", 0), 0u);
  // The prefix _PN_ has four characters, so the counter's digits start at index 4.
  EXPECT_EQ(std::stoi(name_of(v).substr(4)), std::stoi(name_of(d).substr(4)) + 1);
  // The implication is replaced by v in both places, which leaves plain LTL.
  EXPECT_EQ(r->ltl, node(AND, v, node(G, v)));
  ASSERT_EQ(items(r->ltls).size(), 1u);
  // The first side formula ties d to the consequence: wherever d holds, b must hold.
  EXPECT_EQ(items(r->ltls)[0],
            node(G, node(IMPLIES, d, PslNode_convert_id(env, id("b"), PSL2SMV))));
  ASSERT_EQ(items(r->psl).size(), 1u);
  // The second side formula ties v to the match: where v holds, each match of the premise must end
  // in d. Together with G (d -> b) this gives back the original implication. The names go through
  // a conversion because this list holds PSL and not LTL.
  EXPECT_EQ(
      items(r->psl)[0],
      mk(PSL_ALWAYS, mk(IMPLIES, PslNode_convert_id(env, v, PSL2PSL),
                        suffix(PSL_PIPEMINUSGT, B("a"), PslNode_convert_id(env, d, PSL2PSL)))));
  free_record(r);

  // Another property reuses the names through the memo table.
  normalized_psl_ptr again = PslNormalize_fmcad(env, impl);
  // The symbols are listed again although no new ones were made, since each record must name all
  // the variables its formulas use.
  EXPECT_EQ(items(again->new_symbols), symbols);
  free_record(again);

  // A consequence that is already true needs no name, so only v is made and the list of LTL side
  // formulas is empty.
  normalized_psl_ptr no_d = PslNormalize_fmcad(env, suffix(PSL_PIPEMINUSGT, B("a"), t()));
  EXPECT_TRUE(items(no_d->ltls).empty());
  EXPECT_EQ(items(no_d->psl)[0],
            mk(PSL_ALWAYS, mk(IMPLIES, PslNode_convert_id(env, no_d->ltl, PSL2PSL),
                              suffix(PSL_PIPEMINUSGT, B("a"), t()))));
  free_record(no_d);

  normalized_psl_ptr never =
      PslNormalize_fmcad(env, mk(PSL_NEVER, suffix(PSL_PIPEMINUSGT, B("a"), id("b"))));
  EXPECT_EQ(node_get_type(never->ltl), G);
  free_record(never);
  normalized_psl_ptr sere = PslNormalize_fmcad(env, seq(B("a"), B("b")));
  EXPECT_EQ(node_get_type(sere->ltl), TRUE);
  free_record(sere);
}

TEST_F(SugarNormalFormsTest, BooleanConstructors) {
  node_ptr a = id("a");
  node_ptr q = id("q");
  node_ptr na = mk(NOT, a);
  // The numbers 1 and 0 count as the Boolean constants: a conjunction with 1 drops it, and a
  // disjunction with 1 becomes the TRUE node and not the number.
  node_ptr one = psl_node_make_number(nodes(), 1);
  node_ptr zero = psl_node_make_number(nodes(), 0);
  EXPECT_EQ(Psl_make_and(nodes(), a, a), a);
  EXPECT_EQ(Psl_make_and(nodes(), a, na), f());
  EXPECT_EQ(Psl_make_and(nodes(), na, a), f());
  EXPECT_EQ(Psl_make_and(nodes(), one, q), q);
  EXPECT_EQ(Psl_make_or(nodes(), zero, q), q);
  EXPECT_EQ(Psl_make_or(nodes(), q, one), t());
  EXPECT_EQ(Psl_make_imply(nodes(), na, f()), a);
  EXPECT_EQ(Psl_make_imply(nodes(), a, f()), na);
  EXPECT_EQ(Psl_make_imply(nodes(), f(), q), t());
  // An implication from the negation of a to a itself is just a, by the same rule that turns "not
  // a or a" with a double negation into one operand.
  EXPECT_EQ(Psl_make_imply(nodes(), na, a), a);
  EXPECT_EQ(Psl_make_not(nodes(), na), a);
  EXPECT_EQ(Psl_make_not(nodes(), zero), t());
  // Operands that are neither constant, equal nor opposite give the plain node with their order
  // kept.
  EXPECT_EQ(Psl_make_and(nodes(), a, q), mk(AND, a, q));
}

TEST_F(SugarNormalFormsTest, SereNormalForm) {
  node_ptr ab = Psl_make_and(nodes(), id("a"), id("b"));
  node_ptr bs = star(B("b"));
  // For && both sides must have the same length. Thus {a} && {b ; c} is false, one cycle against
  // two, while {a} && {b[*] ; c} leaves only the case of no b and becomes {a & c}. For & the
  // shorter side need only match a prefix, so {a} & {b ; c} becomes {a & b} ; c. Exact counts
  // unroll into concatenations nested to the right.
  const struct {
    node_ptr in;
    node_ptr out;
  } cases[] = {
      {both(B("a"), PSL_AND, B("b")), braces(ab)},
      {both(B("a"), AND, B("b")), braces(ab)},
      {star(B("a"), psl_node_make_number(nodes(), 3)), seq(B("a"), seq(B("a"), B("a")))},
      {star(nullptr, psl_node_make_number(nodes(), 2)), seq(braces(t()), braces(t()))},
      {both(B("a"), PSL_AND, seq(B("b"), B("c"))), braces(f())},
      {both(B("a"), PSL_AND, seq(bs, B("c"))), braces(Psl_make_and(nodes(), id("a"), id("c")))},
      {both(B("a"), AND, seq(B("b"), B("c"))), seq(braces(ab), B("c"))},
      // The Boolean operand always comes first.
      {both(seq(B("b"), B("c")), AND, B("a")), seq(braces(ab), B("c"))},
      {both(B("a"), AND, seq(bs, B("c"))),
       both(fuse(B("a"), seq(bs, B("c"))), OR, braces(Psl_make_and(nodes(), id("a"), id("c"))))},
      // A Boolean and a SERE that also matches the empty word: the cycle
      // alone matches too.
      {both(B("a"), AND, seq(bs, star(B("c")))),
       both(B("a"), OR, fuse(B("a"), seq(bs, star(B("c")))))},
      {both(seq(B("a"), B("b")), OR, seq(B("a"), B("c"))), seq(B("a"), both(B("b"), OR, B("c")))},
      {both(B("a"), OR, B("a")), B("a")},
      {both(B("a"), OR, B("b")), both(B("a"), OR, B("b"))},
      {star(braces(seq(B("x"), B("y")))), star(seq(B("x"), B("y")))},
  };
  for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i) {
    EXPECT_EQ(sere_normal(cases[i].in), cases[i].out) << "case " << i;
  }

  // x[*] && y[*] with lengths 2 and 3 repeats their six-cycle common part.
  node_ptr x = seq(B("a"), B("b"));
  node_ptr y = seq(B("a"), seq(B("b"), B("c")));
  node_ptr lcm = sere_normal(both(star(x), PSL_AND, star(y)));
  // Only the outer shape is checked here; that the rules for repetitions keep the matched words is
  // left to the comparison on words below.
  EXPECT_EQ(node_get_type(lcm), PSL_SEREREPEATED);

  // A pass that changes nothing leaves the flag clear.
  char changed = 0;
  // The input is already in normal form, so the pass must return the very same node.
  node_ptr once = PSL_sere_rewrite_1(env, braces(ab), &changed);
  EXPECT_EQ(once, braces(ab));
  EXPECT_FALSE(changed);

  // A repetition from zero and a repetition of exactly zero both match the empty word. A
  // concatenation does so only if both parts do, and [+] only if its operand does.
  EXPECT_TRUE(psl_sere_contain_empty(star(B("a"))));
  EXPECT_TRUE(
      psl_sere_contain_empty(seq(star(B("a")), star(B("b"), psl_node_make_number(nodes(), 0)))));
  EXPECT_FALSE(psl_sere_contain_empty(seq(star(B("a")), B("b"))));
  EXPECT_TRUE(psl_sere_contain_empty(mk(PSL_SEREREPEATED, mk(PSL_LBPLUSRB, star(B("a"))))));
  // A fusion shares one cycle, so lengths 2 and 3 give 2 + 3 - 1 = 4. The answer -1 means that
  // there is no single fixed length.
  EXPECT_EQ(psl_sere_compute_length(env, fuse(x, y)), 4);
  EXPECT_EQ(psl_sere_compute_length(env, seq(x, star(B("a")))), -1);
}

// The match intervals [i, j) of a SERE on a finite word over the atoms a
// (bit 0) and b (bit 1), by the definitions of the operators. A set of
// intervals is a bit matrix, row i holding the ends j: the test matches
// every subterm of hundreds of SEREs on every word, and sets of pairs cost
// an allocation per interval.
class SereMatcher {
 public:
  // A word of n letters has n + 1 positions, the one after the last letter included, so a matrix
  // needs one more row than the longest word has letters. Ends up to 7 fit easily into a 32-bit
  // row.
  static constexpr size_t kMaxLength = 7;
  class Spans {
   public:
    // The interval [1, 3) sets bit 3 of row 1. An empty match is the bit on the diagonal, where i
    // equals j.
    void insert(size_t i, size_t j) { rows_[i] |= 1u << j; }
    bool has(size_t i, size_t j) const { return ((rows_[i] >> j) & 1u) != 0; }
    uint32_t ends(size_t i) const { return rows_[i]; }
    uint32_t& ends(size_t i) { return rows_[i]; }
    Spans& operator|=(const Spans& other) {
      for (size_t i = 0; i < rows_.size(); ++i) rows_[i] |= other.rows_[i];
      return *this;
    }
    bool operator==(const Spans& other) const = default;
    // The intervals, by start and then end.
    std::set<std::pair<size_t, size_t>> pairs() const {
      // Each step takes the lowest set bit and then clears it with r & (r - 1), so a row of 12,
      // binary 1100, gives the ends 2 and 3.
      std::set<std::pair<size_t, size_t>> res;
      for (size_t i = 0; i < rows_.size(); ++i)
        for (uint32_t r = rows_[i]; r != 0; r &= r - 1)
          res.insert({i, static_cast<size_t>(std::countr_zero(r))});
      return res;
    }

   private:
    std::array<uint32_t, kMaxLength + 1> rows_{};
  };

  // The matcher keeps a reference to the word, which must therefore outlive it.
  explicit SereMatcher(const std::vector<unsigned>& w) : w_(w) {
    EXPECT_LE(w.size(), kMaxLength) << "word too long for the matcher";
  }

  // Computes the intervals bottom-up from those of the operands, for all start positions at once,
  // because a concatenation needs its right operand from wherever the left one ends.
  Spans spans(node_ptr s) {
    Spans res;
    switch (node_get_type(s)) {
      case PSL_SERE:
        // Braces around another SERE add nothing. Braces around a Boolean match exactly one
        // letter, so no interval starts at the end of the word.
        if (psl_node_is_sere(car(s))) return spans(car(s));
        for (size_t i = 0; i < w_.size(); ++i)
          if (holds(car(s), w_[i])) res.insert(i, i + 1);
        return res;
      case PSL_SERECONCAT:
        return concat(spans(car(s)), spans(cdr(s)));
      case PSL_SEREFUSION: {
        // [i, j) and [j - 1, l) with both not empty give [i, l).
        Spans y = spans(cdr(s));
        Spans x = spans(car(s));
        // The mask drops ends at or before i, and with them the empty match: for i = 1, (2 << 1) -
        // 1 is 3, which clears bits 0 and 1.
        for (size_t i = 0; i <= w_.size(); ++i)
          for (uint32_t r = x.ends(i) & ~((2u << i) - 1); r != 0; r &= r - 1) {
            // The shared letter is the last one of the left match, so the right match starts at j
            // - 1 and must not be empty either. Two matches [0, 1) give [0, 1), one cycle and not
            // two.
            const size_t k = static_cast<size_t>(std::countr_zero(r)) - 1;
            res.ends(i) |= y.ends(k) & ~((2u << k) - 1);
          }
        return res;
      }
      case PSL_SERECOMPOUND: {
        node_ptr op = car(s);
        Spans x = spans(car(op));
        Spans y = spans(cdr(op));
        // OR joins the two sets. The other two operators start from the matches of equal length,
        // which is already all that PSL_AND allows.
        for (size_t i = 0; i <= w_.size(); ++i) {
          res.ends(i) = node_get_type(op) == OR ? x.ends(i) | y.ends(i) : x.ends(i) & y.ends(i);
        }
        if (node_get_type(op) == AND) {
          // One matches, the other matches a prefix of it: the intervals of
          // the longer from i that end at or after the shortest of the
          // other's from i.
          auto prefixed = [&](const Spans& longer, const Spans& shorter) {
            for (size_t i = 0; i <= w_.size(); ++i) {
              // With no match of the shorter side nothing can be added. The test also keeps the
              // shift below in range, since countr_zero of 0 is 32.
              if (shorter.ends(i) == 0) continue;
              // The earliest end is enough: a longer match that reaches past any end of the other
              // side also reaches past the first. With ends 1 and 3 on the shorter side and 0 and
              // 2 on the longer, the mask clears bit 0 and keeps end 2.
              const int first = std::countr_zero(shorter.ends(i));
              res.ends(i) |= longer.ends(i) & ~((1u << first) - 1);
            }
          };
          prefixed(x, y);
          prefixed(y, x);
        }
        return res;
      }
      case PSL_SEREREPEATED: {
        node_ptr op = car(s);
        Spans x = car(op) == nullptr ? all_letters() : spans(car(op));
        Spans empty;
        // The empty word matches at every position, the one after the last letter included.
        for (size_t i = 0; i <= w_.size(); ++i) empty.insert(i, i);
        node_ptr count = cdr(s);
        // An exact count joins n copies onto the empty match, so a count of 0 leaves just the
        // empty word.
        if (count != nullptr) {
          const int n = node_get_int(count);
          Spans r = empty;
          for (int k = 0; k < n; ++k) r = concat(r, x);
          return r;
        }
        // The two unbounded repetitions differ only in their start: [+] begins with one copy, [*]
        // with none.
        Spans r = node_get_type(op) == PSL_LBPLUSRB ? x : empty;
        // Each round allows one more copy. Copies that are not empty take at least one letter
        // each, so as many rounds as there are letters reach every match, and empty copies add
        // nothing new.
        for (size_t k = 0; k <= w_.size(); ++k) r |= concat(r, x);
        return r;
      }
      default:
        ADD_FAILURE() << "no SERE kind " << node_get_type(s);
        return res;
    }
  }

 private:
  bool holds(node_ptr b, unsigned letter) {
    switch (node_get_type(b)) {
      case TRUE:
        return true;
      case FALSE:
        return false;
      case NOT:
        return !holds(car(b), letter);
      case AND:
        return holds(car(b), letter) && holds(cdr(b), letter);
      case OR:
        return holds(car(b), letter) || holds(cdr(b), letter);
      case DOT:
        return holds(cdr(b), letter);
      case ATOM: {
        const char* name = UStringMgr_get_string_text(reinterpret_cast<string_ptr>(car(b)));
        // The first character of the name selects the bit, a for bit 0 and b for bit 1, so letter
        // 2 makes b true and a false. Only these two names may occur in the SEREs tested.
        return (letter >> (name[0] - 'a')) & 1;
      }
      default:
        ADD_FAILURE() << "no Boolean kind " << node_get_type(b);
        return false;
    }
  }
  // [i, j) and [j, l) give [i, l).
  Spans concat(const Spans& x, const Spans& y) {
    Spans res;
    // Every end j of x from i contributes the whole row j of y: [0, 1) and [1, 3) set bit 3 in row
    // 0. An empty match of x passes on row i itself.
    for (size_t i = 0; i <= w_.size(); ++i)
      for (uint32_t r = x.ends(i); r != 0; r &= r - 1)
        res.ends(i) |= y.ends(static_cast<size_t>(std::countr_zero(r)));
    return res;
  }
  Spans all_letters() {
    Spans res;
    for (size_t i = 0; i < w_.size(); ++i) res.insert(i, i + 1);
    return res;
  }
  const std::vector<unsigned>& w_;
};

TEST_F(SugarNormalFormsTest, SereNormalFormMatchesTheSameWords) {
  // The seed is fixed, so the generator yields the same numbers in every run and a failing round
  // can be repeated.
  std::mt19937 rng(7);
  auto pick = [&](int n) { return static_cast<int>(rng() % n); };
  // The lambda calls itself and therefore needs a named std::function type. Every operand gets a
  // smaller size of at least 1, which ends the recursion.
  std::function<node_ptr(int)> random_sere = [&](int size) -> node_ptr {
    if (size <= 1) {
      node_ptr a = id(pick(2) == 0 ? "a" : "b");
      // A quarter of the leaves are negated atoms, a quarter are TRUE and half are plain atoms.
      const int k = pick(4);
      return braces(k == 0 ? mk(NOT, a) : k == 1 ? t() : a);
    }
    const int left = 1 + pick(size - 1);
    switch (pick(9)) {
      case 0:
      case 1:
        return seq(random_sere(left), random_sere(size - left));
      case 2:
        return fuse(random_sere(left), random_sere(size - left));
      case 3:
        return both(random_sere(left), PSL_AND, random_sere(size - left));
      case 4:
        return both(random_sere(left), AND, random_sere(size - left));
      case 5:
        return both(random_sere(left), OR, random_sere(size - left));
      case 6:
        // Half of the stars repeat a single letter, which gives many of the simple star heads that
        // the rules look for.
        return star(random_sere(pick(2) == 0 ? 1 : size - 1));
      case 7:
        // The counts are 0, 1 and 2, so repetitions that match only the empty word occur as well.
        return star(random_sere(size - 1), psl_node_make_number(nodes(), pick(3)));
      default:
        return mk(PSL_SEREREPEATED, mk(PSL_LBPLUSRB, random_sere(size - 1)));
    }
  };
  // Builds all words of up to four letters over the four values of a and b, shortest first: 1 + 4
  // + 16 + 64 + 256 = 341 words.
  std::vector<std::vector<unsigned>> words = {{}};
  for (size_t n = 0, from = 0; n < 4; ++n) {
    // The end is fixed before the loop appends, so each round extends only the words of the
    // previous length.
    const size_t to = words.size();
    for (size_t k = from; k < to; ++k)
      for (unsigned letter = 0; letter < 4; ++letter) {
        // The word is copied before the append, because push_back may move the whole list and a
        // reference into it would dangle.
        std::vector<unsigned> w = words[k];
        w.push_back(letter);
        words.push_back(w);
      }
    from = to;
  }
  // The shapes whose rules are easiest to get wrong: an operand that also
  // matches the empty word, star heads joined by a fusion, stars of fixed
  // lengths.
  node_ptr as = star(B("a"));
  node_ptr bs = star(B("b"));
  const std::vector<node_ptr> tricky = {
      both(B("a"), AND, seq(bs, star(B("b")))),
      both(seq(bs, as), AND, B("a")),
      both(fuse(as, B("b")), PSL_AND, fuse(B("a"), B("b"))),
      both(fuse(as, B("b")), PSL_AND, fuse(bs, B("a"))),
      both(seq(as, B("b")), PSL_AND, seq(B("a"), B("b"))),
      both(seq(as, B("b")), PSL_AND, seq(bs, B("a"))),
      both(star(seq(B("a"), B("b"))), PSL_AND, star(seq(B("a"), seq(B("b"), B("a"))))),
      both(star(star(B("a"), psl_node_make_number(nodes(), 0))), PSL_AND, bs),
      both(B("a"), PSL_AND, mk(PSL_SEREREPEATED, mk(PSL_LBPLUSRB, seq(B("a"), B("b"))))),
      both(B("a"), AND, mk(PSL_SEREREPEATED, mk(PSL_LBPLUSRB, B("b")))),
      both(as, AND, seq(B("b"), B("a"))),
      both(as, PSL_AND, star(seq(B("a"), B("b")))),
  };
  for (int round = 0; round < 250; ++round) {
    // The hand-picked shapes take the first rounds, and the remaining ones use random SEREs of
    // size 2 to 6.
    node_ptr s = round < static_cast<int>(tricky.size()) ? tricky[round] : random_sere(2 + pick(5));
    node_ptr r = sere_normal(s);
    for (const auto& w : words) {
      SereMatcher m(w);
      // Only matches from position 0 are compared. A match that starts later is a match from 0 of
      // the remaining suffix, which is a word of the list itself. The empty match [0, 0) is kept,
      // so a rule that loses or invents it is caught.
      std::set<std::pair<size_t, size_t>> expected, got;
      for (auto span : m.spans(s).pairs())
        if (span.first == 0) expected.insert(span);
      for (auto span : m.spans(r).pairs())
        if (span.first == 0) got.insert(span);
      ASSERT_EQ(got, expected) << "round " << round << ", word of length " << w.size();
    }
  }
}

TEST_F(SugarNormalFormsTest, SuffixOperatorsBecomeTemporal) {
  node_ptr a = id("a");
  node_ptr b = id("b");
  node_ptr c = id("c");
  node_ptr p = id("p");
  auto imp = [&](node_ptr r, node_ptr x) { return suffix(PSL_PIPEMINUSGT, r, x); };
  auto dia = [&](node_ptr r, node_ptr x) { return suffix(PSL_DIAMONDMINUSGT, r, x); };
  auto xb = [&](node_ptr x) { return mk(PSL_XBANG, x); };
  // This premise matches only the empty word, which has no last cycle for the consequence to hold
  // in: the implication is then true and the conjunction false.
  node_ptr empty = star(braces(t()), psl_node_make_number(nodes(), 0));
  // A concatenation moves the rest of the premise one cycle on with X!, while a fusion stays in
  // the same cycle. Under an implication the alternatives of a premise all have to be met and join
  // with AND; under a conjunction one is enough and they join with OR. A leading star becomes a V
  // formula under |-> and an until! under <>->.
  const struct {
    node_ptr in;
    node_ptr out;
  } cases[] = {
      {imp(B("a"), p), mk(IMPLIES, a, p)},
      {dia(B("a"), p), mk(AND, a, p)},
      {imp(empty, p), t()},
      {dia(empty, p), f()},
      {imp(seq(B("a"), B("b")), p), mk(IMPLIES, a, xb(mk(IMPLIES, b, p)))},
      {imp(fuse(B("a"), B("b")), p), mk(IMPLIES, a, mk(IMPLIES, b, p))},
      {dia(both(B("a"), OR, B("b")), p), mk(OR, mk(AND, a, p), mk(AND, b, p))},
      {imp(both(B("a"), OR, B("b")), p), mk(AND, mk(IMPLIES, a, p), mk(IMPLIES, b, p))},
      {dia(seq(mk(PSL_SEREREPEATED, mk(PSL_LBPLUSRB, B("a"))), B("c")), p),
       mk(AND, a, xb(mk(PSL_UNTILBANG, a, mk(AND, c, p))))},
      {imp(seq(star(B("a")), B("c")), p), mk(V, mk(NOT, a), mk(IMPLIES, c, p))},
      // |=> is the |-> of the premise one cycle longer.
      {suffix(PSL_PIPEEQGT, B("a"), p), mk(IMPLIES, a, xb(p))},
      {mk(AND, a, t()), a},
  };
  for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i) {
    EXPECT_EQ(suffix_fixpoint(cases[i].in), cases[i].out) << "case " << i;
  }

  // A premise no row reduces stays, in normal form and strong.
  node_ptr kept = mk(PSL_PIPEMINUSGT, mk(COLON, star(B("a")), mk(AND, p, t())), nullptr);
  node_ptr res = suffix_fixpoint(kept);
  EXPECT_EQ(res, imp(star(B("a")), p));
  // The memo answers a second call without a change.
  char changed = 1;
  EXPECT_EQ(PSL_suffix_operators_rewrite_1(env, kept, &changed), res);
  EXPECT_FALSE(changed);
}

TEST_F(SugarNormalFormsTest, SeparatedNormalForm) {
  node_ptr b = id("b");
  node_ptr c = id("c");
  // The shape the separated form is made of: whenever the trigger holds, x must hold in the same
  // cycle.
  auto A = [&](node_ptr trigger, node_ptr x) { return mk(PSL_ALWAYS, mk(IMPLIES, trigger, x)); };
  auto rewrite = [&](node_ptr s, lsList vars) {
    char changed;
    do {
      s = PSL_sonf_rewrite_1(env, s, vars, &changed);
    } while (changed);
    return s;
  };
  lsList vars = lsCreate();
  // A premise of one letter turns into a Boolean formula directly, so no variable is needed and
  // the list stays empty.
  EXPECT_EQ(rewrite(A(b, suffix(PSL_PIPEMINUSGT, B("a"), c)), vars), A(b, mk(IMPLIES, id("a"), c)));
  EXPECT_EQ(rewrite(A(b, suffix(PSL_DIAMONDMINUSGT, B("a"), c)), vars), A(b, mk(AND, id("a"), c)));
  EXPECT_TRUE(items(vars).empty());

  // The concatenation is cut in two: b with x sets z1, z1 sets z2 one cycle later, and z2 with y
  // demands c.
  node_ptr concat = A(b, suffix(PSL_PIPEMINUSGT, seq(B("x"), B("y")), c));
  node_ptr res = rewrite(concat, vars);
  std::vector<node_ptr> z = items(vars);
  ASSERT_EQ(z.size(), 2u);
  node_ptr z1 = PslNode_convert_id(env, z[0], PSL2PSL);
  node_ptr z2 = PslNode_convert_id(env, z[1], PSL2PSL);
  // The prefix __date07_P has ten characters, so the number starts at index 10; the two variables
  // take consecutive numbers.
  EXPECT_EQ(std::stoi(name_of(z[1]).substr(10)), std::stoi(name_of(z[0]).substr(10)) + 1);
  EXPECT_EQ(name_of(z[0]).rfind("__date07_P", 0), 0u);
  EXPECT_EQ(res, Psl_make_and(nodes(), A(z1, mk(PSL_XBANG, z2)),
                              Psl_make_and(nodes(), A(b, mk(IMPLIES, id("x"), z1)),
                                           A(z2, mk(IMPLIES, id("y"), c)))));
  // The same formula in another property reuses and records its variables.
  rewrite(concat, vars);
  // The list is not emptied between the calls, so the two reused variables are appended behind the
  // first two.
  EXPECT_EQ(items(vars).size(), 4u);
  EXPECT_EQ(items(vars)[2], z[0]);

  // Repetitions under |-> are cut at a variable that restarts the
  // repeated SERE one cycle later; under <>-> they stay (the variables
  // could postpone the match forever).
  node_ptr plus = mk(PSL_SEREREPEATED, mk(PSL_LBPLUSRB, B("a")));
  // The list already holds variables from above, so new ones are found by their offset from this
  // size.
  const size_t before = items(vars).size();
  node_ptr cut = rewrite(A(b, suffix(PSL_PIPEMINUSGT, plus, c)), vars);
  ASSERT_EQ(items(vars).size(), before + 3);
  node_ptr zp = PslNode_convert_id(env, items(vars)[before], PSL2PSL);
  // The left conjunct is the exit of the loop: whenever zp marks the end of one repetition, c must
  // hold.
  EXPECT_EQ(psl_node_get_left(cut), A(zp, c));
  // A premise no row takes stays, with the flag clear.
  node_ptr kept = A(b, suffix(PSL_DIAMONDMINUSGT, plus, c));
  // The flag starts set, so the check below proves that the call clears it and does not merely
  // leave it alone.
  char changed = 1;
  EXPECT_EQ(PSL_sonf_rewrite_1(env, kept, vars, &changed), kept);
  EXPECT_FALSE(changed);

  lsList ltl = lsCreate();
  lsList sonf = lsCreate();
  // The conjunction is split by kind: the suffix formula goes unchanged to the separated list, and
  // the plain one goes to the other list as core LTL, with always turned into G.
  PSL_sonf_extract_sonf_ltl(env, mk(AND, kept, psl("always a")), ltl, sonf);
  EXPECT_EQ(items(sonf), std::vector<node_ptr>{kept});
  ASSERT_EQ(items(ltl).size(), 1u);
  EXPECT_EQ(node_get_type(items(ltl)[0]), G);
  // An operator outside the separated form fails the caller, not the
  // program.
  EXPECT_FALSE(ErrorMgr_protect(
      errmgr(), [&] { PSL_sonf_extract_sonf_ltl(env, psl("a until! b"), ltl, sonf); }));
  EXPECT_NE(read_all(err).find("unexpected PSL operator"), std::string::npos);
  lsDestroy(ltl, nullptr);
  lsDestroy(sonf, nullptr);
  lsDestroy(vars, nullptr);
}

TEST_F(SugarNormalFormsTest, ResetEmptiesTheMemoTables) {
  node_ptr s = both(B("a"), PSL_AND, B("b"));
  // The table must hold an entry first, or finding nothing after the reset would prove nothing.
  sere_normal(s);
  EXPECT_NE(sere_memoized(env, s), nullptr);
  SugarKorvu_Reset(env);
  EXPECT_EQ(sere_memoized(env, s), nullptr);
  // The other tables are looked up by name with the same key, and the SERE table filled above is
  // among them.
  for (const char* name :
       {"sb00_eh00_memoizing_hash", "suffix_operator_memoizing_hash", "sere_memoizing_hash",
        "sos_automata_memoizing_hash", "sugar_automata_memoizing_hash",
        "automata_addon_memoizing_hash", "replace_var_normalize_memoizing_hash",
        "sonf_replace_var_normalize_memoizing_hash"}) {
    EXPECT_EQ(sugar_memoized(env, s, name), nullptr) << name;
  }
}

}  // namespace
