// The parts of interpolation on hand-made inputs whose answers are known:
// the group bookkeeping and its backtracking, the per-lemma colours, the
// propositional systems on a one-step refutation, and the splitting of an
// AB-mixed equality through a common term.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "smtsolver/api/quendle.h"
#include "smtsolver/dpll/DpllProof.h"
#include "smtsolver/dpll/DpllSolver.h"
#include "smtsolver/dpll/InterfaceEquality.h"
#include "smtsolver/euf/EqProof.h"
#include "smtsolver/euf/Interpolator.h"
#include "smtsolver/euf/Solver.h"
#include "smtsolver/proofs/AtomClassifier.h"
#include "smtsolver/proofs/EqItpMap.h"
#include "smtsolver/proofs/EqSubstInterpolator.h"
#include "smtsolver/proofs/IeLocalProofBuilder.h"
#include "smtsolver/proofs/Interpolator.h"
#include "smtsolver/proofs/ResolutionChecker.h"
#include "smtsolver/proofs/TheoryAtomClassifier.h"
#include "unit/smtsolver/preprocessing/solver_fixture.h"

namespace {

using brox::Term_;
using brox::itp::AtomClassifier;
using brox::itp::Interpolator;
using brox::itp::TheoryAtomClassifier;
namespace dp = brox::dpll::proof;

struct ItpParts : SolverFixture {
  ItpParts() {
    read(
        "(declare-sort U 0) (declare-fun a () U) (declare-fun c () U) (declare-fun e () U)"
        "(declare-fun f (U) U) (declare-fun x () Bool) (declare-fun u () Int)"
        "(declare-fun w () Int)");
    classifier.dpll = &dpll;
  }
  int32_t var(const std::string& text) {
    int32_t v = -1;
    dpll.make_proxy(term(text), v);
    return v;
  }
  // Two groups, a = c in the first and c = e in the second: a = e is mixed.
  void put_a_in_A_and_e_in_B() {
    classifier.new_group_index();
    classifier.new_group_index();
    classifier.add_atom(var("(= a c)"), 0);
    classifier.add_atom(var("(= c e)"), 1);
  }
  brox::dpll::Clause* clause(std::vector<brox::dpll::Lit> lits) {
    clauses.push_back(brox::dpll::Clause_new(false, 0, lits.data(), lits.size(), false, false));
    return clauses.back();
  }
  ~ItpParts() override {
    for (auto* k : clauses) k->release();
  }

  brox::Configuration config;
  brox::DpllSolver dpll{&config.dpll, &tm};
  AtomClassifier classifier;
  std::vector<brox::dpll::Clause*> clauses;
};

TEST_F(ItpParts, AtomWithoutCurrentGroupIsRefusedAndRecordsNothing) {
  const int32_t v = var("(= a c)");
  try {
    classifier.add_atom(v, -1);
    ADD_FAILURE() << "no error";
  } catch (const AtomClassifier::error& err) {
    EXPECT_EQ(std::string(err.what()), "No interpolation group for atom: " + std::to_string(v));
  }
  EXPECT_EQ(classifier.num_groups(), 0);
  EXPECT_FALSE(classifier.has_atom(v));
}

TEST_F(ItpParts, PopTakesBackAtomsSymbolsAndClauseReferences) {
  classifier.new_group_index();
  const int32_t v0 = var("(= a c)");
  classifier.add_atom(v0, 0);
  classifier.push_backtrack_point();
  const int32_t v1 = var("(= (f a) e)");
  classifier.add_atom(v1, 0);
  brox::dpll::Clause* k = clause({brox::dpll::mk_lit(v1)});
  classifier.add_clause(k, 5);
  EXPECT_EQ(classifier.num_groups(), 6);
  EXPECT_EQ(k->ref_count(), 2u);
  EXPECT_TRUE(classifier.groups[0].symbols.contains(tm.signature->get_symbol("f")));
  classifier.pop_backtrack_point();
  EXPECT_FALSE(classifier.has_atom(v1));
  EXPECT_TRUE(classifier.has_atom(v0, 0));
  EXPECT_FALSE(classifier.groups[0].symbols.contains(tm.signature->get_symbol("f")));
  EXPECT_EQ(classifier.groups[0].symbols[tm.signature->get_symbol("a")], 1u);
  EXPECT_EQ(k->ref_count(), 1u);
  EXPECT_FALSE(classifier.groups[5].clauses.contains(k));
}

// Under shallow points the solver keeps what a popped point made: the pop
// must still take its atoms, symbols and clauses out of the groups, and
// keep them apart until they fit a group again.
TEST_F(ItpParts, PopThatKeepsTheSolversAtomsLeavesStraysPlacedOnlyWhereTheyFit) {
  using brox::dpll::mk_lit;
  classifier.new_group_index();
  classifier.new_group_index();
  const int32_t base = var("(= a c)");
  classifier.add_atom(base, 0);
  classifier.push_backtrack_point();
  const int32_t popped = var("(= (f a) e)");
  classifier.add_atom(popped, 1);
  brox::dpll::Clause* popped_clause = clause({mk_lit(popped)});
  classifier.add_clause(popped_clause, 1);
  const int32_t made = var("(= c e)");   // made inside the point, in no group
  const int32_t only_popped = var("x");  // over a symbol of the popped point alone
  classifier.add_atom(only_popped, 1);
  classifier.pop_backtrack_point(true);
  const brox::Symbol* f = tm.signature->get_symbol("f");
  EXPECT_FALSE(classifier.groups[1].symbols.contains(f));
  EXPECT_FALSE(classifier.has_atom(popped));
  EXPECT_TRUE(classifier.is_stray_atom(popped));
  EXPECT_TRUE(classifier.is_stray_atom(made));
  EXPECT_FALSE(classifier.is_stray_atom(base));
  EXPECT_FALSE(classifier.groups[1].clauses.contains(popped_clause));
  EXPECT_EQ(popped_clause->ref_count(), 2u);

  auto* uses_clause = new dp::ClauseHyp(popped_clause);
  auto* uses_made = new dp::ClauseHyp(clause({mk_lit(made)}));
  classifier.set_A_groups({0});
  EXPECT_FALSE(classifier.covers_refutation(uses_clause));

  // A later formula of the second group over f, a and e: the popped atom
  // fits there, and so does its clause, whose atoms are then all of that
  // group; c = e keeps to neither group's symbols. x, known to no group,
  // joins none: its symbol would look shared once a formula of another
  // group speaks it.
  classifier.add_atom(var("(= (f e) a)"), 1);
  classifier.place_strays();
  EXPECT_TRUE(classifier.is_stray_atom(only_popped));
  for (const AtomClassifier::Group& g : classifier.groups) {
    EXPECT_FALSE(g.symbols.contains(tm.signature->get_symbol("x")));
  }
  EXPECT_TRUE(classifier.has_atom(popped, 1));
  EXPECT_FALSE(classifier.has_atom(popped, 0));
  EXPECT_TRUE(classifier.groups[1].clauses.contains(popped_clause));
  EXPECT_EQ(popped_clause->ref_count(), 3u);  // the test's, the group's and the hypothesis's
  EXPECT_TRUE(classifier.is_stray_atom(made));
  classifier.set_A_groups({0});
  EXPECT_TRUE(classifier.covers_refutation(uses_clause));
  EXPECT_FALSE(classifier.covers_refutation(uses_made));
  brox::proof::unref(uses_clause);
  brox::proof::unref(uses_made);
}

// What the solver records for an assumption's definitions is of B outside
// the numbered groups, whatever the A side; an ordinary pop takes it back,
// a pop that keeps the solver's atoms keeps it.
TEST_F(ItpParts, AssumptionDefinitionsAreOfBOutsideTheNumberedGroups) {
  using brox::dpll::mk_lit;
  classifier.new_group_index();
  classifier.current_group = AtomClassifier::ASSUMED_GROUP;
  classifier.push_backtrack_point();
  const int32_t kept = var("(= a c)");
  classifier.add_atom(kept, -1);
  brox::dpll::Clause* kept_clause = clause({mk_lit(kept)});
  classifier.add_clause(kept_clause, -1);
  classifier.push_backtrack_point();
  const int32_t dropped = var("(= c e)");
  classifier.add_atom(dropped, -1);
  brox::dpll::Clause* dropped_clause = clause({mk_lit(dropped)});
  classifier.add_clause(dropped_clause, -1);
  EXPECT_EQ(classifier.num_groups(), 1);
  EXPECT_EQ(classifier.new_group_index(), 1);
  classifier.set_A_groups({0, 1});
  EXPECT_TRUE(classifier.is_of_B(kept_clause));
  EXPECT_FALSE(classifier.is_of_A(kept_clause));
  EXPECT_TRUE(classifier.atom_is_of_B(kept));
  EXPECT_FALSE(classifier.atom_is_of_A(kept));
  EXPECT_FALSE(classifier.has_atom(kept, 0));
  EXPECT_TRUE(classifier.has_atom(kept));
  classifier.pop_backtrack_point();
  EXPECT_FALSE(classifier.has_atom(dropped));
  EXPECT_EQ(dropped_clause->ref_count(), 1u);
  classifier.pop_backtrack_point(true);
  EXPECT_TRUE(classifier.has_atom(kept));
  EXPECT_FALSE(classifier.is_stray_atom(kept));
  EXPECT_TRUE(classifier.is_of_B(kept_clause));
}

// An assumed atom takes the sides of the formulas that hold it: a lemma that
// placed it in a group by its symbols holds it for no formula there, and
// neither does a formula that a pop took back.
TEST_F(ItpParts, AssumedAtomPlacedByALemmaAloneIsOfB) {
  using brox::dpll::mk_lit;
  put_a_in_A_and_e_in_B();
  const int32_t v = var("(= (f a) c)");
  classifier.add_lemma_atom(v, 0);
  const std::vector<brox::dpll::Lit> assumed{mk_lit(v)};
  auto* root = new dp::AssumptionHyp(clause({mk_lit(v)}));
  struct Case {
    const char* name;
    std::function<void()> step;
    bool of_A;
    bool of_B;
  };
  const Case cases[] = {
      {"lemma alone", [] {}, false, true},
      {"held inside a point, popped",
       [&] {
         classifier.push_backtrack_point();
         classifier.hold_lemma_atom(v, 0);
         classifier.pop_backtrack_point();
       },
       false, true},
      {"held", [&] { classifier.hold_lemma_atom(v, 0); }, true, false},
  };
  for (const Case& c : cases) {
    c.step();
    classifier.set_assumed_atoms(assumed);
    classifier.set_A_groups({0});
    classifier.place_unheld_atoms(root, assumed);
    EXPECT_EQ(classifier.atom_is_of_A(v), c.of_A) << c.name;
    EXPECT_EQ(classifier.atom_is_of_B(v), c.of_B) << c.name;
  }
  brox::proof::unref(root);
}

// A formula of B that repeats one of A makes no clause of its own: its
// atoms are of B for an assumption over them, and for nothing else (the
// refutation's clauses are A's), until a pop takes the formula back.
TEST_F(ItpParts, AtomOfARepeatedFormulaGoesWithBForAnAssumptionOnly) {
  using brox::dpll::mk_lit;
  classifier.new_group_index();
  classifier.new_group_index();
  const int32_t v = var("(= a c)");
  const int32_t other = var("(= c e)");
  classifier.add_atom(v, 0);
  classifier.add_atom(other, 0);
  classifier.push_backtrack_point();
  classifier.current_group = 1;
  classifier.add_formula_atom(v, -1);
  classifier.add_formula_atom(other, -1);
  auto* root = new dp::AssumptionHyp(clause({mk_lit(v)}));
  const std::vector<brox::dpll::Lit> assumed{mk_lit(v)};
  struct Case {
    bool popped;
    bool of_B;
  };
  for (const Case& c : {Case{false, true}, Case{true, false}}) {
    if (c.popped) classifier.pop_backtrack_point();
    classifier.set_assumed_atoms(assumed);
    classifier.set_A_groups({0});
    classifier.place_unheld_atoms(root, assumed);
    EXPECT_TRUE(classifier.atom_is_of_A(v)) << c.popped;
    EXPECT_EQ(classifier.atom_is_of_B(v), c.of_B) << c.popped;
    EXPECT_FALSE(classifier.atom_is_of_B(other)) << c.popped;
    EXPECT_FALSE(classifier.has_atom(v, 1)) << c.popped;
  }
  brox::proof::unref(root);
}

TEST_F(ItpParts, SidesComeFromTheChosenGroupsAndMixednessFromAllGroups) {
  for (int i = 0; i < 3; ++i) classifier.new_group_index();
  const int32_t va = var("(= a c)");
  const int32_t ve = var("(= c e)");
  classifier.add_atom(va, 0);
  classifier.add_atom(ve, 1);
  classifier.add_atom(va, 2);
  classifier.set_A_groups({0, 7, -1});
  EXPECT_TRUE(classifier.atom_is_of_A(va));
  EXPECT_TRUE(classifier.atom_is_of_B(va));
  EXPECT_FALSE(classifier.atom_is_of_A(ve));
  EXPECT_FALSE(classifier.term_is_A_pure(term("e")));
  EXPECT_TRUE(classifier.term_is_B_pure(term("e")));
  EXPECT_FALSE(classifier.term_is_B_pure(term("(f e)")));
  EXPECT_EQ(classifier.get_term_status(term("c")), 1);
  EXPECT_TRUE(classifier.term_is_mixed(term("(= a e)")));
  AtomClassifier two;
  two.dpll = &dpll;
  two.new_group_index();
  two.new_group_index();
  two.add_atom(va, 0);
  two.add_atom(ve, 1);
  EXPECT_FALSE(two.term_is_mixed(term("a")));
  EXPECT_TRUE(two.term_is_mixed(term("(= a e)")));
}

// The arithmetic interface keeps its AB-mixed equalities unexamined while
// the change count stays: every step that can turn a term's mixedness moves
// it (some of these do turn a = e), and queries leave it.
TEST_F(ItpParts, MixednessChangesOnlyWithTheChangeCount) {
  const brox::Term_* ae = term("(= a e)");
  const int32_t v_ac = var("(= a c)");
  const int32_t v_ce = var("(= c e)");
  const int32_t v_ae = var("(= a e)");
  const std::vector<std::pair<std::string, std::function<void()>>> steps = {
      {"two groups", [&] { put_a_in_A_and_e_in_B(); }},
      {"a = e into the first group", [&] { classifier.add_atom(v_ae, 0); }},
      {"a third group", [&] { classifier.new_group_index(); }},
      {"e into the third group, under a backtrack point",
       [&] {
         classifier.push_backtrack_point();
         classifier.add_atom(v_ce, 2);
       }},
      {"a into the third group", [&] { classifier.add_atom(v_ac, 2); }},
      {"the pop", [&] { classifier.pop_backtrack_point(); }},
      {"a group made by its index",
       [&] { classifier.add_clause(clause({brox::dpll::mk_lit(v_ae)}), 4); }},
      {"the first group emptied", [&] { classifier.reset_group(0); }},
  };
  bool flips = false;
  for (const auto& [name, step] : steps) {
    const uint64_t before = classifier.change_count();
    const bool was_mixed = classifier.term_is_mixed(ae);
    step();
    EXPECT_NE(classifier.change_count(), before) << name;
    const uint64_t after = classifier.change_count();
    const bool mixed = classifier.term_is_mixed(ae);
    flips = flips || mixed != was_mixed;
    classifier.set_A_groups({0});
    classifier.get_term_status(ae);
    EXPECT_EQ(classifier.change_count(), after) << name;
  }
  EXPECT_TRUE(flips);
}

TEST_F(ItpParts, AtomOverASymbolOfNoGroupTakesAPreferredOrTheLowestGroupItsOtherSymbolsFit) {
  read("(declare-fun k () U)");
  put_a_in_A_and_e_in_B();
  const struct {
    const char* atom;
    std::vector<int32_t> preferred;
    int32_t group;
  } table[] = {{"(= a k)", {}, 0},      {"(= e k)", {}, 1},     {"(= c k)", {}, 0},
               {"(= (f k) k)", {}, 0},  {"(= a e)", {}, -1},    {"(= a (f e))", {}, -1},
               {"(= c (f k))", {}, 0},  {"(= e (f k))", {}, 1}, {"(= c k)", {1}, 1},
               {"(= a k)", {1}, 0},     {"(= c k)", {0, 1}, 0}, {"(= a e)", {0, 1}, -1},
               {"(= (f k) k)", {1}, 1}, {"(= c k)", {7}, 0}};
  for (const auto& row : table) {
    EXPECT_EQ(classifier.get_group_for_new_symbols(term(row.atom), row.preferred), row.group)
        << row.atom;
  }
}

// A symbol that only the check's assumptions speak is B's: an atom a lemma
// makes over it joins no group by its other symbols (it would lend the
// symbol to that group's side), and the refutation gives it to B when B's
// words cover it, although it fits no single group.
TEST_F(ItpParts, AtomOverASymbolOnlyTheAssumptionsSpeakStaysOutOfTheGroupsAndGoesWithB) {
  using brox::dpll::mk_lit;
  read("(declare-fun k () U) (declare-fun m () U)");
  put_a_in_A_and_e_in_B();
  const int32_t assumed_var = var("(= k e)");
  const std::vector<brox::dpll::Lit> assumed{mk_lit(assumed_var)};
  const struct {
    const char* atom;
    int32_t group;
    int32_t without_assumption;
  } table[] = {
      {"(= (f k) e)", -1, 1}, {"(= a k)", -1, 0}, {"(= e m)", 1, 1}, {"(= (f m) k)", -1, 0}};
  for (const auto& row : table) {
    classifier.set_assumed_atoms(assumed);
    EXPECT_EQ(classifier.get_group_for_new_symbols(term(row.atom), {}), row.group) << row.atom;
    classifier.set_assumed_atoms({});
    EXPECT_EQ(classifier.get_group_for_new_symbols(term(row.atom), {}), row.without_assumption)
        << row.atom;
  }
  const int32_t of_B = var("(= k c)");
  const int32_t over_both = var("(= a k)");
  const int32_t plain_mixed = var("(= a e)");
  auto* root = new dp::ClauseHyp(clause({mk_lit(of_B), mk_lit(over_both), mk_lit(plain_mixed)}));
  classifier.set_assumed_atoms(assumed);
  classifier.set_A_groups({0});
  classifier.place_unheld_atoms(root, assumed);
  EXPECT_TRUE(classifier.atom_is_of_B(of_B));
  EXPECT_FALSE(classifier.atom_is_of_A(of_B));
  for (int32_t v : {over_both, plain_mixed}) {
    EXPECT_FALSE(classifier.atom_is_of_A(v)) << v;
    EXPECT_FALSE(classifier.atom_is_of_B(v)) << v;
  }
  brox::proof::unref(root);
}

TEST_F(ItpParts, TheoryColoursCombineAndSplitMixedEqualities) {
  using S = TheoryAtomClassifier;
  const struct {
    S::status a, b, want;
  } table[] = {{S::AB_COMMON, S::B_LOCAL, S::B_LOCAL},
               {S::A_LOCAL, S::B_LOCAL, S::UNKNOWN},
               {S::UNKNOWN, S::AB_MIXED, S::AB_MIXED},
               {S::A_LOCAL, S::A_LOCAL, S::A_LOCAL}};
  for (const auto& row : table) EXPECT_EQ(S::get_common_status(row.a, row.b), row.want);
  classifier.new_group_index();
  classifier.new_group_index();
  classifier.add_atom(var("(= a c)"), 0);
  classifier.add_atom(var("(= c e)"), 1);
  classifier.set_A_groups({0});
  const int32_t mixed = var("(= a e)");
  TheoryAtomClassifier tc(&classifier);
  tc.add_clause(*clause({brox::dpll::mk_lit(mixed)}), true);
  EXPECT_EQ(tc.classify_atom(term("a")), S::A_LOCAL);
  EXPECT_EQ(tc.classify_atom(term("e")), S::B_LOCAL);
  EXPECT_EQ(tc.classify(term("(= a e)"), false), S::AB_MIXED);
  EXPECT_EQ(tc.classify(term("(f e)"), false), S::UNKNOWN);
  EXPECT_EQ(tc.classify(term("(+ 1 2)"), false), S::AB_COMMON);
  const TheoryAtomClassifier flipped = tc.flip();
  EXPECT_EQ(flipped.classify_atom(term("a")), S::B_LOCAL);
  EXPECT_EQ(flipped.classify_atom(tm.true_term), S::AB_COMMON);
  EXPECT_EQ(tc.to_str(static_cast<S::status>(7)), "UNKNOWN");
}

// A = {x}, B = {not x}: one resolution on x.
TEST_F(ItpParts, OneStepRefutationGivesTheSharedVariableInEverySystem) {
  classifier.new_group_index();
  classifier.new_group_index();
  const int32_t v = var("x");
  classifier.add_atom(v, 0);
  classifier.add_atom(v, 1);
  brox::dpll::Clause* ka = clause({brox::dpll::mk_lit(v)});
  brox::dpll::Clause* kb = clause({brox::dpll::mk_lit(v, true)});
  classifier.add_clause(ka, 0);
  classifier.add_clause(kb, 1);
  classifier.set_A_groups({0});
  auto* root = new dp::BooleanResolutionChain(new dp::ClauseHyp(ka));
  root->add_to_chain(brox::dpll::mk_lit(v, true), new dp::ClauseHyp(kb));
  Interpolator itp(&dpll, nullptr, &classifier);
  for (auto a : {Interpolator::MCMILLAN, Interpolator::SYMMETRIC, Interpolator::MCMILLAN_PRIME}) {
    EXPECT_EQ(itp.get_interpolant(root, a), term("x")) << a;
  }
  try {
    itp.get_interpolant(root, static_cast<Interpolator::Algorithm>(3));
    ADD_FAILURE() << "no error";
  } catch (const Interpolator::error& err) {
    EXPECT_STREQ(err.what(), "Unclassified pivot variable");
  }
  brox::proof::unref(root);
}

TEST_F(ItpParts, IeLocalChainWithNegativePivotIsRefused) {
  classifier.new_group_index();
  classifier.new_group_index();
  classifier.add_atom(var("(= a c)"), 0);
  classifier.add_atom(var("(= c e)"), 1);
  classifier.set_A_groups({0});
  const int32_t mixed = var("(= a e)");
  auto* root = new dp::BooleanResolutionChain(new dp::ClauseHyp(clause({})));
  root->add_to_chain(brox::dpll::mk_lit(mixed, true), new dp::ClauseHyp(clause({})));
  Interpolator itp(&dpll, nullptr, &classifier);
  try {
    itp.get_interpolant(root, Interpolator::MCMILLAN);
    ADD_FAILURE() << "no error";
  } catch (const Interpolator::error& err) {
    EXPECT_STREQ(err.what(), "can't build ie-local interpolant");
  }
  brox::proof::unref(root);
}

// `local` refutes its leaves; then visit(chain, i) for every step i of
// every resolution chain below it.
template <class Visit>
void check_refutation_steps(const dp::BooleanResolutionChain* local, Visit visit) {
  brox::proof::ResolutionChecker checker([](brox::dpll::Lit) { return false; },
                                         [](const brox::dpll::Clause&) { return false; });
  EXPECT_EQ(checker.check_refutation(local), "");
  std::vector<const brox::proof::Proof*> todo{local};
  while (!todo.empty()) {
    const auto* chain = dynamic_cast<const dp::BooleanResolutionChain*>(todo.back());
    todo.pop_back();
    if (chain == nullptr) continue;
    todo.push_back(chain->first);
    for (size_t i = 0; i < chain->steps.size(); ++i) {
      todo.push_back(chain->steps[i].second);
      visit(*chain, i);
    }
  }
}

// `local` refutes its leaves and every resolution on m is the first step of
// a chain over two leaves, on the positive literal.
void expect_mixed_resolutions_on_leaves(const dp::BooleanResolutionChain* local, int32_t m) {
  int mixed_steps = 0;
  check_refutation_steps(local, [&](const dp::BooleanResolutionChain& chain, size_t i) {
    if (brox::dpll::lit_var(chain.steps[i].first) != m) return;
    ++mixed_steps;
    EXPECT_EQ(i, 0u);
    EXPECT_FALSE(brox::dpll::lit_sign(chain.steps[i].first));
    EXPECT_NE(dynamic_cast<const dp::ClauseHyp*>(chain.first), nullptr);
    EXPECT_NE(dynamic_cast<const dp::ClauseHyp*>(chain.steps[i].second), nullptr);
  });
  EXPECT_GT(mixed_steps, 0);
}

// {m, x}, {not x}, {not m} refuted with the mixed pivot m resolved last:
// the ie-local form resolves on m first, between the two leaves, and is
// still a refutation of the same leaves; a proof without a mixed pivot
// comes back as it is.
TEST_F(ItpParts, MixedResolutionsAreRaisedToTheLeaves) {
  using brox::dpll::mk_lit;
  classifier.new_group_index();
  classifier.new_group_index();
  classifier.add_atom(var("(= a c)"), 0);
  classifier.add_atom(var("(= c e)"), 1);
  const int32_t x = var("x");
  classifier.add_atom(x, 0);
  classifier.set_A_groups({0});
  const int32_t m = var("(= a e)");
  auto* root = new dp::BooleanResolutionChain(new dp::ClauseHyp(clause({mk_lit(m), mk_lit(x)})));
  root->add_to_chain(mk_lit(x, true), new dp::ClauseHyp(clause({mk_lit(x, true)})));
  root->add_to_chain(mk_lit(m, true), new dp::ClauseHyp(clause({mk_lit(m, true)})));
  brox::itp::IeLocalProofBuilder builder(&classifier);
  dp::BooleanResolutionChain* local = builder.make_ie_local(root);
  ASSERT_NE(local, nullptr);
  ASSERT_NE(local, root);
  expect_mixed_resolutions_on_leaves(local, m);
  brox::proof::unref(local);
  builder.reset();

  auto* plain = new dp::BooleanResolutionChain(new dp::ClauseHyp(clause({mk_lit(x)})));
  plain->add_to_chain(mk_lit(x, true), new dp::ClauseHyp(clause({mk_lit(x, true)})));
  const int32_t refs = plain->refcount;
  dp::BooleanResolutionChain* same = builder.make_ie_local(plain);
  EXPECT_EQ(same, plain);
  EXPECT_EQ(plain->refcount, refs + 1);
  brox::proof::unref(same);
  brox::proof::unref(plain);
  brox::proof::unref(root);
}

// A selected chain below another selected chain: {x, y} from {m, x} and
// {not m, y}, then refuted with {not x}, {not y, m} and {not m}. Raising the
// upper chain meets the lower one's binary form, which is raised already and
// keeps its raised form instead of being raised to a second, new chain.
TEST_F(ItpParts, SelectedChainBelowASelectedChainIsRaisedOnce) {
  using brox::dpll::mk_lit;
  put_a_in_A_and_e_in_B();
  const int32_t x = var("x");
  const int32_t y = var("(= u w)");
  classifier.add_atom(x, 0);
  classifier.add_atom(y, 1);
  classifier.set_A_groups({0});
  const int32_t m = var("(= a e)");
  auto* lower = new dp::BooleanResolutionChain(new dp::ClauseHyp(clause({mk_lit(m), mk_lit(x)})));
  lower->add_to_chain(mk_lit(m, true), new dp::ClauseHyp(clause({mk_lit(m, true), mk_lit(y)})));
  auto* root = new dp::BooleanResolutionChain(lower);
  root->add_to_chain(mk_lit(x, true), new dp::ClauseHyp(clause({mk_lit(x, true)})));
  root->add_to_chain(mk_lit(y, true), new dp::ClauseHyp(clause({mk_lit(y, true), mk_lit(m)})));
  root->add_to_chain(mk_lit(m, true), new dp::ClauseHyp(clause({mk_lit(m, true)})));
  brox::itp::IeLocalProofBuilder builder(&classifier);
  dp::BooleanResolutionChain* local = builder.make_ie_local(root);
  ASSERT_NE(local, nullptr);
  expect_mixed_resolutions_on_leaves(local, m);
  brox::proof::unref(local);
  brox::proof::unref(root);
}

// {m, not y} resolved with {y} (from {y, x} and {not x}) is shared by two
// resolutions on the mixed m, with {not m, y} and with {not m, y, z}; both
// premises of m already hold y, so each raised form is {y}'s own proof, and
// the second chain takes the raised {y} as the first left it.
TEST_F(ItpParts, PremiseSharedByTwoRaisedChainsKeepsItsRaisedForm) {
  using brox::dpll::mk_lit;
  put_a_in_A_and_e_in_B();
  const int32_t x = var("x");
  const int32_t y = var("(= u w)");
  const int32_t z = var("(= u 1)");
  classifier.add_atom(x, 0);
  classifier.add_atom(y, 1);
  classifier.add_atom(z, 1);
  classifier.set_A_groups({0});
  const int32_t m = var("(= a e)");
  auto hyp = [&](std::initializer_list<brox::dpll::Lit> lits) {
    return new dp::ClauseHyp(clause(lits));
  };
  auto* q = new dp::BooleanResolutionChain(hyp({mk_lit(y), mk_lit(x)}));
  q->add_to_chain(mk_lit(x, true), hyp({mk_lit(x, true)}));
  auto* side = new dp::BooleanResolutionChain(hyp({mk_lit(m), mk_lit(y, true)}));
  side->add_to_chain(mk_lit(y), q);
  auto* n1 = new dp::BooleanResolutionChain(brox::proof::ref(side));
  n1->add_to_chain(mk_lit(m, true), hyp({mk_lit(m, true), mk_lit(y)}));
  auto* n2 = new dp::BooleanResolutionChain(side);
  n2->add_to_chain(mk_lit(m, true), hyp({mk_lit(m, true), mk_lit(y), mk_lit(z)}));
  // {y, z}, {not y}, {not z, not y}, then {y} from n1.
  auto* root = new dp::BooleanResolutionChain(n2);
  root->add_to_chain(mk_lit(y, true), hyp({mk_lit(y, true)}));
  root->add_to_chain(mk_lit(z, true), hyp({mk_lit(z, true), mk_lit(y, true)}));
  root->add_to_chain(mk_lit(y), n1);
  brox::itp::IeLocalProofBuilder builder(&classifier);
  dp::BooleanResolutionChain* local = builder.make_ie_local(root);
  ASSERT_NE(local, nullptr);
  check_refutation_steps(local, [&](const dp::BooleanResolutionChain& chain, size_t i) {
    EXPECT_NE(brox::dpll::lit_var(chain.steps[i].first), m);
  });
  brox::proof::unref(local);
  brox::proof::unref(root);
}

// {m2, m} and {not m2} resolved on the mixed m2, then with {not m} on the
// mixed m: raising m past m2 leaves a resolution on m2 over a derived
// clause, and that one is made on the positive literal too, the only form
// the ie-local interpolation reads.
TEST_F(ItpParts, RaisedMixedResolutionsAreOnPositiveLiterals) {
  using brox::dpll::mk_lit;
  put_a_in_A_and_e_in_B();
  classifier.add_atom(var("(= u 1)"), 0);
  classifier.add_atom(var("(= w 3)"), 1);
  classifier.set_A_groups({0});
  const int32_t m = var("(= a e)");
  const int32_t m2 = var("(= u w)");
  auto* lower = new dp::BooleanResolutionChain(new dp::ClauseHyp(clause({mk_lit(m2), mk_lit(m)})));
  lower->add_to_chain(mk_lit(m2, true), new dp::ClauseHyp(clause({mk_lit(m2, true)})));
  auto* root = new dp::BooleanResolutionChain(lower);
  root->add_to_chain(mk_lit(m, true), new dp::ClauseHyp(clause({mk_lit(m, true)})));
  brox::itp::IeLocalProofBuilder builder(&classifier);
  dp::BooleanResolutionChain* local = builder.make_ie_local(root);
  ASSERT_NE(local, nullptr);
  check_refutation_steps(local, [](const dp::BooleanResolutionChain& chain, size_t i) {
    const brox::dpll::Lit l = chain.steps[i].first;
    EXPECT_FALSE(brox::dpll::lit_sign(l)) << brox::dpll::lit_var(l);
  });
  brox::proof::unref(local);
  brox::proof::unref(root);
}

// a = e with a in A and e in B, proved through a = c (A) and c = e (B): the
// split goes through c. A failed split leaves the private engine as it was.
TEST_F(ItpParts, MixedEqualitySplitsThroughTheCommonTermAndFailuresLeaveNoTrace) {
  classifier.new_group_index();
  classifier.new_group_index();
  classifier.add_atom(var("(= a c)"), 0);
  classifier.add_atom(var("(= c e)"), 1);
  classifier.add_atom(var("(= u 1)"), 0);
  classifier.add_atom(var("(= u 2)"), 0);
  classifier.add_atom(var("(= w 3)"), 1);
  classifier.set_A_groups({0});
  TheoryAtomClassifier tc(&classifier);
  for (const char* t : {"(= a c)", "(= c e)", "(= u 1)", "(= u 2)", "(= w 3)"}) tc.add_atom(var(t));
  brox::euf::Solver engine(&tm);
  brox::euf::Interpolator interpolator(&tm, &engine);
  brox::itp::EqItpMap map(&tm);

  auto hyp = [&](const char* a) {
    const Term_* t = term(a);
    return new brox::euf::EqHyp(t->get_child(0), t->get_child(1), t);
  };
  auto* bad_path = new brox::euf::EqTrans(term("u"), term("w"));
  bad_path->steps.push_back(hyp("(= u 1)"));
  bad_path->steps.push_back(hyp("(= u 2)"));
  auto* bad = new brox::euf::EqNeq(term("(= u w)"), bad_path, nullptr);
  try {
    interpolator.split_mixed_proof(&tc, bad, map);
    ADD_FAILURE() << "no error";
  } catch (const brox::euf::Interpolator::error& err) {
    EXPECT_STREQ(err.what(), "unexpected conflict in splitting a proof");
  }
  brox::proof::unref(bad);

  auto* path = new brox::euf::EqTrans(term("a"), term("e"));
  path->steps.push_back(hyp("(= a c)"));
  path->steps.push_back(hyp("(= c e)"));
  auto* conflict = new brox::euf::EqNeq(term("(= a e)"), path, nullptr);
  auto [first, second] = interpolator.split_mixed_proof(&tc, conflict, map);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  auto* half_a = dynamic_cast<brox::euf::EqNeq*>(first);
  auto* half_b = dynamic_cast<brox::euf::EqNeq*>(second);
  ASSERT_NE(half_a, nullptr);
  ASSERT_NE(half_b, nullptr);
  EXPECT_EQ(half_a->atom, brox::make_interface_equality(&tm, term("a"), term("c")));
  EXPECT_EQ(half_b->atom, brox::make_interface_equality(&tm, term("e"), term("c")));
  const brox::itp::EqItpInfo* info = map.find(term("(= a e)"));
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->A, term("a"));
  EXPECT_EQ(info->B, term("e"));
  EXPECT_EQ(info->C, term("c"));
  EXPECT_EQ(tc.classify_atom(half_a->atom), TheoryAtomClassifier::A_LOCAL);
  EXPECT_EQ(tc.classify_atom(half_b->atom), TheoryAtomClassifier::B_LOCAL);
  brox::proof::unref(first);
  brox::proof::unref(second);
  brox::proof::unref(conflict);
}

}  // namespace

namespace {

// Equality substitution on a fixed colouring of atoms (a A-local, d
// B-local, c and e common; numerals common to both sides). The theory
// classifier colours the terms of each case from its conflict clause.
struct EqSubst : ItpParts {
  EqSubst() {
    read("(declare-fun d () U)");
    classifier.new_group_index();
    classifier.new_group_index();
    for (const char* atom : {"(= a c)", "(= (f a) e)", "(= (f a) c)"}) {
      classifier.add_atom(var(atom), 0);
    }
    for (const char* atom : {"(= (f c) e)", "(= d c)", "(= d e)"}) {
      classifier.add_atom(var(atom), 1);
    }
    classifier.set_A_groups({0});
  }
  brox::TheoryLit lit(const std::string& text) {
    if (text.rfind("(not ", 0) == 0) return brox::TheoryLit(term(text)->get_child(0), true);
    return brox::TheoryLit(term(text));
  }
  const Term_* interpolant(std::vector<std::string> a, std::vector<std::string> b) {
    std::vector<brox::TheoryLit> al, bl;
    for (const auto& t : a) al.push_back(lit(t));
    for (const auto& t : b) bl.push_back(lit(t));
    // The theory classifier learns the terms of the conflict from its clause.
    std::vector<brox::dpll::Lit> conflict;
    for (const auto* side : {&al, &bl}) {
      for (const brox::TheoryLit& l : *side) {
        int32_t v = -1;
        dpll.make_proxy(l.atom(), v);
        conflict.push_back(brox::dpll::mk_lit(v, !l.negative()));
      }
    }
    TheoryAtomClassifier tc(&classifier);
    tc.add_clause(*clause(conflict), false);
    brox::itp::EqSubstInterpolator itp(&tm, &tc);
    return itp.get_interpolant(al, bl);
  }
};

TEST_F(EqSubst, SidesAreRewrittenOverCommonRepresentativesOrGiveNoInterpolant) {
  // The local constant is replaced by its common class member.
  EXPECT_EQ(interpolant({"(= a c)", "(not (= (f a) e))"}, {"(= (f c) e)"}),
            term("(not (= (f c) e))"));
  // A's literals keep a local non-constant term; B's are rewritten and the
  // conjunction negated.
  EXPECT_EQ(interpolant({"(= (f a) e)", "(= (f a) c)"}, {"(= d c)", "(not (= d e))"}),
            term("(not (not (= c e)))"));
  // Both sides keep a local constant: no interpolant, never a guessed one.
  EXPECT_EQ(interpolant({"(not (= a c))"}, {"(not (= d c))"}), nullptr);
}

TEST_F(EqSubst, SideInconsistentByCongruenceAloneGivesAConstant) {
  EXPECT_EQ(interpolant({"(= u 1)", "(= u 2)"}, {"(not (= d c))"}), tm.false_term);
  EXPECT_EQ(interpolant({"(not (= a c))"}, {"(= w 1)", "(= w 2)"}), tm.true_term);
}

}  // namespace

namespace {

// i1 + i2 = j1 + j2 with the i A-local and the j B-local, by congruence over
// the common k (Int) and q (Real): the re-asserted hypotheses leave the two
// sums in different classes of the private engine, which stops the process
// when asked to explain them. The split is refused as an error instead, and
// records nothing.
TEST_F(ItpParts, SplitWhoseSidesStayApartIsAnError) {
  read(
      "(declare-fun i1 () Int) (declare-fun i2 () Int) (declare-fun j1 () Int)"
      "(declare-fun j2 () Int) (declare-fun k () Int) (declare-fun q () Real)");
  const Term_* i2_q = tm.make_equal(term("i2"), term("q"));
  const Term_* q_j2 = tm.make_equal(term("q"), term("j2"));
  auto proxy = [&](const Term_* t) {
    int32_t v = -1;
    dpll.make_proxy(t, v);
    return v;
  };
  classifier.new_group_index();
  classifier.new_group_index();
  classifier.add_atom(var("(= i1 k)"), 0);
  classifier.add_atom(proxy(i2_q), 0);
  classifier.add_atom(var("(= k j1)"), 1);
  classifier.add_atom(proxy(q_j2), 1);
  classifier.set_A_groups({0});
  TheoryAtomClassifier tc(&classifier);
  for (const Term_* t : {term("(= i1 k)"), i2_q, term("(= k j1)"), q_j2}) tc.add_atom(proxy(t));
  brox::euf::Solver engine(&tm);
  brox::euf::Interpolator interpolator(&tm, &engine);
  brox::itp::EqItpMap map(&tm);

  auto hyp = [](const Term_* t) {
    return new brox::euf::EqHyp(t->get_child(0), t->get_child(1), t);
  };
  auto chain = [&](const Term_* first, const Term_* second) {
    auto* p = new brox::euf::EqTrans(first->get_child(0), second->get_child(1));
    p->steps = {hyp(first), hyp(second)};
    return p;
  };
  const Term_* atom = term("(= (+ i1 i2) (+ j1 j2))");
  auto* congr = new brox::euf::EqCongr(atom->get_child(0), atom->get_child(1));
  congr->args = {chain(term("(= i1 k)"), term("(= k j1)")), chain(i2_q, q_j2)};
  auto* conflict = new brox::euf::EqNeq(atom, congr, nullptr);
  try {
    interpolator.split_mixed_proof(&tc, conflict, map);
    ADD_FAILURE() << "no error";
  } catch (const brox::euf::Interpolator::error& err) {
    EXPECT_STREQ(err.what(), "unexpected consistency in splitting a proof");
  }
  EXPECT_EQ(map.find(atom), nullptr);
  brox::proof::unref(conflict);
}

// The tracing listings of the equality interpolator, on a graph with an
// empty main path and a congruence edge whose second arguments are one term,
// and a congruence proof with a trivial argument.
TEST_F(ItpParts, EqualityInterpolatorListingsShowEmptyPathsAndTrivialArguments) {
  brox::euf::Solver engine(&tm);
  brox::euf::Interpolator interpolator(&tm, &engine);
  using Edge = brox::euf::Interpolator::EufItpEdge;
  const Edge congr{term("(f a)"), term("(f c)")};
  const Edge step{term("a"), term("c")};
  brox::euf::Interpolator::EufItpGraph graph;
  graph.parents[congr] = {new brox::euf::Interpolator::Path{step}, nullptr};
  graph.colors[step] = true;
  EXPECT_EQ(interpolator.graph_to_str(graph),
            "BEGIN GRAPH\n[ ]\nPARENTS\n((f a) -- (f c)) := {\n    [ (a -- c) ]\n    [ ]\n  }\n"
            "EDGE COLORS\n(a -- c) B\nEND GRAPH\n");

  auto* proof = new brox::euf::EqCongr(term("(f a)"), term("(f c)"));
  proof->args = {nullptr, new brox::euf::EqHyp(term("a"), term("c"), term("(= a c)"))};
  testing::internal::CaptureStdout();
  interpolator.dump_proof(proof);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "(EQCONGR: <(f a) : (f c)>\n (REFL)\n (EQHYP: (= a c)))\n");
  delete proof;
}

}  // namespace

namespace {

// The root the equality-substitution engine keeps when two classes merge,
// over a (A-local), d (B-local), c, e and (f c) (common) and the numeral 1:
// numerals first, then a common term, then the larger class; on a tie the
// first root stays. A node that is not a term's is chosen by size alone.
TEST_F(EqSubst, MergedClassesKeepNumeralsThenCommonTermsThenTheLargerClass) {
  TheoryAtomClassifier tc(&classifier);
  for (const char* atom :
       {"(= a c)", "(= (f a) e)", "(= (f a) c)", "(= (f c) e)", "(= d c)", "(= d e)"}) {
    tc.add_atom(var(atom));
  }
  for (const char* t : {"c", "e", "(f c)"}) {
    ASSERT_EQ(tc.classify(term(t), false), TheoryAtomClassifier::AB_COMMON) << t;
  }
  for (const char* t : {"a", "d"}) {
    ASSERT_NE(tc.classify(term(t), false), TheoryAtomClassifier::AB_COMMON) << t;
  }
  brox::itp::EqSubstItpRootSelector select(&tm, &tc);
  struct Case {
    const char* x;
    uint32_t x_size;
    const char* y;
    uint32_t y_size;
    const char* root;
  };
  const Case cases[] = {
      {"a", 3, "c", 2, "c"},     {"c", 1, "a", 6, "c"}, {"c", 3, "e", 5, "e"},
      {"e", 5, "(f c)", 3, "e"}, {"c", 4, "e", 4, "c"}, {"e", 4, "c", 4, "e"},
      {"a", 2, "d", 2, "a"},     {"d", 2, "a", 3, "a"}, {"a", 7, "1", 1, "1"},
      {"1", 1, "(f c)", 9, "1"}, {"c", 8, "1", 1, "1"},
  };
  for (const Case& k : cases) {
    brox::euf::EqNode nx(1);
    brox::euf::EqNode ny(2);
    nx.init(1, term(k.x), nullptr, nullptr, brox::euf::EqNode::TERM);
    ny.init(2, term(k.y), nullptr, nullptr, brox::euf::EqNode::TERM);
    nx.set_class_size(k.x_size);
    ny.set_class_size(k.y_size);
    brox::euf::EqNode* x = &nx;
    brox::euf::EqNode* y = &ny;
    select(x, y);
    EXPECT_EQ(x->term, term(k.root))
        << k.x << "/" << k.x_size << " with " << k.y << "/" << k.y_size;
    EXPECT_EQ(y->term, x == &nx ? term(k.y) : term(k.x));
  }
  // Nodes of no term: the larger class, and on a tie the first.
  for (const auto& [x_size, y_size, first_stays] :
       {std::tuple{1u, 2u, false}, std::tuple{2u, 1u, true}, std::tuple{3u, 3u, true}}) {
    brox::euf::EqNode nx(1, nullptr, nullptr, brox::euf::EqNode::CONS);
    brox::euf::EqNode ny(2, nullptr, nullptr, brox::euf::EqNode::CONS);
    nx.set_class_size(x_size);
    ny.set_class_size(y_size);
    brox::euf::EqNode* x = &nx;
    brox::euf::EqNode* y = &ny;
    select(x, y);
    EXPECT_EQ(x == &nx, first_stays) << x_size << " with " << y_size;
  }
}

}  // namespace

namespace {

// The equality interpolator's check files, read back and decided: for an
// interpolant both are unsatisfiable, which they are only when every
// constraint went to its side (the negated atom of a common equality to B,
// of an A-local one to A); a formula that is no interpolant leaves B's file
// satisfiable. The files are numbered from 001 in the working directory.
TEST_F(ItpParts, InterpolationCheckFilesAreUnsatisfiableForAnInterpolant) {
  classifier.new_group_index();
  classifier.new_group_index();
  classifier.add_atom(var("(= a c)"), 0);
  classifier.add_atom(var("(= a e)"), 0);
  classifier.add_atom(var("(= c e)"), 1);
  classifier.set_A_groups({0});
  TheoryAtomClassifier tc(&classifier);
  for (const char* t : {"(= a c)", "(= a e)", "(= c e)"}) tc.add_atom(var(t));
  // As a theory lemma may make it: an atom of both sides.
  tc.add_A_atom(term("(= c e)"));
  ASSERT_EQ(tc.classify_atom(term("(= c e)")), TheoryAtomClassifier::AB_COMMON);
  ASSERT_EQ(tc.classify_atom(term("(= a c)")), TheoryAtomClassifier::A_LOCAL);
  brox::euf::Solver engine(&tm);
  brox::euf::Interpolator interpolator(&tm, &engine);
  interpolator.set_classifier(&tc);
  auto conflict = [&](const char* atom, const char* first, const char* second) {
    const Term_* eq = term(atom);
    auto* path = new brox::euf::EqTrans(eq->get_child(0), eq->get_child(1));
    for (const char* h : {first, second}) {
      const Term_* t = term(h);
      path->steps.push_back(new brox::euf::EqHyp(t->get_child(0), t->get_child(1), t));
    }
    return new brox::euf::EqNeq(eq, path, nullptr);
  };
  const auto dir =
      std::filesystem::temp_directory_path() / ("itp-check-" + std::to_string(::getpid()));
  std::filesystem::create_directory(dir);
  const auto home = std::filesystem::current_path();
  struct Back {
    std::filesystem::path home, dir;
    ~Back() {
      std::filesystem::current_path(home);
      std::filesystem::remove_all(dir);
    }
  } back{home, dir};
  std::filesystem::current_path(dir);
  // c = a = e refutes c != e, an atom common to both sides.
  auto* common = conflict("(= c e)", "(= a c)", "(= a e)");
  interpolator.debug_dump_interpolation_check(common, term("(= c e)"));
  // a = e = c refutes a != c, an A-local atom; c = e is B's.
  auto* local = conflict("(= a c)", "(= a e)", "(= c e)");
  interpolator.debug_dump_interpolation_check(local, term("(not (= c e))"));
  interpolator.debug_dump_interpolation_check(common, tm.true_term);
  brox::proof::unref(common);
  brox::proof::unref(local);

  auto decide = [](const std::string& name) {
    std::ifstream in(name);
    if (!in) return std::string("missing");
    std::stringstream text;
    text << in.rdbuf();
    brox_config cfg = brox_create_config();
    brox_env env = brox_create_env(cfg);
    const brox_term f = brox_from_smtlib1(env, text.str().c_str());
    std::string answer = "unreadable";
    if (!BROX_ERROR_TERM(f)) {
      brox_assert_formula(env, f);
      answer = brox_solve(env) == BROX_UNSAT ? "unsat" : "sat";
    }
    brox_destroy_env(env);
    brox_destroy_config(cfg);
    return answer;
  };
  EXPECT_EQ(decide("euf_a_imp_itp.001.smt"), "unsat");
  EXPECT_EQ(decide("euf_b_and_itp.001.smt"), "unsat");
  EXPECT_EQ(decide("euf_a_imp_itp.002.smt"), "unsat");
  EXPECT_EQ(decide("euf_b_and_itp.002.smt"), "unsat");
  EXPECT_EQ(decide("euf_a_imp_itp.003.smt"), "unsat");
  EXPECT_EQ(decide("euf_b_and_itp.003.smt"), "sat");
  EXPECT_EQ(decide("euf_a_imp_itp.004.smt"), "missing");
}

}  // namespace
