// Writers that put an array of decision diagrams into a text file for other
// tools: BLIF, dot, daVinci, DDcal and a factored Boolean form. They only read
// the nodes; a failed write leaves whatever was written so far in the file.
#include <cstdlib>

#include "bddpkg/BdpInt.h"
#include "korvu/core/utils/st.h"
#include "korvu/core/utils/util.h"

// A node's identity as printed: its address in units of node records.
static inline unsigned long bdp_node_id(const BdpNode* f) {
  // Node records do not overlap, so two addresses lie at least one record apart and the quotients
  // differ: the division shortens the names without merging any.
  return static_cast<unsigned long>(reinterpret_cast<uintptr_t>(f) / sizeof(BdpNode));
}

// The mask has to come from bdp_name_mask over a set that holds f. The members of that set agree
// in the bits above the mask, so dropping these leaves the distance between any two addresses
// unchanged, and the names stay distinct after the division.
static inline unsigned long bdp_masked_id(const BdpNode* f, uintptr_t mask) {
  return static_cast<unsigned long>((reinterpret_cast<uintptr_t>(f) & mask) / sizeof(BdpNode));
}

// The shortest mask of whole hexadecimal digits that keeps the names of all
// collected nodes apart: the bits where they differ from the first root.
static uintptr_t bdp_name_mask(st_table* visited, BdpNode* root) {
  // One reference is enough: where two keys differ from each other, at least one of them differs
  // from the root too, so that bit ends up in diff.
  uintptr_t refAddr = reinterpret_cast<uintptr_t>(bdpRegular(root));
  uintptr_t diff = 0;
  st_generator* gen = st_init_gen(visited);
  // Without a generator the full address is kept; names get longer but stay distinct.
  if (gen == nullptr) return ~uintptr_t(0);
  void* key;
  void* value;
  while (st_gen(gen, &key, &value)) diff |= reinterpret_cast<uintptr_t>(key) ^ refAddr;
  st_free_gen(gen);
  uintptr_t mask = 0;
  // The mask grows by one hexadecimal digit per pass until diff fits. With diff = 0x1a40 the masks
  // 0, 0xf, 0xff and 0xfff are too small and 0xffff is taken. A single node gives diff = 0 and
  // mask 0, so its name is 0.
  for (int i = 0; i < 64; i += 4) {
    mask = (uintptr_t(1) << i) - 1;
    if (diff <= mask) break;
  }
  return mask;
}

// One flag per variable index: set for the variables some diagram depends on.
static int* bdp_support_marks(BdpManager* dd, int n, BdpNode** f) {
  // At least one entry is requested, so a manager without variables does not make a zero-size
  // request whose result could be taken for a failure. The caller owns the returned array and
  // releases it with MMfree.
  int* sorted = static_cast<int*>(MMalloc(sizeof(int) * (dd->size > 0 ? dd->size : 1)));
  if (sorted == nullptr) {
    dd->errorCode = BdpMemoryOut;
    return nullptr;
  }
  for (int i = 0; i < dd->size; i++) sorted[i] = 0;
  BdpNode* support = Bdp_VectorSupport(dd, f, n);
  if (support == nullptr) {
    MMfree(sorted);
    return nullptr;
  }
  // The support is itself a diagram in the manager, so it is referenced while it is walked and
  // given back afterwards. It is a product of variables: following the then-children from the top
  // meets each variable once and ends at a leaf.
  Bdp_Ref(support);
  for (BdpNode* scan = support; !bdpIsConstant(scan); scan = bdpT(scan)) sorted[scan->index] = 1;
  Bdp_RecursiveDeref(dd, support);
  return sorted;
}

// Collects every node reachable from the diagrams; null on failure.
static st_table* bdp_collect_all(int n, BdpNode** f) {
  st_table* visited = st_init_table(st_ptrcmp, st_ptrhash);
  if (visited == nullptr) return nullptr;
  for (int i = 0; i < n; i++) {
    // Roots enter without their complement mark, so a function and its negation share one entry.
    // The table holds bare pointers and takes no references; the diagrams must stay alive while it
    // is in use, and the caller frees it.
    if (!bdpCollectNodes(bdpRegular(f[i]), visited)) {
      st_free_table(visited);
      return nullptr;
    }
  }
  return visited;
}

// A variable without a name (no table, or no entry at its index) is written
// by its index, as when no names are given at all.
static inline bool has_name(char const* const* inames, unsigned index) {
  return inames != nullptr && inames[index] != nullptr;
}

// Both a null link and the sentinel end a chain, so the same loop form serves the variable
// subtables and the table of constants.
static inline bool bdp_end_of_chain(BdpManager* dd, BdpNode* p) {
  return p == nullptr || p == &dd->sentinel;
}

// ---------------------------------------------------------------------------
// BLIF

static int ddDoDumpBlif(BdpManager* dd, BdpNode* f, FILE* fp, st_table* visited,
                        char const* const* inames) {
  if (f == nullptr) return 0;
  // The table is shared by all roots of a call, so a node reached twice is defined once; a second
  // .names block would drive the same signal again. Returning 1 here means the definition is
  // already in the file.
  if (st_lookup(visited, f, nullptr)) return 1;
  if (st_insert(visited, f, nullptr) == ST_OUT_OF_MEM) return 0;
  // In BLIF a table without inputs is a constant: the single row "1" makes it true, and no rows at
  // all make it false.
  if (f == dd->trueLeaf) return fprintf(fp, ".names %lx\n1\n", bdp_node_id(f)) != EOF;
  if (f == dd->falseLeaf) return fprintf(fp, ".names %lx\n", bdp_node_id(f)) != EOF;
  // Only the two Boolean leaves have a meaning as logic.
  if (bdpIsConstant(f)) return 0;
  BdpNode* T = bdpT(f);
  BdpNode* E = bdpE(f);
  // The children write complete blocks of their own, so they go before this node's header, whose
  // rows must follow it directly. The then-child is passed on as it is because then-edges carry no
  // complement mark; only else-edges and roots can.
  if (!ddDoDumpBlif(dd, T, fp, visited, inames)) return 0;
  if (!ddDoDumpBlif(dd, bdpRegular(E), fp, visited, inames)) return 0;
  int r = has_name(inames, f->index) ? fprintf(fp, ".names %s", inames[f->index])
                                     : fprintf(fp, ".names %u", f->index);
  if (r == EOF) return 0;
  // The input columns are the variable, the then-child and the else-child. Row "11-" yields 1 when
  // the variable and T are 1. The other row covers variable 0 and asks for E = 1, or for 0 when
  // the edge is complemented. For a projection, T is the true leaf and E its complement: "0-0"
  // would need that leaf to be 0, so the table reduces to the variable.
  const char* cover =
      bdpIsComplement(E) ? " %lx %lx %lx\n11- 1\n0-0 1\n" : " %lx %lx %lx\n11- 1\n0-1 1\n";
  return fprintf(fp, cover, bdp_node_id(T), bdp_node_id(bdpRegular(E)), bdp_node_id(f)) != EOF;
}

// Only the .names blocks are written, without .model, .inputs, .outputs or .end, so a caller can
// place them in a model of its own. Unlike inames, onames may have no gaps: when given, its first
// n entries are all printed.
int Bdp_DumpBlifBody(BdpManager* dd, int n, BdpNode** f, char const* const* inames,
                     char const* const* onames, FILE* fp) {
  st_table* visited = st_init_table(st_ptrcmp, st_ptrhash);
  if (visited == nullptr) return 0;
  int ok = 1;
  for (int i = 0; i < n && ok; i++) ok = ddDoDumpBlif(dd, bdpRegular(f[i]), fp, visited, inames);
  st_free_table(visited);
  // Each output gets a table of its own, since the complement of a root sits on the pointer and
  // not on the node. If f[0] and f[1] are a function and its negation, both read the same signal,
  // one through "1 1" and the other through the inverter "0 1".
  for (int i = 0; i < n && ok; i++) {
    unsigned long id = bdp_node_id(bdpRegular(f[i]));
    int r = onames != nullptr ? fprintf(fp, ".names %lx %s\n", id, onames[i])
                              : fprintf(fp, ".names %lx f%d\n", id, i);
    if (r == EOF || fputs(bdpIsComplement(f[i]) ? "0 1\n" : "1 1\n", fp) == EOF) ok = 0;
  }
  return ok;
}

int Bdp_DumpBlif(BdpManager* dd, int n, BdpNode** f, char const* const* inames,
                 char const* const* onames, const char* mname, FILE* fp) {
  // The support is computed before the first write, so a failure here leaves the file untouched.
  int* support = bdp_support_marks(dd, n, f);
  if (support == nullptr) return 0;
  int ok = fprintf(fp, ".model %s\n.inputs", mname != nullptr ? mname : "DD") != EOF;
  for (int i = 0; i < dd->size && ok; i++) {
    if (support[i] != 1) continue;
    ok = (has_name(inames, i) ? fprintf(fp, " %s", inames[i]) : fprintf(fp, " %d", i)) != EOF;
  }
  MMfree(support);
  if (ok) ok = fputs("\n.outputs", fp) != EOF;
  // The default names f0, f1 and so on must match those Bdp_DumpBlifBody gives its output tables,
  // or the declared outputs would have no driver.
  for (int i = 0; i < n && ok; i++)
    ok = (onames != nullptr ? fprintf(fp, " %s", onames[i]) : fprintf(fp, " f%d", i)) != EOF;
  if (ok) ok = fputs("\n", fp) != EOF;
  if (ok) ok = Bdp_DumpBlifBody(dd, n, f, inames, onames, fp);
  if (ok) ok = fputs(".end\n", fp) != EOF;
  return ok;
}

// ---------------------------------------------------------------------------
// dot

static int bdp_dot_output_name(FILE* fp, char const* const* onames, int i) {
  // dot identifies a node by its quoted text, so the row of outputs and the edges leaving it both
  // take their names from here. The two blanks on each side keep an output apart from an input of
  // the same name, and the capital F keeps F1 apart from a node whose lowercase hexadecimal name
  // is f1.
  return (onames != nullptr ? fprintf(fp, "\"  %s  \"", onames[i]) : fprintf(fp, "\"F%d\"", i)) !=
         EOF;
}

// The blanks inside the quotes are part of the name: variable 10 becomes " 10 " and cannot merge
// with the node named "10".
static int bdp_dot_level_name(FILE* fp, char const* const* inames, int var, const char* after) {
  int r = has_name(inames, var) ? fprintf(fp, "\" %s \"%s", inames[var], after)
                                : fprintf(fp, "\" %d \"%s", var, after);
  return r != EOF;
}

// Writes the collected leaves with their values as labels.
static int bdp_dot_leaves(BdpManager* dd, FILE* fp, st_table* visited, uintptr_t mask) {
  BdpSubtable* sub = &dd->constants;
  for (unsigned j = 0; j < sub->slots; j++) {
    for (BdpNode* s = sub->buckets[j]; !bdp_end_of_chain(dd, s); s = s->next) {
      // The constants table serves the whole manager, so leaves that these diagrams do not reach
      // are skipped.
      if (!st_lookup(visited, s, nullptr)) continue;
      if (fprintf(fp, "\"%lx\" [label = \"", bdp_masked_id(s, mask)) == EOF) return 0;
      if (dd->printNodeFun(dd, fp, bdpV(s), dd->env) == EOF) return 0;
      if (fputs("\"];\n", fp) == EOF) return 0;
    }
  }
  return 1;
}

// Relies on n >= 1, and on support, visited and mask having been computed for these same diagrams.
// The caller keeps ownership of the arrays and the table, so the early returns have nothing to
// free.
static int bdp_dump_dot(BdpManager* dd, int n, BdpNode** f, char const* const* inames,
                        char const* const* onames, FILE* fp, int* support, st_table* visited,
                        uintptr_t mask) {
  if (fputs("digraph \"DD\" {\n", fp) == EOF) return 0;
  if (fputs("size = \"7.5,10\"\ncenter = true;\nedge [dir = none];\n", fp) == EOF) return 0;
  if (fputs("{ node [shape = plaintext];\n  edge [style = invis];\n  \"CONST NODES\" [style = "
            "invis];\n",
            fp) == EOF)
    return 0;
  // An invisible chain of level names fixes the vertical order of the drawing. It goes by level,
  // not by index: with invPerm = {2, 0, 1} and variables 2 and 1 in the support, it reads " 2 " ->
  // " 1 " -> "CONST NODES".
  for (int i = 0; i < dd->size; i++) {
    int var = dd->invPerm[i];
    if (support[var] == 1 && !bdp_dot_level_name(fp, inames, var, " -> ")) return 0;
  }
  if (fputs("\"CONST NODES\"; \n}\n", fp) == EOF) return 0;
  if (fputs("{ rank = same; node [shape = box]; edge [style = invis];\n", fp) == EOF) return 0;
  for (int i = 0; i < n; i++) {
    if (!bdp_dot_output_name(fp, onames, i)) return 0;
    if (fputs(i == n - 1 ? "; }\n" : " -> ", fp) == EOF) return 0;
  }
  for (int i = 0; i < dd->size; i++) {
    int var = dd->invPerm[i];
    if (support[var] != 1) continue;
    // Sharing a rank with the level's name puts the nodes of this variable on its row.
    if (fputs("{ rank = same; ", fp) == EOF || !bdp_dot_level_name(fp, inames, var, ";\n"))
      return 0;
    BdpSubtable* sub = &dd->subtables[i];
    for (unsigned j = 0; j < sub->slots; j++) {
      for (BdpNode* s = sub->buckets[j]; !bdp_end_of_chain(dd, s); s = s->next) {
        if (st_lookup(visited, s, nullptr) &&
            fprintf(fp, "\"%lx\";\n", bdp_masked_id(s, mask)) == EOF)
          return 0;
      }
    }
    if (fputs("}\n", fp) == EOF) return 0;
  }
  if (fputs("{ rank = same; \"CONST NODES\";\n{ node [shape = box]; ", fp) == EOF) return 0;
  if (!bdp_dot_leaves(dd, fp, visited, mask)) return 0;
  if (fputs("}\n}\n", fp) == EOF) return 0;
  for (int i = 0; i < n; i++) {
    if (!bdp_dot_output_name(fp, onames, i)) return 0;
    const char* fmt = bdpIsComplement(f[i]) ? " -> \"%lx\" [style = dotted];\n"
                                            : " -> \"%lx\" [style = solid];\n";
    if (fprintf(fp, fmt, bdp_masked_id(bdpRegular(f[i]), mask)) == EOF) return 0;
  }
  for (int i = 0; i < dd->size; i++) {
    if (support[dd->invPerm[i]] != 1) continue;
    BdpSubtable* sub = &dd->subtables[i];
    for (unsigned j = 0; j < sub->slots; j++) {
      for (BdpNode* s = sub->buckets[j]; !bdp_end_of_chain(dd, s); s = s->next) {
        if (!st_lookup(visited, s, nullptr)) continue;
        unsigned long id = bdp_masked_id(s, mask);
        // Edge styles tell the children apart: solid for then, dashed for a plain else, dotted for
        // a complemented else.
        if (fprintf(fp, "\"%lx\" -> \"%lx\";\n", id, bdp_masked_id(bdpT(s), mask)) == EOF) return 0;
        const char* fmt = bdpIsComplement(bdpE(s)) ? "\"%lx\" -> \"%lx\" [style = dotted];\n"
                                                   : "\"%lx\" -> \"%lx\" [style = dashed];\n";
        if (fprintf(fp, fmt, id, bdp_masked_id(bdpRegular(bdpE(s)), mask)) == EOF) return 0;
      }
    }
  }
  if (!bdp_dot_leaves(dd, fp, visited, mask)) return 0;
  return fputs("}\n", fp) != EOF;
}

int Bdp_DumpDot(BdpManager* dd, int n, BdpNode** f, char const* const* inames,
                char const* const* onames, FILE* fp) {
  if (n <= 0) return 0;  // the names are taken relative to the first diagram
  int* support = bdp_support_marks(dd, n, f);
  if (support == nullptr) return 0;
  st_table* visited = bdp_collect_all(n, f);
  if (visited == nullptr) {
    MMfree(support);
    return 0;
  }
  uintptr_t mask = bdp_name_mask(visited, f[0]);
  int ok = bdp_dump_dot(dd, n, f, inames, onames, fp, support, visited, mask);
  st_free_table(visited);
  MMfree(support);
  return ok;
}

// ---------------------------------------------------------------------------
// daVinci

static int ddDoDumpDaVinci(BdpManager* dd, BdpNode* f, FILE* fp, st_table* visited,
                           char const* const* inames, uintptr_t mask) {
  unsigned long id = bdp_masked_id(f, mask);
  // The enclosing edge needs a child term at every visit, so a node already written yields a
  // reference r(...) instead of nothing. The full l(...) term appears only the first time.
  if (st_lookup(visited, f, nullptr)) return fprintf(fp, "r(\"%lx\")", id) != EOF;
  if (f == nullptr) return 0;
  if (st_insert(visited, f, nullptr) == ST_OUT_OF_MEM) return 0;
  if (bdpIsConstant(f)) {
    if (fprintf(fp, "l(\"%lx\",n(\"constant\",[a(\"OBJECT\",\"", id) == EOF) return 0;
    if (dd->printNodeFun(dd, fp, bdpV(f), dd->env) == EOF) return 0;
    return fputs("\")],[]))", fp) != EOF;
  }
  int r = has_name(inames, f->index)
              ? fprintf(fp, "l(\"%lx\",n(\"internal\",[a(\"OBJECT\",\"%s\"),", id, inames[f->index])
              : fprintf(fp, "l(\"%lx\",n(\"internal\",[a(\"OBJECT\",\"%u\"),", id, f->index);
  if (r == EOF) return 0;
  if (fputs("a(\"_GO\",\"ellipse\")],[e(\"then\",[a(\"EDGECOLOR\",\"blue\"),a(\"_DIR\",\"none\")],",
            fp) == EOF)
    return 0;
  if (!ddDoDumpDaVinci(dd, bdpT(f), fp, visited, inames, mask)) return 0;
  // The leading parenthesis closes the then-edge around the child term just written; the final
  // ")]))" closes the else-edge, the edge list, the node and its label.
  if (fprintf(fp, "),e(\"else\",[a(\"EDGECOLOR\",\"%s\"),a(\"_DIR\",\"none\")],",
              bdpIsComplement(bdpE(f)) ? "red" : "green") == EOF)
    return 0;
  if (!ddDoDumpDaVinci(dd, bdpRegular(bdpE(f)), fp, visited, inames, mask)) return 0;
  return fputs(")]))", fp) != EOF;
}

int Bdp_DumpDaVinci(BdpManager* dd, int n, BdpNode** f, char const* const* inames,
                    char const* const* onames, FILE* fp) {
  if (n <= 0) return fputs("[]\n", fp) != EOF;
  st_table* all = bdp_collect_all(n, f);
  if (all == nullptr) return 0;
  uintptr_t mask = bdp_name_mask(all, f[0]);
  st_free_table(all);
  // The first table served only to find the mask. This one starts empty because it records what
  // has been written; with the full table, each node would come out as a reference to a term that
  // is nowhere defined.
  st_table* visited = st_init_table(st_ptrcmp, st_ptrhash);
  if (visited == nullptr) return 0;
  int ok = fputs("[", fp) != EOF;
  for (int i = 0; i < n && ok; i++) {
    int r = onames != nullptr
                ? fprintf(fp, "l(\"%s\",n(\"root\",[a(\"OBJECT\",\"%s\")],", onames[i], onames[i])
                : fprintf(fp, "l(\"f%d\",n(\"root\",[a(\"OBJECT\",\"f%d\")],", i, i);
    ok = r != EOF &&
         fprintf(fp, "[e(\"edge\",[a(\"EDGECOLOR\",\"%s\"),a(\"_DIR\",\"none\")],",
                 bdpIsComplement(f[i]) ? "red" : "blue") != EOF &&
         ddDoDumpDaVinci(dd, bdpRegular(f[i]), fp, visited, inames, mask) &&
         fprintf(fp, ")]))%s", i == n - 1 ? "" : ",") != EOF;
  }
  if (ok) ok = fputs("]\n", fp) != EOF;
  st_free_table(visited);
  return ok;
}

// ---------------------------------------------------------------------------
// DDcal

static int ddDoDumpDDcal(BdpManager* dd, BdpNode* f, FILE* fp, st_table* visited,
                         char const* const* inames, uintptr_t mask) {
  if (f == nullptr) return 0;
  if (st_lookup(visited, f, nullptr)) return 1;
  if (st_insert(visited, f, nullptr) == ST_OUT_OF_MEM) return 0;
  if (bdpIsConstant(f)) {
    if (f != dd->trueLeaf && f != dd->falseLeaf) return 0;
    if (fprintf(fp, "n%lx = ", bdp_masked_id(f, mask)) == EOF) return 0;
    if (dd->printNodeFun(dd, fp, bdpV(f), dd->env) == EOF) return 0;
    return fputs("\n", fp) != EOF;
  }
  BdpNode* T = bdpT(f);
  BdpNode* E = bdpE(f);
  // Children first, so that each name on the right-hand side is defined on an earlier line.
  if (!ddDoDumpDDcal(dd, T, fp, visited, inames, mask)) return 0;
  if (!ddDoDumpDDcal(dd, bdpRegular(E), fp, visited, inames, mask)) return 0;
  const char* tail = bdpIsComplement(E) ? "'" : "";
  unsigned long id = bdp_masked_id(f, mask);
  unsigned long tid = bdp_masked_id(T, mask);
  unsigned long eid = bdp_masked_id(bdpRegular(E), mask);
  // A trailing quote negates. Node 15 on unnamed variable 3, with then-child 12 and a complemented
  // else-edge to 8, gives "n15 = v3 * n12 + v3' * n8'".
  int r = has_name(inames, f->index) ? fprintf(fp, "n%lx = %s * n%lx + %s' * n%lx%s\n", id,
                                               inames[f->index], tid, inames[f->index], eid, tail)
                                     : fprintf(fp, "n%lx = v%u * n%lx + v%u' * n%lx%s\n", id,
                                               f->index, tid, f->index, eid, tail);
  return r != EOF;
}

int Bdp_DumpDDcal(BdpManager* dd, int n, BdpNode** f, char const* const* inames,
                  char const* const* onames, FILE* fp) {
  if (n <= 0) return 0;
  st_table* all = bdp_collect_all(n, f);
  if (all == nullptr) return 0;
  uintptr_t mask = bdp_name_mask(all, f[0]);
  st_free_table(all);
  int* support = bdp_support_marks(dd, n, f);
  if (support == nullptr) return 0;
  int ok = 1;
  bool first = true;
  // The first line is the product of the support variables in level order; it stays empty when all
  // the diagrams are constant.
  for (int i = 0; i < dd->size && ok; i++) {
    int var = dd->invPerm[i];
    if (support[var] != 1) continue;
    if (!first) ok = fputs(" * ", fp) != EOF;
    first = false;
    if (ok)
      ok =
          (has_name(inames, var) ? fprintf(fp, "%s", inames[var]) : fprintf(fp, "v%d", var)) != EOF;
  }
  MMfree(support);
  if (ok) ok = fputs("\n", fp) != EOF;
  // A null table stands for an earlier failed write as well as for a failed allocation; either way
  // nothing is left to free.
  st_table* visited = ok ? st_init_table(st_ptrcmp, st_ptrhash) : nullptr;
  if (visited == nullptr) return 0;
  for (int k = 0; k < n && ok; k++) {
    BdpNode* r = bdpRegular(f[k]);
    ok = ddDoDumpDDcal(dd, r, fp, visited, inames, mask) &&
         (onames != nullptr ? fprintf(fp, "%s = ", onames[k]) : fprintf(fp, "f%d = ", k)) != EOF &&
         fprintf(fp, "n%lx%s\n", bdp_masked_id(r, mask), bdpIsComplement(f[k]) ? "'" : "") != EOF;
  }
  st_free_table(visited);
  if (ok) ok = fputs("[", fp) != EOF;
  for (int k = 0; k < n && ok; k++) {
    int r = onames != nullptr ? fprintf(fp, "%s", onames[k]) : fprintf(fp, "f%d", k);
    ok = r != EOF && (k == n - 1 || fputs(" ", fp) != EOF);
  }
  if (ok) ok = fputs("]\n", fp) != EOF;
  return ok;
}

// ---------------------------------------------------------------------------
// Factored form

static int bdp_ff_var(FILE* fp, char const* const* inames, unsigned index) {
  return (has_name(inames, index) ? fprintf(fp, "%s", inames[index]) : fprintf(fp, "x%u", index)) !=
         EOF;
}

// Writes x * T + !x * E and drops the parts that constants make redundant. No visited table is
// kept, so a shared node is spelled out again at each use and the text can grow far beyond the
// number of nodes.
static int ddDoDumpFactoredForm(BdpManager* dd, BdpNode* f, FILE* fp, char const* const* inames) {
  // A leaf other than the two Boolean constants has no Boolean formula.
  if (f == nullptr || bdpIsConstant(f)) return 0;
  BdpNode* one = dd->trueLeaf;
  BdpNode* zero = dd->falseLeaf;
  BdpNode* T = bdpT(f);
  BdpNode* E = bdpE(f);
  bool eIsOne = E == one;
  // Zero has two forms: the complemented true leaf and the separate false leaf.
  bool eIsZero = E == bdpNot(one) || E == zero;
  if (T != zero) {
    // With E = 1 the formula x * T + !x equals T + !x, so the variable is left out of the first
    // term.
    if (!eIsOne && !bdp_ff_var(fp, inames, f->index)) return 0;
    if (T != one) {
      if (!eIsOne && fputs(" * ", fp) == EOF) return 0;
      if (fputs("(", fp) == EOF || !ddDoDumpFactoredForm(dd, T, fp, inames) ||
          fputs(")", fp) == EOF)
        return 0;
    }
    if (eIsZero) return 1;
    if (fputs(" + ", fp) == EOF) return 0;
  }
  // With T = 1 the formula x + !x * E equals x + E, so the negated variable is left out. For x0 or
  // x1 the result is "x0 + (x1)"; when x0 and x1 must be equal, it is "x0 * (x1) + !x0 * !(x1)".
  if (T != one && (fputs("!", fp) == EOF || !bdp_ff_var(fp, inames, f->index))) return 0;
  BdpNode* Er = bdpRegular(E);
  if (Er != one) {
    if (T != one && fputs(" * ", fp) == EOF) return 0;
    if (bdpIsComplement(E) && fputs("!", fp) == EOF) return 0;
    if (fputs("(", fp) == EOF || !ddDoDumpFactoredForm(dd, Er, fp, inames) || fputs(")", fp) == EOF)
      return 0;
  }
  return 1;
}

int Bdp_DumpFactoredForm(BdpManager* dd, int n, BdpNode** f, char const* const* inames,
                         char const* const* onames, FILE* fp) {
  BdpNode* one = dd->trueLeaf;
  for (int i = 0; i < n; i++) {
    int r = onames != nullptr ? fprintf(fp, "%s = ", onames[i]) : fprintf(fp, "f%d = ", i);
    if (r == EOF) return 0;
    // Constant roots are handled here because the recursion reports any leaf as a failure.
    if (f[i] == one) {
      if (fputs("CONST1", fp) == EOF) return 0;
    } else if (f[i] == bdpNot(one) || f[i] == dd->falseLeaf) {
      if (fputs("CONST0", fp) == EOF) return 0;
    } else {
      bool neg = bdpIsComplement(f[i]);
      if (neg && fputs("!(", fp) == EOF) return 0;
      if (!ddDoDumpFactoredForm(dd, bdpRegular(f[i]), fp, inames)) return 0;
      if (neg && fputs(")", fp) == EOF) return 0;
    }
    // Newlines only separate the formulas; the last one ends without a newline.
    if (i != n - 1 && fputs("\n", fp) == EOF) return 0;
  }
  return 1;
}
