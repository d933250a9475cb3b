// The solver's option vocabulary: dotted option names registered on a typed
// option parser, configuration text read into named sections, and the update
// of a settings record from the options that hold values.
#ifndef SMTSOLVER_FOUNDATION_CONFIGURATIONSETTER_H
#define SMTSOLVER_FOUNDATION_CONFIGURATIONSETTER_H

#include <cstdint>
#include <istream>
#include <ostream>
#include <string>
#include <vector>

#include "smtsolver/foundation/Configuration.h"
#include "smtsolver/foundation/Exception.h"
#include "smtsolver/foundation/Hashtable.h"
#include "smtsolver/foundation/OptionParser.h"

namespace brox {

// The built-in default configuration text, one line per entry, null-terminated.
extern const char* const brox_default_config[];

class ConfigurationSetter {
 public:
  struct OptEntry {
    std::string name;
    std::string value;
    int32_t priority;
  };

  // Loaded settings were rejected; built without raising.
  class warning : public Exception {
   public:
    explicit warning(const std::string& msg) : Exception(msg, false) {}
  };

  // Writes one setting of a record.
  class ConfigEntryPrinter {
   public:
    virtual ~ConfigEntryPrinter() = default;
    virtual void print_bool(std::ostream& out, const std::string& name, bool value) = 0;
    virtual void print_int(std::ostream& out, const std::string& name, int value) = 0;
    virtual void print_uint(std::ostream& out, const std::string& name, unsigned value) = 0;
    virtual void print_double(std::ostream& out, const std::string& name, double value) = 0;
    virtual void print_str(std::ostream& out, const std::string& name,
                           const std::string& value) = 0;
  };

  ConfigurationSetter() : parser(BOOL_STYLE_VALUE) {}
  virtual ~ConfigurationSetter() = default;

  // Gives the parser the solver's options, with no value set; whatever it
  // held before is dropped.
  void initialize_options();
  bool set_option(const std::string& name, const std::string& value, int32_t priority);
  void update_config(Configuration& config);

  void load(std::istream& in, int32_t priority);
  void load_default();
  void set_active_config(const std::string& name) { active_config = name; }
  void parse_active_config();

  void dump(const Configuration& config, std::ostream& out, ConfigEntryPrinter& printer) const;
  void dump(const Configuration& config, std::ostream& out, const std::string& section) const;

  OptionParser& get_parser() { return parser; }
  const std::vector<OptEntry>* get_section(const std::string& name) const;

 protected:
  OptionParser parser;
  hsh::HashMap<std::string, std::vector<OptEntry>> sections;
  std::string active_config;
};

}  // namespace brox

#endif
