#include "sim/macros/operators.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "automation/error.h"

namespace sim::macros {
namespace {

using automation::Error;
using automation::Variant;
using automation::VarType;

// The result types of arithmetic, narrowest first.
enum class Rank { kInteger, kLong, kSingle, kDouble };

struct Number {
  Rank rank;
  double value;
};

// Empty and Boolean count as Integers; a String is read as a Double.
Number ToNumber(const Variant& v) {
  switch (v.type()) {
    case VarType::kEmpty:
      return {Rank::kInteger, 0};
    case VarType::kBoolean:
      return {Rank::kInteger, v.boolean() ? -1.0 : 0.0};
    case VarType::kInteger:
      return {Rank::kInteger, static_cast<double>(v.integer())};
    case VarType::kLong:
      return {Rank::kLong, static_cast<double>(v.long_value())};
    case VarType::kSingle:
      return {Rank::kSingle, static_cast<double>(v.single())};
    case VarType::kDouble:
      return {Rank::kDouble, v.double_value()};
    case VarType::kString:
      return {Rank::kDouble, automation::CDbl(v)};
    case VarType::kNull:
      throw automation::InternalError("Null reached arithmetic");
    case VarType::kObject:
    case VarType::kError:
      break;
  }
  throw Error::TypeMismatch();
}

// A Single beside a Long widens to Double; otherwise the wider operand wins.
Rank Combine(Rank a, Rank b) {
  if ((a == Rank::kSingle && b == Rank::kLong) ||
      (a == Rank::kLong && b == Rank::kSingle)) {
    return Rank::kDouble;
  }
  return std::max(a, b);
}

// A whole result of an Integer or Long operation: the narrowest type that holds
// it, from `rank` on; Double beyond Long.
Variant Whole(int64_t r, Rank rank) {
  if (rank == Rank::kInteger && r >= std::numeric_limits<int16_t>::min() &&
      r <= std::numeric_limits<int16_t>::max()) {
    return Variant(static_cast<int16_t>(r));
  }
  if (r >= std::numeric_limits<int32_t>::min() &&
      r <= std::numeric_limits<int32_t>::max()) {
    return Variant(static_cast<int32_t>(r));
  }
  return Variant(static_cast<double>(r));
}

// A fractional result: Single when `rank` is and the value fits, Double
// otherwise.
Variant Real(double r, Rank rank) {
  if (!std::isfinite(r)) throw Error::Overflow();
  if (rank == Rank::kSingle &&
      std::fabs(r) <= std::numeric_limits<float>::max()) {
    return Variant(static_cast<float>(r));
  }
  return Variant(r);
}

enum class Op { kAdd, kSubtract, kMultiply };

Variant Arithmetic(const Variant& a, const Variant& b, Op op) {
  if (a.IsNull() || b.IsNull()) return Variant::Null();
  Number x = ToNumber(a);
  Number y = ToNumber(b);
  Rank rank = Combine(x.rank, y.rank);
  if (rank <= Rank::kLong) {
    // Both are whole numbers within Long: the exact result fits in 64 bits.
    auto i = static_cast<int64_t>(x.value);
    auto j = static_cast<int64_t>(y.value);
    switch (op) {
      case Op::kAdd:
        return Whole(i + j, rank);
      case Op::kSubtract:
        return Whole(i - j, rank);
      case Op::kMultiply:
        return Whole(i * j, rank);
    }
  }
  switch (op) {
    case Op::kAdd:
      return Real(x.value + y.value, rank);
    case Op::kSubtract:
      return Real(x.value - y.value, rank);
    case Op::kMultiply:
      return Real(x.value * y.value, rank);
  }
  throw automation::InternalError("unknown arithmetic operator");
}

// The operands of \ and Mod, rounded to Long, and the type of the result.
struct WholeOperands {
  int64_t a;
  int64_t b;
  Rank rank;
};

WholeOperands ToWhole(const Variant& a, const Variant& b) {
  Rank rank = Combine(ToNumber(a).rank, ToNumber(b).rank) == Rank::kInteger
                  ? Rank::kInteger
                  : Rank::kLong;
  WholeOperands w{automation::CLng(a), automation::CLng(b), rank};
  if (w.b == 0) throw Error::DivisionByZero();
  return w;
}

// Like Whole, but the result of \ and Mod never leaves Long.
Variant WholeWithinLong(int64_t r, Rank rank) {
  if (r > std::numeric_limits<int32_t>::max()) throw Error::Overflow();
  return Whole(r, rank);
}

}  // namespace

Variant Add(const Variant& a, const Variant& b) {
  if (a.IsString() && (b.IsString() || b.IsEmpty()))
    return automation::Concat(a, b);
  if (a.IsEmpty() && b.IsString()) return b;
  return Arithmetic(a, b, Op::kAdd);
}

Variant Subtract(const Variant& a, const Variant& b) {
  return Arithmetic(a, b, Op::kSubtract);
}

Variant Multiply(const Variant& a, const Variant& b) {
  return Arithmetic(a, b, Op::kMultiply);
}

Variant Divide(const Variant& a, const Variant& b) {
  if (a.IsNull() || b.IsNull()) return Variant::Null();
  Number x = ToNumber(a);
  Number y = ToNumber(b);
  if (y.value == 0) {
    if (x.value == 0) throw Error::Overflow();
    throw Error::DivisionByZero();
  }
  Rank rank = x.rank == Rank::kSingle && y.rank == Rank::kSingle
                  ? Rank::kSingle
                  : Rank::kDouble;
  return Real(x.value / y.value, rank);
}

Variant IntDivide(const Variant& a, const Variant& b) {
  if (a.IsNull() || b.IsNull()) return Variant::Null();
  WholeOperands w = ToWhole(a, b);
  return WholeWithinLong(w.a / w.b, w.rank);
}

Variant Modulo(const Variant& a, const Variant& b) {
  if (a.IsNull() || b.IsNull()) return Variant::Null();
  WholeOperands w = ToWhole(a, b);
  return WholeWithinLong(w.a % w.b, w.rank);
}

Variant Negate(const Variant& a) {
  if (a.IsNull()) return Variant::Null();
  Number x = ToNumber(a);
  if (x.rank <= Rank::kLong)
    return Whole(-static_cast<int64_t>(x.value), x.rank);
  return Real(-x.value, x.rank);
}

}  // namespace sim::macros
