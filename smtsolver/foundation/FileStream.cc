#include "smtsolver/foundation/FileStream.h"

#include <unistd.h>

#include <cerrno>
#include <ios>
#include <system_error>

namespace brox {

namespace {
constexpr size_t kBufferSize = 1024;

// A failed read is not the end of the file: the exception puts the stream in
// its bad state (the stream catches it), and errno keeps the reason for the
// stream's reader.
[[noreturn]] void read_failed() {
  const int reason = errno;
  std::ios_base::failure failure("read error", std::error_code(reason, std::system_category()));
  errno = reason;
  throw failure;
}
}  // namespace

file_inbuf::file_inbuf(FILE* file)
    : file_(file), buffer_(new char[kBufferSize]), size_(kBufferSize) {
  setg(buffer_, buffer_ + size_, buffer_ + size_);
}

file_inbuf::~file_inbuf() {
  delete[] buffer_;
}

file_inbuf::int_type file_inbuf::underflow() {
  if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
  const int fd = fileno(file_);
  if (fd != -1) {
    ssize_t n;
    do {
      n = ::read(fd, buffer_, size_);
    } while (n < 0 && errno == EINTR);
    if (n < 0) read_failed();
    if (n == 0) return traits_type::eof();
    setg(buffer_, buffer_, buffer_ + n);
  } else {
    const int c = fgetc(file_);
    if (c == EOF && ferror(file_)) read_failed();
    if (c == EOF) return traits_type::eof();
    buffer_[0] = static_cast<char>(c);
    setg(buffer_, buffer_, buffer_ + 1);
  }
  return traits_type::to_int_type(*gptr());
}

file_outbuf::file_outbuf(FILE* file)
    : file_(file), buffer_(new char[kBufferSize]), size_(kBufferSize) {
  setp(buffer_, buffer_ + size_);
}

file_outbuf::~file_outbuf() {
  sync();
  delete[] buffer_;
}

int file_outbuf::sync() {
  const size_t pending = static_cast<size_t>(pptr() - pbase());
  if (pending == 0) return 0;
  // On a short write the bytes stay pending so that nothing is lost silently.
  if (fwrite(pbase(), 1, pending, file_) < pending) return -1;
  fflush(file_);
  setp(buffer_, buffer_ + size_);
  return 0;
}

file_outbuf::int_type file_outbuf::overflow(int_type c) {
  if (sync() != 0) return traits_type::eof();
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  *pptr() = traits_type::to_char_type(c);
  pbump(1);
  return c;
}

}  // namespace brox
