/*
 * Builds automation errors and holds the standard text for each known number. The named factories
 * go through FromNumber, which looks the text up in StandardText and passes number, source and
 * text to the constructor. ApplicationDefined skips the lookup because its caller brings the
 * description. Error objects own their strings, so they can travel up the stack without depending
 * on the buffers they were made from.
 */
#include "automation/error.h"

#include <utility>

namespace automation {

// The strings are taken by value and moved into the members, so a temporary is not copied again.
// An empty description stays empty; the standard text is filled in by FromNumber, not here.
Error::Error(int32_t number, std::string source, std::string description,
             std::string help_file, int32_t help_context)
    : number_(number),
      source_(std::move(source)),
      description_(std::move(description)),
      help_file_(std::move(help_file)),
      help_context_(help_context) {}

// Builds a new error and leaves this one unchanged, so a caller has to use the returned value.
Error Error::WithSource(std::string source) const {
  return Error(number_, std::move(source), description_, help_file_,
               help_context_);
}

// The result views a string literal, so it stays valid for the whole run and needs no copy by the
// caller.
std::string_view Error::StandardText(int32_t number) {
  switch (number) {
    case errors::kInvalidProcedureCall:
      return "Invalid procedure call or argument";
    case errors::kOverflow:
      return "Overflow";
    case errors::kOutOfMemory:
      return "Out of memory";
    case errors::kSubscriptOutOfRange:
      return "Subscript out of range";
    case errors::kDivisionByZero:
      return "Division by zero";
    case errors::kUserInterrupt:
      return "User interrupt occurred";
    case errors::kOutOfStackSpace:
      return "Out of stack space";
    case errors::kTypeMismatch:
      return "Type mismatch";
    case errors::kOutOfStringSpace:
      return "Out of string space";
    case errors::kFileNotFound:
      return "File not found";
    case errors::kDeviceIoError:
      return "Device I/O error";
    case errors::kFileAlreadyExists:
      return "File already exists";
    case errors::kDeviceUnavailable:
      return "Device unavailable";
    case errors::kPermissionDenied:
      return "Permission denied";
    case errors::kPathFileAccessError:
      return "Path/File access error";
    case errors::kPathNotFound:
      return "Path not found";
    case errors::kObjectNotSet:
      return "Object variable or With block variable not set";
    case errors::kInvalidUseOfNull:
      return "Invalid use of Null";
    case errors::kObjectRequired:
      return "Object required";
    case errors::kCannotCreateObject:
      return "ActiveX component can't create object";
    case errors::kNotSupported:
      return "Object doesn't support this property or method";
    case errors::kAutomationError:
      return "Automation error";
    case errors::kNamedArgumentNotFound:
      return "Named argument not found";
    case errors::kArgumentNotOptional:
      return "Argument not optional";
    case errors::kWrongArguments:
      return "Wrong number of arguments or invalid property assignment";
    // From here on the numbers are HRESULTs held as signed 32-bit values, hence negative:
    // 0x80070057 is 2147942487 unsigned, and subtracting 4294967296 gives -2147024809. They have
    // no named factory and are raised through FromNumber.
    case errors::kInvalidArg:
      return "The parameter is incorrect.";
    case errors::kDisconnected:
      return "The object invoked has disconnected from its clients.";
    case errors::kRpcServerUnavailable:
      return "The RPC server is unavailable.";
    case errors::kCallRejected:
      return "Call was rejected by callee.";
    case errors::kFail:
      return "Unspecified error";
    // 1004 has no case of its own, so FromNumber(1004) ends here with the general text.
    default:
      return "Application-defined or object-defined error";
  }
}

// Both views are copied into strings the error owns. For number 9 the description becomes
// "Subscript out of range".
Error Error::FromNumber(int32_t number, std::string_view source) {
  return Error(number, std::string(source), std::string(StandardText(number)));
}

// Each use defines one static member of Error, which must also be declared in the header, where
// the default source is given. The number needs a case in StandardText too; without one the
// factory still compiles but carries the general text.
#define K57260_FACTORY(Name, number)           \
  Error Error::Name(std::string_view source) { \
    return FromNumber(number, source);         \
  }
// These lines take no semicolon, since each expands to a complete function definition.
K57260_FACTORY(InvalidProcedureCall, errors::kInvalidProcedureCall)
K57260_FACTORY(Overflow, errors::kOverflow)
K57260_FACTORY(OutOfMemory, errors::kOutOfMemory)
K57260_FACTORY(SubscriptOutOfRange, errors::kSubscriptOutOfRange)
K57260_FACTORY(DivisionByZero, errors::kDivisionByZero)
K57260_FACTORY(UserInterrupt, errors::kUserInterrupt)
K57260_FACTORY(OutOfStackSpace, errors::kOutOfStackSpace)
K57260_FACTORY(TypeMismatch, errors::kTypeMismatch)
K57260_FACTORY(OutOfStringSpace, errors::kOutOfStringSpace)
K57260_FACTORY(FileNotFound, errors::kFileNotFound)
K57260_FACTORY(DeviceIoError, errors::kDeviceIoError)
K57260_FACTORY(FileAlreadyExists, errors::kFileAlreadyExists)
K57260_FACTORY(DeviceUnavailable, errors::kDeviceUnavailable)
K57260_FACTORY(PermissionDenied, errors::kPermissionDenied)
K57260_FACTORY(PathFileAccessError, errors::kPathFileAccessError)
K57260_FACTORY(PathNotFound, errors::kPathNotFound)
K57260_FACTORY(ObjectNotSet, errors::kObjectNotSet)
K57260_FACTORY(InvalidUseOfNull, errors::kInvalidUseOfNull)
K57260_FACTORY(ObjectRequired, errors::kObjectRequired)
K57260_FACTORY(CannotCreateObject, errors::kCannotCreateObject)
K57260_FACTORY(NotSupported, errors::kNotSupported)
K57260_FACTORY(AutomationError, errors::kAutomationError)
K57260_FACTORY(NamedArgumentNotFound, errors::kNamedArgumentNotFound)
K57260_FACTORY(ArgumentNotOptional, errors::kArgumentNotOptional)
K57260_FACTORY(WrongArguments, errors::kWrongArguments)
#undef K57260_FACTORY

Error Error::ApplicationDefined(std::string_view source,
                                std::string description) {
  // Help file and help context keep the constructor's defaults, an empty string and 0.
  return Error(errors::kApplicationDefined, std::string(source),
               std::move(description));
}

}  // namespace automation
