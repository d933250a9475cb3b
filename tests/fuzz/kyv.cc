// Fuzz target: a kyv contract model read and compiled (the compiler checks
// names, types and connections), as the contract commands take it.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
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

// A private directory, removed with what the package left in it (its log)
// when the process exits.
struct ScratchDirectory {
  std::string path;
  ScratchDirectory() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "tesk-fuzz-kyv-XXXXXX").string();
    if (mkdtemp(tmpl.data()) == nullptr) abort();
    path = tmpl;
  }
  ~ScratchDirectory() {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;
};

// The package opens its log in the working directory when the environment
// starts: a private one then, and back at once, since libFuzzer reads and
// writes the corpus and artifacts by the paths it was given, which may be
// relative.
class InScratchDirectory {
 public:
  InScratchDirectory() : back_(open(".", O_RDONLY | O_DIRECTORY)) {
    static const ScratchDirectory scratch;
    if (chdir(scratch.path.c_str()) != 0) abort();
  }
  ~InScratchDirectory() {
    if (back_ < 0 || fchdir(back_) != 0) abort();
    close(back_);
  }
  InScratchDirectory(const InScratchDirectory&) = delete;
  InScratchDirectory& operator=(const InScratchDirectory&) = delete;

 private:
  int back_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text = fuzz::asText(data, size);
  std::optional<InScratchDirectory> scratch{std::in_place};
  fuzz::FuzzEnv f(pairs, 5);
  scratch.reset();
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
