/*
 * Pins down which rules a TermNormalizer consults, in what order, what it caches and when it calls
 * session handlers. Small adapters turn lambdas into rule objects, and the fixture gives each test
 * a fresh term manager and normalizer. A test registers rules, then normalizes through the call
 * operator, which works bottom-up, through normalize, which takes one root step, or through
 * norm_single. Results are compared as pointers, so the tests rely on the manager returning the
 * same pointer for equal terms.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "smtsolver/operations/TermNormalizer.h"
#include "smtsolver/terms/TermManager.h"

namespace {

using brox::SymbolTag;
using brox::Term_;
using brox::TermManager;
using brox::TermNormalizer;
using Fn = std::function<const Term_*(TermManager*, const Term_*)>;

// A rule from a function: null means "does not apply".
class Rule : public TermNormalizer::norm_fun {
 public:
  Rule(SymbolTag::tag tag, Fn fn, int* calls = nullptr,
       TermNormalizer::norm_group group = TermNormalizer::NORM_GROUP_DEFAULT)
      : tag(tag), fn(std::move(fn)), calls(calls), group(group) {}
  SymbolTag::tag get_applicant() override { return tag; }
  bool operator()(TermManager* mgr, const Term_* t, const Term_** result) const override {
    // Counted before fn runs, so a declined attempt counts too; a null counter turns counting off.
    if (calls != nullptr) ++*calls;
    const Term_* r = fn(mgr, t);
    if (r == nullptr) return false;
    *result = r;
    return true;
  }
  std::string get_signature() override { return "test rule"; }
  TermNormalizer::norm_group get_group() const override { return group; }

 private:
  SymbolTag::tag tag;
  Fn fn;
  int* calls;
  TermNormalizer::norm_group group;
};

class GlobalRule : public TermNormalizer::global_norm_fun {
 public:
  GlobalRule(SymbolTag::tag tag, Fn fn) : tag(tag), fn(std::move(fn)) {}
  SymbolTag::tag get_applicant() override { return tag; }
  bool operator()(TermManager* mgr, const Term_* t, const Term_** result) const override {
    *result = fn(mgr, t);
    // Unlike Rule, this writes the result even when declining; it is null then, and the return
    // value says so.
    return *result != nullptr;
  }
  std::string get_signature() override { return "global"; }

 private:
  SymbolTag::tag tag;
  Fn fn;
};

class Session : public TermNormalizer::session_fun {
 public:
  // The log is held by reference and shared between handlers, so it must outlive them and shows
  // their relative order.
  Session(std::string name, std::string& log) : name(std::move(name)), log(log) {}
  void begin() override { log += "begin " + name + ";"; }
  void end() override { log += "end " + name + ";"; }

 private:
  std::string name;
  std::string& log;
};

struct NormalizerTest : ::testing::Test {
  const Term_* con(const char* name, const brox::DataType* sort) {
    return tm.make_constant(tm.make_symbol(name, sort));
  }
  // Must stay ahead of norm and the constants: members are initialized in declaration order, and
  // those below already use tm.
  TermManager tm;
  TermNormalizer norm{&tm};
  const Term_* p = con("p", tm.bool_type);
  const Term_* q = con("q", tm.bool_type);
  const Term_* r = con("r", tm.bool_type);
};

TEST_F(NormalizerTest, RulesByTagInRegistrationOrder) {
  // not(not x) -> x; and(x, x) -> x; a rule answering with its own input is
  // passed over.
  int skipped = 0;
  // Returns true with the result equal to t. If that counted as a rewrite, normalize(nnp) below
  // would stop here and give nnp instead of p.
  norm.register_rule(new Rule(
      SymbolTag::NOT, [](TermManager*, const Term_* t) { return t; }, &skipped));
  norm.register_rule(new Rule(SymbolTag::NOT, [](TermManager* m, const Term_* t) -> const Term_* {
    const Term_* a = t->get_child(0);
    return a->get_symbol() == m->not_symbol ? a->get_child(0) : nullptr;
  }));
  // Catches what the previous rule declines: for not(p) the child is no negation, so this one
  // answers false. For not(not p) the previous rule answers p first.
  norm.register_rule(
      new Rule(SymbolTag::NOT, [](TermManager* m, const Term_*) { return m->false_term; }));
  norm.register_rule(new Rule(SymbolTag::AND, [](TermManager*, const Term_* t) -> const Term_* {
    return t->get_child(0) == t->get_child(1) ? t->get_child(0) : nullptr;
  }));
  const Term_* nnp = tm.make_not(tm.make_not(p));
  // Bottom-up: the inner not(p) already becomes false, and not(false) too.
  EXPECT_EQ(norm(tm.make_and(nnp, nnp)), tm.false_term);
  EXPECT_GE(skipped, 1);
  // One root step: the first rule that changes the term wins.
  EXPECT_EQ(norm.normalize(nnp), p);
  EXPECT_EQ(norm.normalize(p), p);
  EXPECT_EQ(norm.rule_count(), 4u);
}

TEST_F(NormalizerTest, EqualitiesByGroup) {
  int arith = 0, plain = 0, bv = 0, by_tag = 0;
  auto never = [](TermManager*, const Term_*) -> const Term_* { return nullptr; };
  norm.register_rule(new Rule(SymbolTag::EQ, never, &arith, TermNormalizer::NORM_GROUP_ARITH));
  norm.register_rule(new Rule(SymbolTag::EQ, never, &plain, TermNormalizer::NORM_GROUP_DEFAULT));
  norm.register_rule(new Rule(SymbolTag::EQ, never, &bv, TermNormalizer::NORM_GROUP_BV));
  norm.register_rule(new Rule(SymbolTag::UNKNOWN, never, &by_tag));
  const brox::DataType* u = tm.get_simple_type("U", false);
  norm.normalize(tm.make_equal(con("x", tm.int_type), con("y", tm.int_type)));
  norm.normalize(tm.make_equal(con("u", u), con("v", u)));
  // This pair reaches the BV rule, the integers the ARITH rule and the pair of sort U the DEFAULT
  // rule. A count of exactly 1 each shows that no equality is offered to another group.
  norm.normalize(tm.make_equal(con("f", tm.get_fp_type(8, 23)), con("g", tm.get_fp_type(8, 23))));
  EXPECT_EQ(arith, 1);
  EXPECT_EQ(plain, 1);
  EXPECT_EQ(bv, 1);
  EXPECT_EQ(by_tag, 0);
  EXPECT_EQ(norm.group_rule_count(TermNormalizer::NORM_GROUP_ARRAY), 0u);
}

TEST_F(NormalizerTest, GlobalRulesSessionsAndCache) {
  std::string log;
  Session first("1", log), second("2", log);
  norm.register_session_handler(&first);
  norm.register_session_handler(&second);
  int global_calls = 0;
  // Swapping would never settle if repeated, but a global rule is applied once per call: and(q, r)
  // becomes and(r, q) and stays so.
  norm.register_global_rule(new GlobalRule(SymbolTag::AND, [&](TermManager* m, const Term_* t) {
    ++global_calls;
    return m->make_and(t->get_child(1), t->get_child(0));
  }));
  const Term_* inner = tm.make_and(q, r);
  const Term_* root = tm.make_or(tm.make_and(p, q), inner);
  // Not at the root's tag, and never below the root.
  EXPECT_EQ(norm(root), root);
  EXPECT_EQ(global_calls, 0);
  EXPECT_EQ(norm(inner), tm.make_and(r, q));
  EXPECT_EQ(global_calls, 1);
  // Two calls of norm give two brackets, the first although root came back unchanged. Handlers end
  // in reverse order of registration.
  EXPECT_EQ(log, "begin 1;begin 2;end 2;end 1;begin 1;begin 2;end 2;end 1;");
  // The cache keeps the result from before the global rule, not and(r, q).
  EXPECT_EQ(norm.find_in_cache(inner), inner);

  // norm_single calls no session handler and caches only a change.
  int calls = 0;
  norm.register_rule(new Rule(SymbolTag::OR, [&](TermManager*, const Term_*) -> const Term_* {
    // Declines on calls 0 and 1, then rewrites on call 2. The fourth norm_single below is answered
    // from the cache, so calls stays at 3.
    return calls++ == 2 ? p : nullptr;
  }));
  const Term_* pq = tm.make_or(p, q);
  EXPECT_EQ(norm.norm_single(pq), pq);
  EXPECT_EQ(norm.norm_single(pq), pq);
  EXPECT_EQ(norm.norm_single(pq), p);
  EXPECT_EQ(norm.norm_single(pq), p);
  EXPECT_EQ(calls, 3);
  EXPECT_EQ(log.size(), std::string("begin 1;begin 2;end 2;end 1;").size() * 2);
}

TEST_F(NormalizerTest, RulesThatUndoEachOtherAreReported) {
  // Swapping the arguments of every conjunction never ends.
  norm.register_rule(new Rule(SymbolTag::AND, [](TermManager* m, const Term_* t) {
    return m->make_and(t->get_child(1), t->get_child(0));
  }));
  // and(p, q) becomes and(q, p) and then and(p, q) again; the normalizer must throw instead of
  // looping.
  EXPECT_THROW(norm(tm.make_and(p, q)), brox::Exception);
}

// With unchanged results cached, a rule that declined is not asked again
// about the same term; a rewrite is remembered as before.
TEST_F(NormalizerTest, CachedUnchangedResultsAreNotAskedAgain) {
  norm.set_cache_unchanged(true);
  int calls = 0;
  norm.register_rule(new Rule(
      SymbolTag::OR,
      [&](TermManager*, const Term_* t) -> const Term_* {
        ++calls;
        return t->get_child(0) == q ? p : nullptr;
      },
      nullptr));
  const Term_* pr = tm.make_or(p, r);
  const Term_* qr = tm.make_or(q, r);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(norm.norm_single(pr), pr);
    EXPECT_EQ(norm.norm_single(qr), p);
  }
  // Six requests, two rule calls: one declined for pr, one rewriting qr. Without caching unchanged
  // results pr would be asked three times, giving 4.
  EXPECT_EQ(calls, 2);
}

}  // namespace
