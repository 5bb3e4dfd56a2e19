/*
 * Checks how statement text is told apart and what reading it leaves in an editor. The first test
 * compares kinds directly; the second is driven by folders on disk, each pairing a statement with
 * the expected state. For each folder a fresh editor reads the statement, its state and the read
 * result are turned into text, and that text is compared with the expected file stripped of its
 * comments.
 */
#include "statements/statement_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "statements/editor_model.h"

namespace tessaline {
namespace {

namespace fs = std::filesystem;

TEST(KindOfStatement, OnlyExactlyIconOrIconInLowerCase) {
  const std::pair<std::string_view, StatementKind> cases[] = {
      {"ICON name 89;", StatementKind::Icon},
      {"icon name 89;", StatementKind::Icon},
      {"ICON", StatementKind::Icon},
      {"iconic", StatementKind::Icon},  // only the first four characters count
      {"Icon name 89;", StatementKind::Dimgrob},
      {"iCON", StatementKind::Dimgrob},
      {" ICON", StatementKind::Dimgrob},
      {"ICO", StatementKind::Dimgrob},
      {"", StatementKind::Dimgrob},
      {"DIMGROB_P(G?, 1, 1, {#0:64h });", StatementKind::Dimgrob},
      {"anything else", StatementKind::Dimgrob},
  };
  for (const auto& [text, kind] : cases) EXPECT_EQ(KindOfStatement(text), kind) << text;
}

// One folder of read_cases/: see its README.md.
struct ReadCase {
  std::string name;
  std::string statement;
  std::string expected;
};

// Binary mode keeps line breaks as they are on disk, so a statement's CR LF reaches the reader
// unchanged. A file that cannot be opened gives an empty string.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<ReadCase> LoadCases() {
  std::vector<ReadCase> cases;
  for (const auto& entry : fs::directory_iterator(TESSALINE_READ_CASES_DIR)) {
    if (!entry.is_directory()) continue;
    cases.push_back({entry.path().filename().string(), ReadFile(entry.path() / "statement.txt"),
                     ReadFile(entry.path() / "expected.txt")});
  }
  // Directory iteration has no specified order; sorting by name keeps the order of the tests
  // stable.
  std::sort(cases.begin(), cases.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
  return cases;
}

// What the editor holds, in the form expected.txt gives it.
std::string Describe(const EditorModel& editor, StatementReadResult result) {
  std::ostringstream out;
  out << "kind " << (result.kind == StatementKind::Icon ? "icon" : "dimgrob") << '\n'
      << "read " << (result.pictureRead ? "yes" : "no") << '\n'
      << "boxes " << editor.WidthText() << ' ' << editor.HeightText() << '\n';
  const Picture& picture = editor.GetPicture();
  out << "size " << picture.GetWidth() << ' ' << picture.GetHeight() << '\n';
  if (!result.problem.empty()) out << "report " << result.problem << '\n';
  const auto pixels = picture.Pixels();
  // A single pixel does not count as a fill: a 1 x 1 picture is described by its pixel row, a 2 x
  // 1 picture of one colour by a fill line.
  const bool oneColour = !pixels.empty() && picture.GetWidth() * picture.GetHeight() > 1 &&
                         std::all_of(pixels.begin(), pixels.end(),
                                     [&](ColorValue c) { return c == pixels.front(); });
  char hex[8];
  if (oneColour) {
    std::snprintf(hex, sizeof hex, "%06X", pixels.front());
    out << "fill " << hex << '\n';
    return out.str();
  }
  for (std::int32_t y = 0; y < picture.GetHeight() && !pixels.empty(); ++y) {
    for (std::int32_t x = 0; x < picture.GetWidth(); ++x) {
      std::snprintf(hex, sizeof hex, "%06X", picture.GetPixel(x, y));
      out << (x == 0 ? "" : " ") << hex;
    }
    out << '\n';
  }
  return out.str();
}

// Blank lines go too, and each kept line ends in LF even if the file's last one did not. A CR
// would stay and break the comparison, so expected.txt needs LF line ends.
std::string WithoutComments(const std::string& text) {
  std::istringstream in(text);
  std::string line;
  std::string out;
  while (std::getline(in, line))
    if (!line.empty() && line[0] != '#') out += line + '\n';
  return out;
}

class ReadCases : public testing::TestWithParam<ReadCase> {};

TEST_P(ReadCases, EditorAfterReading) {
  const ReadCase& c = GetParam();
  EditorModel editor;
  // A recoloured transparent swatch, for the cases that read transparent
  // pixels into it.
  if (c.name.find("swatch") != std::string::npos) editor.SetTransparentColor(0x00FF00);
  const StatementReadResult result = ReadStatement(c.statement, editor);
  EXPECT_EQ(Describe(editor, result), WithoutComments(c.expected));
  // Holds for every folder, whether or not its picture was read.
  EXPECT_FALSE(editor.Importing());
}

// Folder names become test names, so they may hold only ASCII letters, digits and underscores:
// GoogleTest rejects a name such as "two-lines".
INSTANTIATE_TEST_SUITE_P(Folders, ReadCases, testing::ValuesIn(LoadCases()),
                         [](const testing::TestParamInfo<ReadCase>& info) { return info.param.name; });

}  // namespace
}  // namespace tessaline
