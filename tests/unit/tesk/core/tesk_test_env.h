// A core environment with the contract-language normalizer, and builders of
// the declaration nodes the kyv reader makes, for the contract-model tests.
#ifndef TESTS_UNIT_TESK_CORE_TESK_TEST_ENV_H
#define TESTS_UNIT_TESK_CORE_TESK_TEST_ENV_H

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <initializer_list>
#include <iterator>
#include <string>
#include <utility>

#include "korvu/core/cinit/KorvuCore.h"
#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/compile/compileUtil.h"
#include "korvu/core/node/NodeWalker.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/printers/MasterPrinter.h"
#include "korvu/core/opt/OptsHandler.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/StreamMgr.h"
#include "korvu/core/utils/util.h"
#include "tesk/core/TeskComponent.h"
#include "tesk/core/TeskEvent.h"
#include "tesk/core/parser/tesk_node_kinds.h"
#include "tesk/core/teskInt.h"
#include "tesk/core/walkers/NormalizerTesk.h"

// Gives the contract-model tests a core environment without the parser or compiler: tests build
// declaration trees by hand with the helpers below. Shared nodes come from node() and unshared
// ones with a line from fresh().
class TeskTest : public ::testing::Test {
 protected:
  void SetUp() override {
    KorvuCore_init_data();
    env = KorvuEnv_create();
    KorvuCore_init(env, nullptr, 0);
    // The core starts here with no extra packages, so the contract-language normalizer has to be
    // registered by hand before a test normalizes such nodes.
    MasterNodeWalker_register_walker(MASTER_NODE_WALKER(KorvuEnv_get_value(env, ENV_NORMALIZER)),
                                     NODE_WALKER(NormalizerTesk_create(env, "TESK Normalizer")));
    // Sends messages to a temporary file, so that errors() can read them back.
    err = tmpfile();
    StreamMgr_set_error_stream(node_env_streams(env), err);
  }

  void TearDown() override {
    // The packages are shut down while the environment they live in still exists.
    KorvuCore_quit(env);
    KorvuEnv_destroy(env);
  }

  NodeMgr_ptr nodes() { return node_env_node_mgr(env); }
  ErrorMgr_ptr errmgr() { return node_env_error_mgr(env); }
  OptsHandler_ptr opts() { return node_env_options(env); }

  // Reads from the start of the file on every call, so text returned earlier comes back again
  // together with anything new. The flush comes first to get buffered messages into the file.
  std::string errors() {
    fflush(err);
    rewind(err);
    std::string text;
    for (int c; (c = fgetc(err)) != EOF;) text += static_cast<char>(c);
    return text;
  }

  // Runs work under a recovery point: false when it failed.
  template <typename Work>
  bool ok(Work&& work) {
    return ErrorMgr_protect(errmgr(), work);
  }

  node_ptr atom(const char* text) { return sym_intern(env, text); }
  TeskComponent_ptr component(const char* name) {
    TeskComponent_ptr c = TeskComponent_create(env);
    TeskComponent_set_name(c, atom(name));
    return c;
  }
  // The number is packed into the left child itself and isn't a pointer to follow.
  node_ptr num(int n) { return NodeMgr_find_node(nodes(), NUMBER, NODE_FROM_INT(n), nullptr); }
  node_ptr node(int kind, node_ptr l, node_ptr r) { return NodeMgr_find_node(nodes(), kind, l, r); }
  // Creates a new node on every call, even for equal arguments, so two declarations with the same
  // content stay distinct and can carry different lines.
  node_ptr fresh(int kind, node_ptr l, node_ptr r, int line = 1) {
    return NodeMgr_new_lined_node(nodes(), kind, l, r, line);
  }
  node_ptr dot(node_ptr ctx, node_ptr name) { return node(DOT, ctx, name); }
  node_ptr boolean() { return node(BOOLEAN, nullptr, nullptr); }
  node_ptr integer() { return Node_find_integer_type(nodes()); }
  node_ptr event() { return TeskEvent_find_event_type(nodes()); }
  // Bounds run from 0 to size - 1, so a size of 3 gives 0..2.
  node_ptr array_of(int size, node_ptr elem) {
    return node(ARRAY_TYPE, node(TWODOTS, num(0), num(size - 1)), elem);
  }
  // Nests the port inside its direction, with the same line on both nodes.
  node_ptr port(int direction, const char* name, node_ptr type, int line = 1) {
    return fresh(TESK_DIRECTED_PORT, NODE_FROM_INT(direction),
                 fresh(TESK_PORT, atom(name), type, line), line);
  }
  // A name as the reader builds it: an unshared ATOM stamped with its line.
  node_ptr name_at(const char* name, int line) {
    // The children of the interned atom are reused, so the copy has the same text but is a
    // different node; comparing the two by pointer fails.
    node_ptr shared = atom(name);
    return fresh(ATOM, car(shared), cdr(shared), line);
  }
  node_ptr parameter(const char* name, node_ptr type, int line = 1) {
    return fresh(TESK_PARAMETER, name_at(name, line), type, line);
  }
  node_ptr define(const char* name, node_ptr body, int line = 1) {
    return fresh(DEFINE, atom(name), body, line);
  }
  node_ptr sub(const char* instance, const char* type) {
    return fresh(TESK_SUB, atom(instance), atom(type));
  }
  // REQUIRED or PROVIDED OPERATION name(params) : ret.
  node_ptr operation(int kind, const char* name,
                     std::initializer_list<std::pair<const char*, node_ptr>> params, node_ptr ret) {
    node_ptr list = nullptr;
    // Cons adds at the front, so walking backwards keeps the declared order: for {a, b}, b goes in
    // first and a ends up at the head. No parameters leave the list null.
    for (auto it = std::rbegin(params); it != std::rend(params); ++it) {
      list = NodeMgr_cons(nodes(), fresh(TESK_PORT, atom(it->first), it->second), list);
    }
    // The parameter list and return type share one CONS, on the right of the operation's name.
    return fresh(kind, fresh(TESK_OPERATION, atom(name), fresh(CONS, list, ret)), nullptr);
  }
  node_ptr void_type() { return node(TESK_VOID, nullptr, nullptr); }
  std::string print(node_ptr n) {
    char* text = sprint_node(node_env_wff_printer(env), n);
    // A null result from the printer becomes an empty string, since a std::string can't be built
    // from a null pointer.
    std::string res = text == nullptr ? "" : text;
    MMfree(text);
    return res;
  }

  KorvuEnv_ptr env = nullptr;
  FILE* err = nullptr;
};

#endif
