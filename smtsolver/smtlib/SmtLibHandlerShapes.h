// What the operator handler files share to give each operator a class of its
// own over common argument shapes.
#ifndef SMTSOLVER_SMTLIB_SMTLIBHANDLERSHAPES_H
#define SMTSOLVER_SMTLIB_SMTLIBHANDLERSHAPES_H

#include <algorithm>
#include <cstddef>
#include <string>
#include <utility>

#include "smtsolver/smtlib/SmtLibTermParser.h"
#include "smtsolver/terms/TermManager.h"

namespace brox {

// An operator's name as a template argument, so that each handler class
// carries the name its count errors report.
template <size_t N>
struct OpName {
  constexpr OpName(const char (&s)[N]) { std::copy_n(s, N, text); }
  char text[N];
};

// The number of term arguments of a term manager operation.
template <typename Maker>
struct MakerArity;
template <typename... Terms>
struct MakerArity<const Term_* (TermManager::*)(Terms...)> {
  static constexpr size_t value = sizeof...(Terms);
};

// Exactly as many arguments as op takes, no indices, passed on in order.
template <OpName name, auto op>
class Exact : public SmtLibTermParser::SymbolHandler {
  static constexpr size_t n = MakerArity<decltype(op)>::value;

 public:
  const Term_* operator()(TermManager* m, const std::string&, const DataType*,
                          const TermList& args) const final {
    check_arity(name.text, n, args, true);
    return call(m, args, std::make_index_sequence<n>{});
  }

 private:
  template <size_t... i>
  static const Term_* call(TermManager* m, const TermList& args, std::index_sequence<i...>) {
    return (m->*op)(args[i]...);
  }
};

}  // namespace brox

#endif
