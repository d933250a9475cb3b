// The attributes written after the term of an optimisation command: a
// weight, an identifier and whether bit-vector objectives compare signed.
#ifndef SMTSOLVER_OPT_OPTATTRIBUTES_H
#define SMTSOLVER_OPT_OPTATTRIBUTES_H

#include <string>

namespace brox {

class Term_;

namespace opt {

class OptAttributes {
 public:
  void reset() { *this = OptAttributes(); }
  void set_weight(const Term_* w) { weight = w; }
  void set_id(const std::string& i) { id = i; }
  void set_signed(bool s) { is_signed = s; }
  const Term_* get_weight() const { return weight; }
  std::string get_id() const { return id; }
  bool get_signed() const { return is_signed; }

 private:
  const Term_* weight = nullptr;  // owned by the term manager
  std::string id;
  bool is_signed = false;
};

}  // namespace opt
}  // namespace brox

#endif
