// SPDX-FileCopyrightText: 2026 Hourwell developers
// SPDX-License-Identifier: MIT
// The settings store of MainWindow: reading, the debounced and immediate writes, the retry and the reset.
#include "app/Hourwell.h"
#include "app/MainWindow.h"
#include "app/placement.h"
#include "app/settings_file.h"
#include "app/store_limits.h"

#include <QDateEdit>
#include <QMessageBox>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>

namespace hourwell {

QStringList MainWindow::read_settings()
{
    settings->beginGroup(QStringLiteral("MainWindow"));
    move(settings->value(QStringLiteral("Position"), QPoint(100, 100)).toPoint());
    // A size beyond the screen would have every redraw fill a window of that size.
    resize(size_within(settings->value(QStringLiteral("Size"), QSize(315, 385)).toSize(), opening_screen_area(pos())));
    settings->endGroup();

    settings->beginGroup(QStringLiteral("General"));
    show_first_help = settings->value(QStringLiteral("ShowHelp"), true).toBool();
    const QString birthday = settings->value(QStringLiteral("Birthday"), QStringLiteral("1952-01-30")).toString();
    const QString sex_text = settings->value(QStringLiteral("Sex"), QStringLiteral("MALE")).toString();
    const QString version = settings->value(QStringLiteral("SettingsFileVersion"), _settings_file_version).toString();
    const QString pdf_name = settings->value(QStringLiteral("PdfName"), _q_home_path).toString();
    font = QFont();
    font = font_from_store(settings->value(QStringLiteral("fontString"), font.toString()).toString(), font);
    settings->endGroup();

    _DBG(QStringLiteral("oldSettingsFileVersion=%1  bd=%2  sx=%3,  pdf_name=\"%4\"")
             .arg(version, birthday, sex_text, pdf_name));
    return {version, birthday, sex_text, pdf_name};
}

void MainWindow::initialize_from_settings()
{
    const QStringList values = read_settings();
    const QString &birthday = values.at(1);
    const QString &sex_text = values.at(2);
    const QString &pdf_name = values.at(3);
    try {
        QDate birth = QDate::fromString(birthday, QStringLiteral("yyyy-MM-dd"));
        if (!birth.isValid())
            birth = QDate(1952, 1, 30);
        // The date alone: the editor keeps its value in UTC, so a local midnight would come back as the day
        // before east of UTC, and on a day whose midnight was skipped there is no local midnight at all.
        dateEditBirthdate->setDate(birth);
    } catch (const std::exception &e) {
        show_error(QStringLiteral("Failed to read birthdate from the .ini file.<br><br><b>Reason</b>:<br>") +
                       QString::fromUtf8(e.what()),
                   true);
        return;
    }
    if (sex_text.toUpper() == QStringLiteral("FEMALE"))
        radioButtonFemale->setChecked(true);
    else
        radioButtonMale->setChecked(true);
    pdf_dir_and_file_name = pdf_name.isEmpty() ? _q_home_path : pdf_name;
}

SettingsValues MainWindow::settings_values() const
{
    const QString birthday = dateEditBirthdate->date().toString(_settings_date_format);
    const QString sex_text = radioButtonMale->isChecked() ? QStringLiteral("MALE") : QStringLiteral("FEMALE");
    return {{QStringLiteral("MainWindow/Position"), pos()},
            {QStringLiteral("MainWindow/Size"), size()},
            {QStringLiteral("General/ShowHelp"), show_first_help},
            {QStringLiteral("General/SettingsFileVersion"), _settings_file_version},
            {QStringLiteral("General/Birthday"), birthday},
            {QStringLiteral("General/Sex"), sex_text},
            {QStringLiteral("General/PdfName"), pdf_dir_and_file_name},
            {QStringLiteral("General/fontString"), font.toString()}};
}

void MainWindow::write_settings(int ms_delay)
{
    if (ms_delay < 0) {
        show_error(_app_name +
                       QStringLiteral(".write_settings(): Internal error: ms_delay must<br>be 0 or positive, not ") +
                       QString::number(ms_delay) + '.',
                   true);
        return;
    }
    if (ms_delay > 0) {
        if (!settings_timer) {
            settings_timer = new QTimer(this);
            settings_timer->setInterval(ms_delay);
            connect(settings_timer, &QTimer::timeout, this, [this] { write_settings(0); });
        }
        settings_timer->start();
        return;
    }
    if (settings_timer) {
        settings_timer->stop();
        // This may run inside the timer's own timeout signal.
        settings_timer->deleteLater();
        settings_timer = nullptr;
    }
    // A write that fails leaves the old file whole, and is not reported.
    const SettingsWrite result = replace_settings_file(settings->fileName(), settings_values());
    if (result == SettingsWrite::LockBusy) {
        retry_write_later();
        return;
    }
    if (settings_retry_timer)
        settings_retry_timer->stop();
    if (result != SettingsWrite::Written)
        return;
    // The program's store need not re-read the file now: Qt compares the file's size and mtime whenever a QSettings
    // on it is made, and all QSettings on one path share one QConfFile.
    emit settings_written();
}

void MainWindow::retry_write_later()
{
    // Another process holds the lock. The retry writes the values as they are when it runs, unless the settings
    // file has gone to the Trash meanwhile.
    if (!settings_retry_timer) {
        settings_retry_timer = new QTimer(this);
        settings_retry_timer->setSingleShot(true);
        settings_retry_timer->setInterval(_settings_retry_milliseconds);
        connect(settings_retry_timer, &QTimer::timeout, this, [this] {
            if (writePreferences)
                write_settings(0);
        });
    }
    settings_retry_timer->start();
}

void MainWindow::set_to_defaults()
{
    const QString question = QStringLiteral("Do you want to change all ") + _app_name +
                             QStringLiteral(" settings to their factory default values?");
    if (QMessageBox::question(this, _app_name, question, QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
        return;
    {
        // An empty store in a temporary folder, removed before Qt could flush anything to it.
        QTemporaryDir nowhere;
        settings = std::make_unique<QSettings>(nowhere.filePath(QStringLiteral("empty.conf")), QSettings::IniFormat);
        initialize_from_settings();
        center_window(this);
        settings = std::make_unique<QSettings>();
    }
    write_settings();
}

} // namespace hourwell
