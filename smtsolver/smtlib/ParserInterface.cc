#include "smtsolver/smtlib/ParserInterface.h"

#include <cerrno>
#include <cstring>

#include "smtsolver/terms/TermManager.h"

namespace brox {

namespace {

// A stream that stops on a failed read did not reach the end of its text:
// reading on as if it had would answer for a part of the input only. The
// reason is the system's, from the read that failed.
[[noreturn]] void read_failed(int reason) {
  throw ParserInterface::error(std::string("cannot read input: ") +
                               std::strerror(reason != 0 ? reason : EIO));
}

}  // namespace

size_t ParserInterface::flex_get_input(std::istream* in, char* buf, size_t room) {
  size_t stored = 0;
  while (room > 0) {
    errno = 0;
    const std::streamsize got = in->readsome(buf + stored, static_cast<std::streamsize>(room));
    if (in->bad()) read_failed(errno);
    if (got > 0 || in->eof()) return stored + static_cast<size_t>(got > 0 ? got : 0);
    if (stored > 0) return stored;
    errno = 0;
    const int c = in->get();
    if (in->bad()) read_failed(errno);
    if (in->fail()) return stored;
    buf[stored++] = static_cast<char>(c);
    --room;
  }
  return stored;
}

uint64_t ParserInterface::sort_index(const std::string& digits) {
  uint64_t value = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return 0;
    value = value * 10 + static_cast<uint64_t>(c - '0');
    if (value > TermManager::max_sort_index) return 0;
  }
  return value;
}

}  // namespace brox
