// The view of the problem database through which properties are registered,
// looked up, listed and checked.
#ifndef KORVU_CORE_PROB_PROP_PROPDBACCESSOR_H
#define KORVU_CORE_PROB_PROP_PROPDBACCESSOR_H

#include "korvu/core/prob/ProblemDbAccessor.h"
#include "korvu/core/prob/prop/Prop.h"

// Opaque to users of this header; the struct layout is in PropDbAccessor_private.h.
typedef struct PropDbAccessor_TAG* PropDbAccessor_ptr;
typedef struct NodeList_TAG* NodeList_ptr;

// A plain pointer cast with no check of the object's real type.
#define PROP_DB_ACCESSOR(x) (reinterpret_cast<PropDbAccessor_ptr>(x))
// Tests only for non-null, so an object of another type passes as well.
#define PROP_DB_ACCESSOR_CHECK_INSTANCE(x) ((x) != nullptr)

// The tag name of the properties in the problem database.
#define PROP_DB_TAG_PROPERTIES "_tags_properties"

PropDbAccessor_ptr PropDbAccessor_create(ProblemDb_ptr db);
void PropDbAccessor_destroy(PropDbAccessor_ptr self);

int PropDbAccessor_add(PropDbAccessor_ptr self, Prop_ptr prop);
// Returns the new index, or -1 for a badly typed expression. Other failed checks leave as raised
// errors, not as a return value.
int PropDbAccessor_prop_create_and_add(PropDbAccessor_ptr self, SymbTable_ptr st, node_ptr spec,
                                       Prop_Type type);
// Each list element is a pair (expression, name), where a null name leaves the property unnamed.
// Returns 0, or 1 if a property was refused; those added earlier stay registered.
int PropDbAccessor_fill(PropDbAccessor_ptr self, SymbTable_ptr st, node_ptr ctl_list,
                        node_ptr compute_list, node_ptr ltl_list, node_ptr psl_list,
                        node_ptr invar_list);
// The name may be null. The added property is not verified.
int PropDbAccessor_prop_parse_and_add(PropDbAccessor_ptr self, SymbTable_ptr st, const char* text,
                                      Prop_Type type, node_ptr name);
// Returns the index of the property with that name; -1 stands both for text that is not a name and
// for a name no property has.
int PropDbAccessor_prop_parse_name(PropDbAccessor_ptr self, const char* text);

Prop_ptr PropDbAccessor_get_prop_at_index(const PropDbAccessor_ptr self, int index);
Prop_ptr PropDbAccessor_get_prop_at_iter(const PropDbAccessor_ptr self, const ProblemDbIter* iter);
Prop_ptr PropDbAccessor_get_last(const PropDbAccessor_ptr self);
int PropDbAccessor_get_prop_name_index(const PropDbAccessor_ptr self, node_ptr name);
int PropDbAccessor_get_prop_index_from_trace_index(const PropDbAccessor_ptr self, int trace_index);
Set_t PropDbAccessor_get_props_at_indices(const PropDbAccessor_ptr self, const char* text);
// The list is new and the caller destroys it, but the properties in it still belong to the
// database view.
NodeList_ptr PropDbAccessor_get_props_of_type(const PropDbAccessor_ptr self, Prop_Type type);
bool PropDbAccessor_is_prop_registered(const PropDbAccessor_ptr self, Prop_ptr prop);

Prop_PrintFmt PropDbAccessor_get_print_fmt(const PropDbAccessor_ptr self);
// Returns the previous format, so that a caller can restore it.
Prop_PrintFmt PropDbAccessor_set_print_fmt(PropDbAccessor_ptr self, Prop_PrintFmt fmt);
void PropDbAccessor_print_list_header(const PropDbAccessor_ptr self, OStream_ptr stream);
void PropDbAccessor_print_list_footer(const PropDbAccessor_ptr self, OStream_ptr stream);
// Returns 0 when printed and 1 when the index has no property.
int PropDbAccessor_print_prop_at_index(const PropDbAccessor_ptr self, OStream_ptr stream,
                                       int index);
void PropDbAccessor_print_all(const PropDbAccessor_ptr self, OStream_ptr stream);
void PropDbAccessor_print_all_type(const PropDbAccessor_ptr self, OStream_ptr stream,
                                   Prop_Type type);
void PropDbAccessor_print_all_status(const PropDbAccessor_ptr self, OStream_ptr stream,
                                     Prop_Status status);
void PropDbAccessor_print_all_status_type(const PropDbAccessor_ptr self, OStream_ptr stream,
                                          Prop_Status status, Prop_Type type);
// Pass -1 as index for no index. The index counts only if type and status are both left at their
// "no" values.
int PropDbAccessor_show_property(PropDbAccessor_ptr self, bool count_only, Prop_PrintFmt fmt,
                                 Prop_Type type, Prop_Status status, int index, FILE* file);

typedef struct FlatHierarchy_TAG* FlatHierarchy_ptr;
NodeList_ptr PropDbAccessor_get_ordered_props_of_type(const PropDbAccessor_ptr self,
                                                      FlatHierarchy_ptr hierarchy, Prop_Type type);
// Cone-size order or index order, depending on the sorting option; the list holds properties, not
// pairs.
NodeList_ptr PropDbAccessor_prepare_prop_list(const PropDbAccessor_ptr self, Prop_Type type);
// Pairs (property, cone) in cone-size order; the caller releases the cones.
NodeList_ptr PropDbAccessor_get_ordered_properties(const PropDbAccessor_ptr self,
                                                   FlatHierarchy_ptr hierarchy);
// Pairs (cone, set of the properties with exactly that cone).
NodeList_ptr PropDbAccessor_get_coi_grouped_properties(const PropDbAccessor_ptr self,
                                                       FlatHierarchy_ptr hierarchy);
void PropDbAccessor_ordered_verify_all(const PropDbAccessor_ptr self, FlatHierarchy_ptr hierarchy);
void PropDbAccessor_ordered_verify_all_type(const PropDbAccessor_ptr self,
                                            FlatHierarchy_ptr hierarchy, Prop_Type type);
void PropDbAccessor_verify_all_type_wrapper(const PropDbAccessor_ptr self, Prop_Type type);
// The result tells whether the check ran, not whether the properties hold: 0 also covers a
// property found false.
int PropDbAccessor_check_property(PropDbAccessor_ptr self, Prop_Type type, const char* text,
                                  int index);

void PropDbAccessor_verify_prop_at_index(const PropDbAccessor_ptr self, int index);
// Goes in index order whatever the sorting option says; the wrapper above is the one that consults
// it.
void PropDbAccessor_verify_all_type(const PropDbAccessor_ptr self, Prop_Type type);
void PropDbAccessor_verify_all(const PropDbAccessor_ptr self);

#endif
