// z3's Horn engine as an outside oracle of the tests that skip without it,
// and a Horn problem several tests share.
#ifndef TESTS_UNIT_IC3SMT_Z3ORACLE_H
#define TESTS_UNIT_IC3SMT_Z3ORACLE_H

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include <unistd.h>

namespace brox::ic3::testing {

inline bool have_z3() {
  return std::system("command -v z3 >/dev/null 2>&1") == 0;
}

// The first line z3 answers on a script ("sat\n", "unsat\n"), empty when it
// cannot be run.
inline std::string z3_answer(const std::string& text) {
  // A file of its own: ctest runs the tests of this file in parallel, and a
  // shared name let one test's script replace another's before z3 read it.
  std::string path = ::testing::TempDir() + "z3-oracle-XXXXXX.smt2";
  const int fd = mkstemps(path.data(), 5);
  if (fd < 0) return "";
  close(fd);
  std::ofstream(path) << text;
  FILE* p = popen(("z3 " + path).c_str(), "r");
  std::string answer;
  if (p != nullptr) {
    char buf[64] = {0};
    if (std::fgets(buf, sizeof buf, p) != nullptr) answer = buf;
    pclose(p);
  }
  std::remove(path.c_str());
  return answer;
}

// Three relations, one of them recursive; the caller adds a query.
inline const char* kThreeRelationHorn =
    "(set-logic HORN)\n(declare-fun I (Int) Bool)\n(declare-fun P (Int Int) Bool)\n"
    "(declare-fun Q (Int) Bool)\n"
    "(assert (forall ((x Int)) (=> (= x 0) (I x))))\n"
    "(assert (forall ((x Int) (y Int)) (=> (and (I x) (= y (* 2 x))) (P x y))))\n"
    "(assert (forall ((x Int) (y Int) (x2 Int) (y2 Int)) (=> (and (P x y) (= x2 (+ x 1)) "
    "(= y2 (+ y 2)) (< x 20)) (P x2 y2))))\n"
    "(assert (forall ((x Int) (y Int) (t Int)) (=> (and (P x y) (= t (+ x y))) (Q t))))\n";
// Its queries: t < 0 never holds (sat), t = 9 is reached (unsat).
inline const char* kThreeRelationSafeQuery =
    "(assert (forall ((t Int)) (=> (and (Q t) (< t 0)) false)))\n";
inline const char* kThreeRelationUnsafeQuery =
    "(assert (forall ((t Int)) (=> (and (Q t) (= t 9)) false)))\n";

}  // namespace brox::ic3::testing

#endif
