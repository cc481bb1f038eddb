#pragma once
// Removing an entry from one of the roster's lists: the first equal entry goes, order is kept, an
// absent entry is no error (a bag lost twice, say). No allocation.

#include <algorithm>
#include <vector>

#include "engine/scene/Ref.h"

template <class T>
bool RemoveFromRoster(std::vector<engine::Ref<T>>& list, const T* entry) {
  auto it =
      std::find_if(list.begin(), list.end(), [entry](const engine::Ref<T>& r) { return r.get() == entry; });
  if (it == list.end()) return false;
  list.erase(it);
  return true;
}
