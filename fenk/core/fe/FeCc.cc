/*
 * Builds the modules that let one common cause trigger fault modes in several instances, then
 * rewrites and writes out the predicates that go with them. Fe_construct_master_cc_hrc hangs the
 * master module under the root and fills two tables, the records per cause and the causes per
 * printed predicate. Fe_construct_fault_mode_preds reads both, so it has to run afterwards, on
 * predicates that print exactly like the keys built there. The dump functions then take its list
 * together with the same master table.
 */
#include "fenk/core/fe/FeCc.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <functional>

#include "fenk/core/fe/FeUtils.h"
#include "fenk/core/sa/saUtils.h"
#include "korvu/core/hrc/hrc.h"
#include "korvu/core/node/anonymizers/NodeAnonymizerBase.h"
#include "korvu/core/node/node_env.h"
#include "tabri/core/hrc/dumpers/TabriHrcDumperSmv.h"

namespace {

// Short builders for expression nodes of one environment. nm has to be the node manager of env,
// since nodes from both routes end up in the same expressions.
struct Cc {
  KorvuEnv_ptr env;
  NodeMgr_ptr nm;
  node_ptr n(int kind, node_ptr a, node_ptr b = nullptr) const {
    return NodeMgr_find_node(nm, kind, a, b);
  }
  node_ptr atom(const std::string& t) const { return fe_atom(env, t); }
  node_ptr pair(node_ptr a, node_ptr b) const { return Fe_node_hrc_pair(nm, a, b); }
  node_ptr number(int v) const { return n(NUMBER, NODE_FROM_INT(v)); }
  node_ptr next(node_ptr a) const { return n(NEXT, a); }
  node_ptr id(const std::string& dotted) const { return get_var_from_string(env, dotted); }
};

}  // namespace

node_ptr fe_get_new_hrc_name(KorvuEnv_ptr env, HrcNode_ptr root, const std::string& base) {
  std::string name = base;
  // The name is tested but not reserved: the same base gives the same answer until a module
  // bearing it joins the hierarchy under root.
  for (int k = 1; fe_module_exists(env, root, name); ++k) name = base + "_" + std::to_string(k);
  return fe_atom(env, name);
}

std::vector<HrcNode_ptr> Fe_cc_get_module_instances(KorvuEnv_ptr env, const FeCcModule& module,
                                                    const std::vector<HrcNode_ptr>& nodes) {
  std::vector<HrcNode_ptr> res;
  for (HrcNode_ptr n : nodes) {
    // The test runs on the instance's full name, and the instances kept stay in the order given.
    if (fe_matches_patterns(module.patterns, module.has_patterns, fe_instance_name(env, n)))
      res.push_back(n);
  }
  return res;
}

// Each cause becomes a module with a cc flag, a step counter and a fault variable per mode. Two
// layers of names link it to the model. Its formals, such as M_cando_X#FAULT, are bound to defines
// of the master that carry the cause's name in front. Those defines are disjunctions over the
// master's own formals, one per instance, whose actuals are the real symbols seen from the root.
void Fe_construct_master_cc_hrc(KorvuEnv_ptr env, HrcNode_ptr root, FeMaps_ptr maps,
                                const FeExtendedInstances& extended, FeMasterCcTable* master,
                                FePredCauses* pred_causes) {
  const Cc c{env, node_env_node_mgr(env)};
  HrcNode_ptr mnode = HrcNode_create(env);
  HrcNode_set_name(mnode, fe_get_new_hrc_name(env, root, "MasterCC#"));
  HrcNode_set_symbol_table(mnode, HrcNode_get_symbol_table(root));
  std::map<HrcNode_ptr, int> position;
  for (const auto& [module, list] : extended) {
    // An instance is numbered by its place in the extended list, not in a cause's selection, so
    // its number is the same for each cause that picks it.
    for (size_t i = 0; i < list.size(); ++i) position[list[i]] = static_cast<int>(i);
  }
  const std::string master_inst = "_masterCC";
  std::vector<std::string> master_formals;  // each once
  std::vector<node_ptr> master_actuals;
  std::vector<node_ptr> master_trans;
  for (string_ptr cname : FeMaps_get_ccs(maps)) {
    CCinfo_ptr cc = FeMaps_get_cc_info(maps, fe_str(cname));
    const std::string C = fe_str(cname);
    HrcNode_ptr cnode = HrcNode_create(env);
    HrcNode_set_name(cnode, fe_get_new_hrc_name(env, root, "CC#" + C));
    HrcNode_set_symbol_table(cnode, HrcNode_get_symbol_table(root));
    node_ptr ccv = c.atom("cc");
    node_ptr counter = c.atom("counter");
    HrcNode_add_state_variable(cnode, c.pair(ccv, c.n(BOOLEAN, nullptr)));
    HrcNode_add_init_expr(cnode, c.n(EQUAL, ccv, c.n(FALSE, nullptr)));
    // Together with the initial FALSE this makes cc a latch: it may rise at a later step and then
    // stays up.
    HrcNode_add_trans_expr(cnode, c.n(IMPLIES, ccv, c.next(ccv)));
    // One counter serves the modes of the cause, so it must reach the largest upper bound: with
    // bounds 2 and 5 it ranges over 0..5.
    int H = -1;
    for (const FeCcModule& m : cc->modules) {
      for (const FeCcMode& x : m.modes) H = std::max(H, x.high);
    }
    node_ptr below_h = c.n(LT, counter, c.number(H));
    HrcNode_add_state_variable(cnode, c.pair(counter, c.n(TWODOTS, c.number(0), c.number(H))));
    HrcNode_add_init_expr(cnode, c.n(EQUAL, counter, c.number(0)));
    // While cc holds, the counter adds one per step up to H and then stays there, which keeps it
    // inside its declared range. While cc is down the next value is 0, so the first state with cc
    // up still reads 0.
    HrcNode_add_trans_expr(cnode,
                           c.n(IMPLIES, c.n(AND, ccv, below_h),
                               c.n(EQUAL, c.next(counter), c.n(PLUS, counter, c.number(1)))));
    HrcNode_add_trans_expr(cnode, c.n(IMPLIES, c.n(AND, ccv, c.n(NOT, below_h)),
                                      c.n(EQUAL, c.next(counter), counter)));
    HrcNode_add_trans_expr(cnode,
                           c.n(IMPLIES, c.n(NOT, ccv), c.n(EQUAL, c.next(counter), c.number(0))));

    auto* record = new FeMasterCc;
    record->cc = cc;
    record->instance = c.id(master_inst + "._" + C);
    record->activation = c.id(master_inst + "._" + C + ".cc");
    // fe_error does not return, so the table is emptied and the new record, which is not in it
    // yet, is deleted beforehand.
    if (master->count(cname) != 0) {
      fe_utils_clear_master_cc(master);
      delete record;
      fe_error(env, "Fault extension: common cause '%s' built twice", C.c_str());
    }
    (*master)[cname] = record;

    // Per cause module: its (cando, mode) parameter pairs with their mode.
    struct Param {
      std::string cando;
      std::string mode;
      const FeCcMode* cmode;
      // The plain atom inside the cause module; the mode's record needs it under the full path
      // instead.
      node_ptr fault_var;
      FMinfo_ptr fm;
    };
    std::vector<std::vector<Param>> params(cc->modules.size());
    std::vector<std::string> formals;
    std::vector<std::string> groups;
    for (const FeCcModule& m : cc->modules) {
      if (std::find(groups.begin(), groups.end(), fe_str(m.name)) == groups.end())
        groups.push_back(fe_str(m.name));
    }
    for (const std::string& M : groups) {
      std::vector<size_t> members;
      for (size_t j = 0; j < cc->modules.size(); ++j) {
        if (M == fe_str(cc->modules[j].name)) members.push_back(j);
      }
      NCinfo_ptr nc = FeMaps_get_nc_info(maps, M.c_str());
      for (size_t k = 0; k < members.size(); ++k) {
        const FeCcModule& m = cc->modules[members[k]];
        // Several entries of one module would clash inside the cause module, so they get _0, _1
        // and so on; a single entry keeps the bare names.
        const std::string suffix = members.size() >= 2 ? "_" + std::to_string(k) : "";
        std::map<std::string, std::vector<node_ptr>> by_slice;
        for (const FeCcMode& x : m.modes) {
          FMinfo_ptr fm = nc == nullptr ? nullptr : FeMaps_get_FM_info(maps, nc, fe_str(x.slice));
          if (fm == nullptr || FMinfo_get_fm_info(fm, x.mode) == nullptr) {
            // This call does not return, so from here on fm exists and has the mode.
            fe_error(env,
                     "In Common Cause '%s', module name '%s', slice '%s', mode '%s' does not exist",
                     C.c_str(), M.c_str(), fe_str(x.slice), fe_str(x.mode));
          }
          const std::string S = fe_str(x.slice);
          const std::string X = fe_str(x.mode);
          node_ptr fv = c.atom("fm#" + M + "#" + S + "__" + X + suffix);
          HrcNode_add_state_variable(cnode, c.pair(fv, c.n(BOOLEAN, nullptr)));
          by_slice[S].push_back(fv);
          const std::string cando = M + "_cando_" + X + "#FAULT" + suffix;
          const std::string mode = M + "_mode_is_" + X + suffix;
          if (std::find(formals.begin(), formals.end(), cando) == formals.end()) {
            formals.push_back(cando);
            formals.push_back(mode);
            params[members[k]].push_back({cando, mode, &x, fv, fm});
          }
          // A raised fault variable puts the mode into its fault one step later, but only if cando
          // holds now; otherwise this constraint forces nothing.
          HrcNode_add_trans_expr(cnode,
                                 c.n(IMPLIES, c.n(AND, fv, c.atom(cando)), c.next(c.atom(mode))));
          HrcNode_add_trans_expr(cnode, c.n(IMPLIES, fv, c.next(fv)));
          HrcNode_add_invar_expr(cnode, c.n(IMPLIES, c.n(NOT, ccv), c.n(NOT, fv)));
          // The deadline: once the counter has reached high, fv must hold. With high = 2 and cc
          // rising at step 5, the counter reads 0, 1, 2 at steps 5, 6, 7, so fv is true at step 7
          // at the latest.
          HrcNode_add_invar_expr(
              cnode, c.n(IMPLIES, c.n(AND, ccv, c.n(NOT, c.n(LT, counter, c.number(x.high)))), fv));
        }
        // At most one fault of a slice starts per step.
        for (const auto& [slice, vars] : by_slice) {
          if (vars.size() < 2) continue;
          node_ptr sum = nullptr;
          for (node_ptr v : vars) {
            // Gives 1 for a variable that is false now and true next. Two variables rising
            // together sum to 1 + 1 = 2, which the bound below rules out.
            node_ptr one = c.n(
                IFTHENELSE, c.n(COLON, c.n(AND, c.n(NOT, v), c.next(v)), c.number(1)), c.number(0));
            sum = sum == nullptr ? one : c.n(PLUS, sum, one);
          }
          HrcNode_add_trans_expr(cnode, c.n(LT, sum, c.number(2)));
        }
      }
    }
    // Formals and actuals are matched by position, so both lists must grow in step: formal f takes
    // the master's symbol C + f.
    for (const std::string& f : formals) {
      HrcNode_add_formal_parameter(cnode, c.pair(c.atom(f), nullptr));
      HrcNode_add_actual_parameter(cnode, c.pair(c.atom(C + f), nullptr));
    }
    HrcNode_set_instance_name(cnode, c.atom("_" + C));
    HrcNode_set_parent(cnode, mnode);
    HrcNode_add_child_hrc_node(mnode, cnode);

    for (size_t j = 0; j < cc->modules.size(); ++j) {
      const FeCcModule& m = cc->modules[j];
      auto ext = extended.find(m.name);
      const std::vector<HrcNode_ptr> none;
      const std::vector<HrcNode_ptr> instances =
          Fe_cc_get_module_instances(env, m, ext == extended.end() ? none : ext->second);
      for (const Param& p : params[j]) {
        node_ptr candos = nullptr;
        node_ptr modes = nullptr;
        for (HrcNode_ptr inst : instances) {
          const std::string i = "_" + std::to_string(position[inst]);
          const std::string full = fe_instance_name(env, inst);
          // Instance a.b with fault model F and mode stuck gives the key a.b.F.mode_is_stuck; an
          // empty instance name drops the leading dot. Fe_construct_fault_mode_preds compares this
          // text with the printed predicate, so its form must not drift from the real symbol.
          const std::string prefix = (full.empty() ? "" : full + ".") + fe_str(p.fm->name) + ".";
          const std::string pred = prefix + "mode_is_" + fe_str(p.cmode->mode);
          std::vector<string_ptr>& causes = (*pred_causes)[pred];
          if (std::find(causes.begin(), causes.end(), cname) == causes.end())
            causes.push_back(cname);
          FeCcModeRecord r;
          r.cause_node = cnode;
          r.nc = FeMaps_get_nc_info(maps, fe_str(m.name));
          r.mode = *p.cmode;
          // Inside the cause module the variable is an atom; seen from the root it needs the path
          // through the master and the cause's instance.
          r.fault_var = c.id(master_inst + "._" + C + "." + my_sprint_node(env, p.fault_var));
          r.pred = pred;
          record->modes.push_back(r);
          const std::string cando_i = p.cando + i;
          const std::string mode_i = p.mode + i;
          if (std::find(master_formals.begin(), master_formals.end(), cando_i) ==
              master_formals.end()) {
            master_formals.push_back(cando_i);
            master_actuals.push_back(c.id(prefix + "cando_" + fe_str(p.cmode->mode) + "#FAULT"));
            master_formals.push_back(mode_i);
            master_actuals.push_back(c.id(pred));
            master_trans.push_back(c.n(IMPLIES,
                                       c.n(AND, c.atom(cando_i), c.next(c.atom(C + p.mode))),
                                       c.next(c.atom(mode_i))));
          }
          // The cause module sees its instances as one: its cando holds when at least one of them
          // can take the fault, its mode when at least one is in it. Instances 0 and 2 give the
          // disjunction of the formals ending in _0 and _2.
          candos = candos == nullptr ? c.atom(cando_i) : c.n(OR, candos, c.atom(cando_i));
          modes = modes == nullptr ? c.atom(mode_i) : c.n(OR, modes, c.atom(mode_i));
        }
        // With no instance selected the defines still have to exist, as the cause module's actuals
        // name them; FALSE then means that nothing can fail.
        node_ptr f = c.n(FALSE, nullptr);
        HrcNode_add_define(mnode, c.pair(c.atom(C + p.cando), candos == nullptr ? f : candos));
        HrcNode_add_define(mnode, c.pair(c.atom(C + p.mode), modes == nullptr ? f : modes));
      }
    }
  }
  // Done after the last cause, since each may add formals. The two vectors have equal length
  // because each push on one is paired with a push on the other.
  for (size_t i = 0; i < master_formals.size(); ++i) {
    HrcNode_add_formal_parameter(mnode, c.pair(c.atom(master_formals[i]), nullptr));
    HrcNode_add_actual_parameter(mnode, c.pair(master_actuals[i], nullptr));
  }
  for (node_ptr t : master_trans) HrcNode_add_trans_expr(mnode, t);
  HrcNode_set_instance_name(mnode, c.atom(master_inst));
  HrcNode_set_parent(mnode, root);
  HrcNode_add_child_hrc_node(root, mnode);
}

// Splits each affected fault into two events: the fault on its own, as a new define, and the
// cause, as an extra predicate. The records handed in keep their expressions, because only the
// copies are pointed at the defines.
FMPredicates Fe_construct_fault_mode_preds(KorvuEnv_ptr env, HrcNode_ptr node, FeMaps_ptr maps,
                                           const FMPredicates& preds, const FeMasterCcTable& master,
                                           const FePredCauses& pred_causes) {
  const Cc c{env, node_env_node_mgr(env)};
  FMPredicates res;
  std::vector<string_ptr> seen;
  for (FMPredicate_ptr p : preds) {
    const std::string name = my_sprint_node(env, FMPredicate_get_pred(p));
    auto it = pred_causes.find(name);
    FMPredicate_ptr copy = FMPredicate_copy(p);
    res.push_back(copy);
    // A predicate that no cause can trigger goes on as a plain copy, without a define.
    if (it == pred_causes.end() || it->second.empty()) continue;
    node_ptr caused = c.n(FALSE, nullptr);
    for (string_ptr cause : it->second) {
      // Keeps the order of first meeting, which becomes the order of the cause predicates at the
      // end of the list.
      if (std::find(seen.begin(), seen.end(), cause) == seen.end()) seen.push_back(cause);
      auto m = master.find(cause);
      if (m == master.end()) continue;
      for (const FeCcModeRecord& r : m->second->modes) {
        if (r.pred != name) continue;
        caused = c.n(OR, c.n(AND, m->second->activation, r.fault_var), caused);
        break;
      }
    }
    node_ptr own = c.atom("_" + name);
    // For a predicate p with one cause the define _p reads p & !((cc & fv) | FALSE), with cc and
    // fv the cause's activation and fault variable: it is false while the cause accounts for the
    // fault.
    HrcNode_add_define(node, c.pair(own, c.n(AND, FMPredicate_get_pred(p), c.n(NOT, caused))));
    FMPredicate_set_pred(copy, own);
  }
  for (string_ptr cause : seen) {
    auto m = master.find(cause);
    if (m == master.end()) continue;
    // The activation is its own history variable: cc is a latch, so it already tells that the
    // cause has happened. A null latency leaves the predicate unable to be latent.
    res.push_back(FMPredicate_create(m->second->activation,
                                     FeMaps_get_cc_info(maps, fe_str(cause))->probability.c_str(),
                                     m->second->activation, nullptr));
  }
  return res;
}

void Fe_dump_all_fault_mode_predicates(KorvuEnv_ptr env, FeMaps_ptr maps,
                                       const FeMasterCcTable& master, const FMPredicates& preds,
                                       const char* path) {
  // Yields an attribute with its leading space, so the pieces join without separators, and is the
  // place where values are escaped for XML.
  auto attr = [](const char* name, const std::string& value) {
    return std::string(" ") + name + "=\"" + sa_xml_escape(value) + "\"";
  };
  const bool ok = sa_write_whole(path, [&](FILE* out) {
    fprintf(out, "<?xml version=\"1.0\"?>\n<travine>\n <fmlist>\n");
    for (FMPredicate_ptr p : preds) {
      std::string fm = "<fm" + attr("name", my_sprint_node(env, FMPredicate_get_pred(p))) +
                       attr("nominal_value", "FALSE") +
                       attr("probability", FMPredicate_get_prob_str(p));
      if (FMPredicate_get_hvar(p) != nullptr)
        fm += attr("history", my_sprint_node(env, FMPredicate_get_hvar(p)));
      fm += ">";
      // Being able to be latent is not enough; the element appears only when the fault mode is
      // latent as well.
      if (FMPredicate_can_be_latent(p) && FMPredicate_is_latent(p))
        fm += "<latent" + attr("probability", FMPredicate_get_latent_prob_str(p)) + "/>";
      fm += "</fm>";
      fputs(fm.c_str(), out);
    }
    fprintf(out, "\n </fmlist>\n <cclist>\n");
    for (string_ptr cause : FeMaps_get_ccs(maps)) {
      auto m = master.find(cause);
      // A cause without a master record has no activation to print and is left out.
      if (m == master.end()) continue;
      fprintf(out, "  <cc%s%s%s>\n", attr("name", fe_str(cause)).c_str(),
              attr("fm", my_sprint_node(env, m->second->activation)).c_str(),
              attr("probability", m->second->cc->probability).c_str());
      for (const FeCcModeRecord& r : m->second->modes) {
        fprintf(out, "    <cc_mode%s low=\"%d\" high=\"%d\"/>\n", attr("name", r.pred).c_str(),
                r.mode.low, r.mode.high);
      }
      fprintf(out, "  </cc>\n");
    }
    fprintf(out, " </cclist>\n <obslist>\n </obslist>\n</travine>\n");
  });
  if (!ok) fe_error(env, "Unable to create file %s", path);
}

int Fe_dump_extended_module(KorvuEnv_ptr env, FeMaps_ptr maps, const FeMasterCcTable& master,
                            HrcNode_ptr root, const char* model_path, const FMPredicates& preds,
                            const char* preds_path) {
  const bool ok = sa_write_whole(model_path, [&](FILE* out) {
    // The dumper closes the stream it writes; it gets its own handle.
    FILE* stream = fdopen(dup(fileno(out)), "w");
    // The extended layer's dumper: leaves may have integer and real ports.
    HrcDumper_ptr dumper = TabriHrcDumperSmv_create(env, stream);
    HrcDumper_enable_indentation(dumper, true);
    // An error during the dump arrives as an exception. The dumper is destroyed on this path too,
    // and the exception is passed on to the caller.
    try {
      Hrc_DumpModel(root, dumper);
    } catch (...) {
      HrcDumper_destroy(dumper);
      throw;
    }
    HrcDumper_destroy(dumper);
  });
  // The predicates are written whatever became of the model: a failed model shows only in the
  // value returned, while predicates that cannot be written stop the command.
  if (preds_path != nullptr)
    Fe_dump_all_fault_mode_predicates(env, maps, master, preds, preds_path);
  return ok ? 0 : 1;
}

// Changes the records in place, so each holder of these pointers sees the new nodes. It belongs
// after Fe_construct_fault_mode_preds, which finds causes by the printed names.
void FeUtils_anonymize_fault_mode_preds(const FMPredicates& preds,
                                        NodeAnonymizerBase_ptr anonymizer) {
  for (FMPredicate_ptr p : preds) {
    if (FMPredicate_get_hvar(p) != nullptr)
      FMPredicate_set_hvar(p, NodeAnonymizerBase_map_expr(anonymizer, FMPredicate_get_hvar(p)));
    FMPredicate_set_pred(p, NodeAnonymizerBase_map_expr(anonymizer, FMPredicate_get_pred(p)));
  }
}

// Frees the records only; the cause data and nodes they point to stay. The emptied table can be
// filled or cleared again.
void fe_utils_clear_master_cc(FeMasterCcTable* master) {
  for (auto& [name, record] : *master) delete record;
  master->clear();
}
