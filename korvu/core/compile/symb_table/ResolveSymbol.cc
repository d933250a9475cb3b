// Name resolution.

#include "korvu/core/compile/symb_table/ResolveSymbol.h"

#include <string>

#include "korvu/core/compile/symb_table/SymbTable.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/printers/MasterPrinter.h"
#include "korvu/core/utils/StackDepth.h"
#include "korvu/core/utils/util.h"

// Turns a written name into a qualified node and records which kinds of symbol that node denotes.
// ResolveSymbol_resolve clears the record, builds the node with resolve_rec, then asks the symbol
// table about each kind separately. The predicates and error messages work from the flags it
// leaves, so they describe the latest resolution. Exactly one flag set means success; none means
// undefined and several mean ambiguous. resolve_rec and follow_parameters call each other, so that
// a path through a module parameter continues in the actual it stands for.
struct ResolveSymbol_TAG {
  bool initialized;
  bool is_var, is_define, is_array_def, is_array, is_parameter;
  bool is_constant_1;  // by name
  bool is_constant_2;  // as resolved
  bool is_function;
  node_ptr resolved_name;
  node_ptr name;
  node_ptr context;
};

// Stands for "no node": a resolution that failed. A process-wide sentinel,
// never written.
static node_TAG failure_mark_node;
// Kept apart from null because null is a valid answer during the recursion: SELF in the outermost
// context resolves to a null context.
#define FAILURE_MARK (&failure_mark_node)

static void reset(ResolveSymbol_ptr self) {
  *self = ResolveSymbol_TAG{};
  self->resolved_name = FAILURE_MARK;
  self->name = FAILURE_MARK;
  self->context = FAILURE_MARK;
}

ResolveSymbol_ptr ResolveSymbol_create() {
  ResolveSymbol_ptr self = ALLOC(ResolveSymbol_TAG, 1);
  reset(self);
  return self;
}

void ResolveSymbol_destroy(ResolveSymbol_ptr self) {
  MMfree(self);
}

static node_ptr resolve_rec(SymbTable_ptr st, node_ptr n, node_ptr context);

// Follows parameters from a resolved prefix to the name they stand for.
static node_ptr follow_parameters(SymbTable_ptr st, node_ptr name) {
  // A loop, since an actual may itself be a parameter of the enclosing instance. An actual that is
  // not a name, such as a sum, resolves to the failure mark and ends it.
  while (name != FAILURE_MARK && SymbTable_is_symbol_parameter(st, name)) {
    node_ptr actual = SymbTable_get_flatten_actual_parameter(st, name);
    const int saved = korvu_yylineno;
    // While the actual is resolved, the current line is that of the actual, so an error raised
    // there points at it; afterwards the caller's line is put back.
    korvu_yylineno = node_get_lineno(cdr(actual));
    // The null context is a placeholder: a CONTEXT node brings its own and replaces it.
    name = resolve_rec(st, actual, nullptr);
    korvu_yylineno = saved;
  }
  return name;
}

static node_ptr resolve_rec(SymbTable_ptr st, node_ptr n, node_ptr context) {
  KorvuEnv_ptr env = node_env_of(st);
  NodeMgr_ptr nodes = node_env_node_mgr(env);
  ErrorMgr_ptr errors = node_env_error_mgr(env);
  // A name is as deep as the input writes it (a.b.c..., a[0][0]...).
  StackDepth_check(env);
  if (n == nullptr) return FAILURE_MARK;
  switch (node_get_type(n)) {
    case CONTEXT:
      // The context stored in the node overrides the one passed in.
      return resolve_rec(st, cdr(n), car(n));
    case SELF:
      return context;
    case ATOM:
      return NodeMgr_find_node(nodes, DOT, context, NodeMgr_find_atom(nodes, n));
    case NUMBER:
      return NodeMgr_find_atom(nodes, n);
    case DOT: {
      // A null left side marks a name that is already absolute, so the context is not put in front
      // of it.
      if (car(n) == nullptr)
        return NodeMgr_find_node(nodes, DOT, nullptr, NodeMgr_find_atom(nodes, cdr(n)));
      // Parameters are followed in the prefix but not in the finished name. If p in instance m has
      // the actual n from the outermost context, p.x becomes n.x rather than m.p.x.
      node_ptr prefix = follow_parameters(st, resolve_rec(st, car(n), context));
      if (prefix == FAILURE_MARK) {
        ErrorMgr_rpterr(errors, "error in name resolution, operator = .");
      }
      return NodeMgr_find_node(nodes, DOT, prefix, NodeMgr_find_atom(nodes, cdr(n)));
    }
    case BIT: {
      node_ptr base = resolve_rec(st, car(n), context);
      if (base == FAILURE_MARK) ErrorMgr_rpterr(errors, "error in name resolution, operator bit");
      return NodeMgr_find_node(nodes, BIT, base, cdr(n));
    }
    case ARRAY: {
      node_ptr base = resolve_rec(st, car(n), context);
      // Fails quietly where DOT and BIT raise an error, which leaves the decision to the caller.
      if (base == FAILURE_MARK) return FAILURE_MARK;
      base = follow_parameters(st, base);
      if (base == FAILURE_MARK) return FAILURE_MARK;
      node_ptr index = cdr(n);
      if (index != nullptr) {
        const int kind = node_get_type(index);
        // Folds a negated literal into one NUMBER node, so a[-1] is looked up with the index -1
        // and not with a UMINUS expression. Any other index that is not a literal is kept as
        // written, without being resolved.
        if (kind == UMINUS && car(index) != nullptr && node_get_type(car(index)) == NUMBER) {
          index =
              NodeMgr_find_node(nodes, NUMBER, NODE_FROM_INT(-node_get_int(car(index))), nullptr);
        } else if (kind == NUMBER || kind == NUMBER_UNSIGNED_WORD) {
          index = NodeMgr_find_atom(nodes, index);
        }
      }
      return NodeMgr_find_node(nodes, ARRAY, base, index);
    }
    case BIT_SELECTION: {
      node_ptr w = resolve_rec(st, car(n), context);
      node_ptr high = resolve_rec(st, car(cdr(n)), context);
      node_ptr low = resolve_rec(st, cdr(cdr(n)), context);
      // The bounds are resolved like names, so a literal or a name is accepted, while a compound
      // expression as a bound makes the whole selection fail.
      if (w == FAILURE_MARK || high == FAILURE_MARK || low == FAILURE_MARK) return FAILURE_MARK;
      return NodeMgr_find_node(nodes, BIT_SELECTION, w, NodeMgr_find_node(nodes, COLON, high, low));
    }
    default:
      return FAILURE_MARK;
  }
}

// The identifier at the end of a dotted name.
static node_ptr last_identifier(node_ptr n) {
  while (n != nullptr && node_get_type(n) == DOT) n = cdr(n);
  // The result is null when the name ends in something other than an atom, as x[1] does.
  return n != nullptr && node_get_type(n) == ATOM ? n : nullptr;
}

node_ptr ResolveSymbol_resolve(ResolveSymbol_ptr self, SymbTable_ptr st, node_ptr name,
                               node_ptr context) {
  reset(self);
  NodeMgr_ptr nodes = node_env_node_mgr(node_env_of(st));
  // The symbol store compares names by address, so the lookups need the node manager's own node
  // for the name.
  name = NodeMgr_find_atom(nodes, name);
  node_ptr resolved = nullptr;
  if (name != nullptr && node_get_type(name) == ATOM) {
    resolved = NodeMgr_find_node(nodes, DOT, context, name);
  } else if (name != nullptr) {
    const int saved = korvu_yylineno;
    korvu_yylineno = node_get_lineno(name);
    resolved = resolve_rec(st, name, context);
    korvu_yylineno = saved;
    // From here on null means failure, and all the kind flags stay false unless the name is itself
    // a constant.
    if (resolved == FAILURE_MARK) resolved = nullptr;
  }
  self->name = name;
  self->context = context;
  if (resolved != nullptr) {
    self->is_var = SymbTable_is_symbol_var(st, resolved);
    self->is_define = SymbTable_is_symbol_define(st, resolved);
    self->is_array = SymbTable_is_symbol_variable_array(st, resolved);
    self->is_array_def = SymbTable_is_symbol_array_define(st, resolved);
    self->is_parameter = SymbTable_is_symbol_parameter(st, resolved);
    self->is_function = SymbTable_is_symbol_function(st, resolved);
    node_ptr id = last_identifier(resolved);
    // Constants are declared without a context: red written in m resolves to m.red, and it is the
    // bare red that is found here. If m.red is also a variable, two flags are set and the name is
    // ambiguous.
    self->is_constant_1 = id != nullptr && SymbTable_is_symbol_constant(st, id);
    self->is_constant_2 = SymbTable_is_symbol_constant(st, resolved);
  }
  // A number resolves to its own node and is already covered by is_constant_2. Testing it by name
  // too would set both constant flags and make a plain 5 ambiguous.
  if (name != resolved && name != nullptr) {
    self->is_constant_1 = self->is_constant_1 || SymbTable_is_symbol_constant(st, name);
  }
  // A constant found by name keeps its written form, so red comes back as red and not as m.red.
  self->resolved_name = self->is_constant_1 ? name : resolved;
  self->initialized = true;
  return self->resolved_name;
}

// Each flag adds 0 or 1. The two constant flags count separately, so a name that is a constant
// both as written and as resolved counts as two.
static int kinds_count(ResolveSymbol_ptr self) {
  return self->is_var + self->is_define + self->is_array_def + self->is_array + self->is_parameter +
         self->is_constant_1 + self->is_constant_2 + self->is_function;
}

bool ResolveSymbol_is_undefined(ResolveSymbol_ptr self) {
  return kinds_count(self) == 0;
}
bool ResolveSymbol_is_defined(ResolveSymbol_ptr self) {
  return kinds_count(self) > 0;
}
bool ResolveSymbol_is_ambiguous(ResolveSymbol_ptr self) {
  return kinds_count(self) > 1;
}
bool ResolveSymbol_is_error(ResolveSymbol_ptr self) {
  const int n = kinds_count(self);
  return n == 0 || n > 1;
}
bool ResolveSymbol_is_var(ResolveSymbol_ptr self) {
  return self->is_var;
}
bool ResolveSymbol_is_define(ResolveSymbol_ptr self) {
  return self->is_define;
}
bool ResolveSymbol_is_array_def(ResolveSymbol_ptr self) {
  return self->is_array_def;
}
bool ResolveSymbol_is_array(ResolveSymbol_ptr self) {
  return self->is_array;
}
bool ResolveSymbol_is_parameter(ResolveSymbol_ptr self) {
  return self->is_parameter;
}
bool ResolveSymbol_is_function(ResolveSymbol_ptr self) {
  return self->is_function;
}
// True for exactly one of the two flags; with both set the symbol is ambiguous.
bool ResolveSymbol_is_constant(ResolveSymbol_ptr self) {
  return self->is_constant_1 != self->is_constant_2;
}
node_ptr ResolveSymbol_get_resolved_name(ResolveSymbol_ptr self) {
  return self->is_constant_1 ? self->name : self->resolved_name;
}

static std::string print(MasterPrinter_ptr printer, node_ptr n) {
  // The mark is an empty static node and not an expression, so it is kept away from the printer.
  if (n == FAILURE_MARK) return "";
  char* text = sprint_node(printer, n);
  std::string result = text == nullptr ? "" : text;
  MMfree(text);
  return result;
}

// Returns null when exactly one kind matched, else a heap string that the caller frees. The
// undefined case prints the resolved name, the ambiguous case the name as written with its
// context.
char* ResolveSymbol_get_error_message(ResolveSymbol_ptr self, MasterPrinter_ptr printer) {
  const int n = kinds_count(self);
  if (n == 1) return nullptr;
  std::string msg;
  if (n == 0) {
    msg = "\"" + print(printer, self->resolved_name) + "\" undefined";
  } else {
    msg = "Symbol \"" + print(printer, self->name) + "\" is ambiguous in \"" +
          print(printer, self->context) + "\"";
  }
  return util_strsav(msg.c_str());
}

void ResolveSymbol_print_error_message(ResolveSymbol_ptr self, MasterPrinter_ptr printer,
                                       FILE* stream) {
  char* msg = ResolveSymbol_get_error_message(self, printer);
  if (msg == nullptr) return;
  fprintf(stream, "%s\n", msg);
  MMfree(msg);
}

void ResolveSymbol_throw_error(ResolveSymbol_ptr self, KorvuEnv_ptr env) {
  char* msg = ResolveSymbol_get_error_message(self, node_env_wff_printer(env));
  std::string text = msg == nullptr ? "" : msg;
  // Freed before the error is raised, because that call does not return.
  MMfree(msg);
  // The message goes through a %s format so that a percent sign in a symbol name is not read as a
  // directive.
  ErrorMgr_rpterr(node_env_error_mgr(env), "%s", text.c_str());
}
