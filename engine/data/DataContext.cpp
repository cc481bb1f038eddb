/*
 * Collects problems met in reading or writing data as DataIssue records, stamped with the current
 * file, object and field, instead of throwing at the first one.
 */
#include "engine/data/detail/DataContext.h"

#include "engine/core/Log.h"

namespace engine {

std::string DataIssue::ToString() const {
  std::string out;
  for (const std::string* part : {&file, &object, &field}) {
    if (part->empty()) continue;
    out += *part;
    out += ": ";
  }
  out += reason;
  return out;
}

DataError::DataError(const std::string& summary, std::vector<DataIssue> issues)
    : std::runtime_error(summary), issues_(std::move(issues)) {}

ReadContext::ReadContext(std::string file, AssetStore* store) : file_(std::move(file)), store_(store) {}

ReadContext::FieldScope::FieldScope(ReadContext& context, std::string_view segment)
    : context_(context), length_(context.field_.size()) {
  // Segments "items", "[2]" and "name" build "items[2].name"; length_ holds the size from before
  // the append.
  if (!context_.field_.empty() && !segment.empty() && segment.front() != '[') context_.field_ += '.';
  context_.field_ += segment;
}

bool ReadContext::Enter() {
  // A refused call leaves depth_ as it was, so only a true result has counted a level.
  if (depth_ >= kMaxDepth) {
    Error("values are nested too deeply (more than " + std::to_string(kMaxDepth) + " levels)");
    return false;
  }
  ++depth_;
  return true;
}

void ReadContext::Error(std::string reason) {
  issues_.push_back({file_, object_, field_, std::move(reason)});
}

void WriteContext::Error(std::string reason) {
  // A comparison, or a write without a list, drops the issue.
  if (comparing || !issues) return;
  issues->push_back({file, object, field, std::move(reason)});
}

}  // namespace engine
