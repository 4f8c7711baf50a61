// The automation Variant: Empty, Null, Boolean, Integer (16-bit), Long
// (32-bit), Single, Double, String (UTF-8), Object and Error value, with the
// conversions, comparisons and three-valued logic of VBA. Every rule is written
// once, as a switch over the source type.
#ifndef K57260_AUTOMATION_VARIANT_H_
#define K57260_AUTOMATION_VARIANT_H_

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>
#include <variant>

namespace automation {

class Object;

enum class VarType {
  kEmpty,
  kNull,
  kBoolean,
  kInteger,  // 16-bit
  kLong,     // 32-bit
  kSingle,
  kDouble,
  kString,
  kObject,
  kError,  // an error value such as a cell's #DIV/0! (2007)
};

// An error value held by a Variant (VBA's CVErr), not a raised error.
struct ErrorValue {
  int32_t code = 0;
  friend bool operator==(ErrorValue, ErrorValue) = default;
};

class Variant {
 public:
  Variant() = default;  // Empty
  Variant(bool b) : value_(b) {}
  Variant(int16_t i) : value_(i) {}
  Variant(int32_t l) : value_(l) {}
  Variant(float f) : value_(f) {}
  Variant(double d) : value_(d) {}
  Variant(std::string s) : value_(std::move(s)) {}
  Variant(std::string_view s) : value_(std::string(s)) {}
  Variant(const char* s) : value_(std::string(s)) {}
  Variant(ErrorValue e) : value_(e) {}
  Variant(std::shared_ptr<Object> o) : value_(std::move(o)) {}
  template <class T>
  Variant(std::shared_ptr<T> o)
      : value_(std::shared_ptr<Object>(std::move(o))) {}

  static Variant Null() {
    Variant v;
    v.value_ = NullTag{};
    return v;
  }

  VarType type() const { return static_cast<VarType>(value_.index()); }
  bool IsEmpty() const { return type() == VarType::kEmpty; }
  bool IsNull() const { return type() == VarType::kNull; }
  bool IsObject() const { return type() == VarType::kObject; }
  bool IsString() const { return type() == VarType::kString; }
  bool IsError() const { return type() == VarType::kError; }
  // Boolean, Integer, Long, Single or Double.
  bool IsNumeric() const;

  // Direct access; the caller has checked the type (an InternalError
  // otherwise).
  bool boolean() const;
  int16_t integer() const;
  int32_t long_value() const;
  float single() const;
  double double_value() const;
  const std::string& string() const;
  const std::shared_ptr<Object>& object() const;
  ErrorValue error() const;

  // Structural equality, for tests and tables: same type and same value
  // (objects by identity).
  friend bool operator==(const Variant& a, const Variant& b) {
    return a.value_ == b.value_;
  }

 private:
  struct NullTag {
    friend bool operator==(NullTag, NullTag) { return true; }
  };
  std::variant<std::monostate, NullTag, bool, int16_t, int32_t, float, double,
               std::string, std::shared_ptr<Object>, ErrorValue>
      value_;
};

// Human-readable form for test messages and the player: the type and the value.
std::string DebugString(const Variant& v);
// GoogleTest's printer for Variants: the DebugString.
void PrintTo(const Variant& v, std::ostream* os);

// Conversions with VBA's rules: banker's rounding, 13 for a type mismatch, 6
// for an overflow, 94 for Null where a value is needed. Strings that read as
// numbers convert.
std::string CStr(const Variant& v);
int32_t CLng(const Variant& v);
int16_t CInt(const Variant& v);
float CSng(const Variant& v);
double CDbl(const Variant& v);
bool CBool(const Variant& v);

// VBA's comparison operators on Variants: Boolean True/False, or Null when
// either operand is Null. Numbers compare as numbers; a number and a String
// that does not read as a number raise 13; Empty is "" beside a String and 0
// beside a number; strings compare binary. An error value or an object (without
// default value) raises 13.
Variant Equal(const Variant& a, const Variant& b);
Variant NotEqual(const Variant& a, const Variant& b);
Variant Less(const Variant& a, const Variant& b);
Variant LessEqual(const Variant& a, const Variant& b);
Variant Greater(const Variant& a, const Variant& b);
Variant GreaterEqual(const Variant& a, const Variant& b);

// Three-valued logic: True And Null = Null, False And Null = False, True Or
// Null = True, False Or Null = Null; Not Null = Null. Numbers combine bitwise
// as in VBA.
Variant And(const Variant& a, const Variant& b);
Variant Or(const Variant& a, const Variant& b);
Variant Not(const Variant& a);

// The value of a condition (If, While): Null counts as False; otherwise CBool.
bool IsTrue(const Variant& condition);

// VBA's & operator: both sides as strings, Null as "" (Null & Null is Null).
Variant Concat(const Variant& a, const Variant& b);

}  // namespace automation

#endif  // K57260_AUTOMATION_VARIANT_H_
