#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/desktop.h"
#include "vision/search_result.h"

namespace quillon::plugins {

// The find and font-library half of our Dm object: pictures, colours and
// texts on the screen. The Dm object calls it only while it is available.
// The calls, their arguments and their results are those of DmComponent.
//
// For now it finds nothing: every search gives "not found" and every
// library call fails.
class DmFind {
 public:
  explicit DmFind(platform::Desktop& desktop) : desktop_(desktop) {}

  vision::SearchResult FindPic(const platform::Rect& region, const std::string& picture_path,
                               std::string_view tolerance, double similarity, int direction);
  vision::SearchResult FindStr(const platform::Rect& region, std::string_view text, std::string_view colour,
                               double similarity);
  std::string FindColorE(const platform::Rect& region, std::string_view colour, double similarity, int direction);
  std::string FindMultiColorE(const platform::Rect& region, std::string_view first_colour,
                              std::string_view offset_colours, double similarity, int direction);
  bool SetDict(int32_t index, const std::string& path);
  bool UseDict(int32_t index);
  void ClearDict(int32_t index);

 private:
  [[maybe_unused]] platform::Desktop& desktop_;
};

}  // namespace quillon::plugins
