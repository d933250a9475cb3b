// CNF records of the BE layer and the conversion that fills them.
#include <vector>

#include "korvu/core/be/be.h"
#include "korvu/core/cinit/KorvuEnv.h"
#include "korvu/core/node/node.h"
#include "korvu/core/opt/opt.h"
#include "korvu/core/utils/Logger.h"
#include "korvu/core/utils/Slist.h"
#include "korvu/core/utils/util.h"
#include "tabri/core/rbc/rbc.h"
#include "korvu/core/node/node_env.h"

// Owns both lists and every clause array, but not the formula. A literal of 0 cannot occur inside
// a clause, because 0 marks its end.
struct BeCnf_TAG {
  be_ptr original_problem;
  // Deleting the record destroys this list without freeing its elements, unlike the clause arrays.
  Slist_ptr vars;
  Slist_ptr clauses;  // zero-terminated arrays, owned
  int max_var_index;
  // Stays 0 until a conversion or the setter fills it in.
  int formula_literal;
};

namespace {

// Counts the literals before the terminator, so an empty clause, a lone 0, has length 0.
int clause_length(const int* clause) {
  int n = 0;
  while (clause[n] != 0) ++n;
  return n;
}

}  // namespace

Be_Cnf_ptr Be_Cnf_Create(const be_ptr be) {
  Be_Cnf_ptr self = ALLOC(BeCnf_TAG, 1);
  self->original_problem = be;
  self->vars = Slist_create();
  self->clauses = Slist_create();
  self->max_var_index = 0;
  self->formula_literal = 0;
  return self;
}

void Be_Cnf_Delete(Be_Cnf_ptr self) {
  // The arrays must be freed before the list, since the list holds the pointers needed to reach
  // them.
  for (Siter it = Slist_first(self->clauses); !Siter_is_end(it); it = Siter_next(it)) {
    MMfree(Siter_element(it));
  }
  Slist_destroy(self->clauses);
  Slist_destroy(self->vars);
  MMfree(self);
}

// Keeps the first occurrence of each literal and closes the gaps in the same array: 3, -5, 3, 7, 0
// becomes 3, -5, 7, 0. Opposite literals such as 3 and -3 differ and both stay. The cost is
// quadratic in the clause length.
void Be_Cnf_RemoveDuplicateLiterals(Be_Cnf_ptr self) {
  std::vector<int> seen;
  for (Siter it = Slist_first(self->clauses); !Siter_is_end(it); it = Siter_next(it)) {
    int* clause = static_cast<int*>(Siter_element(it));
    int kept = 0;
    // Duplicates count within one clause only; without this reset, literals of earlier clauses
    // would be removed from later ones.
    seen.clear();
    for (int i = 0; clause[i] != 0; ++i) {
      bool duplicate = false;
      for (int s : seen) duplicate = duplicate || s == clause[i];
      if (duplicate) continue;
      seen.push_back(clause[i]);
      // The write position never passes the read position, because kept grows at most once per
      // step of i. No unread literal is overwritten.
      clause[kept++] = clause[i];
    }
    // Ends the shortened clause; the old tail stays in the array but is no longer read.
    clause[kept] = 0;
  }
}

be_ptr Be_Cnf_GetOriginalProblem(const Be_Cnf_ptr self) {
  return self->original_problem;
}
Slist_ptr Be_Cnf_GetVarsList(const Be_Cnf_ptr self) {
  return self->vars;
}
Slist_ptr Be_Cnf_GetClausesList(const Be_Cnf_ptr self) {
  return self->clauses;
}
int Be_Cnf_GetMaxVarIndex(const Be_Cnf_ptr self) {
  return self->max_var_index;
}
int Be_Cnf_GetFormulaLiteral(const Be_Cnf_ptr self) {
  return self->formula_literal;
}
size_t Be_Cnf_GetVarsNumber(const Be_Cnf_ptr self) {
  return Slist_get_size(self->vars);
}
size_t Be_Cnf_GetClausesNumber(const Be_Cnf_ptr self) {
  return Slist_get_size(self->clauses);
}
void Be_Cnf_SetMaxVarIndex(Be_Cnf_ptr self, int max_idx) {
  self->max_var_index = max_idx;
}
void Be_Cnf_SetFormulaLiteral(Be_Cnf_ptr self, int formula_literal) {
  self->formula_literal = formula_literal;
}

// Walks the clauses once to gather the figures. Clauses of 2, 3 and 3 literals give an average of
// 8 / 3, printed as 2.67, and a maximum of 3.
void Be_Cnf_PrintStat(const Be_Cnf_ptr self, FILE* outFile, const char* prefix) {
  long total = 0;
  int longest = 0;
  size_t count = 0;
  for (Siter it = Slist_first(self->clauses); !Siter_is_end(it); it = Siter_next(it)) {
    int len = clause_length(static_cast<int*>(Siter_element(it)));
    total += len;
    if (len > longest) longest = len;
    ++count;
  }
  // Without clauses the average is reported as 0 instead of dividing by zero.
  double average = count == 0 ? 0.0 : static_cast<double>(total) / static_cast<double>(count);
  fprintf(outFile,
          "%s Clause number: %i\n%s Var number: %i\n%s Max var index: %i\n"
          "%s Average clause size: %.2f\n%s Max clause size: %i\n",
          prefix, static_cast<int>(count), prefix, static_cast<int>(Slist_get_size(self->vars)),
          prefix, self->max_var_index, prefix, average, prefix, longest);
}

// Runs the circuit conversion straight into the lists of a new record, which the caller then owns.
// Polarity and algorithm are passed on unchanged.
Be_Cnf_ptr Be_ConvertToCnf(Be_Manager_ptr manager, be_ptr f, int polarity, int algorithm) {
  KorvuEnv_ptr env = Be_Manager_GetEnvironment(manager);
  OptsHandler_ptr opts = node_env_options(env);
  if (opt_verbose_level_gt(opts, 0)) {
    Logger_log(node_env_logger(env), "\nConverting the BE problem into CNF problem...\n");
  }
  Be_Cnf_ptr cnf = Be_Cnf_Create(f);
  int literal = 0;
  // Results come back by three routes: clauses and variables go into the record's lists, the
  // formula literal through the pointer, and the highest variable index as the return value.
  int max_var = Rbc_Convert2Cnf(static_cast<Rbc_Manager*>(Be_Manager_GetSpecManager(manager)),
                                reinterpret_cast<Rbc>(Be_Manager_Spec2Be(manager, f)), polarity,
                                algorithm, cnf->clauses, cnf->vars, &literal);
  // This shortens clauses but removes none, so the clause count logged below is also the count the
  // conversion produced.
  Be_Cnf_RemoveDuplicateLiterals(cnf);
  cnf->max_var_index = max_var;
  if (opt_verbose_level_gt(opts, 1)) {
    Logger_ptr logger = node_env_logger(env);
    Logger_log(logger, " Conversion returned maximum variable index = %d\n", max_var);
    Logger_log(logger, " Length of list of clauses = %lu\n",
               static_cast<unsigned long>(Slist_get_size(cnf->clauses)));
    Logger_log(logger, " Length of list of variables = %lu\n",
               static_cast<unsigned long>(Slist_get_size(cnf->vars)));
  }
  cnf->formula_literal = literal;
  return cnf;
}
