#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "core/stop_check.h"
#include "platform/desktop.h"
#include "plugins/dm/font_library.h"
#include "vision/colour_scan.h"
#include "vision/search_result.h"

namespace quillon::plugins {

// The find and font-library half of our Dm object: pictures, colours and
// texts on the screen, searched in a fresh capture of the screen at every
// call (the same capture the program's own searches take). The Dm object
// calls it only while it is available. The calls, their arguments and
// their results are those of DmComponent; the colour texts and the font
// library files are described for users in docs/dm-colours.md and
// docs/font-library.md.
//
// Regions are left, top, right, bottom with right and bottom one past the
// last pixel (0, 0, screen width, screen height is the whole screen); what
// lies outside the screen is not searched. A search gives up, finding
// nothing, once `stop` says stop.
//
// Threads: the script's worker thread and the user-interface thread; the
// library slots are shared under a lock, a search holds its library
// without it.
class DmFind {
 public:
  static constexpr int32_t kSlots = 10;

  explicit DmFind(platform::Desktop& desktop) : desktop_(desktop) {}

  vision::SearchResult FindPic(const platform::Rect& region, const std::string& picture_path,
                               std::string_view tolerance, double similarity, int direction,
                               const StopCheck& stop = {});
  vision::SearchResult FindStr(const platform::Rect& region, std::string_view text, std::string_view colour,
                               double similarity, const StopCheck& stop = {});
  // The first pixel found, or nothing found (also when the colour
  // description cannot be read).
  vision::SearchResult FindColorE(const platform::Rect& region, std::string_view colour, double similarity,
                                  int direction, const StopCheck& stop = {});
  vision::SearchResult FindMultiColorE(const platform::Rect& region, std::string_view first_colour,
                              std::string_view offset_colours, double similarity, int direction,
                              const StopCheck& stop = {});

  // Loads the library file into slot 0 to 9; a file that cannot be read
  // leaves the slot as it was.
  bool SetDict(int32_t index, const std::string& path);
  // Makes slot 0 to 9 the one the text search uses, loaded or not; true
  // when it holds a library.
  bool UseDict(int32_t index);
  void ClearDict(int32_t index);

 private:
  // Every search looks at the screen as it is now.
  vision::CapturePixels screen();

  platform::Desktop& desktop_;
  std::mutex mutex_;
  std::array<std::shared_ptr<const FontLibrary>, kSlots> slots_;
  int32_t current_ = 0;
};

}  // namespace quillon::plugins
