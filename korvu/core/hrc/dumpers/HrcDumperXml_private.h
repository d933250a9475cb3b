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
// Writes a type through the dumper's dump_var_type, markup-escaped.
void hrc_dumper_xml_dump_var_type(HrcDumper_ptr self, node_ptr type);
// Elements: <name>, <name lineno="line">, </name> (then a newline when the
// dumper indents), and <name>escaped node</name>.
void hrc_dumper_xml_open(HrcDumper_ptr self, const char* name);
void hrc_dumper_xml_open_line(HrcDumper_ptr self, const char* name, int line);
void hrc_dumper_xml_close(HrcDumper_ptr self, const char* name);
void hrc_dumper_xml_node_element(HrcDumper_ptr self, const char* name, node_ptr node);

#endif
