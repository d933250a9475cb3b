// The non-linear abstraction of a transition system: every product of two
// non-numeral terms becomes an application of the uninterpreted ".{fmul_nra}"
// (arguments in term-id order, so x·y and y·x meet), a product of two
// integer terms a fresh integer variable ".{fmul_nia}_v_" defined by that
// application, and every division an application of ".{fdiv_nra}" with the
// division axioms attached. Both directions are memoised; terms and symbols
// belong to the model's term manager, the abstract system to this object.
#ifndef IC3SMT_LINEARIZATION_NRAABSTRACTOR_H
#define IC3SMT_LINEARIZATION_NRAABSTRACTOR_H

#include <memory>
#include <utility>
#include <vector>

#include "smtsolver/foundation/Hashtable.h"
#include "smtsolver/terms/TermBank.h"
#include "smtsolver/terms/TermVisitor.h"

namespace brox {
class Logger;
class TermManager;
}  // namespace brox

namespace brox::ic3 {

class ModelManager;
class OptionsManager;
class TransitionSystem;

// The distinct applications of f in t, in ascending term id.
TermList get_fterms(TermManager* tm, const Term_* t, const Symbol* f);
// Some application of the uninterpreted function f occurs in t.
bool contains_fun(TermManager* tm, const Term_* t, const Symbol* f);
// The constant of the symbol s occurs in t.
bool contains_var(TermManager* tm, const Term_* t, const Symbol* s);
// The variables of t (its subterms headed by a user constant), each once.
TermList variables_of(TermManager* tm, const Term_* t);

using TermPairs = std::vector<std::pair<const Term_*, const Term_*>>;
using TermMap = hsh::HashMap<const Term_*, const Term_*>;

// The memoised post-order rebuild every abstraction and concretization
// walk shares: a term already in `cache` is not entered, and any other gets
// image(term, images of its arguments, whether one of them differs).
template <class Image>
const Term_* rebuild(const Term_* t, TermMap& cache, std::vector<bool>* marks, Image image) {
  struct Callback {
    TermMap& cache;
    Image& image;
    TermList args;
    VisitResult visit(const Term_* s, bool pre) {
      if (cache.contains(s)) return SKIP;
      if (pre) return PROCEED;
      args.clear();
      bool changed = false;
      for (uint64_t i = 0; i < s->get_arity(); ++i) {
        args.push_back(cache.find(s->get_child(i))->second);
        changed = changed || args.back() != s->get_child(i);
      }
      cache[s] = image(s, args, changed);
      return PROCEED;
    }
  } cb{cache, image, {}};
  TermVisitor<Callback> visitor(cb, true, marks);
  visitor.visit(t, true);
  return cache.find(t)->second;
}

// Makes each fresh (variable, definition) pair a state variable of ts,
// with a next copy named after it, defined in init, in trans and in the next
// state; `from` and `to` map the state variables to their next copies and
// grow with the new ones. Empties `fresh`.
void define_fresh_state_vars(TermManager* tm, TransitionSystem* ts, TermPairs& fresh,
                             TermList& from, TermList& to);
// A copy of ts with true init and trans and without properties, predicates
// and k-zeno bounds; `from` and `to` receive its state-variable pairs.
std::unique_ptr<TransitionSystem> cleared_copy(const TransitionSystem& ts, TermList& from,
                                               TermList& to);

class NraAbstractor {
 public:
  // All three pointers are borrowed.
  NraAbstractor(Logger* logger, OptionsManager* options, ModelManager* model);
  ~NraAbstractor();
  NraAbstractor(const NraAbstractor&) = delete;
  NraAbstractor& operator=(const NraAbstractor&) = delete;

  // Builds the abstract system of ts; mm supplies the model's features. A
  // repeated init starts from empty caches, so that every fresh variable of
  // the new system is defined in it.
  void init(const TransitionSystem* ts, const ModelManager* mm);
  // The division axioms of every division in t, one conjunction.
  const Term_* get_div_axioms(const Term_* t);
  const Term_* abstract(const Term_* t);
  const Term_* conc(const Term_* t);
  TermList get_fmuls(const Term_* t);
  // Each integer product variable of the last init with the concrete
  // product it stands for.
  const TermPairs& get_product_vars() const { return product_vars; }

  // Null before the first init.
  const TransitionSystem* get_abstract_ts() const { return abstract_ts.get(); }
  const Symbol* get_fmul_symbol() const { return fmul_symbol; }
  const Symbol* get_fdiv_symbol() const { return fdiv_symbol; }
  TermManager* get_term_manager() const { return term_manager; }

 private:
  const Term_* abstract_product(const Term_* t, const Term_* a, const Term_* b);

  Logger* logger;
  OptionsManager* options;
  TermManager* term_manager;
  const TransitionSystem* concrete_ts = nullptr;
  std::unique_ptr<TransitionSystem> abstract_ts;
  const Symbol* fmul_symbol;
  const Symbol* fdiv_symbol;
  TermPairs fresh_definitions;
  TermPairs product_vars;
  TermMap abstraction_cache;
  TermMap concretization_cache;
  std::vector<bool> marks;
};

}  // namespace brox::ic3

#endif
