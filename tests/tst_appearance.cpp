// SPDX-FileCopyrightText: 2026 Hourwell developers
// SPDX-License-Identifier: MIT
// The colour appearance and the group boxes' font style sheet: the CSS of a font, the sheet on each box,
// the value labels' colours, and the light or dark application sheet.

#include "app/MainWindow.h"
#include "commands/appearance.h"
#include "tests/testsupport.h"
#include "ui/lightDarkStyles.h"

#include <QDataStream>
#include <QGroupBox>
#include <QIODevice>
#include <QLabel>
#include <QList>
#include <QtTest>

using namespace hourwell;

namespace {

// A font that asks for neither a point size nor a pixel size. No setter allows that, but a streamed
// font keeps the sizes it was written with, so a pixel size is patched to -1 in the stream.
QFont font_without_size()
{
    // The family is set here, and an unusual pixel size makes its stored form easy to find in the
    // stream.
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(12345);
    QByteArray bytes;
    {
        // The output stream lives only in this block, so writing is finished before the bytes are
        // searched.
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out << font;
    }
    const QByteArray pixel_size("\x00\x00\x30\x39", 4);
    // The pattern must occur exactly once, so no other field can be patched by mistake. Otherwise
    // the font is returned unchanged, with its pixel size.
    if (bytes.count(pixel_size) != 1)
        return font;
    // The patched bytes are read back into a fresh QFont. font_without_size_really_has_no_size
    // checks the result.
    bytes.replace(pixel_size, QByteArray("\xff\xff\xff\xff", 4));
    QFont sizeless;
    QDataStream in(&bytes, QIODevice::ReadOnly);
    in >> sizeless;
    return sizeless;
}

QFont font_with(const QString &family, int point_size, int weight = QFont::Normal, bool italic = false)
{
    return QFont(family, point_size, weight, italic);
}

// Records the order in which watched widgets get a new style.
class StyleChangeRecorder : public QObject
{
public:
    // Watched objects in the order their StyleChange events arrived; an object styled twice
    // appears twice.
    QList<QObject *> order;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::StyleChange)
            order << watched;
        // Returning false passes every event on, so the boxes still handle their own style
        // changes.
        return false;
    }
};

// Pixels whose colour is exactly the given one.
int pixels_of(const QImage &image, QColor colour)
{
    // rgb() ignores alpha. Only pixels of exactly this colour count, so anti-aliased edges, which
    // blend with the background, do not.
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += image.pixelColor(x, y).rgb() == colour.rgb();
    return n;
}

// Pixels that differ from the corner pixel, the label's background: the ink of its text.
int ink_of(const QImage &image)
{
    // The top-left pixel is taken as the background, so the text must not reach the corner.
    const QRgb background = image.pixel(0, 0);
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += image.pixel(x, y) != background;
    return n;
}

QImage rendered(QLabel *label, const QString &text)
{
    label->setText(text);
    // Polishing applies the style sheets before adjustSize measures the text. Otherwise the label
    // would be sized and grabbed with a stale font.
    label->ensurePolished();
    label->adjustSize();
    // Converted to RGB32 so the pixel counts and comparisons work on one format.
    return label->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// The exact sheet each group box must get for regular 13-point Helvetica: the template with
// qfont_to_css's output placed in the "QGroupBox, QGroupBox *" rule, followed by the three
// value-label rules that select labels by object name.
const QString _first_worked_sheet = QStringLiteral("\n"
                                                   " QGroupBox {\n"
                                                   " border: 1px solid #888;\n"
                                                   " border-radius: 8px;\n"
                                                   " margin-top: 10px;\n"
                                                   " }\n"
                                                   " QGroupBox::title {\n"
                                                   " subcontrol-origin: margin;\n"
                                                   " left: 10px;\n"
                                                   " padding: 0 3px 0 3px;\n"
                                                   " }\n"
                                                   " QGroupBox, QGroupBox * {\n"
                                                   " font-family: 'Helvetica'; font-size: 13pt; "
                                                   "font-weight: normal; font-style: normal;\n"
                                                   " }\n"
                                                   " QLabel#age, QLabel#prob, QLabel#dday {\n"
                                                   " font-weight: bold;\n"
                                                   " }\n"
                                                   " QLabel#age {\n"
                                                   " color: blue;\n"
                                                   " }\n"
                                                   " QLabel#prob {\n"
                                                   " color: green;\n"
                                                   " }\n"
                                                   " QLabel#dday {\n"
                                                   " color: #cf52d1;\n"
                                                   " }");

} // namespace

class TestAppearance : public QObject
{
    Q_OBJECT

private slots:
    void qfont_to_css_data();
    void qfont_to_css();
    void font_without_size_really_has_no_size();
    void sheet_for_first_worked_font_is_exact_on_all_three_boxes();
    void first_styling_renames_the_value_labels();
    void inserted_font_text_is_never_compacted_or_unbraced_data();
    void inserted_font_text_is_never_compacted_or_unbraced();
    void later_calls_rename_nothing_and_rebuild_no_template();
    void boxes_are_styled_dates_then_ages_then_probabilities();
    void value_labels_render_bold_in_their_colours_data();
    void value_labels_render_bold_in_their_colours();
    void only_a_dark_scheme_asks_for_the_dark_sheet_data();
    void only_a_dark_scheme_asks_for_the_dark_sheet();
    void construction_sets_the_light_sheet_on_a_light_system();
    void theme_change_replaces_only_the_application_sheet();
};

void TestAppearance::qfont_to_css_data()
{
    // Each row pairs a font with the exact CSS declarations qfont_to_css must return.
    QTest::addColumn<QFont>("font");
    QTest::addColumn<QString>("css");

    // Weight and style are written even for a regular font. No trailing semicolon follows the last
    // declaration.
    QTest::newRow("regular 13-point Helvetica")
        << font_with("Helvetica", 13)
        << "font-family: 'Helvetica'; font-size: 13pt; font-weight: normal; font-style: normal";

    QFont arial = font_with("Arial", 14, QFont::Bold, true);
    arial.setUnderline(true);
    arial.setStrikeOut(true);
    // Both decorations go into one text-decoration declaration, underline first and line-through
    // after it.
    QTest::newRow("bold italic 14-point Arial, underlined and struck out")
        << arial
        << "font-family: 'Arial'; font-size: 14pt; font-weight: bold; font-style: italic; "
           "text-decoration: underline line-through";

    QFont no_family = font_with("Helvetica", 11);
    // Clearing the families leaves an empty family, and then no font-family declaration is
    // written.
    no_family.setFamilies({});
    QTest::newRow("empty family starts at the size")
        << no_family << "font-size: 11pt; font-weight: normal; font-style: normal";

    QFont no_family_no_size = font_without_size();
    no_family_no_size.setFamilies({});
    QTest::newRow("empty family and no size start at the weight")
        << no_family_no_size << "font-weight: normal; font-style: normal";

    QFont pixels(QStringLiteral("DejaVu Sans"));
    pixels.setPixelSize(20);
    // A pixel-sized font gets its size in px rather than pt.
    QTest::newRow("pixel-sized")
        << pixels << "font-family: 'DejaVu Sans'; font-size: 20px; font-weight: normal; font-style: normal";

    // With neither size set, the font-size declaration is left out, and the family is followed
    // directly by the weight.
    QTest::newRow("neither point nor pixel size")
        << font_without_size() << "font-family: 'DejaVu Sans'; font-weight: normal; font-style: normal";

    QFont underline = font_with("Serif", 9);
    underline.setUnderline(true);
    QTest::newRow("underline only")
        << underline
        << "font-family: 'Serif'; font-size: 9pt; font-weight: normal; font-style: normal; text-decoration: underline";

    QFont strike = font_with("Serif", 9);
    strike.setStrikeOut(true);
    QTest::newRow("strike-out only") << strike
                                     << "font-family: 'Serif'; font-size: 9pt; font-weight: normal; font-style: "
                                        "normal; text-decoration: line-through";

    QTest::newRow("italic only") << font_with("Serif", 9, QFont::Normal, true)
                                 << "font-family: 'Serif'; font-size: 9pt; font-weight: normal; font-style: italic";

    // Together these rows place the bold boundary between Medium and DemiBold. Medium and Light
    // come out normal; DemiBold and Black come out bold.
    QTest::newRow("medium is not bold")
        << font_with("Serif", 9, QFont::Medium)
        << "font-family: 'Serif'; font-size: 9pt; font-weight: normal; font-style: normal";
    QTest::newRow("demi-bold is bold") << font_with("Serif", 9, QFont::DemiBold)
                                       << "font-family: 'Serif'; font-size: 9pt; font-weight: bold; font-style: normal";
    QTest::newRow("black is bold") << font_with("Serif", 9, QFont::Black)
                                   << "font-family: 'Serif'; font-size: 9pt; font-weight: bold; font-style: normal";
    QTest::newRow("light is normal") << font_with("Serif", 9, QFont::Light)
                                     << "font-family: 'Serif'; font-size: 9pt; font-weight: normal; font-style: normal";

    // The family is quoted as it stands. Its own quote and braces are neither escaped nor removed.
    QTest::newRow("family taken unescaped")
        << font_with("O'Neil {x}", 12)
        << "font-family: 'O'Neil {x}'; font-size: 12pt; font-weight: normal; font-style: normal";
}

void TestAppearance::qfont_to_css()
{
    QFETCH(QFont, font);
    QFETCH(QString, css);
    // An exact string comparison, so the order of the declarations and their "; " separators
    // matter.
    QCOMPARE(hourwell::qfont_to_css(font), css);
}

void TestAppearance::font_without_size_really_has_no_size()
{
    const QFont font = font_without_size();
    // Both sizes must be non-positive, which qfont_to_css treats as no size.
    QVERIFY(font.pointSize() <= 0);
    QVERIFY(font.pixelSize() <= 0);
    QCOMPARE(font.family(), QStringLiteral("DejaVu Sans"));
}

void TestAppearance::sheet_for_first_worked_font_is_exact_on_all_three_boxes()
{
    MainWindow w;
    // One call styles all three boxes with the same sheet.
    w.setGroupBoxStyle(font_with("Helvetica", 13));

    QCOMPARE(w.GroupBoxDates->styleSheet(), _first_worked_sheet);
    QCOMPARE(w.GroupBoxAges->styleSheet(), _first_worked_sheet);
    QCOMPARE(w.GroupBoxProbabilities->styleSheet(), _first_worked_sheet);
    // Counting newlines pins the template's line layout as well as its text.
    QCOMPARE(_first_worked_sheet.count('\n'), 25);
    // The stored template keeps exactly one {0} placeholder, where the font declarations go.
    QCOMPARE(w.GBstyle.count(QStringLiteral("{0}")), 1);
}

void TestAppearance::first_styling_renames_the_value_labels()
{
    // Construction alone performs the first styling. It gives the value labels the object names
    // that the sheet's #age, #prob and #dday rules select, then clears GBfirst_time.
    MainWindow w;
    QCOMPARE(w.lblAgeYearsValue->objectName(), QStringLiteral("age"));
    QCOMPARE(w.lblAgeSecondsValue->objectName(), QStringLiteral("age"));
    QCOMPARE(w.lblDeathProbabilityValue->objectName(), QStringLiteral("prob"));
    QCOMPARE(w.lblYearsLeftValue->objectName(), QStringLiteral("dday"));
    QCOMPARE(w.lblSecondsLeftValue->objectName(), QStringLiteral("dday"));
    QCOMPARE(w.lblDDayValue->objectName(), QStringLiteral("dday"));
    QVERIFY(!w.GBfirst_time);
}

void TestAppearance::inserted_font_text_is_never_compacted_or_unbraced_data()
{
    QTest::addColumn<QString>("family");
    // Each family contains something a template formatter could collapse or interpret: repeated
    // whitespace, doubled braces, or a placeholder of its own.
    QTest::newRow("two blanks") << "Noto  Sans";
    QTest::newRow("a tab") << "Noto\tSans";
    QTest::newRow("doubled braces") << "A{{b}}";
    QTest::newRow("a placeholder") << "A{0}";
}

void TestAppearance::inserted_font_text_is_never_compacted_or_unbraced()
{
    QFETCH(QString, family);
    MainWindow w;
    const QFont font = font_with(family, 12);
    // QFont keeps these families verbatim, so any change in the sheet must come from the styling
    // code.
    QCOMPARE(font.family(), family);

    w.setGroupBoxStyle(font);

    // The family must appear unchanged between the quotes, and the template text after it must be
    // intact.
    const QString line = QStringLiteral("\n font-family: '") + family + "'; font-size: 12pt; font-weight: normal; " +
                         "font-style: normal;\n }\n QLabel#age, QLabel#prob, QLabel#dday {\n";
    QVERIFY2(w.GroupBoxAges->styleSheet().contains(line), qPrintable(w.GroupBoxAges->styleSheet()));
}

void TestAppearance::later_calls_rename_nothing_and_rebuild_no_template()
{
    MainWindow w;
    // After construction, GBstyle holds the template exactly as group_box_style_template() builds
    // it.
    QCOMPARE(w.GBstyle, group_box_style_template());
    // Renaming two labels shows whether a later call renames them back.
    w.lblAgeYearsValue->setObjectName(QStringLiteral("lblAgeYearsValue"));
    w.lblDDayValue->setObjectName(QStringLiteral("lblDDayValue"));
    w.GBstyle = QStringLiteral("QLabel {{ {0}; }}");

    w.setGroupBoxStyle(font_with("Helvetica", 13));
    // The last call wins: the sheets show 15pt, and they follow the replaced GBstyle, so the
    // template was not rebuilt.
    w.setGroupBoxStyle(font_with("Helvetica", 15));

    const QString sheet = QStringLiteral(
        "QLabel { font-family: 'Helvetica'; font-size: 15pt; font-weight: normal; font-style: normal; }");
    QCOMPARE(w.GroupBoxDates->styleSheet(), sheet);
    QCOMPARE(w.GroupBoxAges->styleSheet(), sheet);
    QCOMPARE(w.GroupBoxProbabilities->styleSheet(), sheet);
    QCOMPARE(w.lblAgeYearsValue->objectName(), QStringLiteral("lblAgeYearsValue"));
    QCOMPARE(w.lblDDayValue->objectName(), QStringLiteral("lblDDayValue"));
    // A label left alone keeps the name given at construction.
    QCOMPARE(w.lblAgeSecondsValue->objectName(), QStringLiteral("age"));
}

void TestAppearance::boxes_are_styled_dates_then_ages_then_probabilities()
{
    MainWindow w;
    // Shown so the boxes are polished, and a new sheet delivers a StyleChange to each of them.
    w.show();
    StyleChangeRecorder recorder;
    const QList<QObject *> boxes = {w.GroupBoxDates, w.GroupBoxAges, w.GroupBoxProbabilities};
    for (QObject *box : boxes)
        box->installEventFilter(&recorder);

    w.setGroupBoxStyle(font_with("DejaVu Serif", 21));

    // Each box exactly once, in dates, ages, probabilities order.
    QCOMPARE(recorder.order, boxes);
}

void TestAppearance::value_labels_render_bold_in_their_colours_data()
{
    // The label column is an index into the values array built below.
    QTest::addColumn<int>("label");
    QTest::addColumn<QColor>("colour");
    QTest::newRow("age in years") << 0 << QColor("blue");
    QTest::newRow("age in seconds") << 1 << QColor("blue");
    QTest::newRow("death probability") << 2 << QColor("green");
    QTest::newRow("years left") << 3 << QColor("#cf52d1");
    QTest::newRow("seconds left") << 4 << QColor("#cf52d1");
    QTest::newRow("date of death") << 5 << QColor("#cf52d1");
}

void TestAppearance::value_labels_render_bold_in_their_colours()
{
    QFETCH(int, label);
    QFETCH(QColor, colour);
    MainWindow w;
    // The font dialog restyles a window on show; a hidden, never polished one keeps stale style rules.
    w.show();
    // A regular font, so that only the value rules can make the labels bold.
    w.setGroupBoxStyle(font_with("DejaVu Sans", 28));
    QLabel *const values[] = {w.lblAgeYearsValue,  w.lblAgeSecondsValue,  w.lblDeathProbabilityValue,
                              w.lblYearsLeftValue, w.lblSecondsLeftValue, w.lblDDayValue};
    QLabel *const value = values[label];
    // The caption is a plain sibling label in the same box. It gets the box's general font rule,
    // but no object-name rule gives it colour or bold.
    QLabel caption(value->parentWidget());

    const QImage shown = rendered(value, QStringLiteral("88.8"));
    // The same text in both labels, so differences in ink come only from the value rules.
    const QImage plain = rendered(&caption, QStringLiteral("88.8"));

    // More than 50 pixels of exactly the rule's colour. The count goes into the failure message.
    QVERIFY2(pixels_of(shown, colour) > 50, qPrintable(QString::number(pixels_of(shown, colour))));
    // None of that colour may appear in the caption, so the colour comes from the object-name rule
    // alone.
    QCOMPARE(pixels_of(plain, colour), 0);
    // Bold text must lay at least 10% more ink, in integer arithmetic. For example, with 1000
    // caption pixels the value needs more than 1100.
    QVERIFY2(ink_of(shown) > ink_of(plain) * 11 / 10,
             qPrintable(QStringLiteral("%1 vs %2").arg(ink_of(shown)).arg(ink_of(plain))));
    // The widget's font reflects the font set by the style sheet, so it reports bold only for the
    // value label.
    QVERIFY(value->font().bold());
    QVERIFY(!caption.font().bold());
}

void TestAppearance::only_a_dark_scheme_asks_for_the_dark_sheet_data()
{
    // Only Dark yields true; an unknown scheme is treated as light.
    QTest::addColumn<ColorScheme>("scheme");
    QTest::addColumn<bool>("dark");
    QTest::newRow("unknown") << ColorScheme::Unknown << false;
    QTest::newRow("light") << ColorScheme::Light << false;
    QTest::newRow("dark") << ColorScheme::Dark << true;
}

void TestAppearance::only_a_dark_scheme_asks_for_the_dark_sheet()
{
    QFETCH(ColorScheme, scheme);
    QFETCH(bool, dark);
    QCOMPARE(dark_mode_for(scheme), dark);
}

void TestAppearance::construction_sets_the_light_sheet_on_a_light_system()
{
    // The offscreen platform has the light default palette.
    qApp->setStyleSheet(QStringLiteral("QLabel { color: red; }"));
    // The red-label marker was set before construction, so the check below shows that construction
    // replaced it.
    MainWindow w;
    QCOMPARE(system_color_scheme(), ColorScheme::Light);
    QVERIFY(!w.is_system_dark_mode());
    QCOMPARE(qApp->styleSheet(), LIGHT_STYLESHEET);
    // Equal data pointers show that the application sheet shares LIGHT_STYLESHEET's storage
    // instead of holding a rebuilt copy with the same text.
    QCOMPARE(qApp->styleSheet().constData(), LIGHT_STYLESHEET.constData());
}

void TestAppearance::theme_change_replaces_only_the_application_sheet()
{
    MainWindow w;
    // The member font and the boxes' sheets are set first, so the theme change can be shown to
    // leave both alone.
    w.font = font_with("DejaVu Serif", 17);
    w.setGroupBoxStyle(w.font);
    const QString box_sheet = w.GroupBoxDates->styleSheet();
    const QFont member_font = w.font;
    const QFont application_font = QApplication::font();
    const QString marker = QStringLiteral("QLabel { color: red; }");
    // The marker proves the application sheet gets replaced on a theme change.
    qApp->setStyleSheet(marker);

    QEvent theme_change(QEvent::ThemeChange);
    // A synthetic ThemeChange is sent straight to the window, without any real change of the
    // system scheme.
    QApplication::sendEvent(&w, &theme_change);

    QVERIFY(qApp->styleSheet() != marker);
    // The replacement is still the light sheet, because the offscreen platform reports a light
    // scheme.
    QCOMPARE(qApp->styleSheet(), LIGHT_STYLESHEET);
    // The box sheets, the label names, the member font and the application font all stay as they
    // were before the event.
    for (QGroupBox *box : {w.GroupBoxDates, w.GroupBoxAges, w.GroupBoxProbabilities})
        QCOMPARE(box->styleSheet(), box_sheet);
    QCOMPARE(w.lblAgeYearsValue->objectName(), QStringLiteral("age"));
    QCOMPARE(w.lblDeathProbabilityValue->objectName(), QStringLiteral("prob"));
    QCOMPARE(w.lblDDayValue->objectName(), QStringLiteral("dday"));
    QCOMPARE(w.font, member_font);
    QCOMPARE(QApplication::font(), application_font);
}

// Supplies main() for this test class.
HOURWELL_TEST_MAIN(TestAppearance)
#include "tst_appearance.moc"
