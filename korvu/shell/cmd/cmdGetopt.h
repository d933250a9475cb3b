// The commands' option parser: a fresh state per command run, over the
// core's re-entrant getopt.
#ifndef KORVU_SHELL_CMD_CMD_GETOPT_H
#define KORVU_SHELL_CMD_CMD_GETOPT_H

#include <cstdio>

#include "korvu/core/utils/utils.h"

class CmdGetopt {
 public:
  CmdGetopt() { Utils_getopt_init(&state_); }
  // The next option letter, '?' for an unknown one, EOF at the end.
  int next(int argc, char** argv, const char* letters) {
    return Utils_getopt(&state_, argc, argv, letters);
  }
  const char* arg() const { return state_.optarg; }
  // The first word after the options.
  int index() const { return state_.optind == 0 ? 1 : state_.optind; }

 private:
  UtilsGetopt state_;
};

#endif
