// Typed tuning options of the SAT solvers, registered in one process-wide
// list when the program loads.
#ifndef CDCLSAT_OPTIONS_H
#define CDCLSAT_OPTIONS_H

#include <cstdint>

#include "cdclsat/Vec.h"

namespace Cdcl {

// Gives each tuning value a name, help text, a type and, for numbers, a permitted range, and
// enters it in a shared list when constructed. Code walking that list works through the virtual
// parse and help, while solver code reads an option like a plain number or flag through its
// conversion operator. The strings are kept as pointers and the list holds the option's address,
// so both must outlive their use, as literals and global objects do.
class Option {
 protected:
  const char* name;
  const char* description;
  const char* category;
  const char* type_name;

  static vec<Option*>& getOptionList();

  Option(const char* name_, const char* desc_, const char* cate_, const char* type_)
      : name(name_), description(desc_), category(cate_), type_name(type_) {
    // At this point the derived part is not built yet, so parse and help may be called through the
    // list only after construction has finished.
    getOptionList().push(this);
  }

 public:
  virtual ~Option() {}
  // True when str sets this option ("-name=value", "-name", "-no-name");
  // false when it names another. A value out of range throws Cdcl::Error
  // and leaves the option as it was.
  virtual bool parse(const char* str) = 0;
  virtual void help(bool verbose = false) = 0;

  const char* getName() const { return name; }
  const char* getCategory() const { return category; }
  static const vec<Option*>& options() { return getOptionList(); }
};

// Both ends belong to the range: IntRange(0, 2) admits 0, 1 and 2.
struct IntRange {
  int32_t begin;
  int32_t end;
  IntRange(int32_t b, int32_t e) : begin(b), end(e) {}
};

// Each end carries its own flag, since a bound such as 0 or 1 may itself be a valid value for one
// option and not for another.
struct DoubleRange {
  double begin;
  double end;
  bool begin_inclusive;
  bool end_inclusive;
  DoubleRange(double b, bool binc, double e, bool einc)
      : begin(b), end(e), begin_inclusive(binc), end_inclusive(einc) {}
};

class DoubleOption : public Option {
  DoubleRange range;
  double value;

 public:
  // Neither the initial value nor the range is checked against the other here, so a definition has
  // to supply a default that fits its range.
  DoubleOption(const char* c, const char* n, const char* d, double def = double(),
               DoubleRange r = DoubleRange(-1e308, false, 1e308, false))
      : Option(n, d, c, "<double>"), range(r), value(def) {}

  operator double() const { return value; }
  // Assignment from code stores x as given; the range is applied only in parse, so the caller
  // answers for the bounds.
  DoubleOption& operator=(double x) {
    value = x;
    return *this;
  }
  bool parse(const char* str) override;
  void help(bool verbose = false) override;
};

class IntOption : public Option {
  IntRange range;
  int32_t value;

 public:
  IntOption(const char* c, const char* n, const char* d, int32_t def = int32_t(),
            IntRange r = IntRange(INT32_MIN, INT32_MAX))
      : Option(n, d, c, "<int32>"), range(r), value(def) {}

  operator int32_t() const { return value; }
  // As with DoubleOption, the range is not consulted here.
  IntOption& operator=(int32_t x) {
    value = x;
    return *this;
  }
  bool parse(const char* str) override;
  void help(bool verbose = false) override;
};

// Has no range, so its parse only accepts or declines an argument and never reports a value as too
// large or too small.
class BoolOption : public Option {
  bool value;

 public:
  BoolOption(const char* c, const char* n, const char* d, bool v)
      : Option(n, d, c, "<bool>"), value(v) {}

  operator bool() const { return value; }
  BoolOption& operator=(bool b) {
    value = b;
    return *this;
  }
  bool parse(const char* str) override;
  void help(bool verbose = false) override;
};

// The registered options (categories "CORE" and "SIMP").
extern DoubleOption opt_var_decay;
extern DoubleOption opt_clause_decay;
extern DoubleOption opt_random_var_freq;
extern DoubleOption opt_random_seed;
extern IntOption opt_ccmin_mode;
extern IntOption opt_phase_saving;
extern BoolOption opt_rnd_init_act;
extern BoolOption opt_luby_restart;
extern IntOption opt_restart_first;
extern DoubleOption opt_restart_inc;
extern DoubleOption opt_garbage_frac;
extern IntOption opt_min_learnts_lim;

extern BoolOption opt_use_asymm;
extern BoolOption opt_use_rcheck;
extern BoolOption opt_use_elim;
extern IntOption opt_grow;
extern IntOption opt_clause_lim;
extern IntOption opt_subsumption_lim;
extern DoubleOption opt_simp_garbage_frac;

}  // namespace Cdcl

#endif
