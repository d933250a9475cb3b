// The SMT package's start-up and shut-down in an environment, and the
// transcendental walkers it puts in the environment's masters and lists:
// printers, checker with the layer of pi, predicate normaliser and
// extractor, formula rewriter.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "korvu/core/cinit/KorvuCore.h"
#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/compile/compileUtil.h"
#include "korvu/core/compile/compile_env.h"
#include "korvu/core/compile/flattening/MasterCompileFlattener.h"
#include "korvu/core/compile/pne/PredicateExtractor.h"
#include "korvu/core/compile/pne/PredicateNormaliser_private.h"
#include "korvu/core/compile/symb_table/SymbLayer.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/compile/symb_table/SymbType.h"
#include "korvu/core/compile/symb_table/compile_services.h"
#include "korvu/core/compile/symb_table/symb_table.h"
#include "korvu/core/compile/type_checking/TypeChecker.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/printers/MasterPrinter.h"
#include "korvu/core/parser/parserInt.h"
#include "korvu/core/prob/prop/Prop.h"
#include "korvu/core/set/Set.h"
#include "korvu/core/utils/Tuples.h"
#include "korvu/core/utils/util.h"
#include "korvu/core/wff/rewriters/MasterWffRewriter.h"
#include "tabri/core/quendle/checkers/TranscendentalChecker.h"
#include "tabri/core/quendle/quendle.h"
#include "tabri/core/quendle/quendleOpt.h"

namespace {

// Starts a bare environment, puts a small symbol table in it and adds the SMT package, then checks
// what the package left in the shared printers, checker, walker lists and options. Expressions are
// made by parse, or node by node where a parsed text would not do, and results are compared as
// printed text. Error messages go to a temporary file that the tests read back. The package is
// started after the core and stopped before it, and a test may stop and restart it in between.
class QuendlePkgTest : public ::testing::Test {
 protected:
  void SetUp() override {
    KorvuCore_init_data();
    env = KorvuEnv_create();
    KorvuCore_init(env, nullptr, 0);
    err = tmpfile();
    // From here on error messages land in the temporary file, and the tests read them back through
    // err.
    StreamMgr_set_error_stream(node_env_streams(env), err);
    st = compile_env_symb_table(env);
    SymbLayer_ptr layer = SymbTable_create_layer(st, "model", SYMB_LAYER_POS_DEFAULT);
    // r is a state variable and i an input of the same real type. The rewriter tests rest on this
    // difference, since rewriting is called for by inputs.
    SymbLayer_declare_state_var(layer, name("r"), SymbTablePkg_real_type(env));
    SymbLayer_declare_state_var(layer, name("b"), SymbTablePkg_boolean_type(env));
    SymbLayer_declare_input_var(layer, name("i"), SymbTablePkg_real_type(env));
    // Comes last because the package adds its walkers to masters and lists that the core start-up
    // has to provide.
    Quendle_init(env);
  }
  void TearDown() override {
    Quendle_quit(env);
    KorvuCore_quit(env);
    KorvuEnv_destroy(env);  // the stream manager closes err
  }
  // The form a flattened variable has: a DOT node with an empty context and the interned symbol.
  // The variables are declared with it, so hand-built expressions refer to the same symbols as
  // parsed ones.
  node_ptr name(const char* text) {
    return NodeMgr_find_node(node_env_node_mgr(env), DOT, nullptr, sym_intern(env, text));
  }
  node_ptr pi() { return NodeMgr_find_node(node_env_node_mgr(env), PI_CONST, nullptr, nullptr); }
  // The text is flattened after parsing, so its identifiers take the same form as the names
  // declared in SetUp.
  node_ptr parse(const char* text) {
    node_ptr e = Compile_compile_nextwff_from_string(env, st, text);
    EXPECT_NE(e, nullptr) << text;
    return Compile_FlattenSexp(st, e, nullptr);
  }
  // printer is the key under which the environment keeps the master. The printed buffer belongs to
  // the caller, so it is copied and then freed.
  std::string print(const char* printer, node_ptr e) {
    char* text = sprint_node(static_cast<MasterPrinter_ptr>(KorvuEnv_get_value(env, printer)), e);
    std::string res = text;
    MMfree(text);
    return res;
  }
  // Counts the package's entries in the normaliser list by their name. One means started, none
  // means stopped, and two would mean that a repeated start had registered the walker again.
  int normaliser_entries() {
    int n = 0;
    Slist_ptr list = pne_walkers_list(env, PNE_NORMALISER_WALKERS);
    for (Siter it = Slist_first(list); !Siter_is_end(it); it = Siter_next(it)) {
      auto* entry = static_cast<PneWalkerEntry*>(Siter_element(it));
      n += strcmp(entry->name, "Transcendental Predicate Normaliser") == 0 ? 1 : 0;
    }
    return n;
  }

  KorvuEnv_ptr env = nullptr;
  SymbTable_ptr st = nullptr;
  FILE* err = nullptr;
};

TEST_F(QuendlePkgTest, StartUpAndShutDownAreIdempotent) {
  // SetUp has already started the package, so this is the second start.
  Quendle_init(env);
  EXPECT_EQ(normaliser_entries(), 1);
  EXPECT_TRUE(SymbTable_has_layer(st, TRANSCENDENTAL_PI_LAYER));
  EXPECT_TRUE(SymbTable_is_layer_in_class(st, TRANSCENDENTAL_PI_LAYER, "Artifacts Class"));
  EXPECT_TRUE(SymbTable_is_symbol_constant(st, pi()));
  EXPECT_TRUE(
      OptsHandler_is_option_registered(node_env_options(env), BROX_CONSTANT_ARRAY_EXPAND_TYPE));

  // The model is not built until an encoder is made.
  EXPECT_EQ(Quendle_check_if_model_was_built(env, err), 1);
  // Sets the flag by hand in place of making an encoder. No message is due once the model counts
  // as built, so a null stream will do in the call below.
  KorvuEnv_set_flag(env, "env_brox_is_built", true);
  EXPECT_EQ(Quendle_check_if_model_was_built(env, nullptr), 0);

  Quendle_quit(env);
  // The second stop finds nothing left to remove and must do no harm.
  Quendle_quit(env);
  EXPECT_FALSE(SymbTable_has_layer(st, TRANSCENDENTAL_PI_LAYER));
  EXPECT_EQ(normaliser_entries(), 0);
  EXPECT_FALSE(
      OptsHandler_is_option_registered(node_env_options(env), BROX_CONSTANT_ARRAY_EXPAND_TYPE));
  // The flag set above does not outlive the stop, so the check fails again and writes its message
  // a second time. That is why the file is expected to hold the text twice.
  EXPECT_EQ(Quendle_check_if_model_was_built(env, err), 1);
  // A stream that was written to has to be flushed or repositioned before it may be read.
  fflush(err);
  rewind(err);
  std::string text;
  for (int c; (c = fgetc(err)) != EOF;) text += static_cast<char>(c);
  EXPECT_EQ(text,
            "SMT model not built. Use the 'go_brox' command.\n"
            "SMT model not built. Use the 'go_brox' command.\n");
  // Shows that a stopped package can be started again.
  Quendle_init(env);
  EXPECT_EQ(normaliser_entries(), 1);
}

TEST_F(QuendlePkgTest, WalkersKnowTheFunctions) {
  node_ptr e = parse("sin(r) + pow(r, 2) > PI");
  // Types through the checker in the environment's table.
  EXPECT_TRUE(TypeChecker_is_expression_wellformed(SymbTable_get_type_checker(st), e, nullptr));
  // The s-expression master prints with the infix printer.
  EXPECT_EQ(print(ENV_SEXP_PRINTER, pi()), "PI");
  EXPECT_EQ(print(ENV_WFF_PRINTER, e), "sin(r) + pow(r,2) > PI");

  // A function application is a term of its own: the conditional below it
  // stays, and the relation over it is one predicate.
  MasterCompilePredicateNormaliser_ptr pn = MasterCompilePredicateNormaliser_create(st);
  // The conditional stays below sqrt and is not drawn out over the relation, so the printed form
  // equals the input.
  node_ptr lifted = MasterCompilePredicateNormaliser_normalise_expr(
      pn, parse("sqrt(case b : r; TRUE : i; esac) > r"), true);
  EXPECT_EQ(print(ENV_WFF_PRINTER, lifted), "sqrt(case\nb : r;\nTRUE : i;\nesac) > r");
  Set_t preds = Set_MakeEmpty();
  MasterCompilePredicateNormaliser_get_predicates_only(pn, &preds, lifted);
  std::string found;
  // Each member is followed by a semicolon, so the comparison below fixes the number of predicates
  // as well as their text.
  for (Set_Iterator_t it = Set_GetFirstIter(preds); !Set_IsEndIter(it); it = Set_GetNextIter(it)) {
    found += print(ENV_WFF_PRINTER, static_cast<node_ptr>(Set_GetMember(preds, it))) + ";";
  }
  EXPECT_EQ(found, "sqrt(case\nb : r;\nTRUE : i;\nesac) > r;");
  Set_ReleaseSet(preds);
  MasterCompilePredicateNormaliser_destroy(pn);

  MasterCompilePredicateExtractor_ptr pe = MasterCompilePredicateExtractor_create(st, false);
  // b is a plain boolean variable and does not count as a predicate, which leaves the comparison
  // as the one member.
  MasterCompilePredicateExtractor_compute_preds(pe, parse("b | cos(r) < exp(r)"));
  // The set is not released here, unlike the one filled above, and it is read before the extractor
  // is destroyed.
  Set_t all = MasterCompilePredicateExtractor_get_all_preds(pe);
  ASSERT_EQ(Set_GiveCardinality(all), 1);
  EXPECT_EQ(
      print(ENV_WFF_PRINTER, static_cast<node_ptr>(Set_GetMember(all, Set_GetFirstIter(all)))),
      "cos(r) < exp(r)");
  MasterCompilePredicateExtractor_destroy(pe);

  // Rewriting is needed exactly when a function reads an input.
  MasterWffRewriter_ptr rw = MasterWffRewriter_create(env);
  EXPECT_TRUE(MasterWffRewriter_is_rewriting_needed(rw, st, WFF_REWRITER_REWRITE_INPUT_NEXT,
                                                    parse("ln(i) > 0"), nullptr));
  EXPECT_FALSE(MasterWffRewriter_is_rewriting_needed(rw, st, WFF_REWRITER_REWRITE_INPUT_NEXT,
                                                     parse("ln(r) > 0"), nullptr));
  MasterWffRewriter_destroy(rw);
}

// The function walkers recurse along a nesting of applications; past what
// the stack can walk both predicate walks refuse it as an ordinary error,
// as the core extractor refuses a nesting of its operators (the core
// normaliser walks those from an explicit stack), and the session goes on.
TEST_F(QuendlePkgTest, PredicateWalksRefuseNestingTooDeepForTheStack) {
  NodeMgr_ptr nodes = node_env_node_mgr(env);
  node_ptr zero = NodeMgr_find_node(nodes, NUMBER, NODE_FROM_INT(0), nullptr);
  node_ptr functions = name("r");
  node_ptr operators = name("r");
  // The nestings are made from the inside out in a loop, so building them takes no deep recursion:
  // first sin(r), then exp(sin(r)), and so on for 100000 levels. The walks have to go down through
  // them from the outside.
  for (int i = 0; i < 100000; ++i) {
    functions = NodeMgr_find_node(nodes, i % 2 == 0 ? SIN_FUN : EXP_FUN, functions, nullptr);
    operators = NodeMgr_find_node(nodes, UMINUS, operators, nullptr);
  }
  enum Walk { NORMALISE, EXTRACT };
  const struct {
    const char* name;
    node_ptr deep;
    Walk walk;
    bool refused;
  } cases[] = {
      {"functions, normalised", functions, NORMALISE, true},
      {"functions, extracted", functions, EXTRACT, true},
      {"core operators, normalised", operators, NORMALISE, false},
      {"core operators, extracted", operators, EXTRACT, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Comparing with zero turns the deep term into a boolean relation, which is what both walks
    // look for.
    node_ptr relation = NodeMgr_find_node(nodes, LT, c.deep, zero);
    // Each case gets fresh walkers, so nothing left by a walk that was broken off can reach the
    // next case.
    MasterCompilePredicateNormaliser_ptr pn = MasterCompilePredicateNormaliser_create(st);
    MasterCompilePredicateExtractor_ptr pe = MasterCompilePredicateExtractor_create(st, false);
    fflush(err);
    // Marks the end of the earlier messages, so that just the output of this case is searched.
    const long before = ftell(err);
    // The result is true when the body ran to its end and false when an error was raised inside it
    // and caught here.
    const bool done = ErrorMgr_protect(node_env_error_mgr(env), [&] {
      if (c.walk == NORMALISE) {
        EXPECT_NE(MasterCompilePredicateNormaliser_normalise_expr(pn, relation, true), nullptr);
      } else {
        MasterCompilePredicateExtractor_compute_preds(pe, relation);
      }
    });
    EXPECT_EQ(done, !c.refused);
    fflush(err);
    fseek(err, before, SEEK_SET);
    std::string text;
    for (int ch; (ch = fgetc(err)) != EOF;) text += static_cast<char>(ch);
    // Goes back to the end of the file, so that later messages are appended and the next case
    // takes its mark in the right place.
    fseek(err, 0, SEEK_END);
    // Works in both directions: the message must be there when the walk is refused and absent when
    // it succeeds.
    EXPECT_EQ(text.find("expression nested too deeply") != std::string::npos, c.refused)
        << text.substr(0, 400);
    MasterCompilePredicateExtractor_destroy(pe);
    MasterCompilePredicateNormaliser_destroy(pn);
  }
  // A shallow application afterwards is walked as usual.
  MasterCompilePredicateExtractor_ptr pe = MasterCompilePredicateExtractor_create(st, false);
  // Runs after the refusals in the same environment, so a leftover of a broken-off walk would show
  // here.
  MasterCompilePredicateExtractor_compute_preds(pe, parse("sin(r) < r"));
  EXPECT_EQ(Set_GiveCardinality(MasterCompilePredicateExtractor_get_all_preds(pe)), 1);
  MasterCompilePredicateExtractor_destroy(pe);
}

// A function of an input beside a temporal operand reads the input: the
// comparison is watched by a monitor, the temporal part kept.
TEST_F(QuendlePkgTest, RewriterWatchesAFunctionOfAnInputBesideATemporalOperand) {
  // A layer of its own for the variables the rewriting introduces, apart from the model's symbols.
  SymbLayer_ptr monitors = SymbTable_create_layer(st, "monitors", SYMB_LAYER_POS_DEFAULT);
  FlatHierarchy_ptr fh = CompileSvc_fh_create(st);
  // Parsed as an LTL specification, since G and X are temporal operators and the parse helper
  // reads plain next expressions.
  node_ptr prop = Compile_FlattenSexp(
      st, Compile_compile_spec_from_string(env, st, "G (pow(i, 2) > r & X b)", Prop_Ltl), nullptr);
  ASSERT_NE(prop, nullptr);
  MasterWffRewriter_ptr rw = MasterWffRewriter_create(env);
  Pair_ptr p = MasterWffRewriter_rewrite_formula(rw, st, WFF_REWRITE_METHOD_STANDARD,
                                                 WFF_REWRITER_REWRITE_INPUT_NEXT, monitors, fh,
                                                 prop, LTLSPEC, true, false);
  // The first member of the pair is the rewritten formula. In it a monitor variable stands where
  // pow(i, 2) > r stood, and X b is still in place.
  const std::string text = print(ENV_WFF_PRINTER, static_cast<node_ptr>(Pair_get_first(p)));
  EXPECT_EQ(text.find("pow"), std::string::npos) << text;
  EXPECT_NE(text.find("__WFF_MONITOR_"), std::string::npos) << text;
  EXPECT_NE(text.find("X b"), std::string::npos) << text;
  Pair_destroy(p);
  MasterWffRewriter_destroy(rw);
  CompileSvc_fh_destroy(st, fh);
}

}  // namespace
