#include "plugins/dm/dm_object.h"

#include "core/text/encoding.h"
#include "input/key_tables.h"

namespace quillon::plugins {

void DmObject::typeText(std::string_view text) {
  if (!enabled()) return;
  for (char byte : Utf8ToGb18030(text)) {
    if (std::optional<input::KeyStroke> stroke = input::DmTypingStroke(byte)) {
      if (stroke->shift) object_.KeyDown(input::kVkShift);
      object_.KeyPress(stroke->code);
      if (stroke->shift) object_.KeyUp(input::kVkShift);
    }
    object_.desktop().pumpingWait(150);
  }
}

// The find half answers only while the object exists, as the program's
// "Dm available" says.

vision::SearchResult DmObject::FindPic(const platform::Rect& region, const std::string& picture_path,
                                       std::string_view tolerance, double similarity, int direction,
                                       const StopCheck& stop) {
  if (!enabled()) return {};
  return find_.FindPic(region, picture_path, tolerance, similarity, direction, stop);
}

vision::SearchResult DmObject::FindStr(const platform::Rect& region, std::string_view text, std::string_view colour,
                                       double similarity, const StopCheck& stop) {
  if (!enabled()) return {};
  return find_.FindStr(region, text, colour, similarity, stop);
}

vision::SearchResult DmObject::FindColorE(const platform::Rect& region, std::string_view colour, double similarity,
                                          int direction, const StopCheck& stop) {
  if (!enabled()) return {};
  return find_.FindColorE(region, colour, similarity, direction, stop);
}

vision::SearchResult DmObject::FindMultiColorE(const platform::Rect& region, std::string_view first_colour,
                                               std::string_view offset_colours, double similarity, int direction,
                                               const StopCheck& stop) {
  if (!enabled()) return {};
  return find_.FindMultiColorE(region, first_colour, offset_colours, similarity, direction, stop);
}

bool DmObject::SetDict(int32_t index, const std::string& path) { return enabled() && find_.SetDict(index, path); }

bool DmObject::UseDict(int32_t index) { return enabled() && find_.UseDict(index); }

void DmObject::ClearDict(int32_t index) {
  if (enabled()) find_.ClearDict(index);
}

}  // namespace quillon::plugins
