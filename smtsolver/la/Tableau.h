// The simplex rows: each row reads x_basic = sum of non-basic terms (the
// basic variable carries -1). A column index gives, for every non-basic
// variable, the rows that mention it, so a pivot rewrites only those. A pivot
// updates the rows in place and keeps every column's storage (a column that
// empties is cleared, not freed), so that pivoting allocates nothing once
// the rows and columns have reached their sizes.
// Variables nobody constrains can be eliminated: their row is kept aside
// and put back on demand.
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
  size_t get_num_variables() const { return rows_.count() + num_columns_; }
  std::string to_str() const;
  bool assert_valid() const { return true; }

  bool is_basic(int v) const { return rows_.contains(v) && rows_.at(v) != nullptr; }
  const Equation& row(int v) const { return *rows_.at(v); }
  const VarSet& column(int v) const { return cols_.contains(v) ? cols_.at(v) : empty_col_; }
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

  int verbosity_;
  VarMap<Equation*, true, true> rows_;
  // The rows mentioning each non-basic variable; empty for the others.
  VarMap<VarSet, true, false> cols_;
  size_t num_columns_ = 0;  // the non-empty ones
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
