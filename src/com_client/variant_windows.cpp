#include "com_client/variant_windows.h"

#include <atomic>
#include <cstdint>
#include <limits>

#include "com_client/dispatch_object_windows.h"
#include "com_client/text_windows.h"

namespace com {
namespace {

using automation::Error;
using automation::Variant;
using automation::VarType;

constexpr uint32_t kRunTimeFacility = 0x800A;

std::atomic<IDispatch* (*)(const automation::Ref<automation::Object>&)>
    export_to{nullptr};
std::atomic<automation::Ref<automation::Object> (*)(IDispatch*)> export_from{
    nullptr};

// A whole number of a wider type: a Long when it fits, else a Double, as the
// run time reads the system's unsigned and 64-bit integers.
template <class T>
Variant Whole(T n) {
  if (n >= static_cast<T>(0)
          ? static_cast<uint64_t>(n) <= std::numeric_limits<int32_t>::max()
          : static_cast<int64_t>(n) >= std::numeric_limits<int32_t>::min()) {
    return Variant(static_cast<int32_t>(n));
  }
  return Variant(static_cast<double>(n));
}

// An error value (CVErr) travels as VT_ERROR with the run time's HRESULT of
// its code, as a spreadsheet's #DIV/0! (2007) does.
Variant FromErrorCode(SCODE code) {
  if ((static_cast<uint32_t>(code) >> 16) == kRunTimeFacility)
    return Variant(automation::ErrorValue{HRESULT_CODE(code)});
  return Variant(automation::ErrorValue{static_cast<int32_t>(code)});
}

SCODE ToErrorCode(automation::ErrorValue e) {
  if (e.code > 0 && e.code < 65536)
    return static_cast<SCODE>((kRunTimeFacility << 16) | e.code);
  return e.code;
}

Variant FromObject(IUnknown* unknown) {
  if (!unknown) return Variant(std::shared_ptr<automation::Object>());
  IDispatch* dispatch = nullptr;
  if (FAILED(unknown->QueryInterface(IID_IDispatch,
                                     reinterpret_cast<void**>(&dispatch)))) {
    throw Error::TypeMismatch();
  }
  automation::Ref<automation::Object> object = ObjectOf(dispatch);
  dispatch->Release();
  return automation::ToVariant(object);
}

}  // namespace

Variant FromVariant(const VARIANT& value) {
  const bool by_ref = (V_VT(&value) & VT_BYREF) != 0;
  if (by_ref && V_VT(&value) == (VT_VARIANT | VT_BYREF)) {
    return FromVariant(*V_VARIANTREF(&value));
  }
  // One switch for both forms: by reference the same fields are read through
  // their pointers.
  auto get = [&](auto by_value, auto by_reference) {
    return by_ref ? *by_reference : by_value;
  };
  switch (V_VT(&value) & ~VT_BYREF) {
    case VT_EMPTY:
      return Variant();
    case VT_NULL:
      return Variant::Null();
    case VT_BOOL:
      return Variant(get(V_BOOL(&value), V_BOOLREF(&value)) != VARIANT_FALSE);
    case VT_I1:
      return Variant(static_cast<int16_t>(get(V_I1(&value), V_I1REF(&value))));
    case VT_UI1:
      return Variant(
          static_cast<int16_t>(get(V_UI1(&value), V_UI1REF(&value))));
    case VT_I2:
      return Variant(static_cast<int16_t>(get(V_I2(&value), V_I2REF(&value))));
    case VT_UI2:
      return Variant(
          static_cast<int32_t>(get(V_UI2(&value), V_UI2REF(&value))));
    case VT_I4:
      return Variant(static_cast<int32_t>(get(V_I4(&value), V_I4REF(&value))));
    case VT_INT:
      return Variant(
          static_cast<int32_t>(get(V_INT(&value), V_INTREF(&value))));
    case VT_UI4:
      return Whole(get(V_UI4(&value), V_UI4REF(&value)));
    case VT_UINT:
      return Whole(get(V_UINT(&value), V_UINTREF(&value)));
    case VT_I8:
      return Whole(get(V_I8(&value), V_I8REF(&value)));
    case VT_UI8:
      return Whole(get(V_UI8(&value), V_UI8REF(&value)));
    case VT_R4:
      return Variant(get(V_R4(&value), V_R4REF(&value)));
    case VT_R8:
      return Variant(get(V_R8(&value), V_R8REF(&value)));
    case VT_DATE:
      // The run time has no date type: a date is its serial number.
      return Variant(get(V_DATE(&value), V_DATEREF(&value)));
    case VT_CY: {
      double d = 0;
      VarR8FromCy(get(V_CY(&value), V_CYREF(&value)), &d);
      return Variant(d);
    }
    case VT_DECIMAL: {
      double d = 0;
      DECIMAL decimal = by_ref ? *V_DECIMALREF(&value) : V_DECIMAL(&value);
      VarR8FromDec(&decimal, &d);
      return Variant(d);
    }
    case VT_BSTR:
      return Variant(FromBstr(get(V_BSTR(&value), V_BSTRREF(&value))));
    case VT_DISPATCH:
      return FromObject(get(V_DISPATCH(&value), V_DISPATCHREF(&value)));
    case VT_UNKNOWN:
      return FromObject(get(V_UNKNOWN(&value), V_UNKNOWNREF(&value)));
    case VT_ERROR:
      return FromErrorCode(get(V_ERROR(&value), V_ERRORREF(&value)));
    default:
      throw Error::TypeMismatch();
  }
}

void ToVariant(const Variant& value, VARIANT* out) {
  VariantInit(out);
  switch (value.type()) {
    case VarType::kEmpty:
      return;
    case VarType::kNull:
      V_VT(out) = VT_NULL;
      return;
    case VarType::kBoolean:
      V_VT(out) = VT_BOOL;
      V_BOOL(out) = value.boolean() ? VARIANT_TRUE : VARIANT_FALSE;
      return;
    case VarType::kInteger:
      V_VT(out) = VT_I2;
      V_I2(out) = value.integer();
      return;
    case VarType::kLong:
      V_VT(out) = VT_I4;
      V_I4(out) = value.long_value();
      return;
    case VarType::kSingle:
      V_VT(out) = VT_R4;
      V_R4(out) = value.single();
      return;
    case VarType::kDouble:
      V_VT(out) = VT_R8;
      V_R8(out) = value.double_value();
      return;
    case VarType::kString:
      V_BSTR(out) = ToBstr(value.string());
      V_VT(out) = VT_BSTR;
      return;
    case VarType::kObject:
      V_DISPATCH(out) = DispatchOf(value.object());
      V_VT(out) = VT_DISPATCH;
      return;
    case VarType::kError:
      V_VT(out) = VT_ERROR;
      V_ERROR(out) = ToErrorCode(value.error());
      return;
  }
}

IDispatch* DispatchOf(const automation::Ref<automation::Object>& object) {
  if (object.IsNothing()) return nullptr;
  if (auto foreign = object.As<DispatchObject>()) return foreign->AddRefed();
  if (auto stand_in = object.As<StandsForForeign>())
    return DispatchOf(stand_in->foreign());
  if (auto to = export_to.load()) {
    if (IDispatch* dispatch = to(object)) return dispatch;
  }
  throw Error::TypeMismatch();
}

automation::Ref<automation::Object> ObjectOf(IDispatch* dispatch) {
  if (!dispatch) return nullptr;
  if (auto from = export_from.load()) {
    if (auto own = from(dispatch)) return own;
  }
  return WrapDispatch(dispatch);
}

void InstallExporter(const ObjectExporter& exporter) {
  export_to = exporter.to_dispatch;
  export_from = exporter.from_dispatch;
}

}  // namespace com
