#include "automation/variant.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <ostream>
#include <system_error>

#include "automation/error.h"
#include "automation/strings.h"

namespace automation {
namespace {

std::string_view TypeName(VarType type) {
  switch (type) {
    case VarType::kEmpty:
      return "Empty";
    case VarType::kNull:
      return "Null";
    case VarType::kBoolean:
      return "Boolean";
    case VarType::kInteger:
      return "Integer";
    case VarType::kLong:
      return "Long";
    case VarType::kSingle:
      return "Single";
    case VarType::kDouble:
      return "Double";
    case VarType::kString:
      return "String";
    case VarType::kObject:
      return "Object";
    case VarType::kError:
      return "Error";
  }
  return "?";
}

[[noreturn]] void WrongType(const Variant& v, VarType wanted) {
  throw InternalError("Variant holds " + std::string(TypeName(v.type())) +
                      ", not " + std::string(TypeName(wanted)));
}

bool IsNothing(const Variant& v) { return v.IsObject() && !v.object(); }

// An object or an error value has no value to convert or compare. Reading the
// default value of Nothing is using a member of Nothing, hence 91 rather
// than 13.
[[noreturn]] void NoValue(const Variant& v) {
  if (IsNothing(v)) throw Error::ObjectNotSet();
  throw Error::TypeMismatch();
}

// "True" or "False" in any letter case, the texts CBool accepts beside numbers.
std::optional<bool> ParseBooleanText(std::string_view s) {
  std::string word = Trim(s);
  if (EqualsIgnoreCase(word, "true")) return true;
  if (EqualsIgnoreCase(word, "false")) return false;
  return std::nullopt;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Reads a decimal number: spaces, an optional sign, digits with an optional
// decimal point and an optional exponent, spaces. Nothing else reads as a
// number. A value beyond the Double range raises 6; one too small to represent
// reads as 0.
std::optional<double> ParseNumber(std::string_view text) {
  const std::string trimmed = Trim(text);
  std::string_view s = trimmed;
  bool negative = false;
  if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
    negative = s[0] == '-';
    s.remove_prefix(1);
  }
  // The decimal magnitude of the text tells overflow from underflow should the
  // value be out of range: where the first significant digit stands, shifted by
  // the exponent.
  size_t i = 0;
  size_t digits = 0;
  long magnitude = 0;
  bool significant = false;
  auto digit = [&](bool before_point) {
    significant = significant || s[i] != '0';
    if (before_point && significant) ++magnitude;
    if (!before_point && !significant) --magnitude;
    ++digits;
    ++i;
  };
  while (i < s.size() && IsDigit(s[i])) digit(true);
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && IsDigit(s[i])) digit(false);
  }
  if (digits == 0) return std::nullopt;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    bool exponent_negative = i < s.size() && s[i] == '-';
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    size_t exponent_start = i;
    long exponent = 0;
    for (; i < s.size() && IsDigit(s[i]); ++i) {
      exponent = std::min(exponent * 10 + (s[i] - '0'), 100000L);
    }
    if (i == exponent_start) return std::nullopt;
    magnitude += exponent_negative ? -exponent : exponent;
  }
  if (i != s.size()) return std::nullopt;

  double value = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  if (ec == std::errc::result_out_of_range) {
    if (significant && magnitude > 0) throw Error::Overflow();
    value = 0;
  } else if (ec != std::errc() || end != s.data() + s.size()) {
    throw InternalError("number text accepted but not read: " +
                        std::string(text));
  }
  return negative ? -value : value;
}

// The numeric value behind a conversion to a number: Empty is 0, True is -1, a
// String must read as a number.
double NumericValue(const Variant& v) {
  switch (v.type()) {
    case VarType::kEmpty:
      return 0;
    case VarType::kNull:
      throw Error::InvalidUseOfNull();
    case VarType::kBoolean:
      return v.boolean() ? -1 : 0;
    case VarType::kInteger:
      return v.integer();
    case VarType::kLong:
      return v.long_value();
    case VarType::kSingle:
      return v.single();
    case VarType::kDouble:
      return v.double_value();
    case VarType::kString: {
      std::optional<double> parsed = ParseNumber(v.string());
      if (!parsed) throw Error::TypeMismatch();
      return *parsed;
    }
    case VarType::kObject:
    case VarType::kError:
      NoValue(v);
  }
  throw InternalError("unknown Variant type");
}

// Rounds half to even, whatever the floating-point rounding mode is.
double RoundHalfEven(double x) {
  double floor = std::floor(x);
  double fraction = x - floor;
  if (fraction > 0.5) return floor + 1;
  if (fraction < 0.5) return floor;
  return std::fmod(floor, 2.0) == 0 ? floor : floor + 1;
}

template <class Int>
Int ToWhole(const Variant& v) {
  switch (v.type()) {
    case VarType::kBoolean:
      return v.boolean() ? -1 : 0;
    case VarType::kInteger:
      return v.integer();
    default:
      break;
  }
  double rounded = RoundHalfEven(NumericValue(v));
  // The negated comparison also rejects NaN.
  if (!(rounded >= std::numeric_limits<Int>::min() &&
        rounded <= std::numeric_limits<Int>::max())) {
    throw Error::Overflow();
  }
  return static_cast<Int>(rounded);
}

// A number in decimal: digits d1 d2 ... meaning d1.d2... times 10^exponent.
struct Decimal {
  bool negative = false;
  std::string digits;
  int exponent = 0;
};

// `value` (not zero) rounded to `precision` significant digits, a half rounded
// away from zero on the exact binary value, trailing zeros dropped. The run
// time prints numbers so: 1000000000000005 prints as 1.00000000000001E+15,
// where to_chars alone would round the half to even.
Decimal RoundToDigits(double value, int precision) {
  // The exact decimal expansion of any double has at most 767 significant
  // digits.
  std::array<char, 800> buffer;
  auto scientific = [&](int digits_after_point) {
    auto [end, ec] =
        std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                      std::chars_format::scientific, digits_after_point);
    if (ec != std::errc()) throw InternalError("number too long to format");
    return std::string_view(buffer.data(), end - buffer.data());
  };
  // One digit more than kept, itself rounded: it decides, unless it is a 5,
  // which may be a rounded 4 or exactly half; then the exact expansion decides.
  std::string_view text = scientific(precision);
  size_t e = text.find('e');
  if (text[e - 1] == '5') {
    text = scientific(766);
    e = text.find('e');
  }
  Decimal d;
  d.negative = text[0] == '-';
  for (char c : text.substr(0, e)) {
    if (IsDigit(c)) d.digits += c;
  }
  std::string_view exponent = text.substr(e + 1);
  if (exponent[0] == '+') exponent.remove_prefix(1);
  std::from_chars(exponent.data(), exponent.data() + exponent.size(),
                  d.exponent);
  const bool up = d.digits[precision] >= '5';
  d.digits.resize(precision);
  if (up) {
    size_t i = d.digits.size();
    while (i > 0 && d.digits[i - 1] == '9') d.digits[--i] = '0';
    if (i > 0) {
      ++d.digits[i - 1];
    } else {  // 9.99 became 10.0
      d.digits.insert(0, "1");
      d.digits.pop_back();
      ++d.exponent;
    }
  }
  while (d.digits.size() > 1 && d.digits.back() == '0') d.digits.pop_back();
  return d;
}

// Up to `precision` significant digits, an exponent only where the number needs
// one (below 1E-4 or from 1E+precision on), with a sign and at least two
// digits, as the run time prints numbers: 0.5, 5100047195, 1E+20, -1.5E-07.
std::string FormatFloat(double value, int precision) {
  if (value == 0) return "0";  // also for -0
  const Decimal d = RoundToDigits(value, precision);
  std::string text = d.negative ? "-" : "";
  const size_t count = d.digits.size();
  if (d.exponent < -4 || d.exponent >= precision) {
    text += d.digits[0];
    if (count > 1) text += "." + d.digits.substr(1);
    std::string exponent = std::to_string(std::abs(d.exponent));
    if (exponent.size() < 2) exponent.insert(0, "0");
    text += (d.exponent < 0 ? "E-" : "E+") + exponent;
  } else if (d.exponent < 0) {
    text += "0." + std::string(-d.exponent - 1, '0') + d.digits;
  } else {
    const size_t whole = d.exponent + 1;
    if (count <= whole) {
      text += d.digits + std::string(whole - count, '0');
    } else {
      text += d.digits.substr(0, whole) + "." + d.digits.substr(whole);
    }
  }
  return text;
}

enum class Operand { kEmpty, kNumber, kString };

// The role of a value in a comparison: Null is handled before, error values and
// objects have no value to compare.
Operand Classify(const Variant& v) {
  switch (v.type()) {
    case VarType::kEmpty:
      return Operand::kEmpty;
    case VarType::kString:
      return Operand::kString;
    case VarType::kBoolean:
    case VarType::kInteger:
    case VarType::kLong:
    case VarType::kSingle:
    case VarType::kDouble:
      return Operand::kNumber;
    case VarType::kNull:
    case VarType::kObject:
    case VarType::kError:
      break;
  }
  NoValue(v);
}

// A String beside a number compares as the number it reads as; beside a Boolean
// it may also read "True" or "False". Anything else is a type mismatch.
double StringAsNumber(const std::string& s, const Variant& other) {
  if (std::optional<double> number = ParseNumber(s)) return *number;
  if (other.type() == VarType::kBoolean) {
    if (std::optional<bool> b = ParseBooleanText(s)) return *b ? -1 : 0;
  }
  throw Error::TypeMismatch();
}

template <class T>
int ThreeWay(const T& a, const T& b) {
  return a < b ? -1 : (b < a ? 1 : 0);
}

// The macro language's binary comparison, which orders UTF-16 units. UTF-8
// bytes order code points instead; the two differ only where a character
// beyond the Basic Multilingual Plane (lead byte F0-F4, a surrogate pair in
// UTF-16) meets one of U+E000-U+FFFF (lead byte EE or EF), which the pair's
// first unit, D800-DBFF, sorts before. Other differing bytes are in the same
// class and compare as they are.
int CompareBinary(std::string_view a, std::string_view b) {
  auto [ia, ib] = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
  if (ia == a.end()) return ib == b.end() ? 0 : -1;
  if (ib == b.end()) return 1;
  auto weight = [](char c) {
    unsigned byte = static_cast<unsigned char>(c);
    return byte == 0xEE || byte == 0xEF ? byte + 7 : byte;  // above F4
  };
  return ThreeWay(weight(*ia), weight(*ib));
}

// -1, 0 or 1; nullopt when either side is Null.
std::optional<int> Compare(const Variant& a, const Variant& b) {
  if (a.IsNull() || b.IsNull()) return std::nullopt;
  Operand ka = Classify(a);
  Operand kb = Classify(b);
  if (ka == Operand::kEmpty && kb == Operand::kEmpty) return 0;
  // Empty takes the role of the other side: "" beside a String, 0 beside a
  // number.
  if (ka == Operand::kEmpty) ka = kb;
  if (kb == Operand::kEmpty) kb = ka;
  if (ka == Operand::kString && kb == Operand::kString) {
    return CompareBinary(CStr(a), CStr(b));
  }
  if (ka == Operand::kNumber && kb == Operand::kNumber) {
    return ThreeWay(NumericValue(a), NumericValue(b));
  }
  if (ka == Operand::kString)
    return ThreeWay(StringAsNumber(a.string(), b), NumericValue(b));
  return ThreeWay(NumericValue(a), StringAsNumber(b.string(), a));
}

template <class Test>
Variant CompareWith(const Variant& a, const Variant& b, Test test) {
  std::optional<int> order = Compare(a, b);
  if (!order) return Variant::Null();
  return Variant(test(*order));
}

// An operand of And, Or and Not: Null, or a Boolean, Integer or Long whose bits
// combine. Empty counts as the Integer 0; Single, Double and String go through
// CLng.
struct LogicOperand {
  VarType type;  // kNull, kBoolean, kInteger or kLong
  int32_t bits = 0;
};

LogicOperand ToLogic(const Variant& v) {
  switch (v.type()) {
    case VarType::kNull:
      return {VarType::kNull};
    case VarType::kEmpty:
      return {VarType::kInteger, 0};
    case VarType::kBoolean:
      return {VarType::kBoolean, v.boolean() ? -1 : 0};
    case VarType::kInteger:
      return {VarType::kInteger, v.integer()};
    case VarType::kLong:
      return {VarType::kLong, v.long_value()};
    case VarType::kSingle:
    case VarType::kDouble:
    case VarType::kString:
      return {VarType::kLong, CLng(v)};
    case VarType::kObject:
    case VarType::kError:
      NoValue(v);
  }
  throw InternalError("unknown Variant type");
}

Variant FromLogic(VarType type, int32_t bits) {
  switch (type) {
    case VarType::kBoolean:
      return Variant(bits != 0);
    case VarType::kInteger:
      return Variant(static_cast<int16_t>(bits));
    case VarType::kLong:
      return Variant(bits);
    default:
      return Variant::Null();
  }
}

// The wider of two operand types: Boolean with Boolean stays Boolean, a Long
// makes a Long.
VarType LogicResultType(VarType a, VarType b) {
  if (a == VarType::kNull) return b;
  if (b == VarType::kNull) return a;
  if (a == b) return a;
  if (a == VarType::kLong || b == VarType::kLong) return VarType::kLong;
  return VarType::kInteger;
}

// Combines bitwise; a Null operand is a value of unknown bits, so the result is
// known only where the other operand decides every bit (`absorbing`: 0 for And,
// all ones for Or).
template <class Op>
Variant Bitwise(const Variant& a, const Variant& b, int32_t absorbing, Op op) {
  LogicOperand la = ToLogic(a);
  LogicOperand lb = ToLogic(b);
  VarType type = LogicResultType(la.type, lb.type);
  if (la.type == VarType::kNull || lb.type == VarType::kNull) {
    const LogicOperand& known = la.type == VarType::kNull ? lb : la;
    if (known.type != VarType::kNull && known.bits == absorbing) {
      return FromLogic(type, absorbing);
    }
    return Variant::Null();
  }
  return FromLogic(type, op(la.bits, lb.bits));
}

}  // namespace

bool Variant::IsNumeric() const {
  switch (type()) {
    case VarType::kBoolean:
    case VarType::kInteger:
    case VarType::kLong:
    case VarType::kSingle:
    case VarType::kDouble:
      return true;
    default:
      return false;
  }
}

bool Variant::boolean() const {
  if (type() != VarType::kBoolean) WrongType(*this, VarType::kBoolean);
  return std::get<bool>(value_);
}

int16_t Variant::integer() const {
  if (type() != VarType::kInteger) WrongType(*this, VarType::kInteger);
  return std::get<int16_t>(value_);
}

int32_t Variant::long_value() const {
  if (type() != VarType::kLong) WrongType(*this, VarType::kLong);
  return std::get<int32_t>(value_);
}

float Variant::single() const {
  if (type() != VarType::kSingle) WrongType(*this, VarType::kSingle);
  return std::get<float>(value_);
}

double Variant::double_value() const {
  if (type() != VarType::kDouble) WrongType(*this, VarType::kDouble);
  return std::get<double>(value_);
}

const std::string& Variant::string() const {
  if (type() != VarType::kString) WrongType(*this, VarType::kString);
  return std::get<std::string>(value_);
}

const std::shared_ptr<Object>& Variant::object() const {
  if (type() != VarType::kObject) WrongType(*this, VarType::kObject);
  return std::get<std::shared_ptr<Object>>(value_);
}

ErrorValue Variant::error() const {
  if (type() != VarType::kError) WrongType(*this, VarType::kError);
  return std::get<ErrorValue>(value_);
}

std::string DebugString(const Variant& v) {
  std::string name(TypeName(v.type()));
  switch (v.type()) {
    case VarType::kEmpty:
    case VarType::kNull:
      return name;
    case VarType::kString:
      return name + " \"" + v.string() + "\"";
    case VarType::kObject:
      return name + (v.object() ? "" : " Nothing");
    case VarType::kError:
      return name + " " + std::to_string(v.error().code);
    default:
      return name + " " + CStr(v);
  }
}

void PrintTo(const Variant& v, std::ostream* os) { *os << DebugString(v); }

std::string CStr(const Variant& v) {
  switch (v.type()) {
    case VarType::kEmpty:
      return "";
    case VarType::kNull:
      throw Error::InvalidUseOfNull();
    case VarType::kBoolean:
      return v.boolean() ? "True" : "False";
    case VarType::kInteger:
      return std::to_string(v.integer());
    case VarType::kLong:
      return std::to_string(v.long_value());
    case VarType::kSingle:
      return FormatFloat(v.single(), 7);
    case VarType::kDouble:
      return FormatFloat(v.double_value(), 15);
    case VarType::kString:
      return v.string();
    case VarType::kError:
      return "Error " + std::to_string(v.error().code);
    case VarType::kObject:
      NoValue(v);
  }
  throw InternalError("unknown Variant type");
}

int32_t CLng(const Variant& v) {
  if (v.type() == VarType::kLong) return v.long_value();
  return ToWhole<int32_t>(v);
}

int16_t CInt(const Variant& v) { return ToWhole<int16_t>(v); }

float CSng(const Variant& v) {
  if (v.type() == VarType::kSingle) return v.single();
  double d = NumericValue(v);
  // A Double rounds to the nearest Single; only one that rounds beyond the
  // largest Single overflows. Halfway to 2^128 rounds to even, hence beyond.
  constexpr double kBeyondSingle = 0x1.ffffffp+127;
  if (!(std::fabs(d) < kBeyondSingle)) throw Error::Overflow();
  if (std::fabs(d) > std::numeric_limits<float>::max())
    return std::copysign(std::numeric_limits<float>::max(), d);
  return static_cast<float>(d);
}

double CDbl(const Variant& v) { return NumericValue(v); }

bool CBool(const Variant& v) {
  if (v.type() == VarType::kString) {
    if (std::optional<bool> b = ParseBooleanText(v.string())) return *b;
  }
  return NumericValue(v) != 0;
}

Variant Equal(const Variant& a, const Variant& b) {
  return CompareWith(a, b, [](int order) { return order == 0; });
}
Variant NotEqual(const Variant& a, const Variant& b) {
  return CompareWith(a, b, [](int order) { return order != 0; });
}
Variant Less(const Variant& a, const Variant& b) {
  return CompareWith(a, b, [](int order) { return order < 0; });
}
Variant LessEqual(const Variant& a, const Variant& b) {
  return CompareWith(a, b, [](int order) { return order <= 0; });
}
Variant Greater(const Variant& a, const Variant& b) {
  return CompareWith(a, b, [](int order) { return order > 0; });
}
Variant GreaterEqual(const Variant& a, const Variant& b) {
  return CompareWith(a, b, [](int order) { return order >= 0; });
}

Variant And(const Variant& a, const Variant& b) {
  return Bitwise(a, b, 0, [](int32_t x, int32_t y) { return x & y; });
}

Variant Or(const Variant& a, const Variant& b) {
  return Bitwise(a, b, -1, [](int32_t x, int32_t y) { return x | y; });
}

Variant Not(const Variant& a) {
  LogicOperand operand = ToLogic(a);
  return FromLogic(operand.type, ~operand.bits);
}

bool IsTrue(const Variant& condition) {
  return !condition.IsNull() && CBool(condition);
}

Variant Concat(const Variant& a, const Variant& b) {
  if (a.IsNull() && b.IsNull()) return Variant::Null();
  // An error value converts to text only through CStr, never implicitly.
  auto text = [](const Variant& v) -> std::string {
    if (v.IsNull()) return "";
    if (v.IsError()) throw Error::TypeMismatch();
    return CStr(v);
  };
  // The left operand first, as the macro language evaluates: its error is the
  // one raised when both sides have none to give.
  std::string left = text(a);
  return Variant(left + text(b));
}

}  // namespace automation
