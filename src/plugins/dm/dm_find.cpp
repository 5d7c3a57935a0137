#include "plugins/dm/dm_find.h"

#include "core/text/file_io.h"
#include "plugins/dm/colour_description.h"
#include "plugins/dm/colour_search.h"
#include "plugins/dm/ink_image.h"
#include "plugins/dm/picture_search.h"
#include "plugins/dm/search_area.h"
#include "plugins/dm/text_search.h"
#include "vision/capture.h"

namespace quillon::plugins {
namespace {

bool IsSlot(int32_t index) { return index >= 0 && index < DmFind::kSlots; }

}  // namespace

vision::CapturePixels DmFind::screen() {
  return vision::CapturePixels(vision::CaptureForSearch(desktop_, false, platform::kNoWindow));
}

vision::SearchResult DmFind::FindPic(const platform::Rect& region, const std::string& picture_path,
                                     std::string_view tolerance, double similarity, int direction,
                                     const StopCheck& stop) {
  std::optional<std::array<uint8_t, 3>> deviation = ParseColourTolerance(tolerance);
  FileBytes file = ReadFileBytes(picture_path);
  if (!deviation || !file.bytes) return {};
  vision::RgbImage picture = vision::DecodeBmp(*file.bytes);
  if (picture.empty()) return {};
  vision::CapturePixels screen = this->screen();
  return FindPicture(screen.rows(), region, picture, *deviation, similarity, direction, stop);
}

vision::SearchResult DmFind::FindColorE(const platform::Rect& region, std::string_view colour, double similarity,
                                        int direction, const StopCheck& stop) {
  std::optional<ColourRanges> colours = ParseColourDescription(colour, SimilarityWidening(similarity));
  if (!colours) return {};
  vision::CapturePixels screen = this->screen();
  return FindColour(screen.rows(), region, *colours, direction, stop);
}

vision::SearchResult DmFind::FindMultiColorE(const platform::Rect& region, std::string_view first_colour,
                                             std::string_view offset_colours, double similarity, int direction,
                                             const StopCheck& stop) {
  int32_t widening = SimilarityWidening(similarity);
  std::optional<ColourRanges> first = ParseColourDescription(first_colour, widening);
  std::optional<std::vector<OffsetPoint>> points = ParseOffsetPoints(offset_colours, widening);
  if (!first || !points) return {};
  vision::CapturePixels screen = this->screen();
  return FindMultiColour(screen.rows(), region, *first, *points, direction, stop);
}

vision::SearchResult DmFind::FindStr(const platform::Rect& region, std::string_view text, std::string_view colour,
                                     double similarity, const StopCheck& stop) {
  std::shared_ptr<const FontLibrary> library;
  {
    std::lock_guard lock(mutex_);
    library = slots_[static_cast<size_t>(current_)];
  }
  std::optional<ColourRanges> ink = ParseColourDescription(colour);
  // "0,0,0,0" is an empty region here: nothing to capture.
  if (!library || !ink || region.left >= region.right || region.top >= region.bottom) return {};
  vision::CapturePixels screen = this->screen();
  std::optional<platform::Rect> area = ClampRegion(region, screen.rows().width, screen.rows().height);
  if (!area) return {};
  vision::SearchResult found = FindText(Binarise(screen.rows(), *area, *ink), *library, text, similarity, stop);
  if (!found.found()) return {};
  return {found.x + area->left, found.y + area->top};
}

bool DmFind::SetDict(int32_t index, const std::string& path) {
  if (!IsSlot(index)) return false;
  FontLibraryRead read = LoadFontLibrary(path);
  if (!read.library) return false;
  auto library = std::make_shared<const FontLibrary>(std::move(*read.library));
  std::lock_guard lock(mutex_);
  slots_[static_cast<size_t>(index)] = std::move(library);
  return true;
}

bool DmFind::UseDict(int32_t index) {
  if (!IsSlot(index)) return false;
  std::lock_guard lock(mutex_);
  current_ = index;
  return slots_[static_cast<size_t>(index)] != nullptr;
}

void DmFind::ClearDict(int32_t index) {
  if (!IsSlot(index)) return;
  std::lock_guard lock(mutex_);
  slots_[static_cast<size_t>(index)].reset();
}

}  // namespace quillon::plugins
