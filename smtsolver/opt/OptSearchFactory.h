// Turns a user's goal (minimize, maximize, minmax or maxmin of terms) into an
// objective and the search of its value domain. Each search made has one
// reference, the caller's; errors are solver exceptions and nothing is made
// when one is thrown.
#ifndef SMTSOLVER_OPT_OPTSEARCHFACTORY_H
#define SMTSOLVER_OPT_OPTSEARCHFACTORY_H

#include <cstdint>
#include <string>
#include <vector>

#include "smtsolver/opt/Objective.h"

namespace brox {

class DataType;
class OptModelFoundHook;
class TermManager;

namespace opt {

class OptEnvironment;
class OptSearch;

class OptSearchFactory {
 public:
  // The environment is not owned.
  explicit OptSearchFactory(OptEnvironment* env);
  OptSearchFactory(const OptSearchFactory&) = delete;
  OptSearchFactory& operator=(const OptSearchFactory&) = delete;
  virtual ~OptSearchFactory() = default;

  // An empty name gives the cost variable a fresh ".costN" name; signed only
  // matters for bit-vector objectives.
  OptSearch* make_minimize(const Term_* term, const std::string& name, bool is_signed);
  OptSearch* make_maximize(const Term_* term, const std::string& name, bool is_signed);
  // The least upper bound / greatest lower bound of the terms.
  OptSearch* make_minmax(const std::vector<const Term_*>& terms, const std::string& name,
                         bool is_signed);
  OptSearch* make_maxmin(const std::vector<const Term_*>& terms, const std::string& name,
                         bool is_signed);
  // Whether the terms share a sort, starting from `sort` (Real absorbs Int).
  bool have_compatible_type(const DataType* sort, const std::vector<const Term_*>& terms) const;
  const Term_* make_cost_var(const DataType* sort, const std::string& name);
  // Not owned; set on every search made from now on.
  void set_partial_model_handler(const OptModelFoundHook* handler) { model_handler = handler; }

 private:
  OptSearch* do_make_optsearch(opt::goal goal, const Term_* term, const std::string& name,
                               bool is_signed, const Term_* constraint);
  OptSearch* make_bounding(opt::goal goal, const std::vector<const Term_*>& terms,
                           const std::string& name, bool is_signed);
  // The sort every term fits in, starting from `sort`, or null.
  const DataType* common_type(const DataType* sort, const std::vector<const Term_*>& terms) const;

  OptEnvironment* env;
  TermManager* manager;
  const Term_* true_term;
  const OptModelFoundHook* model_handler = nullptr;
};

}  // namespace opt
}  // namespace brox

#endif
