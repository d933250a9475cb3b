// How the array engines reach the model values of the other theories: the
// theory manager implements it and installs it in the array front.
#ifndef SMTSOLVER_ARR_MODELCOMPUTER_H
#define SMTSOLVER_ARR_MODELCOMPUTER_H

#include <cstdint>

#include "smtsolver/terms/TermBank.h"

namespace brox {

class DataType;

namespace arr {

class ModelComputer {
 public:
  virtual ~ModelComputer() = default;
  // Rebuilds the theories' models when they are out of date; false when
  // they were current.
  virtual bool compute() = 0;
  // The model value of a term as a value term, or null.
  virtual const Term_* operator()(const Term_* t) = 0;
  // Makes an index or element term one whose model value the theories give.
  virtual void notify(const Term_* t) = 0;
  // A decision-level hint for a read, -1 for none.
  virtual int32_t get_hint(const Term_* t) = 0;
  // A default value of an array sort: a constant array.
  virtual const Term_* get_base_array_value(const DataType* array_sort) = 0;
};

}  // namespace arr
}  // namespace brox

#endif
