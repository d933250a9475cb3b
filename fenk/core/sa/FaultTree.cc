/*
 * Builds, copies, compares, orders, searches and prints fault trees whose nodes are heap objects
 * linked through block lists of child pointers. The makers attach a caller's list to a new node,
 * and the walks follow those lists, many of them through preorder. Nodes may be shared between
 * parents and a list does not own its nodes, so ft_free releases a whole tree while ft_list_free
 * releases only the list. ft_mk_latent leaves its input alone and builds a separate tree,
 * splitting AND gates into cases. Drawing positions sit in coordarr, used slots first, and drive
 * the lookups by point.
 */
#include "fenk/core/sa/FaultTree.h"

#include <algorithm>
#include <cstring>
#include <unordered_set>
#include <utility>
#include <vector>

#include "korvu/core/node/node_env.h"
#include "korvu/core/utils/StreamMgr.h"
#include "korvu/core/utils/invalid_code.h"

namespace {

constexpr int kBlockSlots = 20;

// One chunk of a list; last is the index of its newest used slot, -1 while empty, so an append
// writes at last + 1.
struct Block {
  FaultTree_ptr slots[kBlockSlots];
  int last;
  Block* next;
};

}  // namespace

// Each block before tail is full, which lets an index be turned into a block and a slot by
// division; size counts the elements over all blocks.
struct FaultTreeList_TAG {
  Block* first;
  Block* tail;
  int size;
};

namespace {

// Relies on the valid types being consecutive values from FT_BASIC to FT_NULL, so a new type has
// to fall between them.
void check_type(uint32_t type) {
  if (type < FT_BASIC || type > FT_NULL) UTIL_REACHED_INVALID_CODE();
}

Block* new_block() {
  Block* b = new Block;
  b->last = -1;
  b->next = nullptr;
  return b;
}

// Walks from the first block, so i must lie in 0..size-1. Index 45 takes 45 / 20 = 2 hops, and the
// caller then uses slot 45 % 20 = 5.
Block* block_of(FaultTreeList_ptr list, int i) {
  Block* b = list->first;
  for (int k = i / kBlockSlots; k > 0; --k) b = b->next;
  return b;
}

// Common maker behind the leaves and gates. Null texts become empty strings. The list is taken
// over, not copied, so it must not be given to a second node: ft_free would release it once per
// node.
FaultTree_ptr make_node(KorvuEnv_ptr env, uint32_t type, const char* name, const char* desc,
                        FaultTreeList_ptr children) {
  FaultTree_ptr node = ft_init(env);
  node->type = type;
  node->name = name != nullptr ? name : "";
  node->desc = desc != nullptr ? desc : "";
  node->page = FT_PAGE_BUILT;
  node->children = children;
  return node;
}

bool is_named_leaf(FaultTree_ptr node, const char* text) {
  return node->type == FT_BASIC && node->name == text && node->desc == text;
}

// A constant tree is an FT_NULL gate over exactly one constant leaf; the bare leaf does not count.
bool is_constant_tree(FaultTree_ptr node, bool (*leaf)(FaultTree_ptr)) {
  return node->type == FT_NULL && ft_list_get_size(node->children) == 1 &&
         leaf(ft_list_get(node->children, 0));
}

// Visits a node before its children, left to right, on an explicit stack, so deep trees do not use
// up the call stack. A false from visit ends the whole walk, not just the branch. A node with two
// parents is visited twice.
template <typename Visit>
void preorder(FaultTree_ptr root, Visit visit) {
  std::vector<FaultTree_ptr> stack{root};
  while (!stack.empty()) {
    FaultTree_ptr n = stack.back();
    stack.pop_back();
    check_type(n->type);
    if (!visit(n)) return;
    if (n->children == nullptr) continue;
    // Pushed last to first so that the leftmost child is popped next.
    for (int i = ft_list_get_size(n->children) - 1; i >= 0; --i) {
      stack.push_back(ft_list_get(n->children, i));
    }
  }
}

FaultTree_ptr copy_as_not_latent(KorvuEnv_ptr env, FaultTree_ptr node) {
  FaultTree_ptr copy = ft_copy(env, node);
  make_leaves_not_latent(&copy);
  return copy;
}

// One case of an AND gate over latent children: `latent_in_case[i]` tells
// whether child i is taken as latent.
FaultTree_ptr make_case_gate(KorvuEnv_ptr env, FaultTree_ptr gate,
                             const std::vector<bool>& latent_in_case) {
  FaultTreeList_ptr children = ft_list_init();
  std::string pattern;
  bool any_latent = false;
  const int n = ft_list_get_size(gate->children);
  for (int i = 0; i < n; ++i) {
    FaultTree_ptr child = ft_list_get(gate->children, i);
    const bool latent = latent_in_case[i];
    pattern += latent ? '1' : '0';
    any_latent = any_latent || latent;
    // An FT_NULL subtree goes into the case whole, with the latency of its leaves cleared whatever
    // the choice says; the pattern still gets its digit.
    if (child->type == FT_NULL) {
      ft_list_cons(copy_as_not_latent(env, child), children);
      continue;
    }
    if (child->type != FT_BASIC) UTIL_REACHED_INVALID_CODE();
    // ft_get_leaves merges leaves by name, so the suffix keeps the latent and plain forms of an
    // event apart: "a" becomes "aL".
    std::string name = child->name + (latent ? "L" : "");
    std::string desc = child->desc + (latent ? " LATENT" : "");
    FaultTree_ptr leaf = ft_make_leaf(env, name.c_str(), desc.c_str(), child->korvu_node.c_str(),
                                      child->korvu_value.c_str());
    leaf->prob = child->prob;
    if (latent) ft_set_latent_prob(leaf, child->latent_prob);
    ft_list_cons(leaf, children);
  }
  // With two children, the first taken as latent, gate G becomes "G LATENT case 10"; with none
  // latent it becomes "G NON-LATENT case".
  std::string name = gate->name + (any_latent ? " LATENT case " + pattern : " NON-LATENT case");
  return ft_make_and(env, name.c_str(), gate->desc.c_str(), children);
}

// Turns an AND with k latent children into an OR over its cases, one AND per choice: 2^k of them,
// or one fewer when every child is latent. The count doubles with each latent child, so 10 latent
// children among 12 give 1024 gates. Without latent children the gate is simply copied.
FaultTree_ptr split_and(KorvuEnv_ptr env, FaultTree_ptr gate) {
  const int n = ft_list_get_size(gate->children);
  std::vector<bool> is_latent(n);
  bool some = false;
  for (int i = 0; i < n; ++i) {
    is_latent[i] = ft_list_get(gate->children, i)->latent;
    some = some || is_latent[i];
  }
  if (!some) return ft_copy(env, gate);
  FaultTreeList_ptr cases = ft_list_init();
  // Depth-first over the latent children, latent before non-latent; when
  // every child is latent, the choice taking all of them as latent gives no
  // gate.
  std::vector<bool> choice(n, false);
  std::vector<int> latent_index;
  for (int i = 0; i < n; ++i) {
    if (is_latent[i]) latent_index.push_back(i);
  }
  const size_t k = latent_index.size();
  // With two children, both latent, mask 0 is skipped, mask 1 gives pattern 10, mask 2 gives 01
  // and mask 3 gives 00.
  for (uint64_t mask = 0; mask < (uint64_t{1} << k); ++mask) {
    // Bit j of mask (from the most significant) set: the j-th latent child
    // is taken as non-latent, so counting up is the depth-first order.
    bool all_latent = k == static_cast<size_t>(n);
    for (size_t j = 0; j < k; ++j) {
      const bool non_latent = (mask >> (k - 1 - j)) & 1;
      choice[latent_index[j]] = !non_latent;
      all_latent = all_latent && !non_latent;
    }
    if (all_latent) continue;
    ft_list_cons(make_case_gate(env, gate, choice), cases);
  }
  return ft_make_or(env, gate->name.c_str(), gate->desc.c_str(), cases);
}

}  // namespace

FaultTree_ptr ft_init(KorvuEnv_ptr env) {
  FaultTree_ptr node = new FaultTree_TAG;
  node->env = env;
  node->type = FT_NONE;
  node->prob = -1.0;
  node->page = FT_PAGE_COPY;
  node->coordarr.assign(FT_POINT_SLOTS, FaultTreePoint{0, 0});
  node->children = nullptr;
  node->latent = false;
  node->latent_prob = -1.0;
  return node;
}

FaultTree_ptr ft_make_leaf(KorvuEnv_ptr env, const char* name, const char* desc,
                           const char* korvu_node, const char* korvu_value) {
  FaultTree_ptr node = make_node(env, FT_BASIC, name, desc, nullptr);
  node->korvu_node = korvu_node != nullptr ? korvu_node : "";
  node->korvu_value = korvu_value != nullptr ? korvu_value : "";
  return node;
}

FaultTree_ptr ft_make_and(KorvuEnv_ptr env, const char* name, const char* desc,
                          FaultTreeList_ptr children) {
  return make_node(env, FT_AND, name, desc, children);
}

FaultTree_ptr ft_make_pand(KorvuEnv_ptr env, const char* name, const char* desc,
                           FaultTreeList_ptr children) {
  return make_node(env, FT_PAND, name, desc, children);
}

FaultTree_ptr ft_make_or(KorvuEnv_ptr env, const char* name, const char* desc,
                         FaultTreeList_ptr children) {
  return make_node(env, FT_OR, name, desc, children);
}

FaultTree_ptr ft_make_ng(KorvuEnv_ptr env, const char* name, const char* desc,
                         FaultTreeList_ptr children) {
  return make_node(env, FT_NULL, name, desc, children);
}

FaultTree_ptr ft_make_true_leaf(KorvuEnv_ptr env) {
  return ft_make_leaf(env, "true", "true", "true", "true");
}

FaultTree_ptr ft_make_false_leaf(KorvuEnv_ptr env) {
  return ft_make_leaf(env, "false", "false", "false", "false");
}

// Copies recursively, so a shared child gets a separate copy under each parent. Page and points
// are not carried over: the copy starts with FT_PAGE_COPY and empty slots. Its environment is the
// argument, not that of the source node.
FaultTree_ptr ft_copy(KorvuEnv_ptr env, FaultTree_ptr node) {
  check_type(node->type);
  FaultTree_ptr copy = ft_init(env);
  copy->name = node->name;
  copy->desc = node->desc;
  copy->korvu_node = node->korvu_node;
  copy->korvu_value = node->korvu_value;
  copy->type = node->type;
  copy->prob = node->prob;
  if (node->latent) ft_set_latent_prob(copy, node->latent_prob);
  if (node->children != nullptr) {
    copy->children = ft_list_init();
    const int n = ft_list_get_size(node->children);
    for (int i = 0; i < n; ++i) {
      ft_list_cons(ft_copy(env, ft_list_get(node->children, i)), copy->children);
    }
  }
  return copy;
}

KorvuEnv_ptr ft_get_env(FaultTree_ptr node) {
  return node->env;
}
uint32_t ft_get_type(FaultTree_ptr node) {
  return node->type;
}
FaultTree_ptr ft_set_type(FaultTree_ptr node, uint32_t type) {
  node->type = type;
  return node;
}
const char* ft_get_name(FaultTree_ptr node) {
  return node->name.c_str();
}
// Unlike the makers, the text setters need a non-null text, since it is assigned straight to a
// std::string.
FaultTree_ptr ft_set_name(FaultTree_ptr node, const char* name) {
  node->name = name;
  return node;
}
const char* ft_get_desc(FaultTree_ptr node) {
  return node->desc.c_str();
}
FaultTree_ptr ft_set_desc(FaultTree_ptr node, const char* desc) {
  node->desc = desc;
  return node;
}
const char* ft_get_korvu_node(FaultTree_ptr node) {
  return node->korvu_node.c_str();
}
FaultTree_ptr ft_set_korvu_node(FaultTree_ptr node, const char* text) {
  node->korvu_node = text;
  return node;
}
const char* ft_get_korvu_value(FaultTree_ptr node) {
  return node->korvu_value.c_str();
}
FaultTree_ptr ft_set_korvu_value(FaultTree_ptr node, const char* text) {
  node->korvu_value = text;
  return node;
}
double ft_get_prob(FaultTree_ptr node) {
  return node->prob;
}
FaultTree_ptr ft_set_prob(FaultTree_ptr node, double prob) {
  node->prob = prob;
  return node;
}
bool ft_is_latent(FaultTree_ptr node) {
  return node->latent;
}
double ft_get_latent_prob(FaultTree_ptr node) {
  return node->latent_prob;
}
// The flag follows from the value: -1.0 means no latent probability and clears it, and any other
// value marks the node as latent.
FaultTree_ptr ft_set_latent_prob(FaultTree_ptr node, double prob) {
  node->latent_prob = prob;
  node->latent = prob != -1.0;
  return node;
}
FaultTreeList_ptr ft_get_children(FaultTree_ptr node) {
  return node->children;
}
FaultTree_ptr ft_set_children(FaultTree_ptr node, FaultTreeList_ptr children) {
  node->children = children;
  return node;
}
uint16_t ft_get_page(FaultTree_ptr node) {
  return node->page;
}
FaultTree_ptr ft_set_page(FaultTree_ptr node, uint16_t page) {
  node->page = page;
  return node;
}

FaultTreeList_ptr ft_list_init() {
  auto* list = new FaultTreeList_TAG;
  list->first = new_block();
  list->tail = list->first;
  list->size = 0;
  return list;
}

int ft_list_get_size(FaultTreeList_ptr list) {
  return list->size;
}

FaultTree_ptr ft_list_get(FaultTreeList_ptr list, int i) {
  return block_of(list, i)->slots[i % kBlockSlots];
}

void ft_list_set_child(FaultTreeList_ptr list, int i, FaultTree_ptr node) {
  block_of(list, i)->slots[i % kBlockSlots] = node;
}

// Appends at the end, so children keep their insertion order. The 21st element finds last at 19
// and opens a second block; tail spares a walk over the earlier ones.
FaultTreeList_ptr ft_list_cons(FaultTree_ptr node, FaultTreeList_ptr list) {
  if (list->tail->last == kBlockSlots - 1) {
    list->tail->next = new_block();
    list->tail = list->tail->next;
  }
  list->tail->slots[++list->tail->last] = node;
  ++list->size;
  return list;
}

FaultTree_ptr ft_add_child(FaultTree_ptr gate, FaultTree_ptr child) {
  ft_list_cons(child, gate->children);
  return gate;
}

// The nodes end up in both lists. The count is taken first, so appending a list to itself doubles
// it and ends.
int ft_list_concat(FaultTreeList_ptr src, FaultTreeList_ptr dst) {
  const int n = ft_list_get_size(src);
  for (int i = 0; i < n; ++i) ft_list_cons(ft_list_get(src, i), dst);
  return n;
}

bool ft_list_is_empty(FaultTreeList_ptr list) {
  return list->size == 0;
}

// Matches by name, not by pointer, so distinct nodes with one name count as the same.
int ft_list_find(FaultTreeList_ptr list, FaultTree_ptr node) {
  const int n = ft_list_get_size(list);
  for (int i = 0; i < n; ++i) {
    if (ft_list_get(list, i)->name == node->name) return i;
  }
  return -1;
}

void ft_list_free(FaultTreeList_ptr list) {
  Block* b = list->first;
  while (b != nullptr) {
    Block* next = b->next;
    delete b;
    b = next;
  }
  delete list;
}

bool ft_is_leaf(FaultTree_ptr node) {
  return node->type == FT_BASIC;
}
bool ft_is_true_leaf(FaultTree_ptr node) {
  return is_named_leaf(node, "true");
}
bool ft_is_false_leaf(FaultTree_ptr node) {
  return is_named_leaf(node, "false");
}
bool ft_is_true(FaultTree_ptr node) {
  return is_constant_tree(node, ft_is_true_leaf);
}
bool ft_is_false(FaultTree_ptr node) {
  return is_constant_tree(node, ft_is_false_leaf);
}
bool ft_is_terminal(FaultTree_ptr node) {
  return node->type == FT_BASIC || node->page == FT_PAGE_OWN;
}
bool ft_has_children(FaultTree_ptr node) {
  return node->children != nullptr && node->children->size > 0;
}

// Leaves sharing a name are listed once, at the first one met from the left. The list points to
// the tree's own nodes, so it is of no use after ft_free.
FaultTreeList_ptr ft_get_leaves(FaultTree_ptr root) {
  FaultTreeList_ptr leaves = ft_list_init();
  preorder(root, [&](FaultTree_ptr n) {
    if (n->type == FT_BASIC && ft_list_find(leaves, n) < 0) ft_list_cons(n, leaves);
    return true;
  });
  return leaves;
}

FaultTree_ptr ft_search_by_name(FaultTree_ptr node, const char* name) {
  if (node == nullptr) return nullptr;
  FaultTree_ptr found = nullptr;
  preorder(node, [&](FaultTree_ptr n) {
    if (n->name != name) return true;
    found = n;
    return false;
  });
  return found;
}

void ft_make_list_of_pages(FaultTree_ptr node, FaultTreeList_ptr list) {
  preorder(node, [&](FaultTree_ptr n) {
    if (n->page == FT_PAGE_OWN) ft_list_cons(n, list);
    return true;
  });
}

// Collects first and deletes afterwards, because the walk may meet a shared node again and still
// has to read children lists. The set makes a node with several parents be deleted once.
void ft_free(FaultTree_ptr* ref) {
  if (*ref == nullptr) return;
  std::unordered_set<FaultTree_ptr> seen;
  std::vector<FaultTree_ptr> stack{*ref};
  while (!stack.empty()) {
    FaultTree_ptr n = stack.back();
    stack.pop_back();
    if (!seen.insert(n).second) continue;
    check_type(n->type);
    if (n->children == nullptr) continue;
    const int k = ft_list_get_size(n->children);
    for (int i = 0; i < k; ++i) stack.push_back(ft_list_get(n->children, i));
  }
  for (FaultTree_ptr n : seen) {
    if (n->children != nullptr) ft_list_free(n->children);
    delete n;
  }
  *ref = nullptr;
}

const char* ft_type2string(KorvuEnv_ptr, uint32_t type) {
  switch (type) {
    case FT_BASIC:
      return "BASIC";
    case FT_AND:
      return "AND";
    case FT_PAND:
      return "PAND";
    case FT_OR:
      return "OR";
    case FT_NULL:
      return "NULL";
    default:
      UTIL_REACHED_INVALID_CODE();
  }
}

// Orders by type, then basic events by description, and gates by number of children and then child
// by child in list order. Names and probabilities play no part, so 0 does not mean the same node.
// A gate needs a list, even an empty one.
int ft_cmp(FaultTree_ptr a, FaultTree_ptr b) {
  check_type(a->type);
  check_type(b->type);
  if (a->type != b->type) return a->type < b->type ? -1 : 1;
  if (a->type == FT_BASIC) return strcmp(a->desc.c_str(), b->desc.c_str());
  const int na = ft_list_get_size(a->children);
  const int nb = ft_list_get_size(b->children);
  if (na != nb) return na < nb ? -1 : 1;
  for (int i = 0; i < na; ++i) {
    const int c = ft_cmp(ft_list_get(a->children, i), ft_list_get(b->children, i));
    if (c != 0) return c;
  }
  return 0;
}

// Sorts bottom-up: a gate is pushed again with its flag set and handled after its subtrees. ft_cmp
// compares children in list order, so sorting parents first would compare subtrees whose own order
// is not settled yet.
void ft_order(FaultTree_ptr root) {
  std::vector<std::pair<FaultTree_ptr, bool>> stack{{root, false}};
  while (!stack.empty()) {
    auto [n, expanded] = stack.back();
    stack.pop_back();
    check_type(n->type);
    if (n->type == FT_BASIC) continue;
    const int k = ft_list_get_size(n->children);
    if (!expanded) {
      stack.push_back({n, true});
      for (int i = 0; i < k; ++i) stack.push_back({ft_list_get(n->children, i), false});
      continue;
    }
    // The order of a PAND's inputs carries meaning, so it stays; the subtrees below it have been
    // sorted all the same.
    if (n->type == FT_PAND) continue;
    std::vector<FaultTree_ptr> kids;
    for (int i = 0; i < k; ++i) kids.push_back(ft_list_get(n->children, i));
    std::sort(kids.begin(), kids.end(),
              [](FaultTree_ptr x, FaultTree_ptr y) { return ft_cmp(x, y) < 0; });
    for (int i = 0; i < k; ++i) ft_list_set_child(n->children, i, kids[i]);
  }
}

// Spells out the latent choices in a new tree that shares no node with the input, so each has to
// be freed separately. An OR is rebuilt child by child, an AND goes to split_and, and an FT_NULL
// tree is copied with its leaves no longer latent. Any other type is invalid here, a basic event
// directly under an OR included.
FaultTree_ptr ft_mk_latent(KorvuEnv_ptr env, FaultTree_ptr root) {
  switch (root->type) {
    case FT_OR: {
      FaultTreeList_ptr children = ft_list_init();
      const int n = ft_list_get_size(root->children);
      for (int i = 0; i < n; ++i) {
        ft_list_cons(ft_mk_latent(env, ft_list_get(root->children, i)), children);
      }
      return ft_make_or(env, root->name.c_str(), root->desc.c_str(), children);
    }
    case FT_AND:
      return split_and(env, root);
    case FT_NULL:
      return copy_as_not_latent(env, root);
    default:
      UTIL_REACHED_INVALID_CODE();
  }
}

void make_leaves_not_latent(FaultTree_ptr* ref) {
  preorder(*ref, [](FaultTree_ptr n) {
    if (n->type == FT_BASIC && n->latent) {
      n->latent = false;
      n->latent_prob = -1.0;
    }
    return true;
  });
}

namespace {

// A zero in either coordinate marks a slot as unused, so a real point needs both non-zero.
bool is_free(FaultTreePoint p) {
  return p.x == 0 || p.y == 0;
}

// Removes element i, the later ones moving up one place.
void remove_at(FaultTreeList_ptr list, int i) {
  const int n = ft_list_get_size(list);
  for (int j = i; j + 1 < n; ++j) ft_list_set_child(list, j, ft_list_get(list, j + 1));
  --list->size;
  // An emptied tail block is dropped unless it is the only one. With 21 elements, one removal
  // empties the second block, and the first, still full, becomes the tail again.
  if (--list->tail->last >= 0 || list->tail == list->first) return;
  Block* b = list->first;
  while (b->next != list->tail) b = b->next;
  delete list->tail;
  b->next = nullptr;
  list->tail = b;
}

void print_node_on(StreamMgr_ptr streams, FaultTree_ptr node) {
  StreamMgr_print_output(streams, "Node:\n");
  StreamMgr_print_output(streams, "  name:        %s\n", node->name.c_str());
  StreamMgr_print_output(streams, "  description: %s\n", node->desc.c_str());
  StreamMgr_print_output(streams, "  type         %s\n\n", ft_type2string(node->env, node->type));
  for (const FaultTreePoint& p : node->coordarr) {
    if (is_free(p)) break;
    StreamMgr_print_output(streams, "  coord.x       %d\n", p.x);
    StreamMgr_print_output(streams, "  coord.y       %d\n", p.y);
  }
}

}  // namespace

// Tells whether p lies strictly inside a box 15 wide and 15 high, centred on q in x and starting
// at q in y. For q = (50, 100), whole-number points match with x from 43 to 57 and y from 101 to
// 114. Swapping the arguments changes the answer.
bool check_neighbour(FaultTreePoint p, FaultTreePoint q) {
  const double px = p.x;
  const double qx = q.x;
  return qx - 7.5 < px && px < qx + 7.5 && q.y < p.y && p.y < q.y + 15;
}

bool check_neigh_box(FaultTreePoint p, FaultTree_ptr node) {
  for (const FaultTreePoint& q : node->coordarr) {
    if (check_neighbour(p, q)) return true;
  }
  return false;
}

// A point already held is not added twice. A new one takes the first unused slot, and the vector
// grows once all are used.
FaultTree_ptr ft_add_point_coordarr(FaultTree_ptr node, FaultTreePoint p) {
  for (FaultTreePoint& slot : node->coordarr) {
    if (!is_free(slot)) {
      if (slot == p) return node;
      continue;
    }
    slot = p;
    return node;
  }
  node->coordarr.push_back(p);
  return node;
}

// Erasing closes the gap, which matters because other loops stop at the first unused slot; the
// empty slot pushed at the end keeps the size unchanged. Gives null when the point is not held.
FaultTree_ptr ft_delete_point_coordarr(FaultTree_ptr node, FaultTreePoint p) {
  std::vector<FaultTreePoint>& slots = node->coordarr;
  for (size_t i = 0; i < slots.size() && !is_free(slots[i]); ++i) {
    if (!(slots[i] == p)) continue;
    slots.erase(slots.begin() + static_cast<long>(i));
    slots.push_back(FaultTreePoint{0, 0});
    return node;
  }
  return nullptr;
}

FaultTreePoint ft_search_point_leaf(FaultTree_ptr node, FaultTreePoint p) {
  for (const FaultTreePoint& slot : node->coordarr) {
    if (is_free(slot)) break;
    if (slot == p) return p;
  }
  return FaultTreePoint{0, 0};
}

void ft_set_coordarr(FaultTree_ptr node) {
  preorder(node, [](FaultTree_ptr n) {
    std::fill(n->coordarr.begin(), n->coordarr.end(), FaultTreePoint{0, 0});
    return true;
  });
}

// Looks at the node itself before its children, and the first hit wins. Children of a node with
// FT_PAGE_COPY are not searched, so there only the node itself can match.
FaultTree_ptr ft_search_by_point(FaultTree_ptr node, FaultTreePoint p) {
  if (check_neigh_box(p, node)) return node;
  if (!ft_has_children(node) || node->page == FT_PAGE_COPY) return nullptr;
  const int n = ft_list_get_size(node->children);
  for (int i = 0; i < n; ++i) {
    if (FaultTree_ptr found = ft_search_by_point(ft_list_get(node->children, i), p)) return found;
  }
  return nullptr;
}

FaultTree_ptr ft_delete(FaultTree_ptr parent, FaultTree_ptr node, FaultTreePoint p) {
  if (node == nullptr) return nullptr;
  if (check_neigh_box(p, node)) {
    if (parent == nullptr) return nullptr;
    FaultTreeList_ptr kids = parent->children;
    const int n = ft_list_get_size(kids);
    for (int i = 0; i < n; ++i) {
      if (!check_neigh_box(p, ft_list_get(kids, i))) continue;
      // Unlinks the child without freeing it or its subtree.
      remove_at(kids, i);
      break;
    }
    return parent;
  }
  if (node->children != nullptr) {
    const int n = ft_list_get_size(node->children);
    for (int i = 0; i < n; ++i) ft_delete(node, ft_list_get(node->children, i), p);
  }
  return nullptr;
}

void ft_print_node(FaultTree_ptr node) {
  print_node_on(node_env_streams(node->env), node);
}

void ft_print_list(StreamMgr_ptr streams, FaultTreeList_ptr list) {
  StreamMgr_print_output(streams, "\nPrint list...\n");
  StreamMgr_print_output(streams, "List size: %d\n", ft_list_get_size(list));
  for (int i = 0; i < ft_list_get_size(list); ++i) print_node_on(streams, ft_list_get(list, i));
  StreamMgr_print_output(streams, "...done!\n\n");
}

void ft_print_tree_preorder(FaultTree_ptr root) {
  StreamMgr_ptr streams = node_env_streams(root->env);
  StreamMgr_print_output(streams, "Printing tree...\n");
  std::vector<std::pair<FaultTree_ptr, int>> stack{{root, 1}};
  while (!stack.empty()) {
    auto [n, level] = stack.back();
    stack.pop_back();
    check_type(n->type);
    std::string pad = " ";
    // Two spaces a level: level 1 is padded to 2, level 3 to 6.
    pad.resize(std::max<size_t>(pad.size(), static_cast<size_t>(2 * level)), ' ');
    StreamMgr_print_output(streams, "%s >>> Level %d\n", pad.c_str(), level);
    print_node_on(streams, n);
    if (n->children == nullptr) continue;
    for (int i = ft_list_get_size(n->children) - 1; i >= 0; --i) {
      stack.push_back({ft_list_get(n->children, i), level + 1});
    }
  }
  StreamMgr_print_output(streams, "...done!\n\n");
}
