// Exact vectors, complex matrices, kernels and the eigen system that
// cannot be computed here.
#include <gmpxx.h>

#include <string>
#include <vector>

#include "senvil/core/utils/senvilLinAlg.h"
#include "senvil/core/utils/senvilNumbers.h"
#include "tests/unit/senvil/core/flow_env.h"

namespace {

// The fixture turns small integers into nodes, hands them to the linear algebra calls and reads
// results back as exact "num/den" texts. Comparing texts rather than node pointers lets a test
// accept any expression that has the right constant value.
class LinAlgTest : public FlowEnvTest {
 protected:
  node_ptr num(int n) { return ExprMgr_number(em, n); }
  // The exact value of a constant expression, in lowest terms.
  std::string value(node_ptr e) {
    char* n = nullptr;
    char* d = nullptr;
    sen_vil_utils_get_num_den_from_node(env, encoder(), e, &n, &d);
    mpq_class q{mpz_class(n), mpz_class(d)};
    // Both texts belong to the caller. The big integers have copied the digits by now, so they can
    // be freed before q is used.
    FREE(n);
    FREE(d);
    // Building a fraction from two integers does not reduce it. This step divides out common
    // factors and makes the denominator positive, so 6/-8 reads "-3/4" and a whole number such as
    // 3 reads "3/1".
    q.canonicalize();
    return q.get_num().get_str() + "/" + q.get_den().get_str();
  }
  // The matrix is square: rows.size() serves as both dimensions, so every row needs at least that
  // many entries. Each entry gets its own pair with imaginary part 0, and the caller releases the
  // matrix.
  Pair_ptr** real_matrix(const std::vector<std::vector<int>>& rows) {
    const int n = static_cast<int>(rows.size());
    Pair_ptr** m = sen_vil_lin_alg_alloc_comp_matrix(n, n);
    for (int i = 0; i < n; ++i) {
      for (int j = 0; j < n; ++j) m[i][j] = Pair_create(num(rows[i][j]), num(0));
    }
    return m;
  }
  // Each kernel vector, as the values of its real parts; the list freed.
  std::vector<std::vector<std::string>> kernel(const std::vector<std::vector<int>>& rows) {
    const int n = static_cast<int>(rows.size());
    Pair_ptr** m = real_matrix(rows);
    Olist_ptr k = sen_vil_lin_alg_kernel(encoder(), m, n);
    // The matrix goes before the kernel vectors are read, so those vectors must not point into its
    // pairs.
    sen_vil_lin_alg_free_comp_matrix(m, n, n);
    std::vector<std::vector<std::string>> out;
    OLIST_FOREACH(k, it) {
      auto* v = static_cast<Pair_ptr*>(Oiter_element(it));
      out.emplace_back();
      for (int j = 0; j < n; ++j) {
        out.back().push_back(value(static_cast<node_ptr>(Pair_get_first(v[j]))));
        // Imaginary parts are checked here because only the real parts are returned to the test.
        EXPECT_EQ(value(static_cast<node_ptr>(Pair_get_second(v[j]))), "0/1");
        Pair_destroy(v[j]);
      }
      // A kernel vector is an array of n separately allocated pairs: the pairs go first, then the
      // array, and the list after the loop.
      FREE(v);
    }
    Olist_destroy(k);
    return out;
  }
};

TEST_F(LinAlgTest, VectorsStartFromTheZeroFraction) {
  node_ptr zero = sen_vil_utils_num_frac(em, "0", "1");
  // With length 0 the null vectors are not read, and the result must be the very node of 0/1, not
  // merely a value equal to it.
  EXPECT_EQ(sen_vil_lin_alg_dot_product(em, nullptr, nullptr, 0), zero);
  // The null operands still yield a two-entry array, which the caller frees.
  node_ptr* w = sen_vil_lin_alg_dot_product_matrix(em, nullptr, nullptr, 0, 2, 0);
  EXPECT_EQ(w[0], zero);
  EXPECT_EQ(w[1], zero);
  FREE(w);
  node_ptr u[] = {num(1), num(2)};
  node_ptr v[] = {num(3), num(-4)};
  // 1 * 3 + 2 * (-4) = -5.
  EXPECT_EQ(value(sen_vil_lin_alg_dot_product(em, u, v, 2)), "-5/1");
  node_ptr* s = sen_vil_lin_alg_scalar_product(em, u, num(3), 2);
  // s starts as 3 * (1, 2) = (3, 6), and the sum is written into it: (3 + 3, 6 - 4) = (6, 2).
  sen_vil_lin_alg_sum(em, s, v, 2);
  EXPECT_EQ(value(s[0]), "6/1");
  EXPECT_EQ(value(s[1]), "2/1");
  FREE(s);
}

TEST_F(LinAlgTest, Printing) {
  node_ptr r0[] = {num(1), num(2)};
  node_ptr r1[] = {num(3), num(4)};
  node_ptr* m[] = {r0, r1};
  FILE* out = tmpfile();
  sen_vil_lin_alg_print_vector(env, out, "v", r0, 2);
  sen_vil_lin_alg_print_matrix(env, out, "M", m, 2);
  // Without going back to the start, the read loop would begin at the end of what was written and
  // find nothing.
  rewind(out);
  std::string text;
  for (int ch; (ch = fgetc(out)) != EOF;) text.push_back(static_cast<char>(ch));
  fclose(out);
  EXPECT_EQ(text, "v\n1 , 2 \nM\n1 , 2 \n3 , 4 \n");
}

TEST_F(LinAlgTest, ComplexArithmetic) {
  BroxEnc_ptr enc = encoder();
  Pair_ptr a = Pair_create(num(1), num(2));
  Pair_ptr b = Pair_create(num(3), num(4));
  // The product replaces a and leaves b usable: (1 + 2i)(3 + 4i) = (3 - 8) + (4 + 6)i = -5 + 10i.
  sen_vil_lin_alg_complex_prod(enc, a, b);
  EXPECT_EQ(value(static_cast<node_ptr>(Pair_get_first(a))), "-5/1");
  EXPECT_EQ(value(static_cast<node_ptr>(Pair_get_second(a))), "10/1");
  // This continues from the product: (-5 + 10i) - (3 + 4i) = -8 + 6i.
  sen_vil_lin_alg_complex_diff(enc, a, b);
  EXPECT_EQ(value(static_cast<node_ptr>(Pair_get_first(a))), "-8/1");
  EXPECT_EQ(value(static_cast<node_ptr>(Pair_get_second(a))), "6/1");
  Pair_destroy(a);
  Pair_destroy(b);
}

TEST_F(LinAlgTest, Kernels) {
  using K = std::vector<std::vector<std::string>>;
  // The comparison fixes order and scale as well as the space spanned. The zero matrix leaves both
  // coordinates free and gives the unit vectors; the identity admits only the zero vector, so the
  // list is empty; for all ones, setting the second coordinate to 1 forces the first to -1.
  EXPECT_EQ(kernel({{0, 0}, {0, 0}}), (K{{"1/1", "0/1"}, {"0/1", "1/1"}}));
  EXPECT_EQ(kernel({{1, 0}, {0, 1}}), K{});
  EXPECT_EQ(kernel({{1, 1}, {1, 1}}), (K{{"-1/1", "1/1"}}));
}

TEST_F(LinAlgTest, EigenvectorsOfAGivenEigenvalue) {
  // [[2, 1], [0, 2]] has the eigenvalue 2 with eigenvector (1, 0); its
  // transpose has (0, 1).
  node_ptr r0[] = {num(2), num(1)};
  node_ptr r1[] = {num(0), num(2)};
  node_ptr* m[] = {r0, r1};
  // One eigenvalue pair serves both rounds and is destroyed after the loop, so the call must
  // neither free nor change it.
  Pair_ptr two = Pair_create(num(2), num(0));
  for (const bool transpose : {false, true}) {
    Olist_ptr vectors = sen_vil_lin_alg_compute_eigenvectors(encoder(), m, two, 2, transpose);
    ASSERT_EQ(Olist_get_size(vectors), 1);
    // The layout is the reverse of the kernel's: one pair holding two arrays, real and imaginary,
    // instead of an array of pairs. All three are freed separately.
    auto* v = static_cast<Pair_ptr>(Oiter_element(Olist_first(vectors)));
    auto* re = static_cast<node_ptr*>(Pair_get_first(v));
    auto* im = static_cast<node_ptr*>(Pair_get_second(v));
    EXPECT_EQ(value(re[0]), transpose ? "0/1" : "1/1");
    EXPECT_EQ(value(re[1]), transpose ? "1/1" : "0/1");
    EXPECT_EQ(value(im[0]), "0/1");
    FREE(re);
    FREE(im);
    Pair_destroy(v);
    Olist_destroy(vectors);
  }
  Pair_destroy(two);
}

// Asked for an eigen system, the command fails with the message; the
// sanitizer build sees that nothing was left allocated.
TEST_F(LinAlgTest, NoEigenSystemWithoutTheLibrary) {
  node_ptr r0[] = {num(1)};
  node_ptr* m[] = {r0};
  SenvilEigenSystem_ptr sys = nullptr;
  EXPECT_NE(failure([&] {
              sys = SenvilEigenSystem_create(env, encoder(), m, 1);
            }).find("Cannot compute the eigensystem without linking the LAPACK library!\n"),
            std::string::npos);
  // sys is assigned only if the call returns, so leaving through the error keeps its initial null.
  EXPECT_EQ(sys, nullptr);
}

}  // namespace
