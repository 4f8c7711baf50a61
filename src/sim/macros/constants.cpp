/*
 * Turns a constant's name into a variant by scanning two compile-time tables in turn: whole
 * numbers first, then texts. A match is wrapped in a new variant of the matching kind, and a name
 * in neither table gives nullopt. Nothing here changes after compilation, so lookups can come in
 * any order and do not affect each other.
 */
#include "sim/macros/constants.h"

#include <cstdint>

#include "automation/dispatch.h"
#include "excel/fwd.h"

namespace sim::macros {
namespace {

// The name is a view of a string literal, which lives as long as the program, so the table can
// hold it without owning a copy.
struct NamedConstant {
  std::string_view name;
  int32_t value;
};

// Each object-model constant by its own identifier, so the name cannot differ
// from it.
#define K57260_CONSTANT(name) \
  { #name, excel::name }
// A name missing from excel/fwd.h does not compile here, but one defined there and not listed is
// simply unknown to macros. Order matters only for names equal but for letter case: the first
// would win.
constexpr NamedConstant kObjectModelConstants[] = {
    K57260_CONSTANT(xlOn),
    K57260_CONSTANT(xlOff),
    K57260_CONSTANT(xlMixed),
    K57260_CONSTANT(xlMaximized),
    K57260_CONSTANT(xlMinimized),
    K57260_CONSTANT(xlNormal),
    K57260_CONSTANT(xlFormulas),
    K57260_CONSTANT(xlValues),
    K57260_CONSTANT(xlComments),
    K57260_CONSTANT(xlPart),
    K57260_CONSTANT(xlWhole),
    K57260_CONSTANT(xlByRows),
    K57260_CONSTANT(xlByColumns),
    K57260_CONSTANT(xlNext),
    K57260_CONSTANT(xlPrevious),
    K57260_CONSTANT(xlCommentIndicatorOnly),
    K57260_CONSTANT(xlNoIndicator),
    K57260_CONSTANT(xlCommentAndIndicator),
    K57260_CONSTANT(msoBarLeft),
    K57260_CONSTANT(msoBarTop),
    K57260_CONSTANT(msoBarRight),
    K57260_CONSTANT(msoBarBottom),
    K57260_CONSTANT(msoBarFloating),
    K57260_CONSTANT(msoBarPopup),
    K57260_CONSTANT(msoPropertyTypeNumber),
    K57260_CONSTANT(msoPropertyTypeBoolean),
    K57260_CONSTANT(msoPropertyTypeDate),
    K57260_CONSTANT(msoPropertyTypeString),
    K57260_CONSTANT(msoPropertyTypeFloat),
    K57260_CONSTANT(xlWorksheet),
    K57260_CONSTANT(xlChart),
    K57260_CONSTANT(xlSheetVisible),
    K57260_CONSTANT(xlSheetHidden),
    K57260_CONSTANT(xlSheetVeryHidden),
    K57260_CONSTANT(xlUp),
    K57260_CONSTANT(xlDown),
    K57260_CONSTANT(xlToLeft),
    K57260_CONSTANT(xlToRight),
    K57260_CONSTANT(xlNone),
    K57260_CONSTANT(xlAutomatic),
    K57260_CONSTANT(xlNoChange),
    K57260_CONSTANT(xlShared),
    K57260_CONSTANT(xlExclusive),
    K57260_CONSTANT(xlWorkbookNormal),
    K57260_CONSTANT(xlButtonControl),
    K57260_CONSTANT(xlCheckBox),
    K57260_CONSTANT(xlLabel),
    K57260_CONSTANT(xlOptionButton),
    K57260_CONSTANT(msoTrue),
    K57260_CONSTANT(msoFalse),
    K57260_CONSTANT(msoControlButton),
    K57260_CONSTANT(msoControlEdit),
    K57260_CONSTANT(msoControlDropdown),
    K57260_CONSTANT(msoControlComboBox),
    K57260_CONSTANT(msoControlPopup),
    K57260_CONSTANT(msoBarTypeNormal),
    K57260_CONSTANT(msoBarTypeMenuBar),
    K57260_CONSTANT(msoBarTypePopup),
    K57260_CONSTANT(msoButtonIcon),
    K57260_CONSTANT(msoButtonCaption),
    K57260_CONSTANT(msoButtonIconAndCaption),
};
#undef K57260_CONSTANT

struct NamedText {
  std::string_view name;
  std::string_view text;
};

// Each text is written out as its characters: vbCrLf is two of them, the carriage return before
// the line feed.
constexpr NamedText kLanguageConstants[] = {
    {"vbCr", "\r"},  {"vbLf", "\n"},       {"vbCrLf", "\r\n"},
    {"vbTab", "\t"}, {"vbNullString", ""},
};

}  // namespace

// The whole name must match, with nothing trimmed: "XLOFF" finds xlOff and gives the integer
// -4146, while "xlOn " with its trailing space gives nullopt.
std::optional<automation::Variant> ConstantValue(std::string_view name) {
  for (const NamedConstant& c : kObjectModelConstants) {
    if (automation::AsciiEqualsIgnoreCase(c.name, name))
      return automation::Variant(c.value);
  }
  // Reached only when no number matched, so a name present in both tables would give the number.
  for (const NamedText& c : kLanguageConstants) {
    if (automation::AsciiEqualsIgnoreCase(c.name, name))
      return automation::Variant(c.text);
  }
  return std::nullopt;
}

}  // namespace sim::macros
