/*
 * Decides whether a set of linear equations, each read as sum = 0, has an integer solution, by
 * eliminating one variable after another. An equation carries tracking terms on negative
 * variables, which record the multiples of the added equations folded into it and later yield the
 * proof of a conflict. A heap proposes the variable with the smallest coefficient; its equation is
 * split until that coefficient is -1, becomes the variable's definition, and is substituted into
 * the equations not yet used as definitions. Definitions are not rewritten afterwards, so readers
 * follow them in order of elimination. In incremental mode equations are checked as they are added
 * and can be popped, last one first.
 */
#include "smtsolver/laz/DiophantineSystem.h"

#include <algorithm>
#include <iostream>

#include "smtsolver/foundation/TerminationTest.h"
#include "smtsolver/laz/FreshVarProvider.h"

namespace brox::laz {

namespace {

// Heap order: the top is the candidate with the smallest coefficient
// magnitude, then the smallest variable, then the smallest equation id.
bool heap_less(const DiophantineSystem::HeapElem& a, const DiophantineSystem::HeapElem& b) {
  // The standard heap keeps its greatest element on top, so the comparison is reversed: a
  // coefficient of 5 counts as less than one of -2, and -2 is popped first.
  const QNumber ma = abs(a.coeff), mb = abs(b.coeff);
  if (mb < ma) return true;
  if (ma < mb) return false;
  if (a.var != b.var) return a.var > b.var;
  return a.eq_id > b.eq_id;
}

// Rewrites w over the variables without a definition; true when any was
// replaced. Definitions form chains (each may mention variables eliminated
// after it), so the variables are replaced oldest first, each once, into one
// accumulator: following a chain of k definitions costs the sizes of the
// definitions reached, where substituting into w step by step cost k times
// the size of the growing form (its tracking terms grow along the chain).
// `lookup(v, &order)` gives v's definition, read as -v + r = 0, or null.
template <typename Lookup>
bool substitute_all(Equation& w, const Lookup& lookup) {
  struct Pending {
    uint64_t order;
    int var;
    const Equation* def;
    // Reversed as well, so that the heap yields the lowest order, the oldest elimination, first.
    bool operator<(const Pending& o) const { return order > o.order; }
  };
  std::vector<Pending> queue;
  hsh::HashSet<int> queued;
  auto enqueue = [&](const Equation& e) {
    for (const la::Equation::VarCoeff& t : e.terms()) {
      if (t.coeff.is_zero() || queued.contains(t.var)) continue;
      uint64_t order = 0;
      const Equation* def = lookup(t.var, &order);
      if (def == nullptr) continue;
      queued.insert(t.var);
      queue.push_back(Pending{order, t.var, def});
      std::push_heap(queue.begin(), queue.end());
    }
  };
  enqueue(w);
  if (queue.empty()) return false;
  hsh::HashMap<int, QNumber> acc;
  for (const la::Equation::VarCoeff& t : w.terms()) {
    if (!t.coeff.is_zero()) acc[t.var] = t.coeff;
  }
  QNumber constant = w.get_const();
  QNumber scaled;
  while (!queue.empty()) {
    std::pop_heap(queue.begin(), queue.end());
    const Pending top = queue.back();
    queue.pop_back();
    auto it = acc.find(top.var);
    // The variable cancelled out before its turn, so its definition is not followed.
    if (it == acc.end() || it->second.is_zero()) continue;
    // Copied, because the insertions into acc below may move the entry. From -v + r = 0, k*v
    // equals k*r: with 3x in w and -x + 2z + 1 = 0, x is replaced by 6z + 3.
    const QNumber k = it->second;
    for (const la::Equation::VarCoeff& t : top.def->terms()) {
      if (t.var == top.var || t.coeff.is_zero()) continue;
      scaled = t.coeff;
      scaled *= k;
      acc[t.var] += scaled;
    }
    if (top.def->has_const()) {
      scaled = top.def->get_const();
      scaled *= k;
      constant += scaled;
    }
    // Looked up again, since acc may have grown in the loop. Once set to zero the coefficient
    // stays zero, because definitions reached later are younger and do not mention this variable.
    it = acc.find(top.var);
    it->second = QNumber(0);
    enqueue(*top.def);
  }
  std::vector<la::Equation::VarCoeff> terms;
  for (const auto& [v, c] : acc) {
    if (!c.is_zero()) terms.push_back(la::Equation::VarCoeff{v, c});
  }
  // The hash map yields its entries in no useful order, so the terms are sorted by variable before
  // the equation is rebuilt.
  std::sort(terms.begin(), terms.end(), [](const auto& x, const auto& y) { return x.var < y.var; });
  Equation out;
  for (const la::Equation::VarCoeff& t : terms) out.add_var(t.coeff, t.var);
  out.add_const(constant);
  w = out;
  return true;
}

}  // namespace

DiophantineSystem::DiophantineSystem(FreshVarProvider* provider, bool incremental)
    : provider_(provider), incremental_(incremental) {}

// With `model` set, the answer comes from the copy taken by the last build_model, not from the
// current state.
bool DiophantineSystem::is_artificial_var(int v, bool model) const {
  if (v < 1) return false;
  return model ? model_artificial_vars_.contains(v) : artificial_vars_.contains(v);
}

bool DiophantineSystem::has_fresh_var_from(int v) const {
  for (int f : fresh_vars_) {
    if (f >= v) return true;
  }
  return false;
}

// The gcd test over the problem variables; tracking terms do not count. 2x + 4y + 3 = 0 fails
// because 3/2 is not an integer, while a constant of 6 passes. With no problem variable left, a
// non-zero constant is a conflict.
bool DiophantineSystem::infeasible(const Equation& e) {
  QNumber g(0);
  for (const la::Equation::VarCoeff& t : e.terms()) {
    if (t.var < 0 || t.coeff.is_zero()) continue;
    g = g.is_zero() ? abs(t.coeff) : gcd(g, t.coeff);
  }
  if (!e.has_const()) return false;
  if (g.is_zero()) return !e.get_const().is_zero();
  return !(e.get_const() / g).is_integer();
}

// The entry is a snapshot that may go stale as the equation changes; do_check discards it if the
// variable has vanished or been eliminated. An equation left without problem variables adds no
// entry.
void DiophantineSystem::push_var(const Equation& e, int id) {
  const la::Equation::VarCoeff* best = nullptr;
  for (const la::Equation::VarCoeff& t : e.terms()) {
    if (t.var < 0 || t.coeff.is_zero()) continue;
    if (best == nullptr || abs(t.coeff) < abs(best->coeff)) best = &t;
  }
  if (best == nullptr) return;
  var_queue_.push_back(HeapElem{best->coeff, best->var, id});
  std::push_heap(var_queue_.begin(), var_queue_.end(), heap_less);
}

DiophantineSystem::HeapElem DiophantineSystem::pop_var() {
  std::pop_heap(var_queue_.begin(), var_queue_.end(), heap_less);
  HeapElem top = std::move(var_queue_.back());
  var_queue_.pop_back();
  return top;
}

void DiophantineSystem::init_var_queue() {
  var_queue_.clear();
  for (const auto& [id, e] : equations_) push_var(e, id);
}

const Equation* DiophantineSystem::definition(int v, uint64_t* order) const {
  auto it = substituted_vars_.find(v);
  if (it == substituted_vars_.end()) return nullptr;
  *order = it->second.order;
  return &equations_.find(it->second.eq_id)->second;
}

const Equation* DiophantineSystem::model_definition(int v, uint64_t* order) const {
  auto it = model_equations_.find(v);
  if (it == model_equations_.end()) return nullptr;
  *order = it->second.order;
  return &it->second.eq;
}

// Expands v's definition down to variables without one, dropping tracking terms, and memoises each
// result. An explicit stack replaces recursion: a variable stays on it until the definitions it
// needs are reduced. This ends because a definition mentions only variables eliminated later. v
// must have a definition.
const Equation& DiophantineSystem::reduced_definition(int v) const {
  std::vector<int> todo{v};
  while (!todo.empty()) {
    const int u = todo.back();
    // A variable needed by two others can be on the stack twice; the second copy is dropped here.
    if (reduced_.contains(u)) {
      todo.pop_back();
      continue;
    }
    uint64_t order = 0;
    const Equation* def = definition(u, &order);
    const size_t before = todo.size();
    for (const la::Equation::VarCoeff& t : def->terms()) {
      if (t.var != u && !t.coeff.is_zero() && substituted_vars_.contains(t.var) &&
          !reduced_.contains(t.var)) {
        todo.push_back(t.var);
      }
    }
    if (todo.size() != before) continue;
    Equation r;
    std::vector<int> eliminated;
    for (const la::Equation::VarCoeff& t : def->terms()) {
      if (t.var < 0 || t.coeff.is_zero()) continue;
      r.add_var(t.coeff, t.var);
      if (t.var != u && substituted_vars_.contains(t.var)) eliminated.push_back(t.var);
    }
    if (def->has_const()) r.add_const(def->get_const());
    // The reduced forms mention no eliminated variable, so one substitution for each is enough.
    for (int e : eliminated) r.substitute_var(e, reduced_.find(e)->second);
    reduced_[u] = std::move(r);
    todo.pop_back();
  }
  return reduced_.find(v)->second;
}

bool DiophantineSystem::do_apply_substitution(const Equation& in, Equation* out) const {
  *out = in;
  return substitute_all(*out, [this](int v, uint64_t* order) { return definition(v, order); });
}

bool DiophantineSystem::add_equation(int id, const Equation& e) {
  Equation stored;
  if (incremental_) {
    do_apply_substitution(e, &stored);
  } else {
    stored = e;
  }
  // Added after the substitution, so the equation starts with exactly one times itself, next to
  // whatever the definitions brought in.
  stored.add_var(QNumber(1), -id);
  equations_[id] = stored;
  if (incremental_) {
    // Equations derived from this one are pushed above this index, and -id marks in fresh_vars_
    // where its fresh variables begin. pop_equation relies on both, also when the equation turns
    // out infeasible just below.
    last_added_ = equations_stack_.size();
    equations_stack_.push_back(id);
    fresh_vars_.push_back(-id);
  }
  if (infeasible(stored)) {
    conflict_ = stored;
    consistent_ = false;
    return false;
  }
  if (!incremental_) {
    consistent_ = true;
    return true;
  }
  push_var(stored, id);
  consistent_ = do_check();
  return consistent_;
}

bool DiophantineSystem::check() {
  if (!incremental_) init_var_queue();
  return do_check();
}

// Brings e to the form -v + r = 0 by dividing by minus v's coefficient, and moves the fractional
// parts into a new equation tied to it by a fresh sigma. For -3x + 7y + 6 = 0, d is 3: e becomes
// -x + 2y + 2 + sigma = 0 and the returned rest is y - 3sigma = 0. A coefficient of -1 leaves e as
// it is.
Equation DiophantineSystem::decompose(int v, Equation& e, int* fresh) {
  *fresh = 0;
  const QNumber a = e.coeff(v);
  if (a == QNumber(-1)) return Equation();
  const QNumber d = a.neg();
  Equation kept, rest;
  for (const la::Equation::VarCoeff& t : e.terms()) {
    QNumber r = t.coeff / d;
    const QNumber i = r.self_decompose();
    kept.add_var(i, t.var);
    rest.add_var(r, t.var);
  }
  if (e.has_const()) {
    QNumber r = e.get_const() / d;
    const QNumber i = r.self_decompose();
    kept.add_const(i);
    rest.add_const(r);
  }
  const bool on_problem_var = std::any_of(rest.terms().begin(), rest.terms().end(),
                                          [](const auto& t) { return t.var >= 0; });
  if (on_problem_var) {
    const int sigma = provider_->new_var();
    fresh_vars_.push_back(sigma);
    if (sigma >= 1) artificial_vars_.insert(sigma);
    kept.add_var(QNumber(1), sigma);
    rest.add_var(QNumber(-1), sigma);
    // Multiplying by d turns the fractions back into integers, here 1/3 y - sigma into y - 3sigma.
    rest.mult(d);
    *fresh = sigma;
  } else {
    // Only tracking remainders: they belong to the equation itself, and the
    // constant's remainder is zero since the equation passed the gcd test.
    for (const la::Equation::VarCoeff& t : rest.terms()) kept.add_var(t.coeff, t.var);
    rest = Equation();
  }
  e = kept;
  return rest;
}

bool DiophantineSystem::substitute(int v, int eq_id, const Equation& e) {
  substituted_vars_[v] = Elimination{eq_id, next_order_++};
  // The memoised forms may mention v, which has just stopped being a free variable.
  reduced_.clear();
  // Must come before the loop, which would otherwise substitute the definition into itself. Older
  // definitions are skipped too: they may keep v, and readers resolve it through the elimination
  // order.
  substituted_eqs_[eq_id] = v;
  for (auto& [fid, f] : equations_) {
    if (substituted_eqs_.contains(fid) || f.coeff(v).is_zero()) continue;
    f.substitute_var(v, e);
    if (infeasible(f)) {
      conflict_ = f;
      return false;
    }
    // The change may have made the old heap entry of f useless, so f gets a new candidate.
    push_var(f, fid);
  }
  return true;
}

bool DiophantineSystem::do_check() {
  while (!var_queue_.empty()) {
    if (termination_test_ != nullptr) (*termination_test_)();
    const HeapElem top = pop_var();
    const int v = top.var;
    // Stale entries: the variable already has a definition, or the equation already serves as one.
    if (substituted_vars_.contains(v) || substituted_eqs_.contains(top.eq_id)) continue;
    auto it = equations_.find(top.eq_id);
    if (it == equations_.end() || it->second.coeff(v).is_zero()) continue;
    int sigma = 0;
    Equation rest = decompose(v, it->second, &sigma);
    if (sigma != 0) {
      // Derived equations are stored under the negated fresh variable, which keeps them apart from
      // the positive ids of added ones.
      equations_[-sigma] = rest;
      push_var(rest, -sigma);
      if (incremental_) equations_stack_.push_back(-sigma);
    }
    // Found anew, because inserting the rest may have invalidated `it`.
    const Equation def = equations_.find(top.eq_id)->second;
    if (!substitute(v, top.eq_id, def)) {
      var_queue_.clear();
      consistent_ = false;
      return false;
    }
  }
  consistent_ = true;
  return true;
}

// Reads the tracking terms of the conflict: a coefficient 2 on variable -3 means that equation 3
// enters the contradiction twice. Results are appended, and `coefficients` may be null.
void DiophantineSystem::get_unsat_proof(std::vector<int>* ids,
                                        std::vector<QNumber>* coefficients) const {
  for (const la::Equation::VarCoeff& t : conflict_.terms()) {
    if (t.var >= 0 || t.coeff.is_zero()) continue;
    ids->push_back(-t.var);
    if (coefficients != nullptr) coefficients->push_back(t.coeff);
  }
}

// If the equation defined a variable, that variable becomes free again, and the memoised forms go
// because they may build on the lost definition.
void DiophantineSystem::forget(int id) {
  equations_.erase(id);
  auto it = substituted_eqs_.find(id);
  if (it == substituted_eqs_.end()) return;
  substituted_vars_.erase(it->second);
  reduced_.clear();
  substituted_eqs_.erase(id);
}

// Undoes the last add_equation and returns its id; there must be one to undo. With the stack [1,
// -10, 2, -11, -12] and fresh variables [-1, 10, -2, 11, 12], it forgets -12 and -11, frees 12 and
// 11, stops at the marker -2 and forgets 2. Equation 1 is then the last added one.
int DiophantineSystem::pop_equation() {
  const int id = equations_stack_[last_added_];
  while (equations_stack_.back() != id) {
    forget(equations_stack_.back());
    equations_stack_.pop_back();
  }
  while (!fresh_vars_.empty()) {
    const int f = fresh_vars_.back();
    fresh_vars_.pop_back();
    if (f < 1) break;
    artificial_vars_.erase(f);
    provider_->free_var(f);
  }
  forget(id);
  equations_stack_.pop_back();
  last_added_ = 0;
  for (size_t i = equations_stack_.size(); i-- > 0;) {
    // Positive entries are added equations; the negative ones were derived from them.
    if (equations_stack_[i] > 0) {
      last_added_ = i;
      break;
    }
  }
  return id;
}

int DiophantineSystem::get_last_added_equation() const {
  return last_added_ < equations_stack_.size() ? equations_stack_[last_added_] : 0;
}

void DiophantineSystem::reset() {
  consistent_ = true;
  conflict_ = Equation();
  equations_.clear();
  var_queue_.clear();
  substituted_vars_.clear();
  substituted_eqs_.clear();
  reduced_.clear();
  for (size_t i = fresh_vars_.size(); i-- > 0;) provider_->free_var(fresh_vars_[i]);
  fresh_vars_.clear();
}

// Rewrites `in` over the free variables and divides it by the gcd of the coefficients. Without
// `ids` it uses the memoised definitions, which carry no tracking; with `ids` it follows the full
// definitions to collect the equations used. `out` should come in empty, since terms are added to
// it and then scaled as a whole.
bool DiophantineSystem::apply_substitution(const Equation& in, Equation* out, std::vector<int>* ids,
                                           QNumber* divisor,
                                           std::vector<QNumber>* coefficients) const {
  Equation w;
  bool changed = false;
  if (ids == nullptr) {
    std::vector<int> eliminated;
    for (const la::Equation::VarCoeff& t : in.terms()) {
      if (t.var < 0 || t.coeff.is_zero()) continue;
      w.add_var(t.coeff, t.var);
      if (substituted_vars_.contains(t.var)) eliminated.push_back(t.var);
    }
    if (in.has_const()) w.add_const(in.get_const());
    for (int v : eliminated) {
      // Computed first: the lookup may grow the table the reference is in.
      reduced_definition(v);
      w.substitute_var(v, reduced_.find(v)->second);
    }
    changed = !eliminated.empty();
  } else {
    changed = do_apply_substitution(in, &w);
    ids->clear();
  }
  QNumber g(0);
  for (const la::Equation::VarCoeff& t : w.terms()) {
    if (t.coeff.is_zero()) continue;
    if (t.var < 0) {
      // Not reached with a null `ids`, as that path has dropped the negative variables. The
      // coefficients are handed out undivided, unlike `out`.
      ids->push_back(-t.var);
      if (coefficients != nullptr) coefficients->push_back(t.coeff);
    } else {
      g = gcd(g, t.coeff);
      out->add_var(t.coeff, t.var);
    }
  }
  if (divisor != nullptr) *divisor = g;
  if (w.has_const()) out->add_const(w.get_const());
  // 4x + 6y + 3 becomes 2x + 3y + 3/2 with divisor 2; the fractional constant shows that no
  // integers satisfy it. When no variable is left, g is 0 and the constant stays unscaled.
  if (!g.is_zero()) out->mult(g.inv());
  return changed;
}

void DiophantineSystem::build_model() {
  model_equations_.clear();
  for (const auto& [v, e] : substituted_vars_) {
    // Copied along with its order, so the model still resolves after equations are popped or the
    // system is reset.
    model_equations_[v] = ModelDefinition{equations_.find(e.eq_id)->second, e.order};
  }
  model_artificial_vars_ = artificial_vars_;
}

bool DiophantineSystem::get_model_value(int v, Equation* out) const {
  auto it = model_equations_.find(v);
  if (it == model_equations_.end()) return false;
  Equation w = it->second.eq;
  // Cancels the -v of the definition: -x + 2y + 3 plus x leaves 2y + 3, the value of x.
  w.add_var(QNumber(1), v);
  substitute_all(w, [this](int v, uint64_t* order) { return model_definition(v, order); });
  for (const la::Equation::VarCoeff& t : w.terms()) {
    if (t.var >= 0 && !t.coeff.is_zero()) out->add_var(t.coeff, t.var);
  }
  if (w.has_const()) out->add_const(w.get_const());
  return true;
}

// Rebuilds eq without tracking or zero terms even if nothing was replaced; the result tells
// whether a definition was used.
bool DiophantineSystem::apply_model(la::Equation& eq) const {
  Equation w(eq);
  const bool changed =
      substitute_all(w, [this](int v, uint64_t* order) { return model_definition(v, order); });
  la::Equation r;
  for (const la::Equation::VarCoeff& t : w.terms()) {
    if (t.var >= 0 && !t.coeff.is_zero()) r.add_var(t.coeff, t.var);
  }
  if (w.has_const()) r.add_const(w.get_const());
  eq = r;
  return changed;
}

void DiophantineSystem::dump_tableau(std::ostream& os) const {
  os << "BEGIN DIOPHANTINE TABLEAU\nequations:\n";
  for (const auto& [id, e] : equations_) os << id << " : " << e.to_str() << "\n";
  os << "\nsubstituted_vars:\n";
  for (const auto& [v, e] : substituted_vars_) os << v << " : " << e.eq_id << "\n";
  os << "\nsubstituted_eqs:\n";
  for (const auto& [id, v] : substituted_eqs_) os << id << " : " << v << "\n";
  os << "\nvar_queue:\n";
  // Printed in the heap's storage order: the first is the next to be popped, the others are not
  // sorted.
  for (const HeapElem& h : var_queue_) {
    os << "var: " << h.var << ", coeff: " << h.coeff << ", eq_id: " << h.eq_id << "\n";
  }
  os << "\nequations_stack:\n";
  for (int id : equations_stack_) os << id << "\n";
  os << "END DIOPHANTINE TABLEAU\n" << std::flush;
}

void DiophantineSystem::dump_tableau() const {
  dump_tableau(std::cout);
}

}  // namespace brox::laz
