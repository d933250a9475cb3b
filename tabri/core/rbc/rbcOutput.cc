// Text renderings of circuits: daVinci term graphs, GDL graphs,
// s-expressions and SMV-syntax expressions.
#include <deque>
#include <string>
#include <vector>

#include "tabri/core/rbc/rbcInt.h"

namespace {

void no_op(Rbc, char*, int) {}
// The s-expression and SMV writers give gates no names to refer back to, so a shared gate has to
// be written out again wherever it occurs.
int always_visit(Rbc, char*, int) {
  return -1;
}

int output_child_count(Rbc f) {
  switch (rbc_kind(f)) {
    case RBCAND:
    case RBCIFF:
      return 2;
    case RBCITE:
      return 3;
    default:
      return 0;
  }
}

// Names of the daVinci and GDL dumps, kept in the visitor pointer slots.
struct Namer {
  // A deque leaves its elements in place when it grows at the end. The records hold pointers to
  // these strings, which a growing vector would invalidate.
  std::deque<std::string> names;
  const std::string* name_of(Rbc f) { return static_cast<const std::string*>(rbc_data(f)->vptr); }
  // Variables are named by index and gates by the running edge counter, so gate numbers are unique
  // but may have gaps. If edge 1 reaches an AND and edge 2 reaches variable 5, they become and_1
  // and x5, and a gate first reached by edge 3 ends in _3.
  const std::string* give(Rbc f, int counter) {
    std::string name;
    switch (rbc_kind(f)) {
      case RBCVAR:
        name = "x" + std::to_string(rbc_var_index(f));
        break;
      case RBCITE:
        name = "ite_" + std::to_string(counter);
        break;
      case RBCIFF:
        name = "iff_" + std::to_string(counter);
        break;
      case RBCAND:
        name = "and_" + std::to_string(counter);
        break;
      default:
        name = "err";
    }
    names.push_back(name);
    rbc_data(f)->vptr = &names.back();
    return &names.back();
  }
};

// ---------------------------------------------------------------- daVinci

struct DaVinciData {
  int counter = 0;
  FILE* out;
  Namer namer;
};

int davinci_set(Rbc f, char* data, int sign) {
  DaVinciData* dd = reinterpret_cast<DaVinciData*>(data);
  ++dd->counter;
  if (sign) {
    fprintf(dd->out,
            "l(\"e_%d\",e(\"\",[a(\"EDGECOLOR\",\"green\"),a(\"EDGEPATTERN\",\"dashed\")],",
            dd->counter);
  } else {
    fprintf(dd->out, "l(\"e_%d\",e(\"\",[a(\"EDGECOLOR\",\"blue\")],", dd->counter);
  }
  // A node that already has a name was drawn earlier, so this edge refers to it by that name. The
  // three parentheses close r, e and the edge's l.
  if (const std::string* name = dd->namer.name_of(f)) {
    fprintf(dd->out, "r(\"%s\")))", name->c_str());
    return 1;
  }
  const char* name = dd->namer.give(f, dd->counter)->c_str();
  // A variable has no children, so its term is written complete, with an empty child list, and the
  // visit stops here.
  if (rbc_kind(f) == RBCVAR) {
    fprintf(dd->out,
            "l(\"%s\",n(\"\",[a(\"OBJECT\",\"%s\"),a(\"COLOR\",\"#FFDDDD\"),a(\"BORDER\","
            "\"double\"),a(\"_GO\",\"box\")],[]))))",
            name, name);
    return 1;
  }
  const char* object = "";
  const char* colour = "#CCCCCC";
  switch (rbc_kind(f)) {
    case RBCAND:
      object = "AND";
      colour = "#EEEEFF";
      break;
    case RBCIFF:
      object = "IFF";
      colour = "#CCCCD7";
      break;
    case RBCITE:
      object = "ITE";
      colour = "#CCCCD7";
      break;
    default:
      break;
  }
  // The term is left open inside its child list. The children's edges are written there by later
  // calls, and davinci_last closes it.
  fprintf(dd->out,
          "l(\"%s\",n(\"\",[a(\"OBJECT\",\"%s\"),a(\"COLOR\",\"%s\"),a(\"FONTFAMILY\","
          "\"lucida\"),a(\"_GO\",\"ellipse\")],[",
          name, object, colour);
  return 0;
}

void davinci_first(Rbc f, char*, int) {
  int kind = rbc_kind(f);
  if (kind != RBCVAR && kind != RBCTOP && kind != RBCAND && kind != RBCIFF && kind != RBCITE) {
    UTIL_REACHED_INVALID_CODE();
  }
  rbc_data(f)->vint = output_child_count(f);
}

void davinci_back(Rbc f, char* data, int) {
  RbcNodeData* d = rbc_data(f);
  // vint starts at the number of children, so the comma comes between children but not after the
  // last. For an ITE it goes 3, 2, 1 and two commas are written.
  if (d->vint > 1) {
    fputs(",", reinterpret_cast<DaVinciData*>(data)->out);
    --d->vint;
  }
}

void davinci_last(Rbc, char* data, int) {
  // Closes, from the inside out, the child list, the node's n and l, and the e and l of the edge
  // that davinci_set opened.
  fputs("]))))", reinterpret_cast<DaVinciData*>(data)->out);
}

// -------------------------------------------------------------------- GDL

struct GdlData {
  int counter = 0;
  std::vector<const std::string*> sources;  // the gate whose children are being reached
  FILE* out;
  Namer namer;
};

void gdl_edge(GdlData* gd, const std::string* target) {
  // The root is reached with no gate on the stack, so it gets a node line but no incoming edge.
  if (gd->sources.empty()) return;
  fprintf(gd->out, "edge: { sourcename: \"%s\" targetname: \"%s\" }\n", gd->sources.back()->c_str(),
          target->c_str());
}

int gdl_set(Rbc f, char* data, int) {
  GdlData* gd = reinterpret_cast<GdlData*>(data);
  ++gd->counter;
  // A node reached again gets another edge but no second node line.
  if (const std::string* name = gd->namer.name_of(f)) {
    gdl_edge(gd, name);
    return 1;
  }
  const std::string* name = gd->namer.give(f, gd->counter);
  gdl_edge(gd, name);
  fprintf(gd->out, "    node: { title: \"%s\" }\n", name->c_str());
  return rbc_kind(f) == RBCVAR ? 1 : 0;
}

void gdl_first(Rbc f, char* data, int) {
  GdlData* gd = reinterpret_cast<GdlData*>(data);
  // gdl_set has named the gate by now. The name stays on the stack while the children are reached,
  // and gdl_last must pop it so that later edges start from the right parent.
  gd->sources.push_back(gd->namer.name_of(f));
}

void gdl_last(Rbc, char* data, int) {
  reinterpret_cast<GdlData*>(data)->sources.pop_back();
}

// ------------------------------------------------------------ s-expression

void sexpr_first(Rbc f, char* data, int sign) {
  FILE* out = reinterpret_cast<FILE*>(data);
  if (sign) fputs("(NOT ", out);
  switch (rbc_kind(f)) {
    case RBCVAR:
      fprintf(out, "X%d", rbc_var_index(f));
      break;
    case RBCITE:
      fputs("(ITE ", out);
      break;
    case RBCIFF:
      fputs("(IFF ", out);
      break;
    case RBCAND:
      fputs("(AND ", out);
      break;
    default:
      // Only a constant formula dumped on its own gets here.
      fputs("TRUE", out);
  }
  // Set on each visit, because sexpr_back counts it down to nothing and a shared gate is written
  // more than once.
  rbc_data(f)->vint = output_child_count(f);
}

void sexpr_back(Rbc f, char* data, int) {
  // Counts first and then tests, so no space follows the last child. A negated AND of variables 0
  // and 1 reads "(NOT (AND X0 X1))".
  if (--rbc_data(f)->vint > 0) fputs(" ", reinterpret_cast<FILE*>(data));
}

void sexpr_last(Rbc f, char* data, int sign) {
  FILE* out = reinterpret_cast<FILE*>(data);
  int kind = rbc_kind(f);
  // The gate's parenthesis closes before the one of the negation, the reverse of the order in
  // which they were opened.
  if (kind == RBCAND || kind == RBCIFF || kind == RBCITE) fputs(")", out);
  if (sign) fputs(")", out);
}

// -------------------------------------------------------------------- SMV

void smv_first(Rbc f, char* data, int sign) {
  FILE* out = reinterpret_cast<FILE*>(data);
  if (sign) fputs("(!", out);
  switch (rbc_kind(f)) {
    case RBCVAR:
      fprintf(out, "X%d", rbc_var_index(f));
      break;
    case RBCTOP:
      fputs(" TRUE ", out);
      break;
    default:
      fputs("(", out);
  }
  // For the infix operators vint is a state, not a child count: 1 before the first child is done,
  // 0 after it, and -1 once an ITE has written its colon.
  rbc_data(f)->vint = 1;
}

void smv_back(Rbc f, char* data, int) {
  FILE* out = reinterpret_cast<FILE*>(data);
  RbcNodeData* d = rbc_data(f);
  int kind = rbc_kind(f);
  // Called after each child. An ITE writes " ? " after the condition and " : " after the second
  // child, an AND or IFF writes its operator after the first, and the last child adds nothing.
  if (d->vint == 1) {
    if (kind == RBCITE) fputs(" ? ", out);
    if (kind == RBCIFF) fputs(" <->", out);
    if (kind == RBCAND) fputs(" & ", out);
    d->vint = 0;
  } else if (d->vint == 0 && kind == RBCITE) {
    fputs(" : ", out);
    d->vint = -1;
  }
}

void smv_last(Rbc f, char* data, int sign) {
  // smv_first opens one parenthesis for a gate and one for a negation, just as the s-expression
  // writer does, so the same closing code fits.
  sexpr_last(f, data, sign);
}

}  // namespace

void Rbc_OutputDaVinci(Rbc_Manager* m, Rbc f, FILE* out) {
  DaVinciData dd;
  dd.out = out;
  fputs("[ ", out);
  fputs("l(\"root\",n(\"\",[a(\"OBJECT\",\"\"),a(\"_GO\",\"box\")],[ ", out);
  // A name left in a visitor slot would be taken for a node already drawn, so the slots have to be
  // cleared before the visit.
  Rbc_Dfs_clean(f, m);
  Rbc_DfsFunctions_t fns = {davinci_set, davinci_first, davinci_back, davinci_last};
  Rbc_Dfs(f, &fns, reinterpret_cast<char*>(&dd), m);
  fputs("])) ]", out);
  // The slots point into names owned by dd, which is gone once this function returns, so they must
  // not outlive it.
  Rbc_Dfs_clean(f, m);
}

void Rbc_OutputGdl(Rbc_Manager* m, Rbc f, FILE* out) {
  GdlData gd;
  gd.out = out;
  fputs("graph: {\n", out);
  Rbc_Dfs_clean(f, m);
  Rbc_DfsFunctions_t fns = {gdl_set, gdl_first, no_op, gdl_last};
  Rbc_Dfs(f, &fns, reinterpret_cast<char*>(&gd), m);
  fputs("}", out);
  // As for daVinci, the slots hold pointers into the local gd and have to be cleared before it
  // goes.
  Rbc_Dfs_clean(f, m);
}

void Rbc_OutputSexpr(Rbc_Manager* m, Rbc f, FILE* out) {
  Rbc_Dfs_clean(f, m);
  Rbc_DfsFunctions_t fns = {always_visit, sexpr_first, sexpr_back, sexpr_last};
  Rbc_Dfs(f, &fns, reinterpret_cast<char*>(out), m);
}

void Rbc_Output_print_in_smv_format(Rbc_Manager* m, Rbc f, FILE* out) {
  Rbc_Dfs_clean(f, m);
  Rbc_DfsFunctions_t fns = {always_visit, smv_first, smv_back, smv_last};
  Rbc_Dfs(f, &fns, reinterpret_cast<char*>(out), m);
}
