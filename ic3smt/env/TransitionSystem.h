// The plain description of a symbolic transition system handed to the
// engine: initial and transition formulas, state-variable pairs,
// properties, parameters, predicates, k-zeno data and diverging-variable
// predicates. It also records every variable and uninterpreted-function
// application the caller's formulas mention (the visible terms), so that
// witnesses can be cleaned of the engine's own symbols. Terms belong to the
// term manager; nothing is checked or simplified here.
#ifndef IC3SMT_ENV_TRANSITIONSYSTEM_H
#define IC3SMT_ENV_TRANSITIONSYSTEM_H

#include <cstdint>
#include <utility>
#include <vector>

#include "ic3smt/model/Property.h"
#include "smtsolver/foundation/Hashtable.h"
#include "smtsolver/terms/TermBank.h"

namespace brox {
class TermManager;
}

namespace brox::ic3 {

class ModelManager;

class TransitionSystem {
 public:
  using TermSet = hsh::HashSet<const Term_*>;
  using SymbolSet = hsh::HashSet<const Symbol*>;

  explicit TransitionSystem(TermManager* tm);
  // The model manager's current model, its rewritings included.
  explicit TransitionSystem(ModelManager* mm);

  void add_state_var(const Term_* cur, const Term_* next);
  void set_init(const Term_* f);
  void set_trans(const Term_* f);
  void add_init(const Term_* f);
  void add_trans(const Term_* f);
  void add_property(const Term_* f, Property::kind k);
  void add_parameter(const Term_* p);
  void add_predicate(const Term_* p);
  void set_kzeno_time_var(const Term_* v);
  void add_kzeno_bound(uint64_t prop_idx, const Term_* bound);
  void add_diverging_var_predicate(const Term_* var, const Term_* pred);
  void remove_properties() { properties.clear(); }
  void remove_predicates() { predicates.clear(); }
  void remove_kzeno_bounds() { kzeno_bounds.clear(); }
  void update_visible_vars(const Term_* f);

  TermManager* tm;
  const Term_* init;
  const Term_* trans;
  const Term_* kzeno_time_var = nullptr;
  std::vector<std::pair<const Term_*, const Term_*>> statevars;
  TermSet visible_vars;
  SymbolSet visible_uf_symbols;
  std::vector<Property> properties;
  TermList params;
  TermList predicates;
  std::vector<std::pair<uint64_t, const Term_*>> kzeno_bounds;
  hsh::HashMap<const Term_*, TermSet> diverging_var_preds;
  TermList scratch_terms;
  std::vector<bool> visit_marks;
};

}  // namespace brox::ic3

#endif
