// The model simplifier, the hierarchy cleanup, the step chain and range
// reduction on small models whose result is known by construction; the
// verdicts of simplified and reduced models against the originals are
// compared at scale by bench/simp/simp-diff.py.
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "korvu/core/compile/flattening/MasterCompileFlattener.h"
#include "korvu/core/dd/VarsHandler.h"
#include "korvu/core/dd/dd_env.h"
#include "korvu/core/enc/base/BaseEnc.h"
#include "korvu/core/enc/bdd/BddEnc.h"
#include "korvu/core/enc/bool/BoolEnc.h"
#include "korvu/core/enc/utils/OrdGroups.h"
#include "korvu/core/fsm/FsmBuilder.h"
#include "korvu/core/fsm/bdd/BddFsm.h"
#include "korvu/core/fsm/fsm_env.h"
#include "korvu/core/fsm/sexp/SexpFsm.h"
#include "korvu/core/compile/dependency/FormulaDependency.h"
#include "korvu/core/ltl/ltl.h"
#include "korvu/core/mc/BddRef.h"
#include "korvu/core/mc/mc.h"
#include "korvu/core/prob/prob_env.h"
#include "korvu/core/prob/prop/Prop.h"
#include "korvu/core/prob/prop/PropDbAccessor.h"
#include "korvu/core/trace/Trace.h"
#include "korvu/core/trace/exec/TraceExecutor.h"
#include "korvu/core/trans/generic/GenericTrans.h"
#include "tabri/core/simp/ModelSimplifierExpr.h"
#include "tabri/core/simp/range_red/RangeRed.h"
#include "tabri/core/simp/range_red/range.h"
#include "tabri/core/simp/simp.h"
#include "tabri/core/simp/simpAbs.h"
#include "korvu/core/bmc/bmc.h"
#include "unit/tabri/core/tabri_test_env.h"

namespace {

// Loads small models from text, runs the simplifier, the hierarchy cleanup, range reduction and
// the abstractions on them, and compares written models, logs and verdicts with known results.
// Tests start from model(), which yields the scalar machine, or built_model(), which also builds
// the BDD machine; simplified() and reduced() go on to return the transformed model as text. Tests
// that loop over several models call rebuild() after each, because a model lives in the fixture's
// environment. A transformed symbol table is fetched before its maker is destroyed and is
// destroyed separately afterwards.
class SimpTest : public TabriTest {
 public:
  // Public so that the free function cluster_names can print nodes through a fixture pointer.
  std::string printed(node_ptr n) { return print(n); }

 protected:
  SexpFsm_ptr model(const std::string& text) {
    // The header of the main module is added here, so texts begin with its declarations; further
    // modules may follow in the same text. A failure is recorded and null returned without ending
    // the test, so callers have to check the pointer.
    if (!load("MODULE main\n" + text) || Compile_create_flat_model(env) != 0) {
      ADD_FAILURE() << "model does not read: " << errors();
      return nullptr;
    }
    return fsm_env_sexp_fsm(env);
  }
  template <typename Write>
  std::string written(Write write) {
    // Takes any callable that writes to a FILE, which lets one helper capture models, reports and
    // normalised predicates alike.
    FILE* f = tmpfile();
    write(f);
    std::string text = read_all(f);
    fclose(f);
    return text;
  }
  std::string simplified(const std::string& text, bool defines = true, bool inlining = true) {
    SexpFsm_ptr fsm = model(text);
    if (fsm == nullptr) return "";
    ModelSimplifierExpr_ptr simp = ModelSimplifierExpr_create(fsm);
    // The switches are set between creation and prepare, before the simplifier starts its work on
    // the model.
    if (!defines) ModelSimplifierExpr_disable_defines(simp);
    if (!inlining) ModelSimplifierExpr_disable_defines_inlining(simp);
    ModelSimplifierExpr_prepare(simp);
    ModelSimplifierExpr_simplify_model(simp);
    std::string out =
        written([&](FILE* f) { ModelSimplifierExpr_write_simplified_model(simp, f); });
    // The simplified table is not freed with the simplifier: its pointer is fetched while the
    // simplifier exists, and the table goes last.
    SymbTable_ptr sst = ModelSimplifierExpr_get_simplified_symbol_table(simp);
    ModelSimplifierExpr_destroy(simp);
    SymbTable_destroy(sst);
    return out;
  }
  std::string reduced(const std::string& text) {
    SexpFsm_ptr fsm = model(text);
    if (fsm == nullptr) return "";
    RangeRed_ptr rr = Simp_RangeRed_compute_reduced_model(fsm, -1, true, false);
    std::string out = written([&](FILE* f) { RangeRed_write_reduced_model(rr, f); });
    // As in simplified(), the reduced table outlives the object that made it and is destroyed
    // after it.
    SymbTable_ptr rst = RangeRed_get_reduced_symb_table(rr);
    RangeRed_destroy(rr);
    SymbTable_destroy(rst);
    return out;
  }
  // The model with its BDD machine built, so that properties can be checked.
  SexpFsm_ptr built_model(const std::string& text) {
    SexpFsm_ptr fsm = model(text);
    if (fsm == nullptr) return nullptr;
    // The variables must be encoded before a machine can be built over them; the short circuit
    // skips the build when the encoding fails.
    if (Compile_encode_variables(env, nullptr, false) != 0 || Compile_build_model(env, -1) != 0) {
      ADD_FAILURE() << "model does not build: " << errors();
      return nullptr;
    }
    return fsm;
  }
  PropDbAccessor_ptr db() { return prob_env_prop_db(env); }
  static bool has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
  }
};

TEST_F(SimpTest, SimplifierTurnsFixedVariablesIntoDefines) {
  struct Case {
    const char* model;
    bool defines;
    // Pieces of text that the written model must contain; the next list holds pieces it must not.
    // Checking pieces leaves the rest of the layout free to change.
    std::vector<std::string> present;
    std::vector<std::string> absent;
    // The default lets the rows leave the last field out; one row sets it to false to see the
    // array define kept as [x, y].
    bool inlining = true;
  } cases[] = {
      {"VAR x : 0..10; y : 0..9;\nINVAR x = y + 1;\n", true, {"x := y + 1;"}, {"x : {"}},
      // An array define is flattened and its elements inlined, or, without
      // inlining, kept as written in its own context.
      {"VAR x : 0..10; y : 0..9;\nINVAR x = y + 1;\nDEFINE d := [x, y];\n",
       true,
       {"d := [ y + 1, y ];"},
       {}},
      {"VAR x : 0..10; y : 0..9;\nINVAR x = y + 1;\nDEFINE d := [x, y];\n",
       true,
       {"d := [ x, y ];"},
       {},
       false},
      {"VAR s : m(FALSE);\nMODULE m(p)\nVAR a : boolean;\nDEFINE d := [a, p];\n",
       true,
       {"s.d := [ s.a, FALSE ];"},
       {}},
      // The removed variable's type still bounds its expression.
      {"VAR x : 0..10; y : 0..9;\nINVAR x = y + 1;\n", true, {"INVAR\n y + 1 in "}, {}},
      {"VAR x : 0..10; y : 0..9;\nINVAR x = y + 1;\n", false, {}, {"x := ", "x : {"}},
      // INIT over frozen variables holds forever.
      {"FROZENVAR f : 0..7;\nVAR b : boolean;\nINIT f = 3;\n", true, {"f := 3;"}, {"f : {"}},
      // INIT over a state variable does not.
      {"VAR s : 0..7;\nINIT s = 3;\n", true, {"s : {"}, {"s := 3"}},
      // Assignments of a removed variable become constraints on its
      // expression: set membership, or equality when deterministic.
      {"VAR a : 0..3; v : 0..3;\nINVAR v = a;\nASSIGN next(v) := {1, 2};\n",
       true,
       {"next(a) in "},
       {"next(v) :="}},
      {"VAR a : 0..3; v : 0..3;\nINVAR v = a;\nASSIGN next(v) := 3 - a;\n",
       true,
       {"next(a) = 3 - a"},
       {"next(v) :="}},
      // A frozen variable keeps its value: next(f) = f is TRUE.
      {"FROZENVAR f : 0..3;\nVAR b : boolean;\nTRANS next(f) = f & next(b) = !b;\n",
       true,
       {"next(b) = !b"},
       {"next(f)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.model);
    // A model that does not load gives an empty text, after model() has already recorded the
    // failure.
    const std::string text = simplified(c.model, c.defines, c.inlining);
    for (const std::string& p : c.present) EXPECT_TRUE(has(text, p)) << p << "\n" << text;
    for (const std::string& a : c.absent) EXPECT_FALSE(has(text, a)) << a << "\n" << text;
    // The next case declares names such as x and y again, so it needs a fresh environment.
    rebuild();
  }
}

TEST_F(SimpTest, SimplifierLogsWhatItLearns) {
  // The log is sent to the stream that errors() reads, and the level raised, before the simplifier
  // runs; the simplified text itself is dropped here.
  log_to_errors();
  set_verbose_level(opts, 3);
  simplified("VAR x : 0..10; y : 0..9;\nINVAR x = y + 1;\nDEFINE d := [x, y];\n");
  // Read once into a string, then searched repeatedly. With x = y + 1 learned, x is removed, and
  // the array define [x, y] changes because its first element becomes y + 1.
  const std::string log = errors();
  EXPECT_TRUE(has(log, "[ModelSimplifierExpr] Learned invariants: ")) << log;
  EXPECT_TRUE(has(log, "[ModelSimplifierExpr] Learned equivalences: ")) << log;
  EXPECT_TRUE(has(log, "[ModelSimplifierExpr] -- x = y + 1\n")) << log;
  EXPECT_TRUE(has(log, "[ModelSimplifierExpr] Removed variable \"x\"\n")) << log;
  EXPECT_TRUE(has(log, "Warning: an ARRAY DEFINE has been altered by the model simplifier\n"))
      << log;
}

TEST_F(SimpTest, CleanupRemovesWhatNothingUses) {
  // The variable a is kept by its property. The variable junk is read by d, but nothing reads d,
  // so removing the define frees the variable as well; i is read nowhere.
  SexpFsm_ptr fsm = model(
      "VAR a : boolean; junk : 0..3;\nIVAR i : boolean;\nASSIGN next(a) := !a;\n"
      "DEFINE d := junk + 1;\nLTLSPEC G a;\n");
  ASSERT_NE(fsm, nullptr);
  log_to_errors();
  set_verbose_level(opts, 2);
  simp_cleanup_hierarchy(env, fh(), true);
  const std::string log = errors();
  EXPECT_TRUE(has(log, "Starting hierarchy cleanup...\n")) << log;
  EXPECT_TRUE(has(log, "Removed 'junk' variable because it is not used any more.\n")) << log;
  EXPECT_TRUE(has(log, "Removed 'i' variable because it is not used any more.\n")) << log;
  EXPECT_TRUE(has(log, "Removed 'd' define because it is not used any more.\n")) << log;
  EXPECT_TRUE(has(log,
                  "WARNING! I'm going to remove 'junk' variable because it is not used any "
                  "more!\nThis could be a problem for future integration between old and new "
                  "model!\n"))
      << log;
  // Only state variables are warned about.
  EXPECT_FALSE(has(log, "remove 'i' variable")) << log;
  // Removal has to reach both places: the variable sets of the hierarchy, looked at here, and the
  // symbol table, looked at through d below.
  EXPECT_FALSE(Set_IsMember(FlatHierarchy_get_vars(fh()), name("junk")));
  EXPECT_TRUE(Set_IsMember(FlatHierarchy_get_vars(fh()), name("a")));
  EXPECT_FALSE(SymbTable_is_symbol_declared(st(), name("d")));
}

// With no step, the check runs on the environment's own model, which stays.
TEST_F(SimpTest, EmptyStepListChecksTheOwnModel) {
  // a alternates FALSE, TRUE, FALSE and so on: it is true infinitely often, so G F a holds, while
  // G a already fails in the first state.
  SexpFsm_ptr fsm = model(
      "VAR a : boolean;\nASSIGN init(a) := FALSE; next(a) := !a;\n"
      "LTLSPEC G F a;\nLTLSPEC G a;\n");
  ASSERT_NE(fsm, nullptr);
  EXPECT_EQ(Simp_check_ltlspec(env, nullptr, nullptr), 0);
  // The same pointer as before the check: the environment's machine was neither replaced nor taken
  // out.
  EXPECT_EQ(KorvuEnv_get_value(env, ENV_SEXP_FSM), fsm);
  const std::string verdicts = read_all(out);
  EXPECT_TRUE(has(verdicts, "-- specification  G ( F a)  is true")) << verdicts;
  EXPECT_TRUE(has(verdicts, "-- specification  G a  is false")) << verdicts;
  // Reads from the machine itself after the check, since an unchanged pointer alone would not show
  // that the machine still exists.
  EXPECT_NE(SexpFsm_get_vars(fsm), nullptr);
}

TEST_F(SimpTest, RangeReductionRecodesVariables) {
  struct Case {
    const char* model;
    std::vector<std::string> present;
    std::vector<std::string> absent;
    // A text expected on the error stream; an empty string means the stream is not looked at.
    const char* warning;
  } cases[] = {
      // Five values of a 16-bit word: a 3-bit support, value by value.
      {"VAR w : unsigned word[16];\nINVAR w >= 0ud16_3 & w <= 0ud16_7;\n",
       {"\"_w\" : unsigned word[3];",
        "\"_w\" = 0ud3_0 : 0ud16_3;\n\"_w\" = 0ud3_1 : 0ud16_4;\n\"_w\" = 0ud3_2 : 0ud16_5;\n"
        "\"_w\" = 0ud3_3 : 0ud16_6;\nTRUE : 0ud16_7;"},
       {"w : unsigned word[16]"},
       ""},
      // Two intervals of 100 values: an 8-bit support and two offsets.
      {"VAR b : boolean; a : unsigned word[16];\nINVAR a <= 0ud16_99;\n"
       "VAR w : unsigned word[16];\nASSIGN w := case b : a; TRUE : a + 0ud16_1000; esac;\n",
       {"\"_w\" : unsigned word[8];", "\"_w\" <= 0ud8_99 : 0ud16_0;", "TRUE : 0ud16_900;",
        "0ud8_0 :: \"_w\""},
       {},
       ""},
      // One value: a DEFINE, and its assignments become constraints.
      {"VAR e : {lo, mid, hi};\nASSIGN init(e) := mid; next(e) := mid;\n",
       {"e := mid;", "INIT\n"},
       {"e : {"},
       ""},
      // A word that needs all its bits stays.
      {"VAR w : unsigned word[3];\nASSIGN init(w) := 0ud3_0; next(w) := w + 0ud3_1;\n",
       {"w : unsigned word[3];", "next(w) := w + 0ud3_1;"},
       {"\"_w\""},
       ""},
      // An integer enumeration: a support from 0 and an offset.
      {"VAR x : 0..20;\nASSIGN init(x) := 10; next(x) := case x < 12 : x + 1; TRUE : 10; esac;\n",
       {"\"_x\" : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};"},
       {},
       ""},
      // Integers have no reduction: kept, with a warning naming them.
      {"VAR i : integer;\nINVAR i >= 0 & i <= 3;\n",
       {"i : integer;"},
       {"\"_i\""},
       "Unsupported variable type? \"i\" is kept unchanged"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.model);
    // For x the range is 10..20, because the guard x < 12 is not read and the increment runs up to
    // the type's bound. These eleven values map to a support of 0..10.
    const std::string text = reduced(c.model);
    for (const std::string& p : c.present) EXPECT_TRUE(has(text, p)) << p << "\n" << text;
    for (const std::string& a : c.absent) EXPECT_FALSE(has(text, a)) << a << "\n" << text;
    if (*c.warning != '\0') {
      EXPECT_TRUE(has(errors(), c.warning)) << errors();
    }
    rebuild();
  }
}

// The clusters of a model, each as its variable names.
std::set<std::set<std::string>> cluster_names(SimpTest* t, Set_t clusters, bool with_preds) {
  // Sets of sets make the comparison independent of the order in which clusters and their
  // variables are visited.
  std::set<std::set<std::string>> out;
  for (Set_Iterator_t it = Set_GetFirstIter(clusters); !Set_IsEndIter(it);
       it = Set_GetNextIter(it)) {
    node_ptr m = Set_GetMember(clusters, it);
    // With predicates, a member is a pair whose car is the set of variables; without them, the
    // member is that set itself. The flag must match the function that made the clusters, or the
    // cast reads the wrong object.
    auto c = reinterpret_cast<Set_t>(with_preds ? car(m) : m);
    std::set<std::string> names;
    for (Set_Iterator_t v = Set_GetFirstIter(c); !Set_IsEndIter(v); v = Set_GetNextIter(v)) {
      names.insert(t->printed(Set_GetMember(c, v)));
    }
    out.insert(names);
  }
  return out;
}

TEST_F(SimpTest, ClustersOfSharedPredicates) {
  ASSERT_NE(model("VAR x : 0..3; y : 0..3; z : 0..3; w : 0..3;\n"
                  "INVAR x < y;\nINVAR y = z;\nINVAR w > 0;\n"),
            nullptr);
  // x < y and y = z share y, which ties x, y and z into one cluster; w > 0 shares nothing and
  // stands alone.
  const std::set<std::set<std::string>> expected = {{"x", "y", "z"}, {"w"}};
  Set_t clusters = Simp_Abs_compute_clusters(fh());
  EXPECT_EQ(cluster_names(this, clusters, false), expected);
  // The two results have different shapes and so different release functions: a plain set of sets
  // here, pairs with predicates below.
  Set_ReleaseSetOfSet(clusters);
  Set_t with_preds = Simp_Abs_get_clusters_and_predicates(env, fh());
  EXPECT_EQ(cluster_names(this, with_preds, true), expected);
  Simp_Abs_free_clusters_and_predicates(env, with_preds);
}

// Predicates over variables outside the kept set are replaced by new Boolean names. The aggressive
// mode replaces the whole of (a < b) & c by one name, while the other case replaces a < b and
// leaves the guard k < 3, whose variable is kept. With every variable kept, nothing is replaced
// and the map says so.
TEST_F(SimpTest, BooleanAbstractionReplacesOutsidePredicates) {
  struct Case {
    const char* model;
    std::vector<const char*> keep;
    bool aggressive;
    std::vector<std::string> present;
    std::vector<std::string> absent;
    const char* map;  // the start of the map
  } cases[] = {
      {"VAR x : boolean; a : 0..3; b : 0..3; c : boolean;\nASSIGN next(x) := (a < b) & c;\n",
       {"x"},
       true,
       {"next(x) := __AA_"},
       {"next(x) := (a < b"},
       "VAR "},
      {"VAR x : boolean; k : 0..7; a : 0..3; b : 0..3;\n"
       "ASSIGN next(x) := case k < 3 : a < b; TRUE : x; esac;\n",
       {"x", "k"},
       false,
       {"k < 3 : __BA_"},
       {"a < b"},
       "VAR "},
      {"VAR x : boolean; a : 0..3; b : 0..3; c : boolean;\nASSIGN next(x) := (a < b) & c;\n",
       {"x", "a", "b", "c"},
       true,
       {"next(x) := (a < b & c)"},
       {"__AA_"},
       "-- No boolean abstraction performed\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.model);
    ASSERT_NE(model(c.model), nullptr);
    Set_t keep = Set_MakeEmpty();
    // Adding a member returns the set to use from then on, so the result has to be assigned back.
    for (const char* k : c.keep) keep = Set_AddMember(keep, name(k));
    FILE* map = tmpfile();
    // The map is written during this call; it is read back and closed further down, after the
    // abstract model has been checked.
    FlatHierarchy_ptr abs = Simp_Abs_boolean_abstract(env, fh(), keep, c.aggressive, map);
    Set_ReleaseSet(keep);
    // The abstract hierarchy has a symbol table of its own, fetched while the hierarchy exists and
    // destroyed after it.
    SymbTable_ptr abs_st = FlatHierarchy_get_symb_table(abs);
    const std::string text = written([&](FILE* f) {
      Compile_WriteFlattenModel(env, f, abs_st, SymbTable_get_class_layer_names(abs_st, nullptr),
                                "MODULE main", abs, true);
    });
    for (const std::string& p : c.present) EXPECT_TRUE(has(text, p)) << p << "\n" << text;
    for (const std::string& a : c.absent) EXPECT_FALSE(has(text, a)) << a << "\n" << text;
    const std::string map_text = read_all(map);
    fclose(map);
    // Compares the opening of the map alone, because the names that follow are generated.
    EXPECT_EQ(map_text.substr(0, strlen(c.map)), c.map) << map_text;
    FlatHierarchy_destroy(abs);
    SymbTable_destroy(abs_st);
    rebuild();
  }
}

}  // namespace

namespace {

// Adds the preparation for the BMC check of guessed counter bounds to the simplifier fixture:
// after loading, the variables are encoded, the BDD machine and the Boolean model are built, and
// BMC is set up, in this order, before the guesses are made and checked.
class CounterTest : public SimpTest {
 protected:
  // The guesses the BMC check proves, as printed, on a model set up for it.
  std::vector<std::string> proved(const std::string& text) {
    std::vector<std::string> out;
    if (model(text) == nullptr) return out;
    // EXPECT is used because an ASSERT returns without a value and would not compile in a function
    // that returns a vector.
    EXPECT_EQ(Compile_encode_variables(env, nullptr, false), 0) << errors();
    EXPECT_EQ(Compile_build_model(env, -1), 0) << errors();
    EXPECT_EQ(Compile_create_boolean_model(env), 0) << errors();
    EXPECT_EQ(Bmc_Pkg_bmc_setup(env, false), 0) << errors();
    // The function passed last does the checking of the guesses; the returned set holds those that
    // were proved.
    Set_t set = Simp_RangeRed_detect_and_check_counter_invariants(
        env, fh(), Simp_RangeRed_detect_cnt_check_invar);
    for (Set_Iterator_t it = Set_GetFirstIter(set); !Set_IsEndIter(it); it = Set_GetNextIter(it)) {
      out.push_back(print(Set_GetMember(set, it)));
    }
    // The members were turned into strings above, so the set can be released before returning.
    Set_ReleaseSet(set);
    return out;
  }
};

// Both counters are guarded by x < 9, which suggests the bound x <= 9. In steps of one, x goes
// from 8 to 9 and back to 0, so the bound holds. In steps of two it goes 0, 2, 4, 6, 8 and then
// 10, past the bound, so the guess must not be returned.
TEST_F(CounterTest, GuessedCounterBoundsAreUsedOnlyWhenProved) {
  struct Case {
    const char* model;
    std::vector<std::string> proved;
    const char* log;
  } cases[] = {
      {"VAR x : unsigned word[4];\nASSIGN init(x) := 0ud4_0;\n"
       "next(x) := case x < 0ud4_9 : x + 0ud4_1; TRUE : 0ud4_0; esac;\n",
       {"x <= 0ud4_9"},
       "Guessed Invariant 'x <= 0ud4_9' Holds\n"},
      // Steps of two pass the bound: the guess is reported, not used.
      {"VAR x : unsigned word[4];\nASSIGN init(x) := 0ud4_0;\n"
       "next(x) := case x < 0ud4_9 : x + 0ud4_2; TRUE : 0ud4_0; esac;\n",
       {},
       "Guessed Invariant 'x <= 0ud4_9'\nHas not been proved to hold. However it might hold.\n"},
      // Without a comparison there is no guess.
      {"VAR x : unsigned word[4];\nASSIGN init(x) := 0ud4_0; next(x) := 0ud4_0;\n", {}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.model);
    log_to_errors();
    set_verbose_level(opts, 2);
    // The log is checked after this call, since the guesses are reported while it runs.
    EXPECT_EQ(proved(c.model), c.proved);
    if (*c.log != '\0') {
      EXPECT_TRUE(has(errors(), c.log)) << errors();
    } else {
      // Here an empty text is itself a demand: the log must not mention a guess at all.
      EXPECT_FALSE(has(errors(), "Guessed Invariant")) << errors();
    }
    rebuild();
  }
}

}  // namespace

namespace {

// Range invariants: built from the domains, named in order, and true on the
// model whose ranges they state.
TEST_F(SimpTest, RangeInvariantsAreNamedAndHold) {
  // With its guards, v runs 1, 3, 4, 5 and back to 1; z starts at 0 and keeps its value; b is
  // free. These are the facts the invariants should state.
  SexpFsm_ptr fsm = model(
      "VAR v : 0..7; z : 0..3; b : boolean;\n"
      "ASSIGN init(v) := 1; next(v) := case v = 1 : 3; v < 5 : v + 1; TRUE : 1; esac;\n"
      "init(z) := 0; next(z) := z;\n");
  ASSERT_NE(fsm, nullptr);
  // The machine is needed because the invariants are not just added but also checked, which leaves
  // the verdicts read from the output below.
  ASSERT_EQ(Compile_encode_variables(env, nullptr, false), 0) << errors();
  ASSERT_EQ(Compile_build_model(env, -1), 0) << errors();
  hash_ptr ranges = Simp_RangeRed_extract_var_ranges(env, fsm, 0);
  // Guards are not read, so give v the domain 1, 3..5 by hand.
  VarDomain_ptr d = VarDomain_create(env);
  // Two separate intervals, since 2 is never reached; this makes the invariant a disjunction of an
  // interval and a single value.
  VarDomain_add_interval(d, node(NUMBER, NODE_FROM_INT(1)), node(NUMBER, NODE_FROM_INT(1)));
  VarDomain_add_interval(d, node(NUMBER, NODE_FROM_INT(3)), node(NUMBER, NODE_FROM_INT(5)));
  // Replaces the domain extracted for v, so the invariant built for v comes from the intervals
  // given here.
  Simp_range_set_var_range(ranges, name("v"), d);
  ASSERT_EQ(simp_range_add_invariants(env, fsm, ranges, true), 0);
  Simp_RangeRed_free_var_ranges(ranges);
  std::vector<std::string> specs;
  // New properties are found at the front of the list, so the numbering reads re2, re1, re0 from
  // head to tail.
  for (node_ptr l = FlatHierarchy_get_invarspec(SexpFsm_get_hierarchy(fsm)); l != nullptr;
       l = cdr(l)) {
    // The cdr of an entry is its name. Its car is in turn a pair whose cdr is the formula, hence
    // the extra step on the right.
    specs.push_back(print(cdr(car(l))) + ": " + print(cdr(car(car(l)))));
  }
  // A Boolean with both values gives b | !b, a single value gives an equality, and an interval
  // gives two bounds.
  EXPECT_EQ(specs, (std::vector<std::string>{"re2: (b | !b)", "re1: z = 0",
                                             "re0: ((v >= 3 & v <= 5) | v = 1)"}));
  const std::string verdicts = read_all(out);
  EXPECT_TRUE(has(verdicts, "-- invariant ((v >= 3 & v <= 5) | v = 1)  is true")) << verdicts;
  EXPECT_TRUE(has(verdicts, "-- invariant z = 0  is true")) << verdicts;
}

}  // namespace

namespace {

// A BDD machine of a scalar one over encodings of its own table, as the
// step chain builds it.
struct BddModel {
  BoolEnc_ptr bool_enc;
  BddEnc_ptr enc;
  BddFsm_ptr fsm;
  // The order matters: the BDD encoding is created over the Boolean one, so the latter commits the
  // model layer first, and the machine comes last because it is built from the finished encoding.
  // The scalar machine and its symbol table must outlive this object.
  BddModel(KorvuEnv_ptr env, SexpFsm_ptr model) {
    SymbTable_ptr st = SexpFsm_get_symb_table(model);
    bool_enc = BoolEnc_create(st);
    BaseEnc_commit_layer(BASE_ENC(bool_enc), "model");
    enc = BddEnc_create(st, bool_enc, dd_env_vars_handler(env), OrdGroups_create());
    BaseEnc_commit_layer(BASE_ENC(enc), "model");
    fsm = FsmBuilder_create_bdd_fsm(fsm_env_builder(env), enc, model, TRANS_TYPE_MONOLITHIC);
  }
  ~BddModel() {
    // Teardown runs backwards: the machine goes before the encoding it uses, the layers are
    // removed before their encodings are destroyed, and the BDD encoding goes before the Boolean
    // one beneath it.
    BddFsm_destroy(fsm);
    BaseEnc_remove_layer(BASE_ENC(enc), "model");
    BaseEnc_remove_layer(BASE_ENC(bool_enc), "model");
    BddEnc_destroy(enc);
    BoolEnc_destroy(bool_enc);
  }
  DDMgr_ptr dd() const { return BddEnc_get_dd_manager(enc); }
  // The reachable states where the formula fails.
  bdd_ptr bad(node_ptr formula) const {
    // The intermediate diagrams are held by BddRef, which releases them on return; the final
    // conjunction is handed to the caller, who wraps it in a BddRef of its own.
    BddRef holds(dd(), BddEnc_expr_to_bdd(enc, formula, nullptr));
    BddRef fails(dd(), bdd_not(dd(), holds.get()));
    BddRef reach(dd(), BddFsm_get_reachable_states(fsm));
    // Without the reachable states in the conjunction, a formula could seem to fail in a state the
    // model never enters.
    return bdd_and(dd(), reach.get(), fails.get());
  }
};

// The shortest counterexample of the invariant on the machine, or null.
Trace_ptr counterexample(const BddModel& m, SexpFsm_ptr model, node_ptr formula,
                         NodeMgr_ptr nodes) {
  BddRef bad(m.dd(), m.bad(formula));
  // No reachable state violates the formula, so the invariant holds and there is no path to build.
  if (bdd_is_false(m.dd(), bad.get())) return nullptr;
  node_ptr path = make_AG_counterexample(m.fsm, bad.get());
  Trace_ptr trace = Mc_create_trace_from_bdd_state_input_list(m.enc, SexpFsm_get_vars_list(model),
                                                              "cex", TRACE_TYPE_CNTEXAMPLE, path);
  // The path is taken apart after the trace has been made from it: the diagram in each cell is
  // freed, then the cell, so the next cell must be read first.
  while (path != nullptr) {
    node_ptr next = cdr(path);
    bdd_free(m.dd(), reinterpret_cast<bdd_ptr>(car(path)));
    NodeMgr_free_node(nodes, path);
    path = next;
  }
  return trace;
}

// Removed variables keep their values in traces: every counterexample of
// the simplified model, mapped back, is a run of the original model (by its
// own BDD executor) that ends in a state violating the original invariant.
TEST_F(SimpTest, MappedCounterexamplesReplayOnTheOriginal) {
  // In the first model x < 10 fails when y reaches 9. The second property needs w = 6 together
  // with x + g >= 8: w is 6 at step 3, where x = 4 and 4 + 3 = 7 still passes, and again at step
  // 8, where x = 9 and 9 + 3 = 12 fails. In the last model i equals s, so t follows s one step
  // behind as 0, 1, 2, 3 and fails at step 3.
  struct Case {
    const char* model;
    // Variables that must no longer be variables in the simplified table; their values in a mapped
    // trace have to be recovered from the expressions that replaced them.
    std::vector<const char*> removed;
  } cases[] = {
      // The driver's model: a variable fixed by an invariant, a frozen
      // constant, a range-bounded word.
      {"VAR w : unsigned word[16]; x : 0..10; y : 0..9; junk : boolean;\n"
       "FROZENVAR g : 0..7;\n"
       "ASSIGN init(w) := 0ud16_3;\n"
       "next(w) := case w < 0ud16_7 : w + 0ud16_1; TRUE : 0ud16_3; esac;\n"
       "init(y) := 0; next(y) := (y + 1) mod 10;\n"
       "INVAR w <= 0ud16_7 & w >= 0ud16_3;\nINVAR x = y + 1;\nINIT g = 3;\n"
       "INVARSPEC x < 10;\nINVARSPEC x + g < 8 | w != 0ud16_6;\n",
       {"x", "g"}},
      // A chain of removed variables, one assigned: its assignment becomes a
      // constraint on the variable it stands for.
      {"VAR a : 0..3; v : 0..3; u : 0..4;\nINVAR v = a;\nINVAR u = v + 1;\n"
       "ASSIGN init(v) := 0; next(v) := {1, 2};\n"
       "INVARSPEC u < 3;\nINVARSPEC v != 2 | u != 3;\n",
       {"v", "u"}},
      // An input fixed over a transition: its value belongs to the step
      // the transition enters.
      {"IVAR i : 0..3;\nVAR s : 0..3; t : 0..3;\n"
       "TRANS i = s;\nASSIGN init(s) := 1; next(s) := (s + 1) mod 4;\n"
       "init(t) := 0; next(t) := i;\n"
       "INVARSPEC t != 3;\n",
       {"i"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.model);
    SexpFsm_ptr fsm = model(c.model);
    ASSERT_NE(fsm, nullptr);
    ModelSimplifierExpr_ptr simp = ModelSimplifierExpr_create(fsm);
    ModelSimplifierExpr_prepare(simp);
    ModelSimplifierExpr_simplify_model(simp);
    SymbTable_ptr sst = ModelSimplifierExpr_get_simplified_symbol_table(simp);
    for (const char* v : c.removed) EXPECT_FALSE(SymbTable_is_symbol_var(sst, name(v))) << v;
    // Built from the simplified hierarchy, and separate from the simplifier, so it gets its own
    // destroy call.
    SexpFsm_ptr small = ModelSimplifierExpr_build_simplified_fsm(simp);
    {
      // The inner block ends the life of both BDD models before the scalar machine and the symbol
      // table under the simplified one are destroyed.
      BddModel original(env, fsm);
      BddModel simplified(env, small);
      // The executor works on the original machine and encoding, so a mapped trace is judged
      // without any help from the simplified model.
      CompleteTraceExecutor_ptr executor =
          BDDCompleteTraceExecutor_create(original.fsm, original.enc);
      BaseTraceExecutor_set_error_stream(executor, err);
      // The simplified list is in reverse order.
      node_ptr specs = reverse_ns(nodes(), FlatHierarchy_get_invarspec(fh()));
      node_ptr simple =
          FlatHierarchy_get_invarspec(ModelSimplifierExpr_get_simplified_hierarchy(simp));
      for (node_ptr l = specs; l != nullptr; l = cdr(l)) {
        // The original property still has to be flattened and its defines expanded before it can
        // be evaluated, while the simplified list holds formulas ready for use.
        node_ptr formula = Compile_FlattenSexpExpandDefine(st(), car(car(l)), nullptr);
        SCOPED_TRACE(print(formula));
        ASSERT_NE(simple, nullptr);
        node_ptr small_formula = cdr(car(car(simple)));
        simple = cdr(simple);
        Trace_ptr cex = counterexample(simplified, small, small_formula, nodes());
        ASSERT_NE(cex, nullptr) << "false by construction";
        Trace_ptr mapped = ModelSimplifierExpr_map_trace_back(simp, cex);
        // Mapping fills in the removed variables in the existing steps; it neither adds nor drops
        // steps.
        EXPECT_EQ(Trace_get_length(mapped), Trace_get_length(cex));
        // The executor stops on a trace with holes.
        const bool complete = Trace_is_complete(mapped, SexpFsm_get_vars_list(fsm), false);
        EXPECT_TRUE(complete);
        if (!complete) {
          // This path leaves the loop body early, so it has to free both traces itself.
          Trace_destroy(mapped);
          Trace_destroy(cex);
          continue;
        }
        int steps = 0;
        EXPECT_TRUE(CompleteTraceExecutor_execute(executor, mapped, &steps)) << errors();
        // Success alone is not enough: the count must show that the executor went through the
        // entire trace.
        EXPECT_EQ(steps, static_cast<int>(Trace_get_length(mapped)));
        // The last state is taken as a diagram over the state and frozen variables, which is what
        // the set of violating states ranges over.
        BddRef last(original.dd(), TraceUtils_fetch_as_bdd(mapped, Trace_last_iter(mapped),
                                                           TRACE_ITER_SF_VARS, original.enc));
        BddRef bad(original.dd(), original.bad(formula));
        BddRef meet(original.dd(), bdd_and(original.dd(), last.get(), bad.get()));
        // An empty meeting would mean that the trace is a legal run but ends in a state where the
        // original invariant still holds.
        EXPECT_FALSE(bdd_is_false(original.dd(), meet.get()));
        Trace_destroy(mapped);
        Trace_destroy(cex);
      }
      // The reversed list was made for this walk, so it is freed here.
      free_list(nodes(), specs);
      BDDCompleteTraceExecutor_destroy(executor);
    }
    SexpFsm_destroy(small);
    ModelSimplifierExpr_destroy(simp);
    SymbTable_destroy(sst);
    rebuild();
  }
}

}  // namespace

namespace {

// Properties simplified under the model's facts and the assumptions become
// new properties of the database that hold exactly when the originals do.
TEST_F(SimpTest, SimplifiedPropertiesJoinTheDatabase) {
  // y runs 0, 1, 2, 3, 4 and back to 0, so the assumption y < 5 used below is true on this model
  // and cannot make the verdicts differ from those of the originals.
  SexpFsm_ptr fsm = built_model(
      "VAR x : 0..10; y : 0..9;\nINVAR x = y + 1;\n"
      "ASSIGN init(y) := 0; next(y) := case y < 4 : y + 1; TRUE : 0; esac;\n"
      "INVARSPEC NAME big := x > 0;\n");
  ASSERT_NE(fsm, nullptr);
  // The named property from the model text is the sole entry of the database so far, so it has
  // index 0.
  Prop_ptr stored = PropDbAccessor_get_prop_at_index(db(), 0);
  ASSERT_NE(stored, nullptr);
  // This property is given by hand and never enters the database itself, so the test destroys it
  // at the end.
  Prop_ptr user = Prop_create_partial(env, node(LT, name("x"), name("y")), Prop_Invar);
  // The list carries property pointers cast to nodes, one from the database and one from outside,
  // to cover both kinds of input.
  node_ptr props = NodeMgr_cons(nodes(), reinterpret_cast<node_ptr>(stored),
                                NodeMgr_cons(nodes(), reinterpret_cast<node_ptr>(user), nullptr));
  node_ptr assumptions =
      NodeMgr_cons(nodes(), node(LT, name("y"), node(NUMBER, NODE_FROM_INT(5))), nullptr);
  log_to_errors();
  set_verbose_level(opts, 1);
  EXPECT_EQ(Simp_simplify_property(env, db(), assumptions, props), 0);
  const std::string log = errors();
  EXPECT_TRUE(has(log, "Adding invariant y < 5 ... \n")) << log;
  // The original keeps index 0; its simplified copy is appended at 1, and the simplified user
  // property at 2.
  EXPECT_TRUE(has(log, "Simplifying database property 'big' ... \nregistered at 0 index\n")) << log;
  EXPECT_TRUE(has(log, "registered at 1 index\n")) << log;
  EXPECT_TRUE(has(log, "Simplifying user Invar property 'x < y' ... \nregistered at 2 index\n"))
      << log;
  // x is gone from both: x > 0 holds on the model, x < y fails.
  ASSERT_NE(PropDbAccessor_get_prop_at_index(db(), 2), nullptr);
  // x has been replaced by y + 1 in both formulas, so they no longer depend on the fact that
  // defined x.
  EXPECT_EQ(print(Prop_get_expr(PropDbAccessor_get_prop_at_index(db(), 1))), "y + 1 > 0");
  EXPECT_EQ(print(Prop_get_expr(PropDbAccessor_get_prop_at_index(db(), 2))), "y + 1 < y");
  set_verbose_level(opts, 0);
  // The new properties start out unchecked, so they are verified before their status is read.
  PropDbAccessor_verify_prop_at_index(db(), 1);
  PropDbAccessor_verify_prop_at_index(db(), 2);
  EXPECT_EQ(Prop_get_status(PropDbAccessor_get_prop_at_index(db(), 1)), Prop_True);
  EXPECT_EQ(Prop_get_status(PropDbAccessor_get_prop_at_index(db(), 2)), Prop_False);
  // Frees the list cells; the property user is destroyed separately, and the stored one stays with
  // the database.
  free_list(nodes(), props);
  free_list(nodes(), assumptions);
  Prop_destroy(user);
}

}  // namespace

namespace {

// The normalised predicate printed as a model reads back; with sharing,
// the repeated subexpression becomes a DEFINE written after it.
TEST_F(SimpTest, NormalisedPredicatesPrintAsAModel) {
  const std::string text =
      "VAR a : 0..3; b : boolean;\nIVAR i : boolean;\nFROZENVAR f : 0..1;\n"
      "DEFINE d := case b : a; TRUE : f; esac;\n";
  struct Case {
    bool shared;
    // Pieces expected in the printed model. Without sharing these are the declarations and the
    // start of the constraint; with sharing, the constraint over a new name and the DEFINE of that
    // name.
    std::vector<std::string> present;
  } cases[] = {
      {false,
       {"MODULE main\n\n", "VAR a : {0, 1, 2, 3};\n", "IVAR i : boolean;\n",
        "FROZENVAR f : {0, 1};\n", "\n\nTRANS "}},
      {true, {"TRANS (__expr0 & (i | __expr0));\n", "DEFINE __expr0 := case"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shared);
    SexpFsm_ptr fsm = model(text);
    ASSERT_NE(fsm, nullptr);
    node_ptr d = name("d");
    // The comparison d = 2 occurs twice on purpose: with sharing, both occurrences must turn into
    // the same __expr0.
    node_ptr expr = node(AND, node(EQUAL, d, node(NUMBER, NODE_FROM_INT(2))),
                         node(OR, name("i"), node(EQUAL, d, node(NUMBER, NODE_FROM_INT(2)))));
    const std::string printed =
        written([&](FILE* f) { Simp_normalize_predicate(env, fsm, f, true, c.shared, expr); });
    for (const std::string& p : c.present) EXPECT_TRUE(has(printed, p)) << p << "\n" << printed;
    // The predicate is pushed into the branches of the expanded DEFINE.
    EXPECT_FALSE(has(printed, "d = 2")) << printed;
    // A DEFINE may appear exactly when sharing is on; the model's own d is expanded and must not
    // be printed as one.
    EXPECT_EQ(has(printed, "DEFINE"), c.shared) << printed;
    rebuild();
    // The printed text has to load as a model. Its first line is cut off because model() adds that
    // line itself, and the rebuild before it clears the names the printed text declares again.
    EXPECT_NE(model(printed.substr(strlen("MODULE main\n"))), nullptr) << printed;
    rebuild();
  }
}

TEST_F(SimpTest, ExpandedHierarchyNormalisesAndReversesProperties) {
  ASSERT_NE(model("VAR a : boolean; x : 0..3;\n"
                  "ASSIGN init(x) := 0; next(x) := case a : x; TRUE : 0; esac;\n"
                  "INVAR (case a : x; TRUE : 1; esac) > 0;\n"
                  "LTLSPEC NAME first := G a;\nLTLSPEC NAME second := F a;\n"),
            nullptr);
  // The result is a separate hierarchy over the same symbol table, as the next check shows, so
  // destroying the copy is all the clean-up needed.
  FlatHierarchy_ptr copy = simp_expand_hierarcy(fh());
  EXPECT_EQ(FlatHierarchy_get_symb_table(copy), st());
  EXPECT_TRUE(Set_Equals(FlatHierarchy_get_vars(copy), FlatHierarchy_get_vars(fh())));
  std::vector<std::string> specs;
  for (node_ptr l = FlatHierarchy_get_ltlspec(copy); l != nullptr; l = cdr(l)) {
    // The copies lose their names: the source properties were called first and second, but the
    // name slot is empty here.
    EXPECT_EQ(cdr(car(l)), nullptr);
    specs.push_back(print(car(car(l))));
  }
  EXPECT_EQ(specs, (std::vector<std::string>{" F a", " G a"}));
  // Assignments stay assignments and are still found under next(x) and init(x), not folded into
  // the constraints.
  EXPECT_NE(FlatHierarchy_lookup_assign(copy, node(NEXT, name("x"))), nullptr);
  EXPECT_NE(FlatHierarchy_lookup_assign(copy, node(SMALLINIT, name("x"))), nullptr);
  EXPECT_EQ(FlatHierarchy_get_compassion(copy), nullptr);
  const std::string invar = print(FlatHierarchy_get_invar(copy));
  // The comparison with 0 is pushed into the branches of the case, so it no longer stands behind
  // the closing esac.
  EXPECT_FALSE(has(invar, "esac > 0")) << invar;
  FlatHierarchy_destroy(copy);
}

}  // namespace

namespace {

// Only invariants proved true are learned: x = y removes x, the false
// y = 2 leaves y.
TEST_F(SimpTest, ProvedInvariantPropertiesAreLearned) {
  // y is 0 in every state, and x copies y one step later from the same start, so x = y is true and
  // y = 2 is false.
  SexpFsm_ptr fsm = built_model(
      "VAR x : 0..3; y : 0..3;\n"
      "ASSIGN init(x) := 0; next(x) := y; init(y) := 0; next(y) := 0;\n"
      "INVARSPEC x = y;\nINVARSPEC y = 2;\n");
  ASSERT_NE(fsm, nullptr);
  ModelSimplifierExpr_ptr simp = ModelSimplifierExpr_create(fsm);
  // Unchecked, nothing is learned.
  ModelSimplifierExpr_prepare_with_invarspec(simp);
  ModelSimplifierExpr_simplify_model(simp);
  SymbTable_ptr sst = ModelSimplifierExpr_get_simplified_symbol_table(simp);
  EXPECT_TRUE(SymbTable_is_symbol_var(sst, name("x")));
  // Both handles are released here because the variables are used again for the second simplifier.
  ModelSimplifierExpr_destroy(simp);
  SymbTable_destroy(sst);

  // Both properties get a verdict, so the second run has a proved one to learn and a refuted one
  // to ignore.
  PropDbAccessor_verify_prop_at_index(db(), 0);
  PropDbAccessor_verify_prop_at_index(db(), 1);
  ASSERT_EQ(Prop_get_status(PropDbAccessor_get_prop_at_index(db(), 0)), Prop_True);
  ASSERT_EQ(Prop_get_status(PropDbAccessor_get_prop_at_index(db(), 1)), Prop_False);
  // The same machine serves a second simplifier; what differs from the first run is the status of
  // the properties.
  simp = ModelSimplifierExpr_create(fsm);
  ModelSimplifierExpr_prepare_with_invarspec(simp);
  ModelSimplifierExpr_simplify_model(simp);
  sst = ModelSimplifierExpr_get_simplified_symbol_table(simp);
  EXPECT_FALSE(SymbTable_is_symbol_var(sst, name("x")));
  EXPECT_TRUE(SymbTable_is_symbol_var(sst, name("y")));
  ModelSimplifierExpr_destroy(simp);
  SymbTable_destroy(sst);
}

}  // namespace

namespace {

// Invariants over inputs and next values are checked through monitors: the
// verdicts on the simplified model are those known by construction, and
// added properties join the lists of their kind.
TEST_F(SimpTest, PropertyRewritingMonitorsTransitionInvariants) {
  SexpFsm_ptr fsm = model(
      "IVAR i : boolean;\nVAR s : boolean; c : 0..3;\n"
      "ASSIGN init(s) := FALSE; next(s) := i; init(c) := 0; next(c) := (c + 1) mod 4;\n"
      "INVARSPEC i -> next(s);\nINVARSPEC s | !i;\nINVARSPEC c < 3;\n");
  ASSERT_NE(fsm, nullptr);
  // Not part of the model text: it is handed to the simplifier by hand, with a name that must
  // survive the rewriting.
  Prop_ptr added = Prop_create_partial(env, node(G, name("s")), Prop_Ltl);
  Prop_set_name(added, name("always_s"));
  ModelSimplifierExpr_ptr simp = ModelSimplifierExpr_create(fsm);
  ModelSimplifierExpr_enable_property_rewriting(simp);
  ModelSimplifierExpr_prepare(simp);
  // Added after prepare and before simplify_model, so that it is treated together with the
  // properties of the model.
  ModelSimplifierExpr_add_property(simp, added);
  ModelSimplifierExpr_simplify_model(simp);
  FlatHierarchy_ptr sfh = ModelSimplifierExpr_get_simplified_hierarchy(simp);
  SymbTable_ptr sst = ModelSimplifierExpr_get_simplified_symbol_table(simp);
  // The temporary layer is gone from the input table.
  EXPECT_EQ(SymbTable_get_layer(st(), "simp_tmp_layer"), nullptr);
  node_ptr ltl = FlatHierarchy_get_ltlspec(sfh);
  ASSERT_NE(ltl, nullptr);
  // Compares node pointers, not texts: asking for the same name twice has to give the same node.
  EXPECT_EQ(cdr(car(ltl)), name("always_s"));
  // Reverse order: c < 3, s | !i, i -> next(s).
  std::vector<std::string> checked;
  std::vector<bool> holds;
  SexpFsm_ptr small = ModelSimplifierExpr_build_simplified_fsm(simp);
  {
    // The block destroys this BDD model before the simplified machine it was built from.
    BddModel m(env, small);
    for (node_ptr l = FlatHierarchy_get_invarspec(sfh); l != nullptr; l = cdr(l)) {
      node_ptr f = cdr(car(car(l)));
      checked.push_back(print(f));
      BddRef bad(m.dd(), m.bad(f));
      // The invariant holds when no reachable state violates it.
      holds.push_back(bdd_is_false(m.dd(), bad.get()));
    }
  }
  ASSERT_EQ(checked.size(), 3u);
  EXPECT_EQ(checked[0], "c < 3");
  EXPECT_TRUE(has(checked[1], "invar_monitor_var")) << checked[1];
  EXPECT_TRUE(has(checked[2], "invar_monitor_var")) << checked[2];
  // The rewritten invariant consists of the monitor's name alone, so its printed text can be
  // looked up as a symbol. It must be a state variable for the check over reachable states to make
  // sense.
  EXPECT_TRUE(SymbTable_is_symbol_state_var(sst, name(checked[1].c_str())));
  // c reaches 3, so c < 3 fails; s | !i fails at the start, where s is FALSE and i may be TRUE; i
  // -> next(s) holds because next(s) is i.
  EXPECT_EQ(holds, (std::vector<bool>{false, false, true}));
  SexpFsm_destroy(small);
  ModelSimplifierExpr_destroy(simp);
  SymbTable_destroy(sst);
  Prop_destroy(added);
}

}  // namespace

namespace {

// Processes interleave: their next-assignments, merged per variable under
// the process selector, keep their meaning in the simplified model.
TEST_F(SimpTest, ProcessesKeepTheirInterleaving) {
  // Loaded directly rather than through model(), because the text has to begin with the module
  // that the processes use.
  ASSERT_TRUE(
      load("MODULE inc(v)\nASSIGN next(v) := (v + 1) mod 4;\n"
           "MODULE main\nVAR x : 0..3; y : 0..3; z : 0..4;\n"
           "p1 : process inc(x); p2 : process inc(y);\n"
           "ASSIGN init(x) := 0; init(y) := 0;\nINVAR z = x + 1;\n"
           "INVARSPEC x = y;\nINVARSPEC z > 0;\nINVARSPEC x + y < 6;\nINVARSPEC x = y | z != 1;\n"))
      << errors();
  ASSERT_EQ(Compile_create_flat_model(env), 0) << errors();
  auto* fsm = fsm_env_sexp_fsm(env);
  ModelSimplifierExpr_ptr simp = ModelSimplifierExpr_create(fsm);
  ModelSimplifierExpr_prepare(simp);
  ModelSimplifierExpr_simplify_model(simp);
  SymbTable_ptr sst = ModelSimplifierExpr_get_simplified_symbol_table(simp);
  // z is fixed by the invariant z = x + 1, so it disappears, while x and y remain with their
  // interleaved assignments.
  EXPECT_FALSE(SymbTable_is_symbol_var(sst, name("z")));
  SexpFsm_ptr small = ModelSimplifierExpr_build_simplified_fsm(simp);
  std::vector<bool> original;
  std::vector<bool> simplified;
  {
    // Both BDD models live in this block and are gone before the simplified machine and its table
    // are destroyed.
    BddModel o(env, fsm);
    for (node_ptr l = FlatHierarchy_get_invarspec(fh()); l != nullptr; l = cdr(l)) {
      // Original properties are flattened and expanded first; those of the simplified hierarchy
      // below are used as they are.
      BddRef bad(o.dd(), o.bad(Compile_FlattenSexpExpandDefine(st(), car(car(l)), nullptr)));
      original.push_back(bdd_is_false(o.dd(), bad.get()));
    }
    BddModel s(env, small);
    FlatHierarchy_ptr sfh = ModelSimplifierExpr_get_simplified_hierarchy(simp);
    for (node_ptr l = FlatHierarchy_get_invarspec(sfh); l != nullptr; l = cdr(l)) {
      BddRef bad(s.dd(), s.bad(cdr(car(car(l)))));
      // The simplified list is in reverse order.
      simplified.insert(simplified.begin(), bdd_is_false(s.dd(), bad.get()));
    }
  }
  // Known by construction: one process moves at a time, z = x + 1 > 0, both
  // counters reach 3.
  EXPECT_EQ(original, (std::vector<bool>{false, true, false, false}));
  EXPECT_EQ(simplified, original);
  SexpFsm_destroy(small);
  ModelSimplifierExpr_destroy(simp);
  SymbTable_destroy(sst);
}

}  // namespace

namespace {

// Test models hold a cluster's variables and its current-state predicates
// and read back; an unopenable file stops them.
TEST_F(SimpTest, ClusterTestModelsListTheirPredicates) {
  ASSERT_NE(model("VAR x : 0..3; y : 0..3; z : 0..3; w : 0..3;\n"
                  "INVAR x < y;\nINVAR y = z;\nINVAR w > 0;\n"
                  "TRANS next(w) = w;\n"),
            nullptr);
  // A writable array, because mkdtemp replaces the trailing letters in place with the name it
  // creates.
  char dir[] = "/tmp/simptestXXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::string prefix = std::string(dir) + "/cluster";
  auto* builder = fsm_env_builder(env);
  // Two outputs come from one call: the report goes to the stream and is captured here, the test
  // models go to files named after the prefix.
  const std::string report = written([&](FILE* f) {
    Simp_Abs_compute_clusters_and_write(env, st(), builder, fh(), f, false, nullptr, nullptr,
                                        nullptr, false, false, nullptr, prefix.c_str());
  });
  std::vector<std::string> models;
  for (int n = 0; n < 2; ++n) {
    // Files are numbered from 0 in cluster order: prefix_0.smv, prefix_1.smv.
    const std::string file = prefix + "_" + std::to_string(n) + ".smv";
    EXPECT_TRUE(has(report, "---- Printing CEGAR test model for Cluster " + std::to_string(n) +
                                " on file \"" + file + "\"\n"))
        << report;
    FILE* f = fopen(file.c_str(), "r");
    ASSERT_NE(f, nullptr) << file;
    models.push_back(read_all(f));
    fclose(f);
    // Removed as soon as it is read, so that the directory is empty when rmdir runs; rmdir fails
    // on a directory with files in it.
    unlink(file.c_str());
  }
  rmdir(dir);
  // Which cluster gets number 0 is not taken for granted; the model that declares x is picked out
  // by its content.
  const std::string& xyz = has(models[0], "x : ") ? models[0] : models[1];
  const std::string& w = has(models[0], "x : ") ? models[1] : models[0];
  EXPECT_TRUE(has(xyz, "MODULE main\nVAR\n")) << xyz;
  EXPECT_TRUE(has(xyz, "PRED (x < y);\n")) << xyz;
  EXPECT_TRUE(has(xyz, "PRED (y = z);\n")) << xyz;
  // The letter w must not occur anywhere in this model, neither as a declaration nor in a
  // predicate.
  EXPECT_FALSE(has(xyz, "w")) << xyz;
  // next(w) = w names the next state: not a PRED line.
  EXPECT_TRUE(has(w, "PRED (w > 0);\n\nINVARSPEC TRUE;\n")) << w;
  EXPECT_FALSE(has(w, "next")) << w;
  rebuild();
  // Loads the written model as a check that it is valid input; the rebuild before it makes room
  // for the same variable names.
  EXPECT_NE(model(xyz.substr(strlen("MODULE main\n"))), nullptr) << xyz;
  rebuild();

  ASSERT_NE(model("VAR x : 0..3;\nINVAR x < 2;\n"), nullptr);
  // The prefix points into a directory that does not exist, so opening the file fails. The
  // captured report is dropped, since the message is expected on the error stream.
  written([&](FILE* f) {
    Simp_Abs_compute_clusters_and_write(env, st(), builder, fh(), f, false, nullptr, nullptr,
                                        nullptr, false, false, nullptr, "/no/such/dir/t");
  });
  EXPECT_TRUE(has(errors(),
                  "Error: unable to open file '/no/such/dir/t_0.smv'.\nCegar Test Model output is "
                  "cancelled\n"))
      << errors();
}

}  // namespace

namespace {

// LTL properties over inputs are rewritten over monitors; the BDD LTL
// check of the simplified model gives the verdicts known by construction.
TEST_F(SimpTest, PropertyRewritingKeepsLtlVerdicts) {
  SexpFsm_ptr fsm = model(
      "IVAR i : boolean;\nVAR s : boolean;\n"
      "ASSIGN init(s) := FALSE; next(s) := i;\n"
      "LTLSPEC G (i -> X s);\nLTLSPEC G (s | !i);\nLTLSPEC F s;\n");
  ASSERT_NE(fsm, nullptr);
  ModelSimplifierExpr_ptr simp = ModelSimplifierExpr_create(fsm);
  // Switched on before prepare; without it the properties would not be rewritten over monitors.
  ModelSimplifierExpr_enable_property_rewriting(simp);
  ModelSimplifierExpr_prepare(simp);
  ModelSimplifierExpr_simplify_model(simp);
  FlatHierarchy_ptr sfh = ModelSimplifierExpr_get_simplified_hierarchy(simp);
  SymbTable_ptr sst = ModelSimplifierExpr_get_simplified_symbol_table(simp);
  SexpFsm_ptr small = ModelSimplifierExpr_build_simplified_fsm(simp);
  std::vector<bool> holds;
  {
    BddModel m(env, small);
    for (node_ptr l = FlatHierarchy_get_ltlspec(sfh); l != nullptr; l = cdr(l)) {
      // Inputs are gone from the rewritten formulas.
      Set_t deps = Formula_GetDependenciesByType(sst, cdr(car(car(l))), nullptr,
                                                 DEPENDENCY_FILTER_INPUT, false);
      // A formula that still read the input i would show up here, before the check below gets to
      // use it.
      EXPECT_TRUE(Set_IsEmpty(deps)) << print(car(car(l)));
      Set_ReleaseSet(deps);
      // A throwaway property wraps the rewritten formula and is pointed at the simplified
      // machines, so the check runs on them and not on the environment's own.
      Prop_ptr p = Prop_create_partial(env, car(car(l)), Prop_Ltl);
      Prop_set_scalar_sexp_fsm(p, small);
      Prop_set_bdd_fsm(p, m.fsm);
      Ltl_CheckLtlSpec(env, p);
      // The list is in reverse order, so each verdict goes to the front to restore the order of
      // the model text.
      holds.insert(holds.begin(), Prop_get_status(p) == Prop_True);
      // The machines belong to the block and to the test, so they are detached before the property
      // is destroyed.
      Prop_set_scalar_sexp_fsm(p, nullptr);
      Prop_set_bdd_fsm(p, nullptr);
      Prop_destroy(p);
    }
  }
  // next(s) is i, which makes the first property true. The second fails in the first state when i
  // is TRUE, and the third on the run where i stays FALSE, so that s never becomes TRUE.
  EXPECT_EQ(holds, (std::vector<bool>{true, false, false})) << errors();
  SexpFsm_destroy(small);
  ModelSimplifierExpr_destroy(simp);
  SymbTable_destroy(sst);
}

}  // namespace

namespace {

// The writer's simplifier takes the assumptions and the properties given.
TEST_F(SimpTest, WriterPreparationTakesAssumptionsAndProperties) {
  ASSERT_NE(model("VAR x : 0..10; y : 0..9;\nINVAR x = y + 1;\n"), nullptr);
  // Over x, which the invariant x = y + 1 ties to y, so the property can be decided only through
  // the assumption on y.
  Prop_ptr pos =
      Prop_create_partial(env, node(GT, name("x"), node(NUMBER, NODE_FROM_INT(0))), Prop_Invar);
  Prop_set_name(pos, name("pos"));
  node_ptr assumptions =
      NodeMgr_cons(nodes(), node(EQUAL, name("y"), node(NUMBER, NODE_FROM_INT(3))), nullptr);
  node_ptr props = NodeMgr_cons(nodes(), reinterpret_cast<node_ptr>(pos), nullptr);
  ModelSimplifierExpr_ptr simp =
      Simp_write_simplified_model_expr(env, assumptions, props, false, false, false);
  // The model is written while the simplifier still exists; the checks at the end work on the text
  // alone.
  const std::string text =
      written([&](FILE* f) { ModelSimplifierExpr_write_simplified_model(simp, f); });
  SymbTable_ptr sst = ModelSimplifierExpr_get_simplified_symbol_table(simp);
  ModelSimplifierExpr_destroy(simp);
  SymbTable_destroy(sst);
  Prop_destroy(pos);
  // y = 3 fixes x = 4, and the property is TRUE.
  EXPECT_TRUE(has(text, "x := 4;\ny := 3;")) << text;
  EXPECT_TRUE(has(text, "INVARSPEC\n NAME pos := TRUE;")) << text;
  // With its value fixed, y must not be declared as a variable any more; it appears as a DEFINE.
  EXPECT_FALSE(has(text, "y : ")) << text;
}

}  // namespace
