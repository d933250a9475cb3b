// Times the front end on a generated model of about the given number of
// lines (default 100000): declarations, definitions and one assignment.
// Usage: parse_model [lines] [file]; with a file it is read instead.

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/node/node.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/parser/parser.h"
#include "korvu/core/set/Set.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/Logger.h"
#include "korvu/core/utils/StreamMgr.h"
#include "korvu/core/utils/UStringMgr.h"
#include "korvu/core/utils/WordNumberMgr.h"

// Builds a synthetic model in a temporary file, or takes the caller's file, and measures the
// wall-clock time of one parser call on it. The generator hands back only a path, so main reads
// both kinds of input the same way and deletes just the one it generated. The parser needs the
// environment's services set up first, and they are taken down in reverse order.
static std::string generate(int lines) {
  char path[] = "/tmp/parse_modelXXXXXX";
  const int fd = mkstemp(path);
  FILE* f = fdopen(fd, "w");
  fprintf(f, "MODULE main\nVAR\n");
  // n counts lines written, starting at 2 for the header; three variables cost five lines. The
  // check comes once per variable, so for lines = 12 the loop stops after v5 with n = 12, and the
  // ASSIGN section makes 14.
  for (int i = 0, n = 2; n < lines; ++i) {
    fprintf(f, "  v%d : 0..15;\n", i);
    ++n;
    if (i % 3 == 2) {
      // VAR is reopened here because the next pass writes a bare declaration.
      fprintf(f, "DEFINE d%d := (v%d + 1) mod 16 = v%d & v%d != 3;\nVAR\n", i, i, i - 1, i - 2);
      n += 2;
    }
  }
  fprintf(f, "ASSIGN\n  init(v0) := 0;\n");
  // Closing flushes the buffered text, which must reach the file before the parser opens it by
  // name.
  fclose(f);
  return path;
}

int main(int argc, char** argv) {
  const int lines = argc > 1 ? atoi(argv[1]) : 100000;
  // The line count is ignored when a file is given, but must still be passed to reach the second
  // argument.
  const bool generated = argc <= 2;
  const std::string path = generated ? generate(lines) : argv[2];
  KorvuEnv_ptr env = KorvuEnv_create();
  Stream_init(env);
  Logger_init(env);
  init_string(env);
  Opt_Pkg_init(env);
  Error_init(env);
  node_pkg_init(env);
  set_pkg_init();
  WordNumber_init(env);
  Parser_Init(env);
  // The clock starts after generation and set-up, so neither is counted.
  const auto start = std::chrono::steady_clock::now();
  const int status = Parser_ReadSMVFromFile(env, path.c_str());
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  printf("%s: status %d, %d modules, %.3f s\n", path.c_str(), status,
         llength(Parser_get_parsed_tree(env)), seconds);
  if (generated) unlink(path.c_str());
  Parser_Quit(env);
  WordNumber_quit(env);
  set_pkg_quit();
  node_pkg_quit(env);
  Error_quit(env);
  Opt_Pkg_deinit(env);
  quit_string(env);
  Logger_quit(env);
  Stream_quit(env);
  KorvuEnv_destroy(env);
  // The parser's status becomes the exit status, so a script can detect a failed read.
  return status;
}
