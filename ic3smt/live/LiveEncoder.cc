/*
 * Builds the init, trans and prop formulas of a safety problem from a liveness property, and finds
 * the loop in a trace of it. encode is the entry: encode_l2s makes the monitors that notice a
 * repeated valuation, and with ranking on, encode adds a saved copy of the state with which later
 * fair states are compared. Encodings build on one another through the members: fairness, the
 * state copies and the k-liveness counter are made once, while the monitors are new each time and
 * linked to the previous ones.
 */
#include "ic3smt/live/LiveEncoder.h"

#include <algorithm>

#include "ic3smt/model/ModelManager.h"
#include "ic3smt/options/OptionsManager.h"
#include "smtsolver/foundation/Logger.h"
#include "smtsolver/terms/TermManager.h"

// Where two operands of a call would make new terms, they are made in
// statements of their own, the last operand first: the solver numbers terms
// in the order they are made and its search follows the numbers, so that
// order is written here rather than left to the compiler's order of
// evaluating arguments.

namespace brox::ic3 {

namespace {

// Every distinct subterm of f once, parents first; visit answers whether to
// go below the term.
template <class Visit>
void walk_dag(const Term_* f, Visit&& visit) {
  // The explicit stack keeps deep formulas from using up the call stack. A term below one that
  // visit refuses can still be reached through another parent.
  TermSet seen;
  TermList stack{f};
  while (!stack.empty()) {
    const Term_* t = stack.back();
    stack.pop_back();
    if (!seen.insert(t).second || !visit(t)) continue;
    for (uint64_t i = 0; i < t->get_arity(); ++i) stack.push_back(t->get_child(i));
  }
}

}  // namespace

void get_predicates(TermManager* tm, const Term_* f, TermSet& out, bool with_bool_vars) {
  walk_dag(f, [&](const Term_* t) {
    // Terms of other types are walked through as well, since a Boolean term may sit inside them.
    if (t->get_type() != tm->bool_type) return true;
    const Symbol* s = t->get_symbol();
    if (s == tm->and_symbol || s == tm->or_symbol || s == tm->not_symbol || s == tm->iff_symbol ||
        s == tm->true_symbol || s == tm->false_symbol) {
      return true;
    }
    if (t->get_arity() > 0 || with_bool_vars) out.insert(t);
    return true;
  });
}

TermList sorted_terms(const TermSet& set) {
  TermList out;
  for (const Term_* t : set) out.push_back(t);
  std::sort(out.begin(), out.end(), term_lt);
  return out;
}

// statevars is a copy taken before the encoder makes variables of its own, so loops over it leave
// the monitors out.
LiveEncoder::LiveEncoder(Logger* logger, ModelManager* model, OptionsManager* options,
                         const Term_* property, bool abstract_bool_vars)
    : logger(logger),
      model(model),
      options(options),
      tm(model->get_term_manager()),
      property(property),
      abstract_bool_vars(abstract_bool_vars),
      statevars(model->statevars()),
      use_ranking(options->live.l2s_use_ranking),
      use_klive(options->live.l2s_use_klive) {
  // The three formulas shrink delta in turn: with smallest numerals 5, 1/2 and 3 it goes from 1 to
  // 1/10, 1/100 and 1/1000. On an Exception encode uses the plain monitors alone, without ranking
  // or the k-liveness counter.
  try {
    QNumber d = update_delta(QNumber(1), property);
    d = update_delta(d, model->init());
    d = update_delta(d, model->trans());
    delta_value = d;
    delta = tm->make_number(d);
  } catch (const Exception& e) {
    (*logger)("IC3") << loglevel(2)
                     << "[LiveEncoder:222] ranking function synthesis disabled (error: " << e.what()
                     << ")" << endlog;
    use_ranking = false;
  }
}

QNumber LiveEncoder::update_delta(const QNumber& d, const Term_* f) {
  QNumber out = d;
  walk_dag(f, [&](const Term_* t) {
    auto num = tm->number_values.find(t->get_symbol());
    if (num == tm->number_values.end()) return true;
    QNumber a = num->second;
    if (a < QNumber(0)) a = QNumber(0) - a;
    // Zero is passed over, since a delta of 0 would accept a ranking that does not fall.
    if (a != QNumber(0) && a < out) out = a;
    return false;
  });
  return out * QNumber(1, 10);
}

const Term_* LiveEncoder::equiv(const Term_* a, const Term_* b) {
  return make_value_equal(tm, a, b);
}

const Term_* LiveEncoder::next(const Term_* t) {
  return model->next(t);
}

// Formulas already built keep the old numeral; a new bound takes effect with the next encode.
const Term_* LiveEncoder::set_klive_counter(unsigned k) {
  klive_k = k;
  klive_bound = tm->make_number(QNumber(static_cast<int64_t>(k)));
  return klive_bound;
}

// If the guessed valuation holds at steps 1 and 4 and step 2 is fair, seen is true from step 2,
// triggered from step 3, and bad at step 4. With no loop predicates the match is trivially true,
// so bad follows each fair step.
void LiveEncoder::encode_l2s(const TermSet& preds) {
  const Term_* s = model->new_state_var("l2s.seen");
  const Term_* t = model->new_state_var("l2s.triggered");
  const Term_* b = model->new_state_var("l2s.bad");
  loop_preds = sorted_terms(preds);
  if (!abstract_bool_vars) {
    for (const Term_* v : statevars) {
      if (v->get_type() == tm->bool_type) loop_preds.push_back(v);
    }
  }
  const Term_* frozen = tm->true_term;
  const Term_* eqs = tm->true_term;
  for (const Term_* q : loop_preds) {
    auto it = pred_var.find(q);
    // A predicate from an earlier encoding keeps its guessed variable, which that encoding has
    // already frozen.
    if (it == pred_var.end()) {
      const Term_* x = model->new_state_var("l2s.pred");
      it = pred_var.insert({q, x}).first;
      frozen = tm->make_and(frozen, tm->make_iff(x, next(x)));
    }
    eqs = tm->make_and(eqs, tm->make_iff(q, it->second));
  }
  const Term_* s_next = tm->make_or(eqs, s);
  const Term_* t_next = tm->make_or(t, tm->make_and(fairness, s_next));
  const Term_* not_b = tm->make_not(b);
  const Term_* not_tb = tm->make_and(tm->make_not(t), not_b);
  l2s_init = tm->make_and(tm->make_not(s), not_tb);
  // The match is taken from the next state and the fair step from t_next, so a loop of one step
  // counts: a fair matching state followed by a matching state sets bad.
  const Term_* b_step = tm->make_and(next(eqs), t_next);
  const Term_* b_trans = tm->make_iff(next(b), b_step);
  const Term_* tb_trans = tm->make_and(tm->make_iff(next(t), t_next), b_trans);
  const Term_* s_trans = tm->make_iff(next(s), s_next);
  l2s_trans = tm->make_and(frozen, tm->make_and(s_trans, tb_trans));
  if (!first_encoding) {
    // The new monitors may only hold where the previous ones do: what the
    // earlier encodings learnt stays valid.
    const Term_* b_link = tm->make_or(tm->make_not(b), bad);
    const Term_* tb_link = tm->make_and(tm->make_or(tm->make_not(t), triggered), b_link);
    const Term_* link = tm->make_and(tm->make_or(tm->make_not(s), seen), tb_link);
    l2s_init = tm->make_and(l2s_init, link);
    l2s_trans = tm->make_and(l2s_trans, tm->make_and(link, next(link)));
  }
  // Assigned last, because the link above reads the previous encoding's monitors from these
  // members.
  seen = s;
  triggered = t;
  bad = b;
}

// The counter goes up by 1 on a step out of a fair state and otherwise stays: fair states at steps
// 0 and 2 give 0, 1, 1, 2. The bound is set to 1 here, replacing any value given before the first
// encode.
void LiveEncoder::encode_kliveness() {
  klive_counter = model->new_state_var(tm->int_type, ".klive.counter");
  set_klive_counter(1);
  klive_init = tm->make_equal(klive_counter, tm->make_number(0));
  const Term_* c_next = next(klive_counter);
  const Term_* held = tm->make_or(fairness, tm->make_equal(c_next, klive_counter));
  const Term_* counted = tm->make_equal(c_next, tm->make_plus(klive_counter, tm->make_number(1)));
  klive_trans = tm->make_and(tm->make_or(tm->make_not(fairness), counted), held);
}

// Every state that takes a step meets the conjuncts of the transition
// formula over its own variables, and the saved copies hold such a state
// once saved. Keeping them to it before the save too loses no lasso (any
// state that steps is a valid value to keep), and it spares the search the
// saved copies of abbreviations that disagree with the copies they abbreviate,
// which it could only rule out one value at a time.
const Term_* LiveEncoder::saved_copy_invariant() {
  TermList from, to;
  TermSet copies;
  for (const Term_* v : statevars) {
    from.push_back(v);
    to.push_back(hat_copy[v]);
    copies.insert(hat_copy[v]);
  }
  // Only conjuncts wholly over the variables copied: one that kept a
  // variable of its own would tie the copies to the running state.
  auto over_copies = [&](const Term_* f) {
    bool good = true;
    walk_dag(f, [&](const Term_* t) {
      // Of the conjuncts x <= y and x' = x + 1, the first passes after the substitution, while the
      // second is dropped because x' is no copy.
      if (model->has_var(t) && !copies.contains(t)) good = false;
      return good;
    });
    return good;
  };
  const Term_* out = tm->true_term;
  TermList stack{model->trans()};
  while (!stack.empty()) {
    const Term_* t = stack.back();
    stack.pop_back();
    if (t->get_symbol() == tm->and_symbol) {
      for (uint64_t i = 0; i < t->get_arity(); ++i) stack.push_back(t->get_child(i));
      continue;
    }
    const Term_* c = tm->substitute(t, from, to);
    if (over_copies(c)) out = tm->make_and(out, c);
  }
  return out;
}

void LiveEncoder::encode(const TermSet& preds, const RankRelList& rels) {
  if (first_encoding) {
    fairness = model->new_state_var("fairness");
    for (const Term_* v : statevars) hat_copy[v] = model->new_state_var(".l2s{hat}.", v);
  }
  encode_l2s(preds);
  if (!use_ranking) {
    init = l2s_init;
    trans = l2s_trans;
    prop = tm->make_not(bad);
  } else {
    ranked = model->new_state_var("ranked");
    saved = model->new_state_var("saved");
    const Term_* s = model->new_state_var("s");
    // saved gets no initial value: it is no memory but tells which of the two branches of step is
    // taken.
    const Term_* init_r = tm->make_and(ranked, tm->make_not(s));
    const Term_* keep = tm->make_iff(s, next(s));
    const Term_* save_copy = tm->true_term;
    for (const Term_* v : statevars) {
      const Term_* h = hat_copy[v];
      keep = tm->make_and(keep, equiv(h, next(h)));
      save_copy = tm->make_and(save_copy, equiv(next(h), v));
    }
    if (first_encoding && use_klive) encode_kliveness();
    const Term_* fair_copy = tm->make_and(fairness, save_copy);
    const Term_* copy_next = tm->make_and(next(s), fair_copy);
    // The copy is taken at most once in this encoding: save needs s false and makes it true, and
    // from then on only the keeping branch is open. The solver chooses the moment, at a fair state
    // with seen set.
    const Term_* save = tm->make_and(seen, tm->make_and(tm->make_not(s), copy_next));
    const Term_* kept = tm->make_and(keep, tm->make_not(saved));
    const Term_* step = tm->make_or(tm->make_and(save, saved), kept);
    // While the counter is within the bound, fair states need not fall. With neither counter nor
    // relations dec is false, and the first fair state after the save ends ranked.
    const Term_* dec = use_klive ? tm->make_leq(klive_counter, klive_bound) : tm->false_term;
    // Done for all relations before delta is made, so that they share one numeral. Each relation
    // divides by ten twice: from 1/1000, one relation with numerals of at least 1 leaves 1/100000.
    for (const RankRel& rel : rels) {
      delta_value = update_delta(delta_value, rel.condition);
      delta_value = update_delta(delta_value, rel.ranking);
    }
    delta = tm->make_number(delta_value);
    TermList from, to;
    for (const Term_* v : statevars) {
      from.push_back(v);
      // The next copies are used because on the saving step itself only they hold the saved state.
      to.push_back(next(hat_copy[v]));
    }
    for (const RankRel& rel : rels) {
      const Term_* r_hat = tm->substitute(rel.ranking, from, to);
      const Term_* r_next = next(rel.ranking);
      // With the saved value 5 an integer ranking passes at 4, as 4 + 1 <= 5, but not at 5. A real
      // one needs the fixed step delta, since it could otherwise fall for ever by ever smaller
      // amounts.
      const Term_* lhs =
          tm->make_plus(r_next, r_next->get_type() == tm->rat_type ? delta : tm->make_number(1));
      const Term_* decreases = tm->make_leq(lhs, r_hat);
      dec = tm->make_or(dec, tm->make_and(next(rel.condition), decreases));
    }
    const Term_* fair_next = next(fairness);
    const Term_* fair_save = tm->make_and(next(s), fair_next);
    // Once false, ranked stays false, so a single failure is remembered until the loop closes.
    const Term_* ranked_next = tm->make_and(ranked, tm->make_or(tm->make_not(fair_save), dec));
    const Term_* rank_step = tm->make_iff(next(ranked), ranked_next);
    const Term_* fair_ranked = tm->make_or(tm->make_not(fairness), ranked);
    prop = tm->make_or(tm->make_not(bad), fair_ranked);
    init = tm->make_and(init_r, l2s_init);
    trans = tm->make_and(step, tm->make_and(rank_step, l2s_trans));
  }
  if (first_encoding) {
    // Added in the first encoding only; later ones rely on the caller still holding these
    // conjuncts.
    const Term_* fair = tm->make_iff(fairness, tm->make_not(property));
    init = tm->make_and(init, fair);
    trans = tm->make_and(trans, tm->make_and(fair, next(fair)));
    if (use_ranking) trans = tm->make_and(trans, saved_copy_invariant());
    if (use_ranking && use_klive) {
      init = tm->make_and(init, klive_init);
      trans = tm->make_and(trans, klive_trans);
    }
  }
  predicate_set.clear();
  // The qualified name is needed because the member get_predicates() hides the free function here.
  ic3::get_predicates(tm, init, predicate_set, abstract_bool_vars);
  // The bound on the counter, like saved further down, occurs in trans but not in init, so the
  // walk over init does not find it.
  if (use_ranking && use_klive) {
    predicate_set.insert(tm->make_leq(klive_counter, klive_bound));
  }
  if (abstract_bool_vars) {
    if (use_ranking) {
      predicate_set.insert(ranked);
      predicate_set.insert(saved);
    }
    for (const Term_* v : {triggered, seen, bad}) predicate_set.insert(v);
  }
  predicates = sorted_terms(predicate_set);
  first_encoding = false;
}

// With six steps and the latest fair one before the last at step 3, steps 3, 2, 1 and 0 are tried
// in that order, so the loop found contains a fair step. If the last step has no loop literals,
// step 3 itself matches.
int LiveEncoder::get_loop_index(const CubeList& trace, const TermSet& vars) const {
  if (trace.size() < 2) return -2;
  TermSet bool_vars;
  if (!abstract_bool_vars) {
    for (const Term_* v : statevars) {
      if (v->get_type() == tm->bool_type) bool_vars.insert(v);
    }
  }
  auto loop_literals = [&](const Cube& step) {
    Cube out;
    for (TheoryLit l : step) {
      if (vars.contains(l.atom()) || bool_vars.contains(l.atom())) out.push_back(l);
    }
    // std::includes below needs both cubes sorted by this same order.
    std::sort(out.begin(), out.end(), tlit_lt);
    return out;
  };
  const Cube last = loop_literals(trace.back());
  const TheoryLit fair(fairness);
  int i = static_cast<int>(trace.size()) - 2;
  while (i >= 0 && std::find(trace[i].begin(), trace[i].end(), fair) == trace[i].end()) --i;
  for (; i >= 0; --i) {
    const Cube lits = loop_literals(trace[i]);
    if (std::includes(lits.begin(), lits.end(), last.begin(), last.end(), tlit_lt)) return i;
  }
  return -2;
}

}  // namespace brox::ic3
