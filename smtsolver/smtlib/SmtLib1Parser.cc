/*
 * Collects what the generated SMT-LIB 1 grammar reads and turns it into sorts and terms of the
 * term manager. A parse clears the state, creates a scanner and runs the grammar, whose actions
 * call back into the handle, make and define methods. Sort names are looked up in a table that the
 * declarations extend, while names of terms and numerals go to the term builder. Formula,
 * assumptions, logic and status gather in members during the run, and the conjunction is built
 * once the grammar has finished. Failures pass through one routine that adds the scanner's line
 * while a parse is under way.
 */
#include "smtsolver/smtlib/SmtLib1Parser.h"

#include <new>

#include "smtsolver/smtlib/SmtLib1Scanner.h"
#include "smtsolver/smtlib/SmtLibTermParser.h"
#include "smtsolver/smtlib/smtlib1_parser.tab.hh"
#include "smtsolver/terms/TermManager.h"

namespace brox {

SmtLib1Parser::SmtLib1Parser(TermManager* mgr)
    : ParserInterface(mgr), term_parser(new SmtLibTermParser(mgr, true)) {
  reset();
}

SmtLib1Parser::~SmtLib1Parser() {
  delete term_parser;
}

// The formula pointer and the sort table must start afresh for each benchmark: a leftover formula
// would make the next :formula section a duplicate, and a leftover extra sort would be refused
// when declared again.
void SmtLib1Parser::reset() {
  formula = nullptr;
  assumptions.clear();
  logic.clear();
  status = 0;
  sort_table.clear();
  sort_table["Int"] = mgr->int_type;
  sort_table["Real"] = mgr->rat_type;
  sort_table["Array"] = mgr->get_array_type(mgr->int_type, mgr->int_type);
  sort_table["U"] = mgr->get_simple_type("U", false);
}

namespace {

// The scanner of one parse, destroyed however the parse ends.
class Smtlib1Scan {
 public:
  // `current` refers to the parser's own scanner pointer, so errors raised during the parse can
  // ask for the line. When initialisation fails, the pointer is not yet set and the destructor
  // does not run.
  Smtlib1Scan(std::istream& in, void*& current) : current(current) {
    if (brox_smtlib1_parser_lex_init(&scanner) != 0) throw std::bad_alloc();
    brox_smtlib1_parser_set_extra(&in, scanner);
    current = scanner;
  }
  ~Smtlib1Scan() {
    brox_smtlib1_parser_lex_destroy(scanner);
    current = nullptr;
  }
  Smtlib1Scan(const Smtlib1Scan&) = delete;
  Smtlib1Scan& operator=(const Smtlib1Scan&) = delete;

  yyscan_t scanner = nullptr;

 private:
  void*& current;
};

}  // namespace

const Term_* SmtLib1Parser::parse(std::istream& in) {
  reset();
  {
    Smtlib1Scan scan(in, scanner);
    smtlib1::parser grammar(scan.scanner, this);
    grammar.parse();
  }
  // With formula f and assumptions a, b the result nests to the left: make_and(make_and(f, a), b).
  // The scanner is already destroyed here, so its pointer is null again.
  const Term_* result = formula != nullptr ? formula : mgr->true_term;
  for (const Term_* a : assumptions) result = mgr->make_and(result, a);
  return result;
}

// The line is where the scanner stands at the throw, so an error about a construct spanning
// several lines can name its end and not its start.
void SmtLib1Parser::raise_error(const std::string& message) const {
  if (scanner == nullptr) throw ParserInterface::error(message);
  throw ParserInterface::error(
      message + " (line: " + std::to_string(brox_smtlib1_parser_get_lineno(scanner)) + ")");
}

void SmtLib1Parser::handle_error(const std::string& message) {
  raise_error(message);
}

void SmtLib1Parser::handle_logic(const std::string& name) {
  logic = name;
  // The sort table is consulted when a sort name is read, so these entries affect only sorts read
  // after the logic. Under QF_AX a plain Array then maps Index to Element and no longer Int to
  // Int.
  if (name != "QF_AX") return;
  const DataType* index = mgr->get_simple_type("Index", false);
  const DataType* element = mgr->get_simple_type("Element", false);
  sort_table["Index"] = index;
  sort_table["Element"] = element;
  sort_table["Array"] = mgr->get_array_type(index, element);
}

void SmtLib1Parser::handle_status(const std::string& name) {
  if (name == "unsat") {
    status = 1;
  } else if (name == "sat") {
    status = 2;
  } else if (name == "unknown") {
    status = 0;
  } else {
    raise_error("unrecognized status: " + name);
  }
}

void SmtLib1Parser::handle_attribute(const std::string&, const std::string&) {}

void SmtLib1Parser::handle_extrasort(const std::string& name) {
  // Built-in names such as Int or U are in the table too, so a benchmark cannot declare them
  // again.
  if (sort_table.contains(name)) raise_error("a sort with name `" + name + "' is already present");
  sort_table[name] = mgr->get_simple_type(name, false);
}

void SmtLib1Parser::handle_declaration(const std::string& name, const DataType* sort) {
  // Comes first: when the term manager refuses the declaration, the builder still has its binding
  // and its operator.
  mgr->make_symbol(name, sort);
  // A benchmark's own pi, or its own function named like an operator, hides
  // the constant or the operator from its declaration on.
  if (name == "pi" && term_parser->get_binding(name) != nullptr)
    term_parser->undefine_binding(name);
  term_parser->remove_handler(name);
}

void SmtLib1Parser::handle_assumption(const Term_* t) {
  // Sorts are compared by pointer, so the term must come from this parser's term manager.
  if (t->get_type() != mgr->bool_type) {
    raise_error("assumptions must be predicates (term: " + t->to_shallow_str() + ")");
  }
  assumptions.push_back(t);
}

void SmtLib1Parser::handle_formula(const Term_* t) {
  if (formula != nullptr) raise_error("only one :formula section can be present");
  if (t->get_type() != mgr->bool_type) {
    raise_error("formula must be a predicate (term: " + t->to_shallow_str() + ")");
  }
  formula = t;
}

void SmtLib1Parser::push_define_namespace() {
  term_parser->push_let_namespace(false);
}

void SmtLib1Parser::pop_define_namespace() {
  // The builder knows no line numbers; its exception is caught and raised again through
  // raise_error to gain one.
  try {
    term_parser->pop_let_namespace(false);
  } catch (const Exception& e) {
    raise_error(e.what());
  }
}

void SmtLib1Parser::define_symbol(const std::string& name, const Term_* t) {
  try {
    term_parser->define_let_binding(name, t, false);
  } catch (const Exception& e) {
    raise_error(e.what());
  }
}

const DataType* SmtLib1Parser::make_bool_sort() {
  return mgr->bool_type;
}

const DataType* SmtLib1Parser::make_sort(const std::string& name) {
  auto it = sort_table.find(name);
  // raise_error does not return, so the iterator is valid below.
  if (it == sort_table.end()) raise_error("unknown sort: " + name);
  return it->second;
}

const DataType* SmtLib1Parser::make_sort(const std::string& name, const std::string& width) {
  if (name != "BitVec") raise_error("only BitVec sort can have a width");
  // sort_index gives 0 for what no sort accepts: "32" yields 32, while "0" or a numeral above the
  // largest width ends in the error with its text as written.
  const uint64_t w = sort_index(width);
  if (w == 0) raise_error("Unknown indexed sort BitVec " + width);
  return mgr->get_bv_type(w);
}

const DataType* SmtLib1Parser::make_sort(const std::string& name, const std::string& index_width,
                                         const std::string& element_width) {
  if (name != "Array") raise_error("only Array sort can have [w1:w2] widths");
  const uint64_t i = sort_index(index_width);
  const uint64_t e = sort_index(element_width);
  if (i == 0 || e == 0) {
    raise_error("Unknown indexed sort Array " + index_width + " " + element_width);
  }
  // Widths "32" and "8" give an array from 32-bit to 8-bit vectors; the table's Array entry plays
  // no part.
  return mgr->get_array_type(mgr->get_bv_type(i), mgr->get_bv_type(e));
}

const DataType* SmtLib1Parser::make_sort(const TypeList& sorts) {
  if (sorts.empty()) raise_error("parse error");
  // The last sort is the result: {Int, Real, U} is a function from Int and Real to U, while {Int}
  // alone is just Int, the sort of a constant.
  if (sorts.size() == 1) return sorts[0];
  const TypeList args(sorts.begin(), sorts.end() - 1);
  return mgr->get_function_type(args, sorts.back());
}

// Passes on whatever `indices` holds, so each caller must set it first; otherwise the numerals of
// an earlier term would be applied to this one.
const Term_* SmtLib1Parser::build(const std::string& name, const TermList& args) {
  try {
    return term_parser->make_term(name, nullptr, indices, args);
  } catch (const Exception& e) {
    raise_error(e.what());
  }
}

const Term_* SmtLib1Parser::make_term(const std::string& name) {
  indices.clear();
  return build(name, no_args);
}

const Term_* SmtLib1Parser::make_term(const std::string& name, const TermList& args) {
  indices.clear();
  return build(name, args);
}

const Term_* SmtLib1Parser::make_term(const std::string& name, const QNumber& index,
                                      const TermList& args) {
  indices.assign(1, index);
  return build(name, args);
}

const Term_* SmtLib1Parser::make_term(const std::string& name, const QNumber& first,
                                      const QNumber& second, const TermList& args) {
  // The order is kept: numerals 7 and 0 arrive at the builder as {7, 0}.
  indices.clear();
  indices.push_back(first);
  indices.push_back(second);
  return build(name, args);
}

const Term_* SmtLib1Parser::make_number_term(const std::string& text) {
  try {
    return term_parser->make_number_term(text, 10);
  } catch (const Exception& e) {
    raise_error(e.what());
  }
}

const Term_* SmtLib1Parser::make_number_term(const std::string& digits, size_t width,
                                             unsigned base) {
  try {
    return term_parser->make_number_term(digits, width, base);
  } catch (const Exception& e) {
    raise_error(e.what());
  }
}

}  // namespace brox
