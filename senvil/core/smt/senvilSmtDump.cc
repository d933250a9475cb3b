/*
 * Writes a formula as an SMT-LIB file for another solver and offers two small file helpers. The
 * dump opens the file, encodes the expression under the error manager's protection, and writes
 * header, benchmark and footer. The texts returned here come from malloc, so callers release them
 * with free.
 */
#include "senvil/core/smt/senvilSmtDump.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/StreamMgr.h"
#include "smtsolver/api/quendle.h"
#include "tabri/core/quendle/enc/BroxEnc.h"

namespace {

char* copy_text(const std::string& text) {
  char* res = static_cast<char*>(std::malloc(text.size() + 1));
  if (res == nullptr) throw std::bad_alloc();
  std::memcpy(res, text.c_str(), text.size() + 1);
  return res;
}

}  // namespace

char* senvil_utils_dump_smt_problem(BroxEnc_ptr enc, node_ptr expr, const char* file_name,
                                    bool smtlib1, const char* header, const char* footer) {
  KorvuEnv_ptr env = EnvObject_get_environment(ENV_OBJECT(enc));
  StreamMgr_ptr streams = node_env_streams(env);
  FILE* file = std::fopen(file_name, "w");
  if (file == nullptr) {
    StreamMgr_print_error(streams, "Error: cannot write the SMT problem to \"%s\": %s\n", file_name,
                          std::strerror(errno));
    return nullptr;
  }
  brox_term term;
  // An encoding error is caught so that the file is still closed. The file was opened before, so
  // it then exists and is empty.
  const bool encoded =
      ErrorMgr_protect(node_env_error_mgr(env), [&] { term = BroxEnc_expr_to_term(enc, expr); });
  int res = 1;
  if (encoded) {
    std::fputs(header, file);
    brox_env solver = BroxEnc_get_environment(enc);
    res = smtlib1 ? brox_to_smtlib1_file(solver, term, file)
                  : brox_to_smtlib2_file(solver, term, file);
    std::fputs(footer, file);
  }
  // Closed before the result is judged, because buffered output may fail only when it is flushed
  // here.
  const bool closed = std::fclose(file) == 0;
  if (!encoded || res != 0 || !closed) {
    StreamMgr_print_error(streams, "Error: the SMT problem could not be written to \"%s\"\n",
                          file_name);
    return nullptr;
  }
  return copy_text(file_name);
}

// With prefix "q" and extension "smt2", an existing q0.smt2 leads to q1.smt2. No file is created,
// so a second call gives the same name until the caller writes the first.
char* sen_vil_utils_get_new_file(const char* prefix, const char* extension) {
  for (unsigned counter = 0;; ++counter) {
    std::string name = prefix + std::to_string(counter) + "." + extension;
    FILE* existing = std::fopen(name.c_str(), "r");
    if (existing == nullptr) return copy_text(name);
    std::fclose(existing);
  }
}

// Reads until fread returns nothing; a stream already at its end gives an empty text, not null.
char* sen_vil_utils_read_stream(FILE* file) {
  std::string text;
  char chunk[1024];
  for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, file)) > 0;) text.append(chunk, n);
  return copy_text(text);
}
