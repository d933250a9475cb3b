/*
 * Adds to the base property a model pointer and the HRELTL type, and to the database accessor a
 * creation step that type-checks formulas. Text becomes a formula through the zemo command parser;
 * from there it either becomes a loose, unchecked property or goes through the accessor, which
 * adds it to the database once it is well typed. Both classes extend a base record by keeping it
 * as first member and replacing function pointers after the base init. The accessor lives in the
 * environment between SenvilProp_init and SenvilProp_quit, and init needs the problem database to
 * be there already.
 */
#include "senvil/core/prop/SenvilProp.h"

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/compile/type_checking/TypeChecker.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/prob/ProblemDb.h"
#include "korvu/core/prob/prob_env.h"
#include "korvu/core/prob/prop/PropDbAccessor_private.h"
#include "korvu/core/prob/prop/Prop_private.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/StreamMgr.h"
#include "korvu/core/utils/invalid_code.h"
#include "korvu/core/utils/util.h"
#include "senvil/core/parser/SenvilParser.h"

namespace {

#define SENVIL_PROP_TAGS "_tags_senvil_prop"

struct SenvilProp_TAG {
  Prop_TAG base;
  // Not owned: destroying the property leaves the model alone, and a copy points to the same one.
  void* model;
};

struct SenvilPropDbAccessor_TAG {
  PropDbAccessor_TAG base;
};

// Valid just for properties made by SenvilProp_create or copied from one; a plain base property
// has no model behind it, and the access would run past its end.
SenvilProp_TAG* as_senvil(Prop_ptr p) {
  return reinterpret_cast<SenvilProp_TAG*>(p);
}

// The base part is taken down before the memory goes, as it lies inside the same allocation.
void senvil_prop_finalize(Object_ptr object, void*) {
  as_senvil(PROP(object))->model = nullptr;
  prop_deinit(PROP(object));
  FREE(object);
}

Object_ptr senvil_prop_copy(const Object_ptr object) {
  auto* copy = ALLOC(SenvilProp_TAG, 1);
  prop_copy_aux(PROP(object), &copy->base);
  copy->model = as_senvil(PROP(object))->model;
  return OBJECT(copy);
}

const char* senvil_prop_get_type_as_string(Prop_ptr self) {
  return SenvilPropType_to_string(Prop_get_type(self));
}

void senvil_prop_verify(Prop_ptr self) {
  ErrorMgr_internal_error(node_env_error_mgr(node_env_of(self)),
                          "senvil_prop_verify: Pure virtual method not implemented\n");
}

// The wrapper the type checker judges a formula of the type in.
int spec_kind(int type) {
  // HRELTL formulas are also judged as an LTLSPEC, so Prop_Invar is the one type with a wrapper of
  // its own.
  return type == Prop_Invar ? INVARSPEC : LTLSPEC;
}

// Both entry points ask this before parsing; a type accepted here also needs its keyword in
// SenvilPropType_to_parsing_string.
bool parsable(int type) {
  return type == Prop_Ltl || type == Prop_Invar || type == SENVIL_PROP_HRELTL;
}

// The formula of a parsed command (the CONTEXT under LTLWFF and the like).
node_ptr parse(KorvuEnv_ptr env, const char* text, int type, const char* suffix) {
  node_ptr command = nullptr;
  // Keeps its value when a fatal error cuts the block short. The error stops here, and the caller
  // gets the message below and null.
  int failed = 1;
  ErrorMgr_protect(node_env_error_mgr(env), [&] {
    failed = SenvilParser_ReadCmdFromString(env, text, SenvilPropType_to_parsing_string(type),
                                            suffix, &command);
  });
  // The command node is a wrapper with the formula in its car; a wrapper without a formula counts
  // as a parse error as well.
  if (failed == 0 && command != nullptr && car(command) != nullptr) return car(command);
  StreamMgr_print_error(node_env_streams(env), "Parsing error: expected an \"%s\" expression.\n",
                        SenvilPropType_to_string(type));
  return nullptr;
}

int senvil_prop_create_and_add(PropDbAccessor_ptr self, SymbTable_ptr st, node_ptr spec,
                               Prop_Type type) {
  KorvuEnv_ptr env = node_env_of(self);
  Prop_ptr prop = SenvilProp_create_partial(env, spec, type);
  // The checker judges whole specifications, so the bare formula is wrapped for it; the property
  // itself keeps the formula without the wrapper.
  node_ptr statement = NodeMgr_find_node(node_env_node_mgr(env), spec_kind(type), spec, nullptr);
  bool well_typed = false;
  // The property is not in the database yet, so nobody else would free it if the checker throws.
  try {
    well_typed = TypeChecker_is_specification_wellformed(SymbTable_get_type_checker(st), statement);
  } catch (...) {
    Prop_destroy(prop);
    throw;
  }
  if (!well_typed) {
    // The report reads the property, so it must come before the destruction.
    prop_db_accessor_report_ill_typed(prop);
    Prop_destroy(prop);
    return -1;
  }
  return prop_db_accessor_add_logged(self, prop);
}

void senvil_prop_db_accessor_verify_all(const PropDbAccessor_ptr self) {
  ErrorMgr_internal_error(
      node_env_error_mgr(node_env_of(self)),
      "sen_vil_prop_db_accessor_verify_all: Pure virtual method not implemented\n");
}

void senvil_prop_db_accessor_finalize(Object_ptr object, void*) {
  prop_db_accessor_deinit(PROP_DB_ACCESSOR(object));
  FREE(object);
}

ProblemDb_TagSet senvil_tags(ProblemDb_ptr db) {
  // The set is stored under a name, so another accessor on the same database finds it and does not
  // use up a new tag.
  if (ProblemDb_tag_name_exists(db, SENVIL_PROP_TAGS))
    return ProblemDb_get_tags(db, SENVIL_PROP_TAGS);
  // Joins a tag of its own with the general property tag, so the accessor is set up with both.
  const ProblemDb_TagSet tags =
      ProblemDb_new_tag(db) | ProblemDb_get_tags(db, PROP_DB_TAG_PROPERTIES);
  ProblemDb_set_tags(db, SENVIL_PROP_TAGS, tags);
  return tags;
}

}  // namespace

Prop_ptr SenvilProp_create(KorvuEnv_ptr env) {
  auto* self = ALLOC(SenvilProp_TAG, 1);
  prop_init(&self->base, env);
  self->model = nullptr;
  // These assignments must follow prop_init, so that they replace whatever the base class
  // installs.
  OBJECT(self)->finalize = senvil_prop_finalize;
  OBJECT(self)->copy = senvil_prop_copy;
  self->base.get_type_as_string = senvil_prop_get_type_as_string;
  self->base.verify = senvil_prop_verify;
  return &self->base;
}

Prop_ptr SenvilProp_create_partial(KorvuEnv_ptr env, node_ptr expr, int type) {
  Prop_ptr self = SenvilProp_create(env);
  // No database position yet: -1 is also what the adding functions return on failure.
  self->index = -1;
  self->status = Prop_Unchecked;
  self->expr = expr;
  self->type = static_cast<Prop_Type>(type);
  return self;
}

void SenvilProp_destroy(Prop_ptr self) {
  Object_destroy(OBJECT(self), nullptr);
}

// The caller keeps ownership and must keep the model alive as long as the property or a copy of it
// may be asked for it.
void SenvilProp_set_model(Prop_ptr self, void* model) {
  as_senvil(self)->model = model;
}

void* SenvilProp_get_model(Prop_ptr self) {
  return as_senvil(self)->model;
}

Prop_ptr SenvilProp_create_from_string(KorvuEnv_ptr env, const char* text, int type) {
  // These two types are treated as a programming error and end in the invalid-code handler, while
  // other unsupported types give a message and null.
  if (type == Prop_NoType || type == Prop_CompId) {
    printf(type == Prop_NoType ? "Required to parse a property of unknonw type.\n"
                               : "Required to parse a property of Prop_CompId. Use "
                                 "PropDbAccessor_prop_parse_name instead\n");
    UTIL_REACHED_INVALID_CODE();
  }
  if (!parsable(type)) {
    StreamMgr_print_error(node_env_streams(env),
                          "Required to parse a property of unsupported type.\n");
    return nullptr;
  }
  node_ptr formula = parse(env, text, type, ";\n");
  if (formula == nullptr) return nullptr;
  // The formula has been parsed but not type-checked, and the property is in no database; the
  // caller owns it.
  Prop_ptr prop = SenvilProp_create(env);
  prop->expr = formula;
  prop->type = static_cast<Prop_Type>(type);
  return prop;
}

const char* SenvilPropType_to_string(int type) {
  switch (type) {
    case Prop_NoType:
      return "NoType";
    case Prop_Ltl:
      return "LTL";
    case Prop_Invar:
      return "Invar";
    case Prop_CompId:
      printf("COMPID unhandled!");
      UTIL_REACHED_INVALID_CODE();
    case SENVIL_PROP_HRELTL:
      return "HRELTLSPEC";
    default:
      UTIL_REACHED_INVALID_CODE();
  }
}

// The trailing blank keeps the keyword apart from the text: "LTLWFF " and "p" give "LTLWFF p",
// where "LTLWFFp" would be read as a single word.
const char* SenvilPropType_to_parsing_string(int type) {
  switch (type) {
    case Prop_NoType:
      return "";
    case Prop_Ltl:
      return "LTLWFF ";
    case Prop_Invar:
      return "SIMPWFF ";
    case Prop_CompId:
      return "COMPID ";
    case SENVIL_PROP_HRELTL:
      return "HRELTLWFF ";
    default:
      UTIL_REACHED_INVALID_CODE();
  }
}

PropDbAccessor_ptr SenvilPropDbAccessor_create(ProblemDb_ptr db) {
  auto* self = ALLOC(SenvilPropDbAccessor_TAG, 1);
  // The tag set has to exist before the base init, which receives it as an argument.
  prop_db_accessor_init(&self->base, db, senvil_tags(db));
  OBJECT(self)->finalize = senvil_prop_db_accessor_finalize;
  self->base.prop_create_and_add = senvil_prop_create_and_add;
  self->base.verify_all = senvil_prop_db_accessor_verify_all;
  return &self->base;
}

void SenvilPropDbAccessor_destroy(PropDbAccessor_ptr self) {
  Object_destroy(OBJECT(self), nullptr);
}

int SenvilPropDbAccessor_prop_parse_and_add(PropDbAccessor_ptr self, SymbTable_ptr st,
                                            const char* text, int type, node_ptr name) {
  KorvuEnv_ptr env = node_env_of(self);
  StreamMgr_ptr streams = node_env_streams(env);
  // Unlike SenvilProp_create_from_string, this answers such a request with a message and -1 and
  // lets the program go on.
  if (type == Prop_CompId) {
    StreamMgr_print_error(streams,
                          "Required to parse a property of Prop_CompId. Use "
                          "PropDbAccessor_prop_parse_name instead\n");
    return -1;
  }
  if (!parsable(type)) {
    StreamMgr_print_error(streams, "Required to parse a property of unsupported type.\n");
    return -1;
  }
  node_ptr formula = parse(env, text, type, ";");
  if (formula == nullptr) return -1;
  // Goes through the accessor's function pointer to senvil_prop_create_and_add, so an ill-typed
  // formula comes back as -1 and is not named.
  const int index =
      PropDbAccessor_prop_create_and_add(self, st, formula, static_cast<Prop_Type>(type));
  if (index != -1 && name != nullptr) {
    Prop_set_name(PropDbAccessor_get_prop_at_index(self, index), name);
  }
  return index;
}

void SenvilProp_init(KorvuEnv_ptr env) {
  // Without a problem database no accessor is made, and SenvilProp_get_db_accessor then returns
  // null.
  if (!KorvuEnv_has_value(env, ENV_PROBLEM_DB)) return;
  auto* db = prob_env_problem_db(env);
  KorvuEnv_set_or_replace_value(env, SENVIL_ENV_PROP_DB, SenvilPropDbAccessor_create(db));
}

void SenvilProp_quit(KorvuEnv_ptr env) {
  if (!KorvuEnv_has_value(env, SENVIL_ENV_PROP_DB)) return;
  // Taken out of the environment before it is destroyed, so no lookup can find a dead accessor and
  // a second quit does nothing.
  SenvilPropDbAccessor_destroy(
      static_cast<PropDbAccessor_ptr>(KorvuEnv_remove_value(env, SENVIL_ENV_PROP_DB)));
}

PropDbAccessor_ptr SenvilProp_get_db_accessor(KorvuEnv_ptr env) {
  // Null before init and after quit, so callers have to test the result; the environment keeps
  // ownership.
  if (!KorvuEnv_has_value(env, SENVIL_ENV_PROP_DB)) return nullptr;
  return static_cast<PropDbAccessor_ptr>(KorvuEnv_get_value(env, SENVIL_ENV_PROP_DB));
}
