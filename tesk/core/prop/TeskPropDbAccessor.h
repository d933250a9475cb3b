// The contract tool's view of the environment's problem database: the
// contract-tool properties, tagged "_tags_tesk_property", and the property
// list the property commands print.
#ifndef TESK_CORE_PROP_TESK_PROP_DB_ACCESSOR_H
#define TESK_CORE_PROP_TESK_PROP_DB_ACCESSOR_H

#include "korvu/core/prob/ProblemDbAccessor.h"
#include "tesk/core/prop/TeskProp.h"

typedef struct TeskPropDbAccessor_TAG* TeskPropDbAccessor_ptr;
typedef struct TeskSpec_TAG* TeskSpec_ptr;

#define TESK_PROP_DB_ACCESSOR(x) (reinterpret_cast<TeskPropDbAccessor_ptr>(x))

// The environment key of the accessor and the tag of its properties.
#define TESK_PROP_DBA_KEY "env_tesk_prop_dba"
#define TESK_PROP_TAG_NAME "_tags_tesk_property"

// The accessor of the environment; null before the package started.
TeskPropDbAccessor_ptr TeskPropDbAccessor_of(KorvuEnv_ptr env);

// The database is borrowed.
TeskPropDbAccessor_ptr TeskPropDbAccessor_create(ProblemDb_ptr db);
void TeskPropDbAccessor_destroy(TeskPropDbAccessor_ptr self);

// Adds and tags the property (the database owns it from now on), stores the
// index in it and returns the index.
int TeskPropDbAccessor_add(TeskPropDbAccessor_ptr self, TeskProp_ptr prop);
// The newest property (the highest index) whose name is that very node;
// null when none. Command-line validation properties may share a name: each
// check records its verdict on the entry it has just added.
TeskProp_ptr TeskPropDbAccessor_get_by_name(const TeskPropDbAccessor_ptr self, node_ptr name);
// Null for an index the accessor does not see.
TeskProp_ptr TeskPropDbAccessor_get_prop_at_index(const TeskPropDbAccessor_ptr self, int index);
bool TeskPropDbAccessor_exists_proof_oblig(const TeskPropDbAccessor_ptr self);
// The index of the property named by the text; -1 when nothing bears the
// name, and -1 after "Parsing error: expected a property name." on the
// error stream when the text is no identifier.
int TeskPropDbAccessor_prop_parse_name(TeskPropDbAccessor_ptr self, const char* text);
// Prints the number of properties (count_only), or the property list on
// out: only the property at index when index is not -1; otherwise those of
// the component named (when a name is given) whose status passes only_ok /
// only_not_ok, once per selected category. Returns 0.
int TeskPropDbAccessor_show_property(TeskPropDbAccessor_ptr self, TeskSpec_ptr spec,
                                     bool count_only, OStream_ptr out, node_ptr component_name,
                                     bool show_formulas, bool assumptions, bool guarantees,
                                     bool validation, bool proof_obligations, bool only_ok,
                                     bool only_not_ok, int index);

#endif
