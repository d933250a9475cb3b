// The hierarchy package: the environment's module hierarchy, the dumper
// constructors per output format, and the dump driver.
#ifndef KORVU_CORE_HRC_HRC_H
#define KORVU_CORE_HRC_HRC_H

#include <cstdio>

#include "korvu/core/hrc/HrcNode.h"
#include "korvu/core/hrc/dumpers/HrcDumper.h"

#define ENV_HRC_DUMPER_FACTORIES "ENV_HRC_DUMPER_FACTORIES"

enum HrcDumperFormat {
  HRC_DUMP_FORMAT_INVALID = 0,
  HRC_DUMP_FORMAT_DEBUG = 1,
  HRC_DUMP_FORMAT_SMV = 2,
  HRC_DUMP_FORMAT_XML = 3,
};

typedef HrcDumper_ptr (*HrcDumperFactory)(KorvuEnv_ptr env, FILE* stream);
typedef struct HrcDumperFactories_TAG* HrcDumperFactories_ptr;

void Hrc_init(KorvuEnv_ptr env);
void Hrc_quit(KorvuEnv_ptr env);

HrcDumperFactories_ptr HrcDumperFactories_create();
void HrcDumperFactories_destroy(HrcDumperFactories_ptr self);
void HrcDumperFactories_set_factory(HrcDumperFactories_ptr self, HrcDumperFactory factory,
                                    HrcDumperFormat format);
HrcDumperFactory HrcDumperFactories_get_factory(HrcDumperFactories_ptr self,
                                                HrcDumperFormat format);

HrcDumper_ptr Hrc_create_dumper_from_type(KorvuEnv_ptr env, FILE* stream, HrcDumperFormat format);
HrcDumperFormat Hrc_dump_format_str_to_enum(const char* text);
const char* Hrc_dump_format_enum_to_str(HrcDumperFormat format);
const char* Hrc_dump_format_get_available();

int Hrc_dump_model(KorvuEnv_ptr env, HrcDumperFormat format, FILE* stream, bool mod_suffix_on,
                   bool indentation_on);
void Hrc_DumpModel(HrcNode_ptr root, HrcDumper_ptr dumper);

// What a derived hierarchy (the hybrid layer's) adds to the module walk:
// each hook, when not null, writes its own sections of the module at its
// place. Array definitions are listed with the given symbol category (the
// plain walk lists them, like definitions, as 12).
struct HrcDumpExtension {
  int array_defines_category;
  void (*after_instances)(HrcNode_ptr node, HrcDumper_ptr dumper);
  void (*after_symbols)(HrcNode_ptr node, HrcDumper_ptr dumper);
  void (*after_constraints)(HrcNode_ptr node, HrcDumper_ptr dumper);
  void (*after_specs)(HrcNode_ptr node, HrcDumper_ptr dumper);
};
void Hrc_DumpModel_extended(HrcNode_ptr root, HrcDumper_ptr dumper,
                            const HrcDumpExtension* extension);

#endif
