/*
 * Turns asset names into cached texts, JSON documents, templates, records and engine objects.
 * Locate maps a name to one file, and the caches are keyed by that file or by its canonical name,
 * so a name given with or without its extension reaches the same entry. Templates, records and
 * object assets all build on the parsed document that FindOrLoadJson keeps. The FindOrLoad
 * functions answer nullptr with a reason in `why`, and the Load functions around them log it.
 * Template loads nest: loading_ is the stack of those under way, used to find cycles, limit the
 * depth and choose the issue to report. Reload swaps one asset's cached entries and puts the old
 * ones back when the new ones are refused.
 */
#include "engine/data/AssetStore.h"

#include <cctype>
#include <new>
#include <optional>

#include "engine/core/Files.h"
#include "engine/core/Log.h"
#include "engine/data/detail/ObjectPaths.h"
#include "engine/data/detail/References.h"
#include "engine/data/SceneFile.h"
#include "engine/data/TypeRegistry.h"

namespace engine {

namespace fs = std::filesystem;

namespace {

// The extension is both what Locate adds to a name and the first part of its cache key, so the
// same name asked for as text and as JSON is kept as two separate lookups.
constexpr std::string_view kJson = ".json";
constexpr std::string_view kText = ".txt";

std::string Quoted(std::string_view text) {
  std::string out(1, '"');
  out.append(text).push_back('"');
  return out;
}

// The log line for a reason written to stand in the middle of a sentence ("the asset ... was not
// found"); a reason that starts with a file name stays as it is.
std::string Sentence(std::string text) {
  // The first word decides: "names/a.json: ..." holds a '.' or '/' and keeps its case, while "the
  // asset ..." becomes "The asset ...". Without a space the whole text counts as the first word.
  std::string_view first = std::string_view(text).substr(0, text.find(' '));
  bool fileName = first.find_first_of("./") != std::string_view::npos;
  if (!text.empty() && !fileName)
    text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
  return text;
}

// Compares whole path parts, not characters: with the folder /a/assets, the file
// /a/assets/names/x.json gives "names/x.json" and is inside, while /a/assets2/x.json gives
// "../assets2/x.json" and is not, although the strings share a prefix. The folder itself gives "."
// and is not inside either. The comparison is purely lexical, so both paths must have their links
// resolved beforehand.
bool Inside(const fs::path& file, const fs::path& folder) {
  fs::path relative = file.lexically_relative(folder);
  auto first = relative.begin();
  return first != relative.end() && *first != ".." && *first != "." && !relative.is_absolute();
}

bool EndsWith(std::string_view text, std::string_view end) {
  // The size test has to come first: for a text shorter than `end` the subtraction would wrap
  // around and substr would throw.
  return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

}  // namespace

AssetStore::AssetStore(fs::path folder) : folder_(std::move(folder)) {
  std::error_code ec;
  canonicalFolder_ = fs::canonical(folder_, ec);
  if (ec || !fs::is_directory(canonicalFolder_)) {
    Log::Error("The assets folder " + folder_.string() + " does not exist; no asset can be loaded");
    // An empty canonicalFolder_ is the mark for "no folder" that Locate tests. The folder is
    // looked at only here, so one created later is not noticed by this store.
    canonicalFolder_.clear();
  }
  dormant_ = std::make_unique<Scene>("Templates", false);
}

AssetStore::~AssetStore() {
  // The templates are torn down while the records and object assets still exist. Records are held
  // as untyped pointers that the map cannot free, so each goes through the delete function stored
  // beside it; the object assets follow with their map.
  dormant_.reset();
  for (auto& [file, record] : records_) record.destroy(record.data);
}

// Checks the name as text first, then tries the candidate files on disk. Only successes are
// cached: a missing file is looked for again on the next call, but a found one is answered from
// then on without touching the disk.
const AssetStore::Located* AssetStore::Locate(std::string_view name, std::string_view extension,
                                              std::string& why) const {
  // Every load of a cached asset comes here first: the key is built in a kept buffer.
  locateKey_.assign(extension).append(1, '|').append(name);
  if (auto it = located_.find(locateKey_); it != located_.end()) return &it->second;
  // A copy, made only on a miss: it is moved into located_ at the end, while locateKey_ keeps its
  // buffer for the next lookup.
  std::string key = locateKey_;
  auto refuse = [&](const char* reason) -> const Located* {
    why = "the asset name " + Quoted(name) + " is refused: " + reason;
    return nullptr;
  };
  if (name.empty()) return refuse("it is empty");
  if (name.find('\0') != std::string_view::npos) return refuse("it holds a NUL character");
  if (name.find('\\') != std::string_view::npos) return refuse("folders are separated by '/'");
  if (name.front() == '/') return refuse("it is an absolute path; names are relative to the assets folder");
  // The bound is <= so that a trailing slash is caught: for "names/" the second round starts at 6,
  // the size of the name, and sees an empty segment.
  for (size_t start = 0; start <= name.size();) {
    size_t slash = name.find('/', start);
    std::string_view segment =
        name.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
    if (segment.empty()) return refuse("it has an empty folder name");
    if (segment == "..") return refuse("it leaves the assets folder");
    if (segment == ".") return refuse("it holds a \".\" folder");
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  if (canonicalFolder_.empty()) {
    why = "the asset " + Quoted(name) + " cannot be loaded: the assets folder " + folder_.string() +
          " does not exist";
    return nullptr;
  }

  std::string given(name);
  std::vector<std::string> candidates;
  // The name with its extension wins: "GUIDebugSettings" tries "GUIDebugSettings.json" before a
  // file of exactly that name. A name that already ends in the extension has one candidate. Only
  // the ending counts, so "Character.controller" still gets ".json" added.
  if (!EndsWith(given, extension)) candidates.push_back(given + std::string(extension));
  candidates.push_back(given);
  for (const std::string& candidate : candidates) {
    fs::path path = folder_ / candidate;
    std::error_code ec;
    // symlink_status does not follow a link in the last part of the path, which is what separates
    // a plain file from a link in the branches below.
    const fs::file_status status = fs::symlink_status(path, ec);
    if (ec) continue;
    fs::path canonical;
    if (fs::is_regular_file(status)) {
      // Not a link itself: it lies where its folder does, whose resolved path is asked once (one
      // resolution walks every link of the whole path, a system call per part).
      const size_t slash = candidate.rfind('/');
      const fs::path* inFolder =
          slash == std::string::npos ? &canonicalFolder_ : CanonicalFolder(candidate.substr(0, slash));
      if (!inFolder) continue;
      canonical = *inFolder / path.filename();
    } else {
      // A link, a folder or something else: is_regular_file follows links, so only a link that
      // ends at a regular file goes on, and its target is resolved in full for the check below.
      if (!fs::is_regular_file(path, ec)) continue;
      canonical = fs::canonical(path, ec);
      if (ec) continue;
    }
    // Applies to both branches, since a plain file can also lie in a folder that is itself a link.
    // Leading outside ends the search at once; the next candidate is not tried.
    if (!Inside(canonical, canonicalFolder_)) {
      why = "the asset " + Quoted(name) + " is refused: it links outside the assets folder";
      return nullptr;
    }
    Located out;
    out.path = path;
    out.file = candidate;
    out.name =
        EndsWith(candidate, extension) ? candidate.substr(0, candidate.size() - extension.size()) : candidate;
    // Callers hold on to this pointer through nested loads. It stays valid because an
    // unordered_map does not move its elements when it grows, and nothing here erases from
    // located_.
    return &located_.emplace(std::move(key), std::move(out)).first->second;
  }
  why = "the asset " + Quoted(name) + " was not found in the assets folder";
  return nullptr;
}

// A folder that cannot be resolved is not remembered, so it is asked for again next time. The
// resolved path may lie outside the assets folder; judging that is left to Locate.
const fs::path* AssetStore::CanonicalFolder(const std::string& relative) const {
  if (auto it = canonicalFolders_.find(relative); it != canonicalFolders_.end()) return &it->second;
  std::error_code ec;
  fs::path canonical = fs::canonical(folder_ / relative, ec);
  if (ec) return nullptr;
  return &canonicalFolders_.emplace(relative, std::move(canonical)).first->second;
}

const std::string* AssetStore::FindOrLoadText(std::string_view name, std::string& why) {
  const Located* found = Locate(name, kText, why);
  if (!found) return nullptr;
  const Located& where = *found;
  if (auto it = texts_.find(where.file); it != texts_.end()) return &it->second;
  try {
    // The right side of the assignment is evaluated before the left, so a read that throws leaves
    // no empty text in the cache.
    return &(texts_[where.file] = files::ReadAll(where.path, kMaxAssetFileBytes));
  } catch (const std::bad_alloc&) {
    throw;
  } catch (const std::exception& e) {
    why = "the asset " + Quoted(name) + " cannot be read: " + e.what();
    return nullptr;
  }
}

const std::string* AssetStore::LoadText(std::string_view name) {
  std::string why;
  const std::string* text = FindOrLoadText(name, why);
  if (!text) Log::Error(Sentence(why));
  return text;
}

// `file` is set as soon as the name is located, before the document is read or parsed. A failed
// read or parse caches nothing, so the next call reads the file again.
const Json* AssetStore::FindOrLoadJson(std::string_view name, std::string& why, std::string* file) {
  const Located* found = Locate(name, kJson, why);
  if (!found) return nullptr;
  const Located& where = *found;
  if (file) *file = where.file;
  if (auto it = documents_.find(where.file); it != documents_.end()) return &it->second;
  std::string text;
  try {
    text = files::ReadAll(where.path, kMaxAssetFileBytes);
  } catch (const std::bad_alloc&) {
    throw;
  } catch (const std::exception& e) {
    why = "the asset " + Quoted(name) + " cannot be read: " + e.what();
    return nullptr;
  }
  Json document;
  std::string error;
  if (!ParseJson(text, document, error)) {
    why = where.file + ": " + error;
    return nullptr;
  }
  return &(documents_[where.file] = std::move(document));
}

const Json* AssetStore::LoadJson(std::string_view name) {
  std::string why;
  const Json* document = FindOrLoadJson(name, why);
  if (!document) Log::Error(Sentence(why));
  return document;
}

// Answers a cached tree, a tree still being built, or a newly built one, in that order. A cached
// entry whose tree has been destroyed counts as absent and is built again. While a template is
// read, loads of the templates inside it come back into this function, so the state in loading_
// and chainIssue_ must be right on every way out.
SceneObject* AssetStore::FindOrLoadTemplate(std::string_view name, bool forInstance, std::string& why,
                                            std::string* assetName, int depth) {
  const Located* found = Locate(name, kJson, why);
  if (!found) return nullptr;
  const Located& where = *found;
  if (assetName) *assetName = where.name;
  if (auto it = templates_.find(where.name); it != templates_.end() && it->second.root)
    return it->second.root.get();

  // When A holds an instance of B and B one of A, loading_ is A, B as A is asked for again, and
  // the reason reads "A -> B -> A". Because a name found here never reaches the push below, a name
  // stands in loading_ at most once.
  for (size_t i = 0; i < loading_.size(); ++i) {
    if (loading_[i].name != where.name) continue;
    // A reference may point at a template whose tree is built and whose own references are being
    // resolved; an instance of a template inside itself can never be built.
    if (!forInstance && loading_[i].root) return loading_[i].root;
    std::string chain;
    for (size_t k = i; k < loading_.size(); ++k) chain += loading_[k].name + " -> ";
    chain += where.name;
    why = "cycle of template instances: " + chain;
    return nullptr;
  }

  // The template asked for is not yet on the stack, so 64 may be under way at once and the 65th is
  // refused.
  if (loading_.size() >= static_cast<size_t>(kMaxTemplateChain)) {
    why = "templates are built inside one another more than " + std::to_string(kMaxTemplateChain) +
          " templates deep: " + loading_.front().name + " -> ... -> " + loading_.back().name + " -> " +
          where.name;
    if (chainIssue_.empty()) chainIssue_ = why;
    return nullptr;
  }
  // The issue kept for lastTemplateIssue is the innermost of a chain: the file where the bad data is.
  const Json* document = FindOrLoadJson(where.file, why);
  if (!document) {
    if (chainIssue_.empty()) chainIssue_ = why;
    // With an empty stack this was the outermost template, so no enclosing load will hand the
    // issue on to firstIssue_.
    if (loading_.empty()) firstIssue_ = std::move(chainIssue_), chainIssue_.clear();
    return nullptr;
  }
  // The root stays null until NoteTreeBuilt fills it in; up to then even a plain reference to this
  // template is refused as a cycle.
  loading_.push_back({where.name, nullptr});
  SceneObject* root = nullptr;
  try {
    root = &ReadTemplateDocument(*dormant_, *document, where.file, where.name, this, depth);
  } catch (const std::bad_alloc&) {
    // The entry must go on this path too, or the next load of the template would be taken for a
    // cycle.
    loading_.pop_back();
    if (loading_.empty()) chainIssue_.clear();
    throw;  // out of memory is the load's to report, not this template's bad data
  } catch (const std::exception& e) {
    const auto* bad = dynamic_cast<const DataError*>(&e);
    why = bad ? "the template " + Quoted(where.name) + " has bad data"
              : "the template " + Quoted(where.name) + " failed to load: " + e.what();
    // A template inside it was refused: its lines were left to this one, so say what it was.
    if (!chainIssue_.empty() && loading_.size() == 1) why += " (" + chainIssue_ + ")";
    // Inner templates fail before the ones around them, so filling chainIssue_ only while it is
    // empty keeps the innermost issue.
    if (chainIssue_.empty() && bad && !bad->issues().empty()) chainIssue_ = bad->issues().front().ToString();
  }
  loading_.pop_back();
  if (loading_.empty()) {  // the outermost template of the chain
    // A success leaves firstIssue_ alone, so it goes on naming the last refusal.
    if (!root) firstIssue_ = chainIssue_;
    chainIssue_.clear();
  }
  if (!root) return nullptr;
  templates_[where.name] = TemplateEntry{where.name, Ref<SceneObject>(root)};
  // The way back from a root to its name, which FindTemplateOf uses.
  templateRoots_[root->GetInstanceID()] = where.name;
  return root;
}

std::filesystem::path AssetStore::FileOf(std::string_view name, std::string& why) const {
  const Located* found = Locate(name, kJson, why);
  if (!found) return {};
  const Located& where = *found;
  return where.path;
}

bool AssetStore::Reload(std::string_view name, std::string& why, const TemplateCheck& accept) {
  return Reload(name, nullptr, why, accept);
}

// `document` is this function's own copy, so the shared overload may move it into the cache. A
// null pointer there means that the file is to be read.
bool AssetStore::Reload(std::string_view name, Json document, std::string& why, const TemplateCheck& accept) {
  return Reload(name, &document, why, accept);
}

// Takes the asset's document and template out of the caches, loads through the normal functions as
// if for the first time, and either keeps the result or restores the old entries. Other templates
// already built with instances of this one are not rebuilt.
bool AssetStore::Reload(std::string_view name, Json* given, std::string& why, const TemplateCheck& accept) {
  const Located* found = Locate(name, kJson, why);
  if (!found) return false;
  const Located& where = *found;
  // A template being built reads its document straight out of documents_; replacing that entry now
  // could pull it away in the middle of the read.
  if (!loading_.empty()) {
    why = "the asset " + Quoted(name) + " cannot be reloaded while templates are being built";
    return false;
  }
  // Set the cached entries aside; they come back when the new file cannot be used.
  std::optional<Json> oldDocument;
  // FindOrLoadJson and FindOrLoadTemplate answer from the cache first, so the entries have to be
  // removed for anything new to be loaded.
  if (auto it = documents_.find(where.file); it != documents_.end()) {
    oldDocument = std::move(it->second);
    documents_.erase(it);
  }
  std::optional<TemplateEntry> oldTemplate;
  if (auto it = templates_.find(where.name); it != templates_.end()) {
    oldTemplate = std::move(it->second);
    templates_.erase(it);
  }
  // Answers false so that a refusal can be written as `return restore()`. It moves the old entries
  // back, so it can run only once per reload. The old root's id was never taken out of
  // templateRoots_ and needs no repair.
  auto restore = [&] {
    documents_.erase(where.file);
    if (oldDocument) documents_[where.file] = std::move(*oldDocument);
    if (auto it = templates_.find(where.name); it != templates_.end()) {
      // A tree built and then refused: nothing has seen it.
      if (SceneObject* refused = it->second.root.get()) {
        // The id has to be read from the root before the root is destroyed.
        templateRoots_.erase(refused->GetInstanceID());
        DestroyImmediate(refused);
      }
      templates_.erase(it);
    }
    if (oldTemplate) templates_[where.name] = std::move(*oldTemplate);
    return false;
  };

  // With the document already in the cache, the loads below find it there and do not open the
  // file.
  if (given) documents_[where.file] = std::move(*given);
  // Without a living template only the document is renewed: no tree is built and `accept` is not
  // asked.
  if (!oldTemplate || !oldTemplate->root) {
    if (!FindOrLoadJson(where.file, why)) return restore();
    return true;
  }
  // Cleared so that an issue found after the build comes from this build and not from an earlier
  // load.
  firstIssue_.clear();
  SceneObject* root = FindOrLoadTemplate(where.name, false, why);
  if (!root) {
    if (!firstIssue_.empty() && firstIssue_ != why) why += " (" + firstIssue_ + ")";
    return restore();
  }
  if (accept && !accept(*root, why)) return restore();
  // From here on FindTemplateOf no longer recognises objects of the old tree, although the tree
  // itself still lives.
  templateRoots_.erase(oldTemplate->root->GetInstanceID());
  // A file keeps two trees at most: the one now listed and the one it replaced, which the scene
  // playing now may still refer to until it is loaded again. The one before those goes.
  Ref<SceneObject>& replaced = replaced_[where.name];
  // With trees T1, T2 and T3: the first reload lists T2 and keeps T1 here; the second lists T3,
  // destroys T1 and keeps T2.
  if (SceneObject* older = replaced.get()) DestroyImmediate(older);
  replaced = oldTemplate->root;
  return true;
}

SceneObject* AssetStore::LoadTemplate(std::string_view name) {
  std::string why;
  SceneObject* root = FindOrLoadTemplate(name, false, why);
  if (!root) Log::Error(Sentence(why));
  return root;
}

void AssetStore::LogMissingComponent(std::string_view name, std::type_index type) const {
  Log::Error("The template " + Quoted(name) + " has no " + TypeNameOf(type) + " on its root");
}

// The record is built once per file and then shared. Asking for the same file as another type is
// refused, because the cached pointer is untyped and a cast to the wrong type would go unnoticed.
void* AssetStore::LoadRecord(std::string_view name, std::type_index type) {
  const TypeInfo* info = Types().Find(type);
  if (!info || info->kind != TypeKind::Record) {
    Log::Error("The asset " + Quoted(name) + " cannot be loaded as " + TypeNameOf(type) +
               ", which is not a registered record type");
    return nullptr;
  }
  std::string why, file;
  const Json* document = FindOrLoadJson(name, why, &file);
  if (!document) {
    Log::Error(Sentence(why));
    return nullptr;
  }
  if (auto it = records_.find(file); it != records_.end()) {
    if (it->second.type == type) return it->second.data;
    Log::Error("The asset " + Quoted(name) + " is a " + TypeNameOf(it->second.type) + ", not a " +
               info->name);
    return nullptr;
  }

  ReadContext ctx(file, this);
  // Owns the record while it is being read, with the type's own delete function, so a failed read
  // frees the half-filled record.
  std::unique_ptr<void, void (*)(void*)> record(info->newRecord(), info->deleteRecord);
  if (!document->is_object()) {
    ctx.Error("a record file holds a JSON object, got " + DescribeJson(*document));
  } else {
    // Issues are collected rather than stopping at the first, so one load reports all the wrong
    // keys together. "version" is accepted, but its value is not looked at here.
    for (auto it = document->begin(); it != document->end(); ++it)
      if (it.key() != "format" && it.key() != "version" && it.key() != "type" && it.key() != "fields")
        ctx.Error("unknown key " + Quoted(it.key()));
    auto format = document->find("format");
    if (format == document->end() || *format != "record") ctx.Error("\"format\" must be \"record\"");
    auto typeName = document->find("type");
    if (typeName == document->end() || !typeName->is_string() || *typeName != info->name)
      ctx.Error("\"type\" must be \"" + info->name + "\"" +
                (typeName == document->end() ? "" : ", got " + DescribeJson(*typeName)));
    // "fields" may be missing, and the record then stays as newRecord made it. Fields are read
    // only when the header had no issue, so a file of another type does not also produce an issue
    // for its fields.
    if (auto fields = document->find("fields"); fields != document->end() && !ctx.failed()) {
      auto scope = ctx.Field(info->name);
      detail::ReadRecord(*fields, ctx, type, record.get());
    }
    ResolveReferences(ctx, ReferenceScope{});
  }
  // Nothing is entered in records_ on failure, but the parsed document stays cached: the next call
  // reads that same document and reports the same issues.
  if (ctx.failed()) {
    LogIssues(ctx.issues());
    return nullptr;
  }
  // Ownership passes to records_, and the store's destructor deletes the record.
  void* data = record.release();
  records_[file] = RecordEntry{type, data, info->deleteRecord};
  return data;
}

// The type is part of the request, not of the key: a file is built as the first type asked for,
// and a later request for another type is refused with both types named. Neither a loader that
// throws nor one that answers null leaves an entry.
Object* AssetStore::FindOrLoadObject(std::string_view name, std::type_index type, ObjectAssetLoader load,
                                     std::string& why) {
  const Located* found = Locate(name, kJson, why);
  if (!found) return nullptr;
  const Located& where = *found;
  if (auto it = objects_.find(where.file); it != objects_.end()) {
    if (it->second.type == type) return it->second.object.get();
    why = "the asset " + Quoted(where.name) + " is loaded as " + TypeNameOf(it->second.type) + ", not as " +
          TypeNameOf(type);
    return nullptr;
  }
  const Json* document = FindOrLoadJson(where.file, why);
  if (!document) return nullptr;
  std::unique_ptr<Object> object;
  try {
    object = load(*document, where.file);
  } catch (const std::bad_alloc&) {
    throw;
  } catch (const std::exception& e) {
    why = "the asset " + Quoted(where.name) + " has bad data: " + e.what();
    return nullptr;
  }
  if (!object) {
    why = "the asset " + Quoted(where.name) + " could not be built as " + TypeNameOf(type);
    return nullptr;
  }
  // Taken before the move below empties `object`; the object itself stays where it is, so the
  // pointer remains good while the store holds it.
  Object* built = object.get();
  objectNames_[built->GetInstanceID()] = where.name;
  objects_[where.file] = ObjectEntry{type, std::move(object)};
  return built;
}

Object* AssetStore::LoadObject(std::string_view name, std::type_index type, ObjectAssetLoader load) {
  std::string why;
  Object* object = FindOrLoadObject(name, type, load, why);
  if (!object) Log::Error(Sentence(why));
  return object;
}

const std::string* AssetStore::ObjectAssetName(const Object& asset) const {
  auto it = objectNames_.find(asset.GetInstanceID());
  return it == objectNames_.end() ? nullptr : &it->second;
}

void AssetStore::NoteTreeBuilt(std::string_view assetName, SceneObject& root) {
  for (Loading& l : loading_)
    if (l.name == assetName) l.root = &root;
}

// The cast is needed only because Ref holds a non-const object; nothing is changed through it
// here. Linking the same root again replaces its template name.
void AssetStore::LinkInstance(const SceneObject& root, const std::string& templateName) {
  links_[root.GetInstanceID()] = Link{Ref<SceneObject>(const_cast<SceneObject*>(&root)), templateName};
}

const std::string* AssetStore::InstanceTemplateOf(const SceneObject& root) const {
  auto it = links_.find(root.GetInstanceID());
  // A link can outlive its object until the next SceneUnloading, so the object is checked as well
  // as the entry.
  return it != links_.end() && it->second.object ? &it->second.templateName : nullptr;
}

// Climbs from the object to the top of its tree, looks that root up by id, then walks back down to
// build the path. The root itself is not put in the chain, so its own path is empty. A tree that
// is still being built or has been replaced by a reload is not listed, and the answer is false.
bool AssetStore::FindTemplateOf(const SceneObject& object, std::string& name, std::string& path) const {
  if (&object.scene() != dormant_.get()) return false;
  std::vector<const SceneObject*> chain;
  const Transform* t = &object.transform();
  for (; t->parent(); t = t->parent()) chain.push_back(&t->sceneObject());
  auto it = templateRoots_.find(t->sceneObject().GetInstanceID());
  if (it == templateRoots_.end()) return false;
  name = it->second;
  path.clear();
  // The chain was gathered from the object upwards, so it is read backwards to put the outermost
  // segment first.
  for (auto o = chain.rbegin(); o != chain.rend(); ++o) {
    const auto& siblings = (*o)->transform().parent()->children();
    // Segments are worked out for all the siblings together, and the object's own is picked by its
    // position among them.
    std::vector<std::string> segments = SiblingSegments(siblings);
    size_t index = 0;
    while (siblings[index] != &(*o)->transform()) ++index;
    path = JoinPath(path, segments[index]);
  }
  return true;
}

SceneObject* AssetStore::LoadedTemplate(const std::string& name) const {
  auto it = templates_.find(name);
  return it == templates_.end() ? nullptr : it->second.root.get();
}

// Drops the links whose objects are gone, whichever scene they were in; links to living objects
// stay. Without this the map would keep an entry for each destroyed instance.
void AssetStore::SceneUnloading(Scene& /*scene*/) {
  for (auto it = links_.begin(); it != links_.end();) {
    if (it->second.object)
      ++it;
    else
      it = links_.erase(it);
  }
}

// Looks the store up on every call instead of keeping it, so the answer follows whichever engine
// is current.
AssetStore& Assets() {
  AssetStore* store = Engine::Current().GetSubsystem<AssetStore>();
  if (!store)
    throw std::logic_error("no asset store is installed: engine.AddSubsystem<AssetStore>(assetsFolder)");
  return *store;
}

}  // namespace engine
