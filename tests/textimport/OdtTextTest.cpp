/*
 * Checks the conversion of ODT packages to plain text by comparing whole output strings, line
 * feeds and trailing spaces included. Input comes either from fixture files on disk or from XML
 * fragments, which contentPart() wraps in a document and zipOf() packs in memory, so that a rule
 * can be tested beside its input. Both ways end in OpenDocumentTextFile and its toString(), while
 * failureOf() turns the Error of a broken document into a comparable string. The later tests call
 * the building blocks directly: style setters, wrapping, code block compression and the removal of
 * element markers.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <zip.h>

#include <map>
#include <stdexcept>
#include <string>

#include "TestFiles.h"
#include "base/Error.h"
#include "textimport/ConvertText.h"
#include "textimport/OdtText.h"
#include "textimport/TextFile.h"

namespace quillory {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

// ODT fixtures lie in a folder "odt" of their own, apart from the "fixtures" folder that fixture()
// of TestFiles.h points to.
std::string odtFixture(const std::string& name) {
  return std::string(QUILLORY_TEST_DIR) + "/odt/" + name;
}

std::string textOf(const std::string& name) {
  return OpenDocumentTextFile(odtFixture(name)).toString();
}

// Reads the bytes itself instead of passing the path, because this form of the constructor takes a
// size limit for unpacked parts, which one test lowers to 1000 bytes.
std::string failureOf(const std::string& path, std::size_t maxPartBytes = kMaxOdtPartBytes) {
  try {
    // Reading, opening and converting all happen inside the try, so an Error from any of these
    // steps becomes the result. Exceptions of other types escape and fail the test.
    OpenDocumentTextFile(readFileBytes(path), path, maxPartBytes).toString();
  } catch (const Error& error) {
    return error.what();
  }
  // Returned when nothing was thrown. It matches none of the expected messages, so a document that
  // is wrongly accepted shows up as a failed comparison.
  return "no failure";
}

// A ZIP package, built in memory, holding the given parts.
std::string zipOf(const std::map<std::string, std::string>& parts) {
  zip_error_t error;
  // The error object must be initialised before libzip may write to it, and is released by
  // zip_error_fini() at the end.
  zip_error_init(&error);
  zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
  // The archive takes over the reference to its source and drops it in zip_close(). This second
  // reference keeps the buffer alive, so that the finished package can still be read from it.
  zip_source_keep(buffer);
  // ZIP_TRUNCATE starts an empty archive and disregards whatever the source holds, so the empty
  // buffer need not be a valid ZIP file.
  zip_t* archive = zip_open_from_source(buffer, ZIP_TRUNCATE, &error);
  if (archive == nullptr) throw std::runtime_error("cannot create a ZIP package");
  // A map iterates in the order of its keys, so "content.xml" goes into the package before
  // "styles.xml", however the caller lists them.
  for (const auto& [name, data] : parts) {
    // The last argument, 0, leaves ownership of the data with the caller. libzip reads it only
    // when the archive is closed, so the strings in `parts` must live until then, which the
    // reference parameter ensures.
    zip_source_t* source = zip_source_buffer(archive, data.data(), data.size(), 0);
    // On success the archive owns `source`, so it is not freed here.
    if (zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8) < 0) {
      throw std::runtime_error("cannot add " + name);
    }
  }
  // Only closing writes the package into the buffer; before this call there would be nothing to
  // read back.
  if (zip_close(archive) < 0) throw std::runtime_error("cannot write the ZIP package");
  std::string bytes;
  zip_source_open(buffer);
  char chunk[4096];
  // zip_source_read() returns the number of bytes read, 0 at the end and -1 on an error; both of
  // the latter end the loop.
  for (zip_int64_t got; (got = zip_source_read(buffer, chunk, sizeof chunk)) > 0;) {
    bytes.append(chunk, static_cast<std::size_t>(got));
  }
  zip_source_close(buffer);
  // Gives back the extra reference taken by zip_source_keep() above.
  zip_source_free(buffer);
  zip_error_fini(&error);
  return bytes;
}

// Begins with a space because it is appended directly to the name of a root element. The "table"
// prefix is not declared here, so a test body with a table has to declare it itself.
constexpr const char* kNamespaces =
    " xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\""
    " xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\""
    " xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\""
    " xmlns:fo=\"urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0\""
    " xmlns:xlink=\"http://www.w3.org/1999/xlink\"";

// Both parts need this element, since a part without font declarations is refused. The font "Mono"
// has a fixed pitch, which is what turns the "Code" paragraphs into code and puts the "Mono" spans
// in backticks.
constexpr const char* kFonts =
    "<office:font-face-decls><style:font-face style:name=\"Mono\" style:font-pitch=\"fixed\"/>"
    "</office:font-face-decls>";

// The styles of the packages that convert() builds: what each one is, its name says.
constexpr const char* kStyles =
    "<style:style style:name=\"Body\" style:family=\"paragraph\"/>"
    "<style:style style:name=\"Quote\" style:family=\"paragraph\">"
    "<style:paragraph-properties fo:margin-left=\"0.5cm\"/></style:style>"
    "<style:style style:name=\"Hairline\" style:family=\"paragraph\">"
    "<style:paragraph-properties fo:margin-left=\"0.01cm\"/></style:style>"
    "<style:style style:name=\"Wide\" style:family=\"paragraph\">"
    "<style:paragraph-properties fo:margin-left=\"wide\"/></style:style>"
    "<style:style style:name=\"Code\" style:family=\"paragraph\">"
    "<style:text-properties style:font-name=\"Mono\"/></style:style>"
    "<style:style style:name=\"Title\" style:family=\"paragraph\"/>"
    "<style:style style:name=\"Heading_20_1\" style:family=\"paragraph\"/>"
    "<style:style style:name=\"Mono\" style:family=\"text\">"
    "<style:text-properties style:font-name=\"Mono\"/></style:style>"
    "<style:style style:name=\"BoldItalic\" style:family=\"text\">"
    "<style:text-properties fo:font-style=\"italic\" fo:font-weight=\"bold\"/></style:style>"
    "<text:list-style style:name=\"Num\"><text:list-level-style-number text:level=\"1\"/>"
    "</text:list-style>"
    "<text:list-style style:name=\"Bullet\"><text:list-level-style-bullet text:level=\"1\"/>"
    "</text:list-style>";

// Declares fonts but no styles, so that every style a converted fragment uses comes from the
// content part.
std::string stylesPart() {
  return std::string("<office:document-styles") + kNamespaces + ">" + kFonts +
         "</office:document-styles>";
}

// The body is inserted without escaping. It must be well-formed XML, with characters such as & and
// < written as entities.
std::string contentPart(const std::string& body) {
  return std::string("<office:document-content") + kNamespaces + ">" + kFonts +
         "<office:automatic-styles>" + kStyles + "</office:automatic-styles>" +
         "<office:body><office:text>" + body + "</office:text></office:body>" +
         "</office:document-content>";
}

// The text of a package whose body is `body`, with the styles above.
std::string convert(const std::string& body) {
  // "test.odt" below is only a label for messages; the package exists in memory alone.
  const std::string package =
      zipOf({{"styles.xml", stylesPart()}, {"content.xml", contentPart(body)}});
  return OpenDocumentTextFile(package, "test.odt").toString();
}

std::string repeat(const std::string& piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

// Covers the block kinds in one document: an underlined title, wrapped text, a quotation with "> "
// on each of its lines, and code indented by four spaces and left unwrapped.
TEST(OdtTextTest, ParagraphsTitleQuotationsAndCodeOfAnOfficeDocument) {
  // A line ends after the word that takes its count of word characters above 80; spaces are not
  // counted. Here nine words of five characters and six of six give 45 + 36 = 81.
  const std::string line1 =
      "word1 word2 word3 word4 word5 word6 word7 word8 word9 word10 word11 word12 word13 word14 "
      "word15 ";
  // Thirteen words of six characters make 78, which is not yet above 80, so a fourteenth is added
  // and the line ends at 84.
  const std::string line2 =
      "word16 word17 word18 word19 word20 word21 word22 word23 word24 word25 word26 word27 "
      "word28 word29 ";
  const std::string line3 =
      "word30 word31 word32 word33 word34 word35 word36 word37 word38 word39 word40 ";
  // Headings are not marked; empty paragraphs vanish, an empty quotation does not.
  EXPECT_EQ(textOf("paragraphs.odt"),
            "\nIntro\n=====\n\n"
            "Chapter one \n\n"
            "Hello world \n\n" +
                line1 + "\n" + line2 + "\n" + line3 + "\n\n" +  //
                "> " + line1 + "\n> " + line2 + "\n> " + line3 + "\n\n" +
                "> \n\n"
                "    int main() {\n"
                "       return 0;\n"
                "    }\n\n"
                "Last words \n\n"
                "The end. \n\n");
}

TEST(OdtTextTest, ListsOfAnOfficeDocument) {
  std::string numbered;
  // Item numbers are padded to a width of three columns: "1." is followed by a space, whereas
  // "10." already fills them and the text follows at once. That is why the tenth item is added
  // separately.
  for (int i = 1; i <= 9; ++i) {
    numbered += std::to_string(i) + ". item " + std::to_string(i) + " \n\n";
  }
  numbered += "10.item 10 \n\n";
  EXPECT_EQ(textOf("lists.odt"),
            "\n" + numbered + "\n\n" +
                // Continuation lines of a bullet are indented by 2 and break after 78 characters
                // of words; further paragraphs and lists in an item are dropped.
                "* word1 word2 word3 word4 word5 word6 word7 word8 word9 word10 word11 word12 "
                "word13 word14 word15 \n"
                "  word16 word17 word18 word19 word20 word21 word22 word23 word24 word25 word26 "
                "word27 word28 word29 \n"
                "  word30 word31 word32 word33 word34 word35 word36 word37 word38 word39 word40 "
                "\n\n"
                "* first paragraph \n\n\n\n"
                // Numbered items: indented by 3, lines break after 77 characters of words.
                "1. word1 word2 word3 word4 word5 word6 word7 word8 word9 word10 word11 word12 "
                "word13 word14 word15 \n"
                "   word16 word17 word18 word19 word20 word21 word22 word23 word24 word25 word26 "
                "word27 word28 \n"
                "   word29 word30 word31 word32 word33 word34 word35 word36 word37 word38 word39 "
                "word40 \n\n\n\n");
}

// Shared by two tests: the converter for ODT files gives this text with its markers, and
// ConvertText() gives it without them. Notes stand behind a rule at the end, in the order in which
// the text refers to them.
const char* const kInlineText =
    "\nCall `make all` or make check with care and speed. \n\n"
    "a b c d {text:line-break} e \n\n"
    "See [the page](https://example.org/page) now. \n\n"
    "Noted [^1] here [^i]. \n\n"
    "Before after. \n\n"
    "Mark {text:bookmark} {ab:cd} {Ab:cd} {ab:c1}. \n\n"
    "After the table. \n\n"
    "--------\n\n"
    "[^1]: See above.\n\n"
    "[^i]: An endnote.\n\n";

TEST(OdtTextTest, SpansNotesLinksCommentsAndTablesOfAnOfficeDocument) {
  EXPECT_EQ(textOf("inline.odt"), kInlineText);
}

// Markers are removed by ConvertText(), not by OpenDocumentTextFile, so the same fixtures are read
// both ways here.
TEST(OdtTextTest, ConverterDeletesElementMarkersOfOdtFilesOnly) {
  std::string expected = kInlineText;
  // The lengths are those of the markers alone. The spaces on both sides stay, so "d
  // {text:line-break} e" becomes "d  e" with two spaces.
  expected.replace(expected.find("{text:line-break}"), 17, "");
  expected.replace(expected.find("{text:bookmark}"), 15, "");
  // Of the three similar groups only this one goes. A capital letter, as in "{Ab:cd}", or a digit,
  // as in "{ab:c1}", keeps the others from counting as markers.
  expected.replace(expected.find("{ab:cd}"), 7, "");
  EXPECT_EQ(ConvertText(odtFixture("inline.odt")).txt, expected);

  const std::string pageBreak = ConvertText(odtFixture("pagebreak.odt")).txt;
  EXPECT_THAT(textOf("pagebreak.odt"), HasSubstr("\n\n{text:soft-page-break} Line 26. \n\n"));
  EXPECT_THAT(pageBreak, HasSubstr("\n\n Line 26. \n\n"));
  EXPECT_THAT(pageBreak, Not(HasSubstr("{text:")));

  // The same kind of marker in a .txt file is ordinary text and has to survive the conversion
  // unchanged.
  testing::ScratchDir dir;
  const std::string same = "Line {text:soft-page-break} 26.";
  EXPECT_EQ(ConvertText(dir.write("marker.txt", same)).txt, same);
}

// The result starts with a line feed even if the body yields nothing, so "\n" alone means that all
// content was dropped. Each paragraph then ends with a blank line, except that successive code
// paragraphs are joined into one block.
TEST(OdtTextTest, ParagraphRules) {
  // Worked rows: of 100 one-letter words, 81 stand on the first line, because the 81st is the
  // first to exceed 80 characters. "Übersicht" gets nine equals signs for its nine characters,
  // although it has ten bytes in UTF-8. In the code row, the count " +3 " is read as 3 despite its
  // blanks and sign, which with the indent of four puts seven spaces before "y"; the tab becomes
  // four more.
  const struct {
    const char* what;
    // Goes into the office:text element as it stands, so a row can hold several paragraphs or
    // other elements at body level.
    std::string body;
    std::string text;
  } cases[] = {
      {"one paragraph", "<text:p text:style-name=\"Body\">Hello world</text:p>",
       "\nHello world \n\n"},
      {"100 one-letter words",
       "<text:p text:style-name=\"Body\">" + repeat("a ", 100) + "</text:p>",
       "\n" + repeat("a ", 81) + "\n" + repeat("a ", 19) + "\n\n"},
      {"unknown style: wrapped as it is",
       "<text:p text:style-name=\"Nowhere\"> x\u00a0 y </text:p>", "\nx y \n\n"},
      {"no style at all", "<text:p>x</text:p>", "\nx \n\n"},
      {"title, underlined by characters", "<text:p text:style-name=\"Title\"> Übersicht </text:p>",
       "\nÜbersicht\n=========\n\n"},
      {"title and heading",
       "<text:p text:style-name=\"Title\">Intro</text:p>"
       "<text:h text:style-name=\"Heading_20_1\">Part  one</text:h>",
       "\nIntro\n=====\n\nPart one \n\n"},
      {"empty paragraph and empty quotation",
       "<text:p text:style-name=\"Body\"/><text:p text:style-name=\"Body\"> <text:s/></text:p>"
       "<text:p text:style-name=\"Quote\"/>",
       "\n> \n\n"},
      {"margins of 0.01 and of no number are no quotation",
       "<text:p text:style-name=\"Hairline\">a</text:p><text:p text:style-name=\"Wide\">b</text:p>",
       "\na \n\nb \n\n"},
      {"code paragraphs keep their spaces and form one block",
       "<text:p text:style-name=\"Code\">if x:</text:p>"
       "<text:p text:style-name=\"Code\"><text:s text:c=\" +3 \"/>y<text:tab/>z </text:p>"
       "<text:p text:style-name=\"Body\">after</text:p>",
       "\n    if x:\n       y    z \n\nafter \n\n"},
      {"code paragraph with a line feed of its own",
       "<text:p text:style-name=\"Code\">a\nb</text:p>", "\n    a\n    b\n\n"},
      {"sections, tables and soft page breaks at body level give nothing",
       "<text:section><text:p>in section</text:p></text:section><text:soft-page-break/>"
       "<table:table xmlns:table=\"t\"><table:table-row><table:table-cell><text:p>cell</text:p>"
       "</table:table-cell></table:table-row></table:table>",
       "\n"},
      {"names are matched as written, not by namespace",
       "<t:p xmlns:t=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\">other prefix</t:p>", "\n"},
  };
  // The row's description is printed on a mismatch, since all rows share this one line.
  for (const auto& c : cases) EXPECT_EQ(convert(c.body), c.text) << c.what;
}

// Shows what a paragraph makes of the elements inside it. Wrapping runs over the finished inline
// text, so runs of spaces from text:s, tabs or a span collapse to one space, even within
// backticks.
TEST(OdtTextTest, InlineRules) {
  // In the first row, 80 one-letter words fill the line without ending it; "`x" then exceeds the
  // limit and the break falls inside the span. A span whose style is unknown or absent is enclosed
  // in "<name>" or "<>", unless it holds only white space. A negative space count gives no space,
  // and a count that is not a number gives one.
  const struct {
    const char* what;
    // Only the content of a "Body" paragraph; the loop below adds the paragraph element.
    std::string inner;
    std::string text;
  } cases[] = {
      {"fixed-pitch span: backticks, paragraph still wrapped",
       repeat("w ", 80) + "<text:span text:style-name=\"Mono\">x  y</text:span> z",
       repeat("w ", 80) + "`x \ny` z "},
      {"emphasis is not marked", "<text:span text:style-name=\"BoldItalic\">strong</text:span>",
       "strong "},
      {"unknown span style", "a<text:span text:style-name=\"Gone\">b</text:span>",
       "a<Gone>b<Gone> "},
      {"span without style", "<text:span>b</text:span>", "<>b<> "},
      {"white-space span passes its content on",
       "a<text:span text:style-name=\"Gone\"><text:s/></text:span>b"
       "<text:span text:style-name=\"Mono\"><text:tab/></text:span>c<text:span/>",
       "a b c "},
      {"span of a span", "<text:span text:style-name=\"Mono\"><text:span>b</text:span></text:span>",
       "`<>b<>` "},
      {"spaces: three, negative, not a number",
       "a<text:s text:c=\"3\"/>b<text:s text:c=\"-2\"/>c<text:s text:c=\"x\"/>d", "a bc d "},
      {"spaces: a count beyond any integer", "x<text:s text:c=\"-99999999999999999999\"/>y", "xy "},
      {"link",
       "<text:a xlink:href=\"https://x.org/?a=1&amp;b=2\">the <text:span>x</text:span></text:a>",
       "[the <>x<>](https://x.org/?a=1&b=2) "},
      {"comment leaves no trace",
       "a<office:annotation><text:p>secret</text:p></office:annotation>b", "ab "},
      {"other elements leave a marker and drop their content",
       "a<text:line-break/>b<text:bookmark-ref>ref</text:bookmark-ref>c",
       "a {text:line-break} b "
       "{text:bookmark-ref} c "},
      {"processing instruction and entity text", "a<?pi x?>&lt;b&gt;", "a<b> "},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(convert("<text:p text:style-name=\"Body\">" + c.inner + "</text:p>"),
              "\n" + c.text + "\n\n")
        << c.what;
  }
}

// A note leaves "[^citation]" where it stands, and its text moves behind the rule at the end.
// Notes from a paragraph and from a list item go into the same collection, in document order.
TEST(OdtTextTest, NotesAreGatheredAtTheEnd) {
  // The % stands for the citation and is replaced separately in each copy. Of the two paragraphs
  // in the body only the first is used, so "Dropped." must not appear.
  const std::string note =
      "<text:note><text:note-citation>%</text:note-citation><text:note-body>"
      "<text:p text:style-name=\"Body\"> See <text:span text:style-name=\"Mono\">above</text:span>."
      "</text:p><text:p>Dropped.</text:p></text:note-body></text:note>";
  std::string first = note, second = note;
  first.replace(first.find('%'), 1, "1");
  second.replace(second.find('%'), 1, "*");
  // The space before "See" survives, which gives two spaces after the colon: the text of a note is
  // not trimmed or wrapped like a paragraph. Its "Mono" span still gets backticks.
  EXPECT_EQ(convert("<text:p text:style-name=\"Body\">One" + first +
                    "</text:p>"
                    "<text:list><text:list-item><text:p>Two" +
                    second + "</text:p></text:list-item></text:list>"),
            "\nOne [^1] \n\n* Two [^*] \n\n\n\n--------\n\n"
            "[^1]:  See `above`.\n\n"
            "[^*]:  See `above`.\n\n");
  // A body that begins with text has no paragraph to give.
  EXPECT_EQ(
      convert("<text:p>a<text:note><text:note-citation>2</text:note-citation>"
              "<text:note-body>loose<text:p>b</text:p></text:note-body></text:note></text:p>"),
      "\na [^2] \n\n--------\n\n[^2]: \n\n");
}

// Each item ends with a blank line and each list adds two more line feeds, so a list with content
// ends in four. An empty list adds nothing at all.
TEST(OdtTextTest, ListRules) {
  // A list is numbered only if its style is known as a number style; an unknown or absent style
  // gives bullets. Just the first child of an item is converted, and as a paragraph, so a nested
  // list there shows up as a marker for its own item and its text is lost. In the code row, the
  // bullet "* " is followed by the four spaces of the code indent.
  const struct {
    const char* what;
    std::string body;
    std::string text;
  } cases[] = {
      {"numbered",
       "<text:list text:style-name=\"Num\"><text:list-item><text:p>a</text:p>"
       "</text:list-item><text:list-item><text:p text:style-name=\"Quote\">b</text:p>"
       "</text:list-item></text:list>",
       "\n1. a \n\n2. > b \n\n\n\n"},
      {"bulleted, unknown style and no style",
       "<text:list text:style-name=\"Bullet\"><text:list-item><text:p>a</text:p></text:list-item>"
       "</text:list><text:list text:style-name=\"Gone\"><text:list-item><text:p>b</text:p>"
       "</text:list-item></text:list><text:list><text:list-item><text:p>c</text:p>"
       "</text:list-item></text:list>",
       "\n* a \n\n\n\n* b \n\n\n\n* c \n\n\n\n"},
      {"a list beginning an item becomes markers",
       "<text:list><text:list-item><text:list text:style-name=\"Num\"><text:list-item><text:p>"
       "lost</text:p></text:list-item></text:list></text:list-item></text:list>",
       "\n* {text:list-item} \n\n\n\n"},
      {"any element child counts as an item",
       "<text:list text:style-name=\"Num\"><text:list-header>"
       "<text:p>h</text:p></text:list-header><text:list-item><text:p>a</text:p></text:list-item>"
       "</text:list>",
       "\n1. h \n\n2. a \n\n\n\n"},
      {"code item",
       "<text:list><text:list-item><text:p text:style-name=\"Code\">x</text:p>"
       "</text:list-item></text:list>",
       "\n*     x\n\n\n\n"},
      {"empty list", "<text:list/>", "\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(convert(c.body), c.text) << c.what;
}

TEST(OdtTextTest, TextStylesInheritFromParentsReadEarlier) {
  // Kept in a variable, unlike in most tests, because the recorded styles and fonts are inspected
  // as well as the text.
  OpenDocumentTextFile document(odtFixture("parent_styles.odt"));
  EXPECT_EQ(document.toString(), "\n`a` b `c` d <Nowhere>e<Nowhere> <>f<> \n\n");
  const auto& styles = document.textStyles();
  EXPECT_TRUE(styles.at("Code").fixed);
  EXPECT_TRUE(styles.at("CodeChild").fixed);
  EXPECT_FALSE(styles.at("Plain").fixed);
  EXPECT_TRUE(styles.at("PlainChild").fixed);
  EXPECT_FALSE(styles.at("Later").fixed);
  // Emphasis stays off for inherited styles too; only the fixed pitch has an effect on the output.
  EXPECT_FALSE(styles.at("CodeChild").italic);
  // Both parts declare the font.
  EXPECT_EQ(document.fixedFonts(), (std::vector<std::string>{"Mono", "Mono"}));
}

// The first half looks at the properties recorded for a fixture's styles, the second at which part
// wins when both define the same name.
TEST(OdtTextTest, StylesOfContentReplaceThoseOfTheStylesPart) {
  OpenDocumentTextFile document(odtFixture("paragraphs.odt"));
  EXPECT_TRUE(document.paragraphStyles().at("Quotations").indented);
  EXPECT_TRUE(document.paragraphStyles().at("Preformatted_20_Text").code);
  EXPECT_TRUE(document.paragraphStyles().at("Title").title);
  // A heading style is recorded with level 0, which is why headings come out as plain paragraphs.
  EXPECT_EQ(document.paragraphStyles().at("Heading_20_1").headingLevel, 0);
  EXPECT_FALSE(document.paragraphStyles().at("Standard").code);

  // "Body" has a margin of 2 cm in the styles part, which alone would make it a quotation, and no
  // margin in the content part. The result is "x" without "> ", so the later definition replaces
  // the earlier one as a whole and does not inherit its margin.
  const std::string package =
      zipOf({{"styles.xml", std::string("<office:document-styles") + kNamespaces + ">" + kFonts +
                                "<style:style style:name=\"Body\" style:family=\"paragraph\">"
                                "<style:paragraph-properties fo:margin-left=\"2cm\"/>"
                                "</style:style></office:document-styles>"},
             {"content.xml", contentPart("<text:p text:style-name=\"Body\">x</text:p>")}});
  EXPECT_EQ(OpenDocumentTextFile(package, "test.odt").toString(), "\nx \n\n");
}

// Italic, bold and heading setters leave their fields unchanged, whereas setFixed() takes effect.
// The marks themselves are implemented all the same, and the second half reaches them by setting
// the fields directly or passing a level.
TEST(OdtTextTest, SettersLeaveEmphasisAndHeadingsUnmarked) {
  TextProps text;
  text.setItalic("italic");
  text.setBold("bold");
  text.setFixed(true);
  EXPECT_FALSE(text.italic);
  EXPECT_FALSE(text.bold);
  EXPECT_TRUE(text.fixed);
  ParagraphProps paragraph;
  paragraph.setHeading(2);
  EXPECT_EQ(paragraph.headingLevel, 0);

  // Fields not named in the braces keep their defaults, so each call sets just the emphasis it
  // shows.
  EXPECT_EQ(emphasisMark({.italic = true, .bold = true}), "***");
  EXPECT_EQ(emphasisMark({.italic = true}), "_");
  EXPECT_EQ(emphasisMark({.bold = true}), "**");
  EXPECT_EQ(emphasisMark({}), "");
  // Underlines are measured in characters: "Straße" has seven bytes in UTF-8 but gets six equals
  // signs. From level 3 on, as the last line shows, a prefix takes the place of the underline.
  EXPECT_EQ(headingToString("Straße", 1), "Straße\n======");
  EXPECT_EQ(headingToString("Part", 2), "Part\n----");
  EXPECT_EQ(headingToString("Part", 3), "### Part");
}

// Counting bytes instead of characters would end these lines far too early, as each of the letters
// used here takes two bytes.
TEST(OdtTextTest, WrapCountsCharactersOfWordsOnly) {
  // 40 words of two characters fill 80; the 41st still ends the line.
  EXPECT_EQ(wrapParagraph(repeat("äö ", 42), 0), repeat("äö ", 41) + "\näö ");
  // An indent of 3 lowers the limit to 77, which the 39th word exceeds with 78 characters. The
  // indent precedes the continuation line only, while the quotation mark "> " stands on both and
  // is not counted.
  EXPECT_EQ(wrapParagraph(repeat("äö ", 41), 3, true), "> " + repeat("äö ", 39) + "\n   > äö äö ");
  // Ideographic and no-break spaces separate words like ordinary ones. White space at the start
  // vanishes, and each word is followed by exactly one space, the last one included.
  EXPECT_EQ(wrapParagraph(" \t a\u3000b\u00a0 c \n", 0), "a b c ");
  EXPECT_EQ(wrapParagraph("", 0), "");
  // A word longer than the line is not split; the break comes after it, and the next line starts
  // with the indent of 2.
  EXPECT_EQ(wrapParagraph(std::string(100, 'x') + " y", 2), std::string(100, 'x') + " \n  y ");
}

// The result has one line feed more at its start than the input, which is where the leading line
// feed of converted documents can be seen on its own.
TEST(OdtTextTest, CompressCodeBlocksDropsBlankLinesBetweenCodeLinesOnly) {
  // A line counts as blank here even if it holds a space, as the one between "b" and "c" does.
  EXPECT_EQ(compressCodeBlocks("    a\n\n    b\n \n    c"), "\n    a\n    b\n    c");
  // With "b" unindented, neither blank line lies between two code lines, so both stay.
  EXPECT_EQ(compressCodeBlocks("    a\n\nb\n\n    c"), "\n    a\n\nb\n\n    c");
  EXPECT_EQ(compressCodeBlocks("\n    a\n"), "\n\n    a\n");
  // Only a single blank line is dropped; two in a row keep the code blocks apart.
  EXPECT_EQ(compressCodeBlocks("    a\n\n\n    b"), "\n    a\n\n\n    b");
  EXPECT_EQ(compressCodeBlocks(""), "\n");
}

// A marker is "{prefix:name}" with at least one character on each side of the colon, made of
// lowercase letters and hyphens. Anything else in braces is the author's text and stays.
TEST(OdtTextTest, RemoveElementMarkers) {
  // In "{a{b:c-}" the match begins at the inner brace, so "{a" remains; in "{ab:cd}}" it ends at
  // the first closing brace, so the second remains.
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"a {text:soft-page-break} b", "a  b"},
      {"{text:line-break}{draw:frame}", ""},
      {"{Text:p} {text:p1} {text:} {:p} {text:p", "{Text:p} {text:p1} {text:} {:p} {text:p"},
      {"{a{b:c-}", "{a"},
      {"{ab:cd}}", "}"},
      {"no braces", "no braces"},
  };
  for (const auto& c : cases) EXPECT_EQ(removeElementMarkers(c.in), c.out) << c.in;
}

// Each fixture breaks one requirement, from the package as a whole through its parts and their
// elements down to notes, lists and space counts.
TEST(OdtTextTest, BrokenDocumentsFailWithTheReason) {
  const struct {
    const char* file;
    const char* reason;
  } cases[] = {
      {"not_a_zip.odt", "it is not a ZIP package"},
      {"no_styles.odt", "it has no part \"styles.xml\""},
      {"no_content.odt", "it has no part \"content.xml\""},
      {"broken_styles.odt", "its part \"styles.xml\" is not well-formed XML (line 1: "},
      {"broken_content.odt", "its part \"content.xml\" is not well-formed XML (line 1: "},
      {"styles_without_fonts.odt",
       "its part \"styles.xml\" has no font declarations (\"office:font-face-decls\")"},
      {"content_without_fonts.odt",
       "its part \"content.xml\" has no font declarations (\"office:font-face-decls\")"},
      {"no_body.odt", "its part \"content.xml\" has no document body (\"office:body\")"},
      {"no_text.odt", "its part \"content.xml\" holds no text document (\"office:text\")"},
      {"note_without_citation.odt", "a note has no citation text"},
      {"note_with_empty_citation.odt", "a note has no citation text"},
      {"note_citation_not_text.odt", "a note has no citation text"},
      {"note_without_body.odt", "a note has an empty body"},
      {"note_with_empty_body.odt", "a note has an empty body"},
      {"list_with_text.odt", "a list holds something other than elements"},
      {"list_with_empty_item.odt", "a list item (\"text:list-item\") is empty"},
      {"list_item_beginning_with_text.odt",
       "a list item (\"text:list-item\") does not begin with an element"},
      {"too_many_spaces.odt", "its space elements (\"text:s\") ask for more than 16777216 spaces"},
  };
  for (const auto& c : cases) {
    const std::string path = odtFixture(c.file);
    const std::string message = failureOf(path);
    EXPECT_THAT(message, StartsWith("Cannot read ODT file \"" + path + "\": " + c.reason))
        << c.file;
    // Checked separately, since the comparison above does not reach the end of the message.
    EXPECT_TRUE(message.ends_with(".")) << message;
  }
  // The same fixture converts well under the default limit, so the failure comes from the lowered
  // one alone. The message names the styles part, the first to exceed it.
  EXPECT_THAT(failureOf(odtFixture("inline.odt"), 1000),
              HasSubstr("its part \"styles.xml\" is larger than 1000 bytes when unpacked."));
  // The file cannot even be read, so the message is that of readFileBytes() and lacks the words
  // "ODT file".
  EXPECT_THAT(failureOf(odtFixture("missing.odt")), StartsWith("Cannot read file"));
}

TEST(OdtTextTest, EntitiesOfADtdAreNeitherExpandedNorFetched) {
  // The entity reference between "x" and "y" leaves nothing behind, neither its content nor a
  // marker.
  EXPECT_EQ(textOf("external_entity.odt"), "\nxy \n\n");
  // libxml2's guard against amplification refuses the billion laughs.
  EXPECT_THAT(failureOf(odtFixture("entity_bomb.odt")),
              HasSubstr("its part \"content.xml\" is not well-formed XML"));
}

// libxml2 can print parse errors to standard error by itself. The reason should reach the caller
// only through the Error, so two kinds of malformed content are tried while the stream is
// captured.
TEST(OdtTextTest, KeepsTheLibraryDiagnosticsOffStandardError) {
  ::testing::internal::CaptureStderr();
  EXPECT_THAT(failureOf(odtFixture("bad_encoding.odt")),
              HasSubstr("its part \"content.xml\" is not well-formed XML"));
  EXPECT_NE(failureOf(odtFixture("broken_content.odt")), "no failure");
  // Ends the capture as well as returning its text, so it has to follow the last conversion.
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

}  // namespace
}  // namespace quillory
