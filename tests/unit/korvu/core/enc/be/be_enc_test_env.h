// A model read from SMV text with its Boolean and BE encodings, every layer
// of the default class committed to both.
#ifndef TESTS_UNIT_KORVU_CORE_ENC_BE_BE_ENC_TEST_ENV_H
#define TESTS_UNIT_KORVU_CORE_ENC_BE_BE_ENC_TEST_ENV_H

#include <string>

#include "korvu/core/enc/base/BaseEnc.h"
#include "korvu/core/enc/be/BeEnc.h"
#include "korvu/core/enc/bool/BoolEnc.h"
#include "unit/korvu/core/compile/compile_test_env.h"
#include "korvu/core/node/node_env.h"

class BeEncTestEnv : public CompileTest {
 protected:
  // The encoder goes before the Boolean one it was created with. Both are tested for null because
  // a test can fail before encode has created them.
  void TearDown() override {
    if (enc != nullptr) BeEnc_destroy(enc);
    if (bool_enc != nullptr) BoolEnc_destroy(bool_enc);
    CompileTest::TearDown();
  }

  // Loads the model and commits each layer of the default class. A failed load returns from this
  // function only, leaving the encoder pointers null.
  void encode(const std::string& model) {
    ASSERT_TRUE(load(model)) << errors();
    bool_enc = BoolEnc_create(st());
    enc = BeEnc_create(st(), bool_enc);
    array_t* layers = SymbTable_get_class_layer_names(st(), nullptr);
    for (int k = 0; k < array_n(layers); ++k) commit(array_fetch(char*, layers, k));
    be = BeEnc_get_be_manager(enc);
  }
  // The Boolean encoder comes first, as the other one builds on the bits it introduces; remove
  // goes the opposite way.
  void commit(const char* layer) {
    BaseEnc_commit_layer(BASE_ENC(bool_enc), layer);
    BaseEnc_commit_layer(BASE_ENC(enc), layer);
  }
  void remove(const char* layer) {
    BaseEnc_remove_layer(BASE_ENC(enc), layer);
    BaseEnc_remove_layer(BASE_ENC(bool_enc), layer);
  }
  NodeMgr_ptr nodes() { return node_env_node_mgr(env); }
  node_ptr next(node_ptr n) { return NodeMgr_find_node(nodes(), NEXT, n, nullptr); }
  int idx(node_ptr n) { return BeEnc_name_to_index(enc, n); }
  be_ptr var(const char* v) { return BeEnc_name_to_untimed(enc, name(v)); }
  be_ptr next_var(const char* v) { return BeEnc_name_to_untimed(enc, next(name(v))); }
  // Not a pure lookup: a time beyond the present horizon extends it.
  be_ptr at(const char* v, int t) { return BeEnc_name_to_timed(enc, name(v), t); }

  BoolEnc_ptr bool_enc = nullptr;
  BeEnc_ptr enc = nullptr;
  // Obtained from enc and not freed here; it is of no use once enc is destroyed.
  Be_Manager_ptr be = nullptr;
};

#endif
