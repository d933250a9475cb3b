// A floating-point constant of any binary format {exponent width, fraction
// width}, with IEEE 754 semantics and layout generalised to arbitrary widths,
// and the rounding mode under which operations on it round. binary32 and
// binary64 are held in a machine word and computed in software; the other
// formats whose pattern fits in 64 bits are held in a machine word and
// computed on machine integers; every other format is held as its bit
// pattern and computed exactly on GMP integers. Each path rounds once.
#ifndef SMTSOLVER_FOUNDATION_IEEEFLOAT_H
#define SMTSOLVER_FOUNDATION_IEEEFLOAT_H

#include <cstdint>
#include <string>

#include "smtsolver/foundation/Exception.h"
#include "smtsolver/foundation/QNumber.h"

namespace brox {

class IEEEFloat {
 public:
  struct format {
    uint64_t exp_width = 0;
    uint64_t mant_width = 0;  // stored fraction bits, hidden bit not counted

    format() = default;
    format(uint64_t e, uint64_t m) : exp_width(e), mant_width(m) {}

    QNumber bias() const;          // 2^(E-1) - 1
    QNumber max_exponent() const;  // 2^E - 1
    QNumber max_mantissa() const;  // 2^M - 1

    bool operator==(const format& o) const {
      return exp_width == o.exp_width && mant_width == o.mant_width;
    }
    bool operator!=(const format& o) const { return !(*this == o); }
    bool operator<(const format& o) const {
      return exp_width != o.exp_width ? exp_width < o.exp_width : mant_width < o.mant_width;
    }
    uint64_t hash() const { return (exp_width << 32) | mant_width; }
  };

  // A fixed underlying type, so that a code outside 0 to 3 can be stored and
  // reported instead of being undefined.
  enum rounding_mode : uint32_t {
    ROUND_NEAREST_EVEN = 0,
    ROUND_ZERO = 1,
    ROUND_PLUS_INF = 2,
    ROUND_MINUS_INF = 3,
  };

  enum Repr : uint32_t {
    REPR_FLOAT32 = 0,
    REPR_FLOAT64 = 1,
    REPR_BITS = 2,
    REPR_WORD = 3,
  };

  // A view of a value by its bit pattern, for orders on patterns that the
  // interval reasoning defines over it.
  struct Packed {
    explicit Packed(const IEEEFloat& v) : value(v) {}
    const IEEEFloat& value;
  };

  class error : public Exception {
   public:
    explicit error(const std::string& msg) : Exception(msg, true) {}
  };

  IEEEFloat();
  IEEEFloat(const format& f, rounding_mode mode);
  IEEEFloat(const format& f, Repr r, rounding_mode mode);
  // Copies are the interval search's most frequent operation: values held
  // in a machine word copy inline, only arbitrary patterns go out of line.
  IEEEFloat(const IEEEFloat& other)
      : fmt(other.fmt), rounding(other.rounding), repr(other.repr), value(other.value) {
    if (repr == REPR_BITS) copy_bits(other);
  }
  IEEEFloat& operator=(const IEEEFloat& other) {
    if (repr == REPR_BITS || other.repr == REPR_BITS) return assign_bits(other);
    fmt = other.fmt;
    rounding = other.rounding;
    repr = other.repr;
    value = other.value;
    return *this;
  }
  ~IEEEFloat() {
    if (repr == REPR_BITS) free_bits();
  }

  static Repr get_best_repr(const format& f);
  void self_specialize_repr(Repr r);

  const format& get_format() const { return fmt; }
  Repr get_repr() const { return repr; }

  // The interval search asks these at nearly every step: single precision
  // is answered inline from its pattern.
  bool get_sign() const { return repr == REPR_FLOAT32 ? (value.f32 >> 31) != 0 : sign_of_other(); }
  bool is_nan() const {
    return repr == REPR_FLOAT32 ? (value.f32 & 0x7FFFFFFFu) > 0x7F800000u : nan_of_other();
  }
  bool is_inf() const {
    return repr == REPR_FLOAT32 ? (value.f32 & 0x7FFFFFFFu) == 0x7F800000u : inf_of_other();
  }
  bool is_zero() const {
    return repr == REPR_FLOAT32 ? (value.f32 & 0x7FFFFFFFu) == 0 : zero_of_other();
  }
  bool is_subnormal() const;
  bool is_normal() const;

  void set_sign(bool negative);
  void self_neg();
  void self_nan();
  void self_inf(bool negative);
  void self_zero(bool negative);
  static IEEEFloat max_value(const format& f);
  // The largest subnormal (pattern 2^M - 1) and the smallest normal (pattern
  // 2^M) positive values of the format.
  static IEEEFloat max_subnormal_value(const format& f);
  static IEEEFloat min_normal_value(const format& f);

  static IEEEFloat from_bits(const QNumber& bits, const format& f);
  QNumber get_bits() const;

  void set_format(const format& f);
  void packed_next(bool up);

  IEEEFloat& operator+=(const IEEEFloat& b);
  IEEEFloat& operator-=(const IEEEFloat& b);
  IEEEFloat& operator*=(const IEEEFloat& b);
  IEEEFloat& operator/=(const IEEEFloat& b);
  IEEEFloat& sqrt();
  IEEEFloat& next_representable(bool up);

  static IEEEFloat from_number(const QNumber& q, const format& f, rounding_mode mode);
  QNumber to_number() const;
  QNumber to_integer(uint64_t width) const;
  std::string to_float_str() const;
  std::string to_str() const;

  friend bool operator<(const IEEEFloat& a, const IEEEFloat& b);
  friend bool operator<=(const IEEEFloat& a, const IEEEFloat& b);
  friend bool operator==(const IEEEFloat& a, const IEEEFloat& b);
  friend bool operator<=(const Packed& a, const Packed& b);
  friend bool packed_le_general(const Packed& a, const Packed& b);
  friend bool operator==(const Packed& a, const Packed& b);

 private:
  format fmt;

 public:
  // Set directly by callers, typically right after from_bits; for a binary
  // operation the left operand's mode applies.
  rounding_mode rounding : 30;

 private:
  Repr repr : 2;
  union {
    uint32_t f32;
    uint64_t f64;
    QNumber* bits;
  } value;

  // The tests above for every representation but single precision.
  bool sign_of_other() const;
  bool nan_of_other() const;
  bool inf_of_other() const;
  bool zero_of_other() const;
  void copy_bits(const IEEEFloat& other);
  IEEEFloat& assign_bits(const IEEEFloat& other);
  void free_bits();

  friend struct IEEEFloatAccess;
};

// The packed order of one format: equal patterns are equal, a NaN lies below
// everything else, -0 below +0, and otherwise values compare by sign and
// magnitude. It is total, so intervals over it need no unordered case.
// Float32 and the formats on machine words are compared here (the interval
// search compares bounds in its inner loops), the others by
// packed_le_general.
bool packed_le_general(const IEEEFloat::Packed& a, const IEEEFloat::Packed& b);
inline bool operator<=(const IEEEFloat::Packed& pa, const IEEEFloat::Packed& pb) {
  const IEEEFloat& a = pa.value;
  const IEEEFloat& b = pb.value;
  uint64_t wa, wb, sign, inf;
  if (a.repr == IEEEFloat::REPR_FLOAT32 && b.repr == IEEEFloat::REPR_FLOAT32) {
    wa = a.value.f32;
    wb = b.value.f32;
    sign = uint64_t(1) << 31;
    inf = 0x7F800000u;
  } else if (a.repr == IEEEFloat::REPR_WORD && b.repr == IEEEFloat::REPR_WORD) {
    wa = a.value.f64;
    wb = b.value.f64;
    sign = uint64_t(1) << (a.fmt.exp_width + a.fmt.mant_width);
    inf = sign - (uint64_t(1) << a.fmt.mant_width);
  } else {
    return packed_le_general(pa, pb);
  }
  if (wa == wb) return true;
  // A NaN's magnitude lies above the infinity's.
  const bool na = (wa & (sign - 1)) > inf, nb = (wb & (sign - 1)) > inf;
  if (na != nb) return na;
  const bool sa = (wa & sign) != 0, sb = (wb & sign) != 0;
  if (sa != sb) return sa;
  return sa ? wb < wa : wa < wb;
}
// Identity of bit patterns (the packed order's equality).
bool operator==(const IEEEFloat::Packed& a, const IEEEFloat::Packed& b);

bool operator<(const IEEEFloat& a, const IEEEFloat& b);
bool operator<=(const IEEEFloat& a, const IEEEFloat& b);
bool operator==(const IEEEFloat& a, const IEEEFloat& b);
// -1 when a < b, 1 when b < a, 0 when equal, -2 when unordered (a NaN).
int ieee_cmp(const IEEEFloat& a, const IEEEFloat& b);
// The argument rounded to an integral value under its own mode.
IEEEFloat round(const IEEEFloat& x);

}  // namespace brox

#endif
