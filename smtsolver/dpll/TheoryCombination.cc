// Theory combination in the Nelson-Oppen manner: while atoms are told, the
// terms shared between the EUF group and the other theories are found and
// recorded on an undo trail; when the search has a full Boolean model that
// every solver accepts, equalities between shared terms on which the
// solvers' models disagree become new atoms, so that the search decides them.
#include <algorithm>

#include "smtsolver/dpll/DpllSolver.h"
#include "smtsolver/dpll/GhostFilter.h"
#include "smtsolver/dpll/InterfaceEquality.h"
#include "smtsolver/dpll/TheoryManager.h"
#include "smtsolver/euf/EufSolverInterface.h"
#include "smtsolver/foundation/Logger.h"
#include "smtsolver/preprocessing/PolarityChecker.h"
#include "smtsolver/proofs/AtomClassifier.h"
#include "smtsolver/terms/TermManager.h"
#include "smtsolver/terms/TermOutput.h"

namespace brox {

namespace {
constexpr size_t kPairwiseLimit = 501;

// The candidates of each congruence class, in candidate order; the first
// leads its class (a term outside every class leads itself).
class CongruenceClasses {
 public:
  CongruenceClasses(EufSolverInterface* euf, const std::vector<const Term_*>& candidates)
      : euf(euf) {
    for (const Term_* c : candidates) {
      if (const Term_* r = euf->get_representative(c)) members[r].push_back(c);
    }
  }
  // Null for a term outside every class.
  const std::vector<const Term_*>* members_with(const Term_* t) const {
    const Term_* r = euf->get_representative(t);
    return r == nullptr ? nullptr : &members.find(r)->second;
  }
  bool leads(const Term_* t) const {
    const std::vector<const Term_*>* m = members_with(t);
    return m == nullptr || m->front() == t;
  }

 private:
  EufSolverInterface* euf;
  hsh::HashMap<const Term_*, std::vector<const Term_*>> members;
};
}  // namespace

// One call of update_interface_terms: the groups, the terms and constant
// equalities found by this call, and where its records start on the trail.
class TheoryManager::InterfaceTermDetector {
 public:
  explicit InterfaceTermDetector(TheoryManager* tm) : tm(tm), m(tm->manager) {
    for (size_t i = 0; i < tm->solvers.size(); ++i) {
      if (tm->enabled[i] == 0) continue;
      (tm->solvers[i]->is_euf_extension() ? group[0] : group[1]).push_back(tm->solvers[i]);
    }
    mark = tm->comb_trail.size();
  }

  bool needed() const { return !group[0].empty() && !group[1].empty(); }

  void walk(const Term_* atom) {
    hsh::HashSet<const Term_*> seen;
    std::vector<const Term_*> stack{atom};
    while (!stack.empty()) {
      const Term_* t = stack.back();
      stack.pop_back();
      if (!seen.insert(t).second) continue;
      if (!visit(t)) continue;
      for (uint64_t i = t->get_arity(); i-- > 0;) stack.push_back(t->get_child(i));
    }
  }

  void update_const_eqs() {
    for (const Term_* e : new_const_eqs) {
      for (int side = 0; side < 2; ++side) {
        const Term_* x = e->get_child(static_cast<uint64_t>(side));
        const Term_* y = e->get_child(static_cast<uint64_t>(1 - side));
        auto ty = tm->solver_tags.find(y);
        if (ty != tm->solver_tags.end()) {
          const uint16_t mask = ty->second.mask;
          for (int i = 0; i < 2; ++i) {
            if ((mask >> i) & 1) tm->tag_term(x, i);
          }
        }
        if (count(x) > 1) tm->add_interface_term(x, fresh);
      }
    }
    for (size_t k = mark; k < tm->comb_trail.size(); ++k) {
      const TCombUndoFrame f = tm->comb_trail[k];
      if (f.kind != TCombUndoFrame::TAG) continue;
      auto idx = tm->const_eq_index.find(f.term);
      if (idx == tm->const_eq_index.end()) continue;
      const std::vector<const Term_*> eqs = idx->second;
      for (const Term_* e : eqs) {
        const Term_* c = e->get_child(0) == f.term ? e->get_child(1) : e->get_child(0);
        tm->tag_term(c, f.pos.second);
        if (count(c) > 1) tm->add_interface_term(c, fresh);
      }
    }
  }

  std::vector<const Term_*> fresh;

 private:
  bool is_const_or_ite(const Term_* t) const {
    return m->is_constant(t->get_symbol()) || m->is_term_ite(t->get_symbol());
  }
  bool is_equality(const Term_* t) const {
    return m->equality_symbol_set.contains(t->get_symbol());
  }
  uint16_t count(const Term_* t) const {
    auto it = tm->solver_tags.find(t);
    return it == tm->solver_tags.end() ? 0 : it->second.count;
  }
  bool is_array_read(const Term_* t) const {
    return m->get_tag(t->get_symbol()) == SymbolTag::ARRAY_READ;
  }
  void note_const_eq(const Term_* t) {
    new_const_eqs.push_back(t);
    tm->const_eq_index[t->get_child(0)].push_back(t);
    tm->const_eq_index[t->get_child(1)].push_back(t);
  }

  // Whether the walk goes on into the term's arguments.
  bool visit(const Term_* t) {
    const bool equality = is_equality(t);
    if (equality && is_const_or_ite(t->get_child(0)) && is_const_or_ite(t->get_child(1))) {
      if (tm->add_const_eq(t)) note_const_eq(t);
      return false;
    }
    const bool ite = m->is_term_ite(t->get_symbol());
    bool owned = false;
    for (int g = 0; g < 2; ++g) {
      TheorySolver* owner = nullptr;
      for (TheorySolver* s : group[g]) {
        if (!s->is_alien(t)) {
          owner = s;
          break;
        }
      }
      if (owner == nullptr) continue;
      owned = true;
      (*tm->logger)("TMANAGER") << loglevel(4) << "TMANAGER - " << outshallowterm(m, t)
                                << " is owned by: " << owner->get_name() << endlog;
      const bool app = g == 0 && t->get_arity() > 0 && !equality;
      if (!ite) {
        for (uint64_t p = 0; p < t->get_arity(); ++p) {
          const Term_* a = t->get_child(p);
          if (tm->owned_by_group(a, group[g])) {
            if (is_const_or_ite(a)) {
              tm->tag_term(a, g);
              if (count(a) > 1) tm->add_interface_term(a, fresh);
            }
          } else {
            (*tm->logger)("TMANAGER") << loglevel(4) << "TMANAGER - "
                                      << "child " << outshallowterm(m, a) << " is alien, so it is "
                                      << "an interface term" << endlog;
            tm->add_interface_term(a, fresh);
            if (g == 1) {
              for (uint64_t q = 0; q < a->get_arity(); ++q) {
                tm->add_interface_term(a->get_child(q), fresh);
              }
            }
          }
          if (app) {
            if (m->is_finite_domain_type(a->get_type()) ||
                (tm->config->config->model_generation && is_array_read(a))) {
              tm->add_interface_term(a, fresh);
            }
            tm->add_arg_pos(a, {t->get_symbol(), static_cast<int32_t>(p)});
          }
        }
      }
      if (g == 0 && !app && !ite && equality) {
        bool any = false;
        for (int side = 0; side < 2; ++side) {
          const Term_* s = t->get_child(static_cast<uint64_t>(side));
          const Term_* other = t->get_child(static_cast<uint64_t>(1 - side));
          if (other->get_arity() == 0 || !tm->owned_by_group(s, group[0])) continue;
          any = true;
          tm->add_arg_pos(s, {other->get_symbol(), -1});
        }
        if (any && tm->add_const_eq(t)) {
          (*tm->logger)("TMANAGER") << loglevel(4) << "TMANAGER - "
                                    << "considering extra const eq " << outterm(m, t) << endlog;
          note_const_eq(t);
        }
      }
    }
    if (ite) return false;
    if (owned) return true;
    if (!equality) return true;
    // Owned by no group, the equality is reasoned about by both (each is
    // told it): either side may be alien to one of them. A constant or
    // if-then-else side is no exception: one of a finite sort (a bit-vector)
    // is alien to EUF, so its equality with an uninterpreted application
    // ends here, and nothing else would share the application.
    (*tm->logger)("TMANAGER") << loglevel(4) << "TMANAGER - " << outterm(m, t)
                              << " is a mixed equality, so both children "
                              << "are interface terms" << endlog;
    tm->add_interface_term(t->get_child(0), fresh);
    tm->add_interface_term(t->get_child(1), fresh);
    return true;
  }

  TheoryManager* tm;
  TermManager* m;
  std::vector<TheorySolver*> group[2];
  std::vector<const Term_*> new_const_eqs;
  size_t mark;
};

bool TheoryManager::owned_by_group(const Term_* t, const std::vector<TheorySolver*>& group) const {
  for (TheorySolver* s : group) {
    if (!s->is_alien(t)) return true;
  }
  return false;
}

void TheoryManager::add_interface_term(const Term_* t, std::vector<const Term_*>& fresh) {
  if (!interface_terms.insert(t).second) return;
  fresh.push_back(t);
  comb_trail.push_back({TCombUndoFrame::INTERFACE_TERM, t, {nullptr, 0}});
}

bool TheoryManager::tag_term(const Term_* t, int index) {
  TSolverIndexSet& tags = solver_tags[t];
  const uint16_t bit = static_cast<uint16_t>(1u << index);
  if ((tags.mask & bit) != 0) return false;
  tags.mask |= bit;
  ++tags.count;
  comb_trail.push_back({TCombUndoFrame::TAG, t, {nullptr, index}});
  return true;
}

void TheoryManager::add_arg_pos(const Term_* t, ArgPos p) {
  std::vector<ArgPos>& set = arg_positions[t];
  if (std::find(set.begin(), set.end(), p) != set.end()) return;
  set.push_back(p);
  comb_trail.push_back({TCombUndoFrame::ARG_POS, t, p});
}

bool TheoryManager::add_const_eq(const Term_* e) {
  if (!const_eqs.insert(e).second) return false;
  comb_trail.push_back({TCombUndoFrame::CONST_EQ, e, {nullptr, 0}});
  return true;
}

void TheoryManager::update_interface_terms(const Term_* atom) {
  InterfaceTermDetector detector(this);
  if (!detector.needed()) {
    (*logger)("TMANAGER") << loglevel(3) << "TMANAGER - "
                          << "theory combination not needed because some theory solvers "
                          << "are not enabled, not collecting interface terms" << endlog;
    return;
  }
  detector.walk(atom);
  detector.update_const_eqs();
  for (const Term_* t : detector.fresh) {
    for (size_t i = 0; i < solvers.size(); ++i) {
      if (enabled[i] != 0) solvers[i]->notify_interface_term(t);
    }
  }
}

void TheoryManager::undo_frame(const TCombUndoFrame& f) {
  switch (f.kind) {
    case TCombUndoFrame::ATOM:
      break;
    case TCombUndoFrame::ADOPTED:
      interface_eq_vars.insert(f.pos.second);
      break;
    case TCombUndoFrame::INTERFACE_TERM:
      for (TheorySolver* s : solvers) s->retract_interface_term(f.term);
      interface_terms.erase(f.term);
      break;
    case TCombUndoFrame::TAG: {
      auto it = solver_tags.find(f.term);
      if (it == solver_tags.end()) break;
      const uint16_t bit = static_cast<uint16_t>(1u << f.pos.second);
      if ((it->second.mask & bit) != 0) {
        it->second.mask &= static_cast<uint16_t>(~bit);
        --it->second.count;
      }
      if (it->second.count == 0) solver_tags.erase(f.term);
      break;
    }
    case TCombUndoFrame::ARG_POS: {
      auto it = arg_positions.find(f.term);
      if (it == arg_positions.end()) break;
      auto& set = it->second;
      set.erase(std::remove(set.begin(), set.end(), f.pos), set.end());
      if (set.empty()) arg_positions.erase(f.term);
      break;
    }
    case TCombUndoFrame::CONST_EQ:
      const_eqs.erase(f.term);
      for (int side = 0; side < 2; ++side) {
        const Term_* s = f.term->get_child(static_cast<uint64_t>(side));
        auto it = const_eq_index.find(s);
        if (it == const_eq_index.end()) continue;
        auto& list = it->second;
        list.erase(std::remove(list.begin(), list.end(), f.term), list.end());
        if (list.empty()) const_eq_index.erase(s);
      }
      break;
  }
}

void TheoryManager::undo_theory_combination_info(const Term_*, int32_t var) {
  while (!comb_trail.empty()) {
    const TCombUndoFrame f = comb_trail.back();
    comb_trail.pop_back();
    undo_frame(f);
    if (f.kind == TCombUndoFrame::ATOM) break;
  }
  // After the frames: undoing the adoption of var puts it back.
  interface_eq_vars.erase(var);
  undecided_interface_eqs.erase(var);
}

std::pair<const Term_*, const Term_*> TheoryManager::do_create_interface_equality(
    const Term_* a, const Term_* b) const {
  const DataType* ta = a->get_type();
  const DataType* tb = b->get_type();
  if (!manager->is_subtype(ta, tb) && !manager->is_subtype(tb, ta)) return {nullptr, nullptr};
  if (manager->number_values.contains(a->get_symbol()) &&
      manager->number_values.contains(b->get_symbol())) {
    return {nullptr, nullptr};
  }
  (*logger)("TMANAGER") << loglevel(3) << "TMANAGER - "
                        << "creating interface equality: "
                        << "[" << a->get_id() << ":" << b->get_id() << "] "
                        << outshallowterm(manager, a) << " <-> " << outshallowterm(manager, b)
                        << endlog;
  return {a, b};
}

std::vector<std::pair<const Term_*, const Term_*>> TheoryManager::interface_eq_pairs() const {
  std::vector<std::pair<const Term_*, const Term_*>> pairs;
  for (size_t i = 0; i < pairing_candidates.size(); ++i) {
    for (size_t j = i + 1; j < pairing_candidates.size(); ++j) {
      auto p = do_create_interface_equality(pairing_candidates[i], pairing_candidates[j]);
      if (p.first != nullptr) pairs.push_back(p);
    }
  }
  return pairs;
}

bool TheoryManager::check_same_args(const Term_* a, const Term_* b) const {
  if (!config->pairwise_interface_eq) return true;
  EufSolverInterface* euf = get_euf();
  for (auto r = euf->congruence_class_begin(a); !(r == euf->congruence_class_end(a)); ++r) {
    auto pr = arg_positions.find(*r);
    if (pr == arg_positions.end()) continue;
    for (auto s = euf->congruence_class_begin(b); !(s == euf->congruence_class_end(b)); ++s) {
      auto ps = arg_positions.find(*s);
      if (ps == arg_positions.end()) continue;
      for (const ArgPos& p : pr->second) {
        if (p.second < 0) continue;
        if (std::find(ps->second.begin(), ps->second.end(), p) == ps->second.end()) continue;
        (*logger)("TMANAGER") << loglevel(4) << "TMANAGER - "
                              << "terms " << outshallowterm(manager, *r) << " and "
                              << outshallowterm(manager, *s) << " arguments of "
                              << p.first->get_name() << " in position " << p.second << endlog;
        return true;
      }
    }
  }
  return false;
}

// Mode 0 takes only the pairs some interpolation group covers, so that the
// new equality is no AB-mixed atom; mode 1 takes every pair.
bool TheoryManager::itp_compatible(const Term_* x, const Term_* y, int mode) {
  return mode != 0 || classifier == nullptr || classifier->are_compatible(x, y, false);
}

bool TheoryManager::get_interface_eqs_abstract_model(std::vector<const Term_*>& out, int mode) {
  for (size_t i = 0; i < solvers.size(); ++i) {
    if (enabled[i] != 0) solvers[i]->build_abstract_model();
  }
  bool fresh = false;
  if (solvers.size() < 2) return false;
  EufSolverInterface* euf = get_euf();
  // Without equality propagation every interface term is a candidate, and
  // each pair of a congruence class that another solver tells apart became
  // an equality, as did each pair across two classes that it equates:
  // k(k-1)/2 and k·l equalities where k - 1 and one give the solvers the
  // same agreement. So the members of a class are paired with its first
  // candidate only, and classes through their first candidates. Under
  // interpolation every pair stays, as the groups may cover only some.
  const bool by_class = !config->eq_propagation && classifier == nullptr;
  const CongruenceClasses classes(euf, by_class ? pairing_candidates : std::vector<const Term_*>());
  for (const auto& [x, y] : interface_eq_pairs()) {
    if (config->eq_propagation && !check_same_args(x, y)) continue;
    // x comes before y among the candidates.
    if (by_class && !(classes.leads(x) && (euf->equal_in_model(x, y) == 0 || classes.leads(y)))) {
      continue;
    }
    bool take = false;
    for (size_t i = 1; i < solvers.size() && !take; ++i) {
      if (enabled[i] == 0) continue;
      const int32_t theirs = solvers[i]->equal_in_model(x, y);
      if (theirs == 2) continue;
      const int32_t ours = euf->equal_in_model(x, y);
      take = (theirs == 0 && ours == 1) || (!config->eq_propagation && theirs == 1 && ours == 0);
    }
    if (!take || !itp_compatible(x, y, mode)) continue;
    const Term_* e = make_interface_equality(manager, x, y);
    out.push_back(e);
    if (dpll->proxy_var(e) < 0) fresh = true;
    if (out.size() > batch_limit) return fresh;
  }
  return fresh;
}

bool TheoryManager::get_interface_eqs_model(std::vector<const Term_*>& out, int mode) {
  bool extension = false;
  for (size_t i = 1; i < solvers.size(); ++i) {
    if (enabled[i] != 0 && solvers[i]->is_euf_extension()) extension = true;
  }
  if (extension) {
    get_euf()->build_model(interface_terms);
  } else {
    get_euf()->build_abstract_model();
  }
  EufSolverInterface* euf = get_euf();
  // Without equality propagation the other solvers learn what congruence
  // made equal only through these equalities: the members of a class they
  // value apart need them too (else their models part and the search ends
  // with a model that breaks the formula). As in the pairwise search, a
  // member is paired with its class's first candidate, and classes through
  // theirs, except under interpolation.
  const bool by_class = !config->eq_propagation && classifier == nullptr;
  const CongruenceClasses classes(
      euf, config->eq_propagation ? std::vector<const Term_*>() : pairing_candidates);
  bool fresh = false;
  // True when the batch is full.
  auto take = [&](const Term_* x, const Term_* y) {
    if (!itp_compatible(x, y, mode)) return false;
    const Term_* e = make_interface_equality(manager, x, y);
    out.push_back(e);
    if (dpll->proxy_var(e) < 0) fresh = true;
    return out.size() > batch_limit;
  };
  for (size_t i = 1; i < solvers.size(); ++i) {
    if (enabled[i] == 0) continue;
    solvers[i]->build_model();
    std::vector<std::pair<const Term_*, std::vector<const Term_*>>> groups;
    hsh::HashMap<const Term_*, size_t> group_of;
    for (const Term_* c : pairing_candidates) {
      const Term_* v = solvers[i]->get_model_value(c);
      if (v == nullptr) continue;
      auto it = group_of.find(v);
      if (it == group_of.end()) {
        group_of[v] = groups.size();
        groups.push_back({v, {c}});
      } else {
        groups[it->second].second.push_back(c);
      }
    }
    for (const auto& g : groups) {
      for (size_t a = 0; a < g.second.size(); ++a) {
        for (size_t b = a + 1; b < g.second.size(); ++b) {
          const Term_* x = g.second[a];
          const Term_* y = g.second[b];
          if (config->eq_propagation && !check_same_args(x, y)) continue;
          if (by_class && !(classes.leads(x) && classes.leads(y))) continue;
          if (take(x, y)) return fresh;
        }
      }
    }
    if (config->eq_propagation) continue;
    for (const Term_* y : pairing_candidates) {
      const std::vector<const Term_*>* members = classes.members_with(y);
      if (members == nullptr) continue;
      const Term_* vy = solvers[i]->get_model_value(y);
      for (const Term_* x : *members) {
        if (x == y) break;
        const Term_* vx = solvers[i]->get_model_value(x);
        if (vx != nullptr && vy != nullptr && vx != vy && take(x, y)) return fresh;
        if (by_class) break;
      }
    }
  }
  return fresh;
}

// An equality a model-based batch asks for sits in no clause yet, so the
// ghost filter would hold it back from the theories that need it.
void TheoryManager::keep_out_of_ghost_filter(int32_t var) {
  dpll::GhostFilter* ghosts = dpll->get_ghost_filter();
  if (ghosts != nullptr && dpll->get_config()->ghost_filtering) ghosts->set_never_ghost(var);
}

// A new interface equality joins every group that covers both its sides:
// the proof interpolator takes an atom outside the groups for an AB-mixed
// equality to be split, so a pure one left out failed the interpolation.
bool TheoryManager::tell_interface_equality_to_classifier(int32_t var, const Term_* e) {
  const std::vector<int32_t> left = classifier->get_compatible_groups(e->get_child(0), false);
  const std::vector<int32_t> right = classifier->get_compatible_groups(e->get_child(1), false);
  bool added = false;
  auto l = left.begin();
  auto r = right.begin();
  while (l != left.end() && r != right.end()) {
    if (*l < *r) {
      ++l;
    } else if (*r < *l) {
      ++r;
    } else {
      classifier->add_lemma_atom(var, *l);
      added = true;
      ++l;
      ++r;
    }
  }
  return added;
}

bool TheoryManager::stale_interface_eq(const Term_* e, int32_t v) const {
  if (dpll->value_var(v) == l_Undef || dpll->level_of(v) == 0) return false;
  // The model that asks for the equality never saw the value of a ghost
  // kept from the theories.
  if (learnt_ghost(dpll::mk_lit(v, dpll->value_var(v) == l_False))) return true;
  const bool filtering = config->pure_literal_filtering ||
                         (config->la.pure_equality_filtering &&
                          manager->is_subtype(e->get_child(0)->get_type(), manager->rat_type));
  if (!filtering || polarity_checker == nullptr) return false;
  const Polarity pol = (*polarity_checker)(e);
  const bool value = dpll->value_var(v) == l_True;
  return (pol == POL_NEGATIVE && value) || (pol == POL_POSITIVE && !value);
}

bool TheoryManager::holds_without_undecided_eqs(const std::vector<dpll::Lit>& clause) const {
  int open = 0;
  for (const dpll::Lit l : clause) {
    const lbool value = dpll->value(l);
    if (value == l_True) return true;
    if (value != l_Undef) continue;
    if (!undecided_interface_eqs.contains(dpll::lit_var(l))) return true;
    ++open;
  }
  return open < 2;
}

int32_t TheoryManager::generate_interface_equalities(bool& made) {
  made = false;
  // The non-linear solver refines only the final abstract model of a
  // search, with or without interface equalities.
  if (TheorySolver* na = get_tsolver("na")) na->build_abstract_model();
  if (enabled[EUF] == 0) {
    (*logger)("TMANAGER") << loglevel(2) << "TMANAGER - "
                          << "not generating interface equalities because the EUF solver"
                          << " is not enabled" << endlog;
    return -1;
  }
  if (config->interface_eq_policy == 3) {
    (*logger)("TMANAGER") << loglevel(2) << "TMANAGER - "
                          << "not generating interface equalities because policy is OFF "
                          << "in the configuration" << endlog;
    return -1;
  }
  for (size_t i = 0; i < solvers.size(); ++i) {
    if (enabled[i] != 0) solvers[i]->build_abstract_model();
  }
  const bool retracted = retracting;
  retracting = false;
  pairing_candidates.clear();
  {
    hsh::HashSet<const Term_*> seen;
    // One candidate per congruence class, but the interface term itself
    // stands for it: the representative need not be an interface term, and
    // only those have their values pinned for the theories' comparisons (an
    // eager bit-vector term's bits may be eliminated by the preprocessor).
    for (const Term_* t : interface_terms) {
      const Term_* c = config->eq_propagation ? get_euf()->get_representative(t) : t;
      if (c != nullptr && seen.insert(c).second) pairing_candidates.push_back(t);
    }
  }
  std::vector<const Term_*> eqs;
  // With interpolation the search first keeps to pairs within one group and
  // takes the others only when those give nothing new; what the first round
  // found stays in the batch.
  auto search = [&](int mode) {
    return pairing_candidates.size() < kPairwiseLimit ? get_interface_eqs_abstract_model(eqs, mode)
                                                      : get_interface_eqs_model(eqs, mode);
  };
  if (!search(classifier != nullptr ? 0 : 1) && classifier != nullptr) search(1);
  const bool was_generating = generating;
  generating = true;
  const int policy = config->interface_eq_policy;
  uint64_t extra = 0;
  if (policy == 1 || (policy == 2 && retracted && interface_terms.size() < kPairwiseLimit)) {
    for (const auto& [a, b] : interface_eq_pairs()) {
      // Under interpolation the extra pairs keep to one group: an AB-mixed
      // one is left to the model-based search, which takes it only when the
      // pairs within groups give nothing new.
      if (!itp_compatible(a, b, 0)) continue;
      if (policy == 2) {
        bool interesting = false;
        for (size_t i = 1; i < solvers.size() && !interesting; ++i) {
          interesting = enabled[i] != 0 && solvers[i]->is_interesting_interface_equality(a, b);
        }
        if (!interesting) continue;
      }
      const Term_* e = make_interface_equality(manager, a, b);
      if (e == manager->true_term || e == manager->false_term) continue;
      int32_t v = -1;
      if (!dpll->make_proxy(e, v)) continue;
      (*logger)("TMANAGER") << loglevel(2) << "TMANAGER - "
                            << "added interface equality: " << TheoryLit(e).out(manager) << " - "
                            << v << endlog;
      dpll->preferred_phase_of(v) = l_True;
      interface_eq_vars.insert(v);
      dpll->set_decision_var(v, false);
      undecided_interface_eqs.insert(v);
      if (classifier != nullptr) tell_interface_equality_to_classifier(v, e);
      ++extra;
      if (polarity_checker != nullptr) {
        polarity_checker->add_literal(e, false);
        polarity_checker->add_literal(e, true);
      }
    }
  }
  int32_t result = -1;
  uint64_t fresh = 0;
  for (const Term_* e : eqs) {
    if (e == manager->true_term || e == manager->false_term) continue;
    int32_t v = -1;
    if (!dpll->make_proxy(e, v)) {
      dpll->set_decision_var(v, true);
      undecided_interface_eqs.erase(v);
      // The stale test reads the polarity the filter saw when the atom was
      // assigned: recording both polarities first would hide a value the
      // theories were never told, and the model would keep it.
      const bool stale = stale_interface_eq(e, v);
      if (polarity_checker != nullptr) {
        polarity_checker->add_literal(e, false);
        polarity_checker->add_literal(e, true);
      }
      if (stale) {
        const int32_t lvl = dpll->level_of(v);
        if (result == -1 || lvl <= result) result = lvl - 1;
      }
      // Only after the stale test, which asks whether it is a ghost.
      keep_out_of_ghost_filter(v);
      continue;
    }
    (*logger)("TMANAGER") << loglevel(4) << "TMANAGER - "
                          << "added interface equality: " << outshallowterm(manager, e) << endlog;
    ++fresh;
    dpll->preferred_phase_of(v) = l_True;
    interface_eq_vars.insert(v);
    keep_out_of_ghost_filter(v);
    if (classifier != nullptr) tell_interface_equality_to_classifier(v, e);
    if (polarity_checker != nullptr) {
      polarity_checker->add_literal(e, false);
      polarity_checker->add_literal(e, true);
    }
  }
  necessary_ieqs += fresh;
  extra_ieqs += extra;
  (*logger)("TMANAGER") << loglevel(2) << "TMANAGER - "
                        << "generated " << fresh << " interface equalities" << endlog;
  made = fresh > 0;
  generating = was_generating;
  return result;
}

}  // namespace brox
