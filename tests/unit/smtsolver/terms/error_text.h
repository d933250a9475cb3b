// The message of the error a call throws, or "<no error>".
#ifndef TESTS_UNIT_SMTSOLVER_TERMS_ERROR_TEXT_H
#define TESTS_UNIT_SMTSOLVER_TERMS_ERROR_TEXT_H

#include <functional>
#include <string>

#include "smtsolver/foundation/Exception.h"

template <class E = brox::Exception>
std::string error_of(const std::function<void()>& f) {
  try {
    f();
  } catch (const E& e) {
    return e.what();
  }
  return "<no error>";
}

#endif
