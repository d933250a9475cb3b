// The hybrid pipeline's compile step: the missing and repeated steps, the
// model stored in the environment, and the reset after a model error.
#include "senvil/core/compile/SenvilCompile.h"

#include <string>

#include "korvu/core/cinit/KorvuCore.h"

#include "korvu/core/compile/compile.h"
#include "korvu/core/compile/compileUtil.h"
#include "korvu/core/hrc/HrcNode.h"
#include "senvil/core/compile/SenvilCompiler.h"
#include "senvil/core/hrc/SenvilHrcNode.h"
#include "korvu/core/prob/prop/Prop.h"
#include "korvu/core/prob/prop/PropDbAccessor.h"
#include "senvil/core/network/SenvilNetwork.h"
#include "senvil/core/prop/SenvilProp.h"
#include "senvil/core/utils/senvilFlagsUtils.h"
#include "senvil/core/senvil.h"
#include "senvil/core/utils/SenvilCompileStruct.h"
#include "senvil/core/utils/senvilCmdUtils.h"
#include "tests/unit/senvil/core/parser/zemo_env.h"

namespace {

// Drives the compile step from model text to a network in the environment: read() writes the text
// to a file and parses it into the compile record, and compile() turns that record into the stored
// model. Tests compare the returned status, the error text and what the environment then holds. A
// successful compile leaves its model in place, so tests that compile again reset the environment
// first, while a model error resets it by itself.
class SenvilCompileTest : public ZemoEnvTest {
 protected:
  // Looked up on each call and not kept, because a reset replaces the record.
  SenvilCompileStruct_ptr record() { return SenvilCompile_get_compile_struct(env); }
  int read(const std::string& text) {
    const std::string path = write_file("m.zemo", text);
    set_input_file(opts, path.c_str());
    // Stays 1 when an error leaves the protected block before the assignment, so a parse that
    // raises counts as failed.
    int status = 1;
    ErrorMgr_protect(node_env_error_mgr(env),
                     [&] { status = SenvilParseFile(env, record(), path.c_str()); });
    return status;
  }
  int compile(bool discrete = false) {
    int status = 1;
    // Unlike read(), this demands that the block ends normally: SenvilCompileModel has to handle
    // model errors itself and report them as a status.
    EXPECT_TRUE(ErrorMgr_protect(node_env_error_mgr(env),
                                 [&] { status = SenvilCompileModel(env, record(), discrete); }));
    return status;
  }
};

const char* kModel = "MODULE main\nVAR\n  p : M;\nMODULE M\nVAR\n  x : boolean;\nEVENT a;\n";

TEST_F(SenvilCompileTest, CompilingNeedsAReadModelAndHappensOnce) {
  EXPECT_EQ(compile(), 1);
  EXPECT_EQ(errors(), "A model must be read before!\n\n");
  ASSERT_EQ(read(kModel), 0) << errors();
  ASSERT_EQ(compile(), 0) << errors();
  // The status adds up the completed steps: 1 for the model read and 2 for the hybrid network
  // built, hence 3.
  EXPECT_EQ(SenvilCompileStruct_get_status(record()), 3u);
  EXPECT_EQ(SenvilGetModelType(env), SENVIL_MODEL_HYBRID);
  ASSERT_NE(SenvilGetModel(env), nullptr);
  // Only the process p counts as a child; main itself does not.
  EXPECT_EQ(SenvilNetwork_get_children_count(SenvilGetModel(env)), 1);
  // Kept to show that the refused second compile leaves the first network in place.
  SenvilNetwork_ptr model = SenvilGetModel(env);
  EXPECT_EQ(compile(), 1);
  // The full text is compared, which works because errors() returns just what was written since
  // its last call.
  EXPECT_EQ(errors(), "The network of processes has already been built.\n");
  EXPECT_EQ(SenvilGetModel(env), model);
}

TEST_F(SenvilCompileTest, AModelErrorResetsTheEnvironment) {
  // The text parses without complaint; the clash over the name time shows up only when the model
  // is compiled.
  ASSERT_EQ(read("MODULE main\nVAR\n  time : boolean;\n"), 0);
  // Used for its address only, since the failed compile puts a new record in its place.
  SenvilCompileStruct_ptr before = record();
  EXPECT_EQ(compile(), 1);
  EXPECT_NE(errors().find("multiple declaration of identifier: time"), std::string::npos);
  EXPECT_NE(record(), before);
  EXPECT_EQ(SenvilCompileStruct_get_status(record()), 0u);
  EXPECT_EQ(SenvilGetModel(env), nullptr);
  // A good model reads and compiles in the fresh environment.
  ASSERT_EQ(read(kModel), 0) << errors();
  EXPECT_EQ(compile(), 0) << errors();
}

// A process p of module M with continuous x, Boolean b, integer n and
// input i, and the sections given.
std::string process_model(const std::string& sections, const std::string& main = "") {
  // The main text comes before MODULE M and so still belongs to main, while the sections end the
  // file and belong to M. Two processes are declared so that SYNC and WEAK have a pair to connect.
  return "MODULE main\nVAR\n  p : M;\n  q : M;\n" + main +
         "MODULE M\nVAR\n  x : continuous;\n  b : boolean;\n  n : 0..3;\nIVAR\n  i : boolean;\n"
         "EVENT go, halt;\n" +
         sections;
}

TEST_F(SenvilCompileTest, ChecksReportTheirMessages) {
  // Each row puts its first text into M and its second into main. The convexity rows are judged by
  // form: !(x = 1) splits the line in two, but !(x < 1) is refused as well although it describes
  // the convex x >= 1. The rate row hides der(x) behind a define, so the check has to look through
  // definitions.
  struct Case {
    const char* sections;
    const char* main;
    const char* message;  // null: the model is well formed
  } cases[] = {
      {"FLOW der(x) = 1\nINVAR x >= 0 & n != 2\n", "", nullptr},
      {"FLOW der(x) != 1\n", "", "Non-convex expression found in DER formula.\n"},
      {"FLOW der(x) = b\n", "", "DER expression is not numeric!\n"},
      {"FLOW b -> der(x) = 1\n", "", nullptr},
      {"FLOW x > 0 -> der(x) = 1\n", "",
       "Unexpected continuous variable in the left-hand side of a FLOW formula.\n"},
      {"DEFINE\n  rate := der(x) = 0;\nINIT rate\n", "",
       "Unexpected DER operator in a state formula!\n"},
      {"INIT i\n", "", "Unexpected input variable in a state formula!\n"},
      {"INVAR x > 0 & !(x = 1)\n", "", "The invariant condition is not a convex formula.\n"},
      {"INVAR x > 0 & !(x < 1)\n", "", "The invariant condition is not a convex formula.\n"},
      {"URGENT x > 1\n", "", "Unexpected continuous variable in a URGENT formula.\n"},
      {"", "SYNC p, q EVENTS go, stop;\n", "type of SYNC synchronization.\nFirst event type : "},
      {"", "WEAK p, q CAN_DO (go, halt, n, b);\n", "type of CAN_DO expression: \n"},
      {"", "SYNC p, r EVENTS go, go;\n", "process \"r\" is not a process of the network"},
      {"", "FLOW TRUE\n", "Error, found FLOW declarations in the main node.\n"},
      {"", "VAR\n  t : continuous;\n",
       "Error, found the declaration of a continuous variable in the main node."},
      {"SYNC p, q EVENTS go, go;\n", "",
       "Error, found an SYNC or WEAK declaration in the definition of a process."},
      {"", "SYNC p, q EVENTS go, halt;\nWEAK p, q CAN_DO (halt, go, b, !b);\n", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.sections) + c.main);
    // Even the refused models must parse, so that the message can only come from the compile step.
    ASSERT_EQ(read(process_model(c.sections, c.main)), 0) << errors();
    const int status = compile();
    // Taken once into a variable, because reading the errors also clears them and several checks
    // below need the text.
    const std::string text = errors();
    if (c.message == nullptr) {
      EXPECT_EQ(status, 0) << text;
      // Start again from an empty environment for the next case.
      KorvuCore_reset(env);
    } else {
      // No reset is needed on this branch: the failed compile has already left an empty
      // environment for the next case.
      EXPECT_EQ(status, 1);
      EXPECT_NE(text.find(c.message), std::string::npos) << text;
      // The message must also name the input file, not just the fault.
      EXPECT_NE(text.find("m.zemo"), std::string::npos) << text;
    }
  }
}

TEST_F(SenvilCompileTest, TheDiscreteSemanticsRefusesContinuousParts) {
  const char* discrete =
      "MODULE main\nVAR\n  p : M;\n  q : M;\nSYNC p, q EVENTS go, go;\n"
      "MODULE M\nVAR\n  n : 0..3;\nEVENT go, halt;\nTRANS next(n) = n\n";
  ASSERT_EQ(read(discrete), 0);
  ASSERT_EQ(compile(true), 0) << errors();
  EXPECT_EQ(SenvilGetModelType(env), SENVIL_MODEL_DISCRETE);
  // 1 for the model read plus 4 for the discrete network; the 2 of the hybrid network is absent.
  EXPECT_EQ(SenvilCompileStruct_get_status(record()), 5u);
  // p.go with q.go, p.halt and q.halt: the joint events of the network.
  Olist_ptr joint =
      SenvilNetworkDiscAsync_get_disj_events(SENVIL_NETWORK_DISC_ASYNC(SenvilGetModel(env)));
  EXPECT_EQ(Olist_get_size(joint), 3);
  // The list of joint events belongs to the caller and is given back before the environment is
  // reset.
  sen_vil_utils_destroy_sync_vector(joint);
  KorvuCore_reset(env);
  // The second row adds nothing, because the continuous x that process_model declares is enough to
  // be refused.
  struct Case {
    const char* sections;
    const char* message;
  } cases[] = {
      {"FLOW der(x) = 1\n", "Error, found unexpected FLOW declaration!\n"},
      {"",
       "Error, found the declaration of a continuous variable.\nContinuous variables cannot "
       "be used when using the discrete semantic.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sections);
    ASSERT_EQ(read(process_model(c.sections)), 0) << errors();
    EXPECT_EQ(compile(true), 1);
    EXPECT_NE(errors().find(c.message), std::string::npos);
  }
}

TEST_F(SenvilCompileTest, TheConvexityCheckAloneCanBeTurnedOff) {
  // The option must be registered before compile(), which is where the check would otherwise run.
  OptsHandler_register_user_option(opts, "_senvil_disable_conv_check", "1");
  // The same invariant is refused as not convex when the option is not set.
  ASSERT_EQ(read(process_model("INVAR x > 0 & !(x = 1)\n")), 0);
  EXPECT_EQ(compile(), 0) << errors();
  KorvuCore_reset(env);
  ASSERT_EQ(read(process_model("DEFINE\n  rate := der(x) = 0;\nINIT rate\n")), 0);
  // The derivative check still runs with the option set, so only the convexity check is turned
  // off.
  EXPECT_EQ(compile(), 1);
  EXPECT_NE(errors().find("Unexpected DER operator in a state formula!"), std::string::npos);
}

// The zemo language has no CTL properties; a hierarchy built by another
// layer may carry one.
TEST_F(SenvilCompileTest, PropertiesOfOtherKindsAreRefused) {
  ASSERT_EQ(read(kModel), 0);
  // The parse tree was left in the environment by read(); from here the compiler is driven by hand
  // instead of through SenvilCompileModel.
  auto* tree = static_cast<node_ptr>(KorvuEnv_get_value(env, SENVIL_PARSE_TREE));
  SenvilCompiler_ptr compiler = SenvilCompiler_create(env, false, tree);
  const bool done = ErrorMgr_protect(node_env_error_mgr(env), [&] {
    // The order matters: the property can be attached only once the hierarchy exists, and it must
    // be there before the property database is filled.
    SenvilCompiler_construct_hierarchy(compiler);
    HrcNode_ptr root = HRC_NODE(SenvilCompiler_get_hrc_node(compiler));
    // Builds p.x, the variable x seen from main, as the operand of the CTL property.
    node_ptr x = CompileFlatten_concat_contexts(env, sym_intern(env, "p"), sym_intern(env, "x"));
    HrcNode_add_ctl_property_expr(root,
                                  NodeMgr_find_node(node_env_node_mgr(env), SPEC, x, nullptr));
    SenvilCompiler_populate_symbol_table(compiler);
    // A failing ASSERT returns from the lambda only. The block would then end normally and the
    // check on done would fail too.
    ASSERT_TRUE(SenvilCompiler_type_check(compiler));
    SenvilCompiler_create_network(compiler);
    // The network is destroyed before the call that raises, because nothing after that call in
    // this block is run.
    SenvilNetwork_destroy(SenvilCompiler_get_network(compiler));
    SenvilCompiler_fill_prop_db(compiler);
  });
  SenvilCompiler_destroy(compiler);
  // False means that the error left the protected block, so filling the database did not finish.
  EXPECT_FALSE(done);
  EXPECT_NE(errors().find("Unsupported property type!"), std::string::npos);
}

TEST_F(SenvilCompileTest, StepMessagesAndBounds) {
  struct Case {
    unsigned step;
    const char* missing;
  } cases[] = {{2, "The network of hybrid processes must be built before!\n\n"},
               {32, "The discrete state machine must be built before!\n\n"}};
  for (const Case& c : cases) {
    // No model is read here: the message depends on the step number alone, not on the state of the
    // environment.
    senvil_cmd_utils_missing_step_error(env, c.step);
    EXPECT_EQ(errors(), c.missing);
  }
  senvil_cmd_utils_already_performed_step_error(env, 1);
  EXPECT_EQ(errors(), "A model has already been read!\n\n");
  // Starts at a value that no accepted argument gives, so the 7 below must have been written by
  // the call.
  int bound = -1;
  EXPECT_TRUE(senvil_cmd_utils_read_bmc_bound(env, "7", &bound));
  EXPECT_EQ(bound, 7);
  EXPECT_FALSE(senvil_cmd_utils_read_bmc_bound(env, "-3", &bound));
  EXPECT_EQ(errors(), "Positive Number expected as argument of -k\n ");
  EXPECT_FALSE(senvil_cmd_utils_read_bmc_bound(env, "x7", &bound));
  EXPECT_EQ(errors(), "Number expected as argument of -k\n ");
  // Neither refused argument may touch the bound: it is still the 7 of the first call.
  EXPECT_EQ(bound, 7);
  // 8 has no message for a missing step, so the call ends the process; it runs in a child process
  // for that reason.
  EXPECT_EXIT(senvil_cmd_utils_missing_step_error(env, 8), ::testing::ExitedWithCode(4),
              "reached invalid code");
}

// Properties selected by name, index and text from the database the
// compiler filled, with every refusal and the selection left in place.
TEST_F(SenvilCompileTest, PropertiesAreSelectedByNameIndexOrText) {
  Prop_ptr prop = nullptr;
  bool selected = false;
  // Before a model is read there is no database to search, so even a well-formed index is refused
  // with result 0.
  EXPECT_EQ(senvil_cmd_utils_parse_prop_opt(env, Prop_NoType, 'n', "0", &prop, &selected, 1), 0);
  EXPECT_EQ(errors(), "A model must be read before!\n\n");
  // The database numbers properties from 0 in this order: safe, an invariant, is 0 and live, an
  // LTL formula, is 1.
  ASSERT_EQ(read("MODULE main\nVAR\n  p : M;\nINVARSPEC NAME safe := p.x | !p.x\n"
                 "LTLSPEC NAME live := G F p.x\nMODULE M\nVAR\n  x : boolean;\n"),
            0)
      << errors();
  ASSERT_EQ(compile(), 0) << errors();
  PropDbAccessor_ptr db = SenvilProp_get_db_accessor(env);
  // One request and its outcome. Index 1 is the LTL property, so asking for it as an invariant is
  // refused. The last row gives a formula as text, which is added to the database behind 0 and 1
  // and therefore gets index 2.
  struct Case {
    int type;
    char letter;
    const char* text;
    int index;  // of the property selected, -1 for none
    const char* message;
  } cases[] = {
      {Prop_Invar, 'P', "safe", 0, ""},
      {Prop_NoType, 'P', "live", 1, ""},
      {Prop_NoType, 'n', "1", 1, ""},
      {Prop_Invar, 'n', "1", -1, "The selected property is not of the correct type!\n\n"},
      {Prop_Ltl, 'P', "gone", -1, "No properties at the given index gone!\n\n"},
      {Prop_Ltl, 'n', "7", -1, nullptr},
      {Prop_Ltl, 'p', "F !p.x", 2, ""},
  };
  for (const Case& c : cases) {
    // Both outputs are cleared for each row, since a selection left from the row before would make
    // the next request fail.
    prop = nullptr;
    selected = false;
    const int result =
        senvil_cmd_utils_parse_prop_opt(env, c.type, c.letter, c.text, &prop, &selected, 2);
    const std::string text = errors();
    SCOPED_TRACE(std::string(1, c.letter) + " " + c.text);
    // A refusal returns 0 and must leave both outputs as they were set above.
    if (c.index < 0) {
      EXPECT_EQ(result, 0);
      EXPECT_FALSE(selected);
      EXPECT_EQ(prop, nullptr);
      if (c.message != nullptr) {
        EXPECT_EQ(text, c.message);
      } else {
        // A null message in the table means that only this part of the text is compared.
        EXPECT_NE(text.find("No properties at the given index 7!"), std::string::npos) << text;
      }
      continue;
    }
    EXPECT_EQ(result, 5) << text;
    EXPECT_TRUE(selected);
    // The property returned is the database's own object, not a copy.
    EXPECT_EQ(prop, PropDbAccessor_get_prop_at_index(db, c.index));
    EXPECT_EQ(text, c.message);
  }
  // The formula given as text was stored with the type that was asked for.
  EXPECT_EQ(Prop_get_type(PropDbAccessor_get_prop_at_index(db, 2)), Prop_Ltl);
  // A second selection in one command is refused and keeps the first.
  Prop_ptr first = prop;
  // At this point prop and selected still hold the result of the last table row, which counts as
  // the first selection.
  EXPECT_EQ(senvil_cmd_utils_parse_prop_opt(env, Prop_NoType, 'P', "safe", &prop, &selected, 2), 0);
  EXPECT_EQ(errors(), "A property to be checked has already be set!\n\n");
  EXPECT_EQ(prop, first);
  EXPECT_TRUE(selected);
}

}  // namespace
