/*
 * Implements printf-style formatting extended with "%N", which prints a node through a master
 * printer. One walker reads the format, takes the arguments in order and sends the resulting
 * pieces to a sink, which writes either to a file or to a bounded buffer. Ordinary directives are
 * cut out one at a time and given to the C library. Node printing goes through two hooks that must
 * be installed first; until then nodes print as nothing.
 */
#include "korvu/core/utils/UtilsIO.h"

#include <cstdint>
#include <cstring>
#include <string>

#include "korvu/core/utils/invalid_code.h"
#include "korvu/core/utils/UtilsIO_private.h"
#include "korvu/core/utils/util.h"

namespace {
// Longest directive copied for the C library's formatter.
constexpr int kMaxDirective = 31;

// Process-wide: installed once by the node package.
UtilsIO_sprint_node_fun sprint_node_hook = nullptr;
UtilsIO_print_node_fun print_node_hook = nullptr;
}  // namespace

// Replaces both hooks at once; passing null turns the corresponding node printing off.
void UtilsIO_set_node_printers(UtilsIO_sprint_node_fun sprint, UtilsIO_print_node_fun print) {
  sprint_node_hook = sprint;
  print_node_hook = print;
}

// The walker releases the result with MMfree, so an installed hook must return a string allocated
// to match, or null for no text.
char* UtilsIO_sprint_node(MasterPrinter_ptr printer, node_ptr node) {
  return sprint_node_hook == nullptr ? nullptr : sprint_node_hook(printer, node);
}

int UtilsIO_print_node(MasterPrinter_ptr printer, FILE* file, node_ptr node) {
  return print_node_hook == nullptr ? 0 : print_node_hook(printer, file, node);
}

// Expects text[0] to be the percent sign and returns the directive's length including it and the
// conversion letter. For "%-5ld" it skips '-' and '5', notes the 'l' and stops at 'd', giving
// length 5, class integer and modifier L.
int UtilsIO_get_param_len(const char* text, UtilsIO_ParamClass* param_class,
                          UtilsIO_LengthModifier* modifier) {
  *modifier = UTILS_IO_MOD_NONE;
  for (int i = 1;; ++i) {
    switch (text[i]) {
      case 'd':
      case 'i':
      case 'o':
      case 'u':
      case 'x':
      case 'X':
        *param_class = UTILS_IO_PARAM_INTEGER;
        return i + 1;
      case 'c':
        *param_class = UTILS_IO_PARAM_CHARACTER;
        return i + 1;
      case 's':
        *param_class = UTILS_IO_PARAM_STRING;
        return i + 1;
      case 'p':
        *param_class = UTILS_IO_PARAM_POINTER;
        return i + 1;
      case 'e':
      case 'f':
      case 'g':
      case 'E':
      case 'F':
      case 'G':
        *param_class = UTILS_IO_PARAM_FLOATING;
        return i + 1;
      // The first 'h' gives H and a second one turns it into HH; 'l' works the same way below.
      case 'h':
        *modifier = *modifier == UTILS_IO_MOD_H ? UTILS_IO_MOD_HH : UTILS_IO_MOD_H;
        break;
      case 'l':
        *modifier = *modifier == UTILS_IO_MOD_L ? UTILS_IO_MOD_LL : UTILS_IO_MOD_L;
        break;
      case 'z':
        *modifier = UTILS_IO_MOD_Z;
        break;
      case 'L':
        *modifier = UTILS_IO_MOD_CAPITAL_L;
        break;
      // The end of the text must be caught here, or the scan would run past the string. 'N'
      // arrives here only when something stands between it and the percent sign, as in "%5N",
      // since the walker handles a plain "%N" itself.
      case '\0':
      case 'N':
      case 'j':
      case 'n':
        UTIL_REACHED_INVALID_CODE();
      default:
        break;  // flags, width, precision
    }
  }
}

// The value must have exactly the type the directive expects after argument promotion, because
// snprintf cannot check it.
template <typename T>
static std::string format_value(const char* directive, T value) {
  char small[128];
  int n = snprintf(small, sizeof(small), directive, value);
  if (n < 0) UTIL_REACHED_INVALID_CODE();
  // snprintf returns the length without the terminator, so up to 127 characters fit in the small
  // buffer. At 128 the text was cut, and it is formatted again into 129 bytes, whose last one is
  // then trimmed. Building from a length also keeps a zero byte printed by "%c".
  if (static_cast<size_t>(n) < sizeof(small)) return std::string(small, static_cast<size_t>(n));
  std::string big(static_cast<size_t>(n) + 1, '\0');
  snprintf(big.data(), big.size(), directive, value);
  big.resize(static_cast<size_t>(n));
  return big;
}

// Formats the directive at fmt (not "%N" or "%%") with its one argument.
static int format_directive(const char* fmt, va_list* args, std::string& out) {
  UtilsIO_ParamClass param_class;
  UtilsIO_LengthModifier modifier;
  int len = UtilsIO_get_param_len(fmt, &param_class, &modifier);
  // A longer directive has no sound meaning here: treat it as unsupported.
  if (len > kMaxDirective) UTIL_REACHED_INVALID_CODE();
  char directive[kMaxDirective + 1];
  // The copy ends the directive with a terminator; given fmt itself, snprintf would go on to
  // format the rest of the caller's text.
  memcpy(directive, fmt, static_cast<size_t>(len));
  directive[len] = '\0';

  switch (param_class) {
    case UTILS_IO_PARAM_INTEGER:
      if (modifier == UTILS_IO_MOD_NONE || modifier == UTILS_IO_MOD_H ||
          modifier == UTILS_IO_MOD_HH) {
        // Arguments narrower than int are promoted when passed through "...", so int is the right
        // type to fetch for "%hd" and "%hhd" too.
        out = format_value(directive, va_arg(*args, int));
      } else if (modifier == UTILS_IO_MOD_Z || modifier == UTILS_IO_MOD_L ||
                 modifier == UTILS_IO_MOD_LL) {
        // One fetch serves all three modifiers, which relies on long and size_t being as wide as
        // long long.
        out = format_value(directive, va_arg(*args, long long));
      } else {
        UTIL_REACHED_INVALID_CODE();
      }
      break;
    case UTILS_IO_PARAM_CHARACTER:
      if (modifier != UTILS_IO_MOD_NONE) UTIL_REACHED_INVALID_CODE();
      out = format_value(directive, va_arg(*args, int));
      break;
    case UTILS_IO_PARAM_STRING:
    case UTILS_IO_PARAM_POINTER:
      if (modifier != UTILS_IO_MOD_NONE) UTIL_REACHED_INVALID_CODE();
      out = format_value(directive, va_arg(*args, void*));
      break;
    case UTILS_IO_PARAM_FLOATING:
      if (modifier == UTILS_IO_MOD_NONE) {
        out = format_value(directive, va_arg(*args, double));
      } else if (modifier == UTILS_IO_MOD_CAPITAL_L) {
        out = format_value(directive, va_arg(*args, long double));
      } else {
        UTIL_REACHED_INVALID_CODE();
      }
      break;
  }
  return len;
}

// The list is passed by pointer so that arguments fetched in format_directive stay consumed when
// control returns here. Arguments must match the directives in number, order and type.
void utils_io_walk(MasterPrinter_ptr printer, const char* fmt, va_list* args, UtilsIOSink& sink) {
  std::string text;
  const char* p = fmt;
  while (*p != '\0') {
    if (*p != '%') {
      // A newline is sent as a piece of its own, so a sink can act at line ends. Otherwise the
      // piece runs up to the next '%' or newline and has at least one character, so the loop
      // always advances.
      size_t n = *p == '\n' ? 1 : strcspn(p, "%\n");
      sink.format_text(p, n);
      p += n;
      continue;
    }
    if (p[1] == '%') {
      sink.directive_text("%");
      p += 2;
    } else if (p[1] == 'N') {
      // "%N" needs a master printer: only the printer-taking forms accept it.
      if (printer == nullptr) UTIL_REACHED_INVALID_CODE();
      // The argument is fetched before printing is tried, so later directives stay aligned even
      // when the node yields no text.
      node_ptr node = va_arg(*args, node_ptr);
      char* printed = UtilsIO_sprint_node(printer, node);
      if (printed != nullptr) {
        sink.directive_text(printed);
        MMfree(printed);
      }
      p += 2;
    } else {
      p += format_directive(p, args, text);
      sink.directive_text(text);
    }
  }
}

namespace {
// Counts the bytes fwrite reports as written, so a failed or short write lowers the result. The
// file remains the caller's to flush and close.
class FileSink final : public UtilsIOSink {
 public:
  explicit FileSink(FILE* file) : file_(file) {}
  void format_text(const char* text, size_t n) override {
    written_ += static_cast<int>(fwrite(text, 1, n, file_));
  }
  void directive_text(const std::string& text) override {
    written_ += static_cast<int>(fwrite(text.data(), 1, text.size(), file_));
  }
  int written() const { return written_; }

 private:
  FILE* file_;
  int written_ = 0;
};

// Keeps what fits, always terminated when the size is above 0, and counts the full length
// regardless, as snprintf does. With size 4, the pieces "ab" and "cde" leave "abc" in the buffer
// and a full length of 5.
class BufferSink final : public UtilsIOSink {
 public:
  BufferSink(char* buffer, size_t size) : buffer_(buffer), size_(size) {
    if (size_ > 0) buffer_[0] = '\0';
  }
  void format_text(const char* text, size_t n) override { append(text, n); }
  void directive_text(const std::string& text) override { append(text.data(), text.size()); }
  int full_length() const { return static_cast<int>(full_); }

 private:
  void append(const char* text, size_t n) {
    full_ += n;
    // With size 0 the buffer is never touched and may be null; this test also keeps the
    // subtraction below from wrapping.
    if (size_ == 0) return;
    // One byte is reserved for the terminator, and stored_ never exceeds size_ - 1, so room cannot
    // go negative.
    size_t room = size_ - 1 - stored_;
    size_t take = n < room ? n : room;
    memcpy(buffer_ + stored_, text, take);
    stored_ += take;
    buffer_[stored_] = '\0';
  }
  char* buffer_;
  size_t size_;
  size_t stored_ = 0;
  size_t full_ = 0;
};
}  // namespace

int UtilsIO_node_vfprintf(MasterPrinter_ptr printer, FILE* file, const char* fmt, va_list args) {
  FileSink sink(file);
  va_list copy;
  // A va_list parameter may have decayed to a pointer on platforms where the type is an array, so
  // its address would not be a va_list pointer. The local copy has the proper type.
  va_copy(copy, args);
  utils_io_walk(printer, fmt, &copy, sink);
  va_end(copy);
  return sink.written();
}

int UtilsIO_node_fprintf(MasterPrinter_ptr printer, FILE* file, const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  int n = UtilsIO_node_vfprintf(printer, file, fmt, args);
  va_end(args);
  return n;
}

// A result of size or more means the text was cut; a buffer of the result plus 1 would hold it
// all.
int UtilsIO_node_vsnprintf(MasterPrinter_ptr printer, char* buffer, size_t size, const char* fmt,
                           va_list args) {
  BufferSink sink(buffer, size);
  va_list copy;
  va_copy(copy, args);
  utils_io_walk(printer, fmt, &copy, sink);
  va_end(copy);
  return sink.full_length();
}

int UtilsIO_node_snprintf(MasterPrinter_ptr printer, char* buffer, size_t size, const char* fmt,
                          ...) {
  va_list args;
  va_start(args, fmt);
  int n = UtilsIO_node_vsnprintf(printer, buffer, size, fmt, args);
  va_end(args);
  return n;
}
