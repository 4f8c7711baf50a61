// For tests only (it includes GoogleTest and the simulated spreadsheet): the
// exercise workbooks in the shape the integrity check expects for each question
// family (sheet names and order, drawing-object counts, the marker notes on
// C70), and the working files that name them. Plain data: the caller opens or
// saves them as it needs.
#ifndef K57260_INTEGRITY_TESTING_EXERCISE_BOOKS_H_
#define K57260_INTEGRITY_TESTING_EXERCISE_BOOKS_H_

#include <cstdint>
#include <string>
#include <vector>

#include "core/lists.h"
#include "integrity/verifie_structure.h"
#include "questions/testing/exercise_testing.h"
#include "sim/excel/document.h"

namespace k57260::testing {

// The working names of the workbooks the check reads.
inline constexpr char kFacture[] = "Facture.xls";
inline constexpr char kReponses[] = "Réponses.xls";
inline constexpr char kFinance[] = "Finance.xls";

// Cell C70, which carries the marker note.
inline constexpr sx::CellRef kMarkerCell{70, 3};

// A worksheet whose C70 carries the marker note.
inline sx::SheetData MarkedSheet(std::string name) {
  sx::SheetData sheet = Sheet(std::move(name));
  sheet.cells[kMarkerCell].set_comment(
      sx::CellComment{"KAP", std::string(kMarkerNote)});
  return sheet;
}

// A sheet holding check boxes 1 to `count`.
inline sx::SheetData WithCheckBoxes(sx::SheetData sheet, int count) {
  for (int n = 1; n <= count; ++n) sheet.shapes.push_back(CheckBox(n));
  return sheet;
}

// The workbook under check of question `number`, untouched.
inline sx::WorkbookData ExerciseBook(int32_t number) {
  switch (number) {
    case 820:
      return Book({WithCheckBoxes(Sheet("réponses"), 4)});
    case 823:
      return Book(
          {MarkedSheet("importation"), WithCheckBoxes(Sheet("réponses"), 4)});
    case 803:
      return Book({MarkedSheet("facture"), MarkedSheet("remise"),
                   WithCheckBoxes(Sheet("réponses"), 5)});
    case 804:
    case 806:
      return Book({MarkedSheet("facture"), MarkedSheet("remise"),
                   WithCheckBoxes(Sheet("réponses"), 4)});
    case 805:
      return Book(
          {WithCheckBoxes(MarkedSheet("facture"), 6), MarkedSheet("remise")});
    case 815:
    case 817:
    case 822:
      return Book({WithCheckBoxes(Sheet("facture"), 6), MarkedSheet("remise")});
    case 811:
    case 812: {
      sx::SheetData facture = MarkedSheet("facture");
      facture.shapes.push_back(Picture("Picture 2", 120, 80));
      return Book({std::move(facture), MarkedSheet("remise")});
    }
    default:
      return Book({MarkedSheet("facture"), MarkedSheet("remise")});
  }
}

// The working name of the workbook the check reads for question `number`.
inline std::string BookUnderCheck(int32_t number) {
  if (number == 820) return kReponses;
  if (number == 823) return kFinance;
  return kFacture;
}

// The working files of question `number` that the check depends on: the
// exercise workbook first; for 820 the invoice, then the answer workbook.
inline std::vector<Fichier> WorkingFiles(int32_t number) {
  const std::string source = "05726" + std::to_string(number) + ".xls";
  if (number == 820)
    return {{source, kFacture, false}, {"15726820.xls", kReponses, false}};
  return {{source, BookUnderCheck(number), false}};
}

// The contents of working file `name` of question `number`: the workbook
// under check, or (820's invoice) a plain invoice.
inline sx::WorkbookData WorkingBook(int32_t number, const std::string& name) {
  return name == BookUnderCheck(number) ? ExerciseBook(number)
                                        : ExerciseBook(801);
}

}  // namespace k57260::testing

#endif  // K57260_INTEGRITY_TESTING_EXERCISE_BOOKS_H_
