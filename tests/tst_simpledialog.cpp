// SPDX-FileCopyrightText: 2026 Hourwell developers
// SPDX-License-Identifier: MIT
// The help dialog: its minimum size and placement arithmetic, its buttons, and where Help shows it.

#include "app/MainWindow.h"
#include "commands/SimpleDialog.h"
#include "tests/testsupport.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTextBrowser>
#include <QVBoxLayout>
#include <memory>

using namespace hourwell;

namespace {

// Checks the help dialog's size and placement functions against hand-worked tables, then the built
// dialog's widgets, buttons and show_beside_window, then MainWindow::help reusing one dialog. The
// two functions are called directly with fixed screens, so their rows hold exact numbers. The
// widget tests use the primary screen's available area, so they check relations between frames
// rather than coordinates: one free column between the frames, and centres within a pixel. The
// help tests follow one dialog through being placed, moved by hand, minimized, hidden by OK and
// placed again, so the order of calls inside each test matters.
QTextBrowser *browser_of(SimpleDialog &dialog)
{
    return dialog.findChild<QTextBrowser *>();
}

// Windows in these tests are placed from this area's corners, so the positions they ask for lie on
// the primary screen's usable part.
QRect available_geometry()
{
    return QGuiApplication::primaryScreen()->availableGeometry();
}

// One free pixel column between the frames: the dialog on the window's right, or on its left.
bool stands_right_of(const QWidget &dialog, const QWidget &window)
{
    // frameGeometry().right() is the last column inside the frame, so right() + 2 leaves exactly
    // one free column. In the placement table's first row, window right 452 puts the dialog at
    // 454.
    return dialog.frameGeometry().left() == window.frameGeometry().right() + 2;
}
bool stands_left_of(const QWidget &dialog, const QWidget &window)
{
    // The mirror case: the dialog's last column sits two columns left of the window's first, with
    // one column free between them.
    return dialog.frameGeometry().right() == window.frameGeometry().left() - 2;
}
bool centred_on(const QWidget &dialog, const QWidget &window)
{
    const QRect d = dialog.frameGeometry();
    const QRect w = window.frameGeometry();
    // Summing top and bottom gives twice each centre, so no halving is needed. Allowing a
    // difference of one covers odd height differences, such as a 405-high dialog beside a 400-high
    // window, which cannot be centred exactly.
    const int twice_offset = (d.top() + d.bottom()) - (w.top() + w.bottom());
    return twice_offset >= -1 && twice_offset <= 1;
}

} // namespace

class TestSimpleDialog : public QObject
{
    Q_OBJECT

private slots:
    // The rows fit a width of 7 × the whole square root of the length and a height of 1.2 × that
    // width, cut to whole pixels. The width is capped at a third of the screen width and the
    // height at half its height. For example, 10000 characters give 700 wide, capped to 1440 / 3 =
    // 480, and 840 high, capped to 875 / 2 = 437.
    void minimum_size_from_text_length_and_screen_data()
    {
        QTest::addColumn<int>("n");
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<QSize>("expected");
        // The same length as the dialog's placeholder text: whole root 4 gives 28 wide, and 1.2 ×
        // 28 = 33.6 gives 33 high.
        QTest::newRow("default text, 19 chars") << 19 << QSize(1440, 875) << QSize(28, 33);
        // Zero characters give a zero size, with no floor.
        QTest::newRow("empty text") << 0 << QSize(1440, 875) << QSize(0, 0);
        QTest::newRow("perfect square") << 25 << QSize(1440, 875) << QSize(35, 42);
        QTest::newRow("10000 chars, width and height capped") << 10000 << QSize(1440, 875) << QSize(480, 437);
        // 1280 / 3 = 426.67 and 775 / 2 = 387.5 are both cut down, not rounded.
        QTest::newRow("10000 chars, fractional caps") << 10000 << QSize(1280, 775) << QSize(426, 387);
        // 1001 / 3 = 333.67; 1.2 of that is 400.4, where 1.2 x 333 would give 399.
        QTest::newRow("height from unrounded width") << 10000 << QSize(1001, 1000) << QSize(333, 400);
        // A length near the help text's: root 60 gives 420 wide, while 504 high is capped at 437.
        QTest::newRow("help text size on 1440x875") << 3700 << QSize(1440, 875) << QSize(420, 437);
    }

    void minimum_size_from_text_length_and_screen()
    {
        QFETCH(int, n);
        QFETCH(QSize, screen);
        QFETCH(QSize, expected);
        QCOMPARE(simple_dialog_minimum_size(n, screen), expected);
    }

    // The window frame is taken as QRect(pos, size), so right() is x + width − 1. In the first row
    // that is 100 + 353 − 1 = 452, so the dialog goes to 454, and vertically to 100 + (426 − 400)
    // / 2 = 113.
    void placement_beside_window_data()
    {
        QTest::addColumn<QPoint>("window_pos");
        QTest::addColumn<QSize>("window_size");
        QTest::addColumn<QSize>("self_size");
        QTest::addColumn<QRect>("screen");
        QTest::addColumn<QPoint>("expected");
        const QRect mac(0, 25, 1440, 875); // right() 1439, bottom() 899
        QTest::newRow("room on the right")
            << QPoint(100, 100) << QSize(353, 426) << QSize(300, 400) << mac << QPoint(454, 113);
        // 1354 + 300 runs past the area, so the dialog goes left: 1000 − 2 − 300 + 1 = 699, with
        // its last column at 998.
        QTest::newRow("no room on the right")
            << QPoint(1000, 100) << QSize(353, 426) << QSize(300, 400) << mac << QPoint(699, 113);
        // On the right the dialog would start at 1139, and x + width would reach 1439, the area's
        // right(), which already counts as no room. The left side gives 785 − 301 = 484.
        QTest::newRow("right edge exactly on the last column")
            << QPoint(785, 100) << QSize(353, 426) << QSize(300, 400) << mac << QPoint(484, 113);
        // Starting at 1138, x + width is 1438, below 1439, so the right side is kept.
        QTest::newRow("one column short of the last")
            << QPoint(784, 100) << QSize(353, 426) << QSize(300, 400) << mac << QPoint(1138, 113);
        // The left side would be 100 − 301 = −201, so x is clamped to the area's left, 0.
        QTest::newRow("no room either side, pushed to the left edge")
            << QPoint(100, 100) << QSize(1200, 426) << QSize(300, 400) << mac << QPoint(0, 113);
        // 200 + (400 − 405) / 2 = 197.5 is expected as 197, moving the half row up the screen;
        // centred_on allows for that one row.
        QTest::newRow("taller dialog by an odd number")
            << QPoint(100, 200) << QSize(353, 400) << QSize(300, 405) << mac << QPoint(454, 197);
        // 30 + (100 − 400) / 2 = −120 would start above the area, so y becomes its top, 25.
        QTest::newRow("window near the top, clamped to the area's top")
            << QPoint(100, 30) << QSize(353, 100) << QSize(300, 400) << mac << QPoint(454, 25);
        // 700 − 150 = 550 would end below the area, so y is lifted until y + height equals
        // bottom(): 899 − 400 = 499.
        QTest::newRow("window near the bottom, lifted")
            << QPoint(100, 700) << QSize(353, 100) << QSize(300, 400) << mac << QPoint(454, 499);
        // The lift to 899 − 1000 = −101 stands even though it is above the area's top, so the
        // bottom edge wins when both edges cannot hold.
        QTest::newRow("dialog taller than the area")
            << QPoint(100, 100) << QSize(353, 426) << QSize(300, 1000) << mac << QPoint(454, -101);
        // The clamp uses the given screen's left edge, 1440, not zero; the left side would
        // otherwise be 1500 − 301 = 1199.
        QTest::newRow("second screen, pushed to its left edge")
            << QPoint(1500, 100) << QSize(1200, 426) << QSize(300, 400) << QRect(1440, 0, 1280, 800)
            << QPoint(1440, 113);
    }

    void placement_beside_window()
    {
        QFETCH(QPoint, window_pos);
        QFETCH(QSize, window_size);
        QFETCH(QSize, self_size);
        QFETCH(QRect, screen);
        QFETCH(QPoint, expected);
        // The window position is passed on its own and also inside the frame rectangle; in this
        // test both agree.
        QCOMPARE(beside_window_position(window_pos, QRect(window_pos, window_size), self_size, screen), expected);
    }

    void defaults_show_placeholder_under_unchanged_title_with_ok_only()
    {
        SimpleDialog dialog;
        QTextBrowser *browser = browser_of(dialog);
        QVERIFY(browser);
        QCOMPARE(browser->toPlainText(), QStringLiteral("Text not specified."));
        // No title is set when none is given.
        QCOMPARE(dialog.windowTitle(), QString());
        QCOMPARE(dialog.buttonBox->standardButtons(), QDialogButtonBox::StandardButtons(QDialogButtonBox::Ok));
        // Nineteen characters, the placeholder's length, give the 28 × 33 minimum of the first
        // size row.
        QCOMPARE(browser->minimumSize(), QSize(28, 33));
        QVERIFY(browser->isReadOnly());
        QVERIFY(browser->openExternalLinks());
        QCOMPARE(browser->autoFormatting(), QTextEdit::AutoFormatting(QTextEdit::AutoAll));
        // The named layout member must be the layout installed on the dialog, holding the browser
        // above the button box.
        QCOMPARE(dialog.QWidget::layout(), dialog.layout);
        QCOMPARE(dialog.layout->count(), 2);
        QCOMPARE(dialog.layout->itemAt(0)->widget(), browser);
        QCOMPARE(dialog.layout->itemAt(1)->widget(), dialog.buttonBox);
        // Constructing the dialog does not show it.
        QVERIFY(dialog.isHidden());
    }

    // An empty title is treated like a missing one and leaves the window title unset; both read
    // back as an empty QString.
    void title_set_only_when_given_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("expected");
        QTest::newRow("none") << QString() << QString();
        QTest::newRow("empty") << QStringLiteral("") << QString();
        QTest::newRow("given") << QStringLiteral("Hourwell Help") << QStringLiteral("Hourwell Help");
    }

    void title_set_only_when_given()
    {
        QFETCH(QString, title);
        QFETCH(QString, expected);
        SimpleDialog dialog(nullptr, title);
        QCOMPARE(dialog.windowTitle(), expected);
    }

    void html_text_shown_as_rich_text()
    {
        SimpleDialog dialog(nullptr, QStringLiteral("T"), QStringLiteral("<h2>Head</h2><p>one &amp; <b>two</b></p>"));
        // toPlainText drops the tags, decodes &amp; and puts the heading in its own block, which
        // shows the text was set as HTML.
        QCOMPARE(browser_of(dialog)->toPlainText(), QStringLiteral("Head\none & two"));
    }

    void minimum_size_from_own_screen()
    {
        const QString text(10000, 'x');
        SimpleDialog dialog(nullptr, QString(), text);
        // The expectation uses the dialog's own screen, not the primary one, so it holds on
        // whichever screen the dialog is created on.
        const QSize expected = simple_dialog_minimum_size(10000, dialog.screen()->availableGeometry().size());
        QCOMPARE(browser_of(dialog)->minimumSize(), expected);
        // Once shown, the layout must not make the dialog smaller than the browser's minimum.
        dialog.show();
        QVERIFY(dialog.width() >= expected.width());
        QVERIFY(dialog.height() >= expected.height());
    }

    void ok_accepts_and_hides()
    {
        // The fourth argument asks for a Cancel button, which the next test needs.
        SimpleDialog dialog(nullptr, QString(), QStringLiteral("x"), true);
        dialog.show();
        dialog.buttonBox->button(QDialogButtonBox::Ok)->click();
        QVERIFY(dialog.isHidden());
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }

    void cancel_rejects_when_asked_for()
    {
        SimpleDialog dialog(nullptr, QString(), QStringLiteral("x"), true);
        dialog.show();
        QPushButton *cancel = dialog.buttonBox->button(QDialogButtonBox::Cancel);
        QVERIFY(cancel);
        cancel->click();
        QVERIFY(dialog.isHidden());
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
    }

    void without_cancel_rejected_signal_goes_nowhere()
    {
        SimpleDialog dialog;
        dialog.show();
        QVERIFY(!dialog.buttonBox->button(QDialogButtonBox::Cancel));
        // Emitting rejected directly shows that, with no Cancel button, the signal hides nothing:
        // the dialog stays visible.
        emit dialog.buttonBox->rejected();
        QVERIFY(dialog.isVisible());
    }

    void shown_at_100_100_without_a_window()
    {
        SimpleDialog dialog;
        // With no window the dialog goes to the fixed point (100, 100).
        dialog.show_beside_window();
        QVERIFY(dialog.isVisible());
        QCOMPARE(dialog.pos(), QPoint(100, 100));
    }

    void shown_right_of_window_with_room()
    {
        QWidget window;
        // Starting 20 columns in leaves most of the width on the right, so the dialog fits there.
        window.setGeometry(QRect(available_geometry().topLeft() + QPoint(20, 40), QSize(250, 400)));
        window.show();
        SimpleDialog dialog;
        dialog.show_beside_window(&window);
        QVERIFY(dialog.isVisible());
        QVERIFY(stands_right_of(dialog, window));
        QVERIFY(centred_on(dialog, window));
    }

    void shown_left_of_window_without_room()
    {
        const QRect screen = available_geometry();
        QWidget window;
        // Only ten columns are left on the right, so the dialog has no room there and goes left.
        window.setGeometry(QRect(screen.topRight() + QPoint(-260, 40), QSize(250, 400)));
        window.show();
        SimpleDialog dialog;
        dialog.show_beside_window(&window);
        QVERIFY(stands_left_of(dialog, window));
        QVERIFY(centred_on(dialog, window));
    }

    void show_beside_restores_a_minimized_dialog()
    {
        QWidget window;
        window.setGeometry(QRect(available_geometry().topLeft() + QPoint(20, 40), QSize(250, 400)));
        window.show();
        SimpleDialog dialog;
        // A minimized dialog must be brought back to normal as well as moved.
        dialog.showMinimized();
        dialog.show_beside_window(&window);
        QVERIFY(!dialog.isMinimized());
        QVERIFY(stands_right_of(dialog, window));
    }

    void help_twice_keeps_the_place()
    {
        MainWindow main_window;
        main_window.showNormal();
        main_window.help();
        SimpleDialog *dialog = main_window.help_dialog;
        QVERIFY(dialog->isVisible());
        QVERIFY(stands_right_of(*dialog, main_window) || stands_left_of(*dialog, main_window));

        const QPoint chosen = dialog->pos() + QPoint(7, 9);
        dialog->move(chosen);
        main_window.move(main_window.pos() + QPoint(30, 20));
        // The main window has moved, yet Help keeps the place the user chose instead of placing
        // the dialog again.
        main_window.help();
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->pos(), chosen);

        dialog->showMinimized();
        // Help restores the dialog from minimized without moving it.
        main_window.help();
        QVERIFY(!dialog->isMinimized());
        QCOMPARE(dialog->pos(), chosen);
    }

    void help_restores_hidden_minimized_dialog_in_place()
    {
        MainWindow main_window;
        main_window.showNormal();
        SimpleDialog *dialog = main_window.help_dialog;
        const QPoint chosen = available_geometry().topLeft() + QPoint(3, 4);
        dialog->move(chosen);
        // Minimizing a dialog that was never shown leaves it hidden; Help must still show it at
        // the position it was given.
        dialog->setWindowState(Qt::WindowMinimized);
        QVERIFY(dialog->isHidden());
        main_window.help();
        QVERIFY(dialog->isVisible());
        QVERIFY(!dialog->isMinimized());
        QCOMPARE(dialog->pos(), chosen);
    }

    void help_after_ok_placed_afresh_beside_main_window()
    {
        MainWindow main_window;
        const QRect screen = available_geometry();
        main_window.move(screen.topLeft() + QPoint(10, 20));
        main_window.showNormal();
        main_window.help();
        SimpleDialog *dialog = main_window.help_dialog;
        QVERIFY(stands_right_of(*dialog, main_window));

        // OK hides the dialog, after which Help places it afresh beside the main window instead of
        // reusing its old spot.
        dialog->buttonBox->button(QDialogButtonBox::Ok)->click();
        QVERIFY(dialog->isHidden());
        // Now too close to the right edge for the dialog to fit there.
        main_window.move(screen.right() - main_window.frameGeometry().width() - 20, screen.top() + 30);
        main_window.help();
        QVERIFY(dialog->isVisible());
        QVERIFY(stands_left_of(*dialog, main_window));
    }
};

HOURWELL_TEST_MAIN(TestSimpleDialog)
#include "tst_simpledialog.moc"
