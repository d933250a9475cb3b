// An input stream that reads several stream buffers one after the other,
// with nothing between them. The buffers are not owned.
#ifndef SMTSOLVER_API_MULTIISTREAM_H
#define SMTSOLVER_API_MULTIISTREAM_H

#include <istream>
#include <streambuf>
#include <vector>

namespace brox {

class multi_inbuf : public std::streambuf {
 public:
  multi_inbuf() = default;
  void add(std::streambuf* buf);
  void clear() { buffers.clear(); }

 protected:
  int_type underflow() override;

 private:
  std::vector<std::streambuf*> buffers;
  size_t current = 0;
  char ch = 0;
};

class multi_istream : public virtual std::istream {
 public:
  multi_istream() : std::istream(nullptr) { rdbuf(&buf); }
  ~multi_istream() override { buf.clear(); }
  multi_istream(const multi_istream&) = delete;
  multi_istream& operator=(const multi_istream&) = delete;

  // Appended in reading order.
  void add(std::streambuf* b) { buf.add(b); }

 private:
  multi_inbuf buf;
};

}  // namespace brox

#endif
