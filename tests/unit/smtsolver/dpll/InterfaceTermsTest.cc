// Interface terms: the terms shared between the EUF group and arithmetic,
// found while atoms are told and forgotten again when they are retracted.
#include <gtest/gtest.h>

#include "smtsolver/dpll/TheoryManager.h"
#include "smtsolver/foundation/Configuration.h"
#include "unit/smtsolver/preprocessing/solver_fixture.h"

namespace {

using brox::TheoryManager;

struct InterfaceTermsTest : SolverFixture {
  InterfaceTermsTest() {
    read(
        "(declare-fun x () Real) (declare-fun y () Real) (declare-fun z () Real)"
        "(declare-fun f (Real) Real) (declare-fun p (Real) Bool)");
  }
  std::vector<std::string> interface_terms(TheoryManager& m, const char* names[], size_t n) {
    std::vector<std::string> found;
    for (size_t i = 0; i < n; ++i) {
      if (m.is_interface_term(term(names[i]))) found.push_back(names[i]);
    }
    return found;
  }
  brox::Configuration config;
};

TEST_F(InterfaceTermsTest, TagsSpreadThroughConstantEqualities) {
  TheoryManager m(&config.theory, &tm, nullptr);
  const char* names[] = {"x", "y", "z"};
  const brox::Term_* atoms[] = {term("(p x)"), term("(<= z 1.0)"), term("(= x y)"),
                                term("(= y z)")};
  for (int v = 0; v < 3; ++v) m.tell_atom(atoms[v], v + 1);
  EXPECT_TRUE(interface_terms(m, names, 3).empty());
  m.tell_atom(atoms[3], 4);
  EXPECT_EQ(interface_terms(m, names, 3), (std::vector<std::string>{"x", "y", "z"}));
  m.retract_atom(atoms[3], 4);
  EXPECT_TRUE(interface_terms(m, names, 3).empty());
  EXPECT_EQ(m.num_interface_terms(), 0u);
}

TEST_F(InterfaceTermsTest, AlienArgumentOfASumAndItsArguments) {
  TheoryManager m(&config.theory, &tm, nullptr);
  const char* names[] = {"x", "y", "(f y)"};
  const brox::Term_* atom = term("(<= (+ x (f y)) 3.0)");
  m.tell_atom(atom, 1);
  EXPECT_EQ(interface_terms(m, names, 3), (std::vector<std::string>{"y", "(f y)"}));
  m.retract_atom(atom, 1);
  EXPECT_EQ(m.num_interface_terms(), 0u);
}

// A bit-vector constant or if-then-else is alien to EUF, so its equality
// with an uninterpreted application is owned by neither group; the
// bit-vector solver reads the application as a variable of its own, which
// must therefore be shared (an if-then-else's definition is such an
// equality, the application being a branch).
TEST_F(InterfaceTermsTest, BitVectorEqualityWithAnApplicationSharesIt) {
  read(
      "(declare-fun d () (_ BitVec 3)) (declare-fun a () (_ BitVec 3))"
      "(declare-fun g ((_ BitVec 3)) (_ BitVec 3)) (declare-fun q () Bool)");
  const char* names[] = {"d", "(g a)", "(ite q (g a) d)"};
  struct Case {
    const char* atom;
    std::vector<std::string> shared;
  };
  const Case cases[] = {
      {"(= d (g a))", {"d", "(g a)"}},
      {"(= (g a) (ite q (g a) d))", {"(g a)", "(ite q (g a) d)"}},
  };
  // The lazy engine: the eager one bit-blasts into a search this test has
  // none of.
  config.theory.bv.eager = false;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.atom);
    TheoryManager m(&config.theory, &tm, nullptr);
    const brox::Term_* atom = term(c.atom);
    m.tell_atom(atom, 1);
    EXPECT_EQ(interface_terms(m, names, 3), c.shared);
    m.retract_atom(atom, 1);
    EXPECT_EQ(m.num_interface_terms(), 0u);
  }
}

// An arithmetic argument of a predicate is shared while arithmetic is on;
// with only EUF and its extensions on there is no one to share it with.
TEST_F(InterfaceTermsTest, NoCombinationWithOneGroup) {
  const brox::Term_* atom = term("(p (+ x (f y)))");
  TheoryManager both(&config.theory, &tm, nullptr);
  both.tell_atom(atom, 1);
  EXPECT_NE(both.num_interface_terms(), 0u);
  config.theory.la.enabled = false;
  config.theory.na.enabled = false;
  config.theory.bv.enabled = false;
  config.theory.fp.enabled = false;
  TheoryManager m(&config.theory, &tm, nullptr);
  m.tell_atom(atom, 1);
  EXPECT_EQ(m.num_interface_terms(), 0u);
}

}  // namespace
