// An environment started with the contract package, in a scratch working
// directory that receives "tesk.log", that reads and compiles kyv text.
#ifndef TESTS_UNIT_TESK_CORE_TESK_COMPILE_ENV_H
#define TESTS_UNIT_TESK_CORE_TESK_COMPILE_ENV_H

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <string>

#include "korvu/core/cinit/KorvuCore.h"
#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/opt/OptsHandler.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/StreamMgr.h"
#include "senvil/core/hreltl/HreltlPkg.h"
#include "tabri/core/quendle/normalizer/TranscendentalNormalizer.h"
#include "tabri/core/quendle/printers/TranscendentalPrinter.h"
#include "tesk/core/TeskCompile.h"
#include "tesk/core/TeskOpt.h"
#include "tesk/core/TeskPkg.h"
#include "tesk/core/TeskSpec.h"
#include "tesk/core/parser/TeskParser.h"
#include "tesk/core/teskInt.h"
#include "unit/drain_stream.h"

class TeskCompileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/teskcompile_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
    ASSERT_NE(getcwd(cwd, sizeof(cwd)), nullptr);
    ASSERT_EQ(chdir(dir.c_str()), 0);
    env = create_env();
    err = tmpfile();
    out = tmpfile();
    StreamMgr_set_error_stream(node_env_streams(env), err);
    StreamMgr_set_output_stream(node_env_streams(env), out);
    set(TESK_DISCRETE_TIME, true);
  }

  void TearDown() override {
    TeskSpec_destroy(spec);
    KorvuCore_quit(env);
    KorvuEnv_destroy(env);
    remove((dir + "/" TESK_LOG_FILE_NAME).c_str());
    for (const std::string& name : scratch) remove((dir + "/" + name).c_str());
    EXPECT_EQ(chdir(cwd), 0);
    rmdir(dir.c_str());
  }

  // The packages the tests need; a fixture whose checks run engines of the
  // layers below starts those too.
  virtual KorvuEnv_ptr create_env() {
    KorvuCore_init_data();
    KorvuEnv_ptr e = KorvuEnv_create();
    // The transcendental and HRELTL walkers come with the layers below the
    // package.
    static FP_V_E funs[][2] = {{TranscendentalNormalizerPkg_init, TranscendentalNormalizerPkg_quit},
                               {TranscendentalPrinterPkg_init, TranscendentalPrinterPkg_quit},
                               {Hreltl_Init, Hreltl_Quit},
                               {TeskPkg_Init, TeskPkg_Quit}};
    KorvuCore_init(e, funs, 4);
    return e;
  }

  OptsHandler_ptr opts() { return node_env_options(env); }
  void set(const char* option, bool value) {
    OptsHandler_set_bool_option_value(opts(), option, value);
  }

  // Reads and compiles the text into spec (null when either failed, the
  // reason on the error stream).
  TeskSpec_ptr compile(const std::string& text) {
    TeskSpec_destroy(spec);
    spec = nullptr;
    node_ptr parsed = nullptr;
    int status = 1;
    if (!ErrorMgr_protect(
            node_env_error_mgr(env),
            [&] { status = TeskParser_ReadKYVFromString(env, text.c_str(), false, &parsed); }) ||
        status != 0) {
      return nullptr;
    }
    spec = TeskCompile_compile(TeskSpec_create(env), parsed);
    return spec;
  }

  // Runs work under a recovery point: false when it failed.
  template <typename Work>
  bool ok(Work&& work) {
    return ErrorMgr_protect(node_env_error_mgr(env), work);
  }

  static std::string drain(FILE* file) { return drain_stream(file); }
  // What the error (output) stream received since the last call.
  std::string errors() { return drain(err); }
  std::string output() { return drain(out); }

  std::string write_file(const std::string& name, const std::string& text) {
    FILE* f = fopen(name.c_str(), "w");
    fputs(text.c_str(), f);
    fclose(f);
    scratch.push_back(name);
    return dir + "/" + name;
  }

  KorvuEnv_ptr env = nullptr;
  TeskSpec_ptr spec = nullptr;
  FILE* err = nullptr;
  FILE* out = nullptr;
  std::string dir;
  std::vector<std::string> scratch;
  char cwd[PATH_MAX] = {};
};

#endif
