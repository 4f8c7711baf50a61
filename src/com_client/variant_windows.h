// VARIANTs at the system boundary and the run time's Variants. Every type the
// component meets crosses both ways; a by-reference VARIANT is read through its
// reference. Objects cross as IDispatch: a foreign one becomes a
// DispatchObject (dispatch_object_windows.h), and an object of this process is
// handed out by the exporter its server installs.
#ifndef K57260_COM_CLIENT_VARIANT_WINDOWS_H_
#define K57260_COM_CLIENT_VARIANT_WINDOWS_H_

#include <windows.h>

#include "automation/object.h"
#include "automation/variant.h"

namespace com {

// The Variant a VARIANT holds. Raises 13 for a type the run time has no
// Variant for (arrays, records).
automation::Variant FromVariant(const VARIANT& value);
// Writes `value` into `*out` (which the caller then clears). Raises 13 for an
// object that cannot cross.
void ToVariant(const automation::Variant& value, VARIANT* out);

// A VARIANT cleared when it goes out of scope.
struct ScopedVariant {
  VARIANT v;
  ScopedVariant() { VariantInit(&v); }
  ~ScopedVariant() { VariantClear(&v); }
  ScopedVariant(const ScopedVariant&) = delete;
  ScopedVariant& operator=(const ScopedVariant&) = delete;
};

// An object's IDispatch, AddRef'ed for the caller; nullptr for Nothing. A
// foreign object (or one standing for it) gives back the IDispatch it came in
// as; an object of this process is handed to the exporter. Raises 13 when no
// exporter takes it.
IDispatch* DispatchOf(const automation::Ref<automation::Object>& object);
// The object behind an IDispatch (not consumed): this process's own object
// when the exporter recognises it, else a DispatchObject. Nothing for null.
automation::Ref<automation::Object> ObjectOf(IDispatch* dispatch);

// How objects of this process cross the boundary; installed by the server
// that owns them. Both return null/Nothing for what they do not know.
struct ObjectExporter {
  // A new IDispatch (AddRef'ed) over one of this process's objects.
  IDispatch* (*to_dispatch)(const automation::Ref<automation::Object>&);
  // This process's object behind one of its own IDispatch.
  automation::Ref<automation::Object> (*from_dispatch)(IDispatch*);
};
void InstallExporter(const ObjectExporter& exporter);

}  // namespace com

#endif  // K57260_COM_CLIENT_VARIANT_WINDOWS_H_
