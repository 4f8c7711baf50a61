/*
 * Does the less common work of a member call, and builds the errors the simulated objects raise.
 * Enter() reaches EnterArmed() only while armed_ is set, so whatever changes the state, the faults
 * or the events must call Rearm() afterwards. The conversions at the end wrap the automation ones
 * so that their errors name the spreadsheet as source.
 */
#include "sim/excel/instance.h"

#include <algorithm>

#include "sim/excel/application.h"

namespace sim::excel {

using automation::Error;

// Masking with kLogLimit - 1 equals a modulo only for a power of two. Call 65537 then lands in
// slot 1, over call 1.
static_assert((Instance::kLogLimit & (Instance::kLogLimit - 1)) == 0);

Instance::Instance()
    : log_(std::make_unique_for_overwrite<const char*[]>(kLogLimit)) {}

void Instance::EnterArmed(std::string_view member) {
  for (auto it = events_.begin(); it != events_.end(); ++it) {
    if (it->first != call_count_) continue;
    // Taken off first: the event may call into the instance itself.
    std::function<void()> event = std::move(it->second);
    events_.erase(it);
    // Brings the flag up to date before the event runs, since calls the event makes go through
    // Enter() too.
    Rearm();
    event();
    // The iterator is invalid after the erase, and the event may have changed the list as well, so
    // the loop cannot go on.
    break;
  }
  // Comes after the event, so that a state it set applies to this call, and before the faults, so
  // that a hung or gone instance reports its state even if a fault matches.
  CheckAnswering();
  for (const Fault& f : faults_) {
    // Calls are numbered from 1, which leaves 0 free to mean a match by name. The first matching
    // fault in the order added is thrown, and it stays in the list.
    if (f.call_number ? f.call_number == call_count_ : f.member == member)
      throw f.error;
  }
}

void Instance::CheckAnswering() const {
  switch (state_) {
    case InstanceState::kAnswering:
      return;
    case InstanceState::kCellEdit:
    case InstanceState::kHung:
      throw ExcelError(automation::errors::kCallRejected);
    case InstanceState::kGone:
      throw ExcelError(quit_ ? automation::errors::kDisconnected
                             : automation::errors::kRpcServerUnavailable);
  }
}

void Instance::SetState(InstanceState state, bool quit) {
  state_ = state;
  // The quit flag means something only for a gone instance; with any other state it is cleared,
  // whatever was passed.
  quit_ = state == InstanceState::kGone && quit;
  Rearm();
}

SimApplication& Instance::App() const {
  // The lock ends on return, so the reference does not keep the application alive.
  std::shared_ptr<SimApplication> app = app_.lock();
  if (!app) throw ExcelError(automation::errors::kDisconnected);
  return *app;
}

std::vector<std::string> Instance::CallsSince(int64_t call_number) const {
  // Older slots have been overwritten: after 70000 calls the first one kept is 70000 - 65536 + 1 =
  // 4465. Right after ClearCallLog() the start lies one past the count, and the result is empty.
  const int64_t first_kept =
      std::max(log_start_, call_count_ - static_cast<int64_t>(kLogLimit) + 1);
  std::vector<std::string> calls;
  for (int64_t n = std::max(first_kept, call_number); n <= call_count_; ++n)
    calls.emplace_back(log_[static_cast<size_t>(n) & (kLogLimit - 1)]);
  return calls;
}

void Instance::FailCall(int64_t call_number, Error error) {
  faults_.push_back({call_number, {}, std::move(error)});
  Rearm();
}

void Instance::FailMember(std::string member, Error error) {
  faults_.push_back({0, std::move(member), std::move(error)});
  Rearm();
}

void Instance::AtCall(int64_t call_number, std::function<void()> event) {
  // Matched by equality with a count that only grows, so the number must still lie ahead.
  events_.emplace_back(call_number, std::move(event));
  Rearm();
}

void Instance::ClearFaults() {
  faults_.clear();
  events_.clear();
  // The instance stays armed if its state is not answering.
  Rearm();
}

Error ExcelError(int32_t number) {
  return Error::FromNumber(number, kExcelSource);
}

Error ExcelError1004(std::string description) {
  return Error::ApplicationDefined(kExcelSource, std::move(description));
}

Error MethodFailed(std::string_view method, std::string_view object) {
  return ExcelError1004("Method '" + std::string(method) + "' of object '" +
                        std::string(object) + "' failed");
}

Error ClassMethodFailed(std::string_view method, std::string_view cls) {
  return ExcelError1004(std::string(method) + " method of " + std::string(cls) +
                        " class failed");
}

Error UnableToSet(std::string_view property, std::string_view cls) {
  return ExcelError1004("Unable to set the " + std::string(property) +
                        " property of the " + std::string(cls) + " class");
}

Error InvalidArgument(std::string description) {
  return Error(automation::errors::kInvalidArg, std::string(kExcelSource),
               std::move(description));
}

Error ObjectDeleted() {
  // What a client gets from a reference to an object the application no longer
  // has.
  return Error(-2147221080, std::string(kExcelSource), "Automation error");
}

namespace {
// Runs a conversion and rethrows its Error with the spreadsheet's source; other exceptions pass
// through unchanged.
template <class F>
auto Resourced(F&& convert) -> decltype(convert()) {
  try {
    return convert();
  } catch (const Error& e) {
    throw e.WithSource(std::string(kExcelSource));
  }
}
}  // namespace

int32_t ToLong(const automation::Variant& v) {
  return Resourced([&] { return automation::CLng(v); });
}
double ToDouble(const automation::Variant& v) {
  return Resourced([&] { return automation::CDbl(v); });
}
bool ToBool(const automation::Variant& v) {
  return Resourced([&] { return automation::CBool(v); });
}
std::string ToText(const automation::Variant& v) {
  return Resourced([&] { return automation::CStr(v); });
}

std::optional<std::string> OptionalText(automation::Args& a, size_t position,
                                        std::string_view name) {
  std::optional<automation::Variant> v = a.Optional(position, name);
  // Only an argument that was not passed gives nothing; one that cannot be converted raises an
  // error.
  if (!v) return std::nullopt;
  return ToText(*v);
}

std::optional<bool> OptionalBool(automation::Args& a, size_t position,
                                 std::string_view name) {
  std::optional<automation::Variant> v = a.Optional(position, name);
  if (!v) return std::nullopt;
  return ToBool(*v);
}

std::optional<double> OptionalDouble(automation::Args& a, size_t position,
                                     std::string_view name) {
  std::optional<automation::Variant> v = a.Optional(position, name);
  if (!v) return std::nullopt;
  return ToDouble(*v);
}

ItemKey ReadItemKey(const automation::Variant& index) {
  // Tested first, so a string of digits such as "2" is a name and not a position.
  if (index.IsString()) return {std::nullopt, index.string()};
  if (!index.IsNumeric()) throw ExcelError(automation::errors::kTypeMismatch);
  return {ToLong(index), {}};
}

}  // namespace sim::excel
