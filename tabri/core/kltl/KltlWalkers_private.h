/*
 * Lays out the three walker structs and declares the inits that fill them, for the creators and
 * for walkers derived from these.
 */
#ifndef TABRI_CORE_KLTL_KLTL_WALKERS_PRIVATE_H
#define TABRI_CORE_KLTL_KLTL_WALKERS_PRIVATE_H

#include "korvu/core/compile/flattening/MasterCompileFlattener_private.h"
#include "korvu/core/compile/type_checking/checkers/CheckerBase_private.h"
#include "korvu/core/node/printers/PrinterBase_private.h"
#include "tabri/core/kltl/KltlWalkers.h"

// __parent__ must stay the first member: the print operation receives a PrinterBase_ptr and casts
// it back to this struct to read sexp.
struct PrinterKltl_TAG {
  PrinterBase_TAG __parent__;
  bool sexp;  // the s-expression variant
};

struct FlattenerKltl_TAG {
  FlattenerBase_TAG __parent__;
};

struct CheckerKltl_TAG {
  CheckerBase_TAG __parent__;
};

// The infix variant; subclasses set sexp themselves.
void printer_kltl_init(PrinterKltl_ptr self, KorvuEnv_ptr env, const char* name, int low,
                       size_t num);
void flattener_kltl_init(FlattenerKltl_ptr self, KorvuEnv_ptr env, const char* name, int low,
                         size_t num);
void checker_kltl_init(CheckerKltl_ptr self, KorvuEnv_ptr env, const char* name, int low,
                       size_t num);

#endif
