#pragma once
// The layout of the hand-written level files: two-space indentation, every object and every list
// of texts or objects opened over lines, a list of numbers on one line ("localPosition": [-4.1,
// 0.0, 6.5]), a final newline. The editor keeps a level file in this layout, so an unchanged file
// is written back byte for byte and a change shows in a diff as the lines of what changed.
// (The engine's own printer, FormatJson, also folds short objects onto one line.)

#include <string>

#include "engine/data/Json.h"

// The whole document, with its final newline.
std::string FormatLevelText(const engine::Json& document);
// One value as it stands at `indent` levels inside a document: its first line is not indented
// (it follows its key), the lines after it are; no final newline.
std::string FormatLevelValue(const engine::Json& value, int indent);
