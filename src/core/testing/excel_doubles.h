// Test doubles of the spreadsheet object model (for tests only): gmock mocks of
// the application and of a workbook, for tests that give each member the
// behaviour they need.
#ifndef K57260_CORE_TESTING_EXCEL_DOUBLES_H_
#define K57260_CORE_TESTING_EXCEL_DOUBLES_H_

#include <gmock/gmock.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "automation/object.h"
#include "excel/application.h"
#include "excel/workbook.h"

namespace k57260::testing {

// Stands in for the application and workbook objects, so code that walks the object model can run
// without a spreadsheet. A test links the mocks by hand: an application getter returns a Ref that
// leads to a workbook mock, whose getters lead on to sheets. No state is kept behind the members,
// so a setter call never changes what its getter returns. Outside a strict wrapper, a call with no
// expectation only warns and yields the return type's default value.
class MockApplication : public excel::Application {
 public:
  template <class T>
  using R = automation::Ref<T>;

  // CloseWorkbookNamed goes through App() and Workbooks() afresh for the count and for each item:
  // two open workbooks with no match make three calls, so a once-only expectation is too few.
  MOCK_METHOD(R<excel::Application>, App, (), (override));
  MOCK_METHOD(R<excel::Workbook>, ActiveWorkbook, (), (override));
  MOCK_METHOD(R<excel::Worksheet>, ActiveSheet, (), (override));
  MOCK_METHOD(R<excel::Range>, ActiveCell, (), (override));
  MOCK_METHOD(R<excel::Window>, ActiveWindow, (), (override));
  MOCK_METHOD(R<excel::Selection>, Selection, (), (override));
  MOCK_METHOD(R<excel::Range>, Range, (const std::string&), (override));
  MOCK_METHOD(R<excel::Range>, Cells, (), (override));
  MOCK_METHOD(R<excel::Sheets>, Sheets, (), (override));
  MOCK_METHOD(R<excel::Workbooks>, Workbooks, (), (override));
  MOCK_METHOD(R<excel::Windows>, Windows, (), (override));
  MOCK_METHOD(R<excel::CommandBars>, CommandBars, (), (override));
  // Arguments arrive as one vector, so an expectation matches the whole list with a container
  // matcher.
  MOCK_METHOD(automation::Variant, Run,
              (const std::string&, const std::vector<automation::Variant>&),
              (override));
  MOCK_METHOD(void, Quit, (), (override));
  MOCK_METHOD(bool, Visible, (), (override));
  MOCK_METHOD(void, SetVisible, (bool), (override));
  MOCK_METHOD(std::string, TemplatesPath, (), (override));
  MOCK_METHOD(bool, DisplayFullScreen, (), (override));
  MOCK_METHOD(void, SetDisplayFullScreen, (bool), (override));
  MOCK_METHOD(bool, ShowToolTips, (), (override));
  MOCK_METHOD(void, SetShowToolTips, (bool), (override));
  MOCK_METHOD(int32_t, DisplayCommentIndicator, (), (override));
  MOCK_METHOD(void, SetDisplayCommentIndicator, (int32_t), (override));
  MOCK_METHOD(bool, ShowStartupDialog, (), (override));
  MOCK_METHOD(void, SetShowStartupDialog, (bool), (override));
  MOCK_METHOD(R<excel::SpellingOptions>, SpellingOptions, (), (override));
  MOCK_METHOD(R<excel::Watches>, Watches, (), (override));
};

class MockWorkbook : public excel::Workbook {
 public:
  template <class T>
  using R = automation::Ref<T>;

  // CloseWorkbookNamed lower-cases this before comparing, so "Book.XLS" matches "book.xls".
  MOCK_METHOD(std::string, Name, (), (override));
  MOCK_METHOD(void, Activate, (), (override));
  // Nettoyage passes false, which arrives as an optional holding false; an expectation of
  // Close(false) does not match an empty optional.
  MOCK_METHOD(void, Close, (std::optional<bool>), (override));
  MOCK_METHOD(void, SaveAs, (const std::string&), (override));
  // Independent of the application's ActiveSheet; a test whose code reads both must make them
  // agree.
  MOCK_METHOD(R<excel::Worksheet>, ActiveSheet, (), (override));
  MOCK_METHOD(R<excel::Sheets>, Sheets, (), (override));
  MOCK_METHOD(R<excel::Sheets>, Worksheets, (), (override));
  MOCK_METHOD(bool, HasPassword, (), (override));
  MOCK_METHOD(bool, MultiUserEditing, (), (override));
  MOCK_METHOD(bool, ProtectStructure, (), (override));
  MOCK_METHOD(bool, ListChangesOnNewSheet, (), (override));
  MOCK_METHOD(void, SetListChangesOnNewSheet, (bool), (override));
  MOCK_METHOD(R<excel::CustomDocumentProperties>, CustomDocumentProperties, (),
              (override));
};

}  // namespace k57260::testing

#endif  // K57260_CORE_TESTING_EXCEL_DOUBLES_H_
