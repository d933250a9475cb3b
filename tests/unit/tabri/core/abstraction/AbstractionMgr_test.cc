// The abstraction manager's precision and abstract environment, and the
// package's configuration requests over the manager's masks.
#include <gtest/gtest.h>

#include <string>

#include "korvu/core/compile/compile.h"
#include "korvu/core/compile/compile_env.h"
#include "korvu/core/compile/flattening/MasterCompileFlattener.h"
#include "korvu/core/compile/symb_table/SymbLayer.h"
#include "korvu/core/enc/bool/BoolEnc.h"
#include "korvu/core/enc/enc_env.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/opt/OptsHandler.h"
#include "korvu/core/parser/parser.h"
#include "korvu/core/utils/NodeList.h"
#include "tabri/core/abstraction/AbstractionMgr.h"
#include "tabri/core/abstraction/abstraction.h"
#include "unit/tabri/core/tabri_test_env.h"

namespace {

// Fixture whose model has one variable of each kind the manager must tell apart: a range, a word,
// a Boolean, an input and a frozen variable. Tests build concrete expressions with expr(), hand
// them to the manager, then inspect the results through the abstract environment's own symbol
// table and printer, not the concrete ones.
class AbstractionMgrTest : public TabriTest {
 protected:
  void SetUp() override {
    TabriTest::SetUp();
    ASSERT_TRUE(
        load("MODULE main\n"
             "VAR x : 0..7; w : unsigned word[3]; b : boolean;\n"
             "IVAR i : boolean;\n"
             "FROZENVAR f : boolean;\n"))
        << errors();
    // Encoding has to follow loading and come before any request for the bits of w, because the
    // mirror test takes those bits from the Boolean encoder.
    ASSERT_EQ(Compile_encode_variables(env, nullptr, false), 0) << errors();
    mgr = Abstraction_get_mgr(env);
  }
  // Parses and flattens text against the concrete symbol table. Tests look entries up by parsing
  // the same text again, so they count on equal text giving the same node.
  node_ptr expr(const char* text) {
    node_ptr tree = nullptr;
    EXPECT_TRUE(ErrorMgr_protect(errmgr(), [&] {
      Parser_ReadSimpExprFromString(env, text, &tree);
    })) << text;
    // The parser wraps its result: car(tree) holds the context on its left and the expression on
    // its right, and flattening needs both.
    return Compile_FlattenSexp(st(), cdr(car(tree)), car(car(tree)));
  }
  KorvuEnv_ptr abs() { return AbstractionMgr_get_abstract_environment(mgr); }
  SymbTable_ptr abs_st() { return compile_env_symb_table(abs()); }
  // Prints with the abstract environment's printer. The C string belongs to the caller, so it is
  // copied before being freed.
  std::string abs_print(node_ptr n) {
    char* text = sprint_node(node_env_wff_printer(abs()), n);
    std::string res = text;
    MMfree(text);
    return res;
  }
  std::string layer_of(node_ptr abstract_var) {
    return SymbLayer_get_name(SymbTable_variable_get_layer(abs_st(), abstract_var));
  }
  // Returns what was printed since the previous call and empties the stream, so successive
  // configurations can be compared separately.
  std::string config() {
    // Buffered text must reach the file before the descriptor is truncated underneath stdio.
    fflush(out);
    rewind(out);
    std::string text = read_all(out);
    if (ftruncate(fileno(out), 0) != 0) return text;
    // Without this second rewind the next output would start at the old offset, after a gap of
    // zero bytes.
    rewind(out);
    return text;
  }
  AbstractionMgr_ptr mgr = nullptr;
};

TEST_F(AbstractionMgrTest, FreshManagerHasAnEmptyPrecisionAndTheFirstLayer) {
  // In the input mask 1 is the BDD machine and 2 the s-expression machine. Output bits are 1 for
  // bdd, 2 for sexp and 4 for boolsexp, so 7 asks for all three.
  EXPECT_EQ(AbstractionMgr_get_input_mask(mgr), 2u);
  EXPECT_EQ(AbstractionMgr_get_output_mask(mgr), 7u);
  EXPECT_EQ(NodeList_get_length(abstractionmgr_get_predicates(mgr)), 0u);
  EXPECT_EQ(NodeList_get_length(abstractionmgr_get_mirrors(mgr)), 0u);
  EXPECT_STREQ(abstractionmgr_get_current_layer_name(mgr), "model00");
  EXPECT_TRUE(SymbTable_is_layer_in_class(abs_st(), "model00", MODEL_LAYERS_CLASS));
  EXPECT_EQ(AbstractionMgr_get_concrete_environment(mgr), env);
  EXPECT_NE(abs(), env);
  // The shared services are the concrete environment's own.
  for (const char* key : {ENV_ERROR_MANAGER, ENV_STREAM_MANAGER, ENV_LOGGER}) {
    // The values are compared as pointers: both environments must hold the same object, not equal
    // copies.
    EXPECT_EQ(KorvuEnv_get_value(abs(), key), KorvuEnv_get_value(env, key)) << key;
  }
}

TEST_F(AbstractionMgrTest, PredicatesBecomeBooleanVariablesOfTheCurrentLayer) {
  node_ptr p = expr("x > 3");
  node_ptr q = expr("b & x = 0");
  node_ptr r = expr("i | b");
  AbstractionMgr_add_predicate(mgr, p);
  AbstractionMgr_add_predicate_with_name(mgr, q, "q_named");
  AbstractionMgr_add_input_predicate(mgr, r);

  node_ptr a = AbstractionMgr_get_abstract_variable(mgr, p);
  ASSERT_NE(a, nullptr);
  // rfind with start position 0 can match only at the beginning, so this is a starts-with check.
  EXPECT_EQ(abs_print(a).rfind(ABSTRACTION_PREDICATE_PREFIX, 0), 0u) << abs_print(a);
  node_ptr aq = AbstractionMgr_get_abstract_variable(mgr, q);
  EXPECT_EQ(abs_print(aq), "q_named");
  node_ptr ar = AbstractionMgr_get_abstract_variable(mgr, r);
  // Fresh names never repeat.
  EXPECT_NE(abs_print(ar), abs_print(a));

  EXPECT_TRUE(SymbTable_is_symbol_state_var(abs_st(), a));
  EXPECT_TRUE(SymbTable_is_symbol_bool_var(abs_st(), a));
  EXPECT_TRUE(SymbTable_is_symbol_state_var(abs_st(), aq));
  EXPECT_TRUE(SymbTable_is_symbol_input_var(abs_st(), ar));
  EXPECT_EQ(layer_of(a), "model00");
  // Nothing is declared in the concrete table.
  EXPECT_FALSE(SymbTable_is_symbol_declared(st(), aq));

  EXPECT_TRUE(AbstractionMgr_has_predicate(mgr, p));
  EXPECT_FALSE(AbstractionMgr_has_predicate(mgr, expr("x > 4")));
  // The reverse lookup is keyed by the abstract variable. Passing the predicate itself, as the
  // next check does, finds nothing.
  EXPECT_EQ(AbstractionMgr_get_predicate(mgr, aq), q);
  EXPECT_EQ(AbstractionMgr_get_predicate(mgr, p), nullptr);
  NodeList_ptr preds = abstractionmgr_get_predicates(mgr);
  // Named, unnamed and input predicates share one list, and the first one added stands at its
  // head.
  ASSERT_EQ(NodeList_get_length(preds), 3u);
  EXPECT_EQ(NodeList_get_elem_at(preds, NodeList_get_first_iter(preds)), p);
  EXPECT_EQ(AbstractionMgr_get_abstract_variable(mgr, expr("x > 4")), nullptr);
}

TEST_F(AbstractionMgrTest, MirrorsKeepTheirKindAndBitsShareOneCopy) {
  for (const char* name : {"b", "i", "f"}) AbstractionMgr_add_mirror(mgr, expr(name));
  node_ptr ab = AbstractionMgr_get_abstract_variable(mgr, expr("b"));
  EXPECT_EQ(abs_print(ab), "b");
  EXPECT_TRUE(SymbTable_is_symbol_state_var(abs_st(), ab));
  EXPECT_TRUE(SymbTable_is_symbol_input_var(abs_st(),
                                            AbstractionMgr_get_abstract_variable(mgr, expr("i"))));
  EXPECT_TRUE(SymbTable_is_symbol_frozen_var(abs_st(),
                                             AbstractionMgr_get_abstract_variable(mgr, expr("f"))));
  EXPECT_TRUE(AbstractionMgr_has_mirror(mgr, expr("b")));
  // The query accepts the abstract copy as well as the concrete variable.
  EXPECT_TRUE(AbstractionMgr_has_mirror(mgr, ab));
  EXPECT_FALSE(AbstractionMgr_has_mirror(mgr, expr("x")));

  BoolEnc_ptr benc = enc_env_bool_encoder(env);
  // The caller owns this list and destroys it after the loop; the bit nodes themselves stay in use
  // as mirrors.
  NodeList_ptr bits = BoolEnc_get_var_bits(benc, expr("w"));
  ASSERT_EQ(NodeList_get_length(bits), 3u);
  int seen = 0;
  node_ptr word = nullptr;
  NODE_LIST_FOREACH(bits, it) {
    // The increment runs on every pass, so the counter takes the values 0, 1, 2 and the middle bit
    // is skipped.
    if (seen++ == 1) continue;  // bits 0 and 2 only
    node_ptr bit = NodeList_get_elem_at(bits, it);
    AbstractionMgr_add_mirror(mgr, bit);
    node_ptr abit = AbstractionMgr_get_abstract_variable(mgr, bit);
    ASSERT_NE(abit, nullptr);
    EXPECT_EQ(node_get_type(abit), BIT);
    EXPECT_EQ(abs_print(abit), print(bit));
    // Each abstract bit points to its word through car. The first pass records that word and the
    // later one must find the same node, not a second declaration.
    EXPECT_TRUE(word == nullptr || word == car(abit));
    word = car(abit);
  }
  NodeList_destroy(bits);
  // The word itself is declared once, with its own type.
  EXPECT_TRUE(SymbTable_is_symbol_state_var(abs_st(), word));
  EXPECT_FALSE(SymbTable_is_symbol_bool_var(abs_st(), word));
  // Three whole variables plus two bits make 5: the word declared to carry the bits is not counted
  // as a mirror.
  EXPECT_EQ(NodeList_get_length(abstractionmgr_get_mirrors(mgr)), 5u);
}

TEST_F(AbstractionMgrTest, ConfigureChangesOnlyWhatItIsGiven) {
  // One request and the complete state expected after it. Request fields run: type, D'Agostino,
  // threshold, backjumping, then the bdd, sexp and boolsexp outputs; -1 means not given.
  struct Case {
    AbsConfigOpts request;
    int engine;
    unsigned input;
    unsigned output;
    bool partitioning, dagostino, threshold;
    int threshold_value;
    bool backjumping;
  };
  // Types 2 and 3 both select the hybrid engine and differ in partitioning, while type 1 also
  // switches the input to 1. In the third row the sexp output gets 5, which is not 1, so bit 2 is
  // cleared and 7 becomes 5.
  const Case cases[] = {
      // Nothing given: nothing changes.
      {{-1, -1, -1, -1, -1, -1, -1}, ABS_ENGINE_BROX, 2, 7, false, false, false, 77, false},
      // Threshold 0 turns it off and keeps the value; only 1 turns a switch on.
      {{1, 2, 0, 1, 0, -1, -1}, ABS_ENGINE_BDD, 1, 6, false, false, false, 77, true},
      {{3, 1, 40, 0, 1, 5, 1}, ABS_ENGINE_HYBRID, 2, 5, true, true, true, 40, false},
      {{2, -1, -1, -1, -1, -1, 0}, ABS_ENGINE_HYBRID, 2, 3, false, false, false, 77, false},
      {{4, -1, -1, -1, -1, -1, -1}, ABS_ENGINE_STRUCTURAL, 2, 7, false, false, false, 77, false},
  };
  for (const Case& c : cases) {
    // Requests are incremental, so each case needs fresh defaults. Otherwise the output mask 3
    // left by the fourth row would show up in the fifth, which expects 7.
    rebuild();
    // A recognisable starting value shows whether a request overwrote the threshold or left it
    // alone.
    ASSERT_TRUE(OptsHandler_set_int_option_value(opts, "qe.hybrid.threshold_value", 77));
    EXPECT_EQ(Abstraction_configure(env, &c.request), 0);
    // The row index comes from pointer arithmetic, which works because c is a reference into the
    // array and not a copy.
    const int at = static_cast<int>(&c - cases);
    EXPECT_EQ(OptsHandler_get_enum_option_value(opts, ABSTRACTION_OPT_ENGINE), c.engine) << at;
    EXPECT_EQ(AbstractionMgr_get_input_mask(mgr), c.input) << at;
    EXPECT_EQ(AbstractionMgr_get_output_mask(mgr), c.output) << at;
    const QeHybridOptions h = Qe_Hybrid_get_opts(opts);
    EXPECT_EQ(h.partitioning, c.partitioning) << at;
    EXPECT_EQ(h.dagostino, c.dagostino) << at;
    EXPECT_EQ(h.threshold_enabled, c.threshold) << at;
    EXPECT_EQ(h.threshold_value, c.threshold_value) << at;
    EXPECT_EQ(h.backjumping, c.backjumping) << at;
  }
}

TEST_F(AbstractionMgrTest, PrintConfigNamesTheHybridTypeByPartitioning) {
  AbsConfigOpts request{2, 1, 0, 0, 1, 0, 1};
  Abstraction_configure(env, &request);
  EXPECT_EQ(Abstraction_print_config(env), 0);
  EXPECT_EQ(config(),
            "Type: bdd\n"
            "Input: sexp\n"
            "Output:\n"
            "  bdd : on \n"
            "  sexp : off\n"
            "  boolsexp : on\n"
            "D'Agostino optimization: on\n"
            "Threshold: off\n"
            "Backjumping: off\n");
  // The three outputs are left at -1 here, so the bdd and boolsexp choice of the previous request
  // must still be printed.
  request = AbsConfigOpts{3, 0, 25, 1, -1, -1, -1};
  Abstraction_configure(env, &request);
  Abstraction_print_config(env);
  EXPECT_EQ(config(),
            "Type: bddarray\n"
            "Input: sexp\n"
            "Output:\n"
            "  bdd : on \n"
            "  sexp : off\n"
            "  boolsexp : on\n"
            "D'Agostino optimization: off\n"
            "Threshold: on (limit = 25)\n"
            "Backjumping: on\n");
  request = AbsConfigOpts{1, -1, -1, -1, -1, -1, -1};
  Abstraction_configure(env, &request);
  Abstraction_print_config(env);
  const std::string text = config();
  // The text is cut before the output section, leaving the type and the input that type 1 brings
  // with it.
  EXPECT_EQ(text.substr(0, text.find("Output")), "Type: bool\nInput: bdd\n");
}

}  // namespace
