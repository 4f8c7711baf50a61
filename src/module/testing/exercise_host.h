// For tests only (it includes the simulated desktop): the host's side of the
// exercises on a simulated desktop, for the robustness tests. An ExerciseHost
// owns a desktop, a learner folder, the file functions the component is given
// (counted, and able to fail at any operation), and the Module it creates with
// the question catalog; it lays the course's files as the training player does
// and carries the application reference and window handle between the host's
// calls. Everything is gone when the host goes.
#ifndef K57260_MODULE_TESTING_EXERCISE_HOST_H_
#define K57260_MODULE_TESTING_EXERCISE_HOST_H_

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "automation/error.h"
#include "automation/object.h"
#include "core/lists.h"
#include "module/module.h"
#include "questions/catalog.h"
#include "questions/question.h"
#include "sim/desktop/binary_folder.h"
#include "sim/desktop/desktop.h"
#include "sim/excel/excel.h"
#include "sim/files/temp_folder.h"
#include "win32/files.h"
#include "win32/platform.h"

namespace k57260::testing {

// The file functions of a platform, each operation numbered from 1 as it is
// made; one numbered operation can be made to fail.
class CountingFiles : public win32::FileSystem {
 public:
  explicit CountingFiles(win32::FileSystem& files) : files_(files) {}

  // The number of operations made so far.
  int64_t count() const { return count_; }
  // Each operation since the log was last cleared, as its name and path
  // ("Rename /learner/05726804.xls").
  const std::vector<std::string>& log() const { return log_; }
  void ClearLog() { log_.clear(); }
  // Operation `number` raises `error` instead of running; for
  // MakeSureDirectoryPathExists, which never raises, it returns 0.
  void FailOperation(int64_t number, automation::Error error);
  void ClearFaults() { fault_.reset(); }

  // Implementations of the FileSystem interface.
  void SetAttr(const std::string& path, int attributes) override;
  void Kill(const std::string& path) override;
  void Rename(const std::string& from, const std::string& to) override;
  std::string Dir(const std::string& path, int attributes) override;
  int32_t MakeSureDirectoryPathExists(const std::string& path) override;
  char Separator() override { return files_.Separator(); }
  bool IsSeparator(char c) override { return files_.IsSeparator(c); }

 private:
  // Logs the operation; true when it is the one to fail.
  bool Next(std::string_view operation, const std::string& path);

  struct Fault {
    int64_t number;
    automation::Error error;
  };

  win32::FileSystem& files_;
  int64_t count_ = 0;
  std::vector<std::string> log_;
  std::optional<Fault> fault_;
};

// What a file is: its bytes, its modification time and its permissions.
struct FileState {
  std::string content;
  std::filesystem::file_time_type modified;
  std::filesystem::perms permissions;
  bool operator==(const FileState&) const = default;
};
// For test messages: the size and permissions, not every byte.
inline void PrintTo(const FileState& f, std::ostream* os) {
  *os << f.content.size() << " bytes, permissions " << std::oct
      << static_cast<unsigned>(f.permissions) << std::dec;
}
// Every file under a folder, by its path relative to the folder.
using FolderSnapshot = std::map<std::string, FileState>;
FolderSnapshot Snapshot(const std::string& folder);
// `snapshot` without the files of these names at the folder's top level.
FolderSnapshot Without(FolderSnapshot snapshot,
                       const std::set<std::string>& names);

// One layer the error raiser put into an error's source text: the class and
// the procedure the error passed through.
struct Layer {
  std::string classe;
  std::string service;
  bool operator==(const Layer&) const = default;
};
// An error's source text taken apart: its layers, outermost first, and the
// source of the first raise.
struct ErrorTrace {
  std::vector<Layer> layers;
  std::string origin;
};
ErrorTrace TraceOf(const std::string& source);

// What the host got from one call: the automation error it raised, if any,
// and the results it reads afterwards (ErreurGenerale, and CauseErreur when
// it can be read).
struct Outcome {
  std::optional<automation::Error> error;
  bool erreur_generale = false;
  std::optional<std::string> cause;
};

class ExerciseHost {
 public:
  // Every spreadsheet instance the component starts is made with `excel`.
  explicit ExerciseHost(sim::excel::ExcelOptions excel = {});
  ExerciseHost(const ExerciseHost&) = delete;
  ExerciseHost& operator=(const ExerciseHost&) = delete;
  // The module's termination runs first, then the desktop ends.
  ~ExerciseHost();

  // The learner folder, ending with the separator.
  const std::string& Folder() const { return folder_.path(); }
  sim::Desktop& desktop() { return desktop_; }
  win32::Platform& platform() { return platform_; }
  CountingFiles& files() { return files_; }

  // Files of the learner's own that no exercise may touch: notes, a workbook,
  // a read-only letter, and a file under a working name in a sub-folder.
  void LayLearnerFiles();
  // Copies the source files of `question` from the course into `folder` (the
  // learner folder when omitted, ending with the separator), replacing earlier
  // copies, as the player does before each start.
  void LayExercise(int32_t question) { LayExercise(question, Folder()); }
  void LayExercise(int32_t question, const std::string& folder);
  // The working files `question` declares.
  std::vector<Fichier> ExerciseFiles(int32_t question);
  // The names its working files go by in the learner folder, source names and
  // working names both.
  std::set<std::string> WorkingNames(int32_t question);

  // A new Module with the question catalog on this host's platform; the one
  // before it, if any, is let go first (its termination runs). The host's
  // application reference and handle go back to Nothing and 0.
  Module& NewModule();
  // Lets the module go (its termination runs); nothing when there is none.
  void DropModule();
  Module& module() { return *module_; }

  // The host's calls with what the host holds between them; InitQuestion
  // passes the learner folder unless told another text.
  void InitQuestion(int32_t question) { InitQuestion(question, Folder()); }
  void InitQuestion(int32_t question, const std::string& folder);
  void TestePoint();
  void Fermer();
  void Quitter();
  // Runs one of the calls above and reads the results as the host does.
  Outcome Attempt(const std::function<void()>& call);
  automation::Ref<automation::Object>& application() { return application_; }
  int32_t& handle() { return handle_; }

  // Runs on every spreadsheet instance the component starts, before the
  // instance answers its first call.
  void OnExcelStarted(std::function<void(sim::excel::SimApplication&)> hook) {
    on_excel_started_ = std::move(hook);
  }
  // The spreadsheet instance started last; nullptr when it no longer exists.
  std::shared_ptr<sim::excel::SimApplication> Excel() {
    return last_excel_.lock();
  }
  // Every running spreadsheet instance ends, as when the learner's machine
  // closes them, releasing the files they hold.
  void EndInstances();

 private:
  sim::Desktop desktop_;
  sim::files::TempFolder folder_{"k57260-robust-"};
  CountingFiles files_{desktop_.files()};
  win32::Platform platform_;
  std::unique_ptr<Module> module_;
  automation::Ref<automation::Object> application_;
  int32_t handle_ = 0;
  std::function<void(sim::excel::SimApplication&)> on_excel_started_;
  std::weak_ptr<sim::excel::SimApplication> last_excel_;
};

// Implementation.

inline void CountingFiles::FailOperation(int64_t number,
                                         automation::Error error) {
  fault_ = Fault{number, std::move(error)};
}

inline bool CountingFiles::Next(std::string_view operation,
                                const std::string& path) {
  ++count_;
  log_.push_back(std::string(operation) + " " + path);
  return fault_ && fault_->number == count_;
}

inline void CountingFiles::SetAttr(const std::string& path, int attributes) {
  if (Next("SetAttr", path)) throw fault_->error;
  files_.SetAttr(path, attributes);
}

inline void CountingFiles::Kill(const std::string& path) {
  if (Next("Kill", path)) throw fault_->error;
  files_.Kill(path);
}

inline void CountingFiles::Rename(const std::string& from,
                                  const std::string& to) {
  if (Next("Rename", from)) throw fault_->error;
  files_.Rename(from, to);
}

inline std::string CountingFiles::Dir(const std::string& path, int attributes) {
  if (Next("Dir", path)) throw fault_->error;
  return files_.Dir(path, attributes);
}

inline int32_t CountingFiles::MakeSureDirectoryPathExists(
    const std::string& path) {
  if (Next("MakeSureDirectoryPathExists", path)) return 0;
  return files_.MakeSureDirectoryPathExists(path);
}

inline FolderSnapshot Snapshot(const std::string& folder) {
  namespace fs = std::filesystem;
  FolderSnapshot snapshot;
  for (const fs::directory_entry& entry :
       fs::recursive_directory_iterator(folder)) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    snapshot[fs::relative(entry.path(), folder).string()] = FileState{
        content.str(), entry.last_write_time(), entry.status().permissions()};
  }
  return snapshot;
}

inline FolderSnapshot Without(FolderSnapshot snapshot,
                              const std::set<std::string>& names) {
  for (const std::string& name : names) snapshot.erase(name);
  return snapshot;
}

inline std::vector<Fichier> ExerciseHost::ExerciseFiles(int32_t question) {
  std::vector<Fichier> files;
  const std::shared_ptr<Question> q = CreateQuestion(platform_, question);
  if (!q) return files;
  const automation::Ref<FichiersDeTravail> list = q->FichiersDeTravail();
  for (int32_t i = 1; i <= list->count(); ++i) files.push_back(list->Item(i));
  return files;
}

inline std::set<std::string> ExerciseHost::WorkingNames(int32_t question) {
  std::set<std::string> names;
  for (const Fichier& f : ExerciseFiles(question)) {
    if (!f.NomSource.empty()) names.insert(f.NomSource);
    names.insert(f.NomDest);
  }
  return names;
}

inline ErrorTrace TraceOf(const std::string& source) {
  constexpr std::string_view kClasse = "DLL K57260 - CLASSE ";
  constexpr std::string_view kService = "\n\r - SERVICE ";
  constexpr std::string_view kObjet = " - OBJET ";
  ErrorTrace trace;
  std::string_view rest = source;
  // A text that only starts like a layer is the origin, whole.
  while (rest.starts_with(kClasse)) {
    const size_t service = rest.find(kService, kClasse.size());
    if (service == std::string_view::npos) break;
    const size_t objet = rest.find(kObjet, service + kService.size());
    if (objet == std::string_view::npos) break;
    const size_t name = service + kService.size();
    trace.layers.push_back(
        {std::string(rest.substr(kClasse.size(), service - kClasse.size())),
         std::string(rest.substr(name, objet - name))});
    rest.remove_prefix(objet + kObjet.size());
  }
  trace.origin = std::string(rest);
  return trace;
}

inline ExerciseHost::ExerciseHost(sim::excel::ExcelOptions excel)
    : platform_{desktop_.objects(),
                desktop_.windows(),
                desktop_.windows(),
                desktop_.messages(),
                files_,
                sim::BinaryFolder()} {
  // The spreadsheet class as the desktop registers it, with the test's hook
  // on every instance before its first call.
  desktop_.objects().Register(
      std::string(::excel::kApplicationClass), [this, excel] {
        std::shared_ptr<sim::excel::SimApplication> app =
            sim::excel::StartExcel(desktop_, excel);
        last_excel_ = app;
        if (on_excel_started_) on_excel_started_(*app);
        return automation::Ref<automation::Object>(app);
      });
}

inline ExerciseHost::~ExerciseHost() {
  DropModule();
  application_.Reset();
}

inline void ExerciseHost::LayLearnerFiles() {
  namespace fs = std::filesystem;
  auto write = [&](const std::string& name, const std::string& content) {
    fs::create_directories(fs::path(Folder() + name).parent_path());
    std::ofstream(Folder() + name, std::ios::binary) << content;
  };
  write("Mes notes.txt", "Relire la facture avant vendredi.\n");
  fs::copy_file(K57260_SOURCE_DIR "/course/05726804.xls",
                Folder() + "Budget 2003.xls");
  write("Lettre.doc", "Madame, Monsieur,\n");
  fs::permissions(Folder() + "Lettre.doc", fs::perms::owner_write,
                  fs::perm_options::remove);
  write("Archives/Facture.xls", "l'ancienne facture\n");
}

inline void ExerciseHost::LayExercise(int32_t question,
                                      const std::string& folder) {
  namespace fs = std::filesystem;
  for (const Fichier& f : ExerciseFiles(question)) {
    if (f.NomSource.empty() || f.Modele) continue;
    const std::string to = folder + f.NomSource;
    std::error_code ignored;
    fs::permissions(to, fs::perms::owner_write, fs::perm_options::add, ignored);
    fs::copy_file(K57260_SOURCE_DIR "/course/" + f.NomSource, to,
                  fs::copy_options::overwrite_existing);
  }
}

inline Module& ExerciseHost::NewModule() {
  DropModule();
  application_.Reset();
  handle_ = 0;
  module_ = std::make_unique<Module>(platform_, [this](int32_t number) {
    return CreateQuestion(platform_, number);
  });
  return *module_;
}

inline void ExerciseHost::DropModule() { module_.reset(); }

inline void ExerciseHost::InitQuestion(int32_t question,
                                       const std::string& folder) {
  module_->InitQuestion(question, folder, application_, handle_);
}

inline void ExerciseHost::TestePoint() { module_->TestePoint(); }

inline void ExerciseHost::Fermer() { module_->Fermer(); }

inline void ExerciseHost::Quitter() { module_->Quitter(application_, handle_); }

inline Outcome ExerciseHost::Attempt(const std::function<void()>& call) {
  Outcome outcome;
  try {
    call();
  } catch (const automation::Error& e) {
    outcome.error = e;
  }
  outcome.erreur_generale = module_->ErreurGenerale();
  try {
    outcome.cause = module_->CauseErreur();
  } catch (const automation::Error&) {
    // No question to ask: the host reads nothing more.
  }
  return outcome;
}

inline void ExerciseHost::EndInstances() {
  for (const automation::Ref<automation::Object>& object :
       desktop_.objects().Running(::excel::kApplicationClass)) {
    if (auto app = std::dynamic_pointer_cast<sim::excel::SimApplication>(
            object.shared())) {
      app->Kill();
    }
  }
}

}  // namespace k57260::testing

#endif  // K57260_MODULE_TESTING_EXERCISE_HOST_H_
