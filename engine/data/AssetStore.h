#pragma once
// AssetStore: assets by name from the assets folder, cached after the first load.
//
// An asset name is a path relative to the assets folder with '/' separators, given with or without
// its extension: "GUIDebugSettings" finds GUIDebugSettings.json, "names/female" finds
// names/female.txt as a text asset. A name never reaches outside the folder: absolute names, ".."
// and "." segments, empty segments, backslashes and links that lead out of the folder are refused.
// A missing or refused asset answers nothing and logs one line that names it.
//
// Kinds of assets:
// - text: the file's bytes as they are;
// - JSON: the parsed document;
// - templates: object trees (SceneFile.h) built into the store's dormant scene, where they never
//   awake, update or collide. A template's objects live, with stable instance ids, until the store
//   goes, so a template is a good key (the object pool keys its pools by them);
// - records: a registered record type read from {"format": "record", "type": "GUIDebugSettings",
//   "fields": {...}}; the store owns the record and hands out the same one to every caller.
// - object assets (ObjectAsset.h): an engine object built from a JSON file by its type, such as
//   an animator controller or a material; owned by the store and handed out alike.
//
// Install one per engine, before the first scene loads:
//   engine.AddSubsystem<engine::AssetStore>(BELTWAY_ASSETS_DIR);
// and reach it with engine::Assets(). Main thread only.

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/data/Json.h"
#include "engine/data/ObjectAsset.h"
#include "engine/scene/Engine.h"

namespace engine {

// The longest chain of templates built inside one another (a template whose root or child is an
// instance of a template that holds an instance of the next, and so on). Longer chains are refused:
// building them would run the stack out.
inline constexpr int kMaxTemplateChain = 64;

// The largest asset file the store reads (scenes, templates, levels, text): a bigger file is
// refused before it is read into memory. The shipped files are all below 100 kB.
inline constexpr size_t kMaxAssetFileBytes = 4u * 1024u * 1024u;

class AssetStore : public Subsystem {
 public:
  explicit AssetStore(std::filesystem::path folder);
  ~AssetStore() override;

  const std::filesystem::path& folder() const { return folder_; }

  const std::string* LoadText(std::string_view name);
  const Json* LoadJson(std::string_view name);
  // The root of a template; nullptr (logged) when it is missing or its data is bad.
  SceneObject* LoadTemplate(std::string_view name);
  // The T component on a template's root; nullptr (logged) when there is none.
  template <class T>
  T* LoadTemplate(std::string_view name) {
    SceneObject* root = LoadTemplate(name);
    if (!root) return nullptr;
    if (T* t = root->GetComponent<T>()) return t;
    LogMissingComponent(name, typeid(T));
    return nullptr;
  }
  // A record asset of a registered record type T; nullptr (logged) when missing, of another type
  // or bad.
  template <class T>
  T* LoadRecord(std::string_view name) {
    return static_cast<T*>(LoadRecord(name, typeid(T)));
  }
  // An object asset of type T: LoadObject<AnimatorController>("animation/Character.controller").
  // nullptr (logged) when missing, loaded before as another type, or bad.
  template <ObjectAsset T>
  T* LoadObject(std::string_view name) {
    return static_cast<T*>(LoadObject(name, typeid(T), LoaderOf<T>()));
  }

  // ---- reading a changed file again (live editing) ----
  // The file of the asset `name` (a JSON asset: ".json" is tried first), or empty (with `why`)
  // when it is refused or missing.
  std::filesystem::path FileOf(std::string_view name, std::string& why) const;
  // Reads the JSON asset `name` again from its file and, when it was loaded as a template, builds
  // that template again; `accept` (may be empty) then judges the new root. When the file does not
  // parse, the template has bad data (`why` names its first issue) or `accept` answers false (with
  // its reason in `why`), the store keeps what it had, so play goes on with the old asset, and
  // answers false with `why` set.
  // On success later loads get the new document and template; the old template's tree is no
  // longer listed but stays (objects of the scene playing now may refer to it) until the next
  // successful reload of the same asset, which destroys it: an asset holds at most two trees, so
  // reloading without end holds memory flat. A refused tree is destroyed at once.
  // Records and object assets are not reloaded.
  using TemplateCheck = std::function<bool(SceneObject& root, std::string& why)>;
  bool Reload(std::string_view name, std::string& why, const TemplateCheck& accept = {});
  // As Reload, with `document` in place of the file's contents (a level being edited, played
  // before it is saved); the file is not read. Reload(name) later reads the file again.
  bool Reload(std::string_view name, Json document, std::string& why, const TemplateCheck& accept = {});

  // The first issue ("file: object: field: reason") of the last template refused for bad data (of
  // the innermost file, when templates inside it were refused), or empty: the line a caller whose
  // scene failed to load can name.
  const std::string& lastTemplateIssue() const { return firstIssue_; }

  // The dormant scene that holds every loaded template.
  Scene& templates() { return *dormant_; }

  // ---- used by the scene reader and writer ----
  // As the public loaders, without logging: `why` says what went wrong. `forInstance` marks the
  // loading of a template placed inside another file, where a template that is still being loaded
  // is a cycle of instances (named in `why`). `assetName` receives the canonical name. `depth` is
  // the object level the instance stands at: a template first loaded there counts its objects'
  // levels from it, so the objects of a chain of instances are nested at most 200 levels in all.
  SceneObject* FindOrLoadTemplate(std::string_view name, bool forInstance, std::string& why,
                                  std::string* assetName = nullptr, int depth = 0);
  const Json* FindOrLoadJson(std::string_view name, std::string& why, std::string* file = nullptr);
  const std::string* FindOrLoadText(std::string_view name, std::string& why);
  // Called by the template reader once the tree of `assetName` is built, before its references
  // are resolved: a template it refers to may refer back to it.
  void NoteTreeBuilt(std::string_view assetName, SceneObject& root);
  // Whether a template is being built inside another template now.
  bool buildingNested() const { return loading_.size() > 1; }
  // Remembers that `root` is an instance of a template, so the writer writes it as one.
  void LinkInstance(const SceneObject& root, const std::string& templateName);
  // The template `root` is an instance of, or nullptr.
  const std::string* InstanceTemplateOf(const SceneObject& root) const;
  // When `object` lies in a loaded template: its name and the path of `object` inside it.
  bool FindTemplateOf(const SceneObject& object, std::string& name, std::string& path) const;
  // The loaded template `name` (canonical name), or nullptr; loads nothing.
  SceneObject* LoadedTemplate(const std::string& name) const;
  // As LoadObject, without logging: `why` says what went wrong.
  Object* FindOrLoadObject(std::string_view name, std::type_index type, ObjectAssetLoader load,
                           std::string& why);
  // The canonical name of an object asset this store built, or nullptr.
  const std::string* ObjectAssetName(const Object& asset) const;

  void SceneUnloading(Scene& scene) override;
  SubsystemRank rank() const override { return SubsystemRank::Services; }

 private:
  struct Located {
    std::filesystem::path path;
    std::string file;  ///< relative to the folder, with extension
    std::string name;  ///< canonical asset name: `file` without the kind's default extension
  };
  struct TemplateEntry {
    std::string name;
    Ref<SceneObject> root;
  };
  struct RecordEntry {
    std::type_index type = typeid(void);
    void* data = nullptr;
    void (*destroy)(void*) = nullptr;
  };
  struct ObjectEntry {
    std::type_index type = typeid(void);
    std::unique_ptr<Object> object;
  };
  struct Link {
    Ref<SceneObject> object;
    std::string templateName;
  };

  // Where the asset `name` of the kind `extension` lies (kept by the store), or nullptr with `why`.
  const Located* Locate(std::string_view name, std::string_view extension, std::string& why) const;
  // The resolved path of the folder `relative` (to the assets folder), or nullptr when it has none.
  const std::filesystem::path* CanonicalFolder(const std::string& relative) const;
  bool Reload(std::string_view name, Json* given, std::string& why, const TemplateCheck& accept);
  void* LoadRecord(std::string_view name, std::type_index type);
  Object* LoadObject(std::string_view name, std::type_index type, ObjectAssetLoader load);
  void LogMissingComponent(std::string_view name, std::type_index type) const;

  std::filesystem::path folder_;
  std::filesystem::path canonicalFolder_;
  std::unique_ptr<Scene> dormant_;
  std::unordered_map<std::string, std::string> texts_;        // by file
  std::unordered_map<std::string, Json> documents_;           // by file
  std::unordered_map<std::string, TemplateEntry> templates_;  // by canonical name
  std::unordered_map<int, std::string> templateRoots_;        // root instance id -> canonical name
  std::unordered_map<std::string, Ref<SceneObject>>
      replaced_;  // by canonical name: the tree the last Reload replaced
  std::unordered_map<std::string, RecordEntry> records_;      // by file
  std::unordered_map<std::string, ObjectEntry> objects_;      // by file
  std::unordered_map<int, std::string> objectNames_;          // object asset instance id -> canonical name
  std::unordered_map<int, Link> links_;                       // instance root id -> template
  struct Loading {
    std::string name;
    SceneObject* root = nullptr;  ///< once its tree is built (references may then point at it)
  };
  std::vector<Loading> loading_;                              // templates being built, outermost first
  std::string firstIssue_;                                    // of the last template with bad data
  std::string chainIssue_;                                    // the innermost of the chain being loaded
  mutable std::unordered_map<std::string, Located> located_;  // names found before, by kind and name
  mutable std::string locateKey_;                             // the key of the last lookup
  mutable std::unordered_map<std::string, std::filesystem::path> canonicalFolders_;  // by relative folder
};

// The current engine's asset store; throws std::logic_error when none is installed.
AssetStore& Assets();

}  // namespace engine
