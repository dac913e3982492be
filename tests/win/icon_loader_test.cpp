// The default-window-icon loader on icon resources made for the test (fixtures from
// tests/wine/fixtures), on the program's own executable, and through its public entry point in
// child programs.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "child_process.h"
#include "manifest/icon_win32.h"
#include "shell/win32/unique_handle.h"

namespace duvrel::manifest {
namespace {

shell::unique_hmodule open_resources(const std::wstring& path) {
  return shell::unique_hmodule(LoadLibraryExW(
      path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE));
}

const std::uint8_t* pixel(const Image& image, std::uint32_t x, std::uint32_t y) {
  return &image.rgba[(std::size_t{y} * image.width + x) * 4];
}

TEST(IconLoader, KeepsTheIconsOwnAlpha) {
  auto module = open_resources(test::sibling_path(L"icon_fixture_alpha.dll"));
  ASSERT_TRUE(module);
  auto image = load_icon_image(module.get(), IconMetrics{48, 48});
  ASSERT_TRUE(image.ok()) << image.error().message;
  ASSERT_EQ(image->width, 48u);
  ASSERT_EQ(image->height, 48u);
  ASSERT_EQ(image->rgba.size(), 48u * 48u * 4u);
  // Every pixel as the fixture wrote it, in RGBA order and top row first. The fixture's mask is
  // all "transparent", so alpha taken from the mask would be 0 everywhere.
  int mismatches = 0;
  for (std::uint32_t y = 0; y < 48; ++y) {
    for (std::uint32_t x = 0; x < 48; ++x) {
      const std::uint8_t* p = pixel(*image, x, y);
      const std::uint8_t expected[4] = {200, static_cast<std::uint8_t>(y * 5),
                                        static_cast<std::uint8_t>(x * 5),
                                        static_cast<std::uint8_t>(1 + (x + y * 48) % 255)};
      if (std::memcmp(p, expected, 4) != 0 && ++mismatches <= 5) {
        ADD_FAILURE() << "pixel " << x << "," << y << ": " << int(p[0]) << " " << int(p[1]) << " "
                      << int(p[2]) << " " << int(p[3]);
      }
    }
  }
  EXPECT_EQ(mismatches, 0);
}

TEST(IconLoader, AllZeroAlphaTakesTheMask) {
  auto module = open_resources(test::sibling_path(L"icon_fixture_mask.dll"));
  ASSERT_TRUE(module);
  auto image = load_icon_image(module.get(), IconMetrics{48, 48});
  ASSERT_TRUE(image.ok()) << image.error().message;
  ASSERT_EQ(image->width, 48u);
  int mismatches = 0;
  for (std::uint32_t y = 0; y < 48; ++y) {
    for (std::uint32_t x = 0; x < 48; ++x) {
      const std::uint8_t* p = pixel(*image, x, y);
      const bool mask_black = ((x / 8) + (y / 8)) % 2 == 0;
      const std::uint8_t expected[4] = {static_cast<std::uint8_t>(10 + x),
                                        static_cast<std::uint8_t>(20 + y), 30,
                                        static_cast<std::uint8_t>(mask_black ? 255 : 0)};
      if (std::memcmp(p, expected, 4) != 0 && ++mismatches <= 5) {
        ADD_FAILURE() << "pixel " << x << "," << y << ": " << int(p[0]) << " " << int(p[1]) << " "
                      << int(p[2]) << " " << int(p[3]);
      }
    }
  }
  EXPECT_EQ(mismatches, 0);
}

TEST(IconLoader, NoIconResource32512MeansNoIcon) {
  auto other = open_resources(test::sibling_path(L"icon_fixture_other_id.dll"));
  ASSERT_TRUE(other);
  EXPECT_FALSE(load_icon_image(other.get(), IconMetrics{32, 32}).ok());
  EXPECT_FALSE(load_icon_image(nullptr, IconMetrics{32, 32}).ok());
}

TEST(IconLoader, ASystemIconSizeOfZeroOrLessMeans32) {
  // The fixture holds only a 48 px image, so without the fallback LoadImageW would answer 48.
  auto module = open_resources(test::sibling_path(L"icon_fixture_alpha.dll"));
  ASSERT_TRUE(module);
  for (IconMetrics metrics : {IconMetrics{0, 0}, IconMetrics{-1, -7}}) {
    auto image = load_icon_image(module.get(), metrics);
    ASSERT_TRUE(image.ok()) << image.error().message;
    EXPECT_EQ(image->width, 32u);
    EXPECT_EQ(image->height, 32u);
    EXPECT_EQ(image->rgba.size(), 32u * 32u * 4u);
  }
  auto mixed = load_icon_image(module.get(), IconMetrics{0, 24});
  ASSERT_TRUE(mixed.ok());
  EXPECT_EQ(mixed->width, 32u);
  EXPECT_EQ(mixed->height, 24u);
}

TEST(IconLoader, TheProgramsIconAtEverySizeOfItsGroup) {
  auto module = open_resources(DUVREL_EXE_PATH);
  ASSERT_TRUE(module);
  for (int size : {16, 24, 32, 48, 64, 256}) {
    auto image = load_icon_image(module.get(), IconMetrics{size, size});
    ASSERT_TRUE(image.ok()) << size << ": " << image.error().message;
    ASSERT_EQ(image->width, static_cast<std::uint32_t>(size));
    const auto s = static_cast<std::uint32_t>(size);
    // Transparent rounded corner; the mark's blue, opaque, along the top edge and the left edge.
    EXPECT_EQ(pixel(*image, 0, 0)[3], 0) << size;
    for (const std::uint8_t* p :
         {pixel(*image, s / 2, s / 16 + 1), pixel(*image, s / 16 + 1, s / 2)}) {
      EXPECT_EQ(p[0], 0x00) << size;
      EXPECT_EQ(p[1], 0x71) << size;
      EXPECT_EQ(p[2], 0xE3) << size;
      EXPECT_EQ(p[3], 0xFF) << size;
    }
    // The white letter: the stem, right of the centre, half-way down.
    const std::uint8_t* stem = pixel(*image, s * 56 / 100, s / 2);
    EXPECT_EQ(stem[0], 0xFF) << size;
    EXPECT_EQ(stem[3], 0xFF) << size;
  }
}

TEST(IconLoader, ThePublicLoaderReadsItsOwnExecutableSilently) {
  // Without the resource: absent, and not a word on either stream.
  test::ChildResult none = test::run_child(test::sibling_path(L"icon_probe_none.exe"));
  EXPECT_EQ(none.exit_code, 0u);
  EXPECT_EQ(none.stderr_text, "absent\n");

  // With the program's resources: the system's icon size and the mark's pixels.
  int cx = GetSystemMetrics(SM_CXICON), cy = GetSystemMetrics(SM_CYICON);
  cx = cx > 0 ? cx : 32;
  cy = cy > 0 ? cy : 32;
  char expected[160];
  std::snprintf(expected, sizeof expected, "%dx%d 0,0=00000000 %d,2=0071e3ff 2,%d=0071e3ff\n", cx,
                cy, cx / 2, cy / 2);
  test::ChildResult with = test::run_child(test::sibling_path(L"icon_probe_duvrel.exe"));
  EXPECT_EQ(with.exit_code, 0u);
  EXPECT_EQ(with.stderr_text, expected);
}

}  // namespace
}  // namespace duvrel::manifest
