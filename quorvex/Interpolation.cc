#include "quorvex/Interpolation.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <unordered_map>

#include "quorvex/CnfConv.h"
#include "quorvex/Model.h"
#include "quorvex/Options.h"
#include "quorvex/SatSolver.h"

namespace quorvex {

literal constrained_trans(Model& model) {
  AigManager& m = *model.aigmgr();
  literal t = model.constraint();
  for (literal s : model.statevars())
    t = m.aig_and(t, m.aig_iff(model.next(s), model.next_value(s)));
  return t;
}

literal constrained_bad(Model& model, uint64_t prop_index) {
  return model.aigmgr()->aig_and(AigManager::aig_not(model.properties()[prop_index].get_literal()),
                                 model.constraint());
}

// --- unroller ----------------------------------------------------------------

ItpUnroll::ItpUnroll(Model* m) : model(m), next_fresh(m->next_var_index()) {
  cache.max_load_factor(1.0);
}

literal ItpUnroll::unroll(literal f, int k) {
  const literal constant = model->aigmgr()->aig_true();
  std::vector<Key> stack{Key{aig_plain(f), k}};
  while (!stack.empty()) {
    const Key key = stack.back();
    if (cache.count(key)) {
      stack.pop_back();
      continue;
    }
    const literal n = key.lit;
    const int i = key.frame;
    if (model->is_statevar(n) || model->is_inputvar(n)) {
      stack.pop_back();
      const literal image = i == 0 ? own.aig_var(aig_var_index(n)) : own.aig_var(next_fresh++);
      var_origin[aig_id(image)] = n;
      cache[key] = image;
      continue;
    }
    if (model->is_nextstatevar(n)) {
      const Key c{model->cur(n), i + 1};
      auto it = cache.find(c);
      if (it == cache.end()) {
        stack.push_back(c);
      } else {
        const literal image = it->second;
        stack.pop_back();
        cache[key] = image;
      }
      continue;
    }
    if (n == constant) {
      stack.pop_back();
      cache[key] = own.aig_true();
      continue;
    }
    const Aig_* rec = aig_node(n);
    const Key l{aig_plain(rec->left), i}, r{aig_plain(rec->right), i};
    auto li = cache.find(l), ri = cache.find(r);
    if (li != cache.end() && ri != cache.end()) {
      const literal x = li->second ^ (rec->left & 1), y = ri->second ^ (rec->right & 1);
      stack.pop_back();
      cache[key] = own.aig_and(x, y);
      continue;
    }
    if (ri == cache.end()) stack.push_back(r);
    if (li == cache.end()) stack.push_back(l);
  }
  return cache[Key{aig_plain(f), k}] ^ (f & 1);
}

void ItpUnroll::forget_freed() {
  const AigManager& m = *model->aigmgr();
  for (auto it = cache.begin(); it != cache.end();)
    it = m.survives(it->first.lit) ? std::next(it) : cache.erase(it);
  for (size_t id = 0; id < var_origin.size(); ++id) {
    literal& origin = var_origin[id];
    if (origin != 0 && !m.survives(origin)) origin = 0;
  }
}

literal ItpUnroll::base(literal g) {
  AigManager& to = *model->aigmgr();
  std::vector<literal> stack{aig_plain(g)};
  while (!stack.empty()) {
    const literal n = stack.back();
    literal& entry = var_origin[aig_id(n)];
    if (entry != 0) {
      stack.pop_back();
      continue;
    }
    if (n == own.aig_true()) {
      entry = to.aig_true();
      stack.pop_back();
      continue;
    }
    const Aig_* rec = aig_node(n);
    const literal a = var_origin[aig_id(rec->left)], b = var_origin[aig_id(rec->right)];
    if (a != 0 && b != 0) {
      const literal x = a ^ (rec->left & 1), y = b ^ (rec->right & 1);
      stack.pop_back();
      var_origin[aig_id(n)] = to.aig_and(x, y);
      continue;
    }
    if (b == 0) stack.push_back(aig_plain(rec->right));
    if (a == 0) stack.push_back(aig_plain(rec->left));
  }
  return var_origin[aig_id(g)] ^ (g & 1);
}

bool aig_unsatisfiable(SatSolverFactory* factory, AigManager* m, literal root) {
  std::unique_ptr<SatSolver> s(factory->new_satsolver(false));
  CnfConv conv(m, s.get(), true, false);
  s->add_clause({conv.clausify(root)});
  return !s->solve({});
}

namespace {

bool unsatisfiable(AigManager* m, literal root) {
  return aig_unsatisfiable(SatSolverFactory::get("cdcl"), m, root);
}

literal xor_of(AigManager& m, literal a, literal b) {
  return AigManager::aig_not(m.aig_iff(a, b));
}

}  // namespace

bool ItpUnroll::debug_check_unroll(literal f, int i, int j) {
  const literal d = unroll(f, i), e = unroll(f, j);
  literal same = own.aig_true();
  std::vector<literal> stack{aig_plain(f)};
  std::unordered_set<literal> seen;
  while (!stack.empty()) {
    const literal n = stack.back();
    stack.pop_back();
    if (!seen.insert(n).second) continue;
    if (aig_is_and(n) && !model->is_statevar(n)) {
      stack.push_back(aig_plain(aig_node(n)->left));
      stack.push_back(aig_plain(aig_node(n)->right));
      continue;
    }
    auto a = cache.find(Key{n, i}), b = cache.find(Key{n, j});
    if (a != cache.end() && b != cache.end())
      same = own.aig_and(same, own.aig_iff(a->second, b->second));
  }
  return unsatisfiable(&own, own.aig_and(same, xor_of(own, d, e)));
}

bool ItpUnroll::debug_check_base(literal f, int i) {
  AigManager& m = *model->aigmgr();
  return unsatisfiable(&m, xor_of(m, f, base(unroll(f, i))));
}

// --- interpolant manager -------------------------------------------------------

// Forwards a group's clauses to the shared solver and records their
// variables for the group.
class ItpManager::GroupSink : public CnfSink {
 public:
  GroupSink(SatSolver* target, std::unordered_set<int32_t>* vars) : target(target), vars(vars) {}
  int new_var() override { return target->new_var(); }
  void add_clause(const std::vector<SatLit>& clause) override {
    target->add_clause(clause);
    for (SatLit l : clause) {
      const int32_t v = std::abs(l);
      if (v > max_var) max_var = v;
      vars->insert(v);
    }
  }
  void set_frozen(int, bool) override {}

  SatSolver* target;
  std::unordered_set<int32_t>* vars;
  int32_t max_var = 0;
};

ItpManager::ItpManager(AigManager* m, SatSolver* s, bool simple)
    : aig_manager(m),
      solver(s),
      simple_cnf(simple),
      cnf_scratch(m->new_CnfData()),
      max_var(0),
      keep_known(false),
      label_simplifier(nullptr) {}

ItpManager::~ItpManager() {
  // Converters write through the adapters: they go first.
  convs.clear();
  adapters.clear();
  group_vars.clear();
  aig_manager->delete_CnfData(cnf_scratch);
}

int ItpManager::new_group() {
  group_vars.emplace_back(new std::unordered_set<int32_t>());
  adapters.emplace_back(new GroupSink(solver, group_vars.back().get()));
  convs.emplace_back(
      new CnfConv(aig_manager, adapters.back().get(), simple_cnf, false, cnf_scratch));
  if (adapters.back()->max_var > max_var) max_var = adapters.back()->max_var;
  return int(convs.size()) - 1;
}

SatLit ItpManager::lookup(literal f, int group) {
  return convs[size_t(group)]->lookup(f);
}

void ItpManager::add_vars(literal f, int group) {
  CnfConv& conv = *convs[size_t(group)];
  add_stack.assign(1, aig_plain(f));
  add_seen.clear();
  while (!add_stack.empty()) {
    const literal n = add_stack.back();
    add_stack.pop_back();
    if (!add_seen.insert(n).second) continue;
    if (aig_is_and(n)) {
      add_stack.push_back(aig_plain(aig_node(n)->right));
      add_stack.push_back(aig_plain(aig_node(n)->left));
      continue;
    }
    int32_t& v = node_var[aig_id(n)];
    if (v == 0) {
      v = solver->new_var();
      var_aig[v] = n;
    }
    if (conv.lookup(n) == 0) conv.set_label(n, v);
  }
}

SatLit ItpManager::clausify(literal f, int group) {
  CnfConv& conv = *convs[size_t(group)];
  SatLit r = conv.lookup(f);
  if (!r) {
    add_vars(f, group);
    r = conv.clausify(f);
  }
  // The caller asserts r in this group, so r's variable belongs to it even
  // when no clause of the group mentions it: add_vars labels every leaf of
  // f, and the cut encoding may leave a leaf out of the clauses when the
  // function does not depend on it. A later formula that is that leaf finds
  // its label here, and its unit must still count on this group's side.
  group_vars[size_t(group)]->insert(std::abs(r));
  const int32_t m = std::max(adapters[size_t(group)]->max_var, int32_t(std::abs(r)));
  if (m > max_var) max_var = m;
  return r;
}

void ItpManager::set_group(int var, int group) {
  group_vars[size_t(group)]->insert(var);
  if (var > max_var) max_var = var;
}

bool ItpManager::solve(const std::vector<SatLit>& assumptions) {
  return solver->solve(assumptions);
}

void ItpManager::gc() {
  *cnf_scratch = AigManager::CnfData_();
}

void ItpManager::setup_groups_mask(const std::vector<int>& groups) {
  mask.assign(size_t(max_var) + 1, false);
  for (int g : groups)
    for (int32_t v : *group_vars[size_t(g)]) mask[size_t(v)] = true;
}

bool ItpManager::in_groups(SatLit l, const std::vector<int>&) const {
  const size_t v = size_t(std::abs(l));
  return v < mask.size() && mask[v];
}

literal ItpManager::getvar(SatLit l, ItpUnroll* unroller) {
  auto it = var_aig.find(std::abs(l));
  if (it == var_aig.end()) return 0;
  const literal a = unroller ? unroller->base(it->second) : it->second;
  return l < 0 ? AigManager::aig_not(a) : a;
}

literal ItpManager::interpolant_base(uint64_t root, const std::vector<int>& b_groups,
                                     ItpUnroll* unroller) {
  return interpolants_base(root, {b_groups}, unroller)[0];
}

namespace {

// Positions of proof nodes by node, open addressing over a power-of-two
// table: a refutation of an incremental solver runs to hundreds of
// thousands of antecedents, each looked up here once per walk.
class NodePositions {
 public:
  explicit NodePositions(size_t expected) {
    size_t n = 64;
    while (n < 2 * expected) n *= 2;
    slots.assign(n, {0, 0});
  }
  // The position of a node, or -1.
  int64_t find(uint64_t node) const {
    for (size_t i = slot(node);; i = (i + 1) & (slots.size() - 1)) {
      if (slots[i].first == node) return slots[i].second;
      if (slots[i].first == 0) return -1;
    }
  }
  void insert(uint64_t node, uint32_t position) {
    if (2 * (count + 1) > slots.size()) grow();
    size_t i = slot(node);
    while (slots[i].first != 0) i = (i + 1) & (slots.size() - 1);
    slots[i] = {node, position};
    ++count;
  }

 private:
  size_t slot(uint64_t node) const {
    return size_t((node * 0x9E3779B97F4A7C15ULL) >> 20) & (slots.size() - 1);
  }
  void grow() {
    std::vector<std::pair<uint64_t, uint32_t>> old;
    old.swap(slots);
    slots.assign(2 * old.size(), {0, 0});
    count = 0;
    for (const auto& e : old)
      if (e.first != 0) insert(e.first, e.second);
  }
  std::vector<std::pair<uint64_t, uint32_t>> slots;
  size_t count = 0;
};

}  // namespace

void ItpManager::flatten_proof(uint64_t root, LabelStore* store) {
  // Depth first with each chain resumed at the antecedent it stopped at, so
  // every antecedent is read and looked up once (and once more when the walk
  // went down into it). A chain's items wait on a scratch stack while its
  // antecedents finish, and move to their slice when it is complete.
  proof_steps.clear();
  proof_items.clear();
  proof_nodes.clear();
  known_lits.clear();
  // A walk that stops at known labels is mostly short: its table grows as
  // it needs to rather than taking the size of the longest walk so far.
  NodePositions position(store && !store->known.empty() ? 0 : proof_steps.capacity());
  struct Frame {
    uint64_t node;
    unsigned long next, size;
    size_t scratch;
  };
  std::vector<Frame> stack;
  std::vector<std::pair<SatLit, uint32_t>> scratch;
  auto finish = [&](uint64_t node, StepKind kind, uint32_t first, uint32_t size) {
    position.insert(node, uint32_t(proof_steps.size()));
    proof_steps.push_back({kind, first, size});
    if (store) proof_nodes.push_back(node);
  };
  auto enter = [&](uint64_t node) {
    if (store) {
      // A label whose serial differs was for a node that is gone; another
      // took its handle, and this call's label replaces it.
      LabelTable::Entry* e = store->known.find(node);
      if (e && e->serial == solver->proof_serial(node)) {
        e->used = store->call;
        finish(node, KNOWN, uint32_t(known_lits.size()), 0);
        known_lits.push_back(e->itp);
        return;
      }
    }
    const unsigned long size = solver->proof_size(node);
    if (!solver->proof_is_res(node)) {
      const uint32_t first = uint32_t(proof_items.size());
      for (unsigned long i = 0; i < size; ++i)
        proof_items.emplace_back(solver->proof_lit(node, i), 0);
      finish(node, LEAF, first, uint32_t(size));
      return;
    }
    stack.push_back({node, 0, size, scratch.size()});
  };
  enter(root);
  while (!stack.empty()) {
    Frame& f = stack.back();
    bool descended = false;
    while (f.next < f.size) {
      SatLit pivot = 0;
      unsigned long ante = 0;
      solver->proof_res(f.node, f.next, pivot, ante);
      const int64_t at = position.find(uint64_t(ante));
      if (at < 0) {
        // f is not touched again until the antecedent is done: enter may
        // move the stack.
        enter(uint64_t(ante));
        descended = true;
        break;
      }
      scratch.emplace_back(pivot, uint32_t(at));
      ++f.next;
    }
    if (descended) continue;
    const uint32_t first = uint32_t(proof_items.size());
    proof_items.insert(proof_items.end(), scratch.begin() + ptrdiff_t(f.scratch), scratch.end());
    scratch.resize(f.scratch);
    const uint64_t node = f.node;
    const uint32_t size = uint32_t(f.size);
    stack.pop_back();
    finish(node, CHAIN, first, size);
  }
}

size_t ItpManager::LabelTable::slot(uint64_t node) const {
  return size_t((node * 0x9E3779B97F4A7C15ULL) >> 20) & (slots.size() - 1);
}

ItpManager::LabelTable::Entry* ItpManager::LabelTable::find(uint64_t node) {
  if (slots.empty()) return nullptr;
  for (size_t i = slot(node);; i = (i + 1) & (slots.size() - 1)) {
    if (slots[i].node == node) return &slots[i];
    if (slots[i].node == 0) return nullptr;
  }
}

void ItpManager::LabelTable::put(const Entry& e) {
  if (2 * (count + 1) > slots.size()) {
    std::vector<Entry> old;
    old.swap(slots);
    slots.assign(std::max<size_t>(64, 2 * old.size()), Entry{0, 0, 0, 0});
    count = 0;
    for (const Entry& o : old)
      if (o.node != 0) put(o);
  }
  size_t i = slot(e.node);
  while (slots[i].node != 0 && slots[i].node != e.node) i = (i + 1) & (slots.size() - 1);
  if (slots[i].node == 0) ++count;
  slots[i] = e;
}

void ItpManager::LabelTable::clear() {
  slots.clear();
  count = 0;
}

void ItpManager::LabelTable::keep_used(uint32_t since) {
  std::vector<Entry> old;
  old.swap(slots);
  count = 0;
  for (const Entry& o : old)
    if (o.node != 0 && o.used >= since) put(o);
}

void ItpManager::keep_partial_interpolants(bool keep, AigCollapse* simplifier) {
  keep_known = keep;
  label_simplifier = keep ? simplifier : nullptr;
  if (!keep) {
    unkeyed.known.clear();
    keyed.clear();
  }
}

void ItpManager::open_store(LabelStore& store, const std::vector<int>& b_groups,
                            ItpUnroll* unroller, AigManager* target, bool same_list,
                            bool in_space) {
  // Labels in a space hold while its manager is the one they were made in.
  const uint64_t generation = in_space ? space->generation : 0;
  bool hold = !store.known.empty() && unroller == store.unroller && target == store.target &&
              generation == store.generation && (!same_list || b_groups == store.groups);
  // A label is a function of the B side of the variables below its node,
  // all of them at most max_var.
  for (size_t v = 0; hold && v <= size_t(store.max_var); ++v) {
    const bool now = v < mask.size() && mask[v];
    const bool then = v < store.mask.size() && store.mask[v];
    hold = now == then;
  }
  if (!hold) {
    store.known.clear();
    store.max_var = 0;
  }
  store.groups = b_groups;
  store.unroller = unroller;
  store.target = target;
  store.generation = generation;
  store.mask = mask;
  ++store.call;
}

void ItpManager::label_steps(AigManager& m, LabelStore* store, std::vector<literal>& memo,
                             const std::function<literal(SatLit)>& leaf_lit) {
  memo.resize(proof_steps.size());
  auto in_b = [this](SatLit l) {
    const size_t v = size_t(std::abs(l));
    return v < mask.size() && mask[v];
  };
  for (size_t n = 0; n < proof_steps.size(); ++n) {
    const ProofStep& step = proof_steps[n];
    if (step.kind == KNOWN) {
      memo[n] = known_lits[step.first];
      continue;
    }
    const auto* item = proof_items.data() + step.first;
    if (step.kind == LEAF) {
      literal itp = m.aig_false();
      bool outside_b = false;
      for (uint32_t i = 0; i < step.size; ++i) {
        const SatLit l = item[i].first;
        if (store) store->max_var = std::max(store->max_var, int32_t(std::abs(l)));
        if (!in_b(l)) {
          outside_b = true;
          continue;
        }
        const literal a = leaf_lit(l);
        if (a != 0) itp = m.aig_or(itp, a);
      }
      memo[n] = outside_b ? itp : m.aig_true();
      continue;
    }
    literal itp = memo[item[0].second];
    for (uint32_t i = 1; i < step.size; ++i) {
      const literal a = memo[item[i].second];
      itp = in_b(item[i].first) ? m.aig_and(itp, a) : m.aig_or(itp, a);
    }
    memo[n] = itp;
  }
}

void ItpManager::save_labels(AigManager& m, LabelStore& store, std::vector<literal>& memo) {
  // Labels built in the own manager are simplified there.
  AigCollapse* simplifier = nullptr;
  if (label_simplifier && space && &m == space->mgr.get())
    simplifier = space->simplifier.get();
  else if (label_simplifier && label_simplifier->target() == &m)
    simplifier = label_simplifier;
  if (simplifier) {
    // The chains' labels are what later calls build on; a leaf's is a
    // clause's literals already.
    std::vector<size_t> at;
    std::vector<literal> labels;
    for (size_t n = 0; n < proof_steps.size(); ++n)
      if (proof_steps[n].kind == CHAIN) {
        at.push_back(n);
        labels.push_back(memo[n]);
      }
    if (simplifier->rebuild(labels))
      for (size_t i = 0; i < at.size(); ++i) memo[at[i]] = labels[i];
  }
  // The root is the solver's and goes with the next solve.
  for (size_t n = 0; n + 1 < proof_steps.size(); ++n)
    if (proof_steps[n].kind != KNOWN)
      store.known.put({proof_nodes[n], solver->proof_serial(proof_nodes[n]), memo[n], store.call});
  if (store.known.size() > store.prune_at) {
    // Labels neither this call nor the one before met: mostly nodes the
    // solver freed with the learnt clauses it dropped.
    store.known.keep_used(store.call - 1);
    store.prune_at = std::max(store.prune_at, 2 * store.known.size());
  }
}

void ItpManager::collapse_results(std::shared_ptr<ItpLabelSpace> to) {
  if (to != space) {
    unkeyed.known.clear();
    keyed.clear();
  }
  space = std::move(to);
}

void ItpManager::open_space(AigManager* home) {
  ItpLabelSpace& sp = *space;
  if (!sp.mgr || sp.home != home) {
    sp.mgr.reset(new AigManager());
    sp.simplifier.reset(new AigCollapse(sp.mgr.get()));
    sp.home = home;
    sp.copied = aig_id(home->aig_true()) + 1;  // past the constant
    sp.vars.clear();
    sp.copy_map = AigIdMap<literal>();
    sp.live = 0;
    ++sp.generation;
  }
  // The model's manager copied node by node: a label that is one of its
  // nodes then sorts among the other operands as it does there. Nodes are
  // copied by id, not by place, since a collection of home reuses places.
  if (sp.copied < home->next_id()) {
    const size_t from = home->first_from_id(sp.copied);
    std::vector<literal> fresh(home->num_nodes() - from);
    std::vector<literal*> roots;
    for (size_t n = 0; n < fresh.size(); ++n) {
      fresh[n] = home->node_at(from + n);
      roots.push_back(&fresh[n]);
    }
    copy_cones(*home, roots, *sp.mgr, true);
    sp.copied = home->next_id();
  }
  if (sp.live == 0) sp.live = sp.base = sp.mgr->num_nodes();
}

literal ItpManager::space_var(int index) {
  auto it = space->vars.find(index);
  if (it != space->vars.end()) return it->second;
  return space->vars[index] = space->mgr->aig_var(index);
}

void ItpManager::copy_cones(AigManager& from, const std::vector<literal*>& roots, AigManager& to,
                            bool to_space) {
  AigIdMap<literal>& copy_map = space->copy_map;
  // literal 1 (a null node, negated) marks a node met, its copy pending.
  const literal pending = 1;
  std::vector<literal> met, stack;
  for (literal* r : roots) stack.push_back(aig_plain(*r));
  while (!stack.empty()) {
    const literal n = stack.back();
    stack.pop_back();
    literal& c = copy_map[aig_id(n)];
    if (c != 0) continue;
    c = pending;
    met.push_back(n);
    if (aig_is_and(n)) {
      stack.push_back(aig_plain(aig_node(n)->left));
      stack.push_back(aig_plain(aig_node(n)->right));
    }
  }
  // Variables too are made in id order: the order of two operands is that
  // of their ids.
  std::sort(met.begin(), met.end(), aig_lt);
  for (literal n : met) {
    const Aig_* rec = aig_node(n);
    literal& c = copy_map[aig_id(n)];
    if (rec->right != 0) {
      const literal l = copy_map[aig_id(rec->left)] ^ (rec->left & 1);
      const literal r = copy_map[aig_id(rec->right)] ^ (rec->right & 1);
      c = to.aig_nosimpl_and(l, r);
    } else if (n == from.aig_true()) {
      c = to.aig_true();
    } else {
      c = to_space ? space_var(aig_var_index(n)) : to.aig_var(aig_var_index(n));
    }
  }
  for (literal* r : roots) *r = copy_map[aig_id(*r)] ^ (*r & 1);
  for (literal n : met) copy_map[aig_id(n)] = 0;
}

void ItpManager::rebuild_space() {
  ItpLabelSpace& sp = *space;
  std::unique_ptr<AigManager> old(std::move(sp.mgr));
  AigManager* home = sp.home;
  sp.home = nullptr;
  open_space(home);
  std::vector<literal*> roots;
  auto collect = [&](LabelStore& store) {
    if (store.target == home && store.generation + 1 == sp.generation) {
      // Only what the next prune would keep is worth copying: the labels
      // neither of the last two calls met were half the copy, and doubled
      // the peak of the managers alive during it.
      store.known.keep_used(store.call - 1);
      store.known.for_each([&](LabelTable::Entry& e) { roots.push_back(&e.itp); });
      store.generation = sp.generation;
    }
  };
  collect(unkeyed);
  for (auto& k : keyed) collect(k.second);
  copy_cones(*old, roots, *sp.mgr, true);
  sp.live = sp.mgr->num_nodes();
  ++sp.rebuilds;
  // Its entries were by node id of the old manager.
  sp.copy_map = AigIdMap<literal>();
}

std::vector<literal> ItpManager::interpolants_base(uint64_t root,
                                                   const std::vector<std::vector<int>>& b_lists,
                                                   ItpUnroll* unroller,
                                                   const std::vector<int>* keys) {
  AigManager& home = unroller ? *unroller->get_model()->aigmgr() : *aig_manager;
  const bool use_space = space && unroller;
  if (use_space) open_space(&home);
  AigManager& m = use_space ? *space->mgr : home;
  const bool can_keep = keep_known && root != 0 && solver->proof_serial(root) != 0;
  const bool by_key = can_keep && keys && keys->size() == b_lists.size();
  LabelStore* const single = can_keep && !keys && b_lists.size() == 1 ? &unkeyed : nullptr;
  // The AIG literal of each variable, read once per call.
  std::vector<literal> var_lit(size_t(max_var) + 1, 0);
  std::vector<bool> var_read(size_t(max_var) + 1, false);
  auto leaf_lit = [&](SatLit l) {
    const size_t v = size_t(std::abs(l));
    if (!var_read[v]) {
      var_read[v] = true;
      var_lit[v] = getvar(SatLit(v), unroller);
      if (use_space && var_lit[v] != 0) {
        const literal a = var_lit[v];
        var_lit[v] =
            (aig_plain(a) == home.aig_true() ? m.aig_true() : space_var(aig_var_index(a))) ^
            (a & 1);
      }
    }
    const literal a = var_lit[v];
    return a != 0 && l < 0 ? AigManager::aig_not(a) : a;
  };
  std::vector<literal> out;
  std::vector<literal> memo;
  const std::vector<int>* last = nullptr;
  for (size_t i = 0; i < b_lists.size(); ++i) {
    const std::vector<int>& b_groups = b_lists[i];
    // A list that extends the one before it only adds its new groups'
    // variables to the mask.
    if (last && last->size() <= b_groups.size() &&
        std::equal(last->begin(), last->end(), b_groups.begin())) {
      for (size_t g = last->size(); g < b_groups.size(); ++g)
        for (int32_t v : *group_vars[size_t(b_groups[g])]) mask[size_t(v)] = true;
    } else {
      setup_groups_mask(b_groups);
    }
    last = &b_groups;
    LabelStore* store = by_key ? &keyed[(*keys)[i]] : single;
    if (store) open_store(*store, b_groups, unroller, &home, !by_key, use_space);
    // Without keys the proof is walked once for every list; a keyed list's
    // walk stops at the nodes its own store knows.
    if (by_key || i == 0) flatten_proof(root, store);
    label_steps(m, store, memo, leaf_lit);
    if (store) save_labels(m, *store, memo);
    out.push_back(memo.back());
  }
  if (use_space) {
    // Collapsed once every list is labelled, each on its own, as a caller
    // of the model's manager would.
    ItpLabelSpace& sp = *space;
    std::vector<literal*> roots;
    for (literal& r : out) {
      r = sp.simplifier->collapse(r);
      roots.push_back(&r);
    }
    copy_cones(m, roots, home, false);
    if (sp.mgr->num_nodes() - sp.live > std::max(sp.live - sp.base, sp.growth)) rebuild_space();
  }
  return out;
}

bool sequence_reaches_fixpoint(const std::vector<literal>& seq, CnfConv& conv, SatSolver& solver,
                               std::vector<SatLit>& assumptions, FixpointStats stats) {
  if (seq.size() < 2) return false;
  {
    CpuTimer t(stats.clausify_time);
    assumptions.assign(1, -conv.clausify(seq[0]));
  }
  for (size_t i = 1; i < seq.size(); ++i) {
    {
      CpuTimer t(stats.clausify_time);
      assumptions.push_back(conv.clausify(seq[i]));
    }
    ++stats.num_sat_checks;
    bool sat;
    {
      CpuTimer t(stats.solve_time);
      sat = solver.solve(assumptions);
    }
    if (!sat) return true;
    assumptions.back() = -assumptions.back();
  }
  return false;
}

}  // namespace quorvex
