/*
 * Builds the hybrid engine's option record, either from fixed defaults or from the values held by
 * the options handler.
 */
#include "korvu/core/opt/OptsHandler.h"
#include "tabri/core/qe/hybrid/qeHybrid.h"
#include "tabri/core/qe/qeOpt.h"

QeHybridOptions Qe_Hybrid_get_default() {
  return {false, false, false, 300, false};
}

QeHybridOptions Qe_Hybrid_get_opts(OptsHandler_ptr opts) {
  // Initialised by position, so the reads must keep the field order of QeHybridOptions.
  return {OptsHandler_get_bool_option_value(opts, QE_OPT_HYBRID_PARTITIONING),
          OptsHandler_get_bool_option_value(opts, QE_OPT_HYBRID_DAGOSTINO),
          OptsHandler_get_bool_option_value(opts, QE_OPT_HYBRID_THRESHOLD),
          OptsHandler_get_int_option_value(opts, QE_OPT_HYBRID_THRESHOLD_VALUE),
          OptsHandler_get_bool_option_value(opts, QE_OPT_HYBRID_BACKJUMPING)};
}
