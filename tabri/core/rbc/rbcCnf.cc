// CNF conversion of circuits: the CNF-variable maps, the dispatcher and the
// "tseitin" translation.
#include <array>
#include <cstring>
#include <deque>

#include "korvu/core/node/node_env.h"
#include "korvu/core/utils/Slist.h"
#include "korvu/core/utils/StreamMgr.h"
#include "korvu/core/utils/util.h"
#include "tabri/core/rbc/rbcCnfInt.h"

namespace {

// Makes var a valid index, so var 5 needs at least 6 entries. New entries are null, which the
// lookups read as not assigned.
void grow_to(std::vector<node_ptr>& map, int var) {
  if (static_cast<size_t>(var) >= map.size()) map.resize(static_cast<size_t>(var) + 1, nullptr);
}

// The CNF variable a node already has, 0 when none.
int node_cnf(const Rbc_Manager* m, Rbc f) {
  const RbcNodeData* d = rbc_data(f);
  // Epoch 0 marks an identity number, which stays valid across epochs. Any other number counts
  // only while its epoch is the manager's current one.
  if (d->cnf != 0 && (d->cnf_epoch == 0 || d->cnf_epoch == m->cnf_epoch)) return d->cnf;
  return 0;
}

struct TseitinData {
  Rbc_Manager* m;
  Slist_ptr clauses;
  Slist_ptr vars;
  // The signed CNF literal of the edge handled last, through which a finished child reaches its
  // parent.
  int current;
  // Negated child literals of the gates being converted: up to three
  // entries and a count.
  std::deque<std::array<int, 4>> child_lits;
};

int tseitin_set(Rbc f, char* data, int sign) {
  TseitinData* td = reinterpret_cast<TseitinData*>(data);
  // For a shared node that was already converted, vint holds its CNF variable, so the parent gets
  // the right literal without a second visit. On a first visit tseitin_last overwrites current
  // later.
  int v = rbc_data(f)->vint;
  td->current = sign ? -v : v;
  return 0;
}

void tseitin_first(Rbc f, char* data, int) {
  if (Rbc_is_var(f)) return;
  TseitinData* td = reinterpret_cast<TseitinData*>(data);
  td->child_lits.push_back({0, 0, 0, 0});
  rbc_data(f)->vptr = &td->child_lits.back();
}

void tseitin_back(Rbc f, char* data, int) {
  TseitinData* td = reinterpret_cast<TseitinData*>(data);
  // Slot 3 counts the entries filled so far. Children with literals 4 and -5 leave {-4, 5, 0, 2}.
  auto* lits = static_cast<std::array<int, 4>*>(rbc_data(f)->vptr);
  (*lits)[static_cast<size_t>((*lits)[3]++)] = -td->current;
}

void tseitin_last(Rbc f, char* data, int sign) {
  TseitinData* td = reinterpret_cast<TseitinData*>(data);
  Rbc_Manager* m = td->m;
  int v = Rbc_get_node_cnf(m, rbc_node(f), &m->cnf_max_var);
  RbcNodeData* d = rbc_data(f);
  // Kept for tseitin_set, which reads it when another edge reaches this node.
  d->vint = v;
  Slist_ptr cl = td->clauses;
  switch (rbc_kind(f)) {
    case RBCVAR:
      Slist_push(td->vars, PTR_FROM_INT(void*, v));
      break;
    case RBCAND: {
      auto& lits = *static_cast<std::array<int, 4>*>(d->vptr);
      int k = lits[3];
      // With v = 6 and child literals 4 and -5, this gives (-6, 4) and (-6, -5), and the long
      // clause below is (-4, 5, 6). Together they state that 6 holds exactly when both children
      // do.
      for (int j = 0; j < k; ++j) rbc_push_clause(cl, {-v, -lits[static_cast<size_t>(j)]});
      int* big = ALLOC(int, k + 2);
      for (int j = 0; j < k; ++j) big[j] = lits[static_cast<size_t>(j)];
      big[k] = v;
      big[k + 1] = 0;
      Slist_push(cl, big);
      break;
    }
    case RBCIFF: {
      auto& lits = *static_cast<std::array<int, 4>*>(d->vptr);
      int x = -lits[0], y = -lits[1];
      // The first two clauses force x and y to agree when v holds; the last two force v when they
      // agree.
      rbc_push_clause(cl, {-v, x, -y});
      rbc_push_clause(cl, {-v, -x, y});
      rbc_push_clause(cl, {x, y, v});
      rbc_push_clause(cl, {-x, -y, v});
      break;
    }
    case RBCITE: {
      auto& lits = *static_cast<std::array<int, 4>*>(d->vptr);
      // The three children are condition, then-branch and else-branch in visiting order; the
      // clauses below cannot be formed with one missing.
      if (lits[3] < 3) UTIL_REACHED_INVALID_CODE();
      int i = -lits[0], t = -lits[1], e = -lits[2];
      rbc_push_clause(cl, {-v, -i, t});
      rbc_push_clause(cl, {-v, i, e});
      rbc_push_clause(cl, {v, -i, -t});
      rbc_push_clause(cl, {v, i, -e});
      break;
    }
    default:
      rbc_internal_error(m->environment, "CnfLast: unkown RBC symbol");
  }
  // The entry belongs to this conversion's TseitinData and dies with it, so the node must not keep
  // the pointer.
  d->vptr = nullptr;
  td->current = sign ? -v : v;
}

}  // namespace

// Clauses are zero-terminated arrays, so an empty list yields a lone 0, the empty clause that
// nothing satisfies.
void rbc_push_clause(Slist_ptr clauses, std::initializer_list<int> lits) {
  int* clause = ALLOC(int, lits.size() + 1);
  size_t i = 0;
  for (int l : lits) clause[i++] = l;
  clause[i] = 0;
  Slist_push(clauses, clause);
}

// Returns the number the node already has or gives it one. The auxiliary marker gets a fresh
// number on each call, since no node remembers it.
int Rbc_get_node_cnf(Rbc_Manager* m, node_ptr n, int* max_var) {
  if (n == RBC_AUX_MARKER) {
    int v = ++*max_var;
    grow_to(m->cnf_to_gate, v);
    m->cnf_to_gate[static_cast<size_t>(v)] = RBC_AUX_MARKER;
    return v;
  }
  Rbc f = rbc_ref(n, 0);
  int known = node_cnf(m, f);
  if (known != 0) return known;
  RbcNodeData* d = rbc_data(f);
  if (rbc_kind(f) == RBCVAR) {
    int index = rbc_var_index(f);
    // Index 0 cannot keep its own number, because 0 means no variable here and also ends a clause.
    if (0 < index && index <= m->cnf_identity_bound) {
      d->cnf = index;
      d->cnf_epoch = 0;
      grow_to(m->cnf_to_var, index);
      m->cnf_to_var[static_cast<size_t>(index)] = n;
      return index;
    }
  }
  int v = ++*max_var;
  d->cnf = v;
  d->cnf_epoch = m->cnf_epoch;
  grow_to(m->cnf_to_gate, v);
  m->cnf_to_gate[static_cast<size_t>(v)] = n;
  return v;
}

int Rbc_CnfVar2RbcIndex(Rbc_Manager* m, int cnf_var) {
  if (cnf_var <= 0) return -1;
  size_t v = static_cast<size_t>(cnf_var);
  // Identity variables are found in the first map. Variables numbered beyond that range share the
  // second map with gates and auxiliaries, for which the answer is -1.
  if (v < m->cnf_to_var.size() && m->cnf_to_var[v] != nullptr) {
    return rbc_var_index(rbc_ref(m->cnf_to_var[v], 0));
  }
  if (v < m->cnf_to_gate.size()) {
    node_ptr n = m->cnf_to_gate[v];
    if (n != nullptr && n != RBC_AUX_MARKER && node_get_type(n) == RBCVAR) return node_get_int(n);
  }
  return -1;
}

// Only looks up: a variable without a currently valid number yields 0 and is not given one.
int Rbc_RbcIndex2CnfVar(Rbc_Manager* m, int rbc_index) {
  return node_cnf(m, Rbc_GetIthVar(m, rbc_index));
}

int Rbc_Convert2Cnf(Rbc_Manager* m, Rbc f, int polarity, int algorithm, Slist_ptr clauses,
                    Slist_ptr vars, int* literal) {
  *literal = RBC_CNF_CONSTANT_LITERAL;
  if (f == m->one) return 0;
  if (f == m->zero) {
    rbc_push_clause(clauses, {});
    return 0;
  }
  // Variables below the greatest existing index keep their own index as CNF
  // variable, as long as nothing beyond the identity range has been given out.
  if (m->cnf_identity_bound == m->cnf_max_var && m->max_var_index > m->cnf_identity_bound) {
    m->cnf_identity_bound = m->max_var_index;
    m->cnf_max_var = m->max_var_index;
  }
  Rbc_Dfs_clean(f, m);
  switch (algorithm) {
    case RBC_SHERIDAN_CONVERSION:
      return Rbc_Convert2CnfCompact(m, f, polarity, clauses, vars, literal);
    case RBC_TSEITIN_CONVERSION:
      return Rbc_Convert2CnfSimple(m, f, clauses, vars, literal);
    default:
      StreamMgr_print_error(node_env_streams(m->environment),
                            "%s: No RBC2CNF conversion algorithm has been enabled.\n",
                            "Rbc_Convert2Cnf");
      UTIL_REACHED_INVALID_CODE();
  }
}

// Writes both directions of each gate's definition, so no polarity is needed. The formula itself
// is not asserted: its literal, negative for a complemented root, is left to the caller. A
// constant must be handled beforehand, as tseitin_last reports it as an error.
int Rbc_Convert2CnfSimple(Rbc_Manager* m, Rbc f, Slist_ptr clauses, Slist_ptr vars, int* literal) {
  TseitinData td;
  td.m = m;
  td.clauses = clauses;
  td.vars = vars;
  td.current = 0;
  Rbc_DfsFunctions_t fns = {tseitin_set, tseitin_first, tseitin_back, tseitin_last};
  Rbc_Dfs(f, &fns, reinterpret_cast<char*>(&td), m);
  *literal = td.current;
  return m->cnf_max_var;
}

// The match is exact and case-sensitive; null and unknown names give the invalid value, which
// Rbc_Convert2Cnf rejects for a non-constant formula.
int Rbc_CnfConversionAlgorithmFromStr(const char* str) {
  if (str == nullptr) return RBC_INVALID_CONVERSION;
  if (strcmp(str, "tseitin") == 0) return RBC_TSEITIN_CONVERSION;
  if (strcmp(str, "sheridan") == 0) return RBC_SHERIDAN_CONVERSION;
  return RBC_INVALID_CONVERSION;
}

const char* Rbc_CnfConversionAlgorithm2Str(int algo) {
  switch (algo) {
    case RBC_TSEITIN_CONVERSION:
      return "tseitin";
    case RBC_SHERIDAN_CONVERSION:
      return "sheridan";
    default:
      return "invalid";
  }
}

const char* Rbc_CnfGetValidRbc2CnfAlgorithms() {
  return "tseitin, sheridan";
}
