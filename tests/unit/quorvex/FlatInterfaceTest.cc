#include "quorvex/quorvex.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "EngineTestModels.h"
#include "quorvex/Options.h"
#include "quorvex/ProofChecker.h"
#include "quorvex/Prover.h"

namespace quorvex {
namespace {

using testmodels::Circuit;

struct Handle {
  quorvex_handle* h = quorvex_new();
  ~Handle() { quorvex_delete(h); }
  std::string error() const { return quorvex_last_error_message(h); }
};

// The whole witness array: the loop value when one leads, then rows up to
// the empty one that ends the list.
std::vector<int> take(int* a, bool loop = false) {
  std::vector<int> v;
  if (!a) return v;
  size_t i = 0;
  if (loop) v.push_back(a[i++]);
  while (a[i] != 0) {
    for (; a[i] != 0; ++i) v.push_back(a[i]);
    v.push_back(a[i++]);
  }
  v.push_back(0);
  quorvex_free(a);
  return v;
}

std::vector<std::string> stats(quorvex_handle* h) {
  std::vector<std::string> out;
  char** s = quorvex_stats(h);
  if (!s) return out;
  for (char** p = s; *p; ++p) {
    out.push_back(*p);
    quorvex_free(*p);
  }
  quorvex_free(s);
  return out;
}

TEST(FlatInterface, NullHandlesAndArguments) {
  EXPECT_EQ(quorvex_init(nullptr, nullptr), -1);
  EXPECT_EQ(quorvex_setopt(nullptr, "-verb", "1"), -1);
  EXPECT_EQ(quorvex_getopt(nullptr, "-verb"), nullptr);
  EXPECT_EQ(quorvex_opthelp(nullptr), nullptr);
  EXPECT_EQ(quorvex_set_search_bound_callback(nullptr, nullptr, nullptr), -1);
  EXPECT_EQ(quorvex_set_param_region_callbacks(nullptr, nullptr, nullptr, nullptr), -1);
  EXPECT_EQ(quorvex_set_initial_clauses(nullptr, nullptr), -1);
  EXPECT_EQ(quorvex_prove(nullptr, 0), -1);
  EXPECT_EQ(quorvex_witness(nullptr), nullptr);
  EXPECT_EQ(quorvex_check_witness(nullptr), -1);
  EXPECT_EQ(quorvex_dump_check_witness(nullptr, "x"), -1);
  EXPECT_EQ(quorvex_stats(nullptr), nullptr);
  EXPECT_EQ(quorvex_last_error_message(nullptr), nullptr);
  quorvex_delete(nullptr);
  Handle h;
  EXPECT_EQ(quorvex_init(h.h, nullptr), -1);
  EXPECT_EQ(quorvex_setopt(h.h, nullptr, "1"), -1);
  EXPECT_EQ(quorvex_set_initial_clauses(h.h, nullptr), -1);
  EXPECT_EQ(quorvex_dump_check_witness(h.h, nullptr), -1);
  EXPECT_EQ(h.error(), "");
}

TEST(FlatInterface, OptionsAndStateErrors) {
  Handle h;
  EXPECT_EQ(quorvex_setopt(h.h, "-foo", "1"), -1);
  EXPECT_EQ(h.error(), "unknown option `-foo'");
  EXPECT_EQ(quorvex_setopt(h.h, "-a", "IC3"), -1);
  EXPECT_EQ(h.error(), "unknown algorithm `IC3'");
  EXPECT_EQ(quorvex_getopt(h.h, "-bar"), nullptr);
  EXPECT_EQ(h.error(), "unknown option `-bar'");
  EXPECT_EQ(quorvex_setopt(h.h, "-a", "ic3"), 0);
  const char* first = quorvex_getopt(h.h, "-verb");
  EXPECT_STREQ(first, "0");
  EXPECT_STREQ(quorvex_getopt(h.h, "-s"), "cdcl");
  // One text per handle: the first pointer now shows the second value.
  EXPECT_STREQ(first, "cdcl");
  char* help = quorvex_opthelp(h.h);
  ASSERT_NE(help, nullptr);
  EXPECT_NE(std::string(help).find("Available algorithms:"), std::string::npos);
  quorvex_free(help);

  EXPECT_EQ(stats(h.h), std::vector<std::string>{});
  EXPECT_EQ(h.error(), "no prover available");
  EXPECT_EQ(quorvex_check_witness(h.h), -1);
  EXPECT_EQ(h.error(), "invalid prover state");
  quorvex_setopt(h.h, "-verb", "0");

  // Before the model is loaded, and with an index past the properties, a
  // prove fails without touching the message.
  EXPECT_EQ(quorvex_prove(h.h, 0), -1);
  EXPECT_EQ(h.error(), "invalid prover state");
  auto c = std::make_unique<Circuit>();
  const unsigned t = c->latch();
  c->set_latch(t, Circuit::neg(t));
  aiger_add_bad(c->a, t, nullptr);
  quorvex_setopt(h.h, "-verb", "1");
  testing::internal::CaptureStdout();
  EXPECT_EQ(quorvex_init(h.h, c->a), 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "initialized model with 1 latches, 0 inputs and 1 properties\n");
  quorvex_setopt(h.h, "-verb", "0");
  EXPECT_EQ(quorvex_init(h.h, c->a), -1);
  EXPECT_EQ(quorvex_prove(h.h, 1), -1);
  EXPECT_EQ(h.error(), "invalid prover state");
  EXPECT_EQ(quorvex_prove(h.h, 0), 1);
  EXPECT_EQ(quorvex_check_witness(h.h), -1);
  EXPECT_EQ(h.error(), "counterexample checking has not been implemented yet");
}

TEST(FlatInterface, InitialClauses) {
  const int cleared[] = {0, 0};
  const int empty_clause[] = {0, 3, 0, 0};
  Handle h;
  EXPECT_EQ(quorvex_set_initial_clauses(h.h, cleared), 0);
  EXPECT_EQ(quorvex_set_initial_clauses(h.h, empty_clause), -1);
  EXPECT_EQ(h.error(), "empty initial clause");

  // A three-bit counter wrapping after 5 is safe; with the clause
  // not b2 or not b1 (latches 2 and 3, AIGER literals 5 and 7) the
  // property is inductive at once, and the clause arrives by its index.
  Circuit c;
  unsigned b[3];
  for (unsigned& x : b) x = c.latch();
  const unsigned at5 = c.and_(c.and_(b[0], Circuit::neg(b[1])), b[2]);
  unsigned carry = 1;
  for (unsigned x : b) {
    c.set_latch(x, c.and_(Circuit::neg(at5), c.xor_(x, carry)));
    carry = c.and_(x, carry);
  }
  aiger_add_bad(c.a, c.and_(c.and_(b[0], b[1]), b[2]), nullptr);
  ASSERT_EQ(quorvex_init(h.h, c.a), 0);
  quorvex_setopt(h.h, "-ic3-unroll", "0");
  const int clauses[] = {5, 7, 0, 0};
  EXPECT_EQ(quorvex_set_initial_clauses(h.h, clauses), 0);
  EXPECT_EQ(quorvex_prove(h.h, 0), 0);
  const std::vector<std::string> s = stats(h.h);
  for (size_t i = 0; i + 1 < s.size(); i += 2)
    if (s[i] == "num_try_blocking") {
      EXPECT_EQ(s[i + 1], "1");
    }
  EXPECT_EQ(quorvex_check_witness(h.h), 1);
  const std::vector<std::string> after = stats(h.h);
  ASSERT_GE(after.size(), 2u);
  EXPECT_EQ(after[after.size() - 2], "proof_check_time");
}

TEST(FlatInterface, WitnessLayout) {
  {
    // A lasso looping back to step 0: the array starts with the loop value.
    Circuit c;
    const unsigned t = c.latch();
    c.set_latch(t, Circuit::neg(t));
    aiger_add_justice(c.a, 1, &t, nullptr);
    Handle h;
    ASSERT_EQ(quorvex_init(h.h, c.a), 0);
    ASSERT_EQ(quorvex_prove(h.h, 0), 1);
    int* w = quorvex_witness(h.h);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(std::vector<int>(w, w + 6), (std::vector<int>{0, 3, 0, 2, 0, 0}));
    quorvex_free(w);
  }
  {
    // Bad from the start with nothing to report: the row is written 1.
    Circuit c;
    aiger_add_bad(c.a, 1, nullptr);
    Handle h;
    ASSERT_EQ(quorvex_init(h.h, c.a), 0);
    ASSERT_EQ(quorvex_prove(h.h, 0), 1);
    EXPECT_EQ(take(quorvex_witness(h.h)), (std::vector<int>{1, 0, 0}));
  }
  for (const char* engine : {"ic3", "itp"}) {
    // The same beside a justice property of two literals: the engines
    // report the initial values of its flags, which the file does not have.
    SCOPED_TRACE(engine);
    Circuit c;
    const unsigned u = c.latch();
    c.set_latch(u, u, u);
    const unsigned lits[2] = {u, Circuit::neg(u)};
    aiger_add_bad(c.a, 1, nullptr);
    aiger_add_justice(c.a, 2, lits, nullptr);
    Handle h;
    ASSERT_EQ(quorvex_init(h.h, c.a), 0);
    quorvex_setopt(h.h, "-a", engine);
    ASSERT_EQ(quorvex_prove(h.h, 0), 1);
    EXPECT_EQ(take(quorvex_witness(h.h)), (std::vector<int>{1, 0, 0}));
  }
  {
    // A finite trace starts with its first row; k-liveness invariants keep
    // only the literals of the file's variables.
    Circuit c;
    const unsigned s = c.latch();
    c.set_latch(s, 1);
    const unsigned j = Circuit::neg(s);
    aiger_add_justice(c.a, 1, &j, nullptr);
    aiger_add_bad(c.a, s, nullptr);
    Handle h;
    ASSERT_EQ(quorvex_init(h.h, c.a), 0);
    ASSERT_EQ(quorvex_prove(h.h, 0), 1);
    EXPECT_EQ(take(quorvex_witness(h.h)), (std::vector<int>{3, 0, 2, 0, 0}));
    ASSERT_EQ(quorvex_prove(h.h, 1), 0);
    int* w = quorvex_witness(h.h);
    ASSERT_NE(w, nullptr);
    for (int* p = w; p[0] != 0 || p[1] != 0; ++p) EXPECT_LE(*p, 3);
    quorvex_free(w);
    EXPECT_EQ(quorvex_check_witness(h.h), 1);
  }
  {
    // No initial state meets the constraint: the invariant is false, a
    // latch and its negation (the empty clause would read as true).
    Circuit c;
    const unsigned z = c.latch();
    c.set_latch(z, Circuit::neg(z));
    aiger_add_constraint(c.a, z, nullptr);
    aiger_add_bad(c.a, z, nullptr);
    Handle h;
    ASSERT_EQ(quorvex_init(h.h, c.a), 0);
    ASSERT_EQ(quorvex_prove(h.h, 0), 0);
    EXPECT_EQ(take(quorvex_witness(h.h)), (std::vector<int>{int(z), 0, int(z) + 1, 0, 0}));
  }
  {
    // A bounded search that reached its bound has no witness.
    auto c = std::make_unique<Circuit>();
    const unsigned z = c->latch();
    c->set_latch(z, z);
    aiger_add_bad(c->a, z, nullptr);
    Handle h;
    ASSERT_EQ(quorvex_init(h.h, c->a), 0);
    quorvex_setopt(h.h, "-a", "bmc");
    quorvex_setopt(h.h, "-maxdepth", "2");
    ASSERT_EQ(quorvex_prove(h.h, 0), 2);
    EXPECT_EQ(quorvex_witness(h.h), nullptr);
    EXPECT_EQ(h.error(), "error computing witness");
  }
}

TEST(FlatInterface, CertificateFiles) {
  Circuit c;
  const unsigned t = c.latch(), z = c.latch();
  c.set_latch(t, Circuit::neg(t));
  c.set_latch(z, z);
  aiger_add_bad(c.a, z, nullptr);
  Handle h;
  ASSERT_EQ(quorvex_init(h.h, c.a), 0);
  ASSERT_EQ(quorvex_prove(h.h, 0), 0);
  EXPECT_EQ(quorvex_dump_check_witness(h.h, "/nonexistent-dir/cert.smt2"), -1);
  EXPECT_EQ(h.error(), "cannot open `/nonexistent-dir/cert.smt2' for writing");
  const std::string path = testing::TempDir() + "quorvex-cert.smt2";
  EXPECT_EQ(quorvex_dump_check_witness(h.h, path.c_str()), 0);
  FILE* f = std::fopen(path.c_str(), "r");
  ASSERT_NE(f, nullptr);
  std::string text;
  for (int ch; (ch = std::fgetc(f)) != EOF;) text += char(ch);
  std::fclose(f);
  std::remove(path.c_str());
  EXPECT_EQ(
      text.rfind("(set-logic ALL)\n(declare-const l1 Bool)\n(declare-const l1.next Bool)\n", 0),
      0u);
  // The default options keep a simplifier for traces: three obligations on
  // the certificate and three on the simplifier's invariants.
  EXPECT_NE(text.find("(check-sat-assuming (proof-obligation-5))\n"), std::string::npos);
  EXPECT_EQ(text.find("proof-obligation-6"), std::string::npos);
}

TEST(FlatInterface, LivenessCertificatesNeedKLiveness) {
  // The liveness-to-safety engines keep no invariant of the model.
  Circuit c;
  const unsigned s = c.latch();
  c.set_latch(s, 1);
  const unsigned j = Circuit::neg(s);
  aiger_add_justice(c.a, 1, &j, nullptr);
  Handle h;
  ASSERT_EQ(quorvex_init(h.h, c.a), 0);
  quorvex_setopt(h.h, "-a", "l2s-ic3");
  ASSERT_EQ(quorvex_prove(h.h, 0), 0);
  // Said as an absence, not as an error.
  EXPECT_EQ(quorvex_witness(h.h), nullptr);
  EXPECT_EQ(h.error(), "the l2s-ic3 engine keeps no invariant");
  EXPECT_EQ(quorvex_check_witness(h.h), -1);
  EXPECT_EQ(h.error(), "the l2s-ic3 engine keeps no invariant");
  // A liveness property without fairness conditions (no AIGER file gives
  // one) cannot be checked by counting them.
  Model m(nullptr);
  const literal v = m.aigmgr()->aig_var(1);
  m.next_var_index() = 2;
  m.add_aiger_latch(v, m.aigmgr()->aig_false(), v);
  m.add_aiger_property(AigManager::aig_not(v), Property::LIVENESS);
  KLiveProofChecker checker(KLivenessCounter(), nullptr, nullptr);
  try {
    checker.check(Options(), m, 0, {});
    FAIL();
  } catch (const Prover::error& e) {
    EXPECT_STREQ(e.what(), "liveness witness checking is available only for k-liveness");
  }
}

int record_bound(int bound, void* user) {
  static_cast<std::vector<int>*>(user)->push_back(bound);
  return 1;
}

TEST(FlatInterface, SearchBoundCallback) {
  Circuit c;
  const unsigned t = c.latch(), z = c.latch();
  c.set_latch(t, Circuit::neg(t));
  c.set_latch(z, z);
  aiger_add_bad(c.a, z, nullptr);
  Handle h;
  ASSERT_EQ(quorvex_init(h.h, c.a), 0);
  std::vector<int> seen;
  EXPECT_EQ(quorvex_set_search_bound_callback(h.h, record_bound, &seen), 0);
  ASSERT_EQ(quorvex_prove(h.h, 0), 0);
  EXPECT_EQ(seen, (std::vector<int>{4, 5}));
  EXPECT_EQ(quorvex_set_search_bound_callback(h.h, nullptr, nullptr), 0);
  ASSERT_EQ(quorvex_prove(h.h, 0), 0);
  EXPECT_EQ(seen.size(), 2u);
}

// The rows of a witness array as literals of the model.
Prover::Rows rows_of(const Model& m, const std::vector<int>& w, size_t first) {
  Prover::Rows rows;
  for (size_t i = first; w[i] != 0; ++i) {
    rows.emplace_back();
    for (; w[i] != 0; ++i)
      if (w[i] != 1) rows.back().push_back(m.aigmgr()->aig_var(w[i] / 2) ^ literal(w[i] & 1));
  }
  return rows;
}

// Every lasso engine finds the justice property violated on the model
// ternary simulation simplified, and its lasso replays on the circuit.
void expect_simplified_lassos_replay(Circuit& c) {
  const std::unique_ptr<Model> m = c.load();
  for (const char* engine : {"ic3", "bmc", "l2s-ic3"}) {
    SCOPED_TRACE(engine);
    Handle h;
    quorvex_setopt(h.h, "-a", engine);
    ASSERT_EQ(quorvex_setopt(h.h, "-simpl", "1"), 0);
    ASSERT_EQ(quorvex_init(h.h, c.a), 0);
    ASSERT_EQ(quorvex_prove(h.h, 0), 1);
    const std::vector<int> arr = take(quorvex_witness(h.h), true);
    ASSERT_FALSE(arr.empty());
    testmodels::replay_lasso(*m, rows_of(*m, arr, 1), arr[0],
                             AigManager::aig_not(m->properties()[0].get_literal()));
  }
}

TEST(FlatInterface, LassoThroughTernarySimulationFixesLatchesThatStartAnywhere) {
  // z stays 0, so ternary simulation makes the justice literal true and
  // leaves the rest out of the simplified model. a starts anywhere; (a, b)
  // cycles with period 3 from either start, but its unknown values repeat
  // after two steps: a lasso closed there does not close on the circuit.
  Circuit c;
  const unsigned z = c.latch(), a = c.latch(), b = c.latch();
  const unsigned ab = c.and_(b, a);
  c.set_latch(z, z);
  c.set_latch(a, Circuit::neg(ab), a);
  c.set_latch(b, c.and_(Circuit::neg(ab), a));
  const unsigned j = Circuit::neg(z);
  aiger_add_justice(c.a, 1, &j, nullptr);
  expect_simplified_lassos_replay(c);
}

TEST(FlatInterface, LassoThroughTernarySimulationKeepsItsAcceptingStep) {
  // a stays 1, b and c follow it one and two steps late; the justice
  // literal holds when both inputs are 0. Ternary simulation makes the
  // latches constant, so the lasso found on the simplified model loops at
  // once; replayed on the circuit it needs steps for b and c to settle, and
  // it was closed at the first repeated state, after the step where the
  // inputs were 0.
  Circuit c;
  const unsigned i = c.input(), k = c.input();
  const unsigned a = c.latch(), b = c.latch(), d = c.latch();
  c.set_latch(a, a, 1);
  c.set_latch(b, a);
  c.set_latch(d, b);
  const unsigned j = c.and_(Circuit::neg(i), Circuit::neg(k));
  aiger_add_justice(c.a, 1, &j, nullptr);
  expect_simplified_lassos_replay(c);
}

TEST(FlatInterface, SafetyInvariantBesideAJusticeOfTwoLiterals) {
  // A justice property of two literals is folded into one by flags the file
  // does not have. In both circuits a toggles (from 1, then from 0) and b
  // follows a, so the bad state never comes. avy's frames kept a cube over
  // a and b apart from the initial state by a flag, and the invariant,
  // written without the flag, excluded the initial state; with the flags
  // left out of the cubes but not of the interpolants, a bad cube could not
  // be blocked, and the empty frame it left passed for a proof of "true".
  struct Case {
    const char* name;
    std::function<void(Circuit&)> build;
  };
  const std::vector<Case> cases = {
      {"shift",
       [](Circuit& c) {
         const unsigned a = c.latch(), b = c.latch(), d = c.latch(), e = c.latch();
         const unsigned f = c.latch();
         c.set_latch(a, Circuit::neg(a), 1);
         c.set_latch(b, a, 1);
         c.set_latch(d, b);
         c.set_latch(e, d);
         c.set_latch(f, e);
         aiger_add_bad(c.a, c.and_(c.and_(d, b), a), nullptr);
         const unsigned lits[] = {Circuit::neg(d), 0};
         aiger_add_justice(c.a, 2, lits, nullptr);
       }},
      {"held",
       [](Circuit& c) {
         const unsigned a = c.latch(), b = c.latch();
         const unsigned both = c.and_(b, a);
         c.set_latch(a, Circuit::neg(a));
         c.set_latch(b, both, 1);
         aiger_add_bad(c.a, both, nullptr);
         const unsigned lits[] = {1, 0};
         aiger_add_justice(c.a, 2, lits, nullptr);
       }},
  };
  for (const Case& k : cases) {
    Circuit c;
    k.build(c);
    const std::unique_ptr<Model> m = c.load();
    const literal bad = AigManager::aig_not(m->properties()[0].get_literal());
    for (const char* engine : {"ic3", "aic3", "avy"}) {
      SCOPED_TRACE(std::string(k.name) + " " + engine);
      Handle h;
      quorvex_setopt(h.h, "-a", engine);
      ASSERT_EQ(quorvex_init(h.h, c.a), 0);
      ASSERT_EQ(quorvex_prove(h.h, 0), 0);
      const std::vector<int> arr = take(quorvex_witness(h.h));
      ASSERT_FALSE(arr.empty()) << h.error();
      EXPECT_TRUE(testmodels::is_inductive_invariant(*m, rows_of(*m, arr, 0), bad));
    }
  }
}

// Random circuits through the whole pipeline, simplifications included:
// verdicts against enumeration, traces replayed on the loaded model,
// certificates checked.
struct FlatInterfaceSeedRange {
  bool liveness;
  unsigned first, last;
};

class FlatRandomCircuits : public testing::TestWithParam<FlatInterfaceSeedRange> {};

TEST_P(FlatRandomCircuits, WithSimplification) {
  const FlatInterfaceSeedRange range = GetParam();
  const std::vector<std::vector<const char*>> option_sets = {
      {},
      {"-simpl", "3"},
      {"-simpl", "1", "-simpl-td", "5"},
      {"-simpl-td-min", "3", "-simpl-td-factor", "101"},
      {"-simpl-live-extract", "3", "-live-extract-encoding", "2"},
      {"-simpl-live-extract", "1", "-live-extract-encoding", "1"},
      {"-simpl-live-extract", "2"},
  };
  const bool liveness = range.liveness;
  for (unsigned seed = range.first; seed <= range.last; ++seed) {
    testmodels::RandomCase rc = testmodels::random_case(seed, liveness);
    const Model& m = *rc.model;
    for (size_t o = 0; o < option_sets.size(); ++o) {
      for (const char* engine : {"ic3", "aic3"}) {
        SCOPED_TRACE(std::string(liveness ? "liveness" : "safety") + " seed " +
                     std::to_string(seed) + " options " + std::to_string(o) + " " + engine);
        Handle h;
        quorvex_setopt(h.h, "-a", engine);
        for (size_t i = 0; i < option_sets[o].size(); i += 2)
          ASSERT_EQ(quorvex_setopt(h.h, option_sets[o][i], option_sets[o][i + 1]), 0);
        ASSERT_EQ(quorvex_init(h.h, rc.circuit->a), 0);
        const int r = quorvex_prove(h.h, 0);
        ASSERT_EQ(r, rc.holds ? 0 : 1);
        int* w = quorvex_witness(h.h);
        ASSERT_NE(w, nullptr) << h.error();
        const std::vector<int> arr = take(w, r == 1 && liveness);
        const literal accepting = AigManager::aig_not(m.properties()[0].get_literal());
        if (r == 1 && liveness) {
          testmodels::replay_lasso(m, rows_of(m, arr, 1), arr[0], accepting);
        } else if (r == 1) {
          testmodels::replay(m, rows_of(m, arr, 0), accepting);
        } else {
          // Encodings 0 and 1 change the counted signal, which the
          // k-liveness certificate cannot follow; the others must check.
          const bool checkable = !(liveness && o >= 5);
          if (checkable) {
            EXPECT_EQ(quorvex_check_witness(h.h), 1) << h.error();
          }
        }
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(FlatInterface, FlatRandomCircuits,
                         testing::Values(FlatInterfaceSeedRange{false, 1, 8},
                                         FlatInterfaceSeedRange{false, 9, 16},
                                         FlatInterfaceSeedRange{true, 1, 8},
                                         FlatInterfaceSeedRange{true, 9, 16}),
                         [](const testing::TestParamInfo<FlatInterfaceSeedRange>& info) {
                           const FlatInterfaceSeedRange& r = info.param;
                           return std::string(r.liveness ? "liveness_" : "safety_") +
                                  std::to_string(r.first) + "_" + std::to_string(r.last);
                         });

}  // namespace
}  // namespace quorvex
