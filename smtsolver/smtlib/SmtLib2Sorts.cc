// The sort vocabulary of the SMT-LIB 2 reader: built-in names, indexed and
// parametric sorts, declared sorts and sort templates.
#include <vector>

#include "smtsolver/smtlib/SmtLib2Parser.h"
#include "smtsolver/terms/TermManager.h"

namespace brox {

void SmtLib2Parser::init_builtin_sorts(hsh::HashMap<std::string, const DataType*>& table,
                                       TermManager* mgr) {
  table["Bool"] = mgr->bool_type;
  table["Int"] = mgr->int_type;
  table["Real"] = mgr->rat_type;
  table["RoundingMode"] = mgr->fprounding_type;
  // The arguments are the exponent width and the fraction width without the hidden bit. With the
  // sign bit they add up to the name: 1 + 5 + 10 = 16.
  table["Float16"] = mgr->get_fp_type(5, 10);
  table["Float32"] = mgr->get_fp_type(8, 23);
  table["Float64"] = mgr->get_fp_type(11, 52);
  table["Float128"] = mgr->get_fp_type(15, 112);
}

const DataType* SmtLib2Parser::placeholder(size_t i, bool create) {
  name_stream.str("");
  name_stream << i;
  return mgr->get_simple_type(name_stream.str(), !create);
}

// The order matters. define_sort and declare_sort also enter the name as a simple sort, so looking
// there before the templates would return that bare sort instead of the definition or the arity
// error.
const DataType* SmtLib2Parser::make_sort(const std::string& name) {
  auto builtin = sort_table.find(name);
  if (builtin != sort_table.end()) return builtin->second;
  auto templ = parametric_sorts.find(name);
  if (templ != parametric_sorts.end()) {
    if (templ->second.get_arity() == 0) return templ->second.get_body();
    raise(ParserInterface::error("wrong number of parameters for sort " + name));
  }
  if (const DataType* t = mgr->get_simple_type(name, true)) return t;
  raise(ParserInterface::error("undeclared sort " + name));
}

const DataType* SmtLib2Parser::make_sort(const std::string& name, const Indices& indices) {
  // Every index is a width: 1 to the term manager's largest, so that none is
  // cut to another width on the way.
  std::vector<uint64_t> widths;
  for (const QNumber& i : indices) {
    const uint64_t w = sort_index(i.to_str());
    if (w == 0) break;
    widths.push_back(w);
  }
  // A rejected index ends the loop early and leaves widths shorter. (_ BitVec 0) has one index but
  // no width, so it falls through to the error below.
  if (widths.size() == indices.size()) {
    try {
      if (name == "BitVec" && widths.size() == 1) return mgr->get_bv_type(widths[0]);
      if (name == "FloatingPoint" && widths.size() == 2) {
        // SMT-LIB counts the hidden bit in the second index and the term manager does not: (_
        // FloatingPoint 8 24) becomes (8, 23), the same as Float32. The index is at least 1, so
        // the subtraction cannot wrap.
        return mgr->get_fp_type(widths[0], widths[1] - 1);
      }
    } catch (const Exception& e) {
      raise(e);
    }
  }
  std::string msg = "Unknown indexed sort " + name;
  for (const QNumber& i : indices) msg += " " + i.to_str();
  raise(ParserInterface::error(msg));
}

const DataType* SmtLib2Parser::make_parametric_sort(const std::string& name, const TypeList& args) {
  if (args.empty()) raise(ParserInterface::error("parse error"));
  if (name == "Array") {
    if (args.size() != 2)
      raise(ParserInterface::error("wrong number of parameters for sort Array"));
    return mgr->get_array_type(args[0], args[1]);
  }
  auto templ = parametric_sorts.find(name);
  if (templ == parametric_sorts.end()) {
    raise(ParserInterface::error("sort " + name + " is not parametric"));
  }
  if (args.size() != templ->second.get_arity()) {
    raise(ParserInterface::error("wrong number of parameters for sort " + name));
  }
  hsh::HashMap<const DataType*, const DataType*> subst;
  // Placeholders count from 1. For a declared Pair of arity 2, (Pair Int Bool) maps "1" to Int and
  // "2" to Bool. The lookup finds them because the declaration created as many as its arity.
  for (size_t i = 0; i < args.size(); ++i) subst[placeholder(i + 1, false)] = args[i];
  return templ->second.instantiate(subst);
}

const DataType* SmtLib2Parser::make_function_sort(const TypeList& sorts) {
  if (sorts.empty()) raise(ParserInterface::error("parse error"));
  // A symbol without arguments has its result sort as its whole sort. Int, Int, Bool instead gives
  // a function from (Int, Int) to Bool.
  if (sorts.size() == 1) return sorts[0];
  const TypeList args(sorts.begin(), sorts.end() - 1);
  return mgr->get_function_type(args, sorts.back());
}

void SmtLib2Parser::declare_sort(const std::string& name, size_t arity) {
  const DataType* existing = mgr->get_simple_type(name, true);
  const DataType* sort = existing != nullptr ? existing : mgr->get_simple_type(name, false);
  // Only a sort created here is listed, so define_sort cannot remove one that was in use before.
  if (existing == nullptr) fresh_sorts.push_back(sort);
  if (arity == 0) return;
  TypeList components{sort};
  // The template body is the sort applied to its placeholders: Pair of arity 2 is stored as (Pair
  // 1 2).
  for (size_t i = 1; i <= arity; ++i) components.push_back(placeholder(i, true));
  parametric_sorts[name] = ParametricDataType(mgr, mgr->get_compound_type(components), arity);
}

void SmtLib2Parser::define_sort(const std::string& name, const TypeList& params,
                                const DataType* body) {
  mgr->get_simple_type(name, false);
  if (params.empty()) {
    parametric_sorts[name] = ParametricDataType(mgr, body, 0);
    fresh_sorts.clear();
    return;
  }
  hsh::HashMap<const DataType*, const DataType*> subst;
  // Rewrites the body from the parameter names to placeholders: (define-sort A (X) (Array Int X))
  // is stored as (Array Int 1) with arity 1. After that the template no longer needs X, which can
  // then be removed.
  for (size_t i = 0; i < params.size(); ++i) subst[params[i]] = placeholder(i + 1, true);
  parametric_sorts[name] =
      ParametricDataType(mgr, ParametricDataType(mgr, body, 0).instantiate(subst), params.size());
  // The parameters go away with the definition, but only the sorts their
  // declarations created: a parameter that names a sort in use leaves it.
  for (const DataType* p : fresh_sorts) {
    // The table entry goes first, while the name can still be read from p.
    mgr->simple_types.erase(p->get_name());
    mgr->universe->remove_type(p);
  }
  fresh_sorts.clear();
}

// Walks the sort with its own stack instead of recursion, so deep nesting does not use up the call
// stack. The memo starts as subst and collects the image of each sort met; a compound sort is
// rebuilt once all its components have one.
const DataType* SmtLib2AbstractParser::ParametricDataType::instantiate(
    const hsh::HashMap<const DataType*, const DataType*>& subst) const {
  hsh::HashMap<const DataType*, const DataType*> memo(subst);
  std::vector<const DataType*> stack{body};
  TypeList images;
  while (!stack.empty()) {
    const DataType* t = stack.back();
    // A component shared by several sorts, or repeated in one, can be pushed more than once; later
    // copies are dropped here.
    if (memo.contains(t)) {
      stack.pop_back();
      continue;
    }
    if (t->is_simple()) {
      stack.pop_back();
      memo[t] = t;
      continue;
    }
    // In a function sort component 0 is skipped, and the rest are the arguments followed by the
    // result, which get_function_type takes separately.
    const bool function = mgr->is_function_type(t);
    images.clear();
    bool complete = true;
    for (size_t i = function ? 1 : 0; i < t->get_num_components(); ++i) {
      const DataType* c = t->get_component(i);
      auto image = memo.find(c);
      if (image != memo.end()) {
        images.push_back(image->second);
      } else {
        stack.push_back(c);
        complete = false;
      }
    }
    // t stays below its missing components and is visited again after them, with images collected
    // afresh.
    if (!complete) continue;
    stack.pop_back();
    if (function) {
      const DataType* result = images.back();
      images.pop_back();
      memo[t] = mgr->get_function_type(images, result);
    } else {
      memo[t] = mgr->get_compound_type(images);
    }
  }
  // Always filled by now. If the body is itself a parameter, as in (define-sort I (X) X), this is
  // simply its entry from subst.
  return memo[body];
}

}  // namespace brox
