// A symbol table with frozen, state and input variables and a define, and
// the trace package, for the trace tests.
#ifndef TESTS_UNIT_KORVU_CORE_TRACE_TRACE_TEST_ENV_H
#define TESTS_UNIT_KORVU_CORE_TRACE_TRACE_TEST_ENV_H

#include <cstdio>
#include <string>

#include "korvu/core/node/node_kinds.h"
#include "korvu/core/trace/Trace.h"
#include "korvu/core/trace/TraceMgr.h"
#include "korvu/core/trace/TraceOpt.h"
#include "korvu/core/trace/plugins/TracePlugin.h"
#include "korvu/core/trace/trace_env.h"
#include "korvu/core/utils/NodeList.h"
#include "korvu/core/utils/OStream.h"
#include "tests/unit/korvu/core/compile/symb_table/symb_test_env.h"

class TraceTestEnv : public SymbTestEnv {
 protected:
  void SetUp() override {
    SymbTestEnv::SetUp();
    TracePkg_init(env);
    tmgr = trace_env_trace_mgr(env);
    f = frozen("f", integer());
    x = state("x", integer());
    y = state("y", integer());
    i = input("i", integer());
    d = define("d", find(PLUS, x, num(1)));
    lang = NodeList_create();
    for (node_ptr s : {f, x, y, i, d}) NodeList_append(lang, s);
  }
  void TearDown() override {
    NodeList_destroy(lang);
    TracePkg_quit(env);
    SymbTestEnv::TearDown();
  }

  // A trace whose steps give x the values of xs, y 0 and i the step index.
  Trace_ptr make(std::initializer_list<int> xs, TraceType type = TRACE_TYPE_CNTEXAMPLE) {
    Trace_ptr t = Trace_create(st, "t", type, lang, true);
    bool first = true;
    int k = 0;
    for (int v : xs) {
      TraceIter s = first ? Trace_first_iter(t) : Trace_append_step(t);
      EXPECT_TRUE(Trace_step_put_value(t, s, x, num(v)));
      Trace_step_put_value(t, s, y, num(0));
      if (!first) Trace_step_put_value(t, s, i, num(k));
      first = false;
      ++k;
    }
    return t;
  }

  // What f wrote on an output stream.
  template <typename F>
  std::string capture(F&& fn) {
    FILE* file = tmpfile();
    OStream_ptr s = OStream_create(file);
    fn(s, file);
    OStream_flush(s);
    fflush(file);
    std::string text;
    rewind(file);
    int c;
    while ((c = fgetc(file)) != EOF) text.push_back(static_cast<char>(c));
    OStream_destroy_safe(s);
    fclose(file);
    return text;
  }

  // The printout of a trace by a plugin with options from the environment.
  std::string show(Trace_ptr t, int plugin, int from = 0, int to = 0) {
    return capture([&](OStream_ptr, FILE* file) {
      TraceOpt_ptr opts = TraceOpt_create_from_env(env);
      TraceOpt_set_output_stream(opts, file);
      TraceOpt_set_from_here(opts, from);
      TraceOpt_set_to_here(opts, to);
      EXPECT_EQ(TracePlugin_action(TraceMgr_get_plugin_at_index(tmgr, plugin), t, opts), 0);
      TraceOpt_destroy(opts);
    });
  }

  TraceMgr_ptr tmgr = nullptr;
  node_ptr f, x, y, i, d;
  NodeList_ptr lang = nullptr;
};

#endif
