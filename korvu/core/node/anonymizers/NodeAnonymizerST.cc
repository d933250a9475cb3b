// Names by symbol category and type, one counter per kind of name.

#include "korvu/core/node/anonymizers/NodeAnonymizerST.h"

#include <cstdio>

#include "korvu/core/compile/symb_table/ResolveSymbol.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/compile/type_checking/TypeChecker.h"
#include "korvu/core/node/anonymizers/NodeAnonymizerDot_private.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/utils/invalid_code.h"
#include "korvu/core/utils/util.h"

// Gives declared symbols short names built from a letter code and a running number. The translate
// hook resolves an identifier in the symbol table and hands the normalised name to the base's
// lookup_or_map, while the build_anonymous hook makes a new name from the symbol's category,
// leaving variables to variable_name and defines to define_name. The create function installs both
// hooks over the initialised dotted-name record. The counters are the state they share: a new name
// takes the current number and advances it, so numbers follow the order in which names are built.
struct NodeAnonymizerST_TAG {
  NodeAnonymizerDot_TAG __parent__;
  SymbTable_ptr st;  // not owned
  // Counters belong to a family of names, not to a full prefix: an 8-bit input word followed by a
  // 4-bit state word gives iw8_0 and then sw4_1.
  uint32_t word_vars;
  uint32_t infinite_precision_vars;
  uint32_t enum_vars;
  uint32_t bool_vars;
  uint32_t constants;
  uint32_t defines;
  uint32_t variable_arrays;
  uint32_t array_defines;
  uint32_t wordarray_vars;
  uint32_t functions;
  uint32_t intarray_vars;
};

namespace {

const size_t NAME_SIZE = 32;

// Wrapping the array in a struct lets a name be returned and assigned by value, so no pointer to a
// dead local buffer escapes.
struct Name {
  char text[NAME_SIZE];
};

template <typename... Args>
Name format(const char* fmt, Args... args) {
  Name name;
  // The size includes the final null, so 31 characters fit. With 32-bit integers the longest
  // pattern, a word name, needs at most 24: two letters, 11 for the width, the underscore and 10
  // digits.
  const int chars = snprintf(name.text, NAME_SIZE, fmt, args...);
  SNPRINTF_CHECK(chars, NAME_SIZE);
  return name;
}

// The first letter is the kind of variable and the rest its type. Anything that is neither an
// input nor a frozen variable gets s, so a state variable of enum type becomes ss_0.
Name variable_name(NodeAnonymizerST_ptr self, node_ptr var) {
  SymbTable_ptr st = self->st;
  const char kind = SymbTable_is_symbol_input_var(st, var)    ? 'i'
                    : SymbTable_is_symbol_frozen_var(st, var) ? 'f'
                                                              : 's';
  SymbType_ptr type = SymbTable_get_var_type(st, var);
  if (SymbType_is_word(type)) {
    return format("%cw%d_%u", kind, SymbType_get_word_width(type), self->word_vars++);
  }
  if (SymbType_is_boolean(type)) return format("%cb_%u", kind, self->bool_vars++);
  if (SymbType_is_enum(type)) return format("%cs_%u", kind, self->enum_vars++);
  if (SymbType_is_infinite_precision(type)) {
    return format("%ci_%u", kind, self->infinite_precision_vars++);
  }
  if (SymbType_is_wordarray(type)) return format("%cwa_%u", kind, self->wordarray_vars++);
  if (SymbType_is_intarray(type)) return format("%cia_%u", kind, self->intarray_vars++);
  ErrorMgr_rpterr(node_env_error_mgr(node_env_of(self)), "Unknown type for obfuscation.");
}

// A definition's name tells the type of its body in its context.
Name define_name(NodeAnonymizerST_ptr self, node_ptr name) {
  // All type letters draw on the one defines counter, so a boolean define followed by a 4-bit word
  // define gives db_0 and dw4_1.
  SymbTable_ptr st = self->st;
  const bool array_define = SymbTable_is_symbol_array_define(st, name);
  node_ptr body = array_define ? SymbTable_get_array_define_body(st, name)
                               : SymbTable_get_define_body(st, name);
  node_ptr context = array_define ? SymbTable_get_array_define_context(st, name)
                                  : SymbTable_get_define_context(st, name);
  SymbType_ptr type =
      TypeChecker_get_expression_type(SymbTable_get_type_checker(st), body, context);
  // Words leave early because their names also carry the width. The null test must come first,
  // since the body may have no type.
  if (type != nullptr && SymbType_is_word(type)) {
    return format("d%s%d_%u", "w", SymbType_get_word_width(type), self->defines++);
  }
  // The letter u stays for a body without a type and for a type that none of the tests below
  // recognises.
  const char* letter = "u";
  if (type == nullptr) {
    letter = "u";
  } else if (SymbType_is_boolean(type)) {
    letter = "b";
  } else if (SymbType_is_enum(type)) {
    letter = "s";
  } else if (SymbType_is_infinite_precision(type)) {
    letter = "i";
  } else if (SymbType_is_wordarray(type)) {
    letter = "wa";
  } else if (SymbType_is_array(type)) {
    letter = "a";
  } else if (SymbType_is_intarray(type)) {
    letter = "ia";
  }
  return format("d%s_%u", letter, self->defines++);
}

char* node_anonymizer_st_build_anonymous(NodeAnonymizerBase_ptr base, node_ptr name,
                                         const char* prefix) {
  // A non-empty prefix from the caller overrides the category scheme: the base builds the name and
  // no counter here moves. An empty prefix counts the same as null.
  if (prefix != nullptr && prefix[0] != '\0') {
    return node_anonymizer_base_build_anonymous(base, name, prefix);
  }
  NodeAnonymizerST_ptr self = NODE_ANONYMIZER_ST(base);
  Name result;
  switch (SymbTable_get_symbol_category(self->st, name)) {
    case SYMBOL_FROZEN_VAR:
    case SYMBOL_STATE_VAR:
    case SYMBOL_INPUT_VAR:
      result = variable_name(self, name);
      break;
    case SYMBOL_CONSTANT:
      result = format("c_%u", self->constants++);
      break;
    case SYMBOL_VARIABLE_ARRAY:
      result = format("a%u", self->variable_arrays++);
      break;
    case SYMBOL_STATE_DEFINE:
    case SYMBOL_INPUT_DEFINE:
    case SYMBOL_STATE_INPUT_DEFINE:
    case SYMBOL_NEXT_DEFINE:
    case SYMBOL_STATE_NEXT_DEFINE:
    case SYMBOL_INPUT_NEXT_DEFINE:
    case SYMBOL_STATE_INPUT_NEXT_DEFINE:
    case SYMBOL_DEFINE:
      result = define_name(self, name);
      break;
    case SYMBOL_ARRAY_DEFINE:
      result = format("m%u", self->array_defines++);
      break;
    case SYMBOL_FUNCTION:
      result = format("f_%u", self->functions++);
      break;
    default:
      printf("Unsupported symbol category\n");
      UTIL_REACHED_INVALID_CODE();
  }
  // The text sits in a local record that dies on return, so the caller gets a saved copy.
  return util_strsav(result.text);
}

// Only declared symbols are renamed, under their resolved names.
node_ptr node_anonymizer_st_translate(NodeAnonymizerBase_ptr base, node_ptr id,
                                      const char* prefix) {
  NodeAnonymizerST_ptr self = NODE_ANONYMIZER_ST(base);
  // The lookup uses a null context, so the identifier has to carry its full name. An undefined one
  // comes back as the same node, with no name built for it.
  ResolveSymbol_ptr rs = SymbTable_resolve_symbol(self->st, id, nullptr);
  if (ResolveSymbol_is_undefined(rs)) return id;
  // Mapping goes by the resolved name rather than by the identifier as written, so spellings that
  // resolve to one symbol ask for the same entry.
  node_ptr name = node_anonymizer_base_normalize(base, ResolveSymbol_get_resolved_name(rs));
  return node_anonymizer_base_lookup_or_map(base, name, prefix);
}

}  // namespace

NodeAnonymizerST_ptr NodeAnonymizerST_create(KorvuEnv_ptr env, const char* default_prefix,
                                             uint64_t memoization_threshold, SymbTable_ptr st) {
  NodeAnonymizerST_ptr self = ALLOC(NodeAnonymizerST_TAG, 1);
  node_anonymizer_dot_init(NODE_ANONYMIZER_DOT(self), env, default_prefix, memoization_threshold);
  NodeAnonymizerBase_ptr base = NODE_ANONYMIZER_BASE(self);
  // These assignments must follow the initialiser, so that these hooks are the ones left in place.
  base->translate = node_anonymizer_st_translate;
  base->build_anonymous = node_anonymizer_st_build_anonymous;
  // Both hooks read the table through this pointer, so it must outlive the last translation.
  self->st = st;
  self->word_vars = 0;
  self->infinite_precision_vars = 0;
  self->enum_vars = 0;
  self->bool_vars = 0;
  self->constants = 0;
  self->defines = 0;
  self->variable_arrays = 0;
  self->array_defines = 0;
  self->wordarray_vars = 0;
  self->functions = 0;
  self->intarray_vars = 0;
  return self;
}

void NodeAnonymizerST_destroy(NodeAnonymizerST_ptr self) {
  NodeAnonymizerBase_destroy(NODE_ANONYMIZER_BASE(self));
}
