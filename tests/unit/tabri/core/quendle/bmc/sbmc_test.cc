// Incremental SBMC against the BDD LTL checker on small finite models,
// future and past formulas, with and without virtual unrolling and the
// completeness check: counterexamples exactly where the BDD checker finds
// the property false, proofs only where it finds it true; every
// counterexample replays on the model.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/fsm/fsm_env.h"
#include "korvu/core/fsm/sexp/SexpFsm.h"
#include "korvu/core/ltl/ltl.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/node_kinds.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/Logger.h"
#include "korvu/core/utils/NodeList.h"
#include "korvu/core/utils/UStringMgr.h"
#include "korvu/core/utils/assoc.h"
#include "korvu/core/utils/utils_env.h"
#include "korvu/core/wff/ExprMgr.h"
#include "korvu/core/wff/wff_env.h"
#include "korvu/core/trace/exec/TraceExecutor.h"
#include "tabri/core/quendle/bmc/bmcEncoder.h"
#include "tabri/core/quendle/bmc/bmcTableauLTLformula.h"
#include "tabri/core/quendle/bmc/sbmc/sbmcBmcInc.h"
#include "tabri/core/quendle/bmc/sbmc/sbmcTableauInc.h"
#include "tabri/core/quendle/enc/BroxEnc.h"
#include "tabri/core/quendle/exec/SMTTraceExecutor.h"
#include "tabri/core/quendle/quendleOpt.h"
#include "unit/tabri/core/quendle/bmc/smt_ltl_test_env.h"

namespace {

// Runs the incremental SBMC engine on one LTL property at a time and checks the verdict, the
// printed lines, the trace and the tableau's internal records. The agreement suite takes its
// expected verdict from the BDD checker for each formula and then makes four engine runs against
// it. The later tests fix the exact wording of a run, the refusal of compassion, the variables
// given to each subformula and the errors of the tableau builders. Text returned by output() is
// used up by the call, so each part of a test reads what its own run printed.
class SbmcTest : public SmtLtlTestEnv {
 protected:
  // Registers the formula as a fresh property on every call, so no verdict carries over from an
  // earlier run. The expected return value 0 means that the run completed, not that the property
  // holds; the verdict has to be read from the status of the returned property.
  Prop_ptr sbmc(const char* formula, int k, bool virtual_unrolling, bool completeness) {
    Prop_ptr p = property(formula, Prop_Ltl);
    Prop_set_status(p, Prop_Unchecked);
    EXPECT_EQ(Quendle_sbmc_check_zigzag_inc(env, p, k, virtual_unrolling, completeness), 0)
        << errors();
    return p;
  }
};

// Each row puts one shape of formula to the three models, and the column is the model's index in
// kLassoModels. The first six rows use future operators only; the last four bring in the past
// operators Y, O, H, S, Z and T.
const char* const kSbmcFormulas[][3] = {
    {"G n < 3", "G s != done", "G !c"},
    {"G F n = 0", "G F s = idle", "G F !b"},
    {"F G n = 1", "F G s = idle", "F G !b"},
    {"G (n = 1 -> X n = 2)", "G (s = busy -> X s = done)", "G (b -> X c)"},
    {"(n < 2) U (n = 2)", "(s = idle) U (s = busy)", "!c U b"},
    {"(n != 3) V (n < 3)", "(s = done) V (s != busy)", "b V !c"},
    {"G (n = 2 -> Y n = 1)", "G (s = done -> Y s = busy)", "G (c -> Y b)"},
    {"G (n = 3 -> O n = 1)", "G (s = busy -> H s = idle)", "G (c -> O b)"},
    {"G ((n = 0) S (n = 0))", "G (s = done -> (s != idle S s = busy))", "G (c -> Y Y !c)"},
    {"F (Y Y n = 1)", "G (Z s = idle)", "G F (b T !c)"},
};

// The parameter is used twice, as the index of the model and as the column of kSbmcFormulas, so
// the two tables must keep the same order.
class SbmcAgreementTest : public SbmcTest, public ::testing::WithParamInterface<int> {};

TEST_P(SbmcAgreementTest, VerdictsOfTheBddChecker) {
  const int m = GetParam();
  ASSERT_NO_FATAL_FAILURE(setup(kLassoModels[m].text));
  for (const auto& row : kSbmcFormulas) {
    const char* formula = row[m];
    SCOPED_TRACE(formula);
    const Prop_Status expected = bdd_verdict(formula);
    // The reference verdict must be definite. The code below treats whatever is not Prop_False as
    // true, so an undecided reference would be compared as if it were a proof.
    ASSERT_TRUE(expected == Prop_True || expected == Prop_False);
    for (bool virtual_unrolling : {true, false}) {
      for (bool completeness : {false, true}) {
        SCOPED_TRACE(std::string(virtual_unrolling ? "virtual" : "plain") +
                     (completeness ? " complete" : ""));
        Prop_ptr p = sbmc(formula, 10, virtual_unrolling, completeness);
        if (expected == Prop_False) {
          // This stops the test before a trace is looked up for a property that was not found
          // false. Bound 10 must therefore be deep enough for a counterexample to every false
          // formula in the table.
          ASSERT_EQ(Prop_get_status(p), Prop_False) << output();
          expect_executes(trace_of(p));
        } else {
          // Without the completeness check a run on a true property may end undecided, so only a
          // false verdict is ruled out here. With the check, bound 10 must also be enough to reach
          // the proof.
          EXPECT_NE(Prop_get_status(p), Prop_False) << output();
          if (completeness) {
            EXPECT_EQ(Prop_get_status(p), Prop_True) << output();
          }
        }
        // Discards this run's text so that a later failure message shows only its own run.
        output();
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Models, SbmcAgreementTest, ::testing::Values(0, 1, 2));

TEST_F(SbmcTest, LinesOfARun) {
  ASSERT_NO_FATAL_FAILURE(setup(kLassoModels[0].text));
  // n = 3 first at step 3: bounds 0 to 2 find nothing.
  Prop_ptr p = sbmc("G n < 3", 6, true, false);
  EXPECT_EQ(Prop_get_status(p), Prop_False);
  std::string text = output();
  // Searching backwards from position 0 can match only at the start, so this is a prefix test:
  // nothing may be printed before the line for bound 0. Bounds 0, 1 and 2 each get a line, and
  // bound 3, where the violation is found, gets only the terminating line.
  EXPECT_EQ(text.rfind("-- no counterexample found with bound 0\n"
                       "-- no counterexample found with bound 1\n"
                       "-- no counterexample found with bound 2\n"
                       "-- terminating with bound 3.\n-- ",
                       0),
            0u)
      << text;
  EXPECT_NE(text.find("  is false\n-- as demonstrated by the following execution sequence\n"),
            std::string::npos)
      << text;
  // The length counts steps, not states: the run with n = 0, 1, 2, 3 has four states and three
  // steps.
  EXPECT_EQ(Trace_get_length(trace_of(p)), 3u);

  // A liveness violation is a lasso: the loop-back returns to step 0.
  Prop_ptr live = sbmc("F G n = 2", 6, true, false);
  EXPECT_EQ(Prop_get_status(live), Prop_False);
  text = output();
  // One bound more than the safety property above needed, because the path must come back to a
  // state it has already visited.
  EXPECT_NE(text.find("-- terminating with bound 4.\n"), std::string::npos) << text;
  expect_executes(trace_of(live));

  // Bound 0 undecided: the closing line names it.
  Prop_ptr short_run = sbmc("G n < 3", 0, true, false);
  EXPECT_EQ(Prop_get_status(short_run), Prop_Unchecked);
  // The whole text is compared, so a stray line from the runs above would fail here; they have
  // been read out already.
  EXPECT_EQ(output(), "-- no counterexample found with bound 0\n-- terminating with bound 0.\n");

  // A negative bound examines no bound and prints nothing.
  Prop_ptr none = sbmc("G n < 3", -1, true, false);
  EXPECT_EQ(Prop_get_status(none), Prop_Unchecked);
  EXPECT_EQ(output(), "");

  // The completeness check proves a true property.
  Prop_ptr proved = sbmc("G n < 4", 10, true, true);
  EXPECT_EQ(Prop_get_status(proved), Prop_True);
  text = output();
  EXPECT_NE(text.find("  is true\n"), std::string::npos) << text;
  EXPECT_NE(text.find("-- could not terminate yet with bound 0\n"), std::string::npos) << text;
}

TEST_F(SbmcTest, CompassionIsRefused) {
  ASSERT_NO_FATAL_FAILURE(
      setup("MODULE main\nVAR n : 0..3;\nASSIGN init(n) := 0;\nnext(n) := (n + 1) mod 4;\n"
            "COMPASSION (n = 1, n = 2)\n"));
  Prop_ptr p = property("G n < 3", Prop_Ltl);
  Prop_set_status(p, Prop_Unchecked);
  clear_errors();
  // The checker is called directly because the sbmc helper expects a return value of 0, while a
  // refusal returns 1 and leaves the status unchecked.
  EXPECT_EQ(Quendle_sbmc_check_zigzag_inc(env, p, 3, true, false), 1);
  EXPECT_NE(errors().find("Compassion not handled"), std::string::npos) << errors();
  // The session goes on: the next run works.
  EXPECT_EQ(Prop_get_status(p), Prop_Unchecked);
}

// The subformula records: a past operand gets the variables Y needs, Y p
// the <<G>> variable of G, and an operand under U and F shares one <<F>>
// variable; without virtual unrolling every past depth is 0. At verbosity 6
// the walk logs the formula, each record's depth and every variable it gives.
TEST_F(SbmcTest, RecordsOfPastAndSharedOperands) {
  ASSERT_NO_FATAL_FAILURE(setup(kLassoModels[2].text));
  auto mk = [&](int kind, node_ptr l, node_ptr r = nullptr) {
    return NodeMgr_find_node(nodes(), kind, l, r);
  };
  node_ptr b = name("b"), c = name("c");
  // The node c is used under both U and F, so it is one subformula with one record, which is what
  // lets the two operators share its auxiliary variable.
  node_ptr yb = mk(Y, b), gyb = mk(G, yb), until = mk(U, b, c), fc = mk(F, c);
  // What the record of one subformula must hold: its past depth, the number of its translation
  // variables, and whether each auxiliary variable is present.
  struct Record {
    node_ptr node;
    unsigned past_depth;
    size_t vars;
    bool aux_F, aux_G;
  };
  // The last three numbers are the expected lengths of the lists the walk fills. In each row the
  // variables of the records add up to pd0 plus pdx: for G Y b with virtual unrolling 1 + 2 + 2 =
  // 5 = 3 + 2, and without it 1 + 1 + 1 = 3 + 0. Auxiliary variables are counted apart, in aux.
  const struct {
    const char* name;
    node_ptr formula;
    bool virtual_unrolling;
    std::vector<Record> records;
    int pd0, pdx, aux;
  } cases[] = {
      {"G Y b, virtual",
       gyb,
       true,
       {{b, 0, 1, false, false}, {yb, 1, 2, false, true}, {gyb, 1, 2, false, false}},
       3,
       2,
       1},
      {"G Y b, plain",
       gyb,
       false,
       {{b, 0, 1, false, false}, {yb, 0, 1, false, true}, {gyb, 0, 1, false, false}},
       3,
       0,
       1},
      {"b U c & F c",
       mk(AND, until, fc),
       true,
       {{b, 0, 0, false, false},
        {c, 0, 0, true, false},
        {until, 0, 1, false, false},
        {fc, 0, 1, false, false}},
       2,
       0,
       1},
  };
  SymbTable_ptr table = st();
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    SymbLayer_ptr layer = SymbTable_create_layer(table, "sbmc records", SYMB_LAYER_POS_DEFAULT);
    NodeList_ptr pd0 = NodeList_create(), pdx = NodeList_create(), aux = NodeList_create();
    FILE* log = tmpfile();
    // The session's logger is taken out and kept while a temporary one writes to a file. It is put
    // back before the first check, since a failing ASSERT leaves the test at once and would
    // otherwise leave the temporary logger installed.
    Logger_ptr old = static_cast<Logger_ptr>(KorvuEnv_remove_value(env, ENV_LOGGER));
    KorvuEnv_set_value(env, ENV_LOGGER, Logger_create(log));
    set_verbose_level(opts, 6);
    hash_ptr map = brox_sbmc_init_LTL_info(env, layer, row.formula, pd0, pdx, aux, false,
                                           row.virtual_unrolling);
    set_verbose_level(opts, 0);
    const std::string text = read_all(log);
    Logger_destroy(static_cast<Logger_ptr>(KorvuEnv_remove_value(env, ENV_LOGGER)));
    KorvuEnv_set_value(env, ENV_LOGGER, old);
    auto count = [&](const std::string& piece) {
      size_t n = 0;
      for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1))
        ++n;
      return n;
    };
    EXPECT_EQ(count("Computing the past depth information and allocating variables for "), 1u)
        << text;
    // Every subformula is logged, including those not listed in the row, such as the conjunction
    // in the third case.
    EXPECT_EQ(count(" The past depth of "), brox_sbmc_subformulas(row.formula).size()) << text;
    size_t vars = 0;
    for (const Record& r : row.records) vars += r.vars;
    // The marker stands once in the log for each translation variable, so the three cases expect
    // 5, 3 and 2.
    EXPECT_EQ(count("]]^"), vars) << text;
    EXPECT_EQ(count("<<F ") + count("<<G "), size_t(row.aux)) << text;
    for (const Record& r : row.records) {
      auto* info = static_cast<brox_sbmc_node_info*>(find_assoc(map, r.node));
      ASSERT_NE(info, nullptr);
      EXPECT_EQ(info->past_depth, r.past_depth);
      EXPECT_EQ(info->trans_vars.size(), r.vars);
      EXPECT_EQ(info->aux_F != nullptr, r.aux_F);
      EXPECT_EQ(info->aux_G != nullptr, r.aux_G);
    }
    EXPECT_EQ(NodeList_get_length(pd0), row.pd0);
    EXPECT_EQ(NodeList_get_length(pdx), row.pdx);
    EXPECT_EQ(NodeList_get_length(aux), row.aux);
    // The records are C++ objects, so the callback releases them with delete, and ST_DELETE then
    // drops the entry from the table. This has to come before free_assoc, which is given only the
    // table.
    clear_assoc_and_free_entries(map, [](void*, void* v, void*) {
      delete static_cast<brox_sbmc_node_info*>(v);
      return ST_DELETE;
    });
    free_assoc(map);
    for (NodeList_ptr l : {pd0, pdx, aux}) NodeList_destroy(l);
    // The next case creates a layer of the same name, so this one must be gone by then.
    SymbTable_remove_layer(table, layer);
  }
}

// The builders shared with the Boolean encoder keep the SMT encoder's
// refusals: a connective outside negation normal form, and a kind the
// tableau does not know (a CTL operator), each from every builder.
TEST_F(SbmcTest, BuildersRejectKindsOutsideTheTableau) {
  ASSERT_NO_FATAL_FAILURE(setup(kLassoModels[0].text));
  auto mk = [&](int kind, node_ptr l, node_ptr r = nullptr) {
    return NodeMgr_find_node(nodes(), kind, l, r);
  };
  node_ptr n =
      mk(ATOM, reinterpret_cast<node_ptr>(UStringMgr_find_string(utils_env_string_mgr(env), "n")));
  node_ptr a = mk(EQUAL, n, NodeMgr_find_node(nodes(), NUMBER, NODE_FROM_INT(1), nullptr));
  node_ptr b = mk(EQUAL, n, NodeMgr_find_node(nodes(), NUMBER, NODE_FROM_INT(2), nullptr));
  // The equivalence makes the first formula break negation normal form, and the CTL operator EX
  // makes the second one unknown to the tableau. Both sit under F, so a builder has to get past a
  // legal operator to meet them.
  node_ptr not_nnf = mk(F, mk(IFF, a, b));
  node_ptr unknown = mk(F, mk(EX, a));
  BroxEnc_ptr enc = brox_bmc_new_encoder(bdd_enc());
  brox_sbmc_state_vars* record = brox_sbmc_state_vars_create(env);
  node_ptr simple_path = nullptr;
  hash_ptr map = nullptr;
  // Setting up the layer accepts the formula that is not in normal form; refusing it is left to
  // the builders below. The resulting map is passed to them for both formulas.
  Brox_Sbmc_inc_setup_layer(fsm_env_sexp_fsm(env), enc, "sbmc test layer", record, not_nnf, true,
                            false, &simple_path, &map);
  node_ptr no = ExprMgr_false(wff_env_expr_mgr(env));
  for (node_ptr formula : {not_nnf, unknown}) {
    const std::function<void()> builders[] = {
        [&] { brox_sbmc_unroll_base(enc, formula, map, no, true); },
        [&] { brox_sbmc_formula_dependent(enc, formula, 0, map); },
        [&] { brox_sbmc_unroll_invariant_f(enc, formula, 0, map, no, no, no, no, true); },
        [&] { brox_sbmc_unroll_invariant_p(enc, formula, 1, map, no, no, true); },
    };
    const char* expected =
        formula == not_nnf ? "Formula not in NNF" : "Something not yet implemented";
    for (const auto& builder : builders) {
      // Without this, the message left by an earlier builder would satisfy the search for the next
      // one.
      clear_errors();
      EXPECT_FALSE(ErrorMgr_protect(node_env_error_mgr(env), builder));
      EXPECT_NE(errors().find(expected), std::string::npos) << errors();
    }
  }
  // The state vectors refuse what is not in negation normal form, and the
  // records refuse a kind whose past depth is unknown.
  clear_errors();
  EXPECT_FALSE(ErrorMgr_protect(node_env_error_mgr(env), [&] {
    brox_sbmc_init_state_vector(enc, not_nnf, map, brox_sbmc_real_k(0), nullptr, no);
  }));
  EXPECT_NE(errors().find("Formula not in NNF"), std::string::npos) << errors();
  // Closes the first layer before the same name is set up again below.
  Brox_Sbmc_inc_shutdown_layer(fsm_env_sexp_fsm(env), enc, "sbmc test layer", &map);
  clear_errors();
  EXPECT_FALSE(ErrorMgr_protect(node_env_error_mgr(env), [&] {
    Brox_Sbmc_inc_setup_layer(fsm_env_sexp_fsm(env), enc, "sbmc test layer", record, unknown, true,
                              false, &simple_path, &map);
  }));
  EXPECT_NE(errors().find("Something not yet implemented"), std::string::npos) << errors();
  // A refused setup must not hand a map back to the caller.
  EXPECT_EQ(map, nullptr);
  SymbTable_ptr st = SexpFsm_get_symb_table(fsm_env_sexp_fsm(env));
  // The refused setup leaves its layer in the symbol table, so it is looked up by name and removed
  // here.
  SymbTable_remove_layer(st, SymbTable_get_layer(st, "sbmc test layer"));
  brox_sbmc_state_vars_destroy(record);
  BroxEnc_destroy(enc);
}

}  // namespace
