#pragma once
// Object assets: engine objects built whole from one JSON asset file, such as an animator
// controller or a material.
//
// A type T is one when it derives from Object and offers
//     static std::unique_ptr<T> LoadFromJson(const nlohmann::json& document, std::string_view file);
// (engine::Json converts to its parameter; take `const engine::Json&` to keep the file's key
// order), which throws a std::exception whose text says what is wrong and where. The asset store builds each file once and owns the object for as long as the
// store lives (AssetStore::LoadObject<T>); a serialised Ref<T> field holds the asset's name in
// scene data: "controller": "animation/Character.controller".

#include <concepts>
#include <memory>
#include <string_view>
#include <type_traits>

#include "engine/data/Json.h"
#include "engine/scene/Object.h"

namespace engine {

template <class T>
concept ObjectAsset = std::is_base_of_v<Object, T> && requires(const Json& document, std::string_view file) {
  { T::LoadFromJson(document, file) } -> std::convertible_to<std::unique_ptr<T>>;
};

// Builds an object asset from its document; `file` names it in messages.
using ObjectAssetLoader = std::unique_ptr<Object> (*)(const Json& document, std::string_view file);

template <ObjectAsset T>
ObjectAssetLoader LoaderOf() {
  return [](const Json& document, std::string_view file) -> std::unique_ptr<Object> {
    return T::LoadFromJson(document, file);
  };
}

}  // namespace engine
