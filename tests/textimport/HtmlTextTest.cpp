// The HTML text extractor: the worked example, the spacing and layout rules, the cleaning.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "textimport/HtmlText.h"

namespace quillory {
namespace {

// Shows the rules working together. The script vanishes with its content. Heading, paragraph and
// list are set off by blank lines, while li, div and br give single line breaks. The space before
// the comma stays because the source has it, yet none is added between "Anna" and the full stop.
TEST(HtmlTextTest, WorkedExample) {
  const std::string html =
      "<html><head><title>News</title><script>document.write('<p>no</p>')</script></head>"
      "<body><h1>Big day</h1><p>It was <b>very</b> hot (<i>38</i> degrees) , said "
      "<a href=\"/anna\">Anna</a>.</p><ul><li>One</li><li>Two</li></ul><div>A<br>B</div></body>"
      "</html>";
  EXPECT_EQ(extract_text(html),
            "News\n\nBig day\n\nIt was very hot (38 degrees) , said Anna.\n\nOne\nTwo\n\nA\nB");
}

struct Case {
  // In the Cleaning suite this also becomes the test name, so there it must stay unique once
  // spaces and punctuation have turned into underscores.
  const char* what;
  std::string html;
  std::string text;
};

class ExtractCase : public ::testing::TestWithParam<Case> {};

// Runs a case down both paths: the overload that takes the HTML string, then the walk over the
// tree from parse_html. A rule changed in one path alone fails here.
TEST_P(ExtractCase, GivesTheText) {
  EXPECT_EQ(extract_text(GetParam().html), GetParam().text);
  const HtmlDocument doc = parse_html(GetParam().html);
  EXPECT_EQ(extract_text(xmlDocGetRootElement(doc.get())), GetParam().text) << "from the tree";
}

// Where two text nodes meet without white space in the source, a space is put between them, so a
// bold W followed by "ord" gives "W ord". It is left out before punctuation and a closing bracket
// and after an opening one. White space in the source comes first: the blank before the span is
// kept although a comma follows. A run of white-space characters shrinks to one space.
INSTANTIATE_TEST_SUITE_P(
    Spacing, ExtractCase,
    ::testing::Values(
        Case{"empty", "", ""}, Case{"blanks only", " \t\r\n\u3000 ", ""},
        Case{"NULs only", std::string("\0\0\0", 3), ""},
        Case{"NULs are deleted", std::string("a\0b", 3), "ab"},
        Case{"space between text nodes without source white space", "<b>W</b>ord", "W ord"},
        Case{"no space before punctuation", "Hello <b>world</b>!", "Hello world!"},
        Case{"no space inside brackets", "(<i>x</i>)", "(x)"},
        Case{"every punctuation mark", "<b>a</b>,<b>b</b>:<b>c</b>;<b>d</b>.<b>e</b>?<b>f</b>\"",
             "a, b: c; d. e? f\""},
        Case{"white space before the span wins", "foo <span>, bar</span>", "foo , bar"},
        Case{"white space inside one node stays", "<p>a , b ( c</p>", "a , b ( c"},
        Case{"29 white-space characters collapse",
             "a\t\n\v\f\r\x1c\x1d\x1e\x1f \u0085\u00a0\u1680\u2000\u2001\u2002\u2003\u2004"
             "\u2005\u2006\u2007\u2008\u2009\u200a\u2028\u2029\u202f\u205f\u3000b",
             "a b"},
        Case{"no-break spaces", "a\u00a0\u00a0b", "a b"},
        Case{"zero width space and BOM are not white space", "<b>a\u200b</b>\ufeffb",
             "a\u200b \ufeffb"},
        Case{"an element of white space only changes nothing", "(<b> </b>x", "(x"},
        Case{"entities", "<p>A&amp;B&nbsp;&lt;C&gt;</p>", "A&B <C>"}));

// Breaks do not add up; between two texts the strongest one counts. A heading followed by a div
// gives one blank line, not three line breaks, and two br elements give a single line break.
// Breaks before the first text and after the last leave nothing. Table cells are inline, so a row
// reads "a b".
INSTANTIATE_TEST_SUITE_P(
    Layout, ExtractCase,
    ::testing::Values(
        Case{"paragraphs", "<p>Hello</p><p>World</p>", "Hello\n\nWorld"},
        Case{"list items", "<ul><li>a</li><li>b</li></ul>", "a\nb"},
        Case{"breaks do not pile up", "A<br><br>B", "A\nB"},
        Case{"heading then div", "<h1>T</h1><div>D</div>", "T\n\nD"},
        Case{"table", "<table><tr><td>a</td><td>b</td></tr><tr><th>c</th><td>d</td></tr></table>",
             "a b\nc d"},
        Case{"pre is collapsed", "<p>x</p><pre>line 1\n   line 2</pre>y",
             "x\n\nline 1 line 2\n\ny"},
        Case{"nested blocks", "<div><div><p>a</p></div></div><div>b</div>", "a\n\nb"},
        Case{"newline set",
             "<article>1</article><aside>2</aside><dd>3</dd><details>4</details>"
             "<dt>5</dt><fieldset>6</fieldset><figcaption>7</figcaption>"
             "<footer>8</footer><header>9</header><hr><main>10</main><nav>11</nav>",
             "1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11"},
        Case{"double-newline set",
             "<blockquote>1</blockquote><dl>2</dl><figure>3</figure>"
             "<h2>4</h2><h3>5</h3><h4>6</h4><h5>7</h5><h6>8</h6><ol>9</ol>",
             "1\n\n2\n\n3\n\n4\n\n5\n\n6\n\n7\n\n8\n\n9"},
        Case{"inline elements", "<section>a</section><span>b</span><td>c</td>", "a b c"}));

// Two treatments are kept apart. Scripts, styles, comments, applets and framesets go with their
// content; iframe, object, param and embed lose just the tag. Neither leaves a boundary behind, so
// the texts around them join without a space, as in "abcde" and "IFOB". A b element inside an
// object still makes a boundary, hence "x y".
INSTANTIATE_TEST_SUITE_P(
    Cleaning, ExtractCase,
    ::testing::Values(
        Case{"title first", "<html><head><title>T</title></head><body>x</body></html>", "T\n\nx"},
        Case{"removed elements keep their tail and join it to the text before",
             "a<!-- c -->b<script>s</script>c<style>x</style>d<?pi x?>e", "abcde"},
        Case{"link meta applet", "<p>a<link rel=x>b<meta name=y>c<applet>AP</applet>d</p>", "abcd"},
        Case{"frames", "<p>x</p><frameset><frame src=a><noframes>NF</noframes></frameset>", "x"},
        Case{"dropped tags keep their content as one text",
             "<iframe>IF</iframe><object>OB</object>", "IFOB"},
        Case{"dropped tags inside text", "x<object><param name=a>y<embed>z</embed></object>w",
             "xyzw"},
        Case{"elements inside a dropped tag keep their events", "x<object><b>y</b></object>",
             "x y"},
        Case{"noscript and form controls",
             "<noscript>N</noscript><form><label>L</label><button>Go</button><select>"
             "<option>O1</option></select><textarea>TA</textarea></form>",
             "N\nL Go O1 TA"},
        Case{"unknown elements are inline", "<custom>c</custom>d", "c d"},
        Case{"a namespace prefix is dropped from the tag name", "<o:p>x</o:p><a:HR>y", "x\n\ny"},
        Case{"a declared character set changes nothing",
             "<head><meta charset=\"iso-8859-1\"></head><p>Grüße</p>", "Grüße"}),
    [](const ::testing::TestParamInfo<Case>& info) {
      std::string name;
      // GoogleTest does not accept spaces or punctuation in a parameter name, so "title first"
      // becomes title_first.
      for (const char c : std::string(info.param.what)) name += std::isalnum(c) ? c : '_';
      return name;
    });

TEST(HtmlTextTest, OptionsTurnTheGuessesOff) {
  HtmlTextOptions noLayout;
  // Without layout guessing, block and br boundaries count like inline ones, so the five texts are
  // parted by single spaces.
  noLayout.guessLayout = false;
  EXPECT_EQ(extract_text("<title>T</title><p>a</p><ul><li>b</li></ul>c<br>d", noLayout),
            "T a b c d");
  HtmlTextOptions noPunct;
  // With the punctuation rule off, a space goes in where text nodes meet, even before the
  // exclamation mark and inside the brackets. The paragraph still gets its blank lines, since
  // layout guessing stays on.
  noPunct.guessPunctSpace = false;
  EXPECT_EQ(extract_text("Hello <b>world</b>!(<i>x</i>)<p>y</p>z", noPunct),
            "Hello world !( x )\n\ny\n\nz");
  HtmlTextOptions ownSets;
  // The options hold pointers to these sets, so the sets must outlive the calls that use the
  // options. Here span sets its text off by single line breaks and the b element by blank lines.
  const TagSet newline = {"span"}, doubleNewline = {"b"};
  ownSets.newlineTags = &newline;
  ownSets.doubleNewlineTags = &doubleNewline;
  EXPECT_EQ(extract_text("<p>a<span>b</span>c<b>d</b>e</p>", ownSets), "a\nb\nc\n\nd\n\ne");
}

TEST(HtmlTextTest, ParsedTreesAreWalkedWithoutChange) {
  const HtmlDocument doc = parse_html("  <p>a<script>s</script><object>o</object></p>  ");
  // The node belongs to doc and is valid as long as doc lives. The input has no html element; the
  // parser supplies it.
  const xmlNode* root = xmlDocGetRootElement(doc.get());
  ASSERT_NE(root, nullptr);
  EXPECT_STREQ(reinterpret_cast<const char*>(root->name), "html");
  EXPECT_EQ(extract_text(root), "ao");
  EXPECT_EQ(extract_text(root), "ao");  // the walk removed nothing from the tree
  // The cast names the overload that takes a node. A null node yields empty text, so the root of a
  // document can be passed on unchecked.
  EXPECT_EQ(extract_text(static_cast<const xmlNode*>(nullptr)), "");

  const HtmlDocument commented = parse_html("<!--c--><p>x</p>");
  // A comment before the html element is a child of the document, not of the root. Other nodes,
  // such as a document type, can stand beside it, so the loop searches by node type.
  const xmlNode* comment = commented->children;
  while (comment != nullptr && comment->type != XML_COMMENT_NODE) comment = comment->next;
  ASSERT_NE(comment, nullptr);
  EXPECT_EQ(extract_text(comment), "");
}

TEST(HtmlTextTest, EmptyInputGivesAnEmptyHtmlDocument) {
  // The third input needs its length of 1; a plain literal would end at the zero byte and repeat
  // the empty case.
  for (const std::string& html : {std::string(), std::string(" \n"), std::string("\0", 1)}) {
    const HtmlDocument doc = parse_html(html);
    const xmlNode* root = xmlDocGetRootElement(doc.get());
    ASSERT_NE(root, nullptr);
    EXPECT_STREQ(reinterpret_cast<const char*>(root->name), "html");
    EXPECT_EQ(root->children, nullptr);
  }
}

// Text is extracted from the parser's events without building a tree; the walk over parse_html's
// tree must give the same text, also where the parser closes the root early and goes on (stray
// "</html>", doctypes and comments in odd places).
TEST(HtmlTextTest, EventsAndTreeGiveOneText) {
  // Many start and end tags are separate pieces, so random joins give unclosed, misplaced and
  // stray tags that the parser has to repair. The list's length is the modulus below, so adding a
  // piece changes the generated documents.
  const std::vector<std::string> pieces = {"<p>",
                                           "</p>",
                                           "<b>",
                                           "</b>",
                                           " ",
                                           " \n",
                                           "a",
                                           "b,",
                                           ".",
                                           "(",
                                           ")",
                                           "<!-- c -->",
                                           "<script>s</script>",
                                           "<style>x</style>",
                                           "<table>",
                                           "<tr>",
                                           "<td>",
                                           "</td>",
                                           "</table>",
                                           "<html>",
                                           "</html>",
                                           "<head>",
                                           "</head>",
                                           "<body>",
                                           "</body>",
                                           "<title>t</title>",
                                           "<iframe>",
                                           "</iframe>",
                                           "<object>",
                                           "</object>",
                                           "<br>",
                                           "<li>",
                                           "<ul>",
                                           "</ul>",
                                           "<div>",
                                           "</div>",
                                           "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01//EN\">",
                                           "<meta x=1>",
                                           "<frameset>",
                                           "<frame>",
                                           "</frameset>",
                                           "<noframes>",
                                           "<?pi x?>",
                                           "<select><option>o",
                                           "<textarea>",
                                           "</textarea>",
                                           "&amp;",
                                           "\u00a0",
                                           "<pre>",
                                           "<",
                                           ">",
                                           "<applet>",
                                           "<h1>",
                                           "</h1>",
                                           "<form>",
                                           "</form>",
                                           "<noscript>",
                                           "<span>",
                                           "</span>",
                                           "<a:hr>",
                                           "</o:p>"};
  // The fixed seed gives the same documents on each run, since the C++ standard fixes the output
  // of mt19937. Plain remainders keep that true across libraries; the standard distributions do
  // not promise it.
  std::mt19937 random(20261215);
  for (int round = 0; round < 3000; ++round) {
    std::string html;
    // The remainder is drawn once per round and gives 0 to 23 pieces; 0 tests the empty document.
    for (int count = static_cast<int>(random() % 24); count > 0; --count)
      html += pieces[random() % pieces.size()];
    const HtmlDocument doc = parse_html(html);
    // Stops at the first difference and prints the document, which is enough to repeat the case by
    // itself.
    ASSERT_EQ(extract_text(html), extract_text(xmlDocGetRootElement(doc.get()))) << html;
  }
}

// The second p start tag ends the first paragraph, which gives the blank line after "b".
TEST(HtmlTextTest, FaultyMarkupIsRepaired) {
  // Stray end tags vanish, so "c" and "d" are one text; a lone "<" is text.
  EXPECT_EQ(extract_text("<p>a<b>b<p>c</i></div>d<"), "a b\n\ncd<");
}

}  // namespace
}  // namespace quillory
