// Reading zemo, the hybrid modelling language: model files (optionally
// through the preprocessors of the option "pp_list") and command strings.
//
// The scanner and the grammar keep process-wide state: one zemo parse at a
// time. Syntax errors are reported on the error stream with the file and
// line; scanner errors and a parse error in batch mode leave through the
// error manager ("Parser error") to the caller's recovery point.
#ifndef SENVIL_CORE_PARSER_SENVIL_PARSER_H
#define SENVIL_CORE_PARSER_SENVIL_PARSER_H

#include "korvu/core/node/node.h"

typedef struct KorvuEnv_TAG* KorvuEnv_ptr;

// Reads the model at path (standard input when null). 0 with the list of
// MODULE nodes, newest first, in *out (the node manager's); 1, *out null,
// when the text does not parse.
int SenvilParser_ReadZemoFromFile(KorvuEnv_ptr env, const char* path, node_ptr* out);

// Parses prefix + text + suffix (null prefix or suffix: empty) as one
// command, for example "HRELTLWFF " text ";". 0 with the command's node in
// *out, else 1. Reports name "<command-line>" as the file; the option
// "input_file" keeps its value.
int SenvilParser_ReadCmdFromString(KorvuEnv_ptr env, const char* text, const char* prefix,
                                   const char* suffix, node_ptr* out);

// Whether the zemo scanner reads word as a keyword, so that no name spelled
// so can be declared or read back.
bool SenvilParser_is_zemo_keyword(const char* word);

void SenvilParser_init(KorvuEnv_ptr env);
void SenvilParser_quit(KorvuEnv_ptr env);

#endif
