// Theory interpolants of array lemmas from their proofs: lemmas on one side
// answer at once, mixed ones go to the equality-substitution step, and
// extensionality and uncolorable lemmas fail with their messages.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "smtsolver/arr/ArrProof.h"
#include "smtsolver/arr/Interpolator.h"
#include "unit/smtsolver/preprocessing/solver_fixture.h"

namespace {

using brox::Term_;
using brox::TheoryLit;
using Itp = brox::arr::Interpolator;

struct InterpolatorTest : SolverFixture {
  InterpolatorTest() {
    // Statuses are looked up by term pointer, so terms have to stay as written; a rewritten (=
    // (select (store a i x) i) x) would no longer match its entry.
    tm.simplify_enabled = false;
    read(
        "(declare-fun a () (Array Int Int)) (declare-fun i () Int) (declare-fun j () Int)"
        "(declare-fun x () Int) (declare-fun y () Int) (declare-fun z () Int)");
    p = term("(= i j)");
    q = term("(= x y)");
    r = term("(= y z)");
  }
  // Runs the interpolator with the given statuses of p, q and r; the
  // equality-substitution step records its lists and answers `marker`.
  std::string run(const brox::arr::LemmaProof& proof, std::map<const Term_*, int> status) {
    Itp itp(&tm);
    // A term without an entry counts as AB_COMMON, so an empty map means that the whole lemma is
    // common.
    auto st = [&](const Term_* t) { return status.count(t) ? status[t] : Itp::AB_COMMON; };
    // The lists change only when this step is reached; after a run that answers earlier they still
    // hold the previous values.
    auto subst = [&](const std::vector<TheoryLit>& a, const std::vector<TheoryLit>& b) {
      a_side = a;
      b_side = b;
      return marker;
    };
    try {
      return text(itp.get_interpolant(st, subst, &proof));
    } catch (const Itp::error& e) {
      return std::string("error: ") + e.what();
    }
  }
  const Term_* p;
  const Term_* q;
  const Term_* r;
  const Term_* marker = nullptr;
  std::vector<TheoryLit> a_side, b_side;
};

TEST_F(InterpolatorTest, ProofKindsAndStatusesGiveTheirInterpolantOrError) {
  // Differs from true and false, so seeing it as the result proves that the substitution step was
  // called.
  marker = term("(= x z)");
  const Term_* w = term("(store a i x)");
  brox::arr::WriteProof write(w, con("i"));
  brox::arr::ConstProof cnst(p, q);
  brox::arr::RoWProof row({TheoryLit(p, true), TheoryLit(q, true), TheoryLit(r)});
  brox::arr::RoWProof single({TheoryLit(p)});
  brox::arr::ExtProof ext(con("a"), con("a"), nullptr);
  // The write proof holds just the store and its index; the status is asked of this equality, the
  // lemma they stand for.
  const Term_* we = term("(= (select (store a i x) i) x)");
  struct Case {
    const brox::arr::LemmaProof* proof;
    std::map<const Term_*, int> status;
    std::string expected;
  };
  // An entirely common lemma gives false, like one on the A side. A mixed literal gives the "atom
  // found" message when it is the first of three, but the "Array proof" message when it is the
  // last or only one. The extensionality proof fails although its statuses are all common: its
  // kind decides.
  const std::vector<Case> cases = {
      {&write, {{we, Itp::B_LOCAL}}, "true"},
      {&write, {{we, Itp::A_LOCAL}}, "false"},
      {&write, {}, "false"},
      {&row, {}, "false"},
      {&row, {{p, Itp::B_LOCAL}, {q, Itp::B_LOCAL}}, "true"},
      {&row, {{p, Itp::A_LOCAL}, {q, Itp::B_LOCAL}, {r, Itp::A_LOCAL}}, "(= x z)"},
      {&row, {{p, Itp::A_LOCAL}, {q, Itp::B_LOCAL}}, "error: uncolorable Array proof"},
      {&row, {{p, Itp::AB_MIXED}}, "error: uncolorable atom found in Array proof"},
      {&single, {{p, Itp::AB_MIXED}}, "error: uncolorable Array proof"},
      {&row,
       {{p, Itp::A_LOCAL}, {q, Itp::B_LOCAL}, {r, Itp::AB_MIXED}},
       "error: uncolorable Array proof"},
      {&cnst, {{p, Itp::A_LOCAL}, {q, Itp::UNKNOWN}}, "error: uncolored atom found in Array proof"},
      {&cnst, {{p, Itp::A_LOCAL}, {q, Itp::B_LOCAL}}, "(= x z)"},
      {&ext, {}, "error: unsupported proof type arr::ExtProof"},
  };
  for (size_t k = 0; k < cases.size(); ++k) {
    EXPECT_EQ(run(*cases[k].proof, cases[k].status), cases[k].expected) << "case " << k;
  }
}

TEST_F(InterpolatorTest, MixedLemmaSplitsNegatedLiteralsBySide) {
  marker = term("(= x z)");
  // The lemma is not p, or not q, or r, so its negation is p, q and not r. With p and r on the A
  // side, A receives p and not r, and B receives q.
  brox::arr::RoWProof row({TheoryLit(p, true), TheoryLit(q, true), TheoryLit(r)});
  run(row, {{p, Itp::A_LOCAL}, {q, Itp::B_LOCAL}, {r, Itp::A_LOCAL}});
  EXPECT_EQ(a_side, (std::vector<TheoryLit>{TheoryLit(p), TheoryLit(r, true)}));
  EXPECT_EQ(b_side, (std::vector<TheoryLit>{TheoryLit(q)}));
  // The implication p -> q of a constant-array lemma refutes p with not q.
  brox::arr::ConstProof cnst(p, q);
  run(cnst, {{p, Itp::A_LOCAL}, {q, Itp::B_LOCAL}});
  EXPECT_EQ(a_side, (std::vector<TheoryLit>{TheoryLit(p)}));
  EXPECT_EQ(b_side, (std::vector<TheoryLit>{TheoryLit(q, true)}));
  // Swapping the sides moves the literals but keeps their signs: p stays positive and q negated.
  run(cnst, {{p, Itp::B_LOCAL}, {q, Itp::A_LOCAL}});
  EXPECT_EQ(a_side, (std::vector<TheoryLit>{TheoryLit(q, true)}));
  EXPECT_EQ(b_side, (std::vector<TheoryLit>{TheoryLit(p)}));
}

TEST_F(InterpolatorTest, CommonStatusTable) {
  const int A = Itp::A_LOCAL, B = Itp::B_LOCAL, C = Itp::AB_COMMON, M = Itp::AB_MIXED,
            U = Itp::UNKNOWN;
  // Rows and columns run A, B, C, M, U. C is neutral, M absorbs everything, and A with B gives U,
  // which only M can still change.
  const int table[5][5] = {
      {A, U, A, M, U}, {U, B, B, M, U}, {A, B, C, M, U}, {M, M, M, M, M}, {U, U, U, M, U}};
  for (int x = 0; x < 5; ++x) {
    for (int y = 0; y < 5; ++y) EXPECT_EQ(Itp::get_common_status(x, y), table[x][y]) << x << y;
  }
}

}  // namespace
