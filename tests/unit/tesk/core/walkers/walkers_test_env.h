// An environment started with the contract package (so with its four
// walkers) in a scratch working directory that receives "tesk.log", and
// builders of the parse-tree nodes the kyv reader makes.
#ifndef TESTS_UNIT_TESK_CORE_WALKERS_WALKERS_TEST_ENV_H
#define TESTS_UNIT_TESK_CORE_WALKERS_WALKERS_TEST_ENV_H

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <initializer_list>
#include <string>

#include "korvu/core/cinit/KorvuCore.h"
#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/compile/compileUtil.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/printers/MasterPrinter.h"
#include "korvu/core/opt/OptsHandler.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/StreamMgr.h"
#include "korvu/core/utils/util.h"
#include "tesk/core/TeskPkg.h"
#include "tesk/core/parser/tesk_node_kinds.h"
#include "tesk/core/teskInt.h"

// Starts a complete environment for each test inside a new temporary directory and takes it down
// again afterwards. In between, tests build nodes with the small builders, run work under a
// recovery point with ok, and look at the outcome through print and errors. Nodes come in two
// sorts: those found through the node manager are shared, while fresh ones are new on each call
// and carry a line number.
class TeskWalkersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the final name over the X characters, so this has to be a writable array and
    // not a pointer to a literal.
    char tmpl[] = "/tmp/teskwalk_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
    // The old directory is saved before leaving it, because TearDown has to return there.
    ASSERT_NE(getcwd(cwd, sizeof(cwd)), nullptr);
    ASSERT_EQ(chdir(dir.c_str()), 0);
    KorvuCore_init_data();
    env = KorvuEnv_create();
    // The table is static so that it outlives SetUp: KorvuCore_quit is given only the environment,
    // not the table with the quit function.
    static FP_V_E funs[][2] = {{TeskPkg_Init, TeskPkg_Quit}};
    KorvuCore_init(env, funs, 1);
    err = tmpfile();
    StreamMgr_set_error_stream(node_env_streams(env), err);
  }

  // The log has to be removed before rmdir, which deletes only empty directories, and the process
  // steps out of the directory first.
  void TearDown() override {
    KorvuCore_quit(env);
    KorvuEnv_destroy(env);
    remove((dir + "/" TESK_LOG_FILE_NAME).c_str());
    EXPECT_EQ(chdir(cwd), 0);
    rmdir(dir.c_str());
  }

  NodeMgr_ptr nodes() { return node_env_node_mgr(env); }
  ErrorMgr_ptr errmgr() { return node_env_error_mgr(env); }
  OptsHandler_ptr opts() { return node_env_options(env); }

  // What the error stream received since the last call.
  std::string errors() {
    // Flushing and rewinding lets the text be read from its start.
    fflush(err);
    rewind(err);
    std::string text;
    for (int c; (c = fgetc(err)) != EOF;) text += static_cast<char>(c);
    // Truncating does not move the file position. Without the rewind, the next message would be
    // written at the old offset, behind a gap of zero bytes.
    rewind(err);
    if (ftruncate(fileno(err), 0) != 0) text += "<truncate failed>";
    return text;
  }

  // Runs work under a recovery point: false when it failed.
  template <typename Work>
  bool ok(Work&& work) {
    return ErrorMgr_protect(errmgr(), work);
  }

  node_ptr atom(const char* text) { return sym_intern(env, text); }
  node_ptr num(int n) { return NodeMgr_find_node(nodes(), NUMBER, NODE_FROM_INT(n), nullptr); }
  node_ptr node(int kind, node_ptr l, node_ptr r) { return NodeMgr_find_node(nodes(), kind, l, r); }
  // Makes a new node even when an equal one exists, which is what the sharing tests need.
  node_ptr fresh(int kind, node_ptr l, node_ptr r, int line = 1) {
    return NodeMgr_new_lined_node(nodes(), kind, l, r, line);
  }
  node_ptr cons(node_ptr a, node_ptr b) { return NodeMgr_cons(nodes(), a, b); }
  node_ptr list(std::initializer_list<node_ptr> items) {
    node_ptr l = nullptr;
    // Built from the last item to the first, so {a, b} becomes cons(a, cons(b, null)). An empty
    // list is null.
    for (auto it = items.end(); it != items.begin();) l = cons(*--it, l);
    return l;
  }
  node_ptr dot(node_ptr ctx, node_ptr name) { return node(DOT, ctx, name); }
  node_ptr boolean() { return node(BOOLEAN, nullptr, nullptr); }
  node_ptr truth() { return node(TRUE, nullptr, nullptr); }
  node_ptr array_of(int upper, node_ptr elem) {
    return node(ARRAY_TYPE, node(TWODOTS, num(0), num(upper)), elem);
  }
  node_ptr port(int direction, const char* name, node_ptr type, int line = 1) {
    return fresh(TESK_DIRECTED_PORT, NODE_FROM_INT(direction),
                 fresh(TESK_PORT, atom(name), type, line), line);
  }
  // lo <=/< i </<= hi as the reader builds it.
  node_ptr range(node_ptr lo, bool lo_strict, const char* i, bool hi_strict, node_ptr hi) {
    // The index appears in both halves: 0 <= i < N becomes cons(LE(0, i), LT(i, N)).
    return cons(fresh(lo_strict ? LT : LE, lo, atom(i)), fresh(hi_strict ? LT : LE, atom(i), hi));
  }
  std::string print(node_ptr n) {
    char* text = sprint_node(node_env_wff_printer(env), n);
    // The string from sprint_node is copied before it is freed.
    std::string res = text == nullptr ? "<null>" : text;
    MMfree(text);
    return res;
  }

  KorvuEnv_ptr env = nullptr;
  FILE* err = nullptr;
  std::string dir;
  char cwd[4096] = {};
};

#endif
