// What the tests of the output manager and of the result writers share: the
// shipped schema and the start of every result document.
#ifndef TESTS_UNIT_TESK_CORE_DUMPERS_DUMPERS_TEST_ENV_H
#define TESTS_UNIT_TESK_CORE_DUMPERS_DUMPERS_TEST_ENV_H

#include <cstdlib>
#include <string>

#include "korvu/core/utils/ErrorMgr.h"
#include "tesk/core/utils/TeskXmlValidation.h"
#include "unit/tesk/core/trace/tesk_trace_env.h"

inline const char* const kSchema = TESK_TEST_DATA_DIR "/../../tesk/core/dumpers/TeskOutput.xsd";

// The prologue and the root's start tag.
inline const char* const kDocumentStart =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<ns:TeskOutput xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
    "xsi:schemaLocation=\"TeskOutput.xsd\" xmlns:ns=\"http://localhost/tesk/TeskOutput\"";

// The document is valid against the shipped schema.
inline void expect_valid(KorvuEnv_ptr env, const std::string& file) {
  EXPECT_TRUE(ErrorMgr_protect(node_env_error_mgr(env), [&] {
    CheckRefinementResult_validate_xml(env, file.c_str(), kSchema);
  })) << file;
}

inline bool has_xmllint() {
  return std::system("command -v xmllint >/dev/null 2>&1") == 0;
}

// xmllint's verdict on the document against the shipped schema.
inline bool xmllint_accepts(const std::string& file) {
  const std::string lint =
      std::string("xmllint --noout --schema ") + kSchema + " " + file + " >/dev/null 2>&1";
  return std::system(lint.c_str()) == 0;
}

#endif
