/*
 * Hands every option of a configuration, apart from the tracing ones, to a callback as a name and
 * a text. ConfigurationSetter's dump calls the print method for the option's type, which turns the
 * value into text. All of them end in one write method, which filters by name and calls the
 * callback with the stream.
 */
#include "smtsolver/smtlib/ApiTracer.h"

#include <sstream>

#include "smtsolver/foundation/ConfigurationSetter.h"

namespace brox::str {

// Goes over the text once and never rescans what it inserted, so a replacement may contain c
// itself, as when a quote becomes a backslash and a quote.
std::string replace(char c, const std::string& replacement, const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char x : text) {
    if (x == c) {
      out += replacement;
    } else {
      out += x;
    }
  }
  return out;
}

}  // namespace brox::str

namespace brox {

namespace {

class TraceConfigPrinter : public ConfigurationSetter::ConfigEntryPrinter {
 public:
  explicit TraceConfigPrinter(const TraceOptionLine& line) : line(line) {}
  void print_bool(std::ostream& out, const std::string& name, bool value) override {
    write(out, name, value ? "true" : "false");
  }
  void print_int(std::ostream& out, const std::string& name, int value) override {
    write(out, name, std::to_string(value));
  }
  void print_uint(std::ostream& out, const std::string& name, unsigned value) override {
    write(out, name, std::to_string(value));
  }
  void print_double(std::ostream& out, const std::string& name, double value) override {
    std::ostringstream text;
    text << value;
    write(out, name, text.str());
  }
  void print_str(std::ostream& out, const std::string& name, const std::string& value) override {
    write(out, name, str::replace('"', "\\\"", value));
  }

 private:
  void write(std::ostream& out, const std::string& name, const std::string& value) const {
    // Searching backwards from position 0 can match only at the start, so this is a prefix test
    // and drops longer names too.
    if (name.rfind("debug.api_call_trace", 0) == 0) return;
    line(out, name, value);
  }
  const TraceOptionLine& line;
};

}  // namespace

void write_traced_options(const Configuration& config, std::ostream& out,
                          const TraceOptionLine& line) {
  ConfigurationSetter setter;
  setter.initialize_options();
  TraceConfigPrinter entries(line);
  setter.dump(config, out, entries);
}

}  // namespace brox
