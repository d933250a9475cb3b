// The input of a generated reader of the hybrid layer: a file, standard
// input, or the output of the configured preprocessors ("pp_list") run as
// a chain of processes joined by pipes. Each reader passes its scanner's
// buffer functions.
//
// Ownership: the input owns its file (unless standard input), its scanner
// buffer and the preprocessor chain until SenvilReaderInput_close. Errors
// (a directory, an unreadable file, a failing preprocessor) are raised
// through the error manager after cleanup has run.
#ifndef SENVIL_CORE_PARSER_SENVIL_READER_INPUT_H
#define SENVIL_CORE_PARSER_SENVIL_READER_INPUT_H

#include <cstdio>

#include "korvu/core/parser/parserPreprocess.h"

typedef struct KorvuEnv_TAG* KorvuEnv_ptr;
typedef struct yy_buffer_state* YY_BUFFER_STATE;

struct SenvilScannerOps {
  YY_BUFFER_STATE (*create_buffer)(FILE* file, int size);
  void (*switch_to_buffer)(YY_BUFFER_STATE buffer);
  void (*restart)(FILE* file);
  void (*delete_buffer)(YY_BUFFER_STATE buffer);
};

struct SenvilReaderInput {
  explicit SenvilReaderInput(const SenvilScannerOps* scanner) : ops(scanner) {}
  const SenvilScannerOps* ops;
  FILE* file = nullptr;
  YY_BUFFER_STATE buffer = nullptr;
  ParserPreprocessors chain;
};

// Opens path (standard input when null) for the scanner. unreadable is the
// message (with the path at %s) for a file the preprocessors cannot read;
// cleanup runs before a preprocessor failure is raised.
void SenvilReaderInput_open(SenvilReaderInput* input, KorvuEnv_ptr env, const char* path,
                            const char* unreadable, void (*cleanup)());
void SenvilReaderInput_close(SenvilReaderInput* input);

#endif
