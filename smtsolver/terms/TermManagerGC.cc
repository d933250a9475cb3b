// Garbage collection of a term manager. The caller names the roots; what they
// reach survives unchanged (address, identifier, name). Every cache of the
// manager is pruned before the bank, the signature and the universe free the
// rest, so no member ever points at a freed object.
#include <vector>

#include "smtsolver/terms/TermManager.h"
#include "smtsolver/terms/TermVisitor.h"

namespace brox {

namespace {

using LiveSymbols = hsh::HashSet<const Symbol*>;
using LiveSorts = hsh::HashSet<const DataType*>;

// Grows the bit vector on demand, at least doubling it so that rising identifiers do not resize it
// each time. With size 8, identifier 9 gives max(10, 16) = 16 and identifier 40 gives max(41, 16)
// = 41.
void mark_term(std::vector<bool>& marks, uint64_t id) {
  if (id >= marks.size()) marks.resize(std::max<uint64_t>(id + 1, 2 * marks.size()), false);
  marks[id] = true;
}

}  // namespace

// Adds t and everything it is built from. A sort already in live is taken to have its components
// there too, so inserting a compound sort into the set by other means would leave its components
// unprotected.
void TermManager::gc_insert_tps(const DataType* t, LiveSorts& live) {
  if (!live.insert(t).second) return;
  // Only compound sorts have components; the recursion stops at sorts
  // already in the set, so each sort is expanded once per collection.
  for (const DataType* c : t->get_components()) gc_insert_tps(c, live);
}

// For maps whose key is the symbol or sort that may die. An empty live set skips the lookup and
// erases every entry; erase returns the next iterator, so the loop advances only on kept ones.
template <class K, class M>
void TermManager::gc_clear_tbl_key(M& map, const hsh::HashSet<K>& live) {
  for (auto it = map.begin(); it != map.end();) {
    if (!live.empty() && live.contains(hsh::GetKey_pair{}(*it)))
      ++it;
    else
      it = map.erase(it);
  }
}

// The counterpart for maps that lead from parameters or a name to a symbol or sort. Here the
// mapped pointer decides, as the key says nothing about liveness.
template <class K, class M>
void TermManager::gc_clear_tbl_value(M& map, const hsh::HashSet<K>& live) {
  for (auto it = map.begin(); it != map.end();) {
    if (!live.empty() && live.contains(it->second))
      ++it;
    else
      it = map.erase(it);
  }
}

namespace {

// Sets of symbols are keyed by the symbol itself.
template <class S>
void clear_set(S& set, const LiveSymbols& live) {
  for (auto it = set.begin(); it != set.end();) {
    if (!live.empty() && live.contains(*it))
      ++it;
    else
      it = set.erase(it);
  }
}

// Records what the visitor reaches. It holds references to the local sets of gc and so must not
// outlive that call; gc supplies gc_insert_tps through insert_sort.
struct GcVisitorCallback {
  std::vector<bool>& terms;
  LiveSymbols& symbols;
  LiveSorts& sorts;
  void (*insert_sort)(const DataType*, LiveSorts&);

  VisitResult visit(const Term_* t, bool pre) {
    if (pre) {
      mark_term(terms, t->get_id());
      // The sort is expanded only when the symbol is new. This needs a rule kept throughout gc:
      // whoever puts a symbol into the set also inserts its sort, or that sort would be missed
      // here.
      if (symbols.insert(t->get_symbol()).second) insert_sort(t->get_symbol()->get_type(), sorts);
    }
    return PROCEED;
  }
};

}  // namespace

// Works in three phases: collect the live terms, symbols and sorts, prune the manager's tables
// against them, then free the rest. Built-ins are kept even when all three root lists are empty.
// Pointers to anything not reached from the roots or built-ins must not be used afterwards.
void TermManager::gc(const std::vector<const Term_*>& terms,
                     const std::vector<const Symbol*>& symbols,
                     const std::vector<const DataType*>& types) {
  std::vector<bool> live_terms;
  LiveSymbols live_symbols;
  LiveSorts live_sorts;
  GcVisitorCallback callback{live_terms, live_symbols, live_sorts, &TermManager::gc_insert_tps};
  TermVisitor<GcVisitorCallback> visitor(callback, true);

  // The built-in sorts themselves, not their components (they have none but
  // the marker, which is listed too).
  for (const DataType* t : {bool_type, rat_type, int_type, array_type, bv_type, fprounding_type,
                            fp_type, universe->get_application_type()})
    live_sorts.insert(t);

  // The manager refers to these symbols through its own members, so they count as roots whether or
  // not a term uses them. A new built-in symbol member has to be added here as well.
  for (const Symbol* s : {true_symbol,
                          false_symbol,
                          and_symbol,
                          or_symbol,
                          not_symbol,
                          iff_symbol,
                          rat_equal_symbol,
                          rat_leq_symbol,
                          rat_plus_symbol,
                          rat_times_symbol,
                          rat_divide_symbol,
                          int_equal_symbol,
                          int_leq_symbol,
                          int_plus_symbol,
                          int_times_symbol,
                          floor_symbol,
                          fprounding_even_symbol,
                          fprounding_zero_symbol,
                          fprounding_plus_inf_symbol,
                          fprounding_minus_inf_symbol,
                          pi_symbol,
                          exp_symbol,
                          sin_symbol,
                          log_symbol,
                          pow_symbol,
                          asin_symbol}) {
    live_symbols.insert(s);
    gc_insert_tps(s->get_type(), live_sorts);
  }
  // Marked by hand, without the visitor, so the term, its symbol and its sort each need their own
  // step.
  for (const Term_* t : {true_term, false_term}) {
    mark_term(live_terms, t->get_id());
    live_symbols.insert(t->get_symbol());
    gc_insert_tps(t->get_symbol()->get_type(), live_sorts);
  }
  for (const Term_* t : terms) visitor.visit(t, false);
  // A symbol given as a root survives even if no live term contains it, and its sort has to
  // survive with it.
  for (const Symbol* s : symbols) {
    live_symbols.insert(s);
    gc_insert_tps(s->get_type(), live_sorts);
  }
  for (const DataType* t : types) gc_insert_tps(t, live_sorts);

  // Sort maps.
  gc_clear_tbl_value(width_types, live_sorts);
  // The copying code looks up type_widths by a component of the bit-vector sort. Such keys stay
  // because gc_insert_tps also marks the components of a live sort. The same holds for
  // type_formats.
  gc_clear_tbl_key(type_widths, live_sorts);
  gc_clear_tbl_value(format_types, live_sorts);
  gc_clear_tbl_key(type_formats, live_sorts);
  gc_clear_tbl_value(simple_types, live_sorts);

  // Symbol maps.
  gc_clear_tbl_key(interpreted_tags, live_symbols);
  clear_set(equality_symbol_set, live_symbols);
  gc_clear_tbl_value(equality_symbols, live_symbols);
  clear_set(term_ite_symbol_set, live_symbols);
  gc_clear_tbl_value(term_ite_symbols, live_symbols);
  // Its keys point into number_values, so it goes before that is pruned;
  // make_number refills it for surviving numerals.
  number_cache.clear(false);
  // Emptied as a whole, not filtered by liveness, so no entry needs checking.
  bv_numeral_cache.clear(false);
  gc_clear_tbl_key(number_values, live_symbols);
  gc_clear_tbl_value(int_mod_congr_symbols, live_symbols);
  gc_clear_tbl_key(int_mod_congr_moduli, live_symbols);

  gc_clear_tbl_key(bv_concat_indices, live_symbols);
  gc_clear_tbl_value(bv_concat_symbols, live_symbols);
  gc_clear_tbl_key(bv_extract_indices, live_symbols);
  gc_clear_tbl_value(bv_extract_symbols, live_symbols);
// Each family has two tables: keyed leads from symbol to parameters, valued from parameters to
// symbol. Both must be pruned together. If a dead bv_add symbol of width 8 left only
// bv_add_widths, bv_add_symbols would still lead from 8 to the freed object.
#define GC_PAIR(keyed, valued)           \
  gc_clear_tbl_key(keyed, live_symbols); \
  gc_clear_tbl_value(valued, live_symbols)
  GC_PAIR(bv_not_widths, bv_not_symbols);
  GC_PAIR(bv_and_widths, bv_and_symbols);
  GC_PAIR(bv_or_widths, bv_or_symbols);
  GC_PAIR(bv_xor_widths, bv_xor_symbols);
  GC_PAIR(bv_ult_widths, bv_ult_symbols);
  GC_PAIR(bv_slt_widths, bv_slt_symbols);
  GC_PAIR(bv_ule_widths, bv_ule_symbols);
  GC_PAIR(bv_sle_widths, bv_sle_symbols);
  GC_PAIR(bv_comp_widths, bv_comp_symbols);
  GC_PAIR(bv_neg_widths, bv_neg_symbols);
  GC_PAIR(bv_add_widths, bv_add_symbols);
  GC_PAIR(bv_sub_widths, bv_sub_symbols);
  GC_PAIR(bv_mul_widths, bv_mul_symbols);
  GC_PAIR(bv_udiv_widths, bv_udiv_symbols);
  GC_PAIR(bv_sdiv_widths, bv_sdiv_symbols);
  GC_PAIR(bv_urem_widths, bv_urem_symbols);
  GC_PAIR(bv_srem_widths, bv_srem_symbols);
  GC_PAIR(bv_lshl_widths, bv_lshl_symbols);
  GC_PAIR(bv_lshr_widths, bv_lshr_symbols);
  GC_PAIR(bv_ashr_widths, bv_ashr_symbols);
  GC_PAIR(bv_rotate_left_indices, bv_rotate_left_symbols);
  GC_PAIR(bv_rotate_right_indices, bv_rotate_right_symbols);
  GC_PAIR(bv_zero_extend_indices, bv_zero_extend_symbols);
  GC_PAIR(bv_sign_extend_indices, bv_sign_extend_symbols);
  // These maps are pruned by value only, because they lead to the symbol and have no symbol-keyed
  // partner in this list.
  gc_clear_tbl_value(array_read_symbols, live_symbols);
  gc_clear_tbl_value(array_write_symbols, live_symbols);
  gc_clear_tbl_value(array_const_symbols, live_symbols);
  GC_PAIR(fp_equal_formats, fp_equal_symbols);
  GC_PAIR(fp_lt_formats, fp_lt_symbols);
  GC_PAIR(fp_le_formats, fp_le_symbols);
  GC_PAIR(fp_neg_formats, fp_neg_symbols);
  GC_PAIR(fp_add_formats, fp_add_symbols);
  GC_PAIR(fp_sub_formats, fp_sub_symbols);
  GC_PAIR(fp_mul_formats, fp_mul_symbols);
  GC_PAIR(fp_div_formats, fp_div_symbols);
  GC_PAIR(fp_sqrt_formats, fp_sqrt_symbols);
  GC_PAIR(fp_abs_formats, fp_abs_symbols);
  GC_PAIR(fp_min_formats, fp_min_symbols);
  GC_PAIR(fp_max_formats, fp_max_symbols);
  GC_PAIR(fp_isnan_formats, fp_isnan_symbols);
  GC_PAIR(fp_isinf_formats, fp_isinf_symbols);
  GC_PAIR(fp_iszero_formats, fp_iszero_symbols);
  GC_PAIR(fp_issubnormal_formats, fp_issubnormal_symbols);
  GC_PAIR(fp_isnormal_formats, fp_isnormal_symbols);
  GC_PAIR(fp_isneg_formats, fp_isneg_symbols);
  GC_PAIR(fp_ispos_formats, fp_ispos_symbols);
  GC_PAIR(fp_cast_formats, fp_cast_symbols);
  GC_PAIR(fp_round_to_int_formats, fp_round_to_int_symbols);
  GC_PAIR(fp_to_bv_formats, fp_to_bv_symbols);
  GC_PAIR(fp_from_ubv_formats, fp_from_ubv_symbols);
  GC_PAIR(fp_from_sbv_formats, fp_from_sbv_symbols);
  GC_PAIR(fp_as_ieeebv_formats, fp_as_ieeebv_symbols);
  GC_PAIR(fp_from_ieeebv_formats, fp_from_ieeebv_symbols);
  GC_PAIR(int_to_bv_widths, int_to_bv_symbols);
  GC_PAIR(int_from_sbv_widths, int_from_sbv_symbols);
  GC_PAIR(int_from_ubv_widths, int_from_ubv_symbols);
#undef GC_PAIR
  clear_set(forall_symbol_set, live_symbols);
  clear_set(exists_symbol_set, live_symbols);
  gc_clear_tbl_value(forall_symbols, live_symbols);
  gc_clear_tbl_value(exists_symbols, live_symbols);

  // Frees users before what they use: terms refer to symbols, and symbols refer to sorts. All
  // three calls rely on the live sets being complete, so nothing may be marked after this point.
  term_bank->remove_unseen(live_terms);
  signature->gc(live_symbols);
  universe->gc(live_sorts);
}

void TermManager::free_symbol(const Symbol* s) {
  // The cache is emptied in full before the signature drops the symbol, with no search for a
  // particular entry.
  bv_numeral_cache.clear(false);
  signature->remove_symbol(s->get_name());
}

void TermManager::free_type(const DataType* t) {
  // The table of simple sorts is keyed by name, and the name is read from t, so this must happen
  // before the universe removes the sort. Compound sorts skip the step, as the table is indexed by
  // simple sorts' names.
  if (t->is_simple()) simple_types.erase(t->get_name());
  universe->remove_type(t);
}

}  // namespace brox
