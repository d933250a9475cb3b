/*
 * Holds the pieces of a symbolically encoded automaton and turns them into SMV text or a MODULE
 * node tree. Creation leaves every expression null, so the fields have to be filled in before the
 * printers or the module builder have anything to emit. Two encodings come out of the same record:
 * one declares a boolean for each variable in LR and uses TLR, the other folds the L variables
 * into a single enumerated state q and uses T. Without Rempty_symbol the first encoding carries no
 * acceptance condition; the second takes its own from F.
 */
#include "tabri/core/sugar/SugarAutomatonSmv.h"

#include <string>

#include "korvu/core/node/node_env.h"
#include "korvu/core/node/printers/MasterPrinter.h"
#include "korvu/core/utils/UStringMgr.h"
#include "korvu/core/utils/util.h"
#include "korvu/core/utils/utils_env.h"

namespace {

// The key of the environment's count of LTL modules made so far.
const char* const kModuleCount = "sugar_norm_psl_spec_count";

// Visits the data of a cons list front to back; null is the empty list. The next cell is read
// after the visit, so visit must not free or relink the current one.
template <typename Visit>
void each(node_ptr list, Visit visit) {
  for (node_ptr l = list; l != nullptr; l = cdr(l)) visit(car(l));
}

}  // namespace

Sugar_Automaton_SMV_ptr Sugar_Automaton_SMVCreate(KorvuEnv_ptr /*env*/) {
  // The allocation wrapper ends the process on exhaustion; no null result
  // reaches here.
  Sugar_Automaton_SMV_ptr self = ALLOC(Sugar_Automaton_SMV, 1);
  self->symbols = NodeList_create();
  self->L = self->R = self->LR = self->I = self->F = nullptr;
  self->Rempty = self->Rempty_symbol = self->counter_symbol = nullptr;
  self->T = self->TLR = nullptr;
  return self;
}

void Sugar_Automaton_SMVFree(KorvuEnv_ptr env, Sugar_Automaton_SMV_ptr self) {
  if (self == nullptr) return;
  NodeMgr_ptr nm = node_env_node_mgr(env);
  NodeList_destroy(self->symbols);
  for (node_ptr l : {self->L, self->R, self->LR, self->I, self->F}) free_list(nm, l);
  for (node_ptr n : {self->Rempty, self->Rempty_symbol, self->counter_symbol, self->T, self->TLR})
    NodeMgr_free_node(nm, n);
  MMfree(self);
}

// Like the getters below, hands out the record's own pointer without copying, so the result must
// not be used as a list of the caller's own.
NodeList_ptr Sugar_Automaton_SMV_GetSymbols(Sugar_Automaton_SMV_ptr self) {
  return self->symbols;
}
node_ptr Sugar_Automaton_SMV_GetL(Sugar_Automaton_SMV_ptr self) {
  return self->L;
}
node_ptr Sugar_Automaton_SMV_GetR(Sugar_Automaton_SMV_ptr self) {
  return self->R;
}
node_ptr Sugar_Automaton_SMV_GetI(Sugar_Automaton_SMV_ptr self) {
  return self->I;
}
node_ptr Sugar_Automaton_SMV_GetT(Sugar_Automaton_SMV_ptr self) {
  return self->T;
}
node_ptr Sugar_Automaton_SMV_GetF(Sugar_Automaton_SMV_ptr self) {
  return self->F;
}
node_ptr Sugar_Automaton_SMV_GetRempty(Sugar_Automaton_SMV_ptr self) {
  return self->Rempty;
}
node_ptr Sugar_Automaton_SMV_GetRempty_symbol(Sugar_Automaton_SMV_ptr self) {
  return self->Rempty_symbol;
}
node_ptr Sugar_Automaton_SMV_GetTLR(Sugar_Automaton_SMV_ptr self) {
  return self->TLR;
}

void Sugar_Automaton_SMVPrint(FILE* out, MasterPrinter_ptr printer, Sugar_Automaton_SMV_ptr self) {
  if (self == nullptr) return;
  fputs("variables for symbols: \n", out);
  NodeList_print_nodes(self->symbols, printer, out);
  fputs("\n\n", out);
  const struct {
    const char* caption;
    node_ptr value;
  } parts[] = {{"variables for L: \n", self->L},
               {"variables for R: \n", self->R},
               {"condition for initial states: \n", self->I},
               {"condition for empty R: \n", self->Rempty},
               {"(L,R) construction formula: \n", self->TLR}};
  for (const auto& p : parts) {
    fputs(p.caption, out);
    print_node(printer, out, p.value);
    fputs("\n\n", out);
  }
}

// Only header equal to 1 opens a module and declares the symbols. With other values the text
// starts at the L and R variables, and whatever precedes it in out has to supply both.
void Sugar_Automaton_SMVPrintModule(FILE* out, MasterPrinter_ptr printer,
                                    Sugar_Automaton_SMV_ptr self, int ltlspec, int header) {
  if (self == nullptr) return;
  if (header == 1) {
    fputs("MODULE main \n\n--variables for symbols: \n", out);
    NODE_LIST_FOREACH(self->symbols, iter) {
      fputs("VAR ", out);
      print_node(printer, out, NodeList_get_elem_at(self->symbols, iter));
      fputs(" : boolean;\n", out);
    }
  }
  fputs("\n--variables for L and R: \n", out);
  each(self->LR, [&](node_ptr v) {
    fputs("VAR ", out);
    print_node(printer, out, v);
    fputs(" : boolean;\n", out);
  });
  fputs("\n\n", out);
  // The DEFINE gives the empty-R condition a name, which the INIT and the specification below use
  // instead of repeating the expression.
  if (self->Rempty_symbol != nullptr) {
    fputs("DEFINE ", out);
    print_node(printer, out, self->Rempty_symbol);
    fputs(":= (", out);
    print_node(printer, out, self->Rempty);
    fputs(");\n\n", out);
  }
  fputs("TRANS ", out);
  print_node(printer, out, self->TLR);
  fputs("\n\nINIT ", out);
  print_node(printer, out, self->I);
  fputs("\n\n", out);
  if (self->Rempty_symbol == nullptr) return;
  // SMV conjoins INIT sections, so this one narrows the initial condition above to states where R
  // is empty.
  fputs("INIT ", out);
  print_node(printer, out, self->Rempty_symbol);
  fputs("\n\n", out);
  // Either form fails exactly when some run meets Rempty_symbol infinitely often. With ltlspec 1
  // the formula denies that outright; otherwise FAIRNESS keeps only such runs, and F FALSE, which
  // no run satisfies, fails as soon as one is left.
  if (ltlspec == 1) {
    fputs("LTLSPEC ! G F (", out);
    print_node(printer, out, self->Rempty_symbol);
    fputs(") \n\n", out);
  } else {
    fputs("FAIRNESS ", out);
    print_node(printer, out, self->Rempty_symbol);
    fputs(" \n\nLTLSPEC F FALSE  \n\n", out);
  }
}

void Sugar_Automaton_SMVPrintModuleBuchi(FILE* out, MasterPrinter_ptr printer,
                                         Sugar_Automaton_SMV_ptr self, int ltlspec) {
  if (self == nullptr) return;
  fputs("MODULE main \n\n--variables for symbols: \n", out);
  NODE_LIST_FOREACH(self->symbols, iter) {
    fputs("VAR ", out);
    print_node(printer, out, NodeList_get_elem_at(self->symbols, iter));
    fputs(" : boolean;\n", out);
  }
  fputs("--variable for states: \nVAR q : { ", out);
  bool first = true;
  each(self->L, [&](node_ptr v) {
    fputs(first ? "_" : ", _", out);
    first = false;
    print_node(printer, out, v);
  });
  fputs(" };\n\n--defines for state variables: \n", out);
  each(self->L, [&](node_ptr v) {
    fputs("DEFINE ", out);
    print_node(printer, out, v);
    fputs(" := (q = _", out);
    print_node(printer, out, v);
    fputs(");\n", out);
  });
  fputs("\n\nTRANS ", out);
  print_node(printer, out, self->T);
  fputs("\n\nINIT ", out);
  print_node(printer, out, self->I);
  fputs(ltlspec == 1 ? "\n\nLTLSPEC ! G F ( " : "\n\nFAIRNESS ( ", out);
  // An empty disjunction is FALSE; without this the parentheses would hold nothing and the text
  // would not parse.
  if (self->F == nullptr) fputs("FALSE", out);
  first = true;
  each(self->F, [&](node_ptr v) {
    if (!first) fputs(" | ", out);
    first = false;
    print_node(printer, out, v);
  });
  fputs(" )\n\n", out);
}

// Builds the same boolean encoding as the module printer, but as nodes. The variables and
// expressions are linked in, not copied, so the module shares them with the record. The null test
// comes before the counter, so a null record uses up no number.
node_ptr Sugar_Automaton_SMVGetLTLModule(KorvuEnv_ptr env, Sugar_Automaton_SMV_ptr self,
                                         int no_justice) {
  if (self == nullptr) return nullptr;
  NodeMgr_ptr nm = node_env_node_mgr(env);
  const std::string name =
      "norm_psl_spec_" + std::to_string(KorvuEnv_next_count(env, kModuleCount) + 1);
  node_ptr declarations = nullptr;
  node_ptr boolean = NodeMgr_new_node(nm, BOOLEAN, nullptr, nullptr);
  // Consing puts the newest declaration in front, hence the reversal afterwards to get back the
  // order of LR. All declarations share the one BOOLEAN node.
  each(self->LR, [&](node_ptr v) {
    declarations = NodeMgr_cons(nm, NodeMgr_new_node(nm, COLON, v, boolean), declarations);
  });
  declarations = reverse(declarations);
  node_ptr sections = nullptr;
  // Sections are also consed in front and reversed in the return, so the calls to add stand in the
  // module's final order.
  auto add = [&](int kind, node_ptr body) {
    sections = NodeMgr_cons(nm, NodeMgr_new_node(nm, kind, body, nullptr), sections);
  };
  add(VAR, declarations);
  if (self->Rempty_symbol != nullptr)
    add(DEFINE,
        NodeMgr_cons(nm, NodeMgr_new_node(nm, EQDEF, self->Rempty_symbol, self->Rempty), nullptr));
  add(TRANS, self->TLR);
  // Unlike the module printer, this also asks for a nonempty F before requiring R to be empty at
  // the start.
  if (self->F != nullptr && self->Rempty_symbol != nullptr) add(INIT, self->Rempty_symbol);
  add(INIT, self->I);
  // With no_justice nonzero the module keeps the DEFINE of Rempty_symbol but places no fairness
  // constraint on it.
  if (no_justice == 0 && self->Rempty_symbol != nullptr) add(JUSTICE, self->Rempty_symbol);
  UStringMgr_ptr strings = utils_env_string_mgr(env);
  node_ptr atom = NodeMgr_find_node(
      nm, ATOM, reinterpret_cast<node_ptr>(UStringMgr_find_string(strings, name.c_str())), nullptr);
  return NodeMgr_new_node(nm, MODULE, NodeMgr_new_node(nm, MODTYPE, atom, nullptr),
                          reverse(sections));
}
