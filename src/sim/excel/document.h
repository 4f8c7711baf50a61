// The contents of a workbook as the simulated spreadsheet application holds
// them in memory and as the workbook files store them: plain data, no
// behaviour. Cells are sparse: only cells that hold something cost memory; the
// lock flag is stored as rectangles over the default (every cell locked), so
// that whole-sheet ranges cost nothing.
#ifndef K57260_SIM_EXCEL_DOCUMENT_H_
#define K57260_SIM_EXCEL_DOCUMENT_H_

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "automation/variant.h"

namespace sim::excel {

inline constexpr int32_t kMaxRows = 65536;
inline constexpr int32_t kMaxColumns = 256;  // A to IV

// A cell position, 1-based.
struct CellRef {
  int32_t row = 1;
  int32_t column = 1;
  friend auto operator<=>(const CellRef&, const CellRef&) = default;
};

// A rectangle of cells, corners included.
struct Area {
  CellRef first;
  CellRef last;
  friend bool operator==(const Area&, const Area&) = default;
};

struct CellComment {
  std::string author;
  std::string text;
  bool operator==(const CellComment&) const = default;
};

struct CellHyperlink {
  std::string address;      // the target file or URL ("Rappel.doc")
  std::string sub_address;  // a place inside the target
  std::string screen_tip;
  std::string text_to_display;
  bool operator==(const CellHyperlink&) const = default;
};

struct Cell {
  automation::Variant
      value;            // Empty, String, Double, Boolean or an error value
  std::string formula;  // kept as text; there is no formula engine
  std::optional<CellComment> comment;
  std::optional<CellHyperlink> hyperlink;
};

// The lock flag of cells: every cell starts locked; each run, in order, sets
// the flag of its area, the last run covering a cell wins.
struct LockRun {
  Area area;
  bool locked = true;
  bool operator==(const LockRun&) const = default;
};

enum class ShapeKind {
  kCheckBox,
  kPicture,
  kRectangle,
  kLabel,
  kLine,
  kOval,
  kTextBox
};

struct PictureSettings {
  double contrast = 0.5;
  double brightness = 0.5;
  double crop_left = 0;
  double crop_right = 0;
  double crop_top = 0;
  double crop_bottom = 0;
  std::string source;  // the picture's file name as inserted, for display only
  bool operator==(const PictureSettings&) const = default;
};

// A drawing object of a worksheet. Positions and sizes in points.
struct ShapeData {
  std::string name;
  ShapeKind kind = ShapeKind::kRectangle;
  double left = 0;
  double top = 0;
  double width = 0;
  double height = 0;
  double rotation = 0;
  bool lock_aspect_ratio = false;
  std::string text;             // a check box's or label's caption
  int32_t check_value = -4146;  // check boxes: xlOn 1, xlOff -4146, xlMixed 2
  std::optional<PictureSettings> picture;  // pictures only
  bool operator==(const ShapeData&) const = default;
};

enum class SheetKind { kWorksheet, kChart };

struct SheetData {
  std::string name;
  SheetKind kind = SheetKind::kWorksheet;
  std::map<CellRef, Cell>
      cells;  // only cells that hold a value, formula, comment or link
  std::vector<LockRun> lock_runs;
  bool protected_contents = false;
  std::string protection_password;  // a password digest; empty: no password
  std::vector<ShapeData> shapes;    // in z-order, first at the back
};

enum class PropertyType {
  kNumber = 1,
  kBoolean = 2,
  kDate = 3,
  kString = 4,
  kFloat = 5
};

struct CustomProperty {
  std::string name;
  PropertyType type = PropertyType::kString;
  automation::Variant
      value;  // dates as a Double serial (days since 1899-12-30)
};

struct DocumentProperties {
  std::string title;
  std::string subject;
  std::string author;
  std::string company;
  std::string created;  // ISO 8601 text, as stored
};

// A macro module of the workbook, with its VBA text.
struct MacroModule {
  std::string name;  // "module1"
  std::string code;
};

struct WorkbookData {
  std::vector<SheetData> sheets;  // tab order
  int32_t active_sheet = 0;       // 0-based index into sheets
  bool protect_structure = false;
  bool protect_windows = false;
  std::string password;  // the open password's digest; empty: none
  std::string
      structure_password;  // protects structure and windows; empty: none
  bool shared = false;     // shared between several users (MultiUserEditing)
  bool list_changes_on_new_sheet = false;
  DocumentProperties properties;
  std::vector<CustomProperty> custom_properties;
  std::vector<MacroModule> modules;
};

}  // namespace sim::excel

#endif  // K57260_SIM_EXCEL_DOCUMENT_H_
