// Random typed expressions over Booleans, enumerations, words of 5, 8 and
// 16 bits, integers and reals, checked three ways: z3 answers every script
// written by BroxEnc_write_smt_formulas as our solver does (skipped without
// z3); on finite domains the BDD of the expression is false exactly when
// our solver finds it unsatisfiable; and decoding the translation and
// translating it again gives an equivalent expression.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "korvu/core/node/node_env.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "tabri/core/compile/TabriCompile.h"
#include "unit/tabri/core/quendle/brox_enc_test_env.h"

namespace {

// The generator writes these names and the values red, green and blue straight into its texts, so
// a variable renamed or given another width here must change in Generator as well.
const char* const kModel =
    "MODULE main\n"
    "VAR b : boolean; c : boolean;\n"
    "    e : {red, green, blue}; f : {red, green, blue};\n"
    "    w : unsigned word[8]; v : unsigned word[8];\n"
    "    s : signed word[5]; t : signed word[5];\n"
    "    u : unsigned word[16];\n"
    "    i : integer; j : integer;\n"
    "    r : real; q : real;\n";

// The sorts that gen can be asked for, with word widths fixed in the name. kInt and kReal are
// reached only through kBool alternatives that the finite flag leaves out.
enum Type { kBool, kEnum, kWord8, kSigned5, kWord16, kInt, kReal };

// Expressions as the model language writes them; finite ones use no
// integer or real.
class Generator {
 public:
  // The seed fixes the sequence of draws. Which text comes out also depends on the order in which
  // the compiler evaluates the arguments of bin, since several of them draw, and on the library's
  // distribution.
  explicit Generator(unsigned seed) : rng_(seed) {}

  std::string boolean(int depth, bool finite) { return gen(kBool, depth, finite); }

 private:
  // Uniform over 0 to n - 1, both included, so n must be at least 1.
  int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }
  std::string num(int lo, int hi) {
    return std::to_string(std::uniform_int_distribution<int>(lo, hi)(rng_));
  }
  // Brackets go round the operand here and round the whole expression in bin. Either way the
  // result nests without regard to operator precedence: negating (b & c) gives !((b & c)).
  std::string un(const char* op, const std::string& a) { return std::string(op) + "(" + a + ")"; }
  std::string bin(const std::string& a, const char* op, const std::string& b) {
    return "(" + a + " " + op + " " + b + ")";
  }
  // Takes the caller's full depth and lowers it itself, which is why gen passes depth here but d
  // everywhere else. Passing d would cost the choice two levels.
  std::string ite(int depth, bool finite, Type type) {
    return "(" + gen(kBool, depth - 1, finite) + " ? " + gen(type, depth - 1, finite) + " : " +
           gen(type, depth - 1, finite) + ")";
  }

  // Builds the text top down: pick an operator that yields the wanted type, then recurse for
  // operands of the types it needs, one level less deep. The finite flag is handed on unchanged,
  // because a Boolean condition can occur below any type.
  std::string gen(Type type, int depth, bool finite) {
    // Ends the recursion: a call with depth 4 nests at most four operators before depth 0 forces a
    // leaf. Above that, one draw in four stops early, which varies the shapes.
    const bool leaf = depth <= 0 || pick(4) == 0;
    const int d = depth - 1;
    switch (type) {
      case kBool: {
        if (leaf) {
          const char* leaves[] = {"b", "c", "TRUE", "FALSE"};
          return leaves[pick(4)];
        }
        static const char* const ops[] = {"&", "|", "->", "<->", "xor"};
        // Finite expressions draw from cases 0 to 6 only, so every alternative over integers or
        // reals must stay numbered 7 or higher. Moving one below would put unbounded variables
        // into an expression meant for the BDD check.
        switch (pick(finite ? 7 : 10)) {
          case 0:
            return un("!", gen(kBool, d, finite));
          case 1:
            return bin(gen(kBool, d, finite), ops[pick(5)], gen(kBool, d, finite));
          case 2:
            return bin(gen(kEnum, d, finite), pick(2) ? "=" : "!=", gen(kEnum, d, finite));
          case 3: {
            static const char* const cmp[] = {"<", "<=", ">", ">=", "=", "!="};
            return bin(gen(kWord8, d, finite), cmp[pick(6)], gen(kWord8, d, finite));
          }
          case 4: {
            static const char* const cmp[] = {"<", "<=", ">", ">=", "="};
            return bin(gen(kSigned5, d, finite), cmp[pick(5)], gen(kSigned5, d, finite));
          }
          case 5:
            return bin(gen(kWord16, d, finite), pick(2) ? "<" : "=", gen(kWord16, d, finite));
          case 6:
            return ite(depth, finite, kBool);
          case 7: {
            static const char* const cmp[] = {"<", "<=", "=", "!=", ">"};
            return bin(gen(kInt, d, finite), cmp[pick(5)], gen(kInt, d, finite));
          }
          case 8: {
            static const char* const cmp[] = {"<", "<=", "=", ">="};
            return bin(gen(kReal, d, finite), cmp[pick(4)], gen(kReal, d, finite));
          }
          default:
            return bin(gen(kInt, d, finite), "=", gen(kInt, d, finite));
        }
      }
      case kEnum: {
        const char* leaves[] = {"e", "f", "red", "green", "blue"};
        return leaf ? leaves[pick(5)] : ite(depth, finite, kEnum);
      }
      case kWord8: {
        // Two leaves in three are variables. A constant makes up the rest, over the full unsigned
        // range of eight bits.
        if (leaf) return pick(3) ? (pick(2) ? "w" : "v") : "0ud8_" + num(0, 255);
        // Products of two wide words are hard for BDDs and bit-blasting
        // alike: one factor is a constant.
        static const char* const ops[] = {"+", "-", "&", "|", "xor"};
        // Draws 6 and 7 both fall to the default, so the plain binary operators come up twice as
        // often as each other form.
        switch (pick(8)) {
          case 0:
            return un("!", gen(kWord8, d, finite));
          case 1:
            // An amount of the width shifts every bit out.
            return bin(gen(kWord8, d, finite), pick(2) ? "<<" : ">>", num(0, 8));
          case 2:
            return ite(depth, finite, kWord8);
          case 3:
            // The suffix needs no extra brackets: every 16-bit text is a name, a constant, a call
            // or already bracketed, so the selection applies to the whole operand and yields its
            // low eight bits.
            return gen(kWord16, d, finite) + "[7:0]";
          case 4:
            // The divisor starts at 1, which keeps division by zero out of the comparison.
            return bin(gen(kWord8, d, finite), pick(2) ? "/" : "mod", "0ud8_" + num(1, 9));
          case 5:
            return bin(gen(kWord8, d, finite), "*", "0ud8_" + num(0, 255));
          default:
            return bin(gen(kWord8, d, finite), ops[pick(5)], gen(kWord8, d, finite));
        }
      }
      case kSigned5: {
        // 15 is the largest value of a signed word of five bits. Negative values come from the
        // variables and from the operators.
        if (leaf) return pick(3) ? (pick(2) ? "s" : "t") : "0sd5_" + num(0, 15);
        static const char* const ops[] = {"+", "-", "*", "&", "|"};
        switch (pick(5)) {
          case 0:
            return un("-", gen(kSigned5, d, finite));
          case 1:
            return bin(gen(kSigned5, d, finite), ">>", num(0, 5));
          case 2:
            return ite(depth, finite, kSigned5);
          default:
            return bin(gen(kSigned5, d, finite), ops[pick(5)], gen(kSigned5, d, finite));
        }
      }
      case kWord16: {
        if (leaf) return pick(2) ? "u" : "0ud16_" + num(0, 65535);
        switch (pick(5)) {
          case 0:
            // This and the next forms all have to yield an unsigned word of 16 bits: 8 bits
            // extended by 8, two 8-bit words joined, or a signed word widened to 16 and then read
            // as unsigned so that its type matches u.
            return "extend(" + gen(kWord8, d, finite) + ", 8)";
          case 1:
            return bin(gen(kWord8, d, finite), "::", gen(kWord8, d, finite));
          case 2:
            return bin(gen(kWord16, d, finite), pick(2) ? "+" : "-", gen(kWord16, d, finite));
          case 3:
            return "unsigned(resize(" + gen(kSigned5, d, finite) + ", 16))";
          default:
            return ite(depth, finite, kWord16);
        }
      }
      case kInt: {
        // A negative constant is written without brackets, so texts such as (i - -9) occur and the
        // parser has to accept them.
        if (leaf) return pick(3) ? (pick(2) ? "i" : "j") : num(-9, 9);
        switch (pick(6)) {
          case 0:
            return bin(gen(kInt, d, finite), pick(2) ? "+" : "-", gen(kInt, d, finite));
          case 1:
            // One factor is a constant, which keeps integer terms linear; the real products and
            // quotients below follow the same rule.
            return bin(gen(kInt, d, finite), "*", num(-3, 3));
          case 2: {
            // The SMT engine takes mod among words only.
            const char* divisors[] = {"2", "3", "-2", "7"};
            // The divisors are non-zero constants of both signs, so the rounding of quotients is
            // compared for negative divisors too.
            return bin(gen(kInt, d, finite), "/", divisors[pick(4)]);
          }
          case 3:
            // The one place where words become integers. Converting a signed word of another width
            // here would need a matching helper function in z3_answers, which defines one for five
            // bits only.
            return "toint(" + gen(pick(2) ? kWord8 : kSigned5, d, finite) + ")";
          case 4:
            return un("-", gen(kInt, d, finite));
          default:
            return ite(depth, finite, kInt);
        }
      }
      case kReal: {
        if (leaf) return pick(3) ? (pick(2) ? "r" : "q") : num(-5, 5);
        switch (pick(4)) {
          case 0:
            return bin(gen(kReal, d, finite), pick(2) ? "+" : "-", gen(kReal, d, finite));
          case 1:
            return bin(gen(kReal, d, finite), "*", num(-3, 3));
          case 2:
            return bin(gen(kReal, d, finite), "/", pick(2) ? "2" : "4");
          default:
            return ite(depth, finite, kReal);
        }
      }
    }
    // Each case above returns, so this is reached only for a value outside the enumeration.
    return "TRUE";
  }

  // Shared by all draws of the run: adding or removing a single pick changes every expression
  // generated after it.
  std::mt19937 rng_;
};

class BroxEncDiffTest : public BroxEncTest {
 protected:
  // 1 sat, 0 unsat, by our solver.
  int ours(node_ptr e) {
    // The push and pop bracket the assertion, so one expression's constraint does not remain for
    // the next and all of them can share one solver.
    BroxEnc_push_backtrack_point(brox);
    EXPECT_EQ(BroxEnc_assert_expr(brox, e), 0);
    const int answer = BroxEnc_solve(brox);
    BroxEnc_pop_backtrack_point(brox);
    return answer;
  }

  // The expression's script as BroxEnc_write_smt_formulas writes it.
  std::string script(node_ptr e) {
    FILE* f = tmpfile();
    // z3_answers asserts the formula under this same name, f; the two must change together.
    const char* names[] = {"f"};
    EXPECT_EQ(BroxEnc_write_smt_formulas(brox, 1, &e, names, f), 0);
    std::string text = read_all(f);
    fclose(f);
    return text;
  }

  // z3's answers, one per script, each script in its own scope.
  static std::vector<std::string> z3_answers(const std::vector<std::string>& scripts) {
    // mkstemp writes the chosen name over the X characters, so this must be a writable array, and
    // path is the real file name afterwards.
    char path[] = "/tmp/brox_diffXXXXXX";
    const int fd = mkstemp(path);
    // The stream takes over the descriptor, so the fclose below closes both.
    FILE* f = fdopen(fd, "w");
    // The word-to-integer conversions under the names older z3 versions
    // know; the only signed words converted are the 5-bit ones.
    fprintf(f,
            "(define-fun sbv5_to_int ((x (_ BitVec 5))) Int\n"
            "  (ite (bvslt x #b00000) (- (bv2int x) 32) (bv2int x)))\n");
    for (const std::string& s : scripts) {
      // The older names are substituted in the text itself. Matching the opening bracket and the
      // trailing space limits the change to applications of the operator. With the helper above,
      // the word 11111 reads as 31 - 32 = -1.
      std::string text = without_logic(s);
      replace_all(&text, "(ubv_to_int ", "(bv2int ");
      replace_all(&text, "(sbv_to_int ", "(sbv5_to_int ");
      // The script names the formula; asserting it is the reader's part.
      fprintf(f, "(push 1)\n%s\n(assert f)\n(check-sat)\n(pop 1)\n", text.c_str());
    }
    // Closing flushes the buffered scripts; z3 opens the file by name and must find all of it.
    fclose(f);
    std::vector<std::string> answers;
    FILE* z3 = popen((std::string("z3 -smt2 ") + path).c_str(), "r");
    char line[256];
    // Each output line becomes one entry, errors included, and a line longer than 255 characters
    // becomes several. If z3 cannot be started the result is empty. The caller therefore compares
    // the count before it pairs answers with scripts.
    while (z3 != nullptr && fgets(line, sizeof line, z3) != nullptr) {
      std::string a = line;
      if (!a.empty() && a.back() == '\n') a.pop_back();
      answers.push_back(a);
    }
    if (z3 != nullptr) pclose(z3);
    // Removed only after pclose has waited for z3 to finish reading.
    unlink(path);
    return answers;
  }

  static void replace_all(std::string* text, const std::string& from, const std::string& to) {
    // The search resumes behind the inserted text, so a replacement that contains the pattern is
    // not replaced again. The pattern must not be empty, or the loop would not end.
    for (size_t pos = text->find(from); pos != std::string::npos;
         pos = text->find(from, pos + to.size())) {
      text->replace(pos, from.size(), to);
    }
  }

  // The logic may be set once per z3 run only.
  static std::string without_logic(const std::string& s) {
    std::string out;
    size_t pos = 0;
    while (pos < s.size()) {
      size_t end = s.find('\n', pos);
      // A last line without a newline still counts; the output ends each kept line with one.
      if (end == std::string::npos) end = s.size();
      const std::string line = s.substr(pos, end - pos);
      // Searching backwards from position 0 tests for a prefix. The whole line is dropped, so the
      // command must start its line and share it with nothing else that is needed.
      if (line.rfind("(set-logic", 0) != 0) out += line + "\n";
      pos = end + 1;
    }
    return out;
  }
};

TEST_F(BroxEncDiffTest, RandomExpressionsAnswerAlikeEverywhere) {
  ASSERT_NO_FATAL_FAILURE(build(kModel, true));
  // Fractions decoded from real values are typed by the extended checkers.
  TabriCompilePkg_init(env);
  // Looked up once, but acted on only after the loop, so the BDD and decoding checks run without
  // z3 as well.
  const bool have_z3 = system("z3 -version > /dev/null 2>&1") == 0;
  Generator gen(20261219);
  ExprMgr_ptr mgr = exprs();
  std::vector<std::string> texts, scripts;
  std::vector<int> answers;
  int finite_checked = 0, answers_seen[2] = {};
  constexpr int kCount = 2000;
  for (int n = 0; n < kCount; ++n) {
    // Even rounds are finite, which gives exactly half of them as long as kCount is even; the
    // count after the loop relies on this.
    const bool finite = n % 2 == 0;
    const std::string text = gen.boolean(4, finite);
    SCOPED_TRACE(text);
    node_ptr e = parse(text.c_str());
    ASSERT_NE(e, nullptr) << errors();
    int answer = -1;
    ASSERT_TRUE(ErrorMgr_protect(node_env_error_mgr(env), [&] { answer = ours(e); })) << errors();
    // The answer is used as an index, so it has to be 0 or 1 here.
    ++answers_seen[answer];
    if (finite) {
      bdd_ptr bdd = keep(BddEnc_expr_to_bdd(enc, e, nullptr));
      EXPECT_EQ(answer, bdd_is_false(dd, bdd) ? 0 : 1);
      ++finite_checked;
    }
    // Decoded and translated again: no assignment tells the two apart.
    node_ptr decoded = BroxEnc_term_to_untimed_expr(brox, BroxEnc_expr_to_term(brox, e));
    // Stays -1 if the translation fails, so the comparison with 0 below then fails too.
    int differ = -1;
    EXPECT_TRUE(
        ErrorMgr_protect(node_env_error_mgr(env),
                         [&] { differ = ours(ExprMgr_not(mgr, ExprMgr_iff(mgr, e, decoded))); }))
        << errors() << "decoded as " << print(decoded);
    EXPECT_EQ(differ, 0) << "decoded as " << print(decoded);
    // The three lists grow together, once per round, so index n means the same expression in each
    // of them and in z3's answers.
    texts.push_back(text);
    scripts.push_back(script(e));
    answers.push_back(answer);
  }
  EXPECT_EQ(finite_checked, kCount / 2);
  // The table is not one-sided.
  EXPECT_GT(answers_seen[0], kCount / 20);
  EXPECT_GT(answers_seen[1], kCount / 20);
  // Skipping returns from the test here; failures recorded in the loop still count as failures.
  if (!have_z3) GTEST_SKIP() << "z3 is not installed";
  const std::vector<std::string> z3 = z3_answers(scripts);
  // Gathers whatever z3 printed besides the two verdicts, so that a wrong count is reported along
  // with its messages.
  std::string odd;
  for (const std::string& a : z3) {
    if (a != "sat" && a != "unsat") odd += a + "\n";
  }
  // Must stop the test on a mismatch: one extra line would shift every later answer onto the wrong
  // expression. An answer of unknown keeps the count right and fails in the loop below instead.
  ASSERT_EQ(z3.size(), scripts.size()) << odd << scripts[0];
  for (size_t n = 0; n < z3.size(); ++n) {
    EXPECT_EQ(z3[n], answers[n] == 1 ? "sat" : "unsat") << texts[n] << "\n" << scripts[n];
  }
}

}  // namespace
