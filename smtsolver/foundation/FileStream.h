// Standard streams over C stdio files the caller keeps open: the flat
// interface receives FILE handles, the solver reads and writes streams.
#ifndef SMTSOLVER_FOUNDATION_FILESTREAM_H
#define SMTSOLVER_FOUNDATION_FILESTREAM_H

#include <cstdio>
#include <istream>
#include <ostream>
#include <streambuf>

namespace brox {

// A failed read sets the reading stream's bad state, with the reason in errno;
// only the end of the file is end-of-file.
class file_inbuf : public std::streambuf {
 public:
  explicit file_inbuf(FILE* file);
  ~file_inbuf() override;
  file_inbuf(const file_inbuf&) = delete;
  file_inbuf& operator=(const file_inbuf&) = delete;

  FILE* get_file() const { return file_; }

 protected:
  int_type underflow() override;

 private:
  FILE* file_;
  char* buffer_;
  size_t size_;
};

class file_outbuf : public std::streambuf {
 public:
  explicit file_outbuf(FILE* file);
  ~file_outbuf() override;
  file_outbuf(const file_outbuf&) = delete;
  file_outbuf& operator=(const file_outbuf&) = delete;

  FILE* get_file() const { return file_; }

 protected:
  int sync() override;
  int_type overflow(int_type c) override;

 private:
  FILE* file_;
  char* buffer_;
  size_t size_;
};

class file_istream : public std::istream {
 public:
  explicit file_istream(FILE* file) : std::istream(nullptr), buf_(file) { rdbuf(&buf_); }
  ~file_istream() override = default;

 private:
  file_inbuf buf_;
};

class file_ostream : public std::ostream {
 public:
  explicit file_ostream(FILE* file) : std::ostream(nullptr), buf_(file) { rdbuf(&buf_); }
  ~file_ostream() override = default;

 private:
  file_outbuf buf_;
};

}  // namespace brox

#endif
