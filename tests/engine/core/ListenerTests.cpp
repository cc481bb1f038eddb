/*
 * Pins down when two delegates are equal, because removing a listener from a ListenerList or an
 * Event relies on that equality. The list tests then cover order, duplicates and changes made
 * while a call is running. Listeners without captures record themselves in one global vector,
 * which the list tests clear before each sequence they check.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/ListenerList.h"

using namespace engine;

namespace {

std::vector<std::string> g_calls;
void Free1() { g_calls.push_back("free1"); }
void Free2() { g_calls.push_back("free2"); }

struct Target {
  std::string name;
  void Hit() { g_calls.push_back(name); }
};

TEST(Delegate, Equality) {
  Target a{"a"}, b{"b"};
  auto lambda = [] { g_calls.push_back("lambda"); };
  // Both wrap the same lambda object, yet only a copy of a delegate equals it: l1copy matches l1,
  // l2 does not.
  Delegate<void()> l1(lambda), l2(lambda);
  Delegate<void()> l1copy = l1;
  EXPECT_EQ(Delegate<void()>(&Free1), Delegate<void()>(&Free1));
  EXPECT_FALSE(Delegate<void()>(&Free1) == Delegate<void()>(&Free2));
  EXPECT_EQ(Delegate<void()>(&a, &Target::Hit), Delegate<void()>(&a, &Target::Hit));
  EXPECT_FALSE(Delegate<void()>(&a, &Target::Hit) == Delegate<void()>(&b, &Target::Hit));
  EXPECT_EQ(l1, l1copy);
  EXPECT_FALSE(l1 == l2);  // separately wrapped callables are different listeners
  EXPECT_FALSE(Delegate<void()>() == l1);
  EXPECT_THROW(Delegate<void()>()(), std::bad_function_call);
}

TEST(Delegate, LargeCapturesAreSharedBetweenCopies) {
  // 64 ints are far more than a small inline buffer would hold; the copy must still call correctly
  // and compare equal to its source.
  std::array<int, 64> big{};
  big[5] = 42;
  int seen = 0;
  Delegate<void()> d([big, &seen] { seen = big[5]; });
  Delegate<void()> copy = d;
  copy();
  EXPECT_EQ(seen, 42);
  EXPECT_EQ(copy, d);
}

TEST(ListenerList, Rules) {
  g_calls.clear();
  ListenerList<void()> list;
  Target a{"a"}, b{"b"};
  Delegate<void()> da(&a, &Target::Hit), db(&b, &Target::Hit);
  list.Add(da);
  list.Add(db);
  list.Add(da);  // added twice: runs twice
  list.Invoke();
  EXPECT_EQ(g_calls, (std::vector<std::string>{"a", "b", "a"}));

  g_calls.clear();
  list.Remove(da);  // the last equal entry goes
  list.Invoke();
  EXPECT_EQ(g_calls, (std::vector<std::string>{"a", "b"}));

  EXPECT_FALSE(list.Remove(Delegate<void()>(&Free1)));  // absent: ignored
  list.Remove(da);
  list.Remove(db);
  EXPECT_TRUE(list.Empty());
  list.Invoke();  // an empty list is the same as none
}

TEST(ListenerList, ChangesDuringACallTakeEffectNextTime) {
  g_calls.clear();
  ListenerList<void()> list;
  Delegate<void()> second(&Free2);
  Delegate<void()> first;
  // The lambda captures the variable first by reference and reads it when called, after this
  // assignment, so it equals the entry added below. That is why first is declared on its own line
  // beforehand.
  first = Delegate<void()>([&] {
    g_calls.push_back("first");
    list.Remove(first);
    list.Add(second);
  });
  list.Add(first);
  list.Add(Delegate<void()>(&Free1));
  list.Invoke();
  // The removal does not stop free1 from running, and the added free2 waits for the next call.
  EXPECT_EQ(g_calls, (std::vector<std::string>{"first", "free1"}));
  g_calls.clear();
  list.Invoke();
  EXPECT_EQ(g_calls, (std::vector<std::string>{"free1", "free2"}));
}

TEST(Event, InvokesRuntimeListenersWithArguments) {
  Event<int, const std::string&> event;
  std::vector<std::string> seen;
  auto listener = Delegate<void(int, const std::string&)>(
      [&](int n, const std::string& s) { seen.push_back(std::to_string(n) + s); });
  event.AddListener(listener);
  event.Invoke(3, "x");
  event.RemoveListener(listener);
  event.Invoke(4, "y");
  EXPECT_EQ(seen, (std::vector<std::string>{"3x"}));
}

}  // namespace
