/*
 * Splits a string with bold tags into runs of plain and bold text. ParseRichText first pairs the
 * tags, then cuts the string at the paired ones, tracking nesting depth to tell bold from plain.
 * Runs chooses between that and one literal run according to richText, and PlainText joins
 * whatever Runs returns.
 */
#include "engine/ui/Text.h"

#include "engine/data/TypeRegistry.h"

namespace engine {

namespace {
constexpr std::string_view kOpen = "<b>";
constexpr std::string_view kClose = "</b>";

void Append(std::vector<TextRun>& runs, std::string_view piece, bool bold) {
  // Adjacent tags, or a tag at either end of the string, produce empty pieces, which must not
  // become runs.
  if (piece.empty()) return;
  // Neighbouring pieces of equal weight are merged, so nested bold pairs yield one run instead of
  // several.
  if (!runs.empty() && runs.back().bold == bold)
    runs.back().text.append(piece);
  else
    runs.push_back({std::string(piece), bold});
}
}  // namespace

std::vector<TextRun> Text::ParseRichText(std::string_view text) {
  // First pass: pair the tags, so that unpaired ones stay literal text.
  struct Tag {
    size_t at;
    bool open;
    bool paired = false;
  };
  std::vector<Tag> tags;
  // Holds indices into tags, not pointers, because tags may reallocate as it grows.
  std::vector<size_t> openStack;
  for (size_t i = 0; i < text.size();) {
    // compare shortens its range at the end of the text, so a cut-off tag there simply fails to
    // match. The match is exact, so a tag with a capital B stays text.
    if (text.compare(i, kOpen.size(), kOpen) == 0) {
      openStack.push_back(tags.size());
      tags.push_back({i, true});
      i += kOpen.size();
    } else if (text.compare(i, kClose.size(), kClose) == 0) {
      // A closing tag with nothing open is not recorded, so its characters stay in the surrounding
      // piece.
      if (!openStack.empty()) {
        // The closing tag pairs with the innermost open one. After two opening tags and one
        // closing tag, the first stays unpaired and is shown as text.
        tags[openStack.back()].paired = true;
        openStack.pop_back();
        tags.push_back({i, false, true});
      }
      i += kClose.size();
    } else {
      ++i;
    }
  }

  std::vector<TextRun> runs;
  int depth = 0;
  size_t from = 0;
  for (const Tag& tag : tags) {
    // Skipping leaves from where it was, so the unpaired tag's characters fall into the next
    // piece.
    if (!tag.paired) continue;
    // The piece before a tag takes the depth in force before that tag, so it is appended before
    // depth changes.
    Append(runs, text.substr(from, tag.at - from), depth > 0);
    depth += tag.open ? 1 : -1;
    from = tag.at + (tag.open ? kOpen.size() : kClose.size());
  }
  // The tail after the last paired tag; without any pairs this is the whole text as one plain run.
  Append(runs, text.substr(from), depth > 0);
  return runs;
}

std::vector<TextRun> Text::Runs() const {
  // Empty text gives no runs here, matching what ParseRichText returns for it.
  if (!richText) return text.empty() ? std::vector<TextRun>{} : std::vector<TextRun>{{text, false}};
  return ParseRichText(text);
}

std::string Text::PlainText() const {
  std::string out;
  // With richText off the tags are ordinary characters and remain in the result.
  for (const TextRun& run : Runs()) out += run.text;
  return out;
}

void RegisterTextOptions(TypeRegistry& types) {
  types.Enum<TextAnchor>("TextAnchor", {{"UpperLeft", TextAnchor::UpperLeft},
                                        {"UpperCenter", TextAnchor::UpperCenter},
                                        {"UpperRight", TextAnchor::UpperRight},
                                        {"MiddleLeft", TextAnchor::MiddleLeft},
                                        {"MiddleCenter", TextAnchor::MiddleCenter},
                                        {"MiddleRight", TextAnchor::MiddleRight},
                                        {"LowerLeft", TextAnchor::LowerLeft},
                                        {"LowerCenter", TextAnchor::LowerCenter},
                                        {"LowerRight", TextAnchor::LowerRight}});
  types.Enum<FontStyle>("FontStyle", {{"Normal", FontStyle::Normal},
                                      {"Bold", FontStyle::Bold},
                                      {"Italic", FontStyle::Italic},
                                      {"BoldAndItalic", FontStyle::BoldAndItalic}});
}

void Text::Register(TypeRegistry& types) {
  RegisterTextOptions(types);
  Graphic::Register(types);
  types.Type<Text>("Text")
      .Base<Graphic>()
      .Field("text", &Text::text, attr::Multiline(3))
      .Field("fontSize", &Text::fontSize)
      .Field("color", &Text::color)
      .Field("alignment", &Text::alignment)
      .Field("fontStyle", &Text::fontStyle)
      .Field("richText", &Text::richText)
      .Field("raycastTarget", &Text::raycastTarget)
      .Operation("SetText", &Text::SetText);
}

}  // namespace engine
