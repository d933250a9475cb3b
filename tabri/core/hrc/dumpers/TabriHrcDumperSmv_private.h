// The records of the extended dumpers and the routines derived dumpers
// (the hybrid and timed layers' writers) chain to.
#ifndef TABRI_CORE_HRC_DUMPERS_TABRI_HRC_DUMPER_SMV_PRIVATE_H
#define TABRI_CORE_HRC_DUMPERS_TABRI_HRC_DUMPER_SMV_PRIVATE_H

#include "korvu/core/hrc/dumpers/HrcDumperXml_private.h"
#include "korvu/core/hrc/dumpers/HrcDumper_private.h"
#include "tabri/core/hrc/dumpers/TabriHrcDumperSmv.h"

// Lays out the extended dumpers as C-style derived records: each embeds its parent as first
// member, so a pointer to the record can be reinterpreted as one to the parent, down to the base
// dumper and object. A further writer embeds one of these records in the same way, calls its init
// before setting its own slots and its deinit after releasing its own fields.
struct TabriHrcDumperSmv_TAG {
  HrcDumperSmv_TAG __parent__;
};

struct TabriHrcDumperXml_TAG {
  HrcDumperXml_TAG __parent__;
};

// Derives from the extended SMV record, not the core one, so anonymised output has the extended
// syntax too.
struct TabriHrcDumperAnonymizer_TAG {
  TabriHrcDumperSmv_TAG __parent__;
  NodeAnonymizerBase_ptr anonymizer;  // not owned
};

typedef TabriHrcDumperSmv_TAG* TabriHrcDumperSmv_ptr;
typedef TabriHrcDumperXml_TAG* TabriHrcDumperXml_ptr;
typedef TabriHrcDumperAnonymizer_TAG* TabriHrcDumperAnonymizer_ptr;

void tabri_hrc_dumper_smv_init(TabriHrcDumperSmv_ptr self, KorvuEnv_ptr env, FILE* stream);
void tabri_hrc_dumper_smv_deinit(TabriHrcDumperSmv_ptr self);
void tabri_hrc_dumper_smv_dump_snippet(HrcDumper_ptr self, HrcSnippetKind kind,
                                       const HrcSnippetData* data);
void tabri_hrc_dumper_smv_dump_var_type(HrcDumper_ptr self, node_ptr type);
void tabri_hrc_dumper_xml_init(TabriHrcDumperXml_ptr self, KorvuEnv_ptr env, FILE* stream);
void tabri_hrc_dumper_xml_deinit(TabriHrcDumperXml_ptr self);
void tabri_hrc_dumper_xml_dump_snippet(HrcDumper_ptr self, HrcSnippetKind kind,
                                       const HrcSnippetData* data);
void tabri_hrc_dumper_anonymizer_init(TabriHrcDumperAnonymizer_ptr self, KorvuEnv_ptr env,
                                      FILE* stream, NodeAnonymizerBase_ptr anonymizer);
void tabri_hrc_dumper_anonymizer_deinit(TabriHrcDumperAnonymizer_ptr self);

#endif
