// Base of every engine of the library and the list of engine names.
#ifndef QUORVEX_PROVER_H
#define QUORVEX_PROVER_H

#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "quorvex/AigManager.h"
#include "quorvex/Error.h"

namespace quorvex {

class Model;
class Options;

typedef std::vector<std::pair<std::string, std::string>> Stats;

// Appends (name, value) with times written to the millisecond.
template <class T>
void add_stat(Stats& stats, const std::string& name, T value);
template <>
void add_stat<double>(Stats& stats, const std::string& name, double value);

class Prover {
 public:
  class error : public MessageError {
   public:
    using MessageError::MessageError;
  };

  // Called at each new search depth; the result is ignored.
  class SearchBoundCallback {
   public:
    virtual ~SearchBoundCallback() = default;
    virtual bool operator()(int bound) const = 0;
  };

  // A parameter region found, or a completed cardinality layer; false stops
  // the search.
  class ParamRegionCallback {
   public:
    virtual ~ParamRegionCallback() = default;
    virtual bool operator()(const std::vector<literal>& region) const = 0;
    virtual bool operator()(int cardinality) const = 0;
  };

  typedef std::vector<std::vector<literal>> Rows;

  virtual ~Prover() = default;
  // 0 violated, 1 holds, 2 search bound reached, anything else unknown.
  virtual int prove() = 0;
  virtual std::vector<std::pair<std::string, std::string>> get_stats() = 0;
  // The engine stores the pointer; the installer keeps the object alive.
  virtual bool set_search_bound_callback(const SearchBoundCallback*) { return false; }
  virtual bool set_param_region_callback(ParamRegionCallback*) { return false; }
  // -2 no trace (out untouched), -1 finite trace, k >= 0 the step a lasso
  // loops back to.
  virtual int get_counterexample_trace(Rows* out) = 0;
  virtual bool get_final_invariant(Rows* out) = 0;
  // False for the engines whose proofs leave no invariant of the model
  // (bounded searches, induction, interpolation, liveness to safety):
  // get_final_invariant then fails by design, not by an error.
  virtual bool gives_invariant() const { return true; }
  virtual bool set_initial_clauses(const Rows&) { return false; }

  // A new engine for the algorithm name, owned by the caller; null for a
  // name outside getnames(). The engine copies opts and refers to model.
  static Prover* get(const std::string& name, const Options& opts, Model* model,
                     uint64_t prop_index);
  // The names accepted by "-a", in order.
  static std::vector<std::string> getnames();
};

}  // namespace quorvex

#endif
