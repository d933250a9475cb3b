// The SMT IC3 checks over an integer counter from 0 (n < 3 fails after
// exactly three steps, n != -1 holds but is inductive at no depth): the
// prove codes become statuses, messages and traces, the callbacks take over
// what they say they take over, and a dumped transition system decides as
// the model does.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "ic3smt/ic3smt.h"
#include "korvu/core/compile/compileUtil.h"
#include "korvu/core/prob/prop/Prop.h"
#include "korvu/core/trace/Trace.h"
#include "korvu/core/trace/TraceMgr.h"
#include "korvu/core/opt/OptsHandler.h"
#include "korvu/core/trace/trace_env.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/OStream.h"
#include "tabri/core/ic3/ic3Smt.h"
#include "korvu/core/utils/NodeList.h"
#include "tabri/core/quendle/enc/BroxEncRegistry.h"
#include "tabri/core/quendle/quendleOpt.h"
#include "unit/korvu/core/bmc/bmc_test_env.h"
#include "unit/tabri/core/tabri_test_env.h"

namespace {

// Runs the SMT IC3 checks on small models and looks at the return code, the property's status, the
// printed text and the trace. SetUp loads the model, encodes it and stores a machine of
// S-expressions in the environment, where the checks can find it. Properties are made from text by
// typed() and belong to the fixture, which destroys them in TearDown. The later tests hand the
// same transition system to a separate engine or to a child process and expect the verdicts to
// match. Output and error text pile up in buffers, so tests empty them before the step they watch.
class Ic3SmtTest : public BmcTestEnv {
 protected:
  void SetUp() override {
    BmcTestEnv::SetUp();
    Quendle_init_opt(env);
    // The model pointer is read here, after the constructors have run, which is why a derived
    // fixture picks another model in its constructor and not in its own SetUp.
    ASSERT_TRUE(load(model)) << errors();
    ASSERT_EQ(Compile_encode_variables(env, nullptr, false), 0) << errors();
    // The fixture puts this machine into the environment itself, so TearDown has to take it out
    // and destroy it before the environment goes.
    KorvuEnv_set_value(env, ENV_SEXP_FSM, SexpFsm_create(fh(), FlatHierarchy_get_vars(fh())));
    set_counter_examples(opts);
    Ic3_broxic3_opts_init_invar(&options, env);
  }
  void TearDown() override {
    for (Prop_ptr p : props) Prop_destroy(p);
    SexpFsm_destroy(static_cast<SexpFsm_ptr>(KorvuEnv_remove_value(env, ENV_SEXP_FSM)));
    BmcTestEnv::TearDown();
  }
  // Parses the text as a property of the given type without entering it in the property database.
  // The fixture's list is therefore what keeps the pointer for TearDown, and tests must not
  // destroy the result themselves.
  Prop_ptr typed(const char* text, Prop_Type type) {
    node_ptr e = Compile_compile_spec_from_string(env, st(), text, type);
    EXPECT_NE(e, nullptr) << text;
    props.push_back(Prop_create_partial(env, e, type));
    return props.back();
  }
  Prop_ptr invar(const char* text) { return typed(text, Prop_Invar); }
  // The verdict line without the engine's progress lines.
  std::string verdict(Prop_ptr p) {
    // The first call throws away what the engine has printed so far; the second returns the
    // verdict line alone.
    output();
    Ic3_print_verification_result(env, p);
    return output();
  }

  const char* model = "MODULE main\nVAR n : integer;\nINIT n = 0\nTRANS next(n) = n + 1\n";
  Ic3BroxOpts options;
  std::vector<Prop_ptr> props;
};

// Two frozen variables next to one state variable, so the old dump has exactly two parameters to
// name.
class Ic3SmtFrozenTest : public Ic3SmtTest {
 protected:
  Ic3SmtFrozenTest() {
    model =
        "MODULE main\nFROZENVAR p : integer; q : boolean;\nVAR x : integer;\nINIT x = p\n"
        "TRANS next(x) = x\n";
  }
};

// No TRANS or INIT, so the three variables change freely and only the two fairness constraints
// limit which paths count.
class Ic3SmtFairTest : public Ic3SmtTest {
 protected:
  Ic3SmtFairTest() {
    model =
        "MODULE main\nVAR a : boolean;\n    b : boolean;\n    c : boolean;\n"
        "JUSTICE a\nJUSTICE b\n";
  }
};

// Counts its calls and answers 255, which tells the bridge not to initialise the engine.
int init_itself(brox_ic3*, BroxEnc_ptr, int, void* data) {
  ++*static_cast<int*>(data);
  return 255;
}

// Counts its calls too, but leaves the initialisation to the bridge.
int leave_init(brox_ic3*, BroxEnc_ptr, int, void* data) {
  ++*static_cast<int*>(data);
  return -1;
}

// Stores the engine's code and returns 7, a value the test can recognise as the result of the
// whole check.
int keep_code(brox_ic3*, BroxEnc_ptr, int code, void* data) {
  *static_cast<int*>(data) = code;
  return 7;
}

TEST_F(Ic3SmtTest, ProveCodesBecomeStatusesMessagesAndTraces) {
  struct Case {
    const char* formula;
    bool compute_cex;
    int max_frames;
    int result;
    Prop_Status status;
    int trace_length;  // -1: no trace
    const char* verdict;
  };
  // n runs 0, 1, 2, 3, so n < 3 breaks after three transitions. A limit of 2 frames stops before
  // that and leaves the property undecided, while 0 lets the check run to a verdict. The return
  // code is 0 in all four cases, undecided included.
  const Case cases[] = {
      {"n != -1", true, 0, 0, Prop_True, -1, "-- invariant n != -1  is true\n"},
      {"n < 3", true, 0, 0, Prop_False, 3, nullptr},
      {"n < 3", false, 0, 0, Prop_False, -1,
       "-- invariant n < 3  is false\n-- (trace generation was suppressed)\n"},
      {"n < 3", true, 2, 0, Prop_Unchecked, -1, "-- invariant n < 3   is unknown\n"},
  };
  for (const Case& c : cases) {
    const std::string where = std::string(c.formula) + " frames " + std::to_string(c.max_frames);
    options.compute_cex = c.compute_cex;
    options.max_frames = c.max_frames;
    Prop_ptr p = invar(c.formula);
    // Empties the buffer so that the text read after the check belongs to this case.
    output();
    EXPECT_EQ(Ic3_smt_check_invar_property(env, p, &options, nullptr, nullptr), c.result) << where;
    const std::string said = output();
    // An equivalence: the message must appear when the case ends undecided and must be absent
    // otherwise.
    EXPECT_EQ(said.find("Maximum bound reached\n") != std::string::npos, c.status == Prop_Unchecked)
        << where << said;
    EXPECT_EQ(Prop_get_status(p), c.status) << where;
    if (c.trace_length < 0) {
      EXPECT_EQ(Prop_get_trace(p), 0) << where;
    } else {
      // Trace numbers start at 1 and 0 means none, hence the ASSERT before the lookup, which takes
      // an index from 0.
      ASSERT_GT(Prop_get_trace(p), 0) << where;
      Trace_ptr trace = TraceMgr_get_trace_at_index(traces(), Prop_get_trace(p) - 1);
      EXPECT_EQ(Trace_get_length(trace), static_cast<unsigned>(c.trace_length)) << where;
    }
    if (c.verdict != nullptr) {
      EXPECT_EQ(verdict(p), c.verdict) << where;
    }
  }
}

TEST_F(Ic3SmtTest, FailedChecksLeaveTheStatusAndSayWhy) {
  // The concrete mode takes Boolean and real arithmetic only.
  options.mode = 0;
  Prop_ptr p = invar("n < 3");
  clear_errors();
  // The refusal shows in the return code 1 and the error text; the property stays unchecked, so
  // the same p can be used again below.
  EXPECT_EQ(Ic3_smt_check_invar_property(env, p, &options, nullptr, nullptr), 1);
  EXPECT_EQ(errors(),
            "FSM language is not compatible with expected types: found unexpected Linear Integer "
            "Arithmetic (LIA)\n");
  EXPECT_EQ(Prop_get_status(p), Prop_Unchecked);

  // A setup callback answering 255 has initialised the engine itself (here:
  // not at all); any other answer lets the bridge initialise it.
  options.mode = 1;
  int calls = 0;
  output();
  // With the initialisation skipped, proving fails on the engine's state, and the engine's own
  // message reaches the output.
  EXPECT_EQ(Ic3_smt_check_invar_property(env, p, &options, init_itself, &calls), 1);
  EXPECT_EQ(output(), "Invalid ic3 state (solver not initialized)\n");
  EXPECT_EQ(Prop_get_status(p), Prop_Unchecked);
  // The earlier failure left no mark on the property, so a second check of it gets through to the
  // verdict.
  EXPECT_EQ(Ic3_smt_check_invar_property(env, p, &options, leave_init, &calls), 0);
  EXPECT_EQ(Prop_get_status(p), Prop_False);
  EXPECT_EQ(calls, 2);

  // The result callback replaces the whole handling of the answer.
  Prop_ptr q = invar("n < 3");
  int code = -9;
  // Code 1 means violated, yet status and trace number stay as they were, because the callback
  // handled the answer, and its 7 becomes the return value.
  EXPECT_EQ(
      Ic3_smt_check_invar_property_extended(env, q, &options, nullptr, nullptr, keep_code, &code),
      7);
  EXPECT_EQ(code, 1);
  EXPECT_EQ(Prop_get_status(q), Prop_Unchecked);
  EXPECT_EQ(Prop_get_trace(q), 0);

  // Only invariants and LTL properties have a verdict line.
  props.push_back(Prop_create_partial(env, Prop_get_expr(q), Prop_Ctl));
  clear_errors();
  EXPECT_EQ(Ic3_print_verification_result(env, props.back()), 1);
  EXPECT_EQ(errors(), "Unsupported property type in Ic3_print_verification_result\n");
  output();
}

// The list loops take the unchecked properties in order; LTL ones are
// checked as invariants where they convert, the others are skipped.
TEST_F(Ic3SmtTest, PropertyListsCheckWhatTheyCanAndSkipTheRest) {
  // The LTL property is rewritten with the help of these encodings; the matching quit stands at
  // the end of the test.
  Brox_init_brox_encoding(env);
  Prop_ptr holds = typed("G n != -1", Prop_Ltl);
  Prop_ptr fails = typed("n < 3", Prop_Invar);
  Prop_ptr eventually = typed("F n > 3", Prop_Ltl);
  Prop_ptr ctl = typed("AG n >= 0", Prop_Ctl);
  // n < 1 is really false in this model, since n reaches 1. The status True set below can
  // therefore only survive if the loop leaves the property alone.
  Prop_ptr done = typed("n < 1", Prop_Invar);
  Prop_set_status(done, Prop_True);  // checked already: left alone
  NodeList_ptr list = NodeList_create();
  for (Prop_ptr p : {holds, fails, eventually, ctl, done}) {
    NodeList_append(list, reinterpret_cast<node_ptr>(p));
  }
  clear_errors();
  // Skipped properties do not count as a failure, so the call still returns 0.
  EXPECT_EQ(Ic3_smt_check_properties_as_invar(env, list, &options), 0);
  EXPECT_EQ(Prop_get_status(holds), Prop_True);
  EXPECT_EQ(Prop_get_status(fails), Prop_False);
  EXPECT_GT(Prop_get_trace(fails), 0);
  EXPECT_EQ(Prop_get_status(eventually), Prop_Unchecked);
  EXPECT_EQ(Prop_get_status(ctl), Prop_Unchecked);
  EXPECT_EQ(Prop_get_status(done), Prop_True);
  // The whole text is compared: one message for each skipped property, in list order, and none for
  // the others.
  EXPECT_EQ(errors(),
            "The property \" F n > 3 \" cannot be converted into INVARSPEC. Skipping it.\n"
            "The property \"AG n >= 0 \" is neither LTL nor INVARSPEC. Skipping it.\n");
  // Destroys the list; the properties in it are still the fixture's.
  NodeList_destroy(list);
  output();
  Brox_quit_encodings(env);
}

// Each fairness constraint wraps the formula built so far, so the last one
// is outermost; the LTL verdict then counts fair paths only.
TEST_F(Ic3SmtFairTest, FairnessConstraintsWrapTheFormulaInTheirOrder) {
  Ic3_broxic3_opts_init_ltl(&options, env);
  struct Case {
    const char* formula;
    Prop_Status status;
    const char* wrapped;
  };
  // JUSTICE a is wrapped first and JUSTICE b around it. G F a then holds because fairness itself
  // demands it, while F c fails because c may stay false on a fair path.
  const Case cases[] = {
      {"G F a", Prop_True, "(!( G ( F b)) | (!( G ( F a)) |  G ( F a)))"},
      {"F c", Prop_False, "(!( G ( F b)) | (!( G ( F a)) |  F c))"},
  };
  // The wrapped formula is logged only at a raised verbose level, so the level is set here and put
  // back after the loop.
  set_verbose_level(opts, 1);
  for (const Case& c : cases) {
    Prop_ptr p = typed(c.formula, Prop_Ltl);
    clear_errors();
    EXPECT_EQ(Ic3_smt_check_ltl_property(env, p, &options, nullptr, nullptr), 0) << c.formula;
    EXPECT_EQ(Prop_get_status(p), c.status) << c.formula;
    const std::string said = errors();
    EXPECT_NE(said.find(std::string("The new LTL formula is:\n") + c.wrapped + "\n"),
              std::string::npos)
        << said;
  }
  set_verbose_level(opts, 0);
  output();
}

// The dumped transition system, read back into an engine of its own, gives
// the model's verdicts; without a property it is checked against TRUE.
TEST_F(Ic3SmtTest, DumpedSystemsDecideAsTheModel) {
  struct Case {
    const char* formula;  // null: no property
    int prove;
  };
  // The last number is the engine's answer: 0 when the property holds or there is none, 1 when n <
  // 3 is violated.
  const Case cases[] = {{nullptr, 0}, {"n != -1", 0}, {"n < 3", 1}};
  for (const Case& c : cases) {
    const std::string where = c.formula != nullptr ? c.formula : "(none)";
    FILE* file = tmpfile();
    OStream_ptr stream = OStream_create(file);
    Ic3_smt_dump_model(env, c.formula != nullptr ? invar(c.formula) : nullptr, stream, nullptr,
                       nullptr);
    // Flushes what the stream has written and goes back to the start, so that the engine parses
    // the whole text.
    rewind(file);
    brox_config cfg = brox_create_config();
    brox_env solver = brox_create_env(cfg);
    brox_ic3 ic3 = brox_create_ic3(solver);
    EXPECT_EQ(brox_ic3_from_smtlib2_file(ic3, file), 0) << where;
    // Also 1 for the dump without a property, where TRUE takes the place of one.
    EXPECT_EQ(brox_ic3_num_properties(ic3), 1) << where;
    EXPECT_EQ(brox_ic3_init(ic3, 0), 0) << where;
    EXPECT_EQ(brox_ic3_prove(ic3, 0), c.prove) << where << brox_ic3_last_error_message(ic3);
    // Released in the reverse order of creation: the engine was made from the environment, and
    // that from the configuration.
    brox_destroy_ic3(ic3);
    brox_destroy_env(solver);
    brox_destroy_config(cfg);
    OStream_destroy(stream);  // closes the file
  }
  output();
}

// The old dump names the three formulas and each frozen variable.
TEST_F(Ic3SmtFrozenTest, DeprecatedDumpNamesTheFormulasAndTheParameters) {
  FILE* file = tmpfile();
  OStream_ptr stream = OStream_create(file);
  EXPECT_EQ(Ic3_smt_dump_model_deprecated(env, invar("x = p"), stream), 0);
  // The text may still sit in the stream's buffer, so it is pushed to the file before reading.
  fflush(file);
  const std::string text = read_all(file);
  for (const char* name : {"init", "trans", "property", "param1", "param2"}) {
    EXPECT_NE(text.find(std::string(":named ") + name), std::string::npos) << name << text;
  }
  // Together with the loop above this fixes the count: p and q are named, and the state variable x
  // is not taken for a parameter.
  EXPECT_EQ(text.find(":named param3"), std::string::npos) << text;
  OStream_destroy(stream);
  output();
}

class Ic3PackageTest : public TabriTest {};

TEST_F(Ic3PackageTest, TheLayerRegistersThePortfolioOptionAndTheQuitRemovesIt) {
  ASSERT_TRUE(OptsHandler_is_option_registered(opts, "ic3.portfolio_exe"));
  EXPECT_STREQ(OptsHandler_get_string_option_value(opts, "ic3.portfolio_exe"), "");
  // Quit and init are run once more on a live environment, which shows that the option can be
  // removed and registered again.
  Ic3_quit(env);
  EXPECT_FALSE(OptsHandler_is_option_registered(opts, "ic3.portfolio_exe"));
  Ic3_init(env);
  EXPECT_TRUE(OptsHandler_is_option_registered(opts, "ic3.portfolio_exe"));
  // The invariant generation package only logs, and only when verbose.
  log_to_errors();
  Invgen_reset(env);
  EXPECT_EQ(errors(), "");
  set_verbose_level(opts, 1);
  Invgen_reset(env);
  // A reset is a quit followed by an init, so the two messages come in that order.
  EXPECT_EQ(errors(), "Quitting the Invgen package... \nInitializing the Invgen package... \n");
  set_verbose_level(opts, 0);
}

// The SMT flavour of the portfolio: the child reads the transition system
// and answers; its witness terms become the trace.
TEST_F(Ic3SmtTest, PortfolioChildAnswersWithTerms) {
  Ic3_init(env);  // the program's option
  char templ[] = "/tmp/smtportfolioXXXXXX";
  ASSERT_NE(mkdtemp(templ), nullptr);
  const std::string dir = templ;
  const std::string child = dir + "/child";
  // The script stores its input in the file problem, which lets the test compare what the child
  // was sent. The body is passed through %s, so percent signs in it are not read as a format. Each
  // call replaces the script and sets the option again.
  auto write_child = [&](const std::string& body) {
    FILE* f = fopen(child.c_str(), "w");
    fprintf(f, "#!/bin/sh\ncat > %s/problem\n%s", dir.c_str(), body.c_str());
    fclose(f);
    chmod(child.c_str(), 0755);
    OptsHandler_set_option_value(opts, "ic3.portfolio_exe", child.c_str());
  };
  // Gives false when the check ends in an error. It reads the fixture's options at the time of the
  // call.
  auto run = [&](Prop_ptr p) {
    return ErrorMgr_protect(errmgr(), [&] { Ic3_smt_check_property_portfolio(env, p, &options); });
  };
  // The state variable's name in the transition system.
  FILE* file = tmpfile();
  OStream_ptr stream = OStream_create(file);
  Ic3_smt_dump_model(env, invar("n < 3"), stream, nullptr, nullptr);
  rewind(file);
  std::string dump;
  for (int ch; (ch = fgetc(file)) != EOF;) dump += static_cast<char>(ch);
  OStream_destroy(stream);
  const size_t at = dump.find("(declare-fun ");
  ASSERT_NE(at, std::string::npos) << dump;
  // 13 is the length of "(declare-fun ". In "(declare-fun v () Int)" the name starts at 13 and the
  // next space is at 14, so one character is taken. The first declaration in the dump is the one
  // used, and the model has just one variable.
  const std::string n = dump.substr(at + 13, dump.find(' ', at + 13) - at - 13);

  // Each state is an equality followed by a line with ";", and one more ";" ends the witness. The
  // four states 0 to 3 make three transitions. The bmc error line about the trace is reported but
  // does not stop the check.
  write_child(
      "printf 'u 1 ic3\\ne bmc error computing counterexample trace\\n. bmc\\n' >&2\n"
      "printf '1\\n(= " +
      n + " 0)\\n;\\n(= " + n + " 1)\\n;\\n(= " + n + " 2)\\n;\\n(= " + n + " 3)\\n;\\n;\\n'\n");
  Prop_ptr p = invar("n < 3");
  output();
  ASSERT_TRUE(run(p)) << errors();
  const std::string said = output();
  EXPECT_NE(said.find("-- engine ic3 reached bound 1\n-- engine bmc could not compute a "
                      "counterexample trace\n-- solution found by engine bmc\n"),
            std::string::npos)
      << said;
  EXPECT_EQ(Prop_get_status(p), Prop_False);
  ASSERT_GT(Prop_get_trace(p), 0);
  auto* traces = trace_env_trace_mgr(env);
  Trace_ptr trace = TraceMgr_get_trace_at_index(traces, Prop_get_trace(p) - 1);
  // The engine's name is put in capitals for the description.
  EXPECT_STREQ(Trace_get_desc(trace), "BMC counterexample");
  EXPECT_EQ(Trace_get_length(trace), 3U);
  // The child was sent the same transition system as the dump.
  FILE* sent = fopen((dir + "/problem").c_str(), "r");
  ASSERT_NE(sent, nullptr);
  std::string problem;
  for (int ch; (ch = fgetc(sent)) != EOF;) problem += static_cast<char>(ch);
  fclose(sent);
  // Compared character by character, so the portfolio must write the system exactly as the dump
  // function does.
  EXPECT_EQ(problem, dump);

  struct Case {
    const char* body;
    const char* error;  // null: no error
    Prop_Status status;
  };
  // The third case answers 1, but its witness names a symbol the system does not have, so the
  // check fails and the verdict is not kept.
  const Case cases[] = {
      {"printf '. e\\n' >&2\nprintf '0\\n'\n", nullptr, Prop_True},
      {"printf 'e bmc out of memory\\n' >&2\n", "error -1 while executing brox_ic3\n",
       Prop_Unchecked},
      {"printf '. e\\n' >&2\nprintf '1\\n(= nowhere 0)\\n'\n",
       "error -1 while executing brox_ic3\n", Prop_Unchecked},
      {"exit 3\n", "error 3 while executing brox_ic3\n", Prop_Unchecked},
  };
  for (const Case& c : cases) {
    // A new property for each case, so no status has to be reset.
    Prop_ptr q = invar("n < 3");
    write_child(c.body);
    errors();
    clear_errors();
    output();
    EXPECT_EQ(run(q), c.error == nullptr) << c.body;
    if (c.error != nullptr) {
      EXPECT_NE(errors().find(c.error), std::string::npos) << errors();
    }
    EXPECT_EQ(Prop_get_status(q), c.status) << c.body;
    // An engine error like this is also printed under the engine's name, in addition to the error
    // of the check.
    if (std::string(c.body).find("out of memory") != std::string::npos) {
      EXPECT_NE(output().find("-- engine bmc internal error: out of memory\n"), std::string::npos);
    }
  }
  // Both files go before the directory, because rmdir fails on one that is not empty.
  std::remove((dir + "/problem").c_str());
  std::remove(child.c_str());
  rmdir(dir.c_str());
  OptsHandler_set_option_value(opts, "ic3.portfolio_exe", "");
  clear_errors();
  EXPECT_FALSE(run(invar("n < 3")));
  // An option's fault, not an input line's: the message alone.
  EXPECT_EQ(errors(), "brox_ic3 portfolio executable '' not found\n");
  Ic3_quit(env);
}

}  // namespace
