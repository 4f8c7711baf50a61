// The workbook writer: XML Spreadsheet 2003 as the spreadsheet itself lays it
// out (the spreadsheet namespace as default, Excel's and Office's elements
// re-declaring the default), so that other programs read it, with our own
// namespace for the rest. The text is built directly: the escaping rules are
// few and this keeps carriage returns and control characters, which a DOM
// writer would leave for the next reader to normalise away.
#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "automation/error.h"
#include "automation/variant.h"
#include "sim/workbook_file/format.h"
#include "sim/workbook_file/locks.h"
#include "sim/workbook_file/workbook_file.h"

namespace sim::workbook_file {
namespace {

using automation::VarType;
using excel::kMaxColumns;
using excel::kMaxRows;

// The IDs under which WriteStyles defines the two styles. Columns, rows and cells refer to them
// through ss:StyleID, so definition and reference must keep using the same constants.
constexpr std::string_view kLockedStyle = "Locked";
constexpr std::string_view kUnlockedStyle = "Unlocked";

std::string_view StyleOf(bool locked) {
  return locked ? kLockedStyle : kUnlockedStyle;
}

// Appends `text` escaped for element content (attribute: false) or an attribute
// value.
void Escape(std::string& out, std::string_view text, bool attribute) {
  // Works byte by byte. The characters to be escaped are all ASCII and UTF-8 uses no ASCII byte
  // inside a longer character, so accented letters pass through whole.
  for (const char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += attribute ? "&quot;" : "\"";
        break;
      // Escaped in content as well as in attributes, because a parser replaces a raw carriage
      // return, alone or before a line feed, with a line feed.
      case '\r':
        out += "&#13;";
        break;
      // In an attribute value a parser turns a raw line feed or tab into a space, so both need a
      // character reference there; in content they can stay as they are.
      case '\n':
        out += attribute ? "&#10;" : "\n";
        break;
      case '\t':
        out += attribute ? "&#9;" : "\t";
        break;
      default:
        // Without the cast, bytes from 0x80 up would be negative where char is signed and would be
        // taken for control characters.
        if (static_cast<unsigned char>(c) < 0x20) {
          out += "&#" + std::to_string(static_cast<int>(c)) + ";";
        } else {
          out += c;
        }
    }
  }
}

// Start tags, attributes, text and end tags, one element per line, text kept
// inline.
class XmlWriter {
 public:
  // Keeps a reference and appends to the string, which must outlive this object.
  explicit XmlWriter(std::string& out) : out_(out) {}

  // Starts an element on a new line, indented one space per open ancestor. Its start tag stays
  // unfinished so that Attribute can add to it; the next Open or Text finishes it, or Close if the
  // element stays empty.
  void Open(std::string_view name) {
    EndStartTag();
    if (!open_.empty()) open_.back().has_children = true;
    out_ += '\n';
    out_.append(open_.size(), ' ');
    out_ += '<';
    out_ += name;
    open_.push_back({std::string(name), false});
    in_start_tag_ = true;
  }

  // Must come directly after Open or another Attribute. Once text or a child has been written the
  // start tag is finished, and this would append to the content instead; nothing checks for that.
  void Attribute(std::string_view name, std::string_view value) {
    out_ += ' ';
    out_ += name;
    out_ += "=\"";
    Escape(out_, value, true);
    out_ += '"';
  }

  // Even empty text finishes the start tag, so Close then writes a separate end tag instead of the
  // short form.
  void Text(std::string_view text) {
    EndStartTag();
    Escape(out_, text, false);
  }

  void Close() {
    const Open_ element = std::move(open_.back());
    open_.pop_back();
    // Neither text nor a child was written, so the element takes the short form and needs no end
    // tag.
    if (in_start_tag_) {
      out_ += "/>";
      in_start_tag_ = false;
      return;
    }
    // The end tag gets its own line only after child elements. After text it follows directly,
    // since a line break there would become part of the value.
    if (element.has_children) {
      out_ += '\n';
      out_.append(open_.size(), ' ');
    }
    out_ += "</" + element.name + ">";
  }

  void Element(std::string_view name, std::string_view text) {
    Open(name);
    Text(text);
    Close();
  }

 private:
  struct Open_ {
    std::string name;
    bool has_children;
  };

  // Safe to call at any time: it does nothing when the start tag is already finished.
  void EndStartTag() {
    if (in_start_tag_) out_ += '>';
    in_start_tag_ = false;
  }

  std::string& out_;
  // The elements not yet closed, outermost first; their number is also the indentation.
  std::vector<Open_> open_;
  bool in_start_tag_ = false;
};

// Two spellings of a boolean: "1" and "0" for attributes, boolean properties and the like, "True"
// and "False" for the text of Excel's option elements.
std::string_view Flag(bool value) { return value ? "1" : "0"; }
std::string_view Option(bool value) { return value ? "True" : "False"; }

// Writes one workbook, once: Run moves the text out at the end. The methods append to the same
// text through `xml_`, so the order of calls is the order of the file. The workbook is held by
// reference and must outlive the writer.
class Writer {
 public:
  explicit Writer(const excel::WorkbookData& book) : book_(book), xml_(out_) {}

  std::string Run();

 private:
  void WriteDocumentProperties();
  void WriteCustomProperties();
  void WriteExcelWorkbook();
  void WriteStyles();
  void WriteWorksheet(const excel::SheetData& sheet, bool active);
  void WriteTable(const excel::SheetData& sheet);
  // Takes `cell` by reference and leaves it at the first cell after this row, where WriteTable
  // carries on.
  void WriteRow(int32_t row, const LockPlan::Band& band,
                excel::CellStore::const_iterator& cell,
                excel::CellStore::const_iterator end);
  // Where the last Column or Row element began and ended.
  struct Stretch {
    // Zero for both means that nothing is written yet, so an element for 1 follows on without a
    // gap or an index.
    int32_t start = 0;
    int32_t last = 0;
  };
  // Opens a Column or Row element for `first` to `last`, after an empty one
  // for the gap before it, if any. Both ss:Index and ss:Span tell where it
  // stands: some readers take no notice of the one, some of the other.
  void OpenStretch(std::string_view name, Stretch& stretch, int32_t first,
                   int32_t last);
  // `cell` is null for a position that holds nothing but needs a style of its own.
  void WriteCell(int32_t column, bool own_style, bool locked,
                 const excel::Cell* cell);
  void WriteValue(const automation::Variant& value);
  void WriteChartSheet(const excel::SheetData& sheet);
  void WriteShapes(const std::vector<excel::ShapeData>& shapes);
  void WriteNumber(std::string_view name, double value) {
    xml_.Attribute(name, FormatNumber(value));
  }
  void WriteWorkbookOptions();
  void WriteModules();

  const excel::WorkbookData& book_;
  // `xml_` appends to this same string, so text may be assigned to it directly only before the
  // first element is opened.
  std::string out_;
  XmlWriter xml_;
  Stretch columns_;  // of the current table
  Stretch rows_;
  int32_t last_column_ = 0;  // the last cell written in the current row
};

std::string Writer::Run() {
  // Checked before anything is written. The active sheet counts from 0, so with three sheets it
  // must be 0, 1 or 2.
  if (book_.sheets.empty() || book_.active_sheet < 0 ||
      book_.active_sheet >= static_cast<int32_t>(book_.sheets.size())) {
    throw automation::InternalError(
        "a workbook needs a sheet, and its active sheet among them");
  }
  // No line break at the end, because Open starts each element with one.
  out_ =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<?mso-application "
      "progid=\"Excel.Sheet\"?>";
  xml_.Open("Workbook");
  // The spreadsheet namespace is bound twice on purpose. Elements use it as the default, but a
  // default namespace does not apply to attributes, so those need the ss prefix.
  xml_.Attribute("xmlns", kSpreadsheetNs);
  xml_.Attribute("xmlns:o", kOfficeNs);
  xml_.Attribute("xmlns:x", kExcelNs);
  xml_.Attribute("xmlns:ss", kSpreadsheetNs);
  xml_.Attribute("xmlns:html", kHtmlNs);
  xml_.Attribute("xmlns:dt", kDataTypeNs);
  xml_.Attribute("xmlns:k", kExtensionNs);
  WriteDocumentProperties();
  WriteCustomProperties();
  WriteExcelWorkbook();
  WriteStyles();
  // Chart sheets are written between the worksheets in workbook order, which keeps the positions
  // that the active sheet index refers to.
  for (size_t i = 0; i < book_.sheets.size(); ++i) {
    const excel::SheetData& sheet = book_.sheets[i];
    if (sheet.kind == excel::SheetKind::kChart) {
      WriteChartSheet(sheet);
    } else {
      WriteWorksheet(sheet, static_cast<int32_t>(i) == book_.active_sheet);
    }
  }
  WriteWorkbookOptions();
  WriteModules();
  xml_.Close();
  out_ += '\n';
  // A member is not moved on return by itself; without the move the whole text would be copied.
  return std::move(out_);
}

void Writer::WriteDocumentProperties() {
  const excel::DocumentProperties& p = book_.properties;
  const std::pair<std::string_view, const std::string*> fields[] = {
      {"Title", &p.title},     {"Subject", &p.subject}, {"Author", &p.author},
      {"Company", &p.company}, {"Created", &p.created},
  };
  // With all five fields empty the element is left out altogether; otherwise just the filled ones
  // are written.
  bool any = false;
  for (const auto& field : fields) any = any || !field.second->empty();
  if (!any) return;
  xml_.Open("DocumentProperties");
  xml_.Attribute("xmlns", kOfficeNs);
  for (const auto& [name, value] : fields) {
    if (!value->empty()) xml_.Element(name, *value);
  }
  xml_.Close();
}

void Writer::WriteCustomProperties() {
  if (book_.custom_properties.empty()) return;
  xml_.Open("CustomDocumentProperties");
  xml_.Attribute("xmlns", kOfficeNs);
  for (const excel::CustomProperty& property : book_.custom_properties) {
    // The property's name becomes the element's name, so characters that XML does not allow there
    // have to be encoded first.
    xml_.Open(EncodeXmlName(property.name));
    xml_.Attribute("dt:dt", PropertyTypeName(property.type));
    // The declared type decides the form, not the type the variant happens to hold: the value is
    // converted to fit the dt:dt attribute just written.
    switch (property.type) {
      case excel::PropertyType::kNumber:
        xml_.Text(std::to_string(automation::CLng(property.value)));
        break;
      case excel::PropertyType::kFloat:
        xml_.Text(FormatNumber(automation::CDbl(property.value)));
        break;
      case excel::PropertyType::kBoolean:
        xml_.Text(Flag(automation::CBool(property.value)));
        break;
      case excel::PropertyType::kDate: {
        const auto text = IsoFromVbaDate(automation::CDbl(property.value));
        if (!text)
          throw automation::InternalError(
              "a date property outside the years 100 to 9999");
        xml_.Text(*text);
        break;
      }
      case excel::PropertyType::kString:
        xml_.Text(automation::CStr(property.value));
        break;
    }
    xml_.Close();
  }
  xml_.Close();
}

void Writer::WriteExcelWorkbook() {
  xml_.Open("ExcelWorkbook");
  xml_.Attribute("xmlns", kExcelNs);
  // Left out for the first sheet, so a missing element stands for index 0.
  if (book_.active_sheet != 0)
    xml_.Element("ActiveSheet", std::to_string(book_.active_sheet));
  xml_.Element("ProtectStructure", Option(book_.protect_structure));
  xml_.Element("ProtectWindows", Option(book_.protect_windows));
  xml_.Close();
}

void Writer::WriteStyles() {
  xml_.Open("Styles");
  xml_.Open("Style");
  xml_.Attribute("ss:ID", "Default");
  xml_.Attribute("ss:Name", "Normal");
  xml_.Close();
  // Both styles are always defined, whether or not a cell refers to them, so no StyleID can point
  // to a missing style.
  for (const bool locked : {true, false}) {
    xml_.Open("Style");
    xml_.Attribute("ss:ID", StyleOf(locked));
    xml_.Open("Protection");
    xml_.Attribute("ss:Protected", Flag(locked));
    xml_.Close();
    xml_.Close();
  }
  xml_.Close();
}

void Writer::WriteWorksheet(const excel::SheetData& sheet, bool active) {
  xml_.Open("Worksheet");
  xml_.Attribute("ss:Name", sheet.name);
  // Protection is stated twice, here as an attribute and below as ProtectContents in Excel's own
  // options.
  if (sheet.protected_contents) xml_.Attribute("ss:Protected", "1");
  WriteTable(sheet);
  xml_.Open("WorksheetOptions");
  xml_.Attribute("xmlns", kExcelNs);
  if (active) {
    xml_.Open("Selected");
    xml_.Close();
  }
  if (sheet.protected_contents) xml_.Element("ProtectContents", "True");
  xml_.Close();
  // The format has no place for the password digest or for these shapes, so they go into an
  // extension element, written only when there is something to hold.
  if (!sheet.protection_password.empty() || !sheet.shapes.empty()) {
    xml_.Open("k:Sheet");
    if (!sheet.protection_password.empty()) {
      // Must precede WriteShapes, whose first child element finishes the start tag.
      xml_.Attribute("ProtectionPassword", sheet.protection_password);
    }
    WriteShapes(sheet.shapes);
    xml_.Close();
  }
  xml_.Close();
}

void Writer::WriteTable(const excel::SheetData& sheet) {
  // The plan splits the rows into bands with the same locks and says what can be stated by a
  // column, by a row or by single cells.
  const LockPlan plan = PlanLocks(sheet.lock_runs);
  int32_t max_row = 0, max_column = 0;
  for (const auto& [ref, cell] : sheet.cells) {
    // Later code depends on this range: WriteRow indexes the band's arrays by column, and a row
    // outside the bands would never be reached.
    if (ref.row < 1 || ref.row > kMaxRows || ref.column < 1 ||
        ref.column > kMaxColumns) {
      throw automation::InternalError("a cell outside the sheet");
    }
    max_row = std::max(max_row, ref.row);
    max_column = std::max(max_column, ref.column);
  }
  for (const LockPlan::Band& band : plan.bands) {
    // A band without row or cell styles does not enlarge the table, since no Row element is needed
    // for it unless it has cells, and those are counted above.
    if (band.row_locked || band.has_own_styles)
      max_row = std::max(max_row, band.cells.last_row);
    for (int32_t c = 1; c <= kMaxColumns; ++c) {
      if (band.own_style[c]) max_column = std::max(max_column, c);
    }
  }
  for (int32_t c = 1; c <= kMaxColumns; ++c) {
    if (plan.column_unlocked[c]) max_column = std::max(max_column, c);
  }

  xml_.Open("Table");
  // Other programs size their grid from these counts; they must cover every row
  // and column.
  xml_.Attribute("ss:ExpandedColumnCount",
                 std::to_string(std::max(max_column, 1)));
  // A sheet with no cells and no styles still declares one row and one column.
  xml_.Attribute("ss:ExpandedRowCount", std::to_string(std::max(max_row, 1)));
  xml_.Attribute("x:FullColumns", "1");
  xml_.Attribute("x:FullRows", "1");

  columns_ = {};
  // Writes one Column element for each stretch of adjacent unlocked columns. A column whose left
  // neighbour is unlocked too is skipped, being part of a stretch already written: with B to D
  // unlocked, only B opens an element, with `last` at D.
  for (int32_t c = 1; c <= kMaxColumns; ++c) {
    if (!plan.column_unlocked[c] || (c > 1 && plan.column_unlocked[c - 1]))
      continue;
    int32_t last = c;
    while (last < kMaxColumns && plan.column_unlocked[last + 1]) ++last;
    OpenStretch("Column", columns_, c, last);
    xml_.Attribute("ss:StyleID", kUnlockedStyle);
    xml_.Close();
  }

  rows_ = {};
  // One iterator runs through the cells across all bands and never goes back. This needs the cells
  // sorted by row, then column, and the bands in ascending row order.
  auto cell = sheet.cells.begin();
  for (const LockPlan::Band& band : plan.bands) {
    int32_t row = band.cells.first_row;
    while (row <= band.cells.last_row) {
      // A row with cells or with styles of its own is written singly. In a band of rows 1 to 10
      // with one cell in row 4 and no own styles, rows 1 to 3 are taken together, row 4 goes to
      // WriteRow, and 5 to 10 are taken together.
      if (band.has_own_styles ||
          (cell != sheet.cells.end() && cell->first.row == row)) {
        WriteRow(row++, band, cell, sheet.cells.end());
        continue;
      }
      // Rows without cells: one element for all of them when they carry a
      // style.
      int32_t next = band.cells.last_row + 1;
      // Stops short of the next row that has a cell, if it lies in this band.
      if (cell != sheet.cells.end() && cell->first.row < next)
        next = cell->first.row;
      // Without a row style nothing is written, and OpenStretch fills the gap when a later row
      // follows.
      if (band.row_locked) {
        OpenStretch("Row", rows_, row, next - 1);
        xml_.Attribute("ss:StyleID", StyleOf(*band.row_locked));
        xml_.Close();
      }
      row = next;
    }
  }
  xml_.Close();
}

void Writer::OpenStretch(std::string_view name, Stretch& stretch, int32_t first,
                         int32_t last) {
  // The recursion goes one level deep, since the inner call starts right after the last element
  // and so finds no gap.
  if (first > stretch.last + 1) {
    OpenStretch(name, stretch, stretch.last + 1, first - 1);
    xml_.Close();
  }
  xml_.Open(name);
  // The index is left out only when the previous element began one position earlier. For column D
  // alone, the gap gives an empty element with span 2 for A to C; D then gets index 4, because a
  // reader that ignores the span would expect it at 2.
  if (first != stretch.start + 1) {
    xml_.Attribute("ss:Index", std::to_string(first));
  }
  // The span counts the further columns or rows after the first: B to D gives 2.
  if (last > first) xml_.Attribute("ss:Span", std::to_string(last - first));
  // The element stays open, so the caller can add a style or cells and must close it.
  stretch = {first, last};
}

void Writer::WriteRow(int32_t row, const LockPlan::Band& band,
                      excel::CellStore::const_iterator& cell,
                      excel::CellStore::const_iterator end) {
  OpenStretch("Row", rows_, row, row);
  if (band.row_locked) xml_.Attribute("ss:StyleID", StyleOf(*band.row_locked));
  last_column_ = 0;
  // The cells of the row and the cells that need a style of their own, in
  // column order.
  int32_t own = 1;
  // Moves `own` to the next column that needs its own style; kMaxColumns + 1 means that none is
  // left.
  auto next_own = [&] {
    while (own <= kMaxColumns && !band.own_style[own]) ++own;
  };
  next_own();
  while (true) {
    const bool has_cell = cell != end && cell->first.row == row;
    if (!has_cell && own > kMaxColumns) break;
    // Merges two ascending lists by taking the smaller column. With a cell in C and own styles in
    // B and C, B is written first without a cell, then C once, with both its value and its style.
    const int32_t column = has_cell ? std::min(cell->first.column, own) : own;
    const bool is_cell = has_cell && cell->first.column == column;
    WriteCell(column, band.own_style[column], band.cells.locked[column],
              is_cell ? &cell->second : nullptr);
    if (is_cell) ++cell;
    // Also moves on when the column held a cell, or the same column would be written a second
    // time.
    if (own == column) {
      ++own;
      next_own();
    }
  }
  xml_.Close();
}

void Writer::WriteCell(int32_t column, bool own_style, bool locked,
                       const excel::Cell* cell) {
  xml_.Open("Cell");
  // The index is needed only after a gap: cells in C, D and F get index 3, none and index 6.
  if (column != last_column_ + 1)
    xml_.Attribute("ss:Index", std::to_string(column));
  last_column_ = column;
  // Without an own style the lock comes from the row or column, so no StyleID is written.
  if (own_style) xml_.Attribute("ss:StyleID", StyleOf(locked));
  if (cell) {
    if (!cell->formula().empty()) xml_.Attribute("ss:Formula", cell->formula());
    if (const auto& link = cell->hyperlink()) {
      // Address and place within the target share one attribute, joined by a number sign:
      // "Rappel.doc" and "Signet" give "Rappel.doc#Signet".
      xml_.Attribute("ss:HRef", link->sub_address.empty()
                                    ? link->address
                                    : link->address + "#" + link->sub_address);
      if (!link->screen_tip.empty())
        xml_.Attribute("x:HRefScreenTip", link->screen_tip);
      if (!link->text_to_display.empty())
        xml_.Attribute("k:HRefText", link->text_to_display);
    }
    // A formula always shows a value; some readers misplace a formula cell
    // without one.
    const bool bare_formula = !cell->formula().empty() && cell->value.IsEmpty();
    WriteValue(bare_formula ? automation::Variant("") : cell->value);
    if (const auto& comment = cell->comment()) {
      xml_.Open("Comment");
      if (!comment->author.empty())
        xml_.Attribute("ss:Author", comment->author);
      xml_.Element("Data", comment->text);
      xml_.Close();
    }
  }
  xml_.Close();
}

// Writes nothing for an empty value, which leaves the Cell element with at most its attributes and
// comment.
void Writer::WriteValue(const automation::Variant& value) {
  std::string_view type;
  std::string text;
  switch (value.type()) {
    case VarType::kEmpty:
      return;
    case VarType::kString:
      type = "String";
      text = value.string();
      break;
    case VarType::kBoolean:
      type = "Boolean";
      text = value.boolean() ? "1" : "0";
      break;
    // The numeric types all become Number, so the file does not tell an integer from a double.
    case VarType::kInteger:
    case VarType::kLong:
    case VarType::kSingle:
    case VarType::kDouble:
      type = "Number";
      text = FormatNumber(automation::CDbl(value));
      break;
    // Errors are stored by their text, not their code, so a code without a known text cannot be
    // written.
    case VarType::kError: {
      const auto name = ErrorValueText(value.error().code);
      if (!name)
        throw automation::InternalError("a cell holds an unknown error value");
      type = "Error";
      text = *name;
      break;
    }
    case VarType::kNull:
    case VarType::kObject:
      throw automation::InternalError("a cell holds Null or an object");
  }
  // Opened only after the switch has settled type and text, so an empty value leaves no Data
  // element behind.
  xml_.Open("Data");
  xml_.Attribute("ss:Type", type);
  xml_.Text(text);
  xml_.Close();
}

// The format's own Worksheet does not serve for chart sheets, so the name, protection and shapes
// are attributes and children of one extension element. Cells, if there were some, would not be
// written.
void Writer::WriteChartSheet(const excel::SheetData& sheet) {
  xml_.Open("k:ChartSheet");
  xml_.Attribute("Name", sheet.name);
  if (sheet.protected_contents) xml_.Attribute("Protected", "1");
  if (!sheet.protection_password.empty()) {
    xml_.Attribute("ProtectionPassword", sheet.protection_password);
  }
  WriteShapes(sheet.shapes);
  xml_.Close();
}

void Writer::WriteShapes(const std::vector<excel::ShapeData>& shapes) {
  for (const excel::ShapeData& shape : shapes) {
    // The kind is given by the element name, so it needs no attribute.
    xml_.Open("k:" + std::string(ShapeKindName(shape.kind)));
    xml_.Attribute("Name", shape.name);
    WriteNumber("Left", shape.left);
    WriteNumber("Top", shape.top);
    WriteNumber("Width", shape.width);
    WriteNumber("Height", shape.height);
    // From here on, fields at their default value are left out; name, position and size are always
    // written.
    if (shape.rotation != 0) WriteNumber("Rotation", shape.rotation);
    if (shape.lock_aspect_ratio) xml_.Attribute("LockAspectRatio", "1");
    if (!shape.text.empty()) xml_.Attribute("Text", shape.text);
    if (shape.kind == excel::ShapeKind::kCheckBox) {
      const auto state = CheckValueName(shape.check_value);
      if (!state)
        throw automation::InternalError("a check box in an unknown state");
      xml_.Attribute("Value", *state);
    }
    if (shape.kind == excel::ShapeKind::kPicture) {
      // A picture without settings is treated as one with default settings and so gets none of
      // these attributes.
      const excel::PictureSettings picture =
          shape.picture.value_or(excel::PictureSettings{});
      const excel::PictureSettings neutral;
      const std::pair<std::string_view, double> numbers[] = {
          {"Contrast", picture.contrast},  {"Brightness", picture.brightness},
          {"CropLeft", picture.crop_left}, {"CropRight", picture.crop_right},
          {"CropTop", picture.crop_top},   {"CropBottom", picture.crop_bottom},
      };
      // In the same order as `numbers`, since the loop pairs them by index. The crops are compared
      // with 0, contrast and brightness with their defaults in PictureSettings.
      const double defaults[] = {
          neutral.contrast, neutral.brightness, 0, 0, 0, 0};
      for (size_t i = 0; i < std::size(numbers); ++i) {
        // Exact comparison is enough, as it only asks whether the value is precisely the default;
        // anything close to it is written out.
        if (numbers[i].second != defaults[i])
          WriteNumber(numbers[i].first, numbers[i].second);
      }
      if (!picture.source.empty()) xml_.Attribute("Source", picture.source);
    }
    xml_.Close();
  }
}

void Writer::WriteWorkbookOptions() {
  // Leaves the element out when none of its four settings is in use, so a plain workbook carries
  // nothing of it.
  if (book_.password.empty() && book_.structure_password.empty() &&
      !book_.shared && !book_.list_changes_on_new_sheet) {
    return;
  }
  xml_.Open("k:Workbook");
  if (!book_.password.empty()) xml_.Attribute("Password", book_.password);
  if (!book_.structure_password.empty()) {
    xml_.Attribute("StructurePassword", book_.structure_password);
  }
  if (book_.shared) xml_.Attribute("Shared", "1");
  if (book_.list_changes_on_new_sheet)
    xml_.Attribute("ListChangesOnNewSheet", "1");
  xml_.Close();
}

void Writer::WriteModules() {
  for (const excel::MacroModule& module : book_.modules) {
    xml_.Open("k:Module");
    xml_.Attribute("Name", module.name);
    // Escaping keeps the carriage returns of the code. A module with empty code is still written,
    // with its name.
    xml_.Text(module.code);
    xml_.Close();
  }
}

}  // namespace

std::string Write(const excel::WorkbookData& workbook) {
  return Writer(workbook).Run();
}

}  // namespace sim::workbook_file
