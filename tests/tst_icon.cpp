// SPDX-FileCopyrightText: 2026 Hourwell developers
// SPDX-License-Identifier: MIT
// The application icon: the icon file's sizes, where the program looks for it, what the window carries,
// and the bundle's property list.

#include "app/Hourwell.h"
#include "app/MainWindow.h"
#include "tests/testsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QMap>
#include <QMessageBox>
#include <QTimer>
#include <QXmlStreamReader>
#include <algorithm>
#include <utility>

using namespace hourwell;
using namespace hourwell::test;

namespace {

// The six square sizes the icon file must hold, smallest first; the comparisons with
// availableSizes() need this exact order, not just the same members.
const QList<QSize> _icon_sizes = {QSize(16, 16),   QSize(32, 32),   QSize(64, 64),
                                  QSize(128, 128), QSize(256, 256), QSize(512, 512)};

QString source_icon()
{
    // qEnvironmentVariable gives an empty string when the variable is unset, so the existence
    // checks below then fail instead of passing.
    return qEnvironmentVariable("HOURWELL_ICON");
}

QString icon_beside_binary()
{
    // Expected location of the build's copy: the folder of the binary named in HOURWELL_BINARY,
    // followed by the icon's file name.
    return QFileInfo(qEnvironmentVariable("HOURWELL_BINARY")).absolutePath() + QStringLiteral("/Hourwell.icns");
}

QImage image_at_64(const QIcon &icon)
{
    // Rendering both icons at one size lets icons loaded from different paths be compared by their
    // pixels rather than by path.
    return icon.pixmap(QSize(64, 64)).toImage();
}

// A QIcon made from a file that does not exist is not null; it just has nothing in it.
bool is_empty_icon(const QIcon &icon)
{
    // Both conditions must hold, so an icon that lists no sizes but still draws something at 32 is
    // not taken for empty.
    return icon.availableSizes().isEmpty() && icon.pixmap(32).isNull();
}

// Key to value of a flat property list; a <true/> or <false/> value reads as "true" or "false".
QMap<QString, QString> plist_values(const QString &path)
{
    QFile f(path);
    // An unreadable file gives an empty map, which the caller treats as a failure just like a
    // parse error.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QXmlStreamReader xml(&f);
    QMap<QString, QString> values;
    // Holds the last <key> text until a value claims it; std::exchange clears it, so a value
    // element with no key of its own is dropped.
    QString key;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QString name = xml.name().toString();
        // Only flat lists are expected: any other element, such as an integer or array, is skipped
        // and leaves a pending key in place.
        if (name == QStringLiteral("key"))
            key = xml.readElementText();
        else if (name == QStringLiteral("string") && !key.isEmpty())
            values.insert(std::exchange(key, QString()), xml.readElementText());
        else if ((name == QStringLiteral("true") || name == QStringLiteral("false")) && !key.isEmpty())
            values.insert(std::exchange(key, QString()), name);
    }
    // A parse error anywhere throws away everything read so far.
    return xml.hasError() ? QMap<QString, QString>() : values;
}

} // namespace

class IconTest : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void icon_file_holds_every_size_with_a_drawn_tile_data();
    void icon_file_holds_every_size_with_a_drawn_tile();
    void build_places_the_current_icon_beside_the_executable();
    void icon_path_is_the_bundle_path_only_under_contents_macos_data();
    void icon_path_is_the_bundle_path_only_under_contents_macos();
    void start_up_in_a_bundle_loads_the_icon_from_resources_data();
    void start_up_in_a_bundle_loads_the_icon_from_resources();
    void window_and_application_carry_the_icon_found_in_the_working_folder();
    void missing_icon_gives_an_empty_icon_and_no_error();
    void bundle_property_list_matches_the_program_identity();
};

// Runs after every test function: it deletes the icon copied into the working folder, so the
// missing-icon test finds none. It also reruns init_file_values for this program, undoing the
// basedir and _iconFile values that tests set.
void IconTest::cleanup()
{
    QFile::remove(QDir::current().filePath(QStringLiteral("Hourwell.icns")));
    // Back to the values start-up gave this test program.
    init_file_values(QCoreApplication::applicationFilePath());
}

void IconTest::icon_file_holds_every_size_with_a_drawn_tile_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("source in resources") << source_icon();
    QTest::newRow("copy beside the executable") << icon_beside_binary();
}

void IconTest::icon_file_holds_every_size_with_a_drawn_tile()
{
    QFETCH(QString, path);
    // The path is printed on failure; it shows as empty when the environment variable was not set.
    QVERIFY2(QFileInfo::exists(path), qPrintable(path));
    const QIcon icon(path);
    // Exact list equality, so an extra or missing size fails, and so does a different order.
    QCOMPARE(icon.availableSizes(), _icon_sizes);
    for (const QSize &size : _icon_sizes) {
        const QImage image = icon.pixmap(size).toImage();
        QCOMPARE(image.size(), size);
        // The tile's rounded corner leaves the corner clear; the hourglass's neck in the middle is opaque.
        QCOMPARE(image.pixelColor(0, 0).alpha(), 0);
        // Integer halving picks the pixel just right of and below the true centre, e.g. (8, 8) for
        // 16×16.
        QCOMPARE(image.pixelColor(size.width() / 2, size.height() / 2).alpha(), 255);
    }
}

void IconTest::build_places_the_current_icon_beside_the_executable()
{
    // Byte equality shows the build copied the current source, not an older icon. The emptiness
    // check stops two empty reads from comparing equal.
    const QByteArray source = file_contents(source_icon());
    QVERIFY(!source.isEmpty());
    QCOMPARE(file_contents(icon_beside_binary()), source);
}

void IconTest::icon_path_is_the_bundle_path_only_under_contents_macos_data()
{
    // The rows expect a bundle only when the folder contains the exact text "/Contents/MacOS",
    // with forward slashes and matching case. This holds even inside a longer path or before more
    // letters. The icon path is then the folder plus "/../Resources/Hourwell.icns", left
    // unnormalised; otherwise it is the bare file name.
    QTest::addColumn<QString>("dir");
    QTest::addColumn<bool>("is_app");
    QTest::addColumn<QString>("icon_file");
    const QString bare = QStringLiteral("Hourwell.icns");
    QTest::newRow("build folder") << "/home/ann/hourwell/build" << false << bare;
    QTest::newRow("empty") << "" << false << bare;
    QTest::newRow("installed bundle") << "/Applications/Hourwell.app/Contents/MacOS" << true
                                      << "/Applications/Hourwell.app/Contents/MacOS/../Resources/Hourwell.icns";
    QTest::newRow("bundle under blanks and quotes")
        << "/Users/ann/My \"Apps\"/Hourwell.app/Contents/MacOS" << true
        << "/Users/ann/My \"Apps\"/Hourwell.app/Contents/MacOS/../Resources/Hourwell.icns";
    QTest::newRow("text inside a longer path")
        << "/x/Contents/MacOS/tools" << true << "/x/Contents/MacOS/tools/../Resources/Hourwell.icns";
    QTest::newRow("text followed by more letters")
        << "/x/Contents/MacOSX" << true << "/x/Contents/MacOSX/../Resources/Hourwell.icns";
    QTest::newRow("other case") << "/x/Hourwell.app/contents/macos" << false << bare;
    QTest::newRow("no separator") << "/x/ContentsMacOS" << false << bare;
    QTest::newRow("backslash separator") << "C:\\x\\Contents\\MacOS" << false << bare;
    QTest::newRow("Resources folder") << "/x/Hourwell.app/Contents/Resources" << false << bare;
}

void IconTest::icon_path_is_the_bundle_path_only_under_contents_macos()
{
    QFETCH(QString, dir);
    QFETCH(bool, is_app);
    QFETCH(QString, icon_file);
    // isApp takes no argument and reads hourwell::basedir, so the folder is stored there first;
    // icon_file_for gets it directly.
    hourwell::basedir = dir;
    QCOMPARE(isApp(), is_app);
    QCOMPARE(icon_file_for(dir), icon_file);
}

void IconTest::start_up_in_a_bundle_loads_the_icon_from_resources_data()
{
    QTest::addColumn<QString>("bundle_parent");
    QTest::addColumn<bool>("through_link");
    QTest::newRow("started in the bundle") << "Applications" << false;
    QTest::newRow("folder with blanks") << "My Apps" << false;
    QTest::newRow("started through a link outside the bundle") << "Applications" << true;
}

void IconTest::start_up_in_a_bundle_loads_the_icon_from_resources()
{
    QFETCH(QString, bundle_parent);
    QFETCH(bool, through_link);
    // The fake bundle lives in a temporary folder that is deleted when the test function returns.
    QTemporaryDir tmp;
    const QString contents_dir = tmp.path() + '/' + bundle_parent + QStringLiteral("/Hourwell.app/Contents");
    QVERIFY(QDir().mkpath(contents_dir + QStringLiteral("/MacOS")));
    QVERIFY(QDir().mkpath(contents_dir + QStringLiteral("/Resources")));
    const QString executable = contents_dir + QStringLiteral("/MacOS/Hourwell");
    // Opening for writing creates an empty file to stand as the executable; the temporary QFile
    // closes it at once.
    QVERIFY(QFile(executable).open(QIODevice::WriteOnly));
    QVERIFY(QFile::copy(source_icon(), contents_dir + QStringLiteral("/Resources/Hourwell.icns")));
    QString started_as = executable;
    if (through_link) {
        // The link lies outside the bundle, so only resolving it leads init_file_values back into
        // Contents/MacOS.
        started_as = tmp.path() + QStringLiteral("/hourwell");
        QVERIFY(QFile::link(executable, started_as));
    }

    init_file_values(started_as);

    // canonicalFilePath resolves any links in the temporary path, because basedir is expected in
    // that resolved form.
    const QString macos_dir = QFileInfo(contents_dir + QStringLiteral("/MacOS")).canonicalFilePath();
    QCOMPARE(basedir, macos_dir);
    QVERIFY(isApp());
    QCOMPARE(_iconFile, macos_dir + QStringLiteral("/../Resources/Hourwell.icns"));
    // The paths differ, so the icons are compared by pixels.
    QCOMPARE(image_at_64(QIcon(_iconFile)), image_at_64(QIcon(source_icon())));
}

void IconTest::window_and_application_carry_the_icon_found_in_the_working_folder()
{
    QVERIFY(QFile::copy(source_icon(), QDir::current().filePath(QStringLiteral("Hourwell.icns"))));
    // A bare relative name, so MainWindow must find the icon through the working folder.
    _iconFile = QStringLiteral("Hourwell.icns");
    const QImage expected = image_at_64(QIcon(source_icon()));

    MainWindow w;

    QCOMPARE(w.icon.availableSizes(), _icon_sizes);
    QCOMPARE(image_at_64(w.icon), expected);
    // The constructor is expected to set the application-wide icon as well as the window's own.
    QCOMPARE(image_at_64(QApplication::windowIcon()), expected);
    QCOMPARE(image_at_64(w.windowIcon()), expected);
}

void IconTest::missing_icon_gives_an_empty_icon_and_no_error()
{
    QVERIFY(!QFileInfo::exists(QStringLiteral("Hourwell.icns")));
    _iconFile = QStringLiteral("Hourwell.icns");
    // An icon left from before must not survive: the constructor sets the application's icon either way.
    QApplication::setWindowIcon(QIcon(source_icon()));
    reset_recorded_exit_status();
    QString box_text;
    // An empty box_text afterwards is taken to mean that no message box appeared.
    answer_message_box(QMessageBox::Ok, &box_text, 2000);

    MainWindow w;
    // Lets events posted during construction run before anything is checked.
    QCoreApplication::processEvents();

    QVERIFY(is_empty_icon(w.icon));
    QVERIFY(is_empty_icon(QApplication::windowIcon()));
    QVERIFY(is_empty_icon(w.windowIcon()));
    QVERIFY2(box_text.isEmpty(), qPrintable(box_text));
    // A missing icon must not count as a failure: no exit is recorded, no log file is written, and
    // the UI update timer keeps running.
    QCOMPARE(recorded_exit_status(), -1);
    QVERIFY(!QFileInfo::exists(logfile));
    QVERIFY(w.update_ui_timer && w.update_ui_timer->isActive());
}

void IconTest::bundle_property_list_matches_the_program_identity()
{
    // Info.plist is read from the resources folder beside the test binary's parent folder.
    const QString path = QCoreApplication::applicationDirPath() + QStringLiteral("/../resources/Info.plist");
    const QMap<QString, QString> plist = plist_values(path);
    QVERIFY2(!plist.isEmpty(), qPrintable(path));
    // The domain's parts in reverse order; e.g. "example.org" becomes "org.example", and the app
    // name is then appended after a dot.
    QStringList reversed_domain = _domain.split('.');
    std::reverse(reversed_domain.begin(), reversed_domain.end());

    QCOMPARE(plist.value("CFBundleName"), _app_name);
    QCOMPARE(plist.value("CFBundleExecutable"), _app_name);
    QCOMPARE(plist.value("CFBundlePackageType"), QStringLiteral("APPL"));
    // The plist's icon name is checked against the name the code itself derives for a bundle, so
    // the two cannot drift apart.
    QCOMPARE(plist.value("CFBundleIconFile"), QFileInfo(icon_file_for("/a/Contents/MacOS")).fileName());
    QCOMPARE(plist.value("CFBundleIdentifier"), reversed_domain.join('.') + '.' + _app_name);
    QCOMPARE(plist.value("CFBundleShortVersionString"), _release);
    QCOMPARE(plist.value("LSMinimumSystemVersion"), QStringLiteral("10.13"));
    QCOMPARE(plist.value("NSHighResolutionCapable"), QStringLiteral("true"));
}

HOURWELL_TEST_MAIN(IconTest)
#include "tst_icon.moc"
