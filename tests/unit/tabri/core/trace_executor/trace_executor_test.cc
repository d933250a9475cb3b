// The trace-verifier generator: the generated source for small models, and
// the verifier itself, compiled with the system compiler (with the address
// and undefined-behaviour checks) against expat and the core's utility
// library, run on a compatible trace and on mutated ones.
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "korvu/core/compile/compilePkg.h"
#include "korvu/core/fsm/fsm_env.h"
#include "korvu/core/fsm/sexp/SexpFsm.h"
#include "tabri/core/trace_executor/IntervalTree.h"
#include "tabri/core/trace_executor/TraceExecutor.h"
#include "tabri/core/trace_executor/Trie.h"
#include "unit/tabri/core/tabri_test_env.h"

namespace {

// x runs 0, 1, 2, 3, 0 and b takes the value i had one step earlier, so a trace can break INIT,
// TRANS, INVAR or the define d separately. The tables and traces below depend on these exact
// declarations.
const char kTraceExecutorModel[] =
    "MODULE main\n"
    "VAR x : 0..3; b : boolean; c : {red, green, 1, 2};\n"
    "IVAR i : boolean;\n"
    "DEFINE d := x + 1;\n"
    "ASSIGN init(x) := 0; next(x) := case x < 3 : x + 1; TRUE : 0; esac;\n"
    "INVAR b -> x != 2\n"
    "TRANS next(b) = i\n";

// A file that cannot be opened yields an empty string, not an error.
std::string slurp(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class TraceExecutorTest : public TabriTest {
 protected:
  // Paths are registered before anything is written to them, so some may not exist; the result of
  // unlink is ignored for that reason.
  void TearDown() override {
    for (const std::string& f : files) unlink(f.c_str());
    TabriTest::TearDown();
  }
  // Only the unique name is borrowed from mkstemp: its file is removed at once and the suffix is
  // added afterwards, so the returned path does not exist yet unless something creates it.
  std::string scratch(const char* suffix) {
    char templ[] = "/tmp/trexXXXXXX";
    const int fd = mkstemp(templ);
    close(fd);
    unlink(templ);
    files.push_back(std::string(templ) + suffix);
    return files.back();
  }
  // The steps build on each other: flat model, variable encoding, built model, and only then the
  // FSM that the generator reads. Failures are EXPECTs because ASSERT cannot be used in a function
  // that returns a value.
  std::string generate(const std::string& model, bool complete = false) {
    EXPECT_TRUE(load(model)) << errors();
    EXPECT_EQ(Compile_encode_variables(env, nullptr, false), 0) << errors();
    EXPECT_EQ(Compile_build_model(env, -1), 0) << errors();
    const std::string path = scratch(".cc");
    auto* fsm = fsm_env_sexp_fsm(env);
    EXPECT_EQ(Trace_executor_dump_c(env, fsm, path.c_str(), complete), 0);
    return path;
  }
  // The verifier of kTraceExecutorModel, compiled; empty when it did not compile.
  std::string verifier(bool complete);
  // One run of the verifier: the node elements of the trace, the exit status wanted, and a piece
  // of text its output must contain.
  struct Case {
    std::string steps;
    int status;
    const char* says;
  };
  void run_cases(const std::string& bin, const std::vector<Case>& cases);
  std::vector<std::string> files;
};

TEST_F(TraceExecutorTest, GeneratedTables) {
  const std::string source = slurp(generate(kTraceExecutorModel));
  // Five symbols: the state variables x, b and c, the input i and the define d.
  EXPECT_NE(source.find("#define VARNUM 5\n"), std::string::npos);
  // Numbers keep their values; symbolic ones take the next free numbers,
  // in the reverse of the order they were met.
  EXPECT_NE(source.find("typedef enum {___2=2, ___1=1, ___green=3, ___red=4} big_enumeration;"),
            std::string::npos);
  // This table and varkinds below share their index: entry 3 is i and INPUT_VAR, entry 4 is d and
  // DEFINE_SYMBOL.
  EXPECT_NE(source.find("const char* names[] = {\"x\", \"b\", \"c\", \"i\", \"d\"};"),
            std::string::npos);
  EXPECT_NE(source.find("const VarKind varkinds[] = {STATE_VAR, STATE_VAR, STATE_VAR, INPUT_VAR, "
                        "DEFINE_SYMBOL};"),
            std::string::npos);
}

TEST_F(TraceExecutorTest, NoSymbolicConstantsNoEnumeration) {
  const std::string source =
      slurp(generate("MODULE main\nVAR v : boolean; w : 0..2;\nASSIGN next(v) := !v;\n"));
  EXPECT_EQ(source.find("big_enumeration;"), std::string::npos);
  EXPECT_NE(source.find("#define VARNUM 2\n"), std::string::npos);
}

TEST(TraceExecutorParts, EncodedNamesTrieAndIntervals) {
  Trie_ptr t = Trie_create();
  EXPECT_FALSE(Trie_contains(t, ""));
  EXPECT_FALSE(Trie_contains(t, "ab"));
  Trie_insert(t, util_strsav("ab"));
  Trie_insert(t, util_strsav("abc"));
  EXPECT_TRUE(Trie_contains(t, "ab"));
  EXPECT_TRUE(Trie_contains(t, "abc"));
  // A prefix of stored names is not itself a member until it is inserted.
  EXPECT_FALSE(Trie_contains(t, "a"));
  Trie_destroy(t);

  IntervalTree_ptr s = IntervalTree_create();
  // A new tree already holds 0, so the first free number from 0 is 1.
  EXPECT_EQ(IntervalTree_get_next_not_included_number(s, 0), 1);
  // The order exercises joining: 3 extends {2}, 7 starts an interval of its own, and 6 then closes
  // the gap between 5 and 7.
  for (int n : {5, 2, 3, 7, 6}) IntervalTree_insert(s, n);
  // {0}, {2,3}, {5,6,7}
  EXPECT_EQ(IntervalTree_get_next_not_included_number(s, 1), 1);
  // A number inside an interval leads to the one after its end: 2 lies in {2,3}, giving 4. A free
  // number, such as 1 above, is returned itself.
  EXPECT_EQ(IntervalTree_get_next_not_included_number(s, 2), 4);
  EXPECT_EQ(IntervalTree_get_next_not_included_number(s, 6), 8);
  IntervalTree_insert(s, 1);
  IntervalTree_insert(s, 4);  // everything from 0 to 7 now
  EXPECT_EQ(IntervalTree_get_next_not_included_number(s, 0), 8);
  IntervalTree_destroy(s);
}

// The build tree holds the libraries; the source tree the headers.
std::string build_dir() {
  // readlink does not terminate what it writes, so one byte is kept back for the null added below.
  char exe[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", exe, sizeof(exe) - 1);
  if (n <= 0) return "";
  exe[n] = '\0';
  std::string dir(exe);
  dir = dir.substr(0, dir.rfind('/'));  // .../tests
  // The second cut drops the tests directory: /b/tests/prog becomes /b/tests, then /b.
  return dir.substr(0, dir.rfind('/'));
}

std::string trace(const std::string& steps) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<counter-example type=\"0\" id=\"1\" "
         "desc=\"t\">\n" +
         steps + "</counter-example>\n";
}

// A state with every variable, the define d unless null and the input i
// unless null.
std::string trace_executor_step(int n, const char* x, const char* b, const char* c, const char* d,
                                const char* i) {
  // The define and the input go into elements of their own beside the state, under the same id.
  // The input of step n drives the move from n to n + 1, so a last step can do without it.
  std::string s = "<node>\n<state id=\"" + std::to_string(n) + "\">\n<value variable=\"x\">" + x +
                  "</value>\n<value variable=\"b\">" + b + "</value>\n<value variable=\"c\">" + c +
                  "</value>\n</state>\n";
  if (d != nullptr) {
    s += "<combinatorial id=\"" + std::to_string(n) + "\">\n<value variable=\"d\">" + d +
         "</value>\n</combinatorial>\n";
  }
  if (i != nullptr) {
    s += "<input id=\"" + std::to_string(n) + "\">\n<value variable=\"i\">" + i +
         "</value>\n</input>\n";
  }
  return s + "</node>\n";
}

std::string TraceExecutorTest::verifier(bool complete) {
  const std::string source = generate(kTraceExecutorModel, complete);
  const std::string bin = scratch("");
  const std::string root = std::string(TESK_TEST_DATA_DIR) + "/../..";
  const std::string lib = build_dir() + "/libkorvu_utils.a";
  // A report of undefined behaviour ends the verifier instead of letting it go on, so it cannot
  // pass unnoticed behind a right answer. The compiler's messages go to a log, which is shown if
  // the build fails.
  const std::string compile =
      "c++ -std=c++20 -O0 -w -fsanitize=address,undefined "
      "-fno-sanitize-recover=undefined -I" +
      root + " -o " + bin + " " + source + " " + lib + " -lexpat -lgmpxx -lgmp 2> " + bin + ".log";
  files.push_back(bin + ".log");
  if (system(compile.c_str()) != 0) {
    ADD_FAILURE() << slurp(bin + ".log");
    return "";
  }
  return bin;
}

void TraceExecutorTest::run_cases(const std::string& bin, const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    const std::string input = scratch(".xml");
    // The temporary stream is closed at the end of this statement, so the trace is fully on disk
    // before the verifier starts.
    std::ofstream(input) << trace(c.steps);
    const std::string output = input + ".out";
    files.push_back(output);
    const int status = system((bin + " " + input + " > " + output + " 2>&1").c_str());
    // An exit status has meaning only after a normal exit. This ASSERT leaves the function, so the
    // remaining cases are not run.
    ASSERT_TRUE(WIFEXITED(status)) << c.steps;
    const std::string said = slurp(output);
    EXPECT_EQ(WEXITSTATUS(status), c.status) << c.steps << said;
    EXPECT_NE(said.find(c.says), std::string::npos) << c.steps << said;
  }
}

// A state that gives only the values that changed.
std::string changed_step(int n, const char* x, const char* d) {
  // b, c and i are left out; whether that is accepted depends on the complete flag the verifier
  // was generated with.
  return "<node>\n<state id=\"" + std::to_string(n) + "\">\n<value variable=\"x\">" + x +
         "</value>\n</state>\n<combinatorial id=\"" + std::to_string(n) +
         "\">\n<value variable=\"d\">" + d + "</value>\n</combinatorial>\n</node>\n";
}

TEST_F(TraceExecutorTest, CompiledVerifierChecksTraces) {
  if (system("command -v c++ > /dev/null 2>&1") != 0) GTEST_SKIP() << "no C++ compiler";
  const std::string bin = verifier(false);
  ASSERT_FALSE(bin.empty());
  // The failing traces mostly keep everything else consistent, so that one check is hit. In the
  // INVAR case b is TRUE in state 3 because i was TRUE in state 2, and x goes 0, 1, 2: each move
  // is allowed, but b with x = 2 is not. In the short trace with i TRUE, the carried-over b stays
  // FALSE where next(b) = i wants TRUE, so TRANS fails.
  run_cases(
      bin,
      {
          {trace_executor_step(1, "0", "FALSE", "red", "1", "TRUE") +
               trace_executor_step(2, "1", "TRUE", "green", "2", "FALSE") +
               trace_executor_step(3, "2", "FALSE", "1", "3", nullptr),
           0, " -- The given trace is compatible with the given model. --"},
          {trace_executor_step(1, "0", "FALSE", "red", "1", nullptr), 0, "compatible"},
          // The values a state does not give are the previous state's.
          {trace_executor_step(1, "0", "FALSE", "red", "1", "FALSE") + changed_step(2, "1", "2"), 0,
           "compatible"},
          {trace_executor_step(1, "0", "FALSE", "red", "1", "TRUE") + changed_step(2, "1", "2"), 1,
           "unmatching TRANS"},
          {trace_executor_step(1, "1", "FALSE", "red", "2", nullptr), 1, "unmatching INIT"},
          {trace_executor_step(1, "0", "FALSE", "red", "1", "TRUE") +
               trace_executor_step(2, "2", "TRUE", "red", "3", nullptr),
           1, "unmatching TRANS"},
          {trace_executor_step(1, "0", "FALSE", "red", "1", "TRUE") +
               trace_executor_step(2, "1", "FALSE", "red", "2", nullptr),
           1, "from state 1"},
          {trace_executor_step(1, "0", "FALSE", "red", "1", "FALSE") +
               trace_executor_step(2, "1", "FALSE", "red", "2", "TRUE") +
               trace_executor_step(3, "2", "TRUE", "red", "3", nullptr),
           1, "unmatching INVAR"},
          {trace_executor_step(1, "0", "FALSE", "red", "5", nullptr), 1, "unmatching DEFINE"},
          {trace_executor_step(1, std::string(300, '7').c_str(), "FALSE", "red", "1", nullptr), 1,
           "In state 1 the value of 'x' is longer than 127 characters"},
          {trace_executor_step(1, "0", "FALSE", "red", "1", nullptr) +
               "<node><state><value variable=\"zz\">1</value></state></node>\n",
           1, "In state 2 there is the unknown symbol 'zz'"},
      });
}

TEST_F(TraceExecutorTest, CompleteVerifierWantsEveryValue) {
  if (system("command -v c++ > /dev/null 2>&1") != 0) GTEST_SKIP() << "no C++ compiler";
  const std::string bin = verifier(true);
  ASSERT_FALSE(bin.empty());
  // The third trace passes the other verifier, which carries b over from state 1; here its absence
  // is an error, in the last state as well as in the first. Only inputs and defines may be missing
  // at the end.
  run_cases(
      bin,
      {
          {trace_executor_step(1, "0", "FALSE", "red", "1", "FALSE") +
               trace_executor_step(2, "1", "FALSE", "red", "2", nullptr),
           0, "compatible"},
          // The last state need not give inputs or defines.
          {trace_executor_step(1, "0", "FALSE", "red", "1", "FALSE") +
               trace_executor_step(2, "1", "FALSE", "red", nullptr, nullptr),
           0, "compatible"},
          {trace_executor_step(1, "0", "FALSE", "red", "1", "FALSE") + changed_step(2, "1", "2"), 1,
           " --   In state 2 there is no symbol 'b'  --"},
          {changed_step(1, "0", "1") + trace_executor_step(2, "1", "FALSE", "red", "2", nullptr), 1,
           " --   In state 1 there is no symbol 'b'  --"},
      });
}

}  // namespace
