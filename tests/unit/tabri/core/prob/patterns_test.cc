// The property patterns: types with the checker's reports, both printers,
// flattening inside a module instance, and the package's registrations.
#include <gtest/gtest.h>

#include <string>

#include "korvu/core/compile/flattening/MasterCompileFlattener.h"
#include "korvu/core/compile/symb_table/SymbType.h"
#include "korvu/core/compile/type_checking/TypeChecker.h"
#include "tabri/core/prob/patterns/PatternWalkers.h"
#include "tabri/core/prob/patterns/patternKinds.h"
#include "unit/tabri/core/tabri_test_env.h"

namespace {

// Loads small models with a DEFINE_PROPERTY section, takes the pattern node out of the flat
// hierarchy and follows it through the type checker, the flattener and both printers. A legal
// pattern must be Boolean and leave no report, while a bad one must get the error type together
// with a message. The last test stops and restarts the package and looks its walkers up by name in
// their masters.
class PatternsTest : public TabriTest {
 protected:
  // The patterns of the model, in declaration order, with their contexts.
  node_ptr patterns() { return FlatHierarchy_get_property_patterns(fh()); }
  // The pattern is the car of a list entry and may be wrapped as CONTEXT(context, formula). The
  // wrapper is taken off and its context handed to the checker separately, because names such as s
  // must be resolved in the module instance where they were written. Without a wrapper the context
  // stays null.
  SymbType_ptr type_of(node_ptr entry) {
    node_ptr formula = car(entry);
    node_ptr context = nullptr;
    if (node_get_type(formula) == CONTEXT) {
      context = car(formula);
      formula = cdr(formula);
    }
    return TypeChecker_get_expression_type(SymbTable_get_type_checker(st()), formula, context);
  }
};

TEST_F(PatternsTest, TypesAndReports) {
  // The message names the node whose operands are wrong: for n inside DELAY_EVENT(n, 2) it is
  // DELAY_EVENT, not the ALWAYS_HOLDS_AFTER around it. Types are listed in operand order, and the
  // range 0..3 of n is reported as integer.
  struct Case {
    const char* pattern;
    const char* report;  // empty: the pattern is Boolean
  } cases[] = {
      {"INITIALLY_HOLDS(s, 1, 2)", ""},
      {"INITIALLY_OCCURS(s & t, 0, 3)", ""},
      {"INITIALLY_HOLDS_AFTER(s, t, 1, 2)", ""},
      {"ALWAYS_OCCURS_AFTER(s, t, DELAY_EVENT(t, 3), n)", ""},
      {"ALWAYS_HOLDS_AFTER(s, t, s, DELAY_EVENT(s, 1))", ""},
      {"INITIALLY_HOLDS(n, 1, 2)",
       "illegal operand types of: INITIALLY_HOLDS\" : integer , integer and integer\n"},
      {"INITIALLY_OCCURS_AFTER(s, n, 1, 2)",
       "illegal operand types of: INITIALLY_OCCURS_AFTER\" : boolean , integer , integer and "
       "integer\n"},
      {"ALWAYS_HOLDS_AFTER(s, t, DELAY_EVENT(n, 2), 1)",
       "illegal operand types of: DELAY_EVENT\" : integer and integer\n"},
  };
  for (const Case& c : cases) {
    // Each case declares MODULE main and a property d again, so the environment is rebuilt before
    // the next model is loaded.
    rebuild();
    const std::string model =
        std::string("MODULE main\nVAR s : boolean; t : boolean; n : 0..3;\n") +
        "DEFINE_PROPERTY d := " + c.pattern + ";\n";
    ASSERT_TRUE(load(model)) << errors();
    SymbType_ptr t = type_of(car(patterns()));
    // A type error is reported through an error type, not a null pointer, so null is a failure for
    // good and bad patterns alike.
    ASSERT_NE(t, nullptr) << c.pattern;
    // The report is read after type_of, since that call runs the check which writes it.
    const std::string report = errors();
    if (*c.report == '\0') {
      EXPECT_TRUE(SymbType_is_boolean(t)) << c.pattern;
      EXPECT_EQ(report, "") << c.pattern;
    } else {
      EXPECT_TRUE(SymbType_is_error(t)) << c.pattern;
      EXPECT_NE(report.find(c.report), std::string::npos) << c.pattern << "\n" << report;
    }
  }
}

TEST_F(PatternsTest, BooleanDelayIsATypeError) {
  // The grammar only reads numbers as delays; a Boolean one can only be
  // built.
  ASSERT_TRUE(load("MODULE main\nVAR s : boolean;\n")) << errors();
  node_ptr s = name("s");
  // The first operand s is legal here, so the error has to come from TRUE standing in the place of
  // the delay.
  node_ptr pattern = node(DELAY_EVENT, s, node(TRUE, nullptr));
  SymbType_ptr t =
      TypeChecker_get_expression_type(SymbTable_get_type_checker(st()), pattern, nullptr);
  ASSERT_NE(t, nullptr);
  EXPECT_TRUE(SymbType_is_error(t));
  EXPECT_NE(errors().find("illegal operand types of: DELAY_EVENT\" : boolean and boolean\n"),
            std::string::npos)
      << errors();
}

TEST_F(PatternsTest, PrintedAndFlattenedInAnInstance) {
  ASSERT_TRUE(
      load("MODULE sub(x)\nVAR s : boolean;\n"
           "DEFINE_PROPERTY d := ALWAYS_OCCURS_AFTER(s, x, DELAY_EVENT(s, 3), 2);\n"
           "MODULE main\nVAR m : sub(TRUE);\n"))
      << errors();
  node_ptr entry = car(patterns());
  // The context passed is null because the entry carries its own. That is how s becomes m.s, while
  // the formal parameter x becomes the actual TRUE.
  node_ptr flat = Compile_FlattenSexp(st(), car(entry), nullptr);
  ASSERT_EQ(node_get_type(flat), ALWAYS_OCCURS_AFTER);
  EXPECT_EQ(print(flat), "ALWAYS_OCCURS_AFTER (m.s, TRUE ,DELAY_EVENT (m.s ,3), 2)");
  std::string text = sexp(flat);
  // With a start position of 0, rfind can match only at the very beginning, so this is a prefix
  // test.
  EXPECT_EQ(text.rfind("\n (ALWAYS_OCCURS_AFTER ", 0), 0u) << text;
  EXPECT_NE(text.find("\n (DELAY_EVENT "), std::string::npos) << text;
  EXPECT_EQ(text.substr(text.size() - 3), ")\n\n") << text;
  // A fresh node each time: patterns are not shared.
  EXPECT_NE(Compile_FlattenSexp(st(), car(entry), nullptr), flat);
}

TEST_F(PatternsTest, QuitRemovesEveryWalkerSoAStartRegistersThemAgain) {
  struct Registration {
    // These pointers are taken once and used again after the quit and the init, so the masters
    // must outlive the package. The type checker is reached through the symbol table, the other
    // three through environment keys.
    MasterNodeWalker_ptr master;
    const char* walker;
  } registrations[] = {
      {MASTER_NODE_WALKER(SymbTable_get_type_checker(st())), "PATTERNS CHECKER"},
      {MASTER_NODE_WALKER(KorvuEnv_get_value(env, ENV_WFF_PRINTER)), "Patterns Printer Wff"},
      {MASTER_NODE_WALKER(KorvuEnv_get_value(env, ENV_SEXP_PRINTER)), "Patterns Printer Sexp"},
      {MASTER_NODE_WALKER(KorvuEnv_get_value(env, ENV_FLATTENER)), "Patterns Flattener"},
  };
  // The quit has to clear all four names before the init; otherwise the second half of the test
  // could be satisfied by walkers left from the first start.
  PatternPkg_quit(env);
  for (const Registration& r : registrations) {
    EXPECT_EQ(MasterNodeWalker_get_walker(r.master, r.walker), nullptr) << r.walker;
  }
  PatternPkg_init(env);
  for (const Registration& r : registrations) {
    EXPECT_NE(MasterNodeWalker_get_walker(r.master, r.walker), nullptr) << r.walker;
  }
  EXPECT_EQ(errors(), "");
}

}  // namespace
