// The SMV texts and module node of an encoded automaton.
#include <gtest/gtest.h>

#include <string>

#include "korvu/core/node/node_env.h"
#include "korvu/core/node/printers/MasterPrinter.h"
#include "tabri/core/sugar/SugarAutomatonSmv.h"
#include "unit/tabri/core/tabri_test_env.h"

namespace {

class SugarSmvTest : public TabriTest {
 public:
  MasterPrinter_ptr printer() { return node_env_wff_printer(env); }
  // Lets write print into a temporary file and returns what arrived there. As write is a plain
  // function pointer, the lambdas passed in cannot capture; the fixture is handed over as an
  // argument so that they can reach printer().
  std::string text(void (*write)(FILE*, SugarSmvTest*, Sugar_Automaton_SMV_ptr),
                   Sugar_Automaton_SMV_ptr r) {
    FILE* f = tmpfile();
    write(f, this, r);
    rewind(f);
    std::string s;
    // c is an int, so that EOF stays distinct from every byte value.
    for (int c; (c = fgetc(f)) != EOF;) s += static_cast<char>(c);
    fclose(f);
    return s;
  }
  // Walks backwards because cons puts an item in front: the list ends up in the written order. No
  // items give a null list.
  node_ptr list(std::initializer_list<node_ptr> items) {
    node_ptr l = nullptr;
    for (auto it = items.end(); it != items.begin();) l = NodeMgr_cons(nodes(), *--it, l);
    return l;
  }
};

// One record is filled step by step and printed in between, so the later texts depend on the
// fields set earlier.
TEST_F(SugarSmvTest, ModuleTexts) {
  Sugar_Automaton_SMV_ptr r = Sugar_Automaton_SMVCreate(env);
  NodeList_append(r->symbols, name("p"));
  r->L = list({name("qL_0")});
  r->LR = list({name("qL_0")});
  r->I = name("qL_0");
  r->T = name("p");
  r->TLR = name("p");
  const std::string plain = text(
      [](FILE* f, SugarSmvTest* t, Sugar_Automaton_SMV_ptr x) {
        Sugar_Automaton_SMVPrintModule(f, t->printer(), x, 1, 1);
      },
      r);
  EXPECT_EQ(
      plain,
      "MODULE main \n\n--variables for symbols: \nVAR p : boolean;\n\n--variables for L and R: \n"
      "VAR qL_0 : boolean;\n\n\nTRANS p\n\nINIT qL_0\n\n");
  const std::string buchi = text(
      [](FILE* f, SugarSmvTest* t, Sugar_Automaton_SMV_ptr x) {
        Sugar_Automaton_SMVPrintModuleBuchi(f, t->printer(), x, 0);
      },
      r);
  // In this form the L variables become values of one variable q, and each old name is defined as
  // a comparison with its value.
  EXPECT_NE(buchi.find("VAR q : { _qL_0 };\n\n"), std::string::npos) << buchi;
  EXPECT_NE(buchi.find("DEFINE qL_0 := (q = _qL_0);\n"), std::string::npos);
  EXPECT_NE(buchi.find("FAIRNESS ( FALSE )\n\n"), std::string::npos);

  // With a symbol set for Rempty, the text defines it and uses it in INIT and FAIRNESS.
  r->Rempty_symbol = name("__Rempty__0");
  r->Rempty = name("p");
  const std::string fair = text(
      [](FILE* f, SugarSmvTest* t, Sugar_Automaton_SMV_ptr x) {
        Sugar_Automaton_SMVPrintModule(f, t->printer(), x, 0, 0);
      },
      r);
  EXPECT_NE(fair.find("DEFINE __Rempty__0:= (p);\n\n"), std::string::npos) << fair;
  EXPECT_NE(fair.find("INIT __Rempty__0\n\nFAIRNESS __Rempty__0 \n\nLTLSPEC F FALSE  \n\n"),
            std::string::npos);

  // The module number rises with each call although the record stays the same. The third call
  // passes true and must yield a module without JUSTICE.
  for (int i = 1; i <= 3; ++i) {
    node_ptr module = Sugar_Automaton_SMVGetLTLModule(env, r, i == 3);
    EXPECT_EQ(sexp(car(car(module))), "(ATOM norm_psl_spec_" + std::to_string(i) + ")\n");
    int justice = 0, inits = 0;
    for (node_ptr s = cdr(module); s != nullptr; s = cdr(s)) {
      justice += node_get_type(car(s)) == JUSTICE;
      inits += node_get_type(car(s)) == INIT;
    }
    EXPECT_EQ(justice, i == 3 ? 0 : 1);
    EXPECT_EQ(inits, 1);  // no accepting L variables: no INIT of the symbol
  }
  Sugar_Automaton_SMVFree(env, r);
}

}  // namespace
