// The Boolean encoding: encoding trees of enumerations, bit lists of words,
// legal-code masks and decoding.

#include "korvu/core/enc/bool/BoolEnc.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/compile/symb_table/SymbLayer.h"
#include "korvu/core/compile/symb_table/SymbType.h"
#include "korvu/core/enc/base/BaseEnc_private.h"
#include "korvu/core/enc/utils/word_utils.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/printers/MasterPrinter.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/Logger.h"
#include "korvu/core/utils/UStringMgr.h"
#include "korvu/core/utils/WordNumberMgr.h"
#include "korvu/core/utils/invalid_code.h"
#include "korvu/core/utils/utils_env.h"
#include "korvu/core/wff/ExprMgr.h"
#include "korvu/core/wff/wff_env.h"

// Turns the variables of committed layers into trees and lists over Boolean bits, and turns bit
// values back into constants. Committing a layer records an encoding for its Boolean, enumerative
// and word variables and declares their bits in a companion "_bool" layer; removing it clears
// those entries. Bit lists and masks are derived from the encodings on demand and cached.
// BitValues takes its bit list from an encoding when it is created, so the layer must be committed
// before then. The encodings of one environment share a user counter, the BOOLEAN marker and the
// counts that decide who removes a companion layer.
#define BOOL_ENC_COUNTER "bool_enc_counter"
// Environment key of the one OwnedLayers map shared by the encodings: the first BoolEnc_create
// puts it there and the last deinit deletes it.
#define BOOL_ENC_OWNED_LAYERS "bool_enc_owned_layers"
#define BOOL_ENC_BOOLEAN_TYPE "bool_enc_boolean_type"

namespace {

// Boolean layers to the number of encodings that committed them while
// they owned them; absent or 0: created by somebody else.
typedef std::unordered_map<SymbLayer_ptr, int> OwnedLayers;

}  // namespace

struct BoolEnc_TAG {
  // The bits of a variable as the traversal of its encoding gave them. The
  // encoding of a wide enumeration is a tree with a leaf per value, while
  // its bits are few and asked for by every encoding, layer commit and trace
  // step: the list is kept with the encoding it was read from, and dropped
  // when the variable's encoding is set anew.
  struct VarBits {
    // The encoding the list was read from. var_bits compares it with the present one before it
    // trusts the list.
    node_ptr encoding;
    std::vector<node_ptr> bits;
  };

  BaseEnc_TAG parent;
  std::unordered_map<node_ptr, node_ptr> encodings;  // a null value: removed
  // Masks of enumerative variables, built at the first request. set_encoding leaves them alone, so
  // removing a layer has to null them itself; a null value means "build again".
  std::unordered_map<node_ptr, node_ptr> masks;
  std::unordered_map<node_ptr, VarBits> bits;
};

// One value per bit of a variable, addressed by the index in the BIT node and not by the position
// in the bit list. The two orders differ: a word of width 3 lists its bits as 2, 1, 0. The bit
// list belongs to this object, and its length fixes the number of values at creation.
struct BitValues_TAG {
  BoolEnc_ptr owner;
  std::vector<int> values;
  node_ptr scalar;
  NodeList_ptr bits;
};

namespace {

KorvuEnv_ptr env_of(const BoolEnc_ptr self) {
  return EnvObject_get_environment(ENV_OBJECT(self));
}
NodeMgr_ptr nodes_of(const BoolEnc_ptr self) {
  return node_env_node_mgr(env_of(self));
}
ExprMgr_ptr exprs_of(const BoolEnc_ptr self) {
  return wff_env_expr_mgr(env_of(self));
}
OptsHandler_ptr opts_of(const BoolEnc_ptr self) {
  return node_env_options(env_of(self));
}
Logger_ptr logger_of(const BoolEnc_ptr self) {
  return node_env_logger(env_of(self));
}
SymbTable_ptr table_of(const BoolEnc_ptr self) {
  return BASE_ENC(self)->symb_table;
}
// The pointer is good only while at least one encoding is alive in the environment, because the
// last deinit deletes the map.
OwnedLayers* owned_layers(KorvuEnv_ptr env) {
  return static_cast<OwnedLayers*>(KorvuEnv_get_value(env, BOOL_ENC_OWNED_LAYERS));
}

// The shared BOOLEAN marker, cached in the environment.
node_ptr boolean_type(const BoolEnc_ptr self) {
  KorvuEnv_ptr env = env_of(self);
  if (!KorvuEnv_has_value(env, BOOL_ENC_BOOLEAN_TYPE)) {
    KorvuEnv_set_value(env, BOOL_ENC_BOOLEAN_TYPE,
                       NodeMgr_find_node(nodes_of(self), BOOLEAN, nullptr, nullptr));
  }
  return static_cast<node_ptr>(KorvuEnv_get_value(env, BOOL_ENC_BOOLEAN_TYPE));
}

bool is_true_false(node_ptr v) {
  return node_get_type(v) == TRUE || node_get_type(v) == FALSE;
}

// Builds the tree of the values; the tested bits go to used, top first.
node_ptr encode_values(BoolEnc_ptr self, node_ptr var, const std::vector<node_ptr>& values,
                       int index, bool root, std::vector<node_ptr>* used) {
  // A single value needs no further test and becomes a leaf, even with bits still left. With three
  // values a, b, c the value b is reached after one test and a and c after two.
  if (values.size() == 1) return NodeMgr_find_atom(nodes_of(self), values[0]);
  // Only the root may use the variable as its own bit, and only if all values are TRUE or FALSE. A
  // subtree that happens to hold just such values still tests a BIT node.
  bool all_bool = root;
  for (node_ptr v : values) all_bool = all_bool && is_true_false(v);
  node_ptr bit = all_bool ? var : BoolEnc_make_var_bit(self, var, index);
  // The two branches of a node test the same lower index, so a bit can come up again and is
  // recorded once.
  if (std::find(used->begin(), used->end(), bit) == used->end()) used->push_back(bit);
  std::vector<node_ptr> odd, even;
  // The split goes by the parity of the position, so the top bit is the lowest binary digit of the
  // position and bit 0 the highest. For a, b, c, d the root tests bit 1: true leaves b, d and
  // false leaves a, c. Bit 0 then separates b from d, so d (position 3) has both bits true.
  for (size_t p = 0; p < values.size(); ++p) (p % 2 == 1 ? odd : even).push_back(values[p]);
  node_ptr t = encode_values(self, var, odd, index - 1, false, used);
  node_ptr e = encode_values(self, var, even, index - 1, false, used);
  NodeMgr_ptr nodes = nodes_of(self);
  return NodeMgr_find_node(nodes, IFTHENELSE, NodeMgr_find_node(nodes, COLON, bit, t), e);
}

// Encodes a CONS list of values over the bits of var.
node_ptr encode_list(BoolEnc_ptr self, node_ptr var, node_ptr list, std::vector<node_ptr>* used) {
  std::vector<node_ptr> values;
  for (node_ptr l = list; l != nullptr; l = cdr(l)) values.push_back(car(l));
  if (values.empty()) UTIL_REACHED_INVALID_CODE();
  int k = 0;
  // Counts the binary digits of the last position, with a minimum of one: 2 values give 1 bit, 3
  // or 4 give 2, 5 give 3. The halves are rounded up at each split, so k levels are enough and no
  // index falls below 0.
  for (size_t m = values.size() > 2 ? values.size() - 1 : 1; m > 0; m >>= 1) ++k;
  return encode_values(self, var, values, k - 1, true, used);
}

// Tells where a walk over an encoding stops. A null encoding and the BOOLEAN marker count as
// leaves, so an unencoded or a plain Boolean variable has an empty bit list. Symbolic values are
// recognised through the symbol table and must therefore be declared as constants before the walk.
bool is_encoding_leaf(const BoolEnc_ptr self, node_ptr n) {
  if (n == nullptr || n == boolean_type(self)) return true;
  switch (node_get_type(n)) {
    case NUMBER:
    case TRUE:
    case FALSE:
      return true;
    default:
      return SymbTable_is_symbol_constant(table_of(self), n);
  }
}

// Lists the distinct bits in the order of their first test, then branch before else branch.
// mask_of depends on this order from the root downwards. The then branch is walked by recursion
// and the else branch by the loop.
void collect_bits(const BoolEnc_ptr self, node_ptr enc, std::vector<node_ptr>* bits) {
  while (!is_encoding_leaf(self, enc)) {
    const int kind = node_get_type(enc);
    if (kind == UNSIGNED_WORD) {
      for (node_ptr l = car(enc); l != nullptr; l = cdr(l)) {
        if (std::find(bits->begin(), bits->end(), car(l)) == bits->end()) bits->push_back(car(l));
      }
      return;
    }
    if (kind != IFTHENELSE) UTIL_REACHED_INVALID_CODE();
    node_ptr bit = car(car(enc));
    if (std::find(bits->begin(), bits->end(), bit) == bits->end()) bits->push_back(bit);
    collect_bits(self, cdr(car(enc)), bits);
    enc = cdr(enc);
  }
}

// Every change of an encoding goes through here, so that no bit list read
// from the old one survives it.
void set_encoding(BoolEnc_ptr self, node_ptr name, node_ptr encoding) {
  self->encodings[name] = encoding;
  self->bits.erase(name);
}

// Returns the cached list and reads it from the encoding when it is absent or belongs to another
// one. The reference points into the cache: set_encoding on the same name destroys the list, so a
// caller that changes encodings while it walks the list needs a copy.
const std::vector<node_ptr>& var_bits(BoolEnc_ptr self, node_ptr name) {
  node_ptr enc = BoolEnc_get_var_encoding(self, name);
  auto it = self->bits.find(name);
  if (it == self->bits.end() || it->second.encoding != enc) {
    BoolEnc_TAG::VarBits entry{enc, {}};
    collect_bits(self, enc, &entry.bits);
    it = self->bits.insert_or_assign(name, std::move(entry)).first;
  }
  return it->second.bits;
}

// The bit takes its kind from the variable: input, state, or otherwise frozen. The declaration is
// skipped if the symbol exists, as when another encoding has already filled the companion layer or
// when the variable is its own bit. The encoding entry is made in both cases, since it belongs to
// this encoding alone.
void declare_bit(BoolEnc_ptr self, SymbLayer_ptr bool_layer, node_ptr var, node_ptr bit) {
  SymbTable_ptr st = table_of(self);
  if (!SymbTable_is_symbol_var(st, bit)) {
    SymbType_ptr type = SymbType_create(env_of(self), SYMB_TYPE_BOOLEAN, nullptr);
    if (SymbTable_is_symbol_input_var(st, var)) {
      SymbLayer_declare_input_var(bool_layer, bit, type);
    } else if (SymbTable_is_symbol_state_var(st, var)) {
      SymbLayer_declare_state_var(bool_layer, bit, type);
    } else {
      SymbLayer_declare_frozen_var(bool_layer, bit, type);
    }
  }
  set_encoding(self, bit, boolean_type(self));
}

// Builds the condition that holds exactly for the legal codes, going down the tree and the bit
// list together. For a, b, c the list is bit 1, bit 0. With bit 1 false both values of bit 0 are
// legal (c and a); with bit 1 true the leaf b is reached and bit 0 must be false. Three of the
// four codes remain, one per value.
node_ptr mask_of(BoolEnc_ptr self, node_ptr node, const std::vector<node_ptr>& bits, size_t pos) {
  ExprMgr_ptr exprs = exprs_of(self);
  if (pos == bits.size()) return ExprMgr_true(exprs);
  node_ptr b = bits[pos];
  if (node != nullptr && node_get_type(node) == IFTHENELSE && car(car(node)) == b) {
    return ExprMgr_ite(exprs, b, mask_of(self, cdr(car(node)), bits, pos + 1),
                       mask_of(self, cdr(node), bits, pos + 1), table_of(self));
  }
  // This path does not test the bit, so the bit is fixed to false. Leaving it free would give the
  // same value several codes.
  return ExprMgr_ite(exprs, b, ExprMgr_false(exprs), mask_of(self, node, bits, pos + 1),
                     table_of(self));
}

void bool_enc_commit_layer(BaseEnc_ptr base, const char* layer_name);
void bool_enc_remove_layer(BaseEnc_ptr base, const char* layer_name);

void bool_enc_deinit(BoolEnc_ptr self) {
  KorvuEnv_ptr env = env_of(self);
  SymbTable_ptr st = table_of(self);
  OwnedLayers* owned = owned_layers(env);
  self->encodings.clear();
  self->masks.clear();
  self->bits.clear();
  NodeList_ptr list = BASE_ENC(self)->committed_layers;
  ListIter_ptr iter = NodeList_get_first_iter(list);
  while (!ListIter_is_end(iter)) {
    SymbLayer_ptr layer = SYMB_LAYER(NodeList_get_elem_at(list, iter));
    // Taken before the body, which may remove the current element from the list.
    ListIter_ptr next = ListIter_get_next(iter);
    auto it = owned->find(layer);
    const int count = it == owned->end() ? 0 : it->second;
    // This encoding is the last user of a companion layer that an encoding created, so the layer
    // goes away altogether. It is taken off the committed list first, so that base_enc_deinit does
    // not meet a layer the symbol table has dropped.
    if (count == 1) {
      SymbLayer_removed_from_enc(layer);
      owned->erase(it);
      NodeList_remove_elem_at(list, iter);
      SymbTable_remove_layer(st, layer);
    } else if (count > 1) {
      --it->second;
    }
    iter = next;
  }
  base_enc_deinit(BASE_ENC(self));
  const intptr_t counter = reinterpret_cast<intptr_t>(KorvuEnv_get_value(env, BOOL_ENC_COUNTER));
  // The counter is kept as an integer in the pointer value itself. The last encoding takes the
  // shared map, the counter and the BOOLEAN marker out of the environment, and the next
  // BoolEnc_create starts again from 0.
  if (counter != 1) {
    KorvuEnv_set_or_replace_value(env, BOOL_ENC_COUNTER, reinterpret_cast<void*>(counter - 1));
  } else {
    delete static_cast<OwnedLayers*>(KorvuEnv_remove_value(env, BOOL_ENC_OWNED_LAYERS));
    KorvuEnv_remove_value(env, BOOL_ENC_COUNTER);
    if (KorvuEnv_has_value(env, BOOL_ENC_BOOLEAN_TYPE)) {
      KorvuEnv_remove_value(env, BOOL_ENC_BOOLEAN_TYPE);
    }
  }
}

void bool_enc_finalize(Object_ptr object, void*) {
  BoolEnc_ptr self = BOOL_ENC(object);
  bool_enc_deinit(self);
  delete self;
}

// Each bit of a word variable becomes a variable of its own, and a word as
// wide as the type layer admits would take gigabytes: such a word is refused
// before the layer is taken, so that nothing is left half committed.
static void refuse_words_too_wide(BoolEnc_ptr self, SymbTable_ptr st, SymbLayer_ptr layer) {
  // An unknown layer name is not reported here; base_enc_commit_layer gets it next.
  if (layer == nullptr) return;
  SymbLayerIter iter;
  for (SymbLayer_gen_iter(layer, &iter, STT_VAR); !SymbLayer_iter_is_end(layer, &iter);
       SymbLayer_iter_next(layer, &iter)) {
    node_ptr var = SymbLayer_iter_get_symbol(layer, &iter);
    SymbType_ptr type = SymbTable_get_var_type(st, var);
    if (SymbType_is_word(type) && SymbType_get_word_width(type) > WORD_MAX_ENCODED_WIDTH) {
      korvu_yylineno = 0;  // the reader's last line is not the declaration's
      ErrorMgr_rpterr_node(node_env_error_mgr(env_of(self)), var,
                           "word width %d is too large to encode (at most %d bits): ",
                           SymbType_get_word_width(type), WORD_MAX_ENCODED_WIDTH);
    }
  }
}

// Commits the scalar layer, then its companion, and then encodes the variables one by one. The
// companion has to exist before the loop because declare_bit puts the new bits into it.
void bool_enc_commit_layer(BaseEnc_ptr base, const char* layer_name) {
  BoolEnc_ptr self = BOOL_ENC(base);
  SymbTable_ptr st = table_of(self);
  KorvuEnv_ptr env = env_of(self);
  if (opt_verbose_level_ge(opts_of(self), 3)) {
    Logger_log(logger_of(self), "BoolEnc committing layer '%s'\n", layer_name);
  }
  refuse_words_too_wide(self, st, SymbTable_get_layer(st, layer_name));
  base_enc_commit_layer(base, layer_name);
  SymbLayer_ptr layer = SymbTable_get_layer(st, layer_name);

  const std::string bool_name = BoolEnc_scalar_layer_to_bool_layer(self, layer_name);
  OwnedLayers* owned = owned_layers(env);
  SymbLayer_ptr bool_layer = SymbTable_get_layer(st, bool_name.c_str());
  if (bool_layer != nullptr) {
    auto it = owned->find(bool_layer);
    // Only a layer that an encoding created is counted. One made by somebody else stays uncounted,
    // so no encoding will ever remove it from the symbol table.
    if (it != owned->end() && it->second > 0) ++it->second;
  } else {
    bool_layer = SymbTable_create_layer(st, bool_name.c_str(), SymbLayer_get_insert_policy(layer));
    (*owned)[bool_layer] = 1;
  }
  base_enc_commit_layer(base, bool_name.c_str());

  SymbLayerIter iter;
  for (SymbLayer_gen_iter(layer, &iter, STT_VAR); !SymbLayer_iter_is_end(layer, &iter);
       SymbLayer_iter_next(layer, &iter)) {
    node_ptr var = SymbLayer_iter_get_symbol(layer, &iter);
    if (opt_verbose_level_gt(opts_of(self), 4)) {
      Logger_nlog(logger_of(self), node_env_wff_printer(env),
                  "BoolEnc: encoding variable '%N'...\n", var);
    }
    SymbType_ptr type = SymbTable_get_var_type(st, var);
    switch (SymbType_get_tag(type)) {
      case SYMB_TYPE_BOOLEAN:
        // A Boolean variable needs no bits: the marker stands for the variable itself.
        set_encoding(self, var, boolean_type(self));
        break;
      case SYMB_TYPE_ENUM: {
        node_ptr values = SymbType_get_enum_type_values(type);
        // The values must be known as constants before the tree is read, since is_encoding_leaf
        // asks the symbol table about symbolic leaves and collect_bits stops with an error on any
        // other node kind.
        for (node_ptr l = values; l != nullptr; l = cdr(l)) {
          if (SymbLayer_can_declare_constant(layer, car(l))) {
            SymbLayer_declare_constant(layer, car(l));
          }
        }
        std::vector<node_ptr> used;
        node_ptr tree = encode_list(self, var, values, &used);
        // The bits come before the variable's own entry. For an enumeration of TRUE and FALSE the
        // only bit is the variable, so declare_bit gives it the BOOLEAN marker, and the tree has
        // to replace that marker afterwards.
        for (node_ptr bit : used) declare_bit(self, bool_layer, var, bit);
        set_encoding(self, var, tree);
        break;
      }
      case SYMB_TYPE_SIGNED_WORD:
      case SYMB_TYPE_UNSIGNED_WORD: {
        const int w = SymbType_get_word_width(type);
        NodeMgr_ptr nodes = nodes_of(self);
        node_ptr bits = nullptr;
        // Each new bit goes to the front, so the list starts with the highest index: width 3 gives
        // bits 2, 1, 0. The decoder shifts from left to right and depends on this order.
        for (int i = 0; i < w; ++i) {
          bits = NodeMgr_find_node(nodes, CONS, BoolEnc_make_var_bit(self, var, i), bits);
        }
        for (node_ptr l = bits; l != nullptr; l = cdr(l)) {
          declare_bit(self, bool_layer, var, car(l));
        }
        // Signed words get an UNSIGNED_WORD node too. The sign matters only in decoding, where the
        // type is looked up again.
        set_encoding(
            self, var,
            NodeMgr_find_node(nodes, UNSIGNED_WORD, bits,
                              NodeMgr_find_node(nodes, NUMBER, NODE_FROM_INT(w), nullptr)));
        break;
      }
      // These types get no entry here, so BoolEnc_get_var_encoding answers null for them.
      case SYMB_TYPE_INTEGER:
      case SYMB_TYPE_REAL:
      case SYMB_TYPE_CONTINUOUS:
      case SYMB_TYPE_CLOCK:
      case SYMB_TYPE_WORDARRAY:
      case SYMB_TYPE_ARRAY:
      case SYMB_TYPE_INTARRAY:
        break;
      default:
        UTIL_REACHED_INVALID_CODE();
    }
  }
}

// Clears the encodings while the layer's variables can still be listed, then gives up the scalar
// layer and after it the companion. The symbol table loses the companion only when the last
// encoding that counted it lets go.
void bool_enc_remove_layer(BaseEnc_ptr base, const char* layer_name) {
  BoolEnc_ptr self = BOOL_ENC(base);
  SymbTable_ptr st = table_of(self);
  KorvuEnv_ptr env = env_of(self);
  SymbLayer_ptr layer = SymbTable_get_layer(st, layer_name);
  SymbLayerIter iter;
  for (SymbLayer_gen_iter(layer, &iter, STT_VAR); !SymbLayer_iter_is_end(layer, &iter);
       SymbLayer_iter_next(layer, &iter)) {
    node_ptr var = SymbLayer_iter_get_symbol(layer, &iter);
    SymbType_ptr type = SymbTable_get_var_type(st, var);
    switch (SymbType_get_tag(type)) {
      case SYMB_TYPE_BOOLEAN:
      case SYMB_TYPE_ENUM:
      case SYMB_TYPE_SIGNED_WORD:
      case SYMB_TYPE_UNSIGNED_WORD: {
        if (opt_verbose_level_gt(opts_of(self), 4)) {
          Logger_nlog(logger_of(self), node_env_wff_printer(env),
                      "BoolEnc: removing encoding of variable '%N'...\n", var);
        }
        node_ptr enc = BoolEnc_get_var_encoding(self, var);
        // Nothing is recorded for this variable, so there are no bits or mask to clear.
        if (enc == nullptr) break;
        // A copy: clearing the variable's encoding drops its cached list.
        const std::vector<node_ptr> bits = var_bits(self, var);
        // The bit may be the variable itself, for an enumeration of TRUE and FALSE; its cached
        // list is then erased in the middle of this loop. A plain Boolean variable has no bits and
        // loses only its own entry below.
        for (node_ptr bit : bits) set_encoding(self, bit, nullptr);
        set_encoding(self, var, nullptr);
        // Without this a later commit of a variable with the same name would be answered with the
        // mask of the old tree.
        if (SymbType_get_tag(type) == SYMB_TYPE_ENUM) self->masks[var] = nullptr;
        break;
      }
      case SYMB_TYPE_INTEGER:
      case SYMB_TYPE_REAL:
      case SYMB_TYPE_CONTINUOUS:
      case SYMB_TYPE_CLOCK:
      case SYMB_TYPE_WORDARRAY:
      case SYMB_TYPE_ARRAY:
      case SYMB_TYPE_INTARRAY:
        break;
      default:
        UTIL_REACHED_INVALID_CODE();
    }
  }
  base_enc_remove_layer(base, layer_name);
  const std::string bool_name = BoolEnc_scalar_layer_to_bool_layer(self, layer_name);
  SymbLayer_ptr bool_layer = SymbTable_get_layer(st, bool_name.c_str());
  if (bool_layer == nullptr) return;
  base_enc_remove_layer(base, bool_name.c_str());
  OwnedLayers* owned = owned_layers(env);
  auto it = owned->find(bool_layer);
  // A companion that no encoding created has no count and stays in the symbol table.
  if (it != owned->end() && it->second != 0) {
    if (--it->second == 0) {
      owned->erase(it);
      SymbTable_remove_layer(st, bool_layer);
    }
  }
}

}  // namespace

BoolEnc_ptr BoolEnc_create(SymbTable_ptr symb_table) {
  BoolEnc_ptr self = new BoolEnc_TAG();
  base_enc_init(BASE_ENC(self), symb_table);
  KorvuEnv_ptr env = env_of(self);
  const intptr_t counter =
      KorvuEnv_has_value(env, BOOL_ENC_COUNTER)
          ? reinterpret_cast<intptr_t>(KorvuEnv_get_value(env, BOOL_ENC_COUNTER))
          : 0;
  KorvuEnv_set_or_replace_value(env, BOOL_ENC_COUNTER, reinterpret_cast<void*>(counter + 1));
  // Only the first encoding of the environment creates the map; later ones must share it for the
  // counts to be right.
  if (counter == 0) KorvuEnv_set_or_replace_value(env, BOOL_ENC_OWNED_LAYERS, new OwnedLayers());
  OBJECT(self)->finalize = bool_enc_finalize;
  BASE_ENC(self)->commit_layer = bool_enc_commit_layer;
  BASE_ENC(self)->remove_layer = bool_enc_remove_layer;
  return self;
}

void BoolEnc_destroy(BoolEnc_ptr self) {
  Object_destroy(OBJECT(self), nullptr);
}

// The text comes from the string manager and not from the local string, so it outlives the call.
const char* BoolEnc_scalar_layer_to_bool_layer(const BoolEnc_ptr self, const char* layer_name) {
  UStringMgr_ptr strings = utils_env_string_mgr(env_of(self));
  const std::string name = std::string(layer_name) + "_bool";
  return UStringMgr_get_string_text(UStringMgr_find_string(strings, name.c_str()));
}

// At least one character must precede the suffix: "model_bool" is accepted, "_bool" alone is not.
bool BoolEnc_is_bool_layer(const char* layer_name) {
  const size_t n = strlen(layer_name);
  return n >= 6 && strcmp(layer_name + n - 5, "_bool") == 0;
}

// Goes by the node kind only, so a variable that serves as its own bit is not recognised as one.
bool BoolEnc_is_var_bit(const BoolEnc_ptr, node_ptr name) {
  return node_get_type(name) == BIT;
}

// Anything but the BOOLEAN marker counts as scalar, including a name with no encoding at all.
bool BoolEnc_is_var_scalar(const BoolEnc_ptr self, node_ptr name) {
  return BoolEnc_get_var_encoding(self, name) != boolean_type(self);
}

// Null stands both for a name that was never encoded and for one whose encoding was removed.
node_ptr BoolEnc_get_var_encoding(const BoolEnc_ptr self, node_ptr name) {
  auto it = self->encodings.find(name);
  return it == self->encodings.end() ? nullptr : it->second;
}

node_ptr BoolEnc_get_scalar_var_from_bit(const BoolEnc_ptr, node_ptr name) {
  return car(name);
}

// The index is stored as an integer in the right child's pointer, so the name must be a BIT node.
int BoolEnc_get_index_from_bit(const BoolEnc_ptr, node_ptr name) {
  return static_cast<int>(reinterpret_cast<intptr_t>(cdr(name)));
}

node_ptr BoolEnc_make_var_bit(const BoolEnc_ptr self, node_ptr var, int index) {
  return NodeMgr_find_node(nodes_of(self), BIT, var, NODE_FROM_INT(index));
}

// Builds a new list on each call, which the caller has to destroy. It is empty for a Boolean or
// unencoded variable and for an enumeration with one value.
NodeList_ptr BoolEnc_get_var_bits(const BoolEnc_ptr self, node_ptr name) {
  NodeList_ptr list = NodeList_create();
  for (node_ptr bit : var_bits(self, name)) NodeList_append(list, bit);
  return list;
}

node_ptr BoolEnc_get_var_mask(const BoolEnc_ptr self, node_ptr name) {
  SymbType_ptr type = SymbTable_get_var_type(table_of(self), name);
  // Every bit pattern of a word is legal, so only enumerations need a real mask. A name without a
  // type gets the true mask as well.
  if (type == nullptr || SymbType_get_tag(type) != SYMB_TYPE_ENUM) {
    return ExprMgr_true(exprs_of(self));
  }
  auto it = self->masks.find(name);
  if (it != self->masks.end() && it->second != nullptr) return it->second;
  node_ptr mask = mask_of(self, BoolEnc_get_var_encoding(self, name), var_bits(self, name), 0);
  self->masks[name] = mask;
  return mask;
}

// Decodes an assignment, reading a don't-care bit as true. An enumeration is followed from the
// root to a leaf, so bits off that path are never looked at and an illegal code still gives a
// value: with a, b, c any code with bit 1 true gives b.
node_ptr BoolEnc_get_value_from_var_bits(const BoolEnc_ptr self, const BitValues_ptr bv) {
  node_ptr var = BitValues_get_scalar_var(bv);
  SymbType_ptr type = SymbTable_get_var_type(table_of(self), var);
  switch (SymbType_get_tag(type)) {
    case SYMB_TYPE_ENUM: {
      node_ptr n = BoolEnc_get_var_encoding(self, var);
      while (n != nullptr && node_get_type(n) == IFTHENELSE) {
        node_ptr bit = car(car(n));
        // A root testing the variable itself reads as its only bit.
        const unsigned index = node_get_type(bit) == BIT
                                   ? static_cast<unsigned>(BoolEnc_get_index_from_bit(self, bit))
                                   : 0;
        const BitValue v = BitValues_get(bv, index);
        if (v == BIT_VALUE_TRUE || v == BIT_VALUE_DONTCARE) {
          n = cdr(car(n));
        } else if (v == BIT_VALUE_FALSE) {
          n = cdr(n);
        } else {
          UTIL_REACHED_INVALID_CODE();
        }
      }
      if (n == nullptr) return n;
      switch (node_get_type(n)) {
        case FALSE:
        case TRUE:
        case ATOM:
        case NUMBER:
        case DOT:
          return n;
        default:
          UTIL_REACHED_INVALID_CODE();
      }
    }
    case SYMB_TYPE_SIGNED_WORD:
    case SYMB_TYPE_UNSIGNED_WORD: {
      const int w = SymbType_get_word_width(type);
      uint64_t value = 0;
      NodeList_ptr bits = BitValues_get_bits(bv);
      // The list starts with the highest bit, so each step shifts the value and adds the next bit
      // below: 1, 0, 1 gives 1, 2, 5. Width 3 with nothing set gives 7, as don't-care counts as
      // true.
      NODE_LIST_FOREACH(bits, iter) {
        node_ptr bit = NodeList_get_elem_at(bits, iter);
        const BitValue v =
            BitValues_get(bv, static_cast<unsigned>(BoolEnc_get_index_from_bit(self, bit)));
        value <<= 1;
        if (v == BIT_VALUE_TRUE || v == BIT_VALUE_DONTCARE) {
          value |= 1;
        } else if (v != BIT_VALUE_FALSE) {
          UTIL_REACHED_INVALID_CODE();
        }
      }
      WordNumberMgr_ptr words = utils_env_word_number_mgr(env_of(self));
      WordNumber_ptr wn = WordNumberMgr_integer_to_word_number(words, value, w);
      return NodeMgr_find_node(nodes_of(self),
                               SymbType_get_tag(type) == SYMB_TYPE_SIGNED_WORD
                                   ? NUMBER_SIGNED_WORD
                                   : NUMBER_UNSIGNED_WORD,
                               reinterpret_cast<node_ptr>(wn), nullptr);
    }
    default:
      UTIL_REACHED_INVALID_CODE();
  }
}

// Encodes a set of values as a choice over the bits of a determinization variable. The bits are
// added to the caller's set but neither declared nor encoded here. A single value gives a bare
// leaf and adds nothing.
node_ptr BoolEnc_get_values_bool_encoding(const BoolEnc_ptr self, node_ptr values, Set_t* bits) {
  node_ptr det = SymbTable_get_determinization_var_name(table_of(self));
  std::vector<node_ptr> used;
  node_ptr tree = encode_list(self, det, values, &used);
  for (node_ptr bit : used) *bits = Set_AddMember(*bits, bit);
  return tree;
}

// ---------------------------------------------------------------------------
// BitValues

BitValues_ptr BitValues_create(BoolEnc_ptr enc, node_ptr var) {
  BitValues_ptr self = new BitValues_TAG();
  self->owner = enc;
  self->scalar = var;
  self->bits = BoolEnc_get_var_bits(enc, var);
  self->values.assign(NodeList_get_length(self->bits), BIT_VALUE_DONTCARE);
  return self;
}

void BitValues_destroy(BitValues_ptr self) {
  NodeList_destroy(self->bits);
  delete self;
}

unsigned int BitValues_get_size(const BitValues_ptr self) {
  return static_cast<unsigned>(self->values.size());
}
node_ptr BitValues_get_scalar_var(const BitValues_ptr self) {
  return self->scalar;
}
NodeList_ptr BitValues_get_bits(const BitValues_ptr self) {
  return self->bits;
}
void BitValues_reset(BitValues_ptr self) {
  std::fill(self->values.begin(), self->values.end(), BIT_VALUE_DONTCARE);
}
// An index beyond the number of bits makes at() throw std::out_of_range; the setter behaves the
// same way.
BitValue BitValues_get(const BitValues_ptr self, unsigned int index) {
  return static_cast<BitValue>(self->values.at(index));
}
void BitValues_set(BitValues_ptr self, unsigned int index, BitValue value) {
  self->values.at(index) = value;
}

// Accepts only the constants TRUE and FALSE, so other expressions have to be simplified to one of
// them first.
BitValue BitValues_get_value_from_expr(const BitValues_ptr, node_ptr expr) {
  if (node_get_type(expr) == TRUE) return BIT_VALUE_TRUE;
  if (node_get_type(expr) == FALSE) return BIT_VALUE_FALSE;
  UTIL_REACHED_INVALID_CODE();
}

void BitValues_set_from_expr(BitValues_ptr self, unsigned int index, node_ptr expr) {
  BitValues_set(self, index, BitValues_get_value_from_expr(self, expr));
}

// Forgets the old values, so bits missing from the list end as don't-care, and a bit listed twice
// keeps the last value. Only the index of a bit is used, so the list must be about the variable
// this object was created for.
void BitValues_set_from_values_list(BitValues_ptr self, const BoolEnc_ptr enc, node_ptr vals) {
  BitValues_reset(self);
  ExprMgr_ptr exprs = exprs_of(enc);
  for (node_ptr l = vals; l != nullptr; l = cdr(l)) {
    node_ptr pair = car(l);
    node_ptr bit = car(pair);
    node_ptr expr = cdr(pair);
    // The bit may stand on either side of the pair, so the sides are swapped if the left one is
    // not a BIT node.
    if (bit == nullptr || node_get_type(bit) != BIT) std::swap(bit, expr);
    if (bit == nullptr || node_get_type(bit) != BIT) UTIL_REACHED_INVALID_CODE();
    BitValues_set_from_expr(self, static_cast<unsigned>(BoolEnc_get_index_from_bit(enc, bit)),
                            ExprMgr_simplify(exprs, table_of(enc), expr));
  }
}
