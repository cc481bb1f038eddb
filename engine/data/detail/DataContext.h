#pragma once
// Internal to the data layer: the state of one read, write or copy of scene data.
//
// Component code never touches these; they appear in the signatures of the registry's field
// functions (FieldInfo), which the scene reader, the writer and Instantiate call. What is public
// here for everyone is DataIssue and DataError: how bad data is reported.

#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/data/Json.h"
#include "engine/scene/Object.h"

namespace engine {

class SceneObject;
class AssetStore;

// One problem found in data: where it is and what is wrong.
struct DataIssue {
  std::string file;    ///< the asset file, "scenes/Game.json"
  std::string object;  ///< object path inside the file, "Hall/Section1"; "(root)" is a template's root
  std::string field;   ///< "Section.passengerCount", "UIManager.panels[1].panelObject"; may be empty
  std::string reason;

  // "file: object: field: reason", leaving out the empty parts. This is the logged line.
  std::string ToString() const;
};

// Thrown when a file cannot be used. Every issue has been logged by then; what() is a summary.
class DataError : public std::runtime_error {
 public:
  DataError(const std::string& summary, std::vector<DataIssue> issues);
  const std::vector<DataIssue>& issues() const { return issues_; }

 private:
  std::vector<DataIssue> issues_;
};

// What a reference field accepts: a scene object, a component of some type, or either.
struct RefWant {
  enum class Kind : uint8_t { SceneObject, Component, Any };
  Kind kind = Kind::Any;
  std::type_index type = typeid(void);       ///< the field's target type (for names)
  bool (*accepts)(const Object&) = nullptr;  ///< does an object fit the field?
};

// The state of reading one file: where the reader is (for messages), the issues found, and the
// references that can only be resolved once every object of the file exists.
class ReadContext {
 public:
  ReadContext(std::string file, AssetStore* store);
  ReadContext(const ReadContext&) = delete;
  ReadContext& operator=(const ReadContext&) = delete;

  const std::string& file() const { return file_; }
  AssetStore* store() const { return store_; }

  // ---- location ----
  const std::string& object() const { return object_; }
  const std::string& field() const { return field_; }
  void SetObject(std::string path) {
    object_ = std::move(path);
    field_.clear();
  }

  // Appends a segment to the field location while it lives: "Section" then "passengerCount"
  // gives "Section.passengerCount"; "[2]" appends an index.
  class FieldScope {
   public:
    FieldScope(ReadContext& context, std::string_view segment);
    ~FieldScope() { context_.field_.resize(length_); }
    FieldScope(const FieldScope&) = delete;
    FieldScope& operator=(const FieldScope&) = delete;

   private:
    ReadContext& context_;
    size_t length_;
  };
  FieldScope Field(std::string_view segment) { return FieldScope(*this, segment); }
  FieldScope Index(size_t index) { return FieldScope(*this, IndexSegment(index)); }
  // "[index]"
  static std::string IndexSegment(size_t index) {
    std::string out(1, '[');
    out.append(std::to_string(index)).push_back(']');
    return out;
  }

  // Guards against nesting that would exhaust the stack: Enter answers false (and reports) past
  // kMaxDepth levels of lists and records.
  static constexpr int kMaxDepth = 64;
  bool Enter();
  void Leave() { --depth_; }

  // ---- issues ----
  void Error(std::string reason);
  bool failed() const { return !issues_.empty(); }
  const std::vector<DataIssue>& issues() const { return issues_; }
  std::vector<DataIssue> TakeIssues() { return std::move(issues_); }

  // ---- references ----
  // Sets the field once its target is known; answers why the target does not fit, or "".
  using Assign = std::function<std::string(Object* target)>;
  struct Deferred {
    Json reference;
    RefWant want;
    Assign assign;
    std::string object, field;
  };
  void DeferReference(const Json& reference, const RefWant& want, Assign assign) {
    deferred_.push_back({reference, want, std::move(assign), object_, field_});
  }
  std::vector<Deferred>& deferred() { return deferred_; }
  // Puts the location back to where a deferred reference was read.
  void Restore(const Deferred& d) {
    object_ = d.object;
    field_ = d.field;
  }

 private:
  std::string file_;
  AssetStore* store_;
  std::string object_, field_;
  int depth_ = 0;
  std::vector<DataIssue> issues_;
  std::vector<Deferred> deferred_;
};

// The state of writing one file: the paths of the file's own objects and where to put issues.
class WriteContext {
 public:
  std::string file;
  // Objects of the file and their paths; a reference to any other object is written as an asset
  // reference when it lies in a template, and is an issue otherwise.
  const std::unordered_map<const SceneObject*, std::string>* paths = nullptr;
  const AssetStore* store = nullptr;
  // Writing only to compare two values: references that cannot be written become a placeholder
  // that names the object, instead of an issue.
  bool comparing = false;
  std::vector<DataIssue>* issues = nullptr;
  std::string object, field;

  void Error(std::string reason);
};

// The state of copying one object tree: which original object became which copy.
class CopyContext {
 public:
  explicit CopyContext(const std::unordered_map<const Object*, Object*>& copies) : copies_(copies) {}
  // The copy of `original` when it is part of the copied tree, else `original` itself.
  Object* Remap(Object* original) const {
    auto it = copies_.find(original);
    return it == copies_.end() ? original : it->second;
  }

 private:
  const std::unordered_map<const Object*, Object*>& copies_;
};

}  // namespace engine
