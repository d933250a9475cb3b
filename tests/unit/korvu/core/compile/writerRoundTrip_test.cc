// The model writers keep every verdict: the flat and the Boolean model they
// write, read back and checked, answer every CTL, LTL and invariant
// property as the original does. Nondeterministic assignments are where
// the Boolean writer must introduce variables of its own; PSL properties,
// which the writers keep as comments only, must not make the written model
// unreadable.

#include "unit/korvu/core/batch_test_env.h"

namespace {

// The verdicts of the model (PSL properties left out: the writers do not
// keep them) and of the model written with the writer's option.
void expect_same_verdicts(const std::string& text, const std::string& what, const char* writer) {
  ScratchFile model(text);
  ScratchFile written;
  const std::vector<std::string> original =
      batch_verdicts(batch_run(model.path, {"-dcx", "-ips", writer, written.path}));
  ASSERT_FALSE(original.empty()) << what << "\n" << text;
  EXPECT_EQ(batch_verdicts(batch_run(written.path, {"-dcx"})), original)
      << writer << " " << what << "\n"
      << text << "\nwritten:\n"
      << written.text();
}

const char* const kWriters[] = {"-obm", "-ofm"};

// Models with nondeterministic assignments, each with the same properties.
struct NondeterministicCase {
  const char* what;
  const char* assignments;
};
const NondeterministicCase kNondeterministic[] = {
    {"next of a Boolean from a set",
     "ASSIGN init(a) := TRUE; init(b) := FALSE; init(x) := 0; next(b) := {FALSE, a};\n"},
    {"initial values from sets",
     "ASSIGN init(a) := {TRUE, FALSE}; init(b) := {FALSE, a}; init(x) := {1, 2};\n"},
    {"next of a range variable from a set",
     "ASSIGN init(x) := 0; next(x) := {0, (x + 1) mod 4}; next(a) := {a, !a};\n"},
    {"an invariant assignment from a set", "ASSIGN b := {a, FALSE}; next(x) := {x, 1};\n"},
    {"sets under a condition",
     "ASSIGN next(b) := case a : {TRUE, FALSE}; TRUE : !b; esac;\n"
     "next(x) := case b : {2, 3}; TRUE : 0; esac;\n"},
    {"fair choices", "ASSIGN next(b) := {TRUE, FALSE}; next(a) := {b, !b};\nFAIRNESS b\n"},
};

class NondeterministicRoundTrip : public ::testing::TestWithParam<const char*> {};

TEST_P(NondeterministicRoundTrip, KeepsTheVerdicts) {
  for (const NondeterministicCase& c : kNondeterministic) {
    expect_same_verdicts(
        std::string("MODULE main\nVAR a : boolean; b : boolean; x : 0..3;\n") + c.assignments +
            "CTLSPEC EX b\nCTLSPEC AX !b\nCTLSPEC AG (a -> EX !b)\nCTLSPEC EX x = 2\n"
            "CTLSPEC AG EF x = 0\nLTLSPEC G (b -> a)\nLTLSPEC F G x = 0\nINVARSPEC x != 3\n",
        c.what, GetParam());
  }
}

INSTANTIATE_TEST_SUITE_P(Writers, NondeterministicRoundTrip, ::testing::ValuesIn(kWriters));

// PSL properties printed over several lines, plain, named, branching.
const char* const kPsl[] = {
    "PSLSPEC always ((case a : b; TRUE : !b; esac));\n",
    "PSLSPEC NAME p := always (a -> next! (case b : a; TRUE : !a; esac));\n",
    "PSLSPEC AG (case a : b; TRUE : !b; esac);\nPSLSPEC always (a ? b : !b);\n",
};

class PslCommentRoundTrip : public ::testing::TestWithParam<const char*> {};

TEST_P(PslCommentRoundTrip, KeepsTheModelReadable) {
  for (const char* psl : kPsl) {
    expect_same_verdicts(std::string("MODULE main\nVAR a : boolean; b : boolean;\n"
                                     "ASSIGN init(a) := TRUE; next(a) := !a;\n"
                                     "CTLSPEC AG (a -> AX !a)\nLTLSPEC G F b\n") +
                             psl,
                         psl, GetParam());
  }
}

INSTANTIATE_TEST_SUITE_P(Writers, PslCommentRoundTrip, ::testing::ValuesIn(kWriters));

// Constant arrays, of an array type written in place, of a variable's
// type and of a word array whose elements are separate variables, become
// their elements in the written models.
const char* const kConstantArrays[] = {
    "VAR x : 0..3; a : array 1..3 of 0..7;\n"
    "DEFINE d := CONSTARRAY(array 0..3 of 0..7, 5);\n"
    "ASSIGN init(a) := CONSTARRAY(typeof(a), 2); next(a) := WRITE(a, 2, x);\n"
    "INVARSPEC d[x] = 5\nINVARSPEC x > 0 -> a[x] = 2\nCTLSPEC AG EF a[2] = 3\n"
    "LTLSPEC G (a[1] = 2 & a[3] = 2)\n",
    "VAR m : array word[2] of 0..7; i : unsigned word[2];\n"
    "ASSIGN init(m) := CONSTARRAY(typeof(m), 6); next(m) := WRITE(m, i, 7);\n"
    "INVARSPEC READ(m, i) = 6\nLTLSPEC G (READ(m, 0ud2_3) = 6 | READ(m, 0ud2_3) = 7)\n"
    "CTLSPEC EF READ(m, 0ud2_0) = 7\n",
};

class ConstantArrayRoundTrip : public ::testing::TestWithParam<const char*> {};

TEST_P(ConstantArrayRoundTrip, KeepsTheVerdicts) {
  for (const char* model : kConstantArrays) {
    expect_same_verdicts(std::string("MODULE main\n") + model, model, GetParam());
  }
}

INSTANTIATE_TEST_SUITE_P(Writers, ConstantArrayRoundTrip, ::testing::ValuesIn(kWriters));

class RandomRoundTrip : public ::testing::TestWithParam<const char*> {};

TEST_P(RandomRoundTrip, KeepsTheVerdicts) {
  for (unsigned seed = 0; seed < 6; ++seed) {
    expect_same_verdicts(RandomModel(seed).text(2, 3, 1), "seed " + std::to_string(seed),
                         GetParam());
  }
}

INSTANTIATE_TEST_SUITE_P(Writers, RandomRoundTrip, ::testing::ValuesIn(kWriters));

}  // namespace
