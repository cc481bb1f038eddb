#pragma once
// Material: an asset that says how a renderer colours its mesh. It carries a fixed set of named
// colour properties, the ones its shader reads (a lit material has "_BaseColor", a classic one
// "_Color"); the set is declared when the material is made and a copy takes it along.
//
// Setting or reading a property the material does not have changes nothing and reads as
// Color::clear(), as a shader that lacks the input would ignore it. Properties are addressed by
// name or by their shader property id (Shader.h).
// Materials are owned by the asset store, by whoever made them, or by the renderer whose instance
// they are; refer to them with Ref<Material>. Main thread only.
//
// A material asset (an object asset, ObjectAsset.h) is a JSON file under assets/materials/, named
// in scene data by its asset name ("materials/BagRed"); the material takes the file's base name:
//   {
//     "format": "material",
//     "shader": "Standard",
//     "colors": {
//       "_Color": [0.84, 0.19, 0.16, 1.0]
//     }
//   }
// "colors" declares the properties in file order; each value is [r, g, b] or [r, g, b, a] with
// every channel in 0..1 (alpha 1 when left out). "shader" names the shader (any non-empty text;
// the window draws every material with its one lit shader, from "_BaseColor" or else "_Color").
// An optional "version" must be 1. Unknown keys are refused, so a misspelt one is never ignored.

#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/Color.h"
#include "engine/scene/Object.h"

namespace engine {

// A material file that cannot be read; the text names the file, the key and what is wrong.
class MaterialError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class Material : public Object {
 public:
  explicit Material(std::string name = "Material");
  // A material with the given colour properties, in that order.
  struct ColorProperty {
    std::string name;
    Color value = Color::white();
  };
  Material(std::string name, const std::vector<ColorProperty>& colorProperties);
  // A copy with the same name, properties and values (a new object with its own id).
  Material(const Material& source);
  Material& operator=(const Material&) = delete;

  // Builds a material from its asset document (format above); `file` ("materials/BagRed.json")
  // names it in errors and gives its name. Throws MaterialError.
  static std::unique_ptr<Material> LoadFromJson(const nlohmann::ordered_json& document, std::string_view file);

  const std::string& name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }

  // The shader's name, "Standard" unless the material says otherwise.
  const std::string& shader() const { return shader_; }
  void SetShader(std::string shader) { shader_ = std::move(shader); }

  // Declares a colour property (or sets the value of one it has).
  void AddColorProperty(std::string_view name, Color value = Color::white());

  bool HasProperty(int nameId) const { return Find(nameId) != nullptr; }
  bool HasProperty(std::string_view name) const;

  void SetColor(int nameId, Color value);
  void SetColor(std::string_view name, Color value);
  Color GetColor(int nameId) const;
  Color GetColor(std::string_view name) const;

  // The "_Color" property.
  Color color() const;
  void SetColor(Color value);

  // Property names in declaration order (for the window and the inspector).
  std::vector<std::string> GetColorPropertyNames() const;

 private:
  struct Entry {
    int id;
    Color value;
  };
  const Entry* Find(int id) const;
  Entry* Find(int id);

  std::string name_;
  std::string shader_ = "Standard";
  std::vector<Entry> colors_;
};

}  // namespace engine
