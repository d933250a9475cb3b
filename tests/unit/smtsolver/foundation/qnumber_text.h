// A rational number from its text ("-3/4"), as the number tests write them.
#ifndef TESTS_UNIT_SMTSOLVER_FOUNDATION_QNUMBER_TEXT_H
#define TESTS_UNIT_SMTSOLVER_FOUNDATION_QNUMBER_TEXT_H

#include <string>

#include "smtsolver/foundation/QNumber.h"

namespace number_test {

inline brox::QNumber q(const std::string& text) {
  return brox::QNumber().from_str(text);
}

}  // namespace number_test

#endif  // TESTS_UNIT_SMTSOLVER_FOUNDATION_QNUMBER_TEXT_H
