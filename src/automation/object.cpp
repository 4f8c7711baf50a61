/*
 * Supplies the default Invoke, which refuses every member with error 438.
 */
#include "automation/object.h"

namespace automation {

Variant Object::Invoke(std::string_view, CallKind, std::span<const Argument>) {
  throw Error::NotSupported();
}

}  // namespace automation
