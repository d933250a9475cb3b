// The axiom-instantiation array engine: its counted registry of array terms,
// write, constant-array, read-over-write and extensionality lemmas over an
// EUF congruence solver (local ones through an interpolation classifier),
// lemma retraction and the trace.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "smtsolver/arr/Solver.h"
#include "smtsolver/dpll/InterfaceEquality.h"
#include "smtsolver/dpll/DpllSolver.h"
#include "smtsolver/euf/Solver.h"
#include "smtsolver/foundation/Logger.h"
#include "smtsolver/preprocessing/PolarityChecker.h"
#include "smtsolver/terms/NoSimplify.h"
#include "unit/smtsolver/arr/arr_fixture.h"

namespace {

using brox::Term_;
using brox::TheoryLit;

using Lemmas = std::vector<std::vector<std::string>>;

struct AxiomSolverTest : ArrFixture {
  // Tells the atom to the congruence solver and the engine and asserts it
  // with the polarity.
  const Term_* assert_into(brox::euf::Solver& cc, brox::arr::Solver& s, const std::string& text,
                           bool positive = true) {
    const Term_* atom = term(text);
    cc.tell_atom(atom);
    s.tell_atom(atom);
    cc.push_constraint(atom, positive);
    return atom;
  }
  const Term_* assert_atom(const std::string& text, bool positive = true) {
    return assert_into(euf, solver, text, positive);
  }
  void tell(const Term_* atom) {
    euf.tell_atom(atom);
    solver.tell_atom(atom);
  }
  // Every queued lemma, drained; their flags go to `flags` when given.
  Lemmas drain(brox::arr::Solver& s, std::vector<int32_t>* flags = nullptr) {
    Lemmas out;
    std::vector<TheoryLit> lits;
    while (s.has_lemmas()) {
      const int32_t f = s.get_lemma(lits).flags;
      if (flags != nullptr) flags->push_back(f);
      out.push_back(clause(lits));
    }
    return out;
  }
  Lemmas drain() { return drain(solver); }
  // The lemmas of one complete check, those queued by the tells left out.
  Lemmas check_lemmas(brox::arr::Solver& s, std::vector<int32_t>* flags = nullptr) {
    drain(s);
    s.set_ready(true);
    s.check(false);
    return drain(s, flags);
  }
  brox::euf::Solver euf{&tm};
  brox::arr::Solver solver{&config.theory.arr, &tm, &euf};
};

TEST_F(AxiomSolverTest, RegistryCountsTellsAndDropsConstBaseWithLastWrite) {
  const Term_* atom = term("(= b (store (store ((as const (Array Int Int)) 0) i x) j y))");
  const Term_* cst = term("((as const (Array Int Int)) 0)");
  const Term_* w1 = term("(store ((as const (Array Int Int)) 0) i x)");
  const Term_* w2 = term("(store (store ((as const (Array Int Int)) 0) i x) j y)");
  solver.tell_atom(atom);
  solver.tell_atom(atom);
  EXPECT_EQ(solver.get_const_base().find(w1)->second, cst);
  EXPECT_EQ(solver.get_const_base().find(w2)->second, cst);
  EXPECT_EQ(solver.get_array_terms().count(w2), 2u);
  solver.retract_atom(atom);
  EXPECT_EQ(solver.get_const_base().size(), 3u);
  EXPECT_EQ(solver.get_array_terms().count(w2), 1u);
  solver.retract_atom(atom);
  EXPECT_TRUE(solver.get_const_base().empty());
  EXPECT_TRUE(solver.get_array_terms().empty());
}

// An application told by two atoms keeps its arrays as function arguments
// until both are retracted: a pop that retracts the atoms of its scope must
// not take the argument from an atom outside it, whose arrays the argument
// test still has to keep apart.
TEST_F(AxiomSolverTest, FunctionArgumentsStayUntilTheirLastAtomGoes) {
  const Term_* app = term("(f a b)");
  const Term_* outer = term("(= (f a b) x)");
  const Term_* inner = term("(= (f a b) y)");
  solver.tell_atom(outer);
  solver.tell_atom(inner);
  solver.retract_atom(inner);
  const auto& args = solver.get_fun_arg_arrays();
  for (const char* array : {"a", "b"}) {
    ASSERT_TRUE(args.contains(con(array))) << array;
    EXPECT_TRUE(args.find(con(array))->second.contains(app)) << array;
  }
  solver.retract_atom(outer);
  EXPECT_TRUE(args.empty());
}

TEST_F(AxiomSolverTest, FunctionArgumentArraysKeepTheLastPosition) {
  const Term_* app = term("(f a a)");
  solver.tell_atom(term("(= (f a a) x)"));
  EXPECT_EQ(solver.get_fun_arg_arrays().find(con("a"))->second.find(app)->second, 1);
}

TEST_F(AxiomSolverTest, AnArrayIfThenElseRegistersWithoutItsBranches) {
  read("(declare-fun p () Bool)");
  EXPECT_TRUE(solver.tell_atom(term("(= c (ite p (store a i x) b))")));
  // Reads in the branches of an integer if-then-else stay unregistered.
  EXPECT_FALSE(solver.tell_atom(term("(= z (ite p (select (store b j y) k) x))")));
  const auto& arrays = solver.get_array_terms();
  EXPECT_EQ(arrays.size(), 2u);
  EXPECT_TRUE(arrays.contains(con("c")));
  EXPECT_FALSE(arrays.contains(con("a")));
  EXPECT_FALSE(solver.has_lemmas());
}

TEST_F(AxiomSolverTest, WriteLemmaQueuedAtTellAndAgainAfterRetraction) {
  tell(term("(= (select (store a i x) j) y)"));
  const std::vector<std::string> write = {"(= (select (store a i x) i) x)"};
  std::vector<TheoryLit> lits{TheoryLit(con("x"))};
  ASSERT_TRUE(solver.has_lemmas());
  const brox::TheorySolver::LemmaInfo info = solver.get_lemma(lits);
  EXPECT_EQ(clause(lits), write);
  EXPECT_FALSE(solver.has_lemmas());
  solver.set_ready(true);
  solver.check(false);
  // Still instantiated: the reads of one class are left to congruence.
  for (const auto& l : drain()) EXPECT_NE(l, write);
  solver.retract_lemma(static_cast<const Term_*>(info.handle));
  solver.check(false);
  EXPECT_EQ(drain(), Lemmas{write});
}

TEST_F(AxiomSolverTest, ReadOverWriteLemmaExplainsPathUnlessIndicesMeet) {
  for (bool meet : {false, true}) {
    SCOPED_TRACE(meet);
    brox::euf::Solver cc(&tm);
    brox::arr::Solver s(&config.theory.arr, &tm, &cc);
    std::vector<const char*> atoms = {"(= a (store b k v))", "(= i j)", "(= (select a i) x)",
                                      "(= (select b j) y)"};
    if (meet) atoms.push_back("(= k i)");
    for (const char* at : atoms) assert_into(cc, s, at);
    const Lemmas lemmas = check_lemmas(s);
    const std::vector<std::string> row = {"!(= a (store b k v))", "!(= i j)",
                                          "(= (select a i) (select b j))", "(= j k)"};
    // Each of the two reads meets the other: a lemma from each side.
    const std::vector<std::string> other = {"!(= a (store b k v))", "!(= i j)",
                                            "(= (select a i) (select b j))", "(= i k)"};
    if (meet) {
      EXPECT_TRUE(lemmas.empty()) << ::testing::PrintToString(lemmas);
    } else {
      EXPECT_EQ(lemmas, (Lemmas{other, row}));
    }
  }
}

TEST_F(AxiomSolverTest, ReadOverWriteLemmaLeavesOutTheArraysClassRepresentative) {
  // a = b; the read of X at j and the read of store(X, i, v) at j meet in
  // either direction. The path enters and leaves the class of a and b at X
  // itself, so no equality of the class is a premise, whichever of a and b
  // represents it.
  for (const char* x : {"a", "b"}) {
    SCOPED_TRACE(x);
    brox::euf::Solver cc(&tm);
    brox::arr::Solver s(&config.theory.arr, &tm, &cc);
    const std::string w = std::string("(store ") + x + " i v)";
    const std::string rx = std::string("(select ") + x + " j)";
    for (const std::string& at :
         {std::string("(= a b)"), "(= (select " + w + " j) z)", "(= " + rx + " y)"}) {
      assert_into(cc, s, at);
    }
    const std::vector<std::string> row = {"(= (select " + w + " j) " + rx + ")", "(= j i)"};
    EXPECT_EQ(check_lemmas(s), (Lemmas{row, row}));
  }
}

// Read propagation looks only at the reads at a read's own index, unless a
// trace shows every read it passes: both ways give the same lemmas in the
// same order, over chains of writes, reads at several indices of one array
// and a constant array.
TEST_F(AxiomSolverTest, ReadPropagationGivesTheSameLemmasUnderTheTrace) {
  const std::string k0 = "((as const (Array Int Int)) 0)";
  const std::vector<std::string> atoms = {"(= a (store b k v))",
                                          "(= b (store c j v))",
                                          "(= c (store " + k0 + " x v))",
                                          "(= (select a i) x)",
                                          "(= (select b i) y)",
                                          "(= (select c i) z)",
                                          "(= (select a j) z)",
                                          "(= (select b k) x)",
                                          "(= (select c k) y)",
                                          "(= (select a k) y)",
                                          "(= (select a z) x)",
                                          "(= (select b x) z)",
                                          "(= x i)"};
  std::vector<Lemmas> runs;
  for (int verbosity : {0, 5}) {
    std::ostringstream out;
    brox::Logger logger;
    logger.verbosity = verbosity;
    logger.out = &out;
    logger.enable_section("ARR");
    brox::euf::Solver cc(&tm);
    brox::arr::Solver s(&config.theory.arr, &tm, &cc);
    s.set_logger(&logger);
    for (const std::string& at : atoms) assert_into(cc, s, at);
    runs.push_back(check_lemmas(s));
  }
  EXPECT_EQ(runs[0].size(), 8u) << ::testing::PrintToString(runs[0]);
  EXPECT_EQ(runs[0], runs[1]);
}

TEST_F(AxiomSolverTest, DisequalArraysGetOneExtensionalityLemma) {
  // Without a model computer, arrays of an infinite index sort in different
  // bowtie classes are never paired: they can always differ.
  const Term_* eq = assert_atom("(= a b)", false);
  solver.set_ready(true);
  solver.check(false);
  EXPECT_TRUE(drain().empty());
  solver.set_model_computer(&mc);
  solver.set_ready(true);
  solver.check(false);
  const std::string k = ".idx" + std::to_string(eq->get_id());
  const Lemmas ext = {{"!(= (select b " + k + ") (select a " + k + "))", "(= a b)"}};
  EXPECT_EQ(drain(), ext);
  solver.check(false);
  EXPECT_TRUE(drain().empty());
}

TEST_F(AxiomSolverTest, LocalReadOverWriteLemmasUseTheGroupsOfTheClassifier) {
  // a = store(b, k, v), i = j, a[i] = x, b[j] = y: the lemma relating the two
  // reads when every term shares a group, the reads' equal neighbours in
  // their place when only those share one, none when no pair does.
  struct Case {
    const char* name;
    std::vector<std::vector<const char*>> groups;
    Lemmas lemmas;
  };
  const std::vector<std::string> reasons = {"!(= a (store b k v))", "!(= i j)"};
  auto with = [&](std::vector<std::string> lits) {
    lits.insert(lits.end(), reasons.begin(), reasons.end());
    std::sort(lits.begin(), lits.end());
    return lits;
  };
  const Case cases[] = {
      {"one group",
       {{"a", "b", "i", "j", "k", "v", "x", "y"}},
       {with({"(= (select a i) (select b j))", "(= i k)"}),
        with({"(= (select a i) (select b j))", "(= j k)"})}},
      {"reads apart, their values shared",
       {{"a", "i", "x", "y"}, {"b", "j", "k", "v", "x", "y"}},
       // i and k share no group: j stands for i, explained once more.
       {with({"(= (select a i) y)", "!(= (select b j) y)", "(= j k)", "!(= i j)"}),
        with({"(= x (select b j))", "!(= (select a i) x)", "(= j k)"})}},
      {"nothing shared", {{"a", "i", "x"}, {"b", "j", "k", "v", "y"}}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    brox::euf::Solver cc(&tm);
    brox::arr::Solver s(&config.theory.arr, &tm, &cc);
    brox::DpllSolver dpll(&config.dpll, &tm);
    brox::itp::AtomClassifier atoms;
    atoms.dpll = &dpll;
    add_symbol_groups(atoms, c.groups);
    s.set_classifier(&atoms);
    s.set_only_local_lemmas(true);
    for (const char* text :
         {"(= a (store b k v))", "(= i j)", "(= (select a i) x)", "(= (select b j) y)"}) {
      assert_into(cc, s, text);
    }
    std::vector<int32_t> flags;
    EXPECT_EQ(check_lemmas(s, &flags), c.lemmas);
    EXPECT_EQ(flags, std::vector<int32_t>(c.lemmas.size(), 9));
  }
}

TEST_F(AxiomSolverTest, ConstantArrayLemmasEquateTheElementWithReadsAndOtherBases) {
  const std::string c0 = "((as const (Array Int Int)) 0)";
  const std::string c1 = "((as const (Array Int Int)) 1)";
  struct Case {
    const char* name;
    std::vector<std::string> atoms;
    Lemmas lemmas;
  };
  const std::string w0 = "(store " + c0 + " i x)";
  const std::string w1 = "(store " + c1 + " j y)";
  const std::string joined = "!(= " + w0 + " " + w1 + ")";
  const Case cases[] = {
      {"a read of an array equal to a constant array",
       {"(= b " + c0 + ")", "(= (select b i) x)", "(= x 1)"},
       {{"!(= b " + c0 + ")", "(= 0 (select b i))"}}},
      // Each of the two writes finds the other in its class; their distinct
      // elements fold the equality of the lemma to false.
      {"two constant bases in one class", {"(= " + w0 + " " + w1 + ")"}, {{joined}, {joined}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    brox::euf::Solver cc(&tm);
    brox::arr::Solver s(&config.theory.arr, &tm, &cc);
    for (const std::string& text : c.atoms) assert_into(cc, s, text);
    EXPECT_EQ(check_lemmas(s), c.lemmas);
  }
}

TEST_F(AxiomSolverTest, ExtensionalityPairsFollowTheirOptions) {
  read("(declare-fun d () (Array Int Int)) (declare-fun e () (Array Int Int))");
  // Four arrays at the first position of f over one second argument: every
  // pair passes the argument test, no pair is separated.
  const std::vector<const char*> apps = {"(= (f a c) x)", "(= (f b c) x)", "(= (f d c) x)",
                                         "(= (f e c) x)"};
  struct Case {
    const char* name;
    std::vector<const char*> positive;
    std::vector<const char*> negative;
    bool ext_arg;
    bool only_positive;
    bool lazy;
    size_t lemmas;
    // Asserted false, though they occur only positively.
    std::vector<const char*> loose = {};
  };
  const std::vector<const char*> reads = {"(= a (store c k v))", "(= b c)", "(= i k)",
                                          "(= (select a i) x)", "(= (select b i) y)"};
  const Case cases[] = {
      {"disequal", {}, {"(= a b)"}, true, false, false, 1},
      {"disequal, occurring only positively", {}, {"(= a b)"}, true, true, false, 0},
      // The images may differ: the pair still needs its lemma.
      {"disequal only positively, at one argument position",
       {"(= (f a c) x)", "(= (f b c) y)"},
       {"(= a b)"},
       true,
       true,
       false,
       1},
      {"shared argument position", apps, {}, true, false, false, 6},
      {"shared argument position, test off", apps, {}, false, false, false, 0},
      // Images that must differ keep their arguments apart whatever the test.
      {"applications apart, test off",
       {"(= (f a c) x)", "(= (f b c) y)"},
       {"(= x y)"},
       false,
       false,
       false,
       1},
      // The test keeps one position per application and misses this pair.
      {"one array at both positions",
       {"(= (f a a) x)", "(= (f b a) y)"},
       {"(= x y)"},
       true,
       false,
       false,
       1},
      {"one array at both positions, test off",
       {"(= (f a a) x)", "(= (f b a) y)"},
       {"(= x y)"},
       false,
       false,
       false,
       1},
      {"other arguments apart", {"(= (f a c) x)", "(= (f b a) x)"}, {}, true, false, false, 0},
      // The limit ends a pass only after a lemma past it: N + 1 lemmas.
      {"lazy, one lemma allowed", apps, {}, true, false, true, 2},
      // Reads at one index witness the difference only when what keeps
      // them apart must hold in the model.
      {"reads apart", reads, {"(= x y)", "(= a b)"}, true, false, false, 0},
      {"reads apart by an equality occurring only positively",
       reads,
       {"(= a b)"},
       true,
       false,
       false,
       1,
       {"(= x y)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    brox::Configuration cfg;
    cfg.theory.arr.enable_ext_arg = c.ext_arg;
    cfg.theory.arr.lazy_lemmas = c.lazy;
    cfg.theory.arr.max_ext_lemmas = 1;
    brox::euf::Solver cc(&tm);
    brox::arr::Solver s(&cfg.theory.arr, &tm, &cc);
    brox::PolarityChecker polarity(&tm);
    s.set_polarity_checker(&polarity);
    s.set_model_computer(&mc);
    for (bool positive : {true, false}) {
      for (const char* text : positive ? c.positive : c.negative) {
        polarity.add_literal(assert_into(cc, s, text, positive), !positive && !c.only_positive);
      }
    }
    for (const char* text : c.loose) polarity.add_literal(assert_into(cc, s, text, false), false);
    size_t ext = 0;
    for (const auto& lemma : check_lemmas(s)) {
      for (const std::string& l : lemma) ext += l.find(".idx") != std::string::npos;
    }
    EXPECT_EQ(ext, c.lemmas);
  }
}

TEST_F(AxiomSolverTest, ExtensionalityWithAConstantArrayReadsItsValue) {
  const Term_* eq = assert_atom("(= a ((as const (Array Int Int)) 0))", false);
  solver.set_model_computer(&mc);
  solver.set_ready(true);
  solver.check(false);
  const std::string k = ".idx" + std::to_string(eq->get_id());
  EXPECT_EQ(drain(),
            (Lemmas{{"!(= 0 (select a " + k + "))", "(= a ((as const (Array Int Int)) 0))"}}));
}

// The equality of two constant arrays is made as that of their elements,
// which is what their extensionality lemma would compare at its witness:
// the lemma would be (e or not e), or "not false" for elements apart, so
// none is sent for two constant arrays whose images must differ.
TEST_F(AxiomSolverTest, ConstantArraysGetNoExtensionalityLemma) {
  brox::SimplifyAs folding(&tm, true);
  const std::pair<const char*, const char*> elements[] = {{"0", "1"}, {"i", "j"}};
  for (const auto& [u, v] : elements) {
    SCOPED_TRACE(std::string(u) + " and " + v);
    brox::euf::Solver cc(&tm);
    brox::arr::Solver s(&config.theory.arr, &tm, &cc);
    s.set_model_computer(&mc);
    assert_into(cc, s, std::string("(= (f ((as const (Array Int Int)) ") + u + ") c) x)");
    assert_into(cc, s, std::string("(= (f ((as const (Array Int Int)) ") + v + ") c) y)");
    assert_into(cc, s, "(= x y)", false);
    EXPECT_EQ(check_lemmas(s), Lemmas{});
  }
}

// Arrays apart by their constants (an equality of the pair folds to false)
// whose images under f must differ: each pair is told apart at a witness of
// its own, else W differs from C0 and from C1 at one index, which no value
// of W allows. A retracted lemma comes back at the next check.
TEST_F(AxiomSolverTest, PairsApartByConstantsGetWitnessesOfTheirOwn) {
  brox::SimplifyAs folding(&tm, true);
  const std::string c0 = "((as const (Array Int Int)) 0)";
  const std::string c1 = "((as const (Array Int Int)) 1)";
  const std::string w = "(store " + c0 + " 1 1)";
  ASSERT_EQ(term("(= " + c0 + " " + w + ")"), tm.false_term);
  ASSERT_EQ(term("(= " + c1 + " " + w + ")"), tm.false_term);
  for (const std::string& app : {"(f " + c0 + " c)", "(f " + w + " c)", "(f " + c1 + " c)"}) {
    assert_atom("(= " + app + " " + (app.find("store") != std::string::npos ? "y" : "x") + ")");
  }
  assert_atom("(= x y)", false);
  solver.set_model_computer(&mc);
  drain();
  solver.set_ready(true);
  // The witness of each lemma over W, by the lemma's handle, over the
  // checks (the pair within W's bowtie class comes first). W and C0 differ
  // at the index W writes, which is their witness; W and C1 only where W
  // does not write, at a fresh one.
  const std::string over_w = "(select " + text(term(w)) + " ";
  auto witness_in = [&](const std::vector<std::string>& lemma) {
    for (const std::string& l : lemma) {
      const size_t at = l.find(over_w);
      if (at != std::string::npos) {
        const size_t from = at + over_w.size();
        return l.substr(from, l.find(')', from) - from);
      }
    }
    return std::string();
  };
  std::vector<std::pair<const Term_*, std::string>> witnesses;
  std::vector<TheoryLit> lits;
  for (int round = 0; round < 3; ++round) {
    solver.check(false);
    while (solver.has_lemmas()) {
      const auto* handle = static_cast<const Term_*>(solver.get_lemma(lits).handle);
      const std::string at = witness_in(clause(lits));
      if (!at.empty()) witnesses.emplace_back(handle, at);
    }
  }
  ASSERT_EQ(witnesses.size(), 2u);
  EXPECT_EQ(witnesses[0].second, "1");
  EXPECT_EQ(witnesses[1].second.rfind(".idx", 0), 0u) << witnesses[1].second;
  for (const auto& [handle, at] : witnesses) {
    SCOPED_TRACE(at);
    solver.retract_lemma(handle);
    solver.check(false);
    std::vector<std::string> again;
    for (const auto& lemma : drain()) {
      if (!witness_in(lemma).empty()) again.push_back(witness_in(lemma));
    }
    ASSERT_EQ(again.size(), 1u);
    if (at == "1") {
      EXPECT_EQ(again[0], "1");
    }
  }
}

// Values apart at an index one of them writes are told apart there, where
// reads over numerals decide at once; a fresh witness would leave the
// search to find the index for every such pair. Written indices where the
// two agree are passed over; values apart only where neither writes keep a
// fresh witness.
TEST_F(AxiomSolverTest, ValuesApartAtAWrittenIndexDifferThere) {
  brox::SimplifyAs folding(&tm, true);
  const std::string c0 = "((as const (Array Int Int)) 0)";
  const std::string c1 = "((as const (Array Int Int)) 1)";
  struct Case {
    std::string a, b;
    int witness;  // -1: a fresh one
  };
  const std::vector<Case> cases = {
      {"(store " + c0 + " 1 1)", c0, 1},
      {"(store (store " + c0 + " 1 5) 2 3)", "(store (store " + c0 + " 2 3) 1 6)", 1},
      {"(store (store " + c0 + " 4 7) 2 3)", "(store " + c1 + " 2 3)", 4},
      {"(store " + c0 + " 1 1)", c1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.a + " vs " + c.b);
    const Term_* a = term(c.a);
    const Term_* b = term(c.b);
    ASSERT_EQ(tm.make_equal(a, b), tm.false_term);
    brox::euf::Solver cc{&tm};
    brox::arr::Solver s{&config.theory.arr, &tm, &cc};
    assert_into(cc, s, "(= (f " + c.a + " c) x)");
    assert_into(cc, s, "(= (f " + c.b + " c) y)");
    assert_into(cc, s, "(= x y)", false);
    s.set_model_computer(&mc);
    std::string expected;
    if (c.witness >= 0) {
      const Term_* lo = a->get_id() < b->get_id() ? a : b;
      const Term_* hi = lo == a ? b : a;
      auto at = [&](const Term_* x) {
        brox::NoSimplify plain(&tm);
        return tm.is_array_const(x->get_symbol()) ? x->get_child(0)
                                                  : tm.make_array_read(x, num(c.witness));
      };
      expected = "!" + text(brox::make_interface_equality(&tm, at(lo), at(hi)));
    }
    // The extensionality lemma of the pair, by its handle; again after its
    // retraction.
    for (int round = 0; round < 2; ++round) {
      drain(s);
      s.set_ready(true);
      s.check(false);
      std::vector<TheoryLit> lits;
      std::vector<std::vector<std::string>> ext;
      const Term_* handle = nullptr;
      while (s.has_lemmas()) {
        const auto* h = static_cast<const Term_*>(s.get_lemma(lits).handle);
        const std::vector<std::string> lemma = clause(lits);
        if (lemma.size() == 1 && lemma[0].find("select") != std::string::npos) {
          ext.push_back(lemma);
          handle = h;
        }
      }
      ASSERT_EQ(ext.size(), 1u) << "round " << round;
      if (c.witness >= 0) {
        EXPECT_EQ(ext[0][0], expected);
      } else {
        EXPECT_NE(ext[0][0].find(".idx"), std::string::npos) << ext[0][0];
      }
      s.retract_lemma(handle);
    }
  }
}

// Array values written as different terms may be one array: writes of
// other indices in another order, or writes covering a 1-bit index sort
// over a constant array of another element. Their equality folds to true,
// so no atom joins them and applications over them could differ: the check
// joins each to an equal value of another class, and only values apart by
// their cells stay apart.
TEST_F(AxiomSolverTest, ArrayValuesThatAreOneArrayAreJoined) {
  read("(declare-fun g ((Array (_ BitVec 1) (_ BitVec 1))) Int)");
  const std::string c0 = "((as const (Array Int Int)) 0)";
  const std::string one = "(store (store " + c0 + " 0 1) 1 2)";
  const std::string swapped = "(store (store " + c0 + " 1 2) 0 1)";
  const std::string other = "(store (store " + c0 + " 1 2) 0 3)";
  const std::string k0 = "((as const (Array (_ BitVec 1) (_ BitVec 1))) #b0)";
  const std::string k1 = "((as const (Array (_ BitVec 1) (_ BitVec 1))) #b1)";
  const std::string covered = "(store (store " + k0 + " #b0 #b1) #b1 #b1)";
  const std::string half = "(store " + k0 + " #b0 #b1)";
  for (const std::string& app :
       {"(f " + one + " c)", "(f " + swapped + " c)", "(f " + other + " c)", "(g " + k1 + ")",
        "(g " + covered + ")", "(g " + half + ")"}) {
    assert_atom("(= " + app + " x)");
  }
  Lemmas joins;
  for (const auto& lemma : check_lemmas(solver)) {
    if (lemma.size() == 1 && lemma[0].find("select") == std::string::npos) joins.push_back(lemma);
  }
  std::sort(joins.begin(), joins.end());
  Lemmas expected = {{text(brox::make_interface_equality(&tm, term(one), term(swapped)))},
                     {text(brox::make_interface_equality(&tm, term(k1), term(covered)))}};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(joins, expected);
  // Joined, they ask for nothing more.
  for (const auto& pair : {std::pair{one, swapped}, std::pair{k1, covered}}) {
    const Term_* eq = brox::make_interface_equality(&tm, term(pair.first), term(pair.second));
    euf.tell_atom(eq);
    solver.tell_atom(eq);
    euf.push_constraint(eq, true);
  }
  for (const auto& lemma : check_lemmas(solver)) {
    EXPECT_FALSE(lemma.size() == 1 && lemma[0].find("select") == std::string::npos) << lemma[0];
  }
}

// Whether every line of `lines` is a whole line of `log`, in this order.
::testing::AssertionResult has_lines_in_order(const std::string& log,
                                              const std::vector<std::string>& lines) {
  std::istringstream in(log);
  std::string line;
  size_t next = 0;
  while (next < lines.size() && std::getline(in, line)) {
    if (line == lines[next]) ++next;
  }
  if (next == lines.size()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "missing \"" << lines[next] << "\" in\n" << log;
}

TEST_F(AxiomSolverTest, TraceShowsRegistryPropagationWitnessesAndLemmas) {
  const std::string cst = "((as const (Array Int Int)) 0)";
  const std::string wc = "(store " + cst + " k v)";
  struct Case {
    const char* name;
    std::vector<std::pair<const char*, bool>> atoms;
    int retracted;  // the atom retracted after the check, or -1
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"reads over writes and a constant array",
       {{"(= a (store b k v))", true},
        {"(= (select a i) x)", true},
        {"(= (select b i) (f c ((as const (Array Int Int)) 0)))", true},
        {"(= c (store ((as const (Array Int Int)) 0) k v))", true},
        {"(= (select c z) y)", true}},
       2,
       {"ARR - tell_term: take array output: (store b k v).",
        "ARR - tell_term: take array write:(store b k v).",
        "ARR - tell_atom: (= a (store b k v)): taken",
        "ARR - tell_term: take array read:(select a i).",
        "ARR - tell_term: added const array",
        "ARR - tell_term: take function argument array output: c.",
        "ARR - tell_term: take array write:" + wc + ".",
        "ARR - tell_term: added constwrite",
        "ARR - LEMMA: [ (= (select (store b k v) k) v) ]",
        "ARR - build_abstract_model()",
        "ARR - propagating read: (select c z)",
        "ARR -   propagating the read",
        "ARR -     looking at: " + wc,
        "ARR -       found: " + cst + " -> k",
        "ARR -        propagating",
        "ARR -   checking class of: " + cst,
        "ARR - conflict on const: " + cst,
        "ARR - propagating read: (select a i)",
        "ARR -       found read: (select b i) on index: i",
        "ARR - conflict on index: i",
        "ARR - LEMMA: [ (= 0 (select c z)) (not (= c " + wc + ")) (= z k) ]",
        "ARR - remove_term: remove array output: c.",
        "ARR - remove_term: remove function argument array output: c.",
        "ARR - remove_term: remove array read:(select b i).",
        "ARR - remove_atom: (= (select b i) (f c ((as const (Array Int Int)) 0))): removed"}},
      {"reads that tell two arrays apart",
       {{"(= a (store c k v))", true},
        {"(= b c)", true},
        {"(= i k)", true},
        {"(= (select a i) x)", true},
        {"(= (select b i) y)", true},
        {"(= x y)", false},
        {"(= a b)", false}},
       -1,
       {"ARR - find_witness: for a=c", "ARR - find_witness: for b=(store c k v)",
        "ARR - unmergeable_indicies: Compare representatives:k == k",
        "ARR - unmergeable_indicies: Check merging terms:(select b i) <=merge=> (select a i)",
        "ARR - unmergeable indicies: cannot merge. ",
        "ARR - find_witness: Unmergeable indices prevented an instantiation."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::ostringstream out;
    brox::Logger logger;
    logger.verbosity = 5;
    logger.out = &out;
    logger.enable_section("ARR");
    brox::euf::Solver cc(&tm);
    brox::arr::Solver s(&config.theory.arr, &tm, &cc);
    s.set_logger(&logger);
    s.set_model_computer(&mc);
    for (const auto& [text, positive] : c.atoms) assert_into(cc, s, text, positive);
    drain(s);
    s.build_abstract_model();
    check_lemmas(s);
    if (c.retracted >= 0) s.retract_atom(term(c.atoms[c.retracted].first));
    EXPECT_TRUE(has_lines_in_order(out.str(), c.lines));
  }
}

}  // namespace
