// The XML reader: the callback sequences documents produce, read from a string and from a file, and
// how it copes with broken or oversized documents.
#include <sys/stat.h>

#include <fstream>
#include <thread>

#include "file_fixture.h"
#include "base_run.h"
#include "base/mem.h"
#include "pack_builder.h"
#include "base/xml.h"

namespace {

using Events = std::vector<std::string>;

// Renders attributes as ' name="value"' in the order given, so an event line shows the list
// exactly as the parser passed it; num 0 gives an empty string.
std::string attrText(int num, const char *const *attrs, const char *const *values)
{
    std::string s;
    for (int i = 0; i < num; i++)
        s += std::string(" ") + attrs[i] + "=\"" + values[i] + "\"";
    return s;
}

// param holds the Events vector that walk hands to SYS_XMLSetCB; the callbacks reach it only
// through the handle.
Events &eventsOf(SYS_XML_t *h)
{
    return *static_cast<Events *>(h->param);
}

// Each recorder appends one line for its event and returns 0.
int onOpen(SYS_XML_t *h, const char *name, int num, const char *const *attrs, const char *const *values)
{
    eventsOf(h).push_back("open " + std::string(name) + attrText(num, attrs, values));
    return 0;
}

int onText(SYS_XML_t *h, const char *name, int num, const char *const *attrs, const char *const *values,
           const char *text)
{
    // The bars frame the text so empty text and leading or trailing blanks show.
    eventsOf(h).push_back("text " + std::string(name) + attrText(num, attrs, values) + " |" + text + "|");
    return 0;
}

int onClose(SYS_XML_t *h, const char *name)
{
    eventsOf(h).push_back("close " + std::string(name));
    return 0;
}

// Parses an open handle with the recording callbacks; the handle is closed afterwards.
Events walk(SYS_XML_t *h)
{
    // The callbacks write into ev only during SYS_XMLParse, before it is returned.
    Events ev;
    EXPECT_EQ(SYS_XMLSetCB(h, onOpen, onText, onClose, &ev), 0);
    EXPECT_EQ(SYS_XMLParse(h), 0);
    // Every walk must leave the last error at 0, the broken documents included.
    EXPECT_EQ(errGetLastError(), 0);
    EXPECT_EQ(SYS_XMLClose(h), 0);
    return ev;
}

// One table row: a document and the exact event lines it must give.
struct WalkCase {
    const char *what;
    std::string doc;
    Events want;
};

using Xml = FileTest;

// Every case gives the same events from a string and from a file, and leaves no block behind.
void checkWalks(const std::vector<WalkCase> &cases)
{
    for (const WalkCase &c : cases) {
        // Blocks counted before both opens must match after both walks, as walk closes each
        // handle.
        int blocks = SYS_MemBlocks();
        // Type 0 takes the text itself as the buffer; type 1 below takes a file name, read from
        // the working folder.
        SYS_XML_t *h = SYS_XMLOpen(0, c.doc.c_str());
        ASSERT_NE(h, nullptr) << c.what;
        EXPECT_EQ(errGetLastError(), 0) << c.what;
        EXPECT_EQ(h->type, 0);
        EXPECT_EQ(walk(h), c.want) << c.what << " (string)";

        // The same text written as doc.xml, so the file path is held to the same events.
        FileTest::put("doc.xml", c.doc);
        h = SYS_XMLOpen(1, "doc.xml");
        ASSERT_NE(h, nullptr) << c.what;
        EXPECT_EQ(errGetLastError(), 0) << c.what;
        EXPECT_EQ(h->type, 1);
        EXPECT_STREQ(h->name, "doc.xml");
        EXPECT_EQ(walk(h), c.want) << c.what << " (file)";
        EXPECT_EQ(SYS_MemBlocks(), blocks) << c.what;
    }
}

// A newline and 300 spaces, far longer than the tags it sits between.
const std::string kIndent = "\n" + std::string(300, ' ');

TEST_F(Xml, DocumentsGiveTheirCallbacks)
{
    // In these cases a text event follows only the start tag of an element that is not
    // self-closing and carries the text up to the next '<', even when empty; text after end tags
    // and self-closing tags gives no event, so each outer element yields one text line however
    // much indentation it holds.
    checkWalks({
        {"empty document", "", {}},
        {"element with an attribute and text",
         "<a x=\"1\">hi</a>",
         {"open a x=\"1\"", "text a x=\"1\" |hi|", "close a"}},
        {"element holding only an empty element",
         "<a><b/></a>",
         {"open a", "text a ||", "open b", "close b", "close a"}},
        {"declaration skipped", "<?xml version=\"1.0\"?>\n<r/>", {"open r", "close r"}},
        {"text outside the root ignored", "lead <r>in</r> trail", {"open r", "text r |in|", "close r"}},
        {"attributes in tag order, repeated names kept",
         "<GROUP WID=\"3\" WID=\"1\" ID=\"9\"/>",
         {"open GROUP WID=\"3\" WID=\"1\" ID=\"9\"", "close GROUP"}},
        {"spaces round '=' leave the name, the value is kept whole",
         "<a  x  =  \" 1 \" ></a>",
         {"open a x=\" 1 \"", "text a x=\" 1 \" ||", "close a"}},
        {"line ends and tabs in a name become spaces", "<a\r\n\tmy\tkey\n=\"v\"/>", {"open a my key=\"v\"", "close a"}},
        {"single quotes are not quotes", "<a x='1' y=\"2\"/>", {"open a x=\"2\"", "close a"}},
        {"no entity decoding",
         "<t v=\"a&amp;b\">x &lt; y</t>",
         {"open t v=\"a&amp;b\"", "text t v=\"a&amp;b\" |x &lt; y|", "close t"}},
        {"text keeps line ends and indentation",
         "<t>\n  one\r\n\ttwo\n</t>",
         {"open t", "text t |\n  one\r\n\ttwo\n|", "close t"}},
        {"start tag at the end of the document", "<a>tail", {"open a"}},
        {"deep indentation before short tags",
         "<r>" + kIndent + "<b/>" + kIndent + "<c>x</c>" + kIndent + "</r>",
         {"open r", "text r |" + kIndent + "|", "open b", "close b", "open c", "text c |x|", "close c", "close r"}},
        {"comment reads as a tag named !--",
         "<r><!-- note --></r>",
         {"open r", "text r ||", "open !--", "text !-- ||", "close r"}},
        {"end tag name stops at a space", "<a x=\"1\"></a >", {"open a x=\"1\"", "text a x=\"1\" ||", "close a"}},
        {"setup-dialog layout",
         "<?xml version=\"1.0\"?>\n"
         "<DIALOG>\n"
         "<WINDOW WIDTH=\"440\" HEIGHT=\"340\" TITLE=\"Setup\" BGCOLOR=\"212B3BFF\"/>\n"
         "<FONT ID=\"1\" NAME=\"dlgfont.ttf\" FONTNAME=\"dlgfont.ttf\" SIZE=\"14\" ENCODING=\"ISO-8859-1\"/>\n"
         "<RADIOBUTTON ID=\"101\" GID=\"1\" X=\"16\" Y=\"40\" TITLE=\"800x600\" FONTID=\"1\" VALUE=\"1\"/>\n"
         "<CHECKBOX ID=\"122\" X=\"230\" Y=\"194\" TITLE=\"Windowed\" FONTID=\"1\" VALUE=\"1\"/>\n"
         "<BUTTON ID=\"1000\" X=\"230\" Y=\"290\" WIDTH=\"90\" HEIGHT=\"30\" TITLE=\"Start\" FONTID=\"1\"/>\n"
         "</DIALOG>\n",
         {"open DIALOG", "text DIALOG |\n|",
          "open WINDOW WIDTH=\"440\" HEIGHT=\"340\" TITLE=\"Setup\" BGCOLOR=\"212B3BFF\"", "close WINDOW",
          "open FONT ID=\"1\" NAME=\"dlgfont.ttf\" FONTNAME=\"dlgfont.ttf\" SIZE=\"14\" ENCODING=\"ISO-8859-1\"",
          "close FONT",
          "open RADIOBUTTON ID=\"101\" GID=\"1\" X=\"16\" Y=\"40\" TITLE=\"800x600\" FONTID=\"1\" VALUE=\"1\"",
          "close RADIOBUTTON",
          "open CHECKBOX ID=\"122\" X=\"230\" Y=\"194\" TITLE=\"Windowed\" FONTID=\"1\" VALUE=\"1\"", "close CHECKBOX",
          "open BUTTON ID=\"1000\" X=\"230\" Y=\"290\" WIDTH=\"90\" HEIGHT=\"30\" TITLE=\"Start\" FONTID=\"1\"",
          "close BUTTON", "close DIALOG"}},
        {"message-box layout with Windows line ends",
         "<?xml version=\"1.0\"?>\r\n<DIALOG>\r\n"
         "<WINDOW WIDTH=\"560\" HEIGHT=\"130\" TITLE=\"Message\"/>\r\n"
         "<LABEL ID=\"100\" WIDTH=\"512\" TITLE=\" \" COLOR=\"FFFFFFFF\"/>\r\n"
         "<BUTTON ID=\"23\" TITLE=\"OK\" FONTID=\"1\"/>\r\n</DIALOG>\r\n",
         {"open DIALOG", "text DIALOG |\r\n|", "open WINDOW WIDTH=\"560\" HEIGHT=\"130\" TITLE=\"Message\"",
          "close WINDOW", "open LABEL ID=\"100\" WIDTH=\"512\" TITLE=\" \" COLOR=\"FFFFFFFF\"", "close LABEL",
          "open BUTTON ID=\"23\" TITLE=\"OK\" FONTID=\"1\"", "close BUTTON", "close DIALOG"}},
    });
}

TEST_F(Xml, BrokenDocumentsEndCleanly)
{
    // None of these reports an error: the parser gives the events up to the broken part and stops
    // or skips there. The zero-byte case builds a 15-byte string so the file copy really holds the
    // zero and the tag after it.
    checkWalks({
        {"unterminated tag", "<a x=\"1\"", {}},
        {"document ends inside a tag", "<r><a/><b x=\"", {"open r", "text r ||", "open a", "close a"}},
        {"document ends inside an end tag", "<r>t</r", {"open r", "text r |t|"}},
        {"closing quote missing", "<a x=\"1>t</a>", {"open a", "text a |t|", "close a"}},
        {"quote pair runs across attributes", "<a x=\"1 y=\"2\"/>", {"open a x=\"1 y=\"", "close a"}},
        {"attribute without '='", "<a x/>", {"open a", "close a"}},
        {"'=' without quotes", "<a x=1/>", {"open a", "close a"}},
        {"'>' inside a comment ends it", "<!-- a > b --><r/>", {"open !--", "text !-- | b -->|", "open r", "close r"}},
        {"zero byte ends the document", std::string("<a>one</a>\0<b/>", 15), {"open a", "text a |one|", "close a"}},
        {"nameless tags", "<></>", {"open ", "text  ||", "close "}},
        {"repeated '<' dropped from the name", "<<<a>>>", {"open a"}},
        {"'>' without '<'", "a > b", {}},
        {"lone '<' at the end", "<r/><", {"open r", "close r"}},
    });
}

// Nesting depth, attribute counts and sizes the dialogs never reach still walk to the end.
TEST_F(Xml, LargeDocumentsWalkToTheEnd)
{
    // Each of the 20000 levels gives an open, an empty text (the next character is '<') and a
    // close: 3 * depth events, the open-text pairs ending at index 2 * depth - 1 with the
    // innermost element.
    const int depth = 20000;
    std::string nested;
    for (int i = 0; i < depth; i++)
        nested += "<a>";
    for (int i = 0; i < depth; i++)
        nested += "</a>";
    SYS_XML_t *h = SYS_XMLOpen(0, nested.c_str());
    ASSERT_NE(h, nullptr);
    Events ev = walk(h);
    ASSERT_EQ(ev.size(), size_t(3 * depth));
    EXPECT_EQ(ev[size_t(2 * depth - 1)], "text a ||");
    EXPECT_EQ(ev.back(), "close a");

    // 100000 attributes on one tag, once named and once with an empty name and value; after
    // SYS_XMLParse the handle still holds the last tag's list, so its final pair can be read back.
    const int count = 100000;
    for (std::string attr : {"k=\"v\"", "=\"\""}) {
        std::string tag = "<t";
        for (int i = 0; i < count; i++)
            tag += " " + attr;
        tag += "/>";
        h = SYS_XMLOpen(0, tag.c_str());
        ASSERT_NE(h, nullptr);
        ASSERT_EQ(SYS_XMLParse(h), 0);
        ASSERT_EQ(h->num, count) << attr;
        std::string last = std::string(h->attrs[count - 1]) + "=\"" + h->values[count - 1] + "\"";
        EXPECT_EQ(last, attr);
        SYS_XMLClose(h);
    }

    // A name of 2^20 bytes: the single event is 'open ' plus the name, 5 + 2^20 characters, and no
    // text event follows since the document ends at '>'.
    std::string longName = "<" + std::string(1 << 20, 'n') + ">";
    h = SYS_XMLOpen(0, longName.c_str());
    ASSERT_NE(h, nullptr);
    ev = walk(h);
    ASSERT_EQ(ev.size(), 1u);
    EXPECT_EQ(ev[0].size(), 5u + (1u << 20));
}

TEST_F(Xml, AttributeListsLastUntilTheNextTag)
{
    // Without callbacks, the self-closing tag's two attributes stay in num, attrs and values after
    // the parse ends.
    SYS_XML_t *h = SYS_XMLOpen(0, "<a x=\"1\" y=\"2\"/>");
    ASSERT_NE(h, nullptr);
    ASSERT_EQ(SYS_XMLParse(h), 0);
    ASSERT_EQ(h->num, 2);
    EXPECT_STREQ(h->attrs[1], "y");
    EXPECT_STREQ(h->values[1], "2");
    SYS_XMLClose(h);

    // With an end-tag callback the end tag is parsed too and leaves no attributes.
    h = SYS_XMLOpen(0, "<a x=\"1\"></a>");
    ASSERT_NE(h, nullptr);
    Events ev;
    SYS_XMLSetCB(h, nullptr, nullptr, onClose, &ev);
    ASSERT_EQ(SYS_XMLParse(h), 0);
    EXPECT_EQ(ev, Events{"close a"});
    EXPECT_EQ(h->num, 0);
    EXPECT_EQ(h->attrs, nullptr);
    SYS_XMLClose(h);
}

TEST_F(Xml, BadArgumentsAreRefused)
{
    // Refused calls and the silent walk may not leave a block allocated; the count is checked at
    // the end.
    int blocks = SYS_MemBlocks();
    struct {
        int type;
        const char *buffer;
    } opens[] = {{2, "<a/>"}, {-1, "<a/>"}, {0, nullptr}, {1, nullptr}};
    // Types other than 0 and 1, and a null buffer for either type, give no handle and SYS_ERR_ARG.
    for (const auto &o : opens) {
        EXPECT_EQ(SYS_XMLOpen(o.type, o.buffer), nullptr) << o.type;
        EXPECT_EQ(errGetLastError(), SYS_ERR_ARG) << o.type;
    }
    // Each call taking a handle returns -1 and sets SYS_ERR_ARG on null.
    EXPECT_EQ(SYS_XMLSetCB(nullptr, onOpen, onText, onClose, nullptr), -1);
    EXPECT_EQ(errGetLastError(), SYS_ERR_ARG);
    EXPECT_EQ(SYS_XMLParse(nullptr), -1);
    EXPECT_EQ(errGetLastError(), SYS_ERR_ARG);
    EXPECT_EQ(SYS_XMLClose(nullptr), -1);
    EXPECT_EQ(errGetLastError(), SYS_ERR_ARG);

    // No callbacks at all is a valid, silent walk.
    SYS_XML_t *h = SYS_XMLOpen(0, "<a x=\"1\">t</a><b/>");
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(SYS_XMLParse(h), 0);
    EXPECT_EQ(SYS_XMLClose(h), 0);
    EXPECT_EQ(SYS_MemBlocks(), blocks);
    // reported is FileTest's record of the error callback, cleared in SetUp: none of the refusals
    // above reached it.
    EXPECT_TRUE(reported.empty());
}

TEST_F(Xml, MissingFilePassesTheFileLayerErrorOn)
{
    // A file that does not exist fails with SYS_ERR_NOBACKEND, and the error callback hears it
    // once with the file name.
    EXPECT_EQ(SYS_XMLOpen(1, "none.xml"), nullptr);
    EXPECT_EQ(errGetLastError(), SYS_ERR_NOBACKEND);
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_EQ(reported[0].name, "none.xml");
}

TEST_F(Xml, DialogFileComesFromThePack)
{
    const std::string doc = "<DIALOG>\n<WINDOW TITLE=\"Message\"/>\n</DIALOG>\n";
    // The document exists only inside t.dat under dlg/msgbox.xml; once SYS_FilePackOpen succeeds,
    // a type-1 open finds it by that name.
    writeBytes("t.dat", buildPack({{"dlg/msgbox.xml", toBytes(doc), true}}).bytes);
    ASSERT_EQ(SYS_FilePackOpen("t.dat"), 0);
    SYS_XML_t *h = SYS_XMLOpen(1, "dlg/msgbox.xml");
    ASSERT_NE(h, nullptr);
    EXPECT_STREQ(h->name, "dlg/msgbox.xml");
    EXPECT_EQ(walk(h), (Events{"open DIALOG", "text DIALOG |\n|", "open WINDOW TITLE=\"Message\"", "close WINDOW",
                               "close DIALOG"}));
}

// Files of a known size and streams that tell none are both read to their end.
TEST_F(Xml, WholeFileIsRead)
{
    // 3 * 4096 + 5 bytes of text plus the tags, so the length is not a multiple of 4096.
    std::string doc = "<r>" + std::string(3 * 4096 + 5, 'x') + "</r>";
    put("big.xml", doc);
    // A FIFO has no size to tell; the writer's open blocks until SYS_XMLOpen opens the stream for
    // reading, and the temporary stream closes at the end of its statement, ending the input.
    ASSERT_EQ(mkfifo("stream.xml", 0600), 0);
    std::thread writer([&] { std::ofstream("stream.xml", std::ios::binary) << doc; });
    for (const char *name : {"big.xml", "stream.xml"}) {
        SYS_XML_t *h = SYS_XMLOpen(1, name);
        ASSERT_NE(h, nullptr) << name;
        // buffer must hold the whole document from both sources.
        EXPECT_EQ(h->buffer, doc) << name;
        SYS_XMLClose(h);
    }
    writer.join();
}

std::string logOfOpens(std::vector<std::string> args)
{
    {
        // The inner scope ends the run with SYS_BaseDone before the log is read back.
        BaseRun run(std::move(args));
        FileTest::put("d.xml", "<a/>");
        SYS_XMLClose(SYS_XMLOpen(0, "<a/>"));
        SYS_XMLClose(SYS_XMLOpen(1, "d.xml"));
    }
    return ReadFile("xml.log");
}

TEST_F(Xml, DetailLinesOnlyWithTheirSwitch)
{
    // With -debug-xml each open writes an [xml] line with source file, line and function, naming
    // the buffer address for type 0 and the file name for type 1.
    std::string log = logOfOpens({"-v", "-debug-xml", "-debug-log", "xml.log"});
    EXPECT_TRUE(
        Matches(log, "\n\\[xml\\]\\[[^]]*xml\\.cpp:[0-9]+:SYS_XMLOpen\\(\\)\\] open input buffer: 0x[0-9a-f]+\n"))
        << log;
    EXPECT_TRUE(Matches(log, "\n\\[xml\\]\\[[^]]*xml\\.cpp:[0-9]+:SYS_XMLOpen\\(\\)\\] open input file: d\\.xml\n"))
        << log;

    // The same run without -debug-xml writes no [xml] line.
    log = logOfOpens({"-v", "-debug-log", "xml.log"});
    EXPECT_EQ(log.find("[xml]"), std::string::npos) << log;
}

}  // namespace
