// The one exception type that carries an automation error (number, source,
// description, help file, help context) between the component, the platform and
// the host, and the table of the run time's standard texts. A broken invariant
// of our own is an InternalError instead and never poses as an automation
// error.
#ifndef K57260_AUTOMATION_ERROR_H_
#define K57260_AUTOMATION_ERROR_H_

#include <cstdint>
#include <exception>
#include <stdexcept>
#include <string>
#include <string_view>

namespace automation {

// Source of the run-time errors raised inside the component: its project name.
inline constexpr std::string_view kProjectName = "K57260";

class Error : public std::exception {
 public:
  Error(int32_t number, std::string source, std::string description,
        std::string help_file = {}, int32_t help_context = 0);

  int32_t number() const { return number_; }
  const std::string& source() const { return source_; }
  const std::string& description() const { return description_; }
  const std::string& help_file() const { return help_file_; }
  int32_t help_context() const { return help_context_; }

  // The same error with another source text; number, description and help are
  // kept.
  Error WithSource(std::string source) const;

  const char* what() const noexcept override { return description_.c_str(); }

  // An error of the given number with the run time's standard text for it.
  static Error FromNumber(int32_t number,
                          std::string_view source = kProjectName);
  // The run time's standard text for a number; "Application-defined or
  // object-defined error" for a number the table does not know.
  static std::string_view StandardText(int32_t number);

  // Named factories, one per error the project raises, with the standard texts.
  static Error InvalidProcedureCall(
      std::string_view source = kProjectName);                       // 5
  static Error Overflow(std::string_view source = kProjectName);     // 6
  static Error OutOfMemory(std::string_view source = kProjectName);  // 7
  static Error SubscriptOutOfRange(
      std::string_view source = kProjectName);                             // 9
  static Error DivisionByZero(std::string_view source = kProjectName);     // 11
  static Error UserInterrupt(std::string_view source = kProjectName);      // 18
  static Error OutOfStackSpace(std::string_view source = kProjectName);    // 28
  static Error TypeMismatch(std::string_view source = kProjectName);       // 13
  static Error OutOfStringSpace(std::string_view source = kProjectName);   // 14
  static Error FileNotFound(std::string_view source = kProjectName);       // 53
  static Error DeviceIoError(std::string_view source = kProjectName);      // 57
  static Error FileAlreadyExists(std::string_view source = kProjectName);  // 58
  static Error DeviceUnavailable(std::string_view source = kProjectName);  // 68
  static Error PermissionDenied(std::string_view source = kProjectName);   // 70
  static Error PathFileAccessError(
      std::string_view source = kProjectName);                            // 75
  static Error PathNotFound(std::string_view source = kProjectName);      // 76
  static Error ObjectNotSet(std::string_view source = kProjectName);      // 91
  static Error InvalidUseOfNull(std::string_view source = kProjectName);  // 94
  static Error ObjectRequired(std::string_view source = kProjectName);    // 424
  static Error CannotCreateObject(
      std::string_view source = kProjectName);                           // 429
  static Error NotSupported(std::string_view source = kProjectName);     // 438
  static Error AutomationError(std::string_view source = kProjectName);  // 440
  static Error NamedArgumentNotFound(
      std::string_view source = kProjectName);  // 448
  static Error ArgumentNotOptional(
      std::string_view source = kProjectName);                          // 449
  static Error WrongArguments(std::string_view source = kProjectName);  // 450
  // 1004 with the raiser's own text.
  static Error ApplicationDefined(std::string_view source,
                                  std::string description);

 private:
  int32_t number_;
  std::string source_;
  std::string description_;
  std::string help_file_;
  int32_t help_context_;
};

// Well-known error numbers.
namespace errors {
inline constexpr int32_t kInvalidProcedureCall = 5;
inline constexpr int32_t kOverflow = 6;
inline constexpr int32_t kOutOfMemory = 7;
inline constexpr int32_t kSubscriptOutOfRange = 9;
inline constexpr int32_t kDivisionByZero = 11;
inline constexpr int32_t kUserInterrupt = 18;
inline constexpr int32_t kOutOfStackSpace = 28;
inline constexpr int32_t kTypeMismatch = 13;
inline constexpr int32_t kOutOfStringSpace = 14;
inline constexpr int32_t kFileNotFound = 53;
inline constexpr int32_t kDeviceIoError = 57;
inline constexpr int32_t kFileAlreadyExists = 58;
inline constexpr int32_t kDeviceUnavailable = 68;
inline constexpr int32_t kPermissionDenied = 70;
inline constexpr int32_t kPathFileAccessError = 75;
inline constexpr int32_t kPathNotFound = 76;
inline constexpr int32_t kObjectNotSet = 91;
inline constexpr int32_t kInvalidUseOfNull = 94;
inline constexpr int32_t kObjectRequired = 424;
inline constexpr int32_t kCannotCreateObject = 429;
inline constexpr int32_t kNotSupported = 438;
inline constexpr int32_t kAutomationError = 440;
inline constexpr int32_t kNamedArgumentNotFound = 448;
inline constexpr int32_t kArgumentNotOptional = 449;
inline constexpr int32_t kWrongArguments = 450;
inline constexpr int32_t kApplicationDefined = 1004;
// HRESULTs as a client sees them.
inline constexpr int32_t kInvalidArg = -2147024809;            // 0x80070057
inline constexpr int32_t kDisconnected = -2147417848;          // 0x80010108
inline constexpr int32_t kRpcServerUnavailable = -2147023174;  // 0x800706BA
inline constexpr int32_t kCallRejected = -2147418111;          // 0x80010001
inline constexpr int32_t kFail = -2147467259;                  // 0x80004005
}  // namespace errors

// A bug of our own: a broken invariant. Turned into an automation error only at
// the host-facing boundary, never caught as one.
class InternalError : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

}  // namespace automation

#endif  // K57260_AUTOMATION_ERROR_H_
