#include "core/working_files.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "application/testing/desktop_fixture.h"
#include "automation/error.h"
#include "automation/error_testing.h"
#include "core/api.h"
#include "core/testing/platform_doubles.h"
#include "excel/range.h"
#include "sim/excel/document.h"
#include "sim/excel/workbook.h"
#include "sim/files/file_system.h"
#include "sim/files/temp_folder.h"

namespace k57260 {
namespace {

using automation::Error;
using automation::ExpectRaises;
namespace errors = automation::errors;

class WorkingFilesTest : public testing::DesktopTest {
 protected:
  void SetUp() override {
    app_ = StartExcel();
    state_.msPathDossier = learner_.path();
    state_.msPathModele = templates_.path();
  }

  // Opens an in-memory workbook in the instance: from the file `path`, or, with
  // an empty path, under `name` only.
  void OpenWorkbook(const std::string& path, const std::string& name = {}) {
    sim::excel::WorkbookData data;
    data.sheets.push_back(sim::excel::SheetData{.name = "Feuil1"});
    app_->workbooks().OpenData(std::move(data), path, name);
  }
  std::vector<std::string> OpenWorkbookNames() {
    std::vector<std::string> names;
    for (const auto& book : app_->workbooks().list())
      names.push_back(book->Name());
    return names;
  }

  std::shared_ptr<sim::excel::SimApplication> app_;
  sim::files::TempFolder templates_{"k57260-templates-"};
};

// --- The learner folder

TEST(IsLearnerFolderTest, FullPathEndingWithASeparator_OnEachPlatform) {
  struct Case {
    char separator;
    std::string folder;
    bool learner_folder;
  };
  const std::vector<Case> cases = {
      {'/', "/home/eleve/", true},
      {'/', "/home/eleve", false},
      {'/', "", false},
      {'/', "eleve/", false},
      {'/', "./eleve/", false},
      {'/', "/", true},
      {'\\', "C:\\Eleve\\", true},
      {'\\', "c:/Eleve/", true},
      {'\\', "C:\\Eleve", false},
      {'\\', "C:Eleve\\", false},
      {'\\', "\\\\serveur\\eleves\\", true},
      {'\\', "\\Eleve\\", false},
      {'\\', "Eleve\\", false},
      {'\\', "..\\Eleve\\", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(1, c.separator) + " " + c.folder);
    ::testing::NiceMock<testing::MockFileSystem> files;
    ON_CALL(files, Separator()).WillByDefault(::testing::Return(c.separator));
    ON_CALL(files, IsSeparator(::testing::_))
        .WillByDefault([&](char ch) { return ch == c.separator || ch == '/'; });
    EXPECT_EQ(IsLearnerFolder(files, c.folder), c.learner_folder);
  }
}

// --- Nettoyage
// ----------------------------------------------------------------------

TEST_F(WorkingFilesTest, Nettoyage_WorkbookOpenInCapitals_ClosedThenDeleted) {
  SetQuestion({{"05726804.xls", "Facture.xls", false}});
  WriteFile(Learner("Facture.xls"), "exercice");
  OpenWorkbook("", "FACTURE.XLS");
  OpenWorkbook("", "Autre.xls");

  Nettoyage(state_, platform_);

  EXPECT_EQ(OpenWorkbookNames(), std::vector<std::string>{"Autre.xls"});
  EXPECT_FALSE(Exists(Learner("Facture.xls")));
}

TEST_F(WorkingFilesTest, Nettoyage_ChangedWorkbook_ClosedWithoutSaving) {
  SetQuestion({{"05726804.xls", "Facture.xls", false}});
  const std::string path = Learner("Facture.xls");
  WriteFile(path, "contenu d'origine");
  OpenWorkbook(path);
  app_->Range("A1")->SetValue(automation::Variant("modifié"));
  // The deletion fails, so that what closing left on disk can be read.
  desktop_.files().InjectFault(sim::files::FileOperation::kKill, path,
                               Error::PermissionDenied());

  Nettoyage(state_, platform_);

  EXPECT_TRUE(OpenWorkbookNames().empty());
  EXPECT_EQ(ReadFile(path), "contenu d'origine");
}

TEST_F(WorkingFilesTest, Nettoyage_WorkingFileEitherAttribute_Deleted) {
  for (bool read_only : {false, true}) {
    SCOPED_TRACE(read_only ? "read-only" : "normal");
    SetQuestion({{"05726804.xls", "Facture.xls", false}});
    WriteFile(Learner("Facture.xls"), "exercice");
    if (read_only) MakeReadOnly(Learner("Facture.xls"));

    Nettoyage(state_, platform_);

    EXPECT_FALSE(Exists(Learner("Facture.xls")));
  }
}

TEST_F(WorkingFilesTest, Nettoyage_EmptySourceName_StillClosedAndDeleted) {
  SetQuestion(
      {{"05726804.xls", "Facture.xls", false}, {"", "Stock.xls", false}});
  WriteFile(Learner("Facture.xls"), "exercice");
  WriteFile(Learner("Stock.xls"), "stock");
  OpenWorkbook(Learner("Stock.xls"));

  Nettoyage(state_, platform_);

  EXPECT_TRUE(OpenWorkbookNames().empty());
  EXPECT_FALSE(Exists(Learner("Facture.xls")));
  EXPECT_FALSE(Exists(Learner("Stock.xls")));
}

TEST_F(WorkingFilesTest, Nettoyage_WorkingFilesMissing_NothingRaised) {
  SetQuestion({{"05726804.xls", "Facture.xls", false},
               {"05726805.xls", "Modèle.xlt", true}});
  WriteFile(Learner("Autre.xls"), "autre");

  Nettoyage(state_, platform_);

  EXPECT_EQ(Listing(learner_.path()), std::vector<std::string>{"Autre.xls"});
}

TEST_F(WorkingFilesTest,
       Nettoyage_TemplateEntry_DeletedFromTemplatesFolderOnly) {
  SetQuestion({{"05726805.xlt", "Modèle.xlt", true}});
  WriteFile(templates_.path() + "Modèle.xlt", "modèle");
  WriteFile(Learner("Modèle.xlt"), "copie de l'élève");

  Nettoyage(state_, platform_);

  EXPECT_FALSE(Exists(templates_.path() + "Modèle.xlt"));
  EXPECT_EQ(ReadFile(Learner("Modèle.xlt")), "copie de l'élève");
}

TEST_F(WorkingFilesTest, Nettoyage_NoQuestion_Raises91) {
  ExpectRaises([&] { Nettoyage(state_, platform_); }, errors::kObjectNotSet,
               SourceText("Module", "Nettoyage", automation::kProjectName));
}

TEST_F(WorkingFilesTest, Nettoyage_ClosingFails_ReraisedAndFileKept) {
  SetQuestion({{"05726804.xls", "Facture.xls", false}});
  const std::string path = Learner("Facture.xls");
  WriteFile(path, "exercice");
  OpenWorkbook(path);
  app_->instance().FailMember("Workbook.Close",
                              sim::excel::MethodFailed("Close", "Workbook"));

  ExpectRaises([&] { Nettoyage(state_, platform_); },
               errors::kApplicationDefined,
               SourceText("Module", "Nettoyage", sim::excel::kExcelSource),
               "Method 'Close' of object 'Workbook' failed");
  EXPECT_TRUE(Exists(path));
}

// --- Renomme
// ------------------------------------------------------------------------

TEST_F(WorkingFilesTest, Renomme_SourcesPresent_RenamedAndOthersUntouched) {
  SetQuestion({{"05726804.xls", "Facture.xls", false},
               {"05726814.xls", "Stock.xls", false}});
  WriteFile(Learner("05726804.xls"), "facture");
  WriteFile(Learner("05726814.xls"), "stock");
  MakeReadOnly(Learner("05726814.xls"));
  WriteFile(Learner("05726899.xls"), "pas dans la liste");

  Renomme(state_, platform_);

  EXPECT_EQ(
      Listing(learner_.path()),
      (std::vector<std::string>{"05726899.xls", "Facture.xls", "Stock.xls"}));
  EXPECT_EQ(ReadFile(Learner("Facture.xls")), "facture");
  EXPECT_EQ(ReadFile(Learner("Stock.xls")), "stock");
  EXPECT_EQ(ReadFile(Learner("05726899.xls")), "pas dans la liste");
}

TEST_F(WorkingFilesTest, Renomme_FirstSourceMissing_Raises53) {
  SetQuestion({{"05726804.xls", "Facture.xls", false}});

  ExpectRaises([&] { Renomme(state_, platform_); }, errors::kFileNotFound,
               SourceText("Module", "Renomme", automation::kProjectName));
  EXPECT_TRUE(Listing(learner_.path()).empty());
}

TEST_F(WorkingFilesTest,
       Renomme_WorkingNameTaken_OldKeptAndLaterFailuresSkipped) {
  SetQuestion({{"05726804.xls", "Facture.xls", false},
               {"05726805.xls", "Absent.xls", false},
               {"05726806.xlt", "Modèle.xlt", true},
               {"05726807.xls", "Stock.xls", false}});
  WriteFile(Learner("05726804.xls"), "nouvelle");
  WriteFile(Learner("Facture.xls"), "ancienne");
  WriteFile(Learner("05726807.xls"), "stock");

  Renomme(state_, platform_);

  EXPECT_EQ(ReadFile(Learner("Facture.xls")), "ancienne");
  EXPECT_EQ(ReadFile(Learner("05726804.xls")), "nouvelle");
  EXPECT_FALSE(Exists(Learner("Absent.xls")));
  EXPECT_EQ(ReadFile(Learner("Stock.xls")), "stock");
}

TEST_F(WorkingFilesTest, Renomme_EmptySourceName_NotInstalled) {
  SetQuestion({{"", "Facture.xls", false}});

  Renomme(state_, platform_);

  EXPECT_TRUE(Listing(learner_.path()).empty());
}

TEST_F(WorkingFilesTest, Renomme_TemplateEntry_RenamedInTemplatesFolder) {
  SetQuestion({{"05726806.xlt", "Modèle.xlt", true}});
  WriteFile(templates_.path() + "05726806.xlt", "modèle");

  Renomme(state_, platform_);

  EXPECT_EQ(Listing(templates_.path()), std::vector<std::string>{"Modèle.xlt"});
  EXPECT_TRUE(Listing(learner_.path()).empty());
}

TEST_F(WorkingFilesTest, Renomme_TemplateFailureBeforeLearnerEntry_Reraised) {
  struct Case {
    const char* name;
    bool target_taken;
    int32_t number;
  };
  for (const Case& c :
       {Case{"source missing", false, errors::kFileNotFound},
        Case{"working name taken", true, errors::kFileAlreadyExists}}) {
    SCOPED_TRACE(c.name);
    SetQuestion({{"05726806.xlt", "Modèle.xlt", true},
                 {"05726804.xls", "Facture.xls", false}});
    WriteFile(Learner("05726804.xls"), "facture");
    if (c.target_taken) {
      WriteFile(templates_.path() + "05726806.xlt", "modèle");
      WriteFile(templates_.path() + "Modèle.xlt", "ancien");
    }

    ExpectRaises([&] { Renomme(state_, platform_); }, c.number,
                 SourceText("Module", "Renomme", automation::kProjectName));
    EXPECT_FALSE(Exists(Learner("Facture.xls")));
  }
}

TEST_F(WorkingFilesTest, Renomme_NoQuestion_Raises91) {
  ExpectRaises([&] { Renomme(state_, platform_); }, errors::kObjectNotSet,
               SourceText("Module", "Renomme", automation::kProjectName));
}

}  // namespace
}  // namespace k57260
