// The definition inliner: learns equalities "variable = expression" from a
// flattened formula and substitutes them back, so that variables disappear.
// The result keeps the inlined formula apart from the equalities used and
// the invariant assignments found.
#ifndef KORVU_CORE_SEXP_SEXP_INLINER_H
#define KORVU_CORE_SEXP_SEXP_INLINER_H

#include <cstdint>

#include "korvu/core/node/node.h"
#include "korvu/core/set/Set.h"
#include "korvu/core/utils/assoc.h"

// Offers the inliner through opaque handles: callers hold pointers to incomplete types and work
// only through these functions. An inliner is made over a symbol table, can be given equalities,
// invariants and blacklisted names, and is then run on an expression. SexpInliner_inline answers
// with a separate result object that has its own getters and destroy function, while
// SexpInliner_inline_no_learning returns a bare node.
typedef struct SexpInliner_TAG* SexpInliner_ptr;
typedef struct InlineRes_TAG* InlineRes_ptr;
typedef struct SymbTable_TAG* SymbTable_ptr;
// The cast checks nothing, so x must really point to an inliner.
#define SEXP_INLINER(x) (reinterpret_cast<SexpInliner_ptr>(x))

// fixpoint_limit is unsigned: a negative argument converts to a huge limit, -1 becoming 2^64 - 1.
SexpInliner_ptr SexpInliner_create(SymbTable_ptr st, const uint64_t fixpoint_limit);
SexpInliner_ptr SexpInliner_copy(const SexpInliner_ptr self);
void SexpInliner_destroy(SexpInliner_ptr self);

void SexpInliner_clear_equivalences(SexpInliner_ptr self);
void SexpInliner_clear_invariants(SexpInliner_ptr self);
void SexpInliner_clear_blacklist(SexpInliner_ptr self);
// In these getters const applies to the pointer, not to the object behind it, so the signature
// does not promise an unchanged inliner.
SymbTable_ptr SexpInliner_get_symb_table(const SexpInliner_ptr self);
hash_ptr SexpInliner_get_var2expr_hash(const SexpInliner_ptr self);
hash_ptr SexpInliner_get_var2invar_hash(const SexpInliner_ptr self);

bool SexpInliner_force_equivalence(SexpInliner_ptr self, node_ptr var, node_ptr expr);
bool SexpInliner_force_equivalences(SexpInliner_ptr self, Set_t equivalences);
bool SexpInliner_force_invariant(SexpInliner_ptr self, node_ptr var, node_ptr expr);
bool SexpInliner_force_invariants(SexpInliner_ptr self, Set_t invars);
void SexpInliner_blacklist_name(SexpInliner_ptr self, node_ptr var);

InlineRes_ptr SexpInliner_inline(SexpInliner_ptr self, node_ptr expr, bool* changed);
node_ptr SexpInliner_inline_no_learning(SexpInliner_ptr self, node_ptr expr, bool* changed);

void InlineRes_destroy(InlineRes_ptr self);
node_ptr InlineRes_get_original_expr(const InlineRes_ptr self);
node_ptr InlineRes_get_inlined_expr(const InlineRes_ptr self);
Set_t InlineRes_get_equivalences(const InlineRes_ptr self);
Set_t InlineRes_get_invariants(const InlineRes_ptr self);
node_ptr InlineRes_get_equivalences_expr(const InlineRes_ptr self);
node_ptr InlineRes_get_invariant_expr(const InlineRes_ptr self);
node_ptr InlineRes_get_result(const InlineRes_ptr self);
node_ptr InlineRes_get_result_unique(const InlineRes_ptr self);

#endif
