// The in-memory fault tree shared by the safety analyses: one record type for
// every node (basic events and gates), a chained child list, constructors,
// accessors, copying, canonical ordering, search and the splitting of cut
// sets over latent events.
//
// Ownership: a gate owns its child list; a list refers to its nodes. The
// constructors take the list given to them without copying it. `ft_copy`
// and `ft_mk_latent` build new nodes throughout. `ft_free` reclaims every
// distinct node below a root once, shared subtrees included.
//
// Texts are held whole (a long name is never cut, so two long names stay two
// events). A node of type 0 or above 5 reaching a typed operation is an
// internal error (exit status 4).
#ifndef FENK_CORE_SA_FAULTTREE_H
#define FENK_CORE_SA_FAULTTREE_H

#include <cstdint>
#include <string>
#include <vector>

typedef struct KorvuEnv_TAG* KorvuEnv_ptr;
typedef struct FaultTree_TAG* FaultTree_ptr;
typedef struct FaultTreeList_TAG* FaultTreeList_ptr;
typedef struct StreamMgr_TAG* StreamMgr_ptr;

// A position on a drawing of the tree; a slot whose x or y is 0 is free.
struct FaultTreePoint {
  int32_t x;
  int32_t y;
  bool operator==(const FaultTreePoint&) const = default;
};

// Slots of a new node's point table; a full table grows.
#define FT_POINT_SLOTS 200

enum FaultTreeType : uint32_t {
  FT_NONE = 0,
  FT_BASIC = 1,
  FT_AND = 2,
  FT_PAND = 3,  // priority AND: children in their order of occurrence
  FT_OR = 4,
  FT_NULL = 5,  // passes its children on: single events and constant trees
};

// Page marks.
#define FT_PAGE_COPY 0
#define FT_PAGE_BUILT 1
#define FT_PAGE_OWN 2

struct FaultTree_TAG {
  KorvuEnv_ptr env;
  std::string name;
  std::string desc;
  std::string korvu_node;   // basic event: the model expression it stands for
  std::string korvu_value;  // basic event: that expression's value
  uint32_t type;
  double prob;  // -1.0: not set
  uint16_t page;
  std::vector<FaultTreePoint> coordarr;
  FaultTreeList_ptr children;  // null for a basic event
  bool latent;
  double latent_prob;  // -1.0: not set
};

// Construction: prob and latent_prob -1.0, not latent, page 1.
FaultTree_ptr ft_init(KorvuEnv_ptr env);  // type 0, page 0: filled by the caller
FaultTree_ptr ft_make_leaf(KorvuEnv_ptr env, const char* name, const char* desc,
                           const char* korvu_node, const char* korvu_value);
FaultTree_ptr ft_make_and(KorvuEnv_ptr env, const char* name, const char* desc,
                          FaultTreeList_ptr children);
FaultTree_ptr ft_make_pand(KorvuEnv_ptr env, const char* name, const char* desc,
                           FaultTreeList_ptr children);
FaultTree_ptr ft_make_or(KorvuEnv_ptr env, const char* name, const char* desc,
                         FaultTreeList_ptr children);
FaultTree_ptr ft_make_ng(KorvuEnv_ptr env, const char* name, const char* desc,
                         FaultTreeList_ptr children);
FaultTree_ptr ft_make_true_leaf(KorvuEnv_ptr env);
FaultTree_ptr ft_make_false_leaf(KorvuEnv_ptr env);

// A deep copy bound to env; every copied node has page mark 0. A latent
// source with latent probability -1.0 gives a non-latent copy.
FaultTree_ptr ft_copy(KorvuEnv_ptr env, FaultTree_ptr node);

// Accessors; setters change the node in place and return it.
KorvuEnv_ptr ft_get_env(FaultTree_ptr node);
uint32_t ft_get_type(FaultTree_ptr node);
FaultTree_ptr ft_set_type(FaultTree_ptr node, uint32_t type);
const char* ft_get_name(FaultTree_ptr node);
FaultTree_ptr ft_set_name(FaultTree_ptr node, const char* name);
const char* ft_get_desc(FaultTree_ptr node);
FaultTree_ptr ft_set_desc(FaultTree_ptr node, const char* desc);
const char* ft_get_korvu_node(FaultTree_ptr node);
FaultTree_ptr ft_set_korvu_node(FaultTree_ptr node, const char* text);
const char* ft_get_korvu_value(FaultTree_ptr node);
FaultTree_ptr ft_set_korvu_value(FaultTree_ptr node, const char* text);
double ft_get_prob(FaultTree_ptr node);
FaultTree_ptr ft_set_prob(FaultTree_ptr node, double prob);
bool ft_is_latent(FaultTree_ptr node);
double ft_get_latent_prob(FaultTree_ptr node);
// Stores the value; the node is latent exactly when it differs from -1.0.
FaultTree_ptr ft_set_latent_prob(FaultTree_ptr node, double prob);
FaultTreeList_ptr ft_get_children(FaultTree_ptr node);
FaultTree_ptr ft_set_children(FaultTree_ptr node, FaultTreeList_ptr children);
uint16_t ft_get_page(FaultTree_ptr node);
FaultTree_ptr ft_set_page(FaultTree_ptr node, uint16_t page);

// Lists: blocks of 20 slots, appending never moves an entry.
FaultTreeList_ptr ft_list_init();
int ft_list_get_size(FaultTreeList_ptr list);
FaultTree_ptr ft_list_get(FaultTreeList_ptr list, int i);
void ft_list_set_child(FaultTreeList_ptr list, int i, FaultTree_ptr node);
// Appends the node at the end of the list.
FaultTreeList_ptr ft_list_cons(FaultTree_ptr node, FaultTreeList_ptr list);
FaultTree_ptr ft_add_child(FaultTree_ptr gate, FaultTree_ptr child);
// Appends every element of src at the end of dst; returns the size of src.
int ft_list_concat(FaultTreeList_ptr src, FaultTreeList_ptr dst);
bool ft_list_is_empty(FaultTreeList_ptr list);
// Index of the first element whose name equals the node's, -1 when none.
int ft_list_find(FaultTreeList_ptr list, FaultTree_ptr node);
// Releases the list's storage, not its nodes.
void ft_list_free(FaultTreeList_ptr list);

// Queries.
bool ft_is_leaf(FaultTree_ptr node);
bool ft_is_true_leaf(FaultTree_ptr node);
bool ft_is_false_leaf(FaultTree_ptr node);
bool ft_is_true(FaultTree_ptr node);
bool ft_is_false(FaultTree_ptr node);
bool ft_is_terminal(FaultTree_ptr node);
bool ft_has_children(FaultTree_ptr node);

// A new list of the basic events, depth first, each name once.
FaultTreeList_ptr ft_get_leaves(FaultTree_ptr root);
// The first node in pre-order with the name; null when none.
FaultTree_ptr ft_search_by_name(FaultTree_ptr node, const char* name);
// Appends, in pre-order, every node whose page mark is 2.
void ft_make_list_of_pages(FaultTree_ptr node, FaultTreeList_ptr list);
// Frees the tree below *ref and sets *ref to null.
void ft_free(FaultTree_ptr* ref);
const char* ft_type2string(KorvuEnv_ptr env, uint32_t type);

// Canonical order: type first; basic events by description; gates by
// number of children, then child by child.
int ft_cmp(FaultTree_ptr a, FaultTree_ptr b);
// Sorts the children of every AND, OR and NULL gate in place, bottom up;
// PAND children keep their order.
void ft_order(FaultTree_ptr root);

// A new tree in which every cut set with latent events is replaced by the
// cases of which of them are latent. The tree is an OR over cut sets (AND
// or NULL gates) or a single cut set.
FaultTree_ptr ft_mk_latent(KorvuEnv_ptr env, FaultTree_ptr root);
void make_leaves_not_latent(FaultTree_ptr* ref);

// Point table and drawing support. A point p is near q when
// q.x - 7.5 < p.x < q.x + 7.5 and q.y < p.y < q.y + 15.
bool check_neighbour(FaultTreePoint p, FaultTreePoint q);
// p is near one of the node's slots, free ones included.
bool check_neigh_box(FaultTreePoint p, FaultTree_ptr node);
// Stores p in the first free slot unless a used slot before it holds p.
FaultTree_ptr ft_add_point_coordarr(FaultTree_ptr node, FaultTreePoint p);
// Removes the first used slot equal to p, the later ones moving down; the
// node, or null when p is not there.
FaultTree_ptr ft_delete_point_coordarr(FaultTree_ptr node, FaultTreePoint p);
// p when a used slot before the first free one holds it, else (0, 0).
FaultTreePoint ft_search_point_leaf(FaultTree_ptr node, FaultTreePoint p);
// Frees every slot of the node and of its descendants.
void ft_set_coordarr(FaultTree_ptr node);
// Pre-order: the first node with a slot near p, not looking below copies
// (page mark 0); null when none.
FaultTree_ptr ft_search_by_point(FaultTree_ptr node, FaultTreePoint p);
// When p is near one of node's slots, removes from parent the first child
// with a slot near p and returns parent; otherwise looks below node and
// returns null.
FaultTree_ptr ft_delete(FaultTree_ptr parent, FaultTree_ptr node, FaultTreePoint p);

// Debugging printers, on the output stream of the node's environment.
void ft_print_node(FaultTree_ptr node);
void ft_print_list(StreamMgr_ptr streams, FaultTreeList_ptr list);
void ft_print_tree_preorder(FaultTree_ptr root);

#endif
