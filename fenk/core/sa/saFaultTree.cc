/*
 * Builds fault trees from the bottom up: basic events first, then one gate per configuration, then
 * the root. The two entry points differ in their input, sets of variable names or BDD states, but
 * both turn it into event lists and hand these to an SaConfigurations. Its add calls must come
 * before the one call of root, which gives the collected gates away. The finished tree then goes
 * through the latent split, which may return a different tree, so only the returned pointer may be
 * used.
 */
#include "fenk/core/sa/saFaultTree.h"

#include <gmpxx.h>

#include "fenk/core/sa/FaultTree.h"
#include "fenk/core/sa/TaskFile.h"
#include "fenk/core/sa/saFmea.h"
#include "fenk/core/sa/saUtils.h"
#include "fenk/core/sa/saVars.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/enc/base/BaseEnc.h"
#include "korvu/core/utils/EnvObject.h"

namespace {

// The separator is added only once something has been written, so modes a and b give "a, b" and a
// single mode gives just its name.
std::string joined_members(const TaskCc* cc) {
  std::string out;
  for (const TaskCcMode& m : cc->modes) {
    if (!out.empty()) out += ", ";
    out += m.name;
  }
  return out;
}

// The event of one failed variable (wrapped when a common cause triggers
// it); with probabilities, its probability is multiplied into the
// product when one is given.
FaultTree_ptr make_event(KorvuEnv_ptr env, TaskInfo_ptr task, const std::string& var,
                         const char* value, bool with_probabilities, mpq_class* product) {
  const int number = TRAVINE_get_number_from_history(task, var.c_str());
  const std::string name = "E" + std::to_string(number);
  const TaskCc* cc = TRAVINE_get_ccinfo_from_fm(task, var.c_str());
  FaultTree_ptr leaf = nullptr;
  // A common-cause leaf is described by the names of its members instead of the history name, and
  // it gets no latent probability.
  if (cc != nullptr) {
    leaf = ft_make_leaf(env, name.c_str(), joined_members(cc).c_str(), var.c_str(), value);
  } else {
    leaf = ft_make_leaf(env, name.c_str(), TRAVINE_get_name_from_history(task, var.c_str()),
                        var.c_str(), value);
    if (TRAVINE_is_fault_latent(task, var.c_str())) {
      ft_set_latent_prob(leaf, TRAVINE_get_latent_probability(task, var.c_str()));
    }
  }
  if (with_probabilities) {
    const double p = TRAVINE_get_probability_from_history(task, var.c_str());
    ft_set_prob(leaf, p);
    // A double converts to mpq_class exactly, so the product stays exact until the caller turns it
    // back into a double.
    if (product != nullptr) *product *= mpq_class(p);
  }
  if (cc == nullptr) return leaf;
  // The counter value keeps the wrapper's name apart from the leaf's: event 4 with counter value 7
  // gives "E4_7" over "E4".
  const std::string wrapper = name + "_" + std::to_string(TRAVINE_increment_cc_event_counter(task));
  const std::string desc = "Fail due to CC: " + cc->name;
  return ft_make_ng(env, wrapper.c_str(), desc.c_str(), ft_list_cons(leaf, ft_list_init()));
}

// The tree with its cut sets split over latent faults, when the task
// information has some (the old tree is freed).
FaultTree_ptr split_latent_cases(KorvuEnv_ptr env, TaskInfo_ptr task, FaultTree_ptr root) {
  if (!TRAVINE_some_latent_faults(task)) return root;
  FaultTree_ptr split = ft_mk_latent(env, root);
  // The split is built from the old tree, so the free has to come after it.
  ft_free(&root);
  return split;
}

}  // namespace

SaConfigurations::SaConfigurations(KorvuEnv_ptr env, bool empty_seen)
    : env_(env), configs_(ft_list_init()), empty_seen_(empty_seen) {}

FaultTree_ptr SaConfigurations::add(FaultTreeList_ptr events) {
  // No gate takes an empty list, so it is freed here. The counter is not advanced either: the sets
  // {a}, {}, {b} give "fault_cfg_1" and "fault_cfg_2" without a gap.
  if (ft_list_is_empty(events)) {
    ft_list_free(events);
    empty_seen_ = true;
    return nullptr;
  }
  const std::string name = "fault_cfg_" + std::to_string(++counter_);
  FaultTree_ptr gate = ft_list_get_size(events) >= 2 ? ft_make_and(env_, name.c_str(), "", events)
                                                     : ft_make_ng(env_, name.c_str(), "", events);
  // The result is not kept, so this relies on the list being extended in place.
  ft_list_cons(gate, configs_);
  return gate;
}

FaultTree_ptr SaConfigurations::root(const char* top) {
  FaultTreeList_ptr configs = configs_;
  // The gates now belong to the root being built. Nothing may be added afterwards, and root must
  // not be called a second time.
  configs_ = nullptr;
  // This test comes first because an empty configuration outweighs the others: the gates stay in
  // the tree, but beside a TRUE leaf.
  if (empty_seen_) {
    ft_list_cons(ft_make_true_leaf(env_), configs);
    return ft_make_ng(env_, "Top_Level_Event", top, configs);
  }
  if (ft_list_is_empty(configs)) {
    ft_list_cons(ft_make_false_leaf(env_), configs);
    return ft_make_ng(env_, "Top_Level_Event", top, configs);
  }
  return ft_make_or(env_, "Top_Level_Event", top, configs);
}

FaultTree_ptr generate_fault_tree(KorvuEnv_ptr env, TaskInfo_ptr task,
                                  const std::vector<std::vector<std::string>>& cutsets,
                                  const char* top, bool with_probabilities, bool order) {
  SaConfigurations configs(env, false);
  for (const std::vector<std::string>& cs : cutsets) {
    FaultTreeList_ptr events = ft_list_init();
    mpq_class product(1);
    for (const std::string& var : cs) {
      ft_list_cons(make_event(env, task, var, "TRUE", with_probabilities, &product), events);
    }
    FaultTree_ptr gate = configs.add(events);
    // An empty set has no gate to carry a probability, and gates added after one get none.
    // Otherwise events of 0.5 and 0.25 give their gate 0.125.
    if (gate != nullptr && with_probabilities && !configs.empty_seen()) {
      ft_set_prob(gate, product.get_d());
    }
  }
  FaultTree_ptr root = configs.root(top);
  if (order) ft_order(root);
  return split_latent_cases(env, task, root);
}

FaultTree_ptr ArrayOfStates2FaultTree(TaskInfo_ptr task, BddEnc_ptr enc,
                                      const std::vector<bdd_ptr>& states,
                                      const std::vector<node_ptr>& vars, node_ptr top) {
  SymbTable_ptr st = BaseEnc_get_symb_table(BASE_ENC(enc));
  KorvuEnv_ptr env = EnvObject_get_environment(ENV_OBJECT(st));
  // With no variables to blame, the failure counts as fault-free from the start, so the root gets
  // its TRUE leaf even when there are no states.
  SaConfigurations configs(env, vars.empty());
  for (bdd_ptr state : states) {
    FaultTreeList_ptr events = ft_list_init();
    for (node_ptr v : vars) {
      const std::string name = my_sprint_node(env, v);
      if (!is_failure_var(env, name.c_str()) || SymbTable_is_symbol_define(st, v)) continue;
      const std::string value = my_sprint_node(env, value_under_minterm(enc, v, state));
      // The comparison is on printed text, so a TRUE Boolean and any enumeration value other than
      // FALSE count as failed.
      if (value == "FALSE") continue;
      ft_list_cons(make_event(env, task, name, value.c_str(), false, nullptr), events);
    }
    // A state in which no listed variable has failed leaves the list empty, which marks the
    // failure as possible without faults.
    configs.add(events);
  }
  FaultTree_ptr root = configs.root(my_sprint_node(env, top).c_str());
  return split_latent_cases(env, task, root);
}
