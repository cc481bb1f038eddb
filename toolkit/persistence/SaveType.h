#pragma once
// SaveType: the file format a DataController saves its record in.

namespace EngineExtensions {

enum class SaveType {
  Binary = 0,  ///< BinarySaver, "data.bin"
  Json = 1,    ///< JsonSaver, "data.json"
};

}  // namespace EngineExtensions
