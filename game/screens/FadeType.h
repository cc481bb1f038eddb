#pragma once
// FadeType: which way the full-screen fade goes.

#include <cstdint>

enum class FadeType : int32_t {
  In = 0,   ///< the fade image becomes fully opaque, covering the view
  Out = 1,  ///< the fade image becomes fully transparent, revealing the view
};
