/*
 * Keeps a tree of nested groups, where a node covers the half-open range from low to low + size
 * and siblings form a doubly linked list from elder to younger. Gtr_MakeGroup grows the tree from
 * plain ranges and Gtr_ReadGroups feeds it from text, while other functions link, copy, dissolve,
 * swap or print nodes. Gtr_MakeGroup and Gtr_FindGroup rely on siblings being disjoint and
 * ascending. The linking helpers check no ranges, so nodes attached through them out of order need
 * Gtr_SortChildren before either of those two is called.
 */
#include "bddpkg/Gtr.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "korvu/core/utils/util.h"

GtrNode* Gtr_AllocNode() {
  return ALLOC(GtrNode, 1);
}

void Gtr_DeallocNode(GtrNode* node) {
  FREE(node);
}

// Only the flags and links get values here; low, size and index are left for the caller to fill
// in.
GtrNode* Gtr_InitTree() {
  GtrNode* t = Gtr_AllocNode();
  if (t == nullptr) return nullptr;
  t->flags = GTR_DEFAULT;
  t->parent = t->child = t->elder = t->younger = t->lastChild = nullptr;
  return t;
}

GtrNode* Gtr_InitGroupTree(int lower, int size) {
  GtrNode* t = Gtr_InitTree();
  if (t == nullptr) return nullptr;
  t->low = static_cast<unsigned>(lower);
  t->size = static_cast<unsigned>(size);
  return t;
}

// Frees the node, its descendants and also its younger siblings, but updates neither the parent
// nor an elder. Pass a root or a detached list, or the remaining tree keeps pointers to freed
// nodes.
void Gtr_FreeTree(GtrNode* node) {
  while (node != nullptr) {
    // Children of a terminal group are freed too: nobody else owns them.
    if (node->child != nullptr) Gtr_FreeTree(node->child);
    // The sibling link has to be read before its node is released.
    GtrNode* next = node->younger;
    Gtr_DeallocNode(node);
    node = next;
  }
}

// Younger siblings of the node are copied along with its descendants. Low, size and index are
// multiplied by the expansion, so low 2 and size 3 with expansion 2 become low 4 and size 6. Null
// means a null node, an expansion below 1 or failed allocation.
GtrNode* Gtr_CopyTree(GtrNode* node, int expansion) {
  if (node == nullptr || expansion < 1) return nullptr;
  GtrNode* copy = Gtr_AllocNode();
  if (copy == nullptr) return nullptr;
  // Cleared before the recursion, because the failure path below hands the half-built copy to
  // Gtr_FreeTree, which follows these links.
  copy->parent = copy->child = copy->elder = copy->younger = copy->lastChild = nullptr;
  if (node->child != nullptr) {
    copy->child = Gtr_CopyTree(node->child, expansion);
    if (copy->child == nullptr) {
      Gtr_DeallocNode(copy);
      return nullptr;
    }
  }
  if (node->younger != nullptr) {
    copy->younger = Gtr_CopyTree(node->younger, expansion);
    if (copy->younger == nullptr) {
      Gtr_FreeTree(copy);
      return nullptr;
    }
  }
  unsigned e = static_cast<unsigned>(expansion);
  copy->flags = node->flags;
  copy->low = node->low * e;
  copy->size = node->size * e;
  copy->index = node->index * e;
  if (copy->younger != nullptr) copy->younger->elder = copy;
  // The recursion cannot know the new parent, so parent links are set here; the last node visited
  // becomes lastChild. The topmost copy keeps a null parent.
  for (GtrNode* c = copy->child; c != nullptr; c = c->younger) {
    c->parent = copy;
    copy->lastChild = c;
  }
  return copy;
}

// Overwrites the sibling and parent links of the child without unhooking it from an earlier place,
// so the child must be detached beforehand.
void Gtr_MakeFirstChild(GtrNode* parent, GtrNode* child) {
  child->younger = parent->child;
  if (parent->child != nullptr)
    parent->child->elder = child;
  else
    parent->lastChild = child;
  child->parent = parent;
  child->elder = nullptr;
  parent->child = child;
}

// Appends through lastChild without a walk, so lastChild must be valid whenever the parent has a
// child.
void Gtr_MakeLastChild(GtrNode* parent, GtrNode* child) {
  child->younger = nullptr;
  child->parent = parent;
  if (parent->child == nullptr) {
    parent->child = child;
    child->elder = nullptr;
  } else {
    parent->lastChild->younger = child;
    child->elder = parent->lastChild;
  }
  parent->lastChild = child;
}

static GtrNode* gtr_new_child() {
  GtrNode* c = Gtr_InitTree();
  return c;
}

GtrNode* Gtr_CreateFirstChild(GtrNode* parent) {
  GtrNode* c = gtr_new_child();
  if (c != nullptr) Gtr_MakeFirstChild(parent, c);
  return c;
}

GtrNode* Gtr_CreateLastChild(GtrNode* parent) {
  GtrNode* c = gtr_new_child();
  if (c != nullptr) Gtr_MakeLastChild(parent, c);
  return c;
}

// Second takes over first's old younger link before that link is overwritten; the reverse order
// would lose the rest of the list.
void Gtr_MakeNextSibling(GtrNode* first, GtrNode* second) {
  second->younger = first->younger;
  if (first->younger != nullptr) first->younger->elder = second;
  second->parent = first->parent;
  first->younger = second;
  second->elder = first;
  if (first->parent != nullptr && first->parent->lastChild == first)
    first->parent->lastChild = second;
}

// Exclusive end: low 4 and size 3 give 7, which is also the lowest start a following sibling may
// have.
static unsigned gtr_end(const GtrNode* n) {
  return n->low + n->size;
}

// Sets only the upward link. Callers hook the node into the child list after checking for null, so
// a failed allocation leaves the tree as it was.
static GtrNode* gtr_new_group(GtrNode* parent, unsigned low, unsigned size, unsigned flags) {
  GtrNode* n = Gtr_InitTree();
  if (n == nullptr) return nullptr;
  n->low = low;
  n->size = size;
  n->flags = flags;
  n->parent = parent;
  return n;
}

// Returns the node for exactly this range, creating it at the right depth if needed. Null means
// size 0, a range outside root, a range that would cut an existing group, or failed allocation.
GtrNode* Gtr_MakeGroup(GtrNode* root, unsigned int low, unsigned int size, unsigned int flags) {
  if (size == 0) return nullptr;
  unsigned high = low + size;
  if (low < root->low || high > gtr_end(root)) return nullptr;
  // Declaring a range again creates no duplicate node; the new flags replace the old ones rather
  // than being merged.
  if (low == root->low && size == root->size) {
    root->flags = flags;
    return root;
  }
  if (root->child == nullptr) {
    GtrNode* n = gtr_new_group(root, low, size, flags);
    if (n != nullptr) root->child = root->lastChild = n;
    return n;
  }
  // Groups are mostly declared in order: one after the youngest child is
  // appended without walking the children.
  GtrNode* previous = nullptr;
  GtrNode* first = root->child;
  if (gtr_end(root->lastChild) <= low) {
    previous = root->lastChild;
    first = nullptr;
  }
  // Stops at the first child that ends after low; previous is then the last child lying wholly to
  // the left, or null.
  while (first != nullptr && gtr_end(first) <= low) {
    previous = first;
    first = first->younger;
  }
  // Previous cannot be null here, since root has children and all of them end at or before low.
  if (first == nullptr) {
    GtrNode* n = gtr_new_group(root, low, size, flags);
    if (n == nullptr) return nullptr;
    previous->younger = n;
    n->elder = previous;
    root->lastChild = n;
    return n;
  }
  // An exact match with the child also goes this way and ends in the flag update above.
  if (low >= first->low && high <= gtr_end(first)) return Gtr_MakeGroup(first, low, size, flags);
  // The range fits in the gap before first, so no existing group has to move.
  if (high <= first->low) {
    GtrNode* n = gtr_new_group(root, low, size, flags);
    if (n == nullptr) return nullptr;
    n->elder = previous;
    n->younger = first;
    first->elder = n;
    if (previous != nullptr)
      previous->younger = n;
    else
      root->child = n;
    return n;
  }
  // The range would cut the first overlapping child.
  if (low > first->low || high < gtr_end(first)) return nullptr;
  // Finds the first later child reaching high. With children 0-1, 2-3 and 4-5, low 2 and size 4
  // take the last two into the new group, while low 2 and size 3 would cut 4-5 and are refused.
  GtrNode* last = first->younger;
  while (last != nullptr && gtr_end(last) < high) last = last->younger;
  GtrNode* n;
  GtrNode* after;
  GtrNode* lastTaken;
  if (last == nullptr) {
    lastTaken = root->lastChild;
    after = nullptr;
  } else {
    if (last->low < high && gtr_end(last) > high) return nullptr;
    if (last->low < high) {
      lastTaken = last;
      after = last->younger;
    } else {
      // This child starts at or beyond high, so it stays outside and the run ends with its elder.
      lastTaken = last->elder;
      after = last;
    }
  }
  n = gtr_new_group(root, low, size, flags);
  if (n == nullptr) return nullptr;
  n->child = first;
  n->lastChild = lastTaken;
  // The chain still runs on into the children that stay outside, so the loop stops at lastTaken,
  // not at null.
  for (GtrNode* c = first;; c = c->younger) {
    c->parent = n;
    if (c == lastTaken) break;
  }
  first->elder = nullptr;
  lastTaken->younger = nullptr;
  n->elder = previous;
  n->younger = after;
  if (after != nullptr)
    after->elder = n;
  else
    root->lastChild = n;
  if (previous != nullptr)
    previous->younger = n;
  else
    root->child = n;
  return n;
}

// Sorts every level below node by low. Sorting a child's own children leaves that child's sibling
// links alone, so the walk can continue after the recursion.
void Gtr_SortChildren(GtrNode* node) {
  if (node == nullptr || node->child == nullptr) return;
  std::vector<GtrNode*> children;
  for (GtrNode* c = node->child; c != nullptr; c = c->younger) {
    Gtr_SortChildren(c);
    children.push_back(c);
  }
  std::stable_sort(children.begin(), children.end(),
                   [](const GtrNode* a, const GtrNode* b) { return a->low < b->low; });
  GtrNode* elder = nullptr;
  for (GtrNode* c : children) {
    c->elder = elder;
    c->younger = nullptr;
    if (elder != nullptr) elder->younger = c;
    elder = c;
  }
  node->child = children.front();
  node->lastChild = children.back();
}

// Returns the parent, or null for a node without one, which is left untouched. The group pointer
// is invalid after success.
GtrNode* Gtr_DissolveGroup(GtrNode* group) {
  GtrNode* parent = group->parent;
  if (parent == nullptr) return nullptr;
  // The children move up into the group's place in the sibling list, keeping their order and
  // ranges.
  if (!(group->flags & GTR_TERMINAL) && group->child != nullptr) {
    GtrNode* first = group->child;
    GtrNode* last = first;
    for (GtrNode* c = first; c != nullptr; c = c->younger) {
      c->parent = parent;
      last = c;
    }
    first->elder = group->elder;
    last->younger = group->younger;
    if (group->elder != nullptr) group->elder->younger = first;
    if (group->younger != nullptr) group->younger->elder = last;
    if (parent->child == group) parent->child = first;
    if (parent->lastChild == group) parent->lastChild = last;
  } else {
    if (parent->child == group) {
      parent->child = group->younger;
      if (group->elder != nullptr) {
        fprintf(stderr, "FAILING GROUP: low=%d, idx=%d, size=%d\n", group->low, group->index,
                group->size);
        fprintf(stderr, "Elder that should be null: low=%d, idx=%d, size=%d\n", group->elder->low,
                group->elder->index, group->elder->size);
      }
    }
    if (group->elder != nullptr) group->elder->younger = group->younger;
    if (group->younger != nullptr) group->younger->elder = group->elder;
    if (parent->lastChild == group) parent->lastChild = group->elder;
  }
  Gtr_DeallocNode(group);
  return parent;
}

// Looks for an exact range only. Since siblings are ordered and disjoint, just one child per level
// can contain it, so the search never backtracks.
GtrNode* Gtr_FindGroup(GtrNode* root, unsigned int low, unsigned int size) {
  if (size == 0) return nullptr;
  unsigned high = low + size;
  if (low < root->low || high > gtr_end(root)) return nullptr;
  if (root->low == low && root->size == size) return root;
  GtrNode* c = root->child;
  while (c != nullptr && gtr_end(c) <= low) c = c->younger;
  if (c == nullptr || high > gtr_end(c)) return nullptr;
  return Gtr_FindGroup(c, low, size);
}

// Moves a group by shift, along with its descendants down to terminal groups, whose children keep
// their positions. Returns 0 if a low would become negative.
int gtrShiftHL(GtrNode* node, int shift) {
  // The wider signed type exposes a negative result before the conversion to unsigned: low 2 with
  // shift -3 gives -1.
  long long low = static_cast<long long>(node->low) + shift;
  if (low < 0) return 0;
  node->low = static_cast<unsigned>(low);
  if (!(node->flags & GTR_TERMINAL)) {
    for (GtrNode* c = node->child; c != nullptr; c = c->younger)
      if (!gtrShiftHL(c, shift)) return 0;
  }
  return 1;
}

// Accepts the two groups in either order, but they must be direct neighbours under a common
// parent; otherwise it returns 0 and changes nothing.
int Gtr_SwapGroups(GtrNode* first, GtrNode* second) {
  GtrNode* elder;
  GtrNode* younger;
  if (first->younger == second) {
    elder = first;
    younger = second;
  } else if (second->younger == first) {
    elder = second;
    younger = first;
  } else {
    return 0;
  }
  GtrNode* parent = elder->parent;
  if (parent == nullptr || younger->parent != parent) return 0;
  // Relink: ... A elder younger B ...  becomes  ... A younger elder B ...
  younger->elder = elder->elder;
  if (younger->elder != nullptr)
    younger->elder->younger = younger;
  else
    parent->child = younger;
  elder->younger = younger->younger;
  if (elder->younger != nullptr)
    elder->younger->elder = elder;
  else
    parent->lastChild = elder;
  younger->younger = elder;
  elder->elder = younger;
  // Each group moves by the size of the other. With elder at 0 of size 2 and younger at 2 of size
  // 3, elder moves to 3 and younger to 0. The links are already exchanged when a shift reports
  // failure.
  int ok1 = gtrShiftHL(elder, static_cast<int>(younger->size));
  int ok2 = gtrShiftHL(younger, -static_cast<int>(elder->size));
  return ok1 && ok2;
}

// Prints one line per node, with the children directly after their parent, and continues through
// younger siblings.
void Gtr_PrintTree(GtrNode* node) {
  for (GtrNode* n = node; n != nullptr; n = n->younger) {
    printf("N=0x%-8lx C=0x%-8lx Y=0x%-8lx E=0x%-8lx P=0x%-8lx F=%x L=%d S=%d\n",
           reinterpret_cast<unsigned long>(n), reinterpret_cast<unsigned long>(n->child),
           reinterpret_cast<unsigned long>(n->younger), reinterpret_cast<unsigned long>(n->elder),
           reinterpret_cast<unsigned long>(n->parent), n->flags, n->low, n->size);
    if (!(n->flags & GTR_TERMINAL) && n->child != nullptr) Gtr_PrintTree(n->child);
  }
}

// Prints nested ranges with inclusive ends. A default root 0-3 with default children 0-1 and 2-3
// gives (0(0,1)(2,3)3). With silent set, the tree is walked without output.
void Gtr_PrintGroups(GtrNode* root, int silent) {
  if (!silent) printf("(%d", root->low);
  if ((root->flags & GTR_TERMINAL) || root->child == nullptr) {
    if (!silent) printf(",");
  } else {
    for (GtrNode* c = root->child; c != nullptr; c = c->younger) Gtr_PrintGroups(c, silent);
  }
  if (!silent) {
    printf("%d", root->low + root->size - 1);
    if (root->flags != GTR_DEFAULT) {
      printf("|");
      if (root->flags & GTR_FIXED) printf("F");
      if (root->flags & GTR_NEWNODE) printf("N");
      if (root->flags & GTR_SOFT) printf("S");
    }
    printf(")");
    // Only the outermost group has no parent, so the line ends once.
    if (root->parent == nullptr) printf("\n");
  }
  fflush(stdout);
}

// Reads records of low, size and attribute letters until end of input, under a root covering 0 to
// nleaves - 1. Empty input yields the bare root. The stream stays open, and the caller owns the
// tree.
GtrNode* Gtr_ReadGroups(FILE* fp, int nleaves) {
  GtrNode* root = Gtr_InitTree();
  if (root == nullptr) return nullptr;
  root->low = 0;
  root->size = static_cast<unsigned>(nleaves);
  int low, size;
  char attrib[34];
  for (;;) {
    // One character more than the longest word allowed tells a too long word.
    int err = fscanf(fp, "%d %d %33s", &low, &size, attrib);
    // EOF is returned only when input ends before a record's first number; a truncated record
    // gives a smaller count and is rejected below.
    if (err == EOF) break;
    if (err != 3 || low < 0 || size < 1 || static_cast<long long>(low) + size > nleaves ||
        strlen(attrib) > 32) {
      Gtr_FreeTree(root);  // a partial tree is of no use to anybody
      return nullptr;
    }
    unsigned flags = GTR_DEFAULT;
    // Letters combine, so FS makes a group both fixed and soft, while D adds nothing.
    for (const char* c = attrib; *c != '\0'; ++c) {
      switch (*c) {
        case 'D':
          break;
        case 'F':
          flags |= GTR_FIXED;
          break;
        case 'N':
          flags |= GTR_NEWNODE;
          break;
        case 'S':
          flags |= GTR_SOFT;
          break;
        case 'T':
          flags |= GTR_TERMINAL;
          break;
        default:
          Gtr_FreeTree(root);
          return nullptr;
      }
    }
    // Outer and inner groups may come in any order, as Gtr_MakeGroup nests both ways. A record
    // spanning all leaves sets the root's flags.
    if (Gtr_MakeGroup(root, static_cast<unsigned>(low), static_cast<unsigned>(size), flags) ==
        nullptr) {
      Gtr_FreeTree(root);
      return nullptr;
    }
  }
  return root;
}
