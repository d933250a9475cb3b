/*
 * Exercises the trace commands (show_traces, show_plugins, read_trace, the two execute commands)
 * and the property index helpers through a real environment. The fixture builds a fresh
 * environment per test, points its output and error streams at temporary files, and returns what
 * one command line printed as an Outcome. Tests usually load a small model, let check produce
 * counterexamples, and then run commands on the stored traces. Order matters: flattening comes
 * before property checks, and the machine and its executors before traces can be executed. Trace
 * numbers start at 1 while property indices start at 0.
 */
#include "korvu/shell/cmd/traceCmd.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "korvu/core/cinit/KorvuCore.h"
#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/compile/compileFlatten.h"
#include "korvu/core/compile/compilePkg.h"
#include "korvu/core/enc/bdd/BddEnc.h"
#include "korvu/core/enc/enc_env.h"
#include "korvu/core/fsm/FsmBuilder.h"
#include "korvu/core/fsm/bdd/BddFsm.h"
#include "korvu/core/fsm/fsm_env.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/parser/parser.h"
#include "korvu/core/prob/ProblemDb.h"
#include "korvu/core/prob/ProblemDbAccessor.h"
#include "korvu/core/prob/prob_env.h"
#include "korvu/core/prob/prop/PropDbAccessor.h"
#include "korvu/core/trace/TraceMgr.h"
#include "korvu/core/trace/exec/TraceExecutor.h"
#include "korvu/core/trace/trace_env.h"
#include "korvu/core/utils/StreamMgr.h"
#include "korvu/shell/cmd/cmd.h"
#include "korvu/shell/cmd/propShell.h"
#include "korvu/core/node/node_env.h"

namespace fs = std::filesystem;

namespace {

// Fills the quit slot of the table rows below that have no quit function of their own.
void trace_cmd_no_quit(KorvuEnv_ptr) {}

// SetUp passes the number of rows as a literal 3, so adding or removing a pair here means changing
// that number too. The trace commands are not in the table; SetUp registers them with
// traceCmd_init afterwards.
FP_V_E trace_cmd_core_pairs[][2] = {
    {Cmd_init_cmd, Cmd_quit_cmd},
    {cinit_AddCmd, trace_cmd_no_quit},
    {Opt_Cmd_init, trace_cmd_no_quit},
};

// x counts 0, 1, 2, 3 and wraps; each invariant fails after one more step,
// so the three counterexamples have 2, 3 and 4 states. y never changes.
const char* const kTraceCounter =
    "MODULE main\n"
    "VAR x : 0..3; y : boolean;\n"
    "ASSIGN init(x) := 0; next(x) := (x + 1) mod 4;\n"
    "ASSIGN init(y) := FALSE; next(y) := y;\n"
    "INVARSPEC x != 1\n"
    "INVARSPEC x != 2\n"
    "INVARSPEC x != 3\n";

// Flattens like any other model but declares no INVARSPEC, so the property database stays empty.
const char* const kNoProperties =
    "MODULE main\n"
    "VAR b : boolean;\n";

// The result of one captured call: code is the command's return value or, for the property
// helpers, the index they return. The two texts hold only what was added during that call, not the
// streams' earlier content.
struct Outcome {
  int code;
  std::string out;
  std::string err;
};

// A file that cannot be opened gives an empty string, so a missing file shows up as a failed
// search in the caller and not as an error here.
std::string file_text(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Holds one environment per test, so trace numbers start again at 1 and no options or traces carry
// over from one test to the next.
class TraceCmdTest : public ::testing::Test {
 protected:
  void SetUp() override {
    KorvuCore_init_data();
    KorvuCore_set_tool_name("tesk");
    env = KorvuEnv_create();
    KorvuCore_init(env, trace_cmd_core_pairs, 3);
    traceCmd_init(env);
    opts = node_env_options(env);
    // tmpfile opens for both writing and reading and can seek, which read_from and capture depend
    // on; a pipe or a terminal would not do.
    out = tmpfile();
    err = tmpfile();
    // The streams can only be redirected once the environment exists, and must be before the first
    // command runs, or its text would miss the files.
    StreamMgr_set_output_stream(streams(), out);
    StreamMgr_set_error_stream(streams(), err);
    // mkdtemp writes the chosen name over the X characters, so this has to be a writable array and
    // not a pointer to a literal.
    char templ[] = "/tmp/tracecmd.XXXXXX";
    ASSERT_NE(mkdtemp(templ), nullptr);
    dir = templ;
  }
  void TearDown() override {
    // Quitting the core still works on the environment, so it has to come before the environment
    // is destroyed.
    KorvuCore_quit(env);
    KorvuEnv_destroy(env);
    fs::remove_all(dir);
  }

  StreamMgr_ptr streams() { return node_env_streams(env); }
  PropDbAccessor_ptr props() { return prob_env_prop_db(env); }
  int traces() { return TraceMgr_get_size(trace_env_trace_mgr(env)); }
  std::string path(const char* name) { return (dir / name).string(); }

  // Reads and flattens the model; with build, also builds the BDD machine,
  // which registers the BDD trace executors.
  void load(const char* model, bool build = true) {
    const std::string file = path("model.smv");
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before the parser opens it.
    std::ofstream(file) << model;
    // ASSERT_* needs a function that returns void, and it leaves only load: the calling test runs
    // on after a failure here.
    ASSERT_EQ(Parser_read_model(env, file.c_str()), 0) << errors_since(0);
    ASSERT_EQ(CompileFlatten_flatten_smv(env, true), 0) << errors_since(0);
    if (!build) return;
    // Same order as the shell user's steps: variables are encoded, then the flat model is created,
    // then the machine is built. The test that registers an executor by hand repeats the first two
    // calls and replaces the third.
    ASSERT_EQ(Compile_encode_variables(env, nullptr, false), 0);
    ASSERT_EQ(Compile_create_flat_model(env), 0);
    ASSERT_EQ(Compile_build_model(env, -1), 0);
  }
  // Checks the property at the index (all when -1); each failing invariant
  // leaves its counterexample in the trace manager.
  void check(int index) {
    // A negative index selects by type, all the invariants; an index from 0 up selects by position
    // and passes Prop_NoType. With kTraceCounter, check(0) tests x != 1 and adds one trace,
    // check(-1) adds three.
    PropDbAccessor_check_property(props(), index < 0 ? Prop_Invar : Prop_NoType, nullptr, index);
  }

  // Returns the stream's text from the given offset to its end. C requires a flush or a seek
  // between writing and reading the same stream, hence the two calls first. The character is kept
  // in an int so that EOF stays distinct from a byte of value 255.
  static std::string read_from(FILE* f, long from) {
    fflush(f);
    fseek(f, from, SEEK_SET);
    std::string text;
    for (int c; (c = fgetc(f)) != EOF;) text += static_cast<char>(c);
    return text;
  }
  // With offset 0 this is everything printed since SetUp, including text from load and earlier
  // commands, so exact comparisons need a so far silent stream.
  std::string errors_since(long from) { return read_from(err, from); }

  // Runs f; the texts are what it printed on the two streams.
  template <typename F>
  Outcome capture(F&& f) {
    // Both offsets are taken at the end of the streams before f runs. If the error stream already
    // holds 40 bytes and f prints 10, e is 40 and the returned text is those 10 bytes alone.
    fseek(out, 0, SEEK_END);
    fseek(err, 0, SEEK_END);
    const long o = ftell(out);
    const long e = ftell(err);
    const int code = f();
    return {code, read_from(out, o), read_from(err, e)};
  }
  // Sends the line through the shell's command interpreter, so splitting into words, quoting and
  // option parsing are tested along with the command.
  Outcome run(const std::string& line) {
    return capture([&] { return Cmd_CommandExecute(env, line.c_str()); });
  }

  // Created in SetUp and destroyed in TearDown; the stream manager, property database and trace
  // manager used by the helpers are all looked up through it.
  KorvuEnv_ptr env = nullptr;
  OptsHandler_ptr opts = nullptr;
  FILE* out = nullptr;
  FILE* err = nullptr;
  fs::path dir;
};

// Only the first line of the usage. The cases compare it as a prefix, and the test checks parts of
// the remaining text separately.
const char* const kShowTracesUsage =
    "usage: show_traces [-h] [-v] [-t] [-A] [-m | -o output-file] [-p plugin-no] "
    "[-a | trace_number[.from_state[:[to_state]]] \n";

// check(-1) stores traces 1, 2 and 3 with 2, 3 and 4 states, so a state's label "3.4" names both
// its trace and its position.
TEST_F(TraceCmdTest, TraceReferencesSelectTheTraceAndItsStates) {
  load(kTraceCounter);
  check(-1);
  ASSERT_EQ(traces(), 3);

  // Every string in shown must occur in the output and every one in hidden must not. A hidden
  // "State: 2." without the arrow rules out all states of trace 2.
  struct Case {
    const char* args;
    std::vector<const char*> shown;
    std::vector<const char*> hidden;
  };
  // No argument means the last trace. "3.2" is a single state, while "3.2:" and "3.2:0" both run
  // to the end. A negative start counts from the end: of the 4 states in trace 3, -2 is the third,
  // so "3.-2:" shows 3.3 and 3.4.
  const Case cases[] = {
      {"", {"State: 3.1 <-", "State: 3.4 <-"}, {"State: 2."}},
      {"2", {"State: 2.1 <-", "State: 2.3 <-"}, {"State: 3.", "State: 1."}},
      {"3.2", {"State: 3.2 <-"}, {"State: 3.1 <-", "State: 3.3 <-"}},
      {"3.2:", {"State: 3.2 <-", "State: 3.4 <-"}, {"State: 3.1 <-"}},
      {"3.2:0", {"State: 3.2 <-", "State: 3.4 <-"}, {"State: 3.1 <-"}},
      {"3.2:3", {"State: 3.2 <-", "State: 3.3 <-"}, {"State: 3.1 <-", "State: 3.4 <-"}},
      {"3.-2:", {"State: 3.3 <-", "State: 3.4 <-"}, {"State: 3.2 <-"}},
      {"-a", {"State: 1.2 <-", "State: 2.3 <-", "State: 3.4 <-"}, {}},
  };
  for (const Case& c : cases) {
    Outcome r = run(std::string("show_traces ") + c.args);
    EXPECT_EQ(r.code, 0) << c.args << r.err;
    EXPECT_EQ(r.err, "") << c.args;
    for (const char* s : c.shown) EXPECT_NE(r.out.find(s), std::string::npos) << c.args << s;
    for (const char* s : c.hidden) EXPECT_EQ(r.out.find(s), std::string::npos) << c.args << s;
  }
}

TEST_F(TraceCmdTest, BadReferencesAndOptionsFailWithTheirTexts) {
  load(kTraceCounter);
  check(-1);
  struct Case {
    const char* line;
    const char* err_start;
  };
  // A bad number is quoted from its own start to the end of the argument, so "1.2x:3" reports
  // "2x:3". 99999999999 does not fit in 32 bits and is reported as no number at all, not as
  // outside 1-3. Asking for help also counts as a failure with code 1.
  const Case cases[] = {
      {"show_traces 4", "Invalid trace number (valid values are 1-3).\n"},
      {"show_traces 0", "Invalid trace number (valid values are 1-3).\n"},
      {"show_traces x",
       "Error: \"x\" is not a valid trace number (must be a positive  integer).\n"},
      {"show_traces 2x",
       "Error: \"2x\" is not a valid trace number (must be a positive  integer).\n"},
      {"show_traces .2",
       "Error: \".2\" is not a valid trace number (must be a positive  integer).\n"},
      {"show_traces 99999999999", "Error: \"99999999999\" is not a valid trace number"},
      {"show_traces 1.y", "Error: \"y\" is not a valid state number (must be an integer).\n"},
      {"show_traces 1.2x:3", "Error: \"2x:3\" is not a valid state number (must be an integer).\n"},
      {"show_traces 1.1:z", "Error: \"z\" is not a valid state number (must be an integer).\n"},
      {"show_traces -a 1", kShowTracesUsage},
      {"show_traces -m -o f", kShowTracesUsage},
      {"show_traces -o f -m", kShowTracesUsage},
      {"show_traces -q", kShowTracesUsage},
      {"show_traces -h", kShowTracesUsage},
      {"show_traces -p 8",
       "Error: \"8\" is not a valid trace plugin value for \"show_traces -p\" command line "
       "option.\nusage: show_traces"},
      {"show_traces -p 1x", "Error: \"1x\" is not a valid trace plugin value"},
      {"show_traces -p -1", "Error: \"-1\" is not a valid trace plugin value"},
  };
  for (const Case& c : cases) {
    Outcome r = run(c.line);
    EXPECT_EQ(r.code, 1) << c.line;
    // rfind with position 0 can match only at the very start, so this is a prefix test; the later
    // tests use the same form.
    EXPECT_EQ(r.err.rfind(c.err_start, 0), 0u) << c.line << "\n" << r.err;
    EXPECT_EQ(r.out, "") << c.line;
  }
  // The trace manager's own check of the state range, printed indented.
  Outcome range = run("show_traces 1.9");
  EXPECT_EQ(range.code, 1);
  // Trace 1 has 2 states, so 9 parses well and is refused only when the trace is looked up. The
  // text is searched anywhere because indentation precedes it.
  EXPECT_NE(range.err.find("Invalid starting state specified: 9\n"), std::string::npos);

  // The whole usage, as one block.
  Outcome usage = run("show_traces -h");
  EXPECT_NE(usage.err.find("  -m \t\tPipes output through the program specified by the \"PAGER\"\n"
                           "     \t\tenvironment variable if defined, else through the UNIX\n"
                           "     \t\tcommand \"more\".\n  -p plugin-no\t"),
            std::string::npos);
  EXPECT_NE(usage.err.find("  to_state\tRight end of the trace slice to printed.\n  \t\t(if "
                           "omitted, last step is assumed by default.)\nYou can control the "
                           "behavior of this command even through the variables:\ntraces_regex, "
                           "traces_show_defines, traces_show_defines_with_next,\n"
                           "traces_hiding_prefix\n"),
            std::string::npos);
}

// The counts go to the error stream even though the command succeeds, so the normal output stays
// empty.
TEST_F(TraceCmdTest, CountsTracesInTheSingularAndPlural) {
  load(kTraceCounter);
  Outcome none = run("show_traces -t");
  EXPECT_EQ(none.code, 0);
  EXPECT_EQ(none.err, "There are no traces currently available.\n");
  EXPECT_EQ(run("show_traces").err, "There are no traces currently available.\n");

  // Each check fails one invariant and adds one trace: first one trace for the singular wording,
  // then two more for the plural.
  check(0);
  Outcome one = run("show_traces -t");
  EXPECT_EQ(one.code, 0);
  EXPECT_EQ(one.err, "There is 1 trace currently available.\n");
  EXPECT_EQ(one.out, "");

  check(1);
  check(2);
  EXPECT_EQ(run("show_traces -t").err, "There are 3 traces currently available.\n");
}

TEST_F(TraceCmdTest, PluginOptionsChooseHowTracesArePrinted) {
  load(kTraceCounter);
  check(-1);
  // Changes only by default: y, which never changes, shows in the first
  // state only; -v shows it in every state.
  auto count = [](const std::string& text, const std::string& what) {
    // Moves on by one character after each match, so every occurrence is counted.
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  };
  // Trace 3 has 4 states and y is FALSE in all of them: printed once when only changes are shown,
  // four times with -v.
  EXPECT_EQ(count(run("show_traces 3").out, "y = FALSE"), 1);
  Outcome verbose = run("show_traces -v 3");
  EXPECT_EQ(verbose.code, 0);
  EXPECT_EQ(verbose.err, "");
  EXPECT_EQ(count(verbose.out, "y = FALSE"), 4);

  // Plugin 2 does not take -v: the command warns, drops the option and still succeeds.
  Outcome ignored = run("show_traces -p 2 -v 1");
  EXPECT_EQ(ignored.code, 0);
  EXPECT_EQ(ignored.err, "Warning: -v option ignored.\n");

  // "Trace number" is absent because plugin 4 replaces the whole printout, not just the states.
  Outcome xml = run("show_traces -p 4 1");
  EXPECT_EQ(xml.code, 0);
  EXPECT_NE(xml.out.find("<?xml"), std::string::npos);
  EXPECT_EQ(xml.out.find("Trace number"), std::string::npos);
}

TEST_F(TraceCmdTest, OutputFilesTakeTheTracesAndEachTraceItsNumberedFile) {
  load(kTraceCounter);
  check(-1);
  // With -o the trace goes to the file and nothing reaches the captured output stream.
  Outcome one = run("show_traces -o " + path("one.txt") + " 2");
  EXPECT_EQ(one.code, 0) << one.err;
  EXPECT_EQ(one.out, "");
  const std::string text = file_text(dir / "one.txt");
  EXPECT_NE(text.find("State: 2.3 <-"), std::string::npos) << text;

  // Each trace in a file of its own, its number before the file's name,
  // also when the name has directories.
  Outcome all = run("show_traces -a -o " + path("all.txt"));
  EXPECT_EQ(all.code, 0) << all.err;
  EXPECT_EQ(all.out, "");
  for (int i = 1; i <= 3; ++i) {
    const std::string each = file_text(dir / (std::to_string(i) + "_all.txt"));
    EXPECT_NE(each.find("State: " + std::to_string(i) + ".1 <-"), std::string::npos) << each;
    // i % 3 + 1 names another trace: 2 for 1, 3 for 2 and 1 for 3. Finding its first state would
    // mean that the files share their content.
    EXPECT_EQ(each.find("State: " + std::to_string(i % 3 + 1) + ".1 <-"), std::string::npos);
  }

  // The working directory belongs to the whole process, so it is put back right after the command,
  // before any expectation or later test runs.
  const fs::path cwd = fs::current_path();
  fs::current_path(dir);
  Outcome relative = run("show_traces -a -o rel.txt");
  fs::current_path(cwd);
  EXPECT_EQ(relative.code, 0);
  for (const char* name : {"1_rel.txt", "2_rel.txt", "3_rel.txt"}) {
    EXPECT_TRUE(fs::exists(dir / name)) << name;
  }

  // The directory "no" does not exist, so opening fails for the plain name and for the numbered
  // one.
  Outcome bad = run("show_traces -o " + path("no/such/dir") + " 1");
  EXPECT_EQ(bad.code, 1);
  EXPECT_EQ(bad.err, "Unable to open file \"" + path("no/such/dir") + "\".\n");
  // The number goes before the last part of the path: "no/such" becomes "no/1_such". The message
  // appears once, for trace 1, so the command stops at the first file it cannot open.
  Outcome bad_all = run("show_traces -a -o " + path("no/such"));
  EXPECT_EQ(bad_all.code, 1);
  EXPECT_EQ(bad_all.err, "Unable to open file \"" + path("no/1_such") + "\".\n");

  // The output stream is untouched afterwards.
  EXPECT_NE(run("show_traces 1").out.find("State: 1.2 <-"), std::string::npos);
}

TEST_F(TraceCmdTest, ThePagerTakesTheTraceOutput) {
  load(kTraceCounter);
  check(-1);
  const char* saved = getenv("PAGER");
  // Copied into a string, because the pointer from getenv may no longer hold the old value once
  // setenv has run.
  const std::string saved_pager = saved != nullptr ? saved : "";
  const std::string paged = path("paged.txt");
  // This pager copies its input to a file, which lets the test read what was piped without a
  // terminal.
  setenv("PAGER", ("cat > " + paged).c_str(), 1);
  Outcome r = run("show_traces -m 2");
  // Read directly after the command, so the check also relies on the command waiting for the pager
  // to finish.
  const std::string text = file_text(paged);
  // The number of traces still goes to the error stream and not through the pager.
  Outcome counted = run("show_traces -m -t");
  // A variable that was not set before is removed again, since an empty PAGER is not the same as
  // none.
  if (saved != nullptr) {
    setenv("PAGER", saved_pager.c_str(), 1);
  } else {
    unsetenv("PAGER");
  }
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.out, "");
  EXPECT_NE(text.find("State: 2.3 <-"), std::string::npos) << text;
  EXPECT_EQ(counted.err, "There are 3 traces currently available.\n");
  EXPECT_EQ(counted.code, 0);
}

TEST_F(TraceCmdTest, ShowPluginsListsOneOrAll) {
  // Listing plugins needs no machine, so the build is left out.
  load(kTraceCounter, false);
  Outcome all = run("show_plugins");
  EXPECT_EQ(all.code, 0);
  // "[D]  " is as wide as the five blanks that begin the other rows, so the plugin numbers line
  // up.
  EXPECT_EQ(all.out.rfind("[D]  0\t ", 0), 0u) << all.out;
  EXPECT_NE(all.out.find("     7\t "), std::string::npos);
  EXPECT_EQ(run("show_plugins -a").out, all.out);

  Outcome one = run("show_plugins -n 4");
  EXPECT_EQ(one.code, 0);
  EXPECT_EQ(one.out.rfind("     4\t ", 0), 0u);
  // The first newline is also the last character, so exactly one line was printed. Empty output
  // would pass as well, since npos equals size() - 1 for size 0; the prefix check above excludes
  // that.
  EXPECT_EQ(one.out.find('\n'), one.out.size() - 1);

  const std::string usage =
      "usage: show_plugins [-h]  [-n  plugin_index | -a]\n"
      "  -h                Prints the command usage.\n"
      "  -a                Shows all registered plugins.\n"
      "  -n plugin_index   Shows only the description of the specified plugin_index.\n";
  struct Case {
    const char* line;
    std::string err;
  };
  // The message quotes the part that could not be read as a number: only "x" of "4x", but all of
  // "abc". An index that parses but is not registered gets its own message without the usage.
  const Case cases[] = {
      {"show_plugins -n 4x",
       "Error: \"x\" is not a valid value for\"-show_plugins\" command line option.\n" + usage},
      {"show_plugins -n abc",
       "Error: \"abc\" is not a valid value for\"-show_plugins\" command line option.\n" + usage},
      {"show_plugins -a -n 1", usage},
      {"show_plugins -n 1 -a", usage},
      {"show_plugins -h", usage},
      {"show_plugins -n 99", "Error: Plugin 99 is not yet registered\n"},
  };
  for (const Case& c : cases) {
    Outcome r = run(c.line);
    EXPECT_EQ(r.code, 1) << c.line;
    EXPECT_EQ(r.err, c.err) << c.line;
  }
}

TEST_F(TraceCmdTest, ReadTraceLoadsAnXmlTraceAndRefusesBadInput) {
  load(kTraceCounter);
  check(-1);
  const std::string xml = path("t.xml");
  // Plugin 4 writes the XML that read_trace takes; trace 2 is chosen because its 3 states can be
  // recognised after reading.
  ASSERT_EQ(run("show_traces -p 4 -o " + xml + " 2").code, 0);

  Outcome read = run("read_trace " + xml);
  EXPECT_EQ(read.code, 0) << read.err;
  // The trace is appended after the three counterexamples, hence index 4, and its states are
  // renumbered 4.1 to 4.3.
  EXPECT_EQ(read.out, "Trace is stored at 4 index \n");
  ASSERT_EQ(traces(), 4);
  Outcome shown = run("show_traces 4");
  EXPECT_NE(shown.out.find("State: 4.3 <-"), std::string::npos) << shown.out;
  EXPECT_EQ(shown.out.find("State: 4.4 <-"), std::string::npos);

  std::ofstream(path("junk.xml")) << "<not a trace";
  struct Case {
    std::string line;
    std::string err_start;
  };
  // With -i, the warning comes before the error about the extra word, and both belong to the
  // expected start of the text.
  const Case cases[] = {
      {"read_trace", "Error: Input XML file has to be provided.\n"},
      {"read_trace a.xml b.xml", "Error: Only one input XML file can be specified.\n"},
      {"read_trace ''", "Error: Input XML file name is empty.\n"},
      {"read_trace -i " + xml + " extra",
       "Warning: option -i is deprecated feature.\n"
       "Error: unknown option is provided to command : extra\n"},
      {"read_trace " + path("missing.xml"),
       "Unable to load trace from XML File \"" + path("missing.xml") + "\".\n"},
      {"read_trace -x", "usage: read_trace [-u] [-s] (-h | file_name | -i file_name)\n"},
  };
  for (const Case& c : cases) {
    Outcome r = run(c.line);
    EXPECT_EQ(r.code, 1) << c.line;
    EXPECT_EQ(r.err.rfind(c.err_start, 0), 0u) << c.line << "\n" << r.err;
  }
  // Only the code is checked for malformed XML, not the wording of the message.
  EXPECT_EQ(run("read_trace " + path("junk.xml")).code, 1);
  // The refused inputs left no trace behind, so the next one read gets index 5.
  EXPECT_EQ(traces(), 4);

  Outcome deprecated = run("read_trace -i " + xml);
  EXPECT_EQ(deprecated.code, 0);
  EXPECT_EQ(deprecated.err, "Warning: option -i is deprecated feature.\n");
  EXPECT_EQ(deprecated.out, "Trace is stored at 5 index \n");
}

TEST_F(TraceCmdTest, ReadTraceNeedsTheFlatModel) {
  // load is not called here, so no flat model exists. The test asks for some error text without
  // fixing its wording.
  Outcome r = run("read_trace " + path("t.xml"));
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err, "");
  EXPECT_EQ(traces(), 0);
}

TEST_F(TraceCmdTest, ExecuteTracesRunsTheExecutorOnOneOrAllTraces) {
  load(kTraceCounter);
  check(-1);
  // Without a number the last trace is executed. Its 4 states are joined by 3 transitions, hence 3
  // steps.
  Outcome last = run("execute_traces");
  EXPECT_EQ(last.code, 0) << last.err;
  EXPECT_EQ(last.out, "Trace 3 execution completed successfully.\n3 steps performed.\n");

  // Trace 2 has 3 states, so 2 steps; -v adds one line for each of them.
  Outcome verbose = run("execute_traces -v -e bdd 2");
  EXPECT_EQ(verbose.code, 0);
  EXPECT_EQ(verbose.out,
            "-- executing step 1 ... done\n-- executing step 2 ... done\n"
            "Trace 2 execution completed successfully.\n2 steps performed.\n");

  const std::string log = path("exec.txt");
  Outcome all = run("execute_traces -a -o " + log);
  EXPECT_EQ(all.code, 0);
  EXPECT_EQ(all.out, "");
  const std::string text = file_text(log);
  for (const char* s : {"Trace 1 execution", "Trace 2 execution", "Trace 3 execution"}) {
    EXPECT_NE(text.find(s), std::string::npos) << text;
  }

  // Partial execution stores its result as a new trace, which becomes number 4 after the three
  // counterexamples.
  Outcome partial = run("execute_partial_traces -e bdd 1");
  EXPECT_EQ(partial.code, 0) << partial.err;
  EXPECT_NE(partial.out.find("-- New complete trace is stored at 4 index.\n"), std::string::npos)
      << partial.out;
}

// The usage of an execution command: its first line, the -r line of the
// partial one, and one registered executor.
std::string exec_usage(const std::string& first, const std::string& restart,
                       const std::string& executor) {
  // The result is compared for equality, so every tab and blank counts. restart is empty for the
  // complete command. executor ends in its own newline, and the one added after it makes the blank
  // line before trace_number.
  return first +
         "  -h \t\tPrints the command usage.\n"
         "  -v \t\tVerbosely prints execution steps.\n"
         "  -a \t\tExecutes all the currently stored traces.\n" +
         restart +
         "  -m \t\tPipes output through the program specified by the \"PAGER\"\n"
         "     \t\tenvironment variable if defined, else through the UNIX\n"
         "     \t\tcommand \"more\".\n"
         "  -o file\tWrites the generated output to \"file\". This option \n"
         "     \t\tis incompatible with -m.\n"
         "  -e executor\tSelects an executor to perform trace re-execution.\n"
         "\t\t(must be one of the following registered executors)\n" +
         executor +
         "\n"
         "  trace_number\tThe number of the trace to be executed.\n";
}

TEST_F(TraceCmdTest, ExecuteTracesRefusesBadExecutorsAndNumbers) {
  load(kTraceCounter);
  check(-1);
  const std::string complete_usage =
      exec_usage("usage: execute_traces [-h] [-v] [-m | -o file] [-e engine] [-a | trace_number]\n",
                 "", "\t\tbdd - BDD complete trace execution\n");
  struct Case {
    const char* line;
    std::string err;
  };
  // Numbers that parse are checked against 1..3, while "2x" is refused for its rest "x". The -r
  // option adds "_r" to the executor's name, so "bdd" is looked up as "bdd_r", which is not
  // registered.
  const Case cases[] = {
      {"execute_traces -e nope 1", "Error: \"nope\" is not a valid executor\n" + complete_usage},
      {"execute_traces -h", complete_usage},
      {"execute_traces -m -o f", complete_usage},
      {"execute_traces -o f -m", complete_usage},
      {"execute_traces -a 1", complete_usage},
      {"execute_traces 7", "Error: \"7\" is not a valid trace number. Acceptable range is 1..3.\n"},
      {"execute_traces 0", "Error: \"0\" is not a valid trace number. Acceptable range is 1..3.\n"},
      {"execute_traces 2x", "Error: \"x\" is not a valid value (must be a positive integer).\n"},
      {"execute_traces abc", "Error: \"abc\" is not a valid value (must be a positive integer).\n"},
      {"execute_partial_traces -r -e bdd 1",
       "Warning: Option -r is deprecated\nError: \"bdd_r\" is not a valid executor\n" +
           exec_usage("usage: execute_partial_traces [-h] [-v] [-r] [-m | -o file] [-e engine] "
                      "[-a | trace_number]\n",
                      "  -r \t\tPerforms restart on complete states (deprecated).\n",
                      "\t\tbdd - BDD partial trace execution\n")},
  };
  for (const Case& c : cases) {
    Outcome r = run(c.line);
    EXPECT_EQ(r.code, 1) << c.line;
    EXPECT_EQ(r.err, c.err) << c.line;
    EXPECT_EQ(r.out, "") << c.line;
  }
  // The conflicting "-o f" cases must be refused before the output file is opened, otherwise "f"
  // would appear in the working directory.
  EXPECT_FALSE(fs::exists("f"));
}

TEST_F(TraceCmdTest, ExecuteTracesWithoutExecutorsOrTraces) {
  // No model built: no executor of either kind.
  Outcome none = run("execute_traces 1");
  EXPECT_EQ(none.code, 1);
  EXPECT_EQ(none.err,
            "No valid executor found. Model must be built in order to perform trace "
            "re-execution.\n");
  EXPECT_EQ(run("execute_partial_traces").err, none.err);
  // The usage can be printed without executors; a note takes the place of their list.
  Outcome usage = run("execute_traces -h");
  EXPECT_NE(usage.err.find("\t\t(no complete trace executors registered yet.)\n  trace_number"),
            std::string::npos);

  // Now the executors exist, but check has not run, so there is no trace. That counts as success,
  // unlike a missing executor.
  load(kTraceCounter);
  const std::string log = path("empty.txt");
  Outcome empty = run("execute_traces -o " + log);
  EXPECT_EQ(empty.code, 0);
  EXPECT_EQ(empty.err, "There are no traces currently available.\n");
  // The output file is created even though no trace was there to execute.
  EXPECT_TRUE(fs::exists(log));
}

// The command runs the default executor of its own kind: one of the other
// kind does not stand in for it, which would hand the trace package no
// executor at all.
TEST_F(TraceCmdTest, ExecuteTracesNeedsADefaultExecutorOfItsOwnKind) {
  // Building is left out because Compile_build_model would register executors of both kinds; the
  // steps below make the machine by hand and register the partial one alone.
  load(kTraceCounter, false);
  ASSERT_EQ(Compile_encode_variables(env, nullptr, false), 0);
  ASSERT_EQ(Compile_create_flat_model(env), 0);
  auto* enc = enc_env_bdd_encoder(env);
  auto* builder = fsm_env_builder(env);
  BddFsm_ptr fsm = FsmBuilder_create_bdd_fsm(builder, enc, fsm_env_sexp_fsm(env),
                                             static_cast<TransType>(get_partition_method(opts)));
  // Compile_build_model is not called here, so the test itself puts the machine into the
  // environment, before check(-1) runs.
  KorvuEnv_set_value(env, ENV_BDD_FSM, fsm);
  TraceMgr_register_partial_trace_executor(
      trace_env_trace_mgr(env), "bdd", "BDD partial trace execution",
      reinterpret_cast<BaseTraceExecutor_ptr>(BDDPartialTraceExecutor_create(fsm, enc)));
  check(-1);
  ASSERT_EQ(traces(), 3);

  // An executor named "bdd" exists, but only among the partial ones, so the complete command has
  // to report that it has none.
  Outcome complete = run("execute_traces 1");
  EXPECT_EQ(complete.code, 1);
  EXPECT_EQ(complete.err,
            "No valid executor found. Model must be built in order to perform trace "
            "re-execution.\n");
  Outcome partial = run("execute_partial_traces 1");
  EXPECT_EQ(partial.code, 0) << partial.err;
  EXPECT_NE(partial.out.find("-- New complete trace is stored at 4 index.\n"), std::string::npos);
}

TEST_F(TraceCmdTest, PropertyIndicesAreCheckedAgainstTheDatabase) {
  // Nothing read yet: the hierarchy is missing.
  EXPECT_EQ(PropShell_get_prop_index_from_string(props(), "0"), -1);
  // This call runs outside capture, so the whole error stream is compared; it has to stay ahead of
  // anything else that prints there.
  EXPECT_EQ(errors_since(0),
            "The hierarchy must be flattened before. Use the \"flatten_hierarchy\" command.\n");

  load(kTraceCounter, false);
  struct Case {
    const char* text;
    int index;
    const char* out;
    std::string err;
  };
  // Three invariants give the range [0,2]. An integer outside it is reported on the output stream,
  // text that is not an integer on the error stream; both return -1.
  const Case cases[] = {
      {"0", 0, "", ""},
      {"2", 2, "", ""},
      {"3", -1, "Error: 3 is not a valid property index, must be in the range [0,2].\n", ""},
      {"-1", -1, "Error: -1 is not a valid property index, must be in the range [0,2].\n", ""},
      {"x", -1, "", "Error: property index \"x\" is not a valid value (must be integer).\n"},
      {"1x", -1, "", "Error: property index \"1x\" is not a valid value (must be integer).\n"},
      {"", -1, "", "Error: property index \"\" is not a valid value (must be integer).\n"},
  };
  for (const Case& c : cases) {
    Outcome r = capture([&] { return PropShell_get_prop_index_from_string(props(), c.text); });
    EXPECT_EQ(r.code, c.index) << c.text;
    EXPECT_EQ(r.out, c.out) << c.text;
    EXPECT_EQ(r.err, c.err) << c.text;
  }
  // This helper returns 0 for a valid index and 1 for a refused one, unlike the one above, which
  // returns the index itself.
  EXPECT_EQ(PropShell_check_prop_index(props(), 1), 0);
  EXPECT_EQ(PropShell_check_prop_index(props(), 5), 1);

  // A problem of another kind between two properties: in the range, but no
  // property.
  ProblemDbAccessor_ptr accessor = PROBLEM_DB_ACCESSOR(props());
  ProblemDb_ptr db = ProblemDbAccessor_get_db(accessor);
  Problem_ptr middle = ProblemDb_get_problem_at(db, 1);
  // The tags are saved so that they can be put back at the end of the test. A newly made tag
  // belongs to no property kind, so index 1 stays in the database without counting as a property.
  const ProblemDb_TagSet tags = ProblemDb_get_problem_tags(db, middle);
  ProblemDb_set_problem_tags(db, middle, ProblemDb_new_tag(db));
  Outcome hole = capture([&] { return PropShell_get_prop_index_from_string(props(), "1"); });
  EXPECT_EQ(hole.code, -1);
  EXPECT_EQ(hole.out,
            "Error: 1 is not a valid property index, as it does not contain a property\n");
  ProblemDb_set_problem_tags(db, middle, tags);
}

TEST_F(TraceCmdTest, AFlatModelWithoutPropertiesHasNoPropertyIndex) {
  load(kNoProperties, false);
  // Without properties there is no range to state, so even index 0 is refused, with a message of
  // its own.
  EXPECT_EQ(PropShell_check_prop_index(props(), 0), 1);
  EXPECT_EQ(errors_since(0), "Error: there isn't any property available.\n");
}

}  // namespace
