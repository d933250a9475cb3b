/*
 * Maps two boolean options to a time domain, and a domain to its printed word.
 */
#include "tesk/core/TeskTimeDomain.h"

#include "tesk/core/TeskOpt.h"
#include "tesk/core/teskInt.h"

int TeskTimeDomain_get_time_domain(KorvuEnv_ptr env) {
  // Tested first, so discrete wins when both options are set.
  if (tesk_bool_option(env, TESK_DISCRETE_TIME)) return TESK_TIME_DOMAIN_DISCRETE;
  if (tesk_bool_option(env, TESK_TIMED)) return TESK_TIME_DOMAIN_TIMED;
  return TESK_TIME_DOMAIN_HYBRID;
}

const char* TeskTimeDomain_name(int domain) {
  switch (domain) {
    case TESK_TIME_DOMAIN_DISCRETE:
      return "discrete";
    case TESK_TIME_DOMAIN_HYBRID:
      return "hybrid";
    // Any value outside the enum also reads as timed.
    default:
      return "timed";
  }
}
