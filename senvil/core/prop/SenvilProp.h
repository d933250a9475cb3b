// The hybrid layer's properties: SenvilProp, a Prop that knows the HRELTL
// type and the model it refers to, and the accessor of the environment's
// problem database that parses property text with the zemo reader.
//
// Failures (a text that does not parse, a formula that is not well typed)
// are reported on the error stream and answered with -1 or null; nothing
// jumps. Added properties belong to the database.
#ifndef SENVIL_CORE_PROP_SENVIL_PROP_H
#define SENVIL_CORE_PROP_SENVIL_PROP_H

#include "korvu/core/prob/prop/Prop.h"
#include "korvu/core/prob/prop/PropDbAccessor.h"

typedef struct KorvuEnv_TAG* KorvuEnv_ptr;
typedef struct SymbTable_TAG* SymbTable_ptr;
typedef struct ProblemDb_TAG* ProblemDb_ptr;

// The hybrid addition to the core's property types.
enum { SENVIL_PROP_HRELTL = 109 };

#define SENVIL_ENV_PROP_DB "sen_vil_env_prop_db"

Prop_ptr SenvilProp_create(KorvuEnv_ptr env);
Prop_ptr SenvilProp_create_partial(KorvuEnv_ptr env, node_ptr expr, int type);
void SenvilProp_destroy(Prop_ptr self);
void SenvilProp_set_model(Prop_ptr self, void* model);  // not owned
void* SenvilProp_get_model(Prop_ptr self);
// A new property parsed from text (types 103, 105, 109), in no database;
// null when the text does not parse.
Prop_ptr SenvilProp_create_from_string(KorvuEnv_ptr env, const char* text, int type);

const char* SenvilPropType_to_string(int type);
const char* SenvilPropType_to_parsing_string(int type);

PropDbAccessor_ptr SenvilPropDbAccessor_create(ProblemDb_ptr db);
void SenvilPropDbAccessor_destroy(PropDbAccessor_ptr self);
// The index of the property parsed from text and added, or -1.
int SenvilPropDbAccessor_prop_parse_and_add(PropDbAccessor_ptr self, SymbTable_ptr st,
                                            const char* text, int type, node_ptr name);

void SenvilProp_init(KorvuEnv_ptr env);
void SenvilProp_quit(KorvuEnv_ptr env);
// The environment's accessor, or null when the layer was never started.
PropDbAccessor_ptr SenvilProp_get_db_accessor(KorvuEnv_ptr env);

#endif
