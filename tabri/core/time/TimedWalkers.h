// The walkers that teach the model layer the timed kinds: `time`, clocks,
// time_until, time_since, the weak next and previous operators and time
// intervals whose upper bound is +oo. Each takes the place of the extended
// walker of the same role and hands every other kind to it.
#ifndef TABRI_CORE_TIME_TIMED_WALKERS_H
#define TABRI_CORE_TIME_TIMED_WALKERS_H

#include "korvu/core/node/NodeWalker.h"
#include "korvu/core/node/printers/PrinterBase.h"

// New walkers, the caller's until a master registers them.
NodeWalker_ptr TimedFlattener_create(KorvuEnv_ptr env);
NodeWalker_ptr TimedDependencyCore_create(KorvuEnv_ptr env, const char* name);
NodeWalker_ptr TimedPredicateNormaliser_create(KorvuEnv_ptr env, const char* name);
NodeWalker_ptr TimedPredicateExtractor_create(KorvuEnv_ptr env, const char* name);
PrinterBase_ptr TimedPrinterWff_create(KorvuEnv_ptr env, const char* name);
PrinterBase_ptr TimedPrinterSexp_create(KorvuEnv_ptr env, const char* name);

// "Timed Flattener" in place of "Tabri Flattener"; quit removes it.
void TimedFlatteningPkg_init(KorvuEnv_ptr env);
void TimedFlatteningPkg_quit(KorvuEnv_ptr env);
// "Timed Dependency core" in place of "Tabri Dependency core".
void TimedDependencyPkg_init(KorvuEnv_ptr env);
void TimedDependencyPkg_quit(KorvuEnv_ptr env);
// The predicate lists' entries "Timed Predicate Normaliser" and "Timed
// Predicate Extractor" in place of the extended ones; quit removes them.
void TimedPredicateNormaliserPkg_init(KorvuEnv_ptr env);
void TimedPredicateNormaliserPkg_quit(KorvuEnv_ptr env);
void TimedPredicateExtractorPkg_init(KorvuEnv_ptr env);
void TimedPredicateExtractorPkg_quit(KorvuEnv_ptr env);
// "Timed Wff Printer" and "Timed Sexp Printer" in place of the extended
// printers.
void TimedPrinterPkg_init(KorvuEnv_ptr env);
void TimedPrinterPkg_quit(KorvuEnv_ptr env);

#endif
