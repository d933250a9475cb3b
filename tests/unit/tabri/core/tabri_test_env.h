// A core with the hierarchy package and the extended checker layer, for the
// tests of the layer's packages: models are read from text and flattened as
// in a user's session.
#ifndef TESTS_UNIT_TABRI_CORE_TABRI_TEST_ENV_H
#define TESTS_UNIT_TABRI_CORE_TABRI_TEST_ENV_H

#include "korvu/core/opt/OptsHandler.h"
#include "korvu/core/utils/Logger.h"
#include "tabri/core/tabri.h"
#include "unit/korvu/core/compile/compile_test_env.h"
#include "korvu/core/node/node_env.h"

class TabriTest : public CompileTest {
 protected:
  void SetUp() override {
    static FP_V_E pairs[][2] = {{compile_test_hrc_init, Hrc_quit}, {Tabri_Init, Tabri_Quit}};
    KorvuCore_init_data();
    env = KorvuEnv_create();
    KorvuCore_init(env, pairs, 2);
    opts = node_env_options(env);
    err = tmpfile();
    StreamMgr_set_error_stream(streams(), err);
    out = tmpfile();
    StreamMgr_set_output_stream(streams(), out);
  }

  // A fresh environment for the next model.
  void rebuild() {
    TearDown();
    model_path.clear();
    SetUp();
  }

  // The logger writes where the error stream goes now (it was made over the
  // process's standard error before the test took the stream).
  // Its own unbuffered handle on the same file: the logger closes what it
  // writes to, and so does the stream manager.
  void log_to_errors() {
    fflush(err);
    FILE* log = fdopen(dup(fileno(err)), "w");
    setvbuf(log, nullptr, _IONBF, 0);
    Logger_destroy(static_cast<Logger_ptr>(
        KorvuEnv_set_or_replace_value(env, ENV_LOGGER, Logger_create(log))));
  }

  // Reads a model of the continuous time domain, the timed language on.
  bool load_timed(const std::string& text) {
    if (!OptsHandler_is_option_registered(opts, "timed_enabled")) {
      OptsHandler_register_bool_option(opts, "timed_enabled", true, false);
    }
    OptsHandler_set_bool_option_value(opts, "timed_enabled", true);
    return load("@TIME_DOMAIN continuous\nMODULE main\n" + text);
  }

  NodeMgr_ptr nodes() { return node_env_node_mgr(env); }
  node_ptr node(int kind, node_ptr l, node_ptr r = nullptr) {
    return NodeMgr_find_node(nodes(), kind, l, r);
  }
  std::string sexp(node_ptr n) {
    char* text = sprint_node(node_env_sexp_printer(env), n);
    std::string res = text == nullptr ? "" : text;
    MMfree(text);
    return res;
  }
};

#endif
