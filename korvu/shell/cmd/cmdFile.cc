// Reading command lines (line editor or plain reader), history substitution,
// opening the files that commands name, and sending command output to a
// file or through the pager.
#include <readline/history.h>
#include <readline/readline.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/cinit/KorvuCore.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/StreamMgr.h"
#include "korvu/core/utils/util.h"
#include "korvu/core/utils/utils.h"
#include "korvu/shell/cmd/cmdInt.h"

// One substitution result of at most this many bytes (terminator included);
// longer results are refused rather than cut, so that a command is never
// run half substituted. Process-wide scratch of the interpreter.
static const size_t SUBSTITUTION_BUFFER_SIZE = 65536;
static char substitution_buffer[SUBSTITUTION_BUFFER_SIZE];
// A word selected with ":" is cut to 127 characters.
static const size_t WORD_BUFFER_SIZE = 128;

// Completion state: the command table of the environment that last read a
// line with the line editor. Process-wide, as the line editor's callbacks
// take no data of their own.
static CmdTable* completion_table = nullptr;
static size_t completion_index = 0;
static size_t completion_length = 0;

static char history_char(KorvuEnv_ptr env) {
  void* c = KorvuEnv_get_value(env, "cmdhistchr");
  return c == nullptr ? '%' : static_cast<char>(reinterpret_cast<intptr_t>(c));
}

static bool is_word_separator(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == ';';
}

static void trim_blanks(std::string& s) {
  size_t start = s.find_first_not_of(" \t");
  if (start == std::string::npos) {
    s.clear();
    return;
  }
  size_t end = s.find_last_not_of(" \t");
  s = s.substr(start, end - start + 1);
}

static void copy_line(char* buf, int size, const char* text) {
  size_t n = strlen(text);
  if (n > static_cast<size_t>(size - 1)) n = size - 1;
  memcpy(buf, text, n);
  buf[n] = '\0';
}

char* CmdFgetsFilec(KorvuEnv_ptr env, char* buf, int size, FILE* stream, const char* prompt) {
  StreamMgr_ptr streams = node_env_streams(env);
  if (stream == stdin && isatty(fileno(stdin))) {
    completion_table = cmd_command_table(env);
    // End of input from the line editor (end of file typed, or the terminal
    // gone) is end of input for the caller too: asking again would spin on
    // a closed terminal, and the interactive reader turns repeated ends into
    // a reminder and finally into quitting.
    char* line = readline(prompt != nullptr ? prompt : "");
    if (line == nullptr) return nullptr;
    std::string text(line);
    free(line);
    trim_blanks(text);
    if (!text.empty()) add_history(text.c_str());
    copy_line(buf, size, text.c_str());
    return buf;
  }
  if (prompt != nullptr) {
    StreamMgr_flush_streams(streams);
    std::string shown;
    char hc = history_char(env);
    for (const char* p = prompt; *p != '\0'; ++p) {
      if (*p == hc) {
        shown += std::to_string(cmd_history(env)->size() + 1);
      } else {
        shown += *p;
      }
    }
    ssize_t unused = write(STDOUT_FILENO, shown.data(), shown.size());
    (void)unused;
    fflush(StreamMgr_get_output_stream(streams));
  }
  for (;;) {
    clearerr(stream);
    if (fgets(buf, size, stream) != nullptr) return buf;
    // An interrupt during a read ends the command through the poll below.
    if (ferror(stream) && errno == EINTR) {
      cmd_poll_interrupt(env);
      continue;
    }
    return nullptr;
  }
}

namespace {

// The events of the history, oldest first; event n is entry n - 1.
struct Events {
  std::vector<char*>* h;
  int count() const { return static_cast<int>(h->size()); }
  const char* last() const { return h->empty() ? "" : h->back(); }
};

// Word n of a line (word 0 is the command), or false when there are fewer.
bool nth_word(const char* line, long long n, std::string* out) {
  const char* p = line;
  for (long long i = 0;; ++i) {
    while (*p != '\0' && is_word_separator(*p)) ++p;
    if (*p == '\0') return false;
    const char* start = p;
    while (*p != '\0' && !is_word_separator(*p)) ++p;
    if (i == n) {
      *out = std::string(start, p - start);
      return true;
    }
  }
}

// From the start of the last word to the end of the line.
std::string last_word_onwards(const char* line) {
  const char* end = line + strlen(line);
  while (end > line && is_word_separator(end[-1])) --end;
  const char* start = end;
  while (start > line && !is_word_separator(start[-1])) --start;
  return std::string(start);
}

// From the second word to the end of the line; empty when there is none.
std::string second_word_onwards(const char* line) {
  const char* p = line;
  while (*p != '\0' && is_word_separator(*p)) ++p;
  while (*p != '\0' && !is_word_separator(*p)) ++p;
  while (*p != '\0' && is_word_separator(*p)) ++p;
  return std::string(p);
}

// The decimal number at p, which is advanced past its digits. A number too
// large for the type reads as the largest one: it names no event and no
// word either way, where a narrowing would have named a small one.
long long read_number(const char** p) {
  char* end;
  long long n = strtoll(*p, &end, 10);
  *p = end;
  return n;
}

}  // namespace

static char* substitution_result(StreamMgr_ptr streams, const std::string& result) {
  if (result.size() >= SUBSTITUTION_BUFFER_SIZE) {
    StreamMgr_print_error(streams, "Line too long after history substitution\n");
    return nullptr;
  }
  memcpy(substitution_buffer, result.c_str(), result.size() + 1);
  return substitution_buffer;
}

char* CmdHistorySubstitution(KorvuEnv_ptr env, const char* line, int* changed) {
  StreamMgr_ptr streams = node_env_streams(env);
  *changed = 0;
  while (*line != '\0' && isspace(static_cast<unsigned char>(*line))) ++line;
  if (*line == '\0') return const_cast<char*>(line);
  Events events{cmd_history(env)};

  if (*line == '^') {
    const char* old_start = line + 1;
    const char* caret = strchr(old_start, '^');
    std::string last(events.last());
    size_t at =
        caret == nullptr ? std::string::npos : last.find(std::string(old_start, caret - old_start));
    if (at == std::string::npos) {
      StreamMgr_print_error(streams, "Modifier failed\n");
      return nullptr;
    }
    last.replace(at, caret - old_start, caret + 1);
    *changed = 1;
    return substitution_result(streams, last);
  }

  OptsHandler_ptr opts = node_env_options(env);
  if (OptsHandler_is_option_registered(opts, "history_char")) {
    const char* hc = OptsHandler_get_string_option_value(opts, "history_char");
    if (hc != nullptr && *hc != '\0') {
      KorvuEnv_set_or_replace_value(env, "cmdhistchr",
                                    reinterpret_cast<void*>(static_cast<intptr_t>(hc[0])));
    }
  }
  char hc = history_char(env);

  std::string result;
  bool touched = false;
  for (const char* p = line; *p != '\0';) {
    if (*p != hc) {
      result += *p++;
      continue;
    }
    if (!result.empty() && result.back() == '\\') {
      result.back() = hc;
      touched = true;
      ++p;
      continue;
    }
    if (events.count() == 0) {
      StreamMgr_print_error(streams, "Event %d not found\n", 0);
      return nullptr;
    }
    ++p;
    *changed = 1;
    touched = true;
    char sel = *p;
    if (sel == hc) {
      result += events.last();
      ++p;
    } else if (sel == '$') {
      result += last_word_onwards(events.last());
      ++p;
    } else if (sel == '*') {
      result += second_word_onwards(events.last());
      ++p;
    } else if (sel == '-') {
      ++p;
      if (!isdigit(static_cast<unsigned char>(*p))) {
        StreamMgr_print_error(streams, "Event %d not found\n", events.count() + 1);
        return nullptr;
      }
      long long n = read_number(&p);
      if (n < 1 || n > events.count()) {
        StreamMgr_print_error(streams, "Event %lld not found\n", events.count() - n + 1);
        return nullptr;
      }
      result += (*events.h)[events.count() - n];
    } else if (sel == ':') {
      ++p;
      long long n = 0;
      if (isdigit(static_cast<unsigned char>(*p))) n = read_number(&p);
      std::string word;
      if (!nth_word(events.last(), n, &word)) {
        StreamMgr_print_error(streams, "Bad %c arg selector\n", hc);
        return nullptr;
      }
      if (word.size() > WORD_BUFFER_SIZE - 1) word.resize(WORD_BUFFER_SIZE - 1);
      result += word;
    } else if (isdigit(static_cast<unsigned char>(sel))) {
      long long n = read_number(&p);
      if (n < 1 || n > events.count()) {
        StreamMgr_print_error(streams, "Event %lld not found\n", n);
        return nullptr;
      }
      result += (*events.h)[n - 1];
    } else {
      const char* start = p;
      while (*p != '\0' && !is_word_separator(*p)) ++p;
      std::string prefix(start, p - start);
      const char* found = nullptr;
      for (int i = events.count() - 1; i >= 0 && found == nullptr; --i) {
        if (strncmp((*events.h)[i], prefix.c_str(), prefix.size()) == 0) found = (*events.h)[i];
      }
      if (found == nullptr) {
        StreamMgr_print_error(streams, "Event not found: %s\n", prefix.c_str());
        return nullptr;
      }
      result += found;
    }
  }
  if (!touched) return const_cast<char*>(line);
  return substitution_result(streams, result);
}

FILE* Cmd_FileOpen(KorvuEnv_ptr env, const char* fileName, const char* mode, char** realFileName_p,
                   int silent) {
  char* real_name;
  FILE* fp;
  if (strcmp(fileName, "-") == 0) {
    bool write = strcmp(mode, "w") == 0;
    real_name = util_strsav(write ? "stdout" : "stdin");
    fp = write ? stdout : stdin;
  } else {
    real_name = nullptr;
    OptsHandler_ptr opts = node_env_options(env);
    if (strcmp(mode, "r") == 0 && OptsHandler_is_option_registered(opts, "open_path")) {
      const char* path = OptsHandler_get_string_option_value(opts, "open_path");
      if (path != nullptr) {
        char* lib = CInit_KorvuObtainLibrary();
        std::string list = std::string(path) + ":" + lib;
        FREE(lib);
        real_name = util_file_search(fileName, list.c_str(), "r");
      }
    }
    if (real_name == nullptr) real_name = util_tilde_expand(fileName);
    const bool directory = strcmp(mode, "r") == 0 && Utils_is_directory(real_name);
    if (directory && !silent) {
      ErrorMgr_report_directory(node_env_error_mgr(env), real_name);
    }
    fp = directory ? nullptr : fopen(real_name, mode);
    if (fp == nullptr && !directory && !silent) {
      StreamMgr_print_error(node_env_streams(env), "%s: %s\n", real_name, strerror(errno));
    }
  }
  if (realFileName_p != nullptr) {
    *realFileName_p = real_name;
  } else {
    FREE(real_name);
  }
  return fp;
}

char* command_completion_generator(const char* text, int state) {
  if (state == 0) {
    completion_index = 0;
    completion_length = strlen(text);
  }
  if (completion_table == nullptr) return nullptr;
  size_t i = 0;
  for (auto& entry : *completion_table) {
    if (i++ < completion_index) continue;
    ++completion_index;
    if (strncmp(entry.first.c_str(), text, completion_length) == 0) {
      // The line editor frees the candidates with free().
      return strdup(entry.first.c_str());
    }
  }
  return nullptr;
}

char** command_completion(const char* text, int start, int) {
  if (start != 0) return nullptr;
  return rl_completion_matches(text, command_completion_generator);
}

static const char* pager_name() {
  const char* pager = getenv("PAGER");
  return pager != nullptr ? pager : "more";
}

// A pager that quits early (or could not be started) closes the pipe's
// reading end: writing on must fail with EPIPE, not kill the tool. SIGPIPE
// is ignored while any pipe is open and restored when the last one closes:
// process-wide, as the signal's disposition is.
static int open_pipes = 0;
static struct sigaction saved_sigpipe;

FILE* CmdOpenPipe(KorvuEnv_ptr env, int) {
  const char* pager = pager_name();
  FILE* pipe = popen(pager, "w");
  if (pipe == nullptr) {
    StreamMgr_print_error(node_env_streams(env), "Unable to open pipe with \"%s\".\n", pager);
    return nullptr;
  }
  if (open_pipes++ == 0) {
    struct sigaction ignore = {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, &saved_sigpipe);
  }
  return pipe;
}

void CmdClosePipe(FILE* file) {
  pclose(file);
  if (open_pipes > 0 && --open_pipes == 0) sigaction(SIGPIPE, &saved_sigpipe, nullptr);
}

FILE* CmdOpenFile(KorvuEnv_ptr env, const char* filename) {
  if (filename == nullptr) {
    StreamMgr_print_error(node_env_streams(env), "CmdOpenFile: file name is NULL\n");
    return nullptr;
  }
  FILE* file = fopen(filename, "w");
  if (file == nullptr) {
    StreamMgr_print_error(node_env_streams(env), "Unable to open file \"%s\".\n", filename);
  }
  return file;
}

void CmdCloseFile(FILE* file) {
  fflush(file);
  fclose(file);
}

bool Cmd_Misc_open_pipe_or_file(KorvuEnv_ptr env, const char* dbg_file, FILE** outstream) {
  FILE* file = dbg_file != nullptr ? CmdOpenFile(env, dbg_file) : CmdOpenPipe(env, 0);
  *outstream = file;
  if (file == nullptr) return false;
  StreamMgr_set_output_stream(node_env_streams(env), file);
  return true;
}

int Cmd_Misc_set_global_out_stream(KorvuEnv_ptr env, const char* filename, FILE** prev) {
  FILE* file = filename != nullptr ? CmdOpenFile(env, filename) : CmdOpenPipe(env, 0);
  if (file == nullptr) {
    *prev = nullptr;
    return 1;
  }
  StreamMgr_ptr streams = node_env_streams(env);
  *prev = StreamMgr_reset_output_stream(streams);
  StreamMgr_set_output_stream(streams, file);
  return 0;
}

void Cmd_Misc_restore_global_out_stream(KorvuEnv_ptr env, bool is_file, FILE* prev) {
  StreamMgr_ptr streams = node_env_streams(env);
  FILE* current = StreamMgr_reset_output_stream(streams);
  if (current != nullptr) {
    if (is_file) {
      CmdCloseFile(current);
    } else {
      CmdClosePipe(current);
    }
  }
  StreamMgr_set_output_stream(streams, prev);
}
