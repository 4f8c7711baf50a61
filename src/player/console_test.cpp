/*
 * Feeds typed lines to a console and compares what it writes to its two streams. Play covers the
 * common case: it starts a question, executes the lines, and returns the text of out_, while
 * messages are read from err_. Tests that need the return value of Start or Execute, or that call
 * LineTooLong or EndOfInput, build their own console. Each test gets a fresh session and empty
 * streams, but within one test the output accumulates, so several tests look for text in order.
 */
#include "player/console.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <sstream>
#include <string>

#include "player/scenario.h"
#include "sim/files/temp_folder.h"

namespace k57260::player {
namespace {

namespace fs = std::filesystem;

class PlayerConsoleTest : public ::testing::Test {
 protected:
  // Runs the lines after starting `question`; what the console printed.
  std::string Play(int32_t question, const std::vector<std::string>& lines,
                   bool json = false) {
    // The console lives only for this call, so its running state is copied into running_ before it
    // is destroyed; the session stays open to inspection by the test.
    Console console(session_, out_, err_, json);
    // The result is not looked at: a failed start would show up in err_.
    console.Start(question);
    for (const std::string& line : lines) console.Execute(line);
    running_ = console.running();
    return out_.str();
  }

  Session session_{{}};
  std::ostringstream out_;
  std::ostringstream err_;
  bool running_ = true;
};

// Box 1 alone is ticked, although the right answer is boxes 1 and 3, so the check gives code "B".
// The tick is made inside a With block, which works only if the macro's lines run together.
TEST_F(PlayerConsoleTest, Check_ResultsAndTheHostsText) {
  const std::string out =
      Play(804, {"ActiveWorkbook.Sheets(\"réponses\").Select", "macro",
                 "  With ActiveSheet.Shapes",
                 "    .Item(\"Case à cocher 1\").ControlFormat.Value = xlOn",
                 "  End With", "end macro", "check"});
  EXPECT_NE(out.find("ErreurGenerale False\nCauseErreur    \"B\"\n"
                     "BravoNuance    False\n"
                     "The ticked boxes are not the right answer. A later "
                     "check that finds the work right leaves this code as it "
                     "is: type next 804 to start the exercise afresh.\n"),
            std::string::npos)
      << out;
  // An empty error stream shows that the statements and the macro block all ran.
  EXPECT_EQ(err_.str(), "");
}

// Results are never cleared: the right answer after a fault still reads as
// the fault, which the text announces, and only a fresh start shows success.
TEST_F(PlayerConsoleTest, RetryAfterAFault_CodeStaysUntilTheNextStart) {
  const std::string tick =
      "ActiveWorkbook.Sheets(\"réponses\").Shapes(\"Case à cocher 1\")."
      "ControlFormat.Value = xlOn";
  const std::string tick3 =
      "ActiveWorkbook.Sheets(\"réponses\").Shapes(\"Case à cocher 3\")."
      "ControlFormat.Value = xlOn";
  // The first check finds no tick and gives "A"; the second still gives "A" with both boxes
  // ticked; after next 804 the same ticks give an empty code.
  const std::string out =
      Play(804, {"check", tick, tick3, "check", "next 804", tick, tick3,
                 "check"});
  const std::string fault =
      "CauseErreur    \"A\"\nBravoNuance    False\nNo box is ticked: tick "
      "the boxes of the right answers. A later check that finds the work "
      "right leaves this code as it is: type next 804 to start the exercise "
      "afresh.\n";
  const size_t first = out.find(fault);
  ASSERT_NE(first, std::string::npos) << out;
  // Searching from first + 1 makes this a second occurrence; from first it would find the same
  // text again. The success text is then searched from second, so it must come after both faults.
  const size_t second = out.find(fault, first + 1);
  ASSERT_NE(second, std::string::npos) << out;
  EXPECT_NE(out.find("CauseErreur    \"\"\nBravoNuance    False\n"
                     "Right: the answer is boxes 1 and 3.\n",
                     second),
            std::string::npos)
      << out;
  EXPECT_EQ(err_.str(), "");
}

TEST_F(PlayerConsoleTest, Json_ResultsAndErrorsAsObjects) {
  const std::string out = Play(804, {"check", "close", "close"}, true);
  // Comparing the whole output also shows that JSON mode prints no greeting and that the first
  // close prints nothing. The second close raises 91, which goes to the result stream as an
  // object, with the line breaks of its source escaped so that it stays on one line.
  EXPECT_EQ(out,
            "{\"question\":804,\"ErreurGenerale\":false,\"CauseErreur\":\"A\","
            "\"BravoNuance\":false,\"text\":\"No box is ticked: tick the boxes "
            "of the right answers. A later check that finds the work right "
            "leaves this code as it is: type next 804 to start the exercise "
            "afresh.\"}\n"
            "{\"error\":{\"number\":91,\"source\":\"DLL K57260 - CLASSE "
            "Module\\n\\r - SERVICE Nettoyage - OBJET K57260\","
            "\"description\":\"Object variable or With block variable not "
            "set\"}}\n");
}

TEST_F(PlayerConsoleTest, Lines_ValuesFilesNextAndQuit) {
  const std::string out =
      Play(804, {"? ActiveWorkbook.Sheets.Count", "? ActiveSheet.Name", "files",
                 "close", "files", "next 805", "? ActiveWorkbook.Sheets.Count",
                 "quit"});
  // The pieces are matched as one run of text: close removes Facture.xls and prints nothing
  // itself, so the second listing follows the first directly.
  EXPECT_NE(out.find("Long 3\n\"facture\"\nFacture.xls\n"
                     "(the learner folder is empty)\n"
                     "Question 805 started in "),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("Long 2\n"), std::string::npos) << out;
  EXPECT_FALSE(running_);
  // Quitting has also let the spreadsheet application go.
  EXPECT_EQ(session_.Excel(), nullptr);
}

TEST_F(PlayerConsoleTest, Mistakes_ToldWithoutEndingTheSession) {
  Play(804, {"next", "next 80x", "Range(\"A1\").Value =", "ui jump", "?",
             "Sheets(\"absente\").Select"});
  // One message per mistake, in the order typed. The statement Range("A1").Value = is 19
  // characters long, so column 20 is the place just after its end, where the expression is
  // missing.
  EXPECT_EQ(err_.str(),
            "usage: next <question number>\n"
            "usage: next <question number>\n"
            "line 1, column 20: expected an expression\n"
            "unknown action 'jump'\n"
            "'?' needs an expression\n"
            "error 9\n"
            "  source:      \"Microsoft Office Excel\"\n"
            "  description: Subscript out of range\n");
  EXPECT_TRUE(running_);
}

// A start that fails is told and the session goes on; Start says so, for the
// program's exit status.
TEST_F(PlayerConsoleTest, Start_Fails_ToldAndTheSessionGoesOn) {
  struct Case {
    const char* name;
    int32_t question;
    std::function<void(const std::string& learner_folder)> arrange;
    const char* told;
  };
  // Each case prepares the learner folder, then names a piece of text the error stream must
  // contain.
  const Case cases[] = {
      {"a number without a question", 9999, [](const std::string&) {},
       "error 91\n"},
      {"the source file cannot be laid", 804,
       [](const std::string& folder) {
         // A folder bearing the source file's name, and not empty, stands where the file has to
         // go, so the file cannot be put in its place.
         fs::create_directories(folder + "05726804.xls/inside");
       },
       "05726804.xls"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Declared before the session, so the folder outlives it.
    sim::files::TempFolder learner("k57260-learner-");
    c.arrange(learner.path());
    Session session({.learner_folder = learner.path()});
    std::ostringstream out, err;
    Console console(session, out, err, false);
    EXPECT_FALSE(console.Start(c.question));
    EXPECT_NE(err.str().find(c.told), std::string::npos) << err.str();
    // The same console goes on after the failure: it carries out a command, then starts another
    // question.
    EXPECT_TRUE(console.Execute("files"));
    EXPECT_TRUE(console.Start(805));
  }
}

// The learner folder removed under the session: `files` tells so, and the
// session goes on.
TEST_F(PlayerConsoleTest, Files_LearnerFolderGone_ToldAndTheSessionGoesOn) {
  Console console(session_, out_, err_, false);
  ASSERT_TRUE(console.Start(804));
  fs::remove_all(session_.LearnerFolder());

  EXPECT_TRUE(console.Execute("files"));
  // rfind with position 0 tests for a prefix. What follows is the system's own message, which
  // differs between platforms and is not compared.
  EXPECT_EQ(err_.str().rfind("cannot list the learner folder " +
                                 session_.LearnerFolder() + ": ",
                             0),
            0u)
      << err_.str();
  EXPECT_TRUE(console.Execute("? 1 + 1"));
  EXPECT_NE(out_.str().find("Integer 2\n"), std::string::npos) << out_.str();
}

// Input is bounded, a line by the reader (which tells the console), a macro
// block by the console: endless input would exhaust the memory.
TEST_F(PlayerConsoleTest, LongInput_RefusedAndTheSessionGoesOn) {
  Console console(session_, out_, err_, false);
  ASSERT_TRUE(console.Start(809));
  // Outside a block just the one line is refused; the same call inside a block, below, drops the
  // block as well.
  console.LineTooLong();
  console.Execute("macro");
  console.Execute("Range(\"Z98\").Value = 1");
  console.LineTooLong();
  console.Execute("Range(\"Z99\").Value = 2");  // ignored, as the whole block
  console.Execute("end macro");
  // Neither cell was written, not even Z98, whose line came before the refusal, so the joined text
  // is the bar alone.
  console.Execute("? Range(\"Z98\").Value & Range(\"Z99\").Value & \"|\"");
  console.Execute("macro");
  // With its line break, each line adds 65536 bytes. Sixteen of them fill the 1048576 bytes
  // exactly, and the seventeenth, the loop's last, gets the block refused.
  const std::string line(kMaxLineBytes - 1, ' ');
  for (size_t i = 0; i <= kMaxScenarioFileBytes / kMaxLineBytes; ++i)
    console.Execute(line);
  console.Execute("end macro");
  EXPECT_TRUE(console.Execute("? 5"));
  EXPECT_EQ(err_.str(),
            "a line longer than 65536 bytes is refused\n"
            "a line longer than 65536 bytes is refused, and so is the macro "
            "block: the block's lines up to 'end macro' are ignored\n"
            "a macro block longer than 1048576 bytes is refused: the block's "
            "lines up to 'end macro' are ignored\n");
  // The two values stand next to each other, so nothing was printed for the refused blocks.
  EXPECT_NE(out_.str().find("\"|\"\nInteger 5\n"), std::string::npos)
      << out_.str();
}

TEST_F(PlayerConsoleTest, EndOfInput_QuitsAsTheHostDoes) {
  Console console(session_, out_, err_, false);
  console.Start(804);
  console.EndOfInput();
  EXPECT_FALSE(console.running());
  EXPECT_EQ(session_.Excel(), nullptr);
}

}  // namespace
}  // namespace k57260::player
