// Value recognition, the Boolean connectives, term if-then-else and equality
// over sorts other than Int and Real.
#include <algorithm>
#include <vector>

#include "smtsolver/operations/TermSimplifications.h"
#include "smtsolver/terms/TermManager.h"

namespace brox::termsimpl {

// A numeral is a term without arguments whose symbol is a key of number_values. The one test
// serves Int, Real, bit-vector and floating-point constants alike.
bool is_numeral(const TermManager* mgr, const Term_* t) {
  return t->get_arity() == 0 && mgr->number_values.contains(t->get_symbol());
}

// The caller must have seen is_numeral(t) hold: the lookup result is dereferenced without a check.
// The reference points into the manager's table.
const QNumber& numeral_value(const TermManager* mgr, const Term_* t) {
  return mgr->number_values.find(t->get_symbol())->second;
}

// Component 0 is the sort's head and component 1 its width. The count is tested first, so that a
// sort without components is not indexed.
bool is_bv_sort(const TermManager* mgr, const DataType* sort) {
  return sort->get_num_components() == 2 && sort->get_component(0) == mgr->bv_type;
}

bool is_fp_sort(const TermManager* mgr, const DataType* sort) {
  return sort->get_num_components() == 2 && sort->get_component(0) == mgr->fp_type;
}

// Three components: the head, the index sort (component 1, read by compare_array_values) and the
// element sort.
bool is_array_sort(const TermManager* mgr, const DataType* sort) {
  return sort->get_num_components() == 3 && sort->get_component(0) == mgr->array_type;
}

// The operands of a commutative binary operator by ascending id.
void id_order(TermList& args) {
  // With one order for both spellings, p and q, or q and p, reach do_make_term with the same
  // argument list. The swap is made in the caller's list.
  if (args[1]->get_id() < args[0]->get_id()) std::swap(args[0], args[1]);
}

namespace {

bool is_true(const TermManager* mgr, const Term_* t) {
  return t->get_symbol() == mgr->true_symbol;
}

bool is_false(const TermManager* mgr, const Term_* t) {
  return t->get_symbol() == mgr->false_symbol;
}

// Compares by pointer, so it finds not(p) against p itself, but not against another term that
// merely means the same.
bool negates(const TermManager* mgr, const Term_* a, const Term_* b) {
  return a->get_symbol() == mgr->not_symbol && a->get_child(0) == b;
}

// One of two different heads is the negation of the other term.
bool complementary(const TermManager* mgr, const Term_* a, const Term_* b) {
  // Two terms that both start with "not" are passed over here; NotSimpl strips double negations
  // when it builds a term.
  return a->get_symbol() != b->get_symbol() && (negates(mgr, a, b) || negates(mgr, b, a));
}

// Entries index -> element of an array value, outermost write last, and its
// default element.
using Table = hsh::HashMap<const Term_*, const Term_*>;
// The term under the writes must be a constant array, since its child 0 is returned as the
// default. The callers make sure of this with is_value.
const Term_* store_table(TermManager* mgr, const Term_* a, Table& table) {
  std::vector<const Term_*> writes;
  while (mgr->is_array_write(a->get_symbol())) {
    writes.push_back(a);
    a = a->get_child(0);
  }
  // The list was filled from the outermost write inwards, so it is replayed backwards and a later
  // write replaces an earlier one. For write(write(const(d), i, x), i, y) the table ends with i ->
  // y, and d is returned.
  for (auto it = writes.rbegin(); it != writes.rend(); ++it) {
    table[(*it)->get_child(1)] = (*it)->get_child(2);
  }
  return a->get_child(0);
}

enum class Cmp { EQUAL, DIFFERENT, UNKNOWN };

// Reads the outcome off an equality that make_equal has already simplified. Anything but the two
// truth constants counts as undecided.
Cmp decided(TermManager* mgr, const Term_* eq) {
  if (is_true(mgr, eq)) return Cmp::EQUAL;
  if (is_false(mgr, eq)) return Cmp::DIFFERENT;
  return Cmp::UNKNOWN;
}

// Whether the indices written in the two tables are every value of the
// index sort: then no index reads the defaults.
bool cover_every_index(const TermManager* mgr, const DataType* index_sort, const Table& a,
                       const Table& b) {
  QNumber count(-1);
  if (!mgr->is_finite_domain_type(index_sort, &count)) return false;
  // Size of the union of both index sets: if a writes {i} and b writes {i, j}, this gives 1 + 1 =
  // 2, which covers a sort of two values.
  int64_t written = static_cast<int64_t>(a.size());
  for (const auto& entry : b) written += a.contains(entry.first) ? 0 : 1;
  return !(QNumber(written) < count);
}

Cmp compare_array_values(TermManager* mgr, const Term_* a, const Term_* b) {
  Table tables[2];
  const Term_* defaults[2] = {store_table(mgr, a, tables[0]), store_table(mgr, b, tables[1])};
  // Different defaults prove the arrays different only if some index reads both of them. Over a
  // two-value index sort, const(0) with 1 written at both indices equals const(1), although the
  // defaults 0 and 1 differ; the entries below decide that case.
  if (!cover_every_index(mgr, a->get_type()->get_component(1), tables[0], tables[1])) {
    const Cmp d = decided(mgr, mgr->make_equal(defaults[0], defaults[1]));
    if (d != Cmp::EQUAL) return d;
  }
  // The first pass holds each entry of a against b's entry at that index, or b's default, and
  // erases the matched ones from b. The second pass is then left with the indices b alone writes,
  // and holds them against a's default. The erase touches the table that is not being iterated.
  for (int side = 0; side < 2; ++side) {
    Table& other = tables[1 - side];
    for (const auto& [index, value] : tables[side]) {
      const Term_* against = defaults[1 - side];
      auto it = other.find(index);
      if (it != other.end()) {
        against = it->second;
        other.erase(it);
      }
      const Cmp c = decided(mgr, mgr->make_equal(value, against));
      // The first pair that is not equal ends the comparison, so an UNKNOWN here leaves the whole
      // equality undecided.
      if (c != Cmp::EQUAL) return c;
    }
  }
  return Cmp::EQUAL;
}

}  // namespace

// With abstract_values set, symbols named with a leading '@' also count as values of the sorts not
// handled above. The loop replaces recursion where a constant array hands over to its element.
bool is_value(TermManager* mgr, const Term_* t, bool abstract_values) {
  for (;;) {
    const DataType* sort = t->get_type();
    if (sort == mgr->bool_type) return is_true(mgr, t) || is_false(mgr, t);
    if (sort == mgr->int_type || sort == mgr->rat_type || is_bv_sort(mgr, sort) ||
        is_fp_sort(mgr, sort)) {
      if (is_numeral(mgr, t)) return true;
      // A value divided by zero is a value of its own.
      if (t->get_arity() != 2 || mgr->get_tag(t->get_symbol()) != SymbolTag::DIVIDE) return false;
      const Term_* d = t->get_child(1);
      // The numerator may itself be such a quotient, so (1/0)/0 is a value. The divisor must be a
      // numeral before numeral_value may read it.
      return is_value(mgr, t->get_child(0), abstract_values) && is_value(mgr, d, abstract_values) &&
             is_numeral(mgr, d) && numeral_value(mgr, d).is_zero();
    }
    if (sort == mgr->fprounding_type) {
      const Symbol* s = t->get_symbol();
      return mgr->is_fprounding_even(s) || mgr->is_fprounding_zero(s) ||
             mgr->is_fprounding_plus_inf(s) || mgr->is_fprounding_minus_inf(s);
    }
    if (is_array_sort(mgr, sort)) {
      while (mgr->is_array_write(t->get_symbol())) {
        if (!is_value(mgr, t->get_child(1), abstract_values) ||
            !is_value(mgr, t->get_child(2), abstract_values)) {
          return false;
        }
        t = t->get_child(0);
      }
      // All writes have value indices and elements by now; what is left is to judge the default
      // element, under its own sort, in the next round.
      if (!mgr->is_array_const(t->get_symbol())) return false;
      t = t->get_child(0);
      continue;
    }
    return abstract_values && t->get_symbol()->get_name()[0] == '@';
  }
}

// The constant, duplicate and complement cases return one of the operands or a truth constant, so
// a new conjunction is built only when none of them applies.
const Term_* AndSimpl::operator()(TermManager* mgr, const Symbol* s, TermList& args) {
  const Term_* a = args[0];
  const Term_* b = args[1];
  if (a == b) return b;
  if (is_true(mgr, a)) return b;
  if (is_true(mgr, b)) return a;
  if (is_false(mgr, a)) return a;
  if (is_false(mgr, b)) return b;
  if (complementary(mgr, a, b)) return mgr->false_term;
  id_order(args);
  return mgr->do_make_term(s, args);
}

const Term_* OrSimpl::operator()(TermManager* mgr, const Symbol* s, TermList& args) {
  const Term_* a = args[0];
  const Term_* b = args[1];
  if (a == b) return b;
  if (is_true(mgr, a)) return a;
  if (is_true(mgr, b)) return b;
  if (is_false(mgr, a)) return b;
  if (is_false(mgr, b)) return a;
  if (complementary(mgr, a, b)) return mgr->true_term;
  id_order(args);
  return mgr->do_make_term(s, args);
}

const Term_* NotSimpl::operator()(TermManager* mgr, const Symbol* s, TermList& args) {
  const Term_* a = args[0];
  if (is_true(mgr, a)) return mgr->false_term;
  if (is_false(mgr, a)) return mgr->true_term;
  if (a->get_symbol() == mgr->not_symbol) return a->get_child(0);
  return mgr->do_make_term(s, args);
}

// A constant side turns the equivalence into the other side or its negation; p against not(p) is
// false.
const Term_* IffSimpl::operator()(TermManager* mgr, const Symbol* s, TermList& args) {
  const Term_* a = args[0];
  const Term_* b = args[1];
  if (a == b) return mgr->true_term;
  if (is_true(mgr, a)) return b;
  if (is_true(mgr, b)) return a;
  if (is_false(mgr, a)) return mgr->make_not(b);
  if (is_false(mgr, b)) return mgr->make_not(a);
  if (complementary(mgr, a, b)) return mgr->false_term;
  id_order(args);
  return mgr->do_make_term(s, args);
}

const Term_* TermIteSimpl::operator()(TermManager* mgr, const Symbol* s, TermList& args) {
  if (is_true(mgr, args[0])) return args[1];
  if (is_false(mgr, args[0])) return args[2];
  // With equal branches the condition no longer matters and is dropped, even if it is not a
  // constant.
  if (args[1] == args[2]) return args[1];
  return mgr->do_make_term(s, args);
}

// The given symbol is ignored: the equality symbol is made anew at the end from the common
// supertype of the two sides.
const Term_* GenericEqSimpl::operator()(TermManager* mgr, const Symbol*, TermList& args) {
  const Term_* a = args[0];
  const Term_* b = args[1];
  if (a == b) return mgr->true_term;
  const bool na = is_numeral(mgr, a);
  const bool nb = is_numeral(mgr, b);
  // Different terms at this point, so different numbers: this relies on each value having a single
  // numeral term.
  if (na && nb) return mgr->false_term;
  if (is_array_sort(mgr, a->get_type())) {
    // Constant arrays are equal exactly when their elements are, so this step works for elements
    // that are not values too.
    if (mgr->is_array_const(a->get_symbol()) && mgr->is_array_const(b->get_symbol())) {
      return mgr->make_equal(a->get_child(0), b->get_child(0));
    }
    if (is_value(mgr, a, true) && is_value(mgr, b, true)) {
      const Cmp c = compare_array_values(mgr, a, b);
      if (c == Cmp::EQUAL) return mgr->true_term;
      if (c == Cmp::DIFFERENT) return mgr->false_term;
    }
  }
  // A lone numeral goes to the right, so 5 = x becomes x = 5. If only b is a numeral the order is
  // already right, and id order applies only when neither side is one.
  if (na) {
    std::swap(args[0], args[1]);
  } else if (!nb) {
    id_order(args);
  }
  const DataType* sort = mgr->get_supertype(args[0]->get_type(), args[1]->get_type());
  return mgr->do_make_term(mgr->make_equality_symbol(sort), args);
}

}  // namespace brox::termsimpl
