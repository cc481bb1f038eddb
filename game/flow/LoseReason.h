#pragma once
// LoseReason: why a level ended as lost, as the lose panel says it in one line.
//   BagLost     the last bag free in the hall was lost while passengers waited
//   NoBagsLeft  for some colour, the bags still in play (waiting for release, free in the hall,
//               carried; not one at rest out of the carrier's reach) are fewer than the
//               passengers of that colour still waiting: the level could never be won

#include <cstdint>
#include <string_view>

enum class LoseReason : uint8_t { BagLost, NoBagsLeft };

// The lose panel's line for `reason`.
constexpr std::string_view LoseReasonText(LoseReason reason) {
  return reason == LoseReason::BagLost ? "A bag fell off the belt" : "Not enough bags left";
}
