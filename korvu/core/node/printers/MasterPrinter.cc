// The master printer: dispatch to the printer walkers and the output
// channels they write through.

#include <cstring>
#include <string>

#include "korvu/core/node/node_env.h"
#include "korvu/core/node/printers/MasterPrinter_private.h"
#include "korvu/core/node/printers/PrinterBase.h"
#include "korvu/core/utils/invalid_code.h"
#include "korvu/core/utils/util.h"

static void master_printer_finalize(Object_ptr object, void* dummy);

MasterPrinter_ptr MasterPrinter_create(KorvuEnv_ptr env) {
  MasterPrinter_ptr self = ALLOC(MasterPrinter_TAG, 1);
  master_printer_init(self, env);
  return self;
}

void MasterPrinter_destroy(MasterPrinter_ptr self) {
  Object_destroy(OBJECT(self), nullptr);
}

void master_printer_init(MasterPrinter_ptr self, KorvuEnv_ptr env) {
  master_node_walker_init(MASTER_NODE_WALKER(self), env);
  // Assigned after the base initializer, so that destruction also releases the indentation stack
  // and the string buffer.
  OBJECT(self)->finalize = master_printer_finalize;
  self->streams = node_env_streams(env);
  self->stream_type = STREAM_TYPE_DEFAULT;
  self->stream.file = nullptr;  // the output stream, looked up at each write
  self->indent_stack = nullptr;
  self->indent_depth = 0;
  self->indent_capacity = 0;
  self->current_ofs = 0;
  self->sstream_cap = 1;
  // The buffer exists from the start, so the streamed string can be read before anything is
  // written and is then empty.
  self->sstream = ALLOC(char, 1);
  self->sstream[0] = '\0';
  self->sstream_len = 0;
  self->sstream_total = 0;
  self->sstream_grows = 0;
}

void master_printer_deinit(MasterPrinter_ptr self) {
  if (self->indent_stack != nullptr) MMfree(self->indent_stack);
  MMfree(self->sstream);
  master_node_walker_deinit(MASTER_NODE_WALKER(self));
}

static void master_printer_finalize(Object_ptr object, void*) {
  MasterPrinter_ptr self = MASTER_PRINTER(object);
  master_printer_deinit(self);
  MMfree(self);
}

// The first registered printer that accepts n prints it. Nonzero is success, here and in the rest
// of the printing functions.
int master_printer_print_node(MasterPrinter_ptr self, node_ptr n, int priority) {
  NodeList_ptr walkers = MASTER_NODE_WALKER(self)->walkers;
  for (ListIter_ptr it = NodeList_get_first_iter(walkers); !ListIter_is_end(it);
       it = ListIter_get_next(it)) {
    NodeWalker_ptr w = NODE_WALKER(NodeList_get_elem_at(walkers, it));
    if (NodeWalker_can_handle(w, n)) return PrinterBase_print_node(PRINTER_BASE(w), n, priority);
  }
  return 1;  // nobody prints this kind: nothing to write
}

int MasterPrinter_print_node(MasterPrinter_ptr self, node_ptr n) {
  return master_printer_print_node(self, n, 0);
}

// Keeps the buffer and the growth statistics, so later texts reuse the space already obtained.
static void master_printer_clear_string(MasterPrinter_ptr self) {
  self->sstream[0] = '\0';
  self->sstream_len = 0;
}

static ErrorMgr_ptr master_printer_errmgr(MasterPrinter_ptr self) {
  return node_env_error_mgr(node_env_of(self));
}

// The environment's streams are asked for on each call, so a redirection takes effect at the next
// write. The string and function channels have no file and give null.
static FILE* master_printer_file(MasterPrinter_ptr self) {
  switch (self->stream_type) {
    case STREAM_TYPE_DEFAULT:
    case STREAM_TYPE_STDOUT:
      return StreamMgr_get_output_stream(self->streams);
    case STREAM_TYPE_STDERR:
      return StreamMgr_get_error_stream(self->streams);
    case STREAM_TYPE_FILE:
      return self->stream.file;
    default:
      return nullptr;
  }
}

// Appends text to the string channel; the capacity grows by the need plus
// the average of earlier requests, so small appends rarely reallocate.
static void master_printer_append(MasterPrinter_ptr self, const char* text, size_t k) {
  const uint64_t new_len = self->sstream_len + k;
  // Equality must grow too, since the terminator needs one byte beyond new_len.
  if (new_len >= self->sstream_cap) {
    self->sstream_total += new_len;
    self->sstream_grows++;
    // The average includes the present request. From capacity 1, appending 5 bytes gives 5 + 5/1 +
    // 1 = 11; 5 more bytes fit; 2 more need 12, giving 12 + 17/2 + 1 = 21.
    self->sstream_cap = new_len + self->sstream_total / self->sstream_grows + 1;
    self->sstream = REALLOC(char, self->sstream, self->sstream_cap);
  }
  memcpy(self->sstream + self->sstream_len, text, k);
  self->sstream_len = new_len;
  self->sstream[new_len] = '\0';
}

// Takes a terminated piece together with its length. Returns 0 when the channel fails, which stops
// the printing in progress.
static int master_printer_write(MasterPrinter_ptr self, const char* piece, size_t len) {
  switch (self->stream_type) {
    case STREAM_TYPE_STRING:
      if (len > 0) master_printer_append(self, piece, len);
      return 1;
    case STREAM_TYPE_FUNCTION:
      // Empty pieces are passed on as well: printing a text that ends in a newline calls the
      // function a last time with an empty string.
      return self->stream.function.func(piece, self->stream.function.argument);
    case STREAM_TYPE_DEFAULT:
    case STREAM_TYPE_STDOUT:
    case STREAM_TYPE_STDERR:
    case STREAM_TYPE_FILE: {
      if (len == 0) return 1;
      FILE* file = master_printer_file(self);
      if (file == nullptr) return 0;
      // The text goes through a %s format so that percent signs in it are printed as they are.
      return fprintf(file, "%s", piece) >= 0;
    }
  }
  ErrorMgr_internal_error(master_printer_errmgr(self),
                          "MasterPrinter::set_stream_type: Invalid stream type\n");
  return 0;
}

// Splits the text at newlines and starts each new line at the column on top of the indentation
// stack. With 4 on top, "ab\ncd" is written as "ab", a newline, four single spaces and "cd", and
// current_ofs ends at 6. After a failure, the pieces already written stay in the channel.
int MasterPrinter_print_string(MasterPrinter_ptr self, const char* str) {
  const char* piece = str;
  // Each piece is copied so that the channels receive terminated texts.
  std::string buffer;
  while (true) {
    const char* nl = strchr(piece, '\n');
    const size_t len = nl == nullptr ? strlen(piece) : static_cast<size_t>(nl - piece);
    buffer.assign(piece, len);
    if (!master_printer_write(self, buffer.c_str(), len)) return 0;
    // Counts bytes, so a character of several bytes moves the column by more than one.
    self->current_ofs += static_cast<int>(len);
    if (nl == nullptr) break;
    const int indent = self->indent_depth > 0 ? self->indent_stack[self->indent_depth - 1] : 0;
    if (!master_printer_write(self, "\n", 1)) return 0;
    for (int i = 0; i < indent; ++i) {
      if (!master_printer_write(self, " ", 1)) return 0;
    }
    self->current_ofs = indent;
    piece = nl + 1;
  }
  return 1;
}

// For a function channel arg must not be null. A null arg or file is accepted for a file channel,
// whose nonempty writes then fail. The file selected before is not closed here.
void MasterPrinter_set_stream_type(MasterPrinter_ptr self, StreamType type,
                                   const StreamTypeArg* arg) {
  switch (type) {
    case STREAM_TYPE_DEFAULT:
    case STREAM_TYPE_STDOUT:
    case STREAM_TYPE_STDERR:
      self->stream.file = nullptr;
      break;
    case STREAM_TYPE_STRING:
      // Selecting the string channel again keeps the text gathered so far; only a switch from
      // another channel starts empty.
      if (self->stream_type != STREAM_TYPE_STRING) master_printer_clear_string(self);
      break;
    case STREAM_TYPE_FILE:
      self->stream.file = arg == nullptr ? nullptr : arg->file;
      break;
    case STREAM_TYPE_FUNCTION:
      self->stream.function.func = arg->function.func;
      self->stream.function.argument = arg->function.argument;
      break;
    default:
      ErrorMgr_internal_error(master_printer_errmgr(self),
                              "MasterPrinter::set_stream_type: Invalid stream type\n");
  }
  // Set last, because the string case above compares against the previous type.
  self->stream_type = type;
}

StreamType MasterPrinter_get_stream_type(const MasterPrinter_ptr self) {
  return self->stream_type;
}

// Sets the starting column, with negative values taken as 0, and drops leftover indentation
// levels. The channel stays selected, and text already sent to a file or function is unaffected.
void MasterPrinter_reset_stream(MasterPrinter_ptr self, int initial_offset) {
  self->current_ofs = initial_offset >= 0 ? initial_offset : 0;
  self->indent_depth = 0;
  switch (self->stream_type) {
    case STREAM_TYPE_STRING:
      master_printer_clear_string(self);
      break;
    case STREAM_TYPE_DEFAULT:
    case STREAM_TYPE_STDOUT:
    case STREAM_TYPE_STDERR:
    case STREAM_TYPE_FILE:
    case STREAM_TYPE_FUNCTION:
      break;
    default:
      UTIL_REACHED_INVALID_CODE();
  }
}

void MasterPrinter_close_stream(MasterPrinter_ptr self) {
  switch (self->stream_type) {
    case STREAM_TYPE_STRING:
      master_printer_clear_string(self);
      break;
    case STREAM_TYPE_FILE:
      // The environment's own output and error streams may have been selected as files; they
      // belong to the stream manager and must stay open.
      if (self->stream.file != nullptr &&
          self->stream.file != StreamMgr_get_output_stream(self->streams) &&
          self->stream.file != StreamMgr_get_error_stream(self->streams)) {
        fclose(self->stream.file);
      }
      break;
    case STREAM_TYPE_DEFAULT:
    case STREAM_TYPE_STDOUT:
    case STREAM_TYPE_STDERR:
    case STREAM_TYPE_FUNCTION:
      break;
    default:
      UTIL_REACHED_INVALID_CODE();
  }
  // The printer falls back to the default channel, so it can be used again at once and holds no
  // pointer to the closed file.
  self->stream.file = nullptr;
  self->stream_type = STREAM_TYPE_DEFAULT;
}

// The default channel reports success without flushing, although it writes to the same stream as
// STREAM_TYPE_STDOUT, which is flushed.
int MasterPrinter_flush_stream(MasterPrinter_ptr self) {
  switch (self->stream_type) {
    case STREAM_TYPE_DEFAULT:
    case STREAM_TYPE_STRING:
    case STREAM_TYPE_FUNCTION:
      return 1;
    case STREAM_TYPE_STDOUT:
    case STREAM_TYPE_STDERR:
    case STREAM_TYPE_FILE: {
      FILE* file = master_printer_file(self);
      return file == nullptr ? 0 : fflush(file) == 0;
    }
    default:
      UTIL_REACHED_INVALID_CODE();
  }
}

// Points into the printer's own buffer: a later append may move it and a reset empties it, so a
// caller that keeps the text must copy it.
const char* MasterPrinter_get_streamed_string(const MasterPrinter_ptr self) {
  return self->sstream;
}

// Makes the current column the indentation of the lines that follow. After "abc" printed from
// column 0, later lines start at column 3 until the matching deindent.
int master_printer_indent(MasterPrinter_ptr self) {
  if (self->indent_depth == self->indent_capacity) {
    // The stack is allocated at the first use, with 8 entries, and doubles when full: 8, 16, 32.
    self->indent_capacity = self->indent_capacity == 0 ? 8 : 2 * self->indent_capacity;
    self->indent_stack = REALLOC(int, self->indent_stack, self->indent_capacity);
  }
  self->indent_stack[self->indent_depth++] = self->current_ofs;
  return 1;
}

// Must pair with an earlier master_printer_indent since the last reset, which empties the stack.
int master_printer_deindent(MasterPrinter_ptr self) {
  if (self->indent_depth == 0) {
    ErrorMgr_internal_error(master_printer_errmgr(self),
                            "printout failure: empty indentation stack!");
  }
  self->indent_depth--;
  return 1;
}

// ---------------------------------------------------------------------------

int print_node_indent_at(MasterPrinter_ptr printer, FILE* out, node_ptr n, int ofs) {
  StreamTypeArg arg;
  arg.file = out;
  MasterPrinter_set_stream_type(printer, STREAM_TYPE_FILE, &arg);
  // No padding is written for ofs: it only tells the printer at which column the output already
  // stands, which matters to indentation levels pushed later on that line.
  MasterPrinter_reset_stream(printer, ofs);
  // Flushes only after a successful print; a failure of either gives 0.
  return MasterPrinter_print_node(printer, n) && MasterPrinter_flush_stream(printer);
}

int print_node_indent(MasterPrinter_ptr printer, FILE* out, node_ptr n) {
  return print_node_indent_at(printer, out, n, 0);
}

int print_node(MasterPrinter_ptr printer, FILE* out, node_ptr n) {
  return print_node_indent_at(printer, out, n, 0);
}

char* sprint_node_indent_at(MasterPrinter_ptr printer, node_ptr n, int ofs) {
  MasterPrinter_set_stream_type(printer, STREAM_TYPE_STRING, nullptr);
  // This reset is what discards the previous text, because selecting a string channel that is
  // already active keeps it.
  MasterPrinter_reset_stream(printer, ofs);
  if (!MasterPrinter_print_node(printer, n) || !MasterPrinter_flush_stream(printer)) {
    return nullptr;
  }
  // Copied, so that the result survives the next use of the printer.
  return util_strsav(MasterPrinter_get_streamed_string(printer));
}

char* sprint_node_indent(MasterPrinter_ptr printer, node_ptr n) {
  return sprint_node_indent_at(printer, n, 0);
}

char* sprint_node(MasterPrinter_ptr printer, node_ptr n) {
  return sprint_node_indent_at(printer, n, 0);
}

// Needs a printer registered under key, as node_pkg_init provides. That shared printer is left on
// a file channel bound to the current output stream.
static int debug_print_with(KorvuEnv_ptr env, const char* key, node_ptr n) {
  MasterPrinter_ptr printer = MASTER_PRINTER(KorvuEnv_get_value(env, key));
  return print_node(printer, StreamMgr_get_output_stream(node_env_streams(env)), n);
}

int debug_print_node(KorvuEnv_ptr env, node_ptr n) {
  return debug_print_with(env, ENV_WFF_PRINTER, n);
}

int debug_print_sexp(KorvuEnv_ptr env, node_ptr n) {
  return debug_print_with(env, ENV_SEXP_PRINTER, n);
}
