// The "sheridan" CNF translation: polarity-aware, it introduces variables
// only for nodes used more than once in one polarity and for disjunctions
// that would multiply out two multi-clause forms. Forms are clause graphs.
#include <deque>

#include "korvu/core/utils/Slist.h"
#include "korvu/core/utils/util.h"
#include "tabri/core/rbc/clg/clg.h"
#include "tabri/core/rbc/rbcCnfInt.h"

namespace {

// Turns a circuit into clauses in two walks that share one CompactData. The counting walk finds
// how often a node is needed positively and negatively; the form walk then builds clause graphs
// bottom up for the polarities in use and replaces a form needed more than once by a literal.
// Children hand their forms to the parent through cur_pos and cur_neg, while side definitions
// gather in defs. Nodes reach their records through the visitor slots, so these must be null
// before the first walk and are cleared after the second.
struct Polarity {
  int neg = 0;
  int pos = 0;
  bool pending = true;
  clause_graph pos_form = nullptr;
  clause_graph neg_form = nullptr;
  // Doubles as the progress mark of an if-then-else: null until the then-branch has been merged
  // into pos_form and neg_form.
  clause_graph cond_form = nullptr;
};

struct CompactData {
  Rbc_Manager* m;
  int counter;
  clause_graph defs = nullptr;
  Slist_ptr vars;
  clause_graph cur_pos = nullptr;
  clause_graph cur_neg = nullptr;
  // 1 for positive use, -1 for negative, 0 for both, as demanded of the next edge before its
  // complement is applied.
  int polarity;
  bool weight = false;
  // A deque, because the nodes keep pointers to these records and appending must not move them.
  std::deque<Polarity> records;
};

inline CompactData* cd_of(char* data) {
  return reinterpret_cast<CompactData*>(data);
}
inline Polarity* pol_of(Rbc f) {
  return static_cast<Polarity*>(rbc_data(f)->vptr);
}

int fresh_aux(CompactData* cd) {
  return Rbc_get_node_cnf(cd->m, RBC_AUX_MARKER, &cd->counter);
}

// Multiplying out costs sx * sy clauses, a definition about sx + sy. Sizes 2 and 3 give 6 against
// 5, so it pays; 2 and 2 give 4 either way, and with a size of 1 nothing multiplies.
bool worth_abbreviating(int sx, int sy) {
  int lo = sx < sy ? sx : sy, hi = sx < sy ? sy : sx;
  return lo >= 2 && hi >= 3;
}

// Replaces x by a fresh d with d -> x among the definitions.
void abbreviate(CompactData* cd, clause_graph& x) {
  int d = fresh_aux(cd);
  // One direction is enough, since x is only used unnegated inside a disjunction: whenever d is
  // true, x must hold.
  cd->defs = Clg_Conj(cd->defs, Clg_Disj(Clg_Lit(-d), x));
  x = Clg_Lit(d);
}

// Abbreviates the larger of a and b (a on a tie) when their disjunction
// would multiply out.
void abbreviate_larger(CompactData* cd, clause_graph& a, clause_graph& b) {
  int sa = Clg_Size(a), sb = Clg_Size(b);
  if (!worth_abbreviating(sa, sb)) return;
  abbreviate(cd, sb > sa ? b : a);
}

// The pair rule of an equivalence: (a1, a2) and (b1, b2) will become
// Disj(a1, a2) and Disj(b1, b2).
void pair_rule(CompactData* cd, clause_graph& a1, clause_graph& a2, clause_graph& b1,
               clause_graph& b2) {
  // Both abbreviations go to the same child, the one whose two polarities are larger together. The
  // choice is made before either form shrinks to a literal.
  bool second = Clg_Size(a1) + Clg_Size(b1) < Clg_Size(a2) + Clg_Size(b2);
  clause_graph& x = second ? a2 : a1;
  clause_graph& y = second ? b2 : b1;
  if (worth_abbreviating(Clg_Size(a1), Clg_Size(a2))) abbreviate(cd, x);
  if (worth_abbreviating(Clg_Size(b1), Clg_Size(b2))) {
    int d = fresh_aux(cd);
    // The opposite form gets a variable of its own, used negated: d ∨ y makes y hold whenever d is
    // false.
    cd->defs = Clg_Conj(cd->defs, Clg_Disj(Clg_Lit(d), y));
    y = Clg_Lit(-d);
  }
}

// Pass 1: occurrence counting per polarity.
int count_set(Rbc f, char* data, int sign) {
  CompactData* cd = cd_of(data);
  RbcNodeData* d = rbc_data(f);
  int kind = rbc_kind(f);
  int p = cd->polarity;
  // A complemented edge swaps the demand: positive use of ¬f is negative use of f. Demand 0 stays
  // 0.
  int e = sign ? -p : p;
  Polarity* r = pol_of(f);
  bool visit = true;
  if (r == nullptr) {
    cd->records.emplace_back();
    r = &cd->records.back();
    d->vptr = r;
    // vint tells count_first_back which polarity to pass to the children. An equivalence needs
    // both forms of its children even when used in one polarity.
    d->vint = kind == RBCIFF ? 0 : e;
  } else {
    bool miss_pos = e >= 0 && r->pos == 0;
    bool miss_neg = e <= 0 && r->neg == 0;
    if (!miss_pos && !miss_neg) {
      visit = false;
    } else if (kind != RBCIFF) {
      // On a repeated visit only the polarity not seen before goes down. With pos already 1 and a
      // demand for both, vint becomes -1, so the children are not counted positively again.
      d->vint = miss_pos && !miss_neg ? 1 : (miss_neg && !miss_pos ? -1 : 0);
    }
  }
  if (cd->weight) {
    r->pos += 2;
    r->neg += 2;
  } else {
    if (e >= 0) r->pos += 1;
    if (e <= 0) r->neg += 1;
  }
  // The offset of 10 marks children needing special treatment. For an if-then-else, -1, 0 and 1
  // become -11, -10 and -9, all below the plain values.
  if (kind == RBCITE || (kind == RBCIFF && p == 0)) d->vint -= 10;
  return visit ? -1 : 1;
}

// Serves as First and as Back, because the walk below a child overwrites polarity and weight and
// both must be right again before the next child is entered.
void count_first_back(Rbc f, char* data, int) {
  CompactData* cd = cd_of(data);
  RbcNodeData* d = rbc_data(f);
  int k = d->vint;
  if (k < -1) {
    if (rbc_kind(f) == RBCITE) {
      // Before the condition: it is needed in both polarities, and twice in each if the node
      // itself is. Taking the offset off makes the following Back pass the node's own polarity to
      // the branches.
      d->vint = k + 10;
      cd->polarity = 0;
      if (d->vint == 0) cd->weight = true;
    } else {
      cd->polarity = 0;
      cd->weight = true;
    }
  } else {
    cd->polarity = k;
    cd->weight = false;
  }
}

void count_last(Rbc, char*, int) {}

// Pass 2: forms.
int form_set(Rbc f, char* data, int sign) {
  CompactData* cd = cd_of(data);
  Polarity* r = pol_of(f);
  // A finished node is not walked again; its stored forms are handed out, swapped for a
  // complemented edge.
  if (r->pending) return -1;
  cd->cur_pos = sign ? r->neg_form : r->pos_form;
  cd->cur_neg = sign ? r->pos_form : r->neg_form;
  return 1;
}

void form_first(Rbc, char*, int) {}

void form_back(Rbc f, char* data, int) {
  CompactData* cd = cd_of(data);
  int kind = rbc_kind(f);
  if (kind == RBCVAR) return;
  Polarity* r = pol_of(f);
  // Both forms are null only after the first child, since a counted child delivers at least one
  // form. Later calls therefore fall through to the if-then-else step.
  if (r->pos_form == nullptr && r->neg_form == nullptr) {
    r->pos_form = cd->cur_pos;
    r->neg_form = cd->cur_neg;
    return;
  }
  if (kind != RBCITE || r->cond_form != nullptr) return;
  // The then-branch is done: build (¬i ∨ t) and (¬i ∨ ¬t).
  r->cond_form = r->pos_form;
  clause_graph cn = r->neg_form;
  clause_graph tp = cd->cur_pos, tn = cd->cur_neg;
  if (r->pos > 0) {
    // If cn becomes a literal here, the negative case below reuses that literal. The record's
    // cond_form is untouched, as cn is a copy.
    abbreviate_larger(cd, cn, tp);
    r->pos_form = Clg_Disj(cn, tp);
  } else {
    r->pos_form = nullptr;
  }
  if (r->neg > 0) {
    abbreviate_larger(cd, cn, tn);
    r->neg_form = Clg_Disj(cn, tn);
  } else {
    r->neg_form = nullptr;
  }
}

void form_last(Rbc f, char* data, int sign) {
  CompactData* cd = cd_of(data);
  Polarity* r = pol_of(f);
  int kind = rbc_kind(f);
  int P = r->pos, N = r->neg;
  int v = 0;
  // One variable serves both polarities of a shared node, so v and -v stay opposite literals of
  // the same node.
  if (P > 1 || N > 1 || kind == RBCVAR) v = Rbc_get_node_cnf(cd->m, rbc_node(f), &cd->counter);
  clause_graph f1p = r->pos_form, f1n = r->neg_form;
  clause_graph f2p = cd->cur_pos, f2n = cd->cur_neg;
  clause_graph pos = nullptr, neg = nullptr;
  switch (kind) {
    case RBCVAR:
      Slist_push(cd->vars, PTR_FROM_INT(void*, v));
      pos = Clg_Lit(v);
      neg = Clg_Lit(-v);
      break;
    case RBCAND:
      if (P > 0) pos = Clg_Conj(f1p, f2p);
      if (N > 0) {
        abbreviate_larger(cd, f1n, f2n);
        neg = Clg_Disj(f1n, f2n);
      }
      break;
    case RBCIFF:
      if (P > 0) {
        // Forms replaced by literals here stay replaced for the negative case, which then finds
        // size 1 and has less to multiply out.
        pair_rule(cd, f1n, f2p, f1p, f2n);
        pos = Clg_Conj(Clg_Disj(f1n, f2p), Clg_Disj(f1p, f2n));
      }
      if (N > 0) {
        pair_rule(cd, f1p, f2p, f1n, f2n);
        neg = Clg_Conj(Clg_Disj(f1p, f2p), Clg_Disj(f1n, f2n));
      }
      break;
    case RBCITE: {
      clause_graph cs = r->cond_form;
      if (P > 0) {
        abbreviate_larger(cd, cs, f2p);
        // With the then-part from form_back this gives (¬i ∨ t) ∧ (i ∨ e).
        pos = Clg_Conj(f1p, Clg_Disj(cs, f2p));
      }
      if (N > 0) {
        abbreviate_larger(cd, cs, f2n);
        neg = Clg_Conj(f1n, Clg_Disj(cs, f2n));
      }
      break;
    }
    // Constants have no case, so a circuit that is itself constant must be handled by the caller
    // beforehand.
    default:
      rbc_internal_error(cd->m->environment, "rbcCnf: unexpected node %d\n", kind);
  }
  if (P > 1) {
    // Only v -> pos is recorded here and -v -> neg below, each just when that polarity is shared.
    cd->defs = Clg_Conj(cd->defs, Clg_Disj(Clg_Lit(-v), pos));
    pos = Clg_Lit(v);
  }
  if (N > 1) {
    cd->defs = Clg_Conj(cd->defs, Clg_Disj(Clg_Lit(v), neg));
    neg = Clg_Lit(-v);
  }
  r->pos_form = pos;
  r->neg_form = neg;
  // The record keeps the forms of the uncomplemented node; the parent receives those of the edge.
  cd->cur_pos = sign ? neg : pos;
  cd->cur_neg = sign ? pos : neg;
  r->pending = false;
}

// Each extracted clause is stored with its literals in reverse order.
void commit_clause(void* data, int* clause, int len) {
  // The zero terminator takes the extra slot, and the copy passes to the list.
  int* copy = ALLOC(int, len + 1);
  for (int i = 0; i < len; ++i) copy[i] = clause[len - 1 - i];
  copy[len] = 0;
  Slist_push(static_cast<Slist_ptr>(data), copy);
}

}  // namespace

// Clauses only define the returned literal and do not assert it. For polarity 1 they give literal
// -> f, for -1 the converse, for 0 both.
int Rbc_Convert2CnfCompact(Rbc_Manager* m, Rbc f, int polarity, Slist_ptr clauses, Slist_ptr vars,
                           int* literal) {
  CompactData cd;
  cd.m = m;
  cd.counter = m->cnf_max_var;
  cd.vars = vars;
  cd.polarity = polarity;
  char* data = reinterpret_cast<char*>(&cd);

  Rbc_DfsFunctions_t count_fns = {count_set, count_first_back, count_first_back, count_last};
  Rbc_Dfs(f, &count_fns, data, m);

  Rbc_DfsFunctions_t form_fns = {form_set, form_first, form_back, form_last};
  Rbc_Dfs(f, &form_fns, data, m);

  int c = fresh_aux(&cd);
  if (polarity >= 0) cd.defs = Clg_Conj(cd.defs, Clg_Disj(Clg_Lit(-c), cd.cur_pos));
  if (polarity <= 0) cd.defs = Clg_Conj(cd.defs, Clg_Disj(Clg_Lit(c), cd.cur_neg));
  *literal = c;
  Clg_Extract(m->environment, cd.defs, CLG_EXTRACT_DEFINITIONS, commit_clause, clauses);
  Clg_Free(cd.defs);

  // Pass 3: the polarity records go with this call; reset the slots.
  Rbc_Dfs_clean(f, m);
  // New variables were numbered from the local counter, so the manager must learn the highest one
  // before another translation starts.
  m->cnf_max_var = cd.counter;
  return cd.counter;
}
