#include "web/url/url_resolution.h"

#include "platform/file_system_representation.h"
#include "tests/support/temp_tree.h"
#include "tests/support/temporary_home.h"

#include <QFile>

#include <gtest/gtest.h>

namespace sorvant {
namespace {

URL url(const char* text)
{
    return URL::URLWithString(QString::fromUtf8(text));
}

TEST(URLResolution, LinksAgainstAWebPage)
{
    const struct {
        const char* base;
        const char* link;
        const char* expected; // nullptr: null
    } cases[] = {
        {"http://h/a/b", "c", "http://h/a/c"},
        {"http://h/a/b", "../c?x=1", "http://h/c?x=1"},
        {"http://h/a/b", "  c#anchor ", "http://h/a/c"},
        {"http://h/a/b", "c d", "http://h/a/c%20d"},
        {"http://h/a/b", "/x//y/./z", "http://h/x/y/z"},
        {"https://h/", "//x.org/p", "https://x.org/p"},
        {"http://h/", "hhttp://x.org/", "http://x.org/"},
        {"http://h/", "ttp://x.org/", "http://x.org/"},
        {"http://h/", "http://http://x.org/", "http://x.org/"},
        {"http://h/", ":http://x.org/", "http://x.org/"},
        {"http://h/", "emailto:a@b.c", "mailto:a@b.c"},
        {"http://h/", "mailto://a@b.c", "mailto:a@b.c"},
        {"http://h/", "mailto://", nullptr},
        {"http://h/", "mailto:http://x.org/", "http://x.org/"},
        {"http://h/", "feed:x.org/rss", "http://x.org/rss"},
        {"http://h/", "irc:chat", "irc:chat"},
        {"http://h/", "1a://x", "http://h/1a://x"},
        {"http://h/", "://x", nullptr},
        {"http://h/", "HTTP://X.org//a", "HTTP://X.org/a"},
        {"http://h/", "   ", nullptr},
        {"http://h/#!/x", "y", "http://h/y"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(std::string(row.base) + " + " + row.link);
        const URL resolved = URLRelativeTo(url(row.base), QString::fromUtf8(row.link));
        if (row.expected)
            EXPECT_EQ(resolved.absoluteString(), QString::fromUtf8(row.expected));
        else
            EXPECT_TRUE(resolved.isNull()) << resolved.absoluteString().toStdString();
    }
    EXPECT_TRUE(URLRelativeTo(URL(), QStringLiteral("a")).isNull());
    // Regression (fuzzing): a base without scheme made "://x.org/p" of
    // protocol-relative text, which then failed to resolve against itself.
    EXPECT_TRUE(URLRelativeTo(url("//h.org/a"), QStringLiteral("//x.org//p/./q")).isNull());
    EXPECT_TRUE(URLRelativeTo(url("http://h/"), QString()).isNull());
}

TEST(URLResolution, AnchorsAndStandardizingAreOptional)
{
    EXPECT_EQ(URLRelativeToTrimAnchor(url("http://h/a"), QStringLiteral("b#x"), false).absoluteString(),
              QStringLiteral("http://h/b#x"));
    EXPECT_EQ(URLRelativeToStandardize(url("http://h/a"), QStringLiteral("//x.org//p"), false).absoluteString(),
              QStringLiteral("http://x.org//p"));
    EXPECT_EQ(URLRelativeToBaseURL(URL(), QStringLiteral("www.example.org")).absoluteString(),
              QStringLiteral("http://www.example.org"));
    EXPECT_TRUE(URLRelativeToBaseURL(URL(), QString()).isNull());
}

TEST(URLResolution, CredentialsReachOnlyTheSameHost)
{
    const URL base = url("http://u:p@h.org/a");
    EXPECT_EQ(URLRelativeTo(base, QStringLiteral("//h.org/b")).absoluteString(), QStringLiteral("http://u:p@h.org/b"));
    EXPECT_EQ(URLRelativeTo(base, QStringLiteral("http://H.org/b")).absoluteString(),
              QStringLiteral("http://u:p@H.org/b"));
    EXPECT_EQ(URLRelativeTo(base, QStringLiteral("https://h.org/b")).absoluteString(), QStringLiteral("https://h.org/b"));
    EXPECT_EQ(URLRelativeTo(base, QStringLiteral("http://x.org/b")).absoluteString(), QStringLiteral("http://x.org/b"));
    // Regression (fuzzing): escaped credentials were escaped once more at
    // every resolution.
    const URL escaped = url("http://a%20b:p%40@h.org/");
    const URL once = URLRelativeTo(escaped, QStringLiteral("//h.org/x"));
    EXPECT_EQ(once.absoluteString(), QStringLiteral("http://a%20b:p%40@h.org/x"));
    EXPECT_EQ(URLRelativeTo(once, once.absoluteString()).absoluteString(), once.absoluteString());
    // Regression (fuzzing): carrying credentials dropped an empty port's ":",
    // which unprotected a "//" that the next resolution then collapsed.
    const URL emptyPort = url("https://u:p@h.org://t");
    ASSERT_FALSE(emptyPort.isNull());
    const URL first = URLRelativeTo(emptyPort, emptyPort.absoluteString());
    EXPECT_EQ(URLRelativeTo(first, first.absoluteString()).absoluteString(), first.absoluteString());
}

TEST(URLResolution, FileBasesResolveAsPaths)
{
    const test::TemporaryHome home;
    const URL base = URL::fileURLWithPath(QStringLiteral("/a/b.txt"));
    EXPECT_EQ(URLRelativeTo(base, QStringLiteral("c.txt")).absoluteString(), QStringLiteral("file:///a/c.txt"));
    EXPECT_EQ(URLRelativeTo(base, QStringLiteral("../c#x")).absoluteString(), QStringLiteral("file:///c%23x"));
    EXPECT_EQ(URLRelativeTo(base, QStringLiteral("/x/./y")).absoluteString(), QStringLiteral("file:///x/y"));
    EXPECT_EQ(URLRelativeTo(base, QStringLiteral("~/z")).path(), home.home + QStringLiteral("/z"));
}

TEST(URLResolution, CredentialsSchemesAndAnchors)
{
    EXPECT_EQ(composeURLWithCredentials(url("http://h:8/a?q#f"), QStringLiteral("https"), QStringLiteral("x"),
                                        QStringLiteral("u"), QStringLiteral("p"))
                  .absoluteString(),
              QStringLiteral("https://u:p@x:8/a?q#f"));
    EXPECT_EQ(composeURLWithCredentials(url("http://h:0/a"), QStringLiteral("http"), QStringLiteral("x"),
                                        QStringLiteral("u"), QString())
                  .absoluteString(),
              QStringLiteral("http://x/a"));
    EXPECT_EQ(URLWithUser(url("http://h/a"), QStringLiteral("a b"), QStringLiteral("p@")).absoluteString(),
              QStringLiteral("http://a%20b:p%40@h/a"));
    EXPECT_EQ(URLWithUser(url("http://h/a"), QString(), QStringLiteral("p")).absoluteString(), QStringLiteral("http://h/a"));
    EXPECT_EQ(URLWithoutCredentials(url("http://u:p@h/a")).absoluteString(), QStringLiteral("http://h/a"));
    EXPECT_EQ(URLWithScheme(url("http://h/a"), QStringLiteral("https")).absoluteString(), QStringLiteral("https://h/a"));
    EXPECT_EQ(URLWithScheme(url("file:///a"), QStringLiteral("http")).absoluteString(), QStringLiteral("file:///a"));
    EXPECT_EQ(URLWithAnchor(url("http://h/a#x"), QStringLiteral("y")).absoluteString(), QStringLiteral("http://h/a#y"));
    EXPECT_TRUE(URLWithAnchor(url("http://h/#!/a"), QStringLiteral("y")).isNull());
    EXPECT_EQ(URLWithoutAnchor(url("http://h/a#x")).absoluteString(), QStringLiteral("http://h/a"));
    EXPECT_EQ(URLWithoutAnchor(url("http://h/#!/a")).absoluteString(), QStringLiteral("http://h/#!/a"));
}

// Regression: "feed:https://h/r" became "http:https://h/r".
TEST(URLResolution, WebViewForms)
{
    EXPECT_EQ(WebKitURL(url("http://localhost:8/a")).absoluteString(), QStringLiteral("http://127.0.0.1:8/a"));
    EXPECT_EQ(WebKitURL(url("feed://h/r")).absoluteString(), QStringLiteral("http://h/r"));
    EXPECT_EQ(WebKitURL(url("feed:https://h/r")).absoluteString(), QStringLiteral("https://h/r"));
    EXPECT_EQ(WebKitURL(url("mailto:a@b.c")).absoluteString(), QStringLiteral("mailto:a@b.c"));
    EXPECT_EQ(baseURLForWebKit(url("https://h/")).absoluteString(), QStringLiteral("https://h/"));
    EXPECT_TRUE(baseURLForWebKit(url("mailto:a@b.c")).isNull());
    EXPECT_TRUE(baseURLForWebKit(URL::fileURLWithPath(QStringLiteral("/no/such/file"))).isNull());
    EXPECT_EQ(baseURLForWebKitUsingAnchor(url("http://h/a"), QStringLiteral("t")).absoluteString(),
              QStringLiteral("http://h/a#t"));
}

// Regression: the file's name was looked up as UTF-8, so a name that is
// not was called missing.
TEST(URLResolution, BaseForAFileWhoseNameIsNotUTF8IsFound)
{
    test::TempTree tree;
    const QByteArray bytes = QFile::encodeName(tree.path()) + "/caf\xE9 \xFF.html";
    test::writeFileBytes(bytes, "<p>x</p>");
    const URL file = URL::fileURLWithPath(stringWithFileSystemRepresentation(bytes));
    EXPECT_EQ(baseURLForWebKit(file), file);
    EXPECT_EQ(baseURLForWebKitUsingAnchor(file, QStringLiteral("t")).absoluteString(), file.absoluteString() + "#t");
}

TEST(URLResolution, StringForms)
{
    const struct {
        const char* in;
        const char* display;
        const char* filename;
        const char* hostAndPath;
        const char* withoutCredentials;
    } cases[] = {
        {"https://www.h.org/a/", "h.org/a", "a", "www.h.org/a/", "https://www.h.org/a/"},
        {"http://u:p@h/x.pdf?q", "h/x.pdf?q", "x.pdf", "h/x.pdf?q", "http://h/x.pdf?q"},
        {"http://h/", "h", "h", "h/", "http://h/"},
        {"mailto:a@b.c", "a@b.c", "a@b.c", "a@b.c", "mailto:a@b.c"},
        {"about:blank", "about:blank", "blank", "blank", "about:blank"},
        {"data:,x", "data:,x", "data", ",x", "data:,x"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.in);
        const URL parsed = url(row.in);
        EXPECT_EQ(displayString(parsed), QString::fromUtf8(row.display));
        EXPECT_EQ(proposedFilename(parsed), QString::fromUtf8(row.filename));
        EXPECT_EQ(absoluteStringWithHostAndPath(parsed), QString::fromUtf8(row.hostAndPath));
        EXPECT_EQ(absoluteStringWithoutUserAndPassword(parsed), QString::fromUtf8(row.withoutCredentials));
    }
    const URL file = URL::fileURLWithPath(QStringLiteral("/tmp/a b"));
    EXPECT_EQ(absoluteStringOrPath(file), QStringLiteral("/tmp/a b"));
    EXPECT_EQ(standardizedStringURL(url("http://h//a/.")), QStringLiteral("http://h/a"));
    EXPECT_TRUE(displayString(URL()).isNull());
}

TEST(URLResolution, ArraysOfLinks)
{
    const QStringList links = {QStringLiteral("a"), QStringLiteral("mailto://"), QStringLiteral("/b")};
    EXPECT_EQ(absoluteStringsUsingBaseURL(links, url("http://h/x/")),
              (QStringList{QStringLiteral("http://h/x/a"), QStringLiteral("http://h/b")}));
}

} // namespace
} // namespace sorvant
