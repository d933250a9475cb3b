// A whole core with the hierarchy package, for the tests of flattening and
// writing: models are read from text, flattened and written back.
#ifndef TESTS_UNIT_KORVU_CORE_COMPILE_COMPILE_TEST_ENV_H
#define TESTS_UNIT_KORVU_CORE_COMPILE_COMPILE_TEST_ENV_H

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "korvu/core/cinit/KorvuCore.h"
#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/compile/FlatHierarchy.h"
#include "korvu/core/compile/compileFlatten.h"
#include "korvu/core/compile/compilePkg.h"
#include "korvu/core/compile/compileWrite.h"
#include "korvu/core/compile/compile_env.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/hrc/hrc.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/printers/MasterPrinter.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/parser/parser.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/StreamMgr.h"
#include "korvu/core/utils/UStringMgr.h"
#include "korvu/core/utils/util.h"
#include "korvu/core/utils/utils_env.h"

// Gives each test a core of its own and carries a model from text to flat hierarchy and back.
// SetUp builds the environment and redirects its error and output streams to temporary files;
// load() parses and flattens a model, after which st() and fh() serve write_flat() and the tests.
// The initializer here does nothing when the environment already holds a hierarchy value.
inline void compile_test_hrc_init(KorvuEnv_ptr env) {
  if (!KorvuEnv_has_value(env, ENV_HRC_HIERARCHY)) Hrc_init(env);
}

class CompileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    static FP_V_E pairs[][2] = {{compile_test_hrc_init, Hrc_quit}};
    KorvuCore_init_data();
    env = KorvuEnv_create();
    KorvuCore_init(env, pairs, 1);
    opts = node_env_options(env);
    err = tmpfile();
    StreamMgr_set_error_stream(streams(), err);
    out = tmpfile();
    StreamMgr_set_output_stream(streams(), out);
  }

  void TearDown() override {
    KorvuCore_quit(env);
    KorvuEnv_destroy(env);
    // model_path is kept after the unlink, so when a test calls TearDown and SetUp itself, the
    // next load() creates the file again under the same path.
    if (!model_path.empty()) unlink(model_path.c_str());
  }

  StreamMgr_ptr streams() { return node_env_streams(env); }
  SymbTable_ptr st() { return compile_env_symb_table(env); }
  FlatHierarchy_ptr fh() { return compile_env_flat_hierarchy(env); }
  ErrorMgr_ptr errmgr() { return node_env_error_mgr(env); }

  // Reads from the start and leaves the stream at its end, so a second call returns the earlier
  // text as well as what was written since.
  static std::string read_all(FILE* f) {
    fflush(f);
    rewind(f);
    std::string text;
    for (int c; (c = fgetc(f)) != EOF;) text += static_cast<char>(c);
    return text;
  }
  std::string errors() { return read_all(err); }
  void clear_errors() {
    fflush(err);
    // Truncation leaves the file position alone, hence the rewind: after 40 bytes of messages, the
    // next write would otherwise start at offset 40, behind 40 zero bytes.
    if (ftruncate(fileno(err), 0) != 0) return;
    rewind(err);
  }

  // Reads and flattens a model; false when either failed.
  bool load(const std::string& text) {
    if (model_path.empty()) {
      char templ[] = "/tmp/compile_testXXXXXX";
      const int fd = mkstemp(templ);
      close(fd);
      model_path = templ;
    }
    FILE* f = fopen(model_path.c_str(), "w");
    fputs(text.c_str(), f);
    fclose(f);
    int status = 1;
    // Two failures count: an error raised inside, which makes ErrorMgr_protect return false, and a
    // nonzero status from a parser that returned normally.
    if (!ErrorMgr_protect(errmgr(),
                          [&] { status = Parser_ReadSMVFromFile(env, model_path.c_str()); }) ||
        status != 0) {
      return false;
    }
    cmp_struct_set_read_model(Compile_get_state(env));
    return CompileFlatten_flatten_smv(env, false) == 0;
  }

  std::string write_flat() {
    FILE* f = tmpfile();
    array_t* layers = SymbTable_get_class_layer_names(st(), nullptr);
    Compile_WriteFlattenModel(env, f, st(), layers, "MODULE main", fh(), false);
    std::string text = read_all(f);
    fclose(f);
    return text;
  }

  // For "x" this gives a DOT with no left operand over the ATOM x. Tests compare such nodes by
  // pointer, which relies on NodeMgr_find_node returning the same node for equal operands.
  node_ptr name(const char* text) {
    auto* nmgr = node_env_node_mgr(env);
    auto* strings = utils_env_string_mgr(env);
    node_ptr atom = NodeMgr_find_node(
        nmgr, ATOM, reinterpret_cast<node_ptr>(UStringMgr_find_string(strings, text)), nullptr);
    return NodeMgr_find_node(nmgr, DOT, nullptr, atom);
  }
  std::string print(node_ptr n) {
    char* text = sprint_node(node_env_wff_printer(env), n);
    std::string res = text == nullptr ? "" : text;
    MMfree(text);
    return res;
  }

  KorvuEnv_ptr env = nullptr;
  OptsHandler_ptr opts = nullptr;
  FILE* err = nullptr;
  FILE* out = nullptr;
  std::string model_path;
};

#endif
