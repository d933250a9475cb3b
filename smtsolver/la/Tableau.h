// The simplex rows: each row reads x_basic = sum of non-basic terms (the
// basic variable carries -1). A column index gives, for every non-basic
// variable, the rows that mention it, so a pivot rewrites only those. A pivot
// updates the rows in place and keeps every column's storage (a column that
// empties is cleared, not freed), so that pivoting allocates nothing once
// the rows and columns have reached their sizes.
// Variables nobody constrains can be eliminated: their row is kept aside
// and put back on demand.
// A fixed variable (equal bounds) never enters the basis, yet a long chain
// of equalities leaves one in nearly every row, and keeping its sorted
// column would cost each pivot a search per such term. Its column can be
// frozen: each row that gains or loses it only appends an event to a log
// (the row with its birth, the moment it became that variable's row), and
// the column is rebuilt from the log when it is next read: a row mentions
// the variable when it is still the row of that birth and its events are
// odd in number. Every reader sees the column a pivot would have kept.
#ifndef SMTSOLVER_LA_TABLEAU_H
#define SMTSOLVER_LA_TABLEAU_H

#include <list>
#include <string>
#include <utility>
#include <vector>

#include "smtsolver/foundation/Hashtable.h"
#include "smtsolver/la/Equation.h"
#include "smtsolver/la/VarMap.h"
#include "smtsolver/la/VarSet.h"

namespace brox::la {

class Tableau {
 public:
  explicit Tableau(int verbosity = 0) : verbosity_(verbosity) {}
  Tableau(const Tableau&) = delete;
  Tableau& operator=(const Tableau&) = delete;

  void add_equation(const Equation& eq, bool now, std::vector<int>* unelim);
  void do_add_equation(Equation* eq, std::vector<int>* unelim);
  bool check();
  void build_initial_matrix();
  // The row stays the caller's.
  void add_row(int basic, Equation* row);
  Equation* remove_row(int basic);
  void pivot(int basic, int nonbasic);
  void substitute_var(int v, const Equation& e);
  void eliminate_variables(const VarSet& vars);
  void uneliminate(int v, std::vector<int>* unelim);
  const Equation& get_eliminated_equation(int v) const;
  // Takes v and its row out; a non-basic v is pivoted into a row first, and
  // that row's basic variable, now non-basic, is returned (else -1).
  int remove_variable(int v);
  std::vector<int> get_all_variables() const;
  size_t get_num_variables() const;
  std::string to_str() const;
  bool assert_valid() const { return true; }

  bool is_basic(int v) const { return rows_.contains(v) && rows_.at(v) != nullptr; }
  const Equation& row(int v) const { return *rows_.at(v); }
  const VarSet& column(int v) const {
    if (is_frozen(v)) thaw(v);
    return cols_.contains(v) ? cols_.at(v) : empty_col_;
  }
  // Stops keeping v's column until it is read again.
  void freeze_column(int v);
  bool is_frozen(int v) const {
    return static_cast<size_t>(v) < frozen_.size() && frozen_[static_cast<size_t>(v)] != 0;
  }
  bool is_eliminated(int v) const { return unelim_pos_.contains(v); }
  bool eliminated_integral() const { return eliminated_integral_; }
  const std::vector<std::pair<int, Equation*>>& eliminated() const { return eliminated_; }
  size_t num_rows() const { return rows_.count(); }
  size_t num_row_entries() const;
  // Basic variables in ascending order.
  template <class F>
  void for_each_row(F f) const {
    for (auto it = rows_.begin(); it != rows_.end(); ++it) f(it.key(), *it.value());
  }

 private:
  void insert_in_columns(int basic, const Equation& row);
  void column_insert(int v, int row);
  void column_insert(int v, const VarSet& rows);
  void column_erase(int v, int row);
  void column_clear(int v);
  int shortest_row_with(int v) const;
  // Rebuilds the column of a frozen v and keeps it again.
  void thaw(int v) const;
  // Drops events of the log of a frozen v that no longer tell whether a
  // row mentions v; `exact` leaves one per row that does.
  void sift_log(int v, bool exact) const;
  // Row `row` gained or lost the frozen v.
  void log_event(int v, int row);
  // A row started or stopped mentioning the frozen v.
  void frozen_gain(int v);
  void frozen_loss(int v);
  void stamp_birth(int basic);
  uint64_t birth(int row) const {
    const size_t k = static_cast<size_t>(row);
    return k < births_.size() ? births_[k] : 0;
  }
  uint64_t event_key(int row) const { return static_cast<uint64_t>(row) << 32 | birth(row); }

  int verbosity_;
  VarMap<Equation*, true, true> rows_;
  // The rows mentioning each non-basic variable; empty for the others and
  // for frozen ones. Mutable for the rebuild a read of a frozen one makes.
  mutable VarMap<VarSet, true, false> cols_;
  mutable size_t num_columns_ = 0;  // the non-empty ones
  mutable std::vector<uint8_t> frozen_;
  mutable size_t num_frozen_ = 0;
  // Per frozen variable, the rows that mention it, and the number of frozen
  // variables some row mentions: the count of variables is asked after
  // every unelimination, and sifting every frozen log for it cost more
  // than the rest of the search.
  mutable std::vector<uint32_t> frozen_rows_;
  mutable size_t num_frozen_columns_ = 0;
  // Per frozen variable: events (row << 32 | birth), and the log's length
  // when it was last sifted.
  struct FrozenLog {
    std::vector<uint64_t> events;
    size_t sifted = 0;
  };
  mutable VarMap<FrozenLog, true, false> logs_;
  // Per basic variable, the birth of its current row (a count of births,
  // counted while some column is frozen; 0 for none).
  std::vector<uint32_t> births_;
  uint32_t num_births_ = 0;
  std::vector<int> added_vars_;
  std::vector<std::pair<int, Equation*>> eliminated_;
  hsh::HashMap<int, size_t> unelim_pos_;
  bool eliminated_integral_ = true;
  std::list<Equation> equations_;
  bool initialised_ = false;
  std::vector<int> removed_vars_;
  VarSet empty_col_;
};

}  // namespace brox::la

#endif
