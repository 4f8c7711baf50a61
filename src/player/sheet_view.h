// What the learner sees of a sheet, as text: the cells as a grid with row
// numbers and column letters, then the comments, hyperlinks and drawing objects
// (check boxes with their state, pictures with their settings). It reads the
// sheet's contents as they are on screen, without calling into the
// application, so it works also while the application does not answer.
#ifndef K57260_PLAYER_SHEET_VIEW_H_
#define K57260_PLAYER_SHEET_VIEW_H_

#include <ostream>

#include "sim/excel/application.h"

namespace k57260::player {

// Limits of the grid; what lies beyond is announced, not shown.
struct SheetViewLimits {
  int rows = 80;
  int columns = 16;
  int column_width = 24;  // characters; longer texts are cut with "~"
};

// Prints the active sheet of `app`'s active workbook; says so when no workbook
// is open.
void PrintActiveSheet(std::ostream& out, sim::excel::SimApplication& app,
                      const SheetViewLimits& limits = {});

}  // namespace k57260::player

#endif  // K57260_PLAYER_SHEET_VIEW_H_
