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
    if (on(level)) line(level) << what << endlog;
  }
  bool on(int32_t level) const { return logger != nullptr && logger->verbosity >= level; }
  // A line begun with the prefix, for the caller to finish.
  Logger& line(int32_t level) const { return (*logger)("BV") << loglevel(level) << prefix; }

  const char* prefix;
  Logger* logger = nullptr;
};

}  // namespace brox::bv

#endif
