// The breakpoint and oracle encodings of Sugar automata, read back as a
// model and checked by the core's LTL checker: the fair paths of the
// product read exactly the words the automaton accepts, so an LTL property
// holds on it exactly when it holds on every accepted word.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <string>

#include "korvu/core/node/node_env.h"
#include "korvu/core/node/printers/MasterPrinter.h"
#include "tabri/core/sugar/SugarAutomaton.h"
#include "tabri/core/sugar/SugarAutomatonEncode.h"
#include "unit/tabri/core/sugar/sugar_build.h"
#include "unit/tabri/core/sugar/sugar_check_env.h"

namespace {

using namespace sugar_lang;

const char* const kAtoms = "MODULE main\nVAR a : boolean;\nVAR b : boolean;\n";

class SugarEncodeTest : public SugarCheckEnv {
 protected:
  MasterPrinter_ptr printer() { return node_env_wff_printer(env); }
  static std::string slurp(FILE* f) {
    rewind(f);
    std::string s;
    for (int c; (c = fgetc(f)) != EOF;) s += static_cast<char>(c);
    fclose(f);
    return s;
  }
  // The breakpoint encoding of a over the atoms, as a model text; with opt
  // the variant that keeps self-looping obligations in counter bits.
  std::string breakpoint_text(SugarAutomaton_ptr a, int guard_inside, bool opt = false) {
    fresh();
    read(kAtoms);
    Sugar_Automaton_SMV_ptr r = opt ? Sugar_AutomatonGetSMV_opt(st(), a, guard_inside)
                                    : Sugar_AutomatonGetSMV(st(), a, guard_inside);
    FILE* f = tmpfile();
    fputs(kAtoms, f);
    Sugar_Automaton_SMVPrintModule(f, printer(), r, 0, 0);
    Sugar_Automaton_SMVFree(env, r);
    return slurp(f);
  }
  // The oracle encoding of the expansion of a: one location active at a
  // time, accepted when an accepting one is active infinitely often or the
  // run has ended on an edge without targets.
  std::string oracle_text(SugarAutomaton_ptr a) {
    fresh();
    read(kAtoms);
    SugarAutomaton_ptr x = Sugar_AutomatonExpand(a);
    Sugar_Automaton_SMV_ptr r = Sugar_AutomatonGetSMVD(env, x);
    std::string text = kAtoms;
    std::string none = "TRUE", at_most_one = "TRUE";
    std::vector<std::string> ls;
    for (node_ptr l = r->L; l != nullptr; l = cdr(l)) ls.push_back(print(car(l)));
    for (size_t i = 0; i < ls.size(); ++i) {
      text += "VAR " + ls[i] + " : boolean;\n";
      none += " & !" + ls[i];
      for (size_t j = i + 1; j < ls.size(); ++j)
        at_most_one += " & !(" + ls[i] + " & " + ls[j] + ")";
    }
    for (node_ptr d = r->R; d != nullptr; d = cdr(d))
      text += "VAR " + print(car(car(d))) + " : " + print(cdr(car(d))) + ";\n";
    text += "TRANS " + print(r->TLR) + "\nINIT " + print(r->I) + "\nINVAR " + at_most_one +
            "\nFAIRNESS !(" + print(r->Rempty) + ") | (" + none + ")\n";
    Sugar_Automaton_SMVFree(env, r);
    Sugar_AutomatonFree(x);
    return text;
  }
  // 0 and 1: breakpoint with that guard_inside, 2: oracle, 3 and 4: the
  // self-loop variant with guard_inside 0 and 1.
  std::string encoding_text(SugarAutomaton_ptr a, int encoding) {
    if (encoding == 2) return oracle_text(a);
    return encoding < 2 ? breakpoint_text(a, encoding) : breakpoint_text(a, encoding - 3, true);
  }
};

TEST_F(SugarEncodeTest, ProductsReadTheAcceptedWords) {
  std::vector<FormulaAutomatonCase> cases = formula_automaton_cases();
  // Universal branching: both conjuncts run at once.
  cases.push_back({[] {
                     SugarAutomaton_ptr x =
                         SugarAutomatonAlways(SugarAutomatonEventually(formula_atom("a")));
                     SugarAutomatonAndEq(
                         x, SugarAutomatonAlways(SugarAutomatonEventually(formula_atom("b", 1))));
                     return x;
                   },
                   "G F a & G F !b", "F a", false});
  cases.push_back({[] {
                     SugarAutomaton_ptr x = SugarAutomatonAlways(formula_atom("a", 1));
                     SugarAutomatonAndEq(x, SugarAutomatonEventually(formula_atom("b")));
                     return x;
                   },
                   "G !a & F b", "!a"});

  for (int encoding : {0, 1, 2, 3, 4}) {
    for (const FormulaAutomatonCase& c : cases) {
      if (encoding == 2 && !c.expand) continue;
      SugarAutomaton_ptr a = c.make();
      use_model(encoding_text(a, encoding));
      const std::string negated = std::string("!(") + c.same + ")";
      EXPECT_TRUE(holds(c.same)) << c.same << " encoding " << encoding << "\n" << text;
      EXPECT_TRUE(holds(c.wider)) << c.same << " encoding " << encoding;
      EXPECT_FALSE(holds("G FALSE")) << c.same << " encoding " << encoding;
      EXPECT_FALSE(holds(negated.c_str())) << c.same << " encoding " << encoding << "\n" << text;
      Sugar_AutomatonFree(a);
    }
  }
}

// A driver of a and b through any lasso of at most three letters, chosen
// by frozen variables; lasso_choice names one.
const char* const kLassoDriver =
    "FROZENVAR len : 1..3; back : 0..2; l0 : 0..3; l1 : 0..3; l2 : 0..3;\n"
    "VAR pc : 0..2;\nINIT pc = 0\nINVAR back < len\n"
    "TRANS next(pc) = case pc + 1 = len : back; TRUE : pc + 1; esac\n"
    "DEFINE letter := case pc = 0 : l0; pc = 1 : l1; TRUE : l2; esac;\n"
    "INVAR a = (letter mod 2 = 1) & b = (letter >= 2)\n";

std::string lasso_choice(const Lasso& w) {
  std::string s =
      "len = " + std::to_string(w.size()) + " & back = " + std::to_string(w.prefix.size());
  for (size_t i = 0; i < w.size(); ++i)
    s += " & l" + std::to_string(i) + " = " + std::to_string(w.at(i));
  return s;
}

TEST_F(SugarEncodeTest, RandomAutomataAgainstBruteForce) {
  for (unsigned seed = 0; seed < 4; ++seed) {
    for (int encoding : {0, 1, 2, 3}) {
      SugarAutomaton_ptr a = random_automaton(seed);
      use_model(encoding_text(a, encoding) + kLassoDriver);
      // The frozen choice of a lasso is read by a fair path exactly when an
      // initial fair state makes it: one fair-state computation answers
      // every lasso, where a check per lasso built a tableau each time.
      bdd_ptr start = BddFsm_get_fair_states(fsm);
      bdd_and_accumulate(dd, &start, keep(BddFsm_get_init(fsm)));
      bdd_and_accumulate(dd, &start, keep(BddFsm_get_state_constraints(fsm)));
      keep(start);
      std::string accepted = "FALSE", rejected = "FALSE";
      for (const Lasso& w : lassos(2, 3)) {
        // No fair path reads the lasso exactly when the automaton rejects it.
        const std::string choice = lasso_choice(w);
        bdd_ptr read_by = bdd_and(dd, start, expr(choice.c_str()));
        const bool accepts = accepts_lasso(a, w);
        EXPECT_EQ(!bdd_is_false(dd, read_by), accepts)
            << "seed " << seed << " encoding " << encoding << " " << choice << "\n"
            << text;
        bdd_free(dd, read_by);
        (accepts ? accepted : rejected) += " | (" + choice + ")";
      }
      // The LTL checker reads the same product: some fair path reads an
      // accepted lasso, none a rejected one.
      EXPECT_EQ(holds(("!(" + accepted + ")").c_str()), accepted == "FALSE")
          << "seed " << seed << " encoding " << encoding << "\n"
          << text;
      EXPECT_TRUE(holds(("!(" + rejected + ")").c_str()))
          << "seed " << seed << " encoding " << encoding << "\n"
          << text;
      Sugar_AutomatonFree(a);
    }
  }
}

TEST_F(SugarEncodeTest, BreakpointRecord) {
  read(kAtoms);
  // 0 -a-> 1 (accepting, no out-edge); 0 -b-> 0.
  SugarAutomaton_ptr a = Sugar_AutomatonCreate();
  Node n0 = SugarAutomatonNewNode(a);
  Node n1 = SugarAutomatonNewNode(a);
  add_edge(a, n0, {n1}, {"a"}, 0);
  add_edge(a, n0, {n0}, {"b"}, 0);
  array_insert_last(array_t*, a->initial, nodes_of({n0}));
  accept(a, n1);

  Sugar_Automaton_SMV_ptr r = Sugar_AutomatonGetSMV(st(), a, 1);
  EXPECT_EQ(print(r->T), "((qL_1_0 -> ((a & next(qL_1_1)) | (b & next(qL_1_0)))) & !qL_1_1)");
  EXPECT_EQ(print(r->Rempty), "!qR_1_0");
  EXPECT_EQ(print(r->TLR),
            "(" + print(r->T) +
                " & ((__Rempty__1 -> next((qL_1_0 -> qR_1_0))) & ((!__Rempty__1 -> (qR_1_0 -> "
                "((a & next(qL_1_1)) | (b & next(qR_1_0))))) & next((qR_1_0 -> qL_1_0)))))");
  EXPECT_EQ(NodeList_get_length(r->symbols), 2);
  Sugar_Automaton_SMVFree(env, r);

  // A second encoding is numbered 2; all locations accepting leaves R empty.
  array_insert_last(SugarAutomatonNode_ptr, a->accepting, n0);
  fflush(out);
  ASSERT_EQ(ftruncate(fileno(out), 0), 0);
  rewind(out);
  r = Sugar_AutomatonGetSMV(st(), a, 0);
  EXPECT_EQ(read_all(out), "-- Set R is empty!!!!\n");
  EXPECT_EQ(print(r->I), "qL_2_0");
  EXPECT_EQ(r->R, nullptr);
  EXPECT_EQ(print(r->Rempty), "TRUE");
  EXPECT_EQ(print(r->TLR),
            "(" + print(r->T) + " & ((__Rempty__2 -> TRUE) & (!__Rempty__2 -> TRUE)))");
  Sugar_Automaton_SMVFree(env, r);

  // Two out-edges: one oracle variable choosing among them.
  r = Sugar_AutomatonGetSMVD(env, a);
  EXPECT_EQ(
      print(r->TLR),
      "((qL0 -> ((FALSE | ((a & _psldet_psl_0 = 2) & next(qL1))) | ((b & _psldet_psl_0 = 1) & "
      "next(qL0)))) & (qL1 -> FALSE))");
  ASSERT_NE(r->R, nullptr);
  EXPECT_EQ(cdr(r->R), nullptr);
  EXPECT_EQ(print(car(car(r->R))), "_psldet_psl_0");
  EXPECT_EQ(print(cdr(car(r->R))), "1 .. 2");
  Sugar_Automaton_SMVFree(env, r);
  Sugar_AutomatonFree(a);
}

// Location 0 loops alone without accepting: the variant keeps its
// obligation in a counter bit, which only its self-loop carries on.
TEST_F(SugarEncodeTest, SelfLoopVariantRecord) {
  read(kAtoms);
  SugarAutomaton_ptr a = Sugar_AutomatonCreate();
  Node n0 = SugarAutomatonNewNode(a);
  Node n1 = SugarAutomatonNewNode(a);
  add_edge(a, n0, {n1}, {"a"}, 0);
  add_edge(a, n0, {n0}, {"b"}, 0);
  array_insert_last(array_t*, a->initial, nodes_of({n0}));
  accept(a, n1);
  Sugar_Automaton_SMV_ptr r = Sugar_AutomatonGetSMV_opt(st(), a, 1);
  EXPECT_EQ(r->R, nullptr);
  EXPECT_EQ(print(r->Rempty), "!c_1_0_");
  EXPECT_EQ(print(r->counter_symbol), "__counter__1");
  EXPECT_EQ(print(r->TLR),
            "(" + print(r->T) +
                " & ((__Rempty__1 -> next((qL_1_0 -> c_1_0_))) & ((!__Rempty__1 -> (c_1_0_ -> "
                "((a & next(qL_1_1)) | (b & next(c_1_0_))))) & next((c_1_0_ -> qL_1_0)))))");
  std::vector<std::string> declared;
  for (node_ptr l = r->LR; l != nullptr; l = cdr(l)) declared.push_back(print(car(l)));
  EXPECT_EQ(declared, (std::vector<std::string>{"qL_1_1", "qL_1_0", "c_1_0_"}));
  Sugar_Automaton_SMVFree(env, r);
  Sugar_AutomatonFree(a);
}

TEST_F(SugarEncodeTest, LabelsAndTheirOrder) {
  read(kAtoms);
  SugarAutomaton_ptr owner = Sugar_AutomatonCreate();
  array_t* abt = label_of(owner, {"a", "!b", "TRUE"});
  EXPECT_EQ(print(get_formula_from_label(env, abt)), "((a & !b) & TRUE)");
  array_t* a = label_of(owner, {"a"});
  array_t* na = label_of(owner, {"!a"});
  array_t* t = label_of(owner, {"TRUE"});
  array_t* ab = label_of(owner, {"a", "b"});
  EXPECT_LT(compareLabels(na, a), 0);
  EXPECT_GT(compareLabels(ab, a), 0);
  EXPECT_LT(compareLabels(t, a), 0);
  EXPECT_EQ(compareLabels(a, a), 0);
  for (array_t* l : {abt, a, na, t, ab}) free_label(l);
  Sugar_AutomatonFree(owner);
}

}  // namespace
