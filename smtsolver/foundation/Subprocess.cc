#include "smtsolver/foundation/Subprocess.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "smtsolver/foundation/Hashtable.h"

extern char** environ;

namespace brox::os {

namespace {

using FdCloseFunc = int (*)(int);

// Closes every descriptor still registered when it goes out of scope, so
// that no early return leaks a pipe.
class OsFdCloser {
 public:
  explicit OsFdCloser(FdCloseFunc close_fn) : close_(close_fn) {}
  ~OsFdCloser() {
    for (int fd : fds_) close_(fd);
  }
  OsFdCloser(const OsFdCloser&) = delete;
  OsFdCloser& operator=(const OsFdCloser&) = delete;

  void add2(const int fds[2]) {
    fds_.insert(fds[0]);
    fds_.insert(fds[1]);
  }
  void close_one(int fd) {
    fds_.erase(fd);
    close_(fd);
  }
  void release_all() { fds_.clear(); }

 private:
  FdCloseFunc close_;
  hsh::HashSet<int> fds_;
};

// The exit status a child reports when its program cannot be started.
constexpr int kExecFailed = 127;

// In the child: connect one pipe end to a standard descriptor.
void connect(int keep, int drop, int target) {
  ::close(drop);
  if (keep != target) {
    ::dup2(keep, target);
    ::close(keep);
  }
}

}  // namespace

int32_t subprocess_popen(const char* path, char* const* argv, SubprocessCommunicateFunc& comm,
                         SubprocessOpts opts) {
  OsFdCloser closer(::close);
  const bool want[3] = {(opts.pipes & 1) != 0, (opts.pipes & 2) != 0, (opts.pipes & 4) != 0};
  int fds[3][2] = {{-1, -1}, {-1, -1}, {-1, -1}};
  for (int i = 0; i < 3; ++i) {
    if (!want[i]) continue;
    if (::pipe(fds[i]) != 0) return -1;
    closer.add2(fds[i]);
  }
  const pid_t pid = ::fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    if (want[0]) connect(fds[0][0], fds[0][1], 0);
    if (want[1]) connect(fds[1][1], fds[1][0], 1);
    if (want[2]) connect(fds[2][1], fds[2][0], 2);
    if (opts.envp != nullptr && opts.search_path) {
      environ = const_cast<char**>(opts.envp);
      ::execvp(path, argv);
    } else if (opts.envp != nullptr) {
      ::execve(path, argv, opts.envp);
    } else if (opts.search_path) {
      ::execvp(path, argv);
    } else {
      ::execv(path, argv);
    }
    // Never return into the caller's code, nor run its exit handlers.
    ::_exit(kExecFailed);
  }
  if (want[0]) closer.close_one(fds[0][0]);
  if (want[1]) closer.close_one(fds[1][1]);
  if (want[2]) closer.close_one(fds[2][1]);
  // From here on the parent's ends belong to the communicate function.
  closer.release_all();
  const int32_t result = comm(fds[0][1], fds[1][0], fds[2][0]);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // A child killed by a signal has no exit status: report it as a shell
  // does, 128 plus the signal, never as a success.
  const int32_t exit_status = WIFSIGNALED(status) ? 128 + WTERMSIG(status)
                              : WIFEXITED(status) ? WEXITSTATUS(status)
                                                  : 1;
  return result == 0 && exit_status != 0 ? exit_status : result;
}

FILE* open_fd(int fd, const char* mode) {
  return ::fdopen(fd, mode);
}

int get_fd(FILE* file) {
  return ::fileno(file);
}

int close_fd(int fd) {
  return ::close(fd);
}

}  // namespace brox::os
