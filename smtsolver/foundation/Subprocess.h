// Running a program in a child process with pipes to any of its standard
// streams, and converting between descriptors and C streams.
#ifndef SMTSOLVER_FOUNDATION_SUBPROCESS_H
#define SMTSOLVER_FOUNDATION_SUBPROCESS_H

#include <cstdint>
#include <cstdio>

namespace brox::os {

struct SubprocessOpts {
  int32_t pipes = 0;            // 1: child's standard input, 2: its output, 4: its error
  char* const* envp = nullptr;  // the child's environment; null keeps the parent's
  bool search_path = false;     // look the program up in PATH
};

// Talks to the child through the parent's pipe ends (-1 for a stream not
// requested). It owns the descriptors and must close them; returns 0 on
// success.
class SubprocessCommunicateFunc {
 public:
  virtual ~SubprocessCommunicateFunc() = default;
  virtual int32_t operator()(int in_fd, int out_fd, int err_fd) = 0;
};

// Returns -1 when a pipe or the fork fails; otherwise the communicate
// function's result when it is not 0, else the child's exit status (128 plus
// the signal for a child killed by one).
int32_t subprocess_popen(const char* path, char* const* argv, SubprocessCommunicateFunc& comm,
                         SubprocessOpts opts);

FILE* open_fd(int fd, const char* mode);
int get_fd(FILE* file);
int close_fd(int fd);

}  // namespace brox::os

#endif
