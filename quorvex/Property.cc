/*
 * Gives each property its own copy of the optional witness and fairness lists, so changing one
 * property leaves its copies untouched. A null pointer means the list was never set, and copying
 * keeps that distinct from an empty list.
 */
#include "quorvex/Property.h"

namespace quorvex {

namespace {

template <class T>
void assign_list(std::unique_ptr<T>& to, const std::unique_ptr<T>& from) {
  if (&to == &from) return;
  if (!from) {
    to.reset();
    return;
  }
  // An existing list is overwritten in place, so a pointer from witness() or fairness() then sees
  // the new contents.
  if (!to) to.reset(new T());
  *to = *from;
}

}  // namespace

Property::Property(const Property& other)
    : literal_(other.literal_), kind_(other.kind_), status(other.status) {
  assign_list(witness_, other.witness_);
  assign_list(fairness_, other.fairness_);
}

Property& Property::operator=(const Property& other) {
  literal_ = other.literal_;
  kind_ = other.kind_;
  status = other.status;
  assign_list(witness_, other.witness_);
  assign_list(fairness_, other.fairness_);
  return *this;
}

void Property::set_witness(const Witness& w) {
  if (!witness_) witness_.reset(new Witness());
  *witness_ = w;
}

void Property::set_fairness(const Fairness& f) {
  if (!fairness_) fairness_.reset(new Fairness());
  *fairness_ = f;
}

}  // namespace quorvex
