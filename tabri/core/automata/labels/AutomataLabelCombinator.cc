/*
 * Turns transitions that may overlap into disjoint cases. The input is a set of pairs of a label
 * and a target location; the result is a set of pairs of a label and the set of locations reached
 * under it. A letter satisfies exactly one resulting label, which makes this a step towards
 * deterministic transitions. The work is done through the dispatched label calls, so the BDD
 * combinator inherits it unchanged and adds just its label type and finalizer.
 */
#include "tabri/core/automata/labels/AutomataLabelCombinator.h"

#include <vector>

#include "korvu/core/node/node.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/node_kinds.h"
#include "korvu/core/utils/util.h"
#include "tabri/core/automata/AutomataManager.h"
#include "tabri/core/automata/labels/AutomataLabel.h"
#include "tabri/core/automata/labels/AutomataLabelCombinator_private.h"
#include "tabri/core/automata/utils/AutomataLocSet.h"

namespace {

typedef AutomataLabel_ptr Label;

// Built from the last pair backwards: the cases of the pairs after i are
// split by pair i's label, unsatisfiable conjunctions dropped.
Set_t combinator_combine(AutomataLabelCombinator_ptr self, Set_t pairs) {
  KorvuEnv_ptr env = EnvObject_get_environment(ENV_OBJECT(self));
  NodeMgr_ptr nodes = node_env_node_mgr(env);
  std::vector<node_ptr> in;
  for (Set_Iterator_t it = Set_GetFirstIter(pairs); !Set_IsEndIter(it); it = Set_GetNextIter(it)) {
    in.push_back(Set_GetMember(pairs, it));
  }
  // No pairs give no cases at all, not a single case with an empty location set.
  if (in.empty()) return Set_MakeEmpty();
  auto target_of = [](node_ptr pair) { return reinterpret_cast<AutomataLoc_ptr>(cdr(pair)); };
  auto label_of = [](node_ptr pair) { return reinterpret_cast<Label>(car(pair)); };
  auto make = [&](Label l, AutomataLocSet_ptr s) {
    // Plain new nodes are used as pairs, so that the loop can free each one by itself. Those in
    // the result pass to the caller, together with their labels and location sets.
    return NodeMgr_new_node(nodes, CONS, reinterpret_cast<node_ptr>(l),
                            reinterpret_cast<node_ptr>(s));
  };

  node_ptr last = in.back();
  AutomataLocSet_ptr with = AutomataLocSet_create(env);
  AutomataLocSet_add_element(with, target_of(last));
  // The last pair (b, q) gives the two starting cases (b, {q}) and (!b, {}). The label is copied,
  // so the input pairs stay as they were.
  Set_t res = Set_MakeSingleton(make(AutomataLabel_copy(label_of(last)), with));
  res = Set_AddMember(res,
                      make(AutomataLabel_complement(label_of(last)), AutomataLocSet_create(env)));
  // The decrement sits in the test because i is unsigned: three pairs give i = 1 and then 0, and
  // one pair skips the loop. Going on with a pair (a, p), the two cases above become (a & b, {p,
  // q}), (!a & b, {q}), (a & !b, {p}) and (!a & !b, {}). Each pair can double the number of cases,
  // and dropping the unsatisfiable ones keeps it down.
  for (size_t i = in.size() - 1; i-- > 0;) {
    Label li = label_of(in[i]);
    Label not_li = AutomataLabel_complement(li);
    Set_t next = Set_MakeEmpty();
    for (Set_Iterator_t it = Set_GetFirstIter(res); !Set_IsEndIter(it); it = Set_GetNextIter(it)) {
      node_ptr pair = Set_GetMember(res, it);
      Label m = label_of(pair);
      AutomataLocSet_ptr s = reinterpret_cast<AutomataLocSet_ptr>(cdr(pair));
      Label plain = AutomataLabel_intersection(m, li);
      if (AutomataLabel_is_sat(plain)) {
        // The set is copied because the negated case below still needs the original without this
        // target.
        AutomataLocSet_ptr more = AutomataLocSet_copy(s);
        AutomataLocSet_add_element(more, target_of(in[i]));
        next = Set_AddMember(next, make(plain, more));
      } else {
        AutomataLabel_destroy(plain);
      }
      Label negated = AutomataLabel_intersection(m, not_li);
      if (AutomataLabel_is_sat(negated)) {
        // The old location set moves into the new pair uncopied. When the negated case is dropped
        // nothing takes the set over, so it is destroyed in the other branch.
        next = Set_AddMember(next, make(negated, s));
      } else {
        AutomataLabel_destroy(negated);
        AutomataLocSet_destroy(s);
      }
      // Both conjunctions are labels of their own, so the old label and its pair node can go now.
      AutomataLabel_destroy(m);
      NodeMgr_free_node(nodes, pair);
    }
    AutomataLabel_destroy(not_li);
    // Releases just the set; its pairs were already taken apart in the loop.
    Set_ReleaseSet(res);
    res = next;
  }
  return res;
}

void combinator_finalize(Object_ptr object, void*) {
  AutomataLabelCombinator_ptr self = AUTOMATA_LABEL_COMBINATOR(object);
  automata_label_combinator_deinit(self);
  FREE(self);
}

void bdd_combinator_finalize(Object_ptr object, void*) {
  AutomataBddLabelCombinator_ptr self = AUTOMATA_BDD_LABEL_COMBINATOR(object);
  automata_bdd_label_combinator_deinit(self);
  FREE(self);
}

}  // namespace

void automata_label_combinator_init(AutomataLabelCombinator_ptr self, KorvuEnv_ptr env) {
  // The environment must be stored before combining, which takes its node manager from there.
  env_object_init(ENV_OBJECT(self), env);
  OBJECT(self)->finalize = combinator_finalize;
  self->label_type = -1;
  self->combine = combinator_combine;
}

void automata_label_combinator_deinit(AutomataLabelCombinator_ptr self) {
  env_object_deinit(ENV_OBJECT(self));
}

void automata_label_combinator_set_label_type(AutomataLabelCombinator_ptr self, int type) {
  self->label_type = type;
}

AutomataLabelCombinator_ptr AutomataLabelCombinator_create(KorvuEnv_ptr env) {
  AutomataLabelCombinator_ptr self = ALLOC(AutomataLabelCombinator_TAG, 1);
  automata_label_combinator_init(self, env);
  return self;
}

void AutomataLabelCombinator_destroy(AutomataLabelCombinator_ptr self) {
  Object_destroy(OBJECT(self), nullptr);
}

Set_t AutomataLabelCombinator_combine(AutomataLabelCombinator_ptr self, Set_t pairs) {
  return self->combine(self, pairs);
}

void automata_bdd_label_combinator_init(AutomataBddLabelCombinator_ptr self, KorvuEnv_ptr env) {
  AutomataLabelCombinator_ptr base = AUTOMATA_LABEL_COMBINATOR(self);
  // Base first, since it resets the label type to -1 and installs the base finalizer, both
  // replaced right after.
  automata_label_combinator_init(base, env);
  automata_label_combinator_set_label_type(base, AUTOMATA_BDD_LABEL);
  OBJECT(self)->finalize = bdd_combinator_finalize;
}

void automata_bdd_label_combinator_deinit(AutomataBddLabelCombinator_ptr self) {
  automata_label_combinator_deinit(AUTOMATA_LABEL_COMBINATOR(self));
}

AutomataBddLabelCombinator_ptr AutomataBddLabelCombinator_create(KorvuEnv_ptr env) {
  AutomataBddLabelCombinator_ptr self = ALLOC(AutomataBddLabelCombinator_TAG, 1);
  automata_bdd_label_combinator_init(self, env);
  return self;
}

void AutomataBddLabelCombinator_destroy(AutomataBddLabelCombinator_ptr self) {
  Object_destroy(OBJECT(self), nullptr);
}
