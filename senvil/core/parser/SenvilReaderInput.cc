#include "senvil/core/parser/SenvilReaderInput.h"

#include <unistd.h>

#include <string>
#include <vector>

#include "korvu/core/node/node.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/utils/ErrorMgr.h"

namespace {

constexpr int kBufferSize = 16384;

void read_from(SenvilReaderInput* input, FILE* stream) {
  input->buffer = input->ops->create_buffer(stream, kBufferSize);
  input->ops->switch_to_buffer(input->buffer);
  input->ops->restart(stream);
}

}  // namespace

// With preprocessors each stage gets its input path as an argument: the
// path never goes through a shell and no intermediate file is written.
void SenvilReaderInput_open(SenvilReaderInput* input, KorvuEnv_ptr env, const char* path,
                            const char* unreadable, void (*cleanup)()) {
  ErrorMgr_ptr errors = node_env_error_mgr(env);
  ErrorMgr_refuse_directory(errors, path);
  // A file that cannot be opened names no line of an earlier input.
  korvu_yylineno = 0;
  const char* pp_list = get_pp_list(node_env_options(env));
  const std::vector<std::string> names = Parser_split_blanks(pp_list != nullptr ? pp_list : "");
  if (names.empty()) {
    input->file = path != nullptr ? fopen(path, "r") : stdin;
    if (input->file == nullptr) ErrorMgr_rpterr(errors, "cannot open input file %s", path);
    read_from(input, input->file);
    return;
  }
  if (path != nullptr && access(path, R_OK) != 0) ErrorMgr_rpterr(errors, unreadable, path);
  int lineno = 1;
  Parser_open_preprocessors(env, node_env_logger(env), path, names, false, &lineno, &input->chain,
                            cleanup);
  read_from(input, input->chain.output);
}

void SenvilReaderInput_close(SenvilReaderInput* input) {
  if (input->buffer != nullptr) input->ops->delete_buffer(input->buffer);
  input->buffer = nullptr;
  if (input->file != nullptr && input->file != stdin) fclose(input->file);
  input->file = nullptr;
  Parser_close_preprocessors(&input->chain);
}
