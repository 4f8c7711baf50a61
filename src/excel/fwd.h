// Forward declarations of the spreadsheet object model's interfaces.
#ifndef K57260_EXCEL_FWD_H_
#define K57260_EXCEL_FWD_H_

#include "automation/object.h"

namespace excel {

using automation::Ref;
using automation::Variant;

// Headers that include this one can name each other's classes inside Ref without including each
// other: range.h returns Ref<Worksheet> and worksheet.h returns Ref<Range>, which would otherwise
// be a cycle. A source file that calls a member through such a Ref must include the header that
// defines the class.
class Application;
class Comment;
class CommandBar;
class CommandBarControl;
class CommandBarControls;
class CommandBars;
class CustomDocumentProperties;
class DocumentProperty;
class Hyperlink;
class Hyperlinks;
class PictureFormat;
class Range;
class Selection;
class Shape;
class ShapeRange;
class Shapes;
class Sheets;
class SpellingOptions;
class Watch;
class Watches;
class Window;
class Windows;
class Workbook;
class Workbooks;
class Worksheet;

// Constants of the object model that the component and the learner use.
inline constexpr int32_t xlOn = 1;
// Nonzero, as xlMixed is, so a check box state has to be compared with the named constants; tested
// as a boolean, a cleared box would count as checked.
inline constexpr int32_t xlOff = -4146;
inline constexpr int32_t xlMixed = 2;
inline constexpr int32_t xlMaximized = -4137;
inline constexpr int32_t xlMinimized = -4140;
inline constexpr int32_t xlNormal = -4143;
inline constexpr int32_t xlFormulas = -4123;
inline constexpr int32_t xlValues = -4163;
inline constexpr int32_t xlComments = -4144;
// Numbers repeat from one group to the next, so a value has meaning only beside the FindArgs field
// it is given to: 2 is xlPart for look_at, xlByColumns for search_order and xlPrevious for
// search_direction.
inline constexpr int32_t xlPart = 2;
inline constexpr int32_t xlWhole = 1;
inline constexpr int32_t xlByRows = 1;
inline constexpr int32_t xlByColumns = 2;
inline constexpr int32_t xlNext = 1;
inline constexpr int32_t xlPrevious = 2;
inline constexpr int32_t xlCommentIndicatorOnly = -1;
inline constexpr int32_t xlNoIndicator = 0;
inline constexpr int32_t xlCommentAndIndicator = 1;
inline constexpr int32_t msoBarLeft = 0;
inline constexpr int32_t msoBarTop = 1;
inline constexpr int32_t msoBarRight = 2;
inline constexpr int32_t msoBarBottom = 3;
inline constexpr int32_t msoBarFloating = 4;
inline constexpr int32_t msoBarPopup = 5;
inline constexpr int32_t msoPropertyTypeNumber = 1;
inline constexpr int32_t msoPropertyTypeBoolean = 2;
inline constexpr int32_t msoPropertyTypeDate = 3;
inline constexpr int32_t msoPropertyTypeString = 4;
inline constexpr int32_t msoPropertyTypeFloat = 5;
inline constexpr int32_t xlWorksheet = -4167;
inline constexpr int32_t xlChart = -4109;
// Hidden is zero but very hidden is not, so only equality with xlSheetVisible tells that a sheet
// is shown.
inline constexpr int32_t xlSheetVisible = -1;
inline constexpr int32_t xlSheetHidden = 0;
inline constexpr int32_t xlSheetVeryHidden = 2;
inline constexpr int32_t xlUp = -4162;
inline constexpr int32_t xlDown = -4121;
inline constexpr int32_t xlToLeft = -4159;
inline constexpr int32_t xlToRight = -4161;
inline constexpr int32_t xlNone = -4142;
inline constexpr int32_t xlAutomatic = -4105;
inline constexpr int32_t xlNoChange = 1;
inline constexpr int32_t xlShared = 2;
inline constexpr int32_t xlExclusive = 3;
// The same number as xlNormal, which is a window state and not a file format.
inline constexpr int32_t xlWorkbookNormal = -4143;
inline constexpr int32_t xlButtonControl = 0;
inline constexpr int32_t xlCheckBox = 1;
inline constexpr int32_t xlLabel = 5;
inline constexpr int32_t xlOptionButton = 7;
// Office's true is -1, with all bits set, so a comparison with 1 or with a C++ true fails.
inline constexpr int32_t msoTrue = -1;
inline constexpr int32_t msoFalse = 0;
inline constexpr int32_t msoControlButton = 1;
inline constexpr int32_t msoControlEdit = 2;
inline constexpr int32_t msoControlDropdown = 3;
inline constexpr int32_t msoControlComboBox = 4;
inline constexpr int32_t msoControlPopup = 10;
inline constexpr int32_t msoBarTypeNormal = 0;
inline constexpr int32_t msoBarTypeMenuBar = 1;
inline constexpr int32_t msoBarTypePopup = 2;
inline constexpr int32_t msoButtonIcon = 1;
inline constexpr int32_t msoButtonCaption = 2;
inline constexpr int32_t msoButtonIconAndCaption = 3;

}  // namespace excel

#endif  // K57260_EXCEL_FWD_H_
