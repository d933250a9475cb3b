// The gates' trace lines: one line per gate at its level in section "BV",
// after the clausifier's prefix; nothing at all without a logger or below
// the level, so that quiet runs pay one comparison per gate.
#ifndef SMTSOLVER_BV_GATETRACE_H
#define SMTSOLVER_BV_GATETRACE_H

#include <cstdint>

#include "smtsolver/foundation/Logger.h"

namespace brox::bv {

struct GateTrace {
  explicit GateTrace(const char* prefix) : prefix(prefix) {}
  void operator()(int32_t level, const char* what) const {
    if (logger == nullptr || logger->verbosity < level) return;
    (*logger)("BV") << loglevel(level) << prefix << what << endlog;
  }

  const char* prefix;
  Logger* logger = nullptr;
};

}  // namespace brox::bv

#endif
