// The XML dumper's record and the routines derived XML dumpers chain to.
#ifndef KORVU_CORE_HRC_DUMPERS_HRC_DUMPER_XML_PRIVATE_H
#define KORVU_CORE_HRC_DUMPERS_HRC_DUMPER_XML_PRIVATE_H

#include "korvu/core/hrc/dumpers/HrcDumperXml.h"
#include "korvu/core/hrc/dumpers/HrcDumper_private.h"

struct HrcDumperXml_TAG {
  HrcDumper_TAG __parent__;
};

void hrc_dumper_xml_init(HrcDumperXml_ptr self, KorvuEnv_ptr env, FILE* stream);
void hrc_dumper_xml_deinit(HrcDumperXml_ptr self);
void hrc_dumper_xml_dump_snippet(HrcDumper_ptr self, HrcSnippetKind kind,
                                 const HrcSnippetData* data);
void hrc_dumper_xml_dump_comment(HrcDumper_ptr self, const char* text);
// Writes the node's SMV text, XML-escaped, after the indentation.
void hrc_dumper_xml_dump_escaped_node(HrcDumper_ptr self, node_ptr node);

#endif
