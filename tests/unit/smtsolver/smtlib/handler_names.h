// The class name of an operator handler, for the tests that check which
// handler class serves an operator name.
#ifndef TESTS_UNIT_SMTSOLVER_SMTLIB_HANDLER_NAMES_H
#define TESTS_UNIT_SMTSOLVER_SMTLIB_HANDLER_NAMES_H

#include <cxxabi.h>

#include <cstdlib>
#include <string>
#include <typeinfo>

#include "smtsolver/smtlib/SmtLibTermParser.h"

// The demangled name without its namespaces.
inline std::string class_name_of(const brox::SmtLibTermParser::SymbolHandler* h) {
  int status = 0;
  char* d = abi::__cxa_demangle(typeid(*h).name(), nullptr, nullptr, &status);
  std::string out = d != nullptr ? d : "";
  std::free(d);
  return out.substr(out.rfind("::") + 2);
}

#endif
