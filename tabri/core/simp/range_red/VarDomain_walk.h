// The values and intervals of a domain as vectors, for the package's own
// walks over them.
#ifndef TABRI_CORE_SIMP_RANGE_RED_VAR_DOMAIN_WALK_H
#define TABRI_CORE_SIMP_RANGE_RED_VAR_DOMAIN_WALK_H

#include <vector>

#include "tabri/core/simp/range_red/VarDomain.h"

// Every value, intervals first (ascending), then the literals.
inline std::vector<node_ptr> var_domain_values(const VarDomain_ptr d) {
  std::vector<node_ptr> out;
  VDIter it;
  VarDomain_first(d, &it);
  for (; VDIter_is_valid_interval(&it); VDIter_next_interval(&it)) {
    for (VDIter_restart_value(&it); VDIter_is_valid_value(&it); VDIter_next_value(&it)) {
      out.push_back(VDIter_interval_value(&it));
    }
  }
  return out;
}

// The intervals, ascending (the literals left out).
inline std::vector<RRInterval_ptr> var_domain_intervals(const VarDomain_ptr d) {
  std::vector<RRInterval_ptr> out;
  VDIter it;
  VarDomain_first(d, &it);
  for (; VDIter_is_valid_interval(&it); VDIter_next_interval(&it)) {
    RRInterval_ptr p;
    node_ptr literal;
    VDIter_interval(&it, &p, &literal);
    if (p != nullptr) out.push_back(p);
  }
  return out;
}

#endif
