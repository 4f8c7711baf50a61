#include "core/working_files.h"

#include <cctype>
#include <string>

#include "automation/strings.h"
#include "automation/trap.h"
#include "core/api.h"
#include "core/lists.h"
#include "excel/workbook.h"
#include "excel/workbooks.h"
#include "questions/question.h"
#include "win32/files.h"

namespace k57260 {

bool IsLearnerFolder(win32::FileSystem& files, const std::string& folder) {
  if (folder.empty() || !files.IsSeparator(folder.back())) return false;
  if (files.Separator() != '\\') return files.IsSeparator(folder.front());
  const bool drive = folder.size() >= 3 &&
                     std::isalpha(static_cast<unsigned char>(folder[0])) &&
                     folder[1] == ':' && files.IsSeparator(folder[2]);
  const bool network = folder.size() >= 2 && files.IsSeparator(folder[0]) &&
                       files.IsSeparator(folder[1]);
  return drive || network;
}
namespace {

using automation::Error;

const std::string& FolderOf(const ModuleState& state, const Fichier& entry) {
  return entry.Modele ? state.msPathModele : state.msPathDossier;
}

// Closes, without saving, the last open workbook named `name` (letter case
// ignored).
void CloseWorkbookNamed(ModuleState& state, const std::string& name) {
  const std::string wanted = automation::LCase(name);
  auto workbooks = [&] { return state.moApplication->App()->Workbooks(); };
  for (int32_t j = workbooks()->Count(); j >= 1; --j) {
    auto workbook = workbooks()->Item(automation::Variant(j));
    if (automation::LCase(workbook->Name()) == wanted) {
      workbook->Close(false);
      return;
    }
  }
}

}  // namespace

void Nettoyage(ModuleState& state, win32::Platform& platform) {
  automation::OnError(
      [&] {
        auto list = state.moQuestion->FichiersDeTravail();
        const int32_t n = list->count();
        for (int32_t i = 1; i <= n; ++i) {
          const Fichier entry = list->Item(i);
          CloseWorkbookNamed(state, entry.NomDest);
          // A working file that is already gone, or held by someone else, is no
          // reason to stop removing the others.
          const std::string path = FolderOf(state, entry) + entry.NomDest;
          automation::ResumeNext(
              [&] { platform.files.SetAttr(path, win32::kAttrNormal); });
          automation::ResumeNext([&] { platform.files.Kill(path); });
        }
      },
      [](const Error& e) { LeveErreur("Module", "Nettoyage", e); });
}

void Renomme(ModuleState& state, win32::Platform& platform) {
  automation::OnError(
      [&] {
        // Once the first learner-folder rename has been tried, the rest of the
        // call is best effort: a working name already taken keeps the old file,
        // and nothing after it is reported either. Deliberate: the exercise
        // goes on with what is in place.
        bool ignoring = false;
        auto run = [&](auto&& statement) {
          if (ignoring) {
            automation::ResumeNext(statement);
          } else {
            statement();
          }
        };
        auto list = state.moQuestion->FichiersDeTravail();
        const int32_t n = list->count();
        for (int32_t i = 1; i <= n; ++i) {
          Fichier entry;
          run([&] { entry = list->Item(i); });
          if (entry.NomSource.empty()) continue;
          const std::string& folder = FolderOf(state, entry);
          const std::string source = folder + entry.NomSource;
          run([&] { platform.files.SetAttr(source, win32::kAttrNormal); });
          if (!entry.Modele) ignoring = true;
          run([&] { platform.files.Rename(source, folder + entry.NomDest); });
        }
      },
      [](const Error& e) { LeveErreur("Module", "Renomme", e); });
}

}  // namespace k57260
