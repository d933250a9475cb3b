// A private, mutable tree of an LTL formula for core extraction: any
// subformula can be cut out, replaced by TRUE or FALSE and put back, which
// the shared expression nodes do not allow. Nodes carry the polarity of
// their subformula (0 negative, 1 positive, 2 both), the number of negations
// above them and the size of their subtree as last computed.
#ifndef TABRI_CORE_CORES_CNODE_H
#define TABRI_CORE_CORES_CNODE_H

#include <cstdio>

#include "korvu/core/node/node.h"
#include "korvu/core/utils/UStringMgr.h"

typedef struct KorvuEnv_TAG* KorvuEnv_ptr;
typedef struct Cnode_TAG* Cnode_ptr;
typedef struct Cnode_Cdata_TAG* Cnode_Cdata_ptr;
typedef struct PolarityMap_TAG* PolarityMap_ptr;

enum CnodePolarity { CNODE_NEGATIVE = 0, CNODE_POSITIVE = 1, CNODE_BOTH = 2 };

// All links, value and original null; size, negations, type, polarity 0.
Cnode_ptr Cnode_create(KorvuEnv_ptr env);
// Frees the node alone.
void Cnode_destroy(Cnode_ptr self);

void Cnode_set_parent(Cnode_ptr self, Cnode_ptr parent);
Cnode_ptr Cnode_get_parent(const Cnode_ptr self);
void Cnode_set_left(Cnode_ptr self, Cnode_ptr left);
Cnode_ptr Cnode_get_left(const Cnode_ptr self);
void Cnode_set_right(Cnode_ptr self, Cnode_ptr right);
Cnode_ptr Cnode_get_right(const Cnode_ptr self);
void Cnode_set_size(Cnode_ptr self, unsigned size);
unsigned Cnode_get_size(const Cnode_ptr self);
void Cnode_set_type(Cnode_ptr self, int type);
int Cnode_get_type(const Cnode_ptr self);
void Cnode_set_negations(Cnode_ptr self, int negations);
int Cnode_get_negations(const Cnode_ptr self);
void Cnode_set_original(Cnode_ptr self, node_ptr original);
node_ptr Cnode_get_original(const Cnode_ptr self);
// Interns the text.
void Cnode_set_value(Cnode_ptr self, const char* text);
void Cnode_set_string_value(Cnode_ptr self, string_ptr value);
string_ptr Cnode_get_value(const Cnode_ptr self);
int Cnode_get_polarity(const Cnode_ptr self);
// Recomputes the node's negations and polarity from its parent; position 1
// for a left child, 2 for a right one, 0 for the root. Returns 1 when the
// negations are even, 0 when odd.
bool Cnode_update_polarity(Cnode_ptr parent, Cnode_ptr self, int position);

// ATOM and DOT.
bool Cnode_is_literal(const Cnode_ptr self);
// Kinds the tree is not descended below.
bool Cnode_is_atomic(const Cnode_ptr self);
// TRUE, FALSE and the numbers 0 and 1.
bool Cnode_is_boolean(const Cnode_ptr self);
bool Cnode_get_boolean_value(const Cnode_ptr self);
void Cnode_print(const Cnode_ptr self, FILE* out);
// A new string; the caller frees it.
char* Cnode_sprint(const Cnode_ptr self);

// Puts new in old's place under old's parent (new is the root when old had
// no parent); old keeps its own links. Returns the root.
Cnode_ptr Cores_Cnode_replace(Cnode_ptr root, Cnode_ptr old_node, Cnode_ptr new_node);
void Cores_Cnode_compute_tree_size(Cnode_ptr self);
void Cores_Cnode_compute_polarity(Cnode_ptr self);
void Cores_Cnode_destroy_tree(Cnode_ptr self);
// A TRUE or FALSE leaf of size 1.
Cnode_ptr Cores_Cnode_create_boolean_node(KorvuEnv_ptr env, bool value);

// Statistics of a tree.
Cnode_Cdata_ptr Cores_Cnode_get_tree_data(Cnode_ptr self);
void Cnode_Cdata_destroy(Cnode_Cdata_ptr self);
unsigned Cnode_Cdata_get_length(const Cnode_Cdata_ptr self);
unsigned Cnode_Cdata_get_literals(const Cnode_Cdata_ptr self);
unsigned Cnode_Cdata_get_leafs(const Cnode_Cdata_ptr self);
unsigned Cnode_Cdata_get_booleans(const Cnode_Cdata_ptr self);
unsigned Cnode_Cdata_get_min_depth(const Cnode_Cdata_ptr self);
unsigned Cnode_Cdata_get_max_depth(const Cnode_Cdata_ptr self);
// The number of nodes of the kind: OR, AND, NOT, X, U, F, G, V, IMPLIES or
// IFF; 0 for any other kind.
unsigned Cnode_Cdata_get_operator_count(const Cnode_Cdata_ptr self, int kind);
void Cores_Cnode_print_tree_data(const Cnode_Cdata_ptr self, FILE* out, const char* prefix);

// The tree of an expression. Literals are added to the map when one is
// given. implication_rewrite turns a -> b into !a | b; iff_expansion turns
// a <-> b into (a -> b) & (b -> a). Past operators and kinds the tree cannot
// hold are errors of the error manager.
Cnode_ptr property_utils_build_cformula(KorvuEnv_ptr env, node_ptr expr, PolarityMap_ptr map,
                                        bool iff_expansion, bool implication_rewrite);
node_ptr property_utils_build_sexpr(Cnode_ptr tree);

#endif
