// Traces over a model read from text, with the trace package: a counter
// that steps under an input, with a Boolean variable and a define.
#ifndef TESTS_UNIT_KORVU_CORE_TRACE_MODEL_TRACE_TEST_ENV_H
#define TESTS_UNIT_KORVU_CORE_TRACE_MODEL_TRACE_TEST_ENV_H

#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "korvu/core/node/node_env.h"
#include "korvu/core/trace/Trace.h"
#include "korvu/core/trace/TraceMgr.h"
#include "korvu/core/trace/TraceOpt.h"
#include "korvu/core/trace/plugins/TracePlugin.h"
#include "korvu/core/trace/trace_env.h"
#include "tests/unit/korvu/core/fsm/bdd/bdd_fsm_test_env.h"

// Supplies a small counter model, a scratch file and helpers that take a trace from values to text
// and back to a file. A test first calls read() with the model, since counting() needs its
// symbols; show() then prints the trace through a plugin, and write() puts text at the path a
// loader can open. The counter stops at 5, so x stays inside its range of 0 to 7.
inline const char* const kTraceModel =
    "MODULE main\n"
    "VAR x : 0..7; on : boolean;\n"
    "IVAR go : boolean;\n"
    "DEFINE big := x > 1;\n"
    "INIT x = 0 & on\n"
    "TRANS next(x) = case go & x < 5 : x + 1; TRUE : x; esac\n"
    "TRANS next(on) = on\n";

class ModelTraceTestEnv : public BddFsmTestEnv {
 protected:
  void SetUp() override {
    BddFsmTestEnv::SetUp();
    // The package is started only if the environment has no trace manager yet, which avoids
    // setting it up twice.
    if (!KorvuEnv_has_value(env, ENV_TRACE_MGR)) TracePkg_init(env);
    tmgr = trace_env_trace_mgr(env);
    std::string templ = ::testing::TempDir() + "trace_pkg_XXXXXX";
    std::vector<char> buf(templ.begin(), templ.end());
    // mkstemp replaces the X characters in place, so it needs a writable buffer with a terminator,
    // which the iterator range left out.
    buf.push_back('\0');
    const int fd = mkstemp(buf.data());
    ASSERT_GE(fd, 0);
    // Only the name is needed; the empty file stays on disk until TearDown() removes it.
    close(fd);
    path = buf.data();
  }
  void TearDown() override {
    std::remove(path.c_str());
    BddFsmTestEnv::TearDown();
  }

  NodeMgr_ptr nodes() { return node_env_node_mgr(env); }
  node_ptr num(int k) {
    // The number is stored in the pointer field itself, not pointed to, hence the widening to
    // pointer size before the cast.
    return NodeMgr_find_node(nodes(), NUMBER, reinterpret_cast<node_ptr>(static_cast<intptr_t>(k)),
                             nullptr);
  }
  node_ptr truth(bool v) { return NodeMgr_find_node(nodes(), v ? TRUE : FALSE, nullptr, nullptr); }

  // x goes 0, 1, 2 under go; registered with the manager, which owns it.
  Trace_ptr counting() {
    Trace_ptr t = Trace_create(st(), "counting", TRACE_TYPE_SIMULATION,
                               SexpFsm_get_symbols_list(sexp), false);
    for (int k = 0; k < 3; ++k) {
      TraceIter s = k == 0 ? Trace_first_iter(t) : Trace_append_step(t);
      Trace_step_put_value(t, s, name("x"), num(k));
      Trace_step_put_value(t, s, name("on"), truth(true));
      // The input of step k is the one that leads into state k, so the first state has none.
      if (k > 0) Trace_step_put_value(t, s, name("go"), truth(true));
    }
    TraceMgr_register_trace(tmgr, t);
    return t;
  }

  // The printout of a trace by a plugin, with or without obfuscation.
  std::string show(Trace_ptr t, int plugin, bool obfuscate) {
    FILE* file = tmpfile();
    TraceOpt_ptr opts = TraceOpt_create_from_env(env);
    TraceOpt_set_output_stream(opts, file);
    TraceOpt_set_obfuscate(opts, obfuscate);
    EXPECT_EQ(TracePlugin_action(TraceMgr_get_plugin_at_index(tmgr, plugin), t, opts), 0);
    TraceOpt_destroy(opts);
    std::string text = read_all(file);
    fclose(file);
    return text;
  }
  // The temporary stream closes at the end of the statement, so the text is on disk before a
  // loader opens the file.
  void write(const std::string& text) { std::ofstream(path) << text; }
  static std::string doc(const std::string& body) {
    return "<?xml version=\"1.0\"?>\n<counter-example type=\"1\" desc=\"d\">\n" + body +
           "</counter-example>\n";
  }

  TraceMgr_ptr tmgr = nullptr;
  std::string path;
};

#endif
