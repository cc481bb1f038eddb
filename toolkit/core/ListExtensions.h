#pragma once
// Operations over lists, with the engine's shared random generator.
//
//   Shuffle(list)        forward Fisher-Yates: for i in 0..n-2, j = Random::Range(i, n) (i <= j < n);
//                        a list of fewer than two entries draws nothing.
//   GetRandom(list)      an element at Random::Range(0, n), or the element type's empty value.
//   IsNullOrEmpty(list)  true when the list is missing (nullptr) or empty.
//   ForEach(seq, action) calls action once per element in the sequence's own order; a failure in
//                        action propagates to the caller.
// "List" is any indexable range with size() (std::vector, std::array, std::span, ...).

#include <cstddef>
#include <iterator>
#include <ranges>
#include <type_traits>
#include <utility>

#include "engine/core/Random.h"

namespace EngineExtensions {

template <class List>
  requires(!std::is_pointer_v<List>)
void Shuffle(List& list) {
  const int n = static_cast<int>(std::size(list));
  for (int i = 0; i <= n - 2; ++i) {
    int j = engine::Random::Range(i, n);
    if (j == i) continue;
    // Held as the element's value type: for std::vector<bool> `auto` would be a proxy that reads
    // the slot after it was overwritten.
    std::ranges::range_value_t<List> atI = std::move(list[static_cast<std::size_t>(i)]);
    list[static_cast<std::size_t>(i)] = std::move(list[static_cast<std::size_t>(j)]);
    list[static_cast<std::size_t>(j)] = std::move(atI);
  }
}

template <class List>
void Shuffle(List* list) {
  if (list) Shuffle(*list);
}

template <class List>
  requires(!std::is_pointer_v<List>)
auto GetRandom(const List& list) -> std::decay_t<decltype(list[0])> {
  const int n = static_cast<int>(std::size(list));
  if (n == 0) return {};
  return list[static_cast<std::size_t>(engine::Random::Range(0, n))];
}

template <class List>
auto GetRandom(const List* list) -> std::decay_t<decltype((*list)[0])> {
  if (!list) return {};
  return GetRandom(*list);
}

template <class List>
bool IsNullOrEmpty(const List* list) {
  return !list || std::size(*list) == 0;
}
template <class List>
  requires(!std::is_pointer_v<List>)
bool IsNullOrEmpty(const List& list) {
  return std::size(list) == 0;
}

template <class Sequence, class Action>
void ForEach(Sequence&& sequence, Action&& action) {
  for (auto&& element : sequence) action(element);
}

}  // namespace EngineExtensions
