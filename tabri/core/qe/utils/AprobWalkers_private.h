/*
 * Lays out the four walker structs, each with its base struct embedded as the first member, and
 * declares the init and deinit functions that set up and tear down that base part.
 */
#ifndef TABRI_CORE_QE_UTILS_APROB_WALKERS_PRIVATE_H
#define TABRI_CORE_QE_UTILS_APROB_WALKERS_PRIVATE_H

#include "korvu/core/compile/flattening/MasterCompileFlattener_private.h"
#include "korvu/core/compile/type_checking/checkers/CheckerBase_private.h"
#include "korvu/core/node/normalizers/NormalizerBase_private.h"
#include "korvu/core/node/printers/PrinterBase_private.h"
#include "tabri/core/qe/utils/AprobWalkers.h"

struct CheckerAprob_TAG {
  // This must stay the first member: the finalizer and the creator's callers treat one address as
  // both the base object and the derived walker.
  CheckerBase_TAG __parent__;
};

struct PrinterAprob_TAG {
  PrinterBase_TAG __parent__;
  DDMgr_ptr dd;  // of the BDD leaves
};

struct NormalizerAprob_TAG {
  NormalizerBase_TAG __parent__;
};

struct FlattenerAprob_TAG {
  FlattenerBase_TAG __parent__;
};

// An init expects memory that is already allocated, and the matching deinit does not free it; the
// finalizer does that afterwards.
void checker_aprob_init(CheckerAprob_ptr self, KorvuEnv_ptr env, const char* name, int low,
                        size_t num);
void checker_aprob_deinit(CheckerAprob_ptr self);
void printer_aprob_init(PrinterAprob_ptr self, KorvuEnv_ptr env, DDMgr_ptr dd, const char* name,
                        int low, size_t num);
void printer_aprob_deinit(PrinterAprob_ptr self);
void normalizer_aprob_init(NormalizerAprob_ptr self, KorvuEnv_ptr env, const char* name, int low,
                           size_t num);
void normalizer_aprob_deinit(NormalizerAprob_ptr self);
void flattener_aprob_init(FlattenerAprob_ptr self, KorvuEnv_ptr env, const char* name, int low,
                          size_t num);
void flattener_aprob_deinit(FlattenerAprob_ptr self);

#endif
