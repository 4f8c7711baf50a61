// Fuzz target of the macro language: the input is the code of a workbook's
// macro modules (separated by form feeds, at most four). Every module must
// either parse or be refused with a SyntaxError; when all parse, every
// procedure runs through Application.Run on a small stand-in application, and
// must end with its result or an automation error, within the interpreter's
// bounds, whatever it does.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "automation/error.h"
#include "automation/object.h"
#include "automation/variant.h"
#include "sim/macros/ast.h"
#include "sim/macros/interpreter.h"
#include "sim/macros/parser.h"
#include "sim/macros/runner.h"
#include "sim/macros/syntax_error.h"

namespace {

using automation::Argument;
using automation::CallKind;
using automation::Error;
using automation::Object;
using automation::Variant;

constexpr std::string_view kWorkbook = "Fuzz.xls";
constexpr size_t kMaxModules = 4;
constexpr size_t kMaxRuns = 16;
// The objects one input may reach; more raise 7, as memory running out would.
constexpr size_t kMaxObjects = 256;
// The application's bound on nesting, a tighter one on statements so that each
// input runs quickly.
constexpr sim::macros::Limits kLimits{.max_steps = 20'000};

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

// Members that give an object of the application rather than a value.
bool IsObjectMember(std::string_view name) {
  static constexpr std::string_view kNames[] = {
      "activecell", "activesheet", "activewindow", "activeworkbook", "cells",
      "checkboxes", "columns",     "commandbars",  "controls",       "font",
      "interior",   "item",        "offset",       "parent",         "range",
      "rows",       "selection",   "shapes",       "sheets",         "watches",
      "windows",    "workbooks",   "worksheets"};
  for (std::string_view n : kNames) {
    if (n == name) return true;
  }
  return false;
}

class FuzzObject;

// Everything one input reaches: the objects (the first is the application),
// the macro modules and the runner that Application.Run comes back to.
struct World : sim::macros::MacroLibrary, sim::macros::MacroHost {
  std::vector<sim::macros::ModuleSource> sources;
  std::vector<std::shared_ptr<FuzzObject>> objects;
  std::map<std::pair<const Object*, std::string>, std::shared_ptr<FuzzObject>>
      children;
  std::string folder = "C:\\Cours";
  std::optional<sim::macros::Runner> runner;

  std::shared_ptr<Object> Root();
  std::shared_ptr<Object> Child(const Object& parent, std::string key);

  std::vector<std::string> WorkbookNames() override {
    return {std::string(kWorkbook)};
  }
  std::optional<std::vector<sim::macros::ModuleSource>> Modules(
      const std::string& workbook) override {
    if (!sim::macros::SameName(workbook, kWorkbook)) return std::nullopt;
    return sources;
  }

  std::string CurDir(const std::string& drive) override {
    if (!drive.empty() && Lower(drive.substr(0, 1)) != "c")
      throw Error::DeviceUnavailable();
    return folder;
  }
  void ChDir(const std::string& path) override {
    if (path.empty() || path.find_first_of("*?<>|\"") != std::string::npos)
      throw Error::PathNotFound();
    folder = path;
  }
  void ChDrive(const std::string& drive) override {
    if (!drive.empty() && Lower(drive.substr(0, 1)) != "c")
      throw Error::DeviceUnavailable();
  }
};

// An object that keeps what is assigned to it: values by name, objects by weak
// reference (a strong one could make a cycle the leak checker would report),
// children reached through the members of IsObjectMember, and Run. Its Value
// starts as `value`, as a cell's holds what the sheet gave it.
class FuzzObject : public Object {
 public:
  FuzzObject(World& world, Variant value) : world_(world) {
    values_["value"] = std::move(value);
  }

  Variant Invoke(std::string_view name, CallKind kind,
                 std::span<const Argument> args) override {
    std::string key = Lower(name);
    if (kind == CallKind::kPut) {
      if (args.empty()) throw Error::WrongArguments();
      const Variant& value = args.back().value;
      values_.erase(key);
      objects_.erase(key);
      if (value.IsObject()) {
        objects_[key] = value.object();
      } else {
        values_[key] = value;
      }
      return Variant();
    }
    if (key == "run") {
      if (args.empty()) throw Error::ArgumentNotOptional();
      std::vector<Variant> rest;
      for (const Argument& a : args.subspan(1)) rest.push_back(a.value);
      return world_.runner->Run(automation::CStr(args[0].value), rest,
                                world_.Root());
    }
    if (key == "application") return Variant(world_.Root());
    if (auto it = objects_.find(key); it != objects_.end()) {
      if (auto object = it->second.lock()) return Variant(object);
      return Variant(std::shared_ptr<Object>());
    }
    if (auto it = values_.find(key); it != values_.end()) return it->second;
    if (IsObjectMember(key)) {
      for (const Argument& a : args) {
        key += '|' + a.name + '=' +
               (a.value.IsObject() ? "<object>"
                                   : automation::DebugString(a.value));
      }
      return Variant(world_.Child(*this, std::move(key)));
    }
    if (key == "count") return Variant(int32_t{3});
    if (kind == CallKind::kGet && args.empty()) return Variant();
    throw Error::NotSupported();
  }

 private:
  World& world_;
  std::map<std::string, Variant> values_;
  std::map<std::string, std::weak_ptr<Object>> objects_;
};

// The `index`-th kind of value a cell holds, in turn.
Variant CellValue(size_t index) {
  switch (index % 7) {
    case 0:
      return Variant(int32_t{1});
    case 1:
      return Variant("A1");
    case 2:
      return Variant(2.5);
    case 3:
      return Variant(true);
    case 4:
      return Variant();
    case 5:
      return Variant::Null();
    default:
      return Variant(automation::ErrorValue{2007});  // #DIV/0!
  }
}

// The value given to the `index`-th required parameter: a cell's kinds of
// value and the application, in turn.
Variant ArgumentValue(size_t index, World& world) {
  if (index % 8 == 7) return Variant(world.Root());
  return CellValue(index % 8);
}

std::shared_ptr<Object> World::Root() {
  if (objects.empty()) {
    objects.push_back(std::make_shared<FuzzObject>(*this, Variant()));
  }
  return objects.front();
}

std::shared_ptr<Object> World::Child(const Object& parent, std::string key) {
  auto& child = children[{&parent, std::move(key)}];
  if (!child) {
    if (objects.size() >= kMaxObjects) throw Error::OutOfMemory();
    child = std::make_shared<FuzzObject>(*this, CellValue(objects.size()));
    objects.push_back(child);
  }
  return child;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  World world;
  while (world.sources.size() < kMaxModules) {
    size_t end =
        world.sources.size() + 1 == kMaxModules ? text.npos : text.find('\f');
    world.sources.push_back(
        {"module" + std::to_string(world.sources.size() + 1),
         std::string(text.substr(0, end))});
    if (end == text.npos) break;
    text.remove_prefix(end + 1);
  }

  std::vector<sim::macros::Module> modules;
  for (const sim::macros::ModuleSource& source : world.sources) {
    try {
      modules.push_back(sim::macros::ParseModule(source.code, source.name));
    } catch (const sim::macros::SyntaxError&) {
      return 0;
    }
  }

  world.runner.emplace(world, world, kLimits);
  size_t runs = 0;
  for (const sim::macros::Module& module : modules) {
    for (const sim::macros::Procedure& procedure : module.procedures) {
      if (runs++ == kMaxRuns) return 0;
      std::vector<Variant> args;
      for (const sim::macros::Parameter& p : procedure.parameters) {
        if (p.optional) break;
        args.push_back(ArgumentValue(args.size() + runs, world));
      }
      try {
        world.runner->Run(module.name + "." + procedure.name, args,
                          world.Root());
      } catch (const Error&) {
        // A macro may fail; it must fail as an automation error.
      }
    }
  }
  return 0;
}
