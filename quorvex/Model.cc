/*
 * Keeps a transition system as literals of an and-inverter graph: inputs, latches with reset and
 * next functions, one constraint and a list of properties. Reading an AIGER record translates its
 * marked part and folds each justice property into a single literal with the help of extra
 * latches. The formula builders then combine latches and constraint into initial and transition
 * relations. A literal has meaning only in the manager that made it, so copying rebuilds the graph
 * while transferring hands the manager over. The literal 0 means none and differs from the
 * constant false.
 */
#include "quorvex/Model.h"

#include <algorithm>
#include <iostream>

#include "quorvex/Options.h"
#include "quorvex/aiger/Aiger.h"

namespace quorvex {

Model::Model(const Options* opts)
    : manager_(new AigManager()),
      options_(opts),
      constraint_(manager_->aig_true()),
      next_var_index_(0),
      aiger_maxvar_(0) {}

Model::~Model() {
  delete manager_;
}

literal Model::equiv(literal a, literal b) const {
  // True when both hold or neither does: for a true and b false, p and q are both false and the
  // result is false.
  const literal p = manager_->aig_and(a, b);
  const literal q = manager_->aig_and(AigManager::aig_not(a), AigManager::aig_not(b));
  return AigManager::aig_not(manager_->aig_and(AigManager::aig_not(p), AigManager::aig_not(q)));
}

literal Model::disj(literal a, literal b) const {
  return AigManager::aig_not(manager_->aig_and(AigManager::aig_not(a), AigManager::aig_not(b)));
}

literal Model::init_value(literal l) const {
  // Found only under the literal the latch was registered with; anything else, such as an input,
  // gives 0.
  auto it = latches_.find(l);
  return it == latches_.end() ? 0 : it->second.init_value;
}

literal Model::next_value(literal l) const {
  auto it = latches_.find(l);
  return it == latches_.end() ? 0 : it->second.next_value;
}

literal Model::next(literal l) const {
  auto it = next_of_.find(l);
  return it == next_of_.end() ? 0 : it->second;
}

literal Model::cur(literal v) const {
  auto it = cur_of_.find(v);
  return it == cur_of_.end() ? 0 : it->second;
}

literal Model::init_formula(literal l) {
  auto it = latches_.find(l);
  if (it == latches_.end()) return 0;
  // A latch whose reset value is itself has no fixed start: the formula is then true for both
  // values.
  return equiv(l, it->second.init_value);
}

void Model::add_aiger_input(literal l) {
  inputs_.push_back(l);
  input_set_.insert(l);
}

void Model::add_aiger_latch(literal l, literal init, literal next) {
  auto it = latches_.find(l);
  if (it != latches_.end()) {
    // Registering a latch again replaces its functions but keeps its place in statevars_ and its
    // next-state variable, so formulas already built over them still fit.
    it->second = Latch{init, next};
    return;
  }
  statevars_.push_back(l);
  const literal nv = fresh_var();
  next_of_[l] = nv;
  cur_of_[nv] = l;
  latches_[l] = Latch{init, next};
}

void Model::add_aiger_property(literal l, Property::kind k) {
  properties_.emplace_back(l, k);
}

void Model::add_aiger_constraint(literal l) {
  constraint_ = manager_->aig_and(constraint_, l);
}

bool Model::init_from_aiger(const std::string& path) {
  aiger* a = aiger_init();
  const char* err = aiger_open_and_read_from_file(a, path.c_str());
  // The record is translated only after a clean read, but it is released in either case.
  const bool ok = err == nullptr && init_from_aiger(a);
  aiger_reset(a);
  return ok;
}

bool Model::init_from_aiger(aiger* a) {
  // A record built in memory has not been through the reader's checks; an
  // undefined or cyclic gate would make the translation below loop.
  if (aiger_check(a)) return false;
  const unsigned maxvar = a->maxvar;
  // Inputs and latches keep their AIGER variable numbers, so new variables must start above
  // maxvar.
  next_var_index_ = int32_t(maxvar + 1);
  aiger_maxvar_ = int32_t(maxvar);
  const std::vector<unsigned char> marked = aiger_coi(a);
  auto is_marked = [&marked](unsigned lit) { return marked[lit / 2] != 0; };
  // Indexed by AIGER literal, with 0 for not translated yet. value() reads an odd literal through
  // its even partner, so the odd entry need not be filled.
  std::vector<literal> table(2 * size_t(maxvar) + 2, 0);
  auto value = [&table](unsigned l) {
    return (l & 1) ? AigManager::aig_not(table[l - 1]) : table[l];
  };
  for (const aiger_symbol& s : a->inputs) {
    if (!is_marked(s.lit)) continue;
    const literal x = manager_->aig_var(int32_t(s.lit / 2));
    add_aiger_input(x);
    table[s.lit] = x;
  }
  // Gates may read latches, so these get their literals now; they are registered after the gates,
  // which their next functions may use.
  for (const aiger_symbol& s : a->latches)
    if (is_marked(s.lit)) table[s.lit] = manager_->aig_var(int32_t(s.lit / 2));
  table[0] = manager_->aig_false();
  table[1] = manager_->aig_true();

  // An explicit stack keeps deep circuits from exhausting the call stack. For gate 6 = 5 & 2 over
  // inputs 2 and 4, 5 is pushed on top of 6, filled as the negation of entry 4 and popped, and
  // then 6 is built.
  std::vector<unsigned> stack;
  for (const aiger_and& gate : a->ands) {
    if (!is_marked(gate.lhs)) continue;
    stack.push_back(gate.lhs);
    while (!stack.empty()) {
      const unsigned t = stack.back();
      if (table[t] != 0 || !is_marked(t)) {
        stack.pop_back();
        continue;
      }
      if (t & 1) {
        if (table[t - 1] != 0) {
          table[t] = AigManager::aig_not(table[t - 1]);
          stack.pop_back();
        } else {
          stack.push_back(t - 1);
        }
        continue;
      }
      const aiger_and* g = aiger_is_and(a, t);
      const bool known0 = table[g->rhs0] != 0 || !is_marked(g->rhs0);
      const bool known1 = table[g->rhs1] != 0 || !is_marked(g->rhs1);
      if (!known0) stack.push_back(g->rhs0);
      if (!known1) stack.push_back(g->rhs1);
      // A gate stays on the stack until both operands are known, so it is looked at again after
      // they are done.
      if (known0 && known1) {
        table[t] = manager_->aig_and(value(g->rhs0), value(g->rhs1));
        stack.pop_back();
      }
    }
  }

  for (const aiger_symbol& s : a->latches)
    if (is_marked(s.lit))
      add_aiger_latch(manager_->aig_var(int32_t(s.lit / 2)), value(s.reset), value(s.next));
  // A lone output is read as a bad state only when the record has neither bad nor justice entries.
  // Properties state what should hold, hence the negation.
  if (a->outputs.size() == 1 && a->bad.empty() && a->justice.empty())
    add_aiger_property(AigManager::aig_not(value(a->outputs[0].lit)), Property::SAFETY);
  for (const aiger_symbol& s : a->bad)
    add_aiger_property(AigManager::aig_not(value(s.lit)), Property::SAFETY);
  for (const aiger_symbol& s : a->constraints)
    if (is_marked(s.lit)) add_aiger_constraint(value(s.lit));

  const int mode = options_ ? options_->live_single_fairness_encoding : 0;
  for (const aiger_symbol& j : a->justice) {
    std::vector<std::pair<literal, literal>> pairs;
    // Fairness literals belong to every justice property, so each gets them ahead of its own,
    // along with its own set of flags.
    for (const aiger_symbol& f : a->fairness) pairs.emplace_back(value(f.lit), 0);
    for (unsigned l : j.lits) pairs.emplace_back(value(l), 0);
    // Mode 2 collects the literals in list order, so sorting fixes that order.
    if (mode == 2) std::sort(pairs.begin(), pairs.end());
    const literal acc = multi_fairness_degeneralisation(pairs, mode);
    properties_.emplace_back(AigManager::aig_not(acc), Property::LIVENESS);
    properties_.back().set_fairness(pairs);
  }
  return true;
}

// Reduces several literals that must each hold infinitely often to one that does so exactly when
// they all can be collected again and again. The flag latch of each pair is written to its second
// field, which is 0 when a single literal needs no flag.
literal Model::multi_fairness_degeneralisation(std::vector<std::pair<literal, literal>>& pairs,
                                               int mode) {
  AigManager& m = *manager_;
  if (pairs.size() == 1) {
    pairs[0].second = 0;
    return pairs[0].first;
  }
  for (auto& p : pairs) p.second = fresh_var();
  literal acc = m.aig_true();
  if (mode == 1 || mode == 2) {
    // In these modes acc reads the flags alone, so it rises one step after the last literal was
    // seen.
    for (const auto& p : pairs) acc = m.aig_and(acc, p.second);
    literal prefix = m.aig_true();
    for (size_t i = 0; i < pairs.size(); ++i) {
      const literal lit = pairs[i].first, seen = pairs[i].second;
      // In mode 2 a literal counts only once all flags before it are set. If a and b both hold at
      // steps 0 and 1, their flags rise at steps 1 and 2, and acc holds at step 2.
      const literal gate = mode == 2 && i > 0 ? prefix : m.aig_true();
      const literal held =
          disj(m.aig_and(gate, disj(lit, seen)), m.aig_and(AigManager::aig_not(gate), seen));
      // When acc clears the flags, mode 1 still records a literal that holds on that very step,
      // while mode 2 starts from empty flags.
      const literal x = mode == 1 ? lit : m.aig_false();
      const literal nxt = disj(m.aig_and(acc, x), m.aig_and(AigManager::aig_not(acc), held));
      add_aiger_latch(seen, m.aig_false(), nxt);
      prefix = m.aig_and(prefix, seen);
    }
    return acc;
  }
  std::vector<literal> t;
  for (const auto& p : pairs) {
    // Here the current literals count at once: with r low, a at step 0 and b at step 2 make acc
    // true at step 2, and every flag is clear at step 3.
    t.push_back(disj(p.first, p.second));
    acc = m.aig_and(acc, t.back());
  }
  // A free reset input lets a path clear all flags at any step.
  const literal r = fresh_var();
  add_aiger_input(r);
  for (size_t i = 0; i < pairs.size(); ++i)
    add_aiger_latch(pairs[i].second, m.aig_false(),
                    m.aig_and(AigManager::aig_not(disj(r, acc)), t[i]));
  return acc;
}

literal Model::init_relation() const {
  // The constraint binds the initial state as well, not just the transitions.
  literal r = constraint_;
  for (literal s : statevars_) r = manager_->aig_and(r, equiv(s, latches_.at(s).init_value));
  return r;
}

literal Model::trans_relation() const {
  AigManager& m = *manager_;
  literal r = m.aig_true();
  if (constraint_ != m.aig_true()) {
    // The constraint over next-state variables, inputs unchanged.
    AigIdMap<literal> map;
    // Entries are 0 until a node is done; the constant is entered beforehand because it has no
    // next-state form.
    map[aig_id(m.aig_true())] = m.aig_true();
    std::vector<literal> stack{aig_plain(constraint_)};
    while (!stack.empty()) {
      const literal n = stack.back();
      const Aig_* rec = aig_node(n);
      if (map[rec->id]) {
        stack.pop_back();
        continue;
      }
      if (rec->right == 0) {
        // A variable without a next-state partner is not a latch and stands for itself.
        const literal nx = next(n);
        map[rec->id] = nx ? nx : n;
        stack.pop_back();
        continue;
      }
      const literal l = map[aig_id(rec->left)], rr = map[aig_id(rec->right)];
      if (l && rr) {
        // The map holds plain nodes, so the sign on each edge is put back here.
        map[rec->id] = m.aig_and(l ^ (rec->left & 1), rr ^ (rec->right & 1));
        stack.pop_back();
        continue;
      }
      if (!rr) stack.push_back(aig_plain(rec->right));
      if (!l) stack.push_back(aig_plain(rec->left));
    }
    const literal next_constraint = map[aig_id(constraint_)] ^ (constraint_ & 1);
    r = m.aig_and(constraint_, next_constraint);
  }
  for (literal s : statevars_) r = m.aig_and(r, equiv(next_of_.at(s), latches_.at(s).next_value));
  return r;
}

// Leaves the manager, constraint, options and counters alone; the caller has to set those itself.
void Model::clear_contents() {
  inputs_.clear();
  statevars_.clear();
  properties_.clear();
  latches_.clear();
  next_of_.clear();
  cur_of_.clear();
  input_set_.clear();
}

void Model::copy_to(Model& target) const {
  // Literals the target handed out before become invalid here.
  delete target.manager_;
  target.manager_ = new AigManager();
  AigManager& to = *target.manager_;
  target.options_ = options_;
  // Set before any latch is added, since registering one takes a fresh next-state variable that
  // must not clash with an index in use.
  target.next_var_index_ = next_var_index_;
  target.aiger_maxvar_ = aiger_maxvar_;
  target.clear_contents();

  std::unordered_map<literal, literal> map;
  // Keeping the variable indexes lets a trace of the copy be read back on the source, as the
  // liveness translation does.
  for (literal x : inputs_) map[x] = to.aig_var(aig_var_index(x));
  for (literal s : statevars_) map[s] = to.aig_var(aig_var_index(s));
  map[manager_->aig_true()] = to.aig_true();
  for (literal n : manager_->and_nodes()) {
    const Aig_* rec = aig_node(n);
    auto l = map.find(aig_plain(rec->left)), r = map.find(aig_plain(rec->right));
    // Gates over variables that are neither inputs nor latches, such as next-state variables, have
    // no counterpart and are left out.
    if (l == map.end() || r == map.end()) continue;
    map[n] = to.aig_and(l->second ^ (rec->left & 1), r->second ^ (rec->right & 1));
  }
  auto tr = [&map](literal l) -> literal {
    // A fairness pair without a flag keeps its 0.
    if (l == 0) return 0;
    auto it = map.find(aig_plain(l));
    return it == map.end() ? 0 : it->second ^ (l & 1);
  };
  for (literal x : inputs_) target.add_aiger_input(tr(x));
  for (literal s : statevars_) {
    const Latch& lt = latches_.at(s);
    target.add_aiger_latch(tr(s), tr(lt.init_value), tr(lt.next_value));
  }
  target.constraint_ = tr(constraint_);
  for (const Property& p : properties_) {
    target.properties_.emplace_back(tr(p.get_literal()), p.get_kind());
    if (const Property::Fairness* f = p.fairness()) {
      Property::Fairness g;
      for (const auto& [a, b] : *f) g.emplace_back(tr(a), tr(b));
      target.properties_.back().set_fairness(g);
    }
  }
}

// Moves the contents without translating literals, because the manager moves with them. Afterwards
// this model has no manager and holds the target's old lists, so it must be filled again, for
// instance as the target of copy_to, before further use.
void Model::transfer_to(Model& target) {
  delete target.manager_;
  target.manager_ = manager_;
  manager_ = nullptr;
  std::swap(options_, target.options_);
  inputs_.swap(target.inputs_);
  properties_.swap(target.properties_);
  statevars_.swap(target.statevars_);
  latches_.swap(target.latches_);
  next_of_.swap(target.next_of_);
  cur_of_.swap(target.cur_of_);
  input_set_.swap(target.input_set_);
  target.constraint_ = constraint_;
  target.next_var_index_ = next_var_index_;
  target.aiger_maxvar_ = aiger_maxvar_;
}

void Model::debug_dump(bool brief) const {
  std::ostream& out = std::cout;
  const AigManager& m = *manager_;
  out << "BEGIN MODEL DUMP\n";
  out << "INPUTS " << inputs_.size() << "\n";
  for (literal x : inputs_) out << m.aig2str(x) << "\n";
  out << "\nSTATEVARS " << statevars_.size() << "\n";
  for (literal s : statevars_) out << m.aig2str(s) << "\n";
  // The brief form stops at the variables; the functions, constraint and properties can be far
  // larger.
  if (!brief) {
    out << "\nLATCHES\n";
    for (size_t i = 0; i < statevars_.size(); ++i) {
      const Latch& lt = latches_.at(statevars_[i]);
      out << "-- " << i << " --\n";
      out << "INIT\n";
      m.aig2aiger(lt.init_value, out);
      out << "NEXT\n";
      m.aig2aiger(lt.next_value, out);
    }
    out << "\nCONSTRAINT\n";
    m.aig2aiger(constraint_, out);
    out << "\nPROPERTIES\n";
    for (size_t i = 0; i < properties_.size(); ++i) {
      out << "-- " << i << " --\n";
      m.aig2aiger(properties_[i].get_literal(), out);
    }
  }
  out << "END MODEL DUMP" << std::endl;
}

void Model::debug_dump_aiger() const {
  std::ostream& out = std::cout;
  const AigManager& m = *manager_;
  const literal t = m.aig_true();
  // Numbers follow node ids, not variable indexes, so they differ from those of the file that was
  // read. The constant gets AIGER's fixed codes 0 and 1.
  auto code = [t](literal l) -> uint64_t {
    if (aig_plain(l) == t) return l == t ? 1 : 0;
    return 2 * aig_id(l) + (l & 1);
  };
  const std::vector<literal> ands = m.and_nodes();
  size_t nbad = 0;
  // Only safety properties are written, so the header must count just these; negating them turns
  // each back into a bad-state literal.
  for (const Property& p : properties_) nbad += p.get_kind() == Property::SAFETY;
  const bool has_constraint = constraint_ != t;
  out << "aag " << m.next_id() << " " << inputs_.size() << " " << statevars_.size() << " 0 "
      << ands.size() << " " << nbad << " " << (has_constraint ? 1 : 0) << "\n";
  for (literal x : inputs_) out << code(x) << "\n";
  for (literal s : statevars_) {
    const Latch& lt = latches_.at(s);
    out << code(s) << " " << code(lt.next_value) << " " << code(lt.init_value) << "\n";
  }
  for (const Property& p : properties_)
    if (p.get_kind() == Property::SAFETY) out << code(AigManager::aig_not(p.get_literal())) << "\n";
  if (has_constraint) out << code(constraint_) << "\n";
  for (literal n : ands) {
    const Aig_* rec = aig_node(n);
    out << code(n) << " " << code(rec->left) << " " << code(rec->right) << "\n";
  }
  out.flush();
}

}  // namespace quorvex
