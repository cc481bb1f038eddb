#pragma once
// The registry's round trip, driven by the registry itself: every registered component type is put
// in a scene with every registered field set away from its default, then written, read back and
// written again, each field alone, and copied; every registered record type has its fields set and
// read back. A field bound to the wrong member, an enum or record left unregistered, a copy
// function that drops a value or a reference that cannot be written all show up here, for types
// added later too. Each layer's tests derive a fixture that registers that layer's types.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/data/AssetStore.h"
#include "engine/data/Instantiate.h"
#include "engine/data/SceneFile.h"
#include "engine/data/TypeRegistry.h"
#include "engine/scene/Scene.h"
#include "support/EngineFixture.h"

namespace testsupport::roundtrip {

using namespace engine;

// A value of `type` that differs from `current` (its default), in the form the writer writes.
class Sampler {
 public:
  // For references: the components the "Target" object must carry, by registered type name.
  std::vector<std::string> targetComponents;
  std::vector<std::string> problems;

  // As Sample, kept inside the field's allowed values (its Range or OneOf), which the reader enforces.
  Json SampleField(const FieldInfo& field, const Json& current) {
    const FieldAttributes& allowed = field.attributes;
    if (!allowed.choices.empty()) {
      for (const std::string& choice : allowed.choices)
        if (current != choice) return choice;
    }
    if (allowed.ranged && (field.type->kind == ValueKind::Integer || field.type->kind == ValueKind::Float)) {
      const double span = allowed.rangeMax - allowed.rangeMin;
      for (int k = 1; k < 8; ++k) {
        const double at = allowed.rangeMin + span * (0.125 * k + 0.01 * static_cast<double>(++samples_ % 5));
        const Json v = field.type->kind == ValueKind::Integer ? Json(static_cast<long long>(at))
                                                               : FloatToJson(static_cast<float>(at));
        if (v != current) return v;
      }
    }
    return Sample(*field.type, current);
  }

  Json Sample(const ValueType& type, const Json& current) {
    // Each sampled number differs from the others too, so two fields never look alike by chance.
    const float step = static_cast<float>(++samples_);
    switch (type.kind) {
      case ValueKind::Bool:
        return !(current.is_boolean() && current.get<bool>());
      case ValueKind::Integer:
        return (current.is_number_integer() ? current.get<long long>() : 0) + samples_;
      case ValueKind::Float:
        return FloatToJson((current.is_number() ? current.get<float>() : 0.f) + 0.25f * step);
      case ValueKind::Text:
        return (current.is_string() ? current.get<std::string>() : std::string()) + "~sample";
      case ValueKind::Enum:
        return SampleEnum(type, current);
      case ValueKind::Vector2:
      case ValueKind::Vector3:
      case ValueKind::Vector4: {
        const size_t n = type.kind == ValueKind::Vector2 ? 2 : type.kind == ValueKind::Vector3 ? 3 : 4;
        Json out = Json::array();
        for (size_t i = 0; i < n; ++i) {
          float base = current.is_array() && i < current.size() ? current[i].get<float>() : 0.f;
          out.push_back(FloatToJson(base + 0.25f * step + static_cast<float>(i)));
        }
        return out;
      }
      case ValueKind::Quaternion:
        return current == Json::parse("[10.0, 20.0, 30.0]") ? Json::parse("[15.0, 25.0, 35.0]")
                                                            : Json::parse("[10.0, 20.0, 30.0]");
      case ValueKind::Color:
        return current == Json::parse("[0.25, 0.5, 0.75, 0.5]") ? Json::parse("[0.5, 0.25, 0.125, 1.0]")
                                                                : Json::parse("[0.25, 0.5, 0.75, 0.5]");
      case ValueKind::ObjectRef:
        // Only scene objects can be named by a file; other objects (materials, meshes) stay unset.
        return type.target == typeid(SceneObject) ? Json{{"path", "Target"}} : Json();
      case ValueKind::ComponentRef:
        return SampleComponentRef(type);
      case ValueKind::List:
        return Json::array({Sample(*type.element, Json())});
      case ValueKind::Array: {
        Json out = Json::array();
        for (size_t i = 0; i < type.count; ++i)
          out.push_back(
              Sample(*type.element, current.is_array() && i < current.size() ? current[i] : Json()));
        return out;
      }
      case ValueKind::Record:
        return SampleRecord(type);
      case ValueKind::Event:
        return Json::parse(
            R"([{"target": {"path": "Target"}, "operation": "SetActive", "argument": false}])");
    }
    return Json();
  }

  // Every field of a record type, each away from the record's default.
  Json SampleRecord(const ValueType& type) {
    const TypeInfo* record = Types().Find(type.target);
    if (!record || !record->newRecord) {
      problems.push_back("the record type " + ValueTypeName(type) + " is not registered");
      return Json::object();
    }
    std::unique_ptr<void, void (*)(void*)> defaults(record->newRecord(), record->deleteRecord);
    Json out = Json::object();
    for (const FieldInfo& f : record->fields) {
      Json v = SampleField(f, f.ToJson(defaults.get()));
      if (!v.is_null()) out[f.name] = v;
    }
    return out;
  }

 private:
  Json SampleEnum(const ValueType& type, const Json& current) {
    const EnumInfo* e = Types().FindEnum(type.target);
    if (!e) {
      problems.push_back("the enum type " + ValueTypeName(type) + " is not registered");
      return Json();
    }
    if (!current.is_null() && !current.is_string())
      problems.push_back("the default " + current.dump() + " of " + e->name + " has no name");
    std::string text;
    if (e->flags) {
      // Two flags that no single name covers: the joined form.
      for (const auto& [na, a] : e->values)
        for (const auto& [nb, b] : e->values)
          if (a > 0 && b > 0 && (a & b) == 0 && !e->NameOf(a | b) && e->Format(a | b, text)) return text;
    }
    for (const auto& [name, value] : e->values)
      if (Json(name) != current) return name;
    problems.push_back("the enum " + e->name + " has a single value");
    return current;
  }

  Json SampleComponentRef(const ValueType& type) {
    const TypeInfo* wanted = Types().Find(type.target);
    // Every object has its transform: the target needs no component added for it.
    if (wanted && wanted == Types().Find<Transform>())
      return Json{{"path", "Target"}, {"component", wanted->name}};
    for (const TypeInfo* t : Types().types()) {
      if (t->kind != TypeKind::Component || !t->create || t == Types().Find<Transform>()) continue;
      std::unique_ptr<Component> probe = t->create();
      const bool fits = wanted && wanted->isInstance ? wanted->isInstance(*probe) : t->type == type.target;
      if (!fits) continue;
      targetComponents.push_back(t->name);
      return Json{{"path", "Target"}, {"component", t->name}};
    }
    problems.push_back("no registered component type can stand for " + ValueTypeName(type));
    return Json();
  }

  long long samples_ = 0;
};

// Whether the writer's form of a value is the sample: equal, except that the writer leaves out a
// reference's "component" where the first component of the object that fits is the one meant.
inline bool SameData(const Json& written, const Json& sample) {
  if (sample.is_object() && written.is_object()) {
    if (sample.contains("path") && sample.contains("component") && !written.contains("component")) {
      Json shortened = sample;
      shortened.erase("component");
      return written == shortened;
    }
    if (written.size() != sample.size()) return false;
    for (const auto& [key, value] : sample.items())
      if (!written.contains(key) || !SameData(written[key], value)) return false;
    return true;
  }
  if (sample.is_array() && written.is_array()) {
    if (written.size() != sample.size()) return false;
    for (size_t i = 0; i < sample.size(); ++i)
      if (!SameData(written[i], sample[i])) return false;
    return true;
  }
  return written == sample;
}

inline Json SceneWith(const TypeInfo& type, Sampler& sampler, Json& sampled) {
  std::unique_ptr<Component> defaults = type.create();
  sampled = Json::object();
  for (const FieldInfo& f : type.fields) {
    Json v = sampler.SampleField(f, f.ToJson(type.data(*defaults)));
    if (!v.is_null()) sampled[f.name] = v;
  }
  Json component = {{"type", type.name}, {"fields", sampled}};
  if (defaults->CanBeDisabled()) component["enabled"] = false;
  Json target = {{"name", "Target"}, {"components", Json::array()}};
  for (const std::string& name : sampler.targetComponents) target["components"].push_back({{"type", name}});
  return {
      {"format", "scene"},
      {"version", 1},
      {"objects", Json::array({{{"name", "Subject"}, {"components", Json::array({component})}}, target})}};
}

class RegistrationRoundTripTest : public EngineTest {
 protected:
  // Registers the types under test (and everything they stand on).
  virtual void RegisterTypes() = 0;

  void SetUp() override {
    EngineTest::SetUp();
    RegisterTypes();
    store_ = &engine().AddSubsystem<AssetStore>(assets_.path());
  }

  // The text of `document` as read into a fresh dormant scene and written again.
  std::string Reread(const Json& document, const std::string& file, Json* written = nullptr) {
    Scene scene("RoundTrip", false);
    ReadSceneDocument(scene, document, file, store_);
    std::vector<DataIssue> issues;
    Json out = WriteSceneDocument(scene, &issues, store_);
    for (const DataIssue& issue : issues) ADD_FAILURE() << issue.ToString();
    if (written) *written = out;
    return out.dump(2);
  }

  void CheckEveryComponentType(size_t atLeast) {
    size_t tested = 0;
    for (const TypeInfo* type : Types().types()) {
      if (type->kind != TypeKind::Component || !type->create || type == Types().Find<Transform>()) continue;
      SCOPED_TRACE(type->name);
      ++tested;
      Sampler sampler;
      Json sampled;
      const Json document = SceneWith(*type, sampler, sampled);
      for (const std::string& p : sampler.problems) ADD_FAILURE() << p;
      try {
        Json first;
        const std::string text = Reread(document, "RoundTrip/" + type->name, &first);
        // Every field kept the value it was given.
        const Json& written = first["objects"][0]["components"][0];
        EXPECT_EQ(written.value("enabled", true), !type->create()->CanBeDisabled());
        const Json writtenFields = written.value("fields", Json::object());
        for (const auto& [field, value] : sampled.items())
          EXPECT_TRUE(SameData(writtenFields.value(field, Json()), value))
              << field << ": written " << writtenFields.value(field, Json()) << ", given " << value;
        EXPECT_EQ(Reread(first, "RoundTrip/" + type->name + "/again"), text);

        // Each field alone changes that field alone (it is bound to a member of its own).
        for (const auto& [field, value] : sampled.items()) {
          Json single = document;
          single["objects"][0]["components"][0]["fields"] = Json{{field, value}};
          Json alone;
          Reread(single, "RoundTrip/" + type->name + "/" + field, &alone);
          const Json fields = alone["objects"][0]["components"][0].value("fields", Json::object());
          std::vector<std::string> changed;
          for (const auto& [name, unused] : fields.items()) changed.push_back(name);
          EXPECT_EQ(changed, std::vector<std::string>{field});
        }

        // A copy made by Instantiate writes as the original does.
        Scene scene("Copy", false);
        ReadSceneDocument(scene, first, "RoundTrip/" + type->name, store_);
        CopyObjectTree(scene.roots().front()->sceneObject(), scene, nullptr);
        Json copied = WriteSceneDocument(scene, nullptr, store_);
        EXPECT_EQ(copied["objects"].size(), 3u);
        EXPECT_EQ(copied["objects"].back(), copied["objects"].front())
            << "the copy differs from its original";
      } catch (const std::exception& e) {
        ADD_FAILURE() << e.what() << "\n" << document.dump(2);
      }
    }
    EXPECT_GE(tested, atLeast) << "components registered";
  }

  void CheckEveryRecordType(size_t atLeast) {
    size_t tested = 0;
    for (const TypeInfo* type : Types().types()) {
      if (type->kind != TypeKind::Record) continue;
      SCOPED_TRACE(type->name);
      ++tested;
      Sampler sampler;
      ValueType described;
      described.kind = ValueKind::Record;
      described.target = type->type;
      const Json sampled = sampler.SampleRecord(described);
      for (const std::string& p : sampler.problems) ADD_FAILURE() << p;

      std::unique_ptr<void, void (*)(void*)> record(type->newRecord(), type->deleteRecord);
      std::unique_ptr<void, void (*)(void*)> again(type->newRecord(), type->deleteRecord);
      for (const FieldInfo& f : type->fields) {
        if (!sampled.contains(f.name)) continue;
        const Json& value = sampled[f.name];
        if (value.dump().find("\"path\"") != std::string::npos) continue;  // references need a file
        std::string error;
        EXPECT_TRUE(f.FromJson(record.get(), value, &error)) << f.name << ": " << error;
        EXPECT_EQ(f.ToJson(record.get()), value) << f.name;
        EXPECT_TRUE(f.FromJson(again.get(), f.ToJson(record.get()), &error)) << f.name << ": " << error;
        EXPECT_EQ(f.ToJson(again.get()), value) << f.name;

        // Alone, it changes that field alone.
        std::unique_ptr<void, void (*)(void*)> alone(type->newRecord(), type->deleteRecord);
        std::unique_ptr<void, void (*)(void*)> defaults(type->newRecord(), type->deleteRecord);
        f.FromJson(alone.get(), value);
        for (const FieldInfo& other : type->fields) {
          if (&other == &f) continue;
          EXPECT_EQ(other.ToJson(alone.get()), other.ToJson(defaults.get()))
              << f.name << " changed " << other.name;
        }
      }
    }
    EXPECT_GE(tested, atLeast) << "records registered";
  }

  TempFolder assets_;
  AssetStore* store_ = nullptr;
};

}  // namespace testsupport::roundtrip
