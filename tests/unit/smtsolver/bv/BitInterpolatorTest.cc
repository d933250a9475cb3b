/*
 * Computes interpolants of small bit-vector conflicts and checks them by brute force over the
 * values of 4-bit words. The base fixture registers A and B literals with a classifier, puts the
 * same literals in a BvProof, hands both to a BitInterpolator and interprets the resulting term
 * with its own evaluator. FrameTest adds words that are local to one side or shared, and exercises
 * the steps around the bit-level procedure: classification errors, splitting of mixed equalities
 * and dump files. A split proof comes back with a reference that the caller has to release.
 */
#include "smtsolver/bv/lazy/BitInterpolator.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "../preprocessing/solver_fixture.h"
#include "smtsolver/bv/lazy/LazyBVSolverInterface.h"
#include "smtsolver/dpll/DpllSolver.h"
#include "smtsolver/dpll/InterfaceEquality.h"
#include "smtsolver/foundation/Configuration.h"
#include "smtsolver/operations/TermSimplifications.h"
#include "smtsolver/proofs/AtomClassifier.h"
#include "smtsolver/proofs/EqItpMap.h"
#include "smtsolver/proofs/TheoryAtomClassifier.h"

namespace {

using brox::Term_;
using brox::TheoryLit;
using brox::bv::lazy::BitInterpolator;
using brox::bv::lazy::BvProof;
using brox::bv::lazy::Interpolator;
using Values = std::map<const Term_*, uint64_t>;

struct BitInterpolatorTest : SolverFixture {
  BitInterpolatorTest() {
    read(
        "(declare-fun x () (_ BitVec 4))(declare-fun y () (_ BitVec 4))"
        "(declare-fun z () (_ BitVec 4))");
    x = con("x");
    y = con("y");
    z = con("z");
  }
  // The interpolant of A-literals and B-literals (positive atoms).
  const Term_* interpolant(const std::vector<const Term_*>& a, const std::vector<const Term_*>& b) {
    // The classifier is built on a pointer to atoms, so atoms is declared first and outlives it.
    brox::itp::AtomClassifier atoms;
    atoms.dpll = &dpll;
    brox::itp::TheoryAtomClassifier classifier(&atoms);
    BvProof conflict;
    // Every literal goes to both the classifier and the conflict. A literal in the conflict alone
    // would have no side, which is the error that the frame test below provokes.
    for (const Term_* t : a) {
      classifier.add_A_atom(t);
      conflict.lits.push_back(TheoryLit(t));
    }
    for (const Term_* t : b) {
      classifier.add_B_atom(t);
      conflict.lits.push_back(TheoryLit(t));
    }
    BitInterpolator itp(&tm, nullptr, false);
    return itp.get_interpolant(&classifier, &conflict);
  }
  // The interpolant's language: Boolean and of one-bit equalities over
  // bitwise operators on single bits of leaves.
  uint64_t eval(const Term_* t, const Values& v) {
    if (t == tm.true_term) return 1;
    if (t == tm.false_term) return 0;
    if (brox::termsimpl::is_numeral(&tm, t)) {
      return brox::termsimpl::numeral_value(&tm, t).to_mpq().get_num().get_ui();
    }
    // A leaf without a value makes at() throw, so an interpolant over an unexpected word fails the
    // test instead of being evaluated with a made-up value.
    if (t->get_arity() == 0) return v.at(t);
    uint64_t hi = 0;
    uint64_t lo = 0;
    // Only the bit at lo is returned, whatever hi is, so this holds for one-bit slices only. With
    // x = 10 (binary 1010), the slice at bit 1 gives (10 >> 1) & 1 = 1.
    if (tm.is_bv_extract(t->get_symbol(), &hi, &lo)) return (eval(t->get_child(0), v) >> lo) & 1;
    // The first operand is evaluated for all operators, the second only inside the binary cases,
    // because a negation has no child 1. Binary cases read exactly two children.
    const uint64_t a = eval(t->get_child(0), v);
    switch (tm.get_tag(t->get_symbol())) {
      case brox::SymbolTag::BV_NOT:
      case brox::SymbolTag::NOT:
        // Flipping the lowest bit is a complement only for operands that are 0 or 1; a wider word
        // under bvnot would get a wrong value.
        return a ^ 1;
      case brox::SymbolTag::AND:
      case brox::SymbolTag::BV_AND:
        return a & eval(t->get_child(1), v);
      case brox::SymbolTag::OR:
      case brox::SymbolTag::BV_OR:
        return a | eval(t->get_child(1), v);
      case brox::SymbolTag::EQ:
      case brox::SymbolTag::IFF:
        return a == eval(t->get_child(1), v);
      case brox::SymbolTag::BV_ULT:
        return a < eval(t->get_child(1), v);
      case brox::SymbolTag::BV_ULE:
        return a <= eval(t->get_child(1), v);
      default:
        ADD_FAILURE() << "unexpected term " << t->to_str();
        return 0;
    }
  }

  brox::Configuration config;
  brox::DpllSolver dpll{&config.dpll, &tm};
  const Term_* x = nullptr;
  const Term_* y = nullptr;
  const Term_* z = nullptr;
};

// A: x < z < y, B: y <= x. Every assignment: A implies I, I and B are not
// both true, and I speaks of x and y only.
TEST_F(BitInterpolatorTest, InterpolantOfAChainOfComparisons) {
  const Term_* a1 = tm.make_bv_ult(x, z);
  const Term_* a2 = tm.make_bv_ult(z, y);
  const Term_* b1 = tm.make_bv_ule(y, x);
  const Term_* itp = interpolant({a1, a2}, {b1});
  // The counter packs three 4-bit words: x in bits 0 to 3, y in bits 4 to 7, z in bits 8 to 11.
  // Code 0x231 gives x = 1, y = 3, z = 2, where both A atoms hold, so the interpolant must be 1,
  // while B's y <= x is false.
  for (uint64_t code = 0; code < 4096; ++code) {
    const Values v = {{x, code & 15}, {y, (code >> 4) & 15}, {z, code >> 8}};
    const uint64_t i = eval(itp, v);
    if (eval(a1, v) && eval(a2, v)) {
      ASSERT_EQ(i, 1u) << "A does not imply " << itp->to_str();
    }
    if (eval(b1, v)) {
      ASSERT_EQ(i, 0u) << itp->to_str() << " is consistent with B";
    }
  }
  // Walks the whole term with an explicit stack. There is no visited set, so a shared subterm is
  // walked once per occurrence.
  std::vector<const Term_*> stack{itp};
  while (!stack.empty()) {
    const Term_* t = stack.back();
    stack.pop_back();
    ASSERT_NE(t, z) << "the interpolant names z: " << itp->to_str();
    for (size_t i = 0; i < t->get_arity(); ++i) stack.push_back(t->get_child(i));
  }
}

TEST_F(BitInterpolatorTest, OneSidedConflicts) {
  const Term_* lt = tm.make_bv_ult(x, y);
  const Term_* ge = tm.make_bv_ule(y, x);
  // Only B: the interpolant is valid; only A: it is unsatisfiable.
  const Term_* only_b = interpolant({}, {lt, ge});
  const Term_* only_a = interpolant({lt, ge}, {});
  // Two words need 256 codes. The literals x < y and y <= x contradict each other, so whichever
  // side holds both is unsatisfiable by itself and the interpolant has to be constant in value,
  // though not necessarily the constant term.
  for (uint64_t code = 0; code < 256; ++code) {
    const Values v = {{x, code & 15}, {y, code >> 4}};
    ASSERT_EQ(eval(only_b, v), 1u) << only_b->to_str();
    ASSERT_EQ(eval(only_a, v), 0u) << only_a->to_str();
  }
}

// A satisfiable literal set is not a conflict: no interpolant is made up.
TEST_F(BitInterpolatorTest, SatisfiableConflictIsAnError) {
  // For instance x = 0, z = 1, y = 2 satisfies both literals.
  EXPECT_THROW(interpolant({tm.make_bv_ult(x, z)}, {tm.make_bv_ult(z, y)}),
               brox::bv::lazy::Interpolator::error);
}

// Conjuncts come back through an and-inverter graph: their conjunction keeps
// the word's value on every assignment of x, y and z.
TEST_F(BitInterpolatorTest, SimplifiedConjunctsKeepTheWordsValue) {
  // The fixed seed gives the same 50 rounds on each run, so a failure can be reproduced.
  std::mt19937 random(7);
  std::vector<const Term_*> pool;
  for (const Term_* leaf : {x, y, z}) {
    for (uint64_t i = 0; i < 4; ++i) pool.push_back(tm.make_bv_extract(i, i, leaf));
  }
  pool.push_back(tm.make_bv_number(1, 1));
  pool.push_back(tm.make_bv_number(0, 1));
  BitInterpolator itp(&tm, nullptr, false);
  for (int round = 0; round < 50; ++round) {
    // Random words over earlier words, so that nodes are shared.
    std::vector<const Term_*> words = pool;
    // The pool holds 12 single bits and the two one-bit constants. Each step appends one word that
    // later steps may pick as an operand, so a round ends with 26 words.
    for (int k = 0; k < 12; ++k) {
      const Term_* a = words[random() % words.size()];
      const Term_* b = words[random() % words.size()];
      switch (random() % 3) {
        case 0:
          words.push_back(tm.make_bv_not(a));
          break;
        case 1:
          words.push_back(tm.make_bv_and(a, b));
          break;
        default:
          words.push_back(tm.make_bv_or(a, b));
      }
    }
    // Joining the last two words puts a conjunction at the top for the extraction to take apart.
    const Term_* word = tm.make_bv_and(words.back(), words[words.size() - 2]);
    std::vector<const Term_*> conjuncts;
    itp.extract_toplevel_conjuncts(word, conjuncts);
    // An empty list would leave the product below at 1 and read as a word that is true everywhere,
    // so it is ruled out first.
    ASSERT_FALSE(conjuncts.empty());
    for (uint64_t code = 0; code < 4096; ++code) {
      const Values v = {{x, code & 15}, {y, (code >> 4) & 15}, {z, code >> 8}};
      uint64_t all = 1;
      for (const Term_* c : conjuncts) all &= eval(c, v);
      ASSERT_EQ(all, eval(word, v)) << word->to_str();
    }
  }
}

TEST_F(BitInterpolatorTest, ConjunctsRebuiltFromTheGraph) {
  const Term_* p = tm.make_bv_extract(0, 0, x);
  const Term_* q = tm.make_bv_extract(1, 1, y);
  BitInterpolator itp(&tm, nullptr, false);
  // The lists hold term pointers, so the expectations compare identity: the rebuilt conjunct must
  // be the very term that the manager returns for the expected expression.
  auto split = [&](const Term_* word) {
    std::vector<const Term_*> out;
    itp.extract_toplevel_conjuncts(word, out);
    return out;
  };
  using List = std::vector<const Term_*>;
  // A disjunction comes back as one, a negated conjunction stays negated.
  EXPECT_EQ(split(tm.make_bv_or(p, q)), List{tm.make_bv_or(p, q)});
  EXPECT_EQ(split(tm.make_bv_not(tm.make_bv_and(p, q))),
            List{tm.make_bv_not(tm.make_bv_and(p, q))});
  // Complementary inputs fold: (p and not p) or q is q, whatever the term
  // manager left of it.
  EXPECT_EQ(split(tm.make_bv_or(tm.make_bv_and(p, tm.make_bv_not(p)), q)), List{q});
  // Here p and its complement sit in different nested conjunctions and never meet as direct
  // operands, yet the inner part must still fold to false and leave q.
  EXPECT_EQ(split(tm.make_bv_or(tm.make_bv_and(p, tm.make_bv_and(tm.make_bv_not(p), q)), q)),
            List{q});
}

// The frame: a literal of neither side, AB-mixed equalities split through
// the middle term of the map, and the diagnostic files.
struct FrameTest : BitInterpolatorTest {
  FrameTest() {
    read(
        "(declare-fun a () (_ BitVec 4))(declare-fun b () (_ BitVec 4))"
        "(declare-fun c () (_ BitVec 4))");
    atoms.dpll = &dpll;
    classifier = std::make_unique<brox::itp::TheoryAtomClassifier>(&atoms);
    // The two atoms decide the sides: a occurs only in A, b only in B, and c in both. That makes a
    // = b a mixed equality and c a possible middle term.
    classifier->add_A_atom(tm.make_bv_ult(con("a"), c()));
    classifier->add_B_atom(tm.make_bv_ult(c(), con("b")));
  }
  const Term_* c() { return con("c"); }
  std::string error_of(BvProof* conflict, brox::itp::EqItpMap& map) {
    try {
      // A successful split returns a proof that nobody needs here, so its reference is dropped at
      // once. If the call throws, there is no result to release.
      brox::proof::unref(frame.split_mixed_proof(classifier.get(), conflict, map));
    } catch (const Interpolator::error& e) {
      return e.what();
    }
    return "no error";
  }

  // The classifier keeps a pointer to atoms; declared before it, atoms is destroyed after it.
  brox::itp::AtomClassifier atoms;
  std::unique_ptr<brox::itp::TheoryAtomClassifier> classifier;
  Interpolator frame{&tm, nullptr, Interpolator::BIT, false};
};

TEST_F(FrameTest, ALiteralOfNeitherSideNamesItselfAndItsStatus) {
  BvProof conflict;
  // The second argument negates the literal, hence the "not" in the expected message. The words x
  // and y occur in neither atom that the fixture classified, so the status is UNKNOWN.
  conflict.lits.emplace_back(tm.make_bv_ult(x, y), true);
  try {
    frame.get_interpolant(classifier.get(), &conflict);
    FAIL() << "no error";
  } catch (const brox::Exception& e) {
    EXPECT_STREQ(e.what(), "Bad classification for lit (not (bvult x y)): UNKNOWN");
  }
}

TEST_F(FrameTest, MixedEqualitiesAreSplitThroughTheMiddleTerm) {
  const Term_* a = con("a");
  const Term_* b = con("b");
  const Term_* mixed = tm.make_equal(a, b);
  const Term_* a_atom = tm.make_bv_ult(a, c());
  const Term_* b_atom = tm.make_bv_ult(c(), b);
  brox::itp::EqItpMap map(&tm);
  // The entry gives the two sides of the mixed equality and then the middle term c.
  map.insert(mixed, {a, b, c()});
  BvProof conflict;
  // The mixed equality stands between two ordinary literals, so the check also shows that its two
  // halves take its place in order: three literals become four.
  conflict.lits = {TheoryLit(b_atom, true), TheoryLit(mixed), TheoryLit(a_atom)};
  BvProof* split = frame.split_mixed_proof(classifier.get(), &conflict, map);
  // The one reference belongs to the caller and is given back by unref after the checks.
  ASSERT_EQ(split->refcount, 1);
  const std::vector<TheoryLit> expected = {
      TheoryLit(b_atom, true), TheoryLit(brox::make_interface_equality(&tm, a, c())),
      TheoryLit(brox::make_interface_equality(&tm, b, c())), TheoryLit(a_atom)};
  EXPECT_EQ(split->lits, expected);
  // The split works on a new proof; the conflict passed in keeps its three literals.
  EXPECT_EQ(conflict.lits.size(), 3u);
  brox::proof::unref(split);

  // Without entries in the map the literals come back as they were.
  brox::itp::EqItpMap none(&tm);
  conflict.lits = {TheoryLit(b_atom, true), TheoryLit(a_atom)};
  split = frame.split_mixed_proof(classifier.get(), &conflict, none);
  EXPECT_EQ(split->lits, conflict.lits);
  brox::proof::unref(split);

  // Splitting turns a = b into a = c and b = c. The negation of that pair is a disjunction, which
  // a conflict, being a list of literals, cannot express.
  conflict.lits = {TheoryLit(a_atom), TheoryLit(mixed, true)};
  EXPECT_EQ(error_of(&conflict, map), "can't handle negated AB-mixed equality");
  // The equality in front can be split through the map; the error comes from a < b, which mixes
  // both sides without being an equality.
  conflict.lits = {TheoryLit(mixed), TheoryLit(tm.make_bv_ult(a, b))};
  EXPECT_EQ(error_of(&conflict, map), "splitting of AB-mixed terms not supported");
}

// The files land in the working directory, numbered per operation; with z3
// installed, both checks of a right interpolant are unsatisfiable.
TEST_F(FrameTest, DumpsWriteTheProblemAndBothChecks) {
  const std::filesystem::path before = std::filesystem::current_path();
  // mkdtemp overwrites the X characters in place, so the name must be a writable array.
  char dir[] = "/tmp/bvitp-dump-XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  std::filesystem::current_path(dir);
  const Term_* a_atom = tm.make_bv_ult(con("a"), c());
  const Term_* b_atom = tm.make_bv_ult(c(), con("b"));
  BvProof conflict;
  // A: a < c; B: c < b, b < a.
  const Term_* b_below_a = tm.make_bv_ult(con("b"), con("a"));
  // This atom closes the cycle a < c < b < a, without which the literals would be satisfiable.
  // Registering it for B also makes a occur on both sides.
  classifier->add_B_atom(b_below_a);
  conflict.lits = {TheoryLit(a_atom), TheoryLit(b_atom), TheoryLit(b_below_a)};
  const Term_* itp = frame.get_interpolant(classifier.get(), &conflict);
  frame.dump_interpolation_check(classifier.get(), &conflict, itp);
  frame.dump_interpolation_problem(classifier.get(), &conflict);
  auto contents = [](const char* name) {
    std::ifstream in(name);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  };
  const std::string query = contents("itp_query.1.smt");
  const std::string a_check = contents("a_implies_itp.1.smt");
  const std::string b_check = contents("b_and_itp.1.smt");
  auto ends_with = [](const std::string& text, const std::string& end) {
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
  };
  // Declarations, then the groups in conflict order, then the commands.
  EXPECT_EQ(query.find("(assert"), query.find("; A\n(assert (! ") + 4);
  EXPECT_NE(query.find("(declare-fun c () (_ BitVec 4))"), std::string::npos);
  EXPECT_NE(query.find(" :interpolation-group .gA))\n; B\n(assert (! "), std::string::npos);
  // Equal first and last positions mean that a single formula carries the tag of group A; the
  // previous expectation rules out that both searches found nothing.
  EXPECT_EQ(query.find(".gA))"), query.rfind(".gA))"));
  EXPECT_LT(query.find("(bvult c b)"), query.rfind("(bvult b a)"));
  EXPECT_TRUE(
      ends_with(query, " :interpolation-group .gB))\n\n(check-sat)\n(get-interpolant (gA))\n"));
  EXPECT_NE(a_check.find("; negated interpolant\n(assert\n"), std::string::npos);
  EXPECT_NE(b_check.find("; interpolant\n(assert\n"), std::string::npos);
  EXPECT_TRUE(ends_with(a_check, ")\n(check-sat)\n"));
  EXPECT_TRUE(ends_with(b_check, ")\n(check-sat)\n"));
  // Without z3 on the path the command returns a non-zero status and only the text checks count.
  if (std::system("command -v z3 >/dev/null 2>&1") == 0) {
    for (const char* name : {"a_implies_itp.1.smt", "b_and_itp.1.smt"}) {
      FILE* z3 = popen((std::string("z3 ") + name).c_str(), "r");
      ASSERT_NE(z3, nullptr);
      char answer[64] = {};
      // One byte less than the buffer is read. The whole output must be the one answer: A with the
      // negated interpolant is unsatisfiable exactly when A implies it, and B with the interpolant
      // is unsatisfiable when they contradict each other.
      const size_t n = fread(answer, 1, sizeof answer - 1, z3);
      pclose(z3);
      EXPECT_EQ(std::string(answer, n), "unsat\n") << name;
    }
  }
  std::filesystem::current_path(before);
  std::filesystem::remove_all(dir);
}

}  // namespace
