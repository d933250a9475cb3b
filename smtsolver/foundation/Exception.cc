#include "smtsolver/foundation/Exception.h"

namespace brox {

Exception::Exception(const std::string& msg, bool raise) {
  msg_ << msg;
  if (raise) dump_msg_and_raise_assertion();
}

Exception::Exception(const Exception& other) : std::exception(other) {
  msg_ << other.get_msg();
}

Exception& Exception::operator=(const Exception& other) {
  if (this == &other) return *this;
  const std::string text = other.get_msg();
  msg_.str(std::string());
  msg_.clear();
  msg_ << text;
  return *this;
}

Exception::~Exception() = default;

const char* Exception::what() const noexcept {
  return get_msg().c_str();
}

const std::string& Exception::get_msg() const {
  try {
    cached_ = msg_.str();
  } catch (...) {
    cached_.clear();
  }
  return cached_;
}

void Exception::dump_msg_and_raise_assertion() {}

}  // namespace brox
