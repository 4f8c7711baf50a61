/*
 * Tests the table with a small class that counts its living instances, so that a release shows as
 * a number. The fixture registers that class under one name with a factory bound to the counter;
 * the tests then create, get, revoke and clear objects and compare identity, errors and the count.
 * Failures are expected as the cannot-create error, except where the factory raises its own.
 */
#include "sim/desktop/object_table.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "automation/error.h"
#include "automation/error_testing.h"

namespace sim {
namespace {

using automation::Error;
using automation::Object;
using automation::Ref;

// A class to register: counts its instances.
class Counter : public Object {
 public:
  // The counter is borrowed and must outlive the object, whose destructor writes to it.
  explicit Counter(int* alive) : alive_(alive) { ++*alive_; }
  ~Counter() override { --*alive_; }

 private:
  int* alive_;
};

void ExpectCannotCreate(const std::function<void()>& call) {
  automation::ExpectRaises(call, automation::errors::kCannotCreateObject);
}

class ObjectTableTest : public ::testing::Test {
 protected:
  ObjectTableTest() {
    table_.Register("Test.Counter.1", [this] {
      return Ref<Object>(std::make_shared<Counter>(&alive_));
    });
  }
  // Declared before the table so that it is destroyed after it: objects still running at the end
  // lower this count while the table goes.
  int alive_ = 0;
  ObjectTable table_;
};

TEST_F(ObjectTableTest, GetObject_NothingRunningOrUnknownClass_CannotCreate) {
  ExpectCannotCreate([&] { table_.GetObject("Test.Counter.1"); });
  ExpectCannotCreate([&] { table_.GetObject("Test.Unknown.1"); });
  ExpectCannotCreate([&] { table_.CreateObject("Test.Unknown.1"); });
  // The name must match in full; one without its version suffix finds nothing.
  ExpectCannotCreate(
      [&] { table_.CreateObject("Test.Counter"); });  // near miss
}

TEST_F(ObjectTableTest, CreateObject_ThenGetObject_SameInstance) {
  const Ref<Object> created = table_.CreateObject("Test.Counter.1");

  EXPECT_TRUE(
      automation::SameObject(table_.GetObject("Test.Counter.1"), created));
  // Another letter case reaches the same instance.
  EXPECT_TRUE(
      automation::SameObject(table_.GetObject("test.counter.1"), created));
}

TEST_F(ObjectTableTest, CreateObject_Twice_NewInstancesGetReturnsFirst) {
  const Ref<Object> first = table_.CreateObject("Test.Counter.1");
  const Ref<Object> second = table_.CreateObject("Test.Counter.1");

  EXPECT_FALSE(automation::SameObject(first, second));
  EXPECT_TRUE(
      automation::SameObject(table_.GetObject("Test.Counter.1"), first));
  EXPECT_EQ(table_.Running("Test.Counter.1").size(), 2u);

  // With the first instance revoked, the second moves up and is the one returned.
  table_.Revoke(*first);
  EXPECT_TRUE(
      automation::SameObject(table_.GetObject("Test.Counter.1"), second));
}

TEST_F(ObjectTableTest, Revoke_LastReference_ObjectReleasedAndNoLongerRunning) {
  table_.CreateObject("Test.Counter.1");
  ASSERT_EQ(alive_, 1);  // the table keeps the running object alive

  // The reference returned by GetObject lives until the end of this statement, so the object is
  // still valid inside Revoke and ends just after it.
  table_.Revoke(*table_.GetObject("Test.Counter.1"));

  EXPECT_EQ(alive_, 0);
  ExpectCannotCreate([&] { table_.GetObject("Test.Counter.1"); });
  // This object raises the count to 1 again, which is why the count is checked before it. Revoke
  // compares addresses only, so an object on the stack will do.
  Counter stranger(&alive_);
  table_.Revoke(stranger);  // not running: nothing happens
}

TEST_F(ObjectTableTest, CreateObject_FactoryFails_ItsErrorReachesTheCaller) {
  // Registering the name a second time replaces the fixture's factory with one that fails.
  table_.Register("Test.Counter.1",
                  []() -> Ref<Object> { throw Error::OutOfMemory(); });
  try {
    table_.CreateObject("Test.Counter.1");
    ADD_FAILURE() << "no error";
  } catch (const Error& e) {
    EXPECT_EQ(e.number(), 7);
  }
  // The failed creation must leave nothing behind among the running objects.
  ExpectCannotCreate([&] { table_.GetObject("Test.Counter.1"); });
}

TEST_F(ObjectTableTest, AddRunning_ObjectStartedByLearner_GotByClass) {
  auto started = std::make_shared<Counter>(&alive_);
  table_.AddRunning("Test.Counter.1", Ref<Object>(started));
  EXPECT_TRUE(automation::SameObject(table_.GetObject("Test.Counter.1"),
                                     Ref<Object>(started)));

  // Clear drops the table's reference only; the object lives on through the test's own pointer but
  // can no longer be found by class.
  table_.Clear();
  ExpectCannotCreate([&] { table_.GetObject("Test.Counter.1"); });
}

}  // namespace
}  // namespace sim
