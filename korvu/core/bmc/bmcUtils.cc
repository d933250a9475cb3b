#include "korvu/core/bmc/bmcUtils.h"

#include <string>
#include <vector>

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/utils/Logger.h"
#include "korvu/core/wff/lr/MasterLogicRecognizer.h"

namespace {

// At most this many offending formulae are recorded and this many kept.
constexpr int kMaxFormulae = 2047;

}  // namespace

node_ptr Bmc_CheckFairnessListForPropositionalFormulae(KorvuEnv_ptr env, node_ptr wffList) {
  MasterLogicRecognizer_ptr recognizer =
      MASTER_LOGIC_RECOGNIZER(KorvuEnv_get_value(env, ENV_MASTER_LOGIC_RECOGNIZER));
  std::vector<int> offending;
  int position = 0;
  for (node_ptr l = wffList; l != nullptr && offending.size() < kMaxFormulae;
       l = cdr(l), ++position) {
    if (MasterLogicRecognizer_recognize(recognizer, car(l), nullptr) != EXP_SIMPLE) {
      offending.push_back(position);
    }
  }

  NodeMgr_ptr nodes = NODE_MGR(KorvuEnv_get_value(env, ENV_NODE_MGR));
  node_ptr kept = nullptr;
  int kept_count = 0;
  size_t next_offending = 0;
  position = 0;
  for (node_ptr l = wffList; l != nullptr && kept_count < kMaxFormulae; l = cdr(l), ++position) {
    if (next_offending < offending.size() && offending[next_offending] == position) {
      ++next_offending;
      continue;
    }
    kept = NodeMgr_cons(nodes, car(l), kept);
    ++kept_count;
  }
  kept = reverse(kept);

  OptsHandler_ptr opts = static_cast<OptsHandler_ptr>(KorvuEnv_get_value(env, ENV_OPTS_HANDLER));
  if (!offending.empty() && opt_verbose_level_gt(opts, 0)) {
    std::string positions;
    for (size_t i = 0; i < offending.size(); ++i) {
      if (i > 0) positions += ", ";
      positions += std::to_string(offending[i]);
    }
    Logger_ptr logger = static_cast<Logger_ptr>(KorvuEnv_get_value(env, ENV_LOGGER));
    if (offending.size() == 1) {
      Logger_log(logger,
                 "Warning!\n  One offending fairness formula contains one or more temporal "
                 "operators.\n  The offending formula has been found at index [%s] into the "
                 "fairness list.\n  (The first formula is located at index zero.)\n  The invalid "
                 "formula will be ignored.\n",
                 positions.c_str());
    } else {
      Logger_log(logger,
                 "Warning!\n  %d offending fairness formulae contain one or more temporal "
                 "operators.\n  The offending formulae have been found at indexes [%s] into the "
                 "fairness list.\n  (The first formula is located at index zero.)\n  All invalid "
                 "formulae will be ignored.\n",
                 static_cast<int>(offending.size()), positions.c_str());
    }
  }
  return kept;
}
