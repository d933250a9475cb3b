// The lemmas-on-demand engine's complete check: reads propagated through
// writes and equalities between arrays under the candidate model, clashes
// explained as refinement lemmas, and the lemmas handed to the search.
#include <algorithm>

#include "smtsolver/arr/ArrProof.h"
#include "smtsolver/arr/ArraySolverLOD.h"
#include "smtsolver/arr/ConstBasePaths.h"
#include "smtsolver/arr/ModelBuilder.h"
#include "smtsolver/arr/ModelComputer.h"
#include "smtsolver/dpll/InterfaceEquality.h"
#include "smtsolver/dpll/Proof.h"
#include "smtsolver/euf/EqProof.h"
#include "smtsolver/euf/EufSolverInterface.h"
#include "smtsolver/euf/Solver.h"
#include "smtsolver/foundation/Logger.h"
#include "smtsolver/proofs/AtomClassifier.h"
#include "smtsolver/terms/TermManager.h"
#include "smtsolver/terms/TermOutput.h"

namespace brox::arr {

void ArraySolverLOD::append(TheoryLit l) {
  conflict_clause.push_back(l);
}

uint64_t ArraySolverLOD::ClauseHash::operator()(const std::vector<uint64_t>& c) const {
  uint64_t h = c.size();
  for (uint64_t w : c) h = (h ^ w) * 0x100000001b3ULL;
  return h;
}

void ArraySolverLOD::queue_refinement(std::vector<TheoryLit>&& clause) {
  // Two paths meet the same clash with their literals in another order,
  // or a shared step twice: the clause is the set of its literals.
  std::vector<uint64_t> key;
  key.reserve(clause.size());
  for (TheoryLit l : clause) key.push_back(l.word());
  std::sort(key.begin(), key.end());
  key.erase(std::unique(key.begin(), key.end()), key.end());
  if (check_clauses.insert(std::move(key)).second) refinement_lemmas.push_back(std::move(clause));
}

void ArraySolverLOD::take_conflict() {
  refinement_lemmas.push_back(std::move(conflict_clause));
  conflict_clause.clear();
}

void ArraySolverLOD::take_read_conflict() {
  queue_refinement(std::move(conflict_clause));
  conflict_clause.clear();
}

bool ArraySolverLOD::check(bool approx) {
  delete model_builder;
  model_builder = nullptr;
  if (owns_euf && !euf->check(approx)) {
    ++euf_conflict_count;
    euf_conflict = true;
    return false;
  }
  if (approx) return true;
  model_cache.clear();
  std::fill(model_marks.begin(), model_marks.end(), false);
  if (model_computer != nullptr && !model_computer->compute()) return true;
  check_clauses.clear();

  euf::Solver* cc = congruence();
  TermList cls;
  TermList reasons;
  std::vector<std::pair<const Term_*, const Term_*>> bases;
  for (const auto& entry : const_base) bases.push_back(entry);
  for (const auto& [a, k] : bases) {
    const Term_* v = k->get_child(0);
    cc->get_congruence_class(a, cls);
    for (const Term_* b : cls) {
      if (b == nullptr || b == a) continue;
      auto other = const_base.find(b);
      if (other == const_base.end()) continue;
      const Term_* u = other->second->get_child(0);
      if (compute_model_value(u) == compute_model_value(v)) continue;
      const bool covering = !chains_leave_index_unwritten(manager, a, b);
      // Writes that may cover a finite index sort leave a = b saying
      // nothing of the constant arrays' elements: the two arrays are read
      // at every index instead, each lemma once (a read pair the congruence
      // already joined asks for nothing).
      TermList cells = {nullptr};
      if (covering) cells = index_values(manager, a->get_type()->get_component(1), kMaxReadIndices);
      if (cells.empty()) continue;
      reasons.clear();
      proof::unref(cc->get_congruence_reason(a, b, reasons));
      for (const Term_* n : cells) {
        const Term_* e = nullptr;
        if (n == nullptr) {
          // Unnormalised, so that the congruence solver merges the elements.
          e = make_interface_equality(manager, v, u);
        } else {
          const bool saved = manager->simplify_enabled;
          manager->simplify_enabled = false;
          const Term_* ra = manager->make_array_read(a, n);
          const Term_* rb = manager->make_array_read(b, n);
          manager->simplify_enabled = saved;
          if (cc->find_node(ra) != nullptr && cc->find_node(rb) != nullptr &&
              cc->get_representative(ra) == cc->get_representative(rb)) {
            continue;
          }
          e = manager->make_equal(ra, rb);
          if (e == manager->true_term) continue;
        }
        conflict_clause.clear();
        for (const Term_* r : reasons) append(TheoryLit(r, true));
        if (e != manager->false_term) append(TheoryLit(e));
        take_conflict();
      }
    }
  }
  if (!only_local_lemmas) {
    add_const_path_lemmas();
    add_function_argument_equalities();
    add_value_equalities();
  }

  array_cc->push_checkpoint();
  propagated_reads.clear();
  to_check.clear();
  const size_t base = refinement_lemmas.size();
  read_order.clear();
  for (const auto& [r, ctx] : read_contexts) read_order.push_back(r);
  for (TheoryLit l : trail) {
    if (l.empty() || l.negative() || !is_array_equality(l.atom())) continue;
    to_check.push_back(ToCheck{l.atom(), nullptr, nullptr, DOWN});
  }
  if (read_order.empty() && to_check.empty()) {
    array_cc->backtrack(1);
    return true;
  }
  if (config->theory->config->model_generation) {
    model_builder = new ModelBuilder(manager, model_computer, cc);
  }
  assign_term_levels(read_order);
  std::sort(read_order.begin(), read_order.end(),
            [this](const Term_* x, const Term_* y) { return term_level_lt(x, y); });
  conflict_clause.clear();

  auto level_of = [this](const Term_* r) {
    auto it = term_levels.find(r);
    return it == term_levels.end() ? 0 : it->second;
  };
  int32_t prev = level_of(read_order.empty() ? nullptr : read_order.front());
  const bool lazy = config->lazy_lemmas;
  bool stop = false;
  for (const Term_* r : read_order) {
    if (level_of(r) != prev) {
      if (check_queue()) {
        prev = level_of(r);
      } else if (only_local_lemmas && local_status == 0) {
        conflict_clause.clear();
        prev = level_of(r);
      } else {
        take_read_conflict();
        if (!lazy) {
          prev = level_of(r);
        } else if (!only_local_lemmas) {
          stop = true;
          break;
        } else {
          prev = level_of(r);
          if (local_status == 1) {
            stop = true;
            break;
          }
        }
      }
    }
    auto w = witness_reads.find(r);
    if (w != witness_reads.end() &&
        euf->equal_in_model(w->second->get_child(0), w->second->get_child(1)) == 0) {
      continue;
    }
    to_check.push_back(ToCheck{r, r->get_child(0), nullptr, INIT});
  }
  if (stop) {
    if (refinement_lemmas.size() > base + 1) refinement_lemmas.resize(base + 1);
    to_check.clear();
  } else if (!check_queue()) {
    if (only_local_lemmas && local_status == 0) {
      conflict_clause.clear();
    } else {
      take_read_conflict();
    }
  }
  array_cc->backtrack(1);
  return true;
}

void ArraySolverLOD::add_const_path_lemmas() {
  class Graph : public WriteGraph {
   public:
    explicit Graph(ArraySolverLOD* s) : solver(s) {}
    bool is_write(const Term_* t) const override { return solver->write_contexts.contains(t); }
    void writes_over(const Term_* t, TermList& out) const override {
      auto ws = solver->parent_writes.find(t);
      if (ws == solver->parent_writes.end()) return;
      for (const Term_* w : ws->second) out.push_back(w);
    }
    bool differ(const Term_* v, const Term_* u) override {
      return solver->compute_model_value(v) != solver->compute_model_value(u);
    }

   private:
    ArraySolverLOD* solver;
  } graph(this);
  TermList consts;
  for (const auto& [c, n] : const_arrays) consts.push_back(c);
  std::vector<std::vector<TheoryLit>> clauses;
  const_path_lemmas(manager, congruence(), consts, graph, clauses);
  for (auto& clause : clauses) queue_refinement(std::move(clause));
}

// The search keeps arrays in different classes apart only through the
// equalities it knows of: two arguments of one function whose applications
// take different values may still get one array value, a function that is
// then not one. Each such pair of arrays gets its equality registered, with
// its witness and extensionality lemma, so that the search either joins
// them or tells them apart at the witness.
void ArraySolverLOD::add_function_argument_equalities() {
  hsh::HashMap<const Symbol*, TermList> by_function;
  for (const auto& [app, n] : fun_arg_apps) by_function[app->get_symbol()].push_back(app);
  euf::Solver* cc = congruence();
  for (const auto& [f, apps] : by_function) {
    for (size_t k = 0; k < apps.size(); ++k) {
      for (size_t m = k + 1; m < apps.size(); ++m) {
        const Term_* s = apps[k];
        const Term_* t = apps[m];
        if (compute_model_value(s) == compute_model_value(t)) continue;
        TermList separate;
        bool comparable = true;
        for (uint64_t p = 0; p < s->get_arity() && comparable; ++p) {
          const Term_* x = s->get_child(p);
          const Term_* y = t->get_child(p);
          if (!is_array_sort(x->get_type())) {
            comparable = compute_model_value(x) == compute_model_value(y);
          } else if (x != y && (cc->get_representative(x) == nullptr ||
                                cc->get_representative(x) != cc->get_representative(y))) {
            separate.push_back(manager->make_equal(x, y));
          }
        }
        if (!comparable) continue;
        for (const Term_* e : separate) {
          if (is_array_equality(e)) register_term(e, e);
        }
      }
    }
  }
}

void ArraySolverLOD::add_value_equalities() {
  TermList values;
  for (const auto& [c, n] : const_arrays) values.push_back(c);
  for (const auto& [w, c] : write_contexts) values.push_back(w);
  std::vector<std::vector<TheoryLit>> clauses;
  equal_value_lemmas(manager, congruence(), values, values_apart, clauses);
  for (auto& clause : clauses) queue_refinement(std::move(clause));
}

bool ArraySolverLOD::check_queue() {
  while (!to_check.empty()) {
    const ToCheck x = to_check.front();
    to_check.pop_front();
    // The item's text is built only for a log that shows it.
    if (logger->logs("ARR", 4)) log(4) << "Handling " << x.to_str() << " .." << endlog;
    if (x.current == nullptr) {
      const Term_* atom = x.read;
      if (array_cc->find_node(atom) == nullptr) array_cc->tell_atom(atom);
      array_cc->push_constraint(atom, true);
      array_cc->check();
      for (int side = 0; side < 2; ++side) {
        const Term_* from = atom->get_child(static_cast<uint64_t>(side));
        const Term_* to = atom->get_child(static_cast<uint64_t>(1 - side));
        auto it = propagated_reads.find(from);
        if (it == propagated_reads.end()) continue;
        std::vector<ToCheck> items;
        for (const auto& [iv, y] : it->second) items.push_back(y);
        for (const ToCheck& y : items) to_check.push_back(ToCheck{y.read, to, from, EQ});
      }
      continue;
    }
    const Term_* r = x.read;
    const Term_* c = x.current;
    if (model_builder != nullptr) model_builder->add_read(r, c);
    const Term_* i = r->get_child(1);
    const Term_* iv = compute_model_value(i);
    const Term_* rv = compute_model_value(r);
    if (manager->is_array_const(c->get_symbol())) {
      const Term_* v = c->get_child(0);
      if (compute_model_value(v) != rv) {
        conflict_init_status(v, r);
        conflict_add_reason(x, i, nullptr);
        // Unnormalised: normalised, 2*x = r is the arithmetic atom
        // 2*x - r = 0, which the congruence solver never merges, and the
        // same satisfied conflict would come back at every check.
        const Term_* e = make_interface_equality(manager, v, r);
        if (e != manager->true_term) append(TheoryLit(e));
        return false;
      }
    }
    auto& at_c = propagated_reads[c];
    auto found = at_c.find(iv);
    if (found != at_c.end()) {
      const ToCheck y = found->second;
      const Term_* r2 = y.read;
      if (compute_model_value(r2) == rv) continue;
      const Term_* i2 = r2->get_child(1);
      conflict_init_status(r2, r);
      conflict_add_reason(y, i, i2);
      conflict_add_reason(x, i, i2);
      conflict_add_index_equality(i2, i);
      const Term_* e = manager->make_equal(r2, r);
      if (e != manager->true_term) append(TheoryLit(e));
      return false;
    }
    at_c[iv] = x;
    if (manager->is_array_write(c->get_symbol()) && compute_model_value(c->get_child(1)) != iv) {
      to_check.push_back(ToCheck{r, c->get_child(0), c, DOWN});
    }
    auto pw = parent_writes.find(c);
    if (pw != parent_writes.end()) {
      TermList writes;
      for (const Term_* w : pw->second) writes.push_back(w);
      for (const Term_* w : writes) {
        if (compute_model_value(w->get_child(1)) != iv) to_check.push_back(ToCheck{r, w, c, UP});
      }
    }
    TermList cls;
    array_cc->get_congruence_class(c, cls);
    for (const Term_* d : cls) {
      if (d != nullptr && d != c) to_check.push_back(ToCheck{r, d, c, EQ});
    }
    push_congruent_arrays(x);
  }
  return true;
}

// The model gives one value to each class of the EUF solver, which also
// joins arrays by congruence (two reads of an array of arrays at equal
// indices, one function applied to equal arguments) where no equality
// between arrays is asserted. A read that reaches one member must meet the
// reads of the others, or those arrays would take clashing cells.
void ArraySolverLOD::push_congruent_arrays(const ToCheck& x) {
  const Term_* c = x.current;
  euf::Solver* cc = congruence();
  if (cc->find_node(c) == nullptr) return;
  const euf::EqNode* own = array_cc->find_node(c);
  TermList cls;
  cc->get_congruence_class(c, cls);
  for (const Term_* d : cls) {
    if (d == c) continue;
    const euf::EqNode* other = own == nullptr ? nullptr : array_cc->find_node(d);
    if (other != nullptr && other->root == own->root) continue;
    to_check.push_back(ToCheck{x.read, d, c, EQ});
  }
}

void ArraySolverLOD::conflict_init_status(const Term_* x, const Term_* y) {
  local_status = 0;
  local_groups.clear();
  // The index equalities chosen belong to the clause under construction:
  // each lemma keeps the literals of all its steps.
  used_index_equalities.clear();
  if (!only_local_lemmas || classifier == nullptr) return;
  std::vector<int32_t> groups = groups_of(y);
  hsh::HashSet<int32_t> of_x;
  for (int32_t g : groups_of(x)) of_x.insert(g);
  if (intersect(groups, of_x)) {
    local_groups = std::move(of_x);
    local_status = 1;
  }
}

std::vector<int32_t> ArraySolverLOD::groups_of(const Term_* t) {
  return classifier->get_compatible_groups(t, false);
}

size_t ArraySolverLOD::count_local(const std::vector<int32_t>& groups) const {
  return static_cast<size_t>(std::count_if(groups.begin(), groups.end(),
                                           [this](int32_t g) { return local_groups.contains(g); }));
}

bool ArraySolverLOD::intersect(std::vector<int32_t>& groups, hsh::HashSet<int32_t>& set) {
  std::erase_if(groups, [&set](int32_t g) { return !set.contains(g); });
  set.clear();
  for (int32_t g : groups) set.insert(g);
  return !groups.empty();
}

void ArraySolverLOD::conflict_add_reason(ToCheck x, const Term_* i, const Term_* i2) {
  TermList reasons;
  while (x.previous != nullptr) {
    const Term_* p = x.previous;
    if (x.kind == EQ) {
      reasons.clear();
      proof::unref(equality_solver(x.current, p)->get_congruence_reason(x.current, p, reasons));
      conflict_add_array_equalities(reasons);
    } else if (x.kind == UP) {
      conflict_add_index_disequality(x.current->get_child(1), i, i2);
    } else {
      conflict_add_index_disequality(p->get_child(1), i, i2);
    }
    x = propagated_reads[p][compute_model_value(x.read->get_child(1))];
  }
}

// An equality step was taken in the engine's own congruence closure when
// it joins the two arrays, and through the EUF solver's classes otherwise.
euf::Solver* ArraySolverLOD::equality_solver(const Term_* a, const Term_* b) const {
  const euf::EqNode* x = array_cc->find_node(a);
  const euf::EqNode* y = array_cc->find_node(b);
  if (x != nullptr && y != nullptr && x->root == y->root) return array_cc;
  return congruence();
}

void ArraySolverLOD::conflict_add_array_equalities(const TermList& eqs) {
  for (const Term_* q : eqs) {
    if (local_status != 0) {
      std::vector<int32_t> groups = groups_of(q);
      if (!intersect(groups, local_groups)) local_status = 0;
    }
    append(TheoryLit(q, true));
  }
}

// j = v stands for j = i only where i = v, so the clause also gets
// not(i = v): without it the lemma would be false in models where i takes
// another value.
const Term_* ArraySolverLOD::local_by_value(const Term_* j, const Term_* i, const Term_* e) {
  const Term_* v = compute_model_value(i);
  // An index without a model value cannot be replaced: the conflict is
  // then not local and is dropped.
  if (v == nullptr) {
    local_status = 0;
    return e;
  }
  local_status = 2;
  const Term_* iv = manager->make_equal(i, v);
  if (iv != manager->true_term) append(TheoryLit(iv, true));
  return manager->make_equal(j, v);
}

void ArraySolverLOD::conflict_add_index_disequality(const Term_* j, const Term_* i,
                                                    const Term_* i2) {
  if (i2 == nullptr) {
    const Term_* e = manager->make_equal(j, i);
    if (local_status != 0) {
      std::vector<int32_t> groups = groups_of(e);
      if (count_local(groups) == 0) {
        // The read's index shares no group with the write's: its model
        // value stands in for it, which keeps the literal local.
        e = local_by_value(j, i, e);
      } else {
        intersect(groups, local_groups);
      }
    }
    // A false index equality adds nothing to the clause.
    if (e != manager->true_term && e != manager->false_term) append(TheoryLit(e));
    return;
  }
  const Term_* ea = manager->make_equal(i2, j);
  const Term_* eb = manager->make_equal(i, j);
  const Term_* chosen;
  if (local_status != 0) {
    std::vector<int32_t> groups_a = groups_of(ea);
    std::vector<int32_t> groups_b = groups_of(eb);
    const size_t count_a = count_local(groups_a);
    const size_t count_b = count_local(groups_b);
    const bool take_b = count_b > count_a;
    chosen = take_b ? eb : ea;
    if ((take_b ? count_b : count_a) == 0) {
      chosen = local_by_value(j, i2, chosen);
    } else {
      intersect(take_b ? groups_b : groups_a, local_groups);
    }
  } else {
    if (ea == manager->false_term || eb == manager->false_term) return;
    if (used_index_equalities.contains(ea) || used_index_equalities.contains(eb)) return;
    const bool a_known = known_atoms.contains(ea);
    const bool b_known = known_atoms.contains(eb);
    chosen = a_known && (!b_known || ea->get_id() <= eb->get_id()) ? ea : eb;
  }
  append(TheoryLit(chosen));
  used_index_equalities.insert(chosen);
  known_atoms.insert(chosen);
}

void ArraySolverLOD::conflict_add_index_equality(const Term_* p, const Term_* q) {
  const Term_* e = manager->make_equal(p, q);
  if (local_status != 0) {
    std::vector<int32_t> groups = groups_of(e);
    const Term_* v = compute_model_value(p);
    if (count_local(groups) != 0) {
      intersect(groups, local_groups);
    } else if (v == nullptr) {
      local_status = 0;
    } else {
      // p = q mixes the groups; p = v and v = q, with v the shared model
      // value, each stay on one side.
      local_status = 2;
      const Term_* pv = manager->make_equal(p, v);
      const Term_* vq = manager->make_equal(v, q);
      if (pv != manager->true_term) append(TheoryLit(pv, true));
      if (vq != manager->true_term) append(TheoryLit(vq, true));
      return;
    }
  }
  if (e != manager->true_term) append(TheoryLit(e, true));
}

void ArraySolverLOD::get_conflict(std::vector<TheoryLit>& out) {
  euf->get_conflict(out);
}

TheorySolver::LemmaInfo ArraySolverLOD::get_lemma(std::vector<TheoryLit>& out) {
  out.clear();
  const bool proofs = config->theory->config->proof_generation;
  proof::Proof* p = nullptr;
  std::pair<const Term_*, const Term_*> given{nullptr, nullptr};
  if (!pending_write_lemmas.empty()) {
    const Term_* w = pending_write_lemmas.back();
    pending_write_lemmas.pop_back();
    given = {w, nullptr};
    const Term_* i = w->get_child(1);
    const Term_* read;
    {
      const bool saved = manager->simplify_enabled;
      manager->simplify_enabled = false;
      try {
        read = manager->make_array_read(w, i);
      } catch (...) {
        manager->simplify_enabled = saved;
        throw;
      }
      manager->simplify_enabled = saved;
    }
    const Term_* e = manager->make_equal(read, w->get_child(2));
    out.push_back(TheoryLit(e));
    log(4) << "Generate Write Lemma: " << outterm(manager, e) << " ==> " << e->get_id() << " .."
           << endlog;
    ++write_lemma_count;
    if (proofs) p = new WriteProof(w, i);
  } else if (!pending_ext_lemmas.empty()) {
    const auto [q, t] = pending_ext_lemmas.back();
    pending_ext_lemmas.pop_back();
    given = {q, t};
    out.push_back(TheoryLit(q, true));
    out.push_back(TheoryLit(t));
    ++ext_lemma_count;
    log(4) << "Generate Ext Lemm: "
           << "[ (not " << outterm(manager, q) << ") " << outterm(manager, t) << " ]"
           << " ==> " << q->get_id() << ", " << t->get_id() << " .." << endlog;
    if (proofs) p = new ExtProof(t->get_child(0), t->get_child(1), nullptr);
  } else {
    out = std::move(refinement_lemmas.front());
    refinement_lemmas.pop_front();
    ++refinement_lemma_count;
    Logger& lg = log(4) << "Generate Refinement Lemma: "
                        << "[ ";
    for (TheoryLit l : out) {
      if (l.negative()) {
        lg << "(not " << outterm(manager, l.atom()) << ") ";
      } else {
        lg << outterm(manager, l.atom()) << " ";
      }
    }
    lg << "]"
       << " .." << endlog;
    if (proofs) p = new RoWProof(out);
  }
  if (proofs) set_lemma_proof(p);
  if (given.first != nullptr) handed_out[next_lemma_id] = given;
  TheorySolver::LemmaInfo info;
  info.handle = reinterpret_cast<void*>(static_cast<uintptr_t>(next_lemma_id++));
  info.flags = 1;
  return info;
}

void ArraySolverLOD::retract_lemma(void* handle) {
  auto it = handed_out.find(static_cast<uint64_t>(reinterpret_cast<uintptr_t>(handle)));
  if (it == handed_out.end()) return;
  const auto [first, second] = it->second;
  handed_out.erase(it);
  if (second == nullptr) {
    if (write_contexts.contains(first)) pending_write_lemmas.push_back(first);
  } else if (array_equalities.contains(second)) {
    pending_ext_lemmas.push_back({first, second});
  }
}

proof::Proof* ArraySolverLOD::get_lemma_proof(void*) {
  proof::Proof* p = last_lemma_proof;
  last_lemma_proof = nullptr;
  return p;
}

void ArraySolverLOD::set_lemma_proof(proof::Proof* p) {
  proof::unref(last_lemma_proof);
  last_lemma_proof = p;
}

TheorySolver::Stats ArraySolverLOD::get_stats() const {
  return {{"write lemmas added", std::to_string(write_lemma_count)},
          {"ext lemmas added", std::to_string(ext_lemma_count)},
          {"refinement lemmas added", std::to_string(refinement_lemma_count)},
          {"euf conflicts", std::to_string(euf_conflict_count)}};
}

}  // namespace brox::arr
