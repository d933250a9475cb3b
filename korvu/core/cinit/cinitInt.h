// Inside the start-up package: the process-wide core data and the
// command-line table shared by its files.
#ifndef KORVU_CORE_CINIT_CINIT_INT_H
#define KORVU_CORE_CINIT_CINIT_INT_H

#include <map>
#include <string>
#include <vector>

#include "korvu/core/cinit/KorvuCore.h"

// One command-line flag.
struct CmdLineOpt_TAG {
  char* name;  // with its leading "-"
  char* usage;
  char* parameter;           // null: the flag takes no argument
  FP_B_OEC check_and_apply;  // used when env_option is null
  char* env_option;          // the option of the options handler the flag sets
  bool deprecated;
  bool is_public;
  std::string dependency;  // a flag that must also be given, or empty
  std::vector<std::string> conflicts;
};

struct KorvuCoreData {
  char* tool_name = nullptr;
  char* rc_file_name = nullptr;
  char* tool_version = nullptr;
  char* build_date = nullptr;
  char* prompt = nullptr;
  char* email = nullptr;
  char* website = nullptr;
  char* bug_report_message = nullptr;
  char* linked_addons = nullptr;
  char* library_name = nullptr;
  char* library_version = nullptr;
  char* library_build_date = nullptr;
  char* library_email = nullptr;
  char* library_website = nullptr;
  char* library_bug_report_message = nullptr;
  FP_V_F banner_fun = nullptr;
  FP_V_E batch_fun = nullptr;
  std::map<std::string, CmdLineOpt_TAG*> cmd_line_options;
};

// Created on first use and shared by every environment.
KorvuCoreData* korvu_core_data();

// Parses argv against the table: 0 on success, 2 after the usage, -1 after
// an error (the message has been printed).
int cinit_parse_cmd_line(KorvuEnv_ptr env, int argc, const char** argv);
void cinit_free_cmd_line_options(KorvuCoreData* data);

#endif
