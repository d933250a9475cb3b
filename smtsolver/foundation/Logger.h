// The solver's verbose-output channel. A statement names a section, may set a
// level, inserts values and ends with endlog or flushlog; it prints only when
// its section is enabled and its level does not exceed the verbosity, and an
// unprinted statement formats nothing.
#ifndef SMTSOLVER_FOUNDATION_LOGGER_H
#define SMTSOLVER_FOUNDATION_LOGGER_H

#include <cstdint>
#include <cstring>
#include <iostream>
#include <string>
#include <type_traits>

#include "smtsolver/foundation/Hashtable.h"
#include "smtsolver/foundation/System.h"

namespace brox {

class Term_;
class TermManager;
class outterm;

struct loglevel {
  explicit loglevel(int32_t l) : level(l) {}
  int32_t level;
};
struct EndLog {};
struct FlushLog {};
struct TTYLog {};
inline constexpr EndLog endlog{};
inline constexpr FlushLog flushlog{};

// A theory literal to print: an atom term whose lowest pointer bit marks
// negation.
struct outtlit {
  outtlit(TermManager* m, const Term_* l) : mgr(m), lit(l) {}
  TermManager* mgr;
  const Term_* lit;
};

class Logger {
 public:
  struct StrEq {
    bool operator()(const char* a, const char* b) const { return std::strcmp(a, b) == 0; }
  };
  using SectionSet = hsh::HashSet<const char*, hsh::hash<const char*>, StrEq>;

  Logger() = default;
  ~Logger();
  Logger(const Logger&) = delete;
  Logger& operator=(const Logger&) = delete;

  void enable_section(const char* name);
  void disable_section(const char* name);
  bool section_enabled(const char* name) const;
  // Whether a statement on the section at the level would print. Hot paths
  // ask first, so that with logging off a statement costs no calls at all.
  bool logs(const char* section, int32_t lvl) const {
    return verbosity >= lvl && section_enabled(section);
  }
  void enable_all_sections(bool yes) { all_sections = yes; }

  void enable_interactive_progress(bool yes) { progress = yes; }
  bool interactive_progress_enabled() const { return progress; }
  void show_interactive_progress();

  Logger& operator()(const char* section) {
    suppressed = !section_enabled(section);
    return *this;
  }

  Logger& operator<<(const loglevel& l) {
    if (level >= 0) level = l.level;
    return *this;
  }
  Logger& operator<<(const EndLog&);
  Logger& operator<<(const FlushLog&);
  Logger& operator<<(const TTYLog&);

  template <class T>
  requires(!std::is_convertible_v<const T&, const Term_*> && !std::is_same_v<T, outtlit>) Logger&
  operator<<(const T& value) {
    if (!printable()) return *this;
    begin_item();
    *out << value;
    return *this;
  }

  // Terms print as their shallow text; the term class is complete wherever a
  // term is logged, hence the deferred template.
  template <class T>
  requires std::is_same_v<std::remove_cv_t<T>, Term_> Logger& operator<<(T* term) {
    if (!printable()) return *this;
    begin_item();
    *out << term->to_shallow_str();
    return *this;
  }

  // A theory literal prints through the SMT-LIB 2 term printer; the printer's
  // wrapper `outterm` is complete wherever a literal is logged.
  template <class Printer = outterm>
  Logger& operator<<(const outtlit& l) {
    if (!printable()) return *this;
    begin_item();
    const auto bits = reinterpret_cast<uintptr_t>(l.lit);
    const auto* atom = reinterpret_cast<const Term_*>(bits & ~uintptr_t(1));
    if ((bits & 1) != 0) {
      *out << "(not " << Printer(l.mgr, atom) << ")";
    } else {
      *out << Printer(l.mgr, atom);
    }
    return *this;
  }

  int32_t verbosity = 0;
  int32_t level = 0;
  std::ostream* out = &std::cout;

 private:
  bool printable() const { return !suppressed && level >= 0 && verbosity >= level; }
  void begin_item() {
    if (!pending_cr) return;
    if (is_terminal(*out)) *out << "\r";
    pending_cr = false;
  }

  SectionSet sections;
  bool suppressed = false;
  bool all_sections = false;
  bool progress = false;
  bool pending_cr = false;
  char spinner[4] = {'-', '\\', '|', '/'};
  int32_t spinner_pos = 0;
};

}  // namespace brox

#endif
