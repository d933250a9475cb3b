#include "smtsolver/opt/OptEnvironment.h"

namespace brox::opt {

ModelStore* OptEnvironment::build_model_store(bool full) {
  ModelStore* store = get_model_store();
  if (store == nullptr) throw error("model generation not enabled");
  if (store->get_state() == 0) compute_model();
  if (full && store->get_state() < 2) store->compute_full();
  ++store->refcount;
  return store;
}

void OptEnvironment::set_current_model(ModelStore* store) {
  ++store->refcount;
  reset_model();
  model_store = store;
}

}  // namespace brox::opt
