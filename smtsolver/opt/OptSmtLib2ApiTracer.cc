#include "smtsolver/opt/OptSmtLib2ApiTracer.h"

#include <sstream>

namespace brox {

// An optimization command is written also while silenced, and so are the
// declarations and definitions it needs. In scoped mode a term has no label
// to stand for it: `prepare` gives the text that does in either mode.
std::string OptSmtLib2ApiTracer::prepare_always(const Term_* t, bool printed) {
  const bool was = enabled;
  enabled = true;
  std::string text;
  if (printed) {
    do_print_new_declarations(t);
    std::ostringstream w;
    printer.print_term(w, t, false);
    text = w.str();
  } else {
    text = prepare(t);
  }
  enabled = was;
  return text;
}

void OptSmtLib2ApiTracer::objective(const char* command, const std::vector<const Term_*>& terms,
                                    bool spaced, const std::string& id, bool is_signed) {
  std::vector<std::string> texts;
  for (const Term_* t : terms) texts.push_back(prepare_always(t, false));
  *out << "(" << command;
  for (const std::string& text : texts) *out << (spaced ? "" : " ") << text << (spaced ? " " : "");
  if (is_signed) *out << " :signed";
  if (!id.empty()) *out << " :id " << id;
  *out << ")\n";
  flush();
}

void OptSmtLib2ApiTracer::trace_make_minimize(opt::OptSearch*, const Term_* term,
                                              const std::string& id, bool is_signed) {
  objective("minimize", {term}, false, id, is_signed);
}

void OptSmtLib2ApiTracer::trace_make_maximize(opt::OptSearch*, const Term_* term,
                                              const std::string& id, bool is_signed) {
  objective("maximize", {term}, false, id, is_signed);
}

void OptSmtLib2ApiTracer::trace_make_minmax(opt::OptSearch*, const std::vector<const Term_*>& terms,
                                            const std::string& id, bool is_signed) {
  objective("minmax ", terms, true, id, is_signed);
}

void OptSmtLib2ApiTracer::trace_make_maxmin(opt::OptSearch*, const std::vector<const Term_*>& terms,
                                            const std::string& id, bool is_signed) {
  objective("maxmin ", terms, true, id, is_signed);
}

void OptSmtLib2ApiTracer::trace_assert_soft_formula(const Term_* formula, const Term_* weight,
                                                    const std::string& id) {
  const std::string text = prepare_always(formula, false);
  // The weight as printed: a numeral, or what a refused weight was.
  const std::string weight_text = weight != nullptr ? prepare_always(weight, true) : "";
  *out << "(assert-soft " << text;
  if (weight != nullptr) *out << " :weight " << weight_text;
  if (!id.empty()) *out << " :id " << id;
  *out << ")\n";
  flush();
}

void OptSmtLib2ApiTracer::trace_load_objective_model(int index) {
  *out << "(load-objective-model " << index << ")\n";
  flush();
}

void OptSmtLib2ApiTracer::trace_get_objectives() {
  *out << "(get-objectives)\n";
  flush();
}

}  // namespace brox
