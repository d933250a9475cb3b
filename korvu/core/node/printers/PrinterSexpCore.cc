// The s-expression printer of the core kinds.

#include <cstdio>

#include "korvu/core/compile/flattening/MasterCompileFlattener.h"
#include "korvu/core/node/node_env.h"
#include "korvu/core/node/printers/PrinterSexpCore_private.h"
#include "korvu/core/utils/UStringMgr.h"
#include "korvu/core/utils/WordNumber.h"
#include "korvu/core/utils/util.h"

namespace {

// The shape of a kind's form: one or two children then ")" or a closing
// text of its own, the label alone, or a form written by hand.
enum Form { NO_FORM, ONE, TWO, TEXT, SPECIAL };

// One row describes the text of one kind. The label is written as it stands, with its newlines and
// opening bracket. The closing text is read for ONE and TWO only, and is null in the other rows.
struct SexpForm {
  int kind;
  const char* label;
  Form form;
  const char* closing;
};

// The order of rows is free, since lookups go through the index by kind. A label and its closing
// must balance: NEXT opens two brackets and so closes with two. A row marked SPECIAL also needs a
// case in SexpPrinting::special, or printing that kind fails. Each kind must lie in the core
// range, because the index is filled without a range test, and if a kind were listed twice the
// later row would win.
const SexpForm sexp_forms[] = {
    {TRANS, "\n(TRANS ", ONE, ")"},
    {INVAR, "\n(INVAR ", ONE, ")"},
    {ASSIGN, "\n(ASSIGN ", ONE, ")"},
    {FAIRNESS, "\n(FAIRNESS ", ONE, ")"},
    {JUSTICE, "\n(JUSTICE ", ONE, ")"},
    {SPEC, "\n(SPEC ", ONE, ")"},
    {LTLSPEC, "\n(LTLSPEC ", ONE, ")"},
    {INVARSPEC, "\n(INVARSPEC ", ONE, ")"},
    {COMPUTE, "\n(COMPUTE ", ONE, ")"},
    {DEFINE, "\n(DEFINE ", ONE, ")"},
    {ISA, "\n(ISA ", ONE, ")"},
    {PROCESS, "\n(PROCESS ", ONE, ")"},
    {CONSTANTS, "\n(CONSTANTS ", ONE, ")"},
    {INIT, "\n(INIT ", TWO, ")"},
    {COMPASSION, "\n(COMPASSION ", TWO, ")"},
    {MODTYPE, "\n(MODTYPE ", TWO, ")"},
    {CONTEXT, "\n(CONTEXT ", TWO, ")"},
    {PSLSPEC, "\n(PSL specification)", TEXT, nullptr},
    {GOTO, "\n (GOTO ", SPECIAL, nullptr},
    {CONSTRAINT, "\n (CONSTRAINT ", ONE, ")\n"},
    {MODULE, "\n(MODULE ", TWO, ") "},
    {LAMBDA, "\n (LAMBDA ", SPECIAL, nullptr},
    {ATTIME, "\n (ATTIME ", TWO, ")\n"},
    {SYNTAX_ERROR, "\n (SYNTAX_ERROR ", SPECIAL, nullptr},
    {FAILURE, "(FAILURE line = ", SPECIAL, nullptr},
    {EU, "\n(EU ", TWO, ")"},
    {AU, "\n(AU ", TWO, ")"},
    {EBU, "\n(EBU ", TWO, ")"},
    {ABU, "\n(ABU ", TWO, ")"},
    {MINU, "\n(MINU ", TWO, ")"},
    {MAXU, "\n(MAXU ", TWO, ")"},
    {VAR, "\n(VAR ", SPECIAL, nullptr},
    {FROZENVAR, "\n (FROZENVAR ", SPECIAL, nullptr},
    {IVAR, "\n (IVAR ", SPECIAL, nullptr},
    {BOOLEAN, "(BOOLEAN)", TEXT, nullptr},
    {BDD, "(BDD TO BE PRINTED)", TEXT, nullptr},
    {FALSE, "(FALSE)", TEXT, nullptr},
    {TRUE, "(TRUE)", TEXT, nullptr},
    {SELF, "(SELF)", TEXT, nullptr},
    {ARRAY, "\n(ARRAY ", TWO, ") "},
    {SCALAR, "(SCALAR ", ONE, ")"},
    {CONS, "\n(CONS ", TWO, ")"},
    {CASE, "\n(CASE ", TWO, ")"},
    {COLON, "\n(COLON ", TWO, ")"},
    {TWODOTS, "\n(TWODOTS ", TWO, ")"},
    {EQDEF, "\n\t(EQDEF ", TWO, ")"},
    {SEMI, "\n(SEMI ", TWO, ")\n"},
    {IFTHENELSE, "\n (IFTHENELSE ", TWO, ")\n"},
    {COMMA, "\n (COMMA ", TWO, ")\n"},
    {RANGE, "\n (RANGE ", TWO, ")\n"},
    {SIMPWFF, "\n (SIMPWFF ", ONE, ")\n"},
    {NEXTWFF, "\n (NEXTWFF ", ONE, ")\n"},
    {LTLWFF, "\n (LTLWFF ", ONE, ")\n"},
    {CTLWFF, "\n (CTLWFF ", ONE, ")\n"},
    {COMPWFF, "\n (COMPWFF ", ONE, ")\n"},
    {COMPID, "\n (COMPID ", ONE, ")\n"},
    {ARRAY_TYPE, "\n (ARRAY_TYPE ", TWO, ")\n"},
    {ARRAY_DEF, "\n (ARRAY_DEF ", TWO, ")\n"},
    {ATOM, "(ATOM ", SPECIAL, nullptr},
    {NUMBER, "\n(NUMBER ", SPECIAL, nullptr},
    {IMPLIES, "\n(IMPLIES ", TWO, ")"},
    {IFF, "\n(IFF ", TWO, ")"},
    {OR, "\n(OR ", TWO, ")"},
    {XOR, "\n(XOR ", TWO, ")"},
    {XNOR, "\n(XNOR ", TWO, ")"},
    {AND, "\n(AND ", TWO, ")"},
    {NOT, "\n(NOT ", ONE, ")"},
    {EX, "\n(EX ", ONE, ")"},
    {AX, "\n(AX ", ONE, ")"},
    {EF, "\n(EF ", ONE, ")"},
    {AF, "\n(AF ", ONE, ")"},
    {EG, "\n(EG ", ONE, ")"},
    {AG, "\n(AG ", ONE, ")"},
    {X, "\n(X ", ONE, ")"},
    {Y, "\n(Y ", ONE, ")"},
    {Z, "\n(Z ", ONE, ")"},
    {S, "\n(S ", TWO, ")"},
    {BOUNDED_S, "\n(BOUNDED_S ", TWO, ")"},
    {U, "\n(U ", TWO, ")"},
    {BOUNDED_U, "\n(BOUNDED_U ", TWO, ")"},
    {T, "\n(T ", TWO, ")"},
    {V, "\n(V ", TWO, ")"},
    {EBF, "\n(EBF ", TWO, ")"},
    {EBG, "\n(EBG ", TWO, ")"},
    {ABF, "\n(ABF ", TWO, ")"},
    {ABG, "\n(ABG ", TWO, ")"},
    {G, "\n(G ", SPECIAL, nullptr},
    {F, "\n(F ", SPECIAL, nullptr},
    {H, "\n(H ", SPECIAL, nullptr},
    {O, "\n(O ", SPECIAL, nullptr},
    {EQUAL, "\n(EQUAL ", TWO, ")"},
    {NOTEQUAL, "\n(NOTEQUAL ", TWO, ")"},
    {LT, "\n(LT ", TWO, ")"},
    {GT, "\n(GT ", TWO, ")"},
    {LE, "\n(LE ", TWO, ")"},
    {GE, "\n(GE ", TWO, ")"},
    {UNION, "\n(UNION ", TWO, ")"},
    {SETIN, "\n(SETIN ", TWO, ")"},
    {MOD, "\n(MOD ", TWO, ")"},
    {PLUS, "\n(PLUS ", TWO, ")"},
    {MINUS, "\n(MINUS ", TWO, ")"},
    {TIMES, "\n(TIMES ", TWO, ")"},
    {DIVIDE, "\n(DIVIDE ", TWO, ")"},
    {UMINUS, "\n(UMINUS ", ONE, ")"},
    {SMALLINIT, "\n(SMALLINIT ", ONE, ")"},
    {NEXT, "\n(NEXT (", ONE, ")) "},
    {DOT, "(DOT ", TWO, ")"},
    {UNSIGNED_WORD, "(UNSIGNED_WORD ", TWO, ")"},
    {SIGNED_WORD, "(SIGNED_WORD ", TWO, ")"},
    {CONCATENATION, "(CONCATENATION ", TWO, ")"},
    {EXTEND, "(EXTEND ", TWO, ")"},
    {BIT, "\n(BIT ", SPECIAL, nullptr},
    {NUMBER_UNSIGNED_WORD, "\n(NUMBER_UNSIGNED_WORD ", SPECIAL, nullptr},
    {NUMBER_SIGNED_WORD, "\n(NUMBER_SIGNED_WORD ", SPECIAL, nullptr},
    {NUMBER_FRAC, "\n(NUMBER_FRAC ", SPECIAL, nullptr},
    {NUMBER_REAL, "\n(NUMBER_REAL ", SPECIAL, nullptr},
    {NUMBER_EXP, "\n(NUMBER_EXP ", SPECIAL, nullptr},
    {LSHIFT, "\n(LSHIFT ", TWO, ")"},
    {RSHIFT, "\n(RSHIFT ", TWO, ")"},
    {LROTATE, "\n(LROTATE ", TWO, ")"},
    {RROTATE, "\n(RROTATE ", TWO, ")"},
    {BIT_SELECTION, "(BIT_SELECTION ", SPECIAL, nullptr},
    {CAST_BOOL, "(CAST_BOOL ", ONE, ")"},
    {CAST_WORD1, "(CAST_WORD1 ", ONE, ")"},
    {CAST_SIGNED, "(CAST_SIGNED ", ONE, ")"},
    {CAST_UNSIGNED, "(CAST_UNSIGNED ", ONE, ")"},
    {WORDARRAY, "\n(WORDARRAY ", TWO, ")"},
    {WAREAD, "\n(WAREAD ", TWO, ")"},
    {WAWRITE, "\n(WAWRITE ", TWO, ")"},
    {UWCONST, "\n(UWCONST ", TWO, ")"},
    {SWCONST, "\n(SWCONST ", TWO, ")"},
    {WRESIZE, "\n(WRESIZE ", TWO, ")"},
    {WORDARRAY_TYPE, "\n(WORDARRAY_TYPE ", TWO, ")"},
    {CONST_ARRAY, "\n(CONST_ARRAY ", TWO, ")"},
    {WSIZEOF, "\n(WSIZEOF ", ONE, ")"},
    {CAST_TOINT, "\n(CAST_TOINT ", ONE, ")"},
    {COUNT, "\n(COUNT ", ONE, ")"},
    {ITYPE, "\n(ITYPE ", ONE, ")"},
    {TYPEOF, "\n(TYPEOF ", ONE, ")"},
    {INTERNAL_ARRAY_STRUCT, "\n(INTERNAL_ARRAY_STRUCT ", SPECIAL, nullptr},
    {CAST_TO_UNSIGNED_WORD, "\n\t(CAST_TO_UNSIGNED_WORD ", SPECIAL, nullptr},
};

// Kind-indexed view of the table above, built once.
struct SexpFormIndex {
  // Starts out all null, so a core kind without a row stays null and is reported by print as
  // having no match.
  const SexpForm* by_kind[NODE_KIND_CORE_LAST - NODE_KIND_CORE_FIRST + 1] = {};
  SexpFormIndex() {
    for (const SexpForm& f : sexp_forms) by_kind[f.kind - NODE_KIND_CORE_FIRST] = &f;
  }
  const SexpForm* find(int kind) const {
    // The range test comes before the subtraction is used as an index; kinds outside the core
    // range have no slot.
    if (kind < NODE_KIND_CORE_FIRST || kind > NODE_KIND_CORE_LAST) return nullptr;
    return by_kind[kind - NODE_KIND_CORE_FIRST];
  }
};

// Built on the first call and then shared by all printers of this sort. It holds pointers into the
// static table, so it owns nothing.
const SexpFormIndex& sexp_form_index() {
  static const SexpFormIndex index;
  return index;
}

// Carries the printer for the length of one node. The methods give non-zero on success and are
// joined with &&, so output stops at the first write that fails and the zero travels up to the
// caller.
class SexpPrinting {
 public:
  explicit SexpPrinting(PrinterBase_ptr p) : p_(p) {}

  int str(const char* s) { return printer_base_print_string(p_, s); }
  // The context strength is 0 because the forms carry their own brackets and the s-expression
  // printer ignores the value.
  int node(node_ptr n) { return printer_base_throw_print_node(p_, n, 0); }
  // The format must take exactly one int. The longest int, -2147483648, has 11 characters, so with
  // the terminator 8 of the 20 bytes remain for other text; the longest format used here, a blank,
  // the number, a bracket and a newline, needs 15.
  int num(const char* fmt, int a) {
    const size_t size = 20;
    char buffer[size];
    const int c = snprintf(buffer, size, fmt, a);
    SNPRINTF_CHECK(c, size);
    return str(buffer);
  }
  // Strings are kept in the child slots of a node behind a node pointer, so such a child must be
  // read through this cast and never passed to node().
  const char* text_of(node_ptr s) {
    return UStringMgr_get_string_text(reinterpret_cast<string_ptr>(s));
  }

  int special(const SexpForm& f, node_ptr n);
  int print(node_ptr n);

 private:
  PrinterBase_ptr p_;
};

// Handles the rows marked SPECIAL: those whose children are not all nodes, or whose text depends
// on which children are present. Each case writes its own closing text, as the table has none for
// it.
int SexpPrinting::special(const SexpForm& f, node_ptr n) {
  switch (f.kind) {
    case GOTO:
      // The cdr is an integer stored in the pointer, not a node, so it must go through
      // NODE_TO_INT.
      return str(f.label) && node(car(n)) && num(" %d)\n", NODE_TO_INT(cdr(n)));
    case LAMBDA:
      // The children are only tested for null and never followed, since either may be something
      // other than a node.
      return str(f.label) && str(car(n) != nullptr ? "<can be node or bdd>, " : "Nil, ") &&
             str(cdr(n) != nullptr ? "<can be node or bdd>" : "Nil") && str(")\n");
    case SYNTAX_ERROR:
      // The car pairs a string handle with a line number. The cdr pairs two plain C strings, and
      // its second one is written first.
      return str(f.label) && str("(COLON ") && str(text_of(caar(n))) &&
             num(" %d", NODE_TO_INT(cdar(n))) && str(") (COLON ") &&
             str(reinterpret_cast<const char*>(cddr(n))) &&
             str(reinterpret_cast<const char*>(cadr(n))) && str("))\n");
    case FAILURE: {
      ErrorMgr_ptr errmgr = node_env_error_mgr(node_env_of(p_));
      // The line, message and kind are read through the error manager rather than from the
      // children directly.
      return str(f.label) && num("%d", ErrorMgr_failure_get_lineno(errmgr, n)) &&
             str(", message = \"") && str(ErrorMgr_failure_get_msg(errmgr, n)) &&
             str("\", kind = ") && num("%d", ErrorMgr_failure_get_kind(errmgr, n)) && str(")");
    }
    case VAR:
    case FROZENVAR:
    case IVAR:
      if (!str(f.label)) return 0;
      // Three shapes occur. With both children the car is not followed and a fixed text takes its
      // place; with only a cdr that child is printed under its own CDR label; otherwise the car is
      // printed bare, and a null car comes out as Nil.
      if (car(n) != nullptr && cdr(n) != nullptr) {
        if (!str("(CAR ") || !str("(BDD TO BE PRINTED)") || !str(")(CDR ") || !node(cdr(n)) ||
            !str(")")) {
          return 0;
        }
      } else if (cdr(n) != nullptr) {
        if (!str("(CDR ") || !node(cdr(n)) || !str(")")) return 0;
      } else if (!node(car(n))) {
        return 0;
      }
      return str(")\n");
    case ATOM:
      return str(f.label) && str(text_of(car(n))) && str(")");
    case NUMBER:
      return str(f.label) && num("%d", NODE_TO_INT(car(n))) && str(")");
    case G:
    case F:
    case H:
    case O:
      // A null cdr means the operator has no bounds; otherwise the bounds node follows the
      // operand.
      return str(f.label) && node(car(n)) && (cdr(n) == nullptr || node(cdr(n))) && str(")");
    case BIT:
      return str(f.label) && node(car(n)) && num(" %d)", NODE_TO_INT(cdr(n)));
    case NUMBER_UNSIGNED_WORD:
    case NUMBER_SIGNED_WORD: {
      // The number base is an option of the environment, read anew for each constant.
      const int base = get_output_word_format(node_env_options(node_env_of(p_)));
      const char* text = WordNumber_to_based_string(reinterpret_cast<WordNumber_ptr>(car(n)), base,
                                                    f.kind == NUMBER_SIGNED_WORD);
      return str(f.label) && str(text == nullptr ? "" : text) && str(")");
    }
    case NUMBER_FRAC:
    case NUMBER_REAL:
    case NUMBER_EXP:
      return str(f.label) && str(text_of(car(n))) && str(")");
    case BIT_SELECTION:
      // The cdr is a pair holding the two bounds. They are printed one by one, so the pair itself
      // gets no form of its own.
      return str(f.label) && node(car(n)) && node(cadr(n)) && node(cddr(n)) && str(")");
    case CAST_TO_UNSIGNED_WORD:
      return str(f.label) && node(car(n)) && str(",") && node(cdr(n)) && str(")");
    case INTERNAL_ARRAY_STRUCT: {
      // Two ints of 11 characters with the brackets and comma take 25 characters, well inside the
      // buffer.
      char bounds[100];
      const int c =
          snprintf(bounds, sizeof bounds, "[%d,%d]", Compile_get_internal_array_lower_bound(n),
                   Compile_get_internal_array_upper_bound(n));
      SNPRINTF_CHECK(c, sizeof bounds);
      if (!str(f.label) ||
          !str(Compile_get_internal_array_subtype(n) != nullptr ? " typeof(...), " : " Nil, ") ||
          !str(bounds) || !str(", ")) {
        return 0;
      }
      node_ptr* elements = Compile_get_internal_array_local_array(n);
      // Elements run from the last to the first, with a separator while one is still to come:
      // three elements are written as 2, 1, 0 with two separators, and an empty array writes none.
      for (int i = Compile_get_internal_array_local_array_size(n) - 1; i >= 0; --i) {
        if (!node(elements[i]) || (i > 0 && !str(", "))) return 0;
      }
      return str(")");
    }
    default:
      // A kind marked SPECIAL in the table but without a case above counts as a failed print.
      return 0;
  }
}

int SexpPrinting::print(node_ptr n) {
  // Null and NODE_NO_VALUE must be sorted out before node_get_type is called, as neither is a node
  // with a type. Both return without the newline that ends other forms.
  if (n == nullptr) return str(" Nil ");
  if (n == NODE_NO_VALUE) return str("No value");

  const SexpForm* f = sexp_form_index().find(node_get_type(n));
  int ok;
  if (f == nullptr) {
    // An unknown kind is written into the output with its number and counts as printed, so the
    // rest of the tree still appears.
    ok = str("\n\n ********* No Match \n") && str("********** Descriptor: ") &&
         num("%d \n", node_get_type(n));
  } else {
    switch (f->form) {
      case ONE:
        ok = str(f->label) && node(car(n)) && str(f->closing);
        break;
      case TWO:
        ok = str(f->label) && node(car(n)) && node(cdr(n)) && str(f->closing);
        break;
      case TEXT:
        ok = str(f->label);
        break;
      default:
        ok = special(*f, n);
        break;
    }
  }
  // The newline follows nested forms too, so TRANS over TRUE writes the TRANS label, (TRUE), a
  // newline, the closing bracket and another newline.
  return ok && str("\n");
}

}  // namespace

static void printer_sexp_core_finalize(Object_ptr object, void* dummy);

PrinterSexpCore_ptr PrinterSexpCore_create(KorvuEnv_ptr env, const char* name) {
  PrinterSexpCore_ptr self = ALLOC(PrinterSexpCore_TAG, 1);
  printer_sexp_core_init(self, env, name, NODE_KIND_CORE_FIRST,
                         NODE_KIND_CORE_LAST - NODE_KIND_CORE_FIRST + 1);
  return self;
}

void PrinterSexpCore_destroy(PrinterSexpCore_ptr self) {
  Object_destroy(OBJECT(self), nullptr);
}

void printer_sexp_core_init(PrinterSexpCore_ptr self, KorvuEnv_ptr env, const char* name, int low,
                            size_t num) {
  // The final true makes the printer accept null nodes, which print turns into Nil. The table
  // forms depend on it, because they pass children on without testing them.
  printer_base_init(PRINTER_BASE(self), env, name, low, num, true);
  // Set after the base initialiser, which would otherwise put its own finalizer back and skip the
  // deinit of this level.
  OBJECT(self)->finalize = printer_sexp_core_finalize;
  PRINTER_BASE(self)->print_node = printer_sexp_core_print_node;
}

void printer_sexp_core_deinit(PrinterSexpCore_ptr self) {
  printer_base_deinit(PRINTER_BASE(self));
}

// Reached through Object_destroy: it runs the chain of deinit routines first and frees the record
// last.
static void printer_sexp_core_finalize(Object_ptr object, void*) {
  PrinterSexpCore_ptr self = PRINTER_SEXP_CORE(object);
  printer_sexp_core_deinit(self);
  MMfree(self);
}

// The priority is dropped, since brackets here never depend on the context.
int printer_sexp_core_print_node(PrinterBase_ptr self, node_ptr n, int) {
  SexpPrinting printing(self);
  return printing.print(n);
}
