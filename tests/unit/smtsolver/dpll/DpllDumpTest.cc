// The textual views of the engine's state, compared character for character.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "smtsolver/dpll/DpllSolver.h"
#include "smtsolver/foundation/Logger.h"
#include "smtsolver/terms/TermManager.h"

namespace {

using brox::DpllSolver;
using brox::dpll::Clause;
using brox::dpll::Clause_new;
using brox::dpll::Lit;
using brox::dpll::mk_lit;

// Three hand-made clauses cover the variants: a learnt one with the flag letter L, one with the
// letter T, a state and a backtrack variable, and an empty one. The backtrack variable prints as
// -1 unless set, and state 7 prints no letter.
TEST(ClauseText, ShowsIdFlagsLiteralsStateAndBacktrackPoint) {
  const Lit lits[] = {mk_lit(3), mk_lit(5, true)};
  Clause* learnt = Clause_new(false, 17, lits, 2, true, false);
  Clause* extended = Clause_new(true, 4, lits, 2, false, true);
  extended->state() = 4;
  extended->btpoint_var() = 2;
  Clause* empty = Clause_new(true, 0, nullptr, 0, false, false);
  empty->state() = 7;
  std::ostringstream out;
  out << *learnt << "|" << *extended << "|" << *empty;
  EXPECT_EQ(out.str(),
            "C17L(3 ~5) S:A L:-1 lrnt:1)|C4T(3 ~5) S:D L:2 lrnt:0)|C0() S: L:-1 lrnt:0)");
  // The clauses were never given to a solver, so the test gives up their references itself.
  learnt->release();
  extended->release();
  empty->release();
}

// Gives each test a solver whose log goes to a string, each line starting with "L> ". The config
// and the term manager are declared before the solver, which holds on to them, so they outlive it.
struct DumpTest : ::testing::Test {
  brox::Configuration config;
  brox::TermManager tm;
  std::unique_ptr<DpllSolver> solver;
  std::ostringstream logtext;
  brox::Logger logger;
  const brox::Term_* p = nullptr;

  // Also called by hand in a test that changes the config first: the assignment then replaces the
  // solver with one built under the new options.
  void SetUp() override {
    solver = std::make_unique<DpllSolver>(&config.dpll, &tm);
    logger.out = &logtext;
    logger.enable_section("DPLL");
    solver->set_logger(&logger, "DPLL", "L> ");
  }
  // Variables 0..n-1; variable `atom_var` stands for the Boolean constant p.
  void vars(int n, int atom_var) {
    for (int i = 0; i < n; ++i) {
      if (i == atom_var) {
        p = tm.make_constant(tm.make_symbol("p", tm.bool_type));
        int32_t v = -1;
        solver->make_proxy(p, v);
        // The expected texts name variables by number, so the proxy must take the next free one. A
        // failed ASSERT leaves only this helper, not the calling test.
        ASSERT_EQ(v, i);
      } else {
        solver->new_var();
      }
    }
  }
  // Takes its own copy, so the in-place call cannot alter a caller's literals.
  void add(std::vector<Lit> lits) { solver->add_clause_inplace(lits, false, true); }
};

// The units fix 7 false and 2 true, and (~2 ~3) then makes 3 false. The dump needs both verbosity
// 4 and an enabled section, so each condition is tried alone before the two together.
TEST_F(DumpTest, BooleanModelListsAssignedDecisionVariablesAtLevelFour) {
  vars(8, 7);
  add({mk_lit(7, true)});
  add({mk_lit(2)});
  add({mk_lit(2, true), mk_lit(3, true)});
  solver->set_decision_var(3, false);
  // Tautologies mention the remaining variables without restricting their values.
  for (int v : {0, 1, 4, 5, 6}) add({mk_lit(v), mk_lit(v, true)});
  logger.verbosity = 3;
  // The search itself dumps its model too, so only the explicit calls'
  // text counts.
  ASSERT_TRUE(solver->solve(true));
  logtext.str("");
  solver->dump_bool_model();
  EXPECT_EQ(logtext.str(), "");
  logger.verbosity = 4;
  logger.disable_section("DPLL");
  solver->dump_bool_model();
  EXPECT_EQ(logtext.str(), "");
  logger.enable_section("DPLL");
  solver->dump_bool_model();
  const std::string text = logtext.str();
  // rfind with start position 0 can match only at the very beginning, so this tests a prefix
  // without searching the rest.
  EXPECT_EQ(text.rfind("L> BOOLEAN MODEL:\n", 0), 0u) << text;
  // A variable without a term leaves the place after the colon empty.
  EXPECT_NE(text.find("L>   2 : \n"), std::string::npos) << text;
  EXPECT_NE(text.find("L>  ~7 : (not p)\n"), std::string::npos) << text;
  // Variable 3 is false but no decision variable.
  EXPECT_EQ(text.find(" 3 : "), std::string::npos) << text;
}

TEST_F(DumpTest, TrailDumpGivesEveryLevelWithReasons) {
  vars(4, 1);
  add({mk_lit(0, true), mk_lit(1, true)});
  solver->new_decision_level();
  solver->unchecked_enqueue(mk_lit(0), nullptr);
  // Null means no conflict. With 0 true, (~0 ~1) forces ~1 on level 1, and that clause, the first
  // added and so C0, becomes its reason.
  ASSERT_EQ(solver->propagate(), nullptr);
  // A level with nothing on it must still get its heading.
  solver->new_decision_level();
  std::ostringstream all;
  solver->dump_trail(all, false);
  EXPECT_EQ(all.str(),
            "----- 0 -----\n"
            "----- 1 -----\n"
            " 0: <NULL>\n"
            "~1: p <- C0(~0 ~1) S:A L:-1 lrnt:0)\n"
            "----- 2 -----\n"
            "\n");
  std::ostringstream atoms;
  // With the flag set, 0 is left out because no term belongs to it, while ~1 stays because it
  // stands for p.
  solver->dump_trail(atoms, true);
  EXPECT_EQ(atoms.str(),
            "----- 0 -----\n"
            "----- 1 -----\n"
            "~1: p <- C0(~0 ~1) S:A L:-1 lrnt:0)\n"
            "----- 2 -----\n"
            "\n");
}

TEST_F(DumpTest, DebugDumpWritesEveryVariableAndFramesAnEmptySolver) {
  std::ostringstream none;
  // Before any variable exists, the frame must still be complete.
  solver->debug_dump(none);
  EXPECT_EQ(none.str(), "BEGIN DPLL DUMP\n  BEGIN VARS\n  END VARS\nEND DPLL DUMP\n");
  vars(2, 1);
  solver->new_decision_level();
  // Only variable 1 is assigned: it shows level 1 and trail position 0, while the untouched
  // variable 0 shows -1 for both.
  solver->unchecked_enqueue(mk_lit(1, true), nullptr);
  std::ostringstream out;
  solver->debug_dump(out);
  EXPECT_EQ(out.str(),
            "BEGIN DPLL DUMP\n  BEGIN VARS\n"
            "  --- 0 ---\n  reason: 0\n  assigns: l_Undef\n  level: -1\n  term: 0\n"
            "  activity: 0\n  trail_pos: -1\n  polarity: l_Undef\n"
            "  --- 1 ---\n  reason: 0\n  assigns: l_False\n  level: 1\n  term: " +
                std::to_string(p->get_id()) +
                "\n  activity: 0\n  trail_pos: 0\n  polarity: l_Undef\n"
                "  END VARS\nEND DPLL DUMP\n");
  const std::string path = ::testing::TempDir() + "dpll-debug-dump.txt";
  solver->debug_dump(path);
  std::ifstream in(path);
  std::stringstream file;
  file << in.rdbuf();
  // The overload taking a path must write the same text as the stream one, and have it in the file
  // by the time it returns.
  EXPECT_EQ(file.str(), out.str());
  // The comparison above is an EXPECT, so the file is removed even when it fails.
  std::remove(path.c_str());
  // An unwritable path is skipped without a word.
  solver->debug_dump(std::string("/nonexistent-dir/x/dump.txt"));
}

TEST_F(DumpTest, ProofPrintoutSaysWhetherARefutationIsHeld) {
  std::ostringstream out;
  // Nothing has been solved, so there is no refutation to print.
  solver->print_proof(out);
  EXPECT_EQ(out.str(), "ERROR, NO UNSAT PROOF!\n");
}

}  // namespace

// The trail as a script: declarations, then one commented entry per literal;
// a connective gets a fresh stand-in constant, a ghost is commented out.
TEST_F(DumpTest, TrailAsScriptMarksGhostsAndStandsInForConnectives) {
  config.dpll.ghost_filtering = true;
  config.dpll.minimize_model = true;
  // The fixture's solver was built before these options were set, so it is replaced.
  SetUp();
  const brox::DataType* bv4 = tm.get_bv_type(4);
  const brox::Term_* x = tm.make_constant(tm.make_symbol("x", bv4));
  const brox::Term_* y = tm.make_constant(tm.make_symbol("y", bv4));
  const brox::Term_* eq = tm.make_equal(x, y);
  const brox::Term_* q = tm.make_constant(tm.make_symbol("q", tm.bool_type));
  const brox::Term_* r = tm.make_constant(tm.make_symbol("r", tm.bool_type));
  const brox::Term_* both = tm.make_and(q, r);
  vars(1, 0);
  int32_t v = -1;
  solver->make_proxy(eq, v);
  ASSERT_EQ(v, 1);
  solver->make_proxy(both, v);
  ASSERT_EQ(v, 2);
  // The decision 0 alone satisfies this clause, the only one added, which leaves 1 unneeded: it is
  // the literal expected as a ghost.
  add({mk_lit(0), mk_lit(1)});
  solver->new_decision_level();
  solver->unchecked_enqueue(mk_lit(0), nullptr);
  solver->new_decision_level();
  solver->unchecked_enqueue(mk_lit(2, true), nullptr);
  // The implied literal stands first and the other one, ~0, is false, as fits a reason for 1.
  const Lit implied[] = {mk_lit(1), mk_lit(0, true)};
  Clause* reason = Clause_new(false, 9, implied, 2, true, false);
  solver->unchecked_enqueue(mk_lit(1), reason);

  const std::string id_p = std::to_string(p->get_id());
  const std::string id_eq = std::to_string(eq->get_id());
  const std::string id_and = std::to_string(both->get_id());
  std::ostringstream all;
  solver->dump_trail_smtlib(all, false, true);
  const std::string text = all.str();
  // Entries follow the trail order 0, ~2, 1, not the variable numbers. The name _v_ stands in for
  // (and q r), whose negation is asserted.
  const std::string entries = ";;  id: " + id_p + ", lit: 0\n(assert p)\n" + ";;  id: " + id_and +
                              ", lit: ~2\n(assert (not _v_))\n" + ";; GHOST id: " + id_eq +
                              ", lit: 1\n;; (assert (= x y))\n" + "(check-sat)\n";
  // The sizes are unsigned, so a shorter text would wrap the subtraction and make substr throw.
  ASSERT_GE(text.size(), entries.size());
  EXPECT_EQ(text.substr(text.size() - entries.size()), entries) << text;
  // Declarations come before the compared tail and are only searched for, so their order is left
  // open.
  for (const char* decl : {"(declare-fun p () Bool)\n", "(declare-fun x () (_ BitVec 4))\n",
                           "(declare-fun _v_ () Bool)\n"}) {
    EXPECT_NE(text.find(decl), std::string::npos) << decl << text;
  }

  std::ostringstream atoms;
  // The flags are now the other way round: the equality is asserted plainly, without the ghost
  // mark, and p is left out although it has a term, unlike in dump_trail.
  solver->dump_trail_smtlib(atoms, true, false);
  const std::string atom_text = atoms.str();
  const std::string atom_entries = ";;  id: " + id_eq + ", lit: 1\n(assert (= x y))\n(check-sat)\n";
  ASSERT_GE(atom_text.size(), atom_entries.size());
  EXPECT_EQ(atom_text.substr(atom_text.size() - atom_entries.size()), atom_entries) << atom_text;
  EXPECT_EQ(atom_text.find("(assert p)"), std::string::npos) << atom_text;
  // The trail still points to the hand-made reason, so the levels are undone before it is
  // released.
  solver->cancel_until(0);
  reason->release();
}
