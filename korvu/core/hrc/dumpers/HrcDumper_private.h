// The dumper records and the routines subclasses chain to.
#ifndef KORVU_CORE_HRC_DUMPERS_HRC_DUMPER_PRIVATE_H
#define KORVU_CORE_HRC_DUMPERS_HRC_DUMPER_PRIVATE_H

#include "korvu/core/hrc/dumpers/HrcDumper.h"
#include "korvu/core/node/printers/MasterPrinter.h"
#include "korvu/core/utils/EnvObject_private.h"

// Holds the output state that dumpers share, together with function pointers that act as their
// virtual methods. The base record begins with the environment object, and each derived record
// here begins with the base record, so a pointer to a derived dumper can also be used as an
// HrcDumper_ptr. That layout has to stay: a field placed before __parent__ would break such casts.
struct HrcDumper_TAG {
  EnvObject_TAG __parent__;
  MasterPrinter_ptr printer;
  FILE* stream;
  bool indentation_on;
  int indent_level;
  size_t indent_step;
  bool line_start;
  int columns;
  bool mod_suffix_on;

  // The data record belongs to the caller. The walk in hrc.cc passes the same record for
  // successive snippets, so a hook that needs a value later has to copy it.
  void (*dump_snippet)(HrcDumper_ptr self, HrcSnippetKind kind, const HrcSnippetData* data);
  void (*dump_comment)(HrcDumper_ptr self, const char* text);
  void (*dump_header)(HrcDumper_ptr self, const char* text);
  void (*dump_node)(HrcDumper_ptr self, node_ptr node);
  void (*dump_var_type)(HrcDumper_ptr self, node_ptr type);
  void (*dump_annotations)(HrcDumper_ptr self);
};

struct HrcDumperDebug_TAG {
  HrcDumper_TAG __parent__;
};

struct HrcDumperSmv_TAG {
  HrcDumper_TAG __parent__;
};

void hrc_dumper_init(HrcDumper_ptr self, KorvuEnv_ptr env, FILE* stream);
void hrc_dumper_deinit(HrcDumper_ptr self);
void hrc_dumper_dump_indent(HrcDumper_ptr self);
void hrc_dumper_nl(HrcDumper_ptr self);
void hrc_dumper_dump_snippet(HrcDumper_ptr self, HrcSnippetKind kind, const HrcSnippetData* data);
void hrc_dumper_dump_node(HrcDumper_ptr self, node_ptr node);
void hrc_dumper_dump_var_type(HrcDumper_ptr self, node_ptr type);

// Writes text after the indentation; the building block of every dumper.
void hrc_dumper_text(HrcDumper_ptr self, const char* text);

void hrc_dumper_debug_init(HrcDumperDebug_ptr self, KorvuEnv_ptr env, FILE* stream);
void hrc_dumper_debug_deinit(HrcDumperDebug_ptr self);
void hrc_dumper_smv_init(HrcDumperSmv_ptr self, KorvuEnv_ptr env, FILE* stream);
void hrc_dumper_smv_deinit(HrcDumperSmv_ptr self);
// These routines take the base pointer, not HrcDumperSmv_ptr, so that their signatures match the
// function pointers in HrcDumper_TAG.
void hrc_dumper_smv_dump_snippet(HrcDumper_ptr self, HrcSnippetKind kind,
                                 const HrcSnippetData* data);
void hrc_dumper_smv_dump_comment(HrcDumper_ptr self, const char* text);
void hrc_dumper_smv_dump_header(HrcDumper_ptr self, const char* text);
void hrc_dumper_smv_dump_annotations(HrcDumper_ptr self);

#endif
