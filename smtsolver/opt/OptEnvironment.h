// The optimizing environment: a solver environment whose searches read their
// services from it and whose model is handed to them by reference.
#ifndef SMTSOLVER_OPT_OPTENVIRONMENT_H
#define SMTSOLVER_OPT_OPTENVIRONMENT_H

#include "smtsolver/api/Environment.h"

namespace brox::opt {

class OptEnvironment : public Environment {
 public:
  using Environment::Environment;

  // The environment's model store, computed when needed, with one reference
  // added for the caller (who releases it). Throws "model generation not
  // enabled" when there is none.
  ModelStore* build_model_store(bool full);
  // Makes the store the current model, adding one reference; the previous
  // model is released.
  void set_current_model(ModelStore* store);
  void mark_interrupted() { interrupted = true; }
  // Null when preprocessing runs without one.
  ToplevelPropagator* get_toplevel_propagator() const { return toplevel_propagator; }
};

}  // namespace brox::opt

#endif
