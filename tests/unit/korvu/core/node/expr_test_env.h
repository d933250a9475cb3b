// An environment with the services expressions need, for the tests of the
// node, set and formula packages. The error stream goes to a temporary file
// so tests can read warnings back.
#ifndef TESTS_UNIT_KORVU_CORE_NODE_EXPR_TEST_ENV_H
#define TESTS_UNIT_KORVU_CORE_NODE_EXPR_TEST_ENV_H

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/node/node.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/printers/MasterPrinter.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/set/Set.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/Logger.h"
#include "korvu/core/utils/StreamMgr.h"
#include "korvu/core/utils/UStringMgr.h"
#include "korvu/core/utils/WordNumberMgr.h"
#include "korvu/core/utils/util.h"
#include "korvu/core/utils/utils_env.h"

// Gives each test its own environment with the packages started, and short helpers to build and
// print nodes. The pointers kept here belong to the environment and are valid only between SetUp
// and TearDown. Derived fixtures must call both.
class ExprTestEnv : public ::testing::Test {
 protected:
  void SetUp() override {
    env = KorvuEnv_create();
    Stream_init(env);
    Logger_init(env);  // on the standard error: it would close the file otherwise
    err_file = tmpfile();
    StreamMgr_set_error_stream(streams(), err_file);
    init_string(env);
    Opt_Pkg_init(env);
    Error_init(env);
    node_pkg_init(env);
    set_pkg_init();
    WordNumber_init(env);
    // These lookups come last because each service exists only once its package has been started
    // above.
    mgr = node_env_node_mgr(env);
    words = utils_env_word_number_mgr(env);
    errmgr = node_env_error_mgr(env);
    opts = node_env_options(env);
    wff = node_env_wff_printer(env);
    iwff = node_env_iwff_printer(env);
    sexp = node_env_sexp_printer(env);
  }

  void TearDown() override {
    // The packages are closed in exactly the reverse order of SetUp, so that each one goes before
    // those started ahead of it.
    WordNumber_quit(env);
    set_pkg_quit();
    node_pkg_quit(env);
    Error_quit(env);
    Opt_Pkg_deinit(env);
    quit_string(env);
    Logger_quit(env);
    Stream_quit(env);  // closes the temporary error file
    KorvuEnv_destroy(env);
  }

  StreamMgr_ptr streams() { return node_env_streams(env); }

  // What the error stream received so far.
  std::string errors() {
    // Flushes pending output, then reads the file from its start, so each call returns the whole
    // text and not just what is new. Reading up to the end also leaves the position there, and
    // later messages are appended.
    fflush(err_file);
    std::string text;
    rewind(err_file);
    int c;
    while ((c = fgetc(err_file)) != EOF) text.push_back(static_cast<char>(c));
    return text;
  }

  node_ptr find(int kind, node_ptr a = nullptr, node_ptr b = nullptr) {
    return NodeMgr_find_node(mgr, kind, a, b);
  }
  node_ptr atom(const char* name) {
    UStringMgr_ptr strings = utils_env_string_mgr(env);
    // The node holds the pointer to the string kept by the string manager, so equal names lead to
    // the same shared atom.
    return find(ATOM, reinterpret_cast<node_ptr>(UStringMgr_find_string(strings, name)));
  }
  node_ptr num(int v) { return find(NUMBER, NODE_FROM_INT(v)); }
  node_ptr word(const char* literal) {
    const char* error = nullptr;
    WordNumber_ptr w = WordNumberMgr_parsed_string_to_word_number(words, literal, &error);
    EXPECT_NE(w, nullptr) << literal;
    // The second character tells the sign: a literal starting with 0s is signed, one starting with
    // 0u is unsigned.
    const bool is_signed = literal[1] == 's';
    return find(is_signed ? NUMBER_SIGNED_WORD : NUMBER_UNSIGNED_WORD,
                reinterpret_cast<node_ptr>(w));
  }

  std::string print(node_ptr n, MasterPrinter_ptr printer = nullptr) {
    // The text is allocated by sprint_node and owned here, so it is copied before being freed. A
    // null result becomes a visible marker.
    char* text = sprint_node(printer == nullptr ? wff : printer, n);
    std::string result = text == nullptr ? "<failed>" : text;
    MMfree(text);
    return result;
  }

  KorvuEnv_ptr env = nullptr;
  NodeMgr_ptr mgr = nullptr;
  WordNumberMgr_ptr words = nullptr;
  ErrorMgr_ptr errmgr = nullptr;
  OptsHandler_ptr opts = nullptr;
  MasterPrinter_ptr wff = nullptr;
  MasterPrinter_ptr iwff = nullptr;
  MasterPrinter_ptr sexp = nullptr;
  FILE* err_file = nullptr;
};

#endif
