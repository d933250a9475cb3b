// zemoread --algebra: exact linear algebra over the SMT encoder's numbers.
#include <gmpxx.h>

#include <cstdio>
#include <string>
#include <vector>

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/enc/enc.h"
#include "korvu/core/enc/enc_env.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/util.h"
#include "korvu/core/wff/ExprMgr.h"
#include "korvu/core/wff/wff_env.h"
#include "senvil/core/utils/senvilLinAlg.h"
#include "senvil/core/utils/senvilNumbers.h"
#include "tabri/core/quendle/enc/BroxEnc.h"
#include "tests/drivers/zemoread/zemoread_modes.h"

namespace {

// Reads integer matrices from a file and prints, for each in turn, its row echelon form, its
// kernel if it is square, and its product with the next matrix if the shapes fit. The whole file
// is read first, so a malformed one ends the mode before any encoder is made. Values are kept row
// by row, entry (i, j) at i * cols + j, and are turned into expression nodes afresh for each
// operation. Results come back as nodes and are printed as exact fractions through the SMT
// encoder, which is destroyed before the encodings it rests on.
struct Matrix {
  int rows;
  int cols;
  std::vector<int> values;
};

std::string fraction(KorvuEnv_ptr env, BroxEnc_ptr enc, node_ptr e) {
  char* num = nullptr;
  char* den = nullptr;
  sen_vil_utils_get_num_den_from_node(env, enc, e, &num, &den);
  mpq_class q{mpz_class(num), mpz_class(den)};
  // Both strings have been copied into GMP integers by now and are the caller's to free.
  FREE(num);
  FREE(den);
  // Brings the quotient to lowest terms with a positive denominator, so 6/-4 prints as -3/2 and
  // 4/2 as 2. The denominator must not be zero.
  q.canonicalize();
  return q.get_str();
}

// A real entry as its fraction; a complex one as "re+im*i".
std::string complex_text(KorvuEnv_ptr env, BroxEnc_ptr enc, Pair_ptr c) {
  auto re = static_cast<node_ptr>(Pair_get_first(c));
  auto im = static_cast<node_ptr>(Pair_get_second(c));
  if (sen_vil_utils_compare_node_num_zero(enc, im) == 0) return fraction(env, enc, re);
  // The plus sign is fixed, so a negative imaginary part keeps its own sign: 1 and -2 give
  // "1+-2*i".
  return fraction(env, enc, re) + "+" + fraction(env, enc, im) + "*i";
}

void print_rows(KorvuEnv_ptr env, BroxEnc_ptr enc, Pair_ptr** m, int rows, int cols) {
  for (int i = 0; i < rows; ++i) {
    for (int j = 0; j < cols; ++j) {
      printf("%s%s", j > 0 ? " " : "", complex_text(env, enc, m[i][j]).c_str());
    }
    printf("\n");
  }
}

// Makes a new matrix whose entries are pairs with imaginary part 0. The caller frees it with the
// same numbers of rows and columns.
Pair_ptr** complex_matrix(ExprMgr_ptr em, const Matrix& m) {
  Pair_ptr** c = sen_vil_lin_alg_alloc_comp_matrix(m.rows, m.cols);
  for (int i = 0; i < m.rows; ++i) {
    for (int j = 0; j < m.cols; ++j) {
      c[i][j] = Pair_create(ExprMgr_number(em, m.values[i * m.cols + j]), ExprMgr_number(em, 0));
    }
  }
  return c;
}

void report(KorvuEnv_ptr env, BroxEnc_ptr enc, const std::vector<Matrix>& matrices) {
  auto* em = wff_env_expr_mgr(env);
  for (size_t k = 0; k < matrices.size(); ++k) {
    const Matrix& m = matrices[k];
    printf("matrix %zu\n", k);
    Pair_ptr** c = complex_matrix(em, m);
    sen_vil_lin_alg_row_echelon_form(enc, c, m.rows, m.cols, m.cols);
    printf("echelon:\n");
    print_rows(env, enc, c, m.rows, m.cols);
    sen_vil_lin_alg_free_comp_matrix(c, m.rows, m.cols);
    if (m.rows == m.cols) {
      // The echelon step changed the first copy in place, so the kernel needs a fresh one built
      // from the integers.
      Pair_ptr** a = complex_matrix(em, m);
      Olist_ptr kernel = sen_vil_lin_alg_kernel(enc, a, m.rows);
      printf("kernel:\n");
      OLIST_FOREACH(kernel, it) {
        auto* v = static_cast<Pair_ptr*>(Oiter_element(it));
        // A kernel vector is an array of m.rows pairs; its address makes it a matrix of one row.
        // The pairs, the array and then the list are freed separately.
        print_rows(env, enc, &v, 1, m.rows);
        for (int j = 0; j < m.rows; ++j) Pair_destroy(v[j]);
        FREE(v);
      }
      Olist_destroy(kernel);
      sen_vil_lin_alg_free_comp_matrix(a, m.rows, m.cols);
    }
    // The product needs as many rows in the next matrix as this one has columns: 2x3 followed by
    // 3x2 gives two rows of two. The last matrix in the file has no product.
    if (k + 1 < matrices.size() && matrices[k + 1].rows == m.cols) {
      const Matrix& b = matrices[k + 1];
      std::vector<node_ptr*> rows(static_cast<size_t>(b.rows));
      for (int i = 0; i < b.rows; ++i) {
        rows[i] = ALLOC(node_ptr, b.cols);
        for (int j = 0; j < b.cols; ++j) rows[i][j] = ExprMgr_number(em, b.values[i * b.cols + j]);
      }
      printf("product:\n");
      for (int i = 0; i < m.rows; ++i) {
        std::vector<node_ptr> v;
        for (int j = 0; j < m.cols; ++j) v.push_back(ExprMgr_number(em, m.values[i * m.cols + j]));
        // Multiplies one row of the left matrix by the whole right matrix, giving b.cols entries
        // in a new array.
        node_ptr* w =
            sen_vil_lin_alg_dot_product_matrix(em, v.data(), rows.data(), m.cols, b.cols, 0);
        for (int j = 0; j < b.cols; ++j) {
          printf("%s%s", j > 0 ? " " : "", fraction(env, enc, w[j]).c_str());
        }
        printf("\n");
        FREE(w);
      }
      for (node_ptr* r : rows) FREE(r);
    }
  }
}

bool read_matrices(const char* path, std::vector<Matrix>* out) {
  FILE* in = fopen(path, "r");
  if (in == nullptr) {
    fprintf(stderr, "cannot open %s\n", path);
    return false;
  }
  Matrix m{};
  bool ok = true;
  while (fscanf(in, "%d %d", &m.rows, &m.cols) == 2) {
    // Bounding both sizes to 1..64 before they are multiplied keeps the count at 4096 or less.
    if (m.rows <= 0 || m.cols <= 0 || m.rows > 64 || m.cols > 64) {
      ok = false;
      break;
    }
    m.values.assign(static_cast<size_t>(m.rows * m.cols), 0);
    // After the first failed read, ok is false and the remaining values are not read.
    for (int& v : m.values) ok = ok && fscanf(in, "%d", &v) == 1;
    if (!ok) break;
    out->push_back(m);
  }
  // The loop also stops at text that is not a number, as in "2 x"; the end-of-file test tells that
  // from a proper end. An empty file is accepted and yields no matrices.
  ok = ok && feof(in);
  fclose(in);
  if (!ok) fprintf(stderr, "%s: expected \"rows cols\" and that many integers\n", path);
  return ok;
}

}  // namespace

int zemoread_algebra(KorvuEnv_ptr env, const char* path) {
  std::vector<Matrix> matrices;
  if (!read_matrices(path, &matrices)) return 1;
  Enc_init_bool_encoding(env);
  Enc_init_bdd_encoding(env, nullptr);
  auto* bdd = enc_env_bdd_encoder(env);
  BroxEnc_ptr enc = BroxEnc_create(bdd, false);
  const bool done = ErrorMgr_protect(node_env_error_mgr(env), [&] { report(env, enc, matrices); });
  BroxEnc_destroy(enc);
  Enc_quit_encodings(env);
  return done ? 0 : 1;
}
