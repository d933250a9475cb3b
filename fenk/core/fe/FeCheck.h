// Checks of fault-extension libraries, in two stages, and their loading.
// The syntactic check validates a document against "fe.dtd" and checks
// unique names, bindings of connected events and that every expression,
// type and raw section parses; the semantic check compares the library
// with a model hierarchy. Issues (odd codes errors, even codes warnings)
// are collected in a result and printed as text or XML.
//
// Results and printers belong to their creators. Texts have no length
// limit. A DTD that cannot be found or read stops the command through the
// error manager.
#ifndef FENK_CORE_FE_FECHECK_H
#define FENK_CORE_FE_FECHECK_H

#include <cstdio>
#include <string>
#include <vector>

#include "fenk/core/fe/FeMaps.h"

typedef struct KorvuEnv_TAG* KorvuEnv_ptr;
typedef struct HrcNode_TAG* HrcNode_ptr;

// Environment value: the directory holding "fe.dtd" (else the tool's
// library directory).
#define FE_CHECK_DTD_FILE_PATH "fe_check_dtd_file_path"

struct FeCheckIssue {
  int code;
  std::string file;
  int line;
  std::string traceback;  // empty: none
  std::string message;
};

typedef struct FeCheckResult_TAG* FeCheckResult_ptr;
struct FeCheckResult_TAG {
  std::string path;
  bool has_fei_txt = false;
  std::string fei_txt;
  std::vector<FeCheckIssue> issues;
  bool errors = false;
  bool warnings = false;
  FeLibDoc_ptr doc = nullptr;
};

FeCheckResult_ptr FeCheck_syntactic_check(KorvuEnv_ptr env, FeLibDoc_ptr doc,
                                          FeCheckResult_ptr result);
FeCheckResult_ptr FeCheck_semantic_check(KorvuEnv_ptr env, HrcNode_ptr root, FeMaps_ptr maps,
                                         FeCheckResult_ptr result);
bool FeCheck_result_has_errors(FeCheckResult_ptr result);
bool FeCheck_result_has_warnings(FeCheckResult_ptr result);
bool FeCheck_result_has_issues(FeCheckResult_ptr result);
void FeCheck_destroy_result(FeCheckResult_ptr result);

enum FeCheckResultPrinterType {
  FE_CHECK_PRINTER_NONE = 0,
  FE_CHECK_PRINTER_TEXT = 1,
  FE_CHECK_PRINTER_XML = 2
};
typedef struct FeCheckResultPrinter_TAG* FeCheckResultPrinter_ptr;
// Type 1 or 2; any other is a caller's error (null).
FeCheckResultPrinter_ptr FeCheck_create_result_printer(int type, FILE* out, bool print_warnings);
void FeCheck_destroy_result_printer(FeCheckResultPrinter_ptr printer);
void FeCheck_print_result(FeCheckResult_ptr result, FeCheckResultPrinter_ptr printer);
// Every issue, warnings too, with a printer of the type.
void FeCheck_print_result_wrapper(void* ignored, FeCheckResult_ptr result, int type, FILE* out);
// "text", "xml"; null for none or an unknown type.
const char* FeCheckResultPrinterType_to_string(int type);
int FeCheckResultPrinterType_from_string(const char* text);

// Loads the library, with `check` both checks (the semantic one against the
// environment's model hierarchy), and installs its maps under FE_ENV_MAPS.
// 0 on success, 1 when the file does not parse, 2 when a check found
// errors. With result not null the caller gets the check result (created
// when *result is null).
int Fe_load_doc(KorvuEnv_ptr env, bool check, const char* path, FeCheckResult_ptr* result);

#endif
