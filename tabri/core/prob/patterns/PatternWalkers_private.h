/*
 * Lays out the four walker objects and declares their init functions, so that a derived walker can
 * embed one and initialise it in place.
 */
#ifndef TABRI_CORE_PROB_PATTERNS_PATTERN_WALKERS_PRIVATE_H
#define TABRI_CORE_PROB_PATTERNS_PATTERN_WALKERS_PRIVATE_H

#include "korvu/core/compile/flattening/MasterCompileFlattener_private.h"
#include "korvu/core/compile/type_checking/checkers/CheckerBase_private.h"
#include "korvu/core/node/printers/PrinterBase_private.h"
#include "tabri/core/prob/patterns/PatternWalkers.h"

struct CheckerPatterns_TAG {
  /* The base has to stay the first member: the code converts between the object and its base by
     pointer, as the finalizers do. The same holds for the three structs below. */
  CheckerBase_TAG __parent__;
};

struct PatternsPrinterWff_TAG {
  PrinterBase_TAG __parent__;
};

struct PatternsPrinterSexp_TAG {
  PrinterBase_TAG __parent__;
};

struct PatternsFlattener_TAG {
  FlattenerBase_TAG __parent__;
};

/* Expects allocated memory; low and num give the first node kind and the number of kinds the
   walker is registered for. */
void checker_patterns_init(CheckerPatterns_ptr self, KorvuEnv_ptr env, const char* name, int low,
                           size_t num);
void patterns_printer_wff_init(PatternsPrinterWff_ptr self, KorvuEnv_ptr env, const char* name,
                               int low, size_t num);
void patterns_printer_sexp_init(PatternsPrinterSexp_ptr self, KorvuEnv_ptr env, const char* name,
                                int low, size_t num);
void patterns_flattener_init(PatternsFlattener_ptr self, KorvuEnv_ptr env, const char* name,
                             int low, size_t num);

#endif
