#pragma once
// Internal to the data layer: paths of objects inside a file.
//
// A path is a list of segments separated by '/', starting at the file's top (a scene's root
// objects) or at a template's root (the empty path is the root itself). A segment is:
//   "Name"     the first child called Name
//   "Name[k]"  the k-th child called Name, counting from 0
//   "[k]"      the k-th child, whatever its name
// The writer uses "Name" for a name no sibling shares, "Name[k]" for a shared one, and "[k]" for a
// name that cannot stand in a path (empty, holding '/', or itself ending in "[digits]").

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace engine {

class SceneObject;
class Transform;

// The segment of each object of a sibling list, in order.
std::vector<std::string> SiblingSegments(const std::vector<Transform*>& siblings);

// Calls `visit` for every object below `parent` (depth first, in order) with its path; `prefix` is
// the path of `parent` ("" for a template's root).
void VisitPaths(const Transform& parent, const std::string& prefix,
                const std::function<void(const SceneObject&, const std::string&)>& visit);
// The same for a list of top objects (a scene's roots), their segments first.
void VisitPaths(const std::vector<Transform*>& tops,
                const std::function<void(const SceneObject&, const std::string&)>& visit);

// The object at `path` among `siblings` and below; nullptr when there is none.
SceneObject* FindByPath(const std::vector<Transform*>& siblings, std::string_view path);
// The object at `path` below `root`; the empty path answers `root`.
SceneObject* FindByPath(const SceneObject& root, std::string_view path);

// Joins a parent path and a path below it (either may be empty).
inline std::string JoinPath(const std::string& parent, const std::string& below) {
  return parent.empty() ? below : below.empty() ? parent : parent + "/" + below;
}

}  // namespace engine
