// Normalizer walkers: the base, the core kinds and the PSL kinds.

#include <vector>

#include "korvu/core/node/NodeMgr_private.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/utils/StackDepth.h"
#include "korvu/core/node/normalizers/MasterNormalizer_private.h"
#include "korvu/core/node/normalizers/NormalizerBase_private.h"
#include "korvu/core/utils/WordNumberMgr.h"
#include "korvu/core/utils/util.h"
#include "korvu/core/utils/utils_env.h"

static void normalizer_base_finalize(Object_ptr object, void* dummy);

static MasterNormalizer_ptr normalizer_master(NormalizerBase_ptr self) {
  return MASTER_NORMALIZER(NODE_WALKER(self)->master);
}

// Placeholder that normalizer_base_init installs; reaching it means a derived normalizer did not
// set its own function.
static node_ptr normalizer_base_pure_normalize_node(NormalizerBase_ptr self, node_ptr) {
  ErrorMgr_internal_error(node_env_error_mgr(node_env_of(self)),
                          "NormalizerBase: Pure virtual method normalize_node not implemented\n");
}

// A bare base has only the placeholder as its normalize function, so normalizing a node that is
// not cached raises an internal error.
NormalizerBase_ptr NormalizerBase_create(KorvuEnv_ptr env, const char* name, int low, size_t num) {
  NormalizerBase_ptr self = ALLOC(NormalizerBase_TAG, 1);
  normalizer_base_init(self, env, name, low, num, true);
  return self;
}

void NormalizerBase_destroy(NormalizerBase_ptr self) {
  Object_destroy(OBJECT(self), nullptr);
}

// Derived initializers call this first and then set normalize_node; in the other order the
// placeholder would overwrite their function.
void normalizer_base_init(NormalizerBase_ptr self, KorvuEnv_ptr env, const char* name, int low,
                          size_t num, bool can_handle_null) {
  node_walker_init(NODE_WALKER(self), env, name, low, num, can_handle_null);
  OBJECT(self)->finalize = normalizer_base_finalize;
  self->normalize_node = normalizer_base_pure_normalize_node;
}

void normalizer_base_deinit(NormalizerBase_ptr self) {
  node_walker_deinit(NODE_WALKER(self));
}

static void normalizer_base_finalize(Object_ptr object, void*) {
  NormalizerBase_ptr self = NORMALIZER_BASE(object);
  normalizer_base_deinit(self);
  MMfree(self);
}

// Memoizes the walker's function in the master's cache, so the walker must already be registered
// with a master. A null result is never taken as a hit, so it is computed again each time.
node_ptr NormalizerBase_normalize_node(NormalizerBase_ptr self, node_ptr n) {
  MasterNormalizer_ptr master = normalizer_master(self);
  node_ptr cached = MasterNormalizer_lookup_cache(master, n);
  if (cached != nullptr) return cached;
  node_ptr result = self->normalize_node(self, n);
  // For a core node the walk has already stored this pair; for a PSL node this is the only place
  // that does.
  MasterNormalizer_insert_cache(master, n, result);
  return result;
}

node_ptr normalizer_base_throw_normalize_node(NormalizerBase_ptr self, node_ptr n) {
  // The PSL normalizer recurses on the C++ stack through here, once per level of nesting, so the
  // depth is checked before going further down.
  StackDepth_check(node_env_of(self));
  if (NodeWalker_can_handle(NODE_WALKER(self), n)) return NormalizerBase_normalize_node(self, n);
  return master_normalizer_normalize_node(normalizer_master(self), n);
}

// ---------------------------------------------------------------------------
// Core kinds

namespace {

// Leaves whose children are taken as they are.
bool normalizer_core_is_atom(int kind) {
  // A kind missing from this list, apart from the two word kinds handled in leaf, is walked as an
  // inner node with car and cdr read as nodes. A new core kind that holds something else there
  // must be added.
  switch (kind) {
    case FAILURE:
    case BOOLEAN:
    case FALSE:
    case TRUE:
    case ATOM:
    case NUMBER:
    case BIT:
    case NUMBER_FRAC:
    case NUMBER_REAL:
    case NUMBER_EXP:
      return true;
    default:
      return false;
  }
}

// Normalizes the tree below n with an explicit stack, so that long lists
// and deep chains of the core kinds do not deepen the C++ stack. Children of
// other kinds go to the master (their own walker).
class CoreNormalization {
 public:
  explicit CoreNormalization(NormalizerBase_ptr self)
      : self_(self),
        master_(normalizer_master(self)),
        mgr_(node_env_node_mgr(node_env_of(self))),
        words_(utils_env_word_number_mgr(node_env_of(self))) {}

  // Walks depth first, left child before right. For A(B(x, y), z) with leaves x, y and z: A waits
  // on its left, B is pushed, x and y are answered by leaf, and complete builds B and stores it as
  // A's left. Then z is answered and complete builds A, which empties the stack. Earlier values of
  // result are overwritten; the last call of complete returns the root.
  node_ptr run(node_ptr n) {
    node_ptr result;
    if (leaf(n, &result)) return result;
    stack_.push_back({n, START_LEFT, nullptr});
    while (!stack_.empty()) {
      Frame& f = stack_.back();
      node_ptr value;
      if (f.phase == START_LEFT) {
        // The reference f stays valid across leaf: a walker of another kind that comes back to
        // core nodes starts a CoreNormalization with a stack of its own.
        if (leaf(car(f.n), &value)) {
          f.left = value;
          f.phase = START_RIGHT;
        } else {
          // The phase is written before the push, because push_back may move the frames and leave
          // f dangling.
          f.phase = WAIT_LEFT;
          stack_.push_back({car(f.n), START_LEFT, nullptr});
        }
      } else if (f.phase == START_RIGHT) {
        if (leaf(cdr(f.n), &value)) {
          // complete pops at least the top frame, so f must not be used after this call.
          result = complete(value);
        } else {
          f.phase = WAIT_RIGHT;
          stack_.push_back({cdr(f.n), START_LEFT, nullptr});
        }
      }
    }
    return result;
  }

 private:
  // The START phases are ready to look at a child; the WAIT phases mean that the frame above is
  // building it.
  enum Phase { START_LEFT, WAIT_LEFT, START_RIGHT, WAIT_RIGHT };

  // One inner node under construction. The field left holds a result only from START_RIGHT on;
  // before that its null means nothing.
  struct Frame {
    node_ptr n;
    Phase phase;
    node_ptr left;
  };

  // Builds the shared node of the top frame and hands it to the frames
  // waiting for it; returns the last node built.
  node_ptr complete(node_ptr right) {
    while (true) {
      // Copied, since the pop on the next line ends the frame's life.
      Frame done = stack_.back();
      stack_.pop_back();
      node_ptr built = NodeMgr_find_node(mgr_, node_get_type(done.n), done.left, right);
      // Stored as soon as it is built, so a subtree reached from two parents is walked once:
      // depth-first order finishes it before the second parent asks.
      MasterNormalizer_insert_cache(master_, done.n, built);
      if (stack_.empty()) return built;
      Frame& parent = stack_.back();
      // A parent on the stack is always in one of the WAIT phases. With its left child filled in,
      // it still needs its right one, so control returns to run. A parent waiting on its right is
      // finished here as well: in the list (a, b, c) the end of the list completes the cells of c,
      // b and a in one call.
      if (parent.phase == WAIT_LEFT) {
        parent.left = built;
        parent.phase = START_RIGHT;
        return built;
      }
      right = built;  // the parent was waiting for its right child
    }
  }

  // Answers n at once when it needs no walk of its own.
  bool leaf(node_ptr n, node_ptr* out) {
    if (n == nullptr) {
      *out = nullptr;
      return true;
    }
    // Nodes of other kinds recurse on the C++ stack. The walker that takes them stores its own
    // result, so nothing is inserted here.
    if (!NodeWalker_can_handle(NODE_WALKER(self_), n)) {
      *out = master_normalizer_normalize_node(master_, n);
      return true;
    }
    node_ptr cached = MasterNormalizer_lookup_cache(master_, n);
    if (cached != nullptr) {
      *out = cached;
      return true;
    }
    const int kind = node_get_type(n);
    if (normalizer_core_is_atom(kind)) {
      *out = NodeMgr_find_atom(mgr_, n);
    } else if (kind == NUMBER_UNSIGNED_WORD || kind == NUMBER_SIGNED_WORD) {
      // The left field of a word constant holds a WordNumber and not a node. It is replaced by the
      // word manager's normalized one first, because the node lookup takes that pointer as the
      // left child.
      WordNumber_ptr w =
          WordNumberMgr_normalize_word_number(words_, reinterpret_cast<WordNumber_ptr>(car(n)));
      *out = NodeMgr_find_node(mgr_, kind, reinterpret_cast<node_ptr>(w), nullptr);
    } else {
      return false;
    }
    // Reached only by atoms and word constants computed just now; the other answers returned
    // earlier.
    MasterNormalizer_insert_cache(master_, n, *out);
    return true;
  }

  NormalizerBase_ptr self_;
  MasterNormalizer_ptr master_;
  NodeMgr_ptr mgr_;
  WordNumberMgr_ptr words_;
  std::vector<Frame> stack_;
};

}  // namespace

// Each call gets its own stack, which lets core and PSL walkers nest in one another.
node_ptr normalizer_core_normalize_node(NormalizerBase_ptr self, node_ptr n) {
  return CoreNormalization(self).run(n);
}

NormalizerCore_ptr NormalizerCore_create(KorvuEnv_ptr env, const char* name) {
  NormalizerCore_ptr self = ALLOC(NormalizerCore_TAG, 1);
  // Both end kinds belong to the range, hence the 1: kinds 10 to 12 would give a count of 3.
  normalizer_core_init(self, env, name, NODE_KIND_CORE_FIRST,
                       NODE_KIND_CORE_LAST - NODE_KIND_CORE_FIRST + 1);
  return self;
}

void normalizer_core_init(NormalizerCore_ptr self, KorvuEnv_ptr env, const char* name, int low,
                          size_t num) {
  normalizer_base_init(NORMALIZER_BASE(self), env, name, low, num, true);
  NORMALIZER_BASE(self)->normalize_node = normalizer_core_normalize_node;
}

// ---------------------------------------------------------------------------
// PSL kinds: every node is rebuilt over its normalized children.

enum { PSL_KIND_FIRST = 1000, PSL_KIND_COUNT = 62 };

// Recurses for both children, so both fields of a PSL node must hold nodes or null. Children
// outside the PSL range return to the master and from there to their own walker.
node_ptr normalizer_psl_normalize_node(NormalizerBase_ptr self, node_ptr n) {
  if (n == nullptr) return nullptr;
  node_ptr left = normalizer_base_throw_normalize_node(self, car(n));
  node_ptr right = normalizer_base_throw_normalize_node(self, cdr(n));
  return NodeMgr_find_node(node_env_node_mgr(node_env_of(self)), node_get_type(n), left, right);
}

NormalizerPsl_ptr NormalizerPsl_create(KorvuEnv_ptr env, const char* name) {
  NormalizerPsl_ptr self = ALLOC(NormalizerPsl_TAG, 1);
  // Covers the kinds 1000 to 1061.
  normalizer_psl_init(self, env, name, PSL_KIND_FIRST, PSL_KIND_COUNT);
  return self;
}

void normalizer_psl_init(NormalizerPsl_ptr self, KorvuEnv_ptr env, const char* name, int low,
                         size_t num) {
  normalizer_base_init(NORMALIZER_BASE(self), env, name, low, num, true);
  NORMALIZER_BASE(self)->normalize_node = normalizer_psl_normalize_node;
}
