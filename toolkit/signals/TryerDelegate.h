#pragma once
// TryerDelegate: a tryer or approver without arguments; answers whether something may happen.

#include "engine/core/Delegate.h"

using TryerDelegate = engine::Delegate<bool()>;
