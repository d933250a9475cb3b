// An environment with the hybrid layer over the extended checker layer, its
// error stream captured, for the tests of the zemo language.
#ifndef TESTS_UNIT_SENVIL_CORE_PARSER_ZEMO_ENV_H
#define TESTS_UNIT_SENVIL_CORE_PARSER_ZEMO_ENV_H

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "korvu/addons_core/addonsCore.h"
#include "korvu/core/cinit/KorvuCore.h"
#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/opt/OptsHandler.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/StreamMgr.h"
#include "senvil/core/senvil.h"
#include "tabri/core/tabri.h"

class ZemoEnvTest : public ::testing::Test {
 protected:
  void SetUp() override {
    static FP_V_E pairs[][2] = {
        {AddonsCore_Init, AddonsCore_Quit}, {Tabri_Init, Tabri_Quit}, {Senvil_init, Senvil_quit}};
    KorvuCore_init_data();
    env = KorvuEnv_create();
    KorvuCore_init(env, pairs, 3);
    opts = node_env_options(env);
    err = tmpfile();
    StreamMgr_set_error_stream(node_env_streams(env), err);
    char tmpl[] = "/tmp/zemo-test-XXXXXX";
    dir = mkdtemp(tmpl);
  }
  void TearDown() override {
    KorvuCore_quit(env);
    KorvuEnv_destroy(env);
    std::filesystem::remove_all(dir);
  }

  // What the error stream received since the last call.
  std::string errors() {
    fflush(err);
    fseek(err, read_, SEEK_SET);
    std::string text;
    for (int c; (c = fgetc(err)) != EOF;) text.push_back(static_cast<char>(c));
    read_ = ftell(err);
    return text;
  }
  // The first non-empty line of the error stream since the last call.
  std::string first_error() {
    const std::string text = errors();
    size_t start = text.find_first_not_of('\n');
    if (start == std::string::npos) return "";
    return text.substr(start, text.find('\n', start) - start);
  }

  std::string write_file(const std::string& name, const std::string& text) {
    const std::string path = dir + "/" + name;
    FILE* f = fopen(path.c_str(), "wb");
    fwrite(text.data(), 1, text.size(), f);
    fclose(f);
    return path;
  }

  KorvuEnv_ptr env = nullptr;
  OptsHandler_ptr opts = nullptr;
  FILE* err = nullptr;
  std::string dir;

 private:
  long read_ = 0;
};

#endif
