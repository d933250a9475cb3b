// The XML hierarchy dumper: writes a module hierarchy as one SmvHRC element.
#ifndef KORVU_CORE_HRC_DUMPERS_HRC_DUMPER_XML_H
#define KORVU_CORE_HRC_DUMPERS_HRC_DUMPER_XML_H

#include <cstdio>

#include "korvu/core/hrc/dumpers/HrcDumper.h"

typedef struct HrcDumperXml_TAG* HrcDumperXml_ptr;

// The namespace of the hierarchy XML format, written on the root element.
#define HRC_DUMPER_XML_NAMESPACE "urn:korvu:hrc"

HrcDumper_ptr HrcDumperXml_create(KorvuEnv_ptr env, FILE* stream);

#endif
