// Hierarchy dumpers: the hierarchy walk emits numbered snippets, each with a
// data record, and a dumper decides what text each snippet becomes.
#ifndef KORVU_CORE_HRC_DUMPERS_HRC_DUMPER_H
#define KORVU_CORE_HRC_DUMPERS_HRC_DUMPER_H

#include <cstdio>

#include "korvu/core/node/node.h"

// Defines the contract between the code that walks a hierarchy and the dumpers that write it. The
// walk passes a snippet kind and a data record, and the dumper's slot turns them into text. Begin
// and end flags bracket a construct, so nested snippets can be sent between the two.
typedef struct HrcDumper_TAG* HrcDumper_ptr;
typedef struct HrcDumperDebug_TAG* HrcDumperDebug_ptr;
typedef struct HrcDumperSmv_TAG* HrcDumperSmv_ptr;
typedef struct HrcNode_TAG* HrcNode_ptr;

#define HRC_DUMPER(x) (reinterpret_cast<HrcDumper_ptr>(x))

// The order matters: the debug dumper uses the values as indexes into its name table, and the base
// dumper checks kinds against the last one. A new kind needs both adjusted.
enum HrcSnippetKind {
  HDS_INVALID = 0,
  HDS_HRC_TOP = 1,
  HDS_LIST_MODS,
  HDS_MOD,
  HDS_MOD_NAME,
  HDS_LIST_MOD_FORMAL_PARAMS,
  HDS_MOD_FORMAL_PARAM,
  HDS_LIST_MOD_INSTANCES,
  HDS_MOD_INSTANCE,
  HDS_MOD_INSTANCE_VARNAME,
  HDS_MOD_INSTANCE_MODNAME,
  HDS_LIST_MOD_INSTANCE_ACTUAL_PARAMS,
  HDS_MOD_INSTANCE_ACTUAL_PARAM,
  HDS_LIST_SYMBOLS,
  HDS_SYMBOL,
  HDS_LIST_ASSIGNS,
  HDS_ASSIGN_INIT,
  HDS_ASSIGN_INVAR,
  HDS_ASSIGN_NEXT,
  HDS_ASSIGN_URGENT,
  HDS_LIST_CONSTRAINTS,
  HDS_CONSTRAINT_INIT,
  HDS_CONSTRAINT_INVAR,
  HDS_CONSTRAINT_TRANS,
  HDS_CONSTRAINT_URGENT,
  HDS_LIST_FAIRNESS,
  HDS_JUSTICE,
  HDS_COMPASSION,
  HDS_LIST_SPECS,
  HDS_SPEC,
  HDS_COMPILER_INFO,
  HDS_LIST_SYNTAX_ERRORS,
  HDS_ERROR,
  HDS_LIST_PRED_MIRRORS,
  HDS_PRED,
  HDS_MIRROR,
  HDS_KLTL_PROBLEM,
  HDS_PSYNTH_PROBLEM,
  HDS_PROPERTY_PATTERN,
};

enum { HDS_FLAG_BEGIN = 1, HDS_FLAG_END = 2 };

// What the fields hold depends on the kind. For a define, first_node is the name and second_node
// the body. In symbol lists, category is 1 for constants, 2 for frozen, 3 for state and 4 for
// input variables, and 12 for defines.
struct HrcSnippetData {
  int flags;
  node_ptr first_node;
  node_ptr second_node;
  int error_line;
  const char* error_file;
  const char* error_message;
  const char* error_token;
  int category;
  int prop_type;
  bool is_last;
  bool is_empty;
  HrcNode_ptr node;
};

HrcDumper_ptr HrcDumper_create(KorvuEnv_ptr env, FILE* stream);
void HrcDumper_destroy(HrcDumper_ptr self);
void HrcDumper_dump_snippet(HrcDumper_ptr self, HrcSnippetKind kind, const HrcSnippetData* data);
void HrcDumper_dump_var_type(HrcDumper_ptr self, node_ptr type);
void HrcDumper_dump_annotations(HrcDumper_ptr self);
void HrcDumper_enable_indentation(HrcDumper_ptr self, bool on);
void HrcDumper_enable_mod_suffix(HrcDumper_ptr self, bool on);
void HrcDumper_inc_indent(HrcDumper_ptr self);
void HrcDumper_dec_indent(HrcDumper_ptr self);

HrcDumper_ptr HrcDumperDebug_create(KorvuEnv_ptr env, FILE* stream);
HrcDumper_ptr HrcDumperSmv_create(KorvuEnv_ptr env, FILE* stream);

#endif
