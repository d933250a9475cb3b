// The time domain a contract model is interpreted over, from the options.
#ifndef TESK_CORE_TESK_TIME_DOMAIN_H
#define TESK_CORE_TESK_TIME_DOMAIN_H

#include "korvu/core/cinit/KorvuEnv.h"

enum TeskTimeDomain {
  TESK_TIME_DOMAIN_DISCRETE = 0,
  TESK_TIME_DOMAIN_HYBRID = 1,
  TESK_TIME_DOMAIN_TIMED = 2,
};

// Discrete under "tesk_discrete_time", else timed under "tesk_timed", else
// hybrid. Never stored: derived each time.
int TeskTimeDomain_get_time_domain(KorvuEnv_ptr env);
// "discrete", "hybrid" or "timed", as the messages name the domain.
const char* TeskTimeDomain_name(int domain);

#endif
