// The receiver of the models that diversification finds, one model store
// at a time.
#ifndef SMTSOLVER_API_MODELFOUNDHOOK_H
#define SMTSOLVER_API_MODELFOUNDHOOK_H

#include "smtsolver/preprocessing/ModelStore.h"

namespace brox {

class ModelFoundHook {
 public:
  ModelFoundHook() = default;
  ModelFoundHook(const ModelFoundHook&) = delete;
  ModelFoundHook& operator=(const ModelFoundHook&) = delete;
  virtual ~ModelFoundHook() = default;

  // The (term, value) pairs of one model; true asks for another model.
  virtual bool operator()(ModelStore::ModelIterator begin, ModelStore::ModelIterator end) const = 0;
};

}  // namespace brox

#endif
