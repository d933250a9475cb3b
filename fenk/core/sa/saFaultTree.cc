#include "fenk/core/sa/saFaultTree.h"

#include <gmpxx.h>

#include "fenk/core/sa/FaultTree.h"
#include "fenk/core/sa/TaskFile.h"

namespace {

std::string joined_members(const TaskCc* cc) {
  std::string out;
  for (const TaskCcMode& m : cc->modes) {
    if (!out.empty()) out += ", ";
    out += m.name;
  }
  return out;
}

// The event of one failed variable (wrapped when a common cause triggers
// it); its probability is added to the gate's product.
FaultTree_ptr make_event(KorvuEnv_ptr env, TaskInfo_ptr task, const std::string& var,
                         bool with_probabilities, mpq_class* product) {
  const int number = TRAVINE_get_number_from_history(task, var.c_str());
  const std::string name = "E" + std::to_string(number);
  const TaskCc* cc = TRAVINE_get_ccinfo_from_fm(task, var.c_str());
  FaultTree_ptr leaf = nullptr;
  if (cc != nullptr) {
    leaf = ft_make_leaf(env, name.c_str(), joined_members(cc).c_str(), var.c_str(), "TRUE");
  } else {
    leaf = ft_make_leaf(env, name.c_str(), TRAVINE_get_name_from_history(task, var.c_str()),
                        var.c_str(), "TRUE");
    if (TRAVINE_is_fault_latent(task, var.c_str())) {
      ft_set_latent_prob(leaf, TRAVINE_get_latent_probability(task, var.c_str()));
    }
  }
  if (with_probabilities) {
    const double p = TRAVINE_get_probability_from_history(task, var.c_str());
    ft_set_prob(leaf, p);
    *product *= mpq_class(p);
  }
  if (cc == nullptr) return leaf;
  const std::string wrapper = name + "_" + std::to_string(TRAVINE_increment_cc_event_counter(task));
  const std::string desc = "Fail due to CC: " + cc->name;
  return ft_make_ng(env, wrapper.c_str(), desc.c_str(), ft_list_cons(leaf, ft_list_init()));
}

}  // namespace

FaultTree_ptr sa_configuration_gate(KorvuEnv_ptr env, int number, FaultTreeList_ptr events) {
  const std::string name = "fault_cfg_" + std::to_string(number);
  return ft_list_get_size(events) >= 2 ? ft_make_and(env, name.c_str(), "", events)
                                       : ft_make_ng(env, name.c_str(), "", events);
}

FaultTree_ptr sa_top_level_event(KorvuEnv_ptr env, FaultTreeList_ptr configs, bool empty_seen,
                                 const char* top) {
  if (empty_seen) {
    ft_list_cons(ft_make_true_leaf(env), configs);
    return ft_make_ng(env, "Top_Level_Event", top, configs);
  }
  if (ft_list_is_empty(configs)) {
    ft_list_cons(ft_make_false_leaf(env), configs);
    return ft_make_ng(env, "Top_Level_Event", top, configs);
  }
  return ft_make_or(env, "Top_Level_Event", top, configs);
}

FaultTree_ptr generate_fault_tree(KorvuEnv_ptr env, TaskInfo_ptr task,
                                  const std::vector<std::vector<std::string>>& cutsets,
                                  const char* top, bool with_probabilities, bool order) {
  FaultTreeList_ptr configs = ft_list_init();
  bool empty_seen = false;
  int counter = 0;
  for (const std::vector<std::string>& cs : cutsets) {
    if (cs.empty()) {
      empty_seen = true;
      continue;
    }
    FaultTreeList_ptr events = ft_list_init();
    mpq_class product(1);
    for (const std::string& var : cs) {
      ft_list_cons(make_event(env, task, var, with_probabilities, &product), events);
    }
    FaultTree_ptr gate = sa_configuration_gate(env, ++counter, events);
    if (with_probabilities && !empty_seen) ft_set_prob(gate, product.get_d());
    ft_list_cons(gate, configs);
  }
  FaultTree_ptr root = sa_top_level_event(env, configs, empty_seen, top);
  if (order) ft_order(root);
  if (TRAVINE_some_latent_faults(task)) {
    FaultTree_ptr split = ft_mk_latent(env, root);
    ft_free(&root);
    root = split;
  }
  return root;
}
