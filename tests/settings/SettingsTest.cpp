#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "base/Error.h"
#include "settings/Settings.h"

namespace quillory {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void writeFile(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

class SettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    home_ = fs::temp_directory_path() /
            ("quillory-settings-" + std::to_string(getpid()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(home_);
    fs::create_directories(home_);
  }
  void TearDown() override { fs::remove_all(home_); }

  fs::path file() const { return settingsFile(home_.string()); }

  fs::path home_;
};

TEST_F(SettingsTest, FirstRunWritesTheFifteenDefaultsInOrder) {
  const std::string home = "/home/j\xC3\xBCrgen";  // jürgen
  const Settings::Loaded first = Settings::load(file(), home);
  EXPECT_FALSE(first.fileExisted);
  first.settings.save(file());
  EXPECT_EQ(readFile(file()),
            "{\n"
            "  \"Benutzersprache\": \"en\",\n"
            "  \"KorpDir\": \"/home/j\\u00fcrgen\",\n"
            "  \"FileDir\": \"/home/j\\u00fcrgen\",\n"
            "  \"LetzteKorpora\": [],\n"
            "  \"freqMin\": \"0\",\n"
            "  \"freqMax\": \"0\",\n"
            "  \"konkContextL\": \"50\",\n"
            "  \"konkContextR\": \"50\",\n"
            "  \"concordanceDirection\": \"auto\",\n"
            "  \"konkMarkL\": \"\",\n"
            "  \"konkMarkR\": \"\",\n"
            "  \"zitContextL\": \"500\",\n"
            "  \"zitContextR\": \"500\",\n"
            "  \"FileKodierung\": \"utf_8\",\n"
            "  \"fenster\": \"1000x800+100+100\"\n"
            "}");
  const Settings::Loaded second = Settings::load(file(), "/elsewhere");
  EXPECT_TRUE(second.fileExisted);
  EXPECT_EQ(second.settings.get("KorpDir"), home);
}

TEST_F(SettingsTest, KeepsTheFilesOrderForeignKeysAndNonAsciiText) {
  writeFile(
      file(),
      R"({"zz": {"nested": [1, 2]}, "Benutzersprache": "po", "count": 5,)"
      R"( "LetzteKorpora": ["/k/\u00e4.crp3", "/k/\ud83d\ude00.crp3"], "fenster": "1x1+0+0"})");
  Settings settings = Settings::load(file(), "/h").settings;
  EXPECT_EQ(settings.get("Benutzersprache"), "po");
  EXPECT_THAT(settings.recentCorpora(),
              ElementsAre("/k/\xC3\xA4.crp3", "/k/\xF0\x9F\x98\x80.crp3"));
  settings.set("fenster", "900x700+10+20");
  settings.save(file());
  const std::string text = readFile(file());
  EXPECT_TRUE(
      text.starts_with("{\n"
                       "  \"zz\": {\n"
                       "    \"nested\": [\n"
                       "      1,\n"
                       "      2\n"
                       "    ]\n"
                       "  },\n"
                       "  \"Benutzersprache\": \"po\",\n"
                       "  \"count\": 5,\n"
                       "  \"LetzteKorpora\": [\n"
                       "    \"/k/\\u00e4.crp3\",\n"
                       "    \"/k/\\ud83d\\ude00.crp3\"\n"
                       "  ],\n"
                       "  \"fenster\": \"900x700+10+20\",\n"
                       "  \"KorpDir\": \"/h\",\n"))
      << text;
  EXPECT_TRUE(text.ends_with("\"utf_8\"\n}"))
      << "keys the file lacked are appended; no final break";
  for (const char c : text) EXPECT_GE(static_cast<unsigned char>(c), 0x0A) << "pure ASCII";
  for (const char c : text) EXPECT_LT(static_cast<unsigned char>(c), 0x80) << "pure ASCII";
}

TEST_F(SettingsTest, ABrokenFileNeverBreaksTheProgram) {
  struct Case {
    std::string content;
    std::string language;
  };
  const Case cases[] = {
      {"{not json", "en"},
      {"[\"an\", \"array\"]", "en"},
      {"", "en"},
      {R"({"Benutzersprache": 7, "LetzteKorpora": "x", "freqMin": null})", "en"},
      {R"({"Benutzersprache": "de", "LetzteKorpora": [1, "a"]})", "de"},
  };
  for (const Case& c : cases) {
    writeFile(file(), c.content);
    const Settings::Loaded loaded = Settings::load(file(), "/h");
    EXPECT_TRUE(loaded.fileExisted) << "an unreadable file is no first run: " << c.content;
    EXPECT_EQ(loaded.settings.get("Benutzersprache"), c.language) << c.content;
    EXPECT_EQ(loaded.settings.get("freqMin"), "0") << c.content;
    EXPECT_TRUE(loaded.settings.recentCorpora().empty()) << c.content;
  }
}

// The JSON library copies and writes nested values by recursion: a file of a few hundred
// kilobytes nested a hundred thousand deep overflowed the stack at start-up.
TEST_F(SettingsTest, NestingDeeperThanAnySettingsFileNeedsGivesTheDefaults) {
  const auto nested = [](int depth) {
    return R"({"Benutzersprache": "de", "x": )" + std::string(depth - 1, '[') +
           std::string(depth - 1, ']') + "}";
  };
  const std::pair<std::string, std::string> cases[] = {
      {nested(100000), "en"},
      {nested(65), "en"},
      {nested(64), "de"},  // the deepest that is read
      {R"({"Benutzersprache": "de", "x": ")" + std::string(1000, '[') + R"(\"[\""})", "de"},
  };
  for (const auto& [content, language] : cases) {
    writeFile(file(), content);
    const Settings settings = Settings::load(file(), "/h").settings;
    EXPECT_EQ(settings.get("Benutzersprache"), language) << content.size();
    EXPECT_EQ(Settings::parse(settings.serialise(), "/h").serialise(), settings.serialise());
  }
}

TEST_F(SettingsTest, TheMemoryLimitIsReadInMiBAndAnythingElseKeepsTheDefault) {
  const std::pair<std::string, std::optional<std::uint64_t>> cases[] = {
      {R"({"memoryLimitMiB": "512"})", std::uint64_t{512} << 20},
      {R"({"memoryLimitMiB": "1"})", std::uint64_t{1} << 20},
      {R"({"memoryLimitMiB": "1099511627776"})", std::uint64_t{1} << 60},
      {R"({"memoryLimitMiB": "1099511627777"})", std::nullopt},
      {R"({"memoryLimitMiB": "99999999999999999999999"})", std::nullopt},
      {R"({"memoryLimitMiB": "0"})", std::nullopt},
      {R"({"memoryLimitMiB": "-5"})", std::nullopt},
      {R"({"memoryLimitMiB": "+5"})", std::nullopt},
      {R"({"memoryLimitMiB": " 5"})", std::nullopt},
      {R"({"memoryLimitMiB": "5 MiB"})", std::nullopt},
      {R"({"memoryLimitMiB": ""})", std::nullopt},
      {R"({"memoryLimitMiB": 512})", std::nullopt},
      {R"({"memoryLimitMiB": null})", std::nullopt},
      {R"({"freqMin": "3"})", std::nullopt},
      {"{not json", std::nullopt},
  };
  for (const auto& [content, limit] : cases) {
    writeFile(file(), content);
    const Settings settings = Settings::load(file(), "/h").settings;
    EXPECT_EQ(settings.memoryLimit(), limit) << content;
    settings.save(file());
    EXPECT_EQ(Settings::load(file(), "/h").settings.memoryLimit(), limit)
        << "carried along unchanged: " << content;
  }
  EXPECT_EQ(Settings::defaults("/h").memoryLimit(), std::nullopt);
}

TEST_F(SettingsTest, TheRecentListKeepsSixNewestFirstWithoutDuplicates) {
  Settings settings = Settings::defaults("/h");
  for (int i = 1; i <= 7; ++i) settings.addRecent("/k/c" + std::to_string(i) + ".crp3");
  EXPECT_THAT(settings.recentCorpora(), ElementsAre("/k/c7.crp3", "/k/c6.crp3", "/k/c5.crp3",
                                                    "/k/c4.crp3", "/k/c3.crp3", "/k/c2.crp3"));
  settings.addRecent("/k/sub/../c4.crp3");
  settings.addRecent("");
  EXPECT_THAT(settings.recentCorpora(), ElementsAre("/k/c4.crp3", "/k/c7.crp3", "/k/c6.crp3",
                                                    "/k/c5.crp3", "/k/c3.crp3", "/k/c2.crp3"));
}

TEST_F(SettingsTest, ALongerListFromTheFileLosesOneEntryPerAddition) {
  std::string list;
  std::vector<std::string> expected = {"/new.crp3"};
  for (int i = 0; i < 10; ++i) {
    list += (i ? ", " : "") + std::string("\"/k/") + std::to_string(i) + ".crp3\"";
    if (i < 9) expected.push_back("/k/" + std::to_string(i) + ".crp3");
  }
  writeFile(file(), "{\"LetzteKorpora\": [" + list + "]}");
  Settings settings = Settings::load(file(), "/h").settings;
  EXPECT_EQ(settings.recentCorpora().size(), 10u);
  settings.addRecent("/new.crp3");
  EXPECT_THAT(settings.recentCorpora(), ElementsAreArray(expected));
}

TEST_F(SettingsTest, NormalisesPathsAsTheRecentListStoresThem) {
  const std::pair<std::string, std::string> cases[] = {
      {"/a//b/./c.crp3", "/a/b/c.crp3"},
      {"/a/b/../c.crp3", "/a/c.crp3"},
      {"a/../../c", "../c"},
      {"/../c", "/c"},
      {"./", "."},
      {"//net/share/x", "//net/share/x"},
      {"///x", "/x"},
      {"A/B", "A/B"},
      {"", ""},
  };
  for (const auto& [path, normalised] : cases) EXPECT_EQ(normalisePath(path), normalised) << path;
}

TEST_F(SettingsTest, AFailedSaveLeavesTheOldFileAndNoTemporaryFile) {
  fs::create_directories(file() / "occupied");  // a folder where the file should be
  EXPECT_THROW(Settings::defaults("/h").save(file()), Error);
  EXPECT_TRUE(fs::is_directory(file() / "occupied"));
  EXPECT_EQ(std::distance(fs::directory_iterator(home_), fs::directory_iterator()), 1);
  EXPECT_THROW(Settings::defaults("/h").save(home_ / "missing" / ".Quillory.ini"), Error);
}

}  // namespace
}  // namespace quillory
