// A fresh core environment for one fuzz input, with the output and error
// streams discarded, and the input bytes as a file when a reader wants one.
#ifndef TESTS_FUZZ_FUZZENV_H
#define TESTS_FUZZ_FUZZENV_H

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "korvu/core/cinit/KorvuCore.h"
#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/hrc/hrc.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/StreamMgr.h"

namespace fuzz {

inline void hrcInit(KorvuEnv_ptr env) {
  if (!KorvuEnv_has_value(env, ENV_HRC_HIERARCHY)) Hrc_init(env);
}

class FuzzEnv {
 public:
  explicit FuzzEnv(FP_V_E (*pairs)[2] = defaultPairs, int n = 1) {
    KorvuCore_init_data();
    KorvuCore_set_tool_name("fuzz");
    env_ = KorvuEnv_create();
    KorvuCore_init(env_, pairs, n);
    // The streams close these files when the environment goes.
    StreamMgr_set_output_stream(streams(), fopen("/dev/null", "w"));
    StreamMgr_set_error_stream(streams(), fopen("/dev/null", "w"));
  }
  ~FuzzEnv() {
    KorvuCore_quit(env_);
    KorvuEnv_destroy(env_);
    if (!file_.empty()) unlink(file_.c_str());
  }
  FuzzEnv(const FuzzEnv&) = delete;
  FuzzEnv& operator=(const FuzzEnv&) = delete;

  KorvuEnv_ptr env() const { return env_; }
  StreamMgr_ptr streams() const { return node_env_streams(env_); }
  ErrorMgr_ptr errors() const { return node_env_error_mgr(env_); }

  // The bytes written to a private file; its name (removed with the
  // environment).
  const char* asFile(const uint8_t* data, size_t size, const char* suffix) {
    file_ = (std::filesystem::temp_directory_path() /
             ("tesk-fuzz-" + std::to_string(getpid()) + suffix))
                .string();
    FILE* f = fopen(file_.c_str(), "wb");
    if (f == nullptr) return nullptr;
    fwrite(data, 1, size, f);
    fclose(f);
    return file_.c_str();
  }

 private:
  static inline FP_V_E defaultPairs[1][2] = {{hrcInit, Hrc_quit}};
  KorvuEnv_ptr env_;
  std::string file_;
};

// The bytes as a C string, cut at the first NUL byte.
inline std::string asText(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  return text.substr(0, text.find('\0'));
}

}  // namespace fuzz

#endif
