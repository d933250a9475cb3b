/*
 * Checks that SMT-LIB text written from a formula reads back as that formula, and that bad input,
 * unreadable files and failed writes are reported. Most tests share a fixture with one
 * configuration and one environment, used through the flat brox_ calls; the later ones build their
 * own environments, some directly on the C++ class. Within one environment a read-back formula is
 * compared by term id. Where a second environment takes part, the solver's answers are compared
 * instead. Two helpers copy the strings and arrays the library hands out into C++ values and free
 * them. Error messages are read from the environment right after the call that failed.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "smtsolver/api/Environment.h"
#include "smtsolver/api/MultiIstream.h"
#include "smtsolver/api/quendle.h"
#include "smtsolver/foundation/Configuration.h"
#include "smtsolver/terms/Signature.h"
#include "smtsolver/terms/TermManager.h"

namespace {

// Takes over a string the library allocated: the text is copied before brox_free releases it, so
// callers hold an ordinary std::string. A null result becomes the text "<null>", since building a
// std::string from null is undefined; a failed writer can thus be compared and printed like any
// other result.
std::string take(char* text) {
  if (text == nullptr) return "<null>";
  std::string s = text;
  brox_free(text);
  return s;
}

struct SmtText : ::testing::Test {
  SmtText() {
    cfg = brox_create_config();
    env = brox_create_env(cfg);
  }
  // The environment is destroyed before the configuration it was made from. Whatever env holds at
  // that moment is released, so a test may replace env if it destroys the old one itself.
  ~SmtText() override {
    brox_destroy_env(env);
    brox_destroy_config(cfg);
  }
  std::string error() const { return brox_last_error_message(env); }
  // A failed read comes back as an error term, not as an exception, so callers test it with
  // BROX_ERROR_TERM and take the reason from error(). Declarations stay in the environment: a
  // later text can use a symbol that an earlier one declared.
  brox_term read2(const std::string& text) { return brox_from_smtlib2(env, text.c_str()); }
  // A fresh environment answers the formula.
  static int answer(brox_env e, brox_term f) {
    // The assertion lives between a push and a pop, so contradictory formulas can be answered one
    // after another in the same environment without constraining each other. The result is 1 for
    // satisfiable and 0 for unsatisfiable.
    brox_push_backtrack_point(e);
    brox_assert_formula(e, f);
    const int r = brox_solve(e);
    brox_pop_backtrack_point(e);
    return r;
  }

  brox_config cfg;
  brox_env env;
};

TEST_F(SmtText, ScriptsReadAsTheConjunctionOfTheirAssertions) {
  // A script without assertions is the empty conjunction, which is true. One assertion gives its
  // own formula with no conjunction around it, and two give an and.
  EXPECT_TRUE(brox_term_is_true(env, read2("(declare-fun a () Bool)")));
  const brox_term a = read2("(assert a)");
  EXPECT_TRUE(brox_term_is_boolean_constant(env, a));
  const brox_term both = read2("(declare-fun b () Bool)(assert a)(assert b)");
  EXPECT_TRUE(brox_term_is_and(env, both));
  EXPECT_TRUE(BROX_ERROR_TERM(read2("(assert (undeclared))")));
  EXPECT_NE(error().find("(line: 1)"), std::string::npos) << error();
  EXPECT_TRUE(BROX_ERROR_TERM(read2("(push 1)")));
  EXPECT_EQ(error(), "unsupported command: push (line: 1)");
}

TEST_F(SmtText, WritersFrameTheFormulaAsTheyAreAsked) {
  // The sum of x and y occurs in both bounds, so the writer that may use definitions has a shared
  // subterm to name, while the plain writer has to spell it out twice.
  const brox_term f = read2(
      "(declare-fun x () Int)(declare-fun y () Int)(assert (and (<= (+ x y) 3) (<= 1 (+ x y))))");
  const std::string plain = take(brox_to_smtlib2(env, f));
  EXPECT_EQ(plain.find("(set-logic "), std::string::npos) << plain;
  EXPECT_NE(plain.find("(set-info :source |printed by Quendle|)"), std::string::npos);
  EXPECT_EQ(plain.find("define-fun"), std::string::npos) << plain;
  const std::string ext = take(brox_to_smtlib2_ext(env, f, "QF_LIA", 1));
  // Searching backwards from position 0 can match only at the very start, so this is a prefix
  // test: the logic must be the first thing written.
  EXPECT_EQ(ext.rfind("(set-logic QF_LIA)\n", 0), 0u) << ext;
  EXPECT_NE(ext.find("(define-fun "), std::string::npos) << ext;
  const std::string one = take(brox_to_smtlib2_term(env, f));
  EXPECT_EQ(one.find("(assert"), std::string::npos) << one;
  EXPECT_EQ(one.find("declare-fun"), std::string::npos) << one;
  const std::string v1 = take(brox_to_smtlib1(env, f));
  EXPECT_EQ(v1.rfind("(benchmark ", 0), 0u) << v1;
  // Every form reads back as the same formula.
  EXPECT_EQ(brox_term_id(read2(plain)), brox_term_id(f));
  EXPECT_EQ(brox_term_id(read2(ext)), brox_term_id(f));
  EXPECT_EQ(brox_term_id(brox_from_smtlib1(env, v1.c_str())), brox_term_id(f));
  // The bare term has neither an assert nor declarations. The assert is added here, and x and y
  // are found because this environment already knows them.
  EXPECT_EQ(brox_term_id(read2("(assert " + one + ")")), brox_term_id(f));
  EXPECT_EQ(brox_term_id(brox_from_string(env, one.c_str())), brox_term_id(f));
  EXPECT_TRUE(BROX_ERROR_TERM(brox_from_string(env, ") (")));
  EXPECT_NE(error().find("syntax error"), std::string::npos) << error();
}

// User symbols named like the readers' operators, keywords or numerals (made
// through the flat interface, which takes any name) are written renamed or
// quoted, so that both versions' texts read back, in this environment and in
// a fresh one, with the operators in place and every symbol apart: a
// satisfiable formula stays satisfiable and an unsatisfiable one
// unsatisfiable.
TEST_F(SmtText, UserSymbolsNamedLikeOperatorsAndKeywordsRoundTrip) {
  const brox_type num = brox_get_integer_type(env);
  brox_type one_num[] = {num};
  const brox_type fun = brox_get_function_type(env, one_num, 1, num);
  auto con = [&](const char* name, brox_type t) {
    const brox_term c = brox_make_constant(env, brox_declare_function(env, name, t));
    EXPECT_FALSE(BROX_ERROR_TERM(c)) << name << ": " << error();
    return c;
  };
  // The address of the parameter serves as an argument array of one element, which fits because
  // fun takes exactly one number.
  auto app = [&](const char* name, brox_term arg) {
    return brox_make_uf(env, brox_declare_function(env, name, fun), &arg);
  };
  // The negated select' stands beside a plain select from the list below. If writing or reading
  // merged the two names, the conjunction would hold a symbol and its negation, and the
  // satisfiable formula would come back unsatisfiable.
  brox_term s = brox_make_not(env, con("select'", brox_get_bool_type(env)));
  for (const char* name :
       {"select", "and", "let", "assert", "forall", "bv5", "flet", "implies", "true'", "!"}) {
    s = brox_make_and(env, s, con(name, brox_get_bool_type(env)));
  }
  const brox_term ite = con("ite", num);
  const brox_term plus = con("+", num);
  const brox_term backslash = con("a\\", num);
  const brox_term value = con("to_fp", num);
  const brox_term arr = con("arr", brox_get_array_type(env, num, num));
  // Here store, and extract below, are ordinary unary functions, and ite and + are integer
  // constants. The same formula also uses the real array operators, so the text must keep both
  // kinds apart.
  s = brox_make_and(env, s,
                    brox_make_equal(env, app("store", ite),
                                    brox_make_plus(env, backslash, brox_make_number(env, "1"))));
  s = brox_make_and(env, s, brox_make_equal(env, app("extract", plus), ite));
  // Reading an index just written gives the written value, so this equality holds in every model
  // and its negation makes any conjunction unsatisfiable. That survives the round trip only if the
  // real array operators come back as operators and not as user functions.
  const brox_term read_back = brox_make_equal(
      env, brox_make_array_read(env, brox_make_array_write(env, arr, ite, value), ite), value);
  const brox_term sat = brox_make_and(env, s, read_back);
  const brox_term unsat = brox_make_and(env, s, brox_make_not(env, read_back));
  // Both answers are settled before any text is written, so a different answer later points at the
  // writing or reading.
  ASSERT_EQ(answer(env, sat), 1) << error();
  ASSERT_EQ(answer(env, unsat), 0) << error();
  for (bool v1 : {false, true}) {
    for (const brox_term f : {sat, unsat}) {
      const std::string text = take(v1 ? brox_to_smtlib1(env, f) : brox_to_smtlib2(env, f));
      // A new environment for each text knows none of the symbols, so the text must declare them
      // all itself. The fixture's environment has them already and must accept the declarations
      // again.
      brox_env fresh = brox_create_env(cfg);
      for (brox_env e : {env, fresh}) {
        const brox_term back =
            v1 ? brox_from_smtlib1(e, text.c_str()) : brox_from_smtlib2(e, text.c_str());
        ASSERT_FALSE(BROX_ERROR_TERM(back)) << brox_last_error_message(e) << "\n" << text;
        EXPECT_EQ(answer(e, back), f.repr == sat.repr ? 1 : 0) << text;
      }
      brox_destroy_env(fresh);
    }
  }
}

TEST_F(SmtText, SmtLib1HasNoBooleanSort) {
  // The option has to be in the configuration before the environment is created, so the fixture's
  // environment is replaced. The destructor then releases the new one.
  brox_destroy_env(env);
  brox_set_option(cfg, "allow_bool_function_args", "true");
  env = brox_create_env(cfg);
  // The argument of p is itself Boolean, so declaring p needs a name for the Boolean sort, which
  // version 1 of the format lacks. The text writer must return null and the file writer 1.
  const brox_term f = read2("(declare-fun p (Bool) Bool)(declare-fun a () Bool)(assert (p a))");
  ASSERT_FALSE(BROX_ERROR_TERM(f)) << error();
  EXPECT_EQ(take(brox_to_smtlib1(env, f)), "<null>");
  EXPECT_EQ(error(), "SMT-LIB v1 format doesn't have an explicit Bool type");
  FILE* file = std::tmpfile();
  EXPECT_EQ(brox_to_smtlib1_file(env, f, file), 1);
  std::fclose(file);
  EXPECT_TRUE(BROX_ERROR_TERM(brox_from_smtlib1(env, "(benchmark b :formula)")));
  EXPECT_EQ(error(), "syntax error (line: 1)");
}

TEST_F(SmtText, FileFormsMatchTheTextFormsAndReportFailedWrites) {
  const brox_term f = read2("(declare-fun c () Bool)(declare-fun d () Bool)(assert (or c d))");
  FILE* file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  // This line shows that the writer continues at the file's current position instead of starting
  // over, and that the reader skips a leading comment.
  std::fputs("; mine\n", file);
  EXPECT_EQ(brox_to_smtlib2_ext_file(env, f, "QF_UF", 0, file), 0);
  // C requires a repositioning or a flush between writing and reading the same stream; rewinding
  // also brings the reader back to the first byte.
  std::rewind(file);
  EXPECT_EQ(brox_term_id(brox_from_smtlib2_file(env, file)), brox_term_id(f));
  std::fclose(file);
  file = std::tmpfile();
  EXPECT_EQ(brox_to_smtlib1_file(env, f, file), 0);
  std::rewind(file);
  EXPECT_EQ(brox_term_id(brox_from_smtlib1_file(env, file)), brox_term_id(f));
  std::fclose(file);
  // A full device takes the text into the C buffer and refuses it at the
  // flush: the writers must say so.
  FILE* full = std::fopen("/dev/full", "w");
  // Where the device does not exist the test ends as skipped, but the round trips above have
  // already been checked.
  if (full == nullptr) GTEST_SKIP() << "no /dev/full";
  char name[] = "n";
  char* names[] = {name};
  char key[] = "k";
  char value[] = "v";
  // Annotations are passed as keyword and value in alternation, two strings for each term, while
  // names are one string for each term. The arrays are writable because the interface takes char
  // pointers that are not const.
  char* pairs[] = {key, value};
  brox_term terms[] = {f};
  EXPECT_EQ(brox_to_smtlib2_file(env, f, full), -1);
  EXPECT_EQ(error(), "failure writing to the file");
  EXPECT_EQ(brox_to_smtlib2_ext_file(env, f, nullptr, 1, full), -1);
  // The version 1 file writer signals failure with 1, the version 2 writers around it with -1.
  EXPECT_EQ(brox_to_smtlib1_file(env, f, full), 1);
  EXPECT_EQ(brox_named_list_to_smtlib2_file(env, 1, names, terms, full), -1);
  EXPECT_EQ(brox_annotated_list_to_smtlib2_file(env, 1, pairs, terms, full), -1);
  std::fclose(full);
}

// A FILE whose read fails is not an empty or shorter text: every file
// reader fails with the system's reason.
TEST_F(SmtText, FileReadersReportFailedReads) {
  struct Source {
    const char* name;
    const char* message;
  };
  // /proc/self/mem fails its first read (nothing is mapped at 0); a
  // directory opens for reading and fails every read.
  const Source sources[] = {{"/proc/self/mem", "cannot read input: Input/output error"},
                            {".", "cannot read input: Is a directory"}};
  using Reader = int (*)(brox_env, FILE*);
  // Brings readers with different results, an error term or a status code, to one signature.
  // Lambdas without captures convert to the plain function pointer.
  struct Form {
    const char* what;
    Reader read;  // 0 on success
  };
  const Form forms[] = {
      {"smt2",
       [](brox_env e, FILE* f) { return BROX_ERROR_TERM(brox_from_smtlib2_file(e, f)) ? 1 : 0; }},
      {"smt1",
       [](brox_env e, FILE* f) { return BROX_ERROR_TERM(brox_from_smtlib1_file(e, f)) ? 1 : 0; }},
      {"named",
       [](brox_env e, FILE* f) {
         size_t n = 0;
         char** names = nullptr;
         brox_term* terms = nullptr;
         return brox_named_list_from_smtlib2_file(e, f, &n, &names, &terms) == 0 ? 0 : 1;
       }},
      {"annotated",
       [](brox_env e, FILE* f) {
         size_t n = 0;
         char** annotations = nullptr;
         brox_term* terms = nullptr;
         return brox_annotated_list_from_smtlib2_file(e, f, &n, &annotations, &terms) == 0 ? 0 : 1;
       }},
  };
  for (const Source& source : sources) {
    for (const Form& form : forms) {
      // Opened anew for each reader, because the error flag and position left by one failed read
      // would carry over to the next.
      FILE* file = std::fopen(source.name, "r");
      ASSERT_NE(file, nullptr) << source.name;
      EXPECT_EQ(form.read(env, file), 1) << form.what << " " << source.name;
      EXPECT_EQ(error(), source.message) << form.what << " " << source.name;
      std::fclose(file);
    }
  }
}

// One item of a list reader's result: the name, or keyword and value joined by an equals sign,
// with the id of its term.
struct Entry {
  std::string text;
  size_t term;
};

// Frees what a list reader returns.
std::vector<Entry> entries(size_t n, char** strings, brox_term* terms, size_t per_entry) {
  // per_entry is the number of strings belonging to one term: 1 for names, 2 for annotations. With
  // two annotated terms, the strings 0 and 1 belong to the first and 2 and 3 to the second, and
  // four strings are freed below.
  std::vector<Entry> out;
  for (size_t i = 0; i < n; ++i) {
    std::string text = strings[per_entry * i];
    if (per_entry == 2) text += "=" + std::string(strings[2 * i + 1]);
    out.push_back({text, brox_term_id(terms[i])});
  }
  // Everything needed has been copied by now. The strings go before the array that holds their
  // pointers.
  for (size_t i = 0; i < per_entry * n; ++i) brox_free(strings[i]);
  brox_free(strings);
  brox_free(terms);
  return out;
}

TEST_F(SmtText, NamedListsRoundTrip) {
  const brox_term f = read2("(declare-fun e () Bool)(declare-fun g () Bool)(assert (and e g))");
  const brox_term e = read2("(assert e)");
  // Starts away from 0 so that the empty list below proves the reader stores the count.
  size_t n = 99;
  char** names = nullptr;
  brox_term* terms = nullptr;
  // An empty list: the header and the assertion of true only.
  const std::string empty = take(brox_named_list_to_smtlib2(env, 0, nullptr, nullptr));
  EXPECT_EQ(empty, "(set-info :source |printed by Quendle|)\n(assert true)\n");
  ASSERT_EQ(brox_named_list_from_smtlib2(env, empty.c_str(), &n, &names, &terms), 0);
  EXPECT_EQ(n, 0u);
  EXPECT_TRUE(entries(n, names, terms, 1).empty());
  // One term with two names is defined once with both.
  char n1[] = "first";
  char n2[] = "second";
  char n3[] = "third";
  char* list[] = {n1, n2, n3};
  // e is a conjunct of f, so its annotated text lies inside that of f. This is why the name given
  // last is expected first.
  brox_term values[] = {f, f, e};
  const std::string text = take(brox_named_list_to_smtlib2(env, 3, list, values));
  EXPECT_NE(text.find(":named first :named second)"), std::string::npos) << text;
  ASSERT_EQ(brox_named_list_from_smtlib2(env, text.c_str(), &n, &names, &terms), 0) << error();
  const std::vector<Entry> got = entries(n, names, terms, 1);
  ASSERT_EQ(got.size(), 3u) << text;
  // An inner annotated term comes before the term that contains it.
  EXPECT_EQ(got[0].text, "third");
  EXPECT_EQ(got[0].term, brox_term_id(e));
  EXPECT_EQ(got[1].text, "first");
  EXPECT_EQ(got[2].text, "second");
  EXPECT_EQ(got[1].term, brox_term_id(f));
  EXPECT_EQ(got[2].term, brox_term_id(f));
  // The same name twice on one term is one entry; on two terms a reader error.
  char* twice[] = {n1, n1};
  brox_term same[] = {e, e};
  const std::string dup = take(brox_named_list_to_smtlib2(env, 2, twice, same));
  ASSERT_EQ(brox_named_list_from_smtlib2(env, dup.c_str(), &n, &names, &terms), 0) << error();
  EXPECT_EQ(entries(n, names, terms, 1).size(), 1u) << dup;
  brox_term two[] = {e, f};
  const std::string clash = take(brox_named_list_to_smtlib2(env, 2, twice, two));
  // The writer accepts one name for two different terms; the clash must surface in the reader.
  ASSERT_NE(clash, "<null>");
  EXPECT_EQ(brox_named_list_from_smtlib2(env, clash.c_str(), &n, &names, &terms), -1);
  EXPECT_NE(error().find("name `first' already used"), std::string::npos) << error();
}

TEST_F(SmtText, AnnotatedListsComeBackByTermIdAndKeepEveryKeyword) {
  const brox_term h = read2("(declare-fun h () Bool)(assert h)");
  const brox_term nh = read2("(assert (not h))");
  // The order expected below rests on this: entries come back by ascending term id, so h must
  // precede its negation although it is written second.
  ASSERT_LT(brox_term_id(h), brox_term_id(nh));
  char k1[] = "next";
  char v1[] = "1";
  char k2[] = "named";
  char v2[] = "nm";
  char k3[] = "init";
  char v3[] = "true";
  // Written with the later term first.
  char* pairs[] = {k1, v1, k2, v2, k3, v3};
  brox_term terms[] = {nh, h, nh};
  const std::string text = take(brox_annotated_list_to_smtlib2(env, 3, pairs, terms));
  size_t n = 0;
  char** strings = nullptr;
  brox_term* out = nullptr;
  ASSERT_EQ(brox_annotated_list_from_smtlib2(env, text.c_str(), &n, &strings, &out), 0) << error();
  const std::vector<Entry> got = entries(n, strings, out, 2);
  ASSERT_EQ(got.size(), 3u) << text;
  EXPECT_EQ(got[0].text, "named=nm");
  EXPECT_EQ(got[0].term, brox_term_id(h));
  // The two entries of the negation stay in the order they were given, next before init.
  EXPECT_EQ(got[1].text, "next=1");
  EXPECT_EQ(got[2].text, "init=true");
  EXPECT_EQ(got[2].term, brox_term_id(nh));
  // The named-list reader sees only the :named annotation.
  char** names = nullptr;
  // out can be reused because entries has already freed the array it pointed to.
  ASSERT_EQ(brox_named_list_from_smtlib2(env, text.c_str(), &n, &names, &out), 0);
  const std::vector<Entry> named = entries(n, names, out, 1);
  ASSERT_EQ(named.size(), 1u);
  EXPECT_EQ(named[0].text, "nm");
}

// bvsmod against its definition through bvsrem (the remainder r of the
// signed division, or r + t when r is not 0 and its sign is not t's), at
// the clause level, where the two share the divider of the magnitudes:
// never different, and not the signed remainder itself from width 2 on
// (-1 smod 2 is 1). In either order of the two operators.
TEST(EnvironmentSmt2, SignedModuloMeetsItsDefinitionAtTheClauseLevel) {
  struct Case {
    const char* assertion;
    int answer;
  };
  const Case cases[] = {
      {"(assert (distinct (bvsmod s t) ref))", 0},
      {"(assert (distinct ref (bvsmod s t)))", 0},
      {"(assert (distinct (bvsmod s t) (bvsrem s t)))", 1},
  };
  for (const Case& k : cases) {
    // Width 1 is left out because its only values are 0 and -1: the remainder is nonzero only when
    // t is 0, and then r + t is still r, so the third case would have no model. At width 2 a model
    // is s = 1, t = -2: r is 1, the signs differ, and the modulo is 1 - 2 = -1.
    for (int w = 2; w <= 6; ++w) {
      const std::string bv = "(_ BitVec " + std::to_string(w) + ")";
      // Picks the sign bit. The opening bracket is left for the user to close after the operand:
      // for width 4 this is "((_ extract 3 3) ", followed by r or t and a bracket.
      const std::string top =
          "((_ extract " + std::to_string(w - 1) + " " + std::to_string(w - 1) + ") ";
      const std::string script =
          "(declare-fun s () " + bv + ")(declare-fun t () " + bv + ")" + "(define-fun r () " + bv +
          " (bvsrem s t))" + "(define-fun ref () " + bv + " (ite (or (= r (_ bv0 " +
          std::to_string(w) + ")) (= " + top + "r) " + top + "t))) r (bvadd r t)))" + k.assertion;
      // Each round has its own environment, since s and t are declared with another width every
      // time.
      const brox_config cfg = brox_create_config();
      ASSERT_EQ(brox_set_option(cfg, "theory.bv.bit_blast_mode", "0"), 0);
      const brox_env env = brox_create_env(cfg);
      const brox_term f = brox_from_smtlib2(env, script.c_str());
      ASSERT_FALSE(BROX_ERROR_TERM(f)) << brox_last_error_message(env);
      ASSERT_EQ(brox_assert_formula(env, f), 0);
      EXPECT_EQ(brox_solve(env), k.answer) << k.assertion << " width " << w;
      brox_destroy_env(env);
      brox_destroy_config(cfg);
    }
  }
}

TEST(EnvironmentSmt2, TermsReadAndWritten) {
  brox::Configuration config;
  brox::Environment env(config, false);
  brox::TermManager* m = env.get_term_manager();
  std::istringstream decls("(declare-fun x () Int)(declare-fun a () Bool)(declare-fun b () Bool)");
  env.from_smt2_script(decls);
  const brox::Term_* sum = env.from_smt2("(+ x 1)");
  EXPECT_EQ(sum->get_type(), m->int_type);
  // Empty text reads as the empty conjunction, true. Several terms are conjoined from the left
  // starting with true, as the next check spells out. Comparing pointers is enough, because the
  // manager gives the same object for the same structure.
  EXPECT_EQ(env.from_smt2(""), m->true_term);
  const brox::Term_* a = m->make_constant(m->signature->get_symbol("a"));
  const brox::Term_* b = m->make_constant(m->signature->get_symbol("b"));
  EXPECT_EQ(env.from_smt2("a b"), m->make_and(m->make_and(m->true_term, a), b));
  EXPECT_EQ(env.from_smt2(env.to_smt2_string(sum)), sum);
  std::ostringstream out;
  // Two terms with one annotation do not pair up, so the call must throw. The empty output shows
  // that this is noticed before anything is written.
  EXPECT_THROW(env.to_smt2_script(out, {a, b}, {{"named", "n"}}), brox::Environment::error);
  EXPECT_EQ(out.str(), "");
  std::vector<const brox::Term_*> terms;
  std::vector<std::pair<std::string, std::string>> notes;
  std::istringstream script("(assert (! a :named a1))(assert (! b :named b1 :next a))");
  // Terms and notes run in parallel, one entry for each annotation: a has one and b has two, which
  // makes three.
  env.from_smt2_script(script, terms, notes);
  ASSERT_EQ(terms.size(), 3u);
  EXPECT_EQ(terms[0], a);
  EXPECT_EQ(notes[0], std::make_pair(std::string("named"), std::string("a1")));
  EXPECT_EQ(notes[2].first, "next");
}

// The empty buffer in the middle must not end the input; the stream moves on to the next one. The
// buffers are declared before the stream and so outlive it.
TEST(EnvironmentSmt2, MultiStreamReadsItsBuffersInTurn) {
  std::stringbuf first("ab");
  std::stringbuf none("");
  std::stringbuf last("c");
  brox::multi_istream in;
  in.add(&first);
  in.add(&none);
  in.add(&last);
  std::string got;
  char c;
  while (in.get(c)) got += c;
  EXPECT_EQ(got, "abc");
  EXPECT_TRUE(in.eof());
}

TEST(EnvironmentSmt2, AssertionStackDumpShowsMarkersByIndex) {
  brox::Configuration config;
  brox::Environment env(config, false);
  brox::TermManager* m = env.get_term_manager();
  const brox::Term_* a = m->make_constant(m->make_symbol("a", m->bool_type));
  env.push_backtrack_point();
  env.assert_formula(a);
  env.push_backtrack_point();
  std::ostringstream out;
  env.dump_assertion_stack(out);
  // Markers and formulas share one numbering: the first marker is at 0, a at 1 and the second
  // marker at 2, so the second shows 2 although it is only the second point. Nothing follows it,
  // which leaves the blank line.
  EXPECT_EQ(out.str(), "----- 0 -----\na\n----- 2 -----\n\n");
}

}  // namespace
