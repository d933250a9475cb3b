// Operator tags of interpreted symbols. The printed names appear in other
// components' messages and generated names, so they are fixed texts.
#ifndef SMTSOLVER_TERMS_SYMBOLTAG_H
#define SMTSOLVER_TERMS_SYMBOLTAG_H

#include <cstdint>
#include <string>

namespace brox {

struct SymbolTag {
  enum tag : uint32_t {
    UNKNOWN,
    TRUE,
    FALSE,
    AND,
    OR,
    NOT,
    IFF,
    PLUS,
    TIMES,
    DIVIDE,
    FLOOR,
    LEQ,
    EQ,
    ITE,
    INT_MOD_CONGR,
    BV_CONCAT,
    BV_EXTRACT,
    BV_NOT,
    BV_AND,
    BV_OR,
    BV_XOR,
    BV_ULT,
    BV_SLT,
    BV_ULE,
    BV_SLE,
    BV_COMP,
    BV_NEG,
    BV_ADD,
    BV_SUB,
    BV_MUL,
    BV_UDIV,
    BV_SDIV,
    BV_UREM,
    BV_SREM,
    BV_LSHL,
    BV_LSHR,
    BV_ASHR,
    BV_ROL,
    BV_ROR,
    BV_ZEXT,
    BV_SEXT,
    ARRAY_READ,
    ARRAY_WRITE,
    ARRAY_CONST,
    FP_EQ,
    FP_LT,
    FP_LE,
    FP_NEG,
    FP_ADD,
    FP_SUB,
    FP_MUL,
    FP_DIV,
    FP_SQRT,
    FP_ABS,
    FP_MIN,
    FP_MAX,
    FP_CAST,
    FP_ROUND_TO_INT,
    FP_FROM_SBV,
    FP_FROM_UBV,
    FP_TO_BV,
    FP_AS_IEEEBV,
    FP_ISNAN,
    FP_ISINF,
    FP_ISZERO,
    FP_ISSUBNORMAL,
    FP_ISNORMAL,
    FP_ISNEG,
    FP_ISPOS,
    FP_FROM_IEEEBV,
    INT_FROM_UBV,
    INT_FROM_SBV,
    INT_TO_BV,
    PI,
    EXP,
    SIN,
    LOG,
    POW,
    ASIN,
    FORALL,
    EXISTS
  };
  static constexpr uint32_t count = EXISTS + 1;

  // "SymbolTag::" and the enumerator's name; empty for a value out of range.
  static std::string to_str(tag t);
};

}  // namespace brox

#endif
