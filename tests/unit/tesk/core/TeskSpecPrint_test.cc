// Contract models written back in kyv: printing, reading and printing again
// gives the same text; the information summary; the model with its
// guarantees split into conjuncts.
#include <sys/stat.h>

#include <fstream>
#include <sstream>
#include <string>

#include "korvu/core/compile/compileUtil.h"
#include "korvu/core/utils/util.h"
#include "tabri/core/node/tabriNode.h"
#include "tesk/core/TeskValidationProp.h"
#include "tesk_compile_env.h"

namespace {

// The helpers here work with state kept by the base fixture: a successful compile() leaves its
// specification in spec, and errors() and output() return what was reported. A text kept in a
// std::string therefore stays usable after the next compile() has changed spec.
class TeskSpecPrintTest : public TeskCompileTest {
 protected:
  // Writes the specification to an anonymous temporary file and returns its text. The file must be
  // drained before fclose, because closing a tmpfile also deletes it.
  std::string printed(TeskSpec_ptr s) {
    FILE* file = tmpfile();
    TeskSpec_print(s, file);
    std::string text = drain(file);
    fclose(file);
    return text;
  }
  // If the file can't be opened, nothing is copied and the result is an empty string, so a missing
  // file shows up as a failed search in the caller and not as an error here.
  std::string file_text(const std::string& name) {
    std::ifstream in(name);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
};

// A leaf component that the texts below append as their last declaration, to serve the
// subcomponents of type A. It is wrapped in std::string where it is appended, since two character
// pointers can't be joined with +.
const char* const kTeskSpecPrintLeaf =
    "COMPONENT A\nINTERFACE\n  INPUT PORT x : boolean;\n  OUTPUT PORT y : boolean;\n"
    "  CONTRACT ka assume: TRUE; guarantee: always (y = x);\n";

// The first printed text is the reference, not the source: printing may respell the input, but
// reading that output and printing it again must change nothing more.
TEST_F(TeskSpecPrintTest, PrintReadPrintGivesTheSameText) {
  // Each row is a complete model for one group of constructs. In the parametric row a and c take N
  // = 1 and b takes N = 2, so Cell is needed in two sizes, and b.p[1] is in range only for the
  // larger one.
  const struct {
    const char* what;
    std::string text;
  } cases[] = {
      {"port types",
       "@requires discrete-time\n"
       "COMPONENT main system INTERFACE\n"
       "  INPUT PORT b : boolean; OUTPUT PORT n : integer; OUTPUT PORT r : real;\n"
       "  OUTPUT PORT s : 0..3; OUTPUT PORT c : {red, green}; OUTPUT PORT w : unsigned word[4];\n"
       "  OUTPUT PORT sw : signed word[3]; z : boolean;\n"
       "  INPUT PORT arr : array 0..2 of boolean; INPUT PORT e : event;\n"
       "  PARAMETER p : integer; PARAMETER f : integer * boolean -> real;\n"
       "  DEFINE d := b & e;\n"
       "  CONTRACT k assume: always b; guarantee: always (n > p & d);\n"
       "  ASSERTION NAME g := always (r >= 0);\n"},
      {"operations",
       "COMPONENT system INTERFACE\n"
       "REFINEMENT SUB c : Client; SUB s : Server; CONNECTION c.get := s.get;\n"
       "COMPONENT Client INTERFACE REQUIRED OPERATION get(IN a : boolean) : boolean;\n"
       "COMPONENT Server INTERFACE PROVIDED OPERATION get(IN a : boolean) : boolean;\n"},
      {"refinement",
       "COMPONENT system INTERFACE INPUT PORT i : boolean; OUTPUT PORT o : boolean;\n"
       "  CONTRACT k assume: TRUE; guarantee: always (o = i);\n"
       "REFINEMENT SUB a : A; SUB b : A; DEFINE m := a.y;\n"
       "  CONNECTION a.x := i; CONNECTION b.x := m; CONNECTION o := b.y;\n"
       "  CONSTRAINT always (a.x -> i);\n"
       "  CONTRACT k REFINEDBY a.ka, b.ka;\n"
       "  ASSERTION NAME chain := always (o = i);\n" +
           std::string(kTeskSpecPrintLeaf)},
      {"asynchronous",
       "COMPONENT system INTERFACE INPUT PORT i : boolean; OUTPUT PORT o : boolean;\n"
       "ASYNC REFINEMENT SUB a : A; CONNECTION a.x := i; CONNECTION o := a.y;\n" +
           std::string(kTeskSpecPrintLeaf)},
      {"behaviour",
       "COMPONENT system INTERFACE INPUT PORT i : boolean; OUTPUT PORT o : boolean;\n"
       "REFINEMENT VAR v : boolean; VAR n : 0..2; INIT v; INVAR n < 2; TRANS next(v) = i;\n"
       "  FAIRNESS v; CONNECTION o := v;\n"},
      {"validation properties",
       "COMPONENT system INTERFACE INPUT PORT i : boolean; OUTPUT PORT o : boolean;\n"
       "  CONTRACT k assume: always i; guarantee: always o;\n"
       "REFINEMENT SUB a : A; CONNECTION a.x := i; CONNECTION o := a.y;\n"
       "  ASSERTION NAME r := always (o -> i);\n"
       "  CONSISTENCY NAME c := k.ASSUMPTION, a.ka.GUARANTEE, r;\n"
       "  POSSIBILITY NAME p := F o GIVEN a.ka.GUARANTEE;\n"
       "  ENTAILMENT NAME e := always (o = i) BY a.ka.GUARANTEE, k.ASSUMPTION;\n" +
           std::string(kTeskSpecPrintLeaf)},
      {"instantiated parametric",
       "COMPONENT system INTERFACE OUTPUT PORT o : boolean;\n"
       "  CONTRACT k assume: TRUE; guarantee: always o;\n"
       "REFINEMENT SUB a : Cell; SUB b : Cell; SUB c : Cell;\n"
       "  CONNECTION a.N := 1; CONNECTION b.N := 2; CONNECTION c.N := 1;\n"
       "  CONNECTION o := a.p[0] & b.p[1] & c.p[0];\n"
       "  CONTRACT k REFINEDBY a.kt, b.kt, c.kt;\n"
       "COMPONENT Cell INTERFACE PARAMETER N : integer; OUTPUT PORT p : array N of boolean;\n"
       "  CONTRACT kt assume: TRUE; guarantee: always p[0];\n"},
  };
  for (const auto& c : cases) {
    // An ASSERT ends the whole test, so the rows after a model that doesn't compile are not tried.
    // The messages on the right are evaluated only on failure.
    ASSERT_NE(compile(c.text), nullptr) << c.what << "\n" << errors();
    const std::string first = printed(spec);
    // Called for its effect, with the result dropped: it takes away what the first compile
    // reported, so that a failure on the next line shows the messages of the second one.
    errors();
    ASSERT_NE(compile(first), nullptr) << c.what << "\n" << first << errors();
    // By now spec comes from the printed text, so this compares the second printing with the
    // first.
    EXPECT_EQ(printed(spec), first) << c.what;
  }
}

// The reader's forms of min, max and abs are written as the calls, which
// read back to the same forms; a choice of any other shape stays a choice
// (the old form of abs, x >= 0 ? x : -x, reads back otherwise than abs(x)).
// Forty nested calls are written once each, not once per path.
TEST_F(TeskSpecPrintTest, MinMaxAndAbsAreWrittenAsCalls) {
  std::string chain = "i";
  // Builds the nested calls from the inside out: k = 0 gives max(i, j), k = 1 gives min(max(i, j),
  // j), and k = 39 puts a min outermost. Each step adds 8 characters, so the chain is 321
  // characters long.
  for (int k = 0; k < 40; ++k) chain = std::string(k % 2 == 0 ? "max(" : "min(") + chain + ", j)";
  // The last row holds choices that do have the shape of a call: i < j ? j : i picks the larger
  // value, so it comes back as max(i, j). The row before it ends in 2 where min would need j, so
  // it must stay a choice.
  const struct {
    const char* formula;
    const char* written;  // in the written text
    const char* absent;   // not in it, or null
  } cases[] = {
      {"max(i, j) = min(i, (j + 1))", "max(i, j) = min(i, (j + 1))", "?"},
      {"abs((i - j)) >= 0 & abs(w) = w", "abs((i - j)) >= 0 & abs(w) = w", "?"},
      {"min((v[0]), (-1)) <= i", "min((v[0]), (-1)) <= i", "?"},
      {"(i >= 0 ? i : -i) >= 0", "?", "abs"},
      {"(i < j ? i : 2) = i", "?", "min"},
      {"(i < j ? j : i) = (i < j ? i : j)", "max(i, j) = min(i, j)", "?"},
  };
  // The formula is placed inside always ( ... ), so it must be boolean and may use only i, j, the
  // array v and the word w declared here.
  const auto model = [](const std::string& formula) {
    return "COMPONENT system INTERFACE INPUT PORT i : -3..3; INPUT PORT j : -3..3;\n"
           "  INPUT PORT v : array 2 of -3..3; INPUT PORT w : unsigned word[4];\n"
           "  CONTRACT k assume: TRUE; guarantee: always (" +
           formula + ");\n";
  };
  for (const auto& c : cases) {
    ASSERT_NE(compile(model(c.formula)), nullptr) << c.formula << "\n" << errors();
    const std::string first = printed(spec);
    EXPECT_NE(first.find(c.written), std::string::npos) << c.written << " not in\n" << first;
    if (c.absent != nullptr) {
      // The search covers the whole printed model, not just the formula. A port or contract whose
      // name contained "min" or "abs" would make this check fail for the wrong reason.
      EXPECT_EQ(first.find(c.absent), std::string::npos) << c.absent << " in\n" << first;
    }
    ASSERT_NE(compile(first), nullptr) << first << errors();
    EXPECT_EQ(printed(spec), first) << c.formula;
  }
  // The chain is an integer term, so it is compared with i to give the boolean formula the model
  // needs.
  ASSERT_NE(compile(model(chain + " = i")), nullptr) << errors();
  const std::string nested = printed(spec);
  // The message is cut to 2000 characters, because a printer that repeated operands would produce
  // an enormous text here.
  EXPECT_NE(nested.find(chain), std::string::npos) << nested.substr(0, 2000);
  // A choice names each operand twice, so writing 40 nested calls as choices would double the text
  // at every level. With the 321 characters of the chain, 2000 leaves ample room for the rest of
  // the model.
  EXPECT_LT(nested.size(), 2000u);
}

// The instantiation commands write a specification compiled only in part,
// before its refinement variables are in its symbol table: the variables are
// written as declared, enumerations in their own order, and read back.
TEST_F(TeskSpecPrintTest, PartiallyCompiledBehaviourKeepsItsVariables) {
  // The variables cover the types whose spelling can change: ranges, enumerations, words, an array
  // whose indices start at 1, and an array given only by its size.
  const std::string text =
      "COMPONENT system INTERFACE INPUT PORT i : boolean;\n"
      "REFINEMENT VAR v : boolean; VAR n : 0..3; VAR e : {red, green, blue};\n"
      "  VAR w : unsigned word[4]; VAR ar : array 1..2 of {p, q}; VAR b : array (3) of boolean;\n"
      "  INIT v & n = 0 & e = red & ar[1] = p & b[2]; TRANS next(v) = i;\n";
  node_ptr parsed = nullptr;
  // The parser returns 0 on success and hands the tree back through parsed. compile() is bypassed
  // here because the test needs the state after the partial step alone.
  ASSERT_EQ(TeskParser_ReadKYVFromString(env, text.c_str(), false, &parsed), 0) << errors();
  // The result goes into the fixture's spec, as compile() would leave it, so the later lines can
  // print it in the same way.
  spec = TeskCompile_compile_partial(TeskSpec_create(env), parsed);
  ASSERT_NE(spec, nullptr) << errors();
  const std::string partial = printed(spec);
  // Some spellings differ from the source but mean the same: unsigned word[4] becomes word[4], and
  // array (3) becomes array 0 .. 2. The array over 1..2 must keep its lower bound, since the INIT
  // formula refers to ar[1].
  for (const char* var :
       {"VAR v: boolean;", "VAR n: 0 .. 3;", "VAR e: {red, green, blue};", "VAR w: word[4];",
        "VAR ar: array 1 .. 2 of {p, q};", "VAR b: array 0 .. 2 of boolean;"}) {
    EXPECT_NE(partial.find(var), std::string::npos) << var << " not in\n" << partial;
  }
  ASSERT_NE(compile(partial), nullptr) << partial << errors();
  // The partial text isn't compared with the original directly. Both are compiled in full and the
  // two printings are compared, which is why partial has to be compiled again after this line has
  // replaced spec.
  ASSERT_NE(compile(text), nullptr) << errors();
  const std::string whole = printed(spec);
  ASSERT_NE(compile(partial), nullptr);
  EXPECT_EQ(printed(spec), whole);
}

// With the extended layer's printers, as the program has them: they write
// "at next", "at last" and intervals open above in the model language
// ("@F~", "@O~", "[l,+oo)"), which the kyv reader refuses.
class TeskSpecPrintExtendedTest : public TeskSpecPrintTest {
 protected:
  // Replaces the base environment with one that has the extended packages. The core data is set up
  // before the environment is created, and the packages are initialised last, in that environment.
  KorvuEnv_ptr create_env() override {
    KorvuCore_init_data();
    KorvuEnv_ptr e = KorvuEnv_create();
    // Each row pairs a package's init function with its quit function. The table is static, so it
    // stays valid after this method returns.
    static FP_V_E funs[][2] = {{TabriNodePkg_init, TabriNodePkg_quit},
                               {TranscendentalNormalizerPkg_init, TranscendentalNormalizerPkg_quit},
                               {TranscendentalPrinterPkg_init, TranscendentalPrinterPkg_quit},
                               {Hreltl_Init, Hreltl_Quit},
                               {TeskPkg_Init, TeskPkg_Quit}};
    // The array is passed as a pointer, so the 5 is the only thing that tells the callee how many
    // rows there are. It must change whenever a row is added or removed.
    KorvuCore_init(e, funs, 5);
    return e;
  }
};

// The kyv writer spells them in kyv, and the printer keeps the model
// language outside the writer.
TEST_F(TeskSpecPrintExtendedTest, TimedOperatorsAreWrittenInKyvWords) {
  set(TESK_DISCRETE_TIME, false);
  set(TESK_TIMED, true);
  // The upper bound is given both as +oo and as inf; the expected text below has the single
  // spelling +oo.
  ASSERT_NE(compile("COMPONENT system INTERFACE INPUT PORT a : boolean; INPUT PORT b : boolean;\n"
                    "  CONTRACT k assume: G (a at next b) & (b at last (a | b));\n"
                    "    guarantee: G [1, +oo] (a & b) & F [2, inf] b & H [0, +oo] a &\n"
                    "      O [1, +oo] (a -> b) & (a U [1, +oo] b) & G [0, 3] b;\n"),
            nullptr)
      << errors();
  const std::string first = printed(spec);
  // The second pattern includes the closing parenthesis on purpose: "+oo]" is the kyv form and
  // must appear, while "+oo)" belongs to the model language.
  for (const char* model_form : {"@", "+oo)"}) {
    EXPECT_EQ(first.find(model_form), std::string::npos) << model_form << " in\n" << first;
  }
  // Intervals are written without a space after the comma, and U puts parentheses around each
  // operand as well as around the whole.
  for (const char* kyv_form :
       {"(a at next b)", "(b at last (a | b))", " G [1,+oo] (a & b)", " F [2,+oo] b",
        " H [0,+oo] a", " O [1,+oo] (a -> b)", "((a) U [1,+oo] (b))", " G [0,3] b"}) {
    EXPECT_NE(first.find(kyv_form), std::string::npos) << kyv_form << " not in\n" << first;
  }
  ASSERT_NE(compile(first), nullptr) << first << errors();
  EXPECT_EQ(printed(spec), first);
  // The specification is now the one read back from the printed text. Its assumption is printed
  // directly with the environment's own printer, which must still give the model form after the
  // kyv writer has run.
  TeskContract_ptr k = TeskComponent_get_contract(TeskSpec_get_system(spec), sym_intern(env, "k"));
  ASSERT_NE(k, nullptr);
  char* model = sprint_node(node_env_wff_printer(env), TeskContract_get_assumption(k));
  // An EXPECT is used so that a failure still reaches the FREE below; the string belongs to this
  // test.
  EXPECT_NE(std::string(model).find("@F~"), std::string::npos) << model;
  FREE(model);
}

// A bound that instantiation turns into arithmetic (n + 1 with n = 2 is
// 2 + 1) is taken by an interval only in parentheses: the written text must
// read back and print the same.
TEST_F(TeskSpecPrintExtendedTest, ArithmeticIntervalBoundsReadBack) {
  set(TESK_DISCRETE_TIME, false);
  set(TESK_TIMED, true);
  // The arithmetic is written out in the model, so no parametric component is needed to get such
  // bounds.
  ASSERT_NE(compile("COMPONENT system INTERFACE\n"
                    "  INPUT PORT a : boolean; INPUT PORT b : boolean;\n"
                    "  CONTRACT k assume: TRUE;\n"
                    "    guarantee: F [0, (2 + 1)] b & G [(3 - 1), 4] a & H [(2 * 2), +oo] a &\n"
                    "      (a U [0, (2 + 2)] b) & (a S [(1 + 0), +oo] b) & O [0, 2] b;\n"),
            nullptr)
      << errors();
  const std::string first = printed(spec);
  // The sums are kept as written and not folded, so (2 + 1) doesn't become 3. Plain numbers and
  // +oo get no parentheses.
  for (const char* kyv_form :
       {" F [0,(2 + 1)] b", " G [(3 - 1),4] a", " H [(2 * 2),+oo] a", "((a) U [0,(2 + 2)] (b))",
        "((a) S [(1 + 0),+oo] (b))", " O [0,2] b"}) {
    EXPECT_NE(first.find(kyv_form), std::string::npos) << kyv_form << " not in\n" << first;
  }
  ASSERT_NE(compile(first), nullptr) << first << errors();
  EXPECT_EQ(printed(spec), first);
}

// Pins the exact layout, which the read-back tests can't do: they would accept any spelling that
// stays the same from one printing to the next.
TEST_F(TeskSpecPrintTest, LinesOfTheText) {
  ASSERT_NE(compile("COMPONENT system INTERFACE INPUT PORT i : boolean; OUTPUT PORT o : boolean;\n"
                    "ASYNC REFINEMENT SUB a : A; CONNECTION a.x := i; CONNECTION o := a.y;\n"
                    "COMPONENT A INTERFACE INPUT PORT x : boolean; OUTPUT PORT y : boolean;\n"
                    "  INPUT PORT e : event; INPUT PORT v : array 0..1 of boolean;\n"),
            nullptr)
      << errors();
  // Three line breaks follow each INTERFACE and REFINEMENT section. Component A gets an empty
  // REFINEMENT section although its source has none, and its array 0..1 is written by size as
  // array(2).
  EXPECT_EQ(printed(spec),
            "COMPONENT system\n"
            "INTERFACE\n"
            "INPUT PORT i: boolean;\n"
            "OUTPUT PORT o: boolean;\n"
            "\n\n\n"
            "ASYNC REFINEMENT\n"
            "SUB a: A;\n"
            "CONNECTION a.x := i;\n"
            "CONNECTION o := a.y;\n"
            "\n\n\n"
            "COMPONENT A\n"
            "INTERFACE\n"
            "INPUT PORT x: boolean;\n"
            "OUTPUT PORT y: boolean;\n"
            "INPUT PORT e: event;\n"
            "INPUT PORT v: array(2) of boolean;\n"
            "\n\n\n"
            "REFINEMENT\n"
            "\n\n\n");
  set(TESK_DISCRETE_TIME, false);
  set(TESK_TIMED, true);
  ASSERT_NE(compile("@requires timed-domain\nCOMPONENT main system INTERFACE OUT o : boolean;\n"),
            nullptr)
      << errors();
  // rfind with position 0 can match only at the start, so this is a prefix test. It also shows
  // that OUT is written out as OUTPUT PORT and that the @requires line doesn't come first.
  EXPECT_EQ(printed(spec).rfind("COMPONENT main system\nINTERFACE\nOUTPUT PORT o: boolean;\n", 0),
            0u);
}

TEST_F(TeskSpecPrintTest, InformationCountsTypesInstancesAndChecks) {
  // The instances are system, a, b, b.p and b.q, which makes 5; a, b.p and b.q are the 3 leaves.
  // The 4 contracts are k, k2, ka and kb, and as ka occurs in three instances there are 6 contract
  // instances.
  ASSERT_NE(compile("COMPONENT system INTERFACE INPUT PORT i : boolean; OUTPUT PORT o : integer;\n"
                    "  OUTPUT PORT s : 0..3; OUTPUT PORT c : {red, green};\n"
                    "  CONTRACT k assume: TRUE; guarantee: always (o > 0);\n"
                    "  CONTRACT k2 assume: TRUE; guarantee: always i;\n"
                    "REFINEMENT SUB a : A; SUB b : B;\n"
                    "  CONNECTION a.x := i; CONNECTION b.x := a.y; CONNECTION o := 1;\n"
                    "  CONNECTION s := 0; CONNECTION c := red;\n"
                    "  CONTRACT k REFINEDBY a.ka, b.kb;\n"
                    "COMPONENT B INTERFACE INPUT PORT x : boolean; OUTPUT PORT y : boolean;\n"
                    "  INPUT PORT e : event; CONTRACT kb assume: TRUE; guarantee: always y;\n"
                    "REFINEMENT SUB p : A; SUB q : A; CONNECTION p.x := x; CONNECTION q.x := e;\n"
                    "  CONNECTION y := p.y & q.y;\n" +
                    std::string(kTeskSpecPrintLeaf)),
            nullptr)
      << errors();
  TeskSpec_print_info(spec);
  // Variables are counted once per component type: the 5 booleans are i in system and x and y in
  // both A and B. Counted per instance there would be 9. The integer port o makes the model
  // infinite state.
  EXPECT_EQ(output(),
            "\nKYV information:\n"
            "The model is infinite state\n"
            "Number of components: 3\n"
            "Number of component instances: 5\n"
            "Number of leaf instances: 3\n"
            "Number of checks: 3\n"
            "Number of contracts: 4\n"
            "Number of contracts instances: 6\n"
            "Number of variables:\n"
            "continuous: 0\n"
            "real: 0\n"
            "integer: 1\n"
            "array: 0\n"
            "twodots: 1\n"
            "enumerative: 1\n"
            "event: 1\n"
            "boolean: 5\n"
            "not handled: 0\n"
            "\n");
}

TEST_F(TeskSpecPrintTest, GuaranteesSplitIntoConjunctsInTmpKyv) {
  // Contract c has three conjuncts, the last a disjunction that must stay whole. Contract u has
  // only one, and is still renamed to u_1.
  ASSERT_NE(
      compile(
          "COMPONENT system INTERFACE INPUT PORT i : boolean; OUTPUT PORT o : boolean;\n"
          "  CONTRACT c assume: always i; guarantee: always o & F i & (o | i);\n"
          "  CONTRACT u assume: TRUE; guarantee: always o;\n"
          "REFINEMENT SUB a : A; CONNECTION a.x := i; CONNECTION o := a.y;\n"
          "  CONTRACT c REFINEDBY a.ka;\n"
          "  ENTAILMENT NAME e := !u.GUARANTEE BY c.ASSUMPTION, c.GUARANTEE, a.ka.GUARANTEE;\n" +
          std::string(kTeskSpecPrintLeaf)),
      nullptr)
      << errors();
  // The name is added to the fixture's scratch list before the file is written, so it is already
  // there if an ASSERT ends the test early.
  scratch.push_back("tmp.kyv");
  ASSERT_EQ(TeskSpec_print_model_tl_contracts_guarantee_conjucts_splitted(spec), 0);
  const std::string text = file_text("tmp.kyv");
  // Each part repeats the full assumption and the refinement of c. In the entailment c.GUARANTEE
  // expands to all three parts, while c.ASSUMPTION needs only c_1, because the parts share one
  // assumption.
  for (const char* line : {"CONTRACT c_1\nassume:\n G i;\nguarantee:\n G o;\n",
                           "CONTRACT c_2\nassume:\n G i;\nguarantee:\n F i;\n",
                           "CONTRACT c_3\nassume:\n G i;\nguarantee:\n(o | i);\n", "CONTRACT u_1\n",
                           "CONTRACT c_1 REFINEDBY a.ka;\n", "CONTRACT c_2 REFINEDBY a.ka;\n",
                           "CONTRACT c_3 REFINEDBY a.ka;\n",
                           // The references follow the contracts into their parts.
                           "ENTAILMENT NAME e := !u_1.GUARANTEE BY c_1.ASSUMPTION, c_1.GUARANTEE, "
                           "c_2.GUARANTEE, c_3.GUARANTEE, a.ka.GUARANTEE;\n"}) {
    EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
  }
  // Only a.ka refines c, so a comma after it would mean that some part had gathered more than its
  // own list.
  EXPECT_EQ(text.find("REFINEDBY a.ka, "), std::string::npos);
  // Contract u has no REFINEDBY in the source, and its part must not gain one.
  EXPECT_EQ(text.find("CONTRACT u_1 REFINEDBY"), std::string::npos);
  EXPECT_NE(TeskComponent_get_contract(TeskSpec_get_system(spec), sym_intern(env, "c")), nullptr);
  // The specification split keeps its own properties as they were.
  TeskValidationProp_ptr kept = TeskComponent_get_validation_prop(TeskSpec_get_system(spec), "e");
  ASSERT_NE(kept, nullptr);
  // The three are the references after BY as they were declared. Had the split changed this
  // specification, there would be five, as in the written text.
  EXPECT_EQ(Olist_get_size(TeskValidationProp_get_props(kept)), 3);
  remove("tmp.kyv");
  // A directory of the same name makes opening for writing fail whatever the user's permissions.
  // The file has to be removed first, since mkdir fails on an existing name.
  ASSERT_EQ(mkdir("tmp.kyv", 0700), 0);
  // This failure is raised through the error manager and not returned as a code, so the call is
  // wrapped in protect, which gives false when its body ends in an error.
  EXPECT_FALSE(ErrorMgr_protect(node_env_error_mgr(env), [&] {
    TeskSpec_print_model_tl_contracts_guarantee_conjucts_splitted(spec);
  }));
  // The comparison is exact, so nothing may have been left unread in the error stream by the steps
  // before. The last part is the system's own text for the failed open.
  EXPECT_EQ(errors(), "Error: unable to open file \"tmp.kyv\" for writing: Is a directory\n");
  rmdir("tmp.kyv");
  // Takes the name off the list once the directory is gone. This relies on tmp.kyv still being the
  // last entry added.
  scratch.pop_back();
}

}  // namespace
