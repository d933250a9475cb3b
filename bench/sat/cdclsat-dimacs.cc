// Solves a DIMACS CNF file through the flat interface of the CDCL solver.
//
//   cdclsat-dimacs [--proof] [--stats] [--solver-defaults] [-OPTION[=VALUE] ...] FILE
//
// The solver options ("-no-luby", "-rinc=2", "-phase-saving=0", ...; see
// "--help") are read before the solver is created. Unless --solver-defaults
// is given, the driver first switches to the settings that suit standalone
// CNF solving (see chooseSettings), phase saving among them, and lets
// variable elimination remove any variable (see allowElimination); options on
// the command line override them ("-luby" alone restarts by the solver's own
// Luby sequence, base 2 from 100 conflicts). The solver switches phase saving
// off when it is created; the driver switches it back on (and branches on the
// saved signs) when it chose it or when "-phase-saving=N" with N > 0 is given.
//
// With --stats the restart policy and the search counters (restarts,
// conflicts, decisions, propagations) go to standard error as "c" lines, so
// that runs can be compared by search effort as well as by time.
//
// The solver gets one variable for each variable the clauses use
// (satcheck::compactVariables), so the memory follows the file, not the
// header's count; the "v" lines give the values of those variables, under
// their numbers in the file (any value of an unused variable satisfies).
//
// Prints "s SATISFIABLE" with "v" model lines (exit 10) or
// "s UNSATISFIABLE" (exit 20). With --proof the proof-logging solver is used
// and every refutation is checked by an independent resolution checker; a
// wrong model or a failed check prints a "c" line and exits with 1.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Dimacs.h"
#include "ResolutionCheck.h"
#include "TestUtil.h"
#include "cdclsat/CdclSat.h"
#include "cdclsat/Options.h"
#include "cdclsat/Solver.h"

namespace {

// The solver's own defaults serve the model layers, which make many small
// incremental queries. A single hard CNF is better served by geometric
// restarts (1.5 times more conflicts after each restart, from 100): Luby
// restarts every 100 conflicts keep throwing away the search on hard random
// and combinatorial instances (about three times more conflicts on random
// 3-SAT at 250 variables, and more on parity chains). Structured instances
// (factoring and miters of multiplier circuits, graph colouring, counter
// unrollings; bench/sat/run-struct) also want the signs saved within the last
// decision level, so that after a restart the search comes back to the
// assignments that propagated cleanly, and a slower clause decay, so that a
// learnt clause's activity, which decides what the reductions keep, counts
// over more conflicts. Together these two cut the CPU time of those families
// by about a third (full phase saving and variable decays of 0.9 to 0.95 did
// about as well; Luby restarts doubled the miters' time).
//
// The factor 1.5 is meant for the geometric policy only: when "-luby" switches
// the Luby policy back on without a "-rinc", the solver's own base (2) is put
// back, since the Luby sequence scaled by 1.5 restarts so often that parity
// chains of 30 variables go from a few seconds to past a minute.
double chooseSettings() {
  double lubyBase = Cdcl::opt_restart_inc;
  Cdcl::opt_luby_restart = false;
  Cdcl::opt_restart_first = 100;
  Cdcl::opt_restart_inc = 1.5;
  Cdcl::opt_phase_saving = 1;
  Cdcl::opt_clause_decay = 0.9999;
  return lubyBase;
}

// The flat interface freezes every variable it creates, since the model
// layers go on naming their variables in later clauses and queries, so its
// variable-eliminating solver only subsumes and strengthens. A standalone CNF
// is solved once and its values are read after the model has been extended
// to eliminated variables, so the driver lets elimination remove any of them:
// on the structured families this halves the propagations and cuts the CPU
// time by about a third ("-no-elim" still switches elimination off).
void allowElimination(CdclSat_ptr s, int nVars) {
  auto* simp = static_cast<Cdcl::SimpSolver*>(cdcltest::coreOf(s));
  for (Cdcl::Var v = 0; v < nVars; v++) simp->setFrozen(v, false);
}

bool parseOption(const char* arg) {
  for (Cdcl::Option* o : Cdcl::Option::options())
    if (o->parse(arg)) return true;
  return false;
}

void printCounters(const Cdcl::Solver& s) {
  if (s.lubyRestart)
    fprintf(stderr, "c restart policy luby, unit %d, base %g\n", s.restartFirst, s.restartInc);
  else
    fprintf(stderr, "c restart policy geometric, first %d, factor %g\n", s.restartFirst,
            s.restartInc);
  fprintf(stderr, "c restarts %llu\nc conflicts %llu\nc decisions %llu\nc propagations %llu\n",
          (unsigned long long)s.starts, (unsigned long long)s.conflicts,
          (unsigned long long)s.decisions, (unsigned long long)s.propagations);
}

void printHelp(const char* prog) {
  fprintf(stderr, "usage: %s [--proof] [--stats] [--solver-defaults] [-OPTION[=VALUE] ...] FILE\n",
          prog);
  for (Cdcl::Option* o : Cdcl::Option::options()) o->help();
}

}  // namespace

int main(int argc, char** argv) {
  bool proof = false;
  bool stats = false;
  bool tuned = true;
  bool restartIncGiven = false;
  const char* path = nullptr;
  for (int i = 1; i < argc; i++)
    if (strcmp(argv[i], "--solver-defaults") == 0) tuned = false;
  const double lubyBase = tuned ? chooseSettings() : 0;
  // The solver switches phase saving off whatever the option says; the
  // driver switches it back on when it chose it or was asked for it.
  bool phaseSaving = tuned;
  for (int i = 1; i < argc; i++) {
    if (strcmp(argv[i], "--proof") == 0)
      proof = true;
    else if (strcmp(argv[i], "--stats") == 0)
      stats = true;
    else if (strcmp(argv[i], "--solver-defaults") == 0)
      continue;
    else if (strcmp(argv[i], "--help") == 0 || strcmp(argv[i], "-h") == 0) {
      printHelp(argv[0]);
      return 1;
    } else if (argv[i][0] == '-' && argv[i][1] != '\0') {
      if (!parseOption(argv[i])) {
        fprintf(stderr, "unknown option %s\n", argv[i]);
        return 1;
      }
      if (strncmp(argv[i], "-phase-saving=", 14) == 0) phaseSaving = true;
      if (strncmp(argv[i], "-rinc=", 6) == 0) restartIncGiven = true;
    } else if (path == nullptr)
      path = argv[i];
    else
      path = "";
  }
  // The geometric factor chosen above is not a Luby base.
  if (tuned && Cdcl::opt_luby_restart && !restartIncGiven) Cdcl::opt_restart_inc = lubyBase;
  if (path == nullptr || *path == '\0') {
    printHelp(argv[0]);
    return 1;
  }

  std::string text;
  if (!satcheck::readFile(path, text)) {
    fprintf(stderr, "cannot read DIMACS file %s\n", path);
    return 1;
  }
  satcheck::DimacsCnf dimacs;
  std::string error = satcheck::parseDimacs(text, dimacs);
  if (!error.empty()) {
    fprintf(stderr, "%s: %s\n", path, error.c_str());
    return 1;
  }
  satcheck::Cnf& cnf = dimacs.clauses;
  const std::vector<int> original = satcheck::compactVariables(cnf);
  const int nVars = int(original.size()) - 1;

  CdclSat_ptr s = CdclSat_CreateExt(proof ? 1 : 0);
  if (s == nullptr) {
    fprintf(stderr, "out of memory\n");
    return 1;
  }
  if (phaseSaving && Cdcl::opt_phase_saving > 0) {
    cdcltest::coreOf(s)->phaseSaving = Cdcl::opt_phase_saving;
    CdclSat_Set_Polarity_Mode(s, 2);
  }
  for (int v = 0; v < nVars; v++)
    if (CdclSat_New_Variable(s) == 0) {
      fprintf(stderr, "out of memory\n");
      CdclSat_Delete(s);
      return 1;
    }
  if (tuned && !proof) allowElimination(s, nVars);
  for (auto& c : cnf)
    if (CdclSat_Add_Clause(s, c.data(), int(c.size())) != 1) break;

  int result = CdclSat_Solve(s);
  if (stats) printCounters(*cdcltest::coreOf(s));
  if (result < 0) {
    fprintf(stderr, "out of memory\n");
    CdclSat_Delete(s);
    return 1;
  }
  int status;
  if (result == 1) {
    std::string error = satcheck::checkModel(s, cnf);
    if (!error.empty()) {
      printf("c wrong model: %s\n", error.c_str());
      CdclSat_Delete(s);
      return 1;
    }
    printf("s SATISFIABLE\n");
    // Model lines of at most 78 characters.
    int column = printf("v");
    for (int v = 1; v <= nVars; v++) {
      char lit[16];
      int width = snprintf(lit, sizeof lit, " %d",
                           CdclSat_Get_Value(s, v) == 1 ? original[v] : -original[v]);
      if (column + width > 78) column = printf("\nv") - 1;
      column += printf("%s", lit);
    }
    printf(" 0\n");
    status = 10;
  } else {
    if (proof) {
      satcheck::ProofStats stats;
      std::string error = satcheck::checkRefutation(s, cnf, {}, &stats);
      if (!error.empty()) {
        printf("c proof check failed: %s\n", error.c_str());
        CdclSat_Delete(s);
        return 1;
      }
      printf("c proof checked: %ld nodes, %ld leaves, %ld resolution steps\n", stats.nodes,
             stats.leaves, stats.steps);
    }
    printf("s UNSATISFIABLE\n");
    status = 20;
  }
  CdclSat_Delete(s);
  return status;
}
