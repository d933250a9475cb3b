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

TEST(WriterRoundTrip, NondeterministicAssignmentsKeepTheirVerdicts) {
  const char* const header = "MODULE main\nVAR a : boolean; b : boolean; x : 0..3;\n";
  const char* const properties =
      "CTLSPEC EX b\nCTLSPEC AX !b\nCTLSPEC AG (a -> EX !b)\nCTLSPEC EX x = 2\n"
      "CTLSPEC AG EF x = 0\nLTLSPEC G (b -> a)\nLTLSPEC F G x = 0\nINVARSPEC x != 3\n";
  struct Case {
    const char* what;
    const char* assignments;
  } cases[] = {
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
  for (const Case& c : cases) {
    for (const char* writer : {"-obm", "-ofm"}) {
      expect_same_verdicts(std::string(header) + c.assignments + properties, c.what, writer);
    }
  }
}

TEST(WriterRoundTrip, PslPropertiesAsCommentsKeepTheModelReadable) {
  const char* const model =
      "MODULE main\nVAR a : boolean; b : boolean;\nASSIGN init(a) := TRUE; next(a) := !a;\n"
      "CTLSPEC AG (a -> AX !a)\nLTLSPEC G F b\n";
  const char* const psl[] = {
      "PSLSPEC always ((case a : b; TRUE : !b; esac));\n",
      "PSLSPEC NAME p := always (a -> next! (case b : a; TRUE : !a; esac));\n",
      "PSLSPEC AG (case a : b; TRUE : !b; esac);\nPSLSPEC always (a ? b : !b);\n",
  };
  for (const char* p : psl) {
    for (const char* writer : {"-obm", "-ofm"}) {
      expect_same_verdicts(std::string(model) + p, p, writer);
    }
  }
}

TEST(WriterRoundTrip, RandomModelsKeepTheirVerdicts) {
  constexpr unsigned kModels = 5;
  for (unsigned seed = 0; seed < kModels; ++seed) {
    for (const char* writer : {"-obm", "-ofm"}) {
      expect_same_verdicts(RandomModel(seed).text(2, 3, 1), "seed " + std::to_string(seed), writer);
    }
  }
}

}  // namespace
