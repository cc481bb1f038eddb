#pragma once
// Scene and template files: the JSON form of object trees, read and written through the registry.
//
// A scene:                                   A template (one tree):
//   {                                          {
//     "format": "scene", "version": 1,           "format": "template", "version": 1,
//     "objects": [ <object>, ... ]                "root": <object>
//   }                                          }
//
// An object:
//   {
//     "name": "Section1",                      required
//     "tag": "RedCollector",                   default "Untagged"
//     "active": false,                         default true
//     "transform": {"localPosition": [0.0, 0.0, 4.0], "localRotation": [0.0, 90.0, 0.0],
//                   "localScale": [1.0, 1.0, 1.0]},       each part optional; rotation in Euler degrees
//     "components": [
//       {"type": "Section", "enabled": false, "fields": {"passengerCount": 5, "color": "Red"}}
//     ],                                       fields left out keep their defaults
//     "children": [ <object>, ... ]
//   }
//
// A template placed in a scene or in another template (an instance):
//   {
//     "template": "templates/Passenger",       asset name of the template
//     "name": ..., "tag": ..., "active": ..., "transform": {...},   optional, for the instance's root
//     "overrides": [                           changes inside the copy, by path from its root
//       {"path": "Hand", "active": false, "tag": ..., "transform": {...},
//        "components": [{"type": "Passenger", "index": 0, "enabled": true, "fields": {...}}]}
//     ],
//     "children": [ <object>, ... ]            extra objects under the instance's root
//   }
//
// References (fields of type Ref<...>, binding targets):
//   {"path": "Hall/Section1/StayPoint"}                       an object of this file
//   {"path": "Hall/Section1", "component": "Section"}         a component of it ("index": k for the
//                                                             k-th of that type; "component" may be
//                                                             left out for the first one that fits)
//   {"asset": "templates/Bag"}                                a template's root (or its component,
//   {"asset": "templates/Bag", "path": "Hand", "component": "Element"}   or an object inside it)
//   null                                                      nothing
// A Ref to an object asset (ObjectAsset.h) is its asset name instead: "animation/Character.controller".
// Paths are described in ObjectPaths.h: names separated by '/', from the top of a scene or from a
// template's root; "Name[k]" picks the k-th of several siblings called Name.
//
// Contract:
// - Reading builds every object and component first, then resolves references, and runs no hook;
//   a scene's hooks run afterwards (Engine::LoadSceneNow), a template's never (it stays dormant).
// - Bad data never crashes and never leaves half a tree: every issue (file, object path, field,
//   reason) is logged as one error line, whatever was built is destroyed, and DataError is thrown.
//   Unknown keys, types and fields, wrong value types, references that resolve to nothing, cycles
//   of template instances and truncated files are all issues.
// - The writer leaves out what equals its default (a type's default field values; for an instance,
//   the template's values), so a file written by the writer reads back to the same objects and
//   writes back to the same text.
// Main thread only.

#include <string>
#include <string_view>
#include <vector>

#include "engine/data/detail/DataContext.h"
#include "engine/data/Json.h"

namespace engine {

class AssetStore;
class Engine;
class Scene;
class SceneObject;

// In the functions below, `store` is the asset store that loads the templates and object assets a
// file names; nullptr: the current engine's.

// Builds the objects of a scene document into `scene`, after its current roots. `file` names the
// document in messages.
void ReadSceneDocument(Scene& scene, const Json& document, std::string_view file,
                       AssetStore* store = nullptr);

// Builds a template document's tree into `scene` (usually the asset store's dormant scene) and
// answers its root. `assetName` is the template's own asset name: a reference to it from inside
// resolves to the root being built. `depth`: the object level the root stands at, where the
// template is read for an instance inside another tree (objects nest at most 200 levels in all).
SceneObject& ReadTemplateDocument(Scene& scene, const Json& document, std::string_view file,
                                  std::string_view assetName = {}, AssetStore* store = nullptr,
                                  int depth = 0);

// The scene document of every root object of `scene`. Anything that cannot be written (a component
// of an unregistered type, a reference to an object outside the scene that is not part of a
// template) is logged and reported in `issues`, and left out.
Json WriteSceneDocument(const Scene& scene, std::vector<DataIssue>* issues = nullptr,
                        AssetStore* store = nullptr);
// The template document of `root` and its subtree.
Json WriteTemplateDocument(const SceneObject& root, std::vector<DataIssue>* issues = nullptr,
                           AssetStore* store = nullptr);

// Registers the scene asset `assetName` (a scene document under the assets folder) as the next
// build index of `engine`; LoadScene(index) then builds it from the current engine's AssetStore.
// Answers the build index. At start-up the app registers its scenes in build order (JSON scenes
// and code-built ones alike) and loads the first with engine.LoadSceneNow(0).
int RegisterSceneAsset(Engine& engine, std::string assetName);

}  // namespace engine
