// The format walk shared by the node-aware formatter and the output streams.
#ifndef KORVU_CORE_UTILS_UTILS_IO_PRIVATE_H
#define KORVU_CORE_UTILS_UTILS_IO_PRIVATE_H

#include <cstdarg>
#include <cstddef>
#include <string>

#include "korvu/core/utils/UtilsIO.h"

// Receives the pieces of a formatted text in order: runs of the format
// itself (either a single newline or text without one), and texts produced
// by a directive (a node, a value, "%").
class UtilsIOSink {
 public:
  virtual void format_text(const char* text, size_t n) = 0;
  virtual void directive_text(const std::string& text) = 0;

 protected:
  ~UtilsIOSink() = default;
};

// Walks the format, consuming one argument per directive. The va_list is
// taken by pointer so callers can go on using it afterwards.
void utils_io_walk(MasterPrinter_ptr printer, const char* fmt, va_list* args, UtilsIOSink& sink);

#endif
