// The satisfiability check's abstraction, budgets, logs and rounds, on a
// model of free atoms and on a counter whose one path fixes every verdict.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "korvu/core/bmc/bmc.h"
#include "korvu/core/compile/compilePkg.h"
#include "korvu/core/compile/compileUtil.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/opt/OptsHandler.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/parser/psl/pslNode.h"
#include "korvu/core/prob/prob_env.h"
#include "korvu/core/prob/prop/Prop.h"
#include "korvu/core/prob/prop/PropDbAccessor.h"
#include "korvu/core/utils/NodeList.h"
#include "tabri/core/bapsl/BaPsl.h"
#include "tabri/core/bapsl/BaPsl_Ba.h"
#include "unit/tabri/core/tabri_test_env.h"

namespace {

// Nothing constrains the variables, so every sequence of their values is a path of the model, and
// a property such as plain p is false.
const char* const kFree =
    "MODULE main\n"
    "VAR p : boolean; q : boolean; x : 0..2; y : boolean;\n";

// c counts 0 .. 31 and wraps: the first c = 15 is at step 15.
const char* const kBaPslCounter =
    "MODULE main\n"
    "VAR c : 0..31;\n"
    "ASSIGN init(c) := 0; next(c) := (c + 1) mod 32;\n";

// Each test loads its model with model(), which fills props in the order of the given specs, and
// then either runs the whole check through decide() or drives a BaPsl_Ba object step by step.
class BaPslTest : public TabriTest {
 protected:
  // The model with its PSLSPECs, encoded and built for both searches.
  void model(const std::string& text, const std::vector<std::string>& specs) {
    std::string all = text;
    for (const std::string& s : specs) all += "PSLSPEC " + s + ";\n";
    ASSERT_TRUE(load(all)) << errors();
    // The order matters: the model is built over encoded variables, the Boolean model comes from
    // the built one, and the bounded search is set up last. An error raised on the way ends the
    // protected call with false.
    ASSERT_TRUE(ErrorMgr_protect(errmgr(), [&] {
      ASSERT_EQ(Compile_encode_variables(env, nullptr, false), 0);
      ASSERT_EQ(Compile_build_model(env, -1), 0);
      ASSERT_EQ(Compile_create_boolean_model(env), 0);
      ASSERT_EQ(Bmc_Pkg_bmc_setup(env, false), 0);
    })) << errors();
    PropDbAccessor_ptr dba = prob_env_prop_db(env);
    NodeList_ptr list = PropDbAccessor_prepare_prop_list(dba, Prop_Psl);
    NODE_LIST_FOREACH(list, it) props.push_back(PROP(NodeList_get_elem_at(list, it)));
    // Destroying the list leaves the properties themselves alone, so props stays usable.
    NodeList_destroy(list);
    ASSERT_EQ(props.size(), specs.size());
  }
  // The printed string is allocated for the caller, so it is copied and released with MMfree.
  std::string text(node_ptr e) {
    char* t = sprint_node(node_env_wff_printer(env), e);
    std::string res = t;
    MMfree(t);
    return res;
  }
  // The property's status after the check, the log in *log.
  Prop_Status decide(Prop_ptr p, const BaPslCheckPslSpecBaOpts& o, int verbose, std::string* log) {
    // The status is reset first so that one property can be decided repeatedly under different
    // options and the answer is that of this run. The verbosity goes back to 0 afterwards, and the
    // log is copied out because the next run clears it. A null log is allowed.
    set_verbose_level(opts, verbose);
    log_to_errors();
    clear_errors();
    Prop_set_status(p, Prop_Unchecked);
    EXPECT_TRUE(ErrorMgr_protect(errmgr(), [&] { BaPsl_check_pslspec_ba(env, p, &o); }))
        << errors();
    set_verbose_level(opts, 0);
    if (log != nullptr) *log = errors();
    return Prop_get_status(p);
  }
  bool has(const std::string& log, const std::string& line) {
    return log.find(line) != std::string::npos;
  }
  std::vector<Prop_ptr> props;
};

TEST_F(BaPslTest, AbstractionNamesAtomsInCreationOrder) {
  model(kFree, {"always (p & eventually! q)", "(x = 1) & always y",
                "(always p) | !(always p) | (x = 1) | (x = 1) | (1 = 1)"});
  BaPsl_Ba_ptr ba = BaPsl_Ba_create(env);
  BaPsl_Ba_set_psl_prop(ba, props[0]);
  BaPsl_Ba_generate_ba(ba);
  // By default the property is taken as universal, so the formula to satisfy is its negation. The
  // temporal part becomes a single theory atom and the negation stays outside it.
  EXPECT_EQ(text(BaPsl_Ba_get_formula(ba)), "!always ((p & eventually! (q)))");
  EXPECT_EQ(text(BaPsl_Ba_get_ba_formula(ba)), "!__BAPSL_BA__THEORY00000");
  EXPECT_EQ(lsLength(BaPsl_Ba_get_ba_sat_atoms(ba)), 0);
  EXPECT_EQ(lsLength(BaPsl_Ba_get_ba_theory_atoms(ba)), 1);
  // The layer with the abstraction's atoms lives as long as the object, and destroying the object
  // removes it. The name is fixed, which is why each object here is destroyed before the next is
  // created.
  EXPECT_NE(SymbTable_get_layer(st(), BAPSL_BA_LAYER_NAME), nullptr);
  BaPsl_Ba_destroy(ba);
  EXPECT_EQ(SymbTable_get_layer(st(), BAPSL_BA_LAYER_NAME), nullptr);

  ba = BaPsl_Ba_create(env);
  BaPsl_Ba_set_psl_prop(ba, props[1]);
  node_ptr universal = BaPsl_Ba_get_formula(ba);
  // Quantifier 0 takes the property as it stands, without the negation. The two kinds of atom
  // share one counter: x = 1 gets 00000 as a SAT atom, and always y gets 00001 as a theory atom.
  BaPsl_Ba_set_path_quantifier(ba, 0);
  BaPsl_Ba_generate_ba(ba);
  EXPECT_EQ(text(BaPsl_Ba_get_ba_formula(ba)), "(__BAPSL_BA__SAT00000 & __BAPSL_BA__THEORY00001)");
  BaPsl_Ba_set_path_quantifier(ba, 1);
  // Going back to the universal reading yields the very same node, hence the comparison of
  // pointers and not of text.
  EXPECT_EQ(BaPsl_Ba_get_formula(ba), universal);
  BaPsl_Ba_destroy(ba);

  // One atom per distinct subformula; a constant comparison stays.
  ba = BaPsl_Ba_create(env);
  // Here always p and x = 1 each occur twice and are still counted once.
  BaPsl_Ba_set_psl_prop(ba, props[2]);
  BaPsl_Ba_generate_ba(ba);
  EXPECT_EQ(lsLength(BaPsl_Ba_get_ba_sat_atoms(ba)), 1);
  EXPECT_EQ(lsLength(BaPsl_Ba_get_ba_theory_atoms(ba)), 1);
  EXPECT_NE(text(BaPsl_Ba_get_ba_formula(ba)).find("1 = 1"), std::string::npos);
  BaPsl_Ba_destroy(ba);
}

TEST_F(BaPslTest, NodeCountsBudgetsAndDefaults) {
  model(kFree, {"p"});
  node_ptr x = sym_intern(env, "p");
  ASSERT_EQ(node_get_type(x), ATOM);
  // Both operands are the same node. Mode 0 gives 2, the conjunction and the shared atom, while
  // modes 1 and 2 give 3, as if the atom were counted at each place.
  node_ptr twice = node(AND, x, x);
  EXPECT_EQ(bapsl_node_count(env, twice, 0), 2);
  EXPECT_EQ(bapsl_node_count(env, twice, 1), 3);
  EXPECT_EQ(bapsl_node_count(env, twice, 2), 3);

  BaPsl_Ba_ptr ba = BaPsl_Ba_create(env);
  // A nonzero budget is stored one larger than given: 10 becomes 11, 1 becomes 2 and 100 becomes
  // 101. Zero stays zero.
  BaPsl_Ba_set_timeouts(ba, 10, 0);
  EXPECT_EQ(BaPsl_Ba_get_construction_timeout(ba), 11u);
  EXPECT_EQ(BaPsl_Ba_get_search_timeout(ba), 0u);
  BaPsl_Ba_set_timeouts(ba, 1, 100);
  EXPECT_EQ(BaPsl_Ba_get_construction_timeout(ba), 2u);
  EXPECT_EQ(BaPsl_Ba_get_search_timeout(ba), 101u);
  // Without any budget applied, lifting one changes nothing.
  EXPECT_FALSE(BaPsl_Ba_reset_timeout());
  BaPsl_Ba_destroy(ba);

  BaPslCheckPslSpecBaOpts o;
  // The options are a plain structure, so they have to be initialised before any field is read or
  // changed.
  BaPslCheckPslSpecBaOpts_init(&o);
  EXPECT_EQ(o.construction_timeout, 0);
  EXPECT_EQ(o.search_timeout, 0);
  EXPECT_TRUE(o.universal);
  EXPECT_FALSE(o.noba || o.use_bdd || o.feedback || o.date07 || o.ltl_modules || o.autlib ||
               o.monolithic);
}

TEST_F(BaPslTest, LogLevelsAndTraceLines) {
  model(kFree, {"p"});
  log_to_errors();
  clear_errors();
  set_verbose_level(opts, 1);
  // At verbosity 1 a message of level 2 is dropped and one of level 1 is printed.
  BaPsl_Log(env, 2, "hidden\n");
  BaPsl_Log(env, 1, "shown %d\n", 1);
  EXPECT_EQ(errors(), "shown 1\n");
  clear_errors();
  set_verbose_level(opts, 3);
  BaPsl_Ba_destroy(BaPsl_Ba_create(env));
  set_verbose_level(opts, 0);
  const std::string log = errors();
  // Every line starts with "YYYY-MM-DD HH:MM:SS ".
  const std::vector<std::string> want = {"entering public function BaPsl_Ba_create",
                                         "entering private function bapsl_ba_init",
                                         "exiting public function BaPsl_Ba_create"};
  // Each search starts where the previous line was found, so the lines must come in this order,
  // with the private initialisation between entering and leaving the create function.
  size_t at = 0;
  for (const std::string& w : want) {
    at = log.find(w, at);
    ASSERT_NE(at, std::string::npos) << w << "\n" << log;
    // The stamp with its trailing blank takes 20 characters, so it starts at at - 20; offset 4 is
    // the dash after the year and offset 13 the colon after the hour. The assertion comes first
    // because at is unsigned and the subtraction would wrap around.
    ASSERT_GE(at, 20u);
    EXPECT_EQ(log[at - 1], ' ');
    EXPECT_EQ(log[at - 20 + 4], '-');
    EXPECT_EQ(log[at - 20 + 13], ':');
  }
}

TEST_F(BaPslTest, TautologiesNeedNoSearch) {
  model(kFree, {"(always p) | !(always p)"});
  BaPslCheckPslSpecBaOpts o;
  BaPslCheckPslSpecBaOpts_init(&o);
  std::string log;
  // The same verdict comes from opposite outcomes. Read universally, the negation is examined, and
  // its being FALSE proves the property. Read existentially, further down, the formula itself is
  // examined, and its being TRUE is enough, with no prime implicant looked at.
  EXPECT_EQ(decide(props[0], o, 1, &log), Prop_True);
  EXPECT_TRUE(has(log, "The formula is equivalent to FALSE.\n\n\n")) << log;
  EXPECT_FALSE(has(log, "Entering round")) << log;
  o.universal = false;
  EXPECT_EQ(decide(props[0], o, 1, &log), Prop_True);
  EXPECT_TRUE(has(log, "The formula is equivalent to TRUE.\n\n\n")) << log;
  EXPECT_TRUE(has(log, "The formula is satisfiable after looking at 0 prime implicants.\n\n\n"))
      << log;
}

// Violated at step 15 by its first conjunct and at step 20 by its second:
// two prime implicants of the negation, each beyond the first round's
// bound, found in the second.
TEST_F(BaPslTest, SatBoundsGrowRoundByRound) {
  // The first property's negation is a disjunction, one disjunct per conjunct. Their witnesses
  // need 15 and 20 steps, more than the first maximum of 11 but within the second of 23. In the
  // other property, 40 - 8 is 32, one above the range of c.
  model(kBaPslCounter, {"(always c != 15) & (always c != 20)", "always c != 40 - 8"});
  BaPslCheckPslSpecBaOpts o;
  BaPslCheckPslSpecBaOpts_init(&o);
  std::string log;
  EXPECT_EQ(decide(props[0], o, 2, &log), Prop_False);
  EXPECT_TRUE(has(log, "Entering round 1 with maximum k=11.")) << log;
  EXPECT_TRUE(has(log, "The prime implicant 1 is undecided in round 1 with maximum k=11.")) << log;
  EXPECT_TRUE(has(log, "Entering round 2 with maximum k=23.")) << log;
  EXPECT_TRUE(has(log, "is satisfiable in round 2 with maximum k=23.")) << log;
  // The check removes its tableau layers and its atom layer when it ends, so further checks can
  // follow in the same environment.
  EXPECT_EQ(SymbTable_get_layer(st(), "__BAPSL_BA_TABLEAU_LAYER"), nullptr);
  EXPECT_EQ(SymbTable_get_layer(st(), "__BAPSL_BA_TABLEAU_DET_LAYER"), nullptr);
  EXPECT_EQ(SymbTable_get_layer(st(), BAPSL_BA_LAYER_NAME), nullptr);
  // c never reaches 32: the abstraction's one literal is essential, and its
  // search without a bound ends the check before any round.
  EXPECT_EQ(decide(props[1], o, 2, &log), Prop_True);
  EXPECT_TRUE(has(log, "The essentials are unsatisfiable.\n\n\n")) << log;
  EXPECT_FALSE(has(log, "Entering round")) << log;
  o.use_bdd = true;
  EXPECT_EQ(decide(props[0], o, 0, &log), Prop_False);
  // The closing result is logged even at verbosity 0, unlike the lines about rounds.
  EXPECT_TRUE(has(log, "The formula is satisfiable.\n\n\n")) << log;
  EXPECT_EQ(decide(props[1], o, 0, &log), Prop_True);
  EXPECT_TRUE(has(log, "The formula is unsatisfiable.\n\n\n")) << log;
}

// Under the forward Emerson-Lei algorithm the BDD search gives the default
// algorithm's verdicts, and the options it needs come back as they were.
TEST_F(BaPslTest, ForwardEmersonLeiKeepsTheVerdictsAndTheOptions) {
  // The verdicts follow from the single path: c reaches 15, never 32, and 31 at step 31, and 3 is
  // followed by 4, so the last property fails.
  model(kBaPslCounter, {"(always c != 15) & (always c != 20)", "always c != 40 - 8",
                        "eventually! c = 31", "always (c = 3 -> next c = 5)"});
  BaPslCheckPslSpecBaOpts o;
  BaPslCheckPslSpecBaOpts_init(&o);
  o.use_bdd = true;
  std::vector<Prop_Status> backward;
  // These runs give the reference verdicts and must come before the algorithm is switched below.
  for (Prop_ptr p : props) backward.push_back(decide(p, o, 0, nullptr));
  EXPECT_EQ(backward, (std::vector<Prop_Status>{Prop_False, Prop_True, Prop_True, Prop_False}));
  const char* const needed[] = {"forward_search", "ltl_tableau_forward_search",
                                "use_reachable_states", "counter_examples"};
  std::vector<bool> before;
  // The values are recorded ahead of the forward runs, so the final loop would notice an option
  // that a run changed and did not put back.
  for (const char* name : needed) before.push_back(OptsHandler_get_bool_option_value(opts, name));
  ASSERT_TRUE(OptsHandler_set_option_value(opts, "oreg_justice_emptiness_bdd_algorithm", "EL_fwd"));
  for (size_t i = 0; i < props.size(); ++i)
    EXPECT_EQ(decide(props[i], o, 0, nullptr), backward[i]) << i;
  for (size_t i = 0; i < before.size(); ++i)
    EXPECT_EQ(OptsHandler_get_bool_option_value(opts, needed[i]), before[i]) << needed[i];
}

TEST_F(BaPslTest, StatisticsOfTheExaminedPrimeImplicants) {
  model(kBaPslCounter, {"(always c != 15) & (always c != 20)"});
  BaPsl_Ba_ptr ba = BaPsl_Ba_create(env);
  BaPsl_Ba_set_psl_prop(ba, props[0]);
  BaPsl_Ba_generate_ba(ba);
  // No prime implicants exist until the check has run, so generating the abstraction leaves this
  // null.
  EXPECT_EQ(BaPsl_Ba_get_ba_prime_implicants(ba), nullptr);
  ASSERT_TRUE(ErrorMgr_protect(errmgr(), [&] {
    EXPECT_EQ(BaPsl_Ba_check(ba, false, false, false, true, false, false), 1);
  })) << errors();
  // The log of the check is dropped so that stat holds the statistics alone.
  clear_errors();
  BaPsl_Ba_print_stat(ba);
  const std::string stat = errors();
  // Each disjunct of the negation is a prime implicant with a single literal, which makes both the
  // minimum and the maximum 1.
  EXPECT_TRUE(has(stat, "Number of prime implicants:\t\t\t\t2\n")) << stat;
  EXPECT_TRUE(has(stat, "Minimal number of literals in a prime implicant:\t1\n")) << stat;
  EXPECT_TRUE(has(stat, "Maximal number of literals in a prime implicant:\t1\n")) << stat;
  BaPsl_Ba_destroy(ba);
}

TEST_F(BaPslTest, AnUnexpectedOperatorFailsTheCheckOnly) {
  model(kFree, {"AG p", "p"});
  BaPslCheckPslSpecBaOpts o;
  BaPslCheckPslSpecBaOpts_init(&o);
  clear_errors();
  // This calls the check directly because decide() expects it to succeed. AG is not among the
  // operators the abstraction handles, so generating it raises an error.
  EXPECT_FALSE(ErrorMgr_protect(errmgr(), [&] { BaPsl_check_pslspec_ba(env, props[0], &o); }));
  EXPECT_TRUE(has(errors(), "bapsl_generate_ba_recur: encountered unexpected expr\n")) << errors();
  // The layer is gone even though the check was cut short by the error, and the next property can
  // be decided in the same environment. It is false, since p is free and may be false at the
  // start.
  EXPECT_EQ(SymbTable_get_layer(st(), BAPSL_BA_LAYER_NAME), nullptr);
  EXPECT_EQ(decide(props[1], o, 0, nullptr), Prop_False);
}

}  // namespace
