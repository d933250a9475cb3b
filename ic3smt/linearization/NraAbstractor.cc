/*
 * Rewrites a transition system so that non-linear products and rational divisions become
 * applications of uninterpreted functions. init drives the work: it conjoins division axioms while
 * the divisions are still visible, sends each formula through abstract, and then defines the
 * integer variables that abstract_product has queued in fresh_definitions. The abstraction cache
 * is shared by all formulas of one init, so a product met again maps to the same variable. conc
 * goes the other way for product applications, with a cache of its own.
 */
#include "ic3smt/linearization/NraAbstractor.h"

#include <algorithm>

#include "ic3smt/core/Common.h"
#include "ic3smt/env/TransitionSystem.h"
#include "ic3smt/model/ModelManager.h"
#include "smtsolver/preprocessing/ArithEncoders.h"
#include "smtsolver/terms/TermManager.h"

namespace brox::ic3 {

namespace {

bool is_numeral(TermManager* tm, const Term_* t) {
  return tm->number_values.contains(t->get_symbol());
}

// Calls `f` on every subterm of t once, in post-order.
template <class F>
void for_each_subterm(const Term_* t, F f) {
  struct Callback {
    F& f;
    VisitResult visit(const Term_* s, bool pre) {
      if (!pre) f(s);
      return PROCEED;
    }
  } cb{f};
  TermVisitor<Callback> visitor(cb, true);
  visitor.visit(t, true);
}

}  // namespace

TermList get_fterms(TermManager* tm, const Term_* t, const Symbol* f) {
  TermList out;
  for_each_subterm(t, [&](const Term_* s) {
    // An interpreted f gives an empty list even if it occurs in t.
    if (s->get_symbol() == f && tm->is_uninterpreted_function(f)) out.push_back(s);
  });
  std::sort(out.begin(), out.end(), term_lt);
  return out;
}

bool contains_fun(TermManager* tm, const Term_* t, const Symbol* f) {
  return !get_fterms(tm, t, f).empty();
}

// The walk is not cut short on a hit, so the cost is that of the whole term.
bool contains_var(TermManager* tm, const Term_* t, const Symbol* s) {
  bool found = false;
  for_each_subterm(
      t, [&](const Term_* u) { found = found || (u->get_symbol() == s && tm->is_constant(s)); });
  return found;
}

// The result is in post-order, not sorted by term id as in get_fterms.
TermList variables_of(TermManager* tm, const Term_* t) {
  TermList out;
  for_each_subterm(t, [&](const Term_* u) {
    if (u->get_arity() == 0 && tm->is_constant(u->get_symbol())) out.push_back(u);
  });
  return out;
}

NraAbstractor::NraAbstractor(Logger* logger, OptionsManager* options, ModelManager* model)
    : logger(logger), options(options), term_manager(model->get_term_manager()) {
  TermManager* tm = term_manager;
  const DataType* binary = tm->get_function_type({tm->rat_type, tm->rat_type}, tm->rat_type);
  fmul_symbol = tm->make_symbol(".{fmul_nra}", binary);
  fdiv_symbol = tm->make_symbol(".{fdiv_nra}", binary);
}

NraAbstractor::~NraAbstractor() = default;

const Term_* NraAbstractor::abstract_product(const Term_* t, const Term_* a, const Term_* b) {
  TermManager* tm = term_manager;
  // A product with a numeral factor is already linear, as in 3·x, and keeps its original symbol.
  if (is_numeral(tm, a) || is_numeral(tm, b)) return tm->make_term(t->get_symbol(), {a, b});
  if (term_lt(b, a)) std::swap(a, b);
  const Term_* m = tm->make_term(fmul_symbol, {a, b});
  if (a->get_type() != tm->int_type || b->get_type() != tm->int_type) return m;
  // The application has rational type, so the fact that a product of integers is an integer would
  // be lost; the integer variable v keeps it.
  const Term_* v = tm->make_constant(tm->make_unique_symbol(".{fmul_nia}_v_", tm->int_type));
  fresh_definitions.emplace_back(v, m);
  // a and b are already abstracted. For an integer (x·y)·z the outer pair therefore mentions the
  // variable of x·y, and the inner pair comes first in the list.
  product_vars.emplace_back(v, tm->make_times(a, b));
  return v;
}

const Term_* NraAbstractor::abstract(const Term_* t) {
  if (const auto it = abstraction_cache.find(t); it != abstraction_cache.end()) return it->second;
  TermManager* tm = term_manager;
  return rebuild(
      t, abstraction_cache, &marks,
      [&](const Term_* s, const TermList& args, bool changed) -> const Term_* {
        const Symbol* f = s->get_symbol();
        if ((f == tm->rat_times_symbol || f == tm->int_times_symbol) && args.size() == 2) {
          return abstract_product(s, args[0], args[1]);
        }
        // Division is replaced even when the divisor is a numeral. The new application carries no
        // meaning by itself, so axioms have to be collected from the term before it is abstracted.
        if (f == tm->rat_divide_symbol) return tm->make_term(fdiv_symbol, args);
        return changed ? tm->make_term(f, args) : s;
      });
}

// Turns only product applications back; integer product variables and division applications stay
// as they are.
const Term_* NraAbstractor::conc(const Term_* t) {
  TermManager* tm = term_manager;
  std::vector<bool> own_marks;
  return rebuild(t, concretization_cache, &own_marks,
                 [&](const Term_* s, const TermList& args, bool changed) -> const Term_* {
                   if (s->get_symbol() == fmul_symbol) return tm->make_times(args[0], args[1]);
                   return changed ? tm->make_term(s->get_symbol(), args) : s;
                 });
}

// Expects a term that has not been abstracted, since it looks for the original division symbol.
// Without divisions the result is true, so callers can conjoin it unconditionally.
const Term_* NraAbstractor::get_div_axioms(const Term_* t) {
  TermManager* tm = term_manager;
  DivideEncoder encoder;
  TermList axioms;
  ConstraintEncoder::TermSet added;
  for_each_subterm(t, [&](const Term_* s) {
    if (s->get_symbol() == tm->rat_divide_symbol) encoder(tm, s, axioms, added);
  });
  const Term_* result = tm->true_term;
  for (const Term_* a : axioms) result = tm->make_and(result, a);
  return result;
}

TermList NraAbstractor::get_fmuls(const Term_* t) {
  return get_fterms(term_manager, t, fmul_symbol);
}

void define_fresh_state_vars(TermManager* tm, TransitionSystem* ts, TermPairs& fresh,
                             TermList& from, TermList& to) {
  for (const auto& [v, d] : fresh) {
    const std::string name = std::string(v->get_symbol()->get_name()) + ".next";
    const Term_* next = tm->make_constant(tm->make_unique_symbol(name, v->get_type()));
    ts->add_state_var(v, next);
    // The pair must be in the maps before the substitution below, or v would keep its
    // current-state copy in the next-state definition. Earlier variables are mapped too, which a
    // nested product relies on.
    from.push_back(v);
    to.push_back(next);
    const Term_* e = tm->make_equal(v, d);
    // The definition is needed in init, in the current state and in the next state; wherever it
    // was absent, v could take a value unrelated to its product.
    ts->add_init(e);
    ts->add_trans(e);
    ts->add_trans(tm->substitute(e, from, to));
  }
  fresh.clear();
}

std::unique_ptr<TransitionSystem> cleared_copy(const TransitionSystem& ts, TermList& from,
                                               TermList& to) {
  auto copy = std::make_unique<TransitionSystem>(ts);
  // The formulas are emptied because init adds the abstracted ones as conjuncts; the concrete ones
  // would otherwise remain beside them.
  copy->set_init(ts.tm->true_term);
  copy->set_trans(ts.tm->true_term);
  copy->remove_properties();
  copy->remove_predicates();
  copy->remove_kzeno_bounds();
  for (const auto& [cur, next] : ts.statevars) {
    from.push_back(cur);
    to.push_back(next);
  }
  return copy;
}

void NraAbstractor::init(const TransitionSystem* ts, const ModelManager* mm) {
  TermManager* tm = term_manager;
  fresh_definitions.clear();
  product_vars.clear();
  // Cached images can contain fresh variables that are defined only in the previous abstract
  // system. concretization_cache can stay, as its images depend on just the term and the fixed
  // product symbol.
  abstraction_cache.clear();
  concrete_ts = ts;
  // Without non-linear arithmetic a plain copy is enough, and product_vars stays empty.
  if ((mm->get_features() & FEAT_NA) == 0) {
    abstract_ts = std::make_unique<TransitionSystem>(*ts);
    return;
  }
  TermList from, to;
  abstract_ts = cleared_copy(*ts, from, to);

  abstract_ts->add_init(abstract(tm->make_and(ts->init, get_div_axioms(ts->init))));
  define_fresh_state_vars(tm, abstract_ts.get(), fresh_definitions, from, to);
  for (const Property& p : ts->properties) {
    const Term_* f = p.formula;
    // The axioms are a premise here, not a conjunct: the property reads "axioms imply f".
    // Conjoining them would turn the axioms into something to be proved.
    abstract_ts->add_property(abstract(tm->make_or(tm->make_not(get_div_axioms(f)), f)),
                              p.property_kind);
    define_fresh_state_vars(tm, abstract_ts.get(), fresh_definitions, from, to);
  }
  abstract_ts->add_trans(abstract(tm->make_and(ts->trans, get_div_axioms(ts->trans))));
  // Products first met in trans may mix current and next variables, as in x·x', so their variables
  // are not made state variables and get their definition in trans alone.
  for (const auto& [v, d] : fresh_definitions) abstract_ts->add_trans(tm->make_equal(v, d));
  fresh_definitions.clear();
  for (const Term_* p : ts->predicates) abstract_ts->add_predicate(abstract(p));
  for (const auto& [idx, bound] : ts->kzeno_bounds)
    abstract_ts->add_kzeno_bound(idx, abstract(bound));
  fresh_definitions.clear();
}

}  // namespace brox::ic3
