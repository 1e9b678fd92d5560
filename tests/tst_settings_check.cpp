// SPDX-FileCopyrightText: 2026 Hourwell developers
// SPDX-License-Identifier: MIT
// Tests of the check that a settings file holds all of the text Qt meant to write.
#include "app/settings_check.h"
#include "tests/testsupport.h"

#include <QSettings>

using namespace hourwell;
using namespace hourwell::test;

class SettingsCheckTest : public QObject
{
    Q_OBJECT
private slots:
    void check_takes_only_all_of_qts_text_data();
    void check_takes_only_all_of_qts_text();
};

void SettingsCheckTest::check_takes_only_all_of_qts_text_data()
{
    // The store before the write, what the write sets, and what becomes of Qt's text of it on the disk: "whole",
    // "long line cut to N" (the rest of that line and its line break lost, as where the disk fills while Qt writes
    // the line at once and has room again for the next), or "last line lost".
    QTest::addColumn<QByteArray>("old_text");
    QTest::addColumn<bool>("long_value_set");
    QTest::addColumn<QString>("on_disk");
    QTest::addColumn<bool>("whole");
    const QByteArray by_qt = "[%General]\nBirthday=1990-05-17\n\n[Junk]\nValue=" + QByteArray(100'000, 'j') + '\n';
    const QByteArray by_hand = "[%General]\nBirthday=1990-05-17\n[Junk]\nValue=\"" + QByteArray(100'000, 'j') + "\"\n";
    QTest::newRow("whole, its long line the old file's") << by_qt << false << "whole" << true;
    QTest::newRow("whole, the old file written by hand") << by_hand << false << "whole" << true;
    QTest::newRow("whole, a long value set now") << by_qt << true << "whole" << true;
    QTest::newRow("long line cut, the next group after it") << by_qt << false << "long line cut to 20000" << false;
    QTest::newRow("long line cut short of a long line") << by_qt << false << "long line cut to 2000" << false;
    QTest::newRow("long line cut, the old file written by hand")
        << by_hand << false << "long line cut to 20000" << false;
    QTest::newRow("long line of a value set now cut") << by_qt << true << "long line cut to 20000" << false;
    QTest::newRow("last line lost") << by_qt << false << "last line lost" << false;
}

void SettingsCheckTest::check_takes_only_all_of_qts_text()
{
    QFETCH(QByteArray, old_text);
    QFETCH(bool, long_value_set);
    QFETCH(QString, on_disk);
    QFETCH(bool, whole);
    QTemporaryDir folder;
    const QString old = folder.filePath(QStringLiteral("old.conf"));
    const QString written = folder.filePath(QStringLiteral("written.conf"));
    QVERIFY(write_file(old, old_text) && write_file(written, old_text));
    SettingsValues set{{"MainWindow/Position", QPoint(7, 7)}};
    if (long_value_set)
        set.append({"Junk/Value", QString(50'000, 'k')});
    QSettings meant(written, QSettings::IniFormat);
    for (const auto &[key, value] : set)
        meant.setValue(key, value);
    meant.sync();
    QByteArray text = file_contents(written);
    QVERIFY(text.contains("\n\n[MainWindow]\n"));
    if (on_disk.startsWith("long line cut to ")) {
        const qsizetype line = text.indexOf("\nValue=") + 1;
        text.remove(line + on_disk.section(' ', -1).toInt(),
                    text.indexOf('\n', line) + 1 - line - on_disk.section(' ', -1).toInt());
    }
    if (on_disk == "last line lost")
        text.chop(text.size() - text.lastIndexOf('\n', text.size() - 2) - 1);
    const QString candidate = folder.filePath(QStringLiteral("candidate.conf"));
    QVERIFY(write_file(candidate, text));

    QCOMPARE(settings_text_is_whole(candidate, meant, set, old), whole);
}

HOURWELL_TEST_MAIN(SettingsCheckTest)
#include "tst_settings_check.moc"
