/*
 * Lays out the two timed dumper objects and declares the functions that fill their slots, for code
 * that builds or extends them. Each struct embeds its parent and adds no data of its own, so the
 * timed behaviour lies entirely in the function pointers set by init.
 */
#ifndef TABRI_CORE_TIME_DUMPERS_TIMED_HRC_DUMPER_PRIVATE_H
#define TABRI_CORE_TIME_DUMPERS_TIMED_HRC_DUMPER_PRIVATE_H

#include "tabri/core/hrc/dumpers/TabriHrcDumperSmv_private.h"
#include "tabri/core/time/dumpers/TimedHrcDumper.h"

struct TimedHrcDumperSmv_TAG {
  /* Has to stay the first member: init and deinit cast a pointer to the whole object into a
     pointer to this parent. */
  TabriHrcDumperSmv_TAG __parent__;
};

struct TimedHrcDumperXml_TAG {
  TabriHrcDumperXml_TAG __parent__;
};

typedef TimedHrcDumperSmv_TAG* TimedHrcDumperSmv_ptr;
typedef TimedHrcDumperXml_TAG* TimedHrcDumperXml_ptr;

void timed_hrc_dumper_smv_init(TimedHrcDumperSmv_ptr self, KorvuEnv_ptr env, FILE* stream);
void timed_hrc_dumper_smv_deinit(TimedHrcDumperSmv_ptr self);
void timed_hrc_dumper_xml_init(TimedHrcDumperXml_ptr self, KorvuEnv_ptr env, FILE* stream);
void timed_hrc_dumper_xml_deinit(TimedHrcDumperXml_ptr self);
void timed_hrc_dumper_smv_dump_snippet(HrcDumper_ptr self, HrcSnippetKind kind,
                                       const HrcSnippetData* data);
void timed_hrc_dumper_smv_dump_var_type(HrcDumper_ptr self, node_ptr type);
void timed_hrc_dumper_smv_dump_annotations(HrcDumper_ptr self);
void timed_hrc_dumper_xml_dump_snippet(HrcDumper_ptr self, HrcSnippetKind kind,
                                       const HrcSnippetData* data);

#endif
