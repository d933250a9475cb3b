// Base of every error of the solver's class-based components. The message is
// built like an output stream: construct from a text, insert further values,
// throw.
#ifndef SMTSOLVER_FOUNDATION_EXCEPTION_H
#define SMTSOLVER_FOUNDATION_EXCEPTION_H

#include <exception>
#include <sstream>
#include <string>
#include <type_traits>
#include <utility>

namespace brox {

class Exception : public std::exception {
 public:
  explicit Exception(const std::string& msg, bool raise = true);
  Exception(const Exception& other);
  Exception& operator=(const Exception& other);
  ~Exception() override;

  const char* what() const noexcept override;
  const std::string& get_msg() const;

  template <class T>
  Exception& operator<<(const T& value) {
    msg_ << value;
    return *this;
  }

 protected:
  // Hook for debugging builds that want to stop where an error is raised.
  void dump_msg_and_raise_assertion();

 private:
  std::ostringstream msg_;
  mutable std::string cached_;
};

// Stream insertion on a derived error keeps the derived type, so that
// `throw error("x") << 3;` throws the component's own class.
template <class E, class T>
requires std::is_base_of_v<Exception, std::remove_cvref_t<E>> &&
    (!std::is_same_v<std::remove_cvref_t<E>, Exception>)E&&
    operator<<(E&& e, const T& value) {
  static_cast<Exception&>(e) << value;
  return std::forward<E>(e);
}

}  // namespace brox

#endif
