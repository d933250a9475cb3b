// Reading values from, and writing values into, the model store's congruence
// closure: a term's value is found bottom-up, every subterm replaced by its
// class representative (a value whenever the class holds one) and every
// operator re-applied to the values of its arguments.
#include <algorithm>
#include <sstream>
#include <vector>

#include "smtsolver/dpll/InterfaceEquality.h"
#include "smtsolver/dpll/TheoryManager.h"
#include "smtsolver/euf/Solver.h"
#include "smtsolver/foundation/BVNumber.h"
#include "smtsolver/foundation/IEEEFloat.h"
#include "smtsolver/foundation/Logger.h"
#include "smtsolver/operations/TermNormalizer.h"
#include "smtsolver/operations/TermSimplifications.h"
#include "smtsolver/preprocessing/ArithEncoders.h"
#include "smtsolver/preprocessing/ModelStore.h"
#include "smtsolver/terms/TermManager.h"

namespace brox {

namespace {

// The cells of an array value are ordered by their index's symbol, then by
// the index term itself (terms of one symbol, such as divisions by zero):
// smallest first as printed, largest first inside the store.
bool index_lt(const Term_* p, const Term_* q) {
  const uint64_t ps = p->get_symbol()->get_id();
  const uint64_t qs = q->get_symbol()->get_id();
  if (ps != qs) return ps < qs;
  return p->get_id() < q->get_id();
}

bool cell_before(ArrayOrder order, const Term_* p, const Term_* q) {
  return order == ArrayOrder::printed ? index_lt(p, q) : index_lt(q, p);
}

// The number of values of a bit-vector index sort when `writes` cells
// written apart from the constant's element could hold as many indices as
// that element (every value listable then), else 0. Below that the
// constant's element is the one most indices hold, a property of the
// function whatever chain of writes made it.
uint64_t contested_sort_size(TermManager* mgr, const DataType* sort, size_t writes) {
  if (!termsimpl::is_bv_sort(mgr, sort)) return 0;
  const uint64_t width = mgr->get_width_from_type(sort->get_component(1));
  if (width >= 32) return 0;
  const uint64_t n = uint64_t(1) << width;
  return n <= 2 * static_cast<uint64_t>(writes) ? n : 0;
}

// The element of the constant array in a function's one form over a finite
// index sort: the element most indices hold, the smallest term among equals.
// Over such a sort the constant's element of a chain says nothing by itself
// (writes at every index hide it), so two chains of one function could
// otherwise keep two constants. `cells` are the written cells (one per
// index), `element` the constant's; the indices the constant covers are
// added to `cells` when another element is chosen.
const Term_* majority_element(TermManager* mgr, const DataType* index_sort,
                              std::vector<std::pair<const Term_*, const Term_*>>& cells,
                              const Term_* element) {
  const uint64_t n = contested_sort_size(mgr, index_sort, cells.size());
  if (n == 0) return element;
  // An index that is no numeral cannot be told from the others.
  const auto numeral = [mgr](const auto& cell) { return termsimpl::is_numeral(mgr, cell.first); };
  if (!std::all_of(cells.begin(), cells.end(), numeral)) return element;
  hsh::HashMap<const Term_*, uint64_t> held;
  held[element] = n - cells.size();
  for (const auto& cell : cells) ++held[cell.second];
  const Term_* best = element;
  uint64_t most = held[element];
  for (const auto& [e, count] : held) {
    if (count > most || (count == most && e->get_id() < best->get_id())) {
      best = e;
      most = count;
    }
  }
  if (best == element) return element;
  hsh::HashSet<const Term_*> written;
  for (const auto& cell : cells) written.insert(cell.first);
  const uint64_t width = mgr->get_width_from_type(index_sort->get_component(1));
  for (uint64_t i = 0; i < n; ++i) {
    const Term_* index = mgr->make_bv_number(static_cast<int32_t>(i), width);
    if (!written.contains(index)) cells.push_back({index, element});
  }
  return best;
}

// Decides the operators whose value the model fixes beyond the standard
// simplifier: division by zero, min and max of zeros, equality of abstract
// constants; installed for the time of one evaluation.
class ModelTermSimplifier : public TermSimplifier {
 public:
  ModelTermSimplifier(TermManager* mgr, Configuration::Theory* settings,
                      hsh::HashSet<const Term_*>* canonical,
                      hsh::HashMap<const Term_*, ArrayChainEnd>* ends)
      : mgr(mgr), settings(settings), canonical(canonical), ends(*ends), previous(mgr->simplifier) {
    mgr->simplifier = this;
  }
  ~ModelTermSimplifier() override { mgr->simplifier = previous; }
  ModelTermSimplifier(const ModelTermSimplifier&) = delete;
  ModelTermSimplifier& operator=(const ModelTermSimplifier&) = delete;

  const Term_* operator()(const Symbol* s, const TermList& a) override {
    const SymbolTag::tag tag = mgr->get_tag(s);
    if (const Term_* r = div_by_zero(tag, a)) return r;
    if (const Term_* r = real_div_by_zero(s, a)) return r;
    if (const Term_* r = minmax_of_zeros(tag, a)) return r;
    if (const Term_* r = read_of_value(s, a)) return r;
    if (const Term_* r = write_of_values(s, a)) return r;
    if (tag == SymbolTag::EQ && a[0]->get_symbol()->get_name()[0] == '@' &&
        a[1]->get_symbol()->get_name()[0] == '@') {
      return a[0]->get_symbol() == a[1]->get_symbol() ? mgr->true_term : mgr->false_term;
    }
    // Rounding modes are no numerals, so the standard rules leave an
    // equality of two of them standing: a model must decide it.
    if (tag == SymbolTag::EQ && a[0]->get_type() == mgr->fprounding_type &&
        termsimpl::is_value(mgr, a[0], true) && termsimpl::is_value(mgr, a[1], true)) {
      return a[0] == a[1] ? mgr->true_term : mgr->false_term;
    }
    // Choice: without a previous simplifier the term is made as it is.
    return previous != nullptr ? (*previous)(s, a) : nullptr;
  }

 private:
  const Term_* div_by_zero(SymbolTag::tag tag, const TermList& a) {
    if (settings == nullptr || settings->bv.div_by_zero_mode != 0) return nullptr;
    if (tag != SymbolTag::BV_UDIV && tag != SymbolTag::BV_SDIV && tag != SymbolTag::BV_UREM &&
        tag != SymbolTag::BV_SREM) {
      return nullptr;
    }
    if (!termsimpl::is_numeral(mgr, a[1]) || !termsimpl::numeral_value(mgr, a[1]).is_zero()) {
      return nullptr;
    }
    if (tag == SymbolTag::BV_UREM || tag == SymbolTag::BV_SREM) return a[0];
    const uint64_t w = mgr->get_width_from_type(a[1]->get_type()->get_component(1));
    QNumber ones;
    BVNumber::pow2(static_cast<unsigned long>(w), ones);
    ones = ones - QNumber(1);
    const Term_* all_ones = mgr->make_bv_number(ones, w);
    if (tag == SymbolTag::BV_UDIV) return all_ones;
    const Term_* sign = mgr->make_bv_extract(w - 1, w - 1, a[0]);
    if (!termsimpl::is_numeral(mgr, sign)) return nullptr;
    return termsimpl::numeral_value(mgr, sign).is_zero() ? all_ones : mgr->make_bv_neg(all_ones);
  }

  // Two values other than arrays are equal exactly when they are one term.
  bool is_plain_value(const Term_* t) const {
    return !termsimpl::is_array_sort(mgr, t->get_type()) && termsimpl::is_value(mgr, t, true);
  }

  // A read at a value index of a constant array under writes at value
  // indices: the cell's value. Abstract indices are beyond the standard
  // simplifier, which cannot tell them apart.
  const Term_* read_of_value(const Symbol* s, const TermList& a) {
    if (!mgr->is_array_read(s) || !is_plain_value(a[1])) return nullptr;
    const Term_* t = a[0];
    while (mgr->is_array_write(t->get_symbol())) {
      if (t->get_child(1) == a[1]) return t->get_child(2);
      if (!is_plain_value(t->get_child(1))) return nullptr;
      t = t->get_child(0);
    }
    return mgr->is_array_const(t->get_symbol()) ? t->get_child(0) : nullptr;
  }

  // A write of a value into an array value: a write that changes no cell,
  // or that other writes order differently, names the same array.
  const Term_* write_of_values(const Symbol* s, const TermList& a) {
    if (!mgr->is_array_write(s)) return nullptr;
    // A write over an array already canonical takes its place in the chain
    // without the chain being checked and sorted again.
    if (canonical->contains(a[0])) {
      const bool known = canonical->contains(a[2]);
      if (!termsimpl::is_value(mgr, a[1], true) ||
          !(known || termsimpl::is_value(mgr, a[2], true))) {
        return nullptr;
      }
      if (!known && termsimpl::is_array_sort(mgr, a[2]->get_type())) {
        return canonical_array_value(mgr, mgr->do_make_term(s, a), canonical, ArrayOrder::store);
      }
      return insert_cell(s, a[0], a[1], a[2]);
    }
    if (!termsimpl::is_value(mgr, a[0], true) || !termsimpl::is_value(mgr, a[1], true) ||
        !termsimpl::is_value(mgr, a[2], true)) {
      return nullptr;
    }
    return canonical_array_value(mgr, mgr->do_make_term(s, a), canonical, ArrayOrder::store);
  }

  // The canonical array `base` with the cell at `index` set to `element`
  // (itself canonical): the writes ordered before the index are rebuilt over
  // the rest of the chain, the old write at the index dropped, and the new
  // one left out where it gives the constant's own element. Every write
  // built heads a canonical chain and is recorded as one.
  const Term_* insert_cell(const Symbol* write, const Term_* base, const Term_* index,
                           const Term_* element) {
    above.clear();
    const Term_* t = base;
    for (; mgr->is_array_write(t->get_symbol()) &&
           cell_before(ArrayOrder::store, t->get_child(1), index);
         t = t->get_child(0)) {
      above.push_back(t);
    }
    if (mgr->is_array_write(t->get_symbol()) && t->get_child(1) == index) t = t->get_child(0);
    const ChainEnd end = chain_end(t);
    const Term_* bottom = end.bottom;
    const size_t writes = above.size() + end.writes + (element != bottom->get_child(0) ? 1 : 0);
    // Where the cells may outnumber the constant's, the constant itself
    // may change: the chain is made canonical whole.
    if (contested_sort_size(mgr, index->get_type(), writes) != 0) {
      return canonical_array_value(mgr, mgr->do_make_term(write, TermList{base, index, element}),
                                   canonical, ArrayOrder::store);
    }
    const Term_* result = t;
    if (element != bottom->get_child(0)) {
      result = mgr->do_make_term(write, TermList{t, index, element});
      canonical->insert(result);
    }
    for (size_t k = above.size(); k-- > 0;) {
      const Term_* w = above[k];
      result = mgr->do_make_term(write, TermList{result, w->get_child(1), w->get_child(2)});
      canonical->insert(result);
    }
    return result;
  }

  // The constant array under a chain of writes and the number of writes
  // above it. A chain's suffixes are met again and again while the
  // evaluations build its writes, so the walk stops at the first suffix
  // already known and records the writes above.
  using ChainEnd = ArrayChainEnd;
  ChainEnd chain_end(const Term_* t) {
    above_bottom.clear();
    ChainEnd end{nullptr, 0};
    const Term_* u = t;
    for (; mgr->is_array_write(u->get_symbol()); u = u->get_child(0)) {
      auto hit = ends.find(u);
      if (hit != ends.end()) {
        end = hit->second;
        break;
      }
      above_bottom.push_back(u);
    }
    if (end.bottom == nullptr) end.bottom = u;
    for (size_t k = above_bottom.size(); k-- > 0;) {
      ++end.writes;
      ends.insert({above_bottom[k], end});
    }
    return end;
  }

  // A real quotient by zero takes the value the encoding gives it, that of
  // the division function at the dividend's value: a number wherever the
  // function's table has one, the same for equal dividends. Reading the
  // quotient's own class instead missed whenever the dividend's value was
  // found otherwise than the table's key (a product made exact).
  const Term_* real_div_by_zero(const Symbol* s, const TermList& a) {
    if (s != mgr->rat_divide_symbol || a.size() != 2) return nullptr;
    if (!termsimpl::is_numeral(mgr, a[1]) || !termsimpl::numeral_value(mgr, a[1]).is_zero()) {
      return nullptr;
    }
    if (!termsimpl::is_numeral(mgr, a[0])) return nullptr;
    const Symbol* f = division_by_zero_function(mgr);
    // No formula divides by zero: any quotient by zero is free, 0 as where
    // the function's table has no entry.
    if (f == nullptr) return mgr->make_number(0);
    return mgr->make_uninterpreted_function(f, {a[0]});
  }

  const Term_* minmax_of_zeros(SymbolTag::tag tag, const TermList& a) {
    if (settings == nullptr || (tag != SymbolTag::FP_MIN && tag != SymbolTag::FP_MAX)) {
      return nullptr;
    }
    const int mode = settings->fp.minmax_zero_mode;
    if (mode == 4 || !termsimpl::is_numeral(mgr, a[0]) || !termsimpl::is_numeral(mgr, a[1])) {
      return nullptr;
    }
    const IEEEFloat::format f = *mgr->get_fp_format(a[0]->get_type());
    const IEEEFloat x = IEEEFloat::from_bits(termsimpl::numeral_value(mgr, a[0]), f);
    const IEEEFloat y = IEEEFloat::from_bits(termsimpl::numeral_value(mgr, a[1]), f);
    if (!x.is_zero() || !y.is_zero()) return nullptr;
    const bool negative = x.get_sign();
    switch (mode) {
      case 0:
        if (tag == SymbolTag::FP_MIN) return negative ? a[0] : a[1];
        return negative ? a[1] : a[0];
      case 1:
        return negative ? a[1] : a[0];
      case 2:
        return a[0];
      default:
        return a[1];
    }
  }

  TermManager* mgr;
  Configuration::Theory* settings;
  hsh::HashSet<const Term_*>* canonical;
  hsh::HashMap<const Term_*, ChainEnd>& ends;
  TermSimplifier* previous;
  TermList above;
  TermList above_bottom;
};

// The symbol of an abstract constant "@m" of the sort, skipping names used
// by other sorts.
const Symbol* get_abstract(TermManager* mgr, const DataType* sort, int32_t& m) {
  for (;;) {
    const std::string name = "@" + std::to_string(m);
    const Symbol* s = mgr->signature->get_symbol(name.c_str());
    if (s == nullptr || s->get_output_type() == sort) return mgr->make_symbol(name, sort);
    ++m;
  }
}

}  // namespace

const Term_* canonical_array_value(TermManager* mgr, const Term_* value,
                                   hsh::HashSet<const Term_*>* canonical, ArrayOrder order) {
  if (canonical != nullptr && canonical->contains(value)) return value;
  if (!termsimpl::is_array_sort(mgr, value->get_type()) || !termsimpl::is_value(mgr, value, true)) {
    return value;
  }
  auto canonical_element = [mgr, canonical, order](const Term_* e) {
    return termsimpl::is_array_sort(mgr, e->get_type())
               ? canonical_array_value(mgr, e, canonical, order)
               : e;
  };
  std::vector<std::pair<const Term_*, const Term_*>> cells;
  hsh::HashSet<const Term_*> written;
  const Symbol* write = nullptr;
  const Term_* t = value;
  for (; mgr->is_array_write(t->get_symbol()); t = t->get_child(0)) {
    write = t->get_symbol();
    // The outermost write of an index is the one a read sees.
    if (written.insert(t->get_child(1)).second) {
      cells.push_back({t->get_child(1), canonical_element(t->get_child(2))});
    }
  }
  const Term_* element = majority_element(mgr, value->get_type()->get_component(1), cells,
                                          canonical_element(t->get_child(0)));
  const Term_* result =
      element == t->get_child(0) ? t : mgr->do_make_term(t->get_symbol(), TermList{element});
  std::erase_if(cells, [element](const auto& cell) { return cell.second == element; });
  std::sort(cells.begin(), cells.end(),
            [order](const auto& p, const auto& q) { return cell_before(order, p.first, q.first); });
  // Every write of a canonical chain heads a canonical chain itself: all are
  // recorded, so that a suffix met on its own is known at once.
  if (canonical != nullptr) canonical->insert(result);
  for (size_t k = cells.size(); k-- > 0;) {
    result = mgr->do_make_term(write, TermList{result, cells[k].first, cells[k].second});
    if (canonical != nullptr) canonical->insert(result);
  }
  return result;
}

const Term_* ModelStore::anchor(const Term_* u) {
  const SymbolTag::tag tag = manager->get_tag(u->get_symbol());
  if (tag == SymbolTag::TRUE || tag == SymbolTag::FALSE || tag == SymbolTag::AND ||
      tag == SymbolTag::OR || tag == SymbolTag::NOT || tag == SymbolTag::IFF ||
      is_bool_constant(u)) {
    return u;
  }
  if (engine->find_node(u) == nullptr) engine->tell_atom(u);
  return engine->get_representative(u);
}

const Term_* ModelStore::get_normalized(const Term_* t, bool normalize) {
  // The values found by earlier calls stand while no class has merged with
  // another outside this evaluation and the simplifier is the same.
  if (!norm_cache_valid || norm_simplifier != manager->simplifier ||
      norm_simplify_enabled != manager->simplify_enabled) {
    norm_cache.clear();
    norm_simplifier = manager->simplifier;
    norm_simplify_enabled = manager->simplify_enabled;
    norm_cache_valid = true;
  }
  ModelTermSimplifier scope(manager, theory != nullptr ? theory->get_config() : nullptr,
                            &canonical_arrays, &chain_ends);
  // Each merge made below joins a term to the value just found for it, so
  // the values found so far stay right.
  struct Normalizing {
    explicit Normalizing(bool& flag) : flag(flag) { flag = true; }
    ~Normalizing() { flag = false; }
    bool& flag;
  } normalizing_scope(normalizing);
  worklist.clear();
  if (normalize && normalizer != nullptr) t = (*normalizer)(t);
  norm_cache[manager->true_term] = manager->true_term;
  norm_cache[manager->false_term] = manager->false_term;
  log(4) << "get normalized: " << t->get_id() << endlog;
  const Term_* root = anchor(t);
  worklist.push_back(root);
  while (!worklist.empty()) {
    const Term_* u = worklist.back();
    if (norm_cache.contains(u)) {
      worklist.pop_back();
      continue;
    }
    args.clear();
    bool ready = true;
    for (uint64_t i = 0; i < u->get_arity(); ++i) {
      const Term_* a = anchor(u->get_child(i));
      auto it = norm_cache.find(a);
      if (it != norm_cache.end()) {
        args.push_back(it->second);
      } else {
        worklist.push_back(a);
        ready = false;
      }
    }
    if (!ready) continue;
    log(4) << "normalizing: " << u->get_id() << endlog;
    worklist.pop_back();
    const Term_* value;
    if (is_bool_constant(u)) {
      auto it = values.find(u);
      value = it != values.end() ? it->second : u;
    } else {
      const Term_* r = u->get_arity() == 0 ? u : manager->make_term(u->get_symbol(), args);
      r = anchor(r);
      if (r != u && r->get_type() != manager->bool_type) {
        add_model_constraint(make_interface_equality(manager, u, r), true);
      }
      value = r;
    }
    norm_cache[u] = value;
  }
  return norm_cache.find(root)->second;
}

bool ModelStore::add_model_constraint(const Term_* atom, bool positive) {
  if (!normalizing) norm_cache_valid = false;
  if (engine->find_node(atom) == nullptr) engine->tell_atom(atom);
  engine->push_constraint(atom, positive);
  if (!engine->check()) throw error("Invalid model");
  return true;
}

bool ModelStore::unmergeable_terms(const Term_* a, const Term_* b) {
  return !admits(make_interface_equality(manager, a, b), true);
}

bool ModelStore::admits(const Term_* atom, bool positive) {
  norm_cache_valid = false;
  engine->push_checkpoint();
  if (engine->find_node(atom) == nullptr) engine->tell_atom(atom);
  engine->push_constraint(atom, positive);
  const bool ok = engine->check();
  engine->backtrack(1);
  return ok;
}

const Term_* ModelStore::default_value(const DataType* sort) {
  if (sort == manager->bool_type) return manager->false_term;
  if (sort == manager->get_fprounding_type()) return manager->make_fprounding_even();
  if (termsimpl::is_array_sort(manager, sort)) {
    return manager->make_array_const(sort, default_value(sort->get_component(2)));
  }
  if (termsimpl::is_bv_sort(manager, sort) || termsimpl::is_fp_sort(manager, sort) ||
      sort == manager->int_type || sort == manager->rat_type) {
    return make_number(QNumber(0), sort);
  }
  // A sort without numerals: an abstract value no class of the model holds,
  // so that the constraint giving it to a term cannot clash.
  int32_t m = 0;
  const Term_* c = manager->make_constant(get_abstract(manager, sort, m));
  while (engine != nullptr && engine->find_node(c) != nullptr) {
    ++m;
    c = manager->make_constant(get_abstract(manager, sort, m));
  }
  return c;
}

const Term_* ModelStore::make_number(const QNumber& q, const DataType* sort) {
  if (termsimpl::is_bv_sort(manager, sort)) {
    return manager->make_bv_number(q, manager->get_width_from_type(sort->get_component(1)));
  }
  if (termsimpl::is_fp_sort(manager, sort)) {
    const IEEEFloat::format f = *manager->get_fp_format(sort);
    return manager->make_fp_bits_number(q, f.exp_width, f.mant_width);
  }
  return manager->make_number(q);
}

const Term_* ModelStore::assign_free_constants(const Term_* t, int32_t* counter) {
  TermList terminals;
  // Post-order: arguments before the terms over them.
  {
    hsh::HashSet<const Term_*> seen;
    std::vector<std::pair<const Term_*, bool>> stack{{t, false}};
    while (!stack.empty()) {
      auto [u, expanded] = stack.back();
      stack.pop_back();
      if (expanded) {
        if (is_terminal(u, true)) terminals.push_back(u);
        continue;
      }
      if (!seen.insert(u).second) continue;
      stack.push_back({u, true});
      for (uint64_t i = u->get_arity(); i-- > 0;) stack.push_back({u->get_child(i), false});
    }
  }
  for (const Term_* k : terminals) {
    if (engine->find_node(k) != nullptr) {
      const Term_* v = get_normalized(engine->get_representative(k), false);
      if (!is_good_model_value(v)) {
        const int32_t m =
            set_abstract_model_value(v, counter != nullptr ? *counter : 0, counter != nullptr);
        if (counter != nullptr) *counter = m;
      }
    } else {
      const Term_* v = get_normalized(k, false);
      if (is_good_model_value(v)) {
        set_value(k, v);
      } else if (!values.contains(v)) {
        const Term_* d = default_value(k->get_type());
        set_value(v, d);
        set_value(k, d);
      }
    }
  }
  const Term_* v =
      get_normalized(engine->find_node(t) != nullptr ? engine->get_representative(t) : t, false);
  if (is_good_model_value(v)) {
    set_value(t, v);
    return v;
  }
  const Term_* d = default_value(t->get_type());
  set_value(v, d);
  set_value(t, d);
  add_model_constraint(make_interface_equality(manager, t, d), true);
  return d;
}

int32_t ModelStore::set_abstract_model_value(const Term_* t, int32_t m, bool distinct) {
  const DataType* sort = t->get_type();
  if (sort == manager->bool_type) {
    // True unless the values so far rule it out: an atom rebuilt over the
    // values of its arguments (an equality of two arrays the model keeps
    // apart, reached through a term a rewrite step put back) is no longer
    // the atom the search valued, and true could join what it keeps apart.
    if (t != manager->true_term && t != manager->false_term) {
      add_model_constraint(t, admits(t, true));
    }
    return m;
  }
  // A rounding mode takes one of the four modes, never an abstract value:
  // the roundings over it must evaluate under the mode it is printed with.
  // Nearest-even first, the mode it takes by default.
  if (sort == manager->get_fprounding_type()) {
    if (termsimpl::is_value(manager, t, true)) return m;
    for (const Term_* c :
         {manager->make_fprounding_even(), manager->make_fprounding_zero(),
          manager->make_fprounding_plus_inf(), manager->make_fprounding_minus_inf()}) {
      if (engine->find_node(c) == nullptr || !unmergeable_terms(c, t)) {
        add_model_constraint(make_interface_equality(manager, t, c), true);
        return m;
      }
    }
    throw Exception("Impossible to assign a concrete model value to " + t->to_shallow_str());
  }
  const bool bv = termsimpl::is_bv_sort(manager, sort);
  const bool fp = termsimpl::is_fp_sort(manager, sort);
  if (bv || fp || sort == manager->int_type || sort == manager->rat_type) {
    if (termsimpl::is_numeral(manager, t)) return m;
    const Term_* c = nullptr;
    QNumber n;
    if (bv && manager->is_finite_domain_type(sort, &n)) {
      for (int64_t v = m; QNumber(v) < n; ++v) {
        c = make_number(QNumber(v), sort);
        m = static_cast<int32_t>(v);
        if (!distinct || engine->find_node(c) == nullptr) break;
        c = nullptr;
      }
      if (c == nullptr) {
        if (!distinct) {
          c = make_number(QNumber(0), sort);
        } else {
          for (int64_t v = 0; QNumber(v) < n && c == nullptr; ++v) {
            const Term_* cand = make_number(QNumber(v), sort);
            if (engine->find_node(cand) == nullptr || !unmergeable_terms(cand, t)) c = cand;
          }
        }
      }
      if (c == nullptr) {
        throw Exception("Impossible to assign a concrete model value to " + t->to_shallow_str());
      }
    } else {
      c = make_number(QNumber(m), sort);
      while (distinct && engine->find_node(c) != nullptr) c = make_number(QNumber(++m), sort);
    }
    add_model_constraint(make_interface_equality(manager, t, c), true);
    return m;
  }
  if (termsimpl::is_array_sort(manager, sort)) {
    std::ostringstream name;
    name << ".."
         << "model-arr-const-elem." << sort->to_str();
    if (distinct) name << "." << t->get_id();
    const DataType* elem = sort->get_component(2);
    const Term_* e = manager->make_constant(manager->make_symbol(name.str(), elem));
    const Term_* ev = get_normalized(e, false);
    if (!is_good_model_value(ev)) {
      m = set_abstract_model_value(ev, m, distinct);
      ev = get_normalized(e, false);
    }
    add_model_constraint(make_interface_equality(manager, t, manager->make_array_const(sort, ev)),
                         true);
    return m;
  }
  const Term_* c = manager->make_constant(get_abstract(manager, sort, m));
  while (distinct && engine->find_node(c) != nullptr) {
    ++m;
    c = manager->make_constant(get_abstract(manager, sort, m));
  }
  add_model_constraint(make_interface_equality(manager, t, c), true);
  return m;
}

const Term_* ModelStore::get_abstract_model_value(const Term_* t) {
  const DataType* sort = t->get_type();
  if (sort == manager->bool_type) return manager->true_term;
  if (termsimpl::is_bv_sort(manager, sort) || termsimpl::is_fp_sort(manager, sort) ||
      sort == manager->int_type || sort == manager->rat_type) {
    return make_number(QNumber(0), sort);
  }
  if (termsimpl::is_array_sort(manager, sort)) return default_value(sort);
  auto it = abstract_values.find(sort);
  if (it != abstract_values.end()) return it->second;
  int32_t m = 0;
  const Term_* c = manager->make_constant(get_abstract(manager, sort, m));
  abstract_values[sort] = c;
  return c;
}

}  // namespace brox
