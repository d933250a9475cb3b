/*
 * Computes with vectors and matrices of numeric expressions, and with complex numbers held as
 * pairs of expressions. An eigenvector request shifts the matrix by the eigenvalue and asks for
 * its kernel; the kernel function puts an identity matrix beside the transposed input, brings the
 * result to echelon form and reads the vectors from it. Complex products and differences overwrite
 * their first operand, so a value needed afterwards is copied first. The second half holds a table
 * from eigenvalues to lists of eigenvectors, with a cursor that walks it one vector at a time.
 */
#include "senvil/core/utils/senvilLinAlg.h"

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/printers/MasterPrinter.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/st.h"
#include "korvu/core/utils/util.h"
#include "korvu/core/wff/ExprMgr.h"
#include "korvu/core/wff/wff_env.h"
#include "senvil/core/utils/senvilNumbers.h"
#include "tabri/core/quendle/enc/BroxEnc.h"

// The table owns its keys and the lists under them. The matrix, environment and encoder are
// borrowed, and the destroy function leaves them alone.
struct SenvilEigenSystem_TAG {
  st_table* eigenvalues;  // complex eigenvalue -> Olist of eigenvectors
  int n;
  KorvuEnv_ptr env;
  BroxEnc_ptr enc;
  node_ptr** matrix;
};

// Cursor over the table: an eigenvalue with two eigenvectors is visited twice. While on_entry is
// true, position stands on an element of eigenvectors; gen becomes null once the walk is over.
struct SenvilEigenpair_TAG {
  st_generator* gen;
  Pair_ptr eigenvalue;
  Olist_ptr eigenvectors;
  Oiter position;
  bool on_entry;
};

namespace {

ExprMgr_ptr exprs_of(BroxEnc_ptr enc) {
  return wff_env_expr_mgr(node_env_of(enc));
}
node_ptr zero_frac(ExprMgr_ptr em) {
  return sen_vil_utils_num_frac(em, "0", "1");
}
node_ptr re(Pair_ptr c) {
  return static_cast<node_ptr>(Pair_get_first(c));
}
node_ptr im(Pair_ptr c) {
  return static_cast<node_ptr>(Pair_get_second(c));
}
node_ptr norm(BroxEnc_ptr enc, node_ptr e) {
  return BroxEnc_normalize_expr(enc, e);
}

// Both parts have to be proved zero by the encoder. An expression it cannot decide counts as
// non-zero and may become a pivot.
bool complex_is_zero(BroxEnc_ptr enc, Pair_ptr c) {
  return sen_vil_utils_compare_node_num_zero(enc, re(c)) == 0 &&
         sen_vil_utils_compare_node_num_zero(enc, im(c)) == 0;
}

// A new pair over the same expressions, for use wherever an in-place operation would spoil a value
// still needed.
Pair_ptr copy(Pair_ptr c) {
  return Pair_create(re(c), im(c));
}

// 1 / (a + bi) = (a - bi) / (a*a + b*b), divided exactly.
Pair_ptr inverse(BroxEnc_ptr enc, Pair_ptr p) {
  ExprMgr_ptr em = exprs_of(enc);
  node_ptr m =
      norm(enc, ExprMgr_plus(em, ExprMgr_times(em, re(p), re(p)), ExprMgr_times(em, im(p), im(p))));
  // An integer sum of squares is turned into a product with the fraction 1/1, so that the
  // divisions below are not between two integers. For 2 + i the sum is 5 and the result is 2/5 -
  // 1/5 i. The argument must not be zero, which the echelon form ensures by testing the pivot
  // first.
  if (node_get_type(m) == NUMBER) m = ExprMgr_times(em, m, sen_vil_utils_num_frac(em, "1", "1"));
  return Pair_create(norm(enc, ExprMgr_divide(em, re(p), m)),
                     norm(enc, ExprMgr_unary_minus(em, ExprMgr_divide(em, im(p), m))));
}

void print_row(KorvuEnv_ptr env, FILE* out, node_ptr* v, int n) {
  auto* printer = node_env_wff_printer(env);
  for (int i = 0; i < n; ++i) {
    if (i > 0) fputs(", ", out);
    print_node(printer, out, v[i]);
    fputc(' ', out);
  }
  fputc('\n', out);
}

}  // namespace

node_ptr sen_vil_lin_alg_dot_product(ExprMgr_ptr em, node_ptr* u, node_ptr* v, int n) {
  node_ptr sum = zero_frac(em);
  for (int i = 0; i < n; ++i) sum = ExprMgr_plus(em, sum, ExprMgr_times(em, u[i], v[i]));
  return sum;
}

// Multiplies the row vector v by the m columns of the matrix that start at offset. With n = 2, m =
// 1 and offset = 2, w[0] is 0 + v[0] * M[0][2] + v[1] * M[1][2]. The sums are built as expressions
// and are not normalised here.
node_ptr* sen_vil_lin_alg_dot_product_matrix(ExprMgr_ptr em, node_ptr* v, node_ptr** matrix, int n,
                                             int m, int offset) {
  // At least one element is requested, so that an empty result is still an array the caller can
  // free.
  node_ptr* w = ALLOC(node_ptr, m > 0 ? m : 1);
  for (int i = 0; i < m; ++i) {
    node_ptr sum = zero_frac(em);
    for (int k = 0; k < n; ++k) {
      sum = ExprMgr_plus(em, sum, ExprMgr_times(em, v[k], matrix[k][offset + i]));
    }
    w[i] = sum;
  }
  return w;
}

node_ptr* sen_vil_lin_alg_scalar_product(ExprMgr_ptr em, node_ptr* v, node_ptr s, int n) {
  node_ptr* w = ALLOC(node_ptr, n > 0 ? n : 1);
  for (int i = 0; i < n; ++i) w[i] = ExprMgr_times(em, s, v[i]);
  return w;
}

void sen_vil_lin_alg_sum(ExprMgr_ptr em, node_ptr* u, node_ptr* v, int n) {
  for (int i = 0; i < n; ++i) u[i] = ExprMgr_plus(em, u[i], v[i]);
}

void sen_vil_lin_alg_print_matrix(KorvuEnv_ptr env, FILE* out, const char* title, node_ptr** matrix,
                                  int n) {
  fprintf(out, "%s\n", title);
  for (int i = 0; i < n; ++i) print_row(env, out, matrix[i], n);
}

void sen_vil_lin_alg_print_vector(KorvuEnv_ptr env, FILE* out, const char* title, node_ptr* v,
                                  int n) {
  fprintf(out, "%s\n", title);
  print_row(env, out, v, n);
}

Pair_ptr** sen_vil_lin_alg_alloc_comp_matrix(int rows, int cols) {
  Pair_ptr** m = ALLOC(Pair_ptr*, rows > 0 ? rows : 1);
  for (int i = 0; i < rows; ++i) {
    m[i] = ALLOC(Pair_ptr, cols > 0 ? cols : 1);
    // Null marks an entry not filled yet; the free function skips such entries.
    for (int j = 0; j < cols; ++j) m[i][j] = nullptr;
  }
  return m;
}

// The dimensions must be those given at allocation. The pairs are destroyed, but not the
// expressions in them, which other pairs may share.
void sen_vil_lin_alg_free_comp_matrix(Pair_ptr** matrix, int rows, int cols) {
  for (int i = 0; i < rows; ++i) {
    for (int j = 0; j < cols; ++j) {
      if (matrix[i][j] != nullptr) Pair_destroy(matrix[i][j]);
    }
    FREE(matrix[i]);
  }
  FREE(matrix);
}

Pair_ptr** sen_vil_lin_alg_transpose(Pair_ptr** matrix, int rows, int cols) {
  Pair_ptr** t = sen_vil_lin_alg_alloc_comp_matrix(cols, rows);
  for (int i = 0; i < rows; ++i) {
    for (int j = 0; j < cols; ++j) t[j][i] = copy(matrix[i][j]);
  }
  return t;
}

void sen_vil_lin_alg_complex_prod(BroxEnc_ptr enc, Pair_ptr a, Pair_ptr b) {
  ExprMgr_ptr em = exprs_of(enc);
  // Both parts are computed before a is overwritten, since each needs the old real and imaginary
  // parts. For (1 + 2i)(3 + 4i) they are 3 - 8 = -5 and 4 + 6 = 10.
  node_ptr real =
      ExprMgr_minus(em, ExprMgr_times(em, re(a), re(b)), ExprMgr_times(em, im(a), im(b)));
  node_ptr imag =
      ExprMgr_plus(em, ExprMgr_times(em, re(a), im(b)), ExprMgr_times(em, im(a), re(b)));
  Pair_set_values(a, norm(enc, real), norm(enc, imag));
}

void sen_vil_lin_alg_complex_diff(BroxEnc_ptr enc, Pair_ptr a, Pair_ptr b) {
  ExprMgr_ptr em = exprs_of(enc);
  Pair_set_values(a, norm(enc, ExprMgr_minus(em, re(a), re(b))),
                  norm(enc, ExprMgr_minus(em, im(a), im(b))));
}

// Works down the rows, with c as the first column where the next pivot may stand. The rows (0, 1)
// and (2, 4) are swapped, and the first is scaled to (1, 2); the second stays (0, 1). Columns from
// pivot_cols on take part in each row operation but never supply a pivot.
void sen_vil_lin_alg_row_echelon_form(BroxEnc_ptr enc, Pair_ptr** m, int rows, int pivot_cols,
                                      int cols) {
  int c = 0;
  for (int r = 0; r < rows && c < pivot_cols; ++r) {
    int j = c;
    // Looks for a non-zero entry in column j from row r down, then in the columns to the right.
    // After a swap the test runs again and ends the loop.
    while (complex_is_zero(enc, m[r][j])) {
      int below = r + 1;
      while (below < rows && complex_is_zero(enc, m[below][j])) ++below;
      if (below < rows) {
        // Swapping the row pointers moves whole rows, including the columns beyond pivot_cols.
        Pair_ptr* swap = m[r];
        m[r] = m[below];
        m[below] = swap;
      } else if (++j == pivot_cols) {
        return;
      }
    }
    // The inverse is a separate pair because the first step of the loop below overwrites the
    // pivot. Scaling can start at j, as the pivot columns to its left are already zero in this
    // row.
    Pair_ptr inv = inverse(enc, m[r][j]);
    for (int k = j; k < cols; ++k) sen_vil_lin_alg_complex_prod(enc, m[r][k], inv);
    Pair_destroy(inv);
    if (r == rows - 1) return;
    for (int below = r + 1; below < rows; ++below) {
      if (complex_is_zero(enc, m[below][j])) continue;
      // The factor is copied because the subtraction at k = j makes that entry zero, while the
      // columns after it still need the old value.
      Pair_ptr f = copy(m[below][j]);
      for (int k = 0; k < cols; ++k) {
        Pair_ptr t = copy(f);
        sen_vil_lin_alg_complex_prod(enc, t, m[r][k]);
        sen_vil_lin_alg_complex_diff(enc, m[below][k], t);
        Pair_destroy(t);
      }
      Pair_destroy(f);
    }
    // The entries of column j below the pivot are now zero, so the next pivot is sought to its
    // right.
    c = j + 1;
  }
}

Olist_ptr sen_vil_lin_alg_kernel(BroxEnc_ptr enc, Pair_ptr** a, int n) {
  ExprMgr_ptr em = exprs_of(enc);
  node_ptr one = norm(enc, sen_vil_utils_num_frac(em, "1", "1"));
  node_ptr zero = norm(enc, zero_frac(em));
  // [A; I] transposed is [A^T | I]: the rows of the identity part that end
  // beside a zero row of the echelon form span the kernel.
  Pair_ptr** b = sen_vil_lin_alg_alloc_comp_matrix(2 * n, n);
  // Example with n = 2 and all entries of a equal to 1: the transposed rows are (1, 1 | 1, 0) and
  // (1, 1 | 0, 1). Elimination turns the second into (0, 0 | -1, 1), and (-1, 1) is indeed sent to
  // zero by a.
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) {
      b[i][j] = copy(a[i][j]);
      b[n + i][j] = Pair_create(i == j ? one : zero, zero);
    }
  }
  Pair_ptr** t = sen_vil_lin_alg_transpose(b, 2 * n, n);
  sen_vil_lin_alg_free_comp_matrix(b, 2 * n, n);
  // Pivots are confined to the left half. Otherwise a row that is zero there would be reduced
  // further, by pivots taken from its identity part.
  sen_vil_lin_alg_row_echelon_form(enc, t, n, n, 2 * n);
  Olist_ptr kernel = Olist_create();
  for (int i = 0; i < n; ++i) {
    bool zero_row = true;
    for (int j = 0; j < n && zero_row; ++j) zero_row = complex_is_zero(enc, t[i][j]);
    if (!zero_row) continue;
    bool zero_vector = true;
    for (int j = 0; j < n && zero_vector; ++j) zero_vector = complex_is_zero(enc, t[i][n + j]);
    if (zero_vector) continue;
    // The vector gets its own pairs, since those in t are destroyed below.
    Pair_ptr* v = ALLOC(Pair_ptr, n);
    for (int j = 0; j < n; ++j) v[j] = copy(t[i][n + j]);
    Olist_append(kernel, v);
  }
  sen_vil_lin_alg_free_comp_matrix(t, n, 2 * n);
  return kernel;
}

Olist_ptr sen_vil_lin_alg_compute_eigenvectors(BroxEnc_ptr enc, node_ptr** matrix,
                                               Pair_ptr eigenvalue, int n, bool transpose) {
  node_ptr zero = norm(enc, zero_frac(exprs_of(enc)));
  Pair_ptr** shifted = sen_vil_lin_alg_alloc_comp_matrix(n, n);
  for (int j = 0; j < n; ++j) {
    for (int k = 0; k < n; ++k) {
      Pair_ptr entry = Pair_create(norm(enc, matrix[j][k]), zero);
      // The transpose is taken while the entries are loaded. It leaves the diagonal where it was,
      // so the shift below is the same in both cases.
      if (transpose) {
        shifted[k][j] = entry;
      } else {
        shifted[j][k] = entry;
      }
    }
  }
  for (int j = 0; j < n; ++j) sen_vil_lin_alg_complex_diff(enc, shifted[j][j], eigenvalue);
  // For the matrix with 2 and 3 on its diagonal and eigenvalue 2, the shifted diagonal is 0 and 1,
  // and the kernel holds the single vector (1, 0). A value that is no eigenvalue gives an empty
  // list.
  Olist_ptr kernel = sen_vil_lin_alg_kernel(enc, shifted, n);
  sen_vil_lin_alg_free_comp_matrix(shifted, n, n);
  Olist_ptr vectors = Olist_create();
  OLIST_FOREACH(kernel, it) {
    auto* v = static_cast<Pair_ptr*>(Oiter_element(it));
    node_ptr* reals = ALLOC(node_ptr, n);
    node_ptr* imags = ALLOC(node_ptr, n);
    for (int j = 0; j < n; ++j) {
      reals[j] = re(v[j]);
      imags[j] = im(v[j]);
      // The two arrays keep the expressions, so the pair that carried them can go. By the end of
      // the loop only the list itself remains to be destroyed.
      Pair_destroy(v[j]);
    }
    FREE(v);
    Olist_append(vectors, Pair_create(reals, imags));
  }
  Olist_destroy(kernel);
  return vectors;
}

namespace {

int eigenvalue_compare(const void* a, const void* b) {
  if (a == b) return 0;
  auto* p = static_cast<const Pair*>(a);
  auto* q = static_cast<const Pair*>(b);
  // Two eigenvalues are the same key when both parts are the same nodes; equal numbers held in
  // different nodes are different keys. The order of addresses returned otherwise has no numeric
  // meaning.
  if (Pair_get_first(p) == Pair_get_first(q) && Pair_get_second(p) == Pair_get_second(q)) return 0;
  return a < b ? -1 : 1;
}

int eigenvalue_hash(const void* key, int size) {
  auto* p = static_cast<const Pair*>(key);
  // Built from the same two pointers that the comparison looks at, so equal keys fall into the
  // same bucket.
  const auto h = reinterpret_cast<uintptr_t>(Pair_get_first(p)) * 31u +
                 reinterpret_cast<uintptr_t>(Pair_get_second(p));
  return static_cast<int>(h % static_cast<uintptr_t>(size));
}

// Callback for emptying the table: it frees the eigenvectors, their list and the key, and has the
// entry removed, so no entry is left pointing at freed memory.
enum st_retval free_eigenvalue(void* key, void* value, void*) {
  auto* vectors = static_cast<Olist_ptr>(value);
  OLIST_FOREACH(vectors, it) {
    auto* v = static_cast<Pair_ptr>(Oiter_element(it));
    void* reals = Pair_get_first(v);
    void* imags = Pair_get_second(v);
    FREE(reals);
    FREE(imags);
    Pair_destroy(v);
  }
  Olist_destroy(vectors);
  Pair_destroy(static_cast<Pair_ptr>(key));
  return ST_DELETE;
}

// Moves to the first eigenvector of the next eigenvalue, or off the table.
void next_eigenvalue(SenvilEigenpair_ptr self) {
  void* key = nullptr;
  void* value = nullptr;
  if (st_gen(self->gen, &key, &value) == 0) {
    // The generator is freed as soon as the table is exhausted and set to null, so that destroying
    // the cursor does not free it again.
    st_free_gen(self->gen);
    self->gen = nullptr;
    self->on_entry = false;
    return;
  }
  self->eigenvalue = static_cast<Pair_ptr>(key);
  self->eigenvectors = static_cast<Olist_ptr>(value);
  self->position = Olist_first(self->eigenvectors);
  self->on_entry = !Oiter_is_end(self->position);
  if (!self->on_entry) {
    st_free_gen(self->gen);
    self->gen = nullptr;
  }
}

}  // namespace

SenvilEigenSystem_ptr SenvilEigenSystem_create(KorvuEnv_ptr env, BroxEnc_ptr enc, node_ptr** matrix,
                                               int n) {
  SenvilEigenSystem_ptr self = ALLOC(SenvilEigenSystem_TAG, 1);
  self->eigenvalues = st_init_table(eigenvalue_compare, eigenvalue_hash);
  self->n = n;
  self->env = env;
  self->enc = enc;
  self->matrix = matrix;
  // Nothing is left behind by the failure.
  SenvilEigenSystem_destroy(self);
  // Control must not come back from this call: self is already freed and the function has no value
  // to return.
  ErrorMgr_internal_error(node_env_error_mgr(env),
                          "Cannot compute the eigensystem without linking the LAPACK library!\n");
}

void SenvilEigenSystem_destroy(SenvilEigenSystem_ptr self) {
  st_foreach(self->eigenvalues, free_eigenvalue, nullptr);
  st_free_table(self->eigenvalues);
  FREE(self);
}

int SenvilEigenSystem_get_type(SenvilEigenSystem_ptr self, Pair_ptr eigenvalue,
                               Pair_ptr eigenvector) {
  // Zero is tested first, so the eigenvector plays no part for it. An eigenvalue of 3 gives 1 with
  // imaginary parts (0, 0) and 2 with (0, 1); 2i gives 2 whatever the vector.
  if (complex_is_zero(self->enc, eigenvalue)) return 0;
  if (sen_vil_utils_compare_node_num_zero(self->enc, im(eigenvalue)) != 0) return 2;
  auto* imags = static_cast<node_ptr*>(Pair_get_second(eigenvector));
  for (int i = 0; i < self->n; ++i) {
    if (sen_vil_utils_compare_node_num_zero(self->enc, imags[i]) != 0) return 2;
  }
  return 1;
}

SenvilEigenpair_ptr SenvilEigenSystem_get_first(SenvilEigenSystem_ptr self) {
  SenvilEigenpair_ptr it = ALLOC(SenvilEigenpair_TAG, 1);
  it->gen = st_init_gen(self->eigenvalues);
  it->eigenvalue = nullptr;
  it->eigenvectors = nullptr;
  it->position = Oiter{nullptr};
  it->on_entry = false;
  // Stands the cursor on the first vector; with an empty table it is at its end at once.
  next_eigenvalue(it);
  return it;
}

bool SenvilEigenpair_is_end(SenvilEigenpair_ptr self) {
  return !self->on_entry;
}

void SenvilEigenpair_next(SenvilEigenpair_ptr self) {
  if (!self->on_entry) return;
  self->position = Oiter_next(self->position);
  if (Oiter_is_end(self->position)) next_eigenvalue(self);
}

// To be called only while the cursor is not at its end. The pairs handed out still belong to the
// table and must not be destroyed by the caller.
void SenvilEigenpair_elements(SenvilEigenpair_ptr self, Pair_ptr* eigenvalue,
                              Pair_ptr* eigenvector) {
  *eigenvalue = self->eigenvalue;
  *eigenvector = static_cast<Pair_ptr>(Oiter_element(self->position));
}

void SenvilEigenpair_destroy(SenvilEigenpair_ptr self) {
  // Still set when the walk is given up before its end.
  if (self->gen != nullptr) st_free_gen(self->gen);
  FREE(self);
}
