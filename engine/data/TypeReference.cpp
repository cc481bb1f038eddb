#include "engine/data/TypeReference.h"

#include <memory>
#include <sstream>

#include "engine/data/TypeRegistry.h"

namespace engine {

namespace {

// Text inside a Markdown table cell: a '|' would end the cell.
std::string Cell(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '|') out += '\\';
    out += c == '\n' ? ' ' : c;
  }
  return out;
}

std::string Code(const std::string& text) {
  std::string out(1, '`');
  out.append(Cell(text)).push_back('`');
  return out;
}

std::string Number(float value) {
  std::ostringstream out;
  out << value;
  return out.str();
}

std::string Attributes(const FieldAttributes& a) {
  std::string out;
  auto add = [&out](const std::string& part) { out += (out.empty() ? "" : ", ") + part; };
  if (!a.header.empty()) add(std::string(a.headerIsTitle ? "title" : "heading") + " \"" + a.header + "\"");
  if (a.spaceBefore != 0.f) add("space " + Number(a.spaceBefore));
  if (a.readOnly) add("read-only");
  if (a.clamped) add("clamped to [" + Number(a.clampMin) + ", " + Number(a.clampMax) + "]");
  if (const std::string allowed = AllowedValuesText(a); !allowed.empty()) add("allowed: " + allowed);
  if (a.multilineLines > 0) add("multiline (" + std::to_string(a.multilineLines) + " lines)");
  if (a.tagName) add("names a tag");
  if (a.grouped) add(a.groupPrefix.empty() ? "group" : "group \"" + a.groupPrefix + "\"");
  return Cell(out);
}

std::string Parameter(const OperationInfo& operation) {
  switch (operation.param) {
    case ParamKind::None:
      return "";
    case ParamKind::Bool:
      return "bool";
    case ParamKind::Integer:
      return "int";
    case ParamKind::Float:
      return "float";
    case ParamKind::Text:
      return "string";
    case ParamKind::Enum:
      return TypeNameOf(operation.paramType);
  }
  return "?";
}

const char* KindName(TypeKind kind) {
  switch (kind) {
    case TypeKind::Component:
      return "A component";
    case TypeKind::Object:
      return "An object type (no fields from data; its operations are called by name)";
    case TypeKind::Record:
      return "A record (a value nested in a field, or a record asset)";
  }
  return "?";
}

// A default instance of the type as its registered data, deleted with the holder; null when the
// type has none (abstract components, object types).
struct DefaultInstance {
  std::unique_ptr<Component> component;
  void* record = nullptr;
  void (*deleteRecord)(void*) = nullptr;
  const void* data = nullptr;

  explicit DefaultInstance(const TypeInfo& type) {
    if (type.kind == TypeKind::Component && type.create && type.data) {
      component = type.create();
      if (component) data = type.data(*component);
    } else if (type.kind == TypeKind::Record && type.newRecord) {
      record = type.newRecord();
      deleteRecord = type.deleteRecord;
      data = record;
    }
  }
  ~DefaultInstance() {
    if (record && deleteRecord) deleteRecord(record);
  }
  DefaultInstance(const DefaultInstance&) = delete;
  DefaultInstance& operator=(const DefaultInstance&) = delete;
};

void WriteEnum(std::ostringstream& out, const EnumInfo& e) {
  out << "### " << e.name << "\n\n";
  out << (e.flags ? "Flags: a value names one of these, or joins several with `|`.\n\n"
                  : "Enumeration: a value is written by name.\n\n");
  out << "| name | value |\n|---|---|\n";
  for (const auto& [name, value] : e.values) out << "| " << Code(name) << " | " << value << " |\n";
  out << "\n";
}

void WriteType(std::ostringstream& out, const TypeInfo& type) {
  out << "### " << type.name << "\n\n";
  const DefaultInstance instance(type);
  std::string what = KindName(type.kind);
  if (type.kind == TypeKind::Component && !type.create)
    what += " (abstract: only its derived types are created)";
  out << what << ".\n\n";
  if (!type.fields.empty()) {
    out << "| field | kind | default | attributes |\n|---|---|---|---|\n";
    for (const FieldInfo& field : type.fields) {
      const std::string kind = field.type ? ValueTypeName(*field.type) : "?";
      const std::string value = instance.data ? Code(field.ToJson(instance.data).dump()) : "—";
      out << "| " << Code(field.name) << " | " << Code(kind) << " | " << value << " | "
          << Attributes(field.attributes) << " |\n";
    }
    out << "\n";
  }
  if (!type.operations.empty()) {
    out << "Operations:";
    for (size_t i = 0; i < type.operations.size(); ++i)
      out << (i ? ", " : " ") << Code(type.operations[i].name + "(" + Parameter(type.operations[i]) + ")");
    out << ".\n\n";
  }
  if (!type.routines.empty()) {
    out << "Routines:";
    for (size_t i = 0; i < type.routines.size(); ++i) out << (i ? ", " : " ") << Code(type.routines[i].name);
    out << ".\n\n";
  }
}

}  // namespace

std::string WriteTypeReference(const TypeRegistry& types) {
  std::ostringstream out;
  out << "# Scene and level file format: the registered types\n\n"
         "Generated from the type registry by `beltway --dump-types`; do not edit by hand. Every\n"
         "component in a scene, template or level file, every record inside one and every record\n"
         "asset is one of these types; a field left out of a file keeps the default shown here.\n"
         "Kinds: `Vector2`/`Vector3`/`Vector4`/`Color` are lists of numbers, `Quaternion` is Euler\n"
         "degrees, `Ref<...>` is a path to an object in the same file or an asset reference, `Event`\n"
         "is a list of bindings (target and operation). See docs/scene-data.md for the file layout.\n\n";
  out << "## Enumerations\n\n";
  for (const EnumInfo* e : types.enums()) WriteEnum(out, *e);
  out << "## Types\n\n";
  for (const TypeInfo* type : types.types()) WriteType(out, *type);
  std::string text = out.str();
  while (text.size() > 1 && text[text.size() - 1] == '\n' && text[text.size() - 2] == '\n') text.pop_back();
  return text;
}

}  // namespace engine
