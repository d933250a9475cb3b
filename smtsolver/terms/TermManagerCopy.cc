// Copying terms, symbols and sorts from another term manager into this one.
// Symbols are matched by name first; what the target lacks is made through
// the target's own makers, so family symbols and numerals land in its caches
// exactly as if they had been built there.
#include <vector>

#include "smtsolver/terms/TermManager.h"
#include "smtsolver/terms/TermVisitor.h"

namespace brox {

namespace {

using TermMap = hsh::HashMap<const Term_*, const Term_*>;

// Converts source terms, symbols and sorts into their counterparts in dst, and caches each result
// so that a shared object is converted once per callback. A TermVisitor drives visit for terms,
// while copy_symbols and copy_types call copy_symbol and copy_type directly. One instance serves
// one pair of managers, since its caches hold pointers into exactly those two.
class TermCopyCallback {
 public:
  TermCopyCallback(TermManager* dst, TypeUniverse* dst_universe, const TermManager* src,
                   const TypeUniverse* src_universe, const TermMap* subst)
      : dst(dst), dst_universe(dst_universe), src(src), subst(subst) {
    // With these entries in place copy_type returns the target's own built-in sorts at once,
    // without a lookup by name. The application marker needs an entry too, so that a compound sort
    // containing it can be rebuilt component by component.
    type_cache[src->bool_type] = dst->bool_type;
    type_cache[src->rat_type] = dst->rat_type;
    type_cache[src->int_type] = dst->int_type;
    type_cache[src->fprounding_type] = dst->fprounding_type;
    type_cache[src_universe->get_application_type()] = dst_universe->get_application_type();
  }

  VisitResult visit(const Term_* s, bool pre) {
    if (pre) {
      // A hit replaces the whole subterm: the replacement is entered as it is, neither copied nor
      // substituted again, and SKIP stops the descent. It later goes straight into argument lists
      // for dst->make_term, so the values of subst must already be terms of the target.
      if (auto it = subst->find(s); it != subst->end()) {
        term_cache[s] = it->second;
        return SKIP;
      }
      return PROCEED;
    }
    // Leaves a substituted term alone after its pre-visit. Rebuilding it would look up children
    // that may have no entry, because they were skipped.
    if (term_cache.contains(s)) return PROCEED;
    const Symbol* h = copy_symbol(s->get_symbol());
    args.clear();
    const uint64_t n = s->get_arity();
    // Relies on children being finished before their parent, as the iterator is dereferenced
    // without an end check. For f(x, x) the same copy of x is pushed twice.
    for (uint64_t i = 0; i < n; ++i) args.push_back(term_cache.find(s->get_child(i))->second);
    const Term_* copy = dst->make_term(h, args);
    term_cache[s] = copy;
    return PROCEED;
  }

  // Call this only after the visitor has handled s; a term without an entry has nothing to
  // dereference.
  const Term_* result(const Term_* s) const { return term_cache.find(s)->second; }

  // Bit-vector, array and floating-point sorts go through the target's getters, which take widths,
  // formats or already copied sorts. Only other compound sorts are assembled directly in the
  // target universe.
  const DataType* copy_type(const DataType* t) {
    if (auto it = type_cache.find(t); it != type_cache.end()) return it->second;
    const DataType* r;
    const size_t n = t->get_num_components();
    if (!t->is_simple()) {
      const DataType* head = n > 0 ? t->get_component(0) : nullptr;
      if (n == 2 && head == src->bv_type) {
        // The width comes from the source's table, which is keyed by the second component and not
        // by t itself. If that component maps to 8, the result is dst->get_bv_type(8).
        r = dst->get_bv_type(src->type_widths.find(t->get_component(1))->second);
      } else if (n == 3 && head == src->array_type) {
        const DataType* index = copy_type(t->get_component(1));
        const DataType* element = copy_type(t->get_component(2));
        r = dst->get_array_type(index, element);
      } else if (n == 2 && head == src->fp_type) {
        const TermManager::Format f = src->type_formats.find(t->get_component(1))->second;
        r = dst->get_fp_type(f.exp_width, f.mant_width);
      } else {
        // Component order must be kept because position carries meaning: make_by_family, for one,
        // reads the operand sort of an equality from component 1.
        TypeList components;
        components.reserve(n);
        for (const DataType* c : t->get_components()) components.push_back(copy_type(c));
        r = dst_universe->make_type(components);
      }
    } else {
      r = dst->get_simple_type(t->get_name(), false);
    }
    // Written after the branches, since the recursive calls above insert into type_cache too and
    // an iterator or reference held across them could go stale.
    type_cache[t] = r;
    return r;
  }

  // Tries the cheapest and most specific sources first: the cache, the target's signature, the
  // operator families, numerals, and last a plain declaration. The signature match rests on the
  // name alone, so a shared name has to mean the same symbol in both managers.
  const Symbol* copy_symbol(const Symbol* s) {
    if (auto it = symbol_cache.find(s); it != symbol_cache.end()) return it->second;
    const Symbol* r = dst->signature->get_symbol(s->get_name());
    if (r == nullptr) r = make_by_family(s);
    if (r == nullptr) {
      // Numerals carry a value that a declaration by name and sort would lose, so they are caught
      // before the two fallbacks below.
      if (auto v = src->number_values.find(s); v != src->number_values.end()) {
        r = copy_numeral(s, v->second);
      } else if (src->is_variable(s)) {
        // A bound variable the target does not know yet is recreated as a
        // variable under the same name; declaring it as a user symbol would
        // refuse the apostrophe and make quantified formulas uncopyable.
        r = dst->signature->add_symbol(s->get_name(), copy_type(s->get_type()));
      } else {
        r = dst->make_symbol(s->get_name(), copy_type(s->get_type()));
      }
    }
    symbol_cache[s] = r;
    return r;
  }

 private:
  // The value alone does not settle the numeral, so the output sort picks the maker. The value 5
  // with a bit-vector sort of width 8 becomes make_bv_number(5, 8), while with a simple sort it
  // becomes make_number(5).
  const Term_* make_numeral(const Symbol* s, const QNumber& v) {
    const DataType* o = s->get_output_type();
    if (!o->is_simple() && o->get_num_components() == 2) {
      const DataType* head = o->get_component(0);
      if (head == src->bv_type)
        return dst->make_bv_number(v, src->type_widths.find(o->get_component(1))->second);
      if (head == src->fp_type) {
        const TermManager::Format f = src->type_formats.find(o->get_component(1))->second;
        return dst->make_fp_bits_number(v, f.exp_width, f.mant_width);
      }
    }
    return dst->make_number(v);
  }
  // The target's makers return terms, so the numeral is built as a term and its symbol taken from
  // that.
  const Symbol* copy_numeral(const Symbol* s, const QNumber& v) {
    return make_numeral(s, v)->get_symbol();
  }

  // The target's symbol of the same operator and parameters, or null when s
  // belongs to no parameterised family.
  const Symbol* make_by_family(const Symbol* s) {
    auto tag_it = src->interpreted_tags.find(s);
    if (tag_it == src->interpreted_tags.end()) return nullptr;
    // Out-parameters for the is_ calls below. Their return values are ignored because the tag has
    // already chosen the family; the calls only extract its parameters.
    uint64_t a = 0, b = 0, c = 0, d = 0;
    const DataType* t1 = nullptr;
    const DataType* t2 = nullptr;
    QNumber q;
    switch (tag_it->second) {
      case SymbolTag::EQ:
        // Sorts read from a source symbol must pass through copy_type before they reach a maker of
        // dst; numeric parameters can be handed over unchanged.
        return dst->make_equality_symbol(copy_type(s->get_type()->get_component(1)));
      case SymbolTag::ITE:
        src->is_term_ite(s, &t1);
        return dst->make_term_ite_symbol(copy_type(t1));
      case SymbolTag::INT_MOD_CONGR:
        src->is_int_modular_congruence(s, &q);
        return dst->make_int_modular_congruence_symbol(q);
      case SymbolTag::FORALL:
      case SymbolTag::EXISTS:
        src->is_quantifier(tag_it->second, s, &t1);
        return dst->make_quantifier_symbol(tag_it->second, copy_type(t1));
      case SymbolTag::BV_CONCAT:
        src->is_bv_concat(s, &a, &b);
        return dst->make_bv_concat_symbol(a, b);
      case SymbolTag::BV_EXTRACT:
        src->is_bv_extract(s, &a, &b, &c);
        return dst->make_bv_extract_symbol(a, b, c);
// For families with one numeric parameter. The name is pasted into both the source's is_ query and
// the target's make_ function, so the two must share it: bv_add gives is_bv_add and
// make_bv_add_symbol.
#define COPY_W(TAG, name)  \
  case SymbolTag::TAG:     \
    src->is_##name(s, &a); \
    return dst->make_##name##_symbol(a);
        COPY_W(BV_NOT, bv_not)
        COPY_W(BV_AND, bv_and)
        COPY_W(BV_OR, bv_or)
        COPY_W(BV_XOR, bv_xor)
        COPY_W(BV_ULT, bv_ult)
        COPY_W(BV_SLT, bv_slt)
        COPY_W(BV_ULE, bv_ule)
        COPY_W(BV_SLE, bv_sle)
        COPY_W(BV_COMP, bv_comp)
        COPY_W(BV_NEG, bv_neg)
        COPY_W(BV_ADD, bv_add)
        COPY_W(BV_SUB, bv_sub)
        COPY_W(BV_MUL, bv_mul)
        COPY_W(BV_UDIV, bv_udiv)
        COPY_W(BV_SDIV, bv_sdiv)
        COPY_W(BV_UREM, bv_urem)
        COPY_W(BV_SREM, bv_srem)
        COPY_W(BV_LSHL, bv_lshl)
        COPY_W(BV_LSHR, bv_lshr)
        COPY_W(BV_ASHR, bv_ashr)
        COPY_W(INT_FROM_UBV, int_from_ubv)
        COPY_W(INT_FROM_SBV, int_from_sbv)
        COPY_W(INT_TO_BV, int_to_bv)
#undef COPY_W
#define COPY_AW(TAG, name)     \
  case SymbolTag::TAG:         \
    src->is_##name(s, &a, &b); \
    return dst->make_##name##_symbol(a, b);
        COPY_AW(BV_ROL, bv_rotate_left)
        COPY_AW(BV_ROR, bv_rotate_right)
        COPY_AW(BV_ZEXT, bv_zero_extend)
        COPY_AW(BV_SEXT, bv_sign_extend)
        COPY_AW(FP_EQ, fp_equal)
        COPY_AW(FP_LT, fp_lt)
        COPY_AW(FP_LE, fp_le)
        COPY_AW(FP_NEG, fp_neg)
        COPY_AW(FP_ADD, fp_add)
        COPY_AW(FP_SUB, fp_sub)
        COPY_AW(FP_MUL, fp_mul)
        COPY_AW(FP_DIV, fp_div)
        COPY_AW(FP_SQRT, fp_sqrt)
        COPY_AW(FP_ABS, fp_abs)
        COPY_AW(FP_MIN, fp_min)
        COPY_AW(FP_MAX, fp_max)
        COPY_AW(FP_ROUND_TO_INT, fp_round_to_int)
        COPY_AW(FP_ISNAN, fp_isnan)
        COPY_AW(FP_ISINF, fp_isinf)
        COPY_AW(FP_ISZERO, fp_iszero)
        COPY_AW(FP_ISSUBNORMAL, fp_issubnormal)
        COPY_AW(FP_ISNORMAL, fp_isnormal)
        COPY_AW(FP_ISNEG, fp_isneg)
        COPY_AW(FP_ISPOS, fp_ispos)
        COPY_AW(FP_AS_IEEEBV, fp_as_ieeebv)
        COPY_AW(FP_FROM_IEEEBV, fp_from_ieeebv)
#undef COPY_AW
      case SymbolTag::FP_FROM_SBV:
        src->is_fp_from_sbv(s, &a, &b, &c);
        return dst->make_fp_from_sbv_symbol(a, b, c);
      case SymbolTag::FP_FROM_UBV:
        src->is_fp_from_ubv(s, &a, &b, &c);
        return dst->make_fp_from_ubv_symbol(a, b, c);
      case SymbolTag::FP_TO_BV:
        src->is_fp_to_bv(s, &a, &b, &c);
        return dst->make_fp_to_bv_symbol(a, b, c);
      case SymbolTag::FP_CAST:
        src->is_fp_cast(s, &a, &b, &c, &d);
        return dst->make_fp_cast_symbol(a, b, c, d);
      case SymbolTag::ARRAY_READ:
        src->is_array_read(s, &t1, &t2);
        return array_symbol(&TermManager::make_array_read_symbol, t1, t2);
      case SymbolTag::ARRAY_WRITE:
        src->is_array_write(s, &t1, &t2);
        return array_symbol(&TermManager::make_array_write_symbol, t1, t2);
      case SymbolTag::ARRAY_CONST:
        src->is_array_const(s, &t1, &t2);
        return array_symbol(&TermManager::make_array_const_symbol, t1, t2);
      // A tagged symbol without a parameterised family ends here, and copy_symbol goes on to its
      // remaining fallbacks.
      default:
        return nullptr;
    }
  }

  // Shared by the three array operators, which differ only in the member function passed as maker.
  // Both sorts arrive as source sorts and are copied here.
  const Symbol* array_symbol(const Symbol* (TermManager::*maker)(const DataType*, const DataType*),
                             const DataType* index, const DataType* element) {
    const DataType* i = copy_type(index);
    const DataType* e = copy_type(element);
    return (dst->*maker)(i, e);
  }

  TermManager* dst;
  TypeUniverse* dst_universe;
  const TermManager* src;
  // Not owned: the caller's map has to outlive the callback.
  const TermMap* subst;
  TermMap term_cache;
  hsh::HashMap<const DataType*, const DataType*> type_cache;
  hsh::HashMap<const Symbol*, const Symbol*> symbol_cache;
  TermList args;
};

}  // namespace

const Term_* TermManager::copy_term_with_subst(const TermManager* source, const Term_* t,
                                               const TermMap& subst) {
  // If t itself is a key of subst, the result is simply its replacement. The map is only borrowed,
  // for the length of this call.
  TermCopyCallback callback(this, universe, source, source->universe, &subst);
  TermVisitor<TermCopyCallback> visitor(callback, true);
  visitor.visit(t, false);
  return callback.result(t);
}

const Term_* TermManager::copy_term(const TermManager* source, const Term_* t) {
  const TermMap empty;
  return copy_term_with_subst(source, t, empty);
}

void TermManager::copy_terms(const TermManager* source, const TermList& terms, TermList& out,
                             bool use_subst_bits) {
  if (terms.empty()) return;
  const TermMap empty;
  // One callback serves the whole list, so subterms, symbols and sorts shared between the terms
  // reuse the same cache entries.
  TermCopyCallback callback(this, universe, source, source->universe, &empty);
  TermVisitor<TermCopyCallback> visitor(callback, true, use_subst_bits ? &subst_bits : nullptr);
  for (const Term_* t : terms) {
    visitor.visit(t, true);
    // Results are appended in input order and out is not cleared, so a term listed twice gives two
    // equal pointers.
    out.push_back(callback.result(t));
  }
}

void TermManager::copy_symbols(const TermManager* source, const std::vector<const Symbol*>& symbols,
                               std::vector<const Symbol*>& out) {
  if (symbols.empty()) return;
  const TermMap empty;
  // No terms are visited here, so the empty substitution only satisfies the constructor. The
  // shared callback still lets symbols with common sorts reuse type_cache.
  TermCopyCallback callback(this, universe, source, source->universe, &empty);
  for (const Symbol* s : symbols) out.push_back(callback.copy_symbol(s));
}

void TermManager::copy_types(const TermManager* source, const TypeList& types, TypeList& out) {
  if (types.empty()) return;
  const TermMap empty;
  TermCopyCallback callback(this, universe, source, source->universe, &empty);
  for (const DataType* t : types) out.push_back(callback.copy_type(t));
}

}  // namespace brox
