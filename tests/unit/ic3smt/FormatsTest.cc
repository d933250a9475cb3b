/*
 * Checks how a system gets into the engine and out again as VMT or Horn text. The fixture's tests
 * use the C++ Environment: from_vmt reads both formats, and to_vmt and to_horn write the system
 * back. A refusal arrives there as a Prover::error; the later tests go through the handle
 * functions, where it becomes a return code and a stored message. Reading the output into a second
 * solver with its own terms shows what the text alone carries.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

#include "ic3smt/env/Environment.h"
#include "ic3smt/ic3smt.h"
#include "smtsolver/api/Environment.h"
#include "smtsolver/foundation/Configuration.h"
#include "smtsolver/terms/Signature.h"
#include "smtsolver/terms/TermManager.h"

namespace brox::ic3 {
namespace {

// x starts at 0, counts up to 5 and stays there, so both properties hold. p1 is written before p0,
// which lets a test tell index order from text order.
const char* kCounter =
    "(declare-fun x () Int)\n(declare-fun x.next () Int)\n"
    "(define-fun sv () Int (! x :next x.next))\n"
    "(define-fun i () Bool (! (= x 0) :init true))\n"
    "(define-fun t () Bool (! (= x.next (ite (< x 5) (+ x 1) x)) :trans true))\n"
    "(define-fun p1 () Bool (! (<= x 5) :invar-property 1))\n"
    "(define-fun p0 () Bool (! (>= x 0) :invar-property 0))\n"
    "(assert true)\n";

// An engine facade over a solver environment, with its log in a string.
class Formats : public ::testing::Test {
 protected:
  Formats() : solver(config, false), env(solver) {
    // The logger keeps a pointer to log, so it is set in the body, after all members have been
    // built.
    env.get_state()->logger.out = &log;
    env.set_verbosity(2);
  }
  void read(const std::string& text) {
    std::istringstream in(text);
    env.from_vmt(in);
  }
  // An accepted text gives an empty string, so callers that expect a refusal test for emptiness.
  // An exception of another type passes through and fails the test.
  std::string failure(const std::string& text) {
    try {
      read(text);
    } catch (const Prover::error& e) {
      return e.what();
    }
    return "";
  }
  std::string vmt() const {
    std::ostringstream out;
    env.to_vmt(out);
    return out.str();
  }
  TermManager* tm() { return solver.get_term_manager(); }

  Configuration config;
  brox::Environment solver;
  Environment env;
  std::ostringstream log;
};

TEST_F(Formats, VmtAnnotationsBuildTheSystem) {
  read(kCounter);
  EXPECT_EQ(env.num_properties(), 2u);
  // Properties come in the order of their indices.
  TermManager* m = tm();
  // The lookup returns the symbol the reader declared. Terms are compared by pointer, as building
  // the same structure again gives the same term; (>= x 0) is held as 0 <= x.
  const Term_* x = m->make_constant(m->signature->get_symbol("x"));
  EXPECT_EQ(env.get_property(0), m->make_leq(m->make_number(0), x));
  EXPECT_EQ(env.get_property(1), m->make_leq(x, m->make_number(5)));
  EXPECT_NE(env.get_init(), tm()->true_term);
  env.initialize(0);
  ASSERT_EQ(env.num_state_vars(), 1u);
  EXPECT_EQ(env.get_state_var(0).second->to_str(), "x.next");
}

TEST_F(Formats, VmtWarningsAndErrors) {
  // One definition carries four annotations, and the two that are ignored do not stop the others.
  // The name |b next| has a space and is not declared beforehand. The index 2abc passes on its
  // leading number, unlike abc below.
  read(
      "(declare-fun b () Bool)\n(define-fun d () Bool (! b :init false :foo bar :next |b "
      "next| :invar-property 2abc))\n(assert true)\n");
  EXPECT_NE(log.str().find("WARNING: ignoring :init annotation with value false"),
            std::string::npos);
  EXPECT_NE(log.str().find("WARNING: ignoring annotation :foo with value bar"), std::string::npos);
  EXPECT_EQ(env.get_init(), tm()->true_term);
  // A lone index 2 still makes one property: the indices give an order, and gaps are not filled.
  EXPECT_EQ(env.num_properties(), 1u);
  // message is the expected start of the error. In the last case it is empty and would match
  // anything, so there the check that msg is not empty is the one that counts.
  const struct {
    const char* text;
    const char* message;
  } cases[] = {
      {"(declare-fun b () Bool)\n(define-fun d () Bool (! b :invar-property abc))\n",
       "bad index value: abc"},
      {"(declare-fun b () Bool)\n(define-fun d () Bool (! b :kzeno-time-var true "
       ":kzeno-time-var true))\n",
       "model can contain at most one time var"},
      {"(declare-fun x () Int)\n(declare-fun b () Bool)\n(define-fun d () Int (! x :next b))\n",
       "next-state variable b of another sort (line: 3)"},
      {"(declare-fun x () Int)\n(define-fun d () Int (! x :next ||))\n",
       "Empty name for symbol (line: 2)"},
      {"(declare-fun x () Int)\n\n(define-fun p () Int (! x :live-property 0))\n",
       "non-Boolean term annotated with :live-property (line: 3)"},
      {"(declare-fun x () Int)\n(define-fun p () Int (! x :invar-property 0))\n",
       "non-Boolean term annotated with :invar-property (line: 2)"},
      {"(declare-fun x () Int)\n(define-fun d () Bool (! (< x y) :init true))\n",
       "unknown symbol: y (line: 2)"},
      {"(declare-fun x () Int)\n(define-fun d () Bool (! (< x 0) :init true)\n", ""},
  };
  for (const auto& c : cases) {
    const std::string msg = failure(c.text);
    EXPECT_FALSE(msg.empty()) << c.text;
    EXPECT_EQ(msg.substr(0, std::string(c.message).size()), c.message) << c.text;
  }
  // An ill-sorted term fails with the line it is on.
  const std::string sorts =
      failure("(declare-fun x () Int)\n\n(define-fun d () Bool (! (and x true) :init true))\n");
  EXPECT_NE(sorts.find(" (line: 3)"), std::string::npos) << sorts;
  // A second accepted time variable fails, a refused one only warns.
  read(
      "(declare-fun b () Bool)\n(define-fun d () Bool (! b :next b :kzeno-time-var true "
      ":kzeno-time-var false))\n");
}

TEST_F(Formats, HornScriptsGiveOneInvariant) {
  read(
      "(set-logic HORN)\n(declare-fun inv (Int) Bool)\n"
      "(assert (forall ((x Int)) (=> (= x 0) (inv x))))\n"
      "(assert (forall ((x Int) (y Int)) (=> (and (inv x) (= y (+ x 1))) (inv y))))\n"
      "(assert (forall ((x Int)) (=> (and (inv x) (< x 0)) false)))\n");
  // The three clauses say that 0 is a start, that x steps to x + 1, and that x < 0 is bad. They
  // become init, trans and a single property, not one property per clause.
  EXPECT_EQ(env.num_properties(), 1u);
  EXPECT_EQ(env.get_property_kind(0), Environment::INVARIANT);
}

TEST_F(Formats, VmtRoundTripKeepsTheSystem) {
  read(kCounter);
  const std::string first = vmt();
  EXPECT_NE(first.find(":init true"), std::string::npos);
  EXPECT_NE(first.find(":next x.next"), std::string::npos);
  Configuration c2;
  brox::Environment s2(c2, false);
  Environment e2(s2);
  std::istringstream in(first);
  e2.from_vmt(in);
  std::ostringstream second;
  e2.to_vmt(second);
  env.initialize(0);
  e2.initialize(0);
  // Both engines are initialized before their statistics are compared. Terms of two term managers
  // are different pointers even when they read alike, so the property is compared as text.
  EXPECT_EQ(env.get_state()->mm.stats_str(), e2.get_state()->mm.stats_str());
  EXPECT_EQ(e2.num_properties(), 2u);
  EXPECT_EQ(e2.get_property(1)->to_str(), env.get_property(1)->to_str());
}

TEST_F(Formats, WritersRefuseInputsAndOtherProperties) {
  TermManager* m = tm();
  const Term_* x = m->make_constant(m->make_symbol("x", m->int_type));
  const Term_* xn = m->make_constant(m->make_symbol("x'", m->int_type));
  // This variable is not passed to add_state_var, which makes it an input.
  const Term_* in = m->make_constant(m->make_symbol("in", m->int_type));
  std::ostringstream out;
  // A fresh facade writes one definition of true with both annotations.
  const std::string fresh = vmt();
  EXPECT_NE(fresh.find(":init true :trans true"), std::string::npos);
  EXPECT_THROW(env.to_horn(out), Prover::error);
  env.add_state_var(x, xn);
  env.set_init(m->make_leq(in, x));
  try {
    env.to_vmt(out);
    FAIL();
  } catch (const Prover::error& e) {
    EXPECT_STREQ(e.what(), "init formula can't contain inputs");
  }
  // The check comes before the first output, so a refused system leaves no partial text in the
  // stream.
  EXPECT_TRUE(out.str().empty());
  // Replaces the refused init formula, so the next error is about the property.
  env.set_init(m->make_equal(x, m->make_number(0)));
  env.add_property(m->make_leq(x, in), Environment::LIVENESS);
  try {
    env.to_vmt(out);
    FAIL();
  } catch (const Prover::error& e) {
    EXPECT_STREQ(e.what(), "invar property 0 can't contain inputs");
  }
  try {
    // A single property is not enough for the Horn form: it has to be an invariant, and this one
    // was added as LIVENESS.
    env.to_horn(out);
    FAIL();
  } catch (const Prover::error& e) {
    EXPECT_STREQ(e.what(), "Horn conversion supports only 1 invar property");
  }
}

TEST_F(Formats, HornWriterWritesThreeClausesOverBooleanAndIntegerState) {
  TermManager* m = tm();
  const Term_* x = m->make_constant(m->make_symbol("x", m->int_type));
  const Term_* xn = m->make_constant(m->make_symbol("x'", m->int_type));
  const Term_* b = m->make_constant(m->make_symbol("b", m->bool_type));
  const Term_* bn = m->make_constant(m->make_symbol("b'", m->bool_type));
  env.add_state_var(x, xn);
  env.add_state_var(b, bn);
  env.set_init(m->make_and(m->make_equal(x, m->make_number(0)), b));
  env.set_trans(
      m->make_and(m->make_equal(xn, m->make_plus(x, m->make_number(1))), m->make_iff(bn, b)));
  env.add_property(m->make_leq(m->make_number(0), x), Environment::INVARIANT);
  std::ostringstream out;
  env.to_horn(out);
  const std::string text = out.str();
  EXPECT_EQ(text.rfind("(set-logic HORN)\n", 0), 0u);
  // The argument sorts follow the order of the add_state_var calls, x and then b.
  EXPECT_NE(text.find("(declare-fun .inv (Int Bool) Bool)"), std::string::npos);
  size_t asserts = 0;
  // Searching on from p + 1 steps past the match just counted, so the loop ends once no further
  // assert is found.
  for (size_t p = text.find("(assert"); p != std::string::npos; p = text.find("(assert", p + 1)) {
    ++asserts;
  }
  EXPECT_EQ(asserts, 3u);
  // The caller's term manager gets no invariant symbol.
  EXPECT_EQ(m->signature->get_symbol(".inv"), nullptr);
  // Read back, the clauses give the same kind of system.
  Configuration c2;
  brox::Environment s2(c2, false);
  Environment e2(s2);
  std::istringstream in(text);
  e2.from_vmt(in);
  EXPECT_EQ(e2.num_properties(), 1u);
}

TEST(FormatsFlat, FileFormsAppendAndTextFormsReportErrors) {
  brox_config cfg = brox_create_config();
  brox_env env = brox_create_env(cfg);
  brox_ic3 h = brox_create_ic3(env);
  const brox_ic3 null{nullptr};
  EXPECT_EQ(brox_ic3_to_smtlib2(null), nullptr);
  EXPECT_EQ(brox_ic3_from_smtlib2(null, kCounter), -1);
  EXPECT_EQ(brox_ic3_to_smtlib2_horn_file(null, stdout), -1);
  EXPECT_EQ(brox_ic3_from_smtlib2(h, "(declare-fun x () Int)\n(assert (< x"), -1);
  EXPECT_NE(std::string(brox_ic3_last_error_message(h)), "");
  ASSERT_EQ(brox_ic3_from_smtlib2(h, kCounter), 0);
  EXPECT_EQ(brox_ic3_to_smtlib2_horn(h), nullptr);
  EXPECT_EQ(std::string(brox_ic3_last_error_message(h)),
            "Horn conversion supports only 1 invar property");
  FILE* f = std::tmpfile();
  ASSERT_NE(f, nullptr);
  // These 7 bytes stand for content already in the file. Writing has to start after them, and the
  // later seek to offset 7 skips them.
  std::fputs("; kept\n", f);
  ASSERT_EQ(brox_ic3_to_smtlib2_file(h, f), 0);
  char* text = brox_ic3_to_smtlib2(h);
  ASSERT_NE(text, nullptr);
  // The position after writing is the whole length, prefix included. The rewind also meets the C
  // rule that a stream is repositioned between writing and reading.
  const long written = std::ftell(f);
  std::rewind(f);
  std::string contents(static_cast<size_t>(written), '\0');
  ASSERT_EQ(std::fread(contents.data(), 1, contents.size(), f), contents.size());
  EXPECT_EQ(contents, std::string("; kept\n") + text);
  std::free(text);
  // Reading starts at the current position and leaves the file open.
  std::fseek(f, 7, SEEK_SET);
  EXPECT_EQ(brox_ic3_from_smtlib2_file(h, f), 0);
  std::fclose(f);
  brox_destroy_ic3(h);
  brox_destroy_env(env);
  brox_destroy_config(cfg);
}

// A file whose read fails is no system: the reader refuses it with the
// system's reason (/proc/self/mem fails its first read).
TEST(FormatsFlat, AFileThatFailsToReadIsRefused) {
  brox_config cfg = brox_create_config();
  brox_env env = brox_create_env(cfg);
  brox_ic3 h = brox_create_ic3(env);
  // Opening succeeds, and the first read, at the unmapped address 0, gives the error whose text
  // ends the message. A read returns no bytes for an empty file too, so the reader has to tell the
  // two apart.
  FILE* f = std::fopen("/proc/self/mem", "r");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(brox_ic3_from_smtlib2_file(h, f), -1);
  EXPECT_EQ(std::string(brox_ic3_last_error_message(h)), "cannot read input: Input/output error");
  std::fclose(f);
  brox_destroy_ic3(h);
  brox_destroy_env(env);
  brox_destroy_config(cfg);
}

// A script the reader refuses gives its message with the line, and no
// property is left behind to be proved.
TEST(FormatsFlat, RefusedScriptsNameTheirLineAndLeaveNoProperty) {
  const char* const horn = "(set-logic HORN)\n(declare-fun inv (Int) Bool)\n";
  const char* const vmt = "(declare-fun x () Int)\n(declare-fun x.next () Int)\n";
  const struct {
    const char* head;
    const char* text;
    const char* message;
  } cases[] = {
      {horn, "(assert (forall ((x Int)) (=> (= x 0) (inv x)))\n",
       "syntax error, unexpected $end, expecting ')' (line: 4)"},
      {horn, "(assert (forall ((x Int)) (=> (= y 0) (inv x))))\n", "unknown symbol: y (line: 3)"},
      {horn, "\n(assert (forall ((x Int)) (=> (and x true) (inv x))))\n",
       "type error. term .x{1} has type Int, but Bool was expected. (make_and) (line: 4)"},
      // The property is read before the error: it does not stay.
      {vmt,
       "(define-fun p () Bool (! (<= x 4) :invar-property 0))\n(define-fun sv () Int (! "
       "x :next x.next)\n",
       "syntax error, unexpected $end, expecting ')' (line: 5)"},
      {vmt, "(define-fun p () Bool (! (<= z 4) :invar-property 0))\n",
       "unknown symbol: z (line: 3)"},
      {vmt, "(define-fun p () Bool (! (and x true) :invar-property 0))\n",
       "type error. term x has type Int, but Bool was expected. (make_and) (line: 3)"},
  };
  for (const auto& c : cases) {
    // A fresh environment for each case keeps the symbols and properties of one script out of the
    // next.
    brox_config cfg = brox_create_config();
    brox_env env = brox_create_env(cfg);
    brox_ic3 h = brox_create_ic3(env);
    const std::string text = std::string(c.head) + c.text;
    EXPECT_EQ(brox_ic3_from_smtlib2(h, text.c_str()), -1) << text;
    EXPECT_EQ(std::string(brox_ic3_last_error_message(h)), c.message) << text;
    // Takes 0 as well as a negative failure value, since both mean that there is no property to
    // prove.
    EXPECT_LE(brox_ic3_num_properties(h), 0) << text;
    brox_destroy_ic3(h);
    brox_destroy_env(env);
    brox_destroy_config(cfg);
  }
}

}  // namespace
}  // namespace brox::ic3
