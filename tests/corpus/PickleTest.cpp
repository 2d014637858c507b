// The data-only pickle reader and the shape check of legacy corpus files, against files written by
// the format's own writer in every protocol (tests/corpus/legacy/make_fixtures.py) and against
// hand-made hostile, broken and unusual inputs.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "base/Error.h"
#include "corpus/intake/LegacyCorpus.h"
#include "corpus/intake/Pickle.h"

namespace quillory {
namespace {

using ::testing::HasSubstr;

// The file is opened in binary so that bytes such as \r and 0x1A arrive untouched. The check does
// not stop the test: if a file cannot be opened, its name is reported and the caller goes on with
// an empty string.
std::string fixture(const std::string& name) {
  std::ifstream in(std::string(QUILLORY_TEST_DIR) + "/legacy/" + name, std::ios::binary);
  EXPECT_TRUE(in) << name;
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The message with which the reader refuses the bytes, or "accepted".
std::string refusal(std::string_view bytes, const PickleLimits& limits = {}) {
  try {
    // The built data is dropped, as only the outcome counts. An exception of a type other than
    // Error passes through and fails the calling test.
    readPickle(bytes, limits);
    return "accepted";
  } catch (const Error& error) {
    return error.what();
  }
}

std::string legacyRefusal(const std::string& bytes) {
  try {
    LegacyCorpus corpus(bytes);
    // Constructing the corpus does not check its entries, so each one is read here. Without this
    // loop a file with a sound top value and a broken entry would count as accepted.
    for (std::size_t i = 0; i < corpus.size(); ++i) corpus.entry(i);
    return "accepted";
  } catch (const Error& error) {
    return error.what();
  }
}

// The one text value that the bytes hold.
std::string textOf(std::string_view bytes) {
  const PickleData data = readPickle(bytes);
  EXPECT_EQ(data.top().kind, PickleKind::Text);
  // The text is copied into a string of its own because data ends with this function.
  return std::string(data.string(data.top()));
}

// The parameter is the pickle protocol number, which also picks the fixture file, as in
// three-texts-p0.pickle.
class WrittenByPickle : public ::testing::TestWithParam<int> {};

TEST_P(WrittenByPickle, ThreeTextsComeOutInFileOrderWithTheirExactText) {
  const LegacyCorpus corpus(fixture("three-texts-p" + std::to_string(GetParam()) + ".pickle"));
  ASSERT_EQ(corpus.size(), 3u);
  EXPECT_EQ(corpus.entry(0).path, "/home/ann/alpha.txt");
  EXPECT_EQ(corpus.entry(0).text, "Der Hund bellt.\nDer Hund schläft.");
  EXPECT_EQ(corpus.entry(1).path, "/home/ann/beta.txt");
  EXPECT_EQ(corpus.entry(1).text, "Ein Ŧext mit Ümlauten — und 😀 Emoji.");
  EXPECT_EQ(corpus.entry(2).path, "https://example.org/gamma");
  // Protocol 0 ends a text at the newline, so its writer has to escape newlines and backslashes
  // within the text. These characters show whether the escapes are undone exactly once.
  EXPECT_EQ(corpus.entry(2).text, "back\\slash and\nnew line\r and ctrl-z \x1a");
}

TEST_P(WrittenByPickle, EveryKindOfPlainDataIsBuilt) {
  // The bytes are a temporary that ends with this statement, so everything below relies on the
  // data not pointing back into them.
  const PickleData data = readPickle(fixture("mixed-p" + std::to_string(GetParam()) + ".pickle"));
  ASSERT_EQ(data.top().kind, PickleKind::Dict);
  const auto entries = data.entries(data.top());
  ASSERT_EQ(entries.size(), 1u);
  const PickleValue key = entries[0].first;
  ASSERT_EQ(key.kind, PickleKind::Tuple);
  ASSERT_EQ(data.items(key).size(), 2u);
  EXPECT_EQ(data.items(key)[0].integer, 1);
  EXPECT_EQ(data.string(data.items(key)[1]), "k");

  // The single entry is keyed by the tuple (1, "k") and its value is a mapping of three fields.
  // The last field, "extra", holds the values that the rest of the test goes through by index.
  const auto fields = data.entries(entries[0].second);
  ASSERT_EQ(fields.size(), 3u);
  EXPECT_EQ(data.string(fields[2].first), "extra");
  const auto extra = data.items(fields[2].second);
  const int protocol = GetParam();
  // Twenty values are present in every protocol, one more comes with 3, three with 4 and one with
  // 5: 20 values for protocols 0 to 2, then 21, 24 and 25. Older protocols can write the added
  // kinds only through a GLOBAL, which the reader refuses. The assertion ends the test on a wrong
  // count, before an index below can run past the end.
  ASSERT_EQ(extra.size(), 20u + (protocol >= 3) + 3u * (protocol >= 4) + (protocol >= 5));
  const auto kind = [&](std::size_t i) { return extra[i].kind; };
  EXPECT_EQ(kind(0), PickleKind::None);
  // Protocols 0 and 1 write True as the integer line I01, and later ones have an opcode for it.
  // The kind must be Bool either way, with the value in the integer field.
  EXPECT_EQ(kind(1), PickleKind::Bool);
  EXPECT_EQ(extra[1].integer, 1);
  EXPECT_EQ(kind(2), PickleKind::Bool);
  EXPECT_EQ(extra[2].integer, 0);
  // These sit at indexes 3 to 7. In the binary protocols 0 and 255 fit the one-byte opcode, while
  // -1, 65536 and the lowest 32-bit number need the signed four-byte one.
  const std::int64_t ints[] = {0, -1, 255, 65536, -2147483648LL};
  for (std::size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(kind(3 + i), PickleKind::Int) << i;
    EXPECT_EQ(extra[3 + i].integer, ints[i]) << i;
  }
  // Big integers come as decimal text in protocols 0 and 1 and as bytes later; both end up as the
  // same shortest two's-complement bytes.
  ASSERT_EQ(kind(8), PickleKind::BigInt);
  // The bytes are little-endian. The eighth byte, 0x80, has its top bit set and would read as
  // negative, so a ninth zero byte keeps the number positive. The explicit length is needed
  // because the literal contains zero bytes.
  EXPECT_EQ(data.string(extra[8]), std::string("\0\0\0\0\0\0\0\x80\0", 9));  // 2**63
  ASSERT_EQ(kind(9), PickleKind::BigInt);
  // Bit 70 is bit 6 of the ninth byte. Its two's complement leaves 0xC0 there, whose top bit
  // already carries the sign, so no tenth byte follows.
  EXPECT_EQ(data.string(extra[9]), std::string("\0\0\0\0\0\0\0\0\xC0", 9));  // -2**70
  ASSERT_EQ(kind(10), PickleKind::BigInt);
  EXPECT_EQ(data.string(extra[10]).size(), 17u);  // 10**40
  // 10**40 divided by 2**128 is a little over 29, which is 0x1D. Its top bit is clear, so the
  // seventeenth byte needs no sign byte after it.
  EXPECT_EQ(static_cast<unsigned char>(data.string(extra[10]).back()), 0x1D);
  EXPECT_EQ(kind(11), PickleKind::Float);
  EXPECT_EQ(extra[11].real, 1.5);
  EXPECT_EQ(kind(12), PickleKind::Float);
  // The sign bit is tested because == cannot tell -0.0 from 0.0.
  EXPECT_TRUE(std::signbit(extra[12].real));
  // Tuples of length 0 to 3 have opcodes of their own from protocol 2 on. Protocols 0 and 1 build
  // the non-empty ones from a mark, so both ways must give the same result.
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(kind(13 + i), PickleKind::Tuple);
    EXPECT_EQ(data.items(extra[13 + i]).size(), i);
  }
  EXPECT_EQ(kind(17), PickleKind::Dict);
  EXPECT_EQ(kind(18), PickleKind::List);
  // A length of 300 does not fit in one byte, so the binary protocols must use a text opcode with
  // a wider length field.
  EXPECT_EQ(data.string(extra[19]), std::string(300, 'x'));
  if (protocol >= 3) {
    EXPECT_EQ(kind(20), PickleKind::Bytes);
    EXPECT_EQ(data.string(extra[20]), std::string("\0\xff", 2));
  }
  if (protocol >= 4) {
    EXPECT_EQ(kind(21), PickleKind::Set);
    EXPECT_EQ(data.items(extra[21]).size(), 0u);
    EXPECT_EQ(kind(22), PickleKind::Set);
    EXPECT_EQ(data.items(extra[22]).size(), 2u);
    EXPECT_EQ(kind(23), PickleKind::FrozenSet);
    EXPECT_EQ(data.items(extra[23]).size(), 1u);
  }
  if (protocol >= 5) {
    EXPECT_EQ(kind(24), PickleKind::Bytes);
    EXPECT_EQ(data.string(extra[24]), "ba");
  }
}

// Range leaves out its end, so this runs protocols 0 to 5. Another protocol needs both a
// three-texts and a mixed fixture.
INSTANTIATE_TEST_SUITE_P(Protocols, WrittenByPickle, ::testing::Range(0, 6));

// Every opcode that reaches beyond plain data refuses the whole file, wherever it stands.
TEST(PickleReader, RefusesEveryOpcodeThatReachesBeyondPlainData) {
  const std::pair<const char*, const char*> cases[] = {
      {"hostile-global.pickle", "GLOBAL"},
      {"hostile-stack-global.pickle", "STACK_GLOBAL"},
      {"hostile-reduce.pickle", "REDUCE"},
      {"hostile-build.pickle", "BUILD"},
      {"hostile-inst.pickle", "INST"},
      {"hostile-obj.pickle", "OBJ"},
      {"hostile-newobj.pickle", "NEWOBJ"},
      {"hostile-newobj-ex.pickle", "NEWOBJ_EX"},
      {"hostile-persid.pickle", "PERSID"},
      {"hostile-binpersid.pickle", "BINPERSID"},
      {"hostile-ext1.pickle", "EXT1"},
      {"hostile-ext2.pickle", "EXT2"},
      {"hostile-ext4.pickle", "EXT4"},
      {"hostile-next-buffer.pickle", "NEXT_BUFFER"},
      {"hostile-readonly-buffer.pickle", "READONLY_BUFFER"},
      {"hostile-os-system-p0.pickle", "GLOBAL"},
      {"set-p2.pickle", "GLOBAL"},
  };
  for (const auto& [file, opcode] : cases) {
    // The text around the name makes the match exact: the prefix keeps STACK_GLOBAL from passing
    // as GLOBAL, and the space after it keeps NEWOBJ_EX from passing as NEWOBJ.
    EXPECT_THAT(refusal(fixture(file)), HasSubstr(std::string("refused opcode: ") + opcode + " "))
        << file;
  }
}

TEST(PickleReader, EightBitStringsAreAsciiOnly) {
  EXPECT_THAT(refusal(fixture("latin1-string-p0.pickle")), HasSubstr("byte above 127 (0xFC)"));
  EXPECT_THAT(refusal(fixture("latin1-string-p1.pickle")), HasSubstr("byte above 127 (0xFC)"));
  EXPECT_EQ(LegacyCorpus(fixture("ascii-string-p0.pickle")).entry(0).text, "Gruesse\n");
  EXPECT_EQ(LegacyCorpus(fixture("ascii-string-p1.pickle")).entry(0).text, "Gruesse");
  // Escapes of protocol 0 strings: hex, octal, the named ones, and an unknown one kept as it is.
  EXPECT_EQ(textOf("S'a\\x41\\102\\n\\'\\q'\n."), "aAB\n'\\q");
  // The ASCII rule holds for the decoded byte as well: hex e9 and octal 351 are both 233, though
  // the escapes themselves are plain ASCII.
  EXPECT_THAT(refusal("S'\\xe9'\n."), HasSubstr("byte above 127"));
  EXPECT_THAT(refusal("S'\\351'\n."), HasSubstr("byte above 127"));
  EXPECT_THAT(refusal("S'unquoted\n."), HasSubstr("not quoted"));
}

TEST(PickleReader, TextIsDecodedAsEachOpcodePrescribes) {
  // Raw unicode escape of protocol 0: Latin-1 bytes, \u and \U escapes, other backslashes kept.
  EXPECT_EQ(textOf("V\xe9\\u00e9\\U0001F600\\x\n."), "éé😀\\x");
  // A surrogate pair, escaped or encoded on its own in UTF-8, becomes one character.
  EXPECT_EQ(textOf("V\\ud83d\\ude00\n."), "😀");
  // The length byte 6 covers two three-byte sequences, U+D83D and U+DE00, which join to 0x10000 +
  // 0x3D * 0x400 + 0x200 = U+1F600.
  EXPECT_EQ(textOf(std::string("\x8c\x06\xed\xa0\xbd\xed\xb8\x80.", 9)), "😀");
  EXPECT_THAT(refusal("V\\ud83d\n."), HasSubstr("lone surrogate"));
  EXPECT_THAT(refusal("\x8c\x03\xed\xa0\xbd."), HasSubstr("lone surrogate"));
  EXPECT_THAT(refusal("\x8c\x01\xff."), HasSubstr("not valid UTF-8"));
  EXPECT_THAT(refusal("V\\U00110000\n."), HasSubstr("beyond U+10FFFF"));
  EXPECT_THAT(refusal("V\\u12\n."), HasSubstr("truncated"));
}

TEST(PickleReader, RefusesTruncatedDataAndLengthsPastTheEnd) {
  const char* files[] = {
      "truncated-1.pickle",        "truncated-5.pickle",     "truncated-29.pickle",
      "truncated-58.pickle",       "huge-binunicode.pickle", "huge-binunicode8.pickle",
      "huge-binbytes8.pickle",     "huge-frame.pickle",      "huge-long4.pickle",
      "negative-binstring.pickle", "empty.pickle",           "plain-text.pickle"};
  for (const char* file : files) {
    const std::string message = refusal(fixture(file));
    EXPECT_THAT(message, HasSubstr("The data is not readable at byte ")) << file;
  }
  // This length is 2**64 - 1, so a check that added it to the current position in 64 bits would
  // wrap round and see a small number.
  EXPECT_THAT(refusal(fixture("huge-binbytes8.pickle")),
              HasSubstr("a length of 18446744073709551615 bytes reaches past the end"));
  EXPECT_THAT(refusal(fixture("huge-frame.pickle")), HasSubstr("frame of"));
  EXPECT_THAT(refusal(fixture("negative-binstring.pickle")), HasSubstr("negative length"));
  EXPECT_THAT(refusal(fixture("empty.pickle")), HasSubstr("ends before its STOP"));
}

// The stack machine: marks, memo, and the corner cases of its opcodes.
TEST(PickleReader, StackMarksAndMemoFollowTheFormat) {
  // In the first case K pushes 1, the mark is set, K pushes 2, 0 drops the 2, 1 drops the mark,
  // and STOP returns the 1. The octal escapes matter: they end after three digits, whereas \x02
  // followed by 0 would be read as the single byte 0x20.
  const std::pair<std::string, std::string> cases[] = {
      {"K\001(K\0020"
       "1.",
       "accepted"},                   // POP takes the value above the mark, POP_MARK the mark
      {"K\x01(0.", "accepted"},       // POP with nothing above the mark drops the mark
      {"K\001(K\0021.", "accepted"},  // POP_MARK
      {"(.", "the stack is empty"},   // STOP sees only what is above the mark
      {"0.", "no mark to return to"},
      {"t.", "no mark to return to"},
      {"K\001a.", "the stack is empty"},
      {"K\001K\002a.", "not a list"},
      {"K\x01K\x02K\x03s.", "not a mapping"},
      {"}(K\x01u.", "key but no value"},
      {"(K\001d.", "key but no value"},
      {"h\x05.", "memo entry 5 is not defined"},
      {"g7\n.", "memo entry 7 is not defined"},
      {"K\x01p-1\n.", "memo key that is not a non-negative number"},
      {"\x80\x06N.", "protocol 6 is newer than 5"},
      {"\xff.", "unknown opcode 0xFF"},
      {"K", "a length of 1 bytes reaches past the end"},
      {"I12", "line without its newline"},
      {"I1x\n.", "not a decimal digit"},
      {"F1.5e\n.", "not a number"},
  };
  // PrintToString shows the control bytes of a failing case in readable form.
  for (const auto& [bytes, expected] : cases)
    EXPECT_THAT(refusal(bytes), HasSubstr(expected)) << testing::PrintToString(bytes);
}

TEST(PickleReader, MemoSharesContainersAndSelfReferenceIsHarmless) {
  // A list stored in the memo, fetched and appended to itself: one list holding itself.
  const PickleData data = readPickle(std::string("]q\000h\000a.", 7));
  ASSERT_EQ(data.top().kind, PickleKind::List);
  const auto items = data.items(data.top());
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].kind, PickleKind::List);
  // Equal kinds would also fit a copy. The same index means that the item and the top value are
  // one container.
  EXPECT_EQ(items[0].index, data.top().index);

  const LegacyCorpus shared(fixture("shared-entry-p2.pickle"));
  ASSERT_EQ(shared.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(shared.entry(i).text, "geteilt");
}

// Decimal integers beyond 64 bits end up as the same bytes as the format's writer gives LONG1.
TEST(PickleReader, BigDecimalIntegersBecomeShortestTwosComplement) {
  const std::pair<const char*, const char*> cases[] = {
      {"18446744073709551616", "000000000000000001"},
      {"-18446744073709551616", "0000000000000000ff"},
      {"10000000000000000000000000000000000000000", "000000000061f5b9abbfa45cc3f129631d"},
      {"-9999999999999999999999999999999999999999", "01000000009f0a4654405ba33c0ed69ce2"},
      {"265613988875874769338781322035779626829233452653394495974574961739092490901302182994384699"
       "044001",
       "a1b0f8aa1efffa5b22aea7e4f6f6ec83b60676447ed973fd2f43f3767a931ac29e46b03e3c86d51f"},
      {"-170141183460469231731687303715884105728", "00000000000000000000000000000080"},
  };
  // The results are the shortest form: -2**127 fits in 16 bytes ending in 80, while 2**64 takes
  // nine, eight zeros and 01.
  for (const auto& [decimal, hex] : cases) {
    const PickleData data = readPickle(std::string("L") + decimal + "L\n.");
    ASSERT_EQ(data.top().kind, PickleKind::BigInt) << decimal;
    std::string bytes;
    for (const char c : data.string(data.top())) {
      char pair[3];
      // Without the cast a negative char would be sign-extended: 0x80 would print as ffffff80 and
      // be cut to ff by the three-byte buffer.
      std::snprintf(pair, sizeof pair, "%02x", static_cast<unsigned char>(c));
      bytes += pair;
    }
    EXPECT_EQ(bytes, hex) << decimal;
  }
  // Both ends of the 64-bit range still come as plain integers, even from the LONG opcode. Only
  // numbers beyond them become BigInt.
  EXPECT_EQ(readPickle("L-9223372036854775808L\n.").top().integer, INT64_MIN);
  EXPECT_EQ(readPickle("I9223372036854775807\n.").top().integer, INT64_MAX);
}

TEST(PickleReader, LimitsBoundDigitsAndMarks) {
  EXPECT_EQ(refusal("I" + std::string(4300, '9') + "\n."), "accepted");
  EXPECT_THAT(refusal("I" + std::string(4301, '9') + "\n."), HasSubstr("more than 4300 digits"));
  EXPECT_EQ(refusal("I-9223372036854775808\n.", {}), "accepted");
  PickleLimits fewMarks;
  fewMarks.maxOpenMarks = 3;
  // Three marks are exactly the limit, and STOP accepts the value on top although they are all
  // still open. The fourth mark below is one too many.
  EXPECT_EQ(refusal("(((N.", fewMarks), "accepted");
  EXPECT_THAT(refusal("((((N.", fewMarks), HasSubstr("too many marks"));
  // Deep nesting is built without recursion, and dropped without it too.
  std::string deep;
  for (int i = 0; i < 200000; ++i) deep += "]";
  // Each append puts the top list into the one beneath it, so one fewer append than lists leaves a
  // single value: "]]]aa" gives three nested lists.
  for (int i = 0; i < 199999; ++i) deep += "a";
  EXPECT_EQ(refusal(deep + "."), "accepted");
}

TEST(LegacyCorpusShape, TopValueAndEntriesAreChecked) {
  EXPECT_THAT(legacyRefusal(fixture("top-is-list-p3.pickle")),
              HasSubstr("does not hold a mapping of texts"));
  EXPECT_THAT(legacyRefusal(fixture("file-is-bytes-p3.pickle")),
              HasSubstr("Entry 1 of the legacy corpus file has a \"file\" that is not text"));
  // An entry is checked when it is reached: the first two are fine, the third is not.
  const LegacyCorpus corpus(fixture("third-lacks-file-p4.pickle"));
  // The size counts the third entry too, although reading it fails.
  ASSERT_EQ(corpus.size(), 3u);
  EXPECT_EQ(corpus.entry(0).path, "one.txt");
  EXPECT_EQ(corpus.entry(1).text, "zwei");
  EXPECT_THAT([&] { corpus.entry(2); },
              testing::ThrowsMessage<Error>(HasSubstr("Entry 3 of the legacy corpus file has no "
                                                      "\"file\"")));
  // The bytes build the mapping {1: 2}, so the top value passes and the entry, a number, is
  // refused. Messages count entries from 1, while entry() counts from 0.
  EXPECT_THAT(legacyRefusal("}K\x01K\x02s."),
              HasSubstr("Entry 1 of the legacy corpus file is not a "
                        "mapping"));
}

}  // namespace
}  // namespace quillory
