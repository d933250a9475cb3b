// Cube and node generators, minterm enumeration and picking, minterm
// printing and the package's pseudo-random generator.
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "bddpkg/BdpInt.h"
#include "korvu/core/utils/util.h"

// Walks the paths and nodes of a decision diagram, turns paths into minterms, prints them, and
// supplies the random numbers used to choose among them. A cube generator keeps the current path
// on an explicit stack, and bdp_cube_descend moves it from one nonzero leaf to the next. Callers
// start with a First function, test Bdp_IsGenEmpty, step with a Next function and finish with
// Bdp_GenFree. Cubes are indexed by variable index and hold 0 or 1 for a literal and 2 for a
// variable the path does not test. The pickers make a single walk from root to leaf and use no
// generator.
enum { BDP_GEN_CUBES = 0, BDP_GEN_PRIMES = 1, BDP_GEN_NODES = 2, BDP_GEN_ZDD_PATHS = 3 };

// The type decides which fields are in use and which of them Bdp_GenFree releases. The First
// functions take no reference on f, so the caller must keep f referenced while it steps through
// the generator.
struct BdpGen {
  BdpManager* manager;
  int type;
  // 1 while there is a current item, 0 once the walk is exhausted or when it found nothing to
  // begin with.
  int status;
  int* cube;       // cubes: one entry per variable index
  node_ptr value;  // cubes: the leaf of the current path
  BdpNode* ub;     // primes
  int size;        // nodes: how many were collected
  // For cubes, the number of stack entries in use; for nodes, the position of the current node.
  int sp;
  BdpNode** stack;
  BdpNode* node;
};

int Bdp_IsGenEmpty(BdpGen* gen) {
  return gen == nullptr || gen->status == 0;
}

static bool bdp_is_zero_path(BdpManager* dd, BdpNode* t) {
  // The background leaf counts as zero too, so paths that end there are skipped like those that
  // end in the complemented true leaf.
  return t == bdpNot(dd->trueLeaf) || t == dd->background;
}

// Descends from the top of the stack, else-branch first, to the next leaf
// that is not a zero leaf; backtracks over zero leaves.
static void bdp_cube_descend(BdpGen* gen, bool backtrackFirst) {
  // For the conjunction of variables 0 and 1, the else-branches both end in zero, so backtracking
  // turns cube[0] and then cube[1] to 1 and the walk stops with {1, 1}. The next call finds both
  // then-branches used up and ends with status 0.
  BdpManager* dd = gen->manager;
  bool backtrack = backtrackFirst;
  for (;;) {
    BdpNode* top = gen->stack[gen->sp - 1];
    if (!backtrack) {
      BdpNode* treg = bdpRegular(top);
      if (!bdpIsConstant(treg)) {
        gen->cube[treg->index] = 0;
        // The complement of the parent edge is pushed down to the child, so a stack entry stands
        // for the function as seen from the root.
        gen->stack[gen->sp++] = bdpNotCond(treg->elseChild, bdpIsComplement(top));
        continue;
      }
      if (!bdp_is_zero_path(dd, top)) {
        gen->status = 1;
        gen->value = treg->value;
        return;
      }
    }
    // Backtrack.
    backtrack = false;
    for (;;) {
      // Only the root is left, so both branches of every node on the path are done. A constant f
      // ends here on the second call, after one cube of all 2s.
      if (gen->sp == 1) {
        gen->status = 0;
        gen->sp = 0;
        return;
      }
      BdpNode* t = gen->stack[gen->sp - 1];
      BdpNode* prev = gen->stack[gen->sp - 2];
      BdpNode* preg = bdpRegular(prev);
      BdpNode* nreg = bdpNotCond(preg->thenChild, bdpIsComplement(prev));
      // If the entry differs from the parent's then-child, it was the else-child and the then-side
      // is still to be visited. The complement must be applied before comparing, as it was when
      // the child was pushed.
      if (nreg != t) {
        gen->cube[preg->index] = 1;
        gen->stack[gen->sp - 1] = nreg;
        break;
      }
      // Both branches are done. The entry goes back to 2, since a later path may skip this
      // variable.
      gen->cube[preg->index] = 2;
      gen->sp--;
    }
  }
}

// Returns a generator even when f has no nonzero path; *cube and *value are then left unset and
// the generator still has to be freed. The array handed out is the generator's own, overwritten by
// Bdp_NextCube and released by Bdp_GenFree.
BdpGen* Bdp_FirstCube(BdpManager* dd, BdpNode* f, int** cube, node_ptr* value) {
  if (dd == nullptr || f == nullptr) return nullptr;
  BdpGen* gen = static_cast<BdpGen*>(bdpTryAlloc(sizeof(BdpGen)));
  if (gen == nullptr) {
    dd->errorCode = BdpMemoryOut;
    return nullptr;
  }
  gen->manager = dd;
  gen->type = BDP_GEN_CUBES;
  gen->status = 0;
  gen->value = dd->falseLeaf->value;
  gen->ub = nullptr;
  gen->size = 0;
  gen->node = nullptr;
  int nvars = dd->size;
  gen->cube = static_cast<int*>(bdpTryAlloc(sizeof(int) * (nvars > 0 ? nvars : 1)));
  // A path tests a variable at most once, so nvars nodes and one leaf are the deepest the stack
  // can get.
  gen->stack = static_cast<BdpNode**>(bdpTryAlloc(sizeof(BdpNode*) * (nvars + 1)));
  if (gen->cube == nullptr || gen->stack == nullptr) {
    MMfree(gen->cube);
    MMfree(gen->stack);
    MMfree(gen);
    dd->errorCode = BdpMemoryOut;
    return nullptr;
  }
  for (int i = 0; i < nvars; i++) gen->cube[i] = 2;
  for (int i = 0; i <= nvars; i++) gen->stack[i] = nullptr;
  gen->stack[0] = f;
  gen->sp = 1;
  bdp_cube_descend(gen, false);
  if (gen->status == 1) {
    *cube = gen->cube;
    *value = gen->value;
  }
  return gen;
}

int Bdp_NextCube(BdpGen* gen, int** cube, node_ptr* value) {
  if (gen->status == 0) return 0;
  // Starts by backtracking, because the top of the stack is the leaf that was reported last.
  bdp_cube_descend(gen, true);
  if (gen->status == 0) return 0;
  *cube = gen->cube;
  *value = gen->value;
  return 1;
}

BdpGen* Bdp_FirstNode(BdpManager* dd, BdpNode* f, BdpNode** node) {
  if (dd == nullptr || f == nullptr) return nullptr;
  BdpGen* gen = static_cast<BdpGen*>(bdpTryAlloc(sizeof(BdpGen)));
  if (gen == nullptr) {
    dd->errorCode = BdpMemoryOut;
    return nullptr;
  }
  gen->manager = dd;
  gen->type = BDP_GEN_NODES;
  gen->status = 0;
  gen->cube = nullptr;
  gen->ub = nullptr;
  gen->node = nullptr;
  // The nodes are collected up front, so stepping is a plain index into this array and
  // bdpNodeArray also sets the count.
  gen->stack = bdpNodeArray(f, &gen->size);
  if (gen->stack == nullptr) {
    MMfree(gen);
    dd->errorCode = BdpMemoryOut;
    return nullptr;
  }
  gen->sp = 0;
  if (gen->size > 0) {
    gen->status = 1;
    gen->node = gen->stack[0];
    *node = gen->node;
  }
  return gen;
}

int Bdp_NextNode(BdpGen* gen, BdpNode** node) {
  gen->sp++;
  if (gen->sp < gen->size) {
    gen->node = gen->stack[gen->sp];
    *node = gen->node;
    return 1;
  }
  gen->status = 0;
  return 0;
}

// Accepts null. It returns 0 in all cases, so the result says nothing about success.
int Bdp_GenFree(BdpGen* gen) {
  if (gen == nullptr) return 0;
  switch (gen->type) {
    case BDP_GEN_CUBES:
    case BDP_GEN_ZDD_PATHS:
      MMfree(gen->cube);
      MMfree(gen->stack);
      break;
    case BDP_GEN_PRIMES:
      MMfree(gen->cube);
      if (gen->node != nullptr) Bdp_RecursiveDeref(gen->manager, gen->node);
      break;
    // A node generator owns just the collected array; the nodes in it are not dereferenced.
    case BDP_GEN_NODES:
      MMfree(gen->stack);
      break;
    default:
      return 0;
  }
  MMfree(gen);
  return 0;
}

// Releases the minterms built so far.
static void bdp_release_terms(BdpManager* dd, BdpNode** result, long count) {
  for (long k = 0; k < count; k++) Bdp_RecursiveDeref(dd, result[k]);
}

// Enumerates minterms row by row instead of tabulating 2^q rows per cube:
// no table can overflow, and the result's capacity is checked before any
// slot is written.
int Bdp_PickAllTerms(BdpManager* dd, BdpNode* f, BdpNode** vars, int n, BdpNode** result,
                     long resultSize) {
  if (result == nullptr) {
    fprintf(dd->err, "Bdp_PickAllTerms: result == NULL\n");
    return 1;
  }
  BdpReorderMethod method;
  // The generator's stack points into f while the conjunctions below create nodes, so automatic
  // reordering is held off during the enumeration.
  int autodyn = Bdp_ReorderingStatus(dd, &method);
  if (autodyn) Bdp_AutodynDisable(dd);
  int* column = static_cast<int*>(bdpTryAlloc(sizeof(int) * (n > 0 ? n : 1)));
  if (column == nullptr) {
    fprintf(dd->err, "Bdp_PickAllTerms: Unable to allocate matrix[]\n");
    return 1;
  }
  long next = 0;
  int* cube;
  node_ptr value;
  BdpGen* gen = Bdp_FirstCube(dd, f, &cube, &value);
  if (gen == nullptr) {
    MMfree(column);
    return 1;
  }
  int failed = 0;
  for (; !Bdp_IsGenEmpty(gen) && !failed; Bdp_NextCube(gen, &cube, &value)) {
    int q = 0;
    for (int k = 0; k < n; k++) {
      // Only the variables in vars are looked at. If f depends on others, their literals are
      // dropped and a term need not imply f.
      int v = cube[bdpRegular(vars[k])->index];
      if (v == 2) {
        column[k] = ++q;  // the don't-care column's rank, from 1
      } else if (v == 0 || v == 1) {
        // Fixed values are stored as negatives, 0 as -1 and 1 as -2, which keeps them apart from
        // the ranks that start at 1.
        column[k] = -1 - v;
      } else {
        fprintf(dd->err, "\nBdp_PickAllTerms: unexpected switch value %d\n", v);
        failed = 1;
        break;
      }
    }
    if (failed) break;
    // The bound on q is tested first, so the shift is not evaluated for large counts. With
    // resultSize 10, next 7 and q 2, four rows exceed the three free slots and the call fails.
    if (q >= 62 || (1L << q) > resultSize - next) {
      fprintf(dd->err, "Bdp_PickAllTerms: result holds %ld terms, more are needed\n", resultSize);
      failed = 1;
      break;
    }
    long rows = 1L << q;
    // With columns {1, -2, 2} there are two don't-cares and four rows: 1 1 1, 0 1 1, 1 1 0 and 0 1
    // 0.
    for (long r = 0; r < rows && !failed; r++) {
      BdpNode* term = dd->trueLeaf;
      Bdp_Ref(term);
      for (int k = n - 1; k >= 0; k--) {
        // Don't-care column d holds 1 in the first block of 2^(d-1) rows,
        // 0 in the next, alternating.
        int bit = column[k] < 0 ? -1 - column[k] : !((r >> (column[k] - 1)) & 1);
        BdpNode* tmp = Bdp_bddAnd(dd, term, bdpNotCond(vars[k], bit == 0));
        if (tmp == nullptr) {
          Bdp_RecursiveDeref(dd, term);
          failed = 1;
          break;
        }
        // The new product is referenced before the old one is released, because the two may share
        // nodes.
        Bdp_Ref(tmp);
        Bdp_RecursiveDeref(dd, term);
        term = tmp;
      }
      // The slot keeps the reference taken above, so on success the caller owns one reference per
      // term. Unfinished terms are never counted in next, which lets the failure path release
      // exactly the slots below it.
      if (!failed) result[next++] = term;
    }
  }
  Bdp_GenFree(gen);
  MMfree(column);
  if (failed) {
    bdp_release_terms(dd, result, next);
    return 1;
  }
  if (autodyn) Bdp_AutodynEnable(dd, method);
  return 0;
}

// Returns 0 without a cube for a null or zero f. The walk never backtracks: in a reduced BDD any
// node other than zero has a path to the true leaf. f must be a BDD, since no other leaf ends the
// loop.
int Bdp_bddPickOneCube(BdpManager* dd, BdpNode* f, char* string) {
  BdpNode* zero = bdpNot(dd->trueLeaf);
  if (string == nullptr || f == nullptr || f == zero) return 0;
  for (int i = 0; i < dd->size; i++) string[i] = 2;
  BdpNode* node = f;
  while (node != dd->trueLeaf) {
    BdpNode *T, *E;
    bdpGetBranches(node, &T, &E);
    unsigned index = bdpRegular(node)->index;
    if (T == zero) {
      string[index] = 0;
      node = E;
    } else if (E == zero) {
      string[index] = 1;
      node = T;
    } else {
      // Both branches can be satisfied, so bit 13 of a random number picks one: 1 takes the
      // then-branch, 0 the else-branch.
      char dir = static_cast<char>((Bdp_Random() & 0x2000) >> 13);
      string[index] = dir;
      node = dir ? T : E;
    }
  }
  return 1;
}

// The repeatable counterpart of Bdp_bddPickOneCube: a branch that is the true leaf ends the walk
// at once, otherwise the then-branch is preferred unless it is zero.
int Bdp_bddPickOneCubeNR(BdpManager* dd, BdpNode* f, char* string) {
  BdpNode* zero = bdpNot(dd->trueLeaf);
  BdpNode* one = dd->trueLeaf;
  if (string == nullptr || f == nullptr || f == zero) return 0;
  for (int i = 0; i < dd->size; i++) string[i] = 2;
  // The loop looks at the children of a node, so a constant has to be answered before it.
  if (f == one) return 1;
  BdpNode* node = f;
  for (;;) {
    BdpNode *T, *E;
    bdpGetBranches(node, &T, &E);
    unsigned index = bdpRegular(node)->index;
    if (T == one) {
      string[index] = 1;
      break;
    }
    if (E == one) {
      string[index] = 0;
      break;
    }
    if (T != zero) {
      string[index] = 1;
      node = T;
    } else {
      string[index] = 0;
      node = E;
    }
  }
  return 1;
}

// The minterm is conjoined from its deepest variable up, so each
// conjunction puts one literal above the cube built so far; in any other
// order each step walks the whole cube and wide minterms cost n squared.
static BdpNode* bdp_minterm_of(BdpManager* dd, const char* string, const int* indices,
                               BdpNode** vars, int n) {
  std::vector<int> order(static_cast<size_t>(n));
  for (int k = 0; k < n; k++) order[k] = k;
  std::sort(order.begin(), order.end(),
            [&](int a, int b) { return dd->perm[indices[a]] > dd->perm[indices[b]]; });
  BdpNode* old = dd->trueLeaf;
  Bdp_Ref(old);
  for (int k : order) {
    BdpNode* lit = bdpNotCond(vars[k], string[indices[k]] == 0);
    BdpNode* neW = Bdp_bddAnd(dd, lit, old);
    if (neW == nullptr) {
      Bdp_RecursiveDeref(dd, old);
      return nullptr;
    }
    Bdp_Ref(neW);
    Bdp_RecursiveDeref(dd, old);
    old = neW;
  }
  // Drops the working reference without freeing the node. The caller must reference the result
  // before doing anything that may reclaim nodes.
  Bdp_Deref(old);
  return old;
}

static BdpNode* bdp_pick_minterm(BdpManager* dd, BdpNode* f, BdpNode** vars, int n, bool random) {
  BdpNode* zero = bdpNot(dd->trueLeaf);
  char* string = static_cast<char*>(bdpTryAlloc(static_cast<size_t>(dd->size > 0 ? dd->size : 1)));
  int* indices = static_cast<int*>(bdpTryAlloc(sizeof(int) * (n > 0 ? n : 1)));
  if (string == nullptr || indices == nullptr) {
    MMfree(string);
    MMfree(indices);
    if (random) dd->errorCode = BdpMemoryOut;
    return nullptr;
  }
  for (int k = 0; k < n; k++) indices[k] = static_cast<int>(bdpRegular(vars[k])->index);
  BdpNode* res = nullptr;
  bool ok = f != nullptr && f != zero &&
            (random ? Bdp_bddPickOneCube(dd, f, string) : Bdp_bddPickOneCubeNR(dd, f, string));
  if (ok) {
    for (int k = 0; k < n; k++) {
      // A don't-care is settled in the string itself, so a variable listed twice in vars gets the
      // same value both times.
      if (string[indices[k]] == 2)
        string[indices[k]] = random ? static_cast<char>((Bdp_Random() & 0x20) >> 5) : 0;
    }
    res = bdp_minterm_of(dd, string, indices, vars, n);
    // A minterm can fail to imply f when vars leaves out part of its support: for f the
    // conjunction of variables 0 and 1 and vars holding just variable 0, the result would be
    // variable 0 alone, and null is returned instead.
    if (res != nullptr && !random && !Bdp_bddLeq(dd, res, f)) {
      // The result arrives with its working reference already dropped, so one is added for the
      // recursive release to take away.
      Bdp_Ref(res);
      Bdp_RecursiveDeref(dd, res);
      res = nullptr;
    }
  }
  MMfree(string);
  MMfree(indices);
  return res;
}

BdpNode* Bdp_bddPickOneMinterm(BdpManager* dd, BdpNode* f, BdpNode** vars, int n) {
  return bdp_pick_minterm(dd, f, vars, n, true);
}

BdpNode* Bdp_bddPickOneMintermNR(BdpManager* dd, BdpNode* f, BdpNode** vars, int n) {
  return bdp_pick_minterm(dd, f, vars, n, false);
}

// Builds the product of the positive literals of the listed indices, and returns the true leaf
// when n is 0. The result comes back without a reference of its own.
BdpNode* Bdp_IndicesToCube(BdpManager* dd, int* array, int n) {
  BdpNode* cube = dd->trueLeaf;
  Bdp_Ref(cube);
  for (int i = n - 1; i >= 0; i--) {
    BdpNode* var = Bdp_bddIthVar(dd, array[i]);
    // A variable that cannot be obtained takes the same exit as a failed conjunction.
    BdpNode* tmp = var == nullptr ? nullptr : Bdp_bddAnd(dd, cube, var);
    if (tmp == nullptr) {
      Bdp_RecursiveDeref(dd, cube);
      return nullptr;
    }
    Bdp_Ref(tmp);
    Bdp_RecursiveDeref(dd, cube);
    cube = tmp;
  }
  Bdp_Deref(cube);
  return cube;
}

static void ddPrintMintermAux(BdpManager* dd, BdpNode* node, int* list) {
  BdpNode* N = bdpRegular(node);
  if (bdpIsConstant(N)) {
    if (node == dd->background || node == bdpNot(dd->trueLeaf)) return;
    for (int i = 0; i < dd->size; i++) {
      int v = list[i];
      fputc(v == 0 ? '0' : v == 1 ? '1' : '-', dd->out);
    }
    fputc(' ', dd->out);
    if (dd->printNodeFun != nullptr) dd->printNodeFun(dd, dd->out, N->value, dd->env);
    fputc('\n', dd->out);
    return;
  }
  bool c = bdpIsComplement(node);
  // The else-side is printed first, so rows come out with 0 before 1 for the topmost variable.
  list[N->index] = 0;
  ddPrintMintermAux(dd, bdpNotCond(N->elseChild, c), list);
  list[N->index] = 1;
  ddPrintMintermAux(dd, bdpNotCond(N->thenChild, c), list);
  // Without this reset, the disjunction of variables 0 and 1 would print 01 and 11 instead of 01
  // and 1-, because the second path skips variable 1.
  list[N->index] = 2;
}

int Bdp_PrintMinterm(BdpManager* dd, BdpNode* f) {
  int* list = static_cast<int*>(bdpTryAlloc(sizeof(int) * (dd->size > 0 ? dd->size : 1)));
  if (list == nullptr) {
    dd->errorCode = BdpMemoryOut;
    return 0;
  }
  for (int i = 0; i < dd->size; i++) list[i] = 2;
  ddPrintMintermAux(dd, f, list);
  MMfree(list);
  return 1;
}

// ---------------------------------------------------------------------------
// L'Ecuyer's combined generator with Bays-Durham shuffling.

#define BDP_MODULUS1 2147483563L
// The modulus equals A * Q + R, here 40014 * 53668 + 12211, so the product can be reduced by
// Schrage's method without an intermediate value beyond the modulus in size. The four constants of
// a set must change together.
#define BDP_LEQA1 40014L
#define BDP_LEQQ1 53668L
#define BDP_LEQR1 12211L
#define BDP_MODULUS2 2147483399L
#define BDP_LEQA2 40692L
#define BDP_LEQQ2 52774L
#define BDP_LEQR2 3791L
#define BDP_STAB_SIZE 64
// Comes to 33554431, so the largest selector, 2147483562, still maps to slot 63.
#define BDP_STAB_DIV (1 + (BDP_MODULUS1 - 1) / BDP_STAB_SIZE)

// Process-wide, as the C library's generator: the seed of one manager's
// reordering is the sequence every later one continues.
static long bdpRand = 0;
static long bdpRand2;
static long shuffleSelect;
static long shuffleTable[BDP_STAB_SIZE];

// Zero would stay zero under multiplication and also marks the generator as unseeded, so seed 0
// becomes 1. Equal seeds give equal sequences.
void Bdp_Srandom(long seed) {
  if (seed < 0)
    bdpRand = -seed;
  else if (seed == 0)
    bdpRand = 1;
  else
    bdpRand = seed;
  bdpRand2 = bdpRand;
  // Runs 75 steps for 64 slots, so the last 11 values overwrite slots 0 to 10.
  for (int i = 0; i < BDP_STAB_SIZE + 11; i++) {
    long w = bdpRand / BDP_LEQQ1;
    bdpRand = BDP_LEQA1 * (bdpRand - w * BDP_LEQQ1) - w * BDP_LEQR1;
    bdpRand += (bdpRand < 0) * BDP_MODULUS1;
    shuffleTable[i % BDP_STAB_SIZE] = bdpRand;
  }
  shuffleSelect = shuffleTable[1 % BDP_STAB_SIZE];
}

long Bdp_Random() {
  // The first draw without a seed behaves as if the seed were 1.
  if (bdpRand == 0) Bdp_Srandom(1);
  long w = bdpRand / BDP_LEQQ1;
  bdpRand = BDP_LEQA1 * (bdpRand - w * BDP_LEQQ1) - w * BDP_LEQR1;
  bdpRand += (bdpRand < 0) * BDP_MODULUS1;
  w = bdpRand2 / BDP_LEQQ2;
  bdpRand2 = BDP_LEQA2 * (bdpRand2 - w * BDP_LEQQ2) - w * BDP_LEQR2;
  bdpRand2 += (bdpRand2 < 0) * BDP_MODULUS2;
  // The previous selector picks the slot, whose old value is combined with the second generator
  // and then replaced by the first generator's new value.
  int i = static_cast<int>(shuffleSelect / BDP_STAB_DIV);
  shuffleSelect = shuffleTable[i] - bdpRand2;
  shuffleTable[i] = bdpRand;
  // Brings the selector back into 1 to 2147483562, so the returned value lies between 0 and
  // 2147483561.
  shuffleSelect += (shuffleSelect < 1) * (BDP_MODULUS1 - 1);
  return shuffleSelect - 1;
}
