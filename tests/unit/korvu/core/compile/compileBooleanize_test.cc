// Booleanization over the bits of the Boolean encoding: scalar atoms,
// assignments, time shifts, memoising, error texts, and word operators
// checked bit by bit against integer arithmetic.

#include <functional>
#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "korvu/core/compile/compileBooleanize.h"
#include "korvu/core/compile/flattening/MasterCompileFlattener.h"
#include "korvu/core/utils/utils_env.h"
#include "tests/unit/korvu/core/enc/enc_test_env.h"

namespace {

// Values of bit variables; an expression evaluates to TRUE, FALSE, a
// constant leaf or a FAILURE node.
class Evaluator {
 public:
  // The assignment is held by reference, so the map must outlive the evaluator; a temporary map
  // would leave bits_ dangling.
  Evaluator(ExprMgr_ptr exprs, const std::unordered_map<node_ptr, bool>& bits)
      : exprs_(exprs), bits_(bits) {}

  // Expressions share subterms, so each distinct node is computed once and then looked up. The
  // memo is valid for one assignment only, which is why a new assignment needs a new Evaluator.
  node_ptr eval(node_ptr e) {
    auto hit = memo_.find(e);
    if (hit != memo_.end()) return hit->second;
    node_ptr res = compute(e);
    memo_[e] = res;
    return res;
  }
  // Anything other than the TRUE constant counts as false, including a FAILURE node or a number.
  // Callers that care about failures must look at the result of eval or value instead.
  bool truth(node_ptr e) { return eval(e) == ExprMgr_true(exprs_); }
  // The unsigned value of a word node, or -1 when a bit is a failure.
  long long value(node_ptr word) {
    // The bits hang as a list under car(word), most significant first, so each step doubles the
    // sum and adds one bit: 1, 0, 1 gives 1, then 2, then 5.
    long long v = 0;
    for (node_ptr l = car(word); l != nullptr; l = cdr(l)) {
      node_ptr b = eval(car(l));
      if (node_get_type(b) == FAILURE) return -1;
      v = 2 * v + (b == ExprMgr_true(exprs_) ? 1 : 0);
    }
    return v;
  }

 private:
  node_ptr boolean(bool v) { return v ? ExprMgr_true(exprs_) : ExprMgr_false(exprs_); }
  node_ptr compute(node_ptr e) {
    // The assignment is consulted before the kind of the node. This lets a whole NEXT node be
    // given a value, although the switch below has no case for NEXT.
    auto it = bits_.find(e);
    if (it != bits_.end()) return boolean(it->second);
    auto t = [this](node_ptr x) { return truth(x); };
    switch (node_get_type(e)) {
      case TRUE:
      case FALSE:
      case NUMBER:
      case ATOM:
      case FAILURE:
      case NUMBER_UNSIGNED_WORD:
      case NUMBER_SIGNED_WORD:
        return e;
      case NOT:
        return boolean(!t(car(e)));
      case AND:
        return boolean(t(car(e)) && t(cdr(e)));
      case OR:
        return boolean(t(car(e)) || t(cdr(e)));
      case IMPLIES:
        return boolean(!t(car(e)) || t(cdr(e)));
      case IFF:
      case XNOR:
        return boolean(t(car(e)) == t(cdr(e)));
      case XOR:
        return boolean(t(car(e)) != t(cdr(e)));
      case CASE:
      case IFTHENELSE: {
        // The condition sits in caar, the chosen value in cdar and the alternative in cdr. Only
        // the branch taken is evaluated, so a FAILURE in the other one does no harm, while a
        // failing condition becomes the result of the whole conditional.
        node_ptr c = eval(caar(e));
        if (node_get_type(c) == FAILURE) return c;
        return c == ExprMgr_true(exprs_) ? eval(cdar(e)) : eval(cdr(e));
      }
      default:
        // An unknown kind fails the test at once; otherwise the returned node would pass for false
        // in truth.
        ADD_FAILURE() << "cannot evaluate kind " << node_get_type(e);
        return e;
    }
  }

  ExprMgr_ptr exprs_;
  const std::unordered_map<node_ptr, bool>& bits_;
  std::unordered_map<node_ptr, node_ptr> memo_;
};

}  // namespace

// Fixture that converts expressions to Boolean form and compares the result with an independent
// calculation. Tests call conv once per expression, then for_all walks the assignments of the
// encoding bits and hands each one to an Evaluator, which reads the converted expression and the
// encoded variables under the same bits.
class BooleanizeTest : public EncTestEnv {
 protected:
  void SetUp() override {
    EncTestEnv::SetUp();
    b = state("b", boolean());
    c = state("c", boolean());
    e = enum_var("e", nums({0, 1, 2, 3}));
    col = enum_state("col", {"red", "green", "blue"});
    for (int w = 1; w <= 5; ++w) {
      ua[w] = state(("ua" + std::to_string(w)).c_str(), uword(w));
      ub[w] = state(("ub" + std::to_string(w)).c_str(), uword(w));
      sa[w] = state(("sa" + std::to_string(w)).c_str(), sword(w));
      sb[w] = state(("sb" + std::to_string(w)).c_str(), sword(w));
    }
    w8 = state("w8", uword(8));
    s8 = state("s8", sword(8));
    a3 = state("a3", uword(3));
    a4 = state("a4", uword(4));
    // The encodings are built after the declarations above, because the tests later ask bool_enc
    // for the bits of these variables.
    make_encodings();
    commit("model");
  }
  void TearDown() override {
    // The encodings are shut down while the symbols they were built from still exist.
    Enc_quit_encodings(env);
    // Removing the symbols empties the memo tables through their free
    // functions; destroying the symbol table alone does not.
    SymbTable_remove_layer(st, layer);
    EncTestEnv::TearDown();
  }

  node_ptr real() {
    auto* strings = utils_env_string_mgr(env);
    return find(NUMBER_REAL, reinterpret_cast<node_ptr>(UStringMgr_find_string(strings, "1.5")));
  }
  // No determinization layer is involved here, so an expression that needs a choice variable ends
  // in an error rather than a result.
  node_ptr conv(node_ptr x) { return Compile_detexpr2bexpr(bdd_enc, x); }
  // Builds the shape that Evaluator takes apart: a COLON pair of condition and value on the left,
  // the alternative on the right.
  node_ptr ite(node_ptr cond, node_ptr t, node_ptr f) {
    return find(CASE, find(COLON, cond, t), f);
  }
  node_ptr uconst(uint64_t v, int w) {
    return find(NUMBER_UNSIGNED_WORD, NODE_PTR(WordNumberMgr_integer_to_word_number(words, v, w)));
  }
  // The list of bits is copied into a vector and destroyed here, so callers have nothing to
  // release.
  std::vector<node_ptr> bits_of(node_ptr v) {
    std::vector<node_ptr> out;
    NodeList_ptr l = BoolEnc_get_var_bits(bool_enc, v);
    for (ListIter_ptr it = NodeList_get_first_iter(l); !ListIter_is_end(it);
         it = ListIter_get_next(it)) {
      out.push_back(NodeList_get_elem_at(l, it));
    }
    NodeList_destroy(l);
    return out;
  }
  // Runs check under every assignment of the bits of the variables.
  void for_all(std::initializer_list<node_ptr> vs, const std::function<void(Evaluator&)>& check) {
    std::vector<node_ptr> all;
    for (node_ptr v : vs) {
      // A Boolean variable is its own single bit, while a scalar or word is replaced by the bits
      // of its encoding.
      std::vector<node_ptr> bits =
          SymbTable_is_symbol_bool_var(st, v) ? std::vector<node_ptr>{v} : bits_of(v);
      all.insert(all.end(), bits.begin(), bits.end());
    }
    // Each value of m is one assignment, so the work doubles with every bit: two 5-bit words give
    // 10 bits and 1024 passes. The shift also requires fewer than 64 bits in total.
    for (uint64_t m = 0; m < (1ULL << all.size()); ++m) {
      std::unordered_map<node_ptr, bool> values;
      // Bit i of m becomes the value of the i-th variable, so m = 5 sets the first and third and
      // clears the others.
      for (size_t i = 0; i < all.size(); ++i) values[all[i]] = (m >> i) & 1;
      Evaluator ev(exprs, values);
      check(ev);
    }
  }
  // The value of a scalar or word variable under an assignment.
  node_ptr scalar_value(Evaluator& ev, node_ptr v) {
    // The encoding is itself an expression over the bits with the values as leaves, so evaluating
    // it yields the value node, or a FAILURE for a bit pattern that stands for no value.
    return ev.eval(BoolEnc_get_var_encoding(bool_enc, v));
  }
  std::string error_of(const std::function<void()>& work) {
    // The error text accumulates over the test, so only what was added after this point belongs to
    // the work. Work that finishes without raising an error fails the expectation below.
    size_t before = errors().size();
    EXPECT_FALSE(ErrorMgr_protect(errmgr, work));
    return errors().substr(before);
  }

  node_ptr b, c, e, col, w8, s8, a3, a4;
  // Indexed directly by width, so slot 0 is left unset and must not be used.
  node_ptr ua[6], ub[6], sa[6], sb[6];
};

TEST_F(BooleanizeTest, ScalarAtomsMatchTheirValues) {
  struct Case {
    node_ptr expr;
    std::function<bool(Evaluator&)> expected;
  } cases[] = {
      {find(EQUAL, e, num(2)), [&](Evaluator& ev) { return scalar_value(ev, e) == num(2); }},
      {find(LT, e, num(2)), [&](Evaluator& ev) { return node_get_int(scalar_value(ev, e)) < 2; }},
      {find(EQUAL, col, atom("green")),
       [&](Evaluator& ev) { return scalar_value(ev, col) == atom("green"); }},
      // The equality is pushed into the conditional's branches.
      {find(EQUAL, e, ite(b, num(1), num(2))),
       [&](Evaluator& ev) { return node_get_int(scalar_value(ev, e)) == (ev.truth(b) ? 1 : 2); }},
      {find(NOTEQUAL, e, num(3)), [&](Evaluator& ev) { return scalar_value(ev, e) != num(3); }},
  };
  for (const Case& k : cases) {
    // The conversion does not depend on an assignment, so it is done once and its result is
    // evaluated under all of them.
    node_ptr res = conv(k.expr);
    for_all({e, col, b}, [&](Evaluator& ev) {
      // Only assignments that encode a value of the variables count.
      node_ptr ve = scalar_value(ev, e);
      node_ptr vc = scalar_value(ev, col);
      if (node_get_type(ve) == FAILURE || node_get_type(vc) == FAILURE) return;
      EXPECT_EQ(ev.truth(res), k.expected(ev));
    });
  }
}

TEST_F(BooleanizeTest, OutOfRangeEqualitiesFoldToFalse) {
  // The range of e ends at 3, so no assignment can satisfy the equality and the result must be the
  // FALSE node itself, not merely something equivalent. Comparing pointers works because find
  // returns the same node for the same arguments.
  EXPECT_EQ(conv(find(EQUAL, e, num(7))), find(FALSE));
  // A value inside the range must not fold. This check uses red, since converting the equality
  // with blue here would put it in the memo table inspected below.
  EXPECT_EQ(conv(find(EQUAL, col, atom("red"))) != find(FALSE), true);
  // A conjunction whose left side is false never converts its right side.
  node_ptr right = find(EQUAL, col, atom("blue"));
  EXPECT_EQ(conv(find(AND, find(EQUAL, e, num(9)), right)), find(FALSE));
  // Fetches the converter's own memo table by its name. Its keys pair an expression with a null
  // context, so a missing key shows that the right side was not converted, and the key found for
  // the left side shows that the lookup is built correctly.
  hash_ptr memo =
      SymbTable_get_handled_hash_ptr(st, "cbeh", nullptr, nullptr, nullptr, nullptr,
                                     SymbTable_clear_handled_remove_action_hash, nullptr);
  EXPECT_EQ(find_assoc(memo, find(CONTEXT, right, nullptr)), nullptr);
  EXPECT_NE(find_assoc(memo, find(CONTEXT, find(EQUAL, e, num(9)), nullptr)), nullptr);
}

TEST_F(BooleanizeTest, NextAndTimeShifts) {
  EXPECT_EQ(conv(next(b)), find(NEXT, b));
  node_ptr word = conv(next(ua[2]));
  // NEXT is pushed down to the single bits of a word; the word as a whole does not carry it.
  for (node_ptr l = car(word); l != nullptr; l = cdr(l)) EXPECT_EQ(node_get_type(car(l)), NEXT);
  // The NEXT adds one step to the given time, so next(b) at time 3 is b at time 4.
  EXPECT_EQ(conv(find(ATTIME, next(b), num(3))), ExprMgr_attime(exprs, b, 4, st));
  // A shift over a formula moves to its leaves: the result is b at time 2 and not c at time 2,
  // with no ATTIME around the conjunction.
  node_ptr shifted = conv(find(ATTIME, find(AND, b, find(NOT, c)), num(2)));
  EXPECT_EQ(shifted, ExprMgr_and(exprs, ExprMgr_attime(exprs, b, 2, st),
                                 ExprMgr_not(exprs, ExprMgr_attime(exprs, c, 2, st))));
}

TEST_F(BooleanizeTest, SameExpressionGivesTheSameNode) {
  node_ptr x = find(OR, find(EQUAL, e, num(1)), find(LT, ua[4], ub[4]));
  node_ptr first = conv(x);
  // Equality here means the same node. The general entry point with a null layer must also arrive
  // at that node.
  EXPECT_EQ(conv(x), first);
  EXPECT_EQ(Compile_expr2bexpr(bdd_enc, nullptr, x), first);
}

TEST_F(BooleanizeTest, ErrorTexts) {
  struct Case {
    node_ptr expr;
    const char* text;
  } cases[] = {
      {real(), "Real constant cannot be casted to boolean"},
      {num(3), "Number can not be casted to boolean"},
      {find(EQDEF, next(b), find(UNION, num(0), num(1))),
       "Unexpected non-deterministic formula: determinization layer not specified"},
      {find(EQUAL, ite(find(FALSE), ua[3], find(FAILURE)), ub[3]),
       "Error: in conditional expression all conditions are false and there is no default case : "
       " "},
      {find(TWODOTS, num(1), num(2)), "Unexpected TWODOTS node"},
  };
  for (const Case& k : cases) {
    // The message may carry more than the listed text, so a substring is enough. error_of
    // separately checks that the conversion really raised an error.
    std::string text = error_of([&] { conv(k.expr); });
    EXPECT_NE(text.find(k.text), std::string::npos) << text;
  }
}

TEST_F(BooleanizeTest, NonDeterministicAssignmentWithALayer) {
  // The choice variable is declared in this layer, which keeps it apart from the variables of the
  // fixture and makes it easy to find.
  SymbLayer_ptr det = SymbTable_create_layer(st, "determ", SYMB_LAYER_POS_DEFAULT);
  node_ptr res =
      Compile_expr2bexpr(bdd_enc, det, find(EQDEF, next(b), find(UNION, num(0), num(1))));
  // next(b) <-> a choice over one new Boolean variable, each of whose values
  // picks a different value of the set.
  ASSERT_EQ(node_get_type(res), IFF);
  EXPECT_EQ(car(res), find(NEXT, b));
  // One two-way choice is enough for two values, and it must be declared as a state variable, not
  // as an input.
  ASSERT_EQ(SymbLayer_get_state_vars_num(det), 1);
  EXPECT_EQ(SymbLayer_get_input_vars_num(det), 0);
  SymbLayerIter iter;
  SymbLayer_gen_iter(det, &iter, STT_VAR);
  ASSERT_FALSE(SymbLayer_iter_is_end(det, &iter));
  node_ptr choice = SymbLayer_iter_get_symbol(det, &iter);
  EXPECT_TRUE(SymbTable_is_symbol_bool_var(st, choice));
  std::vector<node_ptr> picked;
  for (bool v : {false, true}) {
    // The choice may be read in its current or its next form, so both nodes get the same value.
    const std::unordered_map<node_ptr, bool> bits{{choice, v}, {find(NEXT, choice), v}};
    Evaluator ev(exprs, bits);
    picked.push_back(ev.eval(cdr(res)));
  }
  // Comparing sets leaves open which value of the choice picks 0 and which picks 1, but both
  // numbers must be reachable.
  EXPECT_EQ(std::set<node_ptr>(picked.begin(), picked.end()), (std::set<node_ptr>{num(0), num(1)}));
  // TearDown removes only the layer of the fixture, so this one is removed here.
  SymbTable_remove_layer(st, det);
}

TEST_F(BooleanizeTest, ShiftsGuardTheirAmountOnlyWhenItCanOverflow) {
  // Searches the converted word for a FAILURE leaf, which is how a guard on the shift amount shows
  // up.
  auto has_failure = [&](node_ptr word) {
    bool found = false;
    std::function<void(node_ptr)> walk = [&](node_ptr n) {
      if (n == nullptr || found) return;
      if (node_get_type(n) == FAILURE) {
        found = true;
        return;
      }
      // These kinds end the walk: a number or an atom keeps plain data where other nodes keep
      // children, and following it as a node would read a bad pointer.
      if (node_get_type(n) == NUMBER || node_get_type(n) == ATOM || node_get_type(n) == BIT) return;
      walk(car(n));
      walk(cdr(n));
    };
    walk(word);
    return found;
  };
  // A 3-bit amount is at most 7 and cannot exceed the width 8, so no guard is expected. A 4-bit
  // amount reaches 15, so amounts from 9 on must lead to a failure.
  EXPECT_FALSE(has_failure(conv(find(LSHIFT, w8, a3))));
  EXPECT_TRUE(has_failure(conv(find(LSHIFT, w8, a4))));
  // An arithmetic right shift fills with the sign bit.
  node_ptr shifted = conv(find(RSHIFT, s8, num(2)));
  std::vector<node_ptr> sbits = bits_of(s8);
  EXPECT_EQ(car(car(shifted)), car(car(conv(s8))));
  (void)sbits;
}

TEST_F(BooleanizeTest, SignedResizeKeepsTheSignBit) {
  node_ptr w = conv(s8);
  std::vector<node_ptr> src;
  for (node_ptr l = car(w); l != nullptr; l = cdr(l)) src.push_back(car(l));  // MSB first
  // Narrowing keeps the sign bit and the lowest three bits instead of simply cutting off the top:
  // 10000101, which is -123, becomes 1101, which is -3.
  node_ptr r = conv(find(WRESIZE, s8, num(4)));
  std::vector<node_ptr> got;
  for (node_ptr l = car(r); l != nullptr; l = cdr(l)) got.push_back(car(l));
  ASSERT_EQ(got.size(), 4u);
  EXPECT_EQ(got[0], src[0]);  // bit 7
  EXPECT_EQ(got[1], src[5]);  // bit 2
  EXPECT_EQ(got[2], src[6]);
  EXPECT_EQ(got[3], src[7]);
  // At width 1 only the sign bit is left.
  node_ptr one = conv(find(WRESIZE, s8, num(1)));
  EXPECT_EQ(car(car(one)), src[0]);
}

// Every word operator, bit by bit, against integer arithmetic: each check
// gives the expected value of its result (-1 for a failure; 0 or 1 for a
// relation) from the values of the two operands.
TEST_F(BooleanizeTest, WordOperatorsMatchIntegerArithmetic) {
  struct Check {
    node_ptr expr;
    bool relation;
    std::function<long long(long long, long long)> want;
  };
  // Small widths allow every pair of operands to be tried. Width 1 is a corner case of its own,
  // since a signed word then has only the values 0 and -1.
  for (int w = 1; w <= 5; ++w) {
    const long long m = 1LL << w;
    // The remainder in C++ keeps the sign of the dividend, so the modulus is added before a second
    // remainder. With m = 8, -3 stays -3, becomes 5 and remains 5.
    auto wrap = [m](long long v) { return ((v % m) + m) % m; };
    // Reads an unsigned value as two's complement: with m = 8, 5 is at least 4 and becomes -3,
    // while 3 stays 3.
    auto sv = [m](long long v) { return v >= m / 2 ? v - m : v; };
    // The lambdas capture wrap, sv and m by reference, so the checks have to run within the same
    // pass of the width loop.
    auto unsigned_checks = std::vector<Check>{
        {find(PLUS, ua[w], ub[w]), false, [&](long long a, long long b) { return wrap(a + b); }},
        {find(MINUS, ua[w], ub[w]), false, [&](long long a, long long b) { return wrap(a - b); }},
        {find(TIMES, ua[w], ub[w]), false, [&](long long a, long long b) { return wrap(a * b); }},
        {find(DIVIDE, ua[w], ub[w]), false,
         [&](long long a, long long b) { return b == 0 ? -1 : a / b; }},
        {find(MOD, ua[w], ub[w]), false,
         [&](long long a, long long b) { return b == 0 ? -1 : a % b; }},
        {find(AND, ua[w], ub[w]), false, [&](long long a, long long b) { return a & b; }},
        {find(OR, ua[w], ub[w]), false, [&](long long a, long long b) { return a | b; }},
        {find(XOR, ua[w], ub[w]), false, [&](long long a, long long b) { return a ^ b; }},
        {find(XNOR, ua[w], ub[w]), false,
         [&](long long a, long long b) { return ~(a ^ b) & (m - 1); }},
        {find(IFF, ua[w], ub[w]), false,
         [&](long long a, long long b) { return ~(a ^ b) & (m - 1); }},
        {find(IMPLIES, ua[w], ub[w]), false,
         [&](long long a, long long b) { return (~a | b) & (m - 1); }},
        {find(CONCATENATION, ua[w], ub[w]), false,
         [&](long long a, long long b) { return a * m + b; }},
        {find(EQUAL, ua[w], ub[w]), true, [&](long long a, long long b) { return a == b; }},
        {find(NOTEQUAL, ua[w], ub[w]), true, [&](long long a, long long b) { return a != b; }},
        {find(LT, ua[w], ub[w]), true, [&](long long a, long long b) { return a < b; }},
        {find(LE, ua[w], ub[w]), true, [&](long long a, long long b) { return a <= b; }},
        {find(GT, ua[w], ub[w]), true, [&](long long a, long long b) { return a > b; }},
        {find(GE, ua[w], ub[w]), true, [&](long long a, long long b) { return a >= b; }},
        {find(NOT, ua[w]), false, [&](long long a, long long) { return ~a & (m - 1); }},
        {find(UMINUS, ua[w]), false, [&](long long a, long long) { return wrap(-a); }},
        {find(EXTEND, ua[w], num(2)), false, [&](long long a, long long) { return a; }},
        {find(WRESIZE, ua[w], num(w + 1)), false, [&](long long a, long long) { return a; }},
        {find(BIT_SELECTION, ua[w], find(COLON, num(w - 1), num(w - 1))), false,
         [&](long long a, long long) { return a >> (w - 1); }},
    };
    // Shifts and rotations by a word amount (b): amounts beyond the width
    // are failures.
    node_ptr amount = ub[w];
    auto amt = [](long long b) { return b; };
    unsigned_checks.push_back({find(LSHIFT, ua[w], amount), false, [&](long long a, long long b) {
                                 const long long k = amt(b);
                                 // An amount equal to the width is still legal and shifts
                                 // everything out: at width 3, an amount of 3 gives 0, while 4 to
                                 // 7 give -1.
                                 return k > w ? -1 : wrap(a << k);
                               }});
    unsigned_checks.push_back({find(RSHIFT, ua[w], amount), false, [&](long long a, long long b) {
                                 const long long k = amt(b);
                                 return k > w ? -1 : a >> k;
                               }});
    unsigned_checks.push_back({find(LROTATE, ua[w], amount), false, [&](long long a, long long b) {
                                 const long long k = amt(b);
                                 if (k > w) return -1LL;
                                 const long long r = k % w;
                                 // The bits pushed out on the left come back on the right: at
                                 // width 4, 9 rotated by 1 is 18 | 1 = 19, which wraps to 3. The
                                 // second remainder by w keeps a full rotation, where r is 0, from
                                 // shifting by the width.
                                 return wrap((a << r) | (a >> ((w - r) % w)));
                               }});
    unsigned_checks.push_back({find(RROTATE, ua[w], amount), false, [&](long long a, long long b) {
                                 const long long k = amt(b);
                                 if (k > w) return -1LL;
                                 const long long r = k % w;
                                 // The mirror image: at width 4, 9 rotated right by 1 is 4 | 72 =
                                 // 76, which wraps to 12, or 1100.
                                 return wrap((a >> r) | (a << ((w - r) % w)));
                               }});
    // Signed results are computed on the signed values and wrapped back to unsigned, because
    // Evaluator reads words as unsigned. Division truncates towards zero: at width 4, -7 / 2 is
    // -3, read as 13, and the remainder -1 is read as 15. The overflowing -8 / -1 wraps to 8,
    // which is -8 again. EXTEND adds two bits, hence the modulus 4 * m.
    auto signed_checks = std::vector<Check>{
        {find(DIVIDE, sa[w], sb[w]), false,
         [&](long long a, long long b) { return b == 0 ? -1 : wrap(sv(a) / sv(b)); }},
        {find(MOD, sa[w], sb[w]), false,
         [&](long long a, long long b) { return b == 0 ? -1 : wrap(sv(a) % sv(b)); }},
        {find(LT, sa[w], sb[w]), true, [&](long long a, long long b) { return sv(a) < sv(b); }},
        {find(LE, sa[w], sb[w]), true, [&](long long a, long long b) { return sv(a) <= sv(b); }},
        {find(GT, sa[w], sb[w]), true, [&](long long a, long long b) { return sv(a) > sv(b); }},
        {find(GE, sa[w], sb[w]), true, [&](long long a, long long b) { return sv(a) >= sv(b); }},
        {find(EXTEND, sa[w], num(2)), false,
         [&](long long a, long long) { return ((sv(a) % (4 * m)) + 4 * m) % (4 * m); }},
        {find(RSHIFT, sa[w], num(1)), false,
         [&](long long a, long long) { return wrap(sv(a) >> 1); }},
    };
    struct Group {
      node_ptr x, y;
      std::vector<Check>* checks;
    } groups[] = {{ua[w], ub[w], &unsigned_checks}, {sa[w], sb[w], &signed_checks}};
    for (Group& g : groups) {
      std::vector<node_ptr> results;
      // Results are stored in the order of the checks, so one index below serves both vectors.
      for (const Check& k : *g.checks) results.push_back(conv(k.expr));
      node_ptr xw = conv(g.x);
      node_ptr yw = conv(g.y);
      for_all({g.x, g.y}, [&](Evaluator& ev) {
        const long long a = ev.value(xw);
        const long long b = ev.value(yw);
        for (size_t i = 0; i < results.size(); ++i) {
          const Check& k = (*g.checks)[i];
          // A relation converts to a single Boolean and has no list of bits, so it is read with
          // truth. A failure inside a relation would therefore appear as 0, not as -1.
          const long long got = k.relation ? (ev.truth(results[i]) ? 1 : 0) : ev.value(results[i]);
          EXPECT_EQ(got, k.want(a, b)) << "kind " << node_get_type(k.expr) << " width " << w
                                       << " operands " << a << ", " << b;
        }
      });
    }
  }
}

TEST_F(BooleanizeTest, WordToIntegerCastsConvertAsTheirValue) {
  // The operand of the cast is flattened first.
  FlatteningPkg_init(env);
  // Relations on the integer value of a word, unsigned and signed.
  node_ptr a3w = conv(a3);
  node_ptr s4w = conv(sa[4]);
  for_all({a3}, [&](Evaluator& ev) {
    const long long a = ev.value(a3w);
    // Covers every value of a 3-bit word, so exactly one of the eight equalities holds under each
    // assignment.
    for (int k = 0; k < 8; ++k) {
      node_ptr eq = conv(find(EQUAL, find(CAST_TOINT, a3), num(k)));
      EXPECT_EQ(ev.truth(eq), a == k) << a << " = " << k;
    }
  });
  for_all({sa[4]}, [&](Evaluator& ev) {
    long long v = ev.value(s4w);
    // Evaluator returns the unsigned reading, so 8 to 15 are moved to -8 to -1; 13 becomes -3.
    if (v >= 8) v -= 16;
    // The constants include both ends of the signed 4-bit range, -8 and 7.
    for (int k : {-8, -2, 0, 6, 7}) {
      node_ptr eq = conv(find(EQUAL, find(CAST_TOINT, sa[4]), num(k)));
      EXPECT_EQ(ev.truth(eq), v == k) << v << " = " << k;
    }
  });
  // Alone in a Boolean position the cast is an integer: a word's is rewritten
  // into a sum of its bits, whose constants are still numbers; anything else
  // is a number at once.
  for (node_ptr operand : {num(3), ua[1]}) {
    std::string text = error_of([&] { conv(find(CAST_TOINT, operand)); });
    EXPECT_NE(text.find("Number can not be casted to boolean"), std::string::npos) << text;
  }
  // This package is started by the test and not by SetUp, so it is stopped here, before TearDown
  // removes the symbols.
  FlatteningPkg_quit(env);
}
