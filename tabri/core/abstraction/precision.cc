/*
 * Moves predicates and mirrors between the model's declarations, the abstraction manager and a
 * text form. The model path and the file path both turn a predicate into the same normalised key
 * and look it up in the manager before adding it, so a repeated item is skipped. A mirrored scalar
 * enters the manager as its Boolean bits, and the reader accepts such a bit by variable and index.
 * Items are added one at a time, and a failure does not undo the additions made before it.
 */
#include "tabri/core/abstraction/precision.h"

#include <cstdio>
#include <vector>

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/compile/FlatHierarchy.h"
#include "korvu/core/compile/compileFlatten.h"
#include "korvu/core/compile/compile_env.h"
#include "korvu/core/compile/flattening/MasterCompileFlattener.h"
#include "korvu/core/compile/pne/PredicateNormaliser.h"
#include "korvu/core/compile/symb_table/ResolveSymbol.h"
#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/compile/symb_table/SymbType.h"
#include "korvu/core/compile/type_checking/TypeChecker.h"
#include "korvu/core/enc/bool/BoolEnc.h"
#include "korvu/core/enc/enc_env.h"
#include "korvu/core/node/node.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/normalizers/MasterNormalizer.h"
#include "korvu/core/node/printers/MasterPrinter.h"
#include "korvu/core/parser/parser.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/NodeList.h"
#include "korvu/core/utils/StreamMgr.h"
#include "korvu/core/utils/util.h"
#include "tabri/core/abstraction/AbstractionMgr.h"
#include "tabri/core/abstraction/abstraction.h"

namespace {

// Handles looked up once per request and handed to the helpers by reference. They belong to the
// environment or its manager, so no helper destroys them.
struct PrecisionCtx {
  KorvuEnv_ptr env;
  SymbTable_ptr st;
  AbstractionMgr_ptr mgr;
  StreamMgr_ptr streams;
  MasterPrinter_ptr printer;
};

PrecisionCtx ctx_of(KorvuEnv_ptr env) {
  return PrecisionCtx{env, compile_env_symb_table(env), Abstraction_get_mgr(env),
                      node_env_streams(env), node_env_wff_printer(env)};
}

node_ptr normalize(KorvuEnv_ptr env, node_ptr e) {
  return MasterNormalizer_normalize_node(node_env_normalizer(env), e);
}

// The nodes of a cons list, first to last.
std::vector<node_ptr> items(node_ptr list) {
  // A null list gives an empty vector. The vector offers what a cons list lacks: access by
  // position and a walk from the end.
  std::vector<node_ptr> out;
  for (; list != nullptr; list = cdr(list)) out.push_back(car(list));
  return out;
}

// A flattened predicate in the form the manager keys it by.
node_ptr predicate_key(const PrecisionCtx& c, MasterCompilePredicateNormaliser_ptr pn,
                       node_ptr expr, node_ptr context) {
  // Defines are expanded in the given context before the predicate is normalised, so the key does
  // not depend on the module the text came from. Lookup and insertion must both use this key, or
  // the duplicate check would miss.
  node_ptr flat = normalize(c.env, Compile_FlattenSexpExpandDefine(c.st, expr, context));
  return MasterCompilePredicateNormaliser_normalise_expr(pn, flat, true);
}

// The flattened variable as mirrors: itself when Boolean, else its bits.
std::vector<node_ptr> mirror_bits(const PrecisionCtx& c, node_ptr var) {
  if (SymbTable_is_symbol_bool_var(c.st, var)) return {var};
  std::vector<node_ptr> bits;
  NodeList_ptr list = BoolEnc_get_var_bits(enc_env_bool_encoder(c.env), var);
  NODE_LIST_FOREACH(list, it) {
    bits.push_back(NodeList_get_elem_at(list, it));
  }
  // Only the list is released; the bit nodes have been copied out as pointers and stay valid for
  // the caller.
  NodeList_destroy(list);
  return bits;
}

void add_mirrors(const PrecisionCtx& c, const std::vector<node_ptr>& bits) {
  for (node_ptr bit : bits) {
    // A bit can arrive twice, for instance when a file repeats a mirror taken from the model, so
    // membership is tested bit by bit.
    if (!AbstractionMgr_has_mirror(c.mgr, bit)) AbstractionMgr_add_mirror(c.mgr, bit);
  }
}

// A MIRROR item of a precision file. The writer gives a bit of a scalar
// variable as "var.index": that is the bit.
std::vector<node_ptr> read_mirror(const PrecisionCtx& c, node_ptr var) {
  // For "x.1" the parse tree is a DOT with x on the left and the number 1 on the right. When x is
  // a scalar variable, bit 1 of x alone is returned, not all its bits.
  if (node_get_type(var) == DOT && cdr(var) != nullptr && node_get_type(cdr(var)) == NUMBER) {
    node_ptr scalar = normalize(c.env, Compile_FlattenSexp(c.st, car(var), nullptr));
    if (SymbTable_is_symbol_var(c.st, scalar) && !SymbTable_is_symbol_bool_var(c.st, scalar)) {
      return {BoolEnc_make_var_bit(enc_env_bool_encoder(c.env), scalar, node_get_int(cdr(var)))};
    }
  }
  // Any other form is an ordinary variable name, including a dotted name whose left part is not a
  // scalar variable.
  return mirror_bits(c, normalize(c.env, Compile_FlattenSexp(c.st, var, nullptr)));
}

// One PRED declaration of the flat hierarchy; false after its message.
bool take_predicate(const PrecisionCtx& c, MasterCompilePredicateNormaliser_ptr pn, node_ptr decl) {
  // A declaration holds a pair of name and body. The name may be null, and the body is either the
  // bare expression or a CONTEXT node with the module instance on the left and the expression on
  // the right.
  node_ptr name = car(car(decl));
  node_ptr body = cdr(car(decl));
  node_ptr context = node_get_type(body) == CONTEXT ? car(body) : nullptr;
  node_ptr expr = node_get_type(body) == CONTEXT ? cdr(body) : body;
  if (name != nullptr) {
    if (node_get_type(name) == CONTEXT) {
      // A name p declared in instance m arrives as CONTEXT(m, p) and becomes the dotted name m.p,
      // the form in which the symbol table is searched.
      name = NodeMgr_find_node(node_env_node_mgr(c.env), DOT, car(name), cdr(name));
    }
    name = normalize(c.env, name);
    node_ptr resolved =
        ResolveSymbol_get_resolved_name(SymbTable_resolve_symbol(c.st, name, nullptr));
    if (SymbTable_is_symbol_declared(c.st, resolved)) {
      StreamMgr_nprint_error(c.streams, c.printer,
                             "Error: found a predicate name with same name of another previously\n"
                             "       declared symbol: '%N'\n",
                             name);
      return false;
    }
  }
  bool boolean = false;
  // The checks may raise an error instead of returning. The flag then keeps its initial false, so
  // a raised error and a non-Boolean type both end in the same failure return.
  ErrorMgr_protect(node_env_error_mgr(c.env), [&] {
    Compile_check_next(c.st, expr, context, false);
    SymbType_ptr type =
        TypeChecker_get_expression_type(SymbTable_get_type_checker(c.st), expr, context);
    boolean = SymbType_is_boolean(type);
    // An error type is refused as well, but without this second message.
    if (!boolean && !SymbType_is_error(type)) {
      StreamMgr_nprint_error(c.streams, c.printer, "Error: found non boolean predicate\n%N\n",
                             expr);
    }
  });
  if (!boolean) return false;
  node_ptr key = predicate_key(c, pn, expr, context);
  // A known predicate counts as success and keeps its earlier entry; a name given by this
  // declaration is then not used.
  if (AbstractionMgr_has_predicate(c.mgr, key)) return true;
  if (name == nullptr) {
    AbstractionMgr_add_predicate(c.mgr, key);
  } else {
    char* text = sprint_node(c.printer, name);
    AbstractionMgr_add_predicate_with_name(c.mgr, key, text);
    MMfree(text);
  }
  return true;
}

// One MIRROR declaration; false after its message.
bool take_mirror(const PrecisionCtx& c, node_ptr decl) {
  node_ptr body = car(decl);
  node_ptr context = node_get_type(body) == CONTEXT ? car(body) : nullptr;
  node_ptr var = node_get_type(body) == CONTEXT ? cdr(body) : body;
  node_ptr flat = Compile_FlattenSexp(c.st, var, context);
  if (!SymbTable_is_symbol_var(c.st, flat)) {
    StreamMgr_nprint_error(c.streams, c.printer, "Error: mirror %N is not a variable\n", flat);
    return false;
  }
  // A mirror is followed through its finite encoding, so a domain without one is refused. The
  // variable test above has to come first, because the type is read as that of a variable.
  if (SymbType_is_infinite_precision(SymbTable_get_var_type(c.st, flat))) {
    StreamMgr_nprint_error(
        c.streams, c.printer,
        "Error: mirror %N has infinite precision domain, which is not supported yet\n", flat);
    return false;
  }
  add_mirrors(c, mirror_bits(c, normalize(c.env, flat)));
  return true;
}

}  // namespace

int Abstraction_compute_precision(KorvuEnv_ptr env, bool all, int pred_index, int mirror_index) {
  const PrecisionCtx c = ctx_of(env);
  FlatHierarchy_ptr fh = compile_env_flat_hierarchy(env);
  if (pred_index >= 0 || all) {
    const std::vector<node_ptr> preds = items(FlatHierarchy_get_preds(fh));
    MasterCompilePredicateNormaliser_ptr pn = MasterCompilePredicateNormaliser_create(c.st);
    bool failed = false;
    for (int i = 0; i < static_cast<int>(preds.size()) && !failed; ++i) {
      // The first failing declaration ends the loop; predicates taken before it stay.
      if (all || i == pred_index) failed = !take_predicate(c, pn, preds[i]);
    }
    MasterCompilePredicateNormaliser_destroy(pn);
    if (failed) return 1;
    // With two predicates, index 2 matches nothing in the loop and is caught here. The cast to int
    // matters: compared as unsigned, an index of -1 would look larger than the list size.
    if (pred_index >= static_cast<int>(preds.size())) {
      StreamMgr_print_error(c.streams, "Invalid predicate index.\n");
      return 1;
    }
  }
  // Mirrors are reached only when the predicate part succeeded, so a wrong mirror index can still
  // leave a new predicate in the manager.
  if (mirror_index < 0 && !all) return 0;
  const std::vector<node_ptr> mirrors = items(FlatHierarchy_get_mirrors(fh));
  bool failed = false;
  for (int i = 0; i < static_cast<int>(mirrors.size()) && !failed; ++i) {
    if (all || i == mirror_index) failed = !take_mirror(c, mirrors[i]);
  }
  // With all and an index of -1 this holds even for an empty list, since -1 is below 0, and the
  // call succeeds.
  if (mirror_index < static_cast<int>(mirrors.size()) || failed) return failed ? 1 : 0;
  StreamMgr_print_error(c.streams, "Invalid mirror index.\n");
  return 1;
}

int Abstraction_print_precision(KorvuEnv_ptr env) {
  const PrecisionCtx c = ctx_of(env);
  // The variable standing for a predicate is a node of the abstract environment, while the
  // predicate itself is a concrete one, so each line below needs two printers.
  MasterPrinter_ptr abs_printer =
      node_env_wff_printer(AbstractionMgr_get_abstract_environment(c.mgr));
  StreamMgr_print_output(c.streams, "Predicates:\n");
  NodeList_ptr preds = abstractionmgr_get_predicates(c.mgr);
  if (NodeList_get_length(preds) == 0) StreamMgr_print_output(c.streams, "  ---\n");
  NODE_LIST_FOREACH(preds, it) {
    node_ptr p = NodeList_get_elem_at(preds, it);
    char* var = sprint_node(abs_printer, AbstractionMgr_get_abstract_variable(c.mgr, p));
    StreamMgr_nprint_output(c.streams, c.printer, "  %s <=> %N\n", var, p);
    MMfree(var);
  }
  StreamMgr_print_output(c.streams, "Mirrors:\n");
  NodeList_ptr mirrors = abstractionmgr_get_mirrors(c.mgr);
  if (NodeList_get_length(mirrors) == 0) StreamMgr_print_output(c.streams, "  ---\n");
  NODE_LIST_FOREACH(mirrors, it) {
    StreamMgr_nprint_output(c.streams, c.printer, "  %N \n", NodeList_get_elem_at(mirrors, it));
  }
  return 0;
}

int write_precision_to_file(KorvuEnv_ptr env, const char* path) {
  const PrecisionCtx c = ctx_of(env);
  FILE* file = fopen(path, "w");
  if (file == nullptr) return 1;
  fprintf(file, "PREDICATES\n");
  const struct {
    const char* keyword;
    NodeList_ptr list;
  } sections[] = {{"PRED", abstractionmgr_get_predicates(c.mgr)},
                  {"MIRROR", abstractionmgr_get_mirrors(c.mgr)}};
  for (const auto& s : sections) {
    NODE_LIST_FOREACH(s.list, it) {
      // Only the expression is written, not the name a predicate may have been given, so a
      // predicate read back is added without a name.
      char* text = sprint_node(c.printer, NodeList_get_elem_at(s.list, it));
      fprintf(file, "%s %s;\n", s.keyword, text);
      MMfree(text);
    }
  }
  // Buffered text may reach the disk only on closing, so a failed close also returns 1.
  return fclose(file) == 0 ? 0 : 1;
}

int read_precision_from_file(KorvuEnv_ptr env, const char* path) {
  const PrecisionCtx c = ctx_of(env);
  node_ptr tree = nullptr;
  // A syntax error is reported (with the file and line) by the parser.
  int status = 1;
  // The parser can fail by raising an error or by returning a status, and both give 1.
  if (!ErrorMgr_protect(node_env_error_mgr(env),
                        [&] { status = Parser_ReadCmdFromFile(env, path, &tree); }) ||
      status != 0) {
    return 1;
  }
  // A file that parses as some other command, or as nothing, is told apart from a syntax error by
  // the value 2.
  if (tree == nullptr || node_get_type(tree) != PREDS_LIST) return 2;
  std::vector<node_ptr> list = items(car(tree));
  MasterCompilePredicateNormaliser_ptr pn = MasterCompilePredicateNormaliser_create(c.st);
  // The parser lists the items last first.
  for (auto it = list.rbegin(); it != list.rend(); ++it) {
    node_ptr item = *it;
    if (node_get_type(item) == PRED) {
      // The item has the shape of a model declaration, so the name on the left is passed over. The
      // context is null because the file's expressions are taken at top level.
      node_ptr key = predicate_key(c, pn, cdr(car(item)), nullptr);
      if (!AbstractionMgr_has_predicate(c.mgr, key)) AbstractionMgr_add_predicate(c.mgr, key);
    } else {
      add_mirrors(c, read_mirror(c, car(item)));
    }
  }
  MasterCompilePredicateNormaliser_destroy(pn);
  return 0;
}
