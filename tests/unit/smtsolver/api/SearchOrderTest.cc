#include <gtest/gtest.h>

#include <string>

#include "smtsolver/api/quendle.h"
#include "smtsolver/terms/Signature.h"
#include "smtsolver/terms/TermManager.h"
#include "smtsolver/terms/TypeUniverse.h"

// The search must not depend on terms the formula does not use: made
// first, they shift the identifiers of every later term, which once
// decided how tables keyed by terms were walked and with them the order of
// theory atoms, lemmas and literals.

namespace {

std::string stats_text(char* text) {
  if (text == nullptr) return "<null>";
  std::string s = text;
  brox_free(text);
  return s;
}

// The answer and the whole statistics of one check of script, in a fresh
// environment that first reads prelude (declared, never asserted).
std::string search_of(const std::string& prelude, const std::string& script) {
  brox_config cfg = brox_create_config();
  brox_env env = brox_create_env(cfg);
  if (!prelude.empty()) {
    EXPECT_FALSE(BROX_ERROR_TERM(brox_from_smtlib2(env, prelude.c_str())));
  }
  const brox_term f = brox_from_smtlib2(env, script.c_str());
  EXPECT_FALSE(BROX_ERROR_TERM(f)) << brox_last_error_message(env);
  brox_assert_formula(env, f);
  const int answer = brox_solve(env);
  std::string out = std::to_string(answer) + "\n" + stats_text(brox_get_search_stats(env));
  brox_destroy_env(env);
  brox_destroy_config(cfg);
  return out;
}

// Two generated QF_AUFLIA scripts (arrays, an uninterpreted predicate,
// constant arrays over reads, let, div and mod) whose search used to
// change with the unused terms below: 91 against 59 decisions, and 225
// against 587.
const char* const search_scripts[] = {
    R"((declare-fun c0 () Int) (declare-fun c1 () Int) (declare-fun c2 () Int)
(declare-fun c3 () Bool) (declare-fun c4 () Bool) (declare-fun c5 () Bool)
(declare-fun c6 () Bool) (declare-fun c7 () (Array Int Int))
(declare-fun c8 () (Array Int Int)) (declare-fun c9 () (Array Int Int))
(declare-fun f0 (Int Int) Bool)
(assert (= (store (ite (f0 c1 8) (ite c6 c9 c9) (store c7 c0 (- 1)))
                  (ite (< c1 c0) (select c9 8) c0)
                  (ite (xor c5 c6) (+ c2 c2) (let ((l1 c2)) c0)))
           (store (store (ite c6 c7 c9) (let ((l2 c6)) c1) (ite false 6 c0))
                  (let ((l3 (- 3))) (- c0 c2)) (- (* 1 4) (+ c2 7)))))
(assert (= (f0 (ite c4 c2 2) c2) (ite false (= c8 c8) (f0 c2 (- 3)))))
)",
    R"((declare-fun c0 () Int) (declare-fun c1 () Int) (declare-fun c2 () Bool)
(declare-fun c3 () Bool) (declare-fun c4 () Bool) (declare-fun c5 () (Array Int Int))
(declare-fun f0 ((Array Int Int)) Bool)
(assert c3)
(assert (ite (= (ite (and (f0 c5) c4) c4 c3) false)
  (ite (and (or c2 c2) c2) (xor (xor (or c4 false) (not c2)) c2)
    (ite (not (f0 c5)) (<= (- c0 c1) c1)
      (f0 (store ((as const (Array Int Int)) (let ((l1 (select c5 c0))) (select c5 c0))) 8 8))))
  (distinct (store (store (store c5 c0 c1) (- c0 c0) (let ((l2 c2)) c0)) (* 2 (+ c0 c1))
                   (+ (+ c0 c1) c0))
            (store c5 c0 (select (store c5 c0 c1) (ite true c1 c0)))
            ((as const (Array Int Int)) (select c5 c1)))))
(assert (<= (let ((l3 (f0 (store (store (store c5 c1 3) (div c0 3) c1) (+ c1 (- (- 1) c0))
                                 (ite c3 (+ c1 (- 5)) (+ c0 c0))))))
              (select (store (ite (distinct c5 c5) c5 c5) (let ((l4 (* 0 c1))) l4)
                             (ite (f0 ((as const (Array Int Int)) (select c5 c1)))
                                  (let ((l5 c2)) c1) (ite c3 c1 (- 1))))
                      (select (store (store ((as const (Array Int Int)) (- c0 c1)) c0 c0)
                                     (div c0 1) (ite c3 c1 c1))
                              (* 3 c1))))
            (mod (* 3 (let ((l6 (= (= c1 (- 5)) (f0 c5)))) (- c1 7))) 3)))
(assert (=> true (f0 (store (store (store c5 c0 (- 3)) (mod 3 2) (mod c1 4))
                            (select (store c5 c0 c1) c1) c1))))
)",
};

TEST(SearchOrder, UnusedTermsMadeFirstLeaveTheSearchAlone) {
  const char* const preludes[] = {
      "(declare-fun zz0 () Int) (assert (= zz0 (+ zz0 12345)))",
      "(declare-fun zz1 () (Array Int Int)) (declare-fun g (Int) Int)"
      " (assert (= (select zz1 7) (g (+ (g 1) 2))))",
  };
  for (const char* script : search_scripts) {
    const std::string plain = search_of("", script);
    for (const char* prelude : preludes) EXPECT_EQ(search_of(prelude, script), plain) << prelude;
  }
}

// The structural hash of a term is the same however and whenever the term
// was made; terms that differ in one argument, or in the order of two, get
// different ones.
TEST(SearchOrder, ShapesDependOnStructureAlone) {
  const auto term = [](brox::TermManager& m, const char* first, const char* second) {
    const brox::DataType* ii = m.get_function_type({m.int_type, m.int_type}, m.int_type);
    const brox::Term_* x = m.make_constant(m.make_symbol(first, m.int_type));
    const brox::Term_* y = m.make_constant(m.make_symbol(second, m.int_type));
    const brox::Symbol* f = m.make_symbol("f", ii);
    return m.make_uninterpreted_function(
        f, {x, m.make_uninterpreted_function(f, {y, m.make_number(3)})});
  };
  brox::TermManager a;
  brox::TermManager b;
  for (int i = 0; i < 50; ++i) b.make_number(1000 + i);
  const brox::Term_* other = term(b, "v", "w");
  const brox::Term_* in_a = term(a, "x", "y");
  const brox::Term_* in_b = term(b, "x", "y");
  EXPECT_NE(in_a->get_id(), in_b->get_id());
  EXPECT_EQ(in_a->get_shape(), in_b->get_shape());
  EXPECT_NE(other->get_shape(), in_b->get_shape());
  EXPECT_NE(term(b, "y", "x")->get_shape(), in_b->get_shape());
}

}  // namespace
