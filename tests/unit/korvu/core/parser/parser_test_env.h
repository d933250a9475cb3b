// An environment with the services the model-language front end needs, and
// helpers that parse text and print the trees back.
#ifndef TESTS_UNIT_KORVU_CORE_PARSER_PARSER_TEST_ENV_H
#define TESTS_UNIT_KORVU_CORE_PARSER_PARSER_TEST_ENV_H

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "korvu/core/cinit/KorvuCore.h"
#include "korvu/core/opt/OptsHandler.h"
#include "korvu/core/parser/parser.h"
#include "unit/korvu/core/node/expr_test_env.h"
#include "unit/korvu/core/parser/tree_dump.h"

class ParserTestEnv : public ExprTestEnv {
 protected:
  void SetUp() override {
    ExprTestEnv::SetUp();
    init_preprocessors(env);
    Parser_Init(env);
    unset_batch(opts);
  }

  void TearDown() override {
    if (!scratch.empty()) {
      for (const std::string& name : scratch_files()) unlink((scratch + "/" + name).c_str());
      rmdir(scratch.c_str());
    }
    Parser_Quit(env);
    quit_preprocessors(env);
    ExprTestEnv::TearDown();
  }

  // Runs work under a recovery point; false when an error returned there.
  template <typename Work>
  bool protect(Work&& work) {
    return ErrorMgr_protect(errmgr, work);
  }

  // The error stream's text from now on.
  void clear_errors() {
    fflush(err_file);
    if (ftruncate(fileno(err_file), 0) != 0) return;
    rewind(err_file);
  }

  std::string sexp_of(node_ptr n) { return print(n, sexp); }

  // Writes a file in the test's scratch directory and returns its path.
  std::string write_file(const std::string& name, const std::string& text) {
    std::string path = scratch_dir() + "/" + name;
    FILE* f = fopen(path.c_str(), "w");
    fputs(text.c_str(), f);
    fclose(f);
    return path;
  }

  std::string scratch_dir() {
    if (scratch.empty()) {
      char templ[] = "/tmp/parser_testXXXXXX";
      scratch = mkdtemp(templ);
    }
    return scratch;
  }

  // The files left in the scratch directory.
  std::vector<std::string> scratch_files() {
    std::vector<std::string> names;
    DIR* dir = opendir(scratch_dir().c_str());
    while (dirent* e = readdir(dir)) {
      if (e->d_name[0] != '.') names.push_back(e->d_name);
    }
    closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
  }

  // Parses a model file; the module list, or "<fail>"/"<error>".
  std::string model(const std::string& text) {
    const std::string path = write_file("model.smv", text);
    int status = 1;
    if (!protect([&] { status = Parser_ReadSMVFromFile(env, path.c_str()); })) return "<error>";
    if (status != 0) return "<fail>";
    return dump_tree(Parser_get_parsed_tree(env));
  }

  std::string scratch;

  // Parses text as an expression command ("NEXTWFF" etc.) and prints the
  // expression inside the main context in model syntax; "<fail>" when
  // the parse failed, "<error>" when an error unwound.
  std::string expr(const char* text, const char* kind = "NEXTWFF ") {
    node_ptr tree = nullptr;
    int status = 1;
    const char* argv[2] = {"", text};
    if (!protect([&] { status = Parser_ReadCmdFromString(env, 2, argv, kind, " ;\n", &tree); })) {
      return "<error>";
    }
    if (status != 0) return "<fail>";
    return dump_tree(cdr(car(tree)));
  }
};

#endif
