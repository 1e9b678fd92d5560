// SPDX-FileCopyrightText: 2026 Hourwell developers
// SPDX-License-Identifier: MIT
// The help and about texts, and the help file MAKEHELP writes.

#include "app/Hourwell.h"
#include "app/texts.h"
#include "model/LifeExpectancy.h"
#include "tests/testsupport.h"

#include <QRegularExpression>
#include <QTextDocument>

using namespace hourwell;

namespace {

// A sample log path, used by every test that does not vary the path itself.
const QString log_path = QStringLiteral("/home/someone/Hourwell.log");
// The no-break space, which the help text uses to keep multi-word captions and menu paths on one
// line.
const QChar nbsp(0x00A0);

// Help text as the tests expect it by default: application name "Hourwell" and the sample log
// path.
QString help()
{
    return compose_help_text(QStringLiteral("Hourwell"), log_path);
}

// Runs the pattern over the whole text and returns one entry per match, in order, made of the
// match's capture groups joined with the separator. For example, "<(h[23])>(.*?)</h[23]>" on
// "<h2>Hourwell Help</h2>" with separator " " gives "h2 Hourwell Help".
QStringList all_matches(const QString &text, const QString &pattern, const QString &join = QStringLiteral("|"))
{
    QStringList found;
    // DotMatchesEverything lets ".*?" span line breaks, so a heading or caption split over lines
    // is still found.
    const QRegularExpression re(pattern, QRegularExpression::DotMatchesEverythingOption);
    for (auto it = re.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        // Entry 0 is the whole match; only the groups themselves go into the result.
        QStringList groups = m.capturedTexts().mid(1);
        found << groups.join(join);
    }
    return found;
}

} // namespace

class TestTexts : public QObject
{
    Q_OBJECT

private slots:
    void help_text_has_html_frame_with_utf8_and_title()
    {
        const QString text = help();
        // The frame is compared character for character, including the blank line after the
        // doctype.
        QVERIFY(text.startsWith(QStringLiteral("<!DOCTYPE html>\n\n<html lang=\"en-US\">\n<head>\n")));
        QVERIFY(text.contains(QStringLiteral("<meta charset=\"utf-8\">")));
        QVERIFY(text.contains(QStringLiteral("<title>Hourwell Help</title>\n</head>\n<body>\n")));
        QVERIFY(text.endsWith(QStringLiteral("</p>\n</body>\n</html>\n")));

        // Parsing the text as rich text checks that Qt actually reads the title element, not just
        // that the string contains it.
        QTextDocument doc;
        doc.setHtml(text);
        QCOMPARE(doc.metaInformation(QTextDocument::DocumentTitle), QStringLiteral("Hourwell Help"));
    }

    void help_text_headings_in_order()
    {
        // The lazy ".*?" stops at the first closing tag, so each heading becomes its own entry
        // rather than one match running to the last heading.
        const QStringList headings = all_matches(help(), QStringLiteral("<(h[23])>(.*?)</h[23]>"), QStringLiteral(" "));
        const QStringList expected = {
            QStringLiteral("h2 Hourwell Help"),
            QStringLiteral("h3 Set Your Birth Date and Sex"),
            QStringLiteral("h3 Your Age"),
            QStringLiteral("h3 Your Life Expectancy"),
            QStringLiteral("h3 Selecting a Font"),
            QStringLiteral("h3 Log File"),
            QStringLiteral("h3 Uninstalling Hourwell"),
            QStringLiteral("h3 License"),
        };
        QCOMPARE(headings, expected);
    }

    void help_text_captions_carry_value_colours_and_no_break_spaces()
    {
        // With the default "|" separator each entry reads "colour|caption", so the colour and the
        // caption it paints are checked together.
        const QStringList captions =
            all_matches(help(), QStringLiteral("<b><font color=\"([^\"]*)\">(.*?)</font></b>"));
        const QStringList expected = {
            _color_age + QStringLiteral("|Years"),
            _color_age + QStringLiteral("|Seconds"),
            _color_prob + QStringLiteral("|Death") + nbsp + QStringLiteral("Probability"),
            _color_dday + QStringLiteral("|Years") + nbsp + QStringLiteral("Left"),
            _color_dday + QStringLiteral("|Seconds") + nbsp + QStringLiteral("Left"),
            _color_dday + QStringLiteral("|D-Day"),
        };
        QCOMPARE(captions, expected);
        // The expected list is built from these constants, so it would pass whatever they held;
        // these three comparisons pin their actual values.
        QCOMPARE(_color_age, QStringLiteral("blue"));
        QCOMPARE(_color_prob, QStringLiteral("green"));
        QCOMPARE(_color_dday, QStringLiteral("#cf52d1"));
    }

    void help_text_menu_paths_use_arrow_and_no_break_space()
    {
        const QString text = help();
        QVERIFY(text.contains(QStringLiteral("<code>Edit") + QChar(0x2192) + QStringLiteral("Change") + nbsp +
                              QStringLiteral("Font...</code>")));
        QVERIFY(text.contains(QStringLiteral("<code>Help") + QChar(0x2192) + QStringLiteral("Uninstall") + nbsp +
                              QStringLiteral("Hourwell...</code> and answer two questions.")));
        // Three captions and two menu paths, nowhere else.
        QCOMPARE(text.count(nbsp), 5);
    }

    void help_text_non_ascii_only_nbsp_triangles_and_arrow()
    {
        const QString text = help();
        QVERIFY(text.contains(QStringLiteral("either the ") + QChar(0x25B2) + QStringLiteral(" or ") + QChar(0x25BC) +
                              QStringLiteral(" key")));
        // Collects each distinct character above 0x7F. Comparing sets means any other non-ASCII
        // character, or a missing one of the four, fails the test.
        QSet<QChar> beyond_ascii;
        for (const QChar c : text)
            if (c.unicode() > 0x7f)
                beyond_ascii.insert(c);
        QCOMPARE(beyond_ascii, (QSet<QChar>{nbsp, QChar(0x25B2), QChar(0x25BC), QChar(0x2192)}));
    }

    void help_text_cites_the_table_source()
    {
        const QString text = help();
        // Line breaks and the trailing space after "for" must match exactly, since the citation is
        // built from the data constants in the expected layout.
        QVERIFY(text.contains(QStringLiteral("All results are based on\n<a href=\"") + SSA_DataSource +
                              QStringLiteral("\">USA Social Security actuarial data</a> for \n") + SSA_DataDate +
                              QStringLiteral(" (the latest available as of ") + SSA_DataRetrievalDate +
                              QStringLiteral(").\n")));
        QVERIFY(text.contains(
            QStringLiteral("\nDon't take the results too seriously. They are for entertainment only.\n")));
        QVERIFY(text.contains(QStringLiteral("<em>very rough estimate</em>")));
        QVERIFY(text.contains(QStringLiteral("<em>Note well</em>")));
    }

    // Paths with HTML special characters and quotes; the test expects each one to appear exactly
    // as given, with no escaping.
    void help_text_log_path_inserted_unchanged_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("plain") << QStringLiteral("/home/someone/Hourwell.log");
        QTest::newRow("ampersand and angle brackets") << QStringLiteral("/home/R&D <lab>/Hourwell.log");
        QTest::newRow("blanks and quotes") << QStringLiteral("/home/a \"b\" 'c'/Hourwell.log");
    }

    void help_text_log_path_inserted_unchanged()
    {
        QFETCH(QString, path);
        // The path must sit verbatim between literal quote characters inside the code element of
        // the Log File section.
        const QString text = compose_help_text(QStringLiteral("Hourwell"), path);
        QVERIFY(text.contains(
            QStringLiteral("<h3>Log File</h3>\n<p>If an error occurs it is logged in file<br>\n<code>\"") + path +
            QStringLiteral("\"</code>.</p>\n")));
    }

    void help_text_takes_every_application_name_from_its_argument()
    {
        const QString text = compose_help_text(QStringLiteral("Timepiece"), QStringLiteral("/tmp/x.log"));
        // Since "Hourwell" appears nowhere, every mention of the name must come from the argument
        // rather than from fixed text.
        QVERIFY(!text.contains(QStringLiteral("Hourwell")));
        QVERIFY(text.contains(QStringLiteral("<title>Timepiece Help</title>")));
        QVERIFY(text.contains(QStringLiteral("<h2>Timepiece Help</h2>")));
        QVERIFY(text.contains(QStringLiteral("<h3>Uninstalling Timepiece</h3>")));
        QVERIFY(text.contains(QStringLiteral("Timepiece assumes you were born at midnight")));
        QVERIFY(text.contains(QStringLiteral("Uninstall") + nbsp + QStringLiteral("Timepiece...</code>")));
    }

    void help_text_licence_names_the_application()
    {
        const QString text = help();
        // indexOf returns -1 when the heading is missing, and the heading cannot be at position 0
        // after the frame, so "start > 0" covers both cases.
        const qsizetype start = text.indexOf(QStringLiteral("<h3>License</h3>\n"));
        QVERIFY(start > 0);
        // 17 is the length of "<h3>License</h3>\n". The slice runs from just after the heading up
        // to "</body>".
        const QString licence = text.mid(start + 17, text.indexOf(QStringLiteral("</body>")) - start - 17);
        // On failure the actual length is printed, so a changed licence text shows how far it is
        // from the 450–700 range.
        QVERIFY2(licence.size() > 450 && licence.size() < 700, qPrintable(QString::number(licence.size())));
        QVERIFY(licence.contains(QStringLiteral("Hourwell")));
    }

    void about_text_six_lines_without_final_newline()
    {
        // Every field is a literal, so the expected lines follow from the arguments alone. The
        // mail subject joins name and version with "%20" for the space.
        const QString about =
            compose_about_text(QStringLiteral("Hourwell"), QStringLiteral("me@example.net"), QStringLiteral("2.4"),
                               QStringLiteral("2024-05-06"), QStringLiteral("A. Author"),
                               QStringLiteral("<a href=\"https://example.net\">example.net</a>"));
        const QStringList expected = {
            QStringLiteral("Hourwell is by A. Author.<br>"),
            QStringLiteral("Email: <a href=\"mailto:me@example.net?subject=Hourwell%202.4\">me@example.net</a><br>"),
            QStringLiteral("Version: 2.4<br>"),
            QStringLiteral("Date: 2024-05-06<br>"),
            QStringLiteral("Updates: <a href=\"https://example.net\">example.net</a><br>"),
            QStringLiteral("License: MIT License"),
        };
        // Splitting on '\n' must give exactly six lines. A trailing newline would add an empty
        // seventh entry, so this comparison also catches it.
        QCOMPARE(about.split('\n'), expected);
        QVERIFY(!about.endsWith('\n'));
    }

    void about_text_names_the_licence_of_the_help_text()
    {
        // _about_text is the build's own about text. Its last line is expected to be "License: "
        // followed by the licence name.
        const QString last_line = _about_text.split('\n').last();
        QVERIFY2(last_line.startsWith(QStringLiteral("License: ")), qPrintable(last_line));
        // mid(9) drops the nine characters of "License: ".
        const QString name = last_line.mid(9);
        QVERIFY(!name.isEmpty());
        const QString help_text = help();
        // Searching only from the License heading onward keeps a match elsewhere in the help text
        // from counting.
        const QString licence = help_text.mid(help_text.indexOf(QStringLiteral("<h3>License</h3>")));
        QVERIFY2(licence.contains(QStringLiteral("Hourwell is released under the ") + name + '.'), qPrintable(licence));
    }

    void about_text_of_this_build()
    {
        // These checks tie the build's _author, _email and _domain constants into the about text.
        // This build's version is expected to be 7.8, as seen in the mail subject.
        QVERIFY(_about_text.startsWith(QStringLiteral("Hourwell is by ") + _author + QStringLiteral(".<br>\n")));
        QVERIFY(_about_text.contains(QStringLiteral("?subject=Hourwell%207.8\">") + _email + QStringLiteral("</a>")));
        QVERIFY(_about_text.contains(QStringLiteral("\nUpdates: <a href=\"https://") + _domain + QStringLiteral("\">") +
                                     _domain + QStringLiteral("</a><br>")));
    }

    // Every occurrence of the prefix is expected to become "/Users/&lt;your name&gt;/". The
    // brackets are HTML-escaped so that the placeholder shows as text. In the "longer user name"
    // row, "/Users/builderx/" does not contain "/Users/builder/" because of the trailing slash, so
    // nothing changes there. An empty prefix also leaves the text unchanged.
    void help_file_text_hides_home_prefix_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QString>("expected");
        const QString hidden = QStringLiteral("/Users/&lt;your name&gt;/");
        QTest::newRow("once") << QStringLiteral("in \"/Users/builder/Hourwell.log\".")
                              << QStringLiteral("/Users/builder/")
                              << QStringLiteral("in \"") + hidden + QStringLiteral("Hourwell.log\".");
        QTest::newRow("twice") << QStringLiteral("/Users/builder/a /Users/builder/b")
                               << QStringLiteral("/Users/builder/")
                               << hidden + QStringLiteral("a ") + hidden + QStringLiteral("b");
        QTest::newRow("absent") << QStringLiteral("/home/builder/Hourwell.log") << QStringLiteral("/Users/builder/")
                                << QStringLiteral("/home/builder/Hourwell.log");
        QTest::newRow("longer user name") << QStringLiteral("/Users/builderx/x") << QStringLiteral("/Users/builder/")
                                          << QStringLiteral("/Users/builderx/x");
        QTest::newRow("empty prefix") << QStringLiteral("abc") << QString() << QStringLiteral("abc");
    }

    void help_file_text_hides_home_prefix()
    {
        QFETCH(QString, text);
        QFETCH(QString, prefix);
        QFETCH(QString, expected);
        QCOMPARE(help_file_text(text, prefix), expected);
    }

    // Masking a help text built with the real prefix must give exactly the help text built with
    // the placeholder path. So the prefix occurs only in the log path, and masking changes nothing
    // else.
    void help_file_differs_from_help_text_only_at_the_log_path()
    {
        const QString prefix = QStringLiteral("/Users/builder/");
        const QString file =
            help_file_text(compose_help_text(QStringLiteral("Hourwell"), prefix + "Hourwell.log"), prefix);
        QCOMPARE(file, compose_help_text(QStringLiteral("Hourwell"),
                                         QStringLiteral("/Users/&lt;your name&gt;/Hourwell.log")));
    }
};

HOURWELL_TEST_MAIN(TestTexts)
#include "tst_texts.moc"
