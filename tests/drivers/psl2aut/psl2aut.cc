// Test driver of the PSL automata: for every PSLSPEC of a model, builds the
// automaton of the property's negation, prints it, encodes it as SMV, puts
// the encoding beside the flattened model and decides with the core's BDD
// LTL checker whether the product has a fair path (then the property is
// false: a path of the model is a word of the negation).
//
//   psl2aut [-e breakpoint|opt|oracle|sfts] [-p text|dot|plain|waba|sabw]
//           [-o out.smv] [-s] model.smv
//
// -e chooses the encoding (breakpoint by default; opt keeps the obligations
// of locations looping alone in counter bits), -p prints each automaton
// on the output stream before its verdict, -o writes the product model of
// the last property (one file: each property's product replaces the one
// before). Prints "-- specification <property> is true" or "is false" per
// property, as the core does. -s adds, on the error stream, each
// automaton's locations and edges and the seconds its translation and its
// product check took (for the benchmarks).
//
// Exit status: 0 when every property was decided, 1 when one was refused
// (its message on the error stream; the driver goes on with the next) or
// the model does not read, 2 on a bad command line.
#include <unistd.h>

#include <chrono>

#include <cstdio>
#include <cstring>

#include <memory>
#include <string>
#include <vector>

#include "korvu/core/compile/compileFlatten.h"
#include "korvu/core/compile/compilePkg.h"
#include "korvu/core/compile/compileWrite.h"
#include "korvu/core/compile/compile_env.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/printers/MasterPrinter.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/parser/parser.h"
#include "korvu/core/parser/psl/pslNode.h"
#include "korvu/core/prob/prob_env.h"
#include "korvu/core/prob/prop/Prop.h"
#include "korvu/core/prob/prop/PropDbAccessor.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/NodeList.h"
#include "korvu/core/utils/StreamMgr.h"
#include "korvu/core/utils/util.h"
#include "tabri/core/sugar/SugarAutomaton.h"
#include "tabri/core/sugar/SugarAutomatonEncode.h"
#include "tabri/core/sugar/SugarAutomatonSmv.h"
#include "tabri/core/sugar/SugarSfts.h"
#include "tabri/core/sugar/sugarPsl.h"
#include "tabri/core/sugar/sugarPslToAut.h"
#include "tests/drivers/tesk_lib_env.h"
#include "tests/drivers/read_smv.h"

namespace {

enum class Encoding { breakpoint, opt, oracle, sfts };

struct Args {
  Encoding encoding = Encoding::breakpoint;
  const char* print = nullptr;
  const char* output = nullptr;
  const char* model = nullptr;
  bool stats = false;
};

int usage() {
  fputs(
      "usage: psl2aut [-e breakpoint|opt|oracle|sfts] [-p text|dot|plain|waba|sabw] "
      "[-o out.smv] [-s] model.smv\n",
      stderr);
  return 2;
}

bool parse(int argc, char** argv, Args* args) {
  static const char* const formats[] = {"text", "dot", "plain", "waba", "sabw"};
  for (int i = 1; i < argc; ++i) {
    const char* a = argv[i];
    const bool has_value = i + 1 < argc;
    if (strcmp(a, "-e") == 0 && has_value) {
      const char* e = argv[++i];
      if (strcmp(e, "breakpoint") == 0) {
        args->encoding = Encoding::breakpoint;
      } else if (strcmp(e, "opt") == 0) {
        args->encoding = Encoding::opt;
      } else if (strcmp(e, "oracle") == 0) {
        args->encoding = Encoding::oracle;
      } else if (strcmp(e, "sfts") == 0) {
        args->encoding = Encoding::sfts;
      } else {
        return false;
      }
    } else if (strcmp(a, "-p") == 0 && has_value) {
      args->print = argv[++i];
      bool known = false;
      for (const char* f : formats) known = known || strcmp(f, args->print) == 0;
      if (!known) return false;
    } else if (strcmp(a, "-s") == 0) {
      args->stats = true;
    } else if (strcmp(a, "-o") == 0 && has_value) {
      args->output = argv[++i];
    } else if (a[0] != '-' && args->model == nullptr) {
      args->model = a;
    } else {
      return false;
    }
  }
  return args->model != nullptr;
}

std::string print_node_text(MasterPrinter_ptr printer, node_ptr n) {
  char* s = sprint_node(printer, n);
  std::string text = s;
  MMfree(s);
  return text;
}

void print_automaton(KorvuEnv_ptr env, const char* format, SugarAutomaton_ptr a) {
  FILE* out = StreamMgr_get_output_stream(node_env_streams(env));
  if (strcmp(format, "text") == 0) {
    Sugar_AutomatonPrint(a, node_env_streams(env), 0);
  } else if (strcmp(format, "dot") == 0) {
    Sugar_AutomatonPrintDot(a, out);
  } else if (strcmp(format, "plain") == 0) {
    Sugar_AutomatonKorvuPrint(out, a);
  } else if (strcmp(format, "waba") == 0) {
    Sugar_AutomatonKorvuPrintWABA(env, out, a);
  } else {
    Sugar_AutomatonAlaskaPrint(env, out, a);
  }
  fflush(out);
}

// The oracle encoding of the expansion of a: one location active at a
// time, kept as one enumerated variable (one-hot Booleans would need every
// pair excluded); a run is accepted when an accepting location is active
// infinitely often or it has ended on an edge without targets (no location
// is active then).
void write_oracle(KorvuEnv_ptr env, FILE* out, SugarAutomaton_ptr a) {
  MasterPrinter_ptr printer = node_env_wff_printer(env);
  SugarAutomaton_ptr x = Sugar_AutomatonExpand(a);
  Sugar_Automaton_SMV_ptr r = Sugar_AutomatonGetSMVD(env, x);
  std::string values = "_none";
  std::string defines;
  for (node_ptr l = r->L; l != nullptr; l = cdr(l)) {
    const std::string name = print_node_text(printer, car(l));
    values += ", _" + name;
    defines += "DEFINE " + name + " := (psl2aut_at = _" + name + ");\n";
  }
  std::string text = "VAR psl2aut_at : {" + values + "};\n" + defines;
  for (node_ptr d = r->R; d != nullptr; d = cdr(d))
    text += "VAR " + print_node_text(printer, car(car(d))) + " : " +
            print_node_text(printer, cdr(car(d))) + ";\n";
  text += "TRANS " + print_node_text(printer, r->TLR) + "\nINIT " + print_node_text(printer, r->I) +
          "\nFAIRNESS !(" + print_node_text(printer, r->Rempty) +
          ") | psl2aut_at = _none\nLTLSPEC F FALSE\n";
  fputs(text.c_str(), out);
  Sugar_Automaton_SMVFree(env, r);
  Sugar_AutomatonFree(x);
}

// Writes the flattened model and the encoding of a with its one LTL
// specification, which holds exactly when the product has no fair path.
bool write_product(KorvuEnv_ptr env, Encoding encoding, SugarAutomaton_ptr a, FILE* out) {
  SymbTable_ptr st = compile_env_symb_table(env);
  auto* fh = compile_env_flat_hierarchy(env);
  array_t* layers = SymbTable_get_class_layer_names(st, nullptr);
  if (Compile_WriteFlattenFsm(env, out, st, layers, "MODULE main", fh, true) != 0) return false;
  fputs("\n", out);
  switch (encoding) {
    case Encoding::breakpoint:
    case Encoding::opt: {
      MasterPrinter_ptr printer = node_env_wff_printer(env);
      Sugar_Automaton_SMV_ptr r = encoding == Encoding::opt ? Sugar_AutomatonGetSMV_opt(st, a, 0)
                                                            : Sugar_AutomatonGetSMV(st, a, 0);
      Sugar_Automaton_SMVPrintModule(out, printer, r, 0, 0);
      Sugar_Automaton_SMVFree(env, r);
      break;
    }
    case Encoding::oracle:
      write_oracle(env, out, a);
      break;
    case Encoding::sfts:
      CreateSFTSSMVFile(a, 0, 1, 2, 1, 0, out);
      break;
  }
  return fflush(out) == 0 && ferror(out) == 0;
}

// Reads the product in an environment of its own and checks its LTL
// specification: 1 when it holds, 0 when not, -1 when the product does not
// read or the check fails.
int check_product(const char* path) {
  KorvuEnv_ptr env = tesk_lib_env_create();
  OptsHandler_ptr opts = node_env_options(env);
  set_input_file(opts, path);
  // Only the verdict is wanted: the checker's lines and traces are dropped.
  unset_counter_examples(opts);
  StreamMgr_reset_output_stream(node_env_streams(env));
  int verdict = -1;
  ErrorMgr_protect(node_env_error_mgr(env), [&] {
    if (!driver_read_smv(env, path, SmvStage::built)) return;
    PropDbAccessor_ptr dba = prob_env_prop_db(env);
    NodeList_ptr props = PropDbAccessor_prepare_prop_list(dba, Prop_Ltl);
    NODE_LIST_FOREACH(props, iter) {
      Prop_ptr p = PROP(NodeList_get_elem_at(props, iter));
      Prop_verify(p);
      if (Prop_get_status(p) == Prop_True) verdict = 1;
      if (Prop_get_status(p) == Prop_False) verdict = 0;
      break;
    }
    NodeList_destroy(props);
  });
  tesk_lib_env_destroy(env);
  return verdict;
}

// The product file: the -o path, or a temporary one removed at the end.
struct ProductFile {
  explicit ProductFile(const char* output) {
    if (output != nullptr) {
      path = output;
      return;
    }
    char name[] = "/tmp/psl2aut-XXXXXX";
    const int fd = mkstemp(name);
    if (fd < 0) return;
    close(fd);
    path = name;
    temporary = true;
  }
  ~ProductFile() {
    if (temporary) remove(path.c_str());
  }
  std::string path;
  bool temporary = false;
};

int check_all(KorvuEnv_ptr env, const Args& args) {
  StreamMgr_ptr streams = node_env_streams(env);
  PropDbAccessor_ptr dba = prob_env_prop_db(env);
  ProductFile product(args.output);
  if (product.path.empty()) {
    StreamMgr_print_error(streams, "psl2aut: cannot create a temporary file\n");
    return 1;
  }
  NodeList_ptr props = PropDbAccessor_prepare_prop_list(dba, Prop_Psl);
  int status = 0;
  NODE_LIST_FOREACH(props, iter) {
    Prop_ptr prop = PROP(NodeList_get_elem_at(props, iter));
    SugarAutomaton_ptr a = nullptr;
    const auto start = std::chrono::steady_clock::now();
    const bool built = ErrorMgr_protect(node_env_error_mgr(env), [&] {
      // The property as written (no conversion to the core's LTL), its
      // replicators expanded. The flattener does not take PSL operators, so
      // only the main module's properties, whose names need no context,
      // are translated.
      node_ptr e = Prop_get_expr_core_for_coi(prop);
      if (e != nullptr && node_get_type(e) == CONTEXT) {
        if (car(e) != nullptr) {
          ErrorMgr_rpterr(node_env_error_mgr(env),
                          "psl2aut: only properties of the main module are translated");
        }
        e = cdr(e);
      }
      a = SugarKorvuAutomatonNot(env, e);
    });
    if (!built || a == nullptr) {
      status = 1;
      continue;
    }
    const auto translated = std::chrono::steady_clock::now();
    const int locations = lsLength(a->nodes);
    const int edges = lsLength(a->edges);
    if (args.print != nullptr) print_automaton(env, args.print, a);
    FILE* out = fopen(product.path.c_str(), "w");
    bool written = out != nullptr && write_product(env, args.encoding, a, out);
    if (out != nullptr) written = fclose(out) == 0 && written;
    Sugar_AutomatonFree(a);
    const auto checking = std::chrono::steady_clock::now();
    const int verdict = written ? check_product(product.path.c_str()) : -1;
    char* text = Prop_get_text(prop);
    if (args.stats) {
      using seconds = std::chrono::duration<double>;
      StreamMgr_print_error(
          streams, "psl2aut: %s: %d locations, %d edges, translation %.6f s, check %.6f s\n", text,
          locations, edges, seconds(translated - start).count(),
          seconds(std::chrono::steady_clock::now() - checking).count());
    }
    if (verdict < 0) {
      StreamMgr_print_error(streams, "psl2aut: the product of %s could not be checked\n", text);
      status = 1;
    } else {
      StreamMgr_print_output(streams, "-- specification %s is %s\n", text,
                             verdict == 1 ? "true" : "false");
    }
    MMfree(text);
  }
  NodeList_destroy(props);
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  Args args;
  if (!parse(argc, argv, &args)) return usage();
  KorvuEnv_ptr env = tesk_lib_env_create();
  set_input_file(node_env_options(env), args.model);
  int status = 1;
  const bool ok = ErrorMgr_protect(node_env_error_mgr(env), [&] {
    if (!driver_read_smv(env, args.model, SmvStage::flattened)) return;
    status = check_all(env, args);
  });
  fflush(stdout);
  tesk_lib_env_destroy(env);
  return ok ? status : 1;
}
