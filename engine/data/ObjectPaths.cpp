/*
 * Turns places in an object tree into text paths such as "Arm/Wheel[1]" and finds objects from
 * such paths. SiblingSegments picks one segment per sibling, and VisitPaths joins these segments
 * on its way down the tree. FindByPath goes the other way: it cuts a path at '/', and Pick matches
 * one segment against one list of siblings. Both directions use EndsWithIndex to tell a plain name
 * from an indexed one, so a change there affects writing and lookup alike.
 */
#include "engine/data/detail/ObjectPaths.h"

#include "engine/data/detail/DataContext.h"
#include "engine/scene/Transform.h"

namespace engine {

namespace {

// Needs at least one digit between the brackets: "A[0]" and "[0]" pass, "A[]" and "A[x]" do not.
bool EndsWithIndex(std::string_view name) {
  if (name.size() < 3 || name.back() != ']') return false;
  size_t open = name.rfind('[');
  if (open == std::string_view::npos || open + 2 > name.size() - 1) return false;
  for (size_t i = open + 1; i + 1 < name.size(); ++i)
    if (name[i] < '0' || name[i] > '9') return false;
  return true;
}

// A name that is empty, holds '/' or ends like an index would be parsed as something else, so
// SiblingSegments addresses such an object by its position.
bool Writable(std::string_view name) {
  return !name.empty() && name.find('/') == std::string_view::npos && !EndsWithIndex(name);
}

struct Segment {
  std::string_view name;
  size_t index = 0;
  bool byPosition = false;
  bool valid = true;
};

Segment Parse(std::string_view text) {
  Segment s;
  s.name = text;
  if (text.empty()) {
    s.valid = false;
    return s;
  }
  if (!EndsWithIndex(text)) return s;
  size_t open = text.rfind('[');
  std::string_view digits = text.substr(open + 1, text.size() - open - 2);
  // At most nine digits keep the number below 1,000,000,000, so the sum below cannot overflow.
  if (digits.size() > 9) {
    s.valid = false;
    return s;
  }
  size_t index = 0;
  for (char c : digits) index = index * 10 + static_cast<size_t>(c - '0');
  s.index = index;
  s.name = text.substr(0, open);
  // "Wheel[2]" is the third sibling named Wheel; "[2]" has no name and is the third sibling of the
  // whole list.
  s.byPosition = s.name.empty();
  return s;
}

SceneObject* Pick(const std::vector<Transform*>& siblings, std::string_view text) {
  Segment s = Parse(text);
  if (!s.valid) return nullptr;
  if (s.byPosition) return s.index < siblings.size() ? &siblings[s.index]->sceneObject() : nullptr;
  // k moves on a name match alone, since && skips k++ otherwise; "Wheel" and "Wheel[0]" both give
  // the first match.
  size_t k = 0;
  for (Transform* t : siblings)
    if (t->sceneObject().name() == s.name && k++ == s.index) return &t->sceneObject();
  return nullptr;
}

SceneObject* Walk(SceneObject* current, std::string_view rest) {
  while (current && !rest.empty()) {
    size_t slash = rest.find('/');
    std::string_view part = rest.substr(0, slash);
    current = Pick(current->transform().children(), part);
    if (slash == std::string_view::npos) break;
    rest.remove_prefix(slash + 1);
    if (rest.empty()) return nullptr;  // a trailing '/'
  }
  return current;
}

}  // namespace

std::vector<std::string> SiblingSegments(const std::vector<Transform*>& siblings) {
  std::unordered_map<std::string_view, int> total;
  for (Transform* t : siblings)
    if (Writable(t->sceneObject().name())) total[t->sceneObject().name()]++;
  // Counts the same-named siblings already written: two named A get the indices 0 and 1, while a
  // lone B stays "B".
  std::unordered_map<std::string_view, int> seen;
  std::vector<std::string> out;
  out.reserve(siblings.size());
  for (size_t i = 0; i < siblings.size(); ++i) {
    const std::string& name = siblings[i]->sceneObject().name();
    if (!Writable(name))
      out.push_back(ReadContext::IndexSegment(i));
    else if (total[name] == 1)
      out.push_back(name);
    else
      out.push_back(name + ReadContext::IndexSegment(static_cast<size_t>(seen[name]++)));
  }
  return out;
}

void VisitPaths(const Transform& parent, const std::string& prefix,
                const std::function<void(const SceneObject&, const std::string&)>& visit) {
  const std::vector<Transform*>& children = parent.children();
  if (children.empty()) return;
  std::vector<std::string> segments = SiblingSegments(children);
  for (size_t i = 0; i < children.size(); ++i) {
    std::string path = JoinPath(prefix, segments[i]);
    visit(children[i]->sceneObject(), path);
    VisitPaths(*children[i], path, visit);
  }
}

void VisitPaths(const std::vector<Transform*>& tops,
                const std::function<void(const SceneObject&, const std::string&)>& visit) {
  std::vector<std::string> segments = SiblingSegments(tops);
  for (size_t i = 0; i < tops.size(); ++i) {
    visit(tops[i]->sceneObject(), segments[i]);
    VisitPaths(*tops[i], segments[i], visit);
  }
}

SceneObject* FindByPath(const std::vector<Transform*>& siblings, std::string_view path) {
  size_t slash = path.find('/');
  SceneObject* top = Pick(siblings, path.substr(0, slash));
  if (!top || slash == std::string_view::npos) return top;
  std::string_view rest = path.substr(slash + 1);
  // Walk answers its starting object for an empty rest, so "A/" has to be refused here.
  return rest.empty() ? nullptr : Walk(top, rest);
}

SceneObject* FindByPath(const SceneObject& root, std::string_view path) {
  return Walk(const_cast<SceneObject*>(&root), path);
}

}  // namespace engine
