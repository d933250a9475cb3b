// Liveness to safety: one liveness property p (violated by a path on which p
// is false infinitely often) becomes a safety problem over the model's
// variables and monitor variables of the encoder's own. A bad state of the
// encoding closes a lasso: the values of a set of loop predicates repeat a
// guessed valuation after a fair state (one where p is false). Ranking
// relations and a k-liveness counter cut off lassos that cannot be taken
// forever. Every variable is made through the model manager; terms belong to
// the term manager, the encoder owns only its tables. Errors of the term
// manager and the model manager propagate.
#ifndef IC3SMT_LIVE_LIVEENCODER_H
#define IC3SMT_LIVE_LIVEENCODER_H

#include <vector>

#include "ic3smt/core/Common.h"
#include "smtsolver/foundation/Hashtable.h"
#include "smtsolver/foundation/QNumber.h"

namespace brox {
class Logger;
}

namespace brox::ic3 {

class ModelManager;
class OptionsManager;

// A ranking function over current-state variables and the condition under
// which it must fall at every fair step.
struct RankRel {
  const Term_* ranking = nullptr;
  const Term_* condition = nullptr;
  bool operator==(const RankRel&) const = default;
};
using RankRelList = std::vector<RankRel>;
using TermSet = hsh::HashSet<const Term_*>;

// Adds every Boolean subterm of f that is no connective and no truth
// constant; Boolean variables only when with_bool_vars.
void get_predicates(TermManager* tm, const Term_* f, TermSet& out, bool with_bool_vars);
// The elements of a set in ascending term order.
TermList sorted_terms(const TermSet& set);

class LiveEncoder {
 public:
  // None of the arguments is owned.
  LiveEncoder(Logger* logger, ModelManager* model, OptionsManager* options, const Term_* property,
              bool abstract_bool_vars);
  LiveEncoder(const LiveEncoder&) = delete;
  LiveEncoder& operator=(const LiveEncoder&) = delete;

  // A new encoding over the predicates and relations into init, trans and
  // prop; the caller conjoins them with what earlier encodings gave it.
  void encode(const TermSet& preds, const RankRelList& rels);
  void encode_l2s(const TermSet& preds);
  void encode_kliveness();
  const Term_* set_klive_counter(unsigned k);
  // The loop-back step of a lasso of the encoded system whose last step
  // closes the loop: the latest fair step before the last, then going back
  // from it the first step holding every loop literal of the last step; -2
  // when there is none.
  int get_loop_index(const CubeList& trace, const TermSet& vars) const;

  const Term_* get_init() const { return init; }
  const Term_* get_trans() const { return trans; }
  const Term_* get_prop() const { return prop; }
  const TermList& get_predicates() const { return predicates; }
  const Term_* get_fairness() const { return fairness; }
  const Term_* get_ranked() const { return ranked; }
  const Term_* get_saved() const { return saved; }
  const Term_* get_delta() const { return delta; }
  bool ranking_enabled() const { return use_ranking; }
  bool klive_enabled() const { return use_klive; }

  unsigned get_klive_k() const { return klive_k; }
  const Term_* get_klive_bound() const { return klive_bound; }

 private:
  const Term_* equiv(const Term_* a, const Term_* b);
  const Term_* next(const Term_* t);
  // The transition formula's conjuncts over current state variables, over
  // the saved copies instead.
  const Term_* saved_copy_invariant();
  // min(delta, the smallest non-zero magnitude of a numeral of f) / 10.
  QNumber update_delta(const QNumber& d, const Term_* f);

  Logger* logger;
  ModelManager* model;
  OptionsManager* options;
  TermManager* tm;
  const Term_* fairness = nullptr;
  const Term_* property;
  bool abstract_bool_vars;
  TermList statevars;
  bool first_encoding = true;
  bool use_ranking;
  bool use_klive;
  hsh::HashMap<const Term_*, const Term_*> hat_copy;
  hsh::HashMap<const Term_*, const Term_*> pred_var;
  const Term_* init = nullptr;
  const Term_* trans = nullptr;
  const Term_* prop = nullptr;
  const Term_* ranked = nullptr;
  const Term_* saved = nullptr;
  QNumber delta_value;
  const Term_* delta = nullptr;
  const Term_* l2s_init = nullptr;
  const Term_* l2s_trans = nullptr;
  const Term_* bad = nullptr;
  const Term_* triggered = nullptr;
  const Term_* seen = nullptr;
  const Term_* klive_counter = nullptr;
  // The k-liveness bound of the ranking mode, as a number and a numeral.
  unsigned klive_k = 1;
  const Term_* klive_bound = nullptr;
  const Term_* klive_init = nullptr;
  const Term_* klive_trans = nullptr;
  TermList predicates;
  TermList loop_preds;
  TermSet predicate_set;
};

}  // namespace brox::ic3

#endif
