/*
 * Makes copies of a property independent in their witness: the formula pointer is shared, but the
 * cube list is cloned because each object owns its own.
 */
#include "ic3smt/model/Property.h"

namespace brox::ic3 {

Property::Property(const Property& other)
    : formula(other.formula),
      property_kind(other.property_kind),
      property_status(other.property_status),
      witness(other.witness ? std::make_unique<CubeList>(*other.witness) : nullptr),
      loopback(other.loopback) {}

Property& Property::operator=(const Property& other) {
  if (this == &other) return *this;
  formula = other.formula;
  property_kind = other.property_kind;
  property_status = other.property_status;
  witness = other.witness ? std::make_unique<CubeList>(*other.witness) : nullptr;
  loopback = other.loopback;
  return *this;
}

void Property::set_witness(const CubeList& w, int32_t loop) {
  // Reusing the allocated list keeps its address, so a pointer to it taken earlier stays valid.
  if (witness) {
    *witness = w;
  } else {
    witness = std::make_unique<CubeList>(w);
  }
  loopback = loop;
}

}  // namespace brox::ic3
