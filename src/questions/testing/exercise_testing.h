// For tests only (it includes GoogleTest and the simulated desktop): a question
// started on the simulated desktop. An Exercise owns a desktop, a fresh learner
// folder and one spreadsheet instance; a test lays the exercise's workbooks in
// the folder as files, starts the question as the module does (created by the
// catalog, then Prepare), acts as the learner through the simulated application
// and asks for checks.
#ifndef K57260_QUESTIONS_TESTING_EXERCISE_TESTING_H_
#define K57260_QUESTIONS_TESTING_EXERCISE_TESTING_H_

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "automation/error.h"
#include "automation/error_testing.h"
#include "automation/object.h"
#include "core/api.h"
#include "questions/catalog.h"
#include "questions/question.h"
#include "sim/desktop/desktop.h"
#include "sim/excel/excel.h"
#include "sim/excel/shapes.h"
#include "sim/excel/workbook.h"
#include "sim/excel/worksheet.h"
#include "sim/files/temp_folder.h"
#include "sim/workbook_file/workbook_file.h"
#include "win32/platform.h"

namespace k57260::testing {

namespace sx = ::sim::excel;

// The source of the errors the simulated spreadsheet raises.
inline const std::string kExcelSource(sx::kExcelSource);

inline sx::SheetData Sheet(std::string name) {
  sx::SheetData sheet;
  sheet.name = std::move(name);
  return sheet;
}

inline sx::WorkbookData Book(std::vector<sx::SheetData> sheets) {
  sx::WorkbookData book;
  book.sheets = std::move(sheets);
  return book;
}

// Form check box `n`, named as a French spreadsheet names it, clear.
inline sx::ShapeData CheckBox(int n) {
  sx::ShapeData box;
  box.name = "Case à cocher " + std::to_string(n);
  box.kind = sx::ShapeKind::kCheckBox;
  box.left = 20;
  box.top = 20.0 * n;
  box.width = 90;
  box.height = 17;
  box.text = "Réponse " + std::to_string(n);
  return box;
}

// A picture as inserted: neutral contrast and brightness, not cropped or
// turned.
inline sx::ShapeData Picture(std::string name, double width, double height) {
  sx::ShapeData picture;
  picture.name = std::move(name);
  picture.kind = sx::ShapeKind::kPicture;
  picture.left = 300;
  picture.top = 10;
  picture.width = width;
  picture.height = height;
  picture.picture = sx::PictureSettings{};
  picture.picture->source = "logo.png";
  return picture;
}

// The error a question re-raises with its class name and `service`.
inline automation::Error Reraised(const automation::Error& e, int32_t number,
                                  std::string_view service) {
  return e.WithSource(
      SourceText(QuestionClassName(number), service, e.source()));
}

// One exercise on its own desktop; tests make one per case.
class Exercise {
 public:
  // `options` choose the spreadsheet instance's command bars.
  explicit Exercise(sx::ExcelOptions options = {})
      : excel(sx::StartExcel(desktop, options)) {}

  // The learner folder, ending with the separator.
  const std::string& Folder() const { return folder_.path(); }

  // Writes `book` as the file `name` of the learner folder, as the course lays
  // it there.
  void Lay(const std::string& name, const sx::WorkbookData& book) {
    sim::workbook_file::Save(book, Folder() + name);
  }

  // Creates question `number` as the module does and prepares it with the
  // learner folder and the templates folder.
  void Start(int32_t question_number) {
    number = question_number;
    question = CreateQuestion(platform, number);
    ASSERT_NE(question, nullptr);
    automation::Ref<excel::Application> app = excel;
    question->Prepare(app, Folder(), excel->TemplatesPath());
  }

  // Runs a check and returns the code the host reads.
  std::string Check() {
    question->TestePoint();
    return question->CauseErreur();
  }

  // An open workbook, one of its sheets and a drawing object, for the learner's
  // actions.
  std::shared_ptr<sx::SimWorkbook> Workbook(const std::string& name) {
    auto book = excel->workbooks().FindByName(name);
    EXPECT_NE(book, nullptr) << name;
    return book;
  }
  std::shared_ptr<sx::SimWorksheet> Worksheet(const std::string& book,
                                              const std::string& sheet) {
    auto found = Workbook(book)->FindSheet(sheet);
    EXPECT_NE(found, nullptr) << sheet;
    return found;
  }
  std::shared_ptr<sx::SimShape> Shape(const std::string& book,
                                      const std::string& sheet,
                                      const std::string& name) {
    return Worksheet(book, sheet)
        ->Shapes()
        ->Item(name)
        .As<sx::SimShape>()
        .shared();
  }
  // The learner goes to a sheet of a workbook.
  void GoTo(const std::string& book, const std::string& sheet) {
    Worksheet(book, sheet)->Activate();
  }
  std::string ActiveWorkbookName() { return excel->ActiveWorkbook()->Name(); }
  std::string ActiveSheetName() { return excel->ActiveSheet()->Name(); }

  sim::Desktop desktop;
  win32::Platform platform = desktop.platform();

 private:
  sim::files::TempFolder folder_{"k57260-questions-"};

 public:
  std::shared_ptr<sx::SimApplication> excel;
  std::shared_ptr<Question> question;
  int32_t number = 0;  // the question started
};

// Faults of the spreadsheet to inject into a check: the three numbers that mean
// the check broke down, then others.
inline std::vector<automation::Error> Faults() {
  return {
      automation::Error::TypeMismatch(kExcelSource),
      automation::Error::InvalidProcedureCall(kExcelSource),
      automation::Error::Overflow(kExcelSource),
      automation::Error::SubscriptOutOfRange(kExcelSource),
      automation::Error::ObjectNotSet(kExcelSource),
      automation::Error::ApplicationDefined(
          kExcelSource, "Application-defined or object-defined error"),
      automation::Error(
          automation::errors::kDisconnected, kExcelSource,
          "The object invoked has disconnected from its clients."),
  };
}

// Runs a check whose common handler receives `fault`: "AA" for 13, 5 and 6,
// otherwise the fault re-raised with the question's class name and
// "TestePoint".
inline void ExpectCommonHandler(Exercise& ex, const automation::Error& fault) {
  switch (fault.number()) {
    case automation::errors::kTypeMismatch:
    case automation::errors::kInvalidProcedureCall:
    case automation::errors::kOverflow:
      EXPECT_EQ(ex.Check(), "AA");
      break;
    default:
      automation::ExpectRaises([&] { ex.question->TestePoint(); },
                               Reraised(fault, ex.number, "TestePoint"));
  }
}

}  // namespace k57260::testing

#endif  // K57260_QUESTIONS_TESTING_EXERCISE_TESTING_H_
