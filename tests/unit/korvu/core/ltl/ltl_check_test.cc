// LTL checking by tableau on models whose verdicts are known.

#include <string>
#include <vector>

#include "korvu/core/ltl/ltl.h"
#include "korvu/core/mc/mc.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/prob/probPkg.h"
#include "korvu/core/prob/prop/Prop.h"
#include "korvu/core/trace/Trace.h"
#include "korvu/core/trace/TraceMgr.h"
#include "korvu/core/trace/exec/TraceExecutor.h"
#include "tests/unit/korvu/core/mc/mc_test_env.h"

namespace {

const char* const kCounter = kMcCounter;
const std::string kArbiter = kMcArbiter;

class LtlCheckTest : public McTestEnv {
 protected:
  void TearDown() override {
    if (own_builder) KorvuEnv_remove_value(env, ENV_FSM_BUILDER);
    McTestEnv::TearDown();
  }
  void model(const std::string& text) {
    read(text);
    if (!KorvuEnv_has_value(env, ENV_FSM_BUILDER)) {
      KorvuEnv_set_value(env, ENV_FSM_BUILDER, builder);
      own_builder = true;
    }
    fsm = machine();
  }
  Prop_ptr ltl(const char* text) {
    Prop_ptr p = property(text, Prop_Ltl, fsm);
    Prop_verify(p);
    return p;
  }
  Trace_ptr trace(Prop_ptr p) { return trace_of(p); }
  bool executes(Prop_ptr p) { return McTestEnv::executes(p, fsm); }

  int level(node_ptr v) {
    return dd_get_level_at_index(dd, BddEnc_get_var_index_from_name(enc, v));
  }
  int next_level(const char* v) {
    return level(NodeMgr_find_node(node_env_node_mgr(env), NEXT, name(v), nullptr));
  }
  // The declared variable whose current (or, with next, also next) copy
  // sits at level l; null otherwise (earlier tableaux leave undeclared
  // variables in the manager).
  node_ptr declared_at(int l, bool next) {
    node_ptr v = BddEnc_get_var_name_from_index(enc, dd_get_index_at_level(dd, l));
    if (v != nullptr && node_get_type(v) == NEXT) v = next ? car(v) : nullptr;
    return v != nullptr && SymbTable_is_symbol_var(st(), v) ? v : nullptr;
  }
  // Builds the tableau of formula, lets inspect look at the order it left,
  // then checks the formula and expects status.
  template <class F>
  void build_inspect_check(const char* formula, Prop_Status status, F inspect) {
    Prop_ptr p = property(formula, Prop_Ltl, fsm);
    Ltl_StructCheckLtlSpec_ptr c = Ltl_StructCheckLtlSpec_create(env, p);
    Ltl_StructCheckLtlSpec_build(c);
    inspect();
    Ltl_StructCheckLtlSpec_check(c);
    EXPECT_EQ(Prop_get_status(p), status) << formula;
    Ltl_StructCheckLtlSpec_destroy(c);
  }

  BddFsm_ptr fsm = nullptr;
  bool own_builder = false;
};

TEST_F(LtlCheckTest, CounterVerdictsAndALassoCounterexample) {
  model(kCounter);
  EXPECT_EQ(Prop_get_status(ltl("G x <= 5")), Prop_True);
  EXPECT_EQ(Prop_get_status(ltl("F G x = 5")), Prop_True);
  EXPECT_EQ(Prop_get_trace(props.back()), 0);
  std::string out = output();
  // The expression printer sets unary temporal operators off with a blank.
  EXPECT_NE(out.find("-- specification  G x <= 5  is true\n"), std::string::npos) << out;

  Prop_ptr p = ltl("G F x = 2");
  EXPECT_EQ(Prop_get_status(p), Prop_False);
  ASSERT_GT(Prop_get_trace(p), 0);
  Trace_ptr t = trace(p);
  EXPECT_STREQ(Trace_get_desc(t), "LTL Counterexample");
  EXPECT_TRUE(Trace_has_loopback(t));
  EXPECT_TRUE(executes(p)) << executed;
  out = output();
  EXPECT_NE(out.find("is false\n-- as demonstrated by the following execution sequence\n"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("-- Loop starts here\n"), std::string::npos) << out;
}

TEST_F(LtlCheckTest, StarvationIsFoundWithoutFairnessOnly) {
  model(kArbiter);
  Prop_ptr p = ltl("G (req -> F gnt)");
  EXPECT_EQ(Prop_get_status(p), Prop_False);
  EXPECT_TRUE(executes(p)) << executed;
  EXPECT_TRUE(Trace_has_loopback(trace(p)));
}

TEST_F(LtlCheckTest, FairnessMakesTheArbiterServe) {
  model(kArbiter + "FAIRNESS serve\n");
  EXPECT_EQ(Prop_get_status(ltl("G (req -> F gnt)")), Prop_True);
  EXPECT_EQ(Prop_get_status(ltl("G !gnt")), Prop_False);
}

TEST_F(LtlCheckTest, CompassionIsRespected) {
  model(kArbiter + "COMPASSION (req, gnt)\n");
  EXPECT_EQ(Prop_get_status(ltl("G (req -> F gnt)")), Prop_True);
  Prop_ptr p = ltl("G !gnt");
  EXPECT_EQ(Prop_get_status(p), Prop_False);
  ASSERT_GT(Prop_get_trace(p), 0);
  EXPECT_TRUE(executes(p)) << executed;
  Trace_ptr t = trace(p);
  EXPECT_TRUE(Trace_has_loopback(t));
  // The run serves the request: some state grants it.
  bool granted = false;
  NodeList_ptr sf = Trace_get_sf_vars(t);
  for (TraceIter s = Trace_first_iter(t); s != nullptr; s = TraceIter_get_next(s)) {
    for (ListIter_ptr it = NodeList_get_first_iter(sf); !ListIter_is_end(it);
         it = ListIter_get_next(it)) {
      node_ptr v = NodeList_get_elem_at(sf, it);
      if (print(v) == "gnt" && print(Trace_step_get_value(t, s, v)) == "TRUE") granted = true;
    }
  }
  EXPECT_TRUE(granted);
}

TEST_F(LtlCheckTest, WithoutCounterexamplesOnlyTheVerdict) {
  model(kCounter);
  unset_counter_examples(opts);
  Prop_ptr p = ltl("G x < 3");
  EXPECT_EQ(Prop_get_status(p), Prop_False);
  EXPECT_EQ(Prop_get_trace(p), 0);
  set_counter_examples(opts);
}

TEST_F(LtlCheckTest, ForwardSearchOptionsComeBackEvenAfterAFailedTableau) {
  model(kCounter);
  set_oreg_justice_emptiness_bdd_algorithm(opts, 1);
  unset_forward_search(opts);
  Prop_ptr p = ltl("G x < 3");
  EXPECT_EQ(Prop_get_status(p), Prop_False);
  EXPECT_EQ(Prop_get_trace(p), 0);  // the forward search gives no counterexample
  EXPECT_TRUE(opt_counter_examples(opts));
  EXPECT_FALSE(opt_forward_search(opts));

  // A next operator goes through the property rewriter's monitors.
  Prop_ptr with_next = ltl("G next(x) = x");
  EXPECT_EQ(Prop_get_status(with_next), Prop_False);

  // A CTL operator inside an LTL formula is refused while the tableau is
  // built.
  node_ptr e = Compile_compile_spec_from_string(env, st(), "EF x = 1", Prop_Ctl);
  ASSERT_NE(e, nullptr);
  NodeMgr_ptr nodes = node_env_node_mgr(env);
  node_ptr g = NodeMgr_find_node(nodes, G, e, nullptr);
  Prop_ptr bad = Prop_create_partial(env, NodeMgr_find_node(nodes, CONTEXT, nullptr, g), Prop_Ltl);
  props.push_back(bad);
  Prop_set_bdd_fsm(bad, fsm);
  Prop_set_scalar_sexp_fsm(bad, sexp);
  EXPECT_FALSE(ErrorMgr_protect(errmgr(), [&] { Ltl_CheckLtlSpec(env, bad); }));
  EXPECT_NE(errors().find("An error occured during tableau construction.\n"), std::string::npos);
  EXPECT_TRUE(opt_counter_examples(opts));
  EXPECT_FALSE(opt_forward_search(opts));
  set_oreg_justice_emptiness_bdd_algorithm(opts, 0);
}

// The check driven step by step, as other layers drive it.
TEST_F(LtlCheckTest, StepByStepCheckGivesTheInitialStatesOfFailingPaths) {
  model(kCounter);
  DDMgr_ptr dd = BddEnc_get_dd_manager(BddFsm_get_bdd_encoding(fsm));
  bdd_ptr init = BddFsm_get_init(fsm);

  // Negated (the default): s0 holds the initial states of the paths that
  // break the property, with the tableau variables quantified away.
  Prop_ptr p = property("G x < 3", Prop_Ltl, fsm);
  Ltl_StructCheckLtlSpec_ptr c = Ltl_StructCheckLtlSpec_create(env, p);
  Ltl_StructCheckLtlSpec_build(c);
  Ltl_StructCheckLtlSpec_check(c);
  EXPECT_EQ(Prop_get_status(p), Prop_False);
  EXPECT_FALSE(bdd_is_false(dd, Ltl_StructCheckLtlSpec_get_s0(c)));
  bdd_ptr clean = Ltl_StructCheckLtlSpec_get_clean_s0(c);
  EXPECT_EQ(clean, init);
  bdd_free(dd, clean);
  Trace_ptr t = Ltl_StructCheckLtlSpec_build_counter_example(c, SexpFsm_get_symbols_list(sexp));
  EXPECT_STREQ(Trace_get_desc(t), "LTL Counterexample");
  EXPECT_TRUE(Trace_is_frozen(t));
  Trace_destroy(t);
  Ltl_StructCheckLtlSpec_destroy(c);

  // Not negated: the check asks whether some fair path satisfies the
  // formula; none of the counter's paths stays below 3.
  Prop_ptr q = property("G x < 3", Prop_Ltl, fsm);
  c = Ltl_StructCheckLtlSpec_create(env, q);
  Ltl_StructCheckLtlSpec_set_negate_formula(c, false);
  Ltl_StructCheckLtlSpec_build(c);
  Ltl_StructCheckLtlSpec_check(c);
  EXPECT_TRUE(bdd_is_false(dd, Ltl_StructCheckLtlSpec_get_s0(c)));
  Ltl_StructCheckLtlSpec_print_result(c);
  Ltl_StructCheckLtlSpec_destroy(c);
  EXPECT_NE(output().find("-- specification  G x < 3  is true\n"), std::string::npos);

  // A check object destroyed before it was checked leaves the property
  // unchecked and the symbol table without its tableau layer.
  Prop_ptr r = property("F x = 4", Prop_Ltl, fsm);
  const int layers = NodeList_get_length(SymbTable_get_layers(st()));
  c = Ltl_StructCheckLtlSpec_create(env, r);
  EXPECT_EQ(NodeList_get_length(SymbTable_get_layers(st())), layers + 1);
  Ltl_StructCheckLtlSpec_destroy(c);
  EXPECT_EQ(NodeList_get_length(SymbTable_get_layers(st())), layers);
  EXPECT_EQ(Prop_get_status(r), Prop_Unchecked);
  bdd_free(dd, init);
}

// A previous operator's state is defined by a TRANS conjunct only; a chain
// of them (what bounded past operators expand into) is placed right below
// the model variable it follows, not after the whole model, so that the
// product's clusters stay small.
TEST_F(LtlCheckTest, PreviousOperatorStatesFollowTheVariableTheyRead) {
  model(
      "MODULE main\n"
      "VAR a : boolean; b : boolean; c : boolean; d : boolean;\n"
      "TRANS next(a) = !a\n");
  // The levels of declared variables (current and next) between a and b.
  auto between_a_and_b = [&] {
    int n = 0;
    for (int l = next_level("a") + 1; l < level(name("b")); ++l)
      n += declared_at(l, true) != nullptr;
    return n;
  };
  struct Case {
    const char* formula;
    Prop_Status status;
    int between;  // the tableau variables below a, twice (current and next)
  };
  // Y Y Y a -> b: Y a and Y Y a, which TRANS conjuncts alone read (Y Y a
  // through Y a only), go below a; Y Y Y a, which the eventuality's define
  // reads with b, below b. Y Y a -> a: Y a, Y Y a and the eventuality's
  // state, all below a.
  for (const Case& k :
       std::vector<Case>{{"G (Y Y Y a -> b)", Prop_False, 4}, {"G (Y Y a -> a)", Prop_True, 6}}) {
    build_inspect_check(k.formula, k.status,
                        [&] { EXPECT_EQ(between_a_and_b(), k.between) << k.formula; });
  }
}

// A monitor stands for a temporal operand that reads an input or a next
// value. Each goes right below the deepest variable it reads, and the
// monitor of the other operand of the same operator (here the input i
// alone) goes with it, wherever the encoding put the monitor layer: the
// two variables just below d are the monitors of i U (!i & next(d)).
TEST_F(LtlCheckTest, MonitorsFollowTheVariablesTheyRead) {
  model(
      "MODULE main\n"
      "IVAR i : boolean;\n"
      "VAR d : boolean; a : boolean; b : boolean;\n"
      "TRANS next(a) = !a\n");
  // The first two declared variables below d's levels.
  auto below_d = [&] {
    std::vector<std::string> found;
    for (int l = next_level("d") + 1; l < dd_get_size(dd) && found.size() < 2; ++l) {
      if (node_ptr v = declared_at(l, false)) found.push_back(print(v));
    }
    return found;
  };
  struct Case {
    const char* formula;
    Prop_Status status;
  };
  // i may stay true for ever; the until makes i false at some step.
  for (const Case& k : std::vector<Case>{{"G (i U (!i & next(d)))", Prop_False},
                                         {"(i U (!i & next(d))) -> F !i", Prop_True}}) {
    build_inspect_check(k.formula, k.status, [&] {
      const std::vector<std::string> found = below_d();
      EXPECT_EQ(found.size(), 2u) << k.formula;
      for (const std::string& v : found) {
        EXPECT_EQ(v.rfind("__WFF_MONITOR_", 0), 0u) << k.formula << ": " << v;
      }
    });
  }
}

// Placing the tableau and the monitors moves only them: the bits of the
// model's words keep the interleaving the encoding gave them, and what
// reads a word goes below all the words interleaved with it, not between
// their lowest bits. Moved word by word, x < y and next(d) = (x < y) need
// diagrams exponential in the width in every image.
TEST_F(LtlCheckTest, PlacingTheTableauKeepsTheWordBitsInterleaved) {
  model(
      "MODULE main\n"
      "IVAR i : boolean;\n"
      "VAR x : unsigned word[3]; y : unsigned word[3]; d : boolean;\n"
      "TRANS next(d) = (x < y)\n");
  // The bits of the model's words from the top of the order down, and the
  // levels from the first to the last (current and next copies).
  auto bits = [&](int* span) {
    std::vector<std::string> found;
    int first = -1;
    for (int l = 0; l < dd_get_size(dd); ++l) {
      node_ptr v = BddEnc_get_var_name_from_index(enc, dd_get_index_at_level(dd, l));
      if (v == nullptr || node_get_type(v) != BIT) continue;
      found.push_back(print(v));
      if (first < 0) first = l;
      *span = l + 2 - first;
    }
    return found;
  };
  int span = 0;
  const std::vector<std::string> encoded = bits(&span);
  ASSERT_EQ(encoded, (std::vector<std::string>{"x.2", "y.2", "x.1", "y.1", "x.0", "y.0"}));
  ASSERT_EQ(span, 12);
  // The first formula's monitors of i and next(d) go below d, moving
  // variables the encoding had placed; the others' tableaux read the words,
  // the last one x alone.
  for (const char* formula : {"G (i U (!i & next(d)))", "G ((x < y) U (!i & next(d)))",
                              "G ((x = 0ud3_0) U (!i & next(d)))"}) {
    build_inspect_check(formula, Prop_False, [&] {
      EXPECT_EQ(bits(&span), encoded) << formula;
      EXPECT_EQ(span, 12) << formula;
    });
  }
}

}  // namespace
