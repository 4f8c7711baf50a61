// The exercise files of the course, read as the simulated spreadsheet reads
// them: each workbook opens, has the sheets, marker notes and drawing objects
// that the module's integrity check expects of its exercise, and starts in the
// state its question's check needs (boxes clear, answer not yet given). The
// companion files (dictionary, letter, page of values) are well-formed text.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "automation/strings.h"
#include "automation/variant.h"
#include "sim/excel/document.h"
#include "sim/workbook_file/format.h"
#include "sim/workbook_file/workbook_file.h"
#include "sim/workbook_file/workbook_file_testing.h"

namespace sim::workbook_file {
namespace {

namespace fs = std::filesystem;
using automation::Variant;
using excel::SheetData;
using excel::WorkbookData;
using testing::Ref;

// Ends with a slash because file names are appended directly. The source directory is a macro that
// the build has to define.
const std::string kCourse = std::string(K57260_SOURCE_DIR) + "/course/";
// Compared as a whole with the note's text, so a changed space or accent in a workbook fails the
// structure test.
constexpr char kMarker[] = "Ne pas supprimer ce commentaire. Merci !";
// This workbook has to open like the others but needs no entry in Structures().
constexpr char kMacroWorkbook[] = "X57260.xls";

// A file that cannot be opened is recorded as a failure and the function still returns, with empty
// text. Binary mode keeps carriage returns, which the dictionary test looks for.
std::string ReadText(const std::string& name) {
  std::ifstream in(kCourse + name, std::ios::binary);
  EXPECT_TRUE(in) << name;
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

// The course workbook `name`, read once for all tests.
const WorkbookData& Workbook(const std::string& name) {
  // References into a std::map survive later insertions, so a caller may keep one workbook while
  // another is loaded. When Read throws, nothing is stored and the next call tries again.
  static std::map<std::string, WorkbookData> read;
  auto found = read.find(name);
  if (found == read.end())
    found = read.emplace(name, Read(kCourse + name)).first;
  return found->second;
}

// Matches the exact name, case and accents included. The pointer refers into `book`, and a missing
// sheet gives nullptr, so callers check it before use.
const SheetData* FindSheet(const WorkbookData& book, const std::string& name) {
  for (const SheetData& sheet : book.sheets) {
    if (sheet.name == name) return &sheet;
  }
  return nullptr;
}

// Returns nullptr for a cell the sheet does not store. Callers that have to tell a missing cell
// from a blank one use this and not TextOf.
const excel::Cell* FindCell(const SheetData& sheet, std::string_view address) {
  auto found = sheet.cells.find(Ref(address));
  return found == sheet.cells.end() ? nullptr : &found->second;
}

// The cell's value as a string, numbers as their digits (as the questions
// compare them); "" for a missing cell.
std::string TextOf(const SheetData& sheet, std::string_view address) {
  const excel::Cell* cell = FindCell(sheet, address);
  return cell == nullptr ? "" : automation::CStr(cell->value);
}

// The sheet's drawing objects of one kind.
std::vector<const excel::ShapeData*> ShapesOfKind(const SheetData& sheet,
                                                  excel::ShapeKind kind) {
  // Holds pointers into the sheet, in its own order, so the sheet must outlive the result.
  std::vector<const excel::ShapeData*> found;
  for (const excel::ShapeData& shape : sheet.shapes) {
    if (shape.kind == kind) found.push_back(&shape);
  }
  return found;
}

// What the integrity check and the check-box questions expect of a workbook.
struct Structure {
  // The counts in `shape_counts` cover shapes of every kind on a sheet, and sheets not listed
  // there are not counted. With `boxes` left at 0 the check-box test skips the workbook.
  std::string file;
  std::vector<std::string> sheets;  // in tab order
  std::vector<std::string> marked;  // sheets with the marker note on C70
  std::map<std::string, int> shape_counts;
  std::string answer_sheet;  // the sheet of the check boxes, if any
  int boxes = 0;
};

// The first list is the tab order and the second the sheets with a marker note. The remaining
// fields keep their defaults, so neither shapes nor boxes are checked.
Structure Invoice(std::string file) {
  return {std::move(file), {"facture", "remise"}, {"facture", "remise"}};
}

// The total is the boxes plus one label with the question, so 4 boxes make 5 shapes. The check-box
// test requires at least one label, which uses up the one extra shape.
Structure AnsweredOnThirdSheet(std::string file, int boxes) {
  return {std::move(file),
          {"facture", "remise", "réponses"},
          {"facture", "remise"},
          {{"réponses", boxes + 1}},
          "réponses",
          boxes};
}

// The boxes, a frame, the question and the logo on the invoice; the check of
// these questions reads the marker note of the second sheet only.
Structure AnsweredOnInvoice(std::string file, std::vector<std::string> marked) {
  // The 6 shapes are 3 boxes plus the frame, the question and the logo. `marked` varies because
  // some of these workbooks are checked for the note on "remise" alone.
  return {std::move(file),   {"facture", "remise"},
          std::move(marked), {{"facture", 6}},
          "facture",         3};
}

// Built on first use, so it does not depend on the order in which globals are initialised. A new
// course workbook needs an entry here, or the first test reports it.
const std::vector<Structure>& Structures() {
  static const std::vector<Structure> structures = {
      Invoice("05726801.xls"),
      Invoice("05726802.xls"),
      AnsweredOnThirdSheet("05726803.xls", 4),
      AnsweredOnThirdSheet("05726804.xls", 3),
      AnsweredOnInvoice("05726805.xls", {"facture", "remise"}),
      AnsweredOnThirdSheet("05726806.xls", 3),
      Invoice("05726807.xls"),
      Invoice("05726808.xls"),
      Invoice("05726809.xls"),
      Invoice("05726810.xls"),
      Invoice("05726811.xls"),
      Invoice("05726812.xls"),
      Invoice("05726813.xls"),
      Invoice("05726814.xls"),
      AnsweredOnInvoice("05726815.xls", {"remise"}),
      Invoice("05726816.xls"),
      AnsweredOnInvoice("05726817.xls", {"remise"}),
      Invoice("05726818.xls"),
      Invoice("05726819.xls"),
      Invoice("05726820.xls"),
      {"15726820.xls", {"réponses"}, {}, {{"réponses", 4}}, "réponses", 3},
      Invoice("05726821.xls"),
      Invoice("15726821.xls"),
      AnsweredOnInvoice("05726822.xls", {"remise"}),
      {"05726823.xls",
       {"importation", "réponses"},
       {"importation"},
       {{"réponses", 4}},
       "réponses",
       3},
  };
  return structures;
}

// Compares the folder with the table in both directions: a workbook on disk without an entry
// fails, and so does an entry without a workbook.
TEST(CourseFilesTest, EveryWorkbook_OpensAndHasItsStructure) {
  std::set<std::string> described;
  for (const Structure& s : Structures()) described.insert(s.file);
  std::set<std::string> present;
  for (const auto& entry : fs::directory_iterator(kCourse)) {
    const std::string name = entry.path().filename().string();
    // The folder also holds the companion files, which have their own tests. The comparison is
    // case-sensitive, so ".XLS" would be passed over.
    if (entry.path().extension() != ".xls") continue;
    present.insert(name);
    SCOPED_TRACE(name);
    // A workbook that fails to load is reported and the loop goes on to the next. One that loads
    // stays in the cache for the other tests.
    EXPECT_NO_THROW(Workbook(name));
    if (name != kMacroWorkbook) {
      EXPECT_TRUE(described.contains(name)) << "a workbook without structure";
    }
  }
  for (const std::string& name : described) {
    EXPECT_TRUE(present.contains(name)) << name << " is missing";
  }
}

TEST(CourseFilesTest, Structure_SheetsNotesAndShapes_AsTheIntegrityCheckWants) {
  for (const Structure& s : Structures()) {
    SCOPED_TRACE(s.file);
    const WorkbookData& book = Workbook(s.file);
    std::vector<std::string> names;
    for (const SheetData& sheet : book.sheets) names.push_back(sheet.name);
    // Comparing whole lists catches a missing sheet, an extra one and a changed tab order at once.
    EXPECT_EQ(names, s.sheets);
    for (const std::string& name : s.marked) {
      SCOPED_TRACE(name);
      const SheetData* sheet = FindSheet(book, name);
      ASSERT_NE(sheet, nullptr);
      const excel::Cell* c70 = FindCell(*sheet, "C70");
      // The null test comes first, so the comment is not looked up on a missing cell. ASSERT ends
      // the whole test here, because the next line dereferences both.
      ASSERT_TRUE(c70 != nullptr && c70->comment().has_value());
      EXPECT_EQ(c70->comment()->text, kMarker);
    }
    for (const auto& [name, count] : s.shape_counts) {
      const SheetData* sheet = FindSheet(book, name);
      ASSERT_NE(sheet, nullptr) << name;
      EXPECT_EQ(static_cast<int>(sheet->shapes.size()), count) << name;
    }
  }
}

TEST(CourseFilesTest, CheckBoxes_NamedInOrderClearOnAProtectedSheet) {
  for (const Structure& s : Structures()) {
    if (s.boxes == 0) continue;
    SCOPED_TRACE(s.file);
    const WorkbookData& book = Workbook(s.file);
    const SheetData* sheet = FindSheet(book, s.answer_sheet);
    ASSERT_NE(sheet, nullptr);
    // The check unprotects and protects again without a password.
    EXPECT_TRUE(sheet->protected_contents);
    EXPECT_EQ(sheet->protection_password, "");
    const auto boxes = ShapesOfKind(*sheet, excel::ShapeKind::kCheckBox);
    ASSERT_EQ(static_cast<int>(boxes.size()), s.boxes);
    for (int i = 1; i <= s.boxes; ++i) {
      const std::string name = "Case à cocher " + std::to_string(i);
      SCOPED_TRACE(name);
      // Counts over all shapes, not just the boxes, so that a frame or label with the same name is
      // caught too: looking a box up by name must give one result. Numbering starts at 1.
      const auto named = std::count_if(
          sheet->shapes.begin(), sheet->shapes.end(),
          [&](const excel::ShapeData& shape) { return shape.name == name; });
      EXPECT_EQ(named, 1);
    }
    for (const excel::ShapeData* box : boxes) {
      SCOPED_TRACE(box->name);
      // The same value that format.cpp spells "Off"; "On" is 1.
      EXPECT_EQ(box->check_value, -4146);  // xlOff
      EXPECT_NE(box->text, "");            // the answer it stands for
      EXPECT_GT(box->width, 0);
      EXPECT_GT(box->height, 0);
    }
    // The question itself, on the sheet of its boxes.
    EXPECT_FALSE(ShapesOfKind(*sheet, excel::ShapeKind::kLabel).empty());
  }
}

// The right texts of the spelling exercise.
const std::vector<std::pair<std::string, std::string>>& SpelledLabels() {
  // Pairs of cell address and correct text. The starting-state check for the first workbook
  // requires each cell to differ from its text.
  static const std::vector<std::pair<std::string, std::string>> labels = {
      {"I14", "Prix total moyen"},
      {"I16", "Prix total minimum"},
      {"C36", "Pour vérification"}};
  return labels;
}

// What the cell-values exercise brings over from the second invoice.
const std::vector<std::pair<std::string, std::string>>& DeliveryEntries() {
  // One list serves both workbooks: 05726821.xls must not hold these entries yet and 15726821.xls
  // must hold them all. The comparison is exact, so the trailing space in the first entry counts.
  static const std::vector<std::pair<std::string, std::string>> entries = {
      {"D6", "Prix à la livraison "}, {"D7", "5100047195"}, {"D8", "59899999"}};
  return entries;
}

// Splits on whitespace. Runs of blanks count as one and blanks at the ends vanish, so a label that
// differs in spacing alone still gives the same words.
std::vector<std::string> Words(const std::string& text) {
  std::vector<std::string> words;
  std::istringstream in(text);
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

// Takes each line as it stands, without trimming. That works because the dictionary test refuses
// blank lines, spaces, tabs and carriage returns.
std::set<std::string> DictionaryWords() {
  std::set<std::string> words;
  std::istringstream in(ReadText("15726801.dic"));
  for (std::string line; std::getline(in, line);) words.insert(line);
  return words;
}

// `what` appears in the failure trace alone; `expect` does the checking. It returns void because
// gtest's ASSERT macros can be used only in functions that do.
struct StartingState {
  std::string file;
  std::string what;
  std::function<void(const WorkbookData&)> expect;
};

const std::vector<StartingState>& StartingStates() {
  static const std::vector<StartingState> states = {
      {"05726801.xls",
       "the three labels misspelt, the dictionary silent on them",
       [](const WorkbookData& book) {
         const std::set<std::string> dictionary = DictionaryWords();
         for (const auto& [address, right] : SpelledLabels()) {
           SCOPED_TRACE(address);
           const std::string text = TextOf(book.sheets[0], address);
           EXPECT_NE(text, right);
           const std::vector<std::string> right_words = Words(right);
           // Words that also occur in the right text are skipped, since the dictionary may well
           // contain those. What is left are the misspelt words, and the dictionary must have none
           // of them.
           for (const std::string& word : Words(text)) {
             if (std::find(right_words.begin(), right_words.end(), word) ==
                 right_words.end()) {
               EXPECT_FALSE(dictionary.contains(word)) << word;
             }
           }
           // Equal word counts mean the mistake lies inside the words: "Prix total moyen" must
           // still be three words, none dropped, split or joined.
           EXPECT_EQ(Words(text).size(), right_words.size()) << text;
         }
       }},
      {"05726802.xls", "item numbers 1 to 4 and the designation header",
       [](const WorkbookData& book) {
         // Indexing by position relies on the tab order that the structure test verifies, where
         // "facture" comes first.
         const SheetData& facture = book.sheets[0];
         EXPECT_EQ(TextOf(facture, "C11"), "1");
         EXPECT_EQ(TextOf(facture, "C12"), "2");
         EXPECT_EQ(TextOf(facture, "C13"), "3");
         EXPECT_EQ(TextOf(facture, "C14"), "4");
         EXPECT_EQ(TextOf(facture, "D11"), "désignation et réf.");
       }},
      {"05726807.xls", "values to watch in A3 and B3 of the discount sheet",
       [](const WorkbookData& book) {
         const SheetData* sheet = FindSheet(book, "remise");
         ASSERT_NE(sheet, nullptr);
         // Both conditions matter: the cell must be calculated by a formula, and its stored result
         // must be a number.
         for (const char* address : {"A3", "B3"}) {
           const excel::Cell* cell = FindCell(*sheet, address);
           ASSERT_NE(cell, nullptr) << address;
           EXPECT_TRUE(cell->value.IsNumeric()) << address;
           EXPECT_NE(cell->formula(), "") << address;
         }
       }},
      {"05726808.xls", "no hyperlink yet in A17 of the second sheet",
       [](const WorkbookData& book) {
         const excel::Cell* a17 = FindCell(book.sheets[1], "A17");
         // A cell that is not stored has no hyperlink either, so both cases pass. The comment
         // check on I12 below works in the same way.
         EXPECT_TRUE(a17 == nullptr || !a17->hyperlink().has_value());
       }},
      {"05726809.xls", "no comment yet on I12 of the first sheet",
       [](const WorkbookData& book) {
         const excel::Cell* i12 = FindCell(book.sheets[0], "I12");
         EXPECT_TRUE(i12 == nullptr || !i12->comment().has_value());
       }},
      {"05726810.xls", "no macro AEffacer yet",
       [](const WorkbookData& book) {
         // The code is lower-cased first because VBA names ignore case. The search covers the
         // whole module text, so a mention inside a comment would also count.
         for (const excel::MacroModule& module : book.modules) {
           EXPECT_EQ(automation::LCase(module.code).find("aeffacer"),
                     std::string::npos)
               << module.name;
         }
       }},
      {"05726813.xls", "every cell locked",
       [](const WorkbookData& book) {
         for (const SheetData& sheet : book.sheets) {
           // Looks at the recorded runs alone, so a sheet without lock runs passes.
           for (const excel::LockRun& run : sheet.lock_runs) {
             EXPECT_TRUE(run.locked) << sheet.name;
           }
         }
       }},
      {"05726814.xls", "no password",
       [](const WorkbookData& book) { EXPECT_EQ(book.password, ""); }},
      {"05726818.xls", "no property approuvé",
       [](const WorkbookData& book) {
         for (const excel::CustomProperty& property : book.custom_properties) {
           // The property name is lower-cased before the comparison, so "Approuvé" would be caught
           // as well.
           EXPECT_NE(automation::LCase(property.name), "approuvé");
         }
       }},
      {"05726819.xls", "not shared",
       [](const WorkbookData& book) { EXPECT_FALSE(book.shared); }},
      {"05726821.xls", "delivery entries not yet brought over",
       [](const WorkbookData& book) {
         EXPECT_FALSE(book.list_changes_on_new_sheet);
         for (const auto& [address, entry] : DeliveryEntries()) {
           EXPECT_NE(TextOf(book.sheets[0], address), entry) << address;
         }
       }},
      {"15726821.xls", "the delivery entries to bring over",
       [](const WorkbookData& book) {
         for (const auto& [address, entry] : DeliveryEntries()) {
           EXPECT_EQ(TextOf(book.sheets[0], address), entry) << address;
         }
       }},
  };
  return states;
}

TEST(CourseFilesTest, StartingState_NotYetTheAnswer) {
  for (const StartingState& state : StartingStates()) {
    // Names the file and the expected state, since a failure inside a lambda shows neither by
    // itself.
    SCOPED_TRACE(state.file + ": " + state.what);
    state.expect(Workbook(state.file));
  }
}

// The picture questions start from the logo as inserted.
TEST(CourseFilesTest, Picture_AsInserted) {
  for (const char* file : {"05726811.xls", "05726812.xls"}) {
    SCOPED_TRACE(file);
    const WorkbookData& book = Workbook(file);
    const SheetData* facture = FindSheet(book, "facture");
    ASSERT_NE(facture, nullptr);
    // The picture is looked up by name and its kind is checked afterwards, so another shape that
    // took over the name is reported as such.
    const auto found =
        std::find_if(facture->shapes.begin(), facture->shapes.end(),
                     [](const excel::ShapeData& shape) {
                       return shape.name == "Picture 2";
                     });
    ASSERT_NE(found, facture->shapes.end());
    EXPECT_EQ(found->kind, excel::ShapeKind::kPicture);
    // The width is the one property tested for being different; the rest must have exactly the
    // values given. 189.75 has an exact binary form, so the comparison needs no tolerance.
    EXPECT_NE(found->width, 189.75);
    EXPECT_EQ(found->rotation, 0);
    ASSERT_TRUE(found->picture.has_value());
    // 0.5 is the neutral setting for contrast and brightness in Office pictures, so neither has
    // been adjusted.
    EXPECT_EQ(found->picture->contrast, 0.5);
    EXPECT_EQ(found->picture->brightness, 0.5);
    EXPECT_EQ(found->picture->crop_left, 0);
    EXPECT_EQ(found->picture->crop_right, 0);
    EXPECT_EQ(found->picture->crop_top, 0);
    EXPECT_EQ(found->picture->crop_bottom, 0);
  }
}

TEST(CourseFilesTest, Dictionary_OneWordPerLine) {
  const std::string text = ReadText("15726801.dic");
  EXPECT_TRUE(IsValidUtf8(text));
  ASSERT_FALSE(text.empty());
  // The last word must end with a newline too. std::getline yields no extra empty line after it,
  // so the check for empty lines below still holds.
  EXPECT_EQ(text.back(), '\n');
  std::set<std::string> seen;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    SCOPED_TRACE(line);
    EXPECT_FALSE(line.empty());
    // A carriage return here means the file was saved with Windows line ends; it would otherwise
    // become part of every word read by DictionaryWords.
    EXPECT_EQ(line.find_first_of(" \t\r"), std::string::npos);
    // insert reports false for a word already in the set, which is how a duplicate shows. The
    // comparison is exact, so two spellings that differ in case count as two words.
    EXPECT_TRUE(seen.insert(line).second) << "twice";
  }
}

TEST(CourseFilesTest, Letter_RemindsOfTheInvoice) {
  const std::string letter = ReadText("15726808.doc");
  EXPECT_TRUE(IsValidUtf8(letter));
  const WorkbookData& book = Workbook("05726808.xls");
  const std::string number = TextOf(book.sheets[0], "F2");
  // Needed before the search: find succeeds at position 0 for an empty string, so a missing number
  // would let any letter pass.
  ASSERT_NE(number, "");
  EXPECT_NE(letter.find(number), std::string::npos);
}

TEST(CourseFilesTest, PageOfValues_IsAnHtmlTable) {
  const std::string page = ReadText("15726823.htm");
  EXPECT_TRUE(IsValidUtf8(page));
  // The declared character set has to agree with the bytes, which the line above checks as UTF-8.
  // These searches are case-sensitive.
  EXPECT_NE(page.find("charset=UTF-8"), std::string::npos);
  EXPECT_NE(page.find("<table"), std::string::npos);
  EXPECT_NE(page.find("</table>"), std::string::npos);
}

}  // namespace
}  // namespace sim::workbook_file
