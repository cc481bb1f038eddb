#include "engine/render/Material.h"

#include "engine/render/Shader.h"

namespace engine {

namespace {
int ColorId() {
  static const int id = Shader::PropertyToID("_Color");
  return id;
}
}  // namespace

Material::Material(std::string name) : name_(std::move(name)) {}

Material::Material(std::string name, const std::vector<ColorProperty>& colorProperties)
    : name_(std::move(name)) {
  for (const ColorProperty& p : colorProperties) AddColorProperty(p.name, p.value);
}

Material::Material(const Material& source) : Object(), name_(source.name_), colors_(source.colors_) {}

void Material::AddColorProperty(std::string_view name, Color value) {
  int id = Shader::PropertyToID(name);
  if (Entry* e = Find(id)) {
    e->value = value;
    return;
  }
  colors_.push_back({id, value});
}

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

std::vector<std::string> Material::GetColorPropertyNames() const {
  std::vector<std::string> names;
  names.reserve(colors_.size());
  for (const Entry& e : colors_) names.push_back(Shader::PropertyName(e.id));
  return names;
}

}  // namespace engine
