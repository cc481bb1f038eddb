/*
 * Checks Message, which passes a call on to its listeners, and Value, which keeps a current and a
 * previous value and calls listeners on a change. Set runs the new value through an optional
 * filter and compares the result with what was held, so listeners hear the filtered value.
 * Observed collects those calls for comparison. Exceptions from filters and listeners reach the
 * caller, and the value already written stays. The last tests repeat the change rules for types
 * that can hold nothing.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/Time.h"
#include "support/EngineFixture.h"
#include "toolkit/signals/Message.h"
#include "toolkit/signals/Value.h"

namespace {

class MessageTest : public testsupport::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    Frames(4);
    ASSERT_GT(engine::Time::time(), 0.f);
  }
};
using ValueTest = testsupport::EngineTest;

TEST_F(MessageTest, SendStampsTheTimeOnlyWhenSomeoneListens) {
  Message message;
  message.Send();
  EXPECT_EQ(message.LastCallTime(), 0.f);

  std::vector<float> seen;
  // Reading the time inside the receiver shows that Send stamps before it calls anyone.
  message.AddListener([&] { seen.push_back(message.LastCallTime()); });
  message.Send();
  ASSERT_EQ(seen, std::vector<float>{engine::Time::time()});

  const float sent = engine::Time::time();
  // Moves the clock on, so that a wrong new stamp would differ from sent.
  Frames(3);
  message.Clear();
  message.Send();
  EXPECT_EQ(seen.size(), 1u);               // nobody after Clear
  EXPECT_EQ(message.LastCallTime(), sent);  // Clear keeps the time, and a send to nobody too
}

TEST_F(MessageTest, ReceiversRunInOrderOfAddingAndTwiceWhenAddedTwice) {
  Message<int, std::string> message;
  std::vector<std::string> got;
  engine::Delegate<void(int, std::string)> first = [&](int n, std::string s) {
    got.push_back("1:" + std::to_string(n) + s);
  };
  message.AddListener(first);
  message.AddListener([&](int n, std::string s) { got.push_back("2:" + std::to_string(n) + s); });
  message.AddListener(first);
  message.Send(7, "a");
  EXPECT_EQ(got, (std::vector<std::string>{"1:7a", "2:7a", "1:7a"}));

  got.clear();
  // Taking out the last equal entry turns first, second, first into first, second. Removing the
  // front one would have reversed the output below.
  message.RemoveListener(first);  // the last equal entry
  message.Send(8, "b");
  EXPECT_EQ(got, (std::vector<std::string>{"1:8b", "2:8b"}));

  Message<int, float, char> three;
  std::string order;
  three.AddListener(
      [&](int n, float f, char c) { order = std::to_string(n) + "|" + std::to_string(f) + "|" + c; });
  three.Send(1, 2.5f, 'z');
  EXPECT_EQ(order, "1|2.500000|z");
}

TEST_F(MessageTest, FailingReceiverStopsTheSend) {
  Message<int> message;
  int later = 0;
  message.AddListener([](int) { throw std::runtime_error("receiver failed"); });
  message.AddListener([&](int) { ++later; });
  EXPECT_THROW(message.Send(1), std::runtime_error);
  EXPECT_EQ(later, 0);
}

// Records every change listener call.
template <class T>
struct Observed {
  Value<T> value;
  std::vector<T> heard;
  explicit Observed(Value<T> start = Value<T>()) : value(std::move(start)) {
    // Added after start is stored, so the initial value is not recorded. The lambda captures this,
    // so an Observed must stay where it was built.
    value.AddChangeListener([this](T v) { heard.push_back(v); });
  }
};

TEST_F(ValueTest, SettersCallListenersOnChangeAlwaysOrNever) {
  Observed<int> o(Value<int>(5));
  EXPECT_EQ(o.value.CurrentValue(), 5);
  // A new Value counts its initial value as the previous one too.
  EXPECT_EQ(o.value.PreviousValue(), 5);

  o.value.Set(5);
  EXPECT_TRUE(o.heard.empty());
  o.value.Set(6);
  EXPECT_EQ(o.heard, std::vector<int>{6});
  EXPECT_EQ(o.value.GetPreviousValue(), 5);

  o.value.SetAndForceUpdate(6);
  EXPECT_EQ(o.heard, (std::vector<int>{6, 6}));
  EXPECT_EQ(o.value.PreviousValue(), 6);  // the same value set twice: both equal

  // The silent write still becomes the current value, so the Set(7) after it finds no difference
  // and calls nobody.
  o.value.SetAndDontUpdate(7);
  o.value.Set(7);
  EXPECT_EQ(o.heard, (std::vector<int>{6, 6}));
  EXPECT_EQ(o.value.Get(), 7);
  EXPECT_TRUE(o.value.Is(7));
  EXPECT_FALSE(o.value.Is(6));

  Value<int> fresh;
  EXPECT_EQ(fresh.Get(), 0);
  EXPECT_EQ(fresh.GetPreviousValue(), 0);
}

TEST_F(ValueTest, FilterDecidesTheKeptValue) {
  Observed<int> clamped(Value<int>(5));
  std::vector<std::pair<int, int>> given;
  // The filter gets the held value and the requested one, 5 and 12 here, and returns the value to
  // keep. 12 becomes 10, which differs from 5, so listeners hear 10; 11 then becomes 10 as well,
  // which is no change.
  clamped.value.SetFilter([&](int previous, int next) {
    given.emplace_back(previous, next);
    return next > 10 ? 10 : next;
  });
  clamped.value.Set(12);
  EXPECT_EQ(clamped.value.Get(), 10);
  EXPECT_EQ(clamped.heard, std::vector<int>{10});
  EXPECT_EQ(given, (std::vector<std::pair<int, int>>{{5, 12}}));
  clamped.value.Set(11);  // filtered to 10 again: no change
  EXPECT_EQ(clamped.heard, std::vector<int>{10});

  Observed<int> stuck(Value<int>(3));
  stuck.value.SetFilter([](int previous, int) { return previous; });
  stuck.value.Set(4);
  stuck.value.Set(9);
  EXPECT_TRUE(stuck.heard.empty());
  EXPECT_EQ(stuck.value.Get(), 3);
  EXPECT_EQ(stuck.value.PreviousValue(), 3);

  // The filter is replaced, not added to.
  stuck.value.SetFilter([](int, int next) { return next * 2; });
  // Only the doubling applies, so 4 gives 8. If the old filter still ran too, it would put 3 back
  // and 8 could not come out.
  stuck.value.Set(4);
  EXPECT_EQ(stuck.heard, std::vector<int>{8});
}

TEST_F(ValueTest, FailingFilterOrListenerReachesTheCaller) {
  Value<int> value(1);
  value.SetFilter([](int, int) -> int { throw std::runtime_error("filter failed"); });
  // Set stores the raw value before it calls the filter, so a throw leaves the unfiltered 2 as
  // current and 1 as previous.
  EXPECT_THROW(value.Set(2), std::runtime_error);
  EXPECT_EQ(value.PreviousValue(), 1);
  EXPECT_EQ(value.CurrentValue(), 2);  // unfiltered

  Value<int> heard(1);
  int later = 0;
  heard.AddChangeListener([](int) { throw std::runtime_error("listener failed"); });
  heard.AddChangeListener([&](int) { ++later; });
  EXPECT_THROW(heard.Set(2), std::runtime_error);
  EXPECT_EQ(later, 0);
  EXPECT_EQ(heard.Get(), 2);
}

TEST_F(ValueTest, ListenersAddedTwiceRunTwiceAndRemoveOneAtATime) {
  Value<int> value;
  int calls = 0;
  engine::Delegate<void(int)> listener = [&](int) { ++calls; };
  value.AddChangeListener(listener);
  value.AddChangeListener(listener);
  value.Set(1);
  EXPECT_EQ(calls, 2);
  value.RemoveChangeListener(listener);
  value.Set(2);
  EXPECT_EQ(calls, 3);
}

// Types that can hold nothing: two nothings are equal, nothing against something is a change, and
// Is() is false while the value holds nothing.
template <class T>
class NullableValueTest : public ::testing::Test {};
// Declared without a body, so a type added to NullableTypes without its own specialisation does
// not compile.
template <class T>
struct Something;
template <>
struct Something<std::optional<int>> {
  static std::optional<int> Make() { return 4; }
};
template <>
struct Something<std::shared_ptr<int>> {
  static std::shared_ptr<int> Make() {
    // shared_ptr equality compares addresses, so one static object makes repeated calls return
    // equal pointers.
    static auto kept = std::make_shared<int>(4);
    return kept;
  }
};
template <>
struct Something<const char*> {
  static const char* Make() { return "four"; }
};
using NullableTypes = ::testing::Types<std::optional<int>, std::shared_ptr<int>, const char*>;
TYPED_TEST_SUITE(NullableValueTest, NullableTypes);

TYPED_TEST(NullableValueTest, NothingOverNothingIsNoChange) {
  // Empty braces give an empty optional or a null pointer, the same state the default Value below
  // starts in.
  const TypeParam nothing{};
  const TypeParam something = Something<TypeParam>::Make();
  Observed<TypeParam> o;
  EXPECT_FALSE(o.value.Is(nothing));
  o.value.Set(nothing);
  EXPECT_TRUE(o.heard.empty());

  o.value.Set(something);
  ASSERT_EQ(o.heard.size(), 1u);
  EXPECT_TRUE(o.value.Is(something));
  o.value.Set(something);
  EXPECT_EQ(o.heard.size(), 1u);

  o.value.Set(nothing);  // something to nothing is a change too
  EXPECT_EQ(o.heard.size(), 2u);
  EXPECT_FALSE(o.value.Is(nothing));
}

}  // namespace
