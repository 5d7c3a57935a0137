// The matrices of the program's own searches, and the list of exports.

#include <cstdio>
#include <set>
#include <string>

#include "glimmer_fixture.h"

namespace glimmer_test {
namespace {

struct Listed {
  const char* name;
  const char* family;
  const char* tags;
};

const Listed kListed[] = {
#define GLIMMER_EXPORT(name, family, tags) {#name, family, tags},
#include "glimmer_export_list.inc"
#undef GLIMMER_EXPORT
};

// The library's dynamic symbol table, as nm shows it: the defined names.
std::set<std::string> DefinedSymbols(const std::string& library) {
  std::set<std::string> names;
  FILE* nm = popen(("nm -D --defined-only " + library + " 2>/dev/null").c_str(), "r");
  if (!nm) return names;
  char line[1024];
  while (std::fgets(line, sizeof line, nm)) {
    std::string text(line);
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    size_t space = text.rfind(' ');
    std::string name = space == std::string::npos ? text : text.substr(space + 1);
    size_t version = name.find('@');  // the version node the script gives every name
    if (version != std::string::npos) name.resize(version);
    if (!name.empty()) names.insert(name);
  }
  pclose(nm);
  return names;
}

TEST_F(Glimmer, ExportsTheListAndNothingElse) {
  std::set<std::string> listed;
  for (const Listed& entry : kListed) listed.insert(entry.name);
  std::set<std::string> defined = DefinedSymbols(LibraryPath());
  ASSERT_FALSE(defined.empty()) << "nm found no symbols";
  for (const std::string& name : listed) EXPECT_TRUE(defined.count(name)) << "listed but not exported: " << name;
  for (const std::string& name : defined) EXPECT_TRUE(listed.count(name)) << "exported but not listed: " << name;
}

TEST_F(Glimmer, MatricesAndTheirProperties) {
  CALL(Mat_Xhui, nullptr);  // ignored

  MatHandle missing = CALL(OCV_imread, "/nonexistent/picture.png", 1);
  ASSERT_NE(missing, nullptr);
  EXPECT_EQ(CALL(Mat_empty, missing), 1);
  EXPECT_EQ(CALL(Mat_rows, missing), 0);
  CALL(Mat_Xhui, missing);

  MatHandle colour = CALL(Mat_CJian1, 480, 640, 16);
  GlimmerSize size{};
  EXPECT_EQ(CALL(Mat_size, colour, &size), 480);
  EXPECT_EQ(size.width, 640);
  EXPECT_EQ(size.height, 480);
  EXPECT_EQ(CALL(Mat_type, colour), 16);
  EXPECT_EQ(CALL(Mat_depth, colour), 0);
  EXPECT_EQ(CALL(Mat_channels, colour), 3);
  MatHandle real = CALL(Mat_CJian1, 2, 2, 5);
  EXPECT_EQ(CALL(Mat_type, real), 5);
  EXPECT_EQ(CALL(Mat_channels, real), 1);
  CALL(Mat_Xhui, colour);
  CALL(Mat_Xhui, real);
}

TEST_F(Glimmer, MatchTemplateResizesItsResult) {
  GlimmerScalar grey{{50, 60, 70, 0}};
  MatHandle image = CALL(Mat_CJian2, 8, 10, 16, &grey);
  GlimmerVec3b bright{250, 240, 230};
  CALL(Mat_SetAt3, image, 4, 6, &bright);
  GlimmerRect around{5, 3, 3, 3};
  MatHandle templ = CALL(Mat_qjqy, image, &around);
  MatHandle copy = CALL(Mat_clone1, templ);
  MatHandle result = CALL(Mat_CJian1, 0, 0, 5);
  EXPECT_EQ(CALL(Mat_empty, result), 1);
  CALL(OCV_matchTemplate, image, copy, result, 5);
  EXPECT_EQ(CALL(Mat_rows, result), 6);
  EXPECT_EQ(CALL(Mat_cols, result), 8);
  EXPECT_EQ(CALL(Mat_type, result), 5);
  double low = 0, high = 0;
  GlimmerPoint where_low{}, where_high{};
  CALL(OCV_minMaxLoc, result, &low, &high, &where_low, &where_high);
  EXPECT_NEAR(high, 1.0, 1e-5);
  EXPECT_EQ(where_high.x, 5);
  EXPECT_EQ(where_high.y, 3);

  MatHandle one = CALL(Mat_CJian2, 1, 1, 5, &grey);
  CALL(OCV_minMaxLoc, one, &low, &high, &where_low, &where_high);
  EXPECT_EQ(where_low.x, 0);
  EXPECT_EQ(where_high.y, 0);
  for (MatHandle m : {image, templ, copy, result, one}) CALL(Mat_Xhui, m);
}

TEST_F(Glimmer, BytesOfAMatrix) {
  GlimmerScalar fill{{1, 2, 3, 0}};
  MatHandle small = CALL(Mat_CJian2, 2, 3, 16, &fill);
  int length = 0;
  unsigned char* bytes = CALL(MatToByte, small, &length);
  EXPECT_EQ(length, 18);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes), 6), std::string("\1\2\3\1\2\3"));
  unsigned char buffer[18];
  EXPECT_EQ(CALL(Mat_QCtupian, small, buffer, &length), buffer);
  EXPECT_EQ(buffer[17], 3);
  EXPECT_EQ(CALL(Mat_GetChar, small, 1, 2), 3);
  EXPECT_EQ(CALL(Mat_SetChar, small, 1, 2, 0x1FF), 255);
  EXPECT_EQ(CALL(Mat_at1, small, 1, 2), 255);
  // A view's bytes: the rectangle's, counted as channels x cols x rows.
  GlimmerRect one_pixel{1, 1, 1, 1};
  MatHandle view = CALL(Mat_qjqy, small, &one_pixel);
  CALL(MatToByte, view, &length);
  EXPECT_EQ(length, 3);
  CALL(Mat_Xhui, view);
  CALL(Mat_Xhui, small);
}

// Copies, views, conversions and fills, each against the same OpenCV call;
// views share the source's pixels, copies do not.
TEST_F(Glimmer, MatrixOperationsAsOpenCv) {
  cv::Mat source = Blotches(6, 8, 3, 1);
  cv::Mat ints(3, 4, CV_32SC1, cv::Scalar(7));
  GlimmerRect rect{2, 1, 4, 3};
  GlimmerPoint a{6, 4}, b{2, 1};  // the same rectangle, corners given the other way round
  struct Case {
    const char* name;
    std::function<void(MatHandle source, MatHandle destination)> call;
    cv::Mat expected;
    bool shares_pixels;
  };
  cv::Mat converted;
  source.convertTo(converted, CV_32FC3, 0.5, 3);
  const Case cases[] = {
      {"Mat_clone", [&](MatHandle s, MatHandle d) { CALL(Mat_clone, s, d); }, source, false},
      {"Mat_fuzhi", [&](MatHandle s, MatHandle d) { CALL(Mat_fuzhi, d, s); }, source, true},
      {"Mat_convertTo", [&](MatHandle s, MatHandle d) { CALL(Mat_convertTo, s, d, CV_32FC3, 0.5, 3); }, converted, false},
      {"Mat_jqqy1", [&](MatHandle s, MatHandle d) { CALL(Mat_jqqy1, s, &rect, d); }, source(cv::Rect(2, 1, 4, 3)), true},
      {"Mat_jqqy2", [&](MatHandle s, MatHandle d) { CALL(Mat_jqqy2, s, &a, &b, d); }, source(cv::Rect(2, 1, 4, 3)), true},
      {"Mat_fzzdqy", [&](MatHandle s, MatHandle d) { CALL(Mat_fzzdqy, s, &rect, d); }, source(cv::Rect(2, 1, 4, 3)), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MatHandle s = Make(source), d = CALL(Mat_CJian);
    c.call(s, d);
    EXPECT_TRUE(SameMat(Read(d), c.expected)) << LastError();
    CALL(Mat_setTo, s, 1);  // seen through a view only
    cv::Mat ones(c.expected.size(), c.expected.type(), cv::Scalar::all(1));
    EXPECT_TRUE(SameMat(Read(d), c.shares_pixels ? ones : c.expected));
    Free(s);
    Free(d);
  }

  MatHandle m = Make(source);
  CALL(Mat_setTo1, m, 1, 2, 3);
  EXPECT_TRUE(SameMat(Read(m), cv::Mat(6, 8, CV_8UC3, cv::Scalar(1, 2, 3))));
  CALL(Mat_Scalar_all, m, 9);
  EXPECT_TRUE(SameMat(Read(m), cv::Mat(6, 8, CV_8UC3, cv::Scalar::all(9))));
  CALL(Mat_reshape, m, 1, 0);  // the reshaped view is dropped
  EXPECT_EQ(CALL(Mat_channels, m), 3);
  Free(m);

  MatHandle i = Make(ints);
  EXPECT_EQ(CALL(Mat_at2, i, 2, 3, -123456), -123456);
  int value = 0;
  CALL(Mat_at4, i, 2, 3, &value);
  EXPECT_EQ(value, -123456);
  CALL(Mat_at4, i, 2, 2, &value);
  EXPECT_EQ(value, 7);
  ImageHeader header = CALL(OCV_jzztx, i);  // the second name of OCV_jzztxzz
  ASSERT_NE(header, nullptr);
  EXPECT_EQ(CALL(Image_width, header), 4);
  EXPECT_EQ(CALL(Image_nChannels, header), 1);
  CALL(Image_delete, header);
  Free(i);
}

// Calls OpenCV rejects, and calls with bad handles or indexes: each comes
// back as its empty value, with a reason, and the process goes on.
TEST_F(Glimmer, RejectedCallsReturnEmptyValues) {
  GlimmerScalar fill{{9, 9, 9, 0}};
  MatHandle empty = CALL(Mat_CJian);
  MatHandle image = CALL(Mat_CJian2, 10, 10, 16, &fill);
  MatHandle big = CALL(Mat_CJian2, 20, 20, 16, &fill);
  MatHandle floats = CALL(Mat_CJian2, 3, 3, 5, &fill);
  MatHandle result = CALL(Mat_CJian);
  MatHandle scratch = CALL(Mat_CJian);
  double value = -5;
  GlimmerPoint point{-7, -7};
  GlimmerVec3b colour{1, 2, 3};
  int number = -3;

  struct Case {
    const char* name;
    std::function<void()> call;
  } cases[] = {
      {"match on an empty image", [&] { CALL(OCV_matchTemplate, empty, image, result, 5); }},
      {"template larger than the image", [&] { CALL(OCV_matchTemplate, image, big, result, 5); }},
      {"template of another type", [&] { CALL(OCV_matchTemplate, image, floats, result, 5); }},
      {"unknown method", [&] { CALL(OCV_matchTemplate, image, image, result, 77); }},
      {"null matrices", [&] { CALL(OCV_matchTemplate, nullptr, nullptr, nullptr, 5); }},
      {"minMaxLoc of an empty matrix", [&] { CALL(OCV_minMaxLoc, empty, &value, &value, &point, &point); }},
      {"minMaxLoc of three channels", [&] { CALL(OCV_minMaxLoc, image, &value, &value, &point, &point); }},
      {"element past the end", [&] { CALL(Mat_at3, image, 10, 0, &colour); }},
      {"element before the start", [&] { CALL(Mat_SetAt3, image, -1, 0, &colour); }},
      {"4-byte element past the end", [&] { CALL(Mat_at4, floats, 2, 3, &number); }},
      {"copy to a null handle", [&] { CALL(Mat_copyTo, image, nullptr); }},
      {"copy with a mask of another size", [&] { CALL(Mat_copyTo1, image, scratch, big); }},
      {"push back of another width", [&] { CALL(Mat_push_back, image, big); }},
      {"create with a null size", [&] { CALL(Mat_create, image, nullptr, 16); }},
      {"unknown image depth", [&] { CALL(Mat_Zshuju2, result, reinterpret_cast<unsigned char*>(&fill), 1, 1, 3, 1); }},
      {"reshape to impossible channels", [&] { CALL(Mat_reshape, image, 7, 0); }},
      {"write without a file name", [&] { EXPECT_EQ(CALL(Mat_imwrite, image, nullptr), 0); }},
      {"write to an unknown format", [&] { EXPECT_EQ(CALL(Mat_imwrite, image, "/tmp/x.unknown"), 0); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.call();
    EXPECT_STRNE(CALL(Glimmer_LastError), "");
    EXPECT_EQ(CALL(Mat_empty, result), 1);  // a refused match leaves its result empty
  }
  EXPECT_EQ(value, -5);
  EXPECT_EQ(point.x, -7);
  EXPECT_EQ(colour.b, 1);
  EXPECT_EQ(number, -3);
  EXPECT_EQ(CALL(Mat_rows, image), 10);

  // Producers give a handle to an empty matrix; getters give 0 or null.
  GlimmerRect outside{5, 5, 10, 10};
  GlimmerPoint a{0, 0}, b{50, 50};
  for (MatHandle made : {CALL(Mat_qjqy, image, &outside), CALL(Mat_jqqy3, image, &a, &b), CALL(Mat_clone1, nullptr),
                         CALL(Mat_CJian1, -1, 5, 0), CALL(Mat_qjqy, image, nullptr), CALL(OCV_cvarrToMat, nullptr)}) {
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(CALL(Mat_empty, made), 1);
    CALL(Mat_Xhui, made);
  }
  EXPECT_EQ(CALL(Mat_rows, nullptr), 0);
  EXPECT_EQ(CALL(Mat_empty, nullptr), 1);
  EXPECT_EQ(CALL(Mat_data, nullptr), nullptr);
  EXPECT_EQ(CALL(Mat_Qhsdz, image, 10), nullptr);
  EXPECT_EQ(CALL(Mat_GetChar, image, 0, 300), 0);
  EXPECT_EQ(CALL(MatToByte, nullptr, &number), nullptr);
  EXPECT_EQ(CALL(Mat_QCtupian, image, nullptr, &number), nullptr);
  EXPECT_EQ(CALL(OCV_jzztxzz, nullptr), nullptr);
  for (MatHandle m : {empty, image, big, floats, result, scratch}) CALL(Mat_Xhui, m);
}

TEST_F(Glimmer, ImageHeadersAndPackedPixels) {
  unsigned char packed[2 * 2 * 3] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  MatHandle m = CALL(Mat_CJian);
  CALL(Mat_Zshuju, m, packed, 2, 2);
  EXPECT_EQ(CALL(Mat_type, m), 16);
  EXPECT_EQ(CALL(Mat_GetChar, m, 1, 0), 7);
  ImageHeader header = CALL(OCV_jzztxzz, m);
  ASSERT_NE(header, nullptr);
  MatHandle view = CALL(OCV_cvarrToMat, header);
  EXPECT_EQ(CALL(Mat_GetChar, view, 1, 5), 12);
  CALL(Mat_Xhui, view);
  CALL(Image_delete, header);

  // Wrapped and flipped in place: the caller's rows, bottom row first.
  unsigned char rows[2 * 4] = {1, 1, 1, 0, 2, 2, 2, 0};  // 1 x 2 pixels, rows padded to 4 bytes
  CALL(Mat_Zshuju2, m, rows, 1, 2, 8, 3);
  EXPECT_EQ(CALL(Mat_GetChar, m, 0, 0), 2);
  EXPECT_EQ(rows[0], 2);
  CALL(Mat_Xhui, m);
}

}  // namespace
}  // namespace glimmer_test
