// SPDX-FileCopyrightText: 2026 Hourwell developers
// SPDX-License-Identifier: MIT
// The dark appearance on a real X server with the GTK platform theme. The platform theme is chosen when
// the application object is made, so each case runs in a child process: either this executable in its
// child role or the real program.
#include "app/MainWindow.h"
#include "app/platform.h"
#include "tests/testsupport.h"
#include "ui/lightDarkStyles.h"

#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QSettings>
#include <QtTest>
#include <cstdio>
#include <dlfcn.h>

using namespace hourwell;
using namespace hourwell::test;

namespace {

const char *const _child_role = "HOURWELL_E2E_DARK_CHILD";

// What picks the GTK platform theme and the GTK theme; an empty theme leaves GTK_THEME out.
QProcessEnvironment gtk_variables(const QString &gtk_theme)
{
    QProcessEnvironment env;
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("QT_QPA_PLATFORMTHEME"), QStringLiteral("gtk3"));
    if (!gtk_theme.isEmpty())
        env.insert(QStringLiteral("GTK_THEME"), gtk_theme);
    return env;
}

// This executable in its child role under the GTK theme (none given: the variable is unset).
ToolRun run_child_role(const QString &gtk_theme)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("GTK_THEME"));
    env.insert(gtk_variables(gtk_theme));
    env.insert(QString::fromLatin1(_child_role), QStringLiteral("1"));
    return run_to_end(QCoreApplication::applicationFilePath(), {}, 30000, env);
}

const char *scheme_name(ColorScheme scheme)
{
    switch (scheme) {
    case ColorScheme::Dark:
        return "Dark";
    case ColorScheme::Light:
        return "Light";
    default:
        return "Unknown";
    }
}

// GTK is already loaded by the platform theme; its settings object is the one the theme listens to.
bool set_gtk_theme_name(const char *name)
{
    void *gtk = dlopen("libgtk-3.so.0", RTLD_LAZY | RTLD_NOLOAD);
    if (!gtk)
        return false;
    using SettingsGetDefault = void *(*)();
    using ObjectSet = void (*)(void *, const char *, ...);
    const auto settings_get_default = reinterpret_cast<SettingsGetDefault>(dlsym(gtk, "gtk_settings_get_default"));
    const auto object_set = reinterpret_cast<ObjectSet>(dlsym(gtk, "g_object_set"));
    if (!settings_get_default || !object_set)
        return false;
    object_set(settings_get_default(), "gtk-theme-name", name, nullptr);
    return true;
}

class ThemeChangeCounter : public QObject
{
public:
    int count = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        count += event->type() == QEvent::ThemeChange;
        return false;
    }
};

// The child role: the main window as the main program sets it up, then the system switches its theme.
int run_child()
{
    MainWindow w;
    w.show();
    QApplication::setStyle(QStringLiteral("Fusion"));
    std::printf("start=%s\n", scheme_name(system_color_scheme()));
    ThemeChangeCounter counter;
    w.installEventFilter(&counter);
    for (const char *theme : {"Adwaita-dark", "Adwaita"}) {
        const int before = counter.count;
        if (!set_gtk_theme_name(theme)) {
            std::printf("no GTK\n");
            return 0;
        }
        const bool changed = hourwell::test::wait_until([&] { return counter.count > before; });
        std::printf("%s=%s%s\n", theme, scheme_name(system_color_scheme()),
                    changed ? (w.is_system_dark_mode() ? " dark-mode" : " light-mode") : " no-event");
    }
    return 0;
}

int pixels_of(const QImage &image, QRgb colour)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += image.pixel(x, y) == colour;
    return n;
}

} // namespace

class TestDark : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void scheme_follows_the_gtk_theme_after_the_fusion_style_data();
    void scheme_follows_the_gtk_theme_after_the_fusion_style();
    void scheme_follows_a_theme_switch_while_running();
    void program_shows_the_sheet_of_the_gtk_theme_data();
    void program_shows_the_sheet_of_the_gtk_theme();
};

void TestDark::initTestCase()
{
    if (QGuiApplication::platformName() != QStringLiteral("xcb"))
        QSKIP("needs a real X server");
}

void TestDark::scheme_follows_the_gtk_theme_after_the_fusion_style_data()
{
    QTest::addColumn<QString>("gtk_theme");
    QTest::addColumn<QString>("reported");
    QTest::newRow("Adwaita:dark") << "Adwaita:dark"
                                  << "start=Dark\n";
    QTest::newRow("Adwaita") << "Adwaita"
                             << "start=Light\n";
}

void TestDark::scheme_follows_the_gtk_theme_after_the_fusion_style()
{
    QFETCH(QString, gtk_theme);
    QFETCH(QString, reported);
    const ToolRun child = run_child_role(gtk_theme);
    QVERIFY(child.finished);
    if (child.output.contains(QStringLiteral("no GTK")))
        QSKIP("the GTK platform theme is not installed");
    QVERIFY2(child.output.startsWith(reported), qPrintable(child.output + child.errors));
}

void TestDark::scheme_follows_a_theme_switch_while_running()
{
    const ToolRun child = run_child_role(QString());
    QVERIFY(child.finished);
    if (child.output.contains(QStringLiteral("no GTK")))
        QSKIP("the GTK platform theme is not installed");
    QCOMPARE(child.output, QStringLiteral("start=Light\nAdwaita-dark=Dark dark-mode\nAdwaita=Light light-mode\n"));
}

void TestDark::program_shows_the_sheet_of_the_gtk_theme_data()
{
    QTest::addColumn<QString>("gtk_theme");
    QTest::addColumn<bool>("dark");
    QTest::addColumn<QColor>("background");
    QTest::newRow("Adwaita:dark") << "Adwaita:dark" << true << QColor("#353535");
    QTest::newRow("Adwaita") << "Adwaita" << false << QColor("#d5d2c9");
}

void TestDark::program_shows_the_sheet_of_the_gtk_theme()
{
    QFETCH(QString, gtk_theme);
    QFETCH(bool, dark);
    QFETCH(QColor, background);
    if ((dark ? DARK_STYLESHEET : LIGHT_STYLESHEET).isEmpty())
        QSKIP("this build has no application style sheets");
    {
        QSettings settings;
        settings.clear();
        settings.setValue(QStringLiteral("General/ShowHelp"), false);
        settings.setValue(QStringLiteral("MainWindow/Position"), QPoint(40, 40));
        settings.setValue(QStringLiteral("MainWindow/Size"), QSize(315, 385));
    }
    QVERIFY2(!binary_path().isEmpty(), "HOURWELL_BINARY names no program");
    Program program(QDir::homePath(), gtk_variables(gtk_theme));
    QVERIFY(program.process.waitForStarted());

    // Most of the window is the plain background of the application sheet; the screen around it is black.
    const auto background_pixels = [&] {
        const QImage screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
        return pixels_of(screen.convertToFormat(QImage::Format_RGB32), background.rgb());
    };
    const bool shown = wait_until([&] { return background_pixels() > 315 * 385 / 3; }, 15000);
    QVERIFY2(shown, qPrintable(QString::number(background_pixels())));
}

int main(int argc, char **argv)
{
    hourwell::test::Sandbox sandbox;
    QApplication app(argc, argv);
    hourwell::test::prepare_application(argv[0]);
    if (qEnvironmentVariableIsSet(_child_role))
        return run_child();
    TestDark tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "e2e_dark.moc"
