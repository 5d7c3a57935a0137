#include "plugins/dm/dm_find.h"

namespace quillon::plugins {

vision::SearchResult DmFind::FindPic(const platform::Rect&, const std::string&, std::string_view, double, int) {
  return {};
}

vision::SearchResult DmFind::FindStr(const platform::Rect&, std::string_view, std::string_view, double) { return {}; }

std::string DmFind::FindColorE(const platform::Rect&, std::string_view, double, int) { return "-1|-1"; }

std::string DmFind::FindMultiColorE(const platform::Rect&, std::string_view, std::string_view, double, int) {
  return "-1|-1";
}

bool DmFind::SetDict(int32_t, const std::string&) { return false; }

bool DmFind::UseDict(int32_t) { return false; }

void DmFind::ClearDict(int32_t) {}

}  // namespace quillon::plugins
