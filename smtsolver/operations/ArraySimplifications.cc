// Applications of uninterpreted functions, array reads and writes: redundant
// stores and reads removed, arithmetic arguments in polynomial form.
#include "smtsolver/operations/TermSimplifications.h"
#include "smtsolver/terms/TermManager.h"

namespace brox::termsimpl {

// The two arithmetic sorts are fetched once, since every argument of every application is compared
// with them.
UfArgArithSimpl::UfArgArithSimpl(TermManager* mgr)
    : real_sort(mgr->rat_type), int_sort(mgr->int_type) {}

// Rewrites each arithmetic argument to its polynomial form, so f(x + y + 1) and f(1 + y + x)
// become one term. Arguments of other sorts pass unchanged.
const Term_* UfArgArithSimpl::operator()(TermManager* mgr, const Symbol* s, TermList& args) {
  for (const Term_*& x : args) {
    const DataType* sort = x->get_type();
    if (sort != real_sort && sort != int_sort) continue;
    // These buffers are members reused between arguments, and poly_norm adds to what it finds, so
    // they must be emptied each time.
    coeffs.clear();
    monomials.clear();
    constant = QNumber(0);
    bool all_int;
    poly_norm(mgr, x, nullptr, false, monomials, coeffs, constant, all_int);
    const Term_* p = poly_to_term(mgr, monomials, coeffs, scratch);
    const Term_* normal;
    // A null polynomial means that only the constant is left, as for x - x + 2.
    if (p == nullptr) {
      normal = mgr->make_number(constant);
    } else if (constant.is_zero()) {
      normal = p;
    } else {
      scratch.assign({p, mgr->make_number(constant)});
      // Choosing the sum by the argument's original sort keeps the argument at that sort.
      normal = mgr->do_make_term(sort == int_sort ? mgr->int_plus_symbol : mgr->rat_plus_symbol,
                                 scratch);
    }
    x = normal;
  }
  return mgr->do_make_term(s, args);
}

// Applies the store rules until none fits. A rule's result may be a store that fits another rule,
// hence the loop.
const Term_* ArrayWriteSimpl::operator()(TermManager* mgr, const Symbol* s, TermList& args) {
  for (;;) {
    const Term_* a = args[0];
    const Term_* i = args[1];
    const Term_* e = args[2];
    const Term_* result;
    if (mgr->is_array_write(a->get_symbol()) && a->get_child(1) == i) {
      if (a->get_child(2) == e) {
        result = a;
      } else {
        // The inner store is overwritten.
        args[0] = a->get_child(0);
        result = uf(mgr, s, args);
      }
    } else if (mgr->is_array_const(a->get_symbol()) && a->get_child(0) == e) {
      result = a;
    } else if (mgr->is_array_read(e->get_symbol()) && e->get_child(0) == a &&
               e->get_child(1) == i) {
      // Writing back the value just read from the same place changes nothing.
      result = a;
    } else {
      return uf(mgr, s, args);
    }
    if (result->get_symbol() != s) return result;
    // The result is again a store, so its own operands are examined in the next round.
    args.assign({result->get_child(0), result->get_child(1), result->get_child(2)});
  }
}

const Term_* ArrayReadSimpl::operator()(TermManager* mgr, const Symbol* s, TermList& args) {
  const Term_* a = args[0];
  const Term_* i = args[1];
  if (mgr->is_array_const(a->get_symbol())) return a->get_child(0);
  // Reading through stores is tried only when array and index are both values.
  if (is_value(mgr, a, false) && is_value(mgr, i, false)) {
    const Term_* t = a;
    for (;;) {
      if (mgr->is_array_const(t->get_symbol())) return t->get_child(0);
      if (!mgr->is_array_write(t->get_symbol())) break;
      const Term_* eq = mgr->make_equal(t->get_child(1), i);
      if (eq == mgr->true_term) return t->get_child(2);
      // An undecided index comparison ends the walk, as the store might hit the index read.
      if (eq != mgr->false_term) break;
      t = t->get_child(0);
    }
    // Stores proven to be at other indices are skipped; the read goes to the array beneath them.
    args[0] = t;
    args[1] = i;
  }
  return uf(mgr, s, args);
}

}  // namespace brox::termsimpl
