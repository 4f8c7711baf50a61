/*
 * Checks the VARIANT conversions from both ends: run-time values sent out and read back must be
 * equal, and VARIANTs filled by hand must read as expected. The hand-made ones cover forms
 * ToVariant does not produce, such as unsigned integers, currency and references. ScopedVariant
 * clears those that own something; the by-reference ones are plain VARIANTs, because they only
 * point at what the test itself holds.
 */
#include "com_client/variant_windows.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "automation/error_testing.h"

namespace com {
namespace {

using automation::ErrorValue;
using automation::Variant;

TEST(VariantBoundaryTest, EveryTypeOfTheRunTime_RoundTrip) {
  // Edge values on purpose: the lowest Integer and Long, a Double too large for a Long, a
  // character that needs a surrogate pair in UTF-16, and error codes both with and without the
  // 0x800A form.
  const Variant cases[] = {
      Variant(),
      Variant::Null(),
      Variant(true),
      Variant(false),
      Variant(int16_t{-32768}),
      Variant(int32_t{std::numeric_limits<int32_t>::min()}),
      Variant(1.5f),
      Variant(5100047195.0),
      Variant(std::string("Factures é\n\r ∑ 𝄞")),
      Variant(std::string()),
      Variant(ErrorValue{2007}),
      Variant(ErrorValue{-2147024809}),
      Variant(std::shared_ptr<automation::Object>()),
  };
  for (const Variant& v : cases) {
    SCOPED_TRACE(automation::DebugString(v));
    ScopedVariant native;
    ToVariant(v, &native.v);
    EXPECT_EQ(FromVariant(native.v), v);
  }
}

TEST(VariantBoundaryTest, NativeForms_ReadAsTheRunTimeReadsThem) {
  ScopedVariant b;
  V_VT(&b.v) = VT_BOOL;
  V_BOOL(&b.v) = VARIANT_TRUE;
  EXPECT_EQ(FromVariant(b.v), Variant(true));

  ScopedVariant error;
  V_VT(&error.v) = VT_ERROR;
  V_ERROR(&error.v) = static_cast<SCODE>(0x800A07D7);  // #DIV/0!
  EXPECT_EQ(FromVariant(error.v), Variant(ErrorValue{2007}));

  ScopedVariant byte;
  V_VT(&byte.v) = VT_UI1;
  // 200 would turn negative if the byte were read as signed.
  V_UI1(&byte.v) = 200;
  EXPECT_EQ(FromVariant(byte.v), Variant(int16_t{200}));

  ScopedVariant small;
  V_VT(&small.v) = VT_UI4;
  V_UI4(&small.v) = 7;
  EXPECT_EQ(FromVariant(small.v), Variant(int32_t{7}));
  ScopedVariant big;
  V_VT(&big.v) = VT_UI4;
  // Above 2147483647, so a Double, while the 7 of the same native type became a Long.
  V_UI4(&big.v) = 4000000000u;
  EXPECT_EQ(FromVariant(big.v), Variant(4000000000.0));

  ScopedVariant currency;
  V_VT(&currency.v) = VT_CY;
  V_CY(&currency.v).int64 = 12345;  // 1.2345
  EXPECT_EQ(FromVariant(currency.v), Variant(1.2345));
}

TEST(VariantBoundaryTest, ByReference_ReadThroughTheReference) {
  LONG n = 42;
  VARIANT long_ref;
  V_VT(&long_ref) = VT_I4 | VT_BYREF;
  V_I4REF(&long_ref) = &n;
  EXPECT_EQ(FromVariant(long_ref), Variant(int32_t{42}));

  // The VARIANT holds the address of this BSTR and does not own it, so the test frees it after the
  // read.
  BSTR text = SysAllocString(L"Modèle");
  VARIANT text_ref;
  V_VT(&text_ref) = VT_BSTR | VT_BYREF;
  V_BSTRREF(&text_ref) = &text;
  EXPECT_EQ(FromVariant(text_ref), Variant("Modèle"));
  SysFreeString(text);

  ScopedVariant inner;
  V_VT(&inner.v) = VT_R8;
  V_R8(&inner.v) = 2.5;
  VARIANT variant_ref;
  // The reference leads to a whole VARIANT with a type of its own, which is then converted in
  // turn.
  V_VT(&variant_ref) = VT_VARIANT | VT_BYREF;
  V_VARIANTREF(&variant_ref) = &inner.v;
  EXPECT_EQ(FromVariant(variant_ref), Variant(2.5));
}

TEST(VariantBoundaryTest, TypeWithoutVariant_TypeMismatch) {
  SAFEARRAY* array = SafeArrayCreateVector(VT_I4, 0, 2);
  ScopedVariant v;
  // From here the ScopedVariant owns the array and destroys it at the end, also after the expected
  // error.
  V_VT(&v.v) = VT_ARRAY | VT_I4;
  V_ARRAY(&v.v) = array;
  automation::ExpectRaises([&] { FromVariant(v.v); },
                           automation::Error::TypeMismatch());
}

}  // namespace
}  // namespace com
