// Hierarchy dumpers for timed models: the extended SMV and XML writers plus
// the time domain of the model, URGENT constraints, clocks and
// noncontinuous variables, as the model reader takes them back.
#ifndef TABRI_CORE_TIME_DUMPERS_TIMED_HRC_DUMPER_H
#define TABRI_CORE_TIME_DUMPERS_TIMED_HRC_DUMPER_H

#include <cstdio>

#include "korvu/core/hrc/dumpers/HrcDumper.h"

// Makes these the environment's SMV and XML hierarchy dumpers.
void TimedHrcPkg_init(KorvuEnv_ptr env);
void TimedHrcPkg_quit(KorvuEnv_ptr env);

// The dumper writes to the stream; destroying it (HrcDumper_destroy) closes
// the stream unless it is the standard output or error.
HrcDumper_ptr TimedHrcDumperSmv_create(KorvuEnv_ptr env, FILE* stream);
HrcDumper_ptr TimedHrcDumperXml_create(KorvuEnv_ptr env, FILE* stream);

#endif
