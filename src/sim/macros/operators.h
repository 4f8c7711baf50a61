// The arithmetic operators of the macro language on Variants (+ - * / \ Mod and
// negation), with the result types of the language it imitates: Integer
// arithmetic that overflows moves on to Long, Long to Double; a String beside a
// number is read as a number; Empty counts as 0 (as "" beside a String for +);
// any Null operand gives Null. The comparisons, And, Or, Not and & are the
// Variant's own (automation/variant.h).
#ifndef K57260_SIM_MACROS_OPERATORS_H_
#define K57260_SIM_MACROS_OPERATORS_H_

#include "automation/variant.h"

namespace sim::macros {

// Each raises 13 for an operand that is not a number (an object, an error
// value, a String that does not read as a number), 6 for a result beyond
// Double, and, for the divisions, 11 for a zero divisor (6 for 0 / 0, as the
// language does).
automation::Variant Add(const automation::Variant& a,
                        const automation::Variant& b);
automation::Variant Subtract(const automation::Variant& a,
                             const automation::Variant& b);
automation::Variant Multiply(const automation::Variant& a,
                             const automation::Variant& b);
// Double, or Single when both operands are Single.
automation::Variant Divide(const automation::Variant& a,
                           const automation::Variant& b);
// Operands rounded to whole numbers (halves to even); Integer when both are
// Integer, Boolean or Empty, Long otherwise.
automation::Variant IntDivide(const automation::Variant& a,
                              const automation::Variant& b);
// The remainder takes the sign of the dividend. Typed as IntDivide.
automation::Variant Modulo(const automation::Variant& a,
                           const automation::Variant& b);
automation::Variant Negate(const automation::Variant& a);

}  // namespace sim::macros

#endif  // K57260_SIM_MACROS_OPERATORS_H_
