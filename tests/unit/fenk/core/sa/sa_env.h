// An environment with the safety layer, its output and error streams
// captured, and a scratch directory, for the tests of the safety package.
#ifndef TESTS_UNIT_FENK_CORE_SA_SA_ENV_H
#define TESTS_UNIT_FENK_CORE_SA_SA_ENV_H

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "fenk/core/fenk.h"
#include "korvu/addons_core/addonsCore.h"
#include "korvu/core/cinit/KorvuCore.h"
#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/compile/compileFlatten.h"
#include "korvu/core/compile/compilePkg.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/opt/OptsHandler.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/parser/parser.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/StreamMgr.h"
#include "tabri/core/tabri.h"

// Gives each test its own environment and scratch directory, and undoes both in TearDown. A
// derived SetUp must call this one first, and with_engines has an effect only if it is set before
// that.
class SaEnvTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Static, so the tables outlive SetUp; KorvuCore_quit is later given no table of its own. The
    // count passed to KorvuCore_init must match the rows.
    static FP_V_E pairs[][2] = {{AddonsCore_Init, AddonsCore_Quit}, {FENK_init, FENK_quit}};
    // The engines of the extended checker, for the analyses that use them.
    static FP_V_E engine_pairs[][2] = {
        {AddonsCore_Init, AddonsCore_Quit}, {Tabri_Init, Tabri_Quit}, {FENK_init, FENK_quit}};
    KorvuCore_init_data();
    env = KorvuEnv_create();
    if (with_engines) {
      KorvuCore_init(env, engine_pairs, 3);
    } else {
      KorvuCore_init(env, pairs, 2);
    }
    opts = node_env_options(env);
    out_ = tmpfile();
    err_ = tmpfile();
    out_read_ = err_read_ = 0;
    StreamMgr_set_output_stream(node_env_streams(env), out_);
    StreamMgr_set_error_stream(node_env_streams(env), err_);
    // mkdtemp writes the final name into its argument, so this must be a writable array.
    char tmpl[] = "/tmp/fenk-test-XXXXXX";
    dir = mkdtemp(tmpl);
  }
  void TearDown() override {
    KorvuCore_quit(env);
    KorvuEnv_destroy(env);  // closes the captured streams
    std::filesystem::remove_all(dir);
  }

  // Returns only what was written since the previous call, so a test can check its steps one by
  // one.
  std::string output() { return drain(out_, &out_read_); }
  std::string errors() { return drain(err_, &err_read_); }

  std::string path(const std::string& name) const { return dir + "/" + name; }

  std::string write(const std::string& name, const std::string& text) const {
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // path is returned.
    std::ofstream(path(name), std::ios::binary) << text;
    return path(name);
  }

  // Reads, flattens, encodes and builds the BDD machine of a model; false
  // when a step fails.
  bool load_model(const std::string& smv) {
    const std::string file = write("model.smv", smv);
    set_input_file(opts, file.c_str());
    bool built = false;
    // Each step needs the one before, and && stops at the first nonzero result. An error raised
    // inside leaves the lambda before the assignment, so built stays false.
    ErrorMgr_protect(node_env_error_mgr(env), [&] {
      built = Parser_read_model(env, nullptr) == 0 && CompileFlatten_flatten_smv(env, true) == 0 &&
              Compile_encode_variables(env, nullptr, false) == 0 &&
              Compile_create_flat_model(env) == 0 && Compile_build_model(env, -1) == 0;
    });
    return built;
  }

  static std::string slurp(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  bool with_engines = false;
  KorvuEnv_ptr env = nullptr;
  OptsHandler_ptr opts = nullptr;
  std::string dir;

 private:
  static std::string drain(FILE* f, long* read) {
    // A stream open for both needs a flush or seek between writing and reading. After "ab" is
    // drained the offset is 2, so a later "c" is returned alone.
    fflush(f);
    fseek(f, *read, SEEK_SET);
    std::string text;
    // An int keeps EOF apart from a byte of value 255.
    for (int c; (c = fgetc(f)) != EOF;) text.push_back(static_cast<char>(c));
    *read = ftell(f);
    return text;
  }
  FILE* out_ = nullptr;
  FILE* err_ = nullptr;
  long out_read_ = 0;
  long err_read_ = 0;
};

#endif
