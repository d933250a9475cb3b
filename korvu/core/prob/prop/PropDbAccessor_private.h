#ifndef KORVU_CORE_PROB_PROP_PROPDBACCESSOR_PRIVATE_H
#define KORVU_CORE_PROB_PROP_PROPDBACCESSOR_PRIVATE_H

#include "korvu/core/prob/ProblemDbAccessor_private.h"
#include "korvu/core/prob/prop/PropDbAccessor.h"

struct PropDbAccessor_TAG {
  ProblemDbAccessor_TAG parent;
  Prop_PrintFmt print_fmt;
  int (*prop_create_and_add)(PropDbAccessor_ptr self, SymbTable_ptr st, node_ptr spec,
                             Prop_Type type);
  void (*verify_all)(const PropDbAccessor_ptr self);
};

void prop_db_accessor_init(PropDbAccessor_ptr self, ProblemDb_ptr db, ProblemDb_TagSet mask);
void prop_db_accessor_deinit(PropDbAccessor_ptr self);
// The report of a property the type checker refused, on the error stream.
void prop_db_accessor_report_ill_typed(Prop_ptr prop);
// Adds the property, logging before and after at verbose_level above 3.
int prop_db_accessor_add_logged(PropDbAccessor_ptr self, Prop_ptr prop);

#endif
