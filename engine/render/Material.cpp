/*
 * Reads material documents strictly and keeps each material's colours as a short list of id and
 * value pairs. Names are turned into shader property ids at the edge, so the overloads taking a
 * name forward to those taking an id and all lookups end in Find. AddColorProperty is the one way
 * a property enters the list; SetColor merely changes what is there. Loading checks the document's
 * frame before it creates the material, then validates each colour as it adds it.
 */
#include "engine/render/Material.h"

#include <cmath>
#include <filesystem>

#include "engine/data/Json.h"
#include "engine/render/Shader.h"

namespace engine {

namespace {
// Looks the id up on the first call and keeps it, sparing later calls the name lookup.
int ColorId() {
  static const int id = Shader::PropertyToID("_Color");
  return id;
}

// Builds "file: key: what", leaving the key out when it is empty, as for an error about the whole
// document.
[[noreturn]] void Fail(std::string_view file, const std::string& key, const std::string& what) {
  throw MaterialError(std::string(file) + ": " + (key.empty() ? "" : key + ": ") + what);
}

// Alpha starts at 1 and is overwritten only by a fourth element, so [1, 0.5, 0] reads as (1, 0.5,
// 0, 1). Errors name the exact channel, such as colors._Color[1].
Color ReadColor(const Json& value, std::string_view file, const std::string& key) {
  if (!value.is_array() || value.size() < 3 || value.size() > 4)
    Fail(file, key, "expected [r, g, b] or [r, g, b, a], got " + DescribeJson(value));
  float channel[4] = {0.f, 0.f, 0.f, 1.f};
  for (size_t i = 0; i < value.size(); ++i) {
    const std::string at = key + "[" + std::to_string(i) + "]";
    if (!value[i].is_number()) Fail(file, at, "expected a number, got " + DescribeJson(value[i]));
    const double v = value[i].get<double>();
    // The range is checked on the double, before narrowing to float could round a value slightly
    // above 1 down to it.
    if (!std::isfinite(v) || v < 0.0 || v > 1.0) Fail(file, at, "must lie in 0..1, got " + value[i].dump());
    channel[i] = static_cast<float>(v);
  }
  return Color(channel[0], channel[1], channel[2], channel[3]);
}
}  // namespace

std::unique_ptr<Material> Material::LoadFromJson(const Json& document, std::string_view file) {
  if (!document.is_object()) Fail(file, "", "a material file holds a JSON object, got " + DescribeJson(document));
  // Unknown keys are reported before missing ones, so a misspelt "shader" is named as written
  // instead of being called missing.
  for (const auto& [key, value] : document.items())
    if (key != "format" && key != "version" && key != "shader" && key != "colors")
      Fail(file, key, "unknown key");
  auto format = document.find("format");
  if (format == document.end() || *format != "material")
    Fail(file, "format", "must be \"material\"" +
                             (format == document.end() ? std::string() : ", got " + DescribeJson(*format)));
  // An absent version is accepted. JSON numbers compare by value, so 1.0 passes too.
  if (auto version = document.find("version"); version != document.end() && *version != 1)
    Fail(file, "version", "must be 1, got " + DescribeJson(*version));
  auto shader = document.find("shader");
  if (shader == document.end()) Fail(file, "shader", "missing");
  if (!shader->is_string() || shader->get_ref<const std::string&>().empty())
    Fail(file, "shader", "expected a shader name, got " + DescribeJson(*shader));
  auto colors = document.find("colors");
  if (colors == document.end()) Fail(file, "colors", "missing");
  if (!colors->is_object()) Fail(file, "colors", "expected an object of named colours, got " + DescribeJson(*colors));

  // The name is the path without directories and extension: "materials/BagRed.json" gives
  // "BagRed". The unique_ptr frees the half-built material if a colour below throws.
  auto material = std::make_unique<Material>(std::filesystem::path(file).stem().string());
  material->shader_ = shader->get<std::string>();
  for (const auto& [property, value] : colors->items()) {
    const std::string key = "colors." + property;
    if (property.empty()) Fail(file, key, "a property needs a name");
    material->AddColorProperty(property, ReadColor(value, file, key));
  }
  return material;
}

Material::Material(std::string name) : name_(std::move(name)) {}

Material::Material(std::string name, const std::vector<ColorProperty>& colorProperties)
    : name_(std::move(name)) {
  for (const ColorProperty& p : colorProperties) AddColorProperty(p.name, p.value);
}

// The base is default-constructed rather than copied, so the new object takes over no identity
// from the source.
Material::Material(const Material& source)
    : Object(), name_(source.name_), shader_(source.shader_), colors_(source.colors_) {}

// A repeated name overwrites the value in place, which keeps ids unique in the list and leaves the
// property at its first position.
void Material::AddColorProperty(std::string_view name, Color value) {
  int id = Shader::PropertyToID(name);
  if (Entry* e = Find(id)) {
    e->value = value;
    return;
  }
  colors_.push_back({id, value});
}

// A linear search, suited to the handful of colours a material declares. The pointer holds until a
// property is added, which may move the entries.
const Material::Entry* Material::Find(int id) const {
  for (const Entry& e : colors_)
    if (e.id == id) return &e;
  return nullptr;
}
Material::Entry* Material::Find(int id) {
  for (Entry& e : colors_)
    if (e.id == id) return &e;
  return nullptr;
}

bool Material::HasProperty(std::string_view name) const {
  return HasProperty(Shader::PropertyToID(name));
}

// An id the material lacks is ignored rather than added, so the declared set stays fixed.
void Material::SetColor(int nameId, Color value) {
  if (Entry* e = Find(nameId)) e->value = value;
}
void Material::SetColor(std::string_view name, Color value) {
  SetColor(Shader::PropertyToID(name), value);
}

Color Material::GetColor(int nameId) const {
  const Entry* e = Find(nameId);
  return e ? e->value : Color::clear();
}
Color Material::GetColor(std::string_view name) const {
  return GetColor(Shader::PropertyToID(name));
}

Color Material::color() const {
  return GetColor(ColorId());
}
void Material::SetColor(Color value) {
  SetColor(ColorId(), value);
}

// Entries store ids only, so the names are fetched back from the shader's table, in list order.
std::vector<std::string> Material::GetColorPropertyNames() const {
  std::vector<std::string> names;
  names.reserve(colors_.size());
  for (const Entry& e : colors_) names.push_back(Shader::PropertyName(e.id));
  return names;
}

}  // namespace engine
