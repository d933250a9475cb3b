// Sets of nodes (or other pointers) in insertion order, with membership by
// identity. The empty set is null. A frozen set is shared by reference
// count: a change to it works on a private copy, which the operation
// returns. Every changing operation returns the set to use from then on.
#ifndef KORVU_CORE_SET_SET_H
#define KORVU_CORE_SET_SET_H

#include <cstdio>

#include "korvu/core/node/node.h"
#include "korvu/core/utils/NodeList.h"
#include "korvu/core/utils/node_fwd.h"

typedef struct Set_TAG* Set_t;
typedef ListIter_ptr Set_Iterator_t;
typedef node_ptr Set_Element_t;

// Prints one member; the set printer separates members with ", ".
typedef void (*Set_PrintFun)(FILE* file, Set_Element_t element, void* arg);

void set_pkg_init();
void set_pkg_quit();

Set_t Set_MakeEmpty();
Set_t Set_MakeSingleton(Set_Element_t el);
Set_t Set_Make(node_ptr list);
Set_t Set_MakeFromUnion(NodeMgr_ptr nodemgr, node_ptr expr);
Set_t Set_Copy(const Set_t set);
Set_t Set_Freeze(Set_t set);
void Set_ReleaseSet(Set_t set);
void Set_ReleaseSetOfSet(Set_t set);

Set_t Set_AddMember(Set_t set, Set_Element_t el);
Set_t Set_AddMembersFromList(Set_t set, const NodeList_ptr list);
Set_t Set_RemoveMember(Set_t set, Set_Element_t el);
Set_t Set_Union(Set_t set1, const Set_t set2);
Set_t Set_Difference(Set_t set1, const Set_t set2);
Set_t Set_Intersection(Set_t set1, const Set_t set2);

bool Set_IsEmpty(const Set_t set);
int Set_GiveCardinality(const Set_t set);
bool Set_IsMember(const Set_t set, Set_Element_t el);
bool Set_IsSingleton(const Set_t set);
bool Set_IsFrozen(const Set_t set);
bool Set_Contains(const Set_t set1, const Set_t set2);
bool Set_Equals(const Set_t set1, const Set_t set2);
bool Set_Intersects(const Set_t set1, const Set_t set2);

Set_Iterator_t Set_GetFirstIter(Set_t set);
bool Set_IsEndIter(Set_Iterator_t iter);
Set_Element_t Set_GetMember(const Set_t set, Set_Iterator_t iter);
Set_Iterator_t Set_GetNextIter(Set_Iterator_t iter);
Set_t Set_GetRest(const Set_t set, Set_Iterator_t from);

NodeList_ptr Set_Set2List(const Set_t set);
node_ptr Set_Set2Node(const Set_t set, NodeMgr_ptr nodemgr);
node_ptr Set_Set2Union(const Set_t set, NodeMgr_ptr nodemgr);
void Set_PrintSet(MasterPrinter_ptr wffprint, FILE* file, const Set_t set, Set_PrintFun printer,
                  void* arg);

#endif
