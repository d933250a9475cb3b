// The walkers that teach the master walkers the HRELTL kinds 7000-7016:
// normalizer, formula and s-expression printers, flattener, dependency
// computation and type checker. A created walker belongs to its creator
// until a master registers it; whoever unregisters it destroys it.
#ifndef SENVIL_CORE_HRELTL_WALKERS_HRELTL_WALKERS_H
#define SENVIL_CORE_HRELTL_WALKERS_HRELTL_WALKERS_H

#include "korvu/core/compile/dependency/DependencyBase.h"
#include "korvu/core/compile/flattening/MasterCompileFlattener.h"
#include "korvu/core/compile/type_checking/checkers/CheckerBase.h"
#include "korvu/core/node/normalizers/NormalizerBase.h"
#include "korvu/core/node/printers/PrinterBase.h"

// The HRELTL kinds that carry meaning.
enum HreltlNodeKind {
  HRELTL_FIRST_KIND = 7000,
  HRELTL_EVENT = 7001,
  HRELTL_STEP = 7002,
  HRELTL_EVOL = 7003,
  HRELTL_DER = 7004,
  HRELTL_CONSTRAINT = 7009,
  HRELTL_TIME_UNTIL = 7012,
  HRELTL_TIME_SINCE = 7013,
  HRELTL_CONSTANT = 7014,
  HRELTL_INT_SYMBOLIC_ENUM_TYPE = 7015,
  HRELTL_PURE_SYMBOL_ENUM_TYPE = 7016,
  HRELTL_KINDS_NUM = 17,
};

NormalizerBase_ptr NormalizerHreltl_create(KorvuEnv_ptr env, const char* name);
PrinterBase_ptr PrinterHreltl_create(KorvuEnv_ptr env, const char* name);
PrinterBase_ptr SenvilHreltlSexpPrinter_create(KorvuEnv_ptr env);
FlattenerBase_ptr FlattenerHreltl_create(KorvuEnv_ptr env);
void FlattenerHreltl_destroy(FlattenerBase_ptr self);
DependencyBase_ptr SenvilHreltlDep_create(KorvuEnv_ptr env);
void SenvilHreltlDep_destroy(DependencyBase_ptr self);
CheckerBase_ptr CheckerSenvilHreltl_create(KorvuEnv_ptr env);
void CheckerSenvilHreltl_destroy(CheckerBase_ptr self);

#endif
