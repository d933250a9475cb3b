// The contract package: start and stop, options and their triggers, the
// command-line flags, the time domain, the warning and error printer,
// refinement results and the command state.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "korvu/core/cinit/KorvuCore.h"
#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/cinit/cinitInt.h"
#include "korvu/core/compile/compileUtil.h"
#include "korvu/core/compile/compile_env.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/node/NodeWalker.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/opt/OptsHandler.h"
#include "korvu/core/set/Set.h"
#include "korvu/core/trace/Trace.h"
#include "korvu/core/trace/TraceMgr.h"
#include "korvu/core/trace/trace_env.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/NodeList.h"
#include "korvu/core/utils/StreamMgr.h"
#include "korvu/shell/cmd/cmd.h"
#include "tesk/core/CheckRefinementResult.h"
#include "tesk/core/TeskCmdState.h"
#include "tesk/core/TeskContract.h"
#include "tesk/core/TeskMessages.h"
#include "tesk/core/TeskOpt.h"
#include "tesk/core/TeskPkg.h"
#include "tesk/core/TeskSpecTraces.h"
#include "tesk/core/TeskTimeDomain.h"
#include "tesk/core/teskInt.h"
#include "tesk/core/walkers/NormalizerTesk.h"
#include "unit/drain_stream.h"

namespace {

// Fills the quit slot for the rows of the start table that have no stop function of their own,
// since each row is a pair.
void no_quit(KorvuEnv_ptr) {}

// An environment started with the contract package, `set`, `unset` and
// `reset`, in a scratch working directory that receives "tesk.log".
class TeskPkgTest : public ::testing::Test {
 protected:
  // The move into the scratch directory comes before the core's start because the package opens
  // its log under a relative name while it starts. Started first, it would leave the log in the
  // directory the tests were launched from.
  void SetUp() override {
    // mkdtemp overwrites the six X in place, so the template has to be a writable array and not a
    // pointer to a literal.
    char tmpl[] = "/tmp/teskpkg_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
    // Taken before the chdir below, as TearDown needs the old directory to go back to.
    ASSERT_NE(getcwd(cwd, sizeof(cwd)), nullptr);
    ASSERT_EQ(chdir(dir.c_str()), 0);
    KorvuCore_init_data();
    env = KorvuEnv_create();
    static FP_V_E funs[][2] = {
        {TeskPkg_Init, TeskPkg_Quit}, {cinit_AddCmd, no_quit}, {Opt_Cmd_init, no_quit}};
    // The 3 is the number of rows in funs, so a row added there needs this count raised with it.
    KorvuCore_init(env, funs, 3);
    // The temporary streams are put in place after the start, so errors() and output() never show
    // what start-up itself printed.
    err = tmpfile();
    StreamMgr_set_error_stream(node_env_streams(env), err);
    out = tmpfile();
    StreamMgr_set_output_stream(node_env_streams(env), out);
  }

  // The environment goes first, as the package's quit still uses its log. The directory goes last:
  // rmdir takes an empty directory, so the log has to be removed before it, and the process has to
  // have left it.
  void TearDown() override {
    // The core's own shut-down talks on the process's standard error.
    OptsHandler_set_int_option_value(opts(), "verbose_level", 0);
    KorvuCore_quit(env);
    KorvuEnv_destroy(env);
    remove((dir + "/" TESK_LOG_FILE_NAME).c_str());
    EXPECT_EQ(chdir(cwd), 0);
    rmdir(dir.c_str());
  }

  // Options belong to the environment, so this is asked afresh at each use and must not be called
  // once env is destroyed.
  OptsHandler_ptr opts() { return node_env_options(env); }
  node_ptr atom(const char* text) { return sym_intern(env, text); }
  // Gives back the command's status: in these tests 0 for success and 1 for a refused `set`.
  int run(const char* command) { return Cmd_CommandExecute(env, command); }

  // What the stream received since the last call.
  static std::string drain(FILE* f) { return drain_stream(f); }
  // Reading consumes the text, so a test that wants to see one command's messages calls this once
  // beforehand to throw away the earlier ones.
  std::string errors() { return drain(err); }
  std::string output() { return drain(out); }

  // Reads the log through a second handle, so the logger's own buffer must be flushed first or
  // recent lines would be missing. Unlike errors() and output(), this gives the whole file each
  // time, so earlier text shows up again in later calls.
  std::string log_text() {
    fflush(Logger_get_stream(tesk_logger(env)));
    std::ifstream in(dir + "/" TESK_LOG_FILE_NAME);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  KorvuEnv_ptr env = nullptr;
  // The stream manager writes to this same FILE while the fixture reads it back. A test that
  // installs another stream has to store it here too, or errors() would read the old one.
  FILE* err = nullptr;
  FILE* out = nullptr;
  // An absolute path, so the log can be opened and removed whatever the working directory is at
  // that point.
  std::string dir;
  char cwd[PATH_MAX] = {};
};

// What a user sees of the package's options: `set` lists the public ones
// with their defaults, and the private ones stay out of the listing.
TEST_F(TeskPkgTest, StartRegistersTheOptionsWalkerAndLog) {
  // Without an argument `set` prints the option listing instead of changing a value.
  ASSERT_EQ(run("set"), 0);
  std::istringstream listing(output());
  std::vector<std::string> shown;
  for (std::string line; std::getline(listing, line);) {
    // The listing also holds the core's options; the five-character prefix keeps the package's
    // own.
    if (line.compare(0, 5, "tesk_") != 0) continue;
    std::istringstream fields(line);
    std::string name, value;
    // Extraction by white space drops the column padding, so the comparison does not depend on how
    // the listing is aligned. The quotes stay in the value: a line for tesk_timed becomes
    // tesk_timed "0".
    fields >> name >> value;
    shown.push_back(name + " " + value);
  }
  // The comparison is exact in content and order, so a new public option of the package must be
  // added here at the place where `set` prints it.
  EXPECT_EQ(shown, (std::vector<std::string>{
                       "tesk_async_fairness \"0\"", "tesk_discrete_time \"0\"",
                       "tesk_make_warnings_errors \"0\"", "tesk_old_smv_format \"0\"",
                       "tesk_timed \"0\"", "tesk_type_checking_keep_going \"1\""}));
  // The private ones are there all the same, with their defaults.
  ASSERT_TRUE(OptsHandler_is_option_registered(opts(), TESK_IGNORE_WARNINGS));
  EXPECT_FALSE(OptsHandler_get_bool_option_value(opts(), TESK_IGNORE_WARNINGS));
  ASSERT_TRUE(OptsHandler_is_option_registered(opts(), TESK_INITIALIZED));
  EXPECT_TRUE(OptsHandler_get_bool_option_value(opts(), TESK_INITIALIZED));
  EXPECT_NE(
      MasterNodeWalker_get_walker(MASTER_NODE_WALKER(node_env_normalizer(env)), "TESK Normalizer"),
      nullptr);
  ASSERT_TRUE(KorvuEnv_has_value(env, TESK_LOGGER_KEY));
  // The package logs to a logger of its own; without the package the same call falls back to the
  // core's, as the defaults test below shows.
  EXPECT_NE(tesk_logger(env), node_env_logger(env));
  struct stat st;
  EXPECT_EQ(stat(TESK_LOG_FILE_NAME, &st), 0);
}

// reset runs the package's quit and start again: the log is truncated, the
// options keep the user's values, and the triggers are not doubled.
TEST_F(TeskPkgTest, ResetReopensTheLogAndKeepsTheOptions) {
  // At the default verbosity the start message is not logged. The level has to be raised before
  // the reset and survive it for the message to appear in the new log.
  ASSERT_EQ(run("set verbose_level 101"), 0);
  Logger_log(tesk_logger(env), "before reset\n");
  ASSERT_EQ(run("set tesk_discrete_time 1"), 0);
  ASSERT_EQ(run("reset"), 0);
  // Equality, not a search: it also shows that the line logged before the reset and the quit
  // message written during it went with the truncated file.
  EXPECT_EQ(log_text(), "Initializing the Tesk package... \n");
  EXPECT_TRUE(OptsHandler_get_bool_option_value(opts(), TESK_DISCRETE_TIME));
  // Drops whatever the commands so far printed, so that the next check sees one trigger's output.
  // A trigger registered twice would print its line twice.
  errors();
  ASSERT_EQ(run("set tesk_make_warnings_errors 1"), 0);
  EXPECT_EQ(errors(), "Info: warnings treated as errors\n");
}

TEST_F(TeskPkgTest, QuitLeavesNoKeysAndLogsAtHighVerbosity) {
  ASSERT_EQ(run("set verbose_level 101"), 0);
  // The value is a mere placeholder that the test never follows as a pointer; what matters is that
  // the key is present before the quit and gone after it.
  KorvuEnv_set_value(env, TESK_TRACE_XML_PLUGIN_KEY, reinterpret_cast<void*>(intptr_t{12}));
  Logger_ptr logger = tesk_logger(env);
  fflush(Logger_get_stream(logger));
  TeskPkg_Quit(env);
  EXPECT_FALSE(KorvuEnv_has_value(env, TESK_LOGGER_KEY));
  EXPECT_FALSE(KorvuEnv_has_value(env, TESK_TRACE_XML_PLUGIN_KEY));
  // log_text() cannot serve here: it flushes the stream of tesk_logger(env), and the package's
  // logger no longer exists. The file itself outlives the quit and is read directly.
  std::ifstream in(dir + "/" TESK_LOG_FILE_NAME);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(), "Quitting the Tesk package... \n");
  // The core's quit runs it once more: a second quit finds nothing to undo.
}

TEST_F(TeskPkgTest, SetRefusesPrivateOptionsAndBadValues) {
  // A private option is refused by the `set` command but can still be changed through the options
  // handler or a command-line flag, as later tests do.
  EXPECT_EQ(run("set tesk_ignore_warnings 1"), 1);
  EXPECT_EQ(errors(),
            "Option \"tesk_ignore_warnings\" is private. Cannot set value for "
            "\"tesk_ignore_warnings\"\n");
  EXPECT_EQ(run("set tesk_timed 2"), 1);
  EXPECT_EQ(errors(),
            "Possible values are: \"1 0\"\nCannot assign value \"2\" to option \"tesk_timed\"\n");
  // A refused value leaves the option as it was.
  EXPECT_FALSE(OptsHandler_get_bool_option_value(opts(), TESK_TIMED));
  // Two commands go in one line, separated by a semicolon. The second names a boolean option
  // without a value, which turns it on.
  EXPECT_EQ(run("set tesk_async_fairness 1; set tesk_old_smv_format"), 0);
  EXPECT_TRUE(OptsHandler_get_bool_option_value(opts(), TESK_ASYNC_FAIRNESS));
  EXPECT_TRUE(OptsHandler_get_bool_option_value(opts(), TESK_OLD_SMV_FORMAT));
}

// Neither option gives hybrid time, and discrete time wins when both are on: the row {true, true}
// expects the discrete domain although tesk_timed is set.
TEST_F(TeskPkgTest, TimeDomainFollowsTheOptions) {
  struct Case {
    bool discrete, timed;
    int domain;
  };
  const Case cases[] = {{false, false, TESK_TIME_DOMAIN_HYBRID},
                        {true, false, TESK_TIME_DOMAIN_DISCRETE},
                        {false, true, TESK_TIME_DOMAIN_TIMED},
                        {true, true, TESK_TIME_DOMAIN_DISCRETE}};
  for (const Case& c : cases) {
    // Both options are set in each round, since the values of the previous row would otherwise
    // carry over.
    OptsHandler_set_bool_option_value(opts(), TESK_DISCRETE_TIME, c.discrete);
    OptsHandler_set_bool_option_value(opts(), TESK_TIMED, c.timed);
    EXPECT_EQ(TeskTimeDomain_get_time_domain(env), c.domain) << c.discrete << c.timed;
  }
}

// The core is started with an empty table, so the package's options are not registered. Code that
// asks for them must still get the documented defaults, such as keep-going on, rather than an
// error.
TEST(TeskPkgDefaults, AnEnvironmentWithoutThePackageReadsTheDefaults) {
  KorvuCore_init_data();
  KorvuEnv_ptr env = KorvuEnv_create();
  KorvuCore_init(env, nullptr, 0);
  EXPECT_EQ(TeskTimeDomain_get_time_domain(env), TESK_TIME_DOMAIN_HYBRID);
  EXPECT_TRUE(tesk_bool_option(env, TESK_TYPE_CHECKING_KEEP_GOING));
  EXPECT_FALSE(tesk_bool_option(env, TESK_IGNORE_WARNINGS));
  EXPECT_EQ(tesk_logger(env), node_env_logger(env));
  KorvuCore_quit(env);
  KorvuEnv_destroy(env);
}

// A failed start quits the package again and fails the caller.
TEST(TeskPkgFailure, AFailedStartUndoesItself) {
  KorvuCore_init_data();
  KorvuEnv_ptr env = KorvuEnv_create();
  KorvuCore_init(env, nullptr, 0);
  FILE* err = tmpfile();
  StreamMgr_set_error_stream(node_env_streams(env), err);
  // A normalizer of the same kinds is there already: the package's collides.
  MasterNodeWalker_register_walker(MASTER_NODE_WALKER(node_env_normalizer(env)),
                                   NODE_WALKER(NormalizerTesk_create(env, "other")));
  // ErrorMgr_protect answers false when its body ends in an error, so this expects TeskPkg_Init to
  // raise the collision to its caller.
  EXPECT_FALSE(ErrorMgr_protect(node_env_error_mgr(env), [&] { TeskPkg_Init(env); }));
  // The logger and the options are looked up separately because each is a trace a half-finished
  // start could leave in the environment.
  EXPECT_FALSE(KorvuEnv_has_value(env, TESK_LOGGER_KEY));
  EXPECT_FALSE(OptsHandler_is_option_registered(node_env_options(env), TESK_INITIALIZED));
  KorvuCore_quit(env);
  KorvuEnv_destroy(env);
}

TEST_F(TeskPkgTest, TimedTriggerSetsTheModelReadersTimeDomain) {
  // The domain is an integer kept in a pointer-sized slot of the environment, hence the
  // conversion. The lambda reads it anew at each call, so it shows what the trigger has just
  // written.
  auto domain_type = [&] { return PTR_TO_INT(KorvuEnv_get_value(env, ENV_TIME_DOMAIN_TYPE)); };
  // The option does not exist until tesk_timed is first set; the trigger registers it. After that
  // it stays registered and merely changes its value.
  EXPECT_FALSE(OptsHandler_is_option_registered(opts(), "timed_enabled"));
  EXPECT_EQ(domain_type(), 1);
  ASSERT_EQ(run("set tesk_timed 1"), 0);
  EXPECT_EQ(domain_type(), 3);
  ASSERT_TRUE(OptsHandler_is_option_registered(opts(), "timed_enabled"));
  EXPECT_TRUE(OptsHandler_is_option_public(opts(), "timed_enabled"));
  EXPECT_TRUE(OptsHandler_get_bool_option_value(opts(), "timed_enabled"));
  ASSERT_EQ(run("unset tesk_timed"), 0);
  EXPECT_EQ(domain_type(), 1);
  EXPECT_FALSE(OptsHandler_get_bool_option_value(opts(), "timed_enabled"));
  // A reset leaves the option at its default: the model reader must follow
  // the value after it, not the one before.
  ASSERT_EQ(run("set tesk_timed 1"), 0);
  // The reset bypasses the `set` and `unset` commands, so the trigger has to run on this path as
  // well.
  ASSERT_TRUE(OptsHandler_reset_option_value(opts(), TESK_TIMED));
  EXPECT_EQ(domain_type(), 1);
  EXPECT_FALSE(OptsHandler_get_bool_option_value(opts(), "timed_enabled"));
}

TEST_F(TeskPkgTest, WarningsErrorsTriggerSpeaksFromVerboseLevelOne) {
  // At the default verbosity both changes take effect in silence, which the empty stream below
  // confirms.
  ASSERT_EQ(run("set tesk_make_warnings_errors 1; unset tesk_make_warnings_errors"), 0);
  EXPECT_EQ(errors(), "");
  ASSERT_EQ(run("set verbose_level 1"), 0);
  ASSERT_EQ(run("set tesk_make_warnings_errors 1"), 0);
  EXPECT_EQ(errors(), "Info: warnings treated as errors\n");
  // The default is off, so resetting from on is a real change and is announced like an unset.
  ASSERT_TRUE(OptsHandler_reset_option_value(opts(), TESK_MAKE_WARNINGS_ERRORS));
  EXPECT_EQ(errors(), "Info: warnings no more treated as errors\n");
  EXPECT_FALSE(OptsHandler_get_bool_option_value(opts(), TESK_MAKE_WARNINGS_ERRORS));
}

TEST_F(TeskPkgTest, CommandLineFlagsSetTheirOptions) {
  // Registers the package's flags with the command-line parser, so it must run before the parsing
  // below.
  TeskOpt_init_cmd_opt();
  const char* argv[] = {"tesk", "-tesk-ignore-warnings", "-tesk-timed", "-tesk-async-fairness"};
  EXPECT_EQ(cinit_parse_cmd_line(env, 4, argv), 0);
  EXPECT_TRUE(OptsHandler_get_bool_option_value(opts(), TESK_IGNORE_WARNINGS));
  EXPECT_TRUE(OptsHandler_get_bool_option_value(opts(), TESK_ASYNC_FAIRNESS));
  EXPECT_EQ(TeskTimeDomain_get_time_domain(env), TESK_TIME_DOMAIN_TIMED);
  // The flag must fire the option's trigger too, not just store the value: 3 is what the
  // environment holds after `set tesk_timed 1`.
  EXPECT_EQ(PTR_TO_INT(KorvuEnv_get_value(env, ENV_TIME_DOMAIN_TYPE)), 3);
  // Empties the stream so that usage holds nothing but the help text.
  errors();

  const char* help[] = {"tesk", "-h"};
  // Asking for help is told apart from a normal parse by the status: 2 here, 0 above.
  EXPECT_EQ(cinit_parse_cmd_line(env, 2, help), 2);
  const std::string usage = errors();
  for (const char* line :
       {"   -tesk-discrete-time\n      Interpret the tesk specification over discrete time\n",
        "   -tesk-timed\n      Interpret the tesk specification over timed time\n",
        "   -tesk-old-smv-format\n", "   -tesk-async-fairness\n"}) {
    EXPECT_NE(usage.find(line), std::string::npos) << line;
  }
  // The flag was accepted above yet is left out of the help, in line with its option being
  // private.
  EXPECT_EQ(usage.find("-tesk-ignore-warnings"), std::string::npos);
}

// (warning, ignore, make errors) -> printed, command failed.
TEST_F(TeskPkgTest, WarningOrErrorMessageFollowsTheOptions) {
  // The errors field stands for tesk_make_warnings_errors. A row such as {1, true, true, true,
  // true} shows its precedence: the warning is to be ignored and also made an error, and it is
  // printed and fails the command. A real error, with warning 0, does so even when warnings are
  // ignored.
  struct Case {
    int warning;
    bool ignore, errors;
    bool printed, failed;
  };
  const Case cases[] = {
      {1, false, false, true, false}, {1, true, false, false, false}, {1, true, true, true, true},
      {1, false, true, true, true},   {0, false, false, true, true},  {0, true, false, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.warning << c.ignore << c.errors);
    OptsHandler_set_bool_option_value(opts(), TESK_IGNORE_WARNINGS, c.ignore);
    OptsHandler_set_bool_option_value(opts(), TESK_MAKE_WARNINGS_ERRORS, c.errors);
    // Clears anything the option changes printed, so that the comparison sees the message alone.
    errors();
    const bool completed = ErrorMgr_protect(node_env_error_mgr(env), [&] {
      // %N is the project's own conversion for a node, not one of printf's; the atom p is printed
      // by its name.
      Tesk_warning_or_error_message(env, c.warning, "Warning: port %N at line %d\n", atom("p"), 7);
    });
    EXPECT_EQ(completed, !c.failed);
    EXPECT_EQ(errors(), c.printed ? "Warning: port p at line 7\n" : "");
  }
}

// Both streams sent to one log, as "tesk ... >log 2>&1" does: the report
// printed before an error must not come after it.
TEST_F(TeskPkgTest, MessageComesAfterWhatWasPrintedBefore) {
  const std::string log = dir + "/both.log";
  // Two handles with separate buffers stand for the two redirected streams. In append mode each
  // flush lands at the current end of the file, so the text ends up in the order of the flushes,
  // not of the print calls. The report comes first only if the output stream is flushed before the
  // error is written.
  FILE* to_out = fopen(log.c_str(), "a");
  FILE* to_err = fopen(log.c_str(), "a");
  ASSERT_NE(to_out, nullptr);
  ASSERT_NE(to_err, nullptr);
  StreamMgr_set_output_stream(node_env_streams(env), to_out);
  StreamMgr_set_error_stream(node_env_streams(env), to_err);
  StreamMgr_print_output(node_env_streams(env), "Checking ... [OK]\n");
  const bool completed = ErrorMgr_protect(node_env_error_mgr(env), [&] {
    Tesk_warning_or_error_message(env, 0, "Error: bad implementation\n");
  });
  EXPECT_FALSE(completed);
  StreamMgr_print_output(node_env_streams(env), "after\n");
  // The file is read through a third handle below, so what is still buffered in the first two has
  // to be written out first.
  StreamMgr_flush_streams(node_env_streams(env));
  std::string text;
  if (FILE* in = fopen(log.c_str(), "r")) {
    for (int c; (c = fgetc(in)) != EOF;) text += static_cast<char>(c);
    fclose(in);
  }
  EXPECT_EQ(text, "Checking ... [OK]\nError: bad implementation\nafter\n");
  // The fixture's tear-down closes what the streams hold.
  StreamMgr_set_output_stream(node_env_streams(env), out = tmpfile());
  StreamMgr_set_error_stream(node_env_streams(env), err = tmpfile());
  // The scratch directory must be empty for the rmdir in TearDown.
  remove(log.c_str());
}

// Adds a contract model with one component C, the system, holding contracts K1 and K2, and a loose
// contract S that plays the subcontract. Tests record verdicts for these pairs by hand; no engine
// runs.
class RefinementResultTest : public TeskPkgTest {
 protected:
  void SetUp() override {
    TeskPkgTest::SetUp();
    spec = TeskSpec_create(env);
    comp = TeskComponent_create(env);
    TeskComponent_set_name(comp, atom("C"));
    for (const char* name : {"K1", "K2"}) {
      TeskContract_ptr k = TeskContract_create(env);
      TeskContract_set_id(k, atom(name));
      TeskComponent_add_contract(comp, k);
    }
    // From here on the component goes with the spec: TearDown destroys the spec and never comp, K1
    // or K2.
    TeskSpec_add_component(spec, comp);
    TeskSpec_set_system(spec, comp);
    // S is not added to any component, so the fixture destroys it itself.
    sub = TeskContract_create(env);
    TeskContract_set_id(sub, atom("S"));
  }
  // The contract objects were created from the environment, so they go before the base class
  // destroys it.
  void TearDown() override {
    TeskContract_destroy(sub);
    TeskSpec_destroy(spec);
    TeskPkgTest::TearDown();
  }
  TeskContract_ptr contract(const char* name) {
    return TeskComponent_get_contract(comp, atom(name));
  }
  // Marks the contract as refined by the single name a.S. Such contracts are the ones whose
  // verdicts a complete result needs.
  void refine(const char* name) {
    TeskComponent_add_refinedby(comp, atom(name), Set_MakeSingleton(atom("a.S")));
  }
  // Registers a counterexample over no symbols, enough to have an index to point at. The list can
  // go as soon as the trace is built, while the trace itself is left to the manager. Calls count
  // up from index 0.
  void register_trace() {
    SymbTable_ptr st = compile_env_symb_table(env);
    NodeList_ptr symbols = NodeList_create();
    Trace_ptr trace = Trace_create(st, "cex", TRACE_TYPE_CNTEXAMPLE, symbols, false);
    NodeList_destroy(symbols);
    TraceMgr_register_trace(trace_env_trace_mgr(env), trace);
  }

  TeskSpec_ptr spec = nullptr;
  // Borrowed from the spec it was added to, and valid as long as that spec is.
  TeskComponent_ptr comp = nullptr;
  TeskContract_ptr sub = nullptr;
};

// The summary is fed one verdict at a time, so each row checks both the mapping of single verdicts
// and how they accumulate.
TEST_F(RefinementResultTest, SummaryFollowsTheVerdicts) {
  struct Case {
    bool started;
    std::vector<int> verdicts;
    int summary;
  };
  const Case cases[] = {
      {true, {}, CRR_SUMMARY_ALL_OK},
      {true, {CRR_VALUE_OK, CRR_VALUE_INCONSISTENT}, CRR_SUMMARY_ALL_OK},
      {true, {CRR_VALUE_OK, CRR_VALUE_BOUND_OK, CRR_VALUE_OK}, CRR_SUMMARY_OK_WITHIN_BOUND},
      // The worst verdict wins whatever the order.
      {true, {CRR_VALUE_BOUND_OK, CRR_VALUE_UNKNOWN}, CRR_SUMMARY_SOME_UNDECIDED},
      {true, {CRR_VALUE_UNKNOWN, CRR_VALUE_BOUND_OK}, CRR_SUMMARY_SOME_UNDECIDED},
      {true, {CRR_VALUE_BOUND_OK, CRR_VALUE_OK}, CRR_SUMMARY_OK_WITHIN_BOUND},
      {true, {CRR_VALUE_BOUND_OK, CRR_VALUE_NOT_OK, CRR_VALUE_UNKNOWN}, CRR_SUMMARY_SOME_FAILED},
      {true, {CRR_VALUE_UNKNOWN, CRR_VALUE_NOT_OK}, CRR_SUMMARY_SOME_FAILED},
      {true, {CRR_VALUE_NOT_OK, CRR_VALUE_OK, CRR_VALUE_BOUND_OK}, CRR_SUMMARY_SOME_FAILED},
      {false, {CRR_VALUE_OK, CRR_VALUE_BOUND_OK, CRR_VALUE_UNKNOWN}, CRR_SUMMARY_NOT_STARTED},
  };
  for (const Case& c : cases) {
    CheckRefinementResult_ptr r = CheckRefinementResult_create(spec);
    EXPECT_EQ(CheckRefinementResult_get_res_summary(r), CRR_SUMMARY_NOT_STARTED);
    // On a result not yet started, NOT_OK acts as the start signal and not as a verdict: it moves
    // the summary to ALL_OK, as the row without verdicts expects. A later NOT_OK counts as a
    // failure. Without this first call other verdicts leave the summary at NOT_STARTED, as the
    // last row shows.
    if (c.started) CheckRefinementResult_set_res_summary(r, CRR_VALUE_NOT_OK);
    for (int v : c.verdicts) CheckRefinementResult_set_res_summary(r, v);
    // The pointer difference is the row's index in cases, which names the failing row.
    EXPECT_EQ(CheckRefinementResult_get_res_summary(r), c.summary) << &c - cases;
    CheckRefinementResult_destroy(r);
  }
}

TEST(RefinementSummaryTest, WorseSummaryOrdersBySeverity) {
  // From mildest to worst; every pair must give the later one.
  const int order[] = {CRR_SUMMARY_ALL_OK, CRR_SUMMARY_OK_WITHIN_BOUND, CRR_SUMMARY_SOME_UNDECIDED,
                       CRR_SUMMARY_SOME_FAILED};
  // The 16 pairs include each order of two summaries and each summary with itself. For i = 2 and j
  // = 1 the later entry, SOME_UNDECIDED, must win.
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) {
      const int worse = order[i > j ? i : j];
      EXPECT_EQ(CheckRefinementResult_worse_summary(order[i], order[j]), worse) << i << " " << j;
    }
  }
  const struct {
    int value;
    int summary;
  } singles[] = {{CRR_VALUE_UNKNOWN, CRR_SUMMARY_SOME_UNDECIDED},
                 {CRR_VALUE_BOUND_OK, CRR_SUMMARY_OK_WITHIN_BOUND},
                 {CRR_VALUE_NOT_OK, CRR_SUMMARY_SOME_FAILED},
                 {CRR_VALUE_OK, CRR_SUMMARY_ALL_OK},
                 {CRR_VALUE_INCONSISTENT, CRR_SUMMARY_ALL_OK}};
  // An inconsistent verdict does not worsen the summary; it maps to ALL_OK like a plain OK.
  for (const auto& c : singles) {
    EXPECT_EQ(CheckRefinementResult_summary_of_value(c.value), c.summary) << c.value;
  }
}

TEST_F(RefinementResultTest, FirstVerdictStandsAndObligationsAreKeyedApart) {
  CheckRefinementResult_ptr r = CheckRefinementResult_create(spec);
  EXPECT_EQ(CheckRefinementResult_get_tesk(r), spec);
  TeskContract_ptr k1 = contract("K1");
  // The same obligation is recorded twice with different values; the second call must not
  // overwrite the OK. The third call names S as subcontract and so is an obligation of its own
  // under the same contract.
  CheckRefinementResult_add_value(r, CRR_VALUE_OK, comp, k1, nullptr, CRR_PROOF_CONTRACT, false);
  CheckRefinementResult_add_value(r, CRR_VALUE_UNKNOWN, comp, k1, nullptr, CRR_PROOF_CONTRACT,
                                  false);
  CheckRefinementResult_add_value(r, CRR_VALUE_BOUND_OK, comp, k1, sub,
                                  CRR_PROOF_SUBCONTRACT_ASSUMPTION, false);

  // The key is made of names, with null in the last place for the contract's own implementation.
  CrrSingleResult_ptr own =
      CheckRefinementResult_get_single_result(r, atom("C"), atom("K1"), nullptr);
  ASSERT_NE(own, nullptr);
  EXPECT_EQ(CrrSingleResult_get_value(own), CRR_VALUE_OK);
  EXPECT_EQ(CrrSingleResult_get_contractName(own), atom("K1"));
  EXPECT_EQ(CrrSingleResult_get_proof_type(own), CRR_PROOF_CONTRACT);
  // An index of -1 means that no trace is attached.
  EXPECT_EQ(CrrSingleResult_get_trace_index(own), -1);
  CrrSingleResult_ptr assumption =
      CheckRefinementResult_get_single_result(r, atom("C"), atom("K1"), atom("S"));
  ASSERT_NE(assumption, nullptr);
  EXPECT_EQ(CrrSingleResult_get_value(assumption), CRR_VALUE_BOUND_OK);
  // For an assumption the stored name is the subcontract's, S, not that of K1 under which it is
  // filed.
  EXPECT_EQ(CrrSingleResult_get_contractName(assumption), atom("S"));
  EXPECT_EQ(CheckRefinementResult_get_single_result(r, atom("C"), atom("K2"), nullptr), nullptr);
  EXPECT_TRUE(CheckRefinementResult_has_contract_been_checked(r, comp, k1));
  EXPECT_FALSE(CheckRefinementResult_has_contract_been_checked(r, comp, contract("K2")));

  // A stored result can be replaced as a whole.
  CrrSingleResult_ptr again = CrrSingleResult_create();
  CrrSingleResult_set_contractName(again, atom("K1"));
  CrrSingleResult_set_value(again, CRR_VALUE_NOT_OK);
  CrrSingleResult_set_trace_index(again, 4);
  CrrSingleResult_set_proof_type(again, CRR_PROOF_CONTRACT);
  // Unlike add_value, this replaces what is already there. The result's contract name K1 equals
  // the contract it is filed under, so it takes the place of the implementation's verdict, the one
  // found with null. The test does not destroy it, as the result now holds it.
  CheckRefinementResult_add_result(r, atom("C"), atom("K1"), again);
  EXPECT_EQ(CheckRefinementResult_get_single_result(r, atom("C"), atom("K1"), nullptr), again);
  CheckRefinementResult_destroy(r);
}

TEST_F(RefinementResultTest, ForgottenContractIsRecordedAgainAndLeavesTheOthersSummary) {
  CheckRefinementResult_ptr r = CheckRefinementResult_create(spec);
  TeskContract_ptr k1 = contract("K1");
  TeskContract_ptr k2 = contract("K2");
  const struct {
    TeskContract_ptr contract;
    TeskContract_ptr sub;
    int value;
  } verdicts[] = {{k1, nullptr, CRR_VALUE_NOT_OK},
                  {k1, sub, CRR_VALUE_UNKNOWN},
                  {k2, nullptr, CRR_VALUE_BOUND_OK},
                  {k2, sub, CRR_VALUE_OK}};
  // Starts the summary; the verdicts fed in the loop would not count without it.
  CheckRefinementResult_set_res_summary(r, CRR_VALUE_NOT_OK);
  for (const auto& v : verdicts) {
    CheckRefinementResult_add_value(
        r, v.value, comp, v.contract, v.sub,
        v.sub != nullptr ? CRR_PROOF_SUBCONTRACT_ASSUMPTION : CRR_PROOF_CONTRACT, true);
    // Recording a verdict and folding it into the summary are separate steps, so the loop does
    // both for each obligation.
    CheckRefinementResult_set_res_summary(r, v.value);
  }
  EXPECT_EQ(CheckRefinementResult_get_res_summary(r), CRR_SUMMARY_SOME_FAILED);

  // K1's obligations go, K2's stay, and so does their bounded verdict.
  CheckRefinementResult_forget_contract(r, atom("C"), atom("K1"));
  EXPECT_EQ(CheckRefinementResult_get_single_result(r, atom("C"), atom("K1"), nullptr), nullptr);
  EXPECT_EQ(CheckRefinementResult_get_single_result(r, atom("C"), atom("K1"), atom("S")), nullptr);
  ASSERT_NE(CheckRefinementResult_get_single_result(r, atom("C"), atom("K2"), nullptr), nullptr);
  ASSERT_NE(CheckRefinementResult_get_single_result(r, atom("C"), atom("K2"), atom("S")), nullptr);
  // The summary is worked out again from what remains: K2's BOUND_OK and OK give OK_WITHIN_BOUND
  // once K1's failure is gone.
  EXPECT_EQ(CheckRefinementResult_get_res_summary(r), CRR_SUMMARY_OK_WITHIN_BOUND);

  // Checked again, K1 records its new verdict in place of the old one.
  CheckRefinementResult_add_value(r, CRR_VALUE_OK, comp, k1, nullptr, CRR_PROOF_CONTRACT, false);
  // The first verdict normally stands, so reading OK here proves that the old NOT_OK was really
  // removed.
  EXPECT_EQ(CrrSingleResult_get_value(
                CheckRefinementResult_get_single_result(r, atom("C"), atom("K1"), nullptr)),
            CRR_VALUE_OK);

  // A result never started stays so; an unknown component forgets nothing.
  CheckRefinementResult_ptr fresh = CheckRefinementResult_create(spec);
  // The value is stored without the start signal, so the result holds a verdict while its summary
  // still says NOT_STARTED.
  CheckRefinementResult_add_value(fresh, CRR_VALUE_OK, comp, k1, nullptr, CRR_PROOF_CONTRACT,
                                  false);
  CheckRefinementResult_forget_contract(fresh, atom("D"), atom("K1"));
  EXPECT_NE(CheckRefinementResult_get_single_result(fresh, atom("C"), atom("K1"), nullptr),
            nullptr);
  EXPECT_EQ(CheckRefinementResult_get_res_summary(fresh), CRR_SUMMARY_NOT_STARTED);
  CheckRefinementResult_destroy(fresh);
  CheckRefinementResult_destroy(r);
}

TEST_F(RefinementResultTest, ForgottenObligationIsRecordedAgainAndOnlyItGoes) {
  CheckRefinementResult_ptr r = CheckRefinementResult_create(spec);
  TeskContract_ptr k1 = contract("K1");
  CheckRefinementResult_set_res_summary(r, CRR_VALUE_NOT_OK);
  CheckRefinementResult_add_value(r, CRR_VALUE_NOT_OK, comp, k1, nullptr, CRR_PROOF_CONTRACT,
                                  true);
  CheckRefinementResult_set_res_summary(r, CRR_VALUE_NOT_OK);
  CheckRefinementResult_add_value(r, CRR_VALUE_BOUND_OK, comp, k1, sub,
                                  CRR_PROOF_SUBCONTRACT_ASSUMPTION, true);
  CheckRefinementResult_set_res_summary(r, CRR_VALUE_BOUND_OK);

  // An obligation never recorded, or another component's, changes nothing.
  CheckRefinementResult_forget_obligation(r, atom("C"), atom("K1"), atom("T"));
  // Both calls must miss: the first has the wrong obligation name, the second the wrong component.
  CheckRefinementResult_forget_obligation(r, atom("D"), atom("K1"), atom("K1"));
  EXPECT_EQ(CheckRefinementResult_get_res_summary(r), CRR_SUMMARY_SOME_FAILED);

  // The implementation's verdict goes with its part of the summary; the
  // environment's stays.
  CheckRefinementResult_forget_obligation(r, atom("C"), atom("K1"), atom("K1"));
  // Giving K1 as obligation name and looking up with null mean the same thing, the
  // implementation's verdict.
  EXPECT_EQ(CheckRefinementResult_get_single_result(r, atom("C"), atom("K1"), nullptr), nullptr);
  ASSERT_NE(CheckRefinementResult_get_single_result(r, atom("C"), atom("K1"), atom("S")), nullptr);
  // The remaining BOUND_OK alone now decides the summary.
  EXPECT_EQ(CheckRefinementResult_get_res_summary(r), CRR_SUMMARY_OK_WITHIN_BOUND);
  CheckRefinementResult_add_value(r, CRR_VALUE_OK, comp, k1, nullptr, CRR_PROOF_CONTRACT, true);
  EXPECT_EQ(CrrSingleResult_get_value(
                CheckRefinementResult_get_single_result(r, atom("C"), atom("K1"), nullptr)),
            CRR_VALUE_OK);
  CheckRefinementResult_destroy(r);
}

TEST_F(RefinementResultTest, FailedObligationTakesTheLastTrace) {
  CheckRefinementResult_ptr r = CheckRefinementResult_create(spec);
  // Nothing to point at: no trace registered yet.
  CheckRefinementResult_add_value(r, CRR_VALUE_NOT_OK, comp, contract("K2"), nullptr,
                                  CRR_PROOF_CONTRACT, false);
  EXPECT_EQ(CrrSingleResult_get_trace_index(
                CheckRefinementResult_get_single_result(r, atom("C"), atom("K2"), nullptr)),
            -1);
  EXPECT_EQ(TeskSpec_get_comp_info_from_trace(spec, -1), nullptr);

  // Two traces, so that the last one, index 1, can be told from the first.
  register_trace();
  register_trace();
  CheckRefinementResult_add_value(r, CRR_VALUE_NOT_OK, comp, contract("K2"), sub,
                                  CRR_PROOF_SUBCONTRACT_ASSUMPTION, true);
  // This obligation fails with traces at hand and still stays at -1. Its call passes true as the
  // last argument, where the one for K1 below passes false.
  EXPECT_EQ(CrrSingleResult_get_trace_index(
                CheckRefinementResult_get_single_result(r, atom("C"), atom("K2"), atom("S"))),
            -1);
  EXPECT_EQ(TeskSpec_get_comp_info_from_trace(spec, 1), nullptr);

  CheckRefinementResult_add_value(r, CRR_VALUE_NOT_OK, comp, contract("K1"), nullptr,
                                  CRR_PROOF_CONTRACT, false);
  EXPECT_EQ(CrrSingleResult_get_trace_index(
                CheckRefinementResult_get_single_result(r, atom("C"), atom("K1"), nullptr)),
            1);
  // Attaching the trace also files it in the spec under its component and kind of check, so it can
  // be traced back from the index alone. Trace 0 was never attached and has category 0.
  EXPECT_EQ(TeskSpec_get_comp_info_from_trace(spec, 1), comp);
  EXPECT_EQ(TeskSpec_get_categ_check_from_trace(spec, 1), TESK_TRACE_REFINEMENT_CHECK);
  EXPECT_EQ(TeskSpec_get_categ_check_from_trace(spec, 0), 0);
  CheckRefinementResult_destroy(r);
}

TEST_F(RefinementResultTest, CompleteWhenEveryRefinedContractHasItsVerdict) {
  CheckRefinementResult_ptr r = CheckRefinementResult_create(spec);
  // No contract is refined yet, so there is nothing to wait for and an empty result counts as
  // complete.
  EXPECT_TRUE(CheckRefinementResult_is_complete(r));
  refine("K1");
  refine("K2");
  EXPECT_FALSE(CheckRefinementResult_is_complete(r));
  CheckRefinementResult_add_value(r, CRR_VALUE_OK, comp, contract("K1"), nullptr,
                                  CRR_PROOF_CONTRACT, false);
  CheckRefinementResult_add_value(r, CRR_VALUE_OK, comp, contract("K2"), sub,
                                  CRR_PROOF_SUBCONTRACT_ASSUMPTION, false);
  // K2 has a verdict for its subcontract's assumption but none for its own implementation, and it
  // is the latter that is still needed.
  EXPECT_FALSE(CheckRefinementResult_is_complete(r));
  CheckRefinementResult_add_value(r, CRR_VALUE_BOUND_OK, comp, contract("K2"), nullptr,
                                  CRR_PROOF_CONTRACT, false);
  // Complete means that the verdicts are there, not that they are good: the bounded one for K2
  // suffices.
  EXPECT_TRUE(CheckRefinementResult_is_complete(r));
  CheckRefinementResult_destroy(r);
}

TEST_F(RefinementResultTest, LookupsAreLoggedAtLevelThree) {
  CheckRefinementResult_ptr r = CheckRefinementResult_create(spec);
  CheckRefinementResult_get_single_result(r, atom("C"), atom("K1"), nullptr);
  // Reading the log here also fixes the starting point: log_text() gives the whole file, so the
  // text below comes from the second lookup alone.
  EXPECT_EQ(log_text(), "");
  ASSERT_EQ(run("set verbose_level 3"), 0);
  CheckRefinementResult_get_single_result(r, atom("C"), atom("K1"), atom("S"));
  const std::string me = "CheckRefinementResult_get_single_result: ";
  // The lookup logs its contract, its subcontract and the result's address, each behind its own
  // name. Nothing was recorded, so the address is null, which glibc prints as (nil).
  EXPECT_EQ(log_text(), me + "\n\n\ncontract K1\n\n\n" + me + "\n\n\nsubcontract S\n\n\n" + me +
                            "\n\n\nCONTRACT RESULT IS " + "(nil)" + "\n\n\n");
  CheckRefinementResult_destroy(r);
}

TEST_F(RefinementResultTest, CommandStateOwnsSpecAndResult) {
  TeskPkg_state_env_init(env);
  TeskCmdState_ptr state = TESK_CMD_STATE(KorvuEnv_get_value(env, TESK_CMD_STATE_KEY));
  ASSERT_NE(state, nullptr);
  EXPECT_EQ(TeskCmdState_get_tesk(state), nullptr);
  EXPECT_FALSE(TeskCmdState_is_tesk_built(state));
  EXPECT_EQ(TeskCmdState_get_kyv_model(state), nullptr);
  EXPECT_FALSE(TeskCmdState_is_refinement_checked(state));
  EXPECT_FALSE(TeskCmdState_is_param_refinement_checked(state));

  // The state takes the contract model and its result; the test keeps none.
  TeskSpec_ptr owned = spec;
  // The fixture gets a new spec for TearDown to destroy, since the old one now goes with the state
  // and would otherwise be destroyed twice. comp still belongs to the old spec, so refine and
  // contract keep working on the model the state holds.
  spec = TeskSpec_create(env);
  refine("K1");
  CheckRefinementResult_ptr result = CheckRefinementResult_create(owned);
  TeskCmdState_set_tesk(state, owned);
  TeskCmdState_set_is_tesk_built(state, true);
  TeskCmdState_set_refinement(state, result);
  // Having a result is not enough: K1 is refined and has no verdict yet, so the check does not
  // count as done.
  EXPECT_FALSE(TeskCmdState_is_refinement_checked(state));
  CheckRefinementResult_add_value(result, CRR_VALUE_OK, comp, contract("K1"), nullptr,
                                  CRR_PROOF_CONTRACT, false);
  EXPECT_TRUE(TeskCmdState_is_refinement_checked(state));

  CheckRefinementResult_ptr param = CheckRefinementResult_create(owned);
  TeskCmdState_set_param_refinement(state, param);
  EXPECT_FALSE(TeskCmdState_is_param_refinement_checked(state));

  std::string name = "model.kyv";
  TeskCmdState_set_kyv_model(state, name.c_str());
  // Changing the caller's buffer must not reach the stored name, so the state has to keep a copy.
  name[0] = 'x';
  EXPECT_STREQ(TeskCmdState_get_kyv_model(state), "model.kyv");
  TeskCmdState_set_kyv_model(state, "other.kyv");
  EXPECT_STREQ(TeskCmdState_get_kyv_model(state), "other.kyv");

  // The old state goes together with the spec and both results given to it. From here on the test
  // uses none of state, owned, result, param or comp.
  TeskPkg_state_env_reset(env);
  TeskCmdState_ptr fresh = TESK_CMD_STATE(KorvuEnv_get_value(env, TESK_CMD_STATE_KEY));
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(TeskCmdState_get_tesk(fresh), nullptr);
  EXPECT_EQ(TeskCmdState_get_refinement(fresh), nullptr);
  EXPECT_EQ(TeskCmdState_get_param_refinement(fresh), nullptr);
  TeskPkg_state_env_quit(env);
  EXPECT_FALSE(KorvuEnv_has_value(env, TESK_CMD_STATE_KEY));
}

}  // namespace
