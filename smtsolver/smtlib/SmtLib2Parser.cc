/*
 * Runs the generated grammar over a stream and carries out the operations it calls back.
 * parse_list sets up a scanner and calls the grammar until the input ends or exit is seen, while
 * the operations fill assertions, named_terms and annotations; parse and parse_named start from it
 * and return their own view of the result. Scopes, definitions and term building are handed to
 * term_parser. Errors found here go through raise, which adds the line as long as the scanner
 * member is set. A new parse resets assertions, exit_flag and fresh_sorts, but keeps the sorts,
 * logic, named terms and annotations of earlier ones.
 */
#include "smtsolver/smtlib/SmtLib2Parser.h"

#include <algorithm>

#include "smtsolver/smtlib/SmtLib2Scanner.h"
#include "smtsolver/smtlib/SmtLibTermParser.h"
#include "smtsolver/smtlib/smtlib2_parser.tab.hh"
#include "smtsolver/terms/TermManager.h"

namespace brox {

SmtLib2Parser::SmtLib2Parser(TermManager* mgr, bool record_named)
    : ParserInterface(mgr),
      term_parser(new SmtLibTermParser(mgr, false)),
      record_named(record_named) {
  // make_sort looks in this table first, so the built-in names must be there before any script is
  // read.
  init_builtin_sorts(sort_table, mgr);
}

SmtLib2Parser::~SmtLib2Parser() {
  delete term_parser;
}

namespace {

// The scanner of one parse, destroyed however the parse ends.
class Smtlib2Scan {
 public:
  Smtlib2Scan(std::istream& in, void*& current) : current(current) {
    extra.in = &in;
    // A throw here skips the destructor, so nothing uninitialised is destroyed, and current has
    // not yet been set.
    if (brox_smtlib2_parser_lex_init_extra(&extra, &scanner) != 0) throw std::bad_alloc();
    current = scanner;
  }
  ~Smtlib2Scan() {
    brox_smtlib2_parser_lex_destroy(scanner);
    // From here on raise adds no line. An error thrown during the parse already has its line,
    // since its text is built before unwinding reaches this point.
    current = nullptr;
  }
  // The scanner keeps a pointer to extra, and a copy would also destroy the same scanner twice.
  Smtlib2Scan(const Smtlib2Scan&) = delete;
  Smtlib2Scan& operator=(const Smtlib2Scan&) = delete;

  smtlib2::ScanExtra extra;
  yyscan_t scanner = nullptr;

 private:
  void*& current;
};

}  // namespace

// Returns the member list itself, so the next parse on this reader overwrites what the caller
// holds.
const TermList& SmtLib2Parser::parse_list(std::istream& in) {
  assertions.clear();
  Smtlib2Scan scan(in, scanner);
  exit_flag = false;
  smtlib2::parser grammar(scan.scanner, this);
  // Both flags are tested between grammar runs: after exit the rest of the stream is left unread
  // by the grammar.
  while (!scan.extra.eof && !exit_flag) {
    // define_sort removes the sorts on this list as its own parameters, so one left over from an
    // earlier declare-sort would be deleted with them.
    fresh_sorts.clear();
    grammar.parse();
  }
  return assertions;
}

const Term_* SmtLib2Parser::parse(std::istream& in) {
  const TermList& list = parse_list(in);
  if (list.size() == 1) return list[0];
  // Starting from true covers the empty list. For assertions a and b the calls are make_and(true,
  // a), then make_and(that, b).
  const Term_* result = mgr->true_term;
  for (const Term_* t : list) result = mgr->make_and(result, t);
  return result;
}

const std::vector<SmtLib2Parser::NamedTerm>& SmtLib2Parser::parse_named(std::istream& in) {
  parse_list(in);
  return named_terms;
}

// Null when t has no annotations. The pointer leads into the table, so use it before more terms
// are annotated.
const SmtLib2AbstractParser::Attributes* SmtLib2Parser::get_annotations(const Term_* t) const {
  auto it = annotations.find(t);
  return it == annotations.end() ? nullptr : &it->second;
}

void SmtLib2Parser::get_annotated_terms(TermList& out) const {
  out.clear();
  out.reserve(annotations.size());
  for (const auto& entry : annotations) out.push_back(entry.first);
  // Hash table order means nothing to a caller, so the terms are sorted by id, a null term
  // counting as 0.
  std::sort(out.begin(), out.end(), [](const Term_* a, const Term_* b) {
    return (a == nullptr ? 0 : a->get_id()) < (b == nullptr ? 0 : b->get_id());
  });
}

// Keeps only the text of e, whatever its type. Pass an error through once: a second pass during a
// parse would add a second line number.
void SmtLib2Parser::raise(const Exception& e) const {
  if (scanner == nullptr) throw ParserInterface::error(e.what());
  throw ParserInterface::error(std::string(e.what()) + " (line: " +
                               std::to_string(brox_smtlib2_parser_get_lineno(scanner)) + ")");
}

void SmtLib2Parser::unsupported(const std::string& name) const {
  raise(ParserInterface::error("unsupported command: " + name));
}

void SmtLib2Parser::handle_error(const char* message) {
  raise(ParserInterface::error(message));
}

void SmtLib2Parser::check_formula(const Term_* t) {
  try {
    mgr->typecheck(t, mgr->bool_type, "assert");
  } catch (const Exception& e) {
    raise(e);
  }
}

// Assertions, annotations, named terms and the logic are not copied. The sort pointers are shared,
// so both readers must work on the same term manager.
void SmtLib2Parser::copy_scope(const SmtLib2Parser& other) {
  term_parser->copy_definitions(*other.term_parser);
  sort_table = other.sort_table;
  parametric_sorts = other.parametric_sorts;
}

void SmtLib2Parser::set_logic(const std::string& name) {
  if (!logic_open) raise(ParserInterface::error("set-logic is invalid at this point"));
  logic_open = false;
  logic = name;
}

void SmtLib2Parser::declare_function(const std::string& name, const DataType* sort) {
  if (term_parser->is_builtin(name))
    raise(ParserInterface::error("`" + name + "' is a built-in function"));
  // Catches a name that define-fun or :named has already bound.
  if (term_parser->get_binding(name) != nullptr) {
    raise(ParserInterface::error("`" + name + "' is already defined"));
  }
  mgr->make_symbol(name, sort);
}

void SmtLib2Parser::define_function(const std::string& name, const DataType*, const Term_* body) {
  term_parser->define_binding(name, body);
}

void SmtLib2Parser::define_function(const std::string& name, const TermList& params,
                                    const DataType* sort, const Term_* body) {
  if (params.empty()) {
    // A definition without parameters takes the same virtual call as a plain one, so a reader that
    // overrides the short form sees both.
    define_function(name, sort, body);
    return;
  }
  term_parser->define_binding(name, params, body);
}

void SmtLib2Parser::push_let_namespace(bool define_fun) {
  term_parser->push_let_namespace(define_fun);
}

void SmtLib2Parser::pop_let_namespace(bool define_fun) {
  term_parser->pop_let_namespace(define_fun);
}

void SmtLib2Parser::push_bound_variable(const std::string& name, const Term_* var) {
  term_parser->push_bound_variable(name, var);
}

void SmtLib2Parser::pop_bound_variables(unsigned count) {
  term_parser->pop_bound_variables(count);
}

void SmtLib2Parser::define_let_binding(const std::string& name, const Term_* value,
                                       bool define_fun) {
  term_parser->define_let_binding(name, value, define_fun);
}

const Term_* SmtLib2Parser::make_term(const std::string& name, const DataType* sort) {
  no_indices.clear();
  no_args.clear();
  return make_term(name, sort, no_indices, no_args);
}

const Term_* SmtLib2Parser::make_term(const std::string& name, const DataType* sort,
                                      const Indices& indices) {
  no_args.clear();
  return make_term(name, sort, indices, no_args);
}

const Term_* SmtLib2Parser::make_term(const std::string& name, const DataType* sort,
                                      const TermList& args) {
  no_indices.clear();
  return make_term(name, sort, no_indices, args);
}

const Term_* SmtLib2Parser::make_term(const std::string& name, const DataType* sort,
                                      const Indices& indices, const TermList& args) {
  return term_parser->make_term(name, sort, indices, args);
}

const Term_* SmtLib2Parser::make_number_term(const std::string& text) {
  return term_parser->make_number_term(text, 10);
}

const Term_* SmtLib2Parser::make_number_term(const std::string& digits, size_t width,
                                             unsigned base) {
  return term_parser->make_number_term(digits, width, base);
}

const Term_* SmtLib2Parser::make_fresh_variable(const DataType* sort) {
  return term_parser->make_fresh_variable(sort);
}

const Term_* SmtLib2Parser::make_named_variable(const std::string& name, const DataType* sort) {
  return term_parser->make_named_variable(name, sort);
}

const Term_* SmtLib2Parser::make_quantified(const char* quantifier, const TermList& vars,
                                            const Term_* body) {
  const Term_* acc = body;
  TermList args;
  // Works from the last variable to the first, so that the first ends up outermost: x, y and body
  // p give (forall x (forall y p)). With no variables the body is returned as it is.
  for (size_t i = vars.size(); i-- > 0;) {
    args.assign({vars[i], acc});
    acc = make_term(quantifier, mgr->bool_type, args);
  }
  // The variables' scope ends here, so the caller must not pop them again.
  pop_bound_variables(static_cast<unsigned>(vars.size()));
  return acc;
}

const Term_* SmtLib2Parser::make_forall_term(const TermList& vars, const Term_* body) {
  return make_quantified("forall", vars, body);
}

const Term_* SmtLib2Parser::make_exists_term(const TermList& vars, const Term_* body) {
  return make_quantified("exists", vars, body);
}

void SmtLib2Parser::annotate_term(const Term_* t, const Attributes& attributes) {
  for (const auto& [attribute, value] : attributes) {
    if (attribute != ":named") continue;
    const Term_* bound = term_parser->get_binding(value);
    // The first use of a name defines it as t. Repeating it on the same term is accepted and
    // records nothing new in named_terms; using it for another term is an error.
    if (bound == nullptr) {
      define_function(value, t->get_symbol()->get_output_type(), t);
      if (record_named) named_terms.push_back({value, t});
    } else if (bound != t) {
      raise(ParserInterface::error("name `" + value + "' already used"));
    }
  }
  // Appends all attributes, :named included, so annotating a term again extends its list rather
  // than replacing it.
  Attributes& list = annotations[t];
  list.insert(list.end(), attributes.begin(), attributes.end());
}

}  // namespace brox
