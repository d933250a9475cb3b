// Counterexample-guided abstraction refinement: verdicts known by
// construction on an infinite-state counter, concrete counterexamples
// replayed against the model's own assignments, the bounds, the refusals,
// and verdicts equal to the BDD checker's on random finite models with
// every engine and refinement mode.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "korvu/core/compile/compile.h"
#include "korvu/core/enc/enc.h"
#include "korvu/core/enc/enc_env.h"
#include "korvu/core/enc/bool/BoolEnc.h"
#include "korvu/core/fsm/fsm_env.h"
#include "korvu/core/opt/OptsHandler.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/prob/ProblemDb.h"
#include "korvu/core/prob/ProblemDbAccessor.h"
#include "korvu/core/prob/prob_env.h"
#include "korvu/core/prob/prop/Prop.h"
#include "korvu/core/prob/prop/PropDbAccessor.h"
#include "korvu/core/trace/Trace.h"
#include "korvu/core/trace/TraceMgr.h"
#include "korvu/core/trace/exec/TraceExecutor.h"
#include "korvu/core/enc/bdd/BddEnc.h"
#include "korvu/core/parser/parser.h"
#include "korvu/core/fsm/bdd/BddFsm.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/trace/trace_env.h"
#include "tabri/core/abstraction/AbstractionMgr.h"
#include "tabri/core/abstraction/abstraction.h"
#include "tabri/core/cegar/cegar.h"
#include "tabri/core/cegar/cegarExpr.h"
#include "korvu/core/compile/pne/PredicateNormaliser.h"
#include "tabri/core/cegar/refbrox/refbrox.h"
#include "tabri/core/quendle/bmc/bmcEncoder.h"
#include "tabri/core/quendle/enc/BroxEnc.h"
#include "tabri/core/quendle/exec/SMTTraceExecutor.h"
#include "tabri/core/time/BaseNodeWalker.h"
#include "korvu/core/fsm/sexp/SexpFsm.h"
#include "unit/tabri/core/tabri_test_env.h"

namespace {

class CegarTest : public TabriTest {
 protected:
  // Flattened, encoded and with its expression machine; the BDD machine
  // too when asked (finite models only).
  void build(const std::string& model, bool bdd = false) {
    ASSERT_TRUE(load(model)) << errors();
    ASSERT_EQ(Compile_encode_variables(env, nullptr, false), 0) << errors();
    ASSERT_EQ(Compile_create_flat_model(env), 0) << errors();
    if (bdd) {
      ASSERT_EQ(Compile_build_model(env, -1), 0) << errors();
    }
    mgr = Abstraction_get_mgr(env);
  }
  PropDbAccessor_ptr db() { return prob_env_prop_db(env); }
  int props() {
    return ProblemDb_get_size(
        ProblemDbAccessor_get_db(reinterpret_cast<ProblemDbAccessor_ptr>(db())));
  }
  Prop_ptr prop(int i) { return PropDbAccessor_get_prop_at_index(db(), i); }
  CegarOpts opts_for(int engine, int mode) {
    CegarOpts o;
    Cegar_get_default(&o, env);
    o.abstraction.engine = engine;
    o.abstraction.brox.algorithm = QE_BROX_ALLSMT;
    o.refinement = mode;
    AbstractionMgr_set_input_mask(
        mgr, engine == ABS_ENGINE_BDD ? ABSTRACTION_MASK_BDD_FSM : ABSTRACTION_MASK_SEXP_FSM);
    return o;
  }
  // The loop's answer; the verdict in the property.
  int loop(int i, int bound, const CegarOpts& o) {
    int res = -1;
    EXPECT_TRUE(ErrorMgr_protect(errmgr(), [&] { res = Cegar_loop(mgr, i, bound, o); }))
        << errors();
    return res;
  }
  // x's value in each state of the property's trace.
  std::vector<std::string> trace_of_x(Prop_ptr p) {
    std::vector<std::string> values;
    auto* traces = trace_env_trace_mgr(env);
    if (Prop_get_trace(p) <= 0) return values;
    Trace_ptr t = TraceMgr_get_trace_at_index(traces, Prop_get_trace(p) - 1);
    for (TraceIter s = Trace_first_iter(t); !TraceIter_is_end(s); s = TraceIter_get_next(s)) {
      values.push_back(print(Trace_step_get_value(t, s, name("x"))));
    }
    return values;
  }
  // The property's counterexample is a run of the concrete BDD machine
  // (the executor completes and checks it); an invariant's breaks the
  // property in its last state.
  void expect_replays(Prop_ptr p, const std::string& where) {
    auto* traces = trace_env_trace_mgr(env);
    ASSERT_GT(Prop_get_trace(p), 0) << where;
    Trace_ptr trace = TraceMgr_get_trace_at_index(traces, Prop_get_trace(p) - 1);
    auto* fsm = fsm_env_bdd_fsm(env);
    auto* enc = enc_env_bdd_encoder(env);
    PartialTraceExecutor_ptr exec = BDDPartialTraceExecutor_create(fsm, enc);
    NodeList_ptr language = NodeList_create();
    SymbTableIter it;
    for (SymbTable_gen_iter(st(), &it, STT_VAR); !SymbTable_iter_is_end(st(), &it);
         SymbTable_iter_next(st(), &it)) {
      NodeList_append(language, SymbTable_iter_get_symbol(st(), &it));
    }
    int steps = 0;
    Trace_ptr run = PartialTraceExecutor_execute(exec, trace, language, &steps);
    NodeList_destroy(language);
    BDDPartialTraceExecutor_destroy(exec);
    ASSERT_NE(run, nullptr) << where << errors();
    if (Prop_get_type(p) == Prop_Invar) {
      DDMgr_ptr dd = BddEnc_get_dd_manager(enc);
      bdd_ptr state = TraceUtils_fetch_as_bdd(run, Trace_last_iter(run), TRACE_ITER_SF_VARS, enc);
      bdd_ptr holds = BddEnc_expr_to_bdd(enc, Prop_get_expr_core(p), nullptr);
      bdd_ptr both = bdd_and(dd, state, holds);
      EXPECT_TRUE(bdd_is_false(dd, both)) << where;
      for (bdd_ptr b : {state, holds, both}) bdd_free(dd, b);
    }
    Trace_destroy(run);
  }
  // The SMT trace executor runs the property's trace on the concrete
  // expression machine, every step.
  void expect_smt_replays(Prop_ptr p, const std::string& where) {
    auto* traces = trace_env_trace_mgr(env);
    ASSERT_GT(Prop_get_trace(p), 0) << where;
    Trace_ptr trace = TraceMgr_get_trace_at_index(traces, Prop_get_trace(p) - 1);
    BroxEnc_ptr enc = brox_bmc_new_encoder(enc_env_bdd_encoder(env));
    CompleteTraceExecutor_ptr executor =
        SMTCompleteTraceExecutor_create(fsm_env_sexp_fsm(env), enc);
    FILE* log = tmpfile();
    BaseTraceExecutor_set_output_stream(executor, log);
    BaseTraceExecutor_set_error_stream(executor, log);
    int executed = -1;
    EXPECT_TRUE(CompleteTraceExecutor_execute(executor, trace, &executed))
        << where << read_all(log);
    EXPECT_EQ(executed, static_cast<int>(Trace_get_length(trace))) << where;
    fclose(log);
    BaseTraceExecutor_destroy(executor);
    BroxEnc_destroy(enc);
  }
  AbstractionMgr_ptr mgr = nullptr;
};

// x counts from 0 up to 10 and stays there.
const char* const kCegarCounter =
    "MODULE main\nVAR x : integer;\n"
    "ASSIGN init(x) := 0; next(x) := x < 10 ? x + 1 : x;\n"
    "INVARSPEC x <= 10;\nINVARSPEC x < 10;\n";

TEST_F(CegarTest, CounterVerdictsByEveryRefinementMode) {
  struct Case {
    int mode;
    bool refutes;  // whether the mode finds the 10-step counterexample
  };
  // The unsat core keeps only one-time atoms: of the steps it learns
  // nothing, so its second refinement brings nothing new and the run ends.
  const Case cases[] = {{REFBROX_ITP, true}, {REFBROX_WP, true}, {REFBROX_UC, false}};
  std::vector<std::string> counting;
  for (int v = 0; v <= 10; ++v) counting.push_back(std::to_string(v));
  for (const Case& c : cases) {
    rebuild();
    build(kCegarCounter);
    const CegarOpts o = opts_for(ABS_ENGINE_BROX, c.mode);
    ASSERT_EQ(loop(0, -1, o), 0);
    EXPECT_EQ(Prop_get_status(prop(0)), Prop_True) << c.mode;
    ASSERT_EQ(loop(1, -1, o), 0);
    if (!c.refutes) {
      EXPECT_EQ(Prop_get_status(prop(1)), Prop_Unchecked) << c.mode;
      continue;
    }
    EXPECT_EQ(Prop_get_status(prop(1)), Prop_False) << c.mode;
    // The trace is the counter's only run up to its first x = 10.
    EXPECT_EQ(trace_of_x(prop(1)), counting) << c.mode;
    expect_smt_replays(prop(1), std::to_string(c.mode));
  }
}

TEST_F(CegarTest, BoundsZeroAndOneStopAfterTheFirstSpuriousCounterexample) {
  for (int bound : {0, 1}) {
    rebuild();
    build(kCegarCounter);
    ASSERT_EQ(loop(1, bound, opts_for(ABS_ENGINE_BROX, REFBROX_ITP)), 0);
    EXPECT_EQ(Prop_get_status(prop(1)), Prop_Unchecked) << bound;
    // Only the property's own predicate was ever added.
    EXPECT_EQ(NodeList_get_length(abstractionmgr_get_predicates(mgr)), 1u) << bound;
  }
  // Proved at once, the bound does not matter.
  ASSERT_EQ(loop(0, 0, opts_for(ABS_ENGINE_BROX, REFBROX_ITP)), 0);
  EXPECT_EQ(Prop_get_status(prop(0)), Prop_True);
}

TEST_F(CegarTest, RefusalsLeaveTheVerdictUnchecked) {
  struct Case {
    const char* model;
    int mode;
    const char* message;
  };
  const Case cases[] = {
      {"MODULE main\nVAR n : integer; r : real;\nASSIGN init(r) := 0; next(r) := r;\n"
       "INVARSPEC r = 0;\n",
       REFBROX_ITP,
       "FSM language is not compatible with expected types: found unexpected mixed Linear "
       "Integer Arithmetic (LIA) and Linear Real Arithmetic (LRA)\n"},
      {"MODULE main\nVAR b : boolean;\nSPEC EF b;\n", REFBROX_UC,
       "Error: property EF b is not in the universal fragment of CTL: an abstraction cannot "
       "prove it\n"},
      {"MODULE main\nVAR b : boolean;\nSPEC !(AG b);\n", REFBROX_UC,
       "Error: property !(AG b) is not in the universal fragment of CTL: an abstraction "
       "cannot prove it\n"},
  };
  for (const Case& c : cases) {
    rebuild();
    build(c.model);
    EXPECT_EQ(loop(0, -1, opts_for(ABS_ENGINE_BROX, c.mode)), 1) << c.model;
    EXPECT_EQ(Prop_get_status(prop(0)), Prop_Unchecked) << c.model;
    EXPECT_EQ(errors().rfind(c.message, 0), 0u) << errors();
  }
}

// Random finite models: the verdict of the loop, when it gives one, is the
// BDD checker's; every engine and mode reaches one on these (their
// abstraction can grow to the whole finite state).
TEST_F(CegarTest, VerdictsEqualTheBddCheckersOnRandomModels) {
  std::mt19937 rng(11);
  auto pick = [&](int n) { return static_cast<int>(rng() % n); };
  const char* const atoms[] = {"x < 2", "x = y", "y > 1", "c", "x = 3", "!c"};
  const char* const shapes[] = {"INVARSPEC %s;\n", "SPEC AG (%s);\n", "LTLSPEC G (%s);\n",
                                "SPEC AG (c -> AF (%s));\n"};
  struct Mode {
    int engine, refinement;
  };
  const Mode modes[] = {{ABS_ENGINE_BROX, REFBROX_ITP},   {ABS_ENGINE_BROX, REFBROX_WP},
                        {ABS_ENGINE_BROX, REFBROX_UC},    {ABS_ENGINE_BDD, REFBROX_ITP},
                        {ABS_ENGINE_HYBRID, REFBROX_ITP}, {ABS_ENGINE_STRUCTURAL, REFBROX_ITP}};
  int decided = 0;
  int refuted = 0;
  for (int round = 0; round < 6; ++round) {
    std::string model =
        "MODULE main\nVAR c : boolean; x : 0..3; y : 0..3;\n"
        "ASSIGN init(x) := " +
        std::to_string(pick(4)) +
        "; init(y) := 0;\n"
        "next(x) := (" +
        atoms[pick(6)] +
        ") ? (x + 1) mod 4 : y;\n"
        "next(y) := (" +
        atoms[pick(6)] +
        ") ? x : y;\n"
        "next(c) := " +
        atoms[pick(6)] + ";\n";
    for (int k = 0; k < 3; ++k) {
      char line[128];
      snprintf(line, sizeof(line), shapes[pick(4)], atoms[pick(6)]);
      model += line;
    }
    rebuild();
    build(model, true);
    std::vector<Prop_Status> expected;
    for (int i = 0; i < props(); ++i) {
      Prop_verify(prop(i));
      expected.push_back(Prop_get_status(prop(i)));
    }
    for (const Mode& m : modes) {
      rebuild();
      build(model, true);
      for (int i = 0; i < props(); ++i) {
        ASSERT_EQ(loop(i, 40, opts_for(m.engine, m.refinement)), 0)
            << model << "engine " << m.engine << " mode " << m.refinement;
        const Prop_Status got = Prop_get_status(prop(i));
        if (got == Prop_Unchecked) continue;
        ++decided;
        EXPECT_EQ(got, expected[i])
            << model << "property " << i << " engine " << m.engine << " mode " << m.refinement;
        if (got == Prop_False) {
          ++refuted;
          expect_replays(prop(i), model);
        }
      }
    }
  }
  // Seed 11 gives most of its verdicts, most of them refutations.
  EXPECT_GT(decided, 65);
  EXPECT_GT(refuted, 40);
  EXPECT_GT(decided - refuted, 5);
}

}  // namespace

namespace {

// x may stay 0 for ever, but the justice condition x != 0 forbids it: the
// abstract check (the abstraction keeps no fairness) finds the path that
// stays at 0, its concrete loop breaks the condition, and the condition
// becomes a predicate. The next round finds the same loop and learns
// nothing new, so the run ends without a verdict.
TEST_F(CegarTest, AnUnfairLoopGivesItsJusticeConditionAsPredicate) {
  build(
      "MODULE main\nVAR x : 0..1;\nASSIGN init(x) := 0; next(x) := {0, 1};\n"
      "JUSTICE x != 0;\nLTLSPEC F x = 1;\n");
  ASSERT_EQ(loop(0, -1, opts_for(ABS_ENGINE_BROX, REFBROX_ITP)), 0);
  EXPECT_EQ(Prop_get_status(prop(0)), Prop_Unchecked);
  std::vector<std::string> preds;
  NodeList_ptr list = abstractionmgr_get_predicates(mgr);
  NODE_LIST_FOREACH(list, it) {
    preds.push_back(print(NodeList_get_elem_at(list, it)));
  }
  EXPECT_EQ(preds, (std::vector<std::string>{"x = 1", "x != 0"}));
}

}  // namespace

namespace {

// A bit of a word is pulled back through the word's guarded assignments,
// one case per bit; without an unguarded assignment the default is a
// failure (printed as nothing). Ordinary properties keep words whole, so
// this asks for the bits directly; pulling a bit's precondition back once
// more goes through the conditions' own assignments.
TEST_F(CegarTest, WordBitsArePulledBackThroughTheirGuardedAssignments) {
  build(
      "MODULE main\nVAR w : unsigned word[2]; v : unsigned word[2]; c : boolean; "
      "e : {p, q};\n"
      "ASSIGN init(w) := 0ud2_0; next(w) := case c : w + 0ud2_1; esac;\n"
      "init(v) := 0ud2_0; next(v) := case c : v + 0ud2_1; TRUE : 0ud2_2; esac;\n"
      "init(c) := TRUE; next(c) := !c;\n"
      "init(e) := p; next(e) := case c : q; TRUE : p; esac;\n"
      "INVARSPEC w != 0ud2_3 & v != 0ud2_3;\n");
  ASSERT_EQ(loop(0, 0, opts_for(ABS_ENGINE_BROX, REFBROX_WP)), 0);
  RefbroxCfg cfg{REFBROX_WP};
  Refbrox_ptr r = Refbrox_create(&cfg, mgr, 0);
  ASSERT_TRUE(ErrorMgr_protect(errmgr(), [&] { Refbrox_make(r, 0); })) << errors();
  BoolEnc_ptr bits = enc_env_bool_encoder(env);
  auto pre = [&](node_ptr f) {
    node_ptr p = nullptr;
    EXPECT_TRUE(ErrorMgr_protect(errmgr(), [&] { p = Refbrox_weakest_precondition(r, f); }))
        << errors();
    return p;
  };
  auto text = [&](node_ptr p) { return p == nullptr ? std::string("none") : print(p); };
  struct Case {
    const char* var;
    int bit;
    const char* expected;
  };
  const Case cases[] = {
      {"w", 0, "case\nc : !w.0;\nesac"},
      {"w", 1, "case\nc : (w.1 xor w.0);\nesac"},
      {"v", 0, "case\nc : !v.0;\nTRUE : FALSE;\nesac"},
      {"v", 1, "case\nc : (v.1 xor v.0);\nTRUE : TRUE;\nesac"},
      {"e", 0, "none"},  // an enumeration's bits have none
  };
  for (const Case& c : cases) {
    EXPECT_EQ(text(pre(BoolEnc_make_var_bit(bits, name(c.var), c.bit))), c.expected)
        << c.var << "." << c.bit;
  }
  node_ptr twice = pre(pre(BoolEnc_make_var_bit(bits, name("w"), 0)));
  EXPECT_EQ(text(twice), "case\n!c : !case\nc : !w.0;\nesac;\nesac");
  Refbrox_unmake(r);
  Refbrox_destroy(r);
}

TEST_F(CegarTest, TheRefinementOptionSelectsTheMode) {
  build(kCegarCounter);
  CegarOpts o;
  EXPECT_EQ(Cegar_get_opts(&o, opts)->refinement, REFBROX_ITP);
  const struct {
    const char* value;
    int mode;
  } cases[] = {{"itp", REFBROX_ITP}, {"wp", REFBROX_WP}, {"uc", REFBROX_UC}};
  for (const auto& c : cases) {
    ASSERT_TRUE(OptsHandler_set_option_value(opts, CEGAR_OPT_REFINEMENT, c.value));
    EXPECT_EQ(Cegar_get_opts(&o, opts)->refinement, c.mode) << c.value;
  }
  EXPECT_FALSE(OptsHandler_set_option_value(opts, CEGAR_OPT_REFINEMENT, "bmc"));
  // The defaults are the abstraction's, with interpolation.
  EXPECT_EQ(Cegar_get_default(&o, env)->refinement, REFBROX_ITP);
  EXPECT_EQ(o.abstraction.engine, ABS_ENGINE_BROX);
  EXPECT_EQ(o.abstraction.brox.algorithm, QE_BROX_FM);
}

}  // namespace

namespace {

// A kind outside the abstraction's operator table (the trigger, the past
// dual of release, here) is refused through the error manager, naming the
// expression; nothing is added to the manager.
TEST_F(CegarTest, AnOperatorOutsideTheTableIsRefusedNamingTheExpression) {
  build("MODULE main\nVAR b : boolean; c : boolean;\n");
  CegarCtx ctx{mgr,     env,     AbstractionMgr_get_abstract_environment(mgr),
               nullptr, nullptr, MasterCompilePredicateNormaliser_create(st())};
  node_ptr trigger = node(T, name("b"), name("c"));
  EXPECT_FALSE(ErrorMgr_protect(errmgr(), [&] { abstract_property(&ctx, trigger); }));
  EXPECT_EQ(errors(), "Error: predicate abstraction does not support the expression (b T c)\n");
  EXPECT_EQ(NodeList_get_length(abstractionmgr_get_mirrors(mgr)), 0u);
  MasterCompilePredicateNormaliser_destroy(ctx.normaliser);
}

// The abstraction's arities and the timed walkers' children codes read the
// unary and binary operators through the same kind classes; each adds its
// own kinds beside them, and a kind the other has not is refused by it.
TEST_F(CegarTest, AritiesAndWalkerChildrenAgreeOnTheSharedOperators) {
  const struct {
    std::vector<int> kinds;
    int arity;
    int children;
  } groups[] = {
      {{NOT,     UMINUS,     NEXT, CAST_BOOL, CAST_WORD1, CAST_SIGNED, CAST_UNSIGNED,
        WSIZEOF, CAST_TOINT, EX,   AX,        EF,         AF,          EG,
        AG,      EBF,        EBG,  ABF,       ABG,        EBU,         ABU,
        X,       G,          F,    Y,         Z,          H,           O},
       1,
       BNW_LEFT},
      {{SMALLINIT}, 1, BNW_UNKNOWN},
      {{BOUNDED_S, BOUNDED_U, TRANS, INIT, FLOOR, TYPEOF, TIME_UNTIL, X_TILDE},
       CEGAR_ARITY_NONE,
       BNW_LEFT},
      {{EU,     AU,      EQDEF,    IMPLIES, IFF,    OR,     XOR,     XNOR,    AND,           S,
        U,      EQUAL,   NOTEQUAL, LT,      GT,     LE,     GE,      UNION,   SETIN,         MOD,
        PLUS,   MINUS,   TIMES,    DIVIDE,  LSHIFT, RSHIFT, LROTATE, RROTATE, CONCATENATION, EXTEND,
        WAREAD, WAWRITE, WRESIZE},
       2,
       BNW_BOTH},
      {{ATTIME}, 2, BNW_UNKNOWN},
      {{CASE, IFTHENELSE}, 3, BNW_BOTH},
      {{BIT_SELECTION}, 3, BNW_NO_CHILD},
      {{CONST_ARRAY, NFUNCTION, CAST_TO_UNSIGNED_WORD, AT_NEXT, COLON, DEFINE_PROPERTY},
       CEGAR_ARITY_NONE,
       BNW_BOTH},
      {{UWCONST, SWCONST, TRUE, ATOM, DOT, ARRAY}, 0, BNW_NO_CHILD},
  };
  for (const auto& g : groups) {
    for (int kind : g.kinds) {
      EXPECT_EQ(cegar_arity(kind), g.arity) << kind;
      EXPECT_EQ(base_node_walker_get_children_code(node(kind, nullptr)), g.children) << kind;
    }
  }
  EXPECT_EQ(cegar_arity(CONS), CEGAR_ARITY_LIST);
}

}  // namespace

namespace {

// The support of (a & b) | (a & !b) | c is {a, c}: b cancels out.
TEST_F(CegarTest, BddSupportIsPrintedAsTheCubeOfItsVariables) {
  build("MODULE main\nVAR a : boolean; b : boolean; c : boolean;\n", true);
  BddEnc_ptr enc = enc_env_bdd_encoder(env);
  node_ptr e = nullptr;
  ASSERT_TRUE(ErrorMgr_protect(
      errmgr(), [&] { Parser_ReadSimpExprFromString(env, "(a & b) | (a & !b) | c", &e); }));
  bdd_ptr f = BddEnc_expr_to_bdd(enc, car(e), nullptr);
  debug_print_bdd_support(env, f);
  debug_print_bdd_support(env, nullptr);
  bdd_free(BddEnc_get_dd_manager(enc), f);
  EXPECT_EQ(read_all(out), "bdd support = (a & c)\n");
}

}  // namespace
