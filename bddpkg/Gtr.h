// Variable group trees: nested ranges of adjacent positions that reordering
// keeps together.
#ifndef BDDPKG_GTR_H
#define BDDPKG_GTR_H

#include <cstdio>

// Group attributes.
enum {
  GTR_TERMINAL = 1,  // children are not visited
  GTR_SOFT = 2,
  GTR_FIXED = 4,  // members keep their relative order
  GTR_NEWNODE = 8,
  GTR_DEFAULT = 0
};

struct GtrNode {
  unsigned int flags;
  unsigned int low;
  unsigned int size;
  unsigned int index;
  GtrNode* parent;
  GtrNode* child;
  GtrNode* elder;
  GtrNode* younger;
  // The youngest child, kept by the functions below so that groups
  // declared in order are appended in constant time.
  GtrNode* lastChild;
};

GtrNode* Gtr_AllocNode();
void Gtr_DeallocNode(GtrNode* node);
GtrNode* Gtr_InitTree();
GtrNode* Gtr_InitGroupTree(int lower, int size);
void Gtr_FreeTree(GtrNode* node);
GtrNode* Gtr_CopyTree(GtrNode* node, int expansion);
void Gtr_MakeFirstChild(GtrNode* parent, GtrNode* child);
void Gtr_MakeLastChild(GtrNode* parent, GtrNode* child);
GtrNode* Gtr_CreateFirstChild(GtrNode* parent);
GtrNode* Gtr_CreateLastChild(GtrNode* parent);
void Gtr_MakeNextSibling(GtrNode* first, GtrNode* second);
GtrNode* Gtr_MakeGroup(GtrNode* root, unsigned int low, unsigned int size, unsigned int flags);
// Puts every list of siblings below node back in the order of their low
// levels, which Gtr_MakeGroup relies on. Reordering moves groups without
// moving them in their lists: a group made afterwards was otherwise put
// under a sibling whose range did not hold it, and the next reordering
// exchanged levels across a group's border (a reordering failure, and a
// result lost in the middle of an operation).
void Gtr_SortChildren(GtrNode* node);
GtrNode* Gtr_DissolveGroup(GtrNode* group);
GtrNode* Gtr_FindGroup(GtrNode* root, unsigned int low, unsigned int size);
int Gtr_SwapGroups(GtrNode* first, GtrNode* second);
int gtrShiftHL(GtrNode* node, int shift);
void Gtr_PrintTree(GtrNode* node);
void Gtr_PrintGroups(GtrNode* root, int silent);
GtrNode* Gtr_ReadGroups(FILE* fp, int nleaves);

#endif
