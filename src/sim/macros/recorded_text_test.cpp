/*
 * Feeds RecordedText whole statements and compares the whole returned text, so the tests pin what
 * is blanked as well as what must stay untouched. A table of input and output pairs covers the
 * forms a password can take, and a separate test checks where a syntax error is placed.
 */
#include "sim/macros/recorded_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sim/macros/syntax_error.h"

namespace sim::macros {
namespace {

TEST(RecordedTextTest, PasswordArguments_WrittenAsTheEmptyText) {
  struct Case {
    std::string statements;
    std::string recorded;
  };
  // Columns are counted in characters but the replacement works on bytes, so the row with é before
  // the password fails if the two are mixed up. In the With row the trailing comment goes too,
  // because the replaced span runs up to the newline token.
  const std::vector<Case> cases = {
      {"ActiveSheet.Protect \"pw\"", "ActiveSheet.Protect \"\""},
      {"ActiveWorkbook.Password = \"pw\"", "ActiveWorkbook.Password = \"\""},
      {"ActiveWorkbook.Protect \"pw\", True, True",
       "ActiveWorkbook.Protect \"\", True, True"},
      {"ActiveSheet.Unprotect(\"pw\")", "ActiveSheet.Unprotect(\"\")"},
      {"ActiveSheet.Protect Password:=\"pw\", DrawingObjects:=True",
       "ActiveSheet.Protect Password:=\"\", DrawingObjects:=True"},
      {"ActiveSheet.Protect DrawingObjects:=True, password:=\"pw\"",
       "ActiveSheet.Protect DrawingObjects:=True, password:=\"\""},
      // Whatever expression gives the password, and letter case ignored.
      {"activesheet.PROTECT \"p\" & Chr(119)  , True",
       "activesheet.PROTECT \"\"  , True"},
      {"With ActiveWorkbook\n  .WritePassword = \"pw\" ' kept secret\nEnd With",
       "With ActiveWorkbook\n  .WritePassword = \"\"\nEnd With"},
      {"ActiveWorkbook.SaveAs \"a.xls\", 1, \"pw\", \"wr\"",
       "ActiveWorkbook.SaveAs \"a.xls\", 1, \"\", \"\""},
      {"ActiveWorkbook.SaveAs \"a.xls\", WriteResPassword:=\"wr\"",
       "ActiveWorkbook.SaveAs \"a.xls\", WriteResPassword:=\"\""},
      {"Set b = Workbooks.Open(\"a.xls\", 0, False, 1, \"pw\")",
       "Set b = Workbooks.Open(\"a.xls\", 0, False, 1, \"\")"},
      {"If x Then ActiveSheet.Protect \"pw\" Else ActiveSheet.Unprotect \"pw\"",
       "If x Then ActiveSheet.Protect \"\" Else ActiveSheet.Unprotect \"\""},
      {"ActiveSheet.Protect \"pw\": Range(\"A1\").Value = \"pw\"",
       "ActiveSheet.Protect \"\": Range(\"A1\").Value = \"pw\""},
      {"ActiveSheet.Protect _\n  \"pw\", _\n  True",
       "ActiveSheet.Protect _\n  \"\", _\n  True"},
      {"Range(\"A1\").Value = \"é\": ActiveSheet.Protect \"mot dé passe\"",
       "Range(\"A1\").Value = \"é\": ActiveSheet.Protect \"\""},
      // A password inside another's argument goes with it.
      {"ActiveSheet.Protect Workbooks.Open(\"a\", 0, 0, 0, \"pw\").Name",
       "ActiveSheet.Protect \"\""},
      // Nothing else changes.
      {"ActiveSheet.Protect", "ActiveSheet.Protect"},
      {"Range(\"A1\").Value = \"Password\"",
       "Range(\"A1\").Value = \"Password\""},
      {"Password = \"a local variable\"", "Password = \"a local variable\""},
      {"Workbooks.Open \"a.xls\"", "Workbooks.Open \"a.xls\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.statements);
    // A SyntaxError is turned into a failure of its own row, so the remaining rows still run.
    try {
      EXPECT_EQ(RecordedText(c.statements), c.recorded);
    } catch (const SyntaxError& e) {
      ADD_FAILURE() << e.what();
    }
  }
}

TEST(RecordedTextTest, TextOutsideTheLanguage_SyntaxErrorInItsOwnLines) {
  try {
    RecordedText("x = 1\ny = (");
    ADD_FAILURE() << "accepted";
  } catch (const SyntaxError& e) {
    EXPECT_EQ(e.position(), (Position{2, 6})) << e.what();
  }
}

}  // namespace
}  // namespace sim::macros
