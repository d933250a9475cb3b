// Function signatures.

#include "korvu/core/compile/symb_table/NFunction.h"

#include "korvu/core/utils/util.h"

// Builds, copies, compares and frees the record of a function's signature. The public constructors
// go through nfunction_create, which takes its own copies of the argument and return types and
// derives the main type from the arguments once, so the getters are plain reads. The getters hand
// out the record's own pointers, and the types among them last until NFunction_destroy frees them.
// The body pointer is stored as given and is not freed here.
struct NFunction_TAG {
  NodeList_ptr args;  // owned copies of the argument types
  SymbType_ptr return_type;
  bool uninterpreted;
  void* body;
  SymbType_ptr main_type;
};

static bool is_integer_like(SymbType_ptr t) {
  return SymbType_is_infinite_precision(t) || SymbType_is_pure_int_enum(t);
}

// A word always wins; an integer-like type wins unless a word came first;
// a boolean wins unless an integer-like type came first.
static SymbType_ptr choose_main_type(NodeList_ptr args) {
  // Stays null when no argument is a word, integer-like or boolean, and for an empty argument
  // list. With (boolean, integer, word) the candidate moves along to the word; of two words the
  // later one is kept.
  SymbType_ptr candidate = nullptr;
  bool word_seen = false;
  bool integer_seen = false;
  for (ListIter_ptr it = NodeList_get_first_iter(args); !ListIter_is_end(it);
       it = ListIter_get_next(it)) {
    SymbType_ptr t = SYMB_TYPE(NodeList_get_elem_at(args, it));
    if (SymbType_is_word(t)) {
      candidate = t;
      word_seen = true;
    } else if (is_integer_like(t)) {
      // Set even when a word already holds the place, so that a boolean further on cannot take it:
      // (word, integer, boolean) gives the word.
      integer_seen = true;
      if (!word_seen) candidate = t;
    } else if (SymbType_is_boolean(t) && !integer_seen) {
      candidate = t;
    }
  }
  // The candidate still belongs to the argument list, so the record takes a copy that it can
  // destroy separately.
  return candidate == nullptr ? nullptr : SymbType_copy(candidate);
}

static NFunction_ptr nfunction_create(int n, SymbType_ptr* args, SymbType_ptr ret,
                                      bool uninterpreted, void* body) {
  NFunction_ptr self = ALLOC(NFunction_TAG, 1);
  self->args = NodeList_create();
  for (int i = 0; i < n; ++i) NodeList_append(self->args, NODE_PTR(SymbType_copy(args[i])));
  self->return_type = SymbType_copy(ret);
  self->uninterpreted = uninterpreted;
  self->body = body;
  self->main_type = choose_main_type(self->args);
  return self;
}

NFunction_ptr NFunction_create_uninterpreted(int args_number, SymbType_ptr* args,
                                             SymbType_ptr return_type) {
  return nfunction_create(args_number, args, return_type, true, nullptr);
}

NFunction_ptr NFunction_create_interpreted(int args_number, SymbType_ptr* args,
                                           SymbType_ptr return_type, void* body) {
  return nfunction_create(args_number, args, return_type, false, body);
}

NFunction_ptr NFunction_copy(const NFunction_ptr self) {
  const int n = NFunction_get_args_number(self);
  // A scratch array that borrows the types from the list; the constructor copies them, so only the
  // array is freed below. With no arguments it still asks for one slot, which avoids an allocation
  // of size zero.
  SymbType_ptr* args = ALLOC(SymbType_ptr, n > 0 ? n : 1);
  int i = 0;
  for (ListIter_ptr it = NodeList_get_first_iter(self->args); !ListIter_is_end(it);
       it = ListIter_get_next(it)) {
    args[i++] = SYMB_TYPE(NodeList_get_elem_at(self->args, it));
  }
  NFunction_ptr copy = NFunction_create_uninterpreted(n, args, self->return_type);
  MMfree(args);
  return copy;
}

void NFunction_destroy(NFunction_ptr self) {
  for (ListIter_ptr it = NodeList_get_first_iter(self->args); !ListIter_is_end(it);
       it = ListIter_get_next(it)) {
    SymbType_destroy(SYMB_TYPE(NodeList_get_elem_at(self->args, it)));
  }
  NodeList_destroy(self->args);
  SymbType_destroy(self->return_type);
  if (self->main_type != nullptr) SymbType_destroy(self->main_type);
  MMfree(self);
}

int NFunction_get_args_number(const NFunction_ptr self) {
  return static_cast<int>(NodeList_get_length(self->args));
}
NodeList_ptr NFunction_get_args(const NFunction_ptr self) {
  return self->args;
}
SymbType_ptr NFunction_get_return_type(const NFunction_ptr self) {
  return self->return_type;
}
SymbType_ptr NFunction_get_main_type(const NFunction_ptr self) {
  return self->main_type;
}
bool NFunction_is_uninterpreted(const NFunction_ptr self) {
  return self->uninterpreted;
}
void* NFunction_get_body(const NFunction_ptr self) {
  return self->body;
}

// Compares arity, return type and then the argument types in order. The body and the uninterpreted
// flag play no part. The arity test must come first, because the loop watches only the end of the
// first list while stepping both.
bool NFunction_equals(const NFunction_ptr a, const NFunction_ptr b) {
  if (NFunction_get_args_number(a) != NFunction_get_args_number(b)) return false;
  if (!SymbType_equals(a->return_type, b->return_type)) return false;
  ListIter_ptr ib = NodeList_get_first_iter(b->args);
  for (ListIter_ptr ia = NodeList_get_first_iter(a->args); !ListIter_is_end(ia);
       ia = ListIter_get_next(ia), ib = ListIter_get_next(ib)) {
    if (!SymbType_equals(SYMB_TYPE(NodeList_get_elem_at(a->args, ia)),
                         SYMB_TYPE(NodeList_get_elem_at(b->args, ib)))) {
      return false;
    }
  }
  return true;
}
