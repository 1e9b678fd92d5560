// SPDX-FileCopyrightText: 2026 Hourwell developers
// SPDX-License-Identifier: MIT
// The group-box titles at every font size: each stands whole inside its box, above the box's contents and clear of
// every other title, at start with a stored font, in the font dialog's live preview, after accept and after cancel.
#include "app/MainWindow.h"
#include "commands/appearance.h"
#include "tests/testsupport.h"

#include <QFontDialog>
#include <QGroupBox>
#include <QLayout>
#include <QPushButton>
#include <QSettings>
#include <QStyleOptionGroupBox>
#include <QtTest>
#include <memory>

using namespace hourwell;

namespace {

const QString _family = QStringLiteral("DejaVu Sans");

// Opens QGroupBox's own style option, the one it paints its title with.
class GroupBoxOption : public QGroupBox
{
public:
    using QGroupBox::initStyleOption;
};

QRect title_rect(const QGroupBox *box)
{
    QStyleOptionGroupBox option;
    (box->*&GroupBoxOption::initStyleOption)(&option);
    return box->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, box);
}

QString text_of(const QRect &r)
{
    return QStringLiteral("(%1,%2 %3x%4)").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

QList<QGroupBox *> boxes_of(const MainWindow &w)
{
    return {w.GroupBoxDates, w.GroupBoxSex, w.GroupBoxAges, w.GroupBoxProbabilities};
}

// What keeps a title from standing whole: a title reaching out of its box, down to a child of its box, or into
// another box's title. Empty when every title stands whole.
QStringList title_faults(const MainWindow &w)
{
    QStringList faults;
    QList<QRect> in_window;
    for (const QGroupBox *box : boxes_of(w)) {
        const QRect title = title_rect(box);
        if (!box->rect().contains(title))
            faults << QStringLiteral("\"%1\" %2 is not inside its box %3")
                          .arg(box->title(), text_of(title), text_of(box->rect()));
        for (const QWidget *child : box->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
            if (child->isVisible() && child->geometry().top() <= title.bottom())
                faults << QStringLiteral("\"%1\" %2 reaches down to %3 %4")
                              .arg(box->title(), text_of(title), child->metaObject()->className(),
                                   text_of(child->geometry()));
        in_window << QRect(box->mapTo(&w, title.topLeft()), title.size());
    }
    for (int i = 0; i < in_window.size(); ++i)
        for (int j = i + 1; j < in_window.size(); ++j)
            if (in_window[i].intersects(in_window[j]))
                faults << QStringLiteral("\"%1\" meets \"%2\"").arg(boxes_of(w)[i]->title(), boxes_of(w)[j]->title());
    return faults;
}

// The rows that reach out of the central widget, which the window would cut off.
QStringList cut_off_rows(const MainWindow &w)
{
    QStringList rows;
    for (const QWidget *row : {static_cast<QWidget *>(w.GroupBoxDates), static_cast<QWidget *>(w.GroupBoxAges),
                               static_cast<QWidget *>(w.GroupBoxProbabilities), static_cast<QWidget *>(w.helpButton)})
        if (!w.centralwidget->rect().contains(row->geometry()))
            rows << row->objectName() + ' ' + text_of(row->geometry());
    return rows;
}

QList<QMargins> box_margins(const MainWindow &w)
{
    QList<QMargins> margins;
    for (const QGroupBox *box : boxes_of(w))
        margins << box->layout()->contentsMargins();
    return margins;
}

// The margins the form gives the four boxes' layouts: the style's default, but a top of 12 in the dates box.
QList<QMargins> form_margins(const MainWindow &w)
{
    QList<QMargins> margins;
    for (const QGroupBox *box : boxes_of(w)) {
        const auto metric = [box](QStyle::PixelMetric m) { return box->style()->pixelMetric(m, nullptr, box); };
        margins << QMargins(metric(QStyle::PM_LayoutLeftMargin),
                            box == w.GroupBoxDates ? 12 : metric(QStyle::PM_LayoutTopMargin),
                            metric(QStyle::PM_LayoutRightMargin), metric(QStyle::PM_LayoutBottomMargin));
    }
    return margins;
}

#define VERIFY_TITLES_WHOLE(w) QTRY_VERIFY2(title_faults(w).isEmpty(), qPrintable(title_faults(w).join("; ")))
#define VERIFY_NOTHING_CUT_OFF(w) QTRY_VERIFY2(cut_off_rows(w).isEmpty(), qPrintable(cut_off_rows(w).join("; ")))

void add_font_sizes()
{
    QTest::addColumn<int>("points");
    for (int points : {9, 12, 14, 16, 24, 36, 72})
        QTest::addRow("%d pt", points) << points;
}

} // namespace

class TestTitles : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void margin_grows_only_where_the_title_reaches_the_contents_data();
    void margin_grows_only_where_the_title_reaches_the_contents();
    void titles_stand_whole_at_start_with_a_stored_font_data() { add_font_sizes(); }
    void titles_stand_whole_at_start_with_a_stored_font();
    void titles_stand_whole_in_the_live_preview_data() { add_font_sizes(); }
    void titles_stand_whole_in_the_live_preview();
    void default_font_keeps_the_form_margins();
    void accepted_font_keeps_the_titles_whole();
    void cancel_restores_the_layout_of_the_old_font();

private:
    // Start-up as the main program runs it, with the font and window size in the store: the window built, its own
    // font reset, shown, and the Fusion style set.
    std::unique_ptr<MainWindow> start(const QFont &stored_font = {}, QSize stored_size = QSize(315, 385));

    QFont application_font;
};

void TestTitles::initTestCase()
{
    application_font = QApplication::font();
}

void TestTitles::init()
{
    QSettings().clear();
    // Each window makes its stored font the application font.
    QApplication::setFont(application_font);
}

std::unique_ptr<MainWindow> TestTitles::start(const QFont &stored_font, QSize stored_size)
{
    QSettings settings;
    if (stored_font != QFont())
        settings.setValue(QStringLiteral("General/fontString"), stored_font.toString());
    settings.setValue(QStringLiteral("MainWindow/Size"), stored_size);
    settings.sync();
    auto w = std::make_unique<MainWindow>();
    w->setFont(QFont());
    w->showNormal();
    if (!QTest::qWaitForWindowExposed(w.get()))
        return nullptr;
    QApplication::setStyle(QStringLiteral("Fusion"));
    return w;
}

void TestTitles::margin_grows_only_where_the_title_reaches_the_contents_data()
{
    QTest::addColumn<int>("form_margin");
    QTest::addColumn<int>("title_end");
    QTest::addColumn<int>("contents_top");
    QTest::addColumn<int>("expected");
    QTest::newRow("9 pt title well above the first row") << 9 << 14 << 11 << 9;
    QTest::newRow("12 pt title one pixel above it") << 9 << 19 << 11 << 9;
    QTest::newRow("title ending right at the first row") << 9 << 20 << 11 << 9;
    QTest::newRow("title one pixel too tall") << 9 << 21 << 11 << 10;
    QTest::newRow("36 pt title") << 9 << 56 << 11 << 45;
    QTest::newRow("form's larger margin leaves room for a 14 pt title") << 12 << 22 << 11 << 12;
    QTest::newRow("form's larger margin too small for 16 pt") << 12 << 25 << 11 << 14;
    QTest::newRow("no sheet margin above the contents") << 9 << 56 << 0 << 56;
}

void TestTitles::margin_grows_only_where_the_title_reaches_the_contents()
{
    QFETCH(int, form_margin);
    QFETCH(int, title_end);
    QFETCH(int, contents_top);
    QFETCH(int, expected);
    QCOMPARE(top_margin_below_title(form_margin, title_end, contents_top), expected);
}

void TestTitles::titles_stand_whole_at_start_with_a_stored_font()
{
    QFETCH(int, points);
    const auto w = start(QFont(_family, points));
    QVERIFY(w);
    QCOMPARE(w->GroupBoxAges->font().pointSize(), points);
    VERIFY_TITLES_WHOLE(*w);
    // The stored 315 x 385 is too small for every one of these fonts; the window grows to show all it holds.
    VERIFY_NOTHING_CUT_OFF(*w);
}

void TestTitles::titles_stand_whole_in_the_live_preview()
{
    QFETCH(int, points);
    const auto w = start();
    QVERIFY(w);
    w->change_app_font();
    QFontDialog *dialog = w->fdialog;
    dialog->setCurrentFont(QFont(_family, points));
    QCOMPARE(dialog->currentFont().pointSize(), points);
    QCOMPARE(w->GroupBoxSex->font().pointSize(), points);
    VERIFY_TITLES_WHOLE(*w);
    VERIFY_NOTHING_CUT_OFF(*w);
    dialog->reject();
}

void TestTitles::default_font_keeps_the_form_margins()
{
    const auto w = start();
    QVERIFY(w);
    QCOMPARE(box_margins(*w), form_margins(*w));
    VERIFY_TITLES_WHOLE(*w);
}

void TestTitles::accepted_font_keeps_the_titles_whole()
{
    const auto w = start();
    QVERIFY(w);
    w->change_app_font();
    QPointer<QFontDialog> dialog = w->fdialog;
    dialog->setCurrentFont(QFont(_family, 24));
    dialog->setCurrentFont(QFont(_family, 36));

    dialog->accept();

    QCOMPARE(w->font.pointSize(), 36);
    QTRY_VERIFY(!dialog);
    VERIFY_TITLES_WHOLE(*w);
    VERIFY_NOTHING_CUT_OFF(*w);
}

void TestTitles::cancel_restores_the_layout_of_the_old_font()
{
    const auto w = start(QFont(_family, 24));
    QVERIFY(w);
    VERIFY_TITLES_WHOLE(*w);
    const QList<QMargins> at_start = box_margins(*w);
    QVERIFY(at_start != form_margins(*w));
    QTRY_COMPARE(w->minimumSize(), w->minimumSizeHint());
    const QSize minimum_at_start = w->minimumSize();
    w->change_app_font();
    QPointer<QFontDialog> dialog = w->fdialog;

    dialog->setCurrentFont(QFont(_family, 9));
    QCOMPARE(box_margins(*w), form_margins(*w));
    VERIFY_TITLES_WHOLE(*w);
    dialog->setCurrentFont(QFont(_family, 72));
    VERIFY_TITLES_WHOLE(*w);
    dialog->reject();

    QCOMPARE(w->GroupBoxAges->font().pointSize(), 24);
    QCOMPARE(box_margins(*w), at_start);
    QTRY_COMPARE(w->minimumSize(), minimum_at_start);
    VERIFY_TITLES_WHOLE(*w);
    QTRY_VERIFY(!dialog);
}

HOURWELL_TEST_MAIN(TestTitles)
#include "tst_titles.moc"
