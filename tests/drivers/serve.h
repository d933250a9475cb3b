// One process of a test driver for many runs. Under the sanitizers a
// driver's start and exit (mapping the executable, registering its
// globals, the leak check's scan of its data) cost some 0.1 CPU-seconds,
// more than most runs of a differential harness, which makes hundreds of
// them; served, it pays them once.
//
//   driver ARGS...    one run, as always
//   driver --serve    one run per job read from standard input
//
// A job is NUL-terminated fields: the working directory, the files for
// the run's standard output and error, its arguments, then an empty
// field. The run sees its own streams, standard input /dev/null and a
// fresh getopt; its exit status follows on the server's standard output,
// one line a job. The leak check at the server's exit covers every run:
// its status is the harness's to check (tests/drivers/served.py).
#ifndef TESTS_DRIVERS_SERVE_H
#define TESTS_DRIVERS_SERVE_H

#include <fcntl.h>
#include <getopt.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace serve_detail {

// The next NUL-terminated field of the job stream; false at its end.
inline bool read_field(FILE* in, std::string* field) {
  field->clear();
  int c = 0;
  while ((c = getc(in)) != EOF && c != '\0') field->push_back(static_cast<char>(c));
  return c != EOF;
}

// Points the descriptor at the file, created afresh.
inline bool redirect(int fd, const std::string& path) {
  const int file = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (file < 0) return false;
  const bool ok = dup2(file, fd) == fd;
  close(file);
  return ok;
}

inline int serve(const char* program, int (*run_once)(int, char**)) {
  // The jobs and the replies keep descriptors of their own: 0, 1 and 2
  // belong to the runs.
  FILE* jobs = fdopen(dup(0), "r");
  FILE* replies = fdopen(dup(1), "w");
  const int saved_err = dup(2);
  const int null_in = open("/dev/null", O_RDONLY);
  if (jobs == nullptr || replies == nullptr || saved_err < 0 || null_in < 0 ||
      dup2(null_in, 0) != 0) {
    fprintf(stderr, "%s --serve: cannot set up its streams\n", program);
    return 2;
  }
  close(null_in);
  std::string cwd;
  std::string out;
  std::string err;
  while (read_field(jobs, &cwd) && read_field(jobs, &out) && read_field(jobs, &err)) {
    std::vector<std::string> words{program};
    std::string word;
    while (read_field(jobs, &word) && !word.empty()) words.push_back(word);
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    if (chdir(cwd.c_str()) != 0 || !redirect(1, out) || !redirect(2, err)) {
      dprintf(saved_err, "%s --serve: cannot start the job in %s\n", program, cwd.c_str());
      return 2;
    }
    optind = 0;  // glibc: a full reset of getopt's state
    const int status = run_once(static_cast<int>(words.size()), argv.data());
    fflush(nullptr);
    fprintf(replies, "%d\n", status);
    fflush(replies);
  }
  // What the exit prints (the leak check's report) goes to the server's
  // own standard error again.
  dup2(saved_err, 2);
  return 0;
}

}  // namespace serve_detail

// The driver's main: one run of run_once, or many with --serve.
inline int driver_main(int argc, char** argv, int (*run_once)(int, char**)) {
  if (argc == 2 && strcmp(argv[1], "--serve") == 0) return serve_detail::serve(argv[0], run_once);
  return run_once(argc, argv);
}

#endif  // TESTS_DRIVERS_SERVE_H
