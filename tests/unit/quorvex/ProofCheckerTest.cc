#include "quorvex/ProofChecker.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "EngineTestModels.h"
#include "quorvex/IC3.h"
#include "quorvex/LiveConstraintExtractor.h"
#include "quorvex/Model.h"
#include "quorvex/SeqSimpl.h"
#include "quorvex/quorvex.h"

namespace quorvex {
namespace {

using testmodels::Circuit;

literal neg(literal l) {
  return AigManager::aig_not(l);
}

bool have_z3() {
  static const bool yes = std::system("command -v z3 >/dev/null 2>&1") == 0;
  return yes;
}

size_t count_of(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// z3's answer to each check-sat-assuming of a script, an independent judge
// of the certificate.
std::vector<std::string> z3_answers(const std::string& script) {
  const std::string path =
      testing::TempDir() + "quorvex-proof-" + std::to_string(::getpid()) + ".smt2";
  std::ofstream(path) << script;
  std::vector<std::string> answers;
  FILE* p = ::popen(("z3 " + path + " 2>&1").c_str(), "r");
  if (p) {
    char line[256];
    while (std::fgets(line, sizeof line, p)) {
      std::string s(line);
      while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
      answers.push_back(s);
    }
    ::pclose(p);
  }
  std::remove(path.c_str());
  return answers;
}

std::string output_of(const std::function<void()>& f) {
  testing::internal::CaptureStdout();
  f();
  return testing::internal::GetCapturedStdout();
}

// Certificates of the three-bit counter that wraps after 5 (bad at 7): each
// with the answer of every obligation (initiation, consecution, safety).
TEST(InvarProofChecker, CertificatesAgainstEveryObligation) {
  auto m = testmodels::counter_with_reset();
  const std::vector<literal>& b = m->statevars();
  Options o;
  o.ic3_unroll = 0;
  IC3 ic3(o, m.get(), 0);
  ASSERT_EQ(ic3.prove(), 1);
  Prover::Rows found;
  ASSERT_TRUE(ic3.get_final_invariant(&found));
  struct Case {
    const char* name;
    Prover::Rows inv;
    std::vector<std::string> answers;
  };
  const Case cases[] = {
      {"found by IC3", found, {"unsat", "unsat", "unsat"}},
      {"not 6 and not 7", {{neg(b[1]), neg(b[2])}}, {"unsat", "unsat", "unsat"}},
      {"not 7: 6 steps into it", {{neg(b[0]), neg(b[1]), neg(b[2])}}, {"unsat", "sat", "unsat"}},
      {"empty: bad is kept", {}, {"unsat", "unsat", "sat"}},
      {"b0: misses the initial state", {{b[0]}}, {"sat", "sat", "sat"}},
      {"empty clause: false", {{}}, {"sat", "unsat", "unsat"}},
  };
  const char* const lines[] = {"checking init -> inv\n", "checking inv & trans -> X inv\n",
                               "checking inv -> prop\n"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The progress lines stop at the first obligation that fails.
    std::string expected = "checking invariant proof\n";
    bool valid = true;
    std::string failing;
    for (size_t i = 0; i < 3 && valid; ++i) {
      expected += lines[i];
      valid = c.answers[i] == "unsat";
      if (!valid) failing = std::string(lines[i]).substr(9);
    }
    InvarProofChecker checker(nullptr);
    o.verbosity = 1;
    const std::string text = output_of([&] {
      if (valid) {
        EXPECT_NO_THROW(checker.check(o, *m, 0, c.inv));
        return;
      }
      // The refusal names the obligation that fails.
      try {
        checker.check(o, *m, 0, c.inv);
        ADD_FAILURE() << "accepted";
      } catch (const ProofChecker::invalid& e) {
        EXPECT_EQ(e.what() + std::string("\n"),
                  failing.substr(0, failing.size() - 1) + " does not hold\n");
      }
    });
    EXPECT_EQ(text, expected);
    std::ostringstream script;
    checker.dump_smt2(script, o, *m, 0, c.inv);
    EXPECT_EQ(count_of(script.str(), "(check-sat-assuming"), 3u);
    EXPECT_EQ(count_of(script.str(), "(define-fun simpl-inv () Bool true)\n"), 1u);
    if (have_z3()) {
      EXPECT_EQ(z3_answers(script.str()), c.answers);
    }
  }
}

struct ProofCheckerHandle {
  quorvex_handle* h = quorvex_new();
  ~ProofCheckerHandle() { quorvex_delete(h); }
  std::string error() const { return quorvex_last_error_message(h); }
  std::string dump() {
    const std::string path = testing::TempDir() + "quorvex-cert-" + std::to_string(::getpid());
    EXPECT_EQ(quorvex_dump_check_witness(h, path.c_str()), 0) << error();
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    std::remove(path.c_str());
    return text.str();
  }
  std::vector<std::string> stat_names() {
    std::vector<std::string> names;
    char** s = quorvex_stats(h);
    if (!s) return names;
    for (char** p = s; *p; p += 2) {
      names.push_back(p[0]);
      quorvex_free(p[0]);
      quorvex_free(p[1]);
    }
    quorvex_free(s);
    return names;
  }
};

using OptionList = std::vector<std::pair<const char*, const char*>>;

// Proves the circuit's first property under the options and checks its
// certificate, which z3 (when present) must also find valid in each of its
// obligations; returns the certificate's script.
std::string expect_valid_certificate(aiger* a, const OptionList& options) {
  ProofCheckerHandle h;
  for (const auto& [name, value] : options) EXPECT_EQ(quorvex_setopt(h.h, name, value), 0);
  EXPECT_EQ(quorvex_init(h.h, a), 0);
  EXPECT_EQ(quorvex_prove(h.h, 0), 0);
  EXPECT_EQ(quorvex_check_witness(h.h), 1) << h.error();
  const std::string script = h.dump();
  if (have_z3()) {
    const std::vector<std::string> answers = z3_answers(script);
    EXPECT_FALSE(answers.empty());
    EXPECT_EQ(answers, std::vector<std::string>(answers.size(), "unsat"));
  }
  return script;
}

bool has(const std::vector<std::string>& v, const char* s) {
  return std::find(v.begin(), v.end(), s) != v.end();
}

// A certificate of a model whose first three steps were folded into the
// initial states and whose constant latch was removed: the loaded model
// needs the decomposed prefix and the simplifier's invariants proved too.
TEST(InvarProofChecker, DecomposedAndSimplifiedModel) {
  auto k = testmodels::settling_chain();
  ProofCheckerHandle h;
  quorvex_setopt(h.h, "-simpl", "1");
  quorvex_setopt(h.h, "-simpl-td", "5");
  ASSERT_EQ(quorvex_init(h.h, k->a), 0);
  ASSERT_EQ(quorvex_prove(h.h, 1), 0);
  // Only the rows of the decomposed prefix talk at a negative verbosity.
  quorvex_setopt(h.h, "-verb", "-1");
  EXPECT_EQ(output_of([&] { EXPECT_EQ(quorvex_check_witness(h.h), 1) << h.error(); }),
            "checking init & /\\_{k=0}^2 X^k trans -> /\\_{k=0}^3 X^k prop\n"
            "checking init & /\\_{k=0}^2 X^k trans -> X^3 inv\n");
  quorvex_setopt(h.h, "-verb", "1");
  EXPECT_EQ(output_of([&] { EXPECT_EQ(quorvex_check_witness(h.h), 1); }),
            "checking invariant proof\n"
            "checking init & /\\_{k=0}^2 X^k trans -> /\\_{k=0}^3 X^k prop\n"
            "checking init & /\\_{k=0}^2 X^k trans -> X^3 inv\n"
            "checking inv & trans -> X inv\n"
            "checking inv -> prop\n"
            "checking simpl_ind_invar -> simpl_invar\n"
            "checking init & /\\_{k=0}^2 X^k trans -> X^3 simpl_ind_invar\n"
            "checking simpl_ind_invar & trans -> X simpl_ind_invar\n");
  const std::string script = h.dump();
  const size_t block = script.find(";; preprocessing simplifications inductive invariant\n");
  ASSERT_NE(block, std::string::npos);
  for (int n = 0; n < 7; ++n) {
    const size_t at =
        script.find("(check-sat-assuming (proof-obligation-" + std::to_string(n) + "))");
    ASSERT_NE(at, std::string::npos) << n;
    EXPECT_EQ(at < block, n < 4) << n;
  }
  EXPECT_EQ(count_of(script, "(check-sat-assuming"), 7u);
  if (have_z3()) {
    EXPECT_EQ(z3_answers(script), std::vector<std::string>(7, "unsat"));
  }
}

// The constraint fails in the initial state, so no run passes the decomposed
// step and any invariant of the decomposed model proves the property: the
// obligations past the prefix must hold for want of such a run.
TEST(InvarProofChecker, DecomposedPrefixThatNoRunSatisfies) {
  Circuit c;
  const unsigned a = c.latch();
  c.set_latch(a, 0, 1);
  aiger_add_constraint(c.a, Circuit::neg(a), nullptr);
  aiger_add_bad(c.a, Circuit::neg(a), nullptr);
  for (const char* engine : {"ic3", "aic3", "avy"}) {
    SCOPED_TRACE(engine);
    expect_valid_certificate(c.a,
                             {{"-a", engine}, {"-simpl-td-min", "1"}, {"-simpl-td-factor", "101"}});
  }
}

// The same for a justice property: past a prefix that no run satisfies the
// decomposed model has no step, and a certificate without any lemma proves
// that the signal is never seen.
TEST(KLiveProofChecker, DecomposedPrefixThatNoRunSatisfies) {
  Circuit c;
  const unsigned a = c.latch();
  c.set_latch(a, 0, 1);
  aiger_add_constraint(c.a, Circuit::neg(a), nullptr);
  const unsigned j = Circuit::neg(a);
  aiger_add_justice(c.a, 1, &j, nullptr);
  for (const char* engine : {"ic3", "aic3"}) {
    SCOPED_TRACE(engine);
    expect_valid_certificate(c.a,
                             {{"-a", engine}, {"-simpl-td-min", "1"}, {"-simpl-td-factor", "101"}});
  }
}

// Past a prefix that no run passes, the model the liveness extractor saw has
// no step, and every signal is a stabilising constraint of it; b toggles,
// which the checks over the loaded model's steps must not hold against the
// certificate.
TEST(KLiveProofChecker, ExtractedConstraintsPastAPrefixThatNoRunSatisfies) {
  Circuit c;
  const unsigned k = c.latch(), a = c.latch(), b = c.latch();
  c.set_latch(k, 1);
  c.set_latch(a, Circuit::neg(k), a);
  c.set_latch(b, Circuit::neg(b));
  const unsigned both = c.and_(k, a);
  aiger_add_constraint(c.a, Circuit::neg(both), nullptr);
  aiger_add_justice(c.a, 1, &both, nullptr);
  for (const char* engine : {"ic3", "aic3"})
    for (const char* encoding : {"0", "1", "2"}) {
      SCOPED_TRACE(std::string(engine) + " encoding " + encoding);
      expect_valid_certificate(c.a, {{"-a", engine},
                                     {"-simpl-td-min", "1"},
                                     {"-simpl-td-factor", "101"},
                                     {"-simpl-live-extract", "1"},
                                     {"-live-extract-encoding", encoding}});
    }
}

// Two justice conditions on a latch that breaks the constraint once it has
// risen: past the decomposed prefix no run goes on, the extractor finds no
// constraint, and its multi-fairness encoding leaves the property and its
// flags (some of which the simplifier drops) as it was given them. The
// check crashed looking for flags of the extractor's own.
TEST(KLiveProofChecker, ExtractionWithoutAConstraintKeepsTheFlags) {
  Circuit c;
  const unsigned a = c.latch();
  c.set_latch(a, 1);
  aiger_add_constraint(c.a, Circuit::neg(a), nullptr);
  const unsigned j[] = {a, a};
  aiger_add_justice(c.a, 2, j, nullptr);
  for (const char* engine : {"ic3", "aic3"})
    for (const char* encoding : {"0", "1", "2"}) {
      SCOPED_TRACE(std::string(engine) + " -live-single-fairness-encoding=" + encoding);
      expect_valid_certificate(c.a, {{"-a", engine},
                                     {"-simpl", "1"},
                                     {"-simpl-td-min", "2"},
                                     {"-simpl-live-extract", "1"},
                                     {"-live-extract-encoding", "2"},
                                     {"-live-single-fairness-encoding", encoding}});
    }
}

// Campaign circuits, reduced, whose certificates failed the check past a
// decomposed prefix with the liveness extractor. The first: the decomposed
// model's constraint asks at every step for a run of the prefix over inputs
// of its own, under which the extractor's facts hold (x is the constraint,
// the conditions are true and not x). The second: the flags the extractor
// adds start clear where the prefix ends. The third: the ordered flags of
// the loaded model are where its runs leave them at the end of the prefix.
struct DecomposedExtractionCase {
  const char* text;
  OptionList options;
};

const char* const kConstrainedInput =
    "aag 3 1 1 0 1 0 1 1 0\n2\n4 7\n2\n2\n7\n3\n6 4 5\n";

const DecomposedExtractionCase kDecomposedExtractions[] = {
    {kConstrainedInput,
     {{"-simpl", "1"}, {"-simpl-td-min", "2"}, {"-simpl-live-extract", "2"},
      {"-live-extract-encoding", "2"}}},
    {kConstrainedInput,
     {{"-simpl-td-min", "1"}, {"-simpl-td-factor", "101"}, {"-simpl-live-extract", "1"},
      {"-live-extract-encoding", "2"}}},
    {"aag 4 0 3 0 1 0 0 1 0\n2 8 2\n4 6\n6 5\n2\n5\n2\n8 2 5\n",
     {{"-simpl-td-min", "1"}, {"-simpl-td-factor", "101"}, {"-simpl-live-extract", "1"},
      {"-live-extract-encoding", "1"}}},
};

TEST(KLiveProofChecker, ExtractionPastADecomposedPrefix) {
  for (const DecomposedExtractionCase& c : kDecomposedExtractions) {
    Circuit k;
    ASSERT_EQ(aiger_read_from_string(k.a, c.text), nullptr);
    for (const char* encoding : {"0", "1", "2"}) {
      OptionList options = c.options;
      options.emplace_back("-live-single-fairness-encoding", encoding);
      std::string trace = std::string(c.text, 24);
      for (const auto& [name, value] : options) trace += std::string(" ") + name + "=" + value;
      SCOPED_TRACE(trace);
      expect_valid_certificate(k.a, options);
    }
  }
}

// The decomposed model's inputs (the prefix's start, numbered past the
// loaded model's) are drawn anew at each of its steps, and the extractor's
// literals may read them. The constraint a holds for good, so x does at
// every step but the last and the signal a & !x & b never holds on an
// infinite run; z, through b, is free. The extractor never claims that z's
// start is monotonic, but a claim of it (put first, where no other fact is
// assumed) must be refused: read as a variable of the loaded model, which
// no step moves, it held.
TEST(KLiveProofChecker, FactsOverTheDecomposedPrefixInputsMoveWithTheStep) {
  Circuit c;
  const unsigned x = c.input(), z = c.input();
  const unsigned a = c.latch(), b = c.latch();
  c.set_latch(a, c.and_(a, x), a);
  c.set_latch(b, z);
  aiger_add_constraint(c.a, a, nullptr);
  const unsigned j = c.and_(c.and_(a, Circuit::neg(x)), b);
  aiger_add_justice(c.a, 1, &j, nullptr);
  auto loaded = c.load();
  Options o;
  o.simpl_td_min = 1;
  o.simpl_td_factor = 101;
  o.simpl_live_extract = 1;
  for (int encoding : {0, 1, 2}) {
    SCOPED_TRACE(encoding);
    o.live_extract_encoding = encoding;
    SeqSimpl simpl(o, loaded.get());
    simpl.simplify();
    ASSERT_EQ(simpl.get_td_depth(), 1);
    Model proved(nullptr);
    simpl.td()->copy_to(proved);
    // The last input of the prefix's start is z's.
    const literal start_of_z = proved.inputs().back();
    ASSERT_FALSE(loaded->is_inputvar(loaded->aigmgr()->aig_var(aig_var_index(start_of_z))));
    LiveConstraintExtractor extractor(o, &proved);
    extractor(0);
    IC3 ic3(o, &proved, 0);
    ASSERT_EQ(ic3.prove(), 1);
    Prover::Rows inv;
    ASSERT_TRUE(ic3.get_final_invariant(&inv));
    KLiveProofChecker checker(ic3.get_klive_counter(), &extractor, &simpl);
    EXPECT_NO_THROW(checker.check(o, *loaded, 0, inv));
    auto& claims = const_cast<std::vector<LiveConstraintExtractor::StabilizingConstraint>&>(
        extractor.get_constraints());
    claims.insert(claims.begin(), {start_of_z, 0, 0});
    EXPECT_THROW(checker.check(o, *loaded, 0, inv), ProofChecker::invalid);
  }
}

// Runs whose latch x is low stop at the end of the decomposed prefix, where
// the constraint first reads it: the invariant of the decomposed model need
// not hold in the states they reach there.
TEST(KLiveProofChecker, DecomposedPrefixEndingInStatesThatBreakTheConstraint) {
  Circuit c;
  const unsigned k = c.latch(), x = c.latch();
  c.set_latch(k, 1);
  c.set_latch(x, x, x);
  aiger_add_constraint(c.a, Circuit::neg(c.and_(k, Circuit::neg(x))), nullptr);
  const unsigned j[] = {x, Circuit::neg(x)};
  aiger_add_justice(c.a, 2, j, nullptr);
  for (const char* engine : {"ic3", "aic3"}) {
    SCOPED_TRACE(engine);
    expect_valid_certificate(c.a,
                             {{"-a", engine}, {"-simpl-td-min", "1"}, {"-simpl-td-factor", "101"}});
  }
}

// The latch rises after the first step and the justice signal is its
// negation: the signal holds once, so the counter bound is 1.
TEST(KLiveProofChecker, ObligationsOfAProvedProperty) {
  auto k = std::make_unique<Circuit>();
  const unsigned s = k->latch();
  k->set_latch(s, 1);
  const unsigned j = Circuit::neg(s);
  aiger_add_justice(k->a, 1, &j, nullptr);
  ProofCheckerHandle h;
  ASSERT_EQ(quorvex_init(h.h, k->a), 0);
  ASSERT_EQ(quorvex_prove(h.h, 0), 0);
  quorvex_setopt(h.h, "-verb", "1");
  EXPECT_EQ(output_of([&] { EXPECT_EQ(quorvex_check_witness(h.h), 1) << h.error(); }),
            "checking k-liveness proof with bound 1 and 1 fairness constraints\n"
            "checking init -> inv[0][0]\n"
            "checking inv[0][0] & trans & !fair[1] -> X inv[0][0]\n"
            "checking inv[0][0] & trans & fair[1] -> X inv[0][1]\n"
            "checking inv[0][1] & trans & fair[1] -> X inv[1][0]\n"
            "checking inv[1][0] & trans & !fair[1] -> X inv[1][0]\n"
            "checking inv[1][0] & trans & fair[1] -> X inv[1][1]\n"
            "checking inv[1][1] & trans & fair[1] -> false\n"
            "checking simpl_ind_invar -> simpl_invar\n"
            "checking init -> simpl_ind_invar\n"
            "checking simpl_ind_invar & trans -> X simpl_ind_invar\n");
  std::vector<std::string> names = h.stat_names();
  EXPECT_TRUE(has(names, "proof_check_time"));
  EXPECT_FALSE(has(names, "proof_dump_time"));
  quorvex_setopt(h.h, "-verb", "0");
  const std::string script = h.dump();
  names = h.stat_names();
  EXPECT_TRUE(has(names, "proof_dump_time"));
  EXPECT_FALSE(has(names, "proof_check_time"));
  EXPECT_EQ(script.find("(define-fun inv "), std::string::npos);
  EXPECT_EQ(script.find("(define-fun prop "), std::string::npos);
  EXPECT_NE(script.find(";; fairness constraints\n"), std::string::npos);
  EXPECT_EQ(count_of(script, "(define-fun |fair["), 1u);
  EXPECT_EQ(count_of(script, "(define-fun |inv["), 2u);
  // Initiation, (K + 1)(2n + 1) chain steps and the simplifier's three.
  EXPECT_EQ(count_of(script, "(check-sat-assuming"), 10u);
  if (have_z3()) {
    EXPECT_EQ(z3_answers(script), std::vector<std::string>(10, "unsat"));
  }
}

// Two justice literals, so the property keeps a flag per condition: z is
// stuck at 0 and never holds, o is stuck at 1. The simplifiers find the
// flag of z constant; the certificate is checked with that flag set at each
// position of the search, where the replacement does not hold, so the flags
// must stay in the proved model.
TEST(KLiveProofChecker, SimplifiedModelKeepsTheFairnessFlags) {
  auto k = std::make_unique<Circuit>();
  const unsigned z = k->latch(), o = k->latch();
  k->set_latch(z, z);
  k->set_latch(o, 1, 1);
  const unsigned lits[] = {z, o};
  aiger_add_justice(k->a, 2, lits, nullptr);
  for (const char* value : {"1", "2", "3"}) {
    SCOPED_TRACE(std::string("-simpl=") + value);
    expect_valid_certificate(k->a, {{"-simpl", value}});
  }
}

// s rises after the first step and both justice literals are its negation:
// the two conditions hold in the same step, so the default encoding sets
// both flags at once and the proved invariant has them equal. The positions
// in between (one flag set) are states no run reaches; every encoding's
// certificate must pass the check.
TEST(KLiveProofChecker, TwoConditionsSeenInOneStep) {
  auto k = std::make_unique<Circuit>();
  const unsigned s = k->latch();
  k->set_latch(s, 1);
  const unsigned lits[] = {Circuit::neg(s), Circuit::neg(s)};
  aiger_add_justice(k->a, 2, lits, nullptr);
  // Also with the stabilising constraint extracted (s rises for good), in
  // its encodings that keep the model's flags (at effort 1 the constraint
  // reads a flag, which the ordered encoding's positions fix), and in the
  // one that gates the conditions and combines them with flags of its own
  // (set at once too).
  const std::pair<const char*, const char*> extractions[] = {
      {"0", "0"}, {"3", "0"}, {"3", "1"}, {"1", "1"}, {"1", "2"}, {"3", "2"}};
  for (const auto& [extract, live_encoding] : extractions)
    for (const char* encoding : {"0", "1", "2"}) {
      SCOPED_TRACE(std::string("-live-single-fairness-encoding=") + encoding +
                   " -simpl-live-extract=" + extract + " -live-extract-encoding=" + live_encoding);
      expect_valid_certificate(k->a, {{"-live-single-fairness-encoding", encoding},
                                      {"-simpl-live-extract", extract},
                                      {"-live-extract-encoding", live_encoding}});
    }
}

// Justice properties that hold, reduced from campaign circuits, with the
// options under which their certificates failed the check: the ordered
// encoding clears its flags in every step from the last position, while the
// check kept a run waiting there; and the extracted constraint reads the
// flags, which the monitor's latch follows in the step.
struct OrderedFlagsCase {
  const char* text;
  const char* extract;
  const char* live_encoding;
};

const OrderedFlagsCase kOrderedFlags[] = {
    // b and c count 00, 01, 11, 10 from 00; a, left free at the start, falls
    // for good where both are high, and is the first condition.
    {"aag 6 0 3 0 3 0 0 1 0\n2 12 2\n4 6\n6 5\n2\n9\n10\n8 4 6\n10 2 9\n12 2 9\n", "0",
     "0"},
    // a falls from 1 for good, b rises for good: a and b never hold
    // together again, and every latch is constant on fair runs.
    {"aag 2 0 2 0 0 0 0 1 0\n2 0 1\n4 1\n2\n4\n2\n", "1", "0"},
    {"aag 2 0 2 0 0 0 0 1 0\n2 0 1\n4 1\n2\n4\n2\n", "2", "0"},
    // Both latches stay low: the first condition never holds.
    {"aag 3 0 2 0 1 0 0 1 0\n2 4\n4 6\n2\n1\n6\n6 4 3\n", "1", "1"},
};

TEST(KLiveProofChecker, CertificatesOfTheOrderedEncoding) {
  for (const OrderedFlagsCase& c : kOrderedFlags) {
    SCOPED_TRACE(std::string(c.text, 24) + " -simpl-live-extract=" + c.extract +
                 " -live-extract-encoding=" + c.live_encoding);
    Circuit k;
    ASSERT_EQ(aiger_read_from_string(k.a, c.text), nullptr);
    for (const char* encoding : {"0", "1", "2"}) {
      SCOPED_TRACE(std::string("-live-single-fairness-encoding=") + encoding);
      expect_valid_certificate(k.a, {{"-live-single-fairness-encoding", encoding},
                                     {"-simpl-live-extract", c.extract},
                                     {"-live-extract-encoding", c.live_encoding}});
    }
  }
}

// t toggles and both justice literals are t: the property is violated. The
// certificate only says that t is low once both flags are set, which every
// obligation of the chain up to that position accepts; the run that waits
// there a step without the last condition must be checked too, and under
// the ordered encoding, whose flags all clear in the step after, the count
// of the round that position ends whatever t does.
TEST(KLiveProofChecker, RejectsAWaitAfterTheLastCondition) {
  auto k = std::make_unique<Circuit>();
  const unsigned t = k->latch();
  k->set_latch(t, Circuit::neg(t));
  const unsigned lits[] = {t, t};
  aiger_add_justice(k->a, 2, lits, nullptr);
  for (int encoding : {0, 2}) {
    SCOPED_TRACE(encoding);
    Options o;
    o.live_single_fairness_encoding = encoding;
    Model m(&o);
    ASSERT_TRUE(m.init_from_aiger(k->a));
    const Property::Fairness& f = *m.properties()[0].fairness();
    ASSERT_EQ(f.size(), 2u);
    ASSERT_TRUE(f[0].second && f[1].second);
    const Prover::Rows inv{{neg(f[0].second), neg(f[1].second), neg(m.statevars()[0])}};
    KLiveProofChecker checker(KLivenessCounter(), nullptr, nullptr);
    EXPECT_THROW(checker.check(o, m, 0, inv), ProofChecker::invalid);
    if (have_z3()) {
      std::ostringstream script;
      checker.dump_smt2(script, o, m, 0, inv);
      const std::vector<std::string> answers = z3_answers(script.str());
      EXPECT_EQ(std::count(answers.begin(), answers.end(), "sat"), 1);
    }
  }
}

// z stays low, so r rises after the first step; the justice signal is not
// r. The extractor finds both latches stable and constrains the property;
// encoding 0 adds a monitor (a guess input and two latches) that the
// certificate's clauses name and whose steps the property counts, so the
// certificate is checked on the model with the monitor, with a round of
// the fairness conditions counted only where the monitor allows it.
// Encoding 1 counts only where the constraint holds; encoding 2 puts the
// constraint into the fairness conditions.
TEST(KLiveProofChecker, CertificatesOfStabilizedProperties) {
  auto k = std::make_unique<Circuit>();
  const unsigned z = k->latch(), r = k->latch();
  k->set_latch(z, 0);
  k->set_latch(r, Circuit::neg(z));
  const unsigned j = Circuit::neg(r);
  aiger_add_justice(k->a, 1, &j, nullptr);
  for (const char* encoding : {"0", "1", "2"}) {
    SCOPED_TRACE(encoding);
    const std::string script = expect_valid_certificate(
        k->a, {{"-simpl-live-extract", "1"}, {"-live-extract-encoding", encoding}});
    const bool monitor = encoding[0] == '0', gated = encoding[0] != '2';
    // The loaded model's two latches, and the monitor's.
    EXPECT_EQ(count_of(script, ".next Bool)"), monitor ? 4u : 2u);
    EXPECT_EQ(count_of(script, "(define-fun counted "), gated ? 1u : 0u);
  }
  // On the monitored model the true certificate still fails: the signal
  // can be counted at the first step.
  auto loaded = k->load();
  Model proved(nullptr);
  loaded->copy_to(proved);
  Options o;
  o.simpl_live_extract = 1;
  LiveConstraintExtractor x(o, &proved);
  x(0);
  ASSERT_NE(x.get_monitor().armed, 0u);
  IC3 ic3(o, &proved, 0);
  ASSERT_EQ(ic3.prove(), 1);
  Prover::Rows inv;
  ASSERT_TRUE(ic3.get_final_invariant(&inv));
  KLiveProofChecker checker(ic3.get_klive_counter(), &x, nullptr);
  EXPECT_NO_THROW(checker.check(o, *loaded, 0, inv));
  EXPECT_THROW(checker.check(o, *loaded, 0, {}), ProofChecker::invalid);
  // The check leaves the loaded model as it was.
  EXPECT_EQ(loaded->statevars().size(), 2u);
  EXPECT_TRUE(loaded->inputs().empty());
}

// Hand-made certificates with the bound 0: the count obligation then
// demands that no state of inv[0][1] meets the fairness condition.
TEST(KLiveProofChecker, CertificatesWithBoundZero) {
  // z is stuck at 0 and is the justice signal: it never holds. r rises
  // after one step and not r is the signal: it holds once.
  auto stuck = std::make_unique<Circuit>();
  const unsigned z = stuck->latch();
  stuck->set_latch(z, z);
  aiger_add_justice(stuck->a, 1, &z, nullptr);
  auto rising = std::make_unique<Circuit>();
  const unsigned r = rising->latch();
  rising->set_latch(r, 1);
  const unsigned not_r = Circuit::neg(r);
  aiger_add_justice(rising->a, 1, &not_r, nullptr);
  struct Case {
    const char* name;
    Circuit* circuit;
    bool empty;                        // the certificate true, else the clause of the negated latch
    std::vector<std::string> answers;  // initiation, stay, advance, count
  };
  const Case cases[] = {
      {"never fair, not z", stuck.get(), false, {"unsat", "unsat", "unsat", "unsat"}},
      {"never fair, true", stuck.get(), true, {"unsat", "unsat", "unsat", "sat"}},
      {"fair once, not r", rising.get(), false, {"unsat", "unsat", "sat", "sat"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto m = c.circuit->load();
    ASSERT_EQ(m->properties()[0].get_kind(), Property::LIVENESS);
    const literal l = m->statevars()[0];
    const Prover::Rows inv = c.empty ? Prover::Rows{} : Prover::Rows{{neg(l)}};
    bool valid = true;
    for (const std::string& a : c.answers) valid = valid && a == "unsat";
    KLiveProofChecker checker(KLivenessCounter(), nullptr, nullptr);
    Options o;
    if (valid) {
      EXPECT_NO_THROW(checker.check(o, *m, 0, inv));
    } else {
      EXPECT_THROW(checker.check(o, *m, 0, inv), ProofChecker::invalid);
    }
    std::ostringstream script;
    checker.dump_smt2(script, o, *m, 0, inv);
    if (have_z3()) {
      EXPECT_EQ(z3_answers(script.str()), c.answers);
    }
  }
}

}  // namespace
}  // namespace quorvex
