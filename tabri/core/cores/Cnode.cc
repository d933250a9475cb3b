/*
 * Builds a mutable binary tree from a formula, measures and prints it, and turns it back into an
 * expression. Building runs from the top down: a node is linked to its parent and given its
 * polarity before its children are made, since a child's polarity is derived from its parent's.
 * Sizes are filled in on the way back up. After the tree has been edited, the size and polarity
 * functions must be run again, because replacing or relinking nodes does not update them. Nodes
 * own neither their children nor their text, so a whole tree has to be released with the tree
 * destroyer.
 */
#include "tabri/core/cores/Cnode.h"

#include <cstring>
#include <string>

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/compile/compile_env.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/printers/MasterPrinter.h"
#include "korvu/core/utils/EnvObject_private.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/StreamMgr.h"
#include "korvu/core/utils/util.h"
#include "korvu/core/utils/utils_env.h"
#include "korvu/core/wff/ExprMgr.h"
#include "korvu/core/wff/wff_env.h"
#include "tabri/core/cores/PolarityMap.h"

// The size counts the nodes of the subtree, this one included. The negations count the NOT
// operators and left sides of implications above the node, and the polarity follows from whether
// that count is even. The original is the expression a node was built from, and is null for nodes
// that a rewriting introduced.
struct Cnode_TAG {
  EnvObject_TAG __parent__;
  Cnode_ptr parent;
  Cnode_ptr left;
  Cnode_ptr right;
  string_ptr value;
  unsigned size;
  int negations;
  node_ptr original;
  int type;
  int polarity;
};

// Indices into the counter array. kCounters must stay last, as it gives the array its length.
enum {
  kLeafs,
  kLength,
  kBooleans,
  kLiterals,
  kMinDepth,
  kMaxDepth,
  kOr,
  kAnd,
  kNot,
  kNext,
  kUntil,
  kFuture,
  kGlobal,
  kReleases,
  kImplies,
  kIff,
  kCounters
};

struct Cnode_Cdata_TAG {
  unsigned counters[kCounters];
};

namespace {

KorvuEnv_ptr env_of(const Cnode_ptr n) {
  return EnvObject_get_environment(ENV_OBJECT(n));
}

// Releases this node alone; the children and the text, which is shared through the string manager,
// are left as they are.
void finalize(Object_ptr object, void*) {
  env_object_deinit(ENV_OBJECT(object));
  MMfree(object);
}

const char* text_of(const Cnode_ptr n) {
  return n->value == nullptr ? "" : UStringMgr_get_string_text(n->value);
}

// Gives -1 for kinds that have no counter of their own, such as XOR or the comparisons; callers
// must test for it before indexing.
int counter_of(int kind) {
  switch (kind) {
    case OR:
      return kOr;
    case AND:
      return kAnd;
    case NOT:
      return kNot;
    case X:
      return kNext;
    case U:
      return kUntil;
    case F:
      return kFuture;
    case G:
      return kGlobal;
    case V:
      return kReleases;
    case IMPLIES:
      return kImplies;
    case IFF:
      return kIff;
    default:
      return -1;
  }
}

// The text of an operator, and whether it has one or two children; null
// for kinds the tree cannot hold.
const char* operator_text(int kind, int* arity) {
  *arity = 2;
  switch (kind) {
    case NOT:
      *arity = 1;
      return "!";
    case X:
      *arity = 1;
      return "X";
    case G:
      *arity = 1;
      return "G";
    case F:
      *arity = 1;
      return "F";
    case ARRAY:
      return "[]";
    case CASE:
      return "case";
    case COLON:
      return ":";
    case IFTHENELSE:
      return "?";
    case IMPLIES:
      return "->";
    case IFF:
      return "<->";
    case OR:
      return "|";
    case XOR:
      return "xor";
    case XNOR:
      return "xnor";
    case AND:
      return "&";
    case U:
      return "U";
    case V:
      return "V";
    case EQUAL:
      return "=";
    case NOTEQUAL:
      return "!=";
    case LT:
      return "<";
    case GT:
      return ">";
    case LE:
      return "<=";
    case GE:
      return ">=";
    case LSHIFT:
      return "<<";
    case RSHIFT:
      return ">>";
    default:
      return nullptr;
  }
}

// The new node has size 0 and no links, so the caller must place it and set its size.
Cnode_ptr make(KorvuEnv_ptr env, int type, const char* text, node_ptr original) {
  Cnode_ptr n = Cnode_create(env);
  n->type = type;
  Cnode_set_value(n, text);
  n->original = original;
  return n;
}

// Position 1 is the left child and any other value the right one. The parent's own negations and
// polarity must already be final, because the child's are computed from them here.
void attach(Cnode_ptr parent, Cnode_ptr child, int position) {
  child->parent = parent;
  if (position == 1) {
    parent->left = child;
  } else {
    parent->right = child;
  }
  Cnode_update_polarity(parent, child, position);
}

// Turns an expression into a tree by recursion. Each node is placed before its children are built,
// for two reasons: the children need its polarity, and if an error is thrown halfway, all nodes
// made so far can be reached from the root and released.
struct Builder {
  KorvuEnv_ptr env;
  PolarityMap_ptr map;
  bool iff_expansion;
  bool implication_rewrite;
  Cnode_ptr root;

  // The node of e under parent at the position, its subtree built.
  Cnode_ptr build(node_ptr e, Cnode_ptr parent, int position) {
    const int kind = node_get_type(e);
    switch (kind) {
      case S:
      case T:
      case Y:
      case Z:
      case H:
      case O:
        // This case has no break: the code relies on the error call not returning.
        ErrorMgr_rpterr(node_env_error_mgr(env), "Past operators not handled\n");
      case FALSE:
        return leaf(e, "FALSE", parent, position);
      case TRUE:
        return leaf(e, "TRUE", parent, position);
      case ATOM:
        // The car of an ATOM holds a string and not a node, hence the cast.
        return leaf(e, UStringMgr_get_string_text(reinterpret_cast<string_ptr>(car(e))), parent,
                    position);
      case NUMBER:
        return leaf(e, std::to_string(NODE_TO_INT(car(e))).c_str(), parent, position);
      case DOT: {
        // A dotted identifier is one literal named by its whole text: its
        // parts are no subformulas, and its occurrences share the key of
        // that name (not of the operator) in the polarity map.
        char* name = sprint_node(node_env_wff_printer(env), e);
        Cnode_ptr n = leaf(e, name, parent, position);
        MMfree(name);
        return n;
      }
      case IMPLIES:
        // The rewriting replaces the whole node, so no IMPLIES node enters the tree from this
        // path.
        if (implication_rewrite) return rewritten_implication(e, car(e), cdr(e), parent, position);
        break;
      case IFF:
        if (iff_expansion) return expanded_iff(e, parent, position);
        break;
      default:
        break;
    }
    int arity = 0;
    const char* text = operator_text(kind, &arity);
    if (text == nullptr) {
      StreamMgr_print_error(node_env_streams(env), "Unhandled operator: %d\n", kind);
      ErrorMgr_rpterr(node_env_error_mgr(env), "Unhandled operator: %d\n", kind);
    }
    Cnode_ptr n = make(env, kind, text, e);
    place(n, parent, position);
    // The node counts itself first and then adds its subtrees: a & !b gives 1 + 1 + 2 = 4.
    unsigned size = 1;
    Cnode_ptr l = build(car(e), n, 1);
    size += l->size;
    if (arity == 2) size += build(cdr(e), n, 2)->size;
    n->size = size;
    return n;
  }

  void place(Cnode_ptr n, Cnode_ptr parent, int position) {
    // The first node placed is the top of the tree, which the caller needs for cleaning up after
    // an error.
    if (root == nullptr) root = n;
    if (parent != nullptr) {
      attach(parent, n, position);
    } else {
      Cnode_update_polarity(nullptr, n, 0);
    }
    // The literal is added only after its polarity has been set above, so the map receives a node
    // whose polarity is known.
    if (map != nullptr && Cnode_is_literal(n)) PolarityMap_add(map, n);
  }

  Cnode_ptr leaf(node_ptr e, const char* text, Cnode_ptr parent, int position) {
    Cnode_ptr n = make(env, node_get_type(e), text, e);
    n->size = 1;
    place(n, parent, position);
    return n;
  }

  // a -> b as !a | b.
  Cnode_ptr rewritten_implication(node_ptr, node_ptr a, node_ptr b, Cnode_ptr parent,
                                  int position) {
    // The OR and NOT nodes stand for no node of the input, so their original is null. The polarity
    // of a is the same as without rewriting, as the NOT adds the one negation that the left side
    // of an implication would. For two leaves the size is 4, against 3 for the plain form.
    Cnode_ptr orn = make(env, OR, "|", nullptr);
    place(orn, parent, position);
    Cnode_ptr notn = make(env, NOT, "!", nullptr);
    place(notn, orn, 1);
    notn->size = build(a, notn, 1)->size + 1;
    orn->size = notn->size + build(b, orn, 2)->size + 1;
    return orn;
  }

  // a -> b without rewriting, under parent.
  Cnode_ptr plain_implication(node_ptr a, node_ptr b, Cnode_ptr parent, int position) {
    // Used for the halves of an expanded equivalence when implications are kept. The left operand
    // gets its extra negation from the IMPLIES kind of its parent.
    Cnode_ptr imp = make(env, IMPLIES, "->", nullptr);
    place(imp, parent, position);
    imp->size = build(a, imp, 1)->size + build(b, imp, 2)->size + 1;
    return imp;
  }

  // a <-> b as (a -> b) & (b -> a), each from its own copy of a and b.
  Cnode_ptr expanded_iff(node_ptr e, Cnode_ptr parent, int position) {
    // Each operand is built twice, once on the left and once on the right of an implication, so
    // its two copies get opposite polarities where a kept IFF would mark it as both. The tree
    // grows quickly with nesting: with plain implications a <-> b has size 3 + 3 + 1 = 7, and a
    // <-> (b <-> c) has 9 + 9 + 1 = 19.
    Cnode_ptr andn = make(env, AND, "&", nullptr);
    place(andn, parent, position);
    Cnode_ptr first = implication_rewrite ? rewritten_implication(e, car(e), cdr(e), andn, 1)
                                          : plain_implication(car(e), cdr(e), andn, 1);
    Cnode_ptr second = implication_rewrite ? rewritten_implication(e, cdr(e), car(e), andn, 2)
                                           : plain_implication(cdr(e), car(e), andn, 2);
    andn->size = first->size + second->size + 1;
    return andn;
  }
};

// Nodes without children print their bare text and operators are fully bracketed, so no precedence
// rules are needed: !a | b becomes "((! a) | b)".
void sprint(const Cnode_ptr n, std::string* out) {
  if (n->left == nullptr && n->right == nullptr) {
    *out += text_of(n);
    return;
  }
  // An array access is written as left[right], without outer brackets and without the operator's
  // text.
  if (n->type == ARRAY) {
    sprint(n->left, out);
    *out += "[";
    sprint(n->right, out);
    *out += "]";
    return;
  }
  *out += "(";
  if (n->right == nullptr) {
    *out += text_of(n);
    *out += " ";
    sprint(n->left, out);
  } else {
    sprint(n->left, out);
    *out += " ";
    *out += text_of(n);
    *out += " ";
    sprint(n->right, out);
  }
  *out += ")";
}

// Literals and Boolean constants have their own counters and do not add to the length; every other
// node adds one. For a & !b the length is 2 and there are 2 literals.
void tree_data(const Cnode_ptr n, unsigned depth, Cnode_Cdata_ptr data) {
  if (n == nullptr) return;
  unsigned* c = data->counters;
  if (Cnode_is_literal(n)) {
    ++c[kLiterals];
  } else if (Cnode_is_boolean(n)) {
    ++c[kBooleans];
  } else {
    ++c[kLength];
    const int counter = counter_of(n->type);
    if (counter >= 0) ++c[counter];
  }
  // The walk stops at atomic nodes even if they have children. So x = 3 adds 1 to the length, and
  // its operands are not counted at all.
  if (Cnode_is_atomic(n)) return;
  // Only a node that is not atomic and has no children counts as a leaf
  // here; with the kinds the tree holds that never happens, so these three
  // stay 0 (as the statistics have always printed them).
  if (n->left == nullptr && n->right == nullptr) {
    ++c[kLeafs];
    // Depths start at 1, so a minimum of 0 can mean that none has been recorded yet.
    if (c[kMinDepth] == 0 || depth < c[kMinDepth]) c[kMinDepth] = depth;
    if (depth > c[kMaxDepth]) c[kMaxDepth] = depth;
  }
  tree_data(n->left, depth + 1, data);
  tree_data(n->right, depth + 1, data);
}

}  // namespace

Cnode_ptr Cnode_create(KorvuEnv_ptr env) {
  Cnode_ptr self = ALLOC(Cnode_TAG, 1);
  env_object_init(ENV_OBJECT(self), env);
  OBJECT(self)->finalize = finalize;
  self->parent = self->left = self->right = nullptr;
  self->value = nullptr;
  self->size = 0;
  self->negations = 0;
  self->original = nullptr;
  self->type = 0;
  self->polarity = 0;
  return self;
}

// Destroys one node only. Pointers to it in its parent and children stay as they were, so the
// caller must relink or destroy those too.
void Cnode_destroy(Cnode_ptr self) {
  Object_destroy(OBJECT(self), nullptr);
}

// The link setters change one end of a link only. To join two nodes, both the parent's and the
// child's side must be set, and sizes and polarities recomputed afterwards.
void Cnode_set_parent(Cnode_ptr self, Cnode_ptr parent) {
  self->parent = parent;
}
Cnode_ptr Cnode_get_parent(const Cnode_ptr self) {
  return self->parent;
}
void Cnode_set_left(Cnode_ptr self, Cnode_ptr left) {
  self->left = left;
}
Cnode_ptr Cnode_get_left(const Cnode_ptr self) {
  return self->left;
}
void Cnode_set_right(Cnode_ptr self, Cnode_ptr right) {
  self->right = right;
}
Cnode_ptr Cnode_get_right(const Cnode_ptr self) {
  return self->right;
}
void Cnode_set_size(Cnode_ptr self, unsigned size) {
  self->size = size;
}
unsigned Cnode_get_size(const Cnode_ptr self) {
  return self->size;
}
void Cnode_set_type(Cnode_ptr self, int type) {
  self->type = type;
}
int Cnode_get_type(const Cnode_ptr self) {
  return self->type;
}
void Cnode_set_negations(Cnode_ptr self, int negations) {
  self->negations = negations;
}
int Cnode_get_negations(const Cnode_ptr self) {
  return self->negations;
}
void Cnode_set_original(Cnode_ptr self, node_ptr original) {
  self->original = original;
}
node_ptr Cnode_get_original(const Cnode_ptr self) {
  return self->original;
}

// The text is looked up in the environment's string manager and the node keeps that entry, so the
// caller may free its own buffer afterwards, as the builder does with dotted names.
void Cnode_set_value(Cnode_ptr self, const char* text) {
  auto* strings = utils_env_string_mgr(env_of(self));
  self->value = UStringMgr_find_string(strings, text);
}

void Cnode_set_string_value(Cnode_ptr self, string_ptr value) {
  self->value = value;
}

string_ptr Cnode_get_value(const Cnode_ptr self) {
  return self->value;
}

int Cnode_get_polarity(const Cnode_ptr self) {
  return self->polarity;
}

// Derives the node's negations from its parent's, adding one below a NOT or on the left of an
// IMPLIES. In !(a -> b) the implication has 1 negation, b has 1 and a has 2, so b is negative and
// a positive. The result tells whether the count is even, also when the polarity is CNODE_BOTH.
bool Cnode_update_polarity(Cnode_ptr parent, Cnode_ptr self, int position) {
  if (parent == nullptr) {
    self->negations = 0;
  } else {
    self->negations = parent->negations;
    if (parent->type == NOT) ++self->negations;
    if (parent->type == IMPLIES && position == 1) ++self->negations;
  }
  const bool even = self->negations % 2 == 0;
  // CNODE_BOTH is final: once a node has it, later calls still update its negations but leave the
  // polarity alone. Below an IFF, or below a parent that is itself CNODE_BOTH, a node takes this
  // value whatever its count.
  if (self->polarity != CNODE_BOTH) {
    if (parent != nullptr && (parent->type == IFF || parent->polarity == CNODE_BOTH)) {
      self->polarity = CNODE_BOTH;
    } else {
      self->polarity = even ? CNODE_POSITIVE : CNODE_NEGATIVE;
    }
  }
  return even;
}

bool Cnode_is_literal(const Cnode_ptr self) {
  return self->type == ATOM || self->type == DOT;
}

// Atomic here means that the temporal and Boolean structure ends at this node, not that it has no
// children: a comparison is atomic and still has two operands. The statistics and the polarity
// walk stop at such nodes.
bool Cnode_is_atomic(const Cnode_ptr self) {
  switch (self->type) {
    case ARRAY:
    case FALSE:
    case TRUE:
    case CASE:
    case COLON:
    case IFTHENELSE:
    case ATOM:
    case NUMBER:
    case EQUAL:
    case NOTEQUAL:
    case LT:
    case GT:
    case LE:
    case GE:
    case DOT:
    case LSHIFT:
    case RSHIFT:
      return true;
    default:
      return false;
  }
}

bool Cnode_is_boolean(const Cnode_ptr self) {
  if (self->type == TRUE || self->type == FALSE) return true;
  if (self->type != NUMBER) return false;
  // A number is compared by its text, so just "0" and "1" count as Boolean constants.
  const char* text = text_of(self);
  return strcmp(text, "0") == 0 || strcmp(text, "1") == 0;
}

// Meaningful only for nodes that Cnode_is_boolean accepts. Kinds that are neither TRUE nor a
// number give false, and a number other than 0 gives true.
bool Cnode_get_boolean_value(const Cnode_ptr self) {
  if (self->type == TRUE) return true;
  return self->type == NUMBER && strcmp(text_of(self), "0") != 0;
}

void Cnode_print(const Cnode_ptr self, FILE* out) {
  char* text = Cnode_sprint(self);
  fputs(text, out);
  MMfree(text);
}

// The result is a fresh copy that the caller must release with MMfree.
char* Cnode_sprint(const Cnode_ptr self) {
  std::string text;
  sprint(self, &text);
  return util_strsav(text.c_str());
}

// Returns the root to use from now on, which is the new node when the old one had no parent. The
// old node is neither destroyed nor unlinked from its former parent pointer, and the caller still
// has to release it. Sizes above and polarities below the new node are not refreshed.
Cnode_ptr Cores_Cnode_replace(Cnode_ptr root, Cnode_ptr old_node, Cnode_ptr new_node) {
  Cnode_ptr parent = old_node->parent;
  new_node->parent = parent;
  if (parent == nullptr) return new_node;
  if (parent->left == old_node) {
    parent->left = new_node;
  } else {
    parent->right = new_node;
  }
  return root;
}

// Works from the leaves up and, unlike the polarity walk, also enters atomic nodes other than
// literals, so x = 3 has size 3, as when it is built.
void Cores_Cnode_compute_tree_size(Cnode_ptr self) {
  if (self == nullptr) return;
  if (Cnode_is_literal(self)) {
    self->size = 1;
    return;
  }
  unsigned size = 1;
  if (self->left != nullptr) {
    Cores_Cnode_compute_tree_size(self->left);
    size += self->left->size;
  }
  if (self->right != nullptr) {
    Cores_Cnode_compute_tree_size(self->right);
    size += self->right->size;
  }
  self->size = size;
}

// Starts from the stored values of the parent, so on a subtree the parent must already be up to
// date. The node is updated before its children, which read its new values.
void Cores_Cnode_compute_polarity(Cnode_ptr self) {
  if (self == nullptr) return;
  Cnode_ptr parent = self->parent;
  const int position = parent == nullptr ? 0 : parent->left == self ? 1 : 2;
  Cnode_update_polarity(parent, self, position);
  // The operands of atomic nodes keep the polarity they had before.
  if (Cnode_is_atomic(self)) return;
  Cores_Cnode_compute_polarity(self->left);
  Cores_Cnode_compute_polarity(self->right);
}

// The children go first, since their pointers are lost with the node. If the tree hangs below a
// parent, that parent's link is not cleared.
void Cores_Cnode_destroy_tree(Cnode_ptr self) {
  if (self == nullptr) return;
  Cores_Cnode_destroy_tree(self->left);
  Cores_Cnode_destroy_tree(self->right);
  Cnode_destroy(self);
}

// The node is ready to replace a subtree: its size is set, but its polarity is computed only once
// it has been linked in.
Cnode_ptr Cores_Cnode_create_boolean_node(KorvuEnv_ptr env, bool value) {
  auto* exprs = wff_env_expr_mgr(env);
  Cnode_ptr n = make(env, value ? TRUE : FALSE, value ? "TRUE" : "FALSE",
                     value ? ExprMgr_true(exprs) : ExprMgr_false(exprs));
  n->size = 1;
  return n;
}

// The caller releases the result with Cnode_Cdata_destroy. A null tree gives counters that are all
// 0.
Cnode_Cdata_ptr Cores_Cnode_get_tree_data(Cnode_ptr self) {
  Cnode_Cdata_ptr data = ALLOC(Cnode_Cdata_TAG, 1);
  for (unsigned& c : data->counters) c = 0;
  tree_data(self, 1, data);
  return data;
}

void Cnode_Cdata_destroy(Cnode_Cdata_ptr self) {
  MMfree(self);
}

unsigned Cnode_Cdata_get_length(const Cnode_Cdata_ptr self) {
  return self->counters[kLength];
}
unsigned Cnode_Cdata_get_literals(const Cnode_Cdata_ptr self) {
  return self->counters[kLiterals];
}
unsigned Cnode_Cdata_get_leafs(const Cnode_Cdata_ptr self) {
  return self->counters[kLeafs];
}
unsigned Cnode_Cdata_get_booleans(const Cnode_Cdata_ptr self) {
  return self->counters[kBooleans];
}
unsigned Cnode_Cdata_get_min_depth(const Cnode_Cdata_ptr self) {
  return self->counters[kMinDepth];
}
unsigned Cnode_Cdata_get_max_depth(const Cnode_Cdata_ptr self) {
  return self->counters[kMaxDepth];
}

// A kind without a counter gives 0, which does not mean that it is absent from the tree.
unsigned Cnode_Cdata_get_operator_count(const Cnode_Cdata_ptr self, int kind) {
  const int counter = counter_of(kind);
  return counter < 0 ? 0 : self->counters[counter];
}

void Cores_Cnode_print_tree_data(const Cnode_Cdata_ptr self, FILE* out, const char* prefix) {
  const unsigned* c = self->counters;
  fprintf(out, "%s formula length: %d\n", prefix, c[kLength]);
  fprintf(out, "%s formula literals: %d\n", prefix, c[kLiterals]);
  fprintf(out, "%s formula leafs: %d\n", prefix, c[kLeafs]);
  fprintf(out, "%s formula booleans: %d\n", prefix, c[kBooleans]);
  fprintf(out, "%s formula max depth: %d\n", prefix, c[kMaxDepth]);
  fprintf(out, "%s formula min depth: %d\n", prefix, c[kMinDepth]);
  // The table fixes the order of the printed lines. An operator that gets a new counter also needs
  // a row here to appear.
  static const struct {
    int counter;
    const char* name;
  } kOperators[] = {{kOr, "OR"},         {kAnd, "AND"},           {kNot, "NOT"},
                    {kNext, "NEXT"},     {kUntil, "UNTIL"},       {kFuture, "FUTURE"},
                    {kGlobal, "GLOBAL"}, {kReleases, "RELEASES"}, {kImplies, "IMPLIES"},
                    {kIff, "IFF"}};
  for (const auto& o : kOperators) {
    fprintf(out, "%s formula %s: %d\n", prefix, o.name, c[o.counter]);
  }
}

Cnode_ptr property_utils_build_cformula(KorvuEnv_ptr env, node_ptr expr, PolarityMap_ptr map,
                                        bool iff_expansion, bool implication_rewrite) {
  // Only an outermost context is removed; one further down has no operator text and ends in the
  // unhandled operator error.
  if (expr != nullptr && node_get_type(expr) == CONTEXT) expr = cdr(expr);
  Builder b{env, map, iff_expansion, implication_rewrite, nullptr};
  try {
    return b.build(expr, nullptr, 0);
  } catch (...) {
    // Every node made so far hangs below the first one.
    if (b.root != nullptr) Cores_Cnode_destroy_tree(b.root);
    throw;
  }
}

// Rebuilds the expression from the tree as it stands, children first, so replaced nodes show up in
// the result. The tree must not be null.
node_ptr property_utils_build_sexpr(Cnode_ptr tree) {
  KorvuEnv_ptr env = env_of(tree);
  auto* exprs = wff_env_expr_mgr(env);
  auto* st = compile_env_symb_table(env);
  NodeMgr_ptr nodes = node_env_node_mgr(env);
  switch (tree->type) {
    case FALSE:
      return ExprMgr_false(exprs);
    case TRUE:
      return ExprMgr_true(exprs);
    case ATOM:
      return NodeMgr_find_node(nodes, ATOM, reinterpret_cast<node_ptr>(tree->value), nullptr);
    case NUMBER:
      return NodeMgr_find_node(nodes, NUMBER, NODE_FROM_INT(atoi(text_of(tree))), nullptr);
    case DOT:
      // The node's text is only the printed name of the identifier, so the expression it came from
      // is returned; a DOT node therefore needs its original set.
      return tree->original;
    default:
      break;
  }
  node_ptr l = tree->left == nullptr ? nullptr : property_utils_build_sexpr(tree->left);
  node_ptr r = tree->right == nullptr ? nullptr : property_utils_build_sexpr(tree->right);
  switch (tree->type) {
    case IMPLIES:
      return ExprMgr_implies(exprs, l, r);
    case IFF:
      return ExprMgr_iff(exprs, l, r);
    case OR:
      return ExprMgr_or(exprs, l, r);
    case AND:
      return ExprMgr_and(exprs, l, r);
    case NOT:
      return ExprMgr_not(exprs, l);
    case EQUAL:
      return ExprMgr_equal(exprs, l, r, st);
    case NOTEQUAL:
      return ExprMgr_notequal(exprs, l, r, st);
    case LT:
      return ExprMgr_lt(exprs, l, r);
    case GT:
      return ExprMgr_gt(exprs, l, r);
    case LE:
      return ExprMgr_le(exprs, l, r, st);
    case GE:
      return ExprMgr_ge(exprs, l, r, st);
    default:
      // The remaining kinds, such as the temporal operators, are rebuilt under their own kind. For
      // X, F and G the right side is null, as they have one child.
      return NodeMgr_find_node(nodes, tree->type, l, r);
  }
}
