#include <initializer_list>

#include "korvu/core/opt/OptsHandler.h"
#include "tabri/core/qe/hybrid/qeHybrid.h"

namespace {

const char kPartitioning[] = "qe.hybrid.partitioning_enabled";
const char kDagostino[] = "qe.hybrid.dagostino_enabled";
const char kThreshold[] = "qe.hybrid.threshold_enabled";
const char kThresholdValue[] = "qe.hybrid.threshold_value";
const char kBackjumping[] = "qe.hybrid.backjumping_enabled";
const int kDefaultThreshold = 300;

}  // namespace

QeHybridOptions Qe_Hybrid_get_default() {
  return {false, false, false, kDefaultThreshold, false};
}

QeHybridOptions Qe_Hybrid_get_opts(OptsHandler_ptr opts) {
  return {OptsHandler_get_bool_option_value(opts, kPartitioning),
          OptsHandler_get_bool_option_value(opts, kDagostino),
          OptsHandler_get_bool_option_value(opts, kThreshold),
          OptsHandler_get_int_option_value(opts, kThresholdValue),
          OptsHandler_get_bool_option_value(opts, kBackjumping)};
}

void qe_hybrid_init_opts(OptsHandler_ptr opts) {
  (void)(OptsHandler_register_bool_option(opts, kPartitioning, false, true) &&
         OptsHandler_register_bool_option(opts, kDagostino, false, true) &&
         OptsHandler_register_bool_option(opts, kThreshold, false, true) &&
         OptsHandler_register_int_option(opts, kThresholdValue, kDefaultThreshold, true) &&
         OptsHandler_register_bool_option(opts, kBackjumping, false, true));
}

void qe_hybrid_quit_opts(OptsHandler_ptr opts) {
  for (const char* name : {kPartitioning, kDagostino, kThreshold, kThresholdValue, kBackjumping}) {
    OptsHandler_unregister_option(opts, name);
  }
}
