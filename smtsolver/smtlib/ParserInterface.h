// What both SMT-LIB readers share: the interface, the error type, and the
// input routine of their scanners.
#ifndef SMTSOLVER_SMTLIB_PARSERINTERFACE_H
#define SMTSOLVER_SMTLIB_PARSERINTERFACE_H

#include <cstddef>
#include <cstdint>
#include <istream>
#include <string>

#include "smtsolver/foundation/Exception.h"

namespace brox {

class Term_;
class TermManager;

class ParserInterface {
 public:
  class error : public Exception {
   public:
    explicit error(const std::string& msg) : Exception(msg, true) {}
  };

  // The term manager is not owned; every sort, symbol and term read is made
  // in it.
  explicit ParserInterface(TermManager* mgr) : mgr(mgr) {}
  virtual ~ParserInterface() = default;

  // The formula of the whole text.
  virtual const Term_* parse(std::istream& in) = 0;
  virtual std::string get_logic() const = 0;
  // 0 unknown, 1 unsat, 2 sat.
  virtual int get_status() const = 0;

  // Stores what the stream has ready, waiting only for the first character;
  // returns the number of bytes stored (0 at the end of the input). A stream
  // whose read fails (bad state) throws error "cannot read input: " and the
  // system's reason.
  static size_t flex_get_input(std::istream* in, char* buf, size_t room);

  // The value of a sort index written as a decimal numeral; 0 when it is 0
  // or above the term manager's largest width, which no sort accepts.
  static uint64_t sort_index(const std::string& digits);

  TermManager* get_term_manager() const { return mgr; }

 protected:
  TermManager* mgr;
};

}  // namespace brox

#endif
