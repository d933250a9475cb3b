#include "senvil/core/utils/senvilCmdUtils.h"

#include "korvu/core/node/node_env.h"
#include "korvu/core/utils/invalid_code.h"
#include "korvu/core/utils/utils.h"

namespace {

struct StepMessages {
  unsigned step;
  const char* missing;
  const char* performed;
};

constexpr StepMessages kSteps[] = {
    {1, "A model must be read before!\n", "A model has already been read!\n"},
    {2, "The network of hybrid processes must be built before!\n",
     "The network of hybrid processes has already been built!\n"},
    {4, "The network of (async) discrete processes must be built before!\n",
     "The (asynchronous) network of discrete processes has already been built!\n"},
    {16, "The network of (sync) discrete processes must be built before!\n",
     "The (synchronous) network of discrete processes has already been built!\n"},
    {32, "The discrete state machine must be built before!\n",
     "The discrete state machine has already been built!\n"},
};

const StepMessages& messages(unsigned step) {
  for (const StepMessages& m : kSteps)
    if (m.step == step) return m;
  UTIL_REACHED_INVALID_CODE();
}

}  // namespace

void senvil_cmd_utils_missing_step_error(KorvuEnv_ptr env, unsigned step) {
  StreamMgr_print_error(node_env_streams(env), "%s\n", messages(step).missing);
}

void senvil_cmd_utils_already_performed_step_error(KorvuEnv_ptr env, unsigned step) {
  StreamMgr_print_error(node_env_streams(env), "%s\n", messages(step).performed);
}

bool senvil_cmd_utils_read_bmc_bound(KorvuEnv_ptr env, const char* text, int* bound) {
  int value = 0;
  if (util_str2int(text, &value) != 0) {
    StreamMgr_print_error(node_env_streams(env), "Number expected as argument of -k\n ");
    return false;
  }
  if (value < 0) {
    StreamMgr_print_error(node_env_streams(env), "Positive Number expected as argument of -k\n ");
    return false;
  }
  *bound = value;
  return true;
}
