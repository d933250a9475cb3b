// The evaluation cache of a BDD encoding.

#include "korvu/core/enc/bdd/BddEncCache.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/compile/dependency/FormulaDependency.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/node_kind_classes.h"
#include "korvu/core/node/node_kinds.h"
#include "korvu/core/node/printers/MasterPrinter.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/utils/ErrorMgr.h"
#include "korvu/core/utils/Logger.h"
#include "korvu/core/utils/utils.h"

namespace {

struct ConstantCell {
  int count;
  add_ptr leaf;
};

}  // namespace

struct BddEncCache_TAG {
  SymbTable_ptr symb_table;
  DDMgr_ptr dd;
  std::unordered_map<node_ptr, ConstantCell> constants;
  std::unordered_map<node_ptr, add_ptr> variables;
  std::unordered_map<node_ptr, AddArray_ptr> evaluations;
  // Numbers the insertions of evaluations in the verbose log.
  unsigned insertion_counter = 0;
};

namespace {

KorvuEnv_ptr env_of(const BddEncCache_ptr self) {
  return DDMgr_get_environment(self->dd);
}
OptsHandler_ptr opts_of(const BddEncCache_ptr self) {
  return node_env_options(env_of(self));
}
Logger_ptr logger_of(const BddEncCache_ptr self) {
  return node_env_logger(env_of(self));
}
MasterPrinter_ptr printer_of(const BddEncCache_ptr self) {
  return node_env_wff_printer(env_of(self));
}

void free_value(DDMgr_ptr dd, AddArray_ptr value) {
  if (value != nullptr && value != BDD_ENC_EVALUATING) AddArray_destroy(dd, value);
}

void log_symbols(BddEncCache_ptr self, const char* fmt, NodeList_ptr symbs) {
  Logger_log(logger_of(self), fmt, static_cast<void*>(self),
             static_cast<int>(NodeList_get_length(symbs)));
  NodeList_print_nodes(symbs, printer_of(self),
                       OStream_get_stream(Logger_get_ostream(logger_of(self))));
  Logger_log(logger_of(self), "\n");
}

}  // namespace

BddEncCache_ptr BddEncCache_create(SymbTable_ptr symb_table, DDMgr_ptr dd) {
  BddEncCache_ptr self = new BddEncCache_TAG();
  self->symb_table = symb_table;
  self->dd = dd;
  return self;
}

void BddEncCache_destroy(BddEncCache_ptr self) {
  for (auto& [constant, cell] : self->constants) add_free(self->dd, cell.leaf);
  for (auto& [name, add] : self->variables) add_free(self->dd, add);
  for (auto& [key, value] : self->evaluations) free_value(self->dd, value);
  delete self;
}

void BddEncCache_new_constant(BddEncCache_ptr self, node_ptr constant, add_ptr constant_add) {
  auto it = self->constants.find(constant);
  if (it != self->constants.end() && it->second.count > 0) {
    ++it->second.count;
    return;
  }
  self->constants[constant] = ConstantCell{1, add_dup(constant_add)};
}

void BddEncCache_remove_constant(BddEncCache_ptr self, node_ptr constant) {
  auto it = self->constants.find(constant);
  if (it->second.count > 1) {
    --it->second.count;
    return;
  }
  add_free(self->dd, it->second.leaf);
  self->constants.erase(it);
}

bool BddEncCache_is_constant_encoded(const BddEncCache_ptr self, node_ptr constant) {
  auto it = self->constants.find(constant);
  return it != self->constants.end() && it->second.count > 0;
}

add_ptr BddEncCache_lookup_constant(const BddEncCache_ptr self, node_ptr constant) {
  auto it = self->constants.find(constant);
  if (it == self->constants.end() || it->second.count <= 0) return nullptr;
  return add_dup(it->second.leaf);
}

void BddEncCache_new_boolean_var(BddEncCache_ptr self, node_ptr var_name, add_ptr var_add) {
  node_ptr var = node_get_type(var_name) == NEXT ? car(var_name) : var_name;
  if (!SymbTable_is_symbol_var(self->symb_table, var)) {
    ErrorMgr_internal_error(node_env_error_mgr(env_of(self)),
                            "BddEncCache: trying to encode a new var not previously declared\n");
  }
  self->variables[var_name] = add_dup(var_add);
}

void BddEncCache_remove_boolean_var(BddEncCache_ptr self, node_ptr var_name) {
  auto it = self->variables.find(var_name);
  add_free(self->dd, it->second);
  self->variables.erase(it);
}

bool BddEncCache_is_boolean_var_encoded(const BddEncCache_ptr self, node_ptr var_name) {
  return self->variables.count(var_name) > 0;
}

add_ptr BddEncCache_lookup_boolean_var(const BddEncCache_ptr self, node_ptr var_name) {
  auto it = self->variables.find(var_name);
  return it == self->variables.end() ? nullptr : add_dup(it->second);
}

void BddEncCache_set_evaluation(BddEncCache_ptr self, node_ptr expr, AddArray_ptr value) {
  if (!opt_enable_sexp2bdd_caching(opts_of(self))) {
    free_value(self->dd, value);
    return;
  }
  auto it = self->evaluations.find(expr);
  if (it != self->evaluations.end()) free_value(self->dd, it->second);
  if (opt_verbose_level_gt(opts_of(self), 4)) {
    ++self->insertion_counter;
    Logger_nlog(logger_of(self), printer_of(self),
                "BddEncCache %x: (%u) inserting evaluation of expression: \n--->  '%N'\n",
                static_cast<unsigned>(reinterpret_cast<uintptr_t>(self)), self->insertion_counter,
                expr);
  }
  self->evaluations[expr] = value;
}

void BddEncCache_remove_evaluation(BddEncCache_ptr self, node_ptr expr) {
  if (opt_verbose_level_gt(opts_of(self), 4)) {
    Logger_nlog(logger_of(self), printer_of(self),
                "BddEncCache %x: removing evaluation of expression: \n--->  '%N'\n",
                static_cast<unsigned>(reinterpret_cast<uintptr_t>(self)), expr);
  }
  auto it = self->evaluations.find(expr);
  if (it == self->evaluations.end()) return;
  free_value(self->dd, it->second);
  self->evaluations.erase(it);
}

AddArray_ptr BddEncCache_get_evaluation(BddEncCache_ptr self, node_ptr expr) {
  auto it = self->evaluations.find(expr);
  if (it == self->evaluations.end()) return nullptr;
  if (it->second == nullptr || it->second == BDD_ENC_EVALUATING) return it->second;
  return AddArray_duplicate(it->second);
}

namespace {

constexpr DependencyFilter kEvaluationDeps = static_cast<DependencyFilter>(95);

// The nodes whose dependencies are exactly the union of their operands'
// ones, in the same context, filter and time: the dependency walk joins
// connectives so, and a context of no name walks its body in the empty
// context, the one every key is asked in. Bits, words, named contexts and
// symbols are left to the walk.
bool joins_operands(node_ptr expr) {
  const int kind = node_get_type(expr);
  return node_kind_is_binary_boolean(kind) || node_kind_is_relational(kind) || kind == NOT ||
         kind == CASE || kind == IFTHENELSE || (kind == CONTEXT && car(expr) == nullptr);
}

// What the dependencies of an expression hold: none, only kept symbols, or
// some removed symbol. The union of operands is the worst of their kinds.
enum class Reads { NOTHING, KEPT, REMOVED };

// Which cached evaluations read a removed symbol. Every subformula of an
// evaluated formula is a key too, and asking the dependency walk for each
// key's set costs a pass over the key's whole chain of conjuncts: quadratic
// in a long conjunction. The answer of a joining node comes from its
// operands' answers, memoised on the shared nodes; only the other nodes ask
// the walk.
struct RemovedReads {
  SymbTable_ptr symb_table;
  const std::unordered_set<node_ptr>& removed;
  std::unordered_map<node_ptr, Reads> memo;

  Reads of_set(Set_t deps) const {
    if (Set_IsEmpty(deps)) return Reads::NOTHING;
    for (Set_Iterator_t it = Set_GetFirstIter(deps); !Set_IsEndIter(it); it = Set_GetNextIter(it)) {
      if (removed.count(static_cast<node_ptr>(Set_GetMember(deps, it))) > 0) return Reads::REMOVED;
    }
    return Reads::KEPT;
  }

  Reads reads(node_ptr expr) {
    if (expr == nullptr) return Reads::NOTHING;
    auto found = memo.find(expr);
    if (found != memo.end()) return found->second;
    Reads result;
    if (joins_operands(expr)) {
      result = joined_reads(expr);
    } else {
      Set_t deps = Formula_GetDependenciesByType(symb_table, expr, nullptr, kEvaluationDeps, false);
      result = of_set(deps);
      Set_ReleaseSet(deps);
    }
    memo.emplace(expr, result);
    return result;
  }

  // Every operand is asked, as the walk visits them all.
  Reads joined_reads(node_ptr expr) {
    const int kind = node_get_type(expr);
    Reads result = Reads::NOTHING;
    auto join = [&](node_ptr operand) { result = std::max(result, reads(operand)); };
    if (kind == CASE || kind == IFTHENELSE) {
      for (node_ptr operand : {caar(expr), cdar(expr), cdr(expr)}) join(operand);
    } else if (kind == CONTEXT || kind == NOT) {
      join(cdr_or_car(expr));
    } else {
      join(car(expr));
      join(cdr(expr));
    }
    return result;
  }

  static node_ptr cdr_or_car(node_ptr expr) {
    return node_get_type(expr) == CONTEXT ? cdr(expr) : car(expr);
  }

  // A key with no dependencies is taken when it names a removed symbol.
  bool takes(node_ptr key) {
    const Reads r = reads(key);
    if (r != Reads::NOTHING) return r == Reads::REMOVED;
    return removed.count(key) > 0 ||
           (node_get_type(key) == CONTEXT && car(key) == nullptr && removed.count(cdr(key)) > 0);
  }
};

}  // namespace

void BddEncCache_clean_evaluation_about(BddEncCache_ptr self, NodeList_ptr symbs) {
  if (opt_verbose_level_gt(opts_of(self), 3)) {
    log_symbols(self, "BddEncCache %x: removing evaluation of symbols (%d):\n", symbs);
  }
  // A layer can hold hundreds of symbols and the cache thousands of keys:
  // membership goes through a hashed copy of the list. With no symbols no
  // key can be selected, so no dependencies are computed at all.
  std::unordered_set<node_ptr> removed;
  NODE_LIST_FOREACH(symbs, iter) removed.insert(NodeList_get_elem_at(symbs, iter));
  std::vector<node_ptr> selected;
  if (!removed.empty()) {
    RemovedReads walk{self->symb_table, removed, {}};
    for (auto& [key, value] : self->evaluations) {
      if (walk.takes(key)) selected.push_back(key);
    }
  }
  for (node_ptr key : selected) BddEncCache_remove_evaluation(self, key);
  if (opt_verbose_level_gt(opts_of(self), 3)) {
    log_symbols(self, "BddEncCache %x: done removal of evaluation of symbols (%d)\n", symbs);
  }
}

void BddEncCache_clean_evaluation(BddEncCache_ptr self) {
  for (auto& [key, value] : self->evaluations) free_value(self->dd, value);
  self->evaluations.clear();
}
