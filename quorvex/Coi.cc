/*
 * Copies a model into another AIG manager node by node, translating literals through subst, and
 * uses this to cut a model down to the cone of its properties. The order matters: the constant,
 * inputs and latches are entered first, then the AND nodes, and only then the initial values,
 * next-state functions, properties and constraint that refer to them. A translation of 0 marks a
 * node left out.
 */
#include "quorvex/Coi.h"

namespace quorvex {

void copy_with_subst(Model& src, Model& dst, AigMap& subst, const std::unordered_set<literal>* keep,
                     const std::vector<literal>* init_values, const std::vector<Property>* props) {
  AigManager& from = *src.aigmgr();
  AigManager& to = *dst.aigmgr();
  auto kept = [keep](literal node) { return !keep || keep->count(node) != 0; };
  // A miss inserts 0, as the translation of a node that was left out.
  auto tr = [&subst](literal l) {
    const literal t = subst[aig_plain(l)];
    return t ? t ^ (l & 1) : 0;
  };
  subst[from.aig_true()] = to.aig_true();
  for (literal x : src.inputs()) {
    if (!kept(x)) continue;
    const literal v = to.aig_var(aig_var_index(x));
    dst.add_aiger_input(v);
    subst[x] = v;
  }
  for (literal s : src.statevars()) {
    if (!kept(s)) continue;
    auto it = subst.find(s);
    literal t;
    if (it == subst.end() || it->second == 0) {
      t = to.aig_var(aig_var_index(s));
    } else if (it->second == from.aig_true()) {
      t = to.aig_true();
    } else if (it->second == from.aig_false()) {
      t = to.aig_false();
    } else {
      // The entry still names a source literal: a latch mapped to the negation of another becomes
      // the negated target variable of that index.
      t = to.aig_var(aig_var_index(it->second)) ^ (it->second & 1);
    }
    subst[s] = t;
  }
  dst.next_var_index() = src.next_var_index();
  // Relies on and_nodes() listing operands before the nodes that use them; an AND with an
  // untranslated operand is skipped.
  for (literal n : from.and_nodes()) {
    if (!kept(n)) continue;
    const Aig_* rec = aig_node(n);
    const literal l = tr(rec->left), r = tr(rec->right);
    if (l && r) subst[n] = to.aig_and(l, r);
  }
  const std::vector<literal>& sv = src.statevars();
  for (size_t i = 0; i < sv.size(); ++i) {
    const literal s = sv[i];
    if (!kept(s)) continue;
    const literal init = init_values ? (*init_values)[i] : src.init_value(s);
    // The latch is declared under its own variable even when subst replaces it where it is read.
    dst.add_aiger_latch(to.aig_var(aig_var_index(s)), tr(init), tr(src.next_value(s)));
  }
  for (const Property& p : props ? *props : src.properties()) {
    if (!kept(aig_plain(p.get_literal()))) continue;
    dst.add_aiger_property(tr(p.get_literal()), p.get_kind());
    if (const Property::Fairness* f = p.fairness()) {
      Property::Fairness g;
      for (const auto& [a, b] : *f) g.emplace_back(tr(a), b ? tr(b) : 0);
      dst.properties().back().set_fairness(g);
    }
  }
  if (!keep || kept(aig_plain(src.constraint()))) dst.set_aiger_constraint(tr(src.constraint()));
}

Model* Coi::simplify(const std::vector<Property>& props) {
  const std::vector<Property>& ps = props.empty() ? model_->properties() : props;
  std::vector<literal> stack;
  for (const Property& p : ps) stack.push_back(p.get_literal());
  stack.push_back(model_->constraint());
  std::unordered_set<literal> visited;
  while (!stack.empty()) {
    const literal n = aig_plain(stack.back());
    stack.pop_back();
    if (!visited.insert(n).second) continue;
    // A latch draws in the logic of its initial value and next state, so the cone spans all time
    // steps.
    if (model_->is_statevar(n)) {
      stack.push_back(model_->init_value(n));
      stack.push_back(model_->next_value(n));
    } else if (aig_is_and(n)) {
      stack.push_back(aig_node(n)->left);
      stack.push_back(aig_node(n)->right);
    }
  }
  Model tmp(nullptr);
  AigMap subst;
  // No list is passed, so any property of the model whose node lies in the cone is copied, not
  // just the requested ones.
  copy_with_subst(*model_, tmp, subst, &visited, nullptr, nullptr);
  tmp.transfer_to(result_);
  return &result_;
}

}  // namespace quorvex
