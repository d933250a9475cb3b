// What the engine is asked to prove, and the translations that bring a
// witness of a transformed model back to the model as it was loaded.
#ifndef IC3SMT_MODEL_PROPERTY_H
#define IC3SMT_MODEL_PROPERTY_H

#include <cstdint>
#include <memory>

#include "ic3smt/core/Common.h"

namespace brox::ic3 {

class ModelManager;

class Property {
 public:
  enum kind : int32_t { INVARIANT = 0, LIVENESS = 1 };
  enum status : int32_t { VIOLATED = 0, HOLDS = 1, UNKNOWN = 2 };

  Property(const Term_* formula, kind k) : formula(formula), property_kind(k) {}
  Property(const Property& other);
  Property& operator=(const Property& other);
  ~Property() = default;

  // Stores a copy of the witness and the loop-back index.
  void set_witness(const CubeList& w, int32_t loop);

  const Term_* formula;
  kind property_kind;
  status property_status = UNKNOWN;
  // Owned; null until a witness is set.
  std::unique_ptr<CubeList> witness;
  int32_t loopback = -1;
};

// One translation of the model manager's chain, newest first. The witness
// and loop-back index are rewritten in place; the result is not used by the
// model manager.
class PropertyWitnessBuilder {
 public:
  virtual ~PropertyWitnessBuilder() = default;
  virtual bool operator()(ModelManager& mm, const Property& p, CubeList& witness,
                          int32_t& loopback) = 0;

  PropertyWitnessBuilder* next_builder = nullptr;
};

}  // namespace brox::ic3

#endif
