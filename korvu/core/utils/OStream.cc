#include "korvu/core/utils/OStream.h"

#include <cstring>
#include <string>

#include "korvu/core/utils/UtilsIO_private.h"
#include "korvu/core/utils/invalid_code.h"
#include "korvu/core/utils/util.h"

struct OStream_TAG {
  FILE* file;
  int indent;
  bool split_newline;
  bool at_line_start;
};

static bool is_standard_stream(FILE* file) {
  return file == stdout || file == stderr;
}

static void close_unless_standard(FILE* file) {
  if (file != nullptr && !is_standard_stream(file)) fclose(file);
}

OStream_ptr OStream_create(FILE* file) {
  OStream_ptr self = ALLOC(OStream_TAG, 1);
  self->file = file;
  self->indent = 0;
  self->split_newline = true;
  self->at_line_start = true;
  return self;
}

OStream_ptr OStream_create_file(const char* path, bool append) {
  FILE* file = fopen(path, append ? "a" : "w");
  if (file == nullptr) {
    fprintf(stdout, "Unable to create file %s", path);
    UTIL_REACHED_INVALID_CODE();
  }
  return OStream_create(file);
}

OStream_ptr OStream_copy(OStream_ptr self) {
  OStream_ptr copy = ALLOC(OStream_TAG, 1);
  *copy = *self;
  return copy;
}

void OStream_destroy(OStream_ptr self) {
  OStream_flush(self);
  close_unless_standard(self->file);
  MMfree(self);
}

void OStream_destroy_safe(OStream_ptr self) {
  OStream_flush(self);
  MMfree(self);
}

FILE* OStream_get_stream(OStream_ptr self) {
  return self->file;
}

void OStream_set_stream(OStream_ptr self, FILE* file) {
  if (file == self->file) return;
  OStream_flush(self);
  close_unless_standard(self->file);
  self->file = file;
}

FILE* OStream_reset_stream(OStream_ptr self) {
  FILE* file = self->file;
  self->file = nullptr;
  return file;
}

void OStream_flush(OStream_ptr self) {
  if (self->file != nullptr) fflush(self->file);
}

void OStream_inc_indent_size(OStream_ptr self) {
  ++self->indent;
}
void OStream_dec_indent_size(OStream_ptr self) {
  --self->indent;
}
int OStream_get_indent_size(OStream_ptr self) {
  return self->indent;
}
void OStream_reset_indent_size(OStream_ptr self) {
  self->indent = 0;
}
void OStream_set_indent_size(OStream_ptr self, int n) {
  self->indent = n;
}
void OStream_set_split_newline(OStream_ptr self, bool split) {
  self->split_newline = split;
}

static void write_indent(OStream_ptr self) {
  for (int i = 0; i < self->indent; ++i) fputs("  ", self->file);
}

namespace {
// Indents before every piece written at the start of a line; only newlines
// of the format itself start a new line.
class IndentingSink final : public UtilsIOSink {
 public:
  explicit IndentingSink(OStream_ptr stream) : stream_(stream) {}
  void format_text(const char* text, size_t n) override {
    begin_piece();
    fwrite(text, 1, n, stream_->file);
    if (text[0] == '\n') stream_->at_line_start = true;
  }
  void directive_text(const std::string& text) override {
    begin_piece();
    fwrite(text.data(), 1, text.size(), stream_->file);
  }

 private:
  void begin_piece() {
    if (!stream_->at_line_start) return;
    write_indent(stream_);
    stream_->at_line_start = false;
  }
  OStream_ptr stream_;
};
}  // namespace

void OStream_nvprintf(OStream_ptr self, MasterPrinter_ptr printer, const char* fmt, va_list args) {
  if (self->file == nullptr) return;
  va_list copy;
  va_copy(copy, args);
  if (self->split_newline) {
    IndentingSink sink(self);
    utils_io_walk(printer, fmt, &copy, sink);
  } else {
    if (self->at_line_start) write_indent(self);
    if (printer != nullptr) {
      UtilsIO_node_vfprintf(printer, self->file, fmt, copy);
    } else {
      vfprintf(self->file, fmt, copy);
    }
    size_t len = strlen(fmt);
    self->at_line_start = len > 0 && fmt[len - 1] == '\n';
  }
  va_end(copy);
}

void OStream_vprintf(OStream_ptr self, const char* fmt, va_list args) {
  OStream_nvprintf(self, nullptr, fmt, args);
}

void OStream_printf(OStream_ptr self, const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  OStream_nvprintf(self, nullptr, fmt, args);
  va_end(args);
}

void OStream_nprintf(OStream_ptr self, MasterPrinter_ptr printer, const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  OStream_nvprintf(self, printer, fmt, args);
  va_end(args);
}
