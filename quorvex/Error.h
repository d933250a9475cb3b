// The exceptions of the library carry a message text.
#ifndef QUORVEX_ERROR_H
#define QUORVEX_ERROR_H

#include <exception>
#include <string>
#include <utility>

namespace quorvex {

class MessageError : public std::exception {
 public:
  explicit MessageError(std::string msg) : msg_(std::move(msg)) {}
  const char* what() const noexcept override { return msg_.c_str(); }

 private:
  std::string msg_;
};

}  // namespace quorvex

#endif
