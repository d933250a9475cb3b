// Fuzz target: a kyv contract model read and compiled (the compiler checks
// names, types and connections), as the contract commands take it.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "FuzzEnv.h"
#include "korvu/core/opt/OptsHandler.h"
#include "senvil/core/hreltl/HreltlPkg.h"
#include "tabri/core/quendle/normalizer/TranscendentalNormalizer.h"
#include "tabri/core/quendle/printers/TranscendentalPrinter.h"
#include "tesk/core/TeskCompile.h"
#include "tesk/core/TeskOpt.h"
#include "tesk/core/TeskPkg.h"
#include "tesk/core/TeskSpec.h"
#include "tesk/core/parser/TeskParser.h"
#include "korvu/core/node/node_env.h"

namespace {

FP_V_E pairs[][2] = {{fuzz::hrcInit, Hrc_quit},
                     {TranscendentalNormalizerPkg_init, TranscendentalNormalizerPkg_quit},
                     {TranscendentalPrinterPkg_init, TranscendentalPrinterPkg_quit},
                     {Hreltl_Init, Hreltl_Quit},
                     {TeskPkg_Init, TeskPkg_Quit}};

// The compiler writes its log in the working directory: a private one.
void enter_scratch_directory() {
  static const bool entered = [] {
    char tmpl[] = "/tmp/tesk-fuzz-kyv-XXXXXX";
    return mkdtemp(tmpl) != nullptr && chdir(tmpl) == 0;
  }();
  (void)entered;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  enter_scratch_directory();
  std::string text = fuzz::asText(data, size);
  fuzz::FuzzEnv f(pairs, 5);
  KorvuEnv_ptr env = f.env();
  auto* opts = node_env_options(env);
  OptsHandler_set_bool_option_value(opts, TESK_DISCRETE_TIME, true);
  node_ptr parsed = nullptr;
  TeskSpec_ptr spec = nullptr;
  ErrorMgr_protect(f.errors(), [&] {
    if (TeskParser_ReadKYVFromString(env, text.c_str(), false, &parsed) != 0) return;
    spec = TeskCompile_compile(TeskSpec_create(env), parsed);
  });
  TeskSpec_destroy(spec);
  return 0;
}
