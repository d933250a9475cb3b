// The type of a declared symbol or of an expression. Simple types are
// shared instances owned by the symbol-table package and compared by
// identity; non-shared types are created, copied and destroyed by their
// users.
#ifndef KORVU_CORE_COMPILE_SYMB_TABLE_SYMB_TYPE_H
#define KORVU_CORE_COMPILE_SYMB_TABLE_SYMB_TYPE_H

#include <cstdio>

#include "korvu/core/node/node.h"
#include "korvu/core/utils/EnvObject.h"

// Gives the rest of the program an opaque handle to a type record, whose layout stays in the
// package's private header, so outside code builds, queries, converts and prints types through
// these functions alone. Each record pairs a tag with a node body and carries a flag that tells
// shared instances from privately owned ones. That flag matters throughout: it decides which
// destroy function fits and whether comparing pointers is enough to compare types. Users therefore
// need to know how a type was obtained before they free it or test it for equality.
typedef struct SymbType_TAG* SymbType_ptr;
typedef struct NFunction_TAG* NFunction_ptr;
typedef struct MasterPrinter_TAG* MasterPrinter_ptr;
// Unchecked cast: it accepts any pointer that is not const-qualified and compiles even when the
// object is no type record, so the caller must already know what the pointer refers to.
#define SYMB_TYPE(x) (reinterpret_cast<SymbType_ptr>(x))

// The numbers are written out, so inserting a tag does not shift the others. The set tags occupy
// the unbroken run 13 to 17, with the integer array tag just after it at 18.
enum SymbTypeTag {
  SYMB_TYPE_NONE = 0,
  SYMB_TYPE_STATEMENT = 1,
  SYMB_TYPE_BOOLEAN = 2,
  SYMB_TYPE_ENUM = 3,
  SYMB_TYPE_INTEGER = 4,
  SYMB_TYPE_REAL = 5,
  SYMB_TYPE_NFUNCTION = 6,
  SYMB_TYPE_CONTINUOUS = 7,
  SYMB_TYPE_CLOCK = 8,
  SYMB_TYPE_SIGNED_WORD = 9,
  SYMB_TYPE_UNSIGNED_WORD = 10,
  SYMB_TYPE_WORDARRAY = 11,
  SYMB_TYPE_ARRAY = 12,
  SYMB_TYPE_SET_BOOL = 13,
  SYMB_TYPE_SET_INT = 14,
  SYMB_TYPE_SET_REAL = 15,
  SYMB_TYPE_SET_SYMB = 16,
  SYMB_TYPE_SET_INT_SYMB = 17,
  SYMB_TYPE_INTARRAY = 18,
  SYMB_TYPE_ERROR = 19,
};

SymbType_ptr SymbType_create(KorvuEnv_ptr env, SymbTypeTag tag, node_ptr body);
// Takes no environment, unlike SymbType_create; the subtype is the only object passed in.
SymbType_ptr SymbType_create_array(SymbType_ptr subtype, int lower, int upper);
SymbType_ptr SymbType_create_nfunction(KorvuEnv_ptr env, NFunction_ptr fun);
SymbType_ptr SymbType_create_memory_sharing_type(KorvuEnv_ptr env, SymbTypeTag tag, node_ptr body);
SymbType_ptr SymbType_create_memory_sharing_array_type(SymbType_ptr subtype, int lower, int upper);
// For types the caller created or copied. Shared instances belong to the symbol-table package and
// have their own destroy function below; freeing one here would leave its other users with a
// dangling pointer.
void SymbType_destroy(SymbType_ptr self);
void SymbType_destroy_memory_sharing_type(SymbType_ptr self);
// In this signature and those below, const binds to the pointer and not to the record, so the
// compiler does not stop an implementation from changing what self points to.
SymbType_ptr SymbType_copy(const SymbType_ptr self);

SymbTypeTag SymbType_get_tag(const SymbType_ptr self);
node_ptr SymbType_get_enum_type_values(const SymbType_ptr self);
int SymbType_get_word_width(const SymbType_ptr self);
int SymbType_get_word_line_number(const SymbType_ptr self);
int SymbType_get_wordarray_awidth(const SymbType_ptr self);
SymbType_ptr SymbType_get_wordarray_subtype(const SymbType_ptr self);
SymbType_ptr SymbType_get_array_subtype(const SymbType_ptr self);
int SymbType_get_array_lower_bound(const SymbType_ptr self);
int SymbType_get_array_upper_bound(const SymbType_ptr self);
SymbType_ptr SymbType_get_intarray_subtype(const SymbType_ptr self);
NFunction_ptr SymbType_get_nfunction_type(const SymbType_ptr self);
bool SymbType_is_memory_shared(const SymbType_ptr self);

bool SymbType_is_enum(const SymbType_ptr self);
bool SymbType_is_boolean(const SymbType_ptr self);
bool SymbType_is_integer(const SymbType_ptr self);
bool SymbType_is_real(const SymbType_ptr self);
bool SymbType_is_continuous(const SymbType_ptr self);
bool SymbType_is_clock(const SymbType_ptr self);
bool SymbType_is_pure_int_enum(const SymbType_ptr self);
bool SymbType_is_pure_symbolic_enum(const SymbType_ptr self);
bool SymbType_is_int_symbolic_enum(const SymbType_ptr self);
bool SymbType_is_single_value_enum(const SymbType_ptr self);
bool SymbType_is_word_1(const SymbType_ptr self);
bool SymbType_is_unsigned_word(const SymbType_ptr self);
bool SymbType_is_signed_word(const SymbType_ptr self);
bool SymbType_is_word(const SymbType_ptr self);
bool SymbType_is_set(const SymbType_ptr self);
bool SymbType_is_function(const SymbType_ptr self);
bool SymbType_is_error(const SymbType_ptr self);
bool SymbType_is_statement(const SymbType_ptr self);
bool SymbType_is_infinite_precision(const SymbType_ptr self);
bool SymbType_is_array(const SymbType_ptr self);
bool SymbType_is_wordarray(const SymbType_ptr self);
bool SymbType_is_intarray(const SymbType_ptr self);
bool SymbType_is_back_comp(const SymbType_ptr self);

SymbType_ptr SymbType_convert_right_to_left(SymbType_ptr left, SymbType_ptr right);
SymbType_ptr SymbType_get_greater(SymbType_ptr a, SymbType_ptr b);
SymbType_ptr SymbType_get_minimal_common(SymbType_ptr a, SymbType_ptr b);
SymbType_ptr SymbType_make_set_type(SymbType_ptr self);
SymbType_ptr SymbType_make_from_set_type(SymbType_ptr self);
SymbType_ptr SymbType_make_memory_shared(SymbType_ptr self);
// Needed besides pointer comparison because two non-shared types are separate objects: a type and
// its copy have different addresses, so == on the pointers is false for them.
bool SymbType_equals(SymbType_ptr a, SymbType_ptr b);

node_ptr SymbType_to_node(const SymbType_ptr self, NodeMgr_ptr nodemgr);
SymbType_ptr SymbType_from_node(KorvuEnv_ptr env, node_ptr type);
void SymbType_print(const SymbType_ptr self, MasterPrinter_ptr printer, FILE* file);
char* SymbType_sprint(const SymbType_ptr self, MasterPrinter_ptr printer);

int SymbType_calculate_type_size(const SymbType_ptr self);
node_ptr SymbType_generate_all_word_values(const SymbType_ptr self);

#endif
