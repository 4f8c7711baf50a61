/*
 * Resolves a textual macro reference to a parsed procedure and runs it. The reference is split
 * into parts, the library supplies the candidate workbooks, and their modules are parsed and
 * searched until one holds the macro; the interpreter then makes the call. Parsed projects are not
 * kept between calls, so each run sees the library's current sources. Lookup and compile failures
 * both leave as application-defined errors under kRunErrorSource.
 */
#include "sim/macros/runner.h"

#include <utility>

#include "automation/error.h"
#include "automation/strings.h"
#include "sim/macros/parser.h"

namespace sim::macros {
namespace {

automation::Error NotFound(std::string_view reference) {
  return automation::Error::ApplicationDefined(
      kRunErrorSource,
      "The macro '" + std::string(reference) + "' cannot be found.");
}

// Every module of a workbook, parsed: a macro may call the procedures of the
// others.
std::shared_ptr<const Project> ParseProject(
    const std::vector<ModuleSource>& sources) {
  // All modules are parsed before any is searched, so a syntax error in one module stops the
  // lookup even when the macro is in another.
  auto project = std::make_shared<Project>();
  for (const ModuleSource& source : sources) {
    try {
      project->modules.push_back(ParseModule(source.code, source.name));
    } catch (const SyntaxError& e) {
      throw automation::Error::ApplicationDefined(
          kRunErrorSource, "Compile error in " + source.name + ": " + e.what());
    }
  }
  return project;
}

// The name under which the library lists `workbook`, which may be spelt in
// another case.
std::string ListedName(MacroLibrary& library, const std::string& workbook) {
  for (const std::string& name : library.WorkbookNames()) {
    if (automation::EqualsIgnoreCase(name, workbook)) return name;
  }
  // Falls back to the caller's spelling when the list has no match.
  return workbook;
}

}  // namespace

std::optional<MacroReference> ParseMacroReference(std::string_view reference) {
  MacroReference r;
  std::string_view rest = reference;
  if (!rest.empty() && rest.front() == '\'') {
    // A quoted workbook name; a quote inside it is doubled.
    size_t i = 1;
    // Leaves i on the closing quote. In 'L''été.xls'!M the doubled quote adds one quote to the
    // name and the loop goes on; text that ends before a lone quote is rejected.
    while (true) {
      if (i >= rest.size()) return std::nullopt;
      if (rest[i] == '\'') {
        if (i + 1 < rest.size() && rest[i + 1] == '\'') {
          r.workbook += '\'';
          i += 2;
          continue;
        }
        break;
      }
      r.workbook += rest[i++];
    }
    if (i + 1 >= rest.size() || rest[i + 1] != '!') return std::nullopt;
    rest = rest.substr(i + 2);
    if (r.workbook.empty()) return std::nullopt;
  } else if (size_t bang = rest.rfind('!'); bang != std::string_view::npos) {
    // The split is at the last '!', so a!b.xls!M gives workbook a!b.xls and macro M.
    r.workbook = std::string(rest.substr(0, bang));
    rest = rest.substr(bang + 1);
    if (r.workbook.empty()) return std::nullopt;
  }
  // The workbook is already cut off here, so its dots do not count. Without a '!', Facture.xls
  // reads as module Facture and macro xls.
  if (size_t dot = rest.find('.'); dot != std::string_view::npos) {
    r.module = std::string(rest.substr(0, dot));
    rest = rest.substr(dot + 1);
    if (r.module.empty() || rest.find('.') != std::string_view::npos)
      return std::nullopt;
  }
  r.macro = std::string(rest);
  if (r.macro.empty()) return std::nullopt;
  return r;
}

FoundMacro FindMacro(std::string_view reference, MacroLibrary& library) {
  std::optional<MacroReference> ref = ParseMacroReference(reference);
  if (!ref) throw NotFound(reference);
  std::vector<std::string> workbooks = ref->workbook.empty()
                                           ? library.WorkbookNames()
                                           : std::vector{ref->workbook};
  for (const std::string& workbook : workbooks) {
    std::optional<std::vector<ModuleSource>> sources =
        library.Modules(workbook);
    // An unopened workbook is skipped, not reported here; if it was the one named, the loop ends
    // and NotFound follows.
    if (!sources) continue;
    std::shared_ptr<const Project> project = ParseProject(*sources);
    for (const Module& module : project->modules) {
      if (!ref->module.empty() && !SameName(module.name, ref->module)) continue;
      if (const Procedure* procedure = module.Find(ref->macro)) {
        // The module pointer refers into the project, so the result carries the shared pointer
        // along to keep it valid.
        return {ListedName(library, workbook),
                module.name,
                procedure->name,
                project,
                &module,
                procedure};
      }
    }
  }
  throw NotFound(reference);
}

Runner::Runner(MacroLibrary& library, MacroHost& host, Limits limits)
    : library_(library), interpreter_(host, limits) {}

automation::Variant Runner::Run(
    std::string_view reference, std::span<const automation::Variant> args,
    const automation::Ref<automation::Object>& root) {
  // Held in a local for the whole call, so the parsed project outlives the macro even if that
  // macro runs others through the same Runner.
  FoundMacro found = FindMacro(reference, library_);
  return interpreter_.Call(*found.project, *found.module_tree, *found.procedure,
                           args, root);
}

}  // namespace sim::macros
