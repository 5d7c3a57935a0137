#pragma once

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "input/input_component.h"
#include "plugins/components.h"

namespace quillon::testing {

// An input component that records what it is asked to do, with buttons and
// actions written back as the row texts name them. It can be enabled
// unless `can_enable` is off.
template <typename Base>
class Recording : public Base {
 public:
  std::vector<std::string> calls;
  bool ready = false;
  bool can_enable = true;
  int enable_calls = 0;

  bool enabled() const override { return ready; }
  bool enable() override {
    ++enable_calls;
    return ready = can_enable;
  }
  void moveTo(int32_t x, int32_t y) override { add("moveTo " + std::to_string(x) + "," + std::to_string(y)); }
  void moveBy(int32_t x, int32_t y) override { add("moveBy " + std::to_string(x) + "," + std::to_string(y)); }
  void mouseAction(input::Button button, input::ButtonAction action) override {
    static constexpr const char* kButtons[] = {"左键", "右键", "中键"};
    static constexpr const char* kActions[] = {"单击", "双击", "按下", "放开", "上滚", "下滚"};
    add(std::string("mouse ") + kButtons[static_cast<int>(button)] + kActions[static_cast<int>(action)]);
  }
  void keyAction(int32_t key, input::KeyActionKind action, int32_t modifier) override {
    static constexpr const char* kActions[] = {"单击", "按下", "松开"};
    add("key " + std::to_string(key) + kActions[static_cast<int>(action)] + std::to_string(modifier));
  }
  void typeText(std::string_view text) override { add("type " + std::string(text)); }

 protected:
  void add(std::string call) { calls.push_back(std::move(call)); }
};

using RecordingComponent = Recording<input::InputComponent>;

inline std::string RegionText(const platform::Rect& r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
         std::to_string(r.bottom);
}

inline std::string Similarity(double s) {
  char text[16];
  std::snprintf(text, sizeof text, "%.2f", s);
  return text;
}

// A Dm component that records its calls and answers what the test set.
// When `during_search` is set, its searches run it and then, as the real
// ones do, ask the stop check and find nothing when it says stop.
class RecordingDm : public Recording<plugins::DmComponent> {
 public:
  vision::SearchResult picture_at, text_at, colour_at;
  bool dict_ok = true;
  std::function<void()> during_search;

  vision::SearchResult FindPic(const platform::Rect& region, const std::string& path, std::string_view tolerance,
                               double similarity, int direction, const StopCheck& stop) override {
    add("FindPic " + RegionText(region) + " " + path + " " + std::string(tolerance) + " " + Similarity(similarity) +
        " " + std::to_string(direction));
    return search(stop) ? picture_at : vision::SearchResult{};
  }
  vision::SearchResult FindStr(const platform::Rect& region, std::string_view text, std::string_view colour,
                               double similarity, const StopCheck& stop) override {
    add("FindStr " + RegionText(region) + " " + std::string(text) + " " + std::string(colour) + " " +
        Similarity(similarity));
    return search(stop) ? text_at : vision::SearchResult{};
  }
  vision::SearchResult FindColorE(const platform::Rect& region, std::string_view colour, double similarity,
                                  int direction, const StopCheck& stop) override {
    add("FindColorE " + RegionText(region) + " " + std::string(colour) + " " + Similarity(similarity) + " " +
        std::to_string(direction));
    return search(stop) ? colour_at : vision::SearchResult{};
  }
  vision::SearchResult FindMultiColorE(const platform::Rect& region, std::string_view first, std::string_view offsets,
                              double similarity, int direction, const StopCheck& stop) override {
    add("FindMultiColorE " + RegionText(region) + " " + std::string(first) + " " + std::string(offsets) + " " +
        Similarity(similarity) + " " + std::to_string(direction));
    return search(stop) ? colour_at : vision::SearchResult{};
  }
  bool SetDict(int32_t index, const std::string& path) override {
    add("SetDict " + std::to_string(index) + " " + path);
    return dict_ok;
  }
  bool UseDict(int32_t index) override {
    add("UseDict " + std::to_string(index));
    return dict_ok;
  }
  void ClearDict(int32_t index) override { add("ClearDict " + std::to_string(index)); }

 private:
  // Whether the search runs to its end.
  bool search(const StopCheck& stop) {
    if (!during_search) return true;
    during_search();
    return !StopAsked(stop);
  }
};

// A recogniser that records its calls; library 7 reads "AB12".
class RecordingRecognizer : public plugins::Recognizer {
 public:
  std::vector<std::string> calls;
  int32_t LoadCdsFromFile(const std::string& path, const std::string& password) override {
    calls.push_back("load " + path + " " + password);
    return 7;
  }
  std::optional<std::string> GetVcodeFromBuffer(int32_t library, std::string_view bmp) override {
    calls.push_back("recognise " + std::to_string(library) + " " + std::to_string(bmp.size()));
    if (library == 7) return "AB12";
    return std::nullopt;
  }
  void FreeAllCdsFile() override { calls.push_back("free all"); }
};

// A full set of recording components, and the set to give an engine.
struct RecordingComponents {
  RecordingComponent* dd;
  RecordingComponent* tianshi;
  RecordingDm* dm;
  RecordingRecognizer* recognizer;
  plugins::Components owned;

  RecordingComponents() {
    auto a = std::make_unique<RecordingComponent>();
    auto b = std::make_unique<RecordingComponent>();
    auto c = std::make_unique<RecordingDm>();
    auto d = std::make_unique<RecordingRecognizer>();
    dd = a.get(), tianshi = b.get(), dm = c.get(), recognizer = d.get();
    owned = {std::move(a), std::move(b), std::move(c), std::move(d)};
  }
};

}  // namespace quillon::testing
