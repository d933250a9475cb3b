// Small arithmetic transition systems as VMT text, with their verdicts
// known by construction, for the tests of every SMT engine.
#ifndef TESTS_UNIT_IC3SMT_ARITHSYSTEMS_H
#define TESTS_UNIT_IC3SMT_ARITHSYSTEMS_H

#include <string>
#include <vector>

namespace brox::ic3::testing {

inline std::string vmt(const std::string& decls, const std::string& init, const std::string& trans,
                       const std::string& prop, const char* kind = ":invar-property") {
  return decls + "(define-fun i () Bool (! " + init + " :init true))\n(define-fun t () Bool (! " +
         trans + " :trans true))\n(define-fun p () Bool (! " + prop + " " + kind +
         " 0))\n(assert true)\n";
}

inline const char* kInt =
    "(declare-fun x () Int)(declare-fun x.n () Int)(define-fun s0 () Int (! x :next x.n))\n";
inline const char* kReal =
    "(declare-fun r () Real)(declare-fun r.n () Real)(define-fun s0 () Real (! r :next r.n))\n";
inline const char* kTwo =
    "(declare-fun x () Int)(declare-fun x.n () Int)(define-fun s0 () Int (! x :next x.n))\n"
    "(declare-fun y () Int)(declare-fun y.n () Int)(define-fun s1 () Int (! y :next y.n))\n"
    "(declare-fun up () Bool)\n";

struct KnownCase {
  std::string text;
  int verdict;  // 0 holds, 1 violated
};

// Counters over integers and reals, two counters an input drives, and a
// violation in the initial states.
inline const std::vector<KnownCase>& arithmetic_cases() {
  static const std::vector<KnownCase> all{
      {vmt(kInt, "(= x 0)", "(= x.n (ite (< x 6) (+ x 1) 0))", "(<= x 6)"), 0},
      {vmt(kInt, "(= x 0)", "(= x.n (ite (< x 6) (+ x 1) 0))", "(<= x 5)"), 1},
      {vmt(kInt, "(= x 0)", "(= x.n (+ x 2))", "(not (= x 7))"), 0},
      {vmt(kInt, "(= x 0)", "(= x.n (+ x 2))", "(not (= x 8))"), 1},
      // An input chooses the step; y follows x.
      {vmt(kTwo, "(and (= x 0) (= y 0))",
           "(and (= x.n (ite up (+ x 1) x)) (= y.n (ite up (+ y 1) y)))", "(= x y)"),
       0},
      {vmt(kTwo, "(and (= x 0) (= y 0))", "(and (= x.n (ite up (+ x 1) x)) (= y.n (+ y 1)))",
           "(= x y)"),
       1},
      {vmt(kReal, "(= r 0)", "(= r.n (ite (< r 2) (+ r (/ 1 2)) 0))", "(<= r (/ 5 2))"), 0},
      {vmt(kReal, "(= r 0)", "(= r.n (ite (< r 2) (+ r (/ 1 2)) 0))", "(< r 2)"), 1},
      {vmt(kInt, "(>= x 0)", "(= x.n x)", "(not (= x 3))"), 1},
  };
  return all;
}

// Safe by construction (its reachable states are x, y = 0, 0 and 7, 0),
// but the bad state x = 6, y = 0 lifts to x = 6 alone (the second disjunct
// is false for every y there), and no predicate of init or property that
// x = 6 decides (x <= 5 and x = 0 are false) separates it from the safe
// state 7, 0: CTIGAR reaches that abstract cube without a consecution
// abstraction failure and finds a counterexample that does not replay.
inline std::string unrefined_spurious_cex() {
  return vmt(kTwo, "(and (= x 0) (= y 0))", "(and (= x.n (ite (= x 0) 7 x)) (= y.n (- x.n 7)))",
             "(or (<= x 5) (and (= y (- x 7)) (>= y 0)))");
}

}  // namespace brox::ic3::testing

#endif
