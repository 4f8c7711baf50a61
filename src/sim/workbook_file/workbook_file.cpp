// Reading and saving workbook files. Reading takes the one file whole and hands
// it to the parser; saving writes a temporary file beside the target and
// renames it over the target, so that a failure at any point leaves the
// previous file as it was.
#include "sim/workbook_file/workbook_file.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>

#include "automation/error.h"
#include "sim/files/path.h"
#include "sim/workbook_file/format.h"

namespace sim::workbook_file {
namespace {

namespace fs = std::filesystem;

[[noreturn]] void Raise(std::string description) {
  throw automation::Error::ApplicationDefined(kExcelSource,
                                              std::move(description));
}

[[noreturn]] void CannotAccess(const std::string& path) {
  Raise("Microsoft Office Excel cannot access the file '" + path + "'.");
}

// A new file beside `target`, opened for writing; its name is returned in
// `name`.
std::FILE* CreateBeside(const fs::path& target, fs::path& name) {
  std::random_device random;
  for (int attempt = 0; attempt < 16; ++attempt) {
    std::string leaf = "~";
    leaf += files::TextOf(target.filename());
    leaf += '.';
    leaf += std::to_string(random());
    leaf += ".tmp";
    name = target;
    name.replace_filename(leaf);
    // "x": fail rather than reuse a file that happens to exist.
    if (std::FILE* file = std::fopen(files::TextOf(name).c_str(), "wbx"))
      return file;
    if (fs::exists(name)) continue;
    return nullptr;
  }
  return nullptr;
}

}  // namespace

std::string ReadContent(const std::string& path) {
  std::error_code error;
  const fs::file_status status = fs::status(files::PathOf(path), error);
  if (!fs::exists(status)) {
    Raise("'" + path +
          "' could not be found. Check the spelling of the file name, and "
          "verify that the file "
          "location is correct.");
  }
  if (!fs::is_regular_file(status)) CannotAccess(path);
  std::ifstream in(files::PathOf(path), std::ios::binary);
  if (!in) CannotAccess(path);
  // One byte more than the parser accepts is enough for it to refuse a file
  // that is too big. The file is read in pieces, so that opening a workbook
  // costs the file's size and not the limit's (a zeroed buffer of the limit
  // costs tens of milliseconds per workbook).
  const size_t limit = static_cast<size_t>(kMaxFileBytes) + 1;
  std::string content;
  const std::uintmax_t size = fs::file_size(files::PathOf(path), error);
  if (!error) content.reserve(std::min<std::uintmax_t>(size, limit));
  std::array<char, 1 << 16> piece;
  while (content.size() < limit) {
    in.read(piece.data(), static_cast<std::streamsize>(
                              std::min(piece.size(), limit - content.size())));
    content.append(piece.data(), static_cast<size_t>(in.gcount()));
    if (!in) break;
  }
  if (in.bad()) CannotAccess(path);
  return content;
}

std::string FileNameOf(const std::string& path) {
  return files::TextOf(files::PathOf(path).filename());
}

excel::WorkbookData Read(const std::string& path) {
  return Parse(ReadContent(path), FileNameOf(path));
}

void Save(const excel::WorkbookData& workbook, const std::string& path) {
  const std::string text = Write(workbook);
  const fs::path target = files::PathOf(path);
  std::error_code error;
  const fs::file_status status = fs::status(target, error);
  if (fs::exists(status)) {
    if (!fs::is_regular_file(status)) CannotAccess(path);
    if ((status.permissions() & fs::perms::owner_write) == fs::perms::none) {
      Raise("Cannot access read-only document '" +
            files::TextOf(target.filename()) + "'.");
    }
  }
  fs::path temporary;
  std::FILE* file = CreateBeside(target, temporary);
  if (!file) CannotAccess(path);
  const bool written =
      std::fwrite(text.data(), 1, text.size(), file) == text.size();
  const bool closed = std::fclose(file) == 0;
  if (written && closed) {
    fs::rename(temporary, target, error);
    if (!error) return;
  }
  fs::remove(temporary, error);
  CannotAccess(path);
}

}  // namespace sim::workbook_file
