// The extended language's hierarchy dumpers: the core SMV and XML dumpers
// plus FUN sections, the integer, real, function and integer-array types,
// predicates and mirrors, parameter-synthesis and K-LTL problems and
// property definitions; and an SMV dumper that writes every identifier
// through an anonymiser.
#ifndef TABRI_CORE_HRC_DUMPERS_TABRI_HRC_DUMPER_SMV_H
#define TABRI_CORE_HRC_DUMPERS_TABRI_HRC_DUMPER_SMV_H

#include <cstdio>

#include "korvu/core/hrc/dumpers/HrcDumper.h"

typedef struct NodeAnonymizerBase_TAG* NodeAnonymizerBase_ptr;

// The dumper writes to the stream; destroying it closes the stream unless
// it is the standard output or error (HrcDumper_destroy).
HrcDumper_ptr TabriHrcDumperSmv_create(KorvuEnv_ptr env, FILE* stream);
HrcDumper_ptr TabriHrcDumperXml_create(KorvuEnv_ptr env, FILE* stream);
// The anonymiser stays the caller's; it must outlive the dumper.
HrcDumper_ptr TabriHrcDumperAnonymizer_create(KorvuEnv_ptr env, FILE* stream,
                                              NodeAnonymizerBase_ptr anonymizer);
void TabriHrcDumperAnonymizer_destroy(HrcDumper_ptr self);

#endif
