/*
 * Runs an input through a chain of external preprocessors, each a child process whose output pipe
 * feeds the next, and leaves the last output as a stream in the chain. The caller reads that
 * stream and then closes the chain, which also reaps the children. A failed start releases what
 * was opened before the error is reported.
 */
#include "korvu/core/parser/parserPreprocess.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "korvu/core/cinit/KorvuCore.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/Logger.h"

extern char** environ;

// Runs of blanks give no empty words, and quotes are ordinary characters: "pp  -a 'b c'" splits
// into pp, -a, 'b and c'.
std::vector<std::string> Parser_split_blanks(const char* text) {
  std::vector<std::string> words;
  std::string word;
  for (const char* p = text; *p != '\0'; ++p) {
    if (*p == ' ' || *p == '\t') {
      if (!word.empty()) words.push_back(word);
      word.clear();
    } else {
      word.push_back(*p);
    }
  }
  if (!word.empty()) words.push_back(word);
  return words;
}

void Parser_close_preprocessors(ParserPreprocessors* chain) {
  // Closed before the wait: a child still writing to a full pipe then gets an error instead of
  // blocking forever, and this loop with it.
  if (chain->output != nullptr) fclose(chain->output);
  chain->output = nullptr;
  for (pid_t pid : chain->children) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }
  chain->children.clear();
}

// Closes what a failed start left open.
static void pp_cleanup(int input_fd, ParserPreprocessors* chain, void (*cleanup)()) {
  if (input_fd >= 0) close(input_fd);
  // A caller's cleanup replaces the default, so it has to close the chain itself.
  if (cleanup != nullptr)
    cleanup();
  else
    Parser_close_preprocessors(chain);
}

[[noreturn]] static void pp_fail(ErrorMgr_ptr errors, int input_fd, ParserPreprocessors* chain,
                                 void (*cleanup)(), const char* what) {
  pp_cleanup(input_fd, chain, cleanup);
  ErrorMgr_rpterr(errors, "error executing command \"%s\"", what);
}

// names must hold at least one entry. With two names and a path, the first command gets the path
// as its last argument, and the second gets "-" and reads the first one's output.
void Parser_open_preprocessors(KorvuEnv_ptr env, Logger_ptr logger, const char* path,
                               const std::vector<std::string>& names, bool quote_path, int* lineno,
                               ParserPreprocessors* chain, void (*cleanup)()) {
  ErrorMgr_ptr errors = node_env_error_mgr(env);
  OptsHandler_ptr opts = node_env_options(env);
  int input_fd = -1;  // the previous stage's output, or none
  for (size_t i = 0; i < names.size(); ++i) {
    const char* name = names[i].c_str();
    if (opt_verbose_level_gt(opts, 1)) Logger_log(logger, "Calling %s preprocessor\n", name);
    const char* call = get_preprocessor_call(env, name);
    if (call == nullptr) {
      pp_cleanup(input_fd, chain, cleanup);
      ErrorMgr_error_unknown_preprocessor(errors, name);
    }
    const bool reads_file = i == 0 && path != nullptr;
    std::vector<std::string> words = Parser_split_blanks(call);
    words.push_back(reads_file ? std::string(path) : std::string("-"));
    // This text serves the log and error messages only. The child gets the path as one separate
    // argument, with or without quote_path.
    std::string line = call;
    if (!reads_file)
      line += " -";
    else if (quote_path)
      line += std::string(" \"") + path + "\"";
    else
      line += std::string(" ") + path;
    if (opt_verbose_level_gt(opts, 2)) {
      Logger_log(logger, "\nInvoking the command: '%s'...\n", line.c_str());
    }
    *lineno = 1;
    int fds[2];
    // Close-on-exec keeps stray pipe ends out of the children, where an open write end would hide
    // the end of input from a reader; the dup2 copies stay open.
    if (pipe2(fds, O_CLOEXEC) != 0) pp_fail(errors, input_fd, chain, cleanup, line.c_str());
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (input_fd >= 0) posix_spawn_file_actions_adddup2(&actions, input_fd, STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    std::vector<char*> argv;
    // argv points into words, which must stay unchanged until the spawn.
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (input_fd >= 0) close(input_fd);
    // Taken over before rc is checked, so that pp_fail closes the new read end too.
    input_fd = fds[0];
    if (rc != 0) pp_fail(errors, input_fd, chain, cleanup, line.c_str());
    chain->children.push_back(pid);
  }
  chain->output = fdopen(input_fd, "r");
  if (chain->output == nullptr) pp_fail(errors, input_fd, chain, cleanup, names.back().c_str());
}
