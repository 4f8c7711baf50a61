/*
 * Exercises references to automation objects: access through an empty reference, identity across
 * interfaces, casts between interfaces, and the way into a Variant and back. Square implements two
 * unrelated interfaces, so two views of one object have different addresses and a plain pointer
 * comparison would not do.
 */
#include "automation/object.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "automation/error_testing.h"

namespace automation {
namespace {

// Two interfaces of one object, the second not derived from Object, so that the
// two views of the same object sit at different addresses.
class Shape : public Object {
 public:
  virtual int Sides() const = 0;
};

// Has to be polymorphic: SameObject uses dynamic_cast to const void* to find the start of the
// whole object, which works only on types with virtual functions.
class Named {
 public:
  virtual ~Named() = default;
  virtual std::string Name() const = 0;
};

class Square : public Shape, public Named {
 public:
  int Sides() const override { return 4; }
  std::string Name() const override { return "square"; }
};

class Plain : public Object {};

TEST(ObjectTest, Arrow_OnNothing_ObjectNotSet) {
  Ref<Shape> nothing;
  EXPECT_TRUE(nothing.IsNothing());
  EXPECT_FALSE(nothing);
  // Both operators test for Nothing first, so the error is raised before a null pointer is used.
  ExpectRaises([&] { nothing->Sides(); }, 91);
  ExpectRaises([&] { (*nothing).Sides(); }, 91);
}

TEST(ObjectTest, Arrow_OnObject_CallsMember) {
  Ref<Shape> shape = std::make_shared<Square>();
  EXPECT_EQ(shape->Sides(), 4);
  shape.Reset();
  EXPECT_TRUE(shape.IsNothing());
}

TEST(ObjectTest, SameObject_ViewsThroughTwoInterfaces_SameIdentity) {
  auto square = std::make_shared<Square>();
  Ref<Shape> as_shape = square;
  // Neither interface derives from the other, so the cast is resolved at run time through the
  // Square behind them.
  Ref<Named> as_named = as_shape.As<Named>();
  ASSERT_FALSE(as_named.IsNothing());
  EXPECT_EQ(as_named->Name(), "square");
  // The two views are different pointers to one object.
  ASSERT_NE(static_cast<const void*>(as_shape.shared().get()),
            static_cast<const void*>(as_named.shared().get()));
  EXPECT_TRUE(SameObject(as_shape, as_named));
  EXPECT_TRUE(SameObject(as_named, as_shape));

  Ref<Shape> other = std::make_shared<Square>();
  EXPECT_FALSE(SameObject(other, as_named));
  EXPECT_FALSE(SameObject(as_shape, Ref<Shape>()));
  EXPECT_TRUE(SameObject(Ref<Shape>(), Ref<Named>()));
}

TEST(ObjectTest, As_MissingInterface_Nothing) {
  Ref<Object> plain = std::make_shared<Plain>();
  // As answers a missing interface with Nothing, where ObjectAs raises 13.
  EXPECT_TRUE(plain.As<Named>().IsNothing());
  EXPECT_TRUE(Ref<Object>().As<Named>().IsNothing());
}

TEST(ObjectTest, ObjectAs_Values_ReferenceOrError) {
  auto square = std::make_shared<Square>();
  Ref<Named> named = ObjectAs<Named>(Variant(square));
  EXPECT_TRUE(SameObject(named, Ref<Shape>(square)));
  EXPECT_TRUE(ObjectAs<Named>(Variant()).IsNothing());
  // Unlike the Empty value above, this Variant is an object Variant that holds no object; both
  // lead to Nothing.
  EXPECT_TRUE(ObjectAs<Named>(ToVariant(Ref<Shape>())).IsNothing());

  struct Case {
    Variant v;
    int32_t error;
  };
  // The first four values are not objects and raise 424 before a cast is tried. Plain is an object
  // without the Named interface, so the cast fails and gives 13.
  for (const Case& c :
       std::vector<Case>{{int32_t{5}, 424},
                         {"Sheet1", 424},
                         {Variant::Null(), 424},
                         {ErrorValue{2007}, 424},
                         {Variant(std::make_shared<Plain>()), 13}}) {
    SCOPED_TRACE(DebugString(c.v));
    ExpectRaises([&] { ObjectAs<Named>(c.v); }, c.error);
  }
}

TEST(ObjectTest, ToVariant_RoundTrip_SameObject) {
  Ref<Shape> shape = std::make_shared<Square>();
  Variant v = ToVariant(shape);
  ASSERT_TRUE(v.IsObject());
  EXPECT_TRUE(SameObject(ObjectAs<Shape>(v), shape));
  Variant nothing = ToVariant(Ref<Shape>());
  // Nothing must not turn into Empty on the way, or the Variant would no longer count as an
  // object.
  ASSERT_TRUE(nothing.IsObject());
  EXPECT_EQ(nothing.object(), nullptr);
}

TEST(ObjectTest, Invoke_WithoutMembers_NotSupported) {
  Plain plain;
  ExpectRaises([&] { plain.Invoke("Value", CallKind::kGet, {}); }, 438);
}

}  // namespace
}  // namespace automation
