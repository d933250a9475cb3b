// The preprocessor chain: each stage a child process started without a
// shell, connected to the next by a pipe.
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "korvu/core/cinit/KorvuCore.h"
#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/StreamMgr.h"

struct PreprocessorChain_TAG {
  FILE* stream;
  std::vector<pid_t> children;
};

static std::vector<std::string> split_words(const char* text) {
  std::vector<std::string> words;
  std::string t(text != nullptr ? text : "");
  size_t pos = 0;
  while ((pos = t.find_first_not_of(" \t\r\n", pos)) != std::string::npos) {
    size_t end = t.find_first_of(" \t\r\n", pos);
    if (end == std::string::npos) end = t.size();
    words.push_back(t.substr(pos, end - pos));
    pos = end;
  }
  return words;
}

// Starts one stage reading from input_fd (or from the file, named as its
// last argument) and returns the read end of its output, or -1.
static int start_stage(const std::vector<std::string>& call, const char* path, int input_fd,
                       pid_t* child) {
  int fds[2];
  if (pipe(fds) != 0) {
    if (input_fd >= 0) close(input_fd);
    return -1;
  }
  std::vector<char*> argv;
  for (const std::string& w : call) argv.push_back(const_cast<char*>(w.c_str()));
  // "-" makes a stage read its standard input, the previous stage's output.
  argv.push_back(const_cast<char*>(path != nullptr ? path : "-"));
  argv.push_back(nullptr);
  pid_t pid = fork();
  if (pid < 0) {
    close(fds[0]);
    close(fds[1]);
    if (input_fd >= 0) close(input_fd);
    return -1;
  }
  if (pid == 0) {
    if (input_fd >= 0) {
      dup2(input_fd, STDIN_FILENO);
      close(input_fd);
    }
    dup2(fds[1], STDOUT_FILENO);
    close(fds[0]);
    close(fds[1]);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  close(fds[1]);
  if (input_fd >= 0) close(input_fd);
  *child = pid;
  return fds[0];
}

PreprocessorChain_ptr Preprocessors_open_chain(KorvuEnv_ptr env, const char* pp_list,
                                               const char* path) {
  ErrorMgr_ptr errors = ERROR_MGR(KorvuEnv_get_value(env, ENV_ERROR_MANAGER));
  std::vector<std::vector<std::string>> calls;
  for (const std::string& name : split_words(pp_list)) {
    const char* call = get_preprocessor_call(env, name.c_str());
    if (call == nullptr) ErrorMgr_error_unknown_preprocessor(errors, name.c_str());
    calls.push_back(split_words(call));
  }
  if (calls.empty()) return nullptr;
  // The children must not inherit what is still buffered in our streams.
  StreamMgr_flush_streams(static_cast<StreamMgr_ptr>(KorvuEnv_get_value(env, ENV_STREAM_MANAGER)));
  fflush(nullptr);
  auto* chain = new PreprocessorChain_TAG();
  chain->stream = nullptr;
  int fd = -1;
  for (size_t i = 0; i < calls.size(); ++i) {
    pid_t child;
    fd = start_stage(calls[i], i == 0 ? path : nullptr, fd, &child);
    if (fd < 0) break;
    chain->children.push_back(child);
  }
  if (fd >= 0) chain->stream = fdopen(fd, "r");
  if (chain->stream == nullptr) {
    if (fd >= 0) close(fd);
    Preprocessors_close_chain(chain);
    return nullptr;
  }
  return chain;
}

FILE* Preprocessors_get_chain_stream(PreprocessorChain_ptr chain) {
  return chain->stream;
}

int Preprocessors_close_chain(PreprocessorChain_ptr chain) {
  if (chain->stream != nullptr) fclose(chain->stream);
  int result = 0;
  for (pid_t child : chain->children) {
    int status = 0;
    if (waitpid(child, &status, 0) < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      result = 1;
    }
  }
  delete chain;
  return result;
}
