/*
 * Prints a sheet from a snapshot: PrintActiveSheet calls ToData once, and the grid, the comments
 * and hyperlinks and the drawing objects all come from that value, while the active cell is asked
 * of the sheet itself. PrintGrid first measures the cells and only then prints, because each
 * column's width must be known before the header goes out. Widths and cuts count UTF-8 characters,
 * which keeps accented texts aligned.
 */
#include "player/sheet_view.h"

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "excel/fwd.h"
#include "sim/excel/cells.h"
#include "sim/excel/workbook.h"
#include "sim/excel/worksheet.h"

namespace k57260::player {
namespace {

namespace sx = sim::excel;

// Characters, not bytes: the texts are UTF-8.
int Width(const std::string& s) {
  // Counts every byte except continuation bytes, which have the bits 10xxxxxx: "é" is the two
  // bytes C3 A9 and counts once. A combining mark still counts as a character of its own.
  return static_cast<int>(std::count_if(s.begin(), s.end(), [](char c) {
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  }));
}

// At most `width` characters; a cut text ends with "~".
std::string Fit(const std::string& s, int width) {
  // A text that fits is padded to the full width, so the separators line up. The width must be at
  // least 1, since a cut text gets its "~" in any case.
  if (Width(s) <= width) return s + std::string(width - Width(s), ' ');
  std::string cut;
  int n = 0;
  for (char c : s) {
    const bool starts = (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    // Stops where character number `width` starts, which leaves one place for "~" and never splits
    // a character. With width 6, "Désignation" keeps "Désig" and becomes "Désig~".
    if (starts && ++n > width - 1) break;
    cut += c;
  }
  return cut + "~";
}

std::string CellText(const sx::Cell& cell) {
  // A formula shows as its own text only while the cell has no value; otherwise the value is
  // shown.
  if (cell.value.IsEmpty() && !cell.formula().empty()) return cell.formula();
  return sx::DisplayText(cell.value);
}

std::string Number(double d) { return sx::FormatGeneral(d); }

std::string CheckState(int32_t value) {
  if (value == ::excel::xlOn) return "[x]";
  if (value == ::excel::xlOff) return "[ ]";
  // Any value but on and off comes here, such as the 2 of a mixed box.
  return "[-]";
}

std::string KindName(sx::ShapeKind kind) {
  switch (kind) {
    case sx::ShapeKind::kCheckBox:
      return "check box";
    case sx::ShapeKind::kPicture:
      return "picture";
    case sx::ShapeKind::kRectangle:
      return "rectangle";
    case sx::ShapeKind::kLabel:
      return "label";
    case sx::ShapeKind::kLine:
      return "line";
    case sx::ShapeKind::kOval:
      return "oval";
    case sx::ShapeKind::kTextBox:
      return "text box";
  }
  // A kind without a case above ends here. As the switch has no default label, compilers that
  // check enumerations can report a missing case.
  return "shape";
}

std::string DescribeShape(const sx::ShapeData& s) {
  std::ostringstream line;
  line << "  " << s.name << ": " << KindName(s.kind);
  // A check box prints its state and text even when the text is empty; another shape prints its
  // text, in quotes, only if it has one.
  if (s.kind == sx::ShapeKind::kCheckBox)
    line << " " << CheckState(s.check_value) << " " << s.text;
  else if (!s.text.empty())
    line << " \"" << s.text << "\"";
  line << ", " << Number(s.width) << " x " << Number(s.height) << " pt";
  if (s.rotation != 0) line << ", turned " << Number(s.rotation) << " deg";
  // Depends on the settings being there, not on the kind, since they are dereferenced next.
  if (s.picture) {
    const sx::PictureSettings& p = *s.picture;
    line << ", contrast " << Number(p.contrast) << ", brightness "
         << Number(p.brightness);
    // One cropped side is enough to print all four, so that the position tells which side it is:
    // 6/0/0/0 is the left one.
    if (p.crop_left != 0 || p.crop_right != 0 || p.crop_top != 0 ||
        p.crop_bottom != 0)
      line << ", cropped " << Number(p.crop_left) << "/" << Number(p.crop_right)
           << "/" << Number(p.crop_top) << "/" << Number(p.crop_bottom)
           << " (left/right/top/bottom)";
  }
  return line.str();
}

void PrintGrid(std::ostream& out, const sx::SheetData& data,
               const SheetViewLimits& limits) {
  // The extent counts only cells with text. A cell that holds just a comment or a hyperlink does
  // not enlarge the grid; it is listed below it.
  int last_row = 0, last_column = 0;
  for (const auto& [ref, cell] : data.cells) {
    if (CellText(cell).empty()) continue;
    last_row = std::max(last_row, ref.row);
    last_column = std::max(last_column, ref.column);
  }
  // Rows count from 1, so 0 means that no cell had text.
  if (last_row == 0) {
    out << "  (no cell holds anything)\n";
    return;
  }
  const int rows = std::min(last_row, limits.rows);
  const int columns = std::min(last_column, limits.columns);
  // Entry 0 is unused, so that the 1-based column number is the index. Starting at 1 leaves room
  // for a one-letter heading above an empty column.
  std::vector<int> widths(columns + 1, 1);
  for (const auto& [ref, cell] : data.cells) {
    // A column past the limit would index beyond `widths`; a row past it would widen a column for
    // a text that is not printed.
    if (ref.row > rows || ref.column > columns) continue;
    widths[ref.column] =
        std::min(limits.column_width,
                 std::max(widths[ref.column], Width(CellText(cell))));
  }
  // Row numbers are aligned right to the digits of the last printed row: with 12 rows, row 3 gets
  // one blank before it.
  const int label = static_cast<int>(std::to_string(rows).size());
  std::string header = std::string(label, ' ');
  for (int c = 1; c <= columns; ++c)
    header += " | " + Fit(sx::ColumnName(c), widths[c]);
  while (!header.empty() && header.back() == ' ') header.pop_back();
  out << header << "\n";
  for (int r = 1; r <= rows; ++r) {
    std::string line = std::to_string(r);
    line = std::string(label - line.size(), ' ') + line;
    bool any = false;
    for (int c = 1; c <= columns; ++c) {
      // The map holds only some of the cells, so a position without an entry prints as blank.
      const auto it = data.cells.find({r, c});
      const std::string text =
          it == data.cells.end() ? "" : CellText(it->second);
      any = any || !text.empty();
      line += " | " + Fit(text, widths[c]);
    }
    // A row without text is dropped, and the jump in the row numbers shows the gap.
    if (!any) continue;
    while (!line.empty() && line.back() == ' ') line.pop_back();
    out << line << "\n";
  }
  // Names the last cell of the printed part: 100 filled rows in 3 columns under the default limits
  // give "beyond C80".
  if (last_row > rows || last_column > columns)
    out << "  (more cells beyond " << sx::ColumnName(columns) << rows << ")\n";
}

}  // namespace

void PrintActiveSheet(std::ostream& out, sx::SimApplication& app,
                      const SheetViewLimits& limits) {
  const std::shared_ptr<sx::SimWorkbook> book = app.active_workbook();
  const std::shared_ptr<sx::SimWorksheet> sheet =
      book ? book->active_sheet() : nullptr;
  // A workbook without an active sheet gives the same line as no workbook.
  if (!sheet) {
    out << "No workbook is open.\n";
    return;
  }
  const sx::SheetData data = sheet->ToData();
  out << book->name() << ", sheet \"" << data.name << "\"";
  if (data.protected_contents) out << " (protected)";
  out << "; sheets:";
  for (const auto& s : book->sheets()) out << " " << s->name();
  out << "\n";
  // A chart sheet has neither grid nor active cell, but its comments and drawing objects are still
  // looked for below.
  if (data.kind == sx::SheetKind::kChart) {
    out << "  (a chart sheet)\n";
  } else {
    PrintGrid(out, data, limits);
    out << "Active cell: " << sx::ColumnName(sheet->active_cell().column)
        << sheet->active_cell().row << "\n";
  }
  bool titled = false;
  // Goes through all cells, whatever the limits, so a comment outside the printed grid is still
  // listed. The title waits for the first hit, so that it never stands alone.
  for (const auto& [ref, cell] : data.cells) {
    if (!cell.comment() && !cell.hyperlink()) continue;
    if (!titled) out << "Comments and hyperlinks:\n";
    titled = true;
    const std::string where =
        sx::ColumnName(ref.column) + std::to_string(ref.row);
    if (cell.comment())
      out << "  " << where << ": comment \"" << cell.comment()->text << "\"\n";
    if (cell.hyperlink()) {
      out << "  " << where << ": hyperlink to \"" << cell.hyperlink()->address
          << "\"";
      if (!cell.hyperlink()->screen_tip.empty())
        out << ", screen tip \"" << cell.hyperlink()->screen_tip << "\"";
      out << "\n";
    }
  }
  if (!data.shapes.empty()) {
    out << "Drawing objects:\n";
    for (const sx::ShapeData& shape : data.shapes)
      out << DescribeShape(shape) << "\n";
  }
}

}  // namespace k57260::player
