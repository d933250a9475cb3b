// _tesk_generate_miter: the miter of a contract model with mapped leaf
// implementations, written beside the specification.
#include <cstdio>
#include <string>

#include "korvu/core/node/node_env.h"
#include "korvu/core/opt/OptsHandler.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/StreamMgr.h"
#include "tesk/core/TeskCmdState.h"
#include "tesk/core/TeskMessages.h"
#include "tesk/core/TeskOpt.h"
#include "tesk/core/TeskPkg.h"
#include "tesk/core/safety/TeskMiter.h"
#include "tesk/core/teskInt.h"
#include "tesk/shell/teskCmd.h"

namespace {

void refuse_other_times(KorvuEnv_ptr env) {
  if (!tesk_bool_option(env, TESK_DISCRETE_TIME) && !tesk_bool_option(env, TESK_TIMED))
    Tesk_warning_or_error_message(env, 0, "ERROR: continuous time is not supported yet.\n");
  if (tesk_bool_option(env, TESK_TIMED))
    Tesk_warning_or_error_message(env, 0, "ERROR: timed time is not supported yet.\n");
}

void generate_miter(TeskCmdOpts_ptr opts, int argc, char** argv, FILE** out) {
  KorvuEnv_ptr env = TeskCmdOpts_get_env(opts);
  if (TeskCmdOpts_get_opts(opts, argc, argv) != 0) ErrorMgr_korvu_exit(node_env_error_mgr(env), 1);
  OptsHandler_ptr h = TeskCmdOpts_get_handler(opts);
  const bool abstraction = OptsHandler_get_enum_option_value(h, "a") == 0;
  const char* input = OptsHandler_get_string_option_value(h, "i");
  const char* output = OptsHandler_get_string_option_value(h, "o");
  const char* map_file = OptsHandler_get_string_option_value(h, "m");
  if (map_file != nullptr) {
    FILE* f = fopen(map_file, "r");
    if (f == nullptr)
      Tesk_warning_or_error_message(env, 0, "Mapping file %s could not be opened\n", map_file);
    fclose(f);
  }
  refuse_other_times(env);
  if (map_file == nullptr) Tesk_warning_or_error_message(env, 0, "ERROR: map file not provided.\n");
  TeskSpec_ptr spec = tesk_cmd_get_or_build_tesk(opts);
  const char* kyv =
      input != nullptr
          ? input
          : TeskCmdState_get_kyv_model(TESK_CMD_STATE(KorvuEnv_get_value(env, TESK_CMD_STATE_KEY)));
  const std::string path = kyv != nullptr ? kyv : "";
  const size_t slash = path.rfind('/');
  const std::string prefix = slash == std::string::npos ? "." : path.substr(0, slash + 1);
  // The kyv copy is opened last, so that no refusal above leaves it empty.
  if (output != nullptr) {
    *out = fopen(output, "w");
    if (*out == nullptr)
      Tesk_warning_or_error_message(env, 0, "Error: file %s cannot be written\n", output);
  }
  TeskMiter_generate_miter(spec, prefix.c_str(), abstraction, *out, map_file);
}

}  // namespace

int Tesk_Cmd_tesk_generate_miter(KorvuEnv_ptr env, int argc, char** argv) {
  TeskCmdOpts_ptr opts = tesk_cmd_opts_create(env, "_tesk_generate_miter");
  FILE* out = nullptr;
  const bool done =
      ErrorMgr_protect(node_env_error_mgr(env), [&] { generate_miter(opts, argc, argv, &out); });
  if (out != nullptr) {
    // A failed run leaves no half-written copy behind.
    fclose(out);
    if (!done) remove(OptsHandler_get_string_option_value(TeskCmdOpts_get_handler(opts), "o"));
  }
  TeskCmdOpts_destroy(opts);
  return done ? 0 : 1;
}
