// Bit-level word helpers.

#include "korvu/core/enc/utils/word_utils.h"

#include <vector>

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/utils/WordNumberMgr.h"

int node_word_get_width(node_ptr w) {
  return node_get_int(cdr(w));
}

node_ptr node_word_selection(node_ptr word, node_ptr range, KorvuEnv_ptr env) {
  NodeMgr_ptr nodes = NODE_MGR(KorvuEnv_get_value(env, ENV_NODE_MGR));
  const int high = node_get_int(car(range));
  const int low = node_get_int(cdr(range));
  const int kind = node_get_type(word);
  if (kind == NUMBER_UNSIGNED_WORD || kind == NUMBER_SIGNED_WORD) {
    WordNumberMgr_ptr words = WORD_NUMBER_MGR(KorvuEnv_get_value(env, ENV_WORD_NUMBER_MGR));
    WordNumber_ptr bits =
        WordNumberMgr_bit_select(words, reinterpret_cast<WordNumber_ptr>(car(word)), high, low);
    return NodeMgr_find_node(nodes, NUMBER_UNSIGNED_WORD, reinterpret_cast<node_ptr>(bits),
                             nullptr);
  }
  // Bit i (0 the least significant) sits at position width - 1 - i.
  const int width = node_word_get_width(word);
  std::vector<node_ptr> selected;
  int position = 0;
  for (node_ptr l = car(word); l != nullptr; l = cdr(l), ++position) {
    const int bit = width - 1 - position;
    if (bit <= high && bit >= low) selected.push_back(car(l));
  }
  node_ptr list = nullptr;
  for (auto it = selected.rbegin(); it != selected.rend(); ++it) {
    list = NodeMgr_find_node(nodes, CONS, *it, list);
  }
  return NodeMgr_find_node(
      nodes, UNSIGNED_WORD, list,
      NodeMgr_find_node(nodes, NUMBER, NODE_FROM_INT(high - low + 1), nullptr));
}
