/*
 * Gathers the equations and relations that govern one set of continuous variables, classifies them
 * and solves the ODEs by integration where it can. SenvilDynSys_add_dynamic sorts constraints into
 * ODEs, closed-form solutions and leftover relations. The ODEs are then laid out as der(x) = A*x +
 * b, and SenvilDynSys_solve_odes integrates that matrix row by row, on request moving the results
 * from the ODE table to the solution table. The matrix is a snapshot: adding a dynamic does not
 * refresh it, so build it again afterwards. The classification queries rebuild it themselves,
 * which frees arrays handed out earlier.
 */
#include "senvil/core/dynamics/SenvilDynSys.h"

#include <algorithm>
#include <numeric>
#include <vector>

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/compile/compile_env.h"
#include "korvu/core/compile/dependency/FormulaDependency.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/printers/MasterPrinter.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/utils/EnvObject_private.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/StreamMgr.h"
#include "korvu/core/utils/Tuples.h"
#include "korvu/core/utils/invalid_code.h"
#include "korvu/core/utils/util.h"
#include "korvu/core/wff/ExprMgr.h"
#include "korvu/core/wff/wff_env.h"
#include "senvil/core/compile/senvilCompileUtils.h"
#include "senvil/core/dynamics/senvilDynUtils.h"
#include "senvil/core/parser/SenvilNodeKinds.h"
#include "senvil/core/utils/senvilNumbers.h"
#include "senvil/core/utils/senvilPoly.h"
#include "tabri/core/quendle/enc/BroxEnc.h"

// The sets, tables, list and matrix arrays belong to the system and are released by
// dyn_sys_finalize. The encoder and the expression nodes are only pointed to.
struct SenvilDynSys_TAG {
  EnvObject_TAG parent;
  BroxEnc_ptr enc;
  node_ptr ind_var;
  Set_t cont_vars;
  node_ptr invariant;
  // Holds the keys of odes, since iteration goes through the set and the table only answers
  // lookups. Both must change together; sol_vars and sols are paired in the same way.
  Set_t ode_vars;
  hash_ptr odes;
  Set_t sol_vars;
  hash_ptr sols;
  // Constraints that gave no definition of a variable, in the order they were added.
  Olist_ptr rels;
  bool matrix_present;
  // Number of ODE variables in the matrix, or -1 when no arrays are allocated. 0 is a real, empty
  // matrix whose arrays still have to be freed.
  int n;
  // Row i of A, entry i of b and column i of A all belong to x[i], so any reordering has to move
  // the four together.
  node_ptr* x;
  node_ptr** A;
  node_ptr* b;
};

namespace {

KorvuEnv_ptr env_of(SenvilDynSys_ptr self) {
  return node_env_of(self);
}
ExprMgr_ptr exprs(SenvilDynSys_ptr self) {
  return wff_env_expr_mgr(env_of(self));
}
SymbTable_ptr table(SenvilDynSys_ptr self) {
  return compile_env_symb_table(env_of(self));
}
node_ptr zero_frac(SenvilDynSys_ptr self) {
  return sen_vil_utils_num_frac(exprs(self), "0", "1");
}

// Tests n rather than matrix_present because n >= 0 is what marks the arrays as allocated.
// Resetting everything to the empty state makes a second call harmless, which matters as both a
// rebuild and the finalizer come through here.
void free_matrix(SenvilDynSys_ptr self) {
  if (self->n >= 0) {
    for (int i = 0; i < self->n; ++i) FREE(self->A[i]);
    FREE(self->A);
    FREE(self->x);
    FREE(self->b);
  }
  self->n = -1;
  self->x = nullptr;
  self->A = nullptr;
  self->b = nullptr;
  self->matrix_present = false;
}

void dyn_sys_finalize(Object_ptr object, void*) {
  SenvilDynSys_ptr self = SENVIL_DYN_SYS(object);
  free_matrix(self);
  Set_ReleaseSet(self->cont_vars);
  Set_ReleaseSet(self->ode_vars);
  Set_ReleaseSet(self->sol_vars);
  free_assoc(self->odes);
  free_assoc(self->sols);
  Olist_destroy(self->rels);
  env_object_deinit(ENV_OBJECT(self));
  FREE(self);
}

// Only a comparison result of 0 counts as zero. An entry that merely is not recognised as zero is
// treated as a dependency by solve_row and as a nonzero entry by row_is_zero.
bool is_zero(SenvilDynSys_ptr self, node_ptr e) {
  return sen_vil_utils_compare_node_num_zero(self->enc, e) == 0;
}

bool linear(SenvilDynSys_ptr self, node_ptr e) {
  return sen_vil_compile_utils_is_linear_comb(env_of(self), table(self), e);
}

bool depends_on_no_variable(SenvilDynSys_ptr self, node_ptr e) {
  Set_t deps =
      Formula_GetDependenciesByType(table(self), e, nullptr, DEPENDENCY_FILTER_ALL_VARS, false);
  const bool none = Set_IsEmpty(deps);
  Set_ReleaseSet(deps);
  return none;
}

// Linear, over derivatives and constants only.
bool relations_are_rates(SenvilDynSys_ptr self) {
  OLIST_FOREACH(self->rels, it) {
    auto rel = static_cast<node_ptr>(Oiter_element(it));
    if (!sen_vil_compile_utils_is_pred_linear(env_of(self), table(self), rel)) return false;
    // The pair and its two sets, derivatives first and other variables second, are released here
    // on each round. That is why the emptiness test is saved before the early return.
    Pair_ptr vars = sen_vil_compile_utils_get_flow_var(env_of(self), table(self), rel);
    auto ders = static_cast<Set_t>(Pair_get_first(vars));
    auto plain = static_cast<Set_t>(Pair_get_second(vars));
    const bool none = Set_IsEmpty(plain);
    Set_ReleaseSet(ders);
    Set_ReleaseSet(plain);
    Pair_destroy(vars);
    if (!none) return false;
  }
  return true;
}

bool solutions_are_linear(SenvilDynSys_ptr self) {
  for (Set_Iterator_t it = Set_GetFirstIter(self->sol_vars); !Set_IsEndIter(it);
       it = Set_GetNextIter(it)) {
    if (!linear(self,
                static_cast<node_ptr>(find_assoc(self->sols, Set_GetMember(self->sol_vars, it))))) {
      return false;
    }
  }
  return true;
}

// The expression with every variable of the table replaced by its value.
node_ptr substitute(SenvilDynSys_ptr self, node_ptr e, hash_ptr values, hash_ptr memo) {
  if (e == nullptr || node_is_leaf(e)) return e;
  auto* done = static_cast<node_ptr>(find_assoc(memo, e));
  if (done != nullptr) return done;
  node_ptr value = static_cast<node_ptr>(find_assoc(values, e));
  node_ptr res = value;
  if (res == nullptr) {
    const int kind = node_get_type(e);
    if (kind == ATOM || kind == DOT || kind == ARRAY || kind == BIT) {
      res = e;
    } else {
      res = NodeMgr_find_node(node_env_node_mgr(env_of(self)), kind,
                              substitute(self, car(e), values, memo),
                              substitute(self, cdr(e), values, memo));
    }
  }
  insert_assoc(memo, e, res);
  return res;
}

// Working state of one SenvilDynSys_solve_odes call. The row pointers in A refer to normalised
// copies held by that call, so a Solver must not outlive it.
struct Solver {
  SenvilDynSys_ptr self;
  std::vector<node_ptr*> A;
  std::vector<node_ptr> b;
  std::vector<int> state;  // 0 open, 1 in progress, 2 solved
  std::vector<node_ptr> solution;
};

// Solves the rows that row r depends on first, then integrates the resulting sum over the
// independent variable, with the variable itself as the integration constant, standing for its
// starting value. For der(y) = 2 and der(x) = y with independent variable t, y gives 2*t + y, and
// x then integrates that to t^2 + y*t + x.
node_ptr solve_row(Solver& s, int r) {
  SenvilDynSys_ptr self = s.self;
  KorvuEnv_ptr env = env_of(self);
  ExprMgr_ptr em = exprs(self);
  if (s.state[r] == 2) return s.solution[r];
  // Meeting a row still in progress means the variable depends on itself, directly as in der(x) =
  // x or through others as in der(x) = y, der(y) = x. Plain integration cannot resolve that, so
  // the answer is null.
  if (s.state[r] == 1) {
    OptsHandler_ptr opts = node_env_options(env);
    if (opt_verbose_level_ge(opts, 2)) {
      StreamMgr_ptr streams = node_env_streams(env);
      auto* printer = node_env_wff_printer(env);
      FILE* err = StreamMgr_get_error_stream(streams);
      fputs("Cannot compute a solution for the variable ", err);
      print_node(printer, err, self->x[r]);
      fputs(".\n", err);
    }
    return nullptr;
  }
  // Marked before the recursion below, otherwise a cyclic system would recurse without end. After
  // a failure the rows on the path keep this mark, so the Solver cannot be used again.
  s.state[r] = 1;
  node_ptr sum = zero_frac(self);
  for (int k = 0; k < self->n; ++k) {
    if (is_zero(self, s.A[r][k])) continue;
    node_ptr sk = solve_row(s, k);
    if (sk == nullptr) return nullptr;
    sum = ExprMgr_plus(em, ExprMgr_times(em, s.A[r][k], sk), sum);
  }
  sum = ExprMgr_plus(em, sum, s.b[r]);
  sum = SenvilDynSys_replace_var_with_sol(self, sum);
  node_ptr p = senvil_poly_normalize(env, sum, self->ind_var);
  node_ptr c = senvil_poly_normalize(env, self->x[r], self->ind_var);
  s.solution[r] = senvil_poly_to_expr(env, senvil_poly_integrate(env, p, c));
  s.state[r] = 2;
  return s.solution[r];
}

void print_set(MasterPrinter_ptr printer, FILE* out, const char* label, Set_t set) {
  fprintf(out, "%s:", label);
  const char* sep = " ";
  for (Set_Iterator_t it = Set_GetFirstIter(set); !Set_IsEndIter(it); it = Set_GetNextIter(it)) {
    fputs(sep, out);
    print_node(printer, out, Set_GetMember(set, it));
    sep = ", ";
  }
  fputc('\n', out);
}

void print_table(MasterPrinter_ptr printer, FILE* out, Set_t vars, hash_ptr values) {
  for (Set_Iterator_t it = Set_GetFirstIter(vars); !Set_IsEndIter(it); it = Set_GetNextIter(it)) {
    node_ptr v = Set_GetMember(vars, it);
    print_node(printer, out, v);
    fputs(": ", out);
    print_node(printer, out, static_cast<node_ptr>(find_assoc(values, v)));
    fputc('\n', out);
  }
}

void print_matrix(SenvilDynSys_ptr self, MasterPrinter_ptr printer, FILE* out) {
  if (!self->matrix_present) {
    fputs("The system does NOT have a matrix representation!\n", out);
    return;
  }
  for (int i = 0; i < self->n; ++i) {
    fputs("next(", out);
    print_node(printer, out, self->x[i]);
    fputs(") = ", out);
    for (int j = 0; j < self->n; ++j) {
      if (j > 0) fputs(" + ", out);
      fputc('(', out);
      print_node(printer, out, self->A[i][j]);
      fputs(") * ", out);
      print_node(printer, out, self->x[j]);
    }
    fputs(" + ", out);
    print_node(printer, out, self->b[i]);
    fputc('\n', out);
  }
}

MasterPrinter_ptr wff_printer(SenvilDynSys_ptr self) {
  return node_env_wff_printer(env_of(self));
}

// Renumbers two variables without changing the system. Swapping rows alone would leave the columns
// tied to the old order of x, so the coefficients would multiply the wrong variables.
void swap_rows_and_columns(SenvilDynSys_ptr self, int i, int j) {
  for (int r = 0; r < self->n; ++r) std::swap(self->A[r][i], self->A[r][j]);
  std::swap(self->A[i], self->A[j]);
  std::swap(self->x[i], self->x[j]);
  std::swap(self->b[i], self->b[j]);
}

// Looks at A only. A variable with a constant rate has a zero row whatever its b entry is.
bool row_is_zero(SenvilDynSys_ptr self, int i) {
  for (int k = 0; k < self->n; ++k) {
    if (!is_zero(self, self->A[i][k])) return false;
  }
  return true;
}

// Builds the iterator for a position, with var and expr loaded at once; at the end both stay null
// and valid is false. It carries the set and table it walks, so ODE and solution iterators share
// this code. It owns neither, and changing the set during the walk invalidates it.
SenvilDynSysODEIter iter_at(Set_t vars, hash_ptr values, Set_Iterator_t pos) {
  SenvilDynSysODEIter it{vars, values, pos, nullptr, nullptr, !Set_IsEndIter(pos)};
  if (it.valid) {
    it.var = Set_GetMember(vars, pos);
    it.expr = static_cast<node_ptr>(find_assoc(values, it.var));
  }
  return it;
}

}  // namespace

SenvilDynSys_ptr SenvilDynSys_create(KorvuEnv_ptr env, BroxEnc_ptr enc, node_ptr invariant,
                                     Set_t cont_vars, node_ptr ind_var) {
  SenvilDynSys_ptr self = ALLOC(SenvilDynSys_TAG, 1);
  env_object_init(ENV_OBJECT(self), env);
  OBJECT(self)->finalize = dyn_sys_finalize;
  self->enc = enc;
  self->ind_var = ind_var;
  self->cont_vars = Set_Copy(cont_vars);
  self->invariant = invariant;
  self->ode_vars = Set_MakeEmpty();
  self->odes = new_assoc();
  self->sol_vars = Set_MakeEmpty();
  self->sols = new_assoc();
  self->rels = Olist_create();
  // Starts in the state free_matrix leaves behind, so that the first build or an early destroy has
  // nothing to free.
  self->n = -1;
  self->x = nullptr;
  self->A = nullptr;
  self->b = nullptr;
  self->matrix_present = false;
  return self;
}

void SenvilDynSys_destroy(SenvilDynSys_ptr self) {
  Object_destroy(OBJECT(self), nullptr);
}

// An equality that the builder can turn into a definition goes to the solution or ODE table,
// chosen by is_solution. Everything else, including an equality for which the builder returns
// null, is kept as a relation. The duplicate check covers one table at a time, so a variable may
// have both an ODE and a solution; the classification queries look for that case themselves.
void SenvilDynSys_add_dynamic(SenvilDynSys_ptr self, node_ptr constraint, bool is_solution) {
  if (node_get_type(constraint) == EQUAL) {
    ExprMgr_ptr em = exprs(self);
    Pair_ptr def = is_solution ? sen_vil_dyn_utils_build_sol(em, table(self), constraint)
                               : sen_vil_dyn_utils_build_ode(em, table(self), constraint);
    if (def != nullptr) {
      // The left side of the definition is the variable under its operator; car strips the
      // operator so that the tables are keyed by the plain variable.
      node_ptr var = car(static_cast<node_ptr>(Pair_get_first(def)));
      auto rhs = static_cast<node_ptr>(Pair_get_second(def));
      Pair_destroy(def);
      // A reference, because adding a member yields the set to use from then on, and it has to be
      // stored back into the right field.
      Set_t& vars = is_solution ? self->sol_vars : self->ode_vars;
      hash_ptr values = is_solution ? self->sols : self->odes;
      if (Set_IsMember(vars, var)) {
        ErrorMgr_internal_error(node_env_error_mgr(env_of(self)),
                                "Duplicate assignment to derivative in the same location.\n");
      }
      vars = Set_AddMember(vars, var);
      insert_assoc(values, var, rhs);
      return;
    }
  }
  Olist_append(self->rels, constraint);
}

bool SenvilDynSys_has_var(SenvilDynSys_ptr self, node_ptr var) {
  return Set_IsMember(self->cont_vars, var);
}
node_ptr SenvilDynSys_get_invariant(SenvilDynSys_ptr self) {
  return self->invariant;
}
Set_t SenvilDynSys_get_cont_vars(SenvilDynSys_ptr self) {
  return self->cont_vars;
}
node_ptr SenvilDynSys_get_ind_var(SenvilDynSys_ptr self) {
  return self->ind_var;
}

// Holds when each ODE has a right side that is linear and free of variables, the solutions are
// linear and the relations bound derivatives by constants. der(x) = 3 qualifies, der(x) = y does
// not. The rebuild discards any earlier SenvilDynSys_order_matrix result.
bool SenvilDynSys_is_lha(SenvilDynSys_ptr self) {
  SenvilDynSys_build_matrix_repr(self);
  for (auto it = SenvilDynSysODEIter_get_first(self); !SenvilDynSysODEIter_is_end(it);
       it = SenvilDynSysODEIter_get_next(it)) {
    if (!linear(self, it.expr) || !depends_on_no_variable(self, it.expr)) return false;
  }
  return solutions_are_linear(self) && relations_are_rates(self);
}

// Weaker than SenvilDynSys_is_lha on the ODEs: a right side may mention variables, provided they
// have ODEs of their own. der(x) = y passes if y has an ODE and fails if y only has a solution. No
// variable may have both.
bool SenvilDynSys_is_lhs_with_const(SenvilDynSys_ptr self) {
  SenvilDynSys_build_matrix_repr(self);
  if (Set_Intersects(self->ode_vars, self->sol_vars)) return false;
  for (auto it = SenvilDynSysODEIter_get_first(self); !SenvilDynSysODEIter_is_end(it);
       it = SenvilDynSysODEIter_get_next(it)) {
    if (!linear(self, it.expr)) return false;
    Set_t deps = Formula_GetDependencies(table(self), it.expr, nullptr);
    const bool own = Set_Contains(self->ode_vars, deps);
    Set_ReleaseSet(deps);
    if (!own) return false;
  }
  return solutions_are_linear(self) && relations_are_rates(self);
}

// Needs exactly one of ODE or solution for each continuous variable: ode == sol rejects both the
// undefined and the doubly defined. SenvilDynSys_solve_odes does not check this itself. The trial
// run stores nothing, so the tables stay as they were.
bool SenvilDynSys_is_polynomial(SenvilDynSys_ptr self) {
  SenvilDynSys_build_matrix_repr(self);
  for (Set_Iterator_t it = Set_GetFirstIter(self->cont_vars); !Set_IsEndIter(it);
       it = Set_GetNextIter(it)) {
    node_ptr v = Set_GetMember(self->cont_vars, it);
    const bool ode = Set_IsMember(self->ode_vars, v);
    const bool sol = Set_IsMember(self->sol_vars, v);
    if (ode == sol) return false;
  }
  return SenvilDynSys_solve_odes(self, false);
}

// Splits each right side into signed terms and adds each to a coefficient or to b. With ODEs for x
// and y, der(x) = 2*y - 3 puts 2 in row x, column y, and -3 in b. Pointers from the vector and
// matrix getters are dead after this call.
void SenvilDynSys_build_matrix_repr(SenvilDynSys_ptr self) {
  free_matrix(self);
  ExprMgr_ptr em = exprs(self);
  SymbTable_ptr st = table(self);
  const int n = Set_GiveCardinality(self->ode_vars);
  self->n = n;
  // At least one element is requested, so an empty system never asks for a zero-sized allocation.
  self->x = ALLOC(node_ptr, n > 0 ? n : 1);
  self->b = ALLOC(node_ptr, n > 0 ? n : 1);
  self->A = ALLOC(node_ptr*, n > 0 ? n : 1);
  int i = 0;
  for (Set_Iterator_t it = Set_GetFirstIter(self->ode_vars); !Set_IsEndIter(it);
       it = Set_GetNextIter(it)) {
    self->x[i++] = Set_GetMember(self->ode_vars, it);
  }
  for (int j = 0; j < n; ++j) {
    self->A[j] = ALLOC(node_ptr, n > 0 ? n : 1);
    // Entries start as zero because terms are added to them: a variable occurring twice in one
    // right side gets the sum of its coefficients.
    for (int k = 0; k < n; ++k) self->A[j][k] = zero_frac(self);
    self->b[j] = zero_frac(self);
  }
  for (int j = 0; j < n; ++j) {
    std::vector<std::pair<node_ptr, bool>> stack{
        {static_cast<node_ptr>(find_assoc(self->odes, self->x[j])), true}};
    while (!stack.empty()) {
      auto [t, positive] = stack.back();
      stack.pop_back();
      if (node_get_type(t) == PLUS || node_get_type(t) == MINUS) {
        stack.emplace_back(car(t), positive);
        // The sign travels with the subterm, and only the right operand of a minus flips it. a -
        // (b - c) therefore yields +a, -b and +c.
        stack.emplace_back(cdr(t), node_get_type(t) == PLUS ? positive : !positive);
        continue;
      }
      if (!positive) t = node_get_type(t) == UMINUS ? car(t) : ExprMgr_unary_minus(em, t);
      Pair_ptr split =
          sen_vil_dyn_utils_split_constants(em, st, t, sen_vil_dyn_utils_term_is_cont_var);
      if (split == nullptr) {
        self->b[j] = ExprMgr_plus(em, self->b[j], t);
        continue;
      }
      auto v = static_cast<node_ptr>(Pair_get_first(split));
      auto c = static_cast<node_ptr>(Pair_get_second(split));
      Pair_destroy(split);
      int k = 0;
      while (k < n && self->x[k] != v) ++k;
      if (k < n) {
        self->A[j][k] = ExprMgr_plus(em, self->A[j][k], c);
      } else {
        // A continuous variable without an ODE has no column, so its whole product goes to b. An
        // entry of b may therefore still contain variables and is not necessarily constant.
        self->b[j] = ExprMgr_plus(em, self->b[j], ExprMgr_times(em, c, v));
      }
    }
  }
  self->matrix_present = true;
  if (opt_verbose_level_gt(node_env_options(env_of(self)), 2)) {
    print_matrix(self, wff_printer(self),
                 StreamMgr_get_output_stream(node_env_streams(env_of(self))));
  }
}

bool SenvilDynSys_has_matrix_repr(SenvilDynSys_ptr self) {
  return self->matrix_present;
}
// This and the other matrix getters lend the system's own arrays: null without a matrix, and
// invalid after a rebuild, a stored solve or destruction.
node_ptr* SenvilDynSys_get_x_vector(SenvilDynSys_ptr self) {
  return self->x;
}
node_ptr** SenvilDynSys_get_A_matrix(SenvilDynSys_ptr self) {
  return self->A;
}
node_ptr* SenvilDynSys_get_b_vector(SenvilDynSys_ptr self) {
  return self->b;
}
int SenvilDynSys_get_vect_length(SenvilDynSys_ptr self) {
  return self->n;
}

void SenvilDynSys_simplify_matrix(SenvilDynSys_ptr self) {
  for (int i = 0; i < self->n; ++i) {
    for (int k = 0; k < self->n; ++k)
      self->A[i][k] = BroxEnc_normalize_expr(self->enc, self->A[i][k]);
    self->b[i] = BroxEnc_normalize_expr(self->enc, self->b[i]);
  }
}

// Moves the variables whose row in A is zero to the end. With rows zero, nonzero, zero, nonzero,
// the first swaps with the fourth and the third is then already in place. Entries are normalised
// first so that a sum which cancels out is seen as zero. Swapping columns only permutes a row's
// entries, so rows already judged stay zero or nonzero.
void SenvilDynSys_order_matrix(SenvilDynSys_ptr self) {
  if (self->n <= 0) return;
  SenvilDynSys_simplify_matrix(self);
  int m = self->n;
  for (int i = 0; i < self->n && i < m; ++i) {
    if (!row_is_zero(self, i)) continue;
    int j = m - 1;
    while (j > i && row_is_zero(self, j)) --j;
    if (j <= i) return;
    swap_rows_and_columns(self, i, j);
    // Rows from m on are now known to be zero: those skipped by the search and the one just
    // swapped in.
    m = j;
  }
}

// Returns false as soon as one variable cannot be solved, before any table is touched. With store
// set, success turns each ODE into a solution; a system without ODEs succeeds trivially.
bool SenvilDynSys_solve_odes(SenvilDynSys_ptr self, bool store) {
  if (!self->matrix_present) SenvilDynSys_build_matrix_repr(self);
  const int n = self->n;
  // The entries normalised, so that the solutions are built from their
  // simplest forms; the system's own matrix is left as it is.
  Solver s{self, {}, {}, std::vector<int>(n, 0), std::vector<node_ptr>(n, nullptr)};
  std::vector<std::vector<node_ptr>> rows(n);
  std::vector<int> nonzero(n, 0);
  for (int i = 0; i < n; ++i) {
    for (int k = 0; k < n; ++k) {
      rows[i].push_back(BroxEnc_normalize_expr(self->enc, self->A[i][k]));
      if (!is_zero(self, rows[i][k])) ++nonzero[i];
    }
    s.b.push_back(BroxEnc_normalize_expr(self->enc, self->b[i]));
  }
  // Taken only once the rows are complete, since growing a row could move its storage and leave
  // the pointer dangling.
  for (int i = 0; i < n; ++i) s.A.push_back(rows[i].data());
  std::vector<int> order(n);
  std::iota(order.begin(), order.end(), 0);
  // Starts with the rows that have the fewest dependencies. solve_row fetches whatever else it
  // needs by recursion and solves each row once, so the order affects where the walk begins, not
  // whether a solution is found.
  std::stable_sort(order.begin(), order.end(),
                   [&](int a, int b) { return nonzero[a] < nonzero[b]; });
  for (int r : order) {
    if (solve_row(s, r) == nullptr) return false;
  }
  if (!store) return true;
  for (int i = 0; i < n; ++i) {
    self->sol_vars = Set_AddMember(self->sol_vars, self->x[i]);
    insert_assoc(self->sols, self->x[i], s.solution[i]);
  }
  Set_ReleaseSet(self->ode_vars);
  self->ode_vars = Set_MakeEmpty();
  clear_assoc(self->odes);
  // The matrix described ODEs that are no longer in the table. Dropping it sets the length back to
  // -1 and makes the next solve build a new one.
  free_matrix(self);
  return true;
}

// Uses the stored solutions only. Those found by a solve with store false do not show up here. A
// fresh memo per call keeps replacements from going stale when the table changes.
node_ptr SenvilDynSys_replace_var_with_sol(SenvilDynSys_ptr self, node_ptr expr) {
  hash_ptr memo = new_assoc();
  node_ptr res = substitute(self, expr, self->sols, memo);
  free_assoc(memo);
  return res;
}

node_ptr SenvilDynSys_get_rate(SenvilDynSys_ptr self, node_ptr var, bool upper) {
  ExprMgr_ptr em = exprs(self);
  SymbTable_ptr st = table(self);
  NodeMgr_ptr nm = node_env_node_mgr(env_of(self));
  // An ODE fixes the rate exactly, so it is the starting value for the upper and the lower query
  // alike. Without an ODE or a usable relation the result is null.
  auto* r = static_cast<node_ptr>(find_assoc(self->odes, var));
  OLIST_FOREACH(self->rels, it) {
    auto c = static_cast<node_ptr>(Oiter_element(it));
    Set_t deps = Formula_GetDependenciesByType(
        st, c, nullptr, DEPENDENCY_FILTER_CURRENT | DEPENDENCY_FILTER_NEXT, false);
    // A coarse filter that also admits constraints on other derivatives; the exact match on var
    // follows once the derivative has been separated out.
    const bool mentions =
        Set_IsMember(deps, var) || sen_vil_compile_utils_has_der_operator(st, c, nullptr);
    Set_ReleaseSet(deps);
    if (!mentions) continue;
    Pair_ptr parts = sen_vil_dyn_utils_separate(em, st, c, sen_vil_dyn_utils_term_is_der);
    auto d = static_cast<node_ptr>(Pair_get_first(parts));
    auto e = static_cast<node_ptr>(Pair_get_second(parts));
    Pair_destroy(parts);
    bool side_upper;
    node_ptr value;
    if (node_get_type(d) == DER && car(d) == var) {
      side_upper = upper;
      value = e;
    } else if (node_get_type(d) == UMINUS && node_get_type(car(d)) == DER && car(car(d)) == var) {
      // Dividing by -1 turns an upper bound into a lower one. -der(x) <= 3 means der(x) >= -3, so
      // a query for the lower rate accepts this LE constraint with the value -3.
      side_upper = !upper;
      value = ExprMgr_unary_minus(em, e);
    } else {
      continue;
    }
    switch (node_get_type(c)) {
      case LT:
      case GT:
        break;
      case GE:
        if (!side_upper) {
          r = r == nullptr ? value
                           : ExprMgr_ite(em, NodeMgr_find_node(nm, LE, r, value), r, value, st);
        }
        break;
      case LE:
        if (side_upper) {
          r = r == nullptr ? value
                           : ExprMgr_ite(em, NodeMgr_find_node(nm, GE, r, value), r, value, st);
        }
        break;
      default:
        UTIL_REACHED_INVALID_CODE();
    }
  }
  return r;
}

void SenvilDynSys_print(SenvilDynSys_ptr self, MasterPrinter_ptr printer, FILE* out) {
  fputs("Independent variable: ", out);
  print_node(printer, out, self->ind_var);
  fputc('\n', out);
  print_set(printer, out, "Continuous variables:", self->cont_vars);
  fputs("INVARIANT: ", out);
  print_node(printer, out, self->invariant);
  fputc('\n', out);
  print_set(printer, out, "ODEs variables:", self->ode_vars);
  fputs("ODEs\n", out);
  print_table(printer, out, self->ode_vars, self->odes);
  print_set(printer, out, "Vars with solution:", self->sol_vars);
  fputs("Solutions:\n", out);
  print_table(printer, out, self->sol_vars, self->sols);
  fputs("Relational constraints:\n", out);
  OLIST_FOREACH(self->rels, it) {
    print_node(printer, out, static_cast<node_ptr>(Oiter_element(it)));
    fputc('\n', out);
  }
  fputs("Matrix representation:\n", out);
  if (self->matrix_present) {
    print_matrix(self, printer, out);
  } else {
    fputs("No matrix representation.\n", out);
  }
}

SenvilDynSysODEIter SenvilDynSysODEIter_get_first(SenvilDynSys_ptr self) {
  // Stays usable only while the ODE set is unchanged; SenvilDynSys_solve_odes with store set
  // releases that set.
  return iter_at(self->ode_vars, self->odes, Set_GetFirstIter(self->ode_vars));
}
SenvilDynSysODEIter SenvilDynSysODEIter_get_next(SenvilDynSysODEIter iter) {
  return iter_at(iter.vars, iter.table, Set_GetNextIter(iter.pos));
}
bool SenvilDynSysODEIter_is_end(SenvilDynSysODEIter iter) {
  return !iter.valid;
}
node_ptr SenvilDynSysODEIter_get_var(SenvilDynSysODEIter iter) {
  return iter.var;
}
node_ptr SenvilDynSysODEIter_get_ode(SenvilDynSysODEIter iter) {
  return iter.expr;
}
// Nothing to free, since the iterator owns nothing; it is merely marked as ended.
void SenvilDynSysODEIter_clear(SenvilDynSysODEIter* iter) {
  iter->valid = false;
}
SenvilDynSysSolIter SenvilDynSysSolIter_get_first(SenvilDynSys_ptr self) {
  return iter_at(self->sol_vars, self->sols, Set_GetFirstIter(self->sol_vars));
}
SenvilDynSysSolIter SenvilDynSysSolIter_get_next(SenvilDynSysSolIter iter) {
  // Works for solutions too, because the iterator brings along the set and table it was started
  // on.
  return SenvilDynSysODEIter_get_next(iter);
}
bool SenvilDynSysSolIter_is_end(SenvilDynSysSolIter iter) {
  return !iter.valid;
}
node_ptr SenvilDynSysSolIter_get_var(SenvilDynSysSolIter iter) {
  return iter.var;
}
node_ptr SenvilDynSysSolIter_get_sol(SenvilDynSysSolIter iter) {
  return iter.expr;
}
void SenvilDynSysSolIter_clear(SenvilDynSysSolIter* iter) {
  iter->valid = false;
}
// Walks the relations in insertion order. The iterator is a plain list position, so the functions
// below need no reference to the system.
Oiter SenvilDynSysRelIter_get_first(SenvilDynSys_ptr self) {
  return Olist_first(self->rels);
}
Oiter SenvilDynSysRelIter_get_next(Oiter iter) {
  return Oiter_next(iter);
}
bool SenvilDynSysRelIter_is_end(Oiter iter) {
  return Oiter_is_end(iter);
}
node_ptr SenvilDynSysRelIter_get_rel(Oiter iter) {
  return static_cast<node_ptr>(Oiter_element(iter));
}
