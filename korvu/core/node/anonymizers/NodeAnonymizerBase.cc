// The anonymizer base: the map with its two caches, the walk over
// expressions, default names and the map file.

#include "korvu/core/node/anonymizers/NodeAnonymizerBase.h"

#include <cstring>
#include <string>

#include "korvu/core/compile/compileUtil.h"
#include "korvu/core/node/anonymizers/NodeAnonymizerBase_private.h"
#include "korvu/core/node/anonymizers/PrinterNonAmbiguousDot.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/normalizers/MasterNormalizer.h"
#include "korvu/core/node/printers/MasterPrinter.h"
#include "korvu/core/utils/invalid_code.h"
#include "korvu/core/utils/util.h"

static void node_anonymizer_base_finalize(Object_ptr object, void* dummy);

static bool node_anonymizer_base_is_id(NodeAnonymizerBase_ptr, node_ptr) {
  printf(
      "Error: NodeAnonymizerBase is an abstract class and method is_id has to be implemented by "
      "the subclasses\n");
  UTIL_REACHED_INVALID_CODE();
}

void NodeAnonymizerBase_destroy(NodeAnonymizerBase_ptr self) {
  Object_destroy(OBJECT(self), nullptr);
}

void node_anonymizer_base_init(NodeAnonymizerBase_ptr self, KorvuEnv_ptr env,
                               const char* default_prefix, uint64_t memoization_threshold) {
  env_object_init(ENV_OBJECT(self), env);
  OBJECT(self)->finalize = node_anonymizer_base_finalize;
  self->map = BiMap_create();
  // A cache needs room for one entry at least, whatever size was asked for.
  const uint64_t capacity = memoization_threshold / 2 > 0 ? memoization_threshold / 2 : 1;
  self->expr_cache =
      LRUCache_create(capacity, OAHash_pointer_eq_fun, OAHash_pointer_hash_fun, nullptr, nullptr);
  self->reverse_cache =
      LRUCache_create(capacity, OAHash_pointer_eq_fun, OAHash_pointer_hash_fun, nullptr, nullptr);
  self->memoization_threshold = memoization_threshold;
  self->counter = 1;
  self->default_prefix = default_prefix != nullptr ? default_prefix : "x";
  self->translate = node_anonymizer_base_translate;
  self->build_anonymous = node_anonymizer_base_build_anonymous;
  self->is_leaf = node_anonymizer_base_is_leaf;
  self->is_id = node_anonymizer_base_is_id;
}

void node_anonymizer_base_deinit(NodeAnonymizerBase_ptr self) {
  BiMap_destroy(self->map);
  LRUCache_destroy(self->expr_cache);
  LRUCache_destroy(self->reverse_cache);
  env_object_deinit(ENV_OBJECT(self));
}

static void node_anonymizer_base_finalize(Object_ptr object, void*) {
  NodeAnonymizerBase_ptr self = NODE_ANONYMIZER_BASE(object);
  node_anonymizer_base_deinit(self);
  MMfree(self);
}

node_ptr node_anonymizer_base_normalize(NodeAnonymizerBase_ptr self, node_ptr n) {
  if (n == nullptr) return nullptr;
  MasterNormalizer_ptr normalizer = node_env_normalizer(node_env_of(self));
  return MasterNormalizer_normalize_node(normalizer, n);
}

node_ptr node_anonymizer_base_lookup_or_map(NodeAnonymizerBase_ptr self, node_ptr key,
                                            const char* prefix) {
  if (BiMap_domain_contains(self->map, key)) {
    node_ptr known = BiMap_get(self->map, key);
    if (known != nullptr) return known;
  }
  KorvuEnv_ptr env = node_env_of(self);
  node_ptr anonymous = nullptr;
  do {
    char* name = self->build_anonymous(self, key, prefix);
    anonymous = node_anonymizer_base_normalize(self, sym_intern(env, name));
    MMfree(name);
  } while (BiMap_codomain_contains(self->map, anonymous));
  BiMap_put(self->map, key, anonymous);
  return anonymous;
}

node_ptr node_anonymizer_base_translate(NodeAnonymizerBase_ptr self, node_ptr id,
                                        const char* prefix) {
  return node_anonymizer_base_lookup_or_map(self, node_anonymizer_base_normalize(self, id), prefix);
}

char* node_anonymizer_base_build_anonymous(NodeAnonymizerBase_ptr self, node_ptr,
                                           const char* prefix) {
  const char* p = (prefix != nullptr && prefix[0] != '\0') ? prefix : self->default_prefix;
  std::string name = std::string(p) + std::to_string(self->counter);
  ++self->counter;
  return util_strsav(name.c_str());
}

bool node_anonymizer_base_is_leaf(NodeAnonymizerBase_ptr self, node_ptr n) {
  return node_is_leaf(n) || self->is_id(self, n);
}

int NodeAnonymizerBase_map(NodeAnonymizerBase_ptr self, node_ptr id, const char* prefix) {
  self->translate(self, id, prefix);
  return 0;
}

int NodeAnonymizerBase_force_map(NodeAnonymizerBase_ptr self, node_ptr id, node_ptr anonymous) {
  BiMap_put(self->map, node_anonymizer_base_normalize(self, id), anonymous);
  return 0;
}

// A BIT node carries its index as an integer in the right child, which is
// not a node to walk.
static node_ptr rebuild(NodeAnonymizerBase_ptr self, node_ptr e, node_ptr left, node_ptr right) {
  return NodeMgr_find_node(node_env_node_mgr(node_env_of(self)), node_get_type(e), left, right);
}

node_ptr NodeAnonymizerBase_map_expr(NodeAnonymizerBase_ptr self, node_ptr expr) {
  if (expr == nullptr) return nullptr;
  if (self->is_id(self, expr)) return self->translate(self, expr, "");
  if (self->is_leaf(self, expr)) return expr;
  node_ptr cached = static_cast<node_ptr>(LRUCache_lookup(self->expr_cache, expr));
  if (cached != nullptr) return cached;
  node_ptr left = NodeAnonymizerBase_map_expr(self, car(expr));
  node_ptr right =
      node_get_type(expr) == BIT ? cdr(expr) : NodeAnonymizerBase_map_expr(self, cdr(expr));
  node_ptr result = rebuild(self, expr, left, right);
  LRUCache_insert(self->expr_cache, expr, result);
  return result;
}

// complete turns false when an identifier had no plain name: such a result
// is not cached, since a later pair could give the identifier one.
static node_ptr map_back(NodeAnonymizerBase_ptr self, node_ptr expr, bool* complete) {
  if (expr == nullptr) return nullptr;
  if (self->is_id(self, expr)) {
    node_ptr key = node_anonymizer_base_normalize(self, expr);
    node_ptr plain =
        BiMap_codomain_contains(self->map, key) ? BiMap_inverse_get(self->map, key) : nullptr;
    if (plain == nullptr) *complete = false;
    return plain;
  }
  if (self->is_leaf(self, expr)) return expr;
  node_ptr cached = static_cast<node_ptr>(LRUCache_lookup(self->reverse_cache, expr));
  if (cached != nullptr) return cached;
  bool sub_complete = true;
  node_ptr left = map_back(self, car(expr), &sub_complete);
  node_ptr right =
      node_get_type(expr) == BIT ? cdr(expr) : map_back(self, cdr(expr), &sub_complete);
  node_ptr result = rebuild(self, expr, left, right);
  if (sub_complete) {
    LRUCache_insert(self->reverse_cache, expr, result);
  } else {
    *complete = false;
  }
  return result;
}

node_ptr NodeAnonymizerBase_map_back(NodeAnonymizerBase_ptr self, node_ptr expr) {
  bool complete = true;
  return map_back(self, expr, &complete);
}

bool NodeAnonymizerBase_is_id_original(NodeAnonymizerBase_ptr self, node_ptr id) {
  node_ptr key = node_anonymizer_base_normalize(self, id);
  return BiMap_domain_contains(self->map, key) && BiMap_get(self->map, key) != nullptr;
}

bool NodeAnonymizerBase_is_id_anonymous(NodeAnonymizerBase_ptr self, node_ptr id) {
  node_ptr key = node_anonymizer_base_normalize(self, id);
  return BiMap_codomain_contains(self->map, key) && BiMap_inverse_get(self->map, key) != nullptr;
}

uint64_t NodeAnonymizerBase_get_map_size(NodeAnonymizerBase_ptr self) {
  return static_cast<uint64_t>(BiMap_size(self->map));
}

bool NodeAnonymizerBase_is_map_empty(NodeAnonymizerBase_ptr self) {
  return BiMap_is_empty(self->map);
}

// ---------------------------------------------------------------------------
// The map file

int NodeAnonymizerBase_print_map(NodeAnonymizerBase_ptr self, FILE* stream) {
  KorvuEnv_ptr env = node_env_of(self);
  fprintf(stream, "ORIGINAL ID %s ANONYMOUS ID\n", ":");
  MasterPrinter_ptr printer = MasterPrinter_create(env);
  StreamTypeArg arg;
  arg.file = stream;
  MasterPrinter_set_stream_type(printer, STREAM_TYPE_FILE, &arg);
  MasterNodeWalker_register_walker(MASTER_NODE_WALKER(printer),
                                   NODE_WALKER(PrinterNonAmbiguousDot_create(env)));
  int result = 0;
  BiMapIter iter;
  BI_MAP_FOREACH(self->map, iter) {
    MasterPrinter_print_node(printer, BiMap_iter_get_domain_element(self->map, &iter));
    MasterPrinter_print_string(printer, ":");
    result = MasterPrinter_print_node(printer, BiMap_iter_get_codomain_element(self->map, &iter));
    MasterPrinter_print_string(printer, "\n");
  }
  MasterPrinter_destroy(printer);
  fflush(stream);
  return result;
}

namespace {

// Reads one identifier of the non-ambiguous form at pos. "," stands for
// null, "." for a DOT of the next two identifiers, anything else is a name
// up to the next "." or "," (one "," after a name is its separator).
bool read_id(KorvuEnv_ptr env, const std::string& text, size_t* pos, node_ptr* out) {
  if (*pos >= text.size()) return false;
  const char c = text[*pos];
  if (c == ',') {
    ++*pos;
    *out = nullptr;
    return true;
  }
  if (c == '.') {
    ++*pos;
    node_ptr left = nullptr;
    node_ptr right = nullptr;
    if (!read_id(env, text, pos, &left) || !read_id(env, text, pos, &right)) return false;
    *out = NodeMgr_find_node(node_env_node_mgr(env), DOT, left, right);
    return true;
  }
  size_t end = text.find_first_of(".,", *pos);
  if (end == std::string::npos) end = text.size();
  *out = sym_intern(env, text.substr(*pos, end - *pos).c_str());
  *pos = end;
  if (*pos < text.size() && text[*pos] == ',') ++*pos;
  return true;
}

// A whole token must read as exactly one non-null identifier.
bool read_token(KorvuEnv_ptr env, const std::string& token, node_ptr* out) {
  if (token.empty()) return false;
  size_t pos = 0;
  return read_id(env, token, &pos, out) && pos == token.size() && *out != nullptr;
}

// Splits "plain:anonymous" with an optional line end; false for a line
// with no second token or with a third one.
bool split_line(const char* line, std::string* plain, std::string* anonymous) {
  const char* colon = strchr(line, ':');
  if (colon == nullptr) return false;
  plain->assign(line, colon - line);
  const char* second = colon + 1;
  const size_t len = strcspn(second, ":\r\n");
  if (len == 0) return false;
  anonymous->assign(second, len);
  const char* rest = second + len;
  return strspn(rest, "\r\n") == strlen(rest);
}

}  // namespace

int NodeAnonymizerBase_read_map_from_stream(NodeAnonymizerBase_ptr self, FILE* stream) {
  KorvuEnv_ptr env = node_env_of(self);
  char line[1000];
  if (fgets(line, sizeof line, stream) == nullptr) return 0;  // no header: an empty map
  BiMap_ptr pairs = BiMap_create();
  int result = 0;
  while (fgets(line, sizeof line, stream) != nullptr) {
    std::string plain_text;
    std::string anonymous_text;
    node_ptr plain = nullptr;
    node_ptr anonymous = nullptr;
    if (!split_line(line, &plain_text, &anonymous_text) || !read_token(env, plain_text, &plain) ||
        !read_token(env, anonymous_text, &anonymous)) {
      result = 1;
      break;
    }
    BiMap_put(pairs, plain, anonymous);
  }
  if (result == 0) result = NodeAnonymizer_read_map_from_bimap(self, pairs);
  BiMap_destroy(pairs);
  return result;
}

int NodeAnonymizer_read_map_from_bimap(NodeAnonymizerBase_ptr self, BiMap_ptr bimap) {
  BiMapIter iter;
  BI_MAP_FOREACH(bimap, iter) {
    node_ptr plain =
        node_anonymizer_base_normalize(self, BiMap_iter_get_domain_element(bimap, &iter));
    node_ptr anonymous =
        node_anonymizer_base_normalize(self, BiMap_iter_get_codomain_element(bimap, &iter));
    if (BiMap_domain_contains(self->map, plain)) {
      if (BiMap_get(self->map, plain) != anonymous) return 1;
      continue;
    }
    if (BiMap_codomain_contains(self->map, anonymous)) return 1;
    BiMap_put(self->map, plain, anonymous);
  }
  return 0;
}
