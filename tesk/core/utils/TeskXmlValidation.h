// Validation of an XML result file against an XML Schema.
#ifndef TESK_CORE_UTILS_TESK_XML_VALIDATION_H
#define TESK_CORE_UTILS_TESK_XML_VALIDATION_H

#include "korvu/core/cinit/KorvuEnv.h"

// Returns when the document validates against the schema; otherwise prints
// the reason on the error stream and fails with status 1. The schema is read
// without network access.
void CheckRefinementResult_validate_xml(KorvuEnv_ptr env, const char* xml_file,
                                        const char* schema_file);

#endif
