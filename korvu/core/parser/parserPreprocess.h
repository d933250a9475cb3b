// Input preprocessors of the model and contract readers, started as a chain
// of processes joined by pipes. Each stage runs with its arguments passed
// directly (no shell reads the file name), so no intermediate file is ever
// written and the user's file is only read.
#ifndef KORVU_CORE_PARSER_PARSERPREPROCESS_H
#define KORVU_CORE_PARSER_PARSERPREPROCESS_H

#include <sys/types.h>

#include <cstdio>
#include <string>
#include <vector>

typedef struct KorvuEnv_TAG* KorvuEnv_ptr;
typedef struct Logger_TAG* Logger_ptr;

struct ParserPreprocessors {
  FILE* output = nullptr;  // what the last stage writes
  std::vector<pid_t> children;
};

// The words of a list separated by blanks and tabs.
std::vector<std::string> Parser_split_blanks(const char* text);

// Starts the preprocessors names (looked up with get_preprocessor_call) as
// a chain, the first reading path (standard input when null), into
// chain->output. The command line shown in the log and in errors gives the
// path in double quotes when quote_path is set. *lineno is set to 1 as each
// stage starts. On a failure, cleanup (or, when null, the chain's own
// closing) runs before the error is raised.
void Parser_open_preprocessors(KorvuEnv_ptr env, Logger_ptr logger, const char* path,
                               const std::vector<std::string>& names, bool quote_path, int* lineno,
                               ParserPreprocessors* chain, void (*cleanup)());

// Closes the chain's output and waits for every stage.
void Parser_close_preprocessors(ParserPreprocessors* chain);

#endif
