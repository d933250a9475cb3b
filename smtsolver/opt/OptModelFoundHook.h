// The callbacks through which an embedding application watches an
// optimization: every model a search stores, and every Pareto point.
#ifndef SMTSOLVER_OPT_OPTMODELFOUNDHOOK_H
#define SMTSOLVER_OPT_OPTMODELFOUNDHOOK_H

#include "smtsolver/preprocessing/ModelStore.h"

namespace brox {

namespace opt {
class OptSearch;
}

class OptModelFoundHook {
 public:
  OptModelFoundHook() = default;
  OptModelFoundHook(const OptModelFoundHook&) = delete;
  OptModelFoundHook& operator=(const OptModelFoundHook&) = delete;
  virtual ~OptModelFoundHook() = default;

  // The search has just stored a model (read it with its `get_model`).
  virtual void model_found(opt::OptSearch* search) const = 0;
  // The environment's current model is a Pareto point; true asks for the next.
  virtual bool pareto_model(ModelStore::ModelIterator begin,
                            ModelStore::ModelIterator end) const = 0;
};

}  // namespace brox

#endif
