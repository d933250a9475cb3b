// Reads a symbolic transition system from an SMT-LIB 2 script: either the
// VMT form, whose parts are terms annotated :init, :trans, :next,
// :invar-property, :live-property, :predicate, :param, :kzeno-time-var and
// :kzeno-bound, or a Horn problem ("(set-logic HORN)"), converted through
// the Horn manager. Reading happens in a private term manager; every
// delivered term is a copy in the target term manager. Failures are
// brox::Exception with the readers' messages; warnings go to the logger at
// level 2.
#ifndef IC3SMT_HORN_SMTMODELPARSER_H
#define IC3SMT_HORN_SMTMODELPARSER_H

#include <cstdint>
#include <istream>
#include <string>
#include <utility>
#include <vector>

#include "ic3smt/model/Property.h"
#include "smtsolver/terms/TermBank.h"

namespace brox {
class Logger;
class TermManager;
}  // namespace brox

namespace brox::ic3 {

class OptionsManager;

class SmtModelParser {
 public:
  SmtModelParser(Logger& logger, TermManager* tm, OptionsManager& om);

  void parse(std::istream& in);
  bool check_true_val(const std::string& key, const std::string& value);
  Logger& warn();

  Logger& logger;
  TermManager* tm;
  OptionsManager& om;
  const Term_* init;
  const Term_* trans;
  std::vector<std::pair<const Term_*, const Term_*>> statevars;
  std::vector<Property> properties;
  TermList params;
  TermList predicates;
  const Term_* time_var = nullptr;
  std::vector<std::pair<const Term_*, int32_t>> kzeno_bounds;
};

}  // namespace brox::ic3

#endif
