// For tests only: the six conversions named, so that tables of cases can say
// which one a row runs.
#ifndef K57260_AUTOMATION_VARIANT_TESTING_H_
#define K57260_AUTOMATION_VARIANT_TESTING_H_

#include <string_view>

#include "automation/variant.h"

namespace automation {

enum class Target { kCStr, kCLng, kCInt, kCSng, kCDbl, kCBool };
inline constexpr Target kTargets[] = {Target::kCStr, Target::kCLng,
                                      Target::kCInt, Target::kCSng,
                                      Target::kCDbl, Target::kCBool};

inline std::string_view TargetName(Target t) {
  switch (t) {
    case Target::kCStr:
      return "CStr";
    case Target::kCLng:
      return "CLng";
    case Target::kCInt:
      return "CInt";
    case Target::kCSng:
      return "CSng";
    case Target::kCDbl:
      return "CDbl";
    case Target::kCBool:
      return "CBool";
  }
  return "?";
}

// The result of a conversion as a Variant of the target's type.
inline Variant Convert(Target t, const Variant& v) {
  switch (t) {
    case Target::kCStr:
      return CStr(v);
    case Target::kCLng:
      return CLng(v);
    case Target::kCInt:
      return CInt(v);
    case Target::kCSng:
      return CSng(v);
    case Target::kCDbl:
      return CDbl(v);
    case Target::kCBool:
      return CBool(v);
  }
  return {};
}

}  // namespace automation

#endif  // K57260_AUTOMATION_VARIANT_TESTING_H_
