// The named constants a macro can use: the object model's xl… and mso… values
// (defined once, in excel/fwd.h) and the language's own vb… texts. Names ignore
// letter case.
#ifndef K57260_SIM_MACROS_CONSTANTS_H_
#define K57260_SIM_MACROS_CONSTANTS_H_

#include <optional>
#include <string_view>

#include "automation/variant.h"

namespace sim::macros {

// The value of the constant named `name`, or nullopt when there is none.
std::optional<automation::Variant> ConstantValue(std::string_view name);

}  // namespace sim::macros

#endif  // K57260_SIM_MACROS_CONSTANTS_H_
