/*
 * Takes the place of a flattener for the contract kinds and refuses whatever node it is given.
 * Creation and destruction follow the object scheme of the base walker: init fills the base and
 * then installs the flatten and finalize routines, and destroy goes through the object.
 */
#include "tesk/core/walkers/FlattenerTesk.h"

#include "korvu/core/parser/parserInt.h"
#include "korvu/core/utils/invalid_code.h"
#include "korvu/core/utils/util.h"
#include "tesk/core/parser/tesk_node_kinds.h"
#include "tesk/core/walkers/FlattenerTesk_private.h"

static void flattener_tesk_finalize(Object_ptr object, void* dummy);

FlattenerTesk_ptr FlattenerTesk_create(KorvuEnv_ptr env) {
  FlattenerTesk_ptr self = ALLOC(FlattenerTesk_TAG, 1);
  flattener_tesk_init(self, env, "FlattenerTesk", TESK_NODE_FIRST, TESK_NODE_KINDS_NUM);
  return self;
}

void FlattenerTesk_destroy(FlattenerTesk_ptr self) {
  Object_destroy(OBJECT(self), nullptr);
}

void flattener_tesk_init(FlattenerTesk_ptr self, KorvuEnv_ptr env, const char* name, int low,
                         size_t num) {
  // The base init comes before the two assignments, so that the routines installed here are the
  // ones left in the record.
  flattener_base_init(FLATTENER_BASE(self), env, name, low, num, false);
  OBJECT(self)->finalize = flattener_tesk_finalize;
  FLATTENER_BASE(self)->flatten = flattener_tesk_flatten;
}

void flattener_tesk_deinit(FlattenerTesk_ptr self) {
  flattener_base_deinit(FLATTENER_BASE(self));
}

// The line of the offending node is left in the parser's line so that the
// stop can be traced back to the source.
node_ptr flattener_tesk_flatten(FlattenerBase_ptr, SymbTable_ptr, hash_ptr, node_ptr sexp, node_ptr,
                                int) {
  // Null is an absent subexpression and passes through; it also has no line number to read.
  if (sexp == nullptr) return nullptr;
  korvu_yylineno = node_get_lineno(sexp);
  UTIL_REACHED_INVALID_CODE();
}

// The base part is cleaned up before the memory that holds it is freed.
static void flattener_tesk_finalize(Object_ptr object, void*) {
  FlattenerTesk_ptr self = FLATTENER_TESK(object);
  flattener_tesk_deinit(self);
  MMfree(self);
}
