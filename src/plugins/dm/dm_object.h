#pragma once

#include <string_view>

#include "plugins/components.h"
#include "plugins/dm/dm_find.h"
#include "plugins/input_object.h"

namespace quillon::plugins {

// Our Dm object ("大漠"): the input methods it shares with the TianShi object
// (through the desktop, XTest on a real display), its own per-byte typing,
// and the find and font-library calls of its find half. It can be created
// whenever there is a display; until then (the program's "Dm not
// available") every call does nothing, finds nothing and fails.
class DmObject : public ObjectComponent<DmComponent> {
 public:
  explicit DmObject(platform::Desktop& desktop) : ObjectComponent(desktop), find_(desktop) {}

  // "大漠字符输入": the text's GB18030 bytes one by one, each as the Dm typing
  // table strokes it, 150 ms after every byte.
  void typeText(std::string_view text) override;

  vision::SearchResult FindPic(const platform::Rect& region, const std::string& picture_path,
                               std::string_view tolerance, double similarity, int direction,
                               const StopCheck& stop) override;
  vision::SearchResult FindStr(const platform::Rect& region, std::string_view text, std::string_view colour,
                               double similarity, const StopCheck& stop) override;
  vision::SearchResult FindColorE(const platform::Rect& region, std::string_view colour, double similarity,
                                  int direction, const StopCheck& stop) override;
  vision::SearchResult FindMultiColorE(const platform::Rect& region, std::string_view first_colour,
                              std::string_view offset_colours, double similarity, int direction,
                              const StopCheck& stop) override;
  bool SetDict(int32_t index, const std::string& path) override;
  bool UseDict(int32_t index) override;
  void ClearDict(int32_t index) override;

 private:
  DmFind find_;
};

}  // namespace quillon::plugins
