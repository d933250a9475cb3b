// Node sets over NodeList, frozen sets shared by reference count.

#include "korvu/core/set/Set.h"

#include <cstdint>
#include <vector>

#include "korvu/core/node/printers/MasterPrinter.h"
#include "korvu/core/utils/util.h"

// A record whose list is null or has no elements is an empty set too, just like a null pointer.
// Code must test with set_has_members or Set_IsEmpty rather than compare with null.
struct Set_TAG {
  NodeList_ptr list;  // owned; may be null
  int* fam;           // null when not frozen, else the number of owners
};

// Ranges longer than this are kept as one member (the range itself) rather
// than enumerated: a domain such as 0..2000000000 must not be expanded into
// memory. Membership folds then simply do not apply to it.
static const int64_t SET_RANGE_ENUM_LIMIT = int64_t{1} << 16;

// Process-wide: the shared empty list, kept while any environment has the
// package started.
static NodeList_ptr set_empty_list = nullptr;
// Counts starts not yet matched by a quit; the shared list lives while it is above zero.
static int set_pkg_count = 0;

void set_pkg_init() {
  if (set_pkg_count++ == 0) set_empty_list = NodeList_create();
}

void set_pkg_quit() {
  if (--set_pkg_count == 0) {
    NodeList_destroy(set_empty_list);
    set_empty_list = nullptr;
  }
}

static Set_t set_create() {
  Set_t self = ALLOC(Set_TAG, 1);
  self->list = nullptr;
  self->fam = nullptr;
  return self;
}

static bool set_has_members(const Set_t set) {
  return set != nullptr && set->list != nullptr && !NodeList_is_empty(set->list);
}

// A new unfrozen set with a copy of the members.
static Set_t set_copy_actual(const Set_t set) {
  Set_t copy = set_create();
  if (set->list != nullptr) copy->list = NodeList_copy(set->list);
  return copy;
}

// The set a change may work on: set itself when unfrozen, otherwise a
// private copy (dropping the caller's reference to the frozen one).
static Set_t set_unfreeze_for_change(Set_t set) {
  // An unfrozen set has a single holder, so it can be changed in place.
  if (set->fam == nullptr) return set;
  Set_t copy = set_copy_actual(set);
  // Released after copying, because dropping the last reference frees the record and its list.
  Set_ReleaseSet(set);
  return copy;
}

Set_t Set_MakeEmpty() {
  return nullptr;
}

Set_t Set_MakeSingleton(Set_Element_t el) {
  return Set_AddMember(nullptr, el);
}

// Repeated elements are dropped by Set_AddMember, so the members keep the order of their first
// occurrence.
Set_t Set_Make(node_ptr list) {
  Set_t set = nullptr;
  for (; list != nullptr; list = cdr(list)) set = Set_AddMember(set, car(list));
  return set;
}

// Flattens nested unions and expands short integer ranges: the union of 1..3 and x gives {1, 2, 3,
// x}. Numbers are made through the node manager so that equal values are the same node and
// membership by identity finds them.
Set_t Set_MakeFromUnion(NodeMgr_ptr nodemgr, node_ptr expr) {
  Set_t set = nullptr;
  // Left operands first, walked with an explicit stack.
  std::vector<node_ptr> todo;
  if (expr != nullptr) todo.push_back(expr);
  while (!todo.empty()) {
    node_ptr e = todo.back();
    todo.pop_back();
    if (e != nullptr && node_get_type(e) == UNION) {
      // The right operand is pushed first so that the left one is popped first.
      todo.push_back(cdr(e));
      todo.push_back(car(e));
      continue;
    }
    if (e != nullptr && node_get_type(e) == TWODOTS && car(e) != nullptr && cdr(e) != nullptr &&
        node_get_type(car(e)) == NUMBER && node_get_type(cdr(e)) == NUMBER) {
      // 64-bit bounds keep the subtraction from overflowing and let the loop end even when high is
      // the largest int.
      const int64_t low = node_get_int(car(e));
      const int64_t high = node_get_int(cdr(e));
      // 0..65535 is expanded into 65536 members, while 0..65536 stays one member. A range with
      // high below low passes the test too, and its loop adds nothing.
      if (high - low < SET_RANGE_ENUM_LIMIT) {
        for (int64_t i = low; i <= high; ++i) {
          set = Set_AddMember(
              set, NodeMgr_find_node(nodemgr, NUMBER, NODE_FROM_INT(static_cast<int>(i)), nullptr));
        }
        continue;
      }
    }
    if (e != nullptr) set = Set_AddMember(set, e);
  }
  return set;
}

// A frozen set is shared by raising its count, and an unfrozen one gets a new list. The members
// themselves are not copied. Either way the caller owes one Set_ReleaseSet.
Set_t Set_Copy(const Set_t set) {
  if (!set_has_members(set)) return nullptr;
  if (set->fam != nullptr) {
    ++*set->fam;
    return set;
  }
  return set_copy_actual(set);
}

// The count starts at one for the caller's own reference. Freezing again changes nothing, and null
// stays null.
Set_t Set_Freeze(Set_t set) {
  if (set != nullptr && set->fam == nullptr) {
    set->fam = ALLOC(int, 1);
    *set->fam = 1;
  }
  return set;
}

void Set_ReleaseSet(Set_t set) {
  if (set == nullptr) return;
  if (set->fam != nullptr && *set->fam > 1) {
    --*set->fam;
    return;
  }
  if (set->list != nullptr) NodeList_destroy(set->list);
  if (set->fam != nullptr) MMfree(set->fam);
  MMfree(set);
}

// The members must themselves be sets. Each loses one reference, whatever the count of the outer
// set is.
void Set_ReleaseSetOfSet(Set_t set) {
  if (set == nullptr) return;
  if (set->list != nullptr) {
    for (ListIter_ptr it = NodeList_get_first_iter(set->list); !ListIter_is_end(it);
         it = ListIter_get_next(it)) {
      Set_ReleaseSet(reinterpret_cast<Set_t>(NodeList_get_elem_at(set->list, it)));
    }
  }
  Set_ReleaseSet(set);
}

Set_t Set_AddMember(Set_t set, Set_Element_t el) {
  if (set == nullptr) set = set_create();
  // Tested before unfreezing, so adding a member that is already there returns the shared set
  // without a copy.
  if (Set_IsMember(set, el)) return set;
  set = set_unfreeze_for_change(set);
  if (set->list == nullptr) set->list = NodeList_create();
  NodeList_append(set->list, el);
  return set;
}

Set_t Set_AddMembersFromList(Set_t set, const NodeList_ptr list) {
  for (ListIter_ptr it = NodeList_get_first_iter(list); !ListIter_is_end(it);
       it = ListIter_get_next(it)) {
    set = Set_AddMember(set, NodeList_get_elem_at(list, it));
  }
  return set;
}

Set_t Set_RemoveMember(Set_t set, Set_Element_t el) {
  if (set == nullptr) return nullptr;
  if (!set_has_members(set) || !Set_IsMember(set, el)) return set;
  set = set_unfreeze_for_change(set);
  Set_t single = Set_MakeSingleton(el);
  set = Set_Difference(set, single);
  Set_ReleaseSet(single);
  return set;
}

// Consumes set1 and leaves set2 to its owner. With an empty set1 the result may be the same frozen
// record as set2, with its count raised.
Set_t Set_Union(Set_t set1, const Set_t set2) {
  if (!set_has_members(set1)) {
    Set_ReleaseSet(set1);  // an empty record the caller no longer holds
    return Set_Copy(set2);
  }
  if (!set_has_members(set2) || Set_Contains(set1, set2)) return set1;
  set1 = set_unfreeze_for_change(set1);
  NodeList_concat_unique(set1->list, set2->list);
  return set1;
}

Set_t Set_Difference(Set_t set1, const Set_t set2) {
  if (set1 == nullptr) return nullptr;
  if (!set_has_members(set1) || !set_has_members(set2)) return set1;
  set1 = set_unfreeze_for_change(set1);
  NodeList_remove_elems(set1->list, set2->list, nullptr, nullptr);
  // An emptied set is released and turned into null, so callers may hold no record after removing
  // the last member.
  if (NodeList_is_empty(set1->list)) {
    Set_ReleaseSet(set1);
    return nullptr;
  }
  return set1;
}

Set_t Set_Intersection(Set_t set1, const Set_t set2) {
  if (set1 == nullptr) return nullptr;
  if (!set_has_members(set1) || !set_has_members(set2)) {
    Set_ReleaseSet(set1);
    return nullptr;
  }
  // Computes A - (A - B): for {a, b, c} and {b, c, d} the first difference is {a} and the result
  // {b, c}, in the order of set1. The copy is needed because both differences consume their first
  // argument.
  Set_t only_in_1 = Set_Difference(Set_Copy(set1), set2);
  Set_t result = Set_Difference(set1, only_in_1);
  Set_ReleaseSet(only_in_1);
  return result;
}

bool Set_IsEmpty(const Set_t set) {
  return !set_has_members(set);
}

int Set_GiveCardinality(const Set_t set) {
  if (set == nullptr || set->list == nullptr) return 0;
  return static_cast<int>(NodeList_get_length(set->list));
}

bool Set_IsMember(const Set_t set, Set_Element_t el) {
  return set != nullptr && set->list != nullptr && NodeList_belongs_to(set->list, el);
}

bool Set_IsSingleton(const Set_t set) {
  return Set_GiveCardinality(set) == 1;
}

bool Set_IsFrozen(const Set_t set) {
  return set != nullptr && set->fam != nullptr;
}

bool Set_Contains(const Set_t set1, const Set_t set2) {
  if (!set_has_members(set2) || set1 == set2) return true;
  // The lists hold no duplicates, so a smaller set cannot contain a larger one. This also answers
  // for a null set1.
  if (Set_GiveCardinality(set1) < Set_GiveCardinality(set2)) return false;
  for (ListIter_ptr it = NodeList_get_first_iter(set2->list); !ListIter_is_end(it);
       it = ListIter_get_next(it)) {
    if (!Set_IsMember(set1, NodeList_get_elem_at(set2->list, it))) return false;
  }
  return true;
}

bool Set_Equals(const Set_t set1, const Set_t set2) {
  if (set1 == set2) return true;
  // With equal sizes, containment one way is enough, and insertion order plays no part.
  return Set_GiveCardinality(set1) == Set_GiveCardinality(set2) && Set_Contains(set1, set2);
}

bool Set_Intersects(const Set_t set1, const Set_t set2) {
  if (!set_has_members(set1) || !set_has_members(set2)) return false;
  if (set1 == set2) return true;
  for (ListIter_ptr it = NodeList_get_first_iter(set1->list); !ListIter_is_end(it);
       it = ListIter_get_next(it)) {
    if (Set_IsMember(set2, NodeList_get_elem_at(set1->list, it))) return true;
  }
  return false;
}

// An empty or null set gives the end iterator at once, so loops need no null test of their own.
Set_Iterator_t Set_GetFirstIter(Set_t set) {
  if (!set_has_members(set)) return ListIter_get_end();
  return NodeList_get_first_iter(set->list);
}

bool Set_IsEndIter(Set_Iterator_t iter) {
  return ListIter_is_end(iter);
}

Set_Element_t Set_GetMember(const Set_t set, Set_Iterator_t iter) {
  return NodeList_get_elem_at(set->list, iter);
}

Set_Iterator_t Set_GetNextIter(Set_Iterator_t iter) {
  return ListIter_get_next(iter);
}

// The member at the starting iterator is included in the new set.
Set_t Set_GetRest(const Set_t set, Set_Iterator_t from) {
  Set_t rest = nullptr;
  for (; !ListIter_is_end(from); from = ListIter_get_next(from)) {
    rest = Set_AddMember(rest, NodeList_get_elem_at(set->list, from));
  }
  return rest;
}

// Hands out the set's own list, not a copy, so the caller must not destroy it. For null it is the
// list shared by the whole process, which must stay empty and exists only between set_pkg_init and
// set_pkg_quit.
NodeList_ptr Set_Set2List(const Set_t set) {
  if (set == nullptr) return set_empty_list;
  if (set->list == nullptr) set->list = NodeList_create();
  return set->list;
}

// Consing puts each member in front, so {a, b, c} becomes the list c, b, a.
node_ptr Set_Set2Node(const Set_t set, NodeMgr_ptr nodemgr) {
  node_ptr result = nullptr;
  for (Set_Iterator_t it = Set_GetFirstIter(set); !Set_IsEndIter(it); it = Set_GetNextIter(it)) {
    result = NodeMgr_cons(nodemgr, Set_GetMember(set, it), result);
  }
  return result;
}

// Builds from the first member outwards: {a, b, c} gives UNION(c, UNION(b, a)). A single member is
// returned bare, and an empty set gives null.
node_ptr Set_Set2Union(const Set_t set, NodeMgr_ptr nodemgr) {
  node_ptr result = nullptr;
  for (Set_Iterator_t it = Set_GetFirstIter(set); !Set_IsEndIter(it); it = Set_GetNextIter(it)) {
    node_ptr m = Set_GetMember(set, it);
    result = result == nullptr ? m : NodeMgr_find_node(nodemgr, UNION, m, result);
  }
  return result;
}

void Set_PrintSet(MasterPrinter_ptr wffprint, FILE* file, const Set_t set, Set_PrintFun printer,
                  void* arg) {
  fprintf(file, "{");
  for (Set_Iterator_t it = Set_GetFirstIter(set); !Set_IsEndIter(it); it = Set_GetNextIter(it)) {
    if (printer != nullptr) {
      printer(file, Set_GetMember(set, it), arg);
    } else {
      print_node(wffprint, file, Set_GetMember(set, it));
    }
    if (!Set_IsEndIter(Set_GetNextIter(it))) fprintf(file, ", ");
  }
  fprintf(file, "}");
}
