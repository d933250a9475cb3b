// The interpreter proper: command and alias tables, splitting a line into
// commands and words, alias expansion, "$" interpolation, dispatch under a
// recovery point, the interrupt and flush signals, and the rc files.
#include <readline/readline.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>

#include "korvu/core/cinit/KorvuCore.h"
#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/Logger.h"
#include "korvu/core/utils/util.h"
#include "korvu/core/utils/utils.h"
#include "korvu/shell/cmd/cmdInt.h"

// An alias chain may expand at most this many times for one command.
static const int MAX_ALIAS_EXPANSIONS = 20;
// "$" references may nest this deep before the interpolation gives up.
static const int MAX_INTERPOLATION_DEPTH = 32;

// Process-wide state of the interpreter.
static char shell_char = '!';
static KorvuEnv_ptr interrupt_env = nullptr;
static StreamMgr_ptr flush_streams = nullptr;
// Set by the interrupt handler; turned into "Interrupt" by the dispatcher
// that catches the unwinding.
static volatile sig_atomic_t interrupt_seen = 0;

CmdTable* cmd_command_table(KorvuEnv_ptr env) {
  return static_cast<CmdTable*>(KorvuEnv_get_value(env, CMD_COMMAND_TABLE));
}

CmdAliasTable* cmd_alias_table(KorvuEnv_ptr env) {
  return static_cast<CmdAliasTable*>(KorvuEnv_get_value(env, CMD_ALIAS_TABLE));
}

CmdHistory* cmd_history(KorvuEnv_ptr env) {
  return static_cast<CmdHistory*>(KorvuEnv_get_value(env, CMD_HISTORY));
}

static bool cmd_batch(KorvuEnv_ptr env) {
  return OptsHandler_get_bool_option_value(node_env_options(env), "batch");
}

void cmd_poll_interrupt(KorvuEnv_ptr env) {
  ErrorMgr_check_interrupt(node_env_error_mgr(env));
}

void cmd_ignore_interrupts(KorvuEnv_ptr env) {
  if (!cmd_batch(env)) signal(SIGINT, SIG_IGN);
  ErrorMgr_ptr errors = node_env_error_mgr(env);
  if (ErrorMgr_interrupt_pending()) {
    ErrorMgr_protect(errors, [&] { ErrorMgr_check_interrupt(errors); });
  }
  interrupt_seen = 0;
}

CmdAliasDescr_t* cmd_alias_get(KorvuEnv_ptr env, const char* name) {
  CmdAliasTable* aliases = cmd_alias_table(env);
  auto it = aliases->find(name);
  return it == aliases->end() ? nullptr : it->second;
}

static void FlushBuffers(int) {
  if (flush_streams != nullptr) StreamMgr_flush_streams(flush_streams);
  signal(SIGUSR1, FlushBuffers);
}

// The handler only records the interrupt; the command's loops poll it and
// unwind to the command's recovery point, where it is reported.
static void sigterm(int) {
  interrupt_seen = 1;
  ErrorMgr_request_interrupt();
}

static void install_interrupt_handler() {
  struct sigaction action;
  memset(&action, 0, sizeof(action));
  action.sa_handler = sigterm;
  sigemptyset(&action.sa_mask);
  // No SA_RESTART: a blocking read returns so that the reader can poll.
  action.sa_flags = 0;
  sigaction(SIGINT, &action, nullptr);
}

void Cmd_Init(KorvuEnv_ptr env) {
  KorvuEnv_set_value(env, CMD_COMMAND_TABLE, new CmdTable());
  KorvuEnv_set_value(env, CMD_ALIAS_TABLE, new CmdAliasTable());
  KorvuEnv_set_value(env, CMD_HISTORY, new CmdHistory());
  KorvuEnv_set_flag(env, "cmdProfFileCreated", false);
  flush_streams = node_env_streams(env);
  signal(SIGUSR1, FlushBuffers);
  rl_readline_name = "Korvu";
  rl_completion_type = '!';
  rl_attempted_completion_function = command_completion;
  long start = util_cpu_time() + 1;
  KorvuEnv_set_value(env, "cmdStartTime", reinterpret_cast<void*>(static_cast<intptr_t>(start)));
}

void Cmd_End(KorvuEnv_ptr env) {
  auto* commands = static_cast<CmdTable*>(KorvuEnv_remove_value(env, CMD_COMMAND_TABLE));
  auto* aliases = static_cast<CmdAliasTable*>(KorvuEnv_remove_value(env, CMD_ALIAS_TABLE));
  auto* history = static_cast<CmdHistory*>(KorvuEnv_remove_value(env, CMD_HISTORY));
  KorvuEnv_remove_value(env, "cmdStartTime");
  KorvuEnv_remove_value(env, CMD_LAST_TIME);
  if (commands != nullptr) {
    for (auto& entry : *commands) CmdCommandFree(entry.second);
    delete commands;
  }
  if (aliases != nullptr) {
    for (auto& entry : *aliases) CmdAliasFree(entry.second);
    delete aliases;
  }
  if (history != nullptr) {
    for (auto it = history->rbegin(); it != history->rend(); ++it) FREE(*it);
    delete history;
  }
  if (flush_streams == node_env_streams(env)) flush_streams = nullptr;
  if (interrupt_env == env) interrupt_env = nullptr;
}

void Cmd_CommandAdd(KorvuEnv_ptr env, const char* name, PFI fn, int changes, bool reentrant) {
  CmdTable* commands = cmd_command_table(env);
  auto it = commands->find(name);
  if (it != commands->end()) {
    Logger_vlog(node_env_logger(env), node_env_options(env), 2, "warning: redefining '%s'\n", name);
    CmdCommandFree(it->second);
    commands->erase(it);
  }
  CommandDescr_t* descr = ALLOC(CommandDescr_t, 1);
  descr->name = util_strsav(name);
  descr->command_fp = fn;
  descr->changes_hmgr = changes;
  descr->reentrant = reentrant;
  (*commands)[name] = descr;
}

bool Cmd_CommandRemove(KorvuEnv_ptr env, const char* name) {
  CmdTable* commands = cmd_command_table(env);
  auto it = commands->find(name);
  if (it != commands->end()) {
    CmdCommandFree(it->second);
    commands->erase(it);
  }
  return true;
}

void Cmd_CommandRemoveAllBut(KorvuEnv_ptr env, const char** names) {
  CmdTable* commands = cmd_command_table(env);
  for (auto it = commands->begin(); it != commands->end();) {
    bool keep = false;
    for (const char** n = names; *n != nullptr && !keep; ++n) keep = it->first == *n;
    if (keep) {
      ++it;
    } else {
      CmdCommandFree(it->second);
      it = commands->erase(it);
    }
  }
}

bool Cmd_CommandDefined(KorvuEnv_ptr env, const char* name) {
  return Cmd_CommandGet(env, name) != nullptr;
}

CommandDescr_t* Cmd_CommandGet(KorvuEnv_ptr env, const char* name) {
  CmdTable* commands = cmd_command_table(env);
  auto it = commands->find(name);
  return it == commands->end() ? nullptr : it->second;
}

CommandDescr_t* CmdCommandCopy(CommandDescr_t* value) {
  CommandDescr_t* copy = ALLOC(CommandDescr_t, 1);
  *copy = *value;
  copy->name = util_strsav(value->name);
  return copy;
}

void CmdCommandFree(CommandDescr_t* value) {
  FREE(value->name);
  FREE(value);
}

int Cmd_command_not_available(KorvuEnv_ptr env, int, char** argv) {
  StreamMgr_print_error(node_env_streams(env), "Error: command %s is currently disabled\n",
                        argv[0]);
  return 1;
}

void CmdFreeArgv(int argc, char** argv) {
  for (int i = 0; i < argc; ++i) FREE(argv[i]);
  FREE(argv);
}

void CmdAliasFree(CmdAliasDescr_t* alias) {
  CmdFreeArgv(alias->argc, alias->argv);
  FREE(alias->name);
  FREE(alias);
}

static bool is_white(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// A single quote toggles the single-quote state outside double quotes,
// except that one directly after an "f" inside a word opens nothing: it is
// an ordinary character of the word. A quote always closes what it opened,
// so a quoted text may end in "f".
static bool toggles_single_quote(const char* start, const char* p, bool dq, bool sq) {
  if (*p != '\'' || dq) return false;
  return sq || !(p > start && p[-1] == 'f');
}

// Copies one scanned word without the quotes that toggled a state, every
// run of white space becoming one blank and leading white space dropped.
static char* copy_word(const char* start, const char* end) {
  std::string word;
  bool dq = false, sq = false;
  for (const char* p = start; p < end; ++p) {
    char c = *p;
    if (c == '"' && !sq) {
      dq = !dq;
      continue;
    }
    if (toggles_single_quote(start, p, dq, sq)) {
      sq = !sq;
      continue;
    }
    if (is_white(c)) {
      if (!word.empty() && word.back() != ' ') word += ' ';
      continue;
    }
    word += c;
  }
  return util_strsav(word.c_str());
}

const char* split_line(KorvuEnv_ptr env, const char* command, int* argc, char*** argv) {
  std::vector<char*> words;
  const char* p = command;
  for (;;) {
    while (is_white(*p)) ++p;
    const char* start = p;
    bool dq = false, sq = false;
    while (*p != '\0') {
      char c = *p;
      if (!dq && !sq && (is_white(c) || c == ';' || c == '#')) break;
      if (c == '"' && !sq) {
        dq = !dq;
      } else if (toggles_single_quote(start, p, dq, sq)) {
        sq = !sq;
      }
      ++p;
    }
    if (dq || sq) StreamMgr_print_error(node_env_streams(env), "ignoring unbalanced quote ...\n");
    if (p == start) break;
    words.push_back(copy_word(start, p));
  }
  *argc = static_cast<int>(words.size());
  *argv = ALLOC(char*, words.size() + 1);
  for (size_t i = 0; i < words.size(); ++i) (*argv)[i] = words[i];
  (*argv)[words.size()] = nullptr;
  if (*p == ';') return p + 1;
  if (*p == '#') return p + strlen(p);
  return p;
}

int apply_alias(KorvuEnv_ptr env, int* argcp, char*** argvp, int* loop) {
  StreamMgr_ptr streams = node_env_streams(env);
  bool self_referring = false;
  for (;;) {
    if (*argcp == 0 || self_referring) return 0;
    CmdAliasDescr_t* alias = cmd_alias_get(env, (*argvp)[0]);
    if (alias == nullptr) return 0;
    // Counted before expanding: an alias whose text runs itself as an
    // earlier command of a list ("a; a") recurses from inside the expansion.
    if (++*loop >= MAX_ALIAS_EXPANSIONS) {
      StreamMgr_print_error(streams, "error -- alias loop\n");
      return 1;
    }
    self_referring = strcmp(alias->argv[0], (*argvp)[0]) == 0;

    // A command of the expansion may redefine or remove this very alias:
    // its words are read from a copy.
    const std::vector<std::string> words(alias->argv, alias->argv + alias->argc);
    std::vector<char*> expanded;
    bool substituted = false;
    for (const std::string& word : words) {
      int changed;
      char* text = CmdHistorySubstitution(env, word.c_str(), &changed);
      if (text == nullptr) {
        for (char* w : expanded) FREE(w);
        return 1;
      }
      if (changed) substituted = true;
      // The substitution buffer is shared: work on a copy.
      std::string line(text);
      const char* rest = line.c_str();
      for (;;) {
        int c;
        char** v;
        const char* next = split_line(env, rest, &c, &v);
        if (*next == '\0') {
          for (int k = 0; k < c; ++k) expanded.push_back(v[k]);
          FREE(v);
          break;
        }
        // A complete command before the last one runs at once.
        int status = apply_alias(env, &c, &v, loop);
        if (status == 0) status = com_dispatch(env, c, v);
        CmdFreeArgv(c, v);
        if (status != 0) {
          for (char* w : expanded) FREE(w);
          return 1;
        }
        rest = next;
      }
    }
    // Words consumed through history references are not appended again.
    if (!substituted) {
      for (int i = 1; i < *argcp; ++i) expanded.push_back(util_strsav((*argvp)[i]));
    }
    CmdFreeArgv(*argcp, *argvp);
    *argcp = static_cast<int>(expanded.size());
    *argvp = ALLOC(char*, expanded.size() + 1);
    for (size_t i = 0; i < expanded.size(); ++i) (*argvp)[i] = expanded[i];
    (*argvp)[expanded.size()] = nullptr;
  }
}

static bool ends_name(char c) {
  return c == '/' || c == ':' || c == '\0';
}

// Options whose values refer to each other through "$" would recurse for
// ever: the depth is bounded and exceeding it fails the interpolation.
static bool interpolate(KorvuEnv_ptr env, const char* str, int depth, std::string* out) {
  StreamMgr_ptr streams = node_env_streams(env);
  if (depth > MAX_INTERPOLATION_DEPTH) {
    StreamMgr_print_error(streams,
                          "Variable references nested more than %d levels deep, "
                          "interpolation stopped\n",
                          MAX_INTERPOLATION_DEPTH);
    return false;
  }
  OptsHandler_ptr opts = node_env_options(env);
  const char* p = str;
  while (*p != '\0') {
    if (*p != '$') {
      *out += *p++;
      continue;
    }
    const char* name_start = p + 1;
    const char* q = name_start;
    while (!ends_name(*q)) {
      if (*q == '$') {
        StreamMgr_print_error(streams, "Cannot have nested $ signs, not found termination\n");
        *out += p;
        return true;
      }
      ++q;
    }
    std::string name(name_start, q - name_start);
    if (!name.empty() && OptsHandler_is_option_registered(opts, name.c_str())) {
      char* value = OptsHandler_get_string_representation_option_value(opts, name.c_str());
      bool ok = true;
      if (strchr(value, '$') != nullptr) {
        ok = interpolate(env, value, depth + 1, out);
      } else {
        *out += value;
      }
      FREE(value);
      if (!ok) return false;
    } else if (!name.empty()) {
      *out += std::string(p, q - p);
    }
    p = q;
  }
  return true;
}

char* variableInterpolationRecur(KorvuEnv_ptr env, const char* str) {
  std::string out;
  if (!interpolate(env, str, 0, &out)) return nullptr;
  return util_strsav(out.c_str());
}

int com_dispatch(KorvuEnv_ptr env, int argc, char** argv) {
  if (argc == 0) return 0;
  CommandDescr_t* descr = Cmd_CommandGet(env, argv[0]);
  StreamMgr_ptr streams = node_env_streams(env);
  if (descr == nullptr) {
    StreamMgr_print_error(streams, "unknown command '%s'\n", argv[0]);
    return 1;
  }
  bool batch = cmd_batch(env);
  if (!batch) {
    interrupt_env = env;
    install_interrupt_handler();
  }
  ErrorMgr_ptr errors = node_env_error_mgr(env);
  OptsHandler_ptr opts = node_env_options(env);
  int status = 1;
  bool completed = ErrorMgr_protect(errors, [&] {
    KorvuEnv_set_flag(env, "cmdreentrant", descr->reentrant);
    status = descr->command_fp(env, argc, argv);
    KorvuEnv_set_flag(env, "cmdreentrant", true);
    // An interrupt that no loop of the command polled still ends it.
    ErrorMgr_check_interrupt(errors);
    if (status == 0 && !KorvuEnv_get_flag(env, "cmdautoexec") &&
        OptsHandler_is_option_registered(opts, "autoexec")) {
      const char* autoexec = OptsHandler_get_string_option_value(opts, "autoexec");
      if (autoexec != nullptr) {
        std::string line(autoexec);
        KorvuEnv_set_flag(env, "cmdautoexec", true);
        status = Cmd_CommandExecute(env, line.c_str());
        KorvuEnv_set_flag(env, "cmdautoexec", false);
      }
    }
  });
  if (!completed) {
    status = 1;
    KorvuEnv_set_flag(env, "cmdautoexec", false);
    if (interrupt_seen) {
      interrupt_seen = 0;
      StreamMgr_print_output(streams, "Interrupt\n");
      if (!batch && !KorvuEnv_get_flag(env, "cmdreentrant")) {
        StreamMgr_print_error(streams,
                              "Warning: %s status may be not consistent. Use 'reset' command "
                              "if needed.\n",
                              KorvuCore_get_tool_name());
      }
    }
    KorvuEnv_set_flag(env, "cmdreentrant", true);
    // The interrupt handler stays installed until the next command line.
    return status;
  }
  // An interrupt that some inner recovery point already dealt with is not
  // this command's.
  interrupt_seen = 0;
  if (!batch) signal(SIGINT, SIG_IGN);
  return status;
}

// The shell character: the first character of "shell_char" when that option
// is registered (it then becomes the process-wide one).
static char current_shell_char(KorvuEnv_ptr env) {
  OptsHandler_ptr opts = node_env_options(env);
  if (OptsHandler_is_option_registered(opts, "shell_char")) {
    const char* c = OptsHandler_get_string_option_value(opts, "shell_char");
    if (c != nullptr && *c != '\0') shell_char = c[0];
  }
  return shell_char;
}

int Cmd_CommandExecute(KorvuEnv_ptr env, const char* command) {
  if (!cmd_batch(env)) signal(SIGINT, SIG_IGN);
  // The caller's text may live in a shared buffer that a nested command
  // overwrites: work on a copy.
  std::string line(command);
  const char* p = line.c_str();
  while (*p != '\0') {
    while (is_white(*p)) ++p;
    if (*p == '\0') break;
    if (*p == current_shell_char(env)) {
      StreamMgr_flush_streams(node_env_streams(env));
      int rc = system(p + 1);
      // A shell that could not be started must not read as a quit code.
      return rc < 0 ? 1 : rc;
    }
    int argc;
    char** argv;
    p = split_line(env, p, &argc, &argv);
    int loop = 0;
    int status = apply_alias(env, &argc, &argv, &loop);
    if (status != 0) {
      CmdFreeArgv(argc, argv);
      return status;
    }
    for (int i = 0; i < argc; ++i) {
      if (strchr(argv[i], '$') == nullptr) continue;
      char* word = variableInterpolationRecur(env, argv[i]);
      if (word == nullptr) {
        CmdFreeArgv(argc, argv);
        return 1;
      }
      FREE(argv[i]);
      argv[i] = word;
    }
    status = com_dispatch(env, argc, argv);
    CmdFreeArgv(argc, argv);
    if (status != 0) return status;
  }
  return 0;
}

int Cmd_SecureCommandExecute(KorvuEnv_ptr env, const char* command) {
  int status = 1;
  if (!ErrorMgr_protect(node_env_error_mgr(env),
                        [&] { status = Cmd_CommandExecute(env, command); })) {
    return 1;
  }
  return status;
}

// Runs "source -s" on the file. The words go to the dispatcher as they are:
// a name made into a command line was split at blanks, ";" and "#", lost its
// quotes (a library directory may hold both kinds) and had its "$" words
// interpolated.
static int source_silently(KorvuEnv_ptr env, const std::string& file) {
  char* argv[] = {util_strsav("source"), util_strsav("-s"), util_strsav(file.c_str()), nullptr};
  int status = com_dispatch(env, 3, argv);
  for (int i = 0; i < 3; ++i) FREE(argv[i]);
  return status;
}

int Cmd_Misc_KorvurcSource(KorvuEnv_ptr env) {
  const char* rc = KorvuCore_get_tool_rc_file_name();
  char* lib = CInit_KorvuObtainLibrary();
  std::string master = std::string(lib) + "/master" + rc;
  FREE(lib);
  source_silently(env, master);

  std::string home_rc = std::string("~/") + rc;
  char* home_file = util_tilde_expand(home_rc.c_str());
  bool home_exists = access(home_file, F_OK) == 0;
  bool cwd_exists = access(rc, F_OK) == 0;
  bool same = home_exists && cwd_exists && Utils_files_are_the_same(home_file, rc);
  FREE(home_file);
  int status = 0;
  if (same) {
    status = source_silently(env, home_rc);
  } else {
    if (home_exists) status = source_silently(env, home_rc);
    if (cwd_exists) status = source_silently(env, rc);
  }
  return status;
}
