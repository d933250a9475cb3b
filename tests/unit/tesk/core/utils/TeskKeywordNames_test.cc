// The refusal of kyv names that the languages the models are written in
// take for keywords: each language knows its scanner's keywords, every kind
// of name is looked at, and only the components written count.
#include <string>

#include "korvu/core/compile/compileUtil.h"
#include "korvu/core/parser/parser.h"
#include "senvil/core/hreltl/Hreltl.h"
#include "senvil/core/parser/SenvilParser.h"
#include "tesk/core/utils/TeskKeywordNames.h"
#include "unit/scanner_words.h"
#include "unit/tesk/core/tesk_compile_env.h"

namespace {

// Takes the words from the scanner sources themselves, so a keyword added to a scanner but not to
// its is_keyword function fails here.
TEST(TeskKeywordWords, EveryHybridScannerKeywordIsKnown) {
  const struct {
    const char* scanner;
    bool (*is_keyword)(const char*);
  } languages[] = {{"senvil/core/hreltl/parser/hreltl_input.l", Hreltl_is_keyword},
                   {"senvil/core/parser/zemo_input.l", SenvilParser_is_zemo_keyword}};
  for (const auto& language : languages) {
    const std::vector<std::string> words = scanner_words(language.scanner);
    // Guards the loop below: if the reader found no words in the file, the loop would check
    // nothing and still pass.
    ASSERT_GT(words.size(), 40u) << language.scanner;
    for (const std::string& word : words) {
      EXPECT_TRUE(language.is_keyword(word.c_str())) << language.scanner << ": " << word;
    }
    // The other direction: a function that answered true to everything would pass the loop above,
    // so some ordinary names must be refused as keywords by both languages.
    for (const char* name : {"req", "Self", "processor", "time", "e"}) {
      EXPECT_FALSE(language.is_keyword(name)) << language.scanner << ": " << name;
    }
  }
}

class TeskKeywordNamesTest : public TeskCompileTest {};

// One keyword per kind of name, and each in a leaf below the system.
const char* const kLeaf =
    "COMPONENT Leaf INTERFACE INPUT PORT i : boolean; OUTPUT PORT o : boolean;\n";

// Each case is one specification, the language it is to be written in and the start of the
// expected message. The pairs matter as much as the single cases: time is accepted for SMV and
// refused for SMV_TIMED, and self is refused for SMV but accepted for HRELTL. A null component is
// passed, unlike in the tests below, which name the one to start from.
TEST_F(TeskKeywordNamesTest, EveryKindOfNameIsLookedAt) {
  const struct {
    const char* spec;
    TeskModelLanguage language;
    const char* message;  // "" when the names are all fine
  } cases[] = {
      {"COMPONENT system INTERFACE INPUT PORT process : boolean;\n", TeskModelLanguage::SMV,
       "Error: port 'process' of component 'system' is named with the SMV keyword 'process'"},
      {"COMPONENT system INTERFACE OUTPUT PORT mode : {idle, self};\n", TeskModelLanguage::SMV,
       "Error: value 'self' of component 'system' is named with the SMV keyword 'self'"},
      {"COMPONENT system INTERFACE PARAMETER E : boolean;\n", TeskModelLanguage::SMV,
       "Error: parameter 'E' of component 'system' is named with the SMV keyword 'E'"},
      {"COMPONENT system INTERFACE INPUT PORT i : boolean; DEFINE xnor := i;\n",
       TeskModelLanguage::SMV,
       "Error: define 'xnor' of component 'system' is named with the SMV keyword 'xnor'"},
      {"COMPONENT system INTERFACE INPUT PORT i : boolean;\n"
       "REFINEMENT SUB ASSIGN : Leaf; CONNECTION ASSIGN.i := i;\n",
       TeskModelLanguage::SMV,
       "Error: subcomponent 'ASSIGN' of component 'system' is named with the SMV keyword "
       "'ASSIGN'"},
      {"COMPONENT system INTERFACE INPUT PORT i : boolean;\n"
       "REFINEMENT SUB l : MODULE; CONNECTION l.i := i;\n"
       "COMPONENT MODULE INTERFACE INPUT PORT i : boolean;\n",
       TeskModelLanguage::SMV, "Error: component 'MODULE' is named with the SMV keyword 'MODULE'"},
      // A leaf's port, seen first through the system's name for it.
      {"COMPONENT system INTERFACE INPUT PORT i : boolean;\n"
       "REFINEMENT SUB l : Relay; CONNECTION l.init := i;\n"
       "COMPONENT Relay INTERFACE INPUT PORT init : boolean;\n",
       TeskModelLanguage::HRELTL,
       "Error: port 'l.init' of component 'system' is named with the HRELTL keyword 'init'"},
      // Keywords of one language are names in another.
      {"COMPONENT system INTERFACE INPUT PORT self : boolean; OUTPUT PORT process : boolean;\n",
       TeskModelLanguage::HRELTL, ""},
      {"COMPONENT system INTERFACE INPUT PORT time : boolean;\n", TeskModelLanguage::SMV, ""},
      {"COMPONENT system INTERFACE INPUT PORT time : boolean;\n", TeskModelLanguage::SMV_TIMED,
       "Error: port 'time' of component 'system' is named with the SMV keyword 'time'"},
      {"COMPONENT system INTERFACE INPUT PORT FLOW : boolean;\n", TeskModelLanguage::ZEMO,
       "Error: port 'FLOW' of component 'system' is named with the zemo keyword 'FLOW'"},
  };
  for (const auto& c : cases) {
    // The Leaf component is appended to every specification so that a case may instantiate it, as
    // the ASSIGN case does; in the others it stays unused and has no name that is a keyword.
    ASSERT_NE(compile(std::string(c.spec) + kLeaf), nullptr) << c.spec << errors();
    // Reads off whatever the compile wrote, because the message below is expected at position 0 of
    // the text.
    errors();
    const bool fine = ok([&] { Tesk_refuse_keyword_names(spec, nullptr, c.language); });
    // Acceptance and an empty expected message must go together, so a case fails both when a
    // keyword slips through and when a fine name is refused.
    EXPECT_EQ(fine, c.message[0] == '\0') << c.spec;
    const std::string text = errors();
    if (!fine) {
      // A match at 0 fixes the beginning of the message and leaves open what follows it.
      EXPECT_EQ(text.find(c.message), 0u) << c.spec << text;
    }
  }
}

// One specification is checked from two starting points. From Leaf, with ports i and o, nothing is
// refused although the system above it has a port self; from the system that same port is refused.
// A check of a leaf is therefore not stopped by names that its model does not contain.
TEST_F(TeskKeywordNamesTest, OnlyTheWrittenComponentsCount) {
  ASSERT_NE(compile("COMPONENT system INTERFACE INPUT PORT self : boolean;\n"
                    "REFINEMENT SUB l : Leaf; CONNECTION l.i := self;\n" +
                    std::string(kLeaf)),
            nullptr)
      << errors();
  TeskComponent_ptr leaf = TeskSpec_get_component(spec, sym_intern(env, "Leaf"));
  EXPECT_TRUE(ok([&] { Tesk_refuse_keyword_names(spec, leaf, TeskModelLanguage::SMV); }));
  EXPECT_FALSE(ok([&] {
    Tesk_refuse_keyword_names(spec, TeskSpec_get_system_component(spec), TeskModelLanguage::SMV);
  }));
  EXPECT_NE(errors().find("port 'self' of component 'system'"), std::string::npos);
}

// A flat model (a proof obligation) names the instances and their ports,
// never the component types: a type named A is written fine there, not in
// the models that carry one module per type.
TEST_F(TeskKeywordNamesTest, TypeNamesCountOnlyWhereWritten) {
  // A is both a component type and an SMV keyword, while the instance is called s and its port
  // s.i, so the type name is the one thing here that can be refused.
  ASSERT_NE(compile("COMPONENT system INTERFACE INPUT PORT i : boolean;\n"
                    "REFINEMENT SUB s : A; CONNECTION s.i := i;\n"
                    "COMPONENT A INTERFACE INPUT PORT i : boolean;\n"),
            nullptr)
      << errors();
  TeskComponent_ptr system = TeskSpec_get_system_component(spec);
  // The last argument says whether type names count. With false the model passes; left out, it
  // defaults to counting them and the same call is refused.
  EXPECT_TRUE(ok([&] { Tesk_refuse_keyword_names(spec, system, TeskModelLanguage::SMV, false); }));
  EXPECT_FALSE(ok([&] { Tesk_refuse_keyword_names(spec, system, TeskModelLanguage::SMV); }));
  EXPECT_NE(errors().find("component 'A' is named with the SMV keyword 'A'"), std::string::npos);
  // Compiling again gives a new model in spec, so the system component is fetched anew below
  // instead of using the pointer taken from the first model.
  ASSERT_NE(compile("COMPONENT system INTERFACE INPUT PORT i : boolean;\n"
                    "REFINEMENT SUB s : A; CONNECTION s.init := i;\n"
                    "COMPONENT A INTERFACE INPUT PORT init : boolean;\n"),
            nullptr)
      << errors();
  // Leaving type names out does not switch off the rest: the port init of the instance s appears
  // in a flat model as s.init and is still refused.
  EXPECT_FALSE(ok([&] {
    Tesk_refuse_keyword_names(spec, TeskSpec_get_system_component(spec), TeskModelLanguage::SMV,
                              false);
  }));
  EXPECT_NE(errors().find("port 's.init' of component 'system'"), std::string::npos);
}

}  // namespace
