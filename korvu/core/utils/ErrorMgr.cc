/*
 * Reports errors and decides how control leaves the failing code. Message functions write to the
 * error stream, and the fatal ones end in ErrorMgr_korvu_exit, which throws to the innermost
 * recovery point or, when there is none, ends the process. The manager also keeps the stack of
 * definitions being processed, printed with parse errors, builds and reads FAILURE nodes, and
 * records which warning tags are disabled. Hooks, the fallback line counter and the interrupt flag
 * are shared by the whole process, while the rest belongs to one manager.
 */
#include "korvu/core/utils/ErrorMgr.h"

#include <csignal>
#include <cstdarg>
#include <cstdint>
#include <utility>
#include <cstdlib>

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/opt/OptsHandler.h"
#include "korvu/core/utils/ErrorMgr_private.h"
#include "korvu/core/utils/StreamMgr.h"
#include "korvu/core/utils/UStringMgr.h"
#include "korvu/core/utils/UtilsIO.h"
#include "korvu/core/utils/assoc.h"
#include "korvu/core/utils/util.h"

namespace {
// The kinds a FAILURE node is built from.
constexpr int kFailureKind = 133;
constexpr int kColonKind = 158;

// Tag states; an absent tag is unknown.
constexpr intptr_t kTagDisabled = 1;
// Neither state is zero, because a null result from the table has to mean that the tag is absent.
constexpr intptr_t kTagEnabled = 2;

// Process-wide: installed once by the packages above this one.
ErrorMgrHooks hooks = {};
// The line counter used until the scanner installs its own.
int default_scanner_line = 0;

// Process-wide: set by the signal handler, which can reach no environment.
volatile sig_atomic_t interrupt_pending = 0;
}  // namespace

// Other packages fill in the fields through this pointer. A null field means not installed, and
// the code here tests for that before using it.
ErrorMgrHooks* ErrorMgr_hooks() {
  return &hooks;
}

static void error_mgr_finalize(Object_ptr object, void* dummy);

void Error_init(KorvuEnv_ptr env) {
  KorvuEnv_set_value(env, ENV_ERROR_MANAGER, ErrorMgr_create(env));
}

void Error_quit(KorvuEnv_ptr env) {
  ErrorMgr_destroy(static_cast<ErrorMgr_ptr>(KorvuEnv_remove_value(env, ENV_ERROR_MANAGER)));
}

ErrorMgr_ptr ErrorMgr_create(KorvuEnv_ptr env) {
  ErrorMgr_ptr self = ALLOC(ErrorMgr_TAG, 1);
  env_object_init(ENV_OBJECT(self), env);
  OBJECT(self)->finalize = error_mgr_finalize;
  self->depth = 0;
  self->interrupted = false;
  self->io_atoms = Stack_create();
  // The three managers are looked up once and kept, so they have to be in the environment before
  // Error_init runs. They are borrowed and not freed in the finalizer.
  self->options = static_cast<OptsHandler_ptr>(KorvuEnv_get_value(env, ENV_OPTS_HANDLER));
  self->streams = static_cast<StreamMgr_ptr>(KorvuEnv_get_value(env, ENV_STREAM_MANAGER));
  self->strings = static_cast<UStringMgr_ptr>(KorvuEnv_get_value(env, ENV_STRING_MGR));
  self->the_node = nullptr;
  self->tags = new_assoc();
  return self;
}

void ErrorMgr_destroy(ErrorMgr_ptr self) {
  Object_destroy(OBJECT(self), nullptr);
}

static void error_mgr_finalize(Object_ptr object, void*) {
  ErrorMgr_ptr self = ERROR_MGR(object);
  Stack_destroy(self->io_atoms);
  // The tags need no cleaner, since the values are small integers stored as pointers and the keys
  // come from the string manager.
  free_assoc(self->tags);
  env_object_deinit(ENV_OBJECT(self));
  MMfree(self);
}

StreamMgr_ptr ErrorMgr_get_stream_manager(ErrorMgr_ptr self) {
  return self->streams;
}
UStringMgr_ptr ErrorMgr_get_string_manager(ErrorMgr_ptr self) {
  return self->strings;
}
OptsHandler_ptr ErrorMgr_get_options_handler(ErrorMgr_ptr self) {
  return self->options;
}
void ErrorMgr_set_the_node(ErrorMgr_ptr self, node_ptr node) {
  self->the_node = node;
}
node_ptr ErrorMgr_get_the_node(ErrorMgr_ptr self) {
  return self->the_node;
}

// ---------------------------------------------------------------------------
// Helpers

MasterPrinter_ptr error_mgr_wff_printer(ErrorMgr_ptr self) {
  KorvuEnv_ptr env = EnvObject_get_environment(ENV_OBJECT(self));
  return static_cast<MasterPrinter_ptr>(KorvuEnv_get_value(env, ENV_WFF_PRINTER));
}

FILE* error_mgr_err_file(ErrorMgr_ptr self) {
  return StreamMgr_get_error_stream(self->streams);
}

OStream_ptr error_mgr_err_ostream(ErrorMgr_ptr self) {
  return StreamMgr_get_error_ostream(self->streams);
}

// Prints nothing when there is no error file.
void error_mgr_print_node(ErrorMgr_ptr self, node_ptr node) {
  FILE* file = error_mgr_err_file(self);
  if (file != nullptr) UtilsIO_print_node(error_mgr_wff_printer(self), file, node);
}

void error_mgr_print(ErrorMgr_ptr self, const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  OStream_nvprintf(error_mgr_err_ostream(self), error_mgr_wff_printer(self), fmt, args);
  va_end(args);
}

void error_mgr_flush(ErrorMgr_ptr self) {
  StreamMgr_flush_streams(self->streams);
}

// Gives the address and not the value, so error_mgr_set_scanner_line changes the scanner's own
// counter once one is installed.
static int* scanner_line_counter() {
  return hooks.scanner_line != nullptr ? hooks.scanner_line : &default_scanner_line;
}

int error_mgr_scanner_line(ErrorMgr_ptr) {
  return *scanner_line_counter();
}
void error_mgr_set_scanner_line(ErrorMgr_ptr, int line) {
  *scanner_line_counter() = line;
}

static bool has_option(ErrorMgr_ptr self, const char* name) {
  return self->options != nullptr && OptsHandler_is_option_registered(self->options, name);
}

// Returns the fallback when there is no options handler or the option is not registered, which
// lets errors be reported before the options exist. Enum options yield their numeric value.
int error_mgr_int_option(ErrorMgr_ptr self, const char* name, int fallback) {
  if (!has_option(self, name)) return fallback;
  if (OptsHandler_is_enum_option(self->options, name)) {
    return OptsHandler_get_enum_option_value(self->options, name);
  }
  return OptsHandler_get_int_option_value(self->options, name);
}

const char* error_mgr_string_option(ErrorMgr_ptr self, const char* name) {
  if (!has_option(self, name)) return nullptr;
  return OptsHandler_get_string_option_value(self->options, name);
}

// ---------------------------------------------------------------------------
// Recovery points

int ErrorMgr_new_long_jmp(ErrorMgr_ptr self) {
  if (self->depth >= ERROR_MGR_MAX_RECOVERY_POINTS) {
    // Does not return: it unwinds to the innermost point or ends the process, so depth never
    // passes the limit.
    ErrorMgr_internal_error(self, "ErrorMgr: at most %d nested recovery points are supported",
                            ERROR_MGR_MAX_RECOVERY_POINTS);
  }
  return self->depth++;
}

// Closes the innermost point when the guarded code ends normally. After a throw the point is
// already closed.
void ErrorMgr_cancel_long_jmp(ErrorMgr_ptr self) {
  if (self->depth > 0) --self->depth;
}

// Closes the given point together with those nested inside it: slot 1 at depth 3 leaves depth 1.
// When the throw has already lowered the depth to the slot, nothing changes.
void error_mgr_release_long_jmp(ErrorMgr_ptr self, int slot) {
  if (self->depth > slot) self->depth = slot;
}

// With no recovery point open this simply returns, and the caller has to go on by itself.
static void error_mgr_return_to_point(ErrorMgr_ptr self, bool interrupt) {
  if (self->depth < 1) return;
  self->interrupted = interrupt;
  // Lowered before the throw, so the exception carries the slot that ErrorMgr_new_long_jmp
  // returned for this point: at depth 3 it is 2. A second error raised while recovering then goes
  // to the next outer point.
  --self->depth;
  throw ErrorMgrRecovery{self->depth};
}

void ErrorMgr_long_jmp(ErrorMgr_ptr self) {
  error_mgr_return_to_point(self, false);
}

// Tells why the last recovery happened: true for an interrupt, false for an error.
bool ErrorMgr_returned_by_interrupt(ErrorMgr_ptr self) {
  return self->interrupted;
}

// Forgets the open points without unwinding to them.
void ErrorMgr_reset_long_jmp(ErrorMgr_ptr self) {
  self->depth = 0;
}

// Does nothing but set a flag, as it may run inside a signal handler. The throw happens later,
// when normal code calls ErrorMgr_check_interrupt.
void ErrorMgr_request_interrupt() {
  interrupt_pending = 1;
}

bool ErrorMgr_interrupt_pending() {
  return interrupt_pending != 0;
}

void ErrorMgr_check_interrupt(ErrorMgr_ptr self) {
  if (interrupt_pending == 0) return;
  // Cleared before the throw, so one request causes one unwinding and the recovery code is not
  // interrupted again by it.
  interrupt_pending = 0;
  error_mgr_return_to_point(self, true);
}

// ---------------------------------------------------------------------------
// Exits and framing

void ErrorMgr_korvu_exit_notice(ErrorMgr_ptr self, int status) {
  if (error_mgr_int_option(self, "verbose_level", 0) > 0) {
    const char* program = error_mgr_string_option(self, "program_name");
    StreamMgr_print_error(self->streams, "%s: exit(%d)\n", program != nullptr ? program : "",
                          status);
  }
  error_mgr_flush(self);
}

// Never returns. An open recovery point takes over on the first line, and the notice and exit are
// reached only without one.
void ErrorMgr_korvu_exit(ErrorMgr_ptr self, int status) {
  ErrorMgr_long_jmp(self);
  ErrorMgr_korvu_exit_notice(self, status);
  exit(status);
}

static void write_error_file(ErrorMgr_ptr self, const char* fmt, va_list args) {
  FILE* file = error_mgr_err_file(self);
  if (file != nullptr) vfprintf(file, fmt, args);
}

static void write_error_text(ErrorMgr_ptr self, const char* text) {
  FILE* file = error_mgr_err_file(self);
  if (file != nullptr) fputs(text, file);
}

void ErrorMgr_error_msg(ErrorMgr_ptr self, const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  write_error_file(self, fmt, args);
  va_end(args);
}

void ErrorMgr_warning_msg(ErrorMgr_ptr self, const char* fmt, ...) {
  write_error_text(self, "\n\n*** Warning *** \n");
  va_list args;
  va_start(args, fmt);
  write_error_file(self, fmt, args);
  va_end(args);
  write_error_text(self, "\n*** Warning *** \n\n");
}

void ErrorMgr_internal_error(ErrorMgr_ptr self, const char* fmt, ...) {
  // Pushes out pending output first, so that it appears ahead of the error text.
  error_mgr_flush(self);
  write_error_text(self, "\n\n*** internal error *** \n");
  va_list args;
  va_start(args, fmt);
  write_error_file(self, fmt, args);
  va_end(args);
  // Copes both with a missing hook and with a hook that returns null.
  const char* bug_report = hooks.bug_report_message != nullptr ? hooks.bug_report_message() : "";
  FILE* file = error_mgr_err_file(self);
  if (file != nullptr) {
    fprintf(file, "\n%s\n", bug_report != nullptr ? bug_report : "");
    fputs("Send a copy of this output and your input.\n", file);
  }
  ErrorMgr_korvu_exit(self, 1);
}

// Returns null when an input file is set, since errors are then located by file and line.
const char* ErrorMgr_built_subject(ErrorMgr_ptr self) {
  if (hooks.subject == nullptr || error_mgr_string_option(self, "input_file") != nullptr) {
    return nullptr;
  }
  return hooks.subject;
}

// Ignores the input file, so this can be true while ErrorMgr_built_subject returns null.
bool ErrorMgr_has_subject(ErrorMgr_ptr /*self*/) {
  return hooks.subject != nullptr;
}

ErrorMgrSubjectScope::ErrorMgrSubjectScope(std::string text)
    : text_(std::move(text)), saved_(hooks.subject) {
  // The hook points into text_, so it is valid only while this object lives. Scopes have to end in
  // reverse order of creation, because each destructor puts back the subject it found.
  hooks.subject = text_.c_str();
}

ErrorMgrSubjectScope::~ErrorMgrSubjectScope() {
  hooks.subject = saved_;
}

void ErrorMgr_start_parsing_err(ErrorMgr_ptr self) {
  error_mgr_flush(self);
  StreamMgr_print_error(self->streams, "\n");
  const char* subject = ErrorMgr_built_subject(self);
  if (subject != nullptr) {
    StreamMgr_print_error(self->streams, "%s: ", subject);
    return;
  }
  const char* input = error_mgr_string_option(self, "input_file");
  if (input != nullptr) {
    StreamMgr_print_error(self->streams, "file %s: ", input);
  } else {
    StreamMgr_print_error(self->streams, "file stdin: ");
  }
  const int line = error_mgr_scanner_line(self);
  if (line > 0) StreamMgr_print_error(self->streams, "line %d: ", line);
}

// Never returns, because it ends in ErrorMgr_korvu_exit.
void ErrorMgr_finish_parsing_err(ErrorMgr_ptr self) {
  StreamMgr_print_error(self->streams, "\n");
  ErrorMgr_print_io_atom_stack(self);
  ErrorMgr_korvu_exit(self, 1);
}

// The start of a parse-time error with a formatted message, followed by
// the node when one is given; an empty format writes nothing.
static void start_parse_error(ErrorMgr_ptr self, node_ptr node, const char* fmt, va_list args) {
  if (fmt == nullptr || fmt[0] == '\0') return;
  ErrorMgr_start_parsing_err(self);
  write_error_file(self, fmt, args);
  if (node != nullptr) error_mgr_print_node(self, node);
}

void ErrorMgr_rpterr(ErrorMgr_ptr self, const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  start_parse_error(self, nullptr, fmt, args);
  // Has to come before the next call, which leaves by a throw or by exit and would skip it.
  va_end(args);
  ErrorMgr_finish_parsing_err(self);
}

void ErrorMgr_rpterr_node(ErrorMgr_ptr self, node_ptr node, const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  start_parse_error(self, node, fmt, args);
  va_end(args);
  ErrorMgr_finish_parsing_err(self);
}

// Returns 0 for an unknown line, which the caller takes as a sign to print none.
static int node_line(node_ptr node) {
  return hooks.node_line != nullptr && node != nullptr ? hooks.node_line(node) : 0;
}

void ErrorMgr_print_io_atom_stack(ErrorMgr_ptr self) {
  // Prints the innermost definition first and empties the stack as it goes, so code that recovers
  // from the error does not start with stale entries.
  while (!Stack_is_empty(self->io_atoms)) {
    node_ptr atom = static_cast<node_ptr>(Stack_pop(self->io_atoms));
    StreamMgr_print_error(self->streams, "in definition of ");
    error_mgr_print_node(self, atom);
    const int line = node_line(atom);
    if (line != 0) StreamMgr_print_error(self->streams, " at line %d", line);
    StreamMgr_print_error(self->streams, "\n");
  }
}

// ---------------------------------------------------------------------------
// Context stack

void ErrorMgr_io_atom_push(ErrorMgr_ptr self, node_ptr node) {
  Stack_push(self->io_atoms, node);
}

node_ptr ErrorMgr_io_atom_pop(ErrorMgr_ptr self) {
  // Called only for its check: on an empty stack it raises an internal error and does not return,
  // so the pop below always has an entry.
  ErrorMgr_io_atom_head(self);
  return static_cast<node_ptr>(Stack_pop(self->io_atoms));
}

node_ptr ErrorMgr_io_atom_head(ErrorMgr_ptr self) {
  if (Stack_is_empty(self->io_atoms)) ErrorMgr_internal_error(self, "io_atom_pop: stack empty");
  return static_cast<node_ptr>(Stack_top(self->io_atoms));
}

bool ErrorMgr_io_atom_is_empty(ErrorMgr_ptr self) {
  return Stack_is_empty(self->io_atoms);
}

// ---------------------------------------------------------------------------
// FAILURE nodes

static node_ptr int_node(int value) {
  // The integer travels in the pointer's own bits, so such a node must never be dereferenced, only
  // read back with node_int.
  return reinterpret_cast<node_ptr>(static_cast<intptr_t>(value));
}

static int node_int(node_ptr node) {
  return static_cast<int>(reinterpret_cast<intptr_t>(node));
}

// Builds two nested nodes: the inner one holds the message text and the kind, the outer one holds
// the inner node and the line. The failure_get functions rely on this layout.
node_ptr ErrorMgr_failure_make(ErrorMgr_ptr self, const char* msg, FailureKind kind, int line) {
  if (hooks.find_node == nullptr) {
    ErrorMgr_internal_error(self, "ErrorMgr_failure_make: no node manager is installed");
  }
  KorvuEnv_ptr env = EnvObject_get_environment(ENV_OBJECT(self));
  void* node_mgr = KorvuEnv_get_value(env, ENV_NODE_MGR);
  node_ptr text = reinterpret_cast<node_ptr>(UStringMgr_find_string(self->strings, msg));
  node_ptr info = hooks.find_node(node_mgr, kColonKind, text, int_node(kind));
  return hooks.find_node(node_mgr, kFailureKind, info, int_node(line));
}

// The COLON node of a well-formed FAILURE node, else null.
static node_ptr failure_info(node_ptr failure) {
  if (failure == nullptr || hooks.node_kind == nullptr || hooks.node_left == nullptr) {
    return nullptr;
  }
  if (hooks.node_kind(failure) != kFailureKind) return nullptr;
  node_ptr info = hooks.node_left(failure);
  if (info == nullptr || hooks.node_kind(info) != kColonKind) return nullptr;
  return info;
}

const char* ErrorMgr_failure_get_msg(ErrorMgr_ptr, node_ptr failure) {
  node_ptr info = failure_info(failure);
  if (info == nullptr) return "Unknown";
  // Needs no test of node_left, because failure_info returns null when that hook is missing.
  return UStringMgr_get_string_text(reinterpret_cast<string_ptr>(hooks.node_left(info)));
}

FailureKind ErrorMgr_failure_get_kind(ErrorMgr_ptr, node_ptr failure) {
  node_ptr info = failure_info(failure);
  if (info == nullptr || hooks.node_right == nullptr) return FAILURE_UNSPECIFIED;
  return static_cast<FailureKind>(node_int(hooks.node_right(info)));
}

int ErrorMgr_failure_get_lineno(ErrorMgr_ptr, node_ptr failure) {
  if (failure == nullptr || hooks.node_right == nullptr) return 0;
  return node_int(hooks.node_right(failure));
}

void ErrorMgr_report_failure_node(ErrorMgr_ptr self, node_ptr failure) {
  // Done before the heading is written, because the heading takes its line from the scanner's
  // counter. The counter keeps this value afterwards.
  error_mgr_set_scanner_line(self, ErrorMgr_failure_get_lineno(self, failure));
  ErrorMgr_start_parsing_err(self);
  StreamMgr_print_error(self->streams, "%s\n", ErrorMgr_failure_get_msg(self, failure));
  ErrorMgr_finish_parsing_err(self);
}

// Only prints: unlike ErrorMgr_report_failure_node it returns to the caller and leaves the line
// counter and the definition stack alone.
void ErrorMgr_warning_failure_node(ErrorMgr_ptr self, node_ptr failure) {
  StreamMgr_print_error(self->streams, "WARNING: line: %d: %s\n",
                        ErrorMgr_failure_get_lineno(self, failure),
                        ErrorMgr_failure_get_msg(self, failure));
}

// ---------------------------------------------------------------------------
// Warning tags

static const void* tag_key(ErrorMgr_ptr self, const char* tag) {
  // Looks tags up by their interned string, so the same tag text leads to the same table entry.
  return UStringMgr_find_string(self->strings, tag);
}

void ErrorMgr_disable_tag(ErrorMgr_ptr self, const char* tag) {
  insert_assoc(self->tags, tag_key(self, tag), reinterpret_cast<void*>(kTagDisabled));
}

void ErrorMgr_enable_tag(ErrorMgr_ptr self, const char* tag) {
  const void* key = tag_key(self, tag);
  // Only a tag that was disabled before gets an entry here. An unknown tag stays unknown, which
  // already counts as enabled.
  if (find_assoc(self->tags, key) != nullptr) {
    insert_assoc(self->tags, key, reinterpret_cast<void*>(kTagEnabled));
  }
}

bool ErrorMgr_is_tag_enabled(ErrorMgr_ptr self, const char* tag) {
  void* state = find_assoc(self->tags, tag_key(self, tag));
  // Compares with the disabled state only, so unknown and enabled tags both give true.
  return reinterpret_cast<intptr_t>(state) != kTagDisabled;
}

// ---------------------------------------------------------------------------
// Fixed buffers

void error_check_buffer_write(int chars, size_t size, const char* file, int line,
                              const char* function) {
  if (chars < 0) {
    fflush(stdout);
    fprintf(stderr, "%s:%d:%s: Error in buffer writing", file, line, function);
    exit(5);
  }
  // Equality counts as overflow because the terminating null needs a byte: a buffer of 8 holds 7
  // characters. The cast is sound only after the negative case above has been dealt with.
  if (static_cast<size_t>(chars) >= size) {
    fflush(stdout);
    fprintf(stderr, "%s:%d:%s: String buffer overflow", file, line, function);
    exit(5);
  }
}
