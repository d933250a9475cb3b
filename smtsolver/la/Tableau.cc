#include "smtsolver/la/Tableau.h"

#include <algorithm>
#include <sstream>

namespace brox::la {

void Tableau::add_equation(const Equation& eq, bool now, std::vector<int>* unelim) {
  equations_.push_back(eq);
  if (now) do_add_equation(&equations_.back(), unelim);
}

void Tableau::column_insert(int v, int row) {
  if (is_frozen(v)) {
    frozen_gain(v);
    return log_event(v, row);
  }
  VarSet& col = cols_[v];
  if (col.empty()) ++num_columns_;
  col.insert(row);
}

void Tableau::column_insert(int v, const VarSet& rows) {
  // A frozen column learns the rows that gain v from the substitution.
  if (is_frozen(v)) return;
  VarSet& col = cols_[v];
  if (col.empty() && !rows.empty()) ++num_columns_;
  col.insert(rows);
}

void Tableau::column_erase(int v, int row) {
  if (is_frozen(v)) {
    frozen_loss(v);
    return log_event(v, row);
  }
  if (!cols_.contains(v)) return;
  VarSet& col = cols_.slot(v);
  if (!col.erase(row) || !col.empty()) return;
  --num_columns_;
  col.clear();
}

void Tableau::column_clear(int v) {
  if (!cols_.contains(v)) return;
  VarSet& col = cols_.slot(v);
  if (!col.empty()) --num_columns_;
  col.clear();
}

void Tableau::insert_in_columns(int basic, const Equation& row) {
  // Every caller has just made `row` the row of `basic`. Births matter
  // only to frozen logs, and a log holds no event of a row born while no
  // column was frozen.
  if (num_frozen_ > 0) stamp_birth(basic);
  for (const Equation::VarCoeff& t : row.terms()) {
    if (t.var > 0 && t.var != basic) column_insert(t.var, basic);
  }
}

void Tableau::stamp_birth(int basic) {
  if (num_births_ == UINT32_MAX) {
    // Births are about to repeat: frozen logs could then take a new row
    // for an old one, so every column is kept again first.
    for (size_t v = 0; v < frozen_.size(); ++v) {
      if (frozen_[v] != 0) thaw(static_cast<int>(v));
    }
    std::fill(births_.begin(), births_.end(), 0);
    num_births_ = 0;
  }
  const size_t k = static_cast<size_t>(basic);
  if (k >= births_.size()) births_.resize(std::max(k + 1, 2 * births_.size()), 0);
  births_[k] = ++num_births_;
}

void Tableau::do_add_equation(Equation* q, std::vector<int>* unelim) {
  const int b = q->basic_var();
  if (initialised_) {
    std::vector<int> subst;
    std::vector<int> unel;
    for (const Equation::VarCoeff& t : q->terms()) {
      if (t.var == b) continue;
      if (is_basic(t.var)) {
        subst.push_back(t.var);
      } else if (unelim_pos_.contains(t.var)) {
        unel.push_back(t.var);
        subst.push_back(t.var);
      }
    }
    // The variable eliminated last comes back first: its saved row may
    // mention variables eliminated before it, never after.
    std::sort(unel.begin(), unel.end(),
              [this](int x, int y) { return unelim_pos_[y] < unelim_pos_[x]; });
    if (unelim != nullptr) unelim->insert(unelim->end(), unel.begin(), unel.end());
    for (int v : unel) {
      if (unelim_pos_.contains(v)) uneliminate(v, unelim);
    }
    for (int v : subst) q->substitute_var(v, *rows_.at(v));
  }
  rows_[b] = q;
  insert_in_columns(b, *q);
}

bool Tableau::check() {
  if (!initialised_) {
    build_initial_matrix();
    initialised_ = true;
  }
  return true;
}

void Tableau::build_initial_matrix() {
  int top = -1;
  for (const Equation& e : equations_) top = std::max(top, e.basic_var());
  rows_.reserve(static_cast<size_t>(top + 1));
  for (Equation& e : equations_) do_add_equation(&e, nullptr);
}

void Tableau::add_row(int basic, Equation* row) {
  rows_[basic] = row;
  insert_in_columns(basic, *row);
}

Equation* Tableau::remove_row(int a) {
  Equation* row = rows_.at(a);
  // Frozen logs need nothing: the row's birth no longer matches.
  for (const Equation::VarCoeff& t : row->terms()) {
    if (t.var <= 0 || t.var == a) continue;
    if (is_frozen(t.var)) {
      frozen_loss(t.var);
    } else {
      column_erase(t.var, a);
    }
  }
  rows_.erase(a);
  return row;
}

void Tableau::pivot(int a, int b) {
  Equation* row = remove_row(a);
  row->change_basic_var(b);
  substitute_var(b, *row);
  rows_[b] = row;
  insert_in_columns(b, *row);
}

void Tableau::substitute_var(int v, const Equation& e) {
  if (column(v).empty()) return;
  // The map is grown first, so that the column can be read in place while
  // the other columns change: v's own is not touched before it is cleared,
  // and keeps its storage for when v leaves the basis again.
  if (!e.empty() && e.terms().back().var > 0) cols_[e.terms().back().var];
  const VarSet& col = cols_.at(v);
  for (const Equation::VarCoeff& t : e.terms()) {
    if (t.var > 0 && t.var != v) column_insert(t.var, col);
  }
  const bool any_frozen = num_frozen_ > 0;
  for (int r : col) {
    removed_vars_.clear();
    added_vars_.clear();
    rows_.slot(r)->substitute_var(v, e, &removed_vars_, any_frozen ? &added_vars_ : nullptr);
    for (int y : removed_vars_) column_erase(y, r);
    for (int y : added_vars_) {
      if (!is_frozen(y)) continue;
      frozen_gain(y);
      log_event(y, r);
    }
  }
  column_clear(v);
}

void Tableau::freeze_column(int v) {
  if (is_frozen(v)) return;
  const size_t k = static_cast<size_t>(v);
  if (k >= frozen_.size()) frozen_.resize(std::max(k + 1, 2 * frozen_.size()), 0);
  if (k >= frozen_rows_.size()) frozen_rows_.resize(frozen_.size(), 0);
  VarSet& col = cols_[v];
  FrozenLog& log = logs_[v];
  log.events.clear();
  for (int r : col) log.events.push_back(event_key(r));
  log.sifted = log.events.size();
  frozen_rows_[k] = static_cast<uint32_t>(col.size());
  if (!col.empty()) ++num_frozen_columns_;
  column_clear(v);
  frozen_[k] = 1;
  ++num_frozen_;
}

void Tableau::frozen_gain(int v) {
  if (frozen_rows_[static_cast<size_t>(v)]++ == 0) ++num_frozen_columns_;
}

void Tableau::frozen_loss(int v) {
  if (--frozen_rows_[static_cast<size_t>(v)] == 0) --num_frozen_columns_;
}

void Tableau::log_event(int v, int row) {
  FrozenLog& log = logs_.slot(v);
  log.events.push_back(event_key(row));
  if (log.events.size() > 2 * log.sifted + 8) sift_log(v, false);
}

// Events of rows since reborn or gone are dropped, then the pairs of one
// row's events if that was not enough: both cost a constant per event
// amortised, so the log grows at most twice as fast as v's column would.
// `exact` always pairs, leaving one event per row mentioning v, ascending.
void Tableau::sift_log(int v, bool exact) const {
  FrozenLog& log = logs_.slot(v);
  std::vector<uint64_t>& ev = log.events;
  std::erase_if(ev, [this](uint64_t e) {
    const int r = static_cast<int>(e >> 32);
    return !is_basic(r) || birth(r) != (e & 0xffffffffu);
  });
  if (exact || ev.size() > 2 * log.sifted + 8) {
    std::sort(ev.begin(), ev.end());
    size_t w = 0;
    for (size_t i = 0; i < ev.size();) {
      size_t j = i;
      while (j < ev.size() && ev[j] == ev[i]) ++j;
      if ((j - i) % 2 == 1) ev[w++] = ev[i];
      i = j;
    }
    ev.resize(w);
  }
  log.sifted = ev.size();
}

void Tableau::thaw(int v) const {
  sift_log(v, true);
  frozen_[static_cast<size_t>(v)] = 0;
  --num_frozen_;
  if (frozen_rows_[static_cast<size_t>(v)] != 0) --num_frozen_columns_;
  frozen_rows_[static_cast<size_t>(v)] = 0;
  FrozenLog& log = logs_.slot(v);
  VarSet& col = cols_.slot(v);
  col.clear();
  for (uint64_t e : log.events) col.insert(static_cast<int>(e >> 32));
  if (!col.empty()) ++num_columns_;
  log.events.clear();
  log.events.shrink_to_fit();
  log.sifted = 0;
}

int Tableau::shortest_row_with(int v) const {
  int best = -1;
  size_t best_len = 0;
  for (int r : column(v)) {
    const size_t len = rows_.at(r)->size();
    if (best < 0 || len < best_len) {
      best = r;
      best_len = len;
    }
  }
  return best;
}

// Fewest rows first: a variable is substituted into every other row of its
// column, so one that many rows share (a common operand of a long chain of
// equalities) taken early would spread into all of them and every later
// pivot would lengthen them all, quadratic in the number of rows.
void Tableau::eliminate_variables(const VarSet& vars) {
  std::vector<std::pair<size_t, int>> order;
  order.reserve(vars.size());
  for (int v : vars) order.emplace_back(is_basic(v) ? 0 : column(v).size(), v);
  std::sort(order.begin(), order.end());
  eliminated_.reserve(eliminated_.size() + order.size());
  for (const auto& [rows, v] : order) {
    if (!is_basic(v)) {
      const int r = shortest_row_with(v);
      if (r < 0) continue;
      pivot(r, v);
    }
    unelim_pos_[v] = eliminated_.size();
    Equation* row = remove_row(v);
    eliminated_.emplace_back(v, row);
    if (eliminated_integral_) {
      for (const Equation::VarCoeff& t : row->terms()) {
        if (!t.coeff.is_integer()) {
          eliminated_integral_ = false;
          break;
        }
      }
    }
  }
}

void Tableau::uneliminate(int v, std::vector<int>* unelim) {
  Equation* row = eliminated_[unelim_pos_[v]].second;
  // The row leaves the eliminated set before it is added back, so that its
  // own variable is not taken for one to uneliminate.
  unelim_pos_.erase(v);
  do_add_equation(row, unelim);
}

const Equation& Tableau::get_eliminated_equation(int v) const {
  return *eliminated_[unelim_pos_.find(v)->second].second;
}

int Tableau::remove_variable(int v) {
  Equation* row = nullptr;
  int left = -1;
  if (is_basic(v)) {
    row = remove_row(v);
  } else {
    const int r = shortest_row_with(v);
    if (r >= 0) {
      pivot(r, v);
      row = remove_row(v);
      left = r;
    }
  }
  if (row == nullptr) return left;
  for (auto it = equations_.begin(); it != equations_.end(); ++it) {
    if (&*it == row) {
      equations_.erase(it);
      return left;
    }
  }
  return left;
}

// A frozen variable counts where its column would be non-empty.
std::vector<int> Tableau::get_all_variables() const {
  std::vector<int> vars;
  vars.reserve(rows_.count() + num_columns_ + num_frozen_);
  for (auto it = rows_.begin(); it != rows_.end(); ++it) vars.push_back(it.key());
  for (auto it = cols_.begin(); it != cols_.end(); ++it) {
    const int v = it.key();
    if (is_frozen(v)) sift_log(v, true);
    if (is_frozen(v) ? !logs_.at(v).events.empty() : !it.value().empty()) vars.push_back(v);
  }
  return vars;
}

size_t Tableau::get_num_variables() const {
  return rows_.count() + num_columns_ + num_frozen_columns_;
}

size_t Tableau::num_row_entries() const {
  size_t n = 0;
  for (auto it = rows_.begin(); it != rows_.end(); ++it) n += it.value()->size();
  return n;
}

std::string Tableau::to_str() const {
  std::ostringstream out;
  out << "ROWS:\n";
  for (auto it = rows_.begin(); it != rows_.end(); ++it) {
    out << "s: " << it.key() << " <--> "
        << (it.value() != nullptr ? it.value()->to_str(false) : " NULL! ") << "\n";
  }
  out << "\nCOLS:\n";
  return out.str();
}

}  // namespace brox::la
