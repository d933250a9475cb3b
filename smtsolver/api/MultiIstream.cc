/*
 * Serves the added buffers one character at a time, moving on for good when one ends, and reports
 * end of file after the last.
 */
#include "smtsolver/api/MultiIstream.h"

namespace brox {

void multi_inbuf::add(std::streambuf* b) {
  buffers.push_back(b);
}

multi_inbuf::int_type multi_inbuf::underflow() {
  while (current < buffers.size()) {
    const int_type c = buffers[current]->sbumpc();
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
      ch = traits_type::to_char_type(c);
      setg(&ch, &ch, &ch + 1);
      return c;
    }
    ++current;
  }
  return traits_type::eof();
}

}  // namespace brox
